// The decisions that develop a computer corps: research and the dismissal and rewarding of its
// officers, over small worlds from the fixture.
#include <vector>

#include <gtest/gtest.h>

#include "game/game.h"
#include "game/game_ports.h"
#include "strategy/ai/decision_algos.h"
#include "strategy/ai/strategy_algo_manager.h"
#include "strategy/commands/command_exec.h"
#include "strategy/commands/travel_orders.h"
#include "world/action_unit.h"
#include "world/city.h"
#include "world/district.h"
#include "world/force.h"
#include "world/game_data.h"
#include "world/house.h"
#include "world/person.h"
#include "world/person_tables.h"
#include "world/reference_tables.h"
#include "world/rules/city_distance.h"
#include "world/tests/world_fixture.h"
#include "world/world_links.h"

namespace {

// Runs single decisions of a computer corps over a small world and checks what they leave behind:
// action records, posted researchers, gold, item holders and dismissed officers. A test arranges
// the world first and then calls RunAlgo, which renews the AI's tables and runs one decision for
// the corps. The fixtures build on each other, from research through rewards to dismissal, each
// adding parameters and officers to the one before. They work on global game data, so several
// tests call TearDown and SetUp between their cases to start afresh.
constexpr int kCorps = 2; // force 1, city 3, persons 10 (ruler) and 11
constexpr int kCity = 3;
constexpr int kServing = 3;
constexpr int kTechnology = 0;

// Goes through every record slot, whoever holds it. Two researchers share one record, which is why
// a research under way counts as 1.
int CountRecords(int type)
{
    int n = 0;
    for (int r = 0; r < kActionUnitCount; ++r) {
        n += GetActionUnit(r)->GetType() == type ? 1 : 0;
    }
    return n;
}

// An officer in no command gives -1, so a test can compare types without looking for a missing
// record first.
int RecordTypeOf(int person)
{
    const CActionUnit* unit = GetPerson(person)->GetActionUnit();
    return unit == nullptr ? -1 : unit->GetType();
}

class DevelopmentDecisionTest : public ::testing::Test {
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
            // Design 25 is thus kind 5, level 1 at a cost of 1000, and design 27 is kind 5, level
            // 3 at 3000. Kind 5 is the one the research tests build and count.
            design->SetCost(1000 * (d % 5 + 1));
        }
        GetGameData()->Game().SetBits(0, 16, 3, 2); // advanced: the computer acts every month
        SetParam(300, 1000);                        // research base cost
        SetParam(34, 20);                           // ability above the requirement that speeds research
        // One technology open to force 1, asking leadership 40 of its researchers.
        CTechnology* technology = GetTechnologyTable()->GetTechnology(kTechnology);
        technology->SetValid(true);
        // The -1 leaves the second requirement unused, so 40 in the first ability is enough to
        // qualify a researcher.
        technology->SetRequirementAbility(0, 0);
        technology->SetRequirementAbility(1, -1);
        technology->SetRequirementThreshold(0, 40);
        technology->SetRequiredHeika(-1);
        GetForce(1)->SetTechnologyCap(kTechnology, 3);
        GetDistrict(kCorps)->SetGold(100'000);
        GetDistrict(kCorps)->SetFood(100'000);
        GetCity(kCity)->SetHouseSlotCount(4);
        ASSERT_TRUE(CreateStrategyAlgoManager());
        m_manager = GetStrategyAlgoManager();
        m_manager->BindStrategyAlgos();
    }
    // Tests also call this by hand before a new SetUp, so whatever SetUp creates has to be
    // released here.
    void TearDown() override
    {
        DestroyStrategyAlgoManager();
        ResetGamePorts();
    }

    // Both steps before the run read the world as it stands. Without them a decision made after a
    // test has built, moved or granted something would rest on the earlier state. The tests judge
    // by the changed world and ignore the returned value.
    int RunAlgo(int index)
    {
        m_manager->BuildSituationTables(GetDistrict(kCorps)->GetForce());
        m_manager->MarkHostileFacilityReach(GetDistrict(kCorps)->GetForce());
        return m_manager->GetAlgo(index)->RunForDistrict(GetDistrict(kCorps), nullptr);
    }

    // Houses lie in one flat array, so slot 1 of city 3 is 3 * kHouseSlotsPerCity + 1. State 1 is
    // a finished house and 0 one under construction. The house is written directly, without
    // payment or building time.
    static void Build(int city, int slot, int design, int state = 1)
    {
        CHouse* house = GetHouse(city * kHouseSlotsPerCity + slot);
        house->SetDesign(design);
        house->SetState(state);
    }

    // City 5 joins the corps beside city 3.
    static void AddSecondCity()
    {
        FixtureCity(5, kCorps, "南郷");
        FixtureLink(3, 5);
        GetPerson(30)->SetStatusField(0); // the free person there plays no part
        // The new city and road are plain records until the links and then the hop tables are
        // renewed from them.
        RebuildWorldLinks();
        RefreshCityHopTables();
    }

    // Puts the officer in the city at once, with no journey and no action record.
    static void MovePerson(int id, int city)
    {
        GetPerson(id)->SetLocation(city);
        RebuildWorldLinks();
    }

    // Not owned by the fixture object: it points to the shared manager and is stale between
    // TearDown and the next SetUp.
    CStrategyAlgoManager* m_manager = nullptr;
};

// ---- Research.

TEST_F(DevelopmentDecisionTest, ResearchStartsOnTheTwoBestFacilitiesAndOnlyOneAtATime)
{
    // Levels 1, 3 and 2 are placed out of order, so a choice by design cannot be mistaken for a
    // choice by slot: slots 1 and 2 must be staffed and slot 0 left empty.
    Build(kCity, 0, 25);
    Build(kCity, 1, 27);
    Build(kCity, 2, 26);
    const int gold = GetDistrict(kCorps)->GetGold();
    RunAlgo(kAlgoGihouKenkyuu);
    ASSERT_EQ(RecordTypeOf(10), kActionResearch);
    ASSERT_EQ(RecordTypeOf(11), kActionResearch);
    const CActionUnit* record = GetPerson(10)->GetActionUnit();
    EXPECT_EQ(record->GetTarget(), kTechnology);
    EXPECT_TRUE(GetForce(1)->IsResearchingTechnology(kTechnology));
    EXPECT_EQ(GetHouse(kCity * kHouseSlotsPerCity + 1)->GetPostedPersonId() != -1 &&
                  GetHouse(kCity * kHouseSlotsPerCity + 2)->GetPostedPersonId() != -1,
              true)
        << "the two highest designs are used";
    EXPECT_EQ(GetHouse(kCity * kHouseSlotsPerCity)->GetPostedPersonId(), -1);
    EXPECT_LT(GetDistrict(kCorps)->GetGold(), gold);
    RunAlgo(kAlgoGihouKenkyuu);
    EXPECT_EQ(CountRecords(kActionResearch), 1) << "no second research while one is under way";
}

TEST_F(DevelopmentDecisionTest, ResearchNeedsTwoFinishedFacilitiesAndDoesNotBuildBesideThem)
{
    Build(kCity, 0, 25);
    // An unfinished facility counts towards the two a corps wants but not towards the two it needs
    // to begin, so it neither researches nor builds a third.
    Build(kCity, 1, 25, 0); // under construction
    RunAlgo(kAlgoGihouKenkyuu);
    EXPECT_EQ(CountRecords(kActionResearch), 0);
    EXPECT_EQ(GetCity(kCity)->CountFacilitiesOfKind(5, false, false, nullptr), 2) << "nothing more is built";
}

TEST_F(DevelopmentDecisionTest, ACorpsWithoutAResearchCityBuildsTwoResearchFacilities)
{
    GetPerson(10)->SetSalary(0); // the corps pays its way: no gold shortfall
    GetPerson(11)->SetSalary(0);
    RunAlgo(kAlgoGihouKenkyuu);
    EXPECT_EQ(CountRecords(kActionResearch), 0);
    EXPECT_EQ(GetCity(kCity)->CountFacilitiesOfKind(5, false, false, nullptr), 2);
    // The first flag limits the count to finished facilities: two without it, none with it.
    EXPECT_EQ(GetCity(kCity)->CountFacilitiesOfKind(5, true, false, nullptr), 0) << "both are under construction";
    // A corps short of gold builds nothing.
    TearDown();
    // The fresh world brings back the salaries and removes the two building sites. The stored
    // 100,000 gold is the same in both halves, so it is the salaries that stop the building.
    SetUp();
    RunAlgo(kAlgoGihouKenkyuu);
    EXPECT_EQ(GetCity(kCity)->CountFacilitiesOfKind(5, false, false, nullptr), 0);
}

TEST_F(DevelopmentDecisionTest, AResearcherAwayIsSummonedAndTheResearchWaitsForHim)
{
    AddSecondCity();
    // A front city spares an officer only while another stays: 12 cannot research.
    FixturePerson(12, "試", "験", kServing, kCorps, 5, 30);
    // Moving 11 also rebuilds the links, which takes in officer 12 added just before; the order
    // matters for that reason.
    MovePerson(11, 5);
    Build(kCity, 0, 25);
    Build(kCity, 1, 26);
    RunAlgo(kAlgoGihouKenkyuu);
    EXPECT_EQ(CountRecords(kActionResearch), 0);
    const CActionUnit* move = GetPerson(11)->GetActionUnit();
    ASSERT_NE(move, nullptr) << "the researcher away is called";
    EXPECT_NE(move->GetType(), kActionResearch);
    EXPECT_EQ(RecordTypeOf(10), -1) << "the one in place stays at hand";
    EXPECT_FALSE(IsCityActionDue(GetCity(kCity))) << "the research city waits a month";
}

TEST_F(DevelopmentDecisionTest, AnAblePairWinsOverAPairThatMeetsAsSoon)
{
    AddSecondCity();
    Build(kCity, 0, 25);
    Build(kCity, 1, 26);
    GetCity(5)->SetHouseSlotCount(2);
    Build(5, 0, 25);
    Build(5, 1, 26);
    FixturePerson(12, "試", "験", kServing, kCorps, 5, 80);
    FixturePerson(13, "試", "験", kServing, kCorps, 5, 80);
    // 45 meets the 40 asked but stays under 40 + 20 = 60, while the 80 of officers 12 and 13
    // passes it. Both cities have equal facilities and a pair in place, so ability alone decides.
    GetPerson(10)->SetBaseLeadership(45); // able to research, not above the requirement by 20
    GetPerson(11)->SetBaseLeadership(45);
    RebuildWorldLinks();
    RunAlgo(kAlgoGihouKenkyuu);
    EXPECT_EQ(RecordTypeOf(12), kActionResearch);
    EXPECT_EQ(RecordTypeOf(13), kActionResearch);
    EXPECT_EQ(RecordTypeOf(10), -1);
}

// A researcher's and a developer's time to be free is what is left of his command: the record's
// turns at its start say nothing of it (a journey of 6 turns with 1 to go is nearly over).
TEST_F(DevelopmentDecisionTest, RemainingCommandTurnsAreTheTurnsLeftOnly)
{
    AddSecondCity();
    EXPECT_EQ(GetRemainingCommandTurns(GetPerson(11)), 0) << "in no command";
    YobiyoseRequest call;
    call.officers[0] = 11;
    call.count = 1;
    call.reserved = 6;
    call.targetCity = 5;
    IssueYobiyose(call);
    CActionUnit* unit = GetPerson(11)->GetActionUnit();
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(GetRemainingCommandTurns(GetPerson(11)), unit->GetMonthsRemaining());
    // Only the remaining months change here, so a result of 1 shows that the count follows them.
    unit->SetMonthsRemaining(1);
    EXPECT_EQ(GetRemainingCommandTurns(GetPerson(11)), 1);
    // A null officer gives 0 just as an idle one does, so 0 does not tell a caller that somebody
    // is there.
    EXPECT_EQ(GetRemainingCommandTurns(nullptr), 0);
}

// ---- Rewards.

class RewardDecisionTest : public DevelopmentDecisionTest {
protected:
    void SetUp() override
    {
        DevelopmentDecisionTest::SetUp();
        SetParam(139, 0);   // the skill test of an item's skill
        SetParam(140, 200); // rule 6 asks more than anyone has
        SetParam(143, 70);
        SetParam(144, 70);
        SetParam(145, 70);
        // Officer 11 leads better than the ruler, so a grant decided by leadership alone would go
        // to 11 and fail the first test. The base setup has to run earlier, as it rebuilds both
        // persons.
        GetPerson(10)->SetBaseLeadership(75);
        GetPerson(11)->SetBaseLeadership(90);
    }

    // A store item of force 1; skill -1 for none.
    static void StoreItem(int index, int category, int value, int skill, int holder = -1)
    {
        // A holder of -1 means the item lies in the force's store and can be granted; a person's
        // id means it is already given out.
        CItem* item = GetItem(index);
        item->SetValid(true);
        item->SetIndex(index);
        item->SetName("宝");
        item->SetKind(1);
        item->SetAbilityKind(category);
        item->SetValue(value);
        item->SetSkill(skill);
        item->SetHolder(holder);
        item->SetOwnerForce(1);
        item->SetState(1);
    }

    static int HolderOf(int index) { return GetItem(index)->GetHolderId(); }
};

TEST_F(RewardDecisionTest, TheRulerIsPreferredAndOneItemIsGrantedPerRun)
{
    StoreItem(5, 0, 20, -1);
    StoreItem(6, 0, 40, -1);
    RunAlgo(kAlgoHoubi);
    EXPECT_EQ(HolderOf(6), 10) << "the most valuable item goes to the ruler, though 11 leads better";
    EXPECT_EQ(HolderOf(5), -1) << "one item per run";
    RunAlgo(kAlgoHoubi);
    EXPECT_EQ(HolderOf(5), 11) << "the ruler holds one of the kind now";
}

TEST_F(RewardDecisionTest, AnItemHeldByAnOfficerIsNeverHandedOn)
{
    // With 50 against the ruler's 75, officer 11 is the weaker candidate, so an item free to
    // change hands would have a better taker.
    GetPerson(11)->SetBaseLeadership(50);
    StoreItem(5, 0, 20, -1, 11);
    RunAlgo(kAlgoHoubi);
    EXPECT_EQ(HolderOf(5), 11);
}

TEST_F(RewardDecisionTest, TheLoyaltyRuleWeighsTheValueAgainstTheLoyalty)
{
    struct Case {
        int value;
        bool granted;
    };
    // The cases lie on either side of loyalty plus value = 100: 86 + 14 = 100 is granted, 86 + 15
    // = 101 is not.
    for (const Case c : {Case{15, false}, Case{14, true}}) {
        TearDown();
        // SetUp is virtual, so this runs the whole chain of the test's own fixture and not just
        // the base part.
        SetUp();
        GetPerson(11)->SetLoyalty(86);
        StoreItem(5, 5, c.value, -1); // a category no ability rule takes
        RunAlgo(kAlgoHoubi);
        EXPECT_EQ(HolderOf(5) == 11, c.granted) << "value " << c.value;
        EXPECT_NE(HolderOf(5), 10) << "never the ruler";
    }
}

TEST_F(RewardDecisionTest, TheLifespanRuleIsSkippedUnderTheOptionThatTurnsItOff)
{
    for (const int option : {0, 2}) {
        TearDown();
        SetUp();
        GetGameData()->Game().SetBits(0, 19, 3, uint32_t(option));
        CPerson* old = GetPerson(11);
        old->SetGrade(3);
        // Counted from the current game year, so the case holds whatever year the small world
        // starts in.
        old->SetDeathYearField(GetGameData()->GetYear() + 3);
        // Parameter 140 stands at 200, out of anyone's reach, so rule 6 cannot grant the item and
        // a grant to 11 points to the lifespan rule.
        StoreItem(5, 6, 30, 3); // with a leadership skill: rule 6 asks parameter 140
        RunAlgo(kAlgoHoubi);
        EXPECT_EQ(HolderOf(5) == 11, option != 2) << "option " << option;
    }
}

// ---- Dismissal.

class DismissalDecisionTest : public RewardDecisionTest {
protected:
    // Five officers, the ruler included, share a city with two slots. The other four have
    // leadership 50, 40, 45 and 55, all different, so who goes first is settled: 12, then 13, then
    // 11. The links are rebuilt last to take in the three new officers.
    void SetUp() override
    {
        RewardDecisionTest::SetUp();
        SetParam(291, 100);
        GetCity(kCity)->SetHouseSlotCount(2);
        GetPerson(11)->SetBaseLeadership(50);
        FixturePerson(12, "試", "験", kServing, kCorps, kCity, 40);
        FixturePerson(13, "試", "験", kServing, kCorps, kCity, 45);
        FixturePerson(14, "試", "験", kServing, kCorps, kCity, 55);
        RebuildWorldLinks();
    }

    // The corps' gold set so that gold plus balance is the figure.
    static void SetGoldPlusBalance(int figure)
    {
        CDistrict* d = GetDistrict(kCorps);
        // The balance is taken out of the figure: with a balance of -300, a figure of -200 stores
        // 100 gold.
        d->SetGold(figure - d->GetGoldBalance());
    }

    static std::vector<int> Dismissed()
    {
        // The ids come out in ascending order whatever order the decision took, so expected lists
        // are written sorted. The ruler is not looked at.
        std::vector<int> out;
        for (int id : {11, 12, 13, 14}) {
            if (!GetPerson(id)->IsServing()) {
                out.push_back(id);
            }
        }
        return out;
    }
};

TEST_F(DismissalDecisionTest, ADeficitIsCoveredByThePoorestValueAndSparesGoldOfficers)
{
    // A balance below -300 also keeps the gold stored for the figure -200 above 100, so the corps
    // is short through its salaries and not through a negative store.
    ASSERT_LT(GetDistrict(kCorps)->GetGoldBalance(), -300) << "the salaries are not covered";
    SetGoldPlusBalance(-200);
    StoreItem(7, 0, 20, -1, 13);
    RunAlgo(kAlgoHaikaShobatsu);
    EXPECT_EQ(Dismissed(), std::vector<int>({12, 13})) << "two salaries cover 200";
    EXPECT_EQ(GetItem(7)->GetHolderId(), -1) << "his item stays with the force";
    EXPECT_TRUE(GetItem(7)->IsOwnedByForce(1));

    TearDown();
    SetUp();
    SetGoldPlusBalance(-200);
    Build(kCity, 0, 0); // a gold facility
    // Officer 12 would be the first to go with his 40. Once his post protects him, the next two by
    // leadership, 13 with 45 and 11 with 50, go in his place.
    GetPerson(12)->SetWorkHouseIndex(kCity * kHouseSlotsPerCity);
    RunAlgo(kAlgoHaikaShobatsu);
    EXPECT_EQ(Dismissed(), std::vector<int>({11, 13})) << "the gold officer stays";
}

TEST_F(DismissalDecisionTest, TheSurplusCaseDismissesOnlyTheWeakBeyondTheSlots)
{
    struct Case {
        int slots;
        std::vector<int> dismissed;
    };
    // With two slots for five officers, three are over, and the three weakest leave. With five
    // slots nobody is over, so the same gold figure dismisses no one.
    const Case cases[] = {{2, {12, 13, 14}}, {5, {}}};
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        GetPerson(11)->SetBaseLeadership(70); // able enough to stay
        GetCity(kCity)->SetHouseSlotCount(c.slots);
        SetGoldPlusBalance(400); // no deficit, but gold / 10 is below the shortfall
        RunAlgo(kAlgoHaikaShobatsu);
        EXPECT_EQ(Dismissed(), c.dismissed) << c.slots << " slots";
    }
}

TEST_F(DismissalDecisionTest, ACorpsWithoutMoneyTroubleDismissesNobody)
{
    // The balance is still negative here; a store of a million outweighs it, so neither the
    // deficit nor the surplus case applies.
    GetDistrict(kCorps)->SetGold(1'000'000);
    RunAlgo(kAlgoHaikaShobatsu);
    EXPECT_TRUE(Dismissed().empty());
}

// ---- Council proposals.

TEST_F(DevelopmentDecisionTest, AnActiveStrategyIsProposedOnceAndNotBeyondTheGold)
{
    GetHisakuTable()->SetCount(20);
    CRecordView record(GetHisakuTable()->RecordBytes(7));
    record.SetWord(0, 7);
    record.SetWord(1, 1);
    CHisaku* plan = GetHisakuTable()->GetHisaku(7);
    plan->SetEffectMonths(6);
    plan->SetCost(300);
    // The second pass activates the strategy again and clears the carried-out flag, so it starts
    // as a new activation with an empty store. The cost of 300 cannot be met from 0 gold, and the
    // flag stays clear.
    for (const int gold : {100'000, 0}) {
        GetDistrict(kCorps)->SetGold(gold);
        GetForce(1)->SetActiveHisaku(7, 6, false);
        GetForce(1)->SetHisakuCarriedOut(false);
        RunAlgo(kAlgoKensaku);
        EXPECT_EQ(GetForce(1)->IsActiveHisakuFlag(), gold > 0) << "gold " << gold;
        if (gold > 0) {
            const int left = GetDistrict(kCorps)->GetGold();
            EXPECT_LT(left, gold) << "the council is paid";
            // The flag set by the first run bars a second payment until the strategy is activated
            // anew.
            RunAlgo(kAlgoKensaku);
            EXPECT_EQ(GetDistrict(kCorps)->GetGold(), left) << "once per activation";
        }
    }
}

} // namespace
