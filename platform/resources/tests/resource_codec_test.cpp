#include "platform/resources/resource_codec.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tools/pack/resource_compressor.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A stored resource: the 16-byte header with the declared size, then the given stream bytes.
Bytes Stored(uint32_t declaredSize, const Bytes& stream)
{
    Bytes out(16 + stream.size(), 0);
    out[8] = uint8_t(declaredSize);
    out[9] = uint8_t(declaredSize >> 8);
    out[10] = uint8_t(declaredSize >> 16);
    out[11] = uint8_t(declaredSize >> 24);
    std::copy(stream.begin(), stream.end(), out.begin() + 16);
    return out;
}

Bytes Decompress(const Bytes& stored, int64_t* result)
{
    Bytes out(GetStoredResourceSize(stored));
    *result = DecompressResource(stored, out);
    return out;
}

// Deterministic bytes with some structure: words from a small vocabulary and runs of zeros.
Bytes SampleResource(size_t size, uint32_t seed)
{
    static const char* const kWords[] = {"castle ", "river ", "gold ", "\x82\xa0\x82\xa2", "troops ", "\0\0\0\0"};
    Bytes out;
    uint32_t state = seed;
    while (out.size() < size) {
        state = state * 1664525u + 1013904223u;
        const uint32_t pick = state >> 24;
        if (pick < 40) {
            out.push_back(uint8_t(state >> 8));
        } else if (pick < 48) {
            out.insert(out.end(), (state >> 8) & 511, uint8_t(state >> 20));
        } else {
            const char* w = kWords[pick % 6];
            const size_t n = pick % 6 == 5 ? 4 : std::char_traits<char>::length(w);
            out.insert(out.end(), w, w + n);
        }
    }
    out.resize(size);
    return out;
}

TEST(ResourceCodec, DecodesEachCommandKind)
{
    struct Case {
        const char* what;
        Bytes stream;
        Bytes expected;
    };
    const Case cases[] = {
        {"literals then an overlapping back reference",
         {0x03, 0x61, 0x62, 0x63, 0x80, 0x00, 0x00},
         {0x61, 0x62, 0x63, 0x63, 0x63, 0x63}},
        {"shortest fill", {0x40, 0x00, 0x78, 0x00}, Bytes(4, 0x78)},
        {"longest fill", {0x7F, 0xFF, 0x79, 0x00}, Bytes(16387, 0x79)},
        {"longest back reference repeats a pair", {0x02, 0x01, 0x02, 0xF8, 0x01, 0x00}, {1, 2, 1, 2, 1, 2, 1, 2, 1, 2,
                                                                                         1, 2, 1, 2, 1, 2, 1, 2, 1, 2}},
        {"empty stream", {0x00}, {}},
    };
    for (const Case& c : cases) {
        int64_t result = 0;
        Bytes out = Decompress(Stored(uint32_t(c.expected.size()), c.stream), &result);
        EXPECT_EQ(result, int64_t(c.expected.size())) << c.what;
        EXPECT_EQ(out, c.expected) << c.what;
    }
}

// Every literal count and every back-reference length at distances from the length up: the short
// copies go by words of several sizes, so each size class and its edges must give exact bytes.
TEST(ResourceCodec, EveryLiteralCountAndReferenceLengthCopiesExactly)
{
    for (uint32_t count = 1; count <= 63; ++count) {
        Bytes stream{uint8_t(count)}, expected;
        for (uint32_t i = 0; i < count; ++i) {
            stream.push_back(uint8_t(0x30 + i));
            expected.push_back(uint8_t(0x30 + i));
        }
        stream.push_back(0x00);
        int64_t result = 0;
        Bytes out = Decompress(Stored(uint32_t(expected.size()), stream), &result);
        EXPECT_EQ(result, int64_t(expected.size())) << "literal count " << count;
        EXPECT_EQ(out, expected) << "literal count " << count;
    }
    for (uint32_t length = 3; length <= 18; ++length) {
        for (uint32_t distance : {length, length + 1, 16u, 17u, 40u}) {
            if (distance < length) {
                continue;
            }
            Bytes stream{uint8_t(distance)}, expected;
            for (uint32_t i = 0; i < distance; ++i) {
                stream.push_back(uint8_t(0x80 + i));
                expected.push_back(uint8_t(0x80 + i));
            }
            stream.push_back(uint8_t(0x80 | (length - 3) << 3 | (distance - 1) >> 8));
            stream.push_back(uint8_t(distance - 1));
            stream.push_back(0x00);
            for (uint32_t i = 0; i < length; ++i) {
                expected.push_back(expected[expected.size() - distance]);
            }
            // One byte more room than the stream fills: nothing is written past what it produces.
            Bytes out(expected.size() + 1, 0xEE);
            EXPECT_EQ(DecompressResource(Stored(uint32_t(expected.size()), stream), out), int64_t(expected.size()));
            EXPECT_TRUE(std::equal(expected.begin(), expected.end(), out.begin()))
                << "length " << length << " distance " << distance;
            EXPECT_EQ(out.back(), 0xEE) << "length " << length << " distance " << distance;
        }
    }
}

TEST(ResourceCodec, CompressedResourcesDecompressToTheirBytes)
{
    const Bytes inputs[] = {
        {},
        {7},
        Bytes(63, 'a'),
        Bytes(16387 * 2 + 5, 0),
        SampleResource(64, 1),
        SampleResource(5000, 2),
        SampleResource(200000, 3),
    };
    for (const Bytes& input : inputs) {
        Bytes stored = qvpack::CompressResource(input);
        ASSERT_EQ(GetStoredResourceSize(stored), input.size());
        int64_t result = 0;
        EXPECT_EQ(Decompress(stored, &result), input) << "size " << input.size();
        EXPECT_EQ(result, int64_t(input.size()));
    }
    // Noise that defeats every command still fits literal runs.
    Bytes noise(3000);
    uint32_t s = 99;
    for (uint8_t& b : noise) {
        s = s * 1103515245u + 12345u;
        b = uint8_t(s >> 16);
    }
    int64_t result = 0;
    EXPECT_EQ(Decompress(qvpack::CompressResource(noise), &result), noise);
}

TEST(ResourceCodec, CompressorIsDeterministicAndShrinksStructuredData)
{
    const Bytes input = SampleResource(100000, 7);
    const Bytes a = qvpack::CompressResource(input);
    EXPECT_EQ(a, qvpack::CompressResource(input));
    EXPECT_LT(a.size(), input.size() / 2);
}

TEST(ResourceCodec, CorruptStreamsFailWithoutTouchingBytesOutsideTheBuffers)
{
    struct Case {
        const char* what;
        Bytes stored;
        size_t capacity;
    };
    const Case cases[] = {
        {"shorter than the header", Bytes(15, 0), 8},
        {"no end marker", Stored(3, {0x03, 1, 2, 3}), 3},
        {"back reference before the start", Stored(8, {0x01, 9, 0x80, 0x01, 0x00}), 8},
        {"back reference into nothing", Stored(3, {0x80, 0x00, 0x00}), 3},
        {"back reference cut short", Stored(3, {0x01, 9, 0x80}), 3},
        {"back reference past the end of the output", Stored(4, {0x01, 9, 0x80, 0x00, 0x00}), 3},
        {"literals past the stored bytes", Stored(10, {0x0A, 1, 2, 3}), 10},
        {"literals past the end of the output", Stored(2, {0x03, 1, 2, 3, 0x00}), 2},
        {"fill without its byte", Stored(4, {0x40, 0x00}), 4},
        {"fill past the end of the output", Stored(5, {0x40, 0x01, 0x55, 0x00}), 4},
    };
    for (const Case& c : cases) {
        // Guard bytes around the destination; the stored bytes are copied to an exact-size block.
        Bytes area(c.capacity + 32, 0xEE);
        const Bytes input(c.stored);
        int64_t result = DecompressResource(input, std::span<uint8_t>(area.data() + 16, c.capacity));
        EXPECT_EQ(result, -1) << c.what;
        for (size_t i = 0; i < 16; ++i) {
            EXPECT_EQ(area[i], 0xEE) << c.what;
            EXPECT_EQ(area[area.size() - 1 - i], 0xEE) << c.what;
        }
    }
}

TEST(ResourceCodec, ArbitraryStreamsStayInsideTheirBuffers)
{
    // Damaged copies of a real stream and plain noise: any result, but never a write past the
    // capacity (the sanitizer build watches the reads).
    const Bytes good = qvpack::CompressResource(SampleResource(4000, 5));
    uint32_t state = 2024;
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    for (int round = 0; round < 3000; ++round) {
        Bytes stored;
        if (round % 2 == 0) {
            stored = good;
            for (int k = 0; k < 1 + round % 7; ++k) {
                stored[16 + next() % (stored.size() - 16)] = uint8_t(next());
            }
            stored.resize(16 + next() % (stored.size() - 16));
        } else {
            stored.resize(16 + next() % 64);
            for (uint8_t& b : stored) {
                b = uint8_t(next());
            }
        }
        const size_t capacity = next() % 5000;
        Bytes area(capacity + 32, 0xEE);
        const int64_t result = DecompressResource(stored, std::span<uint8_t>(area.data() + 16, capacity));
        ASSERT_LE(result, int64_t(capacity));
        for (size_t i = 0; i < 16; ++i) {
            ASSERT_EQ(area[i], 0xEE) << round;
            ASSERT_EQ(area[area.size() - 1 - i], 0xEE) << round;
        }
    }
}

// The stream's commands one at a time, every bound tested: the reference for the fast loop.
int64_t ModelDecompress(const Bytes& stored, uint8_t* out, size_t capacity)
{
    if (stored.size() < 16) {
        return -1;
    }
    size_t ip = 16, op = 0;
    for (;;) {
        if (ip >= stored.size()) {
            return -1;
        }
        const uint8_t c = stored[ip++];
        if (c == 0) {
            return int64_t(op);
        }
        if (c & 0x80) {
            if (ip >= stored.size()) {
                return -1;
            }
            const size_t length = ((c >> 3) & 15u) + 3, distance = (size_t(c & 7u) << 8 | stored[ip++]) + 1;
            if (distance > op || length > capacity - op) {
                return -1;
            }
            for (size_t k = 0; k < length; ++k, ++op) {
                out[op] = out[op - distance];
            }
        } else if (c & 0x40) {
            if (stored.size() - ip < 2) {
                return -1;
            }
            const size_t count = (size_t(c & 63u) << 8 | stored[ip]) + 4;
            if (count > capacity - op) {
                return -1;
            }
            std::fill(out + op, out + op + count, stored[ip + 1]);
            ip += 2;
            op += count;
        } else {
            if (c > stored.size() - ip || c > capacity - op) {
                return -1;
            }
            std::copy(stored.begin() + long(ip), stored.begin() + long(ip + c), out + op);
            ip += c;
            op += c;
        }
    }
}

// Long streams of every command kind, so most commands are taken by the fast loop and the last
// ones by the careful one: every match length and a spread of distances (overlapping ones among
// them), short and long fills, every literal count; some streams with a far reference or a long
// fill in the middle (bad where they reach before the start or past the end). Result and bytes as
// the model gives them, and nothing written past the declared size, even where the destination
// is larger.
TEST(ResourceCodec, TheFastLoopAgreesWithTheModelOnLongStreams)
{
    uint32_t state = 77;
    auto next = [&state](uint32_t n) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % n;
    };
    for (int round = 0; round < 400; ++round) {
        Bytes stream;
        size_t made = 0;
        const int commands = 20 + int(next(300));
        const int badAt = round % 5 == 4 ? int(next(uint32_t(commands))) : -1;
        for (int k = 0; k < commands; ++k) {
            const uint32_t kind = next(3);
            if (k == badAt) {
                if (next(2) == 0) {
                    stream.push_back(uint8_t(0x80 | 7)); // 3 bytes from 2,048 back: before the start
                    stream.push_back(0xFF);
                    made = 1u << 30;
                } else {
                    stream.push_back(uint8_t(0x40 | 63)); // a fill longer than any destination here
                    stream.push_back(0xFF);
                    stream.push_back(0x11);
                    made = 1u << 30;
                }
                continue;
            }
            if (kind == 0 || made < 20) {
                const uint32_t count = 1 + next(63);
                stream.push_back(uint8_t(count));
                for (uint32_t i = 0; i < count; ++i) {
                    stream.push_back(uint8_t(next(256)));
                }
                made += count;
            } else if (kind == 1) {
                const uint32_t length = 3 + next(16);
                const uint32_t spread[] = {1, 2, 3, 7, 15, 16, 17, 31, 32, 33, 100, 2048};
                uint32_t distance = next(2) == 0 ? spread[next(12)] : 1 + next(uint32_t(std::min<size_t>(made, 2048)));
                distance = std::min<uint32_t>(distance, uint32_t(made));
                stream.push_back(uint8_t(0x80 | (length - 3) << 3 | (distance - 1) >> 8));
                stream.push_back(uint8_t(distance - 1));
                made += length;
            } else {
                const uint32_t count = next(4) == 0 ? 4 + next(2000) : 4 + next(40);
                stream.push_back(uint8_t(0x40 | (count - 4) >> 8));
                stream.push_back(uint8_t(count - 4));
                stream.push_back(uint8_t(next(256)));
                made += count;
            }
        }
        stream.push_back(0x00);
        const uint32_t declared = made < (1u << 30) ? uint32_t(made) : 60000;
        const Bytes stored = Stored(declared, stream);
        const size_t capacity = declared + (round % 3 == 0 ? 100 : 0);
        Bytes want(capacity + 16, 0xEE), got(capacity + 16, 0xEE);
        const int64_t wantResult = ModelDecompress(stored, want.data(), std::min<size_t>(capacity, declared + 100));
        const int64_t gotResult = DecompressResource(stored, std::span<uint8_t>(got.data(), capacity));
        ASSERT_EQ(gotResult, wantResult) << "round " << round;
        if (wantResult >= 0) {
            ASSERT_TRUE(std::equal(want.begin(), want.begin() + wantResult, got.begin())) << "round " << round;
        }
        // Below the declared size a stream that ends early may leave words it ran past; above it
        // nothing but what the commands write, as the model writes it (good or bad).
        for (size_t i = std::min<size_t>(declared, capacity); i < got.size(); ++i) {
            ASSERT_EQ(got[i], want[i]) << "round " << round << ": written past the declared size at " << i;
        }
    }
}

} // namespace
