/*
 * Forwards each table query to whichever battle unit table is currently set, falling back to an
 * empty one so callers need no check for a running battle.
 */
#include "info/battle_unit_columns.h"

namespace {

class CNoBattleUnitTable final : public IBattleUnitTable {
public:
    const ListColumnDef* GetColumn(int) override { return &kEnd; }
    const void* FindUnitOfRecord(const CButai*) override { return nullptr; }
    int GetFaceId(const void*) override { return -1; }
    const ListColumnPage* GetPages() override { return kNoPages; }

private:
    static constexpr ListColumnDef kEnd{};
    static constexpr ListColumnPage kNoPages[] = {{nullptr, "", nullptr}};
};

CNoBattleUnitTable s_noTable;
// Not owned: the setter neither copies nor deletes it, so the table must be unset before it is
// destroyed.
IBattleUnitTable* s_table = nullptr;

IBattleUnitTable& Table()
{
    return s_table != nullptr ? *s_table : s_noTable;
}

} // namespace

void SetBattleUnitTable(IBattleUnitTable* table)
{
    s_table = table;
}

const ListColumnDef* GetBattleUnitColumn(int column)
{
    return Table().GetColumn(column);
}

const void* FindBattleUnitOfRecord(const CButai* unit)
{
    return Table().FindUnitOfRecord(unit);
}

int GetBattleUnitFaceId(const void* unit)
{
    // A null row answers -1 here, without reaching the table.
    return unit != nullptr ? Table().GetFaceId(unit) : -1;
}

const ListColumnPage* GetBattleUnitPages()
{
    return Table().GetPages();
}
