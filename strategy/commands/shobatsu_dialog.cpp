/*
 * Runs the modal dialog in which the player marks captives or subordinates of a city's force and
 * executes them, releases them or banishes them. Init collects both lists before the dialog opens,
 * and one tab at a time is worked on. The marks live in m_selected, are mirrored in m_items for
 * the picture cards, and are boiled down to m_targets by RebuildTargets; UpdateControls then
 * brings the widgets in line. The world is left alone until the end: Finish writes m_order, and
 * RunShobatsuCommand passes it to CarryOutShobatsu once the dialog has closed with a confirmation.
 */
#include "strategy/commands/shobatsu_dialog.h"

#include <algorithm>
#include <memory>

#include "info/image_list.h"
#include "ovgl/system.h"
#include "platform/err_log_file.h"
#include "platform/ring_string_buffer.h"
#include "strategy/commands/command_picks.h"
#include "ui/draw/button_images.h"
#include "ui/draw/draw_utils.h"
#include "ui/message/message_request.h"
#include "ui/widget/dialog_controls.h"
#include "ui/widget/group_button.h"
#include "ui/widget/image_button.h"
#include "ui/widget/message_window.h"
#include "ui/widget/param_view.h"
#include "ui/widget/str_button.h"
#include "world/adjust_param.h"
#include "world/city.h"
#include "world/force.h"
#include "world/person.h"
#include "world/value_text.h"

namespace {

constexpr int kMessageHeading = 10486;
constexpr int kMessageNoTargets = 10487;
constexpr int kMessageAskExecute = 10488;
constexpr int kMessageAskRelease = 10494;
constexpr int kMessageNoneChosen = 5005;
constexpr int kParamExecutionFame = 50;
constexpr int kParamReleaseFame = 51;
// Image groups for the OK button, swapped by UpdateControls according to the tab.
constexpr int kReleaseButtonGroup = 945;
constexpr int kBanishButtonGroup = 929;

const char* const kViewLabels[CShobatsuCmdDialog::kViewCount] = {"処罰対象", "対象武将", "処断後名声", "解放後名声",
                                                                 "名声"};

// The text is formatted into the scratch ring, so the returned pointer does not depend on the
// local request.
const char* Text(int messageId)
{
    MessageRequest request;
    MakeMessageRequest(messageId, &request);
    return FormatScratchString(GetScratchRing(), "%s", GetMessageText(&request));
}

CForce* ForceOfCity(int city)
{
    const CCity* c = GetCity(city);
    return c != nullptr ? GetForce(c->GetForceIndex()) : nullptr;
}

// The force's fame with its base raised by delta for the moment; the base is put back.
int FameWithBaseRaised(CForce* force, int delta)
{
    const int base = force->GetFameBase();
    // The clamp holds the trial base within 0 to 9999: a base of 9990 raised by 30 is tried as
    // 9999, not 10020. GetFame is then asked for the fame that results, instead of working it out
    // here.
    force->SetFameBase(std::clamp(base + delta, 0, 9999));
    const int fame = force->GetFame();
    force->SetFameBase(base);
    return fame;
}

} // namespace

CShobatsuCmdDialog::~CShobatsuCmdDialog()
{
    // The widgets go before the members and the base class are destroyed. DetachSprites or
    // RunShobatsuCommand may have freed them already, so DestroyButtons has to bear repeated
    // calls.
    CShobatsuCmdDialog::DestroyButtons();
}

void CShobatsuCmdDialog::Init(int city)
{
    m_city = city;
    // CollectShobatsuTargets leaves the counts untouched when the city has no force, so they must
    // start at 0.
    m_captiveCount = 0;
    m_subordinateCount = 0;
    CollectShobatsuTargets(city, m_captives, &m_captiveCount, m_subordinates, &m_subordinateCount);
    m_captiveCount = std::clamp(m_captiveCount, 0, kShobatsuCapacity);
    m_subordinateCount = std::clamp(m_subordinateCount, 0, kShobatsuCapacity);
    // Opens on the captives when there are any, otherwise on the subordinates, even if that list
    // is empty too.
    SetTab(m_captiveCount > 0 ? kTabCaptives : kTabSubordinates);
}

int CShobatsuCmdDialog::GetOrder(ShobatsuOrder* destination) const
{
    // A null destination is skipped and the result is 1 all the same. The order holds the player's
    // choice only after Finish has returned true.
    if (destination != nullptr) {
        *destination = m_order;
    }
    return 1;
}

void CShobatsuCmdDialog::SetTab(int tab)
{
    // Any value other than kTabSubordinates counts as the captives. The tab is set first because
    // the calls below read the list of the current tab. The marks are cleared because they go by
    // row: row 2 is a different person on the other tab.
    m_tab = tab == kTabSubordinates ? kTabSubordinates : kTabCaptives;
    std::fill(std::begin(m_selected), std::end(m_selected), false);
    FillItems();
    RebuildTargets();
}

void CShobatsuCmdDialog::FillItems()
{
    // Row n of m_items stands for the same person as row n of the tab's list and of m_selected;
    // the rest of the dialog relies on this.
    const int* persons = TabPersons();
    for (int n = 0; n < TabCount(); ++n) {
        InitPickItem(m_items[n]);
        m_items[n].object = GetPerson(persons[n]);
    }
}

// Turns one row on or off in both m_selected and m_items. Rows outside the current tab are
// ignored. The widgets are not touched, so UpdateControls has to follow.
void CShobatsuCmdDialog::TogglePerson(int n)
{
    if (n < 0 || n >= TabCount()) {
        return;
    }
    m_selected[n] = !m_selected[n];
    m_items[n].selected = m_selected[n] ? 1 : 0;
    RebuildTargets();
}

void CShobatsuCmdDialog::PickFromList()
{
    const int count = TabCount();
    if (count <= 0) {
        return;
    }
    // The picker works on copies, so leaving it without a confirmation keeps the marks as they
    // were.
    auto enabled = std::make_unique<int32_t[]>(size_t(count));
    auto selected = std::make_unique<int32_t[]>(size_t(count));
    for (int n = 0; n < count; ++n) {
        enabled[size_t(n)] = 1;
        selected[size_t(n)] = m_selected[n] ? 1 : 0;
    }
    // The dialog is hidden while the picker is up and shown again whatever the answer.
    SetVisible(0);
    const int picked = PickPersons(this, 0, TabPersons(), enabled.get(), selected.get(), count, count);
    SetVisible(1);
    if (picked == 1) {
        for (int n = 0; n < count; ++n) {
            m_selected[n] = selected[size_t(n)] != 0;
            m_items[n].selected = m_selected[n] ? 1 : 0;
        }
        RebuildTargets();
    }
}

void CShobatsuCmdDialog::MakeList()
{
    // The old list goes first, so a tab without persons ends up with no list at all.
    FreeChild(m_contentView, m_list, m_setup.allocator);
    if (m_contentView == nullptr || TabCount() <= 0) {
        return;
    }
    constexpr int kSeveral = 2;
    constexpr int kVisibleCards = 9;
    constexpr int kPunishBalloon = 4;
    // The list is handed m_items itself: the cards change the selected flag there, and OnEvent
    // reads it back.
    m_list = MakeOfficerImageList(*this, FieldPoint{24, 100}, TabCount(), kShobatsuCapacity, m_items, kSeveral,
                                  kVisibleCards, kPunishBalloon);
    if (m_list != nullptr && IsOpen()) {
        // A tab's list made after the opening: its sprites join the screen as the rest did then.
        m_list->AttachSprites();
        m_list->SetVisible(1);
    }
}

bool CShobatsuCmdDialog::IsPersonSelected(int n) const
{
    return n >= 0 && n < TabCount() && m_selected[n];
}

void CShobatsuCmdDialog::RebuildTargets()
{
    // Built anew from the marks, in list order. With persons 12, 40 and 77 and the first and last
    // marked, the targets are 12 and 77 and the count is 2.
    m_targetCount = 0;
    const int* persons = TabPersons();
    for (int n = 0; n < TabCount(); ++n) {
        if (m_selected[n]) {
            m_targets[m_targetCount++] = persons[n];
        }
    }
}

int CShobatsuCmdDialog::FameAfterExecution() const
{
    CForce* force = ForceOfCity(m_city);
    if (force == nullptr) {
        return 0;
    }
    // Executing captives does not change the fame, just as in CarryOutShobatsu.
    if (m_tab == kTabCaptives) {
        return force->GetFame();
    }
    // The parameter counts once per target, then the fame from each target's inspection post is
    // lost as well. With a parameter value of -20, three targets lower the trial base by 60; if
    // one of them holds a post worth 30, another 30 comes off the result.
    int fame = FameWithBaseRaised(force, GetAdjustParamValue(kParamExecutionFame) * m_targetCount);
    for (int i = 0; i < m_targetCount; ++i) {
        fame -= GetPostedFame(m_targets[i]);
    }
    return fame;
}

int CShobatsuCmdDialog::FameAfterRelease() const
{
    CForce* force = ForceOfCity(m_city);
    if (force == nullptr) {
        return 0;
    }
    // Released captives change the fame by the parameter, once each. Banished subordinates cost
    // only the fame of their posts, which is why the branch below leaves the base alone.
    if (m_tab == kTabCaptives) {
        return FameWithBaseRaised(force, GetAdjustParamValue(kParamReleaseFame) * m_targetCount);
    }
    int fame = force->GetFame();
    for (int i = 0; i < m_targetCount; ++i) {
        fame -= GetPostedFame(m_targets[i]);
    }
    return fame;
}

void CShobatsuCmdDialog::Open()
{
    // The frame comes before CreateButtons, which puts its widgets into m_contentView and makes
    // none of its own without it. UpdateControls is last because it fills in widgets that must
    // exist by then.
    BuildFrame();
    CreateButtons();
    CStrategyBaseCmdDialog2::Open();
    UpdateControls();
}

void CShobatsuCmdDialog::CreateButtons()
{
    CStrategyBaseCmdDialog2::CreateButtons();
    // The OK and execute buttons are disabled while nobody is marked, and this text gives the
    // reason.
    for (int i : {kButtonFirst, kButtonThird}) {
        if (m_buttons[i] != nullptr) {
            m_buttons[i]->SetDisabledNarration(Text(kMessageNoneChosen));
        }
    }
    // The first tab button tells whether the widgets exist already, so a second call does not make
    // them twice.
    if (m_contentView == nullptr || m_tabButtons[0] != nullptr) {
        return;
    }
    ovgl::IMemoryAllocator* allocator = m_setup.allocator;
    const uint32_t priority = m_setup.priority + 4;
    {
        // The two tabs as one choice row, the select button beside them.
        CHeldButtonImageSets held;
        // Switched on for the making of the tabs and off again below; the two calls belong
        // together.
        HoldImageSets10To21(1);
        static constexpr int kTabGroups[2] = {374, 398};
        static const char* const kTabCaptions[2] = {"捕虜", "配下"};
        m_tabGroup = MakeButtonGroup(allocator, priority, m_contentView, Rect{24, 56, 240, 36}, 2);
        for (int t = 0; t < 2; ++t) {
            // The index is the tab's number, as m_tabButtons[m_tab] relies on. Positions are
            // relative to the group: two tabs of 120 fill its width of 240.
            m_tabButtons[t] =
                AddGroupTextButton(m_tabGroup, allocator, t == 0 ? kCaptiveTabId : kSubordinateTabId, priority + 1,
                                   Rect{t * 120, 0, 120, 36}, kTabCaptions[t], kTabGroups[t]);
        }
        ShowGroupChoice(m_tabGroup, m_tabButtons[m_tab]);
        HoldImageSets10To21(0);
        m_selectButton = MakePictureButton(allocator, kSelectId, priority, m_contentView, Rect{280, 54, 64, 36}, 832);
    }
    MakeList();
    // Each view keeps its value inside it: they stood past the dialog's foot and ran into each other.
    const ParamViewStyle style = ViewStyleForWidth(184, true);
    for (int n = 0; n < kViewCount; ++n) {
        CParamView2* view = MakeView<CParamView2>(allocator);
        if (view == nullptr) {
            continue;
        }
        // Five views at steps of 188: the last starts at 776 and ends at 960, inside the dialog's
        // width of 976. A wider view or a sixth one would not fit.
        view->Create(Rect{24 + n * 188, 238, 184, 36}, allocator, m_setup.idBase + 0x200 + n, priority, style,
                     m_contentView);
        view->SetLabelText(kViewLabels[n]);
        // Create was given the content view as parent; the link is cleared so that AddChild takes
        // in a view without one.
        view->m_parent = nullptr;
        m_contentView->AddChild(view);
        m_views[n] = view;
    }
    m_heading = MakeView<CParamView2>(allocator);
    if (m_heading != nullptr) {
        constexpr Rect kHeadingRect{24, 14, 928, 36};
        m_heading->Create(kHeadingRect, allocator, m_setup.idBase + 0x210, priority,
                          ViewStyleForWidth(kHeadingRect.w, false), m_contentView);
        m_heading->SetValueText(Text(kMessageHeading));
        m_heading->m_parent = nullptr;
        m_contentView->AddChild(m_heading);
    }
}

void CShobatsuCmdDialog::DestroyButtons()
{
    // The tabs are members of the group and are freed before it.
    for (CQorvuStrNarButton*& button : m_tabButtons) {
        FreeGroupMember(m_tabGroup, button, m_setup.allocator);
    }
    FreeChild(m_contentView, m_tabGroup, m_setup.allocator);
    FreeChild(m_contentView, m_selectButton, m_setup.allocator);
    FreeChild(m_contentView, m_list, m_setup.allocator);
    for (CParamView2*& view : m_views) {
        FreeChild(m_contentView, view, m_setup.allocator);
    }
    FreeChild(m_contentView, m_heading, m_setup.allocator);
    // Forgets which images the OK button wore, so that UpdateControls dresses a newly made button
    // again.
    m_okGroup = -1;
    CStrategyBaseCmdDialog2::DestroyButtons();
}

int CShobatsuCmdDialog::AttachSprites()
{
    ReinsertChild(m_contentView);
    return CStrategyBaseCmdDialog2::AttachSprites();
}

int CShobatsuCmdDialog::DetachSprites()
{
    // Detaching also frees the widgets, so they have to be made again by CreateButtons before the
    // dialog can be used once more.
    DestroyButtons();
    return CStrategyBaseCmdDialog2::DetachSprites();
}

void CShobatsuCmdDialog::SetVisible(int flag)
{
    CStrategyBaseCmdDialog2::SetVisible(flag);
    // The tabs are switched one by one and closed to input too, so they take no clicks while
    // PickFromList has the dialog hidden.
    for (CQorvuStrNarButton* tab : m_tabButtons) {
        if (tab != nullptr) {
            tab->SetVisible(flag);
            tab->SetInputEnabled(flag);
        }
    }
}

void CShobatsuCmdDialog::RefreshList()
{
    if (m_list != nullptr) {
        m_list->RefreshButtons();
    }
}

// Derives every widget's state from the tab, the marks and the force, without changing any of
// them. Call it after each change of tab or marks.
void CShobatsuCmdDialog::UpdateControls()
{
    const bool any = m_targetCount > 0;
    for (int i : {kButtonFirst, kButtonThird}) {
        if (m_buttons[i] != nullptr) {
            m_buttons[i]->SetEnabled(any ? 1 : 0);
        }
    }
    // OK releases captives and banishes subordinates: its look follows the tab.
    const int okGroup = m_tab == kTabSubordinates ? kBanishButtonGroup : kReleaseButtonGroup;
    // The image set is applied only when the group differs from the one worn, not at each click on
    // a card.
    if (CQorvuNarButton* ok = m_buttons[kButtonFirst]; ok != nullptr && m_okGroup != okGroup) {
        ApplyButtonImageSet(okGroup, ok); // the base holds the buttons' image set while they live
        ok->Refresh();
        m_okGroup = okGroup;
    }
    for (int t = 0; t < 2; ++t) {
        CQorvuStrNarButton* tab = m_tabButtons[t];
        if (tab == nullptr) {
            continue;
        }
        // A tab without persons cannot be chosen and says why.
        const bool filled = (t == kTabCaptives ? m_captiveCount : m_subordinateCount) > 0;
        tab->SetEnabled(filled ? 1 : 0);
        tab->SetDisabledNarration(filled ? "" : Text(kMessageNoTargets));
    }
    // The current tab is the group's latched one, whether chosen by a click or from code.
    ShowGroupChoice(m_tabGroup, m_tabButtons[m_tab]);
    RefreshList();
    CForce* force = ForceOfCity(m_city);
    const int fame = force != nullptr ? force->GetFame() : 0;
    if (m_views[0] != nullptr) {
        m_views[0]->SetValueText(m_tab == kTabCaptives ? "捕虜" : "配下");
    }
    if (m_views[1] != nullptr) {
        m_views[1]->SetValueText(FormatPersonCountText(m_targetCount));
    }
    // The previews in the colour of their change against the fame now.
    const int previews[2] = {FameAfterExecution(), FameAfterRelease()};
    // Preview n stands in view n + 2: view 2 for execution, view 3 for release. Only the second
    // changes its label with the tab, since subordinates are banished, not released. A preview of
    // 740 against a fame of 800 is coloured as a fall.
    for (int n = 0; n < 2; ++n) {
        m_previewTrends[n] = GetTrendColourState(previews[n], fame);
        if (CParamView2* view = m_views[2 + n]) {
            SetParamViewTrend(view, m_previewTrends[n]);
            if (n == 1) {
                view->SetLabelText(m_tab == kTabSubordinates ? "追放後名声" : "解放後名声");
            }
            view->SetValueInt(previews[n]);
        }
    }
    if (m_views[4] != nullptr) {
        m_views[4]->SetValueInt(fame);
    }
}

void CShobatsuCmdDialog::OnEvent(ViewEvent& event)
{
    if (event.code == kEventClick) {
        if (event.id == kCaptiveTabId || event.id == kSubordinateTabId) {
            // SetTab has to come first: MakeList builds its cards from the new tab's items, and
            // UpdateControls then works on the new list.
            SetTab(event.id == kCaptiveTabId ? kTabCaptives : kTabSubordinates);
            MakeList();
            UpdateControls();
            return;
        }
        if (event.id == kSelectId) {
            PickFromList();
            UpdateControls();
            return;
        }
        // Which card was clicked does not matter, since the marks of all rows are read back from
        // m_items.
        if (event.id >= kImageListButtonId && event.id < kImageListButtonId + kImageListMaxButtons) {
            // The card has turned its person on or off.
            for (int n = 0; n < TabCount(); ++n) {
                m_selected[n] = m_items[n].selected != 0;
            }
            RebuildTargets();
            UpdateControls();
            return;
        }
    }
    CStrategyBaseCmdDialog2::OnEvent(event);
}

// Writes m_order and returns true only with at least one target and a yes. Otherwise the order
// stays as it was and the caller leaves the dialog open.
bool CShobatsuCmdDialog::Finish(int mode, bool confirmed)
{
    if (m_targetCount <= 0 || !confirmed) {
        return false;
    }
    m_order.mode = mode;
    m_order.count = m_targetCount;
    std::copy(m_targets, m_targets + m_targetCount, m_order.persons);
    m_order.city = m_city;
    return true;
}

void CShobatsuCmdDialog::OnButton3()
{
    if (m_targetCount <= 0) {
        return;
    }
    MessageRequest request;
    MakeMessageRequest(kMessageAskExecute, &request);
    SetMessageNumberArg(&request, 0, m_targetCount);
    // The question is asked before Finish runs, as its argument is evaluated first.
    if (Finish(kShobatsuExecute, AskYesNo(GetMessageText(&request)) != 0)) {
        // The base's EndOk is called directly. This class's own would ask the release question and
        // could overwrite the mode with kShobatsuRelease.
        CStrategyBaseCmdDialog2::EndOk();
    }
}

void CShobatsuCmdDialog::EndOk()
{
    if (m_targetCount <= 0) {
        return;
    }
    MessageRequest request;
    MakeMessageRequest(kMessageAskRelease, &request);
    SetMessageNumberArg(&request, 0, m_targetCount);
    // One message serves both tabs, with the word for releasing or banishing put in.
    SetMessageStringArg(&request, 0, m_tab == kTabCaptives ? "解放" : "追放");
    if (Finish(kShobatsuRelease, AskYesNo(GetMessageText(&request)) != 0)) {
        CStrategyBaseCmdDialog2::EndOk();
    }
}

int RunShobatsuCommand(CView* owner, ovgl::IMemoryAllocator* allocator, int city)
{
    // A missing city is logged and gives 0 before any dialog is made.
    if (GetCity(city) == nullptr) {
        LogLine(FormatScratchString(GetScratchRing(), "punishment: no city %d\n", city));
        return 0;
    }
    CShobatsuCmdDialog dialog;
    DialogSetup setup;
    InitDialogSetup(&setup);
    setup.allocator = allocator != nullptr ? allocator : ovgl::GetRootAllocator();
    setup.width = 976;
    setup.height = 280;
    setup.dialogId = 22;
    dialog.m_button1Kind = 7;
    dialog.m_button2Kind = 3;
    dialog.Setup(setup);
    dialog.m_dialogOptions = CQorvuDialog::kFirstButton | CQorvuDialog::kSecondButton | CQorvuDialog::kThirdButton;
    // The lists must be ready before DoModalOver, because the cards and previews made on opening
    // read them.
    dialog.Init(city);
    const int result = dialog.DoModalOver(owner);
    // The widgets are gone before the order is carried out, so its messages do not appear over the
    // dialog's controls. Any result other than 1 drops the order and leaves the world unchanged.
    dialog.DestroyButtons();
    if (result != 1) {
        return 0;
    }
    CarryOutShobatsu(dialog.m_order);
    return 1;
}
