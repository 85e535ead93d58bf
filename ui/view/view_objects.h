#pragma once

#include <cstdint>
#include <new>

#include "ovgl/memory_allocator.h"

// Objects of views and widgets come from the caller's allocator and go back to it.
template <class T> T* NewViewObject(ovgl::IMemoryAllocator* allocator)
{
    if (allocator == nullptr) {
        return nullptr;
    }
    void* block = allocator->AllocAligned(sizeof(T), alignof(T), &ovgl::kProgramRecord);
    return block != nullptr ? new (block) T() : nullptr;
}

template <class T> void DeleteViewObject(ovgl::IMemoryAllocator* allocator, T*& object)
{
    if (object != nullptr && allocator != nullptr) {
        object->~T();
        allocator->Free(object);
    }
    object = nullptr;
}

// The display manager's screen size; 0 without a display.
int32_t ScreenWidth();
int32_t ScreenHeight();
