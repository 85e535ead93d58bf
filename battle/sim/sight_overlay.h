#pragma once

#include <cstdint>
#include <vector>

class CUnitFormation;

// The sight overlay's arithmetic: which battlefield point lies under each screen pixel (a ring
// cache of the map view's coordinate picture), the lights of the viewed side, the focused
// unit's tactic ellipse and the blend of a 4 x 4 block.

constexpr int kSightCacheWidth = 1920;
constexpr int kSightCacheHeight = 1200;
constexpr int kMaxSightLights = 34; // 32 units and the two side-bound map objects
constexpr uint32_t kSightHighlightColour = 0x008CA6DBu;

// One entry of the coordinate picture and the cache: a world point in whole units.
struct SightPoint {
    int16_t x = 0;
    int16_t y = 0;
};

// The ring cache. It is at least 1920 x 1200 and as large as the screen, so that a screen above
// that size never sees two of its pixels share one entry.
class SightCache {
public:
    // 0 when the memory cannot be had.
    int Resize(int screenWidth, int screenHeight);
    // Copies the part of the window at origin that the last window did not hold (all of it with
    // full set) from the coordinate picture (mapWidth x mapHeight entries).
    void Refresh(const SightPoint* picture, int mapWidth, int mapHeight, int originX, int originY, int full);
    SightPoint At(int column, int row) const; // picture coordinates, wrapped into the ring
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    int CopiedLastRefresh() const { return m_copied; }

private:
    void CopyRect(const SightPoint* picture, int mapWidth, int x0, int y0, int x1, int y1);

    std::vector<SightPoint> m_entries;
    int m_width = 0;
    int m_height = 0;
    int m_screenWidth = 0;
    int m_screenHeight = 0;
    int m_lastX = 12800;
    int m_lastY = 12800;
    int m_lastW = 0;
    int m_lastH = 0;
    int m_copied = 0;
};

struct SightLight {
    int32_t inner = 0; // squared radii
    int32_t outer = 1;
    int32_t x = 0;
    int32_t y = 0;
};
SightLight MakeSightLight(int32_t x, int32_t y, int32_t radius);
// The lights of the viewed side's units and bases; the count.
int GatherSightLights(SightLight* out, int capacity);
// 0 (lit) to 128 (dark).
int ComputeSightDarkness(const SightLight* lights, int count, int32_t x, int32_t y);

struct FocusEllipse {
    int32_t inner = 0;
    int32_t mid = 0;
    int32_t outer = 0;
    int32_t lowCap = 0;
    int32_t highFloor = 256;
    int32_t x = 0;
    int32_t y = 0;
    int32_t facingX = 0;
    int32_t facingY = 0;
    int32_t width = 0;
    int32_t length = 0;
    int32_t offset = 0;
    bool present = false;
};
FocusEllipse MakeFocusEllipse(const CUnitFormation* unit);
// The highlight alpha 0-256 of the ellipse at a world point.
int ComputeHighlightAlpha(const FocusEllipse& ellipse, int32_t x, int32_t y);
// One pixel darkened by m and lit by the highlight alpha k, each channel apart.
uint32_t BlendSightPixel(uint32_t pixel, uint32_t darkness, int m, uint32_t highlight, int k);
