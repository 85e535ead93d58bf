/*
 * Checks the random make-up of a new officer and the random pick of a name against small tables
 * with few legal answers. SetUp closes the whole name table, then opens three entries and fills
 * three tactics, so the tests know in advance which entries may turn up. The tests then read the
 * person back after AutoSetOfficer or PickRandomOfficerName has changed it.
 */
#include <cstring>

#include <gtest/gtest.h>

#include "frontend/editor/officer_edit_pages.h"
#include "frontend/tests/editor_fixture.h"

namespace {

class AutoSettingTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        // Every entry usable by nobody, then a few named ones.
        for (int i = 0; i < CMakeNameElement::kCapacity; ++i) {
            // Entry 0 keeps a name and a reading but no usage flag, so its text can turn up only
            // as the fallback, not as a regular match.
            CMakeName* n = GetMakeNameTable()->GetMakeName(i);
            n->SetName(i == 0 ? "零" : "");
            n->SetNameReading(i == 0 ? "ｾﾞﾛ" : "");
            n->SetUsage(false, false, false, false);
        }
        Name(5, "北", "ｷﾀ", true, false, true, false);  // a male surname
        Name(7, "山", "ﾔﾏ", false, true, true, false);  // a male given name
        Name(9, "南", "ﾐﾅﾐ", true, false, false, true); // a female surname
        ASSERT_TRUE(GetTacticsTable()->SetCount(3));
        // Tactic 0 for bowmen only, 1 for spearmen and cavalry, 2 for nobody.
        const bool usable[3][3] = {{false, false, true}, {true, true, false}, {false, false, false}};
        // The row is the tactic and the column the troop type. Column 2 is the bowmen, so a bowman
        // can get tactic 0 alone and the other two types tactic 1 alone.
        for (int t = 0; t < 3; ++t) {
            CTactics* tactic = GetTacticsTable()->GetTactics(t);
            tactic->SetIndex(t);
            tactic->SetName("策");
            for (int troop = 0; troop < 3; ++troop) {
                tactic->SetUsableBy(troop, usable[t][troop]);
            }
        }
    }
    static void Name(int i, const char* text, const char* reading, bool surname, bool given, bool male, bool female)
    {
        CMakeName* n = GetMakeNameTable()->GetMakeName(i);
        n->SetName(text);
        n->SetNameReading(reading);
        n->SetUsage(surname, given, male, female);
    }
};

TEST_F(AutoSettingTest, TheMakeUpKeepsToItsRangesAndLeavesTheLifeAlone)
{
    for (int sex = 0; sex < 2; ++sex) {
        // The results are random, so the ranges are checked over 40 officers of each sex, built
        // anew in the same slot.
        for (int run = 0; run < 40; ++run) {
            CPerson* x = NewOfficer(0, "東", "風", sex, 181, 240);
            x->SetBloodKinId(1000);
            // Tactic 2 is usable by no troop type. If the make-up left the tactic as it was, the
            // check below would fail for any troop.
            x->SetTacticsIndex(2);
            AutoSetOfficer(x);
            EXPECT_EQ(x->GetSex(), sex);
            EXPECT_EQ(x->GetBirthYear(), 181);
            EXPECT_EQ(x->GetBloodKinId(), 1000);
            if (sex == 0) {
                EXPECT_GE(x->GetFaceId(), 1200);
                EXPECT_LE(x->GetFaceId(), 1249);
                EXPECT_LE(x->GetVoiceType(), 9);
            } else {
                EXPECT_GE(x->GetFaceId(), 1250);
                EXPECT_LE(x->GetFaceId(), 1279);
                EXPECT_GE(x->GetVoiceType(), 10);
                EXPECT_LE(x->GetVoiceType(), 13);
            }
            const int troop = x->GetHeikaIndex();
            // These two stop the test, since the expected tactic below makes sense only for a
            // troop type from 0 to 2.
            ASSERT_GE(troop, 0);
            ASSERT_LE(troop, 2);
            // Only the tactic its troop type can use.
            EXPECT_EQ(x->GetTacticsIndex(), troop == 2 ? 0 : 1) << troop;
            int skills = 0;
            for (int k = 0; k < 20; ++k) {
                skills += x->HasSkill(k) ? 1 : 0;
            }
            EXPECT_GE(skills, 1);
            EXPECT_LE(skills, 4);
            for (const int a :
                 {x->GetBaseLeadership(), x->GetBaseWarPower(), x->GetBaseIntelligence(), x->GetBasePolitics()}) {
                EXPECT_GE(a, 60);
                EXPECT_LE(a, 98);
            }
            EXPECT_GE(x->GetBravery(), 0);
            EXPECT_LE(x->GetBravery(), 3);
            EXPECT_GE(x->GetSenseOfDuty(), 0);
            EXPECT_LE(x->GetSenseOfDuty(), 4);
        }
    }
}

TEST_F(AutoSettingTest, NamesComeFromTheEntriesThatSuitTheSexOrEntryZero)
{
    CPerson* man = NewOfficer(0, "東", "風", 0);
    // Entries 5 and 9 are surnames but 9 is for women, and entry 7 is the one given name, so a man
    // has a single possible result. The names he starts with are in no entry, so a name left
    // unchanged would show.
    PickRandomOfficerName(man);
    EXPECT_STREQ(man->GetSurname(), "北");
    EXPECT_STREQ(man->GetGivenName(), "山");
    EXPECT_STREQ(man->GetNameReading(), "ｷﾀﾔﾏ");
    // No given name suits a woman: entry 0 stands in.
    CPerson* woman = NewOfficer(1, "東", "風", 1);
    PickRandomOfficerName(woman);
    EXPECT_STREQ(woman->GetSurname(), "南");
    EXPECT_STREQ(woman->GetGivenName(), "零");
    // The fallback brings its reading along, and the two readings are joined with the surname's
    // first.
    EXPECT_STREQ(woman->GetNameReading(), "ﾐﾅﾐｾﾞﾛ");
}

} // namespace
