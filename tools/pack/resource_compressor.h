#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace qvpack {

// The stored form of a compressed resource: a 16-byte header whose word at offset 8 is the
// decompressed size, then the command stream ending in a zero control byte.
std::vector<uint8_t> CompressResource(std::span<const uint8_t> data);

// The command stream alone (no header), for tests that build streams of their own.
std::vector<uint8_t> CompressStream(std::span<const uint8_t> data);

} // namespace qvpack
