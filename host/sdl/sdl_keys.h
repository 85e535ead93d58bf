#pragma once

// Inside host/ only: the virtual-key code of an SDL scan code (the key's place on the keyboard,
// so the codes do not follow the desktop's layout); 0 for a key the system has no code for.
// Shift, Ctrl and Alt come sided (VK_LSHIFT ...).
namespace host::detail {
int VkFromSdlScancode(int scancode);
} // namespace host::detail
