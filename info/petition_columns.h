#pragma once

#include "info/list_column.h"

// The petition table's 8 columns; rows are CPetition handles.
constexpr int kPetitionColumnCount = 8;
const ListColumnDef* GetPetitionColumn(int column);
