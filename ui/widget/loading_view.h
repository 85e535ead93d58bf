#pragma once

// The loading panel shown over a black screen while the game waits for long work. One instance is
// made at engine start; the free functions drive it from any subsystem, and callers step it in their
// waiting loops in place of the ordinary frame step.

#include <cstdint>

#include "ui/view/view.h"

namespace ovgl {
class IMemoryAllocator;
}

class CQorvuSurface;

constexpr int kLoadingImageSet = 89;
constexpr int kLoadingTitleImage = 1320;
constexpr int kLoadingTitleGlowImage = 1321;
constexpr int kLoadingHighlightImage = 1322;
constexpr int kLoadingBandGlowImage = 1324;
constexpr int32_t kLoadingViewId = 996147;
constexpr uint32_t kLoadingPriority = 0x10000000;
constexpr int kLoadingPanelWidth = 960;
constexpr int kLoadingPanelHeight = 188;
// Only this much of the panel is on the screen, at the lower right corner.
constexpr int kLoadingShownWidth = 747;
constexpr int kLoadingShownHeight = 164;
constexpr int kLoadingFrameCount = 91; // 30 frames a second

class CViewLoading : public CView {
public:
    void ReleaseSprite() override;

    void Setup(ovgl::IMemoryAllocator* allocator);
    void Show();
    void Hide();
    void Step();
    // The panel for animation frame f (0..90), without presenting it.
    void DrawPanel(uint32_t frame);

    ovgl::IMemoryAllocator* m_arena = nullptr;
    CQorvuSurface* m_effectSurface = nullptr;
    uint32_t m_startTime = 0;
    uint32_t m_frame = 0;
    uint32_t m_lastStepTime = 0;
    int32_t m_panelX = 0;
    int32_t m_panelY = 0;
    int32_t m_panelWidth = kLoadingPanelWidth;
    int32_t m_panelHeight = kLoadingPanelHeight;
};

// The frame of the cycle at ms since the start: 30 a second, unsigned, 91 to a cycle.
uint32_t LoadingFrameAt(uint32_t elapsedMs);

// 1/0; remembers the arena for the functions below, which do nothing without the view.
int CreateLoadingView(ovgl::IMemoryAllocator* arena);
CViewLoading* GetLoadingView();
// Loads the panel's image set once; it stays loaded.
void LoadLoadingImages();
void ShowLoadingScreen();
// One frame of the panel when the view exists, else one ordinary frame step.
void StepLoadingScreen();
void HideLoadingScreen();
// Tests: destroys the view.
void ResetLoadingView();
