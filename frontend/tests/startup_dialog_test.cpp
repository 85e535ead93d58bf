// The start-up pages on the headless host: the design area, the title's transition and the start
// menu's new-game road with its steps replaced.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "blit/surface.h"
#include "frontend/startup/menu_background.h"
#include "frontend/startup/start_menu_dialog.h"
#include "frontend/startup/startup_base_dialog.h"
#include "frontend/startup/startup_confirmation_dialog.h"
#include "frontend/startup/startup_layout.h"
#include "frontend/startup/startup_list_page.h"
#include "frontend/startup/title_dialog.h"
#include "frontend/tests/startup_dialog_parts.h"
#include "host/clock.h"
#include "host/events.h"
#include "host/headless/headless.h"
#include "ovgl/memory_allocator.h"
#include "ovgl/system.h"
#include "sound/tests/heard_sounds.h"
#include "ui/sprite/image_sprite.h"
#include "ui/tests/display_fixture.h"
#include "ui/tests/scripted_ui_port.h"
#include "ui/view/display_manager.h"
#include "ui/view/modal_loop.h"
#include "ui/widget/image_button.h"

namespace {

// The steps installed in SetUp capture nothing, so they reach a test through these file-scope
// variables: they log their calls in s_steps and read their answers from the others. SetUp resets
// all five, so no test sees what an earlier one left behind.
std::vector<std::string> s_steps;
// Given at every call, unlike the two lists below, which are used up from the front. 1 goes on to
// loadScenario as the scenario number; -1 cancels.
int s_scenarioAnswer = 1;
// One answer for each call. Once the list is empty the step answers -1, which counts as a cancel
// and leads back to the scenario, so a test that wants to get past the force must list a valid
// one.
std::vector<int> s_forceAnswers;
// One answer for each call. Once the list is empty the step answers 1, which starts the game, so
// only tests that go back from the confirmation need to fill it.
std::vector<int> s_confirmAnswers;
int s_newOfficers = 0;

// Gives each test a display on the headless host, fresh modal loop state and a start menu whose
// steps answer from the variables above. TearDown puts back the steps, the UI port and the loop
// state before the base class takes down its own part.
class StartupTest : public DisplayTest {
protected:
    void SetUp() override
    {
        DisplayTest::SetUp();
        ResetModalLoops();
        InstallScriptedUiPort();
        m_display = MakeDisplay();
        ASSERT_NE(m_display, nullptr);
        host::SendMessage(m_window, WM_ACTIVATE, WA_ACTIVE, 0);
        // The modal tests queue their clicks for later times and then block in the dialog's loop.
        // The clock has to move on while that loop idles, or the fades would not end and the
        // clicks would not come due.
        host::headless::SetIdleClockStep(16);
        s_steps.clear();
        s_scenarioAnswer = 1;
        s_forceAnswers.clear();
        s_confirmAnswers.clear();
        s_newOfficers = 0;
        // The steps are shared by the whole program, not owned by the fixture, so whatever is
        // replaced here lasts until ResetStartMenuSteps in TearDown.
        StartMenuSteps& steps = GetStartMenuSteps();
        steps.chooseScenario = [](ovgl::IMemoryAllocator*, int fadeMs) {
            // The fade time goes into the log text, so the expected "scenario 250" checks the
            // argument as well as the call.
            s_steps.push_back("scenario " + std::to_string(fadeMs));
            return s_scenarioAnswer;
        };
        steps.loadScenario = [](int n) {
            s_steps.push_back("load " + std::to_string(n));
            return 1;
        };
        steps.chooseForce = [](ovgl::IMemoryAllocator*, int) {
            s_steps.push_back("force");
            // Reads the front before erasing it. With {-1, 40, 2} three calls answer -1, 40 and 2,
            // and a fourth would answer -1 again.
            const int answer = s_forceAnswers.empty() ? -1 : s_forceAnswers.front();
            if (!s_forceAnswers.empty()) {
                s_forceAnswers.erase(s_forceAnswers.begin());
            }
            return answer;
        };
        steps.confirmStart = [](ovgl::IMemoryAllocator*, int, int) {
            s_steps.push_back("confirm");
            const int answer = s_confirmAnswers.empty() ? 1 : s_confirmAnswers.front();
            if (!s_confirmAnswers.empty()) {
                s_confirmAnswers.erase(s_confirmAnswers.begin());
            }
            return answer;
        };
        steps.countRegistrableNewOfficers = [] { return s_newOfficers; };
        steps.readNewOfficers = nullptr;
        steps.runRegistration = [](CView*, int) { return 1; };
        // With no settings step, going back from the confirmation leads straight to the next
        // confirmation.
        steps.runSettings = nullptr;
    }
    void TearDown() override
    {
        ResetStartMenuSteps();
        InstallScriptedUiPort();
        ResetModalLoops();
        DisplayTest::TearDown();
    }
    // Queues a whole click: the move first, so the pointer is already over its target, then the
    // press 2 ms and the release 4 ms later. Call it before the modal run, because that call does
    // not return until the dialog ends.
    static void ClickAt(int x, int y, uint32_t at, bool right = false)
    {
        host::headless::PushMouse(WM_MOUSEMOVE, x, y, 0, at);
        host::headless::PushMouse(right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN, x, y, 0, at + 2);
        host::headless::PushMouse(right ? WM_RBUTTONUP : WM_LBUTTONUP, x, y, 0, at + 4);
    }
    // The entries on the 640 x 480 screen, in the 1280 x 800 design area at (-320, -160): 256 x 168
    // from (-209, 322), 160 apart and overlapping their neighbours; a point only the entry covers
    // (the quit entry's own part lies off the screen: its visible part, over the options entry).
    static FieldPoint EntryCentre(int entry)
    {
        // Entry 1 gives -209 + 160 + 128 = 79, right of entry 0's edge at 47 and left of entry 2's
        // at 111. The same sum for entry 5 gives 719, past the 640 columns, hence its fixed point.
        // Entry 0's centre would be -81, also off the screen, so a click there needs another
        // point.
        return entry == 5 ? FieldPoint{630, 400} : FieldPoint{-209 + 160 * entry + 128, 400};
    }
    // Clicks count once the menu has faded in.
    static constexpr uint32_t kAfterFadeIn = 400;

    CQorvuDisplayManager* m_display = nullptr;
};

TEST_F(StartupTest, TheDesignAreaTakesTheLargerSizeClassOfWidthAndHeight)
{
    struct Case {
        int w, h;
        Rect area;
    };
    // The area is centred on the screen, so its origin is half the difference: 1366 x 768 gives
    // (1366 - 1600) / 2 = -117 and (768 - 1000) / 2 = -116. 1280 x 1024 shows the larger class
    // winning: the width fits 1280, but 1024 rows exceed 1000, so the height picks 1920 x 1200.
    for (const Case& c : {Case{1024, 576, {-128, -112, 1280, 800}}, Case{1366, 768, {-117, -116, 1600, 1000}},
                          Case{1280, 1024, {-320, -88, 1920, 1200}}, Case{1920, 1200, {0, 0, 1920, 1200}},
                          Case{1280, 800, {0, 0, 1280, 800}}}) {
        const Rect r = CalcStartupScreenArea(c.w, c.h);
        EXPECT_EQ(r.x, c.area.x) << c.w << "x" << c.h;
        EXPECT_EQ(r.y, c.area.y) << c.w << "x" << c.h;
        EXPECT_EQ(r.w, c.area.w) << c.w << "x" << c.h;
        EXPECT_EQ(r.h, c.area.h) << c.w << "x" << c.h;
    }
    EXPECT_EQ(GetButtonPlateTop(1200), 1028);
    EXPECT_EQ(GetButtonPlateTop(576), 497);
    EXPECT_EQ(GetButtonPlateTop(800), 671);
}

TEST_F(StartupTest, TheMenuBackgroundCoversTheDesignAreaAndFollowsASizeChange)
{
    RebuildMenuBackground();
    EXPECT_EQ(GetMenuBackgroundSprite(), nullptr) << "a rebuild before it is shown makes nothing";
    m_display->SetScreenSize(1280, 720);
    ShowMenuBackground();
    ASSERT_TRUE(IsMenuBackgroundShown());
    CImageSprite* sprite = GetMenuBackgroundSprite();
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->GetManager(), GetTopScreen());
    EXPECT_EQ(sprite->m_x, 0);
    // The 800-row area centred on 720 rows: (720 - 800) / 2 = -40. After the change to 1920 x 1080
    // the 1200-row area gives -60 in the same way.
    EXPECT_EQ(sprite->m_y, -40);
    ASSERT_NE(sprite->GetOwnSurface(), nullptr);
    EXPECT_EQ(sprite->GetOwnSurface()->Width(), 1280);
    EXPECT_EQ(sprite->GetOwnSurface()->Height(), 800);

    m_display->SetScreenSize(1920, 1080);
    RebuildMenuBackground();
    // Fetched again after the rebuild, since the pointer from before it need not be the current
    // sprite any more.
    sprite = GetMenuBackgroundSprite();
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->GetManager(), GetTopScreen());
    EXPECT_EQ(sprite->GetOwnSurface()->Width(), 1920);
    EXPECT_EQ(sprite->m_y, -60);

    HideMenuBackground();
    EXPECT_FALSE(IsMenuBackgroundShown());
    EXPECT_EQ(GetMenuBackgroundSprite(), nullptr);
    RebuildMenuBackground();
    EXPECT_EQ(GetMenuBackgroundSprite(), nullptr) << "hidden stays hidden";
}

TEST_F(StartupTest, LayoutRectsFollowTheAreaHeightAndFrameRectsTheScreen)
{
    m_display->SetScreenSize(1920, 1200);
    // One layout for each size class. The height of the design area chooses among them, so 1920 x
    // 1200 takes the large one as long as it is given.
    const Rect large{98, 112, 1726, 832}, medium{81, 93, 1439, 694}, small{65, 74, 1151, 556};
    Rect out{1, 2, 3, 4}, size{0, 0, 0, 0};
    PickStartupLayoutRect(&large, &out, &size, &medium, &small, 1);
    EXPECT_EQ(out.x, 98);
    EXPECT_EQ(size.w, 1726);
    PickStartupLayoutRect(nullptr, &out, &size, &medium, &small, 0);
    EXPECT_EQ(out.w, 1439) << "no large one: the medium one on a 1200-row area";
    EXPECT_EQ(size.w, 1439);
    m_display->SetScreenSize(1024, 576);
    // Odd values, so that a write to the rectangle would show. This call also passes no size
    // output, which the function has to accept.
    Rect untouched{7, 7, 7, 7};
    PickStartupLayoutRect(&large, &untouched, nullptr, &medium, nullptr, 0);
    EXPECT_EQ(untouched.x, 7) << "no small one on a small area: out stays";
    const Rect title = GetStartupFrameRect(0, nullptr);
    EXPECT_EQ(title.x, 332);
    EXPECT_EQ(title.y, -5);
    const Rect tallContent{0, 0, 100, 800};
    // The content is 800 rows high, for which GetButtonPlateTop gives 671. The expected 497 is its
    // value for 576, so the plate's row follows the screen and not the content passed in.
    EXPECT_EQ(GetStartupFrameRect(1, &tallContent).y, 497);
    m_display->SetScreenSize(1280, 720);
    EXPECT_EQ(GetStartupFrameRect(1, nullptr).y, 590);
}

TEST_F(StartupTest, ButtonsStandInTheirSocketsByPresence)
{
    m_display->SetScreenSize(1280, 720);
    CStartupBaseDialog dialog;
    DialogSetup setup;
    setup.allocator = ovgl::GetRootAllocator();
    dialog.Setup(setup);
    dialog.BuildFrame();
    // A value of 0 makes a button present and -1 absent. Presence also decides the places: buttons
    // 0 and 2 stand at 72 and 142 from the common 460, while buttons 0 and 1 below stand at 107
    // and 177. Each pair is 70 apart, and adding or removing a button can move the others.
    dialog.SetButtons(0, -1, 0);
    ASSERT_NE(dialog.m_button[0], nullptr);
    ASSERT_NE(dialog.m_button[1], nullptr) << "absent buttons still exist";
    EXPECT_EQ(dialog.m_button[0]->m_x, 460 + 72);
    EXPECT_EQ(dialog.m_button[2]->m_x, 460 + 142);
    EXPECT_EQ(dialog.m_button[1]->m_x, 1280) << "moved off the screen";
    EXPECT_EQ(dialog.m_button[0]->m_id, 1024 + 0x10000);
    dialog.SetButtons(0, 0, -1);
    EXPECT_EQ(dialog.m_button[0]->m_x, 460 + 107);
    EXPECT_EQ(dialog.m_button[1]->m_x, 460 + 177);
    // This dialog is never opened, so no Close releases its parts. The test gives up the buttons,
    // the sprites and the surface itself before the dialog goes out of scope.
    dialog.DestroyButtons();
    dialog.DetachSprites();
    dialog.ReleaseSurface();
}

TEST_F(StartupTest, BothPlatesAreSpritesAboveThePageViewsAndFollowThePlatesFlag)
{
    m_display->SetScreenSize(1280, 720);
    CStartupBaseDialog dialog;
    const DialogSetup setup = BuildStartupDialogParts(dialog);
    ASSERT_NE(dialog.m_titlePlate, nullptr);
    const Rect plate = GetStartupFrameRect(0, &dialog.m_contentRect);
    EXPECT_EQ(dialog.m_titlePlate->GetRect().x, plate.x);
    EXPECT_EQ(dialog.m_titlePlate->GetRect().y, plate.y);
    // A page view stands at dialog priority + 1 and puts its panels at its own priority and its
    // texts and arrows up to + 0x2160 above it: the plate is above them all.
    EXPECT_EQ(dialog.m_titlePlate->GetPriority(), setup.priority + 0x10050);
    EXPECT_GT(dialog.m_titlePlate->GetPriority(), setup.priority + 1 + 0x2160);
    ASSERT_NE(dialog.m_buttonPlate, nullptr);
    EXPECT_EQ(dialog.m_buttonPlate->GetRect().y, GetStartupFrameRect(1, &dialog.m_contentRect).y);
    EXPECT_EQ(dialog.m_buttonPlate->GetPriority(), dialog.m_titlePlate->GetPriority());
    EXPECT_LT(dialog.m_buttonPlate->GetPriority(), dialog.m_button[0]->GetPriority()) << "the buttons on top";
    // The plates show only when the dialog is visible and their own flag is set, so the dialog is
    // made visible first and the flag is then switched alone.
    dialog.SetVisible(1);
    EXPECT_TRUE(dialog.m_titlePlate->IsVisible());
    EXPECT_TRUE(dialog.m_buttonPlate->IsVisible());
    dialog.SetButtonsAndPlatesVisible(0);
    EXPECT_FALSE(dialog.m_titlePlate->IsVisible()) << "hidden with the plates (the title screen, the start menu)";
    EXPECT_FALSE(dialog.m_buttonPlate->IsVisible());
    dialog.SetButtonsAndPlatesVisible(1);
    EXPECT_TRUE(dialog.m_titlePlate->IsVisible());
    EXPECT_TRUE(dialog.m_buttonPlate->IsVisible());
    // These three calls have no result to check: a picture number outside the range, or no dialog
    // at all, just has to be tolerated.
    DrawStartupDialogTitle(&dialog, -1); // the plate only
    DrawStartupDialogTitle(&dialog, 97); // past the last picture: the plate only
    DrawStartupDialogTitle(nullptr, 39); // nothing to draw on
    // Close is what frees the plates, and the checks after it read the dialog's pointers, so it
    // has to clear them as well.
    dialog.Open();
    dialog.Close();
    EXPECT_EQ(dialog.m_titlePlate, nullptr) << "freed with the dialog's other parts";
    EXPECT_EQ(dialog.m_buttonPlate, nullptr);
    dialog.DestroyButtons();
    dialog.DetachSprites();
}

TEST_F(StartupTest, TheHelpPlateAndTheBackdropAreSpritesOfTheirOwn)
{
    m_display->SetScreenSize(1024, 576);
    CStartupBaseDialog dialog;
    const DialogSetup setup = BuildStartupDialogParts(dialog);
    ASSERT_NE(dialog.m_helpPlate, nullptr);
    EXPECT_EQ(dialog.m_helpPlate->GetRect().x, 1024 - 80);
    EXPECT_EQ(dialog.m_helpPlate->GetRect().y, 15);
    EXPECT_EQ(dialog.m_helpPlate->GetRect().w, 80);
    EXPECT_EQ(dialog.m_helpPlate->GetRect().h, 60);
    EXPECT_EQ(dialog.m_helpPlate->GetPriority(), setup.priority + 0x10051);
    EXPECT_LT(dialog.m_helpPlate->GetPriority(), dialog.m_helpButton->GetPriority()) << "the button on its plate";
    // The dialog's own surface no longer carries the plate: under it, the backdrop as beside it.
    const CQorvuSurface* own = dialog.m_surface;
    // Row 40 lies within the plate's rows 15 to 74. Column 984 is under the plate, which covers
    // 944 to 1023, and column 904 is beside it; equal pixels mean nothing of the plate was painted
    // into the dialog's surface. Pitch multiplies into a pixel index here, so it counts pixels,
    // not bytes.
    EXPECT_EQ(own->Pixels()[40 * own->Pitch() + 1024 - 40], own->Pixels()[40 * own->Pitch() + 1024 - 120]);

    ASSERT_NE(dialog.m_backdrop, nullptr);
    const Rect area = CalcStartupScreenArea(1024, 576);
    EXPECT_EQ(dialog.m_backdrop->GetRect().x, area.x) << "placed on the screen, here left of it";
    EXPECT_EQ(dialog.m_backdrop->GetRect().y, area.y);
    EXPECT_EQ(dialog.m_backdrop->GetRect().w, area.w);
    EXPECT_EQ(dialog.m_backdrop->GetRect().h, area.h);
    EXPECT_EQ(dialog.m_backdrop->GetPriority(), setup.priority + 1);
    const CQorvuSurface* backdrop = dialog.m_backdrop->GetOwnSurface();
    EXPECT_EQ(backdrop->Pixels()[(area.h / 2) * backdrop->Pitch() + area.w / 2], 0u) << "transparent";

    dialog.SetVisible(1);
    EXPECT_TRUE(dialog.m_helpPlate->IsVisible());
    dialog.SetHelpButtonVisible(0);
    EXPECT_FALSE(dialog.m_helpPlate->IsVisible()) << "the plate goes with its button";
    EXPECT_FALSE(dialog.m_helpButton->IsVisible());
    dialog.SetHelpButtonVisible(1);
    EXPECT_TRUE(dialog.m_helpPlate->IsVisible());
    dialog.SetVisible(0);
    EXPECT_FALSE(dialog.m_helpPlate->IsVisible());
    EXPECT_FALSE(dialog.m_backdrop->IsVisible());
    dialog.Open();
    dialog.Close();
    EXPECT_EQ(dialog.m_helpPlate, nullptr);
    EXPECT_EQ(dialog.m_backdrop, nullptr);
    dialog.DestroyButtons();
    dialog.DetachSprites();
}

// The display manager holds one current start-up dialog, and each page remembers the one it
// covered in m_previousDialog. Nested pages thus form a chain that has to unwind from the
// innermost outwards.
TEST_F(StartupTest, EachPageIsTheCurrentStartupDialogUntilItClosesAndPutsBackTheOneItCovered)
{
    CView outer;
    // A plain view is enough as the covered dialog, since only its address is compared.
    m_display->SetStartupDialog(&outer);
    DialogSetup setup;
    setup.allocator = ovgl::GetRootAllocator();
    CStartupBaseDialog page;
    page.Setup(setup);
    page.BuildFrame();
    page.CreateParts();
    EXPECT_EQ(m_display->GetStartupDialog(), &page);
    EXPECT_EQ(page.m_previousDialog, &outer);
    page.Open();
    {
        CStartupBaseDialog inner;
        inner.Setup(setup);
        inner.BuildFrame();
        inner.CreateParts();
        EXPECT_EQ(m_display->GetStartupDialog(), &inner);
        inner.Open();
        inner.Close();
        // Closing is enough to hand the place back: inner still exists here and is destroyed only
        // at the end of the block.
        EXPECT_EQ(m_display->GetStartupDialog(), &page);
        inner.DestroyButtons();
        inner.DetachSprites();
    }
    page.Close();
    EXPECT_EQ(m_display->GetStartupDialog(), &outer);
    page.DestroyButtons();
    page.DetachSprites();

    // A page that dies unopened puts back the one it covered too.
    {
        CStartupBaseDialog unopened;
        unopened.Setup(setup);
        unopened.BuildFrame();
        // The page is already current after Setup and BuildFrame, before its parts are made. That
        // is why one that never opens also has something to put back, and its destructor does so
        // at the end of the block.
        EXPECT_EQ(m_display->GetStartupDialog(), &unopened);
        unopened.DetachSprites();
    }
    EXPECT_EQ(m_display->GetStartupDialog(), &outer);
    // The manager still points at outer, a local of this test, and must not keep that address once
    // the test returns.
    m_display->SetStartupDialog(nullptr);
}

TEST_F(StartupTest, TheBottomBandIsASpriteOnlyWhenAskedAndSitsAtTheBandRow)
{
    m_display->SetScreenSize(1280, 800);
    for (const uint32_t flags : {0u, CStartupBaseDialog::kPaintBand, CStartupBaseDialog::kBandSprite}) {
        CStartupBaseDialog dialog;
        DialogSetup setup;
        setup.allocator = ovgl::GetRootAllocator();
        dialog.Setup(setup);
        // The flag has to be set before BuildFrame, which decides there whether to make the band
        // sprite. Setting it later would leave m_bandSprite null.
        dialog.m_startupFlags |= flags;
        dialog.BuildFrame();
        if (flags != CStartupBaseDialog::kBandSprite) {
            EXPECT_EQ(dialog.m_bandSprite, nullptr) << flags; // painted into the dialog's surface, or none
        } else {
            ASSERT_NE(dialog.m_bandSprite, nullptr);
            const Rect band = PickStartupLayoutRow(kLayoutBottomBand, 1);
            EXPECT_EQ(band.h, 216) << "the small layout's band row";
            EXPECT_EQ(dialog.m_bandSprite->GetRect().y, band.y);
            EXPECT_EQ(dialog.m_bandSprite->GetRect().h, band.h);
            EXPECT_EQ(dialog.m_bandSprite->GetPriority(), setup.priority + 288);
        }
        dialog.Open();
        dialog.Close();
        EXPECT_EQ(dialog.m_bandSprite, nullptr);
        dialog.DestroyButtons();
        dialog.DetachSprites();
    }
}

TEST_F(StartupTest, ARightClickCancelsWhileButtonOneIsEnabledAndAQuitLeavesTheResult)
{
    CHeardSounds heard(QV_DATA_DIR);
    CStartupBaseDialog dialog;
    const DialogSetup setup = BuildStartupDialogParts(dialog); // no buttons present: all three made, hidden
    // With button 1 not enabled for input, the right click would not cancel, and DoModalOver would
    // have nothing queued to end it.
    dialog.m_button[1]->SetInputEnabled(1);
    // Any value other than 0, so that the 0 returned below can only come from the cancel.
    dialog.m_result = 5;
    ClickAt(30, 30, host::TimeGetTime() + 20, true);
    EXPECT_EQ(dialog.DoModalOver(nullptr), 0);
    EXPECT_EQ(heard.Cues(), (std::vector<int>{3}));

    CStartupBaseDialog quitting;
    quitting.Setup(setup);
    quitting.BuildFrame();
    quitting.CreateParts();
    // Set by hand because a quit ends the loop without choosing a result: what stands here is what
    // DoModalOver returns.
    quitting.m_result = 0;
    host::PostQuitMessage(0);
    EXPECT_EQ(quitting.DoModalOver(nullptr), 0);
    // The quit was noted in the loop state that all modal runs share. A fresh state keeps it from
    // reaching a later run.
    GetModalLoopState() = ModalLoopState();
}

// The help button opens the help browser over the dialog, on the dialog's topic; a dialog without
// a topic opens nothing.
TEST_F(StartupTest, TheHelpOpensTheHelpBrowserOnlyForADialogWithATopic)
{
    // Static so that the hook can use it without a capture. It outlives the test body for the same
    // reason and is therefore cleared first.
    static std::vector<int> s_pushed;
    s_pushed.clear();
    ScriptedUi().onPushDialog = [](int id) { s_pushed.push_back(id); };
    CStartupBaseDialog dialog;
    BuildStartupDialogParts(dialog);
    dialog.OpenHelp();
    EXPECT_TRUE(s_pushed.empty()) << "no topic, no browser";
    dialog.m_helpTopic = 440;
    // Queued before the call, because OpenHelp returns only when the browser's own modal run has
    // ended.
    ClickAt(320, 240, host::TimeGetTime() + 100, true); // leaves the browser
    dialog.OpenHelp();
    EXPECT_EQ(s_pushed, std::vector<int>{40}) << "the help browser's dialog id";
    EXPECT_EQ(host::headless::PendingInputCount(), 0) << "its modal run took the right click";
    ScriptedUi().onPushDialog = nullptr;
}

TEST_F(StartupTest, TheTitleSlidesAfterAClickAndEndsWithOne)
{
    CHeardSounds heard(QV_DATA_DIR);
    const uint32_t now = host::TimeGetTime();
    // This one click is all the input there is. It starts the slide, and the slide and the fade
    // then run to the end by themselves, so DoModal returns without a second click.
    ClickAt(300, 200, now + 50);
    CStartupTitleDialog dialog;
    DialogSetup setup;
    setup.allocator = ovgl::GetRootAllocator();
    setup.priority = 16;
    setup.width = 640;
    setup.height = 480;
    setup.idBase = 0x10000;
    dialog.Setup(setup);
    EXPECT_EQ(dialog.DoModal(), 1);
    EXPECT_EQ(heard.Cues(), (std::vector<int>{0})) << "the click's sound, no cancel";
    EXPECT_GE(host::TimeGetTime() - now, CStartupTitleDialog::kSlideMs) << "the slide runs on the clock";
}

TEST_F(StartupTest, TheTitleViewPulsesSlidesAndFades)
{
    CHeardSounds heard(QV_DATA_DIR);
    CStartupTitleView view;
    view.m_slideRange = 880;
    std::vector<int> pulses;
    for (int n = 0; n < 4; ++n) {
        // The pulse starts at 0 and moves by 8 a step, which gives 15, 23, 31 and 39. The added 15
        // brings the upper end, 240, to 255, the largest value a byte of alpha can hold.
        pulses.push_back(view.m_pulse + 15);
        view.StepState();
    }
    EXPECT_EQ(pulses, (std::vector<int>{15, 23, 31, 39}));
    // At the upper end the step turns round to -8, so the pulse runs back down instead of passing
    // 255.
    view.m_pulse = 240;
    view.StepState();
    EXPECT_EQ(view.m_pulseStep, -8);
    ViewEvent click;
    click.code = kEventClick;
    view.OnEvent(click);
    EXPECT_EQ(view.m_state, CStartupTitleView::kSliding);
    view.OnEvent(click);
    EXPECT_EQ(heard.Cues(), (std::vector<int>{0})) << "only the waiting state reacts";
    // The whole range in one go. The first step brings m_slideDone up to the target, and only the
    // step after it sees the slide complete and changes to the fade.
    view.m_slideTarget = 880;
    view.StepState();
    EXPECT_EQ(view.m_slideDone, 880);
    view.StepState();
    EXPECT_EQ(view.m_state, CStartupTitleView::kFading);
    // The count of 40 is a bound, so a fade that never finishes fails the check below instead of
    // hanging the test.
    for (int n = 0; n < 40 && view.m_state != CStartupTitleView::kFinished; ++n) {
        view.StepState();
    }
    EXPECT_EQ(view.m_state, CStartupTitleView::kFinished);
}

TEST_F(StartupTest, TheSlideFadesLogoPromptAndFootEachFromItsOwnAlpha)
{
    CStartupTitleView view;
    view.m_slideRange = 880;
    CImageSprite logo, prompt, foot;
    view.m_logoSprite = &logo;
    view.m_promptSprite = &prompt;
    view.m_footSprite = &foot;
    logo.SetAlpha(255);
    foot.SetAlpha(255);
    prompt.SetAlpha(47); // caught low in its pulse
    view.m_state = CStartupTitleView::kSliding;
    view.m_slideTarget = 100;
    view.StepState();
    view.m_slideTarget = 200;
    view.StepState();
    // Two steps take 64 off the alpha each sprite had when the slide began: 255 - 64 = 191. Only
    // the low byte is compared, as the field may hold more than the alpha value.
    EXPECT_EQ(logo.m_desc.alpha & 0xFFu, 191u);
    EXPECT_EQ(foot.m_desc.alpha & 0xFFu, 191u);
    EXPECT_EQ(prompt.m_desc.alpha & 0xFFu, 0u) << "47 - 64, held at 0: the prompt never flares up";
    // The three sprites are declared after the view and so are destroyed before it. Clearing the
    // pointers keeps the view's destructor from reaching sprites that are already gone.
    view.m_logoSprite = view.m_promptSprite = view.m_footSprite = nullptr;
}

TEST_F(StartupTest, TheStartMenuResultTableAndItsDefault)
{
    CTelOpeningStartAnimeDialog dialog;
    EXPECT_EQ(dialog.GetStartMenuResult(), 8) << "nothing chosen";
    // Indexed by the choice. The results are not in the order of the choices: 2, 3 and 4 give 4, 2
    // and 3. Choice 7 gives 8, the same as no choice or one outside the table.
    const int expected[8] = {0, 1, 4, 2, 3, 5, 6, 8};
    for (int choice = 0; choice < 8; ++choice) {
        dialog.m_choice = choice;
        EXPECT_EQ(dialog.GetStartMenuResult(), expected[choice]);
    }
    dialog.m_choice = 9;
    EXPECT_EQ(dialog.GetStartMenuResult(), 8);
    dialog.m_choice = -1;
    EXPECT_EQ(dialog.GetStartMenuResult(), 8);
}

TEST_F(StartupTest, ANewGameRunsScenarioForceAndConfirmationAndHandsBackThePair)
{
    s_scenarioAnswer = 1;
    // The 3 is there to stay unused. Going back from the first confirmation must not ask for the
    // force again, so the pair keeps 7 and the log shows "confirm" twice with no "force" between.
    s_forceAnswers = {7, 3};
    s_confirmAnswers = {0, 1}; // the first confirmation goes back to the settings, none here
    const FieldPoint entry = EntryCentre(1);
    ClickAt(entry.x, entry.y, host::TimeGetTime() + kAfterFadeIn);
    int scenario = -1, force = -1;
    EXPECT_EQ(RunStartMenuDialog(ovgl::GetRootAllocator(), &scenario, &force), 0);
    EXPECT_EQ(scenario, 1);
    EXPECT_EQ(force, 7);
    EXPECT_EQ(s_steps, (std::vector<std::string>{"scenario 250", "load 1", "force", "confirm", "confirm"}));
}

TEST_F(StartupTest, CancellingTheForceReturnsToTheScenarioAndAnInvalidForceToo)
{
    // -1 is a cancel and 40 is not a valid force. Both lead back to the scenario, which is then
    // chosen and loaded anew, so the log holds three rounds and a single confirmation after the 2.
    s_forceAnswers = {-1, 40, 2};
    const FieldPoint entry = EntryCentre(1);
    ClickAt(entry.x, entry.y, host::TimeGetTime() + kAfterFadeIn);
    int scenario = -1, force = -1;
    EXPECT_EQ(RunStartMenuDialog(ovgl::GetRootAllocator(), &scenario, &force), 0);
    EXPECT_EQ(force, 2);
    EXPECT_EQ(s_steps, (std::vector<std::string>{"scenario 250", "load 1", "force", "scenario 250", "load 1", "force",
                                                 "scenario 250", "load 1", "force", "confirm"}));
}

TEST_F(StartupTest, TheQuitEntryEndsTheMenuWithItsResult)
{
    const FieldPoint quit = EntryCentre(5);
    ClickAt(quit.x, quit.y, host::TimeGetTime() + kAfterFadeIn);
    int scenario = -1, force = -1;
    EXPECT_EQ(RunStartMenuDialog(ovgl::GetRootAllocator(), &scenario, &force), 5);
    EXPECT_TRUE(s_steps.empty());
    EXPECT_EQ(scenario, -1) << "the pair is only handed back for a new game";
}

TEST_F(StartupTest, ACancelledScenarioShowsTheMenuAgain)
{
    s_scenarioAnswer = -1;
    const FieldPoint entry = EntryCentre(1), quit = EntryCentre(5);
    const uint32_t now = host::TimeGetTime();
    ClickAt(entry.x, entry.y, now + kAfterFadeIn);
    // The menu comes back after the cancelled scenario and has to fade in again before a click
    // counts. This click is therefore timed 1200 ms after the first one.
    ClickAt(quit.x, quit.y, now + 1600);
    EXPECT_EQ(RunStartMenuDialog(ovgl::GetRootAllocator(), nullptr, nullptr), 5);
    EXPECT_EQ(s_steps, (std::vector<std::string>{"scenario 250"}));
}

// The menu's view alone: entries by id, the highlight frame and the settling of its states.
class StartupAnimeViewTest : public StartupTest {
protected:
    void SetUp() override
    {
        StartupTest::SetUp();
        m_view.Create(ovgl::GetRootAllocator(), kViewId, 15, Rect{0, 0, 640, 480}, nullptr);
    }
    void TearDown() override
    {
        // The view's sprite belongs to the display that the base class takes down, so it is
        // released first.
        m_view.ReleaseSprite();
        StartupTest::TearDown();
    }
    static ViewEvent Event(int code, int entry)
    {
        ViewEvent e;
        e.code = code;
        // Events carry the view's own id plus the entry code, while HighlightEntry takes the entry
        // code without the view's id.
        e.id = kViewId + CStartupAnimeView::kFirstEntryCode + entry;
        return e;
    }
    void Send(int code, int entry)
    {
        ViewEvent e = Event(code, entry);
        m_view.OnEvent(e);
    }
    // Runs the view's tweens over ms of the clock.
    void Run(uint32_t ms)
    {
        // Rounds up to whole steps: Run(300) makes 19 of them, 304 ms. The clock and the tweens
        // are moved by the same 16 ms so that they stay in line.
        for (uint32_t t = 0; t < ms; t += 16) {
            host::headless::AdvanceClock(16);
            m_view.Animate(0.016f);
        }
    }
    bool FrameShown() const { return m_view.m_highlightFrame != nullptr && m_view.m_highlightFrame->IsVisible(); }

    static constexpr int32_t kViewId = 4097;
    CStartupAnimeView m_view;
};

TEST_F(StartupAnimeViewTest, AClickCountsOnlyAfterTheFadeInAndAsksForItsEntrysState)
{
    Send(kEventClick, 0);
    EXPECT_EQ(m_view.m_state, -1) << "during the fade-in";
    Run(300);
    const int expected[CStartupAnimeView::kEntryCount] = {16, 0, 18, 17, 19, 20};
    for (int entry = 0; entry < CStartupAnimeView::kEntryCount; ++entry) {
        // A set state blocks further clicks, so without this only the first entry in the loop
        // would count.
        m_view.ClearState();
        Send(kEventClick, entry);
        EXPECT_EQ(m_view.m_state, expected[entry]) << "entry " << entry;
    }
    // The loop ended with entry 5 and state 20, and a click on entry 0 would otherwise ask for 16.
    Send(kEventClick, 0);
    EXPECT_EQ(m_view.m_state, 20) << "a state is set: no other entry counts";
}

TEST_F(StartupAnimeViewTest, TheHighlightFrameFollowsTheMouseOnlyInTheMainMenu)
{
    ASSERT_NE(m_view.m_highlightFrame, nullptr);
    Send(kEventMouseEnter, 2);
    EXPECT_TRUE(FrameShown());
    const Rect r0 = PickStartupLayoutRow(kLayoutHighlight, 1), r1 = PickStartupLayoutRow(kLayoutHighlightNext, 1);
    // The two layout rows give the places for entries 0 and 1. Their distance is the step between
    // entries, so entry 2 lies two steps from the first.
    EXPECT_EQ(m_view.m_highlightFrame->GetRect().x, r0.x + 2 * (r1.x - r0.x));
    Send(kEventMouseLeave, 2);
    EXPECT_FALSE(FrameShown());
    Send(kEventMouseEnter, 1);
    m_view.SetState(18);
    EXPECT_FALSE(FrameShown()) << "every state hides it";
    Send(kEventMouseEnter, 3);
    EXPECT_FALSE(FrameShown()) << "no hover while a state is set";
}

TEST_F(StartupAnimeViewTest, EntriesShowTheirPanelsAndTheMainMenuRestoresTheHighlightedOne)
{
    struct Case {
        int entry, panel;
    };
    // The panels are not in entry order: entries 2 and 3 show panels 3 and 2. The last entry has
    // none, so highlighting it only hides the panel shown before.
    for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{2, 3}, Case{3, 2}, Case{4, 4}, Case{5, -1}}) {
        m_view.HighlightEntry(CStartupAnimeView::kFirstEntryCode + c.entry);
        EXPECT_EQ(m_view.m_highlightedPanel, c.panel) << "entry " << c.entry;
        for (int p = 0; p < 5; ++p) {
            ASSERT_NE(m_view.m_entryPanel[p], nullptr);
            EXPECT_EQ(m_view.m_entryPanel[p]->IsVisible(), p == c.panel) << "entry " << c.entry << " panel " << p;
        }
    }
    m_view.HighlightEntry(CStartupAnimeView::kFirstEntryCode + 3);
    // Setting and clearing a state must not lose the highlighted panel, since ShowMainMenu brings
    // back the one remembered from before.
    m_view.SetState(17);
    m_view.ClearState();
    m_view.ShowMainMenu(1);
    EXPECT_EQ(m_view.m_highlightedPanel, 2);
    EXPECT_TRUE(m_view.m_entryPanel[2]->IsVisible()) << "the officer editor's preview is back";
    // A code that belongs to no entry clears the highlight instead of keeping the last one.
    m_view.HighlightEntry(5000);
    EXPECT_EQ(m_view.m_highlightedPanel, -1);
}

TEST_F(StartupAnimeViewTest, StatesSettleWhenTheirTransitionsEnd)
{
    // Lets the fade-in end first, so that it cannot hold up the transitions measured below.
    Run(300);
    struct Case {
        int state, settlesAs;
        uint32_t afterMs; // 0: at once
    };
    // GetState gives -1 until the transition is over, then the state the menu settles in, which
    // may be another one: 12 becomes 2 and 13 becomes 11. For 9 and 15 the -1 stays, so they never
    // settle by themselves.
    const Case cases[] = {
        {5, 5, 0},   {7, 7, 0},    {8, 8, 0},     {14, 4, 0},  // at once
        {0, 0, 300}, {2, 2, 300},  {1, 1, 300},   {3, 3, 300}, // after their 250 ms
        {4, 4, 300}, {12, 2, 300}, {13, 11, 300}, {16, 16, 300}, {17, 17, 300}, {9, -1, 300}, {15, -1, 300}, // never
    };
    for (const Case& c : cases) {
        m_view.ClearState();
        m_view.SetState(c.state);
        if (c.afterMs != 0) {
            EXPECT_EQ(m_view.GetState(), -1) << "state " << c.state << " before its transition ran";
            Run(c.afterMs);
        }
        EXPECT_EQ(m_view.GetState(), c.settlesAs) << "state " << c.state;
    }
    m_view.ClearState();
    m_view.SetState(6);
    // m_state changes at once while GetState still waits for the transition, so the two differ for
    // a while. State 6 is replaced by 4 with 2 as the previous state, although 2 was not set just
    // before.
    EXPECT_EQ(m_view.m_state, 4) << "a rebuilt menu goes straight to the settings";
    EXPECT_EQ(m_view.GetPreviousState(), 2);
    EXPECT_EQ(m_view.GetState(), -1);
    Run(300);
    EXPECT_EQ(m_view.GetState(), 4);
}

TEST_F(StartupTest, ListPageTextsAreBoundedAndExtraRowsDropped)
{
    CStartupListPage page;
    const std::string longText(300, 'a');
    page.SetTitle(longText.c_str());
    // A text too long for its buffer is cut to one byte less than the buffer, which leaves room
    // for the closing zero.
    EXPECT_EQ(std::strlen(page.m_title), size_t(CStartupListPage::kRowTextBytes - 1));
    for (int n = 0; n < CStartupListPage::kMaxRows + 5; ++n) {
        page.AddRow(longText.c_str(), n);
    }
    EXPECT_EQ(page.m_rowCount, CStartupListPage::kMaxRows);
    EXPECT_EQ(std::strlen(page.m_rowTexts[0]), size_t(CStartupListPage::kRowTextBytes - 1));
    for (int n = 0; n < CStartupListPage::kMaxLines + 2; ++n) {
        // A null text still takes up a line, and lines past the limit are dropped just as the rows
        // are.
        page.AddLine(nullptr);
    }
    EXPECT_EQ(page.m_lineCount, CStartupListPage::kMaxLines);
    // Rows carry values from 0 up, so -1 cannot be mistaken for one of them.
    EXPECT_EQ(page.GetChosenValue(), -1);
}

TEST(StartupConfirmationTest, SettingValuesShowTheirTextsAndValuesOutsideTheTablesShowNothing)
{
    struct Case {
        int row, value;
        const char* text;
    };
    // Row 0 has texts for values 0 to 2 and row 2 only for 0 and 1, so 3 and 2 are the first
    // values past their ends. Rows -1 and 10 lie outside the table. The answer there has to be an
    // empty string and not null, which EXPECT_STREQ tells apart.
    for (const Case& c : {Case{0, 2, "上級"}, Case{1, 2, "なし"}, Case{7, 1, "自勢力のみ多め"},
                          Case{2, 1, "イベントのみ"}, Case{9, 3, "多め"}, Case{6, 0, "なし"}, Case{0, 3, ""},
                          Case{2, 2, ""}, Case{0, -1, ""}, Case{10, 0, ""}, Case{-1, 0, ""}}) {
        EXPECT_STREQ(GetConfirmationValueText(c.row, c.value), c.text) << c.row << " " << c.value;
    }
}

TEST_F(StartupTest, AConfirmationForNoForceShowsTheSettingsWithoutFaceOrForceLine)
{
    // No force at all and a number outside the valid ones have to be treated alike.
    for (int force : {-1, 40}) {
        CStartupConfirmationView view;
        view.Create(ovgl::GetRootAllocator(), 1, 10, 100, Rect{0, 0, 1024, 425}, nullptr, force);
        EXPECT_EQ(view.m_forceLine, -1) << force;
        EXPECT_GE(view.m_scenarioLine, 0) << force;
        for (CParamView2* row : view.m_rows) {
            EXPECT_NE(row, nullptr) << force;
        }
        ASSERT_NE(view.m_faceSprite.GetOwnSurface(), nullptr);
        // Starts at 1 x 1 so that a width of 0 shows the call has written it. The face's surface
        // is made even without a force; it just has nothing drawn on it.
        Size used{1, 1};
        view.m_faceSprite.GetOwnSurface()->GetUsedExtent(&used);
        EXPECT_EQ(used.w, 0) << "no face for force " << force;
        view.ReleaseSprite();
    }
}

} // namespace
