// The fusion and reinforce animations' timelines: their sounds, the reveal's start, the gauge and
// its level-ups, and the level figures they are drawn from.
#include "online/scenes/card_compose_anime.h"

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "host/bytes.h"
#include "ovgl/system.h"
#include "ui/tests/display_fixture.h"
#include "world/online_tables.h"

namespace {

constexpr uint32_t kLevels[8] = {100, 300, 600, 1000, 1500, 2100, 2800, 3600};

class ClockedReveal : public COnlineGetCardAnime {
public:
    explicit ClockedReveal(const uint32_t* clock) : m_clock(clock) {}
    uint32_t Now() const override { return *m_clock; }
    int SkipPressed() const override { return 0; }
    void PlaySound(int) override {}
    const uint32_t* m_clock;
};

class ClockedFusion : public COnlineCardFusionAnime {
public:
    uint32_t Now() const override { return clock; }
    void PlaySound(int id) override { sounds.push_back(id); }
    COnlineGetCardAnime& Reveal() override { return reveal; }
    uint32_t clock = 10000;
    std::vector<int> sounds;
    ClockedReveal reveal{&clock};
};

class ClockedReinforce : public COnlineCardReinforceAnime {
public:
    uint32_t Now() const override { return clock; }
    void PlaySound(int id) override { sounds.push_back(id); }
    // Steps every 33 ms until the end; the number of steps.
    int Run(int limit = 2000)
    {
        int steps = 0;
        while (steps < limit) {
            clock += 33;
            ++steps;
            if (Step() == 0) {
                break;
            }
        }
        return steps;
    }
    uint32_t clock = 10000;
    std::vector<int> sounds;
};

class ComposeAnimeTest : public DisplayTest {
protected:
    void SetUp() override
    {
        DisplayTest::SetUp();
        ASSERT_NE(MakeDisplay(), nullptr);
        uint8_t config[184] = {};
        for (int i = 0; i < 8; ++i) {
            host::WriteLE32(config + 4 * (21 + i), kLevels[i]);
        }
        GetNetConfig()->Copy(config);
    }
    void TearDown() override
    {
        GetNetConfig()->Clear();
        DisplayTest::TearDown();
    }
    static ReinforceRequest Request(uint32_t before, uint32_t after)
    {
        ReinforceRequest r;
        InitReinforceRequest(&r);
        r.allocator = ovgl::GetRootAllocator();
        r.target = 3;
        r.materials[0] = 4;
        r.expBefore = before;
        r.expAfter = after;
        r.expCap = 3600;
        return r;
    }
};

TEST_F(ComposeAnimeTest, LevelsBeginAtTheConfiguredThresholdsAndTheTopLevelWraps)
{
    struct Case {
        uint32_t exp, next, prev;
    };
    const Case cases[] = {{0, 100, 0}, {99, 100, 0}, {100, 300, 100}, {2999, 3600, 2800}, {3600, 100, 3600}};
    for (const Case& c : cases) {
        EXPECT_EQ(NextLevelExp(c.exp), c.next) << c.exp;
        EXPECT_EQ(PrevLevelExp(c.exp), c.prev) << c.exp;
    }
    ReinforceRequest r;
    InitReinforceRequest(&r);
    EXPECT_EQ(CountReinforceMaterials(r), 0);
    r.materials[0] = 0;
    r.materials[2] = 999;
    r.materials[1] = 1000;
    EXPECT_EQ(CountReinforceMaterials(r), 2) << "an id counts when it is 0..999";
}

TEST_F(ComposeAnimeTest, TheFusionSoundsOnceAndShowsTheRevealOnTheFirstStepPastItsMoment)
{
    FusionRequest request;
    request.allocator = ovgl::GetRootAllocator();
    request.cardA = 1;
    request.ax = 100;
    request.ay = 80;
    request.cardB = 2;
    request.bx = 500;
    request.by = 80;
    request.result = 7;
    ClockedFusion fusion;
    fusion.Setup(request);
    EXPECT_EQ(fusion.m_meeting.x, (100 + 500 + 144) / 2);
    EXPECT_EQ(fusion.m_meeting.y, 80 + 110);
    fusion.Start();
    const uint32_t start = fusion.clock;
    for (fusion.clock = start + 33; fusion.clock <= start + 1000; fusion.clock += 33) {
        ASSERT_EQ(fusion.Step(), 1);
    }
    EXPECT_EQ(fusion.sounds, (std::vector<int>{10}));
    EXPECT_FALSE(fusion.m_revealShown);
    // One step far beyond the moment still starts the reveal, with its own clock from there.
    fusion.clock = start + 2500;
    EXPECT_EQ(fusion.Step(), 1);
    EXPECT_TRUE(fusion.m_revealShown);
    EXPECT_EQ(fusion.reveal.m_startTime, start + 2500);
    fusion.clock += COnlineGetCardAnime::kLengthMs;
    EXPECT_EQ(fusion.Step(), 0) << "the fusion ends with its reveal";
    EXPECT_EQ(fusion.sounds, (std::vector<int>{10}));
    fusion.Stop();
}

TEST_F(ComposeAnimeTest, AReinforceWithoutGainStartsTheGaugeAt900MsAndEndsWithOneFinishSound)
{
    ClockedReinforce anime;
    anime.Setup(Request(150, 150));
    anime.Start();
    anime.Run(26);
    EXPECT_EQ(anime.m_gaugeStart, -1) << "not before 900 ms";
    const int steps = anime.Run();
    EXPECT_LE(steps, 4);
    EXPECT_EQ(anime.m_phase, COnlineCardReinforceAnime::kFinished);
    EXPECT_EQ(std::count(anime.sounds.begin(), anime.sounds.end(), 9), 1);
    EXPECT_EQ(std::count(anime.sounds.begin(), anime.sounds.end(), 10), 1) << "the materials' flight";
    EXPECT_EQ(anime.m_levelUps, 0);
    EXPECT_EQ(anime.m_shown, 150u);
    anime.Stop();
}

TEST_F(ComposeAnimeTest, AReinforceAcrossTwoLevelsShowsTwoBannersWithTheirSound)
{
    std::vector<ExpGaugeValues> drawn;
    static std::vector<ExpGaugeValues>* s_drawn;
    s_drawn = &drawn;
    CView gauge;
    ReinforceRequest request = Request(50, 400);
    request.gaugeView = &gauge;
    request.drawGauge = [](CView*, const ExpGaugeValues& v) { s_drawn->push_back(v); };
    ClockedReinforce anime;
    anime.Setup(request);
    EXPECT_EQ(anime.m_nextLevel, 100u);
    anime.Start();
    std::vector<int32_t> bannerStarts;
    int32_t phase = anime.m_phase;
    for (int n = 0; n < 2000; ++n) {
        anime.clock += 33;
        if (anime.Step() == 0) {
            break;
        }
        if (anime.m_phase == COnlineCardReinforceAnime::kLevelUp && phase != COnlineCardReinforceAnime::kLevelUp) {
            bannerStarts.push_back(anime.m_elapsed);
        }
        phase = anime.m_phase;
    }
    EXPECT_EQ(anime.m_levelUps, 2);
    EXPECT_EQ(bannerStarts.size(), 2u);
    EXPECT_EQ(std::count(anime.sounds.begin(), anime.sounds.end(), 14), 2);
    EXPECT_EQ(std::count(anime.sounds.begin(), anime.sounds.end(), 9), 1);
    EXPECT_EQ(anime.m_shown, 400u);
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(drawn.back().shown, 400u);
    EXPECT_EQ(drawn.back().levelStart, 300u);
    EXPECT_TRUE(std::is_sorted(drawn.begin(), drawn.end(),
                               [](const ExpGaugeValues& a, const ExpGaugeValues& b) { return a.shown < b.shown; }))
        << "the gauge never goes back";
    anime.Stop();
}

TEST_F(ComposeAnimeTest, AReinforceOfATopLevelCardEndsInsteadOfClimbingThroughTheWrappedLevels)
{
    ClockedReinforce anime;
    anime.Setup(Request(3700, 3900));
    anime.Start();
    anime.Run();
    EXPECT_EQ(anime.m_phase, COnlineCardReinforceAnime::kFinished);
    EXPECT_EQ(anime.m_levelUps, 0);
    EXPECT_EQ(anime.m_shown, 3900u);
    anime.Stop();
}

} // namespace
