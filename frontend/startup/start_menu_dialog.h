#pragma once

#include <cstdint>

#include "frontend/startup/startup_anime_view.h"
#include "frontend/startup/startup_base_dialog.h"

namespace ovgl {
class IMemoryAllocator;
}

// The menu entries' control ids (relative to the control-id base), confirming view states and choices.
struct StartMenuEntry {
    int32_t controlId;
    int32_t confirmingState;
    int32_t choice;
};
inline constexpr StartMenuEntry kStartMenuEntries[CStartupAnimeView::kEntryCount] = {
    {4098, 0, 0}, {4097, 16, 1}, {4100, 17, 3}, {4101, 19, 4}, {4099, 18, 2}, {4102, 20, 5},
};

// What the new-game road asks of the world and the other front-end pages; tests replace them.
struct StartMenuSteps {
    // The scenario number, -1 when cancelled.
    int (*chooseScenario)(ovgl::IMemoryAllocator* allocator, int fadeMs) = nullptr;
    int (*loadScenario)(int scenario) = nullptr;
    // The force id, -1 when cancelled.
    int (*chooseForce)(ovgl::IMemoryAllocator* allocator, int scenario) = nullptr;
    // 1 to start the game, 0 to go back.
    int (*confirmStart)(ovgl::IMemoryAllocator* allocator, int scenario, int force) = nullptr;
    int (*countRegistrableNewOfficers)() = nullptr;
    // The user's new officers and face edits over the loaded scenario.
    void (*readNewOfficers)() = nullptr;
    // The registration of new officers: 1 on to the force step, 0 back to the scenario.
    int (*runRegistration)(CView* owner, int fromLaterStep) = nullptr;
    // The settings of the new game: 0 cancelled, 1 OK, 2 OK with a new screen mode applied. Null:
    // nothing to change.
    int (*runSettings)() = nullptr;
};
StartMenuSteps& GetStartMenuSteps();
// The front end's own pages and the world's scenario loader.
void ResetStartMenuSteps();

// The start menu's controller: runs each step of a new game when its view settles in the step's state.
class CTelOpeningStartAnimeDialog : public CStartupBaseDialog {
public:
    CTelOpeningStartAnimeDialog();
    ~CTelOpeningStartAnimeDialog() override = default;

    void Animate(float seconds) override;
    void SetVisible(int flag) override;
    void OnEvent(ViewEvent& event) override;
    int AttachSprites() override;
    int DetachSprites() override;
    void Open() override;
    void Close() override;
    void EndOk() override;
    void EndCancel() override;

    void StartMenuStep();
    void SetupStartMenu(const DialogSetup& setup, int startState, const int* pair);
    void GetStartMenuChoice(int* pair) const;
    int GetStartMenuResult() const;

    CStartupAnimeView* m_animeView = nullptr;
    int32_t m_lastHoverId = -1;
    int32_t m_scenario = -1;
    int32_t m_force = -1;
    int32_t m_choice = 7;
    int32_t m_endState = -1;
    int32_t m_startState = -1;

private:
    void BeginStep();
};

// The start menu as the game flow runs it: the result code, and {scenario, force} for a new game.
int RunStartMenuDialog(ovgl::IMemoryAllocator* allocator, int* scenario, int* force);
