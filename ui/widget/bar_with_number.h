#pragma once

// The battle gauge: a bar of repeated segment pictures whose length follows a value, with the value
// in digit sprites beside it. The bar part works on the shell's GaugeBar record, so battle screens can
// hold one by value and ease it toward a new value frame by frame.

#include <cstdint>

#include "platform/resources/gauge_bar.h"
#include "ui/image/number_display.h"
#include "ui/view/view.h"

namespace BarSegments {

// 0 for a zero segment width, a negative maximum, a missing picture or allocator; the bar is then
// left inactive with nothing allocated.
int Create(GaugeBar& bar, int32_t x, int32_t y, int32_t pictureIndex, int32_t segmentWidth, int32_t barLength,
           int32_t maximum, uint32_t priority, CField* parent, ovgl::IMemoryAllocator* allocator);
// displayed = (1 - factor) x displayed + factor x value; factor 1 jumps straight to the value.
void SetValue(GaugeBar& bar, int32_t value, float factor);
uint32_t ValueToPixels(const GaugeBar& bar, int32_t value);
void SetVisible(GaugeBar& bar, int visible);
// Only the flag: it takes effect at the next SetValue.
void SetShown(GaugeBar& bar, int shown);
void SetPriority(GaugeBar& bar, uint32_t priority);
void SetAlpha(GaugeBar& bar, uint8_t alpha);
void Release(GaugeBar& bar);

} // namespace BarSegments

struct BarWithNumberSetup {
    int32_t segmentImage;
    int32_t segmentWidth;
    int32_t barLength;
    int32_t maximum;
    int32_t barX;
    int32_t barY;
    int32_t digitStrip;
    int32_t digitSpacing;
    int32_t digitsX;
    int32_t digitsY;
    int32_t digitCount;
    CView* parent;
    int32_t id;
    Rect rect;
    int32_t frameImage; // -1: no frame
    uint32_t priority;  // segments + 1, digits + 2
    ovgl::IMemoryAllocator* allocator;
};

class CBarWithNumber : public CView {
public:
    CBarWithNumber();
    ~CBarWithNumber() override;

    // 0 without an allocator or when the number cannot be built; a digit count of 0 builds the
    // bar without a number.
    int Build(const BarWithNumberSetup& setup);

    void ReleaseSprite() override;
    void SetVisible(int flag) override;
    virtual void SetValue(int32_t value);
    // Hides CView::SetPriority: the segments and digits follow the view (+1, +2).
    void SetPriority(uint32_t priority);

    GaugeBar m_bar;
    NumberDisplay m_number;
    int32_t m_value = -1;
    BarWithNumberSetup m_setup{};
};
