#pragma once

#include "info/list_column.h"

// The rank table's 15 columns; rows are CRank handles. Column 3 reads the rank list force of
// list_context.h.
constexpr int kRankColumnCount = 15;
const ListColumnDef* GetRankColumn(int column);

// The information window's world list (特徴 with the ruling forces, 条件) and the own-force list
// (特徴 with the holder).
const ListColumnPage* GetRankInfoPages();
const ListColumnPage* GetRankOwnPages();
