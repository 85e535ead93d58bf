// The decisions that look after a computer force's officers and captives: salary raises,
// captive disposal and ranks, over small worlds from the fixture.
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/game.h"
#include "game/game_ports.h"
#include "host/events.h"
#include "strategy/ai/decision_algos.h"
#include "strategy/ai/strategy_algo_manager.h"
#include "strategy/commands/command_exec.h"
#include "strategy/commands/diplomacy_exec.h"
#include "strategy/commands/gaikou.h"
#include "strategy/commands/negotiation_proposal.h"
#include "ui/tests/display_fixture.h"
#include "world/action_unit.h"
#include "world/adjust_param.h"
#include "world/city.h"
#include "world/district.h"
#include "world/force.h"
#include "world/game_data.h"
#include "world/person.h"
#include "world/person_tables.h"
#include "world/record_bits.h"
#include "world/reference_tables.h"
#include "world/rules/negotiation.h"
#include "world/tests/world_fixture.h"
#include "world/world_links.h"

namespace {

constexpr int kComputerCorps = 2; // force 1, city 3, ruler 10
constexpr int kComputerCity = 3;

class OfficerCareDecisionTest : public DisplayTest {
protected:
    void SetUp() override
    {
        DisplayTest::SetUp();
        MakeDisplay();
        ResetGameForTests();
        ResetGamePorts();
        ResetCommandExec();
        // A quit ends every modal wait at once: what the player is told does not wait for him.
        host::PostQuitMessage(0);
        Rebuild();
        ASSERT_TRUE(CreateStrategyAlgoManager());
        m_manager = GetStrategyAlgoManager();
        m_manager->BindStrategyAlgos();
    }
    void TearDown() override
    {
        DestroyStrategyAlgoManager();
        ResetGamePorts();
        DisplayTest::TearDown();
    }

    // The small world again, with the parameters these decisions read.
    static void Rebuild()
    {
        BuildSmallWorld();
        GetGameData()->Game().SetBits(0, 16, 3, 2); // advanced: the computer acts every month
        SetParam(291, 100);                         // salary step
        SetParam(292, 5);                           // loyalty step
        GetDistrict(kComputerCorps)->SetGold(100'000);
    }

    int RunAlgo(int index, int district)
    {
        m_manager->BuildSituationTables(GetDistrict(district)->GetForce());
        return m_manager->GetAlgo(index)->RunForDistrict(GetDistrict(district), nullptr);
    }

    static int Deserved(int person)
    {
        int amount = 0;
        GetPerson(person)->CalcDeservedSalary(&amount, -1, false);
        return amount;
    }

    CStrategyAlgoManager* m_manager = nullptr;
};

// ---- Salary raises.

TEST_F(OfficerCareDecisionTest, SalaryRaiseGoesToTheUnderpaidAndTheWavering)
{
    struct RaiseCase {
        int loyalty, salaryOverDeserved; // salary = deserved + this
        bool raised;
        const char* why;
    };
    constexpr RaiseCase kCases[] = {
        {80, -100, true, "underpaid"},
        {100, -100, false, "loyalty 100 is never raised"},
        {94, 50, true, "wavering loyalty is raised even when overpaid"},
        {95, 50, false, "overpaid and loyal enough"},
        {50, 300, false, "already above the ceiling for his ability"},
    };
    for (const RaiseCase& c : kCases) {
        Rebuild();
        CPerson* officer = GetPerson(11);
        officer->SetBaseLeadership(60); // ceiling = deserved + one step
        officer->SetBaseWarPower(55);
        officer->SetLoyalty(c.loyalty);
        officer->SetSalary(1000);
        officer->SetSalary(Deserved(11) + c.salaryOverDeserved);
        const int before = officer->GetSalaryField();
        RunAlgo(kAlgoKazou, kComputerCorps);
        EXPECT_EQ(officer->GetSalaryField() > before, c.raised) << c.why;
        if (c.raised) {
            EXPECT_EQ(officer->GetSalaryField(), before + 100) << c.why;
            EXPECT_EQ(officer->GetLoyaltyField(), c.loyalty + 5) << c.why;
        }
    }
}

TEST_F(OfficerCareDecisionTest, SalaryRaiseSparesTheRulerTheCappedAndThePoorCorps)
{
    struct SpareCase {
        int gold, salary;
        bool rulerIsBrother;
        bool raised;
    };
    constexpr SpareCase kCases[] = {
        {100'000, 0, false, true},
        {100'000, 0, true, false},     // the ruler's sworn brother
        {100'000, 5000, false, false}, // at the cap
        {0, 0, false, false},          // gold plus balance below 3,000
    };
    for (const SpareCase& c : kCases) {
        Rebuild();
        GetDistrict(kComputerCorps)->SetGold(c.gold);
        CPerson* ruler = GetPerson(10);
        CPerson* officer = GetPerson(11);
        officer->SetLoyalty(50);
        officer->SetSalary(c.salary);
        if (c.rulerIsBrother) {
            officer->SetSwornBrotherId(10);
            ruler->SetSwornBrotherId(10);
        }
        const int rulerSalary = ruler->GetSalaryField();
        RunAlgo(kAlgoKazou, kComputerCorps);
        EXPECT_EQ(officer->GetSalaryField() != c.salary, c.raised) << "gold " << c.gold << " salary " << c.salary;
        EXPECT_EQ(ruler->GetSalaryField(), rulerSalary) << "the ruler is never raised";
    }
}

TEST_F(OfficerCareDecisionTest, SalaryRaiseNeverRunsForThePlayer)
{
    GetDistrict(0)->SetGold(100'000);
    GetPerson(2)->SetLoyalty(50);
    GetPerson(2)->SetSalary(0);
    RunAlgo(kAlgoKazou, 0);
    EXPECT_EQ(GetPerson(2)->GetSalaryField(), 0);
}

// ---- Captive disposal.

class CaptiveDisposalTest : public OfficerCareDecisionTest {
protected:
    // A captive held in the computer force's city; his own district is given (-1: forceless).
    static CPerson* HoldCaptive(int id, int ownDistrict, int ability)
    {
        FixturePerson(id, "捕", "虜", kStatusCaptive, ownDistrict, kComputerCity, ability);
        RebuildWorldLinks();
        return GetPerson(id);
    }
};

// Months at which both monthly gates let force 1 act (seed 1234).
constexpr int kActiveMonth = 29;
constexpr int kActiveMonthAtBeginner = 205;

TEST_F(CaptiveDisposalTest, TheUnwantedAreReleasedAndTheWantedStay)
{
    SetParam(138, 12);
    GetGameData()->Game().SetBits(0, 0, 16, kActiveMonth);
    // A forceless captive taken this month is wanted: he stays.
    CPerson* fresh = HoldCaptive(50, -1, 40);
    fresh->SetStatusStamp(kActiveMonth);
    RunAlgo(kAlgoHoryoShobatsu, kComputerCorps);
    EXPECT_TRUE(fresh->IsCaptive());

    // Past the grace months and not desirable: released.
    fresh->SetStatusStamp(0);
    RunAlgo(kAlgoHoryoShobatsu, kComputerCorps);
    EXPECT_FALSE(fresh->IsCaptive());
    EXPECT_NE(fresh->GetStatus(), kStatusDead);
}

TEST_F(CaptiveDisposalTest, MoreCaptivesThanAnOrderHoldsAreReleasedOverTwoRuns)
{
    SetParam(138, 1);
    GetGameData()->Game().SetBits(0, 0, 16, kActiveMonth);
    FixtureCity(5, kComputerCorps, "北");
    constexpr int kFirst = 100;
    constexpr int kCount = 1400; // two cities' worth, more than one order's 1,300
    for (int id = kFirst; id < kFirst + kCount; ++id) {
        FixturePerson(id, "捕", "虜", kStatusCaptive, -1, id % 2 == 0 ? kComputerCity : 5, 40);
        GetPerson(id)->SetStatusStamp(0);
    }
    RebuildWorldLinks();
    auto stillHeld = [] {
        int n = 0;
        for (int id = kFirst; id < kFirst + kCount; ++id) {
            n += GetPerson(id)->IsCaptive() ? 1 : 0;
        }
        return n;
    };
    RunAlgo(kAlgoHoryoShobatsu, kComputerCorps);
    EXPECT_EQ(stillHeld(), kCount - 1300) << "one order's worth goes now";
    RunAlgo(kAlgoHoryoShobatsu, kComputerCorps);
    EXPECT_LT(stillHeld(), kCount - 1300) << "the rest go the next time, as far as the cities' lists take them";
}

TEST_F(CaptiveDisposalTest, TheRulersSpouseIsNeverJudged)
{
    SetParam(138, 0);
    GetGameData()->Game().SetBits(0, 0, 16, kActiveMonth);
    CPerson* spouse = HoldCaptive(50, -1, 40);
    spouse->SetSpouseId(0, 10);
    GetPerson(10)->SetSpouseId(0, 50);
    RunAlgo(kAlgoHoryoShobatsu, kComputerCorps);
    EXPECT_TRUE(spouse->IsCaptive());
}

TEST_F(CaptiveDisposalTest, ThePlayersAbleOfficersAreExecutedOnlyAboveBeginner)
{
    struct ExecutionCase {
        int difficulty, month;
        bool someExecuted;
    };
    constexpr ExecutionCase kCases[] = {{0, kActiveMonthAtBeginner, false}, {2, kActiveMonthAtBeginner, true}};
    for (const ExecutionCase& c : kCases) {
        Rebuild();
        GetGameData()->Game().SetBits(0, 16, 3, uint32_t(c.difficulty));
        GetGameData()->Game().SetBits(0, 0, 16, uint32_t(c.month));
        SetParam(138, 1);
        for (int id = 50; id < 60; ++id) {
            HoldCaptive(id, 0, 100)->SetStatusStamp(0); // serve the player's corps 0
        }
        RunAlgo(kAlgoHoryoShobatsu, kComputerCorps);
        int executed = 0;
        for (int id = 50; id < 60; ++id) {
            executed += GetPerson(id)->IsDead() ? 1 : 0;
            EXPECT_TRUE(GetPerson(id)->IsDead() || GetPerson(id)->IsCaptive()) << "bound to nobody: none released";
        }
        EXPECT_EQ(executed > 0, c.someExecuted) << "difficulty " << c.difficulty;
    }
}

// ---- Ranks.

class RankDecisionTest : public OfficerCareDecisionTest {
protected:
    static void SetUpRanks()
    {
        for (int r = 0; r < 4; ++r) {
            GetRank(r)->SetName("官");
            GetRank(r)->SetGrade(4 - r); // rank 0 is the highest
            GetRank(r)->SetAbilityTarget(3);
        }
        GetPerson(10)->SetRankField(0);
    }
};

TEST_F(RankDecisionTest, AHolderPlannedElsewhereIsMovedNotDismissed)
{
    SetUpRanks();
    GetPerson(11)->SetRankField(3);
    GetGameData()->Game().SetBits(0, 0, 16, kActiveMonth);
    RunAlgo(kAlgoKanshaku, kComputerCorps);
    EXPECT_EQ(GetPerson(11)->GetRankIndex(), 1) << "the highest rank the ruler can grant";
    EXPECT_EQ(GetPerson(10)->GetRankIndex(), 0) << "the ruler keeps his own";
}

TEST_F(RankDecisionTest, AForceThatCanGrantNothingChangesNothing)
{
    SetUpRanks();
    GetPerson(10)->SetRankField(3); // the lowest rank: nothing below it to grant
    GetPerson(11)->SetRankField(-1);
    GetGameData()->Game().SetBits(0, 0, 16, kActiveMonth);
    RunAlgo(kAlgoKanshaku, kComputerCorps);
    EXPECT_EQ(GetPerson(11)->GetRankIndex(), -1);
}

// ---- Envoys: surrender advice and alliances.

int CountEnvoysOf(int force)
{
    int n = 0;
    for (int r = 0; r < kActionUnitCount; ++r) {
        const CActionUnit* unit = GetActionUnit(r);
        n += unit->GetType() == kActionGaikou && unit->GetForceIndex() == force ? 1 : 0;
    }
    return n;
}

TEST_F(OfficerCareDecisionTest, SurrenderAdviceGoesToThePlayerOnlyWhileHeHasNotBeenAsked)
{
    struct AdviceCase {
        int contactMonths, envoys;
    };
    for (const AdviceCase& c : {AdviceCase{0, 1}, AdviceCase{3, 0}}) {
        Rebuild();
        GetGameData()->Game().SetBits(0, 0, 16, kActiveMonth);
        GetForce(1)->SetFameBase(9000); // above the player's and force 2's
        GetForce(2)->SetFameBase(9500); // force 2 is not to be advised
        for (int city = 0; city < 6; ++city) {
            GetCity(city)->SetTroops(city == kComputerCity ? 1'000'000 : 0);
        }
        GetForce(1)->SetRefusalMonths(c.contactMonths);
        for (int f = 0; f < 3; ++f) {
            GetForce(f)->SetRequestTarget(-1); // no attack asked of anyone
            GetForce(f)->SetRequestAddressee(-1);
        }
        RunAlgo(kAlgoKankoku, kComputerCorps);
        EXPECT_EQ(CountEnvoysOf(1), c.envoys) << "contact months " << c.contactMonths;
        const CActionUnit* unit = c.envoys == 0 ? nullptr : GetPerson(10)->GetActionUnit();
        const CActionUnit* other = c.envoys == 0 ? nullptr : GetPerson(11)->GetActionUnit();
        const CActionUnit* sent = unit != nullptr ? unit : other;
        if (c.envoys == 1) {
            ASSERT_NE(sent, nullptr);
            EXPECT_EQ(sent->GetTarget(), 0) << "the player's force";
            RunAlgo(kAlgoKankoku, kComputerCorps);
            EXPECT_EQ(CountEnvoysOf(1), 1) << "no second advice while the first envoy is on his way";
        }
    }
}

TEST_F(OfficerCareDecisionTest, AForceWithOneHostileNeighbourSeeksNoAlliance)
{
    // Force 2 (city 4) borders force 1 only; city 5 has no force.
    GetGameData()->Game().SetBits(0, 0, 16, kActiveMonth);
    GetDistrict(3)->SetGold(100'000);
    RunAlgo(kAlgoDoumei, 3);
    EXPECT_EQ(CountEnvoysOf(2), 0);
}

TEST_F(OfficerCareDecisionTest, AnAlliedForceSeeksNoSecondAlliance)
{
    GetGameData()->Game().SetBits(0, 0, 16, kActiveMonth);
    GetForce(2)->SetAllianceMonths(1, 12);
    GetForce(1)->SetAllianceMonths(2, 12);
    RunAlgo(kAlgoDoumei, kComputerCorps);
    EXPECT_EQ(CountEnvoysOf(1), 0);
}

// Force 1 (city 3) borders the player (city 2) and force 2 (city 4); the player borders only
// force 1 unless city 2 is linked to city 4 as well.
TEST_F(OfficerCareDecisionTest, ThePlayerIsTheOnlyAllyForTheWeakestAndNeverOneAboveBeginner)
{
    struct ThreatCase {
        const char* name;
        int own, player, other; // troops of force 1, the player and force 2
        int difficulty;
        bool playerBordersForce2;
        std::vector<int> targets;
        int threat;
    };
    const ThreatCase cases[] = {
        {"weaker than the player, his only other enemy", 1000, 5000, 9000, 2, false, {0, 2}, 2},
        {"weaker than the player and than force 2 beside him", 1000, 5000, 9000, 2, true, {0, 2}, 2},
        {"weaker than the player, force 2 beside him weaker still", 3000, 5000, 2000, 2, true, {0, 2}, 3},
        {"as strong as the player", 5000, 5000, 9000, 2, false, {0, 2}, 3},
        {"as strong as the player, at beginner", 5000, 5000, 9000, 0, false, {2, 0}, 1},
        {"weaker than the player, at beginner", 1000, 5000, 9000, 0, false, {2, 0}, 2},
        {"the player not among the targets", 1000, 5000, 9000, 2, false, {2}, 0},
        {"no targets", 1000, 5000, 9000, 2, false, {}, 0},
        {"a missing target", 1000, 5000, 9000, 2, false, {-1, 0}, 0},
    };
    for (const ThreatCase& c : cases) {
        Rebuild();
        if (c.playerBordersForce2) {
            FixtureLink(2, 4);
            RebuildWorldLinks();
        }
        GetGameData()->Game().SetBits(0, 16, 3, uint32_t(c.difficulty));
        for (int city = 0; city < 6; ++city) {
            GetCity(city)->SetTroops(0);
        }
        GetCity(0)->SetTroops(c.player);
        GetCity(kComputerCity)->SetTroops(c.own);
        GetCity(4)->SetTroops(c.other);
        ASSERT_EQ(GetForce(0)->GetTotalTroops(), c.player) << c.name;
        EXPECT_EQ(JudgePlayerThreat(GetForce(1), c.targets.data(), int(c.targets.size())), c.threat) << c.name;
    }
}

// ---- Goods negotiation.

// Force 1 wants its officer back from force 2, which holds him in city 4; with a ceasefire the
// two are on terms enough that the envoy's request is heard.
TEST_F(OfficerCareDecisionTest, AComputerForceGetsItsCapturedOfficerBackThroughAnEnvoy)
{
    GetGameData()->Game().SetBits(0, 0, 16, kActiveMonth);
    GetHisakuTable()->SetCount(8); // the widened trade plan (7) exists, held by nobody
    for (int h = 0; h < 8; ++h) {
        CRecordView record(GetHisakuTable()->RecordBytes(h));
        record.SetWord(0, uint32_t(h));
        record.SetWord(1, 1);
    }
    for (int f = 0; f < 3; ++f) {
        GetForce(f)->SetRequestTarget(-1); // no attack asked of anyone
        GetForce(f)->SetRequestAddressee(-1);
    }
    // What the default data gives the worth of terms and the gold a force can spare or take in.
    constexpr int kDefaults[][2] = {{345, 10}, {355, 100}, {362, 2000}, {363, 100'000},
                                    {365, 30}, {366, 50},  {457, 10}};
    for (const auto& p : kDefaults) {
        SetParam(p[0], p[1]);
    }
    SetParam(357, 200); // the ceasefire's goodwill carries any request
    GetDistrict(3)->SetGold(10'000);
    GetForce(1)->SetCeasefireMonths(2, 12);
    GetForce(2)->SetCeasefireMonths(1, 12);
    FixturePerson(12, "使", "者", kStatusServing, kComputerCorps, kComputerCity, 90); // the envoy
    CPerson* captive = GetPerson(11);
    captive->SetStatusField(kStatusCaptive);
    captive->SetLocation(4); // held in force 2's city
    RebuildWorldLinks();
    ASSERT_TRUE(captive->IsCaptive());
    ASSERT_EQ(captive->GetForceIndex(), 1);

    RunAlgo(kAlgoBusshiKoushou, kComputerCorps);
    CActionUnit* envoy = nullptr;
    for (int r = 0; r < kActionUnitCount && envoy == nullptr; ++r) {
        CActionUnit* unit = GetActionUnit(r);
        envoy = unit->GetType() == kActionGaikou && unit->GetForceIndex() == 1 ? unit : nullptr;
    }
    ASSERT_NE(envoy, nullptr) << "force 1 sends an envoy for its captive";
    EXPECT_EQ(envoy->GetTarget(), 2) << "to the force that holds him";
    EXPECT_EQ(envoy->GetCount(), kIntentGoods);

    // On arrival the envoy asks for him with something in return, as his force's proposal builder
    // priced it (he used to ask with empty hands, which no one can accept).
    NegotiationProposal first;
    ASSERT_EQ(ChooseAiNegotiationTerms(NegotiationTermList(), 1, envoy, 2, NegotiationTermList(), &first), 1);
    EXPECT_EQ(first.requestKind, kNegoCaptive);
    EXPECT_EQ(first.requestValue, 11);
    EXPECT_EQ(first.offerKind, kNegoGold) << "force 1 pays in gold";
    EXPECT_GT(first.offerValue, 0);
    NegotiationTermList refused;
    refused.Add(first.offerKind, first.offerValue);
    NegotiationProposal next;
    if (ChooseAiNegotiationTerms(refused, 1, envoy, 2, NegotiationTermList(), &next) != 0) {
        EXPECT_FALSE(next.offerKind == first.offerKind && next.offerValue == first.offerValue)
            << "a refused offer is not made again";
    }

    ExecuteDiplomacy(envoy, GetForce(1), GetForce(2), nullptr);
    EXPECT_FALSE(captive->IsCaptive()) << "the request was granted";
    EXPECT_EQ(captive->GetForceIndex(), 1);
    const CCity* home = GetCity(captive->GetCityIndex());
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(home->GetForceIndex(), 1) << "he is back in a city of his own force";
}

// The balance parameters as the default data sets them (data/balance.tsv of the source tree).
void ApplyDefaultBalance()
{
    std::ifstream in(std::string(QV_SOURCE_DIR) + "/data/balance.tsv");
    ASSERT_TRUE(in.good());
    std::string line;
    int rows = 0;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        int id = -1;
        int value = 0;
        if (line.empty() || line[0] == '#' || !(fields >> id >> value)) {
            continue; // comments and the heading
        }
        SetParam(id, value);
        ++rows;
    }
    ASSERT_EQ(rows, 518);
}

// Every kind of request a computer force makes is worth something under the default data, so
// gold can be put against it: with a worth of 0 no offer is found and no envoy ever goes.
TEST_F(OfficerCareDecisionTest, EveryKindOfRequestFindsAnOfferUnderTheDefaultData)
{
    ApplyDefaultBalance();
    SetParam(357, 300); // the ceasefire's goodwill carries any request that has an offer
    GetForce(1)->SetCeasefireMonths(2, 12);
    GetForce(2)->SetCeasefireMonths(1, 12);
    for (int f = 0; f < 3; ++f) {
        GetForce(f)->SetRequestTarget(-1);
        GetForce(f)->SetRequestAddressee(-1);
    }
    GetDistrict(kComputerCorps)->SetGold(50'000);
    GetDistrict(3)->SetGold(10'000); // force 2's ruler corps has room for gold
    CItem* item = GetItem(5);
    item->SetOwnerForce(2);
    item->SetWorth(70);
    GetHisakuTable()->SetCount(8);
    for (int h = 0; h < 8; ++h) {
        CRecordView record(GetHisakuTable()->RecordBytes(h));
        record.SetWord(0, uint32_t(h));
        record.SetBits(17, 0, 17, 1'200); // development cost
    }
    FixturePerson(12, "使", "者", kStatusServing, kComputerCorps, kComputerCity, 90); // the envoy
    RebuildWorldLinks();

    struct RequestCase {
        int kind;
        int candidate; // -1: the request has no value list
        int target;    // -1: found from the candidate
        const char* what;
    };
    constexpr RequestCase kCases[] = {
        {kNegoTreasure, 5, -1, "a treasure"},     {kNegoTechnique, 2, 2, "a technique"},
        {kNegoHisaku, 3, 2, "a secret strategy"}, {kNegoAlliance, -1, 2, "an alliance"},
        {kNegoCeaseFire, -1, 2, "a ceasefire"},
    };
    for (const RequestCase& c : kCases) {
        SCOPED_TRACE(c.what);
        ASSERT_GT(EvaluateNegotiationTerm(1, 2, c.kind, c.candidate), 0) << "the request is worth something";
        int target = c.target;
        const int candidates[1] = {c.candidate};
        NegotiationBid bid;
        EXPECT_EQ(BuildNegotiationProposal(nullptr, c.candidate < 0 ? nullptr : candidates, 1, 12, c.kind,
                                           c.candidate < 0 ? 0 : 1, &target, nullptr, 0, &bid),
                  1);
        EXPECT_EQ(target, 2);
        EXPECT_EQ(bid.requestKind, c.kind);
        EXPECT_EQ(bid.offerKind, kNegoGold) << "force 1 pays in gold";
        EXPECT_GT(bid.offerValue, 0);
        EXPECT_LE(bid.offerValue, EvaluateNegotiationTerm(1, 2, c.kind, c.candidate) * GetAdjustParamValue(457) / 10)
            << "never more gold than the request is worth";
    }
}

// A proposal that asks nothing in return (a gift) earns the impression its offer outweighs its
// price as a gift, weighed as a proposal that asks something is; with a weight of 0 every gift
// earned only the floor of 1.
TEST_F(OfficerCareDecisionTest, AGiftEarnsImpressionUnderTheDefaultData)
{
    ApplyDefaultBalance();
    GetDistrict(3)->SetGold(1'000); // force 2's ruler corps: a demand on it is priced at most 500
    NegotiationProposal gift;
    gift.requestKind = kNegoNone;
    gift.offerKind = kNegoGold;
    gift.offerValue = 1'000;
    // The offer scales to 800 and is priced at 400 as a gift: (800 - 400) x 50 / 801.
    EXPECT_EQ(RateProposalBalance(1, 2, gift, false), 24);
    struct BalanceCase {
        int request, offer;
        int expected;
        const char* what;
    };
    constexpr BalanceCase kCases[] = {
        {400, 1'000, 24, "an offer worth more than its price"},
        {800, 1'000, 1, "an offer worth its price: the floor"},
        {5'000, 1'000, 1, "an offer worth less than its price: the floor, never a loss"},
    };
    for (const BalanceCase& c : kCases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CalcOfferBalance(1, 2, kNegoNone, c.request, c.offer), c.expected);
    }
    EXPECT_EQ(CalcOfferBalance(1, 2, kNegoNone, 200, 1'000), CalcOfferBalance(1, 2, kNegoGold, 200, 1'000))
        << "a gift weighs as a proposal that asks something";
}

// ---- The proposal builder.

TEST_F(OfficerCareDecisionTest, ProposalBuilderRefusesMalformedCalls)
{
    int target = 0;
    int candidates[1] = {5};
    int kinds[1] = {1};
    NegotiationBid bid;
    EXPECT_EQ(BuildNegotiationProposal(nullptr, nullptr, 1, -1, kNegoAlliance, 0, &target, nullptr, 0, &bid), 0)
        << "no envoy";
    EXPECT_EQ(BuildNegotiationProposal(nullptr, nullptr, 1, 10, kNegoTreasure, 1, &target, nullptr, 0, &bid), 0)
        << "a count without a list";
    EXPECT_EQ(BuildNegotiationProposal(nullptr, candidates, 1, 10, kNegoTreasure, 0, &target, nullptr, 0, &bid), 0)
        << "a list without a count";
    EXPECT_EQ(BuildNegotiationProposal(nullptr, nullptr, 1, 10, kNegoAlliance, 0, &target, kinds, 1, &bid), 0)
        << "refused kinds without values";
    target = -1;
    EXPECT_EQ(BuildNegotiationProposal(nullptr, nullptr, 1, 10, kNegoAlliance, 0, &target, nullptr, 0, &bid), 0)
        << "no target and nothing to find it from";
}

TEST_F(OfficerCareDecisionTest, GoldRoomIsWholeFiveHundredsAndNeverNegative)
{
    struct RoomCase {
        int cap, gold, room;
    };
    constexpr RoomCase kCases[] = {{10'000, 2'300, 7'500}, {10'000, 10'000, 0}, {10'000, 12'000, 0}, {499, 0, 0}};
    for (const RoomCase& c : kCases) {
        SetParam(363, c.cap);
        GetDistrict(kComputerCorps)->SetGold(c.gold); // force 1's ruler corps
        EXPECT_EQ(GetGoldRoom(1), c.room) << "cap " << c.cap << " gold " << c.gold;
    }
    EXPECT_EQ(GetGoldRoom(-1), 0);
}

} // namespace
