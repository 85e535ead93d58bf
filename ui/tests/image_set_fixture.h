#pragma once

// Image sets for drawing tests: one sheet whose pieces carry their own coordinates, so any pixel drawn
// tells which piece and which of its pixels it came from.

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "blit/rect.h"
#include "ui/image/face_cache.h"
#include "ui/image/image_set_cache.h"

namespace ovgl {
class IMemoryAllocator;
}

class CQorvuSurface;

// A face cache whose faces are the ones a test installs (the fixture's surfaces, sheet number 0).
class InstalledFaceCache : public qorvuframebuffer {
public:
    int32_t GetFace(int32_t id, CQorvuSurface** surface, int32_t* sheetNumber, FaceRect* rect) override;

    struct Face {
        CQorvuSurface* sheet;
        FaceRect bounds;
    };
    std::map<int32_t, Face> faces;
};

// 0xFF, then piece + 1, the pixel's column and row within the piece.
constexpr uint32_t PieceColour(int piece, int px, int py)
{
    return 0xFF000000u | uint32_t(piece + 1) << 16 | uint32_t(px) << 8 | uint32_t(py);
}

class ImageSetTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    static ovgl::IMemoryAllocator* Allocator();
    // A cleared surface the fixture frees.
    CQorvuSurface* Surface(int w, int h, uint32_t fill = 0);
    // Installed sets are in the image-set cache as loaded ones, with one reference (the fixture's); their
    // sheet arrays come from Allocator(), which the cache frees them with.
    // A cleared w x h sheet for set, whose image first + i is rects[i] (the others empty); the cache owns it.
    static constexpr int kInstalledReferences = 1;
    CQorvuSurface* InstallSheet(int set, int w, int h, const std::vector<Rect>& rects);
    // Installs set with pieces at the given places of one sheet; piece i is image first + i and is
    // coloured as piece colourBase + i.
    void InstallSet(int set, const std::vector<Rect>& pieces, int colourBase = 0);
    // Pieces of the given sizes side by side (a row when read by the frame code), 1 pixel apart.
    static std::vector<Rect> Row(const std::vector<Size>& sizes, int y = 0);
    // Pieces stacked at x 0, 1 pixel apart.
    static std::vector<Rect> Column(const std::vector<Size>& sizes);
    // Three rows of three pieces: rows of the heights given, pieces of the widths given.
    static std::vector<Rect> Grid(const int widths[3], const int heights[3]);
    static uint32_t At(const CQorvuSurface* s, int x, int y);
    // Equal within tolerance per channel: the weighted kernels of the two instruction levels round
    // differently.
    static bool Near(uint32_t a, uint32_t b, int tolerance = 2);
    // A set whose images all show one solid sheet of w x h.
    void InstallSolidSet(int set, int w, int h, uint32_t colour);
    // Face faceNumber of size kind 0..4: the rectangle bounds of sheet (which the test keeps).
    void InstallFace(int faceNumber, int sizeKind, CQorvuSurface* sheet, const FaceRect& bounds);

    std::vector<CQorvuSurface*> m_surfaces;
    std::unique_ptr<ImageSetCache> m_cache = std::make_unique<ImageSetCache>();
    InstalledFaceCache m_faces;
};
