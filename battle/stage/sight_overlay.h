#pragma once

#include <cstdint>

#include "ui/sprite/sprite.h"

namespace ovgl {
class IMemoryAllocator;
}
class CUnitFormation;
class CQorvuSurface;

// The sight overlay's arithmetic: which battlefield point lies under each screen pixel (a ring
// cache of the map view's coordinate picture), the lights of the viewed side, the focused
// unit's tactic ellipse and the blend of a 4 x 4 block.

constexpr int kSightCacheWidth = 1920;
constexpr int kSightCacheHeight = 1200;
constexpr int kMaxSightLights = 34; // 32 units and the two side-bound map objects
constexpr uint32_t kSightHighlightColour = 0x008CA6DBu;
constexpr uint32_t kSightOverlayPriority = 48; // after the map and its objects, under soldiers' shadows (256)

// One entry of the coordinate picture and the cache: a world point in whole units.
struct SightPoint {
    int16_t x = 0;
    int16_t y = 0;
};

// The map view's coordinate picture: the world point under every pixel of the picture at one zoom
// level. Read from the map's screen-to-world lookup unless a test hands its own entries.
struct SightPicture {
    const SightPoint* entries = nullptr; // width x height, row after row
    int width = 0;
    int height = 0;
    int zoomLevel = 0;
    // Columns [x0, x1) of a row.
    void ReadRow(int row, int x0, int x1, SightPoint* out) const;
};
// The picture of the battle map now loaded, at a zoom level.
SightPicture GetMapSightPicture(int zoomLevel);

// The ring cache. It is at least 1920 x 1200 and as large as the screen, so that a screen above
// that size never sees two of its pixels share one entry.
class SightCache {
public:
    SightCache() = default;
    ~SightCache() { Free(); }
    SightCache(const SightCache&) = delete;
    SightCache& operator=(const SightCache&) = delete;

    // 0 when the memory cannot be had (the cache is then empty). Without an allocator the
    // process heap is used (tests).
    int Resize(int screenWidth, int screenHeight, ovgl::IMemoryAllocator* allocator = nullptr);
    void Free();
    // Copies the part of the window at origin that the last window did not hold (all of it with
    // full set) from the coordinate picture.
    void Refresh(const SightPicture& picture, int originX, int originY, int full);
    void Refresh(const SightPoint* entries, int mapWidth, int mapHeight, int originX, int originY, int full)
    {
        Refresh(SightPicture{entries, mapWidth, mapHeight, 0}, originX, originY, full);
    }
    SightPoint At(int column, int row) const; // picture coordinates, wrapped into the ring
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    bool IsEmpty() const { return m_entries == nullptr; }
    int CopiedLastRefresh() const { return m_copied; }

private:
    void CopyRect(const SightPicture& picture, int x0, int y0, int x1, int y1);

    SightPoint* m_entries = nullptr;
    ovgl::IMemoryAllocator* m_allocator = nullptr;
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
// The ellipse value e (0 to 256) through the unit's caps to the highlight alpha.
int HighlightFromEllipse(const FocusEllipse& ellipse, int64_t e);
// One pixel darkened by m and lit by the highlight alpha k, each channel apart.
uint32_t BlendSightPixel(uint32_t pixel, uint32_t darkness, int m, uint32_t highlight, int k);

// The battlefield's sight overlay: a sprite of the top layer whose draw darkens the back buffer
// as drawn so far outside the viewed side's sight and lays the focused unit's tactic area over it.
// Made once; attached per battle (and again after a new screen size), stepped every frame.
class CQorvuViewSprite : public CQorvuSprite {
public:
    CQorvuViewSprite();
    ~CQorvuViewSprite() override;

    // 0 when there is no display or a buffer cannot be had: the battle then runs without it.
    int Attach(ovgl::IMemoryAllocator* allocator);
    void Detach();
    void SetScale(int reduced);
    void SetEnabled(int on);
    void Update();
    void Draw() override;
    bool DrawsItsPictureOnly() const override { return false; }

    bool IsAttached() const { return m_lights != nullptr; }
    int IsEnabled() const { return m_enabled; }
    ovgl::IMemoryAllocator* GetAllocator() const { return m_allocator; }
    const SightCache& GetCache() const { return m_cache; }
    int GetLightCount() const { return m_lightCount; }
    const SightLight* GetLights() const { return m_lights; }
    const FocusEllipse& GetEllipse() const { return *m_ellipse; }
    int GetOriginX() const { return m_originX; }
    int GetOriginY() const { return m_originY; }
    // The overlay's darkness (0-128) and highlight alpha (0-256) at a screen pixel this frame.
    int DarknessAt(int x, int y) const;
    int HighlightAt(int x, int y) const;
    // The SSE2 pass on a processor that has it; off forces the portable pass (tests).
    static void AllowSse2(bool on);
    static bool UsesSse2();

    // Four lights a step for the SSE2 pass: spare lanes repeat the block's first light.
    struct LightBlock {
        alignas(16) int32_t inner[4];
        int32_t span[4];        // outer - inner, at least 1
        uint32_t reciprocal[4]; // 0xFFFFFFFF / span
        int32_t outer[4];
        uint32_t centre[4]; // x in the low 16 bits, y in the high
    };
    static constexpr int kLightBlocks = (kMaxSightLights + 3) / 4;

private:
    void DrawPortable(CQorvuSurface& back, int width, int height);
    void DrawSse2(CQorvuSurface& back, int width, int height);
    void MakeLightBlocks();
    int BlockDarkness(int32_t x, int32_t y) const;
    int BlockHighlight(int32_t x, int32_t y) const;

    int m_drawnWidth = 1;
    int m_drawnHeight = 1;
    int m_originX = 0;
    int m_originY = 0;
    int m_screenWidth = 1;
    int m_screenHeight = 1;
    SightCache m_cache;
    int m_lastOriginX = 12800;
    int m_lastOriginY = 12800;
    int m_lastScale = 2;
    int m_fullRefresh = 1;
    ovgl::IMemoryAllocator* m_allocator = nullptr;
    SightLight* m_lights = nullptr;
    FocusEllipse* m_ellipse = nullptr;
    int m_lightCount = 0;
    LightBlock m_blocks[kLightBlocks] = {};
    int m_blockCount = 0;
    uint32_t m_midReciprocal = 0;   // the ellipse's 0xFFFFFFFF / (mid - inner)
    uint32_t m_outerReciprocal = 0; // and 0xFFFFFFFF / (outer - mid)
    uint32_t m_darkness = 0;
    uint32_t m_highlight = kSightHighlightColour;
    int m_enabled = 1;
};

CQorvuViewSprite& GetViewSprite();
int AttachViewSprite(ovgl::IMemoryAllocator* allocator);
void DetachViewSprite();
void SetViewSpriteScale(int reduced);
void UpdateViewSprite();
// Off while the war council stands over the battle.
void SetViewSpriteEnabled(int on);
// After a new screen size: detached and attached again (full refresh) when it was attached.
void ReattachViewSprite();
