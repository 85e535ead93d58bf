/*
 * Runs a horizontal slider whose value can be dragged on a track, stepped with two buttons or sent
 * to either end with two more. Mouse positions become values in PixelToValue, button clicks change
 * m_value in OnEvent, and both paths end in ShowValue, which moves the thumb and fill, updates the
 * buttons and notifies the parent. Create lays out the rects, paints the surfaces and then makes
 * the sprites and buttons that use them; ReleaseParts frees them and lets go of the image sets.
 * SetRange is expected to supply the limits that the conversions work with.
 */
#include "ui/widget/slider_view.h"

#include <algorithm>

#include "blit/surface.h"
#include "host/clock.h"
#include "host/events.h"
#include "ovgl/system.h"
#include "platform/err_log_file.h"
#include "platform/main_window.h"
#include "ui/draw/button_images.h"
#include "ui/draw/draw_utils.h"
#include "ui/image/image_set_cache.h"
#include "ui/sprite/sprite.h"
#include "ui/sprite/sprite_screen.h"
#include "ui/view/display_manager.h"
#include "ui/view/view_input.h"
#include "ui/widget/scroll_bar.h"
#include "ui/widget/str_button.h"

namespace {

constexpr int kButtonSet = 83; // minus, plus, fill and thumb pictures
constexpr int kTrackSet = 75;
constexpr int kPlateSet = 80;
constexpr int kTextButtonGroup = 362;
constexpr int32_t kWideRange = 1000; // from here on the steps and snaps are 100

} // namespace

CSliderView::CSliderView() = default;

CSliderView::~CSliderView()
{
    ReleaseParts();
}

// Needs m_content and must run before BuildPieces, which takes the track width from here. The ends
// mirror each other: at width 600 the left plate spans 90 to 132 with minus at 95 to 127, and the
// right plate 468 to 510 with plus at 473 to 505. On a narrow view m_travel can be negative; the
// conversions allow for that.
void CSliderView::Layout()
{
    const int32_t w = m_content.w;
    const int32_t track = std::max(w - 2 * kTrackX, 0);
    m_minRect = Rect{0, 0, 90, kHeight};
    m_partRects[kLeftPlate] = Rect{90, 0, 42, kHeight};
    m_minusRect = Rect{95, 0, 32, kHeight};
    m_partRects[kTrack] = Rect{kTrackX, 0, track, kHeight};
    m_partRects[kFill] = Rect{kTrackX, 0, track, kHeight};
    m_partRects[kThumb] = Rect{148, 0, kThumbWidth, kHeight};
    m_plusRect = Rect{w - 127, 0, 32, kHeight};
    m_partRects[kRightPlate] = Rect{w - 132, 0, 42, kHeight};
    m_maxRect = Rect{w - 90, 0, 90, kHeight};
    m_travel = track - kThumbWidth;
}

// Paints each part once into its own surface, so the track and plate sets are needed only while
// drawing. The fill and thumb pictures come from kButtonSet, which Create loads beforehand.
void CSliderView::BuildPieces()
{
    // Indexed by the part constants, so the entries must stay in their order. A track of width 0
    // still gets a surface 1 pixel wide.
    const Size sizes[kPartCount] = {{std::max(m_partRects[kTrack].w, 1), kHeight},
                                    {std::max(m_partRects[kTrack].w, 1), kHeight},
                                    {42, kHeight},
                                    {42, kHeight},
                                    {kThumbWidth, kHeight}};
    for (int i = 0; i < kPartCount; ++i) {
        m_pieces[i] = NewSurface(m_allocator);
        if (m_pieces[i] != nullptr && !m_pieces[i]->Create(sizes[i].w, sizes[i].h, m_allocator)) {
            DeleteSurface(m_pieces[i]);
            m_pieces[i] = nullptr;
        }
        if (m_pieces[i] != nullptr) {
            m_pieces[i]->Clear();
        }
    }
    LoadImageSet(kTrackSet);
    DrawImageFrame(756, 758, &m_pieces[kTrack], Rect{0, 0, sizes[kTrack].w, kHeight}, 0, m_allocator, BlitOp::Blend);
    ReleaseImageSet(kTrackSet);
    BlitImageToRect(Rect{0, 0, 24, kHeight}, 895, m_pieces[kFill], BlitOp::Blend, BlitFilter::None);
    LoadImageSet(kPlateSet);
    DrawImageFrame(783, 791, &m_pieces[kLeftPlate], Rect{0, 0, 42, kHeight}, 0, m_allocator, BlitOp::Blend);
    DrawImageFrame(783, 791, &m_pieces[kRightPlate], Rect{0, 0, 42, kHeight}, 0, m_allocator, BlitOp::Blend);
    ReleaseImageSet(kPlateSet);
    BlitImageToRect(Rect{0, 0, kThumbWidth, kHeight}, 904, m_pieces[kThumb], BlitOp::Blend, BlitFilter::None);
}

int CSliderView::CreatePartSprites()
{
    for (int i = 0; i < kPartCount; ++i) {
        m_parts[i] = NewWidgetPart<CQorvuSprite>(m_allocator);
        if (m_parts[i] == nullptr || m_pieces[i] == nullptr) {
            return 0;
        }
        m_parts[i]->SetSurface(m_pieces[i], m_priority + 1, this, int32_t(BlitOp::Blend));
        // Just the first 24 columns of the fill surface are painted, so its source stays at that
        // width while ShowValue changes the width on screen.
        m_parts[i]->SetSourceRect(i == kFill ? Rect{0, 0, 24, kHeight}
                                             : Rect{0, 0, m_pieces[i]->Width(), m_pieces[i]->Height()});
        m_parts[i]->Place(m_partRects[i]);
        m_parts[i]->SetVisible(1);
    }
    return 1;
}

// The four buttons are checked together, so after success UpdateButtons can test m_minus alone.
// OnEvent tells them apart by the ids m_id + 1 to m_id + 4.
int CSliderView::CreateButtons()
{
    m_minus = NewWidgetPart<CQorvuNarButton>(m_allocator);
    m_plus = NewWidgetPart<CQorvuNarButton>(m_allocator);
    m_minButton = NewWidgetPart<CQorvuStrNarButton>(m_allocator);
    m_maxButton = NewWidgetPart<CQorvuStrNarButton>(m_allocator);
    if (m_minus == nullptr || m_plus == nullptr || m_minButton == nullptr || m_maxButton == nullptr) {
        return 0;
    }
    PlaceView(m_minus, m_allocator, m_id + 1, m_priority + 1, this, m_minusRect);
    m_minus->m_flags |= ViewFlags::kAutoRepeat;
    SetButtonStateImages(m_minus, 896, 897, 898, 898, 899, 899);
    PlaceView(m_plus, m_allocator, m_id + 2, m_priority + 1, this, m_plusRect);
    m_plus->m_flags |= ViewFlags::kAutoRepeat;
    SetButtonStateImages(m_plus, 900, 901, 902, 902, 903, 903);
    m_minButton->Create(m_allocator, m_id + 3, m_priority + 1, this, m_minRect);
    ApplyStrButtonImageSet(kTextButtonGroup, m_minButton);
    // The two captions mean minimum and maximum.
    m_minButton->SetText("最小", nullptr, 2);
    m_maxButton->Create(m_allocator, m_id + 4, m_priority + 1, this, m_maxRect);
    ApplyStrButtonImageSet(kTextButtonGroup, m_maxButton);
    m_maxButton->SetText("最大", nullptr, 2);
    for (CQorvuButton* b : {static_cast<CQorvuButton*>(m_minus), static_cast<CQorvuButton*>(m_plus),
                            static_cast<CQorvuButton*>(m_minButton), static_cast<CQorvuButton*>(m_maxButton)}) {
        b->Refresh();
    }
    return 1;
}

int CSliderView::Create(ovgl::IMemoryAllocator* allocator, int32_t id, uint32_t priority, CView* parent,
                        const Rect& rect)
{
    if (m_created != 0) {
        return 1;
    }
    m_allocator = allocator != nullptr ? allocator : ovgl::GetRootAllocator();
    m_id = id;
    m_priority = priority;
    SetParent(parent);
    CField::Place(rect);
    m_content = rect;
    Layout();
    LoadImageSet(kButtonSet);
    HoldImageSets6To9(1);
    // Set once the image sets are held and before the parts are made, so that ReleaseParts on
    // failure frees a half-built slider and gives the sets back.
    m_created = 1;
    BuildPieces();
    if (CreatePartSprites() == 0 || CreateButtons() == 0) {
        LogLine("slider: the parts cannot be made\n");
        ReleaseParts();
        return 0;
    }
    return 1;
}

// Takes the maximum first, and minimum must not exceed it, since the unsigned difference would
// wrap. A range of 0 to 999 steps by 1, 0 to 1000 by 100. It ends in ShowValue, so the parent may
// be notified.
void CSliderView::SetRange(uint32_t maximum, uint32_t minimum, uint32_t value)
{
    m_maximum = maximum;
    m_minimum = minimum;
    m_value = value;
    m_step = maximum - minimum < uint32_t(kWideRange) ? 1 : 100;
    ClampValue();
}

void CSliderView::ClampValue()
{
    m_value = std::max(m_value, m_minimum);
    m_value = std::min(m_value, m_maximum);
    ShowValue();
}

int32_t CSliderView::ValueToPixel(uint32_t value) const
{
    if (value <= m_minimum) {
        return 0;
    }
    if (value >= m_maximum) {
        return std::max(m_travel, 0);
    }
    if (m_maximum == 0 || m_maximum == m_minimum || m_travel <= 0) {
        return 0;
    }
    // The position is first reduced to 256ths of the range: value 50 in 0 to 200 gives 64, and a
    // travel of 300 then gives pixel 75. The limits return earlier and so land exactly on the
    // ends.
    const uint64_t f = (uint64_t(value - m_minimum) * 256) / (m_maximum - m_minimum);
    return int32_t(f * uint64_t(m_travel) / 256);
}

uint32_t CSliderView::PixelToValue(int32_t offset)
{
    if (offset <= 0) {
        return m_minimum;
    }
    // Also catches a travel of zero or less, so the division below works with 0 < offset <
    // m_travel.
    if (offset >= m_travel) {
        return m_maximum;
    }
    if (m_travel == 0) {
        return 0;
    }
    // For offset 100, travel 300 and range 0 to 5000, f is 85, which gives 1660 and snaps down to
    // 1600. The snap applies to the distance from the minimum, so with limits 50 and 5050 the
    // result is 1650.
    const uint64_t f = (uint64_t(offset) * 256) / uint64_t(m_travel);
    const uint32_t range = m_maximum - m_minimum;
    m_snap = range >= uint32_t(kWideRange) ? 100 : 1;
    // 64-bit: a range above 2^24 would wrap the product in 32 bits.
    return uint32_t((uint64_t(range) * f / 256) / m_snap * m_snap) + m_minimum;
}

void CSliderView::SetFromPixel(int32_t offset)
{
    m_value = PixelToValue(offset);
    ClampValue();
}

void CSliderView::ShowValue()
{
    const int32_t offset = ValueToPixel(m_value);
    if (m_parts[kThumb] != nullptr) {
        m_parts[kThumb]->Move(FieldPoint{kTrackX + offset, 0});
    }
    if (m_parts[kFill] != nullptr) {
        // The extra 10 matches the 10 the mouse handlers subtract, so during a drag the fill ends
        // at the cursor.
        m_parts[kFill]->PlaceIfChanged(Rect{kTrackX, 0, offset + 10, kHeight});
    }
    // A hidden slider moves its parts but sends nothing; SetVisible brings the buttons up to date
    // later.
    if (!IsVisible()) {
        return;
    }
    UpdateButtons();
    // Any change that gets here is reported, from SetRange as well as from the user, so a parent
    // that calls SetRange in its handler causes another event. x carries the thumb offset in
    // pixels, not the value.
    if (TakesInput() && (m_flags & ViewFlags::kPassEvents) != 0 && m_parent != nullptr) {
        ViewEvent event;
        event.code = kEventClick;
        event.id = m_id;
        event.time = host::TimeGetTime();
        event.x = offset;
        DispatchViewEvent(GetParentView(), event);
    }
}

void CSliderView::UpdateButtons()
{
    // With a single possible value there is nothing to drag, so thumb and fill are hidden; the
    // tests below then disable the four buttons too.
    const bool empty = m_minimum == m_maximum && m_value == m_minimum;
    if (m_parts[kThumb] != nullptr) {
        m_parts[kThumb]->SetVisible(empty ? 0 : 1);
        m_parts[kFill]->SetVisible(empty ? 0 : 1);
    }
    if (m_minus == nullptr) {
        return;
    }
    const int atMin = m_value == m_minimum ? 1 : 0;
    const int atMax = m_value == m_maximum ? 1 : 0;
    m_minus->SetEnabled(1 - atMin);
    m_minButton->SetEnabled(1 - atMin);
    m_plus->SetEnabled(1 - atMax);
    m_maxButton->SetEnabled(1 - atMax);
}

// Clicks from a disabled button are ignored. Each branch stays within the limits, so ShowValue is
// called without ClampValue. Steps start from the current value and do not snap: 1630 with step
// 100 goes to 1730.
void CSliderView::OnEvent(ViewEvent& event)
{
    if (event.code != kEventClick) {
        return;
    }
    const auto enabled = [](const CView* v) { return v != nullptr && (v->m_flags & ViewFlags::kEnabled) != 0; };
    const int64_t value = m_value;
    if (enabled(m_minus) && event.id == m_minus->m_id) {
        // Signed: a step larger than the value must not wrap to the top of the range.
        m_value = value - int64_t(m_step) <= int64_t(m_minimum) ? m_minimum : uint32_t(value - m_step);
    } else if (enabled(m_plus) && event.id == m_plus->m_id) {
        m_value = value + int64_t(m_step) >= int64_t(m_maximum) ? m_maximum : uint32_t(value + m_step);
    } else if (enabled(m_minButton) && event.id == m_minButton->m_id) {
        m_value = m_minimum;
    } else if (enabled(m_maxButton) && event.id == m_maxButton->m_id) {
        m_value = m_maximum;
    } else {
        return;
    }
    ShowValue();
}

void CSliderView::OnLButtonDown(const InputMessage& message)
{
    m_dragging = 1;
    const FieldPoint point{message.x, message.y};
    if (HitTest(point) == 0) {
        return;
    }
    const FieldPoint at = GetAbsolutePosition();
    // The 10 places the thumb's left edge that far left of the cursor, the same as in OnMouseMove,
    // so the thumb does not jump when a press turns into a drag.
    const int32_t x = message.x - 10 - at.x;
    const int32_t y = message.y - at.y;
    if (x >= kTrackX && x < m_content.w - kTrackX && y >= 0 && y < kHeight) {
        SetFromPixel(x - kTrackX);
    }
}

void CSliderView::OnMouseMove(const InputMessage& message)
{
    // Ends a drag whose button was released where no button-up message reached the slider.
    if (GetWindowActive() == 0 || IsKeyDown(VK_LBUTTON) == 0) {
        m_dragging = 0;
        return;
    }
    // Leaving the slider pauses the drag without ending it. The track limits need no test here,
    // because PixelToValue turns offsets past either end into the minimum or maximum.
    if (HitTest(FieldPoint{message.x, message.y}) != 0 && m_dragging != 0) {
        SetFromPixel(message.x - 10 - GetAbsolutePosition().x - kTrackX);
        CView::OnMouseMove(message);
    }
}

void CSliderView::OnLButtonUp(const InputMessage& message)
{
    m_dragging = 0;
    CView::OnLButtonUp(message);
}

void CSliderView::SetVisible(int flag)
{
    CView::SetVisible(flag);
    for (CQorvuSprite* part : m_parts) {
        if (part != nullptr) {
            part->SetVisible(flag);
        }
    }
    // Must come after the loop, which has just shown the thumb and fill, so that they are hidden
    // again for an empty range.
    if (flag != 0) {
        UpdateButtons();
    }
    for (CView* b : {static_cast<CView*>(m_minus), static_cast<CView*>(m_plus), static_cast<CView*>(m_minButton),
                     static_cast<CView*>(m_maxButton)}) {
        if (b != nullptr) {
            b->SetVisible(flag);
        }
    }
}

int CSliderView::AttachSprites()
{
    for (CView* b : {static_cast<CView*>(m_minus), static_cast<CView*>(m_plus), static_cast<CView*>(m_minButton),
                     static_cast<CView*>(m_maxButton)}) {
        bool child = false;
        for (CView* c = m_firstChild; c != nullptr; c = c->m_nextSibling) {
            child = child || c == b;
        }
        // The buttons are linked here, ahead of the base class call at the end, while the part
        // sprites go to the screen directly.
        if (b != nullptr && !child) {
            AddChild(b); // a second attach must not link a button twice
        }
    }
    int ok = 1;
    CQorvuSpriteScreen* top = GetTopScreen();
    for (CQorvuSprite* part : m_parts) {
        if (part == nullptr) {
            continue;
        }
        if (top == nullptr) {
            ok = 0;
            continue;
        }
        part->SetManager(top);
        if (top->InsertSprite(part) == 0) {
            ok = 0;
        }
    }
    return CView::AttachSprites() != 0 ? ok : 0;
}

int CSliderView::DetachSprites()
{
    ReleaseParts();
    return CView::DetachSprites();
}

// Buttons are unlinked before they are freed so that the child list keeps no dead pointers, and
// sprites go before the surfaces they were given. m_created makes a repeated call return early, so
// the image sets are released once for each Create.
void CSliderView::ReleaseParts()
{
    if (m_created == 0) {
        return;
    }
    CQorvuNarButton** narButtons[2] = {&m_minus, &m_plus};
    for (CQorvuNarButton** b : narButtons) {
        if (*b != nullptr) {
            RemoveChild(*b);
            FreeWidgetPart(*b, m_allocator);
        }
    }
    CQorvuStrNarButton** strButtons[2] = {&m_minButton, &m_maxButton};
    for (CQorvuStrNarButton** b : strButtons) {
        if (*b != nullptr) {
            RemoveChild(*b);
            FreeWidgetPart(*b, m_allocator);
        }
    }
    for (CQorvuSprite*& part : m_parts) {
        FreeWidgetPart(part, m_allocator);
    }
    for (CQorvuSurface*& piece : m_pieces) {
        DeleteSurface(piece);
        piece = nullptr;
    }
    ReleaseImageSet(kButtonSet);
    HoldImageSets6To9(0);
    m_created = 0;
}

void CSliderView::ReleaseSprite()
{
    ReleaseParts();
    CView::ReleaseSprite();
}
