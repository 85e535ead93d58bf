#pragma once

#include "info/list_column.h"

// The officer table's columns as far as they are built (0 to 28: names, readings, years, the
// abilities, troop type, tactics, bravery, salary and rank); rows are CPerson handles.
constexpr int kPersonColumnCount = 29;
const ListColumnDef* GetPersonColumn(int column);

// The officer tabs the lists show until the full page sets land: 基本, 能力 and 戦法.
const ListColumnPage* GetPersonInfoPages();
