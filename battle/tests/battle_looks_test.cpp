// The drawn battle: the map picture covers the screen, soldiers, banners, effects and the minimap's dots show where
// units stand.
#include "battle/sim/battle_tallies.h"
#include "battle/tests/battle_looks_fixture.h"

namespace {

TEST_F(BattleLooksTest, FrameCoversTheScreenAndDrawsSoldiersOnlyWhereUnitsStand)
{
    ASSERT_EQ(AreBattleLooksBuilt(), 1);
    ASSERT_NE(GetBattleMapView().sprites[0], nullptr);
    CentreOnUnit(0);
    RunFrames(40); // 2 s: twenty ticks, the figures faded in
    const int w = m_display->GetClientWidth(), h = m_display->GetClientHeight();
    int stale = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            stale += BackPixel(x, y) == kStale ? 1 : 0;
        }
    }
    EXPECT_EQ(stale, 0) << "pixels of an earlier screen show through";

    // Every pixel that is not the map's lies under a sprite drawn over it: a soldier, a shadow, a
    // banner or a battle window.
    const std::vector<Rect> rects = DrawnRects();
    int differing = 0, outside = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (BackPixel(x, y) == MapPixelAt(x, y)) {
                continue;
            }
            ++differing;
            if (std::none_of(rects.begin(), rects.end(), [&](const Rect& r) { return Inside(r, x, y); })) {
                ++outside;
            }
        }
    }
    EXPECT_GT(differing, 0);
    EXPECT_EQ(outside, 0) << "drawn where nothing stands";

    // The leader of the unit looked at: his figure is on screen, drawn over the ground.
    const CUnitFormation& u = GetBattleUnitManager()->units[0];
    const CSoldierFigures* leader = nullptr;
    int shownFigures = 0;
    for (int i = 0; i < GetSoldierFiguresCount(0); ++i) {
        const CSoldierFigures* f = GetSoldierFigures(0, i);
        if (f->GetSoldier() == u.leaderSoldier) {
            leader = f;
        }
        shownFigures += f->Figure(0).body.IsVisible() ? 1 : 0;
    }
    ASSERT_NE(leader, nullptr);
    EXPECT_EQ(leader->GetType(), kSoldierLeaderType);
    EXPECT_GT(shownFigures, 1);
    const Rect body = leader->Figure(0).screen;
    ASSERT_TRUE(body.x >= 0 && body.y >= 0 && body.x + body.w <= w && body.y + body.h <= h) << body.x << "," << body.y;
    int bodyPixels = 0;
    for (int y = body.y; y < body.y + body.h; ++y) {
        for (int x = body.x; x < body.x + body.w; ++x) {
            bodyPixels += BackPixel(x, y) != MapPixelAt(x, y) ? 1 : 0;
        }
    }
    EXPECT_GT(bodyPixels, 20) << "the leader's figure is drawn";

    // His banner stands over him, faded in with him.
    const int banner = GetUnitBanner(0);
    ASSERT_GE(banner, 0);
    const CQorvuSprite& flag = GetBattleBanners()->GetSprite(banner);
    EXPECT_TRUE(flag.IsVisible());
    EXPECT_GT(flag.m_desc.alpha & 0xFFu, 0u);
    int flagPixels = 0;
    for (int y = std::max(0, flag.m_y); y < std::min(h, flag.m_y + flag.m_h); ++y) {
        for (int x = std::max(0, flag.m_x); x < std::min(w, flag.m_x + flag.m_w); ++x) {
            flagPixels += BackPixel(x, y) != MapPixelAt(x, y) ? 1 : 0;
        }
    }
    EXPECT_GT(flagPixels, 10) << "the banner is drawn";

    // His label floats over him with the unit's troops.
    const CUnitLabel* label = GetUnitLabel(0);
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->IsShown());
    EXPECT_EQ(label->GetShownNumber(), u.troops);
    const Rect plate = label->GetPlateRect();
    EXPECT_LT(plate.y + plate.h, leader->Figure(0).anchor.y);
    EXPECT_TRUE(plate.x <= leader->Figure(0).anchor.x && leader->Figure(0).anchor.x < plate.x + plate.w);
    // A dotted line in the side's colour runs from the plate's lower edge down to him.
    const CQorvuSprite& first = label->GetDot(0);
    const CQorvuSprite& last = label->GetDot(CUnitLabel::kDots - 1);
    ASSERT_TRUE(first.IsVisible());
    EXPECT_TRUE(last.IsVisible());
    EXPECT_EQ(first.m_y, plate.y + plate.h);
    EXPECT_EQ(first.m_w, 2);
    EXPECT_LE(std::abs(last.m_y - leader->Figure(0).anchor.y), 1);
    EXPECT_LE(std::abs(last.m_x - leader->Figure(0).anchor.x), 1);
    EXPECT_EQ(first.m_desc.source, label->GetDot(1).m_desc.source) << "the plate picture's dot";
}

// A screen made wider during the game (the settings' screen mode): the field still reaches the
// screen's right edge at both zooms, scrolled as far right and down as it goes. It stopped at the
// width the game started with, a black band beside it.
TEST_F(BattleLooksTest, AfterTheScreenGrowsTheFieldReachesItsRightEdgeAtBothZooms)
{
    const int w0 = m_display->GetScreenWidth(), h0 = m_display->GetScreenHeight();
    const int w = m_display->GetBackBuffer()->Width(), h = m_display->GetBackBuffer()->Height();
    ASSERT_GT(w, w0) << "the largest mode is wider than the window the battle began in";
    struct ScreenBack {
        CQorvuDisplayManager* display;
        int w, h;
        ~ScreenBack()
        {
            display->SetScreenSize(w, h);
            RelayoutBattleWindows();
        }
    } const back{m_display, w0, h0};
    m_display->SetScreenSize(w, h);
    RelayoutBattleWindows();
    EXPECT_EQ(GetBattleBackdrop().m_w, w) << "the ground under the map covers the new screen";
    for (int zoom : {0, 1}) {
        SetCameraZoom(zoom);
        SetCameraPosition(1 << 20, 1 << 20); // past the far corner: the camera stops at it
        RunFrames(2);
        const BattleMapView& view = GetBattleMapView();
        ASSERT_EQ(view.zoomLevel, zoom);
        EXPECT_EQ(view.viewWidth, w) << zoom;
        EXPECT_GE(view.origin.x + view.pictureWidth, w) << zoom << ": the picture reaches the screen's right edge";
        EXPECT_GE(view.origin.y + view.pictureHeight, h) << zoom;
        const std::vector<Rect> rects = DrawnRects();
        int notField = 0;
        for (int y = 0; y < h; ++y) {
            const int x = w - 1;
            if (std::any_of(rects.begin(), rects.end(), [&](const Rect& r) { return Inside(r, x, y); })) {
                continue;
            }
            const bool onPicture = x - view.origin.x < view.pictureWidth;
            notField += !onPicture || BackPixel(x, y) != MapPixelAt(x, y) ? 1 : 0;
        }
        EXPECT_EQ(notField, 0) << zoom << ": the rightmost column is the field's";
    }
}

TEST_F(BattleLooksTest, CameraStartsOnTheViewingSidesHeadquartersAndEscBringsItBack)
{
    // The picture is larger than the screen, so the camera point is the headquarters' own (the
    // clamp would move it only near the picture's edge).
    int32_t hx = 0, hy = 0;
    ASSERT_TRUE(HeadquartersCameraPoint(&hx, &hy));
    const BattleCamera& c = GetBattleCamera();
    const int w = m_display->GetClientWidth(), h = m_display->GetClientHeight();
    const int pw = GetMapPixelWidth(c.zoomLevel), ph = GetMapPixelHeight(c.zoomLevel);
    EXPECT_EQ(c.x, std::clamp(hx, w / 2, pw - w / 2 - 1));
    EXPECT_EQ(c.y, std::clamp(hy, h / 2, ph - h / 2 - 1));
    EXPECT_NE(c.x, w / 2) << "not the picture's corner";
    // The headquarters of the other side is elsewhere: the camera did look for the viewer's.
    BattlePoint own, other;
    GetBattleField().GetHeadquartersObject(GetViewingSide(GetBattleState()))->GetPosition(&own);
    GetBattleField().GetHeadquartersObject(GetOtherSide(GetBattleState()))->GetPosition(&other);
    EXPECT_TRUE(own.x != other.x || own.y != other.y);

    RunFrames(2);    // the battle's clock runs from here
    CentreOnUnit(2); // an enemy unit
    const int32_t awayX = c.x, awayY = c.y;
    ViewEvent e;
    e.code = kEventKeyDown;
    e.id = VK_ESCAPE;
    m_scene->OnEvent(e);
    RunFrames(2);
    EXPECT_TRUE(c.x != awayX || c.y != awayY) << "moving";
    const int32_t homeX = std::clamp(hx, w / 2, pw - w / 2 - 1), homeY = std::clamp(hy, h / 2, ph - h / 2 - 1);
    EXPECT_TRUE(awayX != homeX || awayY != homeY)
        << awayX << "," << awayY << " " << hx << "," << hy << " " << w << "x" << h << " " << pw << "x" << ph;
    EXPECT_TRUE(c.x != homeX || c.y != homeY) << "over a second, not at once";
    RunFrames(20);
    EXPECT_EQ(c.x, homeX);
    EXPECT_EQ(c.y, homeY);
}

// A camera locked on a unit follows where its leader is drawn between two ticks, not where the
// last tick put him (the view jumped a tick's way at every tick while the figures glided).
TEST_F(BattleLooksTest, ACameraLockedOnAUnitFollowsItsLeaderAsHeIsDrawn)
{
    CentreOnUnit(0);
    RunFrames(20);
    CUnitFormation& u = GetBattleUnitManager()->units[0];
    ASSERT_NE(u.leaderSoldier, nullptr);
    CUnitSoldier& leader = *u.leaderSoldier;
    const BattlePoint kept = leader.position, keptBefore = leader.previousPosition;
    // Half way through a tick's walk of 60 units right and 40 down.
    leader.previousPosition = kept;
    leader.position = BattlePoint{kept.x + 60 * 1024, kept.y + 40 * 1024};
    BattleState* s = GetBattleState();
    s->tickDue = 0;
    s->subTick = 128;
    UpdateBattleLooks();
    CameraMove lock;
    lock.kind = kCameraMoveLockOnUnit;
    lock.unitSlot = u.slot;
    lock.instant = 1;
    lock.duration = 1000;
    lock.ease = 1;
    ASSERT_EQ(StartCameraMove(lock), 1);
    StepBattleCamera(50);
    const BattleCamera& c = GetBattleCamera();
    const PicturePoint drawn = WorldToPictureOut(2, c.zoomLevel, kept.x / 1024 + 30, kept.y / 1024 + 20);
    const PicturePoint ticked = WorldToPictureOut(2, c.zoomLevel, kept.x / 1024 + 60, kept.y / 1024 + 40);
    ASSERT_TRUE(drawn.x != ticked.x || drawn.y != ticked.y);
    EXPECT_EQ(c.x, drawn.x);
    EXPECT_EQ(c.y, drawn.y);
    EXPECT_EQ(c.scripted.kind, kCameraMoveLockOnUnit) << "it stays on him";
    leader.position = kept;
    leader.previousPosition = keptBefore;
}

TEST_F(BattleLooksTest, ProjectilesFlyAsTrailsLandAndAFullPoolRefuses)
{
    const CQorvuSurface* trail = GetTrailPicture();
    ASSERT_NE(trail, nullptr);
    EXPECT_EQ(trail->Width(), 64);
    EXPECT_EQ(trail->Height(), 48);
    EXPECT_EQ(trail->Pixels()[size_t(8 * 4 + 1) * trail->Pitch() + 15 * 4 + 2], 0xA080A0E0u);
    EXPECT_EQ(trail->Pixels()[size_t(2 * 4) * trail->Pitch() + 4 * 4], 0xA0E06040u);

    CentreOnUnit(0);
    RunFrames(1);
    const BattlePoint from = GetBattleUnitManager()->units[0].leaderSoldier->position;
    const BattlePoint to{from.x + 200 * 1024, from.y};
    // Closer than one millisecond's flight: lands at once; a bad look or the fastest kind.
    EXPECT_EQ(LaunchProjectileKind(0, from, BattlePoint{from.x + 300, from.y}, 0, 0), 0);
    EXPECT_EQ(LaunchProjectile(from, to, 0, 512, 8, 0, 0, 9, 0), 0);
    EXPECT_EQ(LaunchProjectile(from, to, 0, 0, 8, 0, 0, 0, 0), 0);
    EXPECT_EQ(CountActiveProjectiles(0), 0);
    ASSERT_EQ(LaunchProjectileKind(0, from, to, 1, 0), 1); // 400 ms of flight
    // The refused launch moved the pool's rotating start past its slot.
    const Projectile* p = GetProjectile(0, 1);
    ASSERT_EQ(p->active, 1);
    EXPECT_EQ(p->flightTime, 400);
    RunFrames(4);
    int shown = 0;
    for (const CQorvuSprite& dot : p->trail) {
        if (dot.IsVisible()) {
            ++shown;
            EXPECT_EQ(dot.m_desc.source, trail);
            EXPECT_EQ(dot.m_desc.srcY, 4); // camp colour 1 of style 0
        }
    }
    EXPECT_GT(shown, 0) << "the arrow's trail is drawn";
    // It flew toward the target: its head is right of where it left.
    EXPECT_GT(p->current.x, p->start.x);
    RunFrames(6); // past 400 + 100 ms
    EXPECT_EQ(p->active, 0);
    for (const CQorvuSprite& dot : p->trail) {
        EXPECT_FALSE(dot.IsVisible());
    }

    for (int i = 0; i < kProjectilePoolSizes[0]; ++i) {
        ASSERT_EQ(LaunchProjectileKind(0, from, to, 0, 0), 1) << i;
    }
    EXPECT_EQ(LaunchProjectileKind(0, from, to, 0, 0), 0) << "the pool is full";
    EXPECT_EQ(CountActiveProjectiles(0), kProjectilePoolSizes[0]);
    GetBattleState()->unattendedNow = 1;
    EXPECT_EQ(LaunchProjectile(from, to, 0, 512, 8, 0, 0, 0, 1), 0) << "nothing flies unattended";
    GetBattleState()->unattendedNow = 0;
    EXPECT_EQ(LaunchProjectile(from, to, 0, 512, 8, 0, 0, 0, 1), 1);
}

TEST_F(BattleLooksTest, AFortThatChangesHandsRaisesItsTakenFlagOrSinksItsLostFlag)
{
    struct Case {
        int captured, image, drift;
    };
    constexpr Case kCases[] = {{1, 2745, -28}, {0, 2746, 28}};
    const TestEffectPools effects;
    ASSERT_TRUE(effects.made);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.captured);
        Rect r;
        const CQorvuSurface* sheet = FindImageRect(c.image, &r);
        ASSERT_NE(sheet, nullptr) << "the data set holds the flag";
        EXPECT_EQ(r.w, 96);
        EXPECT_EQ(r.h, 40);
        CEffectAnime* e = ShowFortMarker(c.captured, FieldPoint{400, 300});
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->m_duration, 2000);
        e->Update(0, 0, 125);
        EXPECT_EQ(e->m_sprite.m_desc.alpha & 0xFF, 127u) << "half faded in at 125 of 250 ms";
        e->Update(0, 0, 875); // 1000 ms: the drift ends
        EXPECT_EQ(e->m_sprite.m_x, 400 - 48);
        EXPECT_EQ(e->m_sprite.m_y, 300 - 20 + c.drift);
        EXPECT_EQ(e->m_sprite.m_w, r.w);
        EXPECT_EQ(e->m_sprite.m_desc.alpha & 0xFF, 255u);
        e->Update(0, 0, 500);
        EXPECT_EQ(e->m_sprite.m_y, 300 - 20 + c.drift) << "it stays put after the drift";
        e->Update(0, 0, 600); // 2100 ms
        EXPECT_EQ(e->m_active, 0) << "gone after two seconds";
    }
    GetBattleState()->unattendedNow = 1;
    EXPECT_EQ(ShowFortMarker(1, FieldPoint{400, 300}), nullptr) << "nothing shows unattended";
    GetBattleState()->unattendedNow = 0;
}

// The battle's frame advances the effects it started and carries those standing on the map along
// with the camera; the minimap's flash stays where the window is.
TEST_F(BattleLooksTest, TheFrameStepPlaysTheEffectsAndScrollsThoseOnTheMap)
{
    const TestEffectPools effects;
    ASSERT_TRUE(effects.made);
    CentreOnUnit(2);
    RunFrames(1);
    CEffectAnime* onMap = StartEffectAnime(0, FieldPoint{400, 300}, 0, 0, 0);
    CEffectAnime* onMinimap = StartEffectAnime(CBtlMiniMapWindow::kPointEffect, FieldPoint{100, 100}, 0, 0, 0);
    ASSERT_NE(onMap, nullptr);
    ASSERT_NE(onMinimap, nullptr);
    ASSERT_GT(onMap->m_duration, 100);
    const BattleCamera& c = GetBattleCamera();
    const int32_t fromX = c.x, fromY = c.y;
    ViewEvent e;
    e.code = kEventKeyDown;
    e.id = VK_ESCAPE; // the camera glides home over a second
    m_scene->OnEvent(e);
    RunFrames(2);
    EXPECT_EQ(onMap->m_elapsed, 100) << "two frames of 50 ms";
    EXPECT_EQ(onMinimap->m_elapsed, 100);
    ASSERT_TRUE(c.x != fromX || c.y != fromY) << "the camera moved";
    EXPECT_EQ(onMap->m_x, 400 - (c.x - fromX));
    EXPECT_EQ(onMap->m_y, 300 - (c.y - fromY));
    EXPECT_EQ(onMinimap->m_x, 100);
    EXPECT_EQ(onMinimap->m_y, 100);
    RunFrames(onMap->m_duration / 50 + 1);
    EXPECT_EQ(onMap->m_active, 0) << "a strike's effect ends";
    // A battle run unattended does not play them.
    CEffectAnime* held = StartEffectAnime(0, FieldPoint{400, 300}, 0, 0, 0);
    ASSERT_NE(held, nullptr);
    GetBattleState()->unattendedNow = 1;
    host::headless::AdvanceClock(50);
    BattleFrameStep(0);
    GetBattleState()->unattendedNow = 0;
    EXPECT_EQ(held->m_elapsed, 0);
    // A unit's queued marker plays only when its turn comes, at the queue's pace.
    EffectPoolRecord& pools = GetEffectPoolRecord();
    MarkerQueue q;
    InitMarkerQueue(&q, -1);
    CEffectAnime* first = StartCustomEffectAnime(&pools.pictures[0], &pools.kinds[0], nullptr, FieldPoint{}, 0);
    CEffectAnime* second = StartCustomEffectAnime(&pools.pictures[0], &pools.kinds[0], nullptr, FieldPoint{}, 0);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    QueueMarker(first, &q);
    QueueMarker(second, &q);
    StepMarkerQueue(&q, FieldPoint{10, 20}, 16);
    RunFrames(3);
    EXPECT_EQ(first->m_elapsed, 16) << "the frame update leaves the current marker to its queue";
    EXPECT_EQ(second->m_elapsed, 0) << "a waiting marker does not run out while it waits";
    EXPECT_EQ(second->m_active, 1);
    FreeMarkerQueue(&q);
}

// Charge strikes and prepared attacks pop their damage up over the struck unit's label, in the
// digits of its side, where the player sees it.
TEST_F(BattleLooksTest, DamagePopsUpAsDigitsAtTheStruckUnitsLabel)
{
    const TestEffectPools effects;
    ASSERT_TRUE(effects.made);
    SetDigitStripAllocator(ovgl::GetMemoryArena(kImageSetArena));
    const bool loadedHere = GetDigitStrip(1).surface == nullptr;
    if (loadedHere) {
        ASSERT_EQ(LoadDigitStrips(), 1);
    }
    CentreOnUnit(0);
    RunFrames(20);
    const CUnitFormation& u = GetBattleUnitManager()->units[0];
    const CUnitLabel* label = GetUnitLabel(0);
    ASSERT_NE(label, nullptr);
    const auto digitsShown = [](const CQorvuSurface* strip) {
        std::vector<const CEffectAnime*> shown;
        const EffectPoolRecord& r = GetEffectPoolRecord();
        for (int pool = 0; pool < kEffectPoolCount; ++pool) {
            for (int i = 0; i < kEffectPoolSizes[pool]; ++i) {
                const CEffectAnime& e = r.pools[pool][i];
                if (e.m_active != 0 && e.m_picture == strip) {
                    shown.push_back(&e);
                }
            }
        }
        return shown;
    };
    ASSERT_EQ(ShowDamageNumber(u, 1234), 1);
    const std::vector<const CEffectAnime*> digits = digitsShown(GetDigitStrip(1).surface);
    ASSERT_EQ(digits.size(), 4u) << "four digits in side 0's strip";
    const FieldPoint at = label->GetPosition();
    int leftmost = INT_MAX;
    for (const CEffectAnime* e : digits) {
        leftmost = std::min(leftmost, e->m_x);
    }
    // Least significant first, the middle digit (the hundreds) at the point, 8 pixels apart.
    EXPECT_EQ(leftmost, at.x + 84 - 8);
    EXPECT_EQ(digitsShown(GetDigitStrip(3).surface).size(), 0u);
    GetBattleState()->unattendedNow = 1;
    EXPECT_EQ(ShowDamageNumber(u, 5), 0) << "nothing shows unattended";
    GetBattleState()->unattendedNow = 0;
    if (loadedHere) {
        FreeDigitStrips();
        ClearDigitStrips();
    }
}

// A tactic's markers rise from the struck unit's label + (18, 12) wherever the label stands, and
// keep to it while it moves.
TEST_F(BattleLooksTest, TacticMarkersRiseFromWhereTheLabelStands)
{
    const TestEffectPools effects;
    ASSERT_TRUE(effects.made);
    ShowBattleHud(0);
    CentreOnUnit(0);
    RunFrames(4);
    CUnitFormation& u = GetBattleUnitManager()->units[0];
    CUnitLabel* label = const_cast<CUnitLabel*>(GetUnitLabel(0));
    ASSERT_NE(label, nullptr);
    ASSERT_TRUE(label->IsShown());
    const FieldPoint rest = label->GetPosition();
    label->MoveTo(FieldPoint{rest.x + 60, rest.y - 90}); // as an overlap or a long fight would put it
    label->Glide(true, 0);
    const FieldPoint pushed = label->GetPosition();
    ASSERT_EQ(pushed.x, rest.x + 60);
    const auto markersAtX = [](int x) {
        int n = 0;
        const EffectPoolRecord& r = GetEffectPoolRecord();
        for (int pool = 0; pool < kEffectPoolCount; ++pool) {
            for (int i = 0; i < kEffectPoolSizes[pool]; ++i) {
                n += r.pools[pool][i].m_active != 0 && r.pools[pool][i].m_x == x ? 1 : 0;
            }
        }
        return n;
    };
    TacticFacts facts;
    facts.attackBonus = 20;
    ShowTacticMarkers(u, u, facts);
    EXPECT_EQ(markersAtX(pushed.x + 18), 1);
    EXPECT_EQ(markersAtX(rest.x + 18), 0) << "not where a label over the leader would be";
    // The label glides back over its leader; the marker goes with it frame by frame.
    RunFrames(1);
    const FieldPoint now = label->GetPosition();
    ASSERT_NE(now.x, pushed.x);
    EXPECT_EQ(markersAtX(now.x + 18), 1);
    ReleaseBattleScene();
}

} // namespace

namespace {

// The map objects let their sounds go once off the map view: the view they read is the battle's.
TEST_F(BattleLooksTest, TheMapObjectsReadTheMapViewsSize)
{
    RunFrames(1);
    const BattleMapView& view = GetBattleMapView();
    ASSERT_GT(view.viewWidth, 0);
    EXPECT_NE(view.viewWidth, 1920) << "the screen differs from the objects' default view";
    EXPECT_EQ(GetMapObjectFacts().viewWidth, view.viewWidth);
    EXPECT_EQ(GetMapObjectFacts().viewHeight, view.viewHeight);
}

// A selected unit's soldiers brighten and dim with the selection pulse (without it they sank to a
// quarter of their brightness and stayed there).
TEST_F(BattleLooksTest, ASelectedUnitsSoldiersPulse)
{
    CentreOnUnit(0);
    CUnitFormation& u = GetBattleUnitManager()->units[0];
    u.interfaceFlags |= kUiSelected;
    RunFrames(20);
    const CSoldierFigures* figures = GetSoldierFigures(0, 0);
    ASSERT_NE(figures, nullptr);
    int low = 255, high = 0;
    for (int i = 0; i < 20; ++i) {
        RunFrames(1);
        const int channel = int(figures->Figure(0).body.m_desc.tint & 0xFFu);
        low = std::min(low, channel);
        high = std::max(high, channel);
    }
    EXPECT_GE(high - low, 8) << "it pulses";
    EXPECT_GT(high, 48);
    u.interfaceFlags &= ~uint32_t(kUiSelected);
}

// A struck unit's soldiers light up at once and fade back to their plain look when the flash has
// run out; a unit nobody struck keeps its look.
TEST_F(BattleLooksTest, AStruckUnitsSoldiersFlash)
{
    CentreOnUnit(0);
    CUnitFormation& u = GetBattleUnitManager()->units[0];
    RunFrames(20);
    const CSoldierFigures* figures = GetSoldierFigures(0, 0);
    const CSoldierFigures* other = GetSoldierFigures(1, 0);
    ASSERT_NE(figures, nullptr);
    ASSERT_NE(other, nullptr);
    const auto channel = [](const CSoldierFigures* f) { return int(f->Figure(0).body.m_desc.tint & 0xFFu); };
    const int plain = channel(figures);
    EXPECT_EQ(plain, 64) << "the neutral tint before the blow";
    const int troops = u.troops;
    ASSERT_GT(ApplyTroopLoss(100, u), 0);
    EXPECT_EQ(u.troops, troops - 100);
    int peak = 0;
    for (int i = 0; i < 4; ++i) {
        RunFrames(1);
        peak = std::max(peak, channel(figures));
    }
    EXPECT_GT(peak, plain + 16) << "the blow lights the soldiers up";
    EXPECT_EQ(channel(other), 64) << "the unit that was not struck";
    RunFrames(40);
    EXPECT_EQ(u.hitFlashRemaining, 0);
    EXPECT_EQ(channel(figures), plain) << "back to the plain look";
}

} // namespace

namespace {

// Stones and fire bolts are heard where they land on screen.
TEST_F(BattleLooksTest, AProjectileWithAnImpactSoundPlaysItWhereItLands)
{
    CentreOnUnit(0);
    RunFrames(1);
    CBtlSoundManager* m = GetBattleSoundManager();
    StopBattleSounds(m);
    auto heard = [m](int id, BattlePoint* at) {
        for (const CBtlSEObject& o : m->objects) {
            if (o.id == id && !o.IsFree()) {
                *at = o.position;
                return true;
            }
        }
        return false;
    };
    const BattlePoint from = GetBattleUnitManager()->units[0].leaderSoldier->position;
    const BattlePoint to{from.x + 60 * 1024, from.y + 20 * 1024};
    ASSERT_EQ(LaunchProjectileKind(8, from, to, 0, 0), 1); // lands within a millisecond
    RunFrames(2);
    BattlePoint at;
    ASSERT_TRUE(heard(139, &at)) << "the impact sound of look 6";
    // The landing point seen on screen, taken back to the field: near the target.
    EXPECT_LT(std::abs(at.x - to.x), 32 * 1024);
    EXPECT_LT(std::abs(at.y - to.y), 32 * 1024);
    StopBattleSounds(m);
}

TEST_F(BattleLooksTest, MinimapShowsDotsWhereUnitsStand)
{
    CBtlMiniMapWindow* window = GetBattleMiniMapWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->ShowsOverview()) << "the map's overview picture loads";
    RunFrames(4);
    window->Update(0);
    const MinimapView& view = window->View();
    const CQorvuSurface& drawn = view.spriteSurface;
    const CQorvuSurface& base = view.baseSurface;
    auto differs = [&](int x, int y) {
        x = std::clamp(x, 0, kMinimapSide - 1);
        y = std::clamp(y, 0, kMinimapSide - 1);
        return drawn.Pixels()[y * drawn.Pitch() + x] != base.Pixels()[y * base.Pitch() + x];
    };
    // Each shown unit's dot is at its leader's place.
    int dots = 0;
    for (int slot : {0, 1}) {
        const CUnitFormation& u = GetBattleUnitManager()->units[slot];
        FieldPoint m;
        ScreenToMinimap(m, BattlePosToScreen(u.leaderSoldier->position).point);
        EXPECT_TRUE(differs(m.x, m.y)) << "unit " << slot << " at " << m.x << "," << m.y;
        ++dots;
    }
    EXPECT_EQ(dots, 2);
    // Far from the units, the headquarters and the view frame the overview is as loaded: a corner
    // the frame does not reach is untouched unless something stands there.
    int changed = 0;
    for (int y = 0; y < kMinimapSide; ++y) {
        for (int x = 0; x < kMinimapSide; ++x) {
            changed += differs(x, y) ? 1 : 0;
        }
    }
    EXPECT_GT(changed, 0);
    EXPECT_LT(changed, kMinimapSide * kMinimapSide / 8) << "marks, not a repainted map";
}

// Watched, a unit's dot stands at its leader's figure as drawn; in a battle left to the computer it
// stands at the leader's place on the field, figure or not.
TEST_F(BattleLooksTest, MinimapDotsFollowTheLeadersFigureUnlessTheBattleRunsItself)
{
    CBtlMiniMapWindow* window = GetBattleMiniMapWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->ShowsOverview());
    RunFrames(4);
    const MinimapView& view = window->View();
    const auto dotAt = [&](FieldPoint m) {
        const CQorvuSurface& drawn = view.spriteSurface;
        const CQorvuSurface& base = view.baseSurface;
        const int x = std::clamp(m.x, 0, kMinimapSide - 1);
        const int y = std::clamp(m.y, 0, kMinimapSide - 1);
        return drawn.Pixels()[y * drawn.Pitch() + x] != base.Pixels()[y * base.Pitch() + x];
    };
    CUnitFormation& u = GetBattleUnitManager()->units[0];
    const CSoldierFigures* figure = GetLeaderFigures(u);
    ASSERT_NE(figure, nullptr);
    ASSERT_TRUE(figure->IsLaidOut());
    ASSERT_NE(figure->GetFade().previous, 0);
    // The leader's place moves on the field while his figure has not yet followed.
    const BattlePoint was = u.leaderSoldier->position;
    u.leaderSoldier->position = BattlePoint{was.x + 60 * 51'200, was.y + 40 * 51'200};
    FieldPoint atFigure, atPlace;
    ScreenToMinimap(atFigure, figure->Figure(0).anchor);
    ScreenToMinimap(atPlace, BattlePosToScreen(u.leaderSoldier->position).point);
    ASSERT_GT(std::abs(atFigure.x - atPlace.x) + std::abs(atFigure.y - atPlace.y), 12);
    window->Update(0);
    EXPECT_TRUE(dotAt(atFigure)) << "watched: at the figure";
    EXPECT_FALSE(dotAt(atPlace));
    GetBattleState()->automatic = 1;
    window->Update(0);
    EXPECT_TRUE(dotAt(atPlace)) << "left to the computer: at the leader's place";
    GetBattleState()->automatic = 0;
    u.leaderSoldier->position = was;
}

TEST_F(BattleLooksTest, ZoomSwitchMovesThePictureSheetsAndBanners)
{
    CentreOnUnit(0);
    RunFrames(20);
    ToggleBattleViewMode(GetBattleState());
    RunFrames(2);
    const BattleMapView& view = GetBattleMapView();
    EXPECT_EQ(view.zoomLevel, 1);
    EXPECT_EQ(view.sprites[0]->m_desc.source, view.pictures[1]);
    EXPECT_EQ(view.sprites[0]->m_w, GetMapPixelWidth(1));
    EXPECT_EQ(GetBattleBanners()->GetCurrentSize(), 1);
    const CUnitFormation& u = GetBattleUnitManager()->units[0];
    for (int i = 0; i < GetSoldierFiguresCount(0); ++i) {
        const CSoldierFigures* f = GetSoldierFigures(0, i);
        if (f->GetSoldier() == u.leaderSoldier) {
            // The reduced sheet of the leader's camp colour.
            EXPECT_EQ(f->Figure(0).body.m_desc.source,
                      GetUnitEffectPicture(0, SoldierSheetIndex(kSoldierLeaderType, 1, CampColourOfSlot(0))));
        }
    }
}

} // namespace

namespace {

TEST(MinimapGeometry, PicturePointsPinToTheMinimapAndBack)
{
    ResetMapView(640, 480);
    struct Case {
        PicturePoint picture;
        FieldPoint minimap;
    };
    const Case cases[] = {
        {{304, 580}, {0, 0}},                   // the covered rectangle's corner
        {{304 + 2508, 580 + 1653}, {192, 192}}, // its far corner, before any clamping
        {{304 + 1254, 580 + 826}, {96, 95}},    // 826 x 192 / 1653 = 95.9, truncated
        {{0, 0}, {-23, -67}},                   // outside: truncated toward zero
    };
    for (const Case& c : cases) {
        FieldPoint m{-1, -1};
        PictureToMinimap(c.picture, m);
        EXPECT_EQ(m.x, c.minimap.x) << c.picture.x;
        EXPECT_EQ(m.y, c.minimap.y) << c.picture.y;
    }
    MinimapView view;
    ConstructMinimapView(view);
    view.x = 44;
    view.y = 29;
    PicturePoint p;
    MinimapToPicture(view, p, FieldPoint{0, 100}); // left of the minimap
    EXPECT_EQ(p.x, 304);
    MinimapToPicture(view, p, FieldPoint{44 + 192 + 50, 29 + 192});
    EXPECT_EQ(p.x, 304 + 2508);
    EXPECT_EQ(p.y, 580 + 1653);
    EXPECT_EQ(IsPointOnMinimap(view, FieldPoint{44 + 192, 29}), 1); // edges included
    EXPECT_EQ(IsPointOnMinimap(view, FieldPoint{44 + 193, 29}), 0);
}

TEST(SoldierLooks, SheetsFiguresAndNameCharacters)
{
    EXPECT_EQ(SoldierSheetIndex(0, 0, 0), 0);
    EXPECT_EQ(SoldierSheetIndex(5, 1, 3), 47);
    EXPECT_EQ(SoldierSheetIndex(9, 0, 7), 43); // clamped into the table
    EXPECT_EQ(SoldierFigureOffset(1, 0), (BattlePoint{0, 0}));
    EXPECT_EQ(SoldierFigureOffset(3, 0), (BattlePoint{-20480, 0}));
    EXPECT_EQ(SoldierFigureOffset(3, 2), (BattlePoint{20480, -20480}));
    char c[4];
    FirstNameCharacter("表示", c); // a lead byte and a trail byte of 0x5C
    EXPECT_EQ(std::string(c), std::string("表"));
    FirstNameCharacter("Ab", c);
    EXPECT_EQ(std::string(c), "A");
    FirstNameCharacter(nullptr, c);
    EXPECT_EQ(c[0], 0);
}

} // namespace

// After a direction held the field every soldier starts the pose of what he does now from its
// beginning, and every label stands over its leader at once.
// A man lost falls: his fade drops by 8 on the tick he is killed, then by 4 a tick while he lies
// dead, playing the fall once, where he fell even when his place is moved; when his unit gains men
// he stands up, fading in from nothing.
TEST_F(BattleLooksTest, AFallenSoldierLiesWhereHeFellFadingUntilHisUnitGainsMen)
{
    CentreOnUnit(0);
    RunFrames(40);
    CUnitFormation& u = GetBattleUnitManager()->units[0];
    const int troops = u.troops;
    u.troops = 300;
    CUnitSoldier* fallen = nullptr;
    const CSoldierFigures* look = nullptr;
    for (int frame = 0; frame < 6 && fallen == nullptr; ++frame) {
        RunFrames(1);
        for (int i = 0; i < u.soldierCapacity; ++i) {
            if ((u.soldiers[i].flags & kSoldierKilled) != 0 && GetSoldierFigures(0, i)->GetFade().fade == 247) {
                fallen = &u.soldiers[i];
                look = GetSoldierFigures(0, i);
            }
        }
    }
    ASSERT_NE(fallen, nullptr) << "a man falls on the tick his unit loses him, his fade down by 8";
    const BattlePoint lies = look->Figure(0).point;
    RunFrames(2);
    EXPECT_NE(fallen->flags & kSoldierDead, 0u);
    EXPECT_EQ(look->GetFade().fade, 243) << "dead, he fades by 4 a tick";
    EXPECT_EQ(look->GetMotion(), kMotionFall);
    fallen->position = fallen->previousPosition = fallen->position + BattlePoint{40 * 1024, 0};
    RunFrames(10);
    EXPECT_EQ(look->GetFade().fade, 223);
    EXPECT_EQ(look->Figure(0).point, lies) << "he lies where he fell";
    const Rect lying = look->Figure(0).source;
    RunFrames(20);
    EXPECT_EQ(look->Figure(0).source.x, lying.x) << "the fall played once and rests on its last frame";
    EXPECT_EQ(look->Figure(0).source.y, lying.y);
    RunFrames(120);
    EXPECT_EQ(look->GetFade().fade, 0);
    EXPECT_FALSE(look->Figure(0).body.IsVisible());

    // While he lay his unit went back to foot (as a routed siege unit does): he stands up as foot,
    // while the men who never fell keep the look they had.
    const CSoldierFigures* standing = nullptr;
    for (int i = 0; i < u.soldierCapacity && standing == nullptr; ++i) {
        if (u.activeSoldiers.Find(&u.soldiers[i]) != nullptr && &u.soldiers[i] != u.leaderSoldier) {
            standing = GetSoldierFigures(0, i);
        }
    }
    ASSERT_NE(standing, nullptr);
    ASSERT_EQ(look->GetType(), 1);
    u.unitType = 0;
    u.flags |= kUnitTypeChanged;
    u.troops = troops;
    RunFrames(2);
    EXPECT_EQ(fallen->flags & (kSoldierDown | kSoldierHidden), 0u) << "he stands up with the new men";
    EXPECT_NE(look->GetMotion(), kMotionFall);
    EXPECT_EQ(look->GetFade().fade, 16) << "and fades in from nothing";
    EXPECT_EQ(look->GetType(), 0);
    const CQorvuSurface* sheet = look->Figure(0).body.m_desc.source;
    EXPECT_TRUE(sheet == GetUnitEffectPicture(0, SoldierSheetIndex(0, 0, CampColourOfSlot(0))) ||
                sheet == GetUnitEffectPicture(0, SoldierSheetIndex(0, 1, CampColourOfSlot(0))))
        << "drawn from the foot sheet";
    EXPECT_EQ(standing->GetType(), 1);
}

TEST_F(BattleLooksTest, AfterADirectionTheSoldiersTakeTheirPosesAgainAndTheLabelsTheirPlaces)
{
    CentreOnUnit(0);
    RunFrames(6);
    ASSERT_GT(GetSoldierFiguresCount(0), 0);
    bool anyRunning = false;
    for (int i = 0; i < GetSoldierFiguresCount(0); ++i) {
        anyRunning = anyRunning || GetSoldierFigures(0, i)->GetElapsed() > 0;
    }
    ASSERT_TRUE(anyRunning);
    RefreshAllSoldierPoses();
    for (int slot : {0, 16}) {
        for (int i = 0; i < GetSoldierFiguresCount(slot); ++i) {
            EXPECT_EQ(GetSoldierFigures(slot, i)->GetElapsed(), 0) << slot << " " << i;
        }
    }
    CUnitLabel* label = const_cast<CUnitLabel*>(GetUnitLabel(0));
    ASSERT_NE(label, nullptr);
    const FieldPoint placed = label->GetPosition();
    label->MoveTo(FieldPoint{placed.x + 300, placed.y + 200}); // where an overlap pushed it
    PlaceAllUnitLabels();
    EXPECT_EQ(label->GetPosition().x, placed.x);
    EXPECT_EQ(label->GetPosition().y, placed.y);
}

namespace {

// The player skips the watched battle a few seconds in, as the skip button does.
void SkipAfterSomeTicks(host::WindowHandle)
{
    host::headless::AdvanceClock(50);
    BattleState* s = GetBattleState();
    if (s->tickCount >= 140 && s->unattendedNow == 0 && (s->flags & kBattleEnded) == 0) {
        SwitchBattleToAutomatic(s);
    }
}

int TalliedDamage(int side)
{
    int sum = 0;
    for (int row = 0; row < 16; ++row) {
        sum += GetTallyDamage(side, row);
    }
    return sum;
}

} // namespace

// Never watched, or watched and skipped midway, the battle on the field is fought out: both sides
// lose troops and the rules decide it.
TEST_F(BattleLooksTest, ASkippedBattleIsFoughtOutAsAnUnwatchedOne)
{
    // Reserves behind both camps: a camp reached is not yet the end.
    m_setup.SetReserveTroops(0, 3000);
    m_setup.SetReserveTroops(1, 3000);
    for (const int watched : {0, 1}) {
        SCOPED_TRACE(watched != 0 ? "watched and skipped" : "unattended");
        m_scene->Close();
        ReleaseBattleScene();
        host::headless::SetPresentObserver(watched != 0 ? &SkipAfterSomeTicks : nullptr);
        const int ok = RunBattle(&m_setup, -1, -1, watched != 0 ? 0 : 1, 0, 0, nullptr, &m_heaps);
        host::headless::SetPresentObserver(nullptr);
        ASSERT_EQ(ok, 1);
        const BattleState& s = *GetBattleState();
        EXPECT_EQ(GetBattleTallies().switchedToAutomatic, watched);
        EXPECT_GT(s.tickCount, 140);
        EXPECT_EQ(s.sideWon[0] + s.sideWon[1], 1);
        EXPECT_GT(TalliedDamage(0), 0);
        EXPECT_GT(TalliedDamage(1), 0);
        m_scene->Open();
    }
}
