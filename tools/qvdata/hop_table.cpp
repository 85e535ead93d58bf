/*
 * Finds the fewest links between every pair of cities with one breadth-first search per starting
 * city, then serialises the table as a tagged little-endian resource.
 */
#include "tools/qvdata/hop_table.h"

namespace qvtool {

HopTable ComputeHopTable(const CityLinks& links)
{
    HopTable hops;
    for (int from = 0; from < kCityCount; ++from) {
        hops[from].fill(-1);
        hops[from][from] = 0;
        // One slot per city is enough: a city is queued only while its hop count is still -1, and
        // gets its count at that moment.
        int queue[kCityCount];
        int head = 0;
        int tail = 0;
        queue[tail++] = from;
        while (head < tail) {
            const int city = queue[head++];
            for (int next : links[city]) {
                if (next >= 0 && next < kCityCount && hops[from][next] < 0) {
                    hops[from][next] = hops[from][city] + 1;
                    queue[tail++] = next;
                }
            }
        }
    }
    return hops;
}

std::vector<uint8_t> MakeDistResource(const HopTable& hops)
{
    std::vector<uint8_t> out;
    out.reserve(kDistResourceBytes);
    auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            out.push_back(uint8_t(v >> (8 * i)));
        }
    };
    out.insert(out.end(), {'D', 'I', 'S', 'T'});
    put32(kCityCount);
    for (const auto& row : hops) {
        for (int32_t h : row) {
            // An unreachable city's -1 is stored as 0xFFFFFFFF.
            put32(uint32_t(h));
        }
    }
    return out;
}

} // namespace qvtool
