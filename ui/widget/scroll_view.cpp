/*
 * Shows a list of equal rows by turning a ring of row sprites and clipping them to the view.
 * Wheel, pan and bar events move the bar; its position becomes m_topRow, its sub step the pixel
 * offset, and Redraw picks a full or incremental pass. RenderRows has the renderer paint pages and
 * records their places in m_pageRects, which PlacePages clips and applies. m_firstDrawnRow and
 * m_appliedOffset describe what the pages show now, so the hover code measures against them.
 * Redraw does nothing until Create has succeeded or after ReleaseParts.
 */
#include "ui/widget/scroll_view.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "blit/surface.h"
#include "host/events.h"
#include "ovgl/system.h"
#include "platform/err_log_file.h"
#include "platform/main_window.h"
#include "ui/draw/draw_utils.h"
#include "ui/image/image_set_cache.h"
#include "ui/sprite/image_sprite.h"
#include "ui/sprite/sprite_screen.h"
#include "ui/ui_port.h"
#include "ui/view/display_manager.h"
#include "ui/view/view_input.h"
#include "ui/widget/scroll_bar.h"

namespace {

// The hover frame's image sets in the default data and its two looks.
constexpr int kHighlightSet = 27;
constexpr int kHighlightPressedSet = 29;
constexpr int kHighlightFirst = 455;
constexpr int kHighlightLast = 463;
constexpr int kHighlightPressedFirst = 473;
constexpr int kHighlightPressedLast = 481;
// Placed at -14, -10 from its row, the frame stands out 14 pixels left, 6 right, 10 above and 2
// below.
constexpr int32_t kHighlightGrowW = 20;
constexpr int32_t kHighlightGrowH = 12;
// Two pages beyond the visible rows (one above, one below) must fit the ring.
constexpr uint32_t kVisibleRowLimit = CScrollView::kPageCount - 2;

void ClearPage(CImageSprite* page)
{
    if (page != nullptr && page->GetOwnSurface() != nullptr) {
        page->GetOwnSurface()->Clear();
    }
}

} // namespace

// The page arrives already cleared, so an override need not erase the row it showed before.
void CRenderScrollSpriteBase::RenderPage(CImageSprite*, const ScrollPageRecord&) {}

void CRenderScrollSpriteBase::ResetPage(CImageSprite*) {}

CScrollView::CScrollView() = default;

CScrollView::~CScrollView()
{
    ReleaseParts();
}

int32_t CScrollView::SubStep() const
{
    return m_bar != nullptr ? m_bar->m_subStep : 0;
}

// Takes sizes and counts but not the row pointers. A view 200 high with rows of 40 gives 5 visible
// rows and 7 pages in use, or 3 pages for a list of 3. With a row height of zero or less both
// counts keep their old values, which is why Create zeroes them first.
void CScrollView::ReadSource(const ScrollRowSource& source)
{
    m_rowCount = source.rowCount;
    if (m_rowCount > kMaxRows) {
        char line[80];
        std::snprintf(line, sizeof(line), "scroll view: %u rows cut to %u\n", unsigned(m_rowCount), unsigned(kMaxRows));
        LogLine(line);
        m_rowCount = kMaxRows;
    }
    m_rowWidth = source.rowWidth;
    m_rowHeight = source.rowHeight;
    m_topRow = 0;
    m_appliedOffset = 0;
    if (m_rowHeight > 0) {
        m_visibleRows = uint32_t(std::max(m_content.h / m_rowHeight, 0));
        m_visibleRows = std::min(m_visibleRows, kVisibleRowLimit);
        m_pagesInUse = int32_t(std::min(m_visibleRows + 2, m_rowCount));
    }
}

// A second call returns 1 and ignores its arguments. A page that cannot be made undoes the whole
// view, while the bar and the hover frame may be missing: the other methods test them for null.
int CScrollView::Create(ovgl::IMemoryAllocator* allocator, int32_t id, uint32_t priority,
                        CRenderScrollSpriteBase* renderer, CView* parent, const Rect& rect,
                        const ScrollRowSource& source)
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
    m_renderer = renderer;
    m_visibleRows = 0;
    m_pagesInUse = 0;
    ReadSource(source);
    // The caller's records are pointed to, not copied, so they must outlive their use by the view.
    // Slots past the count are null, which drawRow takes as no data.
    for (uint32_t i = 0; i < kMaxRows; ++i) {
        m_rowData[i] = source.rows != nullptr && i < m_rowCount ? source.rows + i : nullptr;
    }
    // Set before the parts exist, because ReleaseParts returns at once while this is 0 and the
    // failure path below needs it to work.
    m_created = 1;

    const int32_t w = std::max(m_rowWidth, 1);
    const int32_t h = std::max(m_rowHeight, 1);
    const int32_t shown = std::max(m_pagesInUse, int32_t(m_visibleRows));
    for (int i = 0; i < kPageCount; ++i) {
        m_pages[i] = NewWidgetPart<CImageSprite>(m_allocator);
        if (m_pages[i] == nullptr || m_pages[i]->Create(m_allocator, FieldPoint{0, (i - 1) * m_rowHeight}, priority + 1,
                                                        Size{w, h}, this, 1) == 0) {
            LogLine("scroll view: the row pages cannot be made\n");
            ReleaseParts();
            return 0;
        }
        // Page 0 starts one row above the view, the same layout RenderRows uses for its place 0.
        m_pageRects[i] = Rect{0, (i - 1) * m_rowHeight, m_rowWidth, m_rowHeight};
        if (i >= shown) {
            m_pages[i]->SetVisible(0);
        }
    }

    m_bar = NewWidgetPart<CVScrollBar>(m_allocator);
    if (m_bar != nullptr) {
        m_bar->Create(this, Rect{m_content.w - CScroller::kThickness, 0, CScroller::kThickness, m_content.h}, 0,
                      priority + 2, m_allocator);
        m_bar->m_minimum = 0;
        m_bar->m_total = m_rowCount;
        m_bar->m_page = m_visibleRows;
        m_bar->m_position = 0;
        m_bar->m_pixelStep = std::max(m_rowHeight, 1);
        m_bar->m_subStep = 0;
        AddChild(m_bar);
        if (m_visibleRows >= m_rowCount) {
            m_bar->SetEnabled(0);
        }
        m_bar->Refresh();
    }

    m_highlight = NewWidgetPart<CImageSprite>(m_allocator);
    if (m_highlight != nullptr && m_highlight->Create(m_allocator, FieldPoint{-14, -10}, priority,
                                                      Size{w + kHighlightGrowW, h + kHighlightGrowH}, this, 1) != 0) {
        m_highlight->SetVisible(0);
        LoadImageSet(kHighlightSet);
        LoadImageSet(kHighlightPressedSet);
        m_highlightPressed = 1; // draws the plain look below
        // Paints only while kHighlight is set, so that bit has to be in m_options before Create
        // for the frame to be drawn here.
        DrawHighlight(0);
    } else {
        FreeWidgetPart(m_highlight, m_allocator);
    }
    m_ringOrigin = 0;
    m_firstDrawnRow = 0;
    Redraw(1);
    return 1;
}

// Readies the view for another list without drawing it. source.rows is not read here, so new row
// pointers go in through SetRowData before the caller's next Redraw.
void CScrollView::Reload(const ScrollRowSource& source)
{
    ShowRows(0);
    for (CImageSprite* page : m_pages) {
        ClearPage(page);
    }
    m_stale = 1; // the same rows drawn again must not count as already on the pages
    ReadSource(source);
    SetRowCount(m_rowCount, 0, 0);
    ShowRows(1);
}

void CScrollView::SetRowData(const ScrollRowRecord* data, uint32_t index)
{
    if (index >= kMaxRows) {
        char line[64];
        std::snprintf(line, sizeof(line), "scroll view: row %u refused\n", unsigned(index));
        LogLine(line);
        return;
    }
    m_rowData[index] = data;
}

void CScrollView::SetRowCount(uint32_t count, uint32_t topRow, int redraw)
{
    if (count > kMaxRows) {
        char line[80];
        std::snprintf(line, sizeof(line), "scroll view: %u rows cut to %u\n", unsigned(count), unsigned(kMaxRows));
        LogLine(line);
        count = kMaxRows;
    }
    m_rowCount = count;
    m_topRow = topRow;
    if (m_rowHeight > 0) {
        m_pagesInUse = int32_t(std::min(m_visibleRows + 2, m_rowCount));
    }
    if (m_bar != nullptr) {
        m_bar->SetEnabled(1);
        m_bar->m_total = count;
        m_bar->m_position = std::min(topRow, m_bar->LastPosition());
        // Read back because the bar may have cut the requested top row to its last position;
        // without a bar topRow is taken as given.
        m_topRow = m_bar->m_position;
        m_bar->Refresh();
        m_bar->m_subStep = 0;
        if (m_visibleRows >= m_rowCount) {
            m_bar->SetEnabled(0);
        }
    }
    if (redraw != 0) {
        Redraw(1);
    }
}

void CScrollView::ShowRows(int show)
{
    const uint32_t used = m_visibleRows + 2;
    for (uint32_t i = 0; i < uint32_t(kPageCount); ++i) {
        if (m_pages[i] != nullptr) {
            m_pages[i]->SetVisible(i < used ? show : 0);
        }
    }
}

void CScrollView::Redraw(int force)
{
    if (m_created == 0) {
        return;
    }
    const uint32_t a = std::min(m_visibleRows + 1, m_rowCount);
    // With 20 rows and 5 visible, a is 6. Top row 14 may be shifted by pixels since row 19 fills
    // the gap below; at 15 there is no such row and the offset is dropped. The sum is 64-bit so
    // that a large top row cannot wrap it.
    if (uint64_t(m_topRow) + a > m_rowCount && m_bar != nullptr && m_bar->m_subStep > 0) {
        m_bar->m_subStep = 0; // the list cannot be pulled past its end
    }
    // Pages can be reused only while the old and new ranges overlap: with 7 pages in use, a jump
    // of 7 rows leaves nothing to keep.
    const bool incremental =
        m_ringOrigin >= 0 && std::abs(m_firstDrawnRow - int32_t(m_topRow)) < m_pagesInUse && force == 0 && m_stale == 0;
    RenderRows(incremental ? 0 : 1);
}

// Works in two steps: the ring is filled for m_topRow, then the rects are shifted by the change in
// the bar's sub step. Place i shows row top - 1 + i and lives in slot (m_ringOrigin + i) mod m, so
// place 0 is the spare row above the view.
void CScrollView::RenderRows(int full)
{
    if (m_renderer == nullptr || m_visibleRows == 0) {
        return;
    }
    const int32_t V = int32_t(m_visibleRows);
    const int32_t N = int32_t(m_rowCount);
    const int32_t P = m_pagesInUse;
    const int32_t H = m_rowHeight;
    const int32_t vis = std::min(V, N);
    const int32_t m = std::max(P, V);
    // A short list has one place more than slots: with V 5 and N 3, m is 5 and count is 6, so
    // place 5 takes over the slot of place 0.
    const int32_t count = std::max(P, V + 1);
    const int32_t top = int32_t(m_topRow);
    bool drawn = false;
    bool moved = false;

    auto drawRow = [&](int32_t k, int32_t row) -> bool {
        if (row < m_firstDrawnRow + vis + 2 && row < N && m_rowData[row] != nullptr) {
            ScrollPageRecord record;
            record.row = *m_rowData[row];
            // The marks are painted into the page itself, so a change of hover, press or selection
            // shows only once the row is drawn again.
            if (!RowMarksOff()) {
                record.hovered = record.row.row == m_hoverRow;
                record.pressed = record.row.row == m_pressedRow;
                record.selected = record.row.row == m_selectedRow;
            }
            m_renderer->RenderPage(m_pages[k], record);
            return true;
        }
        // row is an index into the list, not a place in the view, so this branch serves the head
        // of the list, as when 3 rows stand in a view of 5.
        if (row <= V + 1) {
            m_renderer->ResetPage(m_pages[k]);
            return true;
        }
        return false;
    };

    if (full != 0) {
        m_firstDrawnRow = top;
        m_stale = 0;
        for (int32_t i = 0; i < count; ++i) {
            const int32_t k = (m_ringOrigin + m + i) % m;
            const int32_t row = top - 1 + i;
            ClearPage(m_pages[k]);
            // The old offset is already in the rect, so the shift below adds just the difference:
            // with offset 10 applied and sub step 25, the top row goes to -10 here and to -25
            // there.
            m_pageRects[k] = Rect{0, (i - 1) * H - m_appliedOffset, m_rowWidth, H};
            if (row >= 0) {
                drawRow(k, row);
            }
        }
        drawn = true;
    } else if (top != m_firstDrawnRow) {
        const int32_t d = top - m_firstDrawnRow;
        const int32_t kept = P - std::abs(d);
        const int32_t oldFirst = m_firstDrawnRow;
        m_firstDrawnRow = top;
        // Turning the origin by d leaves kept rows in their slots. From top 4 to 5 with 7 slots
        // and origin 0, the origin becomes 1: slot 1 held row 4 at place 1 and now holds it at
        // place 0, while slot 0 gives up row 3 for row 10. Adding m keeps the result from going
        // negative when scrolling up.
        m_ringOrigin = ((m_ringOrigin + m + d) % m + m) % m;
        for (int32_t i = 0; i < count; ++i) {
            const int32_t k = (m_ringOrigin + m + i) % m;
            const int32_t row = top - 1 + i;
            const Rect rect{0, (i - 1) * H, m_rowWidth, H};
            // In the same example kept is 6, so rows 4 to 9 only get a new rect and row 10 is
            // painted.
            if (row >= oldFirst && row < oldFirst + kept) {
                m_pageRects[k] = rect;
                continue;
            }
            ClearPage(m_pages[k]);
            if (row < 0 || !drawRow(k, row)) {
                // No row here: the page must not keep a place where it would cover a drawn one.
                m_pageRects[k] = Rect{0, 0, 0, 0};
                continue;
            }
            m_pageRects[k] = rect;
        }
        // The rects were just rebuilt on whole rows, so no offset is in them; the old value would
        // make the shift below too small.
        m_appliedOffset = 0;
        moved = true;
        drawn = true;
    }

    const int32_t s = SubStep();
    bool offset = false;
    if (s != m_appliedOffset || moved) {
        const int32_t shift = s - m_appliedOffset;
        // m_visibleRows is capped at kPageCount - 2, which keeps this loop inside the array.
        // Emptied rects move too, but their zero size still hides them.
        for (int32_t i = 0; i < V + 2; ++i) {
            m_pageRects[i].y -= shift;
        }
        m_appliedOffset = s;
        offset = true;
    }
    if (!drawn && !moved && !offset) {
        return;
    }
    PlacePages();
}

void CScrollView::PlacePages()
{
    const int32_t V = int32_t(m_visibleRows);
    for (int32_t i = 0; i < V + 2 && i < kPageCount; ++i) {
        CImageSprite* page = m_pages[i];
        if (page == nullptr) {
            continue;
        }
        Rect r = m_pageRects[i];
        int32_t cutTop = 0;
        if (r.w > 0 && r.h > 0 && m_rowWidth > 0 && m_rowHeight > 0 && r.y < m_content.h && r.y + r.h >= 0) {
            if (r.y < 0) {
                cutTop = -r.y;
                r.h += r.y;
                r.y = 0;
            }
            if (r.y + r.h > m_content.h) {
                r.h = m_content.h - r.y;
            }
        }
        // Tested again after clipping: a row that ends exactly at the top edge passes the test
        // above and arrives here with height 0.
        if (r.w <= 0 || r.h <= 0 || m_rowWidth <= 0 || m_rowHeight <= 0 || r.y >= m_content.h || r.y + r.h < 0) {
            page->SetVisible(0);
            continue;
        }
        page->SetVisible(1);
        page->PlaceIfChanged(r);
        const Rect source{0, cutTop, m_rowWidth, r.h};
        const BlitDesc& d = page->m_desc;
        if (d.srcX != source.x || d.srcY != source.y || d.srcW != source.w || d.srcH != source.h) {
            page->SetSourceRect(source);
        }
    }
}

void CScrollView::UpdateHover()
{
    const FieldPoint cursor = GetCursorClientPos();
    if (m_rowHeight > 0) {
        // Uses the offset and first row now on the pages. With rows of 40, offset 10 and the
        // cursor 75 below the view's top, 85 / 40 gives slot 2, which is row 6 if row 4 is first.
        const int32_t distance = m_appliedOffset + cursor.y - GetAbsolutePosition().y;
        const int32_t slot = distance / m_rowHeight;
        const int32_t candidate = m_firstDrawnRow + slot;
        // The sign is tested on distance because division rounds toward zero: -5 / 40 is slot 0
        // and would pick the first row.
        SetHover(distance < 0 || cursor.y < 0 || candidate < 0 || uint32_t(candidate) >= m_rowCount ? -1 : candidate);
    }
    const int pressed = GetWindowActive() != 0 && (IsKeyDown(VK_LBUTTON) != 0 || IsKeyDown(VK_RBUTTON) != 0) ? 1 : 0;
    if (pressed != m_highlightPressed) {
        DrawHighlight(pressed);
    }
}

void CScrollView::SetHover(int32_t row)
{
    if (row == m_hoverRow) {
        return;
    }
    m_hoverRow = row;
    if ((m_options & kNoRowMarks) == 0) {
        // Forced, since an incremental pass would keep pages that carry the old hover mark.
        Redraw(1);
    }
    if ((m_options & kHighlight) == 0 || m_highlight == nullptr) {
        return;
    }
    if (row < 0) {
        m_highlight->SetVisible(0);
        return;
    }
    if (m_panning == 0) {
        m_highlight->SetVisible(1);
    }
    const int32_t y = (row - m_firstDrawnRow) * m_rowHeight - m_appliedOffset - 10;
    int32_t h = m_rowHeight + kHighlightGrowH;
    // For rows of 40 in a view 200 high, the frame on slot 4 starts at 150 and would end at 202,
    // so it is cut to 50.
    if (y + h > m_content.h) {
        h = std::max(m_content.h - y, 1);
    }
    m_highlight->Place(Rect{-14, y, m_rowWidth + kHighlightGrowW, h});
    m_highlight->SetSourceRect(Rect{0, 0, m_rowWidth + kHighlightGrowW, h});
}

void CScrollView::DrawHighlight(int pressed)
{
    if ((m_options & kHighlight) != 0 && m_highlight != nullptr && m_highlight->GetOwnSurface() != nullptr) {
        CQorvuSurface* surface = m_highlight->GetOwnSurface();
        // The frame is blended on, so the previous look would show through without this.
        surface->Clear();
        DrawImageFrame(pressed != 0 ? kHighlightPressedFirst : kHighlightFirst,
                       pressed != 0 ? kHighlightPressedLast : kHighlightLast, &surface,
                       Rect{0, 0, m_rowWidth + kHighlightGrowW, m_rowHeight + kHighlightGrowH}, 0, m_allocator,
                       BlitOp::Blend);
    }
    m_highlightPressed = pressed;
}

// A press remembers the hovered row, and a release selects it only if the cursor is still there:
// press on 3, release on 5 and the selection stays. A release with both rows at -1 sets the
// selection to -1.
void CScrollView::SetPressed(int pressed)
{
    const bool changed = (pressed != 0) != (m_mousePressed != 0);
    m_mousePressed = pressed;
    if (changed && pressed != 0 && (m_options & kSilentPress) == 0) {
        GetUiPort().PlaySoundById(kConfirmSound);
    }
    const int32_t oldPressed = m_pressedRow;
    const int32_t oldSelected = m_selectedRow;
    if (pressed != 0) {
        m_pressedRow = m_hoverRow;
    } else {
        if (m_pressedRow == m_hoverRow) {
            m_selectedRow = m_pressedRow;
        }
        m_pressedRow = -1;
    }
    DrawHighlight(pressed);
    const bool rowsChanged = oldPressed != m_pressedRow || oldSelected != m_selectedRow;
    // Each option silences one of the two reasons, and either reason alone is enough, so a press
    // that also changes a row needs both bits to go without a redraw.
    if ((changed && (m_options & kNoPressRedraw) == 0) || (rowsChanged && (m_options & kNoSelectRedraw) == 0)) {
        Redraw(1);
    }
}

void CScrollView::OnMouseMove(const InputMessage& message)
{
    if (GetWindowActive() == 0 || IsKeyDown(VK_LBUTTON) == 0) {
        // Covers a button let go elsewhere; otherwise the next press would not count as a change
        // and would make no sound.
        m_mousePressed = 0;
    }
    UpdateHover();
    CView::OnMouseMove(message);
}

void CScrollView::OnLButtonDown(const InputMessage&)
{
    if (m_hoverRow >= 0) {
        SetPressed(1);
    }
}

void CScrollView::OnLButtonUp(const InputMessage& message)
{
    SetPressed(0);
    CView::OnLButtonUp(message);
}

void CScrollView::OnMouseLeave()
{
    SetHover(-1);
    // Dropped so that a release outside the view cannot select the row that was pressed.
    m_pressedRow = -1;
    CView::OnMouseLeave();
}

void CScrollView::OnEvent(ViewEvent& event)
{
    if (m_bar == nullptr) {
        return;
    }
    if (event.code == kEventClick) {
        switch (event.id - m_bar->m_id) {
        case ScrollId::kUp:
        case ScrollId::kDown:
        case ScrollId::kThumbV:
        case ScrollId::kPageUp:
        case ScrollId::kPageDown:
            m_topRow = m_bar->m_position;
            Redraw(0);
            break;
        default:
            break;
        }
        return;
    }
    if (event.code != kEventWheel && event.code != kEventPan) {
        return;
    }
    // A wheel over the bar has been stepped by the bar on its way up already.
    if (!(event.code == kEventWheel && m_bar->ContainsPoint(FieldPoint{event.x, event.y}) != 0)) {
        m_bar->OnEvent(event);
    }
    m_topRow = m_bar->m_position;
    Redraw(0);
    // Must follow Redraw, which updates the first row and offset that the hover row is computed
    // from.
    UpdateHover();
    if (event.code == kEventPan) {
        if (m_highlight != nullptr) {
            m_highlight->SetVisible(0);
        }
        // While this is set, SetHover keeps the frame hidden and pages are painted without marks;
        // the event carrying kGestureEnd clears it.
        m_panning = (event.id & kGestureEnd) != 0 ? 0 : 1;
    }
}

// Reached from the destructor, ReleaseSprite, DetachSprites and a failed Create; m_created makes
// repeated calls do nothing.
void CScrollView::ReleaseParts()
{
    if (m_created == 0) {
        return;
    }
    if (m_highlight != nullptr) {
        // Create loads both sets only once the frame exists, so the pointer also tells whether
        // they are held.
        ReleaseImageSet(kHighlightSet);
        ReleaseImageSet(kHighlightPressedSet);
        m_highlight->Release();
        FreeWidgetPart(m_highlight, m_allocator);
    }
    for (CImageSprite*& page : m_pages) {
        if (page != nullptr) {
            page->Release();
            FreeWidgetPart(page, m_allocator);
        }
    }
    if (m_bar != nullptr) {
        RemoveChild(m_bar);
        FreeWidgetPart(m_bar, m_allocator);
    }
    m_created = 0;
}

void CScrollView::ReleaseSprite()
{
    ReleaseParts();
    CView::ReleaseSprite();
}

void CScrollView::SetVisible(int flag)
{
    // PlacePages decides each page's visible flag from its position, so SetVisible is not called
    // on the pages here.
    for (CImageSprite* page : m_pages) {
        if (page != nullptr) {
            page->HideTemporarily(flag != 0 ? 1 : 0);
        }
    }
    CView::SetVisible(flag);
    if ((m_options & kHideBar) != 0 && m_bar != nullptr) {
        m_bar->SetVisible(0);
    }
}

int CScrollView::WantsGestures(const FieldPoint&)
{
    return 1;
}

// A failed insertion does not stop the rest, it only turns the result to 0; empty slots are passed
// over without counting as failures.
int CScrollView::AttachSprites()
{
    int ok = 1;
    CQorvuSpriteScreen* top = GetTopScreen();
    auto insert = [&](CImageSprite* sprite) {
        if (sprite == nullptr) {
            return;
        }
        if (top == nullptr) {
            ok = 0;
            return;
        }
        sprite->SetManager(top);
        if (top->InsertSprite(sprite) == 0) {
            ok = 0;
        }
    };
    for (CImageSprite* page : m_pages) {
        insert(page);
    }
    if ((m_options & kHighlight) != 0) {
        insert(m_highlight);
    }
    return CView::AttachSprites() != 0 ? ok : 0;
}

int CScrollView::DetachSprites()
{
    // The parts are destroyed, not just taken off the screen, so Create has to run again before
    // the view can show rows.
    ReleaseParts();
    return CView::DetachSprites();
}
