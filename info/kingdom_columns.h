#pragma once

#include "info/list_column.h"

// The kingdom table's 6 columns; rows are CKingdom handles. Its one page (特徴) serves the event
// scripts' kingdom-name choice.
constexpr int kKingdomColumnCount = 6;
const ListColumnDef* GetKingdomColumn(int column);
const ListColumnPage* GetKingdomPages();
