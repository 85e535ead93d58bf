#pragma once

#include <cstdint>

// What the start-up log says of the machine, gathered first so the lines can be checked alone.
struct EnvironmentDisplayMode {
    uint32_t width, height;
    int bitsPerPixel;
    int frequency;
    int fixedOutput; // 0 default, 1 stretch, 2 centre
};

struct EnvironmentFacts {
    uint32_t userLocaleId, systemLanguageId, systemUiLanguage;
    int digitizer;       // 0: no touch line
    bool groups[4];      // administrators, users, guests, power users
    bool memoryKnown;    // false: the memory lines carry zeros
    uint32_t memoryLoad; // percent
    uint64_t totalPhys, availPhys, totalPageFile, availPageFile, totalVirtual, availVirtual, availExtendedVirtual;
    const char* windowsFolder; // null: no such folder here, no line
    const char* tempFolder;
    const char* saveFolder;
    const char* workFolder;
    int soundSetting, movieSetting, fullScreen;
    const char* monitorDevice; // null or "": the primary monitor
    const EnvironmentDisplayMode* modes;
    int modeCount;
};

// Each line of the environment log in order, handed to emit (texts end in "\n").
void FormatEnvironmentLog(const EnvironmentFacts& facts, void (*emit)(const char* line, void* context), void* context);

// Gathers the facts of this machine and the settings, and writes them to the log.
void WriteEnvironmentLog();
