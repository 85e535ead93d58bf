/*
 * Turns an AIMG stream into a frame table for one picture and finds frames by cell and time.
 * LoadAnime reads header, index and frames in stream order and converts the stored fractions to
 * pixels once, so a lookup needs no picture. The frames of all cells lie in one array in index
 * order, and a cell's first frame is found by adding up the counts before it. Once reading has
 * begun, a failure goes through Refuse, which empties the animation again.
 */
#include "ui/sprite/anime.h"

#include <bit>
#include <cstdio>
#include <cstring>

#include "blit/surface.h"
#include "host/bytes.h"
#include "ovgl/input_stream.h"
#include "ovgl/memory_allocator.h"
#include "platform/err_log_file.h"

using host::ReadLE32;

namespace {

// The integer part of t + 0.5; crafted fractions (huge, NaN) give 0 instead of an undefined cast.
int32_t Round(float t)
{
    // The cast cuts toward zero: 2.6 becomes 3.1 and gives 3, while -2.6 becomes -2.1 and gives
    // -2.
    const float v = t + 0.5f;
    return v > -2.0e9f && v < 2.0e9f ? int32_t(v) : 0;
}

float ReadFloat(const uint8_t* p)
{
    return std::bit_cast<float>(ReadLE32(p));
}

// Callers return its 0 directly. The Release here frees whatever tables the load had made so far.
int Refuse(CQorvuAnime* anime, const char* reason)
{
    char line[128];
    std::snprintf(line, sizeof line, "animation: %s\n", reason);
    LogLine(line);
    anime->Release();
    return 0;
}

// An animation without frames asks for 0 bytes; asking for 1 instead lets LoadAnime read a null as
// out of memory.
void* Take(ovgl::IMemoryAllocator* allocator, size_t bytes)
{
    return allocator->Alloc(bytes == 0 ? 1 : bytes, &ovgl::kProgramRecord);
}

} // namespace

void CQorvuAnime::Release()
{
    // The allocator is recorded before the first table is made, so null means there is nothing to
    // free. A load refused early gets here with unset tables, so the allocator's Free has to take
    // null.
    if (m_allocator != nullptr) {
        m_allocator->Free(m_index);
        m_allocator->Free(m_rawFrames);
        m_allocator->Free(m_pixelFrames);
    }
    m_rows = 0;
    m_columns = 0;
    m_index = nullptr;
    m_rawFrames = nullptr;
    m_pixelFrames = nullptr;
    m_dataOffset = 0;
    m_frameTotal = 0;
    m_allocator = nullptr;
}

const AnimePixelFrame* CQorvuAnime::GetFrame(int row, int column, int f) const
{
    if (row < 0 || row >= m_rows || column < 0 || column >= m_columns || m_index == nullptr) {
        return nullptr;
    }
    // With 2 columns, cell (1, 0) is index 2; if cells 0 and 1 hold 3 and 4 frames, its frame 1 is
    // entry 3 + 4 + 1 = 8.
    const int cell = row * m_columns + column;
    uint32_t first = 0;
    for (int i = 0; i < cell; ++i) {
        first += m_index[i].frameCount;
    }
    if (f < 0 || uint32_t(f) >= m_index[cell].frameCount) {
        return nullptr;
    }
    return &m_pixelFrames[first + uint32_t(f)];
}

// Column comes before row here, the reverse of GetFrame. source takes four values: x, y, width and
// height. The outputs are written only when the result is 1.
int FindAnimationFrame(const CQorvuAnime* anime, int column, int row, int32_t timeMs, int loop, int32_t* source,
                       int32_t* offsetX, int32_t* offsetY)
{
    if (anime == nullptr || row < 0 || row >= anime->m_rows || column < 0 || column >= anime->m_columns ||
        anime->m_index == nullptr || anime->m_pixelFrames == nullptr || timeMs < 0) {
        return 0;
    }
    const int32_t count = int32_t(anime->m_index[row * anime->m_columns + column].frameCount);
    // Also keeps the modulo below from dividing by zero.
    if (count <= 0) {
        return 0;
    }
    // With 3 frames, 350 ms gives f = 3: looping wraps it to 0, otherwise GetFrame returns null
    // and the result is 0.
    int32_t f = timeMs / kAnimeFrameMs;
    if (loop != 0) {
        f %= count;
    }
    const AnimePixelFrame* frame = anime->GetFrame(row, column, f);
    if (frame == nullptr) {
        return 0;
    }
    source[0] = frame->x0;
    source[1] = frame->y0;
    source[2] = frame->x1 - frame->x0;
    source[3] = frame->y1 - frame->y0;
    *offsetX = frame->dx;
    *offsetY = frame->dy;
    return 1;
}

int LoadAnime(CQorvuAnime* anime, ovgl::IInputStream* stream, const CQorvuSurface* picture,
              ovgl::IMemoryAllocator* allocator)
{
    if (anime == nullptr || stream == nullptr || picture == nullptr || allocator == nullptr) {
        return 0;
    }
    // The earlier table is gone from here on, even if the new one is refused.
    anime->Release();
    uint8_t header[kAnimeHeaderBytes];
    if (stream->Read(header, 0, sizeof header) != sizeof header) {
        return Refuse(anime, "header truncated");
    }
    if (std::memcmp(header, "AIMG", 4) != 0) {
        return Refuse(anime, "not an AIMG file");
    }
    if (std::memcmp(header + 4, "0001", 4) != 0) {
        return Refuse(anime, "unknown version");
    }
    const uint32_t rows = ReadLE32(header + 8);
    const uint32_t columns = ReadLE32(header + 12);
    if (rows == 0 || columns == 0) {
        return Refuse(anime, "empty index");
    }
    // Multiplied in 64 bits, because 65536 x 65536 would wrap to 0 in 32 bits and pass.
    if (uint64_t(rows) * columns > kAnimeMaxCells) {
        return Refuse(anime, "index too large");
    }
    const uint32_t cells = rows * columns;
    // Set before the first Take, so that a refusal can free the tables through it.
    anime->m_allocator = allocator;
    anime->m_rows = int32_t(rows);
    anime->m_columns = int32_t(columns);
    // Where the frames start in the file: 2 x 3 cells give 16 + 6 * 8 = 64.
    anime->m_dataOffset = kAnimeHeaderBytes + cells * kAnimeIndexCellBytes;
    anime->m_index = static_cast<AnimeIndexCell*>(Take(allocator, sizeof(AnimeIndexCell) * cells));
    if (anime->m_index == nullptr) {
        return Refuse(anime, "no room for the index");
    }
    // A 32-bit sum of bad counts could wrap to below the limit.
    uint64_t total = 0;
    for (uint32_t i = 0; i < cells; ++i) {
        uint8_t bytes[kAnimeIndexCellBytes];
        if (stream->Read(bytes, 0, sizeof bytes) != sizeof bytes) {
            return Refuse(anime, "index truncated");
        }
        anime->m_index[i] = AnimeIndexCell{ReadLE32(bytes), ReadLE32(bytes + 4)};
        total += anime->m_index[i].frameCount;
    }
    if (total > kAnimeMaxFrames) {
        return Refuse(anime, "too many frames");
    }
    const size_t n = size_t(total);
    anime->m_frameTotal = int32_t(n);
    anime->m_rawFrames = static_cast<AnimeRawFrame*>(Take(allocator, sizeof(AnimeRawFrame) * n));
    anime->m_pixelFrames = static_cast<AnimePixelFrame*>(Take(allocator, sizeof(AnimePixelFrame) * n));
    if (anime->m_rawFrames == nullptr || anime->m_pixelFrames == nullptr) {
        return Refuse(anime, "no room for the frames");
    }
    const float w = float(picture->Width());
    const float h = float(picture->Height());
    for (size_t i = 0; i < n; ++i) {
        uint8_t bytes[kAnimeFrameBytes];
        if (stream->Read(bytes, 0, sizeof bytes) != sizeof bytes) {
            return Refuse(anime, "frames truncated");
        }
        AnimeRawFrame& raw = anime->m_rawFrames[i];
        raw = AnimeRawFrame{ReadLE32(bytes),       ReadFloat(bytes + 4),  ReadFloat(bytes + 8), ReadFloat(bytes + 12),
                            ReadFloat(bytes + 16), ReadFloat(bytes + 20), ReadFloat(bytes + 24)};
        // For a picture 256 wide, left 0.25 and anchorX 0.5 give x0 = 64 and dx = 64. The anchor
        // offset is rounded once from the difference, so it may be a pixel off the difference of
        // two rounded positions.
        anime->m_pixelFrames[i] = AnimePixelFrame{raw.word,
                                                  Round(raw.left * w),
                                                  Round(raw.top * h),
                                                  Round(raw.right * w),
                                                  Round(raw.bottom * h),
                                                  Round((raw.anchorX - raw.left) * w),
                                                  Round((raw.anchorY - raw.top) * h)};
    }
    return 1;
}
