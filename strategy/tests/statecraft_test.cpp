// Diplomacy, secret-strategy use and captive punishment over the small world fixture.
#include <algorithm>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "game/game.h"
#include "game/game_options.h"
#include "game/game_ports.h"
#include "host/events.h"
#include "info/image_list.h"
#include "info/list_context.h"
#include "info/tests/clicking_lists.h"
#include "info/tests/scripted_selection_presenter.h"
#include "ovgl/system.h"
#include "sound/hisaku_gate_window.h"
#include "sound/tests/heard_sounds.h"
#include "strategy/commands/command_exec.h"
#include "strategy/commands/command_messages.h"
#include "strategy/commands/command_picks.h"
#include "strategy/commands/diplomacy_exec.h"
#include "strategy/commands/gaikou.h"
#include "strategy/commands/gaikou_dialog.h"
#include "strategy/commands/hisaku_dialog.h"
#include "strategy/commands/hisaku_use.h"
#include "strategy/commands/kazou.h"
#include "strategy/commands/kenkyuu.h"
#include "strategy/commands/kensaku.h"
#include "strategy/commands/shobatsu.h"
#include "strategy/commands/shobatsu_dialog.h"
#include "strategy/tests/command_dialog_fixture.h"
#include "ui/message/message_request.h"
#include "ui/tests/display_fixture.h"
#include "ui/tests/scripted_ui_port.h"
#include "ui/view/view_event.h"
#include "ui/widget/param_view.h"
#include "ui/widget/str_button.h"
#include "world/action_unit.h"
#include "world/city.h"
#include "world/district.h"
#include "world/force.h"
#include "world/house.h"
#include "world/person.h"
#include "world/person_tables.h"
#include "world/record_bits.h"
#include "world/reference_tables.h"
#include "world/rules/city_distance.h"
#include "world/rules/command_rules.h"
#include "world/rules/negotiation.h"
#include "world/tests/scripted_player_port.h"
#include "world/tests/world_fixture.h"
#include "world/world_links.h"

namespace {

int s_moviesPlayed = 0;

bool CountMovie(const HisakuGateParams&)
{
    ++s_moviesPlayed;
    return true;
}

class StatecraftTest : public CommandDialogTest {
protected:
    void SetUp() override
    {
        CommandDialogTest::SetUp();
        ResetDiplomacyExec();
        ResetHisakuUse();
        ResetKensaku();
        SetHisakuMoviePlayer(&CountMovie);
        s_moviesPlayed = 0;
        // The lists and questions are clicked; the announcements taken on; other waits left at once.
        InstallClickingLists();
        GetClickingPlayer().leaveOtherWaits = true;
        for (int d = 0; d < kHouseDesignCount; ++d) {
            GetHouseDesign(d)->SetKind(d / 5);
            GetHouseDesign(d)->SetLevel(d % 5 + 1);
        }
        for (int c = 0; c < 6; ++c) {
            GetCity(c)->SetHouseSlotCount(4);
        }
        GetHisakuTable()->SetCount(20);
        for (int h = 0; h < 20; ++h) {
            CRecordView record(GetHisakuTable()->RecordBytes(h));
            record.SetWord(0, uint32_t(h));
            record.SetWord(1, 1);
            GetHisakuTable()->GetHisaku(h)->SetEffectMonths(6);
            GetHisakuTable()->GetHisaku(h)->SetFlagged(true);
        }
        GetHisakuTable()->SetCount(20);
    }
    void TearDown() override
    {
        ResetHisakuUse();
        ResetDiplomacyExec();
        ResetScriptedSelection();
        ResetGamePorts();
        DisplayTest::TearDown();
    }

    // Person 2 (force 0) held captive in city 3 of force 1.
    static void CaptureInCityThree(int person)
    {
        GetPerson(person)->SetStatusField(kStatusCaptive);
        GetPerson(person)->SetLocation(3);
        RebuildWorldLinks();
    }

    static void GiveItem(int item, int holder)
    {
        CRecordView record(GetItemTable()->RecordBytes(item));
        record.SetWord(0, uint32_t(item));
        record.SetWord(1, 1);
        GetItem(item)->SetHolder(holder);
        GetItem(item)->SetOwnerForce(-1);
    }

    static CActionUnit* EnvoyRecord(int envoy, int targetForce, int intent)
    {
        GaikouOrder order;
        order.envoy = envoy;
        order.city = GetPerson(envoy)->GetCityIndex();
        order.targetForce = targetForce;
        order.turns = 2;
        order.intent = intent;
        return IssueGaikou(order);
    }
};

// ---- captive punishment ----

TEST_F(StatecraftTest, TheTargetsAreTheForcesCaptivesAndItsPaidSubordinates)
{
    CaptureInCityThree(2);
    int captives[kShobatsuCapacity];
    int subordinates[kShobatsuCapacity];
    int nc = -1;
    int ns = -1;
    CollectShobatsuTargets(3, captives, &nc, subordinates, &ns);
    ASSERT_EQ(nc, 1);
    EXPECT_EQ(captives[0], 2);
    ASSERT_EQ(ns, 1); // 10 rules and commands the corps
    EXPECT_EQ(subordinates[0], 11);
    EXPECT_EQ(CheckShobatsuAvailable(3), 1);
    EXPECT_EQ(CheckShobatsuAvailable(4), 0); // force 2: its ruler alone
    EXPECT_EQ(CheckShobatsuAvailable(-1), 0);
}

TEST_F(StatecraftTest, ExecutingCostsFameOnlyForSubordinatesAndTakesEveryonesItems)
{
    CaptureInCityThree(2);
    SetParam(50, -30);
    GiveItem(5, 2);
    GiveItem(6, 11);
    CActionUnit* recruit = TakeFreeActionUnit();
    const int members[5] = {10, -1, -1, -1, -1};
    recruit->FillWithFacility(kActionRecruit, members, 2, 3, 2, 3, false, 0, 0, 0, true, -1, 0, -1);
    const int fameBase = GetForce(1)->GetFameBase();

    ShobatsuOrder order;
    order.persons[0] = 11;
    order.persons[1] = 2;
    order.count = 2;
    order.mode = kShobatsuExecute;
    order.city = 3;
    CarryOutShobatsu(order);

    EXPECT_TRUE(GetPerson(2)->IsDead());
    EXPECT_TRUE(GetPerson(11)->IsDead());
    EXPECT_EQ(GetForce(1)->GetFameBase(), fameBase - 30); // the captive counts nothing
    EXPECT_EQ(GetItem(5)->GetOwnerForce(), 1);
    EXPECT_EQ(GetItem(6)->GetOwnerForce(), 1);
    EXPECT_EQ(recruit->GetTarget(), -1);
    EXPECT_FALSE(recruit->GetSecondFlag());
}

TEST_F(StatecraftTest, ReleasingSendsCaptivesHomeWithTheirItemsAndBanishesSubordinates)
{
    CaptureInCityThree(2);
    SetParam(51, 20);
    GiveItem(5, 2);
    GiveItem(6, 11);
    const int fameBase = GetForce(1)->GetFameBase();

    ShobatsuOrder order;
    order.persons[0] = 2;
    order.persons[1] = 11;
    order.count = 2;
    order.mode = kShobatsuRelease;
    order.city = 3;
    CarryOutShobatsu(order);

    EXPECT_EQ(GetForce(1)->GetFameBase(), fameBase + 20);
    EXPECT_TRUE(GetPerson(2)->IsServing());
    EXPECT_EQ(GetPerson(2)->GetForceIndex(), 0);
    EXPECT_EQ(GetItem(5)->GetHolderId(), 2); // a released captive keeps his items
    EXPECT_TRUE(GetPerson(11)->IsFree());
    EXPECT_EQ(GetPerson(11)->GetRefusedForce(), 1);
    EXPECT_EQ(GetItem(6)->GetOwnerForce(), 1);
}

TEST_F(StatecraftTest, APunishmentWithoutAnExistingFirstPersonDoesNothing)
{
    const int fameBase = GetForce(1)->GetFameBase();
    ShobatsuOrder order;
    order.persons[0] = 1700;
    order.count = 1;
    order.mode = kShobatsuExecute;
    order.city = 3;
    CarryOutShobatsu(order);
    order.persons[0] = 11;
    order.count = 0;
    CarryOutShobatsu(order);
    order.count = 1;
    order.city = 5; // no district
    CarryOutShobatsu(order);
    EXPECT_TRUE(GetPerson(11)->IsServing());
    EXPECT_EQ(GetForce(1)->GetFameBase(), fameBase);
}

// ---- secret-strategy use ----

TEST_F(StatecraftTest, TheUseCheckRefusesWithoutAStrategyAndWhileOneIsActive)
{
    EXPECT_EQ(CheckHisakuAvailable(3), 0); // none held
    GetForce(1)->AddHisaku(3);
    EXPECT_EQ(CheckHisakuAvailable(3), 1);
    GetForce(1)->SetActiveHisaku(5, 2, false);
    EXPECT_EQ(CheckHisakuAvailable(3), 0);
    EXPECT_EQ(CheckHisakuAvailable(5), 0); // a city without force sets nothing
}

TEST_F(StatecraftTest, UsingAStrategyActivatesItForItsMonthsAtMostTwelve)
{
    struct Case {
        int months, active;
    };
    constexpr Case kCases[] = {{20, 12}, {5, 5}, {0, 0}, {-3, 0}};
    for (const Case& c : kCases) {
        GetForce(1)->SetActiveHisaku(-1, 0, false);
        GetForce(1)->AddHisaku(3);
        GetHisakuTable()->GetHisaku(3)->SetEffectMonths(c.months);
        CarryOutHisaku({3, -1, 1, 0});
        EXPECT_EQ(GetForce(1)->GetActiveHisaku(), 3) << c.months;
        EXPECT_EQ(GetForce(1)->GetActiveHisakuMonths(), c.active) << c.months;
        EXPECT_FALSE(GetForce(1)->HasHisaku(3));
    }
    EXPECT_EQ(s_moviesPlayed, 0); // a computer force plays no movie
    GetForce(0)->AddHisaku(2);
    CarryOutHisaku({2, -1, 0, 0});
    EXPECT_EQ(s_moviesPlayed, 1);
    CarryOutHisaku({25, -1, 1, 0}); // no such strategy
    CarryOutHisaku({3, -1, 7, 0});  // no such force
    EXPECT_EQ(GetForce(1)->GetActiveHisaku(), 3);
}

TEST_F(StatecraftTest, SwiftRoadsCutsOnlyTheForcesTravelToOneMonth)
{
    CActionUnit* own = CreateIdouRecord({11, 2, 3, 4, 5});
    CActionUnit* other = CreateIdouRecord({2, 0, 1, 2, 5});
    ASSERT_NE(own, nullptr);
    ASSERT_NE(other, nullptr);
    GetForce(1)->AddHisaku(4);
    CarryOutHisaku({4, -1, 1, 0});
    EXPECT_EQ(own->GetMonthsRemaining(), 1);
    EXPECT_EQ(other->GetMonthsRemaining(), 5);
}

TEST_F(StatecraftTest, TheAreaInReachIsTheHostileNeighboursOfSchemeFacilityCities)
{
    int marks[kCityCount];
    EXPECT_EQ(MarkEnemyCitiesInReach(1, marks), 0); // no scheme facility yet
    EXPECT_EQ(FillHisakuArea(2, 1, marks), 0);      // nor the ruler's city then
    EXPECT_EQ(marks[3], kHisakuMarkNone);
    GetHouse(3 * kHouseSlotsPerCity)->SetDesign(20); // kind 4
    EXPECT_EQ(MarkEnemyCitiesInReach(1, marks), 2);
    EXPECT_EQ(marks[2], kHisakuMarkEnemy);
    EXPECT_EQ(marks[4], kHisakuMarkEnemy);
    EXPECT_EQ(marks[3], kHisakuMarkNone);
    EXPECT_EQ(FillHisakuArea(2, 1, marks), 3);
    EXPECT_EQ(marks[3], kHisakuMarkOwn); // the ruler's city
    ConcludeAlliance(12, 1, 2, 1);
    EXPECT_EQ(MarkEnemyCitiesInReach(1, marks), 1);
    EXPECT_EQ(FillHisakuArea(8, 1, marks), 3); // every city of force 0
    EXPECT_EQ(marks[0], kHisakuMarkEnemy);
    EXPECT_EQ(marks[4], kHisakuMarkNone);
}

TEST_F(StatecraftTest, AComputerForcesUseIsShownWithTheSoundOfWhatItReaches)
{
    // Force 1 (a computer force) has no scheme facility yet: its area strategies reach nobody.
    EXPECT_EQ(GetForeignHisakuSound(1, 1), -1);
    EXPECT_EQ(GetForeignHisakuSound(3, 1), 13) << "a strategy without an area";
    EXPECT_EQ(GetForeignHisakuSound(3, 0), 15) << "the player's own force";
    EXPECT_EQ(GetForeignHisakuSound(3, 7), -1) << "no such force";
    GetHouse(3 * kHouseSlotsPerCity)->SetDesign(20); // kind 4 in city 3: cities 2 and 4 in reach
    for (int hisaku : {1, 2, 6, 8}) {
        EXPECT_EQ(GetForeignHisakuSound(hisaku, 1), 17) << hisaku;
    }
    // With a screen the use is shown and the strategy still switched on and given up; the card
    // leaves nothing behind.
    MainScreenHolder screen;
    GetForce(1)->AddHisaku(6);
    CarryOutHisaku({6, -1, 1, 0}, &screen);
    EXPECT_EQ(GetForce(1)->GetActiveHisaku(), 6);
    EXPECT_FALSE(GetForce(1)->HasHisaku(6));
    AnnounceForeignHisaku(nullptr, 6, 1);  // no screen: nothing
    AnnounceForeignHisaku(&screen, 25, 1); // no such strategy: nothing
}

TEST_F(StatecraftTest, TheMessageVariantFollowsTheStrategy)
{
    constexpr int kVariants[][2] = {{0, 0}, {1, 1}, {2, 3}, {3, 2}, {4, 4}, {9, 9}, {10, 0}, {-1, 0}};
    for (const auto& v : kVariants) {
        EXPECT_EQ(HisakuMessageVariant(v[0]), v[1]) << v[0];
    }
}

// ---- diplomacy ----

TEST_F(StatecraftTest, TheDiplomacyCheckNeedsTheRulersCorpsAndOfficersAtHand)
{
    int noOfficers = -1;
    EXPECT_EQ(CheckGaikouAvailable(2, &noOfficers), 0); // corps 1, not the ruler's
    EXPECT_EQ(noOfficers, -1);
    EXPECT_EQ(CheckGaikouAvailable(1, &noOfficers), 1);
    CreateIdouRecord({2, 0, 1, 0, 3});
    CreateIdouRecord({3, 0, 1, 0, 3});
    EXPECT_EQ(CheckGaikouAvailable(1, &noOfficers), 0);
    EXPECT_EQ(noOfficers, 1);
}

TEST_F(StatecraftTest, AnEnvoyTravelsInATypeTenRecordAndThePlayersCarriesNoIntent)
{
    CActionUnit* ai = EnvoyRecord(11, 2, kIntentAttackRequest);
    ASSERT_NE(ai, nullptr);
    EXPECT_EQ(ai->GetType(), kActionGaikou);
    EXPECT_EQ(ai->GetMemberId(0), 11);
    EXPECT_EQ(ai->GetMemberId(1), -1);
    EXPECT_EQ(ai->GetTarget(), 2);
    EXPECT_EQ(ai->GetMonthsRemaining(), 2);
    EXPECT_EQ(ai->GetCount(), kIntentAttackRequest);
    EXPECT_EQ(GetPerson(11)->GetActionUnit(), ai);
    CActionUnit* player = EnvoyRecord(2, 1, kIntentAlliance);
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->GetCount(), kIntentNone);
    GaikouOrder nobody;
    EXPECT_EQ(IssueGaikou(nobody), nullptr);
}

TEST_F(StatecraftTest, AnArrivedEnvoyNegotiatesAndComesHomeInAReturnRecord)
{
    CActionUnit* record = EnvoyRecord(11, 2, kIntentNone); // no intent: nothing to ask, the talk ends
    ASSERT_NE(record, nullptr);
    ExecuteForceCommands(1, nullptr);
    EXPECT_EQ(GetPerson(11)->GetActionUnit()->GetType(), kActionGaikou);
    ExecuteForceCommands(1, nullptr);
    ASSERT_NE(GetPerson(11)->GetActionUnit(), nullptr);
    EXPECT_EQ(GetPerson(11)->GetActionUnit()->GetType(), kActionReturn);
}

TEST_F(StatecraftTest, AgreedGoodsPassWholeAndNeverMoreThanTheGiverHas)
{
    struct Case {
        int requestGold, offerFood, gained, fed;
    };
    constexpr Case kCases[] = {
        {1000, 500, 1000, 500}, {99'999, 0, 5003, 0}, // the target corps holds 5003
    };
    for (const Case& c : kCases) {
        BuildSmallWorld();
        CActionUnit* record = EnvoyRecord(11, 2, kIntentGoods);
        const int sourceGold = GetDistrict(2)->GetGold();
        const int targetGold = GetDistrict(3)->GetGold();
        const int targetFood = GetDistrict(3)->GetFood();
        EXPECT_EQ(ApplyNegotiationTerms(record, c.offerFood, 2, kNegoGold, c.requestGold,
                                        c.offerFood > 0 ? kNegoFood : kNegoNone),
                  1);
        EXPECT_EQ(GetDistrict(2)->GetGold(), sourceGold + c.gained);
        EXPECT_EQ(GetDistrict(3)->GetGold(), targetGold - c.gained);
        EXPECT_EQ(GetDistrict(3)->GetFood(), targetFood + c.fed);
    }
}

TEST_F(StatecraftTest, ATermWhoseObjectIsGoneLeavesBothSidesAsTheyWere)
{
    CActionUnit* record = EnvoyRecord(11, 2, kIntentGoods);
    const int sourceGold = GetDistrict(2)->GetGold();
    const int targetGold = GetDistrict(3)->GetGold();
    const int impression = GetForce(2)->GetImpression(1);
    // Gold offered for an item that does not exist.
    EXPECT_EQ(ApplyNegotiationTerms(record, 800, 2, kNegoTreasure, 7, kNegoGold), 0);
    // A strategy the target does not hold.
    EXPECT_EQ(ApplyNegotiationTerms(record, 800, 2, kNegoHisaku, 4, kNegoGold), 0);
    EXPECT_EQ(GetDistrict(2)->GetGold(), sourceGold);
    EXPECT_EQ(GetDistrict(3)->GetGold(), targetGold);
    EXPECT_EQ(GetForce(2)->GetImpression(1), impression);
}

TEST_F(StatecraftTest, AFullComputerForceGivesUpAStrategyForTheOneItTakes)
{
    for (int h : {1, 2, 3}) {
        GetForce(1)->AddHisaku(h);
    }
    GetForce(2)->AddHisaku(6);
    CActionUnit* record = EnvoyRecord(11, 2, kIntentGoods);
    EXPECT_EQ(ApplyNegotiationTerms(record, 0, 2, kNegoHisaku, 6, kNegoNone), 1);
    EXPECT_TRUE(GetForce(1)->HasHisaku(6));
    EXPECT_EQ(GetForce(1)->CountHisaku(), 3);
    EXPECT_FALSE(GetForce(2)->HasHisaku(6));
}

int s_discardAsked = 0;
int s_discardAnswer = -1;
int s_discardDialog = 0;

TEST_F(StatecraftTest, DecliningToGiveUpAStrategyLosesNoneForEitherSide)
{
    GetDiplomacyPlayerSide().chooseHisakuToDiscard = [](int, int, int dialogId) {
        ++s_discardAsked;
        s_discardDialog = dialogId;
        return s_discardAnswer;
    };
    for (int h : {1, 2, 3}) {
        GetForce(0)->AddHisaku(h);
    }
    GetForce(1)->AddHisaku(6);
    CActionUnit* record = EnvoyRecord(2, 1, kIntentNone);
    const int gold = GetDistrict(0)->GetGold();
    s_discardAsked = 0;
    s_discardAnswer = -1;
    EXPECT_EQ(ApplyNegotiationTerms(record, 500, 1, kNegoHisaku, 6, kNegoGold), 0);
    EXPECT_EQ(s_discardAsked, 1);
    EXPECT_EQ(s_discardDialog, 11) << "a strategy asked for";
    EXPECT_TRUE(GetForce(1)->HasHisaku(6));
    EXPECT_EQ(GetForce(0)->CountHisaku(), 3);
    EXPECT_EQ(GetDistrict(0)->GetGold(), gold); // nor is the offer paid

    s_discardAnswer = 2;
    EXPECT_EQ(ApplyNegotiationTerms(record, 500, 1, kNegoHisaku, 6, kNegoGold), 1);
    EXPECT_FALSE(GetForce(0)->HasHisaku(2));
    EXPECT_TRUE(GetForce(0)->HasHisaku(6));
    EXPECT_FALSE(GetForce(1)->HasHisaku(6));
    EXPECT_EQ(GetDistrict(0)->GetGold(), gold - 500);
}

// The envoy's words for each term: the message by the term's kind, the captives and the city
// bound, the offer told whether it is a gift; a term whose object is gone is not spoken of.
TEST_F(StatecraftTest, TheEnvoyPutsEachTermInItsOwnWords)
{
    CPerson* envoy = GetPerson(2);
    CPerson* ruler = GetPerson(10);
    GetItem(0)->SetName("宝剣");
    GetItem(0)->SetValue(5);
    GetItem(0)->SetState(1);
    struct Case {
        bool offer;
        NegotiationProposal q;
        int id;
    };
    const Case cases[] = {
        {false, {kNegoTreasure, 0, kNegoNone, 0}, 10616},  {false, {kNegoHisaku, 3, kNegoNone, 0}, 10617},
        {false, {kNegoGold, 500, kNegoNone, 0}, 10619},    {false, {kNegoNone, 0, kNegoGold, 500}, -1},
        {true, {kNegoNone, 0, kNegoTreasure, 0}, 10632},   {true, {kNegoGold, 100, kNegoHisaku, 3}, 10635},
        {true, {kNegoAlliance, 0, kNegoFood, 900}, 10641}, {true, {kNegoGold, 100, kNegoNone, 0}, -1},
        {false, {kNegoHisaku, 25, kNegoNone, 0}, -1},   // no such strategy
        {true, {kNegoNone, 0, kNegoTreasure, 299}, -1}, // an item nobody made
    };
    for (const Case& c : cases) {
        MessageRequest request;
        EXPECT_EQ(MakeProposalMessage(c.offer, c.q, envoy, ruler, &request), c.id) << c.id;
        if (c.id == -1) {
            continue;
        }
        EXPECT_EQ(GetMessagePersonArg(&request, 0), envoy);
        EXPECT_EQ(GetMessagePersonArg(&request, 1), ruler);
        EXPECT_EQ(GetMessageNumberArg(&request, 0), c.offer ? c.q.offerKind : c.q.requestKind);
        EXPECT_EQ(GetMessageNumberArg(&request, 1), c.offer ? c.q.offerValue : c.q.requestValue);
        if (c.offer) {
            EXPECT_EQ(GetMessageNumberArg(&request, 2), c.q.requestKind == kNegoNone ? 1 : 0) << c.id;
        }
    }
    // A captive asked back, a city to attack.
    MessageRequest request;
    ASSERT_EQ(MakeProposalMessage(false, {kNegoCaptive, 31, kNegoNone, 0}, envoy, ruler, &request), 10619);
    EXPECT_EQ(GetMessagePersonArg(&request, 2), GetPerson(31));
    EXPECT_STREQ(GetMessageStringArg(&request, 0), "捕虜");
    ASSERT_EQ(MakeProposalMessage(false, {kNegoAttackRequest, 4, kNegoNone, 0}, envoy, ruler, &request), 10619);
    EXPECT_EQ(GetMessageCityArg(&request, 0), GetCity(4));
}

int s_answers = 0;
int s_firstAnswer = kAnswerAccept;

TEST_F(StatecraftTest, AComputerAllianceProposalAcceptedRefusedOrNotReceived)
{
    SetParam(340, 5);
    struct Case {
        int receive, firstAnswer;
        int alliance, refusalMonths;
    };
    const Case kCases[] = {
        {1, kAnswerAccept, 24, 10},      // agreed: the refusal months stand
        {1, kAnswerRefuseRequest, 0, 5}, // nothing agreed: lowered by parameter 340
        {0, kAnswerAccept, 0, 5},        // turned away: set to parameter 340
    };
    for (const Case& c : kCases) {
        BuildSmallWorld();
        SetParam(340, 5);
        for (int f = 0; f < 3; ++f) {
            GetForce(f)->SetRequestTarget(-1); // no open request for a city
        }
        GetForce(1)->SetRefusalMonths(10);
        // Force 1 brings gold for the alliance; a ceasefire's goodwill makes any fair offer heard.
        constexpr int kWorths[][2] = {{349, 3000}, {355, 100}, {362, 2000}, {363, 100'000},
                                      {365, 30},   {457, 10},  {357, 200}};
        for (const auto& w : kWorths) {
            SetParam(w[0], w[1]);
        }
        GetDistrict(2)->SetGold(100'000);
        GetForce(1)->SetCeasefireMonths(0, 12);
        GetForce(0)->SetCeasefireMonths(1, 12);
        GetDiplomacyPlayerSide().receiveEnvoy =
            c.receive != 0 ? [](CPerson*) { return 1; } : [](CPerson*) { return 0; };
        s_answers = 0;
        s_firstAnswer = c.firstAnswer;
        GetDiplomacyPlayerSide().answer = [](int, CPerson*, const NegotiationProposal& q, int) {
            ++s_answers;
            return s_answers == 1 && q.requestKind == kNegoAlliance ? s_firstAnswer : kAnswerRefuseRequest;
        };
        CActionUnit* record = EnvoyRecord(11, 0, kIntentAlliance);
        ASSERT_NE(record, nullptr);
        ExecuteDiplomacy(record, GetForce(1), GetForce(0), nullptr);
        EXPECT_EQ(GetForce(1)->GetAllianceMonths(0), c.alliance) << c.receive << c.firstAnswer;
        EXPECT_EQ(GetForce(0)->GetAllianceMonths(1), c.alliance);
        EXPECT_EQ(GetForce(1)->GetRefusalMonths(), c.refusalMonths) << c.receive << c.firstAnswer;
        EXPECT_EQ(s_answers > 0, c.receive != 0);
        EXPECT_FALSE(record->IsFree()); // the caller turns it back
    }
}

TEST_F(StatecraftTest, ThePlayersEnvoyProposesThroughHisSideAndBreaksOffWithAnEmptyProposal)
{
    static int proposals = 0;
    proposals = 0;
    GetDiplomacyPlayerSide().propose = [](int, CPerson*, int) {
        ++proposals;
        return NegotiationProposal{};
    };
    CActionUnit* record = EnvoyRecord(2, 1, kIntentNone);
    ExecuteDiplomacy(record, GetForce(0), GetForce(1), nullptr);
    EXPECT_EQ(proposals, 1);
    EXPECT_EQ(GetForce(0)->GetAllianceMonths(1), 0);
    ExecuteDiplomacy(nullptr, GetForce(0), GetForce(1), nullptr);
    ExecuteDiplomacy(record, GetForce(0), nullptr, nullptr);
    EXPECT_EQ(proposals, 1);
}

// The player's proposal taken is heard twice (before and after its balance is weighed), one
// turned down twice too; a transfer then plays its own sound.
TEST_F(StatecraftTest, ThePlayersProposalTakenOrTurnedDownIsHeardTwice)
{
    CHeardSounds heard(QV_DATA_DIR);
    struct Case {
        int ceasefireBonus;
        std::vector<int> sounds;
    };
    const Case kCases[] = {
        {200, {15, 15, 13}}, // a sure yes: the gold passes
        {-500, {17, 17}},    // a sure no
    };
    for (const Case& c : kCases) {
        BuildSmallWorld();
        SetParam(357, c.ceasefireBonus);
        SetParam(362, 0);
        SetParam(365, 100); // force 1 can give all its gold
        GetForce(0)->SetCeasefireMonths(1, 12);
        GetForce(1)->SetCeasefireMonths(0, 12);
        static int proposals = 0;
        proposals = 0;
        GetDiplomacyPlayerSide().propose = [](int, CPerson*, int) {
            // Gold asked for nothing once; then the talk is broken off.
            return ++proposals == 1 ? NegotiationProposal{kNegoGold, 100, kNegoNone, 0} : NegotiationProposal{};
        };
        heard.Clear();
        CActionUnit* record = EnvoyRecord(2, 1, kIntentNone);
        ASSERT_NE(record, nullptr);
        ExecuteDiplomacy(record, GetForce(0), GetForce(1), nullptr);
        EXPECT_EQ(proposals, 2) << c.ceasefireBonus;
        std::vector<int> answers; // the talk's own sounds, not the message window's
        const std::vector<int> sounds = heard.Cues();
        std::copy_if(sounds.begin(), sounds.end(), std::back_inserter(answers),
                     [](int id) { return id >= 13 && id <= 17; });
        EXPECT_EQ(answers, c.sounds) << c.ceasefireBonus;
    }
}

TEST_F(StatecraftTest, RefusedTermsAreRecordedUpToThirty)
{
    NegotiationTermList list;
    for (int i = 0; i < 35; ++i) {
        list.Add(kNegoTreasure, i);
    }
    EXPECT_EQ(list.count, kNegotiationTermCapacity);
    EXPECT_TRUE(list.Has(kNegoTreasure, 29));
    EXPECT_FALSE(list.Has(kNegoTreasure, 30));
    EXPECT_TRUE(list.HasKind(kNegoTreasure));
    list.Clear();
    EXPECT_FALSE(list.HasKind(kNegoTreasure));
}

// ---- council proposals ----

TEST_F(StatecraftTest, DefencesFallByTheirShareAtLeastOneButStayAboveZero)
{
    SetParam(325, 10);
    constexpr int kCases[][2] = {{50, 45}, {5, 4}, {1, 1}, {0, 0}, {-1, -1}};
    for (const auto& c : kCases) {
        EXPECT_EQ(ReduceDefenceValue(c[0]), c[1]) << c[0];
    }
}

TEST_F(StatecraftTest, TheLoyaltyShareIsTakenWithoutRoundingTheGainAway)
{
    SetParam(328, 4);
    SetParam(329, 50);
    EXPECT_EQ(CalcRaisedLoyaltyGain(80), 3);  // (4 + 2) x 50 / 100, where 50 / 100 alone would be 0
    EXPECT_EQ(CalcRaisedLoyaltyGain(120), 2); // counts as 100
    SetParam(329, 200);
    EXPECT_EQ(CalcRaisedLoyaltyGain(0), 28);
}

HisakuProposal OneCandidate(int officer, int state, int cost, int chance, int amount)
{
    HisakuProposal p;
    p.city = GetPerson(officer)->GetCityIndex();
    p.chosen = 0;
    p.count = 1;
    p.officers[0] = officer;
    p.states[0] = state;
    p.costs[0] = cost;
    p.chances[0] = chance;
    p.amounts[0] = amount;
    return p;
}

TEST_F(StatecraftTest, ACouncilPaysAndUsesTheActivationWhetherItSucceedsOrNot)
{
    struct Case {
        int chance, impression;
    };
    constexpr Case kCases[] = {{100, 100}, {0, 40}};
    for (const Case& c : kCases) {
        for (int officer : {10, 11}) { // a sure proposal succeeds on every roll
            GetForce(1)->SetActiveHisaku(7, 6, false);
            GetForce(1)->SetHisakuCarriedOut(false);
            GetForce(0)->SetImpression(1, 40);
            const int gold = GetDistrict(2)->GetGold();
            CarryOutKensaku(OneCandidate(officer, kKensakuCarryOut, 300, c.chance, 0));
            EXPECT_EQ(GetForce(0)->GetImpression(1), c.impression) << c.chance << " " << officer;
            EXPECT_EQ(GetDistrict(2)->GetGold(), gold - 300);
            EXPECT_TRUE(GetForce(1)->IsActiveHisakuFlag());
            EXPECT_EQ(CheckKensakuAvailable(3, 1), 0); // carried out already
        }
    }
}

TEST_F(StatecraftTest, GoldBuysFoodByItsShareWithinTheRoomLeft)
{
    struct Case {
        int share, gold, food, cost, food_bought;
    };
    constexpr Case kCases[] = {
        {50, 1000, 0, 200, 400},       // (1,000 - 200) x 50 / 100
        {50, 1000, 9'999'900, 0, 100}, // only the room left
        {50, 1000, 10'000'000, 0, 0},  // no room
        {150, 1000, 0, 0, 1500},       // a share above 100 buys more food than the gold spent
        {50, 999, 0, 0, 499},          // integer division
        {50, 1000, 0, 1200, 0},        // a cost above the gold buys nothing, never a negative amount
    };
    for (const Case& c : kCases) {
        SetParam(326, c.share);
        CDistrict* district = GetDistrict(0);
        district->SetGold(c.gold);
        district->SetFood(c.food);
        EXPECT_EQ(GetGoldToFoodAmount(district, c.cost), c.food_bought) << c.share << " " << c.gold << " " << c.food;
    }
    EXPECT_EQ(GetGoldToFoodAmount(nullptr, 0), 0);

    // Carried out, the cost is paid first and the food bought with what is left.
    SetParam(326, 50);
    GetDistrict(2)->SetGold(1000);
    GetDistrict(2)->SetFood(0);
    GetForce(1)->SetActiveHisaku(5, 6, false);
    CarryOutKensaku(OneCandidate(10, kKensakuCarryOut, 200, 100, 0));
    EXPECT_EQ(GetDistrict(2)->GetFood(), 400);
    EXPECT_EQ(GetDistrict(2)->GetGold(), 1000 - 200 - 400);
}

TEST_F(StatecraftTest, WeakeningAndThinningReachEveryHostileCityBesideTheForceWithoutAFacility)
{
    // Force 1 holds city 3 alone, and no scheme facility anywhere: its neighbours 2 (force 0) and
    // 4 (force 2) are hit all the same; city 0, beside neither, is not.
    SetParam(325, 10);
    SetParam(327, 20);
    int cities[kCityCount];
    ASSERT_EQ(CollectHostileCitiesWithDefences(1, cities), 2);
    EXPECT_EQ(cities[0], 2);
    EXPECT_EQ(cities[1], 4);
    GetCity(4)->SetTroops(0);
    EXPECT_EQ(CollectHostileCitiesWithTroops(1, cities), 1) << "no troops, nothing to thin";
    EXPECT_EQ(CollectHostileCitiesWithTroops(7, cities), -1) << "no such force";
    GetCity(4)->SetTroops(14'000);

    GetForce(1)->SetActiveHisaku(2, 6, false);
    CarryOutKensaku(OneCandidate(10, kKensakuCarryOut, 0, 100, 0));
    EXPECT_EQ(GetCity(2)->GetGateDefense(0), 360);
    EXPECT_EQ(GetCity(4)->GetGateDefense(0), 360);
    EXPECT_EQ(GetCity(0)->GetGateDefense(0), 400);
    EXPECT_EQ(GetCity(3)->GetGateDefense(0), 400) << "its own city";

    GetForce(1)->SetActiveHisaku(6, 6, false);
    GetForce(1)->SetHisakuCarriedOut(false);
    const int troops2 = GetCity(2)->GetTroops();
    const int troops0 = GetCity(0)->GetTroops();
    CarryOutKensaku(OneCandidate(10, kKensakuCarryOut, 0, 100, 0));
    EXPECT_EQ(GetCity(2)->GetTroops(), troops2 - troops2 * 20 / 100);
    EXPECT_EQ(GetCity(4)->GetTroops(), 14'000 - 2'800);
    EXPECT_EQ(GetCity(0)->GetTroops(), troops0);
}

TEST_F(StatecraftTest, ProlongingStopsAtTwelveMonthsAndStrengtheningSetsTheFlag)
{
    GetForce(1)->SetActiveHisaku(3, 10, false);
    CarryOutKensaku(OneCandidate(11, kKensakuProlong, 0, 100, 5));
    EXPECT_EQ(GetForce(1)->GetActiveHisakuMonths(), 12);
    EXPECT_EQ(GetForce(1)->GetActiveHisaku(), 3);
    CarryOutKensaku(OneCandidate(11, kKensakuStrengthen, 0, 100, 0));
    EXPECT_TRUE(GetForce(1)->IsHisakuStrengthened());
    HisakuProposal none = OneCandidate(11, kKensakuStrengthen, 100, 100, 0);
    none.chosen = 3;
    const int gold = GetDistrict(2)->GetGold();
    CarryOutKensaku(none);
    EXPECT_EQ(GetDistrict(2)->GetGold(), gold);
}

TEST_F(StatecraftTest, AFreshActivationCanBeCarriedOutByTheCouncil)
{
    GetForce(1)->AddHisaku(7);
    CarryOutHisaku({7, -1, 1, 0});
    EXPECT_FALSE(GetForce(1)->IsActiveHisakuFlag());
}

// ---- salary raises ----

TEST_F(StatecraftTest, ARaiseAddsOneStepOfSalaryAndLoyaltyWithinTheirCaps)
{
    SetParam(291, 100);
    SetParam(292, 5);
    EXPECT_TRUE(CanRaiseSalary(11));
    EXPECT_FALSE(CanRaiseSalary(10)); // the ruler draws no salary
    EXPECT_FALSE(CanRaiseSalary(1700));
    GetPerson(3)->SetSalary(4950);
    GetPerson(3)->SetLoyalty(253);
    KazouOrder order;
    order.persons[0] = 11;
    order.persons[1] = 3;
    order.persons[2] = 1600; // nobody: skipped
    order.count = 3;
    ApplyKazou(order);
    EXPECT_EQ(GetPerson(11)->GetSalaryField(), 211);
    EXPECT_EQ(GetPerson(11)->GetLoyaltyField(), 85);
    EXPECT_EQ(GetPerson(3)->GetSalaryField(), 5000);
    EXPECT_EQ(GetPerson(3)->GetLoyaltyField(), 255);
    EXPECT_FALSE(CanRaiseSalary(3));
    EXPECT_EQ(CheckKazouAvailable(), 1);
}

// ---- research ----

KenkyuuOrder ResearchOrder()
{
    // Two research facilities (kind 5) in city 3, where persons 10 and 11 serve.
    for (int slot : {0, 1}) {
        GetHouse(3 * kHouseSlotsPerCity + slot)->SetDesign(25);
        GetHouse(3 * kHouseSlotsPerCity + slot)->SetState(1);
    }
    CRecordView record(GetTechnologyTable()->RecordBytes(2));
    record.SetWord(1, 1);
    KenkyuuOrder order;
    order.city = 3;
    order.technology = 2;
    order.officers[0] = 10;
    order.officers[1] = 11;
    order.houses[0] = 3 * kHouseSlotsPerCity;
    order.houses[1] = 3 * kHouseSlotsPerCity + 1;
    order.months = 4;
    return order;
}

TEST_F(StatecraftTest, AResearchRecordPostsBothOfficersAndLinksTheForceBeforeItIsPaid)
{
    const KenkyuuOrder order = ResearchOrder();
    const int gold = GetDistrict(2)->GetGold();
    ASSERT_EQ(IssueKenkyuu(order), 1);
    CActionUnit* record = GetPerson(10)->GetActionUnit();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->GetType(), kActionResearch);
    EXPECT_EQ(record->GetTarget(), 2);
    EXPECT_EQ(record->GetMonthsRemaining(), 4);
    EXPECT_EQ(GetForce(1)->GetResearchLink(), record->GetIndex());
    EXPECT_EQ(GetHouse(3 * kHouseSlotsPerCity + 1)->GetPostedPersonId(), 11);
    EXPECT_EQ(GetDistrict(2)->GetGold(), gold - GetCity(3)->GetResearchCost(2));
    EXPECT_EQ(CheckKenkyuuAvailable(3, 0), 0); // one at a time
}

TEST_F(StatecraftTest, AResearchThatCannotStartCostsNothing)
{
    const int gold = GetDistrict(2)->GetGold();
    KenkyuuOrder order = ResearchOrder();
    order.officers[1] = 1700; // nobody
    EXPECT_EQ(IssueKenkyuu(order), 0);
    order = ResearchOrder();
    GetHouse(order.houses[1])->SetDesign(-1); // no facility in the second slot
    EXPECT_EQ(IssueKenkyuu(order), 0);
    order = ResearchOrder();
    while (CActionUnit* unit = TakeFreeActionUnit()) {
        const int members[5] = {-1, -1, -1, -1, -1};
        unit->Fill(7, members, 0, 0, -1, 3, false, 0, 0, 0, false, nullptr, 0, -1);
    }
    EXPECT_EQ(IssueKenkyuu(order), 0); // no free record
    EXPECT_EQ(GetDistrict(2)->GetGold(), gold);
    EXPECT_EQ(GetForce(1)->GetResearchLink(), -1);
}

// ---- the dialogs' choices, without their views ----

TEST_F(StatecraftTest, ThePunishmentDialogTargetsTheChosenPersonsOfOneTabAndPreviewsTheFame)
{
    CaptureInCityThree(2);
    SetParam(50, -30);
    SetParam(51, 20);
    CShobatsuCmdDialog dialog;
    dialog.Init(3);
    ASSERT_EQ(dialog.m_tab, CShobatsuCmdDialog::kTabCaptives) << "captives first when there are any";
    EXPECT_EQ(dialog.m_targetCount, 0);
    const int fame = GetForce(1)->GetFame();
    const int base = GetForce(1)->GetFameBase();
    dialog.TogglePerson(0);
    dialog.TogglePerson(5); // past the list: nothing
    ASSERT_EQ(dialog.m_targetCount, 1);
    EXPECT_EQ(dialog.m_targets[0], 2);
    EXPECT_EQ(dialog.FameAfterExecution(), fame) << "executing captives costs nothing";
    EXPECT_EQ(dialog.FameAfterRelease(), fame + std::min(20, 9999 - base));
    EXPECT_EQ(GetForce(1)->GetFameBase(), base) << "the preview puts the base back";
    dialog.UpdateControls();
    EXPECT_EQ(dialog.m_previewTrends[0], 0) << "the same fame";
    EXPECT_EQ(dialog.m_previewTrends[1], 2) << "release raises it";

    dialog.SetTab(CShobatsuCmdDialog::kTabSubordinates);
    EXPECT_EQ(dialog.m_targetCount, 0) << "a tab switch clears the targets";
    EXPECT_FALSE(dialog.IsPersonSelected(0));
    dialog.TogglePerson(0);
    ASSERT_EQ(dialog.m_targetCount, 1);
    EXPECT_EQ(dialog.m_targets[0], 11);
    EXPECT_EQ(dialog.FameAfterExecution(), fame - std::min(30, base));
    EXPECT_EQ(dialog.FameAfterRelease(), fame) << "no posted facility: banishing costs nothing";
    dialog.UpdateControls();
    EXPECT_EQ(dialog.m_previewTrends[0], 1) << "executing a subordinate lowers it";
    EXPECT_EQ(dialog.m_previewTrends[1], 0);
    dialog.TogglePerson(0);
    EXPECT_EQ(dialog.m_targetCount, 0);
}

// OK releases on the captives tab and banishes on the subordinates tab, and looks it; each tab's
// cards are shown.
TEST_F(StatecraftTest, ThePunishmentDialogsOkLooksLikeWhatItDoesOnEachTab)
{
    CaptureInCityThree(2);
    CShobatsuCmdDialog dialog;
    SetUpCommandDialog(dialog, ovgl::GetRootAllocator(), 976, 280, 22);
    dialog.m_dialogOptions = CQorvuDialog::kFirstButton | CQorvuDialog::kSecondButton | CQorvuDialog::kThirdButton;
    dialog.Init(3);
    dialog.Open();
    ASSERT_NE(dialog.m_buttons[CQorvuDialog::kButtonFirst], nullptr);
    EXPECT_EQ(dialog.m_okGroup, 945) << "captives: release";
    ASSERT_NE(dialog.m_list, nullptr);
    EXPECT_TRUE(dialog.m_list->IsVisible());
    ViewEvent click;
    click.code = kEventClick;
    click.id = CShobatsuCmdDialog::kSubordinateTabId;
    dialog.OnEvent(click);
    EXPECT_EQ(dialog.m_tab, CShobatsuCmdDialog::kTabSubordinates);
    EXPECT_EQ(dialog.m_okGroup, 929) << "subordinates: banish";
    ASSERT_NE(dialog.m_list, nullptr);
    EXPECT_TRUE(dialog.m_list->IsVisible()) << "the new tab's cards are shown";
    ASSERT_NE(dialog.m_list->m_sprite, nullptr);
    EXPECT_NE(dialog.m_list->m_sprite->GetManager(), nullptr) << "on the screen";
    dialog.Close();
    dialog.DestroyButtons();
}

TEST_F(StatecraftTest, TheStrategyDialogTakesTheForcesSlotsAndAsksWhenNoEnemyIsInReach)
{
    int list[3] = {25, 3, -2};
    CHisakuCmdDialog council;
    council.SetHisakuList(list);
    EXPECT_EQ(list[0], -1);
    EXPECT_EQ(list[1], 3);
    EXPECT_EQ(list[2], -1);
    EXPECT_EQ(council.m_force, nullptr);
    council.SelectCard(0);
    EXPECT_EQ(council.m_selectedCard, -1) << "an empty slot cannot be chosen";
    council.SelectCard(1);
    EXPECT_EQ(council.m_selectedCard, 1);
    EXPECT_FALSE(council.ConfirmChoice(3)) << "nothing is used without a force";

    GetForce(1)->AddHisaku(3);
    GetForce(1)->AddHisaku(1);
    CHisakuCmdDialog dialog;
    dialog.SetForce(GetForce(1));
    EXPECT_EQ(dialog.m_slots[0] + dialog.m_slots[1], 4) << "the force's two strategies";
    EXPECT_EQ(dialog.m_slots[2], -1);
    EXPECT_TRUE(dialog.ConfirmChoice(3));
    // No scheme facility: strategy 1 reaches nobody; a no to the question keeps it, a yes uses it.
    ClickingPlayer& player = GetClickingPlayer();
    player.answers = {false, true};
    EXPECT_FALSE(dialog.ConfirmChoice(1));
    EXPECT_EQ(dialog.m_selectedCard, -1) << "the card let go";
    EXPECT_TRUE(dialog.ConfirmChoice(1));
    EXPECT_EQ(player.questions.size(), 2u);
}

TEST_F(StatecraftTest, TheDiplomacyDialogNeedsATargetAndAnEnvoyAndSendsNoIntent)
{
    CGaikouCmdDialog dialog;
    dialog.Init(1);
    ASSERT_GE(dialog.m_rulerCount, 2) << "the rulers of the other forces";
    ASSERT_GE(dialog.m_envoyCount, 1);
    GaikouOrder order;
    EXPECT_EQ(dialog.GetOrder(&order), 0);
    dialog.ChooseEnvoy(0);
    EXPECT_FALSE(dialog.CanConfirm());
    dialog.ChooseTarget(99);
    EXPECT_FALSE(dialog.CanConfirm());
    dialog.ChooseTarget(0);
    ASSERT_TRUE(dialog.CanConfirm());
    ASSERT_EQ(dialog.GetOrder(&order), 1);
    EXPECT_EQ(order.city, 1);
    EXPECT_EQ(order.envoy, dialog.m_envoys[0]);
    EXPECT_EQ(GetPerson(GetForce(order.targetForce)->GetRulerId())->GetId(), dialog.m_rulers[0]);
    EXPECT_EQ(order.intent, kIntentNone);
    EXPECT_EQ(order.targetCity, -1);
    EXPECT_GE(order.turns, 1);
}

// The target rulers come nearest first (command turns from the envoy's city), then by force.
TEST_F(StatecraftTest, TheDiplomacyTargetsAreListedNearestFirst)
{
    class CListTurnsPort : public CScriptedPlayerPort {
    public:
        int GetListCityTurns(int city) override { return ::GetListCityTurns(city); }
    } player;
    SetParam(48, 1);
    GetCity(1)->SetAllCityHops(3, 5);
    GetCity(1)->SetAllCityHops(4, 2);
    // Force 1's ruler far off, force 2's next door: the order is not the forces' own.
    CGaikouCmdDialog dialog;
    dialog.Init(1);
    ASSERT_GE(dialog.m_rulerCount, 2);
    std::vector<std::pair<int, int>> listed; // turns, force
    for (int i = 0; i < dialog.m_rulerCount; ++i) {
        const CPerson* ruler = GetPerson(dialog.m_rulers[i]);
        ASSERT_NE(ruler, nullptr);
        listed.emplace_back(GetCommandTurnsByDistance(ruler->GetCityIndex(), 1), ruler->GetForceIndex());
    }
    EXPECT_TRUE(std::is_sorted(listed.begin(), listed.end()));
    EXPECT_NE(listed.front().first, listed.back().first) << "the fixture's rulers lie at different distances";
    EXPECT_EQ(GetDiplomacyOriginCity(), -1) << "the lists' reference is given back";
    EXPECT_EQ(GetDiplomacyForce(), -1);
}

TEST_F(StatecraftTest, TheDiplomacyPicksListTheRulersForcesAndTheEnvoysAndTakeTheChoiceBack)
{
    struct Pick {
        int startMode = -1, typeCode = -1, count = 0, maximum = 0;
        std::vector<CObject*> objects;
    };
    static Pick s_pick;
    static int s_choose = 0;
    s_pick = Pick();
    GetClickingLists().script = [](const ShownPick& shown) {
        s_pick.startMode = shown.mode;
        s_pick.typeCode = shown.typeCode;
        s_pick.count = int(shown.objects.size());
        s_pick.maximum = shown.maximum;
        s_pick.objects = shown.objects;
        return s_choose >= 0 && s_choose < s_pick.count ? Mark({shown.objects[size_t(s_choose)]}) : Leave();
    };
    CGaikouCmdDialog dialog;
    dialog.Init(1);
    ASSERT_GE(dialog.m_rulerCount, 2);
    s_choose = dialog.m_rulerCount - 1;
    dialog.RunPickButton(0);
    EXPECT_EQ(s_pick.startMode, 1) << "the first button starts on the map";
    EXPECT_EQ(s_pick.typeCode, kPickTypeForces);
    EXPECT_EQ(s_pick.maximum, 1);
    const CPerson* lastRuler = GetPerson(dialog.m_rulers[dialog.m_rulerCount - 1]);
    ASSERT_EQ(s_pick.count, dialog.m_rulerCount);
    EXPECT_EQ(s_pick.objects.back(), GetForce(lastRuler->GetForceIndex())) << "the flow lists forces";
    ASSERT_NE(dialog.m_targetForce, nullptr);
    EXPECT_EQ(dialog.m_targetForce->GetIndex(), lastRuler->GetForceIndex());
    EXPECT_EQ(dialog.m_targetItems[dialog.m_rulerCount - 1].selected, 1) << "back on the ruler's card";
    s_choose = -1;
    dialog.RunPickButton(1);
    EXPECT_EQ(s_pick.startMode, 0);
    EXPECT_EQ(dialog.m_targetForce->GetIndex(), lastRuler->GetForceIndex()) << "a cancelled pick changes nothing";
    EXPECT_FALSE(dialog.CanConfirm());
    s_choose = 0;
    dialog.RunPickButton(2);
    EXPECT_EQ(s_pick.typeCode, kPickTypeOfficers);
    ASSERT_EQ(dialog.m_envoy, GetPerson(dialog.m_envoys[0]));
    EXPECT_TRUE(dialog.CanConfirm());
}

TEST_F(StatecraftTest, TheProposalDialogOpensTermsByTheRelationAndRefusesTwoEmptyTerms)
{
    CGaikouKousyouCmdDialog dialog;
    dialog.SetState(1, GetPerson(2), 3, NegotiationProposal());
    EXPECT_EQ(dialog.ConfirmRefusal(), 10755) << "both terms none";
    EXPECT_TRUE(dialog.ChooseTerm(0)); // 同盟
    EXPECT_EQ(dialog.m_proposal.requestKind, kNegoAlliance);
    EXPECT_EQ(dialog.ConfirmRefusal(), 0);
    dialog.m_proposal.offerKind = kNegoGold;
    dialog.m_proposal.offerValue = 500;
    EXPECT_TRUE(dialog.ChooseTerm(7)); // 勧告 clears the offer
    EXPECT_EQ(dialog.m_proposal.requestKind, kNegoSurrender);
    EXPECT_EQ(dialog.m_proposal.offerKind, kNegoNone);
    EXPECT_EQ(dialog.m_proposal.offerValue, 0);

    GetForce(0)->SetAllianceMonths(1, 12);
    EXPECT_FALSE(dialog.IsTermOpen(0)) << "allied already";
    EXPECT_FALSE(dialog.IsTermOpen(6)) << "no ceasefire with an ally";
    EXPECT_FALSE(dialog.ChooseTerm(0));
    EXPECT_EQ(dialog.m_proposal.requestKind, kNegoSurrender) << "a closed term changes nothing";
    EXPECT_TRUE(dialog.IsTermOpen(11));
    EXPECT_FALSE(dialog.IsTermOpen(20));
}

// The negotiation dialog's labels and values keep inside their views and off the term buttons, in
// both modes: eight-character labels and a ruler's "...側がやや有利" fit, and nothing passes the
// content's width.
TEST_F(StatecraftTest, TheNegotiationDialogsTextsKeepClearOfEachOther)
{
    for (int mode : {CGaikouKousyouCmdDialog::kModePropose, CGaikouKousyouCmdDialog::kModeAnswer}) {
        CGaikouKousyouCmdDialog dialog;
        DialogSetup setup;
        InitDialogSetup(&setup);
        setup.allocator = ovgl::GetRootAllocator();
        setup.width = 1024;
        setup.height = 424;
        dialog.Setup(setup);
        dialog.SetMode(mode);
        dialog.SetState(1, GetPerson(2), 3, NegotiationProposal());
        dialog.BuildFrame();
        dialog.CreateButtons();
        ASSERT_NE(dialog.m_contentView, nullptr);
        // Each text part of a view as a rectangle in the content view; a glyph is 20 wide.
        struct Part {
            Rect r;
            const char* what;
        };
        std::vector<Part> parts;
        const auto add = [&](const CParamView2* v, const char* label, int valueChars) {
            if (v == nullptr || !v->IsVisible()) {
                return;
            }
            const Rect at = v->GetRect();
            const ParamViewStyle& st = v->m_paramStyle;
            if (st.labelWidth > 0) {
                EXPECT_GE(st.labelWidth, 20 * int(std::string(label).size() / 2)) << label << " fits";
                parts.push_back({Rect{at.x + st.labelX, at.y, st.labelWidth, at.h}, label});
            }
            if (st.valueWidth > 0) {
                EXPECT_GE(st.valueWidth, 20 * valueChars) << label << "'s value fits";
                EXPECT_LE(at.x + st.valueX + st.valueWidth, at.x + at.w) << label;
                parts.push_back({Rect{at.x + st.valueX, at.y, st.valueWidth, at.h}, label});
            }
            EXPECT_LE(at.x + at.w, 1024) << label;
        };
        const char* const labels[5] = {"残り交渉回数", "名声差による影響", "交渉条件の評価", "成功見込", "心証"};
        for (int n = 0; n < CGaikouKousyouCmdDialog::kViewCount; ++n) {
            // The long values: the ruler's name (up to five characters) and "側がやや有利".
            add(dialog.m_views[n], labels[n], n == 1 || n == 2 ? 11 : 4);
        }
        add(dialog.m_sideViews[0], "相性", 2);
        add(dialog.m_sideViews[1], "政治", 1);
        const auto apart = [](const Rect& a, const Rect& b) {
            return a.x + a.w <= b.x || b.x + b.w <= a.x || a.y + a.h <= b.y || b.y + b.h <= a.y;
        };
        for (size_t i = 0; i < parts.size(); ++i) {
            for (const CQorvuStrNarButton* term : dialog.m_terms) {
                if (term != nullptr) {
                    EXPECT_TRUE(apart(parts[i].r, term->GetRect())) << parts[i].what << " under a term button";
                }
            }
            for (size_t j = i + 1; j < parts.size(); ++j) {
                EXPECT_TRUE(apart(parts[i].r, parts[j].r)) << parts[i].what << " / " << parts[j].what;
            }
        }
        dialog.DestroyButtons();
        dialog.ReleaseSprite();
    }
}

TEST_F(StatecraftTest, TheAnswerDialogShowsTheEnvoysTermsAndNeverAcceptsWithoutTheThirdButton)
{
    CGaikouKousyouCmdDialog dialog;
    dialog.SetMode(CGaikouKousyouCmdDialog::kModeAnswer);
    NegotiationProposal proposal;
    proposal.requestKind = kNegoGold;
    proposal.requestValue = 500;
    proposal.offerKind = kNegoFood;
    proposal.offerValue = 300;
    dialog.SetState(0, GetPerson(10), 2, proposal);
    CCommandMessage request(10759);
    request.Number(0, 500);
    EXPECT_EQ(std::string(dialog.MakeAnswerTermText(false)), request.GetText());
    CCommandMessage offer(10775);
    offer.Number(0, 300);
    EXPECT_EQ(std::string(dialog.MakeAnswerTermText(true)), offer.GetText());
    dialog.m_proposal.offerKind = kNegoAlliance;
    EXPECT_STREQ(dialog.MakeAnswerTermText(true), "") << "no alliance can be offered";
    dialog.m_proposal.requestKind = kNegoSurrender;
    EXPECT_EQ(dialog.ImpressionAfterAnswer(), -1) << "surrender advice shows no after-value";

    ClickingPlayer& player = GetClickingPlayer();
    player.answers = {false};
    dialog.EndOk(); // refuse the offer? no
    EXPECT_EQ(dialog.m_answer, kAnswerAccept) << "unchanged until a question is answered yes";
    player.answers = {true};
    dialog.EndOk();
    EXPECT_EQ(dialog.m_answer, kAnswerRefuseOffer) << "the offer refused";
    EXPECT_EQ(player.questions.size(), 2u);
    EXPECT_EQ(RunAnswerDialog(1, GetPerson(10), proposal, 2), kAnswerRefuseRequest)
        << "a wait ended without a button refuses";
    EXPECT_EQ(RunAnswerDialog(1, GetPerson(20), proposal, 2), kAnswerRefuseRequest) << "an envoy of another force";
    EXPECT_EQ(RunAnswerDialog(7, GetPerson(10), proposal, 2), kAnswerRefuseRequest) << "no such force";
}

} // namespace
