/*
 * Builds the battle's units in memory from two formation tables and hands them out by slot, side,
 * group and army. The tables are loaded first; InitBattleUnits then creates the slot array and the
 * two order queues, and AddBattleUnit fills one slot from an entry, lays out its soldiers from the
 * template and enters the unit in the lists. One file-level manager holds the slots, lists, queues
 * and visibility masks, and the lookups below read it. Its lists hold raw pointers into the slot
 * array, so release clears the lists before it frees the units. Orders go through IssueBattleOrder
 * into one of the queues, tagged with a turn.
 */
#include "battle/sim/unit_formation.h"

#include <cstring>
#include <new>

#include "battle/sim/battle_field.h"
#include "battle/sim/battle_online.h"
#include "battle/sim/battle_order.h"
#include "battle/sim/battle_state.h"
#include "battle/sim/map/battle_grid.h"
#include "battle/sim/map/path_list.h"
#include "battle/sim/map/unit_route.h"
#include "battle/sim/soldier_look.h"
#include "battle/sim/unit_figures.h"
#include "battle/sim/unit_movement.h"
#include "host/bytes.h"
#include "ovgl/memory_allocator.h"
#include "platform/err_log_file.h"
#include "platform/resources/resource_streams.h"

namespace {

BattleUnitManager s_manager;
// Zero until SetFormationTables succeeds. A rejected load does not touch them, so earlier contents
// stay in use.
FormationTables s_tables{};
bool s_tablesLoaded = false;

// Takes a raw block and constructs the objects in place. A null heap, a count of zero or less and
// a failed allocation all give nullptr. The block must go back through FreeObjects with the same
// heap and count, because the count is not stored with it.
template <class T> T* AllocObjects(ovgl::IMemoryAllocator* heap, int count)
{
    if (heap == nullptr || count <= 0) {
        return nullptr;
    }
    void* block = heap->Alloc(sizeof(T) * size_t(count), &ovgl::kProgramRecord);
    if (block == nullptr) {
        return nullptr;
    }
    T* objects = static_cast<T*>(block);
    for (int i = 0; i < count; ++i) {
        new (&objects[i]) T();
    }
    return objects;
}

// Runs the destructors before returning the block to the heap. Null pointers are accepted, so a
// set-up that failed halfway can pass everything it tried to allocate.
template <class T> void FreeObjects(ovgl::IMemoryAllocator* heap, T* objects, int count)
{
    if (heap == nullptr || objects == nullptr) {
        return;
    }
    for (int i = 0; i < count; ++i) {
        objects[i].~T();
    }
    heap->Free(objects);
}

// Marks, for each column of a template, the first occupied cell within rows 0 to 3. If a column
// holds 0, 2, 1, 1 in those rows, only row 1 is marked. A column whose first four rows are empty
// gets no mark, and a leader cell (-1) counts as occupied.
void DeriveFrontRows()
{
    for (int m = 0; m < kFormationModes; ++m) {
        for (int t = 0; t < kTroopTypes; ++t) {
            for (int b = 0; b < kTroopBrackets; ++b) {
                auto& front = s_tables.frontRow[m][t][b];
                std::memset(front, 0, sizeof(front));
                for (int c = 0; c < kFormationColumns; ++c) {
                    for (int r = 0; r < 4; ++r) {
                        if (s_tables.cells[m][t][b][r][c] != 0) {
                            front[r][c] = 1;
                            break;
                        }
                    }
                }
            }
        }
    }
}

// The unsigned comparison catches negative types as well: -1 becomes a huge value and yields type
// 0, as does a type past the end.
int ClampType(int type)
{
    return unsigned(type) < unsigned(kTroopTypes) ? type : 0;
}

// Gives the highest row index with an occupied cell, or -1 for an empty template, so adding one
// turns the result into a row count.
int DeepestTemplateRow(int mode, int type, int bracket)
{
    int deepest = -1;
    for (int r = 0; r < kFormationRows; ++r) {
        for (int c = 0; c < kFormationColumns; ++c) {
            if (s_tables.cells[mode][type][bracket][r][c] != 0) {
                deepest = r;
            }
        }
    }
    return deepest;
}

// A gate lets one side pass and not the other, so each side's soldiers share a cache group
// of their own.
uint32_t SoldierRouteGroupFlag(const CUnitFormation& u)
{
    return u.side == 1 ? uint32_t(kSoldierRouteGroup1) : 0u;
}

// Fills the soldier at index and puts it in the active list, with its running order number as the
// list key. The list keeps the soldier's address, so the array must stay where it is while the
// unit lives. The caller checks that index is within the array.
void AddSoldier(CUnitFormation& u, int index, int row, int column, uint32_t flags, int* order)
{
    CUnitSoldier& s = u.soldiers[index];
    s.unit = &u;
    s.flags = flags | SoldierRouteGroupFlag(u);
    s.row = row;
    // Columns are stored relative to the middle one: template column 8 becomes 0 and column 0
    // becomes -8.
    s.column = column - 8;
    s.order = (*order)++;
    s.type = (flags & kSoldierLeader) != 0 ? kSoldierLeaderType : u.unitType;
    u.activeSoldiers.Add(&s, s.order, true);
    ++u.activeSoldierCount;
}

} // namespace

// A soldier without a unit reports 2, which matches neither side 0 nor side 1.
int CUnitSoldier::GetSide() const
{
    return unit != nullptr ? unit->side : 2;
}

// Raises the attacker count of the soldier being targeted. Leaders and siege soldiers are left
// out, so their count does not grow here.
void CUnitSoldier::CountAsAttacker() const
{
    CUnitSoldier* t = TargetSoldier();
    if (t != nullptr && (t->flags & (kSoldierLeader | kSoldierSiege)) == 0) {
        ++t->attackerCount;
    }
}

// Death takes two steps: kSoldierKilled is only a request, and this tick turns it into
// kSoldierDead.
void CUnitSoldier::Tick()
{
    if ((flags & kSoldierKilled) != 0) {
        Kill();
    }
}

void CUnitSoldier::Kill()
{
    // The request is cleared together with setting the dead flag, so the next tick does not kill
    // the soldier again.
    flags = (flags | kSoldierDead) & ~uint32_t(kSoldierKilled | kSoldierPushed);
    // Both positions are made equal so that no movement is left between the last tick and this
    // one.
    previousPosition = position;
}

// Puts a downed soldier back at the leader's last-tick position with no route or motion left over.
// Returns 0 and changes nothing if he was not down.
int CUnitSoldier::Revive()
{
    if (!IsDown()) {
        return 0;
    }
    flags &= ~uint32_t(kSoldierDown | kSoldierPushed | kSoldierOnRoute);
    ClearUnitRoute(route);
    const CUnitSoldier* leader = unit != nullptr ? unit->leaderSoldier : nullptr;
    // Without a leader the unit's position is used, and without a unit the soldier's own. A leader
    // who is himself revived finds himself here and so returns at his own previous position.
    const BattlePoint at = leader != nullptr ? leader->previousPosition : (unit != nullptr ? unit->position : position);
    // Goal and step target move along with the position; otherwise he would set off for the place
    // he was heading to before he fell.
    position = previousPosition = goal = stepTarget = at;
    velocity = steering = BattlePoint{};
    if ((flags & kSoldierLeader) == 0 && unit != nullptr && (unit->flags & kUnitTypeChanged) != 0) {
        // No longer a siege crew's special place: one of the unit's own kind.
        flags &= ~uint32_t(kSoldierSiege);
        type = unit->unitType;
    }
    return 1;
}

BattleUnitManager* GetBattleUnitManager()
{
    return &s_manager;
}

// Overwrites the manager without returning its blocks to the heap. ReleaseBattleUnits does that
// before making the same assignment, so it is the one to call while units exist.
void ResetBattleUnitManager()
{
    s_manager = BattleUnitManager();
}

const FormationTables& GetFormationTables()
{
    return s_tables;
}

bool AreFormationTablesLoaded()
{
    return s_tablesLoaded;
}

// Takes both tables as little-endian 32-bit values. Both sizes must match exactly, and the check
// comes before the first write, so a refusal leaves the tables as they were.
int SetFormationTables(const uint8_t* templateBytes, int templateSize, const uint8_t* countBytes, int countSize)
{
    if (templateBytes == nullptr || countBytes == nullptr || templateSize != kFormationTemplateBytes ||
        countSize != kSoldierCountBytes) {
        LogLine("battle: formation tables of the wrong size\n");
        return 0;
    }
    // The nested array is filled as one flat run, so the bytes must be ordered by mode, type,
    // bracket, row and column, with the column changing fastest.
    int32_t* cells = &s_tables.cells[0][0][0][0][0];
    for (int i = 0; i < kFormationTemplateBytes / 4; ++i) {
        cells[i] = int32_t(host::ReadLE32(templateBytes + 4 * i));
    }
    int32_t* counts = &s_tables.soldierCounts[0][0];
    for (int i = 0; i < kSoldierCountBytes / 4; ++i) {
        // A count past the template's 289 cells cannot be laid out.
        const int32_t n = int32_t(host::ReadLE32(countBytes + 4 * i));
        // A count of -3 becomes 0 and one of 300 becomes 289.
        counts[i] = n < 0 ? 0 : (n > kFormationRows * kFormationColumns ? kFormationRows * kFormationColumns : n);
    }
    // The front rows are computed from the cells, so this has to follow the copy and be repeated
    // whenever the cells change.
    DeriveFrontRows();
    s_tablesLoaded = true;
    return 1;
}

// Reads both resources into buffers before touching the tables, so a failure in either one cannot
// leave a new template beside old counts. The template buffer is static and therefore shared
// between calls.
int LoadFormationTables()
{
    static uint8_t templateBytes[kFormationTemplateBytes];
    uint8_t countBytes[kSoldierCountBytes];
    // One resource open at a time: the streams of one pack share its file.
    auto read = [](int id, uint8_t* out, uint32_t size) -> int {
        CResManFileInputStream in;
        if (in.Open(id) == 0) {
            return -1;
        }
        const uint32_t n = in.ReadWithWait(out, 0, size, 0);
        // The read stops at the expected size, so a longer resource would look complete by its
        // byte count alone; comparing the file size catches it. A short read passes on its smaller
        // count, which SetFormationTables then refuses.
        const bool whole = in.GetFile().GetSize() == size;
        in.Close();
        return whole ? int(n) : -1;
    };
    const int na = read(kFormationTemplateResource, templateBytes, kFormationTemplateBytes);
    const int nb = read(kSoldierCountResource, countBytes, kSoldierCountBytes);
    if (na < 0 || nb < 0) {
        LogLine("battle: formation resources missing or of the wrong size\n");
        return 0;
    }
    return SetFormationTables(templateBytes, na, countBytes, nb);
}

GridCell* CUnitFormation::GetLeaderCell() const
{
    return GetGridCell(PosToWorldCell(Position()));
}

GridCell* CUnitFormation::GetGridCellRef() const
{
    return GetLeaderCell();
}

void CUnitFormation::GetPosition(BattlePoint* out) const
{
    *out = leaderSoldier != nullptr ? leaderSoldier->previousPosition : position;
}

void CUnitFormation::Reset()
{
    *this = CUnitFormation();
    // Loss samples start at 32767, not at the zero of a plain default, so a slot put back into use
    // needs Reset and not just an assignment.
    lossSamples.fill(32767);
}

namespace {

// The member pointer selects which delta to add, so one loop serves war, leadership and
// intelligence. Free slots are skipped because their fields may still hold values: deltas of 5 and
// -2 with a free slot holding 9 give 3.
int64_t SumDelta(const CUnitFormation& u, int32_t TacticEffectSlot::*field)
{
    int64_t sum = 0;
    for (const TacticEffectSlot& e : u.tacticEffects) {
        if (!e.IsFree()) {
            sum += e.*field;
        }
    }
    return sum;
}

// Brings a 64-bit sum back into int range with a floor of 1: a base of 40 with a delta of -60
// gives -20 and is returned as 1.
int AtLeastOne(int64_t v)
{
    return v < 1 ? 1 : (v > INT32_MAX ? INT32_MAX : int(v));
}

} // namespace

int CUnitFormation::GetLeaderPersonId() const
{
    return GetEntryPersonId(entry, GetBattleState()->mode);
}

// Sums in 64 bits: a crafted entry or tactic record must not overflow.
int CUnitFormation::GetWar() const
{
    // An unbound entry counts as a base of 0, so without effects the result is 1.
    return AtLeastOne(int64_t(entry.IsBound() ? entry.GetWar() : 0) + SumDelta(*this, &TacticEffectSlot::warDelta));
}

int CUnitFormation::GetLeadership() const
{
    return AtLeastOne(int64_t(entry.IsBound() ? entry.GetLeadership() : 0) +
                      SumDelta(*this, &TacticEffectSlot::leadershipDelta));
}

int CUnitFormation::GetIntelligence() const
{
    return AtLeastOne(int64_t(entry.IsBound() ? entry.GetIntelligence() : 0) +
                      SumDelta(*this, &TacticEffectSlot::intelligenceDelta));
}

// The hovered unit wins over the selection. Otherwise there must be exactly one selected unit in
// use; none or several give nullptr.
CUnitFormation* BattleUnitManager::GetFocusedUnit() const
{
    if (hoveredUnit != nullptr) {
        return hoveredUnit;
    }
    if (units == nullptr) {
        return nullptr;
    }
    CUnitFormation* found = nullptr;
    for (int i = 0; i < kBattleUnitSlots; ++i) {
        if (units[i].IsInUse() && (units[i].interfaceFlags & kUiSelected) != 0) {
            // A second selected unit makes the choice ambiguous, so the search stops here.
            if (found != nullptr) {
                return nullptr;
            }
            found = &units[i];
        }
    }
    return found;
}

namespace {

// The unit's own set-up (the label, route markers and status markers belong to the look).
int InitUnit(CUnitFormation& u, int slot, int side, int army, BattleUnitEntry entry, ovgl::IMemoryAllocator* heap)
{
    // Refused before Reset, so the slot is still unchanged at this point.
    if (heap == nullptr || !entry.IsBound()) {
        return 0;
    }
    u.Reset();
    u.entry = entry;
    u.slot = slot;
    u.side = side;
    u.armyNumber = army;
    u.troops = entry.GetTroops() < 0 ? 0 : entry.GetTroops();
    u.troopsAtTickStart = u.troops;
    u.referenceTroops = u.troops;
    u.maximumTroops = u.troops;
    u.wounded = entry.GetWounded() < 0 ? 0 : entry.GetWounded();
    // Percent to the 0-1000 scale; an entry past 100 percent is held at the top of it.
    const int64_t morale = int64_t(entry.GetMorale()) * 1000 / 100;
    // The low end is held at 1: 45 percent gives 450, 0 gives 1 and 130 gives 1000. The product is
    // taken in 64 bits so that a large entry value cannot overflow before it is clamped.
    u.morale = int(morale < 1 ? 1 : (morale > 1000 ? 1000 : morale));
    u.unitType = ClampType(entry.GetUnitType());
    // Every type reads its own column of the speed table: types 0-4, and 5-9 with the skill.
    u.terrainColumn = u.unitType + (entry.HasSkill(kSkillTerrainColumn) != 0 ? 5 : 0);
    u.troopBracket = GetTroopBracket(u.troops);
    const FormationTables& t = s_tables;
    const int ownType = ClampType(entry.GetOwnTroopType());
    u.shownSoldierCount = t.soldierCounts[u.unitType][u.troopBracket];
    // Room is kept for the larger of the two layouts, the current type's and the entry's own troop
    // type's. With counts of 12 and 20 this is 20, and the leader's place makes the array 21 long.
    u.soldierCapacity = MaxInt(u.shownSoldierCount, t.soldierCounts[ownType][u.troopBracket]);
    u.referenceShownCount = u.shownSoldierCount;
    u.activeSoldiers.Init();
    u.spareSoldiers.Init();
    // One more than the counts for the leader, who always has a figure.
    const int capacity = MaxInt(1, u.soldierCapacity + 1);
    u.soldiers = AllocObjects<CUnitSoldier>(heap, capacity);
    if (u.soldiers == nullptr) {
        LogLine("battle: no memory for a unit's soldiers\n");
        return 0;
    }
    // From here the capacity includes the leader's place. It must equal the allocated length,
    // because ReleaseUnit destroys and frees by it.
    u.soldierCapacity = capacity;
    u.route = AllocObjects<UnitRoute>(heap, 1);
    if (u.route == nullptr) {
        FreeObjects(heap, u.soldiers, capacity);
        u.soldiers = nullptr;
        LogLine("battle: no memory for a unit's route\n");
        return 0;
    }
    InitPathList(u.route->cells);
    InitPathList(u.route->legs);
    u.pendingWaypoints = AllocObjects<PathList>(heap, 1);
    u.playerRoute = AllocObjects<PathList>(heap, 1);
    const bool waypoints = u.pendingWaypoints != nullptr && u.playerRoute != nullptr;
    // The action states are set up only when both waypoint lists exist; the same flag then picks
    // the message that names what failed.
    if (!waypoints || u.actionStates.Init(heap) == 0) {
        LogLine(waypoints ? "battle: no memory for a unit's action states\n"
                          : "battle: no memory for a unit's waypoints\n");
        FreeObjects(heap, u.pendingWaypoints, 1);
        FreeObjects(heap, u.playerRoute, 1);
        FreeObjects(heap, u.route, 1);
        FreeObjects(heap, u.soldiers, capacity);
        // Clears the pointers that were just freed, so a later ReleaseUnit sees no soldiers and
        // returns at once.
        u = CUnitFormation();
        return 0;
    }
    InitPathList(*u.pendingWaypoints);
    InitPathList(*u.playerRoute);
    int used = 0;
    int order = 0;
    // The starting layout comes from mode 0; the other modes matter below only for the depth.
    const auto& cells = t.cells[0][u.unitType][u.troopBracket];
    const bool siegeType = u.unitType == 3 || u.unitType == 4;
    // For types 3 and 4 the first cell holding 4 is placed ahead of the main pass, which gives the
    // siege soldier index 0 and order 0. The break leaves only the inner loop; the outer one ends
    // through its own siegeSoldier test.
    if (siegeType) {
        for (int r = 0; r < kFormationRows && u.siegeSoldier == nullptr; ++r) {
            for (int c = 0; c < kFormationColumns; ++c) {
                if (cells[r][c] == 4) {
                    AddSoldier(u, used, r, c, kSoldierSiege, &order);
                    u.siegeSoldier = &u.soldiers[used++];
                    break;
                }
            }
        }
    }
    // Fills from row 0 backwards, so when the template has more cells than the array has places,
    // the later rows go without.
    for (int r = 0; r < kFormationRows; ++r) {
        for (int c = 0; c < kFormationColumns; ++c) {
            const int v = cells[r][c];
            // Further 4 cells of a siege type stay empty. In other types a 4 falls through and
            // becomes an ordinary front soldier.
            if (v == 0 || (v == 4 && siegeType)) {
                continue;
            }
            if (v == -1) {
                // The first leader cell decides; later ones are ignored.
                if (u.leaderSoldier != nullptr || used >= capacity) {
                    continue;
                }
                AddSoldier(u, used, r, c, kSoldierLeader, &order);
                u.leaderSoldier = &u.soldiers[used++];
                continue;
            }
            // Keep one figure back for the leader.
            if (used >= capacity - (u.leaderSoldier == nullptr ? 1 : 0)) {
                // With a capacity of 21 and no leader yet, ordinary soldiers stop at 20; once he
                // is placed they may fill all 21.
                continue;
            }
            AddSoldier(u, used, r, c, v == 2 ? kSoldierSecondLine : kSoldierFront, &order);
            ++used;
        }
    }
    if (u.leaderSoldier == nullptr) {
        // A template without a leader cell: the leader stands at the centre of the front row.
        AddSoldier(u, used, 0, 8, kSoldierLeader, &order);
        u.leaderSoldier = &u.soldiers[used++];
    }
    // The spares wait hidden at the side's camp until the unit takes them in.
    BattlePoint camp{};
    if (IBtlFocusableObj* hq = GetBattleField().GetHeadquartersObject(side)) {
        hq->GetPosition(&camp);
    }
    // Takes up the rest of the array, so with 13 of 21 places used, indices 13 to 20 become
    // spares. They are given the unit pointer and route group here too, though they are not
    // counted as active.
    for (; used < capacity; ++used) {
        CUnitSoldier& s = u.soldiers[used];
        s.unit = &u;
        s.position = s.previousPosition = camp;
        s.flags = kSoldierSpare | kSoldierHidden | SoldierRouteGroupFlag(u);
        s.type = u.unitType;
        u.spareSoldiers.Add(&s, used, true);
    }
    // Looks through the current bracket and those above it in all modes, so the depth also covers
    // layouts the unit does not use yet. A siege type includes its own troop type as well.
    int deepest = 0;
    for (int b = u.troopBracket; b < kTroopBrackets; ++b) {
        for (int m = 0; m < kFormationModes; ++m) {
            deepest = MaxInt(deepest, DeepestTemplateRow(m, u.unitType, b));
            if (siegeType) {
                deepest = MaxInt(deepest, DeepestTemplateRow(m, ownType, b));
            }
        }
    }
    // The search starts at 0, so there is at least one row; a deepest row of 4 gives 5 rows.
    u.rowCount = MinInt(kFormationRows, 1 + deepest);
    u.formationDepth = u.rowCount;
    u.pendingStrike = PendingStrike();
    u.targetsInSight.Init();
    u.reachList.Init();
    u.meleeList.Init();
    u.rangedList.Init();
    u.attackers.Init();
    u.routedUnits.Init();
    u.tacticTargets.Init();
    // The enemy fades in as he is seen; the player's own units stand there from the start.
    if (((GetBattleState()->viewMask >> (side & 1)) & 1u) == 0) {
        u.alpha = u.previousAlpha = u.targetAlpha = 0;
    }
    if (entry.HasSkill(kSkillHidden) != 0) {
        u.flags |= kUnitHidden;
    }
    // Stored only once set-up can no longer fail. ReleaseUnit frees through this pointer, while
    // the failure paths above use the argument.
    u.heap = heap;
    ComputeUnitFigures(u);
    return 1;
}

void ReleaseUnit(CUnitFormation& u)
{
    // The soldier array marks a unit that was set up, so releasing an empty slot or releasing
    // twice does nothing.
    if (u.soldiers == nullptr) {
        return;
    }
    // The lists point at soldiers and other units, so they are emptied before the soldier array
    // goes.
    u.activeSoldiers.Clear();
    u.spareSoldiers.Clear();
    u.targetsInSight.Clear();
    u.reachList.Clear();
    u.meleeList.Clear();
    u.rangedList.Clear();
    u.attackers.Clear();
    u.routedUnits.Clear();
    u.tacticTargets.Clear();
    BattleGrid* grid = GetBattleGrid();
    for (int i = 0; i < u.soldierCapacity; ++i) {
        if (grid != nullptr) {
            // The grid must drop its reference to the route before the route is cleared and its
            // memory freed.
            ForgetCachedRoute(*grid, u.soldiers[i].route);
        }
        ClearUnitRoute(u.soldiers[i].route);
    }
    FreeObjects(u.heap, u.soldiers, u.soldierCapacity);
    u.soldiers = nullptr;
    u.actionStates.Free();
    // Walks the addresses of the two pointers, not their values, so that the unit's own members
    // can be set to null.
    for (PathList** list : {&u.pendingWaypoints, &u.playerRoute}) {
        if (*list != nullptr) {
            ClearPathList(**list);
            FreeObjects(u.heap, *list, 1);
            *list = nullptr;
        }
    }
    if (u.route != nullptr) {
        if (grid != nullptr) {
            ForgetCachedRoute(*grid, *u.route);
        }
        ClearUnitRoute(*u.route);
        FreeObjects(u.heap, u.route, 1);
        u.route = nullptr;
    }
}

} // namespace

// Releases any earlier battle first, so it can be called again. On failure it gives back what it
// had allocated and returns 0.
int InitBattleUnits(ovgl::IMemoryAllocator* heap)
{
    ReleaseBattleUnits();
    if (heap == nullptr) {
        return 0;
    }
    BattleUnitManager& m = s_manager;
    // Set before the allocations because ReleaseBattleUnits takes a null heap to mean there is
    // nothing to free.
    m.heap = heap;
    m.units = AllocObjects<CUnitFormation>(heap, kBattleUnitSlots);
    m.delayedQueue = AllocObjects<BattleOrderQueue>(heap, 1);
    m.immediateQueue = AllocObjects<BattleOrderQueue>(heap, 1);
    if (m.units == nullptr || m.delayedQueue == nullptr || m.immediateQueue == nullptr ||
        !InitOrderQueue(m.delayedQueue, heap) || !InitOrderQueue(m.immediateQueue, heap)) {
        LogLine("battle: unit set-up failed\n");
        ReleaseBattleUnits();
        return 0;
    }
    for (int i = 0; i < kBattleUnitSlots; ++i) {
        m.units[i].Reset();
        // Reset wipes the slot number, so it is written afterwards.
        m.units[i].slot = i;
    }
    m.immediateQueue->immediate = 1;
    m.selectedList.Init();
    m.allUnits.Init();
    for (PooledList& l : m.sideLists) {
        l.Init();
    }
    for (PooledList& l : m.groupLists) {
        l.Init();
    }
    for (PooledList& l : m.armyLists) {
        l.Init();
    }
    // The label images of the look are not drawn by the simulation; the count stays as required.
    m.highlightImageCount = 5;
    return 1;
}

// Frees the queues, then the lists, then the units, and ends with an empty manager, so a second
// call only resets it again.
void ReleaseBattleUnits()
{
    BattleUnitManager& m = s_manager;
    if (m.heap == nullptr) {
        s_manager = BattleUnitManager();
        return;
    }
    if (m.delayedQueue != nullptr) {
        FreeOrderQueue(m.delayedQueue);
        FreeObjects(m.heap, m.delayedQueue, 1);
    }
    if (m.immediateQueue != nullptr) {
        FreeOrderQueue(m.immediateQueue);
        FreeObjects(m.heap, m.immediateQueue, 1);
    }
    for (PooledList& l : m.armyLists) {
        l.Clear();
    }
    for (PooledList& l : m.groupLists) {
        l.Clear();
    }
    for (PooledList& l : m.sideLists) {
        l.Clear();
    }
    m.allUnits.Clear();
    m.selectedList.Clear();
    if (m.units != nullptr) {
        for (int i = 0; i < kBattleUnitSlots; ++i) {
            ReleaseUnit(m.units[i]);
        }
        FreeObjects(m.heap, m.units, kBattleUnitSlots);
    }
    s_manager = BattleUnitManager();
}

// The slot number fixes both side and group: slot 21 has 21 >> 4 = 1, so side 1, and 21 >> 3 = 2,
// so group 2. Returns 0 for a bad slot, a side that does not fit it, a slot in use or a failed
// set-up.
int AddBattleUnit(int slot, BattleUnitEntry entry, int side, int army)
{
    BattleUnitManager& m = s_manager;
    // The side comparison also proves that side is 0 or 1, which makes it a valid index for the
    // side list and mask below.
    if (m.units == nullptr || unsigned(slot) >= unsigned(kBattleUnitSlots) || ((slot >> 4) & 1) != side ||
        m.units[slot].IsInUse()) {
        return 0;
    }
    CUnitFormation& u = m.units[slot];
    if (!InitUnit(u, slot, side, army, entry, m.heap)) {
        // A failed set-up may have left half-filled fields; this returns the slot to its empty
        // state with its number kept.
        u.Reset();
        u.slot = slot;
        return 0;
    }
    m.allUnits.Add(&u, slot, true);
    m.sideLists[side].Add(&u, slot, true);
    m.groupLists[(slot >> 3) & 3].Add(&u, slot, true);
    // An army number out of range is not an error: the unit takes part but is in no army list.
    if (unsigned(army) < unsigned(kBattleArmySlots)) {
        m.armyLists[army].Add(&u, slot, true);
    }
    // A side sees its own unit from the moment it is added.
    m.visibilityMasks[side] |= 1u << slot;
    return 1;
}

// Accepts a null manager, one without units and a slot out of range, so callers may pass an
// unchecked slot number.
CUnitFormation* FindActiveBattleUnit(int slot, BattleUnitManager* manager)
{
    if (manager == nullptr || manager->units == nullptr || unsigned(slot) >= unsigned(kBattleUnitSlots)) {
        return nullptr;
    }
    CUnitFormation* u = &manager->units[slot];
    return u->IsInUse() ? u : nullptr;
}

// Like the group and army lookups below, this returns the manager's own list, not a copy, and
// nullptr for an index out of range.
PooledList* GetSideUnitList(int side)
{
    return unsigned(side) < 2u ? &s_manager.sideLists[side] : nullptr;
}

PooledList* GetUnitGroupList(int group)
{
    return unsigned(group) < 4u ? &s_manager.groupLists[group] : nullptr;
}

PooledList* GetUnitArmyList(int army)
{
    return unsigned(army) < unsigned(kBattleArmySlots) ? &s_manager.armyLists[army] : nullptr;
}

// A unit is shown when at least one side in the view mask sees it. With a view mask of 2 and slot
// 5, only bit 5 of side 1's mask decides.
bool IsUnitShownToPlayer(int slot)
{
    const unsigned v = GetBattleState()->viewMask;
    const uint32_t bit = 1u << (slot & 31);
    return ((v & 1u) != 0 && (s_manager.visibilityMasks[0] & bit) != 0) ||
           ((v & 2u) != 0 && (s_manager.visibilityMasks[1] & bit) != 0);
}

// Tests the lowest bit of the army number and stops at the first odd one. An invalid side or an
// empty list gives false.
bool SideHasOddArmyUnit(int side)
{
    PooledList* list = GetSideUnitList(side);
    for (PooledNode* n = list != nullptr ? list->First() : nullptr; n != nullptr; n = n->next) {
        if ((static_cast<CUnitFormation*>(n->object)->armyNumber & 1) != 0) {
            return true;
        }
    }
    return false;
}

// Chooses a queue and a turn for an order and records it there. Online, a request for immediate
// handling is honoured only for a duel result; other kinds go to the delayed queue.
void IssueBattleOrder(int kind, const int32_t* arguments, int count, int side, int immediate)
{
    const BattleState* state = GetBattleState();
    const bool online = state->mode == kBattleModeOnline1 || state->mode == kBattleModeOnline2;
    BattleOrderQueue* queue =
        immediate != 0 && (!online || kind == kOrderDuelResult) ? s_manager.immediateQueue : s_manager.delayedQueue;
    // Before InitBattleUnits or after release there are no queues, and the order is dropped
    // silently.
    if (queue == nullptr) {
        return;
    }
    int turn = state->turnCount;
    // The last argument grows with the lockstep delay: a delay of 3 passes 5. Offline orders and
    // those in the immediate queue keep the current turn.
    if (online && queue == s_manager.delayedQueue) {
        // The exchange carries at most 39 orders: a full window moves the order to a later turn.
        turn = FindTurnWithRoom(queue, side & 1, turn, 2 * GetLockstepDelay(state) - 1);
    }
    RecordOrder(turn, side & 1, queue, kind, arguments, count);
}
