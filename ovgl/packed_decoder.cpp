#include "ovgl/packed_decoder.h"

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

int DecodePackedStream(const uint8_t* source, uint32_t sourceSize, PackedBitReader* reader, const uint8_t* symbols,
                       uint8_t* output, uint32_t count)
{
    if (reader == nullptr || symbols == nullptr || (output == nullptr && count != 0)) {
        return kPackedDecodeFailed;
    }
    reader->SetMemory(source, sourceSize);
    uint32_t written = 0;
    while (written < count) {
        int32_t v = reader->ReadNumber();
        if (v < 0) {
            return kPackedDecodeFailed;
        }
        if (v < 256) {
            output[written++] = symbols[v];
            continue;
        }
        uint32_t distance = uint32_t(v - 256);
        int32_t l = reader->ReadNumber();
        if (l < 0 || distance == 0 || distance > written) {
            return kPackedDecodeFailed;
        }
        uint32_t length = uint32_t(l) + 3;
        if (length > count - written) {
            return kPackedDecodeFailed; // would run past the entry
        }
        for (uint32_t i = 0; i < length; ++i, ++written) {
            output[written] = output[written - distance]; // may overlap: repeats a short pattern
        }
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
