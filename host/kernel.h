#pragma once

#include <cstddef>
#include <cstdint>

// Small kernel services of the engine: clocks, local time, debug output, the system code page and
// the last error of the calling thread.
namespace host {

struct DateTime {
    uint16_t year = 0;
    uint8_t month = 0, day = 0, hour = 0, minute = 0, second = 0;
    uint16_t millisecond = 0;
};

// Ticks per second of PerformanceCounter.
uint64_t PerformanceFrequency();
uint64_t PerformanceCounter();

void GetLocalTime(DateTime* out);
// Seconds since the epoch to local time.
DateTime LocalTimeFromEpoch(int64_t seconds);

// The debugger's trace output: written to stderr when QORVU_DEBUG_OUTPUT is set, else dropped.
void OutputDebugString(const char* text);
// Standard error, for what the program says before it has a log.
void WriteStandardError(const char* text);
// The calling thread's stack, one frame a line, to standard error (for a fault about to stop the
// program); takes no lock of the program's and no memory of its heaps.
void WriteStackTrace();

// ASCII letters without regard to case, at most n bytes; equal texts end together.
inline bool EqualNoCaseAscii(const char* a, const char* b, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        char x = a[i], y = b[i];
        x = (x >= 'a' && x <= 'z') ? char(x - 32) : x;
        y = (y >= 'a' && y <= 'z') ? char(y - 32) : y;
        if (x != y) {
            return false;
        }
        if (x == '\0') {
            return true;
        }
    }
    return true;
}

// Error codes of the host layer, numbered as the system's own error table.
enum : int {
    kErrorSuccess = 0,
    kErrorFileNotFound = 2,
    kErrorPathNotFound = 3,
    kErrorTooManyOpenFiles = 4,
    kErrorAccessDenied = 5,
    kErrorInvalidHandle = 6,
    kErrorNotEnoughMemory = 8,
    kErrorNoMoreFiles = 18,
    kErrorWriteProtect = 19,
    kErrorSharingViolation = 32,
    kErrorHandleEof = 38,
    kErrorFileExists = 80,
    kErrorInvalidParameter = 87,
    kErrorDiskFull = 112,
    kErrorBadArguments = 160,
    kErrorAlreadyExists = 183,
    kErrorFilenameTooLong = 206,
};

// Asks the kernel to back the whole 2 MiB stretches of a large untouched block with large pages,
// so that filling it takes one fault a stretch instead of one a page. The contents stay zero and
// nothing is touched; false where the system has no such pages (the block works as before).
bool AdviseLargePages(void* block, size_t bytes);

int GetLastError();
void SetLastError(int code);
// A short text for a host error code; "" for an unknown one.
const char* ErrorText(int code);
// Maps errno to the codes above.
int ErrorFromErrno(int err);

} // namespace host

namespace host {
// Whether the processor has a time-stamp counter (CPUID leaf 1, EDX bit 4).
bool HasTimeStampCounter();
} // namespace host
