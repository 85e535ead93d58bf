#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "frontend/startup/config_edit_manager.h"
#include "frontend/startup/title_selection_screens.h"
#include "game/game_ports.h"
#include "game/tests/game_fixture.h"
#include "host/clock.h"
#include "host/display.h"
#include "host/events.h"
#include "host/headless/headless.h"
#include "host/window.h"
#include "info/selection_screens.h"
#include "ovgl/system.h"
#include "platform/display_checks.h"
#include "platform/main_window.h"
#include "platform/message_pump.h"
#include "platform/registry_settings.h"
#include "platform/shell_display.h"
#include "ui/draw/shared_surfaces.h"
#include "ui/tests/display_fixture.h"
#include "ui/tests/scripted_ui_port.h"
#include "ui/view/display_manager.h"
#include "ui/view/modal_loop.h"
#include "ui/view/view_objects.h"

inline std::vector<host::DisplayMode> StartupDisplayModes()
{
    return {{1024, 768, 32, 60}, {1280, 720, 32, 60}, {1280, 720, 32, 75}, {1280, 800, 32, 60}, {1920, 1080, 32, 60}};
}

// The 1280 x 800 framed window on a 1920 x 1080 monitor of the headless host, the scripted
// framework port, the selection's screens and the shared decode surfaces the front end's dialogs
// draw on; null when the display could not be made.
inline CQorvuDisplayManager* OpenStartupDisplay()
{
    HeadlessScreen screen;
    screen.monitorHeight = 1080;
    screen.modes = StartupDisplayModes();
    CQorvuDisplayManager* display = OpenHeadlessDisplay(screen);
    if (display == nullptr) {
        return nullptr;
    }
    InstallScriptedUiPort();
    InstallSelectionScreens();
    ResetSharedSurfacePool();
    if (CreateSharedDecodeSurfaces(ovgl::GetRootAllocator(), Size{1280, 800}, Size{1280, 800}) != 1) {
        return nullptr;
    }
    return display;
}

// Undoes OpenStartupDisplay.
inline void CloseStartupDisplay()
{
    DestroySharedDecodeSurfaces();
    InstallScriptedUiPort();
    SetSelectionScreens(nullptr);
    ResetModalLoops();
    CloseHeadlessDisplay();
}

// A world with temporary save, program and settings folders, and a 1280 x 800 framed window on a
// 1920 x 1080 monitor of the headless host, with the front end's dialogs run by scripted input.
class StartupGameTest : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        ASSERT_TRUE(host::headless::IsActive()) << "tests run with QORVU_HOST=headless";
        const char* previous = std::getenv("QORVU_CONFIG_DIR");
        m_previousConfig = previous != nullptr ? previous : "";
        m_hadConfig = previous != nullptr;
        setenv("QORVU_CONFIG_DIR", (m_root / "config").c_str(), 1); // this test's settings store
        m_display = OpenStartupDisplay();
        ASSERT_NE(m_display, nullptr);
        ResetConfigEditManager();
    }
    void TearDown() override
    {
        ResetConfigEditManager();
        CloseStartupDisplay();
        if (m_hadConfig) {
            setenv("QORVU_CONFIG_DIR", m_previousConfig.c_str(), 1);
        } else {
            unsetenv("QORVU_CONFIG_DIR");
        }
        GameTest::TearDown();
    }
    static std::vector<host::DisplayMode> kModes() { return StartupDisplayModes(); }
    static void ClickAt(int x, int y, uint32_t at)
    {
        host::headless::PushMouse(WM_MOUSEMOVE, x, y, 0, at);
        host::headless::PushMouse(WM_LBUTTONDOWN, x, y, 0, at + 2);
        host::headless::PushMouse(WM_LBUTTONUP, x, y, 0, at + 4);
    }
    static void ClickCentre(const Rect& r, uint32_t at) { ClickAt(r.x + r.w / 2, r.y + r.h / 2, at); }
    static void RightClick(uint32_t at)
    {
        host::headless::PushMouse(WM_RBUTTONDOWN, 10, 10, 0, at);
        host::headless::PushMouse(WM_RBUTTONUP, 10, 10, 0, at + 2);
    }

    CQorvuDisplayManager* m_display = nullptr;
    std::string m_previousConfig;
    bool m_hadConfig = false;
};
