#pragma once

#include <cstdint>

#include "platform/resources/resource_ids.h"

class CAFile;

namespace ovgl {
class IMemoryAllocator;
}

// The seven pack files, open for the whole run, and each one's header and entry table.
struct ResourcePackManager {
    uint8_t** tables; // per pack: the first 16 + 8n bytes as read
    CAFile** files;   // per pack: the open file
    uint32_t total;   // sum of the entry counts
    ovgl::IMemoryAllocator* allocator;
};

constexpr int kResourcePreloadCapacity = 50;

// Resources kept in memory in their stored (compressed) form.
struct ResourcePreloadTable {
    int count;
    int ids[kResourcePreloadCapacity]; // -1 empty
    uint8_t* data[kResourcePreloadCapacity];
    ovgl::IMemoryAllocator* allocator;
};

// Allocates the manager and opens the packs; 0 when a pack is missing or damaged.
int CreateResourcePackManager();
int OpenResourcePacks();
ResourcePackManager* GetResourcePackManager();

// Tests: packs are looked up in this folder (a path ending in a separator) instead of the program
// folder; null returns to the program folder.
void SetResourcePackFolder(const char* folder);
// Tests: closes the packs and forgets the manager and the preload table (their blocks are not
// given back: the arenas are reset with them).
void ResetResourcePacks();

// Where a resource's stored bytes lie: the pack, the byte offset in it and the stored size.
// 0 for an id without an entry.
int GetResourceEntry(int id, int* outPack, uint64_t* outOffset, uint32_t* outStoredSize);
uint32_t GetResourceStoredSize(int id);

// Reads count stored bytes of resource id from position on, waiting. 1 when all came; 0 for a
// null buffer, an id without an entry, or a range that does not lie inside the resource.
int ReadResourceRange(int id, uint32_t position, uint32_t count, void* buffer, uint32_t* outCount);

int CreateResourcePreloadTable();
ResourcePreloadTable* GetResourcePreloadTable();
// Forgets every preloaded resource (the blocks are not freed).
void ResetResourcePreloadTable();
// Reads a resource's stored bytes into arena 1 and keeps them; the table index, -1 when the table
// is full or no block can be had, or the current count when the resource cannot be read.
int PreloadResource(int id);

// Decompressed size from the stored header (of the preloaded copy when there is one); 0 when it
// cannot be read.
uint32_t GetResourceSize(int id);

// Decompresses resource id into destination, which holds GetResourceSize(id) bytes. Returns the
// size, or -1 when the destination is null, the resource cannot be read, arena 2 has no room for
// the stored bytes, or the stored bytes are corrupt (one log line).
int LoadResource(int id, void* destination);
