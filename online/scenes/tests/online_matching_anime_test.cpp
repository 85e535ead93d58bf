// The presentation before a user match: its layouts, its fame texts, which plates show and its
// sounds and end.
#include "online/scenes/online_matching_anime.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "blit/surface.h"
#include "host/bytes.h"
#include "ovgl/system.h"
#include "ui/sprite/image_sprite.h"
#include "ui/tests/display_fixture.h"
#include "ui/view/view_objects.h"

namespace {

// Replaces the three links to the outside: the time comes from clock, sounds are collected instead
// of played, and Frame reports a quit on demand. A test moves the show by setting clock and
// calling Step, so it runs without waiting.
class ClockedMatching : public COnlineMatchingAnime {
public:
    uint32_t Now() const override { return clock; }
    void PlaySound(int id) override { sounds.push_back(id); }
    int Frame() override { return quit; }
    // Starting well above 0 makes the show measure from the moment it opened; code that used the
    // raw clock would be 20 seconds ahead.
    uint32_t clock = 20000;
    // Any value but 0 is returned by Frame as a quit, which makes the next Step end the show.
    int quit = 0;
    std::vector<int> sounds;
};

// Builds a player's 160-byte record with the name at 0 and the fame at 140. The zero fill
// terminates the name, which must stay shorter than 140 bytes or the fame would overwrite its end.
std::vector<uint8_t> Plate(const char* name, int32_t fame)
{
    std::vector<uint8_t> p(160, 0);
    std::copy(name, name + std::char_traits<char>::length(name), p.begin());
    host::WriteLE32(p.data() + 140, uint32_t(fame));
    return p;
}

// Both sides must reach their limit, and the limits themselves count: 1279 by 720 and 1280 by 719
// each fail by one pixel.
TEST(MatchingAnimeTest, TheLargeLayoutNeedsAScreenOfAtLeast1280By720)
{
    EXPECT_EQ(COnlineMatchingAnime::IsLargeScreen(1280, 720), 1);
    EXPECT_EQ(COnlineMatchingAnime::IsLargeScreen(1920, 1080), 1);
    EXPECT_EQ(COnlineMatchingAnime::IsLargeScreen(1279, 720), 0);
    EXPECT_EQ(COnlineMatchingAnime::IsLargeScreen(1280, 719), 0);
}

// A change is held within 9999 either way before it is written.
TEST(MatchingAnimeTest, FameChangesAreSignedBoundedAndZeroIsPlusMinus)
{
    const struct {
        int32_t change;
        const char* text;
    } cases[] = {{0, "±0"}, {15, "+15"}, {-12345, "-9999"}, {12345, "+9999"}, {-7, "-7"}};
    for (const auto& c : cases) {
        // Six bytes are exactly enough for the longest results, such as "-9999" with its
        // terminator.
        char text[6];
        FormatFameChange(c.change, text);
        EXPECT_STREQ(text, c.text) << c.change;
    }
    // The title boundary crossed here is 5000. A victory takes 4900 to 5050, over it, while a
    // defeat takes it to 4850, which crosses nothing.
    EXPECT_EQ(CanTitleRise(4900, 150, -50), 1);
    EXPECT_EQ(CanTitleFall(4900, 150, -50), 0);
    // The reverse case: a defeat takes 5010 to 4990, under 5000, and a victory to 5040 changes no
    // title.
    EXPECT_EQ(CanTitleFall(5010, 30, -20), 1);
    EXPECT_EQ(CanTitleRise(5010, 30, -20), 0);
}

class MatchingShowTest : public DisplayTest {
protected:
    void SetUp() override
    {
        DisplayTest::SetUp();
        ASSERT_NE(MakeDisplay(), nullptr);
    }
    // The setup holds plain pointers into the two vectors, so they must outlive it. The tests keep
    // both plates as named locals for that reason; a temporary would leave the pointers dangling.
    static MatchingAnimeSetup Setup(const std::vector<uint8_t>& own, const std::vector<uint8_t>& other)
    {
        MatchingAnimeSetup setup;
        // Defaults come first, as the test then sets only the fields it cares about.
        InitMatchingAnimeSetup(&setup);
        setup.allocator = ovgl::GetRootAllocator();
        setup.ownPlayer = own.data();
        setup.otherPlayer = other.data();
        return setup;
    }
};

TEST_F(MatchingShowTest, StreakAndTitlePlatesShowOnlyForTheSidesTheyConcern)
{
    const std::vector<uint8_t> own = Plate("Own", 4900), other = Plate("Other", 2500);
    MatchingAnimeSetup setup = Setup(own, other);
    setup.ownStreak = 1;
    setup.otherStreak = 1234;
    setup.ownVictoryChange = 150; // 4900 -> 5050: a new title
    // Neither 2540 after a victory nor 2460 after a defeat gives the other side a new title, so
    // its title plate stays hidden.
    setup.otherVictoryChange = 40;
    setup.ownDefeatChange = -30;
    setup.otherDefeatChange = -40;
    ClockedMatching anime;
    anime.SetSetup(setup);
    anime.Open();
    // Side 0 is the own player and side 1 the other.
    EXPECT_EQ(anime.TitleCanChange(0), 1);
    EXPECT_EQ(anime.TitleCanChange(1), 0);
    ASSERT_NE(anime.m_images[17], nullptr);
    EXPECT_FALSE(anime.m_images[17]->IsVisible()) << "a streak of 1 shows no plate";
    EXPECT_FALSE(anime.m_texts[9]->IsVisible());
    EXPECT_TRUE(anime.m_images[18]->IsVisible()) << "the other side's long streak shows";
    EXPECT_TRUE(anime.m_images[19]->IsVisible());
    EXPECT_FALSE(anime.m_images[20]->IsVisible());
    // The loop has no body: it advances 33 ms at a time until Step reports the end. Running
    // through every frame matters for the counts below, since a sound repeated on each frame would
    // show up there.
    for (anime.clock = 20000 + 33; anime.Step() != 0; anime.clock += 33) {
    }
    EXPECT_GT(anime.m_elapsed, COnlineMatchingAnime::kLengthMs);
    // The sounds are told apart by number, and each count covers the whole show, not one moment of
    // it.
    EXPECT_EQ(std::count(anime.sounds.begin(), anime.sounds.end(), 10), 2) << "one for each plate";
    EXPECT_EQ(std::count(anime.sounds.begin(), anime.sounds.end(), 11), 1);
    EXPECT_EQ(std::count(anime.sounds.begin(), anime.sounds.end(), 22), 1) << "a title can change";
    anime.Close();
    for (CImageSprite* image : anime.m_images) {
        EXPECT_EQ(image, nullptr);
    }
}

TEST_F(MatchingShowTest, WithoutATitleChangeNeitherPlateShowsNorTheTitleSoundPlays)
{
    const std::vector<uint8_t> own = Plate("Own", 2500), other = Plate("Other", 2500);
    MatchingAnimeSetup setup = Setup(own, other);
    setup.ownStreak = 2;
    ClockedMatching anime;
    anime.SetSetup(setup);
    anime.Open();
    EXPECT_FALSE(anime.m_images[19]->IsVisible());
    EXPECT_FALSE(anime.m_images[20]->IsVisible());
    EXPECT_TRUE(anime.m_images[17]->IsVisible()) << "a streak of 2 shows";
    // Jumps over the whole show in a single step, from its opening to its end.
    anime.clock += 12000;
    EXPECT_EQ(anime.Step(), 0) << "the first step at 12000 ms ends it without drawing";
    anime.clock = 20000 + 6000;
    // The step is set up by hand to run from 5000 to 6000 ms. The title plate fades in from 5500
    // to 5734 ms when a title can change, so this span would contain its sound.
    anime.m_elapsed = 5000;
    EXPECT_EQ(anime.Step(), 1);
    EXPECT_EQ(std::count(anime.sounds.begin(), anime.sounds.end(), 22), 0);
    anime.quit = 1;
    anime.clock += 33;
    EXPECT_EQ(anime.Step(), 0) << "a frame that took a quit ends the show";
    anime.Close();
}

// Checks the place of every sprite in both designs. The tables are laid out for 1024 by 576 and
// 1280 by 720, and LayoutRect shifts them to the middle of the real screen.
TEST_F(MatchingShowTest, TheLayoutTablesHoldBothDesignsShiftedToTheScreen)
{
    // Sprites 12 to 34 keep their size, and their large place is the small one plus 128 and 72,
    // half the difference of the two designs; centred, they land on the same screen pixels. Only
    // the cards, 0 to 11, have places and sizes of their own.
    struct Row {
        Rect small, large;
    };
    // Image sprites 0-23, then text sprites 24-34.
    const Row rows[35] = {
        {{136, 101, 90, 128}, {192, 62, 144, 202}},   {{136, 245, 90, 128}, {192, 286, 144, 202}},
        {{136, 389, 90, 128}, {192, 510, 144, 202}},  {{24, 60, 90, 128}, {24, 10, 144, 202}},
        {{24, 204, 90, 128}, {24, 234, 144, 202}},    {{24, 348, 90, 128}, {24, 458, 144, 202}},
        {{798, 101, 90, 128}, {944, 62, 144, 202}},   {{798, 245, 90, 128}, {944, 286, 144, 202}},
        {{798, 389, 90, 128}, {944, 510, 144, 202}},  {{910, 60, 90, 128}, {1112, 10, 144, 202}},
        {{910, 204, 90, 128}, {1112, 234, 144, 202}}, {{910, 348, 90, 128}, {1112, 458, 144, 202}},
        {{252, 130, 224, 312}, {380, 202, 224, 312}}, {{548, 130, 224, 312}, {676, 202, 224, 312}},
        {{252, 461, 520, 36}, {380, 533, 520, 36}},   {{252, 499, 520, 36}, {380, 571, 520, 36}},
        {{252, 529, 520, 36}, {380, 601, 520, 36}},   {{290, 85, 148, 40}, {418, 157, 148, 40}},
        {{583, 85, 148, 40}, {711, 157, 148, 40}},    {{250, 8, 228, 80}, {378, 80, 228, 80}},
        {{546, 8, 228, 80}, {674, 80, 228, 80}},      {{384, 164, 256, 248}, {512, 236, 256, 248}},
        {{384, 164, 256, 248}, {512, 236, 256, 248}}, {{384, 164, 256, 248}, {512, 236, 256, 248}},
        {{464, 467, 96, 24}, {592, 539, 96, 24}},     {{376, 467, 72, 24}, {504, 539, 72, 24}},
        {{576, 467, 72, 24}, {704, 539, 72, 24}},     {{472, 507, 80, 20}, {600, 579, 80, 20}},
        {{396, 507, 50, 20}, {524, 579, 50, 20}},     {{578, 507, 50, 20}, {706, 579, 50, 20}},
        {{472, 537, 80, 20}, {600, 609, 80, 20}},     {{396, 537, 50, 20}, {524, 609, 50, 20}},
        {{578, 537, 50, 20}, {706, 609, 50, 20}},     {{305, 95, 120, 20}, {433, 167, 120, 20}},
        {{598, 95, 120, 20}, {726, 167, 120, 20}},
    };
    ClockedMatching anime;
    const int32_t sw = ScreenWidth(), sh = ScreenHeight();
    for (int large = 0; large < 2; ++large) {
        // Set directly, without opening the show, so both designs can be measured on one screen.
        anime.m_large = large;
        // The shift is negative when the design is larger than the screen: on a screen 1024 wide
        // the large design moves by (1024 - 1280) / 2 = -128.
        const int32_t dx = (sw - (large != 0 ? 1280 : 1024)) / 2, dy = (sh - (large != 0 ? 720 : 576)) / 2;
        for (int n = 0; n < 35; ++n) {
            const Rect want = large != 0 ? rows[n].large : rows[n].small;
            const Rect got = anime.LayoutRect(n);
            EXPECT_EQ(got.x, want.x + dx) << "sprite " << n << " large " << large;
            EXPECT_EQ(got.y, want.y + dy) << "sprite " << n << " large " << large;
            EXPECT_EQ(got.w, want.w) << "sprite " << n << " large " << large;
            EXPECT_EQ(got.h, want.h) << "sprite " << n << " large " << large;
        }
    }
}

TEST_F(MatchingShowTest, TheKeyTablesMovePlatesCardsRowsEmblemAndTitlePlate)
{
    const std::vector<uint8_t> own = Plate("Own", 4900), other = Plate("Other", 2500);
    MatchingAnimeSetup setup = Setup(own, other);
    setup.ownVictoryChange = 150; // the own title can rise
    ClockedMatching anime;
    anime.SetSetup(setup);
    anime.Open();
    ASSERT_NE(anime.m_background, nullptr);
    const CQorvuSurface* background = anime.m_background;
    // The bottom left pixel is sampled: first column of the last row.
    EXPECT_EQ(background->Pixels()[size_t(background->Height() - 1) * size_t(background->Pitch())], 0xFF000000u)
        << "what the picture leaves of the screen is black";
    const uint32_t start = anime.clock;
    // Sprite n's x offset from its layout place (kNoX: not looked at) and alpha byte (-1: not looked at).
    constexpr int32_t kNoX = 99999;
    struct Row {
        int32_t ms;
        int sprite;
        int32_t dx;
        int alpha;
    };
    // Times between two keys are interpolated and cut to whole numbers. Sprite 13 fades from 0 at
    // 334 ms to 255 at 667 ms, so at 500 ms it has 255 * 166 / 333 = 127. Its offset runs from 270
    // past its place to -5 and then settles at 0.
    const Row rows[] = {
        {334, 12, 5, 255},     {334, 13, 270, 0},     {334, 0, 0, 0},        {500, 12, 0, 255},
        {500, 13, kNoX, 127},  {667, 13, -5, 255},    {667, 0, kNoX, 0},     {834, 13, 0, 255},
        {834, 0, kNoX, 127},   {834, 1, kNoX, 0},     {834, 6, kNoX, 0},     {834, 14, kNoX, 0},
        {1334, 14, kNoX, 255}, {1334, 16, kNoX, 255}, {1334, 5, kNoX, 0},    {1334, 11, kNoX, 0},
        {1667, 1, kNoX, 255},  {1834, 11, kNoX, 0},   {2000, 11, kNoX, 127}, {2967, 21, 0, 0},
        {2967, 23, kNoX, 244}, {3000, 21, 0, 160},    {3000, 22, 0, 160},    {3000, 23, kNoX, 255},
        {3500, 21, 50, -1},    {3500, 22, -50, -1},   {4000, 21, 100, 0},    {4000, 22, -100, 0},
        {5500, 19, kNoX, 0},   {5734, 19, kNoX, 255},
    };
    for (const Row& row : rows) {
        // Several rows share a time, so Step is often called again with an unchanged clock and
        // must still return 1 with the same picture.
        anime.clock = start + uint32_t(row.ms);
        ASSERT_EQ(anime.Step(), 1) << row.ms;
        CImageSprite* sprite = anime.m_images[row.sprite];
        ASSERT_NE(sprite, nullptr) << row.sprite;
        if (row.dx != kNoX) {
            EXPECT_EQ(sprite->GetRect().x, anime.LayoutRect(row.sprite).x + row.dx)
                << row.ms << " ms, sprite " << row.sprite;
        }
        if (row.alpha >= 0) {
            EXPECT_EQ(int(sprite->m_desc.alpha & 0xFFu), row.alpha) << row.ms << " ms, sprite " << row.sprite;
        }
    }
    // The text sprites fade with the rows.
    EXPECT_EQ(int(anime.m_texts[0]->m_desc.alpha & 0xFFu), 255);

    // The emblem layers' tint: their alpha on top of the brightness.
    const struct {
        // A flash of 0 means that the two flash layers are not looked at for that row.
        int32_t ms;
        uint32_t flash, emblem;
    } tints[] = {{3000, (160u << 24) | 0x404040u, (255u << 24) | 0x404040u},
                 {3500, 0, (255u << 24) | 0xFFFFFFu},
                 {4000, 0x404040u, (255u << 24) | 0x404040u}};
    for (const auto& t : tints) {
        // The clock goes back here from 5734 to 3000 ms. The picture has to follow from the time
        // since opening, not from what earlier steps left behind.
        anime.clock = start + uint32_t(t.ms);
        ASSERT_EQ(anime.Step(), 1);
        if (t.flash != 0) {
            EXPECT_EQ(anime.m_images[21]->m_desc.tint, t.flash) << t.ms;
            EXPECT_EQ(anime.m_images[22]->m_desc.tint, t.flash) << t.ms;
        }
        EXPECT_EQ(anime.m_images[23]->m_desc.tint, t.emblem) << t.ms;
    }

    // The title plate shrinks from 150 % to its place, its centre held at the place's centre.
    const Rect place = anime.LayoutRect(19);
    anime.clock = start + 5500;
    anime.Step();
    // At 150 % the 228 by 80 plate measures 342 by 120. Holding the centre moves the corner by
    // half of the growth: 114 / 2 = 57 to the left and 40 / 2 = 20 up.
    EXPECT_EQ(anime.m_images[19]->GetRect().x, place.x - 57);
    EXPECT_EQ(anime.m_images[19]->GetRect().y, place.y - 20);
    anime.clock = start + 5734;
    anime.Step();
    EXPECT_EQ(anime.m_images[19]->GetRect().x, place.x);
    EXPECT_EQ(anime.m_images[19]->GetRect().y, place.y);
    anime.Close();
}

} // namespace
