#include "ovgl/packed_decoder.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

using namespace ovgl;

namespace {

// Bits written as text, most significant first, padded with zeros.
std::vector<uint8_t> Bits(const std::string& bits)
{
    std::vector<uint8_t> out((bits.size() + 7) / 8, 0);
    for (size_t i = 0; i < bits.size(); ++i) {
        if (bits[i] == '1') {
            out[i / 8] |= uint8_t(0x80 >> (i % 8));
        }
    }
    return out;
}

struct Symbols {
    uint8_t table[256];
    Symbols()
    {
        for (int i = 0; i < 256; ++i) {
            table[i] = uint8_t('A' + i % 26);
        }
    }
};

} // namespace

TEST(PackedBitReaderTest, NumbersOfTheVariableLengthCode)
{
    struct Case {
        const char* bits;
        int32_t value;
    };
    const Case cases[] = {
        {"00", 0}, {"01", 1}, {"1000", 2}, {"1011", 5}, {"110000", 6}, {"110111", 13}, {"11100000", 14},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> data = Bits(c.bits);
        PackedBitReader r;
        r.SetMemory(data.data(), uint32_t(data.size()));
        EXPECT_EQ(r.ReadNumber(), c.value) << c.bits;
    }
    PackedBitReader r;
    std::vector<uint8_t> data = Bits("10110000");
    r.SetMemory(data.data(), 1);
    EXPECT_EQ(r.ReadBits(0), 0);
    EXPECT_EQ(r.ReadBits(3), 5);
    EXPECT_EQ(r.ReadBits(5), 16);
    EXPECT_EQ(r.ReadBits(1), -1); // the data ended
}

TEST(PackedDecoderTest, SymbolsAndBackReferences)
{
    Symbols s;
    uint8_t out[8] = {};
    // 0 0 -> symbols[0]; 0 1 -> symbols[1]
    std::vector<uint8_t> two = Bits("0001");
    PackedBitReader r;
    ASSERT_EQ(DecodePackedStream(two.data(), uint32_t(two.size()), &r, s.table, out, 2), 2);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 2), "AB");

    // symbols[1], then 257 (one back) with length number 0 (3 bytes): the last byte three more times.
    // 257 = 254 + 3 with k = 8: seven ones, a zero, then 3 in eight bits.
    std::vector<uint8_t> rep = Bits("01"
                                    "11111110"
                                    "00000011"
                                    "00");
    std::memset(out, 0, sizeof out);
    ASSERT_EQ(DecodePackedStream(rep.data(), uint32_t(rep.size()), &r, s.table, out, 4), 4);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 4), "BBBB");

    EXPECT_EQ(DecodePackedStream(rep.data(), 0, &r, s.table, out, 0), 0); // nothing wanted
}

TEST(PackedDecoderTest, TruncatedOrCorruptDataFailsWithoutOverrun)
{
    Symbols s;
    struct Case {
        const char* name;
        std::string bits;
        uint32_t count;
    };
    const Case cases[] = {
        {"ends inside a prefix", "1111", 1},
        {"ends inside the number", "111111110", 1}, // nine bits wanted, seven left
        {"ends before count", "0001", 5},
        {"empty source", "", 1},
        {"reference before the start",
         "11111110"
         "00000011"
         "00",
         4}, // 257 with nothing written
        {"distance zero",
         "01"
         "11111110"
         "00000010"
         "00",
         4}, // 256
        {"longer than wanted",
         "01"
         "11111110"
         "00000011"
         "110111",
         4}, // 16 bytes for 3 left
        {"prefix of all ones", std::string(64, '1'), 1},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> data = Bits(c.bits);
        std::vector<uint8_t> out(c.count + 8, 0xEE);
        PackedBitReader r;
        EXPECT_EQ(DecodePackedStream(data.data(), uint32_t(data.size()), &r, s.table, out.data(), c.count),
                  kPackedDecodeFailed)
            << c.name;
        for (size_t i = c.count; i < out.size(); ++i) {
            EXPECT_EQ(out[i], 0xEE) << c.name << " wrote past count";
        }
    }
}

TEST(PackedDecoderTest, OurPackerRoundTrips)
{
    std::vector<std::string> inputs = {"", "a", "abcabcabcabcabcabc", std::string(10000, 'z')};
    std::string text;
    uint32_t state = 99;
    for (int i = 0; i < 20000; ++i) {
        state = state * 1103515245u + 12345u;
        text.push_back(char("etaoin shrdlu"[(state >> 16) % 13]));
    }
    inputs.push_back(text);
    for (const std::string& in : inputs) {
        std::vector<uint8_t> packed(in.size() * 2 + 64);
        uint8_t symbols[256];
        int size = EncodePackedStream(reinterpret_cast<const uint8_t*>(in.data()), uint32_t(in.size()), symbols,
                                      packed.data(), uint32_t(packed.size()));
        ASSERT_GE(size, 0);
        std::vector<uint8_t> out(in.size());
        PackedBitReader r;
        ASSERT_EQ(DecodePackedStream(packed.data(), uint32_t(size), &r, symbols, out.data(), uint32_t(out.size())),
                  int(in.size()));
        EXPECT_EQ(std::string(out.begin(), out.end()), in);
        if (in.size() > 1000) {
            EXPECT_LT(size_t(size), in.size());
            // Cut anywhere: the decoder fails cleanly.
            ASSERT_EQ(
                DecodePackedStream(packed.data(), uint32_t(size / 2), &r, symbols, out.data(), uint32_t(out.size())),
                kPackedDecodeFailed);
        }
    }
}

TEST(PackedBitReaderTest, FileSourceIsReadInBlocks)
{
    std::vector<uint8_t> data(10000);
    for (size_t i = 0; i < data.size(); ++i) {
        data[i] = uint8_t(i);
    }
    struct Source {
        std::vector<uint8_t>* data;
        size_t pos = 0;
        int calls = 0;
    } src{&data};
    auto read = [](void* ctx, uint8_t* buf, int cap) -> int {
        Source* s = static_cast<Source*>(ctx);
        ++s->calls;
        size_t n = std::min(size_t(cap), s->data->size() - s->pos);
        std::memcpy(buf, s->data->data() + s->pos, n);
        s->pos += n;
        return int(n);
    };
    PackedBitReader r;
    r.SetFile(read, &src);
    for (size_t i = 0; i < data.size(); ++i) {
        ASSERT_EQ(r.ReadBits(8), int32_t(uint8_t(i))) << i;
    }
    EXPECT_EQ(r.ReadBits(1), -1);
    EXPECT_EQ(src.calls, 4); // three blocks of 4,096 and the empty one
}

// Repeats of every short period, at lengths around the word sizes: the overlapping copies.
TEST(PackedDecoderTest, RepeatsOfEveryPeriodRoundTrip)
{
    for (uint32_t period = 1; period <= 18; ++period) {
        for (uint32_t length : {3u, 7u, 8u, 9u, 15u, 16u, 17u, 31u, 40u, 300u}) {
            std::vector<uint8_t> in;
            for (uint32_t i = 0; i < period; ++i) {
                in.push_back(uint8_t('a' + i));
            }
            for (uint32_t i = 0; i < length; ++i) {
                in.push_back(in[i]);
            }
            in.push_back('!');
            std::vector<uint8_t> packed(in.size() * 2 + 64);
            uint8_t symbols[256];
            int size =
                EncodePackedStream(in.data(), uint32_t(in.size()), symbols, packed.data(), uint32_t(packed.size()));
            ASSERT_GE(size, 0);
            std::vector<uint8_t> out(in.size() + 8, 0xEE);
            PackedBitReader r;
            ASSERT_EQ(DecodePackedStream(packed.data(), uint32_t(size), &r, symbols, out.data(), uint32_t(in.size())),
                      int(in.size()));
            EXPECT_TRUE(std::equal(in.begin(), in.end(), out.begin())) << "period " << period << " length " << length;
            EXPECT_EQ(out[in.size()], 0xEE) << "period " << period << " length " << length;
        }
    }
}

namespace {

// The decoder as the packed code defines it: one number at a time through PackedBitReader, matches
// copied byte by byte. The fast decoder must agree with it on every stream, good or bad.
int ModelDecode(const std::vector<uint8_t>& source, const uint8_t* symbols, uint8_t* out, uint32_t count)
{
    PackedBitReader r;
    r.SetMemory(source.data(), uint32_t(source.size()));
    uint32_t written = 0;
    while (written < count) {
        int32_t v = r.ReadNumber();
        if (v < 0) {
            return kPackedDecodeFailed;
        }
        if (v < 256) {
            out[written++] = symbols[v];
            continue;
        }
        uint32_t distance = uint32_t(v - 256);
        int32_t l = r.ReadNumber();
        if (l < 0 || distance == 0 || distance > written || uint32_t(l) + 3 > count - written) {
            return kPackedDecodeFailed;
        }
        for (uint32_t i = 0; i < uint32_t(l) + 3; ++i, ++written) {
            out[written] = out[written - distance];
        }
    }
    return int(written);
}

// Bits of the packed code straight from numbers, so that streams our packer never writes (any
// distance, any length, bad references) can be made.
class NumberWriter {
public:
    void Number(uint32_t v)
    {
        int k = 1;
        while (v > (2u << k) - 3) {
            ++k;
        }
        for (int i = 0; i < k - 1; ++i) {
            Bit(1);
        }
        Bit(0);
        for (int i = k - 1; i >= 0; --i) {
            Bit(((v - ((1u << k) - 2)) >> i) & 1u);
        }
    }
    void Bit(uint32_t b)
    {
        if (m_used % 8 == 0) {
            m_bytes.push_back(0);
        }
        m_bytes.back() |= uint8_t(b << (7 - m_used % 8));
        ++m_used;
    }
    const std::vector<uint8_t>& Bytes() const { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
    size_t m_used = 0;
};

// The stream through the model and through DecodePackedStream, each into a buffer with guard bytes
// past count: the model gives expected, and the decoder the same result, the same bytes when good
// and nothing past count.
::testing::AssertionResult AgreesWithTheModel(const std::vector<uint8_t>& stream, const uint8_t* symbols,
                                              uint32_t count, int expected)
{
    std::vector<uint8_t> want(count + 16, 0xEE), got(count + 16, 0xEE);
    const int wantResult = ModelDecode(stream, symbols, want.data(), count);
    if (wantResult != expected) {
        return ::testing::AssertionFailure() << "the model gives " << wantResult << ", not " << expected;
    }
    PackedBitReader r;
    const int gotResult = DecodePackedStream(stream.data(), uint32_t(stream.size()), &r, symbols, got.data(), count);
    if (gotResult != wantResult) {
        return ::testing::AssertionFailure() << "decoded " << gotResult << ", the model " << wantResult;
    }
    if (wantResult >= 0 && !std::equal(want.begin(), want.begin() + count, got.begin())) {
        return ::testing::AssertionFailure() << "the bytes differ from the model's";
    }
    for (size_t i = count; i < got.size(); ++i) {
        if (got[i] != 0xEE) {
            return ::testing::AssertionFailure() << "wrote past count at " << i;
        }
    }
    return ::testing::AssertionSuccess();
}

struct StreamCase {
    const char* name;
    uint32_t maxDistance; // matches reach at most this far back
    uint32_t maxLength;
    uint32_t badEvery; // every n-th match refers before the start (0: never)
};

} // namespace

// Random streams of literals and matches of every distance and length class, decoded whole, with
// count cut short, and with the source cut: the result, the bytes and the bytes past count agree
// with the model.
TEST(PackedDecoderTest, FastPathAgreesWithTheModelOnRandomStreams)
{
    const StreamCase cases[] = {
        {"short periods", 15, 40, 0},
        {"text-like", 4096, 20, 0},
        {"long runs", 64, 2000, 0},
        {"far references", 20000, 300, 0},
        {"a bad reference now and then", 300, 30, 37},
    };
    uint8_t symbols[256];
    for (int i = 0; i < 256; ++i) {
        symbols[i] = uint8_t(255 - i);
    }
    uint32_t state = 12345;
    auto next = [&state](uint32_t n) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % n;
    };
    for (const StreamCase& c : cases) {
        for (int round = 0; round < 20; ++round) {
            NumberWriter w;
            uint32_t total = 0, matches = 0;
            while (total < 30000) {
                if (total == 0 || next(3) == 0) {
                    uint32_t v = next(4) == 0 ? next(256) : next(14); // mostly short codes
                    w.Number(v);
                    total += 1;
                    continue;
                }
                uint32_t reach = total < c.maxDistance ? total : c.maxDistance;
                uint32_t distance = next(4) == 0 ? 1 + next(reach < 8 ? reach : 8) : 1 + next(reach);
                if (c.badEvery != 0 && ++matches % c.badEvery == 0) {
                    distance = total + 1 + next(5);
                }
                uint32_t length = 3 + (next(3) == 0 ? next(c.maxLength) : next(14));
                w.Number(256 + distance);
                w.Number(length - 3);
                total += length;
            }
            const std::vector<uint8_t>& bytes = w.Bytes();
            for (uint32_t count : {total, total / 2 + 1, total - 1, 40u, 33u, 31u}) {
                for (size_t cut : {bytes.size(), bytes.size() - 1, bytes.size() * 2 / 3, size_t(9), size_t(7)}) {
                    std::vector<uint8_t> source(bytes.begin(), bytes.begin() + std::ptrdiff_t(cut));
                    std::vector<uint8_t> want(count + 16, 0xEE), got(count + 16, 0xEE);
                    int wantResult = ModelDecode(source, symbols, want.data(), count);
                    PackedBitReader r;
                    int gotResult =
                        DecodePackedStream(source.data(), uint32_t(source.size()), &r, symbols, got.data(), count);
                    ASSERT_EQ(gotResult, wantResult)
                        << c.name << " round " << round << " count " << count << " cut " << cut;
                    if (wantResult >= 0) {
                        ASSERT_TRUE(std::equal(want.begin(), want.begin() + count, got.begin()))
                            << c.name << " round " << round << " count " << count;
                    }
                    for (size_t i = count; i < got.size(); ++i) {
                        ASSERT_EQ(got[i], 0xEE) << c.name << " wrote past count";
                    }
                }
            }
        }
    }
}

// A repeat far behind is still one run of matches: the packer looks back over the whole input.
TEST(PackedDecoderTest, OurPackerFindsRepeatsFarBack)
{
    auto pack = [](const std::vector<uint8_t>& in) {
        std::vector<uint8_t> packed(in.size() * 2 + 64);
        uint8_t symbols[256];
        int size = EncodePackedStream(in.data(), uint32_t(in.size()), symbols, packed.data(), uint32_t(packed.size()));
        std::vector<uint8_t> out(in.size());
        PackedBitReader r;
        EXPECT_EQ(DecodePackedStream(packed.data(), uint32_t(size), &r, symbols, out.data(), uint32_t(out.size())),
                  int(in.size()));
        EXPECT_EQ(out, in);
        return size;
    };
    uint32_t state = 5;
    auto noise = [&state](size_t n) {
        std::vector<uint8_t> v;
        for (size_t i = 0; i < n; ++i) {
            state = state * 1664525u + 1013904223u;
            v.push_back(uint8_t(state >> 24));
        }
        return v;
    };
    std::vector<uint8_t> block = noise(3000);
    std::vector<uint8_t> once = block;
    std::vector<uint8_t> between = noise(12000);
    once.insert(once.end(), between.begin(), between.end());
    std::vector<uint8_t> twice = once;
    twice.insert(twice.end(), block.begin(), block.end());
    EXPECT_LT(pack(twice) - pack(once), 32); // three tokens of at most 1,024 bytes, not 3,000 literals
}

// Numbers too long for the fast loop's word: it hands the token to the careful loop, which
// decodes it when it is good and fails when it points outside the output.
TEST(PackedDecoderTest, TokensLongerThanAWordAreHandedOn)
{
    uint8_t symbols[256];
    for (int i = 0; i < 256; ++i) {
        symbols[i] = uint8_t(i * 7);
    }
    constexpr uint32_t kLead = 5000;
    constexpr uint32_t kLength = 3000000; // with the distance, a token of 66 bits
    NumberWriter good;
    for (uint32_t i = 0; i < kLead; ++i) {
        good.Number(i % 200);
    }
    good.Number(256 + kLead);
    good.Number(kLength - 3);
    good.Number(9);
    NumberWriter bad;
    for (uint32_t i = 0; i < 40; ++i) {
        bad.Number(i);
    }
    bad.Number(256 + (1u << 20)); // far before the start
    bad.Number(kLength - 3);
    const uint32_t count = kLead + kLength + 1;
    std::vector<uint8_t> want(count), got(count + 16, 0xEE);
    ASSERT_EQ(ModelDecode(good.Bytes(), symbols, want.data(), count), int(count));
    PackedBitReader r;
    ASSERT_EQ(DecodePackedStream(good.Bytes().data(), uint32_t(good.Bytes().size()), &r, symbols, got.data(), count),
              int(count));
    EXPECT_TRUE(std::equal(want.begin(), want.end(), got.begin()));
    EXPECT_EQ(got[count], 0xEE);
    EXPECT_EQ(DecodePackedStream(bad.Bytes().data(), uint32_t(bad.Bytes().size()), &r, symbols, got.data(), count),
              kPackedDecodeFailed);
}

// Tokens that do not fit in what is left of the word, and prefixes too long for a number, at every
// place of the fast stretch (the first or the second token after the bits are topped up): the
// result and the bytes agree with the model.
TEST(PackedDecoderTest, LongAndBadTokensInsideTheFastStretchAgreeWithTheModel)
{
    uint8_t symbols[256];
    for (int i = 0; i < 256; ++i) {
        symbols[i] = uint8_t(i ^ 0x5A);
    }
    struct Case {
        const char* name;
        uint32_t (*tail)(NumberWriter&); // writes the tokens; the bytes they make when good, else 0
    };
    const Case cases[] = {
        {"a prefix of 30 ones",
         [](NumberWriter& w) {
             for (int i = 0; i < 30; ++i) {
                 w.Bit(1);
             }
             w.Bit(0);
             return 0u;
         }},
        {"more ones than a word holds: the bits held are all ones",
         [](NumberWriter& w) {
             for (int i = 0; i < 80; ++i) {
                 w.Bit(1);
             }
             return 0u;
         }},
        {"a distance of 29 ones, far before the start",
         [](NumberWriter& w) {
             w.Number(256 + (1u << 30));
             w.Number(0);
             return 0u;
         }},
        {"a length number too long",
         [](NumberWriter& w) {
             w.Number(256 + 1);
             for (int i = 0; i < 31; ++i) {
                 w.Bit(1);
             }
             return 0u;
         }},
        {"a long match, the longest literals, then a reference beyond everything",
         [](NumberWriter& w) {
             w.Number(256 + 40);
             w.Number(9000);
             w.Number(255);
             w.Number(254);
             w.Number(256 + 3000000);
             w.Number(1);
             return 0u;
         }},
        {"a 46-bit match then a 16-bit literal",
         [](NumberWriter& w) {
             w.Number(256 + 5000);
             w.Number(3000);
             w.Number(255);
             for (int i = 0; i < 200; ++i) {
                 w.Number(uint32_t(i % 3));
             }
             return 3003u + 1 + 200;
         }},
        {"distance 0 just past the literals' limit",
         [](NumberWriter& w) {
             w.Number(256);
             w.Number(0);
             return 0u;
         }},
        {"numbers either side of each length step: the last literals, the first and last distances of 8 and 9 bits",
         [](NumberWriter& w) {
             w.Number(253);
             w.Number(254);
             w.Number(255);
             w.Number(256 + 1);
             w.Number(0);
             w.Number(509); // the last number of 8 bits
             w.Number(2);
             w.Number(510); // the first of 9
             w.Number(5);
             w.Number(256 + 4000);
             w.Number(13);
             return 3u + 3 + 5 + 8 + 16;
         }},
        {"a distance of 28 ones, the longest the fast loop reads, before the start",
         [](NumberWriter& w) {
             w.Number(256 + (1u << 29));
             w.Number(0);
             return 0u;
         }},
        {"two 50-bit matches",
         [](NumberWriter& w) {
             w.Number(256 + 4900);
             w.Number(4000);
             w.Number(256 + 4999);
             w.Number(4001);
             return 4003u + 4004;
         }},
    };
    for (const Case& c : cases) {
        for (uint32_t lead = 5000; lead < 5012; ++lead) {
            NumberWriter w;
            for (uint32_t i = 0; i < lead; ++i) {
                w.Number(i % 13 == 0 ? 250 : i % 7); // mostly short literals, a long one now and then
            }
            const uint32_t made = c.tail(w);
            for (int i = 0; i < 64; ++i) {
                w.Number(0);
            }
            const uint32_t count = made != 0 ? lead + made + 64 : lead + 20000;
            ASSERT_TRUE(AgreesWithTheModel(w.Bytes(), symbols, count, made != 0 ? int(count) : kPackedDecodeFailed))
                << c.name << " after " << lead;
        }
    }
}

// Matches at the edges of what the fast loop checks and copies: from the first byte written and
// from one before it, and either side of the distances and lengths the single 16-byte copy takes,
// first and second after the bits are topped up.
TEST(PackedDecoderTest, MatchesAtTheEdgesOfTheFastCopiesAgreeWithTheModel)
{
    uint8_t symbols[256];
    for (int i = 0; i < 256; ++i) {
        symbols[i] = uint8_t(i * 13 + 1);
    }
    struct Case {
        const char* name;
        bool fromStart;    // the distance is all written so far, plus distance
        uint32_t distance; // else the distance itself
        uint32_t length;
        bool good;
    };
    const Case cases[] = {
        {"from the first byte", true, 0, 5, true},        {"from one byte before the first", true, 1, 5, false},
        {"from the first byte, long", true, 0, 40, true}, {"distance 16, length 16", false, 16, 16, true},
        {"distance 16, length 17", false, 16, 17, true},  {"distance 15, length 15", false, 15, 15, true},
        {"distance 15, length 16", false, 15, 16, true},  {"distance 3, length 16", false, 3, 16, true},
        {"distance 40, length 33", false, 40, 33, true},
    };
    for (const Case& c : cases) {
        for (uint32_t lead = 100; lead < 112; ++lead) {
            NumberWriter w;
            for (uint32_t i = 0; i < lead; ++i) {
                w.Number(i % 11 == 0 ? 200 : i % 5);
            }
            w.Number(256 + (c.fromStart ? lead + c.distance : c.distance));
            w.Number(c.length - 3);
            for (int i = 0; i < 64; ++i) {
                w.Number(uint32_t(i % 3));
            }
            const uint32_t count = lead + c.length + 64;
            ASSERT_TRUE(AgreesWithTheModel(w.Bytes(), symbols, count, c.good ? int(count) : kPackedDecodeFailed))
                << c.name << " after " << lead;
        }
    }
}

// Matches that end in the last bytes of the output, where the fast loop hands them on, first and
// second after the bits are topped up; and matches that would run past the end. The stream goes on
// past the count, as an entry's last byte may lie inside a word the fast loop reads.
TEST(PackedDecoderTest, MatchesEndingNearTheOutputsEndAgreeWithTheModel)
{
    uint8_t symbols[256];
    for (int i = 0; i < 256; ++i) {
        symbols[i] = uint8_t(i * 7 + 3);
    }
    const uint32_t distances[] = {1, 3, 8, 15, 16, 40};
    const uint32_t lengths[] = {3, 16, 17, 40, 300};
    for (uint32_t distance : distances) {
        for (uint32_t length : lengths) {
            for (uint32_t after = 0; after < 50; ++after) {
                for (uint32_t lead = 60; lead < 63; ++lead) {
                    for (bool over : {false, true}) {
                        NumberWriter w;
                        for (uint32_t i = 0; i < lead; ++i) {
                            w.Number(i % 9 == 0 ? 240 : i % 4);
                        }
                        w.Number(256 + distance);
                        w.Number(length - 3);
                        for (uint32_t i = 0; i < after + 200; ++i) {
                            w.Number(i % 3);
                        }
                        // Over: the count ends inside the match, so it must be refused.
                        const uint32_t count = over ? lead + 1 + after % (length - 1) : lead + length + after;
                        ASSERT_TRUE(
                            AgreesWithTheModel(w.Bytes(), symbols, count, over ? kPackedDecodeFailed : int(count)))
                            << "distance " << distance << " length " << length << " after " << after;
                    }
                }
            }
        }
    }
}
