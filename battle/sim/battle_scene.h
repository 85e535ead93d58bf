#pragma once

#include <cstdint>

#include "ui/view/window.h"

struct BattleState;
struct ViewEvent;

// The battle screen: one full-screen window made at start-up, holding the running battle's state
// and taking its keyboard, mouse and touch input. The battle windows are the presentation's.
class CBtlSceneManager : public CWindow {
public:
    CBtlSceneManager();
    ~CBtlSceneManager() override;

    void OnEvent(ViewEvent& event) override;
    // The battlefield takes a finger's drag as a pan that moves the view (its windows' faces
    // keep theirs for dragging).
    int WantsGestures(const FieldPoint& point) override;

    // The battle fields (battle_state.h); the replay ring index is kept by the battle run.
    BattleState& State();
};

// The one instance, made by the engine's start-up; none before.
CBtlSceneManager* GetBattleSceneManager();
CBtlSceneManager* CreateBattleSceneManager();
void DestroyBattleSceneManager();

// Slot 41: the battle's input by event kind.
void BattleInput(CBtlSceneManager& scene, const ViewEvent& event);
int IsBattleInputBlocked(const BattleState* state);
int IsPlayerCommandBlocked(const BattleState* state);
void SwitchBattleToAutomatic(BattleState* state);
void ToggleBattleViewMode(BattleState* state);
// Music track of the battle (0-41).
int ChooseBattleBgm(const BattleState* state);
void SetSingleCombatMarker(int value);
int GetSingleCombatMarker();
