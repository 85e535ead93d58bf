/*
 * Adapts the game to the interfaces its lower layers call: two objects without fields turn the
 * virtual calls of IUiPort and IShellPort into calls on the battle, info, online, sound and
 * platform code. InstallUiPorts registers both, along with the event scenes' presenter, and
 * callers then reach them through GetUiPort and GetShellPort. Since the adapters keep no state, an
 * answer follows whatever the game holds at the moment of the call. The battle queries therefore
 * test first that a battle stands, and fall back to zero, false or a dropped message.
 */
#include "app/ui_ports.h"

#include <cstdint>

#include "battle/sim/battle_setup.h"
#include "battle/sim/battle_state.h"
#include "battle/sim/map/battle_map_view.h"
#include "battle/stage/battle_camera.h"
#include "battle/stage/battle_scene.h"
#include "event/event_presenter.h"
#include "frontend/startup/config_edit_manager.h"
#include "frontend/startup/settings_dialog.h"
#include "frontend/startup/startup_base_dialog.h"
#include "host/events.h"
#include "host/process.h"
#include "info/force_columns.h"
#include "info/help_dialog.h"
#include "info/list_column.h"
#include "info/list_context.h"
#include "info/pick_state.h"
#include "info/selection_flow.h"
#include "online/scenes/online_after_battle_view.h"
#include "online/scenes/online_frame_buffer.h"
#include "online/scenes/online_guide.h"
#include "online/scenes/online_manager.h"
#include "online/scenes/qorvu_net.h"
#include "online/service/rpc_document_instance.h"
#include "platform/err_log_file.h"
#include "platform/shell_port.h"
#include "sound/sound_front.h"
#include "sound/sound_manager.h"
#include "strategy/commands/command_picks.h"
#include "ui/ui_port.h"
#include "ui/view/view_event.h"
#include "ui/widget/ime_input.h"
#include "ui/widget/loading_view.h"

namespace {

// The battle map exists while a battle runs (the battle heap is installed) and the map view holds
// one; before and after, and under the city screen's use of the view, its size is unknown.
bool HasBattleMap()
{
    // Index 0 is a valid map; only a negative one means the view holds none. Neither test is
    // enough alone, as the view can hold a map with no battle heap installed.
    return GetBattleHeap() != nullptr && GetBattleMapView().mapIndex >= 0;
}

class CGameUiPort final : public IUiPort {
public:
    // A battle run without display starts no effect; between battles nothing is suppressed.
    bool AreEffectsSuppressed() override
    {
        const BattleState* state = GetBattleState();
        // The state pointer is fetched early but read only after both tests pass, so the order of
        // the operands matters.
        return GetBattleHeap() != nullptr && state != nullptr && state->unattendedNow != 0;
    }
    // The result is 0 whenever no battle map stands, so a caller that divides or scales by it must
    // allow for that.
    int32_t GetBattleMapWidth(int scaleMode) override { return HasBattleMap() ? GetMapPixelWidth(scaleMode) : 0; }
    int32_t GetBattleMapHeight(int scaleMode) override { return HasBattleMap() ? GetMapPixelHeight(scaleMode) : 0; }
    void GetBattleMapOrigin(int32_t* x, int32_t* y) override
    {
        // The empty point is value-initialised to 0,0, so both outputs are written in either case:
        // a caller's 7,7 becomes 0,0 between battles.
        const PicturePoint origin = HasBattleMap() ? GetViewOrigin() : PicturePoint{};
        *x = origin.x;
        *y = origin.y;
    }
    // Only the heap is asked for here, not a held map as in the size and origin queries.
    bool IsBattleMapDragging() override { return GetBattleHeap() != nullptr && GetCameraScroll().dragging != 0; }
    void ForwardBattleMapMouse(const InputMessage& message) override
    {
        CBtlSceneManager* scene = GetBattleSceneManager();
        if (scene == nullptr) {
            LogLine("battle map: a mouse message with no battle scene; dropped\n");
            return;
        }
        // Anything but a left-button release is handled as a move, so another kind of message
        // forwarded here would need its own branch.
        if (message.message == WM_LBUTTONUP) {
            scene->OnLButtonUp(message);
        } else {
            scene->OnMouseMove(message);
        }
    }
    // The leading :: picks the free function of the same name; without it the method would call
    // itself without end. The same holds for the other forwards written this way.
    void FadeOutOverlaySprite(CQorvuSprite* sprite) override { ::FadeOutOverlaySprite(sprite); }
    void PlaySoundById(int soundId) override { ::PlaySoundById(soundId); }
    bool IsVoicePlaying() override { return ::IsVoicePlaying(); }
    int RunInGameSettings(ovgl::IMemoryAllocator* allocator) override { return RunInGameSettingsDialog(allocator); }
    int GetChosenScreenMode(int32_t* out) override { return ::GetChosenScreenMode(out); }
    void PushDialogId(int dialogId) override { ::PushDialogId(dialogId); }
    void RemoveDialogId(int dialogId) override { ::RemoveDialogId(dialogId); }
    int GetPickDepth() override { return int(::GetPickDepth()); }
    Rect GetStartupBannerRect(int index, const Rect& dialogRect) override
    {
        // Any non-zero index is folded to 1, so 0 gives frame 0 while 1, 5 or -1 give frame 1.
        return GetStartupFrameRect(index != 0 ? 1 : 0, &dialogRect);
    }
    Rect PickStartupLayoutRect() override { return GetStartupHelpPlateLayout(); }
    void OpenHelpDialog(int topic, CView* owner, int backgroundKind, ovgl::IMemoryAllocator* allocator) override
    {
        ::OpenHelpDialog(allocator, topic, owner, backgroundKind);
    }
    CQorvuSurface* TakeOnlinePicture(int pictureId, int category, Rect* rect) override
    {
        return ::TakeOnlinePicture(pictureId, category, rect);
    }
    void GiveBackOnlinePicture(int pictureId, int category) override { ::GiveBackOnlinePicture(pictureId, category); }
    bool GetNetUserPlateData(int player, NetUserPlateData* out) override { return GetOnlineUserPlateData(player, out); }
    const ListColumnDef* FindListColumn(int table, const char* title) override
    {
        return ::FindListColumn(table, title);
    }
    int SetInfoViewingForce(int force) override
    {
        // The old force is read before it is overwritten and returned, so a caller can restore it:
        // with 3 set, passing 7 returns 3, and passing 3 later puts it back.
        const int previous = GetDiplomacyForce();
        SetDiplomacyForce(force);
        return previous;
    }
    const char* ForceHisakuText(const CForce* force, int row) override { return GetForceHisakuText(force, row); }
    const char* UnitLeaderFullName(const uint8_t* unitRecord) override
    {
        // BattleUnitEntry is built over a writable pointer, hence the cast; the port promises a
        // const record, so nothing called here may write through it.
        return GetUnitLeaderFullName(BattleUnitEntry(const_cast<uint8_t*>(unitRecord)));
    }
};

class CGameShellPort final : public IShellPort {
public:
    bool SoundManagerExists() override { return GetSoundManager() != nullptr; }
    void SetSoundActive(int active) override
    {
        // Without a sound manager the request is dropped, not kept for one created later.
        if (CSoundManager* manager = GetSoundManager()) {
            manager->SetOutputEnabled(active != 0);
        }
    }
    void UpdateSound() override { ::UpdateSound(); }
    void FadeOutBgm(int ms) override { ::FadeOutBgm(ms); }
    void StopAllSoundChannels(int ms) override { ::StopAllSoundChannels(ms); }
    void PumpRpcDocument() override { PumpQorvuRPCDocument(); }
    bool IsOnlineNetworkStarted() override { return ::IsOnlineNetworkStarted(); }
    void OnlineManagerUpdate() override { UpdateOnlineManager(); }
    void DisconnectOnlineService() override { ::DisconnectOnlineService(); }
    intptr_t OnOnlineMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override
    {
        return HandleOnlineMessage(message, wParam, lParam);
    }
    void OnlineLoginStep(int command) override { HandleOnlineCommand(command); }
    // The framework's editing state: nothing in the game starts it, so its handlers never act;
    // typing reaches the text fields as input messages.
    bool IsImeOpenForWindow(host::WindowHandle) override { return IsImeActive() != 0; }
    bool ImeTextFieldActive() override { return GetImeManager().m_editing != 0; }
    void ImeOnKeyDown(uintptr_t key, host::WindowHandle) override { GetImeManager().OnKeyDown(int(key)); }
    void ImeOnChar(host::WindowHandle, uintptr_t ch) override { GetImeManager().OnChar(int(ch)); }
    void EndProcess(int code) override { host::QuickExit(code); }
    // A file wait steps the loading panel (or one plain frame without it) before its own frame step.
    void FileWaitStep() override { StepLoadingScreen(); }
};

} // namespace

void InstallUiPorts()
{
    // The setters are given addresses, so the objects are static to outlive this call. Calling
    // again, as after the ports were cleared with nullptr, installs the same two objects.
    static CGameUiPort s_ui;
    static CGameShellPort s_shell;
    SetUiPort(&s_ui);
    SetShellPort(&s_shell);
    SetEventPresenter(&GetEventScenePresenter());
}
