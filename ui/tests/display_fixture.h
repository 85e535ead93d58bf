#pragma once

#include <gtest/gtest.h>

#include "blit/surface.h"
#include "host/window.h"

class CQorvuDisplayManager;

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
