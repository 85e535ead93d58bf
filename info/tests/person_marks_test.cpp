// The person marks, the officer sort choices and the row colour of injured and ill officers.
#include "info/person_marks.h"

#include <gtest/gtest.h>

#include "info/list_context.h"
#include "info/person_columns.h"
#include "info/tests/info_fixture.h"
#include "world/person.h"

namespace {

// Setting a person mark or the active pick state changes data that outlives the fixture object, so
// TearDown clears both before the base class takes down its own data.
class PersonMarksTest : public InfoDataTest {
protected:
    void TearDown() override
    {
        ClearPersonMarks();
        ResetListContext();
        InfoDataTest::TearDown();
    }
};

TEST_F(PersonMarksTest, MarksOutsideTheIdsChangeNothing)
{
    // Ids 12 and 1499 take a mark, while 1500 and -1 are ignored when set and read back as 0.
    SetPersonMark(12);
    SetPersonMark(1499);
    SetPersonMark(1500);
    SetPersonMark(-1);
    EXPECT_EQ(GetPersonMark(12), 1);
    EXPECT_EQ(GetPersonMark(1499), 1);
    EXPECT_EQ(GetPersonMark(0), 0);
    EXPECT_EQ(GetPersonMark(1500), 0);
    EXPECT_EQ(GetPersonMark(-1), 0);
    ClearPersonMarks();
    EXPECT_EQ(GetPersonMark(12), 0);
    // Choices 0 to 4 have a column. Choices 5 to 7 give -1, the same answer as the out-of-range
    // choices -1 and 8.
    const int expected[] = {15, 16, 17, 18, 56, -1, -1, -1};
    for (int choice = 0; choice < 8; ++choice) {
        EXPECT_EQ(GetPersonSortColumn(choice), expected[choice]) << choice;
    }
    EXPECT_EQ(GetPersonSortColumn(-1), -1);
    EXPECT_EQ(GetPersonSortColumn(8), -1);
}

TEST_F(PersonMarksTest, InjuredAndIllOfficersAreColouredUnlessTheMaskIsOn)
{
    CPerson* p = static_cast<CPerson*>(m_items[0].object);
    const ListColumnPage* page = GetPersonInfoPages();
    ASSERT_NE(page->rowColour, nullptr);
    struct Case {
        int health;
        int colour;
    };
    for (const Case c : {Case{0, 0}, Case{1, 3}, Case{2, 3}}) {
        p->SetHealth(c.health);
        int a = 0, b = 0, colour = 0;
        page->rowColour(0, p, 0, 0, &a, &b, &colour);
        EXPECT_EQ(colour, c.colour) << c.health;
    }
    int a = 0, b = 0, colour = 0;
    page->rowColour(0, nullptr, 0, 0, &a, &b, &colour);
    EXPECT_EQ(colour, 0) << "no person";
    // The person still has health 2 from the last loop round, which gave colour 3 there, so a 0
    // here comes from the mask alone.
    PickState masked;
    masked.mask = 1;
    GetSelectionContext().active = &masked;
    page->rowColour(0, p, 0, 0, &a, &b, &colour);
    EXPECT_EQ(colour, 0) << "the mask hides the state";
    // The context holds a pointer to a local variable, so it must be cleared before the test
    // returns.
    GetSelectionContext().active = nullptr;
}

} // namespace
