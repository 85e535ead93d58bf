/*
 * Keeps two machines in step during an online battle and handles a match that breaks.
 * WaitForPeerStart swaps a token before the first turn; then RunLockstepExchange takes the peer's
 * orders and checksum for an earlier turn and sends this side's own. When it answers 0 the turn
 * cannot run yet, and WaitForPeer measures the stall, probes the peer and ends the battle at the
 * limits. A broken match may go on against the computer by a change of the battle mode. The
 * installed online layer, the message functions and the stall record are shared by all of this.
 */
#include "battle/sim/battle_online.h"

#include "battle/sim/battle_face.h"
#include "battle/sim/battle_math.h"
#include "battle/sim/battle_order.h"
#include "battle/sim/battle_state.h"
#include "battle/sim/unit_formation.h"
#include "game/game.h"
#include "game/game_options.h"
#include "game/system_data.h"
#include "host/bytes.h"
#include "host/clock.h"
#include "platform/err_log_file.h"
#include "platform/frame_step.h"
#include "platform/ring_string_buffer.h"
#include "sound/sound_front.h"
#include "world/adjust_param.h"

namespace {

// The messages of a broken match and the question whether to play on against the computer.
enum : int {
    kMsgPeerDidNotStart = 6124,
    kMsgOutOfSync = 6126,
    kMsgCouncilValueEnd = 6127,
    kMsgPeerSilent = 6128,
    kMsgNoReply = 6129,
    kMsgCannotPlayOn = 6182,
    kMsgConnectionLost = 6275,
    kMsgPlayOnQuestion = 6276,
    kMsgResultNoReply = 6125,
    kMsgFirstMatchDone = 5079,
    kMsgAwaitingResult = 6134,
    kMsgResultPlayOnQuestion = 6279,
};
constexpr int kFailSound = 17, kFirstMatchSound = 15;
constexpr int kSeenFirstMatch = 2;
constexpr uint32_t kResultWaitMs = 60000, kResultPollMs = 3000;
constexpr int kBrokenLineMs = 3000;

// Without a stage nothing is shown and no player is there to play on.
void ShowBrokenMatchLine(int messageId)
{
    if (IBattleFace* face = GetBattleFace()) {
        face->ShowMessageLine(messageId, kBrokenLineMs);
    }
}

// The question's two choices are the next two messages.
int AskPlayOnOnMessageWindow(int questionId)
{
    IBattleFace* face = GetBattleFace();
    // The answer 1 stands for the second choice, which ends the match.
    return face != nullptr ? face->AskBetweenTwo(questionId) : 1;
}

// The duration is 0 here, where the other lines pass 3000 ms; the callers take this line down with
// CloseWaitingLine.
void ShowWaitingLine(int messageId)
{
    if (IBattleFace* face = GetBattleFace()) {
        face->ShowMessageLine(messageId, 0);
    }
}

void CloseWaitingLine()
{
    if (IBattleFace* face = GetBattleFace()) {
        face->CloseMessageLine();
    }
}

void ShowLoading(int shown)
{
    if (IBattleFace* face = GetBattleFace()) {
        face->ShowLoadingScreen(shown);
    }
}

const BrokenMatchUi kMessageWindowUi = {&ShowBrokenMatchLine, &AskPlayOnOnMessageWindow, &ShowWaitingLine,
                                        &CloseWaitingLine};
BrokenMatchUi s_brokenUi = kMessageWindowUi;

// Indices of adjustable parameters given in seconds; Seconds() turns them into milliseconds.
enum : int {
    kParamStartWaitSeconds = 406,
    kParamStallSeconds = 407,
    kParamTotalStallSeconds = 408,
    kParamProbeAfterSeconds = 515,
};

constexpr uint8_t kProbeMark = 160;
constexpr int kProbeStampOffset = 8; // the same offset when sent and when read

IBattleOnline s_offline;
// Points to the offline object when nothing is installed, so it is never null and callers use it
// without a test.
IBattleOnline* s_online = &s_offline;

// The peer wait of stalled frames; the total runs over the whole battle.
struct PeerStall {
    // Set while a stall runs. A successful exchange clears it, and the next stall then takes a new
    // start time.
    int active = 0;
    // Start of the present stall; it also serves as the stamp that a probe must bring back.
    uint32_t start = 0;
    uint32_t last = 0;
    // Summed over separate stalls, so many short waits can reach the total limit though none
    // reaches the single one.
    uint32_t total = 0;
    // Set once a probe with this stall's stamp has come in; it decides how a stall that is too
    // long ends.
    int peerAlive = 0;
    int probing = 0;
    uint32_t lastProbe = 0;
};
PeerStall s_stall;

// A battle that went over to play against the computer is no longer in lockstep, so collecting and
// merging orders stop by themselves.
bool IsLockstepMode(const BattleState* s)
{
    return s->mode == kBattleModeOnline1 || s->mode == kBattleModeOnline2;
}

// A record takes 20 bytes: the kind at 0, the turn at 4 and three arguments at 8, 12 and 16,
// little-endian. It must stay the mirror of WriteOrderBytes.
BattleOrder ReadOrderBytes(const uint8_t* p)
{
    BattleOrder o;
    o.kind = int32_t(host::ReadLE32(p));
    o.turn = int32_t(host::ReadLE32(p + 4));
    for (int i = 0; i < 3; ++i) {
        o.arguments[i] = int32_t(host::ReadLE32(p + 8 + 4 * i));
    }
    return o;
}

uint32_t Seconds(int index)
{
    // A negative parameter becomes 0 before the unsigned conversion, which would otherwise make it
    // an enormous wait.
    return uint32_t(MaxInt(0, GetAdjustParamValue(index))) * 1000u;
}

} // namespace

// The base class is the offline layer. Its answers make callers take their failure paths: a send
// of -1 lets WaitForPeerStart give up without waiting.
int IBattleOnline::NetSend(const uint8_t*, int)
{
    return -1;
}

int IBattleOnline::NetReceive(uint8_t*, int)
{
    return -1;
}

int IBattleOnline::SendProbe(const uint8_t*, int)
{
    return -1;
}

int IBattleOnline::ReceiveProbe(uint8_t*, int)
{
    return 0;
}

int IBattleOnline::IsUserDataLoaded()
{
    return 0;
}

void IBattleOnline::LoadUserSecretPlans() {}

void IBattleOnline::LoadUserDeck() {}

int64_t IBattleOnline::GetDeckSlot(int)
{
    return -1;
}

uint32_t IBattleOnline::GetProgressValue()
{
    return 0;
}

int IBattleOnline::GetChosenSecretPlan()
{
    return -1;
}

const char* IBattleOnline::GetPlayerName()
{
    return "";
}

const uint8_t* IBattleOnline::GetNameBlock()
{
    return nullptr;
}

int IBattleOnline::SendBattleResult(const uint8_t*, int)
{
    return 0;
}

int IBattleOnline::CheckResultReply(int)
{
    return -1;
}

int IBattleOnline::IsInComputerMatch()
{
    return 0;
}

int IBattleOnline::HandOverComputerMatch()
{
    return 0;
}

uint32_t IBattleOnline::GetOpponentUserId()
{
    return 0;
}

int IBattleOnline::SendCouncilChoice(int, uint8_t*)
{
    return 0;
}

int IBattleOnline::PollCouncilConfirm(uint8_t*)
{
    return 0;
}

int IBattleOnline::IsMatchStanding()
{
    return 0;
}

// With 0 EndOnlineBattleOnError only logs that the report failed and ends the battle, without
// offering to play on.
int IBattleOnline::ReportDisconnect(int)
{
    return 0;
}

int IBattleOnline::CanPlayOnAgainstComputer()
{
    return 0;
}

// The table is copied, so the caller need not keep it. Its show and askPlayOn functions must be
// set, because they are called without a test.
void SetBrokenMatchUi(const BrokenMatchUi* ui)
{
    s_brokenUi = ui != nullptr ? *ui : kMessageWindowUi;
    // The waiting pair is replaced as a whole, so that a line opened by one interface is not
    // closed by another.
    if (s_brokenUi.showWaiting == nullptr || s_brokenUi.closeWaiting == nullptr) {
        s_brokenUi.showWaiting = &ShowWaitingLine;
        s_brokenUi.closeWaiting = &CloseWaitingLine;
    }
}

// Answers 1 when the battle goes on, with the mode already changed, and 0 when the caller has to
// end it. A council value rules out the offer, whatever the caller asked for.
int OfferPlayOnAfterBreak(BattleState* s, int offer)
{
    if (s->councilValue != 0) {
        s_brokenUi.show(kMsgCouncilValueEnd);
        return 0;
    }
    if (offer == 0) {
        return 0;
    }
    s_brokenUi.show(kMsgConnectionLost);
    if (s_brokenUi.askPlayOn(kMsgPlayOnQuestion) != 0) {
        return 0; // the second choice: the match ends
    }
    if (s_online->CanPlayOnAgainstComputer() != 0) {
        LogLine("battle: the broken match goes on against the computer\n");
        // This takes the battle out of lockstep: from here on no order is collected for the peer
        // or merged from it.
        s->mode = kBattleModeOnlineVsCpu;
        return 1;
    }
    s_brokenUi.show(kMsgCannotPlayOn);
    return 0;
}

namespace {

// A result the service did not record: the council's end, or the offer to play on against the
// computer, whose result then goes to the service as that match's.
int OfferPlayOnAfterResult(BattleState* s)
{
    // The same rule as after a broken connection: with a council value the match ends and no
    // question is put.
    if (s->councilValue != 0) {
        s_brokenUi.show(kMsgCouncilValueEnd);
        return 0;
    }
    if (s_brokenUi.askPlayOn(kMsgResultPlayOnQuestion) != 0) {
        return 0;
    }
    if (s_online->CanPlayOnAgainstComputer() != 0) {
        s->mode = kBattleModeOnlineVsCpu;
        // The match must also be handed over here, so that its result has a place at the service;
        // only then does the function answer 1.
        if (s_online->IsInComputerMatch() != 0 && s_online->HandOverComputerMatch() != 0) {
            LogLine("battle: the unrecorded match went to the service as one against the computer\n");
            return 1;
        }
    }
    s_brokenUi.show(kMsgCannotPlayOn);
    return 0;
}

} // namespace

// Answers 1 when the service recorded the result or the match was handed over as one against the
// computer, else 0. The first look passes 0 and the repeated ones pass 1; these come at least 3
// seconds apart, so at most twenty fit into the minute.
int AwaitOnlineResultReply(BattleState* s)
{
    int reply = s_online->CheckResultReply(0);
    if (reply == kResultReplyNone) {
        s_brokenUi.showWaiting(kMsgAwaitingResult);
        const uint32_t begin = host::TimeGetTime();
        uint32_t lastLook = begin;
        for (;;) {
            const uint32_t now = host::TimeGetTime();
            // The unsigned difference stays right when the millisecond clock wraps past zero.
            if (now - begin > kResultWaitMs) {
                break;
            }
            if (now - lastLook >= kResultPollMs) {
                lastLook = now;
                reply = s_online->CheckResultReply(1);
                if (reply != kResultReplyNone) {
                    break;
                }
            }
            if (FrameStep() != 0) {
                reply = -1; // the program is closing
                break;
            }
            // Reached on each pass that neither ends the wait nor closes the program, so the loop
            // does not spin at full speed.
            PacedWait();
        }
        // The loop's exits all lead here, so the waiting line is gone before another message is
        // shown.
        s_brokenUi.closeWaiting();
        // A failed query or a closing program ends quietly: no message and no offer to play on.
        if (reply < 0) {
            LogLine("battle: asking the service for the match result failed\n");
            return 0;
        }
        if (reply == kResultReplyNone) {
            LogLine("battle: the service did not confirm the match result in time\n");
            s_online->ReportDisconnect(kDisconnectNoAnswer);
            PlaySoundById(kFailSound);
            s_brokenUi.show(kMsgResultNoReply);
            return OfferPlayOnAfterResult(s);
        }
    }
    // Reached by an answer from the first look or from a later one; whatever is not a recorded
    // result counts as refused.
    if (reply != kResultReplyRecorded) {
        LogLine("battle: the service refused the match result\n");
        PlaySoundById(kFailSound);
        s_brokenUi.show(kMsgOutOfSync);
        return OfferPlayOnAfterResult(s);
    }
    GameOptionsRecord& options = GetGameOptions();
    // The message after the first match is shown once; the mark is saved at once so that it holds
    // beyond this session.
    if (options.IsSeenOnce(kSeenFirstMatch) == 0) {
        PlaySoundById(kFirstMatchSound);
        s_brokenUi.show(kMsgFirstMatchDone);
        options.MarkSeenOnce(kSeenFirstMatch);
        SaveSystemData();
    }
    return 1;
}

IBattleOnline* GetBattleOnline()
{
    return s_online;
}

void InstallBattleOnline(IBattleOnline* online)
{
    // Only the pointer is kept: the object must live until another is installed or the layer is
    // reset.
    s_online = online != nullptr ? online : &s_offline;
}

void ResetBattleOnline()
{
    // The message functions stay as they were set; only the layer and the stall times go back to
    // their start.
    s_online = &s_offline;
    s_stall = PeerStall();
}

int IsOrderSentToPeer(const BattleOrder& order)
{
    // Each peer issues its own duel results from the duel it runs.
    return order.kind != kOrderDuelResult ? 1 : 0;
}

namespace {

constexpr int32_t kPositionLimit = kWorldCellCount * kPositionUnitsPerCell;
// Gates hold the last target ids, so this is the highest one an attack order may name.
constexpr int kLastTargetId = kTargetFirstGate + kOrderTargetGates - 1;

// Side 0 owns bits 0 to 15, side 1 bits 16 to 31, matching the slots in IsSlotOfSide.
uint32_t SideUnitMask(int side)
{
    return 0xFFFFu << (16 * (side & 1));
}

bool IsSlotOfSide(int32_t slot, int side)
{
    return slot >= 16 * side && slot < 16 * side + 16;
}

// An empty mask is refused, as is one with even a single unit of the other side: for side 1,
// 0x00030000 passes and 0x00010001 does not.
bool IsMaskOfSide(int32_t mask, int side)
{
    return mask != 0 && (uint32_t(mask) & ~SideUnitMask(side)) == 0;
}

bool IsPosition(int32_t x, int32_t y)
{
    return x >= 0 && x < kPositionLimit && y >= 0 && y < kPositionLimit;
}

} // namespace

// The ring number is also the sender's side, so it must come from the receiver and not from the
// record. An order with the paused bit is refused whatever its kind.
int AcceptPeerOrder(const BattleOrder& o, int ring)
{
    if (unsigned(ring) > 1u || o.turn < 0 || (o.turn & kOrderPausedBit) != 0) {
        return 0;
    }
    const int32_t* a = o.arguments;
    // Every field is checked against what the sender's side may order: the peer commands only
    // the units of its own ring.
    switch (o.kind) {
    case kOrderPlayerMove:
    case kOrderAiMove:
    case kOrderAddWaypoint:
        return IsMaskOfSide(a[0], ring) && IsPosition(a[1], a[2]) ? 1 : 0;
    case kOrderDropWaypoints:
        return IsMaskOfSide(a[0], ring) ? 1 : 0;
    case kOrderPlayerAttack:
    case kOrderAiAttack:
        return IsMaskOfSide(a[0], ring) && a[1] >= 0 && a[1] <= kLastTargetId ? 1 : 0;
    case kOrderRegroup:
        // The second mask may be empty here, which is why its bits are tested directly and not
        // through IsMaskOfSide.
        return IsSlotOfSide(a[0], ring) && (uint32_t(a[1]) & ~SideUnitMask(ring)) == 0 ? 1 : 0;
    case kOrderSortie:
        return a[0] == ring && IsMaskOfSide(a[1], ring) ? 1 : 0;
    case kOrderTactic:
        return IsSlotOfSide(a[0], ring) ? 1 : 0;
    case kOrderSecretPlan:
        // The plan must be the one this machine already holds for that side; the peer cannot name
        // a different one.
        return a[0] == ring && a[1] >= 0 && a[1] == GetBattleState()->secretPlan[ring] ? 1 : 0;
    case kOrderDuelChallenge:
        // Either machine writes the pair by side, side 0's unit first.
        return IsSlotOfSide(a[0], 0) && IsSlotOfSide(a[1], 1) ? 1 : 0;
    case kOrderWithdraw:
        // Side 0 uses the values 0 to 9, side 1 the values 10 to 19.
        return a[0] >= 10 * ring && a[0] < 10 * ring + 10 ? 1 : 0;
    case kOrderSurrender:
        return a[0] == ring ? 1 : 0;
    default:
        // Duel results are each peer's own; no other kind is ever sent.
        return 0;
    }
}

// Finds the first turn from the wanted one on whose window still has room for a sent order. With a
// window of 3 and turn 10 the orders of turns 8 to 10 count; if they fill an exchange, turn 11 is
// tried with turns 9 to 11. Unusable arguments give the wanted turn back unchanged.
int FindTurnWithRoom(const BattleOrderQueue* queue, int ring, int turn, int window)
{
    if (queue == nullptr || unsigned(ring) > 1u || queue->rings[ring] == nullptr || window < 1) {
        return turn;
    }
    const BattleOrder* r = queue->rings[ring];
    const int w = queue->writeIndex[ring];
    // Records stand in turn order: a new one never goes before the last.
    const int32_t last = r[(w - 1) & (kOrderRingSize - 1)].turn & ~kOrderPausedBit;
    int t = MaxInt(turn, last);
    for (;;) {
        int n = 0;
        for (int i = 1; i <= kOrderRingSize; ++i) {
            const BattleOrder& o = r[(w - i) & (kOrderRingSize - 1)];
            const int32_t u = o.turn & ~kOrderPausedBit;
            // Turns only fall on the way back through the ring, so the first older record ends the
            // count.
            if (o.kind == kOrderNone || u < t - (window - 1)) {
                break;
            }
            // Orders that stay on this machine take no place in the exchange and do not count.
            if (u <= t && IsOrderSentToPeer(o) != 0) {
                ++n;
            }
        }
        if (n < kMaxTurnOrders) {
            return t;
        }
        ++t; // the window is full: the order goes with the next turn, on both peers alike
    }
}

// Walks back to the oldest record of turn a or later, then forward to turn b, so the orders leave
// oldest first. The output needs room for kMaxTurnOrders + 1 records, because the checksum follows
// the last order. The answer counts the orders without it, and on unusable arguments nothing is
// written.
int CollectTurnOrders(BattleOrder* out, const BattleOrderQueue* queue, int a, int b, int ring)
{
    const BattleState* s = GetBattleState();
    if (out == nullptr || queue == nullptr || !IsLockstepMode(s) || unsigned(ring) >= 2u ||
        queue->rings[ring] == nullptr) {
        return 0;
    }
    // Back from the write index, so that the scan sees the same records after the ring wrapped.
    const BattleOrder* r = queue->rings[ring];
    const int w = queue->writeIndex[ring];
    int first = 0;
    for (int i = 1; i <= kOrderRingSize; ++i) {
        const BattleOrder& o = r[(w - i) & (kOrderRingSize - 1)];
        if (o.kind == kOrderNone || o.turn < a) {
            break;
        }
        first = i;
    }
    int n = 0;
    for (int i = first; i >= 1; --i) {
        const BattleOrder& o = r[(w - i) & (kOrderRingSize - 1)];
        if (o.turn > b) {
            break;
        }
        if (IsOrderSentToPeer(o) != 0) {
            if (n == kMaxTurnOrders) {
                // Cannot happen while orders are issued through FindTurnWithRoom.
                LogLine("battle: more orders in one exchange than it holds\n");
                break;
            }
            out[n++] = o;
        }
    }
    // With three orders the checksum lands in out[3]. The receiver stops reading at it, so it must
    // come last.
    BattleOrder& sum = out[n];
    sum = BattleOrder();
    sum.kind = kOrderChecksum;
    sum.turn = b;
    sum.arguments[0] = int32_t(ComputeBattleChecksum(s));
    return n;
}

void MergePeerOrders(const BattleOrder* records, int n, BattleOrderQueue* queue, int turn, int ring)
{
    (void)turn;
    const BattleState* s = GetBattleState();
    if (records == nullptr || queue == nullptr || !IsLockstepMode(s) || unsigned(ring) >= 2u ||
        queue->rings[ring] == nullptr) {
        return;
    }
    // The ring wraps where its reader wraps, so that reader and writer stay consistent.
    for (int i = 0; i < n; ++i) {
        // A refused order is dropped by itself; the rest of the exchange is still merged.
        if (AcceptPeerOrder(records[i], ring) == 0) {
            continue;
        }
        queue->rings[ring][queue->writeIndex[ring] & (kOrderRingSize - 1)] = records[i];
        queue->writeIndex[ring] = (queue->writeIndex[ring] + 1) & (kOrderRingSize - 1);
        // The count stops at the largest value instead of overflowing.
        queue->written[ring] = queue->written[ring] < INT32_MAX ? queue->written[ring] + 1 : INT32_MAX;
    }
}

int SendTurnRecords(BattleState* s, int turn)
{
    BattleUnitManager* m = GetBattleUnitManager();
    BattleOrder records[kLockstepRecords] = {};
    const int delay = GetLockstepDelay(s);
    // Earlier turns are sent again with each exchange: with a delay of 3, turn 10 carries the
    // orders of turns 6 to 10. The receiver leaves out those it has by comparing turns.
    const int first = MaxInt(0, turn - (2 * delay - 2));
    CollectTurnOrders(records, m->delayedQueue, first, turn, GetViewingSide(s) & 1);
    uint8_t bytes[kLockstepBytes];
    for (int i = 0; i < kLockstepRecords; ++i) {
        // All records are written, used or not, so an exchange has the same size every time and
        // the receiver can test for it.
        WriteOrderBytes(records[i], bytes + 20 * i);
    }
    return s_online->NetSend(bytes, kLockstepBytes) >= 0 ? 1 : 0;
}

// Answers 0 only while the exchange is not there, which callers treat as a stall. A turn that an
// earlier exchange covered needs no reading.
int ReceiveTurnRecords(BattleState* s, int turn)
{
    if (turn <= s->lastPeerTurn) {
        return 1;
    }
    uint8_t bytes[kLockstepBytes];
    // An exchange of another size counts as not arrived.
    if (s_online->NetReceive(bytes, kLockstepBytes) != kLockstepBytes) {
        return 0;
    }
    // The orders stand before the checksum record; the places after it are empty.
    BattleOrder orders[kMaxTurnOrders];
    int n = 0;
    int peerTurn = s->lastPeerTurn;
    for (int i = 0; i < kLockstepRecords; ++i) {
        const BattleOrder o = ReadOrderBytes(bytes + 20 * i);
        // Checksums are kept by turn modulo 3: at turn 10 those of turns 8, 9 and 10 stand in
        // places 2, 0 and 1, and turn 7 has been overwritten.
        if (o.kind == kOrderChecksum) {
            // Ours are kept for our last three turns only: a turn outside them is not judged.
            if (o.turn >= 0 && o.turn <= s->turnCount && o.turn > s->turnCount - 3 &&
                uint32_t(o.arguments[0]) != s->checksums[o.turn % 3]) {
                LogLine(FormatScratchString(GetScratchRing(), "battle: out of sync at turn %d\n", o.turn));
                EndOnlineBattleOnError(1);
                // The exchange's orders are not merged after a mismatch. The answer is 1 because
                // the match has been dealt with and is not stalled.
                return 1;
            }
            peerTurn = MaxInt(peerTurn, o.turn);
            break;
        }
        // Exchanges overlap, so an order whose turn was already covered is left out here and does
        // not run twice.
        if (n < kMaxTurnOrders && o.turn >= turn && o.turn > s->lastPeerTurn) {
            orders[n++] = o;
        }
    }
    // Raised after the loop, because the filter above compares with the value from before this
    // exchange.
    s->lastPeerTurn = peerTurn;
    MergePeerOrders(orders, n, GetBattleUnitManager()->delayedQueue, s->turnCount, 1 - (GetViewingSide(s) & 1));
    return 1;
}

// Answers 1 when the turn may run and 0 when the frame has to wait and try again.
int RunLockstepExchange(BattleState* s)
{
    const int t = s->turnCount;
    // With a delay of 3, turn 10 needs the peer's turn 8, and turns 0 and 1 need nothing from it.
    const int delay = GetLockstepDelay(s);
    // Stored before receiving, because the peer's checksum may be for this very turn.
    s->checksums[t % 3] = ComputeBattleChecksum(s);
    // Receive first: a frame that stalls on the peer sends nothing twice.
    if (t - delay + 1 >= 0 && ReceiveTurnRecords(s, t - delay + 1) == 0) {
        return 0;
    }
    if (SendTurnRecords(s, t) == 0) {
        return 0;
    }
    // Ends the stall but leaves its total, which keeps counting towards the limit for the whole
    // battle.
    s_stall.active = 0;
    return 1;
}

// The mark goes into byte 0 and the stamp into bytes 8 to 11; the others are cleared so that no
// stale memory is sent.
void WritePeerProbe(uint8_t* out, uint32_t stamp)
{
    for (int i = 0; i < kPeerProbeBytes; ++i) {
        out[i] = 0;
    }
    out[0] = kProbeMark;
    host::WriteLE32(out + kProbeStampOffset, stamp);
}

// The stamp is written only when the size and the mark fit, so the caller must look at the answer
// first.
int ReadPeerProbeStamp(const uint8_t* probe, int size, uint32_t* stamp)
{
    if (probe == nullptr || size != kPeerProbeBytes || probe[0] != kProbeMark) {
        return 0;
    }
    *stamp = host::ReadLE32(probe + kProbeStampOffset);
    return 1;
}

// Called for each frame that stalls. The first call starts the stall and adds nothing; each later
// one adds the time since the call before it.
void WaitForPeer(BattleState* s)
{
    const uint32_t now = host::TimeGetTime();
    if (s_stall.active == 0) {
        s_stall.active = 1;
        s_stall.start = now;
        s_stall.peerAlive = 0;
        s_stall.probing = 0;
    } else {
        s_stall.total += now - s_stall.last;
    }
    s_stall.last = now;
    // A battle that has already ended must not be reported or ended a second time.
    if ((s->flags & kBattleEnded) != 0) {
        return;
    }
    if (now - s_stall.start > Seconds(kParamProbeAfterSeconds) && s_stall.peerAlive == 0) {
        // The online layer hands over only datagrams of the match's peer.
        uint8_t probe[kPeerProbeBytes];
        uint32_t stamp = 0;
        // The stamp must be this stall's start, so a late probe from an earlier stall does not
        // pass for a sign of life.
        if (s_online->ReceiveProbe(probe, kPeerProbeBytes) == kPeerProbeBytes &&
            ReadPeerProbeStamp(probe, kPeerProbeBytes, &stamp) != 0 && stamp == s_stall.start) {
            s_stall.peerAlive = 1;
        }
        // The first probe goes out at once, later ones at least a second apart, however often
        // frames come.
        if (s_stall.probing == 0 || now - s_stall.lastProbe >= 1000) {
            WritePeerProbe(probe, s_stall.start);
            s_online->SendProbe(probe, kPeerProbeBytes);
            s_stall.probing = 1;
            s_stall.lastProbe = now;
        }
    }
    // The total limit is tested first and wins when both have been passed.
    if (s_stall.total > Seconds(kParamTotalStallSeconds)) {
        EndOnlineBattleOnError(2);
    } else if (now - s_stall.start > Seconds(kParamStallSeconds)) {
        if (s_stall.peerAlive != 0) {
            // A peer that answers probes but sends no turns makes the break reportable, and the
            // player may be offered to play on.
            EndOnlineBattleOnError(0);
            return;
        }
        // The peer's machine is silent too: nothing to report it to but the end.
        LogLine("battle: the online peer is silent\n");
        PlaySoundById(kFailSound);
        if (s->councilValue != 0) {
            s_brokenUi.show(kMsgOutOfSync);
            s_brokenUi.show(kMsgCouncilValueEnd);
        } else {
            s_brokenUi.show(kMsgPeerSilent);
        }
        // The silent peer's case ends here directly, without a report or an offer, and with result
        // code 0.
        s->flags |= kBattleEnded;
        s->flagsCopy = s->flags;
        s->resultCode = 0;
        ResetBattleClocks(s);
    }
}

// Blocks until the records are in, running a frame between tries. It answers 0 when the battle
// ended during the wait, so the caller must not go on with the turn then.
int WaitForPeerTurn(BattleState* s, int turn)
{
    // The duel challenge waits for the peer's records of the turn; the stall limits end the wait.
    while (ReceiveTurnRecords(s, turn) == 0) {
        WaitForPeer(s);
        if ((s->flags & kBattleEnded) != 0) {
            return 0;
        }
        FrameStep();
    }
    s_stall.active = 0;
    return 1;
}

// Kind 1 means checksums that differ and kind 2 a total wait that was too long; any other kind
// counts as no answer. The kind also becomes the battle's result code unless play goes on.
void EndOnlineBattleOnError(int kind)
{
    BattleState* s = GetBattleState();
    LogLine(FormatScratchString(GetScratchRing(), "battle: the online match broke off (%d)\n", kind));
    PlaySoundById(kFailSound);
    const int reason = kind == 1 ? kDisconnectInvalidData : kind == 2 ? kDisconnectWaitedTooLong : kDisconnectNoAnswer;
    // A report the service did not take shows nothing more; the battle still ends.
    if (s_online->ReportDisconnect(reason) != 0) {
        s_brokenUi.show(kind == 1 ? kMsgOutOfSync : kMsgNoReply);
        if (OfferPlayOnAfterBreak(s, 1) != 0) {
            // The waits for the lost peer are forgotten, as the battle goes on without one.
            s_stall = PeerStall();
            return; // the battle goes on against the computer
        }
    } else {
        LogLine("battle: the broken match could not be reported\n");
    }
    s->flags |= kBattleEnded;
    // The copy is brought level with the flags at once, as in the ending in WaitForPeer.
    s->flagsCopy = s->flags;
    s->resultCode = kind;
    ResetBattleClocks(s);
}

// Both sides send the same token and wait for the other's. Modes without a peer answer 1 at once;
// on failure the answer is 0 and the battle's flags are left to the caller.
int WaitForPeerStart(BattleState* s)
{
    if (!IsLockstepMode(s)) {
        return 1;
    }
    uint8_t token[4];
    host::WriteLE32(token, kPeerStartToken);
    int started = 0;
    // A failed send skips the wait and goes straight to the messages below.
    if (s_online->NetSend(token, 4) >= 0) {
        ShowLoading(1);
        const uint32_t begin = host::TimeGetTime();
        const uint32_t limit = Seconds(kParamStartWaitSeconds);
        for (;;) {
            uint8_t answer[4] = {};
            const int n = s_online->NetReceive(answer, 4);
            // The first data to arrive decides: a wrong size or token counts as a failed start and
            // is not waited out.
            if (n > 0) {
                started = n == 4 && host::ReadLE32(answer) == kPeerStartToken ? 1 : 0;
                break;
            }
            // Zero means that nothing has come yet; a negative answer ends the wait before the
            // time limit.
            if (n < 0 || host::TimeGetTime() - begin >= limit) {
                break;
            }
            FrameStep();
        }
        ShowLoading(0);
    }
    if (started != 0) {
        return 1;
    }
    // The player is told, and the service learns the match never began.
    LogLine("battle: the online peer did not start the match\n");
    if (IBattleFace* face = GetBattleFace()) {
        face->FadeOutScreen();
    }
    PlaySoundById(kFailSound);
    s_brokenUi.show(kMsgPeerDidNotStart);
    if (s_online->ReportDisconnect(kDisconnectNoAnswer) == 0) {
        LogLine("battle: the match that did not start could not be reported\n");
    }
    s_stall = PeerStall();
    return 0;
}
