/*
 * Reads GT4V picture containers from a stream, strictly forwards: header, offset table, then each
 * image's header and pixels. The internal readers return null on success or a reason text, and the
 * public functions pass that to Report, which logs a failure and gives 1 or 0. LoadGt4vSurfaces
 * runs the whole chain and makes the surfaces; ReadGt4vIntoSurface does it for one image into a
 * surface that already has a plane. The other public functions do single steps, and as the stream
 * is never moved back, they must be called in container order.
 */
#include "platform/resources/gt4v_reader.h"

#include <bit>
#include <cstring>
#include <new>

#include "blit/surface.h"
#include "host/bytes.h"
#include "ovgl/input_stream.h"
#include "platform/err_log_file.h"

// Pixels are stored B, G, R, A: read as one block they are the plane's 0xAARRGGBB words.
static_assert(std::endian::native == std::endian::little);

namespace {

constexpr uint32_t kBaseHeaderBytes = 20;
constexpr uint32_t kExtendedHeaderBytes = 28;
constexpr uint32_t kImageExtensionBytes = 12;

// width must stay below 32, as shifting a 32-bit value by 32 is undefined.
constexpr uint32_t GetBits(uint32_t word, int shift, int width)
{
    return (word >> shift) & ((1u << width) - 1);
}

using host::ReadLE32;

bool ReadExactly(ovgl::IInputStream* stream, void* buffer, uint32_t count)
{
    return stream->Read(buffer, 0, count) == count;
}

// Every reason below is bad input; the public calls log it once.
using Failure = const char*;

void LogFailure(Failure reason)
{
    // The prefix takes 14 of the 160 bytes, and the limit of 144 for the reason keeps 2 for the
    // newline and the terminator.
    char line[160] = "GT4V picture: ";
    std::strncat(line, reason, sizeof line - std::strlen(line) - 2);
    std::strcat(line, "\n");
    LogLine(line);
}

int Report(Failure reason)
{
    if (reason != nullptr) {
        LogFailure(reason);
        return 0;
    }
    return 1;
}

Failure ReadHeaderImpl(Gt4vHeader* out, ovgl::IInputStream* stream)
{
    if (out == nullptr || stream == nullptr) {
        return "no header or no stream";
    }
    uint8_t bytes[kBaseHeaderBytes];
    if (!ReadExactly(stream, bytes, kBaseHeaderBytes)) {
        return "header truncated";
    }
    if (std::memcmp(bytes, "GT4V", 4) != 0) {
        return "not a GT4V container";
    }
    // The version number comes from the second character: 0400 gives 400. A text that is not in
    // the list leaves it at 0.
    static constexpr char kVersions[][5] = {"0200", "0300", "0400", "0500", "0600"};
    Gt4vHeader header;
    for (const char* v : kVersions) {
        if (std::memcmp(bytes + 4, v, 4) == 0) {
            header.version = (v[1] - '0') * 100;
        }
    }
    if (header.version == 0) {
        return "unknown version";
    }
    header.reserved = ReadLE32(bytes + 8);
    header.headerSize = ReadLE32(bytes + 12);
    // A count of 0x80000000 or more turns negative here and is refused later as not positive.
    header.imageCount = int32_t(ReadLE32(bytes + 16));
    uint32_t headerBytes = kBaseHeaderBytes;
    if (header.version >= 500) {
        uint8_t extension[8];
        if (!ReadExactly(stream, extension, sizeof extension)) {
            return "header extension truncated";
        }
        header.extension[0] = ReadLE32(extension);
        header.extension[1] = ReadLE32(extension + 4);
        headerBytes = kExtendedHeaderBytes;
    }
    // A size inside the fixed header would be a skip of almost 4 GiB.
    if (header.headerSize < headerBytes) {
        return "header size smaller than the header";
    }
    // Skips the header bytes that are not read here, so the stream ends at the offset table: a
    // header size of 32 in version 400 leaves 12 to skip.
    const uint32_t rest = header.headerSize - headerBytes;
    if (stream->Skip(rest) != rest) {
        return "header truncated";
    }
    *out = header;
    return nullptr;
}

Failure SkipOffsetTable(ovgl::IInputStream* stream, const Gt4vHeader& header)
{
    if (header.imageCount <= 0) {
        return "image count not positive";
    }
    // The images follow the table in its order, so the offsets themselves are not needed. A count
    // whose table would not fit in 4 GiB cannot be a real container.
    const uint64_t tableBytes = uint64_t(header.imageCount) * 4;
    // 0x40000000 images would need 0x100000000 bytes, one more than the 32-bit skip count can
    // hold.
    if (tableBytes > UINT32_MAX) {
        return "offset table too large";
    }
    if (stream->Skip(uint32_t(tableBytes)) != tableBytes) {
        return "offset table truncated";
    }
    return nullptr;
}

// The format and flags words (and the extension record when they call for one); the image's size.
Failure ReadImageHeader(ovgl::IInputStream* stream, const Gt4vHeader& header, int32_t* width, int32_t* height)
{
    uint8_t bytes[8];
    if (!ReadExactly(stream, bytes, sizeof bytes)) {
        return "image header truncated";
    }
    // A format word of 0x00780610 passes: bits 4 to 7 are 1, bits 8 to 15 are 6, and the size is 1
    // << 8 by 1 << 7, so 256 by 128. The two 4-bit exponents limit each side to 1..32768.
    const uint32_t format = ReadLE32(bytes);
    const uint32_t flags = ReadLE32(bytes + 4);
    if (GetBits(format, 4, 4) != 1) {
        return "bad image format word";
    }
    const uint32_t pixelFormat = GetBits(format, 8, 8);
    // All three formats are read the same way afterwards, as 4 bytes a pixel.
    if (pixelFormat != 1 && pixelFormat != 6 && pixelFormat != 8) {
        return "unknown pixel format";
    }
    // The 12 bytes are not used, but they must be consumed or they would be taken for the first
    // pixels.
    if ((flags & 0xF0000000u) != 0 && header.version >= 600) {
        uint8_t extension[kImageExtensionBytes];
        if (!ReadExactly(stream, extension, sizeof extension)) {
            return "image extension truncated";
        }
    }
    *width = int32_t(1u << GetBits(format, 16, 4));
    *height = int32_t(1u << GetBits(format, 20, 4));
    return nullptr;
}

Failure ReadPixelsImpl(CQorvuSurface* surface, ovgl::IInputStream* stream)
{
    if (surface == nullptr || stream == nullptr) {
        return "no surface or no stream";
    }
    uint32_t* pixels = surface->Pixels();
    if (pixels == nullptr) {
        return "surface has no colour plane";
    }
    const int32_t width = surface->Width();
    const int32_t height = surface->Height();
    const int32_t pitch = surface->Pitch();
    // The surface's size sets the count, not the image header. 32768 by 32768 needs 4294967296
    // bytes, just over the 32-bit limit, and is refused.
    const uint64_t bytes = uint64_t(width) * uint64_t(height) * 4;
    if (bytes > UINT32_MAX) {
        return "picture too large";
    }
    if (stream->Read(pixels, 0, uint32_t(bytes)) != bytes) {
        return "pixels truncated";
    }
    // The rows arrive packed; widths that are not a multiple of 4 have a wider pitch. Spreading
    // from the last row keeps every row's source ahead of its destination.
    if (pitch != width) {
        for (int32_t y = height - 1; y >= 0; --y) {
            uint32_t* row = pixels + size_t(y) * size_t(pitch);
            // The ranges can overlap, so memcpy would not do: with width 6 and pitch 8, row 1
            // moves from words 6..11 to 8..13, and then 14..15 are zeroed.
            std::memmove(row, pixels + size_t(y) * size_t(width), size_t(width) * 4);
            std::memset(row + width, 0, size_t(pitch - width) * 4);
        }
    }
    return nullptr;
}

Failure ReadSingleImageImpl(CQorvuSurface* surface, ovgl::IInputStream* stream, const Gt4vHeader& header)
{
    if (surface == nullptr || stream == nullptr) {
        return "no surface or no stream";
    }
    if (header.imageCount != 1) {
        return "container does not hold exactly one image";
    }
    // The surface must already have the picture's size; reading the two values here serves to get
    // past the image header.
    int32_t width = 0;
    int32_t height = 0;
    if (Failure failure = ReadImageHeader(stream, header, &width, &height)) {
        return failure;
    }
    return ReadPixelsImpl(surface, stream);
}

// Destroys what an unfinished read made and frees the block, so a failure leaves nothing behind.
void DiscardArray(CQorvuSurface** array, int* count, ovgl::IMemoryAllocator* allocator)
{
    // The surfaces were built with placement new in a raw block, so each destructor is called by
    // hand before the block is freed.
    for (int i = 0; i < *count; ++i) {
        (*array)[i].~CQorvuSurface();
    }
    FreeSurfaceBlock(allocator, *array);
    *array = nullptr;
    *count = 0;
}

Failure ReadImagesImpl(ovgl::IInputStream* stream, const Gt4vHeader& header, CQorvuSurface** array, int* count,
                       ovgl::IMemoryAllocator* allocator)
{
    if (stream == nullptr || array == nullptr || count == nullptr || allocator == nullptr) {
        return "no stream, array, count or allocator";
    }
    // Filling over an existing array would overwrite the caller's pointer and leak its surfaces.
    if (*array != nullptr || *count != 0) {
        return "array already filled";
    }
    if (header.imageCount <= 0) {
        return "image count not positive";
    }
    const int n = header.imageCount;
    void* block = AllocSurfaceBlock(allocator, size_t(n) * sizeof(CQorvuSurface));
    if (block == nullptr) {
        return "no memory for the surfaces";
    }
    *array = static_cast<CQorvuSurface*>(block);
    // All surfaces are constructed before any image is read, so DiscardArray can destroy all n of
    // them whichever image fails.
    for (int i = 0; i < n; ++i) {
        new (*array + i) CQorvuSurface();
    }
    *count = n;
    for (int i = 0; i < n; ++i) {
        CQorvuSurface& surface = (*array)[i];
        int32_t width = 0;
        int32_t height = 0;
        Failure failure = ReadImageHeader(stream, header, &width, &height);
        // Planes are not cleared first: every pixel is read over, and a corrupt size then costs
        // no more than its allocation before the short read stops it.
        if (failure == nullptr && !surface.AllocPlanes(width, height, false, allocator)) {
            failure = "no memory for the pixels";
        }
        if (failure == nullptr) {
            failure = ReadPixelsImpl(&surface, stream);
        }
        // One bad image drops the whole array: if the third of three fails, the first two go too
        // and the caller is left with null and 0.
        if (failure != nullptr) {
            DiscardArray(array, count, allocator);
            return failure;
        }
    }
    return nullptr;
}

} // namespace

// On success the stream stands at the offset table, which the caller must skip before reading
// images.
int ReadGt4vHeader(Gt4vHeader* header, ovgl::IInputStream* stream)
{
    return Report(ReadHeaderImpl(header, stream));
}

// The stream must stand at the first image header, since the offset table is not skipped here.
int ReadGt4vImages(ovgl::IInputStream* stream, const Gt4vHeader& header, CQorvuSurface** array, int* count,
                   ovgl::IMemoryAllocator* allocator)
{
    return Report(ReadImagesImpl(stream, header, array, count, allocator));
}

int ReadGt4vSingleImage(CQorvuSurface* surface, ovgl::IInputStream* stream, const Gt4vHeader& header)
{
    return Report(ReadSingleImageImpl(surface, stream, header));
}

int ReadSurfacePixels(CQorvuSurface* surface, ovgl::IInputStream* stream)
{
    return Report(ReadPixelsImpl(surface, stream));
}

// After a failed read *array is null and *count 0, as they were on entry; refused arguments are
// left as given.
int LoadGt4vSurfaces(ovgl::IInputStream* stream, CQorvuSurface** array, int* count, ovgl::IMemoryAllocator* allocator)
{
    if (stream == nullptr || array == nullptr || count == nullptr || allocator == nullptr) {
        return Report("no stream, array, count or allocator");
    }
    if (*array != nullptr || *count != 0) {
        return Report("array already filled"); // nothing read
    }
    Gt4vHeader header;
    Failure failure = ReadHeaderImpl(&header, stream);
    if (failure == nullptr) {
        failure = SkipOffsetTable(stream, header);
    }
    if (failure == nullptr) {
        failure = ReadImagesImpl(stream, header, array, count, allocator);
    }
    return Report(failure);
}

int ReadGt4vIntoSurface(ovgl::IInputStream* stream, CQorvuSurface* surface)
{
    if (stream == nullptr || surface == nullptr || surface->Pixels() == nullptr) {
        return Report("no stream or no surface with a colour plane");
    }
    Gt4vHeader header;
    Failure failure = ReadHeaderImpl(&header, stream);
    // Tested before the table is skipped, so a container with several images is refused without
    // reading further.
    if (failure == nullptr && header.imageCount != 1) {
        failure = "container does not hold exactly one image";
    }
    if (failure == nullptr) {
        failure = SkipOffsetTable(stream, header);
    }
    if (failure == nullptr) {
        failure = ReadSingleImageImpl(surface, stream, header);
    }
    return Report(failure);
}
