#pragma once

#include <cstddef>
#include <cstdint>

// Stored numbers, one byte at a time at their offsets, and the Shift-JIS character tests. The one
// place these are defined: every library sits above host and includes this.
namespace host {

// Clears secrets in a way the optimiser cannot drop.
inline void WipeBytes(void* p, size_t n)
{
    volatile uint8_t* b = static_cast<volatile uint8_t*>(p);
    for (size_t i = 0; i < n; ++i) {
        b[i] = 0;
    }
}

inline uint32_t ReadLE16(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8;
}

inline uint32_t ReadLE32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

inline uint32_t ReadBE16(const uint8_t* p)
{
    return uint32_t(p[0]) << 8 | uint32_t(p[1]);
}

inline uint32_t ReadBE32(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

inline void WriteLE16(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

inline void WriteLE32(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

inline void WriteBE16(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v >> 8);
    p[1] = uint8_t(v);
}

inline void WriteBE32(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}

// Appends to a growing buffer of bytes (a std::vector<uint8_t> or a std::string).
template <class Bytes> void AppendLE16(Bytes& out, uint32_t v)
{
    uint8_t b[2];
    WriteLE16(b, v);
    out.insert(out.end(), b, b + 2);
}

template <class Bytes> void AppendLE32(Bytes& out, uint32_t v)
{
    uint8_t b[4];
    WriteLE32(b, v);
    out.insert(out.end(), b, b + 4);
}

// Shift-JIS (CP932) lead bytes: 0x81-0x9F and 0xE0-0xFC.
constexpr bool IsSjisLeadByte(uint8_t b)
{
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// The second byte of a two-byte character: 0x40-0xFC but 0x7F. It may be 0x5C, the same as '\'.
constexpr bool IsSjisTrailByte(uint8_t b)
{
    return b >= 0x40 && b <= 0xFC && b != 0x7F;
}

} // namespace host
