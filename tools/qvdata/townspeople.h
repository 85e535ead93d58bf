#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace qvtool {

// The city screen's townspeople, sprite sets 1-9: for each a sheet (a raw picture, compressed) of
// 4 rows x 12 facings, four 16 x 28 frames a cell, and its "AIMG" frame table (stored). Row 1 walks,
// row 3 stands. False when another resource already claims one of their ids.
bool MakeTownspeopleResources(std::map<int, std::vector<uint8_t>>& stored,
                              std::map<int, std::vector<uint8_t>>& compressed, std::string& error);

// The sheet of set s as drawn: 0xAARRGGBB pixels, rows top-down.
std::vector<uint32_t> DrawTownspeopleSheet(int set, int& width, int& height);

} // namespace qvtool
