/*
 * Checks the conversions between battle positions, world cells and grid indices, together with the
 * integer vector length and the max and min helpers. A cell is 51'200 position units wide and grid
 * index 0 stands on world cell 64, so the grid covers world cells 64 to 191. The first test needs
 * a built map; the others work on plain numbers.
 */
#include "battle/sim/map/battle_coords.h"

#include <gtest/gtest.h>

#include "battle/sim/map/battle_grid.h"
#include "battle/tests/map_fixture.h"

TEST(BattleCoordsTest, PositionsOffTheFieldReadTheBorderCell)
{
    MapFixture map;
    ASSERT_TRUE(map.Build());
    struct Case {
        int32_t worldCell;
        int index;
    };
    constexpr Case kCases[] = {
        {10, 0}, {63, 0}, {64, 0}, {100, 36}, {191, 127}, {192, 127}, {250, 127},
    };
    for (const Case& c : kCases) {
        // The extra 100 puts the point inside the cell, not on its edge. World cell 100 gives
        // index 100 - 64 = 36, while 10 and 250 lie off the field and end on 0 and 127.
        const BattlePoint p = {c.worldCell * 51'200 + 100, c.worldCell * 51'200 + 100};
        EXPECT_EQ(GetGridCell(PosToWorldCell(p))->x, c.index) << c.worldCell;
        EXPECT_EQ(GetGridCellAtPosition(p, map.Grid())->y, c.index) << c.worldCell;
    }
    EXPECT_EQ(GetGridCellAtPosition({-5000, -5000}, map.Grid())->x, 0); // negative: clamped to 64
}

TEST(BattleCoordsTest, WorldCellsAndCellPositions)
{
    EXPECT_EQ(PosToWorldCell({51'200 * 70 + 51'199, 51'200 * 3}), (CellPoint{70, 3}));
    EXPECT_EQ(PosToWorldCell({-1, -1}), (CellPoint{0, 0})); // arithmetic shift, then truncation
    EXPECT_EQ(GridIndexToWorldCell(-3), 64);
    EXPECT_EQ(GridIndexToWorldCell(126), 190);
    EXPECT_EQ(GridIndexToWorldCell(127), 191);
    EXPECT_EQ(GridIndexToWorldCell(400), 191);
    GridCell cell;
    cell.x = 1;
    cell.y = 2;
    EXPECT_EQ(CellCornerPosition(cell), (BattlePoint{65 * 51'200, 66 * 51'200}));
    EXPECT_EQ(CellCentrePosition(cell), (BattlePoint{(65 * 50 + 25) * 1024, (66 * 50 + 25) * 1024}));
    // 3225 is 64 x 50 + 25, so this is a cell centre as well: 50 + 3225 equals the 65 x 50 + 25
    // expected just above.
    EXPECT_EQ(GridIndexToPosition({1, 2}), (BattlePoint{(50 + 3225) * 1024, (100 + 3225) * 1024}));
}

TEST(BattleCoordsTest, VectorLengthHalvesOnlyAboveTheLimit)
{
    struct Case {
        BattlePoint v;
        int32_t length;
    };
    // Components above 32'766 are halved until they fit and the root is doubled back as often:
    // (51'200, 51'200) becomes (25'600, 25'600), whose root 36'203 doubles to 72'406.
    constexpr Case kCases[] = {
        {{0, 0}, 0},
        {{3, 4}, 5},
        {{-3, -4}, 5},
        {{32'766, 0}, 32'766},          // no halving
        {{32'767, 0}, 32'766},          // one halving: the low bit is lost
        {{51'200, 0}, 51'200},          // an orthogonal cell step
        {{51'200, 51'200}, 72'406},     // a diagonal one, in halved precision
        {{INT32_MIN, 0}, 16'383 << 17}, // read as the largest value, then halved 17 times
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(VectorLength(c.v), c.length) << c.v.x << "," << c.v.y;
    }
}

TEST(BattleCoordsTest, MaxAndMinAnswerTheSecondWhenEqual)
{
    EXPECT_EQ(MaxInt(3, 5), 5);
    EXPECT_EQ(MaxInt(5, 3), 5);
    EXPECT_EQ(MinInt(3, 5), 3);
    EXPECT_EQ(MinInt(-2, -2), -2);
}
