#pragma once

#include <cstdint>

#include "info/pick_state.h"

class CView;

// The selection flow's list presentation: the list window of the type code with the flow's values;
// -1 for a type without one.
int32_t RunListPick(PickState& state, int32_t typeCode, PickItem* items, uint32_t count, int32_t minimum,
                    int32_t maximum, int32_t listStyle, int32_t frameKind, int32_t tabIndex, uint32_t windowFlags,
                    const void* columnViews, CView* owner);
// The default column views of a type (cities, corps, forces, items, officers, ranks); null for the
// others, which keep the views they have.
const void* GetDefaultListColumns(int32_t typeCode);
