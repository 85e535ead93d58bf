// The month-start phases over the small world of the world fixture (year 190, seed 1234):
// forces 0 (the player's), 1 and 2; chances set to 0 or 100 where a draw would decide.
#include "game/month_start.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/game.h"
#include "game/game_ports.h"
#include "game/tests/game_fixture.h"
#include "game/tests/scripted_game_ports.h"
#include "world/action_unit.h"
#include "world/adjust_param.h"
#include "world/city.h"
#include "world/district.h"
#include "world/force.h"
#include "world/game_data.h"
#include "world/person.h"
#include "world/random.h"
#include "world/record_bits.h"
#include "world/rules/recruitment.h"
#include "world/tests/scripted_player_port.h"
#include "world/tests/world_fixture.h"
#include "world/world_links.h"

namespace {

// Message ids in the order shown. Plain and spoken notices share this list while the seam log is
// off.
std::vector<int> s_notices;
std::vector<int> s_speakers; // the speaker of each spoken notice
// Chooses where the scripted ports report. Off, notices go to the lists above and the other seams
// stay silent; on, each becomes a line in one common log, so that the order between pictures,
// voices and notices can be checked.
bool s_logSeams = false;
// Declared ahead because the port classes use it, while its log is defined further down with the
// seam tests.
void LogSeam(const std::string& line);

// The player: spoken notices go with the plain ones (their speakers kept), or into the seams' log.
class CMonthStartPlayer final : public CScriptedPlayerFlow {
public:
    void ShowPersonNotice(int speaker, const WorldNotice& n) override
    {
        if (s_logSeams) {
            LogSeam("notice " + std::to_string(n.messageId));
            return;
        }
        s_notices.push_back(n.messageId);
        s_speakers.push_back(speaker);
    }
    // Picture numbers go into the log as they come. In the expected logs below, -1 closes the
    // picture that was up.
    void ShowAnnouncementPicture(int n) override
    {
        if (s_logSeams) {
            LogSeam("picture " + std::to_string(n));
        }
    }
    void ShowNewOfficerDialog(int p, int c) override
    {
        if (s_logSeams) {
            LogSeam("newcomer " + std::to_string(p) + " in " + std::to_string(c));
        }
    }
};

class CMonthStartStrategy final : public CScriptedStrategyFlow {
public:
    void RunCollectMoneyAction(int r) override
    {
        if (s_logSeams) {
            LogSeam("money " + std::to_string(r));
        }
    }
};

class CMonthStartMap final : public CScriptedMainScreen {
public:
    // The elapsed months each redraw of the map saw.
    std::vector<int> redrawMonths;
    // The base call has to stay, because a test also counts ShowForceMap in the base's call log.
    // The month is taken at the moment of the call, which shows whether the date had already moved
    // on.
    void ShowForceMap(int force) override
    {
        CScriptedMainScreen::ShowForceMap(force);
        redrawMonths.push_back(GetGameData()->GetElapsedMonths());
    }
    // The argument is a set of cities, one bit for each city index.
    void BlinkCities(uint64_t marks) override
    {
        if (s_logSeams) {
            LogSeam("blink " + std::to_string(marks));
        }
    }
};

// The officers' voices, in the seams' log.
class CMonthStartSound final : public CScriptedEventsAndSound {
public:
    void PlayPersonVoiceToPerson(int speaker, int addressee, int situation) override
    {
        if (s_logSeams) {
            LogSeam("voice " + std::to_string(speaker) + " to " + std::to_string(addressee) + " " +
                    std::to_string(situation));
        }
    }
    void PlayPersonVoice(int person, int situation) override
    {
        if (s_logSeams) {
            LogSeam("voice " + std::to_string(person) + " " + std::to_string(situation));
        }
    }
};

CMonthStartPlayer s_player;
CMonthStartSound s_sound;
CMonthStartStrategy s_strategy;
CMonthStartMap s_map;

// The world's notices: the month's messages, or a seam line while the seams are logged.
class CNoticePort : public CScriptedPlayerPort {
public:
    void ShowNotice(const WorldNotice& n) override
    {
        if (s_logSeams) {
            LogSeam("notice " + std::to_string(n.messageId));
        } else {
            s_notices.push_back(n.messageId);
        }
    }
};

class MonthStartTest : public GameTest {
protected:
    CNoticePort m_notices;
    // The lists, the switch and the scripted player outlive a single test, so they are put back
    // here. Assigning a new player also drops choices such as the salary raises. The map port is
    // not renewed, so a test that reads its log has to clear it first.
    void SetUp() override
    {
        GameTest::SetUp();
        BuildSmallWorld();
        s_notices.clear();
        s_speakers.clear();
        s_logSeams = false;
        s_player = CMonthStartPlayer();
        s_strategy = CMonthStartStrategy();
        ScriptedGamePorts::Install(&s_map, nullptr, &s_player, &s_strategy, nullptr, &s_sound);
    }

    // The ports go back before the base fixture is taken down, in the reverse order of SetUp.
    void TearDown() override
    {
        ResetGamePorts();
        GameTest::TearDown();
    }

    // Months count from January 190: 0 is that January, 1 is February and 12 is January 191. Only
    // the date is set and no phase runs.
    static void SetMonths(int elapsed) { GetGameData()->SetElapsedMonths(elapsed); }

    // Looks at the plain list only, so it has nothing to find while the seams are being logged.
    static bool Shown(int id)
    {
        for (int n : s_notices) {
            if (n == id) {
                return true;
            }
        }
        return false;
    }
};

// ---- Persons.

TEST_F(MonthStartTest, OnlyTheIllPastTheirDeathYearDieAndRulersDieLast)
{
    SetParam(440, 100);
    SetMonths(12);
    // 150 lies well before the current year, so these three are past their time and health alone
    // decides between them.
    for (int id : {2, 3, 10}) {
        GetPerson(id)->SetDeathYearField(150);
    }
    GetPerson(2)->SetHealth(2);  // ill, past his year: dies
    GetPerson(3)->SetHealth(0);  // healthy, past his year: must fall ill first
    GetPerson(10)->SetHealth(1); // injured ruler of force 1: dies, a successor follows
    GetPerson(11)->SetHealth(2); // ill but not past his year (240)
    // One pass covers officers and rulers. Health 1 and 2 both qualify for death and 0 does not.
    // This test looks at who is dead afterwards; the order shows in the seam log of a later test.
    RunNaturalDeaths();
    EXPECT_TRUE(GetPerson(2)->IsDead());
    EXPECT_FALSE(GetPerson(3)->IsDead());
    EXPECT_TRUE(GetPerson(10)->IsDead());
    EXPECT_FALSE(GetPerson(11)->IsDead());
    EXPECT_TRUE(Shown(10021)); // the player's officer
    EXPECT_TRUE(Shown(10020)); // a ruler
}

TEST_F(MonthStartTest, NoDeathsBeforeTheTwelfthMonthOrWithTheLifespanSettingTwo)
{
    SetParam(440, 100);
    GetPerson(2)->SetDeathYearField(150);
    GetPerson(2)->SetHealth(2);
    // The same doomed officer is used for both guards, one at a time: first the date is too early,
    // then the date is right but the lifespan setting forbids it.
    SetMonths(11);
    RunNaturalDeaths();
    EXPECT_FALSE(GetPerson(2)->IsDead());
    SetMonths(12);
    // The lifespan setting is the three bits from bit 19 of word 0 in the game record.
    GetGameData()->Game().SetBits(0, 19, 3, 2);
    RunNaturalDeaths();
    EXPECT_FALSE(GetPerson(2)->IsDead());
}

TEST_F(MonthStartTest, HealthRecoversBeforeIllnessIsTestedAndTheOldFallIll)
{
    // Parameter 23 is the chance of recovery and 24 that of falling ill. At 100 both are certain,
    // so the order of the two tests is what decides the result.
    SetParam(23, 100);
    SetParam(24, 100);
    SetMonths(12);
    GetPerson(2)->SetHealth(1);
    GetPerson(2)->SetDeathYearField(150); // healed now: not tested for illness this month
    GetPerson(3)->SetDeathYearField(150);
    // Officer 2 goes from 1 to 0 and is then left out of the illness test; otherwise he would end
    // at 2 like officer 3, who began healthy.
    UpdatePersonHealth();
    EXPECT_EQ(GetPerson(2)->GetHealth(), 0);
    EXPECT_EQ(GetPerson(3)->GetHealth(), 2);
    EXPECT_EQ(GetPerson(11)->GetHealth(), 0); // not past his year
    // With illness switched off, a health of 0 afterwards can only come from the recovery.
    SetParam(24, 0);
    GetGameData()->Game().SetBits(0, 19, 3, 2);
    GetPerson(11)->SetHealth(1);
    UpdatePersonHealth(); // lifespan 2: the injured still recover
    EXPECT_EQ(GetPerson(11)->GetHealth(), 0);
}

TEST_F(MonthStartTest, ACaptiveLosesAtLeastOneLoyaltyAMonth)
{
    CPerson* captive = GetPerson(fixture::kCaptivePerson);
    captive->SetLoyalty(10);
    // At duty 4 the duty part of the loss is nil, so what he loses here comes from his distance to
    // the captor's ruler. The exact amounts are worked out in a later test.
    captive->SetSenseOfDuty(4);
    UpdatePersonHealth();
    EXPECT_LT(captive->GetLoyaltyField(), 10);
    // A loss taken from 0 must stop at 0, since the field can't hold a negative number.
    captive->SetLoyalty(0);
    UpdatePersonHealth();
    EXPECT_EQ(captive->GetLoyaltyField(), 0); // clamped, no wrap
}

TEST_F(MonthStartTest, NewcomersJoinTheirFathersForceOrEnterPlayUndiscovered)
{
    CPerson* newcomer = GetPerson(fixture::kUnappearedPerson);
    newcomer->SetDebutYear(190);
    // Person 10 rules force 1, so the newcomer should be drawn to that force and to the city where
    // it places him, 3.
    newcomer->SetFatherId(10);
    SetMonths(1); // February: nobody appears
    AppearNewPersons();
    EXPECT_TRUE(newcomer->IsNotYetAppeared());
    // January again, a year on. The debut year 190 has passed by then and still counts, so a
    // newcomer is not missed.
    SetMonths(12);
    AppearNewPersons();
    EXPECT_TRUE(newcomer->IsServing());
    EXPECT_EQ(newcomer->GetForceIndex(), 1);
    EXPECT_EQ(newcomer->GetCityIndex(), 3);
    EXPECT_FALSE(Shown(10010)); // not the player's force

    // Two more newcomers separate the outcomes: 41 has no parent in play and enters undiscovered
    // without a district, while 42 has a mother serving the player and joins her force.
    FixturePerson(41, "新", "参", kStatusNotYetAppeared, -1, -1, 50);
    GetPerson(41)->SetDebutYear(150);
    FixturePerson(42, "新", "子", kStatusNotYetAppeared, -1, -1, 50);
    GetPerson(42)->SetDebutYear(150);
    GetPerson(42)->SetMotherId(2);
    // Persons were made directly in the records, so the links between persons, cities and forces
    // are rebuilt before a phase walks them.
    RebuildWorldLinks();
    AppearNewPersons();
    EXPECT_TRUE(GetPerson(41)->IsUndiscovered());
    EXPECT_EQ(GetPerson(41)->GetDistrictIndex(), -1);
    EXPECT_TRUE(GetPerson(42)->IsServing());
    EXPECT_EQ(GetPerson(42)->GetForceIndex(), 0);
    EXPECT_TRUE(Shown(10026));
    EXPECT_TRUE(Shown(10010));
}

// ---- Captives, departures and free persons.

TEST_F(MonthStartTest, ACaptiveInAnUnownedCityEscapesOnceHisStampAllows)
{
    CPerson* captive = GetPerson(fixture::kCaptivePerson);
    // City 5 has no owner. No seed or chance is prepared, because in such a city the stamp decides
    // alone.
    captive->SetLocation(5);
    captive->SetStatusStamp(4);
    RebuildWorldLinks();
    SetMonths(7); // not yet: 7 is not above 4 + 3
    RunCaptiveEscapes();
    EXPECT_TRUE(captive->IsCaptive());
    SetMonths(8);
    RunCaptiveEscapes();
    EXPECT_FALSE(captive->IsCaptive());
}

struct DepartureCase {
    int loyalty, duty;
    bool leaves;
};

TEST_F(MonthStartTest, DisloyalOfficersLeaveFromTheTwelfthMonth)
{
    // The chance is twice the shortfall below 80, and the test applies only below 80 less five for
    // each point of duty. With duty 4 that limit is 60, so a loyalty of exactly 60 stays out.
    constexpr DepartureCase kCases[] = {
        {30, 0, true},  // 2 x 50 capped at 100 percent
        {79, 0, false}, // tested, 2 percent: the seeded roll of this test is above
        {60, 4, false}, // 60 is not below 80 - 20: not tested
    };
    for (const DepartureCase& c : kCases) {
        // A departure changes the world, so each case starts from a new one with the same seed.
        BuildSmallWorld();
        SetMonths(12);
        // The others are made fully loyal so that officer 3 is the one who can leave.
        for (int id : {2, 3, 10, 11, 20}) {
            GetPerson(id)->SetLoyalty(100);
        }
        GetPerson(3)->SetLoyalty(c.loyalty);
        GetPerson(3)->SetSenseOfDuty(c.duty);
        // The draw the phase will make for officer 3, a number from 0 to 99 repeated here with the
        // same arguments. For loyalty 79 the chance is 2, so a roll of 2 or more keeps him.
        const int r = SeededRandom(99, 3, 0, 0, 0);
        if (c.loyalty == 79) {
            ASSERT_GE(r, 2) << "the fixture's seed makes this roll fail";
        }
        RunDepartures();
        EXPECT_EQ(GetPerson(3)->IsFree(), c.leaves) << "loyalty " << c.loyalty;
    }
    BuildSmallWorld();
    SetMonths(11);
    // Loyalty 0 would make leaving certain, so that he stays shows the date guard at work.
    GetPerson(3)->SetLoyalty(0);
    RunDepartures();
    EXPECT_TRUE(GetPerson(3)->IsServing());
}

TEST_F(MonthStartTest, AFreePersonInTheCityOfTheForceHeRefusedMovesEveryMonth)
{
    CPerson* wanderer = GetPerson(fixture::kFreePerson);
    wanderer->SetLocation(3);
    wanderer->SetRefusedForce(1);
    RebuildWorldLinks();
    // With the ordinary chance to move at 0 and a month outside the quarter's start, the ruler he
    // refused is the one reason left to go.
    SetParam(22, 0);
    SetMonths(13); // not a quarter's first month
    MoveFreePersons();
    EXPECT_TRUE(wanderer->IsFree());
    // Either neighbouring city is accepted, as a draw picks between them.
    EXPECT_TRUE(wanderer->GetCityIndex() == 2 || wanderer->GetCityIndex() == 4);
}

// ---- Income, salaries and upkeep.

TEST_F(MonthStartTest, ShortGoldCostsLoyaltyByTheUnpaidShare)
{
    struct Case {
        int gold, lost;
    };
    constexpr Case kCases[] = {
        {50, 2}, // h = (6 - 2) x 50 / 100
        {0, 4},  // no gold at all: the full 6 - 2
    };
    for (const Case& c : kCases) {
        BuildSmallWorld();
        // With the other salaries at 0, the district owes exactly 100 and the whole gold goes to
        // officer 2.
        for (int id : {0, 2, 3}) {
            GetPerson(id)->SetSalary(0);
        }
        CPerson* officer = GetPerson(2);
        officer->SetSalary(100);
        officer->SetSenseOfDuty(2);
        officer->SetLoyalty(80);
        GetDistrict(0)->SetGold(c.gold);
        int step = 0;
        // Read before paying, because treatment adds its own change to loyalty in the same phase
        // and has to be taken out of the comparison.
        const int level = officer->GetTreatmentLevel(&step);
        PaySalaries();
        const int treatment = level == 2 ? -step : 0; // short: no gratitude
        // With gold 50, half of the 100 is unpaid, so half of the full loss of 4 applies: 80 - 2 =
        // 78, less the step when he is badly treated.
        EXPECT_EQ(officer->GetLoyaltyField(), 80 - c.lost + treatment) << "gold " << c.gold;
        EXPECT_EQ(GetDistrict(0)->GetGold(), 0);
        EXPECT_TRUE(Shown(10043));
    }
}

TEST_F(MonthStartTest, SalariesArePaidFromTheDistrictsGold)
{
    for (int id : {0, 2, 3}) {
        GetPerson(id)->SetSalary(0);
    }
    GetPerson(2)->SetSalary(100);
    GetPerson(3)->SetSalary(250);
    GetDistrict(0)->SetGold(1000);
    PaySalaries();
    // 1000 - 100 - 250 = 650. Paid in full, so the notice of a shortage must not appear.
    EXPECT_EQ(GetDistrict(0)->GetGold(), 650);
    EXPECT_FALSE(Shown(10043));
}

TEST_F(MonthStartTest, ACutOffCityLosesTroopsAndDefencesAreRepaired)
{
    // Parameter 19 is the percentage of troops lost when cut off: 30 of 100 on 10,000 leaves 7000.
    // Parameter 10 is the repair in points, taking the gate from 100 to 150.
    SetParam(19, 30);
    SetParam(10, 50);
    CCity* city = GetCity(1);
    city->SetTroops(10'000);
    city->SetWounded(0);
    city->SetIsolated(true);
    city->SetGateDefense(0, 100);
    // City 2 has the same troops but is not cut off, so its unchanged number ties the loss to the
    // isolation.
    GetCity(2)->SetTroops(10'000);
    UpdateCityUpkeep();
    EXPECT_EQ(city->GetTroops(), 7000);
    EXPECT_EQ(GetCity(2)->GetTroops(), 10'000);
    EXPECT_EQ(city->GetGateDefense(0), 150);
}

TEST_F(MonthStartTest, IncomeStaysWithinTheStoreCap)
{
    // Both stores begin exactly at the cap, so whatever income is added has to be cut off again.
    GetDistrict(0)->SetGold(10'000'000);
    GetDistrict(0)->SetFood(10'000'000);
    CollectMonthlyIncome();
    EXPECT_EQ(GetDistrict(0)->GetGold(), 10'000'000);
    EXPECT_EQ(GetDistrict(0)->GetFood(), 10'000'000);
}

// ---- Worked values of the month's amounts, each computed by hand from the rules.

TEST_F(MonthStartTest, ACaptiveLosesLoyaltyByHisClassAndSenseOfDuty)
{
    struct Case {
        int gap, duty,
            lost; // gap of compatibility to the captor's ruler: 0 class 0, 3 class 1, 8 class 2, 20 class 3, 50 class 4
    };
    // The loss is (class + 1) / 2 + (4 - duty) / 2, each half rounded down by itself. It is raised
    // to 1 when it comes out as 0, except for class 0 with duty 4, where nothing is lost.
    constexpr Case kCases[] = {
        {0, 4, 0},  // dutiful and of the captor's class: keeps his loyalty
        {0, 3, 1},  // 0 + 1/2 = 0, at least 1
        {3, 4, 1},  // (1 + 1)/2 + 0
        {8, 0, 3},  // 3/2 + 4/2 = 1 + 2
        {20, 1, 3}, // 4/2 + 3/2 = 2 + 1
        {50, 0, 4}, // 5/2 + 4/2 = 2 + 2
    };
    for (const Case& c : kCases) {
        BuildSmallWorld();
        CPerson* captive = GetPerson(fixture::kCaptivePerson);
        // The gap is measured to the captor's ruler, so the cases hold only while that is person
        // 0.
        ASSERT_EQ(captive->GetRulerId(), 0);
        GetPerson(0)->SetCompatibility(10);
        captive->SetCompatibility(10 + c.gap);
        captive->SetSenseOfDuty(c.duty);
        captive->SetLoyalty(100);
        UpdatePersonHealth();
        EXPECT_EQ(captive->GetLoyaltyField(), 100 - c.lost) << "gap " << c.gap << ", duty " << c.duty;
    }
}

TEST_F(MonthStartTest, ACaptiveEscapesBelowAFifteenthOfHisBetterAbility)
{
    // City 0 is tested in months of odd index; find a seed whose roll a fifteenth of an ability can beat.
    SetMonths(13);
    // 99 lies outside the wanted range, so the search tries at least one seed.
    int r = 99;
    // A roll of 1 to 5 keeps the abilities usable, at most 15 x 6 = 90, and is still high enough
    // for the one percent case to fail.
    for (int seed = 1; seed < 2000 && !(r >= 1 && r <= 5); ++seed) {
        GetGameData()->SetGameSeed(seed);
        r = SeededRandom(99, fixture::kCaptivePerson, 0, 0, 0);
    }
    ASSERT_TRUE(r >= 1 && r <= 5);
    // Kept because building the world again for each case puts the fixture's seed back.
    const int seed = GetGameData()->GetGameSeed();
    struct Case {
        int intelligence, war;
        bool escapes;
    };
    // With roll 3, an ability of 60 gives 4 and escapes, while 59 gives 3 and does not. The two
    // mixed rows swap the abilities to show that the better one counts.
    const Case kCases[] = {
        {15 * (r + 1), 1, true},      // w / 15 = r + 1 > r
        {1, 15 * (r + 1), true},      // the war power counts as well
        {15 * (r + 1) - 1, 1, false}, // w / 15 = r: not below
        {1, 1, r < 1},                // w is at least 15: 1 percent
    };
    for (const Case& c : kCases) {
        BuildSmallWorld();
        GetGameData()->SetGameSeed(seed);
        SetMonths(13);
        CPerson* captive = GetPerson(fixture::kCaptivePerson);
        // Stamp 0 lies more than three months back at month 13, so the waiting time does not
        // interfere.
        captive->SetStatusStamp(0);
        captive->SetBaseIntelligence(c.intelligence);
        captive->SetBaseWarPower(c.war);
        // The phase uses the effective abilities. These checks make sure that nothing was added to
        // the base values the cases are computed from.
        ASSERT_EQ(captive->GetIntelligence(), c.intelligence);
        ASSERT_EQ(captive->GetWarPower(), c.war);
        RunCaptiveEscapes();
        EXPECT_EQ(!captive->IsCaptive(), c.escapes) << "roll " << r << ", abilities " << c.intelligence << "/" << c.war;
    }
}

TEST_F(MonthStartTest, AnOfficerLeavesBelowTwiceHisLoyaltysShortfall)
{
    SetMonths(12);
    const int r = SeededRandom(99, 3, 0, 0, 0); // officer 3 of force 0, whose ruler is 0
    // The highest loyalty at which he still goes. For roll 5 it is 80 - 3 = 77, with a chance of
    // 6; at 78 the chance is 4 and he stays. Testing both sides pins the limit exactly.
    const int leaves = 80 - (r + 2) / 2;        // 2 x (80 - loyalty) >= r + 1
    for (int loyalty : {leaves, leaves + 1}) {
        BuildSmallWorld();
        SetMonths(12);
        for (int id : {2, 10, 11, 20}) {
            GetPerson(id)->SetLoyalty(100);
        }
        GetPerson(3)->SetSenseOfDuty(0);
        GetPerson(3)->SetLoyalty(loyalty);
        RunDepartures();
        EXPECT_EQ(GetPerson(3)->IsFree(), loyalty == leaves) << "roll " << r << ", loyalty " << loyalty;
    }
}

TEST_F(MonthStartTest, VolunteersFollowFameTechnologyAndTheCityCount)
{
    struct Case {
        int fame, p324, p398, p399, volunteers, fameTech, gain;
    };
    // Every division drops its fraction before the next step, so the order of the operations
    // matters: 2330 / 20 is 116 and then 348, whereas multiplying first would give 349.
    constexpr Case kCases[] = {
        // A = 1000 x 50 / 100 = 500; B = (500 x 3 x 5 / 20) x 3 = 1125; D = 1125 / (3 + 1)
        {1000, 50, 100, 10, 2, 0, 281},
        // C = 3 x 1000 / 10 = 300; (1125 + 300) / 4
        {1000, 50, 100, 10, 2, 3, 356},
        // no city divisor: D / (0 + 1)
        {1000, 50, 100, 0, 2, 0, 1125},
        // A = 233; B = (2330 / 20) x 3 = 348; C = 77; D = 425 x 150 / 100 = 637; 637 / 4
        {777, 30, 150, 10, 1, 1, 159},
        // the divisor is capped by parameter 399: 1125 / (2 + 1)
        {1000, 50, 100, 2, 2, 0, 375},
    };
    for (const Case& c : kCases) {
        BuildSmallWorld();
        SetParam(324, c.p324);
        SetParam(398, c.p398);
        SetParam(399, c.p399);
        CForce* force = GetForce(fixture::kPlayerForce);
        force->SetFameBase(c.fame);
        // Technology 14 sets the factor in B, its level plus one times five, and 21 the addition
        // from fame, C.
        force->SetTechnologyLevel(14, c.volunteers);
        force->SetTechnologyLevel(21, c.fameTech);
        ASSERT_EQ(force->GetFame(), c.fame);
        // The divisor is the number of cities, capped by parameter 399, plus one. The worked
        // values need exactly three cities.
        ASSERT_EQ(force->CountCities(), 3);
        for (int city : {0, 1, 2}) {
            // All three start level, and each must receive the full gain; it is not shared out
            // among them.
            GetCity(city)->SetTroops(1000);
        }
        CollectMonthlyIncome();
        for (int city : {0, 1, 2}) {
            EXPECT_EQ(GetCity(city)->GetTroops(), 1000 + c.gain) << "city " << city << ", fame " << c.fame;
        }
        EXPECT_TRUE(Shown(10045));
        // Building the world does not empty the list, so without this an earlier case could
        // satisfy the check for the notice.
        s_notices.clear();
    }
}

// Deserved salaries of 10 x 50 / 100 = 5 steps of parameter 291 for officers whose best ability is 50.
void SetSalaryRules(int p291)
{
    SetParam(287, 10);
    SetParam(290, 100);
    SetParam(291, p291);
    SetParam(293, 10'000);
}

// Sets all four alike, so the best ability is the given value whichever of them the rule picks.
void SetAbilities(CPerson* p, int v)
{
    p->SetBaseLeadership(v);
    p->SetBaseWarPower(v);
    p->SetBaseIntelligence(v);
    p->SetBasePolitics(v);
}

TEST_F(MonthStartTest, ARaiseGainsLoyaltyByTheStepsOfTheDifference)
{
    struct Case {
        int p292, p291, salary, raised, gain;
    };
    // The gain is parameter 292 x (deserved - old salary) / parameter 291, rounded down. In the
    // third row the salary paid stops short of the deserved one, but the gain still counts the
    // whole difference.
    constexpr Case kCases[] = {
        {2, 100, 250, 500, 5},      // 2 x (500 - 250) / 100
        {7, 60, 50, 300, 29},       // 7 x 250 / 60 = 1750 / 60
        {30, 1200, 4000, 5000, 50}, // deserves 6000, gets 5000, gains for 6000 - 4000: 60000 / 1200
    };
    for (const Case& c : kCases) {
        BuildSmallWorld();
        SetSalaryRules(c.p291);
        SetParam(292, c.p292);
        CPerson* officer = GetPerson(11); // a computer force's
        SetAbilities(officer, 50);
        officer->SetSalary(c.salary);
        // Starting at 100 shows that this field may go above it: the second case ends at 129.
        officer->SetLoyalty(100);
        ReviewSalaries();
        EXPECT_EQ(officer->GetSalaryField(), c.raised);
        EXPECT_EQ(officer->GetLoyaltyField(), 100 + c.gain) << "parameters " << c.p292 << "/" << c.p291;
    }
}

TEST_F(MonthStartTest, ThePlayerRaisesOnlyTheOfficersHeChooses)
{
    SetSalaryRules(100);
    SetParam(292, 2);
    for (int id : {2, 3}) {
        SetAbilities(GetPerson(id), 50);
        GetPerson(id)->SetLoyalty(100);
        GetPerson(id)->SetSalary(250);
    }
    // The scripted answer to the player's choice of officers. Officer 3 is just as underpaid but
    // not on the list, so he serves as the control.
    s_player.salaryRaises = {2};
    ReviewSalaries();
    EXPECT_TRUE(Shown(10011));
    EXPECT_EQ(GetPerson(2)->GetSalaryField(), 500);
    EXPECT_EQ(GetPerson(2)->GetLoyaltyField(), 105);
    EXPECT_EQ(GetPerson(3)->GetSalaryField(), 250); // underpaid, not chosen
    EXPECT_EQ(GetPerson(3)->GetLoyaltyField(), 100);

    // The list still names officer 2 alone, so a raise for officer 3 now shows that the choice is
    // no longer asked for.
    GetGameData()->Game().SetBits(66, 27, 1, 1); // raised like a computer force's
    ReviewSalaries();
    EXPECT_EQ(GetPerson(3)->GetSalaryField(), 500);
    EXPECT_EQ(GetPerson(3)->GetLoyaltyField(), 105);
}

// ---- The seams the month start shows through.

std::vector<std::string> s_seams;

void LogSeam(const std::string& line)
{
    s_seams.push_back(line);
}

// The same world and ports as the base fixture, but with everything told to the player collected
// as one ordered log.
class MonthStartSeamsTest : public MonthStartTest {
protected:
    // The base SetUp has to come first, as it turns the log off. While the log is on, Shown has no
    // notices to look through.
    void SetUp() override
    {
        MonthStartTest::SetUp();
        s_seams.clear();
        s_logSeams = true;
    }

    static std::vector<std::string> Seams(std::initializer_list<const char*> lines)
    {
        return std::vector<std::string>(lines.begin(), lines.end());
    }

    // The log with only the lines of the given kinds ("picture", "notice 10021" ...), in order.
    static std::vector<std::string> SeamsOf(std::initializer_list<const char*> prefixes)
    {
        std::vector<std::string> out;
        for (const std::string& line : s_seams) {
            for (const char* prefix : prefixes) {
                // True when the line begins with the prefix, so "notice 1002" takes in 10020 to
                // 10029. Leaving the inner loop after a match keeps a line from being added twice.
                if (line.rfind(prefix, 0) == 0) {
                    out.push_back(line);
                    break;
                }
            }
        }
        return out;
    }
};

TEST_F(MonthStartSeamsTest, APlayersNewcomerGetsTheArrivalPictureThenHisDialog)
{
    FixturePerson(42, "新", "子", kStatusNotYetAppeared, -1, -1, 50);
    GetPerson(42)->SetDebutYear(150);
    GetPerson(42)->SetMotherId(2); // serves force 0, the player's, in city 1
    GetPerson(42)->SetSex(1);
    RebuildWorldLinks();
    SetMonths(12);
    AppearNewPersons();
    // Read after the phase, because he has no city until he has joined.
    const int city = GetPerson(42)->GetCityIndex();
    ASSERT_GE(city, 0);
    const std::string dialog = "newcomer 42 in " + std::to_string(city);
    // The whole log is compared, so an extra seam would fail as well as a wrong order. The picture
    // stays up over the first notice and the dialog, and goes away before the last notice.
    EXPECT_EQ(s_seams, Seams({"picture 4", "notice 10026", dialog.c_str(), "picture -1", "notice 10010"}));
}

TEST_F(MonthStartSeamsTest, DeathsShowTheirPictureUntilThePlainNoticeIsRead)
{
    SetParam(440, 100);
    SetMonths(12);
    GetPerson(2)->SetDeathYearField(150); // an officer of the player's force
    GetPerson(2)->SetHealth(2);
    GetPerson(10)->SetDeathYearField(150); // the ruler of force 1
    GetPerson(10)->SetHealth(2);
    // Ruler and advisor are looked up before the deaths, since the succession in force 1 changes
    // who holds these places.
    const int ruler = GetForce(GetPerson(2)->GetForceIndex())->GetRulerId();
    const int advisor = GetForceAdvisorId(GetPerson(10)->GetForceIndex());
    RunNaturalDeaths();
    const char* male = GetPerson(2)->GetSex() == 1 ? "picture 1" : "picture 0";
    // Officers die before rulers; the succession's own notices may come between. Each speaks his
    // last words to his ruler, a ruler to his force's advisor.
    const std::string officerVoice = "voice 2 to " + std::to_string(ruler) + " 12";
    const std::string rulerVoice = "voice 10 to " + std::to_string(advisor) + " 12";
    // The filter passes over notices outside 10020 to 10029, while every picture and voice stays
    // in and must match.
    EXPECT_EQ(SeamsOf({"picture", "notice 1002", "voice"}),
              Seams({male, officerVoice.c_str(), "notice 10025", "notice 10021", "picture -1", "picture 2",
                     rulerVoice.c_str(), "notice 10024", "notice 10020", "picture -1"}));
}

TEST_F(MonthStartSeamsTest, ADepartureFromAPlayersCityBlinksItBeforeThePicture)
{
    SetMonths(12);
    // With everyone else fully loyal, one departure is all that can reach the log. Loyalty 30 and
    // duty 0 below make it certain: 2 x 50 = 100 percent.
    for (int id : {2, 3, 10, 11, 20}) {
        GetPerson(id)->SetLoyalty(100);
    }
    GetPerson(3)->SetLoyalty(30);
    GetPerson(3)->SetSenseOfDuty(0);
    const int city = GetPerson(3)->GetCityIndex();
    ASSERT_TRUE(GetCity(city)->IsPlayerCity());
    RunDepartures();
    ASSERT_TRUE(GetPerson(3)->IsFree());
    // The city's own bit as a number: city 1 would give "blink 2". The 64-bit one keeps the shift
    // valid for city indices above 31.
    const std::string blink = "blink " + std::to_string(uint64_t(1) << city);
    // The narrator, person 1350, tells of it in his own voice.
    EXPECT_EQ(s_seams, Seams({blink.c_str(), "picture 5", "voice 1350 23", "notice 10040", "picture -1"}));
}

TEST_F(MonthStartSeamsTest, TheMoneyPassRunsEveryType0RecordThenEveryType1Record)
{
    struct Posting {
        int record, type, person;
    };
    // The types are mixed over the record order on purpose. A single pass would give 3, 5, 9, 11;
    // two passes give 5 and 11 first, then 3 and 9. Record 7 has another type and must not appear.
    constexpr Posting kPostings[] = {{3, 1, 0}, {5, 0, 1}, {7, 12, 2}, {9, 1, 3}, {11, 0, 10}};
    for (const Posting& p : kPostings) {
        // Unused member places are -1, as 0 would be a valid person.
        const int members[5] = {p.person, -1, -1, -1, -1}; // one record a person
        GetActionUnit(p.record)->FillWithFacility(p.type, members, 0, 1, -1, 0, false, 0, 0, 0, false, -1, 0, -1);
    }
    CollectMonthlyIncome();
    EXPECT_EQ(s_seams, Seams({"money 5", "money 11", "money 3", "money 9"}));
}

// ---- Coalition, troop stage and treaties.

TEST_F(MonthStartTest, CeasefiresCountDownAndEndForBothSides)
{
    // Each force keeps its own count for the other, so both sides are set. The pair 1 and 2 is
    // about to run out, and the player's pair has a month more.
    GetForce(1)->SetCeasefireMonths(2, 1);
    GetForce(2)->SetCeasefireMonths(1, 1);
    GetForce(0)->SetCeasefireMonths(1, 2);
    GetForce(1)->SetCeasefireMonths(0, 2);
    UpdateTreatyCountdowns();
    EXPECT_EQ(GetForce(1)->GetCeasefireMonths(2), 0);
    EXPECT_EQ(GetForce(2)->GetCeasefireMonths(1), 0);
    // Going from 2 to 1 is what raises the warning 10013, and it comes once although both records
    // count down. The next call brings the end, 10014.
    EXPECT_EQ(GetForce(0)->GetCeasefireMonths(1), 1);
    EXPECT_EQ(s_notices, std::vector<int>({10013})); // the computer forces' end is silent
    s_notices.clear();
    UpdateTreatyCountdowns();
    EXPECT_EQ(GetForce(0)->GetCeasefireMonths(1), 0);
    EXPECT_EQ(GetForce(1)->GetCeasefireMonths(0), 0);
    EXPECT_TRUE(Shown(10014));
}

TEST_F(MonthStartTest, CoalitionPartnersGetNoOneMonthWarning)
{
    // The same two months as in the test before, so the missing warning is due to both being in
    // the coalition.
    GetForce(0)->SetCoalitionMember(true);
    GetForce(1)->SetCoalitionMember(true);
    GetForce(0)->SetCeasefireMonths(1, 2);
    GetForce(1)->SetCeasefireMonths(0, 2);
    UpdateTreatyCountdowns();
    EXPECT_FALSE(Shown(10013));
}

TEST_F(MonthStartTest, ARequestToAForceThatIsGoneIsClearedWithoutNotice)
{
    // The small world has forces 0, 1 and 2 only. The request goes straight from 3 to 0 where a
    // plain countdown would leave 2, while the refusal months run on by themselves.
    GetForce(0)->SetRequestAddressee(5);
    GetForce(0)->SetRequestMonths(3);
    GetForce(0)->SetRefusalMonths(70 - 10); // 60
    UpdateTreatyCountdowns();
    EXPECT_EQ(GetForce(0)->GetRequestMonths(), 0);
    EXPECT_EQ(GetForce(0)->GetRefusalMonths(), 59);
    EXPECT_TRUE(s_notices.empty());
}

// Both counters of the second record hold up to 127 in their seven bits (a loaded file may carry
// more than 60): the first countdown cuts them to the cap.
TEST_F(MonthStartTest, TheFurtherAndRefusalMonthsCountDownToTheCapOfSixty)
{
    struct Case {
        int stored, after;
    };
    // One month is taken off first and the cap applied after: 61 becomes 60, 100 becomes 99 and
    // then 60. A count of 0 stays 0 and must not wrap to 127.
    constexpr Case kCases[] = {{100, 60}, {61, 60}, {60, 59}, {1, 0}, {0, 0}};
    for (const Case& c : kCases) {
        // Written as raw bits, to put in values above the cap such as a loaded file could hold.
        CRecordView second(GetForce(0)->GetSecondRecord());
        second.SetBits(0, 22, 7, uint32_t(c.stored)); // the further months
        second.SetBits(1, 0, 7, uint32_t(c.stored));  // the refusal months
        UpdateTreatyCountdowns();
        EXPECT_EQ(GetForce(0)->GetFurtherMonths(), c.after) << c.stored;
        EXPECT_EQ(GetForce(0)->GetRefusalMonths(), c.after) << c.stored;
    }
}

TEST_F(MonthStartTest, TheTroopStageIsRecomputedAtItsThresholdsWithANotice)
{
    struct Case {
        int stored, troops, after;
        bool notice;
    };
    // Rise at 1000 / 2000 / 3000 troops, fall from stage 1 at 500.
    constexpr Case kCases[] = {
        {0, 999, 0, false},  {0, 1000, 1, true}, {1, 500, 0, true},   // exactly parameter 7: recomputed
        {1, 1500, 1, false}, {0, 3000, 3, true}, {3, 2500, 2, false}, // above parameter 9 (2000): kept
    };
    for (const Case& c : kCases) {
        BuildSmallWorld();
        s_notices.clear();
        for (int p = 4; p <= 9; ++p) {
            // Gives parameters 4 to 6 the values 1000, 2000 and 3000 for rising, and 7 to 9 the
            // values 500, 1000 and 2000 for falling. The extra 500 for the last one breaks the
            // even steps.
            SetParam(p, p <= 6 ? 1000 * (p - 3) : 500 * (p - 6) + (p == 9 ? 500 : 0));
        }
        // The troops of all cities are cleared first, so the number given to city 0 is all there
        // is to count.
        for (int i = 0; i < kCityCount; ++i) {
            GetCity(i)->SetTroops(0);
            GetCity(i)->SetWounded(0);
        }
        GetCity(0)->SetTroops(c.troops);
        // The stage is the top four bits of word 66. The flag for raises sits just below at bit
        // 27, and the coalition months below that from bit 19, so offsets and widths must match
        // exactly.
        GetGameData()->Game().SetBits(66, 28, 4, uint32_t(c.stored));
        UpdateCoalitionAndTroopStage();
        // The third column is compared only in rows that expect a notice; the others must keep the
        // stored stage. From 0 with 3000 troops the stage goes straight to 3.
        EXPECT_EQ(GetGameData()->GetTroopStage(), c.notice ? c.after : c.stored) << "troops " << c.troops;
        EXPECT_EQ(Shown(10009), c.notice) << "troops " << c.troops;
    }
}

TEST_F(MonthStartTest, TheCoalitionEndsWhenItsMonthsRunOut)
{
    CGameData* world = GetGameData();
    world->SetCoalitionTarget(2);
    // One month left, in the eight bits from bit 19, so a single countdown ends the coalition.
    world->Game().SetBits(66, 19, 8, 1);
    GetForce(0)->SetCoalitionMember(true);
    UpdateCoalitionAndTroopStage();
    EXPECT_EQ(world->GetCoalitionMonths(), 0);
    EXPECT_TRUE(Shown(10008));
}

// ---- The series.

TEST_F(MonthStartTest, TheTimeLimitEndsTheMonthBeforeAnyPhase)
{
    // Recovery is made certain, so the injury still present at the end proves that the health
    // phase was not reached.
    SetParam(23, 100);
    GetPerson(2)->SetHealth(1);
    // (350 - 190) x 12 - 1 = 1919 is December 349. The series moves the date on by one month
    // itself, which gives 1920 and the year 350.
    SetMonths((350 - 190) * 12 - 1);
    RunMonthStartSeries();
    EXPECT_EQ(GetGameData()->GetYear(), 350);
    EXPECT_NE(GetGame()->GetLeaveRequest(), 0);
    EXPECT_TRUE(Shown(10000));
    EXPECT_EQ(GetPerson(2)->GetHealth(), 1); // the health phase did not run
}

// The map is redrawn for the new month before anything of it is told, the time limit included.
TEST_F(MonthStartTest, TheMapIsRedrawnForTheNewMonthFirst)
{
    // One ordinary month and the one that hits the time limit: both must redraw exactly once, with
    // the date already moved on.
    for (const int elapsed : {10, (350 - 190) * 12 - 1}) {
        // This port is shared and not renewed by SetUp, so both of its logs are emptied before
        // each run.
        s_map.redrawMonths.clear();
        s_map.calls.clear();
        SetMonths(elapsed);
        RunMonthStartSeries();
        EXPECT_EQ(s_map.redrawMonths, std::vector<int>{elapsed + 1});
        EXPECT_EQ(s_map.Count("ShowForceMap"), 1);
        // Takes back the request to leave that the time limit makes, so it does not outlast its
        // own run.
        GetGame()->SetLeaveRequest(kLeaveNone);
    }
}

TEST_F(MonthStartTest, TheTimeLimitsSoundFadesOutWithItsNoticeAndTheMusicComesBack)
{
    CScriptedEventsAndSound sound;
    // Replaces the shared sound port for this test, because the base class records each call as
    // text in the order made.
    SetEventsAndSound(&sound);
    SetMonths((350 - 190) * 12 - 1);
    RunMonthStartSeries();
    std::vector<std::string> steps;
    for (const std::string& line : sound.calls) {
        // Event triggers are reported through the same port. They are left out so that the four
        // sound steps can be compared by themselves.
        if (line.rfind("RunEventTrigger", 0) != 0) {
            steps.push_back(line);
        }
    }
    EXPECT_EQ(steps, std::vector<std::string>({"FadeBgmVolumeTo 0", "PlaySoundOnChannel 105", "StopSoundChannel 7 500",
                                               "FadeBgmVolumeTo 80"}));
    EXPECT_TRUE(Shown(10000));
}

TEST_F(MonthStartTest, TwelveMonthStartsGiveTheSameWorldTwice)
{
    // Building the world puts the seed back, so both runs must make the same draws. The chances
    // lie between 0 and 100 so that the draws really decide something.
    auto run = [] {
        BuildSmallWorld();
        SetParam(23, 30);
        SetParam(24, 20);
        SetParam(440, 40);
        SetParam(22, 50);
        // One officer from each of the three forces is past his year, so deaths can occur during
        // the run as well.
        for (int id : {2, 11, 20}) {
            GetPerson(id)->SetDeathYearField(185);
        }
        for (int m = 0; m < 12; ++m) {
            RunMonthStartSeries();
        }
        std::vector<int> state;
        // The state is laid out flat: gold and food in turn for each district, then three values
        // for each of the first 50 persons.
        for (int d = 0; d < kDistrictCount; ++d) {
            state.push_back(GetDistrict(d)->GetGold());
            state.push_back(GetDistrict(d)->GetFood());
        }
        for (int id = 0; id < 50; ++id) {
            state.push_back(GetPerson(id)->GetStatus());
            state.push_back(GetPerson(id)->GetLoyaltyField());
            state.push_back(GetPerson(id)->GetHealth());
        }
        return state;
    };
    const std::vector<int> first = run();
    const std::vector<int> second = run();
    EXPECT_EQ(first, second);
    for (int d = 0; d < kDistrictCount; ++d) {
        // Gold is at the even places of the district part, so district d is at 2 x d. After twelve
        // months it must be neither negative nor above the cap.
        EXPECT_GE(first[size_t(2 * d)], 0);
        EXPECT_LE(first[size_t(2 * d)], 10'000'000);
    }
}

} // namespace
