// The birds over the city screen with the default data's bird strip: spawning, flight, leaving,
// the wing-beat frames, and a flock that stays counted right when a bird cannot start.
#include "strategy/screen/bird_flock.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ovgl/memory_allocator.h"
#include "ovgl/system.h"
#include "platform/resources/resource_pack.h"
#include "ui/tests/display_fixture.h"

namespace {

constexpr int kArenas[] = {0, 1, 2, 3, 8, 10};
constexpr size_t kArenaSizes[] = {1u << 20, 32u << 20, 32u << 20, 16u << 20, 16u << 20, 16u << 20};

class BirdFlockTest : public DisplayTest {
protected:
    void SetUp() override
    {
        DisplayTest::SetUp();
        for (size_t i = 0; i < std::size(kArenas); ++i) {
            m_blocks[i].assign(kArenaSizes[i], 0);
            ovgl::GetMemoryArena(kArenas[i])->Initialize(m_blocks[i].data(), kArenaSizes[i], 4, 4, 16);
        }
        ASSERT_TRUE(std::filesystem::exists(std::filesystem::path(QV_DATA_DIR) / "resfiles_00.bin"))
            << "build the data set first";
        SetResourcePackFolder(m_folder.c_str());
        ASSERT_EQ(CreateResourcePackManager(), 1);
        ASSERT_EQ(CreateResourcePreloadTable(), 1);
        MakeDisplay();
        ResetBirdRandom();
        ASSERT_EQ(m_flock.Init(ovgl::GetRootAllocator()), 1);
        ASSERT_EQ(m_flock.m_imageCount, 1) << "resource 1338";
    }
    void TearDown() override
    {
        m_flock.Release();
        ResetResourcePacks();
        SetResourcePackFolder(nullptr);
        for (int arena : kArenas) {
            ovgl::GetMemoryArena(arena)->DetachBlock();
        }
        DisplayTest::TearDown();
    }
    int ActiveFlights() const
    {
        int n = 0;
        for (const BirdFlight& f : m_flock.m_flights) {
            n += f.active;
        }
        return n;
    }

    std::string m_folder = std::string(QV_DATA_DIR) + "/";
    std::vector<uint8_t> m_blocks[std::size(kArenas)];
    BirdFlock m_flock;
};

TEST_F(BirdFlockTest, LeaderStartsOnAnEmptySkyAndFliesOnePixelPerUpdate)
{
    const FieldPoint origin{300, 100};
    m_flock.Update(origin);
    ASSERT_GE(m_flock.m_count, 1);
    const BirdFlight& leader = m_flock.m_flights[0];
    EXPECT_EQ(leader.active, 1);
    EXPECT_EQ(leader.x, 1); // spawned at picture x 0, moved once
    EXPECT_GE(leader.y, origin.y + 64 - 1);
    EXPECT_LE(leader.y, origin.y + 64 + 255 + 1);
    const CBirdAnime& bird = m_flock.m_birds[0];
    EXPECT_TRUE(bird.IsVisible());
    EXPECT_EQ(bird.m_cycleLength, 66); // 8 frames x 1000 / 120
    EXPECT_EQ(bird.m_x, 1 - origin.x); // off screen to the left until the view reaches it
    const int before = m_flock.m_count;
    for (int i = 0; i < 100; ++i) {
        m_flock.Update(origin);
    }
    EXPECT_EQ(leader.x, 101);
    EXPECT_EQ(m_flock.m_count, before) << "no new flock before frame 512";
    // The wing beat: frame = 8 x counter / 66, column by column across the strip.
    const int frame = 8 * bird.m_counter / 66;
    EXPECT_EQ(bird.m_sprite.m_desc.srcX, frame * kBirdFrameSize);
    EXPECT_EQ(bird.m_sprite.m_desc.srcW, kBirdFrameSize);
}

TEST_F(BirdFlockTest, BirdsLeaveBeyondTheViewAndTheCountFollowsTheSky)
{
    const FieldPoint origin{0, 0};
    for (int i = 0; i < 6000; ++i) {
        m_flock.Update(origin);
        ASSERT_EQ(m_flock.m_count, ActiveFlights()) << "update " << i;
        for (const BirdFlight& f : m_flock.m_flights) {
            ASSERT_TRUE(f.active == 0 || f.x < origin.x + kBirdLeaveDistance);
        }
    }
    // A bird that cannot start gives its slot back: the count stays the number of flights.
    m_flock.Release();
    ResetBirdRandom();
    ASSERT_EQ(m_flock.Init(ovgl::GetRootAllocator()), 1);
    m_flock.m_birds[0].m_picture = nullptr; // its start fails
    m_flock.Update(origin);
    EXPECT_EQ(m_flock.m_flights[0].active, 0);
    EXPECT_EQ(m_flock.m_count, ActiveFlights());
    m_flock.Update(origin);
    EXPECT_EQ(m_flock.m_count, ActiveFlights());
}

} // namespace
