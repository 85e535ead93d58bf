#include "host/pixel_memory.h"

#include <cstdlib>
#include <cstring>

namespace host {

void* AllocPixelMemory(size_t bytes)
{
    if (bytes == 0) {
        return nullptr;
    }
    void* block = nullptr;
    if (posix_memalign(&block, kPixelAlignment, bytes) != 0) {
        return nullptr;
    }
    std::memset(block, 0, bytes);
    return block;
}

void FreePixelMemory(void* block)
{
    std::free(block);
}

} // namespace host
