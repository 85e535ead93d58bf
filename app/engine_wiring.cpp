#include "app/engine_wiring.h"

#include <cstdint>

#include "blit/surface.h"
#include "game/game.h"
#include "game/lnk_file.h"
#include "host/clock.h"
#include "platform/engine_startup.h"
#include "platform/environment_log.h"
#include "platform/resources/file_wait.h"
#include "platform/frame_step.h"
#include "platform/main_window.h"
#include "ovgl/memory_allocator.h"
#include "ovgl/system.h"
#include "platform/registry_settings.h"
#include "platform/resources/resource_pack.h"
#include "platform/shell_display.h"
#include "platform/shell_hooks.h"
#include "platform/startup.h"
#include "ui/view/display_manager.h"
#include "ui/text/glyph_render.h"
#include "ui/message/message_file_access.h"
#include "ui/message/message_interpreter.h"
#include "ui/message/message_world_source.h"
#include "world/random.h"
#include "world/rules/world_rules.h"

namespace {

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

// The merge sort's scratch run comes from arena 2, the short-lived working arena.
void* AllocSortScratch(size_t bytes)
{
    return ovgl::GetMemoryArena(2)->Alloc(bytes, &ovgl::kProgramRecord);
}

void FreeSortScratch(void* block)
{
    ovgl::GetMemoryArena(2)->Free(block);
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
    void CreateMemoryArenas() override
    {
        ovgl::CreateMemoryArenas();
        InstallMergeSortScratch(&AllocSortScratch, &FreeSortScratch);
    }
    bool CreateResourcePackManager() override { return ::CreateResourcePackManager() != 0; }
    IShellDisplay* CreateDisplayManager(const char* deviceName, int width, int height) override
    {
        // Lives until the process ends; it also loads the glyph font.
        return ::CreateDisplayManager(deviceName, width, height);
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
        if (InitGame() == 0) {
            MarkStartFailed();
            return;
        }
        while (FrameStep() == 0) {
            PacedWait();
        }
    }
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
