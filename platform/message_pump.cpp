/*
 * Empties the message queue once per call and replaces the system's own caption drag with one that
 * advances a step per call, so the game goes on while the window moves. A left press on the
 * caption starts the drag, and later PumpMessages calls shift the window by the cursor's travel
 * until the button is up. The rest registers the messages of old wheel drivers and keeps the lines
 * per notch.
 */
#include "platform/message_pump.h"

#include "host/events.h"
#include "host/window.h"
#include "platform/main_window.h"
#include "platform/shell_display.h"

namespace {

int s_captionDragActive = 0;
host::Point s_dragCursor;
uint32_t s_wheelRollMessage = 0;
uint32_t s_wheelSupportMessage = 0;
uint32_t s_wheelLinesMessage = 0;
int s_wheelPresent = 0;
int s_wheelScrollLines = 3;

void ClearInputHeld()
{
    if (IShellDisplay* d = GetShellDisplay()) {
        d->InputFlags() &= ~0x20u;
    }
}

} // namespace

int PumpMessages()
{
    if (s_captionDragActive != 0) {
        StepCaptionDrag();
    }
    host::Msg msg;
    while (host::PeekMessage(&msg, true)) {
        host::TranslateMessage(&msg);
        // Not dispatched, because the default procedure would enter its own move loop and hold the
        // frame until the button is released. Messages still queued wait for the next call.
        if (msg.message == WM_NCLBUTTONDOWN && msg.wParam == HTCAPTION) {
            BeginCaptionDrag();
            break;
        }
        if ((msg.message == WM_NCRBUTTONDOWN || msg.message == WM_NCMBUTTONDOWN) &&
            (msg.wParam == HTCAPTION || msg.wParam == HTSYSMENU || msg.wParam == HTMINBUTTON)) {
            break;
        }
        host::DispatchMessage(&msg);
        // The quit has left the queue by now, so a caller with outer loops must post it again, as
        // FrameStepKeepingQuit does.
        if (msg.message == WM_QUIT) {
            return 1;
        }
    }
    ClearInputHeld();
    return 0;
}

void BeginCaptionDrag()
{
    host::WindowHandle window = GetMainWindow();
    s_captionDragActive = 1;
    host::SetFocus(window);
    host::SendMessage(window, WM_ENTERSIZEMOVE, 0, 0);
    host::GetCursorPos(&s_dragCursor);
    // Capture keeps mouse messages coming to this window when the cursor runs ahead of it.
    host::SetCapture(window);
}

void StepCaptionDrag()
{
    host::WindowHandle window = GetMainWindow();
    host::Point cursor;
    host::GetCursorPos(&cursor);
    if (cursor.x != s_dragCursor.x || cursor.y != s_dragCursor.y) {
        host::Rect rect;
        host::GetWindowRect(window, &rect);
        // A cursor going from (100, 80) to (104, 77) gives dx 4 and dy -3, so a left edge at 300
        // moves to 304.
        int dx = cursor.x - s_dragCursor.x, dy = cursor.y - s_dragCursor.y;
        rect.left += dx;
        rect.right += dx;
        rect.top += dy;
        rect.bottom += dy;
        s_dragCursor = cursor;
        host::Point client = cursor;
        host::ScreenToClient(window, &client);
        host::SendMessage(window, WM_MOUSEMOVE, 0, MAKELPARAM(client.x, client.y));
        // The handler gets the rectangle by pointer and may change it; the position set next is
        // the one it leaves.
        host::SendMessage(window, WM_MOVING, 0, reinterpret_cast<intptr_t>(&rect));
        host::SetWindowPos(window, host::ZOrder::kKeep, rect.left, rect.top, 0, 0, SWP_NOZORDER | SWP_NOSIZE);
        host::UpdateWindow(window);
    }
    // GetAsyncKeyState reads the physical buttons, so with swapped buttons the right one has to be
    // asked. A negative result means it is still down.
    int primary = host::AreMouseButtonsSwapped() ? VK_RBUTTON : VK_LBUTTON;
    if (host::GetAsyncKeyState(primary) < 0) {
        return;
    }
    host::ReleaseCapture();
    host::SendMessage(window, WM_EXITSIZEMOVE, 0, 0);
    s_captionDragActive = 0;
}

int IsCaptionDragActive()
{
    return s_captionDragActive;
}

void InitMouseWheel()
{
    // Must come first: it also writes s_wheelScrollLines, which the desktop's setting then
    // replaces.
    RegisterWheelMessages();
    // The desktop's lines per notch (every system here answers the setting).
    s_wheelScrollLines = host::GetWheelScrollLines();
}

void RegisterWheelMessages()
{
    // A wheel driver of old systems announces itself with a window of this class and title.
    host::WindowHandle driver = host::FindWindow("MouseZ", "Magellan MSWHEEL");
    s_wheelRollMessage = host::RegisterWindowMessage("MSWHEEL_ROLLMSG");
    s_wheelSupportMessage = host::RegisterWindowMessage("MSH_WHEELSUPPORT_MSG");
    s_wheelLinesMessage = host::RegisterWindowMessage("MSH_SCROLL_LINES_MSG");
    s_wheelPresent = s_wheelSupportMessage != 0 ? int(host::SendMessage(driver, s_wheelSupportMessage, 0, 0)) : 0;
    s_wheelScrollLines = s_wheelLinesMessage != 0 ? int(host::SendMessage(driver, s_wheelLinesMessage, 0, 0)) : 3;
}

uint32_t GetWheelRollMessage()
{
    return s_wheelRollMessage;
}

int GetWheelPresent()
{
    return s_wheelPresent;
}

int GetWheelScrollLines()
{
    return s_wheelScrollLines;
}

void SetWheelScrollLines(int lines)
{
    s_wheelScrollLines = lines;
}

void ResetMessagePumpState()
{
    s_captionDragActive = 0;
    s_dragCursor = {};
    s_wheelRollMessage = s_wheelSupportMessage = s_wheelLinesMessage = 0;
    s_wheelPresent = 0;
    s_wheelScrollLines = 3;
}
