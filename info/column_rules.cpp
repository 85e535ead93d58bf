/*
 * Holds the non-template helpers of the column tables: the validity mark and bounded name
 * formatting.
 */
#include "info/column_rules.h"

#include "platform/ring_string_buffer.h"
#include "platform/text_format.h"
#include "world/element.h"

int ObjectValidValue(const void* object)
{
    return object != nullptr && static_cast<const CObject*>(object)->IsValid() ? 1 : 0;
}

const char* ObjectValidText(const void* object)
{
    return GetYesNoMarkText(ObjectValidValue(object));
}

const char* FormatNameText(int bound, const char* pattern, const char* name)
{
    char* slot = TakeScratchString(GetScratchRing());
    // A bound above the slot size is cut to it, so the text has to fit one scratch slot.
    FormatTextBounded(slot, bound < CRingStringBuffer::kSlotSize ? bound : CRingStringBuffer::kSlotSize, pattern,
                      name != nullptr ? name : "");
    return slot;
}
