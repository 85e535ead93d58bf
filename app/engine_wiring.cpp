#include "app/engine_wiring.h"

#include <cstdint>
#include <vector>

#include "blit/surface.h"
#include "game/game.h"
#include "game/lnk_file.h"
#include "host/clock.h"
#include "host/window.h"
#include "platform/engine_startup.h"
#include "platform/environment_log.h"
#include "platform/file_wait.h"
#include "platform/frame_step.h"
#include "platform/main_window.h"
#include "platform/ovgl/memory_allocator.h"
#include "platform/ovgl/system.h"
#include "platform/registry_settings.h"
#include "platform/resource_pack.h"
#include "platform/shell_display.h"
#include "platform/shell_hooks.h"
#include "ui/glyph_font.h"
#include "ui/glyph_render.h"
#include "ui/message_file_access.h"
#include "ui/message_interpreter.h"
#include "ui/message_world_source.h"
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

// The system object's one block: untouched pages cost nothing until the arenas use them.
alignas(64) uint8_t s_systemBlock[ovgl::kSystemBlockSize];

void* AllocSurfaceFromArena(ovgl::IMemoryAllocator* allocator, size_t bytes)
{
    return allocator->AllocAligned(bytes, 64, &ovgl::kProgramRecord);
}

void FreeSurfaceIntoArena(ovgl::IMemoryAllocator* allocator, void* block)
{
    allocator->Free(block);
}

bool GetSettingsDword(const char* name, uint32_t* value)
{
    return GetRegistryDword(name, value) != 0;
}

void SetSettingsDword(const char* name, uint32_t value)
{
    SetRegistryDword(name, value);
}

class CAppStartup final : public IEngineStartup {
public:
    bool CreateSystem() override
    {
        return ovgl::CreateSystem(s_systemBlock, sizeof(s_systemBlock), &ovgl::kEngineSystemConfig) != nullptr;
    }
    void OnSystemCreated() override
    {
        // Surfaces made on an allocator take their planes from it, as the arenas are sized for them.
        InstallSurfaceAllocatorCalls({&AllocSurfaceFromArena, &FreeSurfaceIntoArena});
    }
    void WriteEnvironmentLog() override { ::WriteEnvironmentLog(); }
    void CreateMemoryArenas() override { ovgl::CreateMemoryArenas(); }
    bool CreateResourcePackManager() override { return ::CreateResourcePackManager() != 0; }
    IShellDisplay* CreateDisplayManager(const char*, int width, int height) override
    {
        m_display = new CPlainDisplay(width, height); // lives until the process ends
        LoadGlyphFont();
        return m_display;
    }
    void CreateResourcePreloadTable() override { ::CreateResourcePreloadTable(); }
    void CreateMessageManager() override
    {
        static CQorvuMessageFileAccess s_messageFiles; // read by the manager for the whole run
        CreateGlyphWorkSurfaces(ovgl::GetRootAllocator());
        InstallWorldMessageSource();
        ::CreateMessageManager(&s_messageFiles);
    }
    // Until the game flow lands: the game state is set up, then the empty frame runs until the
    // window is closed.
    void RunGame() override
    {
        InstallGameClock(&host::TimeGetTime);
        InstallGameSettingsStore(&GetSettingsDword, &SetSettingsDword);
        InitGame();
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
    // A file wait keeps the window alive by stepping frames (the loading screen's step joins later).
    InstallFileWaitStepHook([] { FrameStep(); });
    InstallWorldRules();
}
