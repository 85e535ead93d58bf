#pragma once

#include <cstdint>

#include "info/pick_state.h"

class CView;

// The sub-list of a details window's object: a force's corps, cities, officers, ranks or items, a
// corps' cities or officers, a city's officers, an officer's items, each sorted as the lists show
// them, as fresh items from the state's item allocator. 0 (and no array) for none or another pair.
uint32_t FillSubList(PickState& state, CObject* parent, int32_t parentType, int32_t childType, PickItem** out);

// The run's next step after the details window of a kind closed: the result code, and in nextType
// the sub-list an action asks for (-1 none). dictionary: an officer's details were shown as his
// dictionary page, which takes no action and never leaves. A window that was not opened ends the
// run (-1), but for an item, which goes back from the details.
int32_t GetDetailsStepResult(int32_t typeCode, int32_t detailsOption, const DetailsOutcome& outcome, int dictionary,
                             int32_t* nextType);

// The one selection engine: runs the presentations over the caller's candidates until one confirms
// (the index into the caller's array, the flags written back) or the player leaves (-1). The copy-back
// never writes beyond the caller's count.
int32_t RunSelectionFlow(CView* owner, PickState& state, int32_t startMode, int32_t typeCode, PickItem* items,
                         uint32_t count, int32_t minimum, int32_t maximum, int32_t listStyle, const void* columnViews,
                         uint32_t windowFlags, int32_t frameKind, ovgl::IMemoryAllocator* itemAllocator,
                         ovgl::IMemoryAllocator* workAllocator, int32_t initialCursor, int32_t detailsOption,
                         int32_t* outExtraConfirm, int32_t tabIndex);
