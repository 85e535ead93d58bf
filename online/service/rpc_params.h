#pragma once

#include <cstdint>

// The parameter block of one game call: filled by the per-method operation, read once by the
// request object. Defaults mean "not sent".
struct RpcParams {
    const uint8_t* data = nullptr; // "dt"
    uint32_t dataLength = 0;
    char userIdText[17] = {}; // "ci"
    int64_t us = -1;
    int32_t pm = -1;
    int64_t ut = -1;
    uint64_t c = 0; // "ch" / "cl"
    uint64_t h = 0; // "hh" / "hl"
    int32_t it = -1;
    int32_t cn = -1;
    int32_t ag = -1;
    int32_t ev = -1;
};
