/*
 * Runs the one secret plan each side may use in a battle, from key press to expiry.
 * UseSecretPlanByKey issues an order, StartSecretPlan records the plan in BattleState and starts
 * its effect, and TickSecretPlans counts the time down and undoes what has to be undone. The state
 * is kept per side, and an activePlan of -1 means that none is running. Some plans act once at the
 * start, one sets unit flags that must be taken back, and others have no action here and work by
 * other code testing activePlan.
 */
#include "battle/sim/secret_plans.h"

#include <algorithm>
#include <utility>

#include "battle/sim/battle_face.h"
#include "battle/sim/battle_field.h"
#include "battle/sim/battle_order.h"
#include "battle/sim/battle_state.h"
#include "battle/sim/battle_tallies.h"
#include "battle/sim/tactic_effects.h"
#include "battle/sim/unit_formation.h"
#include "battle/sim/unit_movement.h"

namespace {

constexpr uint32_t kUnitMainArmyPlanFlag = 0x4;

bool InAction(const CUnitFormation& u)
{
    return u.IsActive() && u.ActionCode() != kActionWithdrawn && u.ActionCode() != kActionDefeated;
}

void RecallSide(int side)
{
    // The headquarters position is read once and serves as the goal for each unit of the side that
    // is still in action.
    BattlePoint home;
    GetBattleField().GetHeadquartersObject(side)->GetPosition(&home);
    for (PooledNode* n = GetSideUnitList(side)->First(); n != nullptr; n = n->next) {
        CUnitFormation& u = *NodeUnit(n);
        if (!InAction(u)) {
            continue;
        }
        RecallUnitTo(u, home);
    }
}

void StartEffect(int side, int plan)
{
    switch (plan) {
    case kPlanMainArmyFlag: {
        uint32_t& before = GetBattleState()->hiddenBeforeCover[side];
        // The mask must be complete before the loop below flags the main army. Taken afterwards,
        // it would count the freshly covered units as hidden beforehand, and EndEffect would leave
        // them flagged. A flagged unit in slot 5 contributes 0x20.
        before = 0;
        for (PooledNode* n = GetSideUnitList(side)->First(); n != nullptr; n = n->next) {
            const CUnitFormation& u = *NodeUnit(n);
            if ((u.flags & kUnitMainArmyPlanFlag) != 0 && unsigned(u.slot) < 32u) {
                before |= 1u << u.slot;
            }
        }
        // The main army's list number is ten times the side: list 0 for side 0 and list 10 for
        // side 1.
        for (PooledNode* n = GetUnitArmyList(side * 10)->First(); n != nullptr; n = n->next) {
            NodeUnit(n)->flags |= kUnitMainArmyPlanFlag;
        }
        break;
    }
    case kPlanReinforce:
        ReinforceMainArmy(side);
        break;
    case kPlanRecall:
        RecallSide(side);
        break;
    default:
        break;
    }
}

// What hid before the plan's cover, and a hiding tactic still on a unit, outlast the cover.
bool KeepsItsOwnHiding(const CUnitFormation& u, uint32_t hiddenBefore)
{
    // The range test comes first because shifting a 32-bit value by 32 or more is undefined.
    if (unsigned(u.slot) < 32u && ((hiddenBefore >> u.slot) & 1u) != 0) {
        return true;
    }
    for (const TacticEffectSlot& e : u.tacticEffects) {
        TacticFacts f;
        if (!e.IsFree() && ReadTacticFacts(e.tactic, &f) && f.hides) {
            return true;
        }
    }
    return false;
}

void EndEffect(int side, int plan)
{
    if (plan == kPlanMainArmyFlag) {
        const uint32_t before = GetBattleState()->hiddenBeforeCover[side];
        // The whole side is walked, not just the main army, so the flag is also cleared on a unit
        // outside that list unless KeepsItsOwnHiding speaks for it.
        for (PooledNode* n = GetSideUnitList(side)->First(); n != nullptr; n = n->next) {
            CUnitFormation& u = *NodeUnit(n);
            if (!KeepsItsOwnHiding(u, before)) {
                u.flags &= ~kUnitMainArmyPlanFlag;
            }
        }
    }
}

} // namespace

int UseSecretPlanByKey(BattleState* s)
{
    const int side = GetViewingSide(s) & 1;
    // A negative secretPlan means the side has none. The key is also refused while the opponent
    // runs kPlanNoCounter.
    if (s->secretPlan[side] < 0 || s->planUsed[side] != 0 || s->activePlan[1 - side] == kPlanNoCounter) {
        return 0;
    }
    const int32_t args[2] = {side, s->secretPlan[side]};
    IssueBattleOrder(kOrderSecretPlan, args, 2, side, s->paused);
    return 1;
}

void StartSecretPlan(int side, int duration)
{
    BattleState* s = GetBattleState();
    if (unsigned(side) > 1u || s->secretPlan[side] < 0 || s->planUsed[side] != 0) {
        return; // a plan is used once per battle
    }
    s->planUsed[side] = 1;
    GetBattleTallies().plansStarted[side] = s->secretPlan[side];
    // Plan and times are stored before StartEffect runs, which takes the plan number from
    // activePlan.
    s->activePlan[side] = s->secretPlan[side];
    s->planTimeLeft[side] = duration;
    s->planDuration[side] = duration;
    if (IBattleFace* face = GetBattleFace()) {
        face->ShowSecretPlanStarted(side);
    }
    StartEffect(side, s->activePlan[side]);
}

void TickSecretPlans(BattleState* s)
{
    for (int side = 0; side < 2; ++side) {
        if (s->activePlan[side] < 0) {
            continue;
        }
        s->planTimeLeft[side] -= kBattleTickMs;
        // The floor of 1 keeps the percentage below from dividing by zero when a plan was started
        // with no duration. With 60000 in all and 45000 left, the charge shown is 15000 * 100 /
        // 60000 = 25.
        const int64_t duration = std::max(s->planDuration[side], 1);
        IBattleFace* face = GetBattleFace();
        if (face != nullptr) {
            face->ShowSecretPlanCharge(side, int((duration - std::max(s->planTimeLeft[side], 0)) * 100 / duration));
        }
        if (s->planTimeLeft[side] <= 0) {
            // The number is saved because activePlan is cleared before the face is told which plan
            // ended.
            const int plan = s->activePlan[side];
            EndEffect(side, plan);
            s->activePlan[side] = -1;
            if (face != nullptr) {
                face->ShowSecretPlanEnded(side, plan);
            }
        }
    }
}

// Fills the main army evenly from nine tenths of the reserve. If that covers the total shortfall,
// all are filled; otherwise each round gives every unit still short as many men as the smallest
// gap needs, and the last men are split. With 900 to give and gaps of 100, 300 and 800, the rounds
// hand out 3 * 100 and 2 * 200, and the last 200 go to the third unit.
void ReinforceMainArmy(int side)
{
    BattleState* s = GetBattleState();
    if (unsigned(side) > 1u) {
        return;
    }
    int64_t amount = int64_t(s->reserveTroops[side]) * 9 / 10;
    CUnitFormation* units[kBattleUnitSlots];
    int64_t shortfall[kBattleUnitSlots];
    int n = 0;
    int64_t total = 0;
    for (PooledNode* p = GetUnitArmyList(side * 10)->First(); p != nullptr && n < kBattleUnitSlots; p = p->next) {
        CUnitFormation& u = *NodeUnit(p);
        if (InAction(u) && u.troops < u.maximumTroops) {
            units[n] = &u;
            shortfall[n] = u.maximumTroops - u.troops;
            total += shortfall[n];
            ++n;
        }
    }
    // The cap at maximumTroops means that a unit already full is not pushed past its limit.
    auto give = [](CUnitFormation& u, int64_t k) {
        u.troops = int32_t(std::min<int64_t>(u.maximumTroops, u.troops + k));
    };
    if (total <= amount) {
        for (int i = 0; i < n; ++i) {
            give(*units[i], shortfall[i]);
        }
        SubReserveTroops(side, int32_t(total));
    } else {
        int first = 0;
        while (amount > 0 && first < n) {
            for (int i = first + 1; i < n; ++i) { // stable, ascending by shortfall
                for (int j = i; j > first && shortfall[j] < shortfall[j - 1]; --j) {
                    std::swap(shortfall[j], shortfall[j - 1]);
                    std::swap(units[j], units[j - 1]);
                }
            }
            const int64_t m = shortfall[first];
            // When the men no longer suffice to close the smallest gap for all remaining units,
            // the loop stops and the split below takes over.
            if (m * (n - first) > amount) {
                break;
            }
            amount -= m * (n - first);
            SubReserveTroops(side, int32_t(m * (n - first)));
            for (int i = first; i < n; ++i) {
                give(*units[i], m);
                shortfall[i] = std::max<int64_t>(0, shortfall[i] - m);
            }
            ++first;
        }
        if (amount > 0 && first < n) {
            const int left = n - first;
            SubReserveTroops(side, int32_t(amount));
            for (int i = first; i < n; ++i) {
                give(*units[i], amount / left);
            }
            // The division's remainder goes out one man at a time, smallest gaps first: 200 men
            // for 3 units are 66 each, and the first two get one more.
            for (int i = first; i < first + int(amount % left); ++i) {
                give(*units[i], 1);
            }
        }
    }
    // The new strength becomes the reference for later comparisons, also for units that received
    // nothing. A unit without troops keeps its old reference.
    for (PooledNode* p = GetUnitArmyList(side * 10)->First(); p != nullptr; p = p->next) {
        CUnitFormation& u = *NodeUnit(p);
        if (u.troops > 0) {
            u.referenceTroops = u.troops;
        }
    }
}
