// The message texts' object fields over the information lists' columns.
#include "info/message_rows.h"

#include <string>

#include <gtest/gtest.h>

#include "info/person_columns.h"
#include "world/force.h"
#include "world/gunzei.h"
#include "world/person.h"
#include "world/person_tables.h"
#include "world/reference_tables.h"
#include "world/tests/world_fixture.h"

namespace {

// Each test gets its own small world, built before it and cleared after it, so a test can rename a
// record without putting it back.
class MessageRowsTest : public ::testing::Test {
protected:
    void SetUp() override { BuildSmallWorld(); }
    void TearDown() override { ClearWorld(); }

    static std::string Row(MessageObjectKind kind, const void* object, int row)
    {
        char text[64] = "untouched";
        return GetMessageRowText(kind, object, row, text, sizeof text) ? std::string(text) : std::string("<none>");
    }
};

TEST_F(MessageRowsTest, FieldsReadTheListColumnsOfTheirKind)
{
    const CPerson* person = GetPerson(0);
    EXPECT_EQ(Row(kMsgPerson, person, 0), person->GetFullName());
    EXPECT_EQ(Row(kMsgPerson, person, 2), person->GetSurname());
    EXPECT_EQ(GetMessageRowValue(kMsgPerson, person, 0), 0); // the person's id
    EXPECT_EQ(GetMessageRowValue(kMsgPerson, GetPerson(2), 0), 2);
    GetTechnologyTable()->GetTechnology(3)->SetName("築城術");
    EXPECT_EQ(Row(kMsgTechnology, GetTechnologyTable()->GetTechnology(3), 0), "築城術");
    EXPECT_NE(Row(kMsgForce, GetForce(0), 0), "<none>");
}

TEST_F(MessageRowsTest, RowsATableDoesNotHoldGiveNoTextAndNoValue)
{
    const CPerson* person = GetPerson(0);
    // The column count is the first row past the end and -1 the one before the start, so these two
    // calls test both edges of the range.
    EXPECT_EQ(Row(kMsgPerson, person, kPersonColumnCount), "<none>");
    EXPECT_EQ(Row(kMsgPerson, person, -1), "<none>");
    EXPECT_EQ(Row(kMsgHisaku, GetHisakuTable()->GetHisaku(0), 13), "<none>") << "development rows are not fields";
    EXPECT_EQ(Row(kMsgUnit, GetButai(0), 0), "<none>") << "no battle runs";
    EXPECT_EQ(Row(kMsgPerson, nullptr, 0), "<none>");
    EXPECT_EQ(GetMessageRowValue(kMsgItem, nullptr, 0), 0);
    char small[4];
    // Running out of room is not a refusal: four bytes hold three and the terminator, and the call
    // must still return true. The assertion is fatal because small has no initial content to read
    // after a refusal.
    ASSERT_TRUE(GetMessageRowText(kMsgPerson, person, 0, small, sizeof small));
    EXPECT_LT(std::string(small).size(), sizeof small); // bounded, never half a character
}

} // namespace
