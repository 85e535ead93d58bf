#pragma once

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "blit/surface.h"
#include "host/display.h"
#include "host/window.h"

class CQorvuDisplayManager;

// One fake monitor of the headless host and the main window on it; the defaults are the game's
// usual 1280 x 800 window on a 1920 x 1200 screen.
struct HeadlessScreen {
    int monitorWidth = 1920;
    int monitorHeight = 1200;
    std::vector<host::DisplayMode> modes = {{1280, 800, 32, 60}, {1920, 1200, 32, 60}};
    int windowWidth = 1280;
    int windowHeight = 800;
    uint32_t idleClockStep = 16; // how far the host's clock moves on each idle wait
    bool activate = true;        // the window told it is active and the modal loops reset

    // A window filling a monitor of that size, whose one mode it is.
    static HeadlessScreen Fitted(int width, int height, uint32_t idleClockStep);
};

// Resets the display manager, the shell display, the headless host, the main window, the pump
// and the display checks, then selects the one monitor and makes the frame window on it. The
// main window, or null with a test failure.
host::WindowHandle OpenHeadlessWindow(const HeadlessScreen& screen);
// A display manager for the window's client size, installed as the shell's display.
CQorvuDisplayManager* MakeShellDisplay(host::WindowHandle window);
// OpenHeadlessWindow and MakeShellDisplay, then the activation the screen asks for.
CQorvuDisplayManager* OpenHeadlessDisplay(const HeadlessScreen& screen);
// What the fixtures' tear-downs undo: the display manager, the shell display, the host's state
// and the main window.
void CloseHeadlessDisplay();

// The headless host with one small monitor, the engine's system object for the root allocator,
// and the main window; the display manager is made by the tests that want it.
class DisplayTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // CreateDisplayManager for the main window's client size, installed as the shell's display.
    CQorvuDisplayManager* MakeDisplay();
    // The same on a main window of the given size, on a monitor of that size: the game's own
    // windows (the lists, their buttons below the rows) need the smallest screen it runs on.
    CQorvuDisplayManager* MakeDisplay(int width, int height);
    // A zero-filled surface of one colour from host pixel memory (no allocator calls installed).
    CQorvuSurface* SolidSurface(int w, int h, uint32_t colour);

    host::WindowHandle m_window = nullptr;
    CQorvuSurface m_surfaces[8];
    int m_surfaceCount = 0;
};
