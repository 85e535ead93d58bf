#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace qvtool {

// The advisor's and the battle tutorial's guide pictures 0-36 (stored raw, 532 x 400, shown beside
// the speaker's portrait), each a captioned sketch of what its line explains: pictures 0-24 in
// resources 1313-1337, 25-35 in 481-491, 36 in 511. False when another resource already claims
// one of their ids.
bool MakeGuidePictureResources(const std::map<int, std::vector<uint8_t>>& compressed,
                               std::map<int, std::vector<uint8_t>>& stored, const std::string& fontPath,
                               std::string& error);

constexpr int kGuidePictureWidth = 532;
constexpr int kGuidePictureHeight = 400;
constexpr int kGuidePictureCount = 37;
// The resource of guide picture index 0-36.
int GuidePictureResourceId(int index);

} // namespace qvtool
