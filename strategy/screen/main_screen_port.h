#pragma once

#include "game/main_screen.h"

// The game flow's main screen over the strategy screens (the map and the city screen); app/
// installs it.
class CStrategyMainScreen final : public IMainScreen {
public:
    bool Create(MainScreenHolder* holder, bool cityScreen, int city, bool allowCommands) override;
    void Destroy(MainScreenHolder* holder) override;
    void SetPanelsShown(MainScreenHolder* holder, const MainScreenPanels& panels) override;
    void Refresh(MainScreenHolder* holder) override;
    void RefreshTerritories(MainScreenHolder* holder, int force) override;
    void BlinkCity(MainScreenHolder* holder, int city, int times, bool restore) override;
    void FocusCity(MainScreenHolder* holder, int city) override;
    bool SetMarkersActive(MainScreenHolder* holder, bool active) override;
    void SetInputLock(MainScreenHolder* holder, bool locked) override;
    bool GetInputLock(const MainScreenHolder* holder) override;
    void ShowForceBanner(MainScreenHolder* holder, int force) override;
    void ShowArmyMarch(MainScreenHolder* holder, int fromCity, int toCity) override;
    void ShowCityMarks(MainScreenHolder* holder, const uint32_t* marks) override;
    void PaintCityColor(MainScreenHolder* holder, int city, int force) override;
    void FadeCityTints(MainScreenHolder* holder, const uint32_t (*pairs)[2], int steps) override;
    bool PollResult(MainScreenHolder* holder, MainScreenResult* result) override;
    bool GetPendingScreenMode(const MainScreenHolder* holder, MainScreenMode* mode) override;
    void RunFunctionMenu(MainScreenHolder* holder) override;
    void EnterScreens() override;
    void LeaveScreens() override;
    void FadeOut() override;
    void FadeIn() override;
    void FadeToBlack() override;
    void ShowForceMap(int force) override;
    void CloseForceMap() override;
    void BlinkCities(uint64_t cityMarks) override;
    void BlinkMarkedCities(MainScreenHolder* holder, const int* cityFlags) override;
    void RecordFacilityWorkFlags() override;
    void ClearFacilityWorkFlags() override;
    void ShowHisakuActivation(MainScreenHolder* holder, int hisaku, int force) override;
};

// Frame steps while screen effect index of the top screen rises to full (begin) or falls back
// (end), bounded by the effect's duration and a second more.
void BeginScreenEffectAndWait(int index, uint32_t ms);
void EndScreenEffectAndWait(int index, uint32_t ms);
