#include "host/pixel_memory.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace host {

// calloc, so that a large block comes as fresh zero pages, touched only when drawn: no fill. The
// block is moved up to the boundary and the C heap's pointer kept in the word before it.
void* AllocPixelMemory(size_t bytes)
{
    if (bytes == 0 || bytes > SIZE_MAX - kPixelAlignment) {
        return nullptr;
    }
    void* raw = std::calloc(1, bytes + kPixelAlignment);
    if (raw == nullptr) {
        return nullptr;
    }
    uintptr_t at = (reinterpret_cast<uintptr_t>(raw) + sizeof(void*) + kPixelAlignment - 1) & ~(kPixelAlignment - 1);
    void* block = reinterpret_cast<void*>(at);
    std::memcpy(static_cast<uint8_t*>(block) - sizeof(void*), &raw, sizeof(void*));
    return block;
}

void FreePixelMemory(void* block)
{
    if (block == nullptr) {
        return;
    }
    void* raw = nullptr;
    std::memcpy(&raw, static_cast<uint8_t*>(block) - sizeof(void*), sizeof(void*));
    std::free(raw);
}

} // namespace host
