#pragma once

#include <array>
#include <cstdint>

#include "battle/sim/battle_setup.h"

namespace ovgl {
class IMemoryAllocator;
}

constexpr int32_t kBattleTickMs = 100;
constexpr int kBattleGauges = 20;
constexpr int kGaugeMaximum = 120;
constexpr int kHeldPointObjects = 6;
constexpr int kSecretPlanIds = 20; // plan ids 0 to 19

enum BattleStateFlag : uint32_t {
    kBattleEndChecksArmed = 0x2,
    kBattleEnded = 0x8000,
};

struct TacticBannerQueue;

// The running battle's fields (held by the scene manager).
struct BattleState {
    int32_t mapId = -1;
    int32_t viewMode = 0;
    uint32_t lastTickTime = 0;
    uint32_t lastFrameTime = 0;
    int32_t worldFrameTime = 0;
    int32_t frameTime = 0;
    int32_t gameTimeStep = 0;
    uint32_t gameTime = 0;
    int32_t tickCount = 0;
    int32_t subTick = 0;
    int32_t turnCount = 0;
    int32_t lastPeerTurn = -1;
    int32_t tickDue = 0;
    int32_t turnDue = 0;
    // A challenge pending or a duel fought closes the gate (the flag); a challenge that came to
    // nothing keeps it shut until the tick given (0: no cooldown).
    int32_t duelGateFlag = 0;
    int32_t duelGateTick = 0;
    int32_t onlineStopFlag = 0;
    int32_t onlineStopTurn = 0;
    int32_t playerArmy = -1;
    int32_t secondPlayerArmy = -1;
    int32_t sideParameter = 0;
    uint8_t playerSideMask = 0;
    uint8_t viewMask = 3;
    uint32_t flags = 0;
    uint32_t flagsCopy = 0;
    int32_t timeLeft = 0;
    std::array<std::array<int32_t, 4>, kBattleArmySlots> delegation{};
    int32_t autoPauseOption = 0;
    int32_t savedPause = 0;
    int32_t autoPauseActive = 0;
    int32_t reserveTroops[2] = {};
    int32_t totalTroops[2] = {};
    int32_t fieldBonus[2] = {};
    int32_t fieldTroops[2] = {};
    int32_t woundedSums[2] = {};
    std::array<int32_t, kBattleGauges> gauges{};
    int32_t heldPoints[2] = {};
    int32_t secretPlan[2] = {-1, -1};
    int32_t activePlan[2] = {-1, -1};
    int32_t planTimeLeft[2] = {};
    int32_t planDuration[2] = {};
    int32_t planUsed[2] = {};
    // Units (bit = slot) already hidden when the side's plan 12 covered its main army.
    uint32_t hiddenBeforeCover[2] = {};
    int32_t sideWon[2] = {};
    int32_t armyCategories[4] = {};
    int32_t musicBranchKey = -1;
    int32_t councilValue = 0;
    uint32_t checksums[3] = {};
    std::array<uint8_t, 64> onlineNameBlock{};
    int32_t paused = 0;
    int32_t pauseOwnedByPlayer = 1;
    int32_t pauseRequest = 0;
    int32_t speed = 0;
    int32_t messageSpeed = 0;
    int32_t directionRunning = 0;
    int32_t singleCombatRunning = 0;
    BattleSetup* setup = nullptr;
    int32_t mode = 0;
    int32_t modeCopy = 0;
    int32_t resultCode = -1;
    int32_t unattendedNow = 0;
    int32_t automatic = 0;
    int32_t touchOperation = 0;
    // Selection by the pointer: a second switch that makes a touch drag open the rectangle, and
    // the rectangle (x, y, width, height) from its start, relative to the map view.
    int32_t secondSelection = 0;
    int32_t dragStart[2] = {};
    int32_t dragRect[4] = {};
    int32_t sampleFlag = 0;
    int32_t tutorialSwitch = 0;
    uint64_t shownAdviceMask = 0;
    // The sample battle's advisor and the player's ruler (-1 none).
    int32_t advisor = -1;
    int32_t playerRuler = -1;
    int32_t endReason = -1;
    int32_t pausePictureFlag = 0;
    int32_t modalFlag = 0;
    ovgl::IMemoryAllocator* secondHeap = nullptr;
    ovgl::IMemoryAllocator* thirdHeap = nullptr;
    int32_t notStarted = 0;
    int32_t gateBroken = 0;
    int32_t sideColour[2] = {};
    // Result directions stand in the queue of the directions; without them the result ends the
    // battle at once.
    int32_t resultQueued = 0;
    // An online match's tactic banners (made with the battle windows); none otherwise.
    TacticBannerQueue* bannerQueue = nullptr;
};

BattleState* GetBattleState();
// The global battle heap: the map heap while a battle runs, none between battles.
ovgl::IMemoryAllocator* GetBattleHeap();
void SetBattleHeap(ovgl::IMemoryAllocator* heap);

// The state with every field at its start value (the replay ring index is not part of it).
void ResetBattleState(BattleState* state);
int InitBattleState(BattleState* state, BattleSetup* setup, int playerArmy, int unattended, int secondPlayerArmy,
                    int playerSide, int sampleFlag);
int GetViewingSide(const BattleState* state);
// Nothing the pointer or the keys do reaches the battle (a direction, an unattended stretch, a
// single combat, a modal window, or another program has the desktop).
int IsBattleInputBlocked(const BattleState* state);
int IsPlayerCommandBlocked(const BattleState* state);
void SwitchBattleToAutomatic(BattleState* state);
// Music track of the battle (0-41).
int ChooseBattleBgm(const BattleState* state);
void SetSingleCombatMarker(int value);
int GetSingleCombatMarker();
// A new challenge may be put: no duel pending or fought, and no cooldown running.
int IsDuelGateOpen(const BattleState* state);
// A challenge came to nothing: the gate opens again once the cooldown has run.
void CoolDownDuelGate(BattleState* state);
int GetOtherSide(const BattleState* state);
void ApplyBattleOptions(BattleState* state);
void ApplyBattleOptionsAndRefresh(BattleState* state);
// The view, the speed and the delegation the player left the battle with, into the game options
// and the system data file (written only when something changed). 1 when stored.
int SaveBattleOptions(const BattleState* state);
void SetBattleSpeed(BattleState* state, int v);
void TogglePause(BattleState* state);
void ResetBattleClocks(BattleState* state);
int GetTurnPeriod(const BattleState* state);
int GetLockstepDelay(const BattleState* state);

void AddReserveTroops(int side, int n);
void SubReserveTroops(int side, int n);
void AddFieldBonus(int side, int n);
void AddGauge(int army, int n);
void SubGauge(int army, int n);
int GetTechnologyBonus(int side, int technology);

// The running battle's facts as the map objects read them (mode, masks, the tick).
void UpdateMapObjectFacts(const BattleState* state);
int BattleFrameStep(int skipTime);
void BattleTick();
uint32_t ComputeBattleChecksum(const BattleState* state);
// One tick of 100 ms of battle time as the unattended loop runs it.
void RunOneUnattendedTick(BattleState* state);
