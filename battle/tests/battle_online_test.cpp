// The lockstep exchange of online matches and the match against the computer, over a peer and an
// online user that the test plays.
#include "battle/sim/battle_online.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <vector>

#include <gtest/gtest.h>

#include "battle/sim/battle_order.h"
#include "battle/sim/battle_run.h"
#include "battle/sim/battle_state.h"
#include "battle/sim/duel_rules.h"
#include "battle/sim/unit_formation.h"
#include "battle/stage/direction_base.h"
#include "battle/stage/direction_manager.h"
#include "battle/tests/battle_fixture.h"
#include "game/game.h"
#include "game/game_options.h"
#include "host/bytes.h"
#include "host/clock.h"
#include "host/headless/headless.h"
#include "world/adjust_param.h"
#include "world/online_tables.h"
#include "world/record_bits.h"
#include "world/reference_tables.h"
#include "world/tests/world_fixture.h"

namespace {

class TestOnline : public IBattleOnline {
public:
    std::deque<std::vector<uint8_t>> incoming;
    std::vector<std::vector<uint8_t>> sent;
    int loaded = 1;
    int64_t deck[6] = {-1, -1, -1, -1, -1, -1};
    uint32_t progress = 0;
    int chosenPlan = -1;
    int plansLoaded = 0;
    int deckLoaded = 0;

    int NetSend(const uint8_t* data, int size) override
    {
        sent.emplace_back(data, data + size);
        return size;
    }
    // A silent peer: each look finds nothing and the clock moves on by this much.
    uint32_t silentLookMs = 0;
    int NetReceive(uint8_t* buffer, int size) override
    {
        if (incoming.empty()) {
            host::headless::AdvanceClock(silentLookMs);
            return 0;
        }
        const std::vector<uint8_t> m = incoming.front();
        incoming.pop_front();
        const int n = int(m.size()) < size ? int(m.size()) : size;
        std::copy(m.begin(), m.begin() + n, buffer);
        return n;
    }
    int IsUserDataLoaded() override { return loaded; }
    void LoadUserSecretPlans() override { ++plansLoaded; }
    void LoadUserDeck() override { ++deckLoaded; }
    int64_t GetDeckSlot(int n) override { return unsigned(n) < 6u ? deck[n] : -1; }
    uint32_t GetProgressValue() override { return progress; }
    int GetChosenSecretPlan() override { return chosenPlan; }
    const char* GetPlayerName() override { return "とても長いプレイヤーの名前です"; }
    int reportOk = 1, playOnAllowed = 0;
    std::vector<int> reports;
    int ReportDisconnect(int reason) override
    {
        reports.push_back(reason);
        return reportOk;
    }
    int CanPlayOnAgainstComputer() override { return playOnAllowed; }
    // The service's reply to the result: what the send's answer left, then one per poll.
    int firstReply = kResultReplyNone;
    std::deque<int> replies;
    std::vector<uint32_t> pollTimes;
    int CheckResultReply(int poll) override
    {
        if (poll == 0) {
            return firstReply;
        }
        pollTimes.push_back(host::TimeGetTime());
        if (replies.empty()) {
            return kResultReplyNone;
        }
        const int r = replies.front();
        replies.pop_front();
        return r;
    }
    int handOverOk = 1, handOvers = 0;
    int IsInComputerMatch() override { return playOnAllowed; }
    int HandOverComputerMatch() override
    {
        ++handOvers;
        return handOverOk;
    }
};

std::vector<int> s_shown;
std::vector<int> s_asked;
int s_choice = 1;
constexpr int kClosed = -1;

void RecordLine(int messageId)
{
    s_shown.push_back(messageId);
}

void RecordClose()
{
    s_shown.push_back(kClosed);
}

int Choose(int questionId)
{
    s_asked.push_back(questionId);
    return s_choice;
}

BattleOrder ReadRecord(const std::vector<uint8_t>& bytes, int i)
{
    const uint8_t* p = bytes.data() + 20 * i;
    BattleOrder o;
    o.kind = int32_t(host::ReadLE32(p));
    o.turn = int32_t(host::ReadLE32(p + 4));
    for (int k = 0; k < 3; ++k) {
        o.arguments[k] = int32_t(host::ReadLE32(p + 8 + 4 * k));
    }
    return o;
}

std::vector<uint8_t> PeerMessage(const std::vector<BattleOrder>& orders, int turn, uint32_t checksum)
{
    std::vector<uint8_t> bytes(kLockstepBytes, 0);
    int i = 0;
    for (const BattleOrder& o : orders) {
        WriteOrderBytes(o, bytes.data() + 20 * i++);
    }
    BattleOrder sum;
    sum.kind = kOrderChecksum;
    sum.turn = turn;
    sum.arguments[0] = int32_t(checksum);
    WriteOrderBytes(sum, bytes.data() + 20 * i);
    return bytes;
}

BattleOrder Order(int kind, int turn, int a0, int a1 = 0, int a2 = 0)
{
    BattleOrder o;
    o.kind = kind;
    o.turn = turn;
    o.arguments[0] = a0;
    o.arguments[1] = a1;
    o.arguments[2] = a2;
    return o;
}

class BattleOnlineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InstallTestBattleWorld();
        ResetBattleState(GetBattleState());
        ResetBattleOnline();
        InstallBattleOnline(&online);
        state = GetBattleState();
        // A broken match's messages are noted and its question answered with the end.
        s_shown.clear();
        s_asked.clear();
        s_choice = 1;
        SetBrokenMatchUi(&kRecordingUi);
    }
    void TearDown() override
    {
        SetBrokenMatchUi(nullptr);
        ReleaseBattleScene();
        ResetBattleOnline();
    }
    static constexpr BrokenMatchUi kRecordingUi{&RecordLine, &Choose, &RecordLine, &RecordClose};
    // An online match (mode 1) seen from side 0; two units a side.
    void StartMatch()
    {
        setup.Clear();
        ResetBattleSetup(&setup);
        setup.SetMode(kBattleModeOnline1);
        setup.SetMapId(45);
        for (int e : {0, 1, 60, 61}) {
            ASSERT_EQ(FillBattleUnitEntryFromPerson(e < 60 ? e : e - 50, setup.Entry(e), 0, 3000), 1);
        }
        ASSERT_EQ(InitBattleState(state, &setup, 0, 0, -1, 0, 0), 1);
        ASSERT_EQ(SetupBattle(&setup, &heaps.heaps.map, &heaps.heaps.second, &heaps.heaps.third), 1);
    }
    TestOnline online;
    BattleState* state = nullptr;
    BattleSetup setup;
    TestBattleHeaps heaps;
};

} // namespace

TEST_F(BattleOnlineTest, ATurnSendsItsOrdersOfTheLastTurnsAndTheChecksum)
{
    StartMatch();
    const int32_t move[3] = {1, 5000, 6000};
    for (int turn : {0, 3, 4, 5, 6}) {
        state->turnCount = turn;
        IssueBattleOrder(kOrderPlayerMove, move, 3, 0, 1); // online: into the delayed queue
    }
    const int32_t duel[3] = {0, 16, 3};
    IssueBattleOrder(kOrderDuelResult, duel, 3, 0, 0);
    state->turnCount = 5;
    state->lastPeerTurn = 4; // the peer's turn 4 is in: the receive has nothing to do
    ASSERT_EQ(RunLockstepExchange(state), 1);
    ASSERT_EQ(online.sent.size(), 1u);
    const std::vector<uint8_t>& m = online.sent[0];
    ASSERT_EQ(m.size(), size_t(kLockstepBytes));
    // Turns 3 to 5 (the delay of 2 repeats two turns), the duel result kept back, then the checksum.
    EXPECT_EQ(ReadRecord(m, 0).turn, 3);
    EXPECT_EQ(ReadRecord(m, 1).turn, 4);
    EXPECT_EQ(ReadRecord(m, 2).turn, 5);
    EXPECT_EQ(ReadRecord(m, 2).arguments[1], 5000);
    const BattleOrder sum = ReadRecord(m, 3);
    EXPECT_EQ(sum.kind, kOrderChecksum);
    EXPECT_EQ(sum.turn, 5);
    EXPECT_EQ(uint32_t(sum.arguments[0]), state->checksums[5 % 3]);
    EXPECT_EQ(uint32_t(sum.arguments[0]), ComputeBattleChecksum(state));
    EXPECT_EQ(ReadRecord(m, 4).kind, 0);
}

TEST_F(BattleOnlineTest, ThePeersOrdersJoinTheOtherSidesRingOnceEach)
{
    StartMatch();
    state->turnCount = 0;
    ASSERT_EQ(RunLockstepExchange(state), 1); // turn 0: only the send
    const uint32_t ours = state->checksums[0];
    state->turnCount = 1;
    // The peer's turn 0: a move, a duel result (never taken), a surrender of our side (refused).
    online.incoming.push_back(
        PeerMessage({Order(kOrderPlayerMove, 0, 1 << 16, 100, 200), Order(kOrderDuelResult, 0, 16, 0, 3),
                     Order(kOrderSurrender, 0, 0), Order(kOrderSurrender, 0, 1)},
                    0, ours));
    ASSERT_EQ(RunLockstepExchange(state), 1);
    BattleOrderQueue* q = GetBattleUnitManager()->delayedQueue;
    ASSERT_EQ(q->writeIndex[1], 2);
    EXPECT_EQ(q->rings[1][0].kind, kOrderPlayerMove);
    EXPECT_EQ(q->rings[1][0].arguments[2], 200);
    EXPECT_EQ(q->rings[1][1].kind, kOrderSurrender);
    EXPECT_EQ(q->rings[1][1].arguments[0], 1);
    EXPECT_EQ(state->lastPeerTurn, 0);
    // The same turn again changes nothing: its records are in.
    EXPECT_EQ(ReceiveTurnRecords(state, 0), 1);
    EXPECT_EQ(q->writeIndex[1], 2);
    EXPECT_EQ((state->flags & kBattleEnded), 0u);
}

TEST_F(BattleOnlineTest, AChecksumThatDiffersEndsTheMatchOutOfSync)
{
    StartMatch();
    state->turnCount = 0;
    ASSERT_EQ(RunLockstepExchange(state), 1);
    state->turnCount = 1;
    online.incoming.push_back(PeerMessage({}, 0, state->checksums[0] + 1));
    RunLockstepExchange(state);
    EXPECT_NE(state->flags & kBattleEnded, 0u);
    EXPECT_EQ(state->resultCode, 1);
    // A result code of 0 to 2 is a broken match.
}

TEST_F(BattleOnlineTest, AFrameWithoutThePeersRecordsStallsAndALongStallEndsTheMatch)
{
    StartMatch();
    SetParam(407, 1000);
    SetParam(408, 1000);
    state->tickCount = 3; // tick 4 ends turn 1, which needs the peer's turn 0
    state->turnCount = 1;
    ResetBattleClocks(state);
    state->lastTickTime -= 150;
    EXPECT_EQ(BattleFrameStep(0), 1);
    EXPECT_EQ(state->tickCount, 3) << "stalled";
    EXPECT_EQ(state->tickDue, 0);
    EXPECT_EQ(state->worldFrameTime, 0);
    // The records arrive: the tick runs.
    online.incoming.push_back(PeerMessage({}, 0, state->checksums[0]));
    state->lastTickTime -= 150;
    EXPECT_EQ(BattleFrameStep(0), 1);
    EXPECT_EQ(state->tickCount, 4);
    // With no time allowed for one stall the next missing turn ends the match: no reply.
    SetParam(407, 0);
    state->tickCount = 5;
    state->turnCount = 2;
    state->lastTickTime -= 150;
    BattleFrameStep(0);
    state->lastTickTime -= 150;
    host::TimeSleep(2);
    BattleFrameStep(0);
    EXPECT_NE(state->flags & kBattleEnded, 0u);
    EXPECT_EQ(state->resultCode, 0);
}

TEST_F(BattleOnlineTest, ADuelChallengeFirstReadsThePeersTurnAndASilentPeerEndsTheBattle)
{
    StartMatch();
    const BattleOrder challenge = Order(kOrderDuelChallenge, 3, 0, 16);
    state->turnCount = 5;
    state->lastPeerTurn = 3;
    // The peer's turn 4 stands before its duel plays on the stream: it is read before the duel.
    online.incoming.push_back(PeerMessage({Order(kOrderPlayerMove, 4, 1 << 16, 100, 200)}, 4, state->checksums[1]));
    DispatchOrder(challenge);
    EXPECT_TRUE(online.incoming.empty());
    EXPECT_EQ(state->lastPeerTurn, 4);
    EXPECT_EQ(GetBattleUnitManager()->delayedQueue->writeIndex[1], 1);
    EXPECT_EQ(state->flags & kBattleEnded, 0u);
    // Its records of the turn are in: nothing more to wait for.
    online.incoming.push_back(PeerMessage({}, 5, 0));
    DispatchOrder(challenge);
    EXPECT_EQ(online.incoming.size(), 1u);
    online.incoming.clear();
    // A peer that never sends its next turn: the stall limits end the battle instead of a hang,
    // and no duel is fought.
    SetParam(407, 1);
    SetParam(408, 1000);
    online.silentLookMs = 100;
    state->turnCount = 6;
    DispatchOrder(challenge);
    EXPECT_NE(state->flags & kBattleEnded, 0u);
    EXPECT_EQ(state->resultCode, 0);
    EXPECT_EQ(std::count(s_shown.begin(), s_shown.end(), 6128), 1);
    EXPECT_EQ(GetBattleUnitManager()->immediateQueue->writeIndex[0], 0);
}

// A duel broken off by a silent peer after a bout was fought, and played on against the computer:
// the bouts fought still decide the duel, whose result order is issued as after a whole one.
TEST_F(BattleOnlineTest, ADuelBrokenOffAndPlayedOnStillReportsTheBoutsFought)
{
    StartMatch();
    BattleUnitManager* m = GetBattleUnitManager();
    CUnitFormation* a = FindActiveBattleUnit(0, m);
    CUnitFormation* b = FindActiveBattleUnit(16, m);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    a->entry.SetBravery(3);
    b->entry.SetBravery(3);
    a->target = b;
    b->target = a;
    state->turnCount = 5;
    state->lastPeerTurn = 4; // the peer's turn is in: no wait before the duel
    SetParam(409, 0);        // the peer's next play is not waited for
    online.playOnAllowed = 1;
    s_choice = 0; // play on
    // The peer's first play names no card and loses the bout; then it falls silent.
    uint8_t empty[kDuelPlayBytes] = {};
    WriteDuelPlay(DuelPlay(), empty);
    online.incoming.emplace_back(empty, empty + kDuelPlayBytes);
    DispatchOrder(Order(kOrderDuelChallenge, 5, 0, 16));
    EXPECT_EQ(state->mode, kBattleModeOnlineVsCpu);
    EXPECT_EQ(state->flags & kBattleEnded, 0u);
    const BattleOrderQueue* q = m->immediateQueue;
    int results = 0;
    for (int i = 0; i < q->writeIndex[0]; ++i) {
        const BattleOrder& o = q->rings[0][i];
        if (o.kind == kOrderDuelResult) {
            ++results;
            EXPECT_EQ(o.arguments[0], a->slot) << "the side that won the bout";
            EXPECT_EQ(o.arguments[1], b->slot);
            EXPECT_GT(o.arguments[2], 0);
        }
    }
    EXPECT_EQ(results, 1);
}

TEST_F(BattleOnlineTest, TheStartTokenMustComeBack)
{
    StartMatch();
    SetParam(406, 0); // no wait: one look
    uint8_t token[4];
    host::WriteLE32(token, kPeerStartToken);
    online.incoming.emplace_back(token, token + 4);
    EXPECT_EQ(WaitForPeerStart(state), 1);
    EXPECT_EQ(host::ReadLE32(online.sent.back().data()), kPeerStartToken);
    EXPECT_TRUE(s_shown.empty());
    EXPECT_TRUE(online.reports.empty());
    host::WriteLE32(token, kPeerStartToken + 1);
    online.incoming.emplace_back(token, token + 4);
    EXPECT_EQ(WaitForPeerStart(state), 0);
    EXPECT_EQ(WaitForPeerStart(state), 0) << "nothing arrives";
    // Each failed start is told the player and reported to the service.
    EXPECT_EQ(s_shown, (std::vector<int>{6124, 6124}));
    EXPECT_EQ(online.reports, (std::vector<int>{kDisconnectNoAnswer, kDisconnectNoAnswer}));
    state->mode = kBattleModeCpuMatch;
    EXPECT_EQ(WaitForPeerStart(state), 1) << "no peer outside modes 1 and 2";
}

TEST_F(BattleOnlineTest, OutsideOnlineMatchesNothingIsExchanged)
{
    setup.Clear();
    ResetBattleSetup(&setup);
    ASSERT_EQ(FillBattleUnitEntryFromPerson(0, setup.Entry(0), 0, 3000), 1);
    ASSERT_EQ(FillBattleUnitEntryFromPerson(10, setup.Entry(60), 0, 3000), 1);
    ASSERT_EQ(InitBattleState(state, &setup, 0, 0, -1, 0, 0), 1);
    ASSERT_EQ(SetupBattle(&setup, &heaps.heaps.map, &heaps.heaps.second, &heaps.heaps.third), 1);
    BattleOrder out[kLockstepRecords];
    EXPECT_EQ(CollectTurnOrders(out, GetBattleUnitManager()->delayedQueue, 0, 5, 0), 0);
    ResetBattleClocks(state);
    state->lastTickTime -= 150;
    EXPECT_EQ(BattleFrameStep(0), 1);
    EXPECT_EQ(state->tickCount, 1);
    EXPECT_TRUE(online.sent.empty());
}

namespace {

// Cards 0 to 199 with a name and plain figures; plans 0 to 19, plan 3 held back from battles.
void LoadMatchTables(const std::vector<int>& userPlans)
{
    std::vector<uint8_t> cards(200 * 79, 0);
    for (int i = 0; i < 200; ++i) {
        uint8_t* c = cards.data() + 79 * i;
        std::memcpy(c + 8, "武田", 4);
        std::memcpy(c + 13, "一郎", 4);
        host::WriteLE16(c + 4, uint16_t(300 + i)); // the card's officer
        host::WriteLE16(c + 61, uint16_t(1000 + i));
        c[64] = 50;
        c[65] = 60;
        c[66] = 70;
        c[67] = uint8_t(i % 3);
    }
    ASSERT_TRUE(GetNetCardTable()->Load(cards.data(), 200));
    ASSERT_TRUE(GetHisakuTable()->SetCount(20));
    for (int p = 0; p < 20; ++p) {
        const CRecordView r(GetHisakuTable()->RecordBytes(p));
        r.SetWord(1, 1);
        r.SetBits(22, 8, 1, p == 3 ? 1 : 0);
    }
    std::vector<uint8_t> list(8 * userPlans.size(), 0);
    for (size_t i = 0; i < userPlans.size(); ++i) {
        host::WriteLE16(list.data() + 8 * i, uint16_t(userPlans[i] & 0x7F));
    }
    ASSERT_TRUE(GetNetUserHisakuTable()->Load(list.data(), int(userPlans.size()), 0));
}

} // namespace

TEST_F(BattleOnlineTest, TheMatchAgainstTheComputerTakesTheDeckAndTheOpponentOfTheGrade)
{
    LoadMatchTables({2, 5, 3, -1, 25});
    online.deck[0] = int64_t(uint64_t(7) | uint64_t(5000) << 32);
    online.deck[1] = 1200; // not a card of the match
    online.deck[2] = 9;
    struct GradeCase {
        uint32_t progress;
        int firstCard; // of the opponent
        int cards;
    };
    constexpr GradeCase kCases[] = {
        {0, 111, 3},         // grade 1
        {5'999, 147, 4},     // grade 6
        {24'999, 176, 4},    // grade 25
        {28'000, 184, 6},    // grade 29
        {4'000'000, 184, 6}, // capped at grade 30
    };
    for (const GradeCase& c : kCases) {
        SCOPED_TRACE(c.progress);
        online.progress = c.progress;
        ASSERT_EQ(FillCpuMatchSetup(&setup), 1);
        EXPECT_EQ(setup.GetMode(), kBattleModeCpuMatch);
        EXPECT_GE(setup.GetMapId(), 45);
        EXPECT_LE(setup.GetMapId(), 47);
        EXPECT_EQ(setup.Entry(60).GetLeaderId(), c.firstCard);
        int used = 0;
        for (int e = 60; e < 66; ++e) {
            used += setup.Entry(e).IsInUse() ? 1 : 0;
        }
        EXPECT_EQ(used, c.cards);
    }
    EXPECT_EQ(setup.Entry(0).GetLeaderId(), 7);
    EXPECT_FALSE(setup.Entry(1).IsInUse()) << "card ids from 1000 on are refused";
    EXPECT_EQ(setup.Entry(2).GetLeaderId(), 9);
    // The entries hold the cards' numbers, the commanders are the cards' officers.
    EXPECT_EQ(setup.GetCommander(0), 307);
    EXPECT_EQ(setup.GetCommander(1), 484);
    EXPECT_EQ(setup.GetReserveTroops(1), GetAdjustParamValue(483));
    // No chosen plan: the last usable one of the list (3 is held back, -1 and 25 are no plans).
    EXPECT_EQ(setup.GetSecretPlan(0), 5);
    const int other = setup.GetSecretPlan(1);
    EXPECT_TRUE(other == 2 || other == 5) << other;
    online.chosenPlan = 2;
    ASSERT_EQ(FillCpuMatchSetup(&setup), 1);
    EXPECT_EQ(setup.GetSecretPlan(0), 2);
    online.chosenPlan = 3;
    ASSERT_EQ(FillCpuMatchSetup(&setup), 1);
    EXPECT_EQ(setup.GetSecretPlan(0), 5);
    // The player's long name keeps its terminator.
    EXPECT_LT(std::strlen(setup.GetArmyName(0)), 20u);
    // The map is drawn anew for every match, from the clock.
    bool seen[3] = {};
    for (uint32_t ms = 0; ms < 40; ++ms) {
        host::headless::SetClock(1'000'000 + ms * 977);
        ASSERT_EQ(FillCpuMatchSetup(&setup), 1);
        seen[setup.GetMapId() - 45] = true;
    }
    EXPECT_TRUE(seen[0] && seen[1] && seen[2]) << "all three match maps come up";
}

TEST_F(BattleOnlineTest, NoMatchAgainstTheComputerWithoutUserDataOrAUsablePlan)
{
    LoadMatchTables({3});
    EXPECT_EQ(FillCpuMatchSetup(&setup), 0) << "only a held-back plan";
    LoadMatchTables({1});
    online.loaded = 0;
    EXPECT_EQ(FillCpuMatchSetup(&setup), 0);
    EXPECT_EQ(RunCpuMatchBattle(), 0);
    EXPECT_EQ(online.plansLoaded, 0) << "nothing runs";
    online.loaded = 1;
    ASSERT_EQ(FillCpuMatchSetup(&setup), 1);
    EXPECT_EQ(setup.GetSecretPlan(1), 1);
}

TEST_F(BattleOnlineTest, ABrokenMatchIsReportedAndThePlayerToldBeforeItEndsOrGoesOnAgainstTheComputer)
{
    StartMatch();
    struct Case {
        const char* what;
        int kind, reportOk, councilValue, choice, allowed;
        int reason;
        std::vector<int> shown;
        bool ends;
    };
    const Case cases[] = {
        {"no reply, the end chosen", 0, 1, 0, 1, 1, kDisconnectNoAnswer, {6129, 6275}, true},
        {"out of sync, playing on not possible", 1, 1, 0, 0, 0, kDisconnectInvalidData, {6126, 6275, 6182}, true},
        {"waited too long, the council's flag set", 2, 1, 1, 0, 1, kDisconnectWaitedTooLong, {6129, 6127}, true},
        {"the report refused", 0, 0, 0, 0, 1, kDisconnectNoAnswer, {}, true},
        {"playing on", 0, 1, 0, 0, 1, kDisconnectNoAnswer, {6129, 6275}, false},
    };
    for (const Case& c : cases) {
        state->mode = kBattleModeOnline1;
        state->flags &= ~kBattleEnded;
        state->resultCode = -1;
        state->councilValue = c.councilValue;
        online.reportOk = c.reportOk;
        online.playOnAllowed = c.allowed;
        online.reports.clear();
        s_shown.clear();
        s_choice = c.choice;
        EndOnlineBattleOnError(c.kind);
        EXPECT_EQ(online.reports, std::vector<int>{c.reason}) << c.what;
        EXPECT_EQ(s_shown, c.shown) << c.what;
        EXPECT_EQ((state->flags & kBattleEnded) != 0, c.ends) << c.what;
        if (c.ends) {
            EXPECT_EQ(state->resultCode, c.kind) << c.what;
        } else {
            EXPECT_EQ(state->mode, kBattleModeOnlineVsCpu) << c.what;
            EXPECT_EQ(state->resultCode, -1) << c.what;
        }
    }
}

TEST_F(BattleOnlineTest, AfterTheMatchTheServicesReplyIsAwaitedAndAnUnrecordedResultOffersTheComputer)
{
    StartMatch();
    host::headless::SetIdleClockStep(250);
    GameOptionsRecord& options = GetGameOptions();
    struct Case {
        const char* what;
        int firstReply;
        std::vector<int> replies;
        int councilValue, choice, allowed, handOverOk;
        bool seenBefore;
        int result;
        std::vector<int> shown, asked, reports;
        int mode, handOvers;
    };
    const int none = kResultReplyNone, recorded = kResultReplyRecorded, refused = kResultReplyRefused;
    const Case cases[] = {
        {"recorded with the send, the first match", recorded, {}, 0, 1, 0, 1, false, 1, {5079}, {}, {}, 1, 0},
        {"recorded with the send, once more", recorded, {}, 0, 1, 0, 1, true, 1, {}, {}, {}, 1, 0},
        {"recorded at the second poll", none, {none, recorded}, 0, 1, 0, 1, true, 1, {6134, kClosed}, {}, {}, 1, 0},
        {"a failed poll ends the report", none, {-1}, 0, 1, 0, 1, true, 0, {6134, kClosed}, {}, {}, 1, 0},
        {"refused, the end chosen", none, {refused}, 0, 1, 1, 1, true, 0, {6134, kClosed, 6126}, {6279}, {}, 1, 0},
        {"refused, the council's flag", refused, {}, 1, 0, 1, 1, true, 0, {6126, 6127}, {}, {}, 1, 0},
        {"refused, kept as a match against the computer", refused, {}, 0, 0, 1, 1, true, 1, {6126}, {6279}, {}, 3, 1},
        {"refused, the computer not allowed", refused, {}, 0, 0, 0, 1, true, 0, {6126, 6182}, {6279}, {}, 1, 0},
        {"refused, the hand-over failed", refused, {}, 0, 0, 1, 0, true, 0, {6126, 6182}, {6279}, {}, 3, 1},
        {"no reply in time", none, {}, 0, 1, 1, 1, true, 0, {6134, kClosed, 6125}, {6279}, {kDisconnectNoAnswer}, 1, 0},
    };
    for (const Case& c : cases) {
        state->mode = kBattleModeOnline1;
        state->councilValue = c.councilValue;
        options.SetInt(kOptSeenOnce + 4 * 2, c.seenBefore ? 1 : 0);
        online.firstReply = c.firstReply;
        online.replies.assign(c.replies.begin(), c.replies.end());
        online.pollTimes.clear();
        online.playOnAllowed = c.allowed;
        online.handOverOk = c.handOverOk;
        online.handOvers = 0;
        online.reports.clear();
        s_shown.clear();
        s_asked.clear();
        s_choice = c.choice;
        const uint32_t begin = host::TimeGetTime();
        EXPECT_EQ(AwaitOnlineResultReply(state), c.result) << c.what;
        EXPECT_EQ(s_shown, c.shown) << c.what;
        EXPECT_EQ(s_asked, c.asked) << c.what;
        EXPECT_EQ(online.reports, c.reports) << c.what;
        EXPECT_EQ(state->mode, c.mode) << c.what;
        EXPECT_EQ(online.handOvers, c.handOvers) << c.what;
        EXPECT_EQ(options.IsSeenOnce(2), 1) << c.what;
        // Polls every 3 s, the first 3 s after the send; the wait gives up after 60 s.
        for (size_t i = 0; i < online.pollTimes.size(); ++i) {
            EXPECT_GE(online.pollTimes[i] - (i == 0 ? begin : online.pollTimes[i - 1]), 3000u) << c.what;
        }
        if (c.firstReply == none && c.replies.empty()) {
            EXPECT_GT(host::TimeGetTime() - begin, 60000u) << c.what;
            EXPECT_GE(online.pollTimes.size(), 19u) << c.what;
            EXPECT_LE(online.pollTimes.size(), 20u) << c.what;
        }
    }
    host::headless::SetIdleClockStep(1);
}

TEST_F(BattleOnlineTest, NoTurnIsSentWhileADirectionHoldsTheScene)
{
    // The match's turns stay level: a peer under a direction sends nothing, and its turn goes out
    // once the direction has ended (the other peer waits for it meanwhile).
    CreateDirections();
    StartMatch();
    state->notStarted = 0;
    state->tickCount = 1; // the next tick ends turn 0
    ResetBattleClocks(state);
    ASSERT_EQ(QueueDirection(kDirectionWait, 0, 400, 0, 0), 1);
    host::headless::AdvanceClock(1); // no tick due: the wait takes the scene first
    BattleFrameStep(0);
    ASSERT_EQ(state->paused, 1);
    for (int frame = 0; frame < 3; ++frame) {
        host::headless::AdvanceClock(100);
        EXPECT_EQ(BattleFrameStep(0), 1);
        EXPECT_TRUE(online.sent.empty()) << "frame " << frame;
        EXPECT_EQ(state->tickCount, 1);
    }
    for (int frame = 0; frame < 4 && online.sent.empty(); ++frame) {
        host::headless::AdvanceClock(100);
        BattleFrameStep(0);
    }
    EXPECT_EQ(state->paused, 0);
    ASSERT_EQ(online.sent.size(), 1u) << "turn 0 goes out once";
    EXPECT_EQ(state->tickCount, 2);
    DestroyDirections();
}
