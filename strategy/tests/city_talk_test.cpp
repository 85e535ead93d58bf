// Which conversation the city talk gives: fixed for the month and the city by the counter's value,
// a facility report, a visitor, a remark on an officer at hand or a hint.
#include "strategy/screen/city_talk.h"

#include <gtest/gtest.h>

#include "game/game.h"
#include "game/game_options.h"
#include "game/tests/game_fixture.h"
#include "world/city.h"
#include "world/force.h"
#include "world/house.h"
#include "world/person.h"
#include "world/tests/world_fixture.h"

namespace {

constexpr int kPlayerCity = 1; // 東浜, the player's, with officers 2 and 3
constexpr int kOtherCity = 3;  // 南谷, force 1's

// Each test starts from the small world plus five extra persons who have not yet appeared, with
// both report parameters at 0 and no strategy or special person open. A test then changes only
// what its own case needs.
class CityTalkTest : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        BuildSmallWorld();
        for (int id : {1352, 1356, 1357, 1358, 1359}) {
            FixturePerson(id, "旅", "人", kStatusNotYetAppeared, -1, 5, 60);
        }
        // At 0 these keep facility reports out of the plan, so visitors and hints can be tested
        // alone; a test that wants a report raises them to 100.
        SetParam(430, 0);
        SetParam(431, 0);
        // The options are shared state reached by reference, so a fresh record is assigned here to
        // drop marks and unlocks left by an earlier test.
        GetGameOptions() = GameOptionsRecord();
    }
    // This only ever adds: a false argument leaves that half as it stands and clears nothing, so
    // callers assign a fresh record first.
    static void DevelopAllAndUnlock(bool develop, bool unlock)
    {
        for (int i = 0; develop && i < 20; ++i) {
            GetGameOptions().MarkHisakuDeveloped(i);
        }
        for (int id : {1162, 1163, 1164}) {
            if (unlock) {
                GetGameOptions().UnlockSpecialPerson(id);
            }
        }
    }
    // Officers posted at the first two facility slots of the player's city.
    static void PostTwoOfficers()
    {
        GetCity(kPlayerCity)->SetHouseSlotCount(2);
        for (int n = 0; n < 2; ++n) {
            // A city's houses lie in blocks of twelve, so city 1 gets houses 12 and 13, with
            // designs 0 and 5 and officers 2 and 3.
            CHouse* house = GetHouse(kPlayerCity * 12 + n);
            house->SetDesign(5 * n);
            house->SetPostedPersonId(2 + n);
        }
    }
};

TEST_F(CityTalkTest, TheFirstTalkWithoutAReportIsTheFirstVisitorOfTheMonth)
{
    for (int city : {kPlayerCity, kOtherCity}) {
        const CityTalkPlan plan = PlanCityTalk(city, 0);
        EXPECT_EQ(plan.facilitySlot, -1) << city;
        EXPECT_NE(plan.visitorId, -1) << city;
        // Planning twice with the same counter must agree, so asking for a plan may not use up or
        // change the choice.
        EXPECT_EQ(PlanCityTalk(city, 0).visitorId, plan.visitorId) << "the same all month";
    }
    // In another city's own it is always a visitor, whatever the report chance.
    SetParam(430, 100);
    PostTwoOfficers();
    EXPECT_NE(PlanCityTalk(kOtherCity, 0).visitorId, -1);
}

TEST_F(CityTalkTest, TheSecondTalkReportsFromTheOtherShuffledFacility)
{
    PostTwoOfficers();
    SetParam(430, 100);
    SetParam(431, 100);
    const CityTalkPlan first = PlanCityTalk(kPlayerCity, 0);
    const CityTalkPlan second = PlanCityTalk(kPlayerCity, 1);
    // Both slots are checked against 12 first, because a missing report is -1 and would also pass
    // as different from the other slot.
    ASSERT_GE(first.facilitySlot, kPlayerCity * 12);
    ASSERT_GE(second.facilitySlot, kPlayerCity * 12);
    EXPECT_NE(first.facilitySlot, second.facilitySlot) << "entries 0 and 1 of one shuffled list";
    EXPECT_EQ(first.visitorId, -1);
}

TEST_F(CityTalkTest, LaterTalksHintUntilEverythingIsOpenThenTheThirdVisitorStays)
{
    struct Case {
        bool develop, unlock;
        int hint;
    };
    const Case cases[] = {{true, false, 10891}, {false, true, 10890}};
    for (const Case& c : cases) {
        // Without this reset the first case's developed strategies would carry into the second,
        // leaving everything open and giving a visitor where hint 10890 is expected.
        GetGameOptions() = GameOptionsRecord();
        DevelopAllAndUnlock(c.develop, c.unlock);
        EXPECT_EQ(PlanCityTalk(kPlayerCity, 2).hintMessage, c.hint);
        EXPECT_EQ(PlanCityTalk(kPlayerCity, 2).visitorId, -1);
    }
    GetGameOptions() = GameOptionsRecord();
    DevelopAllAndUnlock(true, true);
    const int third = PlanCityTalk(kPlayerCity, 2).visitorId;
    ASSERT_NE(third, -1);
    EXPECT_EQ(PlanCityTalk(kPlayerCity, 5).visitorId, third) << "every later talk of the month";
    EXPECT_NE(PlanCityTalk(kPlayerCity, 0).visitorId, third) << "the first and third of one shuffled list";
    EXPECT_EQ(PlanCityTalk(kPlayerCity, 2).hintMessage, -1);
}

TEST_F(CityTalkTest, AbilityClasses)
{
    struct Case {
        int abilities[4];
        int talented, weak;
    };
    // The two classes are independent: one 85 beside three 10s counts as both talented and weak,
    // while 75, 75, 75, 70 is neither.
    const Case cases[] = {
        {{85, 10, 10, 10}, 1, 1}, {{80, 80, 80, 80}, 1, 0}, {{75, 75, 75, 70}, 0, 0}, {{69, 69, 69, 69}, 0, 1}};
    CPerson* p = GetPerson(2);
    for (const Case& c : cases) {
        p->SetBaseLeadership(c.abilities[0]);
        p->SetBaseWarPower(c.abilities[1]);
        p->SetBaseIntelligence(c.abilities[2]);
        p->SetBasePolitics(c.abilities[3]);
        EXPECT_EQ(IsTalentedPerson(p), c.talented) << c.abilities[0] << " " << c.abilities[3];
        EXPECT_EQ(IsWeakPerson(p), c.weak) << c.abilities[0] << " " << c.abilities[3];
    }
    EXPECT_EQ(IsTalentedPerson(nullptr), 0);
    EXPECT_EQ(IsWeakPerson(nullptr), 0);
}

TEST_F(CityTalkTest, NoPlayerForceMeansNoTalk)
{
    GetForce(0)->SetPlayer(false);
    const CityTalkPlan plan = PlanCityTalk(kPlayerCity, 0);
    EXPECT_EQ(plan.visitorId, -1);
    int counter = 0;
    // The counter goes in by reference, so a talk that was refused must leave it at 0.
    CityTalk(kPlayerCity, counter);
    EXPECT_EQ(counter, 0) << "not counted";
}

} // namespace
