// The online scene driver: its ring of scene entries, the frame it keeps around every scene, the
// base view's placement and run, the after-battle figures and the scene loop's ways through.
#include "online/scenes/online_main_manager.h"

#include <cstring>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "blit/surface.h"
#include "host/bytes.h"
#include "info/hisaku_columns.h"
#include "info/list_source.h"
#include "info/list_window.h"
#include "info/pick_state.h"
#include "info/selection_flow.h"
#include "info/tests/clicking_lists.h"
#include "online/scenes/online_after_battle_view.h"
#include "online/scenes/online_base_view.h"
#include "online/scenes/online_user_store.h"
#include "online/scenes/online_world_copy.h"
#include "online/scenes/qorvu_net.h"
#include "ovgl/system.h"
#include "sound/tests/heard_sounds.h"
#include "ui/draw/draw_utils.h"
#include "ui/sprite/image_sprite.h"
#include "ui/tests/display_fixture.h"
#include "ui/tests/scripted_ui_port.h"
#include "ui/view/display_manager.h"
#include "ui/view/modal_loop.h"
#include "ui/view/view_event.h"
#include "ui/view/view_objects.h"
#include "ui/widget/balloon_info.h"
#include "ui/widget/image_button.h"
#include "world/element.h"
#include "world/reference_tables.h"

namespace {

// Fixture for the driver tests. SetUp builds the base display first, then clears the modal loops,
// puts in the scripted port and starts recording sounds; TearDown runs that order backwards, so a
// test begins without a modal result or a script left by the one before.
class OnlineDriverTest : public DisplayTest {
protected:
    void SetUp() override
    {
        DisplayTest::SetUp();
        ResetModalLoops();
        InstallScriptedUiPort();
        // A fatal failure in SetUp makes gtest skip the test body but still run TearDown, so
        // TearDown has to cope with an m_heard that was not filled yet.
        ASSERT_NE(MakeDisplay(), nullptr);
        m_heard.emplace(QV_DATA_DIR);
    }
    void TearDown() override
    {
        m_heard.reset(); // before the headless host is reset under its threads
        InstallScriptedUiPort();
        ResetModalLoops();
        DisplayTest::TearDown();
    }
    // Setup has to come first, because it fills m_setup, whose allocator the tests hand on to
    // their views. Closing is left to each test.
    static void OpenDriver(COnlineMainManager& driver)
    {
        driver.Setup(MakeOnlineDriverSetup());
        driver.Open();
    }

    // Optional, so that the recorder's life can begin after the host is up and end before
    // DisplayTest::TearDown; a plain member would outlive both ends of that span.
    std::optional<CHeardSounds> m_heard;
};

// A scene that counts what the driver asks of it.
class CountingView : public COnlineBaseView {
public:
    // Counts instead of drawing, and does not call the base class, so the count is exactly the
    // number of requests.
    void Redraw() override { ++redraws; }
    // Answers from a field, so a test picks the way Run goes by setting it beforehand.
    int IsModeless() override { return modeless; }
    int redraws = 0;
    int modeless = 0;
};

// A unit as the match window starts it and as the battle ends it: the battle writes its troops
// killed over the id and the starting troops.
void PutUnit(OnlineBattleResult& r, int side, int slot, uint16_t id, uint16_t troops, uint8_t defeated, uint32_t left)
{
    // Within a unit the id is at 0, the starting troops at 2, the officers it took from the enemy
    // at 8 and the troops left at 12.
    const int at = kBattleSideBytes * side + kBattleUnitBytes * slot;
    host::WriteLE16(r.start + at, id);
    host::WriteLE16(r.start + at + 2, troops);
    // The end record begins as a copy of the start and is changed afterwards; the other way round,
    // the copy would wipe out the battle's figures.
    std::memcpy(r.bytes + at, r.start + at, kBattleUnitBytes);
    // The 32-bit write covers both 16-bit fields: read as before, the id would now be 0x0BB8 =
    // 3000 and the troops 0x00C8 = 200. A summary that took either from the end record would give
    // visibly wrong sums.
    host::WriteLE32(r.bytes + at, 0x00C80BB8); // troops killed
    r.bytes[at + 8] = defeated;
    host::WriteLE32(r.bytes + at + 12, left);
}

void PutSide(OnlineBattleResult& r, int side, uint32_t userId, uint32_t reserve, uint32_t reserveLeft, uint16_t plan,
             uint8_t defeated)
{
    // User id and starting reserve stand in both records, unlike the figures below, which only the
    // end record gets.
    for (uint8_t* b : {r.start, r.bytes}) {
        host::WriteLE32(b + kBattleSideBytes * side + 96, userId);
        host::WriteLE32(b + kBattleSideBytes * side + 100, reserve);
    }
    uint8_t* b = r.bytes + kBattleSideBytes * side;
    host::WriteLE32(b + 104, reserveLeft);
    // No expected figure contains this value (30583), so a summary reading four bytes off for the
    // reserve left would show it.
    host::WriteLE32(b + 108, 0x7777); // the side's siege kills
    // 0xFFFF stands for no plan and comes out of the summary as -1.
    host::WriteLE16(b + 112, plan);
    b[114] = defeated;
}

// Side 0 is the other user (id 900), side 1 the own user (id 77), who won.
OnlineBattleResult MakeBattleResult()
{
    OnlineBattleResult r;
    // Every slot of both records is marked empty before units go in, so the officer counts are
    // just the PutUnit calls below: two for side 0, one for side 1.
    for (int side = 0; side < 2; ++side) {
        for (int slot = 0; slot < kBattleUnitSlots; ++slot) {
            const int at = kBattleSideBytes * side + kBattleUnitBytes * slot;
            host::WriteLE16(r.start + at, kEmptyUnitId);
            host::WriteLE16(r.bytes + at, kEmptyUnitId);
        }
    }
    // The used slots leave gaps (0 and 3 here, 1 on the own side), so a count that stopped at the
    // first empty slot would miss units.
    PutUnit(r, 0, 0, 12, 3000, 1, 800);
    // Wiped out with no troops left, yet still one of the side's two officers at the start.
    PutUnit(r, 0, 3, 40, 2000, 0, 0);
    PutSide(r, 0, 900, 1000, 200, 0xFFFF, 0);
    PutUnit(r, 1, 1, 7, 5000, 2, 4100);
    PutSide(r, 1, 77, 1500, 1500, 4, 1); // one more officer taken by the side as a whole
    // The winner is kept as a user id, not as a side number, which is why one record reads as a
    // win for 77 and a loss for 900.
    host::WriteLE32(r.bytes + 256, 77);
    // A neighbour of the 16-bit time at 282; the summary's timeLeft has to be 93 and not pick up
    // this byte.
    r.bytes[281] = 45;
    host::WriteLE16(r.bytes + 282, 93);
    return r;
}

} // namespace

// The ring needs neither Setup nor Open: this driver is only constructed.
TEST_F(OnlineDriverTest, TheRingPushesReplacesAndPopsAroundItsThousandSlots)
{
    COnlineMainManager driver;
    EXPECT_EQ(driver.GetTop(), 0);
    // Replacing leaves the top at 0. The slot below it is then (0 - 1) wrapped to 999, which
    // nothing has written.
    driver.ReplaceTopScene(MakeSceneEntry(kSceneHome));
    EXPECT_EQ(driver.HasPreviousScene(), 0) << "slot 999 below the bottom is empty";
    driver.PushScene(MakeSceneEntry(kSceneMatchMenu));
    EXPECT_EQ(driver.GetTop(), 1);
    EXPECT_EQ(driver.HasPreviousScene(), 1);
    // Works on two slots: the match menu in slot 1 is overwritten with home and the new card goes
    // into slot 2, so slots 0 and 1 both hold home now.
    driver.ResetToHomeAndPush(MakeSceneEntry(kSceneNewCard));
    EXPECT_EQ(driver.SceneAt(1).SceneId(), kSceneHome) << "the top became home";
    EXPECT_EQ(driver.TopScene().SceneId(), kSceneNewCard);
    // Two pops take the top from 2 to 0; the entry found there is the home scene set by
    // ReplaceTopScene at the start.
    driver.PopScene();
    driver.PopScene();
    EXPECT_EQ(driver.TopScene().SceneId(), kSceneHome);
    // Nothing stops a pop at the bottom. The top goes from 0 to 999, and that unwritten slot reads
    // as kSceneEnd.
    driver.PopScene();
    EXPECT_EQ(driver.GetTop(), COnlineMainManager::kRingSize - 1) << "popping the bottom wraps";
    EXPECT_EQ(driver.TopScene().SceneId(), kSceneEnd);
    // Pushing a thousand entries wraps the top back to where it started.
    for (int n = 0; n < COnlineMainManager::kRingSize; ++n) {
        driver.PushScene(MakeSceneEntry(kSceneHome));
    }
    EXPECT_EQ(driver.GetTop(), COnlineMainManager::kRingSize - 1);
}

TEST_F(OnlineDriverTest, FrameButtonKindsChooseThePlateTheButtonsAndTheirInput)
{
    // Kinds given to SetDriverButtons, with -1 for no button, and what the frame must show for
    // them.
    struct Case {
        int decide, back;
        int plate;          // -1 no plate picture
        uint32_t flags;     // frame flag bits 0 and 1
        int decideX, backX; // offsets from the plate, -1 not placed
        bool decideInput, backInput;
    };
    // The plate follows from which kinds are not -1: one button gives 1000 with the button at 142,
    // two give 1001 with 107 and 177. The flags follow from which kinds are known: {7, 0} still
    // gets the two-button plate, but only bit 1, so flags 2.
    const Case cases[] = {
        {-1, -1, -1, 0, -1, -1, false, false},  {1, -1, 1000, 1, 142, -1, true, false},
        {-1, 0, 1000, 2, -1, 142, false, true}, {0, 0, 1001, 3, 107, 177, true, true},
        {7, 0, 1001, 2, 107, 177, false, true}, // an unknown kind keeps the place, not the input
        {6, 4, 1001, 1, 107, 177, true, false}, // back kinds stop at 3
    };
    COnlineMainManager driver;
    OpenDriver(driver);
    ASSERT_NE(driver.m_button[0], nullptr);
    ASSERT_NE(driver.m_button[1], nullptr);
    // The button offsets are measured from the plate's own rectangle, so the table does not depend
    // on where the display puts the frame.
    const Rect plate = GetStartupFrameRect(1, &driver.m_contentRect);
    // One driver goes through all cases, so each row also shows that the previous row's state is
    // gone: {-1, 0} after {1, -1} has to take the input away from the decide button.
    for (const Case& c : cases) {
        driver.SetDriverButtons(c.decide, c.back);
        driver.ShowDriverButtons(1);
        EXPECT_EQ(driver.GetButtonPlatePicture(), c.plate) << c.decide << "," << c.back;
        // The mask keeps bit 2 as well, although no row sets it, so that bit has to be clear in
        // every case.
        EXPECT_EQ(driver.GetFrameFlags() & 7u, c.flags) << c.decide << "," << c.back;
        EXPECT_EQ(driver.m_button[0]->TakesInput(), c.decideInput) << c.decide << "," << c.back;
        EXPECT_EQ(driver.m_button[1]->TakesInput(), c.backInput) << c.decide << "," << c.back;
        if (c.decideX != -1) {
            EXPECT_EQ(driver.m_button[0]->GetRect().x, plate.x + c.decideX);
        }
        if (c.backX != -1) {
            EXPECT_EQ(driver.m_button[1]->GetRect().x, plate.x + c.backX);
        }
        EXPECT_EQ(driver.GetNarrationPicture(), 861) << "no extra button: the plain narration plate";
    }
    // Disabling clears the enabled flag itself, which is separate from the kinds, and lasts until
    // kinds are set again.
    driver.DisableDriverButtons();
    EXPECT_EQ(driver.m_button[1]->m_flags & ViewFlags::kEnabled, 0u);
    driver.SetDriverButtons(0, 0);
    EXPECT_NE(driver.m_button[1]->m_flags & ViewFlags::kEnabled, 0u) << "the next kinds enable them again";
    driver.Close();
}

TEST_F(OnlineDriverTest, TitlesZeroToSeventeenShowTheirPictureAndOthersHideTheTitle)
{
    COnlineMainManager driver;
    OpenDriver(driver);
    ASSERT_NE(driver.m_titlePlate, nullptr);
    driver.SetDriverTitle(0);
    EXPECT_EQ(driver.GetTitlePicture(), 97);
    EXPECT_TRUE(driver.m_titlePlate->IsVisible());
    // A title's picture is 97 plus its number, here 97 + 16 = 113.
    driver.SetDriverTitle(16);
    EXPECT_EQ(driver.GetTitlePicture(), 113);
    // The first number past the range and one below it. Title 16 is showing when the loop begins,
    // so hiding it is a real change.
    for (int n : {18, -1}) {
        driver.SetDriverTitle(n);
        EXPECT_EQ(driver.GetTitlePicture(), -1);
        EXPECT_FALSE(driver.m_titlePlate->IsVisible()) << n;
    }
    driver.Close();
}

TEST_F(OnlineDriverTest, TheDriverMakesTheOnlineScreensBalloonAndFreesItOnClosing)
{
    // The balloon holder is shared by the whole process; without the reset a balloon from an
    // earlier test would count as the caller's and the driver would not free it.
    ResetBalloonHolder();
    {
        COnlineMainManager driver;
        OpenDriver(driver);
        EXPECT_NE(GetBalloonTooltip(), nullptr);
        driver.Close();
        EXPECT_EQ(GetBalloonTooltip(), nullptr);
    }
    // One that was there before is the caller's and outlives the driver.
    CreateBalloonTooltip(GetBalloonHolder(), ovgl::GetRootAllocator());
    // The pointer is kept to compare identity: a driver that freed this balloon and made its own
    // would pass a mere check for null.
    CBalloonInfo* own = GetBalloonTooltip();
    COnlineMainManager driver;
    OpenDriver(driver);
    EXPECT_EQ(GetBalloonTooltip(), own);
    driver.Close();
    EXPECT_EQ(GetBalloonTooltip(), own);
    // The driver left it alone, so the test that created it frees it.
    FreeBalloonTooltip(GetBalloonHolder());
}

TEST_F(OnlineDriverTest, TheNarrationBarShowsOnlyForVisibleCharacters)
{
    COnlineMainManager driver;
    OpenDriver(driver);
    ASSERT_NE(driver.m_narrationBar, nullptr);
    driver.ShowNarration("対戦相手を探します");
    EXPECT_TRUE(driver.m_narrationBar->IsVisible());
    // Two escapes of five bytes each: the string has a length of ten but nothing to draw, so the
    // driver cannot decide by length or by the first byte.
    driver.ShowNarration("\x1b[12x\x1b[00x");
    EXPECT_FALSE(driver.m_narrationBar->IsVisible()) << "colour escapes alone show nothing";
    // A null text is accepted and hides the narration like an empty one.
    driver.ShowNarration(nullptr);
    EXPECT_FALSE(driver.m_narrationText->IsVisible());
    driver.Close();
}

TEST_F(OnlineDriverTest, FrameButtonsGoToTheCurrentSceneAndBackPlaysTheCancelSoundTwice)
{
    COnlineMainManager driver;
    OpenDriver(driver);
    driver.SetDriverButtons(0, 0);
    CountingView scene;
    scene.Attach(driver.m_setup.allocator, &driver, MakeSceneEntry(kSceneHome));
    // The driver tells its buttons apart by the id the event carries, so a click can be sent
    // without a pointer position.
    ViewEvent click{kEventClick, driver.m_button[0]->m_id};
    driver.OnEvent(click);
    EXPECT_EQ(GetModalLoopState().modalResult, -1) << "no scene runs: nothing happens";
    // Set by hand in place of the scene loop, so that the click has a scene whose modal loop it
    // can end.
    driver.m_currentScene = &scene;
    driver.OnEvent(click);
    EXPECT_EQ(GetModalLoopState().modalResult, 0) << "decide ends the scene's loop with 0";
    EXPECT_EQ(driver.m_result, 1);
    EXPECT_EQ(driver.m_button[0]->m_flags & ViewFlags::kEnabled, 0u) << "a second click does nothing";
    // The decide click took the enabled flag away; setting the kinds again gives it back before
    // the back button is tried.
    driver.SetDriverButtons(0, 0);
    ViewEvent back{kEventClick, driver.m_button[1]->m_id};
    driver.OnEvent(back);
    EXPECT_EQ(m_heard->Cues(), (std::vector<int>{3, 3})) << "once in the dialog's cancel, once in the driver";
    // Decide had left 1 here, so the 0 comes from the back click.
    EXPECT_EQ(driver.m_result, 0);
    // The scene is declared after the driver and so is destroyed before it; the driver must not
    // keep a pointer to it.
    driver.m_currentScene = nullptr;
    driver.Close();
}

TEST_F(OnlineDriverTest, AViewIsCentredInTheContentAndItsBackgroundIsTheMiddleOfTheFrame)
{
    COnlineMainManager driver;
    OpenDriver(driver);
    ASSERT_NE(driver.m_content, nullptr);
    CountingView view;
    view.Attach(driver.m_setup.allocator, &driver, MakeSceneEntry(kSceneHome));
    // Larger than the content in both directions, so both offsets come out negative and the view
    // sticks out evenly on each side.
    view.PlaceCentred(Size{1100, 500}, 1);
    EXPECT_EQ(view.GetRect().x, -38) << "(1024 - 1100) / 2, toward zero";
    EXPECT_EQ(view.GetRect().y, -18) << "(464 - 500) / 2";
    // One above the driver, which puts the view in front of the frame it belongs to.
    EXPECT_EQ(view.GetPriority(), driver.GetPriority() + 1);
    ASSERT_NE(view.m_background, nullptr);
    EXPECT_EQ(view.m_background->Width(), ScreenWidth()) << "a display narrower than the frame shows its middle";
    EXPECT_EQ(view.m_background->Height(), 500);
    ASSERT_NE(view.m_sprite, nullptr);
    // The sprite shows the view's own background surface and has no copy, so ReleaseSprite has to
    // let go of both together.
    EXPECT_EQ(view.m_sprite->m_desc.source, view.m_background);
    view.ReleaseSprite();
    EXPECT_EQ(view.m_background, nullptr);
    driver.Close();
}

TEST_F(OnlineDriverTest, TheBackgroundStripIsBlendedOverTheClearedSurface)
{
    ovgl::IMemoryAllocator* allocator = ovgl::GetRootAllocator();
    CQorvuSurface* picture = NewClearSurface(allocator, COnlineBaseView::kBackgroundWidth, 2);
    ASSERT_NE(picture, nullptr);
    // Pixels are addressed as y * pitch + x with the pitch counted in pixels; a row may be longer
    // than the surface's width, so the width must not be used here.
    const auto at = [](CQorvuSurface* s, int x, int y) -> uint32_t& { return s->Pixels()[y * s->Pitch() + x]; };
    at(picture, 80, 1) = 0xFF102030; // opaque: copied as it is
    at(picture, 81, 1) = 0x80F0F0F0; // half transparent: blended over black, alpha kept
    at(picture, 0, 1) = 0xFF0000FF;  // left of the middle strip of a 1024-wide display
    struct Case {
        int width, x; // the background's width; where picture column 80 lands
    };
    // The strip is taken from the middle. A 1024-wide target loses 80 columns on the left, so
    // picture column 80 lands at 0; a 1184-wide one loses none, so column 80 stays at 80 and
    // column 0 is still there.
    for (const Case& c : {Case{1024, 0}, Case{1184, 80}}) {
        CQorvuSurface* target = NewClearSurface(allocator, c.width, 2);
        ASSERT_NE(target, nullptr);
        CopyBackgroundStrip(target, picture, 2, 0);
        EXPECT_EQ(at(target, c.x, 1), 0xFF102030u) << c.width;
        // The half-transparent pixel's channel becomes 0xF0 * 0x80 / 0xFF, about 0x78. The bounds
        // 0x70 and 0x80 leave room for rounding but rule out a plain copy (0xF0) and a cleared
        // pixel (0).
        const uint32_t soft = at(target, c.x + 1, 1);
        EXPECT_EQ(soft >> 24, 0x80u) << c.width;
        EXPECT_LT(soft & 0xFF, 0x80u) << "the soft edge darkened by its own alpha, " << c.width;
        EXPECT_GT(soft & 0xFF, 0x70u) << c.width;
        // Column 0 tells the two strips apart: the narrow target begins with picture column 80,
        // the wide one with picture column 0.
        EXPECT_EQ(at(target, 0, 1), c.width == 1024 ? 0xFF102030u : 0xFF0000FFu);
        DeleteSurface(target);
    }
    DeleteSurface(picture);
}

TEST_F(OnlineDriverTest, AModelessOrAbortedSceneOpensAndClosesWithoutAModalRun)
{
    COnlineMainManager driver;
    OpenDriver(driver);
    CountingView modeless;
    // Set before Run, which asks IsModeless to decide whether to enter a modal loop.
    modeless.modeless = 1;
    modeless.Attach(driver.m_setup.allocator, &driver, MakeSceneEntry(kSceneHome));
    modeless.Run(); // a modal run would never end here
    // Even without a modal loop the scene is drawn once between opening and closing.
    EXPECT_EQ(modeless.redraws, 1);
    EXPECT_EQ(modeless.m_parent, nullptr) << "closed again";
    CountingView aborted;
    aborted.Attach(driver.m_setup.allocator, &driver, MakeSceneEntry(kSceneHome));
    // The abort is called on the view but kept in the driver, where it is still set after the run.
    // That is why the modeless scene comes first: afterwards this driver counts as aborted for any
    // scene.
    aborted.AbortDriver();
    aborted.Run();
    EXPECT_EQ(driver.IsAborted(), 1);
    driver.Close();
}

TEST_F(OnlineDriverTest, TheUserMatchSummaryAddsEachSideFromItsOwnUserId)
{
    AfterBattleSummary s;
    // The own side is found by looking for user id 77, here side 1, so nothing may depend on the
    // own side being first.
    BuildUserMatchSummary(MakeBattleResult(), 77, &s);
    EXPECT_EQ(s.ownWon, 1);
    EXPECT_EQ(s.otherWon, 0);
    // Starting troops are the units' troops from the start record plus the reserve; those left are
    // summed in the same way from the end record.
    EXPECT_EQ(s.ownTroopsStart, 5000 + 1500);
    EXPECT_EQ(s.ownTroopsLeft, 4100 + 1500);
    EXPECT_EQ(s.otherTroopsStart, 3000 + 2000 + 1000);
    EXPECT_EQ(s.otherTroopsLeft, 800 + 0 + 200);
    EXPECT_EQ(s.ownReserveLeft, 1500);
    EXPECT_EQ(s.otherReserveLeft, 200);
    EXPECT_EQ(s.ownOfficers, 1);
    EXPECT_EQ(s.otherOfficers, 2);
    EXPECT_EQ(s.ownOfficersLeft, 1 - 1) << "the other side's unit took one";
    // The result is -1: officers left are not held at zero when more were taken than the side had.
    EXPECT_EQ(s.otherOfficersLeft, 2 - 3) << "two by the unit, one by the side";
    EXPECT_EQ(s.ownSecretPlan, 4);
    EXPECT_EQ(s.otherSecretPlan, -1);
    EXPECT_EQ(s.timeLeft, 93);
    // The same record seen from the other user.
    BuildUserMatchSummary(MakeBattleResult(), 900, &s);
    EXPECT_EQ(s.ownWon, 0);
    EXPECT_EQ(s.otherWon, 1);
    EXPECT_EQ(s.ownTroopsStart, 6000);
}

TEST_F(OnlineDriverTest, TheAfterBattleViewShowsTheFiguresAndTheResultOfEachSide)
{
    struct Case {
        int ownWon, otherWon, ownPicture, otherPicture;
    };
    // Won is 1599 and lost is 1597. With neither flag set both sides show 1598, so a side's
    // picture depends on both flags and not only on its own.
    const Case cases[] = {{1, 0, 1599, 1597}, {0, 1, 1597, 1599}, {0, 0, 1598, 1598}};
    for (const Case& c : cases) {
        COnlineAfterBattleView view;
        view.m_summary.ownWon = c.ownWon;
        view.m_summary.otherWon = c.otherWon;
        EXPECT_EQ(view.ResultPicture(0), c.ownPicture);
        EXPECT_EQ(view.ResultPicture(1), c.otherPicture);
    }
    // The figures can be formatted from the summary alone; the view is neither attached nor
    // opened.
    COnlineAfterBattleView view;
    BuildUserMatchSummary(MakeBattleResult(), 77, &view.m_summary);
    char text[64];
    // The first argument is the row, the second the side with 0 for own. Row 1 is troops left over
    // troops at the start, reserve included: 4100 + 1500 over 5000 + 1500.
    view.FormatRowValue(1, 0, text, sizeof text);
    EXPECT_STREQ(text, "5600/6500");
    view.FormatRowValue(2, 1, text, sizeof text);
    EXPECT_STREQ(text, "200");
    // The negative count of officers left is printed as it stands.
    view.FormatRowValue(3, 1, text, sizeof text);
    EXPECT_STREQ(text, "-1/2");
    view.FormatRowValue(4, 1, text, sizeof text);
    EXPECT_STREQ(text, "－") << "no secret plan";
    view.FormatRowValue(5, 0, text, sizeof text);
    EXPECT_STREQ(text, "93");
    view.FormatRowValue(5, 1, text, sizeof text);
    EXPECT_STREQ(text, "") << "the time row has only the own value";
    EXPECT_EQ(view.m_helpId, 506);
}

TEST_F(OnlineDriverTest, TheAfterBattleViewLetsOnlyItsOwnButtonEndIt)
{
    // After a match (0) the decide button ends the view; opened from the history (1) it is the
    // back button. The other one is there to be checked as taking no input.
    for (int history : {0, 1}) {
        COnlineMainManager driver;
        OpenDriver(driver);
        COnlineAfterBattleView view;
        view.Attach(driver.m_setup.allocator, &driver, MakeSceneEntry(kSceneUserMatchResult));
        // Has to be set before Open, which chooses the driver's buttons by it.
        view.m_history = history;
        view.Open();
        EXPECT_EQ(driver.GetTitlePicture(), 97 + 16);
        EXPECT_EQ(driver.m_button[0]->TakesInput(), history == 0) << history;
        EXPECT_EQ(driver.m_button[1]->TakesInput(), history == 1) << history;
        EXPECT_EQ(view.GetRect().w, 1024);
        ASSERT_NE(view.m_container, nullptr);
        // The container starts 80 to the left of the view, the same 80 columns that a 1024-wide
        // display cuts from the background.
        EXPECT_EQ(view.m_container->GetRect().x, -80);
        for (CImageSprite* sprite : view.m_pictures) {
            EXPECT_NE(sprite, nullptr);
        }
        // The view closes before the driver, since it sits in the driver's frame.
        view.Close();
        EXPECT_EQ(view.m_container, nullptr);
        driver.Close();
    }
}

TEST_F(OnlineDriverTest, TheFameChangeTakesTheMatchEndOnlyWhenPresentAndBoundsItsMessageIndex)
{
    struct Case {
        uint16_t count;
        int16_t index;
        int messageFlag;
    };
    // The flag needs at least one message and an index from 0 to 19. The rows take both ends of
    // the range, the values just outside, and a good index with a count of zero.
    const Case cases[] = {{1, 0, 1}, {3, 19, 1}, {1, 20, 0}, {1, -1, 0}, {0, 5, 0}};
    for (const Case& c : cases) {
        uint8_t end[kMatchEndBytes] = {};
        host::WriteLE32(end + 344, 5200); // after
        host::WriteLE32(end + 348, 4900); // before
        // -1 is stored as 0xFFFF, which is out of range whether it is read back as -1 or as 65535.
        host::WriteLE16(end + 362, uint16_t(c.index));
        host::WriteLE16(end + 364, c.count);
        end[366] = 0;
        // Any nonzero byte counts as set: 9 has to come out as 1, not as 9.
        end[367] = 9;
        end[368] = 1;
        FameChange change;
        BuildFameChange(end, 1, &change);
        // The words hold the fame before and then after, the reverse of their order in the record.
        EXPECT_EQ(change.words[0], 4900);
        EXPECT_EQ(change.words[1], 5200);
        EXPECT_EQ(change.words[2], c.messageFlag) << c.count << " messages from " << c.index;
        EXPECT_EQ(change.words[3], 0);
        EXPECT_EQ(change.words[4], 1);
        EXPECT_EQ(change.words[5], 1);
        // The record and the filled result are both reused, so the zeros show that the old figures
        // are cleared and the record is left unread.
        BuildFameChange(end, 0, &change);
        EXPECT_EQ(change.words[1], 0) << "no match end: all zero";
    }
}

TEST_F(OnlineDriverTest, TheHistorySummaryReadsTheDetailsSidesFromTheOwnUsersView)
{
    // Unlike the battle result, one buffer holds start and end together: in a unit the id is at 4,
    // the starting troops at 6, the officers taken at 9 and the troops left at 12.
    uint8_t detail[kHistoryDetailBytes] = {};
    for (int side = 0; side < 2; ++side) {
        for (int slot = 0; slot < kBattleUnitSlots; ++slot) {
            // All slots are marked empty first; the ids written below then make one officer on
            // each side.
            host::WriteLE16(detail + 288 * side + 16 * slot + 4, 0xFFFF);
        }
    }
    // Side 0 is the other user (31), side 1 the own user (8).
    uint8_t* other = detail;
    uint8_t* own = detail + 288;
    host::WriteLE16(other + 4, 5);
    host::WriteLE16(other + 6, 2500);
    other[9] = 1;
    host::WriteLE32(other + 12, 900);
    host::WriteLE32(other + 96, 31);
    host::WriteLE32(other + 100, 300);
    host::WriteLE32(other + 104, 100);
    host::WriteLE16(other + 112, 7);
    // Slot 1, with slot 0 left empty. The own reserve fields stay zero, so the own start is the
    // unit's 1800 alone.
    host::WriteLE16(own + 16 + 4, 9);
    host::WriteLE16(own + 16 + 6, 1800);
    host::WriteLE32(own + 16 + 12, 1800);
    host::WriteLE32(own + 96, 8);
    host::WriteLE16(own + 112, 0xFFFF);
    // Officers taken by the side as a whole are at 115 here, not at 114 as in the battle result.
    // These two leave the other side 1 - 2 = -1.
    own[115] = 2;
    host::WriteLE16(detail + 576, 41);
    detail[578] = 2; // not 1: the other side won
    AfterBattleSummary s;
    BuildHistorySummary(detail, 8, &s);
    EXPECT_EQ(s.ownWon, 0);
    EXPECT_EQ(s.otherWon, 1);
    EXPECT_EQ(s.ownTroopsStart, 1800);
    EXPECT_EQ(s.otherTroopsStart, 2500 + 300);
    EXPECT_EQ(s.otherTroopsLeft, 900 + 100);
    EXPECT_EQ(s.ownOfficersLeft, 1 - 1);
    EXPECT_EQ(s.otherOfficersLeft, 1 - 2);
    EXPECT_EQ(s.ownSecretPlan, -1);
    EXPECT_EQ(s.otherSecretPlan, 7);
    EXPECT_EQ(s.timeLeft, 41);
    detail[578] = 1;
    BuildHistorySummary(detail, 8, &s);
    EXPECT_EQ(s.ownWon, 1);
    // The summary still holds the figures of the last call, so a null detail must clear it and not
    // just return.
    BuildHistorySummary(nullptr, 8, &s);
    EXPECT_EQ(s.timeLeft, 0) << "no detail: an empty summary";
}

// The secret-plan list: the user's plans the list may show, by their readings (Shift-JIS).
TEST_F(OnlineDriverTest, TheSecretPlanListShowsTheOwnPlansInTheOrderOfTheirReadings)
{
    struct Plan {
        int id;
        const char* reading;
        bool heldBack;
    };
    // Ids, table order and readings all disagree: by id the list would be 2, 5, 9, 11, and only
    // sorting by reading gives 11, 5, 9, 2.
    const Plan plans[] = {
        {2, "\x82\xB3\x82\xA9", false},  // sa-ka
        {5, "\x82\xA0\x82\xA9", false},  // a-ka
        {7, "\x82\xA0", true},           // a, held back from the list
        {9, "\x82\xA9", false},          // ka
        {11, "\x82\xA0\x82\xA0", false}, // a-a
    };
    CHisakuElement* table = GetHisakuTable();
    ASSERT_TRUE(table->SetCount(20));
    std::vector<uint8_t> own;
    for (const Plan& p : plans) {
        CHisaku* h = table->GetHisaku(p.id);
        ASSERT_NE(h, nullptr);
        // The index is set to the id so that the picks can be named by it below.
        h->SetIndex(p.id);
        h->SetNameReading(p.reading);
        h->SetFlagged(p.heldBack);
        // An owned plan takes eight bytes, with its id in the first four, little-endian.
        uint8_t entry[8] = {};
        host::WriteLE32(entry, uint32_t(p.id));
        own.insert(own.end(), entry, entry + sizeof(entry));
    }
    ASSERT_TRUE(LoadUserSecretPlans(own.data(), int(std::size(plans)), 0));
    PickItem items[20];
    const int n = CollectOwnSecretPlanPicks(items, 20);
    std::vector<int> order;
    for (int i = 0; i < n; ++i) {
        order.push_back(static_cast<CHisaku*>(items[i].object)->GetIndex());
    }
    EXPECT_EQ(order, (std::vector<int>{11, 5, 9, 2})) << "by reading, the held-back plan left out";
    // Four plans qualify, but the count stops at the capacity passed in, which keeps the writes
    // inside the caller's array.
    EXPECT_EQ(CollectOwnSecretPlanPicks(items, 2), 2) << "never more than the list holds";
    // Both tables are shared by the whole process and are emptied for the tests that follow.
    LoadUserSecretPlans(nullptr, 0, 0);
    table->SetCount(0);
}

// Makes PickListEntry public, so the lists can be run directly without a scene that would open
// them.
class ListingDriver : public COnlineMainManager {
public:
    using COnlineMainManager::PickListEntry;
};

// Only a marked row is chosen: a decide with nothing marked chooses nothing (the history list runs
// again, the discard picker asks whether the new card is given up), not the row under the cursor.
// The real history list with a decide button, row 1 marked as it opens: the player moves the mark
// to row 2, or lets row 1 go (the cursor stays on it), and decides.
TEST_F(OnlineDriverTest, ADriverListDecidedWithNothingMarkedChoosesNoRow)
{
    ASSERT_NE(MakeDisplay(1280, 720), nullptr); // the list's buttons need the smallest screen the game runs on
    ListingDriver driver;
    OpenDriver(driver);
    const std::vector<uint8_t> records(3 * 176, 0);
    ASSERT_TRUE(LoadOnlineWorldTable(OnlineWorldTable::kHistory, records.data(), 3));
    PickItem listed[3];
    ASSERT_EQ(FillNetHistoryPicks(listed, 3), 3);
    // The rows' objects are kept aside because the answers name rows by object, while the items
    // are built anew for each pass.
    CObject* entries[3] = {listed[0].object, listed[1].object, listed[2].object};
    InstallClickingLists();
    for (bool marked : {true, false}) {
        GetClickingLists().answers = {marked ? Mark({entries[2]}) : Mark({})};
        // The last value is the mark: row 1 starts marked. It is rebuilt in the loop, as the first
        // pass may have moved the marks.
        PickItem items[3] = {{entries[0], 1, 0}, {entries[1], 1, 1}, {entries[2], 1, 0}};
        PickState state;
        ResetPickState(state);
        // The result is the row's index when one is marked, and the item count, here 3, when the
        // list is decided with none. Leaving a list gives -1, so callers can tell the three apart.
        EXPECT_EQ(driver.PickListEntry(state, 74, items, 3, 0, 1, 1, 107), marked ? 2 : 3) << marked;
    }
    host::headless::SetPresentObserver(nullptr);
    ResetScriptedSelection();
    LoadOnlineWorldTable(OnlineWorldTable::kHistory, nullptr, 0);
    driver.Close();
}

// The driver hands the list the tab it was left on and keeps the one it is left on now (a list
// opens on the handed tab where its pick state restores tabs).
TEST_F(OnlineDriverTest, ADriverListOpensOnTheKeptTabAndKeepsTheOneItWasLeftOn)
{
    ASSERT_NE(MakeDisplay(1280, 720), nullptr);
    ListingDriver driver;
    OpenDriver(driver);
    ASSERT_TRUE(GetHisakuTable()->SetCount(3));
    PickItem items[3] = {{GetHisakuTable()->GetHisaku(0), 1, 0},
                         {GetHisakuTable()->GetHisaku(1), 1, 0},
                         {GetHisakuTable()->GetHisaku(2), 1, 0}};
    // Static because the script lambda captures nothing and so could not reach a local vector;
    // being static, it has to be emptied by hand.
    static std::vector<int32_t> s_openedOn;
    s_openedOn.clear();
    InstallClickingLists().script = [](const ShownPick&) {
        const CListBase* list = GetClickingLists().list;
        // -1 records that there was no list to ask, which fails the comparison below without a
        // crash.
        s_openedOn.push_back(list != nullptr && list->m_source != nullptr ? list->m_source->page[0] : -1);
        return OnPage(2, Leave());
    };
    PickState state;
    ResetPickState(state);
    state.tabRestored = 1;
    int32_t kept = 1;
    // kept works both ways: its 1 is the tab to open on, and the script's switch to page 2 is
    // written back on leaving.
    EXPECT_EQ(driver.PickListEntry(state, 58, items, 3, 0, 1, 0, 107, GetHisakuInfoPages(), &kept), -1);
    ASSERT_EQ(GetClickingLists().shown.size(), 1u);
    EXPECT_EQ(GetClickingLists().shown[0].pages, GetHisakuInfoPages());
    EXPECT_EQ(s_openedOn, std::vector<int32_t>{1}) << "opened where it was left the last time";
    EXPECT_EQ(kept, 2) << "the tab it was left on";
    EXPECT_EQ(GetTopDialogId(), -1) << "its dialog id removed again";
    GetClickingLists().script = [](const ShownPick&) {
        const CListBase* list = GetClickingLists().list;
        s_openedOn.push_back(list != nullptr && list->m_source != nullptr ? list->m_source->page[0] : -1);
        return Leave();
    };
    // The state still asks for tabs to be restored and the last list was left on tab 2, but with
    // no kept tab handed over neither has an effect.
    EXPECT_EQ(driver.PickListEntry(state, 58, items, 3, 1, 1, 4, 108), -1);
    EXPECT_EQ(s_openedOn, (std::vector<int32_t>{1, 0})) << "a list without a kept tab opens on its first";
    host::headless::SetPresentObserver(nullptr);
    ResetScriptedSelection();
    GetHisakuTable()->SetCount(0);
    driver.Close();
}
