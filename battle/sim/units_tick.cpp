/*
 * Runs the battle units through one simulation call, with RunUnitsTick fixing the order of the
 * stages. EngagementScan first rebuilds the sight, reach, melee and ranged lists and the soldiers'
 * targets. UpdateSideVisibility, LinkUnits and the default orders then read them. Movement follows
 * in stages, then occupancy and contacts, then UnitAttackStep, the visual CUnitFormation::Tick and
 * UnitStep. The stages pass results on through each unit's flags, slot bit masks and pooled lists,
 * so moving a stage changes which tick's data the others see. Queued orders run twice in a call,
 * once before the movement and once at the end.
 */
#include "battle/sim/units_tick.h"

#include <climits>

#include "battle/sim/ai/battle_ai.h"
#include "battle/sim/battle_face.h"
#include "battle/sim/battle_field.h"
#include "battle/sim/battle_guidance.h"
#include "battle/sim/battle_order.h"
#include "battle/sim/battle_sound.h"
#include "battle/sim/battle_state.h"
#include "battle/sim/map/battle_grid.h"
#include "battle/sim/map/line_walk.h"
#include "battle/sim/map/map_object_port.h"
#include "battle/sim/map/map_objects.h"
#include "battle/sim/map/obj_manager.h"
#include "battle/sim/tactic_effects.h"
#include "battle/sim/unit_figures.h"
#include "battle/sim/unit_formation.h"
#include "battle/sim/unit_movement.h"
#include "world/adjust_param.h"

namespace {

// Indices for GetAdjustParamValue. The values read with them are multiplied by 1024 before they
// are compared with distances between positions.
enum : int {
    kParamMeleeReach = 210,
    kParamHqSight = 211,
    kParamHqShootingRange = 245,
};

constexpr int kAdviceSighting = 3;
constexpr int kSightingSound = 132;
// Both limits are in position units: 100 * 1024 for crowding and 800 * 1024 for linking. Crowding
// needs a distance below its limit, while linking also accepts a distance equal to it.
constexpr int32_t kCrowdDistance = 102'400;
constexpr int32_t kLinkDistance = 819'200;

// Positions come through the common interface, so units, gates and camps can be measured against
// each other in the same way.
int32_t Distance(const IBtlFocusableObj* a, const IBtlFocusableObj* b)
{
    BattlePoint pa;
    BattlePoint pb;
    a->GetPosition(&pa);
    b->GetPosition(&pb);
    return VectorLength(pb - pa);
}

// Withdrawn and defeated units neither see nor are seen.
bool IsOffTheField(const CUnitFormation& u)
{
    return u.ActionCode() == kActionWithdrawn || u.ActionCode() == kActionDefeated;
}

// Type 4 counts as a shooter here, but the contact functions let only its soldiers with
// kSoldierSiege shoot. Type 0 is not listed because it may shoot from a wall, which the callers
// test separately.
bool IsShooterType(int type)
{
    return type == 2 || type == 4;
}

// Brings the number of soldiers shown in line with the troops left. With 12 in the table and
// activeSoldierCount 10, shown is 9 and three soldiers come in; with 7 in the table, two are sent
// out.
void AddSoldierCountStep(CUnitFormation& u)
{
    const FormationTables& tables = GetFormationTables();
    if (u.ActionCode() == kActionWithdrawn && u.activeSoldierCount == 0) {
        // Waiting at home, the unit stands in its full ranks (and the leader with them) on the
        // smallest layout; the next steps thin them to its troops.
        BringInSoldiers(u, tables.soldierCounts[u.unitType][0] + 1);
        LayOutFormation(u.formationMode, u, kTroopBrackets - 1);
        return;
    }
    const int want = tables.soldierCounts[u.unitType][GetTroopBracket(u.troops)];
    // The leader's figure is one more than the table counts.
    const int shown = u.activeSoldierCount - 1;
    // Growth is laid out at once because the new soldiers need places. Shrinking only sets
    // kUnitRelayout, so a standing unit keeps its gaps.
    if (want > shown) {
        BringInSoldiers(u, want - shown);
        LayOutFormation(u.formationMode, u, GetTroopBracket(u.troops));
    } else if (want < shown) {
        SendOutSoldiers(u, shown - want);
        u.flags |= kUnitRelayout;
    }
    // The flag stays set while the unit stands and is used up on the first step that finds it
    // moving, so the ranks close up on the march.
    if ((u.flags & kUnitMoving) != 0 && (u.flags & kUnitRelayout) != 0) {
        LayOutFormation(u.formationMode, u, GetTroopBracket(u.troops));
        u.flags &= ~uint32_t(kUnitRelayout);
    }
}

// What the unit's soldiers reach of a gate: 2 a soldier meets it in melee, 1 a soldier may shoot
// at it, 0 neither. Only the siege figure of a siege unit shoots. As at the camp, a soldier at the
// gate takes it as his target when the unit was sent against it, and a shooter in reach shoots it.
int GateContact(CUnitFormation& u, CBtlObjDoor& gate)
{
    // The floor of 1 keeps the reach at 1024 or more even when the parameter is zero or negative.
    const int32_t melee = MaxInt(1, GetAdjustParamValue(kParamMeleeReach)) * 1024;
    const bool ordered = u.target == &gate || u.GetFoughtObject() == &gate;
    int contact = 0;
    for (PooledNode* n = u.activeSoldiers.First(); n != nullptr; n = n->next) {
        CUnitSoldier& s = *static_cast<CUnitSoldier*>(n->object);
        if ((s.flags & (kSoldierSecondLine | kSoldierHidden)) != 0) {
            continue;
        }
        // Melee is tested before shooting, and the continue keeps a soldier at the gate from also
        // counting as a shooter. Once contact is 2 it stays 2, since the shooting branch only
        // raises it to at least 1.
        if (gate.IsInApproachRange(s.position, melee) != 0) {
            contact = 2;
            if (ordered) {
                s.target = &gate;
            }
            continue;
        }
        const bool shoots = u.unitType == 2 || (u.unitType == 4 && (s.flags & kSoldierSiege) != 0);
        if (shoots && u.attackRange > 0 && gate.IsInApproachRange(s.position, u.attackRange) != 0) {
            contact = MaxInt(contact, 1);
            // A shooter takes the gate whether or not the unit was ordered against it, and this
            // replaces a camp target set earlier in the same scan.
            s.target = &gate;
        }
    }
    return contact;
}

// What the unit's soldiers reach of the enemy camp, as for a gate. A soldier at the camp takes it
// as its target when the unit was sent against it; any soldier in bow range shoots at it, unless
// the camp's side has no reserve left to shoot at.
int HeadquartersContact(const CUnitFormation& u, int side, IBtlFocusableObj& hq, bool mayShoot)
{
    BattleField& field = GetBattleField();
    const int32_t melee = MaxInt(1, GetAdjustParamValue(kParamMeleeReach)) * 1024;
    const bool ordered = u.target == &hq || u.GetFoughtObject() == &hq;
    int contact = 0;
    for (PooledNode* n = u.activeSoldiers.First(); n != nullptr; n = n->next) {
        CUnitSoldier& s = *static_cast<CUnitSoldier*>(n->object);
        if ((s.flags & (kSoldierSecondLine | kSoldierHidden)) != 0) {
            continue;
        }
        if (field.HeadquartersInRange(side, s.position, melee)) {
            contact = 2;
            if (ordered) {
                s.target = &hq;
            }
            continue;
        }
        // mayShoot limits shooting alone; melee contact above does not depend on it. A unit with
        // an attackRange of zero has no ranged contact either.
        const bool shoots = mayShoot && (u.unitType == 2 || (u.unitType == 4 && (s.flags & kSoldierSiege) != 0));
        if (shoots && u.attackRange > 0 && field.HeadquartersInRange(side, s.position, u.attackRange)) {
            contact = MaxInt(contact, 1);
            s.target = &hq;
        }
    }
    return contact;
}

// Result for one pair of units. A key still at INT32_MAX tells the caller that there was no
// contact at all. melee chooses the list the enemy goes into, and tookTarget decides whether the
// enemy records u as an attacker.
struct SoldierContacts {
    int32_t key = INT32_MAX; // the nearest contact, none
    bool melee = false;
    bool tookTarget = false;
};

// Each front soldier of u looks at the soldiers of v: those within a soldier's melee reach that it
// can meet are melee contacts, else those within u's range along a line of fire are ranged ones.
// Soldiers take targets in u's ordered target, and shooters the first enemy soldier still free.
SoldierContacts FindSoldierContacts(CUnitFormation& u, CUnitFormation& v)
{
    SoldierContacts c;
    const int32_t melee = MaxInt(1, GetAdjustParamValue(kParamMeleeReach)) * 1024;
    const bool meets = CanUnitsMeet(u, v) != 0;
    bool fire = false;
    int32_t rangeBonus = 0;
    // The line of fire is tested once for the two units' positions, not for each pair of soldiers.
    // Types that are neither 0 nor shooters keep fire false and can make only melee contacts.
    if (u.unitType == 0) {
        fire = IsOnWallAgainst(u, v) != 0;
    } else if (IsShooterType(u.unitType)) {
        fire = GetBattleField().HasLineOfFire(u.Position(), v.Position(), &rangeBonus);
    }
    // Fire from the field up onto a wall top carries the line of fire's bonus beyond the range.
    const int64_t range = int64_t(u.attackRange) + rangeBonus;
    // Sixty-four bits keep the sum from overflowing when the bonus is added to a large
    // attackRange.
    const bool ordered = u.target == &v || u.GetFoughtObject() == &v;
    for (PooledNode* n = u.activeSoldiers.First(); n != nullptr; n = n->next) {
        CUnitSoldier& s = *static_cast<CUnitSoldier*>(n->object);
        // A soldier who already has a target takes no part, so he adds no contact for this enemy
        // either. This makes the order of calls in EngagementScan matter: camp first, then gates,
        // then the enemies in the order of the sight list.
        if ((s.flags & (kSoldierSecondLine | kSoldierHidden)) != 0 || s.target != nullptr) {
            continue;
        }
        const bool shoots = fire && (u.flags & kUnitShooting) != 0 && u.attackRange > 0 &&
                            (u.unitType != 4 || (s.flags & kSoldierSiege) != 0);
        for (PooledNode* o = v.activeSoldiers.First(); o != nullptr; o = o->next) {
            CUnitSoldier& t = *static_cast<CUnitSoldier*>(o->object);
            const int32_t dist = VectorLength(t.position - s.position);
            // A soldier in melee goes on through v's list after taking a target, so that the
            // smallest distance reaches the key. Several soldiers may take the same enemy, as
            // kSoldierAttacked is set here but not tested.
            if (dist <= melee && meets) {
                c.key = MinInt(c.key, dist);
                c.melee = true;
                if (ordered && s.target == nullptr) {
                    s.target = &t;
                    t.flags |= kSoldierAttacked;
                    c.tookTarget = true;
                }
            } else if (shoots && dist < range) {
                c.key = MinInt(c.key, dist);
                // The soldier taken is the first unattacked one in v's list, who need not be the
                // one just measured. If all are attacked, the shooter stays without a target, yet
                // the ranged contact still counts. The break then ends this shooter's search.
                for (PooledNode* f = v.activeSoldiers.First(); f != nullptr && s.target == nullptr; f = f->next) {
                    CUnitSoldier& free = *static_cast<CUnitSoldier*>(f->object);
                    if ((free.flags & kSoldierAttacked) == 0) {
                        s.target = &free;
                        free.flags |= kSoldierAttacked;
                        c.tookTarget = true;
                    }
                }
                break;
            }
        }
    }
    return c;
}

} // namespace

// Leaves one unit of each group with the same goal unflagged. If A, B and C share a point, A flags
// B and C, and these are then skipped as sources, so A stays clear. The caller must clear
// kUnitSharedGoal beforehand, or old flags would suppress units here.
void MarkSharedGoals(const PooledList& selected)
{
    for (PooledNode* n = selected.First(); n != nullptr; n = n->next) {
        const CUnitFormation& u = *NodeUnit(n);
        if ((u.flags & kUnitHasOrderGoal) == 0 || (u.flags & kUnitSharedGoal) != 0) {
            continue;
        }
        for (PooledNode* o = selected.First(); o != nullptr; o = o->next) {
            CUnitFormation& w = *NodeUnit(o);
            if (&w != &u && w.orderGoalPoint == u.orderGoalPoint) {
                w.flags |= kUnitSharedGoal;
            }
        }
    }
}

// Moves a value up and down between 0 and maximum. Overshoot is cut off, not carried into the
// other direction: at 90 of 100, rising, a time of 30 gives 100 and turns it round, and the next
// 30 gives 70.
void StepPulse(int32_t* value, int32_t maximum, int32_t* rising, int32_t time)
{
    if (*rising != 0) {
        *value += time;
        if (*value >= maximum) {
            *value = maximum;
            *rising = 0;
        }
    } else {
        *value -= time;
        if (*value <= 0) {
            *value = 0;
            *rising = 1;
        }
    }
    *value = MinInt(MaxInt(*value, 0), maximum);
}

// A quick scan (full 0) renews sight, crowding and tactic targets, and leaves the reach, melee and
// ranged lists, the attackers and the soldiers' targets as the last full scan set them. A full
// scan rebuilds those as well.
void EngagementScan(int full)
{
    BattleUnitManager* m = GetBattleUnitManager();
    BattleState* state = GetBattleState();
    // The reset has to finish for all units before either side looks around, because a unit's scan
    // also writes to others: kUnitInSight and attackers on enemies, crowdMask on its own side.
    // Clearing inside the later loop would wipe marks already made.
    for (PooledNode* n = m->allUnits.First(); n != nullptr; n = n->next) {
        CUnitFormation& u = *NodeUnit(n);
        u.targetsInSight.Clear();
        if (full != 0) {
            u.reachList.Clear();
            u.meleeList.Clear();
            u.rangedList.Clear();
            u.attackers.Clear();
            const bool onWall = (GetBattleField().GetCellFlags(u.Position()) & 0x4000) != 0;
            const bool shoots = IsShooterType(u.unitType) || (u.unitType == 0 && onWall);
            // A starting value, which FindSoldierContacts needs in order to allow ranged contacts.
            // The last two loops of a full scan may change it according to what the unit fights
            // and who attacks it.
            u.flags = shoots ? (u.flags | kUnitShooting) : (u.flags & ~uint32_t(kUnitShooting));
            u.flags &= ~uint32_t(kUnitInHqRange);
            for (PooledNode* o = u.activeSoldiers.First(); o != nullptr; o = o->next) {
                CUnitSoldier& s = *static_cast<CUnitSoldier*>(o->object);
                s.target = nullptr;
                s.flags &= ~uint32_t(kSoldierAttacked);
            }
        }
        u.flags &= ~uint32_t(kUnitInSight);
        u.crowdMask = 0;
    }
    // Gates are spotted anew each scan; only closed ones can be seen as standing in the way.
    CBtlObjDoor* closedGates[kGateCapacity];
    int closedGateCount = 0;
    for (int g = 0; g < GetGateCount(); ++g) {
        CBtlObjDoor* gate = GetGateByIndex(g);
        if (gate == nullptr) {
            continue;
        }
        gate->m_spotted = 0;
        if (gate->m_state == CBtlObjDoor::kClosed && closedGateCount < kGateCapacity) {
            closedGates[closedGateCount++] = gate;
        }
    }
    for (int side = 0; side < 2; ++side) {
        // With this plan the sight radius becomes INT32_MAX and the test for open sight is
        // skipped. Units with kUnitHidden stay unseen even then.
        const bool omniscient = state->activePlan[side] == 11;
        IBtlFocusableObj* enemyHq = GetBattleField().GetHeadquartersObject(1 - side);
        for (PooledNode* n = m->sideLists[side].First(); n != nullptr; n = n->next) {
            CUnitFormation& d = *NodeUnit(n);
            if (!d.IsActive() || IsOffTheField(d)) {
                continue;
            }
            // Sight is stored in steps of 1024: a sight of 200 reaches 204800 position units. The
            // product is taken in 64 bits so that a large sight cannot overflow, and a sight of
            // zero or less counts as 1.
            const int64_t S = omniscient ? INT32_MAX : int64_t(MaxInt(1, d.sight)) * 1024;
            // A unit tied to another by a tactic sees it wherever it is.
            if (d.chargePartner != nullptr && d.chargePartner->IsActive()) {
                // This comes before the tests on enemies, so neither distance, kUnitHidden nor
                // closed gates keep the partner out of the list.
                d.targetsInSight.Add(d.chargePartner, Distance(&d, d.chargePartner), false);
                d.chargePartner->flags |= kUnitInSight;
            }
            const int32_t hqDistance = Distance(&d, enemyHq);
            if (hqDistance < S) {
                d.targetsInSight.Add(enemyHq, hqDistance, false);
            }
            // Gates are looked for by side 0 alone, so side 1 gets no gate into its sight lists
            // here, and therefore no gate contact further down.
            for (int g = 0; side == 0 && g < closedGateCount; ++g) {
                const int32_t gateDistance = Distance(&d, closedGates[g]);
                if (gateDistance < S) {
                    closedGates[g]->m_spotted = 1;
                    d.targetsInSight.Add(closedGates[g], gateDistance, false);
                    BattlePoint at;
                    closedGates[g]->GetPosition(&at);
                    RunEngagementGuidance(state, at);
                }
            }
            for (PooledNode* e = m->sideLists[1 - side].First(); e != nullptr; e = e->next) {
                CUnitFormation& v = *NodeUnit(e);
                if (!v.IsActive() || IsOffTheField(v) || (v.flags & kUnitHidden) != 0) {
                    continue;
                }
                // Behind closed gates a unit is out of sight unless it stands on the walls.
                if (!omniscient && !GetBattleField().IsInOpenSight(v.Position())) {
                    continue;
                }
                const int32_t dist = Distance(&d, &v);
                if (dist <= S) {
                    // The list serves d itself, while the flag tells the whole side through
                    // UpdateSideVisibility. The flag needs no side number, as it is set by the
                    // unit's opponents or by its own fighting.
                    d.targetsInSight.Add(&v, dist, false);
                    v.flags |= kUnitInSight;
                }
            }
            for (PooledNode* o = m->sideLists[side].First(); o != nullptr; o = o->next) {
                CUnitFormation& w = *NodeUnit(o);
                if (&w != &d && w.IsActive() && Distance(&d, &w) < kCrowdDistance) {
                    // Both bits are set at once. An own unit that has withdrawn or been defeated
                    // skips its own turn in the outer loop, yet still receives the bit from its
                    // neighbour.
                    d.crowdMask |= 1u << w.slot;
                    w.crowdMask |= 1u << d.slot;
                }
            }
            if (full == 0) {
                continue;
            }
            // The enemy camp and spotted gates are in reach when one of the unit's soldiers reaches
            // them; a unit up on the walls assaults neither.
            const uint32_t leaderCell = GetBattleField().GetCellFlags(d.Position());
            const bool offTheWalls = (leaderCell & (kCellWall | kCellGroup10000)) == 0;
            // The camp comes before the gates and the gates before the units. Each contact found
            // may bind soldiers to a target, and bound soldiers are passed over when enemy units
            // are examined.
            if (hqDistance < S && offTheWalls && !d.IsLeaderOnly()) {
                const int contact = HeadquartersContact(d, 1 - side, *enemyHq, state->reserveTroops[1 - side] != 0);
                if (contact != 0) {
                    d.reachList.Add(enemyHq, hqDistance, false);
                    (contact == 2 ? d.meleeList : d.rangedList).Add(enemyHq, hqDistance, false);
                }
            }
            // The gates found by side 0 above are already in this list, so only its gate entries
            // are looked at. The reach lists keep the distance from the unit's position as key,
            // not that of the soldier who made contact.
            for (PooledNode* e = d.targetsInSight.First(); e != nullptr && !d.IsLeaderOnly() && offTheWalls;
                 e = e->next) {
                if (e->object->GetKind() != kBtlObjGate) {
                    continue;
                }
                const int contact = GateContact(d, *static_cast<CBtlObjDoor*>(e->object));
                if (contact != 0) {
                    d.reachList.Add(e->object, e->key, false);
                    (contact == 2 ? d.meleeList : d.rangedList).Add(e->object, e->key, false);
                }
            }
            for (PooledNode* e = d.targetsInSight.First(); e != nullptr && !d.IsLeaderOnly(); e = e->next) {
                if (e->object->GetKind() != kBtlObjUnit) {
                    continue;
                }
                CUnitFormation& v = *NodeUnit(e);
                const SoldierContacts c = FindSoldierContacts(d, v);
                // Seeing an enemy does not put it in reach: without a soldier's contact it stays
                // in targetsInSight only.
                if (c.key == INT32_MAX) {
                    continue;
                }
                d.reachList.Add(&v, c.key, false);
                (c.melee ? d.meleeList : d.rangedList).Add(&v, c.key, false);
                // Being in reach is not yet an attack. d is listed as an attacker once a soldier
                // of its own has taken a target in v, and the last loop of the scan uses that list
                // to stop shooters.
                if (c.tookTarget) {
                    v.attackers.Add(&d, c.key, false);
                }
            }
        }
    }
    // Fighting gives a unit away, even one that is hidden or that no enemy unit has in its sight.
    for (PooledNode* n = m->allUnits.First(); n != nullptr; n = n->next) {
        CUnitFormation& u = *NodeUnit(n);
        if (u.GetFoughtObject() != nullptr) {
            u.flags |= kUnitInSight;
        }
    }
    // Each camp watches the ground around it: enemies near it are seen by its side.
    const int64_t hqSight = int64_t(GetAdjustParamValue(kParamHqSight)) * 1024;
    for (int side = 0; side < 2; ++side) {
        IBtlFocusableObj* hq = GetBattleField().GetHeadquartersObject(side);
        for (PooledNode* e = m->sideLists[1 - side].First(); e != nullptr; e = e->next) {
            CUnitFormation& v = *NodeUnit(e);
            if (v.IsActive() && !IsOffTheField(v) && (v.flags & kUnitHidden) == 0 && Distance(hq, &v) < hqSight) {
                // The camp's watch sets the flag without adding the enemy to a sight list, so its
                // side is shown the unit although none of its units gains a target by it.
                v.flags |= kUnitInSight;
            }
        }
    }
    // Runs on quick scans too, once the sight lists and the kUnitInSight flags of all units are
    // complete.
    for (PooledNode* n = m->allUnits.First(); n != nullptr; n = n->next) {
        FindTacticTargets(*NodeUnit(n));
    }
    if (full == 0) {
        return;
    }
    // Headquarters shooting: enemies within the headquarters' sight and shooting range, with a
    // line of fire on a map.
    const int64_t hqRange = int64_t(GetAdjustParamValue(kParamHqShootingRange)) * 1024;
    for (int side = 0; side < 2; ++side) {
        IBtlFocusableObj* hq = GetBattleField().GetHeadquartersObject(side);
        BattlePoint hqPosition;
        hq->GetPosition(&hqPosition);
        for (PooledNode* e = m->sideLists[1 - side].First(); e != nullptr; e = e->next) {
            CUnitFormation& v = *NodeUnit(e);
            if (!v.IsActive() || IsOffTheField(v) || (v.flags & kUnitHidden) != 0) {
                continue; // a camp shoots at no unit that has left the field or fallen
            }
            const int32_t d = Distance(hq, &v);
            // The enemy has to be inside both limits, so the smaller of the two decides. With a
            // sight of 300 and a range of 200, an enemy at 250 * 1024 is seen but not shot at.
            if (d < hqSight && d < hqRange && GetBattleField().HasLineOfFire(hqPosition, v.Position())) {
                v.flags |= kUnitInHqRange;
            }
        }
    }
    // Melee is mutual.
    for (PooledNode* n = m->sideLists[0].First(); n != nullptr; n = n->next) {
        CUnitFormation& u = *NodeUnit(n);
        for (PooledNode* t = u.targetsInSight.First(); t != nullptr; t = t->next) {
            if (t->object->GetKind() != kBtlObjUnit) {
                continue;
            }
            CUnitFormation& w = *NodeUnit(t);
            if (w.meleeList.Find(&u) != nullptr && u.meleeList.Find(&w) == nullptr) {
                u.meleeList.Add(&w, t->key, false);
                u.reachList.Add(&w, t->key, false);
                u.rangedList.Remove(kPooledKeyAny, &w);
            } else if (u.meleeList.Find(&w) != nullptr && w.meleeList.Find(&u) == nullptr) {
                w.meleeList.Add(&u, t->key, false);
                w.reachList.Add(&u, t->key, false);
                w.rangedList.Remove(kPooledKeyAny, &u);
            }
        }
    }
    // The stance follows what the unit fights: shooting at a ranged target, not in melee.
    for (PooledNode* n = m->allUnits.First(); n != nullptr; n = n->next) {
        CUnitFormation& u = *NodeUnit(n);
        IBtlFocusableObj* fought = u.GetFoughtObject();
        if (fought != nullptr && u.rangedList.Find(fought) != nullptr) {
            u.flags |= kUnitShooting;
        } else if (fought != nullptr && u.meleeList.Find(fought) != nullptr) {
            u.flags &= ~uint32_t(kUnitShooting);
        }
    }
    // One attacker that is not shooting is enough to take a shooter's ranged targets away, in
    // reachList as well as rangedList. Flags change while the loop runs, so a shooter stopped here
    // counts as a non-shooting attacker for the units after it.
    for (PooledNode* n = m->allUnits.First(); n != nullptr; n = n->next) {
        CUnitFormation& u = *NodeUnit(n);
        if (IsShooterType(u.unitType)) {
            for (PooledNode* a = u.attackers.First(); a != nullptr; a = a->next) {
                if ((NodeUnit(a)->flags & kUnitShooting) == 0) {
                    u.flags &= ~uint32_t(kUnitShooting);
                    u.reachList.RemoveAll(u.rangedList);
                    u.rangedList.Clear();
                    break;
                }
            }
        }
    }
}

// Turns the scan's kUnitInSight flags into one mask of unit slots per side, in which a side's own
// units are always included. It must follow a scan, since it does no looking of its own.
void UpdateSideVisibility()
{
    BattleUnitManager* m = GetBattleUnitManager();
    for (int side = 0; side < 2; ++side) {
        uint32_t mask = 0;
        uint32_t own = 0;
        for (PooledNode* n = m->allUnits.First(); n != nullptr; n = n->next) {
            const CUnitFormation& u = *NodeUnit(n);
            if (u.side == side || (u.flags & kUnitInSight) != 0) {
                mask |= 1u << u.slot;
            }
            own |= u.side == side ? 1u << u.slot : 0u;
        }
        // The player hears each enemy come into sight; the first one is explained in the sample
        // battle.
        const BattleState* s = GetBattleState();
        // With mask 0111, an old mask of 0011 and own units 0001, sighted is 0100: only the
        // newcomer. Taking out own units matters when the old mask does not hold them yet, as they
        // would otherwise be announced as enemies.
        const uint32_t sighted = mask & ~m->visibilityMasks[side] & ~own;
        if (sighted != 0 && ((s->playerSideMask >> side) & 1u) != 0 && s->unattendedNow == 0) {
            bool guided = false;
            for (PooledNode* n = m->allUnits.First(); n != nullptr; n = n->next) {
                const CUnitFormation& v = *NodeUnit(n);
                if (((sighted >> v.slot) & 1u) == 0) {
                    continue;
                }
                GetMapObjectPort().MarkMinimap(v.Position());
                PlayUnitSound(v, kSightingSound, 0);
                if (!guided && IsAdviceStepDue(s, kAdviceSighting) != 0) {
                    RunSightingGuidance(GetBattleState(), v.Position());
                    guided = true;
                }
            }
        }
        // Stored after the comparison and even when nothing was announced. A unit is therefore
        // reported once, and again only after it has dropped out of the mask and come back.
        m->visibilityMasks[side] = mask;
    }
    // The focused unit's tactic would reach these, as far as the player sees them.
    const CUnitFormation* focused = m->GetFocusedUnit();
    // The old highlights are cleared on all units first, so they also vanish when no unit is
    // focused and the loop below has nothing to walk.
    for (PooledNode* n = m->allUnits.First(); n != nullptr; n = n->next) {
        NodeUnit(n)->flags &= ~uint32_t(kUnitTacticHighlight);
    }
    for (PooledNode* n = focused != nullptr ? focused->tacticTargets.First() : nullptr; n != nullptr; n = n->next) {
        if (n->object->GetKind() == kBtlObjUnit && IsUnitShownToPlayer(NodeUnit(n)->slot)) {
            NodeUnit(n)->flags |= kUnitTacticHighlight;
        }
    }
}

// Groups units of one side that were ordered together and stand near each other. linkedMask ends
// up holding the slots of all units reached through a chain of links, without the unit's own slot.
void LinkUnits()
{
    BattleUnitManager* m = GetBattleUnitManager();
    for (PooledNode* n = m->allUnits.First(); n != nullptr; n = n->next) {
        NodeUnit(n)->linkedMask = 0;
    }
    for (PooledNode* n = m->allUnits.First(); n != nullptr; n = n->next) {
        CUnitFormation& q = *NodeUnit(n);
        for (PooledNode* o = m->sideLists[q.side].First(); o != nullptr; o = o->next) {
            CUnitFormation& s = *NodeUnit(o);
            const uint32_t bit = 1u << s.slot;
            // It is enough that one of the two names the other in orderGroupMask, because the link
            // is written to both. The test of linkedMask spares a second distance calculation for
            // a pair already linked.
            if (&s != &q && (q.orderGroupMask & bit) != 0 && (q.linkedMask & bit) == 0 &&
                Distance(&q, &s) <= kLinkDistance) {
                q.linkedMask |= bit;
                s.linkedMask |= 1u << q.slot;
            }
        }
    }
    // Spreads links until nothing changes. If A to B and B to C are 500000 each and A to C is
    // 1000000, A and C are too far apart for a direct link, but A gets C through B. Bits are only
    // added, so the loop must end.
    for (bool changed = true; changed;) {
        changed = false;
        for (PooledNode* n = m->allUnits.First(); n != nullptr; n = n->next) {
            CUnitFormation& u = *NodeUnit(n);
            for (PooledNode* o = m->sideLists[u.side].First(); o != nullptr; o = o->next) {
                const CUnitFormation& s = *NodeUnit(o);
                if ((u.linkedMask >> s.slot) & 1u) {
                    // A linked unit's mask contains u itself, so u's own bit is taken out. The
                    // comparison with the old mask then shows whether anything was really gained.
                    const uint32_t merged = (u.linkedMask | s.linkedMask) & ~(1u << u.slot);
                    if (merged != u.linkedMask) {
                        u.linkedMask = merged;
                        changed = true;
                    }
                }
            }
        }
    }
}

// Fills the lists, masks and figures outside the regular tick. The scan is a full one because the
// contact lists and soldiers' targets would be left alone by a quick one. Morale runs before the
// figures, as in UnitStep.
void StartUnitsAfterDirection()
{
    BattleUnitManager* m = GetBattleUnitManager();
    if (m == nullptr || m->units == nullptr) {
        return;
    }
    EngagementScan(1);
    UpdateSideVisibility();
    for (PooledNode* n = m->allUnits.First(); n != nullptr; n = n->next) {
        CUnitFormation& u = *NodeUnit(n);
        if (u.IsActive()) {
            RunMoraleStep(u);
            ComputeUnitFigures(u);
        }
    }
    if (IBattleFace* face = GetBattleFace()) {
        face->SettleUnitLooks();
    }
}

// The unit's own turn at the end of a tick: effects, morale and confusion first, then the decision
// and the action step, and last the soldiers shown and the figures. Movement and blows of the same
// tick have already happened in RunUnitsTick.
void UnitStep(CUnitFormation& u)
{
    if (!u.IsActive()) {
        return;
    }
    ApplyAbilityEffects(u, 0);
    TickTacticEffects(u);
    RunMoraleStep(u);
    const int code = u.ActionCode();
    if ((u.flags & kUnitOutOfBattle) != 0 && code != kActionWithdrawn && code != kActionDefeated) {
        // Routed: it stands defeated while its leader's fate plays out.
        RestartActionStates(u);
    }
    // Asked again because the effects, the morale step or the restarted action states may have
    // taken the unit out of action.
    if (!u.IsActive()) {
        return;
    }
    if ((u.flags & kUnitConfused) != 0) {
        // Each step takes off 100: a confusionTime of 250 goes to 150, to 50 and then to 0, so the
        // confusion is lifted on the third step.
        u.confusionTime -= 100;
        if (u.confusionTime <= 0) {
            u.confusionTime = 0;
            u.flags &= ~uint32_t(kUnitConfused);
        }
    }
    if (GetBattleState()->tickCount % 5 == 0) {
        TakeLossSample(u);
    }
    // Walking straight the unit looks no further ahead than its soldiers' next cells: the units
    // met there stand in its way.
    u.contactMask |= u.adjacentMask;
    // The melee list alone is not enough; the enemy must also have this unit as the object it
    // fights. contactMask has to be complete before RunDecision below.
    for (PooledNode* n = u.meleeList.First(); n != nullptr; n = n->next) {
        if (n->object->GetKind() == kBtlObjUnit && NodeUnit(n)->GetFoughtObject() == &u) {
            u.contactMask |= 1u << NodeUnit(n)->slot; // and so does an enemy fighting it hand to hand
        }
    }
    u.actionStates.RunDecision(u);
    u.actionStates.RunStep(u);
    if (u.GetFoughtObject() != nullptr) {
        // Fighting drops the way still to go, so the unit does not walk on towards its old
        // destination. This comes after the action step, which may have set a new one.
        u.destination = u.position;
    }
    AddSoldierCountStep(u);
    ComputeUnitFigures(u);
}

// Times the blows of an engagement. engagementTime grows by 100 a step and blows begin once it
// reaches firstStrikeDelay: with a delay of 300 the steps see 0, 100, 200 and 300, so StrikeTarget
// is first called on the fourth.
void UnitAttackStep(CUnitFormation& u)
{
    if (!u.IsActive()) {
        return;
    }
    ApplyPendingStrike(u);
    CheckCharge(u);
    // Read after the two calls above, so that a change they make to the fought object already
    // counts in this step.
    IBtlFocusableObj* fought = u.GetFoughtObject();
    if (fought != nullptr) {
        // A different opponent starts the timing over, so the unit has to wait out
        // firstStrikeDelay again.
        if (fought != u.lastFoughtObject) {
            u.engagementTime = 0;
            u.disengageTime = 0;
            u.lastFoughtObject = fought;
        }
        if (u.engagementTime == 0) {
            u.lastBlowAt = INT32_MIN; // an engagement begun anew
        }
        if (u.engagementTime >= u.firstStrikeDelay) {
            StrikeTarget(u);
            for (PooledNode* n = u.activeSoldiers.First(); n != nullptr; n = n->next) {
                static_cast<const CUnitSoldier*>(n->object)->CountAsAttacker();
            }
            EndHidden(u); // and the hiding tactic's effect with it
        }
        u.engagementTime += 100;
        u.disengageTime = 0;
    } else if (u.disengageTime > 0) {
        // The last fought object is kept: back at it before the delay runs out, the blows go on
        // in their rhythm.
        u.disengageTime = MaxInt(0, u.disengageTime - 100);
        if (u.disengageTime == 0) {
            u.engagementTime = 0;
        }
    }
}

// Runs on each call of RunUnitsTick, with or without a due tick. The soldiers step with the tick,
// while the pulse, the hit flash and the sound loop follow frameTime.
void CUnitFormation::Tick()
{
    if (GetBattleState()->tickDue != 0) {
        // Within RunUnitsTick this comes after UnitAttackStep and before UnitStep, so losses
        // already applied by this tick's blows are included in the value.
        troopsAtTickStart = troops;
        // Spare soldiers are stepped as well, so those sent out of the ranks do not freeze where
        // they were.
        for (const PooledList* list : {&activeSoldiers, &spareSoldiers}) {
            for (PooledNode* n = list->First(); n != nullptr; n = n->next) {
                static_cast<CUnitSoldier*>(n->object)->Tick();
            }
        }
    }
    StepPulse(&pulseValue, pulseMaximum, &pulseRising, GetBattleState()->frameTime);
    hitFlashRemaining = MaxInt(0, hitFlashRemaining - MaxInt(0, GetBattleState()->frameTime));
    UpdateUnitSoundLoop(*this, GetBattleState()->frameTime);
}

// One call may cover a tick, a turn, both or neither. tickDue opens the simulation stages and
// turnDue the orders; with passive set, scanning, movement, fighting and UnitStep are left out,
// while row targets, selection and the visual Tick go on.
void RunUnitsTick(BattleUnitManager* m, int passive, int runOrders)
{
    if (m == nullptr || m->units == nullptr) {
        return;
    }
    BattleState* state = GetBattleState();
    const int t = state->tickCount;
    const bool tick = state->tickDue != 0;
    // Scans run on even ticks and are full on every tenth: tick 20 is full, 22 to 28 are quick, 30
    // is full again. Visibility and links follow at once, so both work with the same positions as
    // the scan.
    if (tick && passive == 0 && t % 2 == 0) {
        EngagementScan(t % 10 == 0 ? 1 : 0);
        UpdateSideVisibility();
        LinkUnits();
    }
    // Comes after the scan because the default orders choose from targetsInSight. They stand in
    // for the battle AI when it is not running.
    if (state->turnDue != 0 && passive == 0 && t % 10 == 0) {
        if (IsBattleAIRunning()) {
            TickBattleAI();
        } else {
            IssueDefaultOrders(0);
            IssueDefaultOrders(1);
        }
    }
    // Besides a due turn, mode 0 lets orders through while passive, so they can be given although
    // nothing moves.
    const bool ordersDue = runOrders != 0 && (state->turnDue != 0 || (state->mode == 0 && passive != 0));
    const int delay = GetLockstepDelay(state);
    if (ordersDue) {
        for (int side = 0; side < 2; ++side) {
            RunQueuedOrders(m->immediateQueue, side, state->turnCount, 0);
            // Delayed orders are looked up for an earlier turn: at turn 20 with a delay of 3,
            // those of turn 17 are run. The closing pass uses the same turn numbers with a last
            // argument of 1.
            RunQueuedOrders(m->delayedQueue, side, state->turnCount - delay, 0);
        }
    }
    if (tick && passive == 0) {
        for (PooledNode* n = m->allUnits.First(); n != nullptr; n = n->next) {
            NodeUnit(n)->contactMask = 0;
        }
        // Speeds, routes and steps are three separate loops on purpose. Each stage is finished for
        // all units before the next begins, so a unit can use what the others worked out in the
        // stage before, whatever its place in the list.
        for (PooledNode* n = m->allUnits.First(); n != nullptr; n = n->next) {
            CUnitFormation& u = *NodeUnit(n);
            if (u.IsActive()) {
                ComputeMarchSpeed(u);
            }
        }
        for (PooledNode* n = m->allUnits.First(); n != nullptr; n = n->next) {
            CUnitFormation& u = *NodeUnit(n);
            if (u.IsActive()) {
                FollowRoute(u);
            }
        }
        for (PooledNode* n = m->allUnits.First(); n != nullptr; n = n->next) {
            CUnitFormation& u = *NodeUnit(n);
            if (u.IsActive()) {
                StepUnit(u);
            }
        }
        // Cleared after the movement and not at the top, so that last tick's values last through
        // the three stages above and this tick's contacts start from zero.
        for (PooledNode* n = m->allUnits.First(); n != nullptr; n = n->next) {
            CUnitFormation& u = *NodeUnit(n);
            u.adjacentMask = 0;
            u.enemyContactCount = 0;
            u.ownContactCount = 0;
        }
    }
    if (tick && GetBattleGrid() != nullptr) {
        ClearOccupancy();
    }
    // Not tied to a tick, so the soldiers' row targets are also renewed on calls that only advance
    // the picture.
    for (PooledNode* n = m->allUnits.First(); n != nullptr; n = n->next) {
        LayOutRowTargets(*NodeUnit(n));
    }
    if (tick) {
        for (PooledNode* n = m->allUnits.First(); n != nullptr; n = n->next) {
            CUnitFormation& u = *NodeUnit(n);
            if (u.IsActive() && !IsOffTheField(u)) {
                MarkFormationLine(u);
                NotifyObjectsOfPresence(u);
            }
        }
        // A loop of its own, so that the occupancy is cleared and all formation lines are marked
        // before any unit collects its contacts.
        for (PooledNode* n = m->allUnits.First(); n != nullptr; n = n->next) {
            if (NodeUnit(n)->IsActive()) {
                CollectContacts(*NodeUnit(n));
            }
        }
        if (passive == 0 && t % 2 == 0) {
            for (int side = 0; side < 2; ++side) {
                for (PooledNode* n = m->sideLists[side].First(); n != nullptr; n = n->next) {
                    if (NodeUnit(n)->IsActive()) {
                        PushBack(*NodeUnit(n));
                    }
                }
                // All pushing of a side is done before anyone steps aside. The break lets one unit
                // step per pass, and the toggle handed to SideStep flips only when a unit did
                // step.
                for (PooledNode* n = m->sideLists[side].First(); n != nullptr; n = n->next) {
                    if (NodeUnit(n)->IsActive() && SideStep(*NodeUnit(n), m->sideStepToggles[side]) != 0) {
                        m->sideStepToggles[side] = m->sideStepToggles[side] != 0 ? 0 : 1;
                        break;
                    }
                }
                // The sides take turns in having their kUnitSideStepped flags cleared: side 0 at
                // ticks 0, 40 and 80, side 1 at 20, 60 and 100.
                if (t % 40 == 20 * side) {
                    for (PooledNode* n = m->sideLists[side].First(); n != nullptr; n = n->next) {
                        NodeUnit(n)->flags &= ~uint32_t(kUnitSideStepped);
                    }
                }
            }
        }
        // Must stay ahead of the UnitAttackStep loop, and the headquarters siege after it, so that
        // the siege works from this tick's attacks alone.
        GetBattleField().ClearObjectAttacks();
        if (GetBattleGrid() != nullptr) {
            SpreadOccupancy();
        }
        if (passive == 0) {
            for (PooledNode* n = m->allUnits.First(); n != nullptr; n = n->next) {
                UnitAttackStep(*NodeUnit(n));
            }
            GetBattleField().RunHeadquartersSiege();
        }
    }
    // Before the UnitStep loop, so the soldiers move on with the state left by movement and blows,
    // not with the decisions the units are about to make.
    for (PooledNode* n = m->allUnits.First(); n != nullptr; n = n->next) {
        NodeUnit(n)->Tick();
    }
    if (tick && passive == 0) {
        for (PooledNode* n = m->allUnits.First(); n != nullptr; n = n->next) {
            UnitStep(*NodeUnit(n));
        }
    }
    // Rebuilt from the interface flags on each call, so a unit that is no longer selected drops
    // out by itself. kUnitSharedGoal is cleared on all units, selected or not, before
    // MarkSharedGoals sets it again.
    m->selectedList.Clear();
    for (PooledNode* n = m->allUnits.First(); n != nullptr; n = n->next) {
        CUnitFormation& u = *NodeUnit(n);
        u.flags &= ~uint32_t(kUnitSharedGoal);
        if ((u.interfaceFlags & kUiSelected) != 0) {
            m->selectedList.Add(&u, -1, true);
        }
    }
    MarkSharedGoals(m->selectedList);
    if (PooledNode* first = m->selectedList.First()) {
        RunSelectionGuidance(state, NodeUnit(first)->Position(), m->selectedList.GetCount());
    }
    if (ordersDue) {
        for (int side = 0; side < 2; ++side) {
            RunQueuedOrders(m->immediateQueue, side, state->turnCount, 1);
            RunQueuedOrders(m->delayedQueue, side, state->turnCount - delay, 1);
        }
    }
}

void UpdateUnitsFrame(BattleUnitManager*)
{
    if (IBattleFace* face = GetBattleFace()) {
        face->UpdateUnitLooks();
    }
}

// Gives an attack order to each active unit of the side that no player controls and that is not
// down to its leader. The fields of the unit are not touched here: the order goes through
// IssueBattleOrder.
void IssueDefaultOrders(int side)
{
    BattleUnitManager* m = GetBattleUnitManager();
    for (PooledNode* n = m->sideLists[side & 1].First(); n != nullptr; n = n->next) {
        CUnitFormation& u = *NodeUnit(n);
        if (!u.IsActive() || u.IsLeaderOnly() || (u.interfaceFlags & kUiPlayerControlled) != 0) {
            continue;
        }
        const bool targetGone = u.target != nullptr && u.target->GetKind() == kBtlObjUnit &&
                                !static_cast<CUnitFormation*>(u.target)->IsActive();
        int32_t targetId;
        if (u.target != nullptr && !targetGone) {
            // The order again, so that a unit not yet fighting follows its moving target.
            if (u.GetFoughtObject() != nullptr || u.target->GetKind() != kBtlObjUnit) {
                continue;
            }
            targetId = static_cast<CUnitFormation*>(u.target)->slot;
        } else {
            // The enemy camp is the fallback when no unit is in sight. Otherwise the smallest key
            // wins, and of two equally near enemies the first in the list is kept.
            targetId = kTargetFirstHeadquarters + (1 - side);
            int32_t best = INT32_MAX;
            for (PooledNode* t = u.targetsInSight.First(); t != nullptr; t = t->next) {
                if (t->object->GetKind() == kBtlObjUnit && t->key < best) {
                    best = t->key;
                    targetId = NodeUnit(t)->slot;
                }
            }
        }
        // The first value is a mask of the units addressed, the second the target: a unit's slot
        // or a camp's id. For slot 3 the mask is 8.
        const int32_t attack[2] = {int32_t(1u << u.slot), targetId};
        IssueBattleOrder(kOrderAiAttack, attack, 2, side, 0);
    }
}

// Adds up the unit's state in unsigned arithmetic, where overflow wraps in a defined way and
// negative coordinates have a fixed result. A position of (3, 5) adds 8. Fields added to or
// dropped from the sum change its value for the same battle.
uint32_t ComputeUnitChecksum(const CUnitFormation& u)
{
    auto sum = [](BattlePoint p) { return uint32_t(p.x) + uint32_t(p.y); };
    uint32_t c = 0;
    if (u.leaderSoldier != nullptr) {
        c += sum(u.leaderSoldier->previousPosition);
    }
    c += uint32_t(u.morale);
    c += sum(u.position);
    c += sum(u.previousPosition);
    c += sum(u.heading);
    c += sum(u.destination);
    c += uint32_t(u.wounded);
    c += uint32_t(u.troops);
    c += uint32_t(u.sight);
    c += uint32_t(u.withdrawalValue);
    // Without a soldiers array the loop does not run. Spare soldiers are left out, so where they
    // stand does not affect the sum.
    for (int i = 0; i < u.soldierCapacity && u.soldiers != nullptr; ++i) {
        const CUnitSoldier& s = u.soldiers[i];
        if ((s.flags & kSoldierSpare) != 0) {
            continue;
        }
        // Only the two lowest flag bits count. Bit 0 adds 1 and bit 1 adds 4, so a soldier with
        // both adds 5 besides his coordinates.
        c += (s.flags & 1u) + 2u * (s.flags & 2u) + sum(s.previousPosition) + sum(s.position);
    }
    return c;
}

// Sums the units found active in the fixed slots. Empty or inactive slots add nothing, and with no
// active unit the result is 0.
uint32_t ComputeUnitsChecksum()
{
    BattleUnitManager* m = GetBattleUnitManager();
    uint32_t c = 0;
    for (int slot = 0; slot < kBattleUnitSlots; ++slot) {
        if (const CUnitFormation* u = FindActiveBattleUnit(slot, m)) {
            c += ComputeUnitChecksum(*u);
        }
    }
    return c;
}
