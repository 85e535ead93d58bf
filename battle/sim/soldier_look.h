#pragma once

#include <cstdint>

#include "battle/sim/map/battle_coords.h"

// The per-frame look of a soldier: motions, their animation rows, the hit time of an attack cycle,
// fades, brightness and turning. Directions are the twelve of GetDirectionIndex12.

enum SoldierMotion : int {
    kMotionStand = 0,
    kMotionWalk = 1,
    kMotionRun = 2,
    kMotionAttack = 3,
    kMotionPose = 4,
    kMotionWalkAlt = 5,
    kMotionShoot = 6,
    kMotionFall = 7,
    kMotionRush = 8,
};
constexpr int kSoldierTypes = 6;
constexpr int kSoldierMotions = 9;
constexpr int kSoldierLeaderType = 5;

// Soldier look flags.
enum SoldierLookFlag : uint32_t {
    kLookKilled = 0x1,
    kLookDead = 0x2,
    kLookLeader = 0x8,
    kLookLunge = 0x1000,
};

// One step of turning from current toward wanted; the opposite direction turns downward.
int TurnDirectionToward(int current, int wanted);
// What a figure's wanted direction is taken from this frame.
struct FigureAim {
    BattlePoint movement;   // the soldier's step between the last two ticks
    int motion = 0;         // the figure's motion
    bool hasTarget = false; // the soldier's own target, else what his unit's action strikes
    bool targetIsSoldier = false;
    BattlePoint target;  // its position
    BattlePoint soldier; // the soldier's position
    BattlePoint leader;  // his leader's previous position
    bool formationMoving = false;
    BattlePoint formationHeading;
};
// The vector a figure turns toward: its way when it moved; nothing (keep) in a pose; the target
// seen from the soldier when it is a soldier, else from the leader; else the formation's heading
// (byHeading: a standing figure adds its direction offset), kept while the formation is on the
// move. A zero vector keeps the current direction.
struct FigureFacingResult {
    BattlePoint facing;
    bool byHeading = false;
};
FigureFacingResult FigureFacing(const FigureAim& aim);
// 3 for types 0 and 2, else 1.
int SoldierFigureCount(int type);
// The animation row of a motion for a type; -1 outside the table.
int SoldierMotionRow(int type, int motion);
// When in a cycle of duration d an attack lands.
int32_t SoldierHitTime(int type, int32_t d);
// The time inside a cycle: reduced modulo d when looping, else capped at d; 0 when d is 0.
int32_t SoldierCycleTime(int32_t elapsed, int32_t phase, int32_t d, int loop);
// How much the elapsed time moves in a frame of ms game milliseconds.
int32_t SoldierAnimationStep(int type, int motion, uint32_t lookFlags, int32_t ms);

// The four fade bytes of a soldier.
struct SoldierFade {
    uint8_t shown = 255;
    uint8_t previous = 255;
    uint8_t fade = 255;
    uint8_t flash = 255;
};
// The fade on a frame in which a tick ran; flashing: the formation blinks while not hovered.
void StepSoldierFade(SoldierFade* f, uint32_t lookFlags, bool flashing);
// The shown alpha between the last two ticks; subTick 0 to 256.
uint8_t InterpolateSoldierAlpha(SoldierFade* f, int subTick);

// The brightness the tint moves toward.
struct SoldierBrightnessInput {
    bool noHits = false; // the formation's flag 0x400000
    uint32_t interfaceFlags = 0;
    int32_t pulseAlpha = 0; // the selection pulse for 112
    int32_t hitFlashRemaining = 0;
    int32_t hitFlashTotal = 0;
};
int SoldierBrightnessTarget(const SoldierBrightnessInput& in);
// Each colour channel of the tint one eighth toward target (at least one step); alpha kept.
uint32_t StepSoldierTint(uint32_t tint, int target);

// The projectile kind an attack cycle's hit fires, -1 for none.
struct SoldierHitInput {
    bool shoots = false; // formation flag 0x100000
    int motion = 0;
    int type = 0;
    int formationKind = 0;
    bool stateObjectIsNotFormation = false; // the current state object exists and is not of kind 0
    bool hasTarget = false;
    bool hoveredOrAssaulting = false; // interface flag 4 or formation flag 0x10000
};
int ChooseHitProjectile(const SoldierHitInput& in);
