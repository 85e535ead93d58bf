#include "app/duel_champions.h"

#include <cstdio>

#include "battle/sim/battle_order.h"
#include "battle/sim/battle_state.h"
#include "battle/sim/unit_formation.h"

namespace {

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

} // namespace

int SendChampionAtRival(int ownSide, int champions[2])
{
    BattleUnitManager* m = GetBattleUnitManager();
    const BattleState* s = GetBattleState();
    if (champions[0] < 0) {
        champions[0] = ChooseChampion(0);
        champions[1] = ChooseChampion(1);
        std::printf("champions %d and %d\n", champions[0], champions[1]);
        std::fflush(stdout);
    }
    // Each peer issues its duel results for itself, into ring 0 of the immediate queue.
    const BattleOrderQueue* q = m->immediateQueue;
    int results = 0;
    for (int i = 0; q != nullptr && q->rings[0] != nullptr && i < q->writeIndex[0]; ++i) {
        results += q->rings[0][i].kind == kOrderDuelResult ? 1 : 0;
    }
    CUnitFormation* own = FindActiveBattleUnit(champions[ownSide & 1], m);
    CUnitFormation* foe = FindActiveBattleUnit(champions[1 - (ownSide & 1)], m);
    if (own != nullptr && foe != nullptr && own->target != foe && s->tickCount % 10 == 0) {
        const int32_t arguments[2] = {int32_t(1u << own->slot), foe->slot};
        IssueBattleOrder(kOrderAiAttack, arguments, 2, ownSide & 1, 0);
    }
    return results;
}
