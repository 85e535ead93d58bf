#pragma once

#include <cstdint>

class CQorvuSurface;
class CQorvuSprite;

namespace ovgl {
class IMemoryAllocator;
}

// One horizontal gauge bar: plain data held by value by its owners (the bar-with-number view,
// the single-combat window), which reset it in their constructors before anything touches it.
struct GaugeBar {
    // Clears what a build sets up and a release gives back; the geometry and the displayed value
    // stay as they were. Allocates and frees nothing.
    GaugeBar& Reset();

    int32_t m_built;
    int32_t m_direction; // nonzero: fills rightwards from m_originX
    int32_t m_originX;
    int32_t m_originY;
    int32_t m_maximum;
    int32_t m_targetValue;
    CQorvuSurface* m_sheetSurface;      // not owned
    CQorvuSurface* m_cutSegmentSurface; // owned
    CQorvuSprite* m_segmentSprites;     // owned, one per segment
    int32_t m_segmentCount;
    int32_t m_height;
    int32_t m_segmentWidth;
    uint32_t m_length;
    int32_t m_imageRect[4]; // x, y, w, h in the sheet
    float m_displayedValue;
    ovgl::IMemoryAllocator* m_allocator; // not owned
    int32_t m_visible;
};
