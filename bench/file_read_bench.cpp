// Reads through the engine file system (its requests, slices and device queues) against plain
// read(), on the same file and sizes. Only this bench file touches the system headers directly.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include "ovgl/file_system.h"
#include "ovgl/system.h"

namespace {

constexpr size_t kFileSize = 16u << 20;

const std::string& TestFile()
{
    static const std::string path = [] {
        std::string p = (std::filesystem::temp_directory_path() /
                         ("qv_bench_read_" + std::to_string(std::random_device()()) + ".bin"))
                            .string();
        std::vector<char> data(kFileSize);
        for (size_t i = 0; i < data.size(); ++i) {
            data[i] = char(i * 31);
        }
        std::ofstream(p, std::ios::binary).write(data.data(), std::streamsize(data.size()));
        return p;
    }();
    return path;
}

ovgl::CFileSystem* Engine()
{
    static void* block = std::malloc(64u << 20);
    static ovgl::CDX9System* system = ovgl::CreateSystem(block, 64u << 20, &ovgl::kEngineSystemConfig);
    return system != nullptr ? system->GetFileSystem() : nullptr;
}

// Reads the whole file in chunks of the given size.
void BM_EngineRead(benchmark::State& state)
{
    ovgl::CFileSystem* fs = Engine();
    size_t chunk = size_t(state.range(0));
    std::vector<char> buffer(chunk);
    for (auto _ : state) {
        ovgl::FileHandle h = 0;
        if (fs->Open(TestFile().c_str(), ovgl::kFileModeRead, 2, &h, 0, 0) != ovgl::kFsOk) {
            state.SkipWithError("open failed");
            break;
        }
        uint64_t got = 0;
        do {
            fs->Read(h, buffer.data(), chunk, &got, 0);
        } while (got == chunk);
        fs->Close(&h, 0);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kFileSize));
}

// The same reads queued (nowait) and waited for: each goes through the worker, the caller
// asleep on the request's event meanwhile.
void BM_EngineReadQueued(benchmark::State& state)
{
    ovgl::CFileSystem* fs = Engine();
    size_t chunk = size_t(state.range(0));
    std::vector<char> buffer(chunk);
    for (auto _ : state) {
        ovgl::FileHandle h = 0;
        if (fs->Open(TestFile().c_str(), ovgl::kFileModeRead, 2, &h, 0, 0) != ovgl::kFsOk) {
            state.SkipWithError("open failed");
            break;
        }
        uint64_t got = 0;
        do {
            fs->Read(h, buffer.data(), chunk, &got, 1);
            int done = 0;
            fs->WaitState(h, &done);
        } while (got == chunk);
        fs->Close(&h, 0);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kFileSize));
}

void BM_PlainRead(benchmark::State& state)
{
    size_t chunk = size_t(state.range(0));
    std::vector<char> buffer(chunk);
    for (auto _ : state) {
        int fd = open(TestFile().c_str(), O_RDONLY);
        if (fd < 0) {
            state.SkipWithError("open failed");
            break;
        }
        ssize_t got = 0;
        do {
            got = read(fd, buffer.data(), chunk);
        } while (got == ssize_t(chunk));
        close(fd);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kFileSize));
}

// Open and close alone: the whole request path of each.
void BM_EngineOpenClose(benchmark::State& state)
{
    ovgl::CFileSystem* fs = Engine();
    for (auto _ : state) {
        ovgl::FileHandle h = 0;
        fs->Open(TestFile().c_str(), ovgl::kFileModeRead, 2, &h, 0, 0);
        fs->Close(&h, 0);
    }
}

void BM_PlainOpenClose(benchmark::State& state)
{
    for (auto _ : state) {
        int fd = open(TestFile().c_str(), O_RDONLY);
        close(fd);
    }
}

} // namespace

// Real time: work handed to a worker thread is counted too.
BENCHMARK(BM_EngineRead)->Arg(4096)->Arg(65536)->Arg(1 << 20)->Arg(16 << 20)->UseRealTime();
BENCHMARK(BM_EngineReadQueued)->Arg(65536)->Arg(1 << 20)->UseRealTime();
BENCHMARK(BM_PlainRead)->Arg(4096)->Arg(65536)->Arg(1 << 20)->Arg(16 << 20)->UseRealTime();
BENCHMARK(BM_EngineOpenClose)->UseRealTime();
BENCHMARK(BM_PlainOpenClose);
