// The packed decoder on the default message files beside memcpy and zlib's inflate of the same
// bytes (zlib only as a reference point). Run after the data target has built the files.
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <zlib.h>

#include "ovgl/packed_decoder.h"

namespace {

// Compares the packed decoder's speed with memcpy and zlib on the same plain bytes, then times it
// on streams made in memory. Entries loads and checks the message files once, and the first four
// benchmarks share the result; PlainBytes gives their common measure, so their rates are all per
// decoded byte. The synthetic and token streams come from fixed seeds and need no data files, so
// they are the same in each run.
constexpr uint32_t kHeaderSize = 272; // 16 header bytes and the symbol table

// Reads a big-endian word: bytes 00 00 01 10 give 272. Each byte is widened before its shift,
// because a promoted int would overflow its sign bit for a first byte of 0x80 or more.
uint32_t ReadBE32(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

struct PackedEntry {
    // The whole file is kept, as decoding needs both the symbol table at byte 16 and the packed
    // bytes at the entry's offset.
    std::vector<uint8_t> container;
    uint32_t stored = 0, size = 0, offset = 0;
    std::vector<uint8_t> plain;    // the decoded entry
    std::vector<uint8_t> deflated; // the same bytes through zlib
};

// Every packed message file of the built data.
const std::vector<PackedEntry>& Entries()
{
    static const std::vector<PackedEntry> entries = [] {
        std::vector<PackedEntry> out;
        std::filesystem::path folder = std::filesystem::path(QV_BINARY_DIR) / "data" / "Msg";
        // With the error code a missing folder gives an empty range instead of an exception, and
        // BM_PackedDecode then reports that there are no files.
        std::error_code ec;
        for (const auto& file : std::filesystem::directory_iterator(folder, ec)) {
            std::ifstream in(file.path(), std::ios::binary);
            PackedEntry e;
            e.container.assign(std::istreambuf_iterator<char>(in), {});
            // The three words read below end at byte 284, so a shorter file is passed over. Only
            // the first entry of a file is used.
            if (e.container.size() < kHeaderSize + 12) {
                continue;
            }
            const uint8_t* t = e.container.data() + kHeaderSize;
            e.stored = ReadBE32(t);
            e.size = ReadBE32(t + 4);
            e.offset = ReadBE32(t + 8);
            // Equal sizes mean there is nothing to decode. The second test drops an entry that
            // runs past its file: offset 284 with 800 stored bytes does not fit in 1000.
            if (e.stored == e.size || e.offset + e.stored > e.container.size()) {
                continue; // stored as it is
            }
            e.plain.resize(e.size);
            ovgl::PackedBitReader r;
            // Only an entry that decodes to its full stated size is kept, so the timed loops need
            // not check results.
            if (ovgl::DecodePackedStream(e.container.data() + e.offset, e.stored, &r, e.container.data() + 16,
                                         e.plain.data(), e.size) != int(e.size)) {
                continue;
            }
            // The bound goes in as the room available and comes back as the length written; the
            // second resize trims to that, since the vector's size later serves as the input
            // length.
            uLongf bound = compressBound(e.size);
            e.deflated.resize(bound);
            compress2(e.deflated.data(), &bound, e.plain.data(), e.size, 9);
            e.deflated.resize(bound);
            out.push_back(std::move(e));
        }
        return out;
    }();
    return entries;
}

int64_t PlainBytes()
{
    int64_t n = 0;
    for (const PackedEntry& e : Entries()) {
        n += int64_t(e.size);
    }
    return n;
}

void BM_PackedDecode(benchmark::State& state)
{
    if (Entries().empty()) {
        state.SkipWithError("no packed message files: build the data target");
        return;
    }
    std::vector<uint8_t> out(1u << 20);
    ovgl::PackedBitReader r;
    for (auto _ : state) {
        // One iteration covers all entries, which is why the byte count below is iterations times
        // PlainBytes.
        for (const PackedEntry& e : Entries()) {
            int n = ovgl::DecodePackedStream(e.container.data() + e.offset, e.stored, &r, e.container.data() + 16,
                                             out.data(), e.size);
            benchmark::DoNotOptimize(n);
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * PlainBytes());
}

void BM_PackedCopy(benchmark::State& state)
{
    std::vector<uint8_t> out(1u << 20);
    for (auto _ : state) {
        for (const PackedEntry& e : Entries()) {
            std::memcpy(out.data(), e.plain.data(), e.size);
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * PlainBytes());
}

void BM_ZlibInflate(benchmark::State& state)
{
    std::vector<uint8_t> out(1u << 20);
    for (auto _ : state) {
        for (const PackedEntry& e : Entries()) {
            // uncompress overwrites this with the length produced, so it is set to the full room
            // again for each entry; otherwise a small entry would leave too little for the next.
            uLongf n = uLongf(out.size());
            uncompress(out.data(), &n, e.deflated.data(), uLong(e.deflated.size()));
            benchmark::DoNotOptimize(n);
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * PlainBytes());
}

// The same, with one inflate stream reset between entries: zlib without its set-up per call.
void BM_ZlibInflateReused(benchmark::State& state)
{
    std::vector<uint8_t> out(1u << 20);
    // Zeroed fields make zlib use its own allocator.
    z_stream z{};
    if (inflateInit(&z) != Z_OK) {
        state.SkipWithError("inflateInit failed");
        return;
    }
    for (auto _ : state) {
        for (const PackedEntry& e : Entries()) {
            // Keeps the allocated state and clears only the progress; the input and output
            // pointers must still be set for each entry.
            inflateReset(&z);
            z.next_in = const_cast<Bytef*>(e.deflated.data());
            z.avail_in = uInt(e.deflated.size());
            z.next_out = out.data();
            z.avail_out = uInt(out.size());
            // Z_FINISH suits a call that has the whole input and enough room for the whole output.
            benchmark::DoNotOptimize(inflate(&z, Z_FINISH));
        }
        benchmark::ClobberMemory();
    }
    inflateEnd(&z);
    state.SetBytesProcessed(int64_t(state.iterations()) * PlainBytes());
}

// A larger picture-like stream (flat runs, short repeats, noise) through our own packer.
struct SyntheticPack {
    std::vector<uint8_t> plain, packed;
    uint8_t symbols[256];
};

const SyntheticPack& Synthetic()
{
    static const SyntheticPack pack = [] {
        SyntheticPack p;
        uint32_t state = 7;
        while (p.plain.size() < (256u << 10)) {
            state = state * 1664525u + 1013904223u;
            // The two top bits choose among four kinds of run: zeros, a period of four, a period
            // of seven, and noise. From seed 7 the first state is 1025555898, which gives kind 0
            // and a run of 8 + 978 % 120 = 26 zeros. The last run may pass 256 KiB slightly.
            uint32_t kind = state >> 30;
            size_t run = 8 + (state >> 20) % 120;
            for (size_t i = 0; i < run; ++i) {
                uint8_t b = kind == 0   ? 0
                            : kind == 1 ? uint8_t(i & 3)
                            : kind == 2 ? uint8_t(0x40 + i % 7)
                                        : uint8_t(state >> (i % 24));
                p.plain.push_back(b);
            }
        }
        p.packed.resize(p.plain.size() * 2 + 64);
        int n = ovgl::EncodePackedStream(p.plain.data(), uint32_t(p.plain.size()), p.symbols, p.packed.data(),
                                         uint32_t(p.packed.size()));
        // A failed packing leaves the stream empty.
        p.packed.resize(n > 0 ? size_t(n) : 0);
        return p;
    }();
    return pack;
}

void BM_PackedDecodeSynthetic(benchmark::State& state)
{
    const SyntheticPack& p = Synthetic();
    std::vector<uint8_t> out(p.plain.size());
    ovgl::PackedBitReader r;
    for (auto _ : state) {
        int n = ovgl::DecodePackedStream(p.packed.data(), uint32_t(p.packed.size()), &r, p.symbols, out.data(),
                                         uint32_t(out.size()));
        benchmark::DoNotOptimize(n);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(p.plain.size()));
}

// Streams of one token kind after a lead of literals: the cost of a literal and of a short match
// each on its own, and of the two mixed at random as in the message files (47 % literals); the
// time a token is over the whole stream, the lead included.
std::vector<uint8_t> TokenStream(int kind, uint32_t* size)
{
    std::vector<uint8_t> bytes;
    uint64_t acc = 0;
    int held = 0;
    // Collects bits with the highest first and writes a byte at each eighth. The accumulator is
    // never cleared, as the cast keeps just the last eight bits.
    auto bit = [&](uint32_t b) {
        acc = acc << 1 | b;
        if (++held == 8) {
            bytes.push_back(uint8_t(acc));
            held = 0;
        }
    };
    // Writes k - 1 ones, a zero and then k bits of offset, 2k bits in all. Width 1 covers 0 to 1,
    // width 2 covers 2 to 5, width 3 covers 6 to 13. For v = 4, k is 2 and the offset is 4 - 2 =
    // 2, so the bits are 1 0 1 0.
    auto number = [&](uint32_t v) {
        int k = 1;
        while (v > (2u << k) - 3) {
            ++k;
        }
        for (int i = 0; i < k - 1; ++i) {
            bit(1);
        }
        bit(0);
        for (int i = k - 1; i >= 0; --i) {
            bit(((v - ((1u << k) - 2)) >> i) & 1u);
        }
    };
    uint32_t state = 3, out = 0;
    auto next = [&state](uint32_t n) {
        state = state * 1664525u + 1013904223u;
        // The low bits of such a generator repeat quickly, so they are shifted out before the
        // remainder is taken.
        return (state >> 8) % n;
    };
    for (int t = 0; t < 30000; ++t) {
        // The lead of 5000 literals gives later matches something to copy, as they reach back
        // about 4200 bytes at most.
        bool literal = out < 5000 || kind == 0 || (kind == 2 && next(100) < 47);
        if (literal) {
            number(14 + next(110));
            out += 1;
        } else {
            uint32_t length = 3 + next(6);
            // Literals use numbers 14 to 123, below 256; matches start above it, here at 456 to
            // 4455. The length follows less 3, so lengths 3 to 8 are sent as 0 to 5.
            number(256 + 200 + next(4000));
            number(length - 3);
            out += length;
        }
    }
    // Pads the last byte with zeros, since bit writes only whole bytes and the tail would be lost.
    while (held != 0) {
        bit(0);
    }
    *size = out;
    return bytes;
}

void BM_PackedDecodeTokenKinds(benchmark::State& state)
{
    uint32_t size = 0;
    const std::vector<uint8_t> bytes = TokenStream(int(state.range(0)), &size);
    uint8_t symbols[256];
    // An identity table, so a literal's number is its own byte value.
    for (int i = 0; i < 256; ++i) {
        symbols[i] = uint8_t(i);
    }
    std::vector<uint8_t> out(size);
    ovgl::PackedBitReader r;
    for (auto _ : state) {
        int n = ovgl::DecodePackedStream(bytes.data(), uint32_t(bytes.size()), &r, symbols, out.data(), size);
        benchmark::DoNotOptimize(n);
        benchmark::ClobberMemory();
    }
    // 30000 must match the token count in TokenStream. The inverted rate is in seconds a token:
    // 150 microseconds an iteration gives 5e-9, or 5 ns.
    state.counters["ns_per_token"] = benchmark::Counter(30000.0 * double(state.iterations()),
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetLabel(state.range(0) == 0 ? "literals" : state.range(0) == 1 ? "short matches" : "mixed");
}

} // namespace

BENCHMARK(BM_PackedDecode);
BENCHMARK(BM_PackedCopy);
BENCHMARK(BM_ZlibInflate);
BENCHMARK(BM_ZlibInflateReused);
BENCHMARK(BM_PackedDecodeSynthetic);
BENCHMARK(BM_PackedDecodeTokenKinds)->Arg(0)->Arg(1)->Arg(2);
