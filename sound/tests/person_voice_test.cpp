/*
 * Checks the number rules that pick a person's voice line, and the random draw that goes with
 * playing one. Fixed ids and columns pin the rules, and loops sweep tables for ids out of range.
 * No sound manager is made here, so play calls are judged by their return value and by where they
 * leave the random state, which is shared and therefore reset before draws are compared.
 */
#include "sound/person_voice.h"

#include <gtest/gtest.h>

#include "sound/sound_front.h"
#include "sound/sound_table.h"
#include "ui/message/message_interpreter.h"
#include "world/person.h"
#include "world/person_tables.h"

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
    // The refusals above show 24 and 44 as the first row and column past the table, so this sweeps
    // all of it; a bad id ends the test before its path is looked up.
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
    // Types out of range fall back to row 0, not to -1, so the result still names a row of the
    // table.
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
    // Takes the place of the pick's draw. The next value is then the one expected after
    // PickSoundVariant, even though a single variant leaves nothing to choose.
    DrawPresentationRandom();
    const uint32_t second = DrawPresentationRandom();
    ResetMessageRandomSeed();
    PickSoundVariant(10);
    EXPECT_EQ(DrawPresentationRandom(), second); // a pick draws once from the shared state
}

// Worked values of the column rule: the ruler column first, then the familiar one.
TEST(PersonVoiceTest, EachSituationSpeaksFromItsColumn)
{
    struct Case {
        int situation, ruler, familiar, other;
    };
    // Three columns to a situation do not hold to the end. In 11 the ruler and the others share
    // 34, so 12 starts at 35 and not at 36; in 15 all three speak from 43.
    const Case cases[] = {
        {0, 2, 0, 1},     {1, 5, 3, 4},     {4, 14, 12, 13},  {10, 32, 30, 31}, {11, 34, 33, 34},
        {12, 37, 35, 36}, {13, 40, 38, 39}, {14, 42, 41, 42}, {15, 43, 43, 43},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetStrategyVoiceColumn(false, true, c.situation), c.ruler) << c.situation;
        EXPECT_EQ(GetStrategyVoiceColumn(true, true, c.situation), c.ruler) << c.situation;
        EXPECT_EQ(GetStrategyVoiceColumn(true, false, c.situation), c.familiar) << c.situation;
        EXPECT_EQ(GetStrategyVoiceColumn(false, false, c.situation), c.other) << c.situation;
    }
    for (int situation : {-1, 16, 18, 19, 25, 26}) {
        EXPECT_EQ(GetStrategyVoiceColumn(false, false, situation), -1) << situation; // shared or none
    }
}

// Sound switched off must not move the state the event scripts draw from.
TEST(PersonVoiceTest, ADuelLineDrawsOnceEvenWithSoundOff)
{
    ASSERT_EQ(GetSoundManager(), nullptr);
    GetPersonTable()->Reset();
    CPerson* officer = GetPersonTable()->GetPerson(5);
    ResetMessageRandomSeed();
    DrawPresentationRandom();
    const uint32_t second = DrawPresentationRandom();
    for (int situation : {0, 5, 6, 7}) {
        ResetMessageRandomSeed();
        // Situation 7 is refused with -1 and must still cost one draw, so the result cannot decide
        // whether the draw is made.
        EXPECT_EQ(PlayPersonDuelVoice(officer, situation), situation == 7 ? -1 : 0) << situation;
        EXPECT_EQ(DrawPresentationRandom(), second) << situation;
    }
    ResetMessageRandomSeed();
    // The loop compares draws with each other; this pins the generator's own output: 1812445598 /
    // 65536 gives 27655.
    EXPECT_EQ(DrawPresentationRandom(), 27655u); // state 1 x 1812433253 + 12345, bits 16..31
    GetPersonTable()->Reset();
}

} // namespace
