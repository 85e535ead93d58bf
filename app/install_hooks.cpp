#include "app/install_hooks.h"

#include <cstddef>
#include <cstdint>

#include "blit/surface.h"
#include "game/game.h"
#include "game/game_hooks.h"
#include "game/system_data.h"
#include "host/clock.h"
#include "ovgl/memory_allocator.h"
#include "ovgl/system.h"
#include "platform/frame_step.h"
#include "platform/registry_settings.h"
#include "platform/shell_hooks.h"
#include "sound/sound_front.h"
#include "sound/sound_manager.h"
#include "ui/image/face_cache.h"
#include "ui/message/message_request.h"
#include "ui/message/message_world_source.h"
#include "ui/message/world_messages.h"
#include "ui/sprite/sprite.h"
#include "ui/sprite/sprite_screen.h"
#include "ui/ui_hooks.h"
#include "ui/view/display_manager.h"
#include "ui/widget/loading_view.h"
#include "world/random.h"
#include "world/rules/city_distance.h"
#include "world/rules/world_rules.h"
#include "world/world_hooks.h"

namespace {

void* AllocSurfaceFromArena(ovgl::IMemoryAllocator* allocator, size_t bytes)
{
    return allocator->AllocAligned(bytes, 64, &ovgl::kProgramRecord);
}

void FreeSurfaceIntoArena(ovgl::IMemoryAllocator* allocator, void* block)
{
    allocator->Free(block);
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

bool GetSettingsDword(const char* name, uint32_t* value)
{
    return GetRegistryDword(name, value) != 0;
}

void SetSettingsDword(const char* name, uint32_t value)
{
    SetRegistryDword(name, value);
}

bool IsCachedFacePresent(int faceId)
{
    return IsFacePresent(faceId, GetFaceCache()) != 0;
}

// target is the caller's surface slot; the rectangle goes back as {x, y, width, height}.
bool GetCachedFace(int faceId, int sizeKind, void* target, QvRect* rect)
{
    CQorvuSurface* surface = nullptr;
    int32_t sheet = 0;
    FaceRect place;
    if (GetFaceImage(faceId, sizeKind, GetFaceCache(), &surface, &sheet, &place) != kImageOk) {
        return false;
    }
    if (target != nullptr) {
        *static_cast<CQorvuSurface**>(target) = surface;
    }
    if (rect != nullptr) {
        *rect = QvRect{place.left, place.top, place.right - place.left, place.bottom - place.top};
    }
    return true;
}

bool HasTopScreen()
{
    return GetTopScreen() != nullptr;
}

void BeginTopScreenEffect(int kind, int level, uint32_t ms, uint32_t priority)
{
    if (CQorvuSpriteScreen* top = GetTopScreen()) {
        top->GetScreenEffect(0).Begin(ms, priority, level, kind);
    }
}

void FillPlatformHooks()
{
    ShellHooks shell;
    // sound/
    shell.soundManagerExists = [] { return GetSoundManager() != nullptr; };
    shell.setSoundActive = [](int active) {
        if (CSoundManager* manager = GetSoundManager()) {
            manager->SetOutputEnabled(active != 0);
        }
    };
    shell.updateSound = &UpdateSound;
    shell.fadeOutBgm = &FadeOutBgm;
    shell.stopAllSoundChannels = [](int ms) { StopAllSoundChannels(ms); };
    // The shell's online and input seams wait for those subsystems: every one is null.
    // A file wait steps the loading panel (or one plain frame without it) before its own frame step.
    shell.fileWaitStep = &StepLoadingScreen;
    InstallShellHooks(shell);
}

void FillWorldHooks()
{
    InstallWorldRules();
    WorldHooks& world = GetWorldHooks();
    // ui/
    world.showNotice = &ShowWorldNotice;
    world.getMessageText = &GetWorldMessageText;
    world.isSpriteLinked = [](const CQorvuSprite* sprite) { return sprite->GetManager() != nullptr; };
    world.faces.isFacePresent = &IsCachedFacePresent;
    world.faces.getFace = &GetCachedFace;
    // The message window's guide hooks join when it is built; the screen dimming is here already.
    world.guide.hasTopScreen = &HasTopScreen;
    world.guide.beginScreenEffect = &BeginTopScreenEffect;
    // sound/
    world.playSe = [](int se) { PlaySoundById(se); };
    // game/
    world.isLeavingGame = [] { return GetGame()->GetLeaveRequest() != kLeaveNone; };
    world.requestReturnToTitle = &RequestReturnToTitle;
    world.requestGameEnd = &RequestGameEnd;
    world.getBestAchievement = [](int counter) { return GetGameOptions().GetBestAchievementValue(counter); };
    world.setBestAchievement = [](int counter, int value) { GetGameOptions().SetBestAchievementValue(counter, value); };
    world.getBestAchievementTotal = [] { return GetGameOptions().GetBestAchievementTotal(); };
    world.setBestAchievementTotal = [](int total) { GetGameOptions().SetBestAchievementTotal(total); };
    world.unlockSpecialOfficer = [](int id) { GetGameOptions().UnlockSpecialPerson(id); };
    world.isPersonKnown = [](int id) { return GetGameOptions().IsPersonKnown(id) != 0; };
    world.markPersonKnown = [](int id) { GetGameOptions().MarkPersonKnown(id); };
    world.saveSystemData = [] { SaveSystemData(); };
    // game/ fills openScenario, decodeAdjustParams and isSpecialOfficerUnlocked itself when the
    // game starts (InitGame: InstallGameWorldHooks), as its tests do.
    // Seams the later subsystems fill (see world/world_hooks.h): countPersonsAtHand,
    // getListCityTurns, isSpectating, pickSuccessor, pickCaptives, presentForceFall,
    // presentUnification, markScenarioCleared, showWorldMessage, openWebAddress, restartEvents,
    // isScenarioAvailable, the rest of guide (the message window), and the list columns'
    // InstallRowColumnCompare; getClockMs stays unset as today (the reset's stamp is 0).
}

void FillGameHooks()
{
    GetGameHooks().getClockMs = &host::TimeGetTime;
    GetGameHooks().getSettingsDword = &GetSettingsDword;
    GetGameHooks().setSettingsDword = &SetSettingsDword;
    // sound/
    GetGameHooks().applyVolumes = [](int bgm, int se, int voice) {
        SetBgmVolume(bgm, 0);
        SetSeVolume(se);
        SetVoiceVolume(voice);
    };
    GetGameHooks().newGame.playSound = [](int id) { PlaySoundById(id); };
    // Seams: showSaveFailure (the save screen), newGame (the strategy
    // rules and screens, once the game flow starts new games).
}

void FillUiHooks()
{
    // The other ui/ seams wait for a later subsystem, so each keeps its default (see ui/ui_hooks.h):
    // areEffectsSuppressed and the battle map's size and origin (battle/), pushDialogId,
    // removeDialogId, getPickDepth, getStartupBannerRect and pickStartupLayoutRect (frontend/),
    // openHelpDialog (info/). fadeOutOverlaySprite unlinks at once until the fading overlay lands.
    GetUiHooks() = UiHooks();
    // sound/
    GetUiHooks().playSoundById = [](int soundId) { PlaySoundById(soundId); };
}

} // namespace

void InstallAllHooks()
{
    FillPlatformHooks();
    FillWorldHooks();
    FillGameHooks();
    FillUiHooks();
    // ui/: the world as the message interpreter's object source.
    InstallWorldMessageSource();
    // ui/: formatted notices (the world rules' among them) get their sink once the message window
    // lands: `ShowNotice` cannot show text without it, and a wordless OK window would only block.
}

void InstallSystemHooks()
{
    // blit/ keeps its own install call (a separate library): surfaces made on an allocator take
    // their planes from it, as the arenas are sized for them.
    InstallSurfaceAllocatorCalls({&AllocSurfaceFromArena, &FreeSurfaceIntoArena});
}

void InstallArenaHooks()
{
    GetWorldHooks().sortScratch = {&AllocSortScratch, &FreeSortScratch};
}
