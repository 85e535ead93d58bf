#pragma once

// Our layer in place of the platform. Nothing outside host/ includes SDL or POSIX headers.
namespace host {

// "sdl" or "headless", from QORVU_HOST at start.
const char* BackendName();

} // namespace host
