/*
 * Gathers facts about the machine, the process and the user from /proc, libc calls and environment
 * variables, and reshapes them into forms modelled on the Windows API. None of the queries needs
 * another to run first. Small file-local helpers do the parsing and the account lookups. Failures
 * come back as false, or as a fallback value such as one processor or locale 0.
 */
#include "host/system_info.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <grp.h>
#include <pwd.h>
#include <strings.h>
#include <sys/resource.h>
#include <sys/utsname.h>
#include <time.h>
#include <unistd.h>
#include <x86intrin.h>

#include "host/cpu.h"
#include "host/file.h"
#include "host/user_dirs.h"

namespace host {

namespace {

// Value in kB of one "/proc/meminfo"-style line key, or -1.
int64_t ReadKiloBytes(const char* path, const char* key)
{
    FILE* file = std::fopen(path, "r");
    if (file == nullptr) {
        return -1;
    }
    char line[256];
    int64_t value = -1;
    const size_t keyLength = std::strlen(key);
    while (std::fgets(line, sizeof line, file) != nullptr) {
        // The colon test demands the full key, so a longer name that merely starts with it is
        // passed over. strtoll skips the padding and stops at the unit: "MemTotal:  16384 kB"
        // gives 16384.
        if (std::strncmp(line, key, keyLength) == 0 && line[keyLength] == ':') {
            value = std::strtoll(line + keyLength + 1, nullptr, 10);
            break;
        }
    }
    std::fclose(file);
    return value;
}

bool InGroupNamed(const char* name)
{
    const group* g = getgrnam(name);
    if (g == nullptr) {
        return false;
    }
    // getgroups need not list the effective group, so it is compared separately.
    if (getegid() == g->gr_gid) {
        return true;
    }
    int count = getgroups(0, nullptr);
    if (count <= 0) {
        return false;
    }
    std::vector<gid_t> groups(static_cast<size_t>(count));
    count = getgroups(count, groups.data());
    for (int i = 0; i < count; ++i) {
        if (groups[size_t(i)] == g->gr_gid) {
            return true;
        }
    }
    return false;
}

bool IsNobody()
{
    const passwd* p = getpwnam("nobody");
    return p != nullptr && geteuid() == p->pw_uid;
}

struct LocaleRow {
    const char* prefix;
    uint32_t id;
};

// The first match wins, so a bare language must follow its regional rows: with "en" ahead of
// "en_GB", British settings would get 0x0409. As it stands "en_AU.UTF-8" falls through to "en",
// while "de_AT" matches no row and yields 0.
constexpr LocaleRow kLocales[] = {
    {"ja_JP", 0x0411}, {"ja", 0x0411},    {"en_US", 0x0409}, {"en_GB", 0x0809}, {"en", 0x0409},
    {"de_DE", 0x0407}, {"fr_FR", 0x040C}, {"it_IT", 0x0410}, {"es_ES", 0x0C0A}, {"ko_KR", 0x0412},
    {"zh_CN", 0x0804}, {"zh_TW", 0x0404}, {"zh_HK", 0x0C04}, {"ru_RU", 0x0419}, {"pt_BR", 0x0416},
};

} // namespace

uint64_t ReadTimeStampCounter()
{
    return __rdtsc();
}

uint32_t GetTickCountMs()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Truncation to 32 bits makes the count wrap after about 49.7 days, so compare two readings by
    // unsigned subtraction.
    return uint32_t(uint64_t(now.tv_sec) * 1000u + uint64_t(now.tv_nsec) / 1000000u);
}

int GetProcessorCount()
{
    long n = sysconf(_SC_NPROCESSORS_ONLN);
    return n > 0 ? int(n) : 1;
}

bool GetMemoryFacts(MemoryFacts* facts)
{
    const int64_t total = ReadKiloBytes("/proc/meminfo", "MemTotal");
    int64_t avail = ReadKiloBytes("/proc/meminfo", "MemAvailable");
    // Leaves before facts is touched, and keeps zero out of the percentage's divisor below.
    if (total <= 0) {
        return false;
    }
    if (avail < 0) {
        avail = ReadKiloBytes("/proc/meminfo", "MemFree");
    }
    const int64_t swapTotal = ReadKiloBytes("/proc/meminfo", "SwapTotal");
    const int64_t swapFree = ReadKiloBytes("/proc/meminfo", "SwapFree");
    *facts = MemoryFacts();
    facts->totalPhys = uint64_t(total) << 10;
    facts->availPhys = avail > 0 ? uint64_t(avail) << 10 : 0;
    // With 16000 kB in total and 4000 kB available this is 100 - 25 = 75. The division rounds
    // down, so the load rounds up.
    facts->loadPercent = uint32_t(100 - facts->availPhys * 100 / facts->totalPhys);
    facts->totalPageFile = facts->totalPhys + (swapTotal > 0 ? uint64_t(swapTotal) << 10 : 0);
    facts->availPageFile = facts->availPhys + (swapFree > 0 ? uint64_t(swapFree) << 10 : 0);
    // A 64-bit process: 47 bits of user address space unless a limit is set.
    uint64_t space = uint64_t(1) << 47;
    rlimit limit;
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        space = uint64_t(limit.rlim_cur);
    }
    facts->totalVirtual = space;
    const int64_t used = ReadKiloBytes("/proc/self/status", "VmSize");
    const uint64_t usedBytes = used > 0 ? uint64_t(used) << 10 : 0;
    // Clamped because the unsigned difference would wrap to a huge number if usage exceeded the
    // limit.
    facts->availVirtual = usedBytes < space ? space - usedBytes : 0;
    facts->availExtendedVirtual = 0;
    return true;
}

bool GetOsFacts(OsFacts* facts)
{
    utsname u;
    if (uname(&u) != 0) {
        return false;
    }
    // Taking the array by reference keeps sizeof at 65, so at most 64 characters are copied and
    // the terminator has room.
    auto copy = [](char(&to)[65], const char* from) {
        const size_t n = strnlen(from, sizeof to - 1);
        std::memcpy(to, from, n);
        to[n] = 0;
    };
    copy(facts->sysname, u.sysname);
    copy(facts->release, u.release);
    copy(facts->version, u.version);
    copy(facts->machine, u.machine);
    return true;
}

bool GetFileProductVersion(const char* path, char* out, size_t size)
{
    if (out == nullptr || size == 0) {
        return false;
    }
    out[0] = '\0';
    char own[4096];
    if (path == nullptr || !GetModuleFileName(own, sizeof own) || strcasecmp(path, own) != 0) {
        return false;
    }
    // A short buffer gets a cut version string and the result is still true.
    const size_t n = strnlen(QORVU_PRODUCT_VERSION, size - 1);
    std::memcpy(out, QORVU_PRODUCT_VERSION, n);
    out[n] = '\0';
    return true;
}

int GetProcessBitness()
{
    utsname u;
    if (sizeof(void*) == 4 && uname(&u) == 0 && std::strcmp(u.machine, "x86_64") == 0) {
        return 2;
    }
    return 1;
}

bool IsUserInBuiltinGroup(int rid)
{
    switch (rid) {
    case 544:
        return geteuid() == 0 || InGroupNamed("sudo") || InGroupNamed("wheel") || InGroupNamed("admin");
    case 545:
        // Where no "nobody" account exists, IsNobody is false and everyone counts as a user.
        return !IsNobody();
    case 546:
        return IsNobody() || InGroupNamed("guests");
    default:
        return false;
    }
}

uint32_t GetUserLocaleId()
{
    const char* name = nullptr;
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(var);
        // The first non-empty variable decides alone: an unknown language in LC_ALL gives 0 even
        // if LANG names a known one.
        if (v != nullptr && v[0] != 0) {
            name = v;
            break;
        }
    }
    if (name == nullptr || std::strcmp(name, "C") == 0 || std::strncmp(name, "C.", 2) == 0 ||
        std::strcmp(name, "POSIX") == 0) {
        return 0x007F;
    }
    for (const LocaleRow& row : kLocales) {
        const size_t n = std::strlen(row.prefix);
        if (std::strncmp(name, row.prefix, n) == 0 &&
            (name[n] == 0 || name[n] == '.' || name[n] == '_' || name[n] == '@')) {
            return row.id;
        }
    }
    return 0;
}

const char* GetTempFolderPath()
{
    static std::string s_path;
    static char s_systemPath[1024];
    const char* dir = std::getenv("TMPDIR");
    s_path = dir != nullptr && dir[0] != 0 ? dir : "/tmp";
    if (s_path.back() != '/') {
        s_path += '/';
    }
    // In the system's own form, as every other path the program shows: "C:\tmp\".
    const uint32_t n = GetFullPathName(s_path.c_str(), s_systemPath, sizeof s_systemPath);
    // Falls back to the local form when the conversion gives nothing or doesn't fit. Either
    // pointer refers to static storage that the next call rewrites, so copy the text to keep it.
    return n > 0 && n < sizeof s_systemPath ? s_systemPath : s_path.c_str();
}

} // namespace host
