/*
 * Creates the one frame window and passes its messages through two layers. GameWindowProc deals
 * with activation, display changes, the IME, menus and online messages; what it does not finish
 * goes to EngineWindowProc, which paints, runs the close callback and hands input to the shell
 * display before the default procedure. The window handle, cursor, activation flags and callback
 * are file-wide state shared by both layers and the functions below them. SetStartColorDepth must
 * have run before a restore is judged, because RestoreAllowed compares the screen with that value.
 */
#include "platform/main_window.h"

#include <cstring>
#include <string>

#include "host/clock.h"
#include "host/display.h"
#include "host/message_box.h"
#include "host/shell_open.h"
#include "platform/callback_list.h"
#include "platform/cursor_pictures.h"
#include "platform/display_checks.h"
#include "platform/frame_step.h"
#include "platform/message_pump.h"
#include "platform/registry_settings.h"
#include "platform/resources/file_wait.h"
#include "platform/shell_display.h"
#include "platform/shell_port.h"
#include "platform/startup.h"

namespace {

// Filled when CreateWindowEx returns, so a window procedure call made during creation still sees
// null here.
host::WindowHandle s_mainWindow = nullptr;
host::Cursor* s_currentCursor = nullptr;
int s_startColorDepth = 0;
int s_windowActive = 0;
// Starts at 1 while s_appActiveFlag starts at 0; the two agree from the first accepted
// WM_ACTIVATEAPP on.
uint8_t s_appActive = 1;
int s_appActiveFlag = 0;
int s_moviePlaying = 0;
CloseCallbackFn s_closeCallback = nullptr;

constexpr char kPenServiceProperty[] = "MicrosoftTabletPenServiceProperty";

// The texts name the game by its title in place of "%s".
std::string WithTitle(const char* format)
{
    std::string s = format;
    size_t at = s.find("%s");
    if (at != std::string::npos) {
        s.replace(at, 2, kWindowTitle);
    }
    return s;
}

bool IsOnlineNetworkStarted()
{
    return GetShellPort().IsOnlineNetworkStarted();
}

// The check of a restore from minimised, shared by WM_QUERYOPEN and WM_ACTIVATEAPP.
bool RestoreAllowed()
{
    // A refusal posts a message instead of showing the box here, so the warning opens from a later
    // pass of the queue and not inside the activation being answered. The fit check comes first,
    // and one call posts at most one of the two warnings.
    int ok = IsFullScreenActive() != 0 ? CheckFullScreenRestorable() : CheckWindowFitsDesktop();
    if (ok == 0) {
        host::PostMessage(s_mainWindow, kMsgCannotShowWindow, 0, 0);
        return false;
    }
    if (host::GetScreenBitsPerPixel() != s_startColorDepth) {
        host::PostMessage(s_mainWindow, kMsgColorDepthChanged, 0, 0);
        return false;
    }
    return true;
}

// The default resource 129 has no case of its own and gets the arrow together with unknown
// numbers.
int CursorIdForResource(int resource)
{
    switch (resource) {
    case 139:
        return host::IDC_HAND;
    case 138:
        return host::IDC_WAIT;
    case 134:
        return host::IDC_SIZEALL;
    case 135:
        return host::IDC_CROSS;
    case 136:
        return host::IDC_IBEAM;
    case 137:
        return host::IDC_NO;
    default:
        return host::IDC_ARROW;
    }
}

// The program's own picture of the resource, else the system's nearest shape.
void SetCursorResource(int resource)
{
    host::Cursor* picture = GetPictureCursor(resource);
    // Remembered as well as set, because WM_SETCURSOR and WM_MOUSEMOVE put this cursor back.
    s_currentCursor = picture != nullptr ? picture : host::LoadCursor(CursorIdForResource(resource));
    host::SetCursor(s_currentCursor);
}

bool IsInputMessage(uint32_t message)
{
    switch (message) {
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_TIMER:
    case WM_GESTURE:
    case WM_GESTURENOTIFY:
    case WM_MOUSEWHEEL:
    case WM_TOUCH:
        return true;
    default:
        // The range covers mouse moves and the left and right buttons. The wheel lies above it and
        // is therefore listed by itself.
        return message >= WM_MOUSEMOVE && message <= WM_RBUTTONDBLCLK;
    }
}

} // namespace

int CreateFrameWindow(int fullScreen, void*, int width, int height)
{
    host::WindowClass wc;
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.proc = GameWindowProc;
    wc.iconId = 107;
    wc.className = kFrameWindowClassName;
    if (!host::RegisterClass(wc)) {
        ShowStartupErrorBox(1001);
        return 0;
    }
    // Chosen before the window exists, so its first WM_SETCURSOR already finds a cursor.
    SetDefaultCursor();
    uint32_t style = fullScreen != 0 ? kFullScreenStyle : kWindowedStyle;
    uint32_t exStyle = fullScreen != 0 ? kFullScreenExStyle : kWindowedExStyle;
    // The given size is that of the client area. The adjusted rectangle may start at negative
    // coordinates, so only its width and height are used afterwards.
    host::Rect frame{0, 0, width, height};
    host::AdjustWindowRectEx(&frame, style, false, exStyle);
    host::MonitorHandle monitor = GetSelectedMonitor();
    // Centres the whole frame on the selected monitor, whose origin need not be 0: left 1920,
    // width 1280 and a frame of 806 give x = 1920 + 474 / 2 = 2157.
    int x = GetMonitorLeft(monitor) + (GetMonitorWidth(monitor) - frame.Width()) / 2;
    int y = GetMonitorTop(monitor) + (GetMonitorHeight(monitor) - frame.Height()) / 2;
    s_mainWindow =
        host::CreateWindowEx(exStyle, kFrameWindowClassName, kWindowTitle, style, x, y, frame.Width(), frame.Height());
    if (s_mainWindow == nullptr) {
        ShowStartupErrorBox(1002);
        return 0;
    }
    return 1;
}

// A case that breaks goes on to EngineWindowProc, and one that returns ends the message here. A
// new case must choose between them, since input reaches the display only through the second
// layer.
intptr_t GameWindowProc(host::WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    IShellPort& shell = GetShellPort();
    switch (message) {
    case WM_SIZE:
        if (shell.SoundManagerExists()) {
            shell.SetSoundActive(wParam == SIZE_MINIMIZED ? 0 : 1);
        }
        break;
    case WM_ACTIVATE:
        s_windowActive = LOWORD(wParam) != 0 ? 1 : 0;
        break;
    case WM_QUERYOPEN:
        if (!RestoreAllowed()) {
            // Answering 0 to WM_QUERYOPEN keeps the window minimised.
            return 0;
        }
        break;
    case WM_ACTIVATEAPP: {
        int active = LOWORD(wParam) != 0 ? 1 : 0;
        // Only activation is checked. When it is refused, both flags keep their old values and
        // OnAppActivate does not run, so the screen mode is left alone.
        if (active != 0 && !RestoreAllowed()) {
            return 0;
        }
        // Stored before OnAppActivate, because its ShowWindow can raise WM_WINDOWPOSCHANGING,
        // which reads s_appActive: a window being minimised must not be pinned to the monitor
        // again.
        s_appActive = uint8_t(active);
        s_appActiveFlag = active;
        OnAppActivate(active);
        break;
    }
    case WM_SETCURSOR:
        if (s_currentCursor != nullptr) {
            host::SetCursor(s_currentCursor);
            return 0;
        }
        break;
    case WM_WINDOWPOSCHANGING:
        // Writing into the structure changes the position the system is about to apply, so an
        // active full-screen window keeps covering its monitor whatever move was asked for.
        if (s_appActive != 0 && IsFullScreenActive() != 0 && lParam != 0) {
            auto* pos = reinterpret_cast<host::WindowPos*>(lParam);
            host::MonitorHandle monitor = GetSelectedMonitor();
            pos->x = GetMonitorLeft(monitor);
            pos->y = GetMonitorTop(monitor);
            pos->cx = GetMonitorWidth(monitor);
            pos->cy = GetMonitorHeight(monitor);
        }
        break;
    case WM_DISPLAYCHANGE:
        // The program's own mode switches raise this message too, and reacting to them would
        // minimise the window or choose a mode again.
        if (IsChangingDisplayMode() != 0) {
            break;
        }
        if (IsFullScreenActive() != 0) {
            host::ShowWindow(window, SW_SHOWMINNOACTIVE);
        } else {
            int r = ChooseScreenMode(0);
            // 2 stores and applies mode 1, the one OnAppActivate uses for full screen; 0 minimises
            // without taking the focus; other results leave the window as it is.
            if (r == 2) {
                SetRegistryDword("ScreenMode", 1);
                ApplyScreenMode(1, 0);
            } else if (r == 0) {
                host::ShowWindow(window, SW_SHOWMINNOACTIVE);
            }
        }
        break;
    case WM_NCACTIVATE:
        if (IsMoviePlaying() != 0) {
            return 0;
        }
        break;
    case WM_KEYDOWN:
        // The IME gets the key first, and the message still travels on to the display as input.
        if (shell.IsImeOpenForWindow(window) && shell.ImeTextFieldActive()) {
            shell.ImeOnKeyDown(wParam, window);
        }
        break;
    case WM_CHAR:
        if (shell.IsImeOpenForWindow(window) && shell.ImeTextFieldActive()) {
            shell.ImeOnChar(window, wParam);
        }
        break;
    case WM_COMMAND:
        OnShellMenuCommand(LOWORD(wParam), window, lParam, HIWORD(wParam));
        return 0;
    case WM_SYSCOMMAND:
        // The system uses the low four bits of the command itself: 0xF093 becomes 0xF090,
        // SC_MOUSEMENU.
        switch (wParam & 0xFFF0) {
        case SC_CLOSE: {
            if (IsOnlineNetworkStarted()) {
                return 0;
            }
            host::ShowCursor(true);
            // The game stays paused while the question is open and resumes only on a no. After a
            // yes the break lets the default procedure turn SC_CLOSE into WM_CLOSE, which runs the
            // close callback.
            BroadcastPause();
            int yes = AskQuitGame();
            if (yes == 0) {
                BroadcastResume();
            }
            host::ShowCursor(false);
            host::ShowWindow(window, SW_SHOWNORMAL);
            if (yes == 0) {
                return 0;
            }
            break;
        }
        case SC_SCREENSAVE:
            return 0;
        case SC_MOUSEMENU:
        case SC_KEYMENU:
            if (IsOnlineNetworkStarted()) {
                return 0;
            }
            break;
        default:
            break;
        }
        break;
    case WM_POPUPSYSTEMMENU:
        if (IsOnlineNetworkStarted()) {
            return 0;
        }
        break;
    case WM_INITMENUPOPUP:
        // A non-zero high word marks the window menu, the one that holds the Move item to be
        // disabled in full screen.
        if (HIWORD(uintptr_t(lParam)) != 0 && IsFullScreenActive() != 0) {
            host::EnableSystemMenuItem(window, SC_MOVE, false);
        }
        break;
    case WM_MOUSEMOVE:
        if (s_currentCursor != nullptr) {
            host::SetCursor(s_currentCursor);
        }
        break;
    case kMsgColorDepthChanged:
        ShowShellWarningBox("ゲーム開始時のカラーモードに設定されるまで\n元のサイズに戻せません。");
        break;
    case kMsgCannotShowWindow:
        ShowShellWarningBox(
            WithTitle("現在の画面設定では『%s』を表示できません。\n画面設定を変更してください。").c_str());
        break;
    default:
        if (message >= kMsgOnlineFirst && message <= kMsgOnlineLast) {
            // Only the online client of this process posts these, and only to the frame window; the
            // host takes no window message from outside the process.
            if (window != s_mainWindow) {
                return 0;
            }
            return shell.OnOnlineMessage(message, wParam, lParam);
        }
        break;
    }
    return EngineWindowProc(window, message, wParam, lParam);
}

intptr_t EngineWindowProc(host::WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    switch (message) {
    case WM_DESTROY:
        EndEngine();
        return 0;
    case WM_SETFOCUS:
        if (GetShellDisplay() != nullptr) {
            host::InvalidateRect(window, nullptr, true);
        }
        return 0;
    case WM_PAINT:
        PaintMainWindow();
        // The default procedure also runs after painting: when PaintMainWindow leaves without
        // BeginPaint, this is what validates the region and stops WM_PAINT from coming back.
        return host::DefWindowProc(window, message, wParam, lParam);
    case WM_CLOSE:
        // With no callback set the close is ignored, as the 0 below keeps the default procedure
        // from destroying the window. The pointer is put back after the call, so a callback set
        // from inside it does not last.
        if (s_closeCallback != nullptr) {
            CloseCallbackFn callback = s_closeCallback;
            s_closeCallback = nullptr; // no re-entry while it runs
            callback();
            s_closeCallback = callback;
        }
        return 0;
    case WM_ERASEBKGND:
    case WM_QUERYNEWPALETTE:
    case WM_PALETTECHANGED:
        return 0;
    default:
        ForwardInputMessage(window, message, wParam, lParam);
        return host::DefWindowProc(window, message, wParam, lParam);
    }
}

void ForwardInputMessage(host::WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    uint32_t roll = GetWheelRollMessage();
    if (roll != 0 && message == roll) {
        // The old message has the wheel distance in its low word and WM_MOUSEWHEEL in its high
        // word, so 120 becomes 0x00780000. The sent message comes back through GameWindowProc and
        // is handled as ordinary input.
        host::SendMessage(window, WM_MOUSEWHEEL, uintptr_t(LOWORD(wParam)) << 16, lParam);
    }
    if (message == WM_SETTINGCHANGE && wParam == SPI_SETWHEELSCROLLLINES) {
        InitMouseWheel();
    }
    if (IsInputMessage(message)) {
        if (IsFileWaitActive()) {
            return; // dropped, not queued: no game code runs inside a file wait
        }
        if (IShellDisplay* d = GetShellDisplay()) {
            d->HandleInputMessage(message, wParam, lParam);
        }
    }
}

void PaintMainWindow()
{
    IShellDisplay* d = GetShellDisplay();
    if (d == nullptr || !d->HasMemoryDc()) {
        return;
    }
    host::PaintInfo info;
    host::BeginPaint(s_mainWindow, &info);
    d->Present();
    host::EndPaint(s_mainWindow, &info);
}

// A framed window needs nothing here. In full screen, activation covers the monitor before the
// mode is applied, and deactivation minimises before the desktop's mode comes back.
void OnAppActivate(int active)
{
    if (IsFullScreenActive() == 0) {
        return;
    }
    if (active != 0) {
        host::TimeSleep(1);
        host::MonitorHandle monitor = GetSelectedMonitor();
        int left = GetMonitorLeft(monitor), top = GetMonitorTop(monitor);
        host::SetWindowPlacement(s_mainWindow, SW_SHOWNOACTIVATE,
                                 {left, top, left + GetMonitorWidth(monitor), top + GetMonitorHeight(monitor)});
        ApplyScreenMode(1, 1);
    } else {
        host::ShowWindow(s_mainWindow, SW_MINIMIZE);
        RestoreDisplayMode();
    }
}

void OnShellMenuCommand(int command, host::WindowHandle window, intptr_t lParam, int highWord)
{
    if (command >= 150 && command <= 155) {
        GetShellPort().OnlineLoginStep(command);
    }
    // Login commands reach the default procedure too. GameWindowProc returns right after this
    // call, so EngineWindowProc does not see WM_COMMAND.
    host::DefWindowProc(window, WM_COMMAND, MAKEWPARAM(command, highWord), lParam);
}

host::WindowHandle GetMainWindow()
{
    return s_mainWindow;
}

int GetWindowActive()
{
    return s_windowActive;
}

int GetAppActive()
{
    return s_appActive;
}

int GetAppActiveFlag()
{
    return s_appActiveFlag;
}

int GetStartColorDepth()
{
    return s_startColorDepth;
}

void SetStartColorDepth(int bits)
{
    s_startColorDepth = bits;
}

CloseCallbackFn GetCloseCallback()
{
    return s_closeCallback;
}

void SetCloseCallback(CloseCallbackFn callback)
{
    s_closeCallback = callback;
}

void SetDefaultCursor()
{
    SetCursorResource(129);
}

void SetLinkCursor()
{
    SetCursorResource(139);
}

void SetCursorByIndex(int index)
{
    static const int kResources[6] = {129, 138, 134, 135, 136, 137};
    // An index outside 0..5 leaves the cursor as it is; index 1 selects 138, the wait shape when
    // there is no picture.
    if (index >= 0 && index < 6) {
        SetCursorResource(kResources[index]);
    }
}

int IsMainWindowMinimized()
{
    return host::IsIconic(s_mainWindow) ? 1 : 0;
}

void SetMoviePlaying(int value)
{
    s_moviePlaying = value;
}

int IsMoviePlaying()
{
    return s_moviePlaying;
}

int AskQuitGame()
{
    char text[256];
    std::string s = WithTitle("%s を終了しますか？");
    std::strncpy(text, s.c_str(), sizeof(text) - 1);
    // strncpy writes no terminator when the text fills the buffer.
    text[sizeof(text) - 1] = '\0';
    int answer =
        host::MessageBox(s_mainWindow, text, kWindowTitle, host::MB_TASKMODAL | host::MB_ICONQUESTION | host::MB_YESNO);
    return answer == host::IDYES ? 1 : 0;
}

int OpenWithShell(const char* pathOrAddress)
{
    // The full-screen window is topmost and would cover whatever the desktop opens, so it is
    // minimised first.
    if (IsFullScreenActive() != 0) {
        host::ShowWindow(s_mainWindow, SW_MINIMIZE);
        RestoreDisplayMode();
    }
    return host::OpenWithDesktop(pathOrAddress);
}

void RemovePenServiceProperty()
{
    host::RemoveProp(s_mainWindow, kPenServiceProperty);
}

// Puts back the starting values, s_appActive at 1 included; the window itself is not destroyed.
void ResetMainWindowState()
{
    s_mainWindow = nullptr;
    s_currentCursor = nullptr;
    s_startColorDepth = 0;
    s_windowActive = 0;
    s_appActive = 1;
    s_appActiveFlag = 0;
    s_moviePlaying = 0;
    s_closeCallback = nullptr;
}
