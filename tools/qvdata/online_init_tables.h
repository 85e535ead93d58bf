#pragma once

#include <cstdint>
#include <vector>

#include "tools/qvdata/world_sources.h"

namespace qvtool {

// A part of the online service's initial data that replaces a strategy table while the online mode
// runs: its number in the data's directory, its count (for the balance parameters the byte size)
// and its bytes.
struct OnlineInitPart {
    int part = 0;
    int count = 0;
    std::vector<uint8_t> bytes;
};

// Parts 0 (the balance parameters: a 24-byte head, then the records), 3 (secret plans, 16-byte
// entries), 4 (tactics, 60) and 5 (troop types, 32), made from the records the default data set
// holds, so the online mode plays by the same figures. A plan's cost goes in hundreds of gold (the
// online entry has one signed byte for it). Empty when the sources do not make a world.
std::vector<OnlineInitPart> MakeOnlineInitParts(const WorldSources& world);

// The reference service's file: per part three 32-bit words (part, count, byte size), then its bytes.
std::vector<uint8_t> BuildOnlineInitTablesFile(const std::vector<OnlineInitPart>& parts);

} // namespace qvtool
