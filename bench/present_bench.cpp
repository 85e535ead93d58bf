// The headless host's present of a whole 1080p frame beside memcpy of the same bytes; and the
// window's present as a player's display takes it (run with QORVU_HOST=sdl under an X server, e.g.
// Xvfb :9 -screen 0 1920x1080x24): an unchanged frame, a frame with one sprite's square moved, a
// frame changed everywhere.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>

#include "host/events.h"
#include "host/headless/headless.h"
#include "host/window.h"

namespace {

// Times presents of a 1920 x 1080 frame of 32-bit pixels through the host layer, with a memcpy of
// the same 8,294,400 bytes as the yardstick. The presenting benchmarks share one window, made on
// first use, and fill their own pixel buffer from the same generator. The three window cases
// differ just in how they alter the buffer between presents. The backend is settled by QORVU_HOST
// before main runs, so one run measures one host.
constexpr int kWidth = 1920, kHeight = 1080;

// Before the first host call picks the backend.
const bool s_headless = setenv("QORVU_HOST", "headless", 0) == 0;

intptr_t BenchProc(host::WindowHandle w, uint32_t m, uintptr_t wp, intptr_t lp)
{
    return host::DefWindowProc(w, m, wp, lp);
}

host::WindowHandle FrameWindow()
{
    // The lambda runs once, and the window then stays for the whole process. A failed creation is
    // kept as well: later calls return the same null, which is why callers test for it.
    static host::WindowHandle window = [] {
        host::WindowClass wc;
        wc.proc = BenchProc;
        wc.className = "BENCH_PRESENT";
        host::RegisterClass(wc);
        return host::CreateWindowEx(0, "BENCH_PRESENT", "bench", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight);
    }();
    return window;
}

std::vector<uint32_t> Frame()
{
    std::vector<uint32_t> pixels(size_t(kWidth) * kHeight);
    for (size_t i = 0; i < pixels.size(); ++i) {
        // The product is cut to 32 bits and the mask clears the top byte: pixel 0 is 0 and pixel 1
        // is 0x003779B1. Neighbours differ, so the frame has no flat runs.
        pixels[i] = uint32_t(i * 2654435761u) & 0x00FFFFFFu;
    }
    return pixels;
}

void BM_HeadlessPresent1080p(benchmark::State& state)
{
    // setenv with overwrite 0 also returns 0 when QORVU_HOST already names another host, so
    // IsActive has to confirm the backend.
    if (!s_headless || !host::headless::IsActive() || FrameWindow() == nullptr) {
        state.SkipWithError("no headless window");
        return;
    }
    std::vector<uint32_t> pixels = Frame();
    host::PixelSource src{pixels.data(), kWidth, kHeight, kWidth * 4};
    host::PresentRect whole{0, 0, 0, 0, kWidth, kHeight};
    for (auto _ : state) {
        host::PresentToWindow(FrameWindow(), src, &whole, 1);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(pixels.size() * 4));
}

void BM_MemcpyFrame1080p(benchmark::State& state)
{
    std::vector<uint32_t> pixels = Frame();
    std::vector<uint32_t> out(pixels.size());
    for (auto _ : state) {
        std::memcpy(out.data(), pixels.data(), pixels.size() * 4);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(pixels.size() * 4));
}

// Frames presented in turn: changed 0 none, 1 a 96 x 96 square moved, 2 every pixel.
void WindowPresent(benchmark::State& state, int changed)
{
    if (FrameWindow() == nullptr) {
        state.SkipWithError("no window");
        return;
    }
    std::vector<uint32_t> pixels = Frame();
    host::PixelSource src{pixels.data(), kWidth, kHeight, kWidth * 4};
    host::PresentRect whole{0, 0, 0, 0, kWidth, kHeight};
    // This untimed present puts the starting frame up, so that even the first timed frame follows
    // an identical or slightly changed one.
    host::PresentToWindow(FrameWindow(), src, &whole, 1);
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        if (changed == 1) {
            // Frame 300 puts the corner at 2100 % 1824 = 276 and 1500 % 984 = 516. The modulus
            // keeps the whole square inside the frame.
            const int x0 = (frame * 7) % (kWidth - 96), y0 = (frame * 5) % (kHeight - 96);
            for (int y = y0; y < y0 + 96; ++y) {
                for (int x = x0; x < x0 + 96; ++x) {
                    // XOR against the running buffer means that exactly 9,216 pixels differ from
                    // the frame before, even where successive squares overlap.
                    pixels[size_t(y) * kWidth + size_t(x)] ^= 0x00808080u;
                }
            }
        } else if (changed == 2) {
            for (uint32_t& p : pixels) {
                p ^= 0x00010101u;
            }
        }
        // The rectangle covers the whole frame in all three cases, so the call itself gives no
        // hint of what changed.
        host::PresentToWindow(FrameWindow(), src, &whole, 1);
        host::Msg msg;
        while (host::PeekMessage(&msg)) {
            host::DispatchMessage(&msg);
        }
        benchmark::ClobberMemory();
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_WindowPresentUnchanged1080p(benchmark::State& state)
{
    WindowPresent(state, 0);
}

void BM_WindowPresentSquareMoved1080p(benchmark::State& state)
{
    WindowPresent(state, 1);
}

void BM_WindowPresentAllChanged1080p(benchmark::State& state)
{
    WindowPresent(state, 2);
}

} // namespace

BENCHMARK(BM_HeadlessPresent1080p);
// Real time counts any wait for the display, which CPU time would miss, and the fps rate is
// divided by it too.
BENCHMARK(BM_WindowPresentUnchanged1080p)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WindowPresentSquareMoved1080p)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WindowPresentAllChanged1080p)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MemcpyFrame1080p);
