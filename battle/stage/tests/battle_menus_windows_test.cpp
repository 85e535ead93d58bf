// The function menu, the pause, the HUD's windows, the command slots, the totals, the focus card and the minimap.
#include "battle/sim/battle_field.h"
#include "battle/stage/tests/battle_menus_fixture.h"
#include "host/window.h"
#include "platform/main_window.h"

namespace {

// The pixels of r that differ between two frames drawn on the back buffer.
int CountChangedPixels(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, const Rect& r)
{
    // Both frames are indexed with the back buffer's current pitch, in pixels, so they must have
    // been taken at the same screen size. Nothing clips r: it has to lie inside the frame, and
    // neither vector may be empty.
    const size_t pitch = size_t(GetDisplayManager()->GetBackBuffer()->Pitch());
    int n = 0;
    for (int y = r.y; y < r.y + r.h; ++y) {
        for (int x = r.x; x < r.x + r.w; ++x) {
            // The comparison adds 1 for a pixel that differs in any of its 32 bits, so a slight
            // change of shade counts as much as a new picture.
            n += a[size_t(y) * pitch + size_t(x)] != b[size_t(y) * pitch + size_t(x)];
        }
    }
    return n;
}

// The function menu, centred on the screen, and the middle of its button b: the buttons stand 50
// pixels apart from (47, 24).
Rect FunctionMenuRect()
{
    // The size is read on each call, so the rectangle follows the screen in use. On a 640 x 480
    // screen it starts at ((640 - kWidth) / 2, (480 - kHeight) / 2), with the division rounding
    // towards zero.
    CQorvuDisplayManager* display = GetDisplayManager();
    return Rect{(display->GetScreenWidth() - CBtlKinouWin::kWidth) / 2,
                (display->GetScreenHeight() - CBtlKinouWin::kHeight) / 2, CBtlKinouWin::kWidth, CBtlKinouWin::kHeight};
}

// Gives screen coordinates that can go straight to the mouse input. Button 2, for example, is at
// (menu.x + 147, menu.y + 144), and button 4 is 100 pixels lower.
std::pair<int, int> FunctionMenuButton(int button)
{
    const Rect menu = FunctionMenuRect();
    return {menu.x + 47 + 100, menu.y + 24 + 50 * button + 20};
}

} // namespace

// Starts from an empty table because the fixture's own windows would otherwise take up places.
// Five windows then fit, and the sixth registration returns 0 without disturbing the five.
TEST_F(BattleMenusTest, SixthMovableWindowIsRefused)
{
    ResetBtlWindowTable();
    CBtlMoveWindow windows[6];
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(RegisterBtlWindow(&windows[i]), 1);
    }
    EXPECT_EQ(RegisterBtlWindow(&windows[5]), 0);
    // The order becomes 0, 2, 3, 4, 1. Priority follows the place in that order, 0x500 + 0x100 *
    // place: window 0 keeps 0x500, window 2 moves down from the third place to the second (0x600),
    // and window 1 at place 4 gets 0x900.
    BringBtlWindowToFront(&windows[1]);
    EXPECT_EQ(GetBtlWindowInOrder(4), &windows[1]);
    EXPECT_EQ(windows[1].m_priority, 0x900u);
    EXPECT_EQ(windows[0].m_priority, 0x500u);
    EXPECT_EQ(windows[2].m_priority, 0x600u);
    // The table holds pointers to the local array, so it has to be emptied before the array goes
    // out of scope.
    ResetBtlWindowTable();
}

// A hidden battle button stays deaf whatever turns it on (the other of a zoom pair shares its
// place), and gets back what it would take once it is shown again.
TEST_F(BattleMenusTest, AHiddenBattleButtonTakesNoInputUntilItIsShownAgain)
{
    // Reads the flag bit itself, because the bit is what changes when the button is hidden or
    // shown.
    auto takes = [](const CBtlButton& b) { return (b.m_flags & ViewFlags::kTakesInput) != 0; };
    CView parent;
    CBtlButton b;
    ASSERT_EQ(b.Create(7, Rect{0, 0, 40, 20}, &parent, ovgl::GetRootAllocator()), 1);
    EXPECT_TRUE(takes(b));
    b.SetVisible(0);
    EXPECT_FALSE(takes(b));
    // Turning the look off and on again is the sequence that could hand the input flag back by
    // mistake. The button has to remember the wish and apply it at SetVisible(1).
    b.SetEnabledLook(0);
    b.SetEnabledLook(1); // enabled again while hidden: still deaf
    EXPECT_FALSE(takes(b));
    b.SetInputEnabled(1);
    EXPECT_FALSE(takes(b));
    b.SetVisible(1);
    EXPECT_TRUE(takes(b));
    // Disabled while hidden: shown again it stays deaf.
    b.SetVisible(0);
    b.SetEnabledLook(0);
    b.SetVisible(1);
    EXPECT_FALSE(takes(b));
    // Hidden with its parent, shown with it.
    b.SetEnabledLook(1);
    // Only the parent is hidden here, and the button's own SetVisible is not called. The flag
    // still has to drop and come back, so the parent's change must reach its children.
    parent.SetVisible(0);
    EXPECT_FALSE(takes(b));
    parent.SetVisible(1);
    EXPECT_TRUE(takes(b));
    b.ReleaseSprite();
}

// Once the question is answered and its plate gone, the menu's "戻る" is clicked.
bool s_backClicked = false;
// Polled as the clicking player's clickOther callback while the modal menu runs. It returns false
// until the moment is right, then queues one move and one click and returns true. Reset
// s_backClicked before each run, or the menu waits for a click that does not come.
bool BackAfterTheQuestion()
{
    CQorvuDisplayManager* display = GetDisplayManager();
    const ClickingPlayer& player = GetClickingPlayer();
    // Waits until a question has been recorded, its scripted answer is used up, no yes/no window
    // holds the input and no input is pending. A click sent earlier could land on the question
    // instead of the menu.
    if (display == nullptr || player.questions.empty() || !player.answers.empty() || s_backClicked ||
        dynamic_cast<const CYNWindow*>(display->GetInputRoot()) != nullptr || host::headless::PendingInputCount() > 0) {
        return false;
    }
    // Set before the input is queued, so later polls of the same run return false and do not add a
    // second click.
    s_backClicked = true;
    const auto [x, y] = FunctionMenuButton(4);
    // The move comes first and the click 10 ms later, so that the pointer already stands on the
    // button when the press arrives.
    host::headless::PushMouseMove(x, y, host::TimeGetTime());
    host::headless::PushClick(x, y, host::TimeGetTime() + 10);
    return true;
}

// Runs the real modal menu once per case with its input queued in advance. Case one clicks "戻る"
// directly, case two refuses the question and relies on BackAfterTheQuestion to get out, and case
// three ends the menu through its yes.
TEST_F(BattleMenusTest, FunctionMenuChoicesByClick)
{
    struct Case {
        int button;
        bool answer;
        int32_t result;
        std::vector<int> questions;
        bool ended;
    };
    const Case cases[] = {
        {4, false, CBtlKinouWin::kResultBack, {}, false},        // "戻る" changes nothing
        {2, false, CBtlKinouWin::kResultBack, {5021}, false},    // no: the menu stays, then back
        {2, true, CBtlKinouWin::kResultStartMenu, {5021}, true}, // the battle ends at once
    };
    for (const Case& c : cases) {
        // A plain assignment, not an OR: it also wipes the kBattleEnded bit, so that a result from
        // one case cannot pass for the next one's.
        State().flags = kBattleEndChecksArmed;
        GetBattleTallies().gameAbandoned = 0;
        ClickingPlayer& player = InstallClickingPlayer();
        // A case without a question gets no answer. The list of questions then stays empty, and
        // BackAfterTheQuestion keeps returning false.
        if (!c.questions.empty()) {
            player.answers = {c.answer};
        }
        s_backClicked = false;
        player.clickOther = &BackAfterTheQuestion;
        const auto [x, y] = FunctionMenuButton(c.button);
        // The input is stamped 20 and 30 ms ahead of the present clock, because
        // RunBattleFunctionMenu does not return until the menu ends. The idle clock step lets that
        // time arrive while the loop waits.
        const uint32_t t = host::TimeGetTime();
        host::headless::SetIdleClockStep(1);
        host::headless::PushMouseMove(x, y, t + 20);
        host::headless::PushClick(x, y, t + 30);
        EXPECT_EQ(RunBattleFunctionMenu(m_scene), c.result) << c.button;
        std::vector<std::string> expected;
        // Questions are recorded as texts, so the message id of the case is turned into its text
        // before the comparison.
        for (int id : c.questions) {
            expected.push_back(QuestionTexts({id})[0]);
        }
        EXPECT_EQ(player.questions, expected) << c.button;
        // An empty list proves that the scripted answer was really consumed, and that the result
        // did not come about without the question.
        EXPECT_TRUE(player.answers.empty()) << c.button;
        EXPECT_EQ((State().flags & kBattleEnded) != 0, c.ended) << c.button;
        EXPECT_EQ(GetBattleTallies().gameAbandoned, c.ended ? 1 : 0) << c.button;
        EXPECT_EQ(m_display->GetInputRoot(), nullptr) << "the input is given back";
    }
    // The present observer belongs to the host and not to this test, so it is taken off before
    // another test draws frames.
    host::headless::SetPresentObserver(nullptr);
}

// While it runs the menu is on screen: its framed page over the whole of its rectangle and its
// five buttons on it.
TEST_F(BattleMenusTest, TheFunctionMenuShowsItsPageAndButtonsWhileItRuns)
{
    // Static, so that the captureless hook below can fill it without capturing anything.
    static std::vector<uint32_t> s_open;
    // The hook runs at the click on the settings button, while the menu is still on screen, which
    // makes it the place to take the picture of the open menu. Returning 0 stands for a cancelled
    // dialog: the menu stays, and the second click ends it.
    ScriptedUi().settings = [] {
        s_open = DrawnFrame();
        return 0;
    };
    const Rect menu = FunctionMenuRect();
    const auto at = FunctionMenuButton;
    host::headless::SetIdleClockStep(1);
    // Both clicks are queued on one timeline: settings at t + 30, then "戻る" at t + 70.
    const uint32_t t = host::TimeGetTime();
    const auto [x, y] = at(1);
    host::headless::PushMouseMove(x, y, t + 20);
    host::headless::PushClick(x, y, t + 30);
    const auto [bx, by] = at(4);
    host::headless::PushMouseMove(bx, by, t + 60);
    host::headless::PushClick(bx, by, t + 70);
    EXPECT_EQ(RunBattleFunctionMenu(m_scene), CBtlKinouWin::kResultBack);
    // Removed before the first ASSERT, since a failing ASSERT leaves the test at once and the hook
    // would stay installed for the tests that follow.
    ScriptedUi().settings = nullptr;
    // Must hold before the pixels are compared, as CountChangedPixels indexes the saved frame
    // without a bounds check.
    ASSERT_FALSE(s_open.empty());
    const std::vector<uint32_t> closed = DrawnFrame();
    auto changed = [&](const Rect& r) { return CountChangedPixels(s_open, closed, r); };
    // The page: its corners beside the buttons and the strip under the last one.
    EXPECT_GT(changed(Rect{menu.x + 4, menu.y + 4, 30, 30}), 600) << "the page's top left";
    // The patch is 30 x 30 = 900 pixels, so two thirds of it has to differ from the frame without
    // the menu. A few changed pixels from the scene behind would not be enough.
    EXPECT_GT(changed(Rect{menu.x + menu.w - 34, menu.y + menu.h - 34, 30, 30}), 600) << "its bottom right";
    for (int b = 0; b < CBtlKinouWin::kButtons; ++b) {
        // The patch of 180 x 30 = 5400 pixels lies 10 pixels right of and 5 below the button's
        // corner. Button 3, for example, is sampled from (menu.x + 57, menu.y + 179).
        EXPECT_GT(changed(Rect{menu.x + 47 + 10, menu.y + 24 + 50 * b + 5, 180, 30}), 1000) << "button " << b;
    }
}

// Runs the menu twice with the command window dragged away from its place. A cancelled dialog must
// leave it where it was dragged; an accepted one must end the menu and put the windows back in
// their computed places.
TEST_F(BattleMenusTest, SettingsFromTheFunctionMenuEndItWithOkAndLayTheWindowsOutAgain)
{
    static int s_dialogs = 0;
    // The hook reads its answer from here, so one hook serves both passes and the loop only
    // changes the value.
    static int s_ok = 0;
    ScriptedUi().settings = [] {
        ++s_dialogs;
        return s_ok;
    };
    CBtlCommandWindow* player = GetPlayerCommandWindow();
    ASSERT_NE(player, nullptr);
    const int w = m_display->GetScreenWidth();
    const int h = m_display->GetScreenHeight();
    const FieldPoint home = GetCommandWindowPosition(1, w, h);
    const auto at = FunctionMenuButton;
    host::headless::SetIdleClockStep(1);
    for (int ok : {0, 1}) {
        s_dialogs = 0;
        s_ok = ok;
        // A known offset of (+40, -30) from the computed place. It tells "laid out again" from
        // "left alone" in both passes.
        player->MoveXY(home.x + 40, home.y - 30); // the player dragged it away
        const uint32_t t = host::TimeGetTime();
        const auto [x, y] = at(1);
        host::headless::PushMouseMove(x, y, t + 20);
        host::headless::PushClick(x, y, t + 30);
        // With OK the menu ends by itself, so no second click is queued for that pass; it would be
        // left over after the menu is gone.
        if (ok == 0) {
            const auto [bx, by] = at(4); // a cancelled dialog leaves the menu open
            host::headless::PushMouseMove(bx, by, t + 60);
            host::headless::PushClick(bx, by, t + 70);
        }
        // Cleared before each run, so that the heap found afterwards was passed during this run
        // and is not left from the one before.
        ScriptedUi().settingsAllocator = nullptr;
        const int32_t result = RunBattleFunctionMenu(m_scene);
        EXPECT_EQ(s_dialogs, 1) << ok;
        EXPECT_EQ(result, ok != 0 ? CBtlKinouWin::kResultSettings : CBtlKinouWin::kResultBack);
        // The battle's maps and heaps fill the general arena: the dialog is made on the battle's heap.
        EXPECT_EQ(ScriptedUi().settingsAllocator, GetBattleState()->thirdHeap) << ok;
        const FieldPoint now = player->GetAbsolutePosition();
        if (ok != 0) {
            EXPECT_EQ(now.x, home.x) << "the windows are laid out for the screen again";
            EXPECT_EQ(now.y, home.y);
            const FieldPoint menu = GetDelegationMenu()->GetAbsolutePosition();
            // (520, -20) from the window, kept on the screen.
            const int w = GetDisplayManager()->GetScreenWidth();
            const int h = GetDisplayManager()->GetScreenHeight();
            const CBtlIninMenu* built = GetDelegationMenu();
            // On the 640 x 480 headless screen, without margins, home is (0, 316). The wanted
            // place is then (520, 296), and the minimum pulls it back to 640 - m_w and 480 - m_h
            // where the menu would stick out. The outer maximum keeps a menu larger than the
            // screen at 0.
            EXPECT_EQ(menu.x, std::max(0, std::min(home.x + 520, w - built->m_w)));
            EXPECT_EQ(menu.y, std::max(0, std::min(home.y - 20, h - built->m_h)));
        } else {
            EXPECT_EQ(now.x, home.x + 40) << "a cancelled dialog changes nothing";
        }
    }
    ScriptedUi().settings = nullptr;
}

// Follows the picture through its whole life: made hidden with the windows, shown by the pause,
// hidden by a direction and by the menu, centred again by a new layout, and released with the
// windows.
TEST_F(BattleMenusTest, ThePausePictureBreathesWhilePausedAndStandsAsideForDirectionsAndTheMenu)
{
    const CImageSprite& picture = GetPausePicture();
    ASSERT_TRUE(IsPartPresent(picture)) << "made with the windows";
    const int w = m_display->GetScreenWidth();
    const int h = m_display->GetScreenHeight();
    EXPECT_EQ(picture.m_x, (w - picture.m_w) / 2);
    EXPECT_EQ(picture.m_y, (h - picture.m_h) / 2);
    EXPECT_GT(picture.m_w, 0);
    RefreshBattleWindows(16);
    EXPECT_FALSE(picture.IsVisible()) << "hidden until the battle pauses";

    // The first toggle raises the picture's flag at once, although the pause itself takes hold at
    // a turn. The picture therefore does not depend on State().paused here.
    TogglePause(&State());
    ASSERT_EQ(State().pausePictureFlag, 1);
    // Its opacity is a one-second triangle over the last tick time.
    for (uint32_t t : {0u, 250u, 500u, 1750u}) {
        // The opacity comes from this clock and not from the 16 handed to the refresh, so each
        // time can be set directly. 1750 lies 750 ms into the second period and checks that the
        // triangle repeats.
        State().lastTickTime = t;
        RefreshBattleWindows(16);
        EXPECT_TRUE(picture.IsVisible()) << t;
        EXPECT_EQ(int(picture.m_desc.alpha & 0xFFu), GetPausePictureOpacity(t)) << t;
    }
    // A direction holds the scene: the picture steps aside, and comes back after it.
    State().directionRunning = 1;
    RefreshBattleWindows(16);
    EXPECT_FALSE(picture.IsVisible());
    State().directionRunning = 0;
    RefreshBattleWindows(16);
    EXPECT_TRUE(picture.IsVisible());

    // The function menu hides it while it stands, and the paused battle shows it again at once.
    static bool s_shownUnderMenu = true;
    // The flag outlives a run of the test, so it is set again by hand. It starts as true and is
    // combined with each sample by AND, so a final false also proves that at least one sample was
    // taken.
    s_shownUnderMenu = true;
    ClickingPlayer& player = InstallClickingPlayer();
    player.answers = {false};
    s_backClicked = false;
    // Samples the picture while the yes/no question holds the input, that is, while the function
    // menu stands beneath it. It then hands on to BackAfterTheQuestion, which closes the menu once
    // the question is answered.
    player.clickOther = [] {
        if (dynamic_cast<const CYNWindow*>(GetDisplayManager()->GetInputRoot()) != nullptr) {
            s_shownUnderMenu = s_shownUnderMenu && GetPausePicture().IsVisible();
        }
        return BackAfterTheQuestion();
    };
    host::headless::SetIdleClockStep(1);
    const uint32_t t = host::TimeGetTime();
    const auto [x, y] = FunctionMenuButton(2); // the start-menu question, refused; then back
    host::headless::PushMouseMove(x, y, t + 20);
    host::headless::PushClick(x, y, t + 30);
    EXPECT_EQ(RunBattleFunctionMenu(m_scene), CBtlKinouWin::kResultBack);
    EXPECT_EQ(player.questions.size(), 1u);
    EXPECT_FALSE(s_shownUnderMenu) << "hidden under the menu";
    EXPECT_TRUE(picture.IsVisible()) << "the battle is still paused";
    host::headless::SetPresentObserver(nullptr);

    // A new screen layout centres it again; unpaused, it goes.
    const_cast<CImageSprite&>(picture).m_x += 37;
    // The picture was pushed 37 pixels aside just before, so finding it centred proves that the
    // layout call moved it.
    RelayoutBattleWindows();
    EXPECT_EQ(picture.m_x, (w - picture.m_w) / 2);
    State().paused = 1; // the pause took hold at the turn
    // With paused already 1 the toggle works the other way and lifts the pause. Without the
    // assignment before it, this would still be a toggle of a pause not yet in force.
    TogglePause(&State());
    RefreshBattleWindows(16);
    EXPECT_FALSE(picture.IsVisible());
    ReleaseBattleWindows();
    EXPECT_FALSE(IsPartPresent(picture)) << "released with the windows";
}

// Goes through the scene's real input path, unlike the tests that call RunBattleFunctionMenu
// themselves: the key press is delivered by a frame step, and the menu opens from there.
TEST_F(BattleMenusTest, F10OpensTheFunctionMenuAndTabPagesTheCommandWindow)
{
    // F10 on the battle screen, then "スタートメニュー" and yes: the battle ends unapplied.
    State().flags = kBattleEndChecksArmed;
    GetBattleTallies().gameAbandoned = 0;
    ClickingPlayer& player = InstallClickingPlayer();
    player.answers = {true};
    const auto [x, y] = FunctionMenuButton(2);
    const uint32_t t = host::TimeGetTime();
    host::headless::SetIdleClockStep(1);
    host::headless::PushMouseMove(300, 200, t + 5); // keys go to the view under the cursor
    host::headless::PushKey(VK_F10, true, t + 10);
    host::headless::PushKey(VK_F10, false, t + 12);
    // Queued before the menu exists. The time stamps, 30 ms and more after the key press, keep
    // this click for the menu's button.
    host::headless::PushMouseMove(x, y, t + 40);
    host::headless::PushClick(x, y, t + 50);
    // The loop ends as soon as the question has been recorded. The limit of 200 frames turns a
    // menu that does not open into a failed comparison instead of an endless loop.
    for (int i = 0; i < 200 && player.questions.empty(); ++i) {
        FrameStep();
    }
    EXPECT_EQ(player.questions, QuestionTexts({5021}));
    EXPECT_NE(State().flags & kBattleEnded, 0u);
    EXPECT_EQ(GetBattleTallies().gameAbandoned, 1);

    // Tab walks the occupied pages; with one army it stays.
    CBtlCommandWindow* w = GetPlayerCommandWindow();
    ASSERT_NE(w, nullptr);
    host::headless::PushKey(VK_TAB, true);
    host::headless::PushKey(VK_TAB, false);
    FrameStep();
    EXPECT_EQ(w->CurrentPage(), 0);
}

// The minimap's menu button opens the same menu as F10, in a watched battle too: it stands
// centred with its page and buttons, the battle waits under it, "戻る" ends it.
TEST_F(BattleMenusTest, TheMinimapsMenuButtonRunsTheFunctionMenuAsF10Does)
{
    CBtlMiniMapWindow* m = GetBattleMiniMapWindow();
    ASSERT_EQ(m->IsBuilt(), 1);
    m->SetVisible(1);
    // Marks the battle as watched, to show that the button works there too. It is set back to 0
    // further down, before the first ASSERT after the loops.
    State().automatic = 1;
    static std::vector<uint32_t> s_open;
    static bool s_menuRan = false;
    // Taking the frame inside the hook catches the menu while it is open; s_menuRan then tells the
    // loop below that the click arrived.
    ScriptedUi().settings = [] {
        s_open = DrawnFrame();
        s_menuRan = true;
        return 0;
    };
    const Rect menu = FunctionMenuRect();
    const auto at = FunctionMenuButton;
    // The HUD shown again lights every button: the hidden 戻る, which lies under the left half of
    // 機能, takes no click for all that; the click is on that half.
    UpdateHudVisibility(1);
    const Rect r = m->GetButton(CBtlMiniMapWindow::kMenu)->GetAbsoluteRect();
    const Rect back = m->GetButton(CBtlMiniMapWindow::kBack)->GetAbsoluteRect();
    // Checks the premise of the test: the two buttons overlap. If the layout changed and they
    // stood apart, the click would prove nothing about the hidden one.
    ASSERT_LT(r.x, back.x + back.w);
    // Four pixels in from the left edge, which is inside the part shared with the hidden button.
    const FieldPoint press{r.x + 4, r.y + r.h / 2};
    host::headless::SetIdleClockStep(1);
    const uint32_t t = host::TimeGetTime();
    host::headless::PushMouseMove(press.x, press.y, t + 5);
    host::headless::PushClick(press.x, press.y, t + 10);
    const auto [x, y] = at(1);
    host::headless::PushMouseMove(x, y, t + 60);
    host::headless::PushClick(x, y, t + 70);
    const auto [bx, by] = at(4);
    host::headless::PushMouseMove(bx, by, t + 100);
    host::headless::PushClick(bx, by, t + 110);
    // Steps until the settings hook has run, at most 300 frames. The further 50 frames give the
    // click on "戻る" time to end the menu and the input root time to be cleared.
    for (int i = 0; i < 300 && !s_menuRan; ++i) {
        FrameStep();
    }
    for (int i = 0; i < 50; ++i) {
        FrameStep();
    }
    ScriptedUi().settings = nullptr;
    // The hook and the watched mode are both put back before the ASSERT, which would leave the
    // test on failure.
    State().automatic = 0;
    ASSERT_TRUE(s_menuRan) << "the menu's settings button was clicked";
    EXPECT_EQ(m_display->GetInputRoot(), nullptr) << "the menu ended and gave the input back";
    const std::vector<uint32_t> closed = DrawnFrame();
    auto changed = [&](const Rect& r) { return CountChangedPixels(s_open, closed, r); };
    EXPECT_GT(changed(Rect{menu.x + 4, menu.y + 4, 30, 30}), 600) << "the page's top left";
    for (int b = 0; b < CBtlKinouWin::kButtons; ++b) {
        EXPECT_GT(changed(Rect{menu.x + 47 + 10, menu.y + 24 + 50 * b + 5, 180, 30}), 1000) << "button " << b;
    }
}

// Checks the range of plans that enable the button, then the order that a click writes. The
// windows are made again for each plan, because here the plan is given to the button when they are
// created.
TEST_F(BattleMenusTest, PlanButtonIssuesTheSidesPlanOrder)
{
    struct Case {
        int plan;
        bool enabled;
    };
    // Battle plans are 10-19; below or above there are no looks and nothing to use.
    const Case cases[] = {{-1, false}, {9, false}, {20, false}, {10, true}, {19, true}};
    for (const Case& c : cases) {
        State().secretPlan[0] = c.plan;
        ASSERT_EQ(CreateBattleWindows(), 1) << c.plan;
        CBtlCommandWindow* w = GetPlayerCommandWindow();
        EXPECT_EQ((w->GetPlanButton()->m_flags & ViewFlags::kEnabled) != 0, c.enabled) << c.plan;
        EXPECT_NE(GetButtonStateSurface(w->GetPlanButton(), 0), nullptr) << "a look for every plan, or none";
    }
    State().secretPlan[0] = 11;
    ASSERT_EQ(CreateBattleWindows(), 1);
    CBtlCommandWindow* w = GetPlayerCommandWindow();
    BattleOrderQueue* q = GetBattleUnitManager()->delayedQueue;
    const int before = q->writeIndex[0];
    ViewEvent click;
    click.code = kEventClick;
    // The event goes to the window itself rather than through the mouse, so the test does not
    // depend on what covers the button on the small screen.
    click.id = CBtlCommandWindow::kPlanId;
    w->OnEvent(click);
    ASSERT_EQ(q->writeIndex[0], before + 1);
    // writeIndex counts the entries written to the side's ring, so the newest order stands at
    // writeIndex - 1. Its arguments are the side, 0, and the plan, 11.
    const BattleOrder& order = q->rings[0][q->writeIndex[0] - 1];
    EXPECT_EQ(order.kind, kOrderSecretPlan);
    EXPECT_EQ(order.arguments[0], 0);
    EXPECT_EQ(order.arguments[1], 11);
    EXPECT_EQ(w->GetPlanButton()->m_flags & ViewFlags::kEnabled, 0u) << "used once";
    // The other side's window never uses a plan.
    GetBattleCommandWindow(1)->OnEvent(click);
    // The same click event sent to the other window leaves side 0's ring at before + 1, so the
    // count still stems from the first click.
    EXPECT_EQ(q->writeIndex[0], before + 1);
}

TEST_F(BattleMenusTest, NextPageWalksTheArmiesAndTheMenuFollows)
{
    // A second army of side 0 that is not the player's.
    ASSERT_EQ(FillBattleUnitEntryFromPerson(1, m_setup.Entry(6), 0, 2000), 1);
    // The last two arguments are the side and the army: unit 6 joins army 1 of side 0. The windows
    // are then made again so that page 1 is filled from it.
    ASSERT_EQ(AddBattleUnit(6, m_setup.Entry(6), 0, 1), 1);
    ASSERT_EQ(CreateBattleWindows(), 1);
    // On the small headless screen the minimap covers the next-page button.
    GetBattleMiniMapWindow()->SetVisible(0);
    CBtlCommandWindow* w = GetPlayerCommandWindow();
    CBtlIninMenu* menu = GetDelegationMenu();
    EXPECT_EQ(w->PageCount(1), 1);
    ASSERT_NE(w->GetNextPageButton()->m_flags & ViewFlags::kEnabled, 0u) << "two pages hold units";
    EXPECT_TRUE(menu->GetButton(0, 0)->TakesInput());

    Click(w->GetNextPageButton());
    EXPECT_EQ(w->CurrentPage(), 1);
    EXPECT_EQ(menu->m_page, 1);
    // The menu follows the window to page 1 but offers no choice there, since that army is not the
    // player's. Its buttons take input again when the window returns to page 0.
    EXPECT_FALSE(menu->GetButton(0, 0)->TakesInput()) << "another's army: nothing to decide";
    Click(w->GetNextPageButton());
    EXPECT_EQ(w->CurrentPage(), 0) << "round to the first occupied page";
    EXPECT_TRUE(menu->GetButton(0, 0)->TakesInput());
}

TEST_F(BattleMenusTest, HiddenHudTakesTheWindowsAndTheOpenMenu)
{
    CBtlCommandWindow* w = GetPlayerCommandWindow();
    CBtlIninMenu* menu = GetDelegationMenu();
    ASSERT_NE(w, nullptr);
    menu->SetVisible(1);
    ShowBattleHud(0);
    EXPECT_FALSE(w->IsVisible());
    EXPECT_FALSE(GetBattleCommandWindow(1)->IsVisible());
    EXPECT_FALSE(menu->IsVisible());
    // The second hide finds the menu already hidden. If it stored that as the menu's state, the
    // following show would leave the menu closed.
    ShowBattleHud(0); // twice hidden: still remembered as open
    ShowBattleHud(1);
    EXPECT_TRUE(w->IsVisible());
    EXPECT_TRUE(menu->IsVisible());
    // Closing through this call differs from being hidden with the HUD: it also ends the
    // remembered open state, so the next hide and show does not bring the menu back.
    CloseDelegationMenu();
    ShowBattleHud(0);
    ShowBattleHud(1);
    EXPECT_FALSE(menu->IsVisible()) << "a closed menu stays closed";
}

// The duel window and the cut-ins hide the HUD: the totals and the minimap go with it and come
// back only when they were shown.
TEST_F(BattleMenusTest, HiddenHudTakesTheTotalsAndTheMinimap)
{
    CBtlTotalInfoWindow* totals = GetBattleTotalWindow();
    CBtlMiniMapWindow* minimap = GetBattleMiniMapWindow();
    ASSERT_NE(totals->IsBuilt(), 0);
    ASSERT_NE(minimap->IsBuilt(), 0);
    // Both are shown explicitly first, because the HUD restores what was visible when it was
    // hidden.
    totals->SetVisible(1);
    minimap->SetVisible(1);
    ShowBattleHud(0);
    EXPECT_FALSE(totals->IsVisible());
    EXPECT_FALSE(minimap->IsVisible());
    ShowBattleHud(1);
    EXPECT_TRUE(totals->IsVisible());
    EXPECT_TRUE(minimap->IsVisible());
    // Hidden by itself before the HUD goes, so the following show must bring back the totals
    // alone.
    minimap->SetVisible(0);
    ShowBattleHud(0);
    ShowBattleHud(1);
    EXPECT_TRUE(totals->IsVisible());
    EXPECT_FALSE(minimap->IsVisible()) << "a minimap not shown stays hidden";
}

namespace {

// Five units in the player's army: one page of slots to reorder.
class CommandSlotsTest : public BattleMenusTest {
protected:
    void SetUp() override
    {
        // Has to be set before the base SetUp runs, because the fixture builds the player's army
        // there. The page count below confirms that five units were made.
        m_playerUnits = 5;
        BattleMenusTest::SetUp();
        m_window = GetPlayerCommandWindow();
        ASSERT_NE(m_window, nullptr);
        ASSERT_EQ(m_window->PageCount(0), 5);
    }
    // Slot index at each display position 0..4 of page 0.
    std::vector<int> Order() const
    {
        // Lists slots by position, the reverse of DisplayPosition(slot). An order of 0, 1, 4, 2, 3
        // means that slot 4 stands at position 2.
        std::vector<int> order;
        for (int p = 0; p < 5; ++p) {
            order.push_back(m_window->SlotAtPosition(p));
        }
        return order;
    }
    // The point is not the middle across: dx counts from the slot's left edge and chooses the
    // half. The tabs below show a step of 58 pixels a slot, so 10 lies in the left half and 40 in
    // the right. The 30 is the height within the slot.
    FieldPoint SlotCentre(int position, int dx) const
    {
        const FieldPoint at = m_window->GetAbsolutePosition();
        const FieldPoint p = m_window->GetSlotPosition(position);
        return FieldPoint{at.x + p.x + dx, at.y + p.y + 30};
    }
    CBtlCommandWindow* m_window = nullptr;
};

} // namespace

// The expected values follow two curves around 100, with d = value - 100: rising gives (20000 - d
// * d) * 128 / 20000 and falling gives d * d * 128 / 20000. At 200 and falling this is 10000 * 128
// / 20000 = 64, where the rise takes over.
TEST(UnitSlotPulse, PulseAlphaFollowsTheSharedCounter)
{
    struct Case {
        int value, rising, alpha;
    };
    const Case cases[] = {
        {100, 1, 128}, // the top of a rise
        {100, 0, 0},   // the bottom of a fall
        {0, 1, 64},    // d = -100: (20000 - 10000) x 128 / 20000
        {0, 0, 64},    {200, 0, 64},
    };
    for (const Case& c : cases) {
        // The counter is shared by the whole program, so it is reset before each case and once
        // more at the end, to leave no half-finished pulse to other tests.
        ResetSelectionPulse();
        GetSelectionPulse().value = c.value;
        GetSelectionPulse().rising = c.rising;
        EXPECT_EQ(BtlUnitSlot::GetPulseAlpha(128), c.alpha) << c.value << "/" << c.rising;
    }
    ResetSelectionPulse();
}

// Digits come back with the units first. A single digit stands in the middle at 48; two digits
// stand around it, at 50 for the units and 44 for the tens.
TEST(UnitSlotPulse, TacticCostDigitPlaces)
{
    DigitPlace d[2];
    ASSERT_EQ(GetTacticCostDigits(9, d), 1);
    EXPECT_EQ((std::pair{d[0].digit, d[0].x}), (std::pair{9, 48}));
    ASSERT_EQ(GetTacticCostDigits(12, d), 2);
    EXPECT_EQ((std::pair{d[0].digit, d[0].x}), (std::pair{2, 50})) << "units right";
    EXPECT_EQ((std::pair{d[1].digit, d[1].x}), (std::pair{1, 44})) << "tens left";
}

TEST(SideGaugeFlash, FlashPicturesByClock)
{
    struct Case {
        int row, j, clock, rising, image;
    };
    // The table fits pictures of 100 ms that start at 500 for row 0 and 600 for row 1, 100 ms
    // later for each j, with a boundary belonging to the earlier picture; rising adds 16. Row 1, j
    // 3, clock 1400: the start is 900, 1400 ends the fifth window, so 2778 + 16 + 4.
    const Case cases[] = {
        {0, 0, 499, 0, -1},
        {0, 0, 500, 0, 2772},
        {0, 0, 600, 0, 2772}, // the first window holds both ends
        {0, 0, 601, 0, 2773},
        {0, 0, 1100, 0, 2777},
        {0, 0, 1101, 0, -1},
        {0, 2, 700, 1, 2788},
        {1, 0, 600, 0, 2778},
        {1, 0, 1600, 0, 2787},
        {1, 3, 1400, 1, 2778 + 16 + 4},
        {1, 3, 1900, 1, 2787 + 16}, // the last spark of the row
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BtlSideGauge::FlashSpriteImage(c.row, c.j, c.clock, c.rising), c.image)
            << c.row << "/" << c.j << " at " << c.clock;
    }
    // Each entry is the clock, the rising flag and the expected picture. Here too the boundary
    // belongs to the earlier picture: 500 still shows the first one, 501 the next, and after 800
    // there is none.
    const int pips[][3] = {{0, 0, 2561}, {500, 0, 2561}, {501, 0, 2562}, {800, 1, 2569}, {801, 0, -1}};
    for (const auto& p : pips) {
        EXPECT_EQ(BtlSideGauge::FlashPipImage(p[0], p[1]), p[2]) << p[0];
    }
    // -1 means that no glow picture is used. The other three checks show that the picture grows
    // with the count by steps and not by one picture a point.
    EXPECT_EQ(BtlSideGauge::GlowImage(0), -1);
    EXPECT_EQ(BtlSideGauge::GlowImage(2), 2558);
    EXPECT_EQ(BtlSideGauge::GlowImage(3), 2559);
    EXPECT_EQ(BtlSideGauge::GlowImage(6), 2560);
}

TEST_F(BattleMenusTest, SideGaugePointChangesFlash)
{
    BtlSideGauge& g = GetPlayerCommandWindow()->Gauge();
    ASSERT_EQ(g.built, 1);
    struct Case {
        int before, after, state;
    };
    // The middle case sets the same count again with animation: that flashes as a fall. A rise
    // needs a count that is really higher than the one before.
    const Case cases[] = {
        {4, 3, BtlSideGauge::kFalling}, {4, 4, BtlSideGauge::kFalling}, {4, 5, BtlSideGauge::kRising}};
    for (const Case& c : cases) {
        // Sets the starting count without animation, so that the flash checked below comes from
        // the second call alone.
        g.SetPointCount(c.before, 0);
        EXPECT_EQ(g.flashState, BtlSideGauge::kNoFlash) << "without animation only the count";
        g.SetPointCount(c.after, 1);
        EXPECT_EQ(g.flashState, c.state) << c.before << " -> " << c.after;
        EXPECT_EQ(g.heldPoints, c.after);
        // One millisecond past the two seconds, so the flash must be over after a single step.
        g.Animate(2001);
        EXPECT_EQ(g.flashState, BtlSideGauge::kNoFlash) << "a flash ends after two seconds";
    }
    g.SetPointCount(0, 0);
    g.Animate(16);
    EXPECT_FALSE(g.glow.IsVisible()) << "no points, no glow";
}

TEST_F(BattleMenusTest, SlotShowsTroopsThenMorale)
{
    CBtlCommandWindow* w = GetPlayerCommandWindow();
    BtlUnitSlot& slot = w->Slot(0);
    ASSERT_FALSE(slot.IsEmpty());
    ASSERT_NE(slot.faceButton, nullptr);
    EXPECT_EQ(slot.faceButton->m_id, CBtlCommandWindow::kFirstFaceId);
    EXPECT_EQ(slot.background.m_x, 118) << "the first slot of the player window";
    CUnitFormation& u = *slot.unit;
    // The slot decides between troops and morale during Refresh, so the control flag and the
    // visibility bit are set before it.
    u.interfaceFlags |= kUiPlayerControlled;
    GetBattleUnitManager()->visibilityMasks[0] |= 1u << u.slot; // the player sees his own units
    w->Refresh(16);
    EXPECT_EQ(slot.troopsShown, 1);
    EXPECT_EQ(slot.moraleShown, 0);
    // Zero troops is the condition that switches the slot over to morale. The value is changed on
    // the unit, and the slot takes it up at the next Refresh.
    u.troops = 0;
    u.morale = 730;
    w->Refresh(16);
    EXPECT_EQ(slot.troopsShown, 0);
    EXPECT_EQ(slot.moraleShown, 1) << "without troops the morale shows";
    // The other window's slot never shows the enemy's troops.
    BtlUnitSlot& enemy = GetBattleCommandWindow(1)->Slot(0);
    ASSERT_FALSE(enemy.IsEmpty());
    // A slot of the other window has no tactic button, and its face carries -1 as press sound: the
    // viewer cannot give orders through it.
    EXPECT_EQ(enemy.tacticButton, nullptr);
    EXPECT_EQ(enemy.troopsShown, 0);
    EXPECT_EQ(enemy.faceButton->m_pressSound, -1);
}

// Over a unit's face its slot shows what the unit does, and nothing while it only waits.
TEST_F(BattleMenusTest, SlotShowsWhatItsUnitDoes)
{
    CBtlCommandWindow* w = GetPlayerCommandWindow();
    BtlUnitSlot& slot = w->Slot(0);
    ASSERT_FALSE(slot.IsEmpty());
    CUnitFormation& u = *slot.unit;
    // One bit for each unit slot in the mask of side 0. Without it the marker could stay hidden
    // merely because the unit is not seen.
    GetBattleUnitManager()->visibilityMasks[0] |= 1u << u.slot;
    u.flags &= ~uint32_t(kUnitMoving);
    w->Refresh(16);
    EXPECT_FALSE(slot.actionMarker.IsVisible()) << "it waits: nothing to show";
    u.flags |= kUnitMoving;
    w->Refresh(16);
    // 2718 is also the picture the focus card uses for a unit on the move, so the slot and the
    // card agree.
    EXPECT_EQ(slot.actionMarkerImage, 2718);
    // Compared with the slot's own visibility instead of true: a slot that is itself hidden must
    // not show a marker.
    EXPECT_EQ(slot.actionMarker.IsVisible(), slot.visible != 0);
    EXPECT_EQ(slot.actionMarker.m_w, 18);
    u.flags &= ~uint32_t(kUnitMoving);
    w->Refresh(16);
    EXPECT_FALSE(slot.actionMarker.IsVisible());
}

// A unit sent home waits there in the battle: its face in the command window selects it, as the
// camp does; a unit out of the battle is not selected.
TEST_F(BattleMenusTest, AUnitWaitingAtHomeIsSelectedByItsFace)
{
    CBtlCommandWindow* w = GetPlayerCommandWindow();
    BtlUnitSlot& slot = w->Slot(0);
    ASSERT_FALSE(slot.IsEmpty());
    CUnitFormation& u = *slot.unit;
    u.interfaceFlags |= kUiPlayerControlled;
    // The unit has no troops and is withdrawn, yet it remains in the battle. The ASSERT on its
    // action code makes sure that the test really looks at a waiting unit.
    u.troops = 0;
    WithdrawToHeadquarters(u, 0);
    ASSERT_EQ(u.ActionCode(), kActionWithdrawn);
    w->SelectSlotUnit(0, 0);
    EXPECT_NE(u.interfaceFlags & kUiSelected, 0u);
    // The last argument 1 asks for the tab's behaviour: a group already selected is cleared, and
    // the call returns 0. On line with this, the check also leaves the unit unselected.
    EXPECT_EQ(w->SelectGroup(w->GroupOf(0), 0, 1), 0) << "already selected: the tab clears it";

    // Cleared by hand, so that a missing selection below cannot be explained by, or hidden by,
    // what the earlier steps left behind.
    u.interfaceFlags &= ~uint32_t(kUiSelected);
    u.flags |= kUnitOutOfBattle;
    w->SelectSlotUnit(0, 0);
    EXPECT_EQ(u.interfaceFlags & kUiSelected, 0u);
    // With 0 as the last argument there is no clearing by a second click, so the 0 returned here
    // means that nobody in the group could be selected.
    EXPECT_EQ(w->SelectGroup(w->GroupOf(0), 0, 0), 0);
}

TEST_F(BattleMenusTest, LeaderWhoLeftEmptiesTheSlot)
{
    CBtlCommandWindow* w = GetPlayerCommandWindow();
    ASSERT_FALSE(w->Slot(0).IsEmpty());
    // The slot is not emptied when the flag is set. Refresh notices the flag, clears the slot and
    // lowers the page's count.
    w->Slot(0).unit->flags |= kUnitLeaderKilled;
    w->Refresh(16);
    EXPECT_TRUE(w->Slot(0).IsEmpty());
    EXPECT_EQ(w->PageCount(0), 0);
    w->Refresh(16); // an empty slot is left alone
    // After the slot is emptied the lookup for the unit finds no face, so callers have to cope
    // with a null surface.
    EXPECT_EQ(w->FindFaceSurfaceOfUnit(0), nullptr);
}

// The starting state that the tests below build on: position, slot and group numbers are the same.
// A tab over one slot is 58 + 6 = 64 pixels wide, and the tab of an unused slot exists but is
// hidden.
TEST_F(CommandSlotsTest, EveryUnitStartsInAGroupOfItsOwn)
{
    EXPECT_EQ(Order(), (std::vector<int>{0, 1, 2, 3, 4}));
    for (int s = 0; s < 5; ++s) {
        EXPECT_EQ(m_window->GroupOf(s), s);
        ASSERT_NE(m_window->GetTab(s), nullptr);
        EXPECT_TRUE(m_window->GetTab(s)->IsVisible()) << "tab " << s;
        EXPECT_EQ(m_window->GetTab(s)->m_w, 64);
    }
    EXPECT_FALSE(m_window->GetTab(5)->IsVisible()) << "no sixth unit";
}

TEST_F(CommandSlotsTest, DroppingAFaceReordersTheGroup)
{
    struct Case {
        int from, onto, dx;
        std::vector<int> order;
    };
    // The dragged slot is taken out first and then put in beside the slot that was hit. Dragging 0
    // to the left half of position 2 leaves 1, 2, 3, 4 and inserts it before slot 2, which gives
    // 1, 0, 2, 3, 4.
    const Case cases[] = {
        {4, 2, 10, {0, 1, 4, 2, 3}}, // left half of position 2: before it
        {4, 2, 40, {0, 1, 2, 4, 3}}, // right half: after it
        {0, 2, 10, {1, 0, 2, 3, 4}}, // from the left, before position 2 lands on 1
        {0, 2, 40, {1, 2, 0, 3, 4}},
    };
    for (const Case& c : cases) {
        // Builds the whole fixture again, as every case assumes the starting order. The drop point
        // has to be computed after that, because SetUp also replaces m_window.
        TearDown();
        SetUp();
        const FieldPoint at = SlotCentre(c.onto, c.dx);
        m_window->DropSlot(c.from, at.x, at.y);
        EXPECT_EQ(Order(), c.order) << c.from << " onto " << c.onto << " +" << c.dx;
        // At the start slot, position and group share a number, so the group of the slot hit at
        // position c.onto is c.onto.
        EXPECT_EQ(m_window->GroupOf(c.from), c.onto) << "it joins the group of the slot hit";
    }
    // The joined group's tab covers both, the dragged one's own tab is gone.
    EXPECT_EQ(m_window->GetTab(2)->m_w, 58 * 2 + 6);
    // These last checks depend on the final case of the table: slot 0 was dropped behind slot 2,
    // so group 2 holds two slots (58 * 2 + 6 = 122 pixels) and group 0 is empty.
    EXPECT_FALSE(m_window->GetTab(0)->IsVisible());
}

TEST_F(CommandSlotsTest, DropOutsideLeavesALoneSlotAndSplitsAGroup)
{
    // A point outside every slot. For a slot that is alone in its group there is nothing to split
    // off, so the order stays.
    m_window->DropSlot(3, -100, -100);
    EXPECT_EQ(Order(), (std::vector<int>{0, 1, 2, 3, 4})) << "alone in its group: nothing changes";
    const FieldPoint on = SlotCentre(1, 40);
    m_window->DropSlot(3, on.x, on.y); // 3 joins group 1 after slot 1
    ASSERT_EQ(Order(), (std::vector<int>{0, 1, 3, 2, 4}));
    m_window->DropSlot(3, -100, -100);
    // Group 3 became empty when slot 3 joined group 1, and groups 0, 1, 2 and 4 are still in use,
    // so 3 is the lowest free number. The slot also moves behind the last position.
    EXPECT_EQ(m_window->GroupOf(3), 3) << "the lowest empty group";
    EXPECT_EQ(Order(), (std::vector<int>{0, 1, 2, 4, 3})) << "after the last position";
}

TEST_F(CommandSlotsTest, ADirectionLetsGoOfADraggedFaceWhereTheCursorIsAndItsEndForgetsOne)
{
    // The directions are created first and then bound to the battle's second heap; the end of the
    // test releases and destroys them in the opposite order.
    ASSERT_NE(CreateDirections(), nullptr);
    ASSERT_EQ(BindDirectionsToHeap(GetBattleState()->secondHeap), 1);
    // Presses the face directly, 10 pixels inside its corner. An ASSERT in a lambda leaves the
    // lambda and not the test, so later steps still run if the drag does not start.
    auto beginDrag = [&](int slot) {
        CView* face = m_window->Slot(slot).faceButton;
        ASSERT_NE(face, nullptr);
        const Rect at = face->GetAbsoluteRect();
        InputMessage press;
        press.x = at.x + 10;
        press.y = at.y + 10;
        face->OnLButtonDown(press);
        ASSERT_EQ(IsFaceDragRunning(), 1);
    };
    // Moves the cursor without sending a message, because the code that ends the drag asks for the
    // cursor's position itself. SetCursorPos wants screen coordinates, hence the conversion from
    // the client area.
    auto putCursor = [](FieldPoint client) {
        host::Point p{client.x, client.y};
        host::ClientToScreen(GetMainWindow(), &p);
        host::SetCursorPos(p.x, p.y);
    };
    // A direction begins while the face of slot 4 is held over the left half of position 2.
    beginDrag(4);
    putCursor(SlotCentre(2, 10));
    ResetDirectionQueue();
    ASSERT_EQ(QueueDirection(kDirectionWait, 0, 200, 0, 0), 1);
    // Starting the queued wait direction ends the drag as a drop: slot 4 lands before slot 2, just
    // as in the plain drop test.
    RunDirections(10);
    EXPECT_EQ(IsFaceDragRunning(), 0) << "no drag outlives the start of a direction";
    EXPECT_EQ(Order(), (std::vector<int>{0, 1, 4, 2, 3})) << "let go where the cursor stood";
    // The battle comes back: a drag still held is forgotten, not dropped.
    beginDrag(0);
    putCursor(SlotCentre(3, 40));
    // Called directly on one direction. The cursor stands over a valid place, so the unchanged
    // order shows that the drag was discarded and not dropped.
    GetDirectionManager()->directions[kDirectionArrest]->ResumeScene();
    EXPECT_EQ(IsFaceDragRunning(), 0);
    EXPECT_EQ(Order(), (std::vector<int>{0, 1, 4, 2, 3}));
    // The windows going away let go of it too.
    beginDrag(0);
    putCursor(SlotCentre(3, 40));
    // Hiding the HUD drops the face at the cursor. Position 3 holds slot 2 at this point, so slot
    // 0 leaves 1, 4, 2, 3 and goes in behind slot 2: 1, 4, 2, 0, 3.
    ShowBattleHud(0);
    EXPECT_EQ(IsFaceDragRunning(), 0);
    EXPECT_EQ(Order(), (std::vector<int>{1, 4, 2, 0, 3}));
    ShowBattleHud(1);
    // Runs the wait direction to its end before the directions are released, with at most ten
    // steps of 100.
    for (int k = 0; k < 10 && AreDirectionsPending() != 0; ++k) {
        RunDirections(100);
    }
    ReleaseDirections();
    DestroyDirections();
}

TEST_F(CommandSlotsTest, AFaceLetGoOnItsOwnSlotStaysInItsGroup)
{
    const FieldPoint on = SlotCentre(1, 40);
    m_window->DropSlot(3, on.x, on.y); // group 1 = slots 1 and 3
    ASSERT_EQ(Order(), (std::vector<int>{0, 1, 3, 2, 4}));
    // Beside the face but inside its own slot: a hit on itself, not a drop outside every slot.
    for (const int dx : {2, 40}) {
        // The position is looked up on each pass. Slot 3 stands at position 2 here; a drop taken
        // as outside would move it to group 3 and to the last position.
        const FieldPoint own = SlotCentre(m_window->DisplayPosition(3), dx);
        m_window->DropSlot(3, own.x, own.y);
        EXPECT_EQ(m_window->GroupOf(3), 1) << dx;
        EXPECT_EQ(Order(), (std::vector<int>{0, 1, 3, 2, 4})) << dx;
    }
}

TEST_F(CommandSlotsTest, AFaceClickDropsTheRoutesTheLastSelectionLeft)
{
    for (int s = 0; s < 5; ++s) {
        m_window->Slot(s).unit->interfaceFlags |= kUiPlayerControlled;
    }
    // A unit of the last selection still holds the route its waypoints laid out.
    CUnitFormation& routed = *m_window->Slot(2).unit;
    routed.flags |= kUnitHasPlayerRoute;
    // The route belongs to a unit whose side the player commands. The ASSERT makes sure of this,
    // so that the cleared flag below is a result of the selection rule.
    ASSERT_NE(State().playerSideMask >> (routed.side & 1) & 1u, 0u);
    // Selecting slot 0 has to clear the route of slot 2, although that unit is neither the old nor
    // the new choice in this test.
    m_window->SelectSlotUnit(0, 0);
    EXPECT_NE(m_window->Slot(0).unit->interfaceFlags & kUiSelected, 0u);
    EXPECT_EQ(routed.flags & kUnitHasPlayerRoute, 0u) << "the unused waypoints are dropped with the route";
}

TEST_F(CommandSlotsTest, AThirdQuickFaceClickTakesTheCameraToTheUnitUnlessAnotherClickCameBetween)
{
    ResetCommandWindowClicks();
    BattleCamera& camera = GetBattleCamera();
    // Sends the event to the window and then moves the clock on by 50 ms, so that the clicks
    // follow one another quickly enough to count as a double click.
    const auto click = [this](int32_t id) {
        ViewEvent e;
        e.code = kEventClick;
        e.id = id;
        m_window->OnEvent(e);
        host::headless::AdvanceClock(50);
    };
    const int32_t face = m_window->Slot(0).faceButton->m_id;
    struct Case {
        std::vector<int32_t> clicks;
        bool moves;
    };
    const Case cases[] = {
        {{face, face, face}, true},                                  // recorded, flagged, a double click
        {{face, face}, false},                                       // the second only sets the flag
        {{face, face, CBtlCommandWindow::kNextPageId, face}, false}, // any other click clears it
        {{face, face, CBtlCommandWindow::kFirstTabId, face}, false},
    };
    for (const Case& c : cases) {
        ResetCommandWindowClicks();
        // Without this the lock-on started by the first case would still be in the camera and the
        // cases after it would appear to move.
        CancelCameraMove(camera);
        // Gives the window a last click that is not the face, so the first face click of the case
        // is a fresh one.
        click(CBtlCommandWindow::kNextPageId); // a click elsewhere first
        for (const int32_t id : c.clicks) {
            click(id);
        }
        EXPECT_EQ(camera.scripted.kind == kCameraMoveLockOnUnit, c.moves) << c.clicks.size();
        if (c.moves) {
            // The camera stores the unit's slot in the battle, which need not be the same as its
            // slot in the window.
            EXPECT_EQ(camera.scripted.unitSlot, m_window->Slot(0).unit->slot);
        }
    }
    CancelCameraMove(camera);
}

TEST_F(CommandSlotsTest, NumberKeysOnTheBattleScreenSelectAGroupOnceTheBattleHasStarted)
{
    for (int s = 0; s < 5; ++s) {
        m_window->Slot(s).unit->interfaceFlags |= kUiPlayerControlled;
    }
    // Goes to the battle scene, not to the command window: the scene decides whether commands are
    // accepted yet and passes the key on as a group number, '1' being group 0.
    auto key = [this](int vk) {
        ViewEvent e;
        e.code = kEventKeyDown;
        e.id = vk;
        m_scene->OnEvent(e);
    };
    auto selected = [this](int slot) { return (m_window->Slot(slot).unit->interfaceFlags & kUiSelected) != 0; };
    m_scene->State().notStarted = 1;
    key('1');
    EXPECT_FALSE(selected(0)) << "no commands before the opening has ended";
    m_scene->State().notStarted = 0;
    key('1');
    EXPECT_TRUE(selected(0));
    key('2');
    EXPECT_FALSE(selected(0)) << "another group's key selects that group alone";
    EXPECT_TRUE(selected(1));
    key('7');
    // '7' would be group 6, which a page of five units does not have. The key is ignored, and the
    // previous selection remains instead of being cleared.
    EXPECT_TRUE(selected(1)) << "there is no seventh group";
}

TEST_F(BattleMenusTest, ThePlanButtonStaysDeadForAPlayerWhoLeadsNoMainArmy)
{
    BattleState& s = State();
    s.notStarted = 0;
    CBtlCommandWindow* w = GetPlayerCommandWindow();
    ASSERT_NE(w->GetPlanButton(), nullptr);
    // The same button is switched on by hand for each army and then given time. With army 0 it
    // stays on; with army 1 a tick of the battle must switch it off.
    for (const int army : {0, 1}) {
        SCOPED_TRACE(army);
        s.playerArmy = army;
        w->SetPlanButtonEnabled(1);
        // The clocks are reset after the switch of army, and three frames of 100 ms follow, so
        // that at least one tick falls into the loop.
        ResetBattleClocks(&s);
        const int ticks = s.tickCount;
        for (int frame = 0; frame < 3; ++frame) {
            host::headless::AdvanceClock(100);
            BattleFrameStep(0);
        }
        // Without a tick the button would keep its state for either army, and the comparison below
        // would be worthless.
        ASSERT_GT(s.tickCount, ticks);
        EXPECT_EQ((w->GetPlanButton()->m_flags & ViewFlags::kEnabled) != 0, army == 0);
    }
}

TEST_F(CommandSlotsTest, OnlyAHeldCtrlMakesANumberKeyPutTheSelectionIntoTheGroup)
{
    for (int s = 0; s < 5; ++s) {
        m_window->Slot(s).unit->interfaceFlags |= kUiPlayerControlled;
    }
    m_scene->State().notStarted = 0;
    auto key = [this](int vk) {
        ViewEvent e;
        e.code = kEventKeyDown;
        e.id = vk;
        m_scene->OnEvent(e);
    };
    // Ctrl pressed and let go before the key: the key only selects group 2.
    m_window->Slot(4).unit->interfaceFlags |= kUiSelected;
    // A press and a release before the key. If the press were remembered instead of the key's
    // present state being read, the next key would move slot 4 into group 2.
    host::headless::SetKeyDown(VK_CONTROL, true);
    host::headless::SetKeyDown(VK_CONTROL, false);
    key('3');
    EXPECT_EQ(m_window->GroupOf(4), 4);
    EXPECT_NE(m_window->Slot(2).unit->interfaceFlags & kUiSelected, 0u);
    EXPECT_EQ(m_window->Slot(4).unit->interfaceFlags & kUiSelected, 0u);
    // Held: the selection joins the group.
    m_window->Slot(4).unit->interfaceFlags |= kUiSelected;
    // The key state has to be down while the event is handled, so it is released only after key()
    // has returned.
    host::headless::SetKeyDown(VK_CONTROL, true);
    key('3');
    host::headless::SetKeyDown(VK_CONTROL, false);
    EXPECT_EQ(m_window->GroupOf(4), 2);
}

TEST_F(CommandSlotsTest, GroupKeysAndTabsSelect)
{
    for (int s = 0; s < 5; ++s) {
        m_window->Slot(s).unit->interfaceFlags |= kUiPlayerControlled;
    }
    const FieldPoint on = SlotCentre(0, 40);
    m_window->DropSlot(1, on.x, on.y); // group 0 = slots 0 and 1
    // Returns 1 when the group has been selected and 0 when the second tab click cleared it. Slot
    // 2 is checked as well, to show that the selection ends at the group's border.
    EXPECT_EQ(m_window->SelectGroup(0, 0, 1), 1);
    EXPECT_NE(m_window->Slot(0).unit->interfaceFlags & kUiSelected, 0u);
    EXPECT_NE(m_window->Slot(1).unit->interfaceFlags & kUiSelected, 0u);
    EXPECT_EQ(m_window->Slot(2).unit->interfaceFlags & kUiSelected, 0u);
    EXPECT_EQ(m_window->SelectGroup(0, 0, 1), 0) << "a second tab click";
    EXPECT_EQ(m_window->Slot(0).unit->interfaceFlags & kUiSelected, 0u) << "clears the group";

    // Ctrl + 6 on a page of five does nothing; Ctrl + 3 puts the selection into group 2.
    m_window->Slot(4).unit->interfaceFlags |= kUiSelected;
    // The argument counts from 0, so 5 is the sixth group. A page of five units has none, and slot
    // 4 keeps its group.
    m_window->AssignSelectionToGroup(5);
    EXPECT_EQ(m_window->GroupOf(4), 4);
    m_window->AssignSelectionToGroup(2);
    EXPECT_EQ(m_window->GroupOf(4), 2);
    // Group 2 holds slot 2 at position 2, so slot 4 goes to position 3 and slot 3 moves on to
    // position 4.
    EXPECT_EQ(m_window->DisplayPosition(4), m_window->DisplayPosition(2) + 1) << "after the group's last member";
}

TEST_F(CommandSlotsTest, RemovedUnitClosesUpItsGroup)
{
    // A group of three at positions 0-2; the unit at 0 leaves.
    for (int s : {1, 2}) {
        // Slot 1 is dropped behind position 0 and joins group 0; slot 2 is then dropped behind
        // position 1, which belongs to group 0 by now. The order of the loop matters for getting
        // one group of three.
        const FieldPoint on = SlotCentre(s - 1, 40);
        m_window->DropSlot(s, on.x, on.y);
    }
    ASSERT_EQ(m_window->GroupOf(2), 0);
    m_window->Slot(0).unit->flags |= kUnitLeaderCaptured;
    // The removal happens in Refresh. The positions behind the gap move up by one, and the group
    // keeps number 0 although the slot of that number is now empty.
    m_window->Refresh(16);
    EXPECT_EQ(m_window->DisplayPosition(1), 0);
    EXPECT_EQ(m_window->DisplayPosition(2), 1);
    EXPECT_EQ(m_window->PageCount(0), 4);
    EXPECT_EQ(m_window->GetTab(0)->m_w, 58 * 2 + 6) << "the tab is redrawn around the two left";
    // The position in the order is not enough: the slot's pictures must have been moved too, so
    // slot 1 is now drawn where slot 0 stood.
    EXPECT_EQ(m_window->Slot(1).background.m_x, m_window->GetSlotPosition(0).x);
}

TEST_F(BattleMenusTest, TotalsWindowSpeedAndPauseControls)
{
    CBtlTotalInfoWindow* t = GetBattleTotalWindow();
    ASSERT_EQ(t->IsBuilt(), 1);
    EXPECT_EQ(t->GetAbsolutePosition().x, 0) << "no margins on the small headless screen";
    struct Case {
        int speed;
        bool faster, slower;
    };
    // Speed 0 can only go up and speed 2 only down. The state buttons are numbered 0 for the pause
    // and 1 + speed for the rest, so speed 2 shows button 3.
    const Case cases[] = {{0, true, false}, {1, true, true}, {2, false, true}};
    for (const Case& c : cases) {
        SetBattleSpeed(&State(), c.speed);
        t->RefreshSpeedButtons();
        EXPECT_EQ((t->GetFasterButton()->m_flags & ViewFlags::kEnabled) != 0, c.faster) << "speed " << c.speed;
        EXPECT_EQ((t->GetSlowerButton()->m_flags & ViewFlags::kEnabled) != 0, c.slower) << "speed " << c.speed;
        EXPECT_TRUE(t->GetSpeedStateButton(1 + c.speed)->IsVisible()) << "the state button of the speed";
    }
    SetBattleSpeed(&State(), 0);
    t->RefreshSpeedButtons();
    ASSERT_EQ(State().paused, 0);
    // The click does not pause by itself but sets a request. The next lines do by hand what the
    // turn would do, so that the paused look can be tested without running the battle.
    Click(t->GetPauseButton(0));
    EXPECT_EQ(State().pauseRequest, 1) << "the pause button asks for the pause at the next turn";
    State().paused = 1;
    State().pauseRequest = 0;
    t->RefreshSpeedButtons();
    EXPECT_TRUE(t->GetSpeedStateButton(0)->IsVisible()) << "paused";
    EXPECT_TRUE(t->GetPauseButton(1)->IsVisible()) << "the resume button";
    EXPECT_FALSE(t->GetPauseButton(0)->IsVisible());
    // The two directions differ: pausing waits for a turn, while resuming clears the flag within
    // the click.
    Click(t->GetPauseButton(1));
    EXPECT_EQ(State().paused, 0) << "resumed at once";
}

TEST_F(BattleMenusTest, TotalsWindowGaugeMaximumAndMissingValues)
{
    // The fixture has already set the window up. It is released first, so that Setup can be called
    // here with values the test controls.
    ReleaseBattleWindows();
    CBtlTotalInfoWindow* t = GetBattleTotalWindow();
    const int32_t zero = 0;
    EXPECT_EQ(t->Setup(FieldPoint{0, 0}, &zero, &zero, &zero, &zero, nullptr, &m_heaps.heaps.second), 0)
        << "a missing time pointer is refused";
    // The window receives addresses, here those of a local variable, and it outlives the test.
    // That is why ReleaseSprite follows in the same scope.
    ASSERT_EQ(t->Setup(FieldPoint{0, 0}, &zero, &zero, &zero, &zero, &zero, &m_heaps.heaps.second), 1);
    EXPECT_EQ(t->GaugeMaximum(), 1) << "both sides at 0: the maximum is 1";
    t->ReleaseSprite();

    struct Case {
        int value, rising, level;
    };
    // The level swings between 16 and 64. At half of the maximum of 500 a rise is at its top and a
    // fall at its bottom; at 0 both give the middle, 16 + 48 / 2 = 40, so the turn from fall to
    // rise makes no jump.
    const Case cases[] = {{250, 1, 64}, {250, 0, 16}, {0, 1, 40}, {0, 0, 40}};
    for (const Case& c : cases) {
        EXPECT_EQ(CBtlTotalInfoWindow::AttackPulseLevel(PulseCounter{c.value, 500, c.rising}), c.level) << c.value;
    }
}

TEST_F(BattleMenusTest, FocusCardShowsStatusValuesAndRedrawsOnlyANewUnit)
{
    CBtlUnitFocusWindow* f = GetBattleFocusWindow();
    ASSERT_EQ(f->IsBuilt(), 1);
    CUnitFormation* u = GetPlayerCommandWindow()->Slot(0).unit;
    ASSERT_NE(u, nullptr);
    // Three states at once, to check the order of the icons as well as their number: hidden,
    // confused, buffed.
    u->flags |= kUnitHidden | kUnitConfused | kUnitBuffMark;
    // Above the largest value the card shows, so the check below sees the cap of 999 and not the
    // unit's own number.
    u->meleeAttack = 1234;
    f->ShowUnit(u, FieldPoint{10, 20}, 0);
    EXPECT_TRUE(f->IsVisible());
    EXPECT_EQ(f->GetAbsolutePosition().x, 10);
    EXPECT_EQ(f->ShownIconCount(), 3);
    EXPECT_EQ(f->IconImage(0), 2711) << "hidden";
    EXPECT_EQ(f->IconImage(1), 2722) << "confused, which hides the debuff";
    EXPECT_EQ(f->IconImage(2), 2721) << "buffed";
    EXPECT_EQ(f->ShownValue(3), 999) << "capped";
    EXPECT_EQ(f->ValueTint(3), 0x3F3F170Eu) << "a confused unit's attack is tinted down";
    Size size;
    ASSERT_EQ(f->GetSize(&size), 1);
    EXPECT_EQ(size.h, CBtlUnitFocusWindow::kFullHeight);

    // The second call shows the same unit with the compact form. The size has to change while the
    // count of redraws stays, so changing the form alone does not draw the texts again.
    const int redraws = f->RedrawCount();
    f->ShowUnit(u, FieldPoint{10, 20}, 1);
    EXPECT_EQ(f->RedrawCount(), redraws) << "the same unit: name, tactic and skills stay";
    ASSERT_EQ(f->GetSize(&size), 1);
    EXPECT_EQ(size.h, CBtlUnitFocusWindow::kCompactHeight);

    CBtlObjHeadQuarters hq;
    char text[32];
    CBtlUnitFocusWindow::FormatTargetName(&hq, text, sizeof(text));
    EXPECT_STREQ(text, "本陣");
    // No target is a valid input and gives an empty text, so the buffer is still terminated.
    CBtlUnitFocusWindow::FormatTargetName(nullptr, text, sizeof(text));
    EXPECT_STREQ(text, "");
    f->SetVisible(0);
    EXPECT_FALSE(f->IsVisible());
}

// The card is the program's own and the scene the battle's: released, it keeps no way back to the scene.
TEST_F(BattleMenusTest, AReleasedFocusCardLeavesTheScene)
{
    CBtlUnitFocusWindow* f = GetBattleFocusWindow();
    ASSERT_EQ(f->IsBuilt(), 1);
    // Makes sure the card hangs on the scene to begin with; otherwise the null parent after the
    // release would say nothing.
    ASSERT_EQ(f->GetParentView(), m_scene);
    f->ReleaseSprite();
    EXPECT_EQ(f->GetParentView(), nullptr);
    EXPECT_EQ(f->IsBuilt(), 0);
}

// The card's first icon is the unit's action marker when it shows one; the tied icon is for a unit
// a tactic tied to another, not for a charge.
TEST_F(BattleMenusTest, FocusCardLeadsWithTheActionMarkerAndTiesByThePartner)
{
    CBtlUnitFocusWindow* f = GetBattleFocusWindow();
    ASSERT_EQ(f->IsBuilt(), 1);
    CUnitFormation* u = GetPlayerCommandWindow()->Slot(0).unit;
    CUnitFormation* other = GetBattleCommandWindow(1)->Slot(0).unit;
    ASSERT_NE(u, nullptr);
    ASSERT_NE(other, nullptr);
    // Action markers depend on the unit being visible to the player, so this has to hold before an
    // expected marker can be missed.
    ASSERT_TRUE(IsUnitShownToPlayer(u->slot));
    const uint32_t flags = u->flags;
    struct Case {
        const char* what;
        uint32_t flags;
        bool tied;
        std::vector<int> icons;
    };
    const Case cases[] = {
        {"charging", kUnitCharging, false, {}},
        {"tied", 0, true, {2719}},
        {"on the move and hidden", kUnitMoving | kUnitHidden, false, {2718, 2711}},
    };
    // The flags that can produce or change an icon. They are masked out before each case, so the
    // icons come from the case alone and the unit's other flags survive.
    constexpr uint32_t kShown =
        kUnitCharging | kUnitMoving | kUnitHidden | kUnitConfused | kUnitBuffMark | kUnitDebuffMark | kUnitLeaderOnly;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Earlier actions and attackers could add a marker of their own, so both lists are emptied
        // too.
        u->actionStates.Clear();
        u->attackers.Clear();
        u->flags = (u->flags & ~kShown) | c.flags;
        // The charging case sets the flag without a partner and expects no icon, while the tied
        // case sets a partner without the flag. Together they show that the partner decides.
        u->chargePartner = c.tied ? other : nullptr;
        f->ShowUnit(u, FieldPoint{10, 20}, 0);
        std::vector<int> icons;
        for (int k = 0; k < f->ShownIconCount(); ++k) {
            icons.push_back(f->IconImage(k));
        }
        EXPECT_EQ(icons, c.icons);
    }
    // The partner and the flags belong to the fixture's unit, so they are put back before the card
    // is hidden.
    u->chargePartner = nullptr;
    u->flags = flags;
    f->SetVisible(0);
}

TEST_F(BattleMenusTest, FocusCardOfALeaderWithoutATacticShowsNoTactic)
{
    CBtlUnitFocusWindow* f = GetBattleFocusWindow();
    ASSERT_EQ(f->IsBuilt(), 1);
    CUnitFormation* armed = GetPlayerCommandWindow()->Slot(0).unit;
    CUnitFormation* bare = GetBattleCommandWindow(1)->Slot(0).unit;
    ASSERT_NE(armed, nullptr);
    ASSERT_NE(bare, nullptr);
    ASSERT_GE(armed->GetLeaderTactic(), 0);
    // -1 stands for a leader without a tactic. It is set on the unit's entry, since the default
    // officer may have one.
    bare->entry.SetTacticIndex(-1);
    // Counts the pixels whose alpha byte is not 0. A missing surface counts as 0, so the first
    // check, which wants more than 0, also proves that the surface exists.
    const auto inked = [&] {
        const CQorvuSurface* s = f->TacticNameSurface();
        int n = 0;
        for (int y = 0; s != nullptr && y < s->Height(); ++y) {
            for (int x = 0; x < s->Width(); ++x) {
                n += (s->Pixels()[size_t(y) * s->Pitch() + size_t(x)] >> 24) != 0 ? 1 : 0;
            }
        }
        return n;
    };
    // The order is the point of the test: the unit with a tactic comes first, so that its name
    // would still be on the surface if the second call did not clear it.
    f->ShowUnit(armed, FieldPoint{10, 20}, 0);
    ASSERT_GT(inked(), 0) << "the tactic's name is drawn";
    f->ShowUnit(bare, FieldPoint{10, 20}, 0);
    EXPECT_EQ(inked(), 0) << "not the name of the tactic shown before";
}

TEST_F(BattleMenusTest, FaceIdsNameThePageOfArmiesPastFifteen)
{
    // Army 16 of side 1 stands on page 6: its face and tactic ids carry 6, not 16 mod 16 = 0.
    ASSERT_EQ(FillBattleUnitEntryFromPerson(11, m_setup.Entry(100), 0, 2000), 1);
    ASSERT_EQ(AddBattleUnit(20, m_setup.Entry(100), 1, 16), 1);
    ASSERT_EQ(CreateBattleWindows(), 1);
    CBtlCommandWindow* other = GetBattleCommandWindow(1);
    EXPECT_EQ(other->PageCount(6), 1);
    // Slots are numbered through all pages, so the first slot of page 6 is 6 * kSlotsPerPage.
    const BtlUnitSlot& slot = other->Slot(6 * CBtlCommandWindow::kSlotsPerPage);
    ASSERT_FALSE(slot.IsEmpty());
    ASSERT_NE(slot.faceButton, nullptr);
    // Sixteen ids are kept for each page, which gives 0x300 + 0x60 = 0x360 here. Page 0 would give
    // 0x300 and make the click select a unit of another army.
    EXPECT_EQ(slot.faceButton->m_id, 0x300 + 16 * 6);
}

TEST_F(BattleMenusTest, TheBattleMakesItsBalloonAndAnOfficerTileShowsItsUnitCardAboveIt)
{
    CBalloonInfo* balloon = GetBalloonTooltip();
    ASSERT_NE(balloon, nullptr) << "the battle windows make the battle screens' balloon";
    CUnitFormation* unit = GetPlayerCommandWindow()->Slot(0).unit;
    ASSERT_NE(unit, nullptr);
    CCouncilPersonView tile;
    ASSERT_EQ(tile.Create(0x7000, 0x5000, ovgl::GetRootAllocator(), m_scene, Rect{100, 200, 90, 112}), 1);
    // The tile gets its unit before the pointer event, because the balloon is filled from it at
    // that moment.
    tile.SetUnit(unit, 1);
    tile.OnMouseMove(InputMessage{});
    EXPECT_TRUE(balloon->IsVisible());
    EXPECT_EQ(balloon->GetShownKind(), kBalloonUnit);
    // The balloon is compared by address: it points at the entry inside the unit and holds no text
    // of its own here.
    EXPECT_EQ(balloon->m_data[0], static_cast<const void*>(unit->entry.Bytes())) << "the unit's set-up entry";
    const Rect at = tile.GetAbsoluteRect();
    EXPECT_EQ(balloon->m_anchor.x, at.x);
    EXPECT_EQ(balloon->m_anchor.y, at.y - 40);
    tile.OnMouseLeave();
    EXPECT_FALSE(balloon->IsVisible());
    tile.OnMouseMove(InputMessage{});
    // Hides the balloon without the pointer having left the tile, which is the state a direction
    // would find.
    HideFocusAndBalloon(); // a direction starting
    EXPECT_FALSE(balloon->IsVisible());
    tile.SetUnit(nullptr, 1);
    tile.OnMouseMove(InputMessage{});
    EXPECT_FALSE(balloon->IsVisible()) << "an empty tile shows nothing";
    // The tile is a local object, so it is taken off the scene before it goes out of scope.
    m_scene->RemoveChild(&tile);
    tile.ReleaseSprite();

    // Under the pointer the tile, not the council dialog above its content view, takes the hover.
    CView dialog;
    dialog.Place(Rect{0, 0, 640, 480});
    dialog.m_priority = 0x50000;
    CView content;
    content.Place(Rect{64, 40, 512, 400});
    dialog.AddChild(&content);
    CCouncilPersonView hovered;
    ASSERT_EQ(hovered.Create(0x7001, 0x50005, ovgl::GetRootAllocator(), &content, Rect{44, 140, 90, 112}), 1);
    hovered.SetUnit(unit, 1);
    // The tile's corner is at (64 + 44, 40 + 140) = (108, 180) and it is 90 x 112 in size. The
    // point (124, 200) lies in the tile, the content view and the dialog at once, and the
    // innermost one has to win despite the dialog's high priority.
    EXPECT_EQ(FindViewAt(&dialog, FieldPoint{64 + 60, 40 + 160}), &hovered);
    content.RemoveChild(&hovered);
    hovered.ReleaseSprite();
    dialog.RemoveChild(&content);

    ReleaseBattleWindows();
    EXPECT_EQ(GetBalloonTooltip(), nullptr) << "freed with the windows, before the battle's heaps go";
    // A balloon that was there before the battle is the caller's: kept and left in place.
    CreateBalloonTooltip(GetBalloonHolder(), ovgl::GetRootAllocator());
    CBalloonInfo* own = GetBalloonTooltip();
    ASSERT_EQ(CreateBattleWindows(), 1);
    EXPECT_EQ(GetBalloonTooltip(), own);
    ReleaseBattleWindows();
    EXPECT_EQ(GetBalloonTooltip(), own);
    FreeBalloonTooltip(GetBalloonHolder());
}

// A finger dragged over the field through the host's touch input: the battle screen takes it as
// a pan and the view follows the finger (the ground moves with it, so the camera goes the other
// way), and the ended pan is remembered as a touch scroll.
TEST_F(BattleMenusTest, AFingerDraggedOverTheFieldScrollsTheView)
{
    host::headless::SetIdleClockStep(1);
    const int cx = m_display->GetScreenWidth() / 2;
    const int cy = m_display->GetScreenHeight() / 2;
    const BattleCamera& camera = GetBattleCamera();
    // Moves away from the field's edge, as a camera already at its limit could not follow the
    // finger to the left.
    SetCameraPosition(camera.x + 300, camera.y + 300); // room to move
    const int32_t x0 = camera.x, y0 = camera.y;
    ResetCameraScroll();
    host::headless::PushMouseMove(cx, cy); // gestures go to the view under the cursor
    const uint32_t t = host::TimeGetTime();
    host::headless::PushTouch(1, host::TouchPhase::kDown, cx, cy, t + 5);
    // Six moves of 15 pixels, 20 ms apart, from t + 25 to t + 125. The finger travels 90 pixels,
    // all of them to the right, so the vertical position must not change.
    for (int i = 1; i <= 6; ++i) {
        host::headless::PushTouch(1, host::TouchPhase::kMove, cx + 15 * i, cy, t + 5 + 20 * uint32_t(i));
    }
    host::headless::PushTouch(1, host::TouchPhase::kUp, cx + 90, cy, t + 200);
    // Goes on until the input is used up and 400 ms have passed, so that the end of the pan, which
    // comes after the finger is lifted at t + 200, is handled too.
    while (host::headless::PendingInputCount() > 0 || host::TimeGetTime() < t + 400) {
        FrameStep();
        ScrollCameraByMouse(0, 0, 0); // the battle frame's share
    }
    EXPECT_LT(camera.x, x0) << "the finger went right, the view left";
    EXPECT_GE(camera.x, x0 - 90) << "at most the finger's way";
    EXPECT_EQ(camera.y, y0);
    // The two flags are separate: the pan is no longer running, but the fact that one took place
    // is kept.
    EXPECT_EQ(GetCameraScroll().touchScrolling, 0);
    EXPECT_EQ(GetCameraScroll().touchScrolled, 1);
    ResetCameraScroll();
}

TEST_F(BattleMenusTest, ASelectionBegunOnTheFieldFollowsThePointerAcrossTheWindowsAndEndsOnTheirRelease)
{
    BattleState& s = State();
    s.notStarted = 0;
    s.touchOperation = 0;
    ResetCameraScroll();
    CBtlCommandWindow* w = GetPlayerCommandWindow();
    ASSERT_NE(w, nullptr);
    const Rect wr = w->GetAbsoluteRect();
    InputMessage press;
    press.x = wr.x + 300;
    press.y = wr.y - 200; // on the field above the player's window
    // The press goes to the scene, which records it as held. The moves and the release that follow
    // are given to other views.
    m_scene->OnLButtonDown(press);
    ASSERT_EQ(GetBattlePointer().leftHeld, 1);
    // Over the window's frame, then over a face and over the next-page button.
    CView* face = w->Slot(0).faceButton;
    ASSERT_NE(face, nullptr);
    const Rect fr = face->GetAbsoluteRect();
    const Rect nr = w->GetNextPageButton()->GetAbsoluteRect();
    struct Step {
        CView* view;
        int32_t x, y;
    };
    // Each of these views has to pass the move on to the field. Any one that kept it for itself
    // would freeze the rectangle at its border.
    const Step steps[] = {
        {w, wr.x + 200, wr.y + wr.h - 10}, {face, fr.x + 2, fr.y + 2}, {w->GetNextPageButton(), nr.x + 1, nr.y + 1}};
    for (const Step& step : steps) {
        InputMessage move;
        move.x = step.x;
        move.y = step.y;
        step.view->OnMouseMove(move);
        // dragRect[2] and [3] are the width and height from the press point. The first step lies
        // 100 pixels to the left of the press and wr.h + 190 below it, which gives a width of 100:
        // the width is taken without its sign.
        EXPECT_EQ(s.dragRect[3], step.y - press.y) << "the rectangle reaches the pointer";
        EXPECT_EQ(s.dragRect[2], std::abs(step.x - press.x));
    }
    InputMessage release;
    release.x = wr.x + 200;
    release.y = wr.y + wr.h - 10;
    // The release arrives at the window and not at the scene. If it were not passed on, the field
    // would believe that the button is still held.
    w->OnLButtonUp(release);
    EXPECT_EQ(GetBattlePointer().leftHeld, 0) << "let go over the window, the selection ends";
    EXPECT_EQ(s.dragRect[2], 0);
    // A pointer crossing a window with no press held gives the field nothing.
    InputMessage move;
    move.x = wr.x + 10;
    move.y = wr.y + 50;
    w->OnMouseMove(move);
    EXPECT_EQ(s.dragRect[2], 0);
}

TEST_F(BattleMenusTest, ARightClickOnABattleButtonClosesTheCouncilMapAndNothingElse)
{
    CBtlMiniMapWindow* m = GetBattleMiniMapWindow();
    ASSERT_EQ(m->IsBuilt(), 1);
    CBtlUnitFocusWindow* focus = GetBattleFocusWindow();
    InputMessage up;
    up.message = WM_RBUTTONUP;
    // On the battle: nothing happens.
    m->SetVisible(1);
    // The same call is made twice in this test, and only the council state of the map differs in
    // between, so that state has to be what lets the right click close it.
    m->GetButton(CBtlMiniMapWindow::kMenu)->OnRButtonUp(up);
    EXPECT_TRUE(m->IsVisible());
    // As the council map: it closes and the focus card goes with it.
    m->OpenAsCouncilMap();
    // The card is only switched on and checked when it has been built; the rest of the test holds
    // without it.
    if (focus->IsBuilt() != 0) {
        focus->SetVisible(1);
    }
    m->GetButton(CBtlMiniMapWindow::kBack)->OnRButtonUp(up);
    EXPECT_EQ(m->IsCouncilMap(), 0);
    EXPECT_FALSE(m->IsVisible());
    if (focus->IsBuilt() != 0) {
        EXPECT_FALSE(focus->IsVisible());
    }
}

TEST_F(BattleMenusTest, MinimapButtonsBalloonsAndCouncilMap)
{
    CBtlMiniMapWindow* m = GetBattleMiniMapWindow();
    ASSERT_EQ(m->IsBuilt(), 1);
    EXPECT_STREQ(CBtlMiniMapWindow::BalloonText(CBtlMiniMapWindow::kRetreatId), "総退却");
    // The text of one button depends on the battle's state: -1, no army of the player, gives a
    // skip, and a set sample flag gives an abort. Both are put back, because the buttons tested
    // below depend on them too.
    State().playerArmy = -1;
    EXPECT_STREQ(CBtlMiniMapWindow::BalloonText(CBtlMiniMapWindow::kRetreatId), "スキップ");
    State().playerArmy = 0;
    State().sampleFlag = 1;
    EXPECT_STREQ(CBtlMiniMapWindow::BalloonText(CBtlMiniMapWindow::kRetreatId), "中断");
    State().sampleFlag = 0;
    // An id without a text gives null, and not an empty string, so a caller has to check it.
    EXPECT_EQ(CBtlMiniMapWindow::BalloonText(0x20005), nullptr);

    // Mode 0 on the battle: one zoom button, retreat and menu; as the council map: back instead.
    m->SetVisible(1);
    EXPECT_TRUE(m->GetButton(CBtlMiniMapWindow::kRetreat)->IsVisible());
    EXPECT_TRUE(m->GetButton(CBtlMiniMapWindow::kMenu)->IsVisible());
    EXPECT_FALSE(m->GetButton(CBtlMiniMapWindow::kBack)->IsVisible());
    // Two booleans that differ: exactly one of the zoom pair is visible, whichever zoom is set.
    EXPECT_NE(m->GetButton(CBtlMiniMapWindow::kZoomIn)->IsVisible(),
              m->GetButton(CBtlMiniMapWindow::kZoomOut)->IsVisible());
    m->OpenAsCouncilMap();
    EXPECT_TRUE(m->GetButton(CBtlMiniMapWindow::kBack)->IsVisible());
    EXPECT_FALSE(m->GetButton(CBtlMiniMapWindow::kRetreat)->IsVisible());
    EXPECT_FALSE(m->GetButton(CBtlMiniMapWindow::kZoomIn)->IsVisible());
    m->CloseCouncilMap();
    EXPECT_EQ(m->IsCouncilMap(), 0);
    // Closing the council map hides the whole window, so it has to be shown again before the
    // battle's own buttons can be used.
    EXPECT_FALSE(m->IsVisible());
    m->SetVisible(1);

    // The general retreat goes to the player's army at once.
    BattleOrderQueue* q = GetBattleUnitManager()->immediateQueue;
    const int before = q->writeIndex[0];
    ViewEvent click;
    click.code = kEventClick;
    click.id = CBtlMiniMapWindow::kRetreatId;
    m->OnEvent(click);
    ASSERT_EQ(q->writeIndex[0], before + 1);
    // Before the click writeIndex named the next free entry, so the new order stands at
    // rings[0][before]. It is looked for in the immediate queue, not in the delayed one.
    EXPECT_EQ(q->rings[0][before].kind, kOrderWithdraw);
    EXPECT_EQ(q->rings[0][before].arguments[0], 0);
}

TEST_F(BattleMenusTest, TheMinimapsMapIsItsSquareOf192Pixels)
{
    CBtlMiniMapWindow* m = GetBattleMiniMapWindow();
    ASSERT_EQ(m->IsBuilt(), 1);
    const FieldPoint at = m->GetAbsolutePosition();
    const int left = at.x + CBtlMiniMapWindow::kMapPlace.x;
    const int top = at.y + CBtlMiniMapWindow::kMapPlace.y;
    struct Case {
        int dx, dy, on;
    };
    // The square is half open: 0 to 191 are on the map and 192 is already outside. Each wrong
    // value is paired with a valid one, so every edge is tested by itself.
    const Case cases[] = {{0, 0, 1}, {191, 191, 1}, {192, 96, 0}, {96, 192, 0}, {-1, 96, 0}, {96, -1, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(m->IsPointOnMap(FieldPoint{left + c.dx, top + c.dy}), c.on) << c.dx << ", " << c.dy;
    }
    // Its buttons stand one above the window, with the map.
    m->SetWindowPriority(0x700);
    EXPECT_EQ(m->GetButton(CBtlMiniMapWindow::kRetreat)->m_priority, 0x701u);
}

TEST_F(BattleMenusTest, ARightClickOnTheMinimapOrdersTheSidesSelectionThereAndCtrlAddsAWaypoint)
{
    CBtlMiniMapWindow* m = GetBattleMiniMapWindow();
    ASSERT_EQ(m->IsBuilt(), 1);
    m->SetVisible(1);
    State().touchOperation = 0;
    State().playerSideMask = 1;
    CUnitFormation* u = FirstUnitOfSide(0);
    ASSERT_NE(u, nullptr);
    BattleUnitManager* units = GetBattleUnitManager();
    // Adds the counts of both queues, so the test does not depend on which of them takes the
    // order.
    const auto written = [units] { return units->immediateQueue->writeIndex[0] + units->delayedQueue->writeIndex[0]; };
    // Takes the newest order of side 0 from the delayed queue once that has been used, and
    // otherwise from the immediate one. It returns a copy, so call it only after an order has been
    // written.
    const auto last = [units] {
        BattleOrderQueue* q = units->delayedQueue->writeIndex[0] > 0 ? units->delayedQueue : units->immediateQueue;
        return q->rings[0][q->writeIndex[0] - 1];
    };
    const FieldPoint at = m->GetAbsolutePosition();
    InputMessage up;
    up.message = WM_RBUTTONUP;
    up.x = at.x + CBtlMiniMapWindow::kMapPlace.x + 96;
    up.y = at.y + CBtlMiniMapWindow::kMapPlace.y + 96;
    int before = written();
    m->OnRButtonUp(up);
    EXPECT_EQ(written(), before) << "nothing selected: nothing ordered";

    // The selection of the side, whatever the list of the last order held.
    u->interfaceFlags |= kUiPlayerControlled | kUiSelected;
    // Empties the list kept from the last order, so the new order must be built from the units'
    // selected flags.
    units->selectedList.Clear();
    before = written();
    m->OnRButtonUp(up);
    ASSERT_EQ(written(), before + 1);
    EXPECT_EQ(last().kind, kOrderPlayerMove);
    // The first argument is a mask with one bit for each unit slot. A single selected unit in slot
    // 3, for example, gives 8.
    EXPECT_EQ(uint32_t(last().arguments[0]), 1u << u->slot);

    // The click message does not carry the key; its state is read while the click is handled, so
    // it is held just around the call.
    host::headless::SetKeyDown(VK_CONTROL, true);
    before = written();
    m->OnRButtonUp(up);
    host::headless::SetKeyDown(VK_CONTROL, false);
    ASSERT_EQ(written(), before + 1);
    EXPECT_EQ(last().kind, kOrderAddWaypoint) << "Ctrl adds a waypoint, as on the field";
}

TEST_F(BattleMenusTest, TheOnlineSurrenderQuestionIsPolledWhileTheMatchRuns)
{
    // The minimap window of an online match: it holds the yes/no popup.
    CBtlMiniMapWindow* m = GetBattleMiniMapWindow();
    // The popup is made during Setup and depends on the mode, so the window is released, the mode
    // changed, and the window set up again in this order.
    m->ReleaseSprite();
    State().mode = kBattleModeOnline1;
    const FieldPoint place = GetMiniMapWindowPosition(m_display->GetScreenWidth(), m_display->GetScreenHeight());
    ASSERT_EQ(m->Setup(place, State().secondHeap), 1);
    ASSERT_NE(m->GetQuestion(), nullptr);
    m->SetVisible(1);
    BattleOrderQueue* q = GetBattleUnitManager()->delayedQueue;
    ViewEvent retreat;
    retreat.code = kEventClick;
    retreat.id = CBtlMiniMapWindow::kRetreatId;

    // Not in danger: the button is shown but not enabled.
    CAdjustParam* dangerTroops = GetAdjustParamTable()->GetAdjustParam(411);
    CAdjustParam* dangerTime = GetAdjustParamTable()->GetAdjustParam(484);
    // The parameters come from a table shared with the rest of the program, so their values are
    // saved here and written back at the end.
    const int savedTroops = dangerTroops->GetValue();
    const int savedTime = dangerTime->GetValue();
    // With a time limit of 0 and a million left on the clock, the time cannot signal danger. The
    // troops decide alone: 1,000,000 is above 1000, 0 is below it.
    dangerTroops->SetValue(1000);
    dangerTime->SetValue(0);
    State().totalTroops[0] = 1'000'000;
    State().timeLeft = 1'000'000;
    // The button's state is worked out in Update, so a changed total has no effect until it runs.
    m->Update(0);
    EXPECT_EQ(m->GetButton(CBtlMiniMapWindow::kRetreat)->m_flags & ViewFlags::kEnabled, 0u);
    State().totalTroops[0] = 0;
    m->Update(0);
    EXPECT_NE(m->GetButton(CBtlMiniMapWindow::kRetreat)->m_flags & ViewFlags::kEnabled, 0u);

    // Asked: the popup stands beside the message and the battle's input waits; the match runs on.
    m->OnEvent(retreat);
    ASSERT_EQ(m->IsQuestionOpen(), 1);
    EXPECT_EQ(State().modalFlag, 1);
    EXPECT_EQ(IsBattleInputBlocked(&State()), 1);
    const int before = q->writeIndex[0];
    // The question does not block. Update looks for an answer each time it runs and leaves the
    // popup open while there is none.
    m->Update(0);
    EXPECT_EQ(m->IsQuestionOpen(), 1) << "no answer yet";
    m->OnEvent(retreat);
    EXPECT_EQ(q->writeIndex[0], before) << "one question at a time";

    // No: the question ends without an order.
    ViewEvent no;
    // A right click on the popup counts as a no.
    no.code = kEventRightClick;
    m->GetQuestion()->OnEvent(no);
    m->Update(0);
    EXPECT_EQ(m->IsQuestionOpen(), 0);
    EXPECT_EQ(State().modalFlag, 0);
    EXPECT_EQ(q->writeIndex[0], before);

    // Yes: the surrender order for the viewing side, delayed as every order of a match.
    m->OnEvent(retreat);
    ASSERT_EQ(m->IsQuestionOpen(), 1);
    ViewEvent yes;
    yes.code = kEventClick;
    yes.id = CYNWindow::kYesId;
    // The event merely records the answer. The Update after it closes the popup, frees the
    // battle's input and writes the order, so both calls are needed.
    m->GetQuestion()->OnEvent(yes);
    m->Update(0);
    EXPECT_EQ(m->IsQuestionOpen(), 0);
    EXPECT_EQ(State().modalFlag, 0);
    ASSERT_EQ(q->writeIndex[0], before + 1);
    EXPECT_EQ(q->rings[0][before].kind, kOrderSurrender);
    EXPECT_EQ(q->rings[0][before].arguments[0], 0);

    // Released while asked: the popup and the message go with the window.
    m->OnEvent(retreat);
    ASSERT_EQ(m->IsQuestionOpen(), 1);
    // Releasing the window in the middle of a question must also clear modalFlag, or the battle's
    // input would stay blocked with nothing left to answer.
    m->ReleaseSprite();
    EXPECT_EQ(State().modalFlag, 0);
    EXPECT_EQ(GetMessageWindow()->IsMessageOpen(), false);
    State().mode = kBattleModeArmy;
    dangerTroops->SetValue(savedTroops);
    dangerTime->SetValue(savedTime);
}

TEST(MinimapPlaces, BattlePositionsMapOntoTheField)
{
    constexpr int32_t kCell = kPositionUnitsPerCell;
    struct Case {
        int32_t x, y;
        int mx, my;
    };
    // The map shows cells 64 to 191 at 1.5 pixels each: (128 - 64) * 1.5 = 96 and (96 - 64) * 1.5
    // = 48. Cell 191 gives 190.5, cut to 190, while cell 300 gives 354 and is held at 191.
    const Case cases[] = {
        {64 * kCell, 64 * kCell, 0, 0},       // the field's first cell
        {128 * kCell, 96 * kCell, 96, 48},    // 1.5 pixels a cell
        {191 * kCell, 191 * kCell, 190, 190}, // the last cell
        {0, 300 * kCell, 0, 191},             // clamped onto the map
    };
    for (const Case& c : cases) {
        const FieldPoint m = CBtlMiniMapWindow::PositionToMap(BattlePoint{c.x, c.y});
        EXPECT_EQ((std::pair{m.x, m.y}), (std::pair{c.mx, c.my})) << c.x / kCell << "," << c.y / kCell;
    }
    // The way back divides by 1.5 and adds the 64 cells again: 96 / 1.5 + 64 = 128. The point is
    // chosen so that no fraction is lost.
    const BattlePoint back = CBtlMiniMapWindow::MapToPosition(FieldPoint{96, 48});
    EXPECT_EQ(back.x, 128 * kCell);
    EXPECT_EQ(back.y, 96 * kCell);
}

TEST_F(BattleMenusTest, HoveredFaceShowsTheCardUntilTheCursorLeaves)
{
    CBtlCommandWindow* w = GetPlayerCommandWindow();
    GetBattleMiniMapWindow()->SetVisible(0); // it covers part of the small headless screen
    CBtlButton* face = w->Slot(0).faceButton;
    ASSERT_NE(face, nullptr);
    const Rect r = face->GetAbsoluteRect();
    host::headless::PushMouse(WM_MOUSEMOVE, r.x + 10, r.y + 10);
    // A few frames let the queued move reach the display and settle the hovered view. The focus
    // itself is set afterwards by RefreshBattleWindows.
    for (int i = 0; i < 3; ++i) {
        FrameStep();
    }
    RefreshBattleWindows(16);
    EXPECT_EQ(GetBattleUnitManager()->focusedUnit, w->Slot(0).unit);
    EXPECT_TRUE(GetBattleFocusWindow()->IsVisible()) << "the card of the hovered face";
    // A point on the field, off the face. The pointer has to move away for real, since the card
    // follows the hovered view.
    host::headless::PushMouse(WM_MOUSEMOVE, 320, 200);
    for (int i = 0; i < 3; ++i) {
        FrameStep();
    }
    RefreshBattleWindows(16);
    EXPECT_EQ(GetBattleUnitManager()->focusedUnit, nullptr);
    EXPECT_FALSE(GetBattleFocusWindow()->IsVisible()) << "gone with the cursor";
}

TEST_F(BattleMenusTest, AHoveredFaceFocusesWhatItsUnitsActionIsAimedAt)
{
    CBtlCommandWindow* w = GetPlayerCommandWindow();
    GetBattleMiniMapWindow()->SetVisible(0); // it covers part of the small headless screen
    CBtlButton* face = w->Slot(0).faceButton;
    ASSERT_NE(face, nullptr);
    CUnitFormation& mine = *w->Slot(0).unit;
    CUnitFormation* enemy = FirstUnitOfSide(1);
    ASSERT_NE(enemy, nullptr);
    IBtlFocusableObj* headquarters = GetBattleField().GetHeadquartersObject(1);
    ASSERT_NE(headquarters, nullptr);
    const Rect r = face->GetAbsoluteRect();
    // The pointer is placed once and stays on the face through the whole table; the cases change
    // the unit's target and nothing else.
    host::headless::PushMouse(WM_MOUSEMOVE, r.x + 10, r.y + 10);
    for (int i = 0; i < 3; ++i) {
        FrameStep();
    }
    BattleUnitManager* m = GetBattleUnitManager();
    struct Case {
        IBtlFocusableObj* target;
        IBtlFocusableObj* focused;
    };
    const Case cases[] = {{enemy, enemy}, {headquarters, headquarters}, {nullptr, nullptr}};
    for (const Case& c : cases) {
        mine.target = c.target;
        w->Refresh(16);
        EXPECT_EQ(m->focusedUnit, &mine);
        EXPECT_EQ(m->focusedTarget, c.focused);
        // The enemy carries a mark while it is the focused target. The later cases aim elsewhere
        // or at nothing, and check that Refresh takes the mark off again.
        EXPECT_EQ((enemy->flags & kUnitTargetedByFocus) != 0, c.target == enemy);
    }
    // Unhooks the unit from the last target before the fixture is torn down.
    mine.target = nullptr;
}

// The troop bars run their full length on the totals' panel, and their segments join into one
// band under the troop figures (no ticks between them to cut through the digits).
TEST_F(BattleMenusTest, TotalsWindowBarsStayOnItsPanelAsOneBand)
{
    CBtlTotalInfoWindow* t = GetBattleTotalWindow();
    ASSERT_EQ(t->IsBuilt(), 1);
    for (int viewing : {0, 1}) {
        const CBarWithNumber& g = t->Gauge(viewing);
        // The bar's end is counted in the window's own coordinates: the gauge's place, plus the
        // bar's offset within it, plus the full length. It is the longest the bar can get,
        // whatever the troops are.
        EXPECT_LE(g.m_x + g.m_setup.barX + g.m_setup.barLength, t->m_w) << "the bar's end on the panel: " << viewing;
        Rect r{};
        // Returns the sheet that holds the segment's picture and fills r with its place there, so
        // the lookup below adds r.x and r.y to reach pixels of the segment.
        const CQorvuSurface* sheet = FindImageRect(g.m_setup.segmentImage, &r);
        ASSERT_NE(sheet, nullptr) << viewing;
        const auto at = [&](int x, int y) { return sheet->Pixels()[(r.y + y) * sheet->Pitch() + r.x + x]; };
        const int middle = r.h / 2;
        // Takes the middle row and compares the outermost pixels with the centre. Segments laid
        // side by side look like one band when their edges have the centre's colour.
        EXPECT_EQ(at(0, middle), at(r.w / 2, middle)) << "no edge on the segment's left: " << viewing;
        EXPECT_EQ(at(r.w - 1, middle), at(r.w / 2, middle)) << "no edge on the segment's right: " << viewing;
    }
}
