#pragma once

#include <cstdint>

#include "battle/sim/map/battle_coords.h"

// What the map objects read of the running battle, and the presentation and unit services their
// ticks call. The battle state fills the facts every tick; app/ installs the hooks. The defaults
// are silent: no effect, no sound, no units.

struct MapObjectFacts {
    int tickDue = 0;        // a simulation tick falls due in this frame
    uint32_t tickCount = 0; // ticks since the battle began
    int frameTimeMs = 0;
    int unattended = 0;
    int paused = 0;
    int mode = 0; // battle mode (1 and 2 online)
    int sampleBattle = 0;
    uint32_t viewMask = 0;           // bit s: side s's view is shown
    uint32_t playerSideMask = 0;     // bit s: the player commands side s
    int sideCategory[3] = {0, 2, 0}; // category of the side's main army from the viewer: 0 own .. 3 enemy allies
    int viewWidth = 1920;
    int viewHeight = 1080;
};

MapObjectFacts& GetMapObjectFacts();

// A unit as the headquarters' siege step sees it.
struct SiegeUnitFacts {
    int exists = 0;
    int side = 0;
    int besieging = 0; // unit state bit 0x40000
    int32_t troops = 0;
    int32_t rangedAttack = 0;
    BattlePoint position{};
    BattlePoint leaderPosition{};
    int soldierCount = 0;
    BattlePoint soldiers[3] = {};
};

struct MapObjectHooks {
    // Effects: a handle, or none when none was started.
    void* (*startEffect)(int kind, BattlePoint position, int level) = [](int, BattlePoint, int) -> void* {
        return nullptr;
    };
    int (*effectEnded)(void* effect) = [](void*) { return 1; };
    void (*moveEffect)(void* effect, BattlePoint position, int level) = [](void*, BattlePoint, int) {};
    // Sounds.
    void (*playSoundAt)(int id, BattlePoint position) = [](int, BattlePoint) {};
    void (*playSound)(int id) = [](int) {};
    // A looping sound is held by a ticket (0 = none), which lapses once the sound is freed, so a
    // holder never reads or stops a sound that has been given to another caller since.
    uint32_t (*startLoopSoundAt)(int id, BattlePoint position) = [](int, BattlePoint) -> uint32_t { return 0; };
    int (*soundPlaying)(uint32_t sound) = [](uint32_t) { return 0; };
    int (*soundPlayedMs)(uint32_t sound) = [](uint32_t) { return 0; };
    void (*releaseSound)(uint32_t sound, int fade) = [](uint32_t, int) {};
    // Screen position of a battle position on a height level (-1 level: the terrain's own).
    BattlePoint (*toScreen)(BattlePoint position, int level) = [](BattlePoint p, int) { return p; };
    // Fort changes seen by the player.
    void (*markMinimap)(BattlePoint position) = [](BattlePoint) {};
    void (*showFortMarker)(int captured, BattlePoint screen) = [](int, BattlePoint) {};
    void (*addStrongpoint)(int side, int delta) = [](int, int) {};
    void (*fortTakenByPlayer)(int fortIndex, BattlePoint screen) = [](int, BattlePoint) {};
    // Units for the siege step.
    int (*getSiegeUnit)(int unitIndex, SiegeUnitFacts* out) = [](int, SiegeUnitFacts*) { return 0; };
    int32_t (*applyTroopLoss)(int unitIndex, int32_t loss) = [](int, int32_t) -> int32_t { return 0; };
    void (*addSideTally)(int side, int32_t casualties, int destroyed) = [](int, int32_t, int) {};
    int32_t (*getReserveTroops)(int side) = [](int) -> int32_t { return 0; };
    void (*launchProjectile)(int kind, BattlePoint from, BattlePoint to, int look) = [](int, BattlePoint, BattlePoint,
                                                                                        int) {};
};

MapObjectHooks& GetMapObjectHooks();
void ResetMapObjectHooks(); // tests: hooks and facts back to their defaults
