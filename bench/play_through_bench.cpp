// The play-through's figures on the default data, headless (a Release build for figures; run from
// the build folder, which holds the data):
//   build-rel/play_through_bench
// BM_PlayThroughMonths: the scripted play-through's games from the title to the quit, without
//   drawing (stand-in main screens), per month played.
// BM_StartToTitle: one fresh process per iteration, from its spawn to the title's first frame
//   (the engine start, the preloads, the two opening movies at 60 frames a second of the virtual
//   clock, and the title's build).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "app/delegating_startup.h"
#include "app/engine_wiring.h"
#include "app/play_through.h"
#include "bench/child_home.h"
#include "frontend/startup/startup_flow.h"
#include "game/forwarding_ports.h"
#include "game/game_ports.h"
#include "host/headless/headless.h"
#include "host/process.h"
#include "platform/startup.h"
#include "sound/movie_window.h"
#include "sound/sound_front.h"

namespace {

constexpr char kTitleChild[] = "--title-child";
constexpr char kTitleTag[] = "title ms ";

// <chrono> does not build under the narrow CP932 literals; the C clock serves.
double NowMs()
{
    std::timespec t{};
    std::timespec_get(&t, TIME_UTC);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

double s_mainStart = 0;
bool s_titleBuilding = false;

void OnPresent(host::WindowHandle)
{
    if (s_titleBuilding) {
        std::fprintf(stderr, "%s%.3f\n", kTitleTag, NowMs() - s_mainStart);
        host::QuickExit(0);
    }
}

class CTitleStartup final : public CDelegatingStartup {
public:
    using CDelegatingStartup::CDelegatingStartup;
    void RunGame() override
    {
        static struct : CForwardingStartMenus {
            using CForwardingStartMenus::CForwardingStartMenus;
            // The game's own opening, marked where the title begins.
            int RunTitle() override
            {
                s_titleBuilding = true;
                return m_inner->RunTitle();
            }
        } s_menus{GetStartMenus()};
        SetStartMenus(&s_menus);
        // The virtual clock moves a 60 Hz frame per idle poll: the movies take their frames, as on
        // a desktop, rather than one per millisecond.
        host::headless::SetIdleClockStep(16);
        host::headless::SetPresentObserver(&OnPresent);
        CDelegatingStartup::RunGame();
    }
};

int RunTitleChild()
{
    static int s_instance;
    WireEngine();
    static CTitleStartup s_startup(GetEngineStartup());
    SetEngineStartup(&s_startup);
    WinMain(&s_instance, nullptr, "", 1);
    std::fprintf(stderr, "the title never appeared\n");
    return 1;
}

void BM_StartToTitle(benchmark::State& state)
{
    namespace fs = std::filesystem;
    ChildHome child("qv_title_" + std::to_string(long(NowMs() * 1000.0)));
    const fs::path& home = child.home;
    const std::vector<const char*>& envp = child.envp;
    std::error_code ec;
    const std::string self = host::ExecutablePath();
    const char* argv[] = {self.c_str(), kTitleChild, nullptr};
    double inChild = 0;
    for (auto _ : state) {
        std::string err;
        const double spawn = NowMs();
        const int code = host::RunProcess(argv, envp.data(), &err);
        const double whole = NowMs() - spawn;
        const size_t at = err.find(kTitleTag);
        if (code != 0 || at == std::string::npos) {
            state.SkipWithError(("the child failed: " + err).c_str());
            break;
        }
        inChild += std::atof(err.c_str() + at + std::strlen(kTitleTag));
        state.SetIterationTime(whole / 1000.0);
    }
    state.counters["main_to_title_ms"] = benchmark::Counter(inChild, benchmark::Counter::kAvgIterations);
    fs::remove_all(home, ec);
}
BENCHMARK(BM_StartToTitle)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_PlayThroughMonths(benchmark::State& state)
{
    PlayThroughOptions options;
    options.drawScreens = false;
    options.monthLimit = int(state.range(0));
    int64_t months = 0;
    for (auto _ : state) {
        PlayThroughRecord record;
        if (RunPlayThrough(options, &record) != 1 || !record.failures.empty()) {
            state.SkipWithError("the play-through failed");
            break;
        }
        months += int64_t(record.monthLines.size());
    }
    state.counters["months"] = benchmark::Counter(double(months), benchmark::Counter::kIsRate);
    state.counters["ms_per_month"] = benchmark::Counter(
        double(months), benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
}
BENCHMARK(BM_PlayThroughMonths)->Arg(12)->Unit(benchmark::kMillisecond)->Iterations(3);

// The benchmarks run inside the engine's RunGame, as the game's own loop would.
int s_argc = 0;
char** s_argv = nullptr;

class CBenchStartup final : public CDelegatingStartup {
public:
    using CDelegatingStartup::CDelegatingStartup;
    void RunGame() override
    {
        benchmark::Initialize(&s_argc, s_argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        std::fflush(stdout);
        host::QuickExit(0);
    }
};

} // namespace

int main(int argc, char** argv)
{
    s_mainStart = NowMs();
    if (argc > 1 && std::strcmp(argv[1], kTitleChild) == 0) {
        return RunTitleChild();
    }
    s_argc = argc;
    s_argv = argv;
    static int s_instance;
    WireEngine();
    static CBenchStartup s_startup(GetEngineStartup());
    SetEngineStartup(&s_startup);
    if (host::headless::IsActive() == false) {
        std::fprintf(stderr, "run with QORVU_HOST=headless\n");
        return 1;
    }
    WinMain(&s_instance, nullptr, "", 1);
    return 0;
}
