#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace qvtool {

constexpr int kAiMapFlagsResourceId = 47;
constexpr int kTacticAIResourceId = 48;
constexpr int kTacticPairResourceId = 49;
constexpr int kAiRoutePointsResourceId = 508;

// The battle AI's map flags (resource 47, from data/battle/ai_maps.txt) and its use of the tactics
// (resource 48, from data/battle/tactic_ai.txt), its table of tactic pairs (resource 49, from
// data/battle/tactic_pairs.txt) and the route points of the fields (resource 508, from
// data/battle/route_points.txt); false with a message naming the file and line.
bool MakeBattleAITableResources(const std::string& sourceDir, std::map<int, std::vector<uint8_t>>& stored,
                                std::string& error);

} // namespace qvtool
