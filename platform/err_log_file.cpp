#include "platform/err_log_file.h"

// Placeholder until the log file itself lands: the log is never open.
void LogLine(const char*) {}
void OpenLogFile() {}
void CloseLogFile() {}
