// The project and journey actions and the force-building commands' checks and carry-outs over the
// small world fixture. The player's announcements wait for a click, so the cases that would show
// one hand the player's force to the computer first.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/game.h"
#include "game/game_options.h"
#include "game/game_paths.h"
#include "game/game_ports.h"
#include "game/system_data.h"
#include "game/tests/scripted_game_ports.h"
#include "ovgl/system.h"
#include "sound/person_voice.h"
#include "sound/sound_front.h"
#include "sound/sound_manager.h"
#include "sound/tests/heard_sounds.h"
#include "strategy/commands/command_exec.h"
#include "strategy/commands/command_messages.h"
#include "strategy/commands/command_reason.h"
#include "strategy/commands/facility_orders.h"
#include "strategy/commands/hensei_command.h"
#include "strategy/commands/hisaku_kaihatsu.h"
#include "strategy/commands/houbi_command.h"
#include "strategy/commands/house_upgrade_command.h"
#include "strategy/commands/kanshaku_command.h"
#include "strategy/commands/project_actions.h"
#include "strategy/commands/scheme_action.h"
#include "strategy/commands/search_actions.h"
#include "strategy/commands/shinsetsu_command.h"
#include "strategy/commands/travel_actions.h"
#include "strategy/commands/travel_orders.h"
#include "ui/tests/scripted_ui_port.h"
#include "world/action_unit.h"
#include "world/city.h"
#include "world/city_notices.h"
#include "world/district.h"
#include "world/force.h"
#include "world/game_data.h"
#include "world/house.h"
#include "world/person.h"
#include "world/person_tables.h"
#include "world/random.h"
#include "world/record_bits.h"
#include "world/reference_tables.h"
#include "world/rules/city_distance.h"
#include "world/rules/items_growth.h"
#include "world/rules/recruitment.h"
#include "world/tests/world_fixture.h"
#include "world/world_links.h"

namespace {

constexpr int kPlayer = fixture::kPlayerForce;

std::string MessageTextOf(int id)
{
    return CCommandMessage(id).GetText();
}

class ForceCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        BuildSmallWorld();
        ResetGameForTests();
        ResetGamePorts();
        RefreshCityHopTables();
        ResetCommandExec();
        GetForce(kPlayer)->SetPlayer(false); // nothing waits for a click
    }
    void TearDown() override
    {
        SetGaikouNegotiation(nullptr);
        ResetGamePorts();
    }

    static void Travel(int force) { ExecuteForceCommands(force, nullptr); }
    static void Work(int force) { ExecuteDistrictCommands(force, nullptr); }

    static CActionUnit* Record(int type, int member, int district, int city, int target, int months)
    {
        CActionUnit* record = TakeFreeActionUnit();
        const int members[5] = {member, -1, -1, -1, -1};
        record->Fill(type, members, district, city, target, months, false, 0, 0, 0, false, nullptr, 0, -1);
        return record;
    }

    static void LoseCity(int city)
    {
        GetCity(city)->SetDistrict(3); // force C takes it
        RebuildWorldLinks();
        RefreshCityHopTables();
    }
};

TEST_F(ForceCommandsTest, AMoveOfOneTurnArrivesInItsForcesNextTravelPhase)
{
    CActionUnit* record = CreateIdouRecord({3, 0, 1, 0, 1});
    ASSERT_NE(record, nullptr);
    Travel(fixture::kForceB);
    EXPECT_FALSE(record->IsFree()) << "another force's phase leaves it alone";
    Travel(kPlayer);
    EXPECT_TRUE(record->IsFree());
    EXPECT_EQ(GetPerson(3)->GetCityIndex(), 0);
}

TEST_F(ForceCommandsTest, AMoveWhoseRouteWasCutTurnsBackForTheTurnsAlreadyTravelled)
{
    // Person 3 from city 1 to city 2 over three turns; city 1 is the only way, so losing city 2's
    // link cuts it.
    CActionUnit* record = CreateIdouRecord({3, 0, 1, 2, 3});
    Travel(kPlayer);
    Travel(kPlayer);
    EXPECT_EQ(record->GetMonthsRemaining(), 1);
    LoseCity(2);
    Travel(kPlayer);
    const CActionUnit* back = GetPerson(3)->GetActionUnit();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetType(), kActionReturn);
    EXPECT_EQ(back->GetTarget(), 1);
    EXPECT_EQ(back->GetMonthsRemaining(), 2);
}

TEST_F(ForceCommandsTest, ACommanderIsNeverMovedIntoAnotherCorpsCity)
{
    GetPerson(1)->SetLocation(2);
    CActionUnit* record = CreateIdouRecord({1, 1, 2, 1, 1}); // commander of corps 1 to corps 0's city
    ASSERT_NE(record, nullptr);
    Travel(kPlayer);
    ASSERT_NE(GetPerson(1)->GetActionUnit(), nullptr);
    EXPECT_EQ(GetPerson(1)->GetActionUnit()->GetType(), kActionReturn);
    Travel(kPlayer);
    EXPECT_EQ(GetPerson(1)->GetCityIndex(), 2);
    EXPECT_EQ(GetPerson(1)->GetDistrictIndex(), 1);
}

TEST_F(ForceCommandsTest, ACommandersTransportIntoAnotherCorpsDeliversAndHisPartyGoesHome)
{
    GetCity(2)->SetTroops(5000);
    GetCity(2)->SetRams(3);
    const int troops = GetCity(1)->GetTroops();
    const int rams = GetCity(1)->GetRams();
    YusouRequest request;
    request.leader = 1; // commands corps 1, in city 2
    request.sourceCity = 2;
    request.targetCity = 1;
    request.troops = 2000;
    request.rams = 2;
    request.turns = 1;
    IssueYusou(request);
    EXPECT_EQ(GetCity(2)->GetTroops(), 3000);
    EXPECT_EQ(GetCity(2)->GetReservedTroops(), 2000);
    Travel(kPlayer);
    EXPECT_EQ(GetCity(1)->GetTroops(), troops + 2000);
    EXPECT_EQ(GetCity(1)->GetRams(), rams + 2);
    EXPECT_EQ(GetCity(2)->GetReservedTroops(), 0);
    ASSERT_NE(GetPerson(1)->GetActionUnit(), nullptr);
    EXPECT_EQ(GetPerson(1)->GetActionUnit()->GetType(), kActionReturn);
    Travel(kPlayer);
    EXPECT_EQ(GetPerson(1)->GetCityIndex(), 2);
    EXPECT_EQ(GetPerson(1)->GetDistrictIndex(), 1);
}

TEST_F(ForceCommandsTest, AnEnvoyNegotiatesOnArrivalAndGoesHomeOrTurnsBackWhenTheForceIsGone)
{
    static int s_negotiations = 0;
    s_negotiations = 0;
    SetGaikouNegotiation([](CActionUnit*, CForce* own, CForce* target, MainScreenHolder*) {
        EXPECT_EQ(own->GetIndex(), kPlayer);
        EXPECT_EQ(target->GetIndex(), fixture::kForceB);
        ++s_negotiations;
    });
    Record(10, 3, 0, 1, fixture::kForceB, 1);
    Travel(kPlayer);
    EXPECT_EQ(s_negotiations, 1);
    ASSERT_NE(GetPerson(3)->GetActionUnit(), nullptr);
    EXPECT_EQ(GetPerson(3)->GetActionUnit()->GetType(), kActionReturn);

    CActionUnit* second = Record(10, 2, 0, 1, fixture::kForceC, 2);
    GetForce(fixture::kForceC)->SetRuler(-1); // destroyed meanwhile
    Travel(kPlayer);
    EXPECT_EQ(s_negotiations, 1);
    EXPECT_TRUE(second->IsFree() || second->GetType() == kActionReturn);
    EXPECT_EQ(GetPerson(2)->GetActionUnit()->GetType(), kActionReturn);
}

TEST_F(ForceCommandsTest, ResearchCompletesAtLevelFiveAndStaysThere)
{
    CTechnology* technology = GetTechnologyTable()->GetTechnology(4);
    technology->SetName("鋳造");
    technology->SetKind(4);
    for (int start : {2, 5}) {
        GetForce(kPlayer)->SetTechnologyLevel(4, start);
        CActionUnit* record = Record(kActionResearch, 3, 0, 1, 4, 1);
        Work(kPlayer);
        EXPECT_TRUE(record->IsFree()) << start;
        EXPECT_EQ(GetForce(kPlayer)->GetTechnologyLevel(4), std::min(start + 1, 5));
        EXPECT_EQ(GetPerson(3)->GetLocation(), 1) << "the researcher is back in his city";
    }
}

// The finished research is reported by the researcher who leads, not by whoever was listed first.
TEST_F(ForceCommandsTest, TheResearchIsReportedByItsLeadingResearcher)
{
    GetCity(1)->SetGovernor(-1);
    GetPerson(2)->SetGrade(1);
    GetPerson(3)->SetGrade(2);
    CActionUnit* record = TakeFreeActionUnit();
    const int members[5] = {2, 3, -1, -1, -1};
    record->Fill(kActionResearch, members, 0, 1, 4, 1, false, 0, 0, 0, false, nullptr, 0, -1);
    EXPECT_EQ(PickResearchSpokesman(record), GetPerson(3)) << "the higher grade";
    GetCity(1)->SetGovernor(2);
    EXPECT_EQ(PickResearchSpokesman(record), GetPerson(2)) << "the governor";
    const int nobody[5] = {-1, -1, -1, -1, -1};
    record->Fill(kActionResearch, nobody, 0, 1, 4, 1, false, 0, 0, 0, false, nullptr, 0, -1);
    EXPECT_EQ(PickResearchSpokesman(record), nullptr);
    EXPECT_EQ(PickResearchSpokesman(nullptr), nullptr);
}

// The jingle of a finished research sounds on a channel of its own under hushed music and is faded
// out after the message; another force's research is told over the music with its own fade.
TEST_F(ForceCommandsTest, AFinishedResearchsJingleHushesTheMusicAndFadesOut)
{
    static std::vector<std::string> steps;
    static CHeardSounds* s_heard = nullptr;
    static size_t s_noted = 0;
    // The cues played since the last note, and "stop" after each that no longer sounds.
    static const auto note = [] {
        const std::vector<int> cues = s_heard->Cues();
        for (; s_noted < cues.size(); ++s_noted) {
            steps.push_back("play " + std::to_string(cues[s_noted]));
            if (!CHeardSounds::IsSounding(cues[s_noted])) {
                steps.push_back("stop");
            }
        }
    };
    struct Music final : CScriptedEventsAndSound {
        void FadeBgmVolumeTo(int v) override
        {
            note();
            steps.push_back("bgm " + std::to_string(v));
        }
    } music;
    SetEventsAndSound(&music);
    CHeardSounds heard(QV_DATA_DIR);
    s_heard = &heard;
    CTechnology* technology = GetTechnologyTable()->GetTechnology(4);
    technology->SetName("鋳造");
    technology->SetKind(4);
    GetForce(kPlayer)->SetPlayer(true);
    struct Case {
        int force, member, corps, city;
        std::vector<std::string> steps;
    };
    const Case cases[] = {
        {kPlayer, 3, 0, 1, {"bgm 0", "play 109", "stop", "bgm 80"}},
        {fixture::kForceB, 10, 2, 3, {"play 13", "stop"}},
    };
    for (const Case& c : cases) {
        steps.clear();
        heard.Clear();
        s_noted = 0;
        CActionUnit* record = Record(kActionResearch, c.member, c.corps, c.city, 4, 1);
        Work(c.force);
        note();
        EXPECT_TRUE(record->IsFree()) << c.force;
        EXPECT_EQ(steps, c.steps) << c.force;
    }
    GetForce(kPlayer)->SetPlayer(false);
    s_heard = nullptr;
    InstallScriptedUiPort();
}

TEST_F(ForceCommandsTest, OrphanedProjectsAreCancelledAndTheirOfficersComeBack)
{
    // No technology 7 and no secret strategy 9 exist in the fixture.
    CActionUnit* research = Record(kActionResearch, 2, 0, 1, 7, 3);
    CActionUnit* development = Record(kActionHisakuDevelopment, 3, 0, 1, 9, 3);
    Work(kPlayer);
    EXPECT_TRUE(research->IsFree());
    EXPECT_TRUE(development->IsFree());
    EXPECT_EQ(GetPerson(2)->GetLocation(), 1);
    EXPECT_EQ(GetPerson(3)->GetLocation(), 1);
}

TEST_F(ForceCommandsTest, AComputerForceWithThreeStrategiesGainsNothingFromADevelopment)
{
    GetHisakuTable()->SetCount(20);
    for (int h : {1, 2, 3, 5}) {
        GetHisakuTable()->GetHisaku(h)->SetName("奇策");
    }
    CForce* force = GetForce(kPlayer);
    for (int h : {1, 2, 3}) {
        ASSERT_TRUE(force->AddHisaku(h));
    }
    CActionUnit* record = Record(kActionHisakuDevelopment, 3, 0, 1, 5, 2);
    Work(kPlayer);
    EXPECT_EQ(record->GetMonthsRemaining(), 1);
    Work(kPlayer);
    EXPECT_TRUE(record->IsFree());
    EXPECT_FALSE(force->HasHisaku(5));
    EXPECT_EQ(force->CountHisaku(), 3);
}

// The player's development of the last of the twenty strategies unlocks special officers 1159-1161
// once, with sound 15, and the unlock is kept in the system data; a later development adds nothing.
TEST_F(ForceCommandsTest, ThePlayersTwentiethDevelopedStrategyUnlocksThreeSpecialOfficersOnceAndKeepsIt)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() /
        ("qv_special_" + std::to_string(std::hash<std::string>{}(std::filesystem::current_path().string())));
    std::filesystem::create_directories(folder);
    SetSaveFolderOverride(folder.string().c_str());
    GetGameOptions() = GameOptionsRecord();
    ResetSystemDataImage();
    CHeardSounds heard(QV_DATA_DIR);
    GetHisakuTable()->SetCount(20);
    for (int h = 0; h < 20; ++h) {
        GetHisakuTable()->GetHisaku(h)->SetName("奇策");
    }
    CForce* force = GetForce(kPlayer);
    force->SetPlayer(true);
    for (int h = 0; h < 18; ++h) {
        GetGameOptions().MarkHisakuDeveloped(h);
    }
    struct Step {
        int hisaku;
        bool unlocked; // 1159-1161 after it
        int unlockSounds;
    };
    // The nineteenth is not enough; the twentieth unlocks; developing one again shows nothing more.
    for (const Step& step : {Step{18, false, 0}, Step{19, true, 1}, Step{19, true, 0}}) {
        heard.Clear();
        force->RemoveHisaku(step.hisaku);
        CActionUnit* record = Record(kActionHisakuDevelopment, 3, 0, 1, step.hisaku, 1);
        Work(kPlayer);
        ASSERT_TRUE(record->IsFree()) << step.hisaku;
        EXPECT_TRUE(GetGameOptions().IsHisakuDeveloped(step.hisaku));
        for (int id : {1159, 1160, 1161}) {
            EXPECT_EQ(GetGameOptions().IsSpecialPersonUnlocked(id) != 0, step.unlocked) << id;
        }
        const std::vector<int> sounds = heard.Cues();
        EXPECT_EQ(std::count(sounds.begin(), sounds.end(), 15), step.unlockSounds) << step.hisaku;
        EXPECT_EQ(GetGameOptions().IsSpecialPersonUnlocked(1162), 0) << "another group's rule";
    }
    // Saved: the system data's image holds the unlock (the file is written from it).
    GameOptionsRecord saved;
    CopyImageToOptions(saved);
    EXPECT_EQ(saved.IsSpecialPersonUnlocked(1160), 1);
    force->SetPlayer(false);
    InstallScriptedUiPort();
    GetGameOptions() = GameOptionsRecord();
    ResetSystemDataImage();
    SetSaveFolderOverride(nullptr);
    std::filesystem::remove_all(folder);
}

TEST_F(ForceCommandsTest, MoveAndSummonChecksFollowTheRoutesAndTheCorps)
{
    EXPECT_EQ(CheckIdouAvailable(1), 1); // two officers, cities 0 and 2 reachable
    EXPECT_EQ(CheckIdouAvailable(3), 0) << "force B's city has no way out";
    // City 2 holds only corps 1's commander; every reachable city is corps 0's.
    EXPECT_EQ(CheckIdouAvailable(2), 0);
    EXPECT_EQ(std::string(GetIdouReason()->text), MessageTextOf(10226));
    int ids[16];
    EXPECT_EQ(CollectSummonable(2, 1, ids), 0) << "another corps' commander is never offered";
    EXPECT_EQ(CollectSummonable(0, 1, ids), 1) << "the ruler commands corps 0 itself";
    EXPECT_EQ(CheckYobiyoseAvailable(1), 1);
}

TEST_F(ForceCommandsTest, SummonedOfficersTravelForTheirOwnCitysTurns)
{
    YobiyoseRequest request;
    request.officers[0] = 2;
    request.officers[1] = 1;
    request.count = 2;
    request.targetCity = 0;
    IssueYobiyose(request);
    ASSERT_NE(GetPerson(2)->GetActionUnit(), nullptr);
    ASSERT_NE(GetPerson(1)->GetActionUnit(), nullptr);
    EXPECT_EQ(GetPerson(2)->GetActionUnit()->GetMonthsRemaining(), GetCommandTurns(0, 1));
    EXPECT_EQ(GetPerson(1)->GetActionUnit()->GetMonthsRemaining(), GetCommandTurns(0, 2));
}

// Summoned officers are spoken for by a corps commander, else a city governor, else the higher
// grade, else the lower id; the order of the list does not count.
TEST_F(ForceCommandsTest, TheSummonsSpokesmanIsChosenByCommandGovernorshipAndGrade)
{
    GetCity(1)->SetGovernor(-1);
    GetPerson(2)->SetGrade(1);
    GetPerson(3)->SetGrade(2);
    struct Case {
        std::vector<int> officers;
        int spokesman;
    };
    const Case cases[] = {
        {{2, 3}, 3},       // the higher grade
        {{3, 2}, 3},       // whatever the order
        {{3, 1}, 1},       // corps 1's commander before any grade
        {{2, 1600, 3}, 3}, // an id naming nobody is passed over
        {{1600}, -1},      {{}, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PickLeadingOfficer(c.officers.data(), int(c.officers.size())), c.spokesman) << c.officers.size();
    }
    GetPerson(3)->SetGrade(1);
    const int equal[2] = {3, 2};
    EXPECT_EQ(PickLeadingOfficer(equal, 2), 2) << "the same grade: the lower id";
    GetCity(1)->SetGovernor(3);
    EXPECT_EQ(PickLeadingOfficer(equal, 2), 3) << "a governor before the same grade";
}

TEST_F(ForceCommandsTest, ACityHoldingOnlyCatapultsOffersTheTransport)
{
    GetCity(1)->SetTroops(0);
    GetCity(1)->SetRams(0);
    GetCity(1)->SetCatapults(0);
    EXPECT_EQ(CheckYusouAvailable(1), 0);
    EXPECT_EQ(std::string(GetYusouReason()->text), MessageTextOf(10424));
    GetCity(1)->SetCatapults(2);
    EXPECT_EQ(CheckYusouAvailable(1), 1);
    EXPECT_EQ(CalcTransportFood(0, 1, 2), 0) << "weapons alone cost no food";
}

TEST_F(ForceCommandsTest, AnUpgradeIsRefusedWithoutTheGoldAndWithEachReason)
{
    constexpr int kSlot = kHouseSlotsPerCity; // city 1, corps 0
    CHouse* house = GetHouse(kSlot);
    EXPECT_EQ(CheckHouseUpgrade(kSlot), 0);
    EXPECT_EQ(std::string(GetHouseUpgradeReason()->text), MessageTextOf(10196));
    GetHouseDesign(0)->SetName("市場");
    GetHouseDesign(1)->SetName("市場");
    GetHouseDesign(1)->SetCost(500);
    house->SetDesign(0);
    house->SetState(0);
    EXPECT_EQ(CheckHouseUpgrade(kSlot), 0);
    EXPECT_EQ(std::string(GetHouseUpgradeReason()->text), MessageTextOf(10191));
    house->SetState(1);
    GetDistrict(0)->SetGold(0);
    ASSERT_GT(house->GetUpgradeCost(), 0);
    EXPECT_EQ(CheckHouseUpgrade(kSlot), 0);
    EXPECT_EQ(std::string(GetHouseUpgradeReason()->text), MessageTextOf(10190));
    IssueHouseUpgrade(kSlot);
    EXPECT_EQ(house->GetMonthsRemaining(), 0) << "nothing is charged to a corps without the gold";
    GetDistrict(0)->SetGold(100'000);
    EXPECT_EQ(CheckHouseUpgrade(kSlot), 1);
    IssueHouseUpgrade(kSlot);
    EXPECT_GT(house->GetMonthsRemaining(), 0);
    EXPECT_EQ(GetDistrict(0)->GetGold(), 100'000 - house->GetUpgradeCost());
    EXPECT_EQ(CheckHouseUpgrade(kSlot), 0);
    EXPECT_EQ(std::string(GetHouseUpgradeReason()->text), MessageTextOf(10192));
}

class RankFixture : public ForceCommandsTest {
protected:
    void SetUp() override
    {
        ForceCommandsTest::SetUp();
        SetParam(292, 3);
        for (int r = 0; r < 4; ++r) {
            GetRank(r)->SetName("官");
            GetRank(r)->SetGrade(4 - r); // rank 0 is the highest
        }
        GetPerson(0)->SetRankField(0);
        for (int id : {2, 3}) {
            GetPerson(id)->SetLoyalty(60);
            GetPerson(id)->SetSalary(10);
        }
    }
};

TEST_F(RankFixture, LoyaltyMovesByTheLevelsGainedOnlyForSalariedOfficers)
{
    struct Case {
        int newRank, oldRank, officer, unconditional, change;
    };
    const Case cases[] = {
        {1, -1, 2, 0, 9},  // level 3 from none: 3 x 3
        {3, 1, 2, 0, -6},  // level 1 from level 3
        {-1, 3, 2, 0, -3}, // dismissed from level 1
        {1, -1, 0, 0, 0},  // the ruler draws no salary
        {1, -1, 0, 1, 9},  // unless unconditional
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CalcRankLoyaltyChange(c.newRank, c.oldRank, c.officer, c.unconditional), c.change)
            << c.newRank << " from " << c.oldRank << " for " << c.officer;
    }
}

TEST_F(RankFixture, IssuedRanksMoveLoyaltyAndSkipIdsThatNameNobody)
{
    EXPECT_EQ(CheckKanshakuAvailable(0), 1);
    RankChangeList list;
    list.persons[0] = 2;
    list.ranks[0] = 1;
    list.persons[1] = 1400; // nobody
    list.ranks[1] = 2;
    list.persons[2] = 3;
    list.ranks[2] = 3;
    list.count = 3;
    IssueKanshaku(&list);
    EXPECT_EQ(GetPerson(2)->GetRankIndex(), 1);
    EXPECT_EQ(GetPerson(2)->GetLoyaltyField(), 69);
    EXPECT_EQ(GetPerson(3)->GetRankIndex(), 3);
    EXPECT_EQ(GetPerson(3)->GetLoyaltyField(), 63);
}

TEST_F(RankFixture, ARulerWithoutRankGrantsNothing)
{
    GetPerson(0)->SetRankField(-1);
    EXPECT_EQ(CheckKanshakuAvailable(0), 0);
    EXPECT_EQ(std::string(GetKanshakuReason()->text), MessageTextOf(10515));
}

TEST_F(ForceCommandsTest, OrganisationMovesACityAndMergesACorps)
{
    EXPECT_EQ(CheckHenseiAvailable(3), 0);
    EXPECT_EQ(std::string(GetHenseiReason()->text), MessageTextOf(10831));
    ASSERT_EQ(CheckHenseiAvailable(0), 1);
    OrganisationBlock block;
    ASSERT_EQ(FillOrganisationBlock(0, &block), 1);
    EXPECT_EQ(IsOrganisationChanged(block), 0);
    // The ruler's own city never moves; city 2 is corps 1's commander city: the corps merges.
    block.selectedSlot = 1;
    MoveCityToSelectedSlot(&block, 0);
    EXPECT_EQ(IsOrganisationChanged(block), 0);
    block.selectedSlot = 0;
    MoveCityToSelectedSlot(&block, 2);
    EXPECT_EQ(IsOrganisationChanged(block), 1);
    EXPECT_EQ(block.corps[1], -1);
    ApplyOrganisation(block);
    EXPECT_EQ(GetCity(2)->GetDistrictIndex(), 0);
    EXPECT_EQ(GetForce(kPlayer)->GetDistrictCount(), 1);
}

TEST_F(ForceCommandsTest, OrganisationSkipsAVanishedCityAndStillRebuildsTheCorpsList)
{
    OrganisationBlock block;
    ASSERT_EQ(FillOrganisationBlock(0, &block), 1);
    block.selectedSlot = 1;
    MoveCityToSelectedSlot(&block, 1);
    block.cities[7] = {0, 1}; // a city that is no city of the force any more
    GetForce(kPlayer)->ClearDistricts();
    ApplyOrganisation(block);
    EXPECT_EQ(GetCity(1)->GetDistrictIndex(), 1);
    EXPECT_EQ(GetForce(kPlayer)->GetDistrictCount(), 2);
}

TEST_F(ForceCommandsTest, AfterTheOrganisationACorpsTargetOutOfItsReachIsDropped)
{
    GetForce(kPlayer)->SetPlayer(true); // only the player's delegated corps are checked
    GetDistrict(1)->SetAttackPolicy(1);
    GetDistrict(1)->SetAttackTarget(0); // the force's own city: no conquest target
    OrganisationBlock block;
    ASSERT_EQ(FillOrganisationBlock(0, &block), 1);
    block.selectedSlot = 1;
    MoveCityToSelectedSlot(&block, 1);
    ApplyOrganisation(block);
    EXPECT_EQ(GetCity(1)->GetDistrictIndex(), 1);
    EXPECT_EQ(GetDistrict(1)->GetAttackPolicy(), 2);
    EXPECT_EQ(GetDistrict(1)->GetAttackTarget(), -1);
}

TEST_F(ForceCommandsTest, NewCorpsChecksAndAFullCorpsTable)
{
    EXPECT_EQ(CheckNewCorpsAvailable(kPlayer), 1); // city 1 has no commander as governor
    EXPECT_EQ(CheckCorpsSettingsAvailable(fixture::kForceB), 0);
    EXPECT_EQ(std::string(GetCorpsSettingsReason()->text), MessageTextOf(10835));
    const int scratch = TakeScratchCorps(kPlayer);
    ASSERT_GE(scratch, 4);
    EXPECT_EQ(GetDistrict(scratch)->GetForceIndex(), kPlayer);
    EXPECT_EQ(GetDistrict(scratch)->GetTransportPolicy(), 2);
    EXPECT_EQ(GetDistrict(scratch)->GetSettingFlag(7), 1);
    for (int d = 0; d < kDistrictCount; ++d) {
        if (GetDistrict(d)->GetForceIndex() == -1) {
            GetDistrict(d)->SetForce(5);
        }
    }
    EXPECT_EQ(TakeScratchCorps(kPlayer), -1);
}

class RewardFixture : public ForceCommandsTest {
protected:
    void SetUp() override
    {
        ForceCommandsTest::SetUp();
        SetParam(291, 10); // salaries come to something: an officer not of the ruler's kin draws one
        SetParam(293, 1000);
    }
    static void MakeItem(int index, int value, int holder, int force)
    {
        CItem* item = GetItem(index);
        item->SetName("宝剣");
        item->SetValue(value);
        item->SetHolder(holder);
        item->SetOwnerForce(force);
        item->SetState(1);
    }
};

TEST_F(RewardFixture, TheCheckNeedsStoreItemsAndOfficersOrHeldItems)
{
    EXPECT_EQ(CheckHoubiAvailable(0), 0);
    EXPECT_EQ(std::string(GetHoubiReason()->text), MessageTextOf(10501));
    MakeItem(0, 5, -1, -1); // lying somewhere: it holds the check up in no way
    EXPECT_EQ(CheckHoubiAvailable(0), 0);
    MakeItem(1, 3, 2, -1); // held by an officer: something to take back
    EXPECT_EQ(CheckHoubiAvailable(0), 1);
}

TEST_F(RewardFixture, ConfiscationCostsFivePerItemAndItsValue)
{
    MakeItem(0, 3, 2, -1);
    MakeItem(1, 4, 2, -1);
    GetPerson(2)->SetLoyalty(80);
    HoubiOrder order;
    order.recipient = 2;
    order.confiscated[0] = 0;
    order.confiscated[1] = 1;
    order.confiscatedCount = 2;
    order.force = kPlayer;
    PreviewHoubi(&order);
    EXPECT_EQ(order.loyaltyChange, -17);
    CarryOutHoubi(order);
    EXPECT_EQ(GetPerson(2)->GetLoyaltyField(), 63);
    EXPECT_EQ(GetItem(0)->GetHolderId(), -1);
    EXPECT_EQ(GetItem(0)->GetOwnerForce(), kPlayer);
}

TEST_F(RewardFixture, LoyaltyIsStoredUpTo255AndTheRulerGainsNone)
{
    MakeItem(0, 20, -1, kPlayer);
    MakeItem(1, 20, -1, kPlayer);
    GetPerson(2)->SetLoyalty(250);
    HoubiOrder order;
    order.recipient = 2;
    order.granted[0] = 0;
    order.grantedCount = 1;
    PreviewHoubi(&order);
    CarryOutHoubi(order);
    EXPECT_EQ(GetPerson(2)->GetLoyaltyField(), 255);
    EXPECT_EQ(GetItem(0)->GetHolderId(), 2);

    HoubiOrder ruler;
    ruler.recipient = 0;
    ruler.granted[0] = 1;
    ruler.grantedCount = 1;
    PreviewHoubi(&ruler);
    EXPECT_EQ(ruler.loyaltyChange, 0);
    EXPECT_EQ(ruler.gain, 20);

    // Drawing a salary is his deserved salary's doing, not his post's: with a ceiling of 0 nobody
    // draws one, and the grant moves no loyalty while its gain still picks the message.
    SetParam(293, 0);
    PreviewHoubi(&order);
    EXPECT_EQ(order.loyaltyChange, 0);
    EXPECT_EQ(order.gain, 20);
}

TEST_F(RewardFixture, ThePreviewCountsOnlyTheBestBonusOfWhatHeWouldHold)
{
    // Person 2 holds a war item (+3); the store has a better one (+7) and an intelligence one (+4).
    struct Bonus {
        int item, kind, bonus, holder, force;
    };
    for (const Bonus& b : {Bonus{0, 1, 3, 2, -1}, Bonus{1, 1, 7, -1, kPlayer}, Bonus{2, 2, 4, -1, kPlayer}}) {
        MakeItem(b.item, 1, b.holder, b.force);
        GetItem(b.item)->SetAbilityKind(b.kind);
        GetItem(b.item)->SetBonusValue(b.bonus);
    }
    const int war = GetPerson(2)->GetAbility(1);
    const int intelligence = GetPerson(2)->GetAbility(2);
    struct Case {
        std::vector<int> granted, confiscated;
        int war, intelligence;
    };
    const Case cases[] = {
        {{}, {}, war, intelligence},
        {{1}, {}, war + 4, intelligence},         // the better item replaces the bonus, not adds to it
        {{}, {0}, war - 3, intelligence},         // taking his only war item leaves the base value
        {{1, 2}, {0}, war + 4, intelligence + 4}, // both marked lists at once
    };
    for (const Case& c : cases) {
        HoubiOrder order;
        order.recipient = 2;
        std::copy(c.granted.begin(), c.granted.end(), order.granted);
        order.grantedCount = int(c.granted.size());
        std::copy(c.confiscated.begin(), c.confiscated.end(), order.confiscated);
        order.confiscatedCount = int(c.confiscated.size());
        int before = -1;
        EXPECT_EQ(PreviewHoubiAbility(order, 1, &before), c.war);
        EXPECT_EQ(before, war);
        EXPECT_EQ(PreviewHoubiAbility(order, 2, nullptr), c.intelligence);
    }
    HoubiOrder nobody;
    EXPECT_EQ(PreviewHoubiAbility(nobody, 1, nullptr), -1);
}

} // namespace

namespace {

// Under the loyalty strategy a scheme gathers points against the officers its schemers reach and
// does nothing else that turn; the loyalty falls once, at the end of the work phase.
TEST_F(ForceCommandsTest, UnderTheLoyaltyStrategyASchemeWearsDownNeighboursLoyaltyInsteadOfWalls)
{
    SetParam(65, 30);
    SetParam(390, 100);
    SetParam(10, 50);
    GetHisakuTable()->SetCount(20);
    const int slot = 2 * kHouseSlotsPerCity; // city 2's first slot
    CHouseDesign* design = GetHouseDesign(5);
    design->SetKind(4);
    design->SetAbilityKind(2);
    CHouse* office = GetHouse(slot);
    office->SetDesign(5);
    office->SetState(1);
    CPerson* schemer = GetPerson(1); // in city 2, next to force B's city 3
    schemer->SetSkill(1, 18);        // a saboteur as well
    schemer->SetWorkHouseIndex(slot);
    CPerson* victim = GetPerson(11); // serves force B in city 3
    ASSERT_FALSE(victim->IsRuler());
    victim->SetSenseOfDuty(1);
    CCity* target = GetCity(3);
    target->SetPassDefense(600);
    const int members[5] = {1, -1, -1, -1, -1};
    CActionUnit* record = TakeFreeActionUnit();
    record->FillWithFacility(4, members, 1, 2, -1, 0, false, 0, 0, 0, false, slot, 0, -1);
    RebuildWorldLinks();
    ASSERT_EQ(office->GetPostedPerson(), schemer);
    const int rating = RateOfficerAtOwnFacility(1);
    const int level = office->GetLevel();
    struct Case {
        int strategy;
        bool strengthened;
        int extra;
    };
    for (const Case& c : {Case{1, false, 0}, Case{1, true, 30}, Case{2, false, -1}}) {
        victim->SetLoyalty(90);
        target->SetPassDefense(600);
        GetForce(kPlayer)->SetActiveHisaku(c.strategy, 3, c.strengthened);
        Work(kPlayer);
        const CResult* result = GetResultTable()->GetResult(slot);
        if (c.extra < 0) {
            EXPECT_EQ(victim->GetLoyaltyField(), 90) << "no loyalty scheme without its strategy";
            EXPECT_LT(target->GetPassDefense(), 600) << "the saboteur goes to work instead";
            continue;
        }
        const int points = c.extra + rating + level * 20 - 20;
        EXPECT_EQ(victim->GetLoyaltyField(), 90 - std::clamp(points / 30, 1, 10)) << c.strengthened;
        EXPECT_EQ(target->GetPassDefense(), 600) << "the loyalty scheme stands alone";
        EXPECT_EQ(result->GetOutcome(), 4);
        EXPECT_EQ(result->GetValue(), 1) << "the active strategy";
        EXPECT_FALSE(record->IsFree());
    }
}

TEST_F(ForceCommandsTest, SabotageWearsHostileDefencesDownButNeverBelowOne)
{
    SetParam(390, 100);
    SetParam(10, 50);
    CPerson* schemer = GetPerson(1); // in city 2, next to force B's city 3
    schemer->SetSkill(1, 18);
    CCity* target = GetCity(3);
    target->SetPassDefense(1);
    for (int g = 0; g < 3; ++g) {
        target->SetGateDefense(g, 800);
    }
    CActionUnit* record = Record(4, 1, 1, 2, -1, 0);
    for (int turn = 0; turn < 5; ++turn) {
        Work(kPlayer);
        EXPECT_FALSE(record->IsFree()) << "a scheme goes on until the officer is reposted";
    }
    EXPECT_EQ(target->GetPassDefense(), 1);
    for (int g = 0; g < 3; ++g) {
        EXPECT_GE(target->GetGateDefense(g), 1);
        EXPECT_LE(target->GetGateDefense(g), 800);
    }
}

} // namespace

namespace {

class SearchFixture : public ForceCommandsTest {
protected:
    void SetUp() override
    {
        ForceCommandsTest::SetUp();
        GetPerson(fixture::kFreePerson)->SetStatusField(kStatusDead); // nobody to meet around city 1
        RebuildWorldLinks();
        CHouse* office = GetHouse(kOffice);
        office->SetDesign(0);
        office->SetState(1);
    }

    static CActionUnit* Post(int type, int person, int target)
    {
        CActionUnit* record = TakeFreeActionUnit();
        const int members[5] = {person, -1, -1, -1, -1};
        record->FillWithFacility(type, members, 0, 1, target, 0, false, 0, 0, 0, false, kOffice, 0, -1);
        return record;
    }

    static int Grade() { return GetResultTable()->GetResult(kOffice)->GetOutcome(); }

    static constexpr int kOffice = kHouseSlotsPerCity; // city 1's first slot
};

TEST_F(SearchFixture, ASearcherWithoutTheFinderSkillLeavesLyingItemsButGradesThemTwo)
{
    CActionUnit* record = Post(7, 2, -1);
    Work(kPlayer);
    EXPECT_EQ(Grade(), 3) << "nothing seen, nothing lying";
    CItem* item = GetItem(0);
    item->SetName("古鏡");
    item->SetValue(30);
    item->SetState(0);
    item->SetCityIndex(1);
    Work(kPlayer);
    EXPECT_EQ(Grade(), 2);
    EXPECT_EQ(item->GetOwnerForce(), -1) << "never found without the skill";
    EXPECT_FALSE(record->IsFree()) << "the search goes on every turn";
}

TEST_F(SearchFixture, ARecruitmentAimedAtSomeoneOutOfReachDropsHisName)
{
    CActionUnit* record = Post(8, 2, 20); // force C's ruler, far away
    Work(kPlayer);
    EXPECT_EQ(Grade(), 7);
    EXPECT_EQ(record->GetTarget(), -1);
    EXPECT_FALSE(record->IsFree());
}

// A search of the player's ruler's corps that meets nobody and finds nothing lying brings back the
// talk of every city it covered, once until the year turns.
TEST_F(SearchFixture, AFruitlessSearchMarksTheCitiesItCoveredOnceAYear)
{
    GetForce(kPlayer)->SetPlayer(true);
    ASSERT_TRUE(GetDistrict(0)->IsPlayerRulerDistrict());
    CPerson* searcher = GetPerson(2);
    searcher->SetBaseLeadership(100);
    searcher->SetBaseWarPower(100);
    searcher->SetBaseIntelligence(100);
    searcher->SetBasePolitics(100);
    searcher->SetWorkHouseIndex(kOffice);
    GetHouseDesign(0)->SetAbilityKind(2); // the office goes by intelligence
    ASSERT_EQ(RateOfficerAtOwnFacility(2), 100);
    ASSERT_LT(SeededRandom(99, 0, 0, 0, 0), 90) << "the fixture's draw: the rumour of a rating of 100";
    int covered[7];
    const int count = CollectCityWithOwnNeighbours(1, covered, 1);
    ASSERT_GT(count, 1);
    const auto marked = [&] {
        int n = 0;
        for (int c = 0; c < kCityCount; ++c) {
            n += IsCityNoticedThisTurn(c) ? 1 : 0;
        }
        return n;
    };
    GetGameData()->SetStartMonthIndex(3);
    CActionUnit* record = Post(7, 2, -1);
    Work(kPlayer);
    EXPECT_EQ(marked(), count) << "city 1 and its own and unowned neighbours";
    for (int k = 0; k < count; ++k) {
        EXPECT_TRUE(IsCityNoticedThisTurn(covered[k])) << covered[k];
    }
    EXPECT_TRUE(record->GetSecondFlag());
    ClearCityTurnNotices();
    EXPECT_EQ(marked(), 0);
    Work(kPlayer);
    EXPECT_EQ(marked(), 0) << "once a year";
    GetGameData()->SetStartMonthIndex(0); // the year turns
    Work(kPlayer);
    EXPECT_EQ(marked(), count);

    // Something lying in the city, or another corps' search, brings no talk.
    ClearCityTurnNotices();
    record->Release();
    CItem* item = GetItem(0);
    item->SetName("古鏡");
    item->SetState(0);
    item->SetCityIndex(1);
    Post(7, 2, -1);
    Work(kPlayer);
    EXPECT_EQ(marked(), 0) << "an item lies in the city";
    GetForce(kPlayer)->SetPlayer(false);
    item->SetCityIndex(-1);
    Work(kPlayer);
    EXPECT_EQ(marked(), 0) << "not the player's corps";
}

TEST_F(SearchFixture, ASearchWhoseOfficeWasTakenDownSendsItsOfficerBack)
{
    CActionUnit* record = Post(7, 2, -1);
    GetHouse(kOffice)->SetPostedPersonId(-1);
    GetPerson(2)->SetWorkHouseIndex(-1);
    Work(kPlayer);
    EXPECT_TRUE(record->IsFree());
    EXPECT_EQ(GetPerson(2)->GetLocation(), 1);
}

} // namespace

namespace {

// Never destroyed: the voice files open through the engine's files, which live in it.
alignas(64) uint8_t s_engineBlock[96u << 20];

// The narrator's news of other corps, heard on the voice channels of the default data's sound set.
class NarratorNewsTest : public ForceCommandsTest {
protected:
    void SetUp() override
    {
        ForceCommandsTest::SetUp();
        if (ovgl::GetSystem() == nullptr) {
            ASSERT_NE(ovgl::CreateSystem(s_engineBlock, sizeof(s_engineBlock), &ovgl::kEngineSystemConfig), nullptr);
        }
        SetSoundDataFolder(QV_DATA_DIR);
        ShutdownSoundManager();
        ASSERT_NE(InitSoundManager(), nullptr);
        GetForce(kPlayer)->SetPlayer(true); // the player hears the news; nothing here waits for him
        SetParam(297, 100);                 // corps that can afford a newcomer
        for (CDistrict* d : {GetDistrict(2), GetDistrict(3)}) {
            d->SetGold(100000);
        }
    }
    void TearDown() override
    {
        ShutdownSoundManager();
        SetSoundDataFolder(nullptr);
        ForceCommandsTest::TearDown();
    }
    // The voice lines last put on the two voice channels.
    static std::vector<int> Voices()
    {
        return {GetSoundManager()->GetChannelSoundId(10), GetSoundManager()->GetChannelSoundId(11)};
    }
    static bool Heard(int id)
    {
        const std::vector<int> v = Voices();
        return std::find(v.begin(), v.end(), id) != v.end();
    }
    // A searcher of force C posted at city 4's first facility, able enough to meet anyone around.
    static CActionUnit* PostForceCSearcher()
    {
        constexpr int kSlot = 4 * kHouseSlotsPerCity;
        CHouse* office = GetHouse(kSlot);
        office->SetDesign(0);
        office->SetState(1);
        office->SetPostedPersonId(20);
        CPerson* searcher = GetPerson(20);
        searcher->SetWorkHouseIndex(kSlot);
        searcher->SetBaseLeadership(100);
        searcher->SetBaseWarPower(100);
        searcher->SetBaseIntelligence(100);
        searcher->SetBasePolitics(100);
        CActionUnit* record = TakeFreeActionUnit();
        const int members[5] = {20, -1, -1, -1, -1};
        record->FillWithFacility(7, members, 3, 4, -1, 0, false, 0, 0, 0, false, kSlot, 0, -1);
        return record;
    }
};

TEST_F(NarratorNewsTest, AnotherForceLuringOneOfOursIsToldByTheNarrator)
{
    CActionUnit* record = TakeFreeActionUnit();
    const int members[5] = {10, -1, -1, -1, -1};
    record->FillWithFacility(8, members, 2, 3, -1, 0, false, 0, 0, 0, false, 3 * kHouseSlotsPerCity, 0, -1);
    GetPerson(10)->SetWorkHouseIndex(3 * kHouseSlotsPerCity);
    GetHouse(3 * kHouseSlotsPerCity)->SetDesign(0);
    CItem* item = GetItem(0); // force B's corps wants an officer who holds a treasure
    item->SetName("古鏡");
    item->SetValue(30);
    item->SetState(0);
    TransferItem(0, -1, 2, 0);
    const int candidates[1] = {2};
    int person = -1;
    ASSERT_EQ(RecruitPerson(record, 1, candidates, -1, &person), 1);
    EXPECT_EQ(person, 2);
    EXPECT_EQ(GetPerson(2)->GetForceIndex(), fixture::kForceB);
    EXPECT_TRUE(Heard(GetNarratorVoiceId(50)));
}

// A person met whom the searching corps does not want refuses the force, and the search still
// counts him as met, so it looks for no gold or items this turn.
TEST_F(NarratorNewsTest, APersonMetButNotWantedIsStillMet)
{
    SetParam(296, 100'000'000); // no corps can afford a newcomer
    GetForce(kPlayer)->SetPlayer(false);
    CActionUnit* record = PostForceCSearcher();
    int joined = 0, seen = 0, found = -1;
    EXPECT_EQ(FindPersonToRecruit(record, &joined, &seen, &found), 1);
    EXPECT_EQ(joined, 0);
    EXPECT_EQ(found, fixture::kFreePerson);
    EXPECT_EQ(GetPerson(fixture::kFreePerson)->GetRefusedForce(), fixture::kForceC);
    EXPECT_NE(GetPerson(fixture::kFreePerson)->GetForceIndex(), fixture::kForceC);
}

// A hostile neighbour's development of a strategy that reaches other forces is told by the narrator;
// one that stays at home is only a rumour.
TEST_F(NarratorNewsTest, AHostileNeighboursDevelopmentIsWarnedOfByTheNarrator)
{
    GetHisakuTable()->SetCount(20);
    for (int h : {1, 3}) {
        GetHisakuTable()->GetHisaku(h)->SetName("奇策");
    }
    for (const auto& [hisaku, heard] : {std::pair{1, true}, std::pair{3, false}}) {
        ShutdownSoundManager();
        ASSERT_NE(InitSoundManager(), nullptr);
        HisakuKaihatsuOrder order;
        order.hisaku = hisaku;
        order.developers[0] = 10;
        order.count = 1;
        order.months = 3;
        order.city = 3;
        ASSERT_EQ(IssueHisakuKaihatsu(order), 1) << hisaku;
        EXPECT_EQ(Heard(GetNarratorVoiceId(48)), heard) << hisaku;
    }
}

TEST_F(NarratorNewsTest, ANotablePersonMetByAnotherForcesSearchIsToldByTheNarrator)
{
    struct Case {
        const char* what;
        int maxAbility; // 90 or more: notable
        bool playerExists;
        bool heard;
    };
    const Case cases[] = {
        {"a notable person", 95, true, true},
        {"an ordinary person", 70, true, false},
        {"no player to tell", 95, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        GetForce(kPlayer)->SetPlayer(c.playerExists);
        CPerson* free = GetPerson(fixture::kFreePerson);
        free->SetBaseLeadership(c.maxAbility);
        CActionUnit* record = PostForceCSearcher();
        int joined = 0, seen = 0, found = -1;
        const int met = FindPersonToRecruit(record, &joined, &seen, &found);
        ASSERT_EQ(met, 1);
        EXPECT_EQ(found, fixture::kFreePerson);
        EXPECT_EQ(Heard(GetNarratorVoiceId(52)), c.heard) << joined;
    }
}

} // namespace
