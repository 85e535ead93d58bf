#pragma once

#include <cstdint>

class CQorvuSurface;

namespace ovgl {
class IInputStream;
class IMemoryAllocator;
} // namespace ovgl

// One cell of an "AIMG" index: a word kept for the battle code, and the cell's frame count.
struct AnimeIndexCell {
    uint32_t word;
    uint32_t frameCount;
};

// A frame as stored: fractions of the picture's width (left, right, anchor x) and height.
struct AnimeRawFrame {
    uint32_t word;
    float left, top, right, bottom, anchorX, anchorY;
};

// The same frame in pixels of the picture it belongs to; dx, dy: the anchor from the top left.
struct AnimePixelFrame {
    uint32_t word;
    int32_t x0, y0, x1, y1, dx, dy;
};

constexpr uint32_t kAnimeHeaderBytes = 16;
constexpr uint32_t kAnimeIndexCellBytes = 8;
constexpr uint32_t kAnimeFrameBytes = 28;
// Limits of what a real animation holds; larger counts are bad input.
constexpr uint32_t kAnimeMaxCells = 4096;
constexpr uint32_t kAnimeMaxFrames = 65536;

// A frame table of an "AIMG" file, made for one picture.
class CQorvuAnime {
public:
    CQorvuAnime() = default;
    virtual ~CQorvuAnime() { Release(); }
    CQorvuAnime(const CQorvuAnime&) = delete;
    CQorvuAnime& operator=(const CQorvuAnime&) = delete;

    // Frees the tables into the recorded allocator; every field cleared.
    void Release();
    // Frame f of cell (row, column); null outside the table.
    const AnimePixelFrame* GetFrame(int row, int column, int f) const;

    int32_t m_rows = 0;
    int32_t m_columns = 0;
    AnimeIndexCell* m_index = nullptr;
    AnimeRawFrame* m_rawFrames = nullptr;
    AnimePixelFrame* m_pixelFrames = nullptr;
    uint32_t m_dataOffset = 0;
    int32_t m_frameTotal = 0;
    ovgl::IMemoryAllocator* m_allocator = nullptr;
};

// Reads an "AIMG" file and makes the pixel frames with the picture's size. 0 (one log line, the
// animation empty) on a wrong magic or version, an empty or oversized index, or a short read.
int LoadAnime(CQorvuAnime* anime, ovgl::IInputStream* stream, const CQorvuSurface* picture,
              ovgl::IMemoryAllocator* allocator);

// Each frame of a cell shows for this long.
constexpr int32_t kAnimeFrameMs = 100;
// The frame of cell (row, column) shown at the time: its source rectangle and anchor offset. 0 when
// the cell is outside the table or no frame covers the time; with loop the time wraps.
int FindAnimationFrame(const CQorvuAnime* anime, int column, int row, int32_t timeMs, int loop, int32_t* source,
                       int32_t* offsetX, int32_t* offsetY);
