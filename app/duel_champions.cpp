#include "app/duel_champions.h"

#include <cstdio>

#include "battle/sim/battle_order.h"
#include "battle/sim/battle_state.h"
#include "battle/sim/duel_rules.h"
#include "battle/sim/unit_formation.h"

namespace {

// Leaders too timid for this never accept (the chance is 0 below about four points of bravery
// between them), and a small chance may not come up before the battle is decided.
constexpr int kLeastChance = 10;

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

bool MayDuel(const CUnitFormation* u)
{
    return u != nullptr && u->entry.IsBound() && u->entry.GetBravery() >= 1 && u->troops >= kDuelMinimumTroops;
}

// Foot and horse close in and trade blows, where a challenge is made; bows and engines shoot from
// afar.
bool FightsHandToHand(const CUnitFormation* u)
{
    return u->unitType == 0 || u->unitType == 1;
}

// Two units of which one is sent at the other, both fit for a duel and bold enough that a challenge
// may come about; false when none are.
bool FindMeetingPair(int pair[2])
{
    BattleUnitManager* m = GetBattleUnitManager();
    for (int a = 0; a < 16; ++a) {
        const CUnitFormation* u = FindActiveBattleUnit(a, m);
        if (!MayDuel(u)) {
            continue;
        }
        for (int b = 16; b < 32; ++b) {
            const CUnitFormation* v = FindActiveBattleUnit(b, m);
            if (MayDuel(v) && FightsHandToHand(u) && FightsHandToHand(v) && (u->target == v || v->target == u) &&
                GetDuelAcceptChance(*u, *v) >= kLeastChance) {
                pair[0] = a;
                pair[1] = b;
                return true;
            }
        }
    }
    return false;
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

// The order goes out again every period ticks while the champion is sent elsewhere (the battle's
// own orders may send him on after another).
void SendOwnAtOther(int ownSide, const int champions[2], int period)
{
    BattleUnitManager* m = GetBattleUnitManager();
    CUnitFormation* own = FindActiveBattleUnit(champions[ownSide & 1], m);
    CUnitFormation* foe = FindActiveBattleUnit(champions[1 - (ownSide & 1)], m);
    if (own != nullptr && foe != nullptr && own->target != foe && GetBattleState()->tickCount % period == 0) {
        const int32_t arguments[2] = {int32_t(1u << own->slot), foe->slot};
        IssueBattleOrder(kOrderAiAttack, arguments, 2, ownSide & 1, 0);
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
    if (champions[0] < 0) {
        champions[0] = ChooseChampion(0);
        champions[1] = ChooseChampion(1);
        PrintChampions(champions);
    }
    const int results = CountDuelResults();
    SendOwnAtOther(ownSide, champions, 10);
    return results;
}

int SendChampionsWhereTheyMeet(int ownSide, int champions[2])
{
    const int results = CountDuelResults();
    BattleUnitManager* m = GetBattleUnitManager();
    if (results == 0 && champions[0] >= 0 &&
        (!MayDuel(FindActiveBattleUnit(champions[0], m)) || !MayDuel(FindActiveBattleUnit(champions[1], m)))) {
        champions[0] = champions[1] = -1;
    }
    if (champions[0] < 0) {
        if (results > 0 || !FindMeetingPair(champions)) {
            return results;
        }
        PrintChampions(champions);
    }
    SendOwnAtOther(ownSide, champions, 2);
    return results;
}

std::string RingRecords(const BattleOrderQueue* q, int ring, int kind)
{
    std::string text;
    for (int i = 0; q != nullptr && q->rings[ring] != nullptr && i < q->writeIndex[ring]; ++i) {
        const BattleOrder& o = q->rings[ring][i];
        if (o.kind == kind) {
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
    return RingRecords(m->delayedQueue, 0, kOrderDuelChallenge) + RingRecords(m->delayedQueue, 1, kOrderDuelChallenge) +
           RingRecords(m->immediateQueue, 0, kOrderDuelResult);
}
