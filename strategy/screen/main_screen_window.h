#pragma once

#include <cstdint>

struct MainScreenHolder;
struct MainScreenResult;
class CTacMainBase;

// The game flow's main-screen operations over the strategy screens; app/ installs them.
bool CreateMainScreenWindow(MainScreenHolder* holder, int isCityScreen, int city, int allowCommands);
void DestroyMainScreenWindow(MainScreenHolder* holder);
void SetMainScreenControlsShown(MainScreenHolder* holder, int top, int left, int right, int extra, int commands);
void RefreshMainScreenWindow(MainScreenHolder* holder);
void SetMainScreenInputActive(MainScreenHolder* holder, int active);
// One tick of the screen; true with the result fields once the screen asked to be left.
bool PollMainScreenResult(MainScreenHolder* holder, MainScreenResult* result);
// Null for an empty holder.
CTacMainBase* GetMainScreenWindow(const MainScreenHolder* holder);
