// The fusion and reinforce animations' timelines: their sounds, the reveal's start, the gauge and
// its level-ups, and the level figures they are drawn from.
#include "online/scenes/card_compose_anime.h"

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "host/bytes.h"
#include "ovgl/system.h"
#include "ui/sprite/image_sprite.h"
#include "ui/tests/display_fixture.h"
#include "world/online_tables.h"

namespace {

// Experience at which each further level begins, in rising order: 50 lies in the first level (0 to
// 99), 400 in the third (300 to 599).
constexpr uint32_t kLevels[8] = {100, 300, 600, 1000, 1500, 2100, 2800, 3600};

// Reads the time through a pointer to its owner's clock, so the reveal and the fusion share one
// time. Its sounds are dropped, which leaves the fusion's own in the recorded list, and skip is
// never pressed, so the reveal runs its full length.
class ClockedReveal : public COnlineGetCardAnime {
public:
    explicit ClockedReveal(const uint32_t* clock) : m_clock(clock) {}
    uint32_t Now() const override { return *m_clock; }
    int SkipPressed() const override { return 0; }
    void PlaySound(int) override {}
    const uint32_t* m_clock;
};

// A fusion whose time moves when the test writes clock. Starting at 10000 keeps clock values
// distinct from times since the start.
class ClockedFusion : public COnlineCardFusionAnime {
public:
    uint32_t Now() const override { return clock; }
    void PlaySound(int id) override { sounds.push_back(id); }
    COnlineGetCardAnime& Reveal() override { return reveal; }
    uint32_t clock = 10000;
    std::vector<int> sounds;
    // Points into this same object, so a copy of the fusion would still read the original's clock.
    ClockedReveal reveal{&clock};
};

class ClockedReinforce : public COnlineCardReinforceAnime {
public:
    uint32_t Now() const override { return clock; }
    void PlaySound(int id) override { sounds.push_back(id); }
    // Steps every 33 ms until the end; the number of steps.
    int Run(int limit = 2000)
    {
        // The step that ends the animation is counted too. The limit stops a timeline that never
        // ends, and a second Run goes on from the time the first one reached.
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

// Gives each test a display for the sprites and the level thresholds in the shared net config,
// which the level functions read.
class ComposeAnimeTest : public DisplayTest {
protected:
    void SetUp() override
    {
        DisplayTest::SetUp();
        ASSERT_NE(MakeDisplay(), nullptr);
        uint8_t config[184] = {};
        for (int i = 0; i < 8; ++i) {
            // The thresholds are little-endian 32-bit words 21 to 28, bytes 84 to 115 of the
            // block.
            host::WriteLE32(config + 4 * (21 + i), kLevels[i]);
        }
        GetNetConfig()->Copy(config);
    }
    void TearDown() override
    {
        // The config outlives the fixture, so it is cleared to keep these thresholds out of later
        // tests.
        GetNetConfig()->Clear();
        DisplayTest::TearDown();
    }
    // Card 1 at (100, 80) and card 2 at (500, 80) make card 7.
    static FusionRequest Fusion()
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
        return request;
    }
    static ReinforceRequest Request(uint32_t before, uint32_t after)
    {
        ReinforceRequest r;
        // Must come before the fields are set: it leaves the request without materials, so the one
        // stored below is the only one that counts.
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
    // A threshold belongs to the level it opens: 99 still has 100 ahead, while 100 has 300 ahead
    // and starts its own level. At 3600 nothing higher is left and the next value wraps to 100,
    // below the experience itself.
    const Case cases[] = {{0, 100, 0}, {99, 100, 0}, {100, 300, 100}, {2999, 3600, 2800}, {3600, 100, 3600}};
    for (const Case& c : cases) {
        EXPECT_EQ(NextLevelExp(c.exp), c.next) << c.exp;
        EXPECT_EQ(PrevLevelExp(c.exp), c.prev) << c.exp;
    }
    ReinforceRequest r;
    InitReinforceRequest(&r);
    EXPECT_EQ(CountReinforceMaterials(r), 0);
    // Slots 0 and 2 hold the two ends of the valid range and slot 1 the first id beyond it. The
    // count of 2 also shows that an invalid slot does not end the counting.
    r.materials[0] = 0;
    r.materials[2] = 999;
    r.materials[1] = 1000;
    EXPECT_EQ(CountReinforceMaterials(r), 2) << "an id counts when it is 0..999";
}

TEST_F(ComposeAnimeTest, TheFusionSoundsOnceAndShowsTheRevealOnTheFirstStepPastItsMoment)
{
    FusionRequest request = Fusion();
    ClockedFusion fusion;
    fusion.Setup(request);
    // The centre between the two cards. A card is 144 by 220, so x is (100 + 500 + 144) / 2 = 372
    // and y is 80 + 220 / 2 = 190.
    EXPECT_EQ(fusion.m_meeting.x, (100 + 500 + 144) / 2);
    EXPECT_EQ(fusion.m_meeting.y, 80 + 110);
    fusion.Start();
    const uint32_t start = fusion.clock;
    // The last step is at 990 ms. The sound is due on the first step past 666 ms, here 693 ms, and
    // the later steps must not repeat it.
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
    // The reveal counts from the step that showed it, so the late step moves the end of the whole
    // fusion to 2500 ms plus the reveal's length.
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
    // 26 steps reach 858 ms. The next two fall at 891 and 924 ms, so the gauge starts on the
    // second step of the following Run.
    anime.Run(26);
    EXPECT_EQ(anime.m_gaugeStart, -1) << "not before 900 ms";
    const int steps = anime.Run();
    // With nothing to fill, the animation has to be over by the fourth step, at 990 ms.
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
    // The drawing callback captures nothing, so it reaches the local vector through this static
    // pointer, which is set anew on each run.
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
        // A banner stays up for several steps, so only the change into the phase is noted. Without
        // the comparison with the previous step's phase each of its steps would count as a banner.
        if (anime.m_phase == COnlineCardReinforceAnime::kLevelUp && phase != COnlineCardReinforceAnime::kLevelUp) {
            bannerStarts.push_back(anime.m_elapsed);
        }
        phase = anime.m_phase;
    }
    // From 50 to 400 the gauge passes 100 and 300.
    EXPECT_EQ(anime.m_levelUps, 2);
    EXPECT_EQ(bannerStarts.size(), 2u);
    EXPECT_EQ(std::count(anime.sounds.begin(), anime.sounds.end(), 14), 2);
    EXPECT_EQ(std::count(anime.sounds.begin(), anime.sounds.end(), 9), 1);
    EXPECT_EQ(anime.m_shown, 400u);
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(drawn.back().shown, 400u);
    // 400 lies in the level from 300 to 600, so the last gauge drawn begins at 300.
    EXPECT_EQ(drawn.back().levelStart, 300u);
    // Equal neighbours pass, so the gauge may stand still between two draws; a fall in the value
    // fails.
    EXPECT_TRUE(std::is_sorted(drawn.begin(), drawn.end(), [](const ExpGaugeValues& a, const ExpGaugeValues& b) {
        return a.shown < b.shown;
    })) << "the gauge never goes back";
    anime.Stop();
}

TEST_F(ComposeAnimeTest, AReinforceOfATopLevelCardEndsInsteadOfClimbingThroughTheWrappedLevels)
{
    ClockedReinforce anime;
    // 3700 is past the last threshold, where the next level wraps to 100. The shown value is
    // already above that, yet it must not be taken for a level-up.
    anime.Setup(Request(3700, 3900));
    anime.Start();
    anime.Run();
    // Run also returns when its limit is reached, so the phase is what proves that the animation
    // ended by itself.
    EXPECT_EQ(anime.m_phase, COnlineCardReinforceAnime::kFinished);
    EXPECT_EQ(anime.m_levelUps, 0);
    // The end value is shown in full although the request's cap is 3600.
    EXPECT_EQ(anime.m_shown, 3900u);
    anime.Stop();
}

// Stands in for the view the fusion fades and keeps every alpha it is given; the last entry is the
// current one.
class FadeRecorder : public CView {
public:
    void SetAlpha(uint8_t alpha) override { alphas.push_back(alpha); }
    std::vector<int> alphas;
};

// One step at `ms` after the start; the sprite's place and alpha byte (-1: not looked at).
struct KeyRow {
    int32_t ms;
    int sprite;
    int32_t x, y;
    int alpha;
};

void ExpectSprite(const KeyRow& row, const CImageSprite* sprite)
{
    // A failed assertion leaves this helper but not the test, so the caller goes on to its next
    // row.
    ASSERT_NE(sprite, nullptr) << row.sprite;
    EXPECT_EQ(sprite->GetRect().x, row.x) << row.ms << " ms, sprite " << row.sprite;
    EXPECT_EQ(sprite->GetRect().y, row.y) << row.ms << " ms, sprite " << row.sprite;
    if (row.alpha >= 0) {
        EXPECT_EQ(int(sprite->m_desc.alpha & 0xFFu), row.alpha) << row.ms << " ms, sprite " << row.sprite;
    }
}

TEST_F(ComposeAnimeTest, TheFusionKeyTablesFlyScaleAndLightTheCards)
{
    FadeRecorder fade;
    FusionRequest request = Fusion();
    request.fadeView = &fade;
    ClockedFusion fusion;
    fusion.Setup(request);
    fusion.Start();
    const uint32_t start = fusion.clock;
    // The cards meet at (372, 190); the lights are centred there.
    const KeyRow rows[] = {
        {10, 0, 100, 80, -1},   {10, 1, 500, 80, -1},    {500, 0, 100, 80, -1},   {667, 0, 100, 80, -1},
        {667, 1, 500, 80, -1},  {800, 2, 300, 90, 0},    {800, 3, 300, 90, 0},    {900, 0, 200, 80, -1},
        {900, 1, 400, 80, -1},  {1134, 0, 300, 80, -1},  {1134, 1, 300, 80, -1},  {1300, 0, 282, 53, -1},
        {1300, 1, 282, 53, -1}, {1300, 2, 244, 10, 127}, {1400, 3, 244, 10, 255}, {1467, 0, 264, 25, -1},
        {1467, 1, 264, 25, -1}, {1700, 3, 219, -26, 0},  {1867, 2, 219, -26, 0},
    };
    // From 1134 ms the cards grow around the meeting point. At 1300 ms x is 282, 90 left of 372,
    // so the card is 180 wide (125 %); at 1467 ms x is 264, 108 left of it, so 216 wide (150 %).
    int32_t last = -1;
    for (const KeyRow& row : rows) {
        // Rows with the same time share one step, so the table has to keep them together and in
        // time order.
        if (row.ms != last) {
            fusion.clock = start + uint32_t(row.ms);
            ASSERT_EQ(fusion.Step(), 1) << row.ms;
            last = row.ms;
            if (row.ms == 10) {
                EXPECT_EQ(fade.alphas.back(), 255);
            }
            if (row.ms == 500) {
                EXPECT_EQ(fade.alphas.back(), 0);
                EXPECT_TRUE(fusion.sounds.empty());
            }
            if (row.ms == 667) {
                EXPECT_EQ(fusion.sounds, (std::vector<int>{10})) << "the sound on the step past 666 ms";
            }
        }
        ExpectSprite(row, fusion.m_sprites[row.sprite]);
    }
    fusion.Stop();
    EXPECT_EQ(fade.alphas.back(), 255) << "the faded view comes back";
}

TEST_F(ComposeAnimeTest, TheFusionCardsTurnWhiteOverTheScaledCardAtTheirKeys)
{
    ClockedFusion fusion;
    fusion.Setup(Fusion());
    fusion.Start();
    // The card sprites hold 150 % of a card, the lights 120 % of the light.
    const Size sizes[4] = {{216, 330}, {216, 330}, {307, 432}, {307, 432}};
    for (int n = 0; n < 4; ++n) {
        ASSERT_NE(fusion.m_sprites[n], nullptr);
        EXPECT_EQ(fusion.m_sprites[n]->GetOwnSurface()->Width(), sizes[n].w) << n;
        EXPECT_EQ(fusion.m_sprites[n]->GetOwnSurface()->Height(), sizes[n].h) << n;
    }
    // Alpha is the top byte of a 32-bit pixel, and the pitch counts pixels here, not bytes.
    const auto alphaAt = [&fusion](int x, int y) {
        const CQorvuSurface* s = fusion.m_sprites[0]->GetOwnSurface();
        return int(s->Pixels()[size_t(y) * size_t(s->Pitch()) + size_t(x)] >> 24);
    };
    const uint32_t start = fusion.clock;
    // Points are in surface coordinates. Up to 1134 ms the card covers 144 by 220 of the surface,
    // so (150, 10) and (10, 230) stay empty; at 1467 ms it fills all 216 by 330 and the points
    // near the far corner are covered. The white itself grows from 60..90 at 667 ms to nearly full
    // at 1134 ms.
    const struct {
        int32_t ms;
        int x, y, low, high;
    } rows[] = {
        {500, 150, 10, 0, 0},  {667, 150, 10, 0, 0},  {667, 10, 10, 60, 90},      {1134, 10, 10, 250, 255},
        {1134, 150, 10, 0, 0}, {1134, 10, 230, 0, 0}, {1467, 200, 300, 250, 255}, {1467, 214, 328, 250, 255},
    };
    for (const auto& row : rows) {
        fusion.clock = start + uint32_t(row.ms);
        // Each row steps, so two rows of one time step twice on the same clock and must find the
        // same picture.
        fusion.Step();
        const int a = alphaAt(row.x, row.y);
        EXPECT_GE(a, row.low) << row.ms << " ms at " << row.x << ", " << row.y;
        EXPECT_LE(a, row.high) << row.ms << " ms at " << row.x << ", " << row.y;
    }
    fusion.Stop();
}

TEST_F(ComposeAnimeTest, TheReinforceKeyTablesMoveTheMaterialsAndPulseTheGauge)
{
    static std::vector<ExpGaugeValues>* s_drawn;
    std::vector<ExpGaugeValues> drawn;
    s_drawn = &drawn;
    CView gauge;
    // 99 stays below the first threshold, so no level-up interrupts the gauge.
    ReinforceRequest request = Request(0, 99);
    request.tx = 800;
    request.ty = 20;
    request.mx = 100;
    request.my = 300;
    request.gaugeView = &gauge;
    request.drawGauge = [](CView*, const ExpGaugeValues& v) { s_drawn->push_back(v); };
    ClockedReinforce anime;
    anime.Setup(request);
    anime.Start();
    const uint32_t start = anime.clock;
    // Sprite 2 the materials, 4 their light, 3 the target's light pulsing from the gauge's start (901 ms).
    const KeyRow rows[] = {
        {10, 2, 100, 300, 255}, {10, 4, 80, 280, 0},    {334, 2, 100, 300, 255}, {334, 4, 80, 280, 255},
        {534, 2, 100, 300, -1}, {534, 4, 80, 280, -1},  {667, 2, 500, 140, -1},  {667, 4, 480, 120, -1},
        {767, 2, 800, 20, 127}, {767, 4, 780, 0, 127},  {867, 2, 800, 20, 127},  {867, 4, 780, 0, 127},
        {901, 3, 780, 0, 0},    {1134, 2, 800, 20, 63}, {1134, 4, 780, 0, 63},   {1168, 3, 780, 0, 255},
        {1400, 2, 800, 20, 0},  {1401, 3, 780, 0, 0},   {1535, 3, 780, 0, 127},  {1668, 3, 780, 0, 255},
    };
    // The flight runs from about 534 to 767 ms. At 667 ms some 4/7 of it is done: x is 100 + 700 x
    // 4/7 = 500 and y is 300 - 280 x 4/7 = 140. The light stays 20 up and left of the materials.
    // The target's light repeats every 500 ms, so its alpha is 255 at both 1168 and 1668 ms.
    int32_t last = -1;
    for (const KeyRow& row : rows) {
        if (row.ms != last) {
            // Remembers how many sounds came before, so that only those of this step are compared.
            const size_t heard = anime.sounds.size();
            anime.clock = start + uint32_t(row.ms);
            ASSERT_EQ(anime.Step(), 1) << row.ms;
            last = row.ms;
            const std::vector<int> now(anime.sounds.begin() + std::ptrdiff_t(heard), anime.sounds.end());
            const std::vector<int> want = row.ms == 534   ? std::vector<int>{10}
                                          : row.ms == 901 ? std::vector<int>{127}
                                                          : std::vector<int>{};
            EXPECT_EQ(now, want) << row.ms << " ms";
        }
        ExpectSprite(row, anime.m_sprites[row.sprite]);
    }
    // The start is the time of the first step past 900 ms, not 900 itself, and the fill is
    // measured from there.
    EXPECT_EQ(anime.m_gaugeStart, 901);
    anime.clock = start + 1901;
    anime.Step();
    ASSERT_FALSE(drawn.empty());
    // 1000 ms after the gauge's start half of the level from 0 to 100 is filled.
    EXPECT_EQ(drawn.back().shown, 50u) << "a whole level fills in 2000 ms";
    anime.Stop();
}

TEST_F(ComposeAnimeTest, TheLevelUpBannerRisesAndFadesOverItsKeys)
{
    ReinforceRequest request = Request(50, 400);
    request.tx = 800;
    request.ty = 20;
    ClockedReinforce anime;
    anime.Setup(request);
    anime.Start();
    const uint32_t start = anime.clock;
    // The time bound ends the loop if no level-up ever comes; the assertion after it tells the two
    // cases apart.
    while (anime.m_phase != COnlineCardReinforceAnime::kLevelUp && anime.clock < start + 10000) {
        anime.clock += 33;
        ASSERT_EQ(anime.Step(), 1);
    }
    ASSERT_EQ(anime.m_phase, COnlineCardReinforceAnime::kLevelUp);
    // Counted from the animation's start like the other times, so the rows add their offsets to it
    // and the clock adds start.
    const int32_t at = anime.m_levelUpStart;
    // The banner's place is (780, 98) below the target; it starts 20 lower and ends 20 higher.
    const KeyRow rows[] = {{at, 5, 780, 118, 0}, {at + 300, 5, 780, -1, 255}, {at + 567, 5, 780, 78, 0}};
    for (const KeyRow& row : rows) {
        const size_t heard = anime.sounds.size();
        anime.clock = start + uint32_t(row.ms);
        ASSERT_EQ(anime.Step(), 1);
        const CImageSprite* banner = anime.m_sprites[5];
        ASSERT_NE(banner, nullptr);
        EXPECT_EQ(banner->GetRect().x, row.x) << row.ms - at;
        // Here -1 leaves out the height, since the banner is on its way up at 300 ms.
        if (row.y >= 0) {
            EXPECT_EQ(banner->GetRect().y, row.y) << row.ms - at;
        }
        EXPECT_EQ(int(banner->m_desc.alpha & 0xFFu), row.alpha) << row.ms - at;
        if (row.ms == at + 300) {
            // The banner's sound belongs to this step: it comes after the banner's start but no
            // later than 300 ms into it.
            EXPECT_EQ(std::count(anime.sounds.begin() + std::ptrdiff_t(heard), anime.sounds.end(), 14), 1);
        }
    }
    // 21 frames at 30 a second are 700 ms; one more step at 733 ms makes sure the phase has
    // changed.
    anime.clock = start + uint32_t(at + 700);
    anime.Step();
    anime.clock += 33;
    anime.Step();
    EXPECT_EQ(anime.m_phase, COnlineCardReinforceAnime::kGauge) << "after 21 frames the gauge goes on";
    anime.Stop();
}

} // namespace
