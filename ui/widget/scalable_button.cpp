/*
 * Cuts a button's state pictures from a sheet by the size held when SetSheet runs, then leaves
 * stretching to the sprite. Create stores the sheet origin and places the view before SetSheet,
 * because the rectangles need both. Mouse moves and releases go to the button first and then to
 * the battle map while it is being dragged; presses stay with the button.
 */
#include "ui/widget/scalable_button.h"

#include "ui/sprite/sprite.h"
#include "ui/ui_port.h"

namespace {

// The sheet row of each state: normal, hover, down twice, disabled twice.
constexpr int kStateRow[CQorvuButton::kStateCount] = {0, 1, 2, 2, 3, 3};

} // namespace

void CScalableButton::ResizeWH(int32_t w, int32_t h)
{
    if (m_sprite == nullptr) {
        return;
    }
    // The state rectangles keep their sheet size: the sprite scales them to the new size.
    m_sprite->Place(Rect{0, 0, w, h});
    m_w = w;
    m_h = h;
}

void CScalableButton::ReleaseSprite()
{
    CQorvuButton::ReleaseSprite();
}

void CScalableButton::OnMouseMove(const InputMessage& message)
{
    CButton::OnMouseMove(message);
    if (GetUiPort().IsBattleMapDragging()) {
        GetUiPort().ForwardBattleMapMouse(message);
    }
}

void CScalableButton::OnLButtonDown(const InputMessage& message)
{
    CButton::OnLButtonDown(message);
}

void CScalableButton::OnLButtonUp(const InputMessage& message)
{
    CButton::OnLButtonUp(message);
    if (GetUiPort().IsBattleMapDragging()) {
        GetUiPort().ForwardBattleMapMouse(message);
    }
}

int CScalableButton::Create(ovgl::IMemoryAllocator* allocator, FieldPoint origin, uint32_t priority, const Rect& rect,
                            CQorvuSurface* sheet, CView* parent)
{
    if (allocator == nullptr) {
        return 0;
    }
    m_sheetOrigin = origin;
    PlaceView(this, allocator, kViewId, priority, parent, rect);
    SetSheet(sheet);
    SetVisible(1);
    SetEnabled(1);
    SetInputEnabled(1);
    return 1;
}

// Rows count down from the origin in steps of m_h: with origin y 10 and height 20, hover starts at
// 30, both down states at 50 and both disabled states at 70.
void CScalableButton::SetSheet(CQorvuSurface* sheet)
{
    if (sheet == nullptr) {
        return;
    }
    m_shownSurface = sheet;
    for (int i = 0; i < kStateCount; ++i) {
        m_stateSurfaces[i] = sheet;
        m_stateRects[i] = Rect{m_sheetOrigin.x, m_sheetOrigin.y + kStateRow[i] * m_h, m_w, m_h};
        ApplyStateLook(IsDown());
    }
}

void CScalableButton::SetSheetOrigin(int32_t x, int32_t y)
{
    m_sheetOrigin = FieldPoint{x, y};
    SetSheet(m_shownSurface);
}
