/*
 * Holds rules shared by the commands: prices and durations, cancelling a running action, choosing
 * attack targets, sight and recovery of the wounded. Most numbers come from the adjustable
 * parameters through P, so the formulas fix only the shape of a rule. The collecting functions
 * write into a caller's array, which needs room for kCityCount entries, and all but the sight rule
 * return how many they wrote. Cancelling is the one operation that changes the game state; the
 * others only compute.
 */
#include "world/command_rules.h"

#include <algorithm>
#include <array>

#include "world/adjust_param.h"
#include "world/game_data.h"
#include "world/rule_notice.h"

namespace {

int P(int index)
{
    return GetAdjustParamValue(index);
}

// A city without a valid owner counts as a target for anyone. If the owner is valid but the asking
// force does not exist, the answer is false. The city itself must not be null.
bool IsHostileOrOwnerless(const CCity* city, int force)
{
    const CForce* owner = city->GetForce();
    if (owner == nullptr || !owner->IsValid()) {
        return true;
    }
    const CForce* f = GetForce(force);
    return f != nullptr && f->IsHostileTo(owner->GetIndex());
}

} // namespace

void GetSiegeWeaponCosts(int level, int* ramCost, int* catapultCost)
{
    // Each level takes 15 points off a price that starts at 115 percent: with a parameter of 100,
    // level 0 costs 115, level 1 costs 100 and level 3 costs 70. Multiplying before dividing by 20
    // keeps the fraction until the end. From level 8 on the factor is negative, so levels must
    // stay below that.
    const int k = 23 - 3 * level;
    if (ramCost != nullptr) {
        *ramCost = k * P(305) / 20;
    }
    if (catapultCost != nullptr) {
        *catapultCost = k * P(306) / 20;
    }
}

void GetSiegeWeaponMonths(int* ramMonths, int* catapultMonths, int personId)
{
    // Reaching the threshold exactly is enough, and the single month saved applies to both
    // weapons.
    const int s = GetDesignAbility(GetPerson(personId), GetHouseDesign(15)) >= P(309) ? 1 : 0;
    if (ramMonths != nullptr) {
        *ramMonths = P(307) - s;
    }
    if (catapultMonths != nullptr) {
        *catapultMonths = P(308) - s;
    }
}

// Undoes a running action in a fixed order: notice, refund, members, release. A free or unknown
// unit is ignored, so cancelling twice does not refund twice. A nonzero quiet suppresses only the
// notice. Without a district there is neither notice nor refund, but the members are still moved
// and the unit released.
void CancelActionUnit(int commandIndex, int quiet)
{
    CActionUnit* unit = GetActionUnit(commandIndex);
    if (unit == nullptr || unit->IsFree()) {
        return;
    }
    const int cityIndex = unit->GetCityIndex();
    CCity* city = GetCity(cityIndex);
    CDistrict* district = GetDistrict(unit->GetDistrictIndex());
    const int type = unit->GetType();
    const int target = unit->GetTarget();
    if (district != nullptr) {
        const CForce* force = district->GetForce();
        if (quiet == 0 && force != nullptr && force->IsPlayer()) {
            if (type == 3) {
                // Rams win when both amounts are positive; with neither, no notice appears.
                const char* what = unit->GetAmount(1) > 0 ? "衝車" : (unit->GetAmount(2) > 0 ? "投石" : nullptr);
                if (what != nullptr) {
                    ShowRuleNotice(5038, {city}, {}, what);
                }
            } else if (type == kActionHisakuDevelopment) {
                ShowRuleNotice(5039, {city, GetGameData()->GetHisaku(target)});
            } else if (type == kActionResearch) {
                ShowRuleNotice(5040, {city, GetGameData()->GetTechnology(target)});
            }
        }
        if (type == 3) {
            int ram = 0;
            int catapult = 0;
            const CPerson* first = unit->GetFirstMember();
            const CHouse* house = first == nullptr ? nullptr : GetHouse(first->GetWorkHouseIndex());
            // The refund is worked out again from the present level of the first member's
            // workplace, not read from a stored price. No member or no house counts as level 0,
            // the dearest rate.
            GetSiegeWeaponCosts(house == nullptr ? 0 : house->GetLevel(), &ram, &catapult);
            if (target == 3) {
                district->AddGold(ram);
            } else if (target == 4) {
                district->AddGold(catapult);
            }
        } else if (type == kActionHisakuDevelopment) {
            // The floor of 0 keeps a negative cost from taking gold away in a refund.
            district->AddGold(std::max(GetHisakuCost(target), 0));
        } else if (type == kActionResearch) {
            if (city != nullptr) {
                district->AddGold(std::max(city->GetResearchCost(target), 0));
            }
        } else if ((type == kActionTransport || type == kActionReturn) && city != nullptr) {
            // The cargo goes back into the city's stock, where the setters cap it: troops above
            // one million are not kept.
            city->AddTroops(std::max(unit->GetAmount(0), 0));
            city->AddRams(std::max(unit->GetAmount(1), 0));
            city->AddCatapults(std::max(unit->GetAmount(2), 0));
        }
    }
    for (int s = 0; s < 5; ++s) {
        // Member slots may have gaps, so all five are checked instead of stopping at the first
        // empty one.
        if (CPerson* member = unit->GetMember(s); member != nullptr) {
            member->SetLocation(cityIndex < 0 ? -1 : ClampRange(cityIndex, 0, 2304));
        }
    }
    // Must stay last, since the amounts and members above are read from the unit.
    unit->Release();
}

// Lists, in ascending order, the adjacent hostile or ownerless cities that no army of the same
// force is already heading for. If city 5 borders hostile 4, 6 and 9 and an army marches on 6, the
// result is 4 and 9. An unknown or ownerless city yields 0.
int CollectAttackableCities(int cityIndex, int* out)
{
    const CCity* city = GetCity(cityIndex);
    const int force = city == nullptr ? -1 : city->GetForceIndex();
    if (force == -1) {
        return 0;
    }
    std::array<bool, kCityCount> targeted{};
    for (int a = 0; a < kGunzeiCount; ++a) {
        const CGunzei* army = GetGunzei(a);
        // The unsigned comparison also drops a target of -1, which would otherwise index before
        // the array.
        if (!army->IsFree() && army->GetForceIndex() == force && unsigned(army->GetTargetCityIndex()) < 40u) {
            targeted[size_t(army->GetTargetCityIndex())] = true;
        }
    }
    int n = 0;
    for (int c = 0; c < kCityCount; ++c) {
        const CCity* other = GetCity(c);
        if (c == cityIndex || targeted[size_t(c)] || !city->IsAdjacentTo(c) || !IsHostileOrOwnerless(other, force)) {
            continue;
        }
        out[n++] = c;
    }
    return n;
}

int CollectForceAttackTargets(int force, int* out)
{
    const CForce* f = GetForce(force);
    if (f == nullptr || !f->IsValid()) {
        return 0;
    }
    std::array<int, kCityCount> cities{};
    const int count = f->CollectCities(cities.data());
    std::array<bool, kCityCount> seen{};
    int n = 0;
    for (int i = 0; i < count; ++i) {
        std::array<int, kCityCount> targets{};
        const int m = CollectAttackableCities(cities[size_t(i)], targets.data());
        for (int j = 0; j < m; ++j) {
            // Two own cities can border the same enemy. Lists of 3, 8 and then 8, 2 give 3, 8, 2:
            // order of discovery, not sorted. Without this check the output could outgrow
            // kCityCount entries.
            if (!seen[size_t(targets[size_t(j)])]) {
                seen[size_t(targets[size_t(j)])] = true;
                out[n++] = targets[size_t(j)];
            }
        }
    }
    return n;
}

// The given city only selects the force and is left out of the result; armies of that force count
// wherever they set out from. Whether a target is hostile is not tested.
int CollectArmyTargetCities(int cityIndex, int* out)
{
    const CCity* city = GetCity(cityIndex);
    const int force = city == nullptr ? -1 : city->GetForceIndex();
    if (force == -1) {
        return 0;
    }
    std::array<bool, kCityCount> seen{};
    int n = 0;
    for (int a = 0; a < kGunzeiCount; ++a) {
        const CGunzei* army = GetGunzei(a);
        const int t = army->GetTargetCityIndex();
        if (!army->IsFree() && army->GetForceIndex() == force && unsigned(t) < 40u && t != cityIndex &&
            !seen[size_t(t)]) {
            seen[size_t(t)] = true;
            out[n++] = t;
        }
    }
    return n;
}

void CollectWatchedCities(int district, int* flags)
{
    for (int c = 0; c < kCityCount; ++c) {
        // Cleared before the district is looked up, so an unknown district leaves a valid, empty
        // result.
        flags[c] = 0;
    }
    const CDistrict* d = GetDistrict(district);
    if (d == nullptr) {
        return;
    }
    for (int i = 0; i < d->GetCityCount(); ++i) {
        const CCity* city = d->GetCities()[i];
        flags[city->GetIndex()] = 1;
        bool watcher = false;
        for (int k = 0; k < city->GetPersonCount(kCityListServing); ++k) {
            // One serving officer with the skill is enough; more of them do not extend the sight
            // beyond the adjacent cities.
            watcher = watcher || city->GetPersonList(kCityListServing)[k]->HasSkill(6);
        }
        if (watcher) {
            for (int s = 0; s < 6; ++s) {
                const int next = city->GetAdjacentId(s);
                if (unsigned(next) < 40u) {
                    flags[next] = 1;
                }
            }
        }
    }
}

// Takes the larger of a percentage of the wounded and a flat minimum, then adds bonuses for
// technology and skilled staff. With 3000 wounded, 10 percent, a minimum of 100 and bonuses of 40
// percent, 300 becomes 420. With 50 wounded the minimum gives 140, cut back to 50.
int CalcWoundedRecovery(int cityIndex)
{
    const CCity* city = GetCity(cityIndex);
    if (city == nullptr) {
        return 0;
    }
    const int w = city->GetWounded();
    int k = 0;
    for (int s = 0; s < city->GetHouseSlotCount(); ++s) {
        const CHouse* house = GetHouse(cityIndex * kHouseSlotsPerCity + s);
        const CPerson* staff = house == nullptr ? nullptr : house->GetPostedPerson();
        // Counts houses, not people: each house of kind 2 adds one step if its posted person has
        // the skill.
        if (house != nullptr && house->GetKind() == 2 && staff != nullptr && staff->HasSkill(3)) {
            ++k;
        }
    }
    const CForce* force = city->GetForce();
    const int h = force == nullptr ? 0 : force->GetTechnologyLevel(11);
    // Widened to 64 bits so that a large number of wounded times the percentages cannot overflow.
    const long long base = std::max(P(21) * static_cast<long long>(w) / 100, static_cast<long long>(P(20)));
    const long long recovery = base * (P(323) * h + P(319) * k + 100) / 100;
    return int(std::min<long long>(recovery, w));
}

int CalcLevelCost(int level)
{
    // Grows with the square of the next level: levels 0, 1 and 2 cost 1, 4 and 9 times the
    // parameter.
    return (level + 1) * (level + 1) * P(300);
}
