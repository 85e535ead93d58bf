/*
 * Steers one officer per side into a duel and reads the outcome from the battle's order queues.
 * The caller keeps the two chosen slots between calls and calls repeatedly, so that orders can be
 * renewed as ticks pass. The queues are read without being consumed, and the unit manager is used
 * without a null test, so a battle must be set up first.
 */
#include "app/duel_champions.h"

#include <cstdio>

#include "battle/sim/battle_order.h"
#include "battle/sim/battle_state.h"
#include "battle/sim/unit_formation.h"

namespace {

// Side 0 owns slots 0 to 15 and side 1 slots 16 to 31. Ties keep the lower slot: braveries 70, 85,
// 85 in slots 0, 1, 2 give slot 1. Returns -1 when no active unit has a bound entry.
int ChooseChampion(int side)
{
    BattleUnitManager* m = GetBattleUnitManager();
    int best = -1;
    for (int slot = 16 * side; slot < 16 * side + 16; ++slot) {
        const CUnitFormation* u = FindActiveBattleUnit(slot, m);
        const CUnitFormation* b = best >= 0 ? FindActiveBattleUnit(best, m) : nullptr;
        if (u != nullptr && u->entry.IsBound() && (b == nullptr || u->entry.GetBravery() > b->entry.GetBravery())) {
            best = slot;
        }
    }
    return best;
}

// Each peer issues its duel results for itself, into ring 0 of the immediate queue.
int CountDuelResults()
{
    const BattleOrderQueue* q = GetBattleUnitManager()->immediateQueue;
    int results = 0;
    for (int i = 0; q != nullptr && q->rings[0] != nullptr && i < q->writeIndex[0]; ++i) {
        results += q->rings[0][i].kind == kOrderDuelResult ? 1 : 0;
    }
    return results;
}

// The player's order goes out again every period ticks while the champion is sent elsewhere: the
// computer, to which his army is handed, leaves a unit the player sent alone until it is idle.
void SendOwnAtOther(int ownSide, const int champions[2], int period)
{
    BattleUnitManager* m = GetBattleUnitManager();
    CUnitFormation* own = FindActiveBattleUnit(champions[ownSide & 1], m);
    CUnitFormation* foe = FindActiveBattleUnit(champions[1 - (ownSide & 1)], m);
    // Nothing is sent once the target is the rival. With a period of 10, orders go out at ticks 0,
    // 10, 20; the period must not be zero.
    if (own != nullptr && foe != nullptr && own->target != foe && GetBattleState()->tickCount % period == 0) {
        // The attacker is passed as a bit mask, the rival as a plain slot number: attacker slot 3
        // becomes 8.
        const int32_t arguments[2] = {int32_t(1u << own->slot), foe->slot};
        IssueBattleOrder(kOrderPlayerAttack, arguments, 2, ownSide & 1, 0);
    }
}

void PrintChampions(const int champions[2])
{
    std::printf("champions %d and %d at tick %d\n", champions[0], champions[1], GetBattleState()->tickCount);
    std::fflush(stdout);
}

} // namespace

int SendChampionAtRival(int ownSide, int champions[2])
{
    // The pair is then kept, even if a bolder officer appears later.
    if (champions[0] < 0) {
        champions[0] = ChooseChampion(0);
        champions[1] = ChooseChampion(1);
        PrintChampions(champions);
    }
    const int results = CountDuelResults();
    SendOwnAtOther(ownSide, champions, 10);
    return results;
}

std::string RingRecords(const BattleOrderQueue* q, int ring, int kind)
{
    std::string text;
    for (int i = 0; q != nullptr && q->rings[ring] != nullptr && i < q->writeIndex[ring]; ++i) {
        const BattleOrder& o = q->rings[ring][i];
        if (o.kind == kind) {
            // Five 32-bit numbers need at most 61 bytes with spaces, newline and terminator.
            char line[96];
            std::snprintf(line, sizeof(line), "%d %d %d %d %d\n", o.kind, o.turn, o.arguments[0], o.arguments[1],
                          o.arguments[2]);
            text += line;
        }
    }
    return text;
}

std::string DuelRecordsText()
{
    const BattleUnitManager* m = GetBattleUnitManager();
    // The fixed order, challenges before results, lets two texts be compared directly.
    return RingRecords(m->delayedQueue, 0, kOrderDuelChallenge) + RingRecords(m->delayedQueue, 1, kOrderDuelChallenge) +
           RingRecords(m->immediateQueue, 0, kOrderDuelResult);
}
