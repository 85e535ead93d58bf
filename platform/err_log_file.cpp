/*
 * Writes time-stamped lines to the single log object and opens and closes its file. LogLine passes
 * a text to WriteLine, which chooses between the file, standard error and nothing by whether the
 * file is open and whether an open was ever tried. CFile reports its own failed opens through
 * LogLine, so the tried mark is set before the log file is opened.
 */
#include "platform/err_log_file.h"

#include "host/kernel.h"
#include "platform/text_format.h"

void CErrLogFile::WriteLine(const char* text)
{
    if (m_file.IsOpen() == 0 && m_openTried) {
        return;
    }
    host::DateTime now;
    host::GetLocalTime(&now);
    char prefix[260];
    // 7 March, 09:05:02 gives "03/07 09:05:02" and a tab.
    int n = FormatLogLinePrefix(prefix, sizeof prefix, now.month, now.day, now.hour, now.minute, now.second);
    const char* body = text != nullptr ? text : "";
    const uint32_t length = uint32_t(TextLength(body));
    // A line is a line whether or not its caller ended it.
    const bool ended = length != 0 && body[length - 1] == '\n';
    // Reached with a closed file only while no open has been tried.
    if (m_file.IsOpen() == 0) {
        host::WriteStandardError(prefix);
        host::WriteStandardError(body);
        if (!ended) {
            host::WriteStandardError("\n");
        }
        return;
    }
    m_file.Write(prefix, uint32_t(n), nullptr);
    m_file.Write(body, length, nullptr);
    if (!ended) {
        m_file.Write("\n", 1, nullptr);
    }
}

int FormatLogLinePrefix(char* out, int size, int month, int day, int hour, int minute, int second)
{
    return FormatTextBounded(out, size, "%02d/%02d %02d:%02d:%02d\t", month, day, hour, minute, second);
}

bool OpenLogFileAtPath(const char* path)
{
    CErrLogFile& log = GetErrLogFile();
    CloseLogFile();
    // Marked before the open: if it fails, CFile's own failure line comes back to WriteLine and is
    // dropped there.
    log.MarkOpenTried();
    if (log.GetFile().OpenWrite(path, 0, kFolderNameAsIs) == 0) {
        return false;
    }
    log.WriteLine("Opend\n");
    return true;
}

void LogLine(const char* text)
{
    GetErrLogFile().WriteLine(text);
}

void OpenLogFile()
{
    CErrLogFile& log = GetErrLogFile();
    if (log.IsOpen()) {
        log.WriteLine("Close\n");
        log.GetFile().Close();
    }
    log.MarkOpenTried();
    // A failure is not returned; later lines are then discarded by WriteLine.
    if (log.GetFile().OpenWrite("Qorvu.log", 0, kFolderLog) != 0) {
        log.WriteLine("Opend\n");
    }
}

void CloseLogFile()
{
    CErrLogFile& log = GetErrLogFile();
    if (log.IsOpen()) {
        log.WriteLine("Close\n");
        log.GetFile().Close();
    }
}

void LogLastError(int code)
{
    // The last error is read before any formatting or writing, which could replace it.
    if (code == 0) {
        code = host::GetLastError();
    }
    char line[512];
    FormatTextBounded(line, sizeof line, "%s\n", host::ErrorText(code));
    LogLine(line);
}
