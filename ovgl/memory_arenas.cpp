#include "ovgl/memory_allocator.h"
#include "ovgl/system.h"

namespace ovgl {

namespace {

// The general arena's build-time size, never below 56 MiB: a battle's three heaps (346 MiB) with
// their block headers, and 16 MiB beside them for what lives there for the whole run (the message
// window's parts, the start-up pages' leftovers), so that a battle started from the game fits.
constexpr size_t kGeneralArenaBuildSize = 379584624;
constexpr size_t kGeneralArenaFloor = 58720256;

constexpr size_t kArenaSizes[kMemoryArenaCount] = {
    1048576,  // 0 resource-pack manager
    31457280, // 1 preloaded resources
    29360128, // 2 short-lived work buffers
    94371840, // 3 image sets
    1048576,  // 4 container offset tables
    26214400, // 5 picture-decode surfaces
    1474560,  // 6 loading-screen view
    kGeneralArenaBuildSize > kGeneralArenaFloor ? kGeneralArenaBuildSize : kGeneralArenaFloor, // 7 general
    35651584, // 8 animation and effect resources
    41943040, // 9 music, sound banks and stream players
    16777216, // 10 face cache
    12582912, // 11 event scripts
    1048576,  // 12 no user
    2097152,  // 13 online scenes
    2097152,  // 14 message files
    4194304,  // 15 online requests and responses
    6291456,  // 16 online notices and login
};

// Constant-initialised: usable, empty, before anything runs.
CSafeMemoryAllocator s_arenas[kMemoryArenaCount];
void* s_arenaBlocks[kMemoryArenaCount];

} // namespace

size_t GetMemoryArenaSize(int index)
{
    return index >= 0 && index < kMemoryArenaCount ? kArenaSizes[index] : 0;
}

CSafeMemoryAllocator* GetMemoryArena(int index)
{
    return index >= 0 && index < kMemoryArenaCount ? &s_arenas[index] : nullptr;
}

void* GetMemoryArenaBlock(int index)
{
    return index >= 0 && index < kMemoryArenaCount ? s_arenaBlocks[index] : nullptr;
}

IMemoryAllocator* GetGeneralArenaOrRoot(IMemoryAllocator* given)
{
    IMemoryAllocator* root = GetRootAllocator();
    if (given != nullptr && given != root) {
        return given;
    }
    // By its room, not its block: a test may give the arena a region of its own.
    return s_arenas[kGeneralArena].GetTotalSize() > 0 ? &s_arenas[kGeneralArena] : root;
}

void CreateMemoryArenas()
{
    IMemoryAllocator* root = GetRootAllocator();
    for (int i = 0; i < kMemoryArenaCount; ++i) {
        void* block = root != nullptr ? root->Alloc(kArenaSizes[i], &kProgramRecord) : nullptr;
        s_arenaBlocks[i] = block;
        s_arenas[i].Initialize(block, block != nullptr ? kArenaSizes[i] : 0, 4, 4, 16);
    }
}

void ResetMemoryArenas()
{
    IMemoryAllocator* root = GetRootAllocator();
    for (int i = 0; i < kMemoryArenaCount; ++i) {
        s_arenas[i].DetachBlock();
        if (root != nullptr && s_arenaBlocks[i] != nullptr) {
            root->Free(s_arenaBlocks[i]);
        }
        s_arenaBlocks[i] = nullptr;
    }
}

} // namespace ovgl
