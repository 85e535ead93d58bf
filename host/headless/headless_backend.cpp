/*
 * Stands in for the desktop behind the host's Backend interface, so tests run with no real window,
 * clock, monitor or mouse. One State, reached through S(), holds what the tests script and what
 * the host did: the Push functions append to its input queue, PollEvents takes the due events off
 * and Deliver turns each into calls on the shared input translation. Time is a number in that
 * State, moved by Sleep, Idle and the clock setters. Presents are copied into a memory frame per
 * window, which FramePixel reads back. Display changes, message boxes and cursor updates are
 * recorded for the test to inspect until Reset replaces the whole State.
 */
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>

#include "host/backend.h"
#include "host/headless/headless.h"

namespace host {
namespace headless {
namespace {

// The frame keeps no alpha of its own: every presented pixel is opaque. A plain loop the compiler
// turns into vector copies.
void CopyRowOpaque(uint32_t* out, const uint8_t* row, int count)
{
    // A count of zero or less copies nothing; Present relies on this when a rectangle lies wholly
    // beside the frame.
    for (int x = 0; x < count; ++x) {
        uint32_t p;
        // The row is a byte pointer with no promise of alignment, so the pixel is read by memcpy
        // and not through a uint32_t pointer. A pixel 0x00123456 is stored as 0xFF123456.
        std::memcpy(&p, row + size_t(x) * 4, 4);
        out[x] = 0xFF000000u | p;
    }
}

// One queued event of any kind. The kind decides which fields count: kMessage uses message,
// wParam, lParam and extra, the others use the point, code, flags, phase or text. A null window
// means the first live window at delivery, not at the time of the push.
struct ScriptedInput {
    enum class Kind { kMessage, kMove, kButton, kWheel, kKey, kText, kEditing, kTouch };
    Kind kind = Kind::kMessage;
    uint32_t message = 0;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
    uint32_t atTime = 0;
    WindowHandle window = nullptr;
    uint32_t extra = 0;
    int x = 0, y = 0, code = 0; // point; button, wheel delta, key or finger
    bool down = false, repeat = false;
    TouchPhase phase = TouchPhase::kDown;
    std::string text;
};

constexpr uint32_t kStartClock = 10000;

std::vector<FakeMonitor> DefaultMonitors()
{
    FakeMonitor m;
    m.rect = {0, 0, 1920, 1080};
    const char* env = std::getenv("QORVU_HEADLESS_SCREEN");
    int w = 0, h = 0, bpp = 32;
    // Two numbers are enough, since the depth is optional: "1024x768" keeps 32 bits, "800x600x16"
    // sets 16. Text that does not parse, or a size that is not positive, leaves the 1920 x 1080
    // default.
    if (env != nullptr && std::sscanf(env, "%dx%dx%d", &w, &h, &bpp) >= 2 && w > 0 && h > 0) {
        m.rect = {0, 0, w, h};
        m.bitsPerPixel = bpp;
    }
    static const int kModes[][2] = {{640, 480},  {800, 600},   {1024, 768},  {1280, 720},  {1280, 1024}, {1366, 768},
                                    {1600, 900}, {1680, 1050}, {1920, 1080}, {1920, 1200}, {2560, 1440}};
    for (const auto& s : kModes) {
        // Both sides must fit the screen. At 1920 x 1080 the list ends with that size, since 1920
        // x 1200 is too high and 2560 x 1440 too large both ways.
        if (s[0] <= m.rect.Width() && s[1] <= m.rect.Height()) {
            m.modes.push_back({s[0], s[1], m.bitsPerPixel, 60});
        }
    }
    // The screen's own size must be among its modes. A 1000 x 700 screen keeps 640 x 480 and 800 x
    // 600 from the table, and 1000 x 700 is appended here.
    if (std::none_of(m.modes.begin(), m.modes.end(),
                     [&](const DisplayMode& d) { return d.width == m.rect.Width() && d.height == m.rect.Height(); })) {
        m.modes.push_back({m.rect.Width(), m.rect.Height(), m.bitsPerPixel, 60});
    }
    return {m};
}

// The sound threads pace themselves by it while the game thread moves it.
struct Clock {
    std::atomic<uint32_t> ms{kStartClock};
    Clock() = default;
    // An atomic cannot be copied, which would make State unassignable; these two copy the value so
    // that Reset can assign a fresh State over the old one.
    Clock(const Clock& other) : ms(other.ms.load()) {}
    Clock& operator=(const Clock& other)
    {
        ms.store(other.ms.load());
        return *this;
    }
};

// Everything a test can script or read back, apart from what each Window holds itself. The member
// initialisers are the start values Reset returns to, so a new field needs its start value here.
// Only the clock is atomic; the other fields have no lock and belong to one thread.
struct State {
    Clock clock;
    uint32_t idleStep = 1;
    std::deque<ScriptedInput> input;
    Point cursor;
    std::vector<FakeMonitor> monitors = DefaultMonitors();
    // 0 means no override: the depth then comes from the first monitor.
    int bitsOverride = 0;
    int failChanges = 0;
    std::vector<DisplayChange> changes;
    std::deque<int> answers;
    std::vector<MessageBoxRecord> boxes;
    std::vector<std::string> opened;
    bool textInput = false;
    bool touchDevice = false;
    ShownCursor shownCursor;
    void (*presentObserver)(WindowHandle window) = nullptr;
};

// Built on the first call, which is also when the screen size is first read from the environment.
State& S()
{
    static State s;
    return s;
}

class HeadlessBackend final : public detail::Backend {
public:
    bool IsHeadless() const override { return true; }

    bool CreateNative(Window& w) override
    {
        // Only sets the frame's size; no pixel memory is taken until something is presented.
        Resize(w);
        return true;
    }
    void DestroyNative(Window& w) override
    {
        w.frameBuffer.reset();
        w.frameWidth = w.frameHeight = 0;
    }
    void SyncNative(Window& w) override { Resize(w); }
    void RaiseNative(Window&) override {}

    void PollEvents() override
    {
        State& s = S();
        // Due events in push order; a later one waits for an earlier one that is not due yet.
        while (!s.input.empty() && int32_t(s.clock.ms.load() - s.input.front().atTime) >= 0) {
            // Copied and removed before delivery, so the queue is already consistent if handling
            // the event pushes more input or polls again.
            ScriptedInput e = s.input.front();
            s.input.pop_front();
            Window* target = e.window != nullptr ? e.window : detail::FirstLiveWindow();
            if (target == nullptr) {
                // With no live window the event is dropped, not kept for a window created later.
                continue;
            }
            Deliver(*target, e);
        }
    }

    void Present(Window& w, const PixelSource& src, const PresentRect* rects, int count) override
    {
        // Brings the frame to the client area's present size first, because the clipping below
        // works against frameWidth and frameHeight.
        Resize(w);
        if (!MakeFrame(w, rects, count)) {
            return;
        }
        for (int i = 0; i < count; ++i) {
            const PresentRect& r = rects[i];
            // Clip once to the frame; then each row is one opaque copy.
            int x0 = std::max(0, -r.dstX), y0 = std::max(0, -r.dstY);
            // x0 to x1 and y0 to y1 count inside the rectangle, so one offset serves source and
            // target. With a 640 wide frame, dstX -10 and width 100, x0 is 10 and x1 is min(100,
            // 650) = 100: 90 pixels go from srcX + 10 to column 0.
            int x1 = std::min(r.width, w.frameWidth - r.dstX), y1 = std::min(r.height, w.frameHeight - r.dstY);
            for (int y = y0; y < y1; ++y) {
                // The source steps by its pitch in bytes, 4 bytes to a pixel; the frame has no
                // padding, so its rows are frameWidth pixels apart.
                const uint8_t* row = reinterpret_cast<const uint8_t*>(src.pixels) +
                                     size_t(r.srcY + y) * size_t(src.pitchBytes) + size_t(r.srcX + x0) * 4;
                uint32_t* out = w.frameBuffer.get() + size_t(r.dstY + y) * size_t(w.frameWidth) + size_t(r.dstX + x0);
                CopyRowOpaque(out, row, x1 - x0);
            }
        }
        // Counted before the observer runs, so PresentCount called from it includes this present.
        // A present whose rectangles are all clipped away counts too; one that got no frame memory
        // does not.
        w.presentCount += 1;
        if (S().presentObserver != nullptr) {
            S().presentObserver(&w);
        }
    }

    // A null cursor is recorded as the system arrow without a picture. The change count rises on
    // every call, even when nothing differs from the last one.
    void ApplyCursor(const Cursor* cursor, bool visible) override
    {
        ShownCursor& shown = S().shownCursor;
        shown.systemId = cursor != nullptr ? cursor->id : IDC_ARROW;
        shown.image = cursor != nullptr ? cursor->image : -1;
        shown.width = cursor != nullptr ? cursor->width : 0;
        shown.height = cursor != nullptr ? cursor->height : 0;
        shown.hotX = cursor != nullptr ? cursor->hotX : 0;
        shown.hotY = cursor != nullptr ? cursor->hotY : 0;
        shown.visible = visible;
        ++shown.changes;
    }
    void CaptureMouse(bool) override {}
    bool GetCursorPos(Point* p) override
    {
        *p = S().cursor;
        return true;
    }
    void SetCursorPos(int x, int y) override { S().cursor = {x, y}; }
    void MoveCursorForTouch(int x, int y) override { S().cursor = {x, y}; }
    void ClipCursor(const Rect*) override {}
    bool TouchDevicePresent() override { return S().touchDevice; }

    uint32_t Now() override { return S().clock.ms.load(); }
    // Nothing really waits: the time asked for passes at once on the virtual clock, which can make
    // scripted input due.
    void Sleep(uint32_t ms) override { S().clock.ms += ms; }
    void Idle() override { S().clock.ms += S().idleStep; }

    bool ShowMessageBox(Window* owner, const char* textSjis, const char* captionSjis, const std::string& textUtf8,
                        const std::string& captionUtf8, uint32_t type, int* answer) override
    {
        State& s = S();
        int a = (type & 0xF) == 0x4 ? 7 : 1; // IDNO for yes/no, else IDOK
        // A scripted answer replaces the default as it stands, without a check against the buttons
        // in type. For type 0x24 the low four bits are 4, so the default would be 7.
        if (!s.answers.empty()) {
            a = s.answers.front();
            s.answers.pop_front();
        }
        // The record keeps the Shift-JIS strings, while stderr gets the UTF-8 ones.
        s.boxes.push_back({owner, textSjis, captionSjis, type, a});
        std::fprintf(stderr, "[%s] %s\n", captionUtf8.c_str(), textUtf8.c_str());
        std::fflush(stderr);
        *answer = a;
        return true;
    }

    int MonitorCount() override { return int(S().monitors.size()); }
    bool MonitorRect(int index, Rect* rect, Rect* work) override
    {
        if (index < 0 || index >= MonitorCount()) {
            return false;
        }
        *rect = S().monitors[size_t(index)].rect;
        *work = *rect;
        // On the default monitor the work area ends at 1040 while the full rectangle ends at 1080;
        // other monitors have equal rectangles.
        work->bottom -= index == 0 ? 40 : 0; // a task bar on the primary
        return true;
    }
    bool DeviceAttached(int index) override
    {
        return index >= 0 && index < MonitorCount() && S().monitors[size_t(index)].attached;
    }
    bool EnumMode(int monitor, int index, DisplayMode* out) override
    {
        if (monitor < 0 || monitor >= MonitorCount()) {
            return false;
        }
        const auto& modes = S().monitors[size_t(monitor)].modes;
        if (index < 0 || size_t(index) >= modes.size()) {
            return false;
        }
        *out = modes[size_t(index)];
        return true;
    }
    // Gives the monitor's rectangle as its mode, with the depth from BitsPerPixel, which does not
    // depend on the monitor asked for. An index out of range yields a default DisplayMode.
    DisplayMode DesktopMode(int monitor) override
    {
        DisplayMode m;
        if (monitor >= 0 && monitor < MonitorCount()) {
            const FakeMonitor& f = S().monitors[size_t(monitor)];
            m.width = f.rect.Width();
            m.height = f.rect.Height();
            m.bitsPerPixel = BitsPerPixel();
        }
        return m;
    }
    int BitsPerPixel() override
    {
        State& s = S();
        if (s.bitsOverride != 0) {
            return s.bitsOverride;
        }
        return s.monitors.empty() ? 32 : s.monitors[0].bitsPerPixel;
    }
    // Only records the request and says whether it succeeded; the fake monitors keep their size,
    // so DesktopMode answers as before. A null mode is a restore.
    bool SetMode(int monitor, const DisplayMode* mode) override
    {
        State& s = S();
        DisplayChange c;
        // Device names count from 1: monitor 0 is \\.\DISPLAY1.
        c.device = "\\\\.\\DISPLAY" + std::to_string(monitor + 1);
        c.restore = mode == nullptr;
        if (mode != nullptr) {
            c.mode = *mode;
        }
        // Decided before the counter drops: after FailDisplayChanges(2) the next two calls fail
        // and the third succeeds. Failed requests are recorded as well.
        c.succeeded = s.failChanges <= 0;
        if (s.failChanges > 0) {
            s.failChanges -= 1;
        }
        s.changes.push_back(c);
        return c.succeeded;
    }

    void SetTextInput(Window&, bool on) override { S().textInput = on; }
    bool TextInputOn() override { return S().textInput; }
    void SetTextInputRect(Window&, const Rect&) override {}

private:
    static void Deliver(Window& target, const ScriptedInput& e)
    {
        State& s = S();
        Rect c = detail::ClientScreenRect(target);
        // Scripted points are client pixels and the cursor is kept in screen pixels. With the
        // client area at (100, 50), the point (10, 20) puts the cursor at (110, 70).
        Point screen{c.left + e.x, c.top + e.y};
        switch (e.kind) {
        case ScriptedInput::Kind::kMessage:
            // These messages carry a client point in lParam, so the cursor follows it.
            // WM_MOUSEWHEEL lies beyond the range; its lParam holds screen coordinates and would
            // be shifted wrongly here.
            if (e.message >= WM_MOUSEMOVE && e.message <= WM_MBUTTONDBLCLK) {
                s.cursor = {c.left + GET_X_LPARAM(e.lParam), c.top + GET_Y_LPARAM(e.lParam)};
            }
            detail::QueueInput(&target, e.message, e.wParam, e.lParam, e.extra);
            break;
        case ScriptedInput::Kind::kMove:
            // Set before the motion is reported, so that GetCursorPos already gives the new point
            // while it is handled.
            s.cursor = screen;
            detail::OnMouseMotion(target, e.x, e.y);
            break;
        case ScriptedInput::Kind::kButton:
            // The release of a PushClick finds the cursor where the press left it, so it normally
            // makes no second motion.
            if (s.cursor.x != screen.x || s.cursor.y != screen.y) {
                s.cursor = screen;
                detail::OnMouseMotion(target, e.x, e.y);
            }
            detail::OnMouseButton(target, e.code, e.down, e.x, e.y);
            break;
        case ScriptedInput::Kind::kWheel:
            detail::OnMouseWheel(target, e.code);
            break;
        case ScriptedInput::Kind::kKey:
            detail::OnKey(target, e.code, e.down, e.repeat);
            break;
        case ScriptedInput::Kind::kText:
            detail::OnTextInput(target, e.text.c_str());
            break;
        case ScriptedInput::Kind::kEditing:
            detail::OnTextEditing(target, e.text.c_str());
            break;
        case ScriptedInput::Kind::kTouch:
            // Through uint32_t first, so that a finger id with the top bit set is not
            // sign-extended: 0xFFFFFFFF is held as -1 in code and still arrives as 0xFFFFFFFF.
            detail::OnTouch(target, uint64_t(uint32_t(e.code)), e.phase, e.x, e.y);
            break;
        }
    }

    // A new size starts a new, black frame; its memory waits for the first present.
    static void Resize(Window& w)
    {
        Rect c = detail::ClientScreenRect(w);
        // At an unchanged size the frame stays, and partial presents build on the earlier picture.
        if (c.Width() != w.frameWidth || c.Height() != w.frameHeight) {
            w.frameWidth = c.Width();
            w.frameHeight = c.Height();
            w.frameBuffer.reset();
        }
    }

    // Black where this present does not reach; a present of the whole frame fills nothing first.
    static bool MakeFrame(Window& w, const PresentRect* rects, int count)
    {
        // An existing frame keeps its pixels. An empty client area gets no memory and still
        // succeeds, since clipping then leaves nothing to copy.
        if (w.frameBuffer != nullptr || w.frameWidth <= 0 || w.frameHeight <= 0) {
            return true;
        }
        const size_t pixels = size_t(w.frameWidth) * size_t(w.frameHeight);
        w.frameBuffer.reset(static_cast<uint32_t*>(std::malloc(pixels * sizeof(uint32_t))));
        if (w.frameBuffer == nullptr) {
            return false;
        }
        bool whole = false;
        for (int i = 0; i < count && !whole; ++i) {
            const PresentRect& r = rects[i];
            // One rectangle alone must cover the frame; two halves side by side do not count and
            // the frame is filled first. The sums are 64-bit so that a large offset plus width
            // cannot overflow.
            whole = r.dstX <= 0 && r.dstY <= 0 && int64_t(r.dstX) + r.width >= w.frameWidth &&
                    int64_t(r.dstY) + r.height >= w.frameHeight;
        }
        if (!whole) {
            // The memory from malloc is uninitialised, so pixels outside the rectangles would
            // otherwise hold garbage.
            std::fill_n(w.frameBuffer.get(), pixels, 0xFF000000u);
        }
        return true;
    }
};

} // namespace

bool IsActive()
{
    return detail::GetBackend().IsHeadless();
}

// The State is replaced last, which wipes whatever the three resets before it may have changed in
// it. Building it reads the screen size from the environment again.
void Reset()
{
    detail::ResetWindows();
    detail::ResetEvents();
    detail::ResetDisplay();
    S() = State();
}

// The reference follows later changes; copy the struct to compare before and after.
const ShownCursor& GetShownCursor()
{
    return S().shownCursor;
}

void SetClock(uint32_t ms)
{
    S().clock.ms = ms;
}

void AdvanceClock(uint32_t ms)
{
    S().clock.ms += ms;
}

void SetIdleClockStep(uint32_t ms)
{
    S().idleStep = ms;
}

void PushInput(uint32_t message, uintptr_t wParam, intptr_t lParam, uint32_t atTime, WindowHandle window,
               uint32_t extra)
{
    ScriptedInput e;
    e.message = message;
    e.wParam = wParam;
    e.lParam = lParam;
    e.atTime = atTime;
    e.window = window;
    e.extra = extra;
    S().input.push_back(e);
}

namespace {
// The common start of the device events. It leaves window null, so they go to the first live
// window.
ScriptedInput Device(ScriptedInput::Kind kind, uint32_t atTime)
{
    ScriptedInput e;
    e.kind = kind;
    e.atTime = atTime;
    return e;
}
} // namespace

void PushMouseMove(int x, int y, uint32_t atTime)
{
    ScriptedInput e = Device(ScriptedInput::Kind::kMove, atTime);
    e.x = x;
    e.y = y;
    S().input.push_back(e);
}

void PushMouseButton(int button, bool down, int x, int y, uint32_t atTime)
{
    ScriptedInput e = Device(ScriptedInput::Kind::kButton, atTime);
    e.code = button;
    e.down = down;
    e.x = x;
    e.y = y;
    S().input.push_back(e);
}

void PushClick(int x, int y, uint32_t atTime, int button)
{
    PushMouseButton(button, true, x, y, atTime);
    PushMouseButton(button, false, x, y, atTime);
}

void PushWheel(int notches, uint32_t atTime)
{
    ScriptedInput e = Device(ScriptedInput::Kind::kWheel, atTime);
    // The translation takes the wheel in delta units: two notches towards the user are -2 * 120 =
    // -240.
    e.code = notches * WHEEL_DELTA;
    S().input.push_back(e);
}

void PushKey(int vk, bool down, uint32_t atTime, bool repeat)
{
    ScriptedInput e = Device(ScriptedInput::Kind::kKey, atTime);
    e.code = vk;
    e.down = down;
    e.repeat = repeat;
    S().input.push_back(e);
}

void PushText(const char* utf8, uint32_t atTime)
{
    ScriptedInput e = Device(ScriptedInput::Kind::kText, atTime);
    // A std::string must not be built from a null pointer, so null counts as empty text.
    e.text = utf8 != nullptr ? utf8 : "";
    S().input.push_back(e);
}

void PushTextEditing(const char* utf8, uint32_t atTime)
{
    ScriptedInput e = Device(ScriptedInput::Kind::kEditing, atTime);
    e.text = utf8 != nullptr ? utf8 : "";
    S().input.push_back(e);
}

void PushComposedText(std::initializer_list<const char*> editing, const char* result, uint32_t atTime)
{
    // All steps share one time; the order of the queue alone keeps the growing composition ahead
    // of its result.
    for (const char* step : editing) {
        PushTextEditing(step, atTime);
    }
    PushText(result, atTime);
}

void PushTouch(uint32_t fingerId, TouchPhase phase, int x, int y, uint32_t atTime)
{
    ScriptedInput e = Device(ScriptedInput::Kind::kTouch, atTime);
    e.code = int(fingerId);
    e.phase = phase;
    e.x = x;
    e.y = y;
    S().input.push_back(e);
}

void PushMouse(uint32_t message, int x, int y, uint32_t, uint32_t atTime)
{
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
        // A double-click message is pushed as a plain press, since double clicks are made by the
        // translation from the presses themselves.
        PushMouseButton(0, message != WM_LBUTTONUP, x, y, atTime);
        break;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
        PushMouseButton(1, message != WM_RBUTTONUP, x, y, atTime);
        break;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MBUTTONDBLCLK:
        PushMouseButton(2, message != WM_MBUTTONUP, x, y, atTime);
        break;
    default:
        PushMouseMove(x, y, atTime);
        break;
    }
}

void SetKeyDown(int vk, bool down)
{
    detail::SetKeyState(vk, down);
}

void SetTouchDevicePresent(bool present)
{
    S().touchDevice = present;
}

int PendingInputCount()
{
    return int(S().input.size());
}

void SetMonitors(const std::vector<FakeMonitor>& monitors)
{
    S().monitors = monitors;
}

void SetScreenBitsPerPixel(int bits)
{
    // Overrides the depth for all monitors, without touching the depth in their mode lists; 0
    // takes the override away.
    S().bitsOverride = bits;
}

void FailDisplayChanges(int n)
{
    S().failChanges = n;
}

const std::vector<DisplayChange>& DisplayChanges()
{
    return S().changes;
}

void PushMessageBoxAnswer(int id)
{
    S().answers.push_back(id);
}

const std::vector<MessageBoxRecord>& MessageBoxes()
{
    return S().boxes;
}

uint32_t FramePixel(WindowHandle window, int x, int y)
{
    if (window == nullptr || x < 0 || y < 0 || x >= window->frameWidth || y >= window->frameHeight) {
        // 0 cannot be mistaken for a pixel, because every stored one has 0xFF in its top byte.
        return 0;
    }
    if (window->frameBuffer == nullptr) {
        return 0xFF000000u; // nothing presented at this size yet
    }
    return window->frameBuffer[size_t(y) * size_t(window->frameWidth) + size_t(x)];
}

int PresentCount(WindowHandle window)
{
    return window != nullptr ? window->presentCount : 0;
}

void SetPresentObserver(void (*observer)(WindowHandle window))
{
    S().presentObserver = observer;
}

const std::vector<std::string>& OpenedTargets()
{
    return S().opened;
}

void RecordOpenedTarget(const std::string& target)
{
    S().opened.push_back(target);
}

} // namespace headless

namespace detail {
std::unique_ptr<Backend> MakeHeadlessBackend()
{
    return std::make_unique<headless::HeadlessBackend>();
}
} // namespace detail

} // namespace host
