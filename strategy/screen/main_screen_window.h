#pragma once

#include <cstdint>

struct MainScreenHolder;
struct MainScreenResult;
struct MainScreenMode;
class CTacMainBase;

namespace ovgl {
class IMemoryAllocator;
}

// The game flow's main-screen operations over the strategy screens; app/ installs them.
bool CreateMainScreenWindow(MainScreenHolder* holder, int isCityScreen, int city, int allowCommands);
void DestroyMainScreenWindow(MainScreenHolder* holder);
void SetMainScreenControlsShown(MainScreenHolder* holder, int top, int left, int right, int extra, int commands);
void RefreshMainScreenWindow(MainScreenHolder* holder);
void SetMainScreenInputActive(MainScreenHolder* holder, int active);
int GetMainScreenInputActive(const MainScreenHolder* holder);
// One tick of the screen; true with the result fields once the screen asked to be left.
bool PollMainScreenResult(MainScreenHolder* holder, MainScreenResult* result);
// The screen-mode change the window's function menu asked for; false when none is pending.
bool GetMainScreenPendingMode(const MainScreenHolder* holder, MainScreenMode* mode);
// The map's operations for the game flow; a city screen or an empty holder does nothing. A null
// holder means the month start's map.
void RefreshMainScreenMap(MainScreenHolder* holder, int force);
void BlinkMainScreenCity(MainScreenHolder* holder, int city, int times, int restore);
// The month start's map blinks the marked cities (bit n: city n) three times and restores them.
void BlinkMonthStartCities(uint64_t cityMarks);
void ShowMainScreenCityMarks(MainScreenHolder* holder, const uint32_t* marks);
void ShowMainScreenForceBar(MainScreenHolder* holder, int force);
void PaintMainScreenCity(MainScreenHolder* holder, int city, int force);
void FocusMainScreenCity(MainScreenHolder* holder, int city);
void RunMainScreenFunctionMenu(MainScreenHolder* holder);
// The scene's shared resources: the image sets of the strategy screens and the balloon tooltip.
void EnterStrategyScreens();
void LeaveStrategyScreens();
// The strategy screens' parent allocator: the general arena, the root before the arenas exist.
ovgl::IMemoryAllocator* GetStrategyScreenArena();
// Null for an empty holder.
CTacMainBase* GetMainScreenWindow(const MainScreenHolder* holder);
