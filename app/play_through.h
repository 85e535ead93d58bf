#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/events.h"

// The whole game driven from the title on the real engine and the default data, on the headless
// host: a new game of each default scenario, the player's turns answered by a script that issues
// the commands, to the end of the game or to a bounded number of months. Run from inside the
// engine's RunGame (the engine must be started); the world is hashed after every month.
struct PlayThroughOptions {
    // Real main-screen windows drawn on every turn; without, stand-ins and no drawing.
    bool drawScreens = true;
    // The time limit of the rules lies at year 350, 150 years away: every game stops here instead,
    // the last one (with endByTimeLimit) by the time limit itself, its calendar moved up to it.
    int monthLimit = 12;
    // The games after the first play fewer months: each scenario is met, the run stays short.
    int laterGameMonthLimit = 5;
    bool endByTimeLimit = true;
    // The player's turn of this month of each game saves and loads the game again.
    int saveLoadMonth = 3;
    // In this month of the first game the player opens the function menu and fights its practice
    // battle ("戦闘演習") as its advisor guides him; -1: never.
    int practiceBattleMonth = 1;
    // A stuck modal wait is nudged with keys; after this many frames without progress the run fails.
    int stuckFrameLimit = 30'000; // battles excepted
    // A folder for a picture of the first frame of every kind of window met; empty: none.
    std::string shotFolder;
};

// What the script did, counted over the run.
enum PlayCommand : int {
    kPlayHaizoku,   // internal affairs: an officer posted at a facility
    kPlayIdou,      // an officer moved to another city
    kPlayYusou,     // troops carried to another city
    kPlayGaikou,    // an envoy sent to another force
    kPlayShutsujin, // a sortie
    kPlayHisaku,    // a secret strategy carried out
    kPlayKazou,     // salaries raised
    kPlayCommandKinds,
};

struct PlayThroughRecord {
    std::vector<std::string> monthLines; // "scenario S month M HASH", one per month played
    int commands[kPlayCommandKinds] = {};
    int battles = 0;
    int battlesWatched = 0;
    int battlesDelegated = 0;  // attended battles handed to the computer
    int battlesWithLosses = 0; // battles in which troops were lost on either side
    int duels = 0;             // single combats fought in watched battles
    int councils = 0;          // war councils gone through before a battle
    int practiceBattles = 0;   // practice battles begun from the function menu
    int practiceDuels = 0;     // single combats fought in them (also counted in duels)
    int eventsRun = 0;
    int saves = 0;
    int loads = 0;
    int saveLoadMismatches = 0;
    int gamesStarted = 0;
    int gamesEnded = 0; // by conquest, loss or the time limit rather than by the month bound
    int timeLimitEnds = 0;
    int titleShown = 0;
    int nudges = 0;
    int capturedRulersSpared = 0; // captured rulers the player kept
    int reportListsShown = 0;     // months whose report list had reports
    int endingMovies = 0;
    int battlePlanPicks = 0; // secret-plan picks asked for his delegated sides
    std::vector<std::string> failures;
};

// In an attended battle whose windows stand (after its first tick), every army of the player's is
// handed to the computer through the delegation menu's "自動" buttons, group by group, as a player
// who watches does. 1 when it was done, 0 when the battle is not that far.
int HandPlayerArmiesToComputer();

// FNV-1a over the world's saved blocks: what a save would hold.
uint32_t HashWorld();
// The default scenarios a new game may be started on (1 and up, as present and available).
std::vector<int> ListDefaultScenarios();
// Runs the game from the title to the start menu's quit; 1 when it got there.
int RunPlayThrough(const PlayThroughOptions& options, PlayThroughRecord* record);
// The headless window's frame (width x height from the top left) as a 24-bit BMP file at path.
void WriteFrameBmp(host::WindowHandle window, int width, int height, const std::string& path);
// The lines of the log that name a missing file, resource or message.
std::vector<std::string> FindMissingDataLines(const std::string& logText);
// The lines of the log that tell of a fault the engine heaps found ("memory: ...").
std::vector<std::string> FindMemoryFaultLines(const std::string& logText);
