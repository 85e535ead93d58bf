/*
 * Decides how a soldier's figure looks and moves from one frame to the next: direction, animation
 * row and time, fade, brightness, and the projectile of a hit. The functions touch no global
 * state; they work from their arguments and from the small structures passed in. StepSoldierFade
 * has to run on each tick before InterpolateSoldierAlpha, which blends between the two values it
 * leaves behind.
 */
#include "battle/sim/soldier_look.h"

#include <algorithm>

namespace {

constexpr int kMotionRows[kSoldierTypes][kSoldierMotions] = {
    {0, 1, 2, 3, 4, 1, 6, 7, 3}, {0, 1, 2, 3, 4, 1, 3, 7, 2}, {0, 1, 2, 6, 4, 1, 6, 7, 6},
    {0, 0, 0, 3, 4, 0, 3, 7, 3}, {0, 0, 0, 6, 4, 0, 6, 7, 6}, {0, 1, 2, 3, 4, 1, 3, 7, 2},
};

constexpr uint32_t kUiHoveredLook = 0x4;
constexpr uint32_t kUiMarkedLook = 0x8;
constexpr uint32_t kUiSelectedLook = 0x10;

} // namespace

int TurnDirectionToward(int current, int wanted)
{
    // The added 18 places equal directions at 6, so smaller values mean a step down and larger
    // ones a step up. From 2 toward 5 gives 21 % 12 = 9, hence a step to 3; exact opposites give 0
    // and step down.
    int d = ((wanted - current + 18) % 12 + 12) % 12;
    if (d == 6) {
        return current;
    }
    return d < 6 ? (current + 11) % 12 : (current + 1) % 12;
}

FigureFacingResult FigureFacing(const FigureAim& a)
{
    if (a.movement.x != 0 || a.movement.y != 0) {
        return {a.movement, false};
    }
    if (a.motion == kMotionPose) {
        return {};
    }
    if (!a.hasTarget) {
        return a.formationMoving ? FigureFacingResult{} : FigureFacingResult{a.formationHeading, true};
    }
    const BattlePoint from = a.targetIsSoldier ? a.soldier : a.leader;
    return {BattlePoint{a.target.x - from.x, a.target.y - from.y}, false};
}

int SoldierFigureCount(int type)
{
    return type == 0 || type == 2 ? 3 : 1;
}

int SoldierMotionRow(int type, int motion)
{
    if (type < 0 || type >= kSoldierTypes || motion < 0 || motion >= kSoldierMotions) {
        return -1;
    }
    return kMotionRows[type][motion];
}

int32_t SoldierHitTime(int type, int32_t d)
{
    // For a cycle of 900 the hit lands at 300 for types 0 and 1, at 360 for type 4 and at 600 for
    // the rest.
    if (type == 0 || type == 1) {
        return d / 3;
    }
    if (type == 4) {
        return int32_t(int64_t(d) * 2 / 5);
    }
    return int32_t(int64_t(d) * 2 / 3);
}

int32_t SoldierCycleTime(int32_t elapsed, int32_t phase, int32_t d, int loop)
{
    if (d <= 0) {
        return 0;
    }
    // The sum is made in 64 bits so that a large phase cannot overflow, and a negative start is
    // held at 0.
    int64_t t = int64_t(elapsed) + phase;
    if (t < 0) {
        t = 0;
    }
    return int32_t(loop != 0 ? t % d : std::min<int64_t>(t, d));
}

int32_t SoldierAnimationStep(int type, int motion, uint32_t lookFlags, int32_t ms)
{
    // The lunge is tested first, so a lunging soldier moves at three times the speed even in a
    // rush.
    if ((lookFlags & kLookLunge) != 0) {
        return ms * 3;
    }
    if (motion == kMotionRush) {
        return ms * (type == 1 ? 3 : 5);
    }
    return ms;
}

void StepSoldierFade(SoldierFade* f, uint32_t lookFlags, bool flashing)
{
    // The old value is kept for InterpolateSoldierAlpha. From 255, a killed soldier vanishes in 32
    // steps and a dead one in 64, while a full return takes 16.
    f->previous = f->fade;
    int fade = f->fade;
    if ((lookFlags & kLookKilled) != 0) {
        fade = std::max(fade - 8, 0);
    } else if ((lookFlags & kLookDead) != 0) {
        fade = std::max(fade - 4, 0);
    } else {
        fade = std::min(fade + 16, 255);
    }
    f->fade = uint8_t(fade);
    int flash = f->flash;
    if (flashing) {
        flash = std::max(flash - 32, 96);
    } else {
        // Outside a flash the value climbs back but never above the fade, so a vanishing soldier
        // does not stay visible through it.
        flash = std::min(flash + 32, fade);
    }
    f->flash = uint8_t(flash);
}

uint8_t InterpolateSoldierAlpha(SoldierFade* f, int subTick)
{
    subTick = std::clamp(subTick, 0, 256);
    f->shown = uint8_t(f->previous + (int(f->fade) - int(f->previous)) * subTick / 256);
    return f->shown;
}

int SoldierBrightnessTarget(const SoldierBrightnessInput& in)
{
    if (in.noHits) {
        return 32;
    }
    bool selected = (in.interfaceFlags & kUiSelectedLook) != 0;
    int l = 64;
    if (selected) {
        l = in.pulseAlpha + 16;
    } else if ((in.interfaceFlags & kUiMarkedLook) != 0) {
        l = 128;
    } else if ((in.interfaceFlags & kUiHoveredLook) != 0) {
        l = 96;
    }
    if (!selected && in.hitFlashTotal > 0 && in.hitFlashRemaining > 0) {
        int64_t r = std::min(in.hitFlashRemaining, in.hitFlashTotal);
        // The hit flash dies off with the square of the time left: at half time it adds 63, which
        // lifts the plain 64 to 127.
        l += int(255 * r * r / (int64_t(in.hitFlashTotal) * in.hitFlashTotal));
    }
    return std::clamp(l, 0, 255);
}

uint32_t StepSoldierTint(uint32_t tint, int target)
{
    uint32_t out = tint & 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        int c = int((tint >> shift) & 0xFF);
        int delta = (target - c) / 8;
        // The division truncates to 0 within seven steps of the target; the forced step of one
        // lets the channel still arrive there.
        if (delta == 0 && target != c) {
            delta = target > c ? 1 : -1;
        }
        c = std::clamp(c + delta, 0, 255);
        out |= uint32_t(c) << shift;
    }
    return out;
}

// Shooting formations are settled entirely in the first block, so the melee rules below never
// apply to them.
int ChooseHitProjectile(const SoldierHitInput& in)
{
    if (in.shoots) {
        if (in.motion == kMotionShoot) {
            switch (in.type) {
            case 2:
                return 0;
            case 4:
                return 6;
            case 0:
                return 7;
            default:
                return -1;
            }
        }
        return in.motion == kMotionRush && in.type == 2 ? 1 : -1;
    }
    if (in.motion == kMotionAttack) {
        if (in.type == 3) {
            return in.stateObjectIsNotFormation ? 8 : -1;
        }
        if ((in.type == 0 || in.type == 1) && in.formationKind != 3 && (in.hasTarget || in.hoveredOrAssaulting)) {
            return 2;
        }
        return -1;
    }
    return in.motion == kMotionRush && in.type == 0 ? 3 : -1;
}
