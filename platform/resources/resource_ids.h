#pragma once

#include <cstdint>

// Resource ids 0..1339 spread over seven pack files; a pack's id range starts at its bound.
// Shared by the readers and the pack builder, so both place an id in the same file and entry.

constexpr int kResourcePackCount = 7;
constexpr int kResourceIdNone = 1340;

constexpr const char* kResourcePackNames[kResourcePackCount] = {
    "resfiles_00.bin", "resfiles_01.bin", "resfiles_05.bin", "resfiles_addkao00.bin",
    "resfiles_02.bin", "resfiles_03.bin", "resfiles_04.bin",
};

constexpr int kResourcePackBounds[kResourcePackCount + 1] = {0, 502, 508, 512, 517, 589, 940, 1340};

// Pack and entry of a resource id; outputs untouched and false for ids outside 0..1339.
constexpr bool MapResourceId(int id, int* outPack, int* outIndex)
{
    for (int i = 0; i < kResourcePackCount; ++i) {
        if (kResourcePackBounds[i] <= id && id < kResourcePackBounds[i + 1]) {
            if (outPack != nullptr) {
                *outPack = i;
            }
            if (outIndex != nullptr) {
                *outIndex = id - kResourcePackBounds[i];
            }
            return true;
        }
    }
    return false;
}
