/*
 * Supplies the launch tables and the integer arithmetic for projectiles in flight. A kind's speed
 * yields the flight time, that time yields the arc's slope, and ProjectileHeight uses the slope
 * for each moment between. The functions keep no state, so a result depends on the arguments
 * alone.
 */
#include "battle/sim/projectile_flight.h"

#include <algorithm>

namespace {

// An arcParameter of 0 makes the flight straight: the slope is then 0 and the height stays at its
// base.
constexpr ProjectileKind kKinds[kProjectileKindCount] = {
    {0, 512, 8, 0, 0},
    {0, 768, 8, 0, 0},
    {0, 512, 0, 1, 1},
    {0, 768, 0, 1, 1},
    {0, 512, 0, 1, 2},
    {0, 768, 0, 2, 3},
    {64, 384, 8, 2, 4},
    {8, 128, 32, 2, 5},
    {0, INT32_MIN, 0, 2, 6}, // arrives on the next ms
                             // whatever the distance
    {48, 512, 4, 0, 0},
};

constexpr ProjectileLook kLooks[kProjectileLookCount] = {
    {57, 57, 57, 0, 0, -1},  {57, 8, 57, 0, 0, -1},   {57, 16, 57, 0, 0, -1},
    {14, 12, 57, 0, 3, -1},  {26, 11, 57, 0, 7, 147}, {27, 9, 57, 0, 7, 147},
    {57, 10, 57, 0, 0, 139}, {49, 57, 57, 0, 7, -1},  {50, 57, 57, 0, 7, -1},
};

constexpr uint32_t kBlueTrail[kTrailDots] = {0xA0F0F0F0, 0xA0F0F0F0, 0xA0E0E0F0, 0xB0F0F0F0, 0xA04060E0, 0xA06060E0,
                                             0xA0C0D0F0, 0xA0C0C0F0, 0xA0A0C0F0, 0xA080C0F0, 0xA080A0E0, 0xA080A0E0,
                                             0xA08080E0, 0xA08080E0, 0xA06080E0, 0xA06060E0};
constexpr uint32_t kRedTrail[kTrailDots] = {0xA0F0F0F0, 0xA0F0F0F0, 0xA0F0E0E0, 0xB0F0F0F0, 0xA0E06040, 0xA0E06060,
                                            0xA0F0D0C0, 0xA0F0C0C0, 0xA0F0C0A0, 0xA0E0A080, 0xA0E0A080, 0xA0E08080,
                                            0xA0E08060, 0xA0D06060, 0xA0D06060, 0xA0D06060};

} // namespace

const ProjectileKind* GetProjectileKind(int kind)
{
    return kind >= 0 && kind < kProjectileKindCount ? &kKinds[kind] : nullptr;
}

const ProjectileLook* GetProjectileLook(int look)
{
    return look >= 0 && look < kProjectileLookCount ? &kLooks[look] : nullptr;
}

int32_t ProjectileFlightTime(int64_t distance, int32_t speed)
{
    // Also keeps a speed of 0 away from the division. A distance of 5120 at speed 512 takes 10 ms,
    // while 500 lands at once.
    if (speed == 0 || distance <= 0 || distance < speed) {
        return 0;
    }
    // The most negative speed stands for "at once": the quotient is 0 and the flight takes 1 ms.
    const int64_t t = distance / speed;
    return int32_t(std::clamp<int64_t>(t, 1, INT32_MAX));
}

int32_t ProjectileArcSlope(int32_t flightTime, int32_t base, int32_t arcParameter)
{
    if (arcParameter == 0 || flightTime <= 0) {
        return 0;
    }
    const int64_t t = flightTime;
    // Solves the height formula for 0 at the flight's end. With t 80, arcParameter 8 and base 0
    // the slope is (6400 / 8) / 80 = 10, and the height is 200 at 40 ms and 0 at 80. The base is
    // scaled by 1024 here but added as given in ProjectileHeight, which therefore needs the scaled
    // value.
    const int64_t slope = (t * t / arcParameter - int64_t(base) * 1024) / t;
    return int32_t(std::clamp<int64_t>(slope, INT32_MIN, INT32_MAX));
}

int64_t ProjectileHeight(int32_t time, int32_t slope, int32_t arcParameter, int32_t base)
{
    if (arcParameter == 0) {
        return base;
    }
    const int64_t t = time;
    return t * slope - t * t / arcParameter + base;
}

int32_t LandedTrailTime(int32_t flightTime, int32_t elapsed)
{
    // The trail holds for 300 ms after landing, then shrinks by a third of the further time. A
    // flight of 600 at elapsed 1200 gives 600 - 300 / 3 = 500.
    const int32_t t = flightTime + std::min(flightTime - elapsed + 300, 0) / 3;
    return std::max(t, 0);
}

uint32_t TrailColour(int row, int column)
{
    if (row < 0 || row >= kTrailRows || column < 0 || column >= kTrailDots) {
        return 0;
    }
    // Rows 8 to 11 have one colour across all columns; below that, pairs of rows alternate between
    // the two tables.
    const int r = row % 8 + (row >= 8 ? 8 : 0);
    if (r >= 8) {
        return r < 10 ? 0xA080A0E0u : 0xA0E0A080u;
    }
    return (r % 4) < 2 ? kBlueTrail[column] : kRedTrail[column];
}

int TrailDotSize(int style, int dot, bool reduced)
{
    // Only dots 2 and 3 of styles below 2 are drawn larger.
    if (reduced || style >= 2 || dot < 2 || dot >= 4) {
        return 1;
    }
    return 2;
}

void GetMapPixelSize(int mode, int screenWidth, int screenHeight, bool reduced, int32_t* width, int32_t* height)
{
    // Modes below 48 ignore the screen size. The others scale by height on screens taller than 4:3
    // and by width otherwise, so 1920 x 1080 gives 3600 x 3152.
    if (mode < 48) {
        *width = reduced ? 1920 : 3072;
        *height = reduced ? 1680 : 2688;
    } else if (int64_t(screenHeight) * 4 > int64_t(screenWidth) * 3) {
        *width = int32_t(int64_t(screenHeight) * 3600 / 1440);
        *height = int32_t(int64_t(screenHeight) * 3152 / 1440);
    } else {
        *width = int32_t(int64_t(screenWidth) * 3600 / 1920);
        *height = int32_t(int64_t(screenWidth) * 3152 / 1920);
    }
}
