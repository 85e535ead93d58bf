#pragma once

#include <cstdint>

class CQorvuSprite;

// The default overlay fade-out: unlinks a linked sprite and resets it at once.
void UnlinkOverlaySprite(CQorvuSprite* sprite);

// The framework reaches the battle scene and the online session through these (app/ installs them;
// tests set their own). Without them the defaults hold: effects allowed, no map, no fading.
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
    // Fades a linked overlay sprite out over 500 ms, then unlinks and resets it.
    void (*fadeOutOverlaySprite)(CQorvuSprite* sprite) = UnlinkOverlaySprite;
};
UiHooks& GetUiHooks();
void ResetUiHooks(); // tests
