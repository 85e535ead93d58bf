#include "platform/resources/resource_codec.h"

#include <cstring>

#include "host/bytes.h"

uint32_t GetStoredResourceSize(std::span<const uint8_t> stored)
{
    if (stored.size() < kStoredResourceHeaderSize) {
        return 0;
    }
    return host::ReadLE32(stored.data() + 8);
}

namespace {

// n bytes (one to two words) as the word at the start and the word at the end.
template <typename Word> inline void CopyEnds(uint8_t* dst, const uint8_t* src, size_t n)
{
    Word first, last;
    std::memcpy(&first, src, sizeof(Word));
    std::memcpy(&last, src + n - sizeof(Word), sizeof(Word));
    std::memcpy(dst, &first, sizeof(Word));
    std::memcpy(dst + n - sizeof(Word), &last, sizeof(Word));
}

// Copies n (1..64) bytes between ranges that do not overlap, by words that may overlap each other
// but never pass either end: the commands are short, and a call to memcpy costs more than they do.
inline void CopyShort(uint8_t* dst, const uint8_t* src, size_t n)
{
    if (n >= 16) {
        for (size_t i = 0; i + 16 < n; i += 16) {
            std::memcpy(dst + i, src + i, 16);
        }
        std::memcpy(dst + n - 16, src + n - 16, 16);
    } else if (n >= 8) {
        CopyEnds<uint64_t>(dst, src, n);
    } else if (n >= 4) {
        CopyEnds<uint32_t>(dst, src, n);
    } else {
        dst[0] = src[0];
        dst[n / 2] = src[n / 2];
        dst[n - 1] = src[n - 1];
    }
}

} // namespace

int64_t DecompressResource(std::span<const uint8_t> stored, std::span<uint8_t> destination)
{
    if (stored.size() < kStoredResourceHeaderSize) {
        return -1;
    }
    const uint8_t* in = stored.data();
    const size_t inEnd = stored.size();
    size_t ip = kStoredResourceHeaderSize;
    uint8_t* out = destination.data();
    const size_t outEnd = destination.size();
    size_t op = 0;
    for (;;) {
        if (ip >= inEnd) {
            return -1; // no end marker
        }
        const uint8_t c = in[ip++];
        if (c == 0) {
            return int64_t(op);
        }
        if (c & 0x80) {
            if (ip >= inEnd) {
                return -1;
            }
            const size_t length = ((c >> 3) & 15u) + 3;
            const size_t distance = (size_t(c & 7u) << 8 | in[ip++]) + 1;
            if (distance > op || length > outEnd - op) {
                return -1;
            }
            if (distance >= length) {
                CopyShort(out + op, out + op - distance, length);
                op += length;
            } else {
                // Byte by byte: the source overlaps what this copy writes, repeating a pattern.
                for (size_t k = 0; k < length; ++k, ++op) {
                    out[op] = out[op - distance];
                }
            }
        } else if (c & 0x40) {
            if (inEnd - ip < 2) {
                return -1;
            }
            const size_t count = (size_t(c & 63u) << 8 | in[ip]) + 4;
            const uint8_t value = in[ip + 1];
            ip += 2;
            if (count > outEnd - op) {
                return -1;
            }
            std::memset(out + op, value, count);
            op += count;
        } else {
            const size_t count = c;
            if (count > inEnd - ip || count > outEnd - op) {
                return -1;
            }
            CopyShort(out + op, in + ip, count);
            ip += count;
            op += count;
        }
    }
}
