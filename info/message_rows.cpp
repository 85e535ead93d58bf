/*
 * Answers a message text's request for one field of an object by borrowing a column of the
 * matching information list. Both entry points choose the column with RowOf and the record with
 * RowObjectOf, then call the column's text or value function.
 */
#include "info/message_rows.h"

#include "info/army_columns.h"
#include "info/battle_unit_columns.h"
#include "info/city_columns.h"
#include "info/corps_columns.h"
#include "info/force_columns.h"
#include "info/hisaku_columns.h"
#include "info/item_columns.h"
#include "info/person_columns.h"
#include "info/technique_columns.h"
#include "ui/text/text_utils.h"

namespace {

// The secret-strategy table holds the development rows after the thirteen the texts name.
constexpr int kHisakuMessageRows = 13;

// Each case tests the row against its table's own count before calling the getter, so a row past
// the end or an unknown kind gives null.
const ListColumnDef* RowOf(MessageObjectKind kind, int row)
{
    if (row < 0) {
        return nullptr;
    }
    switch (kind) {
    case kMsgPerson:
        return row < kPersonColumnCount ? GetPersonColumn(row) : nullptr;
    case kMsgForce:
        return row < kForceColumnCount ? GetForceColumn(row) : nullptr;
    case kMsgDistrict:
        return row < kCorpsColumnCount ? GetCorpsColumn(row) : nullptr;
    case kMsgCity:
        return row < kCityColumnCount ? GetCityColumn(row) : nullptr;
    case kMsgArmy:
        return row < kArmyColumnCount ? GetArmyColumn(row) : nullptr;
    case kMsgHisaku:
        // Both limits apply: row 12 is the last that can be read and row 13 gives null, even
        // though the table goes on.
        return row < kHisakuMessageRows && row < kHisakuColumnCount ? GetHisakuListColumn(row) : nullptr;
    case kMsgTechnology:
        return row < kTechniqueColumnCount ? GetTechniqueColumn(row) : nullptr;
    case kMsgItem:
        return row < kItemColumnCount ? GetItemColumn(row) : nullptr;
    case kMsgUnit:
        return row < kBattleUnitColumnCount ? GetBattleUnitColumn(row) : nullptr;
    default:
        return nullptr;
    }
}

// A text's unit is a unit record; the table reads the battle unit it leads.
const void* RowObjectOf(MessageObjectKind kind, const void* object)
{
    return kind == kMsgUnit ? static_cast<const void*>(FindBattleUnitOfRecord(static_cast<const CButai*>(object)))
                            : object;
}

} // namespace

// On false the out buffer is left untouched. A column that returns a null text still counts as
// success and writes an empty string.
bool GetMessageRowText(MessageObjectKind kind, const void* object, int row, char* out, int size)
{
    const ListColumnDef* column = RowOf(kind, row);
    object = RowObjectOf(kind, object);
    if (column == nullptr || column->getText == nullptr || object == nullptr || out == nullptr || size <= 0) {
        return false;
    }
    const char* text = column->getText(object);
    CopySjisBounded(out, size_t(size), text != nullptr ? text : "");
    return true;
}

// The 0 for a missing column, function or object cannot be told from a real value of 0.
int GetMessageRowValue(MessageObjectKind kind, const void* object, int row)
{
    const ListColumnDef* column = RowOf(kind, row);
    object = RowObjectOf(kind, object);
    return column != nullptr && column->getValue != nullptr && object != nullptr ? column->getValue(object) : 0;
}
