/*
 * Supplies the skill list with its static column table and its single page. Rows arrive as untyped
 * pointers, which small adapters cast to CSkill and turn into cell text or sort keys. A
 * static_assert ties the table's length to kSkillColumnCount plus the closing entry.
 */
#include "info/skill_columns.h"

#include "info/column_rules.h"
#include "world/person_tables.h"

namespace {

const CSkill* S(const void* object)
{
    return static_cast<const CSkill*>(object);
}

int SkillId(const void* o)
{
    return S(o) != nullptr ? S(o)->GetNumber() : -1;
}

const char* ReadingText(const void* o)
{
    return S(o) != nullptr ? S(o)->GetReading() : "";
}

const char* DescriptionText(const void* o)
{
    return S(o) != nullptr ? S(o)->GetDescription() : "";
}

const char* ShortDescriptionText(const void* o)
{
    return S(o) != nullptr ? S(o)->GetShortDescription() : "";
}

// Null for a missing row, where ReadingText gives an empty string: this one feeds the sort, that
// one the cell.
const char* Reading(const void* o)
{
    return S(o) != nullptr ? S(o)->GetReading() : nullptr;
}

// clang-format off
const ListColumnDef kSkillColumns[] = {
    {0, 0, 40, "特技", RecordNameText<CSkill>, KnownFirstBy<SkillId>, nullptr, SkillId, nullptr, 1},
    {0, 0, 60, "読み", ReadingText, ReadingBy<Reading>, ReadingBy<Reading>, SkillId, nullptr, 1},
    {0, 0, 600, "説明", DescriptionText, DescendingMissingLastBy<SkillId>, nullptr, SkillId, nullptr, 0},
    {0, 0, 200, "説明", ShortDescriptionText, DescendingMissingLastBy<SkillId>, nullptr, SkillId, nullptr,
     0},
    {1, 0, 50, "VALID", ObjectValidText, SetFirstBy<ObjectValidValue>, nullptr, ObjectValidValue, nullptr, 0},
    {2, 0, 40, "番号", NumberText<SkillId>, MissingFirstBy<SkillId>, nullptr, SkillId, nullptr, 0},
    {0, 0, -1, "", nullptr, nullptr, nullptr, nullptr, nullptr, 0},
};
// clang-format on
static_assert(sizeof(kSkillColumns) / sizeof(kSkillColumns[0]) == kSkillColumnCount + 1);

// Columns 3 to 5 are in the table but not on this page; -1 ends the index list.
constexpr int kSkillPage[] = {0, 1, 2, -1};
const ListColumnPage kSkillPages[] = {{kSkillPage, "特技", nullptr}, {nullptr, "", nullptr}};

} // namespace

const ListColumnDef* GetSkillColumn(int column)
{
    // The index is used unchecked: 0 to 5 are columns, 6 is the closing entry.
    return &kSkillColumns[column];
}

const ListColumnPage* GetSkillPages()
{
    return kSkillPages;
}
