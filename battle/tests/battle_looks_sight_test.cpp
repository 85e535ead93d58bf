// The sight overlay over the drawn battle.
#include "battle/tests/battle_looks_fixture.h"

// Checks the sight overlay from two sides: the darkness and highlight the sprite reports for a
// screen point, and the colours that reach the back buffer. The helpers below skip points under a
// drawn sprite, because the ground can't be read there. Each test changes the camera, the hovered
// unit, the battle state or the screen size, lets the battle draw, and only then samples. The
// battle state, display and view sprite are shared and live on, so a helper's answer holds only
// for the frame last drawn.
class SightOverlayLooksTest : public BattleLooksTest {
protected:
    // Every pixel of the screen that no sprite covers is the map's pixel through the overlay.
    int PixelsOffTheOverlay() const
    {
        const std::vector<Rect> rects = DrawnRects();
        const int w = m_display->GetScreenWidth(), h = m_display->GetScreenHeight();
        int wrong = 0;
        // A step of 3 tests one pixel in nine, yet reaches every offset of a 4-pixel grid: 0, 3, 6
        // and 9 leave the remainders 0, 3, 2 and 1.
        for (int y = 0; y < h; y += 3) {
            for (int x = 0; x < w; x += 3) {
                if (std::none_of(rects.begin(), rects.end(), [&](const Rect& r) { return Inside(r, x, y); })) {
                    wrong += BackPixel(x, y) != MapPixelAt(x, y) ? 1 : 0;
                }
            }
        }
        return wrong;
    }
    // A screen point of no sprite whose darkness is the one asked for; {-1, -1} when none.
    FieldPoint FindUncovered(int darkness) const
    {
        const std::vector<Rect> rects = DrawnRects();
        const int w = m_display->GetScreenWidth(), h = m_display->GetScreenHeight();
        for (int y = 0; y < h; y += 4) {
            for (int x = 0; x < w; x += 4) {
                // The match is exact, so a point in the light's soft edge does not pass for a
                // fully dark or fully lit one. The cheap comparison comes first and the rectangles
                // are searched only for points that pass it.
                if (GetViewSprite().DarknessAt(x, y) == darkness &&
                    std::none_of(rects.begin(), rects.end(), [&](const Rect& r) { return Inside(r, x, y); })) {
                    return FieldPoint{x, y};
                }
            }
        }
        // Callers have to check for the negative x before they read a pixel at the result.
        return FieldPoint{-1, -1};
    }
    // Looks at the picture's corner farthest from the viewing side's units.
    void LookAwayFromTheUnits()
    {
        const BattleMapView& view = GetBattleMapView();
        const FieldPoint u = LeaderOnScreen(0);
        // Subtracting the picture's origin turns the leader's screen point into a point of the
        // picture, which is what the halves below are measured in.
        const int ux = u.x - view.origin.x, uy = u.y - view.origin.y;
        // Each axis is decided on its own, from slot 0's leader alone. In a picture 2000 wide, a
        // leader at 600 sends the camera to 2000 and one at 1400 sends it to 0.
        SetCameraPosition(ux < view.pictureWidth / 2 ? view.pictureWidth : 0,
                          uy < view.pictureHeight / 2 ? view.pictureHeight : 0);
    }
};

TEST_F(SightOverlayLooksTest, WhatNoUnitSeesIsDarkenedTowardBlackAndAUnitsSurroundingsAreNot)
{
    const CQorvuViewSprite& sight = GetViewSprite();
    ASSERT_TRUE(sight.IsAttached());
    ASSERT_TRUE(sight.IsInTree());
    EXPECT_EQ(sight.m_priority, kSightOverlayPriority) << "over the map, under the soldiers' shadows and bodies";
    CentreOnUnit(0);
    RunFrames(4);
    const CUnitFormation& u = GetBattleUnitManager()->units[0];
    ASSERT_GT(u.sight, 100) << "a unit of the default data has a fully lit core";
    const FieldPoint at = LeaderOnScreen(0);
    EXPECT_EQ(sight.DarknessAt(at.x, at.y), 0) << "the leader stands in his own light";
    EXPECT_EQ(sight.HighlightAt(at.x, at.y), 0) << "no unit is focused";
    const FieldPoint lit = FindUncovered(0);
    ASSERT_GE(lit.x, 0);
    // Compared with the raw map, not with the map through the overlay: zero darkness must leave
    // the colour exactly as it was.
    EXPECT_EQ(BackPixel(lit.x, lit.y), RawMapPixelAt(lit.x, lit.y)) << "in sight the map is as drawn";
    EXPECT_EQ(PixelsOffTheOverlay(), 0);

    LookAwayFromTheUnits();
    RunFrames(1);
    const FieldPoint dark = FindUncovered(128);
    ASSERT_GE(dark.x, 0) << "far from every unit";
    const uint32_t raw = RawMapPixelAt(dark.x, dark.y);
    const uint32_t seen = BackPixel(dark.x, dark.y);
    for (int shift : {0, 8, 16}) {
        // The product is shifted down, so halves are cut off: a channel of 201 gives 25728 >> 8 =
        // 100, the same as 200. Only the three low bytes are compared, not the top one.
        EXPECT_EQ((seen >> shift) & 0xFFu, (((raw >> shift) & 0xFFu) * 128u) >> 8)
            << "half way to black, channel " << shift;
    }
    EXPECT_EQ(PixelsOffTheOverlay(), 0);
}

TEST_F(SightOverlayLooksTest, AWholeSightPlanOrABattleWithoutThePlayersArmyDarkensNothing)
{
    LookAwayFromTheUnits();
    RunFrames(1);
    // Shows that this view does have full darkness, without which the zero counts below would
    // prove nothing.
    ASSERT_GE(FindUncovered(128).x, 0);
    BattleState& s = m_scene->State();
    const int plan = s.activePlan[0];
    const int army = s.playerArmy;
    for (int k = 0; k < 2; ++k) {
        // Each pass has one cause only: the first sets plan 11 and keeps the army, the second puts
        // the former plan back and takes the army away.
        s.activePlan[0] = k == 0 ? 11 : plan;
        s.planTimeLeft[0] = s.planDuration[0] = 600'000; // the plan lasts through the frames
        s.playerArmy = k == 0 ? army : -1;
        RunFrames(1);
        const int w = m_display->GetScreenWidth(), h = m_display->GetScreenHeight();
        int darkened = 0;
        for (int y = 0; y < h; y += 8) {
            for (int x = 0; x < w; x += 8) {
                darkened += GetViewSprite().DarknessAt(x, y) != 0 ? 1 : 0;
            }
        }
        EXPECT_EQ(darkened, 0) << (k == 0 ? "secret plan 11" : "no player army");
        EXPECT_EQ(PixelsOffTheOverlay(), 0);
    }
    s.activePlan[0] = plan;
    s.playerArmy = army;
}

TEST_F(SightOverlayLooksTest, TheFocusedUnitsTacticAreaCarriesTheHighlightWithASoftEdge)
{
    BattleUnitManager* m = GetBattleUnitManager();
    // The first unit's leader's tactic reaches an area 300 along his facing, 250 across, 200 ahead.
    const int slot = 0;
    const int tactic = m->units[slot].GetLeaderTactic();
    // The tactic number becomes an index and a table length below, so a negative one has to stop
    // the test here.
    ASSERT_GE(tactic, 0);
    // A table of tactic + 1 entries is the shortest in which this index is valid.
    GetGameData()->CTacticsElement::SetCount(tactic + 1); // the small world loads no tactics
    CTactics* t = GetGameData()->GetTactics(tactic);
    ASSERT_NE(t, nullptr);
    t->SetAreaHeight(300);
    t->SetAreaWidth(250);
    t->SetAreaDistance(200);
    CentreOnUnit(slot);
    m->hoveredUnit = &m->units[slot];
    RunFrames(40); // faded in: the caps follow the unit's alpha
    ASSERT_EQ(m->units[slot].alpha, 255);
    const CQorvuViewSprite& sight = GetViewSprite();
    ASSERT_TRUE(sight.GetEllipse().present);
    const int w = m_display->GetScreenWidth(), h = m_display->GetScreenHeight();
    int strongest = 0, edge = 0, none = 0;
    for (int y = 0; y < h; y += 4) {
        for (int x = 0; x < w; x += 4) {
            const int k = sight.HighlightAt(x, y);
            strongest = std::max(strongest, k);
            // Counts values from 33 to 99 only. A highlight that jumped from nothing to full
            // strength would leave this at zero.
            edge += k > 32 && k < 100 ? 1 : 0;
            none += k == 0 ? 1 : 0;
        }
    }
    EXPECT_GE(strongest, 120) << "the area's ring is lit";
    EXPECT_GT(edge, 10) << "the light fades toward the area's edge";
    EXPECT_GT(none, 0) << "outside the area nothing is lit";
    EXPECT_EQ(PixelsOffTheOverlay(), 0);

    m->hoveredUnit = nullptr;
    RunFrames(1);
    EXPECT_FALSE(sight.GetEllipse().present);
    EXPECT_EQ(sight.HighlightAt(w / 2, h / 2), 0);
}

TEST_F(SightOverlayLooksTest, AScrollCopiesOnlyTheNewStripAndMatchesAFullRefresh)
{
    CentreOnUnit(0);
    RunFrames(1);
    const CQorvuViewSprite& sight = GetViewSprite();
    const BattleMapView& view = GetBattleMapView();
    const int w = m_display->GetScreenWidth(), h = m_display->GetScreenHeight();
    struct Step {
        int dx, dy;
    };
    constexpr Step kSteps[] = {{1, 0}, {0, 1}, {-3, 0}, {5, -2}};
    for (const Step& step : kSteps) {
        // A copy, because view refers to the live map view: through a reference the distances
        // below would always be 0.
        const PicturePoint before = view.scroll;
        SetCameraPosition(GetBattleCamera().x + step.dx, GetBattleCamera().y + step.dy);
        host::headless::AdvanceClock(16);
        // The cache reports its last refresh only, so a second frame before the check would hide
        // what this scroll copied.
        BattleFrameStep(0);
        const int dx = std::abs(view.scroll.x - before.x), dy = std::abs(view.scroll.y - before.y);
        // The whole step must have been taken. A camera stopped at the picture's edge would scroll
        // less, and the count below would then test a different move.
        ASSERT_EQ(dx, std::abs(step.dx));
        ASSERT_EQ(dy, std::abs(step.dy));
        // The new area is dx columns of full height plus dy rows of full width, less the corner
        // counted in both. In a 640 x 480 window the step {5, -2} gives 5 * 480 + 2 * 640 - 10 =
        // 3670.
        EXPECT_EQ(sight.GetCache().CopiedLastRefresh(), dx * h + dy * w - dx * dy) << step.dx << "," << step.dy;
        SightCache full;
        ASSERT_EQ(full.Resize(w, h), 1);
        // This cache starts with nothing to reuse, so it shows what the scrolled one should hold
        // at the same place.
        full.Refresh(GetMapSightPicture(view.zoomLevel), view.scroll.x, view.scroll.y, 1);
        int differing = 0;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const SightPoint a = sight.GetCache().At(view.scroll.x + x, view.scroll.y + y);
                const SightPoint b = full.At(view.scroll.x + x, view.scroll.y + y);
                differing += a.x != b.x || a.y != b.y ? 1 : 0;
            }
        }
        EXPECT_EQ(differing, 0) << step.dx << "," << step.dy;
    }
    // A zoom switch rebuilds the whole window.
    ToggleBattleViewMode(&m_scene->State());
    host::headless::AdvanceClock(16);
    BattleFrameStep(0);
    // The smaller of window and picture counts on each axis: a picture 600 wide in a window of 640
    // gives 600 columns.
    EXPECT_EQ(sight.GetCache().CopiedLastRefresh(),
              std::min(w, GetMapPixelWidth(1)) * std::min(h, GetMapPixelHeight(1)));
}

TEST_F(SightOverlayLooksTest, WithoutRoomForItsBuffersOrWhileTheCouncilRunsTheBattleIsSeenUndarkened)
{
    LookAwayFromTheUnits();
    RunFrames(1);
    const FieldPoint dark = FindUncovered(128);
    ASSERT_GE(dark.x, 0);
    // The same point is read in all the steps below while the camera stays put, so it must be
    // visibly darkened to begin with.
    ASSERT_NE(BackPixel(dark.x, dark.y), RawMapPixelAt(dark.x, dark.y));

    // The council stands over the battle: off, then on again.
    SetViewSpriteEnabled(0);
    RunFrames(1);
    EXPECT_FALSE(GetViewSprite().IsVisible());
    EXPECT_EQ(BackPixel(dark.x, dark.y), RawMapPixelAt(dark.x, dark.y));
    SetViewSpriteEnabled(1);
    RunFrames(1);
    EXPECT_NE(BackPixel(dark.x, dark.y), RawMapPixelAt(dark.x, dark.y));

    // A heap too small for the cache: no overlay, and the battle goes on.
    std::vector<uint8_t> small(1u << 20);
    ovgl::CMemoryAllocator tiny;
    tiny.Initialize(small.data(), small.size(), 4, 4, 16);
    // A failed attach also leaves the earlier overlay out of the tree, so the frame below is drawn
    // with none.
    EXPECT_EQ(AttachViewSprite(&tiny), 0);
    EXPECT_FALSE(GetViewSprite().IsInTree());
    EXPECT_EQ(tiny.CountUsedBlocks(), 0) << "what it took is given back";
    RunFrames(1);
    EXPECT_EQ(BackPixel(dark.x, dark.y), RawMapPixelAt(dark.x, dark.y));
    EXPECT_EQ(PixelsOffTheOverlay(), 0);
    tiny.DetachBlock();
}

TEST_F(SightOverlayLooksTest, ANewScreenSizeAttachesItAgainAtThatSize)
{
    const int w = m_display->GetScreenWidth(), h = m_display->GetScreenHeight();
    LookAwayFromTheUnits();
    RunFrames(1);
    m_display->SetScreenSize(w - 160, h - 120);
    RelayoutBattleWindows();
    const CQorvuViewSprite& sight = GetViewSprite();
    EXPECT_TRUE(sight.IsAttached());
    EXPECT_TRUE(sight.IsInTree());
    // Read before another frame runs: the relayout itself must have given the sprite its new
    // width.
    EXPECT_EQ(sight.m_w, w - 160);
    RunFrames(1);
    EXPECT_EQ(sight.GetCache().CopiedLastRefresh(), (w - 160) * (h - 120)) << "the whole new window";
    m_display->SetScreenSize(w, h);
    RelayoutBattleWindows();
}

TEST_F(SightOverlayLooksTest, TheSse2PassGivesThePortableValuesWithinTheirLowestBits)
{
    if (GetSimdLevel() != SimdLevel::Sse2) {
        GTEST_SKIP() << "no SSE2 here";
    }
    BattleUnitManager* m = GetBattleUnitManager();
    const int tactic = m->units[0].GetLeaderTactic();
    ASSERT_GE(tactic, 0);
    GetGameData()->CTacticsElement::SetCount(tactic + 1);
    CTactics* t = GetGameData()->GetTactics(tactic);
    t->SetAreaHeight(300);
    t->SetAreaWidth(250);
    t->SetAreaDistance(200);
    m->hoveredUnit = &m->units[0];
    CentreOnUnit(0);
    RunFrames(40);
    const CQorvuViewSprite& sight = GetViewSprite();
    const int w = m_display->GetScreenWidth(), h = m_display->GetScreenHeight();
    std::vector<int> portable;
    std::vector<uint32_t> portablePixels;
    // A static switch, not a setting of this one sprite, so it has to be turned on again before
    // the second half.
    CQorvuViewSprite::AllowSse2(false);
    RunFrames(0);
    for (int y = 0; y < h; y += 4) {
        for (int x = 0; x < w; x += 4) {
            // Two entries for each sample, darkness at the even index and highlight at the odd
            // one. The comparison loop has to walk the screen in the same order.
            portable.push_back(sight.DarknessAt(x, y));
            portable.push_back(sight.HighlightAt(x, y));
        }
    }
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            portablePixels.push_back(BackPixel(x, y));
        }
    }
    CQorvuViewSprite::AllowSse2(true);
    RunFrames(0);
    size_t i = 0;
    int apart = 0, same = 0, partial = 0;
    for (int y = 0; y < h; y += 4) {
        for (int x = 0; x < w; x += 4, i += 2) {
            const int dm = std::abs(sight.DarknessAt(x, y) - portable[i]);
            const int dk = std::abs(sight.HighlightAt(x, y) - portable[i + 1]);
            apart += dm > 1 || dk > 1 ? 1 : 0;
            same += dm == 0 && dk == 0 ? 1 : 0;
            // Without samples between the two extremes the passes could agree while their rounding
            // was never put to the test.
            partial += portable[i] > 0 && portable[i] < 128 ? 1 : 0;
        }
    }
    EXPECT_EQ(apart, 0) << "darkness and highlight differ by more than one";
    EXPECT_GT(partial, 0) << "the light's soft edge is on screen";
    // The list holds two values for each sample, hence the half. Of 1000 samples at least 901 must
    // agree in both values.
    EXPECT_GT(same * 10, int(portable.size() / 2) * 9) << "most blocks agree exactly";
    int channelsApart = 0;
    // From here the index counts single pixels of the second list, no longer pairs of the first.
    i = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x, ++i) {
            const uint32_t a = portablePixels[i], b = BackPixel(x, y);
            for (int shift = 0; shift < 32; shift += 8) {
                // The casts keep the difference signed: 3 - 5 in unsigned arithmetic would wrap to
                // a huge number. All four bytes are compared, and each may be off by 2.
                channelsApart += std::abs(int((a >> shift) & 0xFFu) - int((b >> shift) & 0xFFu)) > 2 ? 1 : 0;
            }
        }
    }
    EXPECT_EQ(channelsApart, 0);
    m->hoveredUnit = nullptr;
}
