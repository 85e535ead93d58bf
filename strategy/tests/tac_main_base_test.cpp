#include "strategy/screen/tac_main_base.h"

#include <fstream>
#include <iterator>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "blit/surface.h"
#include "game/advisor.h"
#include "game/game.h"
#include "game/game_ports.h"
#include "game/main_screen_control.h"
#include "game/tests/scripted_game_ports.h"
#include "host/clock.h"
#include "host/events.h"
#include "host/headless/headless.h"
#include "host/window.h"
#include "info/tests/clicking_lists.h"
#include "info/tests/scripted_selection_presenter.h"
#include "ovgl/memory_allocator.h"
#include "ovgl/system.h"
#include "sound/tests/heard_sounds.h"
#include "strategy/commands/kensaku.h"
#include "strategy/screen/force_map.h"
#include "strategy/screen/main_screen_port.h"
#include "strategy/screen/main_screen_window.h"
#include "strategy/screen/sub_cmd_win.h"
#include "ui/draw/shared_surfaces.h"
#include "ui/sprite/sprite.h"
#include "ui/tests/display_fixture.h"
#include "ui/tests/scripted_ui_port.h"
#include "ui/text/glyph_font.h"
#include "ui/text/glyph_render.h"
#include "ui/text/text_utils.h"
#include "ui/view/modal_loop.h"
#include "ui/view/view_event.h"
#include "ui/widget/balloon_info.h"
#include "ui/widget/command_dialog.h"
#include "ui/widget/image_button.h"
#include "world/district.h"
#include "world/force.h"
#include "world/person.h"
#include "world/record_bits.h"
#include "world/reference_tables.h"
#include "world/rules/city_distance.h"
#include "world/rules/recruitment.h"
#include "world/tests/world_fixture.h"

namespace {

struct LayoutCase {
    int rect;
    int32_t w, h;
    Rect expected;
};

constexpr LayoutCase kLayoutCases[] = {
    {4, 1024, 576, {-21, -1, 792, 40}}, // negative positions stay
    {2, 1024, 576, {-1, 32, 186, 464}},
    {1, 1280, 720, {956, 363, 308, 384}}, // the middle reference values exactly
    {0, 1920, 1200, {535, 1077, 840, 132}},
    {0, 1600, 900, {375, 777, 840, 132}}, // (320 x 535 + 320 x 215) / 640, (180 x 1077 + 300 x 597) / 480
    {0, 1152, 648, {111, 525, 840, 132}}, // (128 x 8 + 128 x 215) / 256, (72 x 453 + 72 x 597) / 144
    {5, 1280, 720, {0, 0, 0, 0}},         // no such rect: empty, not entry 0
    {-1, 1280, 720, {0, 0, 0, 0}},
};

TEST(MainLayoutTest, RectsInterpolateBetweenReferenceSizes)
{
    for (const LayoutCase& c : kLayoutCases) {
        const Rect r = GetMainLayoutRectFor(c.rect, c.w, c.h);
        EXPECT_EQ(r.x, c.expected.x) << "rect " << c.rect << " at " << c.w;
        EXPECT_EQ(r.y, c.expected.y) << "rect " << c.rect << " at " << c.h;
        EXPECT_EQ(r.w, c.expected.w) << "rect " << c.rect;
        EXPECT_EQ(r.h, c.expected.h) << "rect " << c.rect;
    }
}

TEST(MainLayoutTest, SubMenuPanelTintsAndCommandNumbers)
{
    EXPECT_EQ(CalcSubMenuPanelSize(4).w, 280);
    EXPECT_EQ(CalcSubMenuPanelSize(2).w, 148);
    EXPECT_EQ(CalcSubMenuPanelSize(4).h, 48);
    EXPECT_EQ(BrightenTint(0x40404040u), 0x40707070u);
    EXPECT_EQ(BrightenTint(0x01F0D010u), 0x40FFFF40u); // capped at 255; alpha factor back to 1.0
    EXPECT_EQ(GetMainCommandNumber(MakeControlId(kMainCommandDialogId, 17)), 17);
    EXPECT_EQ(GetMainCommandNumber(MakeControlId(kMainCommandDialogId, 0)), 0);
    EXPECT_EQ(GetMainCommandNumber(MakeControlId(kMainCommandDialogId, 100000)), -1); // the sub-menu panel
    EXPECT_EQ(GetMainCommandNumber(MakeControlId(120, 3)), -1);
}

class MainScreenTest : public DisplayTest {
protected:
    void SetUp() override
    {
        DisplayTest::SetUp();
        InstallScriptedUiPort();
        ResetMainScreenTick();
        m_heard.emplace(QV_DATA_DIR);
        MakeDisplay();
    }
    void TearDown() override
    {
        m_heard.reset(); // before the headless host is reset under its threads
        DestroyMainScreenWindow(&m_holder);
        InstallScriptedUiPort();
        DisplayTest::TearDown();
    }

    CTacMainBase* MakeScreen(int city)
    {
        EXPECT_TRUE(CreateMainScreenWindow(&m_holder, 0, city, 1));
        CTacMainBase* screen = GetMainScreenWindow(&m_holder);
        if (screen != nullptr) {
            screen->ShowControls(1, 1, 1, 1, 1);
            SetMainScreenInputActive(&m_holder, 1);
        }
        return screen;
    }

    static void Send(CTacMainBase* screen, int32_t code, int button)
    {
        ViewEvent event;
        event.code = code;
        event.id = int32_t(MakeControlId(kMainCommandDialogId, button));
        screen->OnEvent(event);
    }

    MainScreenHolder m_holder;
    std::optional<CHeardSounds> m_heard;
};

TEST_F(MainScreenTest, MapMakesItsButtonsAndLeavesOutCityScreenOnes)
{
    CTacMainBase* screen = MakeScreen(3);
    ASSERT_NE(screen, nullptr);
    for (int i : {5, 6, 7, 32}) {
        EXPECT_EQ(screen->m_buttons[i], nullptr) << "button " << i;
    }
    for (int i : {0, 1, 2, 3, 9, 11, 12, 13, 14, 15, 16, 17}) {
        ASSERT_NE(screen->m_buttons[i], nullptr) << "button " << i;
        EXPECT_TRUE(screen->m_buttons[i]->IsVisible()) << "button " << i;
    }
    ASSERT_NE(screen->m_buttons[10], nullptr);
    // Full controls still leave the sub-command buttons hidden: the sub-menu closes at the end.
    for (int i = 18; i <= 31; ++i) {
        EXPECT_FALSE(screen->m_buttons[i]->IsVisible()) << "button " << i;
    }
    EXPECT_EQ(screen->GetButton(33), nullptr); // out of range fails, never entry 0
    EXPECT_EQ(screen->GetButton(-1), nullptr);
    EXPECT_NE(screen->m_heapBlock, nullptr);
}

// The command dialogs build their objects in the screen's working heap: each block must hold any
// object, as the system heap's do (16-byte alignment).
TEST_F(MainScreenTest, TheWorkingHeapAlignsEveryBlockForAnyObject)
{
    CTacMainBase* screen = MakeScreen(3);
    ASSERT_NE(screen, nullptr);
    std::vector<void*> blocks;
    for (size_t size : {1u, 8u, 8u, 24u, 40u, 100u}) {
        void* block = screen->m_heap.Alloc(size, &ovgl::kProgramRecord);
        ASSERT_NE(block, nullptr) << size;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u) << size;
        blocks.push_back(block);
    }
    for (void* block : blocks) {
        screen->m_heap.Free(block);
    }
}

TEST_F(MainScreenTest, EndTurnButtonEndsTheTurnThroughThePoll)
{
    CTacMainBase* screen = MakeScreen(3);
    ASSERT_NE(screen, nullptr);
    MainScreenResult result;
    EXPECT_FALSE(PollMainScreenResult(&m_holder, &result));
    Send(screen, kEventClick, 17);
    ASSERT_TRUE(PollMainScreenResult(&m_holder, &result));
    EXPECT_EQ(result.targetCity, -1);
    EXPECT_EQ(result.rememberedCity, 3);
    EXPECT_EQ(result.screenModeRequest, 0);
    DestroyMainScreenWindow(&m_holder);
    EXPECT_EQ(m_holder.window, nullptr);
}

TEST_F(MainScreenTest, EventsAreIgnoredWithoutInputOrCity)
{
    CTacMainBase* screen = MakeScreen(3);
    ASSERT_NE(screen, nullptr);
    SetMainScreenInputActive(&m_holder, 0);
    Send(screen, kEventClick, 17);
    Send(screen, kEventRightClick, 0);
    EXPECT_EQ(screen->m_leaveRequested, 0);
    SetMainScreenInputActive(&m_holder, 1);
    screen->m_cityIndex = -1;
    Send(screen, kEventClick, 17);
    EXPECT_EQ(screen->m_leaveRequested, 0);
    screen->m_cityIndex = 3;
    Send(screen, kEventClick, 40); // no such command
    Send(screen, kEventClick, 6);
    EXPECT_EQ(screen->m_leaveRequested, 0);
}

TEST_F(MainScreenTest, SubMenuOpensAndAClickOrRightClickClosesIt)
{
    CTacMainBase* screen = MakeScreen(3);
    ASSERT_NE(screen, nullptr);
    Send(screen, kEventClick, 13); // movement
    EXPECT_EQ(screen->m_openSubMenu, 2);
    EXPECT_TRUE(screen->m_buttons[18]->IsVisible());
    EXPECT_TRUE(screen->m_buttons[19]->IsVisible());
    EXPECT_FALSE(screen->m_buttons[20]->IsVisible());
    // A right click with a sub-menu open only closes it, with sound 3.
    Send(screen, kEventRightClick, 0);
    EXPECT_EQ(screen->m_openSubMenu, -1);
    EXPECT_FALSE(screen->m_buttons[18]->IsVisible());
    EXPECT_EQ(screen->m_leaveRequested, 0);
    ASSERT_EQ(m_heard->Cues().size(), 1u);
    EXPECT_EQ(m_heard->Cues()[0], 3);
    // Without one it plays sound 1 and ends the turn.
    Send(screen, kEventRightClick, 0);
    EXPECT_EQ(m_heard->Cues().back(), 1);
    EXPECT_EQ(screen->m_leaveRequested, 1);
    EXPECT_EQ(screen->m_resultCity, -1);
}

TEST_F(MainScreenTest, ClickOnAnotherButtonClosesTheSubMenuFirst)
{
    CTacMainBase* screen = MakeScreen(3);
    ASSERT_NE(screen, nullptr);
    Send(screen, kEventClick, 15); // personnel: four items
    EXPECT_EQ(screen->m_openSubMenu, 1);
    for (int i = 25; i <= 28; ++i) {
        EXPECT_TRUE(screen->m_buttons[i]->IsVisible()) << "button " << i;
    }
    Send(screen, kEventClick, 16); // corps
    EXPECT_EQ(screen->m_openSubMenu, 0);
    EXPECT_FALSE(screen->m_buttons[25]->IsVisible());
    EXPECT_TRUE(screen->m_buttons[22]->IsVisible());
}

TEST_F(MainScreenTest, TurnEndLockKeepsTheTurnGoing)
{
    CTacMainBase* screen = MakeScreen(3);
    ASSERT_NE(screen, nullptr);
    screen->m_turnEndLock = 1;
    screen->UpdateCommandButtons();
    EXPECT_FALSE(screen->m_buttons[17]->HasFlags(ViewFlags::kEnabled));
    Send(screen, kEventClick, 17);
    EXPECT_EQ(screen->m_leaveRequested, 0);
    // Hidden end-of-turn button: no end either.
    screen->m_turnEndLock = 0;
    screen->ShowControls(1, 1, 0, 0, 0);
    Send(screen, kEventClick, 17);
    EXPECT_EQ(screen->m_leaveRequested, 0);
}

// The turn functions' lock given back as 0 hides the tooltip the window left showing, except in
// spectator mode; taking the lock hides nothing.
TEST_F(MainScreenTest, ClearingTheInputLockHidesTheTooltipUnlessSpectating)
{
    CreateBalloonTooltip(ResetBalloonHolder(), ovgl::GetRootAllocator());
    struct BalloonGone {
        ~BalloonGone()
        {
            FreeBalloonTooltip(GetBalloonHolder());
            SetFlowSpectatorMode(0);
        }
    } gone;
    CBalloonInfo* balloon = GetBalloonTooltip();
    ASSERT_NE(balloon, nullptr);
    ASSERT_NE(MakeScreen(3), nullptr);
    CStrategyMainScreen port;
    const struct {
        bool spectating, locked, hidden;
    } cases[] = {{false, false, true}, {false, true, false}, {true, false, false}};
    for (const auto& c : cases) {
        SetFlowSpectatorMode(c.spectating ? 1 : 0);
        ShowBalloonTooltip(Rect{100, 100, 40, 20}, 0, 0, 0, "x");
        ASSERT_TRUE(balloon->IsVisible());
        port.SetInputLock(&m_holder, c.locked);
        EXPECT_EQ(port.GetInputLock(&m_holder), c.locked);
        EXPECT_EQ(!balloon->IsVisible(), c.hidden) << c.spectating << c.locked;
    }
}

TEST_F(MainScreenTest, SecondCreateKeepsTheButtonsAndChangesTheCity)
{
    CTacMainBase* screen = MakeScreen(3);
    ASSERT_NE(screen, nullptr);
    CQorvuNarButton* endTurn = screen->m_buttons[17];
    EXPECT_EQ(screen->Create(7, 1, ovgl::GetRootAllocator()), 1);
    EXPECT_EQ(screen->m_cityIndex, 7);
    EXPECT_EQ(screen->m_buttons[17], endTurn);
}

} // namespace

namespace {

TEST(OneLineHintTest, DefaultTextIsCutAtACharacterAndShownForTheEmptyText)
{
    COneLineHint hint;
    std::string text(253, 'a');
    text += "表"; // bytes 253-254: fits exactly in 255
    hint.SetDefaultText(text.c_str());
    EXPECT_EQ(std::string(hint.GetDefaultText()), text);
    text.insert(0, "a"); // now the two-byte character would end at byte 256
    hint.SetDefaultText(text.c_str());
    EXPECT_EQ(std::string(hint.GetDefaultText()), std::string(254, 'a')); // cut before it, never through it
    hint.SetDefaultText(nullptr);
    EXPECT_STREQ(hint.GetDefaultText(), "");
    // Without a surface nothing is drawn and nothing fails.
    hint.SetText("x");
    hint.SetText(nullptr);
}

} // namespace

TEST_F(MainScreenTest, PanelsAndHintAreMadeAndFollowTheControls)
{
    CTacMainBase* screen = MakeScreen(3);
    ASSERT_NE(screen, nullptr);
    for (int p = 0; p < kMainPanelCount; ++p) {
        ASSERT_NE(screen->m_panelSurfaces[p], nullptr) << p;
        EXPECT_TRUE(screen->m_panelSprites[p]->IsVisible()) << p;
    }
    EXPECT_EQ(screen->m_panelSurfaces[0]->Width(), 792);  // top bar
    EXPECT_EQ(screen->m_panelSurfaces[2]->Height(), 464); // left panel
    EXPECT_TRUE(screen->m_hint.IsVisible());
    // While a dialog is up: everything away but the extra flag's own controls.
    screen->ShowControls(0, 0, 0, 1, 0);
    for (int p = 0; p < kMainPanelCount; ++p) {
        EXPECT_FALSE(screen->m_panelSprites[p]->IsVisible()) << p;
    }
    EXPECT_FALSE(screen->m_hint.IsVisible());
}

// A command's dialog hides the screen while it runs; showing the screen again must not show the
// buttons of every sub-menu nor leave the panels away.
TEST_F(MainScreenTest, AfterACommandDialogOnlyTheControlsShownBeforeComeBack)
{
    CTacMainBase* screen = MakeScreen(3);
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(CreateSharedDecodeSurfaces(ovgl::GetRootAllocator(), Size{1280, 720}, Size{1280, 720}), 1);
    ResetModalLoops();
    host::SendMessage(m_window, WM_ACTIVATE, WA_ACTIVE, 0);
    host::headless::SetIdleClockStep(1);
    CStrategyBaseCmdDialog2 dialog;
    DialogSetup setup;
    InitDialogSetup(&setup);
    setup.allocator = ovgl::GetRootAllocator();
    setup.width = 600;
    setup.height = 300;
    dialog.Setup(setup);
    dialog.m_dialogOptions = CQorvuDialog::kFirstButton | CQorvuDialog::kSecondButton;
    dialog.BuildFrame();
    dialog.CreateButtons();
    const uint32_t at = host::TimeGetTime() + 20;
    host::headless::PushMouse(WM_MOUSEMOVE, 600, 20, 0, at);
    host::headless::PushMouse(WM_RBUTTONDOWN, 600, 20, 0, at + 2);
    host::headless::PushMouse(WM_RBUTTONUP, 600, 20, 0, at + 4);
    EXPECT_EQ(dialog.DoModalOver(screen), 0);
    dialog.DestroyButtons();
    DestroySharedDecodeSurfaces();
    EXPECT_TRUE(screen->IsVisible());
    for (int i = 18; i <= 31; ++i) {
        ASSERT_NE(screen->m_buttons[i], nullptr) << "button " << i;
        EXPECT_FALSE(screen->m_buttons[i]->IsVisible()) << "sub-menu button " << i;
    }
    for (int i : {0, 1, 2, 3, 9, 17}) {
        EXPECT_TRUE(screen->m_buttons[i]->IsVisible()) << "button " << i;
    }
    for (int p = 0; p < kMainPanelCount; ++p) {
        EXPECT_TRUE(screen->m_panelSprites[p]->IsVisible()) << "panel " << p;
    }
    EXPECT_TRUE(screen->m_hint.IsVisible());
}

TEST_F(MainScreenTest, SubMenuPanelStaysOnTheScreen)
{
    CTacMainBase* screen = MakeScreen(3);
    ASSERT_NE(screen, nullptr);
    ASSERT_NE(screen->m_subMenuPanel, nullptr);
    const FieldPoint nearEdge{100000, 100000};
    screen->OpenSubMenu(1, &nearEdge);
    EXPECT_EQ(screen->IsSubMenuOpen(), 1);
    EXPECT_EQ(screen->m_subMenuPanel->m_w, 280); // four items
    EXPECT_EQ(screen->m_subMenuPanel->m_x + 280, screen->m_w);
    EXPECT_EQ(screen->m_subMenuPanel->m_y + 48, screen->m_h);
    const FieldPoint negative{-5000, -5000};
    screen->OpenSubMenu(2, &negative);
    EXPECT_EQ(screen->m_subMenuPanel->m_x, 0);
    EXPECT_EQ(screen->m_subMenuPanel->m_y, 0);
    EXPECT_EQ(screen->m_subMenuPanel->m_w, 148);
    screen->CloseSubMenu();
    EXPECT_EQ(screen->IsSubMenuOpen(), 0);
    screen->OpenSubMenu(7, nullptr); // no such sub-menu: nothing opens
    EXPECT_EQ(screen->IsSubMenuOpen(), 0);
}

TEST_F(MainScreenTest, CommandsNeedACityOfTheRulersCorps)
{
    ClearWorld();
    BuildSmallWorld();
    CTacMainBase* screen = MakeScreen(0); // the ruler's city
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->m_buttons[12]->HasFlags(ViewFlags::kEnabled)); // military
    EXPECT_TRUE(screen->m_buttons[13]->HasFlags(ViewFlags::kEnabled)); // movement
    // No force has a secret strategy in effect: its status map is refused.
    EXPECT_FALSE(screen->m_buttons[3]->HasFlags(ViewFlags::kEnabled));
    Send(screen, kEventClick, 15); // personnel, at the ruler's city
    EXPECT_TRUE(screen->m_buttons[25]->HasFlags(ViewFlags::kEnabled));
    EXPECT_FALSE(screen->m_buttons[26]->HasFlags(ViewFlags::kEnabled)); // no item to hand out or take back
    screen->m_cityIndex = 3;                                            // force B's city
    screen->UpdateCommandButtons();
    EXPECT_FALSE(screen->m_buttons[12]->HasFlags(ViewFlags::kEnabled));
    EXPECT_FALSE(screen->m_buttons[13]->HasFlags(ViewFlags::kEnabled));
    EXPECT_TRUE(screen->m_buttons[15]->HasFlags(ViewFlags::kEnabled)); // personnel opens anywhere
    Send(screen, kEventClick, 15);
    for (int i = 25; i <= 28; ++i) {
        EXPECT_TRUE(screen->m_buttons[i]->IsVisible()) << i;
        // Salary raises look at the whole force and captive punishment at the ruler's city.
        EXPECT_EQ(screen->m_buttons[i]->HasFlags(ViewFlags::kEnabled), i == 25 || i == 28) << i;
    }
    ClearWorld();
}

struct PickSeen {
    int typeCode = -1;
    std::vector<CObject*> objects;
    int pickForce = -1; // the force the scripted player chooses, -1 none
};
PickSeen s_pick;

PickAnswer RecordPick(const ShownPick& shown)
{
    s_pick.typeCode = shown.typeCode;
    s_pick.objects = shown.objects;
    const CObject* force = GetForce(s_pick.pickForce);
    return shown.Shows(force) ? Mark({force}) : Leave();
}

// Command 0 lists the city's persons: the serving ones, the free, then the captives.
TEST_F(MainScreenTest, TheOfficersButtonListsTheCitysPersons)
{
    ClearWorld();
    BuildSmallWorld();
    s_pick = PickSeen();
    MakeDisplay(1280, 720);
    InstallClickingLists().script = &RecordPick;
    CTacMainBase* screen = MakeScreen(0); // the ruler 0 serving, captive 31
    ASSERT_NE(screen, nullptr);
    Send(screen, kEventClick, 0);
    EXPECT_EQ(s_pick.typeCode, 78);
    EXPECT_EQ(s_pick.objects, (std::vector<CObject*>{GetPerson(0), GetPerson(fixture::kCaptivePerson)}));
    ResetScriptedSelection();
    ClearWorld();
}

// Answers of the yes/no questions the screen asks, by key, in order: 'Y' or 'N'.
void AnswerByKeys(const char* keys)
{
    uint32_t t = host::TimeGetTime();
    for (const char* k = keys; *k != '\0'; ++k) {
        host::headless::PushKey(*k, true, t += 100);
        host::headless::PushKey(*k, false, t += 4);
    }
}

// Command 4 in spectator mode: a no to the first question changes nothing; a yes, a picked force
// and a yes to its confirmation give the player that force.
TEST_F(MainScreenTest, TakingOverAForceInSpectatorModeAsksPicksAndConfirms)
{
    ClearWorld();
    BuildSmallWorld();
    GetForce(fixture::kPlayerForce)->SetPlayer(false);
    SetSpectatorMode(1);
    s_pick = PickSeen();
    s_pick.pickForce = 1;
    MakeDisplay(1280, 720);
    InstallClickingLists().script = &RecordPick;
    ClickingPlayer& player = GetClickingPlayer();
    CTacMainBase* screen = MakeScreen(3);
    ASSERT_NE(screen, nullptr);
    host::SendMessage(m_window, WM_ACTIVATE, WA_ACTIVE, 0);
    host::headless::SetIdleClockStep(1);

    player.answers = {false};
    Send(screen, kEventClick, 4);
    EXPECT_EQ(s_pick.typeCode, -1) << "no list after a no";
    EXPECT_EQ(IsSpectatorMode(), 1);
    EXPECT_FALSE(GetForce(1)->IsPlayer());

    ResetModalLoops();
    player.answers = {true, true};
    Send(screen, kEventClick, 4);
    EXPECT_EQ(s_pick.typeCode, 43);
    EXPECT_EQ(s_pick.objects.size(), 3u) << "every valid force is offered";
    EXPECT_TRUE(GetForce(1)->IsPlayer());
    EXPECT_EQ(IsSpectatorMode(), 0);

    // Outside spectator mode the button does nothing.
    s_pick = PickSeen();
    Send(screen, kEventClick, 4);
    EXPECT_EQ(s_pick.typeCode, -1);
    EXPECT_EQ(player.questions.size(), 3u) << "the take-over twice, its confirmation once";
    ResetScriptedSelection();
    SetSpectatorMode(0);
    ClearWorld();
}

// Command 9 while the force's secret strategy is in effect (the use is refused): message 10176
// asks whether to end it; a yes leaves one month, which the count-down ends at once.
// The council carries out the strategy in effect: its button stands on the bar only while the
// player's force has one, and never on a screen that only shows the situation.
TEST_F(MainScreenTest, TheCouncilButtonShowsOnlyWhileAStrategyIsInEffect)
{
    ClearWorld();
    BuildSmallWorld();
    CForce* player = GetForce(fixture::kPlayerForce);
    GetHisakuTable()->SetCount(20);
    CTacMainBase* screen = MakeScreen(0);
    ASSERT_NE(screen, nullptr);
    ASSERT_NE(screen->m_buttons[10], nullptr);
    EXPECT_FALSE(screen->m_buttons[10]->IsVisible()) << "no strategy in effect";
    EXPECT_FALSE(screen->m_buttons[10]->HasFlags(ViewFlags::kTakesInput));
    EXPECT_TRUE(screen->m_buttons[11]->IsVisible());

    player->SetActiveHisaku(3, 4, false);
    screen->ShowControls(1, 1, 1, 1, 1);
    EXPECT_TRUE(screen->m_buttons[10]->IsVisible()) << "a strategy with months left";
    screen->ShowControls(0, 0, 0, 1, 0);
    EXPECT_FALSE(screen->m_buttons[10]->IsVisible()) << "away while a dialog is up";

    player->SetActiveHisaku(3, 0, false);
    screen->ShowControls(1, 1, 1, 1, 1);
    EXPECT_FALSE(screen->m_buttons[10]->IsVisible()) << "no months left";
    ClearWorld();
}

// The council (command 10) announces its proposals and runs its dialog quietly: the screen takes
// no input until it is over.
TEST_F(MainScreenTest, TheCouncilRunsWhileTheScreenTakesNoInput)
{
    ClearWorld();
    BuildSmallWorld();
    GetHisakuTable()->SetCount(20);
    for (int h = 0; h < 20; ++h) {
        CRecordView record(GetHisakuTable()->RecordBytes(h));
        record.SetWord(0, uint32_t(h));
        record.SetWord(1, 1);
    }
    CForce* player = GetForce(fixture::kPlayerForce);
    player->SetActiveHisaku(3, 4, false);
    player->SetHisakuCarriedOut(false);
    GetDistrict(0)->AddGold(1000 - GetDistrict(0)->GetGold());
    CTacMainBase* screen = MakeScreen(0);
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(CheckKensakuAvailable(0, fixture::kPlayerForce), 1) << "the fixture's council has a proposal";
    host::SendMessage(m_window, WM_ACTIVATE, WA_ACTIVE, 0);
    host::headless::SetIdleClockStep(1);
    static CTacMainBase* s_screen = nullptr;
    static std::vector<int> s_input;
    s_screen = screen;
    s_input.clear();
    host::headless::SetPresentObserver([](host::WindowHandle) {
        s_input.push_back(s_screen->m_inputActive);
        EndModalLoop(); // every wait and the dialog are left at once
    });
    Send(screen, kEventClick, 10);
    host::headless::SetPresentObserver(nullptr);
    ASSERT_FALSE(s_input.empty()) << "the council showed nothing";
    EXPECT_EQ(s_input, std::vector<int>(s_input.size(), 0));
    EXPECT_EQ(screen->m_inputActive, 1) << "input back after the council";
    s_screen = nullptr;
    ClearWorld();
}

TEST_F(MainScreenTest, TheSecretStrategyButtonOffersToEndTheStrategyInEffect)
{
    ClearWorld();
    BuildSmallWorld();
    CForce* player = GetForce(fixture::kPlayerForce);
    GetHisakuTable()->SetCount(20);
    ASSERT_NE(GetHisakuTable()->GetHisaku(3), nullptr);
    GetHisakuTable()->GetHisaku(3)->SetName("離間策");
    CTacMainBase* screen = MakeScreen(0);
    ASSERT_NE(screen, nullptr);
    host::SendMessage(m_window, WM_ACTIVATE, WA_ACTIVE, 0);
    host::headless::SetIdleClockStep(1);
    player->SetActiveHisaku(3, 4, false);
    screen->UpdateCommandButtons();
    EXPECT_TRUE(screen->m_buttons[9]->HasFlags(ViewFlags::kEnabled)) << "enabled while a strategy is in effect";

    AnswerByKeys("N");
    Send(screen, kEventClick, 9);
    EXPECT_EQ(player->GetActiveHisaku(), 3);
    EXPECT_EQ(player->GetActiveHisakuMonths(), 4) << "kept after a no";

    ResetModalLoops();
    AnswerByKeys("Y");
    Send(screen, kEventClick, 9);
    EXPECT_EQ(player->GetActiveHisakuMonths(), 0);
    EXPECT_EQ(player->GetActiveHisaku(), -1) << "ended after a yes";
    EXPECT_EQ(screen->m_leaveRequested, 0);
    ClearWorld();
}

// Command 9 with a strategy to use: the map takes no clicks while the advisor's secret-strategy
// guidance shows and the strategy dialog is open, and takes them again after.
TEST_F(MainScreenTest, TheMapIsDeafWhileTheSecretStrategyGuidanceShowsAndHearsAgainAfter)
{
    ClearWorld();
    BuildSmallWorld();
    GetHisakuTable()->SetCount(20);
    GetHisakuTable()->GetHisaku(3)->SetName("離間策");
    CForce* player = GetForce(fixture::kPlayerForce);
    ASSERT_TRUE(player->AddHisaku(3));
    ASSERT_NE(GetForceAdvisorId(fixture::kPlayerForce), kNoAdvisorId) << "the guidance needs an advisor";
    GetGameOptions().SetAdvisorSetting(0);
    ASSERT_EQ(IsGuidanceShown(8), 0);
    auto* map = dynamic_cast<CForceMap*>(MakeScreen(3));
    ASSERT_NE(map, nullptr);
    host::SendMessage(m_window, WM_ACTIVATE, WA_ACTIVE, 0);
    host::headless::SetIdleClockStep(1);
    ASSERT_TRUE(map->m_regionPieces[0].TakesInput());
    // What the map took while the guidance spoke.
    class CGuidance final : public CScriptedPlayerFlow {
    public:
        void ShowGuideNotice(int speaker, int picture, const WorldNotice& notice) override
        {
            CScriptedPlayerFlow::ShowGuideNotice(speaker, picture, notice);
            mapTookInput.push_back(m_map->m_regionPieces[0].TakesInput());
        }
        CForceMap* m_map = nullptr;
        std::vector<bool> mapTookInput;
    } guidance;
    guidance.m_map = map;
    SetPlayerFlow(&guidance);
    // The strategy dialog is left by a right click.
    const uint32_t at = host::TimeGetTime() + 50;
    host::headless::PushMouse(WM_MOUSEMOVE, 600, 20, 0, at);
    host::headless::PushMouse(WM_RBUTTONDOWN, 600, 20, 0, at + 2);
    host::headless::PushMouse(WM_RBUTTONUP, 600, 20, 0, at + 4);
    Send(map, kEventClick, 9);
    EXPECT_FALSE(guidance.mapTookInput.empty()) << "the guidance was shown";
    EXPECT_EQ(guidance.mapTookInput, std::vector<bool>(guidance.mapTookInput.size(), false));
    EXPECT_TRUE(map->m_regionPieces[0].TakesInput()) << "map input back after the command";
    EXPECT_EQ(IsGuidanceShown(8), 1);
    SetPlayerFlow(nullptr);
    ClearWorld();
}

// A command's dialog may spend gold, food or troops: the panels show what is left once it closes,
// and the reward command draws them again even when its check refuses.
TEST_F(MainScreenTest, ThePanelsAreDrawnAgainAfterACommand)
{
    // The default data's font, so the figures leave pixels.
    std::ifstream in(std::string(QV_DATA_DIR) + "/font/F_FONTJ.qvu", std::ios::binary);
    const std::vector<uint8_t> font{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_TRUE(SetGlyphFontImage(font.data(), font.size())) << "build the data set first";
    CreateGlyphWorkSurfaces(ovgl::GetRootAllocator()); // texts on opaque surfaces go through them
    ClearWorld();
    BuildSmallWorld();
    CTacMainBase* screen = MakeScreen(0);
    ASSERT_NE(screen, nullptr);
    host::SendMessage(m_window, WM_ACTIVATE, WA_ACTIVE, 0);
    host::headless::SetIdleClockStep(1);
    const CQorvuSurface* bar = screen->m_panelSurfaces[0];
    ASSERT_NE(bar, nullptr);
    auto pixels = [bar] {
        return std::vector<uint32_t>(bar->Pixels(), bar->Pixels() + size_t(bar->Pitch()) * size_t(bar->Rows()));
    };
    Send(screen, kEventClick, 15); // personnel
    ASSERT_FALSE(screen->m_buttons[26]->HasFlags(ViewFlags::kEnabled)) << "no item to hand out: refused";
    for (int command : {25, 26, 28, 21}) {
        const std::vector<uint32_t> before = pixels();
        GetDistrict(0)->SetGold(GetDistrict(0)->GetGold() + 11'111);
        ResetModalLoops();
        host::PostQuitMessage(0); // the dialog ends at once
        Send(screen, kEventClick, command);
        EXPECT_NE(pixels(), before) << "command " << command << ": the gold on the bar";
    }
    ResetModalLoops();
    ClearWorld();
    ReleaseGlyphWorkSurfaces();
    ResetGlyphFontState();
}

namespace {

// The owner of a sub-command window: what reached it.
class RecordingOwner : public CView {
public:
    void OnEvent(ViewEvent& event) override { events.push_back(event.id); }
    void ShowNarration(const char* text) override { narration = text; }
    std::vector<int32_t> events;
    std::string narration;
};

ViewEvent SubCmdEvent(int32_t code, int32_t id, int32_t x, int32_t y)
{
    ViewEvent event;
    event.code = code;
    event.id = id;
    event.x = x;
    event.y = y;
    return event;
}

TEST(SubCmdWinTest, SubCommandClicksGoToTheOwnerAndOnlyAClickOutsideOrARightClickCloses)
{
    ResetModalLoops();
    RecordingOwner owner;
    CSubCmdWin window;
    window.m_owner = &owner;
    window.Place(Rect{100, 100, 200, 60});
    struct Case {
        int32_t code, id, x, y;
        bool forwarded, ends;
    };
    const Case cases[] = {
        {kEventClick, int32_t(MakeControlId(kMainCommandDialogId, 18)), 0, 0, true, false},
        {kEventClick, int32_t(MakeControlId(kMainCommandDialogId, 31)), 0, 0, true, false},
        {kEventClick, int32_t(MakeControlId(kMainCommandDialogId, 17)), 150, 120, false, false}, // on its face
        {kEventClick, int32_t(MakeControlId(kMainCommandDialogId, 32)), 50, 120, false, true},   // outside
        {kEventClick, 0, 299, 159, false, false},                                                // last pixel inside
        {kEventClick, 0, 300, 130, false, true},
        {kEventRightClick, 0, 150, 120, false, true},
        {kEventMouseMove, 0, 0, 0, false, false},
    };
    for (const Case& c : cases) {
        owner.events.clear();
        GetModalLoopState().modalEndFlag = 0;
        window.m_result = 5;
        ViewEvent event = SubCmdEvent(c.code, c.id, c.x, c.y);
        window.OnEvent(event);
        EXPECT_EQ(owner.events.size(), c.forwarded ? 1u : 0u) << c.code << " " << c.id << " at " << c.x;
        EXPECT_EQ(GetModalLoopState().modalEndFlag != 0, c.ends) << c.code << " at " << c.x << "," << c.y;
        EXPECT_EQ(window.m_result, c.ends ? -1 : 5);
    }
    window.ShowNarration("移動");
    EXPECT_EQ(owner.narration, "移動");
    window.m_owner = nullptr;
    ViewEvent sub = SubCmdEvent(kEventClick, int32_t(MakeControlId(kMainCommandDialogId, 20)), 0, 0);
    window.OnEvent(sub); // no owner: nothing, no crash
    window.ShowNarration("移動");
    ResetModalLoops();
}

TEST(SubCmdWinTest, ReleaseFreesItsViewsThroughTheirAllocator)
{
    // An allocator of the test's own: the test may run alone, before any engine start-up.
    static std::vector<uint8_t> block(1u << 16);
    ovgl::CMemoryAllocator own;
    own.Initialize(block.data(), block.size(), 4, 4, 16);
    ovgl::IMemoryAllocator* root = &own;
    CSubCmdWin window;
    window.m_viewAllocator = root;
    const size_t before = root->GetLargestFree();
    for (int i = 0; i < 2; ++i) {
        void* block = root->AllocAligned(sizeof(CView), alignof(CView), &ovgl::kProgramRecord);
        ASSERT_NE(block, nullptr);
        window.m_views[i * 2] = new (block) CView();
    }
    RecordingOwner owner;
    window.m_owner = &owner; // views join the window as children while attached
    window.AttachSprites();
    EXPECT_EQ(window.m_views[0]->GetParentView(), &window);
    window.DetachSprites();
    EXPECT_EQ(window.m_views[0]->GetParentView(), nullptr);
    window.m_owner = nullptr;
    window.ReleaseSprite();
    for (CView* view : window.m_views) {
        EXPECT_EQ(view, nullptr);
    }
    EXPECT_EQ(root->GetLargestFree(), before);
}

} // namespace
