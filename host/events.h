#pragma once

#include <cstdint>

// Window messages with the system's own numbers and parameter layouts, so window procedures read
// as they always have. No platform header is involved: these are our own constants.
//
// Layouts delivered by the host:
// - mouse buttons and WM_MOUSEMOVE: wParam = MK_* flags, lParam = MAKELPARAM(client x, client y);
// - WM_MOUSEWHEEL: wParam = MAKEWPARAM(MK_* flags, signed delta, 120 per notch), lParam = screen point;
// - WM_KEYDOWN/UP, WM_SYSKEYDOWN/UP: wParam = VK_* code (generic VK_SHIFT/VK_CONTROL/VK_MENU),
//   lParam = repeat 1 | scan code << 16 | extended << 24 | Alt held << 29 | was down << 30 | up << 31;
//   Alt chords and F10 come as the WM_SYS* pair;
// - WM_CHAR: one byte of Shift-JIS text per message (a double-byte character comes as WM_IME_CHAR
//   with wParam = lead << 8 | trail, which DefWindowProc turns into two WM_CHAR);
// - WM_IME_STARTCOMPOSITION / WM_IME_COMPOSITION (lParam GCS_COMPSTR or GCS_RESULTSTR) /
//   WM_IME_ENDCOMPOSITION: the text is read with GetImeCompositionString (host/window.h);
// - WM_ACTIVATE: LOWORD(wParam) WA_*; WM_ACTIVATEAPP: wParam 1 or 0;
// - WM_SIZE: wParam SIZE_*, lParam = MAKELPARAM(client width, client height);
// - WM_SYSCOMMAND: wParam SC_*; the close box arrives as SC_CLOSE;
// - WM_WINDOWPOSCHANGING: lParam points at a host::WindowPos the procedure may change;
// - WM_DISPLAYCHANGE: wParam bits per pixel, lParam = MAKELPARAM(width, height);
// - WM_TOUCH, WM_GESTURENOTIFY, WM_GESTURE: see host/input.h; mouse messages made from touch carry
//   kTouchMessageSignature; double clicks come only to classes with CS_DBLCLKS;
// - WM_TIMER: wParam = the timer id, after input, WM_QUIT and WM_PAINT, most overdue first.

// clang-format off
constexpr uint32_t WM_NULL = 0x0000, WM_CREATE = 0x0001, WM_DESTROY = 0x0002, WM_MOVE = 0x0003,
    WM_SIZE = 0x0005, WM_ACTIVATE = 0x0006, WM_SETFOCUS = 0x0007, WM_KILLFOCUS = 0x0008,
    WM_PAINT = 0x000F, WM_CLOSE = 0x0010, WM_QUERYOPEN = 0x0013, WM_ERASEBKGND = 0x0014,
    WM_QUIT = 0x0012, WM_SHOWWINDOW = 0x0018, WM_SETTINGCHANGE = 0x001A, WM_ACTIVATEAPP = 0x001C,
    WM_SETCURSOR = 0x0020, WM_WINDOWPOSCHANGING = 0x0046, WM_WINDOWPOSCHANGED = 0x0047,
    WM_DISPLAYCHANGE = 0x007E, WM_NCDESTROY = 0x0082, WM_NCACTIVATE = 0x0086,
    WM_NCMOUSEMOVE = 0x00A0, WM_NCLBUTTONDOWN = 0x00A1, WM_NCLBUTTONUP = 0x00A2,
    WM_NCRBUTTONDOWN = 0x00A4, WM_NCMBUTTONDOWN = 0x00A7,
    WM_KEYDOWN = 0x0100, WM_KEYUP = 0x0101, WM_CHAR = 0x0102, WM_SYSKEYDOWN = 0x0104,
    WM_SYSKEYUP = 0x0105, WM_IME_STARTCOMPOSITION = 0x010D, WM_IME_ENDCOMPOSITION = 0x010E,
    WM_IME_COMPOSITION = 0x010F, WM_COMMAND = 0x0111, WM_SYSCOMMAND = 0x0112, WM_TIMER = 0x0113,
    WM_INITMENUPOPUP = 0x0117, WM_GESTURE = 0x0119, WM_GESTURENOTIFY = 0x011A,
    WM_MOUSEMOVE = 0x0200, WM_LBUTTONDOWN = 0x0201, WM_LBUTTONUP = 0x0202, WM_LBUTTONDBLCLK = 0x0203,
    WM_RBUTTONDOWN = 0x0204, WM_RBUTTONUP = 0x0205, WM_RBUTTONDBLCLK = 0x0206,
    WM_MBUTTONDOWN = 0x0207, WM_MBUTTONUP = 0x0208, WM_MBUTTONDBLCLK = 0x0209, WM_MOUSEWHEEL = 0x020A,
    WM_MOVING = 0x0216, WM_ENTERSIZEMOVE = 0x0231, WM_EXITSIZEMOVE = 0x0232, WM_TOUCH = 0x0240,
    WM_IME_CHAR = 0x0286, WM_QUERYNEWPALETTE = 0x030F, WM_PALETTECHANGED = 0x0311,
    WM_POPUPSYSTEMMENU = 0x0313, WM_APP = 0x8000;

// Private messages start at WM_APP; RegisterWindowMessage hands out ids from 0xC000.
constexpr uint32_t kFirstRegisteredMessage = 0xC000;

constexpr uint32_t SC_SIZE = 0xF000, SC_MOVE = 0xF010, SC_MINIMIZE = 0xF020, SC_MAXIMIZE = 0xF030,
    SC_CLOSE = 0xF060, SC_MOUSEMENU = 0xF090, SC_KEYMENU = 0xF100, SC_RESTORE = 0xF120,
    SC_SCREENSAVE = 0xF140;

constexpr uint32_t SIZE_RESTORED = 0, SIZE_MINIMIZED = 1, SIZE_MAXIMIZED = 2;
constexpr uint32_t WA_INACTIVE = 0, WA_ACTIVE = 1, WA_CLICKACTIVE = 2;

constexpr uint32_t HTCLIENT = 1, HTCAPTION = 2, HTSYSMENU = 3, HTMINBUTTON = 8;

constexpr uint32_t MK_LBUTTON = 0x01, MK_RBUTTON = 0x02, MK_SHIFT = 0x04, MK_CONTROL = 0x08,
    MK_MBUTTON = 0x10;
constexpr int WHEEL_DELTA = 120;

constexpr uint32_t GCS_COMPSTR = 0x0008, GCS_RESULTSTR = 0x0800;
constexpr uint32_t SPI_SETWHEELSCROLLLINES = 105;

// Virtual-key codes.
constexpr int VK_LBUTTON = 0x01, VK_RBUTTON = 0x02, VK_CANCEL = 0x03, VK_MBUTTON = 0x04,
    VK_BACK = 0x08, VK_TAB = 0x09, VK_RETURN = 0x0D, VK_SHIFT = 0x10, VK_CONTROL = 0x11,
    VK_MENU = 0x12, VK_PAUSE = 0x13, VK_CAPITAL = 0x14, VK_KANA = 0x15, VK_KANJI = 0x19,
    VK_ESCAPE = 0x1B, VK_CONVERT = 0x1C, VK_NONCONVERT = 0x1D, VK_SPACE = 0x20,
    VK_PRIOR = 0x21, VK_NEXT = 0x22, VK_END = 0x23, VK_HOME = 0x24, VK_LEFT = 0x25, VK_UP = 0x26,
    VK_RIGHT = 0x27, VK_DOWN = 0x28, VK_SNAPSHOT = 0x2C, VK_INSERT = 0x2D, VK_DELETE = 0x2E,
    VK_LWIN = 0x5B, VK_RWIN = 0x5C, VK_APPS = 0x5D,
    VK_NUMPAD0 = 0x60, VK_MULTIPLY = 0x6A, VK_ADD = 0x6B, VK_SEPARATOR = 0x6C, VK_SUBTRACT = 0x6D,
    VK_DECIMAL = 0x6E, VK_DIVIDE = 0x6F, VK_F1 = 0x70, VK_F10 = 0x79, VK_F12 = 0x7B,
    VK_NUMLOCK = 0x90, VK_SCROLL = 0x91,
    VK_LSHIFT = 0xA0, VK_RSHIFT = 0xA1, VK_LCONTROL = 0xA2, VK_RCONTROL = 0xA3, VK_LMENU = 0xA4,
    VK_RMENU = 0xA5,
    VK_OEM_1 = 0xBA, VK_OEM_PLUS = 0xBB, VK_OEM_COMMA = 0xBC, VK_OEM_MINUS = 0xBD,
    VK_OEM_PERIOD = 0xBE, VK_OEM_2 = 0xBF, VK_OEM_3 = 0xC0, VK_OEM_4 = 0xDB, VK_OEM_5 = 0xDC,
    VK_OEM_6 = 0xDD, VK_OEM_7 = 0xDE, VK_OEM_102 = 0xE2;
// Letters and digits are their upper-case ASCII codes ('A' = 0x41, '0' = 0x30).

// Mouse messages made from touch carry this in GetMessageExtraInfo (masked with 0xFFFFFF00).
constexpr uint32_t kTouchMessageSignature = 0xFF515700;
// clang-format on

constexpr uint16_t LOWORD(uintptr_t v)
{
    return uint16_t(v & 0xFFFF);
}
constexpr uint16_t HIWORD(uintptr_t v)
{
    return uint16_t((v >> 16) & 0xFFFF);
}
constexpr int16_t GET_X_LPARAM(intptr_t l)
{
    return int16_t(uint16_t(uintptr_t(l) & 0xFFFF));
}
constexpr int16_t GET_Y_LPARAM(intptr_t l)
{
    return int16_t(uint16_t((uintptr_t(l) >> 16) & 0xFFFF));
}
constexpr intptr_t MAKELPARAM(int lo, int hi)
{
    return intptr_t(uint32_t(uint16_t(lo)) | uint32_t(uint16_t(hi)) << 16);
}
constexpr uintptr_t MAKEWPARAM(int lo, int hi)
{
    return uintptr_t(uint32_t(uint16_t(lo)) | uint32_t(uint16_t(hi)) << 16);
}
constexpr int16_t GET_WHEEL_DELTA_WPARAM(uintptr_t w)
{
    return int16_t(HIWORD(w));
}

namespace host {

struct Window;
using WindowHandle = Window*;
// A plain pointer: the host's message dispatch calls up into the shell's procedure for every
// message, as the window class's procedure is called.
using WindowProc = intptr_t (*)(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);

struct Point {
    int x = 0, y = 0;
};

struct Msg {
    WindowHandle window = nullptr;
    uint32_t message = 0;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
    uint32_t time = 0;  // TimeGetTime when queued
    Point pt;           // cursor in screen coordinates when queued
    uint32_t extra = 0; // GetMessageExtraInfo while this message is handled
};

// Takes the next message for any window of this thread (posted messages, then input, then
// WM_QUIT, WM_PAINT and WM_TIMER, as the system orders them). remove = false leaves it queued.
bool PeekMessage(Msg* out, bool remove = true);
// Posts WM_CHAR for the keys the system translates (Enter, Backspace, Tab, Escape, Ctrl+letter).
void TranslateMessage(const Msg* msg);
intptr_t DispatchMessage(const Msg* msg);
// Queued for the window's thread. Only this process can post: there is no way in from outside.
bool PostMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);
// Calls the window procedure at once.
intptr_t SendMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);
void PostQuitMessage(int exitCode);
// The default handling: WM_CLOSE destroys, SC_CLOSE sends WM_CLOSE, SC_MINIMIZE/SC_RESTORE,
// WM_PAINT validates, WM_IME_CHAR posts two WM_CHAR, WM_NCACTIVATE and WM_QUERYOPEN answer 1.
intptr_t DefWindowProc(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);
// The same id for the same name (ASCII case ignored) for the life of the process; 0 for none.
uint32_t RegisterWindowMessage(const char* name);
// The extra-information word of the message being handled (kTouchMessageSignature for touch).
uint32_t GetMessageExtraInfo();

// Window timers: WM_TIMER with wParam = id after every period.
bool SetTimer(WindowHandle window, uintptr_t id, uint32_t periodMs);
bool KillTimer(WindowHandle window, uintptr_t id);

// The physical key state: negative while down, bit 0 when pressed since the last query of that key.
int16_t GetAsyncKeyState(int vk);
// 256 bytes, high bit set while a key is down.
bool GetKeyboardState(uint8_t* state256);
bool AreMouseButtonsSwapped();
// Lines per wheel notch of the desktop's setting.
int GetWheelScrollLines();

} // namespace host
