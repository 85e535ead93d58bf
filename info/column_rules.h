#pragma once

#include "info/list_column.h"
#include "info/pick_state.h"
#include "world/value_text.h"

// The pieces the column tables of the object lists are made of: a column is a value function of
// the row's object, and its compares apply one of the comparison rules to the two rows' values.

// The object of a row (a PickItem entry).
inline const void* RowObject(const void* row)
{
    return static_cast<const PickItem*>(row)->object;
}

using ColumnValue = int (*)(const void* object);
using ColumnReading = const char* (*)(const void* object);

template <ColumnValue Value> int KnownFirstBy(const void* a, const void* b)
{
    return CompareKnownFirst(Value(RowObject(a)), Value(RowObject(b)));
}

template <ColumnValue Value> int KnownFirstDescBy(const void* a, const void* b)
{
    return CompareKnownFirstDesc(Value(RowObject(a)), Value(RowObject(b)));
}

template <ColumnValue Value> int MissingFirstBy(const void* a, const void* b)
{
    return CompareMissingFirst(Value(RowObject(a)), Value(RowObject(b)));
}

// Descending, a negative value last.
template <ColumnValue Value> int DescendingMissingLastBy(const void* a, const void* b)
{
    return -CompareMissingFirst(Value(RowObject(a)), Value(RowObject(b)));
}

// Balances: a plain difference, no value counts as missing.
template <ColumnValue Value> int AscendingBy(const void* a, const void* b)
{
    return Value(RowObject(a)) - Value(RowObject(b));
}

template <ColumnValue Value> int SetFirstBy(const void* a, const void* b)
{
    return CompareSetFirst(Value(RowObject(a)) > 0, Value(RowObject(b)) > 0);
}

template <ColumnReading Reading> int ReadingBy(const void* a, const void* b)
{
    return CompareReadingOrder(Reading(RowObject(a)), Reading(RowObject(b)));
}

// The other direction keeps missing and empty readings last as well.
template <ColumnReading Reading> int ReadingReverseBy(const void* a, const void* b)
{
    const char* s = Reading(RowObject(a));
    const char* r = Reading(RowObject(b));
    if (s == nullptr || r == nullptr || s[0] == '\0' || r[0] == '\0') {
        return CompareReadingOrder(s, r);
    }
    return -CompareReadingOrder(s, r);
}

// Placeholder columns that no page shows: every comparison puts the second row first.
inline int AlwaysSecondFirst(const void*, const void*)
{
    return 1;
}

inline int AllEqual(const void*, const void*)
{
    return 0;
}

// A number column's text: empty for no object, else the value.
template <ColumnValue Value> const char* NumberText(const void* object)
{
    return object != nullptr ? IntToScratchString(Value(object)) : "";
}

// "－" for a negative value.
template <ColumnValue Value> const char* NumberOrDashText(const void* object)
{
    if (object == nullptr) {
        return "";
    }
    const int v = Value(object);
    return v < 0 ? "－" : IntToScratchString(v);
}

// The empty text for no object or a negative value.
template <ColumnValue Value> const char* NumberOrEmptyText(const void* object)
{
    const int v = object != nullptr ? Value(object) : -1;
    return v < 0 ? "" : IntToScratchString(v);
}

// "○"/"×", and "○"/nothing; the empty text for no object either way.
template <ColumnValue Value> const char* YesNoText(const void* object)
{
    return object != nullptr ? GetYesNoMarkText(Value(object) > 0 ? 1 : 0) : "";
}

template <ColumnValue Value> const char* YesBlankText(const void* object)
{
    return object != nullptr ? GetYesBlankMarkText(Value(object) > 0 ? 1 : 0) : "";
}

inline const char* EmptyColumnText(const void*)
{
    return "";
}

inline int ZeroColumnValue(const void*)
{
    return 0;
}

// The VALID columns.
int ObjectValidValue(const void* object);
const char* ObjectValidText(const void* object);

// A name built from a pattern ("%s軍団") into a fresh scratch string, at most bound - 1 bytes and
// cut between characters. The name is only ever an argument, never the format.
const char* FormatNameText(int bound, const char* pattern, const char* name);
