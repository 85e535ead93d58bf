/*
 * Puts a bar into the unbuilt state: no surfaces, unset values at -1, visible.
 */
#include "platform/resources/gauge_bar.h"

GaugeBar& GaugeBar::Reset()
{
    m_built = 0;
    m_maximum = -1;
    m_targetValue = -1;
    m_sheetSurface = nullptr;
    m_cutSegmentSurface = nullptr;
    m_segmentSprites = nullptr;
    m_allocator = nullptr;
    m_visible = 1;
    return *this;
}
