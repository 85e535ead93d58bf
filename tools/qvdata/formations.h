#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace qvtool {

constexpr int kFormationTemplateResourceId = 7;
constexpr int kSoldierCountResourceId = 8;

// The unit formation template (resource 7: [mode][type][bracket][row][column] of int32) and the
// soldier counts (resource 8: [type][bracket]) from data/formations.tsv, as stored resources.
bool MakeFormationResources(const std::string& sourceDir, std::map<int, std::vector<uint8_t>>& stored,
                            std::string& error);

} // namespace qvtool
