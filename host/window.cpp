/*
 * Keeps a model of windows, window classes, cursors and input method state that behaves like the
 * Windows API, on top of a native backend. A typical call checks the handle with Live, changes the
 * Window record, passes the new state to the backend with SyncNative and then tells the window
 * procedure through SendMessage. Events from the desktop enter through the OnNative functions,
 * which share Minimize, Restore, Activate and Deactivate with the API calls. A procedure can call
 * back into this code during any message, so state is set before sending where the handler must
 * see it, and checked again afterwards where it matters.
 */
#include "host/window.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>

#include "host/backend.h"
#include "host/clock.h"
#include "host/kernel.h"

namespace host {

// The pixels are released with free, so they have to come from malloc or its relatives, not from
// new.
void Window::FrameFree::operator()(uint32_t* p) const
{
    std::free(p);
}

namespace detail {
namespace {

// name owns the text of the class name. The className pointer inside windowClass is cleared on
// registration, so the entry does not depend on the caller's string.
struct ClassEntry {
    WindowClass windowClass;
    std::string name;
};

std::vector<ClassEntry> s_classes;
// DestroyWindow leaves its entry here with alive false; ResetWindows frees the objects. A pointer
// still held further up the call stack thus stays readable after a procedure destroys its window.
std::vector<std::unique_ptr<Window>> s_windows;
Window* s_active = nullptr;
Window* s_focus = nullptr;
Window* s_capture = nullptr;
Window* s_foreground = nullptr;
bool s_appActive = false;
Cursor s_cursors[8];
Cursor* s_currentCursor = nullptr;
// Tells "nothing applied yet" from "null applied": a first SetCursor(nullptr) equals the initial
// s_currentCursor but still has to reach the backend.
bool s_cursorApplied = false;
// The cursor shows while this is 0 or more.
int s_cursorCount = 0;
// Pictures made into cursors; they outlive a reset, as their makers keep them.
constexpr int kImageCursors = 32;
Cursor s_imageCursors[kImageCursors];
int s_imageCursorCount = 0;
bool SameName(const std::string& a, const char* b)
{
    return b != nullptr && a.size() == std::strlen(b) && EqualNoCaseAscii(a.c_str(), b, a.size());
}

bool s_imeOpen = false;
constexpr uint32_t kStartConversion = IME_CMODE_NATIVE | IME_CMODE_FULLSHAPE | IME_CMODE_ROMAN;
constexpr uint32_t kStartSentence = IME_SMODE_PHRASEPREDICT;
uint32_t s_imeConversion = kStartConversion;
uint32_t s_imeSentence = kStartSentence;
std::string s_imeComposition, s_imeResult;

// Compares the pointer with the list before reading through it, so a null or unlisted handle gives
// false without being dereferenced.
bool Live(const Window* w)
{
    if (w == nullptr) {
        return false;
    }
    for (const auto& p : s_windows) {
        if (p.get() == w) {
            return p->alive;
        }
    }
    return false;
}

// Insets of the frame around the client area.
Rect FrameInsets(uint32_t style)
{
    // The four fields hold edge thicknesses here, not corner positions.
    Rect r;
    // WS_CAPTION covers the bits of both WS_BORDER and WS_DLGFRAME, so the whole mask has to
    // match. A test for nonzero would give a title bar to a window that has just a border.
    if ((style & WS_CAPTION) == WS_CAPTION) {
        r = {kFrameBorder, kFrameBorder + kCaptionHeight, kFrameBorder, kFrameBorder};
    } else if ((style & (WS_BORDER | WS_DLGFRAME | WS_THICKFRAME)) != 0) {
        r = {kFrameBorder, kFrameBorder, kFrameBorder, kFrameBorder};
    }
    return r;
}

// Width goes in the low 16 bits and height in the high 16, as WM_SIZE expects: 640 by 480 gives
// 0x01E00280.
intptr_t ClientSizeParam(const Window& w)
{
    Rect c = ClientScreenRect(w);
    return MAKELPARAM(c.Width(), c.Height());
}

// Sends the messages of gaining or losing activation in a fixed order. WM_ACTIVATEAPP goes out
// only when s_appActive changes: first on the way in, after the window's own messages on the way
// out.
void SendActivation(Window& w, bool active)
{
    if (active) {
        // Set before any message, so a handler that calls Activate on this same window returns at
        // once instead of recursing.
        s_active = &w;
        if (!s_appActive) {
            s_appActive = true;
            SendMessage(&w, WM_ACTIVATEAPP, 1, 0);
        }
        SendMessage(&w, WM_NCACTIVATE, 1, 0);
        SendMessage(&w, WM_ACTIVATE, WA_ACTIVE, 0);
        s_focus = &w;
        SendMessage(&w, WM_SETFOCUS, 0, 0);
    } else {
        SendMessage(&w, WM_NCACTIVATE, 0, 0);
        SendMessage(&w, WM_ACTIVATE, WA_INACTIVE, 0);
        // A handler may have activated another window during the two messages above; its entry
        // must not be wiped.
        if (s_active == &w) {
            s_active = nullptr;
        }
        if (s_appActive) {
            s_appActive = false;
            SendMessage(&w, WM_ACTIVATEAPP, 0, 0);
        }
        if (s_focus == &w) {
            s_focus = nullptr;
            SendMessage(&w, WM_KILLFOCUS, 0, 0);
        }
    }
}

// Does nothing for the window that is already active. The alive test matters because callers get
// here after sending messages, in which the procedure may have destroyed the window.
void Activate(Window& w)
{
    if (s_active == &w || !w.alive) {
        return;
    }
    // Moving between two windows of the program leaves s_appActive set, so neither of them gets
    // WM_ACTIVATEAPP.
    if (s_active != nullptr) {
        Window* old = s_active;
        SendMessage(old, WM_NCACTIVATE, 0, 0);
        SendMessage(old, WM_ACTIVATE, WA_INACTIVE, 0);
        s_active = nullptr;
    }
    SendActivation(w, true);
}

// Has no effect on a window that is not active, which lets hiding, minimising and destroying call
// it without a check.
void Deactivate(Window& w)
{
    if (s_active == &w) {
        SendActivation(w, false);
    }
}

void Minimize(Window& w, bool)
{
    if (w.minimized) {
        return;
    }
    // A minimised window still counts as visible. Both flags are set before the backend and the
    // procedure hear of it, so a query made inside WM_SIZE gives the new state.
    w.minimized = true;
    w.visible = true;
    GetBackend().SyncNative(w);
    SendMessage(&w, WM_SIZE, SIZE_MINIMIZED, 0);
    Deactivate(w);
}

// Handles three cases: a minimised window is restored, a hidden one is shown, and one already on
// screen is at most activated. The result is false only when the procedure refuses to open.
bool Restore(Window& w, bool activate)
{
    if (w.minimized) {
        // Asked before anything changes, so a refusal (0) leaves the window minimised with no
        // state to undo.
        if (SendMessage(&w, WM_QUERYOPEN, 0, 0) == 0) {
            return false;
        }
        w.minimized = false;
        w.visible = true;
        GetBackend().SyncNative(w);
        SendMessage(&w, WM_SIZE, SIZE_RESTORED, ClientSizeParam(w));
        w.invalid = true;
    } else if (!w.visible) {
        w.visible = true;
        GetBackend().SyncNative(w);
        SendMessage(&w, WM_SHOWWINDOW, 1, 0);
        SendMessage(&w, WM_SIZE, SIZE_RESTORED, ClientSizeParam(w));
        w.invalid = true;
    }
    if (activate) {
        Activate(w);
    }
    return true;
}

} // namespace

std::vector<std::unique_ptr<Window>>& Windows()
{
    return s_windows;
}

Window* FirstLiveWindow()
{
    for (const auto& p : s_windows) {
        if (p->alive) {
            return p.get();
        }
    }
    return nullptr;
}

// Screen position of the client area: the frame less its insets. A frame smaller than its borders
// gives a width or height of 0, never a negative one.
Rect ClientScreenRect(const Window& w)
{
    Rect in = FrameInsets(w.style);
    Rect r = w.frame;
    r.left += in.left;
    r.top += in.top;
    r.right -= in.right;
    r.bottom -= in.bottom;
    if (r.right < r.left) {
        r.right = r.left;
    }
    if (r.bottom < r.top) {
        r.bottom = r.top;
    }
    return r;
}

void OnNativeMinimized(Window& w)
{
    Minimize(w, false);
}

// Restores without activating; activation from the desktop arrives through OnNativeFocus. After a
// refusal the backend is synced again, since the native side has to match the unchanged record.
bool OnNativeRestoreRequest(Window& w)
{
    bool ok = Restore(w, false);
    if (!ok) {
        GetBackend().SyncNative(w); // back to minimised
    }
    return ok;
}

void OnNativeFocus(Window& w, bool focused)
{
    if (focused) {
        Activate(w);
    } else {
        Deactivate(w);
    }
}

// Posted rather than sent, so the procedure handles it from the message queue and not inside the
// backend's callback.
void OnNativeClose(Window& w)
{
    PostMessage(&w, WM_SYSCOMMAND, SC_CLOSE, 0);
}

void OnNativeExposed(Window& w)
{
    w.invalid = true;
}

// The desktop reports the client's corner while the record holds the outer frame, so the insets
// come off. With insets of 3 left and 22 top, a client at (103, 122) puts the frame at (100, 100).
// The size is kept.
void OnNativeMoved(Window& w, int clientX, int clientY)
{
    Rect in = FrameInsets(w.style);
    int width = w.frame.Width(), height = w.frame.Height();
    w.frame.left = clientX - in.left;
    w.frame.top = clientY - in.top;
    w.frame.right = w.frame.left + width;
    w.frame.bottom = w.frame.top + height;
}

// Any value other than GCS_RESULTSTR sets the composition text, the same split
// GetImeCompositionString uses when reading.
void SetImeText(uint32_t which, const std::string& sjis)
{
    (which == GCS_RESULTSTR ? s_imeResult : s_imeComposition) = sjis;
}

// Drops everything without sending WM_DESTROY. Windows with alive false are skipped because
// DestroyWindow already gave up their native side. All window pointers handed out before are
// invalid afterwards.
void ResetWindows()
{
    for (const auto& p : s_windows) {
        if (p->alive) {
            GetBackend().DestroyNative(*p);
        }
    }
    s_windows.clear();
    s_classes.clear();
    s_active = s_focus = s_capture = s_foreground = nullptr;
    s_appActive = false;
    s_currentCursor = nullptr;
    s_cursorApplied = false;
    s_cursorCount = 0;
    s_imeOpen = false;
    s_imeConversion = kStartConversion;
    s_imeSentence = kStartSentence;
    s_imeComposition.clear();
    s_imeResult.clear();
}

} // namespace detail

using namespace detail;

bool RegisterClass(const WindowClass& windowClass)
{
    if (windowClass.className == nullptr || windowClass.className[0] == '\0' || windowClass.proc == nullptr) {
        return false;
    }
    // Names match without regard to ASCII case, and refusing duplicates means a lookup finds at
    // most one entry.
    for (const ClassEntry& c : s_classes) {
        if (SameName(c.name, windowClass.className)) {
            return false;
        }
    }
    ClassEntry entry{windowClass, windowClass.className};
    entry.windowClass.className = nullptr;
    s_classes.push_back(entry);
    return true;
}

// Windows of the class go on working, because CreateWindowEx copied the procedure and style into
// each of them.
bool UnregisterClass(const char* className)
{
    for (auto it = s_classes.begin(); it != s_classes.end(); ++it) {
        if (SameName(it->name, className)) {
            s_classes.erase(it);
            return true;
        }
    }
    return false;
}

WindowHandle CreateWindowEx(uint32_t exStyle, const char* className, const char* title, uint32_t style, int x, int y,
                            int width, int height)
{
    const ClassEntry* entry = nullptr;
    for (const ClassEntry& c : s_classes) {
        if (SameName(c.name, className)) {
            entry = &c;
        }
    }
    if (entry == nullptr) {
        return nullptr;
    }
    auto w = std::make_unique<Window>();
    w->className = entry->name;
    w->proc = entry->windowClass.proc;
    w->classStyle = entry->windowClass.style;
    w->title = title != nullptr ? title : "";
    // WS_VISIBLE is held back so that the window is created hidden and WM_CREATE arrives before
    // any message about showing it. It is put back below.
    w->style = style & ~WS_VISIBLE;
    w->exStyle = exStyle;
    w->topmost = (exStyle & WS_EX_TOPMOST) != 0;
    w->frame = {x, y, x + std::max(width, 0), y + std::max(height, 0)};
    // On failure the unique_ptr frees the record, and the procedure never hears of the window.
    if (!GetBackend().CreateNative(*w)) {
        return nullptr;
    }
    // Taken before the move empties w. The window is in the list before WM_CREATE, so the
    // procedure can already use its handle in calls that check Live.
    Window* handle = w.get();
    s_windows.push_back(std::move(w));
    SendMessage(handle, WM_CREATE, 0, 0);
    // The procedure may have destroyed the window during WM_CREATE; it must not be shown then.
    if ((style & WS_VISIBLE) != 0 && handle->alive) {
        handle->style |= WS_VISIBLE;
        Restore(*handle, true);
    }
    return handle;
}

bool DestroyWindow(WindowHandle window)
{
    if (!Live(window)) {
        return false;
    }
    // Deactivation and both destroy messages go out while alive is still true, so the procedure
    // can still read properties and styles through the handle.
    Deactivate(*window);
    SendMessage(window, WM_DESTROY, 0, 0);
    SendMessage(window, WM_NCDESTROY, 0, 0);
    window->alive = false;
    // The mouse is let go only if this window held it; another window's capture stays.
    if (s_capture == window) {
        s_capture = nullptr;
        GetBackend().CaptureMouse(false);
    }
    if (s_focus == window) {
        s_focus = nullptr;
    }
    if (s_foreground == window) {
        s_foreground = nullptr;
    }
    GetBackend().DestroyNative(*window);
    return true;
}

bool IsWindow(WindowHandle window)
{
    return Live(window);
}

// A null class name or title matches anything. Titles compare exactly, class names without case,
// and the oldest match wins.
WindowHandle FindWindow(const char* className, const char* title)
{
    for (const auto& p : s_windows) {
        if (p->alive && (className == nullptr || SameName(p->className, className)) &&
            (title == nullptr || p->title == title)) {
            return p.get();
        }
    }
    return nullptr;
}

// Returns whether the window was visible before the call, not whether the command worked.
bool ShowWindow(WindowHandle window, int command)
{
    if (!Live(window)) {
        return false;
    }
    bool wasVisible = window->visible;
    switch (command) {
    case SW_HIDE:
        if (window->visible) {
            window->visible = false;
            window->style &= ~WS_VISIBLE;
            GetBackend().SyncNative(*window);
            SendMessage(window, WM_SHOWWINDOW, 0, 0);
            Deactivate(*window);
        }
        break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE:
        window->style |= WS_VISIBLE;
        Minimize(*window, command != SW_SHOWMINIMIZED);
        break;
    case SW_SHOW:
    case SW_SHOWNA:
        window->style |= WS_VISIBLE;
        // SW_SHOW and SW_SHOWNA leave a minimised window minimised; the commands under default
        // restore it.
        if (!window->minimized) {
            Restore(*window, command == SW_SHOW);
        }
        break;
    default: // SW_SHOWNORMAL, SW_RESTORE, SW_MAXIMIZE, SW_SHOWNOACTIVATE
        window->style |= WS_VISIBLE;
        Restore(*window, command != SW_SHOWNOACTIVATE);
        break;
    }
    return wasVisible;
}

bool IsIconic(WindowHandle window)
{
    return Live(window) && window->minimized;
}

bool IsWindowVisible(WindowHandle window)
{
    return Live(window) && window->visible;
}

// Sets the frame directly, without the WM_WINDOWPOSCHANGING and WM_MOVE that SetWindowPos sends.
// The new frame is in place before ShowWindow, so a WM_SIZE sent from there carries the new client
// size.
bool SetWindowPlacement(WindowHandle window, int showCommand, const Rect& normalFrame)
{
    if (!Live(window)) {
        return false;
    }
    window->frame = normalFrame;
    GetBackend().SyncNative(*window);
    ShowWindow(window, showCommand);
    return true;
}

uint32_t GetWindowStyle(WindowHandle window)
{
    return Live(window) ? window->style : 0;
}

uint32_t GetWindowExStyle(WindowHandle window)
{
    return Live(window) ? window->exStyle : 0;
}

// The caller's WS_VISIBLE bit is ignored and follows the window's real state instead, so a style
// change can neither show nor hide a window.
void SetWindowStyle(WindowHandle window, uint32_t style)
{
    if (!Live(window)) {
        return;
    }
    // The frame keeps its place and the client area changes, as with the system (until SWP_FRAMECHANGED).
    window->style = (style & ~WS_VISIBLE) | (window->visible ? WS_VISIBLE : 0);
}

void SetWindowExStyle(WindowHandle window, uint32_t exStyle)
{
    if (Live(window)) {
        window->exStyle = exStyle;
    }
}

bool SetWindowText(WindowHandle window, const char* title)
{
    if (!Live(window)) {
        return false;
    }
    window->title = title != nullptr ? title : "";
    GetBackend().SyncNative(*window);
    return true;
}

bool SetWindowPos(WindowHandle window, ZOrder insertAfter, int x, int y, int cx, int cy, uint32_t flags)
{
    if (!Live(window)) {
        return false;
    }
    WindowPos pos;
    pos.window = window;
    // Parts that the flags exclude are filled with current values, so the procedure receives a
    // complete position.
    pos.insertAfter = (flags & SWP_NOZORDER) != 0 ? ZOrder::kKeep : insertAfter;
    pos.x = (flags & SWP_NOMOVE) != 0 ? window->frame.left : x;
    pos.y = (flags & SWP_NOMOVE) != 0 ? window->frame.top : y;
    pos.cx = (flags & SWP_NOSIZE) != 0 ? window->frame.Width() : cx;
    pos.cy = (flags & SWP_NOSIZE) != 0 ? window->frame.Height() : cy;
    pos.flags = flags;
    // The procedure may edit pos in place. From here on pos has to be read, not the parameters, or
    // its changes would be lost.
    SendMessage(window, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<intptr_t>(&pos));
    // The procedure may also have destroyed the window while handling the message.
    if (!Live(window)) {
        return false;
    }
    // Both old rectangles are needed below to tell which of WM_MOVE, WM_SIZE and a repaint is due.
    Rect oldClient = ClientScreenRect(*window);
    Rect oldFrame = window->frame;
    window->frame = {pos.x, pos.y, pos.x + std::max(pos.cx, 0), pos.y + std::max(pos.cy, 0)};
    if (pos.insertAfter == ZOrder::kTopMost) {
        window->topmost = true;
    } else if (pos.insertAfter == ZOrder::kNoTopMost) {
        window->topmost = false;
    }
    if ((pos.flags & SWP_SHOWWINDOW) != 0) {
        window->visible = true;
    }
    // Tested after SWP_SHOWWINDOW, so hiding wins when both flags are set.
    if ((pos.flags & SWP_HIDEWINDOW) != 0) {
        window->visible = false;
    }
    GetBackend().SyncNative(*window);
    SendMessage(window, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<intptr_t>(&pos));
    Rect client = ClientScreenRect(*window);
    // Compares client areas, not frames, because WM_MOVE and WM_SIZE report the client's corner
    // and size. A style changed earlier by SetWindowStyle does not show up as a difference here,
    // as both sides use the current style.
    if (client.left != oldClient.left || client.top != oldClient.top) {
        SendMessage(window, WM_MOVE, 0, MAKELPARAM(client.left, client.top));
    }
    if (client.Width() != oldClient.Width() || client.Height() != oldClient.Height()) {
        SendMessage(window, WM_SIZE, window->minimized ? SIZE_MINIMIZED : SIZE_RESTORED, ClientSizeParam(*window));
    }
    // A move alone needs no repaint. SWP_FRAMECHANGED forces one even at an unchanged size, unless
    // SWP_NOREDRAW forbids it.
    if ((pos.flags & SWP_NOREDRAW) == 0 &&
        (oldFrame.Width() != window->frame.Width() || oldFrame.Height() != window->frame.Height() ||
         (pos.flags & SWP_FRAMECHANGED) != 0)) {
        window->invalid = true;
    }
    if ((pos.flags & SWP_NOACTIVATE) == 0 && window->visible && !window->minimized) {
        Activate(*window);
    }
    return true;
}

bool GetWindowRect(WindowHandle window, Rect* out)
{
    if (!Live(window) || out == nullptr) {
        return false;
    }
    *out = window->frame;
    return true;
}

bool GetClientRect(WindowHandle window, Rect* out)
{
    if (!Live(window) || out == nullptr) {
        return false;
    }
    Rect c = ClientScreenRect(*window);
    *out = {0, 0, c.Width(), c.Height()};
    return true;
}

bool ClientToScreen(WindowHandle window, Point* point)
{
    if (!Live(window) || point == nullptr) {
        return false;
    }
    Rect c = ClientScreenRect(*window);
    point->x += c.left;
    point->y += c.top;
    return true;
}

bool ScreenToClient(WindowHandle window, Point* point)
{
    if (!Live(window) || point == nullptr) {
        return false;
    }
    Rect c = ClientScreenRect(*window);
    point->x -= c.left;
    point->y -= c.top;
    return true;
}

// The reverse of ClientScreenRect: grows a wanted client rectangle to the outer frame, with 20
// more at the top for a menu.
bool AdjustWindowRectEx(Rect* rect, uint32_t style, bool hasMenu, uint32_t)
{
    if (rect == nullptr) {
        return false;
    }
    Rect in = FrameInsets(style);
    rect->left -= in.left;
    rect->top -= in.top + (hasMenu ? 20 : 0);
    rect->right += in.right;
    rect->bottom += in.bottom;
    return true;
}

// The rectangle is ignored, as a window is either wholly invalid or not at all. A null window
// marks every live one. An erase request sticks: a later call with erase false does not cancel it.
bool InvalidateRect(WindowHandle window, const Rect*, bool erase)
{
    if (window == nullptr) {
        for (const auto& p : s_windows) {
            if (p->alive) {
                p->invalid = true;
                p->eraseInvalid = p->eraseInvalid || erase;
            }
        }
        return true;
    }
    if (!Live(window)) {
        return false;
    }
    window->invalid = true;
    window->eraseInvalid = window->eraseInvalid || erase;
    return true;
}

bool ValidateRect(WindowHandle window, const Rect*)
{
    if (!Live(window)) {
        return false;
    }
    window->invalid = false;
    window->eraseInvalid = false;
    return true;
}

bool UpdateWindow(WindowHandle window)
{
    if (!Live(window)) {
        return false;
    }
    // Sends WM_PAINT at once but does not clear invalid; BeginPaint or ValidateRect has to do
    // that, or the next call paints again.
    if (window->invalid && window->visible && !window->minimized) {
        SendMessage(window, WM_PAINT, 0, 0);
    }
    return true;
}

bool BeginPaint(WindowHandle window, PaintInfo* out)
{
    if (!Live(window)) {
        return false;
    }
    Rect c;
    GetClientRect(window, &c);
    if (out != nullptr) {
        out->paint = c;
        out->erase = window->eraseInvalid;
    }
    // out->erase was filled above, before the flag is cleared. Clearing it ahead of the message
    // keeps a nested BeginPaint from sending WM_ERASEBKGND a second time.
    if (window->eraseInvalid) {
        window->eraseInvalid = false;
        SendMessage(window, WM_ERASEBKGND, 0, 0);
    }
    window->invalid = false;
    return true;
}

void EndPaint(WindowHandle, const PaintInfo*) {}

bool PresentToWindow(WindowHandle window, const PixelSource& source, const PresentRect* rects, int count)
{
    // A pixel takes 4 bytes, so a row pitch below width * 4 cannot hold a row.
    if (!Live(window) || source.pixels == nullptr || source.pitchBytes < source.width * 4 || count < 0) {
        return false;
    }
    Rect client;
    GetClientRect(window, &client);
    std::vector<PresentRect> clipped;
    for (int i = 0; i < count; ++i) {
        PresentRect r = rects[i];
        // Clip against the source, then the client area, moving both origins together.
        auto clip = [&r](int& src, int& dst, int& len, int srcLimit, int dstLimit) {
            // The shift is the larger overhang to the left or top, or 0. With src -5, dst 10,
            // length 100, a source of 64 and a client of 80, the shift is 5: src 0, dst 15, and
            // the length is the least of 95, 64 and 65, so 64.
            int shift = std::max({0, -src, -dst});
            src += shift;
            dst += shift;
            len -= shift;
            len = std::min({len, srcLimit - src, dstLimit - dst});
            (void)r;
        };
        clip(r.srcX, r.dstX, r.width, source.width, client.Width());
        clip(r.srcY, r.dstY, r.height, source.height, client.Height());
        // A rectangle wholly outside ends with a length of 0 or less and is dropped.
        if (r.width > 0 && r.height > 0) {
            clipped.push_back(r);
        }
    }
    GetBackend().Present(*window, source, clipped.data(), int(clipped.size()));
    return true;
}

// Returns the previous focus. The old window gets WM_KILLFOCUS while it still is the focus, and
// the new one gets WM_SETFOCUS once it has become it. Activation is not touched.
WindowHandle SetFocus(WindowHandle window)
{
    Window* old = s_focus;
    if (Live(window) && s_focus != window) {
        if (s_focus != nullptr) {
            SendMessage(s_focus, WM_KILLFOCUS, 0, 0);
        }
        s_focus = window;
        SendMessage(window, WM_SETFOCUS, 0, 0);
    }
    return old;
}

WindowHandle GetFocus()
{
    return s_focus;
}

WindowHandle GetActiveWindow()
{
    return s_active;
}

// Records and raises the window even when it is hidden or minimised, but activates it only when it
// is on screen. raiseCount goes up with each request, also when the window was in front already.
bool SetForegroundWindow(WindowHandle window)
{
    if (!Live(window)) {
        return false;
    }
    s_foreground = window;
    window->raiseCount += 1;
    GetBackend().RaiseNative(*window);
    if (window->visible && !window->minimized) {
        Activate(*window);
    }
    return true;
}

WindowHandle GetForegroundWindow()
{
    return s_foreground;
}

WindowHandle GetLastActivePopup(WindowHandle window)
{
    return window;
}

int GetRaiseCount(WindowHandle window)
{
    return window != nullptr ? window->raiseCount : 0;
}

bool SetProp(WindowHandle window, const char* name, uintptr_t value)
{
    if (!Live(window) || name == nullptr) {
        return false;
    }
    window->props[name] = value;
    return true;
}

// 0 stands both for a missing property and for one stored as 0.
uintptr_t GetProp(WindowHandle window, const char* name)
{
    if (!Live(window) || name == nullptr) {
        return 0;
    }
    auto it = window->props.find(name);
    return it != window->props.end() ? it->second : 0;
}

uintptr_t RemoveProp(WindowHandle window, const char* name)
{
    if (!Live(window) || name == nullptr) {
        return 0;
    }
    auto it = window->props.find(name);
    if (it == window->props.end()) {
        return 0;
    }
    uintptr_t v = it->second;
    window->props.erase(it);
    return v;
}

void EnableSystemMenuItem(WindowHandle window, uint32_t command, bool enabled)
{
    if (!Live(window)) {
        return;
    }
    // The set lists what is disabled, so a command that was never mentioned counts as enabled.
    if (enabled) {
        window->disabledSystemItems.erase(command);
    } else {
        window->disabledSystemItems.insert(command);
    }
}

bool IsSystemMenuItemEnabled(WindowHandle window, uint32_t command)
{
    return Live(window) && window->disabledSystemItems.count(command) == 0;
}

// Position i in kIds selects s_cursors[i], so both need the same 8 entries. Asking twice for one
// id gives the same pointer, which SetCursor relies on to notice that nothing changed.
Cursor* LoadCursor(int systemCursorId)
{
    static const int kIds[] = {IDC_ARROW,   IDC_IBEAM, IDC_WAIT, IDC_CROSS,
                               IDC_SIZEALL, IDC_NO,    IDC_HAND, IDC_APPSTARTING};
    for (int i = 0; i < 8; ++i) {
        if (kIds[i] == systemCursorId) {
            s_cursors[i].id = systemCursorId;
            return &s_cursors[i];
        }
    }
    return nullptr;
}

Cursor* CreateImageCursor(const uint32_t* pixels, int width, int height, int hotX, int hotY)
{
    constexpr int kMaxSide = 256;
    // The hot spot must lie inside the picture: for a width of 32, hotX runs from 0 to 31.
    if (pixels == nullptr || width < 1 || height < 1 || width > kMaxSide || height > kMaxSide || hotX < 0 || hotY < 0 ||
        hotX >= width || hotY >= height || s_imageCursorCount >= kImageCursors) {
        return nullptr;
    }
    Cursor& c = s_imageCursors[s_imageCursorCount];
    c.id = IDC_ARROW;
    // The image number is the slot index. Slots are not given back, so once 32 pictures exist
    // every further call returns null.
    c.image = s_imageCursorCount++;
    c.width = width;
    c.height = height;
    c.hotX = hotX;
    c.hotY = hotY;
    // The pixels are copied, so the caller may drop its own afterwards. Rows must follow each
    // other without padding: 32 by 32 reads 1024 values.
    c.pixels.assign(pixels, pixels + size_t(width) * size_t(height));
    return &c;
}

Cursor* SetCursor(Cursor* cursor)
{
    Cursor* old = s_currentCursor;
    // The desktop is told only of a change: the battle sets its shape every frame.
    if (cursor != old || !s_cursorApplied) {
        s_currentCursor = cursor;
        s_cursorApplied = true;
        GetBackend().ApplyCursor(cursor, s_cursorCount >= 0);
    }
    return old;
}

Cursor* GetCursor()
{
    return s_currentCursor;
}

// Calls are counted, not just switched: from 0, two hides reach -2, and it takes two shows before
// the cursor is visible again.
int ShowCursor(bool show)
{
    s_cursorCount += show ? 1 : -1;
    GetBackend().ApplyCursor(s_currentCursor, s_cursorCount >= 0);
    return s_cursorCount;
}

bool GetCursorPos(Point* screen)
{
    return screen != nullptr && GetBackend().GetCursorPos(screen);
}

bool SetCursorPos(int x, int y)
{
    GetBackend().SetCursorPos(x, y);
    return true;
}

// Returns the previous holder. A dead or null window leaves the present capture as it is;
// ReleaseCapture ends it.
WindowHandle SetCapture(WindowHandle window)
{
    Window* old = s_capture;
    if (Live(window)) {
        s_capture = window;
        GetBackend().CaptureMouse(true);
    }
    return old;
}

bool ReleaseCapture()
{
    s_capture = nullptr;
    GetBackend().CaptureMouse(false);
    return true;
}

WindowHandle GetCapture()
{
    return s_capture;
}

bool IsImeOpen(WindowHandle window)
{
    return Live(window) && s_imeOpen;
}

// The open state is one flag shared by all windows; the window given decides where the backend
// takes text input.
void SetImeOpen(WindowHandle window, bool open)
{
    if (!Live(window)) {
        return;
    }
    s_imeOpen = open;
    GetBackend().SetTextInput(*window, open);
}

void SetImeCandidateRect(WindowHandle window, const Rect& client)
{
    if (Live(window)) {
        GetBackend().SetTextInputRect(*window, client);
    }
}

bool GetImeConversionStatus(WindowHandle window, uint32_t* conversion, uint32_t* sentence)
{
    if (!Live(window)) {
        return false;
    }
    if (conversion != nullptr) {
        *conversion = s_imeConversion;
    }
    if (sentence != nullptr) {
        *sentence = s_imeSentence;
    }
    return true;
}

// The modes are stored for every window alike and not passed to the backend; ImeConversionInForce
// gives the conversion mode to the rest of the host code.
bool SetImeConversionStatus(WindowHandle window, uint32_t conversion, uint32_t sentence)
{
    if (!Live(window)) {
        return false;
    }
    s_imeConversion = conversion;
    s_imeSentence = sentence;
    return true;
}

uint32_t detail::ImeConversionInForce()
{
    return s_imeConversion;
}

int GetImeCompositionString(uint32_t which, char* out, int size)
{
    const std::string& s = which == GCS_RESULTSTR ? s_imeResult : s_imeComposition;
    // Without a buffer the result is the length in bytes, so a caller needs that plus 1 for the
    // terminator.
    if (out == nullptr || size <= 0) {
        return int(s.size());
    }
    // Text that does not fit is cut: "abcd" with size 3 copies "ab", adds the terminator and
    // returns 2.
    int n = std::min(int(s.size()), size - 1);
    std::memcpy(out, s.data(), size_t(n));
    out[n] = '\0';
    return n;
}

} // namespace host
