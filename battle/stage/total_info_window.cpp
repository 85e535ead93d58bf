/*
 * Draws the battle panel that compares two armies by name, bar, total and reserve, along with the
 * time left and the speed and pause buttons. Setup stores pointers to the caller's counters and
 * builds the child views, and Update re-reads those counters on every call. Clicks arrive in
 * OnEvent, which changes the shared battle state and then calls RefreshSpeedButtons. That call
 * passes through SetVisible, where the buttons matching the current state are picked, and ends in
 * Update(0). A null m_allocator marks the window as not set up and turns these paths into near
 * no-ops.
 */
#include "battle/stage/total_info_window.h"

#include <algorithm>

#include "battle/sim/battle_setup.h"
#include "battle/sim/battle_state.h"
#include "battle/sim/battle_withdrawal.h"
#include "battle/sim/map/battle_grid.h"
#include "battle/sim/map/map_objects.h"
#include "battle/sim/units_tick.h"
#include "battle/stage/battle_scene.h"
#include "blit/surface.h"
#include "ui/draw/draw_utils.h"
#include "ui/image/image_set_cache.h"
#include "ui/sprite/sprite_manager.h"
#include "ui/view/view_event.h"
#include "ui/view/view_objects.h"

namespace {

CBtlTotalInfoWindow s_window;

constexpr int kNumberStrip = 7;
constexpr int kTimeStrip = 8;
constexpr uint32_t kNeutral = 0x40404040;
constexpr int kBarLength = 174;

struct Row {
    // Offsets inside the window: number places the digits drawn by the gauge beside its bar, while
    // reserve places a separate NumberDisplay.
    FieldPoint name, bar, number, reserve;
    int barImage;
};
// The viewing side's row is the lower one.
constexpr Row kRows[2] = {
    {{145, 77}, {216, 60}, {278, 60}, {310, 80}, 2811},
    {{145, 35}, {216, 18}, {278, 18}, {310, 38}, 2813},
};

struct ButtonLooks {
    int images[6];
    FieldPoint at;
};
// Indexed by state: 0 while paused, otherwise 1 + speed. All four sit at the same spot, so no more
// than one may be visible at a time.
constexpr ButtonLooks kSpeedStates[4] = {
    {{2596, 2597, 2598, 2598, 2596, 2596}, {26, 18}}, // paused
    {{2619, 2620, 2621, 2621, 2619, 2619}, {26, 18}},
    {{2604, 2605, 2606, 2606, 2604, 2604}, {26, 18}},
    {{2622, 2623, 2624, 2624, 2622, 2622}, {26, 18}},
};
constexpr ButtonLooks kFaster = {{2611, 2612, 2613, 2613, 2614, 2614}, {91, 83}};
constexpr ButtonLooks kSlower = {{2600, 2601, 2602, 2602, 2603, 2603}, {9, 83}};
constexpr ButtonLooks kPauseLooks = {{2615, 2616, 2617, 2617, 2618, 2618}, {50, 110}};

// The button takes its size from its first image, so that image must exist; if it can't be found
// the result is null.
CBtlButton* MakeButton(const ButtonLooks& looks, int32_t id, CView* parent, ovgl::IMemoryAllocator* allocator)
{
    Rect first;
    if (FindImageRect(looks.images[0], &first) == nullptr) {
        return nullptr;
    }
    CBtlButton* b = NewViewObject<CBtlButton>(allocator);
    if (b != nullptr && CreateBtlImageButton(b, 0x501, Rect{looks.at.x, looks.at.y, first.w, first.h}, id, parent,
                                             allocator, looks.images) == 0) {
        b->ReleaseSprite();
        DeleteViewObject(allocator, b);
    }
    return b;
}

void ReleaseButton(CBtlButton*& b, ovgl::IMemoryAllocator* allocator)
{
    if (b != nullptr) {
        b->ReleaseSprite();
        DeleteViewObject(allocator, b);
    }
    b = nullptr;
}

// A hidden button never accepts input, whatever the input argument says. Null is allowed because
// some buttons exist only in army mode.
void ShowButton(CBtlButton* b, int on, int input)
{
    if (b != nullptr) {
        b->SetVisible(on);
        b->SetInputEnabled(on != 0 && input != 0 ? 1 : 0);
    }
}

// A counter pointer that is not set reads as 0.
int32_t ValueOf(const int32_t* p)
{
    return p != nullptr ? *p : 0;
}

} // namespace

CBtlTotalInfoWindow* GetBattleTotalWindow()
{
    return &s_window;
}

FieldPoint GetTotalWindowPosition(int w, int h)
{
    // The 2.5% margin applies only when both dimensions are large enough: 1920x1080 gives (48,
    // 27), 1280x720 gives (32, 18), and 1280x700 gives (0, 0).
    const bool margins = w >= 1280 && h >= 720;
    return FieldPoint{margins ? w * 25 / 1000 : 0, margins ? h * 25 / 1000 : 0};
}

CBtlTotalInfoWindow::CBtlTotalInfoWindow() = default;

CBtlTotalInfoWindow::~CBtlTotalInfoWindow() = default;

// Turns a pulse position into a level from 16 to 64, following two joined parabolas. With maximum
// 1000, whole is 500000. Rising gives 40 at value 0, 64 at 500 and 40 at 1000; falling back gives
// 40, 16 at 500, and 40 again. The halves meet at 40, so changing direction causes no jump. This
// holds while value stays within 0..maximum.
int CBtlTotalInfoWindow::AttackPulseLevel(const PulseCounter& pulse)
{
    const int64_t m = pulse.maximum;
    // 64-bit arithmetic keeps the squares from overflowing, and the floor of 1 avoids dividing by
    // zero when maximum is 0 or 1.
    int64_t whole = m * m / 2;
    if (whole < 1) {
        whole = 1;
    }
    const int64_t d = int64_t(pulse.value) - m / 2;
    const int64_t a = pulse.rising != 0 ? whole - d * d : d * d;
    return int(16 + a * 48 / whole);
}

// Returns 1 on success and 0 on failure. The five counters are kept as pointers, not copied, so
// they must stay alive until ReleaseSprite. A failure part way leaves the pieces already built in
// place, and ReleaseSprite takes them down.
int CBtlTotalInfoWindow::Setup(const FieldPoint& position, const int32_t* viewingReserve, const int32_t* otherReserve,
                               const int32_t* viewingTotal, const int32_t* otherTotal, const int32_t* timeLeft,
                               ovgl::IMemoryAllocator* allocator)
{
    if (viewingReserve == nullptr || otherReserve == nullptr || viewingTotal == nullptr || otherTotal == nullptr ||
        timeLeft == nullptr || allocator == nullptr) {
        return 0;
    }
    const BattleState* s = GetBattleState();
    // Stored before Create because the mode picks the frame image, and later decides whether the
    // buttons can be used.
    m_mode = s->mode;
    if (Create(position, allocator, m_mode == kBattleModeArmy ? kFrameImage : kOtherModeFrameImage) == 0 ||
        m_sprite == nullptr) {
        return 0;
    }
    m_values[0] = viewingReserve;
    m_values[1] = otherReserve;
    m_values[2] = timeLeft;
    m_values[3] = viewingTotal;
    m_values[4] = otherTotal;
    // Both bars share this scale, so their lengths can be compared. It is fixed here from the
    // starting totals, for example 12000 for 12000 against 9000, and is at least 1 even when both
    // are 0.
    m_maximum = std::max({*viewingTotal, *otherTotal, int32_t(1)});
    for (int r = 0; r < 2; ++r) {
        CQorvuSurface* surface = NewSurface(allocator);
        if (surface == nullptr || !surface->Create(140, 20, allocator)) {
            DeleteSurface(surface);
            return 0;
        }
        surface->Clear();
        surface->SetFlags(uint16_t(surface->Flags() | kSurfaceHasAlpha));
        m_nameSurfaces[r] = surface;
        m_nameSprites[r].SetSurface(surface, 0x501, this, int32_t(BlitOp::Blend));
        m_nameSprites[r].MoveXY(kRows[r].name.x, kRows[r].name.y);
        AddSpriteToTopScreen(&m_nameSprites[r]);
    }
    DrawArmyNames();
    for (int r = 0; r < 2; ++r) {
        Rect bar;
        if (FindImageRect(kRows[r].barImage, &bar) == nullptr) {
            return 0;
        }
        BarWithNumberSetup g{};
        g.segmentImage = kRows[r].barImage;
        g.segmentWidth = bar.w;
        g.barLength = kBarLength;
        g.maximum = m_maximum;
        g.barX = kRows[r].bar.x;
        g.barY = kRows[r].bar.y;
        g.digitStrip = kNumberStrip;
        g.digitSpacing = 0;
        g.digitsX = kRows[r].number.x;
        g.digitsY = kRows[r].number.y;
        g.digitCount = 6;
        g.parent = this;
        g.id = 0;
        g.rect = Rect{0, 0, kBarLength, 18};
        g.frameImage = -1;
        g.priority = 0x501;
        g.allocator = allocator;
        if (m_gauges[r].Build(g) == 0) {
            return 0;
        }
    }
    for (int k = 0; k < 4; ++k) {
        m_speedStates[k] = MakeButton(kSpeedStates[k], kSpeedStateId, this, allocator);
        if (m_speedStates[k] == nullptr) {
            return 0;
        }
        // Outside army mode the speed state is only an indicator: it looks disabled, gets no input
        // in SetVisible, and OnEvent ignores its clicks.
        if (m_mode != kBattleModeArmy) {
            m_speedStates[k]->SetEnabledLook(0);
        }
    }
    if (m_mode == kBattleModeArmy) {
        m_faster = MakeButton(kFaster, kFasterId, this, allocator);
        m_slower = MakeButton(kSlower, kSlowerId, this, allocator);
        // Resume and pause share looks, position and id. SetVisible shows one or the other by the
        // paused flag, and a click on either toggles the pause.
        m_resume = MakeButton(kPauseLooks, kPauseId, this, allocator);
        m_pause = MakeButton(kPauseLooks, kPauseId, this, allocator);
        if (m_faster == nullptr || m_slower == nullptr || m_resume == nullptr || m_pause == nullptr) {
            return 0;
        }
    }
    for (int r = 0; r < 2; ++r) {
        const NumberDisplaySetup n{kNumberStrip, 0, 6, 0x501, this, kRows[r].reserve.x, kRows[r].reserve.y};
        if (m_numbers[r].Build(n, 1, allocator) == 0) {
            return 0;
        }
    }
    const NumberDisplaySetup t{kTimeStrip, -8, 3, 0x502, this, 34, 48};
    if (m_numbers[2].Build(t, 2, allocator) == 0) {
        return 0;
    }
    // The pulses, gauges and numbers must be ready by now, because RefreshSpeedButtons below
    // already runs Update once.
    for (PulseCounter& p : m_pulses) {
        p = PulseCounter{0, kPulseMaximum, 1};
    }
    SetWindowPriority(kBasePriority);
    AttachSprites();
    RefreshSpeedButtons();
    return 1;
}

// Each side's main army is entry side * 2 in armyCategories, and its name is looked up as side *
// 10, so side 1 uses entry 2 and army 10. Exactly one side must have category 0 for each row to
// get its own name. A missing name leaves just the suffix.
void CBtlTotalInfoWindow::DrawArmyNames()
{
    const BattleState* s = GetBattleState();
    for (int side = 0; side < 2; ++side) {
        // The row of the side whose main army is the viewer's own is the lower one.
        const int row = s->armyCategories[side * 2] == 0 ? 0 : 1;
        CQorvuSurface* surface = m_nameSurfaces[row];
        if (surface == nullptr) {
            continue;
        }
        surface->Clear();
        const char* name = s->setup != nullptr ? s->setup->GetArmyName(side * 10) : nullptr;
        char text[48] = {};
        FormatShortenedName(text, sizeof(text), "%s軍", name != nullptr ? name : "");
        DrawTextSpecOnSurface(surface, SpriteTextSpec{text, 2, 0, 0}, 1);
    }
}

void CBtlTotalInfoWindow::ReleaseButtons()
{
    for (CBtlButton*& b : m_speedStates) {
        ReleaseButton(b, m_allocator);
    }
    for (CBtlButton** b : {&m_faster, &m_slower, &m_resume, &m_pause}) {
        ReleaseButton(*b, m_allocator);
    }
}

// Buttons are deleted through m_allocator, so it is cleared last. Clearing it also makes later
// Update and RefreshSpeedButtons calls return at once, which matters because the static window
// outlives each battle panel.
void CBtlTotalInfoWindow::ReleaseSprite()
{
    for (NumberDisplay& n : m_numbers) {
        n.Release();
    }
    ReleaseButtons();
    for (CBarWithNumber& g : m_gauges) {
        g.ReleaseSprite();
    }
    for (int r = 0; r < 2; ++r) {
        // The sprite must leave the manager and drop its state before the surface it draws from is
        // deleted.
        m_nameSprites[r].RemoveFromManager();
        m_nameSprites[r].ResetState();
        DeleteSurface(m_nameSurfaces[r]);
        m_nameSurfaces[r] = nullptr;
    }
    CBtlMoveWindow::ReleaseSprite();
    for (const int32_t*& v : m_values) {
        v = nullptr;
    }
    m_allocator = nullptr;
}

// Speed runs from 0 to 2, so faster is disabled at 2 and slower at 0. The looks are set first
// because SetVisible reads the kEnabled flag of these buttons when deciding on input.
void CBtlTotalInfoWindow::RefreshSpeedButtons()
{
    if (m_allocator == nullptr) {
        return;
    }
    const BattleState* s = GetBattleState();
    const int speed = std::clamp(s->speed, 0, 2);
    if (m_mode == kBattleModeArmy) {
        if (m_faster != nullptr) {
            m_faster->SetEnabledLook(speed < 2 ? 1 : 0);
        }
        if (m_slower != nullptr) {
            m_slower->SetEnabledLook(speed > 0 ? 1 : 0);
        }
    }
    // Reapplies the current visibility, so a hidden window stays hidden while the choice of speed
    // and pause buttons is brought up to date.
    SetVisible(IsVisible() ? 1 : 0);
}

void CBtlTotalInfoWindow::SetVisible(int flag)
{
    if (m_allocator == nullptr) {
        CView::SetVisible(flag);
        return;
    }
    CView::SetVisible(flag);
    const BattleState* s = GetBattleState();
    // Pause wins over speed: paused at speed 2 selects state 0, and running at speed 2 selects
    // state 3.
    const int state = s->paused != 0 ? 0 : 1 + std::clamp(s->speed, 0, 2);
    const int army = m_mode == kBattleModeArmy ? 1 : 0;
    for (int k = 0; k < 4; ++k) {
        ShowButton(m_speedStates[k], flag != 0 && k == state, army);
    }
    if (army != 0) {
        for (CBtlButton* b : {m_faster, m_slower}) {
            if (b != nullptr) {
                b->SetVisible(flag);
                b->SetInputEnabled(flag != 0 && (b->m_flags & ViewFlags::kEnabled) != 0 ? 1 : 0);
            }
        }
        ShowButton(m_resume, flag != 0 && s->paused != 0, 1);
        ShowButton(m_pause, flag != 0 && s->paused == 0, 1);
    }
    for (CQorvuSprite& n : m_nameSprites) {
        n.SetVisible(flag);
    }
    for (CBarWithNumber& g : m_gauges) {
        g.SetVisible(flag);
    }
    for (int k = 0; k < 3; ++k) {
        m_numberShown[k] = flag != 0 ? 1 : 0;
        m_numbers[k].shown = m_numberShown[k];
    }
    // Refreshes the values and tints at once, with no time elapsed for the pulses.
    Update(0);
}

void CBtlTotalInfoWindow::Update(uint32_t frameTime)
{
    if (m_allocator == nullptr) {
        return;
    }
    m_numbers[0].SetValue(ValueOf(m_values[0]));
    m_numbers[1].SetValue(ValueOf(m_values[1]));
    // Integer division drops the remainder, so 95500 shows as 95.
    m_numbers[2].SetValue(ValueOf(m_values[2]) / 1000);
    m_gauges[0].SetValue(ValueOf(m_values[3]));
    m_gauges[1].SetValue(ValueOf(m_values[4]));
    // Resetting both reserve tints on each call returns a number to neutral as soon as its
    // headquarters is no longer attacked.
    m_numbers[0].SetTint(kNeutral);
    m_numbers[1].SetTint(kNeutral);
    const BattleState* s = GetBattleState();
    for (int side = 0; side < 2; ++side) {
        const CBtlObjHeadQuarters* hq = GetHeadquarters(side);
        if (hq == nullptr || hq->m_attacked == 0) {
            continue;
        }
        // Pulses are kept per side, whereas the numbers are per row. A pulse advances only while
        // its side is under attack, so it later resumes from where it stopped.
        StepPulse(&m_pulses[side].value, m_pulses[side].maximum, &m_pulses[side].rising, int32_t(frameTime));
        const uint32_t k = uint32_t(AttackPulseLevel(m_pulses[side]));
        const int number = s->armyCategories[side * 2] == 0 ? 0 : 1;
        // Only the two low bytes follow the pulse. Level 64 is 0x40 and equals kNeutral; level 16
        // gives 0x40401010.
        m_numbers[number].SetTint(0x40400000u | k << 8 | k);
    }
}

// Keeps the layers in order: gauges at priority, names and buttons one above, numbers two above.
// This replaces the priorities given to the children while they were built.
void CBtlTotalInfoWindow::SetWindowPriority(uint32_t priority)
{
    CBtlMoveWindow::SetWindowPriority(priority);
    for (CQorvuSprite& n : m_nameSprites) {
        if (CQorvuSpriteManager* m = n.GetManager(); m != nullptr) {
            // The new priority is stored before the manager repositions the sprite. A name sprite
            // without a manager is skipped.
            n.m_priority = priority + 1;
            m->RepositionSprite(&n);
        }
    }
    for (CBtlButton* b : m_speedStates) {
        if (b != nullptr) {
            b->SetPriority(priority + 1);
        }
    }
    for (CBtlButton* b : {m_faster, m_slower, m_resume, m_pause}) {
        if (b != nullptr) {
            b->SetPriority(priority + 1);
        }
    }
    for (CBarWithNumber& g : m_gauges) {
        // A gauge whose setup has no allocator has not been built, so it is left alone.
        if (g.m_setup.allocator != nullptr) {
            g.SetPriority(priority);
        }
    }
    for (NumberDisplay& n : m_numbers) {
        n.SetPriority(priority + 2);
    }
}

void CBtlTotalInfoWindow::OnEvent(ViewEvent& event)
{
    if (event.code != kEventClick || m_mode != kBattleModeArmy) {
        return;
    }
    BattleState* s = GetBattleState();
    switch (event.id) {
    case kSpeedStateId:
    case kPauseId:
        TogglePause(s);
        break;
    case kFasterId:
        SetBattleSpeed(s, s->speed + 1);
        break;
    case kSlowerId:
        SetBattleSpeed(s, s->speed - 1);
        break;
    default:
        return;
    }
    // Needed after each change so that the visible state button and the faster and slower limits
    // match the new battle state.
    RefreshSpeedButtons();
}
