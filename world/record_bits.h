#pragma once

#include <cstdint>

#include "host/bytes.h"

// Records are arrays of 32-bit little-endian words held as bytes; fields are shifts and masks.

using host::ReadLE32;
using host::WriteLE32;

constexpr uint32_t FieldMask(int width) // width 1-32
{
    return width >= 32 ? 0xFFFFFFFFu : (1u << width) - 1;
}

constexpr uint32_t GetBits(uint32_t word, int shift, int width)
{
    return (word >> shift) & FieldMask(width);
}

constexpr int32_t GetSignedBits(uint32_t word, int shift, int width)
{
    const uint32_t v = GetBits(word, shift, width);
    if (width >= 32) {
        return int32_t(v);
    }
    const uint32_t sign = 1u << (width - 1);
    return int32_t((v ^ sign) - sign);
}

constexpr uint32_t PutBits(uint32_t word, int shift, int width, uint32_t value)
{
    const uint32_t mask = FieldMask(width) << shift;
    return (word & ~mask) | ((value << shift) & mask);
}

// The id clamp: -1 stays none, anything else at or below 0 becomes 0, above max becomes max.
constexpr int ClampId(int value, int max)
{
    if (value == -1) {
        return -1;
    }
    if (value <= 0) {
        return 0;
    }
    return value > max ? max : value;
}

// Plain range clamp.
constexpr int ClampRange(int value, int lo, int hi)
{
    return value < lo ? lo : (value > hi ? hi : value);
}

// 21-bit amounts (troops, gold or food carried): negative is none, above 999,999 is the cap.
constexpr int ClampAmount21(int value)
{
    if (value < 0) {
        return -1;
    }
    return value > 999'999 ? 1'000'000 : value;
}

// Byte-addressed view of one record; all entity accessors go through it.
class CRecordView {
public:
    CRecordView() = default;
    explicit CRecordView(uint8_t* bytes) : m_bytes(bytes) {}

    uint8_t* Bytes() const { return m_bytes; }
    uint32_t Word(int n) const { return ReadLE32(m_bytes + 4 * n); }
    void SetWord(int n, uint32_t v) const { WriteLE32(m_bytes + 4 * n, v); }
    int32_t SignedWord(int n) const { return int32_t(Word(n)); }
    uint32_t Bits(int n, int shift, int width) const { return GetBits(Word(n), shift, width); }
    int32_t Signed(int n, int shift, int width) const { return GetSignedBits(Word(n), shift, width); }
    void SetBits(int n, int shift, int width, uint32_t v) const { SetWord(n, PutBits(Word(n), shift, width, v)); }
    // Stores an id with the id clamp; -1 becomes all ones.
    void SetId(int n, int shift, int width, int value, int max) const
    {
        SetBits(n, shift, width, uint32_t(ClampId(value, max)));
    }
    uint8_t Byte(int offset) const { return m_bytes[offset]; }
    int8_t SignedByte(int offset) const { return int8_t(m_bytes[offset]); }
    void SetByte(int offset, uint8_t v) const { m_bytes[offset] = v; }
    uint16_t U16(int offset) const { return uint16_t(host::ReadLE16(m_bytes + offset)); }
    void SetU16(int offset, uint16_t v) const { host::WriteLE16(m_bytes + offset, v); }
    const char* Text(int offset) const { return reinterpret_cast<const char*>(m_bytes + offset); }
    // Copies at most size - 1 bytes of the text and zero-fills the rest of the field.
    void SetText(int offset, int size, const char* text) const
    {
        int i = 0;
        // GCC's bounds check at -O3 unrolls the copy over the field's size and misses the stop at
        // the text's zero: a short literal is never read past its end.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
        for (; i < size - 1 && text != nullptr && text[i] != '\0'; ++i) {
            m_bytes[offset + i] = uint8_t(text[i]);
        }
#pragma GCC diagnostic pop
        if (text != nullptr && text[i] != '\0') {
            // A text cut at the field's end keeps no half of a double-byte character.
            int j = 0;
            while (j < i) {
                j += host::IsSjisLeadByte(uint8_t(text[j])) ? 2 : 1;
            }
            if (j > i) {
                --i;
            }
        }
        for (; i < size; ++i) {
            m_bytes[offset + i] = 0;
        }
    }

private:
    uint8_t* m_bytes = nullptr;
};
