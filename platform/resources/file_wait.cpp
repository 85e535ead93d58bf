/*
 * Holds the one process-wide flag telling that a file wait is running.
 */
#include "platform/resources/file_wait.h"

namespace {
bool s_active = false;
} // namespace

bool IsFileWaitActive()
{
    return s_active;
}

void SetFileWaitActive(bool active)
{
    s_active = active;
}

void ResetFileWait()
{
    s_active = false;
}
