#pragma once

#include "info/list_column.h"

// The tactics table's 23 columns; rows are CTactics handles. One page 特徴 (the information window
// and the officer editor).
constexpr int kTacticsColumnCount = 23;
const ListColumnDef* GetTacticsColumn(int column);
const ListColumnPage* GetTacticsInfoPages();
