#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace qvtool {

// The pictures the builder draws itself, as stored pack resources by resource id: the framed
// panels and bars that screens stretch by their slices, and the ten digit strips (resource 2).
bool MakePictureResources(const std::string& fontPath, std::map<int, std::vector<uint8_t>>& stored, std::string& error);

struct DigitStripSize {
    int cellWidth;
    int cellHeight;
};

// Cell sizes of the ten digit strips, by strip number.
extern const DigitStripSize kDigitStripSizes[10];

constexpr int kDigitStripResourceId = 2;

} // namespace qvtool
