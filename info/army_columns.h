#pragma once

#include "info/list_column.h"

// The army table's 12 columns; rows are CGunzei handles. No list shows it: the message texts read
// its texts and values.
constexpr int kArmyColumnCount = 12;
const ListColumnDef* GetArmyColumn(int column);
