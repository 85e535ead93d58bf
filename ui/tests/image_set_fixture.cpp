/*
 * Fills an image-set cache and a face cache with sheets built in memory, so drawing code can be
 * tested without loading images. SetUp points the drawing code at both caches, and tests then
 * install sets and faces into them. InstallSet and InstallSolidSet both go through InstallSheet,
 * which writes the cache entries, and then colour the sheet it returns. Row, Column and Grid only
 * compute piece rectangles to pass in. Sheets of sets belong to the cache, while those from
 * Surface belong to the fixture until TearDown.
 */
#include "ui/tests/image_set_fixture.h"

#include <algorithm>
#include <new>

#include "blit/blit_dispatch.h"
#include "blit/surface.h"
#include "host/bytes.h"
#include "ui/image/image_set_table.h"

using host::WriteLE32;

// On a miss the three outputs are left unwritten, so callers must check the result first.
int32_t InstalledFaceCache::GetFace(int32_t id, CQorvuSurface** surface, int32_t* sheetNumber, FaceRect* rect)
{
    auto found = faces.find(id);
    if (found == faces.end()) {
        return kImageFailed;
    }
    *surface = found->second.sheet;
    *sheetNumber = 0;
    *rect = found->second.bounds;
    return kImageOk;
}

void ImageSetTest::SetUp()
{
    // These tests check where pieces land; the kernels' arithmetic at each level is tested in blit/.
    ForcePortableKernels(true);
    UseImageSetCache(m_cache.get(), Allocator());
    UseFaceCache(&m_faces);
}

void ImageSetTest::TearDown()
{
    ForcePortableKernels(false);
    ResetFaceCache();
    ResetImageSetCache(); // frees the installed sheets
    // Deleted last, once the face cache that may point at these surfaces is no longer in use.
    for (CQorvuSurface* s : m_surfaces) {
        DeleteSurface(s);
    }
}

ovgl::IMemoryAllocator* ImageSetTest::Allocator()
{
    // Before the engine installs its calls, blocks come from host memory; the pointer marks ownership.
    static int tag;
    return reinterpret_cast<ovgl::IMemoryAllocator*>(&tag);
}

CQorvuSurface* ImageSetTest::Surface(int w, int h, uint32_t fill)
{
    CQorvuSurface* s = NewSurface(Allocator());
    EXPECT_TRUE(s->Create(w, h, Allocator()));
    s->FillRect(Rect{0, 0, w, h}, 0, fill);
    m_surfaces.push_back(s);
    return s;
}

CQorvuSurface* ImageSetTest::InstallSheet(int set, int w, int h, const std::vector<Rect>& rects)
{
    const ImageSetRow& row = kImageSetTable[set];
    EXPECT_LE(int(rects.size()), row.last - row.first + 1) << "set " << set;
    ImageSetCache& cache = *m_cache;
    // Lets a test install the same set twice: the earlier sheet is released before its slot is
    // overwritten.
    FreeSurfaceArray(&cache.sheetArrays[set], &cache.sheetCounts[set]);
    void* block = AllocSurfaceBlock(Allocator(), sizeof(CQorvuSurface));
    auto* sheet = new (block) CQorvuSurface();
    EXPECT_TRUE(sheet->Create(w, h, Allocator()));
    cache.sheetArrays[set] = sheet;
    cache.sheetCounts[set] = 1;
    cache.referenceCounts[set] = 1;
    // Runs over the whole row, not just rects, so images without a rectangle become empty instead
    // of keeping one from an earlier install.
    for (int i = 0; i <= row.last - row.first; ++i) {
        const Rect r = i < int(rects.size()) ? rects[size_t(i)] : Rect{};
        uint8_t* entry = cache.imageRects[row.first + i];
        // x fills the low half and y the high half: x 3, y 5 gives 0x00050003. Values must lie in
        // 0..65535, or one would spill into the other.
        const uint32_t xy = uint32_t(r.x) | uint32_t(r.y) << 16;
        const uint32_t wh = uint32_t(r.w) | uint32_t(r.h) << 16;
        WriteLE32(entry, xy);
        WriteLE32(entry + 4, wh);
        WriteLE32(entry + 8, 0); // sheet 0
    }
    return sheet;
}

void ImageSetTest::InstallSet(int set, const std::vector<Rect>& pieces, int colourBase)
{
    // Starting at 1 keeps the sheet at least 1 x 1 when there are no pieces or all are empty.
    int w = 1;
    int h = 1;
    for (const Rect& r : pieces) {
        w = std::max(w, r.x + r.w);
        h = std::max(h, r.y + r.h);
    }
    CQorvuSurface* sheet = InstallSheet(set, w, h, pieces);
    for (size_t i = 0; i < pieces.size(); ++i) {
        const Rect& r = pieces[i];
        for (int y = 0; y < r.h; ++y) {
            for (int x = 0; x < r.w; ++x) {
                // Pitch counts pixels here, not bytes. Pieces over 256 pixels wide or high would
                // repeat or mix colours, as each coordinate has 8 bits.
                sheet->Pixels()[(r.y + y) * sheet->Pitch() + r.x + x] = PieceColour(colourBase + int(i), x, y);
            }
        }
    }
}

std::vector<Rect> ImageSetTest::Row(const std::vector<Size>& sizes, int y)
{
    std::vector<Rect> out;
    int x = 0;
    for (const Size& s : sizes) {
        out.push_back(Rect{x, y, s.w, s.h});
        x += s.w + 1;
    }
    return out;
}

std::vector<Rect> ImageSetTest::Column(const std::vector<Size>& sizes)
{
    std::vector<Rect> out;
    int y = 0;
    for (const Size& s : sizes) {
        out.push_back(Rect{0, y, s.w, s.h});
        y += s.h + 1;
    }
    return out;
}

// Pieces come out row by row, left to right. Heights 4, 6, 4 start the rows at y 0, 5 and 12.
std::vector<Rect> ImageSetTest::Grid(const int widths[3], const int heights[3])
{
    std::vector<Rect> out;
    int y = 0;
    for (int row = 0; row < 3; ++row) {
        std::vector<Rect> line =
            Row({{widths[0], heights[row]}, {widths[1], heights[row]}, {widths[2], heights[row]}}, y);
        out.insert(out.end(), line.begin(), line.end());
        y += heights[row] + 1;
    }
    return out;
}

uint32_t ImageSetTest::At(const CQorvuSurface* s, int x, int y)
{
    return s->Pixels()[y * s->Pitch() + x];
}

bool ImageSetTest::Near(uint32_t a, uint32_t b, int tolerance)
{
    for (int shift = 0; shift < 32; shift += 8) {
        // Subtracted as int so the difference can be negative; unsigned bytes would wrap. Alpha is
        // compared too.
        int d = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
        if (d > tolerance || d < -tolerance) {
            return false;
        }
    }
    return true;
}

void ImageSetTest::InstallSolidSet(int set, int w, int h, uint32_t colour)
{
    const ImageSetRow& row = kImageSetTable[set];
    const std::vector<Rect> whole(size_t(row.last - row.first + 1), Rect{0, 0, w, h});
    InstallSheet(set, w, h, whole)->FillRect(Rect{0, 0, w, h}, 0, colour);
}

void ImageSetTest::InstallFace(int faceNumber, int sizeKind, CQorvuSurface* sheet, const FaceRect& bounds)
{
    constexpr int kKindStride = 2000; // face number + 2000 x size kind
    // Face 7 of size kind 2 is stored under 4007; installing it again replaces the entry.
    m_faces.faces[faceNumber + sizeKind * kKindStride] = InstalledFaceCache::Face{sheet, bounds};
}
