#include "sound/person_voice.h"

#include <gtest/gtest.h>

#include "sound/sound_table.h"
#include "ui/message/message_interpreter.h"

namespace {

TEST(PersonVoiceTest, StrategyColumnsFollowRulerFamiliarAndOthers)
{
    // Situation 0: ruler "S_OR" line 3, familiar line 1, others line 2 (columns 2, 0, 1).
    EXPECT_EQ(GetStrategyVoiceId(0, 2), 2262 + 2);
    EXPECT_EQ(GetStrategyVoiceId(0, 0), 2262);
    EXPECT_EQ(GetStrategyVoiceId(0, 1), 2262 + 1);
    EXPECT_EQ(GetStrategyVoiceId(1, 0), 2262 + 3); // the next voice's lines follow
    EXPECT_EQ(GetStrategyVoiceId(0, 43), 2878);    // "S_SY"
    EXPECT_EQ(GetStrategyVoiceId(24, 0), -1);
    EXPECT_EQ(GetStrategyVoiceId(0, 44), -1);
    for (int row = 0; row < 24; ++row) {
        for (int column = 0; column < 44; ++column) {
            const int id = GetStrategyVoiceId(row, column);
            ASSERT_GE(id, 1518) << row << "," << column;
            ASSERT_NE(GetVoiceFilePath(id), nullptr);
        }
    }
}

TEST(PersonVoiceTest, TypesAbove23SpeakWithTheirBaseVoice)
{
    EXPECT_EQ(GetStrategyVoiceRow(30), 7);
    EXPECT_EQ(GetStrategyVoiceRow(24), 1);
    EXPECT_EQ(GetStrategyVoiceRow(44), 4);
    EXPECT_EQ(GetStrategyVoiceRow(5), 5);
    EXPECT_EQ(GetStrategyVoiceRow(-1), 0);
    EXPECT_EQ(GetStrategyVoiceRow(60), 0);
}

TEST(PersonVoiceTest, BattleAndDuelTablesStayInTheirRuns)
{
    EXPECT_EQ(GetBattleVoiceId(0, 0), 876);                    // "B_OP"
    EXPECT_NE(GetBattleVoiceId(0, 1), GetBattleVoiceId(0, 2)); // a ruler's "B_OK" and the others'
    EXPECT_EQ(GetBattleVoiceId(45, 0), -1);
    EXPECT_EQ(GetDuelVoiceId(0, 11), 1231);
    EXPECT_EQ(GetDuelVoiceId(0, 12), -1);
    for (int type = 0; type < 45; ++type) {
        for (int column = 0; column < 12; ++column) {
            EXPECT_GE(GetDuelVoiceId(type, column), 1220);
            EXPECT_LE(GetDuelVoiceId(type, column), 1495);
        }
    }
}

TEST(PersonVoiceTest, WithoutSoundTheLinesPlayNothingButTheDuelDrawStillHappens)
{
    ResetMessageRandomSeed();
    EXPECT_EQ(PlayStrategyVoiceForSituation(false, true, 26, 0), -1); // no such situation
    EXPECT_EQ(PlayPersonVoice(nullptr, 0), -1);
    EXPECT_EQ(PlayPersonDuelVoice(nullptr, 0), -1);
    const int first = PickSoundVariant(10); // one variant: the id itself
    EXPECT_EQ(first, 10);
    ResetMessageRandomSeed();
    DrawPresentationRandom();
    const uint32_t second = DrawPresentationRandom();
    ResetMessageRandomSeed();
    PickSoundVariant(10);
    EXPECT_EQ(DrawPresentationRandom(), second); // a pick draws once from the shared state
}

} // namespace
