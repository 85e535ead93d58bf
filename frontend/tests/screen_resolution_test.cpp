// The screen-mode lists of the settings dialog, and what a picked mode does to the display and the
// settings store.
#include "frontend/startup/screen_resolution.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "frontend/tests/startup_game_fixture.h"
#include "platform/registry_settings.h"

namespace {

class ScreenResolutionTest : public StartupGameTest {
protected:
    static void UseModes(const std::vector<host::DisplayMode>& modes)
    {
        host::headless::FakeMonitor monitor;
        monitor.rect = host::Rect{0, 0, 1920, 1080};
        monitor.modes = modes;
        host::headless::SetMonitors({monitor});
        SelectMonitor();
    }
    static std::string Listed(int kind)
    {
        int32_t w = 0, h = 0;
        CountValidDisplayModes(&w, &h);
        ScreenModeEntry list[32];
        const int n = BuildScreenModeList(list, 32, w, h, kind);
        std::string text;
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(list[i].fullScreen, kind);
            text += std::to_string(list[i].width) + "x" + std::to_string(list[i].height) + " ";
        }
        return text;
    }
};

TEST_F(ScreenResolutionTest, FullScreenTakesEachValidModeOnceAndWindowsMustFitTheirFrame)
{
    UseModes({{1920, 1080, 32, 60},
              {1280, 800, 32, 60},
              {1280, 720, 32, 60},
              {1280, 720, 32, 75},
              {1280, 720, 32, 120},
              {1360, 768, 32, 60},
              {1280, 768, 32, 60},
              {1024, 768, 32, 60}});
    int32_t w = 0, h = 0;
    EXPECT_EQ(CountValidDisplayModes(&w, &h), 8);
    EXPECT_EQ(w, 1920);
    EXPECT_EQ(h, 1080);
    EXPECT_EQ(Listed(1), "1024x768 1280x720 1280x768 1280x800 1360x768 1920x1080 ")
        << "three refresh rates, one row; sorted by width, then height";
    // 1920 x 1080 in a frame is taller than the largest mode; the two fixed sizes come first.
    EXPECT_EQ(Listed(0), "1024x576 1024x768 1280x720 1280x768 1280x800 1360x768 ");
}

TEST_F(ScreenResolutionTest, SizesOutsideTheGameRangeOrAspectAreNeverListed)
{
    UseModes({{800, 600, 32, 60}, {2560, 1440, 32, 60}, {1280, 1024, 32, 60}, {1280, 1060, 32, 60}});
    EXPECT_EQ(Listed(1), "1280x1024 ") << "5:4 is the narrowest; 800 x 600 and 2560 x 1440 are out of range";
    UseModes({});
    int32_t w = -1, h = -1;
    EXPECT_EQ(CountValidDisplayModes(&w, &h), 0);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(Listed(1), "");
    EXPECT_EQ(Listed(0), "") << "no window fits a largest size of 0 x 0";
}

TEST_F(ScreenResolutionTest, ModeTextsAreTheRowsOfTheList)
{
    char text[64] = {};
    FormatScreenModeText(text, int(sizeof(text)), 1, 1920, 1080);
    EXPECT_STREQ(text, "  1920 X 1080 フルスクリーン");
    FormatScreenModeText(text, int(sizeof(text)), 0, 1024, 576);
    EXPECT_STREQ(text, "  1024 X  576 ウィンドウ");
}

TEST_F(ScreenResolutionTest, AModeTheDisplayRefusesIsNotStored)
{
    SetRegistryDword("ScreenMode", 0);
    SetRegistryDword("WindowSizeX", 1280);
    SetRegistryDword("WindowSizeY", 800);
    // Full screen at 1920 x 1200 on a display whose largest mode is 1920 x 1080.
    EXPECT_EQ(ApplyChosenScreenMode(1, 1920, 1200), 0);
    EXPECT_FALSE(host::headless::MessageBoxes().empty()) << "the display's refusal is shown";
    uint32_t v = 0;
    ASSERT_EQ(GetRegistryDword("ScreenMode", &v), 1);
    EXPECT_EQ(v, 0u);
    ASSERT_EQ(GetRegistryDword("WindowSizeX", &v), 1);
    EXPECT_EQ(v, 1280u);
    ASSERT_EQ(GetRegistryDword("WindowSizeY", &v), 1);
    EXPECT_EQ(v, 800u);

    EXPECT_EQ(ApplyChosenScreenMode(0, 1024, 576), 1);
    ASSERT_EQ(GetRegistryDword("WindowSizeX", &v), 1);
    EXPECT_EQ(v, 1024u);
    ASSERT_EQ(GetRegistryDword("WindowSizeY", &v), 1);
    EXPECT_EQ(v, 576u);
    EXPECT_EQ(ScreenWidth(), 1024);
}

} // namespace
