#pragma once

#include "info/list_column.h"

class CHisaku;

// The secret-strategy table's 38 columns; rows are CHisaku handles. The development pages read
// the 20 development rows, which BuildHisakuRows fills for one corps first.
constexpr int kHisakuColumnCount = 38;
constexpr int kHisakuRowCount = 20;

struct HisakuRow {
    int id = 0;
    int owned = 0;         // the force's strategy slots holding it
    int developable = 0;   // the cities' officers can develop it and the corps can pay
    int developing = 0;    // the force's development command targets it
    int goldShortfall = 0; // cost minus the corps' gold, not below 0
    int extraRequirement = 0;
    int lackingCount = 0; // alternative sets of lacking skills (0 to 3)
    char requiredText[64] = {};
    char firstLackingText[64] = {};
    char allLackingText[128] = {};
};

// Fills the rows for the corps' force over the given city or, with wholeForce, every city of every
// corps of the force. A missing corps, force or city leaves the rows as they were.
void BuildHisakuRows(int corps, int city, int wholeForce);
// Row id (0 to 19), or null.
const HisakuRow* GetHisakuRow(int id);

// counts[20]: one for the skill of each used required-skill slot.
void CountHisakuSkills(int* counts, const CHisaku* hisaku);
// "skill×count" items separated by "／"; empty without required skills.
const char* GetHisakuSkillsText(const CHisaku* hisaku);

// The officer chosen in the development dialog (-1 none): the development-months columns show
// his months while it is set.
void SetHisakuDeveloper(int personId);

const ListColumnDef* GetHisakuListColumn(int column);
// 状況, 不足, 効果 (two-line rows): the information window and the development dialog.
const ListColumnPage* GetHisakuInfoPages();
// 効果 alone: the strategy pickers.
const ListColumnPage* GetHisakuPickPages();
// 関連: the records windows.
const ListColumnPage* GetHisakuRecordPages();
