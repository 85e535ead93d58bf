// The sortie's carry-out over the small world fixture, and an army sent out that arrives in the
// force's turn.
#include "strategy/commands/sortie.h"

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "game/army_arrivals.h"
#include "game/game.h"
#include "game/game_ports.h"
#include "sound/tests/heard_sounds.h"
#include "strategy/commands/command_exec.h"
#include "ui/tests/scripted_ui_port.h"
#include "world/action_unit.h"
#include "world/city.h"
#include "world/district.h"
#include "world/force.h"
#include "world/gunzei.h"
#include "world/person.h"
#include "world/record_bits.h"
#include "world/tests/world_fixture.h"
#include "world/world_links.h"

namespace {

// The total takes in the reserve as well as the units: units of 3000 and 2000 with a reserve of
// 1000 give 6000.
int TotalTroops(const CGunzei* army)
{
    return army->GetTotalTroops();
}

// Each test starts from a freshly built small world with one valid order: officers 2 and 3 leave
// city 1 for city 5 with 3000 and 2000 troops. A test changes the fields it is about and issues
// the order, then reads the outcome from the city, the district, the officers and the army record.
class SortieTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        BuildSmallWorld();
        ResetGameForTests();
        ResetGamePorts();
        ResetCommandExec();
        // These stocks go in after the world is built, since building it again replaces them. They
        // are round numbers, so a charge shows as a plain difference.
        GetCity(1)->SetTroops(50'000);
        GetCity(1)->SetRams(5);
        GetCity(1)->SetCatapults(5);
        GetDistrict(0)->SetFood(100'000);
        // The order is initialised before its fields are set, so the slots not named below stay
        // empty. Slots 0 and 2 are filled with a gap between them, so the order does not rely on
        // adjacent slots.
        InitSortieOrder(&m_order);
        m_order.sourceCity = 1;
        m_order.targetCity = 5; // ownerless
        m_order.announce = 0;
        m_order.slots[0] = {2, 0, 3000, 0};
        m_order.slots[2] = {3, 0, 2000, 0};
    }
    void TearDown() override { ResetGamePorts(); }

    SortieOrder m_order;
};

// The city pays for units and reserve together, and only once: 3000 + 2000 + 1000 = 6000, so
// 50'000 falls to 44'000. The reserve is not a unit of its own, so the unit count stays at 2. Each
// officer's location becomes the army base plus the army's id.
TEST_F(SortieTest, AnAttackBecomesAnArmyChargedOnce)
{
    int id = -1;
    m_order.reserveTroops = 1000;
    CGunzei* army = IssueShutsujin(&m_order, &id);
    ASSERT_NE(army, nullptr);
    EXPECT_EQ(GetGunzei(id), army);
    EXPECT_FALSE(army->IsFree());
    EXPECT_EQ(army->GetHomeCityIndex(), 1);
    EXPECT_EQ(army->GetTargetCityIndex(), 5);
    EXPECT_EQ(army->GetDistrictIndex(), 0);
    EXPECT_EQ(army->GetReserveSoldiers(), 1000);
    EXPECT_EQ(TotalTroops(army), 6000);
    EXPECT_EQ(army->CountButai(), 2);
    EXPECT_EQ(GetCity(1)->GetTroops(), 44'000);
    EXPECT_LT(GetDistrict(0)->GetFood(), 100'000);
    EXPECT_EQ(GetPerson(2)->GetLocation(), kLocationArmyBase + id);
    EXPECT_EQ(GetPerson(3)->GetLocation(), kLocationArmyBase + id);
}

// The army is led by the officer who leads the group: the ruler, then a corps commander, then a
// governor, else the officer of the first slot.
TEST_F(SortieTest, TheArmysCommanderLeadsByRankThenTheFirstSlot)
{
    struct Case {
        int governor, commander;
    };
    // With no governor (-1), officer 2 of the first slot leads. Governor 3 leads from slot 2,
    // ahead of the first slot.
    for (const Case& c : {Case{-1, 2}, Case{3, 3}, Case{2, 2}}) {
        // The officers of the previous round are already marching, and an officer on the march is
        // refused, so each case needs a new world. The order itself is reused unchanged.
        BuildSmallWorld();
        GetCity(1)->SetTroops(50'000);
        GetDistrict(0)->SetFood(100'000);
        GetCity(1)->SetGovernor(c.governor);
        CGunzei* army = IssueShutsujin(&m_order, nullptr);
        ASSERT_NE(army, nullptr);
        EXPECT_EQ(army->GetCommanderId(), c.commander) << "governor " << c.governor;
    }
}

TEST_F(SortieTest, ASortieAnsweringARequestClosesItAndThePlayersOwnSortieIsAnnounced)
{
    SetParam(304, 7);
    CForce* own = GetForce(fixture::kPlayerForce);
    own->SetFameBase(100);
    const int fameBefore = own->GetFame();
    own->SetRequestAddressee(fixture::kForceB);
    own->SetRequestTarget(5);
    own->SetRequestMonths(3);
    CHeardSounds heard(QV_DATA_DIR);

    // Not flagged as its answer: the request stays open.
    ASSERT_NE(IssueShutsujin(&m_order, nullptr), nullptr);
    EXPECT_EQ(own->GetRequestAddressee(), fixture::kForceB);
    EXPECT_TRUE(heard.Cues().empty()); // the computer's order is not announced

    // The rebuild discards the first sortie along with the request and the stocks, so all of them
    // are set again. The same fame base of 100 keeps fameBefore valid as the starting point for
    // the second half.
    BuildSmallWorld();
    SetParam(304, 7);
    own = GetForce(fixture::kPlayerForce);
    own->SetFameBase(100);
    own->SetRequestAddressee(fixture::kForceB);
    own->SetRequestTarget(5);
    own->SetRequestMonths(3);
    GetCity(1)->SetTroops(50'000);
    GetDistrict(0)->SetFood(100'000);
    m_order.fulfilsRequest = 1;
    m_order.announce = 1;
    ASSERT_NE(IssueShutsujin(&m_order, nullptr), nullptr);
    EXPECT_EQ(own->GetRequestAddressee(), -1);
    EXPECT_EQ(own->GetRequestTarget(), -1);
    // The gain is parameter 304, set to 7 above.
    EXPECT_EQ(own->GetFame(), fameBefore + 7);
    const std::vector<int> sounds = heard.Cues();
    EXPECT_NE(std::find(sounds.begin(), sounds.end(), 21), sounds.end());
    InstallScriptedUiPort();
}

TEST_F(SortieTest, MissionCodesFollowTheKind)
{
    // Indexed by kind, 0 to 4. Kinds 1 and 4 share code 2, so the code alone does not tell the
    // kind. The second spare value is 7 for every kind, and only the two reinforcement kinds leave
    // the officer marked as having acted.
    const int expected[] = {0, 2, 1, 3, 2};
    for (int kind = 0; kind < 5; ++kind) {
        BuildSmallWorld();
        m_order.kind = kind;
        CGunzei* army = IssueShutsujin(&m_order, nullptr);
        ASSERT_NE(army, nullptr);
        EXPECT_EQ(army->GetSpareValue(0), expected[kind]) << kind;
        EXPECT_EQ(army->GetSpareValue(1), 7);
        EXPECT_EQ(GetPerson(2)->HasActed(), kind == kSortieAttackReinforcement || kind == kSortieDefenceReinforcement);
    }
}

// The slots keep their 5000 in full and the reserve takes the whole cut, down to the cap less
// 5000. The city is charged for the capped total, not for the 905'000 asked for.
TEST_F(SortieTest, AnOversizedReserveIsCutToWhatTheArmyHoldsAndTheCityLosesNoMore)
{
    GetCity(1)->SetTroops(1'000'000);
    m_order.reserveTroops = 900'000;
    CGunzei* army = IssueShutsujin(&m_order, nullptr);
    ASSERT_NE(army, nullptr);
    EXPECT_EQ(TotalTroops(army), kArmyTroopCap);
    EXPECT_EQ(army->GetReserveSoldiers(), kArmyTroopCap - 5000);
    EXPECT_EQ(GetCity(1)->GetTroops(), 1'000'000 - kArmyTroopCap);
}

// Each slot takes one weapon, whatever its troop count. Two slots of type 3 bring the rams from 5
// to 3, and one slot of type 4 brings the catapults from 5 to 4.
TEST_F(SortieTest, SiegeSlotsUseTheCitysWeapons)
{
    m_order.slots[0].troopType = 3;
    m_order.slots[2].troopType = 3;
    m_order.slots[4] = {1, 4, 100, 0};
    ASSERT_NE(IssueShutsujin(&m_order, nullptr), nullptr);
    EXPECT_EQ(GetCity(1)->GetRams(), 3);
    EXPECT_EQ(GetCity(1)->GetCatapults(), 4);
}

// Three orders are refused: one without officers, one from a city with no corps, and a null one.
// The caller's id keeps its 77, so the null result is what tells failure.
TEST_F(SortieTest, AFailedSortieChangesNothing)
{
    int id = 77;
    SortieOrder empty;
    InitSortieOrder(&empty);
    empty.sourceCity = 1;
    EXPECT_EQ(IssueShutsujin(&empty, &id), nullptr);
    m_order.sourceCity = 5; // no corps
    EXPECT_EQ(IssueShutsujin(&m_order, &id), nullptr);
    EXPECT_EQ(IssueShutsujin(nullptr, &id), nullptr);
    EXPECT_EQ(id, 77);
    EXPECT_EQ(GetCity(1)->GetTroops(), 50'000);
    EXPECT_EQ(GetDistrict(0)->GetFood(), 100'000);
    int freeIndex = -1;
    const CGunzei* first = FindFreeGunzei(&freeIndex);
    ASSERT_NE(first, nullptr);
    // A refused order must not leave a half-filled army in the free record, so its home and target
    // still read -1.
    EXPECT_EQ(first->GetHomeCityIndex(), -1);
    EXPECT_EQ(first->GetTargetCityIndex(), -1);
}

// The same order is issued twice. The second is refused before anything is charged, and officer 2
// still belongs to the first army.
TEST_F(SortieTest, AnOfficerAlreadyMarchingIsNotTakenTwice)
{
    int first = -1;
    ASSERT_NE(IssueShutsujin(&m_order, &first), nullptr);
    const int troops = GetCity(1)->GetTroops();
    int second = -1;
    EXPECT_EQ(IssueShutsujin(&m_order, &second), nullptr);
    EXPECT_EQ(second, -1);
    EXPECT_EQ(GetCity(1)->GetTroops(), troops);
    EXPECT_EQ(GetPerson(2)->GetLocation(), kLocationArmyBase + first);
}

// Officer 2 has a command running when he is sent out. An attack frees its record, while a defence
// keeps the record and sets it waiting.
TEST_F(SortieTest, AnAttackAbortsTheOfficersCommandADefenceOnlyFlagsIt)
{
    for (int kind : {kSortieAttack, kSortieDefence}) {
        BuildSmallWorld();
        CActionUnit* record = CreateIdouRecord({2, 0, 1, 2, 4});
        ASSERT_NE(record, nullptr);
        m_order.kind = kind;
        ASSERT_NE(IssueShutsujin(&m_order, nullptr), nullptr);
        EXPECT_EQ(record->IsFree(), kind == kSortieAttack);
        if (kind == kSortieDefence) {
            EXPECT_TRUE(record->IsWaiting());
        }
    }
}

TEST_F(SortieTest, TheCheckNeedsATargetAndACorps)
{
    SetParam(31, 1000);
    struct Case {
        int city;
        int available;
    };
    // City 1 borders the ownerless city 5; city 0 borders only its own; city 5 has no corps.
    for (const Case& c : {Case{1, 1}, Case{0, 0}, Case{5, 0}, Case{-1, 0}}) {
        EXPECT_EQ(CheckShutsujinAvailable(c.city), c.available) << c.city;
    }
    // The buffer has room for every city; the return value tells how many entries were written,
    // here one.
    int targets[kCityCount];
    ASSERT_EQ(CollectSortieTargets(1, targets), 1);
    EXPECT_EQ(targets[0], 5);
}

// The order only sends the army out. City 5 changes hands when the arrivals are resolved for the
// force that owns the army.
TEST_F(SortieTest, ASentArmyArrivesInItsForcesTurn)
{
    int id = -1;
    ASSERT_NE(IssueShutsujin(&m_order, &id), nullptr);
    ResolveArmyArrivals(nullptr, GetForce(fixture::kPlayerForce));
    EXPECT_EQ(GetCity(5)->GetForceIndex(), fixture::kPlayerForce);
}

} // namespace
