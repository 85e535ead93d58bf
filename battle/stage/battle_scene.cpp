/*
 * Turns pointer, touch and key input into selection, orders, camera movement and speed changes.
 * Window messages are sent again as the battle's own events and arrive through OnEvent in
 * BattleInput, which drops them while input is blocked and otherwise passes them to a handler for
 * their kind. The handlers share s_pointer, which carries a press from its start through the moves
 * to its release. UpdateBattlePointer, run once a frame, supplies the moves and releases no
 * message brought.
 */
#include "battle/stage/battle_scene.h"

#include "battle/sim/battle_order.h"
#include "battle/sim/battle_state.h"
#include "battle/sim/map/battle_map_view.h"
#include "battle/sim/map/obj_manager.h"
#include "battle/sim/secret_plans.h"
#include "battle/sim/unit_formation.h"
#include "battle/stage/battle_button.h"
#include "battle/stage/battle_camera.h"
#include "battle/stage/battle_hud.h"
#include "battle/stage/battle_windows.h"
#include "battle/stage/command_window.h"
#include "battle/stage/direction_manager.h"
#include "battle/stage/focus_window.h"
#include "battle/stage/function_menu.h"
#include "battle/stage/minimap_window.h"
#include "battle/stage/player_orders.h"
#include "battle/stage/sight_overlay.h"
#include "battle/stage/total_info_window.h"
#include "host/clock.h"
#include "host/events.h"
#include "sound/sound_front.h"
#include "ui/ui_port.h"
#include "ui/view/view_event.h"
#include "ui/view/view_input.h"

namespace {

CBtlSceneManager* s_scene = nullptr;
BattlePointer s_pointer;
// Compared with dx * dx + dy * dy, which spares a square root: a move of (8, 0) gives 64 and is
// still a click, (6, 6) gives 72 and is a drag.
constexpr int32_t kPressDeadZoneSquared = 64; // 8 pixels

// Points relative to the map view (the battle screen's own place).
FieldPoint ToMapView(FieldPoint p)
{
    // With the owner at (100, 50) the point (130, 90) becomes (30, 40); without an owner the point
    // comes back unchanged.
    const CField* owner = GetBattleMapView().owner;
    const FieldPoint o = owner != nullptr ? GetAbsolutePosition(owner) : FieldPoint{};
    return FieldPoint{p.x - o.x, p.y - o.y};
}

// Lets a press or right click on the minimap stay with it instead of also acting on the ground
// beneath.
bool OnMinimapWindow(FieldPoint p)
{
    const CBtlMiniMapWindow* w = GetBattleMiniMapWindow();
    return w != nullptr && w->IsBuilt() != 0 && w->IsVisible() && w->ContainsPoint(p) != 0;
}

bool MinimapDragged()
{
    const CBtlMiniMapWindow* w = GetBattleMiniMapWindow();
    return w != nullptr && w->IsDragging() != 0;
}

void ClearDragRect(BattleState* s)
{
    s->dragRect[0] = s->dragRect[1] = s->dragRect[2] = s->dragRect[3] = 0;
}

void ResetObjectTints()
{
    UpdateRecordTints(nullptr, nullptr);
}

void PointerMoved(BattleState* s, FieldPoint at)
{
    BattlePointer& p = s_pointer;
    ResetObjectTints();
    if (p.twoFinger != 0) {
        p.last = at;
        return;
    }
    if (IsFaceDragRunning() != 0) {
        return; // the face follows the pointer on its own
    }
    UpdateHover(at);
    CameraScroll& scroll = GetCameraScroll();
    const FieldPoint v = ToMapView(at);
    const int32_t dx = v.x - p.press.x;
    const int32_t dy = v.y - p.press.y;
    // The distance is taken from the press point, not from the last move, so a slow drag still
    // leaves the dead zone once it has gone far enough. A running or just finished touch scroll
    // and a minimap drag select nothing.
    if (scroll.touchScrolling == 0 && scroll.touchScrolled == 0 && !MinimapDragged() &&
        dx * dx + dy * dy > kPressDeadZoneSquared) {
        // IsKeyDown is negative while a key is held, so >= 0 means Shift is up; with Shift held
        // the drag selects without moving the ground.
        if (s->touchOperation != 0 && p.leftHeld != 0 && IsKeyDown(VK_SHIFT) >= 0) {
            // A finger's (or the left button's) drag moves the ground with it.
            p.dragScroll = 1;
            // The view moves against the finger: from x 200 to 190 the offset grows by 10. This
            // needs the previous point, so last is overwritten only at the end of the function.
            scroll.offsetX += p.last.x - at.x;
            scroll.offsetY += p.last.y - at.y;
        }
        DragSelect(at, p.leftHeld);
    }
    p.last = at;
}

void LeftPressed(BattleState* s, FieldPoint at)
{
    BattlePointer& p = s_pointer;
    ResetObjectTints();
    if (p.twoFinger != 0) {
        p.last = at;
        return;
    }
    // A new press starts clean; a mark left from an earlier scroll would make its drag and its
    // release select nothing.
    GetCameraScroll().touchScrolled = 0;
    p.leftHeld = 1;
    p.last = at;
    p.press = ToMapView(at);
    s->dragStart[0] = p.press.x;
    s->dragStart[1] = p.press.y;
    if (!OnMinimapWindow(at)) {
        PressSelect(at);
    }
}

void LeftReleased(BattleState* s, FieldPoint at)
{
    BattlePointer& p = s_pointer;
    const CameraScroll& scroll = GetCameraScroll();
    // When all three hold, the scroll is still going on: the press stays open, and leftHeld and
    // dragScroll keep their values.
    const bool allThree = scroll.touchScrolled != 0 && scroll.touchScrolling != 0 && p.dragScroll != 0;
    if (p.leftHeld != 0 && p.twoFinger == 0 && !allThree) {
        p.leftHeld = 0;
        if (CBtlMiniMapWindow* w = GetBattleMiniMapWindow()) {
            w->ClearPressMarks();
        }
        // A press that moved the view was no selection, so it ends without one; the marks and the
        // drag rectangle are cleared either way.
        if (p.dragScroll == 0 && scroll.touchScrolling == 0 && scroll.touchScrolled == 0) {
            ReleaseSelect(at);
        }
        p.dragScroll = 0;
        ClearDragRect(s);
    }
    // Two releases on one unit within the double-click time select every unit on screen.
    const BattleUnitManager* m = GetBattleUnitManager();
    // The unit or headquarters is kept as a bare address and only compared, never read through, so
    // it may be gone by the next release.
    const void* under = m->hoveredUnit;
    if (under == nullptr) {
        const IBtlFocusableObj* object = GetHoveredObject();
        under = object != nullptr && object->GetKind() == kBtlObjHeadquarters ? object : nullptr;
    }
    const uint32_t now = host::TimeGetTime();
    // The null test keeps two releases on empty ground from counting. Releases at 1000 and 1300 ms
    // make a pair, 1000 and 1301 do not; the unsigned difference stays right when the clock wraps
    // to 0.
    if (under != nullptr && under == p.lastReleased && now - p.lastReleaseTime <= kDoubleClickMs) {
        SelectAllOnScreen(at);
    } else {
        p.lastReleased = under;
    }
    p.lastReleaseTime = now;
}

void RightReleased(BattleState* s, FieldPoint at)
{
    if (s->notStarted != 0) {
        // Before the battle the right button only closes what the council showed.
        if (CBtlMiniMapWindow* w = GetBattleMiniMapWindow()) {
            w->CloseCouncilMap();
        }
        if (CBtlUnitFocusWindow* focus = GetBattleFocusWindow(); focus != nullptr && focus->IsVisible()) {
            focus->SetVisible(0);
        }
        PlaySoundById(kCancelSound);
        return;
    }
    if (!OnMinimapWindow(at)) {
        RightClick(at);
    }
}

void TwoFingerTouch(BattleState* s, const ViewEvent& e)
{
    BattlePointer& p = s_pointer;
    // Runs on each event of the gesture, not just the first, so the selection is built anew as the
    // fingers move.
    for (PooledNode* n = GetBattleUnitManager()->allUnits.First(); n != nullptr; n = n->next) {
        static_cast<CUnitFormation*>(n->object)->interfaceFlags &= ~uint32_t(kUiSelected);
    }
    const FieldPoint first{e.x, e.y};
    const FieldPoint second{e.x2, e.y2};
    if ((e.id & kGestureEnd) == 0) {
        // Only the first event opens the rectangle; later ones move its far corner with the second
        // finger. While twoFinger is set, the left button's handlers do little more than note the
        // point.
        if (p.twoFinger == 0) {
            p.twoFinger = 1;
            s->secondSelection = 1; // the rectangle opens between the fingers
            p.press = ToMapView(first);
            s->dragStart[0] = p.press.x;
            s->dragStart[1] = p.press.y;
            PressSelect(first);
        }
        p.last = first;
        p.secondPoint = second;
        DragSelect(second, 1);
        return;
    }
    // An end without a start has no rectangle to close.
    if (p.twoFinger != 0) {
        ReleaseSelect(second);
        ClearDragRect(s);
        p.twoFinger = 0;
        s->secondSelection = 0;
    }
}

} // namespace

CBtlSceneManager::CBtlSceneManager()
{
    // The state lives outside the window, and making the scene resets it.
    ResetBattleState(GetBattleState());
}

CBtlSceneManager::~CBtlSceneManager() = default;

void CBtlSceneManager::OnEvent(ViewEvent& event)
{
    BattleInput(*this, event);
}

void CBtlSceneManager::OnMouseMove(const InputMessage& message)
{
    SendEvent(kBattleEventMouseMove, message.x, message.y, message.flags);
}

void CBtlSceneManager::OnLButtonDown(const InputMessage& message)
{
    SendEvent(kBattleEventLeftDown, message.x, message.y, message.flags);
}

void CBtlSceneManager::OnLButtonUp(const InputMessage& message)
{
    SendEvent(kBattleEventLeftUp, message.x, message.y, message.flags);
}

void CBtlSceneManager::OnRButtonUp(const InputMessage& message)
{
    SendEvent(kBattleEventRightUp, message.x, message.y, message.flags);
}

int CBtlSceneManager::WantsGestures(const FieldPoint&)
{
    return 1;
}

BattleState& CBtlSceneManager::State()
{
    return *GetBattleState();
}

BattlePointer& GetBattlePointer()
{
    return s_pointer;
}

void UpdateBattlePointer(BattleState* s)
{
    if (s->unattendedNow != 0 || s_scene == nullptr) {
        return;
    }
    const FieldPoint cursor = GetCursorClientPos();
    const BattleCamera& camera = GetBattleCamera();
    if (IsBattleInputBlocked(s) == 0 && (camera.dx != 0 || camera.dy != 0)) {
        PointerMoved(s, cursor); // the ground moved under a still pointer
    }
    // In touch operation the windows stand aside while a finger scrolls the view.
    const CameraScroll& scroll = GetCameraScroll();
    const int aside = s->touchOperation != 0 && (scroll.touchScrolling != 0 || s_pointer.dragScroll != 0) ? 1 : 0;
    // Acts on a change only, so the windows are not shown or hidden again each frame; the new
    // value is noted even while they are not shown at all.
    if (aside != s_pointer.hudAside) {
        s_pointer.hudAside = aside;
        if (IsBattleHudShown() != 0) {
            UpdateHudVisibility(aside == 0 ? 1 : 0);
        }
    }
    // Blocked input counts as the button being up, so a drag under way is ended when the block
    // begins.
    const bool leftDown = IsBattleInputBlocked(s) == 0 && IsKeyDown(VK_LBUTTON) < 0;
    if (!leftDown && GetCameraScroll().touchScrolled == 0) {
        // Needed because LeftReleased also does the double-click test: run on each frame with the
        // button up, it would soon take a unit merely hovered over for a double click and select
        // everything.
        if (s_pointer.leftHeld != 0) {
            LeftReleased(s, cursor); // let go over another window or outside the program
        }
        if (CBtlMiniMapWindow* w = GetBattleMiniMapWindow()) {
            w->ClearPressMarks();
        }
    }
}

CBtlSceneManager* GetBattleSceneManager()
{
    return s_scene;
}

CBtlSceneManager* CreateBattleSceneManager()
{
    // A second call hands back the existing scene and leaves the running battle's state alone.
    if (s_scene == nullptr) {
        s_scene = new CBtlSceneManager();
    }
    return s_scene;
}

void DestroyBattleSceneManager()
{
    delete s_scene;
    // Cleared so that the null tests on GetBattleSceneManager hold after the scene is gone.
    s_scene = nullptr;
}

void ToggleBattleViewMode(BattleState* s)
{
    // The map view and the sight overlay follow the mode through the presentation.
    s->viewMode = s->viewMode != 0 ? 0 : 1;
    // Both calls take the mode just flipped, so they must follow the assignment.
    SetCameraZoom(s->viewMode);
    SetViewSpriteScale(s->viewMode);
}

void BattleInput(CBtlSceneManager& scene, const ViewEvent& event)
{
    BattleState* s = &scene.State();
    // Stands before the blocked test on purpose: below it, a click made while input is blocked
    // would never reach the direction.
    if (event.code == kEventClick || event.code == kBattleEventLeftUp) {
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
    const FieldPoint at{event.x, event.y};
    switch (event.code) {
    case kEventTwoFingerTouch:
        TwoFingerTouch(s, event);
        return;
    case kBattleEventMouseMove:
        PointerMoved(s, at);
        return;
    case kBattleEventLeftDown:
        LeftPressed(s, at);
        return;
    case kBattleEventLeftUp:
        LeftReleased(s, at);
        return;
    case kBattleEventRightUp:
        RightReleased(s, at);
        return;
    default:
        break;
    }
    if (event.code != kEventKeyDown) {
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
        // The block is tested first because UseSecretPlanByKey already uses the plan; a result of
        // 0 leaves the button as it was.
        if (!IsPlayerCommandBlocked(s) && UseSecretPlanByKey(s) != 0) {
            if (CBtlCommandWindow* w = GetBattleCommandWindow(GetViewingSide(s) & 1); w->m_allocator != nullptr) {
                w->SetPlanButtonEnabled(0); // as the plan button's own use
            }
        }
        return;
    case VK_TAB:
        if (CBtlCommandWindow* w = GetBattleCommandWindow(GetViewingSide(s) & 1); w->m_allocator != nullptr) {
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
    } else if (IsKeyDown(VK_CONTROL) < 0) { // held now, not only tapped since the last look
        w->AssignSelectionToGroup(key - '1');
    } else {
        w->SelectGroupByKey(key - '1');
    }
}
