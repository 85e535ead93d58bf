#pragma once

#include <cstdint>

#include "blit/surface.h"
#include "ui/sprite/sprite.h"

namespace ovgl {
class IMemoryAllocator;
}

constexpr int kDriftingSpriteCount = 16;
constexpr int kDriftingImageCount = 3;
constexpr int kDriftingImageSet = 149;
constexpr int kDriftingFirstImage = 2502;
constexpr uint32_t kDriftingPriority = 768;
constexpr int32_t kDriftingFadeMs = 2000;
constexpr uint32_t kDriftingLongestStepMs = 500;

enum DriftState : int32_t {
    kDriftIdle = 0,
    kDriftFadingIn = 1,
    kDriftShown = 2,
    kDriftLeaving = 3,
    kDriftFadingOut = 4
};

struct DriftingSprite {
    int32_t state = kDriftIdle;
    int32_t fade = 0;
    CQorvuSprite sprite;
    int32_t x = 0, y = 0;   // the centre on the display, 1/1024 pixel
    int32_t vx = 0, vy = 0; // 1/1024 pixel per millisecond
};

// The translucent images that drift up and to the right over the city screen, fixed to the
// display, fading in where they start and out near the right or top edge.
class DriftingSprites {
public:
    ~DriftingSprites() { Release(); }
    // 0 without an allocator or when a sprite cannot enter the top layer; opens spread out.
    int Init(ovgl::IMemoryAllocator* allocator);
    void Update();
    // One frame at the given clock (milliseconds), the display being w x h.
    void UpdateAt(uint32_t now, int32_t w, int32_t h);
    void Release();
    CQorvuSurface* GetImage(int i) { return i >= 0 && i < kDriftingImageCount ? &m_images[i] : nullptr; }

    uint32_t m_lastUpdate = 0;
    CQorvuSurface m_images[kDriftingImageCount];
    DriftingSprite m_entries[kDriftingSpriteCount];
    ovgl::IMemoryAllocator* m_allocator = nullptr;

private:
    void UpdateEntry(int index, uint32_t t, uint32_t now, int32_t w, int32_t h, int* spawned);
    void Spawn(DriftingSprite& entry, uint32_t now, int n, int32_t w, int32_t h);
};
