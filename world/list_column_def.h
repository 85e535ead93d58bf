#pragma once

#include <cstdint>

// The column record of the information lists. The tables and the lists live in info/; the record
// sits here because the message texts, the tooltips and the parameter views below info/ read its
// title and call its text function, and the world's sorting calls its compares.

// Compare of two rows (the lists' PickItem entries): negative puts the first row first.
using ListCompare = int (*)(const void* a, const void* b);

struct ListColumnDef {
    int32_t align = 0;  // 0 left, 1 centred, 2 right
    int32_t align2 = 0; // carried, never read
    int32_t width = -1; // pixels; -1 ends a table
    const char* title = "";
    const char* (*getText)(const void* object) = nullptr; // null: a blank cell
    ListCompare compare = nullptr;
    ListCompare compareReverse = nullptr; // optional: the other direction
    int (*getValue)(const void* object) = nullptr;
    int (*getColour)(const void* object) = nullptr; // optional; -1 keeps the list's colour
    int32_t firstAsIs = 0;                          // 1: the first sort uses compare unchanged
};

// Column i of a table (no bounds check: callers ask only for indices their pages name).
using ListColumnGetter = const ListColumnDef* (*)(int column);

// The column tables the lower folders ask for by title (the tooltips, the message texts).
enum ListColumnTable : int {
    kListTablePersons = 0,
    kListTableCities = 1,
    kListTableForces = 2,
    kListTableItems = 3,
    kListTableCorps = 4,
};
