/*
 * Runs the in-game function menu and its help and record sub-menus as modal windows, and shows the
 * officer and hisaku lists that the record sub-menu opens. One shared frame class draws the page,
 * makes a button for each table entry and takes over the display's input root while it is open.
 * Callers use Setup, then Run, which opens the window, blocks in a modal loop, closes it and
 * returns the result. A click is matched to a table index and handed to the derived class's
 * RunItem, whose return value decides whether the loop ends. Sub-menus are locals of RunItem, so
 * their loops nest inside the main menu's.
 */
#include "strategy/screen/function_menu.h"

#include <algorithm>
#include <iterator>
#include <new>
#include <vector>

#include "blit/surface.h"
#include "game/game_flow.h"
#include "game/main_screen.h"
#include "game/system_data.h"
#include "info/help_dialog.h"
#include "info/hisaku_columns.h"
#include "info/list_column.h"
#include "info/list_window_create.h"
#include "info/person_columns.h"
#include "info/selection_flow.h"
#include "platform/display_checks.h"
#include "platform/err_log_file.h"
#include "platform/main_window.h"
#include "platform/paths.h"
#include "sound/sound_front.h"
#include "strategy/commands/command_picks.h"
#include "strategy/screen/main_panels.h"
#include "strategy/screen/tac_main_base.h"
#include "strategy/screen/version_window.h"
#include "ui/draw/button_images.h"
#include "ui/draw/draw_utils.h"
#include "ui/image/image_set_cache.h"
#include "ui/message/message_request.h"
#include "ui/text/text_utils.h"
#include "ui/ui_port.h"
#include "ui/view/display_manager.h"
#include "ui/view/modal_loop.h"
#include "ui/view/view_objects.h"
#include "ui/widget/message_window.h"
#include "ui/widget/str_button.h"
#include "world/hisaku_ids.h"
#include "world/person.h"
#include "world/reference_tables.h"

namespace {

// Page coordinates are symmetric about this width: an item row is 37 + 220 + 37 = 294, the
// separator 40 + 214 + 40, the back button 92 + 110 + 92. A change of width has to move all three.
constexpr int32_t kMenuWidth = 294;
constexpr int32_t kMenuHeight = 492;
constexpr Rect kSeparator{40, 412, 214, 8};
constexpr int kFrameSet = 103;
constexpr int kFrameFirst = 1575;
constexpr int kFrameLast = 1583;
constexpr int kSeparatorSet = 50;
constexpr int kSeparatorFirst = 636;
constexpr int kSeparatorLast = 638;
constexpr int kButtonImageGroup = 362;
constexpr int kCaptionStyle = 2;
constexpr int kMessageAskStartMenu = 5021;
constexpr int kMessageAskDemoPlay = 5024;
constexpr int kMessageAskQuit = 5025;

// These values index kItems and reach RunItem as the clicked button's index, so both must keep the
// same order.
enum Item : int {
    kItemSave = 0,
    kItemLoad = 1,
    kItemSettings = 2,
    kItemPractice = 3,
    kItemRecords = 4,
    kItemHelp = 5,
    kItemStartMenu = 6,
    kItemDemoPlay = 7,
    kItemQuit = 8,
    kItemBack = 9,
};

constexpr KinouItem kItems[CTacKinouWin::kItemCount] = {
    {"セーブ", {37, 52, 220, 36}},
    {"ロード", {37, 92, 220, 36}},
    {"環境設定", {37, 132, 220, 36}},
    {"戦闘演習", {37, 172, 220, 36}},
    {"実績", {37, 212, 220, 36}},
    {"ヘルプ", {37, 252, 220, 36}},
    {"スタートメニュー", {37, 292, 220, 36}},
    {"デモプレイ", {37, 332, 220, 36}},
    {"ゲーム終了", {37, 372, 220, 36}},
    {"戻る", {92, 423, 110, 36}},
};

// Rows are 40 apart. The record menu below has one row fewer, so its height (212), separator (132)
// and back button (143) are each 40 less than here.
constexpr int32_t kHelpWidth = 354;
constexpr int32_t kHelpHeight = 252;
constexpr Rect kHelpSeparator{40, 172, 274, 8};
// Indices into kHelpItems, in table order.
constexpr int kHelpGlossary = 0, kHelpTroubleshooting = 1, kHelpVersion = 2, kHelpBack = 3;
constexpr KinouItem kHelpItems[CTacKinouSubWin_Help::kItemCount] = {
    {"用語辞典", {37, 52, 280, 36}},
    {"トラブルシューティング", {37, 92, 280, 36}},
    {"バージョン情報", {37, 132, 280, 36}},
    {"戻る", {122, 183, 110, 36}},
};
constexpr int kGlossaryTopic = 267;
constexpr const char* kTroubleshootingFile = "qorvutrb.chm";

constexpr int32_t kRecordWidth = 354;
constexpr int32_t kRecordHeight = 212;
constexpr Rect kRecordSeparator{40, 132, 274, 8};
constexpr int kRecordOfficers = 0, kRecordHisaku = 1, kRecordBack = 2;
constexpr KinouItem kRecordItems[CTacKinouSubWin_Record::kItemCount] = {
    {"武将名鑑", {37, 52, 280, 36}},
    {"秘策実績", {37, 92, 280, 36}},
    {"戻る", {122, 143, 110, 36}},
};
constexpr int32_t kOfficerDirectoryDialog = 92;
constexpr int32_t kHisakuRecordsDialog = 93;
// Added to the menu's priority for lists opened from the record sub-menu. The menu itself uses its
// base priority and base + 1 for its buttons.
constexpr uint32_t kListPriorityStep = 4096;
constexpr int kViewOnlyList = 4; // the list shows, nothing is picked

// The officer directory lists the scenario's officers, the named extras and the special persons.
bool IsDirectoryId(int id)
{
    // The first two ranges join without a gap, so 0 to 899 pass. An id such as 900 passes only if
    // it lies in the always-known range.
    return (id >= 0 && id <= 799) || (id >= 800 && id <= 899) ||
           (id >= kFirstAlwaysKnownPerson && id <= kLastAlwaysKnownPerson);
}

// Nonzero means yes; the menu items treat zero as a reason to stay open.
int Ask(int messageId)
{
    MessageRequest request;
    MakeMessageRequest(messageId, &request);
    const char* text = GetMessageText(&request);
    return AskYesNo(text != nullptr ? text : "");
}

} // namespace

// The item table is kept by pointer, not copied, so it must outlive the window. Entries beyond
// kMaxItems get no button. A negative rightClickResult means that a right click leaves m_result as
// it was.
CTacKinouFrameWin::CTacKinouFrameWin(const KinouItem* items, int count, int backItem, int32_t width, int32_t height,
                                     Rect separator, int32_t rightClickResult)
    : m_items(items), m_count(count < kMaxItems ? count : kMaxItems), m_backItem(backItem), m_width(width),
      m_height(height), m_separator(separator), m_rightClickResult(rightClickResult)
{
}

// Close has normally destroyed the buttons already; the second call then finds only null entries
// and does nothing.
CTacKinouFrameWin::~CTacKinouFrameWin()
{
    CTacKinouFrameWin::Close();
    DestroyButtons();
}

// Must come before Open, which refuses to run without an allocator. The page is centred: the 294 x
// 492 main menu on a 1920 x 1200 screen lands at (813, 354). Without a display the screen size
// falls back to the menu's own, giving position (0, 0). The allocator set here also frees the
// buttons, so it must not change while they exist.
void CTacKinouFrameWin::Setup(const KinouWinSetup& setup)
{
    m_setup = setup;
    CQorvuDisplayManager* display = GetDisplayManager();
    const int32_t w = display != nullptr ? display->GetScreenWidth() : m_width;
    const int32_t h = display != nullptr ? display->GetScreenHeight() : m_height;
    m_rect = Rect{(w - m_width) / 2, (h - m_height) / 2, m_width, m_height};
}

// Draws the page once into its own surface, so each image set is needed only while its part is
// drawn and is released straight after. A set that fails to load leaves its part out, and the
// window still opens.
void CTacKinouFrameWin::Build()
{
    CQorvuSurface* surface = NewSurface(m_setup.allocator);
    if (surface != nullptr && surface->Create(m_rect.w, m_rect.h, m_setup.allocator)) {
        m_surface = surface;
        if (LoadImageSet(kFrameSet) != 0) {
            DrawImageFrame(kFrameFirst, kFrameLast, &m_surface, Rect{0, 0, m_rect.w, m_rect.h}, 0, m_setup.allocator,
                           BlitOp::Blend);
            ReleaseImageSet(kFrameSet);
        }
        if (LoadImageSet(kSeparatorSet) != 0) {
            DrawImageFrame(kSeparatorFirst, kSeparatorLast, &m_surface, m_separator, 0, m_setup.allocator,
                           BlitOp::Blend);
            ReleaseImageSet(kSeparatorSet);
        }
    } else {
        DeleteSurface(surface); // the window stays without its page
    }
    m_allocator = m_setup.allocator;
    m_id = m_setup.id;
    m_priority = m_setup.priority;
    SetParent(nullptr);
    Place(m_rect);
    m_flags |= ViewFlags::kCatchesInput; // a right click beside it, on the dimmed screen, closes it too
    CreateSprite(Rect{0, 0, m_rect.w, m_rect.h});
    if (m_sprite != nullptr && m_surface != nullptr) {
        m_sprite->m_desc.source = m_surface;
        SetSpriteSourceRect(Rect{0, 0, m_rect.w, m_rect.h});
        m_sprite->m_desc.op = int32_t(BlitOp::Blend);
    }
}

// Button i gets id m_setup.id + i + 1, which OnEvent compares with the event's id. Sub-menus
// receive the same set-up and so reuse these ids; each window searches only its own buttons.
void CTacKinouFrameWin::CreateButtons()
{
    HoldImageSets6To9(1);
    for (int i = 0; i < m_count; ++i) {
        void* block = m_setup.allocator->AllocAligned(sizeof(CQorvuStrNarButton), alignof(CQorvuStrNarButton),
                                                      &ovgl::kProgramRecord);
        if (block == nullptr) {
            continue; // the item is missing; no event matches it
        }
        auto* button = new (block) CQorvuStrNarButton();
        button->Create(m_setup.allocator, m_setup.id + i + 1, m_setup.priority + 1, this, m_items[i].rect);
        ApplyStrButtonImageSet(kButtonImageGroup, button);
        button->SetText(m_items[i].caption, nullptr, kCaptionStyle);
        if (i == m_backItem) {
            button->m_pressSound = kCancelSound;
        }
        m_buttons[i] = button;
    }
}

void CTacKinouFrameWin::DestroyButtons()
{
    // Close and the destructor both come here. The image set hold taken in CreateButtons is given
    // back only when buttons were found, so a repeated call does not give it back twice.
    bool any = false;
    for (CQorvuStrNarButton*& button : m_buttons) {
        if (button == nullptr) {
            continue;
        }
        any = true;
        // Unlinked first, or the window would keep a child pointer to freed memory.
        if (m_buttonsLinked) {
            RemoveChild(button);
        }
        // The button was built by placement new in an allocator block, so it is destroyed
        // explicitly and its block freed separately.
        button->~CQorvuStrNarButton();
        m_setup.allocator->Free(button);
        button = nullptr;
    }
    m_buttonsLinked = false;
    if (any) {
        HoldImageSets6To9(0);
    }
}

// Links the buttons before the base attaches, and DetachSprites unlinks them after the base
// detaches, so they are children during both base calls. The flag keeps a repeated attach from
// adding them twice.
int CTacKinouFrameWin::AttachSprites()
{
    if (!m_buttonsLinked) {
        for (CQorvuStrNarButton* button : m_buttons) {
            if (button != nullptr) {
                AddChild(button);
            }
        }
        m_buttonsLinked = true;
    }
    return CWindow::AttachSprites();
}

int CTacKinouFrameWin::DetachSprites()
{
    const int ok = CWindow::DetachSprites();
    for (CQorvuStrNarButton* button : m_buttons) {
        if (button != nullptr && m_buttonsLinked) {
            RemoveChild(button);
        }
    }
    m_buttonsLinked = false;
    return ok;
}

// Builds the page and buttons only when the window is closed; calling it on an open menu just
// repeats the base Open and the enabling.
void CTacKinouFrameWin::Open()
{
    if (m_setup.allocator == nullptr) {
        LogLine("function menu: opened without set-up\n");
        return;
    }
    if (!IsOpen()) {
        Build();
        CreateButtons();
    }
    CQorvuDisplayManager* display = GetDisplayManager();
    // Taken before the base Open. On a repeated call the input root is already this menu, and
    // storing it again would lose the window that must get the input back.
    const bool wasOpen = IsOpen();
    CWindow::Open();
    if (display != nullptr && !wasOpen) {
        // A sub-menu gives the input back to the menu that opened it, not to the screen beneath.
        m_previousInputRoot = display->GetInputRoot();
        display->SetInputRoot(this); // nothing behind the menu answers while it is up
    }
    UpdateEnabling();
}

// The input root goes back only if the window was open, but the buttons, sprite and surface are
// released in either case, which also cleans up after an Open that built them and then failed. The
// sprite goes before the surface because its description points at that surface.
void CTacKinouFrameWin::Close()
{
    if (IsOpen()) {
        if (CQorvuDisplayManager* display = GetDisplayManager()) {
            display->SetInputRoot(m_previousInputRoot);
        }
        m_previousInputRoot = nullptr;
        CWindow::Close();
    }
    DestroyButtons();
    ReleaseSprite();
    ReleaseWindowSurface(m_surface);
}

// Blocks until an item or a right click ends the loop. If the window does not open, the caller
// gets the right click's result when there is one, so a failed main menu can read as backing out.
int32_t CTacKinouFrameWin::Run()
{
    Open();
    if (!IsOpen()) {
        return m_rightClickResult >= 0 ? m_rightClickResult : m_result;
    }
    RunModalLoop(1);
    Close();
    return m_result;
}

// Handles at most one button per event. A disabled button's click is ignored even if it arrives.
// RunItem may run a whole sub-menu or dialog before it returns, so this handler can stay on the
// stack for a long time.
void CTacKinouFrameWin::OnEvent(ViewEvent& event)
{
    if (event.code == kEventRightClick) {
        PlaySoundById(kCancelSound);
        if (m_rightClickResult >= 0) {
            m_result = m_rightClickResult;
        }
        EndModalLoop();
        return;
    }
    if (event.code != kEventClick) {
        return;
    }
    for (int i = 0; i < m_count; ++i) {
        CQorvuStrNarButton* button = m_buttons[i];
        if (button == nullptr || button->m_id != event.id || !button->HasFlags(ViewFlags::kEnabled)) {
            continue;
        }
        SetVisible(0); // the menu steps aside while its item runs
        const bool closes = RunItem(i);
        SetVisible(1);
        if (closes) {
            EndModalLoop();
        }
        return;
    }
}

CTacKinouWin::CTacKinouWin()
    : CTacKinouFrameWin(kItems, kItemCount, kItemBack, kMenuWidth, kMenuHeight, kSeparator, kKinouBack)
{
    m_result = -1;
}

// Each opening resets the result to -1, so an earlier choice cannot leak into a new run. The
// chosen mode starts as the current one (full screen flag, width, height) and stays so unless the
// settings supply another.
void CTacKinouWin::Open()
{
    CTacKinouFrameWin::Open();
    m_result = -1;
    m_chosenMode[0] = IsFullScreenActive();
    m_chosenMode[1] = ScreenWidth();
    m_chosenMode[2] = ScreenHeight();
}

// Saving, practice and the demo are unavailable while spectating. RunItem checks the same
// condition again for these three.
void CTacKinouWin::UpdateEnabling()
{
    const int free = IsSpectatorMode() == 0 ? 1 : 0;
    for (int i = 0; i < kItemCount; ++i) {
        if (m_buttons[i] != nullptr) {
            const bool onlyOutsideSpectating = i == kItemSave || i == kItemPractice || i == kItemDemoPlay;
            m_buttons[i]->SetEnabled(onlyOutsideSpectating ? free : 1);
        }
    }
}

// Returns true to close the menu, with m_result set beforehand to tell the caller what to do next.
// False brings the menu back and leaves m_result alone, apart from settings, which set it only
// when they also close.
bool CTacKinouWin::RunItem(int item)
{
    const bool spectating = IsSpectatorMode() != 0;
    switch (item) {
    case kItemSave:
        if (spectating) {
            return false;
        }
        // Runs before the dialog, so the system data is saved even if the player then cancels.
        SaveSystemData();
        if (RunSaveDialog() == 0) {
            return false; // cancelled: the menu stays
        }
        m_result = kKinouSaved;
        return true;
    case kItemLoad: {
        // Spectating is switched off before the load and put back only if no game was loaded;
        // after a successful load it stays off.
        SetSpectatorMode(0);
        // Called from the main screen: the list opens over the game, which it darkens.
        MainScreenHolder owner;
        owner.window = m_setup.screen;
        owner.standIn = m_setup.screen == nullptr;
        if (LoadGameFromSlot(&owner) == 1) {
            m_result = kKinouLoaded;
            return true;
        }
        SetSpectatorMode(spectating ? 1 : 0);
        return false;
    }
    case kItemSettings: {
        // Only the value 2 closes the menu, for a changed screen mode. Any other value refreshes
        // the main screen and keeps the menu open.
        const int settings = GetUiPort().RunInGameSettings(nullptr);
        if (settings == 2) {
            int32_t mode[3] = {};
            if (GetUiPort().GetChosenScreenMode(mode) != 0) {
                std::copy(std::begin(mode), std::end(mode), m_chosenMode);
            }
            m_result = kKinouScreenMode; // the main screen is rebuilt at the new size
        }
        // In every case: the settings may have changed what the panels and buttons show.
        if (m_setup.screen != nullptr) {
            RefreshMainPanels(m_setup.screen);
            m_setup.screen->UpdateCommandButtons();
        }
        return settings == 2;
    }
    case kItemPractice:
        if (spectating) {
            return false;
        }
        m_result = kKinouPractice;
        return true;
    case kItemRecords: {
        // The sub-menu lives only for this case and takes over the set-up, including position
        // priority and allocator. Its result is not used, since it always leads back here.
        CTacKinouSubWin_Record records;
        records.Setup(m_setup);
        records.Run();
        return false;
    }
    case kItemHelp: {
        CTacKinouSubWin_Help help;
        help.Setup(m_setup);
        help.Run();
        return false;
    }
    case kItemStartMenu:
    case kItemQuit: {
        // As with loading, spectating is off while the question is up. A yes leaves it off for the
        // start menu or quitting; a no restores it.
        SetSpectatorMode(0);
        if (Ask(item == kItemStartMenu ? kMessageAskStartMenu : kMessageAskQuit) != 0) {
            m_result = item == kItemStartMenu ? kKinouStartMenu : kKinouQuit;
            return true;
        }
        SetSpectatorMode(spectating ? 1 : 0);
        return false;
    }
    case kItemDemoPlay:
        // While spectating the test stops at its first half, so no question appears.
        if (spectating || Ask(kMessageAskDemoPlay) == 0) {
            return false;
        }
        m_result = kKinouDemoPlay;
        return true;
    case kItemBack:
        m_result = kKinouBack;
        return true;
    default:
        return false;
    }
}

CTacKinouSubWin_Help::CTacKinouSubWin_Help()
    : CTacKinouFrameWin(kHelpItems, kItemCount, kHelpBack, kHelpWidth, kHelpHeight, kHelpSeparator, -1)
{
}

// Only the back item ends this sub-menu; the others return to it when their window is done.
bool CTacKinouSubWin_Help::RunItem(int item)
{
    switch (item) {
    case kHelpGlossary:
        OpenHelpDialog(m_setup.allocator, kGlossaryTopic, this, 0);
        return false;
    case kHelpTroubleshooting:
        // Results up to 32 count as failure, following the ShellExecute convention. The failure is
        // only logged and the menu stays.
        if (OpenWithShell(MakeModulePath(kTroubleshootingFile)) <= 32) {
            LogLine("help: the troubleshooting file could not be opened\n");
        }
        return false;
    case kHelpVersion: {
        CTacVersionInfo version;
        version.Setup(VersionInfoSetup{m_setup.allocator, m_setup.second, m_setup.id, m_setup.priority});
        version.Run();
        return false;
    }
    case kHelpBack:
        m_result = 0;
        return true;
    default:
        return false;
    }
}

CTacKinouSubWin_Record::CTacKinouSubWin_Record()
    : CTacKinouFrameWin(kRecordItems, kItemCount, kRecordBack, kRecordWidth, kRecordHeight, kRecordSeparator, -1)
{
}

// Both lists are shown from within the click handler, and the sub-menu comes back afterwards.
bool CTacKinouSubWin_Record::RunItem(int item)
{
    switch (item) {
    case kRecordOfficers:
        ShowOfficerDirectory(m_setup.allocator, m_setup.priority + kListPriorityStep);
        return false;
    case kRecordHisaku:
        ShowHisakuRecords(m_setup.allocator, m_setup.priority + kListPriorityStep);
        return false;
    case kRecordBack:
        m_result = 0;
        return true;
    default:
        return false;
    }
}

// Shows the officers for viewing only: the flow's outcome is not used. Ids outside the directory,
// missing persons and invalid ones are left out, so the rows follow id order with gaps closed up.
void ShowOfficerDirectory(ovgl::IMemoryAllocator* allocator, uint32_t priority)
{
    PickState state;
    ResetPickState(state);
    state.mask = 1;
    std::vector<PickItem> items;
    items.reserve(kPersonCount);
    for (int id = 0; id < kPersonCount; ++id) {
        CPerson* person = IsDirectoryId(id) ? GetPerson(id) : nullptr;
        if (person != nullptr && person->IsValid()) {
            items.push_back(PickItem{person, 1, 0});
        }
    }
    // The dialog id is registered just for the time the list is up, so the push and the remove
    // must stay paired.
    PushDialogId(kOfficerDirectoryDialog);
    RunSelectionFlow(nullptr, state, kPickModeList, kPickTypeOfficers, items.data(), uint32_t(items.size()), 0, 0, 0,
                     GetPersonPages(PersonPageSet::kRelation), priority, 0, allocator, allocator, -1, 0, nullptr, 0);
    RemoveDialogId(kOfficerDirectoryDialog);
}

// Lists every hisaku, kHisakuCount rows in all; without a table the rows are still made, with null
// entries. The rows are sorted by the first list column before the window is created.
void ShowHisakuRecords(ovgl::IMemoryAllocator* allocator, uint32_t priority)
{
    PickItem items[kHisakuCount];
    CHisakuElement* table = GetHisakuTable();
    for (int i = 0; i < kHisakuCount; ++i) {
        items[i] = PickItem{table != nullptr ? table->GetHisaku(i) : nullptr, 1, 0};
    }
    SortListRows(items, kHisakuCount, GetHisakuListColumn(0), 1);
    // The records show the best counts kept across games.
    PickState state;
    ResetPickState(state);
    state.bestAchievements = 1;
    state.depth = 1;
    // The list takes its state from the shared selection context, not from a parameter. The
    // previous pointer is put back at the end because state is a local, and leaving it active
    // would dangle after the return. This also lets the records open while another selection is
    // active.
    PickState* const previous = GetSelectionContext().active;
    GetSelectionContext().active = &state;
    PushDialogId(kHisakuRecordsDialog);
    CreateHisakuStatusListWindow(GetHisakuRecordPages(), items, kHisakuCount, 0, 0, kViewOnlyList, nullptr,
                                 int(priority), 1, allocator);
    RemoveDialogId(kHisakuRecordsDialog);
    GetSelectionContext().active = previous;
}
