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
