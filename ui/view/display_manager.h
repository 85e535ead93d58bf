#pragma once

#include <cstddef>
#include <cstdint>

#include "blit/rect.h"
#include "blit/surface.h"
#include "host/events.h"
#include "ovgl/memory_allocator.h"
#include "platform/shell_display.h"
#include "ui/sprite/sprite_screen.h"
#include "ui/view/field.h"
#include "ui/view/view_event.h"

class CView;
class TouchManipulator;

constexpr int kMaxAddedScreens = 2;
constexpr int kMaxPresentRects = 3;
// Display modes above this are not used for the back buffer.
constexpr int kLargestModeWidthLimit = 1920;
constexpr int kLargestModeHeightLimit = 1200;
// The arena beyond the bytes per pixel of the largest mode: at least this, and enough for the
// objects of both added layers.
constexpr size_t kDisplayArenaFixedBytes = 5'900'488;

constexpr int kOpenWindowSlots = 8;
constexpr int kViewTimerSlots = 8;

// A software timer that calls CView::OnTimer of its view.
struct ViewTimer {
    int32_t id = -1; // -1: free slot
    int32_t interval = -1;
    uint32_t due = uint32_t(-1); // host clock at which it next fires
    CView* view = nullptr;
};

// inputFlags bits.
struct InputFlagBits {
    static constexpr uint32_t kTouchWindow = 0x01;
    static constexpr uint32_t kViewsTakeGestures = 0x02;
    static constexpr uint32_t kFlicksAllowed = 0x04;
    static constexpr uint32_t kPressAndHoldAllowed = 0x08;
    static constexpr uint32_t kTwoFingerTouch = 0x10;
    // No message reaches a view until the message pump finds the queue empty.
    static constexpr uint32_t kInputHeld = 0x20;
};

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
    // The main window's client area is the logical screen: one size, stored at creation and by
    // every change of the screen mode (a copy of its own kept the first size for the battles).
    int GetClientWidth() const { return m_width; }
    int GetClientHeight() const { return m_height; }
    int GetLargestModeWidth() const { return m_largestWidth; }
    int GetLargestModeHeight() const { return m_largestHeight; }
    ovgl::CSafeMemoryAllocator& GetArena() { return m_arena; }

    // The shell's view.
    bool HasScreens() override { return !m_screens.IsEmpty(); }
    void DrawTopScreenSprites() override;
    bool HasMemoryDc() override { return m_backBuffer.Pixels() != nullptr; }
    void Present() override;
    void HandleInputMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override;
    int GetSimdLevel() override;
    // The frame step's listeners are the open windows, its timers the view timers.
    void CallFrameListeners() override { AnimateWindows(); }
    void FireTimers() override { FireViewTimers(); }

    // Roles, open windows, timers and input state back to their start values.
    void InitViewState();
    // Opening sends 9 to the old active window and 8 to the new one; a ninth window is not recorded.
    void OpenWindow(CView* view);
    void CloseWindow(CView* view);
    void ActivateWindow(CView* view);
    // The slot the view was removed from; kOpenWindowSlots when it was not found.
    int RemoveOpenWindow(CView* view);
    void AnimateWindows();
    // An existing (view, id) only takes the new interval; a ninth timer is dropped.
    void SetViewTimer(CView* view, int32_t id, int32_t interval);
    // id -1: every timer of the view.
    void KillViewTimer(CView* view, int32_t id);
    void KillViewTimers(CView* view) { KillViewTimer(view, -1); }
    void FireViewTimers();
    ViewTimer* FindViewTimer(CView* view, int32_t id);
    void OpenScreenLayer();
    void CloseScreenLayer();
    // The view that receives the message; pointFlag 1 when the message carries a point.
    CView* FindTargetView(const InputMessage& message, int pointFlag);
    void DispatchInput(CView* target, InputMessage& message, uint32_t number, int decoderResult);
    void ConfigureGestures(CView* target, const InputMessage& message);
    // Gesture id 3-7, or 0 when the message only starts or ends a gesture.
    int DecodeGesture(InputMessage& message);
    // 4 (pan), 8 (two-finger touch) or 0.
    int DecodeTouch(InputMessage& message);
    void ApplyTouchRegistration();
    void ApplyPenServiceProperty();
    // One-finger touch panning; 0 (and none) when it cannot be set up.
    int CreateTouchManipulator();
    void DestroyTouchManipulator();
    TouchManipulator* GetTouchManipulator() const { return m_touchManipulator; }
    // A dying view leaves every role, its open-window slots and its timers.
    void ForgetView(CView* view);

    CView* GetActiveWindow() const { return m_activeWindow; }
    CView* GetInputRoot() const { return m_inputRoot; }
    void SetInputRoot(CView* view) { m_inputRoot = view; }
    CView* GetHoverView() const { return m_hoverView; }
    void SetHoverView(CView* view) { m_hoverView = view; }
    CView* GetPressedView() const { return m_pressedView; }
    void SetPressedView(CView* view) { m_pressedView = view; }
    CView* GetGestureView() const { return m_gestureView; }
    void SetGestureView(CView* view) { m_gestureView = view; }
    CView* GetOpenWindow(int slot) const { return m_openWindows[slot]; }
    // The front end's full-screen page now open (each page puts back the one it covered).
    CView* GetStartupDialog() const { return m_startupDialog; }
    void SetStartupDialog(CView* view) { m_startupDialog = view; }
    const ViewTimer& GetViewTimer(int slot) const { return m_viewTimers[slot]; }
    const InputMessage& GetLastInput() const { return m_lastInput; }
    uint32_t GetLastTouchUpTime() const { return m_lastTouchUpTime; }
    ovgl::IMemoryAllocator* GetViewAllocator() const { return m_rootAllocator; }

private:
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

    CView* m_activeWindow = nullptr;
    CView* m_inputRoot = nullptr;
    CView* m_hoverView = nullptr;
    CView* m_pressedView = nullptr;
    CView* m_gestureView = nullptr;
    CView* m_startupDialog = nullptr;
    TouchManipulator* m_touchManipulator = nullptr;
    uint32_t m_gestureArgument = 0;
    FieldPoint m_gestureAnchor;
    FieldPoint m_gesturePoint;
    CView* m_openWindows[kOpenWindowSlots] = {};
    ViewTimer m_viewTimers[kViewTimerSlots];
    InputMessage m_lastInput;
    uint32_t m_lastAnimateTime = 0;
    uint32_t m_lastTouchUpTime = 0;
};

// Once per process: the manager from the root allocator, logical size = client size, Create.
// Returns the manager (the existing one on later calls); none without a root allocator.
CQorvuDisplayManager* CreateDisplayManager(const char* deviceName, int clientWidth, int clientHeight);
// None before CreateDisplayManager.
CQorvuDisplayManager* GetDisplayManager();
// 1 when the display manager exists and view is its pressed button.
int IsPressedButton(const CView* view);
// Tests: destroys the manager and returns its memory; the next CreateDisplayManager makes a new one.
void ResetDisplayManager();

// Surface `index` of the display manager (0: the back buffer); none without a manager.
CQorvuSurface* GetDisplaySurface(int index);
// The top layer (the last screen in the list), none without one.
CQorvuSpriteScreen* GetTopScreen();
// The view-tree side of the global manager, for the views' own operations.
int IsHoverView(const CView* view);
// 1 while a modal view holds the input and the view is neither it nor below it: such a view shows
// no balloon, since the pointer cannot reach it.
int IsOutsideModalView(const CView* view);

// Milliseconds of the host clock when the manager was made; screen-effect times count from it.
uint32_t GetDisplayBaseTime();
