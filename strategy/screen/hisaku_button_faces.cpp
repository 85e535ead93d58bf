/*
 * Paints button faces by copying and blending pictures from image sheets into the buttons'
 * surfaces. DrawHisakuButtonFace and DrawActiveHisakuButton serve the same button: the first lays
 * down one plain state picture, the second replaces four faces with a layered picture built from
 * the force's strategy in effect. UpdateKaihatsuButtonFaces repaints the surfaces held by the main
 * screen according to the player's development link. Nothing is kept here between calls, so the
 * faces show the game data as it was at the last call.
 */
#include "strategy/screen/hisaku_button_faces.h"

#include <algorithm>

#include "blit/surface.h"
#include "strategy/screen/tac_main_base.h"
#include "ui/image/image_set_cache.h"
#include "ui/widget/image_button.h"
#include "world/action_unit.h"
#include "world/force.h"
#include "world/game_data.h"
#include "world/record_bits.h"
#include "world/reference_tables.h"
#include "world/rules/items_growth.h"

namespace {

// Indexed by button state; states 2 and 3 share a picture, as do 4 and 5.
constexpr int kHisakuFaceImages[CQorvuButton::kStateCount] = {110, 111, 112, 112, 113, 113};
// First of four consecutive images, one per face: 93 to 96 when idle, 97 to 100 when busy.
constexpr int kKaihatsuIdle = 93;
constexpr int kKaihatsuBusy = 97;
constexpr int kKaihatsuDigitFirst = 174;
constexpr int kCellCount = 10;
constexpr int kIconCell = 20;

struct ActiveFace {
    int background, overlay, gauge, icons, digits;
};
constexpr ActiveFace kActiveFaces[4] = {
    {110, 104, 101, 107, 171},
    {111, 105, 102, 108, 172},
    {111, 106, 103, 109, 173},
    {111, 106, 103, 109, 173},
};

// Blends one cell of a horizontal strip onto the face at (x, y). A cellWidth of 0 divides the
// strip by its ten cells: a 200-pixel strip gives 20, so cell 3 starts 60 pixels in. A missing
// sheet draws nothing.
void BlendCell(int image, int cell, CQorvuSurface* face, int x, int y, int cellWidth)
{
    Rect r;
    CQorvuSurface* sheet = FindImageRect(image, &r);
    if (sheet == nullptr) {
        return;
    }
    const int w = cellWidth > 0 ? cellWidth : r.w / kCellCount;
    const Rect src{r.x + w * cell, r.y, w, r.h};
    BlitSurface(Rect{x, y, w, r.h}, src, face, sheet, kNoGlobalAlpha, kNeutralTint, BlitFilter::None, BlitOp::Blend);
}

} // namespace

void DrawHisakuButtonFace(int state, CQorvuSurface* face)
{
    if (face == nullptr || state < 0 || state >= CQorvuButton::kStateCount) {
        return;
    }
    Rect r;
    if (CQorvuSurface* sheet = FindImageRect(kHisakuFaceImages[state], &r)) {
        BlitCopy(r, sheet, face, 0, 0);
    }
}

void DrawActiveHisakuButton(CTacMainBase*, CQorvuButton* button, const CForce* force)
{
    if (button == nullptr || force == nullptr) {
        return;
    }
    CHisaku* hisaku = GetGameData()->GetHisaku(force->GetActiveHisaku());
    if (hisaku == nullptr) {
        return;
    }
    const int duration = hisaku->GetEffectMonths();
    // The duration divides the gauge height below, so zero must leave here.
    if (duration <= 0) {
        return;
    }
    // Capped at the duration so that the elapsed share cannot fall below zero.
    const int left = std::min(int(force->GetActiveHisakuMonths()), duration);
    const int icon = std::clamp(hisaku->GetIndex(), 0, kCellCount - 1);
    // A cell holds a single digit, so 12 months left show as 9.
    const int digit = std::clamp(left, 0, 9);
    for (int s = 0; s < 4; ++s) {
        CQorvuSurface* face = GetButtonStateSurface(button, s);
        if (face == nullptr) {
            return;
        }
        const ActiveFace& f = kActiveFaces[s];
        face->Clear();
        Rect r;
        if (CQorvuSurface* sheet = FindImageRect(f.background, &r)) {
            BlitCopy(r, sheet, face, 0, 0);
        }
        if (CQorvuSurface* sheet = FindImageRect(f.overlay, &r)) {
            BlitSurface(Rect{0, 27, r.w, r.h}, r, face, sheet, kNoGlobalAlpha, kNeutralTint, BlitFilter::None,
                        BlitOp::Blend);
        }
        if (CQorvuSurface* sheet = FindImageRect(f.gauge, &r)) {
            // The elapsed share of the strategy's time.
            const int rows = (duration - left) * r.h / duration;
            // The gauge grows from the top: with 3 of 12 months left and a 40-pixel picture, 9 *
            // 40 / 12 = 30 rows are copied. The icon and digit follow so that they lie over it.
            if (rows > 0) {
                BlitCopy(Rect{r.x, r.y, r.w, rows}, sheet, face, 0, 27);
            }
        }
        BlendCell(f.icons, icon, face, 31, 51, kIconCell);
        BlendCell(f.digits, digit, face, 71, 68, 0);
    }
    button->Refresh();
}

void UpdateKaihatsuButtonFaces(CTacMainBase* screen)
{
    if (screen == nullptr || screen->m_cityIndex == -1 || screen->m_buttons[11] == nullptr) {
        return;
    }
    const CForce* player = GetPlayerForce();
    if (player == nullptr) {
        return;
    }
    // A link of -1 means no development; a link whose unit is not found is also shown as idle.
    const int link = player->GetDevelopmentLink();
    const CActionUnit* unit = link != -1 ? GetActionUnit(link) : nullptr;
    const int first = unit != nullptr ? kKaihatsuBusy : kKaihatsuIdle;
    int digit = 0;
    if (unit != nullptr) {
        digit = std::clamp(unit->GetMonthsRemaining(), 0, 9);
    }
    int cellW = 0;
    int cellH = 0;
    for (int k = 0; k < 4; ++k) {
        CQorvuSurface* face = screen->m_kaihatsuFaces[k];
        if (face == nullptr) {
            continue;
        }
        face->Clear();
        Rect r;
        if (CQorvuSurface* sheet = FindImageRect(first + k, &r)) {
            BlitCopyScaled(Rect{0, 0, face->Width(), face->Height()}, r, face, sheet);
        }
        // Idle faces are complete with the background alone; the digit needs a unit.
        if (unit == nullptr) {
            continue;
        }
        Rect strip;
        CQorvuSurface* sheet = FindImageRect(kKaihatsuDigitFirst + k, &strip);
        if (sheet == nullptr) {
            continue;
        }
        if (cellW == 0) {
            cellW = strip.w / kCellCount; // the first strip's cell is kept for the run
            cellH = strip.h;
        }
        BlitSurface(Rect{144, 16, cellW, cellH}, Rect{strip.x + cellW * digit, strip.y, cellW, cellH}, face, sheet,
                    kNoGlobalAlpha, kNeutralTint, BlitFilter::None, BlitOp::Blend);
    }
    CQorvuNarButton* button = screen->m_buttons[11];
    button->m_flags &= ~ViewFlags::kHovered;
    button->Refresh();
}
