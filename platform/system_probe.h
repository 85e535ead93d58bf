#pragma once

#include <cstdint>

// What the online mode reports of the machine: processor, operating system, memory.
struct SystemProbeRecord {
    // 0 also for a system outside the known list (every system but the one the kinds name).
    int osKind;
    int processBitness; // 0 not determined, 1 native, 2 32-bit process on a 64-bit system
    int reserved;       // stays 0
    char cpuName[128];
    int cpuFamily, cpuModel, cpuStepping, cpuBrandIndex;
    int cpuClockMhz;
    int processorCount;
    char osName[128];
    int availPhysMiB, totalPhysMiB;
};

void InitSystemProbeRecord(SystemProbeRecord* record);
// 1 when all three probes succeed; all three always run.
int ProbeSystem(SystemProbeRecord* record);
int ProbeCpu(SystemProbeRecord* record);
int ProbeOs(SystemProbeRecord* record);
int ProbeMemory(SystemProbeRecord* record);

// MHz of the time-stamp counter against the clock over a little more than 2000 ms; 0 without a
// counter. The Over form takes the spin time, so tests need not wait two seconds.
int MeasureCpuClockMhz();
int MeasureCpuClockMhzOver(uint32_t spinMs);
// (counter difference / elapsed ms) / 1000, 0 when no time passed.
int CpuClockMhzFromSamples(uint64_t counterDelta, uint32_t elapsedMs);

// The processor name from the vendor string and leaf 1 when there is no brand string.
const char* SelectCpuName(const char* vendor, int family, int model, int brandIndex, bool hasL2Descriptor);
// true when any of the 16 descriptor bytes of CPUID leaf 2 names an L2 cache.
bool HasL2CacheDescriptor(const uint32_t leaf2[4]);

// 1 when the user belongs to the built-in group with this relative id (544 administrators,
// 545 users, 546 guests, 547 power users).
int IsUserInGroup(int rid);

// 128-byte text buffers: at most 127 characters and a terminating zero.
void ClearText128(char* buffer);
void CopyText128(char* buffer, const char* text);
// Clears, then formats with the game's formatter.
void FormatText128(char* buffer, const char* format, ...);
void AppendText128(char* buffer, const char* text);
void AppendChar128(char* buffer, char character);
void TrimLeadingSpaces128(char* buffer);
void TrimTrailingSpaces(char* buffer);

// Sort predicates stored in other subsystems' sort descriptors: a < b, or b < a when descending.
bool CompareUnsignedOrder(int descending, uint32_t a, uint32_t b);
bool CompareSignedOrder(int descending, int32_t a, int32_t b);
