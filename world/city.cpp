/*
 * Answers questions about one city and keeps its person lists, drawing on the shared tables of
 * districts, forces, houses, persons and command records. Ownership runs from city to district to
 * force, so a city without a district has no force, and each method settles what that means for
 * its result. Neighbours come from six adjacency slots, where a slot that yields no city is
 * skipped. The houses of a city lie in one run of the house table, starting at its index times
 * kHouseSlotsPerCity. Each person list is an array with a separate count, and the two must change
 * together.
 */
#include "world/city.h"

#include <algorithm>

#include "world/adjust_param.h"
#include "world/game_data.h"
#include "world/hisaku_ids.h"
#include "world/rules/city_distance.h"
#include "world/rules/person_status.h"
#include "world/rules/recruitment.h"
#include "world/sort.h"

// The name fills bytes 4 to 23 of the record: at most 19 bytes of text, then zeros to the end, so
// nothing of a longer old name remains. Null clears the name.
void CCity::SetName(const char* text)
{
    int i = 0;
    for (; i < 19 && text != nullptr && text[i] != '\0'; ++i) {
        m_record[4 + i] = uint8_t(text[i]);
    }
    for (; i < 20; ++i) {
        m_record[4 + i] = 0;
    }
}

// Returns what was really added, so the caller can keep the rest: with 999,500 troops in the city,
// 800 more adds 500.
int CCity::AddTroopsUpToCap(int n)
{
    const int added = std::min(n, 1'000'000 - GetTroops());
    SetTroops(GetTroops() + added);
    return added;
}

CDistrict* CCity::GetDistrict() const
{
    return ::GetDistrict(GetDistrictIndex());
}

int CCity::GetForceIndex() const
{
    const CDistrict* district = GetDistrict();
    return district == nullptr ? -1 : district->GetForceIndex();
}

CForce* CCity::GetForce() const
{
    return ::GetForce(GetForceIndex());
}

bool CCity::IsPlayerCity() const
{
    const CForce* force = GetForce();
    return force != nullptr && force->IsPlayer();
}

bool CCity::IsInPlayerRulerDistrict() const
{
    const CDistrict* district = GetDistrict();
    return district != nullptr && district->IsPlayerRulerDistrict();
}

// The range check keeps a city without a governor from matching a force whose ruler id is also -1.
bool CCity::IsGovernedByRuler() const
{
    const int governor = GetGovernorId();
    const CForce* force = GetForce();
    return governor >= 0 && governor <= 1499 && force != nullptr && force->GetRulerId() == governor;
}

bool CCity::IsAdjacentTo(int city) const
{
    for (int i = 0; i < 6; ++i) {
        if (GetAdjacentId(i) == city) {
            return true;
        }
    }
    return false;
}

// Force -1 switches the filter off. The array needs six places and gets a closing -1 if fewer than
// six cities match, so with all six the returned count is the one way to find the end. A null
// array just counts.
int CCity::GetAdjacentCities(int* out, int force) const
{
    int n = 0;
    for (int i = 0; i < 6; ++i) {
        const CCity* other = ::GetCity(GetAdjacentId(i));
        if (other == nullptr || (force != -1 && other->GetForceIndex() != force)) {
            continue;
        }
        if (out != nullptr) {
            out[n] = other->GetIndex();
        }
        ++n;
    }
    if (out != nullptr && n < 6) {
        out[n] = -1;
    }
    return n;
}

bool CCity::IsNeighborOfDistrict(int district) const
{
    for (int i = 0; i < 6; ++i) {
        const CCity* other = ::GetCity(GetAdjacentId(i));
        if (other != nullptr && other->GetDistrictIndex() == district) {
            return true;
        }
    }
    return false;
}

// Force -1 is no wildcard here, unlike in GetAdjacentCities: it matches a neighbour that has no
// owner.
bool CCity::IsNeighborOfForce(int force) const
{
    for (int i = 0; i < 6; ++i) {
        const CCity* other = ::GetCity(GetAdjacentId(i));
        if (other != nullptr && other->GetForceIndex() == force) {
            return true;
        }
    }
    return false;
}

// Writes no closing -1, so callers must use the returned count. The array needs up to six places.
int CCity::CollectHostileNeighbors(int* out, int exceptedCity) const
{
    const CForce* force = GetForce();
    if (force == nullptr) {
        return 0;
    }
    int n = 0;
    for (int i = 0; i < 6; ++i) {
        const CCity* other = ::GetCity(GetAdjacentId(i));
        if (other == nullptr || other->GetIndex() == exceptedCity) {
            continue;
        }
        if (force->IsHostileTo(other->GetForceIndex())) {
            if (out != nullptr) {
                out[n] = other->GetIndex();
            }
            ++n;
        }
    }
    return n;
}

// Looks around the target, not around this city, for others that could join in against it. Cities
// of the own force count, unless neither side has a force. Cities of another force need a running
// alliance and, unless anyAlly is set, a request addressed to the own force that names this very
// target.
int CCity::CollectSupportCities(int targetCity, bool anyAlly, int* out, int* count) const
{
    const CCity* target = ::GetCity(targetCity);
    const int own = GetForceIndex();
    int n = 0;
    if (target != nullptr) {
        for (int i = 0; i < 6; ++i) {
            const CCity* other = ::GetCity(target->GetAdjacentId(i));
            if (other == nullptr || other == this) {
                continue;
            }
            const int force = other->GetForceIndex();
            bool counts = false;
            if (force == own) {
                counts = force != -1;
            } else if (const CForce* f = ::GetForce(force); f != nullptr && own != -1) {
                counts = f->GetAllianceMonths(own) > 0 &&
                         (anyAlly || (f->GetRequestAddressee() == own && f->GetRequestTarget() == targetCity));
            }
            if (counts) {
                if (out != nullptr) {
                    out[n] = other->GetIndex();
                }
                ++n;
            }
        }
    }
    if (count != nullptr) {
        *count = n;
    }
    return n;
}

// The entries point into the person table and are not owned by the city, so emptying the lists
// deletes no one.
void CCity::ClearPersonLists()
{
    for (auto& list : *m_lists) {
        list.fill(nullptr);
    }
    m_counts.fill(0);
}

bool CCity::IsInPersonList(int list, int personId) const
{
    if (unsigned(list) > 3u) {
        return false;
    }
    for (int i = 0; i < m_counts[list]; ++i) {
        if ((*m_lists)[size_t(list)][size_t(i)]->GetId() == personId) {
            return true;
        }
    }
    return false;
}

bool CCity::IsInAnyPersonList(int personId) const
{
    for (int list = 0; list < 4; ++list) {
        if (IsInPersonList(list, personId)) {
            return true;
        }
    }
    return false;
}

// Keeps a person in at most one of the four lists, so moving someone takes RemovePerson first. A
// full list drops the newcomer silently. The null written after the last entry means a list needs
// one place more than kCityListCapacity.
void CCity::AddPerson(int list, int personId)
{
    CPerson* person = ::GetPerson(personId);
    if (person == nullptr || unsigned(list) > 3u || IsInAnyPersonList(personId)) {
        return;
    }
    if (m_counts[list] >= kCityListCapacity) {
        return;
    }
    (*m_lists)[size_t(list)][size_t(m_counts[list]++)] = person;
    (*m_lists)[size_t(list)][size_t(m_counts[list])] = nullptr;
}

void CCity::RemovePerson(int list, int personId)
{
    if (unsigned(list) > 3u) {
        return;
    }
    auto& entries = (*m_lists)[size_t(list)];
    for (int i = 0; i < m_counts[list]; ++i) {
        if (entries[i]->GetId() != personId) {
            continue;
        }
        // Closes the gap by shifting, which keeps the order of the rest: A, B, C without B becomes
        // A, C, null.
        for (int j = i; j + 1 < m_counts[list]; ++j) {
            entries[j] = entries[j + 1];
        }
        --m_counts[list];
        entries[m_counts[list]] = nullptr;
        return;
    }
}

// Kind 0 is gold and kind 1 food; other kinds have a rate of 0. A city of type 2 earns half as
// much again in gold, and type 1 in food. With a rate of 100, 8 slots and a divisor of 10, the
// result is 100 * 10 * 80 / 10 / 10 = 800, or 1200 with the factor of 15.
int CCity::GetBaseIncome(int kind) const
{
    if (GetDistrict() == nullptr) {
        return 0;
    }
    const int rate = kind == 0 ? GetAdjustParamValue(2) : (kind == 1 ? GetAdjustParamValue(3) : 0);
    int divisor = GetAdjustParamValue(285);
    if (divisor == 0) {
        divisor = 1;
    }
    const int slots10 = GetHouseSlotCount() * 10;
    const int type = GetCityType();
    const int factor = (kind == 0 && type == 2) || (kind == 1 && type == 1) ? 15 : 10;
    return rate * factor * slots10 / divisor / 10;
}

int CCity::GetIncome(int kind) const
{
    if (GetDistrict() == nullptr) {
        return 0;
    }
    int income = GetBaseIncome(kind);
    for (int s = 0; s < GetHouseSlotCount(); ++s) {
        const CHouse* house = ::GetHouse(GetIndex() * kHouseSlotsPerCity + s);
        if (house == nullptr) {
            continue;
        }
        const int y = house->GetYield(kind, nullptr);
        if (y > 0) {
            income += y;
        }
    }
    // Houses without a running action are added by a flat rate. Passing false keeps this query
    // from writing to the result table.
    return income + CalcIdleFacilityYield(kind, false);
}

int CCity::GetExpense(int kind) const
{
    if (kind == 0) {
        int total = 0;
        for (int i = 0; i < m_counts[kCityListServing]; ++i) {
            int salary = 0;
            (*m_lists)[kCityListServing][size_t(i)]->GetSalary(&salary);
            total += salary;
        }
        return total;
    }
    if (kind == 1) {
        return CalcFoodUpkeep(false, GetTroops() + GetWounded(), GetForceIndex(), 0);
    }
    return 0;
}

// A city without a district has no room for gold or food, but its troop room still counts, because
// troops are held by the city itself.
int CCity::GetResourceRoom(int kind) const
{
    const CDistrict* district = GetDistrict();
    const CForce* force = GetForce();
    switch (kind) {
    case 0:
        return district == nullptr ? 0 : kResourceCap - district->GetGold();
    case 1:
        return district == nullptr ? 0 : kResourceCap - district->GetFood();
    case 2:
        return 1'000'000 - GetTroops();
    case 3:
        return force == nullptr ? 0 : 9999 - force->GetFameBase();
    default:
        return 0;
    }
}

// Pays the force's rate for each finished house of this kind that has no action running. With
// recordResults it also overwrites the result entry of each such house, found under the same slot
// number, although the method is const.
int CCity::CalcIdleFacilityYield(int kind, bool recordResults) const
{
    const CForce* force = GetForce();
    if (force == nullptr || unsigned(kind) > 2u) {
        return 0;
    }
    int rates[3];
    force->GetFacilityRates(&rates[0], &rates[1], &rates[2]);
    // The third rate is scaled by the city's troop stage: 300 at 80 percent gives 240.
    rates[2] = rates[2] * GetTroopStagePercent() / 100;
    const int rate = rates[kind];
    int count = 0;
    for (int s = 0; s < GetHouseSlotCount(); ++s) {
        const int slot = GetIndex() * kHouseSlotsPerCity + s;
        const CHouse* house = ::GetHouse(slot);
        if (house == nullptr || house->IsEmpty() || house->GetKind() != kind || house->GetState() == 0 ||
            house->HasRunningAction()) {
            continue;
        }
        ++count;
        if (recordResults) {
            CResult* result = GetResultTable()->GetResult(slot);
            if (result != nullptr) {
                result->SetDesign(house->GetDesignIndex());
                result->ClearOutcome();
                result->SetValue(rate);
                result->SetSecondValue(-1);
            }
        }
    }
    return rate * count;
}

int CCity::GetResearchCost(int technology) const
{
    const CForce* force = GetForce();
    const int level = force != nullptr && unsigned(technology) <= 34u ? force->GetTechnologyLevel(technology) : 0;
    return CalcResearchCost(level);
}

// The price grows with the square of the next level, less a discount from two facilities. With
// parameter 300 at 100 and level 2 the base is 900. Facility levels 3 and 2 exceed the starting
// sum of 2 by 3, so with parameter 400 at 500 the discount is 500 * 3 * 900 / 10000 = 135, leaving
// 765.
int CCity::CalcResearchCost(int level) const
{
    const int base = GetAdjustParamValue(300) * (level + 1) * (level + 1);
    // The two best research facilities: highest design first, ties by the lower slot.
    int best[2] = {-1, -1};
    // Starting both at level 1 makes a missing facility count like a level 1 one, so neither earns
    // a discount.
    int bestLevel[2] = {1, 1};
    for (int s = 0; s < GetHouseSlotCount(); ++s) {
        const CHouse* house = ::GetHouse(GetIndex() * kHouseSlotsPerCity + s);
        if (house == nullptr || house->IsEmpty() || house->GetKind() != 5) {
            continue;
        }
        const int design = house->GetDesignIndex();
        // Ranking goes by design while the discount uses the level, so a higher design displaces a
        // lower one even if its level is smaller. The former best moves down to second place.
        if (design > best[0]) {
            best[1] = best[0];
            bestLevel[1] = bestLevel[0];
            best[0] = design;
            bestLevel[0] = house->GetLevel();
        } else if (design > best[1]) {
            best[1] = design;
            bestLevel[1] = house->GetLevel();
        }
    }
    const int sum = bestLevel[0] + bestLevel[1];
    return base - GetAdjustParamValue(400) * (sum - 2) * base / 10000;
}

int CCity::GetResearchMonths(int technology) const
{
    const CForce* force = GetForce();
    if (force == nullptr) {
        return 0;
    }
    return force->GetResearchMonths(technology) - (GetCityType() == 3 ? GetAdjustParamValue(369) : 0);
}

// A negative value means the city has no such gate or pass, so it is skipped and not repaired into
// being. The lower limit of 0 keeps a negative n from turning a ruined gate into a missing one.
int CCity::RepairDefenses(int n)
{
    for (int g = 0; g < 3; ++g) {
        if (GetGateDefense(g) >= 0) {
            SetGateDefense(g, ClampRange(GetGateDefense(g) + n, 0, 800));
        }
    }
    if (GetPassDefense() >= 0) {
        SetPassDefense(ClampRange(GetPassDefense() + n, 0, 1200));
    }
    return GetPassDefense();
}

// Percentage over the gates and pass that exist: gates at 800 and 0 without a pass give 800 * 100
// / 1600 = 50. The result is -1 with nothing to defend, 0 when everything is down, and at least 1
// while any defence is left, even where the division gives 0.
int CCity::GetDefenseRate() const
{
    int gates = 0;
    int total = 0;
    for (int g = 0; g < 3; ++g) {
        if (GetGateDefense(g) >= 0) {
            ++gates;
            total += GetGateDefense(g);
        }
    }
    const bool pass = GetPassDefense() >= 0;
    if (gates == 0 && !pass) {
        return -1;
    }
    if (pass) {
        total += GetPassDefense();
    }
    if (total <= 0) {
        return 0;
    }
    int maximum = 800 * gates + (pass ? 1200 : 0);
    if (maximum == 0) {
        maximum = 1;
    }
    return std::max(total * 100 / maximum, 1);
}

// Counts troops that transports are bringing here as if they had arrived. Each call walks all 1300
// command records, so avoid it in inner loops.
int CCity::GetStrength() const
{
    int strength = GetTroops() + GetWounded();
    for (int r = 0; r < kActionUnitCount; ++r) {
        const CActionUnit* unit = ::GetActionUnit(r);
        if (unit->GetType() == kActionTransport && unit->GetTarget() == GetIndex()) {
            strength += unit->GetAmount(0);
        }
    }
    return strength;
}

void CCity::GetSiegeWeapons(int* rams, int* catapults) const
{
    int r = GetRams();
    int c = GetCatapults();
    for (int i = 0; i < kActionUnitCount; ++i) {
        const CActionUnit* unit = ::GetActionUnit(i);
        if (unit->GetType() == kActionTransport && unit->GetTarget() == GetIndex()) {
            r += unit->GetAmount(1);
            c += unit->GetAmount(2);
        }
    }
    if (rams != nullptr) {
        *rams = r;
    }
    if (catapults != nullptr) {
        *catapults = c;
    }
}

// Neighbours with a strength of 0 are not chosen, and on a tie the earlier adjacency slot wins.
// Without a result the function returns 0 and leaves outCity unwritten, so callers should preset
// it.
int CCity::FindStrongestHostileNeighbor(int* outCity, int exceptedCity) const
{
    int cities[6];
    const int n = CollectHostileNeighbors(cities, exceptedCity);
    int best = 0;
    int bestCity = -1;
    for (int i = 0; i < n; ++i) {
        const int strength = ::GetCity(cities[i])->GetStrength();
        if (strength > best) {
            best = strength;
            bestCity = cities[i];
        }
    }
    if (bestCity != -1 && outCity != nullptr) {
        *outCity = bestCity;
    }
    return bestCity == -1 ? 0 : best;
}

// The first flag needs a hostile neighbour. The second is also set by a neighbour without a force,
// or by one whose alliance and ceasefire both have no more than parameter 485 months to run. With
// that at 3, an alliance of 2 and no ceasefire counts, but a ceasefire of 5 does not. Without a
// district both are 0.
void CCity::GetFrontLineState(int* frontLine, int* effectiveFrontLine) const
{
    int front = 0;
    int effective = 0;
    const CForce* own = GetForce();
    if (GetDistrict() != nullptr) {
        bool hostile = false;
        bool ending = false;
        for (int i = 0; i < 6; ++i) {
            const CCity* other = ::GetCity(GetAdjacentId(i));
            if (other == nullptr) {
                continue;
            }
            const CForce* force = other->GetForce();
            if (force == nullptr) {
                ending = true;
                continue;
            }
            if (force == own) {
                continue;
            }
            // The null test must come first: it sends a city without a force into this branch, so
            // the one below can use own freely.
            if (own == nullptr || own->IsHostileTo(force->GetIndex())) {
                hostile = true;
            } else if (force->GetAllianceMonths(own->GetIndex()) <= GetAdjustParamValue(485) &&
                       force->GetCeasefireMonths(own->GetIndex()) <= GetAdjustParamValue(485)) {
                ending = true;
            }
        }
        if (hostile) {
            front = 1;
            effective = 1;
        } else if (ending) {
            effective = 1;
        }
    }
    if (frontLine != nullptr) {
        *frontLine = front;
    }
    if (effectiveFrontLine != nullptr) {
        *effectiveFrontLine = effective;
    }
}

int CCity::CountFacilities(bool finishedOnly) const
{
    int n = 0;
    for (int s = 0; s < GetHouseSlotCount(); ++s) {
        const CHouse* house = ::GetHouse(GetIndex() * kHouseSlotsPerCity + s);
        if (house != nullptr && !house->IsEmpty() && (!finishedOnly || house->GetState() != 0)) {
            ++n;
        }
    }
    return n;
}

// The filters add up. The skill number is read from the low six bits of the source's record, so it
// lies between 0 and 63 and cannot collide with -1, which means no skill filter. With a skill
// asked for, a house without a posted officer does not count.
int CCity::CountFacilitiesOfKind(int kind, bool finishedOnly, bool busyOnly, const CObject* skillSource) const
{
    const int skill = skillSource == nullptr ? -1 : int(GetBits(ReadLE32(skillSource->GetRecord()), 0, 6));
    int n = 0;
    for (int s = 0; s < GetHouseSlotCount(); ++s) {
        const CHouse* house = ::GetHouse(GetIndex() * kHouseSlotsPerCity + s);
        if (house == nullptr || house->IsEmpty() || house->GetKind() != kind) {
            continue;
        }
        if ((finishedOnly && house->GetState() == 0) || (busyOnly && !house->HasRunningAction())) {
            continue;
        }
        if (skill != -1) {
            const CPerson* officer = house->GetPostedPerson();
            if (officer == nullptr || !officer->HasSkill(skill)) {
                continue;
            }
        }
        ++n;
    }
    return n;
}

bool CCity::HasEmptyFacilitySlot() const
{
    for (int s = 0; s < GetHouseSlotCount(); ++s) {
        const CHouse* house = ::GetHouse(GetIndex() * kHouseSlotsPerCity + s);
        if (house != nullptr && house->IsEmpty()) {
            return true;
        }
    }
    return false;
}

bool CCity::HasBusyKind4Facility() const
{
    for (int s = 0; s < GetHouseSlotCount(); ++s) {
        const CHouse* house = ::GetHouse(GetIndex() * kHouseSlotsPerCity + s);
        if (house != nullptr && !house->IsEmpty() && house->GetKind() == 4 && house->HasRunningAction()) {
            return true;
        }
    }
    return false;
}

// Asks for a running action or state 1 exactly, which is narrower than the nonzero state that
// CountFacilities accepts as finished.
bool CCity::HasTopLevelFacilityOfKind(int kind) const
{
    for (int s = 0; s < GetHouseSlotCount(); ++s) {
        const CHouse* house = ::GetHouse(GetIndex() * kHouseSlotsPerCity + s);
        if (house != nullptr && !house->IsEmpty() && house->IsMaxLevel() && house->GetKind() == kind &&
            (house->HasRunningAction() || house->GetState() == 1)) {
            return true;
        }
    }
    return false;
}

void CCity::RefreshGovernor()
{
    if (GetDistrict() != nullptr) {
        RefreshCityGovernor(GetIndex());
    }
}

void CCity::RefreshHopTable()
{
    ComputeCityHops(GetIndex(), m_ownHops.data(), 0);
}

// Behind the front anyone may go. On the front line two available persons are needed, so that one
// is left after the other departs. The wider second flag of GetFrontLineState plays no part.
bool CCity::CanSpareOfficer() const
{
    int front = 0;
    GetFrontLineState(&front, nullptr);
    if (front == 0) {
        return true;
    }
    int available = 0;
    CollectCityAvailablePersons(GetIndex(), nullptr, &available, 0, 0);
    return available > 1;
}

// Adds up the command limits of the last four officers after the sort, so the sort order decides
// who counts. Limits of 8000, 7000, 5000 and 4000 make 24,000, but with 20,000 troops in the city
// the answer is 20,000.
int CCity::GetFieldableTroops() const
{
    const int count = m_counts[kCityListServing];
    std::array<int, kCityListCapacity> ids{};
    for (int i = 0; i < count; ++i) {
        ids[size_t(i)] = (*m_lists)[kCityListServing][size_t(i)]->GetId();
    }
    const int keys[2] = {kPersonKeyMaxCommandTroops, kPersonKeyId};
    const int orders[2] = {1, 0};
    SortPersonIds(count, ids.data(), keys, orders, 2, -1, nullptr);
    long long total = 0;
    // With fewer than four officers the start is held at 0 and all of them count.
    for (int i = std::max(count - 4, 0); i < count; ++i) {
        total += std::max(::GetPerson(ids[size_t(i)])->GetMaxCommandTroops(), 0);
    }
    return int(std::min<long long>(total, GetTroops()));
}

// Returns 0 if no transport is possible and 1 once limits were worked out, which may themselves be
// 0. A null target leaves the outputs unwritten, while a route of no turns sets them to 0. Without
// a leader the led amount is 0, and so is the troop limit.
int CCity::CalcTransportLimits(const CCity* target, const CPerson* leader, int* troops, int* rams, int* catapults) const
{
    if (target == nullptr) {
        return 0;
    }
    const int turns = GetTransportTurns(target->GetIndex(), GetIndex());
    auto put = [&](int t, int r, int c) {
        if (troops != nullptr) {
            *troops = t;
        }
        if (rams != nullptr) {
            *rams = r;
        }
        if (catapults != nullptr) {
            *catapults = c;
        }
    };
    if (turns <= 0) {
        put(0, 0, 0);
        return 0;
    }
    const long long base = leader != nullptr ? GetAdjustParamValue(438) : 0;
    const long long command = leader != nullptr ? std::max(leader->GetMaxCommandTroops(), 0) : 0;
    const long long room = 1'000'000 - target->GetTroops();
    const long long led = base + command * GetAdjustParamValue(378);
    const CForce* force = GetForce();
    long long t;
    // A strengthened hisaku 4 lifts the food limit; the troops at hand, the target's room and the
    // leader's limit still apply.
    if (force != nullptr && force->HasStrengthenedHisaku(4)) {
        t = std::min({(long long)GetTroops(), room, led});
    } else {
        const long long upkeep = GetFoodUpkeepRate(GetForceIndex(), 0, 1);
        if (upkeep <= 0) {
            t = 0;
        } else {
            const CDistrict* district = GetDistrict();
            const long long food = district == nullptr ? 0 : district->GetFood();
            // The food must last for the whole trip: 30,000 food at an upkeep rate of 50 over 4
            // turns feeds 30,000 * 100 / 200 = 15,000 troops. The smallest of the four limits
            // wins.
            t = std::min({food * 100 / std::max(upkeep * turns, 1LL), led, (long long)GetTroops(), room});
        }
    }
    put(int(std::max(t, 0LL)), std::min(GetRams(), 500 - target->GetRams()),
        std::min(GetCatapults(), 500 - target->GetCatapults()));
    return 1;
}

// True if a hostile neighbour has kHisakuStronghold active and a finished kind 4 house with an
// action running. For a city without a force, any neighbouring force counts as hostile.
bool CCity::HasHostileHisakuFacilityNearby() const
{
    const CForce* own = GetForce();
    for (int i = 0; i < 6; ++i) {
        const CCity* other = ::GetCity(GetAdjacentId(i));
        if (other == nullptr) {
            continue;
        }
        const CForce* force = other->GetForce();
        if (force == nullptr || force == own || force->GetActiveHisaku() != kHisakuStronghold) {
            continue;
        }
        if (own != nullptr && !own->IsHostileTo(force->GetIndex())) {
            continue;
        }
        for (int s = 0; s < other->GetHouseSlotCount(); ++s) {
            const CHouse* house = ::GetHouse(other->GetIndex() * kHouseSlotsPerCity + s);
            if (house != nullptr && !house->IsEmpty() && house->GetKind() == 4 && house->GetState() != 0 &&
                house->HasRunningAction()) {
                return true;
            }
        }
    }
    return false;
}
