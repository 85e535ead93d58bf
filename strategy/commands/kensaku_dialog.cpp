/*
 * Runs the council that decides how a force's active strategy is used: the officers speak, a modal
 * dialog offers a card for each, and the confirmed choice is carried out. One shared proposal runs
 * through it all. RunKensakuCommand copies it into the dialog, and a confirmed dialog writes it
 * back with the chosen index. City, force, corps and ruler are looked up from the proposal's city,
 * so a missing object leaves a text empty or an officer silent. The dialog needs SetProposal
 * before it opens, because the card grounds and buttons are laid out from its stored copy.
 */
#include "strategy/commands/kensaku_dialog.h"

#include <algorithm>

#include "blit/surface.h"
#include "ovgl/system.h"
#include "platform/err_log_file.h"
#include "platform/ring_string_buffer.h"
#include "strategy/commands/command_messages.h"
#include "strategy/commands/command_picks.h"
#include "strategy/commands/hisaku_dialog.h"
#include "ui/draw/draw_utils.h"
#include "ui/draw/hisaku_card.h"
#include "ui/message/message_request.h"
#include "ui/text/text_area.h"
#include "ui/widget/dialog_controls.h"
#include "ui/widget/group_button.h"
#include "ui/widget/message_window.h"
#include "ui/widget/param_view.h"
#include "ui/widget/str_button.h"
#include "world/adjust_param.h"
#include "world/city.h"
#include "world/district.h"
#include "world/force.h"
#include "world/person.h"
#include "world/reference_tables.h"
#include "world/rules/hisaku_staffing.h"
#include "world/value_text.h"

namespace {

constexpr int kDialogId = 2;
// These three are parameter numbers, not percentages: the thresholds themselves are read from the
// balance parameters each time a mark is asked for.
constexpr int kParamChanceSure = 37;
constexpr int kParamChanceLikely = 38;
constexpr int kParamChanceMaybe = 39;
constexpr int kMessageAnnounceFirst = 10264; // strategy 0; strategies 2-9 six apart
constexpr int kMessageAnnounceLure = 10270;
constexpr int kMessageAnnounceProlong = 10324;
constexpr int kMessageAnnounceStrengthen = 10330;
constexpr int kMessageTextFirst = 10333; // strategy s: 10333 + s
constexpr int kMessageTextProlong = 10343;
constexpr int kMessageTextStrengthen = 10344;
constexpr int kMessageCannotPay = 10345;
constexpr int kMessageNoneChosen = 10346;
constexpr int kCardWidth = CKensakuCmdDialog::kCardWidth;
constexpr int kCardHeight = CKensakuCmdDialog::kCardHeight;
constexpr int kCardSpacing = 24;
constexpr int kCardTop = 62;
constexpr int kNoTagSkill = 18; // the strategist's skill is every council's, never a tag
// The card's pictures: the plate, the text frame, the skill tag, the state frames, the ground.
constexpr int kPlateSet = 53;
constexpr int kPlateFirst = 651;
constexpr int kTextFrameSet = 50;
constexpr int kTextFrameFirst = 636;
constexpr int kTagSet = 38;
constexpr int kGroundSet = 52;
constexpr int kGroundFirst = 642;
constexpr uint32_t kGroundTint = 0x40585858u;
constexpr int kGroundMargin = 6;
constexpr int kCaptionStyle = 6;
constexpr int kValueStyle = 0;

// The objects behind a proposal, borrowed from the world. Each pointer can be null by itself, so
// users test the ones they need; hisaku is -1 when there is no force.
struct Context {
    CCity* city = nullptr;
    CForce* force = nullptr;
    CDistrict* district = nullptr;
    CPerson* ruler = nullptr;
    int hisaku = -1;
};

// Follows the links city to force to ruler and city to corps, stopping at the first missing one. A
// city without a force still yields its corps, while ruler stays null and hisaku stays -1.
Context ContextOf(const HisakuProposal& proposal)
{
    Context c;
    c.city = GetCity(proposal.city);
    c.force = c.city != nullptr ? GetForce(c.city->GetForceIndex()) : nullptr;
    c.district = c.city != nullptr ? GetDistrict(c.city->GetDistrictIndex()) : nullptr;
    c.ruler = c.force != nullptr ? GetPerson(c.force->GetRulerId()) : nullptr;
    c.hisaku = c.force != nullptr ? c.force->GetActiveHisaku() : -1;
    return c;
}

bool IsCandidate(const HisakuProposal& proposal, int candidate)
{
    // The test against kKensakuCandidates protects the fixed arrays even if count were larger. The
    // officer lookup comes last because it indexes with the checked value.
    return candidate >= 0 && candidate < kKensakuCandidates && candidate < proposal.count &&
           GetPerson(proposal.officers[candidate]) != nullptr;
}

} // namespace

// The thresholds are tested from the highest down, so the first one reached decides. If the
// parameters were 80, 50 and 20, a chance of 50 would give "○" and 19 would give "×".
const char* GetChanceMark(int chance)
{
    if (chance >= GetAdjustParamValue(kParamChanceSure)) {
        return "◎";
    }
    if (chance >= GetAdjustParamValue(kParamChanceLikely)) {
        return "○";
    }
    return chance >= GetAdjustParamValue(kParamChanceMaybe) ? "△" : "×";
}

// The state is looked at before the strategy: prolonging and strengthening have one text each for
// all strategies, and carrying out has one text per strategy. Each text is formatted into the
// scratch ring, since the message object that owns it is gone when the function returns.
const char* MakeProposalText(const HisakuProposal& proposal, int candidate)
{
    if (!IsCandidate(proposal, candidate)) {
        return "";
    }
    const Context c = ContextOf(proposal);
    const int state = proposal.states[candidate];
    if (state == kKensakuProlong) {
        CCommandMessage text(kMessageTextProlong);
        text.Number(0, proposal.amounts[candidate]);
        return FormatScratchString(GetScratchRing(), "%s", text.GetText());
    }
    if (state == kKensakuStrengthen) {
        return FormatScratchString(GetScratchRing(), "%s", CCommandMessage(kMessageTextStrengthen).GetText());
    }
    // The upper bound keeps the message numbers apart: strategy 9 gives 10333 + 9 = 10342, while
    // 10 would land on 10343, the text for prolonging.
    if (c.force == nullptr || c.hisaku < 0 || c.hisaku > 9) {
        return "";
    }
    CCommandMessage text(kMessageTextFirst + c.hisaku);
    if (c.hisaku == 0) {
        const CPerson* target = GetPerson(FindCompatibleUndiscoveredPerson(c.force->GetIndex()));
        if (target == nullptr || GetCity(target->GetCityIndex()) == nullptr) {
            return "";
        }
        text.City(0, target->GetCityIndex());
    } else if (c.hisaku == 1) {
        CPerson* target = GetPerson(FindLurableEnemyOfficer(c.force->GetIndex()));
        if (target == nullptr) {
            return "";
        }
        text.Person(1, target).Person(2, GetPerson(target->GetRulerId()));
    } else if (c.hisaku == 5) {
        if (c.district == nullptr) {
            return "";
        }
        // The cost is passed along because the food is bought with what remains of the gold after
        // paying the council, so a dearer officer can offer less food.
        text.Number(0, GetGoldToFoodAmount(c.district, proposal.costs[candidate]));
    }
    return FormatScratchString(GetScratchRing(), "%s", text.GetText());
}

// Speaks for the officers in proposal order, using the same payment rule as the cards: an officer
// whose cost exceeds the corps' gold stays silent. Without force, strategy, corps or ruler nobody
// speaks.
void AnnounceProposals(const HisakuProposal& proposal)
{
    const Context c = ContextOf(proposal);
    if (c.force == nullptr || c.hisaku < 0 || c.district == nullptr || c.ruler == nullptr) {
        return;
    }
    for (int i = 0; i < proposal.count && i < kKensakuCandidates; ++i) {
        CPerson* officer = GetPerson(proposal.officers[i]);
        // A cost equal to the gold still counts as payable, which matches the >= test in
        // IsCardOpen.
        if (officer == nullptr || proposal.costs[i] > c.district->GetGold()) {
            continue;
        }
        const int state = proposal.states[i];
        int messageId = -1;
        CPerson* third = nullptr;
        int city = -1;
        // As in MakeProposalText, the state outranks the strategy. A number left at -1 means there
        // is no line for this case, and the officer is passed over further down.
        if (state == kKensakuProlong) {
            messageId = kMessageAnnounceProlong;
        } else if (state == kKensakuStrengthen) {
            messageId = kMessageAnnounceStrengthen;
        } else if (c.hisaku == 0) {
            const CPerson* target = GetPerson(FindCompatibleUndiscoveredPerson(c.force->GetIndex()));
            if (target == nullptr || GetCity(target->GetCityIndex()) == nullptr) {
                return; // nobody to find: the council has nothing to say
            }
            messageId = kMessageAnnounceFirst;
            city = target->GetCityIndex();
        } else if (c.hisaku == 1) {
            third = GetPerson(FindLurableEnemyOfficer(c.force->GetIndex()));
            // No officer to lure silences this candidate alone; a later one who proposes to
            // prolong or strengthen still speaks.
            if (third == nullptr) {
                continue;
            }
            messageId = kMessageAnnounceLure;
        } else if (c.hisaku <= 9) {
            // Strategy 2 gives 10264 + 12 = 10276 and strategy 9 gives 10318, just below the
            // prolong message at 10324. Strategies 0 and 1 were handled above because they need a
            // city or a third person as well.
            messageId = kMessageAnnounceFirst + 6 * c.hisaku;
        }
        if (messageId < 0) {
            continue;
        }
        CCommandMessage message(messageId);
        message.Person(0, officer).Person(1, c.ruler).Number(0, proposal.costs[i]);
        if (third != nullptr) {
            message.Person(2, third);
        }
        if (city >= 0) {
            message.City(0, city);
        }
        message.ShowBy(officer);
    }
}

// ---- The dialog ---------------------------------------------------------------------------------

CKensakuCmdDialog::~CKensakuCmdDialog()
{
    // The base destructor can no longer reach this class's override, so the cards and views have
    // to be freed here. After RunKensakuCommand this is a second call, which DestroyButtons must
    // tolerate.
    CKensakuCmdDialog::DestroyButtons();
}

// Takes a copy, so later changes to the caller's proposal do not reach the dialog. The selection
// starts empty even when the proposal already carries a chosen index. City and force are borrowed
// pointers.
void CKensakuCmdDialog::SetProposal(const HisakuProposal& proposal)
{
    m_proposal = proposal;
    const Context c = ContextOf(proposal);
    m_city = c.city;
    m_force = c.force;
    m_selected = -1;
}

// The chosen index comes from the current selection, not from the stored copy, so it is -1 while
// no card is picked. A null destination gives 0 and writes nothing.
int CKensakuCmdDialog::GetProposal(HisakuProposal* destination) const
{
    if (destination == nullptr) {
        return 0;
    }
    *destination = m_proposal;
    destination->chosen = m_selected;
    return 1;
}

// The gold is read from the corps on each call instead of being stored, so the answer follows the
// corps' present funds.
bool CKensakuCmdDialog::IsCardOpen(int candidate) const
{
    const CDistrict* district = m_city != nullptr ? GetDistrict(m_city->GetDistrictIndex()) : nullptr;
    return IsCandidate(m_proposal, candidate) && district != nullptr &&
           district->GetGold() >= m_proposal.costs[candidate];
}

void CKensakuCmdDialog::SelectCard(int candidate)
{
    // Choosing a card that cannot be paid clears an earlier choice instead of keeping it.
    m_selected = IsCardOpen(candidate) ? candidate : -1;
}

void CKensakuCmdDialog::DrawCardGrounds()
{
    CQorvuSurface* background = m_backgroundSurface;
    ovgl::IMemoryAllocator* allocator = OrRootAllocator(m_setup.allocator);
    int cards = 0;
    // The cards are counted first because each place depends on how many there are.
    for (int i = 0; i < kKensakuCandidates; ++i) {
        cards += IsCandidate(m_proposal, i) ? 1 : 0;
    }
    if (background == nullptr || cards == 0) {
        return;
    }
    // Each card stands on a lit ground a little larger than itself, drawn once into the dialog.
    const int w = kCardWidth + 2 * kGroundMargin;
    const int h = kCardHeight + 2 * kGroundMargin;
    CQorvuSurface* ground = NewClearSurface(allocator, w, h);
    if (ground == nullptr) {
        return;
    }
    HoldImageSet(kGroundSet, 1);
    // The ground is 300 + 12 by 224 + 12, that is 312 x 236, leaving a rim of 6 on each side of
    // the card. It is composed once and then blended in behind each card.
    DrawImageFrame(kGroundFirst, kGroundFirst + 8, &ground, Rect{0, 0, w, h}, 0, nullptr, BlitOp::Copy);
    HoldImageSet(kGroundSet, 0);
    for (int n = 0; n < cards; ++n) {
        const Rect at = LayoutCandidate(n, cards);
        // LayoutCandidate works in dialog coordinates, so the dialog's own position is added for
        // drawing into the background, and the margin is taken off to centre the ground on the
        // card.
        BlitRectTinted(Rect{m_dialogRect.x + at.x - kGroundMargin, m_dialogRect.y + at.y - kGroundMargin, w, h},
                       Rect{0, 0, w, h}, background, ground, kGroundTint, kNoGlobalAlpha, BlitFilter::None,
                       BlitOp::Blend);
    }
    DeleteSurface(ground);
}

// The order matters: the frame comes first, the grounds and the inner frame are painted onto it,
// then the buttons are made. UpdateControls runs last because it writes to the cards, the views
// and OK.
void CKensakuCmdDialog::Open()
{
    BuildFrame();
    DrawCardGrounds();
    // The frame round the gold and the active strategy.
    DrawDialogFrame(*this, 65, 699, 707, Rect{16, 290, 992, 48});
    CreateButtons();
    CStrategyBaseCmdDialog2::Open();
    UpdateControls();
}

// The index is the place among the cards shown, not the candidate number. The step is 324 and the
// middle 362: three cards stand at 38, 362 and 686, two at 200 and 524, and one at 362.
Rect CKensakuCmdDialog::LayoutCandidate(int index, int count)
{
    const int step = kCardWidth + kCardSpacing;
    const int middle = (1024 - kCardWidth) / 2;
    const int first = count >= 3 ? middle - step : count == 2 ? middle - step / 2 : middle;
    return Rect{first + index * step, kCardTop, kCardWidth, kCardHeight};
}

// A tag needs three things: the candidate carries the strategy out, the strategy has a key skill
// other than kNoTagSkill, and the officer has that skill. Otherwise the result is -1 and the card
// is drawn without one.
int CKensakuCmdDialog::GetCardSkillTag(int candidate) const
{
    if (!IsCandidate(m_proposal, candidate) || m_proposal.states[candidate] != kKensakuCarryOut || m_force == nullptr) {
        return -1;
    }
    const CHisaku* hisaku = GetHisakuTable()->GetHisaku(m_force->GetActiveHisaku());
    const int skill = hisaku != nullptr ? hisaku->GetKeySkill() : -1;
    // IsCandidate has already found this person, so the pointer needs no test of its own.
    const CPerson* officer = GetPerson(m_proposal.officers[candidate]);
    return skill >= 0 && skill != kNoTagSkill && officer->HasSkill(skill) ? skill : -1;
}

void CKensakuCmdDialog::DrawCandidateCard(int candidate, CQorvuSurface* surface, int w, int h) const
{
    const CPerson* officer = IsCandidate(m_proposal, candidate) ? GetPerson(m_proposal.officers[candidate]) : nullptr;
    if (officer == nullptr || surface == nullptr) {
        return;
    }
    // The sets are held while the card is drawn and released from the same list at the end. The
    // early return lies before this loop, which keeps holds and releases paired.
    for (int set : {kPlateSet, kTextFrameSet, kTagSet}) {
        HoldImageSet(set, 1);
    }
    DrawImageFrame(kPlateFirst, kPlateFirst + 8, &surface, Rect{0, 0, w, h}, 0, nullptr, BlitOp::Blend);
    DrawCardLine(surface, Rect{12, 10, w - 24, 24}, kCaptionStyle, 2, officer->GetFullName());
    // The figures in one row: intelligence, the chance's mark and the cost.
    DrawCardLine(surface, Rect{14, 42, 40, 22}, kCaptionStyle, 0, "知力");
    DrawCardLine(surface, Rect{54, 42, 36, 22}, kValueStyle, 1,
                 FormatScratchString(GetScratchRing(), "%d", officer->GetIntelligence()));
    DrawCardLine(surface, Rect{104, 42, 40, 22}, kCaptionStyle, 0, "見込");
    DrawCardLine(surface, Rect{146, 42, 24, 22}, kValueStyle, 2, GetChanceMark(m_proposal.chances[candidate]));
    DrawCardLine(surface, Rect{184, 42, 40, 22}, kCaptionStyle, 0, "費用");
    DrawCardLine(surface, Rect{222, 42, w - 236, 22}, kValueStyle, 1,
                 FormatScratchString(GetScratchRing(), "%d", m_proposal.costs[candidate]));
    DrawImageFrame(kTextFrameFirst, kTextFrameFirst + 2, &surface, Rect{12, 72, w - 24, 10}, 3, nullptr, BlitOp::Blend);
    CTextArea area(surface);
    area.SetFontSize(0);
    ApplyTextStyle(kValueStyle, &area);
    // On a card 224 high the text gets 224 - 88 - 40 = 96 pixels, from 88 to 184, and so ends
    // above the skill tag that starts at 188.
    area.m_area = Rect{16, 88, w - 32, h - 88 - 40};
    area.m_pen = TextPoint{16, 88};
    area.DrawFormat("%s", MakeProposalText(m_proposal, candidate));
    const int skill = GetCardSkillTag(candidate);
    if (skill >= 0) {
        DrawSkillPlate(surface, Rect{12, h - 36, 64, 24}, skill, true, nullptr);
    }
    for (int set : {kPlateSet, kTextFrameSet, kTagSet}) {
        HoldImageSet(set, 0);
    }
}

void CKensakuCmdDialog::CreateButtons()
{
    CStrategyBaseCmdDialog2::CreateButtons();
    // An existing first view means the controls were built already, so a repeated call adds
    // nothing. City and force must have been set by SetProposal, otherwise no cards or views are
    // made.
    if (m_contentView == nullptr || m_views[0] != nullptr || m_city == nullptr || m_force == nullptr) {
        return;
    }
    ovgl::IMemoryAllocator* allocator = OrRootAllocator(m_setup.allocator);
    const uint32_t priority = m_setup.priority + 4;
    int cards = 0;
    for (int i = 0; i < kKensakuCandidates; ++i) {
        cards += IsCandidate(m_proposal, i) ? 1 : 0;
    }
    // The candidates are one choice: the chosen card stays down. The group spans the dialog's
    // width; each card stands at its place in it.
    m_cardGroup =
        MakeButtonGroup(allocator, priority, m_contentView, Rect{0, kCardTop, 1024, kCardHeight}, kKensakuCandidates);
    int placed = 0;
    for (int i = 0; i < kKensakuCandidates; ++i) {
        if (!IsCandidate(m_proposal, i)) {
            continue;
        }
        // Places are handed out to valid candidates alone, so a gap in the proposal closes up on
        // screen. The card keeps its candidate number in m_cards and in its id, which lets a click
        // find the right proposal.
        const Rect at = LayoutCandidate(placed++, cards);
        // The card's top is 0 because the group itself already starts at kCardTop.
        m_cards[i] = AddGroupTextButton(m_cardGroup, allocator, kFirstCardId + i, priority + 1,
                                        Rect{at.x, 0, at.w, at.h}, "", 362);
        MakeCardStatesWith(
            m_cards[i], [this, i](CQorvuSurface* surface, int w, int h) { DrawCandidateCard(i, surface, w, h); },
            allocator);
    }
    static constexpr Rect kRects[kViewCount] = {{24, 20, 976, 36}, {24, 296, 480, 36}, {520, 296, 480, 36}};
    static const char* const kLabels[kViewCount] = {"献策", "金", "発動中秘策"};
    for (int n = 0; n < kViewCount; ++n) {
        const ParamViewStyle style{8, 120, 0, 128, n == 0 ? 840 : 344, 1, 0};
        CParamView2* view = MakeView<CParamView2>(allocator);
        if (view == nullptr) {
            continue;
        }
        view->Create(kRects[n], allocator, m_setup.idBase + 0x400 + n, priority, style, m_contentView);
        view->SetLabelText(kLabels[n]);
        view->m_parent = nullptr;
        m_contentView->AddChild(view);
        m_views[n] = view;
    }
}

// The cards go before the group they belong to, and the base class's controls go last because the
// content view is still needed here. The loops run by reference so the helpers receive the members
// themselves, not copies.
void CKensakuCmdDialog::DestroyButtons()
{
    for (CQorvuStrNarButton*& card : m_cards) {
        FreeGroupMember(m_cardGroup, card, m_setup.allocator);
    }
    FreeChild(m_contentView, m_cardGroup, m_setup.allocator);
    for (CParamView2*& view : m_views) {
        FreeChild(m_contentView, view, m_setup.allocator);
    }
    CStrategyBaseCmdDialog2::DestroyButtons();
}

int CKensakuCmdDialog::AttachSprites()
{
    if (m_contentView == nullptr) {
        return 0;
    }
    ReinsertChild(m_contentView);
    return CStrategyBaseCmdDialog2::AttachSprites();
}

int CKensakuCmdDialog::DetachSprites()
{
    DestroyButtons();
    return CStrategyBaseCmdDialog2::DetachSprites();
}

// Brings the controls in line with the selection and the gold, so it has to follow each change of
// m_selected. It chooses nothing itself.
void CKensakuCmdDialog::UpdateControls()
{
    for (int i = 0; i < kKensakuCandidates; ++i) {
        CQorvuStrNarButton* card = m_cards[i];
        const CPerson* officer = GetPerson(m_proposal.officers[i]);
        if (card == nullptr || officer == nullptr) {
            continue;
        }
        const bool open = IsCardOpen(i);
        card->SetEnabled(open ? 1 : 0);
        card->SetDisabledNarration(open ? "" : MessageNarration(kMessageCannotPay));
    }
    ShowGroupChoice(m_cardGroup, m_selected >= 0 ? m_cards[m_selected] : nullptr);
    const CDistrict* district = m_city != nullptr ? GetDistrict(m_city->GetDistrictIndex()) : nullptr;
    const int gold = district != nullptr ? district->GetGold() : 0;
    if (m_views[1] != nullptr) {
        // With 1000 gold and a chosen cost of 300 the line shows 300 as the cost and 700 as the
        // rest. Without a choice the cost is left blank and the rest is the full gold.
        m_views[1]->SetValueText(m_selected >= 0 ? FormatScratchString(GetScratchRing(), "費用 %d　残り %d",
                                                                       m_proposal.costs[m_selected],
                                                                       gold - m_proposal.costs[m_selected])
                                                 : FormatScratchString(GetScratchRing(), "費用 　残り %d", gold));
    }
    if (m_views[2] != nullptr && m_force != nullptr) {
        const CHisaku* hisaku = GetHisakuTable()->GetHisaku(m_force->GetActiveHisaku());
        m_views[2]->SetValueText(FormatScratchString(GetScratchRing(), "%s　期間%d",
                                                     hisaku != nullptr ? hisaku->GetName() : "",
                                                     m_force->GetActiveHisakuMonths()));
    }
    if (CQorvuNarButton* ok = m_buttons[kButtonFirst]) {
        ok->SetEnabled(m_selected >= 0 ? 1 : 0);
        ok->SetDisabledNarration(m_selected >= 0 ? "" : MessageNarration(kMessageNoneChosen));
    }
}

void CKensakuCmdDialog::OnEvent(ViewEvent& event)
{
    // Card ids start at 0x100, so id 0x102 is candidate 2. Events with other ids or codes belong
    // to the base dialog.
    if (event.code == kEventClick && event.id >= kFirstCardId && event.id < kFirstCardId + kKensakuCandidates) {
        SelectCard(event.id - kFirstCardId);
        UpdateControls();
        return;
    }
    CStrategyBaseCmdDialog2::OnEvent(event);
}

void CKensakuCmdDialog::EndOk()
{
    // OK is disabled without a choice, but this also holds back any other path that ends the
    // dialog with OK: it stays open until a card is chosen.
    if (m_selected < 0) {
        return;
    }
    m_proposal.chosen = m_selected;
    CStrategyBaseCmdDialog2::EndOk();
}

// Needs a shared proposal that has already been filled. Returns 0 when the player backs out, and
// then nothing has been paid or rolled.
int RunKensakuCommand(CView* owner, ovgl::IMemoryAllocator* allocator)
{
    HisakuProposal* shared = GetSharedHisakuProposal();
    AnnounceProposals(*shared);
    bool confirmed = false;
    {
        // The dialog lives in its own block so that it is fully destroyed before the proposal is
        // carried out.
        CKensakuCmdDialog dialog;
        DialogSetup setup;
        InitDialogSetup(&setup);
        setup.allocator = allocator != nullptr ? allocator : ovgl::GetRootAllocator();
        setup.width = 1024;
        setup.height = 400;
        setup.dialogId = kDialogId;
        dialog.Setup(setup);
        dialog.m_dialogOptions = CQorvuDialog::kFirstButton | CQorvuDialog::kSecondButton;
        dialog.SetProposal(*shared);
        // The second test runs just after a confirmed dialog, so cancelling leaves the shared
        // proposal untouched.
        confirmed = dialog.DoModalOver(owner) == 1 && dialog.GetProposal(shared) == 1;
        dialog.DestroyButtons();
    }
    if (!confirmed || shared->chosen < 0) {
        return 0;
    }
    CarryOutKensaku(*shared);
    return 1;
}
