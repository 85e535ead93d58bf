#include "platform/resources/resource_codec.h"

#include <algorithm>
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

// The fast loop reads a command, its operands and 64 literal bytes without testing the input's
// end, and writes whole 16-byte words up to 64 bytes past the output position.
constexpr size_t kFastInput = 66;
constexpr size_t kFastOutput = 64;

inline void Copy16(uint8_t* to, const uint8_t* from)
{
    std::memcpy(to, from, 16);
}

// Command by command with every bound tested, from ip and op on.
int64_t DecompressCarefully(const uint8_t* in, size_t inEnd, size_t ip, uint8_t* out, size_t outEnd, size_t op)
{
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
                std::memcpy(out + op, out + op - distance, length);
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
            std::memcpy(out + op, in + ip, count);
            ip += count;
            op += count;
        }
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
    // Whole words run past a command's bytes, but never past the declared size: a good stream
    // writes all of it again, and a destination larger than that keeps its bytes beyond.
    const size_t room = std::min<size_t>(outEnd, GetStoredResourceSize(stored));
    if (room >= kFastOutput && inEnd >= kFastInput) {
        const size_t fastOut = room - kFastOutput;
        const size_t fastIn = inEnd - kFastInput;
        while (ip <= fastIn && op <= fastOut) {
            const uint8_t c = in[ip++];
            if (c & 0x80) {
                const size_t length = ((c >> 3) & 15u) + 3;
                const size_t distance = (size_t(c & 7u) << 8 | in[ip++]) + 1;
                if (distance > op) {
                    return -1;
                }
                uint8_t* to = out + op;
                const uint8_t* from = to - distance;
                if (distance >= 16) {
                    // Each word's source ends at or before the word it is written to.
                    Copy16(to, from);
                    Copy16(to + 16, from + 16);
                } else if (distance >= length) {
                    uint8_t word[16]; // read whole before written: the source runs into the copy
                    std::memcpy(word, from, 16);
                    std::memcpy(to, word, 16);
                } else {
                    for (size_t k = 0; k < length; ++k) {
                        to[k] = from[k];
                    }
                }
                op += length;
            } else if (c & 0x40) {
                const size_t count = (size_t(c & 63u) << 8 | in[ip]) + 4;
                const uint8_t value = in[ip + 1];
                ip += 2;
                if (count > outEnd - op) {
                    return -1;
                }
                if (count <= 32) {
                    uint8_t fill[32];
                    std::memset(fill, value, sizeof fill);
                    std::memcpy(out + op, fill, sizeof fill);
                } else {
                    std::memset(out + op, value, count);
                }
                op += count;
            } else if (c != 0) {
                for (size_t k = 0; k < 64; k += 16) {
                    Copy16(out + op + k, in + ip + k);
                }
                ip += c;
                op += c;
            } else {
                return int64_t(op);
            }
        }
    }
    return DecompressCarefully(in, inEnd, ip, out, outEnd, op);
}
