#pragma once

#include "info/list_column.h"

// The item table's 14 columns; rows are CItem handles.
constexpr int kItemColumnCount = 14;
const ListColumnDef* GetItemColumn(int column);

// One tab 特徴 each: the information window's world list, the details (without the owning
// force), the reward and diplomacy item dialogs.
const ListColumnPage* GetItemInfoPages();
const ListColumnPage* GetItemDetailPages();
const ListColumnPage* GetItemGiftPages();
