/*
 * Keeps the installed file-wait step hook; the reset clears it and the file-wait active flag
 * together.
 */
#include "platform/file_wait.h"

#include "platform/frame_step.h"

namespace {
FileWaitStepHook s_waitStep = nullptr;
} // namespace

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
    SetFileWaitActive(0);
}
