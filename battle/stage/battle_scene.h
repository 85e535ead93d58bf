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
    // The window's pointer messages become the battle's own events (mouse move, left down, left
    // up, right up), dispatched to BattleInput.
    void OnMouseMove(const InputMessage& message) override;
    void OnLButtonDown(const InputMessage& message) override;
    void OnLButtonUp(const InputMessage& message) override;
    void OnRButtonUp(const InputMessage& message) override;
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

enum BattleEventCode : int32_t {
    kBattleEventMouseMove = 0x17,
    kBattleEventLeftDown = 0x18,
    kBattleEventLeftUp = 0x19,
    kBattleEventRightUp = 0x1A,
};
constexpr uint32_t kDoubleClickMs = 300;

// What the pointer is doing on the battlefield (points are screen points; the press point is
// relative to the map view).
struct BattlePointer {
    int32_t leftHeld = 0;
    int32_t twoFinger = 0;  // a two-finger selection runs
    int32_t dragScroll = 0; // a touch drag of the left button moved the view
    FieldPoint last{};
    FieldPoint press{};
    FieldPoint secondPoint{};
    int32_t hudAside = 0;               // touch operation: the windows stand aside while the view scrolls
    const void* lastReleased = nullptr; // the unit under the pointer at the previous release
    uint32_t lastReleaseTime = 0;
};
BattlePointer& GetBattlePointer();
// Once per frame after the tick: while the camera moves the pointer moves over the ground (hover
// and drag follow); a left button let go outside the window is released where the pointer is.
void UpdateBattlePointer(BattleState* state);

// Slot 41: the battle's input by event kind.
void BattleInput(CBtlSceneManager& scene, const ViewEvent& event);
void ToggleBattleViewMode(BattleState* state);
