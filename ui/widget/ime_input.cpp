/*
 * Runs a Shift-JIS text field that edits the caller's buffer in place and sets the input method to
 * suit its mode. Create lays out the field and builds separate surfaces for frame and text. Key,
 * character and click handlers then change the buffer or cursor, DrawText repaints from the scroll
 * start, and UpdateCaret trims, scrolls and places the caret. Focus is the display manager's
 * pressed view: SetFocus saves the previous one and the input method's modes, KillFocus puts them
 * back. Positions are byte offsets, widths are 10-pixel cells. The rest shows announcement
 * pictures, blocking until a click or timeout.
 */
#include "ui/widget/ime_input.h"

#include <cstring>
#include <string>

#include "blit/surface.h"
#include "host/bytes.h"
#include "host/events.h"
#include "host/window.h"
#include "ovgl/system.h"
#include "platform/err_log_file.h"
#include "platform/frame_step.h"
#include "platform/main_window.h"
#include "ui/draw/draw_utils.h"
#include "ui/image/image_set_cache.h"
#include "ui/sprite/image_sprite.h"
#include "ui/sprite/sprite.h"
#include "ui/sprite/sprite_manager.h"
#include "ui/text/text_area.h"
#include "ui/ui_port.h"
#include "ui/view/display_manager.h"
#include "ui/view/view_input.h"
#include "ui/view/view_objects.h"

namespace {

constexpr int kFrameSet = 47;
constexpr int kFrameFirst = 619;
constexpr int kMarkerSet = 83;
constexpr int kMarkerImage = 995;
// Width in pixels of a half-width character; a Shift-JIS double-byte character takes two cells, 20
// pixels.
constexpr int32_t kCell = 10;
constexpr int32_t kLineStep = 24;
constexpr int32_t kGlyphHeight = 20;
constexpr uint8_t kVoicedMark = 0xDE;
constexpr uint8_t kSemiVoicedMark = 0xDF;
// Sentence modes tried in turn when the saved one is none or refused.
constexpr uint32_t kSentenceChoices[] = {host::IME_SMODE_AUTOMATIC, host::IME_SMODE_PHRASEPREDICT,
                                         host::IME_SMODE_PLAURALCLAUSE, host::IME_SMODE_SINGLECONVERT};

CImeManager s_manager;
// Shared by all fields, because Tab moves the focus while Shift may still be down and the key
// release then reaches another field.
int32_t s_shiftHeld = 0;

bool IsLead(uint8_t b)
{
    return host::IsSjisLeadByte(b);
}

// A half-width kana that takes a voiced or semi-voiced mark, and its mark.
bool StartsPair(uint8_t first, uint8_t second)
{
    // The voiced mark joins the kana of the ka, sa, ta and ha rows, the semi-voiced mark those of
    // the ha row alone: 0xCA 0xDF is a pair, 0xB6 0xDF is two characters.
    if (second == kVoicedMark) {
        return (first >= 0xB6 && first <= 0xC4) || (first >= 0xCA && first <= 0xCE);
    }
    return second == kSemiVoicedMark && first >= 0xCA && first <= 0xCE;
}

host::WindowHandle ImeWindow()
{
    // The handle is checked on each call, so callers get null once the main window is gone and
    // skip their input method work.
    host::WindowHandle window = GetMainWindow();
    return host::IsWindow(window) ? window : nullptr;
}

} // namespace

CIMEInput::CIMEInput() = default;

// The focus goes first, so the display manager keeps neither a pointer to this view nor its caret
// timer after the field is gone.
CIMEInput::~CIMEInput()
{
    KillFocus();
    CIMEInput::ReleaseSprite();
}

bool CIMEInput::HasFocus() const
{
    return IsPressedButton(this) != 0;
}

// Length of the text in bytes, capped at m_maxBytes even if no zero byte comes before it; 0
// without a buffer.
int32_t CIMEInput::TextEnd() const
{
    if (m_buffer == nullptr) {
        return 0;
    }
    int32_t n = 0;
    while (n < m_maxBytes && m_buffer[n] != '\0') {
        ++n;
    }
    return n;
}

// A trail byte can itself lie in the lead range, so one byte alone does not tell. The run of
// lead-range bytes just before the position decides: an odd run means the last of them opens a
// character that ends here. For 0x83 0x83 0x41, position 1 has a run of 1 and is a trail, position
// 2 has a run of 2 and starts a new character. The buffer must not be null.
bool CIMEInput::IsTrailAt(int32_t position) const
{
    int32_t leads = 0;
    for (int32_t i = position - 1; i >= 0 && IsLead(uint8_t(m_buffer[i])); --i) {
        ++leads;
    }
    return (leads & 1) != 0;
}

// True when the position falls between a half-width kana and its mark. The cursor and the scroll
// start step back from such a place as they do from a trail byte.
bool CIMEInput::InsidePairAt(int32_t position) const
{
    return position > 0 && position <= m_maxBytes && !IsTrailAt(position - 1) &&
           StartsPair(uint8_t(m_buffer[position - 1]), uint8_t(m_buffer[position]));
}

// Bytes that one cursor step covers. A kana with its mark is 2 bytes but a single cell, so byte
// and cell counts differ for it. The byte after the position is read, up to the terminator at
// m_maxBytes.
int32_t CIMEInput::UnitLengthAt(int32_t position) const
{
    const uint8_t b = uint8_t(m_buffer[position]);
    if (position + 1 > m_maxBytes) {
        return 1;
    }
    if (IsLead(b) || StartsPair(b, uint8_t(m_buffer[position + 1]))) {
        return 2;
    }
    return 1;
}

// The buffer stays the caller's and must outlive the field. It needs maxBytes + 1 bytes, since the
// inserts write a terminator at index maxBytes. With half set, the text may fill only half as many
// cells as it has bytes.
void CIMEInput::Create(ovgl::IMemoryAllocator* allocator, int32_t id, uint32_t priority, const Rect& rect, int32_t mode,
                       char* buffer, int32_t maxBytes, int32_t multiLine, CView* parent, int32_t half)
{
    m_allocator = allocator != nullptr ? allocator : ovgl::GetRootAllocator();
    m_id = id;
    m_priority = priority;
    SetParent(parent);
    Place(rect);
    m_inputMode = mode;
    m_buffer = buffer;
    m_maxBytes = maxBytes < 0 ? 0 : maxBytes;
    m_maxCells = half != 0 ? m_maxBytes / 2 : m_maxBytes;
    m_multiLine = multiLine != 0 ? 1 : 0;

    if (m_multiLine != 0) {
        m_textOrigin = FieldPoint{28, 20};
        m_textAreaSize = Size{rect.w - 56, rect.h - 40};
    } else {
        m_textOrigin = FieldPoint{20, 8};
        m_textAreaSize = Size{rect.w - 30, rect.h - 16};
        // A single-line field scrolls when its full text would be wider than the field: 30 cells
        // need 300 pixels, so a field 200 wide scrolls.
        m_scrollsHorizontally = rect.w < kCell * m_maxCells ? 1 : 0;
    }
    m_columns = m_textAreaSize.w / kCell;
    // Adding 23 rounds up to whole lines of 24: a single-line field 36 high has a text area of 20,
    // and (20 + 23) / 24 gives 1.
    m_lines = (m_textAreaSize.h + 23) / kLineStep;
    // A cursor of -1 goes to the end of the text already in the buffer; another value is kept.
    if (m_cursor == -1) {
        m_cursor = TextEnd();
    }
    if (m_buffer != nullptr) {
        CountCells(false);
        const int32_t columns = m_columns > 0 ? m_columns : 1;
        // Starts the view so that the cursor's row comes near the bottom. With 20 columns, 2 lines
        // and the cursor at cell 65, the start is (3 - 2) * 20 = 20. It is held between 0 and the
        // cursor, then moved back one byte if it would split a character.
        const int32_t start = (m_cursorCells / columns - m_lines) * columns;
        m_scrollStart = start > 0 ? (start < m_cursor ? start : m_cursor) : 0;
        if (m_scrollStart > 0 && (IsTrailAt(m_scrollStart) || InsidePairAt(m_scrollStart))) {
            --m_scrollStart;
        }
    }

    HoldImageSet(kFrameSet, 1);
    DrawImageFrame(kFrameFirst, kFrameFirst + 8, &m_backgroundSurface, Rect{0, 0, rect.w, rect.h}, 0, m_allocator,
                   BlitOp::Copy);
    HoldImageSet(kFrameSet, 0);
    HoldImageSet(kMarkerSet, 1);
    if (m_backgroundSurface != nullptr) {
        BlitImageToRect(Rect{4, 6, 16, 24}, kMarkerImage, m_backgroundSurface, BlitOp::Blend, BlitFilter::None);
    }
    HoldImageSet(kMarkerSet, 0);
    // Text has a surface of its own, the size of the field, so DrawText can clear and repaint it
    // without touching the frame.
    if (m_textSurface == nullptr) {
        m_textSurface = NewSurface(m_allocator);
        if (m_textSurface != nullptr && !m_textSurface->Create(rect.w, rect.h, m_allocator)) {
            DeleteSurface(m_textSurface);
            m_textSurface = nullptr;
        }
    }
    if (m_textSurface != nullptr) {
        m_textSurface->Clear();
        m_textSurface->SetFlags(uint16_t(m_textSurface->Flags() | kSurfaceHasAlpha));
    }
    if (m_caretSprite == nullptr) {
        m_caretSprite = NewViewObject<CImageSprite>(m_allocator);
        if (m_caretSprite != nullptr && m_caretSprite->Create(m_allocator, FieldPoint{m_textOrigin.x, m_textOrigin.y},
                                                              priority + 1, Size{2, kGlyphHeight}, this, 0) != 0) {
            m_caretSprite->GetOwnSurface()->FillRect(Rect{0, 0, 2, kGlyphHeight}, 0, 0xFFFFFFFFu);
        }
    }
    if (m_caretSprite != nullptr) {
        m_caretSprite->SetVisible(0);
    }
    if (m_textSprite == nullptr) {
        m_textSprite = NewViewObject<CQorvuSprite>(m_allocator);
    }
    if (m_textSprite != nullptr && m_textSurface != nullptr) {
        // Source and destination are the same rectangle, so a pixel of the text surface appears at
        // its own place in the field. The crop also hides what DrawText paints beyond the text
        // area when it scrolls sideways.
        const Rect shown{m_textOrigin.x, m_textOrigin.y, kCell * m_columns, kLineStep * m_lines};
        m_textSprite->SetSurface(m_textSurface, priority + 2, this, int32_t(BlitOp::Blend));
        m_textSprite->SetSourceRect(shown);
        m_textSprite->Place(shown);
    }
    CreateSprite(Rect{0, 0, rect.w, rect.h});
    if (m_sprite != nullptr && m_backgroundSurface != nullptr) {
        // The sprite borrows the background surface; the field still owns it, and ReleaseSprite
        // clears this pointer before deleting the surface.
        m_sprite->m_desc.source = m_backgroundSurface;
        SetSpriteSourceRect(Rect{0, 0, rect.w, rect.h});
    }
    DrawText();
    UpdateCaret();
}

// Sets m_cursorCells to the cells before the cursor and, with trim, cuts the text down to
// m_maxCells. An "A", a double-byte character and a kana with its mark make 1 + 2 + 1 = 4 cells
// from 5 bytes.
void CIMEInput::CountCells(bool trim)
{
    if (m_buffer == nullptr) {
        return;
    }
    int32_t p = 0;
    int32_t cells = 0;
    while (p < m_maxBytes && m_buffer[p] != '\0' && p < m_cursor) {
        cells += IsLead(uint8_t(m_buffer[p])) ? 2 : 1;
        p += UnitLengthAt(p);
    }
    m_cursorCells = cells;
    if (!trim) {
        return;
    }
    int32_t total = cells;
    while (p < m_maxBytes && m_buffer[p] != '\0') {
        total += IsLead(uint8_t(m_buffer[p])) ? 2 : 1;
        p += UnitLengthAt(p);
    }
    if (total <= m_maxCells) {
        return;
    }
    // Whole characters go from the end until the text fits its cells again.
    while (total > m_maxCells) {
        // Character borders are found only by reading from the start, so each round walks the
        // whole text to reach its last character. With 11 cells used of 10, a double-byte
        // character at the end is removed whole, leaving 9.
        int32_t last = 0;
        int32_t q = 0;
        while (q < m_maxBytes && m_buffer[q] != '\0') {
            last = q;
            q += UnitLengthAt(q);
        }
        total -= IsLead(uint8_t(m_buffer[last])) ? 2 : 1;
        for (int32_t i = last; i < q && i < m_maxBytes; ++i) {
            m_buffer[i] = '\0';
        }
    }
    if (m_cursor > TextEnd()) {
        m_cursor = TextEnd();
    }
    DrawText();
}

void CIMEInput::DrawText()
{
    if (m_textSurface == nullptr) {
        return;
    }
    m_textSurface->Clear();
    if (m_buffer == nullptr) {
        return;
    }
    CTextArea area(m_textSurface);
    ApplyTextStyle(0, &area);
    // A 20-pixel glyph and a gap of 4 give the 24-pixel line step by which UpdateCaret and
    // PositionFromPoint count lines.
    area.m_gapY = 4;
    area.m_area = Rect{m_textOrigin.x, m_textOrigin.y, m_textAreaSize.w, m_textAreaSize.h};
    area.m_pen = TextPoint{m_textOrigin.x, m_textOrigin.y};
    if (m_inputMode == kImeInputPassword) {
        // The mask alone is drawn: no copy of the clear text is made anywhere.
        const int32_t count = TextEnd() - m_scrollStart;
        std::string stars(size_t(count > 0 ? count : 0), '*');
        area.m_wrap = 0;
        area.DrawString(stars.c_str());
        return;
    }
    if (m_scrollsHorizontally != 0) {
        // One extra cell on each side leaves room for a character cut by the edge. If the scroll
        // start 5 is a trail byte, drawing begins at byte 4 with the pen at 20 - 10 = 10, and the
        // right half lands at x 20, where the visible part begins.
        area.m_area.x -= kCell;
        area.m_area.w += 2 * kCell;
        area.m_wrap = 0;
        int32_t from = m_scrollStart;
        if (from > 0 && (IsTrailAt(from) || InsidePairAt(from))) {
            --from; // the unit covering the edge shows half cut
            area.m_pen.x -= kCell;
        }
        area.DrawString(m_buffer + from);
        return;
    }
    area.DrawString(m_buffer + m_scrollStart);
}

// Needs an up-to-date buffer and cursor, so the editing methods call it last. It may shorten the
// text through CountCells and redraws when the scroll start changes.
void CIMEInput::UpdateCaret()
{
    if (m_buffer == nullptr) {
        return;
    }
    CountCells(true);
    if (m_scrollsHorizontally != 0) {
        const int32_t before = m_scrollStart;
        if (m_cursor < m_scrollStart) {
            m_scrollStart = m_cursor;
        } else if (m_cursor - m_scrollStart >= m_columns) {
            // Scrolls just far enough to put the cursor at the right edge: with 17 columns, a
            // scroll start of 0 and the cursor at 20, the start becomes 3.
            m_scrollStart = m_cursor - m_columns > 0 ? m_cursor - m_columns : 0;
        }
        if (m_scrollStart != before) {
            DrawText();
        }
    }
    int32_t lineStart = m_textOrigin.x;
    int32_t x = lineStart;
    int32_t y = m_textOrigin.y;
    const int32_t right = m_textOrigin.x + m_textAreaSize.w;
    const int32_t bottom = m_textOrigin.y + m_textAreaSize.h;
    int32_t p = m_scrollStart;
    if (p > 0 && (IsTrailAt(p) || InsidePairAt(p))) {
        --p;
        lineStart -= kCell;
        x = lineStart;
    }
    while (p < m_maxBytes && m_buffer[p] != '\0' && p < m_cursor) {
        const int32_t width = IsLead(uint8_t(m_buffer[p])) ? 2 * kCell : kCell;
        const char* unit = m_buffer + p;
        x += width;
        p += UnitLengthAt(p);
        // Leaves before the next character is read at the end of the buffer, and before the wrap
        // test at the last visible column, so a caret at the right edge of a scrolling field stays
        // on its line.
        if (p >= m_maxBytes || (m_scrollsHorizontally != 0 && p - m_scrollStart >= m_columns)) {
            break;
        }
        const int32_t next = IsLead(uint8_t(m_buffer[p])) ? 2 * kCell : kCell;
        // When the current line's glyphs reach the bottom of the text area there is no further
        // wrap, and the caret runs on to the right.
        if (y + kGlyphHeight >= bottom) {
            continue;
        }
        bool wrap;
        if (m_multiLine != 0) {
            wrap = x >= right || (x + next > right && IsLineStartForbidden(unit) == 0) ||
                   (x + 2 * next > right && IsLineEndForbidden(unit) != 0);
        } else {
            wrap = x - width >= right || (x > right && IsLineStartForbidden(unit) == 0) ||
                   (x + next > right && IsLineEndForbidden(unit) != 0);
        }
        if (wrap) {
            x = lineStart;
            y += kLineStep;
        }
    }
    if (m_caretSprite != nullptr) {
        // The caret is 2 pixels wide, so x - 1 centres it on the border between two characters.
        // The position is relative to the field, its parent, while the candidate rectangle below
        // adds the field's absolute position.
        m_caretSprite->MoveXY(x - 1, y);
    }
    if (host::WindowHandle window = ImeWindow()) {
        const FieldPoint at = GetAbsolutePosition();
        host::SetImeCandidateRect(window, host::Rect{at.x + x - 1, at.y + y, at.x + x + 1, at.y + y + kGlyphHeight});
    }
}

// Takes a point relative to the field and walks the text as it is laid out. A hit gives the start
// of the character: with the text origin at 20 and "AB" unscrolled, x 33 lies in the second cell
// and gives 1. A point on no character, such as one in the gap between lines, gives the end of the
// text.
int32_t CIMEInput::PositionFromPoint(const FieldPoint& point) const
{
    if (m_buffer == nullptr) {
        return 0;
    }
    int32_t lineStart = m_textOrigin.x;
    int32_t right = lineStart + m_textAreaSize.w;
    if (m_scrollsHorizontally != 0) {
        lineStart -= kCell;
        right += kCell;
    }
    int32_t x = m_textOrigin.x;
    int32_t y = m_textOrigin.y;
    int32_t p = m_scrollStart;
    if (p > 0 && (IsTrailAt(p) || InsidePairAt(p))) {
        --p;
        x = lineStart;
    }
    const int32_t bottom = m_textOrigin.y + m_textAreaSize.h;
    while (p < m_maxBytes && m_buffer[p] != '\0') {
        const int32_t w = IsLead(uint8_t(m_buffer[p])) ? 2 * kCell : kCell;
        const char* unit = m_buffer + p;
        if (y + kGlyphHeight < bottom && (x >= right || (x + w > right && IsLineStartForbidden(unit) == 0) ||
                                          (x + 2 * w > right && IsLineEndForbidden(unit) != 0))) {
            x = lineStart;
            y += kLineStep;
        }
        if (point.x >= x && point.x < x + w && point.y >= y && point.y < y + kGlyphHeight) {
            return p;
        }
        x += w;
        p += UnitLengthAt(p);
    }
    return p;
}

void CIMEInput::RemoveAt(int32_t position, int32_t count)
{
    if (count <= 0 || position < 0 || position + count > m_maxBytes + 1) {
        return;
    }
    std::memmove(m_buffer + position, m_buffer + position + count, size_t(m_maxBytes - position - count));
    // The freed end bytes are cleared, so nothing removed stays behind the text.
    std::memset(m_buffer + m_maxBytes - count, 0, size_t(count));
    // The scroll start moves back by the removed bytes so the view follows the text, and it never
    // passes the cursor; callers therefore set m_cursor before calling.
    m_scrollStart = m_scrollStart - count > 0 ? m_scrollStart - count : 0;
    if (m_scrollStart > m_cursor) {
        m_scrollStart = m_cursor;
    }
}

void CIMEInput::InsertByte(uint8_t byte)
{
    if (m_cursor >= m_maxBytes) {
        return;
    }
    // Counts the cells before the cursor alone, so typing inside a full field is accepted and
    // UpdateCaret trims the excess from the end. A mark is let through at the limit because it
    // takes no cell after a matching kana; after another character it counts as one and the trim
    // applies.
    if (m_cursorCells >= m_maxCells && !((byte == kVoicedMark || byte == kSemiVoicedMark) && m_cursor > 0)) {
        return;
    }
    const int32_t last = m_maxBytes - 1;
    if (m_cursor == last && IsLead(uint8_t(m_buffer[last])) && !IsTrailAt(last)) {
        return;
    }
    // The shift below pushes out the last byte. If that is a trail byte, its lead is zeroed first,
    // so the whole character goes: with 6 bytes, a character at 4 and 5 leaves a zero at 5.
    if (IsTrailAt(last)) {
        m_buffer[last - 1] = '\0';
    }
    std::memmove(m_buffer + m_cursor + 1, m_buffer + m_cursor, size_t(last - m_cursor));
    m_buffer[m_cursor] = char(byte);
    for (int32_t p = m_cursor + 1; p < m_maxBytes && m_buffer[p] != '\0'; p += UnitLengthAt(p)) {
        if (p == last && IsLead(uint8_t(m_buffer[p]))) {
            m_buffer[p] = '\0'; // no half character at the end
        }
    }
    m_buffer[m_maxBytes] = '\0';
    DrawText();
    ++m_cursor;
    UpdateCaret();
}

// Forgets the held lead byte even when the character is refused. It needs two bytes and two cells
// after the cursor: with m_maxBytes 10, a cursor at 8 is accepted and one at 9 is not.
void CIMEInput::InsertDoubleByte(uint8_t lead, uint8_t trail)
{
    m_pendingLead = 0;
    if (m_cursor >= m_maxBytes - 1 || m_cursorCells >= m_maxCells - 1) {
        return;
    }
    const int32_t last = m_maxBytes - 1;
    std::memmove(m_buffer + m_cursor + 2, m_buffer + m_cursor, size_t(last - 1 - m_cursor));
    m_buffer[m_cursor] = char(lead);
    m_buffer[m_cursor + 1] = char(trail);
    for (int32_t p = m_cursor + 2; p < m_maxBytes && m_buffer[p] != '\0'; p += UnitLengthAt(p)) {
        if (p == last && IsLead(uint8_t(m_buffer[p]))) {
            m_buffer[p] = '\0';
        }
    }
    m_buffer[m_maxBytes] = '\0';
    DrawText();
    m_cursor += 2;
    UpdateCaret();
}

void CIMEInput::OnKeyDown(const InputMessage& message)
{
    const int vk = int(message.wParam);
    if (m_buffer != nullptr && m_cursor >= 0) {
        // Keys that only move the cursor share the caret update after the switch. Delete leaves
        // the cursor where it is, so it has to redraw and update by itself.
        const int32_t before = m_cursor;
        switch (vk) {
        case VK_BACK:
            if (m_cursor > 0) {
                const bool two = IsTrailAt(m_cursor - 1) ||
                                 (m_cursor >= 2 && !IsTrailAt(m_cursor - 2) &&
                                  StartsPair(uint8_t(m_buffer[m_cursor - 2]), uint8_t(m_buffer[m_cursor - 1])));
                const int32_t count = two ? 2 : 1;
                // The cursor moves before the removal because RemoveAt limits the scroll start by
                // it. Behind a double-byte character at 4 and 5, the cursor goes from 6 to 4 and
                // two bytes are removed there.
                m_cursor -= count;
                RemoveAt(m_cursor, count);
                DrawText();
                UpdateCaret();
            }
            break;
        case VK_DELETE:
            if (m_cursor < m_maxBytes && m_buffer[m_cursor] != '\0') {
                RemoveAt(m_cursor, UnitLengthAt(m_cursor));
                DrawText();
                UpdateCaret();
            }
            break;
        case VK_LEFT:
            if (m_cursor > 0) {
                --m_cursor;
                if (m_cursor > 0 && (IsTrailAt(m_cursor) || InsidePairAt(m_cursor))) {
                    --m_cursor;
                }
            }
            break;
        case VK_RIGHT:
            if (m_cursor < m_maxBytes && m_buffer[m_cursor] != '\0') {
                if (UnitLengthAt(m_cursor) == 2) {
                    if (m_cursor != m_maxBytes - 1) {
                        m_cursor += 2;
                    }
                } else {
                    ++m_cursor;
                }
            }
            break;
        case VK_UP:
            // Goes back about one row by adding up unit lengths until m_columns bytes are passed:
            // 20 columns are ten double-byte characters. In the first m_columns bytes the key does
            // nothing.
            if (m_columns > 0 && m_cursor >= m_columns) {
                for (int32_t cells = 0; cells < m_columns && m_cursor > 0;) {
                    const bool two =
                        m_cursor >= 2 && (IsLead(uint8_t(m_buffer[m_cursor - 2])) ||
                                          StartsPair(uint8_t(m_buffer[m_cursor - 2]), uint8_t(m_buffer[m_cursor - 1])));
                    m_cursor -= two ? 2 : 1;
                    cells += two ? 2 : 1;
                }
            }
            break;
        case VK_DOWN:
            // Ignored in the row that holds the buffer's end: with 100 bytes and 20 columns, a
            // cursor at 85 is in row 4 of 5 and moves, one at 100 stays. The walk goes by whole
            // units and stops at the end of the text.
            if (m_columns > 0 && m_maxBytes / m_columns != m_cursor / m_columns) {
                for (int32_t cells = 0; cells < m_columns && m_cursor < m_maxBytes && m_buffer[m_cursor] != '\0';) {
                    const int32_t n = UnitLengthAt(m_cursor);
                    m_cursor += n;
                    cells += n;
                }
            }
            break;
        case VK_HOME:
            m_cursor = 0;
            break;
        case VK_END:
            m_cursor = TextEnd();
            if (m_cursor > 0 && (IsTrailAt(m_cursor) || InsidePairAt(m_cursor))) {
                --m_cursor;
            }
            break;
        case VK_TAB:
            if (CIMEInput* target = s_shiftHeld != 0 ? m_previousField : m_nextField) {
                // This field gives up the focus first, which restores the view pressed before it,
                // and the target then saves that view. In the reverse order the target would save
                // this field, and KillFocus would do nothing because this field is no longer the
                // pressed view.
                KillFocus();
                target->SetFocus();
            }
            break;
        case VK_RETURN:
            KillFocus();
            break;
        case VK_SHIFT:
            s_shiftHeld = 1;
            break;
        default:
            break;
        }
        if (m_cursor != before) {
            UpdateCaret();
        }
    }
    CView::OnKeyDown(message);
}

void CIMEInput::OnKeyUp(const InputMessage& message)
{
    if (int(message.wParam) == VK_SHIFT) {
        s_shiftHeld = 0;
    }
    CView::OnKeyUp(message);
}

void CIMEInput::OnChar(const InputMessage& message)
{
    if (!HasFocus() || m_buffer == nullptr) {
        return;
    }
    const uint8_t ch = uint8_t(message.wParam);
    // A double-byte character arrives as two messages: the lead byte is held here and the next
    // byte completes it. 8, 9, 13 and 27 are backspace, tab, return and escape, which are not
    // text.
    if (m_pendingLead != 0) {
        InsertDoubleByte(uint8_t(m_pendingLead), ch);
    } else if (IsLead(ch)) {
        m_pendingLead = ch;
    } else if (ch != 8 && ch != 9 && ch != 13 && ch != 27) {
        InsertByte(ch);
    }
}

void CIMEInput::OnRButtonUp(const InputMessage& message)
{
    SendMessageEvent(kEventRightClick, message);
}

void CIMEInput::OnEvent(ViewEvent& event)
{
    // Event coordinates are absolute, so the field's position is taken off before the lookup. A
    // click outside the field ends the editing, as a right click does anywhere.
    if (event.code == kEventClick) {
        const FieldPoint point{event.x, event.y};
        if (HitTest(point) != 0) {
            const FieldPoint at = GetAbsolutePosition();
            m_cursor = PositionFromPoint(FieldPoint{point.x - at.x, point.y - at.y});
            UpdateCaret();
        } else {
            KillFocus();
            event.id = 0; // the parents see a click on nothing of theirs
        }
    } else if (event.code == kEventRightClick) {
        KillFocus();
    }
}

void CIMEInput::OnTimer(int id, uint32_t)
{
    if (id == kCaretTimerId && m_caretSprite != nullptr) {
        m_caretSprite->SetVisible(m_caretSprite->IsVisible() ? 0 : 1);
    }
}

void CIMEInput::SwitchImeOn()
{
    host::WindowHandle window = ImeWindow();
    if (window == nullptr) {
        return;
    }
    // The modes are read before they are changed, so SwitchImeOff can put them back. The roman
    // flag is carried into the new mode, which keeps the user's choice between romaji and kana
    // typing.
    host::GetImeConversionStatus(window, &m_savedConversion, &m_savedSentence);
    const uint32_t roman = m_savedConversion & host::IME_CMODE_ROMAN;
    switch (m_inputMode) {
    case kImeInputKatakana:
        host::SetImeOpen(window, true);
        // Without the full-shape flag, native katakana gives half-width kana, one byte each.
        host::SetImeConversionStatus(window, host::IME_CMODE_NATIVE | host::IME_CMODE_KATAKANA | roman,
                                     m_savedSentence);
        break;
    case kImeInputPlain:
        host::SetImeOpen(window, true);
        host::SetImeConversionStatus(window, host::IME_CMODE_NOCONVERSION, host::IME_SMODE_NONE);
        break;
    case kImeInputPassword:
        // A password never goes through the input method: it stays closed and composes nothing.
        host::SetImeOpen(window, false);
        host::SetImeConversionStatus(window, host::IME_CMODE_NOCONVERSION, host::IME_SMODE_NONE);
        break;
    default: {
        host::SetImeOpen(window, true);
        const uint32_t conversion = host::IME_CMODE_NATIVE | host::IME_CMODE_FULLSHAPE | roman;
        uint32_t sentence = m_savedSentence;
        if (sentence == host::IME_SMODE_NONE) {
            sentence = kSentenceChoices[0];
        }
        // The saved sentence mode is tried first, or the automatic one if none was set. On refusal
        // the choices are tried in order until one is accepted; if all fail, the input method
        // keeps what it has.
        if (!host::SetImeConversionStatus(window, conversion, sentence)) {
            for (uint32_t choice : kSentenceChoices) {
                if (host::SetImeConversionStatus(window, conversion, choice)) {
                    break;
                }
            }
        }
        break;
    }
    }
}

void CIMEInput::SwitchImeOff()
{
    if (host::WindowHandle window = ImeWindow()) {
        host::SetImeConversionStatus(window, m_savedConversion, m_savedSentence);
        host::SetImeOpen(window, false);
    }
}

// Does nothing if the field is already the pressed view; otherwise it would save itself as the
// view to return to.
void CIMEInput::SetFocus()
{
    CQorvuDisplayManager* display = GetDisplayManager();
    if (display == nullptr || display->GetPressedView() == this) {
        return;
    }
    DrawText();
    UpdateCaret();
    SwitchImeOn();
    if (m_caretSprite != nullptr) {
        m_caretSprite->SetVisible(1);
    }
    display->SetViewTimer(this, kCaretTimerId, kCaretBlinkMs);
    // Must be read before this field becomes the pressed view, since KillFocus gives the focus
    // back to it.
    m_savedPressedView = display->GetPressedView();
    display->SetPressedView(this);
}

void CIMEInput::KillFocus()
{
    CQorvuDisplayManager* display = GetDisplayManager();
    if (display == nullptr || display->GetPressedView() != this) {
        return;
    }
    if (m_caretSprite != nullptr) {
        m_caretSprite->SetVisible(0);
    }
    m_pendingLead = 0;
    SwitchImeOff();
    display->KillViewTimer(this, kCaretTimerId);
    display->SetPressedView(m_savedPressedView);
    m_savedPressedView = nullptr;
}

// Draws the frame and then the text over it into another surface; the caret is left out.
void CIMEInput::RenderTo(CQorvuSurface* target, int32_t offsetX, int32_t offsetY)
{
    if (target == nullptr) {
        return;
    }
    const Rect to{m_x + offsetX, m_y + offsetY, m_w, m_h};
    const Rect whole{0, 0, m_w, m_h};
    if (m_backgroundSurface != nullptr) {
        BlitRectAlpha(to, whole, target, m_backgroundSurface, kNoGlobalAlpha, BlitFilter::None, BlitOp::Blend);
    }
    if (m_textSurface != nullptr) {
        BlitRectAlpha(to, whole, target, m_textSurface, kNoGlobalAlpha, BlitFilter::None, BlitOp::Blend);
    }
}

// Sprites go before surfaces, because the text sprite shows m_textSurface and the view's own
// sprite shows m_backgroundSurface.
void CIMEInput::ReleaseSprite()
{
    if (m_caretSprite != nullptr) {
        m_caretSprite->Release();
        DeleteViewObject(m_allocator, m_caretSprite);
    }
    if (m_textSprite != nullptr) {
        m_textSprite->RemoveFromManager();
        DeleteViewObject(m_allocator, m_textSprite);
    }
    if (m_sprite != nullptr) {
        m_sprite->m_desc.source = nullptr;
    }
    DeleteSurface(m_textSurface);
    m_textSurface = nullptr;
    DeleteSurface(m_backgroundSurface);
    m_backgroundSurface = nullptr;
    DestroySprite();
}

// The caret is left alone here, since its visibility follows the focus and the blink timer.
void CIMEInput::SetVisible(int flag)
{
    if (m_textSprite != nullptr) {
        m_textSprite->SetVisible(flag);
    }
    CView::SetVisible(flag);
}

// Adds just those of the two extra sprites that have no manager yet, so a repeated call does not
// add them twice.
int CIMEInput::AttachSprites()
{
    const int result = CView::AttachSprites();
    if (m_caretSprite != nullptr && m_caretSprite->GetManager() == nullptr) {
        AddSpriteToTopScreen(m_caretSprite);
    }
    if (m_textSprite != nullptr && m_textSprite->GetManager() == nullptr) {
        AddSpriteToTopScreen(m_textSprite);
    }
    return result;
}

int CIMEInput::DetachSprites()
{
    if (m_textSprite != nullptr) {
        m_textSprite->RemoveFromManager();
    }
    if (m_caretSprite != nullptr) {
        m_caretSprite->RemoveFromManager();
    }
    return CView::DetachSprites();
}

void CImeManager::OnKeyDown(int) {}

void CImeManager::OnChar(int) {}

CImeManager& GetImeManager()
{
    return s_manager;
}

int IsImeActive()
{
    host::WindowHandle window = ImeWindow();
    return window != nullptr && host::IsImeOpen(window) ? 1 : 0;
}

// Restores the modes kept in the shared manager, not those a field saved in SwitchImeOn, and then
// closes the input method.
void ReleaseIme()
{
    if (host::WindowHandle window = ImeWindow()) {
        host::SetImeConversionStatus(window, s_manager.m_conversion, s_manager.m_sentence);
        host::SetImeOpen(window, false);
    }
}

void StopImeEditing()
{
    s_manager.m_editBuffer = nullptr;
    s_manager.m_editing = 0;
}

// Gives a reference, so callers can set the state as well as read it.
int32_t& ImeShiftHeld()
{
    return s_shiftHeld;
}

void ResetImeInput()
{
    s_manager = CImeManager();
    s_shiftHeld = 0;
}

namespace {

// Unlinked whenever no announcement is on screen.
CQorvuSprite s_announcementSprite;

// Frame steps while the main window is active and the left or right mouse button is held.
void WaitWhileMouseHeld()
{
    // A negative key state means the button is down. Each round runs a frame step to keep the
    // program going, and a nonzero result from it ends the wait early.
    while (GetWindowActive() != 0 && (IsKeyDown(VK_LBUTTON) < 0 || IsKeyDown(VK_RBUTTON) < 0)) {
        if (FrameStep() != 0) {
            return;
        }
    }
}

} // namespace

// Blocks until the picture is dismissed. The first wait lets go of a button still held from
// before, so it is not taken for the dismissing click; the second lets that click end before the
// fade-out.
void ShowAnnouncementPicture(CQorvuSprite* sprite, int pictureNumber)
{
    FadeInAnnouncementPicture(pictureNumber, sprite);
    WaitWhileMouseHeld();
    WaitForClickOrTimeout();
    WaitWhileMouseHeld();
    GetUiPort().FadeOutOverlaySprite(sprite);
}

// A negative number takes the shared picture off the screen, and a number without a resource is
// logged and shows nothing.
void ShowSharedAnnouncementPicture(int pictureNumber)
{
    if (pictureNumber < 0) {
        ResetSharedAnnouncementSprite();
        return;
    }
    if (GetAnnouncementResourceId(pictureNumber) < 0) {
        LogLine("announcement picture: no such picture");
        return;
    }
    ShowAnnouncementPicture(&s_announcementSprite, pictureNumber);
}

void ResetSharedAnnouncementSprite()
{
    UnlinkOverlaySprite(&s_announcementSprite);
}
