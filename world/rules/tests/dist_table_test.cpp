/*
 * Feeds hand-made distance tables to LoadCityDistanceTable and checks which hop values it accepts.
 * MakeDist fills a shared buffer, the reader installed by the fixture serves it, and the city
 * objects then show whether the stored or the computed hops are in use. MakeDist must therefore
 * run before each load.
 */
#include <algorithm>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "world/city.h"
#include "world/game_data.h"
#include "world/rules/city_distance.h"
#include "world/tests/world_fixture.h"

namespace {

std::vector<uint8_t> s_dist;

int ReadTestDist(uint8_t* buffer, int size)
{
    const int n = std::min<int>(size, int(s_dist.size()));
    std::memcpy(buffer, s_dist.data(), size_t(n));
    return n;
}

// "DIST", 40, then every hop 2; one entry changed.
void MakeDist(int entry, uint32_t hops)
{
    s_dist.assign(8 + 40 * 40 * 4, 0);
    std::memcpy(s_dist.data(), "DIST", 4);
    s_dist[4] = 40;
    for (int i = 0; i < 40 * 40; ++i) {
        s_dist[size_t(8 + 4 * i)] = 2;
    }
    for (int b = 0; b < 4; ++b) {
        // Entries are stored lowest byte first, so 0x7FFFFFFF becomes FF FF FF 7F.
        s_dist[size_t(8 + 4 * entry + b)] = uint8_t(hops >> (8 * b));
    }
}

class DistTableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        BuildSmallWorld();
        SetDistResourceReader(ReadTestDist);
    }
    // The reader is a global setting, so it is taken out again to keep this table from later
    // tests.
    void TearDown() override { SetDistResourceReader(nullptr); }
};

TEST_F(DistTableTest, HopsOutsideTheCitiesMakeTheWholeTableComputed)
{
    struct Case {
        uint32_t hops;
        int loaded; // 1: the table as stored
    };
    const Case cases[] = {
        {39, 1},                            // the longest road there can be
        {0xFFFFFFFFu, 1},                   // -1: no road
        {40, 0},          {0x7FFFFFFFu, 0}, // overflowed the travel-time arithmetic
        {0xFFFFFFFEu, 0},                   // -2
    };
    for (const Case& c : cases) {
        // Entry 42 is the road from city 1 to city 2, at byte 8 + 4 * 42 = 176. With 40 cities a
        // road has at most 39 hops.
        MakeDist(1 * 40 + 2, c.hops);
        EXPECT_EQ(LoadCityDistanceTable(), c.loaded) << c.hops;
        if (c.loaded == 0) {
            EXPECT_NE(GetCity(1)->GetAllCityHops(2), int(c.hops));
            EXPECT_GE(GetCommandTurnsByDistance(2, 1), 0) << "a finite answer";
            EXPECT_LE(GetCity(1)->GetAllCityHops(2), 39);
        }
    }
}

} // namespace
