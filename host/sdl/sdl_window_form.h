#pragma once

#include "host/display.h"
#include "host/window.h"

// Inside host/ only: how a window's state is shown through SDL.
namespace host::detail {

// SDL's full-screen request switches the display mode and is carried out by the window manager;
// without one (a bare X server) the window keeps its old place and size while SDL reports the
// monitor's, so the mouse arrives in one frame and the picture is shown in another. A full-screen
// form in the desktop's own mode needs no switch and is shown as a caption-less window over the
// monitor instead, which any X server places exactly.
bool NeedsSdlFullscreen(bool fullScreenForm, const DisplayMode& inForce, const DisplayMode& desktop);

} // namespace host::detail
