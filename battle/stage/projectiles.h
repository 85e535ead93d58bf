#pragma once

#include <cstdint>

#include "battle/sim/map/battle_coords.h"
#include "ui/sprite/sprite.h"

namespace ovgl {
class IMemoryAllocator;
}
class CEffectAnime;
struct ProjectileLook;

// The arrows, stones and sparks in flight: two fixed pools, each projectile drawn as a trail of 16
// dots of the trail picture. Points are map-picture pixels (the screen less the view's origin), so
// the trails follow the view's scrolling.

constexpr int kProjectilePools = 2;
constexpr int kProjectilePoolSizes[kProjectilePools] = {512, 64};

struct Projectile {
    FieldPoint current{}, previous{}, start{}, end{}, last{};
    FieldPoint history[8]{};
    int32_t style = 0;
    int32_t active = 0;
    int32_t firstStep = 0;
    int32_t elapsed = 0;
    int32_t previousElapsed = 0;
    int32_t flightTime = 1;
    int32_t arcBase = 0;
    int32_t arcSlope = 0;
    int32_t arcParameter = 0;
    int32_t historyIndex = 0;
    int32_t landed = 0;
    const ProjectileLook* look = nullptr;
    CEffectAnime* head = nullptr;
    CQorvuSprite trail[16];
};

// At battle set-up, attended battles only: 0 when the picture or the pools cannot be made (the
// battle then runs without projectiles).
int InitProjectiles(ovgl::IMemoryAllocator* heap);
void FreeProjectiles();
// Launches a projectile of one of the ten kinds from pool 0; a secondary one shows no effects.
int LaunchProjectileKind(int kind, BattlePoint from, BattlePoint to, int campColour, int secondary);
// 1 when launched; 0 when it landed at once, the pool is full or none was made, the battle runs
// unattended, or the speed or look is wrong.
int LaunchProjectile(BattlePoint from, BattlePoint to, int32_t arcBase, int32_t speed, int32_t arcParameter,
                     int campColour, int style, int look, int pool);
// Once a frame: the elapsed game ms of each pool.
void StepProjectiles(int32_t ms0, int32_t ms1);
// After the view's scale changed.
void RescaleProjectiles(int reduced);

// Tests.
int CountActiveProjectiles(int pool);
const Projectile* GetProjectile(int pool, int index);
// The trail's direction: the mean of the last 8 >> speed directions of the ring (at least one),
// so a faster battle's trail turns sooner.
FieldPoint AverageTrailDirection(const FieldPoint history[8], int newest, int speed);
const CQorvuSurface* GetTrailPicture();
