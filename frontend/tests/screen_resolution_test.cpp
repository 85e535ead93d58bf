// The screen-mode lists of the settings dialog, and what a picked mode does to the display and the
// settings store.
#include "frontend/startup/screen_resolution.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "frontend/tests/startup_game_fixture.h"
#include "platform/registry_settings.h"
#include "ui/widget/scroll_view.h"

namespace {

// The tests swap the headless monitor's mode list and compare what the dialog offers. Kind 1
// stands for full screen and kind 0 for windows throughout.
class ScreenResolutionTest : public StartupGameTest {
protected:
    static void UseModes(const std::vector<host::DisplayMode>& modes)
    {
        // Only the mode list varies; the monitor's own rectangle stays 1920 by 1080. SelectMonitor
        // has to follow SetMonitors so that the display takes up the new modes.
        host::headless::FakeMonitor monitor;
        monitor.rect = host::Rect{0, 0, 1920, 1080};
        monitor.modes = modes;
        host::headless::SetMonitors({monitor});
        SelectMonitor();
    }
    static DialogSetup ListSetup()
    {
        DialogSetup setup;
        setup.allocator = ovgl::GetRootAllocator();
        setup.priority = 0x51000;
        setup.width = 1024;
        setup.height = 388;
        setup.idBase = 0x10000;
        setup.dialogId = 26;
        return setup;
    }
    // Joins the rows into one string, so that a single comparison checks content, order and
    // duplicates. Each row ends with a space, hence the space at the end of the expected texts.
    static std::string Listed(int kind)
    {
        int32_t w = 0, h = 0;
        // The largest width and height found here are the bounds passed on to the list builder, as
        // the windows have to fit within them.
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
    // The count includes each refresh rate, so 1280 x 720 counts three times: eight modes, but six
    // rows.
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
    // 1280 x 1060 fails on its shape: 1280 / 1060 is about 1.21, below the 1.25 of 1280 x 1024.
    UseModes({{800, 600, 32, 60}, {2560, 1440, 32, 60}, {1280, 1024, 32, 60}, {1280, 1060, 32, 60}});
    EXPECT_EQ(Listed(1), "1280x1024 ") << "5:4 is the narrowest; 800 x 600 and 2560 x 1440 are out of range";
    UseModes({});
    // Starting from -1 shows that the call writes a 0 even when there is no valid mode.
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
    // Width and height are padded to a fixed number of places, so the rows line up: 576 gets one
    // more space than 1080.
    EXPECT_STREQ(text, "  1920 X 1080 フルスクリーン");
    FormatScreenModeText(text, int(sizeof(text)), 0, 1024, 576);
    EXPECT_STREQ(text, "  1024 X  576 ウィンドウ");
}

TEST_F(ScreenResolutionTest, AModeTheDisplayRefusesIsNotStored)
{
    // Known values are stored first, so that an unchanged store can be told from one the refused
    // mode has written to.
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

    // The counterpart: a mode the display accepts is stored, and the screen itself changes to it.
    EXPECT_EQ(ApplyChosenScreenMode(0, 1024, 576), 1);
    ASSERT_EQ(GetRegistryDword("WindowSizeX", &v), 1);
    EXPECT_EQ(v, 1024u);
    ASSERT_EQ(GetRegistryDword("WindowSizeY", &v), 1);
    EXPECT_EQ(v, 576u);
    EXPECT_EQ(ScreenWidth(), 1024);
}

TEST_F(ScreenResolutionTest, TheListScrollsAndARowOfTheScrolledListIsThePick)
{
    // Thirteen full-screen modes and their windows: more rows than the ten the list shows.
    UseModes({{1024, 768, 32, 60},
              {1152, 864, 32, 60},
              {1280, 720, 32, 60},
              {1280, 768, 32, 60},
              {1280, 800, 32, 60},
              {1280, 960, 32, 60},
              {1280, 1024, 32, 60},
              {1360, 768, 32, 60},
              {1366, 768, 32, 60},
              {1440, 900, 32, 60},
              {1600, 900, 32, 60},
              {1680, 1050, 32, 60},
              {1920, 1080, 32, 60}});
    CScreenResolution probe;
    probe.Setup(ListSetup());
    probe.Open();
    ASSERT_NE(probe.m_list, nullptr);
    EXPECT_EQ(probe.m_fullCount, 13);
    EXPECT_GT(probe.m_total, 20);
    EXPECT_EQ(probe.m_list->m_rowCount, uint32_t(probe.m_total));
    // 342 / 34 is a little over 10, and only whole rows count.
    EXPECT_EQ(probe.m_list->m_visibleRows, 10u) << "342 rows of 34";
    EXPECT_EQ(probe.GetRowEntry(0)->fullScreen, 1);
    EXPECT_EQ(probe.GetRowEntry(13)->fullScreen, 0) << "the windows after every full-screen row";
    // Row 13 is the first after the full-screen rows 0 to 12, so the window rows start again from
    // the smallest width.
    EXPECT_EQ(probe.GetRowEntry(13)->width, 1024);
    // Valid rows run from 0 to m_total - 1; an index on either side gives null, not a neighbouring
    // row.
    EXPECT_EQ(probe.GetRowEntry(probe.m_total), nullptr);
    EXPECT_EQ(probe.GetRowEntry(-1), nullptr);
    // Measured on a probe that is closed again. The second dialog uses the same setup, so its
    // first visible row lies at the same place.
    const Rect firstRow = probe.GetRowScreenRect(0);
    probe.Close();

    uint32_t t = host::TimeGetTime();
    // The pointer is put over the list before the wheel turns, and the click comes last, when the
    // scroll has been done.
    host::headless::PushMouse(WM_MOUSEMOVE, firstRow.x + 50, firstRow.y + 17, 0, t + 100);
    host::headless::PushWheel(-3, t + 200); // three rows down
    ClickCentre(firstRow, t + 600);
    CScreenResolution list;
    list.Setup(ListSetup());
    list.m_startupFlags |= CStartupBaseDialog::kButton1;
    ASSERT_EQ(list.RunOver(nullptr), 1);
    int32_t mode[3] = {};
    ASSERT_EQ(list.GetPickedScreenMode(mode), 1);
    EXPECT_EQ(mode[0], 1);
    // Three rows down puts row 3 on top. Rows 0 to 2 are 1024 x 768, 1152 x 864 and 1280 x 720.
    EXPECT_EQ(mode[1], 1280) << "the fourth mode, 1280 x 768, stands in the first slot after the scroll";
    EXPECT_EQ(mode[2], 768);
}

TEST_F(ScreenResolutionTest, TouchesTurnToGesturesOnlyWhileTheListIsOpenAndRightClickCancels)
{
    // Set by hand, so that the test can see the flag both taken away by Open and put back by
    // Close.
    m_display->InputFlags() |= InputFlagBits::kTouchWindow;
    CScreenResolution list;
    list.Setup(ListSetup());
    list.m_startupFlags |= CStartupBaseDialog::kButton1;
    list.Open();
    EXPECT_EQ(m_display->InputFlags() & InputFlagBits::kTouchWindow, 0u) << "raw touches off while open";
    list.Close();
    EXPECT_NE(m_display->InputFlags() & InputFlagBits::kTouchWindow, 0u) << "put back as it was";

    RightClick(host::TimeGetTime() + 200);
    CScreenResolution again;
    again.Setup(ListSetup());
    again.m_startupFlags |= CStartupBaseDialog::kButton1;
    // A cancelled run returns 0, and the dialog then has no picked mode to give.
    EXPECT_EQ(again.RunOver(nullptr), 0);
    int32_t mode[3] = {};
    EXPECT_EQ(again.GetPickedScreenMode(mode), 0);
}

// In a game the settings page under the list holds the input (it took it from the function menu):
// the list takes it for its own loop and gives it back, or its rows never see a click.
TEST_F(ScreenResolutionTest, OverAPageThatHoldsTheInputARowOfTheListIsStillThePick)
{
    // Row 0 is 1280 x 720, the smaller of the two, and that is the pick expected below.
    UseModes({{1280, 720, 32, 60}, {1920, 1080, 32, 60}});
    CQorvuDisplayManager* display = GetDisplayManager();
    ASSERT_NE(display, nullptr);
    CView holder; // the settings page beneath, as it holds the input in a game
    // RunOver must remember this root and restore it: the check at the end compares the pointer
    // itself.
    display->SetInputRoot(&holder);
    CScreenResolution probe;
    probe.Setup(ListSetup());
    probe.Open();
    const Rect firstRow = probe.GetRowScreenRect(0);
    probe.Close();

    const uint32_t t = host::TimeGetTime();
    host::headless::PushMouse(WM_MOUSEMOVE, firstRow.x + 50, firstRow.y + 17, 0, t + 100);
    ClickCentre(firstRow, t + 300);
    host::headless::PushInput(WM_QUIT, 0, 0, t + 5000); // a list deaf to the click would wait for ever
    CScreenResolution list;
    list.Setup(ListSetup());
    list.m_startupFlags |= CStartupBaseDialog::kButton1;
    EXPECT_EQ(list.RunOver(nullptr), 1);
    int32_t mode[3] = {};
    ASSERT_EQ(list.GetPickedScreenMode(mode), 1);
    EXPECT_EQ(mode[0], 1);
    EXPECT_EQ(mode[1], 1280);
    EXPECT_EQ(mode[2], 720);
    EXPECT_EQ(display->GetInputRoot(), &holder) << "given back to the page";
    // The display holds a plain pointer to the local holder, so it is cleared before the holder is
    // destroyed.
    display->SetInputRoot(nullptr);
}

} // namespace
