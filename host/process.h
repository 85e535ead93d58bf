#pragma once

#include <string>

// Ending the process and running child programs.
namespace host {

// Ends the process at once with the code: stdio is flushed, no static destructor runs.
[[noreturn]] void QuickExit(int code);

// Runs a program (argv[0] found on PATH when it has no slash) with extra "NAME=value" entries on
// top of this environment, waits for it and returns its exit code (-1 when it could not run or
// was killed). Its stderr is captured when errOut is set.
int RunProcess(const char* const* argv, const char* const* extraEnv, std::string* errOut);

// Starts a program without waiting; its id, or -1 with the reason as the last error (GetLastError).
int StartProcess(const char* const* argv);
// Waits until a program started by StartProcess ends; its exit code, or -1 when it was killed.
int WaitProcess(int processId);
// Ends a program started by StartProcess (SIGTERM, then waits for it).
void StopProcess(int processId);

// Path of the running program file (local form).
std::string ExecutablePath();

} // namespace host
