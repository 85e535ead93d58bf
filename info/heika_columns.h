#pragma once

#include "info/list_column.h"

// The troop-type table's 13 columns; rows are CHeika handles. Pages 特徴 and 説明.
constexpr int kHeikaColumnCount = 13;
const ListColumnDef* GetHeikaColumn(int column);
const ListColumnPage* GetHeikaInfoPages();
