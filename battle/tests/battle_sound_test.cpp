// The battle's positional sounds over the sound manager of the default data set.
#include "battle/sim/battle_sound.h"

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "battle/sim/action_states.h"
#include "battle/sim/battle_setup.h"
#include "battle/sim/battle_state.h"
#include "battle/sim/map/battle_map_layers.h"
#include "battle/sim/map/battle_map_view.h"
#include "battle/sim/map/map_object_port.h"
#include "battle/sim/pooled_list.h"
#include "battle/sim/unit_formation.h"
#include "battle/sim/units_tick.h"
#include "battle/stage/soldier_figures.h"
#include "battle/tests/battle_fixture.h"
#include "battle/tests/recording_map_objects.h"
#include "host/audio_device.h"
#include "host/headless/headless.h"
#include "ovgl/system.h"
#include "sound/sound_front.h"
#include "sound/sound_manager.h"

namespace {

constexpr int kHit = 112;   // throttled
constexpr int kShout = 120; // not throttled

// Never destroyed: the banks open through the engine's files, which live in it.
alignas(64) uint8_t s_systemBlock[96u << 20];

class BattleSoundTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (ovgl::GetSystem() == nullptr) {
            ASSERT_NE(ovgl::CreateSystem(s_systemBlock, sizeof(s_systemBlock), &ovgl::kEngineSystemConfig), nullptr);
        }
        SetSoundDataFolder(QV_DATA_DIR);
        ShutdownSoundManager();
        ASSERT_NE(InitSoundManager(), nullptr);
        host::headless::SetClock(100000);
        GetBattleState()->unattendedNow = 0;
        m = std::make_unique<CBtlSoundManager>();
    }
    void TearDown() override
    {
        RestoreView();
        GetBattleState()->unattendedNow = 0;
        ShutdownSoundManager();
        SetSoundDataFolder(nullptr);
    }
    int Voices() const
    {
        int n = 0;
        for (const CBtlSEObject* v : m->voices) {
            n += v != nullptr ? 1 : 0;
        }
        return n;
    }
    // A 1920 x 1080 view in which world cell (100, 100) and its neighbours are drawn at a point;
    // the view and the projection are put back by the test's end.
    void UseFullHdView()
    {
        BattleMapView& view = GetBattleMapView();
        m_savedView[0] = view.viewWidth;
        m_savedView[1] = view.viewHeight;
        m_viewChanged = true;
        view.viewWidth = 1920;
        view.viewHeight = 1080;
    }
    static void ProjectUnitCellsTo(PicturePoint at)
    {
        const PicturePoint origin = GetViewOrigin();
        for (int x = 100; x <= 101; ++x) {
            for (int y = 100; y <= 101; ++y) {
                SetProjectionPoint(0, 0, x, y, {at.x - origin.x, at.y - origin.y});
            }
        }
    }
    void RestoreView()
    {
        if (!m_viewChanged) {
            return;
        }
        StopBattleSounds(GetBattleSoundManager());
        ResetMapLayers();
        GetBattleMapView().viewWidth = m_savedView[0];
        GetBattleMapView().viewHeight = m_savedView[1];
        m_viewChanged = false;
    }
    static constexpr BattlePoint kUnitCell{5025 * 1024, 5025 * 1024}; // world cell (100, 100)
    std::unique_ptr<CBtlSoundManager> m;
    int32_t m_savedView[2] = {};
    bool m_viewChanged = false;
};

} // namespace

TEST_F(BattleSoundTest, ThePlayersPauseHoldsTheMusicUntilTheBattleGoesOn)
{
    BattleState* s = GetBattleState();
    ResetBattleState(s);
    PlayBgm(20);
    UpdateSound();
    TogglePause(s);
    EXPECT_EQ(s->pauseRequest, 1);
    EXPECT_TRUE(IsBgmPaused());
    s->paused = 1; // the pause took hold at the turn
    s->pauseRequest = 0;
    TogglePause(s);
    EXPECT_EQ(s->paused, 0);
    EXPECT_FALSE(IsBgmPaused());
    StopBgm();
}

TEST_F(BattleSoundTest, ThrottledIdsPlayOncePerSlot)
{
    ASSERT_NE(PlayBattleSound(m.get(), kHit), nullptr);
    EXPECT_EQ(PlayBattleSound(m.get(), kHit), nullptr);
    EXPECT_NE(PlayBattleSound(m.get(), kShout), nullptr);
    EXPECT_NE(PlayBattleSound(m.get(), kShout), nullptr);
    host::headless::AdvanceClock(kBattleSoundSlotMs);
    EXPECT_NE(PlayBattleSound(m.get(), kHit), nullptr);
    EXPECT_EQ(Voices(), 4);
    EXPECT_EQ(m->voices[0]->channel, kBattleSoundFirstChannel);
}

TEST_F(BattleSoundTest, NoSoundWhileUnattended)
{
    GetBattleState()->unattendedNow = 1;
    EXPECT_EQ(PlayBattleSound(m.get(), kShout), nullptr);
    EXPECT_EQ(PlayBattleSoundAt(m.get(), kShout, {0, 0}, 0), nullptr);
    EXPECT_EQ(PlayBattleSoundById(kShout), kNoSoundChannel);
}

TEST_F(BattleSoundTest, AThirdLoopNearTwoOthersIsRefused)
{
    ASSERT_NE(PlayBattleSoundAt(m.get(), kShout, {0, 0}, 1), nullptr);
    ASSERT_NE(PlayBattleSoundAt(m.get(), kShout, {100000, 0}, 1), nullptr);
    EXPECT_EQ(PlayBattleSoundAt(m.get(), kShout, {200000, 0}, 1), nullptr);
    EXPECT_NE(PlayBattleSoundAt(m.get(), kShout, {200000, 0}, 0), nullptr); // not looping
    EXPECT_NE(PlayBattleSoundAt(m.get(), kShout, {400000, 0}, 1), nullptr); // far enough
}

TEST_F(BattleSoundTest, RequestsWaitForAVoiceAndTheTableNeverOverflows)
{
    // Every voice held by a sound that is still playing.
    CBtlSEObject busy[kBattleSoundVoices];
    for (int i = 0; i < kBattleSoundVoices; ++i) {
        busy[i].id = kShout;
        busy[i].flags = kBtlSePlaying | kBtlSePositional;
        m->voices[i] = &busy[i];
    }
    CBtlSEObject* waiting = PlayBattleSound(m.get(), kShout);
    ASSERT_NE(waiting, nullptr);
    EXPECT_EQ(waiting->flags & (kBtlSePending | kBtlSePlaying), kBtlSePending);
    for (int i = 1; i < kBattleSoundObjects; ++i) {
        EXPECT_NE(PlayBattleSound(m.get(), kShout), nullptr);
    }
    EXPECT_EQ(PlayBattleSound(m.get(), kShout), nullptr); // all 80 in use: dropped

    UpdateBattleSounds(m.get(), 10);
    EXPECT_EQ(waiting->flags & (kBtlSePending | kBtlSePlaying), kBtlSePending);
    busy[3].flags = 0; // it ended: the voice frees on this frame, the request starts on the next
    UpdateBattleSounds(m.get(), 10);
    UpdateBattleSounds(m.get(), 10);
    EXPECT_EQ(waiting->flags & (kBtlSePending | kBtlSePlaying), kBtlSePlaying);
    EXPECT_EQ(waiting->channel, kBattleSoundFirstChannel + 3);
    EXPECT_EQ(m->voices[3], waiting);
}

TEST_F(BattleSoundTest, StopAllLetsLoopsFinishTheirPass)
{
    CBtlSEObject* loop = PlayBattleSoundAt(m.get(), kShout, {0, 0}, 1);
    CBtlSEObject* once = PlayBattleSoundAt(m.get(), kShout, {0, 0}, 0);
    ASSERT_NE(loop, nullptr);
    ASSERT_NE(once, nullptr);
    StopBattleSounds(m.get());
    EXPECT_TRUE(once->IsFree());
    EXPECT_EQ(loop->flags & (kBtlSePlaying | kBtlSeLooping), kBtlSePlaying);
    // Its pass runs out and the one-shot object frees itself.
    std::vector<int16_t> mix(size_t(host::audio::kMixRate / 100) * 2);
    for (int i = 0; i < 2000 && !loop->IsFree(); ++i) {
        UpdateSound();
        host::audio::RenderMix(mix.data(), int(host::audio::kMixRate / 100));
        host::headless::AdvanceClock(10);
        UpdateBattleSounds(m.get(), 10);
    }
    EXPECT_TRUE(loop->IsFree()) << loop->flags << " " << loop->elapsed << " " << loop->channel;
    EXPECT_EQ(Voices(), 0);
}

// A unit's sound plays at its leader; asked for on screen only, not when the leader stands more
// than 64 pixels outside the view.
TEST_F(BattleSoundTest, AUnitsOnScreenSoundNeedsItsLeaderNearTheView)
{
    UseFullHdView();
    CUnitFormation u;
    u.position = kUnitCell;
    struct Case {
        PicturePoint at;
        int onlyOnScreen;
        bool plays;
    };
    const Case cases[] = {
        {{500, 400}, 1, true},   {{-64, 400}, 1, true},   {{-65, 400}, 1, false},  {{1984, 400}, 1, true},
        {{1985, 400}, 1, false}, {{500, 1145}, 1, false}, {{-900, -900}, 0, true}, // anywhere when not asked for on
                                                                                   // screen
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x << "," << c.at.y);
        ProjectUnitCellsTo(c.at);
        host::headless::AdvanceClock(kBattleSoundSlotMs); // the ambush sound is throttled
        // The projection may round a point left of the view by a pixel: the rule is judged on the
        // point the leader is drawn at.
        const FieldPoint p = BattlePosToScreen(u.position).point;
        EXPECT_NEAR(p.x, c.at.x, 1);
        EXPECT_NEAR(p.y, c.at.y, 1);
        const bool near = p.x >= -64 && p.x <= 1920 + 64 && p.y >= -64 && p.y <= 1080 + 64;
        if (p.x == c.at.x && p.y == c.at.y) {
            EXPECT_EQ(near || c.onlyOnScreen == 0, c.plays);
        }
        EXPECT_EQ(PlayUnitSound(u, kSoundAmbush, c.onlyOnScreen) != nullptr, near || c.onlyOnScreen == 0);
    }
}

// A unit's own loop: the march while it moves, a fight loop of its kind while it fights (the next
// of the three after 3 s), nothing once the player no longer sees it or its leader stays off
// screen beyond a second.
TEST_F(BattleSoundTest, AUnitsLoopFollowsWhatItDoesAndWhereItStands)
{
    UseFullHdView();
    ProjectUnitCellsTo({500, 400});
    CUnitSoldier soldiers[1];
    CUnitFormation u;
    u.soldiers = soldiers; // in use
    u.slot = 0;
    u.position = kUnitCell;
    BattleUnitManager* manager = GetBattleUnitManager();
    const uint32_t seen = manager->visibilityMasks[0];
    manager->visibilityMasks[0] = 1u;
    GetBattleState()->viewMask = 1;
    CBtlSoundManager* m = GetBattleSoundManager();
    const auto loop = [&]() -> CBtlSEObject* { return FindBattleSoundByTicket(m, u.soundTicket); };
    // The march and fight loops are throttled to one start a slot: each frame here is a slot apart.
    const auto frame = [&](int ms) {
        host::headless::AdvanceClock(kBattleSoundSlotMs);
        UpdateUnitSoundLoop(u, ms);
    };

    u.flags |= kUnitMoving;
    frame(16);
    ASSERT_NE(loop(), nullptr);
    EXPECT_EQ(loop()->id, kSoundMarchFoot);
    EXPECT_NE(loop()->flags & kBtlSeLooping, 0u);
    u.unitType = 1;
    frame(16);
    ASSERT_NE(loop(), nullptr);
    EXPECT_EQ(loop()->id, kSoundMarchHorse) << "horses have their own march";

    CUnitFormation enemy;
    u.flags &= ~uint32_t(kUnitMoving);
    ASSERT_EQ(u.actionStates.Init(ovgl::GetRootAllocator()), 1);
    u.actionStates.Push(kActionFightUnit, nullptr, nullptr, &enemy);
    frame(16);
    ASSERT_NE(loop(), nullptr);
    const int first = loop()->id;
    EXPECT_GE(first, kSoundFightMelee);
    EXPECT_LT(first, kSoundFightMelee + 3);
    frame(16);
    EXPECT_EQ(loop()->id, first) << "the fight loop goes on";
    loop()->elapsed = 3000;
    frame(16);
    ASSERT_NE(loop(), nullptr);
    EXPECT_EQ(loop()->id, kSoundFightMelee + (first - kSoundFightMelee + 1) % 3) << "the next of its three";

    manager->visibilityMasks[0] = 0;
    frame(16);
    EXPECT_EQ(loop(), nullptr) << "the player no longer sees it";
    manager->visibilityMasks[0] = 1u;
    frame(16);
    ASSERT_NE(loop(), nullptr);

    ProjectUnitCellsTo({-900, 400});
    frame(600);
    EXPECT_NE(loop(), nullptr) << "briefly off screen it plays on";
    frame(600);
    EXPECT_EQ(loop(), nullptr) << "off screen beyond a second";

    StopBattleSounds(m);
    u.actionStates.Free();
    manager->visibilityMasks[0] = seen;
    u.soldiers = nullptr;
}

// The player hears each enemy unit his side sights for the first time, once; the other side's
// sightings and a battle fought unattended are silent.
TEST_F(BattleSoundTest, ThePlayersSideHearsAnEnemyComeIntoSight)
{
    InstallTestBattleWorld();
    ResetBattleState(GetBattleState());
    BattleSetup setup;
    ResetBattleSetup(&setup);
    GetBattleState()->setup = &setup;
    GetBattleState()->playerSideMask = 1;
    TestBattleHeaps heaps;
    ASSERT_EQ(InitPooledNodePool(&heaps.heaps.map), 1);
    ASSERT_EQ(InitBattleUnits(&heaps.heaps.map), 1);
    for (int slot : {0, 16}) {
        BattleUnitEntry e = setup.Entry(slot);
        e.Reset();
        e.SetInUse(true);
        e.SetLeaderId(slot);
        e.SetTroops(3000);
        e.SetMorale(100);
        ASSERT_EQ(AddBattleUnit(slot, e, slot >> 4, slot >> 4 ? 10 : 0), 1);
    }
    CUnitFormation& enemy = GetBattleUnitManager()->units[16];
    CUnitFormation& own = GetBattleUnitManager()->units[0];
    auto sightings = [] {
        int n = 0;
        for (const CBtlSEObject* v : GetBattleSoundManager()->voices) {
            n += v != nullptr && v->id == 132 && (v->flags & (kBtlSePlaying | kBtlSePending)) != 0 ? 1 : 0;
        }
        return n;
    };
    CRecordingMapObjects objects;
    StopBattleSounds(GetBattleSoundManager());
    const int before = sightings();
    enemy.flags |= kUnitInSight;
    UpdateSideVisibility();
    EXPECT_EQ(sightings(), before + 1);
    ASSERT_EQ(objects.minimapMarks.size(), 1u) << "and the minimap marks where it was seen";
    EXPECT_EQ(objects.minimapMarks[0], enemy.Position());
    host::headless::AdvanceClock(kBattleSoundSlotMs);
    UpdateSideVisibility();
    EXPECT_EQ(sightings(), before + 1) << "seen before: no second sound";
    own.flags |= kUnitInSight; // side 1 sights the player's unit: nobody hears it
    UpdateSideVisibility();
    EXPECT_EQ(sightings(), before + 1);
    EXPECT_EQ(objects.minimapMarks.size(), 1u);
    ResetMapObjectFacts();
    ReleaseBattleUnits();
    ReleasePooledNodePool();
    GetBattleState()->setup = nullptr;
}
