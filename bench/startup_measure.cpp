// Start-up to the first presented frame on the default data, in the headless host. Each sample is
// a fresh process (the static block, the page faults and the file reads are the point), so this is
// a plain program rather than a Google Benchmark one. It is built beside the game, in the build
// folder that holds the default data (a Release build for figures):
//   build-rel/startup_measure [samples]
// It runs itself once per sample and prints the time from main() to the first present (the main
// window's first paint, inside the engine start), from main() to the first frame the running game
// presents (the engine started), and from the spawn to the child's end (the loader and the quick
// exit included).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "app/engine_wiring.h"
#include "bench/child_home.h"
#include "host/headless/headless.h"
#include "host/process.h"
#include "platform/startup.h"

namespace {

constexpr char kChildFlag[] = "--child";
constexpr char kFirstTag[] = "first present ms ";
constexpr char kGameTag[] = "first game frame ms ";

// <chrono> does not build under the narrow CP932 literals; the C clock serves.
double NowMs()
{
    std::timespec t{};
    std::timespec_get(&t, TIME_UTC);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

double s_mainStart = 0;

void OnPresent(host::WindowHandle)
{
    static bool s_firstSeen = false;
    double ms = NowMs() - s_mainStart;
    if (!s_firstSeen) {
        s_firstSeen = true;
        std::fprintf(stderr, "%s%.3f\n", kFirstTag, ms);
    }
    if (GetEngineReady() != 0) {
        std::fprintf(stderr, "%s%.3f\n", kGameTag, ms);
        host::QuickExit(0);
    }
}

int RunChild()
{
    static int s_instance;
    WireEngine();
    host::headless::SetPresentObserver(OnPresent);
    WinMain(&s_instance, nullptr, "", 1);
    std::fprintf(stderr, "no frame was presented\n");
    return 1;
}

struct Figures {
    double min = 0, median = 0, mean = 0;
};

Figures Summarise(std::vector<double> v)
{
    Figures f;
    if (v.empty()) {
        return f;
    }
    std::sort(v.begin(), v.end());
    f.min = v.front();
    f.median = v.size() % 2 != 0 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
    for (double x : v) {
        f.mean += x;
    }
    f.mean /= double(v.size());
    return f;
}

int RunParent(int samples)
{
    namespace fs = std::filesystem;
    ChildHome child("qv_startup_" + std::to_string(long(NowMs() * 1000.0)));
    const fs::path& home = child.home;
    const std::vector<const char*>& envp = child.envp;
    std::error_code ec;
    const std::string self = host::ExecutablePath();
    const char* argv[] = {self.c_str(), kChildFlag, nullptr};

    std::vector<double> fromMain, toGame, fromSpawn;
    for (int i = 0; i < samples; ++i) {
        std::string err;
        double spawn = NowMs();
        int code = host::RunProcess(argv, envp.data(), &err);
        double whole = NowMs() - spawn;
        size_t at = err.find(kFirstTag), game = err.find(kGameTag);
        if (code != 0 || at == std::string::npos || game == std::string::npos) {
            std::fprintf(stderr, "sample %d failed (code %d): %s\n", i, code, err.c_str());
            fs::remove_all(home, ec);
            return 1;
        }
        fromMain.push_back(std::atof(err.c_str() + at + std::strlen(kFirstTag)));
        toGame.push_back(std::atof(err.c_str() + game + std::strlen(kGameTag)));
        fromSpawn.push_back(whole);
    }
    fs::remove_all(home, ec);
    Figures m = Summarise(fromMain), g = Summarise(toGame), s = Summarise(fromSpawn);
    std::printf("samples %d\n", samples);
    std::printf("main to first present   min %7.2f ms  median %7.2f ms  mean %7.2f ms\n", m.min, m.median, m.mean);
    std::printf("main to first game frame min %6.2f ms  median %7.2f ms  mean %7.2f ms\n", g.min, g.median, g.mean);
    std::printf("spawn to child's end    min %7.2f ms  median %7.2f ms  mean %7.2f ms\n", s.min, s.median, s.mean);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    s_mainStart = NowMs();
    if (argc > 1 && std::strcmp(argv[1], kChildFlag) == 0) {
        return RunChild();
    }
    int samples = argc > 1 ? std::atoi(argv[1]) : 15;
    return RunParent(samples > 0 ? samples : 15);
}
