#include "world/rules/world_rules.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "world/game_data.h"
#include "world/random.h"
#include "world/rules/city_capture.h"
#include "world/rules/city_distance.h"
#include "world/rules/command_rules.h"
#include "world/rules/force_end.h"
#include "world/rules/hisaku_staffing.h"
#include "world/rules/items_growth.h"
#include "world/rules/negotiation.h"
#include "world/rules/person_status.h"
#include "world/rules/recruitment.h"
#include "world/rules/rule_notice.h"
#include "world/rules/succession.h"
#include "world/tests/world_fixture.h"
#include "world/value_text.h"
#include "world/world_hooks.h"
#include "world/world_links.h"

namespace {

std::vector<int> s_notices;
std::vector<int> s_sounds;

void RecordSound(int se)
{
    s_sounds.push_back(se);
}

void RecordNotice(const WorldNotice& notice)
{
    s_notices.push_back(notice.messageId);
}

// The game's side of leaving the strategy loop, as the rules ask for it.
enum Leave { kLeaveNone, kLeaveReturnToTitle, kLeaveGameEnd };
struct LeaveRecord {
    int leave = kLeaveNone;
    int code = 0;
} s_leave;

void InstallRecordingHooks()
{
    WorldHooks& hooks = GetWorldHooks();
    hooks.showNotice = RecordNotice;
    hooks.playSe = RecordSound;
    hooks.isLeavingGame = [] { return s_leave.leave != kLeaveNone; };
    hooks.requestReturnToTitle = [] { s_leave.leave = kLeaveReturnToTitle; };
    hooks.requestGameEnd = [](int code, int) { s_leave = {kLeaveGameEnd, code}; };
}

bool Has(const std::vector<int>& list, int value)
{
    for (int v : list) {
        if (v == value) {
            return true;
        }
    }
    return false;
}

class WorldRulesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetWorldHooks();
        InstallWorldRules();
        GetWorldHooks().readDistResource = [](uint8_t*, int) { return 0; };
        s_leave = {};
        BuildSmallWorld();
        s_notices.clear();
        s_sounds.clear();
        InstallRecordingHooks();
    }
    void TearDown() override
    {
        GetWorldHooks().readDistResource = WorldHooks().readDistResource;
        ResetWorldHooks();
        GetWorldHooks().getKinshipDegree = WorldHooks().getKinshipDegree;
        GetWorldHooks().loadCityDistances = WorldHooks().loadCityDistances;
        GetWorldHooks().refreshCityHops = WorldHooks().refreshCityHops;
    }
    static bool InList(int city, int list, int person) { return GetCity(city)->IsInPersonList(list, person); }
};

// ---- Person status -------------------------------------------------------------------------

struct StatusCase {
    const char* name;
    int person, newStatus, location;
    int wantStatus, wantLocation;
    int wantCity, wantList; // the list he must be in afterwards (-1: in none of that city)
    int leftCity, leftList; // a list he must have left (-1: none)
};

TEST_F(WorldRulesTest, StatusTransitionsKeepTheCityListsInStep)
{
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
    RefreshCityGovernor(1);
    EXPECT_EQ(GetCity(1)->GetGovernorId(), -1);
}

TEST_F(WorldRulesTest, ItemsFollowTheStatusOfTheirHolder)
{
    CItem* item = GetItem(7);
    CRecordView(item->GetRecord()).SetWord(1, 1);
    item->SetHolder(30);
    item->SetState(0);
    ChangePersonStatus(30, kStatusServing, 5, 1);
    EXPECT_EQ(item->GetState(), 1);
    ChangePersonStatus(30, kStatusUndiscovered, -1, 1);
    EXPECT_EQ(item->GetState(), 0);
}

TEST_F(WorldRulesTest, RulerPlacedInAnotherDistrictTakesItsCommand)
{
    MovePersonToCity(0, 2);
    EXPECT_EQ(GetLivingPersonCityIndex(0), 2);
    EXPECT_EQ(GetCity(2)->GetDistrictIndex(), 0);
    EXPECT_EQ(GetCity(2)->GetGovernorId(), 0);
}

TEST_F(WorldRulesTest, DeadPersonHasNoLivingCityAndTheEmperorIsReplaced)
{
    GetPerson(30)->SetStatusField(kStatusDead);
    EXPECT_EQ(GetLivingPersonCityIndex(30), -1);
    ReplaceEmperor(40);
    EXPECT_EQ(GetGameData()->GetEmperorId(), 40);
    EXPECT_EQ(GetPerson(40)->GetStatus(), kStatusEmperor);
    GetPerson(40)->SetLocation(3);
    EXPECT_EQ(GetEmperorCityIndex(), 3);
    ReplaceEmperor(-1);
    EXPECT_EQ(GetPerson(40)->GetStatus(), kStatusDead);
    EXPECT_EQ(GetEmperorCityIndex(), -1);
}

// ---- City changes hands --------------------------------------------------------------------

TEST_F(WorldRulesTest, OfficersFleeToTheBestRefugeOnMoveCommands)
{
    AssignCityToDistrict(2, 2, 1, 0, 0, nullptr);
    EXPECT_EQ(GetCity(2)->GetDistrictIndex(), 2);
    const CPerson* officer = GetPerson(1);
    EXPECT_EQ(officer->GetStatus(), kStatusServing);
    const CActionUnit* move = officer->GetActionUnit();
    ASSERT_NE(move, nullptr);
    EXPECT_EQ(move->GetType(), kActionReturn);
    EXPECT_EQ(move->GetCityIndex(), 1);
    EXPECT_EQ(move->GetTarget(), 1);
    EXPECT_EQ(move->GetMonthsRemaining(), 1);
    // District 1 lost its last city and was merged into the ruler's district.
    EXPECT_EQ(GetDistrict(1)->GetForceIndex(), -1);
    EXPECT_EQ(officer->GetDistrictIndex(), 0);
    EXPECT_TRUE(GetForce(0)->IsValid());
    EXPECT_TRUE(s_notices.empty());
}

TEST_F(WorldRulesTest, OfficersWithoutRefugeAreCapturedAndTheLastCityEndsTheForce)
{
    AssignCityToDistrict(4, 0, 1, 0, 0, nullptr);
    const CPerson* ruler = GetPerson(20);
    EXPECT_EQ(ruler->GetStatus(), kStatusCaptive);
    EXPECT_EQ(GetLivingPersonCityIndex(20), 4);
    EXPECT_TRUE(InList(4, kCityListCaptive, 20));
    EXPECT_FALSE(GetForce(2)->IsValid());
    EXPECT_EQ(GetDistrict(3)->GetForceIndex(), -1);
    EXPECT_EQ(ruler->GetDistrictIndex(), -1);
    EXPECT_TRUE(Has(s_notices, 5068));
    EXPECT_EQ(s_leave.leave, kLeaveNone);
}

TEST_F(WorldRulesTest, KeepPersonsMovesTheOfficersWithTheCity)
{
    AssignCityToDistrict(3, 0, 1, 1, 1, nullptr);
    for (int id : {10, 11}) {
        EXPECT_EQ(GetPerson(id)->GetStatus(), kStatusServing);
        EXPECT_EQ(GetPerson(id)->GetDistrictIndex(), 0);
        EXPECT_EQ(GetLivingPersonCityIndex(id), 3);
    }
    EXPECT_FALSE(GetForce(1)->IsValid());
}

TEST_F(WorldRulesTest, ACutOffCityLosesThreeTenthsOfItsTroops)
{
    struct Case {
        int troops, loss;
    } cases[] = {{10, 3}, {1, 1}, {0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.troops);
        BuildSmallWorld();
        s_notices.clear();
        GetCity(2)->SetTroops(c.troops);
        AssignCityToDistrict(1, 2, 1, 0, 0, nullptr);
        EXPECT_TRUE(GetCity(2)->IsIsolated());
        EXPECT_EQ(GetCity(2)->GetTroops(), c.troops - c.loss);
        EXPECT_TRUE(Has(s_notices, 5073));
        // The officers of the taken city fled to the ruler's city, the best refuge.
        EXPECT_EQ(GetPerson(2)->GetActionUnit()->GetCityIndex(), 0);
    }
}

TEST_F(WorldRulesTest, TakingTheEmperorsCityByKingdom36EndsHim)
{
    GetPerson(40)->SetStatusField(kStatusEmperor);
    GetPerson(40)->SetLocation(4);
    GetGameData()->Game().SetBits(66, 0, 12, 40);
    GetForce(0)->SetKingdom(36);
    AssignCityToDistrict(4, 0, 0, 0, 0, nullptr);
    EXPECT_EQ(GetGameData()->GetEmperorId(), -1);
    EXPECT_EQ(GetPerson(40)->GetStatus(), kStatusDead);
    EXPECT_TRUE(Has(s_notices, 5075));
    EXPECT_TRUE(Has(s_sounds, 13));
}

// ---- Districts and the end of forces -------------------------------------------------------

TEST_F(WorldRulesTest, MergingKeepsTheRulersDistrict)
{
    EXPECT_EQ(MergeDistricts(0, 1), 1);
    EXPECT_EQ(GetDistrict(0)->GetForceIndex(), 0);
    EXPECT_EQ(GetDistrict(1)->GetForceIndex(), -1);
    EXPECT_EQ(GetCity(2)->GetDistrictIndex(), 0);
    EXPECT_EQ(GetDistrict(0)->GetCityCount(), 3);
    EXPECT_EQ(GetDistrict(0)->GetGold(), 5000 + 5001);
    EXPECT_EQ(GetPerson(1)->GetDistrictIndex(), 0);
    // A force's only district has nothing to merge into.
    EXPECT_EQ(MergeDistricts(2, -1), 0);
    EXPECT_EQ(GetDistrict(2)->GetForceIndex(), 1);
}

TEST_F(WorldRulesTest, GameEndCodes)
{
    struct Case {
        const char* name;
        std::vector<int> destroyed;
        int code, leave;
    } cases[] = {
        {"player alone", {1, 2}, 0, kLeaveGameEnd},
        {"computer alone", {0, 2}, 1, kLeaveGameEnd},
        {"nobody", {0, 1, 2}, 2, kLeaveGameEnd},
        {"two left", {2}, 0, kLeaveNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s_leave = {};
        BuildSmallWorld();
        for (int f : c.destroyed) {
            GetForce(f)->SetRuler(-1);
            GetForce(f)->SetPlayer(false);
        }
        CheckGameEnd();
        EXPECT_EQ(s_leave.leave, c.leave);
        if (c.leave == kLeaveGameEnd) {
            EXPECT_EQ(s_leave.code, c.code);
        }
    }
}

TEST_F(WorldRulesTest, DestroyingThePlayersForceReturnsToTitleUnlessQuiet)
{
    for (int quiet : {0, 1}) {
        SCOPED_TRACE(quiet);
        s_leave = {};
        BuildSmallWorld();
        s_notices.clear();
        DestroyForceByEvent(0, 0);
        // The event destroys quietly.
        EXPECT_FALSE(GetForce(0)->IsValid());
        EXPECT_TRUE(s_notices.empty());
        EXPECT_EQ(s_leave.leave, kLeaveNone);
        s_leave = {};
        BuildSmallWorld();
        MergeDistricts(1, 0);
        std::vector<int> cities = {0, 1, 2};
        AbandonCities(cities.data(), 3);
        DissolveDistrict(0, quiet, nullptr);
        EXPECT_FALSE(GetForce(0)->IsValid());
        EXPECT_EQ(s_leave.leave == kLeaveReturnToTitle, quiet == 0);
    }
}

TEST_F(WorldRulesTest, AbandonedCityFreesOfficersSendsCaptivesHomeAndLosesStocks)
{
    GetPerson(20)->SetStatusField(kStatusCaptive);
    RebuildWorldLinks();
    ASSERT_TRUE(InList(4, kCityListCaptive, 20));
    ChangePersonStatus(20, kStatusCaptive, 1, 1);
    AbandonCity(1);
    for (int id : {2, 3}) {
        EXPECT_EQ(GetPerson(id)->GetStatus(), kStatusFree);
        EXPECT_EQ(GetPerson(id)->GetDistrictIndex(), -1);
        EXPECT_TRUE(InList(1, kCityListFree, id));
    }
    EXPECT_EQ(GetCity(1)->GetTroops(), 0);
    EXPECT_EQ(GetCity(1)->GetDistrictIndex(), -1);
    EXPECT_EQ(GetPerson(20)->GetStatus(), kStatusServing);
}

TEST_F(WorldRulesTest, AnIndependentForceRisesInACity)
{
    RaiseIndependentForce(1, 3, 5, 2000, 3000, 4000);
    const CForce* force = GetForce(5);
    EXPECT_EQ(force->GetRulerId(), 3);
    const CDistrict* d = GetCity(1)->GetDistrict();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->GetForceIndex(), 5);
    EXPECT_EQ(d->GetCommanderId(), 3);
    EXPECT_EQ(d->GetGold(), 2000);
    EXPECT_EQ(GetCity(1)->GetTroops(), 4000);
    EXPECT_EQ(GetPerson(3)->GetLoyaltyField(), 100);
    EXPECT_EQ(GetPerson(3)->GetForceIndex(), 5);
    // The other officer of the city went to his ruler.
    EXPECT_EQ(GetLivingPersonCityIndex(2), 0);
    EXPECT_EQ(GetForce(0)->GetImpression(5), 50);
    // City 2 is now cut off from the ruler of force 0.
    EXPECT_TRUE(GetCity(2)->IsIsolated());
}

// ---- Succession ----------------------------------------------------------------------------

TEST_F(WorldRulesTest, SuccessorChoiceOrder)
{
    // Ruler 10 of force 1 with members 11, 12, 13.
    FixturePerson(12, "白", "拾二", kStatusServing, 2, 3, 60);
    FixturePerson(13, "白", "拾三", kStatusServing, 2, 3, 95);
    RebuildWorldLinks();
    struct Case {
        const char* name;
        std::vector<int> ids;
        int prefer, want;
    } cases[] = {
        {"empty", {}, 0, -1},
        {"single", {12}, 0, 12},
        {"ruler wins", {11, 10, 12}, 0, 10},
        {"best leader with service", {11, 12, 13}, 0, 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ChooseSuccessor(c.ids.data(), int(c.ids.size()), c.prefer), c.want);
    }
    GetPerson(12)->SetFatherId(10);
    std::vector<int> ids = {11, 12, 13};
    EXPECT_EQ(ChooseSuccessor(ids.data(), 3, 0), 12);
    std::vector<int> ranked(kPersonCount);
    ASSERT_EQ(RankRulerSuccessors(1, -1, ranked.data()), 3);
    EXPECT_EQ(ranked[0], 12);
}

TEST_F(WorldRulesTest, ADeadRulerIsSucceededAndLosesHisLinks)
{
    GetPerson(11)->SetFatherId(10);
    GetPerson(11)->SetSpouseId(0, 10);
    KillPerson(10, -1, 0, 1);
    EXPECT_EQ(GetPerson(10)->GetStatus(), kStatusDead);
    EXPECT_EQ(GetForce(1)->GetRulerId(), 11);
    EXPECT_EQ(GetDistrict(2)->GetCommanderId(), 11);
    EXPECT_EQ(GetCity(3)->GetGovernorId(), 11);
    EXPECT_EQ(GetPerson(11)->GetSpouseId(0), -1);
    EXPECT_TRUE(Has(s_notices, 5065));
}

TEST_F(WorldRulesTest, ARulerWithoutMembersLeavesNoHeirAndNoSuccessionNotice)
{
    KillPerson(20, -1, 0, 1);
    EXPECT_EQ(GetPerson(20)->GetStatus(), kStatusDead);
    EXPECT_FALSE(Has(s_notices, 5065));
    EXPECT_FALSE(Has(s_notices, 5041));
}

TEST_F(WorldRulesTest, SwornBrotherhoodPassesToTheOldest)
{
    FixturePerson(4, "朱", "五", kStatusServing, 0, 1, 40);
    GetPerson(4)->SetSwornBrotherId(2);
    GetPerson(4)->SetBirthYear(150);
    PassOnSwornBrotherhood(2);
    EXPECT_EQ(GetPerson(3)->GetSwornBrotherId(), 4);
    EXPECT_EQ(GetPerson(4)->GetSwornBrotherId(), 4);
    // Two brothers: the survivor's brotherhood dissolves.
    BuildSmallWorld();
    PassOnSwornBrotherhood(2);
    EXPECT_EQ(GetPerson(3)->GetSwornBrotherId(), -1);
}

TEST_F(WorldRulesTest, KinshipDegrees)
{
    GetPerson(11)->SetSpouseId(1, 10);
    GetPerson(20)->SetBloodKinId(5);
    GetPerson(11)->SetBloodKinId(5);
    EXPECT_EQ(GetKinshipDegree(1, 0, 0), 4);
    EXPECT_EQ(GetKinshipDegree(10, 11, 0), 3);
    EXPECT_EQ(GetKinshipDegree(2, 3, 0), 2);
    EXPECT_EQ(GetKinshipDegree(20, 11, 0), 0); // other force
    EXPECT_EQ(GetKinshipDegree(20, 11, 1), 1);
}

TEST_F(WorldRulesTest, AJoiningOfficerGetsLoyaltyAndLosesHisRank)
{
    GetPerson(11)->SetRankField(5);
    GetPerson(11)->SetLoyalty(10);
    TransferPersonToDistrict(kStatusServing, 11, 0, 0, 1, 1, 1);
    EXPECT_EQ(GetPerson(11)->GetDistrictIndex(), 0);
    EXPECT_EQ(GetPerson(11)->GetRankIndex(), -1);
    EXPECT_GE(GetPerson(11)->GetLoyalty(), 75);
    EXPECT_EQ(GetPerson(11)->GetRefusedForce(), 1);
    EXPECT_TRUE(InList(0, kCityListServing, 11));
    EXPECT_FALSE(InList(3, kCityListServing, 11));
}

// ---- Negotiations --------------------------------------------------------------------------

TEST_F(WorldRulesTest, FameRatings)
{
    for (int f : {0, 1, 2}) {
        GetForce(f)->SetFameBase(500);
    }
    EXPECT_EQ(RateForceFame(0), 50);
    EXPECT_EQ(RateForceFame(7), 25);
    GetForce(1)->SetRuler(-1);
    GetForce(2)->SetRuler(-1);
    EXPECT_EQ(RateForceFame(0), 50);
}

TEST_F(WorldRulesTest, NegotiationChanceEdgesAndSeededRolls)
{
    EXPECT_EQ(CalcNegotiationChance(0, 2, 1, kNegoNone, 0, kNegoGold, 500, nullptr, nullptr), 100);
    EXPECT_EQ(CalcNegotiationChance(0, 2, 1, kNegoNone, 0, kNegoNone, 0, nullptr, nullptr), 0);
    const int first = RollNegotiationSuccess(0, 2, 1, kNegoCeaseFire, 0, kNegoGold, 1000, nullptr, nullptr, 9);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(RollNegotiationSuccess(0, 2, 1, kNegoCeaseFire, 0, kNegoGold, 1000, nullptr, nullptr, 9), first);
    }
}

TEST_F(WorldRulesTest, EnvoyAttempts)
{
    CPerson* envoy = GetPerson(2);
    envoy->SetBasePolitics(35);
    SetParam(373, 0);
    EXPECT_EQ(CalcNegotiationRounds(2), 4);
    envoy->SetSkill(1, 9);
    EXPECT_EQ(CalcNegotiationRounds(2), 5);
    envoy->SetBasePolitics(5);
    envoy->SetSkill(0, 9);
    SetParam(373, 3);
    EXPECT_EQ(CalcNegotiationRounds(2), 1);
}

TEST_F(WorldRulesTest, SurrenderAdviceToAnEqualFailsOnFameFirst)
{
    GetForce(0)->SetFameBase(800);
    GetForce(1)->SetFameBase(800);
    int reason = 0;
    EXPECT_EQ(CanAdviseSurrender(0, 1, &reason), 0);
    EXPECT_EQ(reason, 12);
}

TEST_F(WorldRulesTest, CeaseFireClosesARequestOnOurCityAndCostsTheAskedForceFame)
{
    SetParam(303, -50);
    GetForce(2)->SetRequestAddressee(1);
    GetForce(2)->SetRequestTarget(0);
    const int before = GetForce(1)->GetFame();
    ConcludeCeaseFire(6, 0, 1, 1);
    EXPECT_EQ(GetForce(0)->GetCeasefireMonths(1), 6);
    EXPECT_EQ(GetForce(1)->GetCeasefireMonths(0), 6);
    EXPECT_EQ(GetForce(2)->GetRequestAddressee(), -1);
    EXPECT_EQ(GetForce(1)->GetFame(), before - 50);
    EXPECT_TRUE(Has(s_notices, 10788));
    CancelCeaseFire(0, 1, 1);
    EXPECT_EQ(GetForce(0)->GetCeasefireMonths(1), 0);
}

TEST_F(WorldRulesTest, AnAllianceSendsTheCaptivesOfBothSidesHome)
{
    ChangePersonStatus(20, kStatusCaptive, 0, 1);
    ASSERT_TRUE(InList(0, kCityListCaptive, 20));
    GetForce(0)->SetCeasefireMonths(2, 5);
    ConcludeAlliance(12, 0, 2, 1);
    EXPECT_EQ(GetForce(2)->GetAllianceMonths(0), 12);
    EXPECT_EQ(GetForce(0)->GetCeasefireMonths(2), 0);
    EXPECT_EQ(GetPerson(20)->GetStatus(), kStatusServing);
    EXPECT_EQ(GetLivingPersonCityIndex(20), 4);
    EXPECT_FALSE(InList(0, kCityListCaptive, 20));
}

TEST_F(WorldRulesTest, OpeningRefusals)
{
    int reason = -1;
    EXPECT_EQ(CanOpenNegotiation(0, 1, 2, &reason), 1);
    EXPECT_EQ(reason, 0);
    GetPerson(10)->SetDislikedId(0, 2);
    EXPECT_EQ(CanOpenNegotiation(0, 1, 2, &reason), 0);
    EXPECT_EQ(reason, 15);
    GetPerson(10)->SetDislikedId(1, 0);
    EXPECT_EQ(CanOpenNegotiation(0, 1, 2, &reason), 0);
    EXPECT_EQ(reason, 1);
}

CHisaku* MakePlan(int index, int skillA, int skillB, int months);

struct GiftCase {
    const char* name;
    int kind, amount;
    int want; // with technique 16 at level 2 and parameter 355 at 100 (no scaling)
};

TEST_F(WorldRulesTest, AGiftIsPricedByWhatTheOtherSideCouldTake)
{
    // Force 1 (ruler 10, district 2) is priced against; force 0 proposes.
    GetDistrict(2)->SetGold(4000);
    GetDistrict(2)->SetFood(10000);
    GetCity(3)->SetTroops(20000);
    const int troops = GetDistrict(2)->GetTotalTroops(false);
    ASSERT_GE(troops, 20000);
    GetForce(0)->SetTechnologyLevel(16, 2);
    GetForce(0)->SetTechnologyLevel(3, 4);
    GetItem(7)->SetValue(50);
    CRecordView(MakePlan(4, -1, -1, 3)->GetRecord()).SetBits(17, 0, 17, 1000);
    const struct {
        int index, value;
    } params[] = {{355, 100}, {379, 50}, {380, 10}, {343, 20}, {381, 50}, {344, 2}, {382, 50},  {345, 3},
                  {383, 50},  {346, 10}, {384, 10}, {347, 5},  {385, 50}, {348, 3}, {349, 900}, {353, 700}};
    for (const auto& p : params) {
        SetParam(p.index, p.value);
    }
    const GiftCase cases[] = {
        {"gold below the limit", kNegoGold, 1500, 1500},
        {"gold above half the district's gold", kNegoGold, 3000, 2000},
        {"food limited to a tenth, then valued", kNegoFood, 3000, 1000 * 20 / 10},
        {"treasure value halved before squaring", kNegoTreasure, 7, 25 * 25 * 2},
        {"technique at the proposer's level", kNegoTechnique, 3, 50 * 10 * 9 / 100},
        {"troops limited to a tenth of the district's", kNegoTroops, 900'000, troops / 10 * 5 / 10},
        {"secret plan at half its cost", kNegoHisaku, 4, 50 * 3 * 1000 / 100},
        {"an alliance is no good to give", kNegoAlliance, 0, 0},
        {"a cease-fire neither", kNegoCeaseFire, 0, 0},
        {"nothing offered", kNegoNone, 0, 0},
    };
    for (const GiftCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(EvaluateNegotiationSubject(0, 1, kNegoNone, 0, c.kind, c.amount), c.want);
    }
    // The proposer's technique 16 and parameter 355 scale the gift: (12 + 8) / 10 and 150 / 100.
    GetForce(0)->SetTechnologyLevel(16, 12);
    SetParam(355, 150);
    EXPECT_EQ(EvaluateNegotiationSubject(0, 1, kNegoNone, 0, kNegoGold, 1500), 1500 * 2 * 150 / 100);
    // A subject is valued plainly whatever the term.
    EXPECT_EQ(EvaluateNegotiationSubject(0, 1, kNegoGold, 700, kNegoFood, 3000), 700);
    EXPECT_EQ(EvaluateNegotiationSubject(0, 1, kNegoAlliance, 0, kNegoGold, 1500),
              EvaluateNegotiationTerm(0, 1, kNegoAlliance, 0));
    // The other side without a ruler district has no means at all.
    GetForce(1)->SetRuler(-1);
    EXPECT_EQ(EvaluateNegotiationSubject(0, 1, kNegoNone, 0, kNegoGold, 1500), 0);
}

TEST_F(WorldRulesTest, AGiftedCaptiveOfNinetyCountsAsOutstanding)
{
    SetParam(345, 2);
    SetParam(382, 50);
    SetParam(355, 100);
    GetForce(0)->SetTechnologyLevel(16, 2);
    CPerson* captive = GetPerson(30);
    captive->SetBaseLeadership(90);
    ASSERT_EQ(captive->GetMaxAbility(), 90);
    const int total = captive->GetAbilityTotal();
    // The plain value wants an ability above 90; the gift already counts 90.
    EXPECT_EQ(EvaluateNegotiationTerm(0, 1, kNegoCaptive, 30), total * 2);
    EXPECT_EQ(EvaluateNegotiationSubject(0, 1, kNegoNone, 0, kNegoCaptive, 30), (total + 150) * 50 / 100 * 2);
    captive->SetBaseLeadership(89);
    EXPECT_EQ(EvaluateNegotiationSubject(0, 1, kNegoNone, 0, kNegoCaptive, 30),
              captive->GetAbilityTotal() * 50 / 100 * 2);
    EXPECT_EQ(EvaluateNegotiationSubject(0, 1, kNegoNone, 0, kNegoCaptive, 1500), 0);
}

TEST_F(WorldRulesTest, DemandablePlansComeHeaviestFirst)
{
    for (int i = 0; i < 20; ++i) {
        MakePlan(i, -1, -1, 3)->SetIndex(i);
    }
    auto weights = [](int plan, int calm, int threatened) {
        CRecordView r(GetGameData()->GetHisaku(plan)->GetRecord());
        r.SetBits(23, 14, 7, uint32_t(calm));
        r.SetBits(23, 21, 7, uint32_t(threatened));
    };
    weights(2, 10, 40);
    weights(5, 30, 0);
    weights(9, 30, 20);
    weights(12, 0, 50);
    for (int plan : {9, 2, 5}) {
        GetForce(1)->AddHisaku(plan);
    }
    GetForce(2)->AddHisaku(12);
    GetForce(2)->AddHisaku(5);
    int list[20] = {};
    EXPECT_EQ(CollectDemandableHisaku(list, 0, -1), 0); // needs the active plan 7
    GetForce(0)->SetActiveHisaku(7, 3, false);
    ASSERT_FALSE(GetForce(0)->IsThreatened());
    ASSERT_EQ(CollectDemandableHisaku(list, 0, -1), 3);
    EXPECT_EQ(std::vector<int>(list, list + 3), (std::vector<int>{5, 9, 2})); // equal weights by index
    ASSERT_EQ(CollectDemandableHisaku(list, 0, 2), 1);
    EXPECT_EQ(list[0], 5);
    GetGameData()->SetCoalitionTarget(0);
    ASSERT_TRUE(GetForce(0)->IsThreatened());
    ASSERT_EQ(CollectDemandableHisaku(list, 0, -1), 3);
    EXPECT_EQ(std::vector<int>(list, list + 3), (std::vector<int>{12, 2, 9}));
}

// ---- Commands ------------------------------------------------------------------------------

TEST_F(WorldRulesTest, CancellingResearchRefundsAndOnlyThePlayerHearsOfIt)
{
    for (int force : {0, 1}) {
        SCOPED_TRACE(force);
        BuildSmallWorld();
        s_notices.clear();
        const int city = force == 0 ? 0 : 3;
        const int district = force == 0 ? 0 : 2;
        const int member = force == 0 ? 0 : 10;
        CActionUnit* unit = GetActionUnit(5);
        const int members[5] = {member, -1, -1, -1, -1};
        unit->Fill(kActionResearch, members, district, city, 2, 3, false, 0, 0, 0, false, nullptr, 1, -1);
        const int gold = GetDistrict(district)->GetGold();
        const int cost = GetCity(city)->GetResearchCost(2);
        CancelActionUnit(5, 0);
        EXPECT_TRUE(unit->IsFree());
        EXPECT_EQ(GetPerson(member)->GetLocation(), city);
        EXPECT_EQ(GetDistrict(district)->GetGold(), std::min(gold + std::max(cost, 0), 10'000'000));
        EXPECT_EQ(Has(s_notices, 5040), force == 0);
    }
    // Quiet: no notice for the player either.
    CActionUnit* unit = GetActionUnit(6);
    const int members[5] = {2, -1, -1, -1, -1};
    unit->Fill(kActionResearch, members, 0, 1, 2, 3, false, 0, 0, 0, false, nullptr, 1, -1);
    s_notices.clear();
    CancelActionUnit(6, 1);
    EXPECT_TRUE(s_notices.empty());
}

TEST_F(WorldRulesTest, SiegeCommandWithoutWeaponsIsCancelledSilentlyWithTheRefundByTarget)
{
    SetParam(305, 200);
    SetParam(306, 400);
    int ram = 0;
    int catapult = 0;
    GetSiegeWeaponCosts(0, &ram, &catapult);
    EXPECT_EQ(ram, 23 * 200 / 20);
    EXPECT_EQ(catapult, 23 * 400 / 20);
    CActionUnit* unit = GetActionUnit(8);
    const int members[5] = {3, -1, -1, -1, -1};
    unit->Fill(3, members, 0, 1, 4, 2, false, 0, 0, 0, false, nullptr, 1, -1);
    const int gold = GetDistrict(0)->GetGold();
    CancelActionUnit(8, 0);
    EXPECT_EQ(GetDistrict(0)->GetGold(), gold + catapult);
    EXPECT_TRUE(s_notices.empty());
}

TEST_F(WorldRulesTest, SortieWithoutTargetsFailsBeforeOfficersAreCounted)
{
    int reason = -1;
    // City 0 borders only its own city 1.
    EXPECT_EQ(CanSortieFromCity(1, 0, &reason, 0), 0);
    EXPECT_EQ(reason, 1);
    // City 2 borders hostile city 3; with no food the sortie fails on reason 3.
    SetParam(31, 100);
    GetDistrict(1)->SetFood(0);
    EXPECT_EQ(CanSortieFromCity(1, 2, &reason, 0), 0);
    EXPECT_EQ(reason, 3);
    GetDistrict(1)->SetFood(1'000'000);
    EXPECT_EQ(CanSortieFromCity(1, 2, &reason, 0), 1);
    int out[kPersonCount];
    EXPECT_EQ(CollectSortieCandidates(2, 0, out), 1);
    EXPECT_EQ(out[0], 1);
}

TEST_F(WorldRulesTest, ResearchCodes)
{
    GetForce(0)->SetTechnologyCap(4, 0);
    GetForce(0)->SetTechnologyCap(5, 3);
    GetForce(0)->SetTechnologyCap(6, 2);
    GetForce(0)->SetTechnologyLevel(6, 2);
    int codes[22];
    const int city[1] = {2};
    CheckResearchableTechnologies(codes, city, 0, 1, 0);
    EXPECT_EQ(codes[4], 1);
    EXPECT_EQ(codes[6], 2);
    EXPECT_EQ(codes[5], 3); // one officer cannot research alone
    const int foreign[1] = {3};
    EXPECT_EQ(CheckResearchableTechnologies(codes, foreign, 0, 1, 0), 0);
}

TEST_F(WorldRulesTest, WoundedRecoveryNeverExceedsTheWounded)
{
    SetParam(21, 50);
    SetParam(20, 1000);
    GetCity(0)->SetWounded(300);
    EXPECT_EQ(CalcWoundedRecovery(0), 300);
    GetCity(0)->SetWounded(4000);
    EXPECT_EQ(CalcWoundedRecovery(0), 2000);
}

// ---- Distances and travel turns ------------------------------------------------------------

TEST_F(WorldRulesTest, CommandTurns)
{
    struct Case {
        const char* name;
        int from, to, p48, plan, want;
    } cases[] = {
        {"same city", 0, 0, 2, -1, 1},
        {"two hops, one per turn", 0, 2, 1, -1, 2},
        {"two hops, parameter 0 counts as 1", 0, 2, 0, -1, 2},
        {"two hops, two per turn", 0, 2, 2, -1, 1},
        {"swift plan", 0, 2, 1, 4, 1},
        {"hostile city", 0, 3, 1, 4, -1},
        {"missing city", 0, 41, 1, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetParam(48, c.p48);
        GetForce(0)->SetActiveHisaku(c.plan, 0, false);
        EXPECT_EQ(GetCommandTurns(c.from, c.to), c.want);
    }
}

TEST_F(WorldRulesTest, OwnCityBehindHostileCitiesIsUnreachableButHasADistance)
{
    // City 4 joins force 0, city 5 force 1: from city 0 it lies behind cities 3 and 5.
    GetDistrict(3)->RemoveCity(4);
    GetCity(4)->SetDistrict(0);
    GetCity(5)->SetDistrict(2);
    RebuildWorldLinks();
    SetParam(48, 1);
    EXPECT_EQ(GetCity(0)->GetOwnForceHops(4), -1);
    EXPECT_EQ(GetCommandTurns(0, 4), -1);
    EXPECT_EQ(GetCity(0)->GetAllCityHops(4), 3);
    EXPECT_EQ(GetCommandTurnsByDistance(4, 0), 3);
}

TEST_F(WorldRulesTest, DistResourceIsUsedOnlyWhenWellFormed)
{
    static std::vector<uint8_t> s_bytes;
    auto make = [](int count) {
        s_bytes.assign(6408, 0);
        std::memcpy(s_bytes.data(), "DIST", 4);
        s_bytes[4] = uint8_t(count);
        for (int i = 0; i < 1600; ++i) {
            s_bytes[size_t(8 + 4 * i)] = 7;
        }
    };
    GetWorldHooks().readDistResource = [](uint8_t* buffer, int size) {
        std::memcpy(buffer, s_bytes.data(), size_t(std::min<int>(size, int(s_bytes.size()))));
        return std::min<int>(size, int(s_bytes.size()));
    };
    make(40);
    EXPECT_EQ(LoadCityDistanceTable(), 1);
    EXPECT_EQ(GetCity(0)->GetAllCityHops(4), 7);
    make(39);
    EXPECT_EQ(LoadCityDistanceTable(), 0);
    EXPECT_EQ(GetCity(0)->GetAllCityHops(4), 3);
    make(40);
    s_bytes.resize(100);
    EXPECT_EQ(LoadCityDistanceTable(), 0);
}

TEST_F(WorldRulesTest, TransportRoutesNeedSomethingThatCanMove)
{
    SetParam(49, 1);
    EXPECT_EQ(GetTransportTurns(2, 0), 2);
    GetCity(2)->SetTroops(1'000'000);
    GetCity(2)->SetRams(500);
    GetCity(2)->SetCatapults(500);
    GetCity(0)->SetRams(3);
    EXPECT_EQ(GetTransportTurns(2, 0), -1);
    GetCity(2)->SetRams(499);
    EXPECT_EQ(GetTransportTurns(2, 0), 2);
}

TEST_F(WorldRulesTest, BlockingCitiesOfAForceWithoutCutOffCities)
{
    int out[40];
    EXPECT_EQ(CollectBlockingCities(0, out), 0);
    AssignCityToDistrict(1, 2, 1, 0, 0, nullptr);
    ASSERT_TRUE(GetCity(2)->IsIsolated());
    ASSERT_EQ(CollectBlockingCities(0, out), 1);
    EXPECT_EQ(out[0], 1);
}

TEST_F(WorldRulesTest, GrowthNeverLiftsAnAbilityAboveTheCap)
{
    SetParam(443, 20);
    SetParam(444, 95);
    CPerson* p = GetPerson(2); // base leadership 60
    GrowPersonAbility(0, 0, 2, 50, -1, 0, 1);
    EXPECT_EQ(p->GetGrowth(0), 20);
    p->SetBaseLeadership(90);
    GrowPersonAbility(0, 0, 2, 50, -1, 0, 0);
    EXPECT_EQ(p->GetGrowth(0), 20);
    EXPECT_TRUE(Has(s_notices, 5147));
    EXPECT_TRUE(Has(s_notices, 5148));
    s_notices.clear();
    GrowPersonAbility(0, 0, 2, -1, 12, 0, 0);
    EXPECT_TRUE(p->HasOwnSkill(12));
    EXPECT_TRUE(s_notices.empty());
}

// ---- Recruitment -------------------------------------------------------------------------

TEST_F(WorldRulesTest, RecruitScoresNeverAlwaysAndTheRulersFloor)
{
    int score = 0;
    // A ruler counts at least 70: (3 x 70 - 99) / 2 + fame bonus + level 1.
    GetPerson(0)->SetBaseLeadership(10);
    const int expected = 55 + std::min(GetForce(0)->GetFame() / 50, 20) + 1;
    CheckRecruitSuccess(30, 0, &score, -1, 0);
    EXPECT_EQ(score, expected);
    const int first = CheckRecruitSuccess(30, 0, &score, -1, 0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(CheckRecruitSuccess(30, 0, &score, -1, 0), first);
    }
    EXPECT_EQ(first, SeededRandom(99, 30, 0, 0, 0) < expected ? 1 : 0);
    // Far in compatibility, approached by a force of too little fame: never.
    SetParam(294, 0);
    SetParam(295, 100'000);
    EXPECT_EQ(CheckRecruitSuccess(30, 0, &score, -1, 0), 0);
    EXPECT_EQ(score, -255);
    // A loyal officer: never. One who likes the recruiting ruler: always.
    GetPerson(11)->SetLoyalty(96);
    GetPerson(11)->SetSenseOfDuty(4);
    EXPECT_EQ(CheckRecruitSuccess(11, 0, &score, -1, 0), 0);
    EXPECT_EQ(score, -255);
    GetPerson(11)->SetLoyalty(50);
    GetPerson(11)->SetLikedId(0, 0);
    EXPECT_EQ(CheckRecruitSuccess(11, 0, &score, -1, 0), 1);
    EXPECT_EQ(score, 255);
}

TEST_F(WorldRulesTest, RecruitCandidatesOfACity)
{
    int out[kPersonCount];
    // City 2 (force 0): no free person near; hostile neighbour city 3 offers officer 11, not ruler 10.
    int n = CollectRecruitCandidates(2, out, 0, 1, 0);
    std::vector<int> ids(out, out + n);
    EXPECT_EQ(ids, (std::vector<int>{11}));
    // With the active secret plan 0 every free person of the map is a candidate.
    GetForce(0)->SetActiveHisaku(0, 3, false);
    n = CollectRecruitCandidates(2, out, 0, 0, 0);
    ids.assign(out, out + n);
    EXPECT_EQ(ids, (std::vector<int>{30, 11}));
    EXPECT_EQ(IsPersonAtHand(11, 0, 0), 1);
}

TEST_F(WorldRulesTest, CaptivesOfATakenCityJoinTheComputerRuler)
{
    ChangePersonStatus(31, kStatusCaptive, 3, 1);
    GetPerson(31)->SetLikedId(0, 10);
    OfferCaptivesToJoin(3);
    EXPECT_EQ(GetPerson(31)->GetStatus(), kStatusServing);
    EXPECT_EQ(GetPerson(31)->GetForceIndex(), 1);
    EXPECT_TRUE(InList(3, kCityListServing, 31));
    EXPECT_TRUE(Has(s_notices, 5139));
}

TEST_F(WorldRulesTest, PersonActivities)
{
    int target = 0, detail = 0, kind = 0, targetKind = 0;
    EXPECT_EQ(GetPersonActivity(&target, &detail, 30, &kind, &targetKind), 0);
    EXPECT_EQ(kind, -1);
    EXPECT_EQ(GetPersonActivity(&target, &detail, 2, &kind, &targetKind), 1);
    EXPECT_EQ(kind, -1);
    EXPECT_EQ(targetKind, 7);
    EXPECT_EQ(detail, 0xFFFF);
    CActionUnit* unit = GetActionUnit(3);
    const int members[5] = {2, -1, -1, -1, -1};
    unit->Fill(kActionResearch, members, 0, 1, 9, 4, false, 0, 0, 0, false, nullptr, 1, -1);
    EXPECT_EQ(GetPersonActivity(&target, &detail, 2, &kind, &targetKind), 1);
    EXPECT_EQ(kind, 6);
    EXPECT_EQ(targetKind, 5);
    EXPECT_EQ(detail, 9);
    EXPECT_EQ(target, 4);
}

// ---- Secret plan staffing ------------------------------------------------------------------

CHisaku* MakePlan(int index, int skillA, int skillB, int months)
{
    GetHisakuTable()->SetCount(20);
    CHisaku* plan = GetGameData()->GetHisaku(index);
    if (plan == nullptr) {
        return nullptr;
    }
    CRecordView r(plan->GetRecord());
    r.SetWord(1, 1);
    r.SetBits(17, 17, 7, uint32_t(months));
    r.SetWord(18, uint32_t(skillA));
    r.SetWord(19, uint32_t(skillB));
    r.SetWord(20, 0xFFFFFFFFu);
    r.SetBits(21, 0, 5, 1);
    return plan;
}

TEST_F(WorldRulesTest, OneOfficerCoversOneSkillOfAPlan)
{
    ASSERT_NE(MakePlan(2, 4, 8, 6), nullptr);
    for (int id : {2, 3}) {
        GetPerson(id)->SetSkill(1, 4);
        GetPerson(id)->SetSkill(1, 8);
    }
    const int one[1] = {2};
    const int two[2] = {2, 3};
    EXPECT_EQ(CanStaffHisaku(one, 1, 2), 0);
    EXPECT_EQ(CanStaffHisaku(two, 2, 2), 1);
    GetPerson(2)->SetSkill(0, 8);
    SkillCoverState state;
    int count = 0;
    int skills[20];
    ListMissingHisakuSkills(&state, &count, skills, one, 1, 2);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(skills[0], 8);
}

TEST_F(WorldRulesTest, DevelopmentMonthsAndSuccessRates)
{
    ASSERT_NE(MakePlan(3, 1, -1, 6), nullptr);
    SetParam(336, 80);
    SetParam(337, 40);
    EXPECT_EQ(GetHisakuDevelopMonths(3, 80), 5);
    EXPECT_EQ(GetHisakuDevelopMonths(3, 39), 7);
    EXPECT_EQ(GetHisakuDevelopMonths(3, 40), 6);
    GetPerson(2)->SetBaseIntelligence(50);
    EXPECT_EQ(GetHisakuSuccessRate(2), 50);
    GetPerson(2)->SetBaseIntelligence(100);
    EXPECT_EQ(GetHisakuSuccessRate(2), 100);
}

TEST_F(WorldRulesTest, ADistrictWithOneOfficerSendsOnlyTheExecutor)
{
    ASSERT_NE(MakePlan(4, 1, -1, 6), nullptr);
    GetForce(0)->SetActiveHisaku(4, 3, false);
    int roles[3] = {-1, -1, -1};
    int ids[3] = {-1, -1, -1};
    int turns[3] = {};
    int rates[3] = {};
    int costs[3] = {};
    int count = -1;
    PickHisakuOfficers(1, roles, 7, &count, ids, turns, rates, costs);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(ids[0], 1);
    EXPECT_EQ(roles[0], 1);
    EXPECT_GE(costs[0], 100);
    // District 0 has three officers at hand: all three are sent, each once.
    PickHisakuOfficers(0, roles, 7, &count, ids, turns, rates, costs);
    ASSERT_EQ(count, 3);
    EXPECT_NE(ids[0], ids[1]);
    EXPECT_NE(ids[1], ids[2]);
    EXPECT_NE(ids[0], ids[2]);
}

// ---- Items and records ---------------------------------------------------------------------

TEST_F(WorldRulesTest, ADroppedItemLandsInTheSameSeededCityWithinAMonth)
{
    CRecordView(GetItem(12)->GetRecord()).SetWord(1, 1);
    TransferItem(12, -1, -1, 0);
    const int city = GetItem(12)->GetCityIndex();
    EXPECT_EQ(city, SeededRandom(39, 12, 0, 0, 0));
    TransferItem(12, 1, -1, 0);
    TransferItem(12, -1, -1, 0);
    EXPECT_EQ(GetItem(12)->GetCityIndex(), city);
    EXPECT_EQ(GetItem(12)->GetState(), 0);
    TransferItem(12, -1, -1, 1);
    EXPECT_EQ(GetItem(12)->GetState(), 2);
}

TEST_F(WorldRulesTest, RecollectionsCutTextsAndDropComputerRecordsFirst)
{
    CKaisouDataElement* table = GetKaisouDataTable();
    for (int i = 0; i < 120; ++i) {
        CRecordView r(table->GetKaisouData(i)->GetRecord());
        r.SetBits(0, 0, 9, uint32_t(i));
        r.SetBits(0, 9, 8, 0xFF);
    }
    CRecordView kind(GetKaisouDataKindTable()->GetKaisouDataKind(9)->GetRecord());
    kind.SetWord(1, 1);
    kind.SetBits(8, 0, 6, 2);
    GetGameData()->SetElapsedMonths(1);
    AddKaisouRecord(9, 0, 0, 0, 1, 0, "ABCDEFGHIJKLM", nullptr, nullptr);
    const char* stored = reinterpret_cast<const char*>(table->GetKaisouData(0)->GetRecord() + 176);
    EXPECT_STREQ(stored, "ABCDEFGHIJKL");
    GetGameData()->SetElapsedMonths(2);
    AddKaisouRecord(9, 1, 3, 10, 0, 0, "B", nullptr, nullptr);
    GetGameData()->SetElapsedMonths(3);
    AddKaisouRecord(9, 1, 3, 10, 1, 0, "C", nullptr, nullptr);
    EXPECT_EQ(CountKaisouOfKind(9), 2);
    EXPECT_STREQ(reinterpret_cast<const char*>(table->GetKaisouData(0)->GetRecord() + 176), "ABCDEFGHIJKL");
    EXPECT_STREQ(reinterpret_cast<const char*>(table->GetKaisouData(1)->GetRecord() + 176), "C");
    EXPECT_EQ(CRecordView(table->GetKaisouData(1)->GetRecord()).Bits(0, 0, 9), 1u);
}

// ---- Value texts and utilities -------------------------------------------------------------

TEST_F(WorldRulesTest, ValueTextsAndFallbacks)
{
    struct Case {
        const char* got;
        const char* want;
    } cases[] = {
        {GetSexText(2), ""},
        {GetSexText(-1), ""},
        {GetSexText(1), "女"},
        {GetTreatmentText(1), ""},
        {GetTreatmentText(-1), "－"},
        {GetCommandTypeText(255), ""},
        {GetCommandTypeText(15), "－"},
        {GetCommandTypeText(14), "出陣"},
        {FormatPersonCountText(0), "0名"},
        {FormatPersonCountText(-1), "-名"},
        {FormatPlusText(0), ""},
        {FormatPlusText(3), "+3"},
        {FormatItemEffectText(1, 4), "武力+4"},
        {FormatItemEffectText(9, 4), " "},
        {GetPersonNameWithCourtesy(0), "蒼一"},
        {FormatAttackTargetText(0), "北砦を攻略"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(c.got, c.want);
    }
    EXPECT_STREQ(GetEditorVoiceText(14), GetVoiceText(15));
    EXPECT_STREQ(GetEditorVoiceText(16), GetVoiceText(22));
    EXPECT_STREQ(GetEditorVoiceText(17), "");
    EXPECT_EQ(std::strlen(GetScenarioTitleText(1)), 10u);
    EXPECT_STREQ(GetProvinceText(13), "－");
    GetPerson(0)->SetCourtesyName("字");
    EXPECT_STREQ(GetPersonNameWithCourtesy(0), "蒼一（字）");
    // A data text holding a format directive is shown as it is.
    GetCity(5)->SetName("%s%n");
    EXPECT_STREQ(FormatAttackTargetText(5), "%s%nを攻略");
}

TEST_F(WorldRulesTest, EllipsisControlIdsRectanglesAndMillis)
{
    EXPECT_STREQ(EllipsizeText("0123456789", 8), "012345…");
    EXPECT_STREQ(EllipsizeText("01234567", 8), "01234567");
    EXPECT_STREQ(EllipsizeText("abc", 1), "");
    EXPECT_EQ(MakeControlId(17, 0), 17u * 65536u + 1u);
    EXPECT_EQ(GetControlIndex(17, MakeControlId(17, 0)), 0);
    EXPECT_EQ(GetControlIndex(17, MakeControlIdWithSub(17, 0, 2)), -1);
    EXPECT_EQ(GetControlIndex(18, MakeControlId(17, 0)), -1);
    const QvRect r{10, 10, 5, 5};
    EXPECT_TRUE(IsPointInRect(r, {14, 12}));
    EXPECT_FALSE(IsPointStrictlyInside(r, {14, 12}));
    EXPECT_FALSE(IsPointInRect({0, 0, 0, 5}, {0, 0}));
    EXPECT_EQ(MillisToSecondsCapped(45'000), 29);
    EXPECT_EQ(SecondsToMillis(30), -1);
    EXPECT_EQ(SecondsToMillis(3), 3000);
    EXPECT_EQ(ClassifyMillis(4999), 0);
    EXPECT_EQ(ClassifyMillis(20'000), 2);
    GetPerson(2)->SetBasePolitics(60);
    GetPerson(2)->SetBaseLeadership(60);
    EXPECT_EQ(GetBestAbilityKind(2), 0);
}

TEST_F(WorldRulesTest, NarrowKatakana)
{
    struct Case {
        int code, want;
    } cases[] = {{0x8341, 0xB1}, {0x834B, 0xE0}, {0x837C, 0xF8}, {0x8394, 0xF9},  {0x837F, 0x20},
                 {0x8392, 0xA6}, {0x815B, 0xB0}, {0x8200, 0xB0}, {0x8140, 0x8140}};
    for (const Case& c : cases) {
        EXPECT_EQ(ToNarrowKatakana(c.code), c.want) << std::hex << c.code;
    }
    EXPECT_TRUE(IsValidVoicedPair(0xCA, 0xDF));
    EXPECT_FALSE(IsValidVoicedPair(0xB6, 0xDF));
    EXPECT_TRUE(IsValidVoicedPair(0xB6, 0xDE));
}

TEST_F(WorldRulesTest, QuietRunsShowNothingAndPlayNothing)
{
    struct Case {
        const char* name;
        void (*run)();
    } cases[] = {
        {"death of a ruler", [] { KillPerson(10, -1, 1, 1); }},
        {"death of a commander", [] { KillPerson(1, -1, 1, 1); }},
        {"emperor's city",
         [] {
             GetPerson(40)->SetStatusField(kStatusEmperor);
             GetPerson(40)->SetLocation(4);
             GetGameData()->Game().SetBits(66, 0, 12, 40);
             CaptureEmperorCity(4, 1);
         }},
        {"orders cancelled",
         [] {
             GetDistrict(0)->SetAttackTarget(3);
             const int city = 3;
             CancelDistrictOrders(&city, 1, nullptr, 0, 0, 1);
         }},
        {"destroyed by event", [] { DestroyForceByEvent(2, 3); }},
        {"alliance", [] { ConcludeAlliance(12, 0, 1, 1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s_leave = {};
        BuildSmallWorld();
        s_notices.clear();
        s_sounds.clear();
        c.run();
        EXPECT_TRUE(s_notices.empty());
        EXPECT_TRUE(s_sounds.empty());
    }
    // The same order cancel, not quiet, tells the player.
    BuildSmallWorld();
    s_notices.clear();
    GetDistrict(0)->SetAttackTarget(3);
    const int city = 3;
    CancelDistrictOrders(&city, 1, nullptr, 0, 0, 0);
    EXPECT_TRUE(Has(s_notices, 5033));
    EXPECT_EQ(GetDistrict(0)->GetAttackPolicy(), 2);
    EXPECT_EQ(GetDistrict(0)->GetAttackTarget(), -1);
}

// ---- Web pages -----------------------------------------------------------------------------

std::vector<std::string> s_opened;

TEST_F(WorldRulesTest, WebPagesOpenOnlyHttpAddressesOfTheConfiguredHost)
{
    struct Case {
        const char* address;
        const char* host;
        bool ok;
    } cases[] = {
        {"https://a.example/x", "a.example", true},       {"http://a.example", "a.example", true},
        {"https://a.example.evil/x", "a.example", false}, {"file:///etc/passwd", "a.example", false},
        {"https://a.example/x y", "a.example", false},    {"https://a.example/", "a.example;rm", false},
        {"javascript:alert(1)", "a.example", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsAllowedWebAddress(c.address, c.host), c.ok) << c.address;
    }
    s_opened.clear();
    GetWorldHooks().openWebAddress = [](const char* address) {
        s_opened.push_back(address);
        return 33;
    };
    SetWebPageHosts("reg.example", "home.example", "svc.example");
    EXPECT_EQ(OpenWebPage(0), 1);
    EXPECT_EQ(OpenWebPage(3), 0);
    SetWebPageHosts(nullptr, "bad host/..", nullptr);
    EXPECT_EQ(OpenWebPage(1), 0);
    ASSERT_EQ(s_opened.size(), 1u);
    EXPECT_EQ(s_opened[0], "https://reg.example/regist_c/user/qorvu/procedure/");
    GetWorldHooks().openWebAddress = WorldHooks().openWebAddress;
}

} // namespace
