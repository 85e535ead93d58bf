#pragma once

#include <cstdint>

namespace ovgl {
class IMemoryAllocator;
}
class CBtlAlgoBase;
class CBtlAlgoMapInfo;
class CBtlAlgoFunctionSetManager;
class IBtlFocusableObj;

enum BattleStrategy : int {
    kStrategyDefenceAssult = 0,
    kStrategyDefenceCounter = 1,
    kStrategyDefenceAllRound = 2,
    kStrategyDefenceBesieged = 3,
    kStrategyDefenceBarrier = 4,
    kStrategyDefenceSuicide = 5,
    kStrategyOffenceBreakthrough = 6,
    kStrategyOffenceAllRound = 7,
    kStrategyOffenceConverged = 8,
    kStrategyOffenceWait = 9,
    kStrategyCount = 10, // and above: the side does not think
};

constexpr int kTacticAIEntries = 69;
constexpr int kTacticAIBytes = 552;
constexpr int kTacticAIResource = 48;
// The table of tactic pairs: 69 x 69 signed 32-bit values, the row of the tactic used first.
constexpr int kTacticPairResource = 49;
constexpr int kTacticPairBytes = kTacticAIEntries * kTacticAIEntries * 4; // 19,044
constexpr int kThinkInterval = 10;

// One per program run; its per-battle objects come from the battle heap.
struct BattleAIRecord {
    int32_t strategy[2] = {};
    int32_t reserveBase[2] = {};
    int32_t level[2] = {};
    int32_t besiegedStart = 0;
    int32_t counterStarted = 0;
    int32_t counterHolding = 0;
    int32_t waitRevised = 0;
    int32_t waitReleased = 0;
    CBtlAlgoBase* strategies[kStrategyCount] = {};
    CBtlAlgoMapInfo* mapInfo = nullptr;
    CBtlAlgoFunctionSetManager* functionSets = nullptr;
    ovgl::IMemoryAllocator* allocator = nullptr;
    int32_t mapId = -1;
};

struct TacticAIParams {
    int32_t bonus = 0;
    int32_t check = 0;
};

// The AI's fields of a unit slot; only the AI and the order handlers read them.
enum UnitAIFlag : uint32_t {
    kAiWithdrawing = 0x1,
    kAiHeadquartersGuard = 0x2,
    kAiGatePoint = 0x4,
    kAiMainGuard = 0x8,
    kAiAlone = 0x10,
    kAiHolding = 0x20,
    kAiFightingAtHeadquarters = 0x40,
    kAiHeadquartersDefender = 0x80,
};
constexpr int32_t kNoRoutePoint = 255;

struct BattleUnitAI {
    uint32_t flags = 0;
    int32_t holdTime = 0;
    IBtlFocusableObj* goal = nullptr;
    IBtlFocusableObj* orderObject = nullptr;
    int32_t routeKey = 0;
    int32_t routePoint = kNoRoutePoint;
    IBtlFocusableObj* pointObject = nullptr;
    uint32_t groupMask = 0;
    int32_t assignedPoint = kNoRoutePoint;
};

BattleAIRecord* GetBattleAIRecord();
BattleUnitAI& GetUnitAI(int slot);
const TacticAIParams& GetTacticAIParams(int tactic);
// The pair table as the battle read it (0 for tactics out of range, and all 0 without the resource).
int32_t GetTacticPairValue(int first, int next);
void ResetBattleAI(); // tests

int GetAILevelParam(int level);
int InitBattleAI(int mapId);
void ReleaseBattleAI();
int IsBattleAIRunning();
void TickBattleAI();
void ChooseStrategy(int side);
void ChooseDefenceStrategy(BattleAIRecord* record, int side);
void ChooseOffenceStrategy(BattleAIRecord* record, int side, int withSpecial);
void ReviseStrategy(int side);
void ReviseDefenceStrategy(BattleAIRecord* record, int side);
void ReviseOffenceStrategy(BattleAIRecord* record, int side);
