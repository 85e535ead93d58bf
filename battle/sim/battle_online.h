#pragma once

#include <cstdint>

struct BattleOrder;
class BattleOrderQueue;
struct BattleState;

// What the battle asks of the online mode: the match peer and the online user's data. The online
// layer installs its own; the default answers as if no online game were loaded.
class IBattleOnline {
public:
    virtual ~IBattleOnline() = default;
    // The match peer: bytes sent, or negative on error; Receive answers 0 when nothing arrived.
    virtual int NetSend(const uint8_t* data, int size);
    virtual int NetReceive(uint8_t* buffer, int size);
    // The 16-byte peer probes of a stalled match; ReceiveProbe answers only datagrams from the
    // match's peer (0 when none arrived).
    virtual int SendProbe(const uint8_t* data, int size);
    virtual int ReceiveProbe(uint8_t* buffer, int size);
    virtual int IsUserDataLoaded();
    // Loads the user's secret plans into the user's plan table, and the user's deck.
    virtual void LoadUserSecretPlans();
    virtual void LoadUserDeck();
    // Card n (0 to 5) of the loaded deck: the card id in the low 32 bits, its experience in the
    // high 32 bits; -1 for an empty slot or n above 5.
    virtual int64_t GetDeckSlot(int n);
    virtual uint32_t GetProgressValue();
    virtual int GetChosenSecretPlan();
    virtual const char* GetPlayerName();
    // The 64-byte name block of the online user record, or none.
    virtual const uint8_t* GetNameBlock();
    // The 296-byte result message of a match, sent to the service; 1 on success.
    virtual int SendBattleResult(const uint8_t* message, int size);
    // The service's reply to the result: with poll it is asked again first. kResultReply*, or -1
    // when the poll failed.
    virtual int CheckResultReply(int poll);
    // The match against the computer the user plays on in, and its result handed over to the
    // service instead of a match result; 1 on success.
    virtual int IsInComputerMatch();
    virtual int HandOverComputerMatch();

    // The war council of a user match and its service calls. The match's opponent (0: none).
    virtual uint32_t GetOpponentUserId();
    // Sends the council's plan to the opponent through the service; the 8-byte start notice the
    // answer left goes to notice (byte 0 non-zero once the opponent has confirmed). 1 on success.
    virtual int SendCouncilChoice(int plan, uint8_t* notice);
    // Asks the service for the opponent's confirmation, the notice as above; 1 on success.
    virtual int PollCouncilConfirm(uint8_t* notice);
    // Asks the service whether the match still stands (its answer brings the user's secret plans).
    virtual int IsMatchStanding();
    // Reports the broken match for the opponent's user (1 invalid data, 2 no answer, 4 waited too
    // long); 0 when the report failed.
    virtual int ReportDisconnect(int reason);
    // Whether a broken match may go on against the computer.
    virtual int CanPlayOnAgainstComputer();
};

// The 8-byte start notice of the council: the opponent's confirmation, the preset flag and the
// opponent's plan.
constexpr int kCouncilNoticeBytes = 8;
constexpr int kNoticeArrivedAt = 0, kNoticePresetAt = 1, kNoticePlanAt = 4;
// The reasons a broken match is reported with.
constexpr int kDisconnectInvalidData = 1, kDisconnectNoAnswer = 2, kDisconnectWaitedTooLong = 4;
// The service's reply to a match result: none yet, recorded, or refused (the two results differ).
constexpr int kResultReplyNone = 0, kResultReplyRecorded = 1, kResultReplyRefused = 2;

// Never none: the default when nothing is installed.
IBattleOnline* GetBattleOnline();
void InstallBattleOnline(IBattleOnline* online); // none puts the default back

constexpr int kLockstepRecords = 40;
constexpr int kLockstepBytes = kLockstepRecords * 20;
constexpr int kMaxTurnOrders = kLockstepRecords - 1; // the last place is the checksum's
constexpr uint32_t kPeerStartToken = 0x51564254u;
constexpr int kMergeRingLimit = 8152;

constexpr int kPeerProbeBytes = 16;
void WritePeerProbe(uint8_t* out, uint32_t stamp);
// 1 and the stamp for a well-formed probe.
int ReadPeerProbeStamp(const uint8_t* probe, int size, uint32_t* stamp);

int IsOrderSentToPeer(const BattleOrder& order);
// The first turn from turn on whose exchange window (window turns) has room for one more order.
int FindTurnWithRoom(const BattleOrderQueue* queue, int ring, int turn, int window);
int AcceptPeerOrder(const BattleOrder& order, int ring);
// The records of turns a..b of a ring and the checksum record of turn b (out holds 40 records);
// the number of order records copied. 0 outside online matches.
int CollectTurnOrders(BattleOrder* out, const BattleOrderQueue* queue, int a, int b, int ring);
// Appends the accepted peer records to the ring at its write index.
void MergePeerOrders(const BattleOrder* records, int n, BattleOrderQueue* queue, int turn, int ring);

// The send and receive halves of the lockstep exchange of turn t; 1 on success.
int SendTurnRecords(BattleState* state, int turn);
int ReceiveTurnRecords(BattleState* state, int turn);
// Once per turn of an online match: 1 when the frame may run its tick, 0 when the peer's records
// of the turn have not arrived (the frame stalls).
int RunLockstepExchange(BattleState* state);
// A stalled online frame: the battle ends once the stall outlasts balance parameter 408 seconds.
void WaitForPeer(BattleState* state);
// Waits (running frames) until the peer's records of the turn are in; 0 when the match ended.
int WaitForPeerTurn(BattleState* state, int turn);
// Kind 0 no reply, 1 out of sync, 2 waited too long: the broken match is reported and the player
// told; unless he plays on against the computer (the mode becomes 3) the battle ends with the kind
// as its result code.
void EndOnlineBattleOnError(int kind);
// After a broken match: with the council value set its message and no offer; otherwise, with
// offer, the question whether to play on against the computer. 1 when the battle goes on.
int OfferPlayOnAfterBreak(BattleState* state, int offer);
// The messages and the questions of a broken match and of the result's wait (tests answer them);
// none puts the message window back. askPlayOn asks the question with its two choices (the next
// two message ids) and returns 0 for playing on, 1 for the end. showWaiting opens a message that
// stays up until closeWaiting; unset, the message window does both.
struct BrokenMatchUi {
    void (*show)(int messageId);
    int (*askPlayOn)(int questionId);
    void (*showWaiting)(int messageId) = nullptr;
    void (*closeWaiting)() = nullptr;
};
// After the result of an online match went to the service: waits for its reply (message 6134, a
// poll every 3 s, at most 60 s), tells the player how it ended and, when the service did not
// record it, offers to play on against the computer. 1 when the result was recorded or handed over.
int AwaitOnlineResultReply(BattleState* state);
void SetBrokenMatchUi(const BrokenMatchUi* ui);
// Before the war council of an online match: the peers exchange the start token; 1 when it came
// back. Other modes succeed at once.
int WaitForPeerStart(BattleState* state);

void ResetBattleOnline(); // tests: the default online, no stall
