/*
 * Turns the end state of a fought battle into its consequences, through three entry points that
 * all read the shared battle state. In army mode ApplyBattleResults sets fate bits on the battle
 * units, and ReturnBattleTroops then copies those bits, with troops, reserves and gate damage,
 * into the strategy records, so the order of the two matters. Both need the battle units alive,
 * which is why RunArmyBattle calls them before ReleaseBattleHeaps. The table from setup entry to
 * strategy unit id, filled while the setup is built, leads each battle unit back to its record.
 * The other modes write no strategy records here; FillOnlineBattleResult packs their tallies into
 * a byte record.
 */
#include "battle/sim/battle_results.h"

#include <cstdio>

#include "battle/sim/action_states.h"
#include "battle/sim/battle_face.h"
#include "battle/sim/battle_field.h"
#include "battle/sim/battle_setup.h"
#include "battle/sim/battle_state.h"
#include "battle/sim/battle_tallies.h"
#include "battle/sim/map/map_objects.h"
#include "battle/sim/map/obj_manager.h"
#include "battle/sim/tactic_effects.h"
#include "battle/sim/unit_figures.h"
#include "battle/sim/unit_formation.h"
#include "host/bytes.h"
#include "platform/err_log_file.h"
#include "world/city.h"
#include "world/force.h"
#include "world/gunzei.h"
#include "world/person.h"
#include "world/record_bits.h"

namespace {

// Indexed by setup entry, not by battle slot. Static storage starts at 0, which would read as a
// unit id, so the ready flag keeps readers out until the table has been filled with -1.
int s_entryButai[kBattleEntryCount];
bool s_entryButaiReady = false;

// The first value is an index for BattleParam, the others are message ids. kMessageRouted takes
// two forces, winner then loser; the three fate messages take the leader's person; the last two
// take one force.
enum : int {
    kParamDefendedGateFloor = 213,
    kMessageRouted = 5285,
    kMessageKilled = 5286,
    kMessageEscaped = 5287,
    kMessageCaptured = 5288,
    kMessageLoserFled = 5289,
    kMessageVictory = 5290,
};

constexpr int kTroopsCap = 30'000;
constexpr int kReserveCap = 800'000;

CUnitFormation* UnitAt(int slot)
{
    return FindActiveBattleUnit(slot, GetBattleUnitManager());
}

// True while at least one unit of the army is still on the field. MeetLeaderFate sets
// kUnitOutOfBattle, so units already handled in the loop of ApplyBattleResults stop counting for
// the ones after them.
bool ArmyStillFighting(int army)
{
    PooledList* list = GetUnitArmyList(army);
    for (PooledNode* n = list != nullptr ? list->First() : nullptr; n != nullptr; n = n->next) {
        const CUnitFormation* u = static_cast<const CUnitFormation*>(n->object);
        // A unit waiting at home for its refill is off the field.
        if ((u->flags & (kUnitGoneMask | kUnitOutOfBattle)) == 0 && u->ActionCode() != kActionWithdrawn) {
            return true;
        }
    }
    return false;
}

// The force of the army in the slot; none when the army or its force is missing.
CForce* ArmyForce(const int* armyIds, int slot)
{
    CGunzei* army = armyIds != nullptr ? GetGunzei(armyIds[slot]) : nullptr;
    CForce* force = army != nullptr && !army->IsFree() ? GetForce(army->GetForceIndex()) : nullptr;
    return force != nullptr && force->IsValid() ? force : nullptr;
}

// Without a battle face the message is dropped.
void ShowOnMessageWindow(int id, CObject* first, CObject* second)
{
    if (IBattleFace* face = GetBattleFace()) {
        face->ShowBattleMessage(id, first, second);
    }
}

// Never null: InstallBattleNotice puts the default back when given null, so ShowResultMessage
// calls through it without a test.
BattleNotice s_notice = &ShowOnMessageWindow;

// The message with its two arguments (either may be none).
void ShowResultMessage(int id, CObject* first, CObject* second)
{
    s_notice(id, first, second);
}

// Slot 0 holds the main attacking army, and its target is the city fought over. -1 when there is
// no such army.
int BattleCityIndex(const int* armyIds)
{
    CGunzei* first = armyIds != nullptr ? GetGunzei(armyIds[0]) : nullptr;
    return first != nullptr ? first->GetTargetCityIndex() : -1;
}

} // namespace

void ResetEntryButaiIds()
{
    for (int& id : s_entryButai) {
        id = -1;
    }
    s_entryButaiReady = true;
}

void SetEntryButaiId(int entry, int unitId)
{
    if (!s_entryButaiReady) {
        ResetEntryButaiIds();
    }
    // The unsigned comparison also turns away negative entries: -1 becomes a huge value and fails
    // the test.
    if (unsigned(entry) < unsigned(kBattleEntryCount)) {
        s_entryButai[entry] = unitId;
    }
}

int GetEntryButaiId(int entry)
{
    if (!s_entryButaiReady || unsigned(entry) >= unsigned(kBattleEntryCount)) {
        return -1;
    }
    return s_entryButai[entry];
}

void InstallBattleNotice(BattleNotice show)
{
    s_notice = show != nullptr ? show : &ShowOnMessageWindow;
}

// The fate is decided, logged and stored whether or not the message is shown. kUnitOutOfBattle is
// set with every fate, an escape included. With a null captor the fate bit still stands, but the
// unit joins no routed list.
void MeetLeaderFate(CUnitFormation& u, CUnitFormation* captor, int showMessage)
{
    const int fate = DecideLeaderFate(u, 0, 1);
    if (showMessage != 0) {
        const int id =
            fate == kFateCaptured ? kMessageCaptured : (fate == kFateKilled ? kMessageKilled : kMessageEscaped);
        ShowResultMessage(id, GetPerson(u.GetLeaderPersonId()), nullptr);
    }
    char line[96];
    std::snprintf(line, sizeof(line), "battle: the leader %d of unit %d was %s\n",
                  u.entry.IsBound() ? u.entry.GetLeaderId() : -1, u.slot,
                  fate == kFateCaptured ? "captured" : (fate == kFateKilled ? "killed" : "escaped"));
    LogLine(line);
    u.flags |= uint32_t(fate == kFateCaptured ? kUnitLeaderCaptured
                                              : (fate == kFateKilled ? kUnitLeaderKilled : kUnitLeaderEscaped)) |
               kUnitOutOfBattle;
    if (fate != kFateEscaped && captor != nullptr) {
        captor->routedUnits.Add(&u, u.slot, false);
    }
}

void ApplyBattleResults(const int* armyIds, int showMessages, int runFailed)
{
    const BattleState* s = GetBattleState();
    if (s->mode != kBattleModeArmy || runFailed != 0 || s->setup == nullptr) {
        return;
    }
    const bool messages = showMessages != 0;
    // Each side with its won flag set is handled as a winner; when neither has it, nothing
    // changes. Armies 0-9 and unit slots 0-15 belong to side 0, armies 10-19 and slots 16-31 to
    // side 1, so for w = 1 the winner's force comes from army slot 10.
    for (int w = 0; w < 2; ++w) {
        if (s->sideWon[w] == 0) {
            continue;
        }
        CForce* winner = ArmyForce(armyIds, w * 10);
        CForce* loserForce = ArmyForce(armyIds, (1 - w) * 10);
        // The captor passed to MeetLeaderFate is the winning commander's own unit. It stays null
        // if he has no active unit left.
        CUnitFormation* commanderUnit = nullptr;
        for (int slot = 16 * w; slot < 16 * w + 16; ++slot) {
            CUnitFormation* u = UnitAt(slot);
            if (u != nullptr && u->IsActive() && u->GetLeaderPersonId() == s->setup->GetCommander(w)) {
                commanderUnit = u;
                break;
            }
        }
        const int loser = 1 - w;
        bool anyHandled = false;
        for (int slot = 16 * loser; slot < 16 * loser + 16; ++slot) {
            CUnitFormation* u = UnitAt(slot);
            if (u == nullptr || (u->flags & 0x300u) != 0) {
                continue;
            }
            // An engaged loser is left alone while its army still has a unit on the field; one
            // that is not engaged meets its fate at once.
            if ((u->flags & kUnitEngaged) != 0 && ArmyStillFighting(u->armyNumber)) {
                continue;
            }
            u->flags &= ~uint32_t(kUnitEngaged);
            // Shown once, ahead of the first leader's fate, so the rout is announced before its
            // details.
            if (!anyHandled && messages && winner != nullptr && loserForce != nullptr) {
                ShowResultMessage(kMessageRouted, winner, loserForce);
            }
            anyHandled = true;
            MeetLeaderFate(*u, commanderUnit, showMessages);
        }
        if (anyHandled && messages && loserForce != nullptr) {
            ShowResultMessage(kMessageLoserFled, loserForce, nullptr);
        }
        // Collects the winning armies that still had engaged units while those units stand down;
        // the victory messages below are chosen from it.
        bool armyFought[kBattleArmySlots] = {};
        for (int slot = 16 * w; slot < 16 * w + 16; ++slot) {
            CUnitFormation* u = UnitAt(slot);
            if (u != nullptr && (u->flags & kUnitEngaged) != 0) {
                u->flags &= ~uint32_t(kUnitEngaged);
                if (unsigned(u->armyNumber) < unsigned(kBattleArmySlots)) {
                    armyFought[u->armyNumber] = true;
                }
            }
        }
        for (int k = 0; messages && k < kBattleArmySlots; ++k) {
            CForce* force = armyFought[k] ? ArmyForce(armyIds, k) : nullptr;
            // The winner's own force is named for its main army alone. If armies 10 and 13 both
            // fought under one force, 13 is skipped; if 13 belongs to another force, that force
            // gets its own message.
            if (force != nullptr && (force != winner || k % 10 == 0)) {
                ShowResultMessage(kMessageVictory, force, nullptr);
            }
        }
        // Allies still on the field get the escaped bit, which ReturnBattleTroops stores as fate
        // 1. Units already gone keep the bits they have.
        PooledList* allies = GetUnitGroupList(2 * w + 1);
        for (PooledNode* n = allies->First(); n != nullptr; n = n->next) {
            CUnitFormation* u = static_cast<CUnitFormation*>(n->object);
            if ((u->flags & kUnitGoneMask) == 0) {
                u->flags |= kUnitLeaderEscaped;
            }
        }
    }
}

void FillOnlineBattleResult(uint8_t* record)
{
    const BattleState* s = GetBattleState();
    if (record == nullptr || s->mode == kBattleModeArmy) {
        return;
    }
    const BattleTallies& t = GetBattleTallies();
    for (int side = 0; side < 2; ++side) {
        // A block is six rows of 16 bytes (0-95) followed by the side's own values from 96 on. A
        // row without a tally person is left as the caller had it.
        uint8_t* block = record + 128 * side;
        for (int j = 0; j < 6; ++j) {
            if (GetTallyPerson(side, j) < 0) {
                continue;
            }
            uint8_t* row = block + 16 * j;
            host::WriteLE32(row + 0, uint32_t(GetTallyDamage(side, j)));
            row[8] = uint8_t(GetTallyCounter1(side, j));
            row[9] = uint8_t(GetTallyCounter2(side, j));
            row[10] = uint8_t(GetTallyCounter3(side, j));
            if (const CUnitFormation* u = UnitAt(16 * side + j)) {
                host::WriteLE32(row + 12, uint32_t(u->troops));
            }
        }
        host::WriteLE32(block + 104, uint32_t(s->reserveTroops[side]));
        host::WriteLE32(block + 108, host::ReadLE32(t.sideRows[side] + 8));
        const int plan = t.plansStarted[side];
        host::WriteLE16(block + 112, plan < 0 ? 0xFFFFu : uint32_t(plan & 0xFFFF));
        block[114] = t.sideRows[side][12];
        block[115] = t.sideRows[side][13];
        block[116] = uint8_t(GetPointHoldingShare(side));
    }
    // The winner's value: the word at 96 of the side that alone has won.
    uint32_t winner = 0;
    // The word at 96 is not written here, so it must already be in the caller's record. With both
    // sides or neither marked as won, the value is 0.
    if (s->sideWon[0] != s->sideWon[1]) {
        winner = host::ReadLE32(record + 128 * (s->sideWon[0] != 0 ? 0 : 1) + 96);
    }
    host::WriteLE32(record + 256, winner);
    for (int i = 260; i < 281; ++i) {
        record[i] = 0;
    }
    record[281] = uint8_t(s->mapId);
    // Division drops the fraction: 1,999 ms gives 1 and -1,999 ms gives -1. The result is then
    // held to the signed 16-bit range, so 40,000 seconds is stored as 32,767.
    const int seconds = s->timeLeft / 1000; // toward zero
    host::WriteLE16(record + 282,
                    uint32_t(uint16_t(int16_t(seconds < -32768 ? -32768 : (seconds > 32767 ? 32767 : seconds)))));
}

void ReturnBattleTroops(const int* armyIds)
{
    BattleState* s = GetBattleState();
    BattleUnitManager* m = GetBattleUnitManager();
    if (s->mode != kBattleModeArmy || armyIds == nullptr || m->units == nullptr || s->setup == nullptr) {
        return;
    }
    for (int slot = 0; slot < kBattleUnitSlots; ++slot) {
        CUnitFormation* u = UnitAt(slot);
        // Entries were packed when the setup was filled, skipping units without troops, so an
        // entry number does not tell a unit's place in its army. A battle unit with no strategy id
        // is passed over.
        CButai* unit = u != nullptr ? GetButai(GetEntryButaiId(u->entryIndex)) : nullptr;
        if (unit == nullptr) {
            continue;
        }
        unit->SetTroops(ClampRange(u->troops, 0, kTroopsCap));
        unit->SetWounded(ClampRange(u->wounded, 0, kTroopsCap));
        unit->SetUnitType(ClampRange(u->unitType, 0, 4));
        // Battle morale is ten times the strategy scale: 857 goes back as 85.
        unit->SetMorale(u->morale / 10);
        unit->SetTypeChanged((u->flags & kUnitTypeChanged) != 0);
        // One value out of several possible bits: killed outranks captured, and captured outranks
        // escaped. 0 means that the leader met no fate.
        const int fate = (u->flags & kUnitLeaderKilled) != 0     ? 3
                         : (u->flags & kUnitLeaderCaptured) != 0 ? 2
                         : (u->flags & kUnitLeaderEscaped) != 0  ? 1
                                                                 : 0;
        unit->SetLeaderFate(fate);
        if (fate == 2 || fate == 3) {
            // The capturer is the main army of the other side: a unit of side 0 takes the id in
            // slot 10, a unit of side 1 the id in slot 0.
            const int capturer = armyIds[(1 - u->side) * 10];
            unit->SetCapturer(ClampRange(capturer, 0, kButaiCount - 1));
        }
    }
    for (int k = 0; k < kBattleArmySlots; ++k) {
        CGunzei* army = GetGunzei(armyIds[k]);
        if (army == nullptr || army->IsFree()) {
            continue;
        }
        const int side = k / 10;
        // 1 marks an army whose side did not win, so a battle without a winner gives 1 to both
        // sides. RunArmyBattle writes the same value itself when the battle could not be fought.
        army->SetSpareValue(1, s->sideWon[side] == 0 ? 1 : 0);
        // FillArmyBattleSetup drew each side's reserve from its main army, so it returns to that
        // army and not to the allies.
        if (k == 0 || k == 10) {
            army->SetReserveSoldiers(ClampRange(s->reserveTroops[side], 0, kReserveCap));
            army->SetReserveWounded(ClampRange(s->fieldBonus[side], 0, kReserveCap));
        }
    }
    if (CCity* city = GetCity(BattleCityIndex(armyIds))) {
        // A defender that holds keeps every gate standing. Only the map's gates write: a battle on open
        // ground leaves the city's gates and pass as they were (and builds none it lacks).
        const int floor = s->sideWon[0] == 0 ? 1 : BattleParam(kParamDefendedGateFloor);
        // Counts ordinary gates alone, in the order SetGateDurabilities used to hand out the
        // city's values. With a pass gate at n = 1, the gates at 0 and 2 write city values 0 and
        // 1. A fourth ordinary gate has no city value to write.
        int gates = 0;
        for (int n = 0; n < 4; ++n) {
            const CBtlObjDoor* gate = GetGateByIndex(n);
            if (gate == nullptr) {
                continue;
            }
            if (gate->m_passGate != 0) {
                city->SetPassDefense(MaxInt(gate->m_durability, floor));
            } else if (gates < 3) {
                city->SetGateDefense(gates++, MaxInt(gate->m_durability, floor));
            }
        }
    }
    BattleTallies& t = GetBattleTallies();
    t.timeLeftAtEnd = s->timeLeft;
    t.timeLimit = s->mode == kBattleModeArmy ? 900'000 : 500'000;
}
