/*
 * Builds and tears down the headless window and display that the UI tests run on.
 * OpenHeadlessWindow clears what an earlier window left and makes a new one from a HeadlessScreen,
 * and MakeShellDisplay puts a display manager on its client area. DisplayTest combines the two for
 * its fixtures, while the free functions serve tests with a screen of their own. Failures are
 * recorded with ADD_FAILURE and returned as null, because gtest's ASSERT macros need a function
 * returning void.
 */
#include "ui/tests/display_fixture.h"

#include <cstdint>

#include "blit/blit_dispatch.h"
#include "host/display.h"
#include "host/events.h"
#include "host/headless/headless.h"
#include "ovgl/system.h"
#include "platform/display_checks.h"
#include "platform/main_window.h"
#include "platform/message_pump.h"
#include "platform/shell_display.h"
#include "ui/sprite/kept_composition.h"
#include "ui/view/display_manager.h"
#include "ui/view/modal_loop.h"

namespace {

// Never destroyed: the file system's worker threads live in it until the process is gone.
alignas(64) uint8_t s_systemBlock[96u << 20];

} // namespace

HeadlessScreen HeadlessScreen::Fitted(int width, int height, uint32_t idleClockStep)
{
    HeadlessScreen screen;
    screen.monitorWidth = width;
    screen.monitorHeight = height;
    screen.modes = {{width, height, 32, 60}};
    screen.windowWidth = width;
    screen.windowHeight = height;
    screen.idleClockStep = idleClockStep;
    return screen;
}

host::WindowHandle OpenHeadlessWindow(const HeadlessScreen& screen)
{
    if (!host::headless::IsActive()) {
        ADD_FAILURE() << "tests run with QORVU_HOST=headless";
        return nullptr;
    }
    // Needed within a test as well as between tests: MakeDisplay with a size comes here while the
    // window from SetUp still exists. The old display goes before the host beneath it is reset.
    ResetDisplayManager();
    ResetKeptComposition();
    SetShellDisplay(nullptr);
    host::headless::Reset();
    ResetMainWindowState();
    ResetMessagePumpState();
    ResetDisplayChecks();
    host::headless::FakeMonitor monitor;
    monitor.rect = host::Rect{0, 0, screen.monitorWidth, screen.monitorHeight};
    monitor.modes = screen.modes;
    // The monitor has to be in place before SelectMonitor runs and before the colour depth is read
    // from the screen.
    host::headless::SetMonitors({monitor});
    host::headless::SetIdleClockStep(screen.idleClockStep);
    SelectMonitor();
    SetStartColorDepth(host::GetScreenBitsPerPixel());
    if (CreateFrameWindow(0, nullptr, screen.windowWidth, screen.windowHeight) == 0) {
        ADD_FAILURE() << "no main window of " << screen.windowWidth << " x " << screen.windowHeight;
        return nullptr;
    }
    return GetMainWindow();
}

CQorvuDisplayManager* MakeShellDisplay(host::WindowHandle window)
{
    host::Rect client;
    // The display takes its size from the client area, not from the outer size of the window.
    host::GetClientRect(window, &client);
    CQorvuDisplayManager* display = CreateDisplayManager(nullptr, client.Width(), client.Height());
    if (display == nullptr) {
        ADD_FAILURE() << "no display manager of " << client.Width() << " x " << client.Height();
        return nullptr;
    }
    SetShellDisplay(display);
    return display;
}

CQorvuDisplayManager* OpenHeadlessDisplay(const HeadlessScreen& screen)
{
    host::WindowHandle window = OpenHeadlessWindow(screen);
    if (window == nullptr) {
        return nullptr;
    }
    CQorvuDisplayManager* display = MakeShellDisplay(window);
    if (display != nullptr && screen.activate) {
        // DisplayTest does not pass through here, so a fixture built on it sends this message
        // itself when it needs an active window.
        host::SendMessage(window, WM_ACTIVATE, WA_ACTIVE, 0);
        ResetModalLoops();
    }
    return display;
}

void CloseHeadlessDisplay()
{
    ResetDisplayManager();
    ResetKeptComposition();
    SetShellDisplay(nullptr);
    host::headless::Reset();
    ResetMainWindowState();
}

void DisplayTest::SetUp()
{
    ResetSurfaceAllocatorCalls();
    // Made by the first test that needs it and then kept; later tests in the process find it and
    // reuse it.
    if (ovgl::GetSystem() == nullptr) {
        ASSERT_NE(ovgl::CreateSystem(s_systemBlock, sizeof(s_systemBlock), &ovgl::kEngineSystemConfig), nullptr);
    }
    // Modes beyond 1920 x 1200 are left out; the largest width and height are taken apart.
    HeadlessScreen screen;
    screen.monitorWidth = 1024;
    screen.monitorHeight = 768;
    // 2000 is too wide and 1300 too high, so the last two modes drop out. The largest width, 800,
    // and the largest height, 480, come from different modes and give an 800 x 480 back buffer.
    screen.modes = {{640, 480, 32, 60}, {800, 400, 32, 60}, {2000, 300, 32, 60}, {700, 1300, 32, 60}};
    screen.windowWidth = 640;
    screen.windowHeight = 480;
    // Time stands still on idle waits unless a test moves the clock or sets a step.
    screen.idleClockStep = 0;
    m_window = OpenHeadlessWindow(screen);
    ASSERT_NE(m_window, nullptr);
}

void DisplayTest::TearDown()
{
    ResetDisplayManager();
    SetShellDisplay(nullptr);
    // Released after the display manager, whose layers may have been drawing from them.
    for (CQorvuSurface& surface : m_surfaces) {
        surface.Release();
    }
    host::headless::Reset();
    ResetMainWindowState();
}

CQorvuDisplayManager* DisplayTest::MakeDisplay()
{
    return MakeShellDisplay(m_window);
}

CQorvuDisplayManager* DisplayTest::MakeDisplay(int width, int height)
{
    HeadlessScreen screen = HeadlessScreen::Fitted(width, height, 0);
    screen.activate = false;
    // Replaces the window from SetUp, so a handle copied from m_window earlier no longer applies.
    m_window = OpenHeadlessWindow(screen);
    return m_window != nullptr ? MakeShellDisplay(m_window) : nullptr;
}

CQorvuSurface* DisplayTest::SolidSurface(int w, int h, uint32_t colour)
{
    // One test can take at most eight, the length of m_surfaces. The pointer stays good until
    // TearDown.
    CQorvuSurface& surface = m_surfaces[m_surfaceCount++];
    // Null allocator: host pixel memory, as before the engine installs its arena calls.
    EXPECT_TRUE(surface.AllocDibPlanes(w, h, false, nullptr));
    surface.FillRect(Rect{0, 0, w, h}, 0, colour);
    return &surface;
}
