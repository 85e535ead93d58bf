#pragma once

#include "ovgl/memory_allocator.h"

// Heaps laid while it stands take their blocks from the C heap (on) or carve them from their region.
class ScopedSystemHeap {
public:
    explicit ScopedSystemHeap(bool on) : m_was(ovgl::IsSystemHeapDefault()) { ovgl::SetSystemHeapDefault(on); }
    ~ScopedSystemHeap() { ovgl::SetSystemHeapDefault(m_was); }
    ScopedSystemHeap(const ScopedSystemHeap&) = delete;
    ScopedSystemHeap& operator=(const ScopedSystemHeap&) = delete;

private:
    bool m_was;
};
