#pragma once

struct MainScreenHolder;
struct MainScreenMode;
struct MainScreenPanels;

// The window operations of the strategy main screen, through its port (game/main_screen.h). Each
// does nothing while the holder names no window.
bool CreateMainScreen(MainScreenHolder* holder, int isCityScreen, int city, int flag);
void DestroyMainScreen(MainScreenHolder* holder);
bool HasMainScreen(const MainScreenHolder* holder);
void SetPanelsShown(MainScreenHolder* holder, const MainScreenPanels& panels);
void RefreshMainScreen(MainScreenHolder* holder);
void RefreshTerritories(MainScreenHolder* holder, int force);
void BlinkCity(MainScreenHolder* holder, int city);
void SetMainScreenInputLock(MainScreenHolder* holder, int locked);
// The lock as the window holds it; 0 without a window.
int GetMainScreenInputLock(const MainScreenHolder* holder);

// The per-scene resources of the strategy screens, bracketing every pass of the strategy loop.
void EnterMainScreen();
void LeaveMainScreen();
void FadeOutMainScreen();
void FadeInMainScreen();

// The window size and display mode changed, the strategy screens' resources released around it
// (the holder must be empty).
void ChangeMainScreenMode(const MainScreenMode& mode);
// While the window reports a screen-mode change asked for on it: the change, then a window of the
// class at the city (its mode copied out).
void ApplyPendingScreenModeChange(MainScreenHolder* holder, int city, MainScreenMode* mode, int isCityScreen);

// The player's loop on the main screen: returns when he ends the turn or a leave request is pending.
void RunMainScreen(int city, MainScreenHolder* holder);

// Remembered city of the main screen (game block word 96 bits 1-7); -1 none.
int GetRememberedCity();
void SetRememberedCity(int city);

void PlayStrategyBgm();
void PlayStrategyBgmForCity(int city);
int PickRandomCity();

// Spectator mode (no force of the player's): the message layer's flag through its port (a flag of
// our own without them).
void SetFlowSpectatorMode(int on);
bool IsFlowSpectatorMode();

// One frame step of the flow's own waits. 1 when the window is closing: the game is asked back to
// the title and every loop of the flow leaves.
int FlowFrameStep();
bool IsWindowClosing();
// Tests: spectator and closing flags cleared.
void ResetFlowState();
