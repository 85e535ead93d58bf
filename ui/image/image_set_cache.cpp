/*
 * Keeps sets of sheet surfaces in memory, with a reference count per set, and finds the sheet and
 * rectangle behind a global image index. A cache record has to exist first; LoadImageSet and
 * ReleaseImageSet then work in pairs on it, the first load reading the archive and the last
 * release freeing the sheets. Rectangles of all sets share one table indexed by global image
 * index, from which FindImageRect takes the sheet number within the loaded set. Whether a set is
 * loaded is told by its sheet array pointer, not by its count.
 */
#include "ui/image/image_set_cache.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "blit/surface.h"
#include "host/bytes.h"
#include "ovgl/memory_allocator.h"
#include "ovgl/system.h"
#include "platform/err_log_file.h"
#include "platform/resources/gt4v_reader.h"
#include "platform/resources/resource_streams.h"

using host::ReadLE16;
using host::ReadLE32;

namespace {

constexpr uint32_t kLinkHeaderBytes = 32;
constexpr uint32_t kOffsetEntryBytes = 8;
constexpr uint32_t kRectEntryBytes = 12;

ImageSetCache* s_cache = nullptr;
bool s_cacheOwned = false; // from the general allocator (not a test's record)

void LogSetFailure(int set, const char* reason)
{
    char line[160];
    std::snprintf(line, sizeof line, "image set %d: %s\n", set, reason);
    LogLine(line);
}

bool ReadExactly(ovgl::IInputStream& stream, void* buffer, uint32_t count)
{
    return stream.Read(buffer, 0, count) == count;
}

// Forward to an absolute offset of the archive; the reader never goes back.
bool SkipTo(CArchiveInputStream& stream, uint32_t offset)
{
    // An offset behind the current position is refused before the subtraction can wrap; a skip
    // that ends short fails too.
    const uint32_t at = stream.GetPosition();
    return offset >= at && stream.Skip(offset - at) == offset - at;
}

// Reads set s into the cache; the failure reason, or null.
const char* ReadImageSet(ImageSetCache& cache, int set)
{
    // The stream only moves forward, so the archive must be laid out in the order read here:
    // header, offset table, rectangle table, sheet container. Any other order is rejected.
    const ImageSetRow& row = kImageSetTable[set];
    const uint32_t n = uint32_t(row.last - row.first + 1);
    CArchiveInputStream stream;
    if (stream.OpenResource(row.resourceId) == 0) {
        return "archive cannot be opened";
    }
    uint8_t header[kLinkHeaderBytes];
    if (!ReadExactly(stream, header, sizeof header)) {
        return "archive header truncated";
    }
    if (std::memcmp(header, "LINK", 4) != 0) {
        return "not a LINK archive";
    }
    const uint32_t offsetCount = ReadLE32(header + 4);
    const uint32_t offsetTable = ReadLE32(header + 8);
    const uint32_t rectCount = ReadLE32(header + 12);
    const uint32_t rectTable = ReadLE32(header + 16);
    if (offsetCount == 0) {
        return "no sheet container";
    }
    uint8_t entry[kOffsetEntryBytes];
    // Only the first offset entry is used, because one container holds all sheets of the set.
    if (!SkipTo(stream, offsetTable) || !ReadExactly(stream, entry, sizeof entry)) {
        return "offset table outside the archive";
    }
    const uint32_t sheetOffset = ReadLE32(entry);
    // The set's images are the last n of the rectangle table.
    if (rectCount < n) {
        return "rectangle table shorter than the set";
    }
    // With 12 rectangles stored and 10 in the set, reading starts 2 x 12 = 24 bytes into the
    // table. The values come from the file, so the sum is made in 64 bits; in 32 it could wrap to
    // a plausible offset.
    const uint64_t rectsAt = uint64_t(rectTable) + uint64_t(rectCount - n) * kRectEntryBytes;
    if (rectsAt > UINT32_MAX || !SkipTo(stream, uint32_t(rectsAt))) {
        return "rectangle table outside the archive";
    }
    // Read straight into the cache, before the sheets are known to load. After a later failure the
    // rectangles stay, but FindImageRect skips the set while its sheet array is null.
    uint8_t(*rects)[12] = &cache.imageRects[row.first];
    if (!ReadExactly(stream, rects, n * kRectEntryBytes)) {
        return "rectangle table outside the archive";
    }
    if (!SkipTo(stream, sheetOffset)) {
        return "sheet container outside the archive";
    }
    CQorvuSurface* sheets = nullptr;
    int count = 0;
    if (LoadGt4vSurfaces(&stream, &sheets, &count, cache.sheetAllocator) == 0 || sheets == nullptr) {
        // The reader leaves nothing allocated on failure; a partial array is freed all the same.
        FreeSurfaceArray(&sheets, &count);
        return "sheets do not load";
    }
    // This store makes the set count as loaded, so it waits until nothing more can fail.
    cache.sheetArrays[set] = sheets;
    cache.sheetCounts[set] = count;
    stream.Close();
    return nullptr;
}

} // namespace

int CreateImageSetCache()
{
    ovgl::IMemoryAllocator* general = ovgl::GetRootAllocator();
    void* block = general != nullptr ? general->Alloc(sizeof(ImageSetCache), &ovgl::kProgramRecord) : nullptr;
    if (block == nullptr) {
        s_cache = nullptr;
        return 0;
    }
    s_cache = static_cast<ImageSetCache*>(block);
    s_cacheOwned = true;
    // Null sheet array pointers mean "not loaded", so the raw block must be zeroed before use.
    std::memset(s_cache, 0, sizeof(ImageSetCache));
    return InitImageSetCache();
}

// Sets the allocator and the counts but not the sheet array pointers, so it expects a record that
// is already zeroed.
int InitImageSetCache()
{
    if (s_cache == nullptr) {
        return 0;
    }
    s_cache->sheetAllocator = ovgl::GetMemoryArena(kImageSetArena);
    std::memset(s_cache->referenceCounts, 0, sizeof(s_cache->referenceCounts));
    return 1;
}

ImageSetCache* GetImageSetCache()
{
    return s_cache;
}

void ResetImageSetCache()
{
    if (s_cache != nullptr) {
        // Sheets are freed whatever their reference count, and before the record, which holds the
        // pointers to them.
        for (int set = 0; set < kImageSetCount; ++set) {
            if (s_cache->sheetArrays[set] != nullptr) {
                FreeSurfaceArray(&s_cache->sheetArrays[set], &s_cache->sheetCounts[set]);
            }
        }
        if (s_cacheOwned && ovgl::GetRootAllocator() != nullptr) {
            ovgl::GetRootAllocator()->Free(s_cache);
        }
    }
    s_cache = nullptr;
    s_cacheOwned = false;
}

void UseImageSetCache(ImageSetCache* cache, ovgl::IMemoryAllocator* sheetAllocator)
{
    // Runs first, while the old sheets can still be reached, and clears the ownership flag so that
    // the caller's record is not given to the general allocator later.
    ResetImageSetCache();
    s_cache = cache;
    if (cache != nullptr) {
        std::memset(cache, 0, sizeof(ImageSetCache));
        cache->sheetAllocator = sheetAllocator;
    }
}

int LoadImageSet(int set)
{
    if (set < 0 || set >= kImageSetCount) {
        LogSetFailure(set, "no such set");
        return 0;
    }
    if (s_cache == nullptr) {
        LogSetFailure(set, "no image-set cache");
        return 0;
    }
    // Each successful load needs its own release: two loads and one release leave a count of 1 and
    // the sheets in place.
    if (s_cache->sheetArrays[set] != nullptr) {
        ++s_cache->referenceCounts[set];
        return 1;
    }
    if (const char* reason = ReadImageSet(*s_cache, set)) {
        LogSetFailure(set, reason);
        s_cache->sheetCounts[set] = 0;
        s_cache->referenceCounts[set] = 0;
        return 0;
    }
    s_cache->referenceCounts[set] = 1;
    return 1;
}

void ReleaseImageSet(int set)
{
    if (s_cache == nullptr || set < 0 || set >= kImageSetCount || s_cache->sheetArrays[set] == nullptr) {
        return;
    }
    if (--s_cache->referenceCounts[set] <= 0) {
        s_cache->referenceCounts[set] = 0;
        // The array pointer has to be null afterwards, as IsImageSetLoaded and the next
        // LoadImageSet go by it.
        FreeSurfaceArray(&s_cache->sheetArrays[set], &s_cache->sheetCounts[set]);
        s_cache->sheetCounts[set] = 0;
    }
}

bool IsImageSetLoaded(int set)
{
    return s_cache != nullptr && set >= 0 && set < kImageSetCount && s_cache->sheetArrays[set] != nullptr;
}

// Goes by the table alone, loaded or not. Where ranges overlap, it can name a different set than
// the one FindImageRect uses.
int FindImageSetOf(int imageIndex)
{
    for (int set = 0; set < kImageSetCount; ++set) {
        if (imageIndex >= kImageSetTable[set].first && imageIndex <= kImageSetTable[set].last) {
            return set;
        }
    }
    return -1;
}

int GetImageSetReferenceCount(int set)
{
    return s_cache != nullptr && set >= 0 && set < kImageSetCount ? s_cache->referenceCounts[set] : 0;
}

CQorvuSurface* FindImageRect(int imageIndex, Rect* out)
{
    if (s_cache == nullptr) {
        return nullptr;
    }
    for (int set = 0; set < kImageSetCount; ++set) {
        const ImageSetRow& row = kImageSetTable[set];
        // An unloaded set is passed over, so a later loaded set whose range also holds the index
        // can still answer.
        if (s_cache->sheetArrays[set] == nullptr || imageIndex < row.first || imageIndex > row.last) {
            continue;
        }
        const uint8_t* r = s_cache->imageRects[imageIndex];
        const uint32_t sheet = ReadLE32(r + 8);
        // A rectangle naming a sheet the container does not have shows nothing.
        if (sheet >= uint32_t(s_cache->sheetCounts[set])) {
            return nullptr;
        }
        // Width and height are passed on as stored, unlike GetBankEntry, which turns them into
        // edges.
        if (out != nullptr) {
            *out = Rect{int32_t(ReadLE16(r)), int32_t(ReadLE16(r + 2)), int32_t(ReadLE16(r + 4)),
                        int32_t(ReadLE16(r + 6))};
        }
        // Points into the set's sheet array, so the caller must hold a reference to the set for as
        // long as it uses the surface.
        return &s_cache->sheetArrays[set][sheet];
    }
    return nullptr;
}
