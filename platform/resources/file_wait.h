#pragma once

// While a file operation keeps the window alive by stepping frames (a pack or file opened or read
// with the pump flag), this is set: the frame step skips its listeners, software timers and frame
// callbacks, and the window procedure drops input, so no game code runs inside a file wait.
bool IsFileWaitActive();
void SetFileWaitActive(bool active);

// What a file wait runs before each frame step is IShellPort::FileWaitStep.

// Tests and engine reset: flag clear.
void ResetFileWait();
