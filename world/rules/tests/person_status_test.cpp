/*
 * Checks that a change of a person's status carries everything that hangs on it: the person lists
 * of the cities, governors, the district's captives, the state of items held and the emperor's
 * seat. ChangePersonStatus does most of this in one call. Its last argument is a quiet flag; after
 * a quiet change the city keeps its old governor until RefreshCityGovernor is called.
 */
#include "world/rules/person_status.h"

#include "world/rules/tests/rules_fixture.h"

namespace {

struct StatusCase {
    const char* name;
    int person, newStatus, location;
    int wantStatus, wantLocation;
    int wantCity, wantList; // the list he must be in afterwards (-1: in none of that city)
    int leftCity, leftList; // a list he must have left (-1: none)
};

TEST_F(WorldRulesTest, StatusTransitionsKeepTheCityListsInStep)
{
    // The columns follow StatusCase: person, new status and location, then what is expected. A
    // location of -1 leaves a living person where he is, as with the captive freed in city 0.
    // Someone who has not appeared yet can only enter as undiscovered; other changes leave his
    // status and place untouched.
    const StatusCase cases[] = {
        {"serving moves city", 3, 3, 0, 3, 0, 0, kCityListServing, 1, kCityListServing},
        {"serving to captive", 2, 4, -1, 4, 1, 1, kCityListCaptive, 1, kCityListServing},
        {"serving to free stays", 3, 2, -1, 2, 1, 1, kCityListFree, 1, kCityListServing},
        {"captive freed in place", 31, 2, -1, 2, 0, 0, kCityListFree, 0, kCityListCaptive},
        {"captive joins", 31, 3, 1, 3, 1, 1, kCityListServing, 0, kCityListCaptive},
        {"free to undiscovered", 30, 1, 5, 1, 5, 5, kCityListUndiscovered, 5, kCityListFree},
        {"free dies", 30, 5, -1, 5, -1, -1, -1, 5, kCityListFree},
        {"not appeared to free keeps status and place", 40, 2, 3, 0, -1, -1, -1, -1, -1},
        {"not appeared to captive keeps status", 40, 4, 3, 0, -1, -1, -1, -1, -1},
        {"not appeared enters", 40, 1, 4, 1, 4, 4, kCityListUndiscovered, -1, -1},
        {"status 6 refused", 30, 6, 0, 2, 5, 5, kCityListFree, -1, -1},
    };
    for (const StatusCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Persons 3, 30, 31 and 40 appear in several cases, so each case needs a fresh world.
        BuildSmallWorld();
        ChangePersonStatus(c.person, c.newStatus, c.location, 0);
        const CPerson* p = GetPerson(c.person);
        EXPECT_EQ(p->GetStatus(), c.wantStatus);
        EXPECT_EQ(p->GetLocation(), c.wantLocation);
        if (c.wantCity != -1) {
            EXPECT_TRUE(InList(c.wantCity, c.wantList, c.person));
        }
        if (c.leftCity != -1) {
            EXPECT_FALSE(InList(c.leftCity, c.leftList, c.person));
        }
        // Lists of all cities are searched, not just the two named in the case. At most one hit is
        // allowed rather than exactly one, since the dead and those not yet appeared may be in
        // none.
        int total = 0;
        for (int city = 0; city < kCityCount; ++city) {
            for (int list = 0; list < 4; ++list) {
                total += InList(city, list, c.person) ? 1 : 0;
            }
        }
        EXPECT_LE(total, 1) << "filed twice";
    }
}

TEST_F(WorldRulesTest, CaptureOfAGovernorRefreshesTheGovernorAndTheCaptiveList)
{
    ASSERT_EQ(GetCity(1)->GetGovernorId(), 2);
    // A month unlike the starting one shows that the stamp really takes the current month.
    GetGameData()->SetElapsedMonths(17);
    ChangePersonStatus(2, kStatusCaptive, -1, 0);
    EXPECT_EQ(GetCity(1)->GetGovernorId(), 3);
    EXPECT_EQ(GetPerson(2)->GetStatusStamp(), 17);
    const CDistrict* d = GetDistrict(0);
    bool listed = false;
    for (int i = 0; i < d->GetCaptiveCount(); ++i) {
        listed = listed || d->GetCaptives()[i] == 2;
    }
    EXPECT_TRUE(listed);
    // Quiet leaves the governor alone; the last officer leaving empties it when not quiet.
    ChangePersonStatus(3, kStatusServing, 0, 1);
    EXPECT_EQ(GetCity(1)->GetGovernorId(), 3);
    // Person 2 is a captive and person 3 has gone to city 0, so nobody is left to govern and the
    // city gets -1.
    RefreshCityGovernor(1);
    EXPECT_EQ(GetCity(1)->GetGovernorId(), -1);
}

TEST_F(WorldRulesTest, ItemsFollowTheStatusOfTheirHolder)
{
    CItem* item = GetItem(7);
    CRecordView(item->GetRecord()).SetWord(1, 1);
    item->SetHolder(30);
    item->SetState(0);
    // Both changes are quiet, and the item follows all the same: state 1 while its holder serves,
    // 0 when he does not.
    ChangePersonStatus(30, kStatusServing, 5, 1);
    EXPECT_EQ(item->GetState(), 1);
    ChangePersonStatus(30, kStatusUndiscovered, -1, 1);
    EXPECT_EQ(item->GetState(), 0);
}

TEST_F(WorldRulesTest, RulerPlacedInAnotherDistrictTakesItsCommand)
{
    // The ruler keeps his district and the city changes hands: city 2 leaves district 1, joins
    // district 0 and gets him as governor.
    MovePersonToCity(0, 2);
    EXPECT_EQ(GetLivingPersonCityIndex(0), 2);
    EXPECT_EQ(GetCity(2)->GetDistrictIndex(), 0);
    EXPECT_EQ(GetCity(2)->GetGovernorId(), 0);
}

TEST_F(WorldRulesTest, DeadPersonHasNoLivingCityAndTheEmperorIsReplaced)
{
    // Only the status field is written, without the list work of ChangePersonStatus, so the lookup
    // must decide by the status.
    GetPerson(30)->SetStatusField(kStatusDead);
    EXPECT_EQ(GetLivingPersonCityIndex(30), -1);
    ReplaceEmperor(40);
    EXPECT_EQ(GetGameData()->GetEmperorId(), 40);
    EXPECT_EQ(GetPerson(40)->GetStatus(), kStatusEmperor);
    GetPerson(40)->SetLocation(3);
    EXPECT_EQ(GetEmperorCityIndex(), 3);
    // Whoever held the seat becomes dead when it passes on, and -1 leaves it empty, so there is no
    // emperor's city either.
    ReplaceEmperor(-1);
    EXPECT_EQ(GetPerson(40)->GetStatus(), kStatusDead);
    EXPECT_EQ(GetEmperorCityIndex(), -1);
}

} // namespace
