/*
 * Implements a district's treasury, its city and captive lists, and the figures computed from
 * them. Gold, food, orders and owner live in the packed record and pass through clamping setters,
 * while the two lists sit beside it in memory and have to be filled before the totals mean
 * anything. Income, troop and officer totals walk the city list, and troop and siege weapon counts
 * also scan the army table for armies carrying this district's index. The recruiting checks and
 * reserve estimates build on those totals and look up to the owning force for what its other
 * districts hold.
 */
#include "world/district.h"

#include <algorithm>
#include <cstring>

#include "world/adjust_param.h"
#include "world/game_data.h"
#include "world/rules/force_end.h"
#include "world/rules/succession.h"

// Returns the new total, not the amount applied: with 300 gold, a delta of -500 leaves and returns
// 0.
int CDistrict::AddGold(int delta)
{
    // The sum is formed in long long so that a large delta cannot overflow int before the clamp;
    // 9,999,000 plus 5,000 is stored as 10,000,000.
    SetGold(int(std::clamp<long long>((long long)GetGold() + delta, 0, kResourceCap)));
    return GetGold();
}

int CDistrict::AddFood(int delta)
{
    SetFood(int(std::clamp<long long>((long long)GetFood() + delta, 0, kResourceCap)));
    return GetFood();
}

// Resets owner, orders, treasury and lists but leaves the index alone, since the index ties the
// record to its place in the table. The cities that were listed are not told.
void CDistrict::Init()
{
    ClearCities();
    ClearCaptives();
    SetForce(-1);
    SetCommander(-1);
    SetGold(0);
    SetFood(0);
    SetAttackPolicy(0);
    SetAttackTarget(-1);
    SetTransportPolicy(0);
    SetTransportTarget(-1);
    for (int i = 0; i < 8; ++i) {
        SetSettingFlag(i, 0);
    }
}

// Copies the raw 64 bytes without the setters' clamping, and leaves the city and captive lists as
// they were. A null record changes nothing.
void CDistrict::CopyRecordFrom(const uint8_t* record)
{
    if (record == nullptr) {
        return;
    }
    // The index is part of the copied bytes, so it is saved first and written back; otherwise this
    // district would answer to the source record's number.
    const int index = GetIndex();
    std::memcpy(m_record, record, 64);
    SetIndex(index);
}

// Takes treasury, policies, targets and flags from a record of the same layout, going through the
// setters so that values are clamped. Index, force and commander are not taken over and stay the
// caller's job.
void CDistrict::SetUpFrom(const uint8_t* templ, CDistrict* source, int sourceGold, int sourceFood)
{
    if (templ == nullptr) {
        return;
    }
    // The view takes a mutable pointer, hence the cast; the template is only read here.
    const CRecordView t(const_cast<uint8_t*>(templ));
    SetGold(t.SignedWord(1));
    SetFood(t.SignedWord(2));
    SetAttackPolicy(int(t.Bits(3, 0, 3)));
    SetAttackTarget(t.Signed(3, 3, 7));
    SetTransportPolicy(int(t.Bits(3, 10, 3)));
    SetTransportTarget(t.Signed(3, 13, 7));
    for (int i = 0; i < 8; ++i) {
        SetSettingFlag(i, int(t.Word(4 + i)));
    }
    // The two amounts are the source's new balances, not sums to deduct, so the caller works out
    // the split beforehand. With a null template this point is not reached and the source keeps
    // its treasury.
    if (source != nullptr) {
        source->SetGold(sourceGold);
        source->SetFood(sourceFood);
    }
}

void CDistrict::ClearCities()
{
    m_cities.fill(nullptr);
    m_cityCount = 0;
}

// Returns null only for an index without a city; a city already listed is returned without a
// second entry, so repeated calls do not inflate the totals.
CCity* CDistrict::AddCity(int index)
{
    CCity* city = ::GetCity(index);
    if (city == nullptr) {
        return nullptr;
    }
    for (int i = 0; i < m_cityCount; ++i) {
        if (m_cities[i] == city) {
            return city;
        }
    }
    if (m_cityCount < kCityCount) {
        m_cities[m_cityCount++] = city;
        // The array has one slot more than there are cities, so the terminator fits even when
        // every city is listed.
        m_cities[m_cityCount] = nullptr;
    }
    return city;
}

// Closes the gap by shifting, which keeps the order of the rest: removing A from A, B, C leaves B,
// C, null. An index not in the list changes nothing.
void CDistrict::RemoveCity(int index)
{
    for (int i = 0; i < m_cityCount; ++i) {
        if (m_cities[i]->GetIndex() != index) {
            continue;
        }
        for (int j = i; j + 1 < m_cityCount; ++j) {
            m_cities[j] = m_cities[j + 1];
        }
        m_cities[--m_cityCount] = nullptr;
        return;
    }
}

void CDistrict::ClearCaptives()
{
    m_captives->fill(-1);
    m_captiveCount = 0;
}

// Appends without looking for the id first, unlike AddCity, and ignores the call once the list is
// full.
void CDistrict::AddCaptive(int person)
{
    if (m_captiveCount < kCaptiveListCapacity) {
        (*m_captives)[size_t(m_captiveCount++)] = person;
    }
}

// Takes out the first match only and refills the freed last entry with -1, keeping the entries
// past the count at that value.
void CDistrict::RemoveCaptive(int person)
{
    for (int i = 0; i < m_captiveCount; ++i) {
        if ((*m_captives)[size_t(i)] != person) {
            continue;
        }
        for (int j = i; j + 1 < m_captiveCount; ++j) {
            (*m_captives)[size_t(j)] = (*m_captives)[size_t(j + 1)];
        }
        (*m_captives)[size_t(--m_captiveCount)] = -1;
        return;
    }
}

CForce* CDistrict::GetForce() const
{
    return ::GetForce(GetForceIndex());
}

bool CDistrict::IsPlayerDistrict() const
{
    const CForce* force = GetForce();
    return force != nullptr && force->IsPlayer();
}

// The test against -1 is needed because a force without a ruler and a district without a commander
// would otherwise compare equal.
bool CDistrict::IsRulerDistrict() const
{
    const CForce* force = GetForce();
    return force != nullptr && force->GetRulerId() != -1 && force->GetRulerId() == GetCommanderId();
}

int CDistrict::GetRulerId() const
{
    const CForce* force = GetForce();
    return force == nullptr ? -1 : force->GetRulerId();
}

// Gives null when there is no commander, whereas the matching ruler getters of CForce give an
// empty string, so callers have to check before printing.
const char* CDistrict::GetCommanderFullName() const
{
    const CPerson* commander = ::GetPerson(GetCommanderId());
    return commander == nullptr ? nullptr : commander->GetFullName();
}

const char* CDistrict::GetCommanderNameReading() const
{
    const CPerson* commander = ::GetPerson(GetCommanderId());
    return commander == nullptr ? nullptr : commander->GetNameReading();
}

// Kind 0 feeds the gold estimate and kind 1 the food estimate below; the force sums kind 2 as
// recruits.
int CDistrict::GetIncome(int kind) const
{
    int total = 0;
    for (int i = 0; i < m_cityCount; ++i) {
        total += m_cities[i]->GetIncome(kind);
    }
    return total;
}

int CDistrict::GetExpense(int kind) const
{
    int total = 0;
    for (int i = 0; i < m_cityCount; ++i) {
        total += m_cities[i]->GetExpense(kind);
    }
    return total;
}

int CDistrict::GetGoldBalance() const
{
    return SumOver(m_cities.data(), m_cityCount, [](const CCity& c) { return c.GetGoldBalance(); });
}

// Food income less the upkeep of the unit troops in this district's armies. The troops are added
// up first and priced in one call, so rounding does not pile up per army.
int CDistrict::GetFoodBalance() const
{
    int troops = 0;
    for (int a = 0; a < kGunzeiCount; ++a) {
        const CGunzei* army = ::GetGunzei(a);
        if (army->GetDistrictIndex() == GetIndex()) {
            troops += army->GetUnitTroops();
        }
    }
    return GetIncome(1) - CalcFoodUpkeep(false, troops, GetForceIndex(), 0);
}

int CDistrict::GetTroops() const
{
    return SumOver(m_cities.data(), m_cityCount, [](const CCity& c) { return c.GetTroops(); });
}

int CDistrict::GetWounded() const
{
    return SumOver(m_cities.data(), m_cityCount, [](const CCity& c) { return c.GetWounded(); });
}

int CDistrict::GetReservedTroops() const
{
    return SumOver(m_cities.data(), m_cityCount, [](const CCity& c) { return c.GetReservedTroops(); });
}

// Covers weapons wherever they are: type 3 units in the field, city stock and city reserves.
// GetCatapults does the same with type 4.
int CDistrict::GetRams() const
{
    int total = CountArmyUnitsOfType(3);
    for (int i = 0; i < m_cityCount; ++i) {
        total += m_cities[i]->GetRams() + m_cities[i]->GetReservedRams();
    }
    return total;
}

int CDistrict::GetCatapults() const
{
    int total = CountArmyUnitsOfType(4);
    for (int i = 0; i < m_cityCount; ++i) {
        total += m_cities[i]->GetCatapults() + m_cities[i]->GetReservedCatapults();
    }
    return total;
}

int CDistrict::CountArmyUnitsOfType(int type) const
{
    int n = 0;
    for (int a = 0; a < kGunzeiCount; ++a) {
        const CGunzei* army = ::GetGunzei(a);
        if (army->GetDistrictIndex() == GetIndex()) {
            n += army->CountUnitsOfType(type);
        }
    }
    return n;
}

// Adds city troops, city reserves, army reserves and army units, so soldiers count both at home
// and on the march. Wounded of cities and armies are included unless withoutWounded is set.
int CDistrict::GetTotalTroops(bool withoutWounded) const
{
    int total = 0;
    for (int i = 0; i < m_cityCount; ++i) {
        total += m_cities[i]->GetTroops() + m_cities[i]->GetReservedTroops();
        if (!withoutWounded) {
            total += m_cities[i]->GetWounded();
        }
    }
    for (int a = 0; a < kGunzeiCount; ++a) {
        const CGunzei* army = ::GetGunzei(a);
        if (army->IsFree() || army->GetDistrictIndex() != GetIndex()) {
            continue;
        }
        total += army->GetReserveSoldiers() + army->GetUnitTroops();
        if (!withoutWounded) {
            total += army->GetUnitWounded();
        }
    }
    return total;
}

int CDistrict::SumListCounts(int list) const
{
    int total = 0;
    for (int i = 0; i < m_cityCount; ++i) {
        total += m_cities[i]->GetPersonCount(list);
    }
    return total;
}

// Adds up what each city writes into front, so the result is a number of cities as long as that
// value is 0 or 1.
int CDistrict::CountFrontLineCities() const
{
    int n = 0;
    for (int i = 0; i < m_cityCount; ++i) {
        int front = 0;
        m_cities[i]->GetFrontLineState(&front, nullptr);
        n += front;
    }
    return n;
}

// Returns the person id, or -1 when no city has a serving officer. Ties go to the first one found:
// of politics 70, 85 and 85 the second officer wins.
int CDistrict::GetBestPoliticsOfficer() const
{
    int best = -1;
    int bestValue = 0;
    for (int i = 0; i < m_cityCount; ++i) {
        CPerson* const* list = m_cities[i]->GetPersonList(kCityListServing);
        for (int k = 0; list[k] != nullptr; ++k) {
            const int politics = list[k]->GetPolitics();
            // The -1 test lets the first officer in even with politics 0, which would not beat the
            // starting value.
            if (best == -1 || politics > bestValue) {
                best = list[k]->GetId();
                bestValue = politics;
            }
        }
    }
    return best;
}

// Slots is the number of house slots in all cities, and cap is a fixed allowance per city from
// parameter 299. Either pointer may be null.
void CDistrict::GetOfficerCapacity(int* slots, int* cap) const
{
    int total = 0;
    for (int i = 0; i < m_cityCount; ++i) {
        total += m_cities[i]->GetHouseSlotCount();
    }
    if (slots != nullptr) {
        *slots = total;
    }
    if (cap != nullptr) {
        *cap = m_cityCount * GetAdjustParamValue(299);
    }
}

// Marks the skills present among serving officers of the whole force, not just this district. The
// caller supplies 20 flags; they are cleared first, so without a force all stay false.
void CDistrict::CollectForceSkills(bool* flags) const
{
    std::fill(flags, flags + 20, false);
    const CForce* force = GetForce();
    if (force == nullptr) {
        return;
    }
    int count = 0;
    CDistrict* const* districts = force->GetDistricts(&count);
    for (int d = 0; d < count; ++d) {
        for (int c = 0; c < districts[d]->GetCityCount(); ++c) {
            CPerson* const* list = districts[d]->GetCities()[c]->GetPersonList(kCityListServing);
            for (int k = 0; list[k] != nullptr; ++k) {
                const uint32_t mask = list[k]->GetSkillMask();
                for (int s = 0; s < 20; ++s) {
                    // Bit s of the mask stands for skill s: a mask of 5 sets flags 0 and 2 and
                    // leaves flags set by earlier officers alone.
                    flags[s] = flags[s] || (mask >> s & 1u) != 0;
                }
            }
        }
    }
}

bool CDistrict::HasSkillForceLacks(int personId) const
{
    const CPerson* person = ::GetPerson(personId);
    if (person == nullptr) {
        return false;
    }
    bool flags[20];
    CollectForceSkills(flags);
    const uint32_t mask = person->GetSkillMask();
    for (int s = 0; s < 20; ++s) {
        if (!flags[s] && (mask >> s & 1u) != 0) {
            return true;
        }
    }
    return false;
}

// One strong ability (80), a fair ability 0 or 3 (70), or a skill new to the force is enough.
// Someone whose best ability is 78 but who has 72 in ability 0 passes here, yet fails
// IsExceptionalPerson unless a skill helps.
bool CDistrict::IsDesirablePerson(int personId) const
{
    const CPerson* person = ::GetPerson(personId);
    if (person == nullptr) {
        return false;
    }
    return person->GetMaxBaseAbility() >= 80 || std::max(person->GetBaseAbility(0), person->GetBaseAbility(3)) >= 70 ||
           HasSkillForceLacks(personId);
}

bool CDistrict::IsExceptionalPerson(int personId) const
{
    const CPerson* person = ::GetPerson(personId);
    if (person == nullptr) {
        return false;
    }
    return person->GetMaxBaseAbility() >= 85 || HasSkillForceLacks(personId);
}

// Runs from broad to personal reasons: money first, then room, then what the person brings. The
// order matters, because a district short of money refuses even a relative of the ruler.
bool CDistrict::WantsPerson(int personId) const
{
    int slots = 0;
    GetOfficerCapacity(&slots, nullptr);
    const int officers = CountActiveOfficers();
    const int ruler = GetRulerId();
    // A percentage of the stored gold plus the balance must reach parameter 296. With 5,000 gold,
    // a rate of 10 and a balance of -200 the figure is 300, so a threshold of 400 refuses.
    if (GetAdjustParamValue(297) * GetGold() / 100 + GetGoldBalance() < GetAdjustParamValue(296)) {
        return false;
    }
    // While officers are fewer than house slots anyone is welcome, so the person is not examined
    // at all.
    if (officers < slots) {
        return true;
    }
    const CPerson* person = ::GetPerson(personId);
    if (person == nullptr) {
        return false;
    }
    for (int i = 0; i < kItemCount; ++i) {
        const CItem* item = ::GetItem(i);
        if (item->IsValid() && item->GetHolderId() == personId) {
            return true;
        }
    }
    const CPerson* rulerPerson = ::GetPerson(ruler);
    if (rulerPerson != nullptr && (rulerPerson->LikesPerson(personId) || rulerPerson->IsParentOrChildOf(personId) ||
                                   rulerPerson->IsSpouseOf(personId) || rulerPerson->IsSwornBrotherOf(personId) ||
                                   rulerPerson->IsBloodRelativeOf(personId))) {
        return true;
    }
    return person->HasUnappearedChild() || IsDesirablePerson(personId);
}

namespace {

// Per-level growth steps of a design series: step[0] from a parameter, the rest the base-output
// differences of designs first+1..first+4 (all 0 when one is missing).
void GrowthSteps(int firstParam, int firstDesign, int* step)
{
    // A house of level n uses step[n - 1] in CityGrowth, so level 1 takes the parameter and level
    // 3 takes step[2].
    step[0] = GetAdjustParamValue(firstParam);
    bool all = true;
    for (int k = 0; k <= 4; ++k) {
        all = all && GetHouseDesign(firstDesign + k) != nullptr;
    }
    for (int k = 1; k <= 4; ++k) {
        step[k] = all ? GetHouseDesign(firstDesign + k)->GetBaseOutput() -
                            GetHouseDesign(firstDesign + k - 1)->GetBaseOutput()
                      : 0;
    }
}

// Estimates how much a city's output of one kind rises, from houses of level 1 to 4 that are in
// state 0 or have months remaining. When buildingRecruits is given, it is also raised by one for
// each kind 2 house in state 0, whatever its level; it is not reset here.
int CityGrowth(const CCity* city, int kind, const int* step, int bonusWord, int* buildingRecruits)
{
    int f = 0;
    for (int s = 0; s < city->GetHouseSlotCount(); ++s) {
        const CHouse* house = GetHouse(city->GetIndex() * kHouseSlotsPerCity + s);
        if (house == nullptr || house->IsEmpty()) {
            continue;
        }
        if (buildingRecruits != nullptr && house->GetKind() == 2 && house->GetState() == 0) {
            ++*buildingRecruits;
        }
        const int level = house->GetLevel();
        if (house->GetKind() == kind && level >= 1 && level <= 4 &&
            (house->GetState() == 0 || house->GetMonthsRemaining() > 0)) {
            f += step[level - 1];
        }
    }
    const CCityType* type = GetCityTypeTable()->GetCityType(city->GetCityType());
    const int bonus = type == nullptr ? 0 : type->GetOutputBonus(bonusWord);
    // The city type's bonus is a percentage applied to the whole sum: 30 with a bonus of 20 gives
    // 36, with fractions dropped.
    return f * (bonus + 100) / 100;
}

} // namespace

// Allowance plus expense, less income and expected growth, so a positive result is a shortfall and
// a negative one a surplus. A null knownIncome means it is computed here; passing a pointer lets a
// real income of 0 be told apart from none given.
int CDistrict::CalcGoldReserveNeed(const int* knownIncome) const
{
    int step[5];
    GrowthSteps(73, 0, step);
    int growth = 0;
    for (int i = 0; i < m_cityCount; ++i) {
        growth += CityGrowth(m_cities[i], 0, step, 0, nullptr);
    }
    const int allowance =
        std::min(GetAdjustParamValue(71) + m_cityCount * GetAdjustParamValue(70), GetAdjustParamValue(72));
    const int income = knownIncome != nullptr ? *knownIncome : GetIncome(0);
    return allowance + GetExpense(0) - income - growth;
}

int CDistrict::CalcFoodReserveNeed(const int* knownIncome) const
{
    int step[5];
    GrowthSteps(74, 5, step);
    int growth = 0;
    int building = 0;
    for (int i = 0; i < m_cityCount; ++i) {
        growth += CityGrowth(m_cities[i], 1, step, 1, &building);
    }
    const CForce* force = GetForce();
    const int troops = force == nullptr ? 0 : force->GetTotalTroops();
    const int upkeep = GetFoodUpkeepRate(GetForceIndex(), 0, 0);
    int k = GetAdjustParamValue(77);
    // Keeps the upkeep multiplier at 1 or more, so a zero or negative parameter cannot turn the
    // deduction below into a gain.
    if (k <= 0) {
        k = 1;
    }
    // At least 1, because the district's share is found by dividing by it.
    const int cities = std::max(force == nullptr ? 0 : force->CountCities(), 1);
    const int recruits = force == nullptr ? 0 : force->GetRecruitIncome();
    const int p79 = GetAdjustParamValue(79);
    if (p79 == 0) {
        return 0;
    }
    // Food left after setting aside upkeep: with k at 30, 20,000 troops and a rate of 5, the
    // monthly figure is 1,000 and 3,000 is deducted.
    const int food = (force == nullptr ? 0 : force->GetFood()) - k * (troops * upkeep / 100) / 10;
    const int o = GetAdjustParamValue(78) * (recruits + building * GetAdjustParamValue(75)) / 10 -
                  std::max(food, GetAdjustParamValue(76)) / p79;
    const int income = knownIncome != nullptr ? *knownIncome : GetIncome(1);
    // The need is worked out for the whole force, capped by parameter 80, then shared by city
    // count: 2 of the force's 8 cities carry a quarter. Income and growth are the district's own.
    return m_cityCount * std::min(GetAdjustParamValue(80), o) / cities - income - growth;
}

// Candidates are the serving governors of the district's cities. If ChooseSuccessor returns -1 the
// old commander stays, and the district is dissolved only when there was no candidate at all.
void CDistrict::ChooseCommander(int flag, int /*context*/)
{
    std::array<int, kCityCount> governors{};
    int count = 0;
    for (int i = 0; i < m_cityCount; ++i) {
        const CPerson* governor = ::GetPerson(m_cities[i]->GetGovernorId());
        if (governor != nullptr && governor->IsServing()) {
            governors[size_t(count++)] = governor->GetId();
        }
    }
    if (count > 0) {
        const int chosen = ChooseSuccessor(governors.data(), count, 1);
        if (chosen != -1) {
            SetCommander(chosen);
        }
        return;
    }
    DissolveDistrict(GetIndex(), flag, nullptr);
}

void CDistrict::RefreshHopTables()
{
    for (int i = 0; i < m_cityCount; ++i) {
        m_cities[i]->RefreshHopTable();
    }
}
