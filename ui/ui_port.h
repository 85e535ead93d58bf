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

// The two sounds of every window: 1 confirms (OK, yes, a pick), 3 cancels or closes (back, no, a
// right click).
constexpr int kConfirmSound = 1;
constexpr int kCancelSound = 3;

// What the framework asks of the battle scene, the sound, the start-up menus, the information
// lists and the online session above it. app/ implements it for the running game; tests set
// their scripted double. Without one, each call answers its "none" value and logs a line.
class IUiPort {
public:
    virtual ~IUiPort() = default;
    // The battle scene's effect-suppression switch: while set, no effect animation starts.
    virtual bool AreEffectsSuppressed() = 0;
    // The battle map's pixel size in scale mode 0 or 1; 0 when unknown.
    virtual int32_t GetBattleMapWidth(int scaleMode) = 0;
    virtual int32_t GetBattleMapHeight(int scaleMode) = 0;
    virtual void GetBattleMapOrigin(int32_t* x, int32_t* y) = 0;
    // While the battle scene drags its map, the scalable buttons on it pass their mouse moves and
    // left-button releases on to the scene (the message's number says which).
    virtual bool IsBattleMapDragging() = 0;
    virtual void ForwardBattleMapMouse(const InputMessage& message) = 0;
    // Fades a linked overlay sprite out over 500 ms, then unlinks and resets it.
    virtual void FadeOutOverlaySprite(CQorvuSprite* sprite) = 0;
    // A sound effect by id.
    virtual void PlaySoundById(int soundId) = 0;
    // Whether a voice plays on the voice channels (the message window's fast-forward waits for it).
    virtual bool IsVoicePlaying() = 0;
    // The settings dialog of a running game: 0 cancelled, 1 OK, 2 OK with a new screen mode in force.
    // Its views come from allocator; none: the general arena (which a battle's heaps leave full).
    virtual int RunInGameSettings(ovgl::IMemoryAllocator* allocator) = 0;
    // The screen mode that dialog chose, {full screen, width, height} into out: 1 when a change of
    // mode is pending.
    virtual int GetChosenScreenMode(int32_t* out) = 0;
    // The start-up menus' selection context: the dialog-id stack and the pick depth.
    virtual void PushDialogId(int dialogId) = 0;
    virtual void RemoveDialogId(int dialogId) = 0;
    virtual int GetPickDepth() = 0;
    // The start-up screens' banner place (index 0 upper, 1 lower) and help-plate layout rectangle.
    virtual Rect GetStartupBannerRect(int index, const Rect& dialogRect) = 0;
    virtual Rect PickStartupLayoutRect() = 0;
    // The help browser on a topic, over the calling dialog.
    virtual void OpenHelpDialog(int topic, CView* owner, int backgroundKind, ovgl::IMemoryAllocator* allocator) = 0;
    // The online frame buffer for the user plates: a picture by id and category with its rectangle
    // in *rect (null when it has none), and its return; the player's (1) or the other user's (0) record.
    virtual CQorvuSurface* TakeOnlinePicture(int pictureId, int category, Rect* rect) = 0;
    virtual void GiveBackOnlinePicture(int pictureId, int category) = 0;
    virtual bool GetNetUserPlateData(int player, NetUserPlateData* out) = 0;
    // The information lists' column of a table (world/list_column_def.h) by its title; null when the
    // table has no such column yet.
    virtual const ListColumnDef* FindListColumn(int table, const char* title) = 0;
    // The force from whose side the lists' relation columns are read; returns the one before.
    virtual int SetInfoViewingForce(int force) = 0;
    // The row-th (0-2) of the force's secret strategies as the force list shows it.
    virtual const char* ForceHisakuText(const CForce* force, int row) = 0;
    // The leader's full name of a battle unit's set-up entry; null draws nothing.
    virtual const char* UnitLeaderFullName(const uint8_t* unitRecord) = 0;
};

// The installed port, or the "none" one.
IUiPort& GetUiPort();
void SetUiPort(IUiPort* port); // app/ at start-up; tests set their scripted double (null: none)
