#pragma once

#include <cstddef>
#include <cstdint>

#include "host/cpu.h" // QueryCpuid

// Machine facts for the start-up environment log and the online system report.
namespace host {

// The processor's time-stamp counter; 0 without one.
uint64_t ReadTimeStampCounter();
// Milliseconds of a monotonic wall clock (the real one, also under the headless backend).
uint32_t GetTickCountMs();

int GetProcessorCount();

// Memory in bytes, shaped like the system's memory status: the page file is physical memory plus
// swap; virtual is this process's address space.
struct MemoryFacts {
    uint32_t loadPercent;
    uint64_t totalPhys, availPhys;
    uint64_t totalPageFile, availPageFile;
    uint64_t totalVirtual, availVirtual;
    uint64_t availExtendedVirtual; // always 0
};
// false when the kernel's figures cannot be read.
bool GetMemoryFacts(MemoryFacts* facts);

// The operating system as it names itself (uname); false when it cannot be asked.
struct OsFacts {
    char sysname[65];
    char release[65];
    char version[65];
    char machine[65];
};
bool GetOsFacts(OsFacts* facts);
// The product version a program file carries: the running program (the path GetModuleFileName
// names, compared without regard to case) carries this build's version; any other file none.
// false with out emptied when there is none.
bool GetFileProductVersion(const char* path, char* out, size_t size);

// 1 native, 2 a 32-bit process on a 64-bit kernel.
int GetProcessBitness();

// Built-in group relative ids: 544 administrators, 545 users, 546 guests, 547 power users.
// Administrators: root, or a member of "sudo", "wheel" or "admin"; users: every account but the
// unprivileged "nobody"; guests: "nobody" or a member of "guests"; power users: none here.
bool IsUserInBuiltinGroup(int rid);

// Locale id of the user's language settings (LC_ALL, LC_MESSAGES, LANG) in the numbering of the
// system's locale ids; 127 for the C locale, 0 when the language is not known.
uint32_t GetUserLocaleId();

// The folder for temporary files ("TMPDIR", else "/tmp") as a system path with a trailing
// separator, such as "C:\tmp\" for "/tmp".
const char* GetTempFolderPath();

} // namespace host
