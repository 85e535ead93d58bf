#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <vector>

// Writers of 'LINK' containers: the scenario files and the balance-parameter file. The output
// depends only on the input, byte for byte.

struct LinkChunk {
    uint32_t id = 0;
    std::vector<uint8_t> bytes; // in the clear
};

// "LINK", n, n + 1 offsets, then the entries back to back, unchanged.
std::vector<uint8_t> BuildLinkContainer(std::span<const std::vector<uint8_t>> entries);

// Entry 0 the id table (in the clear), then the chunks scrambled with the file key: the header
// block (chunk 149) first, where readers look for it, then the others in the given order.
std::vector<uint8_t> BuildScenarioContainer(std::span<const LinkChunk> chunks);
// The same from chunks by id (the header block first, then ascending ids).
std::vector<uint8_t> BuildScenarioContainer(const std::map<uint32_t, std::vector<uint8_t>>& chunks);

// The balance-parameter file: chunk 127 holding the 518 x 8 parameter bytes, which pass through
// the scrambler once more before the container's own pass.
std::vector<uint8_t> BuildAdjustParamContainer(std::span<const uint8_t> params);
