#pragma once

#include <cstddef>
#include <cstdint>

#include "blit/rect.h"
#include "blit/surface.h"
#include "host/events.h"
#include "ovgl/memory_allocator.h"
#include "platform/shell_display.h"
#include "ui/sprite/sprite_screen.h"

constexpr int kMaxAddedScreens = 2;
constexpr int kMaxPresentRects = 3;
// Display modes above this are not used for the back buffer.
constexpr int kLargestModeWidthLimit = 1920;
constexpr int kLargestModeHeightLimit = 1200;
// The arena beyond the bytes per pixel of the largest mode: at least this, and enough for the
// objects of both added layers.
constexpr size_t kDisplayArenaFixedBytes = 5'900'488;

// The one display manager: the back buffer, the stack of screen layers drawn into it each frame
// and the rectangles presented to the window. The shell reaches it as its IShellDisplay.
class CQorvuDisplayManager final : public CShellDisplayBase {
public:
    CQorvuDisplayManager();
    // Tests only: the manager otherwise lives until the process ends.
    ~CQorvuDisplayManager() override;

    // Arena, back buffer of the largest display mode, base screen, font. 1 or 0.
    int Create(ovgl::IMemoryAllocator* rootAllocator, const char* deviceName, int clientWidth, int clientHeight);
    // Every present rectangle of the back buffer to the same place in the window.
    void Present(int index, host::WindowHandle window);
    // 0 when two screens were already added, or the screen cannot be made.
    int AddScreen();
    void RemoveLastScreen();
    // The modal layers' push and pop: a pop never takes the base layer.
    int PushScreenLayer();
    void PopScreenLayer();

    // Up to three rectangles of the back buffer that each present copies; 0 (changing nothing)
    // for a count above three or below zero.
    int SetPresentRects(const Rect* rects, int count);
    int GetPresentRectCount() const { return m_presentRectCount; }
    const Rect& GetPresentRect(int index) const { return m_presentRects[index]; }

    CQorvuSurface* GetBackBuffer() { return &m_backBuffer; }
    CQorvuSpriteScreenManager& GetScreens() { return m_screens; }
    CQorvuSpriteScreen* GetTopScreen() const { return m_screens.GetLast(); }
    int GetAddedScreenCount() const { return m_addedScreens; }
    uint32_t GetBaseTime() const { return m_startTime; }
    int GetClientWidth() const { return m_clientWidth; }
    int GetClientHeight() const { return m_clientHeight; }
    int GetLargestModeWidth() const { return m_largestWidth; }
    int GetLargestModeHeight() const { return m_largestHeight; }
    ovgl::CSafeMemoryAllocator& GetArena() { return m_arena; }

    // The shell's view.
    bool HasScreens() override { return !m_screens.IsEmpty(); }
    void DrawTopScreenSprites() override;
    bool HasMemoryDc() override { return m_backBuffer.Pixels() != nullptr; }
    void Present() override;
    void HandleInputMessage(uint32_t, uintptr_t, intptr_t) override {}
    int GetSimdLevel() override;

private:
    int m_clientWidth = 0;
    int m_clientHeight = 0;
    CQorvuSurface m_backBuffer;
    CQorvuSpriteScreenManager m_screens;
    Rect m_presentRects[kMaxPresentRects];
    int m_presentRectCount = 1;
    uint32_t m_startTime = 0;
    ovgl::CSafeMemoryAllocator m_arena;
    void* m_arenaBlock = nullptr;
    int m_largestWidth = 0;
    int m_largestHeight = 0;
    ovgl::IMemoryAllocator* m_rootAllocator = nullptr;
    int m_addedScreens = 0;
};

// Once per process: the manager from the root allocator, logical size = client size, Create.
// Returns the manager (the existing one on later calls); none without a root allocator.
CQorvuDisplayManager* CreateDisplayManager(const char* deviceName, int clientWidth, int clientHeight);
// None before CreateDisplayManager.
CQorvuDisplayManager* GetDisplayManager();
// Tests: destroys the manager and returns its memory; the next CreateDisplayManager makes a new one.
void ResetDisplayManager();

// Surface `index` of the display manager (0: the back buffer); none without a manager.
CQorvuSurface* GetDisplaySurface(int index);
// The top layer (the last screen in the list), none without one.
CQorvuSpriteScreen* GetTopScreen();
// Milliseconds of the host clock when the manager was made; screen-effect times count from it.
uint32_t GetDisplayBaseTime();
