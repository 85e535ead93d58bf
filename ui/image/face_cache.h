#pragma once

#include <cstdint>

#include "ui/image/image_bank.h"

class CQorvuSurface;

constexpr int kFaceSizeKinds = 5;
constexpr int32_t kFaceIdLimit = 16358; // ids below are faces, the rest plain bank images
constexpr int32_t kFaceSlotNeverUsed = 0x7FFFFFFF;
constexpr int32_t kFaceSlotReleased = -1;
constexpr int kFaceNumbers = 2000;
constexpr int kFacePresenceBytes = 250;
constexpr int kFaceUseGroups = 3;
constexpr int kFaceUseGroupSize = 11;

struct FaceSlot {
    int32_t faceId = kFaceSlotNeverUsed;
    CQorvuSurface* surface = nullptr;
    int32_t decoded = 0;
    FaceRect rect;
    bool clearPending = false; // the surface is cleared when the slot is first used
};

struct FaceLruNode {
    FaceSlot* slot = nullptr;
    FaceLruNode* previous = nullptr;
    FaceLruNode* next = nullptr;
};

struct FaceSizeKindRecord {
    FaceSlot* slots = nullptr;
    int32_t slotCount = 0;
    int32_t pinnedId = -1; // none
    FaceLruNode* nodes = nullptr;
    FaceLruNode* head = nullptr; // least recently used
    FaceLruNode* tail = nullptr; // most recently used
    int32_t nodeCount = 0;
};

// The face portraits: per size kind a fixed set of ready surfaces, a face decoded into the least
// recently used one on demand.
class qorvuframebuffer : public framebuffer {
public:
    qorvuframebuffer() = default;
    ~qorvuframebuffer() override;

    void ReleaseImage(uint32_t id) override;
    // The slot surface (sheet number 0) and the face's rectangle; plain ids go to the banks.
    virtual int32_t GetFace(int32_t id, CQorvuSurface** surface, int32_t* sheetNumber, FaceRect* rect);
    // Kept in the cache in preference to the other faces of its kind.
    virtual void SetPinnedFace(int32_t id);

    int InitFaceCache();
    void ReleaseFace(int32_t id);
    void FlushFaceCache();
    int IsFacePresent(int faceNumber) const;
    // 0 large, 1 small; null otherwise.
    CQorvuSurface* GetFacePlaceholder(int which) const;
    // Reads "KAODATA.QVU" from the edit folder, then the data folder; 1 when one passed.
    int ReadFacePresence();

    const FaceSizeKindRecord& GetSizeKind(int kind) const { return m_kinds[kind]; }
    const uint8_t* GetPresence() const { return m_presence; }

private:
    FaceSlot* FindOrAllocateSlot(int32_t id, int kind);
    void Touch(int kind, FaceSlot* slot);
    bool IsFaceInUse(int32_t id) const;

    FaceSizeKindRecord m_kinds[kFaceSizeKinds];
    uint8_t m_presence[kFacePresenceBytes] = {};
    CQorvuSurface* m_placeholders[2] = {};
};

// Start-up: the cache from the bank arena, kept as the global face cache; null when it cannot be
// made or set up (the global then keeps the object).
qorvuframebuffer* CreateFaceCache();
qorvuframebuffer* GetFaceCache();
// Tests: destroys the global cache and frees its memory (a caller's cache is only forgotten).
void ResetFaceCache();
// Tests: the global cache is the caller's object, which the caller keeps.
void UseFaceCache(qorvuframebuffer* cache);

// Face number + 2000 x kind (kinds 0-3), + 8000 (kind 4).
int32_t GetFaceImage(int faceNumber, int sizeKind, qorvuframebuffer* cache, CQorvuSurface** surface,
                     int32_t* sheetNumber, FaceRect* rect);
int IsFacePresent(int faceNumber, qorvuframebuffer* cache);
CQorvuSurface* GetFacePlaceholder(int which, qorvuframebuffer* cache);
void FlushFaceCache(qorvuframebuffer* cache);
void ReleaseFace(qorvuframebuffer* cache, int32_t id);
// 0..4, -1 for plain image ids.
int FaceSizeKind(int32_t id);
inline bool IsFaceId(int32_t id)
{
    return id < kFaceIdLimit;
}

// The faces shown by the open screens: a face listed in an active group keeps its slot.
void SetFaceUseGroup(int group, const int32_t* ids, int count, int active);
void ClearFaceUseGroups();
