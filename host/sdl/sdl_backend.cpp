/*
 * Implements the host's window, input, cursor, display and clock backend with SDL2. SDL video
 * starts on the first call that goes through Init, such as CreateNative or a monitor query; other
 * calls check m_ready and do little or nothing before that. State flows down through SyncNative,
 * which compares the host's Window with the SdlWindow record and sends what differs, and up
 * through PollEvents, which turns SDL events into detail::On... calls. Frames go from Present
 * through PresentDamage to the window surface, so that unchanged pixels are not sent.
 */
#include <iterator>
#include <vector>

#include <SDL.h>
#include <time.h>

#include "host/backend.h"
#include "host/encoding.h"
#include "host/message_box.h"
#include "host/present_damage.h"
#include "host/sdl/sdl_keys.h"
#include "host/sdl/sdl_window_form.h"

namespace host {
namespace {

// The SDL side of one host window, held through Window::native. CreateNative allocates it and
// DestroyNative deletes it.
struct SdlWindow {
    SDL_Window* window = nullptr;
    Uint32 id = 0;
    // What was last given to SDL, so unchanged state is not sent again.
    bool shown = false, minimized = false, bordered = true, fullscreen = false;
    // The client rectangle last sent or reported, in screen coordinates. It is emptied on leaving
    // full screen to force the size out again.
    Rect client;
    std::string title;
    // What the window shows, so a present sends only what changed.
    PresentDamage damage;
    // Belongs to SDL and is not freed here; kept to notice when SDL hands out another surface.
    SDL_Surface* surface = nullptr;
    // This list and the next are members so that their memory is reused from one present to the
    // next.
    std::vector<SDL_Rect> updated;
    std::vector<PresentRect> changed;
};

// Null when the window has no SDL counterpart, as after DestroyNative, so callers test the result.
SdlWindow* Native(Window& w)
{
    return static_cast<SdlWindow*>(w.native);
}

SDL_SystemCursor SystemCursorFor(int id)
{
    switch (id) {
    case IDC_IBEAM:
        return SDL_SYSTEM_CURSOR_IBEAM;
    case IDC_WAIT:
        return SDL_SYSTEM_CURSOR_WAIT;
    case IDC_CROSS:
        return SDL_SYSTEM_CURSOR_CROSSHAIR;
    case IDC_SIZEALL:
        return SDL_SYSTEM_CURSOR_SIZEALL;
    case IDC_NO:
        return SDL_SYSTEM_CURSOR_NO;
    case IDC_HAND:
        return SDL_SYSTEM_CURSOR_HAND;
    case IDC_APPSTARTING:
        return SDL_SYSTEM_CURSOR_WAITARROW;
    default:
        return SDL_SYSTEM_CURSOR_ARROW;
    }
}

class SdlBackend final : public detail::Backend {
public:
    ~SdlBackend() override
    {
        // Cursors stay cached for the backend's whole life and are released here; slots never used
        // are null.
        for (SDL_Cursor* c : m_cursors) {
            if (c != nullptr) {
                SDL_FreeCursor(c);
            }
        }
        for (SDL_Cursor* c : m_pictureCursors) {
            if (c != nullptr) {
                SDL_FreeCursor(c);
            }
        }
    }

    bool IsHeadless() const override { return false; }

    // The window starts hidden and SyncNative shows it later. The record is filled with what was
    // passed to SDL, so the first sync does not send it again.
    bool CreateNative(Window& w) override
    {
        if (!Init()) {
            return false;
        }
        Rect c = detail::ClientScreenRect(w);
        std::string title = detail::SjisToUtf8(w.title);
        Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI;
        // WS_CAPTION is a mask of several bits, and a style with just some of them has no title
        // bar; hence the comparison with the whole mask.
        bool bordered = (w.style & WS_CAPTION) == WS_CAPTION;
        if (!bordered) {
            flags |= SDL_WINDOW_BORDERLESS;
        }
        SDL_Window* sw =
            SDL_CreateWindow(title.c_str(), c.left, c.top, std::max(c.Width(), 1), std::max(c.Height(), 1), flags);
        if (sw == nullptr) {
            return false;
        }
        auto* n = new SdlWindow;
        n->window = sw;
        n->id = SDL_GetWindowID(sw);
        n->bordered = bordered;
        n->client = c;
        n->title = title;
        w.native = n;
        // Applies a cursor chosen before the video was up. The flag stays set even if a monitor
        // query has started the video in between.
        if (m_cursorPending) {
            ApplyCursor(m_wantedCursor, m_wantedVisible);
        }
        return true;
    }

    // SDL frees the window surface together with the window. With native set to null, a second
    // call does nothing.
    void DestroyNative(Window& w) override
    {
        SdlWindow* n = Native(w);
        if (n != nullptr) {
            SDL_DestroyWindow(n->window);
            delete n;
            w.native = nullptr;
        }
    }

    // Brings the SDL window in line with the host's Window. Form, size and position go out before
    // the window is shown, so it does not first appear in the wrong place.
    void SyncNative(Window& w) override
    {
        SdlWindow* n = Native(w);
        if (n == nullptr) {
            return;
        }
        std::string title = detail::SjisToUtf8(w.title);
        if (title != n->title) {
            SDL_SetWindowTitle(n->window, title.c_str());
            n->title = title;
        }
        Rect c = detail::ClientScreenRect(w);
        bool bordered = (w.style & WS_CAPTION) == WS_CAPTION;
        // Chosen by the centre of the window's frame, not by its client area.
        int monitor = MonitorOfRect(w.frame);
        Rect mon;
        SDL_Rect b;
        if (SDL_GetDisplayBounds(monitor, &b) == 0) {
            mon = {b.x, b.y, b.x + b.w, b.y + b.h};
        }
        DisplayMode inForce = detail::CurrentMode(monitor);
        // A caption-less topmost window over the whole monitor is the full-screen form.
        bool fullScreenForm = !bordered && w.topmost && w.visible && !w.minimized && c.left <= mon.left &&
                              c.top <= mon.top && c.Width() >= inForce.width && c.Height() >= inForce.height;
        bool fullscreen = detail::NeedsSdlFullscreen(fullScreenForm, inForce, DesktopMode(monitor));
        // Acts on a change of form only; repeated syncs in full screen do not switch the display
        // again.
        if (fullscreen != n->fullscreen) {
            if (fullscreen) {
                SDL_DisplayMode want{}, got{};
                // Format and refresh rate stay 0, which leaves them to SDL.
                want.w = inForce.width;
                want.h = inForce.height;
                Uint32 mode = SDL_WINDOW_FULLSCREEN_DESKTOP;
                // SDL may offer a larger mode than asked. If 800x600 is wanted and 1024x768 comes
                // back, the window stays in desktop full screen and the display is not switched.
                // An exact match must be set on the window before full screen is entered.
                if (SDL_GetClosestDisplayMode(monitor, &want, &got) != nullptr && got.w == want.w && got.h == want.h) {
                    SDL_SetWindowDisplayMode(n->window, &got);
                    mode = SDL_WINDOW_FULLSCREEN;
                }
                SDL_SetWindowFullscreen(n->window, mode);
            } else {
                SDL_SetWindowFullscreen(n->window, 0);
                n->client = Rect(); // SDL restores a size of its own: send ours again
            }
            n->fullscreen = fullscreen;
        }
        // In full screen SDL rules border, size and place. n->bordered keeps its old value
        // meanwhile, so a border change made then is sent once the window is back.
        if (!fullscreen) {
            if (bordered != n->bordered) {
                SDL_SetWindowBordered(n->window, bordered ? SDL_TRUE : SDL_FALSE);
                n->bordered = bordered;
            }
            if (c.Width() != n->client.Width() || c.Height() != n->client.Height()) {
                // An empty client area is sent as one pixel, as in CreateNative.
                SDL_SetWindowSize(n->window, std::max(c.Width(), 1), std::max(c.Height(), 1));
            }
            if (c.left != n->client.left || c.top != n->client.top) {
                SDL_SetWindowPosition(n->window, c.left, c.top);
            }
            n->client = c;
        }
        // Sent on every sync, because SdlWindow keeps no record of it.
        SDL_SetWindowAlwaysOnTop(n->window, w.topmost ? SDL_TRUE : SDL_FALSE);
        if (w.visible && !n->shown) {
            SDL_ShowWindow(n->window);
            n->shown = true;
        } else if (!w.visible && n->shown) {
            SDL_HideWindow(n->window);
            n->shown = false;
        }
        // n->minimized is also set from window events, so a minimize done by the user is not sent
        // back to SDL.
        if (w.minimized && !n->minimized) {
            SDL_MinimizeWindow(n->window);
        } else if (!w.minimized && n->minimized) {
            SDL_RestoreWindow(n->window);
        }
        n->minimized = w.minimized;
    }

    void RaiseNative(Window& w) override
    {
        if (SdlWindow* n = Native(w)) {
            SDL_RaiseWindow(n->window);
        }
    }

    // Empties the SDL queue and passes the events on as host calls. Events that name a window are
    // routed by ByWindowId.
    void PollEvents() override
    {
        if (!m_ready) {
            return;
        }
        SDL_Event e;
        // SDL follows the closing of the last window with SDL_QUIT. The flag makes the two count
        // as one close request within this poll.
        bool closeSeen = false;
        while (SDL_PollEvent(&e) != 0) {
            switch (e.type) {
            case SDL_WINDOWEVENT:
                if (Window* w = ByWindowId(e.window.windowID)) {
                    HandleWindowEvent(*w, e.window, &closeSeen);
                }
                break;
            case SDL_QUIT:
                if (!closeSeen) {
                    if (Window* w = detail::FirstLiveWindow()) {
                        detail::OnNativeClose(*w);
                    }
                    closeSeen = true;
                }
                break;
            case SDL_MOUSEMOTION:
                // Touch comes as finger events; the host makes its own mouse messages from them.
                if (e.motion.which != SDL_TOUCH_MOUSEID) {
                    if (Window* w = ByWindowId(e.motion.windowID)) {
                        // Real mouse movement ends the touch position, so GetCursorPos reads the
                        // mouse again.
                        m_touchCursor = false;
                        detail::OnMouseMotion(*w, e.motion.x, e.motion.y);
                    }
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                if (e.button.which != SDL_TOUCH_MOUSEID) {
                    if (Window* w = ByWindowId(e.button.windowID)) {
                        // Left, right and middle become 0, 1 and 2; any other button is passed on
                        // as -1.
                        int button = e.button.button == SDL_BUTTON_LEFT     ? 0
                                     : e.button.button == SDL_BUTTON_RIGHT  ? 1
                                     : e.button.button == SDL_BUTTON_MIDDLE ? 2
                                                                            : -1;
                        detail::OnMouseButton(*w, button, e.type == SDL_MOUSEBUTTONDOWN, e.button.x, e.button.y);
                    }
                }
                break;
            case SDL_MOUSEWHEEL:
                if (e.wheel.which != SDL_TOUCH_MOUSEID) {
                    if (Window* w = ByWindowId(e.wheel.windowID)) {
                        // A flipped direction means SDL's sign is reversed, and this turns it
                        // back: y 2 flipped gives -2 * WHEEL_DELTA.
                        int dy = e.wheel.y * (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1);
                        detail::OnMouseWheel(*w, dy * WHEEL_DELTA);
                    }
                }
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                if (Window* w = ByWindowId(e.key.windowID)) {
                    // Uses the scancode, the key's physical place, so the result does not follow
                    // the keyboard layout. Keys without a code give 0 and are dropped.
                    if (int vk = detail::VkFromSdlScancode(int(e.key.keysym.scancode))) {
                        detail::OnKey(*w, vk, e.type == SDL_KEYDOWN, e.key.repeat != 0);
                    }
                }
                break;
            // Unfinished input method text; the finished text comes as SDL_TEXTINPUT. Both are
            // UTF-8.
            case SDL_TEXTEDITING:
                if (Window* w = ByWindowId(e.edit.windowID)) {
                    detail::OnTextEditing(*w, e.edit.text);
                }
                break;
            case SDL_TEXTINPUT:
                if (Window* w = ByWindowId(e.text.windowID)) {
                    detail::OnTextInput(*w, e.text.text);
                }
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP:
                if (Window* w = ByWindowId(e.tfinger.windowID)) {
                    HandleFinger(*w, e.tfinger);
                }
                break;
            default:
                break;
            }
        }
    }

    // Sends the changed parts of a frame: Diff finds them, blits copy them to the window surface,
    // and one update call shows them.
    void Present(Window& w, const PixelSource& src, const PresentRect* rects, int count) override
    {
        SdlWindow* n = Native(w);
        if (n == nullptr || count == 0) {
            return;
        }
        // Asked for on each present, because SDL replaces the surface after a resize and the old
        // pointer is then invalid.
        SDL_Surface* target = SDL_GetWindowSurface(n->window);
        // Leaving before Diff matters: the kept frame must not record pixels that were not shown.
        if (target == nullptr) {
            return;
        }
        if (target != n->surface) {
            n->surface = target; // a new surface holds nothing of the last frame
            n->damage.Forget();
        }
        n->damage.Diff(src, target->w, target->h, rects, count, n->changed);
        if (n->changed.empty()) {
            return;
        }
        // Wraps the caller's pixels without a copy. The cast drops const for SDL's signature only;
        // the surface is just read from.
        SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(
            const_cast<uint32_t*>(src.pixels), src.width, src.height, 32, src.pitchBytes, SDL_PIXELFORMAT_ARGB8888);
        if (source == nullptr) {
            // Diff has already recorded these pixels as shown, so without this the next present
            // would skip them.
            n->damage.Forget();
            return;
        }
        // Surfaces with an alpha channel blend by default; NONE copies the pixels whatever their
        // alpha byte holds.
        SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
        n->updated.clear();
        for (const PresentRect& r : n->changed) {
            SDL_Rect s{r.srcX, r.srcY, r.width, r.height};
            SDL_Rect d{r.dstX, r.dstY, r.width, r.height};
            // SDL writes the rectangle it really drew back into d, and that one goes into the
            // update list.
            SDL_BlitSurface(source, &s, target, &d);
            n->updated.push_back(d);
        }
        SDL_FreeSurface(source);
        SDL_UpdateWindowSurfaceRects(n->window, n->updated.data(), int(n->updated.size()));
    }

    void ApplyCursor(const Cursor* cursor, bool visible) override
    {
        // Before the video is up the wish is kept and applied with the first window.
        m_wantedCursor = cursor;
        m_wantedVisible = visible;
        // Until the video is up the cursor is held by pointer, not copied, so it must still exist
        // when the first window is made.
        m_cursorPending = !m_ready;
        if (!m_ready) {
            return;
        }
        // A negative image number means there is no picture, and the system shape for the id is
        // used.
        SDL_Cursor* shown = cursor != nullptr && cursor->image >= 0 ? PictureCursor(*cursor) : nullptr;
        if (shown == nullptr) {
            SDL_SystemCursor shape = SystemCursorFor(cursor != nullptr ? cursor->id : IDC_ARROW);
            // Made on first use. If creation fails the slot stays null, the current cursor remains
            // and the next call tries again.
            if (m_cursors[shape] == nullptr) {
                m_cursors[shape] = SDL_CreateSystemCursor(shape);
            }
            shown = m_cursors[shape];
        }
        if (shown != nullptr) {
            SDL_SetCursor(shown);
        }
        SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
    }

    // The picture made into a colour cursor once; a picture the desktop refuses shows the arrow.
    SDL_Cursor* PictureCursor(const Cursor& c)
    {
        // A null result sends ApplyCursor on to the system shape for the cursor's id.
        if (c.image >= int(std::size(m_pictureCursors))) {
            return nullptr;
        }
        // A reference into the cache, so the assignment below fills the slot. The key is the image
        // number alone: cursors with the same number share the picture made first.
        SDL_Cursor*& made = m_pictureCursors[c.image];
        if (made == nullptr && !m_pictureRefused[c.image]) {
            SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormatFrom(
                const_cast<uint32_t*>(c.pixels.data()), c.width, c.height, 32, c.width * 4, SDL_PIXELFORMAT_ARGB8888);
            if (picture != nullptr) {
                made = SDL_CreateColorCursor(picture, c.hotX, c.hotY);
                SDL_FreeSurface(picture);
            }
            // Remembers a refusal, so that a failing picture is not tried again at each cursor
            // change.
            m_pictureRefused[c.image] = made == nullptr;
        }
        return made;
    }

    // A request before the video is up is dropped, not kept for later as the cursor is.
    void CaptureMouse(bool capture) override
    {
        if (m_ready) {
            SDL_CaptureMouse(capture ? SDL_TRUE : SDL_FALSE);
        }
    }

    // Looks at the sources in order: the last touch point, the mouse within one of our windows,
    // then the desktop's own cursor position.
    bool GetCursorPos(Point* p) override
    {
        if (!m_ready) {
            *p = {};
            return true;
        }
        if (m_touchCursor) {
            *p = m_touchPoint; // the cursor is where the finger was, as the system puts it
            return true;
        }
        // Over one of ours: its client origin as the host keeps it plus the cursor in the window, so
        // a cursor position agrees with the mouse messages' client points even where the desktop
        // put the window elsewhere than asked (a full screen mode the display cannot take).
        if (SDL_Window* focus = SDL_GetMouseFocus()) {
            if (Window* w = ByWindowId(SDL_GetWindowID(focus))) {
                int x = 0;
                int y = 0;
                SDL_GetMouseState(&x, &y);
                // With the client origin at (100, 50) and the mouse at (20, 30) in the window, the
                // answer is (120, 80).
                const Rect c = detail::ClientScreenRect(*w);
                p->x = c.left + x;
                p->y = c.top + y;
                return true;
            }
        }
        SDL_GetGlobalMouseState(&p->x, &p->y);
        return true;
    }

    void SetCursorPos(int x, int y) override
    {
        if (m_ready) {
            SDL_WarpMouseGlobal(x, y);
        }
    }

    // Does not move the desktop's cursor. It records the point that GetCursorPos reports until the
    // mouse next moves.
    void MoveCursorForTouch(int x, int y) override
    {
        m_touchCursor = true;
        m_touchPoint = {x, y};
    }

    void ClipCursor(const Rect* screen) override
    {
        Window* w = detail::FirstLiveWindow();
        SdlWindow* n = w != nullptr ? Native(*w) : nullptr;
        if (!m_ready || n == nullptr) {
            return;
        }
        // Null lifts the confinement.
        if (screen == nullptr) {
            SDL_SetWindowMouseRect(n->window, nullptr);
            return;
        }
        Rect c = detail::ClientScreenRect(*w);
        // SDL wants the rectangle relative to the window: a screen left of 300 with the client at
        // 100 becomes 200.
        SDL_Rect r{screen->left - c.left, screen->top - c.top, screen->Width(), screen->Height()};
        SDL_SetWindowMouseRect(n->window, &r);
    }
    bool TouchDevicePresent() override { return m_ready && SDL_GetNumTouchDevices() > 0; }

    // Milliseconds since the first call plus 10000, so the first call returns 10000. The monotonic
    // clock does not jump when the wall clock is set. The value wraps after about 49.7 days, so
    // compare times by unsigned subtraction.
    uint32_t Now() override
    {
        timespec ts{};
        clock_gettime(CLOCK_MONOTONIC, &ts);
        uint64_t ms = uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u;
        static const uint64_t start = ms;
        return uint32_t(ms - start) + 10000u;
    }

    void Sleep(uint32_t ms) override
    {
        // 1500 ms becomes 1 second and 500000000 nanoseconds.
        timespec ts{time_t(ms / 1000), long(ms % 1000) * 1000000L};
        // A signal interrupts nanosleep, which then writes the remaining time back into ts, so the
        // loop sleeps only the rest.
        while (nanosleep(&ts, &ts) != 0) {
        }
    }

    // The Windows answer codes serve as SDL button ids, so the id of the pressed button is the
    // answer. False makes host::MessageBox fall back to stderr.
    bool ShowMessageBox(Window* owner, const char*, const char*, const std::string& textUtf8,
                        const std::string& captionUtf8, uint32_t type, int* answer) override
    {
        SDL_MessageBoxButtonData buttons[2] = {};
        int n = 1;
        uint32_t kind = type & 0xF;
        if (kind == MB_YESNO) {
            buttons[0] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDYES, "Yes"};
            buttons[1] = {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDNO, "No"};
            n = 2;
        } else if (kind == MB_OKCANCEL) {
            buttons[0] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDOK, "OK"};
            buttons[1] = {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDCANCEL, "Cancel"};
            n = 2;
        } else {
            buttons[0] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDOK,
                          "OK"};
        }
        // The question and information icons, and no icon, all use the information look.
        Uint32 flags = SDL_MESSAGEBOX_INFORMATION;
        // Cuts out the icon bits: 0x2030 gives 0x30, a warning, whatever the modality flag.
        uint32_t icon = type & 0xF0;
        if (icon == MB_ICONWARNING) {
            flags = SDL_MESSAGEBOX_WARNING;
        } else if (icon == MB_ICONERROR) {
            flags = SDL_MESSAGEBOX_ERROR;
        }
        SDL_MessageBoxData data{};
        data.flags = flags;
        // An owner that is no longer alive is ignored, and the box opens without a parent.
        SdlWindow* parent = owner != nullptr && owner->alive ? Native(*owner) : nullptr;
        data.window = parent != nullptr ? parent->window : nullptr;
        data.title = captionUtf8.c_str();
        data.message = textUtf8.c_str();
        data.numbuttons = n;
        data.buttons = buttons;
        int id = 0;
        if (SDL_ShowMessageBox(&data, &id) != 0) {
            return false;
        }
        *answer = id < 0 ? buttons[n - 1].buttonid : id; // closed without a button: the escape answer
        return true;
    }

    // SDL reports an error as a negative count, which becomes 0 here.
    int MonitorCount() override { return Init() ? std::max(SDL_GetNumVideoDisplays(), 0) : 0; }

    bool MonitorRect(int index, Rect* rect, Rect* work) override
    {
        SDL_Rect b, u;
        if (!Init() || SDL_GetDisplayBounds(index, &b) != 0) {
            return false;
        }
        // Without a known work area the whole monitor counts as usable.
        if (SDL_GetDisplayUsableBounds(index, &u) != 0) {
            u = b;
        }
        *rect = {b.x, b.y, b.x + b.w, b.y + b.h};
        *work = {u.x, u.y, u.x + u.w, u.y + u.h};
        return true;
    }

    bool DeviceAttached(int index) override { return index >= 0 && index < MonitorCount(); }

    // Answers false past the last mode, so a caller can count index up from 0 until it fails. With
    // 10 modes, index 0 reads SDL's entry 9.
    bool EnumMode(int monitor, int index, DisplayMode* out) override
    {
        if (!Init()) {
            return false;
        }
        int count = SDL_GetNumDisplayModes(monitor);
        if (index < 0 || index >= count) {
            return false;
        }
        SDL_DisplayMode m;
        // SDL lists the largest first; the system lists the smallest first.
        if (SDL_GetDisplayMode(monitor, count - 1 - index, &m) != 0) {
            return false;
        }
        *out = {m.w, m.h, int(SDL_BYTESPERPIXEL(m.format)) * 8, m.refresh_rate};
        return true;
    }

    DisplayMode DesktopMode(int monitor) override
    {
        SDL_DisplayMode m;
        if (!Init() || SDL_GetDesktopDisplayMode(monitor, &m) != 0) {
            return {};
        }
        // Counts storage bits, not colour bits: a format with 24 bits of colour kept in 4 bytes
        // reports 32.
        return {m.w, m.h, int(SDL_BYTESPERPIXEL(m.format)) * 8, m.refresh_rate};
    }

    int BitsPerPixel() override
    {
        SDL_DisplayMode m;
        if (!Init() || SDL_GetDesktopDisplayMode(0, &m) != 0) {
            // Assumed when the display cannot be asked.
            return 32;
        }
        return int(SDL_BYTESPERPIXEL(m.format)) * 8;
    }

    // The switch itself happens when the window takes its full-screen form (SyncNative).
    bool SetMode(int monitor, const DisplayMode*) override { return Init() && monitor < SDL_GetNumVideoDisplays(); }

    // Only notes the wish for TextInputOn. SDL's own text input is started in Init and not stopped
    // here, so text events arrive either way.
    void SetTextInput(Window&, bool on) override { m_textInput = on; }
    bool TextInputOn() override { return m_textInput; }
    void SetTextInputRect(Window& w, const Rect& r) override
    {
        (void)w;
        if (m_ready) {
            SDL_Rect sr{r.left, r.top, r.Width(), r.Height()};
            // Tells the input method where typing takes place, so that it can put its candidate
            // list there.
            SDL_SetTextInputRect(&sr);
        }
    }

private:
    // Starts SDL video once. A failure is remembered too, so later calls return false without a
    // new attempt.
    bool Init()
    {
        if (m_tried) {
            return m_ready;
        }
        m_tried = true;
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1"); // a signal ends the program, it asks nothing
        // A full-screen window stays up when it loses the focus.
        SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
        // The click that brings a window to the front is also delivered as a button press.
        SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
        SDL_SetHint(SDL_HINT_IME_SHOW_UI, "1");
        // Touch and mouse stay apart: the host makes the mouse messages of touch itself.
        SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
        SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
        m_ready = SDL_Init(SDL_INIT_VIDEO) == 0;
        // The driver is known only after SDL_Init. The hint is still in time, because SDL reads it
        // when the window surface is made.
        if (m_ready && SDL_strcmp(SDL_GetCurrentVideoDriver(), "x11") == 0) {
            // The window surface is the server's own shared image, not a texture drawn by the GL
            // renderer: a present then sends only the changed rectangles, in one copy, where the
            // texture path draws the whole window every time (in software where the server has no
            // GL of its own). The environment's SDL_FRAMEBUFFER_ACCELERATION still decides first.
            SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        }
        if (m_ready) {
            SDL_StartTextInput(); // typing arrives as WM_CHAR, as the system's translation gives it
        }
        return m_ready;
    }

    // An id that matches no live window, such as 0 when nothing has the focus, goes to the first
    // live window. Null therefore means that no window is live.
    static Window* ByWindowId(Uint32 id)
    {
        for (const auto& p : detail::Windows()) {
            if (p->alive && p->native != nullptr && static_cast<SdlWindow*>(p->native)->id == id) {
                return p.get();
            }
        }
        return detail::FirstLiveWindow();
    }

    // With two 1920-wide monitors side by side, a rectangle from 1800 to 2200 has its centre at
    // 2000 and belongs to the second. A centre on no monitor gives 0.
    int MonitorOfRect(const Rect& r)
    {
        SDL_Point centre{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        int n = SDL_GetNumVideoDisplays();
        for (int i = 0; i < n; ++i) {
            SDL_Rect b;
            if (SDL_GetDisplayBounds(i, &b) == 0 && SDL_PointInRect(&centre, &b)) {
                return i;
            }
        }
        return 0;
    }

    void HandleWindowEvent(Window& w, const SDL_WindowEvent& e, bool* closeSeen)
    {
        SdlWindow* n = Native(w);
        switch (e.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            detail::OnNativeFocus(w, true);
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            detail::OnNativeFocus(w, false);
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            if (n != nullptr) {
                // Recorded before the host is told, so a following SyncNative finds nothing to
                // send.
                n->minimized = true;
            }
            detail::OnNativeMinimized(w);
            break;
        case SDL_WINDOWEVENT_RESTORED:
            if (n != nullptr) {
                n->minimized = false;
                n->damage.Forget();
            }
            // The event also follows a restore that SyncNative asked for, when w.minimized is
            // already false. It is a request from the desktop only while the host still holds the
            // window as minimized.
            if (w.minimized) {
                detail::OnNativeRestoreRequest(w);
            }
            break;
        case SDL_WINDOWEVENT_EXPOSED:
            if (n != nullptr) {
                n->damage.Forget(); // the window system lost what it showed
            }
            detail::OnNativeExposed(w);
            break;
        case SDL_WINDOWEVENT_MOVED:
            // Moves in full screen are ignored, so that SDL's placing does not overwrite the
            // window's own position.
            if (n != nullptr && !n->fullscreen) {
                detail::OnNativeMoved(w, e.data1, e.data2);
                // Read after the host has taken the new position, so that SyncNative does not send
                // the move back to SDL.
                n->client = detail::ClientScreenRect(w);
            }
            break;
        case SDL_WINDOWEVENT_CLOSE:
            detail::OnNativeClose(w);
            *closeSeen = true;
            break;
        default:
            break;
        }
    }

    // Turns a finger event into client coordinates: x 0.5 in a window 800 wide gives 400.
    void HandleFinger(Window& w, const SDL_TouchFingerEvent& e)
    {
        SdlWindow* n = Native(w);
        if (n == nullptr) {
            return;
        }
        // SDL gives the finger as a fraction of the window.
        int width = 0, height = 0;
        SDL_GetWindowSize(n->window, &width, &height);
        TouchPhase phase = e.type == SDL_FINGERDOWN ? TouchPhase::kDown
                           : e.type == SDL_FINGERUP ? TouchPhase::kUp
                                                    : TouchPhase::kMove;
        // The device id fills the upper half, so equal finger ids on two devices stay apart.
        // Device 2 with finger 5 gives 0x200000005.
        uint64_t finger = uint64_t(e.touchId) << 32 ^ uint64_t(e.fingerId);
        detail::OnTouch(w, finger, phase, double(e.x) * width, double(e.y) * height);
    }

    // m_tried says that Init has run, m_ready that it succeeded.
    bool m_tried = false, m_ready = false, m_textInput = false;
    bool m_touchCursor = false;
    // Meaningful only while m_touchCursor is set.
    Point m_touchPoint;
    // Indexed by SDL's shape number, while the two arrays below are indexed by Cursor::image.
    SDL_Cursor* m_cursors[SDL_NUM_SYSTEM_CURSORS] = {};
    SDL_Cursor* m_pictureCursors[32] = {};
    bool m_pictureRefused[32] = {};
    // Not owned; the cursor last passed to ApplyCursor.
    const Cursor* m_wantedCursor = nullptr;
    bool m_wantedVisible = true;
    bool m_cursorPending = false;
};

} // namespace

namespace detail {
// Makes no SDL call yet; the video starts with the first use that needs it.
std::unique_ptr<Backend> MakeSdlBackend()
{
    return std::make_unique<SdlBackend>();
}
} // namespace detail

} // namespace host
