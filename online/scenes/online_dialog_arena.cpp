/*
 * Picks the allocator for online dialogs on each call: arena 16 when it exists and has a size,
 * otherwise the root allocator.
 */
#include "online/scenes/online_dialog_arena.h"

#include "ovgl/memory_allocator.h"
#include "ovgl/system.h"

namespace {

constexpr int kOnlineDialogArena = 16;

} // namespace

ovgl::IMemoryAllocator* GetOnlineDialogAllocator()
{
    ovgl::IMemoryAllocator* arena = ovgl::GetMemoryArena(kOnlineDialogArena);
    if (arena != nullptr && arena->GetTotalSize() != 0) {
        return arena;
    }
    return ovgl::GetRootAllocator();
}
