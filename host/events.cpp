/*
 * Runs a Win32-style message loop on top of the backend: it holds the pending messages, the timers
 * and the key table, and calls the window procedures. Input enters through QueueInput or
 * QueueTranslated, the program's own messages through PostMessage. PeekMessage pumps the backend
 * and picks the next message; the caller then passes it to TranslateMessage and DispatchMessage.
 * Paint, timer and quit messages are never queued but built from state when their turn comes. The
 * state sits in plain statics without locks, so calls belong on one thread.
 */
#include "host/events.h"

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include <strings.h>

#include "host/backend.h"
#include "host/clock.h"
#include "host/input.h"
#include "host/window.h"

namespace host {
namespace detail {
namespace {

// Two queues, so that a posted message overtakes input that arrived before it.
std::deque<Msg> s_posted;
std::deque<Msg> s_input;
// A flag instead of a queued message: WM_QUIT must wait until both queues are empty, and a second
// PostQuitMessage just replaces the code.
bool s_quit = false;
int s_quitCode = 0;
uint32_t s_extra = 0;
// Indexed by VK_* code, 0x80 while down. Left and right modifiers have their own entries beside
// the generic one.
uint8_t s_keys[256] = {};
bool s_pressedSince[256] = {};
// An id is kFirstRegisteredMessage plus the index here, so entries must not be removed or
// reordered. ResetEvents leaves the list alone for that reason.
std::vector<std::string> s_registered;

struct TimerEntry {
    Window* window = nullptr;
    uintptr_t id = 0;
    uint32_t period = 0;
    uint32_t due = 0;
};
std::vector<TimerEntry> s_timers;

// Stamps the time and cursor at the moment of the call. For WM_PAINT, WM_TIMER and WM_QUIT that is
// when PeekMessage builds them.
Msg MakeMsg(Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam, uint32_t extra)
{
    Msg m;
    m.window = window;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = GetBackend().Now();
    GetBackend().GetCursorPos(&m.pt);
    m.extra = extra;
    return m;
}

bool IsLive(Window* w)
{
    return w != nullptr && IsWindow(w);
}

// The generic key stays down until both sides are up: with both Shift keys held, releasing the
// left one leaves VK_SHIFT at 0x80.
void UpdateGenericKey(int generic, int left, int right)
{
    bool down = (s_keys[left] & 0x80) != 0 || (s_keys[right] & 0x80) != 0;
    s_keys[generic] = down ? 0x80 : 0;
}

} // namespace

void SetKeyState(int vk, bool down)
{
    if (vk <= 0 || vk > 255) {
        return;
    }
    // Only the change from up to down counts as a press; auto-repeat of a held key does not set
    // the mark again.
    if (down && (s_keys[vk] & 0x80) == 0) {
        s_pressedSince[vk] = true;
    }
    s_keys[vk] = down ? 0x80 : 0;
    if (vk == VK_LSHIFT || vk == VK_RSHIFT) {
        UpdateGenericKey(VK_SHIFT, VK_LSHIFT, VK_RSHIFT);
    } else if (vk == VK_LCONTROL || vk == VK_RCONTROL) {
        UpdateGenericKey(VK_CONTROL, VK_LCONTROL, VK_RCONTROL);
    } else if (vk == VK_LMENU || vk == VK_RMENU) {
        UpdateGenericKey(VK_MENU, VK_LMENU, VK_RMENU);
    }
}

bool KeyIsDown(int vk)
{
    return vk > 0 && vk <= 255 && (s_keys[vk] & 0x80) != 0;
}

// The key table changes when input is queued, before the window handles the message, and even if
// no window is there to receive it.
void QueueInput(Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam, uint32_t extra)
{
    switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        SetKeyState(int(wParam & 0xFF), true);
        break;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        SetKeyState(int(wParam & 0xFF), false);
        break;
    case WM_LBUTTONDOWN:
    // A double click comes in place of the second button-down, so it has to mark the button as
    // held too.
    case WM_LBUTTONDBLCLK:
        SetKeyState(VK_LBUTTON, true);
        break;
    case WM_LBUTTONUP:
        SetKeyState(VK_LBUTTON, false);
        break;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
        SetKeyState(VK_RBUTTON, true);
        break;
    case WM_RBUTTONUP:
        SetKeyState(VK_RBUTTON, false);
        break;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
        SetKeyState(VK_MBUTTON, true);
        break;
    case WM_MBUTTONUP:
        SetKeyState(VK_MBUTTON, false);
        break;
    default:
        break;
    }
    QueueTranslated(window, message, wParam, lParam, extra);
}

void QueueTranslated(Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam, uint32_t extra)
{
    // Input without a target goes to the first live window; with no live window it is dropped.
    if (window == nullptr) {
        window = FirstLiveWindow();
    }
    if (window != nullptr) {
        s_input.push_back(MakeMsg(window, message, wParam, lParam, extra));
    }
}

void ResetEvents()
{
    s_posted.clear();
    s_input.clear();
    s_quit = false;
    s_quitCode = 0;
    s_extra = 0;
    std::memset(s_keys, 0, sizeof(s_keys));
    std::memset(s_pressedSince, 0, sizeof(s_pressedSince));
    s_timers.clear();
    ResetInput();
}

} // namespace detail

using namespace detail;

bool PeekMessage(Msg* out, bool remove)
{
    Backend& backend = GetBackend();
    backend.PollEvents();
    PumpGestures();
    PollInstanceRequests();

    // Messages for windows that died meanwhile are dropped.
    auto take = [&](std::deque<Msg>& queue) {
        // Messages with a null window belong to no window and are kept. Checking the front is
        // enough, as nothing else is handed out.
        while (!queue.empty() && queue.front().window != nullptr && !IsLive(queue.front().window)) {
            queue.pop_front();
        }
        if (queue.empty()) {
            return false;
        }
        if (out != nullptr) {
            *out = queue.front();
        }
        if (remove) {
            queue.pop_front();
        }
        return true;
    };
    if (take(s_posted) || take(s_input)) {
        return true;
    }
    if (s_quit) {
        if (out != nullptr) {
            *out = MakeMsg(nullptr, WM_QUIT, uintptr_t(s_quitCode), 0, 0);
        }
        if (remove) {
            s_quit = false;
        }
        return true;
    }
    // WM_PAINT is reported whatever remove says. A procedure that never validates its window gets
    // it on each call, and the timers below never get their turn.
    for (const auto& p : Windows()) {
        if (p->alive && p->invalid && p->visible && !p->minimized) {
            if (out != nullptr) {
                *out = MakeMsg(p.get(), WM_PAINT, 0, 0, 0);
            }
            return true; // WM_PAINT stays until the window is validated
        }
    }
    // The most overdue timer first (the earlier set on a tie); a late timer fires once, not once
    // per period missed, and its next period counts from now.
    uint32_t now = backend.Now();
    TimerEntry* due = nullptr;
    for (TimerEntry& t : s_timers) {
        // Signed differences survive the wrap of the 32-bit clock: with due 0xFFFFFFF0 and now
        // 0x10 the difference is 32, so the timer is 32 ms late, not far in the future.
        if (IsLive(t.window) && int32_t(now - t.due) >= 0 && (due == nullptr || int32_t(t.due - due->due) < 0)) {
            due = &t;
        }
    }
    if (due != nullptr) {
        if (out != nullptr) {
            *out = MakeMsg(due->window, WM_TIMER, due->id, 0, 0);
        }
        if (remove) {
            due->due = now + due->period;
        }
        return true;
    }
    backend.Idle();
    return false;
}

// Call it before DispatchMessage. The WM_CHAR goes to the posted queue and so arrives ahead of any
// input still waiting.
void TranslateMessage(const Msg* msg)
{
    if (msg == nullptr || msg->message != WM_KEYDOWN) {
        return;
    }
    int vk = int(msg->wParam & 0xFF);
    int ch = 0;
    // For these four keys the virtual-key code equals the control character, for example 0x0D for
    // Enter.
    if (vk == VK_RETURN || vk == VK_BACK || vk == VK_TAB || vk == VK_ESCAPE) {
        ch = vk;
    } else if (KeyIsDown(VK_CONTROL) && !KeyIsDown(VK_MENU) && vk >= 'A' && vk <= 'Z') {
        // Ctrl+C gives 0x43 - 0x41 + 1 = 3. Ctrl together with Alt is left out.
        ch = vk - 'A' + 1;
    }
    if (ch != 0) {
        s_posted.push_back(MakeMsg(msg->window, WM_CHAR, uintptr_t(ch), msg->lParam, 0));
    }
}

intptr_t DispatchMessage(const Msg* msg)
{
    if (msg == nullptr || !IsLive(msg->window)) {
        return 0;
    }
    // Procedures can dispatch or send further messages, so the outer message's word is put back
    // afterwards.
    uint32_t savedExtra = s_extra;
    s_extra = msg->extra;
    intptr_t r = msg->window->proc(msg->window, msg->message, msg->wParam, msg->lParam);
    s_extra = savedExtra;
    return r;
}

bool PostMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    if (window != nullptr && !IsLive(window)) {
        return false;
    }
    s_posted.push_back(MakeMsg(window, message, wParam, lParam, 0));
    return true;
}

intptr_t SendMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    if (!IsLive(window)) {
        return 0;
    }
    uint32_t savedExtra = s_extra;
    // A sent message carries no extra word; otherwise one sent while a touch message is handled
    // would look like touch itself.
    s_extra = 0;
    intptr_t r = window->proc(window, message, wParam, lParam);
    s_extra = savedExtra;
    return r;
}

void PostQuitMessage(int exitCode)
{
    s_quit = true;
    s_quitCode = exitCode;
}

intptr_t DefWindowProc(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    switch (message) {
    case WM_CLOSE:
        DestroyWindow(window);
        return 0;
    case WM_SYSCOMMAND:
        // The low four bits are not part of the command: 0xF063 still counts as SC_CLOSE (0xF060).
        switch (wParam & 0xFFF0) {
        case SC_CLOSE:
            if (IsSystemMenuItemEnabled(window, SC_CLOSE)) {
                // Sent through the procedure, which can refuse to close; the window is destroyed
                // only if WM_CLOSE comes back to this function.
                SendMessage(window, WM_CLOSE, 0, 0);
            }
            return 0;
        case SC_MINIMIZE:
            ShowWindow(window, SW_MINIMIZE);
            return 0;
        case SC_RESTORE:
            ShowWindow(window, SW_RESTORE);
            return 0;
        default:
            return 0;
        }
    case WM_SYSKEYDOWN:
        if (wParam == 0x73 && (uintptr_t(lParam) & (1u << 29)) != 0) { // Alt+F4
            // Alt+F4 takes the same road as the close box, so a disabled SC_CLOSE item blocks it
            // too.
            SendMessage(window, WM_SYSCOMMAND, SC_CLOSE, 0);
        }
        return 0;
    case WM_PAINT: {
        PaintInfo info;
        BeginPaint(window, &info);
        EndPaint(window, &info);
        return 0;
    }
    case WM_ERASEBKGND:
    case WM_NCACTIVATE:
    case WM_QUERYOPEN:
    case WM_QUERYNEWPALETTE:
        return 1;
    case WM_TOUCH:
        // Passing the message here gives up the handle in lParam; the procedure must not use it
        // afterwards.
        CloseTouchInputHandle(lParam);
        return 0;
    case WM_GESTURE:
        CloseGestureInfoHandle(lParam);
        return 0;
    case WM_IME_CHAR:
        // Lead byte first, since the queue keeps order: 0x82A0 arrives as 0x82, then 0xA0.
        PostMessage(window, WM_CHAR, (wParam >> 8) & 0xFF, lParam);
        PostMessage(window, WM_CHAR, wParam & 0xFF, lParam);
        return 0;
    default:
        return 0;
    }
}

uint32_t RegisterWindowMessage(const char* name)
{
    if (name == nullptr || name[0] == '\0') {
        return 0;
    }
    for (size_t i = 0; i < s_registered.size(); ++i) {
        if (strcasecmp(s_registered[i].c_str(), name) == 0) {
            return kFirstRegisteredMessage + uint32_t(i);
        }
    }
    s_registered.push_back(name);
    return kFirstRegisteredMessage + uint32_t(s_registered.size() - 1);
}

uint32_t GetMessageExtraInfo()
{
    return s_extra;
}

bool SetTimer(WindowHandle window, uintptr_t id, uint32_t periodMs)
{
    if (!IsLive(window)) {
        return false;
    }
    uint32_t period = periodMs < 10 ? 10 : periodMs; // the system's lower bound
    for (TimerEntry& t : s_timers) {
        // Setting an existing window and id pair again restarts its period instead of adding a
        // second timer.
        if (t.window == window && t.id == id) {
            t.period = period;
            t.due = GetBackend().Now() + period;
            return true;
        }
    }
    s_timers.push_back({window, id, period, GetBackend().Now() + period});
    return true;
}

// As WM_TIMER is never queued, no leftover message of this timer turns up in a later PeekMessage.
bool KillTimer(WindowHandle window, uintptr_t id)
{
    for (auto it = s_timers.begin(); it != s_timers.end(); ++it) {
        if (it->window == window && it->id == id) {
            s_timers.erase(it);
            return true;
        }
    }
    return false;
}

// Reading clears the press mark. A key tapped between two queries gives 1; a held one gives 0x8001
// first and 0x8000 after that.
int16_t GetAsyncKeyState(int vk)
{
    if (vk <= 0 || vk > 255) {
        return 0;
    }
    GetBackend().PollEvents(); // the state as of now, as the system reads it
    int16_t r = (s_keys[vk] & 0x80) != 0 ? int16_t(0x8000) : int16_t(0);
    if (s_pressedSince[vk]) {
        r = int16_t(r | 1);
        s_pressedSince[vk] = false;
    }
    return r;
}

// Does not poll the backend: the table is as the last pump left it, and the press marks stay set.
bool GetKeyboardState(uint8_t* state256)
{
    if (state256 == nullptr) {
        return false;
    }
    std::memcpy(state256, s_keys, 256);
    return true;
}

int GetWheelScrollLines()
{
    return 3;
}

} // namespace host
