// The deck edit scene's card lists over cards loaded into the online tables: filters, the slot's
// own card, the default order and the sort keys.
#include "online/scenes/deck_candidates.h"

#include <vector>

#include <gtest/gtest.h>

#include "info/pick_state.h"
#include "online/scenes/tests/card_table_fixture.h"

namespace {

// Masters 0 and 1 share cost and leadership; master 0 reads first.
const std::vector<TestMaster> kMasters = {
    {"あおい", 3, 70, 60, 50, 0, 2, 1000},
    {"かえで", 3, 70, 80, 40, 1, 0, 1100},
    {"さくら", 5, 50, 90, 95, 2, 1, 900},
    {"たちばな", 2, 90, 40, 60, 0, 3, 1300},
};

class DeckCandidatesTest : public CardTableTest {
protected:
    void SetUp() override
    {
        CardTableTest::SetUp();
        LoadMasters(kMasters);
        // User cards 0-3 show masters 1, 0, 2 and 3.
        LoadUserCards({{1, 0}, {0, 0}, {2, 0}, {3, 0}});
        m_scene.items = m_items;
    }

    std::vector<int> Listed(int count) const
    {
        std::vector<int> order;
        for (int k = 0; k < count; ++k) {
            order.push_back(static_cast<CNetUserCard*>(m_items[k].object)->GetTableIndex());
        }
        return order;
    }

    PickItem m_items[kDeckCandidateCapacity];
    DeckCandidateScene m_scene;
};

TEST_F(DeckCandidatesTest, FilterMatchesEachSetValue)
{
    struct Case {
        PickerSettings settings;
        int card, matches;
    } cases[] = {
        {{0, -1, -1, -1}, 2, 1}, {{0, 5, -1, -1}, 2, 1}, {{0, 4, -1, -1}, 2, 0}, {{0, -1, 2, 1}, 2, 1},
        {{0, -1, 2, 0}, 2, 0},   {{0, 3, 0, 2}, 1, 1},   {{0, 3, 0, 2}, 0, 0}, // same cost, other troop type
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CardMatchesFilter(&c.settings, Card(c.card)), c.matches) << c.card;
    }
    const PickerSettings any;
    EXPECT_EQ(CardMatchesFilter(nullptr, Card(0)), 0);
    EXPECT_EQ(CardMatchesFilter(&any, nullptr), 0);
}

TEST_F(DeckCandidatesTest, DefaultOrderAndSortKeysAreStable)
{
    struct Case {
        int sortKey;
        std::vector<int> order;
    } cases[] = {
        {0, {2, 1, 0, 3}}, // cost; equal cost and leadership keep the reading order
        {1, {3, 1, 0, 2}}, // leadership; equal ones stay in the default order
        {2, {2, 0, 1, 3}}, // war power
        {3, {2, 3, 1, 0}}, // intelligence
        {4, {3, 0, 1, 2}}, // troops
        {9, {2, 1, 0, 3}}, // an unknown key keeps the default order
    };
    for (const Case& c : cases) {
        const PickerSettings settings{c.sortKey, -1, -1, -1};
        const int count = BuildSlotCandidates(m_scene, &settings, -1);
        ASSERT_EQ(count, 4);
        EXPECT_EQ(Listed(count), c.order) << "key " << c.sortKey;
        EXPECT_EQ(m_items[0].enabled, 1);
    }
    EXPECT_EQ(Listed(BuildSlotCandidates(m_scene, nullptr, -1)), (std::vector<int>{2, 1, 0, 3}));
}

TEST_F(DeckCandidatesTest, SlotListLeavesOutDeckCardsButKeepsItsOwn)
{
    // Cards 0 and 2 are in the deck; the slot holds card 2.
    m_scene.slotCards[1] = 0;
    m_scene.slotCards[4] = 2;
    EXPECT_EQ(Listed(BuildSlotCandidates(m_scene, nullptr, -1)), (std::vector<int>{1, 3}));
    // The slot's own card stands in the list, sorted with the others.
    EXPECT_EQ(Listed(BuildSlotCandidates(m_scene, nullptr, 2)), (std::vector<int>{2, 1, 3}));

    // Every card in the deck and the slot empty: nothing; holding one: only it.
    for (int k = 0; k < 4; ++k) {
        m_scene.slotCards[k] = k;
    }
    EXPECT_EQ(BuildSlotCandidates(m_scene, nullptr, -1), 0);
    EXPECT_EQ(Listed(BuildSlotCandidates(m_scene, nullptr, 3)), (std::vector<int>{3}));
    EXPECT_EQ(m_items[0].selected, 0); // the slot list marks nothing
}

TEST_F(DeckCandidatesTest, CostFilterWithoutMatchesKeepsOnlyAMatchingOwnCard)
{
    m_scene.slotCards[0] = 2;
    const PickerSettings ten{0, 10, -1, -1};
    EXPECT_EQ(BuildSlotCandidates(m_scene, &ten, 2), 0);
    const PickerSettings five{0, 5, -1, -1};
    EXPECT_EQ(Listed(BuildSlotCandidates(m_scene, &five, 2)), (std::vector<int>{2}));
    EXPECT_EQ(BuildSlotCandidates(m_scene, &five, -1), 0);
}

TEST_F(DeckCandidatesTest, NoOwnedCardsGiveAnEmptyList)
{
    GetNetUserCardTable()->Load(nullptr, 0);
    EXPECT_EQ(BuildSlotCandidates(m_scene, nullptr, -1), 0);
    EXPECT_EQ(BuildWholeDeckCandidates(m_scene), 0);
    // An extra index that is no card of the table is not offered.
    int32_t candidates[kDeckCandidateCapacity];
    EXPECT_EQ(BuildCandidates(m_scene, nullptr, 3, 0, candidates), 0);
}

TEST_F(DeckCandidatesTest, WholeDeckListMarksTheDeckCards)
{
    m_scene.slotCards[0] = 3;
    m_scene.slotCards[5] = 1;
    const int count = BuildWholeDeckCandidates(m_scene);
    ASSERT_EQ(count, 4);
    const std::vector<int> order = Listed(count);
    EXPECT_EQ(order, (std::vector<int>{2, 1, 0, 3}));
    for (int k = 0; k < count; ++k) {
        EXPECT_EQ(m_items[k].selected, order[size_t(k)] == 1 || order[size_t(k)] == 3 ? 1 : 0) << order[size_t(k)];
        EXPECT_EQ(m_items[k].enabled, 1);
    }
}

TEST_F(DeckCandidatesTest, FillStopsAtACardThatDoesNotResolve)
{
    const int32_t candidates[] = {0, 7, 1};
    EXPECT_EQ(FillPickItems(3, m_scene, candidates, 0), 0);
    EXPECT_EQ(FillPickItems(1, m_scene, candidates, 0), 1);
}

} // namespace
