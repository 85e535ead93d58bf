/*
 * Compares sizes only: a full-screen form matching the desktop's width and height gets false.
 */
#include "host/sdl/sdl_window_form.h"

namespace host::detail {

bool NeedsSdlFullscreen(bool fullScreenForm, const DisplayMode& inForce, const DisplayMode& desktop)
{
    return fullScreenForm && (inForce.width != desktop.width || inForce.height != desktop.height);
}

} // namespace host::detail
