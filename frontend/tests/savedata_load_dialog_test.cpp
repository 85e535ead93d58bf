// The save-data load dialog: every valid slot listed with its summary, headers that lie shown
// safely, and a game saved earlier loaded from the start menu by a click on its slot.
#include "frontend/startup/savedata_load_dialog.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "blit/surface.h"
#include "frontend/startup/startup_base_dialog.h"
#include "frontend/tests/startup_game_fixture.h"
#include "game/game.h"
#include "game/game_flow.h"
#include "game/game_ports.h"
#include "game/save_file.h"
#include "game/save_slot_texts.h"
#include "game/tests/scripted_game_ports.h"
#include "host/events.h"
#include "host/headless/headless.h"
#include "platform/callback_list.h"
#include "strategy/screen/function_menu.h"
#include "ui/sprite/image_sprite.h"
#include "ui/sprite/screen_effect.h"
#include "ui/sprite/sprite_screen.h"
#include "ui/view/display_manager.h"
#include "ui/widget/param_view.h"
#include "ui/widget/str_button.h"
#include "world/city.h"
#include "world/game_data.h"
#include "world/tests/scripted_player_port.h"
#include "world/tests/world_fixture.h"

namespace {

namespace fs = std::filesystem;

// Every test begins with a small world in place, so WriteSlot has a game to save. File times are
// set relative to m_base, which lets a test choose the newest slot instead of depending on the
// order of writing.
class SavedataLoadDialogTest : public StartupGameTest {
protected:
    void SetUp() override
    {
        StartupGameTest::SetUp();
        BuildSmallWorld();
    }
    // The slot's file, written a given number of minutes after a fixed time.
    void WriteSlot(int slot, int minutes)
    {
        // A failed ASSERT in a helper only returns from the helper: the test body goes on, so the
        // slot number in the message tells which write failed.
        ASSERT_EQ(WriteSaveSlot(slot), 1) << "slot " << slot;
        SetWritten(MakeSaveSlotName(slot), minutes);
    }
    // Must run after the last write to the file, since writing sets the time to the present and
    // would make any slot the newest.
    void SetWritten(const std::string& name, int minutes)
    {
        const fs::path path = FindSaved(name);
        ASSERT_FALSE(path.empty()) << name;
        fs::last_write_time(path, m_base + std::chrono::minutes(minutes));
    }
    fs::path FindSaved(const std::string& name) const
    {
        for (const auto& entry : fs::directory_iterator(m_saveDir)) {
            // The comparison ignores case, so the saved file may be spelled differently from the
            // slot name. With no match the result is an empty path, which SetWritten turns into a
            // failure.
            if (strcasecmp(entry.path().filename().c_str(), name.c_str()) == 0) {
                return entry.path();
            }
        }
        return {};
    }
    static DialogSetup LoadSetup()
    {
        DialogSetup setup;
        setup.allocator = ovgl::GetRootAllocator();
        setup.priority = 0x50000;
        setup.width = 1024;
        setup.height = 458;
        setup.idBase = 0x10000;
        return setup;
    }
    // Where slot s's button stands while the dialog is open.
    static Rect SlotButtonRect(int slot)
    {
        // A throwaway dialog is opened without its input loop just to measure the button. The
        // rectangle is useful only while the dialog opened by RunSavedataLoadDialog lies in the
        // same place, so a change to its size or position has to be followed in LoadSetup. A
        // missing button gives a zero width, which callers assert against before they click.
        CSavedataLoadDlg probe;
        probe.Setup(LoadSetup());
        probe.SetButtons(-1, 0, -1);
        probe.Open();
        Rect r{0, 0, 0, 0};
        if (probe.m_view != nullptr && probe.m_view->m_slotButtons[slot] != nullptr) {
            r = probe.m_view->m_slotButtons[slot]->GetAbsoluteRect();
        }
        probe.Close();
        return r;
    }

    // Two days back leaves room for the offsets: even the largest, 1004 minutes or about 17 hours,
    // stays in the past.
    fs::file_time_type m_base = fs::file_time_type::clock::now() - std::chrono::hours(48);
};

TEST_F(SavedataLoadDialogTest, ThirtySlotsAreListedWithTheirSummariesThoughStrayFilesAreNewer)
{
    for (int s = 0; s < kSaveSlotCount; ++s) {
        GetCity(3)->SetTroops(1000 + s);
        // Slot 17 gets 500 minutes while the others get 0 to 29, so the newest slot is neither the
        // first nor the last by number.
        WriteSlot(s, s == 17 ? 500 : s); // slot 17 is the newest save
    }
    // Five newer files that match the pattern but name no slot.
    const char* stray[] = {"SaveDat_45.qvu", "SaveDat_99.qvu", "SaveDat_3x.qvu", "SaveDat_30.qvu", "SaveDat_ab.qvu"};
    // At 1000 to 1004 minutes these are newer than slot 17. A list that took the thirty newest
    // files and checked their names afterwards would lose five real slots and mark none as the
    // newest. 30 is the first number past the last slot, 29.
    for (int i = 0; i < 5; ++i) {
        fs::copy_file(FindSaved(MakeSaveSlotName(0)), m_saveDir / stray[i]);
        fs::last_write_time(m_saveDir / stray[i], m_base + std::chrono::minutes(1000 + i));
    }
    CSavedataLoadDlg dialog;
    dialog.Setup(LoadSetup());
    dialog.SetButtons(-1, 0, -1);
    dialog.Open();
    CSavedataLoadView* view = dialog.m_view;
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->m_listedCount, 30);
    EXPECT_EQ(view->m_newestSlot, 17);
    EXPECT_EQ(view->GetCurrentPage(), 3) << "opens on the newest slot's page";
    for (int s = 0; s < kSaveSlotCount; ++s) {
        EXPECT_EQ(view->m_present[s], s);
        ASSERT_NE(view->m_slotButtons[s], nullptr);
        // Five slots share a page: 17 / 5 = 3, so only slots 15 to 19 are visible.
        EXPECT_EQ(view->m_slotButtons[s]->IsVisible(), s / 5 == 3) << "slot " << s;
        const std::string text = view->GetSlotButtonText(s);
        char number[12] = {}; // room for any int: GCC checks the format against the type, not the slot range
        std::snprintf(number, sizeof number, "%2d", s + 1);
        // rfind with position 0 matches only at the start, so this checks a prefix. Slot 0 must
        // begin with " 1", the number padded to two places.
        EXPECT_EQ(text.rfind(number, 0), 0u) << text;
        EXPECT_NE(text.find(GetSaveSlotEntry(s).header.GetRulerName()), std::string::npos) << text;
        EXPECT_EQ(text.find("最新") != std::string::npos, s == 17) << "slot " << s;
    }
    // The view takes a widget id here, not a slot number; the slot is the id less kFirstSlotId.
    view->ShowSlotDetails(CSavedataLoadView::kFirstSlotId + 17);
    EXPECT_EQ(view->GetShownDetailsSlot(), 17);
    ASSERT_NE(view->m_details[0], nullptr);
    EXPECT_TRUE(view->m_details[0]->IsVisible());
    for (CImageSprite* box : view->m_detailBoxes) {
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->IsVisible()) << "the plates and boxes behind the details";
        EXPECT_LT(box->GetPriority(), view->m_details[0]->GetPriority()) << "under the texts";
    }
    view->SetPage(0);
    EXPECT_EQ(view->GetShownDetailsSlot(), -1) << "a new page hides the details until the next hover";
    EXPECT_FALSE(view->m_details[0]->IsVisible());
    EXPECT_FALSE(view->m_detailBoxes[0]->IsVisible());
    // The slide from page 3 to page 0 is still under way after 0.1 s. The next step brings the
    // total to 0.5 s, past its end, and only then do the buttons of page 0 appear.
    view->Animate(0.1f);
    EXPECT_FALSE(view->m_slotButtons[0]->IsVisible()) << "the snapshots slide, the buttons wait";
    view->Animate(0.4f);
    EXPECT_TRUE(view->m_slotButtons[0]->IsVisible());
    EXPECT_FALSE(view->m_slotButtons[15]->IsVisible());
    dialog.Close();
}

TEST_F(SavedataLoadDialogTest, AHeaderWithUnendedTextsAndOutOfRangeValuesShowsSafely)
{
    WriteSlot(4, 0);
    const fs::path path = FindSaved(MakeSaveSlotName(4));
    std::vector<uint8_t> bytes = ReadBytes(path);
    ASSERT_GE(bytes.size(), size_t(kSaveHeaderBytes));
    // Eighty-one lead bytes pair up into forty characters of two bytes, and the odd last byte has
    // to be dropped: the expected length is 80.
    std::memset(&bytes[kSaveHdrComment], 0x82, 81); // lead bytes to the end of the field
    // This name and the title below fill their fields with no terminator. The reader must give up
    // the last byte of each, hence the expected lengths 11 and 23.
    std::memset(&bytes[kSaveHdrRulerName], 'A', 12);
    std::memset(&bytes[kSaveHdrTitle], 'B', 24);
    bytes[kSaveHdrGameWord + 2] = 0x07;              // difficulty bits 16-18: -1
    std::memset(&bytes[kSaveHdrRulerFace], 0xFF, 4); // face -1: no face
    for (int c = 0; c < 40; ++c) {
        // As signed bytes these are 127 and -128, so the owner is tried at both extremes, above
        // the table and below it.
        bytes[size_t(kSaveHdrCityOwners + c)] = uint8_t(c % 2 == 0 ? 0x7F : 0x80); // outside the colour table
    }
    WriteBytes(path, bytes);

    CSavedataLoadDlg dialog;
    dialog.Setup(LoadSetup());
    dialog.SetButtons(-1, 0, -1);
    dialog.Open();
    ASSERT_NE(dialog.m_view, nullptr);
    ASSERT_EQ(dialog.m_view->m_present[4], 4);
    const SaveFileHeader& header = GetSaveSlotEntry(4).header;
    EXPECT_EQ(std::strlen(header.GetRulerName()), 11u);
    EXPECT_EQ(std::strlen(header.GetComment()), 80u) << "forty whole two-byte characters, none split";
    EXPECT_EQ(std::strlen(header.GetScenarioTitle()), 23u);
    const std::string difficulty = GetSaveDifficultyWord(header);
    // Any of the three words will do: the test fixes only that a level of -1 still yields a real
    // word, not which one.
    EXPECT_TRUE(difficulty == "初級" || difficulty == "中級" || difficulty == "上級");
    dialog.m_view->ShowSlotDetails(CSavedataLoadView::kFirstSlotId + 4);
    EXPECT_EQ(dialog.m_view->GetShownFace(), -1) << "no face drawn for a face id the cache cannot give";
    EXPECT_EQ(dialog.m_view->GetShownDetailsSlot(), 4);
    // The whole comment in its box, wrapped into lines, no character split.
    std::string shown = dialog.m_view->GetShownComment();
    EXPECT_NE(shown.find('\n'), std::string::npos) << "wrapped";
    // The line breaks are taken out again so that the rest can be compared with the header's
    // comment. A character lost or split by the wrapping would make the two differ.
    shown.erase(std::remove(shown.begin(), shown.end(), '\n'), shown.end());
    EXPECT_EQ(shown, header.GetComment());
    dialog.Close();
}

TEST_F(SavedataLoadDialogTest, NoSavesLeavesEverySlotDisabledOnTheFirstPage)
{
    CSavedataLoadDlg dialog;
    dialog.Setup(LoadSetup());
    dialog.SetButtons(-1, 0, -1);
    dialog.Open();
    ASSERT_NE(dialog.m_view, nullptr);
    EXPECT_EQ(dialog.m_view->m_listedCount, 0);
    EXPECT_EQ(dialog.m_view->GetCurrentPage(), 0);
    for (int s = 0; s < kSaveSlotCount; ++s) {
        // The buttons exist even for slots without a file; only their enabled flag is clear.
        ASSERT_NE(dialog.m_view->m_slotButtons[s], nullptr);
        EXPECT_EQ(dialog.m_view->m_slotButtons[s]->m_flags & ViewFlags::kEnabled, 0u);
    }
    // kTurnOn goes with kKeyRight and leads one page up. Pages turn even when all of their slots
    // are empty.
    dialog.m_view->HandlePageTurnRequest(CSavedataLoadView::kTurnOn, CSavedataLoadView::kKeyRight);
    EXPECT_EQ(dialog.m_view->GetCurrentPage(), 1);
    dialog.m_view->HandlePageTurnRequest(CSavedataLoadView::kTurnOn, CSavedataLoadView::kKeyRight);
    EXPECT_EQ(dialog.m_view->GetCurrentPage(), 1) << "no turn while the slide is pending";
    // The pending slide is finished first, so that the next request can be refused only for its
    // mismatched kind and key.
    dialog.m_view->Animate(0.5f);
    dialog.m_view->HandlePageTurnRequest(CSavedataLoadView::kTurnBack, CSavedataLoadView::kKeyRight);
    EXPECT_EQ(dialog.m_view->GetCurrentPage(), 1) << "a kind and key that do not match turn nothing";
    dialog.Close();
}

TEST_F(SavedataLoadDialogTest, BlackBandsCloseTheSidesOfTheDesignAreaExceptOverAGame)
{
    for (const int width : {1024, 1920}) {
        m_display->SetScreenSize(width, 800);
        const Rect area = CalcStartupScreenArea(width, 800);
        // The bands are never narrower than 8. With area.x at 0 the left band covers x -8 to -1,
        // just off the screen, and the right one starts at the area's right edge; with a margin
        // the left band starts at 0 and fills it.
        const int bandWidth = std::max(area.x, 8);
        CSavedataLoadDlg dialog;
        dialog.Setup(LoadSetup());
        dialog.SetButtons(-1, 0, -1);
        dialog.Open();
        for (int n = 0; n < 2; ++n) {
            ASSERT_NE(dialog.m_sideBands[n], nullptr) << width;
            const Rect band = dialog.m_sideBands[n]->GetRect();
            EXPECT_EQ(band.x, n == 0 ? (area.x > 0 ? 0 : -8) : area.x + area.w) << width;
            EXPECT_EQ(band.y, area.y);
            EXPECT_EQ(band.w, bandWidth);
            EXPECT_EQ(band.h, area.h);
            // Both bands lie above the dialog's own priority, 256 and 257 over it, so they do not
            // share a level.
            EXPECT_EQ(dialog.m_sideBands[n]->GetPriority(), LoadSetup().priority + 256 + n);
            const CQorvuSurface* surface = dialog.m_sideBands[n]->GetOwnSurface();
            ASSERT_NE(surface, nullptr);
            EXPECT_EQ(surface->Pixels()[0], 0xFF000000u) << "opaque black";
        }
        EXPECT_NE(m_display->InputFlags() & InputFlagBits::kFlicksAllowed, 0u) << "a flick turns the page";
        dialog.Close();
        dialog.DetachSprites();
        EXPECT_EQ(dialog.m_sideBands[0], nullptr);
        // The flick flag belongs to the open dialog: it is set while the list is up and must be
        // clear again afterwards, in each round of the loop.
        EXPECT_EQ(m_display->InputFlags() & InputFlagBits::kFlicksAllowed, 0u);
    }
    CSavedataLoadDlg overGame;
    overGame.Setup(LoadSetup());
    overGame.SetInGameMode();
    overGame.SetButtons(-1, 0, -1);
    overGame.Open();
    EXPECT_EQ(overGame.m_sideBands[0], nullptr) << "the game's screen shows at the sides";
    EXPECT_EQ(overGame.m_sideBands[1], nullptr);
    overGame.Close();
}

// Kept outside the test because a member function of a local struct cannot use the test's
// automatic variables. It outlives a run, so the test sets it to 0 before use.
int s_startDialogCalls = 0;

TEST_F(SavedataLoadDialogTest, AGameSavedEarlierIsLoadedFromTheStartMenuAndContinues)
{
    GetCity(3)->SetTroops(12'345);
    // Slot 7 is made newer than slot 2 so that the list opens on page 7 / 5 = 1. On another page
    // its button would be hidden and the click would miss it.
    WriteSlot(7, 10);
    WriteSlot(2, 0);
    // As in a later run: the world has moved on and the slot table is empty.
    GetCity(3)->SetTroops(1);
    ResetSaveSlots();

    s_startDialogCalls = 0;
    // The start menu asks for a saved game once, then quits; the save list is the real dialog.
    struct Menus final : CScriptedStartMenus {
        // The first call answers 1, to load, and later calls answer 5, to quit. A load that fails
        // therefore ends the menu instead of asking for ever, and the call count of 1 checked
        // below shows that the first try worked.
        int RunStartDialog(int*, int*) override { return s_startDialogCalls++ == 0 ? 1 : 5; }
        bool ChooseSaveFile(char* name, int size, bool fromMainScreen) override
        {
            return RunSavedataLoadDialog(name, size, fromMainScreen ? 1 : 0);
        }
    };
    // Static because the pointer stays registered when the test returns; the assignment below
    // gives each run a fresh object.
    static Menus s_menus;
    s_menus = Menus();
    SetStartMenus(&s_menus);
    const Rect slot = SlotButtonRect(7);
    ASSERT_GT(slot.w, 0);
    // The input is queued with future times before RunStartMenu, because that call runs its own
    // loop and returns only when the menu is done.
    ClickCentre(slot, host::TimeGetTime() + 200);
    RightClick(host::TimeGetTime() + 3000); // leaves the dialog should the click have been missed
    EXPECT_EQ(RunStartMenu(), kStartLoadedGame);
    EXPECT_EQ(s_startDialogCalls, 1);
    EXPECT_EQ(GetCity(3)->GetTroops(), 12'345) << "the world of slot 7";
    EXPECT_EQ(GetGame()->GetLeaveRequest(), kLeaveStartLoadedGame) << "the strategy loop starts the loaded game";
}

// What each frame shows while the list runs: its in-game look, and the darkening behind it.
class CLoadDialogWatch final : public CCallbackBase {
public:
    void OnFrame() override
    {
        CQorvuDisplayManager* display = GetDisplayManager();
        // The cast also yields null when the current startup dialog is of another type, so only
        // frames in which the load list is up are counted.
        const auto* dialog =
            display != nullptr ? dynamic_cast<const CSavedataLoadDlg*>(display->GetStartupDialog()) : nullptr;
        CQorvuSpriteScreen* top = GetTopScreen();
        if (dialog == nullptr || top == nullptr) {
            return;
        }
        ++framesOpen;
        // One frame without the in-game look turns this false for good. It starts out true, so it
        // means something only together with a framesOpen above 0.
        inGame = inGame && (dialog->m_startupFlags & CStartupBaseDialog::kBackground300) != 0;
        const CQorvuScreenEffect& dim = top->GetScreenEffect(0);
        // Target and duration are overwritten on each frame, so the test sees the values of the
        // last frame in which the list was open.
        dimTarget = dim.m_targetLevel;
        dimBelowDialog = dimBelowDialog && dim.m_priority < dialog->m_priority && dim.m_kind == 0;
        dimDuration = dim.m_duration;
    }
    int framesOpen = 0;
    bool inGame = true;
    bool dimBelowDialog = true;
    // No level has been seen yet: -1 cannot be mistaken for a recorded target of 178 or 0.
    int32_t dimTarget = -1;
    uint32_t dimDuration = 0;
};

// In a game the function menu holds the input while its ロード runs the dialog from its button's
// click: the dialog must still take the clicks on its slots. Over the game it takes its in-game look
// and the screen behind darkens to 178 over a second, under the list, and comes back after.
TEST_F(SavedataLoadDialogTest, AGameSavedEarlierIsLoadedFromTheFunctionMenuByAClick)
{
    CLoadDialogWatch watch;
    // The list is created only if there is none yet, so callbacks already registered are kept.
    if (GetCallbackList() == nullptr) {
        CreateCallbackList();
    }
    RegisterCallback(GetCallbackList(), &watch);
    GetCity(3)->SetTroops(23'456);
    WriteSlot(4, 10);
    GetCity(3)->SetTroops(1);
    struct Menus final : CScriptedStartMenus {
        bool ChooseSaveFile(char* name, int size, bool fromMainScreen) override
        {
            return RunSavedataLoadDialog(name, size, fromMainScreen ? 1 : 0);
        }
    } menus;
    SetStartMenus(&menus);
    const Rect slot = SlotButtonRect(4);
    ASSERT_GT(slot.w, 0);
    // One start time for the whole script keeps the gaps between the events fixed, however long
    // the queueing takes.
    const uint32_t now = host::TimeGetTime();
    // The menu, 294 by 492, is centred on a 1280 by 800 screen: its corner is at (493, 154), and
    // the click on ロード lands at (640, 264). A change to the menu's size or to the button's place
    // must be repeated here.
    const int menuX = (1280 - 294) / 2, menuY = (800 - 492) / 2;
    ClickAt(menuX + 37 + 110, menuY + 92 + 18, now + 100); // ロード
    // Fires 1.4 s after the menu click, when the list is already running inside the handler of
    // that click.
    ClickCentre(slot, now + 1500);
    // Should the click have been missed: one leaves the dialog, one the menu.
    for (uint32_t at : {now + 4000, now + 4500}) {
        // The pointer is first moved to (513, 174), inside the menu's corner, so that the right
        // click does not land where the last slot click left it.
        host::headless::PushMouse(WM_MOUSEMOVE, menuX + 20, menuY + 20, 0, at);
        host::headless::PushMouse(WM_RBUTTONDOWN, menuX + 20, menuY + 20, 0, at + 1);
        host::headless::PushMouse(WM_RBUTTONUP, menuX + 20, menuY + 20, 0, at + 3);
    }
    KinouWinSetup setup;
    setup.allocator = ovgl::GetRootAllocator();
    CTacKinouWin menu;
    menu.Setup(setup);
    EXPECT_EQ(menu.Run(), kKinouLoaded);
    EXPECT_EQ(GetCity(3)->GetTroops(), 23'456) << "the world of slot 4";
    EXPECT_EQ(m_display->GetInputRoot(), nullptr) << "the input is given back";
    // The watch is a local object and must leave the callback list before the test returns, or the
    // next frame would call into a dead object.
    UnregisterCallback(&watch, GetCallbackList());
    EXPECT_GT(watch.framesOpen, 0);
    EXPECT_TRUE(watch.inGame) << "the game's screen shows around the list";
    EXPECT_EQ(watch.dimTarget, 178);
    EXPECT_EQ(watch.dimDuration, 1000u);
    EXPECT_TRUE(watch.dimBelowDialog) << "the list is not darkened with the game";
    ASSERT_NE(GetTopScreen(), nullptr);
    const CQorvuScreenEffect& dim = GetTopScreen()->GetScreenEffect(0);
    // With the list gone the effect's nesting is back at 0 and its target at 0. It clears in 500
    // ms, half the time the darkening took.
    EXPECT_EQ(dim.m_nesting, 0) << "the darkening ends with the list";
    EXPECT_EQ(dim.m_targetLevel, 0);
    EXPECT_EQ(dim.m_duration, 500u);
    // The menus object is local, so the registered pointer has to be dropped before it goes out of
    // scope.
    SetStartMenus(nullptr);
}

// A slot whose file would be refused is marked in the list, and a click on it says why and leaves
// the list open; the good slot beside it is listed as before.
TEST_F(SavedataLoadDialogTest, ADamagedSlotIsMarkedAndAClickOnItSaysWhy)
{
    WriteSlot(4, 0);
    WriteSlot(7, 10);
    const fs::path path = FindSaved(MakeSaveSlotName(7));
    std::vector<uint8_t> bytes = ReadBytes(path);
    // One byte of the game block, which the list reads: the summary is no longer its game's.
    bytes[size_t(kSaveHeaderBytes + kScenarioHeaderBytes) + 2] ^= 0x10;
    WriteBytes(path, bytes);
    // Rewriting the file has set its time to the present; this restores the ten minutes. Slot 7
    // stays newer than slot 4, so the list opens on the page that holds its button.
    SetWritten(MakeSaveSlotName(7), 10);
    CScriptedPlayerPort player;
    const Rect slot = SlotButtonRect(7);
    ASSERT_GT(slot.w, 0);
    ClickCentre(slot, host::TimeGetTime() + 200);
    // Needed to end the run: the click on the damaged slot leaves the list open, and nothing else
    // would close it.
    RightClick(host::TimeGetTime() + 2000);
    char name[260] = "untouched";
    EXPECT_FALSE(RunSavedataLoadDialog(name, int(sizeof(name)), 0)) << "the damaged slot is not taken";
    EXPECT_STREQ(name, "untouched");
    // Comparing the whole vector fixes the count as well: one click gives exactly one notice, and
    // the right click that follows adds none.
    EXPECT_EQ(player.notices, std::vector<int>{5019});

    CSavedataLoadDlg dialog;
    dialog.Setup(LoadSetup());
    dialog.SetButtons(-1, 0, -1);
    dialog.Open();
    ASSERT_NE(dialog.m_view, nullptr);
    // The damage is recorded per slot: slot 4, written by the same code and not altered, must stay
    // unmarked.
    EXPECT_EQ(dialog.m_view->GetSlotDamage(7), SaveRefusal::kDamaged);
    EXPECT_EQ(dialog.m_view->GetSlotDamage(4), SaveRefusal::kNone);
    EXPECT_NE(std::string(dialog.m_view->GetSlotButtonText(7)).find("破損"), std::string::npos)
        << "marked, though the newest";
    EXPECT_EQ(std::string(dialog.m_view->GetSlotButtonText(4)).find("破損"), std::string::npos);
    dialog.Close();
}

TEST_F(SavedataLoadDialogTest, ARightClickLoadsNothing)
{
    WriteSlot(0, 0);
    // Changed after the save, so that a load by mistake would show: it would bring back the saved
    // troops in place of 77.
    GetCity(3)->SetTroops(77);
    RightClick(host::TimeGetTime() + 200);
    char name[260] = "untouched";
    EXPECT_FALSE(RunSavedataLoadDialog(name, int(sizeof(name)), 0));
    EXPECT_STREQ(name, "untouched");
    EXPECT_EQ(GetCity(3)->GetTroops(), 77);
}

TEST_F(SavedataLoadDialogTest, APageSlideMovesBothPagesSnapshotsThenShowsTheNewPagesButtons)
{
    CSavedataLoadDlg dialog;
    dialog.Setup(LoadSetup());
    dialog.SetButtons(-1, 0, -1);
    dialog.Open();
    CSavedataLoadView* view = dialog.m_view;
    ASSERT_NE(view, nullptr);
    struct Step {
        float dt;
        int previousX, newX; // slot 0 of page 0 and of page 1, inside the view
        bool sliding;
    };
    // To a higher page the old page leaves to the right while the new one comes in from the left.
    const int x0 = view->m_slot0Rect.x;
    // Both pages move 256 pixels to the right per 0.1 s, with the new page 1024 to the left of the
    // old one. It starts at x0 - 1024, stands at x0 - 768 and x0 - 512 after the first two steps,
    // and would arrive at 0.4 s. The third step ends at 0.5 s, after the slide; its zeros are not
    // compared.
    const Step kSteps[] = {
        {0.1f, x0 + 256, x0 - 768, true},
        {0.1f, x0 + 512, x0 - 512, true},
        {0.3f, 0, 0, false},
    };
    view->SetPage(1);
    for (const Step& step : kSteps) {
        view->Animate(step.dt);
        ASSERT_NE(view->m_snapshots[0], nullptr);
        ASSERT_NE(view->m_snapshots[5], nullptr);
        EXPECT_EQ(view->m_snapshots[0]->IsVisible(), step.sliding);
        EXPECT_EQ(view->m_snapshots[5]->IsVisible(), step.sliding);
        EXPECT_EQ(view->m_slotButtons[5]->IsVisible(), !step.sliding);
        if (step.sliding) {
            // One pixel either way is allowed for, because the position is computed from
            // fractional seconds.
            EXPECT_NEAR(view->m_snapshots[0]->GetRect().x, step.previousX, 1);
            EXPECT_NEAR(view->m_snapshots[5]->GetRect().x, step.newX, 1);
            EXPECT_EQ(view->m_snapshots[6]->GetRect().y, view->m_slotButtons[6]->GetRect().y) << "each keeps its y";
        }
    }
    EXPECT_EQ(view->IsSlidePending(), 0);
    dialog.Close();
}

} // namespace
