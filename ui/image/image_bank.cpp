/*
 * Serves pictures by id from LINK archive resources, keeping just the tables in memory until a
 * picture is wanted. LoadImageBanks walks the fixed bank table and has LoadImageBank read each
 * header and its tables into a slot. GetImage then picks the group 1 bank whose range holds the
 * id, turns the id into an entry number and decodes that entry's container, which the bank keeps
 * until another entry replaces it or ReleaseImage frees it. ReadBankPicture instead decodes into a
 * surface the caller supplies and leaves the bank unchanged. A bank with a negative resourceId
 * serves nothing, so the tables have to be read first.
 */
#include "ui/image/image_bank.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "blit/surface.h"
#include "host/bytes.h"
#include "ovgl/memory_allocator.h"
#include "platform/err_log_file.h"
#include "platform/resources/gt4v_reader.h"
#include "platform/resources/resource_streams.h"

using host::ReadLE16;
using host::ReadLE32;
using host::WriteLE32;

namespace {

constexpr uint32_t kHeaderBytes = 32;
constexpr uint32_t kTable1EntryBytes = 8;
constexpr uint32_t kTable2EntryBytes = 12;

// Both ends of the id range are inclusive. The group 1 ranges do not overlap, so at most one of
// those banks matches an id; the group 2 rows all share 800 to 803.
struct BankRow {
    int32_t resourceId;
    uint32_t firstId;
    uint32_t lastId;
};

// clang-format off
constexpr BankRow kBanks[kImageBankCount] = {
    {504, 0, 1999}, {505, 2000, 3999}, {502, 4000, 5999}, {503, 6000, 7999}, {506, 8000, 8178},
    {514, 800, 803}, {515, 800, 803}, {512, 800, 803}, {513, 800, 803},
};
// clang-format on

ImageBankDescriptor s_bankTable[kImageBankCount];

void LogBankFailure(int32_t resourceId, const char* reason)
{
    char line[160];
    std::snprintf(line, sizeof line, "image bank %d: %s\n", int(resourceId), reason);
    LogLine(line);
}

// Group 1 holds the face banks of the id ranges, group 2 the special faces.
int GroupOf(int32_t resourceId)
{
    if (resourceId >= 502 && resourceId <= 506) {
        return 1;
    }
    if (resourceId >= 512 && resourceId <= 515) {
        return 2;
    }
    return 0;
}

// Offsets come from the file: one beyond the resource would be clamped and read the wrong bytes.
bool SeekInside(CResManFileInputStream& stream, uint32_t offset)
{
    // An offset equal to the size passes: an empty table may sit at the very end, and a non-empty
    // one then fails its byte count check in ReadTables.
    if (offset > stream.GetFile().GetSize()) {
        return false;
    }
    stream.SeekTo(offset);
    return true;
}

// Returns null on success, otherwise the reason for the log. The bank may be partly filled by
// then, which is why the caller passes a scratch bank.
const char* ReadTables(ImageBank& bank, CResManFileInputStream& stream)
{
    if (stream.Read(bank.header, 0, kHeaderBytes) != kHeaderBytes) {
        return "header truncated";
    }
    if (std::memcmp(bank.header, "LINK", 4) != 0) {
        return "not a LINK archive";
    }
    const uint32_t counts[2] = {ReadLE32(bank.header + 4), ReadLE32(bank.header + 12)};
    const uint32_t offsets[2] = {ReadLE32(bank.header + 8), ReadLE32(bank.header + 16)};
    // Has to come before the table reads: the counts size them, and the arrays hold 2000 entries,
    // 16000 and 24000 bytes.
    if (counts[0] > uint32_t(kImageBankEntries) || counts[1] > uint32_t(kImageBankEntries)) {
        return "a table has more than 2000 entries";
    }
    if (!SeekInside(stream, offsets[0]) ||
        stream.Read(bank.table1, 0, counts[0] * kTable1EntryBytes) != counts[0] * kTable1EntryBytes) {
        return "table 1 outside the archive";
    }
    if (!SeekInside(stream, offsets[1]) ||
        stream.Read(bank.table2, 0, counts[1] * kTable2EntryBytes) != counts[1] * kTable2EntryBytes) {
        return "table 2 outside the archive";
    }
    bank.table1Count = int32_t(counts[0]);
    bank.table2Count = int32_t(counts[1]);
    return nullptr;
}

} // namespace

int ReadImageBankTables(ImageBank* bank, int32_t resourceId, uint32_t firstId, uint32_t lastId)
{
    // The scratch bank lets a failure leave *bank as it was. Its tables alone take 40000 bytes, so
    // it lives on the heap.
    ImageBank* read = new (std::nothrow) ImageBank;
    if (read == nullptr) {
        LogBankFailure(resourceId, "no memory for the tables");
        return 0;
    }
    ResetImageBank(read);
    CResManFileInputStream stream;
    const char* reason = stream.Open(resourceId) == 0 ? "resource cannot be opened" : ReadTables(*read, stream);
    if (reason != nullptr) {
        LogBankFailure(resourceId, reason);
        delete read;
        return 0;
    }
    // The copy below also replaces the sheets pointer in *bank with null, so sheets the bank still
    // owns must be freed before this call, as LoadImageBank does.
    read->resourceId = resourceId;
    read->firstId = firstId;
    read->lastId = lastId;
    *bank = *read;
    delete read;
    return 1;
}

// Overwrites the sheets pointer without freeing it, so use it on a new bank or after
// UnloadImageBank.
void ResetImageBank(ImageBank* bank)
{
    bank->resourceId = -1;
    std::memset(bank->header, 0, sizeof bank->header);
    bank->firstId = 0;
    bank->lastId = 0;
    std::memset(bank->table1, 0, sizeof bank->table1);
    bank->sheets = nullptr;
    bank->sheetCount = 0;
    std::memset(bank->table2, 0, sizeof bank->table2);
    // Sheet 0 is a valid number, so zeroed entries need -1 in their last four bytes to read as
    // empty.
    for (uint8_t(&entry)[12] : bank->table2) {
        WriteLE32(entry + 8, 0xFFFFFFFFu); // sheet -1: empty
    }
    bank->loaded = 0;
    bank->table1Count = 0;
    bank->table2Count = 0;
    bank->loadedEntry = -1;
}

// Frees the sheets but leaves the tables and id range in place; the negative resourceId is what
// keeps GetImage and ReadBankPicture away from them.
void UnloadImageBank(ImageBank* bank)
{
    bank->resourceId = -1;
    std::memset(bank->header, 0, sizeof bank->header);
    if (bank->sheets != nullptr) {
        FreeSurfaceArray(&bank->sheets, &bank->sheetCount);
    }
    bank->loaded = 0;
    bank->loadedEntry = -1;
}

int BankContainsId(uint32_t id, const ImageBank* bank)
{
    return bank->firstId <= id && id <= bank->lastId ? 1 : 0;
}

void SetBankDescriptor(ImageBankDescriptor* descriptor, int32_t resourceId, uint32_t firstId, uint32_t lastId)
{
    *descriptor = ImageBankDescriptor{resourceId, firstId, lastId, 0};
}

const ImageBankDescriptor* GetImageBankTable()
{
    for (int i = 0; i < kImageBankCount; ++i) {
        SetBankDescriptor(&s_bankTable[i], kBanks[i].resourceId, kBanks[i].firstId, kBanks[i].lastId);
    }
    return s_bankTable;
}

// An entry needs a row in both tables, so the shorter one sets the limit. The stored size becomes
// an edge: x 10 and width 64 give left 10, right 74. For an entry without a picture the outputs
// are written even though the result is false.
bool GetBankEntry(const ImageBank& bank, int k, uint32_t* offset, FaceRect* rect, uint32_t* sheet)
{
    if (k < 0 || k >= bank.table1Count || k >= bank.table2Count) {
        return false;
    }
    const uint8_t* r = bank.table2[k];
    const uint32_t x = ReadLE16(r);
    const uint32_t y = ReadLE16(r + 2);
    *offset = ReadLE32(bank.table1[k]);
    *rect = FaceRect{int32_t(x), int32_t(y), int32_t(x + ReadLE16(r + 4)), int32_t(y + ReadLE16(r + 6))};
    *sheet = ReadLE32(r + 8);
    // Entries without a picture have no container.
    return *offset != 0 && *sheet != 0xFFFFFFFFu;
}

int ReadBankPicture(const ImageBank& bank, int k, CQorvuSurface* surface, FaceRect* rect)
{
    uint32_t offset = 0;
    uint32_t sheet = 0;
    FaceRect place;
    if (bank.resourceId < 0 || !GetBankEntry(bank, k, &offset, &place, &sheet)) {
        return 0;
    }
    // The picture is read into the surface's own size: a rectangle beyond it would show other memory.
    if (place.right > surface->Width() || place.bottom > surface->Height()) {
        LogBankFailure(bank.resourceId, "picture larger than its slot");
        return 0;
    }
    // The resource is opened anew on each call, and *rect changes only after the picture has been
    // read.
    CResManFileInputStream stream;
    if (stream.Open(bank.resourceId) == 0 || !SeekInside(stream, offset) ||
        ReadGt4vIntoSurface(&stream, surface) == 0) {
        LogBankFailure(bank.resourceId, "picture does not load");
        return 0;
    }
    *rect = place;
    return 1;
}

framebuffer::framebuffer()
{
    // ImageBank has no initialisers, and LoadImageBank unloads a slot before filling it, so the
    // sheets pointers must be null from the start.
    for (ImageBank& bank : m_banks) {
        ResetImageBank(&bank);
    }
}

framebuffer::~framebuffer()
{
    for (ImageBank& bank : m_banks) {
        if (bank.loaded != 0 && bank.sheets != nullptr) {
            FreeSurfaceArray(&bank.sheets, &bank.sheetCount);
        }
    }
}

int framebuffer::LoadImageBanks()
{
    if (m_banksLoaded != 0) {
        return 0;
    }
    // Raised before any bank is read, so a second call returns 0 even if this one failed in part.
    m_banksLoaded = 1;
    m_bankAllocator = ovgl::GetMemoryArena(kImageBankArena);
    const ImageBankDescriptor* table = GetImageBankTable();
    int all = 1;
    // One running slot per group: 504 gets slot 0 and 506 slot 4 of group 1, then 514 starts again
    // at slot 0 of group 2. A bad bank does not stop the rest.
    int slots[3] = {};
    for (int i = 0; i < kImageBankCount; ++i) {
        const int group = GroupOf(table[i].resourceId);
        if (LoadImageBank(table[i].resourceId, table[i].firstId, table[i].lastId, 0, slots[group]++) == 0) {
            all = 0;
        }
    }
    return all;
}

int framebuffer::LoadImageBank(int32_t resourceId, uint32_t firstId, uint32_t lastId, int, int slot)
{
    const int group = GroupOf(resourceId);
    if (slot < 0 || slot >= kImageBankGroupSlots || group == 0 || (group == 2 && slot >= 4)) {
        LogBankFailure(resourceId, "no bank slot");
        return 0;
    }
    // Group 2 lies behind the five group 1 slots: its slot 3 is m_banks[8], the last record, so
    // slot 4 is refused above.
    ImageBank& bank = m_banks[group == 1 ? slot : kImageBankGroupSlots + slot];
    // Unload before reset, since the reset would drop the sheets pointer and leak the surfaces.
    UnloadImageBank(&bank);
    ResetImageBank(&bank);
    return ReadImageBankTables(&bank, resourceId, firstId, lastId);
}

// The returned sheets belong to the bank and last until another of its entries is loaded, the
// image is released or the bank is reloaded. The allocator is used only when a container has to be
// read.
int32_t framebuffer::GetImage(uint32_t id, CQorvuSurface** sheets, int32_t* sheetNumber, FaceRect* rect,
                              ovgl::IMemoryAllocator* allocator)
{
    for (int i = 0; i < kImageBankGroupSlots; ++i) {
        ImageBank& bank = m_banks[i];
        if (bank.resourceId < 0 || BankContainsId(id, &bank) == 0) {
            continue;
        }
        // Id 2005 in the bank starting at 2000 is entry 5. The first matching bank decides; on
        // failure no later one is tried.
        const int k = int(id - bank.firstId);
        uint32_t offset = 0;
        uint32_t sheet = 0;
        FaceRect place;
        if (!GetBankEntry(bank, k, &offset, &place, &sheet)) {
            return kImageFailed;
        }
        *sheetNumber = int32_t(sheet);
        *rect = place;
        // The sheets hold one entry's container; another entry is read in their place.
        if (bank.loaded != 0 && bank.loadedEntry == k) {
            *sheets = bank.sheets;
            return kImageOk;
        }
        if (bank.sheets != nullptr) {
            FreeSurfaceArray(&bank.sheets, &bank.sheetCount);
        }
        // Cleared before the read, so that after a failed load the old entry cannot be taken for a
        // loaded one.
        bank.loaded = 0;
        bank.loadedEntry = -1;
        CResManFileInputStream stream;
        if (stream.Open(bank.resourceId) == 0 || !SeekInside(stream, offset) ||
            LoadGt4vSurfaces(&stream, &bank.sheets, &bank.sheetCount, allocator) == 0) {
            LogBankFailure(bank.resourceId, "picture does not load");
            return kImageFailed;
        }
        if (sheet >= uint32_t(bank.sheetCount)) {
            LogBankFailure(bank.resourceId, "rectangle names a missing sheet");
            FreeSurfaceArray(&bank.sheets, &bank.sheetCount);
            return kImageFailed;
        }
        bank.loaded = 1;
        bank.loadedEntry = k;
        *sheets = bank.sheets;
        return kImageOk;
    }
    return kImageFailed;
}

void framebuffer::ReleaseImage(uint32_t id)
{
    for (int i = 0; i < kImageBankGroupSlots; ++i) {
        ImageBank& bank = m_banks[i];
        // The id only selects the bank: its sheets are freed even when they hold another entry of
        // the range.
        if (bank.resourceId >= 0 && BankContainsId(id, &bank) != 0 && bank.loaded != 0) {
            FreeSurfaceArray(&bank.sheets, &bank.sheetCount);
            bank.loaded = 0;
            bank.loadedEntry = -1;
            return;
        }
    }
}
