#include "host/sdl/sdl_window_form.h"

#include <gtest/gtest.h>

namespace {

struct FormCase {
    bool fullScreenForm;
    host::DisplayMode inForce, desktop;
    bool sdlFullscreen;
};

constexpr FormCase kFormCases[] = {
    // A 1920 x 1080 game on a 1920 x 1200 desktop keeps the desktop's mode: a window over the
    // monitor, placed by us, so its client is where the mouse and the picture are.
    {true, {1920, 1200, 32, 60}, {1920, 1200, 32, 60}, false},
    {true, {1280, 800, 32, 60}, {1920, 1200, 32, 60}, true},   // a smaller mode: SDL switches it
    {true, {1920, 1200, 32, 60}, {1920, 1200, 16, 75}, false}, // depth and rate need no switch
    {false, {1280, 800, 32, 60}, {1920, 1200, 32, 60}, false}, // a framed window
};

TEST(SdlWindowFormTest, OnlyAFullScreenFormInAnotherModeAsksSdlForFullScreen)
{
    for (const FormCase& c : kFormCases) {
        EXPECT_EQ(host::detail::NeedsSdlFullscreen(c.fullScreenForm, c.inForce, c.desktop), c.sdlFullscreen)
            << c.inForce.width << "x" << c.inForce.height << " on " << c.desktop.width << "x" << c.desktop.height;
    }
}

} // namespace
