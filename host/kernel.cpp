/*
 * Answers small questions about time, errors and the processor through POSIX and glibc calls, and
 * writes diagnostics to standard error. The state kept is a last error code per thread and a flag
 * read once from the environment. No other function here calls SetLastError: a caller turns errno
 * into a host code with ErrorFromErrno and stores it.
 */
#include "host/kernel.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include <execinfo.h>
#include <sys/mman.h>
#include <unistd.h>

namespace host {

namespace {
thread_local int t_lastError = 0;
}

uint64_t PerformanceFrequency()
{
    // PerformanceCounter counts nanoseconds, so the two must change together: a difference of
    // 1500000 is 1.5 ms.
    return 1000000000ull;
}

uint64_t PerformanceCounter()
{
    timespec ts;
    // The monotonic clock does not jump when the wall clock is set; its values are useful only as
    // differences.
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint64_t(ts.tv_sec) * 1000000000ull + uint64_t(ts.tv_nsec);
}

DateTime LocalTimeFromEpoch(int64_t seconds)
{
    time_t t = time_t(seconds);
    tm local{};
    localtime_r(&t, &local);
    DateTime d;
    // tm counts years from 1900 and months from 0, so 124 and 0 become 2024 and 1. The millisecond
    // stays 0 here; GetLocalTime fills it in afterwards.
    d.year = uint16_t(local.tm_year + 1900);
    d.month = uint8_t(local.tm_mon + 1);
    d.day = uint8_t(local.tm_mday);
    d.hour = uint8_t(local.tm_hour);
    d.minute = uint8_t(local.tm_min);
    d.second = uint8_t(local.tm_sec);
    return d;
}

void GetLocalTime(DateTime* out)
{
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    *out = LocalTimeFromEpoch(int64_t(ts.tv_sec));
    out->millisecond = uint16_t(ts.tv_nsec / 1000000L);
}

bool AdviseLargePages(void* block, size_t bytes)
{
    constexpr uintptr_t kStretch = uintptr_t(2) << 20;
    // The start is rounded up and the end down to 2 MiB, so memory outside the block is never
    // advised. A 4 MiB block at 0x300000 gives 0x400000 to 0x600000, one stretch; a block without
    // a whole stretch ends with to <= from.
    const uintptr_t from = (reinterpret_cast<uintptr_t>(block) + kStretch - 1) & ~(kStretch - 1);
    const uintptr_t to = (reinterpret_cast<uintptr_t>(block) + bytes) & ~(kStretch - 1);
    if (block == nullptr || to <= from) {
        return false;
    }
#ifdef MADV_HUGEPAGE
    return madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE) == 0;
#else
    return false;
#endif
}

void OutputDebugString(const char* text)
{
    // The variable is looked up on the first call only, and being set is enough, whatever its
    // value.
    static const bool s_enabled = std::getenv("QORVU_DEBUG_OUTPUT") != nullptr;
    if (s_enabled && text != nullptr) {
        std::fputs(text, stderr);
    }
}

void WriteStandardError(const char* text)
{
    if (text != nullptr) {
        std::fputs(text, stderr);
        std::fflush(stderr);
    }
}

void WriteStackTrace()
{
    void* frames[64];
    // A stack deeper than 64 frames loses its outermost callers. backtrace_symbols_fd writes
    // straight to the descriptor, where backtrace_symbols would allocate.
    const int count = backtrace(frames, 64);
    backtrace_symbols_fd(frames, count, STDERR_FILENO);
}

int GetLastError()
{
    return t_lastError;
}

void SetLastError(int code)
{
    t_lastError = code;
}

const char* ErrorText(int code)
{
    switch (code) {
    case kErrorSuccess:
        return "The operation completed successfully.";
    case kErrorFileNotFound:
        return "The system cannot find the file specified.";
    case kErrorPathNotFound:
        return "The system cannot find the path specified.";
    case kErrorTooManyOpenFiles:
        return "The system cannot open the file.";
    case kErrorAccessDenied:
        return "Access is denied.";
    case kErrorInvalidHandle:
        return "The handle is invalid.";
    case kErrorNotEnoughMemory:
        return "Not enough memory resources are available to process this command.";
    case kErrorNoMoreFiles:
        return "There are no more files.";
    case kErrorWriteProtect:
        return "The media is write protected.";
    case kErrorSharingViolation:
        return "The process cannot access the file because it is being used by another process.";
    case kErrorHandleEof:
        return "Reached the end of the file.";
    case kErrorFileExists:
        return "The file exists.";
    case kErrorInvalidParameter:
        return "The parameter is incorrect.";
    case kErrorDiskFull:
        return "There is not enough space on the disk.";
    case kErrorBadArguments:
        return "One or more arguments are not correct.";
    case kErrorAlreadyExists:
        return "Cannot create a file when that file already exists.";
    case kErrorFilenameTooLong:
        return "The filename or extension is too long.";
    default:
        return "";
    }
}

// Several errno values share one code, so the mapping cannot be turned back.
int ErrorFromErrno(int err)
{
    switch (err) {
    case 0:
        return kErrorSuccess;
    case ENOENT:
        return kErrorFileNotFound;
    case ENOTDIR:
        return kErrorPathNotFound;
    case EMFILE:
    case ENFILE:
        return kErrorTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
        return kErrorAccessDenied;
    case EBADF:
        return kErrorInvalidHandle;
    case ENOMEM:
        return kErrorNotEnoughMemory;
    case EROFS:
        return kErrorWriteProtect;
    case EBUSY:
    case ETXTBSY:
        return kErrorSharingViolation;
    case EEXIST:
        return kErrorAlreadyExists;
    case EINVAL:
        return kErrorInvalidParameter;
    case ENOSPC:
        return kErrorDiskFull;
    case ENAMETOOLONG:
        return kErrorFilenameTooLong;
    // An unlisted errno must still read as a failure, and as one that ErrorText has words for.
    default:
        return kErrorAccessDenied;
    }
}

} // namespace host

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace host {

bool HasTimeStampCounter()
{
#if defined(__x86_64__) || defined(__i386__)
    unsigned a = 0, b = 0, c = 0, d = 0;
    // __get_cpuid returns 0 when the processor does not offer leaf 1; the registers then hold no
    // answer.
    if (__get_cpuid(1, &a, &b, &c, &d) == 0) {
        return false;
    }
    return (d & (1u << 4)) != 0;
#else
    return true;
#endif
}

} // namespace host
