#pragma once

#include <array>
#include <cstdint>

#include "battle/sim/action_states.h"
#include "battle/sim/battle_math.h"
#include "battle/sim/battle_setup.h"
#include "battle/sim/map/grid_unit.h"
#include "battle/sim/map/map_objects.h"
#include "battle/sim/map/unit_route.h"
#include "battle/sim/pooled_list.h"

constexpr int kUnitRouteRings = 2;
constexpr int kUnitRouteRingEntries = 32;

namespace ovgl {
class IMemoryAllocator;
}
class BattleOrderQueue;
struct UnitRoute;
struct PathList;

constexpr int kFormationRows = 17;
constexpr int kFormationColumns = 17;
constexpr int kTacticEffectSlots = 8;
constexpr int kLossSamples = 8;
constexpr int kTroopBrackets = 10;
constexpr int kTroopTypes = 5;
constexpr int kFormationModes = 2;

// Unit state bits.
enum UnitFlag : uint32_t {
    kUnitLeaderOnly = 0x1,
    kUnitOutOfBattle = 0x2,
    kUnitHidden = 0x4,
    kUnitTacticBarred = 0x8,
    kUnitBuffMark = 0x20,
    kUnitDebuffMark = 0x40,
    kUnitEngaged = 0x80, // after the battle: still engaged when the result is applied
    kUnitLeaderCaptured = 0x80,
    kUnitLeaderKilled = 0x100,
    kUnitLeaderEscaped = 0x200,
    kUnitConfused = 0x800,
    kUnitSideStepped = 0x1000,
    kUnitMovePending = 0x2000,
    kUnitTypeChanged = 0x4000,
    kUnitInSight = 0x8000,
    kUnitTargetedByFocus = 0x10000,  // fought by the unit under the pointer
    kUnitRouteCrossesWall = 0x20000, // a row goal stands on a wall or gate cell near the route
    kUnitInHqRange = 0x40000,
    kUnitMoving = 0x80000,
    kUnitShooting = 0x100000,
    kUnitDetour = 0x200000,          // routes are planned wide until the straight line is free
    kUnitTacticHighlight = 0x800000, // the focused unit's tactic would reach it
    kUnitBuffAnimation = 0x1000000,
    kUnitDebuffAnimation = 0x2000000,
    kUnitSharedGoal = 0x4000000,
    kUnitNoStatusAnimation = 0x8000000,
    kUnitHasOrderGoal = 0x10000000,
    kUnitHasPlayerRoute = 0x20000000,
    kUnitCharging = 0x40000000,
    kUnitRelayout = 0x80000000,
};
constexpr uint32_t kUnitGoneMask = 0x380; // routed, withdrawn or dead: no longer active
constexpr uint32_t kUnitFateMask = 0x380;

enum UnitAbilityFlag : uint32_t {
    kAbilityLeadership = 0x1,
    kAbilityLowTroops = 0x2,
    kAbilityWar90 = 0x4,
    kAbilityWar100 = 0x8,
    kAbilityIntelligence = 0x10,
    kAbilityIntelligence100 = 0x20,
};

enum UnitInterfaceFlag : uint32_t {
    kUiPlayerControlled = 0x1,
    kUiUnderCursor = 0x2,
    kUiHovered = 0x4,
    kUiPendingSelection = 0x8,
    kUiSelected = 0x10,
    kUiPlayerOrdered = 0x20, // ordered by the player since the unit was last idle
};

// Skill flags of the entry the unit code reads.
enum UnitSkill : int {
    kSkillShootingBonus = 12,
    kSkillTerrainColumn = 13,
    kSkillAttackRange = 14,
    kSkillPowerBonus = 15,
    kSkillSiegeBonus = 16,
    kSkillShootingPower = 17,
    kSkillHidden = 19,
};

// One active tactic effect (15 words); free while its tactic is none.
struct TacticEffectSlot {
    int32_t tactic = -1;
    int32_t appliedBy = -1;
    int32_t timeLeft = 0;
    int32_t leadershipDelta = 0;
    int32_t warDelta = 0;
    int32_t intelligenceDelta = 0;
    int32_t powerBonus = 0;
    int32_t attackBonus = 0;
    int32_t defenceBonus = 0;
    int32_t speedFactor = 10;
    int32_t siegeBonus = 0;
    int32_t rangeFactor = 10;
    int32_t intervalDelta = 0;
    int32_t sightFactor = 10;
    int32_t lastingAmount = 0;
    bool IsFree() const { return tactic < 0; }
};

// A prepared attack aimed at a unit.
struct PendingStrike {
    int32_t attackerSlot = -1;
    int32_t targetSlot = -1;
    int32_t strength = INT32_MAX;
    int32_t zero = 0;
};

enum SoldierFlag : uint32_t {
    kSoldierLeader = 0x1,
    kSoldierSecondLine = 0x2,
    kSoldierFront = 0x4,
    kSoldierSpare = 0x8,
    kSoldierHidden = 0x10,
    kSoldierSiege = 0x20,
    kSoldierPushed = 0x40, // lunging at the lunge target (a charge pushed him forward)
    kSoldierAttacked = 0x80,
    kSoldierOnRoute = 0x100,     // follows its own searched route
    kSoldierRouteGroup1 = 0x200, // searches in cache group 1 (side 1's), else group 0
    kSoldierJumped = 0x400,      // jumped back to its formation this tick: its look fades in anew
    kSoldierFar = 0x800,         // more than 100 units from its step target at the last move
    kSoldierKilled = 0x1000,     // struck down this tick: he falls, dead on the next tick
    kSoldierDead = 0x2000,       // lies where he fell and fades out, until his unit gains men
    kSoldierDown = kSoldierKilled | kSoldierDead,
};

class CUnitFormation;

// A figure of a unit's formation: walks to its slot.
class CUnitSoldier : public IBtlFocusableObj {
public:
    // On a frame in which a tick ran: a killed soldier is dead and lies still.
    void Tick() override;
    int IsHovered() const override { return 0; }
    int GetKind() const override { return kBtlObjSoldier; }
    int GetSide() const override;
    int IsTargetable() const override { return 1; }
    void GetPosition(BattlePoint* out) const override { *out = position; }

    CUnitFormation* unit = nullptr;
    uint32_t flags = 0;
    int32_t row = 0;
    int32_t column = 0; // column - 8 of the template
    int32_t order = 0;
    // The look he is drawn with: the unit's type, 5 for the leader.
    int32_t type = 0;
    BattlePoint position;
    BattlePoint previousPosition;
    BattlePoint goal;
    // Steered, not stepped: the velocity turns toward the step target by the steering each tick.
    BattlePoint stepTarget;
    BattlePoint velocity;
    BattlePoint steering;
    // Where he dashes while pushed forward by a charge.
    BattlePoint lungeTarget;
    // What this soldier attacks: an enemy soldier or the enemy headquarters; none follows the unit.
    IBtlFocusableObj* target = nullptr;
    CUnitSoldier* TargetSoldier() const
    {
        return target != nullptr && target->GetKind() == kBtlObjSoldier ? static_cast<CUnitSoldier*>(target) : nullptr;
    }
    // How many strikes found him as a soldier's target: the most set upon leave the field first
    // when the unit loses men. Leaders and siege figures are never counted.
    int32_t attackerCount = 0;
    void CountAsAttacker() const;
    // Dead at once, where he stands.
    void Kill();
    // A killed or dead soldier stands up again at his leader's last position (1); any other 0.
    // In a unit whose type was changed back he stands up as one of its new kind.
    int Revive();
    bool IsDown() const { return (flags & kSoldierDown) != 0; }
    // Its own way round what stands between it and its slot; the formation's route search
    // stores it in the unit's and the grid's caches, so the soldiers of one unit share searches.
    UnitRoute route;
};

// The unit: an officer with his troops, drawn as a formation of soldiers. The grid's
// passability tests and route searches see it as a grid unit.
class CUnitFormation : public IBtlFocusableObj, public IBtlGridUnit {
public:
    int GetGridSide() const override { return side; }
    int GetGridUnitIndex() const override { return slot; }
    int GetGridUnitKind() const override { return unitType; }
    uint32_t GetGridProperties() const override { return 0; }
    uint32_t GetGridTargetMask() const override { return 0; }
    int GetGridReach() const override { return attackRange; }
    BattlePoint GetGridPosition() const override { return Position(); }
    GridCell* GetGridCellRef() const override;
    int FindOwnCachedRoute(int ring, UnitRoute& route, const GridCell* startCell, const GridCell* goalCell) override;
    void StoreOwnCachedRoute(int ring, UnitRoute& route) override;

    void Tick() override;
    int IsHovered() const override { return (interfaceFlags & kUiHovered) != 0 ? 1 : 0; }
    int GetKind() const override { return kBtlObjUnit; }
    int GetSide() const override { return side; }
    int IsTargetable() const override { return 1; }
    // The leader's previous-tick position.
    void GetPosition(BattlePoint* out) const override;
    BattlePoint Position() const
    {
        BattlePoint p;
        GetPosition(&p);
        return p;
    }

    void Reset();
    bool IsInUse() const { return soldiers != nullptr; }
    bool IsActive() const { return IsInUse() && (flags & kUnitGoneMask) == 0; }
    bool IsLeaderOnly() const { return (flags & kUnitLeaderOnly) != 0; }
    int GetWar() const;
    int GetLeadership() const;
    int GetIntelligence() const;
    // The leader as a person of the world (a card battle's entry holds the card's number), -1 none.
    int GetLeaderPersonId() const;
    CUnitSoldier* GetLeaderSoldier() const { return leaderSoldier; }
    // The grid cell under the leader, none off the grid.
    GridCell* GetLeaderCell() const;
    int GetLeaderTactic() const { return entry.IsBound() ? entry.GetTacticIndex() : -1; }
    PendingStrike* GetPendingStrike() { return &pendingStrike; }
    void SetEntryIndex(int n) { entryIndex = n; }
    // The object the unit's current action strikes, none.
    IBtlFocusableObj* GetFoughtObject() const { return actionStates.TopFought(); }
    int ActionCode() const { return actionStates.TopCode(); }
    int IsInReach(const IBtlFocusableObj* object) const { return reachList.Find(object) != nullptr ? 1 : 0; }

    int32_t side = 0;
    BattleUnitEntry entry;
    int32_t troops = 0;
    int32_t wounded = 0;
    int32_t slot = 0;
    int32_t unitType = 0;
    uint32_t flags = 0;
    int32_t withdrawalValue = 0;
    int32_t sight = 400;
    BattlePoint destination;
    BattlePoint heading{kHeadingLength, 0};
    BattlePoint previousPosition;
    BattlePoint position;
    std::array<BattlePoint, kFormationRows> drawnRowPoints{};
    std::array<BattlePoint, kFormationRows> rowGoals{};
    std::array<BattlePoint, kFormationRows> rowHeadings{};
    std::array<BattlePoint, kFormationRows> previousRowPoints{};
    std::array<BattlePoint, kFormationRows> rowPoints{};
    BattlePoint movePoint;
    BattlePoint orderOrigin;
    BattlePoint orderHeading;
    IBtlFocusableObj* target = nullptr;
    int32_t firstStrikeDelay = 0;
    int32_t attackInterval = 1;
    std::array<TacticEffectSlot, kTacticEffectSlots> tacticEffects{};
    int32_t power = 1;
    int32_t meleeAttack = 1;
    int32_t defence = 1;
    int32_t rangedAttack = 1;
    int32_t attackRange = 0;
    int32_t siegePower = 1;
    int32_t speed = 0;
    int32_t basePower = 1;
    int32_t baseMeleeAttack = 1;
    int32_t baseRangedAttack = 1;
    int32_t baseDefence = 1;
    int32_t baseSiegePower = 1;
    int32_t damageTaken = 0;
    std::array<int32_t, kLossSamples> lossSamples{};
    int32_t sampleIndex = 0;
    int32_t wavering = 0;
    int32_t colourPair[2] = {255, 255};
    int32_t armyNumber = 0;
    int32_t troopsAtTickStart = 0;
    int32_t referenceTroops = 0;
    int32_t tacticLevel = 0;
    int32_t terrainColumn = 0;
    int32_t engagementTime = 0;
    int32_t disengageTime = 0;
    // The engagement time past the first-strike delay of the last blow: a delay that grows with
    // the distance must not bring the same blow round again.
    int32_t lastBlowAt = INT32_MIN;
    int32_t volleyInterval = 5000;
    int32_t secondVolleyInterval = INT32_MAX;
    int32_t confusionTime = 0;
    int32_t morale = 1000;
    int32_t entryIndex = -1;
    PooledList activeSoldiers;
    PooledList spareSoldiers;
    CUnitSoldier* soldiers = nullptr;
    CUnitSoldier* leaderSoldier = nullptr;
    CUnitSoldier* siegeSoldier = nullptr;
    int32_t maximumTroops = 0;
    int32_t activeSoldierCount = 0;
    int32_t shownSoldierCount = 0;
    int32_t referenceShownCount = 0;
    int32_t soldierCapacity = 0;
    int32_t formationDepth = 0;
    int32_t rowCount = 1;
    int32_t troopBracket = 9;
    int32_t formationMode = 0;
    int32_t facing = 0;
    uint32_t contactMask = 0;
    uint32_t adjacentMask = 0;
    // Two rings of routes this unit found lately (references, trusted while they still run
    // between their cells).
    UnitRoute* recentRoutes[kUnitRouteRings][kUnitRouteRingEntries] = {};
    int32_t recentRoutePositions[kUnitRouteRings] = {};
    uint32_t crowdMask = 0;
    uint32_t orderGroupMask = 0;
    uint32_t linkedMask = 0;
    PooledList targetsInSight;
    PooledList reachList;
    PooledList meleeList;
    PooledList rangedList;
    PooledList attackers;
    PooledList routedUnits;
    PooledList tacticTargets;
    IBtlFocusableObj* blockingObject = nullptr;
    CUnitFormation* chargePartner = nullptr;
    CUnitFormation* routedBy = nullptr;
    IBtlFocusableObj* moveGoal = nullptr;
    int32_t sideStepCount = 0;
    int32_t pushBackCount = 0;
    int32_t enemyContactCount = 0;
    int32_t ownContactCount = 0;
    int32_t marchSpeed = 0;
    uint32_t abilityFlags = 0;
    uint32_t interfaceFlags = 0;
    IBtlFocusableObj* orderGoalObject = nullptr;
    BattlePoint orderGoalPoint;
    uint8_t alpha = 255;
    uint8_t previousAlpha = 255;
    uint8_t targetAlpha = 255;
    int32_t pulseValue = 0;
    int32_t pulseMaximum = 1000;
    int32_t pulseRising = 1;
    // A struck unit's soldiers light up and fade back over the flash (milliseconds of frames).
    int32_t hitFlashRemaining = 0;
    int32_t hitFlashTotal = 0;
    // The unit's own looping sound (march or fight) and how long its leader has been off screen.
    uint32_t soundTicket = 0;
    int32_t soundOffScreenMs = 0;
    PendingStrike pendingStrike;
    ovgl::IMemoryAllocator* heap = nullptr;
    UnitRoute* route = nullptr;           // from the battle heap while the slot is in use
    PathList* pendingWaypoints = nullptr; // the route search must pass them, at most 10
    PathList* playerRoute = nullptr;      // drawn by the player, at most 10 nodes

    ActionStateStack actionStates;
    IBtlFocusableObj* lastFoughtObject = nullptr; // last tick's, to see a new engagement
    IBtlFocusableObj* assignedTarget = nullptr;
    int32_t defeatCountdown = 0;
};

// Owner of the 32 units and their lists.
struct BattleUnitManager {
    CUnitFormation* units = nullptr;
    CUnitFormation* focusedUnit = nullptr;
    IBtlFocusableObj* focusedTarget = nullptr;
    PooledList selectedList;
    PooledList allUnits;
    PooledList sideLists[2];
    PooledList groupLists[4];
    PooledList armyLists[kBattleArmySlots];
    BattleOrderQueue* delayedQueue = nullptr;
    BattleOrderQueue* immediateQueue = nullptr;
    BattlePoint orderPoint;
    int32_t highlightImageCount = 0;
    uint32_t visibilityMasks[2] = {};
    int32_t sideStepToggles[2] = {};
    CUnitFormation* hoveredUnit = nullptr;
    ovgl::IMemoryAllocator* heap = nullptr;

    CUnitFormation* GetFocusedUnit() const;
};

// The one manager, made at start-up without a heap.
BattleUnitManager* GetBattleUnitManager();
void ResetBattleUnitManager(); // tests

// Formation template, soldier counts and the derived front rows.
struct FormationTables {
    int32_t cells[kFormationModes][kTroopTypes][kTroopBrackets][kFormationRows][kFormationColumns];
    int32_t soldierCounts[kTroopTypes][kTroopBrackets];
    uint8_t frontRow[kFormationModes][kTroopTypes][kTroopBrackets][kFormationRows][kFormationColumns];
};
constexpr int kFormationTemplateBytes = 115'600;
constexpr int kSoldierCountBytes = 200;
constexpr int kFormationTemplateResource = 7;
constexpr int kSoldierCountResource = 8;
const FormationTables& GetFormationTables();
bool AreFormationTablesLoaded();
// Reads both records (bytes as stored in the resources); 0 on a wrong size, tables untouched.
int SetFormationTables(const uint8_t* templateBytes, int templateSize, const uint8_t* countBytes, int countSize);
int LoadFormationTables();

int InitBattleUnits(ovgl::IMemoryAllocator* heap);
void ReleaseBattleUnits();
int AddBattleUnit(int slot, BattleUnitEntry entry, int side, int army);
CUnitFormation* FindActiveBattleUnit(int slot, BattleUnitManager* manager);
PooledList* GetSideUnitList(int side);
PooledList* GetUnitGroupList(int group);
PooledList* GetUnitArmyList(int army);
// The unit an object is; none for another kind of object, or none.
inline CUnitFormation* AsUnit(IBtlFocusableObj* o)
{
    return o != nullptr && o->GetKind() == kBtlObjUnit ? static_cast<CUnitFormation*>(o) : nullptr;
}
inline const CUnitFormation* AsUnit(const IBtlFocusableObj* o)
{
    return o != nullptr && o->GetKind() == kBtlObjUnit ? static_cast<const CUnitFormation*>(o) : nullptr;
}
// The unit of a node of a unit list (the side, group and army lists hold only units): unchecked.
inline CUnitFormation* NodeUnit(const PooledNode* n)
{
    return static_cast<CUnitFormation*>(n->object);
}
bool IsUnitShownToPlayer(int slot);
bool SideHasOddArmyUnit(int side);

// Orders go to a queue of the unit manager; see battle_order.h.
void IssueBattleOrder(int kind, const int32_t* arguments, int count, int side, int immediate);
