#pragma once

#include <cstddef>
#include <cstdint>

// The stream file format (".zvs"), form 1: a 32-byte head {"ZBVS", u32 payload size, u32 loop
// start in frames, u32 channel mask, u32 flags (bit 0 play once), 12 bytes unread}, then an Ogg
// Vorbis payload whose first 256 bytes are stored scrambled. Form 2 is a plain Ogg Vorbis stream
// whose "LOOP=%u" comment gives the loop start. Shared by the loader and the data builder.

constexpr size_t kZvsHeadSize = 32;
constexpr size_t kZvsScrambledBytes = 256;
constexpr uint32_t kZvsFlagPlayOnce = 0x1;

// The byte-wise transform of payload offsets 0..255: a key that depends on the offset, then a
// rotation, so neither the "OggS" capture pattern nor the first page header stays readable.
inline uint8_t ZvsKey(uint32_t offset)
{
    return uint8_t((offset * 0x6Du + 0x35u) ^ (offset >> 3));
}

inline uint8_t ScrambleZvsByte(uint8_t b, uint32_t offset)
{
    const uint8_t x = uint8_t(b ^ ZvsKey(offset));
    return uint8_t(x << 3 | x >> 5);
}

inline uint8_t UnscrambleZvsByte(uint8_t b, uint32_t offset)
{
    const uint8_t x = uint8_t(b >> 3 | b << 5);
    return uint8_t(x ^ ZvsKey(offset));
}
