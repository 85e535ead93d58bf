/*
 * Checks who may be a new officer's parent, spouse or sworn brother, how kin ids and sworn groups
 * follow when links are set or cleared, and when a change has to be confirmed. The tests build
 * small families from NewOfficer, with ids from 1000 up, and Plain, which stands for the
 * scenario's own persons. The difference matters: a spouse or sworn link to a scenario person is
 * stored on the new officer's side alone.
 */
#include "frontend/editor/family_rules.h"

#include <gtest/gtest.h>

#include "frontend/tests/editor_fixture.h"

namespace {

class FamilyRulesTest : public EditorTest {};

TEST_F(FamilyRulesTest, FatherCandidatesByAgeAndSex)
{
    CPerson* x = NewOfficer(0, "東", "風", 0, 200, 260);
    struct Case {
        int sex, birth, death;
        bool father, mother;
    };
    // X is born in 200. A parent must be 14 to 50 years older, both ends included, and still be
    // alive in that year; the sex then decides between father and mother.
    const Case cases[] = {
        {0, 150, 200, true, false},  // 50 years older, dies in X's birth year
        {0, 149, 230, false, false}, // 51 years older
        {0, 187, 240, false, false}, // only 13 years older
        {0, 186, 240, true, false},  // 14 years older
        {0, 170, 199, false, false}, // dead before X is born
        {1, 170, 230, false, true},
    };
    for (const Case& c : cases) {
        // Person 100 is filled again for every case, so no field from the case before counts.
        CPerson* cand = Plain(100, "甲", c.sex, c.birth, c.death);
        EXPECT_EQ(CanBeFather(cand, x), c.father) << c.birth;
        EXPECT_EQ(CanBeMother(cand, x), c.mother) << c.birth;
    }
    EXPECT_FALSE(CanBeFather(x, x));
}

TEST_F(FamilyRulesTest, SpousesAndSwornBrothersBySexAndFreeSpouseEntries)
{
    CPerson* x = NewOfficer(0, "東", "風", 0, 180, 240);
    CPerson* woman = Plain(100, "甲", 1, 182, 240);
    CPerson* man = Plain(101, "乙", 0, 182, 240);
    EXPECT_TRUE(CanBeSpouse(x, woman));
    EXPECT_FALSE(CanBeSpouse(x, man));
    EXPECT_TRUE(CanBeSwornBrother(x, man));
    EXPECT_FALSE(CanBeSwornBrother(x, woman));
    // The ids 200 to 202 merely occupy the entries. The woman was accepted above, so the full
    // entries are what turns the answer.
    for (int s = 0; s < 3; ++s) {
        woman->SetSpouseId(s, 200 + s);
    }
    EXPECT_FALSE(CanBeSpouse(x, woman)) << "all three spouse entries taken";
}

TEST_F(FamilyRulesTest, ScenarioPersonsWithoutAKinGroupAreNotOneFamily)
{
    // The scenario leaves most persons' kin field empty; each is then his own line.
    CPerson* father = Plain(100, "甲", 0, 140, 200);
    CPerson* woman = Plain(101, "乙", 1, 182, 240);
    CPerson* cousin = Plain(102, "丙", 1, 182, 240);
    father->SetBloodKinId(-1);
    woman->SetBloodKinId(-1);
    // The father's own field is empty, so his id 100 stands for his line. The cousin carries that
    // same 100 and thereby becomes X's kin.
    cousin->SetBloodKinId(100);
    CPerson* x = NewOfficer(0, "東", "風", 0, 180, 240);
    x->SetFatherId(100);
    UpdateBloodKin(x);
    EXPECT_EQ(x->GetBloodKinId(), 100) << "his father's line, named by the father's id";
    EXPECT_EQ(BloodKinOf(woman), 101);
    EXPECT_TRUE(CanBeSpouse(x, woman)) << "two empty kin fields are no kinship";
    EXPECT_FALSE(CanBeSpouse(x, cousin)) << "the father's own line still is";
}

TEST_F(FamilyRulesTest, SwornGroupsWithHistoricalAndNewOfficers)
{
    CPerson* x = NewOfficer(0, "東", "風", 0, 180, 240);
    CPerson* h = Plain(500, "甲", 0, 178, 240);
    SetSwornBrother(x, h);
    EXPECT_EQ(x->GetSwornBrotherId(), 500);
    EXPECT_EQ(h->GetSwornBrotherId(), -1) << "the historical officer's record is untouched";

    CPerson* a = NewOfficer(1, "南", "星", 0, 175, 240);
    CPerson* b = NewOfficer(2, "西", "雨", 0, 178, 240);
    // This replaces X's link to 500. The group id is the id of its eldest, here a, born in 175,
    // and he carries it himself too.
    SetSwornBrother(x, a);
    SetSwornBrother(b, a);
    EXPECT_EQ(a->GetSwornBrotherId(), 1001);
    EXPECT_EQ(b->GetSwornBrotherId(), 1001);
    EXPECT_EQ(x->GetSwornBrotherId(), 1001);
    // A null brother takes a out of the group. Of those left, b was born in 178 and X in 180, so
    // b's id 1002 becomes the new group id.
    SetSwornBrother(a, nullptr);
    EXPECT_EQ(x->GetSwornBrotherId(), 1002) << "the elder of the two left heads the group";
    EXPECT_EQ(b->GetSwornBrotherId(), 1002);
    // As head, b holds his own id, which would show him as his own brother, so the other member is
    // returned instead.
    EXPECT_EQ(GetShownSwornBrother(b), 1000);
}

TEST_F(FamilyRulesTest, ClearingAFatherGivesTheMaleLineItsOwnKin)
{
    Plain(120, "甲", 0, 130, 200);
    CPerson* x = NewOfficer(0, "東", "風", 0, 150, 220);
    CPerson* son = NewOfficer(1, "東", "雷", 0, 170, 230);
    CPerson* grandson = NewOfficer(2, "東", "雲", 0, 190, 240);
    CPerson* daughter = NewOfficer(3, "東", "花", 1, 172, 230);
    x->SetFatherId(120);
    // The kin ids are settled from the top down: X takes 120 from his father, the son takes it
    // from X, and the grandson from the son.
    UpdateBloodKin(x);
    son->SetFatherId(1000);
    UpdateBloodKin(son);
    grandson->SetFatherId(1001);
    UpdateBloodKin(grandson);
    daughter->SetFatherId(1000);
    UpdateBloodKin(daughter);
    EXPECT_EQ(grandson->GetBloodKinId(), 120);

    // X has no father now and falls back to his own id 1000, which goes on to both his children
    // and through the son to the grandson.
    ClearFather(x);
    EXPECT_EQ(x->GetBloodKinId(), 1000);
    EXPECT_EQ(son->GetBloodKinId(), 1000);
    EXPECT_EQ(grandson->GetBloodKinId(), 1000);
    EXPECT_EQ(daughter->GetBloodKinId(), 1000);

    daughter->SetFatherId(120);
    ClearFather(daughter);
    EXPECT_EQ(daughter->GetBloodKinId(), 1003) << "a woman's own kin only";
}

TEST_F(FamilyRulesTest, AFatherCycleFromImportedDataEndsTheKinWalk)
{
    CPerson* a = NewOfficer(0, "東", "風", 0, 150, 220);
    CPerson* b = NewOfficer(1, "南", "星", 0, 170, 230);
    a->SetFatherId(1001);
    b->SetFatherId(1000);
    // The kin id 7 belongs to neither of the two, so finding it in both shows that the walk
    // reached each of them before it ended.
    PropagateBloodKin(a, 7); // walks a -> b -> a -> ... and must end
    EXPECT_EQ(a->GetBloodKinId(), 7);
    EXPECT_EQ(b->GetBloodKinId(), 7);
}

TEST_F(FamilyRulesTest, ConfirmationsAskOnlyWhenLinksBreak)
{
    int asked = 0;
    static int* s_asked = nullptr;
    // The question is a lambda without captures and cannot see the local counter, so it goes
    // through a static pointer. That pointer is assigned apart from its declaration, because a
    // static is initialised just once.
    s_asked = &asked;
    SetFamilyRulesQuestion([](int) {
        ++*s_asked;
        // Returning 0 declines, so a change that asks must be refused and leave the links alone.
        return 0;
    });
    CPerson* x = NewOfficer(0, "東", "風", 0, 180, 240);
    EXPECT_EQ(ConfirmSexChange(x), 1);
    EXPECT_EQ(asked, 0) << "nobody's parent, no spouse, no group";

    Plain(120, "甲", 0, 150, 200);
    x->SetFatherId(120);
    EXPECT_EQ(ConfirmLifeYears(x, 181, 240, 0), 1) << "the father still fits";
    // Born in 210, X would be 60 years younger than his father, who also died in 200. With 181 the
    // gap was 31 years and the father was alive.
    EXPECT_EQ(ConfirmLifeYears(x, 210, 260, 0), 0) << "the question was declined";
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(x->GetFatherId(), 120);
    EXPECT_EQ(ConfirmLifeYears(x, 210, 260, 1), 1) << "silent: repaired without asking";
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(x->GetFatherId(), -1);
}

TEST_F(FamilyRulesTest, SpousesLinkBothWaysOnlyBetweenNewOfficers)
{
    CPerson* x = NewOfficer(0, "東", "風", 0, 180, 240);
    CPerson* y = NewOfficer(1, "南", "花", 1, 182, 240);
    CPerson* h = Plain(80, "甲", 1, 181, 240);
    // Plain does not touch the spouse entries, so the first one is emptied here; otherwise an old
    // value could upset the last check.
    h->SetSpouseId(0, -1);
    SetSpouse(y, x);
    EXPECT_EQ(y->GetSpouseId(0), 1000);
    // X's entry 0 still holds y, so the new marriage has to clear y's entry as well as overwrite
    // his own.
    SetSpouse(h, x);
    EXPECT_EQ(x->GetSpouseId(0), 80);
    EXPECT_EQ(y->GetSpouseId(0), -1) << "the former new-officer spouse is free";
    EXPECT_EQ(h->GetSpouseId(0), -1) << "a historical spouse gets no link back";
}

} // namespace
