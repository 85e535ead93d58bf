/*
 * Finds which pixels of a new frame differ from the copy of what the window shows, and updates
 * that copy on the way. Diff clips each rectangle, then compares it with m_shown band by band, or
 * takes it whole through Take while the copy is not valid. The caller must really show what Diff
 * reports, or call Forget, because the copy already counts those pixels as shown.
 */
#include "host/present_damage.h"

#include <algorithm>
#include <cstring>

namespace host {

namespace {

// r clipped to the source and the window; false when nothing is left.
bool Clip(const PixelSource& source, int windowWidth, int windowHeight, PresentRect& r)
{
    // A cut on one side moves the other side along, so pixels keep their places. With srcX -3,
    // dstX 10 and width 20, the result is srcX 0, dstX 13, width 17. The sum for dstX must come
    // before srcX is zeroed.
    if (r.srcX < 0) {
        r.dstX -= r.srcX, r.width += r.srcX, r.srcX = 0;
    }
    if (r.srcY < 0) {
        r.dstY -= r.srcY, r.height += r.srcY, r.srcY = 0;
    }
    if (r.dstX < 0) {
        r.srcX -= r.dstX, r.width += r.dstX, r.dstX = 0;
    }
    if (r.dstY < 0) {
        r.srcY -= r.dstY, r.height += r.dstY, r.dstY = 0;
    }
    // May turn negative for a rectangle wholly outside, which the test below rejects.
    r.width = std::min({r.width, source.width - r.srcX, windowWidth - r.dstX});
    r.height = std::min({r.height, source.height - r.srcY, windowHeight - r.dstY});
    return r.width > 0 && r.height > 0;
}

// Rows are stepped in bytes, because the pitch may be larger than width times 4.
const uint32_t* SourceRow(const PixelSource& source, int x, int y)
{
    return reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(source.pixels) +
                                             size_t(y) * size_t(source.pitchBytes)) +
           x;
}

} // namespace

// m_shown has no padding: a row is m_width pixels. r must already be clipped, as nothing is
// checked here.
void PresentDamage::Take(const PixelSource& source, const PresentRect& r)
{
    for (int y = 0; y < r.height; ++y) {
        std::memcpy(&m_shown[size_t(r.dstY + y) * size_t(m_width) + size_t(r.dstX)],
                    SourceRow(source, r.srcX, r.srcY + y), size_t(r.width) * 4);
    }
}

void PresentDamage::Diff(const PixelSource& source, int windowWidth, int windowHeight, const PresentRect* rects,
                         int count, std::vector<PresentRect>& changed)
{
    changed.clear();
    if (source.pixels == nullptr || windowWidth <= 0 || windowHeight <= 0) {
        return;
    }
    if (windowWidth != m_width || windowHeight != m_height) {
        m_width = windowWidth;
        m_height = windowHeight;
        // The row length changes with the width, so the old copy cannot be reused after a resize.
        m_shown.assign(size_t(m_width) * size_t(m_height), 0);
        m_valid = false;
    }
    for (int i = 0; i < count; ++i) {
        PresentRect r = rects[i];
        if (!Clip(source, windowWidth, windowHeight, r)) {
            continue;
        }
        if (!m_valid) {
            Take(source, r);
            changed.push_back(r);
            continue;
        }
        // Marks where this rectangle's parts begin, so that bands are not merged with those of an
        // earlier rectangle.
        const size_t first = changed.size();
        for (int band = 0; band < r.height; band += kBandRows) {
            // The last band may be shorter: a height of 40 gives 16, 16 and 8 rows.
            const int rows = std::min(kBandRows, r.height - band);
            // Starts as an empty span; right stays -1 when no row of the band differs.
            int left = r.width, right = -1;
            for (int y = band; y < band + rows; ++y) {
                const uint32_t* now = SourceRow(source, r.srcX, r.srcY + y);
                uint32_t* shown = &m_shown[size_t(r.dstY + y) * size_t(m_width) + size_t(r.dstX)];
                if (std::memcmp(now, shown, size_t(r.width) * 4) == 0) {
                    continue;
                }
                int a = 0;
                // Needs no bounds check: memcmp has found a difference, so both searches stop
                // inside the row.
                while (now[a] == shown[a]) {
                    ++a;
                }
                int b = r.width - 1;
                while (now[b] == shown[b]) {
                    --b;
                }
                left = std::min(left, a);
                right = std::max(right, b);
                std::memcpy(shown + a, now + a, size_t(b - a + 1) * 4);
            }
            if (right < 0) {
                continue;
            }
            PresentRect part{r.dstX + left, r.dstY + band, r.srcX + left, r.srcY + band, right - left + 1, rows};
            // A change that runs on over the band's edge stays one rectangle.
            if (changed.size() > first) {
                PresentRect& last = changed.back();
                if (last.dstY + last.height == part.dstY) {
                    // The union of both column spans. Columns 10 to 20 above columns 5 to 12 give
                    // x0 5, x1 21 and width 16; srcX moves left by the same 5.
                    const int x0 = std::min(last.dstX, part.dstX);
                    const int x1 = std::max(last.dstX + last.width, part.dstX + part.width);
                    last.srcX += x0 - last.dstX;
                    last.dstX = x0;
                    last.width = x1 - x0;
                    last.height += part.height;
                    continue;
                }
            }
            changed.push_back(part);
        }
    }
    // Set after the loop, so that all rectangles of a first call are taken whole.
    m_valid = true;
}

} // namespace host
