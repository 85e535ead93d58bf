#pragma once

#include <cstdint>

#include "battle/sim/map/battle_coords.h"

namespace ovgl {
class IMemoryAllocator;
}
class CBtlAlgoFunctionSet;
class CBtlAlgoMapInfo;
class CUnitFormation;
class IBtlFocusableObj;
struct BattleUnitAI;

// A working list of units or objects of one think pass, with keys; fixed capacity, ties keep
// list order.
template <class T, int N> struct AiList {
    T* items[N] = {};
    int32_t keys[N] = {};
    int count = 0;

    void Clear() { count = 0; }
    bool Add(T* item, int32_t key)
    {
        if (count >= N) {
            return false;
        }
        items[count] = item;
        keys[count] = key;
        ++count;
        return true;
    }
    int IndexOf(const T* item) const
    {
        for (int i = 0; i < count; ++i) {
            if (items[i] == item) {
                return i;
            }
        }
        return -1;
    }
    bool Contains(const T* item) const { return IndexOf(item) >= 0; }
    void RemoveAt(int i)
    {
        for (int k = i; k + 1 < count; ++k) {
            items[k] = items[k + 1];
            keys[k] = keys[k + 1];
        }
        --count;
    }
    void Remove(const T* item)
    {
        if (const int i = IndexOf(item); i >= 0) {
            RemoveAt(i);
        }
    }
    // Stable: equal keys keep their order.
    void Sort(bool ascending)
    {
        for (int i = 1; i < count; ++i) {
            T* item = items[i];
            const int32_t key = keys[i];
            int k = i;
            while (k > 0 && (ascending ? keys[k - 1] > key : keys[k - 1] < key)) {
                items[k] = items[k - 1];
                keys[k] = keys[k - 1];
                --k;
            }
            items[k] = item;
            keys[k] = key;
        }
    }
};

constexpr int kAiListUnits = 32;
constexpr int kAiListObjects = 64;
using AiUnitList = AiList<CUnitFormation, kAiListUnits>;
using AiObjectList = AiList<IBtlFocusableObj, kAiListObjects>;

// What the route-point assignment keeps per route point.
constexpr int kAiPointRecords = 10;
constexpr int kAiNearUnits = 16;
struct AiPointRecord {
    int32_t quota = 0;
    int32_t assigned = 0;
    int32_t nearCount = 0;
    int32_t weight = 0;
    CUnitFormation* nearUnits[kAiNearUnits] = {};
};
// One list of proposed units per candidate of the objects list.
constexpr int kAiPointLists = 32;

// Key bytes of the work lists' candidates.
constexpr int CandidatePoint(int32_t key)
{
    return key & 0xff;
}
constexpr int CandidateList(int32_t key)
{
    return (key >> 8) & 0xff;
}

// Hold times of the behaviours (ms).
constexpr int32_t kHoldShort = 4000;
constexpr int32_t kHoldWithdraw = 8000;
constexpr int32_t kHoldGoal = 10'000;
constexpr int32_t kHoldLong = 20'000;
constexpr int32_t kHoldUnlimited = 30'000;
constexpr int32_t kThinkPassMs = 1000;

// Target classes, the top of a target's key in AssignTargets: the higher class is taken first.
constexpr int kLeaderOnlyClass = 3;
constexpr int kHeadquartersClass = 2;
constexpr int kGateClass = 1;

class CBtlAlgoBase {
public:
    virtual ~CBtlAlgoBase() = default;
    virtual int Init(int mapId, ovgl::IMemoryAllocator* allocator) = 0;
    virtual void Release() = 0;
    virtual void Think(int side) = 0;

    ovgl::IMemoryAllocator* allocator = nullptr;
};

// The think pass shared by the ten strategies, and the behaviours they combine.
class CBtlAlgoCommon : public CBtlAlgoBase {
public:
    int Init(int mapId, ovgl::IMemoryAllocator* allocator) override;
    void Release() override;
    void Think(int side) override;

    virtual void ChooseTargets(int side) = 0;
    virtual void Prepare(int side) = 0;
    virtual void DecideMoves(int side) = 0;
    virtual void GroupFallBack(AiUnitList& list, const AiUnitList& enemies);
    virtual void GroupAdvance(int side, AiUnitList& list, IBtlFocusableObj* goal, int limit);
    virtual void AssignTargets(AiUnitList& units, const AiObjectList& objects, bool exclusive, bool unlimited,
                               int side);
    virtual void RankRoutePoints(int side);
    virtual void SendWeakToHeadquarters(int side);
    virtual void GuardHeadquarters(int side);
    virtual void UseTactics(int side);
    virtual void AfterOrders(int side);

    // The think pass's steps, public for the tests.
    void UpdateHoldTimes(int side);
    void Collect(int side, int phase);
    void GroupUnits();
    void IssueOrders(int side);
    void WaitMarch();
    // Units on a line's route take its next waypoint (side 0 strikes a gate standing there).
    void IssueRouteOrders(const AiUnitList& open, uint32_t& marked, int side);
    // The side fires its secret plan when the plan's trigger holds.
    void CheckSecretPlanTrigger(int side);

    // Shared behaviours (not slots).
    IBtlFocusableObj* GetFallBackObject(const CUnitFormation& unit) const;
    void PullBackArchers(AiUnitList& list, const AiUnitList& enemies);
    void StormHeadquarters(AiUnitList& list, IBtlFocusableObj* goal, int limit);
    void SelectHeadquartersGuards(int side);
    void HoldMainArmyAtHeadquarters(int side);
    void KeepReserve(int side, AiUnitList& list);
    // The weak gates of the candidate points take the sturdiest AI units.
    void ManWalls(int side);
    // Gate-point manning: archers and foot to the wall cells beside the gates, within reach of
    // the nearest attacker; all 0 leaves out units on sealed cells.
    void ManGatePoints(AiUnitList& list, bool all);
    // While the walls stand: the units kept at a sound pass gate man its gate points.
    void ManPassGates(AiUnitList& list);
    // Gate-point men come down: off the wall they are free, on it they go back to the keep.
    void ReleaseGatePoints(AiUnitList& list);
    // The standing order at a sound own gate: its archers and foot to its gate points, one by one.
    void SendToGatePoints(uint32_t mask, int side);
    // The route points of the side's current line (the defence's candidates).
    void LineCandidates(int side);
    // The offence's candidates: the points of the side's line it does not hold (wait: of the
    // wait line, whoever holds them).
    void OffenceCandidates(int side, bool wait);
    // The quotas of slot 10: the common ranking, the walled points (gates and headquarters) and
    // the converge points (one point draws half the army).
    enum RankMode : int { kRankCommon, kRankWalled, kRankConverge };
    void RankPoints(int side, int mode);
    // Gives each AI unit one candidate's object as AI order object, by the quotas of slot 10.
    void AssignRoutePoints(int side);
    // The forts worth taking, nearest the side's headquarters first.
    void CollectObjectiveCandidates(AiObjectList& list, int side);
    void AttackNearestObjects(int side, AiUnitList& list, AiObjectList& candidates, bool unlimited);
    // The moves of the all-round defence, used by the offence as well.
    void AllRoundMoves(int side);

    // Units of the list without AI goal.
    void ListWithoutGoal(AiUnitList& out) const;
    // The other side's units in sight of the enemy.
    static void EnemiesInSight(int side, AiUnitList& out);
    void RemoveFromAiUnits(const CUnitFormation* unit);

    CBtlAlgoFunctionSet* functionSet = nullptr;
    AiUnitList aiUnits;
    AiObjectList workListA;
    AiObjectList workListB;
    AiPointRecord pointRecords[kAiPointRecords];
    AiUnitList pointLists[kAiPointLists];
    int32_t noFallBack = 0;
    int32_t strategyWord = 0;
    int32_t strategyNumber = 0;
};

// A goal written with its hold time unless the unit is holding.
void GiveGoal(CUnitFormation& unit, IBtlFocusableObj* goal, int32_t hold);
// The unit's goal becomes the candidate of the highest key (the first of equal keys); exclusive
// takes it out of taken, so that the next unit picks another.
void GiveBestCandidateGoal(CUnitFormation& unit, const AiObjectList& candidates, bool exclusive, AiObjectList& taken);
void IssueMoveOrder(uint32_t mask, int side, BattlePoint to);
void IssueGoalOrder(uint32_t mask, IBtlFocusableObj* goal, int side, int guard);
// The object a unit fights or pursues now, none.
IBtlFocusableObj* GetCurrentTarget(const CUnitFormation& unit);
// The unit types (bit per type 0-4) a unit beats when it picks a target.
uint32_t UnitBeatsMask(const CUnitFormation& unit, int side);
