#pragma once

#include <cstdint>

// The flag bits of views, buttons and windows (the flags word of CField).
struct ViewFlags {
    static constexpr uint32_t kVisible = 0x01;
    static constexpr uint32_t kTakesInput = 0x02;
    static constexpr uint32_t kAlphaHitTest = 0x04; // hit only where the own sprite's picture is not clear
    static constexpr uint32_t kHovered = 0x08;
    static constexpr uint32_t kPassEvents = 0x10; // events go on to the parent
    static constexpr uint32_t kHiddenTemporarily = 0x20;
    static constexpr uint32_t kPressed = 0x10000;      // buttons
    static constexpr uint32_t kWindowOpen = 0x10000;   // windows
    static constexpr uint32_t kLatched = 0x20000;      // toggle and group buttons
    static constexpr uint32_t kCatchesInput = 0x20000; // windows: input that falls on none of the children
    static constexpr uint32_t kEnabled = 0x80000;
    static constexpr uint32_t kAutoRepeat = 0x200000;
    static constexpr uint32_t kToggle = 0x400000;
    static constexpr uint32_t kGroupMember = 0x800000;
    static constexpr uint32_t kMuteNextPress = 0x1000000; // one shot
    static constexpr uint32_t kOwnsStateSurfaces = 0x2000000;
    // A newly constructed view: visible, takes input, passes events on.
    static constexpr uint32_t kNewView = kVisible | kTakesInput | kPassEvents;
};

// Event codes of ViewEvent. Other subsystems send codes of their own through DispatchViewEvent, so
// handlers ignore codes they do not know.
enum ViewEventCode : int32_t {
    kEventMouseMove = 1,
    kEventClick = 2,
    kEventRightClick = 3,
    kEventDoubleClick = 4,
    kEventRightDoubleClick = 5,
    kEventWheel = 6,
    kEventKeyDown = 7,
    kEventActivated = 8,
    kEventDeactivated = 9,
    kEventMouseEnter = 0x0B,
    kEventMouseLeave = 0x0C,
    kEventGestureNotify = 0x0F,
    kEventZoom = 0x10,
    kEventPan = 0x11,
    kEventRotate = 0x12,
    kEventTwoFingerTap = 0x13,
    kEventPressAndTap = 0x14,
    kEventTwoFingerTouch = 0x15,
};

// The id word of wheel and gesture-notify events.
constexpr int32_t kEventNoSenderId = 0x7FFFFFFF;

// What every CView::OnEvent receives.
struct ViewEvent {
    int32_t code = 0;
    int32_t id = 0; // sender's id; the virtual key for code 7; the gesture flags for 0x10-0x15
    uint32_t time = 0;
    int32_t x = 0, y = 0;
    int32_t x2 = 0, y2 = 0; // second touch point (0x15)
    int32_t value = 0;      // from-touch flag (1, 2); wheel steps (6)
    float real = 0.0f;      // zoom factor (0x10), rotation change in radians (0x12)
};

// Gesture flags of InputMessage::flags.
constexpr int32_t kGestureBegin = 1;
constexpr int32_t kGestureInertia = 2;
constexpr int32_t kGestureEnd = 4;

// One window message as the display manager hands it to a view's input operations.
struct InputMessage {
    uint32_t message = 0;
    int32_t flags = 0; // mouse: 1 when made from pen or touch; gestures and touch: kGesture* bits
    float real = 0.0f;
    int32_t x = 0, y = 0; // client point, or a pan delta
    int32_t x2 = 0, y2 = 0;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
};
