/*
 * Runs the two command windows of a battle, one per side: unit faces with tactic buttons, group
 * tabs, the plan button with its balloon, and the gauge. Setup sorts the side's units into slots
 * by army page, clicks arrive in OnEvent and become selections, orders or page changes, and
 * Refresh runs each frame to drop lost units and update looks, hover and gauge. A slot keeps its
 * index until it is released, while m_order holds its place on screen and its group; LayoutGroups
 * turns that order into coordinates. A null m_allocator marks a window that is not made. Both
 * windows share the unit manager's focus pointers and one click track.
 */
#include "battle/stage/command_window.h"

#include <algorithm>

#include "battle/sim/battle_guidance.h"
#include "battle/sim/battle_order.h"
#include "battle/sim/battle_setup.h"
#include "battle/sim/battle_sound.h"
#include "battle/sim/battle_state.h"
#include "battle/sim/pooled_list.h"
#include "battle/sim/secret_plans.h"
#include "battle/sim/tactic_effects.h"
#include "battle/sim/unit_formation.h"
#include "battle/stage/battle_button.h"
#include "battle/stage/battle_camera.h"
#include "battle/stage/delegation_menu.h"
#include "battle/stage/direction_manager.h"
#include "battle/stage/player_orders.h"
#include "battle/stage/stage_parts.h"
#include "blit/surface.h"
#include "host/clock.h"
#include "platform/err_log_file.h"
#include "ui/draw/draw_utils.h"
#include "ui/image/image_set_cache.h"
#include "ui/sprite/sprite.h"
#include "ui/view/display_manager.h"
#include "ui/view/view_event.h"
#include "ui/view/view_input.h"
#include "ui/view/view_objects.h"
#include "world/reference_tables.h"

namespace {

// Indexed by side, not by layout: which of the two is the player's window is decided in Setup.
CBtlCommandWindow s_windows[2];

// Rectangles relative to the window, one row for each button in the order plan, next page,
// delegation. A width of 0 means that layout has no such button, and Setup leaves its pointer
// unmade.
struct ButtonPlace {
    Rect player;
    Rect other;
};
constexpr ButtonPlace kButtonPlaces[3] = {
    {{4, 19, 120, 108}, {14, 0, 92, 84}},
    {{470, 83, 40, 40}, {455, 44, 40, 40}},
    {{480, 44, 40, 40}, {0, 0, 0, 0}},
};
// Looks stand in the order normal, hover, on, on with hover, disabled, disabled with hover. Here
// hover and on share one image.
constexpr int kNextPageLooks[6] = {2571, 2572, 2572, 2573, 2574, 2574};
constexpr int kDelegationLooks[6] = {2591, 2592, 2593, 2594, 2595, 2595};
constexpr int kFirstBattlePlan = 10;
constexpr int kVkControl = 0x11;
constexpr int kTabHeight = 104;
constexpr int kTabMaxWidth = 58 * CBtlCommandWindow::kSlotsPerPage + 6;
constexpr int kOrderUseTactic = 9;
constexpr uint32_t kDoubleClickMs = 300;
// The charge of a running plan over the disabled looks (player window, other window): its ground
// and its bar, whose top and bottom 7 rows are the bar's rim.
constexpr int kChargeGround[2] = {2758, 2756};
constexpr int kChargeEdge = 7;
// The plan balloon: its frame, the rule under the name, the plan's picture (first + plan).
constexpr Size kPlanBalloonSize{174, 70};
constexpr uint32_t kPlanBalloonPriority = 0x2FF01;
constexpr int kPlanBalloonSets[3] = {79, 50, 135};
constexpr int kPlanBalloonFrame = 774;
constexpr int kPlanBalloonRule = 636;
constexpr int kFirstPlanPicture = 2286;
constexpr int kPlanEndSound = 119;

// The last click on either window. The camera jump in OnEvent needs the same unit again, flag set,
// and at most kDoubleClickMs since time.
struct ClickTrack {
    uint32_t time = 0;
    CUnitFormation* unit = nullptr;
    int flag = 0;
};
ClickTrack s_clicks;

int CtrlHeld()
{
    // Held now: bit 0 alone only says it was pressed some time since the last look.
    return IsKeyDown(kVkControl) < 0 ? 1 : 0;
}
constexpr int kLastBattlePlan = 19;

// The test for a negative army comes first so that an unset player army, which is negative too,
// never matches an unset argument.
bool IsPlayerArmy(const BattleState* s, int army)
{
    return army >= 0 && (army == s->playerArmy || army == s->secondPlayerArmy);
}

// Army 0 is a real army, so the tests are for >= 0 and not for nonzero.
bool HasPlayerArmy(const BattleState* s)
{
    return s->playerArmy >= 0 || s->secondPlayerArmy >= 0;
}

void SetLooks(CQorvuButton* b, const int looks[6])
{
    SetButtonStateImages(b, looks[0], looks[1], looks[2], looks[3], looks[4], looks[5]);
}

// The enabled flag and the input flag are changed together, so a disabled button takes no clicks
// either. A null button is accepted because Setup goes on without a button it could not make.
void EnableButton(CQorvuButton* b, int enabled)
{
    if (b != nullptr) {
        b->SetEnabled(enabled);
        b->SetInputEnabled(enabled);
        b->Refresh();
    }
}

} // namespace

// The cast turns a negative side into a large number, so one comparison rejects both ends of the
// range. The window returned may not be made yet; callers look at its m_allocator before using it.
CBtlCommandWindow* GetBattleCommandWindow(int side)
{
    return unsigned(side) < 2u ? &s_windows[side] : nullptr;
}

// Released windows are passed over, so the answer is null before Setup, after release, and when
// neither made window has the player's layout.
CBtlCommandWindow* GetPlayerCommandWindow()
{
    for (CBtlCommandWindow& w : s_windows) {
        if (w.m_allocator != nullptr && w.IsPlayerWindow() != 0) {
            return &w;
        }
    }
    return nullptr;
}

CBtlCommandWindow::CBtlCommandWindow() = default;

CBtlCommandWindow::~CBtlCommandWindow() = default;

// Returns 0 only when the frame itself cannot be made; missing buttons are tolerated. The order
// matters: the slots are built before the buttons because OccupiedPages reads the counts they
// leave, and the page is shown last, when all it shows or hides exists.
int CBtlCommandWindow::Setup(int playerWindow, const FieldPoint& position, ovgl::IMemoryAllocator* allocator, int side)
{
    const BattleState* s = GetBattleState();
    m_playerWindow = playerWindow != 0 ? 1 : 0;
    m_side = side & 1;
    if (Create(position, allocator, m_playerWindow != 0 ? kPlayerFrame : kOtherFrame) == 0 || m_sprite == nullptr) {
        return 0;
    }
    // The frame sits below the strip the group tabs stand out of.
    const int w = m_playerWindow != 0 ? 536 : 512;
    const int h = m_playerWindow != 0 ? 144 : 112;
    const int frameY = m_playerWindow != 0 ? 19 : 4;
    const int frameH = m_sprite->m_h;
    Place(Rect{position.x, position.y, w, h});
    m_sprite->MoveXY(0, frameY);
    m_sprite->ResizeWH(w, frameH);

    // An army number is side * kPages + page, so the remainder is the player's page in this side's
    // window. Without a player army, and in the other window, the first page is shown.
    m_page = m_playerWindow != 0 && s->playerArmy >= 0 ? s->playerArmy % kPages : 0;
    BuildUnitSlots(allocator);

    for (int k = 0; k < 3; ++k) {
        const Rect& r = m_playerWindow != 0 ? kButtonPlaces[k].player : kButtonPlaces[k].other;
        if (r.w == 0) {
            continue; // the other window has no delegation button
        }
        // Battle buttons: a press begun on the battlefield goes on to it across them.
        CQorvuButton* b = NewViewObject<CBtlButton>(allocator);
        m_buttons[k] = b;
        if (b == nullptr) {
            continue; // an absent button is skipped from here on
        }
        PlaceView(b, allocator, kPlanId + k, kBasePriority + 1, this, r);
        b->m_flags |= ViewFlags::kAlphaHitTest;
        AddChild(b);
    }
    // The other side's button is only a picture: it gets one image for every look and stays
    // disabled. FollowPlanHover counts on that disabled state to show its balloon.
    if (m_playerWindow != 0) {
        SetPlanButtonImages(s->secretPlan[m_side]);
        BuildPlanBalloon(s->secretPlan[m_side]);
    } else if (m_buttons[0] != nullptr) {
        SetButtonStateImages(m_buttons[0], kOtherPlanImage, kOtherPlanImage, kOtherPlanImage, kOtherPlanImage,
                             kOtherPlanImage, kOtherPlanImage);
        m_buttons[0]->m_pressSound = -1;
        m_buttons[0]->m_refusedSound = -1;
        EnableButton(m_buttons[0], 0);
    }
    if (m_buttons[1] != nullptr) {
        SetLooks(m_buttons[1], kNextPageLooks);
        EnableButton(m_buttons[1], OccupiedPages() > 1 ? 1 : 0);
    }
    if (CQorvuButton* d = m_buttons[2]) {
        SetLooks(d, kDelegationLooks);
        d->m_flags |= ViewFlags::kToggle; // stays on while the menu is open
        // A set sampleFlag bars delegation in every mode but the two online ones.
        const bool sampleBarred = s->sampleFlag != 0 && s->mode != kBattleModeOnline1 && s->mode != kBattleModeOnline2;
        EnableButton(d, sampleBarred || !HasPlayerArmy(s) ? 0 : 1);
    }
    // Must follow SetPlanButtonImages, which enables the button for any valid plan; a viewer
    // without an army may see the plan but not use it.
    if (m_playerWindow != 0 && !HasPlayerArmy(s)) {
        EnableButton(m_buttons[0], 0);
    }
    // The gauge's offsets are repeated in GetTutorialAnchor under kAnchorGauge, so a move here has
    // to be made there as well.
    m_gauge.Build(this, m_playerWindow, m_playerWindow != 0 ? 31 : 39, m_playerWindow != 0 ? 123 : 79, 0x5FF,
                  allocator);
    SetWindowPriority(kBasePriority);
    AttachSprites();
    ShowPage();
    return 1;
}

// Answers in screen coordinates, following the window wherever it has been moved. Both layouts
// know the gauge and the plan button; the other anchors exist only in the player's, and (-1, -1)
// means there is no such point.
FieldPoint CBtlCommandWindow::GetTutorialAnchor(int anchor) const
{
    const FieldPoint at = GetAbsolutePosition();
    const auto offset = [&](int x, int y) { return FieldPoint{at.x + x, at.y + y}; };
    switch (anchor) {
    case kAnchorGauge:
        return m_playerWindow != 0 ? offset(31, 123) : offset(39, 79);
    case kAnchorPlan:
        // The centre of the plan button from kButtonPlaces: 4 + 120 / 2 = 64 and 19 + 108 / 2 = 73
        // for the player, 14 + 92 / 2 = 60 and 0 + 84 / 2 = 42 for the other window.
        return m_playerWindow != 0 ? offset(64, 73) : offset(60, 42);
    default:
        break;
    }
    if (m_playerWindow == 0) {
        return FieldPoint{-1, -1};
    }
    switch (anchor) {
    case kAnchorFirstTab:
        return offset(160, 0);
    case kAnchorFirstFace:
        return offset(160, 40);
    case kAnchorFirstTactic:
        return offset(160, 90);
    case kAnchorDelegation:
        return offset(480, 44);
    default:
        return FieldPoint{-1, -1};
    }
}

// Pages of a released window count -1, so they are left out just like empty ones.
int CBtlCommandWindow::OccupiedPages() const
{
    int n = 0;
    for (int c : m_pageCounts) {
        n += c > 0 ? 1 : 0;
    }
    return n;
}

// Turns a page of this window back into an army number; the inverse of the remainder taken in
// BuildUnitSlots.
int CBtlCommandWindow::PlayerArmyOnPage(int page) const
{
    return IsPlayerArmy(GetBattleState(), m_side * kPages + page) ? 1 : 0;
}

// Takes the window apart from the inside out. The hover goes first, while m_hovered still names a
// unit whose marks can be removed, and the allocator goes last because every child is deleted
// through it.
void CBtlCommandWindow::ReleaseSprite()
{
    ClearHover();
    for (BtlUnitSlot& slot : m_slots) {
        slot.Release();
    }
    for (OrderPair& o : m_order) {
        o = OrderPair();
    }
    for (CBtlButton*& tab : m_tabs) {
        if (tab != nullptr) {
            tab->ReleaseSprite();
            DeleteViewObject(m_allocator, tab);
        }
    }
    m_gauge.Release();
    m_planBalloon.Release();
    for (CQorvuButton*& b : m_buttons) {
        if (b != nullptr) {
            b->ReleaseSprite();
            RemoveChild(b);
            DeleteViewObject(m_allocator, b);
            b = nullptr;
        }
    }
    // The plan button was given this surface for its disabled looks, so it is deleted only after
    // the button.
    DeleteSurface(m_chargeSurface);
    m_chargeSurface = nullptr;
    CBtlMoveWindow::ReleaseSprite();
    // From here on the window counts as not made: Refresh, GetPlayerCommandWindow and the secret
    // plan functions all pass it over.
    m_allocator = nullptr;
    m_delegationMenu = nullptr;
    for (int& c : m_pageCounts) {
        c = -1;
    }
    // A page of -1 makes the page and slot methods return early, where page 0 would lead them to
    // slots that were released.
    m_page = -1;
}

// The base class goes first: ShowPageSlots and LayoutGroups read IsVisible, so the window's own
// state must already be the new one when they run.
void CBtlCommandWindow::SetVisible(int flag)
{
    CView::SetVisible(flag);
    if (flag == 0) {
        // Hidden: no page is shown.
        for (BtlUnitSlot& slot : m_slots) {
            slot.Show(0);
            slot.SetInputEnabled(0);
        }
        for (CBtlButton* tab : m_tabs) {
            if (tab != nullptr) {
                tab->SetVisible(0);
            }
        }
        // A hidden window gets no more hover changes from the cursor, so the marks it left on
        // units and in the unit manager are removed now.
        ClearHover();
        ShowPlanBalloon(0);
    }
    m_gauge.SetVisible(flag);
    // The view shows every child: only the current page's slots and its tabs stay.
    if (flag != 0) {
        ShowPageSlots();
    }
    for (CQorvuButton* b : m_buttons) {
        if (b != nullptr) {
            b->SetVisible(flag);
        }
    }
    // Pages can be turned only in army mode. Elsewhere the button is hidden and also disabled, and
    // that makes NextPage and FollowNonEmptyPage return early. This comes after the loop above,
    // which has just shown the button.
    if (CQorvuButton* next = m_buttons[1]) {
        if (GetBattleState()->mode != kBattleModeArmy) {
            next->SetVisible(0);
            EnableButton(next, 0);
        }
    }
}

// Children stay one step above the frame, so they remain on it when the window is brought to the
// front. The plan balloon is not moved along: it has a fixed priority of its own.
void CBtlCommandWindow::SetWindowPriority(uint32_t priority)
{
    CBtlMoveWindow::SetWindowPriority(priority);
    for (CQorvuButton* b : m_buttons) {
        if (b != nullptr) {
            b->SetPriority(priority + 1);
        }
    }
    for (BtlUnitSlot& slot : m_slots) {
        slot.SetPriority(priority + 1);
    }
    for (CBtlButton* tab : m_tabs) {
        if (tab != nullptr) {
            tab->SetPriority(priority + 1);
        }
    }
    m_gauge.SetPriority(priority + 1);
}

// Any plan outside 10 to 19, -1 for none included, gives the empty picture and a disabled button.
// A valid plan always enables the button, so callers that want it barred must do that afterwards.
void CBtlCommandWindow::SetPlanButtonImages(int plan)
{
    CQorvuButton* b = m_buttons[0];
    if (b == nullptr) {
        return;
    }
    if (plan < kFirstBattlePlan || plan > kLastBattlePlan) {
        SetButtonStateImages(b, kNoPlanImage, kNoPlanImage, kNoPlanImage, kNoPlanImage, kNoPlanImage, kNoPlanImage);
        EnableButton(b, 0);
        return;
    }
    // Four images per plan: normal, hover, on, disabled. Plan 12 starts 4 * 2 = 8 images after the
    // first and uses numbers 8 to 11 from there.
    const int base = kFirstPlanImage + 4 * (plan - kFirstBattlePlan);
    SetButtonStateImages(b, base, base + 1, base + 2, base + 2, base + 3, base + 3);
    EnableButton(b, 1);
}

// Draws the balloon once into a surface of its own and leaves it hidden. The old balloon is
// released before the plan is checked, so a call with -1 simply takes it away, as
// GiveCommandWindowsPlans does for the other side.
void CBtlCommandWindow::BuildPlanBalloon(int plan)
{
    m_planBalloon.Release();
    if (plan < kFirstBattlePlan || plan > kLastBattlePlan || m_allocator == nullptr) {
        return;
    }
    if (MakeOwnPart(m_planBalloon, FieldPoint{0, 0}, kPlanBalloonPriority, kPlanBalloonSize, nullptr, m_allocator) ==
        0) {
        return;
    }
    // One bit for each image set that was loaded, so that only those are given back below: with
    // the first and third loaded, held is 1 + 4 = 5. The sets are needed only while drawing, since
    // the balloon keeps the result.
    int held = 0;
    for (int k = 0; k < 3; ++k) {
        held |= LoadImageSet(kPlanBalloonSets[k]) != 0 ? 1 << k : 0;
    }
    CQorvuSurface* s = m_planBalloon.GetOwnSurface();
    const Rect whole{0, 0, kPlanBalloonSize.w, kPlanBalloonSize.h};
    // The pieces are blended over what is there, so the surface has to be cleared first.
    s->FillRect(whole, 0, 0);
    DrawImageFrame(kPlanBalloonFrame, kPlanBalloonFrame + 8, &s, whole, 1, m_allocator, BlitOp::Blend);
    DrawImageFrame(kPlanBalloonRule, kPlanBalloonRule + 2, &s, Rect{10, 23, 154, 8}, 1, m_allocator, BlitOp::Blend);
    CHisakuElement* table = GetHisakuTable();
    const CHisaku* h = table != nullptr ? table->GetHisaku(plan) : nullptr;
    // Without a table or a valid entry the balloon is still made, only without a name; a missing
    // picture below is treated the same way.
    if (h != nullptr && h->IsValid()) {
        PutCanvasText(s, Rect{8, 7, 120, 20}, h->GetName(), 0, m_allocator);
    }
    Rect at;
    if (CQorvuSurface* sheet = FindImageRect(kFirstPlanPicture + plan, &at)) {
        BlitRectAlpha(Rect{10, 33, at.w, at.h}, at, s, sheet, 255, BlitFilter::None, BlitOp::Blend);
    }
    for (int k = 0; k < 3; ++k) {
        if ((held & (1 << k)) != 0) {
            ReleaseImageSet(kPlanBalloonSets[k]);
        }
    }
    ShowPart(m_planBalloon, false);
}

// Does nothing when no balloon was built, which is how an unknown plan stays unknown. The place is
// worked out at each showing because the player can move the window.
void CBtlCommandWindow::ShowPlanBalloon(int on)
{
    if (!IsPartPresent(m_planBalloon)) {
        return;
    }
    if (on != 0 && m_buttons[0] != nullptr) {
        // Above the player's window at the foot of the screen, below the other's at its top.
        const FieldPoint at = m_buttons[0]->GetAbsolutePosition();
        // The balloon is 70 high, so -80 leaves 10 pixels between it and the player's button. The
        // other window's button is 84 high, so +100 leaves 16 pixels below it.
        m_planBalloon.MoveXY(at.x, at.y + (m_playerWindow != 0 ? -80 : 100));
    }
    ShowPart(m_planBalloon, on != 0);
}

int CBtlCommandWindow::IsPlanBalloonShown() const
{
    return IsPartPresent(m_planBalloon) && m_planBalloon.IsVisible() ? 1 : 0;
}

// Redraws the charge into one surface and gives it to the button as looks 4 and 5, the disabled
// ones. It is therefore seen only while the button is disabled.
void CBtlCommandWindow::DrawPlanCharge(int percent)
{
    CQorvuButton* b = m_buttons[0];
    Rect ground;
    CQorvuSurface* groundSheet = FindImageRect(kChargeGround[m_playerWindow != 0 ? 1 : 0], &ground);
    if (b == nullptr || groundSheet == nullptr || m_allocator == nullptr) {
        return;
    }
    if (m_chargeSurface == nullptr) {
        // Made at the first charge, with the size of the ground image, and reused by later calls
        // until ReleaseSprite.
        m_chargeSurface = NewClearSurface(m_allocator, ground.w, ground.h);
        if (m_chargeSurface == nullptr) {
            return;
        }
    }
    const Rect whole{0, 0, m_chargeSurface->Width(), m_chargeSurface->Height()};
    m_chargeSurface->FillRect(whole, 0, 0);
    BlitRectAlpha(Rect{0, 0, ground.w, ground.h}, ground, m_chargeSurface, groundSheet, 255, BlitFilter::None,
                  BlitOp::Copy);
    Rect bar;
    if (CQorvuSurface* barSheet = FindImageRect(kChargeGround[m_playerWindow != 0 ? 1 : 0] + 1, &bar)) {
        // Only the rows between the two rims grow. A bar image 84 rows high has 84 - 14 = 70 of
        // them, so 50 percent gives 35 rows, counted from the top; the division rounds down, so 1
        // percent still draws nothing. Values outside 0 to 100 are clamped, which keeps the copy
        // inside the image.
        const int height = std::clamp(percent, 0, 100) * (bar.h - 2 * kChargeEdge) / 100;
        if (height > 0) {
            BlitRectAlpha(Rect{0, kChargeEdge, bar.w, height}, Rect{bar.x, bar.y + kChargeEdge, bar.w, height},
                          m_chargeSurface, barSheet, 255, BlitFilter::None, BlitOp::Blend);
        }
    }
    SetButtonStateSurface(b, 4, m_chargeSurface, nullptr);
    SetButtonStateSurface(b, 5, m_chargeSurface, nullptr);
    b->Refresh();
}

// Called every frame by Refresh. The player's balloon shows whenever the cursor is over the
// button, the other side's only while its button is disabled, its state since Setup.
void CBtlCommandWindow::FollowPlanHover()
{
    CQorvuButton* b = m_buttons[0];
    if (b == nullptr || !IsPartPresent(m_planBalloon)) {
        return;
    }
    const bool disabled = (b->m_flags & ViewFlags::kEnabled) == 0;
    bool over = false;
    if (IsVisible() && b->IsVisible() && (m_playerWindow != 0 || disabled)) {
        // A disabled button takes no hover: the cursor is looked at itself.
        const CQorvuDisplayManager* display = GetDisplayManager();
        const InputMessage last = display != nullptr ? display->GetLastInput() : InputMessage();
        const FieldPoint at = b->GetAbsolutePosition();
        // The right and bottom edges are excluded: a button at x 100 with a width of 120 takes 100
        // to 219.
        over = last.x >= at.x && last.y >= at.y && last.x < at.x + b->m_w && last.y < at.y + b->m_h;
    }
    // Acts only when the state changes, so the balloon is not moved and shown again on every
    // frame.
    if (over != (IsPlanBalloonShown() != 0)) {
        ShowPlanBalloon(over ? 1 : 0);
    }
}

void CBtlCommandWindow::SetPlanButtonEnabled(int enabled)
{
    EnableButton(m_buttons[0], enabled);
}

// The button is disabled before the plan is asked for, so whatever the request does to the button
// through ShowSecretPlanStarted comes after this and stands.
void CBtlCommandWindow::UsePlanButton()
{
    EnableButton(m_buttons[0], 0);
    ShowPlanBalloon(0);
    BattleState* s = GetBattleState();
    // The same test and order as the Enter key.
    UseSecretPlanByKey(s);
}

// Steps through the pages after the current one, wrapping round and skipping empty ones. The last
// step is the current page itself, so when no other page has units the window stays where it is.
void CBtlCommandWindow::NextPage()
{
    CQorvuButton* next = m_buttons[1];
    if (next == nullptr || (next->m_flags & ViewFlags::kEnabled) == 0) {
        return;
    }
    for (int step = 1; step <= kPages; ++step) {
        const int p = (m_page + step) % kPages;
        if (m_pageCounts[p] > 0) {
            m_page = p;
            break;
        }
    }
    ShowPage();
}

// The slots of all pages exist at once and lie on the same places, so each one off the current
// page must be both hidden and closed to input. Also used when only the visibility changes, as it
// leaves the delegation menu alone.
void CBtlCommandWindow::ShowPageSlots()
{
    if (m_page < 0) {
        return;
    }
    const bool shown = IsVisible();
    for (int i = 0; i < kSlots; ++i) {
        // Slots are stored page after page: with six to a page, slot 8 is the third slot of page
        // 1.
        const bool on = shown && i / kSlotsPerPage == m_page;
        m_slots[i].Show(on ? 1 : 0);
        m_slots[i].SetInputEnabled(on ? 1 : 0);
    }
    if (m_playerWindow != 0) {
        for (CBtlButton* tab : m_tabs) {
            if (tab != nullptr) {
                tab->SetVisible(0);
                tab->SetEnabledLook(0);
            }
        }
        // The tabs were all hidden above; LayoutGroups brings back those in use, and only for an
        // army the player leads.
        if (PlayerArmyOnPage(m_page) != 0) {
            LayoutGroups();
        }
    }
}

// Shows the page and keeps the delegation menu in step with it. For an army that is not the
// player's the menu is given the page too, but its buttons are turned off.
void CBtlCommandWindow::ShowPage()
{
    ShowPageSlots();
    if (m_page < 0) {
        return;
    }
    if (m_playerWindow == 0 || m_delegationMenu == nullptr) {
        return;
    }
    SetDelegationPage(m_delegationMenu, m_side * kPages + m_page);
    if (PlayerArmyOnPage(m_page) != 0) {
        SetDelegationButtons(m_delegationMenu, 1);
        ShowDelegationOfPage(m_delegationMenu);
    } else {
        SetDelegationButtons(m_delegationMenu, 0);
    }
}

int CBtlCommandWindow::IsDelegationButtonOn() const
{
    return m_buttons[2] != nullptr && (m_buttons[2]->m_flags & ViewFlags::kLatched) != 0 ? 1 : 0;
}

// The counterpart of the delegation click in OnEvent, which leaves the button latched and closed
// to input while the menu is open. Both have to be undone before it can be clicked again.
void CBtlCommandWindow::ReleaseDelegationButton()
{
    if (CQorvuButton* d = m_buttons[2]) {
        d->m_flags &= ~(ViewFlags::kLatched | ViewFlags::kPressed);
        d->SetInputEnabled(1);
        d->Refresh();
    }
}

// An id carries the kind in its 0xF00 digit, for faces the page in 0xF0, and the slot in the last
// digit. The three window buttons return early; tabs, tactics and faces go on below, after the
// guidance has seen the click.
void CBtlCommandWindow::OnEvent(ViewEvent& event)
{
    if (event.code != kEventClick) {
        return;
    }
    const BattleState* s = GetBattleState();
    // Every click on either window counts for the double click; only a face's can make one.
    const uint32_t now = host::TimeGetTime();
    if ((event.id & 0xF00) != kFirstFaceId) {
        s_clicks.flag = 0;
        s_clicks.time = now;
    }
    switch (event.id) {
    case kPlanId:
        if (m_playerWindow != 0 && HasPlayerArmy(s)) {
            UsePlanButton();
        }
        return;
    case kNextPageId:
        NextPage();
        return;
    case kDelegationId:
        if (CQorvuButton* d = m_buttons[2]; d != nullptr && m_delegationMenu != nullptr) {
            // Input goes off so that a second click cannot unlatch the button under an open menu;
            // ReleaseDelegationButton turns it on again. ShowPage runs before the menu appears, so
            // it opens on the right army.
            d->SetInputEnabled(0);
            ShowPage();
            m_delegationMenu->SetVisible(1);
            BringBtlWindowToFront(m_delegationMenu);
        }
        return;
    default:
        break;
    }
    const int id = event.id;
    const int kind = id & 0xF00;
    if (m_playerWindow != 0) {
        RunCommandWindowGuidance(GetBattleState(), event.x, event.y);
    }
    if (id >= kFirstTabId && id < kFirstTabId + kGroups) {
        if (m_playerWindow != 0 && PlayerArmyOnPage(m_page) != 0) {
            SelectGroup(id - kFirstTabId, CtrlHeld(), 1);
        }
        return;
    }
    if (kind != kFirstFaceId && kind != kFirstTacticId) {
        return;
    }
    // The page is the current one: the id's nibble only says which slot.
    const int index = m_page * kSlotsPerPage + (id & 0xF);
    if (m_page < 0 || (id & 0xF) >= kSlotsPerPage || m_slots[index].IsEmpty()) {
        return; // an empty slot's id
    }
    CUnitFormation* u = m_slots[index].unit;
    if (kind == kFirstTacticId) {
        if (m_slots[index].CanCommand() != 0) {
            const int32_t unitSlot = u->slot;
            IssueBattleOrder(kOrderUseTactic, &unitSlot, 1, u->side, s->paused);
        }
        return;
    }
    const bool commands = m_slots[index].CanCommand() != 0;
    if (commands) {
        SelectSlotUnit(index, CtrlHeld());
    }
    // Faces in the other side's window move the camera only when the viewer has no army in the
    // battle; otherwise a click there just restarts the click track.
    if (m_playerWindow != 0 || !HasPlayerArmy(s)) {
        if (u == s_clicks.unit && s_clicks.flag != 0 && now - s_clicks.time <= kDoubleClickMs) {
            CameraMove move;
            move.kind = kCameraMoveLockOnUnit;
            move.unitSlot = u->slot;
            move.duration = 1000;
            StartCameraMove(move);
            if (commands) {
                // With Ctrl held, SelectSlotUnit may have just toggled the unit off on this click;
                // the unit the camera goes to should end up selected.
                u->interfaceFlags |= kUiSelected;
            }
            // The camera goes to the unit: no drag of the field goes on from this click.
            GetCameraScroll().dragging = 0;
            GetCameraScroll().dragged = 0;
        } else if (u == s_clicks.unit) {
            s_clicks.flag = 1;
        }
        s_clicks.unit = u;
        s_clicks.time = now;
    } else {
        s_clicks.flag = 0;
        s_clicks.time = now;
    }
}

// Updates both windows when a side's plan starts. The viewer's button is worked out anew whichever
// side it was: it needs an unused plan of its own, an army, and no running kPlanNoCounter on the
// other side.
void ShowSecretPlanStarted(int side)
{
    const BattleState* s = GetBattleState();
    const int viewing = GetViewingSide(s) & 1;
    if (CBtlCommandWindow* w = GetBattleCommandWindow(viewing); w != nullptr && w->m_allocator != nullptr) {
        // Used, or barred while the other side's plan 10 runs.
        const bool open = s->secretPlan[viewing] >= 0 && s->planUsed[viewing] == 0 &&
                          s->activePlan[1 - viewing] != kPlanNoCounter && HasPlayerArmy(s);
        w->SetPlanButtonEnabled(w->IsPlayerWindow() != 0 && open ? 1 : 0);
    }
    // Once the other side has used its plan it is no secret, so its balloon, left out by
    // GiveCommandWindowsPlans, is built now.
    if ((side & 1) != viewing) {
        if (CBtlCommandWindow* w = GetBattleCommandWindow(side & 1); w != nullptr && w->m_allocator != nullptr) {
            w->BuildPlanBalloon(s->secretPlan[side & 1]);
        }
    }
}

void ShowSecretPlanCharge(int side, int percent)
{
    if (CBtlCommandWindow* w = GetBattleCommandWindow(side); w != nullptr && w->m_allocator != nullptr) {
        w->DrawPlanCharge(percent);
    }
}

// The sound is played for either side. The rest matters only when the opponent's kPlanNoCounter
// ends with no direction running: the viewer's button is then opened again if the plan is still
// unused.
void ShowSecretPlanEnded(int side, int plan)
{
    PlayBattleSoundById(kPlanEndSound);
    const BattleState* s = GetBattleState();
    const int viewing = GetViewingSide(s) & 1;
    if (plan != kPlanNoCounter || (side & 1) == viewing || GetRunningDirectionKind() != -1) {
        return;
    }
    // The other side's plan 10 no longer bars the viewer's own.
    CBtlCommandWindow* w = GetBattleCommandWindow(viewing);
    if (w != nullptr && w->m_allocator != nullptr && w->IsPlayerWindow() != 0 && HasPlayerArmy(s) &&
        s->secretPlan[viewing] >= 0 && s->planUsed[viewing] == 0) {
        w->SetPlanButtonEnabled(1);
    }
}

// Gives made windows their plans after the fact. The button is disabled for a viewer without an
// army after its images are set, because setting them enables it.
void GiveCommandWindowsPlans()
{
    const BattleState* s = GetBattleState();
    for (int side = 0; side < 2; ++side) {
        CBtlCommandWindow* w = GetBattleCommandWindow(side);
        if (w->m_allocator == nullptr) {
            continue;
        }
        if (w->IsPlayerWindow() != 0) {
            w->SetPlanButtonImages(s->secretPlan[side]);
            if (!HasPlayerArmy(s)) {
                w->SetPlanButtonEnabled(0);
            }
            w->BuildPlanBalloon(s->secretPlan[side]);
        } else {
            // The other side's plan is not known until it is used.
            w->BuildPlanBalloon(-1);
        }
    }
}

// The click track belongs to neither window and is not cleared when one is released, so the unit
// it points to is forgotten here.
void ResetCommandWindowClicks()
{
    s_clicks = ClickTrack();
}

// Places are 58 pixels apart, relative to the window: position 2 is at x 2 * 58 + 118 = 234 in the
// player's layout and at 218 in the other.
FieldPoint CBtlCommandWindow::GetSlotPosition(int position) const
{
    return m_playerWindow != 0 ? FieldPoint{58 * position + 118, 19} : FieldPoint{58 * position + 102, 4};
}

// Hands out slots in the order of the side's unit list. In an army the player leads every unit
// starts as a group of its own, numbered like its position; all others have group -1 and no tabs.
void CBtlCommandWindow::BuildUnitSlots(ovgl::IMemoryAllocator* allocator)
{
    for (OrderPair& o : m_order) {
        o = OrderPair();
    }
    for (int& c : m_pageCounts) {
        c = 0;
    }
    for (PooledNode* n = GetSideUnitList(m_side)->First(); n != nullptr; n = n->next) {
        auto* u = static_cast<CUnitFormation*>(n->object);
        // The remainder of a negative army number can be negative; such a unit belongs to no page
        // and is skipped below before the value is used as an index.
        const int page = u->armyNumber % kPages;
        if (!u->IsInUse() || page < 0) {
            continue;
        }
        // The page's count doubles as its next free slot. The third unit on page 1 gets s = 2 and,
        // with six slots to a page, index 8 and the face id kFirstFaceId + 18.
        const int s = m_pageCounts[page];
        if (s >= kSlotsPerPage) {
            LogLine("battle: an army has more than six units; the window shows six\n");
            continue;
        }
        // The face id's page nibble names the page, as every reader of the id takes it.
        const int32_t faceId = kFirstFaceId + 16 * page + s;
        const FieldPoint at = GetSlotPosition(s);
        const int index = page * kSlotsPerPage + s;
        m_slots[index].Create(u, m_playerWindow, faceId, allocator, this, at.x, at.y);
        m_order[index].position = s;
        m_order[index].group = m_playerWindow != 0 && PlayerArmyOnPage(page) != 0 ? s : -1;
        ++m_pageCounts[page];
    }
    if (m_playerWindow != 0) {
        CreateTabs(allocator);
    }
}

// Each tab is made wide enough for a full page, 58 * 6 + 6 = 354 pixels, because any group may
// grow to that; DrawGroupFrame then narrows what is used. Tabs start hidden and wait for
// LayoutGroups.
void CBtlCommandWindow::CreateTabs(ovgl::IMemoryAllocator* allocator)
{
    for (int g = 0; g < kGroups; ++g) {
        CBtlButton* tab = NewViewObject<CBtlButton>(allocator);
        const FieldPoint at = GetSlotPosition(g);
        if (tab != nullptr &&
            tab->Create(kFirstTabId + g, Rect{at.x - 4, at.y - 23, kTabMaxWidth, kTabHeight}, this, allocator) == 0) {
            tab->ReleaseSprite();
            DeleteViewObject(allocator, tab);
        }
        m_tabs[g] = tab;
        if (tab != nullptr) {
            DrawGroupFrame(g, 1);
            tab->SetVisible(0);
            tab->SetEnabledLook(0);
        }
    }
}

// Builds the frame from a left end of 32 pixels, a middle piece of 58 for each member after the
// first, and a right end of 32. For three members that is 32 + 2 * 58 + 32 = 180, the same as 58 *
// 3 + 6.
void CBtlCommandWindow::DrawGroupFrame(int group, int members)
{
    CBtlButton* tab = GetTab(group);
    if (tab == nullptr || members < 1) {
        return;
    }
    const int w = 58 * members + 6;
    // Normal, hover, on, on with hover, disabled, disabled with hover.
    constexpr int kLookRows[6] = {0, 1, 2, 2, 0, 0};
    for (int k = 0; k < CQorvuButton::kStateCount; ++k) {
        CQorvuSurface* look = tab->StateSurface(k);
        if (look == nullptr) {
            continue;
        }
        // The surface is reused, and a group that has shrunk would otherwise keep the end of its
        // wider frame.
        look->Clear();
        Rect image;
        CQorvuSurface* sheet = FindImageRect(kGroupFrameImage + kLookRows[k], &image);
        if (sheet != nullptr) {
            const auto piece = [&](int srcX, int width, int dstX) {
                BlitRectAlpha(Rect{dstX, 0, width, kTabHeight}, Rect{image.x + srcX, image.y, width, kTabHeight}, look,
                              sheet, 255, BlitFilter::None, BlitOp::Copy);
            };
            piece(0, 32, 0);
            for (int m = 0; m + 1 < members; ++m) {
                piece(32, 58, 32 + 58 * m);
            }
            piece(90, 32, 32 + 58 * (members - 1));
        }
        Rect labels;
        CQorvuSurface* labelSheet = FindImageRect(kGroupLabelImage, &labels);
        if (labelSheet != nullptr) {
            // Labels lie side by side, 20 pixels each, so group 2 takes the one that starts at 40.
            BlitRectAlpha(Rect{10, 4, 20, 16}, Rect{labels.x + 20 * group, labels.y, 20, 16}, look, labelSheet, 255,
                          BlitFilter::None, BlitOp::Blend);
        }
        // The surface keeps its full width; this rectangle and the resize below limit the tab to
        // the width in use.
        tab->m_stateRects[k] = Rect{0, 0, w, kTabHeight};
    }
    tab->ResizeWH(w, kTabHeight);
    tab->Refresh();
}

// Positions change when faces are dragged but slot indices do not, so the slot has to be searched
// for. Returns an index into m_slots, not a place on the page, or -1 for an empty position.
int CBtlCommandWindow::SlotAtPosition(int position) const
{
    if (m_page < 0) {
        return -1;
    }
    for (int s = 0; s < kSlotsPerPage; ++s) {
        const int i = m_page * kSlotsPerPage + s;
        if (!m_slots[i].IsEmpty() && m_order[i].position == position) {
            return i;
        }
    }
    return -1;
}

// Applies m_order to the screen; to be called after any change to positions or groups. Slots of
// every page are moved, but tabs are laid out only for the current one. It relies on the members
// of a group standing next to each other.
void CBtlCommandWindow::LayoutGroups()
{
    for (int i = 0; i < kSlots; ++i) {
        if (!m_slots[i].IsEmpty() && m_order[i].position >= 0) {
            const FieldPoint at = GetSlotPosition(m_order[i].position);
            m_slots[i].MoveTo(at.x, at.y);
        }
    }
    if (m_playerWindow == 0 || m_page < 0) {
        return;
    }
    for (CBtlButton* tab : m_tabs) {
        if (tab != nullptr) {
            tab->SetVisible(0);
            tab->SetEnabledLook(0);
        }
    }
    if (PlayerArmyOnPage(m_page) == 0) {
        return;
    }
    int members[kGroups] = {};
    for (int s = 0; s < kSlotsPerPage; ++s) {
        const int i = m_page * kSlotsPerPage + s;
        if (!m_slots[i].IsEmpty() && unsigned(m_order[i].group) < unsigned(kGroups)) {
            ++members[m_order[i].group];
        }
    }
    // Jumps from group to group. With groups 0, 0, 1 at positions 0 to 2, tab 0 is drawn two wide
    // at position 0, p goes to 2, and tab 1 is drawn one wide there.
    for (int p = 0; p < m_pageCounts[m_page];) {
        const int i = SlotAtPosition(p);
        if (i < 0) {
            ++p;
            continue;
        }
        const int g = m_order[i].group;
        // At least 1 even for a slot without a valid group, so that the loop always moves on.
        const int n = unsigned(g) < unsigned(kGroups) && members[g] > 0 ? members[g] : 1;
        if (CBtlButton* tab = GetTab(g)) {
            const FieldPoint at = GetSlotPosition(p);
            DrawGroupFrame(g, n);
            // The same offset from the first member's face that CreateTabs uses: 4 to the left and
            // 23 up.
            tab->MoveXY(at.x - 4, at.y - 23);
            tab->SetVisible(IsVisible() ? 1 : 0);
            tab->SetEnabledLook(1);
        }
        p += n;
    }
}

// Moves slot i directly before or after slot j, both on the same page, and shifts those between
// them by one, so positions stay without gaps or repeats. From 4 to after 1: 2 and 3 become 3 and
// 4, and i gets 2. Groups are not changed here; callers set them so that members stay together.
void CBtlCommandWindow::MoveSlotInOrder(int i, int j, int after)
{
    const int a = m_order[i].position;
    const int b = m_order[j].position;
    if (a == b || a < 0 || b < 0) {
        return;
    }
    const int page = i / kSlotsPerPage;
    const int step = b <= a ? 1 : -1;
    for (int s = 0; s < kSlotsPerPage; ++s) {
        OrderPair& o = m_order[page * kSlotsPerPage + s];
        if (!m_slots[page * kSlotsPerPage + s].IsEmpty() && o.position > std::min(a, b) &&
            o.position < std::max(a, b)) {
            o.position += step;
        }
    }
    if (b < a) {
        if (after != 0) {
            m_order[i].position = b + 1;
        } else {
            // Placed before j, slot i takes j's position and j moves one towards the place that i
            // left.
            m_order[j].position = b + 1;
            m_order[i].position = b;
        }
    } else {
        if (after == 0) {
            m_order[i].position = b - 1;
        } else {
            m_order[j].position = b - 1;
            m_order[i].position = b;
        }
    }
}

// Returns the slot index for DropSlot, or -1 with face and grab untouched when the button is not
// the face of a unit the player can command. The face surface still belongs to the slot.
int CBtlCommandWindow::BeginSlotDrag(CView* button, int32_t cursorX, int32_t cursorY, CQorvuSurface** face,
                                     FieldPoint* grab)
{
    if (button == nullptr || (button->m_id & 0xF00) != kFirstFaceId || m_page < 0) {
        return -1;
    }
    const int index = m_page * kSlotsPerPage + (button->m_id & 0xF);
    if ((button->m_id & 0xF) >= kSlotsPerPage || m_slots[index].IsEmpty() || m_slots[index].CanCommand() == 0) {
        return -1;
    }
    const FieldPoint at = GetAbsolutePosition();
    *face = m_slots[index].faceSurface;
    *grab = FieldPoint{cursorX - (at.x + button->m_x), cursorY - (at.y + button->m_y)};
    return index;
}

// Returns the first group number that no unit on the page has, or -1 when all are taken.
int CBtlCommandWindow::LowestEmptyGroup(int page) const
{
    for (int g = 0; g < kGroups; ++g) {
        bool used = false;
        for (int s = 0; s < kSlotsPerPage; ++s) {
            const int i = page * kSlotsPerPage + s;
            used = used || (!m_slots[i].IsEmpty() && m_order[i].group == g);
        }
        if (!used) {
            return g;
        }
    }
    return -1;
}

// Returns an index into m_slots, -1 for a page without units.
int CBtlCommandWindow::LastPositionSlot(int page) const
{
    int best = -1;
    for (int s = 0; s < kSlotsPerPage; ++s) {
        const int i = page * kSlotsPerPage + s;
        if (!m_slots[i].IsEmpty() && (best < 0 || m_order[i].position > m_order[best].position)) {
            best = i;
        }
    }
    return best;
}

// Dropped on a face, the unit joins that face's group; dropped anywhere else, it leaves its group
// and becomes a new one at the end of the row. A slot from a page that is no longer shown is
// ignored.
void CBtlCommandWindow::DropSlot(int slot, int32_t cursorX, int32_t cursorY)
{
    if (unsigned(slot) >= unsigned(kSlots) || m_slots[slot].IsEmpty() || slot / kSlotsPerPage != m_page) {
        return;
    }
    const FieldPoint at = GetAbsolutePosition();
    for (int s = 0; s < kSlotsPerPage; ++s) {
        const int i = m_page * kSlotsPerPage + s;
        // The dragged slot's own place is a hit too: let go there, it stays in its group.
        if (m_slots[i].IsEmpty() || m_order[i].position < 0) {
            continue;
        }
        const FieldPoint p = GetSlotPosition(m_order[i].position);
        const int left = at.x + p.x;
        const int top = at.y + p.y;
        // Both edges are excluded, so a face takes offsets 1 to 56 across and 1 to 58 down; the
        // gap to the next face counts as outside.
        if (cursorX > left && cursorX < left + 57 && cursorY > top && cursorY < top + 59) {
            m_order[slot].group = m_order[i].group;
            // The drop goes after the face when the cursor is more than 24 pixels into it, before
            // it otherwise. On the dragged slot's own face both positions are equal and nothing
            // moves.
            MoveSlotInOrder(slot, i, cursorX > left + 24 ? 1 : 0);
            LayoutGroups();
            return;
        }
    }
    int others = 0;
    for (int s = 0; s < kSlotsPerPage; ++s) {
        const int i = m_page * kSlotsPerPage + s;
        others += i != slot && !m_slots[i].IsEmpty() && m_order[i].group == m_order[slot].group ? 1 : 0;
    }
    if (others == 0) {
        return; // alone in its group: it stays where it is
    }
    m_order[slot].group = LowestEmptyGroup(m_page);
    const int last = LastPositionSlot(m_page);
    if (last >= 0 && last != slot) {
        // Moving to the end closes the gap in the old group, whose members must stay side by side
        // for LayoutGroups.
        MoveSlotInOrder(slot, last, 1);
    }
    LayoutGroups();
}

// With Ctrl only this unit is toggled. Without it the whole selection is cleared and this unit,
// selected before or not, ends up as the only one; if it cannot be commanded, nothing stays
// selected. kUiPendingSelection carries the choice past the clearing, and the last loop turns it
// into kUiSelected.
void CBtlCommandWindow::SelectSlotUnit(int slot, int ctrl)
{
    CUnitFormation* u = m_slots[slot].unit;
    if (u == nullptr) {
        return;
    }
    if ((u->interfaceFlags & kUiPlayerControlled) != 0 && (u->flags & (kUnitLeaderOnly | kUnitOutOfBattle)) == 0) {
        if ((u->interfaceFlags & kUiSelected) != 0) {
            u->interfaceFlags &= ~kUiSelected;
        } else {
            u->interfaceFlags |= kUiPendingSelection;
        }
    }
    if (ctrl == 0) {
        for (PooledNode* n = GetBattleUnitManager()->allUnits.First(); n != nullptr; n = n->next) {
            static_cast<CUnitFormation*>(n->object)->interfaceFlags &= ~kUiSelected;
        }
        if ((u->interfaceFlags & kUiPlayerControlled) != 0 && (u->flags & (kUnitLeaderOnly | kUnitOutOfBattle)) == 0) {
            u->interfaceFlags |= kUiPendingSelection;
        }
    }
    for (PooledNode* n = GetBattleUnitManager()->allUnits.First(); n != nullptr; n = n->next) {
        auto* v = static_cast<CUnitFormation*>(n->object);
        if ((v->interfaceFlags & kUiPendingSelection) != 0 && (v->flags & kUnitLeaderOnly) == 0) {
            v->interfaceFlags = (v->interfaceFlags & ~kUiPendingSelection) | kUiSelected;
        }
    }
    // A new selection starts without the waypoints the last one left unused.
    DropUnusedWaypoints(GetBattleUnitManager());
}

// Without Ctrl the other units on this page are deselected; units on other pages are not touched.
// Returns 1 when at least one unit was newly selected.
int CBtlCommandWindow::SelectGroup(int group, int ctrl, int fromTab)
{
    if (m_page < 0 || PlayerArmyOnPage(m_page) == 0) {
        return 0;
    }
    int added = 0;
    for (int s = 0; s < kSlotsPerPage; ++s) {
        const int i = m_page * kSlotsPerPage + s;
        CUnitFormation* u = m_slots[i].unit;
        if (u == nullptr) {
            continue;
        }
        const bool free =
            (u->interfaceFlags & kUiPlayerControlled) != 0 && (u->flags & (kUnitLeaderOnly | kUnitOutOfBattle)) == 0;
        if (m_order[i].group == group && free) {
            // Counted before the flag is set: zero at the end means that every available member
            // was selected already.
            added += (u->interfaceFlags & kUiSelected) == 0 ? 1 : 0;
            u->interfaceFlags |= kUiSelected;
        } else if (ctrl == 0) {
            u->interfaceFlags &= ~kUiSelected;
        }
    }
    if (added == 0 && fromTab != 0) {
        // A second click on a selected group clears it.
        for (int s = 0; s < kSlotsPerPage; ++s) {
            const int i = m_page * kSlotsPerPage + s;
            if (m_slots[i].unit != nullptr && m_order[i].group == group) {
                m_slots[i].unit->interfaceFlags &= ~kUiSelected;
            }
        }
    }
    return added != 0 ? 1 : 0;
}

// Passes 0 for fromTab, so pressing the key again keeps the group selected where a second click on
// its tab would clear it.
void CBtlCommandWindow::SelectGroupByKey(int group)
{
    SelectGroup(group, CtrlHeld(), 0);
}

// Puts the selected units of the page into the group, right behind its last member. The group
// number must be below the page's unit count: with three units only 0 to 2 are accepted.
void CBtlCommandWindow::AssignSelectionToGroup(int group)
{
    if (m_page < 0 || PlayerArmyOnPage(m_page) == 0 || group >= m_pageCounts[m_page] || group < 0) {
        return;
    }
    int anchor = -1;
    for (int s = 0; s < kSlotsPerPage; ++s) {
        const int i = m_page * kSlotsPerPage + s;
        if (!m_slots[i].IsEmpty() && m_order[i].group == group &&
            (anchor < 0 || m_order[i].position > m_order[anchor].position)) {
            anchor = i;
        }
    }
    for (int s = 0; s < kSlotsPerPage; ++s) {
        const int i = m_page * kSlotsPerPage + s;
        CUnitFormation* u = m_slots[i].unit;
        if (u == nullptr || (u->interfaceFlags & kUiSelected) == 0 || m_order[i].group == group) {
            continue;
        }
        // An empty group has no member to stand behind, so its first unit goes to the end of the
        // row and the next ones follow it.
        if (anchor < 0) {
            m_order[i].group = group;
            const int last = LastPositionSlot(m_page);
            if (last >= 0 && last != i) {
                MoveSlotInOrder(i, last, 1);
            }
        } else {
            m_order[i].group = group;
            MoveSlotInOrder(i, anchor, 1);
        }
        // Each unit becomes the anchor for the next. In the row A B C D with A and C sent to B's
        // group, A goes behind B and C behind A, which gives B A C D.
        anchor = i;
    }
    LayoutGroups();
}

// The key counts places as they are seen on the page, so after a drag it goes with the position
// and not with the slot index.
void CBtlCommandWindow::UseTacticByKey(int position)
{
    const int i = SlotAtPosition(position);
    if (i < 0 || m_slots[i].CanCommand() == 0 || CanUseTactic(*m_slots[i].unit) == 0) {
        return;
    }
    const int32_t unitSlot = m_slots[i].unit->slot;
    IssueBattleOrder(kOrderUseTactic, &unitSlot, 1, m_slots[i].unit->side, GetBattleState()->paused);
}

// Searches every page, not only the one shown; unitSlot is the unit's own number in the battle,
// not an index into m_slots.
CQorvuSurface* CBtlCommandWindow::FindFaceSurfaceOfUnit(int unitSlot) const
{
    for (const BtlUnitSlot& slot : m_slots) {
        if (slot.unit != nullptr && slot.unit->slot == unitSlot) {
            return slot.faceSurface;
        }
    }
    return nullptr;
}

void CBtlCommandWindow::RefreshStatusIcons()
{
    for (BtlUnitSlot& slot : m_slots) {
        slot.RefreshKindIcon();
    }
}

// On a page the player arranges, the units behind move up one and keep their groups: without
// position 1, positions 2 and 3 become 1 and 2. On other pages the gap and the count are left to
// CompactPage, which Refresh runs afterwards.
void CBtlCommandWindow::RemoveSlot(int index)
{
    const int page = index / kSlotsPerPage;
    const int removed = m_order[index].position;
    // Compared before the release, which empties the slot.
    if (m_hovered == m_slots[index].unit) {
        ClearHover();
    }
    m_slots[index].Release();
    if (m_playerWindow != 0 && PlayerArmyOnPage(page) != 0) {
        --m_pageCounts[page];
        for (int s = 0; s < kSlotsPerPage; ++s) {
            OrderPair& o = m_order[page * kSlotsPerPage + s];
            if (o.position > removed) {
                --o.position;
            }
        }
    }
    m_order[index] = OrderPair();
}

// Renumbers the page in slot order, so positions 0, 2, 3 become 0, 1, 2, and counts its units
// again. It would undo an order made by dragging, so Refresh keeps it away from the pages the
// player arranges.
void CBtlCommandWindow::CompactPage(int page)
{
    int k = 0;
    for (int s = 0; s < kSlotsPerPage; ++s) {
        const int i = page * kSlotsPerPage + s;
        if (m_slots[i].IsEmpty()) {
            continue;
        }
        if (m_order[i].position != k) {
            m_order[i].position = k;
            const FieldPoint at = GetSlotPosition(k);
            m_slots[i].MoveTo(at.x, at.y);
        }
        ++k;
    }
    m_pageCounts[page] = k;
}

// Turns away from a page whose last unit is gone and disables the button once fewer than two pages
// have units. A button that is already disabled ends the method, so the last change of page has to
// happen in the same call that disables it.
void CBtlCommandWindow::FollowNonEmptyPage()
{
    CQorvuButton* next = m_buttons[1];
    if (next == nullptr || (next->m_flags & ViewFlags::kEnabled) == 0) {
        return;
    }
    int filled = 0;
    int last = -1;
    for (int step = 1; step <= kPages; ++step) {
        // The current page is the last one looked at, so last names it while it still has units,
        // and otherwise the filled page furthest along the walk.
        const int p = (m_page + step) % kPages;
        if (m_pageCounts[p] > 0) {
            ++filled;
            last = p;
        }
    }
    EnableButton(next, filled > 1 ? 1 : 0);
    if (m_pageCounts[m_page] <= 0 && last >= 0) {
        m_page = last;
        ShowPage();
    }
}

// Both windows share the unit manager's focus. It is cleared only when this window has a hovered
// unit of its own, so a window without the cursor does not wipe what the other has set each frame.
void CBtlCommandWindow::ClearHover()
{
    BattleUnitManager* m = GetBattleUnitManager();
    if (m_hovered != nullptr) {
        m_hovered->interfaceFlags &= ~kUiHovered;
        if (m->units != nullptr) {
            for (PooledNode* n = m->allUnits.First(); n != nullptr; n = n->next) {
                static_cast<CUnitFormation*>(n->object)->flags &= ~uint32_t(kUnitTargetedByFocus);
            }
        }
        m->focusedUnit = nullptr;
        m->focusedTarget = nullptr;
        m->hoveredUnit = nullptr;
    }
    m_hovered = nullptr;
}

// Takes the unit whose face or tactic button is under the cursor and publishes it with its target
// in the unit manager. Only the tactic button also sets hoveredUnit.
void CBtlCommandWindow::HighlightHovered()
{
    CView* hovered = nullptr;
    const CQorvuDisplayManager* display = GetDisplayManager();
    const InputMessage last = display != nullptr ? display->GetLastInput() : InputMessage();
    const FieldPoint cursor{last.x, last.y};
    for (int s = 0; s < kSlotsPerPage && m_page >= 0; ++s) {
        BtlUnitSlot& slot = m_slots[m_page * kSlotsPerPage + s];
        for (CView* b : {static_cast<CView*>(slot.faceButton), static_cast<CView*>(slot.tacticButton)}) {
            // The hover flag alone can outlive the cursor when no other view takes the leave.
            if (b != nullptr && (b->m_flags & ViewFlags::kHovered) != 0 && b->IsVisible() &&
                b->ContainsPoint(cursor) != 0) {
                hovered = b;
                if (m_hovered != slot.unit) {
                    // ClearHover sets m_hovered to null, so it has to run before the new unit is
                    // stored.
                    ClearHover();
                    m_hovered = slot.unit;
                }
                if (b == slot.tacticButton) {
                    GetBattleUnitManager()->hoveredUnit = slot.unit;
                }
            }
        }
    }
    if (hovered == nullptr) {
        ClearHover();
        return;
    }
    BattleUnitManager* m = GetBattleUnitManager();
    // The target may have changed since the last frame, so the old mark is taken off every unit
    // before the current target gets it.
    for (PooledNode* n = m->allUnits.First(); n != nullptr; n = n->next) {
        static_cast<CUnitFormation*>(n->object)->flags &= ~uint32_t(kUnitTargetedByFocus);
    }
    m_hovered->interfaceFlags |= kUiHovered;
    m->focusedUnit = m_hovered;
    // What its action is aimed at, a unit still in the battle or a map object; none else.
    IBtlFocusableObj* target = m_hovered->target;
    m->focusedTarget = nullptr;
    if (target != nullptr && target->GetKind() == kBtlObjUnit) {
        auto* unit = static_cast<CUnitFormation*>(target);
        if (unit->IsActive()) {
            unit->flags |= kUnitTargetedByFocus;
            m->focusedTarget = unit;
        }
    } else if (target != nullptr) {
        m->focusedTarget = target;
    }
}

// The order of the steps matters: lost units are removed first, then positions are closed up, the
// page is changed if it became empty, and only then is the cursor tested against what is left.
void CBtlCommandWindow::Refresh(int32_t frameTime)
{
    if (m_allocator == nullptr) {
        return;
    }
    const BattleState* s = GetBattleState();
    bool removedOnPlayerPage = false;
    for (int i = 0; i < kSlots; ++i) {
        BtlUnitSlot& slot = m_slots[i];
        if (slot.IsEmpty()) {
            continue;
        }
        CUnitFormation& u = *slot.unit;
        const int page = i / kSlotsPerPage;
        if ((u.flags & kUnitFateMask) != 0) {
            // Only a loss on the page that is shown calls for new tabs; they are laid out once,
            // after the loop, however many units went.
            removedOnPlayerPage = removedOnPlayerPage || (page == m_page && PlayerArmyOnPage(page) != 0);
            // The loop can go on after this, since other slots keep their index and only their
            // positions change.
            RemoveSlot(i);
            continue;
        }
        const bool free = (u.flags & (kUnitLeaderOnly | kUnitOutOfBattle)) == 0;
        if (slot.CanCommand() != 0) {
            const bool selected = (u.interfaceFlags & kUiSelected) != 0;
            if (slot.faceButton != nullptr) {
                slot.faceButton->SetEnabledLook(selected || free ? 1 : 0);
            }
            slot.ShowSelectionFrame(selected ? 1 : 0);
        } else if (slot.faceButton != nullptr) {
            // Units the player cannot command look enabled only on the current page and only while
            // they are still free to act.
            slot.faceButton->SetEnabledLook(free && page == m_page ? 1 : 0);
        }
        slot.Refresh(frameTime);
    }
    for (int p = 0; p < kPages; ++p) {
        if (m_playerWindow == 0 || PlayerArmyOnPage(p) == 0) {
            CompactPage(p);
        }
    }
    if (removedOnPlayerPage && HasPlayerArmy(s)) {
        LayoutGroups();
    }
    FollowNonEmptyPage();
    HighlightHovered();
    FollowPlanHover();
    const int side = m_playerWindow != 0 ? GetViewingSide(s) : GetOtherSide(s);
    if (m_page >= 0) {
        // The gauges are kept by army number, side * kPages + page, in tenths of the points shown:
        // 437 gives 43.
        m_gauge.SetTacticPoints(s->gauges[size_t((side & 1) * kPages + m_page)] / 10);
    }
    m_gauge.Animate(frameTime);
}
