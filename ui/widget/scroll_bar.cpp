/*
 * Builds a scroll bar from child views and turns their clicks, wheel turns and pans into one
 * position. An event first reaches the vertical or horizontal OnEvent, which rewrites the id or
 * adds distance to the accumulator; the shared OnEvent then moves m_position and calls Refresh.
 * Refresh lays the parts out from that position and redraws them, so the position is the state
 * that counts and the thumb only mirrors it. Layout and PixelToPos convert in opposite directions
 * and must agree on the smallest thumb length, 16 pixels.
 */
#include "ui/widget/scroll_bar.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "blit/surface.h"
#include "host/events.h"
#include "ovgl/memory_allocator.h"
#include "ovgl/system.h"
#include "platform/main_window.h"
#include "ui/draw/draw_utils.h"
#include "ui/image/image_set_cache.h"
#include "ui/sprite/sprite.h"
#include "ui/view/display_manager.h"
#include "ui/view/view_input.h"
#include "ui/view/window_stack.h"

namespace {

// The image sets of the bar's pictures in the default data.
constexpr int kArrowSet = 83;
constexpr int kTrackSetV = 60;
constexpr int kThumbSetV = 61;
constexpr int kTrackSetH = 62;
constexpr int kThumbSetH = 63;
// Each of these is the first of three consecutive images: cap, middle, cap. The vertical track
// takes 678, 679 and 680, so the vertical thumb starts at 681.
constexpr int kTrackImageV = 678;
constexpr int kThumbImageV = 681;
constexpr int kTrackImageH = 684;
constexpr int kThumbImageH = 687;

// Sides below 1 are raised to 1, so a track squeezed to no length still gets a surface. Null means
// that either the allocation or the creation failed.
CQorvuSurface* MakeSurface(ovgl::IMemoryAllocator* allocator, int32_t w, int32_t h)
{
    CQorvuSurface* s = NewSurface(allocator);
    if (s != nullptr && s->Create(std::max(w, 1), std::max(h, 1), allocator)) {
        s->Clear();
        return s;
    }
    DeleteSurface(s);
    return nullptr;
}

// Copies three images into surfaces that the caller owns, holding the image set only while the
// copying lasts. Old pieces are deleted first, so it can run again. An image that is absent or
// empty leaves its piece null, and ComposePieces then draws nothing.
void BuildPieceSurfaces(CQorvuSurface* pieces[3], int firstImage, int set, ovgl::IMemoryAllocator* allocator)
{
    HoldImageSet(set, 1);
    for (int i = 0; i < 3; ++i) {
        DeleteSurface(pieces[i]);
        pieces[i] = nullptr;
        Rect r{};
        CQorvuSurface* sheet = FindImageRect(firstImage + i, &r);
        if (sheet == nullptr || r.w <= 0 || r.h <= 0) {
            continue;
        }
        pieces[i] = MakeSurface(allocator, r.w, r.h);
        if (pieces[i] != nullptr) {
            BlitRectAlpha(Rect{0, 0, r.w, r.h}, r, pieces[i], sheet, 255, BlitFilter::None, BlitOp::Copy);
        }
    }
    HoldImageSet(set, 0);
}

// Middle piece tiled over the whole surface, the caps at either end.
void ComposePieces(CQorvuSurface* composed, CQorvuSurface* const pieces[3])
{
    if (composed == nullptr || pieces[0] == nullptr || pieces[1] == nullptr || pieces[2] == nullptr) {
        return;
    }
    const Rect whole{0, 0, composed->Width(), composed->Height()};
    // The order matters: the tiling covers the whole surface, so the caps must come after it. The
    // last cap is set back from the far corner on both axes, which serves both directions: a 16 by
    // 5 cap on a 16 by 100 surface lands at 0, 95.
    BlitTiled(Rect{0, 0, pieces[1]->Width(), pieces[1]->Height()}, composed, pieces[1], whole);
    BlitCopy(Rect{0, 0, pieces[0]->Width(), pieces[0]->Height()}, pieces[0], composed, 0, 0);
    BlitCopy(Rect{0, 0, pieces[2]->Width(), pieces[2]->Height()}, pieces[2], composed,
             composed->Width() - pieces[2]->Width(), composed->Height() - pieces[2]->Height());
}

// Shared by the Place overrides of the track and the thumb. Resizing does not redraw the pieces;
// that waits for the next ComposePieces.
void PlaceComposed(CView* view, CQorvuSurface*& composed, const Rect& rect)
{
    if (view->m_sprite != nullptr) {
        view->m_sprite->Place(Rect{0, 0, rect.w, rect.h});
    }
    // The qualified call is needed: a virtual Place would come back here through the override and
    // never end.
    view->CField::Place(rect);
    // An empty rectangle keeps the old surface size, and an unchanged size skips the resize. The
    // source rectangle below is read from the surface itself, so it matches in either case.
    if (composed != nullptr && (composed->Width() != rect.w || composed->Height() != rect.h) && rect.w > 0 &&
        rect.h > 0) {
        composed->Resize(Size{rect.w, rect.h});
    }
    if (view->m_sprite != nullptr && composed != nullptr) {
        view->m_sprite->m_desc.source = composed;
        view->m_sprite->SetSourceRect(Rect{0, 0, composed->Width(), composed->Height()});
    }
}

// Restores the earlier pressed view only while this view still holds the press, so a press that
// has since passed to another view is left alone. The destructors call it to keep the display
// manager from pointing at a dead view.
void GiveBackPressed(CView* view, CView* previous)
{
    CQorvuDisplayManager* display = GetDisplayManager();
    if (display != nullptr && display->GetPressedView() == view) {
        display->SetPressedView(previous);
    }
}

} // namespace

// --- Parts ---------------------------------------------------------------------------------------

void CScrButton::Create(CScroller* owner, int32_t id, const Rect& rect, uint32_t priority, CView* parent,
                        ovgl::IMemoryAllocator* allocator)
{
    m_owner = owner;
    if (m_allocator == nullptr) {
        m_allocator = allocator;
    }
    PlaceView(this, m_allocator, id, priority, parent, rect);
    m_flags |= ViewFlags::kAutoRepeat;
}

// Clicks again while the button is held and the cursor is over the arrow or its bar. The timer is
// looked up after the click, so if the click removed it a new one is set; otherwise the running
// one just takes the kRepeatMs interval.
void CScrButton::OnTimer(int id, uint32_t)
{
    if (id != kAutoRepeatTimerId) {
        return;
    }
    CQorvuDisplayManager* display = GetDisplayManager();
    if (display == nullptr || (display->GetHoverView() != this && display->GetHoverView() != m_owner)) {
        return;
    }
    if (GetWindowActive() != 0 && IsKeyDown(VK_LBUTTON) != 0) {
        ClickAtCursor();
    }
    if (ViewTimer* timer = display->FindViewTimer(this, kAutoRepeatTimerId)) {
        timer->interval = kRepeatMs;
    } else {
        display->SetViewTimer(this, kAutoRepeatTimerId, kRepeatMs);
    }
}

CMovButton::~CMovButton()
{
    StopAutoRepeat();
    GiveBackPressed(this, m_previousPressed);
    // The sprite is still there at this point, so it must let go of the composed surface before
    // that is deleted.
    if (m_sprite != nullptr) {
        m_sprite->m_desc.source = nullptr;
    }
    DeleteSurface(m_composed);
    m_composed = nullptr;
    for (CQorvuSurface*& piece : m_pieces) {
        DeleteSurface(piece);
        piece = nullptr;
    }
}

void CMovButton::Create(CScroller* owner, const Rect& rect, uint32_t priority, CView* parent,
                        ovgl::IMemoryAllocator* allocator)
{
    CScrButton::Create(owner, ScrollId::kTrack, rect, priority, parent, allocator);
    m_composed = MakeSurface(m_allocator, rect.w, rect.h);
}

void CMovButton::Place(const Rect& rect)
{
    PlaceComposed(this, m_composed, rect);
}

// The state is ignored because the track looks the same in all of them; the call serves only to
// redraw the composed surface.
void CMovButton::ApplyStateLook(int)
{
    ComposePieces(m_composed, m_pieces);
}

void CMovButton::BuildPieces(int firstImage, int set)
{
    BuildPieceSurfaces(m_pieces, firstImage, set, m_allocator);
}

CTmbButton::~CTmbButton()
{
    GiveBackPressed(this, m_previousPressed);
    if (CQorvuDisplayManager* display = GetDisplayManager(); display != nullptr && display->GetHoverView() == this) {
        display->SetHoverView(nullptr);
    }
    // The sprite draws from m_composed, so it goes before the surface does.
    DestroySprite();
    DeleteSurface(m_composed);
    m_composed = nullptr;
    for (CQorvuSurface*& piece : m_pieces) {
        DeleteSurface(piece);
        piece = nullptr;
    }
}

void CTmbButton::Create(CScroller* owner, uint32_t priority, const Rect& rect, CView* parent,
                        ovgl::IMemoryAllocator* allocator)
{
    m_allocator = allocator;
    m_owner = owner;
    m_priority = priority;
    m_id = ScrollId::kThumb;
    SetParent(parent);
    CField::Place(rect);
    m_composed = MakeSurface(allocator, rect.w, rect.h);
    CreateSprite(Rect{0, 0, rect.w, rect.h});
    if (m_sprite != nullptr && m_composed != nullptr) {
        m_sprite->m_desc.source = m_composed;
        m_sprite->SetSourceRect(Rect{0, 0, rect.w, rect.h});
    }
}

void CTmbButton::Place(const Rect& rect)
{
    PlaceComposed(this, m_composed, rect);
}

// The thumb can be shown only while the bar is active. The bar therefore has to update its kActive
// flag before it calls this.
void CTmbButton::SetVisible(int flag)
{
    CView::SetVisible(flag != 0 && m_owner != nullptr && m_owner->IsActive() ? 1 : 0);
}

void CTmbButton::OnMouseMove(const InputMessage& message)
{
    CQorvuDisplayManager* display = GetDisplayManager();
    if (m_owner != nullptr && display != nullptr && display->GetPressedView() == this && IsKeyDown(VK_LBUTTON) != 0 &&
        m_owner->m_track != nullptr) {
        m_dragged = 1;
        const CMovButton* track = m_owner->m_track;
        int32_t x = message.x - m_grabX;
        int32_t y = message.y - m_grabY;
        // The thumb and the track are both placed relative to the bar, so their coordinates
        // compare directly. In a vertical bar both are 16 wide, which leaves x a single value and
        // lets only y move: a 20 pixel thumb on a track at y 16 with height 100 stays within 16 to
        // 96.
        x = std::max(track->m_x, std::min(x, track->m_x + track->m_w - m_w));
        y = std::max(track->m_y, std::min(y, track->m_y + track->m_h - m_h));
        Move(FieldPoint{x, y});
        if (TakesInput() && (m_flags & ViewFlags::kPassEvents) != 0 && m_parent != nullptr) {
            // This click makes the bar read its position from where the thumb now stands. The bar
            // then lays itself out again, which snaps the thumb to a whole position.
            SendEvent(kEventClick, message.x, message.y);
        }
    }
    CView::OnMouseMove(message);
}

void CTmbButton::OnLButtonDown(const InputMessage& message)
{
    const FieldPoint point{message.x, message.y};
    CQorvuDisplayManager* display = GetDisplayManager();
    if (display == nullptr || !TakesInput() || !IsVisible() || HitTest(point) == 0 || IsCovered(point) != 0) {
        return;
    }
    // Without this test a second press would store the thumb as its own predecessor, and the
    // release would hand the press back to the thumb.
    if (display->GetPressedView() != this) {
        m_previousPressed = display->GetPressedView();
        display->SetPressedView(this);
    }
    m_grabX = message.x - m_x;
    m_grabY = message.y - m_y;
}

void CTmbButton::OnLButtonUp(const InputMessage& message)
{
    CQorvuDisplayManager* display = GetDisplayManager();
    const bool wasPressed = display != nullptr && display->GetPressedView() == this;
    if (wasPressed) {
        display->SetPressedView(m_previousPressed);
        m_previousPressed = nullptr;
    }
    // A release that ends a drag is not passed on as a click, since the moves have already
    // reported the position. The drag mark is cleared below in every case, ready for the next
    // press.
    if (TakesInput() && IsVisible() && wasPressed && m_dragged == 0) {
        CView::OnLButtonUp(message);
    }
    m_dragged = 0;
}

void CTmbButton::Refresh()
{
    ComposePieces(m_composed, m_pieces);
}

void CTmbButton::BuildPieces(int firstImage, int set)
{
    BuildPieceSurfaces(m_pieces, firstImage, set, m_allocator);
}

// --- The bar -------------------------------------------------------------------------------------

CScroller::CScroller() = default;

CScroller::~CScroller()
{
    ReleaseParts();
}

void CScroller::Create(int vertical, int second, uint32_t priority, const Rect& rect, CView* parent,
                       ovgl::IMemoryAllocator* allocator)
{
    if (IsActive()) {
        return;
    }
    m_partAllocator = allocator != nullptr ? allocator : ovgl::GetRootAllocator();
    m_id = 0;
    m_allocator = nullptr;
    m_priority = priority;
    SetParent(parent);
    CField::Place(rect);
    m_flags = (m_flags & ~(kVertical | kSecond)) | (vertical != 0 ? kVertical : 0) | (second != 0 ? kSecond : 0);
    // A starting size only: Layout gives the parts their real places at the end of Create.
    const Rect cell{16, 16, 16, 16};
    m_first = NewWidgetPart<CScrButton>(m_partAllocator);
    m_second = NewWidgetPart<CScrButton>(m_partAllocator);
    m_thumb = NewWidgetPart<CTmbButton>(m_partAllocator);
    m_track = NewWidgetPart<CMovButton>(m_partAllocator);
    if (m_first == nullptr || m_second == nullptr || m_thumb == nullptr || m_track == nullptr) {
        // ReleaseParts returns at once while m_created is 0, so the mark is set first to get the
        // parts that were made freed. ReleaseParts sets it back to 0, which is how the vertical
        // and horizontal Create see the failure.
        m_created = 1;
        ReleaseParts();
        return;
    }
    m_first->Create(this, vertical != 0 ? ScrollId::kUp : ScrollId::kLeft, cell, priority + 1, this, m_partAllocator);
    AddChild(m_first);
    m_second->Create(this, vertical != 0 ? ScrollId::kDown : ScrollId::kRight, cell, priority + 1, this,
                     m_partAllocator);
    AddChild(m_second);
    m_thumb->Create(this, priority + 2, cell, this, m_partAllocator);
    AddChild(m_thumb);
    m_track->Create(this, cell, priority + 1, this, m_partAllocator);
    AddChild(m_track);
    LoadImageSet(kArrowSet);
    m_created = 1;
    SetEnabled(1);
    Layout(rect);
}

void CScroller::SetEnabled(int on)
{
    SetInputEnabled(on);
    // The flag changes before the thumb's SetVisible, which reads it through IsActive. Testing
    // m_first alone is enough below, because Create keeps either all four parts or none.
    m_flags = on != 0 ? (m_flags | kActive) : (m_flags & ~kActive);
    if (m_first != nullptr) {
        m_first->CView::SetEnabled(on);
        m_second->CView::SetEnabled(on);
        m_track->CView::SetEnabled(on);
        m_thumb->SetVisible(on);
    }
}

// Maps a position to a pixel offset on the track, rounded to the nearest pixel. With minimum 0,
// total 10 and a track of 68, position 6 gives (408 + 5) / 10 = 41. The product is taken in 64
// bits so that long lists do not overflow, and an empty or reversed range gives 0.
uint32_t CScroller::PosToPixel(uint32_t value, uint32_t trackLength) const
{
    const uint32_t range = m_total - m_minimum;
    if (value <= m_minimum || range == 0 || trackLength == 0 || m_total < m_minimum) {
        return 0;
    }
    if (value >= m_total) {
        return trackLength;
    }
    return uint32_t((uint64_t(value - m_minimum) * trackLength + range / 2) / range);
}

uint32_t CScroller::LastPosition() const
{
    // The page may cover the whole list: never wrap below the minimum.
    return m_total > m_page && m_total - m_page > m_minimum ? m_total - m_page : m_minimum;
}

// Turns a thumb offset back into a position, rounded and capped at LastPosition. When the page
// would cover fewer than 16 pixels, the track is shortened by what Layout adds to the thumb. With
// minimum 0, total 1000, page 50 and track 200, the page covers 10 pixels, so offset 97 is
// measured against 194 and gives 500.
uint32_t CScroller::PixelToPos(uint32_t offset, uint32_t trackLength) const
{
    if (m_thumb != nullptr) {
        const uint32_t natural = PosToPixel(m_page, trackLength);
        // A thumb of the smallest size touching the end means the last position, whatever the
        // rounding would say. It also leaves trackLength above 16, so the subtraction below cannot
        // wrap.
        if (offset + 16 >= trackLength) {
            return LastPosition();
        }
        if (natural < 16) {
            trackLength -= 16 - natural;
        }
    }
    uint32_t pos;
    if (offset == 0 || trackLength == 0) {
        pos = m_minimum;
    } else if (offset >= trackLength) {
        pos = m_total;
    } else {
        pos = uint32_t((uint64_t(m_total - m_minimum) * offset + trackLength / 2) / trackLength) + m_minimum;
    }
    return std::min(pos, LastPosition());
}

// Fits an arrow of 16 pixels at each end and gives the track the rest, at least 0. The bar's
// thickness is forced to 16 whatever the rectangle asks for.
void CScroller::Layout(const Rect& r)
{
    if (m_first == nullptr || m_second == nullptr || m_thumb == nullptr || m_track == nullptr) {
        return;
    }
    const bool vertical = (m_flags & kVertical) != 0;
    const int32_t length = vertical ? r.h : r.w;
    const int32_t track = std::max(length - 32, 0);
    Rect trackRect;
    if (vertical) {
        m_second->CField::Place(Rect{0, length - 16, 16, 16});
        m_first->CField::Place(Rect{0, 0, 16, 16});
        trackRect = Rect{0, 16, 16, track};
        CField::Place(Rect{r.x, r.y, 16, length});
    } else {
        m_second->CField::Place(Rect{length - 16, 0, 16, 16});
        m_first->CField::Place(Rect{0, 0, 16, 16});
        trackRect = Rect{16, 0, track, 16};
        CField::Place(Rect{r.x, r.y, length, 16});
    }
    int32_t start = int32_t(PosToPixel(m_position, uint32_t(track)));
    const int32_t end = int32_t(PosToPixel(m_position + m_page, uint32_t(track)));
    int32_t thumbLength = end - start;
    // A short thumb grows to 16 pixels around its middle and is then pushed back into the track.
    // With total 1000, page 50, position 500 and track 200 it would span 100 to 110, so it starts
    // at 97. The outer max wins on a track shorter than 16, which puts the start at 0.
    if (thumbLength < 16) {
        start -= (16 - thumbLength) / 2;
        thumbLength = 16;
        start = std::max(0, std::min(start, track - 16));
    }
    const Rect thumbRect = vertical ? Rect{trackRect.x, trackRect.y + start, 16, thumbLength}
                                    : Rect{trackRect.x + start, trackRect.y, thumbLength, 16};
    m_track->Place(trackRect);
    m_thumb->Place(thumbRect);
}

// Parts leave the child list before they are freed, so that the list never holds a dead view.
// Clearing m_created makes a repeated call harmless, which matters because both ReleaseSprite and
// the destructor come here.
void CScroller::ReleaseParts()
{
    if (m_created == 0) {
        return;
    }
    CScrButton* arrows[2] = {m_first, m_second};
    for (CScrButton*& arrow : arrows) {
        if (arrow != nullptr) {
            RemoveChild(arrow);
        }
    }
    if (m_thumb != nullptr) {
        RemoveChild(m_thumb);
    }
    if (m_track != nullptr) {
        RemoveChild(m_track);
    }
    FreeWidgetPart(m_first, m_partAllocator);
    FreeWidgetPart(m_second, m_partAllocator);
    FreeWidgetPart(m_thumb, m_partAllocator);
    FreeWidgetPart(m_track, m_partAllocator);
    ReleaseImageSet(kArrowSet);
    m_created = 0;
    m_flags &= ~kActive;
}

void CScroller::ReleaseSprite()
{
    ReleaseParts();
    CView::ReleaseSprite();
}

void CScroller::OnMouseMove(const InputMessage& message)
{
    if (IsActive() && HitTest(FieldPoint{message.x, message.y}) != 0) {
        // The position fields are public and may have changed since the last layout, so the parts
        // are put in place before the base class handles the message.
        Layout(GetRect());
        CView::OnMouseMove(message);
    }
}

void CScroller::OnLButtonDown(const InputMessage& message)
{
    if (IsActive() && HitTest(FieldPoint{message.x, message.y}) != 0) {
        Layout(GetRect());
    }
}

void CScroller::OnLButtonUp(const InputMessage& message)
{
    if (IsActive() && HitTest(FieldPoint{message.x, message.y}) != 0) {
        Layout(GetRect());
        CView::OnLButtonUp(message);
    }
}

void CScroller::ClickAtCursor()
{
    if (IsActive()) {
        Layout(GetRect());
        CView::ClickAtCursor();
    }
}

// Spends the accumulated pixels in whole steps and keeps the remainder as the shift within a row.
// With a step of 20 and -50 pixels, position 10 becomes 8 and -10 remains. Division truncates
// toward zero, so the remainder keeps its sign; the 64-bit sum lets a negative step pass below 0
// before it is clamped.
void CScroller::StepByAccumulator()
{
    if (m_total <= m_page || m_pixelStep == 0) {
        return;
    }
    const int32_t q = m_accumulator / m_pixelStep;
    int64_t pos = int64_t(m_position) + q;
    pos = std::max<int64_t>(pos, m_minimum);
    pos = std::min<int64_t>(pos, int64_t(m_total) - int64_t(m_page));
    m_position = uint32_t(pos);
    const bool hadDistance = m_accumulator != 0;
    m_accumulator -= q * m_pixelStep;
    // A zero accumulator leaves m_subStep as it was, so an event without distance does not disturb
    // the shift.
    if (hadDistance) {
        m_subStep = m_accumulator;
    }
}

void CScroller::OnEvent(ViewEvent& event)
{
    if (event.code == kEventClick) {
        const int32_t k = event.id - m_id;
        const bool vertical = (m_flags & kVertical) != 0;
        const uint32_t last = LastPosition();
        switch (k) {
        case ScrollId::kUp:
        case ScrollId::kLeft:
            if (m_position > m_minimum) {
                --m_position;
            }
            break;
        case ScrollId::kDown:
        case ScrollId::kRight:
            if (m_position < last) {
                ++m_position;
            }
            break;
        case ScrollId::kThumb:
        case ScrollId::kThumbV:
        case ScrollId::kThumbH:
            if (m_track != nullptr && m_thumb != nullptr) {
                // The thumb has already been moved by the drag, so its offset on the track is the
                // input here, not the event's coordinates.
                const int32_t offset = vertical ? m_thumb->m_y - m_track->m_y : m_thumb->m_x - m_track->m_x;
                const int32_t length = vertical ? m_track->m_h : m_track->m_w;
                m_position = PixelToPos(uint32_t(std::max(offset, 0)), uint32_t(std::max(length, 0)));
            }
            break;
        case ScrollId::kPageUp:
        case ScrollId::kPageLeft:
            // Compared before subtracting, because the fields are unsigned: from position 20 with
            // page 30 and minimum 0 this gives 0 instead of wrapping.
            m_position = m_position > m_minimum + m_page ? m_position - m_page : m_minimum;
            break;
        case ScrollId::kPageDown:
        case ScrollId::kPageRight:
            // 64-bit sum, and never below where it was when the page does not fit.
            m_position = std::max(m_position, uint32_t(std::min(uint64_t(m_position) + m_page, uint64_t(last))));
            break;
        default:
            break;
        }
        if (event.id != kEventNoSenderId) {
            // A click lands on a whole position, so the shift left over from a wheel turn or pan
            // is dropped.
            m_subStep = 0;
            Refresh();
        }
        return;
    }
    if (event.code == kEventWheel || event.code == kEventPan) {
        StepByAccumulator();
        // At the minimum, a remainder that points further back is not shown as a shift, or the
        // first row would be moved away from its edge.
        if ((m_position <= m_minimum && m_accumulator <= 0) ||
            (uint64_t(m_position) + 1 >= m_total && m_accumulator >= 0)) {
            m_subStep = 0;
        }
        Refresh();
    }
}

// Layout comes first because it may resize the composed surfaces; the thumb's Refresh then draws
// its pieces at the new size. The children are refreshed even when the bar is inactive.
void CScroller::Refresh()
{
    if (IsActive()) {
        Layout(GetRect());
    }
    for (CView* c = m_firstChild; c != nullptr; c = c->m_nextSibling) {
        c->Refresh();
    }
}

// --- Vertical and horizontal forms ---------------------------------------------------------------

void CVScrollBar::Create(CView* parent, const Rect& rect, int second, uint32_t priority,
                         ovgl::IMemoryAllocator* allocator)
{
    if (IsActive()) {
        return;
    }
    CScroller::Create(1, second, priority, rect, parent, allocator);
    if (m_created == 0) {
        return;
    }
    // One image per button state, in state order; the two down states share an image, and so do
    // the two disabled ones.
    SetButtonStateImages(m_first, 867, 868, 869, 869, 870, 870);
    SetButtonStateImages(m_second, 863, 864, 865, 865, 866, 866);
    m_thumb->BuildPieces(kThumbImageV, kThumbSetV);
    m_track->BuildPieces(kTrackImageV, kTrackSetV);
    // The layout inside CScroller::Create ran before the pieces existed, so the bar is refreshed
    // once more now that they can be drawn.
    Refresh();
}

int CVScrollBar::WantsGestures(const FieldPoint&)
{
    return 0;
}

void CVScrollBar::OnEvent(ViewEvent& event)
{
    if (event.code == kEventClick && m_thumb != nullptr) {
        const int32_t top = m_thumb->GetAbsolutePosition().y;
        if (event.id == ScrollId::kThumb) {
            event.id = m_id + ScrollId::kThumbV;
        } else if (event.id == ScrollId::kTrack) {
            // A click on the track becomes a page up, a page down or a thumb click, depending on
            // its side of the thumb. With the thumb's top at 100 and height 20, y 99 pages up, 120
            // pages down, and 100 to 119 counts as the thumb. The new id stays in the event, so
            // later handlers see it too.
            event.id = m_id + (event.y < top                   ? ScrollId::kPageUp
                               : event.y >= top + m_thumb->m_h ? ScrollId::kPageDown
                                                               : ScrollId::kThumbV);
        }
    } else if (event.code == kEventWheel) {
        // Scaled by the pixel step so that one unit of wheel value moves one position; a positive
        // value moves toward the minimum.
        m_accumulator -= m_pixelStep * event.value;
    } else if (event.code == kEventPan) {
        const FieldPoint delta = SnapPanDelta(FieldPoint{event.x, event.y});
        // Subtracted so that the content follows the finger: a pan downward lowers the position.
        m_accumulator -= delta.y;
        if ((event.id & kGestureEnd) != 0) {
            // The end of the pan drops the distance not yet stepped; the shift the view shows by
            // goes with it, or the list would stay offset between rows.
            m_accumulator = 0;
            m_subStep = 0;
        }
    }
    CScroller::OnEvent(event);
}

void CHScrollBar::Create(ovgl::IMemoryAllocator* allocator, uint32_t priority, const Rect& rect, CView* parent)
{
    if (IsActive()) {
        return;
    }
    CScroller::Create(0, 1, priority, rect, parent, allocator);
    if (m_created == 0) {
        return;
    }
    SetButtonStateImages(m_first, 871, 872, 873, 873, 874, 874);
    SetButtonStateImages(m_second, 875, 876, 877, 877, 878, 878);
    m_thumb->BuildPieces(kThumbImageH, kThumbSetH);
    m_track->BuildPieces(kTrackImageH, kTrackSetH);
    Refresh();
}

int CHScrollBar::WantsGestures(const FieldPoint&)
{
    return 0;
}

void CHScrollBar::OnEvent(ViewEvent& event)
{
    if (event.code == kEventClick && m_thumb != nullptr) {
        const int32_t left = m_thumb->GetAbsolutePosition().x;
        if (event.id == ScrollId::kThumb) {
            event.id = m_id + ScrollId::kThumbH;
        } else if (event.id == ScrollId::kTrack) {
            // The same split as in the vertical bar, measured along x; the right edge itself
            // already belongs to the next page.
            event.id = m_id + (event.x < left                   ? ScrollId::kPageLeft
                               : event.x >= left + m_thumb->m_w ? ScrollId::kPageRight
                                                                : ScrollId::kThumbH);
        }
    } else if (event.code == kEventPan) {
        int32_t dx = event.x;
        // A pan more than ten times as tall as it is wide counts as vertical and adds nothing:
        // with dx 3, a y of 31 is dropped while 30 still scrolls.
        if (std::abs(event.y) > 10 * std::abs(dx)) {
            dx = 0;
        }
        m_accumulator -= dx;
        if ((event.id & kGestureEnd) != 0) {
            // The end of the pan clears both values before the shared OnEvent runs, so that call
            // takes no step and the list rests on a whole position.
            m_accumulator = 0;
            m_subStep = 0;
        }
    }
    CScroller::OnEvent(event);
}
