/*
 * Lays out Shift_JIS text in the rectangle of a CTextArea and draws it character by character.
 * DrawString walks the text: it consumes markup, breaks lines through NewLine and WrapBefore, and
 * lets DrawStep draw a character and move the pen. The pen, colours and alignment live in the area
 * and carry over from one call to the next. The drawing functions report where layout stopped,
 * normally as a pointer into the text. Widths are counted in bytes, because a two-byte character
 * takes two cells.
 */
#include "ui/text/text_area.h"

#include <cstdarg>
#include <cstring>
#include <memory>
#include <new>

#include "blit/surface.h"
#include "platform/text_format.h"
#include "ui/text/display_text_style.h"
#include "ui/text/glyph_font.h"
#include "ui/text/text_utils.h"

namespace {

// Colour markups with a say over the next default-colour markup: after 25 it is passed over; after
// 26 or 27 it gives colour 0 rather than the area's default.
constexpr int kMarkupHoldColour = 25;
constexpr int kMarkupFirstPlain = 26;
constexpr int kMarkupLastPlain = 27;

// Colours A to D as ARGB, and the kind that StyleBitsOfKind turns into style bits. The position in
// kTextStyles is the colour id.
struct TextStyle {
    uint32_t a, b, c, d;
    int kind;
};

// clang-format off
constexpr TextStyle kTextStyles[kTextColorCount] = {
    {0xFFEFDFCE, 0, 0, 0, 0}, {0xFFFF5D38, 0, 0, 0, 0}, {0xFFB6F2FF, 0, 0, 0, 0}, {0xFFFE79FF, 0, 0, 0, 0},
    {0xFF808080, 0, 0, 0, 0}, {0xFFD9BD80, 0, 0, 0, 0}, {0xFFD9BD80, 0, 0, 0, 0},
    {0xFFD9BD80, 0, 0xFF463730, 0x6653433B, 2},
    {0xFFEFDFCE, 0, 0, 0, 0}, {0xFF898989, 0, 0, 0, 0},
    {0xFF2B101E, 0, 0, 0, 0}, {0xFF2B101E, 0, 0, 0, 0}, {0xFF1C1C1C, 0, 0, 0, 0}, {0xFF272725, 0, 0, 0, 0},
    {0xFF2B101E, 0, 0, 0, 0}, {0xFF2B101E, 0, 0, 0, 0}, {0xFF1C1C1C, 0, 0, 0, 0}, {0xFF272725, 0, 0, 0, 0},
    {0xFFEFDFCE, 0, 0xFF3B3B3B, 0, 1}, {0xFFEFDFCE, 0, 0xFF3B3B3B, 0, 1},
    {0xFFD9BD80, 0, 0, 0, 0}, {0xFFEFDFCE, 0, 0, 0, 0}, {0xFFFF5D38, 0, 0, 0, 0}, {0xFFB6F2FF, 0, 0, 0, 0},
    {0xFFFFDFBF, 0, 0x80793C2C, 0, 1},
    {0xFF451C15, 0, 0xFFFFFFFF, 0, 8}, {0xFF896562, 0, 0xFFFFFFFF, 0, 8}, {0xFF4B6433, 0, 0xFFE4FBBF, 0, 8},
    {0xFF272725, 0, 0xFFFFFFFF, 0, 8}, {0xFF451C15, 0, 0xFFFFFFFF, 0, 8},
    {0xFFFDE0CA, 0, 0, 0, 0},
    {0xFFFFFFFF, 0, 0xFFFF861A, 0x47D92517, 2}, {0xFFFFFFFF, 0, 0xFFFF861A, 0xFFD92517, 2},
    {0xFFA0A0A0, 0, 0, 0, 0},
    {0xFF2B100E, 0, 0, 0, 0}, {0xFF2B100E, 0, 0, 0, 0}, {0xFF1C1C1C, 0, 0, 0, 0},
    {0xFFD6C7B7, 0, 0x993E2424, 0, 1}, {0xFFFFF6ED, 0, 0xD95C3D34, 0, 1},
    {0xFF2B100E, 0, 0, 0, 0}, {0xFF2B100E, 0, 0, 0, 0}, {0xFF1C1C1C, 0, 0, 0, 0}, {0xFF272725, 0, 0, 0, 0},
    {0xFF2A170A, 0, 0, 0, 0}, {0xFF79660C, 0, 0, 0, 0}, {0xFF5F7749, 0, 0, 0, 0}, {0xFF454542, 0, 0, 0, 0},
    {0xFFF0F0F0, 0, 0, 0, 0}, {0xFFB1675E, 0, 0, 0, 0}, {0xFFE8E0AB, 0, 0, 0, 0},
    {0xFFFFFFFF, 0, 0xFF134F17, 0, 1}, {0xFFFFFFFF, 0, 0xFF7B3A13, 0, 1},
    {0xFFF8F8F8, 0, 0xFF080808, 0x54FFFF00, 2}, {0xFFF8F8F8, 0, 0xFF644B00, 0x7AD9A300, 2},
    {0xFFFFFFFF, 0, 0xFF323232, 0, 1}, {0xFFF6E59F, 0, 0xFF6A3906, 0, 1}, {0xFFFFDFBF, 0, 0xFF000000, 0, 1},
    {0xFFD9BD80, 0, 0, 0, 0},
    {0xFFE0DACA, 0, 0xFF191919, 0xFF191919, 2}, {0xFFFFFFFF, 0, 0xFF191919, 0xFF191919, 2},
    {0xFF2A2424, 0, 0xFFA9CA9A, 0xFFA9CA9A, 2}, {0xFF8A8A8A, 0, 0xFF191919, 0xFF191919, 2},
    {0xFFF76360, 0, 0, 0, 4}, {0xFFFF9A8F, 0, 0, 0, 4}, {0xFFFF9C60, 0, 0, 0, 4},
    {0xFFBCFEFF, 0, 0xFF253570, 0, 1}, {0xFFC8FF92, 0, 0xFF094608, 0, 1},
    {0xFF4BEE56, 0, 0, 0, 0}, {0xFFFF672B, 0, 0, 0, 0}, {0xFF6ABBFF, 0, 0, 0, 0}, {0xFFBEF8FF, 0, 0, 0, 0},
    {0xFFC3E3EB, 0, 0xFF266982, 0, 1}, {0xFFE7B09F, 0, 0xFF843B2D, 0, 1}, {0xFF96DCAF, 0, 0xFF1E611B, 0, 1},
    {0xFFFFF7E5, 0, 0xFF232A26, 0, 1}, {0xFFF7F74F, 0, 0xFF312311, 0, 1}, {0xFFFFFFD2, 0, 0xFF312311, 0, 1},
    {0xFFFFF187, 0, 0xFF312311, 0, 1},
    {0xFF2B101E, 0, 0, 0, 0}, {0xFF2B101E, 0, 0, 0, 0}, {0xFF1C1C1C, 0, 0, 0, 0}, {0xFF272725, 0, 0, 0, 0},
    {0xFF2B101E, 0, 0xFFD0CBC0, 0x80D0CBC0, 2},
};

// Indexed by the markup number 0 to 36; the values are colour ids, that is, positions in
// kTextStyles.
constexpr int kMarkupColors[37] = {
    19, 65, 65, 65, 19, 19, 66, 19, 19, 19, 19, 19, 66, 19, 19, 19, 19, 66, 66,
    19, 1, 69, 70, 19, 19, 19, 68, 67, 19, 19, 19, 19, 19, 19, 19, 19, 1,
};
// clang-format on

bool InRect(const Rect& r, TextPoint p)
{
    // The right and bottom edges are exclusive: with x = 0 and w = 100, 99 is inside and 100 is
    // not. An empty rectangle contains nothing.
    return r.w != 0 && r.h != 0 && p.x >= r.x && p.x <= r.x + r.w - 1 && p.y >= r.y && p.y <= r.y + r.h - 1;
}

// Stricter than the lead byte test alone: a second byte must follow, so a caller may step two
// bytes without passing the terminator.
bool IsLead(const char* p)
{
    return IsSjisLeadByte(uint8_t(p[0])) && p[1] != '\0';
}

// Compares two bytes, so the literals handed in must be compiled as two-byte Shift_JIS characters.
bool Is(const char* p, const char* character)
{
    return p[0] == character[0] && p[1] == character[1];
}

bool IsDashOrEllipsis(const char* p)
{
    return IsLead(p) && (Is(p, "―") || Is(p, "…"));
}

// A link markup of message texts: 0x1C or 0x1D, "[", 0x1C or 0x1D, "I" and eight digits opens a link,
// the control byte and "]" closes it. Neither is drawn nor counted. 0 when none starts at p.
int LinkMarkupLength(const char* p)
{
    auto control = [](char c) { return c == 0x1C || c == 0x1D; };
    if (!control(p[0])) {
        return 0;
    }
    if (p[1] == ']') {
        return 2;
    }
    // The tests run from left to right and stop at the first mismatch, so a text that ends early
    // is not read past its terminator. The digit loop below stops there too.
    if (p[1] != '[' || !control(p[2]) || p[3] != 'I') {
        return 0;
    }
    for (int i = 4; i < 12; ++i) {
        if (p[i] < '0' || p[i] > '9') {
            return 0;
        }
    }
    return 12;
}

// Past an ESC "[" ... letter colour markup at p (to the end when it is cut off); null when p is at none.
const char* SkipColourMarkup(const char* p)
{
    if (p[0] != 0x1B || p[1] != '[') {
        return nullptr;
    }
    p += 2;
    while (*p != '\0' && !((*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z'))) {
        ++p;
    }
    // A cut-off markup ends on the terminator, not behind it, so the loops of the callers still
    // see the end.
    return *p != '\0' ? p + 1 : p;
}

// Bytes of the next line without markup: what NewLine centres or right-aligns.
int LineByteCount(const char* text)
{
    int n = 0;
    for (const char* p = text; *p != '\0' && *p != '\n';) {
        if (const char* after = SkipColourMarkup(p); after != nullptr) {
            p = after;
            continue;
        }
        // The lone ESC is not counted, but the byte after it is, because DrawString draws it.
        if (p[0] == 0x1B) {
            ++p;
            continue;
        }
        if (int link = LinkMarkupLength(p); link != 0) {
            p += link;
            continue;
        }
        ++n;
        ++p;
    }
    return n;
}

// The shared format buffers of the text areas.
char s_formatBuffer[1024];
// Separate from the buffer above, so a rest returned by DrawFormat survives a call of
// DrawFormatAnchored.
char s_anchoredBuffer[1024];

int s_displayTextStyleKind = 0;

} // namespace

uint32_t StyleBitsOfKind(int kind)
{
    // Kinds 1 to 3 build on one another: 2, then 2 + 4, then 2 + 4 + 0x10. Kinds 4 and 8 have a
    // single bit of their own, and other kinds are plain.
    switch (kind) {
    case 1:
        return 2;
    case 2:
        return 6;
    case 3:
        return 0x16;
    case 4:
        return 8;
    case 8:
        return 1;
    default:
        return 0;
    }
}

int GetDisplayTextStyleKind()
{
    return s_displayTextStyleKind;
}

void SetDisplayTextStyleKind(int kind)
{
    s_displayTextStyleKind = kind;
}

// Replaces the style bits and the four colours together. A bad id leaves the area alone and
// returns 0, which is also the result for a plain style.
int ApplyTextStyle(int colorId, CTextArea* area)
{
    if (area == nullptr || colorId < 0 || colorId >= kTextColorCount) {
        return 0;
    }
    const TextStyle& s = kTextStyles[colorId];
    area->m_style = StyleBitsOfKind(s.kind);
    area->SetColors(s.a, s.b);
    area->m_colorC = s.c;
    area->m_colorD = s.d;
    return s.kind;
}

int MarkupColorId(int markup)
{
    // A number outside the table is treated like markup 0.
    return markup >= 0 && markup <= 36 ? kMarkupColors[markup] : kMarkupColors[0];
}

int CTextArea::ApplyColorId(int colorId)
{
    return ApplyTextStyle(colorId, this);
}

void CTextArea::SetSurface(CQorvuSurface* surface)
{
    // Setting the same surface again keeps the area rectangle and the pen. A different one resets
    // both to the whole surface, and null leaves them as they were.
    if (surface == m_target) {
        return;
    }
    m_target = surface;
    if (surface != nullptr) {
        m_area = {0, 0, surface->Width(), surface->Height()};
        m_pen = {0, 0};
    }
}

void CTextArea::SetFontSize(int index)
{
    if (index < 0 || index > 2) {
        return;
    }
    m_fontSize = index;
    GetGlyphCellSize(index, &m_glyphSize.w, &m_glyphSize.h);
    // A mask row holds the bits of two cells, rounded up to 32-bit words: 20 pixels take one word
    // or 4 bytes, 64 pixels take two words or 8 bytes.
    int words = (2 * m_glyphSize.w + 31) / 32;
    m_maskRowBytes = (words < 1 ? 1 : words) * 4;
    // Puts the cell back to the glyph size, so a different cell size has to be set after the font
    // size.
    m_cellSize = m_glyphSize;
}

void CTextArea::NewLine(const char* rest)
{
    Size cell = GetCellSize();
    // The upcoming line is measured now, because right and centred lines need their start before
    // the first character is drawn. Null counts as an empty line.
    int n = rest != nullptr ? LineByteCount(rest) : 0;
    if (m_vertical == 0) {
        if (m_alignment == 1) {
            // In an area 200 wide, 6 bytes of 10 pixels start at 140 when right-aligned and at 70
            // when centred. The indent applies to the remaining alignment alone.
            m_pen.x = m_area.x + m_area.w - n * cell.w;
        } else if (m_alignment == 2) {
            m_pen.x = m_area.x + (m_area.w - n * cell.w) / 2;
        } else {
            m_pen.x = m_area.x + m_indent;
        }
        m_pen.y += cell.h + m_gapY;
    } else {
        if (m_alignment == 1) {
            m_pen.y = m_area.y + m_area.h - n * cell.h;
        } else if (m_alignment == 2) {
            m_pen.y = m_area.y + (m_area.h - n * cell.h) / 2;
        } else {
            m_pen.y = m_area.y + m_indent;
        }
        // Vertical text adds its columns from right to left.
        m_pen.x -= cell.w + m_gapX;
    }
}

// Draws one character at s.p and moves the pen past it. False means layout is over, with s.p still
// at the character that was not drawn.
bool CTextArea::DrawStep(DrawState& s)
{
    const Size cell = GetCellSize();
    const bool vertical = m_vertical != 0;
    const char*& p = s.p;
    bool twoByte = IsSjisLeadByte(uint8_t(*p));
    if (twoByte && p[1] == '\0') {
        return false; // a text cut inside a character ends before it
    }
    if (!InRect(m_area, m_pen)) {
        // Past the bottom, or past the left edge in vertical text, nothing further can show and
        // layout ends. Elsewhere outside the area the character is passed over undrawn and the pen
        // still moves, so later text may come into view.
        if (vertical ? m_pen.x < m_area.x : m_pen.y > m_area.y + m_area.h) {
            return false;
        }
    } else {
        uint16_t code;
        if (twoByte) {
            uint16_t bigEndian = uint16_t(uint8_t(p[0]) << 8 | uint8_t(p[1]));
            // With the alternate mode on, a character that has a half-width form is drawn as that
            // form: it consumes two bytes but takes one cell.
            if (s.alternate && HasHalfWidthKana(bigEndian)) {
                code = uint16_t(ToHalfWidthKana(bigEndian) << 8);
                DrawChar(m_pen, code);
                p += 2;
                if (vertical) {
                    m_pen.y += cell.h + m_gapY;
                } else {
                    m_pen.x += cell.w + m_gapX;
                }
                return true;
            }
            // LookupGlyph expects the lead byte low: the bytes 0x82 0xA0 become 0xA082. One-byte
            // characters go into the high byte with a zero below, so "A" becomes 0x4100.
            code = uint16_t(uint8_t(p[0]) | uint8_t(p[1]) << 8);
        } else {
            code = uint16_t(uint8_t(p[0]) << 8);
        }
        DrawChar(m_pen, code);
    }
    p += twoByte ? 2 : 1;
    if (vertical) {
        m_pen.y += cell.h + m_gapY;
    } else {
        m_pen.x += (twoByte ? 2 * cell.w : cell.w) + m_gapX;
    }
    return true;
}

// Reads what follows ESC "[": h or z switches the half-width mode on or off, and up to two digits
// with an x select a colour. ESC "[12x" gives number 12 and so colour id 66.
void CTextArea::ReadMarkup(DrawState& s)
{
    const char* q = s.p + 2;
    int digits = 0;
    int number = 0;
    bool colour = false;
    for (;;) {
        char m = *q;
        if (m == '\0') {
            break;
        }
        if (m == 'h' || m == 'z') {
            s.alternate = m == 'h';
            ++q;
            break;
        }
        if (m == 'x') {
            colour = true;
            ++q;
            break;
        }
        if (digits == 2) {
            break; // a third digit ends the sequence and is laid out itself
        }
        number = number * 10 + (m - '0');
        ++digits;
        ++q;
    }
    // Whatever was consumed is gone from the text, even when the sequence turned out to be
    // incomplete.
    s.p = q;
    if (!colour) {
        return;
    }
    // Changes no colour, it is just remembered for the test below.
    if (number == kMarkupHoldColour) {
        s.remembered = kMarkupHoldColour;
        return;
    }
    int id = MarkupColorId(number);
    if (id == kDefaultTextColorId) {
        if (s.remembered == kMarkupHoldColour) {
            // The remembered number stays 25, so further default-colour markups are passed over as
            // well until another colour is set.
            return;
        }
        if (s.remembered >= kMarkupFirstPlain && s.remembered <= kMarkupLastPlain) {
            id = 0;
        }
    }
    // Overwrites a remembered 26 or 27, so the switch to colour 0 works for one default-colour
    // markup and the next one gives the area's default again.
    s.remembered = number;
    if (id == kDefaultTextColorId) {
        id = m_defaultColorId;
    }
    ApplyColorId(id);
}

// Decides whether the character at p starts a new line, before it is drawn. A pen at or past the
// edge breaks the line even with wrapping off.
void CTextArea::WrapBefore(const char* p)
{
    const Size cell = GetCellSize();
    const bool vertical = m_vertical != 0;
    const int full = 2 * cell.w;
    const int edge = vertical ? m_area.y + m_area.h : m_area.x + m_area.w;
    const int penAxis = vertical ? m_pen.y : m_pen.x;
    if (edge <= penAxis) {
        NewLine(p);
    } else if (m_wrap != 0) {
        bool lead = IsSjisLeadByte(uint8_t(*p));
        int advance = vertical ? cell.h : (lead ? full : cell.w);
        int pair = vertical ? 2 * cell.h : 2 * full;
        // A character that does not fit goes down, unless it may not start a line; then it stays
        // and hangs over the edge.
        if (penAxis + advance > edge && IsLineStartForbidden(p) == 0) {
            NewLine(p);
        } else if (penAxis + pair > edge && IsLineEndForbidden(p) != 0) {
            NewLine(p);
        } else if (PushesFollowerPastEdge(p, penAxis + advance + (vertical ? m_gapY : m_gapX), edge)) {
            NewLine(p);
        }
    }
}

// A character that ends exactly at the edge would leave its follower to start the next line even when
// that follower may not ("、" after a full line): the character goes down with it instead.
bool CTextArea::PushesFollowerPastEdge(const char* p, int penAfter, int edge) const
{
    const int lineStart = (m_vertical != 0 ? m_area.y : m_area.x) + m_indent;
    const int penAxis = m_vertical != 0 ? m_pen.y : m_pen.x;
    // Concerns lines of alignment 0 whose character reaches the edge. A character already first on
    // its line stays, since moving it would just leave an empty line behind.
    if (m_alignment != 0 || penAfter < edge || penAxis <= lineStart || IsLineStartForbidden(p) != 0) {
        return false;
    }
    // Markup between the two characters is stepped over, because the follower that matters is the
    // next one drawn.
    const char* next = p + (IsLead(p) ? 2 : 1);
    for (;;) {
        if (const char* after = SkipColourMarkup(next); after != nullptr) {
            next = after;
        } else if (int link = LinkMarkupLength(next); link != 0) {
            next += link;
        } else {
            break;
        }
    }
    // The terminator is excluded first, because IsLineStartForbidden answers 1 for it.
    return *next != '\0' && IsLead(next) && IsLineStartForbidden(next) != 0;
}

// Draws from the current pen and returns the first byte not laid out, which is the terminator when
// the whole text fitted. Null gives null, and an area smaller than one cell gives the text back
// untouched.
const char* CTextArea::DrawString(const char* text)
{
    Size cell = GetCellSize();
    if (text == nullptr) {
        return nullptr;
    }
    if (m_area.w < cell.w || m_area.h < cell.h) {
        return text;
    }
    SelectFontSize(GetGlyphFontState(), GetFontSize());
    DrawState s{text};
    while (*s.p != '\0') {
        char c = *s.p;
        if (c == '\n') {
            ++s.p;
            NewLine(s.p);
            // The rest after a line feed is returned when the new line already starts outside the
            // area.
            if (!InRect(m_area, m_pen)) {
                return s.p;
            }
            continue;
        }
        if (c == 0x1B && s.p[1] == '[') {
            ReadMarkup(s);
            continue;
        }
        if (c == 0x1B) {
            // A lone ESC draws its follower as it is, with no wrap checks.
            ++s.p;
            if (*s.p == '\0' || !DrawStep(s)) {
                return s.p;
            }
            continue;
        }
        if (int link = LinkMarkupLength(s.p); link != 0) {
            s.p += link;
            continue;
        }
        WrapBefore(s.p);
        if (!DrawStep(s)) {
            return s.p;
        }
    }
    return s.p;
}

const char* CTextArea::DrawStringAligned(const TextPoint* offset, int alignment, const char* text)
{
    if (text == nullptr) {
        return nullptr;
    }
    // Stays set after the call: NewLine needs it for the following lines, and later draws use it
    // too.
    m_alignment = alignment;
    Size cell = GetCellSize();
    Size size;
    MeasureTextSize(text, &size, cell, m_gapX, m_gapY, 80);
    int first = LineByteCount(text);
    // Gaps lie between cells, so one is taken off: 5 bytes of 10 pixels with a gap of 2 are 58
    // wide.
    int firstWidth = first > 0 ? first * (cell.w + m_gapX) - m_gapX : 0;
    int x = 0;
    if (alignment == 1) {
        x = m_area.w - firstWidth;
    } else if (alignment == 2) {
        x = (m_area.w - firstWidth) / 2;
    }
    // The whole block is centred in height for each alignment, counting a line as full after 80
    // bytes.
    int y = (m_area.h - size.h) / 2;
    m_pen.x = m_area.x + (offset != nullptr ? offset->x : 0) + x;
    m_pen.y = m_area.y + (offset != nullptr ? offset->y : 0) + y;
    return DrawString(text);
}

const char* CTextArea::DrawStringCentered(const char* text)
{
    if (text == nullptr) {
        return nullptr;
    }
    // Sets the horizontal start alone and leaves the pen's row as it was. Gaps between cells are
    // not counted in the width.
    m_pen.x = m_area.x + (m_area.w - CountTextChars(text) * GetCellSize().w) / 2;
    return DrawString(text);
}

// Counts bytes outside markup, line feeds included, so a two-byte character adds 2.
int CountTextChars(const char* text)
{
    if (text == nullptr) {
        return 0;
    }
    int n = 0;
    const char* p = text;
    while (*p != '\0') {
        if (const char* after = SkipColourMarkup(p); after != nullptr) {
            p = after;
            continue;
        }
        if (p[0] == 0x1B) {
            ++p;
            if (*p == '\0') {
                break;
            }
        } else if (int link = LinkMarkupLength(p); link != 0) {
            p += link;
            continue;
        }
        ++n;
        ++p;
    }
    return n;
}

// Returns the bytes of the longest line and stores the number of lines. A maxPerLine of 0 or less
// sets no limit; with 4, "ABCDEF" gives 2 lines and a longest of 4.
int MeasureText(const char* text, int* lineCount, int maxPerLine)
{
    int longest = 0;
    int lines = 0;
    int count = 0;
    bool open = false; // a line has started
    if (text != nullptr) {
        for (const char* p = text; *p != '\0';) {
            if (const char* after = SkipColourMarkup(p); after != nullptr) {
                p = after;
                continue;
            }
            if (int link = LinkMarkupLength(p); link != 0) {
                p += link;
                continue;
            }
            if (*p == '\n' || *p == '\r') {
                // CR followed by LF is one line break, not two.
                if (p[0] == '\r' && p[1] == '\n') {
                    ++p;
                }
                ++p;
                ++lines;
                longest = count > longest ? count : longest;
                count = 0;
                open = false;
                continue;
            }
            ++count;
            ++p;
            open = true;
            // The line is closed at once, so a text that ends right at the limit does not get an
            // empty line added.
            if (maxPerLine > 0 && count >= maxPerLine) {
                ++lines;
                longest = count > longest ? count : longest;
                count = 0;
                open = false;
            }
        }
    }
    if (open) {
        ++lines;
        longest = count > longest ? count : longest;
    }
    if (lineCount != nullptr) {
        *lineCount = lines;
    }
    return longest;
}

void MeasureTextSize(const char* text, Size* out, Size cell, int gapX, int gapY, int maxPerLine)
{
    if (out == nullptr) {
        return;
    }
    if (text == nullptr) {
        *out = {0, 0};
        return;
    }
    int lines = 0;
    int n = MeasureText(text, &lines, maxPerLine);
    // The gap is taken off just when something was counted, so an empty text measures 0 and not a
    // negative size. Two lines of 20 with a gap of 4 are 2 * 24 - 4 = 44 high.
    out->w = n * (cell.w + gapX) - (n > 0 ? gapX : 0);
    out->h = lines * (cell.h + gapY) - (lines > 0 ? gapY : 0);
}

int IsLineStartForbidden(const char* position)
{
    if (position == nullptr || *position == '\0') {
        // The end of the text counts as forbidden, so that no line is broken before it.
        return 1;
    }
    if (!IsLead(position)) {
        return 0;
    }
    static const char* const kList[] = {"、", "。", "・", "？", "！", "ー", "～", "’",  "”",
                                        "）", "〕", "］", "｝", "」", "』", "】", "＞", "≫"};
    for (const char* entry : kList) {
        if (Is(position, entry)) {
            return 1;
        }
    }
    if (IsDashOrEllipsis(position)) {
        // Keeps a pair such as "……" together: its first half may start a line, its second half may
        // not. Stepping two bytes is allowed because IsLead has found both.
        return IsDashOrEllipsis(position + 2) ? 0 : 1;
    }
    return 0;
}

int IsLineEndForbidden(const char* position)
{
    if (position == nullptr || *position == '\0' || !IsLead(position)) {
        return 0;
    }
    static const char* const kList[] = {"‘", "“", "（", "〔", "［", "｛", "「", "『", "【", "＜", "≪"};
    for (const char* entry : kList) {
        if (Is(position, entry)) {
            return 1;
        }
    }
    if (IsDashOrEllipsis(position)) {
        // The counterpart for the line end: a dash or ellipsis with another one behind it may not
        // be the last on its line.
        return IsDashOrEllipsis(position + 2) ? 1 : 0;
    }
    return 0;
}

const char* CTextArea::DrawFormat(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    FormatTextBoundedV(s_formatBuffer, sizeof(s_formatBuffer), format, args);
    va_end(args);
    // The result points into the shared buffer and holds until the next call that formats into it.
    return DrawString(s_formatBuffer);
}

const char* CTextArea::DrawFormatAt(int x, int y, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    FormatTextBoundedV(s_formatBuffer, sizeof(s_formatBuffer), format, args);
    va_end(args);
    // x and y count from the corner of the area, not from that of the surface.
    m_pen = {m_area.x + x, m_area.y + y};
    return DrawString(s_formatBuffer);
}

const char* CTextArea::DrawFormatAtSized(int x, int y, int size, const char* format, ...)
{
    if (size <= 0) {
        return nullptr;
    }
    std::unique_ptr<char[]> block;
    char* buffer = s_formatBuffer;
    // Sizes up to 1024 use the shared buffer; larger ones get a block of their own, and when that
    // cannot be allocated nothing is drawn and null is returned.
    if (size > int(sizeof(s_formatBuffer))) {
        block.reset(new (std::nothrow) char[size_t(size)]);
        if (block == nullptr) {
            return nullptr;
        }
        buffer = block.get();
    }
    va_list args;
    va_start(args, format);
    FormatTextBoundedV(buffer, size, format, args);
    va_end(args);
    m_pen = {m_area.x + x, m_area.y + y};
    const char* rest = DrawString(buffer);
    if (buffer != s_formatBuffer) {
        // The rest would point into the block freed here: report only whether all was laid out.
        return rest != nullptr && *rest == '\0' ? "" : nullptr;
    }
    return rest;
}

const char* CTextArea::DrawFormatAnchored(int anchorX, int alignment, int y, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    FormatTextBoundedV(s_anchoredBuffer, sizeof(s_anchoredBuffer), format, args);
    va_end(args);
    // Counts one gap for each byte, the last included: 6 bytes of 10 pixels with a gap of 2 make
    // 72. Anchored at 300 the text starts at 300, 228 or 264 for alignment 0, 1 or 2.
    int width = CountTextChars(s_anchoredBuffer) * (GetCellSize().w + m_gapX);
    // Another alignment value leaves the pen where it was. The area's own alignment is not
    // changed, so it still decides where further lines start.
    if (alignment >= 0 && alignment <= 2) {
        int x = alignment == 0 ? anchorX : alignment == 1 ? anchorX - width : anchorX - width / 2;
        m_pen = {m_area.x + x, m_area.y + y};
    }
    return DrawString(s_anchoredBuffer);
}
