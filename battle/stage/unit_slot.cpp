/*
 * Draws one unit's slot in the battle display: face button, tactic button, number, markers and
 * overlay, all built around a background picture. Create builds the parts and draws their looks
 * once, then Refresh, given the frame time, works out again from the unit's state what is shown.
 * The buttons hang from the window, while the other parts are children of the background, so
 * moving and raising the slot treat the two groups separately. The selection frame's pulse is
 * shared by all slots and is stepped apart from Refresh. Create may leave optional parts unmade,
 * so the methods check for them before drawing.
 */
#include "battle/stage/unit_slot.h"

#include "battle/sim/battle_guidance.h"
#include "battle/sim/battle_state.h"
#include "battle/sim/tactic_effects.h"
#include "battle/sim/unit_formation.h"
#include "battle/sim/units_tick.h"
#include "battle/stage/battle_button.h"
#include "battle/stage/battle_hud.h"
#include "battle/stage/direction_manager.h"
#include "battle/stage/stage_parts.h"
#include "battle/stage/unit_labels.h"
#include "blit/surface.h"
#include "ui/draw/button_images.h"
#include "ui/draw/draw_utils.h"
#include "ui/image/digit_strips.h"
#include "ui/image/image_set_cache.h"
#include "ui/sprite/sprite_manager.h"
#include "ui/view/view_objects.h"
#include "world/adjust_param.h"

namespace {

enum SlotImage : int {
    kBackgroundImage = 2753,
    kSelectionFrameImage = 2663,
    kActionMarkerImage = 2712,
    kMoraleMarkerImage = 2710,
    kReserveMarkerImage = 2707,
    // The category 0 to 3 is added to this, giving plates 2807 to 2810.
    kFirstSidePlate = 2807,
    // The backs run from here to 2653; kBacks in DrawTacticButton picks one for each button state.
    kFirstTacticBack = 2650,
    kTacticIconSheet = 2816,
};
constexpr int kTroopStrip = 2;
constexpr int kMoraleStrip = 4;
constexpr int kCostStrip = 2;
constexpr int kFaceSizeKind = 1;
constexpr int kTacticIconW = 40;
constexpr int kTacticIconH = 32;
constexpr int kTacticIconsPerColumn = 32;
constexpr int kParamReturnMorale = 206;
constexpr uint32_t kSlotNeutralTint = 0x40404040;
// The three colour bytes are half those of the neutral tint, so the face of a unit the player does
// not see turns darker.
constexpr uint32_t kUnseenTint = 0x40202020;

// One counter for all slots keeps their selection frames in step; stepping it once per slot would
// make it run too fast.
PulseCounter s_pulse;

// The arguments come as digits, then spacing, while the setup takes spacing first; mixing them up
// still compiles.
int BuildNumber(NumberDisplay& n, int strip, int32_t digits, int32_t spacing, uint32_t priority, CField* parent,
                int32_t x, int32_t y, ovgl::IMemoryAllocator* allocator)
{
    const NumberDisplaySetup setup{strip, spacing, digits, priority, parent, x, y};
    return n.Build(setup, 1, allocator);
}

// The value is set even while the number is hidden, so it is current when shown again. A display
// that was not built is left alone.
void ShowNumber(NumberDisplay& n, int on, int value)
{
    if (n.built == 0) {
        return;
    }
    n.shown = on != 0 ? 1 : 0;
    n.SetValue(value);
}

// The strip holds its digits side by side from 0: with cells 12 wide, digit 3 is cut from x = 36.
void DrawDigit(int strip, int digit, CQorvuSurface* surface, const FieldPoint& at)
{
    const DigitStrip d = GetDigitStrip(strip);
    if (d.surface == nullptr || surface == nullptr) {
        return;
    }
    BlitRectAlpha(Rect{at.x, at.y, d.cellWidth, d.cellHeight}, Rect{digit * d.cellWidth, 0, d.cellWidth, d.cellHeight},
                  surface, d.surface, 255, BlitFilter::None, BlitOp::Blend);
}

// The sign is tested first, so a leader without a tactic (negative) never reaches the table
// lookup.
bool IsTacticEntry(int tactic)
{
    TacticFacts f;
    return tactic >= 0 && ReadTacticFacts(tactic, &f);
}

} // namespace

PulseCounter& GetSelectionPulse()
{
    return s_pulse;
}

void StepSelectionPulse(int32_t frameTime)
{
    StepPulse(&s_pulse.value, s_pulse.maximum, &s_pulse.rising, frameTime);
}

void ResetSelectionPulse()
{
    s_pulse = PulseCounter();
}

// Slots go eight to an army: slot 13 gives 13 >> 3 = 1, the second army. The last mask keeps the
// result within 0 to 3, which the side plate's picture number relies on.
int BattleUnitCategory(const CUnitFormation& u)
{
    return GetBattleState()->armyCategories[(u.slot >> 3) & 3] & 3;
}

// The digits come units first, a lone one being centred between the places of two: 7 gives 7 at x
// 48, 35 gives 5 at 50 and 3 at 44. With one digit out[1] is not written, so read no more entries
// than the returned count.
int GetTacticCostDigits(int cost, DigitPlace out[2])
{
    if (cost < 0) {
        cost = 0;
    }
    if (cost < 10) {
        out[0] = DigitPlace{cost, 48};
        return 1;
    }
    out[0] = DigitPlace{cost % 10, 50};
    out[1] = DigitPlace{(cost / 10) % 10, 44};
    return 2;
}

int BtlUnitSlot::GetPulseAlpha(int range)
{
    return PulseAlpha(s_pulse, range);
}

// Two parabolas joined into one smooth wave. With maximum 1000 and range 128, the rising half goes
// from 64 at value 0 to 128 at 500 and back to 64 at 1000; the falling half then dips from 64 to 0
// at 500 and returns to 64. The result stays within 0 to range.
int PulseAlpha(const PulseCounter& p, int range)
{
    const int64_t d = int64_t(p.value) - p.maximum / 2;
    int64_t whole = int64_t(p.maximum) * p.maximum / 2;
    // A maximum of 0 or 1 makes the halved square 0, which would divide by zero below.
    if (whole < 1) {
        whole = 1;
    }
    const int64_t a = p.rising != 0 ? (whole - d * d) * range / whole : d * d * range / whole;
    return int(a);
}

int BtlUnitSlot::Create(CUnitFormation* shown, int playerFlag, int32_t faceId, ovgl::IMemoryAllocator* from,
                        CView* window, int32_t atX, int32_t atY)
{
    // A slot may be created again without an explicit Release; the old parts go while their
    // allocator is still known.
    Release();
    if (shown == nullptr || from == nullptr || window == nullptr) {
        return 0;
    }
    allocator = from;
    player = playerFlag != 0 ? 1 : 0;
    x = atX;
    y = atY;
    // Once the arguments are accepted, the background is the one part whose failure fails the
    // slot, since the others hang on it. Clearing the allocator marks the slot as not built, which
    // Release tests.
    if (MakeImagePart(background, FieldPoint{atX, atY}, 0x500, kBackgroundImage, window, from) == 0) {
        allocator = nullptr;
        return 0;
    }
    // Both are set before the drawing below: DrawFace reads the leader through unit, and
    // RefreshKindIcon gives its new icon the current visibility.
    unit = shown;
    visible = 1;
    const CUnitFormation& u = *shown;
    const uint32_t base = window->m_priority;

    faceSurface = NewSurface(from);
    if (faceSurface != nullptr && !faceSurface->Create(kFaceW, kFaceH, from)) {
        DeleteSurface(faceSurface);
    }
    DrawFace();
    faceButton = NewViewObject<CBtlDruggableButton>(from);
    if (faceButton != nullptr &&
        faceButton->Create(faceId, Rect{atX + 4, atY + 4, kFaceW, kFaceH}, window, from) == 0) {
        faceButton->ReleaseSprite();
        DeleteViewObject(from, faceButton);
    }
    if (faceButton != nullptr && player == 0) {
        faceButton->m_pressSound = -1;
        faceButton->m_refusedSound = -1;
    }
    DrawFaceButtonLooks();

    MakeImagePart(actionMarker, FieldPoint{35, 0}, base + 15, kActionMarkerImage, &background, from);
    actionMarkerImage = kActionMarkerImage;
    RefreshKindIcon();
    MakeImagePart(sidePlate, FieldPoint{-2, 47}, base + 19, kFirstSidePlate + BattleUnitCategory(u), &background, from);
    // Troops and morale stand at the same place, so callers show at most one of them.
    BuildNumber(troops, kTroopStrip, 5, -5, base + 15, &background, 19, 58, from);
    BuildNumber(morale, kMoraleStrip, 5, -5, base + 15, &background, 19, 58, from);
    MakeImagePart(moraleMarker, FieldPoint{15, 54}, base + 21, kMoraleMarkerImage, &background, from);

    const int tactic = u.GetLeaderTactic();
    // Without a valid tactic the tactic button, selection frame, overlay and reserve marker are
    // not made. With one, either side's slot gets the overlay and the reserve marker, but the
    // button and frame are for a player's slot.
    if (IsTacticEntry(tactic)) {
        if (player != 0) {
            // The page nibble of the tactic's id follows the face's.
            const int32_t id = 0x400 + 16 * (((faceId >> 4) & 0xF) % 10) + (faceId & 0xF);
            tacticButton = NewViewObject<CBtlButton>(from);
            if (tacticButton != nullptr &&
                tacticButton->Create(id, Rect{atX - 4, atY + 67, 64, 40}, window, from) == 0) {
                tacticButton->ReleaseSprite();
                DeleteViewObject(from, tacticButton);
            }
            DrawTacticButton(tactic);
            if (tacticButton != nullptr) {
                tacticButton->SetEnabledLook(CanCommand());
            }
            MakeImagePart(selectionFrame, FieldPoint{0, 0}, base + 10, kSelectionFrameImage, &background, from);
        }
        MakeOwnPart(overlay, FieldPoint{4, 4}, base + 10, Size{kWidth, kHeight}, &background, from);
        MakeImagePart(reserveMarker, FieldPoint{9, 54}, base + 21, kReserveMarkerImage, &background, from);
    }
    ShowPart(selectionFrame, 0);
    ShowPart(overlay, 0);
    ShowPart(reserveMarker, 0);
    ShowPart(moraleMarker, 0);
    ShowNumber(morale, 0, 0);
    // A new battle's tactic flashes in again.
    flashCounter = 0;
    Show(1);
    return 1;
}

// The allocator doubles as the mark of a built slot, so a second call does nothing. It is cleared
// near the end because the buttons are deleted through it.
void BtlUnitSlot::Release()
{
    if (allocator == nullptr) {
        return;
    }
    DeleteSurface(faceSurface);
    faceSurface = nullptr;
    for (CBtlButton** b : {reinterpret_cast<CBtlButton**>(&faceButton), &tacticButton}) {
        if (*b != nullptr) {
            (*b)->ReleaseSprite();
            DeleteViewObject(allocator, *b);
        }
    }
    faceButton = nullptr;
    for (CImageSprite* s : {&selectionFrame, &overlay, &kindIcon, &sidePlate, &actionMarker, &moraleMarker,
                            &reserveMarker, &background}) {
        s->Release();
    }
    troops.Release();
    morale.Release();
    troopsShown = 0;
    moraleShown = 0;
    unit = nullptr;
    visible = 0;
    allocator = nullptr;
    shownTactic = -1;
}

// The background carries its child parts along. The two buttons belong to the window and are moved
// by hand, with the same offsets Create used; change both places together.
void BtlUnitSlot::MoveTo(int32_t atX, int32_t atY)
{
    if (IsEmpty()) {
        return;
    }
    background.MoveXY(atX, atY);
    if (faceButton != nullptr) {
        faceButton->MoveXY(atX + 4, atY + 4);
    }
    if (tacticButton != nullptr) {
        tacticButton->MoveXY(atX - 4, atY + 67);
    }
    x = atX;
    y = atY;
}

// Reads the unit without a check, so the slot must not be empty. Morale is kept in tenths: 870
// shows as 87.
void BtlUnitSlot::ShowNumbers(int troopsOn, int moraleOn)
{
    troopsShown = troopsOn;
    moraleShown = moraleOn;
    ShowNumber(troops, troopsOn, unit->troops);
    ShowNumber(morale, moraleOn, unit->morale / 10);
    ShowPart(moraleMarker, moraleOn);
}

// Showing works out numbers, overlay and markers from the unit's state, but leaves the selection
// frame as it is; hiding also takes the frame away, and ShowSelectionFrame must bring it back.
void BtlUnitSlot::Show(int on)
{
    if (IsEmpty()) {
        return;
    }
    const CUnitFormation& u = *unit;
    if (faceButton != nullptr) {
        faceButton->SetVisible(on);
    }
    if (tacticButton != nullptr) {
        tacticButton->SetVisible(on);
    }
    for (CImageSprite* s : {&background, &kindIcon, &sidePlate, &actionMarker}) {
        ShowPart(*s, on);
    }
    if (on != 0) {
        const bool seen = IsUnitShownToPlayer(u.slot);
        const bool reserve = u.ActionCode() == kActionWithdrawn;
        ShowNumber(troops, player != 0 && seen && !reserve && u.troops >= 1, u.troops);
        // Read back from the display because ShowNumber changes nothing on one that was not built.
        troopsShown = troops.shown;
        ShowPart(overlay, (u.flags & kUnitOutOfBattle) != 0);
        ShowPart(reserveMarker, player != 0 && reserve);
        // A unit without troops shows its leader's morale in their place, unless it has withdrawn.
        moraleShown = !reserve && u.troops < 1 ? 1 : 0;
        ShowNumber(morale, moraleShown, u.morale / 10);
        ShowPart(moraleMarker, moraleShown);
    } else {
        ShowNumber(troops, 0, 0);
        ShowNumber(morale, 0, 0);
        for (CImageSprite* s : {&overlay, &reserveMarker, &moraleMarker, &selectionFrame}) {
            ShowPart(*s, 0);
        }
    }
    visible = on != 0 ? 1 : 0;
}

void BtlUnitSlot::SetInputEnabled(int on)
{
    if (faceButton != nullptr) {
        faceButton->SetInputEnabled(on);
    }
    if (tacticButton != nullptr) {
        tacticButton->SetInputEnabled(on);
    }
}

// The offsets from q set the stacking: buttons just over the background, then frame and overlay,
// numbers, side plate, kind icon, and the markers at +21 on top.
void BtlUnitSlot::SetPriority(uint32_t q)
{
    if (IsEmpty()) {
        return;
    }
    SetSpritePriority(background, q);
    if (faceButton != nullptr) {
        faceButton->SetPriority(q + 1);
    }
    if (tacticButton != nullptr) {
        tacticButton->SetPriority(q + 2);
    }
    SetSpritePriority(selectionFrame, q + 10);
    SetSpritePriority(overlay, q + 10);
    SetSpritePriority(actionMarker, q + 15);
    troops.SetPriority(q + 15);
    morale.SetPriority(q + 15);
    SetSpritePriority(sidePlate, q + 19);
    SetSpritePriority(kindIcon, q + 20);
    SetSpritePriority(moraleMarker, q + 21);
    SetSpritePriority(reserveMarker, q + 21);
}

void BtlUnitSlot::RefreshKindIcon()
{
    if (IsEmpty()) {
        return;
    }
    const int image = GetUnitMarkerImage(BattleUnitCategory(*unit), unit->unitType, 1);
    // A marker picture outside the slot's own range hides the icon rather than drawing one not
    // meant for it.
    if (image < kFirstSlotKindIcon || image > kLastSlotKindIcon) {
        ShowPart(kindIcon, 0);
        return;
    }
    if (IsPartPresent(kindIcon)) {
        kindIcon.SetImage(image);
        return;
    }
    // The icon is made the first time a fitting picture turns up, which can be after Create, so it
    // takes over the slot's present visibility.
    MakeImagePart(kindIcon, FieldPoint{0, 49}, background.m_priority + 20, image, &background, allocator);
    ShowPart(kindIcon, visible);
}

// actionMarkerImage changes only when a picture was really set. If the marker holds 2712 and 2714
// cannot be set, the two numbers differ, the marker is hidden, and the next call tries again.
void BtlUnitSlot::ShowUnitStatusIcon(bool shown)
{
    const int image = IsEmpty() ? -1 : UnitStatusIconImage(*unit);
    if (image >= 0 && image != actionMarkerImage && IsPartPresent(actionMarker)) {
        if (actionMarker.SetImage(image) != nullptr) { // a picture missing from the set leaves it hidden
            actionMarkerImage = image;
        }
    }
    ShowPart(actionMarker, shown && image >= 0 && image == actionMarkerImage);
}

int BtlUnitSlot::CanCommand() const
{
    if (IsEmpty() || player == 0) {
        return 0;
    }
    const BattleState* s = GetBattleState();
    if (s->playerArmy < 0 && s->secondPlayerArmy < 0) {
        return 0;
    }
    // Armies are compared as side * 10 + number: army 3 of side 1 is 13. Either of the two player
    // armies may match.
    const int army = unit->side * 10 + unit->armyNumber % 10;
    return (army == s->playerArmy || army == s->secondPlayerArmy) ? 1 : 0;
}

void BtlUnitSlot::ShowSelectionFrame(int on)
{
    ShowPart(selectionFrame, on != 0 && visible != 0);
}

void BtlUnitSlot::DrawFace()
{
    if (faceSurface == nullptr || IsEmpty()) {
        return;
    }
    // Opaque: the face button is hit-tested by alpha, and a leader without a picture must still
    // take clicks.
    faceSurface->FillRect(Rect{0, 0, kFaceW, kFaceH}, 0, 0xFF201810);
    const int face = unit->entry.IsBound() ? unit->entry.GetFaceId() : -1;
    CopyFaceIntoRect(face, allocator, faceSurface, kFaceSizeKind, Rect{0, 0, kFaceW, kFaceH});
}

// Copies from faceSurface, so DrawFace must have run. States 0, 2 and 3 show the plain face, state
// 1 adds the face onto itself at 192 to brighten it, and states 4 and 5 show it at half strength.
void BtlUnitSlot::DrawFaceButtonLooks()
{
    if (faceButton == nullptr || faceSurface == nullptr) {
        return;
    }
    const Rect whole{0, 0, kFaceW, kFaceH};
    for (int k = 0; k < 6; ++k) {
        CQorvuSurface* look = faceButton->StateSurface(k);
        if (look == nullptr) {
            continue;
        }
        look->Clear();
        if (k >= 4) {
            BlitRectAlpha(whole, whole, look, faceSurface, 128, BlitFilter::None, BlitOp::Blend);
            continue;
        }
        BlitRectAlpha(whole, whole, look, faceSurface, 255, BlitFilter::None, BlitOp::Copy);
        if (k == 1) {
            BlitRectAlpha(whole, whole, look, faceSurface, 192, BlitFilter::None, BlitOp::Add);
        }
    }
    faceButton->Refresh();
}

// Blends the digits onto whatever the looks hold, so it must follow the drawing of the backs; the
// caller refreshes the button. The cost is in tenths: 350 shows as 35.
void BtlUnitSlot::DrawTacticCost(int tactic)
{
    TacticFacts f;
    if (tacticButton == nullptr || !ReadTacticFacts(tactic, &f)) {
        return;
    }
    DigitPlace digits[2];
    const int n = GetTacticCostDigits(f.cost / 10, digits);
    for (int k = 0; k < 6; ++k) {
        CQorvuSurface* look = tacticButton->StateSurface(k);
        for (int i = 0; i < n && look != nullptr; ++i) {
            DrawDigit(kCostStrip, digits[i].digit, look, FieldPoint{digits[i].x, 21});
        }
    }
}

void BtlUnitSlot::DrawTacticButton(int tactic)
{
    if (tacticButton == nullptr) {
        return;
    }
    shownTactic = tactic;
    const Rect whole{0, 0, 64, 40};
    Rect iconRect;
    CQorvuSurface* sheet = FindImageRect(kTacticIconSheet, &iconRect);
    // The sheet is filled column by column, 32 icons each: tactic 37 is column 1, row 5, so 40
    // right and 160 down.
    const Rect icon{iconRect.x + (tactic / kTacticIconsPerColumn) * kTacticIconW,
                    iconRect.y + (tactic % kTacticIconsPerColumn) * kTacticIconH, kTacticIconW, kTacticIconH};
    constexpr int kBacks[6] = {0, 1, 2, 2, 3, 3};
    for (int k = 0; k < 6; ++k) {
        CQorvuSurface* look = tacticButton->StateSurface(k);
        if (look == nullptr) {
            continue;
        }
        look->Clear();
        BlitImageToRect(whole, kFirstTacticBack + kBacks[k], look, BlitOp::Copy, BlitFilter::None);
        // An icon reaching past the sheet's rectangle is skipped and the bare back stays;
        // otherwise pixels of a neighbouring picture could be drawn.
        if (sheet != nullptr && icon.x + icon.w <= iconRect.x + iconRect.w &&
            icon.y + icon.h <= iconRect.y + iconRect.h) {
            BlitRectTinted(Rect{12, 4, kTacticIconW, kTacticIconH}, icon, look, sheet,
                           k < 4 ? 0x40000000u : 0x40101111u, 255, BlitFilter::None, BlitOp::Blend);
        }
    }
    DrawTacticCost(tactic);
    tacticButton->Refresh();
}

void BtlUnitSlot::DrawTacticFade(int alpha)
{
    if (tacticButton == nullptr) {
        return;
    }
    // Redrawn from scratch first, or the white of earlier frames would pile up.
    DrawTacticButton(shownTactic);
    CQorvuSurface* look = tacticButton->StateSurface(0);
    if (look != nullptr && alpha > 0) {
        // A white layer over the normal look.
        CQorvuSurface* white = NewSurface(allocator);
        if (white != nullptr && white->Create(64, 40, allocator)) {
            white->FillRect(Rect{0, 0, 64, 40}, 0, 0xFFFFFFFF);
            BlitRectAlpha(Rect{0, 0, 64, 40}, Rect{0, 0, 64, 40}, look, white, uint32_t(alpha > 255 ? 255 : alpha),
                          BlitFilter::None, BlitOp::Add);
        }
        DeleteSurface(white);
    }
    // DrawTacticButton refreshed the button before the white was added, so it is needed again.
    tacticButton->Refresh();
}

void BtlUnitSlot::DrawDefeatOverlay()
{
    CQorvuSurface* s = overlay.GetOwnSurface();
    if (s == nullptr || faceSurface == nullptr) {
        return;
    }
    s->Clear();
    const Rect face{0, 0, kFaceW, kFaceH};
    BlitRectAlpha(face, face, s, faceSurface, 128, BlitFilter::None, BlitOp::Blend);
    const int d = GetAdjustParamValue(kParamReturnMorale) / 100;
    // The face fills from the top as withdrawalValue falls towards 0: with d = 50 and a value of
    // 20, 30/50 or three fifths of the rows are opaque and the rest stay at half strength. A value
    // above d gives no full rows, and d = 0 skips the division.
    if (d != 0) {
        int rows = (d - unit->withdrawalValue) * kFaceH / d;
        rows = rows < 0 ? 0 : (rows > kFaceH ? kFaceH : rows);
        if (rows > 0) {
            const Rect top{0, 0, kFaceW, rows};
            BlitRectAlpha(top, top, s, faceSurface, 255, BlitFilter::None, BlitOp::Copy);
        }
    }
}

// Later steps override earlier ones: the general display is set first, and the block for a
// defeated unit at the end hides the marker and numbers again, so that block must stay last.
void BtlUnitSlot::Refresh(int32_t frameTime)
{
    if (IsEmpty()) {
        return;
    }
    CUnitFormation& u = *unit;
    const BattleState* s = GetBattleState();
    if (tacticButton != nullptr && CanCommand() != 0) {
        if (AreDirectionsPending() == 0 && CanUseTactic(u) != 0) {
            tacticButton->SetEnabledLook(1);
            RunTacticGuidance(GetBattleState());
            // The white grows with the counter, reaching alpha 127 at half of kFlashMs. The
            // counter then rests at kFlashMs, which keeps the flash from repeating until it is
            // reset to 0.
            if (flashCounter < kFlashMs) {
                if (flashCounter == 0) {
                    DrawTacticButton(u.GetLeaderTactic());
                }
                DrawTacticFade(int(flashCounter * 255 / kFlashMs));
                flashCounter += uint32_t(frameTime < 0 ? 0 : frameTime);
                if (flashCounter >= kFlashMs) {
                    flashCounter = kFlashMs;
                    // Drops the last, nearly full white layer, which would otherwise stay on the
                    // button.
                    DrawTacticButton(u.GetLeaderTactic());
                }
            }
        } else {
            tacticButton->SetEnabledLook(0);
            // The next time the tactic can be used it flashes in again.
            flashCounter = 0;
        }
    }
    if (IsUnitShownToPlayer(u.slot)) {
        ShowUnitStatusIcon(visible != 0);
        if (faceButton != nullptr && faceButton->m_sprite != nullptr) {
            faceButton->m_sprite->m_desc.tint = kSlotNeutralTint;
        }
        const bool hasPlayerArmy = s->playerArmy >= 0 || s->secondPlayerArmy >= 0;
        // Without a player army this covers withdrawn units of both sides; otherwise a withdrawn
        // unit in a slot that is not the player's takes the branch below and shows its numbers.
        // The marker also needs reserve troops left on the unit's side.
        if (u.ActionCode() == kActionWithdrawn && (!hasPlayerArmy || player != 0)) {
            ShowPart(reserveMarker, visible != 0 && s->reserveTroops[u.side & 1] >= 1);
            ShowNumbers(0, 0);
        } else {
            ShowPart(reserveMarker, 0);
            const bool hasTroops = u.troops >= 1;
            ShowNumbers(visible != 0 && hasTroops, visible != 0 && !hasTroops);
        }
    } else {
        ShowPart(actionMarker, 0);
        ShowNumbers(0, 0);
        if (faceButton != nullptr && faceButton->m_sprite != nullptr) {
            faceButton->m_sprite->m_desc.tint = kUnseenTint;
        }
    }
    if (IsPartPresent(selectionFrame) && selectionFrame.IsVisible()) {
        // The pulse gives 0 to 128, so the alpha runs from 127 to 255: the frame never fades out
        // entirely and the sum still fits a byte.
        selectionFrame.SetAlpha(uint8_t(GetPulseAlpha(128) + 127));
    }
    if (u.ActionCode() == kActionDefeated) {
        if (player == 0) {
            ShowPart(actionMarker, 0);
            ShowNumbers(0, 0);
        } else {
            DrawDefeatOverlay();
            ShowPart(overlay, visible);
            ShowPart(actionMarker, 0);
            ShowNumbers(0, 0);
        }
    } else if ((u.flags & kUnitOutOfBattle) == 0) {
        ShowPart(overlay, 0);
    }
}
