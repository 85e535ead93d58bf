#include "ui/tests/image_set_fixture.h"

#include <algorithm>

#include "blit/blit_dispatch.h"
#include "blit/surface.h"
#include "ui/draw/pending_images.h"

void ImageSetTest::SetUp()
{
    // These tests check where pieces land; the kernels' arithmetic at each level is tested in blit/.
    ForcePortableKernels(true);
    ResetPendingImageSets();
    ResetPendingFaces();
}

void ImageSetTest::TearDown()
{
    ForcePortableKernels(false);
    ResetPendingImageSets();
    ResetPendingFaces();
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

void ImageSetTest::InstallSet(int set, const std::vector<Rect>& pieces, int colourBase)
{
    int w = 1;
    int h = 1;
    for (const Rect& r : pieces) {
        w = std::max(w, r.x + r.w);
        h = std::max(h, r.y + r.h);
    }
    CQorvuSurface* sheet = Surface(w, h);
    for (size_t i = 0; i < pieces.size(); ++i) {
        const Rect& r = pieces[i];
        for (int y = 0; y < r.h; ++y) {
            for (int x = 0; x < r.w; ++x) {
                sheet->Pixels()[(r.y + y) * sheet->Pitch() + r.x + x] = PieceColour(colourBase + int(i), x, y);
            }
        }
    }
    InstallPendingImageSet(set, sheet, pieces.data(), int(pieces.size()));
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
        int d = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
        if (d > tolerance || d < -tolerance) {
            return false;
        }
    }
    return true;
}

void ImageSetTest::InstallSolidSet(int set, int w, int h, uint32_t colour)
{
    CQorvuSurface* sheet = Surface(w, h, colour);
    const Rect rect{0, 0, w, h};
    InstallPendingImageSet(set, sheet, &rect, 1);
}
