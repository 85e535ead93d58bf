// The game's global operator new and delete: the root allocator while it exists, the C heap before
// it and for pointers outside it. Linked into the game executable only (app/); libraries and tests
// keep the standard operators.
#include <cstddef>
#include <new>

#include "ovgl/system.h"

void* operator new(std::size_t size)
{
    return ovgl::GlobalAlloc(size);
}

void* operator new[](std::size_t size)
{
    return ovgl::GlobalAlloc(size);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return ovgl::GlobalAlloc(size);
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return ovgl::GlobalAlloc(size);
}

void* operator new(std::size_t size, std::align_val_t alignment)
{
    return ovgl::GlobalAllocAligned(size, std::size_t(alignment));
}

void* operator new[](std::size_t size, std::align_val_t alignment)
{
    return ovgl::GlobalAllocAligned(size, std::size_t(alignment));
}

void operator delete(void* pointer) noexcept
{
    ovgl::GlobalFree(pointer);
}

void operator delete[](void* pointer) noexcept
{
    ovgl::GlobalFree(pointer);
}

void operator delete(void* pointer, std::size_t) noexcept
{
    ovgl::GlobalFree(pointer);
}

void operator delete[](void* pointer, std::size_t) noexcept
{
    ovgl::GlobalFree(pointer);
}

void operator delete(void* pointer, std::align_val_t) noexcept
{
    ovgl::GlobalFree(pointer);
}

void operator delete[](void* pointer, std::align_val_t) noexcept
{
    ovgl::GlobalFree(pointer);
}

void operator delete(void* pointer, std::size_t, std::align_val_t) noexcept
{
    ovgl::GlobalFree(pointer);
}

void operator delete[](void* pointer, std::size_t, std::align_val_t) noexcept
{
    ovgl::GlobalFree(pointer);
}
