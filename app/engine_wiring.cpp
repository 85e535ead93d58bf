#include "app/engine_wiring.h"

#include <cstdint>

#include "app/install_hooks.h"
#include "battle/sim/map/obj_manager.h"
#include "battle/stage/battle_scene.h"
#include "battle/stage/direction_manager.h"
#include "event/event_manager.h"
#include "game/game.h"
#include "game/game_flow.h"
#include "host/kernel.h"
#include "online/scenes/qorvu_net.h"
#include "ovgl/memory_allocator.h"
#include "ovgl/system.h"
#include "platform/engine_startup.h"
#include "platform/environment_log.h"
#include "platform/err_log_file.h"
#include "platform/main_window.h"
#include "platform/resources/resource_pack.h"
#include "platform/shell_display.h"
#include "platform/startup.h"
#include "sound/movie_player.h"
#include "sound/sound_front.h"
#include "strategy/ai/strategy_algo_manager.h"
#include "ui/draw/shared_surfaces.h"
#include "ui/image/face_cache.h"
#include "ui/image/image_set_cache.h"
#include "ui/message/message_file_access.h"
#include "ui/message/message_interpreter.h"
#include "ui/sprite/effect_anime.h"
#include "ui/text/glyph_render.h"
#include "ui/view/display_manager.h"
#include "ui/view/modal_loop.h"
#include "ui/widget/loading_view.h"
#include "ui/widget/message_window.h"

namespace {

// The system object's one block: untouched pages cost nothing until the arenas use them. Large
// pages spare the start most of its page faults (the arenas fill tens of megabytes at once).
alignas(64) uint8_t s_systemBlock[ovgl::kSystemBlockSize];

class CAppStartup final : public IEngineStartup {
public:
    bool CreateSystem() override
    {
        host::AdviseLargePages(s_systemBlock, sizeof(s_systemBlock));
        return ovgl::CreateSystem(s_systemBlock, sizeof(s_systemBlock), &ovgl::kEngineSystemConfig) != nullptr;
    }
    void OnSystemCreated() override { InstallSystemHooks(); }
    void WriteEnvironmentLog() override { ::WriteEnvironmentLog(); }
    void CreateMemoryArenas() override
    {
        ovgl::CreateMemoryArenas();
        InstallArenaHooks();
        // The online client arena (the sixteenth) holds the service client's strings and arrays and
        // the online user-data store.
        SetUpOnlineClient();
    }
    bool CreateResourcePackManager() override { return ::CreateResourcePackManager() != 0; }
    bool CreateImageSetCache() override { return ::CreateImageSetCache() != 0; }
    // Without its banks the game goes on: faces then draw nothing.
    void CreateFaceCache() override { ::CreateFaceCache(); }
    bool StartEffectAnimePools() override { return ::CreateEffectAnimePools() != 0; }
    IShellDisplay* CreateDisplayManager(const char* deviceName, int width, int height) override
    {
        // Lives until the process ends; it also loads the glyph font.
        return ::CreateDisplayManager(deviceName, width, height);
    }
    // Arena 6 is sized for the loading view and its two panel surfaces.
    void CreateLoadingView() override { ::CreateLoadingView(ovgl::GetMemoryArena(6)); }
    // The battle screen lives for the whole run.
    // The battle's scene manager, grid and object manager; a failure of the map's two fails the
    // battle set-up, not the start.
    bool CreateLongLivedManagers() override
    {
        CreateBattleMapManagers(ovgl::GetRootAllocator());
        CreateStrategyAlgoManager(); // without it the computer forces issue nothing
        CreateDirections();          // without it the battle shows no directions and ends at once
        return CreateBattleSceneManager() != nullptr;
    }
    void UpdateLoadingView() override { LoadLoadingImages(); }
    void ShowLoadingScreen() override { ::ShowLoadingScreen(); }
    void HideLoadingScreen() override { ::HideLoadingScreen(); }
    void CreateResourcePreloadTable() override { ::CreateResourcePreloadTable(); }
    // The global message window lives for the whole run; without its parts it shows nothing. Its
    // 2.5 MB come from the general arena: the arenas leave the root allocator too little beside
    // the popups it serves while the game runs.
    void BuildMessageWindow() override
    {
        if (::BuildMessageWindow(ovgl::GetMemoryArena(7)) == 0) {
            LogLine("display: the message window could not be built\n");
        }
    }
    // The event system's script-file reader; the event data are built at every world reset.
    void InitEventInterface() override { GetEventInterface().Initialize(); }
    // Without an audio device the manager stays absent (one log line) and the game runs silently.
    void CreateSoundManager() override { InitSoundManager(); }
    void CreateMessageManager() override
    {
        static CQorvuMessageFileAccess s_messageFiles; // read by the manager for the whole run
        CreateGlyphWorkSurfaces(ovgl::GetRootAllocator());
        // Dialog backgrounds are painted into these; arena 5 is sized for the three.
        ResetSharedSurfacePool();
        if (CreateSharedDecodeSurfaces(ovgl::GetMemoryArena(5)) == 0) {
            LogLine("display: the shared decode surfaces could not all be made\n");
        }
        SetSharedSurfaceWorkArena(ovgl::GetMemoryArena(2));
        ::CreateMessageManager(&s_messageFiles);
    }
    // The game's outer loop; without the base scenario there is no world to play in.
    void RunGame() override
    {
        if (::RunGame() == 0) {
            MarkStartFailed();
        }
    }
};

} // namespace

void WireEngine()
{
    static CAppStartup s_startup;
    SetEngineStartup(&s_startup);
    ResetModalLoops();
    InstallAllHooks();
}
