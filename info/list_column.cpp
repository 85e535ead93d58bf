/*
 * Holds the shared rules of the list columns: compares for values, readings and flags, counts of
 * pages and columns, lookup of a column by title, and the row sort. SortListRows puts a column's
 * two compares into one static record, which the sort reads back through SortColumnLookupOf, so
 * two sorts must not overlap. The card compares take another route: InstallListColumnCompares puts
 * them into numbered slots. Compares return a negative number when the first argument comes first.
 */
#include "info/list_column.h"

#include <cstring>

#include "info/city_columns.h"
#include "info/corps_columns.h"
#include "info/force_columns.h"
#include "info/item_columns.h"
#include "info/person_columns.h"
#include "platform/ring_string_buffer.h"
#include "world/online_tables.h"
#include "world/person.h"
#include "world/rules/online_cards.h"
#include "world/sort.h"

namespace {

constexpr int kSpecialStatus = 6;

// Compares get raw row pointers, so p must point at a PickItem, not at the object it holds.
const PickItem& Row(const void* p)
{
    return *static_cast<const PickItem*>(p);
}

int CompareSelected(const void* a, const void* b)
{
    return CompareClearFirst(Row(a).selected != 0, Row(b).selected != 0);
}

int CompareEnabled(const void* a, const void* b)
{
    return CompareClearFirst(Row(a).enabled != 0, Row(b).enabled != 0);
}

const char* EmptyText(const void*)
{
    return "";
}

// clang-format off
const ListColumnDef kSelectionColumns[] = {
    {0, 0, 40, "選択", EmptyText, CompareSelected, nullptr, NoColumnValue, nullptr, 0},
    {0, 0, 40, "選択", EmptyText, CompareEnabled, nullptr, NoColumnValue, nullptr, 0},
    {0, 0, -1, "", nullptr, nullptr, nullptr, nullptr, nullptr, 0},
};
// clang-format on

// The column being sorted, as the world's sort looks it up.
SortColumnDef s_sortColumn;

// The index is ignored; the answer is whatever SortListRows stored last.
const SortColumnDef* SortColumnLookupOf(int)
{
    return &s_sortColumn;
}

// ---- the card-officer compares the world's card sorting reaches through its slots

const CNetUserCard* CardOf(const void* row)
{
    return static_cast<const CNetUserCard*>(Row(row).object);
}

// A row without a card, or a card without a master, passes a null reading and so goes last.
int CompareCardReading(const void* a, const void* b)
{
    const CNetUserCard* x = CardOf(a);
    const CNetUserCard* y = CardOf(b);
    const CNetCard* mx = x != nullptr ? x->GetMaster() : nullptr;
    const CNetCard* my = y != nullptr ? y->GetMaster() : nullptr;
    return CompareReadingOrder(mx != nullptr ? mx->GetNameReading() : nullptr,
                               my != nullptr ? my->GetNameReading() : nullptr);
}

// The getter is a template argument, so each use is a plain function that fits a compare slot. A
// missing card counts as -1, which sorts after known values.
template <int (CNetUserCard::*Value)() const> int CompareCardValue(const void* a, const void* b)
{
    const CNetUserCard* x = CardOf(a);
    const CNetUserCard* y = CardOf(b);
    return CompareKnownFirst(x != nullptr ? (x->*Value)() : -1, y != nullptr ? (y->*Value)() : -1);
}

} // namespace

int CountListPages(const ListColumnPage* pages)
{
    int n = 0;
    // A null array counts as 0 pages, and the end entry with null columns is not counted.
    while (pages != nullptr && pages[n].columns != nullptr) {
        ++n;
    }
    return n;
}

int CountPageColumns(const ListColumnPage& page)
{
    int n = 0;
    while (page.columns != nullptr && page.columns[n] >= 0) {
        ++n;
    }
    return n;
}

const char* IntToScratchString(int value)
{
    return FormatScratchString(GetScratchRing(), "%d", value);
}

int NoColumnValue(const void*)
{
    return -1;
}

int IsSpecialOfficer(const CPerson* person)
{
    if (person == nullptr) {
        return 0;
    }
    const int id = person->GetId();
    return person->GetStatus() == kSpecialStatus || (id >= kFirstAlwaysKnownPerson && id <= kLastAlwaysKnownPerson) ? 1
                                                                                                                    : 0;
}

// (5, 2) gives 3, (5, -1) gives -1, (-1, 5) gives 1, and two unknowns are equal. Both values are 0
// or more by the time they are subtracted, so the result cannot overflow.
int CompareKnownFirst(int s, int r)
{
    if (s < 0 || r < 0) {
        if (s >= 0) {
            return -1;
        }
        return r >= 0 ? 1 : 0;
    }
    return s - r;
}

// Swapping the arguments of CompareKnownFirst would put unknowns first; here they stay last and
// the known values alone turn round, so (5, 2) gives -3.
int CompareKnownFirstDesc(int s, int r)
{
    if (s < 0 || r < 0) {
        return CompareKnownFirst(s, r);
    }
    return r - s;
}

int CompareMissingFirst(int s, int r)
{
    if (s < 0) {
        return -1;
    }
    if (r < 0) {
        return 1;
    }
    return s == r ? 0 : s - r;
}

int CompareReadingOrder(const char* s, const char* r)
{
    if (s == nullptr) {
        return r != nullptr ? 1 : 0;
    }
    if (r == nullptr) {
        return -1;
    }
    // Text comes first, then empty readings, then null. Without this test strcmp would put an
    // empty reading ahead of real ones.
    if ((s[0] == '\0') != (r[0] == '\0')) {
        return s[0] == '\0' ? 1 : -1;
    }
    return std::strcmp(s, r);
}

int CompareSetFirst(int s, int r)
{
    // Nonzero values are not told apart: 1 and 5 compare equal.
    if ((s != 0) == (r != 0)) {
        return 0;
    }
    return s != 0 ? -1 : 1;
}

int CompareClearFirst(int s, int r)
{
    if ((s != 0) == (r != 0)) {
        return 0;
    }
    return s == 0 ? -1 : 1;
}

const ListColumnDef* GetSelectionColumn(int column)
{
    return &kSelectionColumns[column];
}

// The first match wins: three item columns are titled 効果 (7, 9 and 10), and the lookup gives 7. An
// unknown table or a null title gives null.
const ListColumnDef* FindListColumn(int table, const char* title)
{
    ListColumnGetter getter = nullptr;
    int count = 0;
    switch (table) {
    case kListTablePersons:
        getter = GetPersonColumn;
        count = kPersonColumnCount;
        break;
    case kListTableCities:
        getter = GetCityColumn;
        count = kCityColumnCount;
        break;
    case kListTableForces:
        getter = GetForceColumn;
        count = kForceColumnCount;
        break;
    case kListTableItems:
        getter = GetItemColumn;
        count = kItemColumnCount;
        break;
    case kListTableCorps:
        getter = GetCorpsColumn;
        count = kCorpsColumnCount;
        break;
    default:
        break;
    }
    if (getter == nullptr || title == nullptr) {
        return nullptr;
    }
    for (int i = 0; i < count; ++i) {
        const ListColumnDef* column = getter(i);
        if (column->title != nullptr && std::strcmp(column->title, title) == 0) {
            return column;
        }
    }
    return nullptr;
}

int SortListRows(PickItem* rows, int count, const ListColumnDef* column, int direction)
{
    if (column == nullptr || column->compare == nullptr || rows == nullptr || count < 0) {
        return 0;
    }
    // The record must be filled before SortEntries runs, which reaches it through the lookup. Some
    // columns have no compareReverse, and that null is passed on as it is.
    s_sortColumn.ascending = column->compare;
    s_sortColumn.descending = column->compareReverse;
    return SortEntries(rows, sizeof(PickItem), 0, count, SortColumnLookupOf, direction != 0);
}

// The numbers are slots of the world's card sorting, so reordering them changes which value a card
// sort compares. These compares expect PickItem rows whose object is a CNetUserCard.
void InstallListColumnCompares()
{
    InstallRowColumnCompare(0, CompareCardReading);
    InstallRowColumnCompare(1, CompareCardValue<&CNetUserCard::GetCost>);
    InstallRowColumnCompare(2, CompareCardValue<&CNetUserCard::GetLevel>);
    InstallRowColumnCompare(3, CompareCardValue<&CNetUserCard::GetLeadership>);
    InstallRowColumnCompare(4, CompareCardValue<&CNetUserCard::GetWarPower>);
    InstallRowColumnCompare(5, CompareCardValue<&CNetUserCard::GetIntelligence>);
    InstallRowColumnCompare(6, CompareCardValue<&CNetUserCard::GetTroops>);
}
