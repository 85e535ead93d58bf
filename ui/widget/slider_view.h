#pragma once

#include <cstdint>

#include "ui/view/view.h"

namespace ovgl {
class IMemoryAllocator;
}

class CQorvuNarButton;
class CQorvuSprite;
class CQorvuStrNarButton;
class CQorvuSurface;

// A horizontal value slider: track, fill and thumb, minus and plus buttons that step the value, and
// buttons that jump to the minimum and the maximum. Every change of the shown value goes to the parent
// as a click with the slider's id; the owner then reads the value.
class CSliderView : public CView {
public:
    enum Part { kTrack, kFill, kLeftPlate, kRightPlate, kThumb, kPartCount };
    static constexpr int32_t kHeight = 36;
    static constexpr int32_t kTrackX = 128;
    static constexpr int32_t kThumbWidth = 20;

    CSliderView();
    ~CSliderView() override;

    // 0 when the parts cannot be made (nothing is kept).
    int Create(ovgl::IMemoryAllocator* allocator, int32_t id, uint32_t priority, CView* parent, const Rect& rect);
    void SetRange(uint32_t maximum, uint32_t minimum, uint32_t value);
    void ClampValue();
    void ShowValue();
    void SetFromPixel(int32_t offset);
    int32_t ValueToPixel(uint32_t value) const;
    uint32_t PixelToValue(int32_t offset);
    void UpdateButtons();
    void ReleaseParts();

    void ReleaseSprite() override;
    void SetVisible(int flag) override;
    void OnMouseMove(const InputMessage& message) override;
    void OnLButtonDown(const InputMessage& message) override;
    void OnLButtonUp(const InputMessage& message) override;
    void OnEvent(ViewEvent& event) override;
    int AttachSprites() override;
    int DetachSprites() override;

    uint32_t m_minimum = 0;
    uint32_t m_value = 0;
    uint32_t m_maximum = 1;
    uint32_t m_step = 1;
    uint32_t m_snap = 1;
    CQorvuSprite* m_parts[kPartCount] = {};
    CQorvuSurface* m_pieces[kPartCount] = {};
    CQorvuNarButton* m_minus = nullptr;
    CQorvuNarButton* m_plus = nullptr;
    CQorvuStrNarButton* m_minButton = nullptr;
    CQorvuStrNarButton* m_maxButton = nullptr;
    Rect m_partRects[kPartCount] = {};
    Rect m_minusRect{}, m_plusRect{}, m_minRect{}, m_maxRect{};
    Rect m_content{};
    int32_t m_travel = 0;
    int32_t m_created = 0;
    int32_t m_dragging = 0;

private:
    void Layout();
    void BuildPieces();
    int CreatePartSprites();
    int CreateButtons();
};
