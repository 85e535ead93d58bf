/*
 * Turns text with link markup into a display text plus a table of placed segments, then draws them
 * and finds the link under a point. Init must get the buffers before Parse can store any text;
 * Draw and HitTest then read what Parse left. Segments hold offsets into m_output, so the two are
 * cleared together. Stored positions are unscrolled, and m_scrollY is applied on drawing and hit
 * testing. HitTest sets m_hoveredLink, by which Draw picks a link's style.
 */
#include "info/link_text.h"

#include <cstring>

#include "blit/surface.h"
#include "ovgl/memory_allocator.h"
#include "platform/err_log_file.h"
#include "platform/text_format.h"
#include "ui/text/text_area.h"

namespace {

constexpr char kLinkMark = 0x1C;
constexpr char kEscape = 0x1B;
constexpr int kLinkStartBytes = 12; // 1C "[" 1C "I" and eight digits
constexpr int kLinkDigits = 8;
constexpr int kPlainStyle = 0;
constexpr int kLinkStyle = 69;
constexpr int kHoveredLinkStyle = 70;

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The id of a complete link start at p, or -1. The text is NUL-terminated, so the tests stop at its end.
int ReadLinkStart(const char* p)
{
    if (p[0] != kLinkMark || p[1] != '[' || p[2] != kLinkMark || p[3] != 'I') {
        return -1;
    }
    int id = 0;
    for (int i = 0; i < kLinkDigits; ++i) {
        if (!IsDigit(p[4 + i])) {
            return -1;
        }
        id = id * 10 + (p[4 + i] - '0');
    }
    return id;
}

// Bytes of a complete escape sequence at p (ESC "[", up to two digits, one of h z x g d), else 0.
int EscapeLength(const char* p)
{
    if (p[0] != kEscape || p[1] != '[') {
        return 0;
    }
    int n = 2;
    while (n < 4 && IsDigit(p[n])) {
        ++n;
    }
    // strchr also finds the terminator, so the end of the text is ruled out separately. ESC "[12x"
    // gives 5; a third digit gives 0.
    return std::strchr("hzxgd", p[n]) != nullptr && p[n] != '\0' ? n + 1 : 0;
}

} // namespace

CLinkTextMgr::~CLinkTextMgr()
{
    Free();
}

int CLinkTextMgr::Init(ovgl::IMemoryAllocator* allocator)
{
    // Old buffers must go back to the allocator they came from, so this runs before m_allocator is
    // replaced.
    Free();
    m_allocator = allocator;
    if (allocator == nullptr) {
        LogLine("link text: no allocator\n");
        return 0;
    }
    m_output = static_cast<char*>(allocator->Alloc(kOutputCapacity, &ovgl::kProgramRecord));
    m_segments =
        static_cast<LinkSegment*>(allocator->Alloc(sizeof(LinkSegment) * kSegmentCapacity, &ovgl::kProgramRecord));
    if (m_output == nullptr || m_segments == nullptr) {
        LogLine("link text: no room for the text buffers\n");
        Free();
        m_allocator = allocator;
        return 0;
    }
    m_outputCapacity = kOutputCapacity;
    m_segmentCapacity = kSegmentCapacity;
    // Needs the capacity set above: Clear walks m_segmentCapacity records to give the raw memory
    // its free-record values.
    Clear();
    return 1;
}

void CLinkTextMgr::Free()
{
    if (m_allocator != nullptr) {
        if (m_output != nullptr) {
            m_allocator->Free(m_output);
        }
        if (m_segments != nullptr) {
            m_allocator->Free(m_segments);
        }
    }
    m_output = nullptr;
    m_segments = nullptr;
    m_outputCapacity = m_segmentCapacity = m_segmentCount = m_outputLength = 0;
}

void CLinkTextMgr::Clear()
{
    if (m_output != nullptr) {
        m_output[0] = '\0';
    }
    m_outputLength = 0;
    for (int i = 0; i < m_segmentCapacity; ++i) {
        m_segments[i] = LinkSegment{};
    }
    m_segmentCount = 0;
}

int CLinkTextMgr::AddSegment(int linkFlag, int linkNumber, int offset, int length, int x, int y, int width, int height,
                             int linkId)
{
    if (m_segments == nullptr || m_segmentCount >= m_segmentCapacity) {
        return 0;
    }
    m_segments[m_segmentCount++] = LinkSegment{linkFlag, linkNumber, offset, length, x, y, width, height, linkId};
    return 1;
}

// The last byte of the buffer stays for the terminator.
bool CLinkTextMgr::Append(const char* bytes, int count)
{
    // With a capacity of 2048, at most 2047 bytes of text fit. Nothing is written on failure, so a
    // two-byte character or an escape sequence is not cut in half.
    if (m_outputLength + count >= m_outputCapacity) {
        return false;
    }
    std::memcpy(m_output + m_outputLength, bytes, size_t(count));
    m_outputLength += count;
    m_output[m_outputLength] = '\0';
    return true;
}

int CLinkTextMgr::Parse(const char* text)
{
    Clear();
    if (text == nullptr || text[0] == '\0') {
        return 1;
    }
    if (m_output == nullptr || m_segments == nullptr) {
        LogLine("link text: parse without buffers\n");
        return 0;
    }
    const int end = int(std::strlen(text));
    int r = 0, x = 0, y = 0, linkCount = 0, linkId = 0;
    bool inLink = false;
    while (r < end) {
        if (text[r] == kLinkMark && text[r + 1] == '[') {
            const int id = ReadLinkStart(text + r);
            inLink = id >= 0;
            if (inLink) {
                ++linkCount;
                linkId = id;
                r += kLinkStartBytes;
            }
        } else {
            inLink = false;
        }
        bool groupEnds = false;
        // A group is one link or one plain stretch. A newline ends the segment but not the group,
        // so a link over two lines gives two segments with the same linkNumber, which are
        // highlighted together.
        while (!groupEnds) {
            if (r >= end) {
                return 1;
            }
            const int startX = x, startY = y, offset = m_outputLength;
            int width = 0;
            bool full = false;
            for (;;) {
                const char c = text[r];
                // The newline is kept in the segment's text but adds no width: "ab\n" at the start
                // is 3 bytes long and 20 wide, and the next segment begins at x 0, y 24.
                if (c == '\n') {
                    if (!Append(&c, 1)) {
                        full = true;
                        break;
                    }
                    ++r;
                    y += kLineHeight;
                    x = 0;
                    break;
                }
                // The closing mark of an open link is consumed here, while a link start is left
                // for the outer loop to read.
                if (c == kLinkMark) {
                    if (inLink && text[r + 1] == ']') {
                        r += 2;
                    }
                    groupEnds = true;
                    break;
                }
                const int escape = EscapeLength(text + r);
                // An escape sequence is copied whole and takes no width. A lead byte at the very
                // end counts as one byte, so the terminator is not taken as its second half.
                const int n = escape > 0 ? escape : IsSjisLeadByte(uint8_t(c)) && text[r + 1] != '\0' ? 2 : 1;
                if (!Append(text + r, n)) {
                    full = true;
                    break;
                }
                r += n;
                if (escape == 0) {
                    x += kByteWidth * n;
                    width += kByteWidth * n;
                }
                if (r >= end) {
                    break;
                }
            }
            const int length = m_outputLength - offset;
            // Stored before the check of full, so the part that fitted is still drawn. A plain
            // segment carries the id of the last link before it, so test linkFlag before using
            // linkId.
            if (AddSegment(inLink ? 1 : 0, inLink ? linkCount : -1, offset, length, startX, startY, width, kLineHeight,
                           linkId) == 0) {
                LogLine("link text: more segments than the table holds\n");
                return 0;
            }
            if (full) {
                LogLine("link text: the display text is full; the rest is cut\n");
                return 0;
            }
        }
    }
    return 1;
}

void CLinkTextMgr::Draw(CQorvuSurface* surface) const
{
    if (surface == nullptr) {
        return;
    }
    surface->FillRect(Rect{0, 0, surface->Width(), surface->Height()}, 0, 0);
    CTextArea area(surface);
    area.SetFontSize(0);
    // Segments are placed for unwrapped lines; wrapping would move text away from the rectangles
    // HitTest uses.
    area.m_wrap = 0;
    char piece[kMaxDrawnBytes + 1];
    for (int i = 0; i < m_segmentCount; ++i) {
        const LinkSegment& s = m_segments[i];
        int length = 0;
        // AddSegment accepts any range, so it is checked against the output here, and one outside
        // it draws as empty text. Longer pieces are cut to fit the local buffer.
        if (s.outputOffset >= 0 && s.outputLength > 0 && s.outputOffset + s.outputLength <= m_outputLength) {
            length = s.outputLength < kMaxDrawnBytes ? s.outputLength : kMaxDrawnBytes;
            std::memcpy(piece, m_output + s.outputOffset, size_t(length));
        }
        piece[length] = '\0';
        const int top = s.y - m_scrollY;
        if (top + s.height < 0 || top > surface->Height()) {
            continue;
        }
        const bool link = s.linkFlag == 1;
        ApplyTextStyle(link ? (s.linkNumber == m_hoveredLink ? kHoveredLinkStyle : kLinkStyle) : kPlainStyle, &area);
        area.m_style = link ? area.m_style | kTextUnderline : area.m_style & ~kTextUnderline;
        area.DrawFormatAnchored(s.x, 0, top, "%s", piece);
    }
}

// A miss leaves no link hovered. Edges count as inside, so on a border shared by two links the
// earlier segment wins. The result points into m_segments: the next Parse or Clear overwrites it
// and Free releases it.
const LinkSegment* CLinkTextMgr::HitTest(int x, int y)
{
    m_hoveredLink = -1;
    for (int i = 0; i < m_segmentCount; ++i) {
        const LinkSegment& s = m_segments[i];
        if (s.linkFlag == 1 && x >= s.x && x <= s.x + s.width && y >= s.y - m_scrollY &&
            y <= s.y + s.height - m_scrollY) {
            m_hoveredLink = s.linkNumber;
            return &s;
        }
    }
    return nullptr;
}
