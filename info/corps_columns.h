#pragma once

#include "info/list_column.h"

class CCity;
class CDistrict;

// The corps table's 40 columns; rows are CDistrict handles.
constexpr int kCorpsColumnCount = 40;
const ListColumnDef* GetCorpsColumn(int column);

// The information window's corps tabs (状態, 軍事, 収支, 方針１, 方針２), and the same behind a
// first tab 関連 of the corps name alone (the new-corps command).
const ListColumnPage* GetCorpsInfoPages();
const ListColumnPage* GetCorpsCommandPages();

// The corps name: the commander's full name followed by 軍団; empty without corps or commander.
const char* GetDistrictName(const CDistrict* district);
const char* GetCityCorpsName(const CCity* city);
// Gold plus gold balance and food plus food income, each at most 10,000,000.
int GetDistrictExpectedGold(const CDistrict* district);
int GetDistrictExpectedFood(const CDistrict* district);
