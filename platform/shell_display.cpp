#include "platform/shell_display.h"

#include "host/clock.h"

namespace {
IShellDisplay* s_display = nullptr;
}

IShellDisplay* GetShellDisplay()
{
    return s_display;
}

void SetShellDisplay(IShellDisplay* display)
{
    s_display = display;
}

void CallFrameListenerTable(FrameListenerTable& table)
{
    uint32_t now = host::TimeGetTime();
    float seconds = table.lastTime == 0 ? 0.0f : float(double(now - table.lastTime) / 1000.0);
    for (IFrameListener* listener : table.slots) {
        if (listener != nullptr) {
            listener->OnFrameTime(seconds);
        }
    }
    table.lastTime = now;
}

void FireSoftwareTimerTable(SoftwareTimerTable& table)
{
    for (SoftwareTimer& t : table.timers) {
        if (t.id == -1) {
            continue;
        }
        uint32_t now = host::TimeGetTime();
        if (!(t.due < now)) {
            continue;
        }
        // A zero period counts as 1 ms, for the count and for the step alike, so the timer does not
        // fire on every frame with an ever larger count.
        uint32_t period = t.period < 1 ? 1u : uint32_t(t.period);
        uint32_t count = (now - t.due) / period + 1;
        int id = t.id;
        ITimerTarget* view = t.view;
        if (view != nullptr) {
            view->OnTimer(id, count);
        }
        // The view may have killed or replaced its timer meanwhile.
        if (t.id == id && t.view == view) {
            t.due += count * period;
        }
    }
}
