// The compose scene's rules over cards loaded into the online tables: experience gain, preview,
// fusion, the two pickers' lists, the request block and what follows the answer.
#include "online/scenes/card_compose_rules.h"

#include <vector>

#include <gtest/gtest.h>

#include "info/pick_state.h"
#include "online/scenes/tests/card_table_fixture.h"

namespace {

// Master 0 (R) and master 2 (UC) fuse into master 3 (SR).
const std::vector<TestMaster> kMasters = {
    {"あおい", 3, 70, 60, 50, 0, 2, 1000},   {"かえで", 1, 40, 90, 30, 1, 0, 800}, {"さくら", 2, 55, 55, 55, 2, 1, 900},
    {"たちばな", 4, 80, 70, 75, 0, 3, 1200}, {"なぎさ", 1, 40, 35, 35, 1, 0, 700}, {"あさひ", 2, 30, 30, 30, 2, 0, 700},
    {"わかば", 1, 20, 20, 20, 0, 7, 500}, // a rarity the experience table does not have
};

class ComposeRulesTest : public CardTableTest {
protected:
    void SetUp() override
    {
        CardTableTest::SetUp();
        LoadMasters(kMasters);
        LoadCompose({{0, 2, 3}, {1, 4, 5, 0}}); // the second is not offered
    }

    static ComposeChoice Choice(int base, std::vector<int> materials)
    {
        ComposeChoice c;
        c.base = base;
        for (size_t k = 0; k < materials.size(); ++k) {
            c.materials[k] = materials[k];
        }
        return c;
    }

    static std::vector<int> Order(const PickItem* items, int count)
    {
        std::vector<int> order;
        for (int k = 0; k < count; ++k) {
            order.push_back(static_cast<CNetUserCard*>(items[k].object)->GetTableIndex());
        }
        return order;
    }

    PickItem m_items[kComposePickCapacity];
};

TEST_F(ComposeRulesTest, ExperienceGainBySameCardOrByMaterialLevel)
{
    LoadUserCards({{0, 0}, {0, 650}, {1, 0}, {1, 350}, {3, 100}, {2, 0}, {6, 0}});
    struct Case {
        int base, material, gain;
    } cases[] = {
        {0, 1, 200}, // same master card: table[R][R] 80 x 250 %, whatever its level 4
        {0, 2, 10},  // level 1 x table[R][C] 20 x 50 %
        {0, 3, 30},  // level 3 x 20 x 50 %
        {2, 4, 80},  // level 2 x table[C][SR] 80 x 50 %
        {5, 2, 7},   // 1 x table[UC][C] 15 x 50 % = 7.5, truncated
        {0, 9, 0},   // a material outside the table
        {-1, 1, 0},  // no base
        {0, 6, 0},   // a rarity outside the table, either way
        {6, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ComputeComposeExp(Card(c.base), Card(c.material)), c.gain) << c.base << " <- " << c.material;
    }
    EXPECT_EQ(ComputeComposeTotalGain(Choice(0, {1, 2, 3})), 240);
    EXPECT_EQ(ComputeComposeTotalGain(Choice(-1, {1, 2, 3})), 0);
}

TEST_F(ComposeRulesTest, PreviewRaisesLevelAndStopsAtTheCap)
{
    // Base: level 2 (250), cap byte 3 -> cap 600.
    LoadUserCards({{0, 250, 3}, {0, 0}, {0, 0}, {0, 600, 3}, {2, 0}});
    const ComposePreview one = ComputeComposePreview(Choice(0, {1}));
    EXPECT_EQ(one.shown, 1);
    EXPECT_EQ(one.newExp, 450u);
    EXPECT_EQ(one.levelBefore, 2);
    EXPECT_EQ(one.levelAfter, 3);
    EXPECT_EQ(one.abilityRaise, 1);
    EXPECT_EQ(one.newExpInLevel, 150);
    EXPECT_EQ(one.newSpan, 300);
    EXPECT_EQ(one.expTextShown, 1);

    const ComposePreview capped = ComputeComposePreview(Choice(0, {1, 2}));
    EXPECT_EQ(capped.gain, 400);
    EXPECT_EQ(capped.newExp, 600u);

    // A base already at its cap previews nothing beyond it.
    const ComposePreview atCap = ComputeComposePreview(Choice(3, {1}));
    EXPECT_EQ(atCap.newExp, 600u);
    EXPECT_EQ(atCap.abilityRaise, 0);
    EXPECT_EQ(atCap.expTextShown, 0);

    // No preview while a fusion is offered, nor without a gain.
    EXPECT_EQ(ComputeComposePreview(Choice(0, {4})).shown, 0);
    EXPECT_EQ(ComputeComposePreview(Choice(0, {})).shown, 0);
}

TEST_F(ComposeRulesTest, FusionNeedsExactlyOneFusableMaterial)
{
    LoadUserCards({{0, 0}, {2, 0}, {2, 0}, {1, 0}, {4, 0}});
    EXPECT_EQ(GetComposeFusionResult(Choice(0, {1})), 3);
    EXPECT_EQ(GetComposeConfirmMessage(Choice(0, {1})), kComposeFusionMessage);
    // Two materials that would each fuse still reinforce.
    EXPECT_EQ(GetComposeFusionResult(Choice(0, {1, 2})), -1);
    EXPECT_EQ(GetComposeConfirmMessage(Choice(0, {1, 2})), kComposeReinforceMessage);
    // A material in a later entry counts as the one material.
    ComposeChoice later = Choice(0, {});
    later.materials[5] = 1;
    EXPECT_EQ(GetComposeFusionResult(later), 3);
    // A composition that is no longer offered, and no base.
    EXPECT_EQ(GetComposeFusionResult(Choice(3, {4})), -1);
    EXPECT_EQ(GetComposeFusionResult(Choice(-1, {1})), -1);
}

TEST_F(ComposeRulesTest, ExperienceWarningWhenAMaterialHasExperience)
{
    LoadUserCards({{0, 0}, {1, 0}, {1, 5}});
    EXPECT_EQ(HasComposeExpWarning(Choice(0, {1})), 0);
    EXPECT_EQ(HasComposeExpWarning(Choice(0, {1, 2})), 1);
}

TEST_F(ComposeRulesTest, BasePickerOrdersByLevelThenExperienceAndRefusesMaterials)
{
    LoadUserCards({{1, 350}, {0, 320}, {3, 0}, {1, 0}, {2, 0}, {1, 0}, {4, 0}, {5, 0}});
    const int count = BuildComposeBasePickItems(Choice(-1, {4}), m_items);
    ASSERT_EQ(count, 8);
    // Level 3 by experience in level; then rarity; among C cards cost, leadership, reading.
    EXPECT_EQ(Order(m_items, count), (std::vector<int>{0, 1, 2, 4, 7, 3, 5, 6}));
    for (int k = 0; k < count; ++k) {
        EXPECT_EQ(m_items[k].enabled, k == 3 ? 0 : 1) << k;
        EXPECT_EQ(m_items[k].selected, 0);
    }
}

TEST_F(ComposeRulesTest, MaterialPickerPutsFusableThenSameCardFirstAndRefusesTheBase)
{
    LoadUserCards({{0, 0}, {1, 0}, {2, 0}, {0, 100}, {3, 0}, {1, 350}});
    const int count = BuildComposeMaterialPickItems(Choice(0, {5}), m_items);
    ASSERT_EQ(count, 6);
    EXPECT_EQ(Order(m_items, count), (std::vector<int>{2, 3, 0, 4, 5, 1}));
    EXPECT_EQ(GetComposeBaseCard(), 0);
    for (int k = 0; k < count; ++k) {
        const int card = Order(m_items, count)[size_t(k)];
        EXPECT_EQ(m_items[k].enabled, card == 0 ? 0 : 1) << card;
        EXPECT_EQ(m_items[k].selected, card == 5 ? 1 : 0) << card;
    }
    // Without a base nothing is published and nothing is refused.
    ASSERT_EQ(BuildComposeMaterialPickItems(Choice(-1, {}), m_items), 6);
    EXPECT_EQ(GetComposeBaseCard(), -1);
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(m_items[k].enabled, 1);
    }
}

TEST_F(ComposeRulesTest, PickResultsReplaceTheChoiceOrLeaveIt)
{
    LoadUserCards({{0, 0}, {1, 0}, {2, 0}, {3, 0}});
    const int count = BuildComposeMaterialPickItems(Choice(0, {1}), m_items);
    ASSERT_EQ(count, 4);

    ComposeChoice cancelled = Choice(0, {1});
    ApplyComposeMaterialPick(cancelled, -1, m_items, count);
    EXPECT_EQ(cancelled.materials[0], 1);

    // Closed with nothing selected: no materials.
    for (int k = 0; k < count; ++k) {
        m_items[k].selected = 0;
    }
    ComposeChoice none = Choice(0, {1});
    ApplyComposeMaterialPick(none, 0, m_items, count);
    EXPECT_EQ(none.MaterialCount(), 0);

    // Selected items are stored from the front in list order.
    m_items[1].selected = 1;
    m_items[3].selected = 1;
    ComposeChoice two = Choice(0, {});
    two.materials[50] = 2;
    ApplyComposeMaterialPick(two, 0, m_items, count);
    const std::vector<int> order = Order(m_items, count);
    EXPECT_EQ(two.MaterialCount(), 2);
    EXPECT_EQ(two.materials[0], order[1]);
    EXPECT_EQ(two.materials[1], order[3]);

    ComposeChoice base;
    ApplyComposeBasePick(base, 2, m_items, count);
    EXPECT_EQ(base.base, order[2]);
    ApplyComposeBasePick(base, -1, m_items, count);
    EXPECT_EQ(base.base, order[2]);
    ApplyComposeBasePick(base, count, m_items, count); // outside the items: refused
    EXPECT_EQ(base.base, order[2]);
}

TEST_F(ComposeRulesTest, RequestCarriesBaseThenMaterialsInListOrder)
{
    LoadUserCards({{0, 0}, {1, 0}, {2, 0}, {3, 0}});
    const std::vector<uint8_t> block = BuildComposeRequest(Choice(0, {3, 1, 2}));
    ASSERT_EQ(block.size(), 40u);
    const uint32_t expected[] = {500, 900, 0xFFFFFFFFu, 3, 503, 903, 501, 901, 502, 902};
    for (size_t w = 0; w < std::size(expected); ++w) {
        EXPECT_EQ(host::ReadLE32(block.data() + 4 * w), expected[w]) << "word " << w;
    }
    EXPECT_TRUE(BuildComposeRequest(Choice(0, {})).empty());
    EXPECT_TRUE(BuildComposeRequest(Choice(-1, {1})).empty());
    EXPECT_TRUE(BuildComposeRequest(Choice(0, {1, 40})).empty()); // a material not in the table
}

TEST_F(ComposeRulesTest, AnswerFindsTheReinforcedBaseAgainByItsKeys)
{
    LoadUserCards({{0, 0}, {1, 0}, {2, 0}});
    ComposeChoice choice = Choice(2, {0, 1});
    // The refreshed table lost two cards: the old base (keys 502, 902) is now at index 0.
    LoadUserCards({{2, 60}}, 502);
    ApplyComposeAnswer(choice, -1, 502, 902);
    EXPECT_EQ(choice.base, 0);
    EXPECT_EQ(choice.MaterialCount(), 0);

    ComposeChoice gone = Choice(0, {1});
    ApplyComposeAnswer(gone, -1, 777, 888);
    EXPECT_EQ(gone.base, -1);

    ComposeChoice fused = Choice(0, {1});
    ApplyComposeAnswer(fused, 3, 502, 902);
    EXPECT_EQ(fused.base, -1);
    EXPECT_EQ(fused.MaterialCount(), 0);
}

TEST_F(ComposeRulesTest, AnimationSetupsFromTheChoice)
{
    LoadUserCards({{0, 250, 3}, {2, 0}, {0, 0}, {0, 0}});
    const ComposeSlotPositions at{10, 20, 30, 40};

    CardFusionSetup fusion;
    ASSERT_EQ(FillFusionSetup(Choice(0, {1}), at, fusion), 1);
    EXPECT_EQ(fusion.priority, kComposeAnimationPriority);
    EXPECT_EQ(fusion.baseCard, 0);
    EXPECT_EQ(fusion.materialCard, 2);
    EXPECT_EQ(fusion.resultCard, 3);
    EXPECT_EQ(fusion.materialX, 30);
    CardFusionSetup untouched;
    EXPECT_EQ(FillFusionSetup(Choice(0, {}), at, untouched), 0);
    EXPECT_EQ(untouched.baseCard, -1);

    CardReinforceSetup reinforce;
    ComposeChoice choice = Choice(0, {2, 3});
    ASSERT_EQ(FillReinforceSetup(choice, at, reinforce), 1);
    EXPECT_EQ(reinforce.materialCards[0], 0);
    EXPECT_EQ(reinforce.materialCards[1], 0);
    EXPECT_EQ(reinforce.materialCards[2], -1);
    EXPECT_EQ(reinforce.expBefore, 250);
    EXPECT_EQ(reinforce.expAfter, 600); // 250 + 2 x 200, held at the cap
    EXPECT_EQ(reinforce.expCap, 600);
    choice.materials[2] = 1000; // not a table index
    ASSERT_EQ(FillReinforceSetup(choice, at, reinforce), 1);
    EXPECT_EQ(reinforce.materialCards[2], -1);
    EXPECT_EQ(FillReinforceSetup(Choice(1000, {1}), at, reinforce), 0);
}

} // namespace
