/*
 * Describes the troop-type list as constant tables: one entry per column, holding the functions
 * that turn an untyped row handle into text, order and value. A caller takes an entry by number
 * from GetHeikaColumn, while the pages pick columns by the same numbers. The readers defined here
 * answer a null handle themselves.
 */
#include "info/heika_columns.h"

#include "info/column_rules.h"
#include "world/reference_tables.h"

namespace {

const CHeika* H(const void* object)
{
    return static_cast<const CHeika*>(object);
}

// The getter is a template argument, so each instance is a plain function taking const void*, the
// form a column entry stores. A null handle gives -1.
template <int (CHeika::*Field)() const> int Value(const void* o)
{
    return H(o) != nullptr ? (H(o)->*Field)() : -1;
}

const char* Name(const void* o)
{
    return H(o) != nullptr ? H(o)->GetName() : "";
}

// For ordering only: a null handle gives nullptr here, where ReadingText gives an empty text to
// display.
const char* Reading(const void* o)
{
    return H(o) != nullptr ? H(o)->GetNameReading() : nullptr;
}

const char* ReadingText(const void* o)
{
    return H(o) != nullptr ? H(o)->GetNameReading() : "";
}

const char* Description(const void* o)
{
    return H(o) != nullptr ? H(o)->GetDescription() : "";
}

constexpr auto kId = Value<&CHeika::GetNumber>;

#define QV_FIGURE(title, width, field, rule)                                                                           \
    {                                                                                                                  \
        2, 0, width, title, NumberText<Value<field>>, rule<Value<field>>, nullptr, Value<field>, nullptr, 0            \
    }

// clang-format off
const ListColumnDef kHeikaColumns[] = {
    {0, 0, 40, "兵科", Name, KnownFirstBy<kId>, nullptr, kId, nullptr, 1},
    {0, 0, 60, "読み", ReadingText, ReadingBy<Reading>, nullptr, kId, nullptr, 1},
    QV_FIGURE("攻撃", 60, &CHeika::GetAttack, KnownFirstBy),
    QV_FIGURE("間接攻撃", 100, &CHeika::GetIndirectAttack, KnownFirstBy),
    QV_FIGURE("破壊", 60, &CHeika::GetDestruction, KnownFirstBy),
    QV_FIGURE("防御", 60, &CHeika::GetDefence, KnownFirstBy),
    QV_FIGURE("機動", 60, &CHeika::GetMobility, KnownFirstBy),
    QV_FIGURE("射程", 40, &CHeika::GetRange, KnownFirstBy),
    QV_FIGURE("攻撃前", 60, &CHeika::GetFirstStrikeDelay, MissingFirstBy),
    QV_FIGURE("攻撃後", 60, &CHeika::GetAttackInterval, MissingFirstBy),
    {0, 0, 340, "説明", Description, KnownFirstBy<kId>, nullptr, kId, nullptr, 1},
    {1, 0, 50, "VALID", ObjectValidText, SetFirstBy<ObjectValidValue>, nullptr, ObjectValidValue, nullptr, 0},
    {2, 0, 40, "番号", NumberText<kId>, MissingFirstBy<kId>, nullptr, kId, nullptr, 0},
    {0, 0, -1, "", nullptr, nullptr, nullptr, nullptr, nullptr, 0},
};
// clang-format on
static_assert(sizeof(kHeikaColumns) / sizeof(kHeikaColumns[0]) == kHeikaColumnCount + 1);

#undef QV_FIGURE

// Indexes into kHeikaColumns, closed by -1: 7 is 射程, 10 is 説明. Inserting a column shifts them, so
// change both together.
constexpr int kFeatures[] = {0, 1, 2, 3, 4, 5, 6, 7, -1};
constexpr int kDescription[] = {0, 10, -1};
const ListColumnPage kHeikaInfoPages[] = {
    {kFeatures, "特徴", nullptr}, {kDescription, "説明", nullptr}, {nullptr, "", nullptr}};

} // namespace

// The index is not checked: 0 to 12 are columns, 13 is the closing entry of width -1.
const ListColumnDef* GetHeikaColumn(int column)
{
    return &kHeikaColumns[column];
}

const ListColumnPage* GetHeikaInfoPages()
{
    return kHeikaInfoPages;
}
