/*
 * Checks how a resource id maps to a pack and an entry index at the borders between packs, and
 * that an id outside 0 to 1339 is refused with the outputs left alone.
 */
#include "platform/resources/resource_ids.h"

#include <gtest/gtest.h>

namespace {

TEST(ResourceIds, MapsIdsToPackAndEntry)
{
    struct Case {
        int id, pack, index;
    };
    const Case cases[] = {{0, 0, 0},   {501, 0, 501}, {502, 1, 0}, {507, 1, 5},   {508, 2, 0}, {512, 3, 0},
                          {516, 3, 4}, {517, 4, 0},   {589, 5, 0}, {939, 5, 350}, {940, 6, 0}, {1339, 6, 399}};
    for (const Case& c : cases) {
        // -1 is no expected answer, so a call that returns true without writing fails the
        // comparisons.
        int pack = -1, index = -1;
        ASSERT_TRUE(MapResourceId(c.id, &pack, &index)) << c.id;
        EXPECT_EQ(pack, c.pack) << c.id;
        EXPECT_EQ(index, c.index) << c.id;
    }
    EXPECT_STREQ(kResourcePackNames[1], "resfiles_01.bin");
    EXPECT_STREQ(kResourcePackNames[3], "resfiles_addkao00.bin");
}

TEST(ResourceIds, RefusesIdsOutsideTheRangeAndLeavesOutputs)
{
    for (int id : {-1, 1340, 5000}) {
        int pack = 77, index = 88;
        EXPECT_FALSE(MapResourceId(id, &pack, &index));
        EXPECT_EQ(pack, 77);
        EXPECT_EQ(index, 88);
    }
}

} // namespace
