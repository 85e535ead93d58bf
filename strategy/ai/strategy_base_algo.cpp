/*
 * Supplies what the decision classes share: gates that tell whether a corps may act this month,
 * resource tests, facility and officer queries, and the tests of how far the story still holds.
 * RunForDistrict stores the corps and the screen before it calls the derived class's Run, and the
 * member gates then read that corps. Gates answer 1 or 0, and those that need a corps or a force
 * answer 0 without one. The free functions keep no state of their own and read the current world
 * at each call.
 */
#include "strategy/ai/strategy_base_algo.h"

#include <algorithm>
#include <array>

#include "strategy/ai/hisaku_moves.h"
#include "strategy/commands/hisaku_use.h"
#include "world/action_unit.h"
#include "world/adjust_param.h"
#include "world/city.h"
#include "world/district.h"
#include "world/force.h"
#include "world/game_data.h"
#include "world/house.h"
#include "world/person.h"
#include "world/record_bits.h"
#include "world/reference_tables.h"
#include "world/rules/city_distance.h"
#include "world/rules/negotiation.h"
#include "world/rules/person_status.h"
#include "world/rules/recruitment.h"
#include "world/world_links.h"

namespace {

int P(int n)
{
    return GetAdjustParamValue(n);
}

int Elapsed()
{
    return GetGameData()->GetElapsedMonths();
}

bool IsValidForce(int f)
{
    const CForce* force = ::GetForce(f);
    return force != nullptr && force->IsValid();
}

int CountValidForces()
{
    int n = 0;
    for (int f = 0; f < kForceCount; ++f) {
        n += IsValidForce(f) ? 1 : 0;
    }
    return n;
}

// The month test both gates share: (force + seed + elapsed months) mod n, never negative.
int MonthSlot(const CForce* force, int n)
{
    // The force number shifts the slot, so forces take their turns in different months. With force
    // 4, seed 7, 3 elapsed months and n = 3 the sum is 14 and the slot 2; a month later it is 0.
    // The unsigned sum keeps a negative seed from giving a negative remainder.
    const uint32_t sum = uint32_t(force->GetIndex()) + uint32_t(GetGameData()->GetGameSeed()) + uint32_t(Elapsed());
    return int(sum % uint32_t(n));
}

bool IsRulerPerson(int id)
{
    const CPerson* p = GetPerson(id);
    // A person who does not exist or is no longer serving counts as no ruler, so a story test on
    // him reads his loss as a break with the story.
    return p != nullptr && p->IsServing() && p->IsRuler();
}

bool IsInForce(int id, int force)
{
    const CPerson* p = GetPerson(id);
    return p != nullptr && p->GetForceIndex() == force;
}

bool IsPlayerForceValid(int f)
{
    const CForce* force = ::GetForce(f);
    return force != nullptr && force->IsValid() && force->IsPlayer();
}

bool EmperorCityNotOf(int force)
{
    const CCity* city = GetCity(GetEmperorCityIndex());
    // Without an emperor's city the answer is false, so its absence alone does not open the
    // storyline.
    return city != nullptr && city->GetForceIndex() != force;
}

} // namespace

int GetDifficulty()
{
    return int(GetGameData()->Game().Bits(0, 16, 3));
}

int GetScenarioMode()
{
    return int(GetGameData()->Game().Bits(1, 6, 2));
}

int CStrategyBaseAlgo::SetManager(CStrategyAlgoManager* manager)
{
    // A null manager is refused and the earlier one kept, so a decision once bound never loses its
    // manager.
    if (manager == nullptr) {
        return 0;
    }
    m_manager = manager;
    return 1;
}

int CStrategyBaseAlgo::RunForDistrict(CDistrict* district, MainScreenHolder* screen)
{
    // Both must be set before Run, because the gates it calls take no corps argument. They stay
    // set afterwards, so GetDistrict keeps naming the last corps decided.
    m_district = district;
    m_screen = screen;
    return Run(screen);
}

CForce* CStrategyBaseAlgo::GetForce() const
{
    return m_district == nullptr ? nullptr : m_district->GetForce();
}

bool CStrategyBaseAlgo::IsPlayerCorps() const
{
    return m_district != nullptr && m_district->IsPlayerDistrict();
}

int CStrategyBaseAlgo::HasElapsedScaledMonths(int months) const
{
    // Higher difficulty shortens the wait: 12 months at difficulty 2 become 12 / 3 = 4. The
    // division rounds down, so 7 months at difficulty 1 become 3. The lower bound of 1 keeps the
    // divisor from being zero.
    const int divisor = std::max(1, GetDifficulty() + 1);
    return Elapsed() >= months / divisor ? 1 : 0;
}

int CStrategyBaseAlgo::IsActiveMonthByDifficulty() const
{
    const CForce* force = GetForce();
    if (force == nullptr) {
        return 0;
    }
    // The player forces are looked at first and in index order, so their rulers can settle the
    // answer before the corps or the date is considered. A player force whose ruler cannot be
    // found stops the search with 0.
    for (int f = 0; f < kForceCount; ++f) {
        if (!IsPlayerForceValid(f)) {
            continue;
        }
        const CPerson* ruler = GetPerson(::GetForce(f)->GetRulerId());
        if (ruler == nullptr) {
            return 0;
        }
        if (ruler->GetRankIndex() <= 2) {
            return 1; // a player ruler of low rank: the computer acts every month
        }
    }
    if (IsPlayerCorps() || Elapsed() == 0) {
        return 1;
    }
    // The slot runs from 0 to 2: difficulty 0 acts in one month of three, 1 in two of three, and 2
    // or more in every month.
    return GetDifficulty() >= MonthSlot(force, 3) ? 1 : 0;
}

int CStrategyBaseAlgo::IsActiveMonthByRulerGrade() const
{
    const CForce* force = GetForce();
    if (force == nullptr) {
        return 0;
    }
    // With two forces or fewer left, for a player's corps and in the opening month, the ruler's
    // grade is not asked.
    if (CountValidForces() <= 2 || IsPlayerCorps() || Elapsed() == 0) {
        return 1;
    }
    // The slot runs from 0 to 3, so a ruler of grade 0 lets the corps act in one month of four,
    // grade 1 in two, and grade 3 in every month.
    return GetForceRulerGrade(force->GetIndex()) >= MonthSlot(force, 4) ? 1 : 0;
}

int CStrategyBaseAlgo::MatchesSortiePolicy(int allowZero) const
{
    if (m_district == nullptr) {
        return 0;
    }
    const int policy = m_district->GetAttackPolicy();
    // Policy 1 always matches; policy 0 matches only if the caller allows it, and any other value
    // never does.
    return policy == 1 || (allowZero != 0 && policy == 0) ? 1 : 0;
}

int CStrategyBaseAlgo::IsCommandDelegated(int group) const
{
    if (m_district == nullptr) {
        return 0;
    }
    // A computer corps may do everything, so the group is not even checked for it. Only a player's
    // corps needs the permission flag, and a group outside 0 to 7 is then refused.
    if (!m_district->IsPlayerDistrict()) {
        return 1;
    }
    return group >= 0 && group < 8 && m_district->GetSettingFlag(group) != 0 ? 1 : 0;
}

int CStrategyBaseAlgo::MatchesDelegatedPolicy(int value) const
{
    if (m_district == nullptr) {
        return 0;
    }
    // The policy binds only a player's corps; a computer corps matches any value.
    return !m_district->IsPlayerDistrict() || m_district->GetTransportPolicy() == value ? 1 : 0;
}

int CStrategyBaseAlgo::HasGold(int amount) const
{
    return m_district != nullptr && m_district->GetGold() >= amount ? 1 : 0;
}

int CStrategyBaseAlgo::HasGoldWithBalance(const int* balance, int amount) const
{
    if (m_district == nullptr) {
        return 0;
    }
    // A caller may pass a balance of its own, for instance one it has already worked out; with
    // null the corps' current balance is used.
    const int b = balance != nullptr ? *balance : m_district->GetGoldBalance();
    // A negative balance eats into the gold: a balance of -300 with 1000 gold gives 700, which
    // fails an amount of 800. The sum is made in 64 bits so that two large values cannot overflow.
    return int64_t(b) + m_district->GetGold() >= amount ? 1 : 0;
}

int CStrategyBaseAlgo::HasDevelopmentMargin() const
{
    if (m_district == nullptr) {
        return 0;
    }
    // Enough active officers pass on their own, whatever the stores. Below that number gold, food
    // and troops must all suffice, with food and troops measured against the same threshold.
    if (m_district->CountActiveOfficers() >= P(116)) {
        return 1;
    }
    if (m_district->GetGold() < P(117)) {
        return 0;
    }
    return m_district->GetFood() >= P(118) && m_district->GetTroops() >= P(118) ? 1 : 0;
}

void CStrategyBaseAlgo::TryUseHisaku(int strategy) const
{
    const CForce* force = GetForce();
    const CHisaku* hisaku = GetHisakuTable()->GetHisaku(strategy);
    // Use state 0 must read zero, which keeps a second strategy from being started while that
    // state is set. Player corps are turned away here, so a player's strategies are never switched
    // on for him.
    if (hisaku == nullptr || force == nullptr || force->GetHisakuUseState(0) != 0 || IsPlayerCorps()) {
        return;
    }
    if (force->HasHisaku(hisaku->GetIndex())) {
        HisakuUseSelection selection;
        selection.hisaku = hisaku->GetIndex();
        selection.force = force->GetIndex();
        selection.reserved1 = -1;
        CarryOutHisaku(selection, m_screen);
    }
}

void CStrategyBaseAlgo::ProposeActiveHisaku(int strategy) const
{
    const CForce* force = GetForce();
    // The negative test comes before the comparison so that a caller's "no strategy" value cannot
    // match a force that has none active. A force found here also proves that m_district is set,
    // which the lines below rely on.
    if (force == nullptr || strategy < 0 || force->GetActiveHisaku() != strategy || force->IsActiveHisakuFlag()) {
        return;
    }
    HisakuCandidates c;
    if (ListHisakuCandidates(m_district, c) == 0) {
        return;
    }
    const int gold = m_district->GetGold();
    int best = BestHisakuCandidate(c, kKensakuCarryOut, gold, false);
    // -1 means that no candidate fits the gold for a fresh carry-out; only then is prolonging
    // tried, with the same gold.
    if (best == -1) {
        best = BestHisakuCandidate(c, kKensakuProlong, gold, true);
    }
    ProposeHisakuCandidate(c, best);
}

bool IsHouseUnderConstruction(const CHouse* house)
{
    // State 0 is also tested against an empty slot, since a slot without a design is not a
    // building site.
    return house != nullptr && !house->IsEmpty() && house->GetState() == 0;
}

bool IsHouseFinished(const CHouse* house)
{
    return house != nullptr && !house->IsEmpty() && house->GetState() == 1;
}

int GetPostedActionUnitIndex(const CHouse* house)
{
    const CActionUnit* unit = house == nullptr ? nullptr : house->GetPostedActionUnit();
    // -1 stands both for no house and for a house with no officer in a record, so IsHouseWorking
    // needs one comparison only.
    return unit == nullptr ? -1 : unit->GetIndex();
}

bool IsHouseWorking(const CHouse* house)
{
    return house != nullptr && !house->IsEmpty() && GetPostedActionUnitIndex(house) != -1;
}

bool IsHouseFinishedAndIdle(const CHouse* house)
{
    if (!IsHouseFinished(house)) {
        return false;
    }
    const CActionUnit* unit = house->GetPostedActionUnit();
    // A posted record that is itself free counts as idle, just like no record at all.
    return unit == nullptr || unit->IsFree();
}

int FindFreeFacilitySlot(const CCity* city)
{
    if (city == nullptr) {
        return -1;
    }
    // Houses lie in one table with a fixed block for each city, and the result is an index into
    // that table, not a slot within the city: slot 2 of city 3 is 3 * kHouseSlotsPerCity + 2. The
    // lowest empty slot wins, and -1 means none.
    const int base = city->GetIndex() * kHouseSlotsPerCity;
    for (int s = 0; s < city->GetHouseSlotCount(); ++s) {
        const CHouse* house = GetHouse(base + s);
        if (house == nullptr) {
            return -1;
        }
        if (house->IsEmpty()) {
            return base + s;
        }
    }
    return -1;
}

int GetCityNextActionMonth(const CCity* city)
{
    return city == nullptr ? 0 : city->GetAlgoUnlock();
}

void SetCityNextActionMonth(CCity* city, int month)
{
    if (city != nullptr) {
        // The month is counted in elapsed months, like the clock IsCityActionDue compares it with:
        // after setting 14 the city is not due at 13 and is due from 14 on.
        city->SetAlgoUnlock(month);
    }
}

int GetCityMonthStamp(const CCity* city)
{
    return city == nullptr ? 0 : city->GetMonthStamp();
}

bool IsCityActionDue(const CCity* city)
{
    return city != nullptr && GetCityNextActionMonth(city) <= Elapsed();
}

int CollectAtHand(const CCity* city, int* ids, int keepLongWork, int excludeSearchers)
{
    // Returns 0 and leaves ids untouched without a city. Otherwise the caller's array must have
    // room for everyone at hand; kAtHandCapacity entries cover all persons.
    if (city == nullptr) {
        return 0;
    }
    int n = 0;
    CollectCityAvailablePersons(city->GetIndex(), ids, &n, keepLongWork, excludeSearchers);
    return n;
}

// Appends to the list and does not reset the count, unlike CollectSpareOfficers, so the caller
// must start it at zero. The list needs room for kCityCount entries.
void CollectTargetCities(const CForce* force, int* count, int* list)
{
    if (force == nullptr) {
        return;
    }
    const int mode = force->GetTargetMode();
    // Once the storyline is open every city is a target, whatever mode the force has. The cities
    // come in index order, and the force's own are among them.
    if (IsStorylineOpen(0) || mode == 0) {
        for (int c = 0; c < kCityCount; ++c) {
            list[(*count)++] = c;
        }
        return;
    }
    if (mode == 1) {
        // The target force's cities corps by corps, each corps' cities in its own order.
        const CForce* target = ::GetForce(force->GetEventLinkedId());
        // A target force that does not exist yields no cities at all; it does not fall back to the
        // whole map.
        if (target == nullptr) {
            return;
        }
        int corpsCount = 0;
        CDistrict* const* corps = target->GetDistricts(&corpsCount);
        for (int d = 0; d < corpsCount; ++d) {
            for (int i = 0; i < corps[d]->GetCityCount() && *count < kCityCount; ++i) {
                list[(*count)++] = corps[d]->GetCities()[i]->GetIndex();
            }
        }
        return;
    }
    if (mode == 2) {
        for (int i = 0; i < kCityCount; ++i) {
            // The listed cities may have gaps marked -1, so the scan goes on to the end and does
            // not stop at the first one.
            const int c = force->GetListedCity(i);
            if (c != -1) {
                list[(*count)++] = c;
            }
        }
    }
}

void CollectSpareOfficers(const CForce* force, int* count, int* list)
{
    *count = 0;
    if (force == nullptr) {
        return;
    }
    int corpsCount = 0;
    CDistrict* const* corps = force->GetDistricts(&corpsCount);
    for (int d = 0; d < corpsCount; ++d) {
        for (int i = 0; i < corps[d]->GetCityCount(); ++i) {
            const CCity* city = corps[d]->GetCities()[i];
            // The city must be past its waiting month and able to spare someone. Each city's
            // officers are written behind those already listed, so the list stays grouped by corps
            // and city, and it must hold kAtHandCapacity entries.
            if (IsCityActionDue(city) && city->CanSpareOfficer() && *count < kAtHandCapacity) {
                *count += CollectAtHand(city, list + *count, 0, 0);
            }
        }
    }
}

int PickEnvoy(const CForce* force, int* count, const int* list)
{
    const CPerson* ruler = force == nullptr ? nullptr : GetPerson(force->GetRulerId());
    if (ruler == nullptr || count == nullptr || *count <= 0) {
        return -1;
    }
    // Searches from the end, so the caller's order puts the best candidate last. Rejected names
    // are dropped by lowering the caller's count: with 4, 9, 12 and a ruler who dislikes 12, the
    // count falls to 2 and 9 is returned, then the last entry still counted.
    while (*count >= 1) {
        const CPerson* person = GetPerson(list[*count - 1]);
        if (person == nullptr) {
            return -1;
        }
        // Only a computer force's ruler refuses those he dislikes; for a player force the last
        // entry is taken as it is.
        if (force->IsPlayer() || !ruler->DislikesPerson(person->GetId())) {
            return person->GetId();
        }
        --*count;
    }
    return -1;
}

int GetTurnsFromRulerCity(const CForce* force, int targetCity)
{
    const CPerson* ruler = force == nullptr ? nullptr : GetPerson(force->GetRulerId());
    // 0 here means that the distance cannot be told, because the ruler, his city or the target is
    // missing. A caller must not read it as a target close by.
    if (ruler == nullptr || GetCity(ruler->GetCityIndex()) == nullptr || GetCity(targetCity) == nullptr) {
        return 0;
    }
    return GetCommandTurnsByDistance(targetCity, ruler->GetCityIndex());
}

int HasDiplomacyUnderWay(const CForce* force, const CForce* target)
{
    if (force == nullptr) {
        return 0;
    }
    for (int r = 0; r < kActionUnitCount; ++r) {
        const CActionUnit* unit = GetActionUnit(r);
        if (unit == nullptr || unit->GetType() != kActionGaikou || unit->GetForceIndex() != force->GetIndex()) {
            continue;
        }
        // Without a target any diplomacy record of the force counts; with one, only a record aimed
        // at that force.
        if (target == nullptr || unit->GetTarget() == target->GetIndex()) {
            return 1;
        }
    }
    return 0;
}

int AnyPersonHasSkill(int skill, const int* persons, int count)
{
    for (int i = 0; i < count; ++i) {
        const CPerson* p = GetPerson(persons[i]);
        if (p != nullptr && p->HasSkill(skill)) {
            return 1;
        }
    }
    return 0;
}

int GetRemainingCommandTurns(const CPerson* person)
{
    const CActionUnit* unit = person == nullptr ? nullptr : person->GetActionUnit();
    // A negative remainder is raised to 0, so the result can be added to other turns without
    // shortening them.
    return unit == nullptr ? 0 : std::max(0, unit->GetMonthsRemaining());
}

void CollectNeighbourForces(const CForce* force, int* list, int* count, int hostileOnly)
{
    *count = 0;
    if (force == nullptr) {
        return;
    }
    // In the order of discovery, corps by corps and city by city: callers take the first or the
    // last found.
    int corpsCount = 0;
    CDistrict* const* corps = force->GetDistricts(&corpsCount);
    for (int d = 0; d < corpsCount; ++d) {
        for (int i = 0; i < corps[d]->GetCityCount(); ++i) {
            const CCity* city = corps[d]->GetCities()[i];
            for (int s = 0; s < 6; ++s) {
                const CCity* other = GetCity(city->GetAdjacentId(s));
                const int f = other == nullptr ? -1 : other->GetForceIndex();
                // Unowned cities and the force's own are passed over, and the search through the
                // list keeps a force that borders several cities from being entered twice. The
                // list therefore never needs more than kForceCount entries.
                if (f == -1 || f == force->GetIndex() || std::find(list, list + *count, f) != list + *count) {
                    continue;
                }
                if (hostileOnly == 0 || force->IsHostileTo(f)) {
                    list[(*count)++] = f;
                }
            }
        }
    }
}

int IsEventFlagSet(int flag)
{
    CEventSaveDataElement* table = GetEventSaveDataTable();
    const CEventSaveData* data = table == nullptr ? nullptr : table->GetEventSaveData();
    // A flag outside the 200 reads as not set.
    return data != nullptr && data->IsFlagSet(flag) ? 1 : 0;
}

int IsDateReached(int year, int month)
{
    const int y = GetGameData()->GetYear();
    // The month index counts from 0 and the argument from 1: for year 190 and month 9, index 8 in
    // year 190 is the first to pass. In any later year the month no longer matters.
    return y > year || (y == year && GetGameData()->GetMonthIndex() + 1 >= month) ? 1 : 0;
}

// Tells whether events have left the scripted course, in which case CollectTargetCities no longer
// limits the targets. The tests run from general to particular and the first that applies answers
// 1. A nonzero skipForceCount leaves out both the count of forces and the comparison of city
// numbers.
int IsStorylineOpen(int skipForceCount)
{
    if (GetScenarioMode() == 1) {
        return 1;
    }
    if (skipForceCount == 0 && CountValidForces() <= P(128)) {
        return 1;
    }
    const int difficulty = GetDifficulty();
    if (skipForceCount == 0 && difficulty != 0) {
        int player = 0;
        int computer = 0;
        for (int f = 0; f < kForceCount; ++f) {
            if (!IsValidForce(f)) {
                continue;
            }
            const int n = ::GetForce(f)->CountCities();
            // The reference picks the side, so each side keeps the size of its largest single
            // force, not the sum of its forces.
            int& best = ::GetForce(f)->IsPlayer() ? player : computer;
            best = std::max(best, n);
        }
        const int f = difficulty == 1 ? 0 : P(130);
        // The player must match the largest computer force plus the margin and also reach the
        // fixed minimum. If that force has 8 cities at difficulty 1, the margin is 0 and the
        // player needs 8 or P(129), whichever is more.
        if (player >= std::max(computer + f, P(129))) {
            return 1;
        }
    }
    const bool f11 = IsEventFlagSet(11) != 0;
    // Holds until flag 11 is set: any one of these conditions is enough to break the course at
    // this stage.
    if (!f11 && (IsDateReached(P(131), 1) || IsPlayerForceValid(28) || EmperorCityNotOf(29) || !IsRulerPerson(64))) {
        return 1;
    }
    // Takes over from the test above once flag 11 is set and ends with flag 13. The persons named
    // must still be rulers or still be in the forces named here.
    if (f11 && IsEventFlagSet(13) == 0 &&
        (IsDateReached(190, 9) || IsPlayerForceValid(29) || IsPlayerForceValid(30) || EmperorCityNotOf(29) ||
         !IsRulerPerson(64) || !IsRulerPerson(301) || !IsInForce(224, 29) || !IsInForce(437, 30) ||
         !IsInForce(398, 5))) {
        return 1;
    }
    struct FlagDate {
        int flag, year, month;
    };
    constexpr FlagDate kDeadlines[] = {{14, 191, 1}, {23, 193, 1},  {24, 194, 1}, {30, 197, 1},
                                       {38, 201, 1}, {47, 208, 10}, {57, 210, 1}};
    // Each flag must be set before its date. If flag 14 is still unset in January 191 the
    // storyline opens; if it is set, its row never matters again.
    for (const FlagDate& d : kDeadlines) {
        if (IsEventFlagSet(d.flag) == 0 && IsDateReached(d.year, d.month)) {
            return 1;
        }
    }
    // From flag 14 until flag 56 this person must remain a ruler. The next test asks the same of
    // another person, but already from flag 11.
    if (IsEventFlagSet(14) != 0 && IsEventFlagSet(56) == 0 && !IsRulerPerson(224)) {
        return 1;
    }
    if (f11 && IsEventFlagSet(56) == 0 && !IsRulerPerson(417)) {
        return 1;
    }
    // If nothing has broken the course, the year limit still opens the storyline at the last.
    return GetGameData()->GetYear() >= P(132) ? 1 : 0;
}

int IsLateStoryPhase()
{
    // A window between two flags that also closes by date: flag 38 is set, flag 40 is not, and
    // June 201 has not come. Scenario mode 1, where the storyline is always open, has no such
    // phase.
    return GetScenarioMode() != 1 && IsEventFlagSet(38) != 0 && IsEventFlagSet(40) == 0 && IsDateReached(201, 6) == 0
               ? 1
               : 0;
}
