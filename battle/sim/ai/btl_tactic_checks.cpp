// The tactic checks of the built-in table (entries 32-55) and the dispatcher that runs them
// before a computer unit's leader uses his tactic.
#include <algorithm>

#include "battle/sim/ai/battle_ai.h"
#include "battle/sim/ai/btl_ai_helpers.h"
#include "battle/sim/ai/btl_algo_common.h"
#include "battle/sim/ai/btl_builtins.h"
#include "battle/sim/battle_order.h"
#include "battle/sim/battle_state.h"
#include "battle/sim/map/map_objects.h"
#include "battle/sim/tactic_effects.h"
#include "battle/sim/unit_figures.h"
#include "battle/sim/unit_formation.h"
#include "world/adjust_param.h"
#include "world/skill_ids.h"

namespace {

// A gauge of exactly 60 already counts, since SightedThreat compares with at least this value.
constexpr int kGaugeSeasoned = 60;
// Compared with strictly greater: a gauge of 90 must still meet the minimum number of targets in
// CheckTacticUse, while 91 is excused from it.
constexpr int kGaugeHigh = 90;
constexpr int32_t kFarAway = 2'048'000;
constexpr int32_t kAway = 1'024'000;
constexpr uint32_t kUnitGoingHome = 0x2000;
constexpr int kClassIntelligence = 5;
constexpr int kClassWar = 6;
constexpr int kClassGuarded = 9;
constexpr int kParamRepeatedTactic = 222;

bool IsHeadquartersOrGate(const IBtlFocusableObj* o)
{
    return o != nullptr && (o->GetKind() == kBtlObjHeadquarters || o->GetKind() == kBtlObjGate);
}

// The unsigned casts fold a negative army number into the upper bound test, so one comparison
// covers both ends of the array. A unit without a valid army reads as gauge 0 and therefore fails
// both gauge thresholds.
int Gauge(const CUnitFormation& u)
{
    return unsigned(u.armyNumber) < unsigned(kBattleGauges) ? GetBattleState()->gauges[size_t(u.armyNumber)] : 0;
}

// Yields -1 when the leader has no readable tactic. That value equals none of the class constants,
// so callers can compare directly without a separate test.
int TacticClassOf(const CUnitFormation& u)
{
    TacticFacts f;
    return ReadTacticFacts(u.GetLeaderTactic(), &f) ? f.tacticClass : -1;
}

// Walks the list until the first match and passes over nodes whose object is not a unit, so the
// predicate can take a reference. An empty list gives false, which makes the checks built on it
// fail for a unit without targets.
template <class Pred> bool Any(const PooledList& list, Pred pred)
{
    for (const PooledNode* n = list.First(); n != nullptr; n = n->next) {
        if (const CUnitFormation* t = AsUnit(n->object); t != nullptr && pred(*t)) {
            return true;
        }
    }
    return false;
}

// A unit in sight whose leader has a seasoned tactic of the class and targets for it.
bool SightedThreat(const CUnitFormation& u, int cls)
{
    return Any(u.targetsInSight, [cls](const CUnitFormation& v) {
        return TacticClassOf(v) == cls && Gauge(v) >= kGaugeSeasoned && !v.tacticTargets.IsEmpty();
    });
}

// Level 2 beats every type and level 1 adds the unit's own type. Otherwise the types form a ring:
// 0 beats 1, 1 beats 2, 2 beats 0. A type 1 unit at level 1 thus beats types 1 and 2, but not 0.
// UnitBeatsMask holds the same relation as bits, so the two must change together.
bool Beats(const CUnitFormation& t, int type)
{
    if (t.tacticLevel == 2) {
        return true;
    }
    if (t.tacticLevel == 1 && type == t.unitType) {
        return true;
    }
    return (t.unitType == 0 && type == 1) || (t.unitType == 1 && type == 2) || (t.unitType == 2 && type == 0);
}

bool FightsUnit(const CUnitFormation& t)
{
    return AsUnit(GetCurrentTarget(t)) != nullptr;
}

bool FightsWorks(const CUnitFormation& t)
{
    return IsHeadquartersOrGate(GetCurrentTarget(t));
}

bool FightsAtLevel2(const CUnitFormation& t)
{
    return FightsUnit(t) && t.tacticLevel == 2;
}

// Looks for targets on the move whose loss would matter. The loop tests each moving target for a
// specific reason to strike, then the withdrawing flag alone is enough, and last a moving target
// at the distance kAway or beyond will do.
int MovingTargets(const CUnitFormation& u, int side)
{
    const BattleUnitAI& ai = GetUnitAI(u.slot);
    // Sides 0 and 1 oppose each other; side 2 maps to itself and so skips the headquarters order
    // test below.
    const int other = side == 2 ? 2 : 1 - side;
    for (const PooledNode* n = u.tacticTargets.First(); n != nullptr; n = n->next) {
        const CUnitFormation* t = AsUnit(n->object);
        if (t == nullptr || (t->flags & kUnitMoving) == 0) {
            continue;
        }
        // T is the unit that the moving target is after. It counts when it differs from u's own
        // current target and either fights at a headquarters or has been ordered against the other
        // side's headquarters.
        const CUnitFormation* T = AsUnit(GetCurrentTarget(*t));
        // What T was ordered against, not what it strikes this moment.
        if (T != nullptr && T != GetCurrentTarget(u) &&
            ((GetUnitAI(T->slot).flags & kAiFightingAtHeadquarters) != 0 ||
             (other != 2 && T->target == GetSideHeadquarters(other)))) {
            return 1;
        }
        const bool far = AiRegionDistance(t->Position(), u.Position()) >= kFarAway;
        // The zone bit depends on the side, and is tested only for a unit that has kUnitGoingHome
        // set.
        const int zoneBit = side == 0 ? 0x40 : 0x80;
        if ((far && (ai.flags & kAiWithdrawing) != 0) ||
            ((u.flags & kUnitGoingHome) != 0 && (AiZoneByte(u.Position()) & zoneBit) != 0)) {
            return 1;
        }
    }
    if ((ai.flags & kAiWithdrawing) != 0) {
        return 1;
    }
    return Any(u.tacticTargets,
               [&u](const CUnitFormation& t) {
                   return (t.flags & kUnitMoving) != 0 && AiRegionDistance(t.Position(), u.Position()) >= kAway;
               })
               ? 1
               : 0;
}

int WeakTargets(const CUnitFormation& u)
{
    // One target that attacks a headquarters, or a leader-only target that fights a unit, rules
    // the whole group out, however weak the rest are.
    const bool bad = Any(u.tacticTargets, [](const CUnitFormation& t) {
        const IBtlFocusableObj* T = GetCurrentTarget(t);
        return (T != nullptr && T->GetKind() == kBtlObjHeadquarters) || (AsUnit(T) != nullptr && t.IsLeaderOnly());
    });
    if (bad) {
        return 0;
    }
    // The sums are 64-bit because the total is multiplied by ten below.
    int64_t troops = 0;
    int64_t most = 0;
    for (const PooledNode* n = u.tacticTargets.First(); n != nullptr; n = n->next) {
        if (const CUnitFormation* t = AsUnit(n->object)) {
            troops += t->troops;
            most += t->maximumTroops;
        }
    }
    // Together the targets must hold less than about three tenths of their maximum: with a maximum
    // of 10000, 2900 troops give 9666 and pass, while 3000 give 10000 and fail. They must also be
    // fewer than u's own troops. With no targets both sums are 0 and the comparison fails.
    return troops * 10 / 3 < most && troops < u.troops &&
                   !Any(u.targetsInSight, [](const CUnitFormation& v) { return TacticClassOf(v) == kClassGuarded; })
               ? 1
               : 0;
}

int AimedStrike(const CUnitFormation& u)
{
    const IBtlFocusableObj* current = GetCurrentTarget(u);
    const CUnitFormation* cu = AsUnit(current);
    if (cu != nullptr && cu->entry.IsBound() && cu->entry.HasSkill(kSkillComposure) != 0) {
        return 0;
    }
    if (Any(u.targetsInSight, [](const CUnitFormation& v) { return TacticClassOf(v) == kClassGuarded; })) {
        return 0;
    }
    // No unit as current target, a confused one and one reduced to its leader all count as a poor
    // aim.
    const bool poor = cu == nullptr || (cu->flags & kUnitConfused) != 0 || cu->IsLeaderOnly();
    const bool busy =
        !u.targetsInSight.IsEmpty() || (u.flags & kUnitMoving) == 0 || GetBattleAIRecord()->waitRevised != 0;
    // A poor aim is refused only when the unit is also busy. A unit that is moving, sees no enemy
    // and whose side record has waitRevised at 0 may use the tactic even so.
    return poor && busy ? 0 : 1;
}

int Ambush(const CUnitFormation& u, int side)
{
    const BattleUnitAI& ai = GetUnitAI(u.slot);
    // Three conditions hold for both routes below: the unit is not a headquarters guard, sees no
    // enemy and is on the move.
    if ((ai.flags & kAiHeadquartersGuard) != 0 || !u.targetsInSight.IsEmpty() || (u.flags & kUnitMoving) == 0) {
        return 0;
    }
    const BattleAIRecord* r = GetBattleAIRecord();
    if (side == 0 && r->waitRevised == 0) {
        return 1;
    }
    // The mask keeps the index within the two strategy entries. This route serves side 1 at any
    // time, and side 0 once waitRevised is set.
    const int strategy = r->strategy[side & 1];
    return (strategy == kStrategyDefenceAssult || strategy == kStrategyDefenceSuicide) &&
                   (ai.flags & kAiFightingAtHeadquarters) != 0
               ? 1
               : 0;
}

int Mismatch(const CUnitFormation& u)
{
    return Any(u.tacticTargets,
               [](const CUnitFormation& t) {
                   const CUnitFormation* T = AsUnit(GetCurrentTarget(t));
                   // A target counts when it fights a full unit whose type it does not beat.
                   // Shooting targets of type 0 and targets at level 3 are left out. For example,
                   // a type 0 target at level 0 that fights type 2 passes, but against type 1 it
                   // does not.
                   return T != nullptr && !T->IsLeaderOnly() && ((t.flags & kUnitShooting) == 0 || t.unitType != 0) &&
                          t.tacticLevel != 3 && !Beats(t, T->unitType);
               })
               ? 1
               : 0;
}

bool NotHeadquartersTarget(const CUnitFormation& t, int side)
{
    CUnitFormation* targets[kAiListUnits];
    // The result is capped at the array size, so the search stays inside the array even if more
    // targets are reported than fit.
    const int n = std::min(GetHeadquartersTargets(side, targets, kAiListUnits), kAiListUnits);
    return std::find(targets, targets + n, &t) == targets + n;
}

} // namespace

// Each branch returns 1 to allow the tactic and 0 to refuse it. Most look for a single matching
// target, so one is enough and the others are not weighed.
int CallTacticCheck(int check, const CUnitFormation& u, int side)
{
    const PooledList& tt = u.tacticTargets;
    auto any = [&tt](auto pred) { return Any(tt, pred) ? 1 : 0; };
    auto hasTarget = [](const CUnitFormation& t) { return GetCurrentTarget(t) != nullptr; };
    auto attacked = [](const CUnitFormation& t) { return !t.attackers.IsEmpty(); };
    auto shooting = [](const CUnitFormation& t) { return (t.flags & kUnitShooting) != 0; };
    const int waitRevised = GetBattleAIRecord()->waitRevised;
    switch (check) {
    case kCheckTargetFightsUnit:
        return any(FightsUnit);
    case kCheckTargetFightsWorks:
    case kCheckTargetFightsWorksToo:
        return any(FightsWorks);
    case kCheckWarThreat:
        // Passes for a sighted enemy with a ready tactic of the war class, or for a target whose
        // summed modifiers already lower its war. The intelligence case mirrors this with its own
        // class and delta.
        return SightedThreat(u, kClassWar) || any([](const CUnitFormation& t) {
                   UnitModifierTotals m;
                   SumTacticModifiers(&m, t);
                   return m.warDelta < 0;
               })
                   ? 1
                   : 0;
    case kCheckIntelligenceThreat:
        return SightedThreat(u, kClassIntelligence) || any([](const CUnitFormation& t) {
                   UnitModifierTotals m;
                   SumTacticModifiers(&m, t);
                   return m.intelligenceDelta < 0;
               })
                   ? 1
                   : 0;
    case kCheckTargetHasTarget:
        return any(hasTarget);
    case kCheckOwnAreaTactic: {
        TacticFacts f;
        // Judges u's own tactic first: it must have target kind 1 and a positive amount. Only then
        // does it matter whether a target is engaged.
        return ReadTacticFacts(u.GetLeaderTactic(), &f) && f.targetKind == 1 && f.amountCoefficient > 0 &&
                       any(hasTarget)
                   ? 1
                   : 0;
    }
    case kCheckMovingTargets:
        return MovingTargets(u, side);
    case kCheckShootingOutsideHeadquarters:
        return any([side](const CUnitFormation& t) {
            return (t.flags & kUnitShooting) != 0 && NotHeadquartersTarget(t, side);
        });
    case kCheckIntelligenceSighted:
        return SightedThreat(u, kClassIntelligence) ? 1 : 0;
    case kCheckWeakTargets:
        return WeakTargets(u);
    case kCheckAlways:
    case kCheckAlwaysToo:
        return 1;
    case kCheckHalvedTarget:
        return any([](const CUnitFormation& t) {
            // Strictly below half: 4999 of 10000 passes and 5000 does not. The 64-bit product
            // keeps the doubling from overflowing.
            return GetCurrentTarget(t) != nullptr && int64_t(t.troops) * 2 < t.maximumTroops;
        });
    case kCheckAimedStrike:
        return AimedStrike(u);
    case kCheckAmbush:
        return Ambush(u, side);
    case kCheckTargetShooting:
        return any(shooting);
    case kCheckWarThreatOrLevel2:
        return SightedThreat(u, kClassWar) || any(FightsAtLevel2) ? 1 : 0;
    case kCheckLevel2:
    case kCheckLevel2Too:
    case kCheckLevel2Also:
        return any(FightsAtLevel2);
    case kCheckTargetAttacked:
        return any(attacked);
    case kCheckAttackedOrApproached:
        return any([&](const CUnitFormation& t) {
            // A target under attack qualifies at once. Otherwise it must have an enemy in sight
            // while u itself is moving, and this holds only as long as waitRevised is 0.
            return !t.attackers.IsEmpty() ||
                   (waitRevised == 0 && !t.targetsInSight.IsEmpty() && (u.flags & kUnitMoving) != 0);
        });
    case kCheckMismatch:
        return Mismatch(u);
    default:
        // An unknown check number refuses the tactic.
        return 0;
    }
}

int CheckTacticUse(const TacticCandidate& candidate, int first)
{
    // The candidate carries two unit and tactic pairs, and first picks which one is judged.
    // UseTactics fills only the A pair, so it has to pass a nonzero value.
    const CUnitFormation* u = first != 0 ? candidate.unitA : candidate.unitB;
    const int tactic = first != 0 ? candidate.tacticA : candidate.tacticB;
    if (u == nullptr || CanUseTactic(*u) == 0) {
        return 0;
    }
    TacticFacts f;
    if (!ReadTacticFacts(tactic, &f)) {
        return 0;
    }
    int count[2] = {};
    for (int s = 0; s < 2; ++s) {
        for (const PooledNode* n = GetSideUnitList(s)->First(); n != nullptr; n = n->next) {
            const CUnitFormation* v = static_cast<const CUnitFormation*>(n->object);
            // Units that have retreated or are leaving do not count towards the strength of their
            // side.
            count[s] += v->ActionCode() != kActionStateRetreated && v->ActionCode() != kActionStateLeaving ? 1 : 0;
        }
    }
    const bool high = Gauge(*u) > kGaugeHigh;
    int targets = 0;
    for (const PooledNode* n = u->tacticTargets.First(); n != nullptr; n = n->next) {
        ++targets;
    }
    const int own = count[u->side & 1];
    // Target kind 0 asks for three targets and kind 1 for two, but not more than the side has
    // units left: a side down to two units needs two targets for kind 0, not three. Other kinds
    // have no minimum, and a high gauge lifts it for all.
    if (!high &&
        ((f.targetKind == 0 && targets < std::min(own, 3)) || (f.targetKind == 1 && targets < std::min(own, 2)))) {
        return 0;
    }
    return CallTacticCheck(GetTacticAIParams(tactic).check, *u, u->side);
}

// Packs three fields into one sortable word: preference from bit 16 up, value in the middle byte,
// record in the low byte. Preference 2, value 80 and record 5 give (2 * 256 + 80) * 256 + 5 =
// 151557. At the limits the sum is 2147483647, the largest 32-bit signed value.
int32_t TacticProposalKey(int preference, int value, int record)
{
    // The largest preference whose key still fits the 32-bit word.
    constexpr int kMaxPreference = 32'767;
    return int32_t((std::clamp(preference, 0, kMaxPreference) * 256 + std::clamp(value, 0, 255)) * 256 +
                   std::clamp(record, 0, 255));
}

// Gathers one proposal for each unit with a readable tactic, sorts them by key and acts on the
// first that passes its check. At most one tactic order is given per call.
void CBtlAlgoCommon::UseTactics(int side)
{
    struct Proposal {
        TacticCandidate candidate;
        int32_t cost = 0;
    };
    AiList<CUnitFormation, kAiListUnits> order;
    Proposal proposals[kAiListUnits];
    int n = 0;
    for (int i = 0; i < aiUnits.count && n < kAiListUnits; ++i) {
        CUnitFormation* u = aiUnits.items[i];
        const int tactic = u->GetLeaderTactic();
        TacticFacts f;
        if (tactic < 0 || !ReadTacticFacts(tactic, &f)) {
            continue;
        }
        int lowering = 0;
        // The test asks whether any target already carries this same tactic's effect; a different
        // tactic does not matter.
        if (Any(u->tacticTargets, [tactic](const CUnitFormation& t) { return HasTacticEffect(t, tactic) != 0; })) {
            // A tactic already on a target is used again only when it adds up.
            if (f.amountCoefficient == 0) {
                continue;
            }
            lowering = -GetAdjustParamValue(kParamRepeatedTactic);
        }
        // The floor at 0 means a lowered preference ranks last but stays in the running. A bonus
        // of 10 lowered by 30 becomes 0.
        const int preference = std::max(0, GetTacticAIParams(tactic).bonus + lowering);
        const int value = f.byIntelligence ? u->GetIntelligence() : u->GetWar();
        proposals[n] = {{tactic, u, -1, nullptr}, f.cost};
        // The proposal's index travels in the low byte of the key, which is how it is found again
        // after sorting. This needs kAiListUnits to be no more than 256.
        order.Add(u, TacticProposalKey(preference, value, n));
        ++n;
    }
    order.Sort(false);
    for (int k = 0; k < order.count; ++k) {
        const Proposal& p = proposals[order.keys[k] & 0xff];
        if (CheckTacticUse(p.candidate, 1) == 0) {
            continue;
        }
        // When the gauge does not cover the cost, no order is given and the search still ends. The
        // army keeps its gauge for the preferred tactic and does not spend it on one further down
        // the list.
        if (p.cost <= Gauge(*p.candidate.unitA)) {
            const int32_t slot = p.candidate.unitA->slot;
            IssueBattleOrder(kOrderTactic, &slot, 1, side, 1);
        }
        return;
    }
}
