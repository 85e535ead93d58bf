#pragma once

#include "info/list_column.h"

// The skill table's 6 columns; rows are CSkill handles. One page 特技 (the officer editor's skill
// picker).
constexpr int kSkillColumnCount = 6;
const ListColumnDef* GetSkillColumn(int column);
const ListColumnPage* GetSkillPages();
