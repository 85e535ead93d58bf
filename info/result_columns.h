#pragma once

#include "info/list_column.h"

// What the facilities of one corps produced in the month, summed per city (the 成果 list's rows).
struct CorpsCityResult {
    int cityIndex = -1;
    int gold = 0;
    int food = 0;
    int troops = 0;
    int catapults = 0;
    int rams = 0;
    int fame = 0;
};

// Fills one record per city of the corps, in the corps' order, from the result records this corps
// produced; returns their count (0 for no corps). The records stay valid until the next call, which
// overwrites them: a list opened on them must be closed first.
int BuildCorpsResults(int district);
// Record i of the last build; null outside it.
CorpsCityResult* GetCorpsResult(int index);
// A list row over record i (null object outside the last build). The lists only hand a row's
// pointer back to its columns, which read it as a per-city record.
PickItem MakeCorpsResultItem(int index);

// The result table's 13 columns: 0-3, 11 and 12 read CResult handles, 4-10 the per-city records.
constexpr int kResultColumnCount = 13;
const ListColumnDef* GetResultColumn(int column);
// One page, 成果: city, gold, food, troops, rams, catapults, fame.
const ListColumnPage* GetResultPages();
