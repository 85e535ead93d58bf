/*
 * Creates the battle's windows, places them for the screen size, refreshes them every frame and
 * takes them down again. CreateBattleWindows first releases what is left of an earlier set, then
 * builds on the battle's second heap; a required window that fails undoes everything, while an
 * optional part only writes a log line. File-level flags record what this code itself loaded,
 * opened or made, so that ReleaseBattleWindows gives back just that. Another group of flags
 * remembers which windows were visible when the HUD was hidden, so that showing it again restores
 * them. The battle state supplies the viewing side, which decides who gets the player window.
 */
#include "battle/stage/battle_windows.h"

#include "battle/sim/battle_face.h"
#include "battle/sim/battle_setup.h"
#include "battle/sim/battle_state.h"
#include "battle/sim/map/battle_map_view.h"
#include "battle/sim/unit_formation.h"
#include "battle/stage/battle_button.h"
#include "battle/stage/battle_camera.h"
#include "battle/stage/battle_hud.h"
#include "battle/stage/battle_looks.h"
#include "battle/stage/battle_scene.h"
#include "battle/stage/command_window.h"
#include "battle/stage/delegation_menu.h"
#include "battle/stage/direction_manager.h"
#include "battle/stage/direction_picture.h"
#include "battle/stage/focus_window.h"
#include "battle/stage/minimap_window.h"
#include "battle/stage/sight_overlay.h"
#include "battle/stage/stage_face.h"
#include "battle/stage/stage_parts.h"
#include "battle/stage/tactic_banner.h"
#include "battle/stage/total_info_window.h"
#include "ovgl/system.h"
#include "platform/err_log_file.h"
#include "ui/image/digit_strips.h"
#include "ui/image/image_set_cache.h"
#include "ui/sprite/effect_anime.h"
#include "ui/sprite/screen_effect.h"
#include "ui/sprite/sprite_manager.h"
#include "ui/sprite/sprite_screen.h"
#include "ui/view/display_manager.h"
#include "ui/widget/balloon_info.h"

namespace {

int s_hudShown = 1;
// Stands for both image sets at once, so they are loaded once and released once however often the
// windows are asked for.
bool s_setHeld = false;
// Set only when the scene was closed before and this code opened it; a scene opened elsewhere is
// left open on release.
bool s_openedScene = false;
bool s_menuWasShown = false;
bool s_totalsWereShown = false;
bool s_minimapWasShown = false;
// The battle made the balloon (none was there when it started) and frees it again.
bool s_ownBalloon = false;
constexpr int kBattleWindowSet = 155;
constexpr int kPlanButtonSet = 137;
// The pause picture: over the field, under the movable windows.
constexpr int kPausePicture = 2766;
constexpr uint32_t kPausePriority = 0x4F0;
CImageSprite s_pausePicture;
// The selection rectangle's edges: top, bottom, left, right, each over a white line surface.
CImageSprite s_selectionEdges[4];
// Indexed by edge number / 2: edges 0 and 1 are horizontal, 2 and 3 vertical. These are the
// surface sizes and so also the longest edge that can be drawn.
constexpr Size kSelectionEdgeSizes[2] = {{3072, 1}, {1, 2688}};
constexpr uint32_t kSelectionPriority = 0x4E0; // over the labels, under the windows
bool s_pauseHeld = false;                      // hidden while a menu stands over the battle

} // namespace

namespace {

// A window hidden with the HUD comes back with it only when it was shown before.
void FollowHud(CView* window, bool& wasShown)
{
    if (s_hudShown == 0) {
        // The earlier answer is kept with an or, because the HUD may be hidden twice in a row. On
        // the second call the window is already invisible, and a plain assignment would forget
        // that it has to come back.
        wasShown = wasShown || window->IsVisible();
        window->SetVisible(0);
    } else if (wasShown) {
        window->SetVisible(1);
        // Forgotten once used, so another show call does not reopen a window that was closed in
        // the meantime.
        wasShown = false;
    }
}

} // namespace

// The command windows simply take the new state, while the minimap, totals and delegation menu go
// through FollowHud and return only if they were visible before. Windows that are not built are
// skipped, so this can be called with only part of the set present, as after
// CreateUnattendedBattleWindows.
void ShowBattleHud(int visible)
{
    s_hudShown = visible != 0 ? 1 : 0;
    for (int side = 0; side < 2; ++side) {
        CBtlCommandWindow* w = GetBattleCommandWindow(side);
        // A non-null m_allocator is used throughout as the sign that a command window has been set
        // up.
        if (w->m_allocator != nullptr) {
            w->SetVisible(s_hudShown);
        }
    }
    CBtlMiniMapWindow* minimap = GetBattleMiniMapWindow();
    if (minimap->IsBuilt() != 0) {
        minimap->SetButtonsEnabled(s_hudShown);
        FollowHud(minimap, s_minimapWasShown);
    }
    if (GetBattleTotalWindow()->IsBuilt() != 0) {
        FollowHud(GetBattleTotalWindow(), s_totalsWereShown);
    }
    // An open delegation menu comes back with the windows.
    CBtlIninMenu* menu = GetDelegationMenu();
    if (menu->m_built != 0) {
        FollowHud(menu, s_menuWasShown);
    }
    SetTacticBannersVisible(s_hudShown);
    ShowBattleHudGauges(s_hudShown);
    if (s_hudShown == 0) {
        DropFace(); // the windows it came from are going
        HideFocusAndBalloon();
        StopAllEffectAnimes();
    }
}

int IsBattleHudShown()
{
    return s_hudShown;
}

// Works apart from ShowBattleHud: it neither reads nor changes s_hudShown. The parts follow
// different conditions. Command windows need both the request and a started battle, the totals
// window only a started battle, and the minimap buttons only the request. With on = 0 in a started
// battle the command windows go while the totals stay.
void UpdateHudVisibility(int on)
{
    const BattleState* s = GetBattleState();
    const bool started = s->notStarted == 0;
    const bool shown = on != 0 && started;
    for (int side = 0; side < 2; ++side) {
        CBtlCommandWindow* w = GetBattleCommandWindow(side);
        // Both sides are brought to 0 or 1 before comparing, and SetVisible is called only on a
        // real change, so repeated calls with the same state do nothing to the window.
        if (w->m_allocator != nullptr && (w->IsVisible() ? 1 : 0) != (shown ? 1 : 0)) {
            w->SetVisible(shown ? 1 : 0);
        }
    }
    CBtlIninMenu* menu = GetDelegationMenu();
    const CBtlCommandWindow* viewing = GetBattleCommandWindow(GetViewingSide(s) & 1);
    if (menu->m_built != 0) {
        // The menu is shown only while the viewing side's delegation button is on, so it closes
        // with its window and reopens with it.
        const bool open = shown && viewing->m_allocator != nullptr && viewing->IsDelegationButtonOn() != 0;
        if ((menu->IsVisible() ? 1 : 0) != (open ? 1 : 0)) {
            menu->SetVisible(open ? 1 : 0);
        }
    }
    CBtlTotalInfoWindow* totals = GetBattleTotalWindow();
    if (totals->IsBuilt() != 0 && (totals->IsVisible() ? 1 : 0) != (started ? 1 : 0)) {
        totals->SetVisible(started ? 1 : 0);
    }
    CBtlMiniMapWindow* minimap = GetBattleMiniMapWindow();
    if (minimap->IsBuilt() != 0) {
        minimap->SetButtonsEnabled(on != 0 ? 1 : 0);
    }
}

void CancelFaceDrag()
{
    ResetFaceDrag();
}

void HideFocusAndBalloon()
{
    CBtlUnitFocusWindow* focus = GetBattleFocusWindow();
    if (focus->IsBuilt() != 0) {
        focus->SetVisible(0);
    }
    HideBalloonTooltip();
}

void ShowUnitBalloon(CBalloonInfo* balloon, const CUnitFormation* unit)
{
    if (balloon != nullptr && unit != nullptr && unit->entry.IsBound()) {
        balloon->ShowUnit(unit->entry.Bytes());
    }
}

namespace {
constexpr int kDirectionScreenEffects = 4;
}

void EndDirectionScreenEffects()
{
    // Each effect begun by the direction is counted down once; the last count starts its return.
    CQorvuSpriteScreen* top = GetTopScreen();
    if (top == nullptr) {
        return;
    }
    for (int i = 0; i < kDirectionScreenEffects; ++i) {
        CQorvuScreenEffect& e = top->GetScreenEffect(i);
        // Slots with no running effect are left alone, and each effect is ended with its own
        // duration.
        if (e.m_nesting > 0) {
            e.End(e.m_duration, 0);
        }
    }
}

// Clears the flags only and frees nothing. It must come after ReleaseBattleWindows, which reads
// s_ownBalloon to decide whether the balloon is to be freed.
void ResetBattleWindows()
{
    s_ownBalloon = false;
    s_hudShown = 1;
    s_menuWasShown = false;
    s_totalsWereShown = false;
    s_minimapWasShown = false;
}

// An advisor set in the battle state wins; otherwise the viewing side's commander stands in, and
// without a setup the answer is -1.
int GetBattleAdvisor()
{
    const BattleState* s = GetBattleState();
    if (s->advisor >= 0) {
        return s->advisor;
    }
    return s->setup != nullptr ? s->setup->GetCommander(GetViewingSide(s) & 1) : -1;
}

// The player window sits at the lower left, the other at the upper right. A margin of 2.5 percent
// applies only from 1280 x 720 up. At 1920 x 1080 the margins are 48 and 27, giving (48, 889) and
// (1340, 27); at 1024 x 768 there are none, giving (0, 604) and (492, 0).
FieldPoint GetCommandWindowPosition(int playerWindow, int w, int h)
{
    const bool margins = w >= 1280 && h >= 720;
    const int mx = margins ? w * 25 / 1000 : 0;
    const int my = margins ? h * 25 / 1000 : 0;
    return playerWindow != 0 ? FieldPoint{mx, h - my - 164} : FieldPoint{w - mx - 532, my};
}

// A created window reports where it stands now, any other the place it would get by default. The
// order is delegation menu, viewing side, other side, totals, minimap, and an index outside it
// counts as 1. The menu has no default place of its own and falls back to the player window's.
FieldPoint GetBattleWindowPos(int index)
{
    const int viewing = GetViewingSide(GetBattleState()) & 1;
    const CBtlMoveWindow* windows[kBtlWindowSlots] = {GetDelegationMenu(), GetBattleCommandWindow(viewing),
                                                      GetBattleCommandWindow(1 - viewing), GetBattleTotalWindow(),
                                                      GetBattleMiniMapWindow()};
    if (index < 0 || index >= kBtlWindowSlots) {
        index = 1;
    }
    if (windows[index] != nullptr && windows[index]->IsCreated()) {
        return FieldPoint{windows[index]->m_x, windows[index]->m_y};
    }
    const int w = GetDirectionScreenWidth();
    const int h = GetDirectionScreenHeight();
    switch (index) {
    case 2:
        return GetCommandWindowPosition(0, w, h);
    case 3:
        return GetTotalWindowPosition(w, h);
    case 4:
        return GetMiniMapWindowPosition(w, h);
    default:
        return GetCommandWindowPosition(1, w, h);
    }
}

namespace {

// The windows' pictures, held from the first window made until the windows are released.
bool HoldBattleWindowSets()
{
    if (!s_setHeld) {
        if (LoadImageSet(kBattleWindowSet) == 0) {
            LogLine("battle: the battle windows' pictures are missing\n");
            return false;
        }
        // Set as soon as the required set is in, before the optional one is tried, so a missing
        // plan picture does not make later calls load the first set again.
        s_setHeld = true;
        // Without the plan looks the plan button is blank but still works.
        if (LoadImageSet(kPlanButtonSet) == 0) {
            LogLine("battle: the secret plans' button pictures are missing\n");
        }
    }
    return true;
}

} // namespace

// Makes the minimap alone, and hidden, for a battle without the other windows. Returns 1 on
// success and 0 after cleaning up.
int CreateUnattendedBattleWindows()
{
    ReleaseBattleWindows();
    ResetBattleWindows();
    BattleState* s = GetBattleState();
    CQorvuDisplayManager* display = GetDisplayManager();
    // The pictures are tested last, so nothing is loaded when the heap or the display is absent.
    if (s->secondHeap == nullptr || display == nullptr || !HoldBattleWindowSets()) {
        return 0;
    }
    CBtlMiniMapWindow* minimap = GetBattleMiniMapWindow();
    if (minimap->Setup(GetMiniMapWindowPosition(display->GetScreenWidth(), display->GetScreenHeight()),
                       s->secondHeap) == 0) {
        LogLine("battle: the minimap window cannot be made\n");
        ReleaseBattleWindows();
        return 0;
    }
    minimap->SetVisible(0);
    return 1;
}

// Returns 1 when the required windows stand: both command windows, the delegation menu, the totals
// and the minimap. If one of them fails, all are released and the answer is 0. The card, pause
// picture, gauges, selection edges, banners and balloon may be absent without failing the call.
int CreateBattleWindows()
{
    ReleaseBattleWindows();
    // A face installed beforehand is kept.
    if (GetBattleFace() == nullptr) {
        SetBattleFace(GetStageBattleFace()); // the windows show what the model tells its face
    }
    s_hudShown = 1;
    s_menuWasShown = false;
    s_totalsWereShown = false;
    s_minimapWasShown = false;
    BattleState* s = GetBattleState();
    CQorvuDisplayManager* display = GetDisplayManager();
    if (s->secondHeap == nullptr || display == nullptr || !HoldBattleWindowSets()) {
        return 0;
    }
    // The digits of the battle windows are read once and kept until exit.
    if (GetDigitStrip(0).surface == nullptr) {
        SetDigitStripAllocator(ovgl::GetRootAllocator());
        if (LoadDigitStrips() == 0) {
            LogLine("battle: the battle windows' digits are missing\n");
        }
    }
    const int w = display->GetScreenWidth();
    const int h = display->GetScreenHeight();
    // The side whose main army is the viewer's own gets the player window.
    const int viewing = GetViewingSide(s) & 1;
    CBtlCommandWindow* player = GetBattleCommandWindow(viewing);
    CBtlCommandWindow* other = GetBattleCommandWindow(1 - viewing);
    // If the first Setup fails the second is not tried. ReleaseBattleWindows copes with that,
    // since it checks each window before releasing it.
    if (player->Setup(1, GetCommandWindowPosition(1, w, h), s->secondHeap, viewing) == 0 ||
        other->Setup(0, GetCommandWindowPosition(0, w, h), s->secondHeap, 1 - viewing) == 0) {
        ReleaseBattleWindows();
        return 0;
    }
    CBtlIninMenu* menu = GetDelegationMenu();
    if (BuildDelegationMenu(menu, player, CBtlMoveWindow::kBasePriority) == 0) {
        ReleaseBattleWindows();
        return 0;
    }
    // Has to follow the player window's Setup, because the menu is placed relative to that window.
    PlaceDelegationMenu(menu, player, w, h);
    CBtlTotalInfoWindow* totals = GetBattleTotalWindow();
    // In each pair the viewer's side comes first: with viewing = 1, reserveTroops[1] is passed
    // before reserveTroops[0].
    if (totals->Setup(GetTotalWindowPosition(w, h), &s->reserveTroops[viewing], &s->reserveTroops[1 - viewing],
                      &s->totalTroops[viewing], &s->totalTroops[1 - viewing], &s->timeLeft, s->secondHeap) == 0) {
        LogLine("battle: the totals window cannot be made\n");
        ReleaseBattleWindows();
        return 0;
    }
    if (GetBattleMiniMapWindow()->Setup(GetMiniMapWindowPosition(w, h), s->secondHeap) == 0) {
        LogLine("battle: the minimap window cannot be made\n");
        ReleaseBattleWindows();
        return 0;
    }
    // Without its card the battle only lacks the unit details.
    if (GetBattleFocusWindow()->Setup(s->secondHeap) == 0) {
        LogLine("battle: the focused-unit card cannot be made\n");
    }
    // Without its picture the pause is only not shown.
    if (MakeImagePart(s_pausePicture, FieldPoint{0, 0}, kPausePriority, kPausePicture, nullptr, s->secondHeap) == 0) {
        LogLine("battle: the pause picture is missing\n");
    }
    if (CreateBattleHudGauges() == 0) {
        LogLine("battle: the gauges over the camps and gates cannot be made\n");
    }
    s_pauseHeld = false;
    PlacePausePicture(w, h);
    ShowPart(s_pausePicture, false);
    for (int k = 0; k < 4; ++k) {
        CImageSprite& edge = s_selectionEdges[k];
        const Size size = kSelectionEdgeSizes[k / 2];
        if (MakeOwnPart(edge, FieldPoint{0, 0}, kSelectionPriority, size, nullptr, s->secondHeap) == 0) {
            LogLine("battle: the selection rectangle cannot be made\n");
            continue;
        }
        // Painted white once over its full size; UpdateSelectionRect later shows only as much of
        // it as the rectangle needs.
        edge.GetOwnSurface()->FillRect(Rect{0, 0, size.w, size.h}, 0, 0xFFFFFFFFu);
        ShowPart(edge, false);
    }
    player->LinkDelegationMenu(menu);
    for (int side = 0; side < 2; ++side) {
        GetBattleCommandWindow(side)->Gauge().SetPointCount(s->heldPoints[side], 0);
    }
    player->ShowPage();
    BringBtlWindowToFront(menu);
    // The battle screen takes the whole screen and the battle's input while the battle runs.
    CBtlSceneManager* scene = GetBattleSceneManager();
    // A scene that is already open is neither resized nor marked as opened here.
    if (scene != nullptr && !scene->IsOpen()) {
        scene->Place(Rect{0, 0, w, h});
        scene->Open();
        s_openedScene = true;
    }
    menu->SetVisible(0);
    // An online match shows the tactics it applies at once as banners beside the windows.
    if ((s->mode == kBattleModeOnline1 || s->mode == kBattleModeOnline2) && CreateTacticBannerQueue() == 0) {
        LogLine("battle: the tactic banners cannot be made\n");
    }
    // The battle screens' balloon, from the windows' heap; one already there (a caller's own) is kept.
    if (GetBalloonHolder().balloon == nullptr) {
        CreateBalloonTooltip(GetBalloonHolder(), s->secondHeap);
        // Ownership is claimed only if a balloon really came into being, so release never frees
        // one that this code did not make.
        s_ownBalloon = GetBalloonHolder().balloon != nullptr;
    }
    return 1;
}

void PlacePausePicture(int w, int h)
{
    // Centres the picture by its own size, and is called again whenever the screen size changes.
    if (IsPartPresent(s_pausePicture)) {
        s_pausePicture.m_x = (w - s_pausePicture.m_w) / 2;
        s_pausePicture.m_y = (h - s_pausePicture.m_h) / 2;
    }
}

void HoldPausePicture(int hold)
{
    s_pauseHeld = hold != 0;
    // Tests only the hold and the pause flag, for an answer at once. UpdatePausePicture applies
    // the full condition, including running directions, on the next refresh.
    ShowPart(s_pausePicture, !s_pauseHeld && GetBattleState()->pausePictureFlag != 0);
}

const CImageSprite& GetPausePicture()
{
    return s_pausePicture;
}

void UpdatePausePicture()
{
    const BattleState* s = GetBattleState();
    // Shown while the battle is paused and no direction holds the scene, breathing once a second.
    const bool on = !s_pauseHeld && s->pausePictureFlag != 0 && s->directionRunning == 0 && AreDirectionsPending() == 0;
    ShowPart(s_pausePicture, on);
    if (on) {
        s_pausePicture.SetAlpha(uint8_t(GetPausePictureOpacity(s->lastTickTime)));
    }
}

namespace {

// Over the field, away from the windows, without a face dragged or a finger scrolling.
bool FollowHoveredUnit(CBtlUnitFocusWindow* focus)
{
    CUnitFormation* unit = GetBattleUnitManager()->hoveredUnit;
    CQorvuDisplayManager* display = GetDisplayManager();
    if (unit == nullptr || !unit->IsActive() || display == nullptr || s_hudShown == 0 || IsFaceDragRunning() != 0 ||
        GetCameraScroll().touchScrolling != 0 || IsBattleInputBlocked(GetBattleState()) != 0) {
        return false;
    }
    const CView* under = display->GetHoverView();
    // A view under the pointer other than the battle scene means the pointer is over a window, so
    // the field unit behind it must not be described.
    if (under != nullptr && under != GetBattleSceneManager()) {
        return false;
    }
    const CBtlCommandWindow* other = GetBattleCommandWindow(GetOtherSide(GetBattleState()) & 1);
    // The short card is used when neither the other side's window nor the delegation menu is on
    // screen.
    const bool compact = !(other->m_allocator != nullptr && other->IsVisible()) && !GetDelegationMenu()->IsVisible();
    const int w = display->GetScreenWidth();
    const int h = display->GetScreenHeight();
    const int height = compact ? CBtlUnitFocusWindow::kCompactHeight : CBtlUnitFocusWindow::kFullHeight;
    const FieldPoint cursor = GetCursorClientPos();
    // The card starts 20 pixels right of the pointer and is pulled back at the right border. Its
    // top stays between 100 and h - height - 170, and the lower bound is applied last, so it wins
    // on a short screen: a pointer at y = 50 gives 100.
    const int x = MaxInt(0, MinInt(cursor.x + 20, w - CBtlUnitFocusWindow::kWidth));
    const int y = MaxInt(100, MinInt(cursor.y, h - height - 170));
    focus->ShowUnit(unit, FieldPoint{x, y}, compact ? 1 : 0);
    return true;
}

} // namespace

// Two clocks run here: the command windows take the world time, the totals, minimap and selection
// pulse the frame time. A negative world time means the same as the frame time, while 0 really is
// 0. So (16, -1) steps everything by 16, but (16, 0) holds the command windows still while the
// others advance.
void RefreshBattleWindows(int32_t frameTime, int32_t worldFrameTime)
{
    const int32_t step = frameTime < 0 ? 0 : frameTime;
    const int32_t worldStep = worldFrameTime < 0 ? step : worldFrameTime;
    StepSelectionPulse(step);
    for (int side = 0; side < 2; ++side) {
        CBtlCommandWindow* w = GetBattleCommandWindow(side);
        if (w->m_allocator != nullptr) {
            w->Refresh(worldStep);
        }
    }
    GetBattleTotalWindow()->Update(uint32_t(step));
    GetBattleMiniMapWindow()->Update(uint32_t(step));
    UpdatePausePicture();
    // The card of the unit in focus stands over the player's window; the card of a unit under the
    // pointer on the field follows the pointer.
    CBtlUnitFocusWindow* focus = GetBattleFocusWindow();
    CBtlCommandWindow* player = GetPlayerCommandWindow();
    // Only the card's work may follow this return; anything that must run without a card belongs
    // above it.
    if (focus->IsBuilt() == 0) {
        return;
    }
    CUnitFormation* unit = GetBattleUnitManager()->focusedUnit;
    // The focused unit comes before the hovered one. If the player window is hidden, the focused
    // unit is passed over and the hovered one gets its chance.
    if (unit != nullptr && player != nullptr && s_hudShown != 0 && player->IsVisible()) {
        const FieldPoint at = player->GetAbsolutePosition();
        // Puts the card's lower edge 4 pixels above the player window.
        focus->ShowUnit(unit, FieldPoint{at.x + 118, at.y - CBtlUnitFocusWindow::kFullHeight - 4}, 0);
    } else if (!FollowHoveredUnit(focus) && focus->IsVisible()) {
        focus->SetVisible(0);
    }
}

// Places four thin sprites around the dragged rectangle, given as x, y, width and height relative
// to the map's owner view. A width or height of 0 or less hides them. With the owner at (0, 0) and
// {100, 50, 40, 30}, the top runs from x 100 to 140 at y 50, the bottom at y 80, and the right
// edge stands at x 140 from y 50 to 80, so they meet at (140, 80).
void UpdateSelectionRect()
{
    const BattleState* s = GetBattleState();
    const int32_t* r = s->dragRect;
    const bool on = r[2] > 0 && r[3] > 0;
    const CField* owner = GetBattleMapView().owner;
    const FieldPoint o = owner != nullptr ? GetAbsolutePosition(owner) : FieldPoint{};
    // Each edge one pixel longer than the rectangle, so the corners close.
    const Rect edges[4] = {{o.x + r[0], o.y + r[1], r[2] + 1, 1},
                           {o.x + r[0], o.y + r[1] + r[3], r[2] + 1, 1},
                           {o.x + r[0], o.y + r[1], 1, r[3] + 1},
                           {o.x + r[0] + r[2], o.y + r[1], 1, r[3] + 1}};
    for (int k = 0; k < 4; ++k) {
        CImageSprite& edge = s_selectionEdges[k];
        if (!IsPartPresent(edge)) {
            continue;
        }
        if (on) {
            const Size limit = kSelectionEdgeSizes[k / 2];
            // Limited to the surface made for the edge, so the source rectangle set below never
            // reaches outside it. A longer edge is cut short.
            const Rect e{edges[k].x, edges[k].y, MinInt(edges[k].w, limit.w), MinInt(edges[k].h, limit.h)};
            edge.m_x = e.x;
            edge.m_y = e.y;
            edge.m_w = e.w;
            edge.m_h = e.h;
            edge.SetSourceRect(Rect{0, 0, e.w, e.h});
        }
        ShowPart(edge, on);
    }
}

const CImageSprite& GetSelectionEdge(int k)
{
    // The mask keeps any number inside the array: 5 gives edge 1.
    return s_selectionEdges[k & 3];
}

// Fits everything to a new screen size. The windows go to their default places wherever they stood
// before, and those not built are skipped.
void RelayoutBattleWindows()
{
    CQorvuDisplayManager* display = GetDisplayManager();
    if (display == nullptr) {
        return;
    }
    const int w = display->GetScreenWidth();
    const int h = display->GetScreenHeight();
    ReattachViewSprite(); // its cache and drawn area take the new size
    FitBattleBackdrop(w, h);
    if (CBtlSceneManager* scene = GetBattleSceneManager()) {
        scene->Place(Rect{0, 0, w, h});
    }
    const int viewing = GetViewingSide(GetBattleState()) & 1;
    for (int playerWindow = 0; playerWindow < 2; ++playerWindow) {
        CBtlCommandWindow* window = GetBattleCommandWindow(playerWindow != 0 ? viewing : 1 - viewing);
        if (window->m_allocator != nullptr) {
            const FieldPoint at = GetCommandWindowPosition(playerWindow, w, h);
            window->MoveXY(at.x, at.y);
        }
    }
    // The delegation menu keeps its place beside the player's window.
    CBtlIninMenu* menu = GetDelegationMenu();
    // Must come after the command windows have moved, since the menu takes its place from the
    // player window.
    PlaceDelegationMenu(menu, GetPlayerCommandWindow(), w, h);
    if (GetBattleTotalWindow()->IsBuilt() != 0) {
        const FieldPoint at = GetTotalWindowPosition(w, h);
        GetBattleTotalWindow()->MoveXY(at.x, at.y);
    }
    if (GetBattleMiniMapWindow()->IsBuilt() != 0) {
        const FieldPoint at = GetMiniMapWindowPosition(w, h);
        GetBattleMiniMapWindow()->MoveXY(at.x, at.y);
    }
    PlacePausePicture(w, h);
}

// Locks or unlocks the windows' input. Locking also drops the command windows' hover, which would
// otherwise stay lit with no input left to clear it.
void SetBattleInputEnabled(int flag)
{
    for (int k = 0; k < kBtlWindowSlots; ++k) {
        if (CBtlMoveWindow* w = GetBtlWindowInOrder(k)) {
            w->SetInputEnabled(flag != 0 && w->IsVisible() ? 1 : 0); // a hidden frame takes no clicks
        }
    }
    for (int side = 0; side < 2; ++side) {
        CBtlCommandWindow* w = GetBattleCommandWindow(side);
        if (w->m_allocator != nullptr && flag == 0) {
            w->DropHover();
        }
    }
    CBtlIninMenu* menu = GetDelegationMenu();
    CBtlCommandWindow* viewing = GetBattleCommandWindow(GetViewingSide(GetBattleState()) & 1);
    // Runs after the loop on purpose: a menu that was hidden has just been refused input there, so
    // it is shown, given input and brought to the front here when its button is still on.
    if (flag != 0 && menu->m_built != 0 && viewing->m_allocator != nullptr && viewing->IsDelegationButtonOn() != 0) {
        menu->SetVisible(1);
        menu->SetInputEnabled(1);
        BringBtlWindowToFront(menu);
    }
}

// Checks each window before releasing it, so it serves for a complete set, for one abandoned
// halfway, and for none at all. That is why both create functions can call it first and again on
// failure. It leaves s_hudShown and the remembered visibilities alone; the create functions reset
// those.
void ReleaseBattleWindows()
{
    ResetFaceDrag();
    ReleaseTacticBannerQueue();
    ReleaseBattleHudGauges();
    s_pausePicture.Release();
    for (CImageSprite& edge : s_selectionEdges) {
        edge.Release();
    }
    s_pauseHeld = false;
    // A balloon that belongs to someone else is only hidden; freeing it would leave its owner
    // without it.
    if (s_ownBalloon) {
        FreeBalloonTooltip(GetBalloonHolder());
        s_ownBalloon = false;
    } else {
        HideBalloonTooltip();
    }
    if (GetBattleFocusWindow()->IsBuilt() != 0) {
        GetBattleFocusWindow()->ReleaseSprite();
    }
    if (GetBattleTotalWindow()->IsBuilt() != 0) {
        GetBattleTotalWindow()->ReleaseSprite();
    }
    if (GetBattleMiniMapWindow()->IsBuilt() != 0) {
        GetBattleMiniMapWindow()->ReleaseSprite();
    }
    CBtlIninMenu* menu = GetDelegationMenu();
    if (menu->m_built != 0) {
        menu->ReleaseSprite();
    }
    for (int side = 0; side < 2; ++side) {
        CBtlCommandWindow* w = GetBattleCommandWindow(side);
        if (w->m_allocator != nullptr) {
            w->ReleaseSprite();
        }
    }
    // Cleared only after the windows themselves are released.
    ResetBtlWindowTable();
    if (s_openedScene) {
        if (CBtlSceneManager* scene = GetBattleSceneManager()) {
            scene->Close();
        }
        s_openedScene = false;
    }
    // The pictures go last, when the sprites that were made while they were held have been
    // released. Clearing the flag makes the next creation load them again.
    if (s_setHeld) {
        ReleaseImageSet(kBattleWindowSet);
        ReleaseImageSet(kPlanButtonSet);
        s_setHeld = false;
    }
}
