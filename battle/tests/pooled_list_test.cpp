/*
 * Exercises a list whose nodes come from one shared pool of fixed size, including what happens
 * when that pool runs dry. The fixture builds the pool on a test heap before each test and
 * releases it afterwards. The lists borrow their nodes, so each fixture test empties its list with
 * Clear before the pool goes. New nodes enter at the front, which the expected orders below depend
 * on.
 */
#include "battle/sim/pooled_list.h"

#include <gtest/gtest.h>

#include "battle/sim/map/map_objects.h"
#include "battle/tests/battle_fixture.h"

namespace {

class Thing : public IBtlFocusableObj {
public:
    void Tick() override {}
    int IsHovered() const override { return 0; }
    int GetKind() const override { return kBtlObjPoint; }
    int GetSide() const override { return 2; }
    int IsTargetable() const override { return 0; }
    void GetPosition(BattlePoint* out) const override { *out = {}; }
};

class PooledListTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(InitPooledNodePool(&heaps.heaps.map), 1); }
    void TearDown() override { ReleasePooledNodePool(); }
    // A member rather than a local of SetUp, because the pool lives on this heap until TearDown
    // has released it.
    TestBattleHeaps heaps;
    Thing things[8];
};

} // namespace

TEST_F(PooledListTest, DuplicatesOnlyWhenAllowed)
{
    PooledList list;
    list.Init();
    list.Add(&things[0], 5, false);
    // Refused although the key differs: a duplicate is judged by its object, not by object and
    // key.
    list.Add(&things[0], 6, false);
    EXPECT_EQ(list.GetCount(), 1);
    list.Add(&things[0], 6, true);
    EXPECT_EQ(list.GetCount(), 2);
    list.Add(nullptr, 1, true);
    EXPECT_EQ(list.GetCount(), 2);
    list.Clear();
    EXPECT_EQ(CountUsedPooledNodes(), 0);
}

TEST_F(PooledListTest, RemoveByKeyOrAnyKey)
{
    PooledList list;
    list.Init();
    list.Add(&things[0], 1, true);
    list.Add(&things[0], 2, true);
    list.Add(&things[1], 1, true);
    // Key and object must both match: of 0:1, 0:2 and 1:1 (thing:key) just 0:2 goes.
    list.Remove(2, &things[0]);
    EXPECT_EQ(list.GetCount(), 2);
    list.Add(&things[0], 3, true);
    // The any key takes out all nodes of the object in one call, here those with keys 1 and 3.
    list.Remove(kPooledKeyAny, &things[0]);
    EXPECT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.First()->object, &things[1]);
    list.Clear();
}

TEST_F(PooledListTest, NodeByIndexStopsAtTheCount)
{
    PooledList list;
    list.Init();
    for (int i = 0; i < 3; ++i) {
        list.Add(&things[i], i, true);
    }
    EXPECT_EQ(GetPooledListNode(list, 3), nullptr);
    EXPECT_EQ(GetPooledListNode(list, 5), nullptr);
    ASSERT_NE(GetPooledListNode(list, 2), nullptr);
    EXPECT_EQ(GetPooledListNode(list, 2)->object, &things[0]); // pushed first, now last
    EXPECT_EQ(GetPooledListNode(list, -4), list.First());
    list.Clear();
    EXPECT_EQ(GetPooledListNode(list, 0), nullptr);
}

TEST_F(PooledListTest, SortIsStableAndMinMaxTakeTheEarliest)
{
    PooledList list;
    list.Init();
    // Pushed at the front: the chain reads 6:3, 5:1, 4:3, 3:2, 2:1, 1:3 (thing:key).
    const int keys[6] = {3, 1, 2, 3, 1, 3};
    for (int i = 0; i < 6; ++i) {
        list.Add(&things[i + 1], keys[i], true);
    }
    // Things 5 and 2 share the smallest key 1, things 6, 4 and 1 the largest key 3. The one
    // nearest the front wins each tie.
    EXPECT_EQ(list.MinByKey()->object, &things[5]);
    EXPECT_EQ(list.MaxByKey()->object, &things[6]);
    list.Sort(true);
    const IBtlFocusableObj* expected[6] = {&things[5], &things[2], &things[3], &things[6], &things[4], &things[1]};
    int i = 0;
    for (PooledNode* n = list.First(); n != nullptr; n = n->next, ++i) {
        EXPECT_EQ(n->object, expected[i]) << i;
    }
    list.Sort(false);
    EXPECT_EQ(list.First()->object, &things[6]);
    list.Clear();
}

TEST_F(PooledListTest, ExhaustedPoolAddsNothing)
{
    PooledList list;
    list.Init();
    for (int i = 0; i < kPooledNodeCount + 10; ++i) {
        // Once the pool is empty the last ten calls leave the list as it is. The eight things
        // repeat, so duplicates must be allowed.
        list.Add(&things[i % 8], i, true);
    }
    EXPECT_EQ(list.GetCount(), kPooledNodeCount);
    EXPECT_EQ(AllocPooledNode(), nullptr);
    list.Clear();
    EXPECT_NE(AllocPooledNode(), nullptr);
}

TEST(PooledNodePoolTest, NoHeapNoPool)
{
    EXPECT_EQ(InitPooledNodePool(nullptr), 0);
    EXPECT_EQ(AllocPooledNode(), nullptr);
}
