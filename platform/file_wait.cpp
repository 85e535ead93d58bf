#include "platform/file_wait.h"

namespace {
bool s_fileWaitActive = false;
FileWaitStepHook s_waitStep = nullptr;
} // namespace

bool IsFileWaitActive()
{
    return s_fileWaitActive;
}

void SetFileWaitActive(bool active)
{
    s_fileWaitActive = active;
}

void InstallFileWaitStepHook(FileWaitStepHook hook)
{
    s_waitStep = hook;
}

FileWaitStepHook GetFileWaitStepHook()
{
    return s_waitStep;
}

void ResetFileWait()
{
    s_fileWaitActive = false;
    s_waitStep = nullptr;
}
