/*
 * Counts what units and sides achieve in a battle, in one global block, s_tallies. A unit row is a
 * raw 16-byte record: the leader's person id at byte 0, troops lost at 4, troops killed at 8 and
 * three one-byte counters at 12 to 14; the side rows use offsets 4, 8 and 12 for their own sums.
 * The Add functions for units index the rows by battle slot, the getters by side x 16 + row into
 * the same array. ResetBattleTallies has to run before FillTallyPersons, because it sets the
 * person ids back to -1.
 */
#include "battle/sim/battle_tallies.h"

#include <climits>
#include <cstring>

#include "battle/sim/battle_field.h"
#include "battle/sim/battle_state.h"
#include "battle/sim/map/map_objects.h"
#include "battle/sim/map/obj_manager.h"
#include "battle/sim/unit_formation.h"
#include "host/bytes.h"

namespace {

BattleTallies s_tallies;

int32_t ReadInt(const uint8_t* p)
{
    return int32_t(host::ReadLE32(p));
}

// Additions stop at the largest int32: a long battle must not wrap a tally.
void AddInt(uint8_t* p, int n)
{
    // The sum is formed in 64 bits so that the overflow can be seen: 2147483600 + 100 is stored as
    // 2147483647. A sum below the smallest int32 is held there in the same way.
    const int64_t v = int64_t(ReadInt(p)) + n;
    host::WriteLE32(p, uint32_t(int32_t(v > INT_MAX ? INT_MAX : (v < INT_MIN ? INT_MIN : v))));
}

void AddByte(uint8_t* p)
{
    if (*p < 255) {
        ++*p;
    }
}

uint8_t* RowOfSlot(int slot)
{
    // The unsigned cast turns a negative slot into a huge number, so one comparison rejects both
    // ends; callers skip their update on null.
    return unsigned(slot) < unsigned(kTallyUnitRows) ? s_tallies.unitRows[slot] : nullptr;
}

} // namespace

BattleTallies& GetBattleTallies()
{
    return s_tallies;
}

void ResetBattleTallies()
{
    std::memset(&s_tallies, 0, sizeof(s_tallies));
    // All bits set reads back as -1, which GetTallyPerson also returns for a row out of range, so
    // a row without a unit names nobody.
    for (auto& row : s_tallies.unitRows) {
        host::WriteLE32(row, 0xFFFFFFFFu);
    }
    s_tallies.plansStarted[0] = -1;
    s_tallies.plansStarted[1] = -1;
    // The gate-broken sequence is shown once per battle.
    if (BattleState* state = GetBattleState()) {
        state->gateBroken = 0;
    }
}

void FillTallyPersons()
{
    BattleUnitManager* m = GetBattleUnitManager();
    for (PooledNode* n = m->allUnits.First(); n != nullptr; n = n->next) {
        const CUnitFormation* u = static_cast<const CUnitFormation*>(n->object);
        if (uint8_t* row = RowOfSlot(u->slot)) {
            host::WriteLE32(row, uint32_t(u->entry.GetLeaderId()));
        }
    }
}

uint8_t* GetTallyRow(int side, int row)
{
    // The upper bound is on the combined index: side 1 with row 19 gives 35, the last row, and row
    // 20 gives null.
    if (unsigned(side) > 1u || row < 0 || side * 16 + row >= kTallyUnitRows) {
        return nullptr;
    }
    return s_tallies.unitRows[side * 16 + row];
}

int GetTallyPerson(int side, int row)
{
    const uint8_t* r = GetTallyRow(side, row);
    return r != nullptr ? ReadInt(r) : -1;
}

int GetTallyTroopsLost(int side, int row)
{
    const uint8_t* r = GetTallyRow(side, row);
    return r != nullptr ? ReadInt(r + 4) : 0;
}

int GetTallyDamage(int side, int row)
{
    const uint8_t* r = GetTallyRow(side, row);
    return r != nullptr ? ReadInt(r + 8) : 0;
}

int GetTallyCounter1(int side, int row)
{
    const uint8_t* r = GetTallyRow(side, row);
    return r != nullptr ? r[12] : 0;
}

int GetTallyCounter2(int side, int row)
{
    const uint8_t* r = GetTallyRow(side, row);
    return r != nullptr ? r[13] : 0;
}

int GetTallyCounter3(int side, int row)
{
    const uint8_t* r = GetTallyRow(side, row);
    return r != nullptr ? r[14] : 0;
}

int GetPointHoldingShare(int side)
{
    if (unsigned(side) > 1u) {
        return 0;
    }
    int64_t all = 0;
    int64_t own = 0;
    for (const auto& point : s_tallies.pointHolding) {
        all += int64_t(point[0]) + point[1];
        own += point[side];
    }
    // The division truncates, so the two shares need not add up to 100: 100 ms against 200 ms
    // gives 33 and 66.
    return all == 0 ? 0 : int(own * 100 / all);
}

void AddPointHoldingTime()
{
    // The forts are the map's objects; the plain field has none.
    for (int n = 0; n < 6; ++n) {
        const CBtlObjFort* fort = GetFortByIndex(n);
        const int side = fort != nullptr ? fort->GetSide() : kSideNobody;
        if (side == 0 || side == 1) {
            // One call stands for one tick of 100 ms; calling at another rate would falsify the
            // times.
            s_tallies.pointHolding[n][side] += kBattleTickMs;
        }
    }
}

void AddTallyTroopsLost(int slot, int n)
{
    if (uint8_t* r = RowOfSlot(slot)) {
        AddInt(r + 4, n);
    }
}

void AddTallyTroopsKilled(int slot, int n)
{
    if (uint8_t* r = RowOfSlot(slot)) {
        AddInt(r + 8, n);
    }
}

void AddTallyUnitsWiped(int slot)
{
    if (uint8_t* r = RowOfSlot(slot)) {
        AddByte(r + 12);
    }
}

void AddTallyUnitsRouted(int slot)
{
    if (uint8_t* r = RowOfSlot(slot)) {
        AddByte(r + 13);
    }
}

void AddTallyTacticUsed(int slot)
{
    if (uint8_t* r = RowOfSlot(slot)) {
        AddByte(r + 14);
    }
}

void AddTallyHeadquartersLoss(int side, int n)
{
    if (unsigned(side) < 2u) {
        AddInt(s_tallies.sideRows[side] + 4, n);
    }
}

void AddTallySiegeKills(int side, int n)
{
    if (unsigned(side) < 2u) {
        AddInt(s_tallies.sideRows[side] + 8, n);
    }
}

void AddTallyBesiegersWiped(int side)
{
    if (unsigned(side) < 2u) {
        AddByte(s_tallies.sideRows[side] + 12);
    }
}

int GetTallySiegeKills(int side)
{
    return unsigned(side) < 2u ? ReadInt(s_tallies.sideRows[side] + 8) : 0;
}

int GetTallyBesiegersWiped(int side)
{
    return unsigned(side) < 2u ? s_tallies.sideRows[side][12] : 0;
}

int GetTallyHeadquartersLoss(int side)
{
    return unsigned(side) < 2u ? ReadInt(s_tallies.sideRows[side] + 4) : 0;
}
