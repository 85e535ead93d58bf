#include "platform/resources/file_wait.h"

namespace {
bool s_active = false;
FileWaitStepHook s_waitStep = nullptr;
} // namespace

bool IsFileWaitActive()
{
    return s_active;
}

void SetFileWaitActive(bool active)
{
    s_active = active;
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
    s_waitStep = nullptr;
    s_active = false;
}
