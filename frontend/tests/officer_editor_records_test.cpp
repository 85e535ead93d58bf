/*
 * Checks the editor's in-memory records without going through files. A new officer is spread over
 * two global tables, the person at 1000 + n and the extra data, such as the biography, at place n,
 * so copying and cancelling must treat both together. Exchange slots and face edits live in tables
 * of their own, which a test creates before use.
 */
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "frontend/editor/person_edit_manager.h"
#include "frontend/tests/editor_fixture.h"

namespace {

class EditorRecordsTest : public EditorTest {};

TEST_F(EditorRecordsTest, ExchangeSlotsCarryTheirOwnIdsWhateverTheOfficer)
{
    CreateExchangeTable(nullptr);
    EXPECT_EQ(FindFreeExchangeSlot(), 0) << "a fresh table has no slot in use";
    CPerson* x = NewOfficer(3, "東", "風");
    GetMakePersonTable()->GetMakePerson(3)->SetCompatibilityRef(12);
    // The first argument gives the direction: 1 copies the officer into slot 7, 0 further down
    // copies the slot out to another officer.
    ASSERT_TRUE(CopyExchangeSlot(1, 7, x, GetMakePersonTable()->GetMakePerson(3)));
    CExchangePerson* slot = GetExchangePerson(7);
    EXPECT_EQ(slot->GetId(), 7);
    // The id sits in the low bits of the raw words. The source was person 1003 at place 3, so 7
    // shows that the slot wrote its own number over both.
    EXPECT_EQ(ReadLE32(slot->GetWordBytes()) & 0x7FFu, 7u);
    EXPECT_EQ(ReadLE32(slot->GetBiographyBytes()) & 0x1FFu, 7u);
    EXPECT_TRUE(slot->IsValid());
    EXPECT_EQ(FindFreeExchangeSlot(), 0) << "slot 7 is in use, slot 0 still free";

    CPerson* target = NewOfficer(5, "", "");
    ASSERT_TRUE(CopyExchangeSlot(0, 7, target, GetMakePersonTable()->GetMakePerson(5)));
    EXPECT_EQ(target->GetId(), 1005);
    EXPECT_STREQ(target->GetSurname(), "東");
    EXPECT_EQ(GetMakePersonTable()->GetMakePerson(5)->GetIndex(), 5);
    EXPECT_EQ(GetMakePersonTable()->GetMakePerson(5)->GetCompatibilityRef(), 12);

    slot->SetGivenName("");
    slot->SetSurname("");
    EXPECT_FALSE(slot->IsValid()) << "clearing both names frees the slot";
    EXPECT_EQ(GetExchangePerson(5000), nullptr);
    EXPECT_FALSE(CopyExchangeSlot(1, -1, x, GetMakePersonTable()->GetMakePerson(3)));
    ReleaseExchangeTable(nullptr);
    EXPECT_EQ(FindFreeExchangeSlot(), -1) << "no table";
}

TEST_F(EditorRecordsTest, TheDefaultExchangeOfficer)
{
    CreateExchangeTable(nullptr);
    const CExchangePerson* s = GetExchangePerson(4999);
    EXPECT_EQ(s->GetFaceId(), 1200);
    EXPECT_EQ(s->GetBaseLeadership(), 70);
    EXPECT_EQ(s->GetBirthYear(), 170);
    EXPECT_EQ(s->GetDebutYear(), 184);
    EXPECT_EQ(s->GetDeathYearField(), 268);
    EXPECT_EQ(s->GetRankIndex(), -1);
    EXPECT_EQ(s->GetFatherId(), -1);
    EXPECT_EQ(s->GetSpouseId(0), -1);
    EXPECT_EQ(s->GetLikedId(4), -1);
    EXPECT_EQ(s->GetStatus(), kStatusDead);
    EXPECT_EQ(s->GetLocation(), -1);
    EXPECT_EQ(s->GetBravery(), 3);
    EXPECT_EQ(s->GetSenseOfDuty(), 4);
}

TEST_F(EditorRecordsTest, FaceEditsClampAndApplyOnlyWhereEdited)
{
    Plain(10, "甲", 0, 170, 230)->SetFaceId(10);
    Plain(11, "乙", 0, 170, 230)->SetFaceId(11);
    CreateEditTable(nullptr);
    CEditPerson* e10 = GetEditPerson(10);
    CEditPerson* e11 = GetEditPerson(11);
    // The setter holds face ids to the range 0 to 1999.
    e10->SetFaceId(2500);
    EXPECT_EQ(e10->GetFaceId(), 1999);
    e10->SetFaceId(-3);
    EXPECT_EQ(e10->GetFaceId(), 0);
    EXPECT_FALSE(e10->IsValid()) << "the setter leaves the edited flag";
    e10->SetFaceId(1300);
    e10->SetEdited(true);
    e11->SetFaceId(1301); // not edited
    ApplyFaceEdits();
    EXPECT_EQ(GetPerson(10)->GetFaceId(), 1300);
    EXPECT_EQ(GetPerson(11)->GetFaceId(), 11);
    ResetFaceEdit(10);
    EXPECT_EQ(e10->GetFaceId(), 10) << "back to the scenario's face";
    EXPECT_FALSE(e10->IsValid());
    EXPECT_EQ(GetEditPerson(900), nullptr);
}

TEST_F(EditorRecordsTest, ACancelledActionRestoresEveryTable)
{
    NewOfficer(0, "東", "風");
    std::strcpy(GetMakePersonTable()->GetMakePerson(0)->GetBiography()->GetTextBuffer(), "昔の話");
    BackupNewOfficerData();
    // The changes after the backup touch both tables: the name in the person, the compatibility in
    // the extra data. The biography is checked as well because it belongs to the same place.
    NewOfficer(0, "西", "雨");
    GetMakePersonTable()->GetMakePerson(0)->SetCompatibilityRef(5);
    RestoreNewOfficerData();
    EXPECT_STREQ(GetPerson(1000)->GetSurname(), "東");
    EXPECT_EQ(GetMakePersonTable()->GetMakePerson(0)->GetCompatibilityRef(), -1);
    EXPECT_STREQ(GetMakePersonTable()->GetMakePerson(0)->GetBiographyText(), "昔の話");
}

TEST_F(EditorRecordsTest, AReadingKeepsTwentyFourBytes)
{
    CPerson* x = NewOfficer(0, "東", "風");
    // 25 letters go in; X is the 24th and the last one kept, Y is dropped.
    SetPersonReading(x, "ABCDEFGHIJKLMNOPQRSTUVWXY");
    EXPECT_STREQ(x->GetNameReading(), "ABCDEFGHIJKLMNOPQRSTUVWX");
    // Tactics run from 0 to 68: 90 is lowered to 68 and -4 is raised to 0.
    SetPersonTactic(x, 90);
    EXPECT_EQ(x->GetTacticsIndex(), 68);
    SetPersonTactic(x, -4);
    EXPECT_EQ(x->GetTacticsIndex(), 0);
}

} // namespace
