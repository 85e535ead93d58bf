#pragma once

#include <cstdint>

#include "frontend/startup/startup_base_dialog.h"

namespace ovgl {
class IMemoryAllocator;
}

// The title's layers: a tall backdrop, the backdrop of the start menu that rises into place, the
// logo, a foot line and the pulsing prompt. A click starts the slide, then everything fades.
class CStartupTitleView : public CView {
public:
    enum State { kWaiting = 1, kSliding = 2, kFading = 3, kFinished = 4 };

    CStartupTitleView() = default;
    ~CStartupTitleView() override;

    void ReleaseSprite() override;
    void Animate(float seconds) override;
    void SetVisible(int flag) override;
    void OnEvent(ViewEvent& event) override;
    int AttachSprites() override;
    void Create(ovgl::IMemoryAllocator* allocator, int32_t id, uint32_t priority, const Rect& rect, CView* parent);

    // One frame of the state step (the children are not stepped).
    void StepState();

    CImageSprite* m_logoSprite = nullptr;
    CImageSprite* m_backLayer = nullptr;
    CImageSprite* m_riseLayer = nullptr;
    CImageSprite* m_footSprite = nullptr;
    CImageSprite* m_promptSprite = nullptr;
    int32_t m_pulse = 0;
    int32_t m_pulseStep = 8;
    int32_t m_slideDone = 0;
    int32_t m_slideTarget = 0;
    int32_t m_state = kWaiting;
    int32_t m_slideRange = 0;
    int32_t m_backAlpha = 255;
};

// The title screen: ends with 1 when its transition has run after a click, after an idle period,
// or on a right click.
class CStartupTitleDialog : public CStartupBaseDialog {
public:
    static constexpr int32_t kTimerId = 134217712;
    static constexpr uint32_t kSlideMs = 1250;
    static constexpr int32_t kIdleLimit = 30;

    CStartupTitleDialog();
    ~CStartupTitleDialog() override = default;

    void Animate(float seconds) override;
    void SetVisible(int flag) override;
    void OnEvent(ViewEvent& event) override;
    int AttachSprites() override;
    int DetachSprites() override;
    void Open() override;
    void Close() override;
    void EndCancel() override;
    int32_t DoModal();

    // The dialog's part of a frame (before the children step).
    void StepDialog();

    CStartupTitleView* m_titleView = nullptr;
    int32_t m_idleCount = 0;
    int32_t m_slideFrames = 0;
    uint32_t m_slideStart = 0;
    int32_t m_slidePhase = -1;
};

// The title as the game flow runs it: 1 to go on to the start menu, 0 when the loop ended otherwise.
int RunTitleScreen(ovgl::IMemoryAllocator* allocator);
