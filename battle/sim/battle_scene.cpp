#include "battle/sim/battle_scene.h"

#include "battle/sim/battle_camera.h"
#include "battle/sim/battle_order.h"
#include "battle/sim/battle_state.h"
#include "battle/sim/battle_tallies.h"
#include "battle/sim/secret_plans.h"
#include "battle/sim/sight_overlay.h"
#include "battle/sim/unit_formation.h"
#include "battle/stage/command_window.h"
#include "battle/stage/direction_manager.h"
#include "battle/stage/function_menu.h"
#include "battle/stage/minimap_window.h"
#include "battle/stage/total_info_window.h"
#include "host/events.h"
#include "platform/main_window.h"
#include "ui/view/view_event.h"
#include "ui/view/view_input.h"
#include "world/city.h"
#include "world/record_bits.h"

namespace {

CBtlSceneManager* s_scene = nullptr;
int s_singleCombatMarker = 0;

enum : int {
    kTrackDefending = 20,
    kTrackCityBase = 14,
    kTrackPlanBranch9 = 38,
    kTrackPlanBranch7 = 39,
    kFirstSpecialMap = 45,
};

} // namespace

CBtlSceneManager::CBtlSceneManager()
{
    ResetBattleState(GetBattleState());
}

CBtlSceneManager::~CBtlSceneManager() = default;

void CBtlSceneManager::OnEvent(ViewEvent& event)
{
    BattleInput(*this, event);
}

int CBtlSceneManager::WantsGestures(const FieldPoint&)
{
    return 1;
}

BattleState& CBtlSceneManager::State()
{
    return *GetBattleState();
}

CBtlSceneManager* GetBattleSceneManager()
{
    return s_scene;
}

CBtlSceneManager* CreateBattleSceneManager()
{
    if (s_scene == nullptr) {
        s_scene = new CBtlSceneManager();
    }
    return s_scene;
}

void DestroyBattleSceneManager()
{
    delete s_scene;
    s_scene = nullptr;
}

int IsBattleInputBlocked(const BattleState* s)
{
    // While another program has the desktop, what reaches the battle is not the player's doing.
    return s->directionRunning != 0 || s->unattendedNow != 0 || s->singleCombatRunning != 0 || GetAppActive() == 0 ||
                   s->modalFlag != 0
               ? 1
               : 0;
}

int IsPlayerCommandBlocked(const BattleState* s)
{
    return IsBattleInputBlocked(s) != 0 || s->notStarted != 0 || s->playerArmy < 0 ? 1 : 0;
}

void SwitchBattleToAutomatic(BattleState* s)
{
    s->automatic = 1;
    s->unattendedNow = 1;
    GetBattleTallies().switchedToAutomatic = 1;
}

void ToggleBattleViewMode(BattleState* s)
{
    // The map view and the sight overlay follow the mode through the presentation.
    s->viewMode = s->viewMode != 0 ? 0 : 1;
    SetCameraZoom(s->viewMode);
    SetViewSpriteScale(s->viewMode);
}

int ChooseBattleBgm(const BattleState* s)
{
    if (s->musicBranchKey == 9) {
        return kTrackPlanBranch9;
    }
    if (s->musicBranchKey == 7) {
        return kTrackPlanBranch7;
    }
    if (GetViewingSide(s) == 1) {
        return kTrackDefending;
    }
    if (s->mapId >= kFirstSpecialMap && s->mapId <= kFirstSpecialMap + 2) {
        return 15 + 2 * (s->mapId - kFirstSpecialMap);
    }
    if (const CCity* city = FindBattleMapCity(s->mapId)) {
        const int k = int(CRecordView(city->GetRecord()).Bits(6, 0, 4));
        return kTrackCityBase + (k > 5 ? 5 : k);
    }
    return kTrackCityBase;
}

void SetSingleCombatMarker(int value)
{
    s_singleCombatMarker = value;
}

int GetSingleCombatMarker()
{
    return s_singleCombatMarker;
}

void BattleInput(CBtlSceneManager& scene, const ViewEvent& event)
{
    BattleState* s = &scene.State();
    if (event.code == kEventClick) {
        NoteDirectionClick(); // a skippable direction ends on it
    }
    if (IsBattleInputBlocked(s)) {
        return;
    }
    if (event.code == kEventWheel) {
        // A step toward the mode already shown does nothing.
        if ((event.value < 0 && s->viewMode == 0) || (event.value > 0 && s->viewMode == 1)) {
            ToggleBattleViewMode(s);
        }
        return;
    }
    if (event.code == kEventPan) {
        // A finger's drag moves the ground with it, unless it drags the overview's frame.
        const CBtlMiniMapWindow* overview = GetBattleMiniMapWindow();
        if (overview == nullptr || overview->IsDragging() == 0) {
            PanCameraScroll(event.x, event.y, event.id);
        }
        return;
    }
    if (event.code != kEventKeyDown) {
        // Pointer and touch input goes to the selection and the orders of the presentation.
        return;
    }
    const int key = event.id;
    switch (key) {
    case VK_ESCAPE:
    case 'H':
        MoveCameraHome();
        return;
    case VK_SPACE:
        if (s->mode == kBattleModeArmy) {
            TogglePause(s);
            GetBattleTotalWindow()->RefreshSpeedButtons();
        }
        return;
    case VK_PRIOR:
        if (s->viewMode == 1) {
            ToggleBattleViewMode(s);
        }
        return;
    case VK_NEXT:
        if (s->viewMode == 0) {
            ToggleBattleViewMode(s);
        }
        return;
    case VK_ADD:
        if (s->mode == kBattleModeArmy) {
            SetBattleSpeed(s, s->speed + 1);
            GetBattleTotalWindow()->RefreshSpeedButtons();
        }
        return;
    case VK_SUBTRACT:
        if (s->mode == kBattleModeArmy) {
            SetBattleSpeed(s, s->speed - 1);
            GetBattleTotalWindow()->RefreshSpeedButtons();
        }
        return;
    case VK_RETURN:
        if (!IsPlayerCommandBlocked(s)) {
            UseSecretPlanByKey(s);
        }
        return;
    case VK_TAB:
        if (CBtlCommandWindow* w = GetPlayerCommandWindow()) {
            w->NextPage();
        }
        return;
    case VK_F10:
        // The function menu: help, settings, back to the start menu, quit.
        RunBattleFunctionMenu(&scene);
        return;
    default:
        break;
    }
    // 1-6 select a group of the player's window (with Ctrl: the selected units join it); F1-F6
    // use the tactic of the unit at that place of its page.
    const bool group = key >= '1' && key <= '6';
    const bool tactic = key >= VK_F1 && key < VK_F1 + 6;
    CBtlCommandWindow* w = GetPlayerCommandWindow();
    if ((!group && !tactic) || w == nullptr || IsPlayerCommandBlocked(s)) {
        return;
    }
    if (tactic) {
        w->UseTacticByKey(key - VK_F1);
    } else if (IsKeyDown(VK_CONTROL) != 0) {
        w->AssignSelectionToGroup(key - '1');
    } else {
        w->SelectGroupByKey(key - '1');
    }
}
