#pragma once

// While a file operation keeps the window alive by stepping frames (a pack or file opened or read
// with the pump flag), this is set: the frame step skips its listeners, software timers and frame
// callbacks, and the window procedure drops input, so no game code runs inside a file wait.
bool IsFileWaitActive();
void SetFileWaitActive(bool active);

// What a file wait runs before each frame step: start-up installs the loading screen's step.
using FileWaitStepHook = void (*)();
void InstallFileWaitStepHook(FileWaitStepHook hook);
FileWaitStepHook GetFileWaitStepHook();

// Tests and engine reset: no hook, flag clear.
void ResetFileWait();
