#pragma once

#include <cstdint>

#include "ui/image/number_display.h"
#include "ui/sprite/image_sprite.h"

class CView;

// A command window's strip of the side's held points (six pips) and the shown army's gauge
// (twelve pips and a number); a change of the points flashes the strip.
struct BtlSideGauge {
    static constexpr int kGaugePips = 12;
    static constexpr int kPointPips = 6;
    static constexpr int kFlashSprites = 4;
    static constexpr int32_t kFlashMs = 2000;
    static constexpr int32_t kGlowMs = 2400;
    static constexpr int kFrameImage = 2556;
    static constexpr int kPipImage = 2557;
    static constexpr int kPointPipImage = 2565;

    enum FlashState : int32_t { kNoFlash = 0, kRising = 1, kFalling = 2 };

    int32_t heldPoints = 0;
    int32_t gaugeShown = 0;
    CImageSprite frame;
    CImageSprite gaugePips[kGaugePips];
    NumberDisplay number;
    int32_t visible = 0;
    CImageSprite pointPips[kPointPips];
    CImageSprite glow;
    CImageSprite flash[2][kFlashSprites];
    int32_t flashState = kNoFlash;
    int32_t flashClock = 0;
    int32_t glowClock = 0;
    int32_t player = 0;
    CView* parent = nullptr;
    int32_t built = 0;

    BtlSideGauge() = default;
    BtlSideGauge(const BtlSideGauge&) = delete;
    BtlSideGauge& operator=(const BtlSideGauge&) = delete;

    int Build(CView* window, int playerFlag, int32_t x, int32_t y, uint32_t basePriority,
              ovgl::IMemoryAllocator* allocator);
    void Release();
    void SetPriority(uint32_t r);
    void SetVisible(int on);
    void SetTacticPoints(int n);
    void SetPointCount(int n, int animate);
    void Animate(int32_t frameTime);
    void StartFlash(int rising);

    // The picture of gauge pips and flash sprites at a flash clock (r = 1 rising); -1 hidden.
    static int FlashPipImage(int32_t clock, int rising);
    static int FlashSpriteImage(int row, int j, int32_t clock, int rising);
    static int GlowImage(int points);

private:
    FieldPoint m_origin;
    FieldPoint m_glowStart;
};
