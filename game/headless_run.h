#pragma once

// The game's own flow driven by a script instead of the screens: for tests and benchmarks, on the
// headless host. The start menu answers with the scripted new game (then quit); the main screen
// ends every player's turn at once, the player's force being delegated to the strategy AI (the
// scripted one below until the AI exists); the game returns to the title once monthLimit month
// starts have come (so monthLimit months of turns ran for a new game). Messages go on by
// themselves (message speed 5).
struct HeadlessSortie {
    int elapsedMonth = -1; // the month (elapsed-month counter) the force sends its army
    int force = -1;
};

struct HeadlessRunScript {
    int scenario = 0;
    int force = -1;
    int monthLimit = 12;
    // The scripted strategy AI: each listed force sends one army from its first city that borders
    // a hostile city, at its listed month.
    const HeadlessSortie* sorties = nullptr;
    int sortieCount = 0;
    // Called on each player's turn (the main screen's place), with the elapsed-month counter.
    void (*onPlayerTurn)(int elapsedMonth) = nullptr;
};

// Installs the script's ports over those installed now (main screen, start menu, questions,
// strategy AI) and the month limit; the month counter starts at
// monthsAlreadyRun (a game resumed from a save counts the months it already had).
void InstallHeadlessRun(const HeadlessRunScript& script, int monthsAlreadyRun = 0);
// Month starts counted since the install.
int GetHeadlessMonthCount();
// The calendar and the turn order only, without the month start's phases.
void RunBasicMonthStart();
// The scripted sortie of one force: 1 when an army set out.
int SendScriptedArmy(int force);
