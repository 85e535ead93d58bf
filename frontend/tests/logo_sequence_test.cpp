// The logos shown in place of the opening movies, watched frame by frame on the headless window
// over the default data's packs.
#include "frontend/startup/logo_sequence.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/clock.h"
#include "host/headless/headless.h"
#include "host/process.h"
#include "host/window.h"
#include "ovgl/memory_allocator.h"
#include "platform/resources/resource_pack.h"
#include "platform/resources/resource_streams.h"
#include "ui/sprite/sprite_manager.h"
#include "ui/tests/display_fixture.h"
#include "ui/tests/scripted_ui_port.h"
#include "ui/view/display_manager.h"
#include "ui/view/view_objects.h"

namespace fs = std::filesystem;

namespace {

// Within one step of each channel: a blend at full alpha may round a channel down by one.
bool Near(uint32_t a, uint32_t b)
{
    for (int shift = 0; shift < 24; shift += 8) {
        const int d = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
        if (d < -1 || d > 1) {
            return false;
        }
    }
    return true;
}

struct Seen {
    uint32_t at, corner, centre;
    bool picture; // a point of the window's middle column, over the logos' height, is not the corner's
    int sprites;
};
std::vector<Seen> s_seen;
host::WindowHandle s_window = nullptr;
uint32_t s_start = 0;

void See(host::WindowHandle window)
{
    if (window != s_window) {
        return;
    }
    const int x = ScreenWidth() / 2, y = ScreenHeight() / 2;
    Seen seen{host::TimeGetTime() - s_start, host::headless::FramePixel(window, 3, 3) & 0xFFFFFF,
              host::headless::FramePixel(window, x, y) & 0xFFFFFF, false, GetTopScreen()->CountSprites()};
    for (int dy = -100; dy <= 100 && !seen.picture; dy += 2) {
        seen.picture = !Near(host::headless::FramePixel(window, x, y + dy) & 0xFFFFFF, seen.corner);
    }
    s_seen.push_back(seen);
}

class LogoSequenceTest : public DisplayTest {
protected:
    void SetUp() override
    {
        DisplayTest::SetUp();
        InstallScriptedUiPort();
        for (size_t i = 0; i < std::size(kArenas); ++i) {
            m_blocks[i].assign(kArenaSizes[i], 0);
            ovgl::GetMemoryArena(kArenas[i])->Initialize(m_blocks[i].data(), kArenaSizes[i], 4, 4, 16);
        }
        const fs::path data = fs::path(host::ExecutablePath()).parent_path().parent_path() / "data";
        ASSERT_TRUE(fs::exists(data / "resfiles_00.bin")) << "the default data is built before the tests";
        m_packFolder = data.string() + "/";
        SetResourcePackFolder(m_packFolder.c_str());
        ASSERT_EQ(CreateResourcePackManager(), 1);
        ASSERT_EQ(CreateResourcePreloadTable(), 1);
        ASSERT_NE(MakeDisplay(), nullptr);
        host::headless::SetIdleClockStep(16);
        s_seen.clear();
        s_window = m_window;
    }
    void TearDown() override
    {
        host::headless::SetPresentObserver(nullptr);
        ResetResourcePacks();
        SetResourcePackFolder(nullptr);
        for (int arena : kArenas) {
            ovgl::GetMemoryArena(arena)->DetachBlock();
        }
        DisplayTest::TearDown();
    }
    // The packs' arenas.
    static constexpr int kArenas[] = {0, 1, 2, 3};
    static constexpr size_t kArenaSizes[] = {1u << 20, 8u << 20, 8u << 20, 16u << 20};
    std::vector<uint8_t> m_blocks[std::size(kArenas)];
    std::string m_packFolder;
};

// The maker's logo fades in on grey and holds, the grey plate alone takes over, the series' logo
// fades in on white, holds and fades out to black; about six seconds, and nothing left behind.
TEST_F(LogoSequenceTest, TheMakersAndTheSeriesLogosFollowEachOtherAndLeaveNothingBehind)
{
    const int spritesBefore = GetTopScreen()->CountSprites();
    s_start = host::TimeGetTime();
    host::headless::SetPresentObserver(See);
    PlayLogoSequence();
    host::headless::SetPresentObserver(nullptr);
    const uint32_t took = host::TimeGetTime() - s_start;
    EXPECT_GE(took, 6000u);
    EXPECT_LT(took, 6200u);
    EXPECT_EQ(GetTopScreen()->CountSprites(), spritesBefore) << "the three sprites are gone";
    ASSERT_GT(s_seen.size(), 300u);
    const uint32_t grey = kLogoGreyPlate & 0xFFFFFF, white = kLogoWhitePlate & 0xFFFFFF;
    struct Window {
        uint32_t from, to;
        uint32_t corner;
        bool logo; // the middle shows a picture, not the plate
    };
    const Window windows[] = {
        {600, 2400, grey, true},   // the maker's logo held
        {3600, 5400, white, true}, // the series' logo held
    };
    for (const Window& w : windows) {
        int frames = 0;
        for (const Seen& s : s_seen) {
            if (s.at >= w.from && s.at < w.to) {
                ++frames;
                EXPECT_TRUE(Near(s.corner, w.corner)) << "at " << s.at << ": " << std::hex << s.corner;
                EXPECT_EQ(s.picture, w.logo) << "at " << s.at;
                EXPECT_EQ(s.sprites, spritesBefore + 3) << "at " << s.at;
            }
        }
        EXPECT_GT(frames, 10) << w.from;
    }
    // The plain plate fades in over the maker's logo until only the plate is seen, before the
    // series' white rises over it (each step begins a frame after the last one's end).
    bool plateAlone = false;
    for (const Seen& s : s_seen) {
        plateAlone = plateAlone || (s.at >= 3000 && s.at < 3200 && !s.picture && Near(s.centre, grey));
    }
    EXPECT_TRUE(plateAlone);
    // A fade in from black, and a fade out to it.
    EXPECT_LT(s_seen.front().corner & 0xFF, 0x40u);
    EXPECT_LT(s_seen.back().corner & 0xFF, 0x10u);
}

} // namespace
