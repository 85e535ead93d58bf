#pragma once

#include <cstdint>

#include "blit/rect.h"
#include "ui/sprite/sprite.h"

class CQorvuSurface;

namespace ovgl {
class IMemoryAllocator;
}

constexpr int kEffectKindCount = 56;
constexpr int32_t kEffectKindNone = 56;
constexpr int32_t kEffectKindCustom = 57;
constexpr int kEffectPoolCount = 4;
constexpr int kEffectPoolSizes[kEffectPoolCount] = {256, 128, 128, 64};
constexpr int kEffectPictureCount = 2 * kEffectKindCount; // kind k at k, its scaled copy at 56 + k
// The arena of the pools, kind records and pictures.
constexpr int kEffectArena = 8;

// Kind flags.
constexpr uint32_t kEffectHighPriority = 0x1;  // priority 1056, pool 1, no depth test
constexpr uint32_t kEffectTopPriority = 0x2;   // priority 4096, pool 2, no depth test
constexpr uint32_t kEffectFixedOnScreen = 0x4; // does not move with the map scroll
constexpr uint32_t kEffectOpAdd = 0x8;
constexpr uint32_t kEffectOpSub = 0x10;
constexpr uint32_t kEffectOpNone = 0x20;       // op value 14: no kernel, draws nothing
constexpr uint32_t kEffectDepthLowered = 0x40; // 4096 taken off the depth given at start
constexpr uint32_t kEffectNoScaledCopy = 0x80;
constexpr int32_t kEffectOpWithoutKernel = 14;

// A frame as fractions of the picture: x, w, pivot x of its width; y, h, pivot y of its height.
struct EffectFrame {
    float x, y, w, h, pivotX, pivotY;
};

// The first 16 bytes of a kind resource, and its frames.
struct EffectKindRecord {
    uint32_t frameCount = 0;
    float framesPerSecond = 0;
    float scale = 0;
    uint32_t flags = 0;
    EffectFrame* frames = nullptr;
};

// Drift and fade of an effect; speeds in pixels per second, times in ms.
struct EffectMotion {
    int32_t xSpeed = 0;
    int32_t ySpeed = 0;
    int32_t driftLimit = 0;
    int32_t fadeIn = 0;
    int32_t fadeOutStart = 0;
};

// One effect animation: a sprite that plays the frames of its kind's picture.
class CEffectAnime {
public:
    CEffectAnime();
    virtual ~CEffectAnime();
    CEffectAnime(const CEffectAnime&) = delete;
    CEffectAnime& operator=(const CEffectAnime&) = delete;

    // Only once: the picture shown hidden with the kind's priority, depth test and op, linked into
    // the top layer.
    int Bind(CQorvuSurface* picture, const EffectKindRecord* kindRecord);
    // 0 when not bound. With start the effect plays from its first frame.
    int Assign(const EffectKindRecord* kindRecord, CQorvuSurface* picture, int32_t kind, uint32_t depth, int loop,
               int start, const EffectMotion* motion);
    // One step: scroll delta and elapsed ms.
    void Update(int32_t dx, int32_t dy, int32_t elapsedMs);
    void Stop();
    void Detach();
    void Relink();
    void SetVisible(int flag) { m_sprite.SetVisible(flag); }
    bool IsVisible() const { return m_sprite.IsVisible(); }
    void SetAlpha(uint8_t alpha) { m_sprite.SetAlpha(alpha); }
    void SetTint(uint32_t tint) { m_sprite.m_desc.tint = tint; }
    void SetTintPreset(int preset);
    void SetPosition(const FieldPoint& point);
    void SetPriority(uint32_t priority);
    void SetDepth(uint32_t depth);
    void SetFollow(CEffectAnime* follow) { m_follow = follow; }

    int32_t m_elapsed = 0;
    int32_t m_duration = 0;
    int32_t m_x = 0;
    int32_t m_y = 0;
    int32_t m_loop = 0;
    int32_t m_active = 0;
    int32_t m_started = 0;
    int32_t m_kind = kEffectKindNone;
    CEffectAnime* m_follow = nullptr;
    CQorvuSprite m_sprite;
    CQorvuSurface* m_picture = nullptr;
    const EffectKindRecord* m_kindRecord = nullptr;
    const EffectMotion* m_motion = nullptr;

private:
    void ApplyKind(const EffectKindRecord* kindRecord);
};

struct EffectPoolRecord {
    int32_t cursors[kEffectPoolCount];
    CEffectAnime* pools[kEffectPoolCount];
    CQorvuSurface* pictures; // kEffectPictureCount
    EffectKindRecord* kinds; // kEffectKindCount
    int32_t scrollDx;
    int32_t scrollDy;
    int32_t scaleMode;
    ovgl::IMemoryAllocator* allocator;
};

// Resource of kind k: 90 + k for kinds 0-51, 144 + (k - 52) for kinds 52-55.
int EffectKindResource(int kind);
uint32_t EffectKindPriority(uint32_t flags);
int32_t EffectKindOp(uint32_t flags);
// frame count x 1000 / frames per second (0 counts as 1), truncated.
int32_t EffectKindDuration(const EffectKindRecord& kind);

// Start-up: pools, kinds and pictures from the effect arena. 0 when a kind resource cannot be
// opened or is bad (one log line).
int CreateEffectAnimePools();
// Tests and exit: every effect destroyed and every block freed; the record zeroed.
void FreeEffectAnimePools();
void ClearEffectPoolRecord();
EffectPoolRecord& GetEffectPoolRecord();
CEffectAnime* StartEffectAnime(int kind, const FieldPoint& position, uint32_t depth, int loop, uint32_t depthBase);
CEffectAnime* StartCustomEffectAnime(CQorvuSurface* picture, const EffectKindRecord* kindRecord,
                                     const EffectMotion* motion, const FieldPoint& position, uint32_t depth);
void UpdateEffectAnimes(int32_t dx, int32_t elapsedMs, int32_t dy);
void StopAllEffectAnimes();
void StopPool3Effects();
void RelinkEffectAnimes();
void SetEffectScaleMode(int mode);
void ShiftEffectsByMapOrigin();
