#pragma once

// The program's entry and its two ends.

// Returns 1 when no window was made; otherwise the process ends inside ExitGame, with status 1
// when the start failed and 0 after a normal end.
int WinMain(void* instance, void* previousInstance, const char* commandLine, int show);
int StartWindow(void* instance);
int InitEngine();
int StartEngine(const char* displayDeviceName);
void ExitGame();
// The game could not be set up (no world to play in): the process ends with status 1.
void MarkStartFailed();
void ExitCallback();
void EndEngine();
void FadeOutSoundForExit();
// "ERROR " and the four-digit code, caption "QORVU ERROR", task-modal warning.
void ShowStartupErrorBox(int code);

int GetEngineReady();
int GetEngineEnded();
int GetExitStarted();
// Tests: back to "not started".
void ResetStartupState();
