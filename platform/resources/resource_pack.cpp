/*
 * Maps resource ids to byte ranges in the pack files and delivers them raw or decompressed.
 * CreateResourcePackManager must succeed before lookups work: it opens the packs and keeps their
 * entry tables in memory. GetResourceEntry turns an id into pack, offset and stored size, and
 * ReadResourceRange reads through it. Separately, the preload table holds stored bytes that
 * GetResourceSize and LoadResource use before going to disk. The manager and preload pointers are
 * file-wide state with no locking here.
 */
#include "platform/resources/resource_pack.h"

#include <cstring>
#include <new>
#include <span>
#include <string>

#include "host/bytes.h"
#include "ovgl/memory_allocator.h"
#include "ovgl/system.h"
#include "platform/err_log_file.h"
#include "platform/resources/a_file.h"
#include "platform/resources/resource_codec.h"
#include "platform/text_format.h"

namespace {

constexpr uint32_t kPackHeaderSize = 16;
constexpr uint32_t kPackEntrySize = 8;

// Both stay null until their Create function has run, and ResetResourcePacks makes them null
// again; the functions below test for that instead of assuming start-up has happened.
ResourcePackManager* s_manager = nullptr;
ResourcePreloadTable* s_preload = nullptr;
std::string s_packFolder;
bool s_packFolderSet = false;

using host::ReadLE32;

void LogPackError(const char* format, const char* name, int number = 0)
{
    char line[600];
    FormatTextBounded(line, int(sizeof line), format, name, number);
    LogLine(line);
}

void LogResourceError(const char* format, int id)
{
    char line[200];
    FormatTextBounded(line, int(sizeof line), format, id);
    LogLine(line);
}

ovgl::IMemoryAllocator* Arena(int index)
{
    return ovgl::GetMemoryArena(index);
}

// OpenPack builds the file object with placement new in an allocator block, so it takes two steps
// to undo: the destructor by hand, then the block back to the same allocator.
void DestroyPackFile(CAFile* file, ovgl::IMemoryAllocator* allocator)
{
    if (file != nullptr) {
        file->~CAFile(); // closes the handle
        allocator->Free(file);
    }
}

// Opens one pack and reads its header and entry table into a block of allocator.
bool OpenPack(const char* name, ovgl::IMemoryAllocator* allocator, CAFile** outFile, uint8_t** outTable)
{
    void* memory = allocator->Alloc(sizeof(CAFile), &ovgl::kProgramRecord);
    if (memory == nullptr) {
        LogPackError("resource pack %s: no memory\n", name);
        return false;
    }
    CAFile* file = new (memory) CAFile();
    bool opened;
    if (s_packFolderSet) {
        opened = file->OpenAsync((s_packFolder + name).c_str(), 1, -1, 0);
    } else {
        opened = file->OpenAsync(name, 1, 0, 0);
    }
    if (!opened) {
        LogPackError("resource pack %s: cannot open\n", name);
        DestroyPackFile(file, allocator);
        return false;
    }
    // Only the first 8 bytes are read at this point: the tag and the entry count, which is all
    // that is needed to size the full table.
    uint8_t head[8];
    uint32_t got = 0;
    if (!file->ReadAsync(head, 8, &got, 0) || got != 8 || std::memcmp(head, "LINK", 4) != 0) {
        LogPackError("resource pack %s: no LINK header\n", name);
        DestroyPackFile(file, allocator);
        return false;
    }
    const uint32_t count = ReadLE32(head + 4);
    // Computed in 64 bits so that a huge count cannot wrap to a small size. With 0x20000000
    // entries, 8 bytes each plus 16 gives 4,294,967,312; in 32 bits it would be 16 and pass the
    // test against the file size.
    const uint64_t tableSize = kPackHeaderSize + uint64_t(kPackEntrySize) * count;
    if (tableSize > file->GetSize()) {
        LogPackError("resource pack %s: entry table of %d entries runs past the end\n", name, int(count));
        DestroyPackFile(file, allocator);
        return false;
    }
    uint8_t* table = static_cast<uint8_t*>(allocator->Alloc(size_t(tableSize), &ovgl::kProgramRecord));
    if (table == nullptr) {
        LogPackError("resource pack %s: no memory for %d entries\n", name, int(count));
        DestroyPackFile(file, allocator);
        return false;
    }
    // Reads again from the start, so the block holds the header as well as the entries.
    // GetResourceEntry relies on this: it takes the count from offset 4 and the offset unit from
    // offset 8 of the same block.
    if (!file->SeekTo(0) || !file->ReadAsync(table, uint32_t(tableSize), &got, 0) || got != tableSize) {
        LogPackError("resource pack %s: entry table cut short\n", name);
        allocator->Free(table);
        DestroyPackFile(file, allocator);
        return false;
    }
    *outFile = file;
    *outTable = table;
    return true;
}

// Linear search over the filled slots; the first match wins if an id was preloaded twice. Returns
// -1 without a table or a match, which sends callers to the pack file.
int FindPreloaded(int id)
{
    if (s_preload == nullptr) {
        return -1;
    }
    for (int i = 0; i < s_preload->count; ++i) {
        if (s_preload->ids[i] == id) {
            return i;
        }
    }
    return -1;
}

} // namespace

ResourcePackManager* GetResourcePackManager()
{
    return s_manager;
}

ResourcePreloadTable* GetResourcePreloadTable()
{
    return s_preload;
}

void SetResourcePackFolder(const char* folder)
{
    // The flag records whether a folder was given, apart from its text, because OpenPack chooses
    // its OpenAsync arguments by it. The folder is joined to the pack name as it stands, so it has
    // to bring its own separator.
    s_packFolderSet = folder != nullptr;
    s_packFolder = folder != nullptr ? folder : "";
}

void ResetResourcePacks()
{
    if (s_manager != nullptr && s_manager->files != nullptr) {
        for (int i = 0; i < kResourcePackCount; ++i) {
            if (s_manager->files[i] != nullptr) {
                // Only the destructor runs here; no block goes back to an allocator.
                s_manager->files[i]->~CAFile();
            }
        }
    }
    s_manager = nullptr;
    s_preload = nullptr;
}

int CreateResourcePackManager()
{
    ovgl::IMemoryAllocator* root = ovgl::GetRootAllocator();
    if (root == nullptr) {
        return 0;
    }
    void* memory = root->Alloc(sizeof(ResourcePackManager), &ovgl::kProgramRecord);
    if (memory == nullptr) {
        return 0;
    }
    // The block is raw memory. Assigning an empty manager nulls its array pointers, so
    // GetResourceEntry returns 0 until OpenResourcePacks has filled them in.
    s_manager = static_cast<ResourcePackManager*>(memory);
    *s_manager = ResourcePackManager();
    return OpenResourcePacks();
}

int OpenResourcePacks()
{
    if (s_manager == nullptr) {
        return 0;
    }
    ovgl::IMemoryAllocator* allocator = Arena(0);
    s_manager->allocator = allocator;
    if (allocator == nullptr) {
        return 0;
    }
    // Files and tables collect in local arrays first. The manager receives them only after every
    // pack has opened and both pointer arrays are allocated, so a lookup never meets a half-filled
    // set.
    CAFile* files[kResourcePackCount] = {};
    uint8_t* tables[kResourcePackCount] = {};
    for (int i = 0; i < kResourcePackCount; ++i) {
        if (!OpenPack(kResourcePackNames[i], allocator, &files[i], &tables[i])) {
            // Start-up stops here; the packs opened so far are closed again.
            for (int k = 0; k < i; ++k) {
                files[k]->Close();
            }
            return 0;
        }
    }
    auto* tableArray = static_cast<uint8_t**>(allocator->Alloc(sizeof tables, &ovgl::kProgramRecord));
    auto* fileArray = static_cast<CAFile**>(allocator->Alloc(sizeof files, &ovgl::kProgramRecord));
    if (tableArray == nullptr || fileArray == nullptr) {
        for (CAFile* file : files) {
            file->Close();
        }
        return 0;
    }
    uint32_t total = 0;
    for (int i = 0; i < kResourcePackCount; ++i) {
        tableArray[i] = tables[i];
        fileArray[i] = files[i];
        total += ReadLE32(tables[i] + 4);
    }
    s_manager->tables = tableArray;
    s_manager->files = fileArray;
    s_manager->total = total;
    return 1;
}

// Works from the tables in memory, without touching the disk. Id 510, for example, falls in the
// range 508..511, so it is pack 2, index 2, and its entry starts at byte 16 + 8 * 2 = 32 of that
// table. Each output pointer may be null when the caller does not need the value.
int GetResourceEntry(int id, int* outPack, uint64_t* outOffset, uint32_t* outStoredSize)
{
    if (s_manager == nullptr || s_manager->tables == nullptr || s_manager->files == nullptr) {
        return 0;
    }
    int pack = 0, index = 0;
    if (!MapResourceId(id, &pack, &index)) {
        LogResourceError("resource %d: no such resource\n", id); // data a caller expects is absent
        return 0;
    }
    const uint8_t* table = s_manager->tables[pack];
    // The bound is the pack's own entry count: a pack with fewer entries than its id range has no
    // entry for the ids past it, and the ids of later packs stay readable whatever the total.
    if (uint32_t(index) >= ReadLE32(table + 4)) {
        LogResourceError("resource %d: no such resource\n", id);
        return 0;
    }
    const uint8_t* entry = table + kPackHeaderSize + kPackEntrySize * uint32_t(index);
    if (outPack != nullptr) {
        *outPack = pack;
    }
    // An entry's first word counts units, and the pack header gives the unit's length in bytes:
    // word 3 with a unit of 2,048 means offset 6,144. The product is taken in 64 bits, so it may
    // exceed 4 GB.
    if (outOffset != nullptr) {
        *outOffset = uint64_t(ReadLE32(entry)) * ReadLE32(table + 8);
    }
    if (outStoredSize != nullptr) {
        *outStoredSize = ReadLE32(entry + 4);
    }
    return 1;
}

uint32_t GetResourceStoredSize(int id)
{
    uint32_t size = 0;
    // An entry of stored size 0 and an id without an entry look the same to the caller; both
    // PreloadResource and LoadResource treat 0 as nothing to read.
    return GetResourceEntry(id, nullptr, nullptr, &size) ? size : 0;
}

int ReadResourceRange(int id, uint32_t position, uint32_t count, void* buffer, uint32_t* outCount)
{
    int pack = 0;
    uint64_t offset = 0;
    uint32_t size = 0;
    if (buffer == nullptr || !GetResourceEntry(id, &pack, &offset, &size)) {
        return 0;
    }
    // The whole range inside the resource: never the bytes of whatever follows it in the pack.
    if (count > size || position > size - count) {
        return 0;
    }
    CAFile* file = s_manager->files[pack];
    uint32_t got = 0;
    // One open file serves every resource of its pack, so its position is wherever the last read
    // left it and each read has to seek first.
    if (!file->SeekTo(offset + position) || !file->ReadAsync(buffer, count, &got, 0) || got != count) {
        LogResourceError("resource %d: entry runs past the end of its pack\n", id);
        if (outCount != nullptr) {
            *outCount = got;
        }
        return 0;
    }
    if (outCount != nullptr) {
        *outCount = got;
    }
    return 1;
}

int CreateResourcePreloadTable()
{
    ovgl::IMemoryAllocator* root = ovgl::GetRootAllocator();
    if (root == nullptr) {
        return 0;
    }
    void* memory = root->Alloc(sizeof(ResourcePreloadTable), &ovgl::kProgramRecord);
    if (memory == nullptr) {
        return 0;
    }
    s_preload = static_cast<ResourcePreloadTable*>(memory);
    // The new block is uninitialised; this call gives it its allocator, a zero count and empty
    // slots before anything can search it.
    ResetResourcePreloadTable();
    return 1;
}

void ResetResourcePreloadTable()
{
    if (s_preload == nullptr) {
        return;
    }
    s_preload->allocator = Arena(1);
    s_preload->count = 0;
    for (int i = 0; i < kResourcePreloadCapacity; ++i) {
        s_preload->ids[i] = -1;
        s_preload->data[i] = nullptr;
    }
}

int PreloadResource(int id)
{
    ResourcePreloadTable* t = s_preload;
    if (t == nullptr || t->count >= kResourcePreloadCapacity || t->allocator == nullptr) {
        return -1;
    }
    const uint32_t size = GetResourceStoredSize(id);
    if (size == 0) {
        // A return equal to the count means nothing was added, whereas a successful call returns
        // an index below the count it leaves behind. With 3 resources held, a failed read returns
        // 3 and the count stays 3; a success also returns 3, but the count is then 4.
        return t->count;
    }
    auto* block = static_cast<uint8_t*>(t->allocator->Alloc(size, &ovgl::kProgramRecord));
    if (block == nullptr) {
        return -1;
    }
    if (!ReadResourceRange(id, 0, size, block, nullptr)) {
        t->allocator->Free(block);
        return t->count;
    }
    // The slot is claimed only after the bytes are in, so a failed read leaves the table as it
    // was.
    const int index = t->count++;
    t->ids[index] = id;
    t->data[index] = block;
    return index;
}

uint32_t GetResourceSize(int id)
{
    const int slot = FindPreloaded(id);
    if (slot >= 0) {
        // The table does not store block lengths, so the length comes from the pack entry again;
        // the manager must still be open even for a preloaded resource.
        return GetStoredResourceSize({s_preload->data[slot], GetResourceStoredSize(id)});
    }
    uint8_t header[kStoredResourceHeaderSize];
    uint32_t got = 0;
    // The size is in the first 16 stored bytes, so nothing more is read. A resource shorter than
    // that fails the range test and reports 0.
    if (!ReadResourceRange(id, 0, kStoredResourceHeaderSize, header, &got)) {
        return 0;
    }
    return GetStoredResourceSize(header);
}

int LoadResource(int id, void* destination)
{
    if (destination == nullptr) {
        return -1;
    }
    const uint32_t storedSize = GetResourceStoredSize(id);
    if (storedSize == 0) {
        return -1;
    }
    const int slot = FindPreloaded(id);
    const uint8_t* stored = nullptr;
    uint8_t* temporary = nullptr;
    // Arena 2 is needed only when there is no preloaded copy, to hold the stored bytes while they
    // are decompressed; a null arena is therefore tested only on that path.
    ovgl::IMemoryAllocator* work = Arena(2);
    if (slot >= 0) {
        stored = s_preload->data[slot];
    } else {
        if (work == nullptr) {
            return -1;
        }
        temporary = static_cast<uint8_t*>(work->Alloc(storedSize, &ovgl::kProgramRecord));
        if (temporary == nullptr) {
            return -1;
        }
        if (!ReadResourceRange(id, 0, storedSize, temporary, nullptr)) {
            work->Free(temporary);
            return -1;
        }
        stored = temporary;
    }
    const std::span<const uint8_t> bytes(stored, storedSize);
    const uint32_t size = GetStoredResourceSize(bytes);
    // The output bound is the size in the stored header, as the destination's real length is
    // unknown here. The caller must have sized the buffer with GetResourceSize.
    const int64_t written = DecompressResource(bytes, {static_cast<uint8_t*>(destination), size});
    // Released before the result is judged, so success and failure both give the block back. A
    // preloaded block stays with its table.
    if (temporary != nullptr) {
        work->Free(temporary);
    }
    // Catches a stream that ends early as well as the decoder's -1: if the header declares 1,000
    // bytes and the end marker comes after 900, the load fails. The destination may already be
    // partly written by then.
    if (written != int64_t(size)) {
        LogResourceError("resource %d: corrupt compressed data\n", id);
        return -1;
    }
    return int(written);
}
