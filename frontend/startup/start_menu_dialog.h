#pragma once

#include <cstdint>

#include "frontend/startup/startup_base_dialog.h"

namespace ovgl {
class IMemoryAllocator;
}

class CQorvuStrButton;

// The start menu's page view: the six entries and the view state the menu's controller reads. A
// state set here settles after a short transition; the return states 10, 11, 12, 13 and 14 settle
// as 0, 1, 2, 11 and 4.
class CStartupAnimeView : public CView {
public:
    static constexpr int kEntryCount = 6;
    static constexpr int kTransitionFrames = 6;

    CStartupAnimeView() = default;
    ~CStartupAnimeView() override;

    void ReleaseSprite() override;
    void Animate(float seconds) override;
    void SetVisible(int flag) override;
    void OnEvent(ViewEvent& event) override;
    int AttachSprites() override;
    void Create(ovgl::IMemoryAllocator* allocator, int32_t idBase, uint32_t priority, const Rect& rect, CView* parent);

    // The settled state, -1 while a transition runs or when no state is set.
    int GetState();
    void SetState(int state);
    void ClearState();
    void SetStepActive(int active) { m_stepActive = active; }
    int IsStepActive() const { return m_stepActive; }
    void HighlightEntry(int32_t controlId);
    void ShowMainMenu();
    void StartFadeIn(int ms);
    void ShowForcePage() {}
    int GetPreviousState() const { return m_previousState; }
    int32_t GetHighlighted() const { return m_highlighted; }

    CQorvuStrButton* m_entries[kEntryCount] = {};
    int32_t m_idBase = 0;
    int32_t m_state = -1;
    int32_t m_previousState = -1;
    int32_t m_transitionLeft = 0;
    int32_t m_stepActive = 0;
    int32_t m_highlighted = -1;
    int32_t m_highlightCount = 0;
};

// The menu entries' confirming view states, choices and results.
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
