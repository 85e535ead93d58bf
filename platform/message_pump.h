#pragma once

#include <cstdint>

// Drains the window's queue for the frame step; keeps the window draggable by its caption while
// the game loops; the wheel messages of old wheel drivers.

// 1 when WM_QUIT was taken from the queue, else 0.
int PumpMessages();
void BeginCaptionDrag();
void StepCaptionDrag();
int IsCaptionDragActive();

void InitMouseWheel();
void RegisterWheelMessages();
// The registered id of "MSWHEEL_ROLLMSG" (0 before InitMouseWheel).
uint32_t GetWheelRollMessage();
int GetWheelPresent();
int GetWheelScrollLines();
// Tests: the lines a wheel notch scrolls (-1: a page).
void SetWheelScrollLines(int lines);

void ResetMessagePumpState();
