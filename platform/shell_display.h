#pragma once

#include <cstdint>

// The display manager as the shell sees it: the frame step presents through it and hands it
// input, and the mode code reads its logical screen size. The display manager implements this
// (deriving from CShellDisplayBase keeps the listener and timer tables and their rules here).

class IFrameListener {
public:
    virtual void OnFrameTime(float seconds) = 0;

protected:
    ~IFrameListener() = default;
};

// A view that takes software timers (CView::OnTimer).
class ITimerTarget {
public:
    virtual void OnTimer(int id, uint32_t count) = 0;

protected:
    ~ITimerTarget() = default;
};

constexpr int kFrameListenerSlots = 8;
constexpr int kSoftwareTimerSlots = 8;

struct FrameListenerTable {
    IFrameListener* slots[kFrameListenerSlots] = {};
    uint32_t lastTime = 0; // 0 before the first call
};

struct SoftwareTimer {
    int id = -1; // -1 free
    int period = 0;
    uint32_t due = 0;
    ITimerTarget* view = nullptr;
};

struct SoftwareTimerTable {
    SoftwareTimer timers[kSoftwareTimerSlots];
};

// OnFrameTime of every listener with the seconds since the last call (0 at the first).
void CallFrameListenerTable(FrameListenerTable& table);
// OnTimer (id, periods elapsed) of every due timer; the due time stays on its period grid.
void FireSoftwareTimerTable(SoftwareTimerTable& table);

class IShellDisplay {
public:
    virtual ~IShellDisplay() = default;
    virtual uint32_t& PresentSkipCounter() = 0;
    virtual uint32_t& InputFlags() = 0;
    virtual bool HasScreens() = 0;
    virtual void DrawTopScreenSprites() = 0;
    virtual bool HasMemoryDc() = 0;
    // Every present rectangle of the back buffer to the main window.
    virtual void Present() = 0;
    virtual void CallFrameListeners() = 0;
    virtual void FireTimers() = 0;
    virtual void HandleInputMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) = 0;
    // 0x200 with SSE2, else 0.
    virtual int GetSimdLevel() = 0;
    virtual int GetScreenWidth() = 0;
    virtual int GetScreenHeight() = 0;
    virtual void SetScreenSize(int width, int height) = 0;
};

class CShellDisplayBase : public IShellDisplay {
public:
    uint32_t& PresentSkipCounter() override { return m_presentSkip; }
    uint32_t& InputFlags() override { return m_inputFlags; }
    void CallFrameListeners() override { CallFrameListenerTable(m_listeners); }
    void FireTimers() override { FireSoftwareTimerTable(m_timers); }
    int GetScreenWidth() override { return m_width; }
    int GetScreenHeight() override { return m_height; }
    void SetScreenSize(int width, int height) override
    {
        m_width = width;
        m_height = height;
    }
    FrameListenerTable& Listeners() { return m_listeners; }
    SoftwareTimerTable& Timers() { return m_timers; }

protected:
    uint32_t m_presentSkip = 0;
    uint32_t m_inputFlags = 0;
    FrameListenerTable m_listeners;
    SoftwareTimerTable m_timers;
    int m_width = 0, m_height = 0;
};

// None before the engine starts.
IShellDisplay* GetShellDisplay();
void SetShellDisplay(IShellDisplay* display);
