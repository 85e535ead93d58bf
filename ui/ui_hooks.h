#pragma once

#include <cstdint>

#include "blit/rect.h"

class CQorvuSprite;
class CQorvuSurface;
struct InputMessage;
struct NetUserPlateData;
struct ListColumnDef;
class CForce;
class CView;
namespace ovgl {
class IMemoryAllocator;
}

// The default overlay fade-out: unlinks a linked sprite and resets it at once.
void UnlinkOverlaySprite(CQorvuSprite* sprite);

// The framework reaches the battle scene, the online session and higher subsystems through these
// (app/ installs them; tests set their own). Without them the defaults hold: effects allowed, no map,
// no fading, no sound, no pick, no help.
struct UiHooks {
    // The battle scene's effect-suppression switch: while set, no effect animation starts.
    bool (*areEffectsSuppressed)() = [] { return false; };
    // The battle map's pixel size in scale mode 0 or 1; 0 when unknown.
    int32_t (*getBattleMapWidth)(int scaleMode) = [](int) { return int32_t(0); };
    int32_t (*getBattleMapHeight)(int scaleMode) = [](int) { return int32_t(0); };
    // The battle map's origin.
    void (*getBattleMapOrigin)(int32_t* x, int32_t* y) = [](int32_t* x, int32_t* y) {
        *x = 0;
        *y = 0;
    };
    // While the battle scene drags its map, the scalable buttons on it pass their mouse moves and
    // left-button releases on to the scene (the message's number says which).
    bool (*isBattleMapDragging)() = [] { return false; };
    void (*forwardBattleMapMouse)(const InputMessage& message) = [](const InputMessage&) {};
    // Fades a linked overlay sprite out over 500 ms, then unlinks and resets it.
    void (*fadeOutOverlaySprite)(CQorvuSprite* sprite) = UnlinkOverlaySprite;
    // Sound: a sound effect by id.
    void (*playSoundById)(int soundId) = [](int) {};
    // The same, giving its channel (-1: none) for a later stop with a fade.
    int (*playSoundOnChannel)(int soundId) = [](int) { return -1; };
    void (*stopSoundChannel)(int channel, int fadeMs) = [](int, int) {};
    // Whether a voice plays on the voice channels (the message window's fast-forward waits for it).
    bool (*isVoicePlaying)() = [] { return false; };
    // The settings dialog of a running game: 0 cancelled, 1 OK, 2 OK with a new screen mode in force.
    int (*runInGameSettings)() = [] { return 0; };
    // The start-up menus' selection context: the dialog-id stack and the pick depth.
    void (*pushDialogId)(int dialogId) = [](int) {};
    void (*removeDialogId)(int dialogId) = [](int) {};
    int (*getPickDepth)() = [] { return 0; };
    // The start-up screens' banner place (index 0 upper, 1 lower) and help-plate layout rectangle.
    Rect (*getStartupBannerRect)(int index, const Rect& dialogRect) = [](int, const Rect&) { return Rect{0, 0, 0, 0}; };
    Rect (*pickStartupLayoutRect)() = [] { return Rect{0, 0, 0, 0}; };
    // The help browser on a topic, over the calling dialog.
    void (*openHelpDialog)(int topic, CView* owner, int backgroundKind,
                           ovgl::IMemoryAllocator* allocator) = [](int, CView*, int, ovgl::IMemoryAllocator*) {};
    // The online frame buffer for the user plates: a picture by id and category with its rectangle in
    // *rect (null when it has none), and its return; the player's (1) or the other user's (0) record.
    CQorvuSurface* (*takeOnlinePicture)(int pictureId, int category, Rect* rect) = [](int, int, Rect*) {
        return static_cast<CQorvuSurface*>(nullptr);
    };
    void (*giveBackOnlinePicture)(int pictureId, int category) = [](int, int) {};
    bool (*getNetUserPlateData)(int player, NetUserPlateData* out) = [](int, NetUserPlateData*) { return false; };
    // The information lists' column of a table (world/list_column_def.h) by its title; null when the
    // table has no such column yet.
    const ListColumnDef* (*findListColumn)(int table, const char* title) = [](int, const char*) {
        return static_cast<const ListColumnDef*>(nullptr);
    };
    // The force from whose side the lists' relation columns are read; returns the one before.
    int (*setInfoViewingForce)(int force) = [](int) { return -1; };
    // The row-th (0-2) of the force's secret strategies as the force list shows it.
    const char* (*forceHisakuText)(const CForce* force, int row) = [](const CForce*, int) { return ""; };
    // The leader's full name of a battle unit's set-up entry; null draws nothing.
    const char* (*unitLeaderFullName)(const uint8_t* unitRecord) = [](const uint8_t*) {
        return static_cast<const char*>(nullptr);
    };
};
UiHooks& GetUiHooks();
void ResetUiHooks(); // tests
