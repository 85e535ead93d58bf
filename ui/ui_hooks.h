#pragma once

#include <cstdint>

// The framework reaches the battle scene through these (app/ installs them; tests set their own).
// Without a battle the defaults hold: effects allowed, no map.
struct UiHooks {
    // The battle scene's effect-suppression switch: while set, no effect animation starts.
    bool (*areEffectsSuppressed)() = [] { return false; };
    // The battle map's pixel size in scale mode 0 or 1; 0 when unknown.
    int32_t (*getBattleMapWidth)(int scaleMode) = [](int) { return int32_t(0); };
    int32_t (*getBattleMapHeight)(int scaleMode) = [](int) { return int32_t(0); };
    // The battle map's origin.
    void (*getBattleMapOrigin)(int32_t* x, int32_t* y) = [](int32_t* x, int32_t* y) {
        *x = 0;
        *y = 0;
    };
};
UiHooks& GetUiHooks();
void ResetUiHooks(); // tests
