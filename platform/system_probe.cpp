/*
 * Fills a SystemProbeRecord with facts about the processor, the operating system and the memory,
 * and supplies the small text helpers this needs. ProbeSystem runs the three probes, each of which
 * writes its own fields, so they can also be called singly. The processor name comes from the
 * brand string when the CPU offers extended leaves, and otherwise from the vendor and model
 * tables. The helpers ending in 128 work on 128-byte buffers that stay zero-terminated, and text
 * that does not fit is cut. Measuring the clock holds the calling thread for about two seconds.
 */
#include "platform/system_probe.h"

#include <cstdarg>
#include <cstring>
#include <initializer_list>

#include "host/system_info.h"
#include "platform/text_format.h"

namespace {

constexpr size_t kText = 128;

struct ModelName {
    int family;
    int model;
    const char* name;
};

// One vendor string and its models. The label is the answer when no model matches; modelCount must
// not exceed the length of the models array, since the search trusts it.
struct VendorRow {
    const char* vendor;
    const char* label;
    const ModelName* models;
    int modelCount;
};

// clang-format off
constexpr ModelName kUmcModels[] = {{4, 1, "GreenCPU U5D"}, {4, 2, "GreenCPU U5S"}};
constexpr ModelName kAmdModels[] = {
    {4, 3, "AMD 486DX2"}, {4, 7, "AMD 486DX2WB"}, {4, 8, "AMD 486DX4"}, {4, 9, "AMD 486DX4WB"},
    {4, 14, "AMD 5x86"}, {4, 15, "AMD 5x86WB"},
    {5, 0, "K5 SSA5"}, {5, 1, "K5 5k86(PR120, PR133)"}, {5, 2, "K5 5k86(PR166)"}, {5, 3, "K5 5k86(PR200)"},
    {5, 8, "K6-2"}, {5, 9, "K6-3"}, {5, 13, "K6-2+ or K6-3+"},
    {6, 1, "Athlon"}, {6, 2, "Athlon"}, {6, 3, "Duron(SF core)"}, {6, 4, "Athlon(TB core)"},
    {6, 6, "AthlonXP(PM core)"}, {6, 7, "Duron(MG core)"}, {6, 8, "AthlonXP(TH core)"},
    {6, 10, "AthlonXP(BT core)"},
};
constexpr ModelName kCyrixModels[] = {
    {4, 4, "GX.GXm"}, {4, 9, "Cyrix 5x86"}, {5, 2, "CyrixM1 6x86"}, {6, 0, "CyrixM2 6x86MX"}, {6, 5, "VIA Cyrix 3"},
};
constexpr ModelName kNexGenModels[] = {{5, 0, "NexGen Nx586"}};
constexpr ModelName kRiseModels[] = {{5, 0, "mP6"}, {5, 2, "mP6"}};
constexpr ModelName kTransmetaModels[] = {{5, 4, "Crusoe(TM3X00/TM5X00)"}};

constexpr VendorRow kVendors[] = {
    {"GenuineIntel", "IntelCPU", nullptr, 0},
    {"UMC UMC UMC ", "UMCCPU", kUmcModels, 2},
    {"AuthenticAMD", "AMDCPU", kAmdModels, int(sizeof kAmdModels / sizeof kAmdModels[0])},
    {"CyrixInstead", "CyrixCPU", kCyrixModels, 5},
    {"NexGenDriven", "NexGenCPU", kNexGenModels, 1},
    {"CentaurHauls", "CentaurCPU", nullptr, 0},
    {"RiseRiseRise", "RiseTechnologyCPU", kRiseModels, 2},
    {"GenuineTMx86", "TransmetaCPU", kTransmetaModels, 1},
    {"Geode by NSC", "NationalSemiconductorCPU", nullptr, 0},
};

// Indexed by model number. A null entry makes SelectCpuName fall back to the vendor label.
constexpr const char* kIntel486[16] = {
    "486DX-25/33", "486DX-50", "486SX", "486DX2", "486SL", "486SX2", nullptr, "486DX2WB",
    "486DX4", "486DX4WB", nullptr, nullptr, nullptr, nullptr, nullptr, "refer to extended model",
};

constexpr uint8_t kL2Descriptors[] = {
    0x1A, 0x39, 0x3B, 0x3C, 0x40, 0x41, 0x42, 0x43, 0x44, 0x45,
    0x79, 0x7A, 0x7B, 0x7C, 0x7E, 0x81, 0x82, 0x83, 0x84, 0x85,
};
// clang-format on

bool IsCeleronBrand(int brandIndex)
{
    return brandIndex == 1 || brandIndex == 3 || brandIndex == 7 || brandIndex == 10;
}

// Null means that no specific name is known. Some models were sold under two names, and the brand
// index or the cache flag decides: family 6, model 8 is "Celeron" with brand index 1 and "Pentium
// 3" with brand index 2.
const char* IntelName(int family, int model, int brandIndex, bool hasL2)
{
    switch (family) {
    case 4:
        return model >= 0 && model < 16 ? kIntel486[model] : nullptr;
    case 5:
        if ((model >= 0 && model <= 3) || model == 7) {
            return "Pentium";
        }
        return model == 4 || model == 8 ? "MMX Pentium" : nullptr;
    case 6:
        switch (model) {
        case 0:
            return "Pentium Pro A-step";
        case 1:
            return "Pentium Pro";
        case 3:
            return "Pentium 2";
        case 5:
            return hasL2 ? "Pentium 2" : "Celeron";
        case 6:
            return "Celeron";
        case 7:
            return "Pentium 3";
        case 8:
        case 10:
        case 11:
            return IsCeleronBrand(brandIndex) ? "Celeron" : "Pentium 3";
        default:
            return nullptr;
        }
    case 7:
        return "Itanium (IA-64)";
    case 15:
        if (model == 3) {
            return "Pentium 4";
        }
        if (model >= 0 && model <= 2) {
            return IsCeleronBrand(brandIndex) ? "Celeron" : "Pentium 4";
        }
        return nullptr;
    default:
        return nullptr;
    }
}

// Unpacks the register from its lowest byte up, so 0x756E6547 gives "Genu". It writes exactly four
// characters and no terminator.
void RegisterText(char* out, uint32_t reg)
{
    for (int i = 0; i < 4; ++i) {
        out[i] = char((reg >> (8 * i)) & 0xFF);
    }
}

} // namespace

// Run this before the probes: one that fails returns early and leaves its fields as they were,
// which would otherwise be uninitialised.
void InitSystemProbeRecord(SystemProbeRecord* record)
{
    std::memset(record, 0, sizeof *record);
}

int ProbeSystem(SystemProbeRecord* record)
{
    // The results go into variables first so that one failure does not keep the later probes from
    // running, as a chained && would.
    const int cpu = ProbeCpu(record);
    const int os = ProbeOs(record);
    const int memory = ProbeMemory(record);
    return cpu && os && memory ? 1 : 0;
}

// Takes the first row whose vendor matches exactly, then looks for the family and model pair.
// "AuthenticAMD" with family 6, model 4 gives "Athlon(TB core)"; model 5 is not listed and gives
// "AMDCPU". The result is a string constant, never null, and must not be freed.
const char* SelectCpuName(const char* vendor, int family, int model, int brandIndex, bool hasL2Descriptor)
{
    for (const VendorRow& row : kVendors) {
        if (std::strcmp(row.vendor, vendor) != 0) {
            continue;
        }
        // Other rows have a null model list too, so the vendor is compared as well; those rows
        // skip the loop below with a count of 0.
        if (row.models == nullptr && std::strcmp(row.vendor, "GenuineIntel") == 0) {
            const char* name = IntelName(family, model, brandIndex, hasL2Descriptor);
            return name != nullptr ? name : row.label;
        }
        for (int i = 0; i < row.modelCount; ++i) {
            if (row.models[i].family == family && row.models[i].model == model) {
                return row.models[i].name;
            }
        }
        return row.label;
    }
    return "Unknown";
}

// Checks the registers byte by byte against the table. A value of 0x007A7000 in leaf2[3] matches
// at its third byte, 0x7A; with the top bit set, all four bytes of that register would be passed
// over.
bool HasL2CacheDescriptor(const uint32_t leaf2[4])
{
    for (int r = 0; r < 4; ++r) {
        if (leaf2[r] & 0x80000000u) {
            continue; // register holds no descriptors
        }
        for (int b = 0; b < 4; ++b) {
            const uint8_t d = uint8_t(leaf2[r] >> (8 * b));
            if (r == 0 && b == 0) {
                continue; // the iteration count, not a descriptor
            }
            for (uint8_t l2 : kL2Descriptors) {
                if (d == l2) {
                    return true;
                }
            }
        }
    }
    return false;
}

int ProbeCpu(SystemProbeRecord* record)
{
    uint32_t regs[4];
    // Cleared before the query, so the name is empty rather than stale when the CPU cannot be
    // queried; clock and processor count are still filled in then.
    ClearText128(record->cpuName);
    if (host::QueryCpuid(0, 0, regs)) {
        char vendor[kText] = {};
        char part[5] = {};
        // CPUID spreads the vendor text over EBX, EDX and ECX in that order, while regs holds EAX,
        // EBX, ECX, EDX.
        for (uint32_t reg : {regs[1], regs[3], regs[2]}) {
            RegisterText(part, reg);
            for (int i = 0; i < 4; ++i) {
                AppendChar128(vendor, part[i]);
            }
        }
        TrimLeadingSpaces128(vendor);
        TrimTrailingSpaces(vendor);
        const uint32_t maxLeaf = regs[0];
        // Stays zero when leaf 1 is not offered, so family, model, stepping and brand index all
        // become 0.
        uint32_t leaf1[4] = {};
        if (maxLeaf >= 1) {
            host::QueryCpuid(1, 0, leaf1);
        }
        // These are the base fields alone: 0x00000F29 gives family 15, model 2, stepping 9. The
        // extended bits are not added, so 0x000906EA reads as family 6, model 14, stepping 10.
        record->cpuFamily = int((leaf1[0] >> 8) & 15);
        record->cpuModel = int((leaf1[0] >> 4) & 15);
        record->cpuStepping = int(leaf1[0] & 15);
        record->cpuBrandIndex = int(leaf1[1] & 0xFF);
        uint32_t ext[4] = {};
        host::QueryCpuid(0x80000000u, 0, ext);
        if (ext[0] > 0x80000000u) {
            // Brand string: the three leaves after the highest-leaf query, zeros dropped.
            for (uint32_t leaf = 0x80000002u; leaf <= 0x80000004u; ++leaf) {
                host::QueryCpuid(leaf, 0, regs);
                for (uint32_t reg : regs) {
                    RegisterText(part, reg);
                    for (int i = 0; i < 4; ++i) {
                        AppendChar128(record->cpuName, part[i]);
                    }
                }
            }
            TrimLeadingSpaces128(record->cpuName);
            TrimTrailingSpaces(record->cpuName);
        } else {
            uint32_t leaf2[4] = {};
            if (maxLeaf >= 2) {
                host::QueryCpuid(2, 0, leaf2);
            }
            CopyText128(record->cpuName, SelectCpuName(vendor, record->cpuFamily, record->cpuModel,
                                                       record->cpuBrandIndex, HasL2CacheDescriptor(leaf2)));
        }
    }
    record->cpuClockMhz = MeasureCpuClockMhz();
    record->processorCount = host::GetProcessorCount();
    return 1;
}

// Counts per millisecond divided by 1000 are MHz: 6,000,000,000 counts over 2000 ms give 3000.
// Both divisions round down.
int CpuClockMhzFromSamples(uint64_t counterDelta, uint32_t elapsedMs)
{
    if (elapsedMs == 0) {
        return 0;
    }
    return int(counterDelta / elapsedMs / 1000);
}

int MeasureCpuClockMhzOver(uint32_t spinMs)
{
    uint32_t regs[4] = {};
    // Bit 4 of EDX reports the time stamp counter; without it the counter must not be read, and
    // the clock is given as 0.
    if (!host::QueryCpuid(1, 0, regs) || (regs[3] & 0x10u) == 0) {
        return 0;
    }
    const uint32_t startTicks = host::GetTickCountMs();
    const uint64_t startCounter = host::ReadTimeStampCounter();
    uint32_t now = startTicks;
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFFF to 4 is 5 ms.
    // The loop ends past spinMs, so the elapsed time is at least 1 ms even for 0.
    while (now - startTicks <= spinMs) {
        now = host::GetTickCountMs();
    }
    const uint64_t endCounter = host::ReadTimeStampCounter();
    return CpuClockMhzFromSamples(endCounter - startCounter, now - startTicks);
}

int MeasureCpuClockMhz()
{
    return MeasureCpuClockMhzOver(2000);
}

int ProbeOs(SystemProbeRecord* record)
{
    host::OsFacts os;
    if (!host::GetOsFacts(&os)) {
        return 0;
    }
    // None of the system kinds fits this platform: kind 0, and the name as it gives it itself.
    record->osKind = 0;
    CopyText128(record->osName, os.sysname);
    for (const char* part : {os.release, os.version}) {
        AppendChar128(record->osName, ' ');
        AppendText128(record->osName, part);
    }
    TrimTrailingSpaces(record->osName);
    record->processBitness = host::GetProcessBitness();
    return 1;
}

int ProbeMemory(SystemProbeRecord* record)
{
    host::MemoryFacts memory;
    if (!host::GetMemoryFacts(&memory)) {
        return 0;
    }
    // Bytes to whole MiB, rounded down.
    record->availPhysMiB = int(memory.availPhys >> 20);
    record->totalPhysMiB = int(memory.totalPhys >> 20);
    return 1;
}

int IsUserInGroup(int rid)
{
    return host::IsUserInBuiltinGroup(rid) ? 1 : 0;
}

void ClearText128(char* buffer)
{
    std::memset(buffer, 0, kText);
}

// The buffer is cleared first, so text must not point into it. Null gives an empty text; copying
// at most 127 characters leaves the last byte zero.
void CopyText128(char* buffer, const char* text)
{
    ClearText128(buffer);
    if (text != nullptr) {
        std::strncpy(buffer, text, kText - 1);
    }
}

void AppendText128(char* buffer, const char* text)
{
    const size_t length = strnlen(buffer, kText);
    if (length >= kText - 1 || text == nullptr) {
        return;
    }
    // Never splits a double-byte character at the buffer's end.
    const int room = int(kText - 1 - length);
    CopySjisTextN(text, buffer + length, room, room);
}

// The arguments must not point into buffer, because it is emptied before they are read.
void FormatText128(char* buffer, const char* format, ...)
{
    ClearText128(buffer);
    va_list args;
    va_start(args, format);
    FormatTextBoundedV(buffer, int(kText), format, args);
    va_end(args);
}

void AppendChar128(char* buffer, char character)
{
    const size_t length = strnlen(buffer, kText);
    // A zero is dropped rather than stored, which lets ProbeCpu feed in padded register bytes
    // without special handling.
    if (character == 0 || length >= kText - 1) {
        return;
    }
    buffer[length] = character;
    buffer[length + 1] = 0;
}

void TrimLeadingSpaces128(char* buffer)
{
    size_t skip = 0;
    while (skip < kText - 1 && buffer[skip] == ' ') {
        ++skip;
    }
    if (skip > 0) {
        // Moves the rest of the buffer down, terminator included, then zeroes the freed tail: "
        // AB" moves by 2 and the last 2 bytes are cleared.
        std::memmove(buffer, buffer + skip, kText - skip);
        std::memset(buffer + kText - skip, 0, skip);
    }
}

// Needs a terminated text, as its length is not bounded here. A text of spaces alone becomes
// empty.
void TrimTrailingSpaces(char* buffer)
{
    size_t length = std::strlen(buffer);
    while (length > 0 && buffer[length - 1] == ' ') {
        buffer[--length] = 0;
    }
}

// Equal values give false in both directions, as a sort predicate requires.
bool CompareUnsignedOrder(int descending, uint32_t a, uint32_t b)
{
    return descending ? b < a : a < b;
}

// Differs from the unsigned form once the top bit is set: 0xFFFFFFFF is -1 here and sorts before 1
// when ascending, but after it there.
bool CompareSignedOrder(int descending, int32_t a, int32_t b)
{
    return descending ? b < a : a < b;
}
