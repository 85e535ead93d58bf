#pragma once

#include "info/list_column.h"

// The petition table's 8 columns; rows are CPetition handles.
constexpr int kPetitionColumnCount = 8;
const ListColumnDef* GetPetitionColumn(int column);
// One page 陳情 (the petition command's list): name, risk, skill, fame, cost and ability.
const ListColumnPage* GetPetitionPages();
