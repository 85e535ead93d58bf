#pragma once

// The one log file, "Qorvu.log" in the user folder's "LOG" folder.
// While the log is not open, writing does nothing.

// Writes one time-stamped line; callers end their texts with "\n" themselves.
void LogLine(const char* text);

// Opens the log (truncating it) and writes "Opend"; closes it first when open.
void OpenLogFile();
// Writes "Close" and closes the log when open.
void CloseLogFile();
