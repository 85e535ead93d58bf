// The drifting mist of the city screen over the default data's pictures: spawning within a frame,
// fades capped by the longest step, leaving past the margins.
#include "strategy/screen/drifting_sprites.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ovgl/memory_allocator.h"
#include "ovgl/system.h"
#include "platform/resources/resource_pack.h"
#include "ui/image/image_set_cache.h"
#include "ui/tests/display_fixture.h"

namespace {

constexpr int kArenas[] = {0, 1, 2, 3, 8, 10};
constexpr size_t kArenaSizes[] = {1u << 20, 32u << 20, 32u << 20, 16u << 20, 16u << 20, 16u << 20};

class DriftingSpritesTest : public DisplayTest {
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
        UseImageSetCache(&m_cache, ovgl::GetMemoryArena(kImageSetArena));
        MakeDisplay();
    }
    void TearDown() override
    {
        m_drift.Release();
        ResetImageSetCache();
        ResetResourcePacks();
        SetResourcePackFolder(nullptr);
        for (int arena : kArenas) {
            ovgl::GetMemoryArena(arena)->DetachBlock();
        }
        DisplayTest::TearDown();
    }
    int InState(int state) const
    {
        int n = 0;
        for (const DriftingSprite& e : m_drift.m_entries) {
            n += e.state == state ? 1 : 0;
        }
        return n;
    }

    std::string m_folder = std::string(QV_DATA_DIR) + "/";
    std::vector<uint8_t> m_blocks[std::size(kArenas)];
    ImageSetCache m_cache;
    DriftingSprites m_drift;
};

TEST_F(DriftingSpritesTest, InitCopiesTheThreeImagesAndOpensSpreadOut)
{
    EXPECT_EQ(m_drift.Init(nullptr), 0);
    ASSERT_EQ(m_drift.Init(ovgl::GetRootAllocator()), 1);
    for (int i = 0; i < kDriftingImageCount; ++i) {
        EXPECT_GT(m_drift.GetImage(i)->Width(), 0) << "image " << 2502 + i;
    }
    EXPECT_FALSE(IsImageSetLoaded(kDriftingImageSet)); // held only while copying
    // 500 passes of 500 ms: some entries are on their way.
    EXPECT_LT(InState(kDriftIdle), kDriftingSpriteCount);
}

TEST_F(DriftingSpritesTest, SpawnsAtMostEightAFrameAndFadesByTheLongestStep)
{
    ASSERT_EQ(m_drift.Init(ovgl::GetRootAllocator()), 1);
    m_drift.Release();
    ASSERT_EQ(m_drift.Init(ovgl::GetRootAllocator()), 1);
    for (DriftingSprite& e : m_drift.m_entries) {
        e.state = kDriftIdle;
        e.fade = 0;
    }
    // Find a frame in which some entries start; none starts more than eight.
    uint32_t now = 100000;
    int started = 0;
    for (int frame = 0; frame < 400 && started == 0; ++frame) {
        m_drift.m_lastUpdate = now - 500;
        m_drift.UpdateAt(now, 800, 600);
        started = InState(kDriftFadingIn);
        EXPECT_LE(started, 8);
        now += 500;
    }
    ASSERT_GT(started, 0);
    DriftingSprite* e = nullptr;
    for (DriftingSprite& entry : m_drift.m_entries) {
        e = entry.state == kDriftFadingIn ? &entry : e;
    }
    // The start: the left sixteenth, the upper three eighths; moving up and to the right.
    EXPECT_LT(e->x >> 10, 800 / 16);
    EXPECT_LT(e->y >> 10, 600 * 3 / 8);
    EXPECT_GT(e->vx, 0);
    EXPECT_LT(e->vy, 0);
    // A gap of ten seconds counts as 500 ms.
    const int32_t fade = e->fade;
    m_drift.UpdateAt(now + 10000, 800, 600);
    EXPECT_EQ(e->fade, std::min(fade + 500, kDriftingFadeMs));
    EXPECT_EQ(e->sprite.m_desc.alpha & 0xFF, uint32_t(e->fade * 255 / kDriftingFadeMs));
}

} // namespace
