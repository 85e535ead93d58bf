// The steps of a force's turn over a small world built here: one force of the player's, its ruler
// district and two cities.
#include "game/force_turn_steps.h"

#include <gtest/gtest.h>

#include "game/game_ports.h"
#include "game/month_turns.h"
#include "game/tests/game_fixture.h"
#include "game/tests/scripted_game_ports.h"
#include "world/adjust_param.h"
#include "world/city.h"
#include "world/district.h"
#include "world/force.h"
#include "world/game_data.h"
#include "world/house.h"
#include "world/person.h"
#include "world/person_tables.h"
#include "world/random.h"
#include "world/record_bits.h"
#include "world/tests/scripted_player_port.h"
#include "world/world_links.h"

namespace {

std::vector<int> s_notices;

class ForceTurnStepsTest : public GameTest {
protected:
    // The rules' notices, by message id.
    class CNoticePort : public CScriptedPlayerPort {
    public:
        void ShowNotice(const WorldNotice& n) override { s_notices.push_back(n.messageId); }
    };
    CNoticePort m_player;

    void SetUp() override
    {
        GameTest::SetUp();
        GetAdjustParamTable()->ClearAll();
        s_notices.clear();
        // Force 1 (the player's): ruler 101 commands district 1 with cities 3 and 4; officer 120
        // commands the delegated district 2 with city 5. Force 2 holds city 6.
        MakeForce(1, 101);
        MakeForce(2, 102);
        MakePerson(120, "O", kStatusServing);
        GetForce(1)->SetPlayer(true);
        SetDistrict(1, 1, 101);
        SetDistrict(2, 1, 120);
        SetDistrict(3, 2, 102);
        Place(101, 1, 3);
        Place(120, 2, 5);
        Place(102, 3, 6);
        for (int c : {3, 4}) {
            GetCity(c)->SetDistrict(1);
        }
        GetCity(5)->SetDistrict(2);
        GetCity(6)->SetDistrict(3);
        for (int c = 0; c < kCityCount; ++c) {
            GetCity(c)->SetIndex(c);
            for (int s = 0; s < 6; ++s) {
                GetCity(c)->SetAdjacentId(s, -1);
            }
        }
        RebuildWorldLinks();
    }

    void TearDown() override { GameTest::TearDown(); }

    static void SetDistrict(int d, int force, int commander)
    {
        CDistrict* district = GetDistrict(d);
        district->SetIndex(d);
        district->SetForce(force);
        district->SetCommander(commander);
    }

    static void Place(int person, int district, int city)
    {
        GetPerson(person)->SetDistrictIndex(district);
        GetPerson(person)->SetLocation(city);
    }

    static void SetParam(int n, int v) { GetAdjustParamTable()->GetAdjustParam(n)->SetValue(v); }
};

TEST_F(ForceTurnStepsTest, TheFameGainNeverComesWhenFameIsWithinTheGainOfTheCap)
{
    SetParam(466, 100);
    SetParam(467, 100);
    SetParam(468, 100);
    GetGameData()->SetElapsedMonths(14); // month index 2 of a start in month 0
    ASSERT_EQ(GetGameData()->GetMonthIndex(), 2);
    GetForce(1)->SetFameBase(9950); // 9,950 > 9,999 - 100
    RunFameGainEvent(GetForce(1));
    EXPECT_EQ(GetForce(1)->GetFameBase(), 9950);
    EXPECT_TRUE(s_notices.empty());
}

TEST_F(ForceTurnStepsTest, FameDrivenIncomeCountsFameAboveFiveThousandAtATenth)
{
    GetForce(1)->SetFameBase(7000);
    ASSERT_EQ(GetForce(1)->GetFame(), 7000);
    GetForce(1)->SetActiveHisaku(9, 3, false);
    GetDistrict(1)->SetGold(0);
    // Every parameter 0 (parameter 61 counts as 1): e = 5000 + 2000 / 10 = 5200, base = 5200,
    // gold = 5200 / 5 + a draw of 0-50 + (5200 / 2) x 5200 / 100.
    const int gold = 1040 + SeededRandom(50, 1, 0, 0, 0) + 2600 * 5200 / 100;
    ApplyActiveHisakuIncome(GetForce(1));
    EXPECT_EQ(GetDistrict(1)->GetGold(), gold);
    EXPECT_EQ(s_notices, (std::vector<int>{10077}));
}

// Secret strategy 9, worked by hand from the rule with parameters 55-61 = 10, 20, 30, 7, 3, 2, 4
// and technology 21 at level 3 (b = 2 x 3 x 3 = 18); each amount adds its own draw of 0-50.
TEST_F(ForceTurnStepsTest, FameDrivenIncomeMatchesTheWorkedTable)
{
    struct Case {
        int fame;
        bool strengthened;
        int gold, food, troops; // before the draws
    };
    // 3000: e 3000, base 750 + 18 + 3 = 771, half 1500, fifth 600: 600 + 1510 x 771 / 100 ...
    // 5005: e 5001 (a tenth of 5 is 0, at least 1), base 1250 + 18 + 7 = 1275.
    // 9999: e 5499, base 1374 + 18 + 3 = 1395.
    const Case cases[] = {
        {3000, false, 12242, 12319, 12396},
        {5000, false, 32902, 33029, 33156},
        {5005, true, 33002, 33130, 33257},
        {9999, false, 39587, 39726, 39866},
    };
    const int params[][2] = {{55, 10}, {56, 20}, {57, 30}, {58, 7}, {59, 3}, {60, 2}, {61, 4}};
    for (const auto& p : params) {
        SetParam(p[0], p[1]);
    }
    GetForce(1)->SetTechnologyLevel(21, 3);
    const int drawGold = SeededRandom(50, 1, 0, 0, 0);   // the ruler's district
    const int drawFood = SeededRandom(50, 101, 0, 0, 0); // the ruler
    const int drawTroops = SeededRandom(50, 3, 0, 0, 0); // the ruler's city
    for (const Case& c : cases) {
        GetForce(1)->SetFameBase(c.fame);
        ASSERT_EQ(GetForce(1)->GetFame(), c.fame);
        GetForce(1)->SetActiveHisaku(9, 3, c.strengthened);
        GetDistrict(1)->SetGold(0);
        GetDistrict(1)->SetFood(0);
        GetCity(3)->SetTroops(0);
        ApplyActiveHisakuIncome(GetForce(1));
        EXPECT_EQ(GetDistrict(1)->GetGold(), c.gold + drawGold) << c.fame;
        EXPECT_EQ(GetDistrict(1)->GetFood(), c.food + drawFood) << c.fame;
        EXPECT_EQ(GetCity(3)->GetTroops(), c.troops + drawTroops) << c.fame;
    }
}

// Secret strategy 5: parameter 54 times each paid officer's salary, into his own district. The
// ruler draws no salary, so his pay of 200 brings nothing.
TEST_F(ForceTurnStepsTest, RiceFromSalariesGoesToEachOfficersDistrict)
{
    SetParam(54, 3);
    MakePerson(121, "Q", kStatusServing);
    Place(121, 1, 4);
    RebuildWorldLinks();
    GetPerson(101)->SetSalary(200);
    GetPerson(121)->SetSalary(70);
    GetPerson(120)->SetSalary(50);
    GetDistrict(1)->SetFood(1000);
    GetDistrict(2)->SetFood(0);
    GetForce(1)->SetActiveHisaku(5, 3, false);
    ApplyActiveHisakuIncome(GetForce(1));
    EXPECT_EQ(GetDistrict(1)->GetFood(), 1000 + 210);
    EXPECT_EQ(GetDistrict(2)->GetFood(), 150);
    EXPECT_EQ(s_notices, (std::vector<int>{10076}));
}

// Tribute: every gold, food and recruit facility of a hostile city beside the force pays the
// strategy's share of its own yield, scaled by parameter 62, to the ruler's district and city.
TEST_F(ForceTurnStepsTest, TributeTakesItsShareOfEachNeighbouringFacilitysYield)
{
    SetParam(62, 50); // the tribute's scale
    SetParam(64, 40); // the share the strategy takes, not strengthened
    // City 6 (force 2) borders city 3 (force 1).
    GetCity(3)->SetAdjacentId(0, 6);
    GetCity(6)->SetAdjacentId(0, 3);
    struct Post {
        int design, kind, city, slot, person;
    };
    // Designs 0-2 make gold, food and recruits in city 6; design 3 is force 1's scheme facility in
    // city 3, busy while its officer is out on a command.
    constexpr Post kPosts[] = {{0, 0, 6, 0, 140}, {1, 1, 6, 1, 141}, {2, 2, 6, 2, 142}, {3, 4, 3, 0, 130}};
    for (const Post& p : kPosts) {
        CHouseDesign* design = GetHouseDesign(p.design);
        design->SetKind(p.kind);
        design->SetOutputType(p.kind == 4 ? 5 : p.kind);
        design->SetBaseOutput(300);
        design->SetAbilityKind(0);
        MakePerson(p.person, "P", kStatusServing);
        Place(p.person, p.city == 6 ? 3 : 1, p.city);
        CHouse* house = GetHouse(p.city * kHouseSlotsPerCity + p.slot);
        house->SetIndex(p.city * kHouseSlotsPerCity + p.slot); // a slot knows its city by its index
        house->SetDesign(p.design);
        house->MarkBuilt();
        house->SetPostedPersonId(p.person);
        GetPerson(p.person)->SetWorkHouseIndex(p.city * kHouseSlotsPerCity + p.slot);
    }
    GetCity(6)->SetHouseSlotCount(3);
    GetCity(3)->SetHouseSlotCount(1);
    RebuildWorldLinks();
    for (const Post& p : kPosts) {
        GetHouse(p.city * kHouseSlotsPerCity + p.slot)->SetPostedPersonId(p.person);
    }
    GetPerson(130)->SetLocation(256 + 7); // out on command record 7
    ASSERT_TRUE(GetCity(3)->HasBusyKind4Facility());

    int share[3] = {};
    for (int kind = 0; kind < 3; ++kind) {
        const int yield = GetHouse(6 * kHouseSlotsPerCity + kind)->GetYield(kind, nullptr);
        ASSERT_GT(yield, 1000) << "kind " << kind;
        share[kind] = 50 * (40 * yield / 100) / 100;
    }
    GetDistrict(1)->SetGold(0);
    GetDistrict(1)->SetFood(0);
    GetCity(3)->SetTroops(0);
    GetForce(1)->SetActiveHisaku(2, 3, false);
    ApplyActiveHisakuIncome(GetForce(1));
    EXPECT_EQ(GetDistrict(1)->GetGold(), share[0]);
    EXPECT_EQ(GetDistrict(1)->GetFood(), share[1]);
    EXPECT_EQ(GetCity(3)->GetTroops(), share[2]);
    EXPECT_EQ(s_notices, (std::vector<int>{10075}));
}

// A facility find of troops, food or gold: the amount is the parameter plus a draw of up to half of
// it keyed on the stock and the finder, nothing when the stock is already high; the finder reports
// it in his own voice. Worked values: chance min(1 x 458, 459) = 100 beats every draw of 0-99.
TEST_F(ForceTurnStepsTest, AFacilityFindPaysTheParameterAndADrawAndTheFinderReportsIt)
{
    struct Case {
        const char* what;
        int month;                 // elapsed months; the month index is month % 12
        int p461, p463;            // the draw r against these picks troops, food or gold
        int troops, food, gold;    // the stocks before
        int message;               // -1: no find
        int dTroops, dFood, dGold; // the gains, worked from the stock and the finder's id 130
    };
    // The draws depend on the date: worked in month 13, where every find below happens.
    GetGameData()->SetElapsedMonths(13);
    const int t = 1000 + SeededRandom(500, 4000, 130, 0, 0);
    const int f = 2000 + SeededRandom(1000, 50'000, 130, 0, 0);
    const int g = 3000 + SeededRandom(1500, 70'000, 130, 0, 0);
    const Case cases[] = {
        {"troops", 13, 100, 100, 4000, 50'000, 70'000, 10067, t, 0, 0},
        {"food", 13, 0, 100, 4000, 50'000, 70'000, 10068, 0, f, 0},
        {"gold", 13, 0, 0, 4000, 50'000, 70'000, 10069, 0, 0, g},
        // 998,001 > 2 x (500,000 - 1,000): the stock is already high.
        {"troops high", 13, 100, 100, 998'001, 50'000, 70'000, -1, 0, 0, 0},
        {"gold high", 13, 0, 0, 4000, 50'000, 9'994'001, -1, 0, 0, 0},
        {"month index 2", 14, 100, 100, 4000, 50'000, 70'000, -1, 0, 0, 0},
        {"before month 6", 1, 100, 100, 4000, 50'000, 70'000, -1, 0, 0, 0},
    };
    CHouseDesign* design = GetHouseDesign(0);
    design->SetKind(0);
    MakePerson(130, "F", kStatusServing);
    Place(130, 1, 3);
    GetPerson(130)->SetBasePolitics(100);
    CHouse* house = GetHouse(3 * kHouseSlotsPerCity);
    house->SetIndex(3 * kHouseSlotsPerCity);
    house->SetDesign(0);
    house->MarkBuilt();
    GetPerson(130)->SetWorkHouseIndex(3 * kHouseSlotsPerCity);
    GetCity(3)->SetHouseSlotCount(1);
    RebuildWorldLinks();
    ASSERT_EQ(GetPerson(130)->GetPolitics(), 100);
    SetParam(458, 100);
    SetParam(459, 100);
    SetParam(460, 0); // no item finds
    SetParam(462, 1000);
    SetParam(464, 2000);
    SetParam(465, 3000);
    for (const Case& c : cases) {
        CScriptedPlayerFlow player;
        ScriptedGamePorts::Install(nullptr, nullptr, &player, nullptr, nullptr, nullptr);
        s_notices.clear();
        SetParam(461, c.p461);
        SetParam(463, c.p463);
        GetGameData()->SetElapsedMonths(c.month);
        GetCity(3)->SetTroops(c.troops);
        GetDistrict(1)->SetFood(c.food);
        GetDistrict(1)->SetGold(c.gold);
        RunFacilityFinds(GetForce(1));
        EXPECT_EQ(GetCity(3)->GetTroops(), c.troops + c.dTroops) << c.what;
        EXPECT_EQ(GetDistrict(1)->GetFood(), c.food + c.dFood) << c.what;
        EXPECT_EQ(GetDistrict(1)->GetGold(), c.gold + c.dGold) << c.what;
        EXPECT_TRUE(s_notices.empty()) << c.what << ": a find is no plain message";
        if (c.message == -1) {
            EXPECT_TRUE(player.notices.empty()) << c.what;
            continue;
        }
        ASSERT_EQ(player.notices.size(), 1u) << c.what;
        EXPECT_EQ(player.notices[0].notice.messageId, c.message) << c.what;
        EXPECT_EQ(player.notices[0].speaker, 130) << c.what << ": spoken by the finder";
        EXPECT_EQ(player.notices[0].notice.numbers[0], c.dTroops + c.dFood + c.dGold) << c.what;
    }
}

// The fame gain: the fame base grows by parameter 466 and the officer who earned it says so.
TEST_F(ForceTurnStepsTest, TheFameGainIsToldByTheOfficerWhoEarnedIt)
{
    CHouseDesign* design = GetHouseDesign(0);
    design->SetKind(1);
    GetPerson(120)->SetBasePolitics(90);
    CHouse* house = GetHouse(5 * kHouseSlotsPerCity);
    house->SetIndex(5 * kHouseSlotsPerCity);
    house->SetDesign(0);
    house->MarkBuilt();
    GetPerson(120)->SetWorkHouseIndex(5 * kHouseSlotsPerCity);
    GetCity(5)->SetHouseSlotCount(1);
    RebuildWorldLinks();
    SetParam(466, 100);
    SetParam(467, 100);
    SetParam(468, 100);
    GetGameData()->SetElapsedMonths(14);
    GetForce(1)->SetFameBase(1200);
    CScriptedPlayerFlow player;
    ScriptedGamePorts::Install(nullptr, nullptr, &player, nullptr, nullptr, nullptr);
    RunFameGainEvent(GetForce(1));
    EXPECT_EQ(GetForce(1)->GetFameBase(), 1300);
    ASSERT_EQ(player.notices.size(), 1u);
    EXPECT_EQ(player.notices[0].notice.messageId, 10060);
    EXPECT_EQ(player.notices[0].speaker, 120);
    EXPECT_EQ(s_notices, (std::vector<int>{10065})) << "the gain itself is a plain message";
}

TEST_F(ForceTurnStepsTest, ADelegatedTransportToALostCityFallsBackToNoTarget)
{
    GetDistrict(2)->SetTransportPolicy(1);
    GetDistrict(2)->SetTransportTarget(6); // held by force 2 now
    GetDistrict(2)->SetAttackPolicy(1);
    GetDistrict(2)->SetAttackTarget(4); // the force's own city: no attack target
    CheckDelegatedOrders(GetForce(1));
    EXPECT_EQ(GetDistrict(2)->GetTransportPolicy(), 2);
    EXPECT_EQ(GetDistrict(2)->GetTransportTarget(), -1);
    EXPECT_EQ(GetDistrict(2)->GetAttackPolicy(), 2);
    EXPECT_EQ(s_notices, (std::vector<int>{10070, 10071}));
    s_notices.clear();
    CheckDelegatedOrders(GetForce(2));
    EXPECT_TRUE(s_notices.empty()) << "only the player's delegated districts are checked";
}

TEST_F(ForceTurnStepsTest, ARulerAtRankTwoWithRankOnesFameRisesToRankOne)
{
    for (int r : {1, 2, 56, 69}) {
        GetRank(r)->SetValid(true);
    }
    GetRank(1)->SetFameRequired(800);
    GetGameData()->SetEmperorId(-1);
    GetPerson(101)->SetRankField(2);
    GetPerson(120)->SetLoyalty(60);
    GetForce(1)->SetFameBase(900);
    GetCity(3)->SetTroops(1000);
    PromoteRulerRank(GetForce(1));
    EXPECT_EQ(GetPerson(101)->GetRankIndex(), 1);
    EXPECT_EQ(GetPerson(120)->GetLoyaltyField(), 100);
    EXPECT_EQ(GetCity(3)->GetTroops(), 31'000);
    EXPECT_EQ(s_notices, (std::vector<int>{10073})) << "no emperor: message 10073";
}

TEST_F(ForceTurnStepsTest, ThePlayersTurnEndsAtOnceWithoutACityToShow)
{
    for (int c : {3, 4, 5}) {
        GetCity(c)->SetDistrict(3); // every city lost
    }
    RebuildWorldLinks();
    MainScreenHolder holder;
    EXPECT_EQ(RunPlayerTurn(GetForce(1), &holder, 0, 0), 0);
    EXPECT_EQ(RunPlayerTurn(nullptr, &holder, 0, 0), 0);
}

TEST_F(ForceTurnStepsTest, AComputerTurnNeedsAServingRuler)
{
    GetPerson(102)->SetStatusField(kStatusCaptive);
    MainScreenHolder holder;
    EXPECT_EQ(RunAiTurn(GetForce(2), &holder), 0);
    GetPerson(102)->SetStatusField(kStatusServing);
    EXPECT_EQ(RunAiTurn(GetForce(2), &holder), 1);
}

TEST_F(ForceTurnStepsTest, TheForcesActedFlagsAreCleared)
{
    GetPerson(120)->SetActed(true);
    ClearActedFlags(GetForce(1));
    EXPECT_FALSE(GetPerson(120)->HasActed());
}

} // namespace
