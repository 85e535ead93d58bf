// Our own driver of a fuzz target, for the ordinary GCC build and for CTest: a deterministic
// mutator over seeds (bit flips, byte changes, cuts at many lengths, huge header words,
// insertions and repeats), bounded by the number of cases.
//   <target> [--cases N] [--seed S] [files or folders of seeds...]   seeds first, then N mutants
//   <target> --replay FILE...                                       each file once
//   <target> --dump K FILE [--seed S] [seeds...]                   writes case K of a run
//   <target> --write-seeds FOLDER [seeds...]                        a corpus for libFuzzer
// A crash writes the input that caused it to fuzz-crash-<target>.bin in the current folder.
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

using qv_fuzz::Bytes;

// The input being run, for the crash handler.
const Bytes* s_current = nullptr;
long s_currentCase = -1;
std::string s_crashPath;

extern "C" void OnCrash(int signal)
{
    if (s_current != nullptr) {
        if (std::FILE* out = std::fopen(s_crashPath.c_str(), "wb")) {
            std::fwrite(s_current->data(), 1, s_current->size(), out);
            std::fclose(out);
        }
        std::fprintf(stderr, "crash in case %ld (%zu bytes): input kept as %s\n", s_currentCase, s_current->size(),
                     s_crashPath.c_str());
    }
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

class Random {
public:
    explicit Random(uint32_t seed) : m_state(seed) {}
    uint32_t Next()
    {
        m_state = m_state * 1664525u + 1013904223u; // wraps on purpose
        return m_state ^ (m_state >> 15);
    }
    // 0..n-1; 0 for n 0.
    size_t Below(size_t n) { return n == 0 ? 0 : size_t((uint64_t(Next()) << 32 | Next()) % n); }

private:
    uint32_t m_state;
};

void PutWord(Bytes& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4 && at + size_t(i) < b.size(); ++i) {
        b[at + size_t(i)] = uint8_t(v >> (8 * i));
    }
}

// An offset, mostly among the first bytes where headers and tables lie.
size_t Offset(Random& r, size_t size)
{
    if (size == 0) {
        return 0;
    }
    switch (r.Below(3)) {
    case 0:
        return r.Below(std::min<size_t>(size, 64));
    case 1:
        return r.Below(std::min<size_t>(size, 4096));
    default:
        return r.Below(size);
    }
}

void Mutate(Random& r, Bytes& b)
{
    static constexpr uint32_t kHugeWords[] = {0xFFFFFFFFu, 0x7FFFFFFFu, 0x80000000u, 0xB0000000u, 0x10000000u,
                                              0x00010000u, 0x0000FFFFu, 0u,          1u,          0xFFFFFFFEu};
    const int steps = 1 + int(r.Below(4));
    for (int s = 0; s < steps; ++s) {
        switch (r.Below(8)) {
        case 0: // one bit
            if (!b.empty()) {
                b[Offset(r, b.size())] ^= uint8_t(1u << r.Below(8));
            }
            break;
        case 1: // one byte, any value
            if (!b.empty()) {
                b[Offset(r, b.size())] = uint8_t(r.Next());
            }
            break;
        case 2: { // cut: short lengths as often as long ones
            const size_t keep = r.Below(2) == 0 ? r.Below(std::min<size_t>(b.size(), 300) + 1) : r.Below(b.size() + 1);
            b.resize(keep);
            break;
        }
        case 3: // a huge or edge value over an aligned word
            if (!b.empty()) {
                const size_t at = Offset(r, b.size()) & ~size_t(3);
                const uint32_t v =
                    r.Below(4) == 0 ? uint32_t(b.size() + r.Below(3)) - 1u : kHugeWords[r.Below(std::size(kHugeWords))];
                PutWord(b, at, v);
            }
            break;
        case 4: { // a small signed change to a word, as a count or an offset off by a little
            if (b.size() >= 4) {
                const size_t at = Offset(r, b.size() - 3) & ~size_t(3);
                uint32_t v =
                    uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
                v += uint32_t(int32_t(r.Below(33)) - 16);
                PutWord(b, at, v);
            }
            break;
        }
        case 5: { // random bytes inserted
            const size_t at = r.Below(b.size() + 1);
            Bytes extra(1 + r.Below(16));
            for (uint8_t& x : extra) {
                x = uint8_t(r.Next());
            }
            b.insert(b.begin() + std::ptrdiff_t(at), extra.begin(), extra.end());
            break;
        }
        case 6: // a run of random bytes
            if (!b.empty()) {
                const size_t at = Offset(r, b.size());
                const size_t n = std::min(b.size() - at, 1 + r.Below(32));
                for (size_t i = 0; i < n; ++i) {
                    b[at + i] = uint8_t(r.Next());
                }
            }
            break;
        default: { // a block repeated in place
            if (!b.empty() && b.size() < (8u << 20)) {
                const size_t from = r.Below(b.size());
                const size_t n = std::min(b.size() - from, 1 + r.Below(256));
                const Bytes block(b.begin() + std::ptrdiff_t(from), b.begin() + std::ptrdiff_t(from + n));
                b.insert(b.begin() + std::ptrdiff_t(r.Below(b.size() + 1)), block.begin(), block.end());
            }
            break;
        }
        }
    }
}

// Case k of a run: a seed mutated, or (without seeds, or now and then) random bytes.
Bytes MakeCase(const std::vector<Bytes>& seeds, uint32_t runSeed, long k)
{
    Random r(runSeed ^ (uint32_t(k) * 0x9E3779B9u));
    r.Next();
    if (seeds.empty() || r.Below(16) == 0) {
        Bytes b(r.Below(512));
        for (uint8_t& x : b) {
            x = uint8_t(r.Next());
        }
        return b;
    }
    Bytes b = seeds[r.Below(seeds.size())];
    Mutate(r, b);
    return b;
}

void AddSeedFiles(const std::filesystem::path& path, std::vector<Bytes>* seeds)
{
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::directory_iterator(path, ec)) {
            if (entry.is_regular_file()) {
                files.push_back(entry.path());
            }
        }
        std::sort(files.begin(), files.end()); // the listing order is not stable
        for (const auto& file : files) {
            seeds->push_back(qv_fuzz::ReadFile(file));
        }
    } else if (std::filesystem::is_regular_file(path, ec)) {
        seeds->push_back(qv_fuzz::ReadFile(path));
    } else {
        std::fprintf(stderr, "seed %s not found, skipped\n", path.c_str());
    }
}

void Run(const Bytes& input, long k)
{
    s_current = &input;
    s_currentCase = k;
    LLVMFuzzerTestOneInput(input.data(), input.size());
    s_current = nullptr;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string name = std::filesystem::path(argv[0]).filename().string();
    s_crashPath = "fuzz-crash-" + name + ".bin";
    for (int sig : {SIGSEGV, SIGABRT, SIGFPE, SIGILL}) {
        std::signal(sig, &OnCrash);
    }
    long cases = 2000;
    uint32_t runSeed = 1;
    long dumpCase = -1;
    std::string dumpPath, writeSeeds;
    bool replay = false;
    std::vector<std::filesystem::path> seedPaths;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--cases" && i + 1 < argc) {
            cases = std::strtol(argv[++i], nullptr, 10);
        } else if (a == "--seed" && i + 1 < argc) {
            runSeed = uint32_t(std::strtoul(argv[++i], nullptr, 10));
        } else if (a == "--dump" && i + 2 < argc) {
            dumpCase = std::strtol(argv[++i], nullptr, 10);
            dumpPath = argv[++i];
        } else if (a == "--write-seeds" && i + 1 < argc) {
            writeSeeds = argv[++i];
        } else if (a == "--replay") {
            replay = true;
        } else {
            seedPaths.emplace_back(a);
        }
    }
    std::vector<Bytes> seeds;
    if (!replay) {
        seeds = qv_fuzz::Seeds();
    }
    for (const auto& path : seedPaths) {
        AddSeedFiles(path, &seeds);
    }
    if (replay) {
        for (size_t i = 0; i < seeds.size(); ++i) {
            Run(seeds[i], long(i));
        }
        std::printf("%s: %zu inputs replayed, no fault\n", name.c_str(), seeds.size());
        return 0;
    }
    if (!writeSeeds.empty()) {
        std::filesystem::create_directories(writeSeeds);
        for (size_t i = 0; i < seeds.size(); ++i) {
            char file[32];
            std::snprintf(file, sizeof file, "seed-%03zu", i);
            qv_fuzz::WriteFile(std::filesystem::path(writeSeeds) / file, seeds[i]);
        }
        std::printf("%s: %zu seeds written to %s\n", name.c_str(), seeds.size(), writeSeeds.c_str());
        return 0;
    }
    if (dumpCase >= 0) {
        const Bytes input = dumpCase < long(seeds.size()) ? seeds[size_t(dumpCase)]
                                                          : MakeCase(seeds, runSeed, dumpCase - long(seeds.size()));
        return qv_fuzz::WriteFile(dumpPath, input) ? 0 : 1;
    }
    long k = 0;
    for (const Bytes& seed : seeds) {
        Run(seed, k++);
    }
    for (long c = 0; c < cases; ++c) {
        Run(MakeCase(seeds, runSeed, c), k++);
    }
    std::printf("%s: %zu seeds and %ld mutated cases (seed %u), no fault\n", name.c_str(), seeds.size(), cases,
                runSeed);
    return 0;
}
