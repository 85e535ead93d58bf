/*
 * Hands out user-plate pictures from six image banks, decoding a bank's container when one of its
 * pictures is asked for. CreateOnlineFrameBuffer reads the banks' id tables and must run before
 * pictures are taken. A request turns number and kind into a global id, finds the bank holding it
 * and returns that bank's surface array with an index and a rectangle. A bank keeps one decoded
 * container at a time and owns its surfaces, so a borrowed surface is good until that bank is
 * released or loads another container.
 */
#include "online/scenes/online_frame_buffer.h"

#include <new>

#include "blit/surface.h"
#include "ovgl/memory_allocator.h"
#include "ovgl/system.h"
#include "platform/err_log_file.h"
#include "platform/resources/frame_picture.h"
#include "platform/resources/gt4v_reader.h"
#include "platform/resources/resource_streams.h"

namespace {

constexpr int kOnlineMemoryArena = 13;
constexpr int kMadePictureSize = 144;
// loadedEntry holds the data offset of the container the bank's array came from; the made picture
// has none.
constexpr uint32_t kMadeContainer = 0xFFFFFFFEu;

// clang-format off
constexpr OnlineImageBankDesc kBanks[kOnlineImageBankCount] = {
    {391, 0, 62, 0}, {390, 63, 214, 1}, {392, 215, 217, 2}, {393, 218, 226, 3}, {394, 227, 256, 4},
    {395, 257, 260, 5},
};
// clang-format on

COnlineFrameBuffer* s_current = nullptr;
bool s_bankSetLoaded = false;

// Asked again when the buffer is freed, so the answer must not change between creating and
// destroying it, or the block would go back to the wrong allocator.
ovgl::IMemoryAllocator* OnlineArena()
{
    if (ovgl::GetMemoryArenaBlock(kOnlineMemoryArena) != nullptr) {
        return ovgl::GetMemoryArena(kOnlineMemoryArena);
    }
    return ovgl::GetRootAllocator();
}

// The id ranges in kBanks do not overlap, so the first match is the right one. Banks that are null
// or have a negative resourceId are passed over.
ImageBank* FindBank(ImageBank* const* banks, uint32_t id)
{
    for (int n = 0; n < kOnlineImageBankCount; ++n) {
        if (banks[n] != nullptr && banks[n]->resourceId >= 0 && BankContainsId(id, banks[n]) != 0) {
            return banks[n];
        }
    }
    return nullptr;
}

// The made picture is one surface of its own, not an array from the decoder.
void FreeBankSurfaces(ImageBank& bank)
{
    // loadedEntry tells which kind of ownership applies, so it has to be read before it is reset
    // below.
    if (bank.sheets != nullptr && uint32_t(bank.loadedEntry) == kMadeContainer) {
        DeleteSurface(bank.sheets);
        bank.sheets = nullptr;
        bank.sheetCount = 0;
    } else {
        FreeSurfaceArray(&bank.sheets, &bank.sheetCount);
    }
    bank.loaded = 0;
    bank.loadedEntry = -1;
}

} // namespace

const OnlineImageBankDesc* GetOnlineImageBankTable()
{
    return kBanks;
}

// Number 4 of kind 3 gives 218 + 4 = 222. The number is not checked against the bank's range:
// number 3 of kind 2 gives 218, which already belongs to kind 3.
int OnlineImageIdForKind(int number, int kind)
{
    if (kind < 1 || kind >= kOnlineImageBankCount) {
        return number;
    }
    return number + int(kBanks[kind].firstId);
}

namespace ofb {

onlineFramebuffer::onlineFramebuffer()
{
    for (ImageBank*& bank : m_banks) {
        bank = new (std::nothrow) ImageBank;
        if (bank != nullptr) {
            ResetImageBank(bank);
        }
    }
}

onlineFramebuffer::~onlineFramebuffer()
{
    // The surfaces go first, because the pointers to them live in the banks deleted next.
    UnloadBanks();
    for (ImageBank*& bank : m_banks) {
        delete bank;
        bank = nullptr;
    }
}

int onlineFramebuffer::LoadBankHeader(int n, const OnlineImageBankDesc& desc)
{
    if (n < 0 || n >= kOnlineImageBankCount || m_banks[n] == nullptr) {
        return 0;
    }
    return ReadImageBankTables(m_banks[n], desc.resourceId, desc.firstId, desc.lastId);
}

// Drops the decoded surfaces but leaves the banks and their tables, so GetImage can decode them
// again later.
void onlineFramebuffer::UnloadBanks()
{
    for (ImageBank* bank : m_banks) {
        if (bank != nullptr && bank->loaded != 0) {
            FreeBankSurfaces(*bank);
        }
    }
}

// Looks up the entry, reuses the bank's array if it came from the same container, and otherwise
// frees that array and draws or decodes the new one. kImageOk can come with a null array when
// decoding failed, so callers need to test both.
int32_t onlineFramebuffer::GetImage(uint32_t id, CQorvuSurface** surfaces, int32_t* index, FaceRect* rect,
                                    ovgl::IMemoryAllocator* allocator)
{
    *surfaces = nullptr;
    ImageBank* bank = FindBank(m_banks, id);
    if (bank == nullptr) {
        return kImageFailed;
    }
    const bool made = id == kOnlineMadePictureId;
    // The made picture takes entry 0's place and size.
    const int k = made ? 0 : int(id - bank->firstId);
    uint32_t offset = 0, sheet = 0;
    FaceRect place;
    const bool hasEntry = GetBankEntry(*bank, k, &offset, &place, &sheet);
    if (!hasEntry && !made) {
        return kImageFailed;
    }
    *index = hasEntry ? int32_t(sheet) : 0;
    *rect = made ? FaceRect{place.left, place.top, kMadePictureSize, kMadePictureSize} : place;
    // Entries of a bank share one container or have one each: a loaded array serves the entries of
    // its own container, another entry's container is read in its place.
    const uint32_t container = made ? kMadeContainer : offset;
    if (bank->loaded != 0 && uint32_t(bank->loadedEntry) == container) {
        *surfaces = bank->sheets;
        return kImageOk;
    }
    // From here on, surfaces handed out earlier from this bank are gone, even if loading the new
    // container fails.
    if (bank->loaded != 0) {
        FreeBankSurfaces(*bank);
    }
    if (made) {
        CQorvuSurface* picture = nullptr;
        const FrameRect size{0, 0, kMadePictureSize, kMadePictureSize};
        if (DrawNineSlicePicture(&picture, kOnlineMadePictureResource, size, allocator, 0) == 0 || picture == nullptr) {
            // A failed draw may still have made a surface, which no bank owns yet.
            if (picture != nullptr) {
                DeleteSurface(picture);
            }
            return kImageFailed;
        }
        bank->sheets = picture;
        bank->sheetCount = 1;
        bank->loaded = 1;
        bank->loadedEntry = int32_t(kMadeContainer);
        *surfaces = picture;
        return kImageOk;
    }
    CResManFileInputStream stream;
    if (stream.Open(bank->resourceId) == 0) {
        return kImageFailed;
    }
    // Offsets come from the file: one past its end would read other bytes.
    if (offset > stream.GetFile().GetSize()) {
        LogLine("online frame buffer: a picture lies outside its bank\n");
        return kImageFailed;
    }
    stream.SeekTo(offset);
    if (LoadGt4vSurfaces(&stream, &bank->sheets, &bank->sheetCount, allocator) == 0) {
        bank->sheets = nullptr;
        bank->sheetCount = 0;
    }
    // A container that does not decode still counts as loaded; callers test the array.
    bank->loaded = 1;
    bank->loadedEntry = int32_t(container);
    // The sheet number comes from the bank's table and the count from the decoded container, so
    // the two are compared before the index is handed out.
    if (bank->sheets != nullptr && (*index < 0 || *index >= bank->sheetCount)) {
        LogLine("online frame buffer: a rectangle names a missing surface\n");
        *surfaces = nullptr;
        return kImageOk;
    }
    *surfaces = bank->sheets;
    return kImageOk;
}

// Frees the whole bank's surfaces, not just the picture named by id: releasing 257 also drops what
// was loaded for 258.
void onlineFramebuffer::Release(uint32_t id)
{
    ImageBank* bank = FindBank(m_banks, id);
    if (bank != nullptr && bank->loaded != 0) {
        FreeBankSurfaces(*bank);
    }
}

} // namespace ofb

int32_t COnlineFrameBuffer::GetImageFromArena(uint32_t id, CQorvuSurface** surfaces, int32_t* index, FaceRect* rect)
{
    return GetImage(id, surfaces, index, rect, OnlineArena());
}

void COnlineFrameBuffer::ReleaseByKind(int number, int kind)
{
    Release(uint32_t(OnlineImageIdForKind(number, kind)));
}

// Makes the single buffer and reads the six table headers, going on after a failed one. A failed
// header gives null here, but the buffer stays current and the set counts as loaded until
// DestroyOnlineFrameBuffer runs.
COnlineFrameBuffer* CreateOnlineFrameBuffer()
{
    if (s_bankSetLoaded) {
        return nullptr;
    }
    ovgl::IMemoryAllocator* arena = OnlineArena();
    void* block = arena->AllocAligned(sizeof(COnlineFrameBuffer), alignof(COnlineFrameBuffer), &ovgl::kProgramRecord);
    s_current = block != nullptr ? new (block) COnlineFrameBuffer() : nullptr;
    if (s_current == nullptr) {
        return nullptr;
    }
    s_bankSetLoaded = true;
    int loaded = 1;
    for (int n = 0; n < kOnlineImageBankCount; ++n) {
        if (s_current->LoadBankHeader(n, kBanks[n]) == 0) {
            loaded = 0;
        }
    }
    return loaded != 0 ? s_current : nullptr;
}

void DestroyOnlineFrameBuffer()
{
    if (s_current != nullptr) {
        ovgl::IMemoryAllocator* arena = OnlineArena();
        // Placement new built the object in an arena block, so the destructor is called by hand,
        // before the memory is returned.
        s_current->~COnlineFrameBuffer();
        arena->Free(s_current);
        s_current = nullptr;
    }
    s_bankSetLoaded = false;
}

COnlineFrameBuffer* GetOnlineFrameBuffer()
{
    return s_current;
}

int32_t GetOnlineImageByKind(COnlineFrameBuffer* buffer, FaceRect* rect, int number, int kind, CQorvuSurface** surfaces,
                             int32_t* index)
{
    if (buffer == nullptr) {
        *surfaces = nullptr;
        return kImageFailed;
    }
    return buffer->GetImageFromArena(uint32_t(OnlineImageIdForKind(number, kind)), surfaces, index, rect);
}

// Returns a surface inside the bank's own array: the caller must not delete it and should be done
// with it before GiveBackOnlinePicture. The edges become a position and size, so 10, 20, 74, 84
// turns into 10, 20, 64, 64.
CQorvuSurface* TakeOnlinePicture(int pictureId, int category, Rect* rect)
{
    CQorvuSurface* surfaces = nullptr;
    int32_t index = 0;
    FaceRect place;
    if (GetOnlineImageByKind(GetOnlineFrameBuffer(), &place, pictureId, category, &surfaces, &index) != kImageOk ||
        surfaces == nullptr) {
        return nullptr;
    }
    *rect = Rect{place.left, place.top, place.right - place.left, place.bottom - place.top};
    return &surfaces[index];
}

void GiveBackOnlinePicture(int pictureId, int category)
{
    if (COnlineFrameBuffer* buffer = GetOnlineFrameBuffer()) {
        buffer->ReleaseByKind(pictureId, category);
    }
}
