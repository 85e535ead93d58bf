/*
 * Computes hop counts between cities from small hand-made link tables, then checks the counts and
 * their stored form. Links are entered in both directions, as the tables list neighbours per city.
 */
#include "tools/qvdata/hop_table.h"

#include <gtest/gtest.h>

namespace {

using namespace qvtool;

// A slot of -1 is free, so every row must be filled with it before Link looks for room.
CityLinks NoLinks()
{
    CityLinks links;
    for (auto& row : links) {
        row.fill(-1);
    }
    return links;
}

// Each side takes its first free slot, and the break keeps the link from filling the rest. A city
// with no free slot gets no entry, so links per city must stay within the row.
void Link(CityLinks& links, int a, int b)
{
    for (int& slot : links[a]) {
        if (slot < 0) {
            slot = b;
            break;
        }
    }
    for (int& slot : links[b]) {
        if (slot < 0) {
            slot = a;
            break;
        }
    }
}

TEST(HopTableTest, CountsShortestHopsAndLeavesUnreachableCitiesAtMinusOne)
{
    CityLinks links = NoLinks();
    Link(links, 0, 1);
    Link(links, 1, 2);
    Link(links, 2, 3);
    Link(links, 0, 3); // a ring of four: 0 to 2 is two hops either way
    Link(links, 5, 6);
    const HopTable hops = ComputeHopTable(links);
    EXPECT_EQ(hops[0][0], 0);
    EXPECT_EQ(hops[0][1], 1);
    EXPECT_EQ(hops[0][2], 2);
    EXPECT_EQ(hops[0][3], 1);
    EXPECT_EQ(hops[5][6], 1);
    EXPECT_EQ(hops[0][5], -1);
    EXPECT_EQ(hops[39][39], 0);
    EXPECT_EQ(hops[39][0], -1);
}

TEST(HopTableTest, DistResourceHasTagCountAndRowsInCityOrder)
{
    CityLinks links = NoLinks();
    Link(links, 0, 39);
    const std::vector<uint8_t> dist = MakeDistResource(ComputeHopTable(links));
    ASSERT_EQ(dist.size(), kDistResourceBytes);
    EXPECT_EQ(std::string(dist.begin(), dist.begin() + 4), "DIST");
    // Joined as unsigned bytes and cast last, so FF FF FF FF reads as -1 on any host.
    auto word = [&](size_t at) {
        return int32_t(uint32_t(dist[at]) | uint32_t(dist[at + 1]) << 8 | uint32_t(dist[at + 2]) << 16 |
                       uint32_t(dist[at + 3]) << 24);
    };
    EXPECT_EQ(word(4), 40);
    EXPECT_EQ(word(8), 0);                    // row 0, column 0
    EXPECT_EQ(word(8 + 39 * 4), 1);           // row 0, column 39
    // Rows are 40 * 4 = 160 bytes after the 8-byte head, so row 39 starts at 8 + 6240 = 6248.
    EXPECT_EQ(word(8 + 39 * 160), 1);         // row 39, column 0
    EXPECT_EQ(word(8 + 1 * 160 + 2 * 4), -1); // row 1, column 2
}

} // namespace
