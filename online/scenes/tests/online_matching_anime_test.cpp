// The presentation before a user match: its layouts, its fame texts, which plates show and its
// sounds and end.
#include "online/scenes/online_matching_anime.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/bytes.h"
#include "ovgl/system.h"
#include "ui/sprite/image_sprite.h"
#include "ui/tests/display_fixture.h"

namespace {

class ClockedMatching : public COnlineMatchingAnime {
public:
    uint32_t Now() const override { return clock; }
    void PlaySound(int id) override { sounds.push_back(id); }
    void Frame() override {}
    uint32_t clock = 20000;
    std::vector<int> sounds;
};

std::vector<uint8_t> Plate(const char* name, int32_t fame)
{
    std::vector<uint8_t> p(160, 0);
    std::copy(name, name + std::char_traits<char>::length(name), p.begin());
    host::WriteLE32(p.data() + 140, uint32_t(fame));
    return p;
}

TEST(MatchingAnimeTest, TheLargeLayoutNeedsAScreenOfAtLeast1280By720)
{
    EXPECT_EQ(COnlineMatchingAnime::IsLargeScreen(1280, 720), 1);
    EXPECT_EQ(COnlineMatchingAnime::IsLargeScreen(1920, 1080), 1);
    EXPECT_EQ(COnlineMatchingAnime::IsLargeScreen(1279, 720), 0);
    EXPECT_EQ(COnlineMatchingAnime::IsLargeScreen(1280, 719), 0);
}

TEST(MatchingAnimeTest, FameChangesAreSignedBoundedAndZeroIsPlusMinus)
{
    const struct {
        int32_t change;
        const char* text;
    } cases[] = {{0, "±0"}, {15, "+15"}, {-12345, "-9999"}, {12345, "+9999"}, {-7, "-7"}};
    for (const auto& c : cases) {
        char text[6];
        FormatFameChange(c.change, text);
        EXPECT_STREQ(text, c.text) << c.change;
    }
    EXPECT_EQ(CanTitleRise(4900, 150, -50), 1);
    EXPECT_EQ(CanTitleFall(4900, 150, -50), 0);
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
};

TEST_F(MatchingShowTest, StreakAndTitlePlatesShowOnlyForTheSidesTheyConcern)
{
    const std::vector<uint8_t> own = Plate("Own", 4900), other = Plate("Other", 2500);
    MatchingAnimeSetup setup;
    InitMatchingAnimeSetup(&setup);
    setup.allocator = ovgl::GetRootAllocator();
    setup.ownPlayer = own.data();
    setup.otherPlayer = other.data();
    setup.ownStreak = 1;
    setup.otherStreak = 1234;
    setup.ownVictoryChange = 150; // 4900 -> 5050: a new title
    setup.otherVictoryChange = 40;
    setup.ownDefeatChange = -30;
    setup.otherDefeatChange = -40;
    ClockedMatching anime;
    anime.SetSetup(setup);
    anime.Open();
    EXPECT_EQ(anime.TitleCanChange(0), 1);
    EXPECT_EQ(anime.TitleCanChange(1), 0);
    ASSERT_NE(anime.m_images[17], nullptr);
    EXPECT_FALSE(anime.m_images[17]->IsVisible()) << "a streak of 1 shows no plate";
    EXPECT_FALSE(anime.m_texts[9]->IsVisible());
    EXPECT_TRUE(anime.m_images[18]->IsVisible()) << "the other side's long streak shows";
    EXPECT_TRUE(anime.m_images[19]->IsVisible());
    EXPECT_FALSE(anime.m_images[20]->IsVisible());
    for (anime.clock = 20000 + 33; anime.Step() != 0; anime.clock += 33) {
    }
    EXPECT_GT(anime.m_elapsed, COnlineMatchingAnime::kLengthMs);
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
    MatchingAnimeSetup setup;
    InitMatchingAnimeSetup(&setup);
    setup.allocator = ovgl::GetRootAllocator();
    setup.ownPlayer = own.data();
    setup.otherPlayer = other.data();
    setup.ownStreak = 2;
    ClockedMatching anime;
    anime.SetSetup(setup);
    anime.Open();
    EXPECT_FALSE(anime.m_images[19]->IsVisible());
    EXPECT_FALSE(anime.m_images[20]->IsVisible());
    EXPECT_TRUE(anime.m_images[17]->IsVisible()) << "a streak of 2 shows";
    anime.clock += 12000;
    EXPECT_EQ(anime.Step(), 0) << "the first step at 12000 ms ends it without drawing";
    anime.clock = 20000 + 6000;
    anime.m_elapsed = 5000;
    EXPECT_EQ(anime.Step(), 1);
    EXPECT_EQ(std::count(anime.sounds.begin(), anime.sounds.end(), 22), 0);
    anime.Close();
}

} // namespace
