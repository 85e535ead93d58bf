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

    // Drops n (below 8) bits, where the fast loop stopped inside a byte.
    bool Skip(int n)
    {
        Refill();
        if (m_bits < n) {
            return false;
        }
        m_buffer <<= n;
        m_bits -= n;
        return true;
    }

private:
    const uint8_t* m_next;
    const uint8_t* m_end;
    uint64_t m_buffer = 0;
    int m_bits = 0;
};

// Copies length bytes from distance back; the two may overlap, which repeats the last distance
// bytes. Writes nothing past the match: the careful copy near the end of the output.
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

// Token by token with every bound checked: the stream's end, and the last bytes of the output.
int DecodeCarefully(FastBits& bits, const uint8_t* symbols, uint8_t* output, uint32_t written, uint32_t count)
{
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

// The fast loop may write this far past what a token produces; it stops this far before the end.
constexpr uint32_t kFastSlack = 32;
constexpr uint32_t kFastInput = 8; // one word refill per token

// Up to three literal numbers (prefix at most 5 ones, so values 0..125) read from the top 12 bits
// of the stream at once: count in bits 0-1, bits used in 2-5, the values from bit 6 in 7-bit fields.
constexpr int kLiteralTableBits = 12;

constexpr uint32_t LiteralTableEntry(uint32_t index)
{
    uint32_t used = 0, count = 0, values = 0;
    while (count < 3) {
        uint32_t ones = 0;
        while (used + ones < kLiteralTableBits && ((index >> (kLiteralTableBits - 1 - used - ones)) & 1u) != 0) {
            ++ones;
        }
        uint32_t k = ones + 1;
        if (used + 2 * k > kLiteralTableBits) {
            break;
        }
        uint32_t r = (index >> (kLiteralTableBits - used - 2 * k)) & ((1u << k) - 1);
        values |= ((1u << k) - 2 + r) << (7 * count);
        ++count;
        used += 2 * k;
    }
    return count | used << 2 | values << 6;
}

struct LiteralTable {
    uint32_t entries[1u << kLiteralTableBits];
};

constexpr LiteralTable MakeLiteralTable()
{
    LiteralTable t{};
    for (uint32_t i = 0; i < (1u << kLiteralTableBits); ++i) {
        t.entries[i] = LiteralTableEntry(i);
    }
    return t;
}

constexpr LiteralTable kLiteralTable = MakeLiteralTable();

static_assert(std::endian::native == std::endian::little, "the pattern word below is spread by shifts");

inline uint64_t LoadBE64(const uint8_t* p)
{
    uint64_t word;
    std::memcpy(&word, p, 8);
    return __builtin_bswap64(word);
}

// A match with room behind it: whole 16- or 8-byte words, the last one running past the match
// into output that later tokens write again.
inline void CopyMatchFast(uint8_t* dst, uint32_t distance, uint32_t length)
{
    uint8_t* end = dst + length;
    if (distance >= 16) {
        const uint8_t* src = dst - distance;
        do {
            std::memcpy(dst, src, 16);
            dst += 16;
            src += 16;
        } while (dst < end);
        return;
    }
    uint32_t step = distance;
    if (distance < 8) {
        // The first word by the pattern's period, spread through a register; after it the period
        // rounded up to at least 8 lets the rest go by words.
        uint64_t pattern;
        std::memcpy(&pattern, dst - distance, 8);
        pattern &= ~0ull >> (64 - 8 * distance);
        pattern |= pattern << (8 * distance);
        if (distance < 4) {
            pattern |= pattern << (16 * distance);
            if (distance < 2) {
                pattern |= pattern << 32;
            }
        }
        std::memcpy(dst, &pattern, 8);
        dst += 8;
        static constexpr uint8_t kWidePeriod[8] = {0, 8, 8, 9, 8, 10, 12, 14};
        step = kWidePeriod[distance];
    }
    while (dst < end) {
        std::memcpy(dst, dst - step, 8);
        dst += 8;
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
    uint8_t* op = output;
    uint8_t* const oend = output + count;
    uint32_t written = 0;

    // While both ends are far: no bounds checks inside a token, whole-word copies.
    if (count > kFastSlack && sourceSize >= kFastInput) {
        const uint8_t* next = source;
        const uint8_t* const inFastEnd = source + sourceSize - kFastInput;
        uint8_t* const fastEnd = oend - kFastSlack;
        uint64_t buf = 0;
        int bits = 0;
        while (op < fastEnd && next <= inFastEnd) {
            buf |= LoadBE64(next) >> bits;
            next += (63 - bits) >> 3;
            bits |= 56;
            uint32_t e = kLiteralTable.entries[buf >> (64 - kLiteralTableBits)];
            if ((e & 3u) != 0) {
                op[0] = symbols[(e >> 6) & 127u];
                op[1] = symbols[(e >> 13) & 127u];
                op[2] = symbols[(e >> 20) & 127u];
                op += e & 3u;
                uint32_t used = (e >> 2) & 15u;
                buf <<= used;
                bits -= int(used);
                continue;
            }
            // One number of at most 13 prefix bits (distances below 8,190) and a length of at most
            // 14 fit the 56 bits; longer ones go to the careful loop before anything is taken.
            int ones = std::countl_one(buf);
            if (ones > 12) {
                break;
            }
            int k = ones + 1;
            uint32_t v = (1u << k) - 2 + uint32_t((buf << k) >> (64 - k));
            if (v < 256) {
                buf <<= 2 * k;
                bits -= 2 * k;
                *op++ = symbols[v];
                continue;
            }
            uint64_t rest = buf << (2 * k);
            int ones2 = std::countl_one(rest);
            if (ones2 > 13) {
                break;
            }
            int k2 = ones2 + 1;
            uint32_t length = (1u << k2) + 1 + uint32_t((rest << k2) >> (64 - k2));
            buf = rest << (2 * k2);
            bits -= 2 * (k + k2);
            uint32_t distance = v - 256;
            if (distance == 0 || distance > uint32_t(op - output)) {
                return kPackedDecodeFailed;
            }
            if (length <= uint32_t(oend - op) - 16) {
                CopyMatchFast(op, distance, length);
            } else if (length <= uint32_t(oend - op)) {
                CopyMatch(op, distance, length);
            } else {
                return kPackedDecodeFailed; // would run past the entry
            }
            op += length;
        }
        // Hand the careful loop the stream at the first bit not taken.
        uint32_t taken = uint32_t(next - source) * 8 - uint32_t(bits);
        source += taken / 8;
        sourceSize -= taken / 8;
        written = uint32_t(op - output);
        FastBits rest(source, sourceSize);
        if (taken % 8 != 0 && !rest.Skip(int(taken % 8))) {
            return kPackedDecodeFailed;
        }
        return DecodeCarefully(rest, symbols, output, written, count);
    }
    FastBits bits(source, sourceSize);
    return DecodeCarefully(bits, symbols, output, written, count);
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
