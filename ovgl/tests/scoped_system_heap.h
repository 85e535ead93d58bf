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

// Whether a second free stops the program while it stands.
class ScopedStopOnHeapFault {
public:
    explicit ScopedStopOnHeapFault(bool on) : m_was(ovgl::IsStopOnHeapFault()) { ovgl::SetStopOnHeapFault(on); }
    ~ScopedStopOnHeapFault() { ovgl::SetStopOnHeapFault(m_was); }
    ScopedStopOnHeapFault(const ScopedStopOnHeapFault&) = delete;
    ScopedStopOnHeapFault& operator=(const ScopedStopOnHeapFault&) = delete;

private:
    bool m_was;
};
