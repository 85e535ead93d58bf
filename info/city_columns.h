#pragma once

#include "info/list_column.h"

// The city table's 51 columns; rows are CCity handles. Columns 45 and 48 read the command origin
// city of list_context.h.
constexpr int kCityColumnCount = 51;
const ListColumnDef* GetCityColumn(int column);

// The information window's city tabs (状態, 軍事, 内政, 地理); the command dialogs' set behind a
// first tab 関連 of the city name alone; the officer editor's set.
const ListColumnPage* GetCityInfoPages();
const ListColumnPage* GetCityCommandPages();
const ListColumnPage* GetCityEditorPages();

// The single 関連 pages that command dialogs copy into a table of their own (0 to 6; the third
// appears twice in the system's set, so index 3 repeats it).
constexpr int kCitySinglePageCount = 7;
const ListColumnPage* GetCitySinglePage(int index);
// The single pages that lead with a convoy's months from the source city (column 45) and with a
// command's months from it (column 48).
constexpr int kCityTransportTurnsPage = 1, kCityCommandTurnsPage = 4;
// The command dialogs' set with single page index (0 to 6) in place of its first 関連 page; the
// command set itself for any other index.
const ListColumnPage* GetCityCommandPagesWith(int singlePage);
