/*
 * Keeps decoded face pictures in fixed pools of square surfaces, one pool for each of five size
 * kinds, and reuses the least recently used slot when a pool is full. GetFaceImage turns a face
 * number and size kind into an id, and GetFace finds the slot, reads the picture from an image
 * bank if it is not there yet, and lends out the slot's surface. Ids that are not faces go to the
 * base class. Use groups and one pinned id per kind steer reuse away from faces still needed. The
 * cache object, its slots and its nodes live in the image bank arena, which must outlast them.
 */
#include "ui/image/face_cache.h"

#include <cstring>
#include <new>

#include "blit/surface.h"
#include "host/bytes.h"
#include "ovgl/memory_allocator.h"
#include "platform/err_log_file.h"
#include "platform/file.h"
#include "ui/draw/draw_utils.h"
#include "ui/image/image_set_cache.h"

using host::ReadLE32;

namespace {

struct SizeKind {
    int32_t slots;
    int32_t side; // slot surfaces are side x side
};

// Indexed by size kind, like kKindBase. Kind 0 has 9 slots of 512 x 512, kind 3 has 512 slots of
// 32 x 32.
constexpr SizeKind kSizeKinds[kFaceSizeKinds] = {{9, 512}, {8, 128}, {40, 64}, {512, 32}, {9, 256}};
constexpr int32_t kKindBase[kFaceSizeKinds] = {0, 2000, 4000, 6000, 8000};
// This equals kind 4's base plus its face count, 8000 + 179, so the three constants must change
// together.
constexpr int32_t kFirstRepeatId = 8179; // ids from here repeat the five kinds
constexpr int32_t kKind4Faces = 179;

constexpr int kPlaceholderSet = 88;
constexpr int kLargePlaceholderImage = 1318;
constexpr int kSmallPlaceholderImage = 1317;
constexpr Size kLargePlaceholderSize{360, 512};
constexpr Size kSmallPlaceholderSize{90, 128};

constexpr char kPresenceFile[] = "KAODATA.QVU";
constexpr uint32_t kPresenceHeaderBytes = 12;

qorvuframebuffer* s_cache = nullptr;
bool s_cacheOwned = false; // from the bank arena (not a test's object)

struct FaceUseGroup {
    int32_t ids[kFaceUseGroupSize];
    int32_t active;
};
// Shared by whichever cache is installed. The ids start as 0, which is a valid face id, but
// inactive groups are skipped, so they protect nothing.
FaceUseGroup s_useGroups[kFaceUseGroups] = {};

ovgl::IMemoryAllocator* BankArena()
{
    return ovgl::GetMemoryArena(kImageBankArena);
}

// Ids from 8179 on repeat the five kinds' ranges.
int KindOf(int32_t id)
{
    if (id < 0 || id >= kFaceIdLimit) {
        return -1;
    }
    // Id 4100 is kind 2. Id 10679 becomes 10679 - 8179 = 2500, which is kind 1. Whatever remains
    // from 8000 up is kind 4.
    const int32_t r = id >= kFirstRepeatId ? id - kFirstRepeatId : id;
    return r < 8000 ? int(r / 2000) : 4;
}

// A placeholder surface drawn from one picture of set 88.
CQorvuSurface* MakePlaceholder(int image, Size size)
{
    CQorvuSurface* surface = NewSurface(BankArena());
    if (surface == nullptr) {
        return nullptr;
    }
    if (!surface->Create(size.w, size.h, BankArena())) {
        DeleteSurface(surface);
        return nullptr;
    }
    DrawImageFrame(image, image, &surface, Rect{0, 0, size.w, size.h}, 1, BankArena(), BlitOp::Copy);
    return surface;
}

} // namespace

int FaceSizeKind(int32_t id)
{
    return KindOf(id);
}

qorvuframebuffer::~qorvuframebuffer()
{
    for (FaceSizeKindRecord& kind : m_kinds) {
        for (int i = 0; i < kind.slotCount; ++i) {
            DeleteSurface(kind.slots[i].surface);
            // The slots were built with placement new in arena memory, so their destructors must
            // be called by hand before the block is freed.
            kind.slots[i].~FaceSlot();
        }
        if (kind.slots != nullptr) {
            BankArena()->Free(kind.slots);
        }
        if (kind.nodes != nullptr) {
            BankArena()->Free(kind.nodes);
        }
        // The emptied record has no slots, so nothing can be freed a second time through it.
        kind = FaceSizeKindRecord{};
    }
    for (CQorvuSurface*& placeholder : m_placeholders) {
        DeleteSurface(placeholder);
        placeholder = nullptr;
    }
}

// Returns 0 at the first allocation that fails and leaves what was built so far for the
// destructor. Missing placeholders or a missing presence file do not make it fail.
int qorvuframebuffer::InitFaceCache()
{
    if (LoadImageBanks() == 0) {
        return 0;
    }
    ovgl::IMemoryAllocator* arena = BankArena();
    for (int k = 0; k < kFaceSizeKinds; ++k) {
        FaceSizeKindRecord& kind = m_kinds[k];
        const int32_t count = kSizeKinds[k].slots;
        void* slots = arena->Alloc(sizeof(FaceSlot) * size_t(count), &ovgl::kProgramRecord);
        void* nodes = arena->Alloc(sizeof(FaceLruNode) * size_t(count), &ovgl::kProgramRecord);
        if (slots == nullptr || nodes == nullptr) {
            LogLine("face cache: no room for the slots\n");
            // Neither block has been stored in the record yet, so the destructor would not find
            // them and they must go back here.
            arena->Free(slots);
            arena->Free(nodes);
            return 0;
        }
        kind.slots = static_cast<FaceSlot*>(slots);
        kind.nodes = static_cast<FaceLruNode*>(nodes);
        for (int i = 0; i < count; ++i) {
            new (&kind.slots[i]) FaceSlot();
            new (&kind.nodes[i]) FaceLruNode();
        }
        // Set before the surfaces are made, so that after a failure below the destructor still
        // walks all slots of this kind.
        kind.slotCount = count;
        for (int i = 0; i < count; ++i) {
            CQorvuSurface* surface = NewSurface(arena);
            const int32_t side = kSizeKinds[k].side;
            if (surface == nullptr || !surface->AllocPlanes(side, side, false, arena)) {
                LogLine("face cache: no room for the slot surfaces\n");
                DeleteSurface(surface);
                return 0;
            }
            // Cleared at the slot's first use: most slots of a run never hold a face.
            kind.slots[i].surface = surface;
            kind.slots[i].clearPending = true;
        }
    }
    // The set is needed only while the two placeholders are drawn; they keep their own pixels
    // after its release.
    LoadImageSet(kPlaceholderSet);
    m_placeholders[0] = MakePlaceholder(kLargePlaceholderImage, kLargePlaceholderSize);
    m_placeholders[1] = MakePlaceholder(kSmallPlaceholderImage, kSmallPlaceholderSize);
    ReleaseImageSet(kPlaceholderSet);
    ReadFacePresence();
    return 1;
}

// Tries the edit folder first and then the data folder; a damaged file is logged and passed over
// like a missing one. When neither serves, every face counts as absent.
int qorvuframebuffer::ReadFacePresence()
{
    for (int folder : {kFolderEdit, kFolderData}) {
        CFile file;
        if (file.OpenRead(kPresenceFile, 0, folder) == 0) {
            continue;
        }
        const uint32_t size = file.GetSize();
        uint8_t bytes[kPresenceHeaderBytes + kFacePresenceBytes];
        uint32_t got = 0;
        const bool read = size >= sizeof bytes && file.Read(bytes, sizeof bytes, &got) != 0 && got == sizeof bytes;
        file.Close();
        // The header is the tag, the number of bytes after the 12-byte header, and a face count
        // that must cover all kFaceNumbers. The sum is done in 64 bits because a length near the
        // 32-bit limit would wrap round to a small value.
        if (!read || std::memcmp(bytes, "QVU.", 4) != 0 || uint64_t(ReadLE32(bytes + 4)) + 12 != size ||
            ReadLE32(bytes + 8) < uint32_t(kFaceNumbers)) {
            LogLine("face presence: KAODATA.QVU is damaged\n");
            continue;
        }
        std::memcpy(m_presence, bytes + kPresenceHeaderBytes, kFacePresenceBytes);
        return 1;
    }
    std::memset(m_presence, 0, sizeof m_presence);
    return 0;
}

// Unused entries hold -1 and cannot match, since decoded slots carry ids from 0 up.
bool qorvuframebuffer::IsFaceInUse(int32_t id) const
{
    for (const FaceUseGroup& group : s_useGroups) {
        if (group.active == 0) {
            continue;
        }
        for (int32_t used : group.ids) {
            if (used == id) {
                return true;
            }
        }
    }
    return false;
}

// Moves a slot to the most recent end of its kind's list: touching A in A, B, C gives B, C, A. A
// slot gets its node at its first touch and keeps it until FlushFaceCache, so nodeCount cannot
// pass slotCount.
void qorvuframebuffer::Touch(int k, FaceSlot* slot)
{
    FaceSizeKindRecord& kind = m_kinds[k];
    FaceLruNode* node = nullptr;
    for (int i = 0; i < kind.nodeCount; ++i) {
        if (kind.nodes[i].slot == slot) {
            node = &kind.nodes[i];
            break;
        }
    }
    if (node != nullptr) {
        if (node == kind.tail) {
            return;
        }
        // Unlink, then append below.
        if (node->previous != nullptr) {
            node->previous->next = node->next;
        } else {
            kind.head = node->next;
        }
        // The tail returned early above, so node->next is not null here.
        node->next->previous = node->previous;
    } else {
        if (kind.nodeCount >= kind.slotCount) {
            return; // every slot has its node: cannot happen
        }
        node = &kind.nodes[kind.nodeCount++];
        node->slot = slot;
    }
    node->previous = kind.tail;
    node->next = nullptr;
    if (kind.tail != nullptr) {
        kind.tail->next = node;
    } else {
        kind.head = node;
    }
    kind.tail = node;
}

// Picks a slot in three steps: the one already carrying the id, then the first without a decoded
// face, then the least recently used. The slot returned may still hold another face, so the caller
// must compare faceId before using its surface.
FaceSlot* qorvuframebuffer::FindOrAllocateSlot(int32_t id, int k)
{
    FaceSizeKindRecord& kind = m_kinds[k];
    for (int i = 0; i < kind.slotCount; ++i) {
        if (kind.slots[i].faceId == id) {
            Touch(k, &kind.slots[i]);
            return &kind.slots[i];
        }
    }
    // Faces on screen and the pinned face become the most recent, so the head is another one.
    for (int i = 0; i < kind.slotCount; ++i) {
        if (kind.slots[i].decoded != 0 && IsFaceInUse(kind.slots[i].faceId)) {
            Touch(k, &kind.slots[i]);
        }
    }
    for (int i = 0; i < kind.slotCount; ++i) {
        if (kind.pinnedId != -1 && kind.slots[i].faceId == kind.pinnedId) {
            Touch(k, &kind.slots[i]);
        }
    }
    for (int i = 0; i < kind.slotCount; ++i) {
        if (kind.slots[i].decoded == 0) {
            Touch(k, &kind.slots[i]);
            return &kind.slots[i];
        }
    }
    // With 8 decoded slots and 2 of them on screen, the head is the oldest of the other 6. If all
    // are in use, the one touched first is given up anyway.
    FaceSlot* slot = kind.head != nullptr ? kind.head->slot : &kind.slots[0];
    Touch(k, slot);
    return slot;
}

// For a face the outputs are written only on success. The surface belongs to the slot and gets
// another face's pixels when the slot is reused, so a caller that keeps it should protect the id
// through a use group or the pin.
int32_t qorvuframebuffer::GetFace(int32_t id, CQorvuSurface** surface, int32_t* sheetNumber, FaceRect* rect)
{
    if (!IsFaceId(id)) {
        return framebuffer::GetImage(uint32_t(id), surface, sheetNumber, rect, GetBankAllocator());
    }
    const int k = KindOf(id);
    if (k < 0 || m_kinds[k].slotCount == 0) {
        return kImageFailed;
    }
    // Kinds 0-3 take the special faces 800-803 from their group-2 bank; all else from group 1.
    const ImageBank* bank = nullptr;
    int picture = 0;
    const int32_t number = id % 2000;
    // Id 2801 is kind 1 with number 801, so it is picture 1 of the bank at kImageBankGroupSlots +
    // 1.
    if (k <= 3 && number >= 800 && number <= 803) {
        bank = &m_banks[kImageBankGroupSlots + k];
        picture = number - 800;
    } else {
        // The loop does not stop at a match, so when several banks contain the id, the last one
        // wins.
        for (int i = 0; i < kImageBankGroupSlots; ++i) {
            if (m_banks[i].resourceId >= 0 && BankContainsId(uint32_t(id), &m_banks[i]) != 0) {
                bank = &m_banks[i];
                picture = int(uint32_t(id) - m_banks[i].firstId);
            }
        }
    }
    FaceSlot* slot = FindOrAllocateSlot(id, k);
    if (slot->clearPending) {
        slot->surface->Clear();
        slot->clearPending = false;
    }
    // Both tests are needed: the slot may have been picked for reuse and still hold another face.
    if (slot->faceId == id && slot->decoded != 0) {
        *surface = slot->surface;
        *sheetNumber = 0;
        *rect = slot->rect;
        return kImageOk;
    }
    // Nothing has been written to the slot yet, so the face it held before stays valid.
    if (bank == nullptr) {
        return kImageFailed;
    }
    FaceRect place;
    if (ReadBankPicture(*bank, picture, slot->surface, &place) == 0) {
        // The slot may hold part of the picture now: it no longer holds its old face.
        if (slot->decoded != 0) {
            slot->faceId = kFaceSlotReleased;
            slot->decoded = 0;
            slot->rect = FaceRect{};
        }
        return kImageFailed;
    }
    // The slot takes the new id only after a complete read, so a failed read can never be found
    // later as this face.
    slot->faceId = id;
    slot->decoded = 1;
    slot->rect = place;
    *surface = slot->surface;
    *sheetNumber = 0;
    *rect = place;
    return kImageOk;
}

void qorvuframebuffer::ReleaseImage(uint32_t id)
{
    if (IsFaceId(int32_t(id))) {
        ReleaseFace(int32_t(id));
    } else {
        framebuffer::ReleaseImage(id);
    }
}

// Each kind has one pin and a new id replaces it. The face need not be loaded yet. An id outside
// the face range, -1 included, leaves the pins unchanged.
void qorvuframebuffer::SetPinnedFace(int32_t id)
{
    const int k = FaceSizeKind(id);
    if (k >= 0) {
        m_kinds[k].pinnedId = id;
    }
}

void qorvuframebuffer::ReleaseFace(int32_t id)
{
    const int k = FaceSizeKind(id);
    if (k < 0) {
        return;
    }
    FaceSizeKindRecord& kind = m_kinds[k];
    for (int i = 0; i < kind.slotCount; ++i) {
        if (kind.slots[i].faceId == id) {
            // The surface and its list node stay with the slot. With decoded at 0, the slot is
            // taken before any decoded one is given up.
            kind.slots[i].faceId = kFaceSlotReleased;
            kind.slots[i].decoded = 0;
            kind.slots[i].rect = FaceRect{};
        }
    }
}

void qorvuframebuffer::FlushFaceCache()
{
    for (FaceSizeKindRecord& kind : m_kinds) {
        for (int i = 0; i < kind.slotCount; ++i) {
            if (kind.slots[i].decoded != 0) {
                kind.slots[i].faceId = kFaceSlotReleased;
                kind.slots[i].decoded = 0;
                kind.slots[i].rect = FaceRect{};
            }
        }
        // Emptying the list hands the nodes out again from the first. The pinned id is kept.
        kind.head = nullptr;
        kind.tail = nullptr;
        kind.nodeCount = 0;
    }
}

int qorvuframebuffer::IsFacePresent(int faceNumber) const
{
    if (faceNumber < 0 || faceNumber >= kFaceNumbers) {
        return 0;
    }
    // The highest bit of a byte is its first face: face 10 is in byte 1, shifted right by 7 - 2 =
    // 5.
    return (m_presence[faceNumber / 8] >> (7 - faceNumber % 8)) & 1;
}

CQorvuSurface* qorvuframebuffer::GetFacePlaceholder(int which) const
{
    return which == 0 || which == 1 ? m_placeholders[which] : nullptr;
}

// Overwrites s_cache without releasing an earlier cache, so ResetFaceCache must come first.
qorvuframebuffer* CreateFaceCache()
{
    ovgl::IMemoryAllocator* arena = BankArena();
    void* block = arena != nullptr ? arena->Alloc(sizeof(qorvuframebuffer), &ovgl::kProgramRecord) : nullptr;
    if (block == nullptr) {
        LogLine("face cache: cannot be allocated\n");
        s_cache = nullptr;
        return nullptr;
    }
    s_cache = new (block) qorvuframebuffer();
    s_cacheOwned = true;
    // After a failed initialisation the caller gets null, but the object stays in s_cache as
    // owned, so that ResetFaceCache can free what it had built.
    return s_cache->InitFaceCache() != 0 ? s_cache : nullptr;
}

qorvuframebuffer* GetFaceCache()
{
    return s_cache;
}

void ResetFaceCache()
{
    if (s_cache != nullptr && s_cacheOwned) {
        // Placement new in the arena has no matching delete, so the destructor and the free are
        // separate. The destructor frees into the same arena and must run first.
        s_cache->~qorvuframebuffer();
        BankArena()->Free(s_cache);
    }
    s_cache = nullptr;
    s_cacheOwned = false;
    ClearFaceUseGroups();
}

// The installed object stays the caller's: s_cacheOwned is false after the reset, so a later reset
// only forgets it. The use groups are cleared too.
void UseFaceCache(qorvuframebuffer* cache)
{
    ResetFaceCache();
    s_cache = cache;
}

int32_t GetFaceImage(int faceNumber, int sizeKind, qorvuframebuffer* cache, CQorvuSurface** surface,
                     int32_t* sheetNumber, FaceRect* rect)
{
    if (cache == nullptr) {
        return kImageFailed;
    }
    // Face 42 of kind 1 becomes id 2042. An unknown size kind falls back to kind 0.
    const int32_t base = sizeKind >= 0 && sizeKind < kFaceSizeKinds ? kKindBase[sizeKind] : 0;
    // Kind 4 has faces 0-178 only; a higher number would land in the repeated ranges.
    if (sizeKind == 4 && faceNumber >= kKind4Faces) {
        return kImageFailed;
    }
    return cache->GetFace(faceNumber + base, surface, sheetNumber, rect);
}

int IsFacePresent(int faceNumber, qorvuframebuffer* cache)
{
    return cache != nullptr ? cache->IsFacePresent(faceNumber) : 0;
}

CQorvuSurface* GetFacePlaceholder(int which, qorvuframebuffer* cache)
{
    return cache != nullptr ? cache->GetFacePlaceholder(which) : nullptr;
}

void FlushFaceCache(qorvuframebuffer* cache)
{
    if (cache != nullptr) {
        cache->FlushFaceCache();
    }
}

void ReleaseFace(qorvuframebuffer* cache, int32_t id)
{
    if (cache != nullptr) {
        cache->ReleaseFace(id);
    }
}

// Replaces the whole group: missing entries become -1 and ids beyond kFaceUseGroupSize are
// dropped. The ids are copied, so the caller's array may go away afterwards.
void SetFaceUseGroup(int group, const int32_t* ids, int count, int active)
{
    if (group < 0 || group >= kFaceUseGroups) {
        return;
    }
    FaceUseGroup& g = s_useGroups[group];
    for (int i = 0; i < kFaceUseGroupSize; ++i) {
        g.ids[i] = ids != nullptr && i < count ? ids[i] : -1;
    }
    g.active = active;
}

void ClearFaceUseGroups()
{
    for (int g = 0; g < kFaceUseGroups; ++g) {
        SetFaceUseGroup(g, nullptr, 0, 0);
    }
}
