/*
 * Turns the backend's mouse, key, text and touch events into queued messages in the Windows style,
 * and answers the program's calls about input state. The event handlers update the key state
 * first, then pick a target window and queue. Touches on a registered window become WM_TOUCH; on
 * other windows they feed a GestureRecognizer, whose output becomes gesture or mouse messages.
 * PumpGestures has to run regularly for gestures that depend on time. Touch and gesture details
 * wait in maps under a handle carried by the message. None of this state is locked, so calls must
 * not overlap on two threads.
 */
#include "host/input.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "host/backend.h"
#include "host/bytes.h"
#include "host/display.h"
#include "host/encoding.h"

namespace host {
namespace detail {
namespace {

constexpr uint32_t kDefaultDoubleClickTime = 500;
// Handles nobody closed are dropped, oldest first, past this many.
constexpr size_t kMaxOpenHandles = 256;
// WM_GESTURENOTIFY carries a pointer into a ring of this many slots. A slot is overwritten after
// 32 further notifications, so the receiver must read it before then.
constexpr size_t kNotifySlots = 32;

struct LastClick {
    Window* window = nullptr;
    int button = -1;
    uint32_t time = 0;
    int x = 0, y = 0;
};

// A finger now on the screen: finger is the desktop's id, id the number the program sees. primary
// is set when a finger lands with no other down, and it does not pass to another finger when that
// one lifts.
struct Contact {
    uint64_t finger = 0;
    uint32_t id = 0;
    int32_t x = 0, y = 0; // hundredths of a screen pixel
    bool primary = false;
};

bool SwapFromSetting()
{
    const char* v = std::getenv("QORVU_SWAP_BUTTONS");
    return v != nullptr && v[0] == '1';
}

bool s_swapped = SwapFromSetting();
uint32_t s_doubleClickTime = kDefaultDoubleClickTime;
LastClick s_lastClick;
bool s_clipOn = false;
Rect s_clip;
bool s_composing = false;
std::map<Window*, uint32_t> s_touchWindows;
std::vector<Contact> s_contacts;
uint32_t s_nextContactId = 1;
// Starts at 1, so 0 is never a valid handle.
intptr_t s_nextHandle = 1;
std::map<intptr_t, std::vector<TOUCHINPUT>> s_touchHandles;
std::map<intptr_t, GESTUREINFO> s_gestureHandles;
std::array<GESTURENOTIFYSTRUCT, kNotifySlots> s_notifies;
size_t s_nextNotify = 0;
// The instance number rises with each notification and is shared by the gestures that follow it;
// the sequence number rises with each gesture.
uint32_t s_gestureInstance = 0, s_gestureSequence = 0;
std::map<Window*, GestureRecognizer> s_recognizers;

// Set-1 scan codes of the system's keyboard layout, and which keys are extended.
struct ScanCode {
    int vk;
    uint8_t code;
    bool extended;
};
// clang-format off
constexpr ScanCode kScanCodes[] = {
    {VK_ESCAPE, 0x01, false}, {VK_BACK, 0x0E, false}, {VK_TAB, 0x0F, false}, {VK_RETURN, 0x1C, false},
    {VK_LCONTROL, 0x1D, false}, {VK_RCONTROL, 0x1D, true}, {VK_LSHIFT, 0x2A, false}, {VK_RSHIFT, 0x36, false},
    {VK_LMENU, 0x38, false}, {VK_RMENU, 0x38, true}, {VK_SPACE, 0x39, false}, {VK_CAPITAL, 0x3A, false},
    {VK_F1 + 10, 0x57, false}, {VK_F12, 0x58, false}, {VK_NUMLOCK, 0x45, true}, {VK_SCROLL, 0x46, false},
    {VK_PAUSE, 0x45, false}, {VK_SNAPSHOT, 0x37, true},
    {VK_HOME, 0x47, true}, {VK_UP, 0x48, true}, {VK_PRIOR, 0x49, true}, {VK_LEFT, 0x4B, true},
    {VK_RIGHT, 0x4D, true}, {VK_END, 0x4F, true}, {VK_DOWN, 0x50, true}, {VK_NEXT, 0x51, true},
    {VK_INSERT, 0x52, true}, {VK_DELETE, 0x53, true}, {VK_LWIN, 0x5B, true}, {VK_RWIN, 0x5C, true},
    {VK_APPS, 0x5D, true},
    {VK_NUMPAD0 + 7, 0x47, false}, {VK_NUMPAD0 + 8, 0x48, false}, {VK_NUMPAD0 + 9, 0x49, false},
    {VK_SUBTRACT, 0x4A, false}, {VK_NUMPAD0 + 4, 0x4B, false}, {VK_NUMPAD0 + 5, 0x4C, false},
    {VK_NUMPAD0 + 6, 0x4D, false}, {VK_ADD, 0x4E, false}, {VK_NUMPAD0 + 1, 0x4F, false},
    {VK_NUMPAD0 + 2, 0x50, false}, {VK_NUMPAD0 + 3, 0x51, false}, {VK_NUMPAD0, 0x52, false},
    {VK_DECIMAL, 0x53, false}, {VK_MULTIPLY, 0x37, false}, {VK_DIVIDE, 0x35, true},
    {VK_OEM_1, 0x27, false}, {VK_OEM_PLUS, 0x0D, false}, {VK_OEM_COMMA, 0x33, false},
    {VK_OEM_MINUS, 0x0C, false}, {VK_OEM_PERIOD, 0x34, false}, {VK_OEM_2, 0x35, false},
    {VK_OEM_3, 0x29, false}, {VK_OEM_4, 0x1A, false}, {VK_OEM_5, 0x2B, false}, {VK_OEM_6, 0x1B, false},
    {VK_OEM_7, 0x28, false}, {VK_OEM_102, 0x56, false},
    {VK_KANA, 0x70, false}, {VK_KANJI, 0x29, false}, {VK_CONVERT, 0x79, false}, {VK_NONCONVERT, 0x7B, false},
};
constexpr uint8_t kLetterScanCodes[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26,
    0x32, 0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
// clang-format on

ScanCode ScanCodeOf(int vk)
{
    if (vk >= 'A' && vk <= 'Z') {
        return {vk, kLetterScanCodes[vk - 'A'], false};
    }
    if (vk >= '1' && vk <= '9') {
        // The digits' key codes are their ASCII codes: '5' gives 0x02 + 4 = 0x06. '0' comes after
        // '9' on the keyboard and so has its own case.
        return {vk, uint8_t(0x02 + (vk - '1')), false};
    }
    if (vk == '0') {
        return {vk, 0x0B, false};
    }
    if (vk >= VK_F1 && vk <= VK_F10) {
        return {vk, uint8_t(0x3B + (vk - VK_F1)), false};
    }
    for (const ScanCode& s : kScanCodes) {
        if (s.vk == vk) {
            return s;
        }
    }
    // An unknown key gets scan code 0; OnKey still sends its message.
    return {vk, 0, false};
}

// Messages carry the side-neutral code, while OnKey records the key state under the left or right
// one.
int GenericVk(int vk)
{
    switch (vk) {
    case VK_LSHIFT:
    case VK_RSHIFT:
        return VK_SHIFT;
    case VK_LCONTROL:
    case VK_RCONTROL:
        return VK_CONTROL;
    case VK_LMENU:
    case VK_RMENU:
        return VK_MENU;
    default:
        return vk;
    }
}

// A modifier reported without a side counts as the left one, so the key state and the scan code
// have a definite key.
int SidedVk(int vk)
{
    switch (vk) {
    case VK_SHIFT:
        return VK_LSHIFT;
    case VK_CONTROL:
        return VK_LCONTROL;
    case VK_MENU:
        return VK_LMENU;
    default:
        return vk;
    }
}

// The physical key of a logical button (0 left, 1 right, 2 middle).
int PhysicalVk(int logicalButton)
{
    if (logicalButton == 2) {
        return VK_MBUTTON;
    }
    // The comparison acts as an exclusive or: logical button 0 is the physical left button
    // normally and the right one when swapped.
    bool left = (logicalButton == 0) != s_swapped;
    return left ? VK_LBUTTON : VK_RBUTTON;
}

// Reads the key state as it is now, so callers update that state before queuing. A press then
// includes its own button in the flags and a release does not. MK_LBUTTON and MK_RBUTTON stand for
// the logical buttons.
uintptr_t MouseKeys()
{
    uintptr_t k = 0;
    if (KeyIsDown(PhysicalVk(0))) {
        k |= MK_LBUTTON;
    }
    if (KeyIsDown(PhysicalVk(1))) {
        k |= MK_RBUTTON;
    }
    if (KeyIsDown(VK_MBUTTON)) {
        k |= MK_MBUTTON;
    }
    if (KeyIsDown(VK_SHIFT)) {
        k |= MK_SHIFT;
    }
    if (KeyIsDown(VK_CONTROL)) {
        k |= MK_CONTROL;
    }
    return k;
}

// Mouse messages go to the window holding the capture, keys to the focus.
Window* MouseTarget(Window& window)
{
    Window* c = GetCapture();
    // The capture may name a window that no longer exists; the event then goes to the window it
    // arrived at.
    return c != nullptr && IsWindow(c) ? c : &window;
}

Window* KeyTarget(Window& window)
{
    Window* f = GetFocus();
    return f != nullptr && IsWindow(f) ? f : &window;
}

Point ClientOrigin(const Window& window)
{
    Rect c = ClientScreenRect(window);
    return {c.left, c.top};
}

intptr_t NewHandle()
{
    return s_nextHandle++;
}

// Handles count upwards and the map is sorted by them, so begin() is the oldest. The entry just
// added has the highest key and survives.
template <typename T> void DropOldest(std::map<intptr_t, T>& handles)
{
    while (handles.size() > kMaxOpenHandles) {
        handles.erase(handles.begin());
    }
}

void QueueMouse(Window& window, uint32_t message, Point client, uint32_t extra)
{
    QueueTranslated(MouseTarget(window), message, MouseKeys(), MAKELPARAM(client.x, client.y), extra);
}

void QueueGesture(Window& window, const GestureOutput& g)
{
    Point origin = ClientOrigin(window);
    Point client{g.point.x - origin.x, g.point.y - origin.y};
    POINTS pts{int16_t(g.point.x), int16_t(g.point.y)};
    switch (g.kind) {
    case GestureOutput::Kind::kNotify: {
        GESTURENOTIFYSTRUCT& n = s_notifies[s_nextNotify];
        s_nextNotify = (s_nextNotify + 1) % kNotifySlots;
        // Clears what an earlier notification left in the reused slot.
        n = GESTURENOTIFYSTRUCT();
        n.hwndTarget = &window;
        n.ptsLocation = pts;
        n.dwInstanceID = ++s_gestureInstance;
        QueueTranslated(&window, WM_GESTURENOTIFY, 0, intptr_t(&n), 0);
        break;
    }
    case GestureOutput::Kind::kGesture: {
        GESTUREINFO info;
        info.dwFlags = g.flags;
        info.dwID = g.id;
        info.hwndTarget = &window;
        info.ptsLocation = pts;
        info.dwInstanceID = s_gestureInstance;
        info.dwSequenceID = ++s_gestureSequence;
        info.ullArguments = g.arguments;
        intptr_t h = NewHandle();
        s_gestureHandles[h] = info;
        DropOldest(s_gestureHandles);
        QueueTranslated(&window, WM_GESTURE, g.id, h, 0);
        break;
    }
    case GestureOutput::Kind::kMouseMove:
    case GestureOutput::Kind::kMouseDown:
    case GestureOutput::Kind::kMouseUp: {
        // The cursor moves before the message is queued, so code that asks for the cursor position
        // finds the touched point.
        GetBackend().MoveCursorForTouch(g.point.x, g.point.y);
        uint32_t message = WM_MOUSEMOVE;
        if (g.kind == GestureOutput::Kind::kMouseDown) {
            // Sets the physical button behind the logical left one, before QueueMouse collects the
            // flags. With swapped buttons that is VK_RBUTTON, though the message is still
            // WM_LBUTTONDOWN.
            SetKeyState(PhysicalVk(0), true);
            message = WM_LBUTTONDOWN;
        } else if (g.kind == GestureOutput::Kind::kMouseUp) {
            SetKeyState(PhysicalVk(0), false);
            message = WM_LBUTTONUP;
        }
        // The extra value lets a receiver tell mouse messages made from touch from those of a real
        // mouse, which carry 0.
        QueueMouse(window, message, client, kTouchMessageSignature);
        break;
    }
    }
}

void QueueGestures(Window& window, const std::vector<GestureOutput>& out)
{
    for (const GestureOutput& g : out) {
        QueueGesture(window, g);
    }
}

} // namespace

void OnMouseMotion(Window& window, int x, int y)
{
    if (s_clipOn) {
        Point o = ClientOrigin(window);
        // The clip is in screen pixels and x in client pixels, so the origin is subtracted; right
        // is exclusive, hence the 1. With a clip from 100 to 300 and a window at 40, x stays
        // within 60 to 259. ClipCursor refuses empty rectangles, so the lower bound never exceeds
        // the upper, as std::clamp requires.
        x = std::clamp(x, s_clip.left - o.x, s_clip.right - 1 - o.x);
        y = std::clamp(y, s_clip.top - o.y, s_clip.bottom - 1 - o.y);
    }
    QueueMouse(window, WM_MOUSEMOVE, {x, y}, 0);
}

void OnMouseButton(Window& window, int button, bool down, int x, int y)
{
    if (button < 0 || button > 2) {
        return;
    }
    // With swapped buttons, physical button 0 becomes logical 1 and the other way round; the
    // middle button is never swapped.
    int logical = button == 2 ? 2 : (button == 0) != s_swapped ? 0 : 1;
    // The key state records the physical button, while the message below names the logical one. It
    // is set before QueueMouse so that the message's flags include this change.
    SetKeyState(button == 0 ? VK_LBUTTON : button == 1 ? VK_RBUTTON : VK_MBUTTON, down);
    static const uint32_t kDown[] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
    // Relies on the Windows numbering, where a button's down, up and double-click messages follow
    // one another: 0x201, 0x202 and 0x203 for the left.
    uint32_t message = kDown[logical] + (down ? 0 : 1);
    Window* target = MouseTarget(window);
    if (down) {
        uint32_t now = GetBackend().Now();
        const LastClick& l = s_lastClick;
        // A second press must hit the same window with the same logical button, in time and near
        // the first. The unsigned subtraction survives a wrap of the clock: now 5 and time
        // 0xFFFFFFFB give 10 ms.
        bool second = l.window == target && l.button == logical && now - l.time <= s_doubleClickTime &&
                      std::abs(x - l.x) <= kDoubleClickWidth / 2 && std::abs(y - l.y) <= kDoubleClickHeight / 2;
        if (second && (target->classStyle & CS_DBLCLKS) != 0) {
            message = kDown[logical] + 2;
            s_lastClick = LastClick(); // a third press starts a new pair
        } else {
            // Also reached by a quick second press on a window without CS_DBLCLKS, which gets an
            // ordinary down message.
            s_lastClick = {target, logical, now, x, y};
        }
    }
    QueueMouse(window, message, {x, y}, 0);
}

void OnMouseWheel(Window& window, int delta)
{
    if (delta == 0) {
        return;
    }
    Point p;
    GetBackend().GetCursorPos(&p);
    // Unlike the other mouse messages, the wheel goes to the window with the focus and carries
    // screen coordinates. The delta sits in the high word of wParam, above the key flags.
    QueueTranslated(KeyTarget(window), WM_MOUSEWHEEL, MAKEWPARAM(int(MouseKeys()), delta), MAKELPARAM(p.x, p.y), 0);
}

void OnKey(Window& window, int vk, bool down, bool repeat)
{
    vk = SidedVk(vk);
    if (vk <= 0 || vk > 255) {
        return;
    }
    int generic = GenericVk(vk);
    // Read before SetKeyState overwrites it, because bit 30 of lParam reports the previous state.
    bool wasDown = KeyIsDown(vk);
    SetKeyState(vk, down);
    // Read after the update, so alt can already be false when Alt itself is released; the test for
    // VK_MENU below keeps that release a system key.
    bool alt = KeyIsDown(VK_MENU), ctrl = KeyIsDown(VK_CONTROL);
    // Alt chords, Alt itself and F10 are system keys; with Ctrl held Alt is an ordinary shift.
    bool sys = ((alt || generic == VK_MENU) && !ctrl) || generic == VK_F10;
    uint32_t message = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
    ScanCode s = ScanCodeOf(vk);
    // Packs lParam: repeat count 1 in the low word, then the scan code, the extended flag in bit
    // 24, Alt in 29, previous state in 30 and release in 31. Pressing the left arrow (0x4B,
    // extended) gives 0x014B0001, and releasing it 0xC14B0001.
    uint32_t l = 1u | uint32_t(s.code) << 16;
    if (s.extended) {
        l |= 1u << 24;
    }
    if (alt) {
        l |= 1u << 29;
    }
    if (!down || wasDown || repeat) {
        l |= 1u << 30;
    }
    if (!down) {
        l |= 1u << 31;
    }
    QueueTranslated(KeyTarget(window), message, uintptr_t(generic), intptr_t(l), 0);
}

namespace {

// What the game's conversion mode makes of the desktop's text.
std::string ConvertedText(const char* utf8)
{
    // Null text is treated as empty. Text is changed only in katakana mode, to full-width or
    // half-width forms according to IME_CMODE_FULLSHAPE.
    const uint32_t conversion = ImeConversionInForce();
    std::string text = utf8 != nullptr ? utf8 : "";
    if ((conversion & IME_CMODE_KATAKANA) != 0) {
        text = ToImeKatakana(text, (conversion & IME_CMODE_FULLSHAPE) != 0);
    }
    return text;
}

bool NoConversion()
{
    return (ImeConversionInForce() & IME_CMODE_NOCONVERSION) != 0;
}

} // namespace

void OnTextEditing(Window& window, const char* utf8)
{
    Window* w = KeyTarget(window);
    std::string sjis;
    // Without conversion nothing is composed: a composition the desktop still shows never arrives.
    if (NoConversion() && s_composing) {
        utf8 = "";
    } else if (NoConversion()) {
        return;
    }
    if (!Utf8ToSjis(ConvertedText(utf8), &sjis)) {
        // Text that Shift-JIS cannot hold is shown as a question mark, which keeps the composition
        // open. OnTextInput drops such text instead.
        sjis.assign(1, '?');
    }
    // Empty text closes an open composition; with none open there is nothing to report.
    if (sjis.empty()) {
        if (s_composing) {
            s_composing = false;
            SetImeText(GCS_COMPSTR, "");
            QueueTranslated(w, WM_IME_ENDCOMPOSITION, 0, 0, 0);
        }
        return;
    }
    // The first text that is not empty opens the composition, so the start message always precedes
    // the first WM_IME_COMPOSITION.
    if (!s_composing) {
        s_composing = true;
        QueueTranslated(w, WM_IME_STARTCOMPOSITION, 0, 0, 0);
    }
    // Stored before queuing, because the message carries only the flag that says which string
    // changed.
    SetImeText(GCS_COMPSTR, sjis);
    QueueTranslated(w, WM_IME_COMPOSITION, 0, GCS_COMPSTR, 0);
}

void OnTextInput(Window& window, const char* utf8)
{
    Window* w = KeyTarget(window);
    std::string sjis;
    if (utf8 == nullptr || !Utf8ToSjis(ConvertedText(utf8), &sjis)) {
        return; // a character the system's texts cannot hold
    }
    if (NoConversion()) {
        // Only what a keyboard types directly: a password field never receives composed characters.
        std::string single;
        for (size_t i = 0; i < sjis.size(); ++i) {
            // A lead byte and the byte after it are skipped together, since the second may look
            // like plain ASCII. The bytes 0x82 0xA0 0x41 leave 0x41.
            if (IsSjisLeadByte(uint8_t(sjis[i]))) {
                ++i;
            } else {
                single.push_back(sjis[i]);
            }
        }
        sjis = single;
    }
    // Committed text ends an open composition: the result is announced, then the end. The
    // characters themselves follow below whether or not there was a composition.
    if (s_composing) {
        s_composing = false;
        SetImeText(GCS_RESULTSTR, sjis);
        SetImeText(GCS_COMPSTR, "");
        QueueTranslated(w, WM_IME_COMPOSITION, 0, GCS_RESULTSTR, 0);
        QueueTranslated(w, WM_IME_ENDCOMPOSITION, 0, 0, 0);
    }
    for (size_t i = 0; i < sjis.size(); ++i) {
        uint8_t b = uint8_t(sjis[i]);
        if (IsSjisLeadByte(b) && i + 1 < sjis.size()) {
            // A two-byte character travels as one message with the lead byte on top: 0x82 0xA0
            // becomes 0x82A0. A lead byte with nothing after it goes out as a plain WM_CHAR.
            QueueTranslated(w, WM_IME_CHAR, uintptr_t(b) << 8 | uint8_t(sjis[i + 1]), 1, 0);
            ++i;
        } else {
            QueueTranslated(w, WM_CHAR, b, 1, 0);
        }
    }
}

void OnTouch(Window& window, uint64_t fingerId, TouchPhase phase, double x, double y)
{
    // lround has no defined result for infinities or NaN, so such positions are dropped before any
    // contact changes.
    if (!std::isfinite(x) || !std::isfinite(y)) {
        return;
    }
    Point origin = ClientOrigin(window);
    double sx = origin.x + x, sy = origin.y + y;
    auto it =
        std::find_if(s_contacts.begin(), s_contacts.end(), [&](const Contact& c) { return c.finger == fingerId; });
    if (phase == TouchPhase::kDown) {
        if (it != s_contacts.end()) {
            return; // the desktop repeated a landing
        }
        Contact c;
        c.finger = fingerId;
        c.id = s_nextContactId++;
        c.primary = s_contacts.empty();
        s_contacts.push_back(c);
        it = s_contacts.end() - 1;
    } else if (it == s_contacts.end()) {
        return; // a finger that landed before the window saw it
    }
    // Kept in hundredths for TOUCHINPUT, while gestures and mouse messages use whole pixels:
    // 12.346 is stored as 1235 here and as 12 in screen.
    it->x = int32_t(std::lround(sx * 100.0));
    it->y = int32_t(std::lround(sy * 100.0));
    Contact changed = *it;
    Point screen{int(std::lround(sx)), int(std::lround(sy))};
    uint32_t now = GetBackend().Now();

    if (s_touchWindows.count(&window) != 0) {
        std::vector<TOUCHINPUT> inputs;
        // The message lists every finger that is down, not just the changed one; the others are
        // reported as moves at their last position.
        for (const Contact& c : s_contacts) {
            TOUCHINPUT t;
            t.x = c.x;
            t.y = c.y;
            t.hSource = 1;
            t.dwID = c.id;
            t.dwTime = now;
            t.dwMask = TOUCHINPUTMASKF_TIMEFROMSYSTEM;
            t.dwFlags = TOUCHEVENTF_MOVE | TOUCHEVENTF_INRANGE;
            if (c.finger == fingerId) {
                t.dwFlags = phase == TouchPhase::kDown ? TOUCHEVENTF_DOWN | TOUCHEVENTF_INRANGE
                            : phase == TouchPhase::kUp ? TOUCHEVENTF_UP
                                                       : TOUCHEVENTF_MOVE | TOUCHEVENTF_INRANGE;
            }
            if (c.primary) {
                t.dwFlags |= TOUCHEVENTF_PRIMARY;
            }
            inputs.push_back(t);
        }
        intptr_t h = NewHandle();
        unsigned n = unsigned(inputs.size());
        s_touchHandles[h] = std::move(inputs);
        DropOldest(s_touchHandles);
        // The low word holds the number of contacts, which the receiver needs to size the array
        // for GetTouchInputInfo.
        QueueTranslated(&window, WM_TOUCH, MAKEWPARAM(int(n), 0), h, 0);
        if (changed.primary) {
            // The primary contact is the left button as well.
            GestureOutput g;
            g.point = screen;
            if (phase == TouchPhase::kDown) {
                // A landing sends a move first, so the window sees the pointer arrive before the
                // button goes down.
                g.kind = GestureOutput::Kind::kMouseMove;
                QueueGesture(window, g);
                g.kind = GestureOutput::Kind::kMouseDown;
            } else {
                g.kind = phase == TouchPhase::kUp ? GestureOutput::Kind::kMouseUp : GestureOutput::Kind::kMouseMove;
            }
            QueueGesture(window, g);
        }
    } else {
        std::vector<GestureOutput> out;
        // The first touch on a window creates its recognizer here, unless SetGestureConfig has
        // already done so.
        s_recognizers[&window].Touch(phase, changed.id, screen, now, &out);
        QueueGestures(window, out);
    }
    // Removed last, so that the message above could still list the lifted finger with
    // TOUCHEVENTF_UP.
    if (phase == TouchPhase::kUp) {
        s_contacts.erase(
            std::find_if(s_contacts.begin(), s_contacts.end(), [&](const Contact& c) { return c.finger == fingerId; }));
    }
}

void PumpGestures()
{
    uint32_t now = GetBackend().Now();
    for (auto it = s_recognizers.begin(); it != s_recognizers.end();) {
        // Recognizers of destroyed windows are dropped here. erase returns the next entry, so the
        // loop must not advance again.
        if (!IsWindow(it->first)) {
            it = s_recognizers.erase(it);
            continue;
        }
        // Ticks let time alone move a gesture on, such as while a finger rests and no touch event
        // arrives.
        if (it->second.Busy()) {
            std::vector<GestureOutput> out;
            it->second.Tick(now, &out);
            QueueGestures(*it->first, out);
        }
        ++it;
    }
}

bool TouchDevicePresent()
{
    return GetBackend().TouchDevicePresent();
}

// Returns to the starting state and reads the swap setting again. s_nextHandle is left running, so
// a handle from before the reset cannot match a newer entry.
void ResetInput()
{
    s_swapped = SwapFromSetting();
    s_doubleClickTime = kDefaultDoubleClickTime;
    s_lastClick = LastClick();
    s_clipOn = false;
    s_clip = Rect();
    s_composing = false;
    s_touchWindows.clear();
    s_contacts.clear();
    s_nextContactId = 1;
    s_touchHandles.clear();
    s_gestureHandles.clear();
    s_nextNotify = 0;
    s_gestureInstance = s_gestureSequence = 0;
    s_recognizers.clear();
}

} // namespace detail

using namespace detail;

bool RegisterTouchWindow(WindowHandle window, uint32_t flags)
{
    if (window == nullptr || !IsWindow(window)) {
        return false;
    }
    s_touchWindows[window] = flags;
    // This also discards settings made with SetGestureConfig; after unregistering, the window
    // starts with a fresh recognizer.
    s_recognizers.erase(window); // touch windows get no gestures
    return true;
}

bool UnregisterTouchWindow(WindowHandle window)
{
    return window != nullptr && s_touchWindows.erase(window) != 0;
}

bool IsTouchWindow(WindowHandle window, uint32_t* flags)
{
    auto it = s_touchWindows.find(window);
    // An entry can outlast its window, so being in the map is not enough.
    if (it == s_touchWindows.end() || !IsWindow(window)) {
        return false;
    }
    if (flags != nullptr) {
        *flags = it->second;
    }
    return true;
}

bool GetTouchInputInfo(TouchInputHandle handle, unsigned count, TOUCHINPUT* inputs, int size)
{
    auto it = s_touchHandles.find(handle);
    if (it == s_touchHandles.end() || inputs == nullptr || size != int(sizeof(TOUCHINPUT)) || count == 0) {
        return false;
    }
    // Copies no more than the caller has room for; with a smaller count the remaining contacts are
    // left out and the call still succeeds. The handle stays open until it is closed or pushed out
    // by newer ones.
    unsigned n = std::min(count, unsigned(it->second.size()));
    std::copy(it->second.begin(), it->second.begin() + n, inputs);
    return true;
}

bool CloseTouchInputHandle(TouchInputHandle handle)
{
    return s_touchHandles.erase(handle) != 0;
}

bool SetGestureConfig(WindowHandle window, uint32_t, unsigned count, const GESTURECONFIG* configs, unsigned size)
{
    if (window == nullptr || !IsWindow(window) || size != sizeof(GESTURECONFIG) || (count != 0 && configs == nullptr)) {
        return false;
    }
    s_recognizers[window].Configure(configs, count);
    return true;
}

bool GetGestureInfo(GestureInfoHandle handle, GESTUREINFO* info)
{
    auto it = s_gestureHandles.find(handle);
    // The caller has to set cbSize before the call, or the request is refused.
    if (it == s_gestureHandles.end() || info == nullptr || info->cbSize != sizeof(GESTUREINFO)) {
        return false;
    }
    *info = it->second;
    return true;
}

bool CloseGestureInfoHandle(GestureInfoHandle handle)
{
    return s_gestureHandles.erase(handle) != 0;
}

void SetMouseButtonsSwapped(bool swapped)
{
    s_swapped = swapped;
}

bool AreMouseButtonsSwapped()
{
    return s_swapped;
}

uint32_t GetDoubleClickTime()
{
    return s_doubleClickTime;
}

bool SetDoubleClickTime(uint32_t ms)
{
    // Zero restores the default of 500 ms.
    s_doubleClickTime = ms == 0 ? kDefaultDoubleClickTime : ms;
    return true;
}

bool ClipCursor(const Rect* screen)
{
    // Null or an empty rectangle lifts the restriction. Otherwise the backend receives the
    // rectangle and OnMouseMotion clamps reported positions to it as well.
    if (screen == nullptr || screen->Width() <= 0 || screen->Height() <= 0) {
        s_clipOn = false;
        GetBackend().ClipCursor(nullptr);
        return true;
    }
    s_clipOn = true;
    s_clip = *screen;
    GetBackend().ClipCursor(&s_clip);
    return true;
}

bool GetClipCursor(Rect* screen)
{
    if (screen == nullptr) {
        return false;
    }
    // With no restriction set, the whole primary screen is reported.
    if (s_clipOn) {
        *screen = s_clip;
    } else {
        *screen = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    }
    return true;
}

int GetWindowDpi(WindowHandle)
{
    // 96 is the Windows value for 100% scaling, so callers that divide by 96 get a factor of 1.
    return 96;
}

} // namespace host
