/*
 * Supplies the kingdom list's columns from untyped CKingdom rows: accessors give texts or numbers
 * with a fallback for a null row, the table binds them to compares, and the page picks which
 * columns show.
 */
#include "info/kingdom_columns.h"

#include "info/column_rules.h"
#include "world/reference_tables.h"

namespace {

const CKingdom* K(const void* object)
{
    return static_cast<const CKingdom*>(object);
}

int KingdomId(const void* o)
{
    return K(o) != nullptr ? K(o)->GetIndex() : -1;
}

int Kin(const void* o)
{
    return K(o) != nullptr ? K(o)->GetKin() : -1;
}

const char* Name(const void* o)
{
    return K(o) != nullptr ? K(o)->GetName() : "";
}

// Null marks a missing row for the compare, while ReadingText gives "" for display.
const char* Reading(const void* o)
{
    return K(o) != nullptr ? K(o)->GetNameReading() : nullptr;
}

const char* ReadingText(const void* o)
{
    return K(o) != nullptr ? K(o)->GetNameReading() : "";
}

// Display text; its column sorts by KingdomId, so the wording does not affect the order.
const char* Description(const void* o)
{
    return K(o) != nullptr ? K(o)->GetDescription() : "";
}

// clang-format off
const ListColumnDef kKingdomColumns[] = {
    {0, 0, 40, "国号", Name, KnownFirstBy<KingdomId>, nullptr, KingdomId, nullptr, 1},
    {0, 0, 40, "読み", ReadingText, ReadingBy<Reading>, nullptr, KingdomId, nullptr, 1},
    {0, 0, 600, "説明", Description, KnownFirstDescBy<KingdomId>, nullptr, KingdomId, nullptr, 0},
    {2, 0, 80, "血縁番号", NumberText<Kin>, KnownFirstDescBy<Kin>, nullptr, Kin, nullptr, 0},
    {1, 0, 50, "VALID", ObjectValidText, SetFirstBy<ObjectValidValue>, nullptr, ObjectValidValue, nullptr, 0},
    {2, 0, 40, "番号", NumberText<KingdomId>, MissingFirstBy<KingdomId>, nullptr, KingdomId, nullptr, 0},
    {0, 0, -1, "", nullptr, nullptr, nullptr, nullptr, nullptr, 0},
};
// clang-format on
static_assert(sizeof(kKingdomColumns) / sizeof(kKingdomColumns[0]) == kKingdomColumnCount + 1);

// Shows name, reading and description. The kin number, VALID and index columns stay in the table
// but off this page; -1 ends the list.
constexpr int kFeatures[] = {0, 1, 2, -1};
const ListColumnPage kKingdomPages[] = {{kFeatures, "特徴", nullptr}, {nullptr, "", nullptr}};

} // namespace

// The index is not checked: 0 to 5 are columns, 6 is the end row with null functions.
const ListColumnDef* GetKingdomColumn(int column)
{
    return &kKingdomColumns[column];
}

const ListColumnPage* GetKingdomPages()
{
    return kKingdomPages;
}
