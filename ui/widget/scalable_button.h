#pragma once

#include <cstdint>

#include "blit/rect.h"
#include "ui/view/field.h"
#include "ui/widget/image_button.h"

// An image button drawn from one sheet at any size: the states are rows of the sheet (normal,
// hover, down, disabled) below the sheet origin, each as high as the button. Used on the battle map,
// whose drag it lets through.
class CScalableButton : public CQorvuButton {
public:
    static constexpr int32_t kViewId = 0x501;

    void ResizeWH(int32_t w, int32_t h) override;
    void ReleaseSprite() override;
    void OnMouseMove(const InputMessage& message) override;
    void OnLButtonDown(const InputMessage& message) override;
    void OnLButtonUp(const InputMessage& message) override;

    // 0 without placing anything for a null allocator; else placed, visible, enabled and taking input.
    int Create(ovgl::IMemoryAllocator* allocator, FieldPoint origin, uint32_t priority, const Rect& rect,
               CQorvuSurface* sheet, CView* parent);
    // A null sheet is ignored.
    void SetSheet(CQorvuSurface* sheet);
    void SetSheetOrigin(int32_t x, int32_t y);

    FieldPoint m_sheetOrigin{0, 0};
};
