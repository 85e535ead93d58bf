/*
 * Runs one frame of the program and offers waits built on frames or on a 16 millisecond pace.
 * FrameStep presents, pumps messages, runs the frame callbacks and then updates sound and network.
 * PacedWait drains the message queue itself while it waits, and WaitFramesOrClick alternates it
 * with PumpMessages. WaitForClickOrTimeout runs whole frames instead.
 */
#include "platform/frame_step.h"

#include "host/clock.h"
#include "host/events.h"
#include "platform/callback_list.h"
#include "platform/main_window.h"
#include "platform/message_pump.h"
#include "platform/resources/file_wait.h"
#include "platform/shell_display.h"
#include "platform/shell_port.h"

namespace {

bool IsEitherButtonDown()
{
    // Any nonzero answer counts as a press here, while the release loop in WaitFramesOrClick looks
    // for negative values.
    return ShellIsKeyDown(VK_LBUTTON) != 0 || ShellIsKeyDown(VK_RBUTTON) != 0;
}

} // namespace

void PresentFrame(IShellDisplay* display)
{
    uint32_t& skip = display->PresentSkipCounter();
    if (skip > 1) {
        skip -= 1;
        return;
    }
    skip = 0;
    if (display->HasScreens()) {
        display->DrawTopScreenSprites();
    }
    display->Present();
}

int FrameStep()
{
    IShellDisplay* display = GetShellDisplay();
    if (display == nullptr) {
        return 0;
    }
    PresentFrame(display);
    display->PresentSkipCounter() += 1;
    IShellPort& shell = GetShellPort();
    shell.PumpRpcDocument();
    int quit = PumpMessages();
    // During a file wait the listeners, timers and frame broadcast are held back, while
    // presenting, messages, sound and network go on.
    if (!IsFileWaitActive()) {
        // Fetched again, because a handler run by PumpMessages may have changed or removed the
        // display.
        if (IShellDisplay* d = GetShellDisplay()) {
            d->CallFrameListeners();
            d->FireTimers();
        }
        BroadcastFrame();
    }
    shell.UpdateSound();
    if (shell.IsOnlineNetworkStarted()) {
        shell.OnlineManagerUpdate();
    }
    return quit;
}

int FrameStepKeepingQuit()
{
    if (FrameStep() == 0) {
        return 0;
    }
    // Posts the quit again with code 0, so the next pump meets it too.
    host::PostQuitMessage(0);
    return 1;
}

void PacedWait()
{
    uint32_t target = host::TimeGetTime() + 16;
    // The signed difference survives the timer's wrap: with a target of 8 and a time of 0xFFFFFFFC
    // it is -12, so the wait goes on.
    if (int32_t(host::TimeGetTime() - target) >= 0) {
        return;
    }
    do {
        if (IsCaptionDragActive() != 0) {
            StepCaptionDrag();
        }
        host::Msg msg;
        bool quitSeen = false;
        int quitCode = 0;
        bool clearHeld = true;
        while (host::PeekMessage(&msg, true)) {
            if (msg.message == WM_QUIT) {
                // Ends the draining; kept for the next pump so the quit is not lost.
                quitSeen = true;
                quitCode = int(msg.wParam);
                clearHeld = false;
                break;
            }
            if (msg.message == WM_NCLBUTTONDOWN && msg.wParam == HTCAPTION) {
                // The press is not dispatched; while the drag is active, StepCaptionDrag runs on
                // each turn of the outer loop. Messages still queued wait for the next turn.
                BeginCaptionDrag();
                break;
            }
            if ((msg.message == WM_NCRBUTTONDOWN || msg.message == WM_NCMBUTTONDOWN) &&
                (msg.wParam == HTCAPTION || msg.wParam == HTSYSMENU || msg.wParam == HTMINBUTTON)) {
                // These presses are taken off the queue and dropped without being dispatched.
                break;
            }
            host::TranslateMessage(&msg);
            host::DispatchMessage(&msg);
        }
        if (clearHeld) {
            if (IShellDisplay* d = GetShellDisplay()) {
                d->InputFlags() &= ~0x20u;
            }
        }
        if (quitSeen) {
            // Posted after the draining, as the inner loop would otherwise take it again at once.
            // Each further turn does the same until the time is up, which leaves the quit in the
            // queue.
            host::PostQuitMessage(quitCode);
        }
        host::TimeSleep(1);
    } while (int32_t(host::TimeGetTime() - target) < 0);
}

int WaitFramesOrClick(int n)
{
    // Six passes of about 16 milliseconds per unit: n = 10 gives 60 passes, nearly one second.
    // Zero or a negative n returns 0 at once.
    for (int pass = 0; pass < n * 6; ++pass) {
        PumpMessages();
        PacedWait();
        bool clicked = false;
        if (GetWindowActive() != 0 && IsEitherButtonDown()) {
            clicked = true;
            // Until release, so the click does not also reach what comes next.
            for (;;) {
                bool left = ShellIsKeyDown(VK_LBUTTON) < 0;
                bool right = ShellIsKeyDown(VK_RBUTTON) < 0;
                // Ends when both buttons are up, when both are held, or when the window loses
                // activation.
                if (GetWindowActive() == 0 || (!left && !right) || (left && right)) {
                    break;
                }
                host::TimeSleep(1);
            }
        }
        if (ShellIsAnyKeyDown() != 0 || clicked) {
            return 1;
        }
    }
    return 0;
}

int WaitForClickOrTimeout()
{
    uint32_t start = host::TimeGetTime();
    for (;;) {
        // The unsigned difference stays right when the timer wraps. The results are the reverse of
        // WaitFramesOrClick: 1 is the timeout, 0 a click or key.
        if (host::TimeGetTime() - start > 2000) {
            return 1;
        }
        if (GetWindowActive() != 0 && IsEitherButtonDown()) {
            return 0;
        }
        if (ShellIsAnyKeyDown() != 0) {
            return 0;
        }
        FrameStep();
    }
}
