#pragma once

struct MainScreenHolder;

// Start-menu results of RunStartMenu.
enum : int {
    kStartNewGame = 0,
    kStartLoadedGame = 1,
    kStartOfficerEditor = 2,
    kStartOptions = 3,
    kStartOnline = 4,
    kStartQuit = 5,
};

// The outermost loop: opening, then one pass per visit of the start menu. Returns 1.
int RunGame();
void PlayOpening();
void ShowTouchNotice();
void ShowProgressNotices();
int RunStartMenu();
void RunOnlineLoop();
// Scenario 8 only once the bonus scenario is unlocked.
int IsScenarioAvailable(int scenario);

// The loop of a running game, one pass per month. isNewGame 1: a new game, 0: a loaded one.
void RunStrategyLoop(int isNewGame);
void HandleReturnToTitle();
void HandleGameEnd();
void PlayEndingMovie();

// The save list of the start menus chooses a file and the game is read from it; 1 when loaded.
// A refused file leaves the world as it was.
int LoadGameFromSlot(MainScreenHolder* owner);
// The save dialog of the main screen; 1 when it saved.
int RunSaveDialog();

// The month start's own series (game/month_start.h); once a month limit is set and reached, the
// game returns to the title instead.
void RunMonthStart();
// A scripted run's limit: the game returns to the title at the limit-th month start (counting
// the months already run); -1 for none.
void SetMonthStartLimit(int limit, int monthsAlreadyRun = 0);
// Month starts counted since the limit was set.
int GetMonthStartCount();
