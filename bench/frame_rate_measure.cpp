// Frames a second as the player's display takes them: the title, the strategic map of a new game
// and the practice battle, on the host the environment names. Built beside the game (the program
// folder holds the default data); run one phase at a time under an X server for the window
// system's present, with settings of its own:
//   Xvfb :9 -screen 0 1920x1080x24 &
//   DISPLAY=:9 QORVU_HOST=sdl QORVU_CONFIG_DIR=$(mktemp -d) build-rel/frame_rate_measure map
// Each phase lets its screen settle for four seconds and then times a run of frames: the interval from
// one present to the next (what the player sees), and the frame's own work, from the start of its
// drawing to the end of its present. The process ends when the figures are printed.
// QV_KEPT_COMPOSITION=0 draws every sprite every frame (no kept picture of a layer's lower sprites).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "app/delegating_startup.h"
#include "app/engine_wiring.h"
#include "game/forwarding_ports.h"
#include "game/game_flow.h"
#include "game/game_ports.h"
#include "game/main_screen.h"
#include "host/process.h"
#include "platform/shell_display.h"
#include "platform/startup.h"
#include "ui/sprite/kept_composition.h"

namespace {

enum class Phase { Title, Map, Battle };

constexpr double kSettleMs = 4000;
// QV_SETTLE_MS gives another settling time.
constexpr int kTimedFrames = 600;

Phase s_phase = Phase::Title;
bool s_sampling = false;

// <chrono> does not build under the narrow CP932 literals; the C clock serves.
double NowMs()
{
    std::timespec t{};
    std::timespec_get(&t, TIME_UTC);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

double Percentile(std::vector<double> v, double p)
{
    if (v.empty()) {
        return 0;
    }
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

// The display manager as the frame step sees it, timing each frame on its way through.
class CTimedDisplay final : public IShellDisplay {
public:
    explicit CTimedDisplay(IShellDisplay& inner) : m_inner(&inner) {}
    uint32_t& PresentSkipCounter() override { return m_inner->PresentSkipCounter(); }
    uint32_t& InputFlags() override { return m_inner->InputFlags(); }
    bool HasScreens() override { return m_inner->HasScreens(); }
    void DrawTopScreenSprites() override
    {
        m_frameStart = NowMs();
        m_inner->DrawTopScreenSprites();
    }
    bool HasMemoryDc() override { return m_inner->HasMemoryDc(); }
    void Present() override
    {
        const double start = m_frameStart > 0 ? m_frameStart : NowMs();
        m_inner->Present();
        const double end = NowMs();
        m_frameStart = 0;
        if (s_sampling) {
            Record(start, end);
        }
    }
    void CallFrameListeners() override { m_inner->CallFrameListeners(); }
    void FireTimers() override { m_inner->FireTimers(); }
    void HandleInputMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override
    {
        m_inner->HandleInputMessage(message, wParam, lParam);
    }
    int GetSimdLevel() override { return m_inner->GetSimdLevel(); }
    int GetScreenWidth() override { return m_inner->GetScreenWidth(); }
    int GetScreenHeight() override { return m_inner->GetScreenHeight(); }
    void SetScreenSize(int width, int height) override { m_inner->SetScreenSize(width, height); }

private:
    void Record(double start, double end)
    {
        if (m_settleStart == 0) {
            m_settleStart = end;
        }
        static const double s_settle =
            std::getenv("QV_SETTLE_MS") != nullptr ? std::atof(std::getenv("QV_SETTLE_MS")) : kSettleMs;
        if (end - m_settleStart < s_settle) {
            m_last = end;
            m_keptAtStart = GetKeptCompositionStats();
            return;
        }
        m_work.push_back(end - start);
        m_interval.push_back(end - m_last);
        m_last = end;
        if (int(m_work.size()) < kTimedFrames) {
            return;
        }
        double whole = 0;
        for (double ms : m_interval) {
            whole += ms;
        }
        const char* names[] = {"title", "map", "battle"};
        std::printf("%s at %d x %d: %d frames, %.1f frames a second\n", names[int(s_phase)], GetScreenWidth(),
                    GetScreenHeight(), kTimedFrames, 1000.0 * double(kTimedFrames) / whole);
        std::printf("  interval  median %6.2f ms  95%% %6.2f ms  worst %6.2f ms\n", Percentile(m_interval, 0.5),
                    Percentile(m_interval, 0.95), Percentile(m_interval, 1.0));
        std::printf("  work      median %6.2f ms  95%% %6.2f ms  worst %6.2f ms\n", Percentile(m_work, 0.5),
                    Percentile(m_work, 0.95), Percentile(m_work, 1.0));
        const KeptCompositionStats kept = GetKeptCompositionStats();
        std::printf("  %d frames began from a kept picture of their lower sprites (%d taken)\n",
                    kept.restores - m_keptAtStart.restores, kept.keeps - m_keptAtStart.keeps);
        std::fflush(stdout);
        host::QuickExit(0);
    }

    IShellDisplay* m_inner;
    double m_frameStart = 0;
    double m_last = 0;
    double m_settleStart = 0;
    std::vector<double> m_work, m_interval;
    KeptCompositionStats m_keptAtStart;
};

// The start menus with the road to the phase's screen taken without input.
class CPhaseMenus final : public CForwardingStartMenus {
public:
    using CForwardingStartMenus::CForwardingStartMenus;
    // The opening is the title's own road; the other phases go without it.
    void PlayOpeningMovie(int movie, bool skippable) override
    {
        if (s_phase == Phase::Title) {
            m_inner->PlayOpeningMovie(movie, skippable);
        }
    }
    void PlayLogoSequence() override
    {
        if (s_phase == Phase::Title) {
            m_inner->PlayLogoSequence();
        }
    }
    int RunTitle() override
    {
        s_sampling = s_phase != Phase::Map;
        switch (s_phase) {
        case Phase::Title:
            return m_inner->RunTitle();
        case Phase::Battle:
            GetBattleFlow().RunSampleBattle(false);
            std::fprintf(stderr, "the practice battle ended before its frames were timed\n");
            host::QuickExit(1);
            return 1;
        case Phase::Map:
            break;
        }
        return 1;
    }
    int RunStartDialog(int* scenario, int* force) override
    {
        *scenario = 1;
        *force = 0;
        return kStartNewGame;
    }
};

// The map phase times the player's first turn as he looks at the map: the scenario's opening
// events and its question are passed over; the timing begins with the main screen (the advisor's
// first words wait on it for a click).
class CPhaseEvents final : public CForwardingEventsAndSound {
public:
    using CForwardingEventsAndSound::CForwardingEventsAndSound;
    int RunEventTrigger(int type, int force, int rank, int kind) override
    {
        return s_phase == Phase::Map ? 0 : m_inner->RunEventTrigger(type, force, rank, kind);
    }
};

// The new game's question about the special items is answered without input.
class CPhasePlayerFlow final : public CForwardingPlayerFlow {
public:
    using CForwardingPlayerFlow::CForwardingPlayerFlow;
    bool AskSpecialItems() override { return false; }
};

class CPhaseMainScreen final : public CForwardingMainScreen {
public:
    using CForwardingMainScreen::CForwardingMainScreen;
    bool Create(MainScreenHolder* holder, bool cityScreen, int city, bool allowCommands) override
    {
        s_sampling = s_sampling || s_phase == Phase::Map;
        return m_inner->Create(holder, cityScreen, city, allowCommands);
    }
};

class CMeasureStartup final : public CDelegatingStartup {
public:
    using CDelegatingStartup::CDelegatingStartup;
    void RunGame() override
    {
        static CTimedDisplay s_display(*GetShellDisplay());
        SetShellDisplay(&s_display);
        static CPhaseMenus s_menus{GetStartMenus()};
        SetStartMenus(&s_menus);
        static CPhaseEvents s_events{GetEventsAndSound()};
        SetEventsAndSound(&s_events);
        static CPhasePlayerFlow s_flow{GetPlayerFlow()};
        SetPlayerFlow(&s_flow);
        static CPhaseMainScreen s_screen{GetMainScreen()};
        SetMainScreen(&s_screen);
        CDelegatingStartup::RunGame();
    }
};

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "map") == 0) {
        s_phase = Phase::Map;
    } else if (argc > 1 && std::strcmp(argv[1], "battle") == 0) {
        s_phase = Phase::Battle;
    } else if (argc > 1 && std::strcmp(argv[1], "title") != 0) {
        std::fprintf(stderr, "usage: frame_rate_measure [title|map|battle]\n");
        return 2;
    }
    // QV_KEPT_COMPOSITION=0: every sprite drawn every frame, for the figures before the kept pictures.
    if (const char* kept = std::getenv("QV_KEPT_COMPOSITION"); kept != nullptr && std::atoi(kept) == 0) {
        EnableKeptComposition(false);
    }
    static int s_instance;
    WireEngine();
    static CMeasureStartup s_startup(GetEngineStartup());
    SetEngineStartup(&s_startup);
    WinMain(&s_instance, nullptr, "", 1);
    std::fprintf(stderr, "the game ended before its frames were timed\n");
    return 1;
}
