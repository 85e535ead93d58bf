// The user match's battle set-up as the program builds it from the match's plan and the card table.
#include "online/scenes/user_match_battle.h"

#include <gtest/gtest.h>

#include "online/scenes/tests/card_table_fixture.h"

namespace {

class UserMatchBattleTest : public CardTableTest {};

TEST_F(UserMatchBattleTest, EachUnitStartsWithItsCardsTroopsAndAnEmptyOrUnknownCardWithNone)
{
    LoadMasters({{"a", 1, 50, 50, 50, 0, 1, 1200}, {"b", 1, 50, 50, 50, 1, 1, 800}});
    UserMatchPlan plan;
    const int16_t cards[2][kMatchDeckSlots] = {{0, -1, 1, -1, -1, -1}, {1, 5, -1, 0, -1, -1}};
    for (int side = 0; side < 2; ++side) {
        for (int slot = 0; slot < kMatchDeckSlots; ++slot) {
            plan.sides[side].cards[slot] = cards[side][slot];
            plan.sides[side].levels[slot] = 150;
        }
    }
    plan.mapId = 45;
    CUserMatchBattle battle;
    int32_t troops[2][kMatchDeckSlots];
    for (auto& side : troops) {
        for (int32_t& t : side) {
            t = 77; // what was there before: every slot is written
        }
    }
    ASSERT_EQ(battle.FillSetup(plan, troops), 1);
    const int32_t expected[2][kMatchDeckSlots] = {{1200, 0, 800, 0, 0, 0}, {800, 0, 0, 1200, 0, 0}};
    for (int side = 0; side < 2; ++side) {
        for (int slot = 0; slot < kMatchDeckSlots; ++slot) {
            EXPECT_EQ(troops[side][slot], expected[side][slot]) << "side " << side << " slot " << slot;
        }
    }
}

} // namespace
