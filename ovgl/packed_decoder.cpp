#include "ovgl/packed_decoder.h"

#include <bit>
#include <cstring>

namespace ovgl {

namespace {

constexpr uint32_t kBlockSize = 4096;
uint8_t s_fileBlock[kBlockSize];

constexpr int kMaxNumberBits = 30; // longer prefixes would overflow: only corrupt data has them

} // namespace

void PackedBitReader::SetMemory(const uint8_t* data, uint32_t size)
{
    *this = PackedBitReader();
    m_memory = data;
    m_memoryLeft = data != nullptr ? size : 0;
}

void PackedBitReader::SetFile(PackedBlockSource source, void* context)
{
    *this = PackedBitReader();
    m_fileSource = source;
    m_fileContext = context;
}

int PackedBitReader::ReadBit()
{
    if (m_bitsLeft == 0) {
        if (m_blockLeft == 0) {
            if (m_memory != nullptr) {
                uint32_t n = m_memoryLeft < kBlockSize ? m_memoryLeft : kBlockSize;
                m_block = m_memory;
                m_blockLeft = n;
                m_memory += n;
                m_memoryLeft -= n;
            } else if (m_fileSource != nullptr) {
                int n = m_fileSource(m_fileContext, s_fileBlock, int(kBlockSize));
                m_block = s_fileBlock;
                m_blockLeft = n > 0 ? uint32_t(n) : 0;
            }
            if (m_blockLeft == 0) {
                return -1;
            }
        }
        m_byte = *m_block++;
        --m_blockLeft;
        m_bitsLeft = 8;
    }
    int bit = (m_byte >> 7) & 1;
    m_byte = uint8_t(m_byte << 1);
    --m_bitsLeft;
    return bit;
}

int32_t PackedBitReader::ReadBits(int n)
{
    if (n < 0 || n > 31) {
        return -1;
    }
    int32_t value = 0;
    for (int i = 0; i < n; ++i) {
        int bit = ReadBit();
        if (bit < 0) {
            return -1;
        }
        value = (value << 1) | bit;
    }
    return value;
}

int32_t PackedBitReader::ReadNumber()
{
    int32_t prefix = 0;
    int k = 0;
    for (;;) {
        int bit = ReadBit();
        if (bit < 0) {
            return -1; // the end of the data inside a prefix
        }
        ++k;
        if (k > kMaxNumberBits) {
            return -1;
        }
        prefix = prefix * 2 + bit;
        if (bit == 0) {
            break;
        }
    }
    int32_t r = ReadBits(k);
    return r < 0 ? -1 : prefix + r;
}

namespace {

// The decoder's own bit reader: up to 64 bits buffered, most significant first, bits below the
// valid ones kept zero. Reads whole words while eight source bytes remain, single bytes after.
class FastBits {
public:
    FastBits(const uint8_t* data, uint32_t size) : m_next(data), m_end(data != nullptr ? data + size : data) {}

    void Refill()
    {
        if (m_end - m_next >= 8) {
            uint64_t word;
            std::memcpy(&word, m_next, 8);
            word = __builtin_bswap64(word);
            m_buffer |= word >> m_bits;
            m_next += (63 - m_bits) >> 3;
            m_bits |= 56;
            return;
        }
        while (m_bits <= 56 && m_next < m_end) {
            m_buffer |= uint64_t(*m_next++) << (56 - m_bits);
            m_bits += 8;
        }
    }

    // One number of the packed code, as PackedBitReader::ReadNumber reads it; -1 on failure.
    int32_t ReadNumber()
    {
        if (m_bits < 2 * (kMaxNumberBits + 1)) {
            Refill();
        }
        int ones = std::countl_one(m_buffer);
        if (ones >= m_bits || ones >= kMaxNumberBits) {
            return -1; // the data ends inside the prefix, or the prefix is too long
        }
        int k = ones + 1;
        if (m_bits >= 2 * k) {
            uint32_t r = uint32_t((m_buffer << k) >> (64 - k));
            m_buffer <<= 2 * k;
            m_bits -= 2 * k;
            return int32_t((1u << k) - 2 + r);
        }
        m_buffer <<= k;
        m_bits -= k;
        Refill();
        if (m_bits < k) {
            return -1;
        }
        uint32_t r = uint32_t(m_buffer >> (64 - k));
        m_buffer <<= k;
        m_bits -= k;
        return int32_t((1u << k) - 2 + r);
    }

private:
    const uint8_t* m_next;
    const uint8_t* m_end;
    uint64_t m_buffer = 0;
    int m_bits = 0;
};

// Copies length bytes from distance back; the two may overlap, which repeats the last distance
// bytes. Writes nothing past the match.
void CopyMatch(uint8_t* dst, uint32_t distance, uint32_t length)
{
    const uint8_t* src = dst - distance;
    uint8_t* end = dst + length;
    if (distance == 1) {
        std::memset(dst, src[0], length);
        return;
    }
    if (length < 8) {
        while (dst < end) {
            *dst++ = *src++;
        }
        return;
    }
    if (distance < 8) {
        // Widen the period to a multiple of it of at least 8 bytes, then copy words from there.
        uint32_t period = distance * ((8 + distance - 1) / distance);
        uint32_t lead = period - distance;
        for (uint32_t i = 0; i < lead; ++i) {
            dst[i] = src[i];
        }
        dst += lead;
        src = dst - period;
        if (end - dst < 8) {
            while (dst < end) {
                *dst++ = *src++;
            }
            return;
        }
        distance = period;
    }
    if (distance >= 16) {
        while (end - dst >= 16) {
            std::memcpy(dst, src, 16);
            dst += 16;
            src += 16;
        }
    }
    while (end - dst >= 8) {
        std::memcpy(dst, src, 8);
        dst += 8;
        src += 8;
    }
    if (dst < end) {
        // The last word again, ending at the match's end: its source was written before it.
        std::memcpy(end - 8, end - 8 - distance, 8);
    }
}

} // namespace

int DecodePackedStream(const uint8_t* source, uint32_t sourceSize, PackedBitReader* reader, const uint8_t* symbols,
                       uint8_t* output, uint32_t count)
{
    if (reader == nullptr || symbols == nullptr || (output == nullptr && count != 0)) {
        return kPackedDecodeFailed;
    }
    reader->SetMemory(source, sourceSize);
    FastBits bits(source, sourceSize);
    uint32_t written = 0;
    while (written < count) {
        int32_t v = bits.ReadNumber();
        if (v < 0) {
            return kPackedDecodeFailed;
        }
        if (v < 256) {
            output[written++] = symbols[v];
            continue;
        }
        uint32_t distance = uint32_t(v - 256);
        int32_t l = bits.ReadNumber();
        if (l < 0 || distance == 0 || distance > written) {
            return kPackedDecodeFailed;
        }
        uint32_t length = uint32_t(l) + 3;
        if (length > count - written) {
            return kPackedDecodeFailed; // would run past the entry
        }
        CopyMatch(output + written, distance, length);
        written += length;
    }
    return int(written);
}

namespace {

class BitWriter {
public:
    BitWriter(uint8_t* out, uint32_t capacity) : m_out(out), m_capacity(capacity) {}
    void Put(uint32_t value, int bits)
    {
        for (int i = bits - 1; i >= 0; --i) {
            PutBit((value >> i) & 1u);
        }
    }
    void PutNumber(uint32_t v)
    {
        int k = 1;
        while (v > (2u << k) - 3) {
            ++k;
        }
        uint32_t base = (1u << k) - 2;
        for (int i = 0; i < k - 1; ++i) {
            PutBit(1);
        }
        PutBit(0);
        Put(v - base, k);
    }
    int Finish()
    {
        if (m_bits != 0) {
            Flush(uint8_t(m_byte << (8 - m_bits)));
        }
        return m_overflow ? -1 : int(m_size);
    }

private:
    void PutBit(uint32_t bit)
    {
        m_byte = uint8_t((m_byte << 1) | bit);
        if (++m_bits == 8) {
            Flush(m_byte);
            m_bits = 0;
            m_byte = 0;
        }
    }
    void Flush(uint8_t b)
    {
        if (m_size < m_capacity) {
            m_out[m_size++] = b;
        } else {
            m_overflow = true;
        }
    }
    uint8_t* m_out;
    uint32_t m_capacity;
    uint32_t m_size = 0;
    uint8_t m_byte = 0;
    int m_bits = 0;
    bool m_overflow = false;
};

} // namespace

int EncodePackedStream(const uint8_t* input, uint32_t size, uint8_t* symbolsOut, uint8_t* out, uint32_t outCapacity)
{
    uint32_t freq[256] = {};
    for (uint32_t i = 0; i < size; ++i) {
        ++freq[input[i]];
    }
    uint8_t order[256];
    for (int i = 0; i < 256; ++i) {
        order[i] = uint8_t(i);
    }
    // Stable sort by falling frequency: frequent bytes get the short codes.
    for (int i = 1; i < 256; ++i) {
        uint8_t b = order[i];
        int j = i - 1;
        while (j >= 0 && freq[order[j]] < freq[b]) {
            order[j + 1] = order[j];
            --j;
        }
        order[j + 1] = b;
    }
    uint8_t index[256];
    for (int i = 0; i < 256; ++i) {
        symbolsOut[i] = order[i];
        index[order[i]] = uint8_t(i);
    }
    BitWriter w(out, outCapacity);
    constexpr uint32_t kWindow = 4096;
    constexpr uint32_t kMaxLength = 258;
    uint32_t pos = 0;
    while (pos < size) {
        uint32_t bestLength = 0, bestDistance = 0;
        uint32_t start = pos > kWindow ? pos - kWindow : 0;
        for (uint32_t from = start; from < pos; ++from) {
            uint32_t n = 0;
            while (n < kMaxLength && pos + n < size && input[from + n] == input[pos + n]) {
                ++n;
            }
            if (n >= bestLength) {
                bestLength = n;
                bestDistance = pos - from;
            }
        }
        if (bestLength >= 3) {
            w.PutNumber(256 + bestDistance);
            w.PutNumber(bestLength - 3);
            pos += bestLength;
        } else {
            w.PutNumber(index[input[pos]]);
            ++pos;
        }
    }
    return w.Finish();
}

} // namespace ovgl
