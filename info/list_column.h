#pragma once

#include <cstdint>

#include "info/pick_state.h"
#include "world/list_column_def.h"

class CPerson;

// Colours a whole row: (0, object, 0, 0, scratch, scratch, colour out).
using RowColourFunc = void (*)(int zero, const void* object, int a, int b, int* scratchA, int* scratchB, int* colour);

// One tab: column indices ended by -1.
struct ListColumnPage {
    const int* columns = nullptr; // null ends a page table
    const char* title = "";
    RowColourFunc rowColour = nullptr;
};

// The number of pages before the terminator.
int CountListPages(const ListColumnPage* pages);
// Entries of the page's column list before the first negative one.
int CountPageColumns(const ListColumnPage& page);

// The number formatted with "%d" into the next scratch string.
const char* IntToScratchString(int value);
int NoColumnValue(const void* object);
// A named record's name; empty for no object.
template <class T> const char* GetRecordName(const T* object)
{
    return object != nullptr && object->IsBound() ? object->GetName() : "";
}
// The same for a column's untyped row object.
template <class T> const char* RecordNameText(const void* object)
{
    return GetRecordName(static_cast<const T*>(object));
}
// 1 for a status-6 person or ids 1300-1349; 0 otherwise and for none.
int IsSpecialOfficer(const CPerson* person);

// The comparison rules of the columns (s the first row's value, r the second's; a negative value is
// missing).
int CompareKnownFirst(int s, int r);
int CompareKnownFirstDesc(int s, int r);
int CompareMissingFirst(int s, int r);
// Name readings: null means no object; an empty reading sorts after a non-empty one.
int CompareReadingOrder(const char* s, const char* r);
int CompareSetFirst(int s, int r);
int CompareClearFirst(int s, int r);

// The two-column selection table sorted by the check column: 0 the selected flags, 1 the enabled.
const ListColumnDef* GetSelectionColumn(int column);

// A table's column by its title (the first with that title); null for a table or title it lacks.
const ListColumnDef* FindListColumn(int table, const char* title);

// Sorts the rows by one column with the stable merge sort: direction 1 uses compare, 0 uses
// compareReverse or the negated compare. Equal rows keep their order. 0 when the column has no
// compare.
int SortListRows(PickItem* rows, int count, const ListColumnDef* column, int direction);

// The world's card sorting waits for seven list compares (slot 0 the reading, ascending; slots 1-6
// cost, level, leadership, war, intelligence and troops, larger first). Installed at start-up.
void InstallListColumnCompares();
