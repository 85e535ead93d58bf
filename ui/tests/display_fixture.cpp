#include "ui/tests/display_fixture.h"

#include <cstdint>

#include "blit/blit_dispatch.h"
#include "host/display.h"
#include "host/headless/headless.h"
#include "ovgl/system.h"
#include "platform/display_checks.h"
#include "platform/main_window.h"
#include "platform/message_pump.h"
#include "platform/shell_display.h"
#include "ui/view/display_manager.h"

namespace {

// Never destroyed: the file system's worker threads live in it until the process is gone.
alignas(64) uint8_t s_systemBlock[96u << 20];

} // namespace

void DisplayTest::SetUp()
{
    ASSERT_TRUE(host::headless::IsActive()) << "tests run with QORVU_HOST=headless";
    ResetDisplayManager();
    SetShellDisplay(nullptr);
    host::headless::Reset();
    ResetMainWindowState();
    ResetMessagePumpState();
    ResetDisplayChecks();
    ResetSurfaceAllocatorCalls();
    if (ovgl::GetSystem() == nullptr) {
        ASSERT_NE(ovgl::CreateSystem(s_systemBlock, sizeof(s_systemBlock), &ovgl::kEngineSystemConfig), nullptr);
    }
    // Modes beyond 1920 x 1200 are left out; the largest width and height are taken apart.
    host::headless::FakeMonitor monitor;
    monitor.rect = host::Rect{0, 0, 1024, 768};
    monitor.modes = {{640, 480, 32, 60}, {800, 400, 32, 60}, {2000, 300, 32, 60}, {700, 1300, 32, 60}};
    host::headless::SetMonitors({monitor});
    host::headless::SetIdleClockStep(0);
    SelectMonitor();
    SetStartColorDepth(host::GetScreenBitsPerPixel());
    ASSERT_NE(CreateFrameWindow(0, nullptr, 640, 480), 0);
    m_window = GetMainWindow();
    ASSERT_NE(m_window, nullptr);
}

void DisplayTest::TearDown()
{
    ResetDisplayManager();
    SetShellDisplay(nullptr);
    for (CQorvuSurface& surface : m_surfaces) {
        surface.Release();
    }
    host::headless::Reset();
    ResetMainWindowState();
}

CQorvuDisplayManager* DisplayTest::MakeDisplay()
{
    host::Rect client;
    host::GetClientRect(m_window, &client);
    CQorvuDisplayManager* display = CreateDisplayManager(nullptr, client.Width(), client.Height());
    SetShellDisplay(display);
    return display;
}

CQorvuDisplayManager* DisplayTest::MakeDisplay(int width, int height)
{
    ResetDisplayManager();
    SetShellDisplay(nullptr);
    host::headless::Reset();
    ResetMainWindowState();
    ResetMessagePumpState();
    ResetDisplayChecks();
    host::headless::FakeMonitor monitor;
    monitor.rect = host::Rect{0, 0, width, height};
    monitor.modes = {{width, height, 32, 60}};
    host::headless::SetMonitors({monitor});
    host::headless::SetIdleClockStep(0);
    SelectMonitor();
    SetStartColorDepth(host::GetScreenBitsPerPixel());
    if (CreateFrameWindow(0, nullptr, width, height) == 0) {
        ADD_FAILURE() << "no main window of " << width << " x " << height;
        return nullptr;
    }
    m_window = GetMainWindow();
    return MakeDisplay();
}

CQorvuSurface* DisplayTest::SolidSurface(int w, int h, uint32_t colour)
{
    CQorvuSurface& surface = m_surfaces[m_surfaceCount++];
    // Null allocator: host pixel memory, as before the engine installs its arena calls.
    EXPECT_TRUE(surface.AllocDibPlanes(w, h, false, nullptr));
    surface.FillRect(Rect{0, 0, w, h}, 0, colour);
    return &surface;
}
