#include "app/engine_wiring.h"

#include <cstdint>
#include <vector>

#include "host/window.h"
#include "platform/engine_startup.h"
#include "platform/frame_step.h"
#include "platform/main_window.h"
#include "platform/shell_display.h"
#include "platform/shell_hooks.h"
#include "world/world_rules.h"

namespace {

// Stands in for the display manager until composition lands: one back buffer of the client
// size, cleared to the title colour and presented whole.
class CPlainDisplay final : public CShellDisplayBase {
public:
    CPlainDisplay(int width, int height) : m_backWidth(width), m_backHeight(height)
    {
        m_back.assign(size_t(width) * size_t(height), 0xFF1E2A3Cu);
    }
    bool HasScreens() override { return false; }
    void DrawTopScreenSprites() override {}
    bool HasMemoryDc() override { return true; }
    void Present() override
    {
        host::WindowHandle window = GetMainWindow();
        host::Rect client;
        if (!host::GetClientRect(window, &client)) {
            return;
        }
        if (client.Width() != m_backWidth || client.Height() != m_backHeight) {
            m_backWidth = client.Width();
            m_backHeight = client.Height();
            m_back.assign(size_t(m_backWidth) * size_t(m_backHeight), 0xFF1E2A3Cu);
        }
        host::PixelSource source{m_back.data(), m_backWidth, m_backHeight, m_backWidth * 4};
        host::PresentRect all{0, 0, 0, 0, m_backWidth, m_backHeight};
        host::PresentToWindow(window, source, &all, 1);
    }
    void HandleInputMessage(uint32_t, uintptr_t, intptr_t) override {}
    int GetSimdLevel() override { return 0x200; } // x86-64 always has SSE2

private:
    std::vector<uint32_t> m_back;
    int m_backWidth = 0, m_backHeight = 0;
};

class CAppStartup final : public IEngineStartup {
public:
    IShellDisplay* CreateDisplayManager(const char*, int width, int height) override
    {
        m_display = new CPlainDisplay(width, height); // lives until the process ends
        return m_display;
    }
    // Until the game flow lands: the empty frame, until the window is closed.
    void RunGame() override
    {
        while (FrameStep() == 0) {
            PacedWait();
        }
    }

private:
    CPlainDisplay* m_display = nullptr;
};

} // namespace

void WireEngine()
{
    static CAppStartup s_startup;
    SetEngineStartup(&s_startup);
    InstallShellHooks(ShellHooks());
    InstallWorldRules();
}
