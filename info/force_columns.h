#pragma once

#include "info/list_column.h"

class CForce;

// The force table's 70 columns; rows are CForce handles. Columns 19-21, 27, 64, 65 and 67 read
// the diplomacy references of list_context.h.
constexpr int kForceColumnCount = 70;
const ListColumnDef* GetForceColumn(int column);

// The information window's force tabs (状態１, 状態２, 秘策, 外交, 軍事, 収支); the diplomacy
// dialog's set behind a first tab 関連 of the ruler alone, and its second set (関連 with the
// diplomacy figures, 状態１, 状態２).
const ListColumnPage* GetForceInfoPages();
const ListColumnPage* GetForceDiplomacyPages();
const ListColumnPage* GetForceDiplomacyDetailPages();

// The force name: the kingdom name, or the ruler's full name without kingdom, followed by 軍.
const char* GetForceArmyName(const CForce* force);
// The row-th (0-2) of the force's secret strategies in slot order, free slots skipped; empty when
// it has fewer or for another row.
const char* GetForceHisakuText(const CForce* force, int row);
