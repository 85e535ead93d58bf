#pragma once

#include <new>

#include "ovgl/memory_allocator.h"

// Objects of the widgets come from the widget's allocator (tag 37) and go back to it.
template <class T> T* NewWidgetObject(ovgl::IMemoryAllocator* allocator)
{
    if (allocator == nullptr) {
        return nullptr;
    }
    void* block = allocator->AllocAligned(sizeof(T), alignof(T), &ovgl::kProgramRecord);
    return block != nullptr ? new (block) T() : nullptr;
}

template <class T> void DeleteWidgetObject(ovgl::IMemoryAllocator* allocator, T*& object)
{
    if (object != nullptr && allocator != nullptr) {
        object->~T();
        allocator->Free(object);
    }
    object = nullptr;
}
