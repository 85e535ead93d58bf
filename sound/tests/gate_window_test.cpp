// The stratagem window over the default data: its frame from image set 81 and the darkening of
// the game under it.
#include <filesystem>
#include <vector>

#include <gtest/gtest.h>

#include "blit/surface.h"
#include "ovgl/memory_allocator.h"
#include "platform/resources/resource_pack.h"
#include "sound/hisaku_gate_window.h"
#include "ui/image/image_set_cache.h"
#include "ui/sprite/screen_effect.h"
#include "ui/sprite/sprite_manager.h"
#include "ui/tests/display_fixture.h"
#include "ui/view/display_manager.h"

namespace {

namespace fs = std::filesystem;

constexpr int kArenas[] = {0, 1, 2, 3};
constexpr size_t kArenaSizes[] = {1u << 20, 8u << 20, 8u << 20, 16u << 20};

class GateWindowTest : public DisplayTest {
protected:
    void SetUp() override
    {
        DisplayTest::SetUp();
        for (size_t i = 0; i < std::size(kArenas); ++i) {
            m_blocks[i].assign(kArenaSizes[i], 0);
            ovgl::GetMemoryArena(kArenas[i])->Initialize(m_blocks[i].data(), kArenaSizes[i], 4, 4, 16);
        }
        ASSERT_TRUE(fs::exists(fs::path(QV_DATA_DIR) / "resfiles_00.bin")) << "build the data set first";
        m_folder = std::string(QV_DATA_DIR) + "/";
        SetResourcePackFolder(m_folder.c_str());
        ASSERT_EQ(CreateResourcePackManager(), 1);
        ASSERT_EQ(CreateResourcePreloadTable(), 1);
        ASSERT_EQ(CreateImageSetCache(), 1);
        ASSERT_NE(MakeDisplay(), nullptr);
    }
    void TearDown() override
    {
        ResetImageSetCache();
        ResetResourcePacks();
        SetResourcePackFolder(nullptr);
        DisplayTest::TearDown();
        for (size_t i = 0; i < std::size(kArenas); ++i) {
            ovgl::GetMemoryArena(kArenas[i])->DetachBlock();
        }
    }

    std::string m_folder;
    std::vector<uint8_t> m_blocks[std::size(kArenas)];
};

TEST_F(GateWindowTest, OpeningDarkensTheGameAndDrawsTheFrameClosingLiftsIt)
{
    ASSERT_EQ(LoadImageSet(81), 1);
    Rect piece{0, 0, 0, 0};
    ASSERT_NE(FindImageRect(798, &piece), nullptr);
    EXPECT_EQ(piece.w, 32);
    ReleaseImageSet(81);
    CQorvuScreenEffect& effect = GetTopScreen()->GetScreenEffect(0);
    bool told = false;
    static bool* s_told = nullptr;
    s_told = &told;
    HisakuGateParams params;
    params.longTimings = true;
    params.onClose = [] { *s_told = true; };
    {
        CMovieHisakuGateWindow window;
        window.Setup(MovieWindowSetup());
        window.SetGate(params);
        window.Open();
        EXPECT_TRUE(window.IsOpen());
        EXPECT_TRUE(window.IsDarkening());
        EXPECT_EQ(effect.m_nesting, 1);
        EXPECT_EQ(effect.m_targetLevel, 178);
        CQorvuSurface* frame = window.GetFrameSurface();
        ASSERT_NE(frame, nullptr) << "image set 81 gives the frame";
        EXPECT_EQ(frame->Width(), 1920); // a small screen: the low-quality layout
        EXPECT_EQ(frame->Height(), 664);
        const uint32_t corner = frame->Pixels()[0];
        const uint32_t rim = frame->Pixels()[2 * frame->Width() + 2]; // the outer gold line
        const uint32_t ground = frame->Pixels()[332 * frame->Width() + 960];
        EXPECT_EQ(corner >> 24, 0xFFu);
        EXPECT_NE(rim, ground);
        EXPECT_GT((ground >> 24) & 0xFF, 0xC0u) << "the ground under the movie is nearly opaque";
        window.Close();
        EXPECT_FALSE(window.IsOpen());
        EXPECT_EQ(window.GetFrameSurface(), nullptr);
    }
    EXPECT_EQ(effect.m_nesting, 0);
    EXPECT_TRUE(told) << "long timings: the battle restarts its timer";
}

} // namespace
