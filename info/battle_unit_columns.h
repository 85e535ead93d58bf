#pragma once

#include "info/list_column.h"

class CButai;

// The battle units' table: 46 columns over the units of a running battle. The war council's unit
// list shows two pages of it; the message texts read any column of a unit. The rows are the
// battle's own unit objects, so the battle implements the table and app/ sets it; without one the
// table is empty and no unit record has a battle unit.
constexpr int kBattleUnitColumnCount = 46;

class IBattleUnitTable {
public:
    virtual ~IBattleUnitTable() = default;
    // Columns 0 to kBattleUnitColumnCount - 1, then the terminator.
    virtual const ListColumnDef* GetColumn(int column) = 0;
    // The running battle's unit (a row object) led by the unit record's leader; null outside a battle.
    virtual const void* FindUnitOfRecord(const CButai* unit) = 0;
    // The face of a row's unit leader; -1 without one.
    virtual int GetFaceId(const void* unit) = 0;
    // The war council's pages: 関連 and 戦法.
    virtual const ListColumnPage* GetPages() = 0;
};

// null: the empty table.
void SetBattleUnitTable(IBattleUnitTable* table);

// The set table's answers (the list windows take the column getter as a plain function).
const ListColumnDef* GetBattleUnitColumn(int column);
const void* FindBattleUnitOfRecord(const CButai* unit);
int GetBattleUnitFaceId(const void* unit);
const ListColumnPage* GetBattleUnitPages();
