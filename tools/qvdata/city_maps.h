#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace qvtool {

// The city pictures of the city screen (map indices 48 and above): for each of the 20 city pictures
// its terrain layer, projection, depth layer, picture and depth image and its building-site
// records, and the shared building image bank (resource 1000). From data/battle/cities.txt.
bool MakeCityMapResources(const std::string& sourceDir, std::map<int, std::vector<uint8_t>>& stored,
                          std::string& error);

} // namespace qvtool
