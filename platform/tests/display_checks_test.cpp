/*
 * Sets up a pretend desktop from fake monitors, stored settings and queued message box answers,
 * then checks what the platform code makes of it. Results are read from return values, window
 * rectangles and the headless host's records of display changes and boxes. Monitors and settings
 * are put in place before the window is made or a mode is chosen, because those calls work from
 * them. The records add up within a test, so the expected counts include earlier steps.
 */
#include "platform/display_checks.h"

#include <cstring>

#include <gtest/gtest.h>

#include "host/clock.h"
#include "host/message_box.h"
#include "host/settings_store.h"
#include "host/window.h"
#include "platform/main_window.h"
#include "platform/registry_settings.h"
#include "platform/tests/shell_fixture.h"

namespace {

// Monitors stand side by side with their tops at 0, so left alone places them. The mode list ends
// with the monitor's own size, which can repeat one of the three fixed modes.
host::headless::FakeMonitor Monitor(int left, int width, int height, bool attached = true)
{
    host::headless::FakeMonitor m;
    m.rect = {left, 0, left + width, height};
    m.attached = attached;
    m.modes = {{1024, 768, 32, 60}, {1280, 720, 32, 60}, {1280, 1024, 32, 60}, {width, height, 32, 60}};
    return m;
}

// A failed ASSERT in here leaves only this helper; the calling test goes on with the old name.
void SetDisplayName(const char* name)
{
    host::SettingsKey* key = nullptr;
    ASSERT_EQ(host::CreateSettingsKey(kRegistryKey, &key, nullptr), 0);
    // The stored length counts the terminating zero, hence the 1 added to strlen.
    host::SetSettingsValue(key, "DisplayName", host::REG_SZ, name, uint32_t(std::strlen(name) + 1));
    host::CloseSettingsKey(key);
}

const char kCannotStart[] =
    "現在の画面の解像度では『Teldravine12』を起動できません。\n起動環境設定で、現在の画面解像度以下になるよう\n"
    "画面モードを変更してください。";

using DisplayChecksTest = ShellTest;

TEST_F(DisplayChecksTest, ValidWindowSizes)
{
    struct Case {
        int w, h, valid;
    };
    // The cases sit on both sides of the limits. 1024 x 576 passes and one less either way fails;
    // 1921 is too wide and 1201 too high. Shape counts too: 1280 x 1024 has a ratio of 1.25 and
    // passes, while 1200 x 1000 and 1440 x 1200, both 1.2, fail.
    const Case cases[] = {
        {1024, 576, 1},  {1023, 576, 0},  {1920, 1080, 1}, {1920, 1200, 1}, {1280, 1024, 1}, {1366, 768, 1},
        {1200, 1000, 0}, {1440, 1200, 0}, {1921, 1080, 0}, {1024, 575, 0},  {1600, 1201, 0},
    };
    for (const Case& c : cases) {
        // The function takes the height first, the reverse of the order in the table.
        EXPECT_EQ(IsValidWindowSize(c.h, c.w), c.valid) << c.w << " x " << c.h;
    }
}

TEST_F(DisplayChecksTest, DisplayNameSelectsAnAttachedMonitorOnly)
{
    host::headless::SetMonitors({Monitor(0, 1920, 1080), Monitor(1920, 1600, 900), Monitor(3520, 1280, 1024, false)});
    struct Case {
        const char* name;
        host::MonitorHandle monitor;
    };
    const Case cases[] = {
        {"\\\\.\\DISPLAY2", 2}, {"\\\\.\\display2", 0}, // the prefix ignores case, the device name does not
        {"\\\\.\\DISPLAY3", 0},                         // not attached
        {"\\\\.\\DISPLAY9", 0}, {"DISPLAY2", 0},
    };
    // The order of cases matters: the first selects monitor 2, so the second also shows that a
    // name without a match drops the earlier selection instead of keeping it.
    for (const Case& c : cases) {
        SetDisplayName(c.name);
        SelectMonitor();
        EXPECT_EQ(GetSelectedMonitor(), c.monitor) << c.name;
        EXPECT_EQ(GetDisplayDeviceName() != nullptr, c.monitor != 0) << c.name;
    }
}

TEST_F(DisplayChecksTest, WindowIsCentredOnTheSelectedMonitor)
{
    host::headless::SetMonitors({Monitor(0, 1920, 1080), Monitor(1920, 1600, 900)});
    SetDisplayName("\\\\.\\DISPLAY2");
    ASSERT_NE(MakeWindow(false, 1280, 720), nullptr);
    host::Rect frame;
    host::GetWindowRect(GetMainWindow(), &frame);
    // Centring uses the outer frame and the monitor's own origin. A frame 1300 wide would start at
    // 1920 + (1600 - 1300) / 2 = 2070.
    EXPECT_EQ(frame.left, 1920 + (1600 - frame.Width()) / 2);
    EXPECT_EQ(frame.top, (900 - frame.Height()) / 2);
    host::Rect client;
    // The requested size is that of the client area; borders and title come on top of it.
    host::GetClientRect(GetMainWindow(), &client);
    EXPECT_EQ(client.Width(), 1280);
    EXPECT_EQ(client.Height(), 720);
}

TEST_F(DisplayChecksTest, FullScreenChangesTheSelectedMonitorsMode)
{
    host::headless::SetMonitors({Monitor(0, 1920, 1080), Monitor(1920, 1920, 1200)});
    SetDisplayName("\\\\.\\DISPLAY2");
    SetRegistryDword("WindowSizeX", 1280);
    SetRegistryDword("WindowSizeY", 1000); // no 1280 x 1000 mode: the next one up
    ASSERT_NE(MakeWindow(true, 1280, 1000), nullptr);
    ASSERT_EQ(ApplyScreenMode(1, 1), 1);
    ASSERT_EQ(host::headless::DisplayChanges().size(), 1u);
    const auto& change = host::headless::DisplayChanges()[0];
    EXPECT_EQ(change.device, "\\\\.\\DISPLAY2");
    EXPECT_EQ(change.mode.width, 1280);
    EXPECT_EQ(change.mode.height, 1024);
    EXPECT_EQ(IsFullScreenActive(), 1);
    host::Rect frame;
    host::GetWindowRect(GetMainWindow(), &frame);
    EXPECT_EQ(frame.left, 1920) << "covers the switched monitor";
    EXPECT_EQ(frame.Width(), 1280);
    EXPECT_EQ(frame.Height(), 1024);
    EXPECT_EQ(host::GetWindowStyle(GetMainWindow()), kFullScreenStyle);

    // Back to the window form: the desktop mode comes back before the restyle.
    ASSERT_EQ(ApplyScreenMode(0, 1), 1);
    ASSERT_EQ(host::headless::DisplayChanges().size(), 2u);
    EXPECT_TRUE(host::headless::DisplayChanges()[1].restore);
    EXPECT_EQ(IsFullScreenActive(), 0);
    EXPECT_EQ(host::GetWindowStyle(GetMainWindow()), kWindowedStyle);
    // The width had to come back too: the switch had made this monitor 1280 wide.
    EXPECT_EQ(GetMonitorWidth(2), 1920);
}

TEST_F(DisplayChecksTest, FailedModeChangesAreRetriedThreeTimesWithGrowingWaits)
{
    ASSERT_NE(MakeWindow(true, 1280, 720), nullptr);
    host::headless::SetIdleClockStep(0);
    host::headless::FailDisplayChanges(5);
    uint32_t start = host::TimeGetTime();
    host::DisplayMode mode{1280, 720, 32, 60};
    ChangeDisplaySettingsWithRetry(&mode, host::CDS_FULLSCREEN);
    // Five failures are set up but only three attempts are recorded, so the function gives up
    // after the third.
    EXPECT_EQ(host::headless::DisplayChanges().size(), 3u);
    EXPECT_GE(host::TimeGetTime() - start, 3000u);
    EXPECT_LT(host::TimeGetTime() - start, 3010u);

    // This replaces the two failures left over from above. One failure and one success bring the
    // record from 3 to 5.
    host::headless::FailDisplayChanges(1);
    start = host::TimeGetTime();
    ChangeDisplaySettingsWithRetry(&mode, host::CDS_FULLSCREEN);
    EXPECT_EQ(host::headless::DisplayChanges().size(), 5u);
    EXPECT_TRUE(host::headless::DisplayChanges().back().succeeded);
    // One failure costs under 510 ms. Three waits of that length would stay below 1530 ms, so the
    // 3000 ms measured above shows that the waits grow.
    EXPECT_LT(host::TimeGetTime() - start, 510u);
}

TEST_F(DisplayChecksTest, WindowTooLargeForTheDesktopAsksForFullScreen)
{
    host::headless::SetMonitors({Monitor(0, 1280, 720)});
    SetRegistryDword("ScreenMode", 0);
    SetRegistryDword("WindowSizeX", 1280);
    SetRegistryDword("WindowSizeY", 720); // the framed window is larger than 1280 x 720
    ASSERT_NE(MakeWindow(false), nullptr);
    // In these checks ChooseScreenMode answers 0 for refused, 1 for a window and 2 for full
    // screen. Its argument says whether the user may be asked.
    EXPECT_EQ(ChooseScreenMode(0), 2) << "not interactive: full screen without asking";
    EXPECT_TRUE(host::headless::MessageBoxes().empty());

    // The answer is queued before the call, since the box is answered while ChooseScreenMode runs.
    host::headless::PushMessageBoxAnswer(host::IDYES);
    EXPECT_EQ(ChooseScreenMode(1), 2);
    ASSERT_EQ(BoxTexts().size(), 1u);
    EXPECT_EQ(BoxTexts()[0], Sjis("Teldravine12を起動するには、フルスクリーンになりますが\nよろしいですか？"));
    EXPECT_EQ(host::headless::MessageBoxes()[0].type, host::MB_YESNO);

    host::headless::PushMessageBoxAnswer(host::IDNO);
    EXPECT_EQ(ChooseScreenMode(1), 0);
    // The refusal adds two boxes to the earlier one: the question again at index 1, then the
    // message that the program cannot start at index 2.
    ASSERT_EQ(BoxTexts().size(), 3u);
    EXPECT_EQ(BoxTexts()[2], Sjis(kCannotStart));

    // Without the check every size fits.
    SetRegistryDword("NoDispSizeCheck", 1);
    EXPECT_EQ(ChooseScreenMode(1), 1);
}

TEST_F(DisplayChecksTest, ChangeScreenModeRefusesAndKeepsTheWindow)
{
    host::headless::SetMonitors({Monitor(0, 1280, 720)});
    ASSERT_NE(MakeWindow(false, 1024, 576), nullptr);
    host::Rect before;
    host::GetWindowRect(GetMainWindow(), &before);
    CFakeDisplay display;
    display.SetScreenSize(1024, 576);
    SetShellDisplay(&display);
    // 1920 x 1200 is a valid size in itself, as ValidWindowSizes shows, so it is the 1280 x 720
    // desktop that rules it out. Window and display size must both stay as they were.
    EXPECT_EQ(ChangeScreenMode(1920, 1200, 0), 0);
    ASSERT_EQ(BoxTexts().size(), 1u);
    EXPECT_EQ(BoxTexts()[0],
              Sjis("現在の画面の解像度では、選択した画面モードは選べません。別の画面モードを選択してください。"));
    host::Rect after;
    host::GetWindowRect(GetMainWindow(), &after);
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.Width(), before.Width());
    EXPECT_EQ(display.GetScreenWidth(), 1024);

    // A size the desktop takes only as full screen switches to full screen.
    EXPECT_EQ(ChangeScreenMode(1280, 720, 0), 1);
    // The client area alone would fill the 1280 x 720 desktop and the frame needs more, so only
    // full screen is left.
    EXPECT_EQ(IsFullScreenActive(), 1);
    EXPECT_EQ(display.GetScreenWidth(), 1280);
}

TEST_F(DisplayChecksTest, DisplayChangeFromOutsideMinimisesAFullScreenWindow)
{
    ASSERT_NE(MakeWindow(true, 1920, 1080), nullptr);
    ApplyScreenMode(1, 0);
    // SendMessage returns after the window has handled the message, so the state can be checked at
    // once. The parameters carry the colour depth, then width and height packed into one value.
    host::SendMessage(GetMainWindow(), WM_DISPLAYCHANGE, 32, MAKELPARAM(1024, 768));
    EXPECT_TRUE(host::IsIconic(GetMainWindow()));
    // Our own switch is not reacted to.
    host::ShowWindow(GetMainWindow(), SW_RESTORE);
    // The window must be up again here; otherwise the last check could not tell a reaction to the
    // switch from the earlier minimising.
    ASSERT_FALSE(host::IsIconic(GetMainWindow()));
    ApplyScreenMode(1, 1);
    EXPECT_FALSE(host::IsIconic(GetMainWindow()));
}

} // namespace
