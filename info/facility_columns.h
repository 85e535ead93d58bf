#pragma once

#include "info/list_column.h"

// The facility-type table's 13 columns; rows are CHouseDesign handles. One page 特徴 (the
// construction window's design list).
constexpr int kFacilityColumnCount = 13;
const ListColumnDef* GetFacilityColumn(int column);
const ListColumnPage* GetFacilityPages();

// The city whose build costs the cost column shows (-1: the base costs).
void SetFacilityCostCity(int city);
