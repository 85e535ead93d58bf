/*
 * Runs the two dialogs of a diplomatic mission: choosing a target ruler and an envoy, then
 * bargaining over a request and an offer. In the first, the selected cards are the source from
 * which target, envoy and turns are derived, and RunGaikou passes the finished order to
 * IssueGaikou. The second has two modes around one NegotiationProposal: proposing, clicks on terms
 * change it; answering, a foreign envoy's terms are shown and the player's verdict is noted. In
 * both, clicks change the state first and UpdateControls then rewrites the views. Init or SetState
 * must come before the modal run.
 */
#include "strategy/commands/gaikou_dialog.h"

#include <algorithm>
#include <memory>

#include "blit/surface.h"
#include "game/advisor.h"
#include "info/force_columns.h"
#include "info/image_list.h"
#include "info/image_list_types.h"
#include "info/list_column.h"
#include "info/list_context.h"
#include "info/pick_state.h"
#include "ovgl/memory_allocator.h"
#include "ovgl/system.h"
#include "platform/err_log_file.h"
#include "platform/ring_string_buffer.h"
#include "strategy/commands/command_messages.h"
#include "strategy/commands/command_picks.h"
#include "strategy/commands/gaikou_pickers.h"
#include "ui/draw/button_images.h"
#include "ui/draw/draw_utils.h"
#include "ui/image/image_set_cache.h"
#include "ui/message/message_request.h"
#include "ui/sprite/sprite_manager.h"
#include "ui/text/text_utils.h"
#include "ui/view/modal_loop.h"
#include "ui/widget/dialog_controls.h"
#include "ui/widget/image_button.h"
#include "ui/widget/message_window.h"
#include "ui/widget/param_view.h"
#include "ui/widget/str_button.h"
#include "world/adjust_param.h"
#include "world/city.h"
#include "world/district.h"
#include "world/force.h"
#include "world/hisaku_ids.h"
#include "world/person.h"
#include "world/person_tables.h"
#include "world/reference_tables.h"
#include "world/rules/city_distance.h"
#include "world/rules/command_rules.h"
#include "world/rules/items_growth.h"
#include "world/rules/negotiation.h"
#include "world/rules/recruitment.h"
#include "world/rules/succession.h"
#include "world/skill_ids.h"
#include "world/sort.h"
#include "world/value_text.h"
#include "world/world_links.h"

namespace {

constexpr int kMessageNoEnvoy = 5001;
constexpr int kMessageNoTarget = 5004;
constexpr int kMessageRefusesEnvoy = 10235;
constexpr int kMessageAllied = 10729;
constexpr int kMessageCeasefireRunning = 10733;
constexpr int kMessageSurrenderChosen = 10742;
constexpr int kMessageBothNone = 10755;
constexpr int kMessageNeedsStrategy = 10726;
// Used for both forces: ConfirmHisakuRoom measures the source's room against it, and an offer is
// refused when the target already holds this many.
constexpr int kHeldHisakuSlots = 3;
constexpr int kMessageBreakOff = 10756;
constexpr int kMessageAccept = 10785;
constexpr int kMessageRefuseRequest = 10786;
constexpr int kMessageRefuseOffer = 10787;
constexpr int kParamFameAhead = 342;
constexpr int kParamFameSlightly = 341;
constexpr int kForceFameColumn = 46;

// The text is copied into the scratch ring so that it does not hang on the local request. Ring
// text is meant for immediate use, so callers pass it straight on to a control or a question.
const char* Text(int messageId)
{
    MessageRequest request;
    MakeMessageRequest(messageId, &request);
    return FormatScratchString(GetScratchRing(), "%s", GetMessageText(&request));
}

const char* Number(int value)
{
    return FormatScratchString(GetScratchRing(), "%d", value);
}

// A negative narration means there is no explanation to give. An enabled button gets an empty one,
// so callers may pass a message id without first testing whether the button is open.
void Enable(CQorvuStrNarButton* button, bool enabled, int narration)
{
    if (button == nullptr) {
        return;
    }
    button->SetEnabled(enabled ? 1 : 0);
    button->SetDisabledNarration(enabled || narration < 0 ? "" : Text(narration));
}

// fitted: the label and value shared out by the view's width (the narrow views of the contents).
CParamView2* MakeParamView(CView* parent, ovgl::IMemoryAllocator* allocator, int32_t id, uint32_t priority,
                           const Rect& rect, const char* label, const ParamViewStyle& style)
{
    CParamView2* view = MakeView<CParamView2>(allocator);
    if (view == nullptr) {
        return nullptr;
    }
    view->Create(rect, allocator, id, priority, style, parent);
    view->SetLabelText(label);
    // Create was already given the parent. The link is cleared so that AddChild makes the
    // connection itself, as for a view that belongs nowhere yet; the contents views are added the
    // same way.
    view->m_parent = nullptr;
    parent->AddChild(view);
    return view;
}

CParamView2* MakeParamView(CView* parent, ovgl::IMemoryAllocator* allocator, int32_t id, uint32_t priority,
                           const Rect& rect, const char* label, bool fitted = false)
{
    // Outside the fitted layout an empty label takes width 0 and a non-empty one 100. The label's
    // first character is read here, so it must not be null.
    const ParamViewStyle style =
        fitted ? ViewStyleForWidth(rect.w, true) : ParamViewStyle{8, label[0] != '\0' ? 100 : 0, 0, 100, 140, 1, 0};
    return MakeParamView(parent, allocator, id, priority, rect, label, style);
}

void AttachContent(CQorvuDialog* dialog)
{
    CView* content = dialog->m_contentView;
    if (content != nullptr) {
        // Content that is already a child is taken out and added again, so it ends up in the
        // dialog once and not twice.
        if (content->m_parent == dialog) {
            dialog->RemoveChild(content);
        }
        dialog->AddChild(content);
    }
}

} // namespace

// ---- The command dialog -------------------------------------------------------------------------

CGaikouCmdDialog::~CGaikouCmdDialog()
{
    // Named with its class because virtual dispatch no longer reaches further derived classes
    // inside a destructor. It has to run here, while the lists and views this class owns still
    // exist.
    CGaikouCmdDialog::DestroyButtons();
}

namespace {

// The diplomacy lists' reference objects, the source force and the envoy's city, while the dialog's
// target forces sort or are listed (the turns and the relations' columns read them).
class CDiplomacyListContext {
public:
    // The initialisers save the two current reference objects before the body overwrites them.
    // Both are global, so the new values hold for every list that reads them until the destructor
    // puts the old ones back; contexts may therefore be nested.
    CDiplomacyListContext(int city, const CForce* force)
        : m_city(GetDiplomacyOriginCity()), m_force(GetDiplomacyForce())
    {
        SetDiplomacyOriginCity(city);
        SetDiplomacyForce(force != nullptr ? force->GetIndex() : -1);
    }
    ~CDiplomacyListContext()
    {
        SetDiplomacyOriginCity(m_city);
        SetDiplomacyForce(m_force);
    }
    // A copy would run the destructor a second time and restore the saved objects at the wrong
    // moment.
    CDiplomacyListContext(const CDiplomacyListContext&) = delete;
    CDiplomacyListContext& operator=(const CDiplomacyListContext&) = delete;

private:
    int m_city;
    int m_force;
};

} // namespace

// Fills the candidate lists that CreateButtons turns into cards, so it must run before the dialog
// opens. The counts are zeroed first: a missing city, a city without officers at hand or one
// without a force leaves the lists short or empty, and the dialog then opens without those cards.
void CGaikouCmdDialog::Init(int city)
{
    m_cityIndex = city;
    m_city = GetCity(city);
    m_sourceForce = m_city != nullptr ? GetForce(m_city->GetForceIndex()) : nullptr;
    m_envoyCount = 0;
    m_rulerCount = 0;
    if (m_city == nullptr) {
        return;
    }
    int count = 0;
    CollectCityAvailablePersons(city, m_envoys, &count, 0, 0);
    // Bounds the count to what m_envoys can hold, since the sort and the later loops trust it as a
    // length.
    m_envoyCount = std::clamp(count, 0, kEnvoyCap);
    if (m_envoyCount == 0 || m_sourceForce == nullptr) {
        return;
    }
    // Politics sorts descending (order 0) and the id ascending (order 1), so the ablest
    // negotiators stand first and equal ones keep a fixed order.
    static constexpr int kPersonKeys[] = {kPersonKeyPolitics, kPersonKeyId};
    static constexpr int kPersonOrders[] = {0, 1};
    SortPersonIds(m_envoyCount, m_envoys, kPersonKeys, kPersonOrders, 2, -1, nullptr);
    int forces[kTargetCap] = {};
    const int forceCount = std::clamp(m_sourceForce->CollectOtherForces(forces), 0, kTargetCap);
    // Nearest first: the turns from this city to each ruler's.
    static constexpr int kForceKeys[] = {7, 0};
    static constexpr int kForceOrders[] = {1, 1};
    {
        // Lives only for the sort: key 7 measures turns from the origin city set here, and the
        // previous references are back before the rulers are collected.
        const CDiplomacyListContext context(city, m_sourceForce);
        SortForceIndexes(forceCount, forces, kForceKeys, kForceOrders, 2);
    }
    // The list keeps ruler ids and not force indexes, because the cards show persons. A force
    // whose ruler has no person record is left out, so m_rulerCount can be smaller than
    // forceCount.
    for (int i = 0; i < forceCount; ++i) {
        const CForce* force = GetForce(forces[i]);
        if (force != nullptr && GetPerson(force->GetRulerId()) != nullptr) {
            m_rulers[m_rulerCount++] = force->GetRulerId();
        }
    }
}

// CanConfirm stands before the reads of m_envoy and m_targetForce, which are null until a card of
// each list is selected. On 0 the destination is left untouched. The intent is set to none because
// the player names his terms only when the envoy arrives.
int CGaikouCmdDialog::GetOrder(GaikouOrder* destination) const
{
    if (destination == nullptr || !CanConfirm()) {
        return 0;
    }
    destination->envoy = m_envoy->GetId();
    destination->city = m_cityIndex;
    destination->targetForce = m_targetForce->GetIndex();
    destination->turns = m_turns;
    destination->intent = kIntentNone;
    destination->targetCity = -1;
    return 1;
}

// Derives target, turns and envoy from the cards' selected flags, so it has to run after each
// change to them. The first selected card of each list counts. With no ruler selected the target
// is null and the turns are 0, which keeps a figure from an earlier choice off the screen.
void CGaikouCmdDialog::TakeSelection()
{
    const CPerson* ruler = nullptr;
    for (int i = 0; i < m_rulerCount && ruler == nullptr; ++i) {
        if (m_targetItems[i].selected != 0) {
            ruler = GetPerson(m_rulers[i]);
        }
    }
    m_targetForce = ruler != nullptr ? GetForce(ruler->GetForceIndex()) : nullptr;
    // Distance is measured from the city where the ruler is now to the envoy's city, so a ruler on
    // the move changes the travel time.
    m_turns =
        m_targetForce != nullptr ? GetCommandTurnsByDistance(GetLivingPersonCityIndex(ruler->GetId()), m_cityIndex) : 0;
    m_envoy = nullptr;
    for (int i = 0; i < m_envoyCount && m_envoy == nullptr; ++i) {
        if (m_envoyItems[i].selected != 0) {
            m_envoy = GetPerson(m_envoys[i]);
        }
    }
}

// Sets one flag and clears the others, which keeps the choice single. An index outside the list
// therefore leaves no target chosen.
void CGaikouCmdDialog::ChooseTarget(int n)
{
    for (int i = 0; i < m_rulerCount; ++i) {
        m_targetItems[i].selected = i == n ? 1 : 0;
    }
    TakeSelection();
}

void CGaikouCmdDialog::ChooseEnvoy(int n)
{
    for (int i = 0; i < m_envoyCount; ++i) {
        m_envoyItems[i].selected = i == n ? 1 : 0;
    }
    TakeSelection();
}

// Buttons 0 and 1 pick the target on the map or from a list, button 2 picks the envoy. The current
// flags go in as the starting selection and are copied back only after a confirmed pick, so
// cancelling keeps the former choice.
void CGaikouCmdDialog::RunPickButton(int n)
{
    constexpr int kOnMap = 1;
    constexpr int kInList = 0;
    if (n == 0 || n == 1) {
        if (m_rulerCount == 0 || m_sourceForce == nullptr) {
            return;
        }
        // The flow lists the rulers' forces; the selection comes back to the rulers.
        CObject* forces[kTargetCap] = {};
        int32_t enabled[kTargetCap] = {};
        int32_t selected[kTargetCap] = {};
        for (int i = 0; i < m_rulerCount; ++i) {
            // Row i of the force list stands for ruler i, so the returned flags can be copied back
            // by index. A ruler without a force keeps his row but cannot be chosen, as dropping it
            // would shift the rows behind it.
            const CPerson* ruler = GetPerson(m_rulers[i]);
            forces[i] = ruler != nullptr ? GetForce(ruler->GetForceIndex()) : nullptr;
            enabled[i] = forces[i] != nullptr ? 1 : 0;
            selected[i] = m_targetItems[i].selected;
        }
        // The force list's columns read the global origin city and force, so they must stay set
        // for as long as the pick is open.
        const CDiplomacyListContext context(m_cityIndex, m_sourceForce);
        if (PickObjects(this, n == 0 ? kOnMap : kInList, kPickTypeForces, forces, enabled, selected, m_rulerCount, 1) >=
            0) {
            for (int i = 0; i < m_rulerCount; ++i) {
                m_targetItems[i].selected = selected[i] != 0 ? 1 : 0;
            }
        }
    } else if (n == 2 && m_envoyCount > 0) {
        auto enabled = std::make_unique<int32_t[]>(size_t(m_envoyCount));
        auto selected = std::make_unique<int32_t[]>(size_t(m_envoyCount));
        for (int i = 0; i < m_envoyCount; ++i) {
            enabled[size_t(i)] = 1;
            selected[size_t(i)] = m_envoyItems[i].selected;
        }
        // Success is told differently by the two flows: this one returns 1, whereas PickObjects
        // above returns 0 or more.
        if (PickPersons(this, kInList, m_envoys, enabled.get(), selected.get(), m_envoyCount, 1) == 1) {
            for (int i = 0; i < m_envoyCount; ++i) {
                m_envoyItems[i].selected = selected[size_t(i)] != 0 ? 1 : 0;
            }
        }
    }
    TakeSelection();
}

// The controls must exist before the base class opens the dialog, and UpdateControls comes last
// because it writes into the views and buttons built here.
void CGaikouCmdDialog::Open()
{
    BuildFrame();
    CreateButtons();
    CStrategyBaseCmdDialog2::Open();
    UpdateControls();
}

void CGaikouCmdDialog::CreateButtons()
{
    CStrategyBaseCmdDialog2::CreateButtons();
    // The first view serves as the sign that the controls exist, so a second call builds nothing
    // twice.
    if (m_contentView == nullptr || m_views[0] != nullptr) {
        return;
    }
    ovgl::IMemoryAllocator* allocator = m_setup.allocator;
    const uint32_t priority = m_setup.priority + 4;
    static constexpr Rect kRects[kViewCount] = {
        {24, 35, 210, 36},  {234, 35, 130, 36},  {364, 35, 150, 36}, {514, 35, 150, 36},  {664, 35, 150, 36},
        {24, 203, 210, 36}, {224, 203, 150, 36}, {24, 239, 210, 36}, {224, 239, 150, 36}, {392, 239, 150, 36},
    };
    static const char* const kLabels[kViewCount] = {"",         "", "",         "", "実行期間",
                                                    "実行勢力", "", "実行武将", "", "交渉回数"};
    for (int n = 0; n < kViewCount; ++n) {
        // Each value stays inside its own view: the envoy's politics ran into "交渉回数" beside it.
        const ParamViewStyle style = ViewStyleForWidth(kRects[n].w, kLabels[n][0] != '\0');
        m_views[n] =
            MakeParamView(m_contentView, allocator, m_setup.idBase + 0x400 + n, priority, kRects[n], kLabels[n], style);
    }
    {
        // The map pick, and the lists of forces and of officers.
        static constexpr int kGroups[kPickButtonCount] = {839, 832, 832};
        static constexpr Rect kPickRects[kPickButtonCount] = {
            {900, 88, 64, 36}, {900, 140, 64, 36}, {900, 290, 64, 36}};
        CHeldButtonImageSets held;
        for (int n = 0; n < kPickButtonCount; ++n) {
            m_pickButtons[n] = MakePictureButton(allocator, kFirstPickButtonId + n, priority, m_contentView,
                                                 kPickRects[n], kGroups[n]);
        }
    }
    constexpr int kVisibleCards = 8;
    constexpr int kTargetBalloon = 12;
    constexpr int kEnvoyBalloon = 0;
    // Rulers without a person are squeezed out in place: ids 5, 8, 9 with no person 8 become 5, 9
    // and the count 2. The ids move together with the cards because TakeSelection reads
    // m_rulers[i] for the card m_targetItems[i]; compacting only one of the two arrays would send
    // the envoy to the wrong ruler.
    int rulers = 0;
    for (int i = 0; i < m_rulerCount; ++i) {
        // An id without a person has no card.
        if (CPerson* ruler = GetPerson(m_rulers[i])) {
            m_rulers[rulers] = m_rulers[i];
            InitPickItem(m_targetItems[rulers]);
            m_targetItems[rulers++].object = ruler;
        }
    }
    m_rulerCount = rulers;
    for (int i = 0; i < m_envoyCount; ++i) {
        // Envoys are not squeezed: card i belongs to m_envoys[i], and both arrays keep the order
        // that Init sorted.
        InitPickItem(m_envoyItems[i]);
        m_envoyItems[i].object = GetPerson(m_envoys[i]);
    }
    if (m_rulerCount > 0) {
        // Each ruler's card carries his force's standing with the envoy's own (coalition, request,
        // alliance, ceasefire) as its mark.
        m_targetList =
            MakeOfficerImageList(*this, FieldPoint{24, 70}, m_rulerCount, kEnvoyCap, m_targetItems, 1, kVisibleCards,
                                 kTargetBalloon, nullptr, nullptr, CImageListPersonBtn::kMarkDiplomacy);
        if (m_targetList != nullptr) {
            // Each ruler's force card is seen from the envoy's own force (impressions, relations).
            m_targetList->SetButtonsRefObject(m_sourceForce);
        }
    }
    if (m_envoyCount > 0) {
        m_envoyList = MakeOfficerImageList(*this, FieldPoint{24, 270}, m_envoyCount, kEnvoyCap, m_envoyItems, 1,
                                           kVisibleCards, kEnvoyBalloon);
    }
}

// Runs from DetachSprites, from RunGaikou and from the destructor, so it must bear being called
// again on a dialog that is already empty. The children are freed through the content view before
// the base class takes its own part down.
void CGaikouCmdDialog::DestroyButtons()
{
    FreeChild(m_contentView, m_targetList, m_setup.allocator);
    FreeChild(m_contentView, m_envoyList, m_setup.allocator);
    for (CQorvuNarButton*& button : m_pickButtons) {
        FreeChild(m_contentView, button, m_setup.allocator);
    }
    for (CParamView2*& view : m_views) {
        FreeChild(m_contentView, view, m_setup.allocator);
    }
    CStrategyBaseCmdDialog2::DestroyButtons();
}

int CGaikouCmdDialog::AttachSprites()
{
    // The content has to be a child of the dialog before the base class attaches the sprites.
    AttachContent(this);
    return CStrategyBaseCmdDialog2::AttachSprites();
}

int CGaikouCmdDialog::DetachSprites()
{
    // The controls go first, while the content view they hang on is still attached.
    DestroyButtons();
    return CStrategyBaseCmdDialog2::DetachSprites();
}

void CGaikouCmdDialog::UpdateControls()
{
    // Views are missing when their creation failed or the buttons were already destroyed; their
    // texts are then skipped.
    auto set = [this](int n, const char* text) {
        if (m_views[n] != nullptr) {
            m_views[n]->SetValueText(text);
        }
    };
    const CForce* t = m_targetForce;
    const CForce* s = m_sourceForce;
    const CPerson* targetRuler = t != nullptr ? GetPerson(t->GetRulerId()) : nullptr;
    const CPerson* sourceRuler = s != nullptr ? GetPerson(s->GetRulerId()) : nullptr;
    for (CImageListCtrl* list : {m_targetList, m_envoyList}) {
        if (list != nullptr) {
            list->RefreshButtons();
        }
    }
    set(0, t != nullptr ? t->GetRulerFullName() : "");
    set(1, targetRuler != nullptr && sourceRuler != nullptr
               ? GetCompatibilityText(GetCompatibilityClass(targetRuler->GetId(), sourceRuler->GetId()))
               : "");
    set(2, t != nullptr && s != nullptr ? Number(std::max(t->GetImpression(s->GetIndex()), 0)) : "");
    set(3, t != nullptr ? Number(t->GetFame()) : "");
    set(4, t != nullptr ? Number(m_turns) : "");
    set(5, s != nullptr ? s->GetRulerFullName() : "");
    set(6, s != nullptr ? Number(s->GetFame()) : "");
    set(7, m_envoy != nullptr ? m_envoy->GetFullName() : "");
    set(8, m_envoy != nullptr ? Number(m_envoy->GetPolitics()) : "");
    set(9, Number(m_envoy != nullptr ? CalcNegotiationRounds(m_envoy->GetId()) : 0));
    EnableWithNarration(m_pickButtons[1], m_rulerCount > 0);
    EnableWithNarration(m_pickButtons[2], m_envoyCount > 0);
    if (CQorvuNarButton* ok = m_buttons[kButtonFirst]) {
        // The confirm button opens only with both a target and an envoy chosen. When both are
        // missing the narration asks for the envoy, because that test comes first.
        ok->SetEnabled(CanConfirm() ? 1 : 0);
        if (!CanConfirm()) {
            ok->SetDisabledNarration(Text(m_envoy == nullptr ? kMessageNoEnvoy : kMessageNoTarget));
        }
    }
}

void CGaikouCmdDialog::OnEvent(ViewEvent& event)
{
    // A click, or the end of a swipe over a list (its id holds the gesture's flags).
    constexpr int32_t kSwipe = 0x11;
    if (event.code == kEventClick || (event.code == kSwipe && (event.id & kGestureEnd) != 0)) {
        // A click on a disabled pick button starts no pick. The event then goes on like any other
        // click: the selection is read again and the base class still receives it, which it needs
        // for its own buttons.
        for (int n = 0; n < kPickButtonCount; ++n) {
            if (event.code == kEventClick && event.id == kFirstPickButtonId + n && m_pickButtons[n] != nullptr &&
                m_pickButtons[n]->HasFlags(ViewFlags::kEnabled)) {
                RunPickButton(n);
            }
        }
        // A card of either list has turned itself on or off.
        TakeSelection();
        UpdateControls();
    }
    CStrategyBaseCmdDialog2::OnEvent(event);
}

// Returning without the base call keeps the dialog open, so a player who takes the warning to
// heart can choose another envoy or target. The check is made before departure only to let the
// envoy speak up.
void CGaikouCmdDialog::EndOk()
{
    if (!CanConfirm() || m_sourceForce == nullptr) {
        return;
    }
    int reason = 0;
    // A result of 0 means the target would turn the envoy away, and the reason code goes into the
    // message as its number.
    if (CanOpenNegotiation(m_sourceForce->GetIndex(), m_targetForce->GetIndex(), m_envoy->GetId(), &reason) == 0) {
        MessageRequest request;
        MakeMessageRequest(kMessageRefusesEnvoy, &request);
        SetMessageObjectArg(m_envoy, 0, &request);
        SetMessageObjectArg(GetPerson(m_sourceForce->GetRulerId()), 1, &request);
        SetMessageObjectArg(GetPerson(m_targetForce->GetRulerId()), 2, &request);
        SetMessageNumberArg(&request, 0, reason);
        // The envoy is sent all the same when the player insists; the refusal comes on arrival.
        if (AskPersonYesNo(m_envoy, GetMessageText(&request)) == 0) {
            return;
        }
    }
    CStrategyBaseCmdDialog2::EndOk();
}

// Returns 1 only when the player confirmed and a record was found for the envoy. Without an
// allocator from the caller the root allocator is used.
int RunGaikou(ovgl::IMemoryAllocator* allocator, int city, CView* owner)
{
    GaikouOrder order;
    bool confirmed = false;
    {
        // The dialog lives in its own block and is gone before the order is issued, so the envoy's
        // farewell from IssueGaikou does not appear on top of it.
        CGaikouCmdDialog dialog;
        DialogSetup setup;
        InitDialogSetup(&setup);
        setup.allocator = allocator != nullptr ? allocator : ovgl::GetRootAllocator();
        setup.width = 1024;
        setup.height = 424;
        setup.dialogId = 14;
        dialog.Setup(setup);
        dialog.m_dialogOptions = CQorvuDialog::kFirstButton | CQorvuDialog::kSecondButton;
        dialog.m_helpTopic = 301;
        dialog.Init(city);
        // GetOrder is reached only after a confirmed run, and its own 0 also counts as not
        // confirmed. The order is copied out here because the dialog's pointers end with the
        // block.
        confirmed = dialog.DoModalOver(owner) == 1 && dialog.GetOrder(&order) == 1;
        dialog.DestroyButtons();
    }
    if (!confirmed) {
        return 0;
    }
    if (IssueGaikou(order) == nullptr) {
        LogLine("diplomacy: no command record free for the envoy\n");
        return 0;
    }
    return 1;
}

// ---- The proposal dialog ------------------------------------------------------------------------

namespace {

// One button of the proposal. The index in the table below is the term number used throughout the
// dialog: 0 to 11 ask something of the target, 12 to 19 offer something. Click ids are
// kFirstTermId plus that number, so a changed order moves the buttons' ids with it.
struct TermButton {
    const char* caption;
    Rect rect;
    bool request;
    int kind;
};

// clang-format off
constexpr TermButton kTermButtons[CGaikouKousyouCmdDialog::kTermCount] = {
    {"同盟", {302, 73, 70, 36}, true, kNegoAlliance},      {"要請", {372, 73, 70, 36}, true, kNegoAttackRequest},
    {"金", {442, 73, 70, 36}, true, kNegoGold},            {"兵糧", {512, 73, 70, 36}, true, kNegoFood},
    {"名品", {582, 73, 70, 36}, true, kNegoTreasure},      {"捕虜", {652, 73, 70, 36}, true, kNegoCaptive},
    {"停戦", {302, 113, 70, 36}, true, kNegoCeaseFire},    {"勧告", {372, 113, 70, 36}, true, kNegoSurrender},
    {"技法", {442, 113, 70, 36}, true, kNegoTechnique},    {"兵力", {512, 113, 70, 36}, true, kNegoTroops},
    {"秘策", {582, 113, 70, 36}, true, kNegoHisaku},       {"なし", {652, 113, 70, 36}, true, kNegoNone},
    {"金", {372, 321, 70, 36}, false, kNegoGold},          {"兵糧", {442, 321, 70, 36}, false, kNegoFood},
    {"名品", {512, 321, 70, 36}, false, kNegoTreasure},    {"捕虜", {582, 321, 70, 36}, false, kNegoCaptive},
    {"技法", {372, 361, 70, 36}, false, kNegoTechnique},   {"兵力", {442, 361, 70, 36}, false, kNegoTroops},
    {"秘策", {512, 361, 70, 36}, false, kNegoHisaku},      {"なし", {582, 361, 70, 36}, false, kNegoNone},
};
// clang-format on

const char* const kTermKindNames[] = {"なし", "金",   "兵糧", "名品", "捕虜", "技法",
                                      "兵力", "秘策", "同盟", "要請", "停戦", "勧告"};

const char* const kProposalViewLabels[CGaikouKousyouCmdDialog::kViewCount] = {"残り交渉回数", "名声差による影響",
                                                                              "交渉条件の評価", "成功見込", "心証"};

// Turns a chance into one of seven words. Values up to 0, including the -1 CalcChance gives for an
// impossible proposal, read as none, and 100 or more as certain. Between them each step of 20 is
// one word: 19 / 20 = 0 gives the lowest, 45 / 20 = 2 the middle and 99 / 20 = 4 the highest.
const char* ChanceWord(int chance)
{
    if (chance <= 0) {
        return "なし";
    }
    if (chance >= 100) {
        return "確実";
    }
    static const char* const kWords[5] = {"低い", "やや低い", "普通", "やや高い", "高い"};
    return kWords[std::min(chance / 20, 4)];
}

} // namespace

// ---- The answer's term contents ------------------------------------------------------------------

namespace {

constexpr int kItemPictureKind = 4;
constexpr Rect kContentsPicture{0, 0, 96, 96};
constexpr int kLossColour = 1;
constexpr int kGainColour = 2;
// clang-format off
constexpr Rect kContentsRects[CGaikouKousyouContentsView::kViewCount] = {
    {104, 0, 120, 36}, {224, 0, 120, 36}, {104, 30, 120, 36}, {224, 30, 120, 36}, {104, 60, 120, 36},
    {224, 60, 120, 36}, {130, 0, 190, 36}, {130, 30, 190, 36}, {130, 60, 190, 36}, {29, 13, 270, 36},
    {29, 43, 270, 36},
};
// clang-format on
const char* const kContentsLabels[CGaikouKousyouContentsView::kViewCount] = {
    "統率", "武力", "知力", "政治", "忠誠", "年齢", "価値", "効果", "修得特技", "金", "金収支"};

void CopyText(char* out, size_t size, const char* text)
{
    CopySjisBounded(out, size, text);
}

} // namespace

CGaikouKousyouContentsView::~CGaikouKousyouContentsView()
{
    CGaikouKousyouContentsView::ReleaseSprite();
}

void CGaikouKousyouContentsView::Create(int32_t id, uint32_t priority, CView* parent, const Rect& rect,
                                        ovgl::IMemoryAllocator* allocator)
{
    m_viewAllocator = allocator != nullptr ? allocator : ovgl::GetRootAllocator();
    PlaceView(this, m_viewAllocator, id, priority, parent, rect);
    for (int n = 0; n < kViewCount; ++n) {
        // The view's own id times 16 leaves room for its eleven children: a view with id 5 gives
        // them 80 to 90, and the next one starts at 96.
        m_views[n] = MakeParamView(this, m_viewAllocator, id * 16 + n, priority + 1, kContentsRects[n],
                                   kContentsLabels[n], true);
    }
    if (m_picture.Create(m_viewAllocator, FieldPoint{kContentsPicture.x, kContentsPicture.y}, priority + 1,
                         Size{kContentsPicture.w, kContentsPicture.h}, this, 1) != 0) {
        // The picture is a sprite of its own on the top screen and not a child view. It has to be
        // hidden and released separately, which SetVisible and ReleaseSprite do.
        AddSpriteToTopScreen(&m_picture);
    }
}

void CGaikouKousyouContentsView::ReleaseSprite()
{
    for (CParamView2*& view : m_views) {
        FreeChild(this, view, m_viewAllocator);
    }
    m_picture.Release();
    CView::ReleaseSprite();
}

// Showing goes through Redraw and not straight to the children, because only the fields the
// current term uses may appear. It also means that a term set while the view was hidden comes up
// with its right fields.
void CGaikouKousyouContentsView::SetVisible(int flag)
{
    CView::SetVisible(flag);
    if (flag != 0) {
        Redraw();
    } else {
        m_picture.SetVisible(0);
    }
}

// Returns 0 and draws nothing when the term is the one already shown, which saves loading the
// picture again at each update. The figures are read from the world when the term changes and not
// on later calls with the same term.
int CGaikouKousyouContentsView::SetTerm(int kind, int value, int force, int side)
{
    if (kind == m_kind && value == m_value && force == m_force && side == m_side) {
        return 0;
    }
    m_kind = kind;
    m_value = value;
    m_force = force;
    m_side = side;
    Fill();
    Redraw();
    return 1;
}

// Prepares labels, texts, colours and picture for the term; Redraw then puts them on screen.
// Everything is reset first because the kinds use different fields: 0 to 5 for a captive, 6 to 8
// for a treasure, 9 and 10 for amounts and names. Without the reset a captive's abilities would
// stay beside a sum of gold.
void CGaikouKousyouContentsView::Fill()
{
    for (int n = 0; n < kViewCount; ++n) {
        CopyText(m_labels[n], sizeof(m_labels[n]), kContentsLabels[n]);
        m_texts[n][0] = '\0';
        m_shown[n] = false;
        m_colours[n] = 0;
    }
    m_pictureId = -1;
    m_itemPicture = false;
    // Marks the field as shown as well as filling it, so a field that no branch fills stays
    // hidden.
    auto show = [this](int n, const char* text) {
        CopyText(m_texts[n], sizeof(m_texts[n]), text);
        m_shown[n] = true;
    };
    const CForce* force = GetForce(m_force);
    const CDistrict* corps = force != nullptr ? GetDistrict(force->GetRulerDistrictIndex()) : nullptr;
    const CPerson* ruler = force != nullptr ? GetPerson(force->GetRulerId()) : nullptr;
    const CCity* city = ruler != nullptr ? GetCity(GetLivingPersonCityIndex(ruler->GetId())) : nullptr;
    // Side 0: the force gives the amount; side 1: it receives it.
    auto after = [this](int stock, int cap) {
        // The stock after the deal, kept between 0 and the cap: 2,000 gold giving 3,000 shows 0,
        // and 9,999,000 receiving 5,000 shows 10,000,000.
        return std::clamp(m_side == kSideGives ? stock - m_value : stock + m_value, 0, cap);
    };
    // What is left after giving reads in the losing colour, what is had after receiving in the gaining one.
    const int afterColour = m_side == kSideGives ? kLossColour : kGainColour;
    switch (m_kind) {
    case kNegoGold:
    case kNegoFood: {
        // Gold and food share fields 9 and 10, so the labels are changed with the kind. The second
        // figure differs in nature: gold shows the balance, food the income.
        const bool gold = m_kind == kNegoGold;
        CopyText(m_labels[9], sizeof(m_labels[9]), gold ? "金" : "兵糧");
        CopyText(m_labels[10], sizeof(m_labels[10]), gold ? "金収支" : "兵糧収入");
        if (corps != nullptr) {
            const int stock = gold ? corps->GetGold() : corps->GetFood();
            show(9, Number(after(stock, 10'000'000)));
            m_colours[9] = afterColour;
            show(10, Number(gold ? corps->GetGoldBalance() : corps->GetFoodIncome()));
        }
        break;
    }
    case kNegoTroops:
        CopyText(m_labels[9], sizeof(m_labels[9]), "兵力");
        CopyText(m_labels[10], sizeof(m_labels[10]), "募兵量");
        // Troops are counted in the city where the ruler is now, whereas gold and food come from
        // his corps.
        if (city != nullptr) {
            show(9, Number(after(city->GetTroops(), 1'000'000)));
            m_colours[9] = afterColour;
            show(10, Number(city->GetIncome(2)));
        }
        break;
    case kNegoTreasure: {
        const CItem* item = m_value >= 0 ? GetItem(m_value) : nullptr;
        const CSkill* skill =
            item != nullptr && GetSkillTable() != nullptr ? GetSkillTable()->GetSkill(item->GetSkill()) : nullptr;
        if (item != nullptr) {
            m_pictureId = item->GetPictureId();
            // Tells Redraw to draw the id as an item picture; otherwise the same number would be
            // taken for a person's face.
            m_itemPicture = true;
            show(6, Number(item->GetValue()));
            show(7, FormatItemEffectText(item->GetAbilityKind(), item->GetBonusValue()));
            show(8, skill != nullptr ? skill->GetName() : "－");
        }
        break;
    }
    case kNegoCaptive: {
        const CPerson* p = GetPerson(m_value);
        if (p != nullptr) {
            m_pictureId = p->GetFaceId();
            const int values[6] = {p->GetLeadership(), p->GetWarPower(), p->GetIntelligence(),
                                   p->GetPolitics(),   p->GetLoyalty(),  p->GetAge()};
            for (int n = 0; n < 6; ++n) {
                show(n, Number(values[n]));
            }
        }
        break;
    }
    case kNegoTechnique: {
        const CTechnology* tech = GetTechnologyTable()->GetTechnology(m_value);
        CopyText(m_labels[9], sizeof(m_labels[9]), "技法");
        show(9, tech != nullptr ? tech->GetName() : "－");
        break;
    }
    case kNegoHisaku: {
        const CHisaku* plan = GetHisakuTable() != nullptr ? GetHisakuTable()->GetHisaku(m_value) : nullptr;
        CopyText(m_labels[9], sizeof(m_labels[9]), "秘策");
        show(9, plan != nullptr ? plan->GetName() : "－");
        break;
    }
    default:
        break;
    }
}

void CGaikouKousyouContentsView::Redraw()
{
    for (int n = 0; n < kViewCount; ++n) {
        if (CParamView2* view = m_views[n]) {
            // Labels are written each time too, since Fill renames fields 9 and 10 according to
            // the term.
            view->SetLabelText(m_labels[n]);
            view->m_partTextColor[CParamView2::kValue] = m_colours[n];
            view->SetValueText(m_texts[n]);
            // A child is shown only when the term uses it and the whole view is visible, so
            // filling a hidden view brings nothing onto the screen.
            view->SetVisible(m_shown[n] && IsVisible() ? 1 : 0);
        }
    }
    CQorvuSurface* surface = m_picture.GetOwnSurface();
    if (surface == nullptr) {
        return;
    }
    // Cleared before anything is drawn, so the face or item of the previous term does not remain
    // when the new one has no picture.
    surface->Clear();
    if (m_pictureId >= 0) {
        if (m_itemPicture) {
            CopyFaceIntoRect(m_pictureId, m_viewAllocator, surface, kItemPictureKind, Rect{3, 3, 90, 90});
        } else {
            BlendFaceIntoRect(surface, m_pictureId, Rect{14, 3, 68, 90});
        }
        DrawPlateFrame(surface, 1, Rect{0, 0, kContentsPicture.w, kContentsPicture.h});
    }
    m_picture.SetVisible(m_pictureId >= 0 && IsVisible() ? 1 : 0);
}

// ---- The negotiation dialog's header -------------------------------------------------------------

namespace {

// Ranges of picture numbers that DrawImageFrame builds a plate from. A negative litFirst keeps the
// plain look even if the plate's condition holds.
struct PlateLook {
    int first, last;       // plain
    int litFirst, litLast; // lit (-1: never lit)
};
constexpr PlateLook kNamePlate{1566, 1568, -1, -1};
constexpr PlateLook kHeadingPlate{1569, 1571, -1, -1};
constexpr PlateLook kFacePlate{726, 734, -1, -1};
constexpr PlateLook kMarkPlate{578, 586, 542, 550};
constexpr PlateLook kPlateLooks[CGaikouKousyouCmdDialog::kPlateCount] = {
    kNamePlate, kNamePlate, kHeadingPlate, kHeadingPlate, kFacePlate, kFacePlate, kMarkPlate, kMarkPlate};
// The target's name and the envoy's, the headings of the request and the offer, the two face
// frames, the skill of speech and the alliance.
constexpr Rect kPlateRects[CGaikouKousyouCmdDialog::kPlateCount] = {
    {132, 73, 160, 36}, {132, 240, 160, 36}, {302, 37, 120, 32}, {302, 245, 120, 32},
    {24, 73, 102, 140}, {24, 240, 102, 140}, {132, 340, 76, 36}, {214, 340, 76, 36},
};
constexpr Rect kFaceInner{6, 6, 90, 128};
constexpr int kHeaderImageSets[] = {38, 42, 100, 101, 69};

// The answer has no term buttons: its offer heading and texts sit higher.
Rect PlateRect(int plate, bool answer)
{
    Rect r = kPlateRects[plate];
    // Only the offer heading moves in an answer, from y 245 to 229; the other plates stand in the
    // same place in both modes.
    if (answer && plate == 3) {
        r.y = 229;
    }
    return r;
}

} // namespace

// Two plates can light up: the sixth index when the envoy has the skill of speech, the seventh
// while the target's alliance with the source still has months to run. Both are evaluated when the
// header is drawn and not refreshed afterwards.
bool CGaikouKousyouCmdDialog::IsPlateLit(int plate) const
{
    if (plate == 6) {
        return m_envoy != nullptr && m_envoy->HasSkill(kSkillEloquence);
    }
    if (plate == 7) {
        return m_targetForce != nullptr && m_sourceForce != nullptr &&
               m_targetForce->GetAllianceMonths(m_sourceForce->GetIndex()) > 0;
    }
    return false;
}

// The face plates 4 and 5 fall to the default and give an empty text, which CreateHeader takes as
// having no label to draw.
const char* CGaikouKousyouCmdDialog::GetPlateText(int plate) const
{
    switch (plate) {
    case 0:
        return m_targetForce != nullptr ? m_targetForce->GetRulerFullName() : "";
    case 1:
        return m_envoy != nullptr ? m_envoy->GetFullName() : "";
    case 2:
        return "約定";
    case 3:
        return "提示";
    case 6: {
        const CSkill* skill = GetSkillTable() != nullptr ? GetSkillTable()->GetSkill(kSkillEloquence) : nullptr;
        return skill != nullptr ? skill->GetName() : "";
    }
    case 7:
        return "同盟";
    default:
        return "";
    }
}

void CGaikouKousyouCmdDialog::CreateHeader()
{
    if (m_contentView == nullptr || m_plates[0].GetOwnSurface() != nullptr) {
        return;
    }
    ovgl::IMemoryAllocator* allocator = m_setup.allocator;
    const uint32_t priority = m_setup.priority + 4;
    const bool answer = m_mode == kModeAnswer;
    // The picture sets are needed only while the plates are drawn. Each plate keeps the result on
    // its own surface, so the sets are released again right after the loop.
    for (int set : kHeaderImageSets) {
        LoadImageSet(set);
    }
    for (int n = 0; n < kPlateCount; ++n) {
        const Rect r = PlateRect(n, answer);
        // A plate that cannot be created is skipped together with its face or label, and the
        // others are still drawn.
        if (m_plates[n].Create(allocator, FieldPoint{r.x, r.y}, priority, Size{r.w, r.h}, m_contentView, 1) == 0) {
            continue;
        }
        CQorvuSurface* surface = m_plates[n].GetOwnSurface();
        const PlateLook& look = kPlateLooks[n];
        const bool lit = IsPlateLit(n) && look.litFirst >= 0;
        DrawImageFrame(lit ? look.litFirst : look.first, lit ? look.litLast : look.last, &surface, Rect{0, 0, r.w, r.h},
                       0, allocator, BlitOp::Blend);
        if (n == 4 || n == 5) {
            // The target ruler's face and the envoy's, inside their frames.
            const CPerson* person =
                n == 4 ? (m_targetForce != nullptr ? GetPerson(m_targetForce->GetRulerId()) : nullptr) : m_envoy;
            if (person != nullptr && person->GetFaceId() >= 0 &&
                m_faces[n - 4].Create(allocator, FieldPoint{r.x + kFaceInner.x, r.y + kFaceInner.y}, priority + 1,
                                      Size{kFaceInner.w, kFaceInner.h}, m_contentView, 1) != 0) {
                BlendFaceIntoRect(m_faces[n - 4].GetOwnSurface(), person->GetFaceId(),
                                  Rect{0, 0, kFaceInner.w, kFaceInner.h});
                AddSpriteToTopScreen(&m_faces[n - 4]);
            }
        } else if (GetPlateText(n)[0] != '\0') {
            // The label is drawn on a temporary sprite of the plate's size and blended onto the
            // plate, so afterwards text and plate are one picture. The temporary is released at
            // once.
            CImageSprite label;
            if (label.Create(allocator, FieldPoint{0, 0}, priority, Size{r.w, r.h}, nullptr, 1) != 0) {
                SpriteTextSpec spec;
                spec.text = GetPlateText(n);
                spec.alignment = 2;
                DrawSpriteTextInRect(&label, spec, Rect{4, (r.h - 20) / 2, r.w - 8, 22});
                BlitRectAlpha(Rect{0, 0, r.w, r.h}, Rect{0, 0, r.w, r.h}, surface, label.GetOwnSurface(), 255,
                              BlitFilter::None, BlitOp::Blend);
                label.Release();
            }
        }
        AddSpriteToTopScreen(&m_plates[n]);
    }
    for (int set : kHeaderImageSets) {
        ReleaseImageSet(set);
    }
    // "相性" under the target's name, "政治" under the envoy's, their values inside the 160 pixels
    // (a value drawn up to x 240 lay under the term buttons from x 302).
    const ParamViewStyle side{8, 60, 0, 76, 76, 1, 0};
    m_sideViews[0] = MakeParamView(m_contentView, allocator, m_setup.idBase + 0x420, priority, Rect{132, 113, 160, 36},
                                   "相性", side);
    m_sideViews[1] = MakeParamView(m_contentView, allocator, m_setup.idBase + 0x421, priority, Rect{132, 280, 160, 36},
                                   "政治", side);
    const CPerson* sourceRuler = m_sourceForce != nullptr ? GetPerson(m_sourceForce->GetRulerId()) : nullptr;
    const CPerson* targetRuler = m_targetForce != nullptr ? GetPerson(m_targetForce->GetRulerId()) : nullptr;
    if (m_sideViews[0] != nullptr) {
        m_sideViews[0]->SetValueText(
            sourceRuler != nullptr && targetRuler != nullptr
                ? GetCompatibilityText(GetCompatibilityClass(sourceRuler->GetId(), targetRuler->GetId()))
                : "");
    }
    if (m_sideViews[1] != nullptr) {
        m_sideViews[1]->SetValueText(m_envoy != nullptr ? Number(m_envoy->GetPolitics()) : "");
    }
}

// Released through the same route in both modes. The plates' surfaces also tell CreateHeader
// whether the header already exists.
void CGaikouKousyouCmdDialog::DestroyHeader()
{
    for (CImageSprite& plate : m_plates) {
        plate.Release();
    }
    for (CImageSprite& face : m_faces) {
        face.Release();
    }
    for (CParamView2*& view : m_sideViews) {
        FreeChild(m_contentView, view, m_setup.allocator);
    }
}

CGaikouKousyouCmdDialog::~CGaikouKousyouCmdDialog()
{
    CGaikouKousyouCmdDialog::DestroyButtons();
}

// The source is always the envoy's force and the target the one he visits. In an answer the envoy
// is a foreigner, so the player's own force is the target there; code that reads source as "the
// player" holds only for a proposal. Without an envoy the source is null and the terms stay
// closed.
void CGaikouKousyouCmdDialog::SetState(int targetForce, CPerson* envoy, int attemptsLeft,
                                       const NegotiationProposal& proposal)
{
    m_targetForce = GetForce(targetForce);
    m_envoy = envoy;
    m_sourceForce = envoy != nullptr ? GetForce(envoy->GetForceIndex()) : nullptr;
    m_attemptsLeft = attemptsLeft;
    m_proposal = proposal;
}

// Alliance closes once the two are allied. Ceasefire and surrender close under an alliance or a
// running ceasefire. An empty term is open on both sides, and terms with a picker are open exactly
// when PickerNarration finds no objection. ChooseTerm asks again here, so a click on a closed term
// changes nothing.
bool CGaikouKousyouCmdDialog::IsTermOpen(int n) const
{
    if (n < 0 || n >= kTermCount || m_targetForce == nullptr || m_sourceForce == nullptr) {
        return false;
    }
    const TermButton& term = kTermButtons[n];
    const int target = m_targetForce->GetIndex();
    const bool allied = m_sourceForce->GetAllianceMonths(target) > 0;
    const bool ceasefire = m_sourceForce->GetCeasefireMonths(target) > 0;
    if (term.request) {
        switch (term.kind) {
        case kNegoNone:
            return true;
        case kNegoAlliance:
            return !allied;
        case kNegoCeaseFire:
        case kNegoSurrender:
            return !allied && !ceasefire;
        default:
            return PickerNarration(n) == 0;
        }
    }
    return term.kind == kNegoNone || PickerNarration(n) == 0;
}

// True for terms that need a value: an amount, an object or a city. Alliance, ceasefire, surrender
// and none are complete with the click itself.
bool CGaikouKousyouCmdDialog::IsPickerTerm(int n)
{
    if (n < 0 || n >= kTermCount) {
        return false;
    }
    switch (kTermButtons[n].kind) {
    case kNegoGold:
    case kNegoFood:
    case kNegoTreasure:
    case kNegoCaptive:
    case kNegoTroops:
    case kNegoHisaku:
    case kNegoTechnique:
    case kNegoAttackRequest:
        return true;
    default:
        return false;
    }
}

// One function both closes a term and says why: -1 means the term has no picker or a force is
// missing, 0 means it can be chosen, and a positive number is the message explaining why not. The
// tests run in order, so only the first obstacle is reported.
int CGaikouKousyouCmdDialog::PickerNarration(int n) const
{
    if (!IsPickerTerm(n) || m_targetForce == nullptr || m_sourceForce == nullptr) {
        return -1;
    }
    const TermButton& term = kTermButtons[n];
    const int source = m_sourceForce->GetIndex();
    const int target = m_targetForce->GetIndex();
    const bool request = term.request;
    // A demand for surrender stands alone, so offers that need a picker are closed while it is
    // chosen.
    if (!request && m_proposal.requestKind == kNegoSurrender) {
        return kMessageSurrenderChosen;
    }
    // Troops, techniques and secret plans can be traded only while this plan is the source's
    // active one. The target's plan plays no part, whichever side gives.
    const bool strategy7 = m_sourceForce->GetActiveHisaku() == kHisakuTrade;
    // A place for the collecting functions to write to; only their counts are used here. Being
    // static it is shared by all calls and holds nothing worth reading afterwards.
    static int32_t s_found[CGaikouListPickDialog::kCandidateCap];
    const int side = request ? kPickSideRequest : kPickSideOffer;
    switch (term.kind) {
    case kNegoGold:
    case kNegoFood: {
        const int resource = term.kind == kNegoGold ? kAmountGold : kAmountFood;
        if (CalcAmountPickMaximum(resource, side, source, target, m_envoy) > 0) {
            return 0;
        }
        // None to give, or no room to take it.
        const CDistrict* giverCorps = request ? GetDistrict(m_targetForce->GetRulerDistrictIndex())
                                              : GetDistrict(m_envoy != nullptr ? m_envoy->GetDistrictIndex() : -1);
        // Tells apart the two causes of a maximum of 0. For requested gold a stock of 0 gives
        // 10716, the target has none, while a stock of 500 gives 10717, the receiver cannot take
        // any more.
        const int stock = giverCorps == nullptr    ? 0
                          : term.kind == kNegoGold ? giverCorps->GetGold()
                                                   : giverCorps->GetFood();
        if (term.kind == kNegoGold) {
            return request ? (stock > 0 ? 10717 : 10716) : (stock > 0 ? 10744 : 10743);
        }
        return request ? (stock > 0 ? 10719 : 10718) : (stock > 0 ? 10746 : 10745);
    }
    case kNegoTreasure:
        return CollectGiftableItems(request ? target : source, s_found) > 0 ? 0 : (request ? 10720 : 10747);
    case kNegoCaptive:
        // The two forces change places with the side of the deal. Both sides share one message
        // when there is no captive to name.
        return (request ? CollectCaptivesHeldBy(source, target, s_found)
                        : CollectCaptivesHeldBy(target, source, s_found)) > 0
                   ? 0
                   : 10721;
    case kNegoTroops: {
        if (!strategy7) {
            return kMessageNeedsStrategy;
        }
        if (CalcAmountPickMaximum(kAmountTroops, side, source, target, m_envoy) > 0) {
            return 0;
        }
        const CForce* giver = request ? m_targetForce : m_sourceForce;
        const CPerson* ruler = GetPerson(giver->GetRulerId());
        // Troops are taken from the ruler's city, so an empty garrison there closes the term even
        // if other cities have soldiers.
        const CCity* city = ruler != nullptr ? GetCity(ruler->GetCityIndex()) : nullptr;
        return city != nullptr && city->GetTroops() > 0 ? 10724 : 10723;
    }
    case kNegoTechnique:
        if (!strategy7) {
            return kMessageNeedsStrategy;
        }
        return CollectTermTechnologies(request, s_found) > 0 ? 0 : (request ? 10722 : 10748);
    case kNegoAttackRequest:
        // An attack request needs an alliance first and then a city to attack, and each lack has
        // its own message.
        if (m_sourceForce->GetAllianceMonths(target) <= 0) {
            return 10730;
        }
        if (CollectRequestCities(source, target, s_found) == 0) {
            return 10731;
        }
        // The target's own request to us is still running.
        return m_targetForce->GetRequestAddressee() == source && m_targetForce->GetRequestMonths() > 0 ? 10732 : 0;
    case kNegoHisaku:
        if (!strategy7) {
            return kMessageNeedsStrategy;
        }
        if (request) {
            // Asking needs a plan in the target's hands. Offering needs one in ours and a free
            // slot on the target's side: a target with 3 plans gives 10750, one with 2 can take
            // another.
            return m_targetForce->CountHisaku() > 0 ? 0 : 10727;
        }
        if (m_sourceForce->CountHisaku() == 0) {
            return 10749;
        }
        return m_targetForce->CountHisaku() < kHeldHisakuSlots ? 0 : 10750;
    default:
        return -1;
    }
}

// Opens the picker that fits the term and stores kind and value together, only after a successful
// pick. It reads both forces without testing them, so it must be reached through ChooseTerm, whose
// IsTermOpen call has already ruled out a missing one.
bool CGaikouKousyouCmdDialog::RunTermPicker(int n)
{
    const TermButton& term = kTermButtons[n];
    const bool request = term.request;
    const int ownKind = request ? m_proposal.requestKind : m_proposal.offerKind;
    const int ownValue = request ? m_proposal.requestValue : m_proposal.offerValue;
    // The old value serves as a starting point only if it belongs to the same kind. With 3,000
    // gold requested, a click on gold starts at 3000 and a click on food at 0. The pickers for
    // objects get -1 as their selection in that case, because 0 could be a real id.
    const int current = ownKind == term.kind ? ownValue : 0;
    int value = 0;
    int picked = 0;
    if (term.kind == kNegoTechnique || term.kind == kNegoAttackRequest) {
        picked = RunListTerm(term.kind, request, ownKind == term.kind ? ownValue : -1, &value);
    } else if (term.kind == kNegoGold || term.kind == kNegoFood || term.kind == kNegoTroops) {
        AmountPickRequest amount;
        amount.resource = term.kind == kNegoGold ? kAmountGold : term.kind == kNegoFood ? kAmountFood : kAmountTroops;
        amount.side = request ? kPickSideRequest : kPickSideOffer;
        // The picker is given the proposal as it would stand with the clicked kind in place, next
        // to the other side's present term. The dialog's own proposal is not touched yet, so a
        // cancelled pick has nothing to undo.
        amount.requestKind = request ? term.kind : m_proposal.requestKind;
        amount.offerKind = request ? m_proposal.offerKind : term.kind;
        amount.requestValue = request ? current : m_proposal.requestValue;
        amount.offerValue = request ? m_proposal.offerValue : current;
        amount.envoy = m_envoy != nullptr ? m_envoy->GetId() : -1;
        picked = RunAmountPicker(amount, m_sourceForce->GetIndex(), m_targetForce->GetIndex(), this, &value);
    } else {
        // Asked before the list opens, because a plan received with all slots filled concerns the
        // ones already held. Declining leaves the proposal as it was.
        if (term.kind == kNegoHisaku && request && !ConfirmHisakuRoom()) {
            return false;
        }
        DiplomacyPickRequest pick;
        pick.side = request ? kPickSideRequest : kPickSideOffer;
        pick.source = m_sourceForce->GetIndex();
        pick.target = m_targetForce->GetIndex();
        pick.selection = ownKind == term.kind ? ownValue : -1;
        pick.requestKind = request ? term.kind : m_proposal.requestKind;
        pick.offerKind = request ? m_proposal.offerKind : term.kind;
        pick.requestValue = request ? current : m_proposal.requestValue;
        pick.offerValue = request ? m_proposal.offerValue : current;
        pick.envoy = m_envoy != nullptr ? m_envoy->GetId() : -1;
        picked = term.kind == kNegoTreasure  ? RunItemPicker(pick, this, &value)
                 : term.kind == kNegoCaptive ? RunCaptivePicker(pick, this, &value)
                                             : RunHisakuPicker(pick, this, &value);
    }
    if (picked != 1) {
        return false; // a cancelled pick changes nothing
    }
    (request ? m_proposal.requestKind : m_proposal.offerKind) = term.kind;
    (request ? m_proposal.requestValue : m_proposal.offerValue) = value;
    return true;
}

int CGaikouKousyouCmdDialog::CollectTermTechnologies(bool request, int32_t* out) const
{
    if (m_targetForce == nullptr || m_sourceForce == nullptr) {
        return 0;
    }
    // Flag 1: the target teaches the source.
    return CollectTeachableTechnologies(request ? 1 : 0, m_targetForce->GetIndex(), m_sourceForce->GetIndex(), out);
}

// Picks one entry for a technique or an attack request. The list is collected afresh at each
// click, and value is written only on a return of 1. Candidates and objects run in parallel, so
// the index that comes back from the pick leads to the id.
int CGaikouKousyouCmdDialog::RunListTerm(int kind, bool request, int current, int* value)
{
    static int32_t s_candidates[kCityCount];
    const int count = kind == kNegoTechnique
                          ? CollectTermTechnologies(request, s_candidates)
                          : CollectRequestCities(m_sourceForce->GetIndex(), m_targetForce->GetIndex(), s_candidates);
    if (count <= 0) {
        return 0;
    }
    CObject* objects[kCityCount] = {};
    int32_t enabled[kCityCount] = {};
    int32_t selected[kCityCount] = {};
    for (int i = 0; i < count; ++i) {
        objects[i] = kind == kNegoTechnique
                         ? static_cast<CObject*>(GetTechnologyTable()->GetTechnology(s_candidates[i]))
                         : static_cast<CObject*>(GetCity(s_candidates[i]));
        // An entry whose object cannot be found keeps its row but is disabled, so the indexes
        // still match s_candidates.
        enabled[i] = objects[i] != nullptr ? 1 : 0;
        // The city pick starts with nothing chosen; the technology pick with the term's own.
        selected[i] = kind == kNegoTechnique && s_candidates[i] == current ? 1 : 0;
    }
    const int chosen = PickObjects(this, 0, kind == kNegoTechnique ? kCommandPickTechnologies : kCommandPickCities,
                                   objects, enabled, selected, count, 1);
    if (chosen < 0 || objects[chosen] == nullptr) {
        return 0;
    }
    *value = s_candidates[chosen];
    return 1;
}

// Warns when a requested plan would find no free slot. With 0 or 1 held there is no question; with
// 2 held there is one only while another is being developed, which will need the last slot
// (10758); with 3 held there is one in any case (10757).
bool CGaikouKousyouCmdDialog::ConfirmHisakuRoom() const
{
    const int held = m_sourceForce->CountHisaku();
    if (held < kHeldHisakuSlots - 1 || (held == kHeldHisakuSlots - 1 && !m_sourceForce->IsDevelopingHisaku())) {
        return true;
    }
    CCommandMessage message(held >= kHeldHisakuSlots ? 10757 : 10758);
    // Counts the message's arguments apart from the slots, which may have gaps: slots holding 4,
    // nothing and 9 fill arguments 0 and 1 with 4 and 9.
    int slot = 0;
    for (int s = 0; s < kHeldHisakuSlots; ++s) {
        if (m_sourceForce->GetHisakuSlot(s) >= 0) {
            message.Hisaku(slot++, m_sourceForce->GetHisakuSlot(s));
        }
    }
    return message.Ask() != 0;
}

// True means the proposal changed and the controls must be refreshed. Terms without a picker are
// set directly here.
bool CGaikouKousyouCmdDialog::ChooseTerm(int n)
{
    if (!IsTermOpen(n)) {
        return false;
    }
    if (IsPickerTerm(n)) {
        return RunTermPicker(n);
    }
    const TermButton& term = kTermButtons[n];
    if (term.request) {
        m_proposal.requestKind = term.kind;
        // Choosing surrender drops an offer made earlier, since nothing is given in return for it.
        // PickerNarration keeps the offers shut afterwards.
        if (term.kind == kNegoSurrender) {
            m_proposal.offerKind = kNegoNone;
            m_proposal.offerValue = 0;
        }
    } else {
        m_proposal.offerKind = term.kind;
        m_proposal.offerValue = 0;
    }
    return true;
}

// Returns the message that forbids the proposal, or 0 when it may be made. The same kind on both
// sides is refused for gold, food, troops, secret plans and none, where an exchange would be
// pointless. Treasures, captives and techniques may stand on both sides, because they are
// different objects.
int CGaikouKousyouCmdDialog::ConfirmRefusal() const
{
    if (m_proposal.requestKind != m_proposal.offerKind) {
        return 0;
    }
    switch (m_proposal.requestKind) {
    case kNegoGold:
        return 10751;
    case kNegoFood:
        return 10752;
    case kNegoTroops:
        return 10753;
    case kNegoHisaku:
        return 10754;
    case kNegoNone:
        return kMessageBothNone;
    default:
        return 0;
    }
}

// The chance in percent, or -1 when the proposal cannot be made at all. The request is tested
// first, then the pairs of equal kinds, and surrender has its own formula that ignores the offer.
int CGaikouKousyouCmdDialog::CalcChance() const
{
    if (m_targetForce == nullptr || m_sourceForce == nullptr || m_envoy == nullptr) {
        return -1;
    }
    const int target = m_targetForce->GetIndex();
    const int source = m_sourceForce->GetIndex();
    int ok = 0;
    int reason = 0;
    CheckNegotiationTerm(target, m_proposal.requestKind, &ok, source, m_proposal.requestValue, &reason);
    if (ok == 0) {
        return -1;
    }
    const int kind = m_proposal.requestKind;
    // These are the same five kinds that ConfirmRefusal turns down. The two lists have to be kept
    // in step, or the dialog would show a chance for a proposal that cannot be confirmed.
    if (kind == m_proposal.offerKind &&
        (kind == kNegoNone || kind == kNegoGold || kind == kNegoFood || kind == kNegoTroops || kind == kNegoHisaku)) {
        return -1;
    }
    if (kind == kNegoSurrender) {
        return CalcSurrenderAcceptance(m_envoy->GetId(), target);
    }
    return CalcNegotiationChance(source, m_envoy->GetId(), target, kind, m_proposal.requestValue, m_proposal.offerKind,
                                 m_proposal.offerValue, nullptr, nullptr);
}

void CGaikouKousyouCmdDialog::Open()
{
    BuildFrame();
    CreateButtons();
    CStrategyBaseCmdDialog2::Open();
    UpdateControls();
    // The guidance is given once, after the dialog has been opened and filled. Because m_ready is
    // set only behind it, OnEvent drops clicks that arrive while the guidance is still being
    // shown.
    if (m_ready == 0) {
        // Answering, the player's advisor explains; proposing, his envoy does.
        if (m_mode == kModeAnswer) {
            if (m_targetForce != nullptr) {
                ShowDiplomacyGuidance(-1, m_targetForce->GetIndex());
            }
        } else if (m_sourceForce != nullptr) {
            ShowDiplomacyGuidance(m_envoy != nullptr ? m_envoy->GetId() : -1, m_sourceForce->GetIndex());
        }
        m_ready = 1;
    }
}

void CGaikouKousyouCmdDialog::CreateButtons()
{
    CStrategyBaseCmdDialog2::CreateButtons();
    // The first term button marks a finished proposal dialog, so a repeated call does not build it
    // again.
    if (m_contentView == nullptr || m_terms[0] != nullptr) {
        return;
    }
    ovgl::IMemoryAllocator* allocator = m_setup.allocator;
    const uint32_t priority = m_setup.priority + 4;
    if (m_mode == kModeAnswer) {
        // No terms to choose and no chance to show: the envoy's terms and what they would do.
        CreateProposalViews(allocator, priority, true);
        CreateTermTexts();
        for (int n = 0; n < 2; ++n) {
            m_contents[n] = MakeView<CGaikouKousyouContentsView>(allocator);
            if (m_contents[n] != nullptr) {
                m_contents[n]->Create(m_setup.idBase + 0x430 + n, priority, m_contentView,
                                      Rect{302, n == 0 ? 109 : 301, CGaikouKousyouContentsView::kWidth,
                                           CGaikouKousyouContentsView::kHeight},
                                      allocator);
                // As in MakeParamView, the link set by Create is removed before AddChild.
                m_contents[n]->m_parent = nullptr;
                m_contentView->AddChild(m_contents[n]);
                m_contents[n]->SetVisible(0); // shown once a term is set
            }
        }
        CreateHeader();
        return;
    }
    const CHeldButtonImageSets held; // the term buttons' plates
    // Button n carries the id kFirstTermId + n, from which OnEvent works the term number out
    // again.
    for (int n = 0; n < kTermCount; ++n) {
        m_terms[n] = MakeTextButton(allocator, kFirstTermId + n, priority, m_contentView, kTermButtons[n].rect,
                                    kTermButtons[n].caption);
    }
    CreateProposalViews(allocator, priority, false);
    m_infoButton = MakeInfoButton(allocator, priority, m_contentView);
    CreateTermTexts();
    CreateHeader();
}

// The five views right of the terms. Their labels run to eight characters and the fame effect and
// the evaluation name a ruler ("...側がやや有利"): in one 260-wide row the labels were cut and the
// values ran out. The views take the width to the content's edge, and the one of the two long
// values that the mode shows (the fame effect in a proposal, the evaluation in an answer) has its
// label on the second row and its value on the third, the row the other mode's view leaves free.
void CGaikouKousyouCmdDialog::CreateProposalViews(ovgl::IMemoryAllocator* allocator, uint32_t priority, bool answer)
{
    constexpr int32_t kX = 732, kW = 284, kLabelW = 164;
    const ParamViewStyle row{8, kLabelW, 0, kLabelW + 8, kW - kLabelW - 16, 1, 0};
    const ParamViewStyle labelOnly{8, kW - 16, 0, 0, 0, 1, 0};
    const ParamViewStyle valueOnly{0, 0, 0, 8, kW - 16, 1, 0};
    // Indexes 1 and 2 change roles with the mode. The view that the mode has no use for carries
    // the long value of the other, so no extra view is needed.
    const int longView = answer ? 2 : 1;
    const int lineView = answer ? 1 : 2;
    for (int n = 0; n < kViewCount; ++n) {
        // The chance is not shown in an answer. Its view stays null, and UpdateControls passes
        // over missing views.
        if (answer && n == 3) {
            continue;
        }
        // Rows stand 40 apart: view 0 at y 73, view 3 at 193 and view 4 at 233, or 218 in an
        // answer. The heights of views 1 and 2 are replaced below by 113 for the label and 149 for
        // the value.
        int32_t y = 73 + n * 40 - (answer && n == 4 ? 15 : 0);
        const ParamViewStyle* style = &row;
        const char* label = kProposalViewLabels[n];
        if (n == longView) {
            y = 113;
            style = &labelOnly;
        } else if (n == lineView) {
            y = 149;
            style = &valueOnly;
            label = "";
        }
        m_views[n] = MakeParamView(m_contentView, allocator, m_setup.idBase + 0x400 + n, priority, Rect{kX, y, kW, 36},
                                   label, *style);
    }
    // UpdateControls needs this to send the long text to the view below its label.
    m_longValueView = longView;
}

// The information button wears the small plates of the details windows' actions (64 x 36).
CQorvuStrNarButton* CGaikouKousyouCmdDialog::MakeInfoButton(ovgl::IMemoryAllocator* allocator, uint32_t priority,
                                                            CView* parent)
{
    constexpr int kInfoLooks = 1076;
    constexpr Rect kInfoRect{740, 281, 64, 36};
    return MakeLookTextButton(allocator, kInfoId, priority, parent, kInfoRect, kInfoLooks, "情報");
}

// Opens a list of the two forces for reading only. The forces are put into rows so that the list
// sorting can order them by fame, and are then copied out in that order.
int CGaikouKousyouCmdDialog::ShowForcesInfo()
{
    if (m_sourceForce == nullptr || m_targetForce == nullptr) {
        return -1;
    }
    // The two forces side by side, the more famous first and the player's chosen; nothing is picked.
    PickItem rows[2];
    rows[0].object = m_sourceForce;
    rows[1].object = m_targetForce;
    SortListRows(rows, 2, GetForceColumn(kForceFameColumn), 0);
    CObject* forces[2] = {rows[0].object, rows[1].object};
    const int32_t enabled[2] = {1, 1};
    int32_t selected[2] = {};
    for (int n = 0; n < 2; ++n) {
        selected[n] = static_cast<const CForce*>(forces[n])->IsPlayer() ? 1 : 0;
    }
    constexpr int32_t kForceListDialog = 28;
    constexpr int kViewOnly = 4;
    // The dialog is hidden and the list's id put on top for as long as the list is open. Both are
    // undone afterwards in reverse order, whatever the list returned; a return in between would
    // leave the dialog invisible.
    SetVisible(0);
    PushDialogId(kForceListDialog);
    const int result = PickObjects(this, kViewOnly, kPickTypeForces, forces, enabled, selected, 2, 0);
    RemoveDialogId(kForceListDialog);
    SetVisible(1);
    return result;
}

void CGaikouKousyouCmdDialog::CreateTermTexts()
{
    // The request's text under its heading (and buttons), the offer's under its own.
    const bool answer = m_mode == kModeAnswer;
    // The request's line moves up to y 73 in an answer, where no term buttons stand between it and
    // the heading.
    const int top[kTermTextCount] = {answer ? 73 : 153, answer ? 265 : 281};
    // The term's kind heads its sentence, which runs on to the view's end.
    static constexpr ParamViewStyle kTermStyle{8, 56, 0, 72, 340, 0, 0};
    for (int n = 0; n < kTermTextCount; ++n) {
        m_termTexts[n] = MakeParamView(m_contentView, m_setup.allocator, m_setup.idBase + 0x410 + n,
                                       m_setup.priority + 4, Rect{302, top[n], 420, 36}, "", kTermStyle);
    }
}

// Covers the controls of both modes, although one dialog creates only one set: term buttons and
// information button in a proposal, contents views in an answer. A control added to either mode
// has to be freed here as well.
void CGaikouKousyouCmdDialog::DestroyButtons()
{
    for (CQorvuStrNarButton*& button : m_terms) {
        FreeChild(m_contentView, button, m_setup.allocator);
    }
    FreeChild(m_contentView, m_infoButton, m_setup.allocator);
    for (CParamView2*& view : m_views) {
        FreeChild(m_contentView, view, m_setup.allocator);
    }
    for (CParamView2*& view : m_termTexts) {
        FreeChild(m_contentView, view, m_setup.allocator);
    }
    for (CGaikouKousyouContentsView*& view : m_contents) {
        FreeChild(m_contentView, view, m_setup.allocator);
    }
    DestroyHeader();
    CStrategyBaseCmdDialog2::DestroyButtons();
}

int CGaikouKousyouCmdDialog::AttachSprites()
{
    AttachContent(this);
    return CStrategyBaseCmdDialog2::AttachSprites();
}

int CGaikouKousyouCmdDialog::DetachSprites()
{
    DestroyButtons();
    return CStrategyBaseCmdDialog2::DetachSprites();
}

const char* GetNegotiationTermName(int kind)
{
    // Kinds outside the table give an empty name, so a corrupt or unset kind is shown as nothing
    // and does not read past the array.
    return kind >= 0 && kind < int(std::size(kTermKindNames)) ? kTermKindNames[kind] : "";
}

const char* CGaikouKousyouCmdDialog::MakeAnswerTermText(bool offer) const
{
    return MakeTermText(offer);
}

// Builds the sentence for one side. The mode and the side choose a table and the kind chooses the
// message: in a proposal, offered gold (kind 1) gives 10734, while requested gold gives 10704. The
// tables are indexed by kind, so their order must follow the kinds' numbers.
const char* CGaikouKousyouCmdDialog::MakeTermText(bool offer) const
{
    // By term kind 0-11; 0 where the side has no such term.
    static constexpr int kAnswerRequests[12] = {10773, 10759, 10760, 10762, 10763, 10765,
                                                10766, 10768, 10769, 10770, 10771, 10772};
    static constexpr int kAnswerOffers[12] = {10784, 10774, 10775, 10777, 10778, 10780, 10781, 10783, 0, 0, 0, 0};
    static constexpr int kProposalRequests[12] = {10715, 10704, 10705, 10706, 10707, 10708,
                                                  10709, 10710, 10711, 10712, 10713, 10714};
    static constexpr int kProposalOffers[12] = {10741, 10734, 10735, 10736, 10737, 10738, 10739, 10740, 0, 0, 0, 0};
    const bool answer = m_mode == kModeAnswer;
    const int* ids = answer ? (offer ? kAnswerOffers : kAnswerRequests) : (offer ? kProposalOffers : kProposalRequests);
    const int kind = offer ? m_proposal.offerKind : m_proposal.requestKind;
    const int value = offer ? m_proposal.offerValue : m_proposal.requestValue;
    // Offers exist for the kinds 0 to 7; the zeros behind them keep an alliance or a surrender
    // from being worded as an offer.
    if (kind < 0 || kind > 11 || ids[kind] == 0) {
        return "";
    }
    CCommandMessage text(ids[kind]);
    // The proposal names its objects as strings; the answer binds the objects themselves.
    auto name = [&](const char* n) { text.Text(0, n != nullptr ? n : ""); };
    switch (kind) {
    case kNegoGold:
    case kNegoFood:
    case kNegoTroops:
        text.Number(0, value);
        break;
    case kNegoTreasure:
        if (answer) {
            text.Item(0, value);
        } else {
            const CItem* item = value >= 0 ? GetItem(value) : nullptr;
            name(item != nullptr ? item->GetName() : "");
        }
        break;
    case kNegoCaptive:
        // Captives and cities are passed as ids in both modes, unlike treasures, techniques and
        // plans, which a proposal inserts by name.
        text.PersonId(0, value);
        break;
    case kNegoTechnique:
        if (answer) {
            text.Technology(0, value);
        } else {
            const CTechnology* tech = GetTechnologyTable()->GetTechnology(value);
            name(tech != nullptr ? tech->GetName() : "");
        }
        break;
    case kNegoHisaku:
        if (answer) {
            text.Hisaku(0, value);
        } else {
            const CHisaku* plan = GetHisakuTable() != nullptr ? GetHisakuTable()->GetHisaku(value) : nullptr;
            name(plan != nullptr ? plan->GetName() : "");
        }
        break;
    case kNegoAttackRequest:
        text.City(0, value);
        break;
    default:
        break;
    }
    // Copied into the ring because the message object ends with this function.
    return FormatScratchString(GetScratchRing(), "%s", text.GetText());
}

// What the source's impression of the player would be after accepting, or -1 when there is no
// forecast, as for surrender. The balance is subtracted because a negative one favours the source:
// from 40, a balance of -6 gives 46 and one of 10 gives 30. The result stays within 0 and 100.
int CGaikouKousyouCmdDialog::ImpressionAfterAnswer() const
{
    if (m_sourceForce == nullptr || m_targetForce == nullptr) {
        return -1;
    }
    const int before = std::max(m_sourceForce->GetImpression(m_targetForce->GetIndex()), 0);
    if (m_proposal.requestKind == kNegoSurrender) {
        return -1;
    }
    const int k = RateProposalBalance(m_sourceForce->GetIndex(), m_targetForce->GetIndex(), m_proposal, false);
    return std::clamp(before - k, 0, 100);
}

void CGaikouKousyouCmdDialog::UpdateControls()
{
    // Callers use the logical numbers. With the fame effect as the long value (1), set(1) writes
    // to view 3 - 1 = 2, the one below its label; in an answer set(2) writes to view 1 in the same
    // way.
    auto set = [this](int n, const char* text) {
        // The long value stands in the row under its label.
        const int at = n == m_longValueView ? 3 - n : n;
        if (m_views[at] != nullptr) {
            m_views[at]->SetValueText(text);
        }
    };
    set(0, FormatScratchString(GetScratchRing(), "%u回", unsigned(std::max(m_attemptsLeft, 0))));
    for (int n = 0; n < kTermTextCount; ++n) {
        if (m_termTexts[n] != nullptr) {
            m_termTexts[n]->SetLabelText(
                GetNegotiationTermName(n == 1 ? m_proposal.offerKind : m_proposal.requestKind));
            m_termTexts[n]->SetValueText(MakeTermText(n == 1));
        }
    }
    if (m_mode == kModeAnswer) {
        if (m_sourceForce == nullptr || m_targetForce == nullptr) {
            return;
        }
        // What the player's force (the target) gives and what it receives.
        const int player = m_targetForce->GetIndex();
        const NegotiationProposal& p = m_proposal;
        const int kinds[2] = {p.requestKind, p.offerKind};
        const int values[2] = {p.requestValue, p.offerValue};
        for (int n = 0; n < 2; ++n) {
            if (CGaikouKousyouContentsView* view = m_contents[n]) {
                view->SetTerm(kinds[n], values[n], player,
                              n == 0 ? CGaikouKousyouContentsView::kSideGives
                                     : CGaikouKousyouContentsView::kSideReceives);
                // Only goods have contents to show. Alliance, attack request, ceasefire, surrender
                // and none leave the panel hidden. The term is set first, so the panel never
                // appears with the former contents.
                view->SetVisible(kinds[n] >= kNegoGold && kinds[n] <= kNegoHisaku ? 1 : 0);
            }
        }
        const int k = RateProposalBalance(m_sourceForce->GetIndex(), m_targetForce->GetIndex(), m_proposal, false);
        set(2, FormatScratchString(GetScratchRing(), k < 0 ? "%s側が有利" : "%s側が不利",
                                   m_sourceForce->GetRulerFullName()));
        // Here it is the source's impression of the player that counts; in a proposal further down
        // it is the target's impression of the source.
        const int before = std::max(m_sourceForce->GetImpression(m_targetForce->GetIndex()), 0);
        const int after = ImpressionAfterAnswer();
        set(4, after < 0 ? FormatScratchString(GetScratchRing(), "%d→－", before)
                         : FormatScratchString(GetScratchRing(), "%d→%d", before, after));
        return;
    }
    if (m_targetForce != nullptr && m_sourceForce != nullptr) {
        // The lead in fame is sorted into five grades by two thresholds. If the wide one were 30
        // and the narrow one 10, a lead of 31 would be a clear advantage, 20 a slight one, 10 to
        // -10 none, -20 a slight disadvantage and -31 a clear one.
        const int o = RateForceFame(m_sourceForce->GetIndex()) - RateForceFame(m_targetForce->GetIndex());
        const int a = GetAdjustParamValue(kParamFameAhead);
        const int b = GetAdjustParamValue(kParamFameSlightly);
        // The middle wording has no place for a name. The ruler's name is passed all the same, and
        // printf-style formatting ignores an argument it has no use for.
        const char* format = o > a     ? "%s側が有利"
                             : o > b   ? "%s側がやや有利"
                             : o >= -b ? "特に無し"
                             : o >= -a ? "%s側がやや不利"
                                       : "%s側が不利";
        set(1, FormatScratchString(GetScratchRing(), format, m_sourceForce->GetRulerFullName()));
    }
    // Without a target the index is -1.
    const int target = m_targetForce != nullptr ? m_targetForce->GetIndex() : -1;
    const bool allied = m_sourceForce != nullptr && m_sourceForce->GetAllianceMonths(target) > 0;
    const bool ceasefire = m_sourceForce != nullptr && m_sourceForce->GetCeasefireMonths(target) > 0;
    for (int n = 0; n < kTermCount; ++n) {
        const TermButton& term = kTermButtons[n];
        // Collects the reason shown on a closed button. Picker terms bring their own; for the
        // others an alliance is named before a running ceasefire, as it closes more terms.
        int narration = -1;
        if (IsPickerTerm(n)) {
            narration = PickerNarration(n);
        } else if (!term.request && m_proposal.requestKind == kNegoSurrender && term.kind != kNegoNone) {
            narration = kMessageSurrenderChosen;
        } else if (term.kind == kNegoAlliance ||
                   ((term.kind == kNegoCeaseFire || term.kind == kNegoSurrender) && allied)) {
            narration = kMessageAllied;
        } else if (term.kind == kNegoCeaseFire || term.kind == kNegoSurrender) {
            narration = ceasefire ? kMessageCeasefireRunning : -1;
        }
        // IsTermOpen alone decides whether the button works. The narration may be set for an open
        // term as well, for instance on the alliance button before any alliance, and Enable then
        // discards it.
        Enable(m_terms[n], IsTermOpen(n), narration);
        if (m_terms[n] != nullptr) {
            const bool chosen = term.request ? m_proposal.requestKind == term.kind : m_proposal.offerKind == term.kind;
            // The caption is rebuilt from the table at each update, so the mark of the chosen term
            // disappears by itself when another one is picked.
            m_terms[n]->SetText(FormatScratchString(GetScratchRing(), "%s%s", chosen ? "●" : "", term.caption), nullptr,
                                2);
        }
    }
    const int chance = CalcChance();
    set(3, ChanceWord(chance));
    const int refusal = ConfirmRefusal();
    if (CQorvuNarButton* ok = m_buttons[kButtonFirst]) {
        // Only a forbidden pair of terms closes the button. A proposal with a poor chance, or
        // none, can still be sent.
        ok->SetEnabled(refusal == 0 ? 1 : 0);
        ok->SetDisabledNarration(refusal == 0 ? "" : Text(refusal));
    }
    const int before = m_targetForce != nullptr && m_sourceForce != nullptr
                           ? std::max(m_targetForce->GetImpression(m_sourceForce->GetIndex()), 0)
                           : 0;
    if (refusal != 0) {
        set(4, "－");
    } else if (chance <= 0 || m_proposal.requestKind == kNegoSurrender || m_sourceForce == nullptr) {
        set(4, FormatScratchString(GetScratchRing(), "%d→－", before));
    } else {
        // Here the balance is added, whereas an answer subtracts it: 95 with a balance of 10 stops
        // at 100. This branch needs a chance above 0, because a refused proposal gives no such
        // forecast.
        const int k = RateProposalBalance(m_sourceForce->GetIndex(), target, m_proposal, true);
        set(4, FormatScratchString(GetScratchRing(), "%d→%d", before, std::clamp(before + k, 0, 100)));
    }
}

void CGaikouKousyouCmdDialog::OnEvent(ViewEvent& event)
{
    if (m_ready == 0) {
        return;
    }
    // A click on a term ends here whether or not it changed anything, so the base class does not
    // see it. The controls are refreshed only after a change.
    if (event.code == kEventClick && event.id >= kFirstTermId && event.id < kFirstTermId + kTermCount) {
        if (ChooseTerm(event.id - kFirstTermId)) {
            UpdateControls();
        }
        return;
    }
    if (event.code == kEventClick && event.id == kInfoId && m_infoButton != nullptr) {
        // The result is not needed, since the list is for viewing only.
        ShowForcesInfo();
        return;
    }
    CStrategyBaseCmdDialog2::OnEvent(event);
}

// The first button confirms a proposal but refuses the offer in an answer. The refusal therefore
// closes through the base class's EndCancel, so that the modal result is not the 1 that stands for
// acceptance, and m_answer records which refusal it was. A "no" to the question leaves the dialog
// open.
void CGaikouKousyouCmdDialog::EndOk()
{
    if (m_mode == kModeAnswer) {
        if (AskYesNo(Text(kMessageRefuseOffer)) != 0) {
            m_answer = kAnswerRefuseOffer;
            CStrategyBaseCmdDialog2::EndCancel();
        }
        return;
    }
    // Checked again although the button is disabled in this case, so that other ways of confirming
    // cannot send a forbidden proposal.
    if (ConfirmRefusal() != 0) {
        return;
    }
    CStrategyBaseCmdDialog2::EndOk();
}

void CGaikouKousyouCmdDialog::OnButton3()
{
    // The third button exists only in an answer and is the one way there to close with the base
    // class's EndOk. In a proposal it does nothing.
    if (m_mode == kModeAnswer && AskYesNo(Text(kMessageAccept)) != 0) {
        m_answer = kAnswerAccept;
        CStrategyBaseCmdDialog2::EndOk();
    }
}

// In an answer the second button refuses the request; in a proposal it breaks off the talks. The
// base versions are called by class name because a plain EndCancel would land here again and
// repeat the question.
void CGaikouKousyouCmdDialog::EndCancel()
{
    if (m_mode == kModeAnswer) {
        if (AskYesNo(Text(kMessageRefuseRequest)) != 0) {
            m_answer = kAnswerRefuseRequest;
            CStrategyBaseCmdDialog2::EndCancel();
        }
        return;
    }
    if (AskYesNo(Text(kMessageBreakOff)) == 0) {
        return;
    }
    // Two empty terms are the sign of a break-off, and ConfirmRefusal keeps the player from
    // confirming that same pair by hand.
    m_proposal.requestKind = kNegoNone;
    m_proposal.offerKind = kNegoNone;
    CStrategyBaseCmdDialog2::EndCancel();
}

// Setup comes first and the options after it; SetState then gives the dialog its forces and terms.
// The dialog is still closed on return, so the caller can look at it or change it before running
// it.
void SetUpProposalDialog(CGaikouKousyouCmdDialog& dialog, int targetForce, CPerson* envoy, int attemptsLeft,
                         const NegotiationProposal& proposal)
{
    DialogSetup setup;
    InitDialogSetup(&setup);
    setup.allocator = ovgl::GetGeneralArenaOrRoot();
    setup.width = 1024;
    setup.height = 424;
    setup.dialogId = 14;
    dialog.Setup(setup);
    dialog.m_dialogOptions = CQorvuDialog::kFirstButton | CQorvuDialog::kSecondButton;
    dialog.m_button1Kind = 11;
    dialog.m_button2Kind = 5;
    dialog.m_helpTopic = 371;
    dialog.SetState(targetForce, envoy, attemptsLeft, proposal);
}

NegotiationProposal RunProposalDialog(int targetForce, CPerson* envoy, int attemptsLeft)
{
    NegotiationProposal proposal;
    // The source is null whenever the envoy is, so the condition below reads the envoy's city and
    // corps only when there is one.
    CForce* source = envoy != nullptr ? GetForce(envoy->GetForceIndex()) : nullptr;
    // The envoy's corps pays and receives the goods terms: without it there is nothing to propose.
    if (source == nullptr || GetPerson(source->GetRulerId()) == nullptr || GetCity(envoy->GetCityIndex()) == nullptr ||
        GetDistrict(envoy->GetDistrictIndex()) == nullptr || GetForce(targetForce) == nullptr) {
        return proposal; // an empty proposal breaks off
    }
    CGaikouKousyouCmdDialog dialog;
    SetUpProposalDialog(dialog, targetForce, envoy, attemptsLeft, proposal);
    // Only a confirmed run replaces the empty proposal. After cancelling, the dialog's own terms
    // are not read at all.
    if (dialog.DoModalOver(nullptr) == 1) {
        proposal = dialog.m_proposal;
    }
    dialog.DestroyButtons();
    return proposal;
}

// Runs the dialog in either mode. The five leading pointers are both input and output and must all
// be given, or the result is 0 without a dialog. They are written back only on a result of 1, so
// after a cancel the caller still holds the values it came with.
int RunNegotiationDialog(int* attemptsLeft, int* requestKind, int* requestValue, int* offerKind, int* offerValue,
                         int mode, int targetForce, CPerson* envoy, int* answerCode)
{
    if (attemptsLeft == nullptr || requestKind == nullptr || requestValue == nullptr || offerKind == nullptr ||
        offerValue == nullptr) {
        return 0;
    }
    const bool answer = mode == CGaikouKousyouCmdDialog::kModeAnswer;
    CGaikouKousyouCmdDialog dialog;
    DialogSetup setup;
    InitDialogSetup(&setup);
    setup.allocator = ovgl::GetGeneralArenaOrRoot();
    setup.width = 1024;
    setup.height = 424;
    setup.dialogId = answer ? 16 : 14;
    dialog.Setup(setup);
    // The third button is added for an answer, where three outcomes are possible: accept, refuse
    // the request, or refuse the offer.
    dialog.m_dialogOptions =
        CQorvuDialog::kFirstButton | CQorvuDialog::kSecondButton | (answer ? CQorvuDialog::kThirdButton : 0u);
    dialog.m_button1Kind = answer ? 12 : 11;
    dialog.m_button2Kind = answer ? 7 : 5;
    dialog.m_button3Kind = answer ? 2 : 0;
    dialog.m_helpTopic = 371;
    // The mode must be set before the modal run, because CreateButtons chooses the set of controls
    // by it.
    dialog.SetMode(mode);
    NegotiationProposal proposal;
    proposal.requestKind = *requestKind;
    proposal.requestValue = *requestValue;
    proposal.offerKind = *offerKind;
    proposal.offerValue = *offerValue;
    dialog.SetState(targetForce, envoy, *attemptsLeft, proposal);
    const int result = dialog.DoModalOver(nullptr);
    if (result == 1) {
        *attemptsLeft = dialog.m_attemptsLeft;
        *requestKind = dialog.m_proposal.requestKind;
        *requestValue = dialog.m_proposal.requestValue;
        *offerKind = dialog.m_proposal.offerKind;
        *offerValue = dialog.m_proposal.offerValue;
    }
    if (answer && answerCode != nullptr) {
        // A wait ended without any button (the program closing) is no acceptance.
        *answerCode = result == 1 ? kAnswerAccept
                                  : (dialog.m_answer == kAnswerRefuseOffer ? kAnswerRefuseOffer : kAnswerRefuseRequest);
    }
    dialog.DestroyButtons();
    return result;
}

// Puts a foreign envoy's proposal before the player and returns his verdict. The player's force
// goes in as the target, and the envoy must belong to the source force, since SetState takes the
// source from him. If anything is missing the request counts as refused, so a broken state never
// commits the player to a deal.
int RunAnswerDialog(int sourceForce, CPerson* envoy, const NegotiationProposal& proposal, int attemptsLeft)
{
    const CForce* source = GetForce(sourceForce);
    const CForce* player = GetPlayerForce();
    if (source == nullptr || player == nullptr || envoy == nullptr || envoy->GetForceIndex() != sourceForce) {
        LogLine("diplomacy: an answer without the envoy's force or the player's; the request is refused\n");
        return kAnswerRefuseRequest;
    }
    // The dialog writes through pointers, so it works on copies and the caller's proposal stays as
    // it was. The copies are not used afterwards; only the answer goes back.
    int left = attemptsLeft;
    int requestKind = proposal.requestKind;
    int requestValue = proposal.requestValue;
    int offerKind = proposal.offerKind;
    int offerValue = proposal.offerValue;
    // Starts as a refusal, which therefore also stands if the dialog could not set a code.
    int answer = kAnswerRefuseRequest;
    RunNegotiationDialog(&left, &requestKind, &requestValue, &offerKind, &offerValue,
                         CGaikouKousyouCmdDialog::kModeAnswer, player->GetIndex(), envoy, &answer);
    return answer;
}
