#pragma once

#include <cstdint>

#include "ui/view/field.h"

// Polled key state. code: bits 0-7 the virtual key; 0x100, 0x200, 0x400 ask for Shift, Ctrl, Alt held.
// Negative while down, bit 0 when pressed since the last query; 1 is always the primary button.
int IsKeyDown(int code);
// 1 while some key of 32-165 is down.
int IsAnyKeyDown();
// The two signed 16-bit halves (x low) of a screen point, in client coordinates of the main window.
FieldPoint ScreenPointsToClient(uint32_t packed);
