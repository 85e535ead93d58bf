#pragma once

#include <cstdint>

// The flight of arrows, stones and sparks: launch parameters, looks, the parabola and the trail
// picture's colours and dot sizes. Speeds in 1/1024 units per ms, heights in 1/1024 pixels.

constexpr int kProjectileKindCount = 10;
constexpr int kProjectileLookCount = 9;
constexpr int kTrailDots = 16;
constexpr int kTrailRows = 12;
constexpr int kTrailCell = 4;
constexpr int32_t kNoEffect = 57;

struct ProjectileKind {
    int32_t arcBase;
    int32_t speed;
    int32_t arcParameter;
    int32_t style;
    int32_t look;
};

enum ProjectileLookFlag : int32_t {
    kLookEffectFollows = 1,
    kLookNoTrail = 2,
    kLookEffectOption = 4,
};

struct ProjectileLook {
    int32_t startEffect;
    int32_t impactEffect;
    int32_t trailEffect;
    int32_t spare;
    int32_t flags;
    int32_t impactSound;
};

// Null outside the tables.
const ProjectileKind* GetProjectileKind(int kind);
const ProjectileLook* GetProjectileLook(int look);

// The flight time in ms for a distance; 0 when the projectile lands at once (a distance below the
// speed, no distance, or no speed).
int32_t ProjectileFlightTime(int64_t distance, int32_t speed);
// The slope that brings the arc back down at the flight's end; 0 for a straight flight.
int32_t ProjectileArcSlope(int32_t flightTime, int32_t base, int32_t arcParameter);
// The height at a time of the flight.
int64_t ProjectileHeight(int32_t time, int32_t slope, int32_t arcParameter, int32_t base);
// The trail time of a style-1 projectile after it landed, not below 0.
int32_t LandedTrailTime(int32_t flightTime, int32_t elapsed);

// The ARGB colour of a trail picture cell: column = dot, row = style x 4 + camp colour.
uint32_t TrailColour(int row, int column);
// The side of trail dot i in pixels.
int TrailDotSize(int style, int dot, bool reduced);

// The pixel size of the battle map picture for the view's mode and screen size.
void GetMapPixelSize(int mode, int screenWidth, int screenHeight, bool reduced, int32_t* width, int32_t* height);
