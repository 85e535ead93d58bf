/*
 * Expands compiled messages against a small built world and compares the resulting text, escape
 * codes included. The test loads message source, switches the lookups to the world, fills the
 * request's argument slots and then reads each message by id. The expected names are fetched from
 * the same world objects.
 */
#include "ui/message/message_world_source.h"

#include <string>

#include <gtest/gtest.h>

#include "ui/tests/message_fixture.h"
#include "world/city.h"
#include "world/force.h"
#include "world/person.h"
#include "world/tests/world_fixture.h"

namespace {

class MessageWorldTest : public MessageTest {
protected:
    void SetUp() override { BuildSmallWorld(); }
    void TearDown() override
    {
        MessageTest::TearDown();
        ClearWorld();
    }
};

TEST_F(MessageWorldTest, NamesAndRelationsComeFromTheWorld)
{
    Load("@1\n{person0.50}と{person1.52}{person1.53}、{city0.50}にて\n"
         "@2\n{fn6(person0, person1)}{fn6(person1, person2)}{fn20(person0, person1)}{fn20(person0, person2)}\n"
         "@3\n{force0.51}{fn2}\n");
    InstallWorldMessageSource(); // after Load, which installs the test world
    MessageRequest r;
    MakeMessageRequest(1, &r);
    // Slots are counted per kind: person 0, city 0 and force 0 stand side by side in one request.
    SetMessageObjectArg(GetPerson(0), 0, &r);
    SetMessageObjectArg(GetPerson(1), 1, &r);
    SetMessageObjectArg(GetPerson(10), 2, &r);
    SetMessageObjectArg(GetCity(3), 0, &r);
    SetMessageObjectArg(GetForce(1), 0, &r);
    const std::string esc = "\x1b";
    std::string name0 = GetPerson(0)->GetFullName();
    std::string city3 = GetCity(3)->GetName();
    EXPECT_EQ(Text(1, r), esc + "[1x" + name0 + esc + "[0xと" + esc + "[1x蒼" + esc + "[0x" + esc + "[1x二" + esc +
                              "[0x、" + esc + "[6x" + city3 + esc + "[0xにて");
    // In the message, person2 names the slot, not the id, so fn6(person1, person2) compares
    // persons 1 and 10.
    EXPECT_EQ(Text(2, r), "1010"); // 0 is 1's father; 0 and 1 serve force 0, 10 another
    std::string ruler = GetForce(1)->GetRulerFullName();
    EXPECT_EQ(Text(3, r), esc + "[1x" + ruler + esc + "[0x190");
}

} // namespace
