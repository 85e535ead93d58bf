#include "ovgl/packed_decoder.h"

#include <bit>
#include <cstring>
#include <vector>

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
constexpr uint32_t kFastInput = 8; // the stream is loaded a word at a time

// Not under ThreadSanitizer: the clones' resolver runs while the program is loaded, before the
// sanitizer's runtime is up, and its instrumented entry crashes there.
#if defined(__GNUC__) && defined(__x86_64__) && !defined(__clang__) && !defined(__SANITIZE_THREAD__)
#define QV_DECODE_CLONES __attribute__((target_clones("arch=x86-64-v3", "default")))
#else
#define QV_DECODE_CLONES
#endif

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

// The fast loop's state. inv holds the stream inverted from the next token on, so that a prefix
// of ones counts as leading zeros; avail of its bits are counted in, the ones below are the next
// bits again or zeros.
struct FastState {
    uint64_t inv = 0;
    uint32_t avail = 0;
    uint8_t* op;
};

enum class TokenResult { Taken, Longer, Bad };

// In inv a number of k is k - 1 zeros, a one and its k bits inverted: its last 2k bits read as y
// from 2^k to 2^(k+1) - 1, and the number is 3 * 2^k - 3 - y. Inverted bits above this limit start a
// number below 256, a literal.
constexpr uint64_t kLiteralLimit = 0x01FDFFFFFFFFFFFFull;

// x << (twice + 2): the fixed part is shifted first, off the chain, so that only one shift waits
// on the count. The empty asm keeps the compiler from folding the two shifts back into one.
[[gnu::always_inline]] inline uint64_t DropNumber(uint64_t x, uint32_t twice)
{
    uint64_t t = x << 2;
    asm("" : "+r"(t));
    // The mask costs nothing (the shift masks its count anyway) and keeps the counts of bad data,
    // 64 and more, defined until the bit count turns them away.
    return t << (twice & 63);
}

// Twice the count of leading zeros (126 for none: the low bit set spares the test for zero, and
// only corrupt data holds 64 ones, which the bit count turns away either way). Kept apart by an
// empty asm: the compiler would take it back from 2 * count + 2, one step more on the chain from
// one token to the next.
[[gnu::always_inline]] inline uint32_t TwiceOnes(uint64_t x)
{
    uint32_t twice = 2 * uint32_t(std::countl_zero(x | 1));
    asm("" : "+r"(twice));
    return twice;
}

// By twice a number's count of leading zeros in inv (2k - 2 for a number of k bits), 3 * 2^k: less
// the number's bits y it gives the number + 3, a match's length; a distance less one is 260 below
// that. Counts too long for any output give 0, so a distance before the start.
struct NumberBases {
    uint32_t length[64];
    uint32_t distance1[64];
};
constexpr NumberBases kNumberBases = [] {
    NumberBases b{};
    for (uint32_t k = 1; k < kMaxNumberBits; ++k) {
        b.length[2 * k - 2] = 3u << k;
        b.distance1[2 * k - 2] = (3u << k) - 260;
    }
    return b;
}();

// One token from the bits held, while the output has room behind it. A literal fits whenever the
// bits were just topped up (kFresh); any token may be longer than what is left after another one.
// A token taken leaves at least 16 bytes of room (a match that would not is left to the careful
// loop), so the second token of a top-up needs no test of the output's end.
// literals holds each literal's symbol by its bits y. Inlined by force: left out of line it is
// built for the plain processor, outside DecodeFast's clones, and counts its leading bits the slow
// way. Both count, as measured: the steps a token takes and the chain from its bits to the next
// token's (tables that put a load on that chain were slower).
template <bool kFresh>
[[gnu::always_inline]] inline TokenResult FastToken(FastState& s, const uint8_t* literals, uint8_t* output,
                                                    uint8_t* oend)
{
    const uint64_t inv = s.inv;
    const uint32_t twice = TwiceOnes(inv);
    const uint32_t n = twice + 2; // bits of the number
    // The count by the mask: 0 - n shifts right by 64 - n, n being 2..64. The literal is laid out
    // after the match, though as frequent: measured a little faster so.
    if (inv > kLiteralLimit) [[unlikely]] {
        if (twice > 14) {
            __builtin_unreachable(); // at most 16 bits
        }
        if (!kFresh && n > s.avail) {
            return TokenResult::Longer;
        }
        *s.op++ = literals[inv >> ((0u - n) & 63)];
        s.inv = DropNumber(inv, twice);
        s.avail -= n;
        return TokenResult::Taken;
    }
    const uint64_t rest = DropNumber(inv, twice); // the length number
    const uint32_t twice2 = TwiceOnes(rest);
    const uint32_t used = twice + twice2 + 4;
    if (used > s.avail) {
        return TokenResult::Longer; // the careful loop decodes or fails it
    }
    if (twice > 60 || twice2 > 46) {
        __builtin_unreachable(); // both fit in the 63 bits held, the first of 16 bits or more
    }
    const uint32_t n2 = twice2 + 2;
    const uint32_t distance1 = kNumberBases.distance1[twice] - uint32_t(inv >> ((0u - n) & 63));
    const uint32_t length = kNumberBases.length[twice2] - uint32_t(rest >> ((0u - n2) & 63));
    uint8_t* op = s.op;
    // The source's end, op - distance, taken as a signed address: distance1 is below 2^32 and user
    // addresses far below 2^63, so it is exact, and at or before output for a distance of 0 (where
    // distance1 wraps) or one before the start.
    const intptr_t fromEnd = intptr_t(op) - intptr_t(distance1);
    if (fromEnd <= intptr_t(output)) {
        return TokenResult::Bad;
    }
    const uint8_t* from = reinterpret_cast<const uint8_t*>(fromEnd - 1);
    if (distance1 >= 15 && length <= 16) {
        std::memcpy(op, from, 16); // the source ends before op
    } else if (length <= 16 && distance1 + 1 >= length) {
        uint8_t word[16]; // read whole before written: the match may end where it starts
        std::memcpy(word, from, 16);
        std::memcpy(op, word, 16);
    } else if (length <= uint32_t(oend - op) - 16) {
        CopyMatchFast(op, distance1 + 1, length);
    } else {
        return TokenResult::Longer; // near the end: the careful loop copies or refuses it
    }
    s.op = op + length;
    s.inv = DropNumber(rest, twice2);
    s.avail -= used;
    return TokenResult::Taken;
}

// While both ends are far: no bounds checks inside a token, whole-word copies. Decodes from the
// start of the stream and leaves *posOut at the first bit and *opOut at the first byte not taken; false
// on a reference outside the output. Built twice where the processor counts leading bits itself:
// a token's two numbers are two such counts on the decoder's critical path.
QV_DECODE_CLONES bool DecodeFast(const uint8_t* source, uint32_t sourceSize, const uint8_t* symbols, uint8_t* output,
                                 uint32_t count, uint64_t* posOut, uint8_t** opOut)
{
    const uint8_t* const lastLoad = source + (sourceSize - kFastInput); // a word loads at or below
    uint8_t* const oend = output + count;
    uint8_t* const fastEnd = oend - kFastSlack;
    // Each literal's symbol by its bits y, which spares the loop working out the number: a number of
    // k bits reads as y from 2^k to 2^(k+1) - 1 and is 3 * 2^k - 3 - y, so the entries for k bits are
    // the symbols from 2^(k+1) - 3 down. Only the two widest literals, 254 and 255, have 16 bits; the
    // other numbers of 16 bits are matches and have no entry. Built for every entry, in plain runs.
    uint8_t literals[512];
    for (uint32_t first = 2; first < 256; first *= 2) {
        const uint8_t* from = symbols + 2 * first - 3;
        for (uint32_t i = 0; i < first; ++i) {
            literals[first + i] = from[-int32_t(i)];
        }
    }
    literals[510] = symbols[255];
    literals[511] = symbols[254];
    FastState s{0, 0, output};
    const uint8_t* next = source;
    // The bits are topped up without a branch (the word at next shifted in below those held, next
    // moved on by the whole bytes that fitted; a part byte is loaded again), to at least 56, and
    // two tokens taken: most pairs fit, and the second one's start waits on no load.
    while (s.op < fastEnd && next <= lastLoad) {
        s.inv |= ~LoadBE64(next) >> s.avail;
        next += 7 - (s.avail >> 3);
        s.avail |= 56;
        TokenResult r = FastToken<true>(s, literals, output, oend);
        if (r == TokenResult::Taken) {
            r = FastToken<false>(s, literals, output, oend);
            if (r == TokenResult::Longer) {
                continue; // it waits for the next top-up
            }
        }
        if (r == TokenResult::Bad) {
            return false;
        }
        if (r == TokenResult::Longer) {
            break; // a token longer than the bits held: the careful loop takes it
        }
    }
    // The bits counted in but not taken lie just before next.
    *posOut = uint64_t(next - source) * 8 - uint64_t(s.avail);
    *opOut = s.op;
    return true;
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
    uint32_t written = 0;
    if (count > kFastSlack && sourceSize >= kFastInput) {
        uint64_t pos = 0;
        if (!DecodeFast(source, sourceSize, symbols, output, count, &pos, &op)) {
            return kPackedDecodeFailed;
        }
        // Hand the careful loop the stream at the first bit not taken.
        source += pos / 8;
        sourceSize -= uint32_t(pos / 8);
        written = uint32_t(op - output);
        FastBits rest(source, sourceSize);
        if (pos % 8 != 0 && !rest.Skip(int(pos % 8))) {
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

namespace {

// Bits of one number of the packed code: k - 1 ones, a zero and k bits.
uint32_t NumberBits(uint32_t v)
{
    uint32_t k = 1;
    while (v > (2u << k) - 3) {
        ++k;
    }
    return 2 * k;
}

// Symbol order by falling frequency (stable: equal counts keep byte order); index is its inverse.
void OrderSymbols(const uint32_t* freq, uint8_t* order, uint8_t* index)
{
    for (int i = 0; i < 256; ++i) {
        order[i] = uint8_t(i);
    }
    for (int i = 1; i < 256; ++i) {
        uint8_t b = order[i];
        int j = i - 1;
        while (j >= 0 && freq[order[j]] < freq[b]) {
            order[j + 1] = order[j];
            --j;
        }
        order[j + 1] = b;
    }
    for (int i = 0; i < 256; ++i) {
        index[order[i]] = uint8_t(i);
    }
}

// Finds, nearest first, the matches at a position that are longer than every nearer one: each
// length up to the last one found is best taken from the nearest match that reaches it.
class MatchFinder {
public:
    static constexpr uint32_t kMaxLength = 1024; // longer repeats take several tokens
    static constexpr int kMaxCandidates = 512;

    MatchFinder(const uint8_t* input, uint32_t size)
        : m_input(input), m_size(size), m_head(kHashSize, -1), m_previous(size, -1)
    {
    }

    // Fills lengths/distances (ascending) with the matches at pos; returns how many.
    int Find(uint32_t pos, uint32_t* lengths, uint32_t* distances)
    {
        if (pos + 3 > m_size) {
            return 0;
        }
        int found = 0;
        uint32_t best = 2;
        uint32_t limit = m_size - pos < kMaxLength ? m_size - pos : kMaxLength;
        int candidates = 0;
        for (int32_t from = m_head[Hash(pos)]; from >= 0 && candidates < kMaxCandidates;
             from = m_previous[uint32_t(from)], ++candidates) {
            const uint8_t* a = m_input + from;
            const uint8_t* b = m_input + pos;
            if (a[best] != b[best]) {
                continue;
            }
            uint32_t n = 0;
            while (n < limit && a[n] == b[n]) {
                ++n;
            }
            if (n > best) {
                best = n;
                lengths[found] = n;
                distances[found] = pos - uint32_t(from);
                ++found;
                if (n == limit) {
                    break;
                }
            }
        }
        return found;
    }

    // Enters pos into its chain, after Find(pos): a position never matches itself.
    void Insert(uint32_t pos)
    {
        if (pos + 3 > m_size) {
            return;
        }
        uint32_t h = Hash(pos);
        m_previous[pos] = m_head[h];
        m_head[h] = int32_t(pos);
    }

private:
    static constexpr uint32_t kHashBits = 15;
    static constexpr uint32_t kHashSize = 1u << kHashBits;

    uint32_t Hash(uint32_t pos) const
    {
        uint32_t v = uint32_t(m_input[pos]) | uint32_t(m_input[pos + 1]) << 8 | uint32_t(m_input[pos + 2]) << 16;
        return (v * 2654435761u) >> (32 - kHashBits);
    }

    const uint8_t* m_input;
    uint32_t m_size;
    std::vector<int32_t> m_head;
    std::vector<int32_t> m_previous;
};

} // namespace

int EncodePackedStream(const uint8_t* input, uint32_t size, uint8_t* symbolsOut, uint8_t* out, uint32_t outCapacity)
{
    uint32_t freq[256] = {};
    for (uint32_t i = 0; i < size; ++i) {
        ++freq[input[i]];
    }
    uint8_t order[256];
    uint8_t index[256];
    OrderSymbols(freq, order, index);

    // The parse with the fewest tokens, and of those the fewest bits: the decoder's time goes by
    // the token, so a longer match beats a literal even where the literal is shorter.
    struct Step {
        uint64_t cost = ~0ull; // tokens in the high half, bits in the low
        uint32_t length = 0;   // of the token ending here; 1 is a literal
        uint32_t distance = 0;
    };
    std::vector<Step> steps(size_t(size) + 1);
    steps[0].cost = 0;
    MatchFinder finder(input, size);
    uint32_t lengths[MatchFinder::kMaxCandidates];
    uint32_t distances[MatchFinder::kMaxCandidates];
    constexpr uint64_t kToken = 1ull << 32;
    constexpr uint32_t kShortMatch = 64;
    for (uint32_t pos = 0; pos < size; ++pos) {
        const uint64_t here = steps[pos].cost;
        uint64_t literal = here + kToken + NumberBits(index[input[pos]]);
        if (literal < steps[pos + 1].cost) {
            steps[pos + 1] = {literal, 1, 0};
        }
        int found = finder.Find(pos, lengths, distances);
        finder.Insert(pos);
        uint32_t length = 3;
        for (int m = 0; m < found; ++m) {
            uint64_t base = here + kToken + NumberBits(256 + distances[m]);
            for (; length <= lengths[m]; ++length) {
                if (length > kShortMatch && length < lengths[m]) {
                    length = lengths[m]; // inside a long repeat only its whole length is worth a token
                }
                uint64_t cost = base + NumberBits(length - 3);
                if (cost < steps[pos + length].cost) {
                    steps[pos + length] = {cost, length, distances[m]};
                }
            }
        }
    }

    // Back from the end, then the symbols reordered by the literals actually written.
    std::vector<uint32_t> tokens;
    for (uint32_t pos = size; pos > 0; pos -= steps[pos].length) {
        tokens.push_back(pos);
    }
    uint32_t literalFreq[256] = {};
    for (uint32_t end : tokens) {
        if (steps[end].length == 1) {
            ++literalFreq[input[end - 1]];
        }
    }
    OrderSymbols(literalFreq, order, index);
    for (int i = 0; i < 256; ++i) {
        symbolsOut[i] = order[i];
    }
    BitWriter w(out, outCapacity);
    for (size_t t = tokens.size(); t-- > 0;) {
        const Step& s = steps[tokens[t]];
        if (s.length == 1) {
            w.PutNumber(index[input[tokens[t] - 1]]);
        } else {
            w.PutNumber(256 + s.distance);
            w.PutNumber(s.length - 3);
        }
    }
    return w.Finish();
}

} // namespace ovgl
