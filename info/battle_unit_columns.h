#pragma once

#include "info/list_column.h"

class CButai;
class CUnitFormation;

// The battle units' table: 46 columns over the units of a running battle (rows are
// CUnitFormation objects). The war council's unit list shows two pages of it; the message texts
// read any column of a unit.
constexpr int kBattleUnitColumnCount = 46;
const ListColumnDef* GetBattleUnitColumn(int column);

// The running battle's unit led by the unit record's leader; none outside a battle. The message
// texts carry unit records and read this table through it.
const CUnitFormation* FindBattleUnitOfRecord(const CButai* unit);

// The face of a unit's leader (a row's object); -1 without one.
int GetBattleUnitFaceId(const void* unit);

// The war council's pages: 関連 and 戦法.
const ListColumnPage* GetBattleUnitPages();
