#pragma once

#include <cstdint>

class IShellDisplay;

// One pass of every modal loop: present, pump, listeners, timers, callbacks, sound, online.
// Returns 1 when WM_QUIT was taken in this step; 0 without doing anything before the engine runs.
int FrameStep();
// FrameStep for a loop that leaves on a quit: a quit taken is posted again for the loops outside,
// so the loop must end when this returns 1.
int FrameStepKeepingQuit();
void PresentFrame(IShellDisplay* display);
// Returns after at least 16 ms on the host clock, keeping the window responsive meanwhile.
void PacedWait();
// 1 when a click or a key ended the wait, 0 after n x 6 paced passes.
int WaitFramesOrClick(int n);
// 1 after more than 2000 ms, 0 on a mouse button (window active) or any key.
int WaitForClickOrTimeout();

// While a file read waits inside a frame step (platform/file_wait.h), listeners, timers,
// callbacks and input pause.
