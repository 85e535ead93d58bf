/*
 * Packs bytes into a stream of commands told apart by their first byte: 1-63 literals to follow,
 * 0x40-0x7F a run of one value, 0x80-0xFF a copy of earlier bytes, 0 the end. The encoder is
 * greedy: at each position it weighs the run starting there against the longest earlier match,
 * flushes the literals waiting before the winner, writes it, and then indexes the bytes it took.
 * CompressResource puts a 16-byte header before that stream.
 */
#include "tools/pack/resource_compressor.h"

#include <algorithm>

#include "host/bytes.h"
#include "tools/pack/pack_writer.h"

namespace qvpack {

namespace {

// The limits follow from the bit fields: 11 bits of distance - 1 reach 2048, four bits of length -
// 3 reach 18, 14 bits of count - 4 reach 16387. Raising one without changing its Emit method would
// spill into the command bits.
constexpr size_t kWindow = 2048;
constexpr size_t kMinMatch = 3;
constexpr size_t kMaxMatch = 18;
constexpr size_t kMinFill = 4;
constexpr size_t kMaxFill = 16387;
constexpr size_t kMaxLiterals = 63;
constexpr int kHashBits = 12;
constexpr int kMaxChain = 128;

uint32_t Hash3(const uint8_t* p)
{
    uint32_t v = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | uint32_t(p[2]);
    return (v * 2654435761u) >> (32 - kHashBits);
}

class CStreamEncoder {
public:
    explicit CStreamEncoder(std::span<const uint8_t> data)
        : m_data(data), m_head(size_t(1) << kHashBits, -1), m_prev(data.size(), -1)
    {
    }

    std::vector<uint8_t> Encode()
    {
        const size_t n = m_data.size();
        size_t i = 0;
        while (i < n) {
            size_t run = RunLength(i);
            size_t matchDistance = 0;
            size_t matchLength = LongestMatch(i, matchDistance);
            size_t taken = 1;
            // On equal lengths the back reference wins: it costs two bytes, a fill three.
            if (run >= kMinFill && run > matchLength) {
                FlushLiterals(i);
                EmitFill(run, m_data[i]);
                taken = run;
            } else if (matchLength >= kMinMatch) {
                FlushLiterals(i);
                EmitBackReference(matchLength, matchDistance);
                taken = matchLength;
            }
            // Indexing comes after the search, so a position never finds itself, and covers the
            // inside of a run or match, so later matches can start there.
            for (size_t k = 0; k < taken; ++k) {
                Insert(i + k);
            }
            i += taken;
            // A single byte stays pending: m_literalStart stands still until a command or the end
            // flushes it.
            if (taken > 1) {
                m_literalStart = i;
            }
        }
        FlushLiterals(n);
        m_out.push_back(0);
        // Gives the buffer away, so an encoder serves for one call.
        return std::move(m_out);
    }

private:
    size_t RunLength(size_t i) const
    {
        size_t end = std::min(m_data.size(), i + kMaxFill);
        size_t j = i + 1;
        while (j < end && m_data[j] == m_data[i]) {
            ++j;
        }
        return j - i;
    }

    // Nearest of the longest matches inside the window; 0 when none reaches three bytes.
    size_t LongestMatch(size_t i, size_t& distance) const
    {
        if (i + kMinMatch > m_data.size()) {
            return 0;
        }
        size_t limit = std::min(kMaxMatch, m_data.size() - i);
        size_t best = 0;
        int32_t p = m_head[Hash3(&m_data[i])];
        for (int chain = 0; p >= 0 && chain < kMaxChain; ++chain, p = m_prev[size_t(p)]) {
            size_t d = i - size_t(p);
            if (d > kWindow) {
                break;
            }
            // The source may run past i into the bytes being matched, so a reader has to copy
            // forwards, byte by byte.
            size_t len = 0;
            while (len < limit && m_data[size_t(p) + len] == m_data[i + len]) {
                ++len;
            }
            if (len > best) {
                best = len;
                distance = d;
                if (best == limit) {
                    break;
                }
            }
        }
        return best >= kMinMatch ? best : 0;
    }

    void Insert(size_t i)
    {
        // The hash reads three bytes, so the last two positions are not indexed.
        if (i + kMinMatch > m_data.size()) {
            return;
        }
        uint32_t h = Hash3(&m_data[i]);
        m_prev[i] = m_head[h];
        m_head[h] = int32_t(i);
    }

    void FlushLiterals(size_t end)
    {
        while (m_literalStart < end) {
            size_t count = std::min(kMaxLiterals, end - m_literalStart);
            m_out.push_back(uint8_t(count));
            m_out.insert(m_out.end(), m_data.begin() + std::ptrdiff_t(m_literalStart),
                         m_data.begin() + std::ptrdiff_t(m_literalStart + count));
            m_literalStart += count;
        }
    }

    void EmitBackReference(size_t length, size_t distance)
    {
        uint32_t d = uint32_t(distance - 1);
        // Length 5 at distance 300: d is 299 (0x12B), giving the bytes 0x91 and 0x2B.
        m_out.push_back(uint8_t(0x80 | (length - kMinMatch) << 3 | d >> 8));
        m_out.push_back(uint8_t(d & 0xFF));
    }

    void EmitFill(size_t count, uint8_t value)
    {
        uint32_t c = uint32_t(count - kMinFill);
        m_out.push_back(uint8_t(0x40 | c >> 8));
        m_out.push_back(uint8_t(c & 0xFF));
        m_out.push_back(value);
    }

    std::span<const uint8_t> m_data;
    std::vector<int32_t> m_head;
    std::vector<int32_t> m_prev;
    std::vector<uint8_t> m_out;
    size_t m_literalStart = 0;
};

} // namespace

std::vector<uint8_t> CompressStream(std::span<const uint8_t> data)
{
    return CStreamEncoder(data).Encode();
}

std::vector<uint8_t> CompressResource(std::span<const uint8_t> data)
{
    std::vector<uint8_t> stream = CompressStream(data);
    std::vector<uint8_t> out(16 + stream.size(), 0);
    // Word 0 carries the stream length for our own tools; readers take only the size at 8.
    host::WriteLE32(out.data() + 0, uint32_t(stream.size()));
    host::WriteLE32(out.data() + 8, uint32_t(data.size()));
    std::copy(stream.begin(), stream.end(), out.begin() + 16);
    return out;
}

} // namespace qvpack
