/*
 * Turns a map's object records and image bank into surfaces, sprites and battlefield objects, and
 * finds the record under the cursor. One manager, reached through s_manager, holds everything in
 * arrays indexed by record number, so a record's picture, sprite, tint, shown flag and object
 * share one index. A battlefield load reads the records, builds the surfaces, attaches sprites and
 * then creates the objects, since the objects borrow the sprite pointers. A city load makes no
 * objects: its lots show building pictures chosen later. Teardown runs the other way, with objects
 * first, then sprites, then the surfaces they show.
 */
#include "battle/sim/map/obj_manager.h"

#include <cstring>
#include <new>
#include <vector>

#include "battle/sim/map/battle_coords.h"
#include "battle/sim/map/battle_grid.h"
#include "battle/sim/map/battle_map_layers.h"
#include "battle/sim/map/battle_map_view.h"
#include "battle/sim/map/map_indices.h"
#include "battle/sim/map/map_looks.h"
#include "battle/sim/map/map_object_port.h"
#include "battle/sim/map/map_objects.h"
#include "blit/surface.h"
#include "host/bytes.h"
#include "ovgl/memory_allocator.h"
#include "platform/err_log_file.h"
#include "platform/text_format.h"

namespace {

using host::ReadLE32;

// Set by InstallBtlObjManager or CreateBattleMapManagers. It may be null, so the functions below
// that reach through it test it first and fall back to 0, -1, null or an empty point.
CBtlObjManager* s_manager = nullptr;

// The depth of a record pixel that shows nothing: behind everything.
constexpr uint32_t kEmptyRecordDepth = 0x00FFFFFFu;

// Returns null both without an allocator and when the allocation fails. The object is built with
// T(), so the default member values of the class apply.
template <class T> T* NewObject(ovgl::IMemoryAllocator* allocator)
{
    void* block = allocator != nullptr ? allocator->Alloc(sizeof(T), &ovgl::kProgramRecord) : nullptr;
    return block != nullptr ? new (block) T() : nullptr;
}

// Counterpart of NewObject. The destructor is virtual, so it can be run through the interface, and
// it has to run before the block goes back to the allocator.
void DestroyObject(IBtlFocusableObj* object, ovgl::IMemoryAllocator* allocator)
{
    if (object == nullptr) {
        return;
    }
    object->~IBtlFocusableObj();
    if (allocator != nullptr) {
        allocator->Free(object);
    }
}

int Scale(int v, int num, int den)
{
    // The product is formed in 64 bits because a coordinate times a picture size can pass 32 bits.
    // The division drops the fraction towards zero: Scale(100, 1920, 3072) is 62.5 and gives 62.
    return int(int64_t(v) * num / den);
}

// City maps make a record's sprite when it is first given a building picture.
CQorvuSprite* EnsureRecordSprite(CBtlObjManager& m, int record)
{
    // A lot keeps its first sprite, so giving it another building later only changes the picture.
    if (m.m_recordSprites[record] != nullptr) {
        return m.m_recordSprites[record];
    }
    CQorvuSprite* sprite = GetMapLooks().MakeSprite(m.m_allocator);
    if (sprite == nullptr) {
        LogLine("battle objects: no memory for a record sprite\n");
        return nullptr;
    }
    m.m_recordSprites[record] = sprite;
    // ReleaseSprites frees with this allocator, not with m_allocator, which may have been replaced
    // by the time the sprites go.
    m.m_spriteAllocator = m.m_allocator;
    return sprite;
}

// Fields whose fort looks keep their drawn height.
bool KeepsFortHeight(int mapIndex, int kind)
{
    // A true result spares the record the one-pixel lift that CreateObjects gives to fort looks 0
    // and 1. On field 8 this holds for kinds 2 to 4 but not for 5 to 7.
    const int f = GetFieldNumber(mapIndex);
    const int s = GetSpecialNumber(mapIndex);
    if (f == 1 || f == 2 || f == 7 || f == 9 || f == 10 || s == 1 || s == 3) {
        return true;
    }
    if (f == 8) {
        return kind < 5;
    }
    return false;
}

} // namespace

// Gives the index of the gate that CreateObjects marks as m_passGate. On field 15 that is the
// fourth gate, index 3. The default of -1 equals no gate index, so on other fields no gate is
// marked.
int PassGateOfField(int field)
{
    switch (field) {
    case 14:
        return 1;
    case 15:
        return 3;
    case 18:
        return 0;
    case 21:
        return 2;
    case 22:
        return 1;
    default:
        return -1;
    }
}

// The images of a bank, checked against the bank's size.
bool ParseImageBank(const std::vector<uint8_t>& bank, int secondCount, std::vector<BankImage>& first,
                    std::vector<BankImage>& second)
{
    // The bank starts with a 32-bit count of the first block, followed by the images of both
    // blocks back to back. An image is its width, its height and width * height * 4 bytes of
    // pixels. The size of the second block isn't stored, so the caller has to know it.
    if (bank.size() < 4) {
        return false;
    }
    const uint32_t firstCount = ReadLE32(bank.data());
    if (firstCount > 4096) {
        return false;
    }
    size_t at = 4;
    const uint64_t total = uint64_t(firstCount) + uint32_t(secondCount);
    for (uint64_t i = 0; i < total; ++i) {
        if (at + 8 > bank.size()) {
            // i counts through both blocks. Running out at i >= firstCount means that the first
            // block is complete, which is enough; running out earlier fails the whole bank.
            return i >= firstCount; // a short second block leaves its images out
        }
        const uint32_t w = ReadLE32(bank.data() + at);
        const uint32_t h = ReadLE32(bank.data() + at + 4);
        const uint64_t bytes = uint64_t(w) * h * 4;
        // The limits on w and h are tested before the sum on purpose: bytes could wrap for huge
        // sizes, and the short circuit keeps such a value out of the comparison. Within the limits
        // an image takes at most 64 MiB.
        if (w > 4096 || h > 4096 || at + 8 + bytes > bank.size()) {
            return false;
        }
        // The image points into the bank and owns nothing, so the bank must outlive both lists and
        // must not be resized while they are in use.
        const BankImage image{int(w), int(h), bank.data() + at + 8};
        (i < firstCount ? first : second).push_back(image);
        at += 8 + size_t(bytes);
    }
    return true;
}

// Rows are packed without padding and alpha sits in the top byte. x and y aren't checked here;
// callers keep them below the image's width and height.
uint32_t ImagePixel(const BankImage& image, int x, int y)
{
    return ReadLE32(image.pixels + (size_t(y) * image.width + x) * 4);
}

// Kinds outside these ranges, negative ones included, become scenery. CreateObjects makes no
// object for scenery and just shows its record.
RecordObject GetRecordObject(int kind)
{
    if (kind == 0 || kind == 1 || (kind >= 8 && kind <= 11)) {
        return RecordObject::Headquarters;
    }
    if (kind >= 2 && kind <= 7) {
        return RecordObject::Fort;
    }
    if (kind >= 22 && kind <= 33) {
        return RecordObject::Gate;
    }
    return RecordObject::Scenery;
}

// The look is the kind's position within its run. Kind 29 lies in the run 28 to 30 and gives 1.
// Headquarters give 0 or 1, forts and gates 0 to 2, so the result can index their look arrays
// directly. Scenery gives -1, and CreateObjects doesn't ask for its look.
int GetRecordLook(int kind)
{
    if (kind == 0 || kind == 1) {
        return kind;
    }
    if (kind == 8 || kind == 9) {
        return kind - 8;
    }
    if (kind == 10 || kind == 11) {
        return kind - 10;
    }
    if (kind >= 2 && kind <= 4) {
        return kind - 2;
    }
    if (kind >= 5 && kind <= 7) {
        return kind - 5;
    }
    if (kind >= 22 && kind <= 24) {
        return kind - 22;
    }
    if (kind >= 25 && kind <= 27) {
        return kind - 25;
    }
    if (kind >= 28 && kind <= 30) {
        return kind - 28;
    }
    if (kind >= 31 && kind <= 33) {
        return kind - 31;
    }
    return -1;
}

// Gate kinds 25 to 27 and 31 to 33 give 2; the runs 22 to 24 and 28 to 30 give 0. The three looks
// of a run share one orientation, so CreateObjects can take it from the gate's first record.
int GetGateRecordOrientation(int kind)
{
    return (kind >= 25 && kind <= 27) || (kind >= 31 && kind <= 33) ? 2 : 0;
}

CBtlObjManager* GetBtlObjManager()
{
    return s_manager;
}

// Changes the pointer and nothing else: a manager installed before isn't destroyed here. Passing
// null switches off the functions that go through it.
void InstallBtlObjManager(CBtlObjManager* manager)
{
    s_manager = manager;
}

// The order matters: gates and headquarters hold borrowed sprite pointers, and sprites show the
// surfaces, so users go before what they use.
CBtlObjManager::~CBtlObjManager()
{
    DeleteObjects();
    ReleaseSprites();
    FreeImages();
    FreeTownBuildingImages();
}

void CBtlObjManager::AttachSprites(int zoomLevel)
{
    // The flags are cleared even when the zoom level turns out to have no surface set. A caller
    // that wants the records shown as before must save the flags first, as SetObjectZoom does.
    std::memset(m_recordShown, 0, sizeof(m_recordShown));
    if (unsigned(zoomLevel) >= unsigned(kRecordSurfaceSets)) {
        return;
    }
    // The sprites live as long as the records; a change of zoom only gives them the other set.
    IMapLooks& looks = GetMapLooks();
    for (int k = 0; k < m_recordCount; ++k) {
        CQorvuSurface* surface = m_recordSurfaces[zoomLevel][k];
        // BuildImages leaves a null surface for a record whose picture couldn't be made. Such a
        // record gets no sprite here, and the rest carry on.
        if (surface == nullptr || surface->Width() <= 0 || surface->Height() <= 0) {
            continue;
        }
        // After a zoom change the sprite already exists and is reused. That keeps the pointers
        // held by gates and headquarters valid.
        if (m_recordSprites[k] == nullptr) {
            if (m_allocator == nullptr) {
                return;
            }
            m_recordSprites[k] = looks.MakeSprite(m_allocator);
            if (m_recordSprites[k] == nullptr) {
                LogLine("battle objects: no memory for a record sprite\n");
                return;
            }
            m_spriteAllocator = m_allocator;
        }
        CQorvuSprite* sprite = m_recordSprites[k];
        // Blended: the pictures are cut to their masks by their alpha.
        looks.SetPicture(sprite, surface, uint32_t(m_spritePriority), int32_t(BlitOp::Blend));
        looks.SetSourceRect(sprite, Rect{0, 0, surface->Width(), surface->Height()});
        // Sprites start hidden. ShowRecord, the objects or a restored flag bring them up later.
        looks.SetVisible(sprite, false);
        // Without a screen layer (no display) the sprite stays unlinked.
        looks.Link(sprite);
    }
}

void CBtlObjManager::ReleaseSprites()
{
    // Hides and unlinks the sprites before they are freed, so none is still linked when its memory
    // goes.
    ResetSprites();
    for (CQorvuSprite*& sprite : m_recordSprites) {
        if (sprite != nullptr) {
            GetMapLooks().FreeSprite(sprite, m_spriteAllocator);
            sprite = nullptr;
        }
    }
    m_spriteAllocator = nullptr;
}

// How far from the map picture's corner a record's picture may lie.
constexpr int32_t kMaxRecordPictureOffset = 1 << 16;

int CBtlObjManager::ParseRecords(const uint8_t* data, uint32_t size)
{
    // The count stays 0 until the last record has passed its checks. A file that fails halfway
    // therefore leaves the manager with no records, although some slots have been written.
    m_recordCount = 0;
    if (data == nullptr || size < kObjectRecordHeaderSize || std::memcmp(data, kBattleDataMagic, 4) != 0 ||
        std::memcmp(data + 4, kBattleDataTag1002, 4) != 0) {
        return 0;
    }
    const uint32_t n = ReadLE32(data + 8);
    if (n > uint32_t(kObjectRecordCapacity)) {
        return 0; // treated as holding no records
    }
    // The length needed is worked out in 64 bits, so the comparison can't wrap.
    if (size < kObjectRecordHeaderSize + uint64_t(n) * kObjectRecordSize) {
        return 0;
    }
    for (uint32_t k = 0; k < n; ++k) {
        const uint8_t* r = data + kObjectRecordHeaderSize + k * kObjectRecordSize;
        MapObjectRecord& record = m_records[k];
        // Only the listed offsets are read. The values at 24, 28, 36 and 44 of a record are passed
        // over, so width and height aren't next to each other.
        record.maskImage = int32_t(ReadLE32(r + 0));
        record.kind = int32_t(ReadLE32(r + 4));
        record.cellX = int32_t(ReadLE32(r + 8));
        record.cellY = int32_t(ReadLE32(r + 12));
        record.imageX = int32_t(ReadLE32(r + 16));
        record.imageY = int32_t(ReadLE32(r + 20));
        record.width = int32_t(ReadLE32(r + 32));
        record.height = int32_t(ReadLE32(r + 40));
        record.baseImage = int32_t(ReadLE32(r + 48));
        // Sizes beyond the picture are refused: they would make surfaces of any size.
        if (record.width < 0 || record.height < 0 || record.width > 4096 || record.height > 4096) {
            return 0;
        }
        // An object stands on the world's cells and its picture near the map's: anything else would
        // overflow the position and picture arithmetic of the objects made from it.
        if (record.cellX < 0 || record.cellX >= kWorldCellCount || record.cellY < 0 ||
            record.cellY >= kWorldCellCount || record.imageX < -kMaxRecordPictureOffset ||
            record.imageX > kMaxRecordPictureOffset || record.imageY < -kMaxRecordPictureOffset ||
            record.imageY > kMaxRecordPictureOffset) {
            char line[120];
            FormatTextBounded(line, int(sizeof(line)), "battle objects: record %d lies off the map (cell %d, %d)\n",
                              int(k), record.cellX, record.cellY);
            LogLine(line);
            return 0;
        }
    }
    m_recordCount = int(n);
    return 1;
}

void CBtlObjManager::ComputeReducedRecords(int pictureWidth)
{
    for (int k = 0; k < m_recordCount; ++k) {
        MapObjectRecord& r = m_records[k];
        if (!m_cityFlag) {
            // Both ratios equal 5/8. A record at imageX 400 with width 200 gets reducedX 250 and
            // reducedWidth 125.
            r.reducedX = Scale(r.imageX, 1920, 3072);
            r.reducedY = Scale(r.imageY, 1680, 2688);
            r.reducedWidth = Scale(r.width, 1920, 3072);
            r.reducedHeight = Scale(r.height, 1680, 2688);
        } else {
            const int w = pictureWidth < 1 ? 1 : pictureWidth;
            // A city rewrites the full-size values in place, from a 1920-wide picture to the
            // present width. With a width of 960, an imageX of 300 becomes 150. A second run would
            // scale again, so this must follow a fresh parse, as it does in ReadRecords. Height
            // uses the same ratio, which keeps the proportions.
            r.imageX = Scale(r.imageX, w, 1920);
            r.imageY = Scale(r.imageY, w, 1920);
            r.width = Scale(r.width, w, 1920);
            r.height = Scale(r.height, w, 1920);
            r.reducedX = r.imageX;
            r.reducedY = r.imageY;
            r.reducedWidth = r.width;
            r.reducedHeight = r.height;
        }
    }
}

// m_cityFlag and m_pictureWidth must be set before this call, because they decide how the parsed
// records are scaled. On failure the record count is 0.
int CBtlObjManager::ReadRecords(int mapIndex)
{
    m_recordCount = 0;
    const int id = GetMapResourceIds(mapIndex).objectRecords;
    std::vector<uint8_t> bytes;
    if (id < 0 || !ReadMapResource(id, bytes)) {
        return 0;
    }
    if (!ParseRecords(bytes.data(), uint32_t(bytes.size()))) {
        char line[80];
        FormatTextBounded(line, int(sizeof(line)), "battle objects: bad records in resource %d\n", id);
        LogLine(line);
        return 0;
    }
    ComputeReducedRecords(m_pictureWidth);
    return 1;
}

// Needs the records, m_mapIndex and m_cityFlag in place. Makes one surface per record and size by
// scaling the record's base image and cutting it with its mask. Returns 1 once the bank parses,
// even if some records end up without a surface.
int CBtlObjManager::BuildImages(ovgl::IMemoryAllocator* allocator)
{
    FreeImages();
    const int id = GetMapResourceIds(m_mapIndex).objectImages;
    std::vector<uint8_t> bank;
    if (id < 0 || !ReadUnpackedMapResource(id, bank)) {
        return 0;
    }
    std::vector<BankImage> first, second;
    // The bank doesn't say how long its second block is. It is one image per building in a city
    // and one per record on a battlefield.
    const int secondCount = m_cityFlag ? kTownBuildingCount : m_recordCount;
    if (!ParseImageBank(bank, secondCount, first, second)) {
        LogLine("battle objects: bad image bank\n");
        return 0;
    }
    // The reduced values of a city equal its full ones, so a second set would hold the same
    // pictures.
    const int levels = m_cityFlag ? 1 : 2;
    for (int p = 0; p < levels; ++p) {
        for (int k = 0; k < m_recordCount; ++k) {
            const MapObjectRecord& r = m_records[k];
            const int w = p == 0 ? r.width : r.reducedWidth;
            const int h = p == 0 ? r.height : r.reducedHeight;
            // The record's slot stays null, since FreeImages cleared it above. AttachSprites and
            // the hit test have to expect that.
            if (w <= 0 || h <= 0 || r.baseImage < 0 || size_t(r.baseImage) >= first.size()) {
                continue;
            }
            const BankImage& base = first[size_t(r.baseImage)];
            if (base.width <= 0 || base.height <= 0) {
                continue;
            }
            CQorvuSurface* surface = NewSurface(allocator);
            if (surface == nullptr || !surface->AllocPlanes(w, h, false, allocator)) {
                DeleteSurface(surface);
                continue;
            }
            // A mask number that is out of range, or a mask without pixels, leaves the base
            // picture uncut instead of dropping the record.
            const bool masked = r.maskImage >= 0 && r.maskImage < m_recordCount &&
                                size_t(r.maskImage) < second.size() && second[size_t(r.maskImage)].width > 0 &&
                                second[size_t(r.maskImage)].height > 0;
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    // Nearest-pixel scaling with integers. A base 10 wide drawn 4 wide takes
                    // columns 0, 2, 5 and 7. As x < w, the result stays below base.width.
                    uint32_t pixel = ImagePixel(base, x * base.width / w, y * base.height / h);
                    if (masked) {
                        const BankImage& mask = second[size_t(r.maskImage)];
                        // Where the mask's alpha is 0 the pixel loses its alpha but keeps its
                        // colour, so it vanishes when blended. Other mask values count as solid
                        // and leave the base's own alpha as it is.
                        if ((ImagePixel(mask, x * mask.width / w, y * mask.height / h) >> 24) == 0) {
                            pixel &= 0x00FFFFFFu;
                        }
                    }
                    surface->Pixels()[y * surface->Pitch() + x] = pixel;
                }
            }
            m_recordSurfaces[p][k] = surface;
        }
    }
    return 1;
}

// Uses the first block of the bank, one picture per building, scaled by the same ratio as the
// city's records so that a building fits its lot. Needs m_mapIndex and m_pictureWidth. Single
// failures leave a null slot, which PlaceTownBuildingImage ignores.
int CBtlObjManager::BuildTownBuildingImages(ovgl::IMemoryAllocator* allocator)
{
    FreeTownBuildingImages();
    const int id = GetMapResourceIds(m_mapIndex).objectImages;
    std::vector<uint8_t> bank;
    std::vector<BankImage> pictures, masks;
    if (allocator == nullptr || id < 0 || !ReadUnpackedMapResource(id, bank) ||
        !ParseImageBank(bank, kTownBuildingCount, pictures, masks)) {
        LogLine("battle objects: no building pictures for the city; its lots stay bare\n");
        return 0;
    }
    const int w0 = m_pictureWidth < 1 ? 1 : m_pictureWidth;
    for (int b = 0; b < kTownBuildingCount && size_t(b) < pictures.size(); ++b) {
        const BankImage& image = pictures[size_t(b)];
        const int w = Scale(image.width, w0, 1920);
        const int h = Scale(image.height, w0, 1920);
        if (w <= 0 || h <= 0) {
            continue;
        }
        CQorvuSurface* surface = NewSurface(allocator);
        if (surface == nullptr || !surface->AllocPlanes(w, h, false, allocator)) {
            DeleteSurface(surface);
            continue;
        }
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                surface->Pixels()[y * surface->Pitch() + x] =
                    ImagePixel(image, x * image.width / w, y * image.height / h);
            }
        }
        m_buildingSurfaces[b] = surface;
    }
    return 1;
}

// Sprites may show these surfaces directly, so release the sprites first. The slots are set to
// null, which makes a second call harmless.
void CBtlObjManager::FreeTownBuildingImages()
{
    for (CQorvuSurface*& surface : m_buildingSurfaces) {
        DeleteSurface(surface);
        surface = nullptr;
    }
}

void CBtlObjManager::FreeImages()
{
    FreeTownBuildingImages();
    // Walks the whole arrays rather than m_recordCount, because LoadObjectImagesOnly sets the
    // count back to 0 while the surfaces are still there.
    for (auto& set : m_recordSurfaces) {
        for (CQorvuSurface*& surface : set) {
            DeleteSurface(surface);
            surface = nullptr;
        }
    }
}

// Groups records by their order in the file: two headquarters records make one headquarters, three
// fort records one fort, three gate records one gate. The first record of a group creates the
// object and the rest add their looks. It must run after AttachSprites, which makes the sprites
// handed out here and clears the flags that ShowRecord sets.
int CBtlObjManager::CreateObjects()
{
    DeleteObjects();
    int hqSlot = 0, hqRecords = 0;
    int fortSlot = 0, fortRecords = 0;
    int gateRecords = 0;
    const int field = GetFieldNumber(m_mapIndex);
    for (int k = 0; k < m_recordCount; ++k) {
        MapObjectRecord& r = m_records[k];
        const CellPoint cell = {r.cellX, r.cellY};
        IBtlFocusableObj* object = nullptr;
        switch (GetRecordObject(r.kind)) {
        case RecordObject::Headquarters:
            // Headquarters records past the second pair are ignored and keep a null object.
            // Surplus forts and gates are treated the same way.
            if (hqSlot < 2) {
                if (m_loadOrderHeadquarters[hqSlot] == nullptr) {
                    CBtlObjHeadQuarters* hq = NewObject<CBtlObjHeadQuarters>(m_allocator);
                    if (hq != nullptr) {
                        hq->m_index = hqSlot;
                        hq->Place(cell);
                        m_loadOrderHeadquarters[hqSlot] = hq;
                        // m_created is the owning list. TickMapObjects and DeleteObjects go
                        // through it, while the typed arrays hold borrowed pointers.
                        m_created[m_createdCount++] = hq;
                    }
                }
                object = m_loadOrderHeadquarters[hqSlot];
                if (m_loadOrderHeadquarters[hqSlot] != nullptr) {
                    m_loadOrderHeadquarters[hqSlot]->SetLookSprite(GetRecordLook(r.kind), m_recordSprites[k]);
                }
                // The count advances even if the object couldn't be allocated, so later records
                // still fall into the right group.
                if (++hqRecords == 2) {
                    hqRecords = 0;
                    ++hqSlot;
                }
            }
            break;
        case RecordObject::Fort:
            if (fortSlot < kFortCapacity) {
                if (m_forts[fortSlot] == nullptr) {
                    CBtlObjFort* fort = NewObject<CBtlObjFort>(m_allocator);
                    if (fort != nullptr) {
                        // The rectangle is copied before the lifts below, so the fort keeps the
                        // record's unshifted picture position.
                        const int32_t rect[4] = {r.imageX, r.imageY, r.width, r.height};
                        fort->m_index = fortSlot;
                        fort->Place(cell, rect);
                        m_forts[fortSlot] = fort;
                        m_created[m_createdCount++] = fort;
                    }
                }
                if (m_forts[fortSlot] != nullptr) {
                    // A fort stores the record number, not the sprite pointer that headquarters
                    // and gates take.
                    m_forts[fortSlot]->SetLookSprite(GetRecordLook(r.kind), k);
                }
                const int look = GetRecordLook(r.kind);
                if ((look == 0 || look == 1) && !KeepsFortHeight(m_mapIndex, r.kind)) {
                    r.imageY -= 1;
                }
                if (r.kind >= 2 && r.kind <= 4) {
                    // The lifts change the record itself, so they rely on records freshly read by
                    // LoadBattleObjects. For a kind 2 record at imageY 100 that also took the
                    // one-pixel lift, imageY ends at 93. Its reducedY, worked out earlier as 62,
                    // ends at 60.
                    r.imageY -= 6;
                    r.reducedY -= 2;
                }
                object = m_forts[fortSlot];
                if (++fortRecords == 3) {
                    fortRecords = 0;
                    ++fortSlot;
                }
            }
            break;
        case RecordObject::Gate:
            if (m_gateCount < kGateCapacity) {
                if (m_gates[m_gateCount] == nullptr) {
                    CBtlObjDoor* gate = NewObject<CBtlObjDoor>(m_allocator);
                    if (gate != nullptr) {
                        gate->m_index = m_gateCount;
                        gate->Place(cell);
                        gate->m_orientation = GetGateRecordOrientation(r.kind);
                        // The comparison comes first and yields 1 or 0. m_gateCount is still this
                        // gate's own index, because it moves on only after the third record.
                        gate->m_passGate = PassGateOfField(field) == m_gateCount ? 1 : 0;
                        m_gates[m_gateCount] = gate;
                        m_created[m_createdCount++] = gate;
                    }
                }
                if (m_gates[m_gateCount] != nullptr) {
                    m_gates[m_gateCount]->m_looks[GetRecordLook(r.kind)] = m_recordSprites[k];
                }
                object = m_gates[m_gateCount];
                if (++gateRecords == 3) {
                    gateRecords = 0;
                    ++m_gateCount;
                }
            }
            break;
        case RecordObject::Scenery:
            ShowRecord(k, 1); // trees and the like stand for the whole battle
            break;
        }
        // Lets a hit on a picture lead to its object. The looks of one object all map to the same
        // pointer.
        m_recordObjects[k] = object;
    }
    // A gate with fewer than three records still counts.
    if (gateRecords != 0 && m_gateCount < kGateCapacity) {
        ++m_gateCount;
    }

    // Sides follow the place on the map picture, not the order in the file: the headquarters lower
    // in the picture, with the greater y, goes to side 0. With pa.y 300 and pb.y 900 the order
    // becomes {1, 0}, so the second one loaded is side 0. Equal heights keep the file order.
    CBtlObjHeadQuarters* a = m_loadOrderHeadquarters[0];
    CBtlObjHeadQuarters* b = m_loadOrderHeadquarters[1];
    int order[2] = {0, 1}; // load-order headquarters of side 0, side 1
    if (a != nullptr && b != nullptr) {
        const PicturePoint pa = WorldToPicture(2, 0, a->m_cellX * 50, a->m_cellY * 50);
        const PicturePoint pb = WorldToPicture(2, 0, b->m_cellX * 50, b->m_cellY * 50);
        if (pa.y < pb.y) {
            order[0] = 1;
            order[1] = 0;
        }
        // On this map the sides are the reverse of what the picture position gives.
        if (m_mapIndex == 36) {
            const int t = order[0];
            order[0] = order[1];
            order[1] = t;
        }
    }
    int facings[2];
    ReadHeadquartersFacings(m_mapIndex, facings);
    for (int side = 0; side < 2; ++side) {
        CBtlObjHeadQuarters* hq = m_loadOrderHeadquarters[order[side]];
        m_headquarters[side] = hq;
        if (hq != nullptr) {
            hq->SetSide(side);
            // The facings are stored in load order, so they are looked up through order[side].
            // Using side directly would swap them whenever the order is reversed.
            hq->PlaceGuardPoints(FacingDirection(facings[order[side]]));
        }
    }
    // In mode 0 the forts begin in the hands of side 1; in other modes nobody holds them. SetLook
    // then brings the picture in line with the side.
    const int fortSide = GetMapObjectFacts().mode == 0 ? 1 : kSideNobody;
    for (CBtlObjFort* fort : m_forts) {
        if (fort != nullptr) {
            fort->SetSide(fortSide);
            fort->SetLook(LookForSide(fortSide));
        }
    }
    for (CBtlObjDoor* gate : m_gates) {
        if (gate != nullptr) {
            gate->SetDefenderSide();
        }
    }
    // A failed allocation doesn't show in this result. LoadBattleObjects looks at m_headquarters
    // itself.
    return 1;
}

// Frees through m_allocator, so it must run before that member is replaced or cleared. The other
// arrays point at the same objects and are therefore wiped without freeing.
void CBtlObjManager::DeleteObjects()
{
    for (int i = 0; i < m_createdCount; ++i) {
        DestroyObject(m_created[i], m_allocator);
        m_created[i] = nullptr;
    }
    m_createdCount = 0;
    std::memset(m_recordObjects, 0, sizeof(m_recordObjects));
    std::memset(m_loadOrderHeadquarters, 0, sizeof(m_loadOrderHeadquarters));
    std::memset(m_forts, 0, sizeof(m_forts));
    std::memset(m_gates, 0, sizeof(m_gates));
    std::memset(m_headquarters, 0, sizeof(m_headquarters));
}

// A sprite's own visibility wins over the stored flag, which counts only for records without a
// sprite. IsMapObjectShown, by contrast, reads the flag alone.
int CBtlObjManager::IsRecordShown(int k) const
{
    if (k < 0 || k >= kObjectRecordCapacity) {
        return 0;
    }
    // Gates and camps show their looks through the sprites themselves.
    const CQorvuSprite* sprite = m_recordSprites[k];
    return sprite != nullptr ? (GetMapLooks().IsVisible(sprite) ? 1 : 0) : m_recordShown[k];
}

void CBtlObjManager::ShowRecord(int k, int shown)
{
    // The limit is the capacity, not the record count, so SetObjectZoom can restore the whole
    // array without asking how many slots are in use.
    if (k < 0 || k >= kObjectRecordCapacity) {
        return;
    }
    m_recordShown[k] = shown != 0 ? 1 : 0;
    if (CQorvuSprite* sprite = m_recordSprites[k]) {
        GetMapLooks().SetVisible(sprite, shown != 0);
    }
}

// Keeps the sprites alive, hidden and unlinked. AttachSprites links them again, and ReleaseSprites
// frees them.
void CBtlObjManager::ResetSprites()
{
    std::memset(m_recordShown, 0, sizeof(m_recordShown));
    for (CQorvuSprite* sprite : m_recordSprites) {
        if (sprite != nullptr) {
            GetMapLooks().SetVisible(sprite, false);
            GetMapLooks().Unlink(sprite);
        }
    }
}

void ReadHeadquartersFacings(int mapIndex, int out[2])
{
    // These defaults stay when the map has no entry, the resource is too short or a number is out
    // of range.
    out[0] = 2;
    out[1] = 6;
    const int entry = GetMapResourceIds(mapIndex).facingEntry;
    std::vector<uint8_t> bytes;
    if (entry < 0 || !ReadMapResource(kHeadquartersFacingResource, bytes) ||
        bytes.size() < (size_t(entry) + 1) * kFacingEntrySize) {
        return;
    }
    const int a = int32_t(ReadLE32(bytes.data() + entry * kFacingEntrySize));
    const int b = int32_t(ReadLE32(bytes.data() + entry * kFacingEntrySize + 4));
    // The set-up needs direction numbers 0..8.
    if (a >= 0 && a <= 8 && b >= 0 && b <= 8) {
        out[0] = a;
        out[1] = b;
    }
}

// Sets up a battlefield, or a city's records without objects. Returns 0 without a manager, or when
// a battlefield lacks records or one of its headquarters. After such a failure the partly loaded
// state stays until FreeBattleObjects or the next load clears it.
int LoadBattleObjects(int mapIndex, ovgl::IMemoryAllocator* allocator, int build)
{
    CBtlObjManager* m = s_manager;
    if (m == nullptr) {
        return 0;
    }
    // The old objects go while m_allocator is still the one they came from, and before the sprites
    // they point at.
    m->DeleteObjects();
    m->ReleaseSprites();
    m->m_mapIndex = mapIndex;
    m->m_zoomLevel = 0;
    m->m_spritePriority = 32;
    // Must be set before ReadRecords and BuildImages, which both branch on it.
    m->m_cityFlag = mapIndex >= kFirstCityMap ? 1 : 0;
    std::memset(m->m_recordMarks, 0, sizeof(m->m_recordMarks));
    m->m_allocator = allocator;
    const int read = m->ReadRecords(mapIndex);
    // With build at 0 no surfaces or sprites are made, but the records are still read and the
    // objects created, with null sprites as looks.
    if (build) {
        m->BuildImages(allocator);
        m->AttachSprites(m->m_zoomLevel);
    }
    if (!m->m_cityFlag) {
        m->CreateObjects();
    }
    std::memset(m->m_recordMarks, 0, sizeof(int32_t) * kObjectRecordCapacity);
    // A battlefield without its records or its two camps cannot be fought: the set-up fails.
    if (!m->m_cityFlag && (!read || m->m_headquarters[0] == nullptr || m->m_headquarters[1] == nullptr)) {
        LogLine("battle objects: the map has no records or lacks a headquarters\n");
        return 0;
    }
    return 1;
}

void FreeBattleObjects()
{
    CBtlObjManager* m = s_manager;
    if (m == nullptr) {
        return;
    }
    m->DeleteObjects();
    m->ReleaseSprites();
    m->FreeImages();
    m->m_mapIndex = -1;
    m->m_recordCount = 0;
    // CreateObjects counts on from this value and DeleteObjects leaves it alone, so it has to
    // return to 0 here before the next battlefield.
    m->m_gateCount = 0;
}

void TickMapObjects()
{
    CBtlObjManager* m = s_manager;
    if (m == nullptr) {
        return;
    }
    // Objects tick in the order in which their first records stand in the file.
    for (int i = 0; i < m->m_createdCount; ++i) {
        if (m->m_created[i] != nullptr) {
            m->m_created[i]->Tick();
        }
    }
}

// Record positions are relative to the view origin, so the sprites have to be moved again after
// the view scrolls. With hover at 0 the hovered record keeps its old value.
void PlaceRecordSprites(BattlePoint point, int hover)
{
    if (CBtlObjManager* m = s_manager) {
        for (int k = 0; k < m->m_recordCount; ++k) {
            if (CQorvuSprite* sprite = m->m_recordSprites[k]) {
                const BattlePoint p = GetRecordSpritePos(k);
                GetMapLooks().Move(sprite, p.x, p.y);
            }
        }
    }
    if (hover) {
        UpdateHoveredRecord(point);
    }
}

void SetObjectZoom(int zoomLevel)
{
    CBtlObjManager* m = s_manager;
    if (m == nullptr) {
        return;
    }
    for (int i = 0; i < m->m_createdCount; ++i) {
        // The list holds the plain interface, which has no zoom fields. The cast reaches them and
        // skips null entries.
        if (CBtlBaseObj* object = dynamic_cast<CBtlBaseObj*>(m->m_created[i])) {
            object->m_zoomLevel = zoomLevel;
            object->m_refresh = 1;
        }
    }
    // Calling with the present zoom level only marks the objects for refresh; the sprites stay as
    // they are.
    if (zoomLevel != m->m_zoomLevel) {
        uint8_t shown[kObjectRecordCapacity];
        for (int k = 0; k < kObjectRecordCapacity; ++k) {
            // Read before ResetSprites, which hides the sprites and clears the flags that this
            // answer comes from.
            shown[k] = uint8_t(m->IsRecordShown(k));
        }
        m->ResetSprites();
        m->m_zoomLevel = zoomLevel;
        m->AttachSprites(zoomLevel);
        // What showed before the switch shows again: camps and scenery have no tick that would.
        for (int k = 0; k < kObjectRecordCapacity; ++k) {
            m->ShowRecord(k, shown[k]);
        }
    }
}

// Takes screen coordinates and tests the record's box first, then the alpha of the picture pixel
// at that spot, so see-through parts don't count. Whether the record is shown isn't checked here;
// callers do that.
int HitTestRecord(int x, int y, const CBtlObjManager& manager, int k)
{
    if (k < 0 || k >= manager.m_recordCount) {
        return 0;
    }
    const MapObjectRecord& r = manager.m_records[k];
    const bool reduced = manager.m_zoomLevel == 1;
    const PicturePoint origin = GetViewOrigin();
    const int rx = (reduced ? r.reducedX : r.imageX) + origin.x;
    const int ry = (reduced ? r.reducedY : r.imageY) + origin.y;
    const int rw = reduced ? r.reducedWidth : r.width;
    const int rh = reduced ? r.reducedHeight : r.height;
    // The right and bottom edges count as inside. With rx 100 and rw 50, both x 100 and x 150
    // pass.
    if (x < rx || y < ry || x > rx + rw || y > ry + rh) {
        return 0;
    }
    // A record without a valid mask number can't be hit, though BuildImages still gives it a
    // picture.
    if (r.maskImage < 0 || r.maskImage >= manager.m_recordCount) {
        return 0;
    }
    // A city lot shows one of the shared building pictures through its sprite.
    const CQorvuSurface* surface = manager.m_recordSurfaces[reduced ? 1 : 0][k];
    if (manager.m_cityFlag && manager.m_recordSprites[k] != nullptr) {
        surface = GetMapLooks().GetPicture(manager.m_recordSprites[k]);
    }
    return (GetSurfacePixel(surface, x - rx, y - ry) >> 24) != 0 ? 1 : 0;
}

// rect is left, top, width and height. This is a cheap box test, and touching edges count as
// meeting: a rectangle from 10 to 30 meets a record that starts at 30.
int RectMeetsRecord(int k, const int32_t rect[4])
{
    const CBtlObjManager* m = s_manager;
    if (m == nullptr || k < 0 || k >= m->m_recordCount) {
        return 0;
    }
    const BattlePoint pos = GetRecordSpritePos(k);
    const BattlePoint size = GetRecordSpriteSize(k);
    return rect[0] <= pos.x + size.x && pos.x <= rect[0] + rect[2] && rect[1] <= pos.y + size.y &&
                   pos.y <= rect[1] + rect[3]
               ? 1
               : 0;
}

int FindRecordAt(BattlePoint screenPoint)
{
    const CBtlObjManager* m = s_manager;
    if (m == nullptr) {
        return -1;
    }
    // Where records overlap, the one with the lowest number wins. Hidden records, such as the
    // looks an object isn't showing, are passed over.
    for (int k = 0; k < m->m_recordCount; ++k) {
        if (m->IsRecordShown(k) && HitTestRecord(screenPoint.x, screenPoint.y, *m, k)) {
            return k;
        }
    }
    return -1;
}

void UpdateHoveredRecord(BattlePoint screenPoint)
{
    if (s_manager != nullptr) {
        s_manager->m_hoveredRecord = FindRecordAt(screenPoint);
    }
}

void ClearHoveredRecords()
{
    if (s_manager != nullptr) {
        s_manager->m_hoveredRecord = s_manager->m_secondRecord = s_manager->m_thirdRecord = -1;
    }
}

int GetHoveredRecord()
{
    return s_manager != nullptr ? s_manager->m_hoveredRecord : -1;
}

IBtlFocusableObj* GetHoveredObject()
{
    const CBtlObjManager* m = s_manager;
    if (m == nullptr || m->m_hoveredRecord < 0 || m->m_hoveredRecord >= m->m_recordCount) {
        return nullptr;
    }
    IBtlFocusableObj* object = m->m_recordObjects[m->m_hoveredRecord];
    // A gate can be pointed at only while it is closed; half open or open it counts as nothing
    // under the cursor. GetKind makes the static cast valid, since the door class is what returns
    // this kind.
    if (object != nullptr && object->GetKind() == kBtlObjGate &&
        static_cast<CBtlObjDoor*>(object)->m_state != CBtlObjDoor::kClosed) {
        return nullptr;
    }
    return object;
}

void CollectObjectsInRect(void (*add)(IBtlFocusableObj* object, void* context), void* context, const int32_t rect[4])
{
    const CBtlObjManager* m = s_manager;
    if (m == nullptr || add == nullptr) {
        return;
    }
    // The box test spares most records the pixel search. add runs once per record that was hit, so
    // an object with two shown records under the rectangle is reported twice.
    for (int k = 0; k < m->m_recordCount; ++k) {
        if (!m->IsRecordShown(k) || !RectMeetsRecord(k, rect)) {
            continue;
        }
        bool hit = false;
        // Samples the picture every 16 pixels and stops at the first hit. A rectangle 40 wide is
        // tried at offsets 0, 16 and 32. One of size 0 still tests its corner, so a plain click
        // works too.
        for (int y = rect[1]; y <= rect[1] + rect[3] && !hit; y += 16) {
            for (int x = rect[0]; x <= rect[0] + rect[2] && !hit; x += 16) {
                hit = HitTestRecord(x, y, *m, k) != 0;
            }
        }
        if (hit && m->m_recordObjects[k] != nullptr) {
            add(m->m_recordObjects[k], context);
        }
    }
}

// Later tests override earlier ones: a selected object beats a marked record, a mark beats the
// highlight, and the highlight beats the normal tint. The result is stored even without a sprite,
// so that a sprite made later can pick it up.
void UpdateRecordTints(int (*isSelected)(const IBtlFocusableObj* object, void* context), void* context)
{
    CBtlObjManager* m = s_manager;
    if (m == nullptr) {
        return;
    }
    for (int k = 0; k < m->m_recordCount; ++k) {
        const bool highlighted = k == m->m_hoveredRecord || k == m->m_secondRecord || k == m->m_thirdRecord;
        uint32_t tint = highlighted ? m->m_highlightTint : m->m_normalTint;
        if (m->m_recordMarks[k] != 0) {
            tint = 0x40202030u;
        }
        const IBtlFocusableObj* object = m->m_recordObjects[k];
        // A record without an object can't be selected this way; its highlight comes from the
        // three record numbers above.
        if (isSelected != nullptr && object != nullptr && isSelected(object, context)) {
            tint = 0x40808040u;
        }
        m->m_recordTints[k] = tint;
        if (CQorvuSprite* sprite = m->m_recordSprites[k]) {
            GetMapLooks().SetTint(sprite, tint);
        }
    }
}

// n is checked against the capacity, not the number of gates, so a valid index can still give
// null.
CBtlObjDoor* GetGateByIndex(int n)
{
    return s_manager != nullptr && n >= 0 && n < kGateCapacity ? s_manager->m_gates[n] : nullptr;
}

CBtlObjFort* GetFortByIndex(int n)
{
    return s_manager != nullptr && n >= 0 && n < kFortCapacity ? s_manager->m_forts[n] : nullptr;
}

int GetGateCount()
{
    return s_manager != nullptr ? s_manager->m_gateCount : 0;
}

// Returns the city's number counted from kFirstCityMap, or -1 without a manager. Missing records
// don't change the result; LoadMapObjects checks the count for that.
int LoadCityObjects(int mapIndex, ovgl::IMemoryAllocator* allocator)
{
    CBtlObjManager* m = s_manager;
    if (m == nullptr) {
        return -1;
    }
    m->ReleaseSprites();
    m->m_mapIndex = mapIndex;
    // Level 1 makes the position functions use the reduced values, which ComputeReducedRecords
    // sets equal to the full ones for a city.
    m->m_zoomLevel = 1;
    m->m_spritePriority = 32;
    m->m_cityFlag = 1;
    std::memset(m->m_recordMarks, 0, sizeof(m->m_recordMarks));
    m->m_allocator = allocator;
    m->ReadRecords(mapIndex);
    m->AttachSprites(1);
    // Maps 48 to 50 have a normal tint of their own. FreeCityObjects puts the usual one back, so
    // it doesn't carry over to the next map.
    m->m_normalTint = mapIndex >= 48 && mapIndex <= 50 ? 0x403A3D3Cu : 0x40404040u;
    return mapIndex - kFirstCityMap;
}

// The building pictures stay; ResetMapObjects frees them afterwards. m_allocator is cleared only
// once DeleteObjects has used it.
void FreeCityObjects()
{
    CBtlObjManager* m = s_manager;
    if (m == nullptr) {
        return;
    }
    m->DeleteObjects();
    m->ReleaseSprites();
    m->m_mapIndex = -1;
    m->m_recordCount = 0;
    m->m_allocator = nullptr;
    m->m_normalTint = 0x40404040u;
}

// Reads the records of map 52 under city rules just to build their surfaces. The surfaces stay
// until FreeObjectImagesOnly.
int LoadObjectImagesOnly(ovgl::IMemoryAllocator* allocator)
{
    CBtlObjManager* m = s_manager;
    if (m == nullptr) {
        return 0;
    }
    m->m_mapIndex = 52;
    m->m_cityFlag = 1;
    m->ReadRecords(52);
    const int ok = m->BuildImages(allocator);
    // Dropped on success and failure alike, so loops over the records find none while the surfaces
    // are kept.
    m->m_recordCount = 0;
    return ok;
}

void FreeObjectImagesOnly()
{
    if (s_manager != nullptr) {
        s_manager->FreeImages();
    }
}

BattlePoint GetRecordSpritePos(int record)
{
    const CBtlObjManager* m = s_manager;
    if (m == nullptr) {
        return {};
    }
    // A number out of range falls back to slot 0 instead of failing, so callers that need to know
    // must check the number themselves. GetRecordSpriteSize and GetMapObjectCell do the same.
    const MapObjectRecord& r = m->m_records[record >= 0 && record < kObjectRecordCapacity ? record : 0];
    const PicturePoint origin = GetViewOrigin();
    return m->m_zoomLevel == 1 ? BattlePoint{r.reducedX + origin.x, r.reducedY + origin.y}
                               : BattlePoint{r.imageX + origin.x, r.imageY + origin.y};
}

BattlePoint GetRecordSpriteSize(int record)
{
    const CBtlObjManager* m = s_manager;
    if (m == nullptr) {
        return {};
    }
    const MapObjectRecord& r = m->m_records[record >= 0 && record < kObjectRecordCapacity ? record : 0];
    return m->m_zoomLevel == 1 ? BattlePoint{r.reducedWidth, r.reducedHeight} : BattlePoint{r.width, r.height};
}

// Gives a lot its building in one of two ways: copied into the record's own picture when that has
// a depth plane, else by pointing the sprite at the shared surface. Bad numbers and buildings
// without a picture leave the lot unchanged.
void PlaceTownBuildingImage(int building, int record)
{
    CBtlObjManager* m = s_manager;
    if (m == nullptr || building < 0 || building >= kTownBuildingCount || record < 0 || record >= m->m_recordCount) {
        return;
    }
    CQorvuSurface* picture = m->m_buildingSurfaces[building];
    if (picture == nullptr || picture->Pixels() == nullptr) {
        return;
    }
    // A record with a picture and depth of its own takes a copy of the building, its depth moved to
    // the lot's place on the map.
    CQorvuSurface* own =
        m->m_recordSprites[record] != nullptr ? GetMapLooks().GetPicture(m->m_recordSprites[record]) : nullptr;
    // own != picture matters on repeated calls: the sprite may already show this shared surface,
    // which must not be copied onto itself.
    if (own != nullptr && own != picture && own->Pixels() != nullptr && own->DepthPlane() != nullptr) {
        const Rect whole{0, 0, own->Width(), own->Height()};
        BlitSurface(whole, Rect{0, 0, picture->Width(), picture->Height()}, own, picture, 255, 0x40404040u,
                    BlitFilter::None, BlitOp::Copy);
        GetMapLooks().SetSourceRect(m->m_recordSprites[record], whole);
        ShiftRecordDepth(record);
        return;
    }
    // The new sprite isn't linked here. UpdateMapObjects links it once the record is shown and has
    // a picture.
    CQorvuSprite* sprite = EnsureRecordSprite(*m, record);
    if (sprite == nullptr) {
        return;
    }
    // Otherwise the sprite shows the shared picture itself: twelve lots never need copies of their own.
    if (GetMapLooks().GetPicture(sprite) != picture) {
        // A sprite made here is born hidden; whether the lot shows is the record's shown flag, which
        // may have been set before its picture was chosen.
        GetMapLooks().SetPicture(sprite, picture, uint32_t(m->m_spritePriority), int32_t(BlitOp::Blend));
        GetMapLooks().SetVisible(sprite, m->m_recordShown[record] != 0);
        // A stored tint of 0 means none has been worked out since LoadMapObjects cleared them, so
        // the normal tint stands in until the next UpdateRecordTints.
        GetMapLooks().SetTint(sprite, m->m_recordTints[record] != 0 ? m->m_recordTints[record] : m->m_normalTint);
    }
    GetMapLooks().SetSourceRect(sprite, Rect{0, 0, picture->Width(), picture->Height()});
    const BattlePoint p = GetRecordSpritePos(record);
    GetMapLooks().Place(sprite, Rect{p.x, p.y, picture->Width(), picture->Height()});
}

// Moves the picture's depth values by the difference between the lot's depth cell and m_baseDepth.
// The shift adds to what is stored, so a second call on the same picture moves it again.
void ShiftRecordDepth(int record)
{
    CBtlObjManager* m = s_manager;
    if (m == nullptr || record < 0 || record >= m->m_recordCount || m->m_recordSprites[record] == nullptr) {
        return;
    }
    CQorvuSurface* surface = GetMapLooks().GetPicture(m->m_recordSprites[record]);
    if (surface == nullptr || surface->DepthPlane() == nullptr) {
        return;
    }
    const MapObjectRecord& r = m->m_records[record];
    const int32_t d = GetDepthCell(r.cellY, r.cellX) - m->m_baseDepth;
    uint32_t* depth = surface->DepthPlane();
    for (int y = 0; y < surface->Height(); ++y) {
        for (int x = 0; x < surface->Width(); ++x) {
            uint32_t& v = depth[y * surface->Pitch() + x];
            const uint32_t low = v & 0x00FFFFFFu;
            // Depth fills the low 24 bits, and the top byte is kept. With d = 5, 0x12000010
            // becomes 0x12000015; with d = -1 it becomes 0x1200000F, as unsigned wrapping and the
            // mask handle negative shifts. A depth of 0 marks an empty pixel, which goes behind
            // everything.
            v = low == 0 ? kEmptyRecordDepth : (v & 0xFF000000u) | ((low + uint32_t(d)) & 0x00FFFFFFu);
        }
    }
}

// Prepares a city; a battlefield index gives 0. The result is 1 even if the building pictures
// fail, in which case the lots stay bare.
int LoadMapObjects(int terrain, ovgl::IMemoryAllocator* allocator)
{
    CBtlObjManager* m = s_manager;
    if (m == nullptr || terrain < kFirstCityMap) {
        return 0;
    }
    m->FreeTownBuildingImages();
    LoadCityObjects(terrain, allocator);
    m->m_hoveredRecord = m->m_secondRecord = m->m_thirdRecord = -1;
    std::memset(m->m_recordTints, 0, sizeof(m->m_recordTints));
    if (m->m_recordCount == 0) {
        LogLine("battle objects: the city has no map objects\n");
        return 0;
    }
    // Comes after LoadCityObjects, which sets the m_mapIndex that the image bank is looked up by.
    m->BuildTownBuildingImages(allocator);
    return 1;
}

void ResetMapObjects()
{
    CBtlObjManager* m = s_manager;
    if (m == nullptr) {
        return;
    }
    FreeCityObjects(); // the sprites go before the pictures they show
    m->FreeTownBuildingImages();
    m->m_hoveredRecord = m->m_secondRecord = m->m_thirdRecord = -1;
    std::memset(m->m_recordTints, 0, sizeof(m->m_recordTints));
}

void UpdateMapObjects(BattlePoint point, int hover)
{
    CBtlObjManager* m = s_manager;
    if (m == nullptr) {
        return;
    }
    for (int k = 0; k < m->m_recordCount; ++k) {
        CQorvuSprite* sprite = m->m_recordSprites[k];
        if (sprite == nullptr) {
            continue;
        }
        // Links sprites that were made after loading or taken off by DetachMapObjects. Hidden
        // records and sprites without a picture stay unlinked.
        if (m->m_recordShown[k] != 0 && !GetMapLooks().IsLinked(sprite) &&
            GetMapLooks().GetPicture(sprite) != nullptr) {
            GetMapLooks().Link(sprite);
        }
        const BattlePoint p = GetRecordSpritePos(k);
        GetMapLooks().Move(sprite, p.x, p.y);
    }
    if (hover) {
        UpdateHoveredRecord(point);
    }
}

// Unlike ShowRecord, this stops at the record count. The flag is stored even without a sprite, and
// PlaceTownBuildingImage applies it when the sprite is made.
void ShowMapObject(int object, int shown)
{
    CBtlObjManager* m = s_manager;
    if (m == nullptr || object < 0 || object >= m->m_recordCount) {
        return;
    }
    m->m_recordShown[object] = shown != 0 ? 1 : 0;
    if (CQorvuSprite* sprite = m->m_recordSprites[object]) {
        GetMapLooks().SetVisible(sprite, shown != 0);
    }
}

void HideMapObjects()
{
    CBtlObjManager* m = s_manager;
    for (int k = 0; m != nullptr && k < m->m_recordCount; ++k) {
        ShowMapObject(k, 0);
    }
}

int IsMapObjectShown(int object)
{
    const CBtlObjManager* m = s_manager;
    return m != nullptr && object >= 0 && object < m->m_recordCount ? m->m_recordShown[object] : 0;
}

// Leaves the shown flags alone, so the next UpdateMapObjects links the shown records again.
void DetachMapObjects()
{
    CBtlObjManager* m = s_manager;
    for (int k = 0; m != nullptr && k < m->m_recordCount; ++k) {
        if (CQorvuSprite* sprite = m->m_recordSprites[k]) {
            GetMapLooks().Unlink(sprite);
        }
    }
}

// The building comes first and the record second.
void SetMapObjectVariant(int variant, int object)
{
    PlaceTownBuildingImage(variant, object);
}

// Takes y before x and swaps them for FindRecordAt. Returns the record number or -1.
int HitTestMapObjects(int y, int x)
{
    return FindRecordAt(BattlePoint{x, y});
}

int GetHoveredMapObject()
{
    return GetHoveredRecord();
}

// The number isn't checked. One that matches no record, such as -1, just leaves nothing
// highlighted in UpdateRecordTints.
void SetHighlightedMapObject(int object)
{
    if (s_manager != nullptr) {
        s_manager->m_secondRecord = object;
    }
}

void SetSelectedMapObject(int object)
{
    if (s_manager != nullptr) {
        s_manager->m_thirdRecord = object;
    }
}

int GetHighlightedMapObject()
{
    return s_manager != nullptr ? s_manager->m_secondRecord : -1;
}

int GetSelectedMapObject()
{
    return s_manager != nullptr ? s_manager->m_thirdRecord : -1;
}

void RetintMapObjects(int (*isSelected)(const IBtlFocusableObj* object, void* context), void* context)
{
    UpdateRecordTints(isSelected, context);
}

BattlePoint GetMapObjectPos(int object)
{
    return GetRecordSpritePos(object);
}

BattlePoint GetMapObjectSize(int object)
{
    return GetRecordSpriteSize(object);
}

// The point holds cell numbers, not a world or screen position.
BattlePoint GetMapObjectCell(int object)
{
    const CBtlObjManager* m = s_manager;
    if (m == nullptr) {
        return {};
    }
    const MapObjectRecord& r = m->m_records[object >= 0 && object < kObjectRecordCapacity ? object : 0];
    return BattlePoint{r.cellX, r.cellY};
}

int GetMapObjectCount()
{
    return s_manager != nullptr ? s_manager->m_recordCount : 0;
}

uint32_t GetMapObjectTint(int object)
{
    const CBtlObjManager* m = s_manager;
    return m != nullptr && object >= 0 && object < m->m_recordCount ? m->m_recordTints[object] : 0x40404040u;
}

// Makes only what is missing, so calling it again is harmless. If one allocation fails the other
// is still tried, and the result is 1 only when both the grid and the manager exist.
int CreateBattleMapManagers(ovgl::IMemoryAllocator* allocator)
{
    if (allocator == nullptr) {
        return 0;
    }
    if (GetBattleGrid() == nullptr) {
        if (void* block = allocator->Alloc(sizeof(BattleGrid), &ovgl::kProgramRecord)) {
            InstallBattleGrid(new (block) BattleGrid());
            ResetBattleGrid();
        } else {
            LogLine("battle grid: no memory at start-up\n");
        }
    }
    if (s_manager == nullptr) {
        if (void* block = allocator->Alloc(sizeof(CBtlObjManager), &ovgl::kProgramRecord)) {
            s_manager = new (block) CBtlObjManager();
        } else {
            LogLine("battle objects: no memory at start-up\n");
        }
    }
    return GetBattleGrid() != nullptr && s_manager != nullptr ? 1 : 0;
}
