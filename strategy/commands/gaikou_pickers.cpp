/*
 * Runs the modal dialogs in which a force picks what it asks of, or offers to, another force: an
 * item, a captive, an amount of gold, food or troops, or a secret strategy. The Run functions
 * build a dialog, set it up, hand it the request, run it over the owner, read the result and
 * destroy it; they return 1 and fill the value on a confirmed choice, else 0. The request must be
 * handed over before the dialog opens, since the widgets are built from the candidates, texts and
 * maximum worked out from it. While the dialog is up, a change of choice first recomputes the
 * stored texts and then pushes them into the widgets. The impression preview, shared by the three
 * dialogs, is worked out by trying the choice in a copy of the proposal.
 */
#include "strategy/commands/gaikou_pickers.h"

#include <algorithm>
#include <cstring>

#include "info/image_list.h"
#include "info/pick_state.h"
#include "ovgl/memory_allocator.h"
#include "ovgl/system.h"
#include "platform/ring_string_buffer.h"
#include "strategy/commands/command_picks.h"
#include "ui/message/message_request.h"
#include "ui/widget/abacus_input.h"
#include "ui/widget/dialog_controls.h"
#include "ui/widget/param_view.h"
#include "ui/widget/slider_view.h"
#include "ui/widget/str_button.h"
#include "world/city.h"
#include "world/district.h"
#include "world/force.h"
#include "world/person.h"
#include "world/person_tables.h"
#include "world/reference_tables.h"
#include "world/rules/negotiation.h"
#include "world/value_text.h"

namespace {

constexpr int kMessageNothingChosen = 10755;
constexpr int kItemDialogHeight = 354;
constexpr int kListDialogHeight = 308;
constexpr int kHisakuDialogHeight = 424;
constexpr int kRequestDialogId = 15;
constexpr int kOfferDialogId = 16;
constexpr int kHisakuDialogId = 46;
constexpr int kIdBaseStep = 8192;
constexpr int kItemBalloon = 13;
constexpr int kCaptiveBalloon = 0;

// The order here and in the captive labels must match the slots of m_viewTexts that FillViews
// writes, and the lengths must match the 5 and 7 views that CreateButtons makes.
const char* const kItemLabels[] = {"心証", "名品", "種類", "特技", "効果"};
const char* const kCaptiveLabels[] = {"心証", "捕虜武将", "統率", "武力", "知力", "政治", "忠誠"};
// SetAmount indexes this with the request's resource clamped to 0 to 2, so the order has to follow
// the kAmount values.
const char* const kResourceNames[] = {"金", "兵糧", "兵力"};

// Copies a text into a fixed buffer and terminates it; a null text gives an empty one. The size
// must be at least 1, because size - 1 is unsigned and would wrap round at 0.
void Copy(char* out, size_t size, const char* text)
{
    // Whole characters only, so a cut never leaves half of a two-byte one.
    size_t n = 0;
    while (text != nullptr && text[n] != '\0') {
        const unsigned char c = static_cast<unsigned char>(text[n]);
        // The two ranges are the Shift-JIS lead bytes. A lead byte standing right before the
        // terminator counts as one byte, or the loop would step over the end of the text. With a
        // buffer of 4 and two two-byte characters, the first fits (2 <= 3) and the second does not
        // (4 > 3), so 2 bytes and the terminator are written.
        const size_t width = ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) && text[n + 1] != '\0' ? 2 : 1;
        if (n + width > size - 1) {
            break;
        }
        n += width;
    }
    // With a null text n is still 0, and memcpy must not be given a null source even for a length
    // of 0.
    if (n > 0) {
        std::memcpy(out, text, n);
    }
    out[n] = '\0';
}

// Returns null when the view cannot be allocated; the result goes straight into the dialog's
// member, so code that uses those members has to allow for null.
CParamView2* MakeLabelledView(CQorvuDialog& dialog, int32_t id, const Rect& rect, const char* label)
{
    CParamView2* view = MakeView<CParamView2>(dialog.m_setup.allocator);
    if (view == nullptr) {
        return nullptr;
    }
    view->Create(rect, dialog.m_setup.allocator, id, dialog.m_setup.priority + 4, ViewStyleForWidth(rect.w, true),
                 dialog.m_contentView);
    view->SetLabelText(label);
    view->m_parent = nullptr;
    dialog.m_contentView->AddChild(view);
    return view;
}

// Takes the content view out before adding it when the dialog is already its parent, so repeated
// attaching does not add it twice. Both AttachSprites overrides call this ahead of the base
// version.
void AttachContent(CQorvuDialog& dialog)
{
    if (dialog.m_contentView != nullptr) {
        if (dialog.m_contentView->m_parent == &dialog) {
            dialog.RemoveChild(dialog.m_contentView);
        }
        dialog.AddChild(dialog.m_contentView);
    }
}

// Carries both sides of the deal as they stand; FormatPickImpression then replaces the side being
// picked.
NegotiationProposal ProposalOf(const DiplomacyPickRequest& r)
{
    return NegotiationProposal{r.requestKind, r.requestValue, r.offerKind, r.offerValue};
}

// Has to run before any widgets are made, because their allocator, priority and ids come from
// m_setup. The id base works out as 1024 + 8192 = 9216, which puts the labelled views at 9216 +
// 0x400 = 10240 and up.
void SetUp(CQorvuDialog& dialog, int height, int dialogId)
{
    DialogSetup setup;
    InitDialogSetup(&setup);
    setup.allocator = ovgl::GetGeneralArenaOrRoot();
    setup.priority = 0x50000 + 10;
    setup.width = 1024;
    setup.height = height;
    setup.idBase = 1024 + kIdBaseStep;
    setup.dialogId = dialogId;
    dialog.Setup(setup);
    dialog.m_dialogOptions = CQorvuDialog::kFirstButton | CQorvuDialog::kSecondButton;
}

// Any resource other than gold and food is treated as troops. A missing corps, force, ruler or
// city counts as a stock of 0.
int CorpsStock(int resource, const CDistrict* corps)
{
    if (corps == nullptr) {
        return 0;
    }
    if (resource == kAmountGold) {
        return corps->GetGold();
    }
    if (resource == kAmountFood) {
        return corps->GetFood();
    }
    // Troops are those of the city where the corps' force ruler stays.
    const CForce* force = GetForce(corps->GetForceIndex());
    const CPerson* ruler = force != nullptr ? GetPerson(force->GetRulerId()) : nullptr;
    const CCity* city = ruler != nullptr ? GetCity(ruler->GetCityIndex()) : nullptr;
    return city != nullptr ? city->GetTroops() : 0;
}

CDistrict* RulerCorps(int force)
{
    const CForce* f = GetForce(force);
    return f != nullptr ? GetDistrict(f->GetRulerDistrictIndex()) : nullptr;
}

CDistrict* EnvoyCorps(const CPerson* envoy)
{
    return envoy != nullptr ? GetDistrict(envoy->GetDistrictIndex()) : nullptr;
}

} // namespace

// Returns -1 when the deal cannot be put forward at all, which callers must tell apart from a
// chance of 0. The checks run from the cheapest up: missing parties, then whether the requested
// term is allowed, then a clash of kinds.
int CalcProposalChance(int target, int source, const CPerson* envoy, const NegotiationProposal& p)
{
    if (GetForce(target) == nullptr || GetForce(source) == nullptr || envoy == nullptr) {
        return -1;
    }
    int ok = 0;
    int reason = 0;
    // Only the requested term is tested here; the offered one counts just in the kind comparison
    // and in the final chance.
    CheckNegotiationTerm(target, p.requestKind, &ok, source, p.requestValue, &reason);
    if (ok == 0) {
        return -1;
    }
    const int kind = p.requestKind;
    // Swapping a kind for itself is refused for the kinds listed, so gold for gold gives -1, and
    // so does a proposal with nothing on either side. Items and captives are not in the list, so
    // an item can be traded for an item.
    if (kind == p.offerKind &&
        (kind == kNegoNone || kind == kNegoGold || kind == kNegoFood || kind == kNegoTroops || kind == kNegoHisaku)) {
        return -1;
    }
    // A demand to surrender is judged from the envoy and the target alone; whatever is offered
    // with it has no effect on the result.
    if (kind == kNegoSurrender) {
        return CalcSurrenderAcceptance(envoy->GetId(), target);
    }
    return CalcNegotiationChance(source, envoy->GetId(), target, kind, p.requestValue, p.offerKind, p.offerValue,
                                 nullptr, nullptr);
}

// Translates the picker's resource into the negotiation's kind. Values other than gold and food
// come out as troops, so the range has to be checked elsewhere, as CalcAmountPickMaximum does.
int AmountResourceKind(int resource)
{
    return resource == kAmountGold ? kNegoGold : resource == kAmountFood ? kNegoFood : kNegoTroops;
}

// The largest amount that can change hands: no more than the giver has, and no more than the
// receiver can still take under its cap. If the giver holds 5000 and the receiver is 300 below the
// cap, the result is 300; a receiver at or over the cap gives 0, never a negative number.
int CalcAmountPickMaximum(int resource, int side, int source, int target, const CPerson* envoy)
{
    if (resource < kAmountGold || resource > kAmountTroops) {
        return 0;
    }
    // Gold and food move between the envoy's corps and the target ruler's; troops between the
    // rulers' cities.
    const CDistrict* own = resource == kAmountTroops ? RulerCorps(source) : EnvoyCorps(envoy);
    const CDistrict* other = RulerCorps(target);
    const int cap = resource == kAmountTroops ? kTroopsCap : kGoldFoodCap;
    // A request draws from the target and fills the own side; an offer goes the other way, so the
    // roles swap while the limits stay the same.
    const CDistrict* giver = side == kPickSideRequest ? other : own;
    const CDistrict* receiver = side == kPickSideRequest ? own : other;
    if (giver == nullptr || receiver == nullptr) {
        return 0;
    }
    return std::max(std::min(CorpsStock(resource, giver), cap - CorpsStock(resource, receiver)), 0);
}

// Builds the "before→after" impression text for a choice that has not been made final. The callers
// here copy the result into their own buffers at once, as it lives in the shared scratch ring.
const char* FormatPickImpression(int source, int target, int envoy, int side, int kind, int value, bool chosen,
                                 const NegotiationProposal& proposal)
{
    const CForce* t = GetForce(target);
    // A missing target force or a negative impression is shown as 0, and the change below is added
    // to that same floor.
    const int before = t != nullptr ? std::max(t->GetImpression(source), 0) : 0;
    // The trial runs on a copy, so the picked side can be overwritten, or emptied when nothing is
    // chosen, without touching the caller's proposal.
    NegotiationProposal q = proposal;
    if (side == kPickSideRequest) {
        q.requestKind = chosen ? kind : kNegoNone;
        q.requestValue = chosen ? value : 0;
    } else {
        q.offerKind = chosen ? kind : kNegoNone;
        q.offerValue = chosen ? value : 0;
    }
    const int chance = chosen ? CalcProposalChance(target, source, GetPerson(envoy), q) : -1;
    // A deal that cannot be proposed and one with no chance look the same to the player: a dash in
    // place of the new impression.
    if (!chosen || chance == -1 || chance == 0) {
        return FormatScratchString(GetScratchRing(), "%d→－", before);
    }
    const int k = RateProposalBalance(source, target, q, true);
    // With 40 before and a balance of 7 this reads "40→47"; from 96 the sum of 103 is held at 100,
    // and a loss stops at 0.
    return FormatScratchString(GetScratchRing(), "%d→%d", before, std::clamp(before + k, 0, 100));
}

// ---- Items and captives --------------------------------------------------------------------------

CGaikouListPickDialog::~CGaikouListPickDialog()
{
    CGaikouListPickDialog::DestroyButtons();
}

// The order matters: the candidates are collected first, the old selection is tested against them,
// and the texts are filled last from what is left. A selection of 12 with candidates 3 and 7
// becomes -1, meaning nothing chosen.
void CGaikouListPickDialog::SetRequest(const DiplomacyPickRequest& request)
{
    m_request = request;
    CollectCandidates();
    m_request.count = m_candidateCount;
    // The current value stays chosen only while it is still a candidate.
    if (std::find(m_candidates, m_candidates + m_candidateCount, m_request.selection) ==
        m_candidates + m_candidateCount) {
        m_request.selection = -1;
    }
    FillViews();
}

void CGaikouListPickDialog::GetRequest(DiplomacyPickRequest* out) const
{
    if (out != nullptr) {
        *out = m_request;
    }
}

// Who gives depends on the side: the target for a request, the source for an offer. Items depend
// on the giver alone, captives on both forces. If either force is missing, the list stays empty.
void CGaikouListPickDialog::CollectCandidates()
{
    // The buffer is static and so shared by all dialogs of this class; the results are copied into
    // the member array before anything else can refill it.
    static int32_t s_found[kCandidateCap];
    const bool request = m_request.side == kPickSideRequest;
    const int giver = request ? m_request.target : m_request.source;
    const int receiver = request ? m_request.source : m_request.target;
    int n = 0;
    if (GetForce(giver) != nullptr && GetForce(receiver) != nullptr) {
        n = m_kind == kNegoTreasure ? CollectGiftableItems(giver, s_found)
                                    : CollectCaptivesHeldBy(receiver, giver, s_found);
    }
    m_candidateCount = std::clamp(n, 0, kCandidateCap);
    std::copy_n(s_found, m_candidateCount, m_candidates);
}

// Takes an index into the candidates, not an object id. The flags are changed behind the image
// list's back, so it must be told to redraw its cards.
void CGaikouListPickDialog::Choose(int n)
{
    m_request.selection = GetCandidate(n);
    for (int i = 0; i < m_candidateCount; ++i) {
        m_items[i].selected = i == n ? 1 : 0;
    }
    if (m_list != nullptr) {
        m_list->RefreshButtons();
    }
    FillViews();
    UpdateControls();
}

// The reverse of Choose: the card flags have already changed and the selection is read back from
// them. Turning the chosen card off leaves no flag set, so the selection falls back to -1.
void CGaikouListPickDialog::TakeListSelection()
{
    m_request.selection = -1;
    for (int i = 0; i < m_candidateCount; ++i) {
        if (m_items[i].selected != 0) {
            m_request.selection = m_candidates[i];
            break;
        }
    }
    FillViews();
    UpdateControls();
}

const char* CGaikouListPickDialog::GetViewText(int n) const
{
    return n >= 0 && n < kMaxViews ? m_viewTexts[n] : "";
}

// Changes the stored texts only; UpdateControls has to follow before the player sees them. This
// split lets SetRequest call it before any view exists.
void CGaikouListPickDialog::FillViews()
{
    const int selection = m_request.selection;
    const bool chosen = selection != -1;
    Copy(m_viewTexts[0], sizeof(m_viewTexts[0]),
         FormatPickImpression(m_request.source, m_request.target, m_request.envoy, m_request.side, m_kind, selection,
                              chosen, ProposalOf(m_request)));
    if (m_kind == kNegoTreasure) {
        const CItem* item = chosen ? GetItem(selection) : nullptr;
        const CSkill* skill =
            item != nullptr && GetSkillTable() != nullptr ? GetSkillTable()->GetSkill(item->GetSkill()) : nullptr;
        Copy(m_viewTexts[1], sizeof(m_viewTexts[1]), item != nullptr ? item->GetName() : "－－");
        Copy(m_viewTexts[2], sizeof(m_viewTexts[2]), item != nullptr ? GetItemKindName(item->GetKind()) : "－");
        Copy(m_viewTexts[3], sizeof(m_viewTexts[3]), skill != nullptr ? skill->GetName() : "－");
        Copy(m_viewTexts[4], sizeof(m_viewTexts[4]),
             item != nullptr ? FormatItemEffectText(item->GetAbilityKind(), item->GetBonusValue()) : "－");
    } else {
        const CPerson* person = chosen ? GetPerson(selection) : nullptr;
        Copy(m_viewTexts[1], sizeof(m_viewTexts[1]), person != nullptr ? person->GetFullName() : "－－");
        // -1 stands for a missing captive and is shown as a dash, while a real ability of 0 is
        // still printed as a number.
        const int values[5] = {
            person != nullptr ? person->GetLeadership() : -1, person != nullptr ? person->GetWarPower() : -1,
            person != nullptr ? person->GetIntelligence() : -1, person != nullptr ? person->GetPolitics() : -1,
            person != nullptr ? person->GetLoyalty() : -1};
        for (int i = 0; i < 5; ++i) {
            Copy(m_viewTexts[2 + i], sizeof(m_viewTexts[2 + i]),
                 values[i] >= 0 ? FormatScratchString(GetScratchRing(), "%d", values[i]) : "－");
        }
    }
}

// UpdateControls comes last because it writes into the views and buttons made by the steps before
// it.
void CGaikouListPickDialog::Open()
{
    BuildFrame();
    CreateButtons();
    CStrategyBaseCmdDialog2::Open();
    UpdateControls();
}

void CGaikouListPickDialog::CreateButtons()
{
    CStrategyBaseCmdDialog2::CreateButtons();
    // The list button doubles as the sign that the widgets exist, so a second call does not build
    // them again over the first.
    if (m_contentView == nullptr || m_listButton != nullptr) {
        return;
    }
    const bool items = m_kind == kNegoTreasure;
    const char* const* labels = items ? kItemLabels : kCaptiveLabels;
    const int viewCount = items ? 5 : 7;
    for (int n = 0; n < viewCount; ++n) {
        // Four views to a row, 244 apart, with rows 40 apart: view 5 lands at x 24 + 1 * 244 =
        // 268, y 24 + 40 = 64. The seven captive views fill three places of the second row, and
        // the list button takes the fourth at x 24 + 3 * 244 = 756.
        m_views[n] = MakeLabelledView(*this, m_setup.idBase + 0x400 + n,
                                      Rect{24 + (n % 4) * 244, 24 + (n / 4) * 40, 240, 36}, labels[n]);
    }
    m_listButton =
        MakeTextButton(m_setup.allocator, kListId, m_setup.priority + 4, m_contentView, Rect{756, 64, 160, 36}, "一覧");
    // The entries must be filled before the image list is made from them. A candidate whose object
    // is not found is disabled but keeps its place, so the indexes of m_items and m_candidates
    // stay in step.
    for (int i = 0; i < m_candidateCount; ++i) {
        m_items[i].object =
            items ? static_cast<CObject*>(GetItem(m_candidates[i])) : static_cast<CObject*>(GetPerson(m_candidates[i]));
        m_items[i].enabled = m_items[i].object != nullptr ? 1 : 0;
        m_items[i].selected = m_candidates[i] == m_request.selection ? 1 : 0;
    }
    // The items' pictures or the captives' faces, one chosen at a time.
    m_list = items ? MakeItemImageList(*this, FieldPoint{24, 148}, m_candidateCount, m_items, 1, 7, kItemBalloon)
                   : MakeOfficerImageList(*this, FieldPoint{24, 112}, m_candidateCount, kCandidateCap, m_items, 1, 9,
                                          kCaptiveBalloon);
    if (m_list != nullptr) {
        m_list->SetButtonsRefObject(GetForce(m_request.source));
    }
}

// Runs in the opposite order to CreateButtons: the children are freed through m_contentView first,
// and the base cleanup comes last.
void CGaikouListPickDialog::DestroyButtons()
{
    FreeChild(m_contentView, m_list, m_setup.allocator);
    FreeChild(m_contentView, m_listButton, m_setup.allocator);
    for (CParamView2*& view : m_views) {
        FreeChild(m_contentView, view, m_setup.allocator);
    }
    CStrategyBaseCmdDialog2::DestroyButtons();
}

int CGaikouListPickDialog::AttachSprites()
{
    AttachContent(*this);
    return CStrategyBaseCmdDialog2::AttachSprites();
}

int CGaikouListPickDialog::DetachSprites()
{
    DestroyButtons();
    return CStrategyBaseCmdDialog2::DetachSprites();
}

void CGaikouListPickDialog::UpdateControls()
{
    for (int n = 0; n < kMaxViews; ++n) {
        SetPanel(m_views[n], m_viewTexts[n]);
    }
    EnableWithNarration(m_buttons[kButtonFirst], CanConfirm(), MessageNarration(kMessageNothingChosen));
}

// Offers the same candidates in the full list dialog. The three arrays run parallel to
// m_candidates, so the index that comes back can go straight to Choose; a negative one leaves the
// present selection alone.
void CGaikouListPickDialog::PickFromList()
{
    if (m_candidateCount <= 0) {
        return;
    }
    auto* objects = new CObject*[size_t(m_candidateCount)];
    auto* enabled = new int32_t[size_t(m_candidateCount)];
    auto* selected = new int32_t[size_t(m_candidateCount)];
    for (int i = 0; i < m_candidateCount; ++i) {
        objects[i] = m_kind == kNegoTreasure ? static_cast<CObject*>(GetItem(m_candidates[i]))
                                             : static_cast<CObject*>(GetPerson(m_candidates[i]));
        enabled[i] = 1;
        selected[i] = m_candidates[i] == m_request.selection ? 1 : 0;
    }
    const int type = m_kind == kNegoTreasure ? kCommandPickItems : kCommandPickOfficers;
    if (type == kCommandPickOfficers) {
        SetOfficerPickPage(kOfficerPageForce); // a captive is worth what his force makes of him
    }
    const int chosen = PickObjects(this, 0, type, objects, enabled, selected, m_candidateCount, 1);
    if (chosen >= 0) {
        Choose(chosen);
    }
    delete[] objects;
    delete[] enabled;
    delete[] selected;
}

// The list button and the cards are handled here and not passed on; everything else goes to the
// base dialog.
void CGaikouListPickDialog::OnEvent(ViewEvent& event)
{
    if (event.code == kEventClick && event.id == kListId) {
        PickFromList();
        return;
    }
    if (event.code == kEventClick && event.id >= kImageListButtonId &&
        event.id < kImageListButtonId + kImageListMaxButtons) {
        TakeListSelection(); // the list has turned the clicked card on or off
        return;
    }
    CStrategyBaseCmdDialog2::OnEvent(event);
}

// Without a valid choice the base is never reached. Otherwise the selection is also written to the
// requested or offered value, depending on the side.
void CGaikouListPickDialog::EndOk()
{
    if (!CanConfirm()) {
        return;
    }
    (m_request.side == kPickSideRequest ? m_request.requestValue : m_request.offerValue) = m_request.selection;
    CStrategyBaseCmdDialog2::EndOk();
}

// ---- Amounts -------------------------------------------------------------------------------------

CGaikouBusshiCmdDialog::~CGaikouBusshiCmdDialog()
{
    CGaikouBusshiCmdDialog::DestroyButtons();
}

// The maximum has to be set before SetAmount, which clamps to it: an earlier value of 5000 under a
// new maximum of 3200 comes back as 3200. A missing corps is stored as -1.
void CGaikouBusshiCmdDialog::SetRequest(const AmountPickRequest& request, int source, int target)
{
    m_request = request;
    m_source = source;
    m_target = target;
    const CPerson* envoy = GetPerson(request.envoy);
    const CDistrict* envoyCorps = EnvoyCorps(envoy);
    const CDistrict* targetCorps = RulerCorps(target);
    m_request.envoyCorps = envoyCorps != nullptr ? envoyCorps->GetIndex() : -1;
    m_request.targetCorps = targetCorps != nullptr ? targetCorps->GetIndex() : -1;
    m_request.maximum = CalcAmountPickMaximum(request.resource, request.side, source, target, envoy);
    SetAmount(request.side == kPickSideRequest ? request.requestValue : request.offerValue);
}

void CGaikouBusshiCmdDialog::GetRequest(AmountPickRequest* out) const
{
    if (out != nullptr) {
        *out = m_request;
    }
}

// Single entry for changing the amount: it clamps, then rebuilds every label and text. Nothing on
// screen changes until UpdateControls runs.
void CGaikouBusshiCmdDialog::SetAmount(int amount)
{
    // The inner max keeps the upper bound from falling below 0, since std::clamp is undefined when
    // its bounds are reversed.
    m_amount = std::clamp(amount, 0, std::max(m_request.maximum, 0));
    const bool request = m_request.side == kPickSideRequest;
    const int resource = m_request.resource;
    const int kind = AmountResourceKind(resource);
    NegotiationProposal q{m_request.requestKind, m_request.requestValue, m_request.offerKind, m_request.offerValue};
    Copy(m_viewLabels[0], sizeof(m_viewLabels[0]), "心証");
    Copy(m_viewTexts[0], sizeof(m_viewTexts[0]),
         FormatPickImpression(m_source, m_target, m_request.envoy, m_request.side, kind, m_amount, m_amount > 0, q));
    // The other side's corps before and after, then the own corps after.
    const CDistrict* other = GetDistrict(m_request.targetCorps);
    // Troops come from the ruler's corps, gold and food from the envoy's. This must agree with
    // CalcAmountPickMaximum, or the stocks shown would not fit the limit.
    const CDistrict* own = resource == kAmountTroops ? RulerCorps(m_source) : GetDistrict(m_request.envoyCorps);
    const int otherStock = CorpsStock(resource, other);
    const int ownStock = CorpsStock(resource, own);
    Copy(m_viewLabels[1], sizeof(m_viewLabels[1]), other != nullptr ? other->GetCommanderFullName() : "");
    // With stocks of 8000 there and 2000 here, requesting 500 shows "8000→7500" and leaves the own
    // side 2500; offering 500 shows "8000→8500" and leaves 1500.
    Copy(m_viewTexts[1], sizeof(m_viewTexts[1]),
         FormatScratchString(GetScratchRing(), "%d→%d", otherStock,
                             request ? otherStock - m_amount : otherStock + m_amount));
    Copy(m_viewLabels[2], sizeof(m_viewLabels[2]), own != nullptr ? own->GetCommanderFullName() : "");
    // This slot carries just the commander's name; the own stock after the deal stands in slot 4
    // under the resource's name.
    Copy(m_viewTexts[2], sizeof(m_viewTexts[2]), "");
    Copy(m_viewLabels[3], sizeof(m_viewLabels[3]), request ? "要求量" : "提示量");
    Copy(m_viewTexts[3], sizeof(m_viewTexts[3]), FormatScratchString(GetScratchRing(), "%d", m_amount));
    Copy(m_viewLabels[4], sizeof(m_viewLabels[4]), kResourceNames[std::clamp(resource, 0, 2)]);
    Copy(m_viewTexts[4], sizeof(m_viewTexts[4]),
         FormatScratchString(GetScratchRing(), "%d", request ? ownStock + m_amount : ownStock - m_amount));
}

void CGaikouBusshiCmdDialog::Open()
{
    BuildFrame();
    CreateButtons();
    CStrategyBaseCmdDialog2::Open();
    UpdateControls();
}

void CGaikouBusshiCmdDialog::CreateButtons()
{
    CStrategyBaseCmdDialog2::CreateButtons();
    if (m_contentView == nullptr || m_slider != nullptr) {
        return;
    }
    for (int n = 0; n < kViewCount; ++n) {
        // Three views to a row here: view 4 sits at x 24 + 1 * 324 = 348, y 24 + 44 = 68.
        m_views[n] = MakeLabelledView(*this, m_setup.idBase + 0x400 + n,
                                      Rect{24 + (n % 3) * 324, 24 + (n / 3) * 44, 320, 36}, m_viewLabels[n]);
    }
    m_input = MakeView<CAbacusInput>(m_setup.allocator);
    if (m_input != nullptr) {
        m_input->Create(kInputId, m_setup.priority + 4, Rect{24, 140, 192, 36}, m_contentView, m_setup.allocator);
        m_input->ApplyLook();
        m_input->m_parent = nullptr;
        m_contentView->AddChild(m_input);
    }
    m_slider = MakeView<CSliderView>(m_setup.allocator);
    if (m_slider != nullptr) {
        // A result of 0 means the slider was not made. It is deleted and the pointer cleared, so
        // the null checks in UpdateControls and OnEvent pass over it.
        if (m_slider->Create(m_setup.allocator, kSliderId, m_setup.priority + 4, m_contentView,
                             Rect{240, 140, 720, CSliderView::kHeight}) == 0) {
            DeleteViewObject(m_setup.allocator, m_slider);
            m_slider = nullptr;
        } else {
            // Setting the range can report a click as if the player had moved the slider; the flag
            // makes OnEvent drop it.
            m_updating = true;
            m_slider->SetRange(uint32_t(std::max(m_request.maximum, 0)), 0, uint32_t(m_amount));
            m_updating = false;
            m_slider->m_parent = nullptr;
            m_contentView->AddChild(m_slider);
        }
    }
}

void CGaikouBusshiCmdDialog::DestroyButtons()
{
    FreeChild(m_contentView, m_slider, m_setup.allocator);
    FreeChild(m_contentView, m_input, m_setup.allocator);
    for (CParamView2*& view : m_views) {
        FreeChild(m_contentView, view, m_setup.allocator);
    }
    CStrategyBaseCmdDialog2::DestroyButtons();
}

int CGaikouBusshiCmdDialog::AttachSprites()
{
    AttachContent(*this);
    return CStrategyBaseCmdDialog2::AttachSprites();
}

int CGaikouBusshiCmdDialog::DetachSprites()
{
    DestroyButtons();
    return CStrategyBaseCmdDialog2::DetachSprites();
}

void CGaikouBusshiCmdDialog::UpdateControls()
{
    for (int n = 0; n < kViewCount; ++n) {
        if (m_views[n] != nullptr) {
            m_views[n]->SetLabelText(m_viewLabels[n]);
            m_views[n]->SetValueText(m_viewTexts[n]);
        }
    }
    // The slider reports every change of its value back as a click: moving it only when it differs
    // keeps that from coming round again.
    if (m_slider != nullptr &&
        (m_slider->m_value != uint32_t(m_amount) || m_slider->m_maximum != uint32_t(std::max(m_request.maximum, 0)))) {
        m_updating = true;
        m_slider->SetRange(uint32_t(std::max(m_request.maximum, 0)), 0, uint32_t(m_amount));
        m_updating = false;
    }
    if (m_input != nullptr) {
        // The argument orders differ: the number input takes 0, the amount and the maximum, while
        // the slider takes the maximum, 0 and the amount.
        m_input->SetRange(0, m_amount, std::max(m_request.maximum, 0));
    }
    EnableWithNarration(m_buttons[kButtonFirst], CanConfirm());
}

// Slider and number input both end in SetAmount followed by UpdateControls, so a change in one
// also moves the other.
void CGaikouBusshiCmdDialog::OnEvent(ViewEvent& event)
{
    if (event.code == kEventClick && event.id == kSliderId && m_slider != nullptr) {
        if (m_updating) {
            return;
        }
        SetAmount(int(m_slider->m_value));
        UpdateControls();
        return;
    }
    if (event.code == kEventClick && event.id == kInputId && m_input != nullptr) {
        int32_t value = m_amount;
        m_input->SetRange(0, value, std::max(m_request.maximum, 0));
        // The value goes in as the present amount and comes back as the entered one; it is taken
        // over only on a result of 1. The controls are refreshed either way.
        if (m_input->Open(&value, m_setup.allocator) == 1) {
            SetAmount(value);
        }
        UpdateControls();
        return;
    }
    CStrategyBaseCmdDialog2::OnEvent(event);
}

void CGaikouBusshiCmdDialog::EndOk()
{
    if (!CanConfirm()) {
        return;
    }
    (m_request.side == kPickSideRequest ? m_request.requestValue : m_request.offerValue) = m_amount;
    CStrategyBaseCmdDialog2::EndOk();
}

// ---- Secret strategies ---------------------------------------------------------------------------

CGaikouHisakuCmdDialog::~CGaikouHisakuCmdDialog()
{
    CGaikouHisakuCmdDialog::DestroyButtons();
}

// The slots belong to the side that would give the strategy: the target for a request, the source
// for an offer. They are searched only after SetMode and SetForce, and a selection found in none
// of them leaves both the card and the choice at -1.
void CGaikouHisakuCmdDialog::SetRequest(const DiplomacyPickRequest& request)
{
    m_request = request;
    SetMode(2);
    const bool ask = request.side == kPickSideRequest;
    SetForce(GetForce(ask ? request.target : request.source));
    m_chosen = -1;
    m_selectedCard = -1;
    for (int s = 0; s < kSlots; ++s) {
        if (request.selection >= 0 && m_slots[s] == request.selection) {
            m_selectedCard = s;
            m_chosen = request.selection;
        }
    }
    SetPreset(m_chosen);
    Refresh();
}

// The selected card is what counts; m_chosen is derived from it afresh on each call. SetRequest
// calls this before Open has made the impression view, and Open calls it again to fill that view.
void CGaikouHisakuCmdDialog::Refresh()
{
    m_chosen = m_selectedCard >= 0 ? m_slots[m_selectedCard] : -1;
    Copy(m_impression, sizeof(m_impression),
         FormatPickImpression(m_request.source, m_request.target, m_request.envoy, m_request.side, kNegoHisaku,
                              m_chosen, m_chosen != -1, ProposalOf(m_request)));
    SetPanel(m_view, m_impression);
    EnableWithNarration(m_buttons[kButtonFirst], m_chosen != -1, MessageNarration(kMessageNothingChosen));
    // The cards are drawn after the base buttons: the cancel plate is painted again over them, or
    // it stands blank until the pointer first passes over it.
    if (m_buttons[kButtonSecond] != nullptr) {
        m_buttons[kButtonSecond]->Refresh();
    }
}

void CGaikouHisakuCmdDialog::Open()
{
    CHisakuCmdDialog::Open();
    if (m_contentView != nullptr && m_view == nullptr) {
        m_view = MakeLabelledView(*this, m_setup.idBase + 0x400, Rect{24, 24, 300, 36}, "心証");
    }
    Refresh();
}

// The impression view is this class's own addition, so it is freed here before the base removes
// its part.
void CGaikouHisakuCmdDialog::DestroyButtons()
{
    FreeChild(m_contentView, m_view, m_setup.allocator);
    CHisakuCmdDialog::DestroyButtons();
}

void CGaikouHisakuCmdDialog::OnEvent(ViewEvent& event)
{
    // The base goes first because it handles the card click; Refresh then reads the resulting
    // m_selectedCard.
    CHisakuCmdDialog::OnEvent(event);
    if (event.code == kEventClick && event.id >= kFirstCardId && event.id < kFirstCardId + kSlots) {
        Refresh();
    }
}

// Unlike the other two dialogs, this one does not write the choice into its request;
// RunHisakuPicker reads it through GetChosen.
void CGaikouHisakuCmdDialog::EndOk()
{
    if (m_chosen == -1) {
        return;
    }
    CHisakuCmdDialog::EndOk();
}

// ---- Running them --------------------------------------------------------------------------------

namespace {

// The request is copied out before the dialog is deleted. A cancelled dialog, or one without a
// selection, returns 0 and leaves *value as it was.
int RunListPicker(int kind, const DiplomacyPickRequest& request, CView* owner, int* value)
{
    auto* dialog = new CGaikouListPickDialog(kind);
    SetUp(*dialog, kind == kNegoTreasure ? kItemDialogHeight : kListDialogHeight,
          request.side == kPickSideRequest ? kRequestDialogId : kOfferDialogId);
    dialog->SetRequest(request);
    const int result = dialog->DoModalOver(owner);
    DiplomacyPickRequest out;
    dialog->GetRequest(&out);
    dialog->DestroyButtons();
    delete dialog;
    if (result != 1 || out.selection == -1) {
        return 0;
    }
    if (value != nullptr) {
        *value = out.selection;
    }
    return 1;
}

} // namespace

// The dialog id is registered for exactly as long as the picker runs, and it must be the same id
// that RunListPicker gives the dialog for this side.
int RunItemPicker(const DiplomacyPickRequest& request, CView* owner, int* value)
{
    const int dialogId = request.side == kPickSideRequest ? kRequestDialogId : kOfferDialogId;
    PushDialogId(dialogId);
    const int result = RunListPicker(kNegoTreasure, request, owner, value);
    RemoveDialogId(dialogId);
    return result;
}

int RunCaptivePicker(const DiplomacyPickRequest& request, CView* owner, int* value)
{
    return RunListPicker(kNegoCaptive, request, owner, value);
}

// Here the dialog id follows the resource, not the side as in the list pickers. An amount of 0
// counts as no choice, even when the dialog was confirmed.
int RunAmountPicker(const AmountPickRequest& request, int source, int target, CView* owner, int* value)
{
    auto* dialog = new CGaikouBusshiCmdDialog;
    const int dialogId = request.resource == kAmountTroops ? kOfferDialogId : kRequestDialogId;
    SetUp(*dialog, kListDialogHeight, dialogId);
    dialog->SetRequest(request, source, target);
    const int result = dialog->DoModalOver(owner);
    const int amount = dialog->GetAmount();
    dialog->DestroyButtons();
    delete dialog;
    if (result != 1 || amount <= 0) {
        return 0;
    }
    if (value != nullptr) {
        *value = amount;
    }
    return 1;
}

// The chosen strategy is read before the dialog is deleted; -1 is treated like a cancel, with
// *value untouched.
int RunHisakuPicker(const DiplomacyPickRequest& request, CView* owner, int* value)
{
    auto* dialog = new CGaikouHisakuCmdDialog;
    SetUp(*dialog, kHisakuDialogHeight, kHisakuDialogId);
    dialog->SetRequest(request);
    const int result = dialog->DoModalOver(owner);
    const int chosen = dialog->GetChosen();
    dialog->DestroyButtons();
    delete dialog;
    if (result != 1 || chosen == -1) {
        return 0;
    }
    if (value != nullptr) {
        *value = chosen;
    }
    return 1;
}
