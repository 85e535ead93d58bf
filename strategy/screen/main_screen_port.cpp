/*
 * Connects the game flow's main-screen interface to the strategy screens: the methods hand their
 * calls to free functions or to the window in the holder, turning bools into the 0 or 1 these
 * expect. The class keeps no state of its own; what lasts between calls lives in the caller's
 * holder or behind the free functions. The fades differ from the rest in that they block, stepping
 * frames until the screen effect is done.
 */
#include "strategy/screen/main_screen_port.h"

#include "game/main_screen_control.h"
#include "host/events.h"
#include "strategy/commands/hisaku_use.h"
#include "strategy/screen/city_screen_layout.h"
#include "strategy/screen/force_map.h"
#include "strategy/screen/invasion_effect.h"
#include "strategy/screen/main_screen_window.h"
#include "strategy/screen/tac_main_base.h"
#include "ui/sprite/screen_effect.h"
#include "ui/sprite/sprite_screen.h"
#include "ui/view/display_manager.h"
#include "ui/widget/balloon_info.h"

// Without a top screen there is nothing to fade and the call returns at once, without waiting.
void BeginScreenEffectAndWait(int index, uint32_t ms)
{
    if (CQorvuSpriteScreen* top = GetTopScreen()) {
        top->GetScreenEffect(index).Begin(ms, 0xFFFFFFFFu, 255, 0);
        // A false result becomes a new quit message, so that the loop around this wait ends too
        // instead of running on.
        if (!WaitForScreenEffect(index, true, ms)) {
            host::PostQuitMessage(0); // kept for the game's own loops
        }
    }
}

void EndScreenEffectAndWait(int index, uint32_t ms)
{
    if (CQorvuSpriteScreen* top = GetTopScreen()) {
        top->GetScreenEffect(index).End(ms, 1);
        if (!WaitForScreenEffect(index, false, ms)) {
            host::PostQuitMessage(0); // kept for the game's own loops
        }
    }
}

bool CStrategyMainScreen::Create(MainScreenHolder* holder, bool cityScreen, int city, bool allowCommands)
{
    return CreateMainScreenWindow(holder, cityScreen ? 1 : 0, city, allowCommands ? 1 : 0);
}

void CStrategyMainScreen::Destroy(MainScreenHolder* holder)
{
    DestroyMainScreenWindow(holder);
}

void CStrategyMainScreen::SetPanelsShown(MainScreenHolder* holder, const MainScreenPanels& panels)
{
    SetMainScreenControlsShown(holder, panels.top, panels.left, panels.right, panels.extra, panels.commands);
}

void CStrategyMainScreen::Refresh(MainScreenHolder* holder)
{
    RefreshMainScreenWindow(holder);
}

void CStrategyMainScreen::RefreshTerritories(MainScreenHolder* holder, int force)
{
    RefreshMainScreenMap(holder, force);
}

void CStrategyMainScreen::BlinkCity(MainScreenHolder* holder, int city, int times, bool restore)
{
    BlinkMainScreenCity(holder, city, times, restore ? 1 : 0);
}

void CStrategyMainScreen::FocusCity(MainScreenHolder* holder, int city)
{
    FocusMainScreenCity(holder, city);
}

// False means that there is no window or that the screen refused, so the caller cannot take the
// new state for granted.
bool CStrategyMainScreen::SetMarkersActive(MainScreenHolder* holder, bool active)
{
    CTacMainBase* screen = GetMainScreenWindow(holder);
    return screen != nullptr && screen->EnableMapInput(active ? 1 : 0) != 0;
}

// Reads the window's m_inputActive, the same flag SetInputLock writes: true stands for 1. A holder
// without a window gives false.
bool CStrategyMainScreen::GetInputLock(const MainScreenHolder* holder)
{
    return GetMainScreenInputActive(holder) != 0;
}

// The argument goes straight into m_inputActive, true as 1 and false as 0. The tooltip goes only
// on false, and does so even when the holder has no window.
void CStrategyMainScreen::SetInputLock(MainScreenHolder* holder, bool locked)
{
    SetMainScreenInputActive(holder, locked ? 1 : 0);
    // A tooltip of the window that ran stays behind what comes next unless it goes here; the
    // spectator's map shows none of its own.
    if (!locked && !IsFlowSpectatorMode()) {
        HideBalloonTooltip();
    }
}

void CStrategyMainScreen::ShowForceBanner(MainScreenHolder* holder, int force)
{
    ShowMainScreenForceBar(holder, force);
}

void CStrategyMainScreen::ShowArmyMarch(MainScreenHolder* holder, int fromCity, int toCity)
{
    ShowMainScreenArmyMarch(holder, fromCity, toCity);
}

void CStrategyMainScreen::ShowCityMarks(MainScreenHolder* holder, const uint32_t* marks)
{
    ShowMainScreenCityMarks(holder, marks);
}

void CStrategyMainScreen::PaintCityColor(MainScreenHolder* holder, int city, int force)
{
    PaintMainScreenCity(holder, city, force);
}

// The refresh has to follow the fade; run before it, its result would be painted over by the
// fade's tints.
void CStrategyMainScreen::FadeCityTints(MainScreenHolder* holder, const uint32_t (*pairs)[2], int steps)
{
    if (CTacMainBase* map = GetMainScreenWindow(holder)) {
        map->FadeCityTints(pairs, steps);
        map->RefreshMap(-1);
    }
}

bool CStrategyMainScreen::PollResult(MainScreenHolder* holder, MainScreenResult* result)
{
    return PollMainScreenResult(holder, result);
}

bool CStrategyMainScreen::GetPendingScreenMode(const MainScreenHolder* holder, MainScreenMode* mode)
{
    return GetMainScreenPendingMode(holder, mode);
}

void CStrategyMainScreen::RunFunctionMenu(MainScreenHolder* holder)
{
    RunMainScreenFunctionMenu(holder);
}

void CStrategyMainScreen::EnterScreens()
{
    EnterStrategyScreens();
}

void CStrategyMainScreen::LeaveScreens()
{
    LeaveStrategyScreens();
}

// The short fades between the strategy screens: screen effect 0 of the top screen.
void CStrategyMainScreen::FadeOut()
{
    // Leaves effect 0 raised, so FadeIn has to follow before the screen is seen normally again.
    BeginScreenEffectAndWait(0, 150);
}

void CStrategyMainScreen::FadeIn()
{
    EndScreenEffectAndWait(0, 150);
}

void CStrategyMainScreen::FadeToBlack()
{
    // Effect 2 is not the one FadeIn lowers. EnterStrategyScreens ends it, with a duration of 0.
    BeginScreenEffectAndWait(2, 1000);
}

// The leading :: in the body picks the free function of the same name; without it the method would
// call itself without end. The same holds for the other methods here that share a name with a free
// function.
void CStrategyMainScreen::ShowForceMap(int force)
{
    ::ShowForceMap(force);
}

void CStrategyMainScreen::CloseForceMap()
{
    ::CloseForceMap();
}

// Takes no holder: the blink goes to the month start's map and is dropped when that map has not
// been created.
void CStrategyMainScreen::BlinkCities(uint64_t cityMarks)
{
    BlinkMonthStartCities(cityMarks);
}

// Takes one int per city where BlinkCities takes one bit, and blinks on the holder's own window
// instead of the month start's map.
void CStrategyMainScreen::BlinkMarkedCities(MainScreenHolder* holder, const int* cityFlags)
{
    if (CTacMainBase* screen = GetMainScreenWindow(holder); screen != nullptr && cityFlags != nullptr) {
        screen->BlinkCities(cityFlags, 3, 1);
    }
}

void CStrategyMainScreen::RecordFacilityWorkFlags()
{
    ::RecordFacilityWorkFlags();
}

void CStrategyMainScreen::ClearFacilityWorkFlags()
{
    ::ClearFacilityWorkFlags();
}

void CStrategyMainScreen::ShowHisakuActivation(MainScreenHolder* holder, int hisaku, int force)
{
    AnnounceForeignHisaku(holder, hisaku, force);
}
