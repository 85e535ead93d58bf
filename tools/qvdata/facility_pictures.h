#pragma once

#include <cstdint>
#include <vector>

namespace qvtool {

// The city screen's facility pictures, one per map-object variant of a lot (the 40 objects of a
// facility position): 0 an empty lot, 1 a building site, 2 + v a finished facility of picture kind v,
// 12 + v the same at the top level, 22 + v the same while it is being enlarged. Picture kinds 0-8
// are the facility kinds 0-4 and 5-7 shifted by one (kind 5 shows as 6). Unused variants show the
// empty lot. 0xAARRGGBB pixels, rows top-down, width x height.
constexpr int kFacilityVariantCount = 40;
std::vector<uint32_t> DrawFacilityPicture(int variant, int width, int height);

} // namespace qvtool
