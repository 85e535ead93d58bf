// play_through_check: the golden play-through. From the title, a new game of each default scenario
// on the real engine, the default data and the headless host, the player's turns answered by a
// script (facility postings, moves, transports, envoys, sorties into battles, secret strategies,
// salary raises), events firing, a save and a load in the middle, the function menu's practice
// battle fought as its advisor guides (to its single combat), to the end of each game or its
// month bound. The world's hash after every month is compared with the golden file; the log must
// name no missing file, resource or message.
//
// The golden file is rewritten only on request: QORVU_UPDATE_GOLDEN=1 ./play_through_check
// CTest runs it from the build folder; it prints each step and exits 1 at any failure.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/delegating_startup.h"
#include "app/engine_wiring.h"
#include "app/play_through.h"
#include "host/file.h"
#include "host/process.h"
#include "ovgl/memory_allocator.h"
#include "platform/err_log_file.h"
#include "platform/paths.h"
#include "platform/registry_settings.h"
#include "platform/startup.h"
#include "ui/sprite/kept_composition.h"

namespace {

int s_failures = 0;
bool s_ran = false;

void Check(bool ok, const std::string& what)
{
    std::printf("%s: %s\n", ok ? "ok" : "FAILED", what.c_str());
    std::fflush(stdout);
    if (!ok) {
        ++s_failures;
    }
}

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line[0] != '#') {
            out.push_back(line);
        }
    }
    return out;
}

void CompareWithGolden(const std::vector<std::string>& months)
{
    const std::string golden = std::string(QV_SOURCE_DIR) + "/app/tests/golden/play_through.txt";
    const char* update = std::getenv("QORVU_UPDATE_GOLDEN");
    if (update != nullptr && update[0] == '1') {
        std::ofstream out(golden, std::ios::binary | std::ios::trunc);
        out << "# The world's hash after every month of the play-through (app/play_through_check.cpp).\n";
        out << "# Rewritten only by QORVU_UPDATE_GOLDEN=1 ./play_through_check, on purpose.\n";
        for (const std::string& line : months) {
            out << line << '\n';
        }
        Check(bool(out), "the golden file was rewritten: " + golden);
        return;
    }
    const std::vector<std::string> expected = Lines(ReadText(golden));
    if (expected.empty()) {
        Check(false, "the golden file " + golden + " is missing (QORVU_UPDATE_GOLDEN=1 writes it)");
        return;
    }
    for (size_t i = 0; i < std::max(expected.size(), months.size()); ++i) {
        const std::string want = i < expected.size() ? expected[i] : "(nothing)";
        const std::string got = i < months.size() ? months[i] : "(nothing)";
        if (want != got) {
            Check(false, "the first differing month is line " + std::to_string(i + 1) + ": golden \"" + want +
                             "\", run \"" + got + "\"");
            return;
        }
    }
    Check(true, std::to_string(months.size()) + " months hash as the golden file");
}

void CheckLog()
{
    char local[1024] = {};
    const bool mapped = host::MapToLocalPath(MakeLogPath("Qorvu.log"), local, sizeof(local));
    const std::string log = mapped ? ReadText(local) : std::string();
    Check(!log.empty(), "the log was written");
    for (const std::string& line : FindMissingDataLines(log)) {
        Check(false, "the log names missing data: " + line);
    }
    for (const std::string& line : FindMemoryFaultLines(log)) {
        Check(false, "the log tells of a heap fault: " + line);
    }
}

// A fault the heaps found and left (a second free, in a build where it does not stop the program)
// was told on standard error only: it goes to the log, and fails the run.
void CheckHeapFaults()
{
    const int faults = ovgl::CountHeapFaults();
    char last[200] = {};
    ovgl::GetLastHeapFault(last, sizeof last);
    if (faults != 0) {
        LogLine(last);
    }
    Check(faults == 0, std::to_string(faults) + " fault(s) found by the engine heaps" +
                           (faults != 0 ? std::string(", the last: ") + last : std::string()));
}

void RunCheck()
{
    s_ran = true;
    // Every frame that would start from a kept picture of its lower sprites is drawn whole and
    // compared with it.
    CheckKeptComposition(true);
    PlayThroughOptions options;
    if (const char* shots = std::getenv("QORVU_PLAY_SHOTS")) {
        options.shotFolder = shots;
    }
    PlayThroughRecord record;
    const int finished = RunPlayThrough(options, &record);
    Check(finished == 1, "the game ran from the title to the start menu's quit");
    for (const std::string& failure : record.failures) {
        Check(false, failure);
    }
    Check(record.titleShown >= 1, "the title appeared");
    const size_t scenarios = ListDefaultScenarios().size();
    Check(scenarios >= 2 && record.gamesStarted == int(scenarios),
          std::to_string(record.gamesStarted) + " new game(s) started, one on each of the " +
              std::to_string(scenarios) + " default scenarios");
    static const char* const kKinds[] = {"facility postings", "moves",        "transports", "envoys", "sorties",
                                         "secret strategies", "salary raises"};
    for (int k = 0; k < kPlayCommandKinds; ++k) {
        Check(record.commands[k] > 0, std::to_string(record.commands[k]) + " " + kKinds[k]);
    }
    Check(record.battles > 0, std::to_string(record.battles) + " battle(s) begun from arrivals");
    Check(record.battlesWithLosses > 0,
          std::to_string(record.battlesWithLosses) + " battle(s) in which the armies met");
    std::printf("%d battle(s) watched, %d of them with the player's own armies handed to the computer\n",
                record.battlesWatched, record.battlesDelegated);
    std::printf("%d war council(s) held, %d single combat(s) fought\n", record.councils, record.duels);
    Check(record.practiceBattles == (options.practiceBattleMonth >= 0 ? 1 : 0) &&
              record.practiceDuels == record.practiceBattles,
          std::to_string(record.practiceBattles) + " practice battle(s) from the function menu, " +
              std::to_string(record.practiceDuels) + " with a single combat");
    Check(record.eventsRun > 0, std::to_string(record.eventsRun) + " event(s) ran");
    Check(record.saves > 0 && record.loads == record.saves && record.saveLoadMismatches == 0,
          std::to_string(record.saves) + " save(s), each loaded back to the same world");
    Check(record.timeLimitEnds == (options.endByTimeLimit ? 1 : 0),
          std::to_string(record.timeLimitEnds) + " game(s) ended by the time limit");
    std::printf("%d game(s) ended before the month bound; %d wait(s) answered by keys\n", record.gamesEnded,
                record.nudges);
    const KeptCompositionStats kept = GetKeptCompositionStats();
    Check(kept.restores > 0 && kept.mismatches == 0,
          std::to_string(kept.restores) + " frame(s) from " + std::to_string(kept.keeps) +
              " kept picture(s) of their lower sprites, " + std::to_string(kept.mismatches) +
              " of them different from the frame drawn whole");
    CompareWithGolden(record.monthLines);
    CheckHeapFaults();
    CheckLog();
    std::printf("%d step(s) failed\n", s_failures);
    std::fflush(stdout);
    // Ends as the engine's own exit does, without static destructors (the sound threads run on).
    host::QuickExit(s_failures == 0 ? 0 : 1);
}

class CPlayThroughStartup final : public CDelegatingStartup {
public:
    using CDelegatingStartup::CDelegatingStartup;
    void RunGame() override { RunCheck(); }
};

} // namespace

int main()
{
    // A first run: no save or system data of an earlier run (its progress would move the game).
    if (const char* documents = std::getenv("QORVU_DOCUMENTS")) {
        std::error_code error;
        std::filesystem::remove_all(std::filesystem::path(documents) / "VarnikOstrel" / "Qorvu" / "SAVEDATA", error);
    }
    // A smaller window than the desktop's: the run draws every frame of it.
    SetRegistryDword("ScreenMode", 1);
    SetRegistryDword("WindowSizeX", 1280);
    SetRegistryDword("WindowSizeY", 720);
    static int s_instance;
    WireEngine();
    static CPlayThroughStartup s_check(GetEngineStartup());
    SetEngineStartup(&s_check);
    WinMain(&s_instance, nullptr, "", 1);
    if (!s_ran) {
        std::printf("FAILED: the engine did not start the play-through\n");
        return 1;
    }
    return s_failures == 0 ? 0 : 1;
}
