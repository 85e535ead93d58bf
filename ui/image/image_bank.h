#pragma once

#include <cstdint>

class CQorvuSurface;

namespace ovgl {
class IMemoryAllocator;
}

// Results of the image and face lookups.
constexpr int32_t kImageOk = 0;
constexpr int32_t kImageFailed = int32_t(0x80004005u);

constexpr int kImageBankEntries = 2000; // per table
constexpr int kImageBankCount = 9;      // group 1: banks 0-4, group 2: banks 5-8
constexpr int kImageBankGroupSlots = 5;
// The arena of the banks, the face cache and its slots.
constexpr int kImageBankArena = 10;

// A rectangle as the banks and the face cache report it.
struct FaceRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

// One bank: a 'LINK' archive resource of one-image containers (table 1) and their rectangles
// (table 2), entry k for picture k.
struct ImageBank {
    int32_t resourceId;
    uint8_t header[32];
    uint32_t firstId;
    uint32_t lastId;
    uint8_t table1[kImageBankEntries][8];
    CQorvuSurface* sheets;
    int32_t sheetCount;
    uint8_t table2[kImageBankEntries][12];
    int32_t loaded;
    // Entries read into the tables, and which entry the sheets hold (-1 none).
    int32_t table1Count;
    int32_t table2Count;
    int32_t loadedEntry;
};

// One row of the fixed bank table: which resource serves which id range.
struct ImageBankDescriptor {
    int32_t resourceId;
    uint32_t firstId;
    uint32_t lastId;
    int32_t flag;
};

void ResetImageBank(ImageBank* bank);
// Reads a bank resource's header and tables into *bank for the id range; the bank is left as it was,
// with one log line and 0, when the resource is missing, short, not a LINK archive or has a table of
// more than 2000 entries.
int ReadImageBankTables(ImageBank* bank, int32_t resourceId, uint32_t firstId, uint32_t lastId);
void UnloadImageBank(ImageBank* bank);
// firstId <= id <= lastId, unsigned.
int BankContainsId(uint32_t id, const ImageBank* bank);
void SetBankDescriptor(ImageBankDescriptor* descriptor, int32_t resourceId, uint32_t firstId, uint32_t lastId);
// The nine banks, in load order.
const ImageBankDescriptor* GetImageBankTable();

// Picture k's container offset in its bank and its rectangle; false when the bank has no entry k.
bool GetBankEntry(const ImageBank& bank, int k, uint32_t* offset, FaceRect* rect, uint32_t* sheet);

// Reads picture k's one-image container into surface (which has its plane) and gives its rectangle;
// 0 without the entry or on a failed read (the surface may then hold part of it).
int ReadBankPicture(const ImageBank& bank, int k, CQorvuSurface* surface, FaceRect* rect);

// The generic image banks: the nine bank records, read at start-up.
class framebuffer {
public:
    framebuffer();
    virtual ~framebuffer();
    framebuffer(const framebuffer&) = delete;
    framebuffer& operator=(const framebuffer&) = delete;

    // The sheets holding group-1 image id, its sheet number and rectangle; kImageOk or kImageFailed.
    virtual int32_t GetImage(uint32_t id, CQorvuSurface** sheets, int32_t* sheetNumber, FaceRect* rect,
                             ovgl::IMemoryAllocator* allocator);
    virtual void ReleaseImage(uint32_t id);

    // Only once: 1 when all nine banks loaded.
    int LoadImageBanks();
    // Reads the bank's header and tables into slot of its group (by resource id); one log line and
    // 0 (bank empty) on bad input.
    int LoadImageBank(int32_t resourceId, uint32_t firstId, uint32_t lastId, int flag, int slot);

    ImageBank& GetBank(int index) { return m_banks[index]; }
    ovgl::IMemoryAllocator* GetBankAllocator() const { return m_bankAllocator; }
    void SetBankAllocator(ovgl::IMemoryAllocator* allocator) { m_bankAllocator = allocator; }

protected:
    ImageBank m_banks[kImageBankCount];
    ovgl::IMemoryAllocator* m_bankAllocator = nullptr;
    int m_banksLoaded = 0;
};
