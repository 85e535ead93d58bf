#pragma once

#include "platform/file.h"

// The one log file, "Qorvu.log" in the user folder's "LOG" folder (never created by the program:
// without that folder there is no log). Lines written before the log was first opened go to
// standard error, so a failure early in start-up is never silent; later, while the log is not
// open, writing does nothing.
class CErrLogFile {
public:
    constexpr CErrLogFile() = default;
    virtual ~CErrLogFile() = default;

    // One line: "%02d/%02d %02d:%02d:%02d\t" (local month, day, hour, minute, second), then the
    // text as it is. Standard error before the first open, else nothing when the log is not open.
    void WriteLine(const char* text);
    void MarkOpenTried() { m_openTried = true; }
    CFile& GetFile() { return m_file; }
    bool IsOpen() const { return m_file.IsOpen() != 0; }

private:
    CFile m_file;
    bool m_openTried = false;
};

// The program's one log object.
CErrLogFile& GetErrLogFile();

// Writes one time-stamped line; callers end their texts with "\n" themselves.
void LogLine(const char* text);

// Opens the log (truncating it) and writes "Opend"; closes it first when open.
void OpenLogFile();
// Writes "Close" and closes the log when open.
void CloseLogFile();
// The line prefix "%02d/%02d %02d:%02d:%02d\t" for the given local time; its length.
int FormatLogLinePrefix(char* out, int size, int month, int day, int hour, int minute, int second);
// Tests: opens the log at a full path instead of the user folder's "LOG" folder.
bool OpenLogFileAtPath(const char* path);
// Logs the text of a host error code (the calling thread's last error when code is 0).
void LogLastError(int code);
