// The decision classes over small worlds from the fixture: what each one orders in a given
// situation.
#include <array>
#include <vector>

#include <gtest/gtest.h>

#include "game/game.h"
#include "game/game_ports.h"
#include "strategy/ai/decision_algos.h"
#include "strategy/ai/haizoku_algo.h"
#include "strategy/ai/house_replacement.h"
#include "strategy/ai/strategy_algo_manager.h"
#include "strategy/ai/strategy_base_algo.h"
#include "strategy/commands/command_exec.h"
#include "strategy/commands/diplomacy_exec.h"
#include "strategy/commands/gaikou.h"
#include "strategy/commands/sortie_organisation.h"
#include "world/action_unit.h"
#include "world/city.h"
#include "world/district.h"
#include "world/force.h"
#include "world/game_data.h"
#include "world/gunzei.h"
#include "world/house.h"
#include "world/person.h"
#include "world/record_bits.h"
#include "world/reference_tables.h"
#include "world/rules/city_distance.h"
#include "world/rules/negotiation.h"
#include "world/tests/world_fixture.h"
#include "world/world_links.h"

namespace {

constexpr int kServing = 3;

int CountRecords(int type, int target = -2)
{
    int n = 0;
    for (int r = 0; r < kActionUnitCount; ++r) {
        const CActionUnit* unit = GetActionUnit(r);
        n += unit->GetType() == type && (target == -2 || unit->GetTarget() == target) ? 1 : 0;
    }
    return n;
}

int RecordTypeOf(int person)
{
    const CActionUnit* unit = GetPerson(person)->GetActionUnit();
    return unit == nullptr ? -1 : unit->GetType();
}

class StrategyDecisionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        BuildSmallWorld();
        ResetGameForTests();
        ResetGamePorts();
        ResetCommandExec();
        // Design d is of kind d / 5 and level d % 5 + 1, as the default data lays them out.
        for (int d = 0; d < kHouseDesignCount; ++d) {
            CHouseDesign* design = GetHouseDesign(d);
            design->SetKind(d / 5);
            design->SetLevel(d % 5 + 1);
            design->SetCost(1000 * (d % 5 + 1));
        }
        SetParam(286, 10); // food per 100 troops
        SetParam(31, 500);
        GetGameData()->Game().SetBits(0, 16, 3, 2); // advanced: the computer acts every month
        ASSERT_TRUE(CreateStrategyAlgoManager());
        m_manager = GetStrategyAlgoManager();
        m_manager->BindStrategyAlgos();
    }
    void TearDown() override
    {
        DestroyStrategyAlgoManager();
        ResetGamePorts();
    }

    int RunAlgo(int index, int district)
    {
        m_manager->BuildSituationTables(GetDistrict(district)->GetForce());
        m_manager->MarkHostileFacilityReach(GetDistrict(district)->GetForce());
        return m_manager->GetAlgo(index)->RunForDistrict(GetDistrict(district), nullptr);
    }

    static void Build(int city, int slot, int design, int state = 1)
    {
        CHouse* house = GetHouse(city * kHouseSlotsPerCity + slot);
        house->SetDesign(design);
        house->SetState(state);
    }

    static void AddPerson(int id, int district, int city, int ability)
    {
        FixturePerson(id, "試", "験", kServing, district, city, ability);
    }

    CStrategyAlgoManager* m_manager = nullptr;
};

// ---- Automatic sortie organisation.

TEST_F(StrategyDecisionTest, OrganisationWithoutSourceLeavesTheOutputsUntouched)
{
    int candidates[2] = {2, 3};
    int wanted = 2;
    int types[6] = {9, 9, 9, 9, 9, 9};
    int troops[6] = {7, 7, 7, 7, 7, 7};
    int reserve = 5;
    OrganiseSortieAutomatically(kOrganiseAttack, &wanted, nullptr, nullptr, candidates, 2, 10'000, types, troops,
                                &reserve);
    EXPECT_EQ(wanted, 2);
    EXPECT_EQ(types[0], 9);
    EXPECT_EQ(troops[0], 7);
    EXPECT_EQ(reserve, 5);
}

TEST_F(StrategyDecisionTest, OrganisationGivesTheRamToTheSiegeSpecialist)
{
    struct SiegeCase {
        int rams, catapults, expectedType;
    };
    for (const SiegeCase& c : {SiegeCase{3, 0, 3}, SiegeCase{3, 2, 4}}) {
        CCity* source = GetCity(1);
        source->SetRams(c.rams);
        source->SetCatapults(c.catapults);
        GetPerson(3)->SetSkill(1, 16);
        SetParam(99, 1);
        int candidates[2] = {2, 3};
        int wanted = 2;
        int types[6] = {};
        int troops[6] = {};
        int reserve = 0;
        OrganiseSortieAutomatically(kOrganiseAttack, &wanted, source, nullptr, candidates, 2, 20'000, types, troops,
                                    &reserve);
        ASSERT_EQ(wanted, 2) << "rams " << c.rams;
        for (int k = 0; k < 2; ++k) {
            if (candidates[k] == 3) {
                EXPECT_EQ(types[k], c.expectedType) << "the skill-16 holder takes the siege weapon";
            } else {
                EXPECT_EQ(types[k], GetPerson(candidates[k])->GetHeikaIndex());
            }
            EXPECT_GE(troops[k], 500);
            EXPECT_EQ(troops[k] % 100, 0);
        }
        EXPECT_EQ(types[2], -1);
        EXPECT_EQ(troops[2], 0);
    }
}

TEST_F(StrategyDecisionTest, OrganisationBudgetBelowTheMinimumSendsNobody)
{
    int candidates[1] = {2};
    int wanted = 1;
    int types[6] = {};
    int troops[6] = {};
    int reserve = 0;
    OrganiseSortieAutomatically(kOrganiseAttack, &wanted, GetCity(1), nullptr, candidates, 1, 400, types, troops,
                                &reserve);
    EXPECT_EQ(wanted, 0);
    for (int t : troops) {
        EXPECT_EQ(t, 0);
    }
}

TEST_F(StrategyDecisionTest, OrganisationReserveOnlyForAttackAndDefenceProper)
{
    struct ReserveCase {
        int mode;
        bool kept;
    };
    for (const ReserveCase& c : {ReserveCase{kOrganiseDefence, true}, ReserveCase{kOrganiseDefenceReinforcement, false},
                                 ReserveCase{kOrganiseAttack, true}}) {
        int candidates[1] = {2};
        int wanted = 1;
        int types[6] = {};
        int troops[6] = {};
        int reserve = -1;
        SetParam(96, 1000);
        SetParam(98, 50);
        OrganiseSortieAutomatically(c.mode, &wanted, GetCity(1), nullptr, candidates, 1, 8000, types, troops, &reserve);
        EXPECT_EQ(wanted, 1) << "mode " << c.mode;
        if (c.kept) {
            EXPECT_EQ(reserve, 8000 - troops[0]) << "mode " << c.mode;
        } else {
            EXPECT_EQ(reserve, 0) << "mode " << c.mode;
        }
    }
}

// ---- Facility posting.

TEST_F(StrategyDecisionTest, PostingFillsGoldThenConscriptionThenFood)
{
    CCity* city = GetCity(1);
    city->SetHouseSlotCount(4);
    Build(1, 0, 0);  // gold
    Build(1, 1, 10); // conscription
    Build(1, 2, 5);  // food
    AddPerson(4, 0, 1, 60);
    RebuildWorldLinks();
    GetDistrict(0)->SetGold(100'000);
    RunAlgo(kAlgoHaizoku, 0);
    const int slots[3] = {1 * kHouseSlotsPerCity + 0, 1 * kHouseSlotsPerCity + 1, 1 * kHouseSlotsPerCity + 2};
    const int types[3] = {0, 2, 1};
    int lastIndex = -1;
    for (int i = 0; i < 3; ++i) {
        const CActionUnit* unit = GetHouse(slots[i])->GetPostedActionUnit();
        ASSERT_NE(unit, nullptr) << "slot " << slots[i];
        EXPECT_EQ(unit->GetType(), types[i]);
        EXPECT_GT(unit->GetIndex(), lastIndex) << "posted in the order gold, conscription, food";
        lastIndex = unit->GetIndex();
    }
    // A second run finds everyone at his post and orders nothing new.
    const int before = GetHouse(slots[0])->GetPostedActionUnit()->GetIndex();
    RunAlgo(kAlgoHaizoku, 0);
    EXPECT_EQ(GetHouse(slots[0])->GetPostedActionUnit()->GetIndex(), before);
}

TEST_F(StrategyDecisionTest, PostingSkipsCitiesWithOnlyLongWorkFacilities)
{
    GetCity(1)->SetHouseSlotCount(2);
    Build(1, 0, 15); // workshop
    Build(1, 1, 25); // research
    RunAlgo(kAlgoHaizoku, 0);
    EXPECT_EQ(RecordTypeOf(2), -1);
    EXPECT_EQ(RecordTypeOf(3), -1);
}

TEST_F(StrategyDecisionTest, AutoPostingForACityWithoutOfficersOnlyTakesItsCorps)
{
    CStrategyBaseAlgo* algo = m_manager->GetAlgo(kAlgoHaizoku);
    algo->SetDistrict(nullptr);
    GetPerson(20)->SetLocation(3); // city 4 is left without officers
    RebuildWorldLinks();
    AutoHaizokuForCity(algo, 4);
    EXPECT_EQ(algo->GetDistrict(), GetDistrict(3));
}

// ---- Sortie decision.

// With captives held and the walls below their best, the watchman (skill 7) counts 16000 and the
// mender (skill 8) 8000, so an officer with both counts 24000: the better of two specialists is
// chosen by his skills first and by his war duty only among equals.
TEST_F(StrategyDecisionTest, InspectionWithCaptivesAndWornWallsPrefersTheWatchmanToTheMender)
{
    struct Case {
        const char* what;
        std::vector<int> skillsA; // officer 5, ability 50
        std::vector<int> skillsB; // officer 6, ability 80
        int posted;
    };
    const Case cases[] = {
        {"watchman over an abler mender", {7}, {8}, 5},       {"both skills over an abler watchman", {7, 8}, {7}, 5},
        {"both skills over an abler mender", {7, 8}, {8}, 5}, {"equal skills: the abler", {8}, {8}, 6},
        {"a mender over an abler plain officer", {8}, {}, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        CCity* city = GetCity(0); // holds captive 31
        city->SetHouseSlotCount(1);
        Build(0, 0, 35); // inspection, kind 7
        city->SetGateDefense(0, 400);
        city->SetGateDefense(1, -1);
        city->SetGateDefense(2, -1);
        city->SetPassDefense(-1);
        AddPerson(5, 0, 0, 50);
        AddPerson(6, 0, 0, 80);
        for (int s : c.skillsA) {
            GetPerson(5)->SetSkill(1, s);
        }
        for (int s : c.skillsB) {
            GetPerson(6)->SetSkill(1, s);
        }
        RebuildWorldLinks();
        ASSERT_EQ(city->GetDefenseRate(), 50);
        ASSERT_GT(city->GetPersonCount(kCityListCaptive), 0);
        GetDistrict(0)->SetGold(100'000);
        RunAlgo(kAlgoHaizoku, 0);
        EXPECT_EQ(GetHouse(0)->GetPostedPersonId(), c.posted);
        TearDown();
    }
    SetUp();
}

TEST_F(StrategyDecisionTest, SortieNeedsTwentyThousandFood)
{
    GetGameData()->Game().SetBits(1, 6, 2, 1); // the storyline leaves every city open
    GetGameData()->SetElapsedMonths(12);
    SetParam(94, 1000);
    CCity* source = GetCity(3);
    source->SetTroops(60'000);
    GetCity(4)->SetTroops(100); // a weak neighbour of force C
    GetCity(2)->SetTroops(90'000);
    struct FoodCase {
        int food;
        bool sorties;
    };
    for (const FoodCase& c : {FoodCase{19'999, false}, FoodCase{20'000, true}}) {
        GetDistrict(2)->SetFood(c.food);
        RunAlgo(kAlgoShutsujin, 2);
        int armies = 0;
        for (int a = 0; a < kGunzeiCount; ++a) {
            armies += !GetGunzei(a)->IsFree() && GetGunzei(a)->GetHomeCityIndex() == 3 ? 1 : 0;
        }
        EXPECT_EQ(armies > 0, c.sorties) << "food " << c.food;
    }
}

// An ally's joint attack: the corps asks it through an envoy, the ally agrees, and the corps's
// next sortie marches with the ally's city as its partner. City 2 (force A) borders force B's
// city 3 and force C's city 4; B and C are allied.
TEST_F(StrategyDecisionTest, AnAllyAgreesToAJointAttackAndTheNextSortieTakesItsCityAsPartner)
{
    GetGameData()->Game().SetBits(1, 6, 2, 1); // the storyline leaves every city open
    GetGameData()->SetElapsedMonths(12);
    SetParam(94, 1000);
    SetParam(87, 1000); // a lone attack needs ten times the defence: the corps asks for help first
    SetParam(359, 200); // allies hear each other out: the negotiation's chance is 100 percent
    // The default data's worth of a request and of the gold the corps offers for it.
    constexpr int kDefaults[][2] = {{351, 3000}, {355, 100}, {362, 2000}, {363, 100'000},
                                    {365, 30},   {366, 50},  {457, 10}};
    for (const auto& p : kDefaults) {
        SetParam(p[0], p[1]);
    }
    GetDistrict(2)->SetGold(100'000);
    GetDistrict(3)->SetGold(10'000);
    FixtureLink(2, 4);
    AddPerson(21, 3, 4, 60); // the ally's city needs a second officer to join in
    RebuildWorldLinks();
    RefreshCityHopTables();
    for (int f = 0; f < 3; ++f) {
        GetForce(f)->SetRequestTarget(-1);
        GetForce(f)->SetRequestAddressee(-1);
        GetForce(f)->SetRequestMonths(0);
    }
    ConcludeAlliance(24, fixture::kForceB, fixture::kForceC, 1);
    GetCity(3)->SetTroops(60'000);
    GetCity(4)->SetTroops(30'000);
    GetDistrict(1)->SetFood(1'000'000);
    GetDistrict(2)->SetFood(1'000'000);
    GetDistrict(3)->SetFood(1'000'000);

    RunAlgo(kAlgoShutsujin, 2);
    CActionUnit* envoy = nullptr;
    for (int r = 0; r < kActionUnitCount && envoy == nullptr; ++r) {
        CActionUnit* unit = GetActionUnit(r);
        envoy = unit->GetType() == kActionGaikou && unit->GetForceIndex() == fixture::kForceB ? unit : nullptr;
    }
    ASSERT_NE(envoy, nullptr) << "the corps sends an envoy instead of marching alone";
    EXPECT_EQ(envoy->GetTarget(), fixture::kForceC);
    EXPECT_EQ(envoy->GetCount(), kIntentAttackRequest);
    EXPECT_EQ(envoy->GetExtraIndex(), 2);
    EXPECT_EQ(CountRecords(kActionGaikou), 1);
    for (int a = 0; a < kGunzeiCount; ++a) {
        EXPECT_TRUE(GetGunzei(a)->IsFree()) << "no army marches before the answer";
    }

    ExecuteDiplomacy(envoy, GetForce(fixture::kForceB), GetForce(fixture::kForceC), nullptr);
    const CForce* ally = GetForce(fixture::kForceC);
    EXPECT_EQ(ally->GetRequestAddressee(), fixture::kForceB);
    EXPECT_EQ(ally->GetRequestTarget(), 2);
    EXPECT_GT(ally->GetRequestMonths(), 0);

    CancelActionUnitOfType(envoy, InitCommandActions()); // the envoy is home again
    RunAlgo(kAlgoShutsujin, 2);
    const CGunzei* army = nullptr;
    for (int a = 0; a < kGunzeiCount && army == nullptr; ++a) {
        army = !GetGunzei(a)->IsFree() && GetGunzei(a)->GetHomeCityIndex() == 3 ? GetGunzei(a) : nullptr;
    }
    ASSERT_NE(army, nullptr) << "the corps marches once the ally has agreed";
    EXPECT_EQ(army->GetTargetCityIndex(), 2);
    EXPECT_EQ(army->GetCityField(), 4) << "the ally's city is the partner of the attack";
}

// ---- Officer movement.

TEST_F(StrategyDecisionTest, OfficersMoveOneByOneToTheRealFront)
{
    // Corps 0 holds cities 0 (behind) and 1 (next to the ownerless city 5).
    for (int id : {2, 3}) {
        GetPerson(id)->SetLocation(0);
    }
    AddPerson(4, 0, 0, 50);
    AddPerson(5, 0, 0, 40);
    GetCity(1)->SetHouseSlotCount(0);
    GetCity(0)->SetHouseSlotCount(0);
    RebuildWorldLinks();
    RefreshCityHopTables();
    RunAlgo(kAlgoIdou, 0);
    EXPECT_GT(CountRecords(12, 1), 0) << "officers set out for city 1";
    for (int r = 0; r < kActionUnitCount; ++r) {
        const CActionUnit* unit = GetActionUnit(r);
        if (unit->GetType() == 12) {
            EXPECT_EQ(unit->GetMemberId(1), -1) << "each move is one officer's record";
        }
    }
}

TEST_F(StrategyDecisionTest, ACorpsWithOneCityMovesNobody)
{
    RunAlgo(kAlgoIdou, 2);
    EXPECT_EQ(CountRecords(12), 0);
}

// ---- Construction.

TEST_F(StrategyDecisionTest, ConstructionStopsBelowTheMoneyFloor)
{
    GetCity(3)->SetHouseSlotCount(3);
    GetCity(3)->SetCityType(2);
    struct GoldCase {
        int gold;
        bool builds;
    };
    for (const GoldCase& c : {GoldCase{2000, false}, GoldCase{20'000, true}}) {
        for (int s = 0; s < 3; ++s) {
            GetHouse(3 * kHouseSlotsPerCity + s)->SetDesign(-1);
        }
        GetDistrict(2)->SetGold(c.gold);
        RunAlgo(kAlgoKensetsu, 2);
        int started = 0;
        for (int s = 0; s < 3; ++s) {
            started += GetHouse(3 * kHouseSlotsPerCity + s)->IsEmpty() ? 0 : 1;
        }
        EXPECT_EQ(started > 0, c.builds) << "gold " << c.gold;
        EXPECT_EQ(GetDistrict(2)->GetGold() < c.gold, c.builds);
    }
}

// ---- Facility extension.

TEST_F(StrategyDecisionTest, ExtensionPricesTheUpgradeAtWhatTheCommandCharges)
{
    GetCity(3)->SetHouseSlotCount(1);
    Build(3, 0, 0); // a gold facility, level 1; the next design costs 2000 before reductions
    CreateMoneyRecord({10, 3 * kHouseSlotsPerCity});
    GetForce(fixture::kForceB)->SetTechnologyLevel(13, 2);
    SetParam(331, 10); // 20 % off the upgrade
    SetParam(125, 300);
    SetParam(126, 50'000); // the economic pass cannot pay
    SetParam(71, 100'000);
    SetParam(72, 100'000);         // the corps is short of gold
    GetDistrict(2)->SetGold(2100); // the corps' balance is -111 a month
    const CHouse* house = GetHouse(3 * kHouseSlotsPerCity);
    const int cost = house->GetUpgradeCost();
    ASSERT_EQ(cost, 1600);
    RunAlgo(kAlgoZouchiku, 2);
    EXPECT_GT(house->GetMonthsRemaining(), 0) << "1600 + 300 is within reach, 2000 + 300 would not be";
    EXPECT_EQ(GetDistrict(2)->GetGold(), 500);
}

// An upgrade whose next level the design table lacks ends the affordability filter with the list
// as it was: compacting it in place had left the cheap upgrade before it twice in the list, and
// the corps was charged for it twice.
TEST_F(StrategyDecisionTest, ExtensionChargesEachUpgradeOnceWhenANextLevelIsMissing)
{
    CCity* city = GetCity(3);
    city->SetHouseSlotCount(4);
    city->SetCityType(4); // no facility matches the city's type
    CHouseDesign* odd = GetHouseDesign(39);
    odd->SetKind(1); // a food facility of level 2 at the table's end: no next level
    odd->SetLevel(2);
    GetHouseDesign(4)->SetCost(30'000); // gold, level 5: beyond the corps
    GetHouseDesign(6)->SetCost(1000);
    GetHouseDesign(8)->SetCost(1000);
    Build(3, 0, 5);  // food level 1: upgraded first, on the pass's own gate
    Build(3, 1, 39); // the odd one
    Build(3, 2, 7);  // food level 3: affordable
    Build(3, 3, 3);  // gold level 4: too dear
    AddPerson(12, 2, 3, 60);
    AddPerson(13, 2, 3, 60);
    RebuildWorldLinks();
    const int officers[4] = {10, 11, 12, 13};
    for (int s = 0; s < 4; ++s) {
        CreateMoneyRecord({officers[s], 3 * kHouseSlotsPerCity + s});
    }
    GetDistrict(2)->SetGold(20'000);
    RunAlgo(kAlgoZouchiku, 2);
    EXPECT_GT(GetHouse(3 * kHouseSlotsPerCity + 0)->GetMonthsRemaining(), 0);
    EXPECT_GT(GetHouse(3 * kHouseSlotsPerCity + 2)->GetMonthsRemaining(), 0);
    EXPECT_EQ(GetHouse(3 * kHouseSlotsPerCity + 3)->GetMonthsRemaining(), 0);
    EXPECT_EQ(GetDistrict(2)->GetGold(), 18'000) << "1000 for each of the two upgrades, once";
}

// ---- Manufacture.

TEST_F(StrategyDecisionTest, AWorkshopBehindTheLinesIsStaffedByItsOwnOfficers)
{
    FixtureCity(6, 2, "後方");
    FixtureLink(3, 6);
    GetPerson(11)->SetLocation(6);
    GetCity(6)->SetHouseSlotCount(1);
    Build(6, 0, 15); // an idle workshop off the front
    GetCity(3)->SetHouseSlotCount(1);
    GetCity(3)->SetTroops(50'000);
    GetForce(fixture::kForceB)->SetTechnologyLevel(9, 1); // rams
    SetParam(147, 10);
    SetParam(305, 1000);
    GetDistrict(2)->SetGold(50'000);
    RebuildWorldLinks();
    RefreshCityHopTables();
    RunAlgo(kAlgoSeizou, 2);
    EXPECT_EQ(RecordTypeOf(11), 3) << "the officer of the workshop city makes the ram";
    EXPECT_EQ(GetHouse(3 * kHouseSlotsPerCity)->GetDesignIndex(), 15) << "and the front city starts a workshop";
}

} // namespace

// ---- Recruitment and search.

namespace {

constexpr int kTalentOffice = 3 * kHouseSlotsPerCity; // slot 0 of city 3

} // namespace

TEST_F(StrategyDecisionTest, AnUndiscoveredPersonGetsTheAblestSearcherAndIdleOfficesAreEmptied)
{
    SetParam(296, 1'000'000); // the corps wants nobody: recruiting is never the job
    GetCity(3)->SetHouseSlotCount(2);
    Build(3, 0, 30); // a finished talent office
    GetPerson(11)->SetBaseIntelligence(95);
    FixturePerson(41, "隠", "者", 1, -1, 3, 70); // not yet found, in city 3
    RebuildWorldLinks();
    RunAlgo(kAlgoTouyouTansaku, 2);
    EXPECT_EQ(GetHouse(kTalentOffice)->GetPostedPersonId(), 11) << "the most intelligent searches";
    EXPECT_NE(GetPerson(11)->GetActionUnit(), nullptr);
    EXPECT_EQ(GetPerson(10)->GetActionUnit(), nullptr) << "one searcher is enough";

    // Found or gone: nothing is left to do, and the busy office is emptied.
    GetPerson(41)->SetStatusField(0);
    RebuildWorldLinks();
    GetPerson(10)->SetBaseIntelligence(1); // 10 stays at hand to decide
    RunAlgo(kAlgoTouyouTansaku, 2);
    EXPECT_EQ(GetPerson(11)->GetActionUnit(), nullptr) << "the searcher is called off";
}

// While a secret strategy is active, a city with at least parameter 150 serving officers recruits
// and searches nothing, and its busy talent offices are vacated.
TEST_F(StrategyDecisionTest, AnActiveStrategyWithACrowdedCitySuspendsTheTalentOffice)
{
    struct SuspendCase {
        int active;    // the force's active strategy (-1 none)
        int crowd;     // parameter 150
        bool searches; // the searcher stays at his work
    };
    for (const SuspendCase& c : {SuspendCase{-1, 2, true}, SuspendCase{3, 3, true}, SuspendCase{3, 2, false}}) {
        TearDown();
        SetUp();
        GetHisakuTable()->SetCount(20);
        SetParam(296, 1'000'000);
        SetParam(150, c.crowd);
        GetCity(3)->SetHouseSlotCount(2);
        Build(3, 0, 30);
        FixturePerson(41, "隠", "者", 1, -1, 3, 70); // not yet found, in city 3
        RebuildWorldLinks();
        RunAlgo(kAlgoTouyouTansaku, 2);
        ASSERT_NE(GetHouse(kTalentOffice)->GetPostedPerson(), nullptr) << "a searcher is posted first";
        ASSERT_EQ(GetCity(3)->GetPersonCount(0), 2);
        GetForce(1)->SetActiveHisaku(c.active, c.active < 0 ? 0 : 6, false);
        RunAlgo(kAlgoTouyouTansaku, 2);
        EXPECT_EQ(GetHouse(kTalentOffice)->GetPostedPerson() != nullptr, c.searches)
            << "active " << c.active << ", parameter 150 " << c.crowd;
    }
}

TEST_F(StrategyDecisionTest, AJobInACityWithoutATalentOfficeBuildsOneWhenTheCorpsCanPay)
{
    SetParam(296, 1'000'000);
    GetCity(3)->SetHouseSlotCount(2);
    Build(3, 0, 30, 0); // only one under construction: it counts as none
    FixturePerson(41, "隠", "者", 1, -1, 3, 70);
    RebuildWorldLinks();
    for (const int gold : {0, 100'000}) {
        GetHouse(kTalentOffice + 1)->SetDesign(-1);
        GetDistrict(2)->SetGold(gold);
        RunAlgo(kAlgoTouyouTansaku, 2);
        const CHouse* second = GetHouse(kTalentOffice + 1);
        EXPECT_EQ(!second->IsEmpty() && second->GetDesignIndex() == 30 && second->GetState() == 0, gold > 0)
            << "gold " << gold;
        EXPECT_EQ(GetPerson(10)->GetActionUnit(), nullptr) << "nobody is posted at a building site";
        EXPECT_EQ(GetPerson(11)->GetActionUnit(), nullptr);
    }
}

// ---- Transport.

class TransportDecisionTest : public StrategyDecisionTest {
protected:
    static constexpr int kDelegated = 1; // force 0's corps commanded by person 1 for the ruler

    void SetUp() override
    {
        StrategyDecisionTest::SetUp();
        // The delegated corps holds city 1 (beside the ownerless 5, troops 11,000) and city 2 (facing
        // force 1's city 3, short of troops); the ruler's own corps keeps city 0.
        GetCity(1)->SetDistrict(kDelegated);
        for (int id : {2, 3}) {
            GetPerson(id)->SetDistrictIndex(kDelegated);
        }
        RefreshCityHopTables();
        GetDistrict(kDelegated)->SetFood(200'000);
        GetCity(5)->SetTroops(100); // the ownerless neighbour counts against city 1, but little
        SetParam(438, 100'000);     // any leader may lead the whole transport
        SetParam(427, 100);         // food upkeep at the base rate, moving or staying
        SetParam(437, 100);
        GetHisakuTable()->SetCount(20); // the fast transports' strategy is asked about first
        // A storyline that binds the computer to its targets.
        SetParam(128, -1);
        SetParam(129, 9999);
        SetParam(130, 9999);
        SetParam(131, 9999);
        SetParam(132, 9999);
        AddPerson(64, 3, 4, 60); // the story's ruler, at the head of force 2
        GetForce(fixture::kForceC)->SetRuler(64);
        RebuildWorldLinks();
        ClearTargets();
    }

    static void ClearTargets()
    {
        const CRecordView second(GetForce(fixture::kPlayerForce)->GetSecondRecord());
        second.SetBits(1, 7, 3, 0);
        for (int i = 0; i < kCityCount; ++i) {
            second.SetWord(2 + i, 0xFFFFFFFFu);
        }
    }

    static void TargetCity(int city)
    {
        const CRecordView second(GetForce(fixture::kPlayerForce)->GetSecondRecord());
        second.SetBits(1, 7, 3, 2);
        second.SetWord(2, uint32_t(city));
    }

    // The one transport issued, or null.
    static const CActionUnit* Transport()
    {
        const CActionUnit* found = nullptr;
        for (int r = 0; r < kActionUnitCount; ++r) {
            const CActionUnit* unit = GetActionUnit(r);
            if (unit->GetType() == kActionTransport) {
                EXPECT_EQ(found, nullptr) << "each source sends one transport a run";
                found = unit;
            }
        }
        return found;
    }
};

TEST_F(TransportDecisionTest, ADelegatedCorpsSendsFromItsQuietCityAsItsPolicyAndTheForcesTargetsAllow)
{
    ASSERT_EQ(IsStorylineOpen(0), 0);
    // The short city's deficit is the hostile neighbour's strength less its own.
    const int deficit = GetCity(3)->GetStrength() - GetCity(2)->GetStrength();
    ASSERT_GT(deficit, 0);
    ASSERT_LT(deficit, 11'000 - 500);
    struct TransportCase {
        int policy; // 0 free, 1 to the named city, 2 none
        int named;  // the corps' transport target
        int target; // the force's target city (target mode 2); -1: target mode 0, every city
        int food;
        int to; // -1: nothing sent
        int troops;
        const char* why;
    };
    const TransportCase kCases[] = {
        {0, -1, -1, 200'000, 2, deficit, "the source on the line sends what the short city lacks"},
        {1, 0, -1, 200'000, 0, 11'000 - 500, "a named city off the line takes all but the garrison"},
        {2, -1, -1, 200'000, -1, 0, "a corps told not to transport sends nothing"},
        {0, -1, 3, 200'000, 2, deficit, "the force aims at city 3 beside the short city"},
        {0, -1, 45, 200'000, -1, 0, "a target city that does not exist ends the decision"},
        {0, -1, -1, 9'999, -1, 0, "below 10,000 food nothing is sent"},
    };
    for (const TransportCase& c : kCases) {
        TearDown();
        SetUp();
        GetDistrict(kDelegated)->SetTransportPolicy(c.policy);
        GetDistrict(kDelegated)->SetTransportTarget(c.named);
        GetDistrict(kDelegated)->SetAttackPolicy(1); // a conquest target that is not set: no policy need
        GetDistrict(kDelegated)->SetAttackTarget(-1);
        GetDistrict(kDelegated)->SetFood(c.food);
        if (c.target != -1) {
            TargetCity(c.target);
        }
        RunAlgo(kAlgoYusou, kDelegated);
        const CActionUnit* sent = Transport();
        if (c.to == -1) {
            EXPECT_EQ(sent, nullptr) << c.why;
            continue;
        }
        ASSERT_NE(sent, nullptr) << c.why;
        EXPECT_EQ(sent->GetCityIndex(), 1) << c.why;
        EXPECT_EQ(sent->GetTarget(), c.to) << c.why;
        EXPECT_EQ(sent->GetAmount(0), c.troops) << c.why;
    }
}

TEST_F(TransportDecisionTest, ACorpsWithOneCityNeverTransports)
{
    GetCity(1)->SetDistrict(0);
    RebuildWorldLinks();
    RefreshCityHopTables();
    RunAlgo(kAlgoYusou, kDelegated);
    EXPECT_EQ(Transport(), nullptr);
}

// The neighbour forces and a target force's cities are listed as they are found, corps by corps
// in each corps' own city order: the surrender advice takes the last force found, so a list in
// city-index order names another force.
TEST_F(TransportDecisionTest, NeighbourForcesAndATargetForcesCitiesComeInTheCorpsOwnOrder)
{
    ASSERT_EQ(IsStorylineOpen(0), 0);
    GetCity(5)->SetDistrict(2); // force 1 holds 3 and 5, the later one listed first
    RebuildWorldLinks();
    CDistrict* corps = GetDistrict(2);
    corps->ClearCities();
    corps->AddCity(5);
    corps->AddCity(3);
    ASSERT_EQ(GetCity(5)->GetAdjacentId(0), 4); // force 2
    ASSERT_EQ(GetCity(5)->GetAdjacentId(1), 1); // force 0
    std::array<int, kForceCount> forces{};
    int n = 0;
    CollectNeighbourForces(GetForce(fixture::kForceB), forces.data(), &n, 0);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(forces[0], fixture::kForceC);
    EXPECT_EQ(forces[1], fixture::kPlayerForce);

    const CRecordView second(GetForce(fixture::kPlayerForce)->GetSecondRecord());
    second.SetBits(1, 7, 3, 1); // aim at one force
    GetForce(fixture::kPlayerForce)->SetEventLinkedId(fixture::kForceB);
    std::array<int, kCityCount> cities{};
    int count = 0;
    CollectTargetCities(GetForce(fixture::kPlayerForce), &count, cities.data());
    ASSERT_EQ(count, 2);
    EXPECT_EQ(cities[0], 5);
    EXPECT_EQ(cities[1], 3);
}

// A food facility given up for barracks counts twice only when the food need stays below one
// with twice the corps' share of the recruits' food: the share is doubled before it is divided
// among the force's cities (2 x 1 x 1 / 2 = 1, where doubling the divided share gave 0).
TEST_F(StrategyDecisionTest, AFoodFacilityGivenUpForBarracksCountsByTheDoubledShare)
{
    FixtureDistrict(4, fixture::kForceB, 11);
    GetCity(5)->SetDistrict(4); // force 1: two cities, one in the corps asked about
    GetCity(3)->SetHouseSlotCount(1);
    Build(3, 0, 5); // food, the only facility
    RebuildWorldLinks();
    SetParam(75, 1);  // recruits per barracks
    SetParam(78, 10); // food per recruit, in tenths
    SetParam(79, 0);  // no food need at all
    SetParam(82, 0);
    m_manager->BuildSituationTables(GetForce(fixture::kForceB));
    CStrategyBaseAlgo* algo = m_manager->GetAlgo(kAlgoKensetsu);
    algo->SetDistrict(GetDistrict(2));
    ASSERT_EQ(GetDistrict(2)->CalcFoodReserveNeed(nullptr), 0);
    int slot = -1;
    int firstPass = -1;
    EXPECT_EQ(ChooseFacilityToReplace(GetCity(3), algo, 2, &slot, &firstPass, nullptr), 1);
    EXPECT_EQ(slot, 3 * kHouseSlotsPerCity);
    EXPECT_EQ(firstPass, 0);
}
