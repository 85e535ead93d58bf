#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "world/table_counts.h"

namespace qvtool {

constexpr int kCityLinks = 6;
constexpr int kDistResourceId = 501;
constexpr size_t kDistResourceBytes = 6'408;

using CityLinks = std::array<std::array<int, kCityLinks>, kCityCount>;    // -1 = no link
using HopTable = std::array<std::array<int32_t, kCityCount>, kCityCount>; // [from][to], -1 = unreachable

// Hops along the links from every city to every city (breadth first), 0 to itself.
HopTable ComputeHopTable(const CityLinks& links);

// The "DIST" resource: tag, city count, then the city count squared hops row by row, little-endian.
std::vector<uint8_t> MakeDistResource(const HopTable& hops);

} // namespace qvtool
