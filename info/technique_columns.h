#pragma once

#include "info/list_column.h"

// The technique table's 13 columns; rows are CTechnology handles. The level columns read the
// technique list force of list_context.h.
constexpr int kTechniqueColumnCount = 13;
const ListColumnDef* GetTechniqueColumn(int column);
// 特徴 (the negotiation dialog's technique list).
const ListColumnPage* GetTechniquePages();
