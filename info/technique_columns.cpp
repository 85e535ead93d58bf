/*
 * Describes the technique list's columns, with rows read as CTechnology through functions that
 * tolerate null. Most cells depend on the row alone, but the two level columns also depend on the
 * force currently set for the list, so the same row can give different values after that force
 * changes. Columns with no data behind them use the shared empty text and all-equal comparison.
 */
#include "info/technique_columns.h"

#include "info/column_rules.h"
#include "info/list_context.h"
#include "world/force.h"
#include "world/person_tables.h"

namespace {

constexpr int kLastLeveledKind = 34; // kinds above it have no level word: level 0

const CTechnology* T(const void* object)
{
    return static_cast<const CTechnology*>(object);
}

// The kind doubles as the row's number and as the sort key of the name, reading and description
// columns.
int TechniqueId(const void* o)
{
    return T(o) != nullptr ? T(o)->GetKind() : -1;
}

const char* ReadingText(const void* o)
{
    return T(o) != nullptr ? T(o)->GetReading() : "";
}

const char* Reading(const void* o)
{
    return T(o) != nullptr ? T(o)->GetReading() : nullptr;
}

const char* DescriptionText(const void* o)
{
    return T(o) != nullptr ? T(o)->GetDescription() : "";
}

int Line(const void* o)
{
    return T(o) != nullptr ? T(o)->GetGroup() : -1;
}

const char* LineText(const void* o)
{
    // Groups 0 to 2 share one word but keep their own sort values, so rows that all read 軍略 can
    // still be ordered by group.
    static const char* const kLines[] = {"軍略", "軍略", "軍略", "政略", "固有"};
    const int line = Line(o);
    return line >= 0 && line < 5 ? kLines[line] : "";
}

// The force's level (next: plus one); -1 without force or for a negative level.
template <int Next> int Level(const void* o)
{
    const CForce* f = GetForce(GetTechniqueListForce());
    if (T(o) == nullptr || f == nullptr) {
        return -1;
    }
    const int kind = T(o)->GetKind();
    // Kinds above the limit never reach the force's lookup: kind 35 gives 0 for Level<0> and 1 for
    // Level<1>.
    const int level = kind > kLastLeveledKind ? 0 : f->GetTechnologyLevel(kind);
    // The sign is tested before adding, since -1 + 1 would otherwise turn a missing level into a 0
    // for the next-level column.
    return level < 0 ? -1 : level + Next;
}

// clang-format off
const ListColumnDef kTechniqueColumns[] = {
    {0, 0, 80, "技法", RecordNameText<CTechnology>, KnownFirstBy<TechniqueId>, nullptr, TechniqueId, nullptr, 1},
    {0, 0, 140, "読み", ReadingText, ReadingBy<Reading>, ReadingBy<Reading>, TechniqueId, nullptr, 1},
    {0, 0, 60, "系統", LineText, MissingFirstBy<Line>, nullptr, Line, nullptr, 1},
    {2, 0, 60, "費用", EmptyColumnText, AllEqual, nullptr, NoColumnValue, nullptr, 0},
    {2, 0, 60, "Lv", NumberOrEmptyText<Level<0>>, KnownFirstBy<Level<0>>, nullptr, Level<0>, nullptr, 0},
    {0, 0, 100, "必要技法", EmptyColumnText, AllEqual, nullptr, NoColumnValue, nullptr, 0},
    {0, 0, 600, "説明", DescriptionText, MissingFirstBy<TechniqueId>, nullptr, TechniqueId, nullptr, 1},
    {0, 0, 60, "状況", EmptyColumnText, AllEqual, AllEqual, NoColumnValue, nullptr, 0},
    {2, 0, 60, "難易度", EmptyColumnText, AllEqual, nullptr, NoColumnValue, nullptr, 0},
    {1, 0, 40, "固有", EmptyColumnText, AllEqual, nullptr, NoColumnValue, nullptr, 0},
    {2, 0, 60, "Lv", NumberOrEmptyText<Level<1>>, KnownFirstBy<Level<1>>, nullptr, Level<1>, nullptr, 0},
    {1, 0, 50, "VALID", ObjectValidText, SetFirstBy<ObjectValidValue>, nullptr, ObjectValidValue, nullptr, 0},
    {2, 0, 40, "番号", NumberText<TechniqueId>, MissingFirstBy<TechniqueId>, nullptr, TechniqueId, nullptr, 0},
    {0, 0, -1, "", nullptr, nullptr, nullptr, nullptr, nullptr, 0},
};
// clang-format on
static_assert(sizeof(kTechniqueColumns) / sizeof(kTechniqueColumns[0]) == kTechniqueColumnCount + 1);

// Column 10 is the next level, not the current one in column 4, though both are titled Lv. The -1
// ends the list.
constexpr int kFeatures[] = {0, 10, 2, 6, -1};
const ListColumnPage kTechniquePages[] = {{kFeatures, "特徴", nullptr}, {nullptr, "", nullptr}};

} // namespace

// Expects 0 to kTechniqueColumnCount, the last being the closing entry. The pointer refers to
// static data and is not to be freed.
const ListColumnDef* GetTechniqueColumn(int column)
{
    return &kTechniqueColumns[column];
}

const ListColumnPage* GetTechniquePages()
{
    return kTechniquePages;
}
