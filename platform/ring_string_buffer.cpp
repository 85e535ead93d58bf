/*
 * Plain and formatted scratch strings draw on the same index, which goes from 127 back to 0.
 */
#include "platform/ring_string_buffer.h"

#include <cstdarg>

#include "platform/text_format.h"

char* CRingStringBuffer::Take()
{
    char* slot = m_slots[m_next];
    // Only the first byte is cleared; older text stays behind it.
    slot[0] = 0;
    m_next = (m_next + 1) % kSlotCount;
    return slot;
}

char* TakeScratchString(CRingStringBuffer& ring)
{
    return ring.Take();
}

char* FormatScratchString(CRingStringBuffer& ring, const char* format, ...)
{
    char* slot = ring.Take();
    va_list args;
    va_start(args, format);
    FormatTextBoundedV(slot, CRingStringBuffer::kSlotSize, format, args);
    va_end(args);
    return slot;
}
