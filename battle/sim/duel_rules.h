#pragma once

#include <cstdint>

namespace ovgl {
class IMemoryAllocator;
}
class CUnitFormation;

// Single combat: a card game of at most five bouts between two enemy leaders. Every roll comes
// from SeededRandom, so both machines of an online match deal the same cards.
constexpr int kDuelHandSlots = 5;
constexpr int kDuelBouts = 5;
constexpr int kDuelPlayBytes = 7;
constexpr int kDuelShareTotal = 200;
constexpr int kDuelCardTypes = 3; // only types 0-2 are dealt
constexpr uint8_t kDuelEmpty = 0xFF;
constexpr int kDuelStrike = 0;
constexpr int kDuelCounter = 1;

// Balance parameters of the duel.
enum DuelParam : int {
    kParamDuelTroops = 251,
    kParamDuelStrongTroops = 252,
    kParamDuelDislike = 253,
    kParamDuelRuler = 254,
    kParamDuelMalus = 255,
    kParamDuelAcceptRange = 256,
    kParamDuelWarDifference = 257,
    kParamDuelCentreWeight = 258,
    kParamDuelHighWarStep = 259,
    kParamDuelSkillBonus = 260,
    kParamDuelWeakerFactor = 261,
    kParamDuelStrikePower = 263,
    kParamDuelSpecialRange = 264,
    kParamDuelChoiceMs = 269,
    kParamDuelPeerWait = 409,
    kParamDuelProbeAfter = 517,
};

constexpr int kDuelSpecialSkill = 11;
// Each duelist's unit needs at least this many men.
constexpr int kDuelMinimumTroops = 1000;

struct DuelCard {
    int32_t type = -1;
    int32_t value = -1;
};

// The 7 bytes of a play are also the online wire record: type, five values from byte 1 without
// gaps, the special (0 strike, 1 counter); 0xFF is empty everywhere.
struct DuelPlay {
    uint8_t type = kDuelEmpty;
    uint8_t values[kDuelHandSlots] = {kDuelEmpty, kDuelEmpty, kDuelEmpty, kDuelEmpty, kDuelEmpty};
    uint8_t special = kDuelEmpty;

    int ValueCount() const;
    int ValueSum() const;
    // The first empty value byte takes v; 0 when the play is full.
    int AddValue(int v);
    // Takes out the first equal value, later ones moving up; 0 when absent.
    int RemoveValue(int v);
};
void WriteDuelPlay(const DuelPlay& play, uint8_t* out);
DuelPlay ReadDuelPlay(const uint8_t* bytes);

// The values of a duellist the rules read, taken from his unit when the duel is set up.
struct DuelFighter {
    int32_t war = 1;
    int32_t leadership = 1;
    int32_t intelligence = 1;
    int32_t troops = 0;
    int32_t hasSpecialSkill = 0;
    int32_t unitId = -1;
};
DuelFighter MakeDuelFighter(const CUnitFormation& unit);

struct DuelState {
    int32_t count[2] = {};
    DuelCard hand[2][kDuelHandSlots];
    int32_t share[2] = {100, 100};
    int32_t online = 0;
    int32_t autoMe = 0;
    int32_t background = 0;
    int32_t me = 0;
    int32_t other = 1;
    DuelFighter fighter[2];
    int32_t drawCounter = 0;
    int32_t bout = 0;
    int32_t special[2][2] = {};
    DuelPlay plays[kDuelBouts][2];
    int32_t peerAlive = 0;
    int32_t keepaliveSeconds = 0;
    uint32_t keepaliveStart = 0;
};

// 1 when the two units (indexed by side) may duel (roll 0), or when a challenge comes about (roll 1).
int CheckDuelChallenge(CUnitFormation* const pair[2], int roll);
// The acceptance chance of a challenge between the two units' leaders, out of the roll's range
// (balance parameter 256): 0 when it can never come about.
int GetDuelAcceptChance(const CUnitFormation& a, const CUnitFormation& b);

void ResetDuel(DuelState* duel);
// 5 cards, 4 when far behind the opponent's war, 3 when further still.
int GetDuelHandSize(int ownWar, int opponentWar);
// Draws one card for a side (and perhaps a special); the draw counter moves on.
DuelCard DrawDuelCard(DuelState* duel, int side);
// Hand sizes, both hands dealt (side 0 first) and sorted, shares 100 each, bout 0.
void DealDuelHands(DuelState* duel);
void SortDuelHand(DuelCard* hand, int count);
// The strength of type a against type b's class; 0 when either type has no card record.
int GetDuelStrength(int a, int b);
void GetDuelMatchup(int a, int b, int* forA, int* forB);
int GetDuelPower(const DuelPlay& play);
// The share changes of both plays; play 0 is side me's.
void ResolveDuelPlays(const DuelPlay& play0, const DuelPlay& play1, int* change0, int* change1);
// The computer's play for a side against its opponent.
DuelPlay ChooseDuelPlay(const DuelState& duel, int side);
// A play from the peer: a known special still held and no gap among the values; every value, with
// the play's type, a card of the side's hand. A play of no values passes (it loses the bout).
int IsDuelPlayValid(const DuelState& duel, int side, const DuelPlay& play);
// Stores, resolves and applies the bout's two plays (me's first), then replaces the cards played.
void ApplyDuelBout(DuelState* duel, const DuelPlay& mePlay, const DuelPlay& otherPlay, int changes[2]);
// More bouts remain: fewer than five fought and neither side holds the whole balance.
int IsDuelGoingOn(const DuelState& duel);
// {winner unit, loser unit, margin}; {-1, -1, 0} on equal shares.
void GetDuelResult(const DuelState& duel, int32_t out[3]);

// Me's side (me), the fighters from the two units, the hands dealt; the duel ready for its first
// bout. A none unit keeps its side's fighter as it was.
void SetUpDuel(DuelState* duel, int me, int online, int autoMe, int background, const CUnitFormation* unitMe,
               const CUnitFormation* unitOther);

// The duel's window as its rules drive it. Without one the duel runs in the background and a wait
// for the peer steps the frame itself.
class IDuelView {
public:
    virtual ~IDuelView() = default;
    // The opening; 1 when the player leaves his plays to the computer.
    virtual int ShowOpening() = 0;
    // 1 while the window is up and shows the bouts.
    virtual int IsShown() = 0;
    virtual void ShowHands() = 0;
    // The play the player makes, waited for; the computer's when the program closes.
    virtual DuelPlay TakePlayersPlay() = 0;
    virtual void HideInput() = 0;
    virtual void ShowExchange(const DuelPlay& mePlay, const DuelPlay& otherPlay, int shareMe, const int changes[2]) = 0;
    virtual void ShowEnd(int shareMe, int shareOther) = 0;
    // One pass of a wait (the effects and the frame move on); 1 when the program closes.
    virtual int WaitStep() = 0;
    // A line of the duel in the message window, for a while.
    virtual void ShowDuelLine(int messageId) = 0;
};

// The bouts until the duel is decided: -1 fought to its end; online 0 when the opponent's play
// did not come, 1 when sending failed or the play was not one the opponent could make.
int RunDuelBouts(DuelState* duel, IDuelView* view);
// One bout (-1 when it was fought).
int PlayDuelBout(DuelState* duel, IDuelView* view);
// -1 with the peer's play, 0 when it did not come in time, 1 when the connection failed.
int ReceivePeerDuelPlay(DuelState* duel, IDuelView* view, DuelPlay* out);

// Runs a duel between the two units (indexed by side) and fills the result record
// {winner, loser, margin, unused}; the return value is RunDuelBouts'.
int LaunchSingleCombat(CUnitFormation* const pair[2], int32_t result[4]);
