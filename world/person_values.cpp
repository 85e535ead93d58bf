/*
 * Derives an officer's working values from his stored fields, his rank, his items, his force and
 * the adjustable parameters. Effective abilities are the base layer: troop limits, duty ratings
 * and research checks build on them, while salary and notability use the unmodified base
 * abilities. The salary he deserves feeds the judgement of how well he is treated. Most methods
 * only compute and return, but loyalty setup, rank setting and release into freedom change the
 * person, and release also cancels his running action.
 */
#include <algorithm>

#include "world/adjust_param.h"
#include "world/game_data.h"
#include "world/hisaku_ids.h"
#include "world/item_holders.h"
#include "world/person.h"
#include "world/random.h"
#include "world/rules/command_rules.h"
#include "world/rules/items_growth.h"
#include "world/rules/person_status.h"
#include "world/rules/succession.h"
#include "world/world_links.h"

namespace {

// Ids that IsNotable accepts even when no base ability reaches 90.
constexpr int kNotableIds[] = {10, 12, 64, 130, 224, 233, 235, 237, 258, 312, 318, 334, 369, 403, 417, 418, 437};

int P(int index)
{
    return GetAdjustParamValue(index);
}

} // namespace

int GetKinshipDegreeOrZero(int a, int b)
{
    return ::GetKinshipDegree(a, b, 1);
}

int CPerson::GetBestItemBonus(int kind) const
{
    int best = 0;
    bool found = false;
    for (const uint16_t i : GetItemsHeldBy(GetId())) {
        const CItem* item = GetItem(i);
        if (item->GetAbilityKind() != kind) {
            continue;
        }
        // Bonuses do not add up: items of 4 and 7 give 7. The found flag lets a lone negative
        // bonus through, so a single item of -3 gives -3 and not 0.
        if (!found || item->GetBonusValue() > best) {
            best = item->GetBonusValue();
            found = true;
        }
    }
    return found ? best : 0;
}

int CPerson::GetEffectiveAbility(int kind) const
{
    // The order matters: growth is halved together with the base when health is not 0, the result
    // is raised to at least 1, and only then do the rank and item bonuses come on top in full.
    // Base 80 with growth 5 halves to 42; a rank bonus of 3 and an item of 5 make it 50.
    int v = GetBaseAbility(kind) + GetGrowth(kind);
    if (GetHealth() != 0) {
        v /= 2;
    }
    if (v < 1) {
        v = 1;
    }
    const CRank* rank = GetRank(GetRankIndex());
    if (rank != nullptr) {
        const int target = rank->GetAbilityTarget();
        // Target 1 raises kinds 0 and 1, target 2 raises the other kinds, and target 3 raises them
        // all.
        const bool raises = kind <= 1 ? (target == 1 || target == 3) : (target == 2 || target == 3);
        if (raises) {
            v += rank->GetAbilityBonus();
        }
    }
    return v + GetBestItemBonus(kind);
}

int CPerson::GetAbility(int kind) const
{
    return unsigned(kind) <= 3u ? GetEffectiveAbility(kind) : 0;
}

int CPerson::GetMaxBaseAbility() const
{
    return std::max({GetBaseAbility(0), GetBaseAbility(1), GetBaseAbility(2), GetBaseAbility(3)});
}

int CPerson::GetBaseAbilityTotal() const
{
    return GetBaseAbility(0) + GetBaseAbility(1) + GetBaseAbility(2) + GetBaseAbility(3);
}

int CPerson::GetMaxAbility() const
{
    return std::max({GetLeadership(), GetWarPower(), GetIntelligence(), GetPolitics()});
}

int CPerson::GetAbilityTotal() const
{
    return GetLeadership() + GetWarPower() + GetIntelligence() + GetPolitics();
}

bool CPerson::CanGrowAbility(int kind) const
{
    if (GetHealth() != 0 || unsigned(kind) > 3u) {
        return false;
    }
    return GetGrowth(kind) < P(445);
}

int CPerson::GetMaxCommandTroops() const
{
    const CForce* force = GetForce(GetForceIndex());
    if (force == nullptr) {
        return -1;
    }
    const CRank* rank = GetRank(GetRankIndex());
    // The division comes first, so troops rise in blocks of 500 for every five points of
    // leadership: 83 gives 16 * 500 = 8000, and with a rank bonus of 2000 the base is 15000.
    int base = (GetLeadership() / 5) * 500 + (rank == nullptr ? 0 : rank->GetTroopBonus()) + 5000;
    int floor = 0;
    if (force->GetActiveHisaku() == kHisakuMobilise) {
        base *= 2;
        if (force->IsHisakuStrengthened()) {
            // This floor equals the cap below, so a strengthened mobilisation gives 30000 whatever
            // the leadership and rank.
            floor = 30000;
        }
    }
    return std::min(std::max(base, floor), 30000);
}

bool CPerson::GetSalary(int* amount) const
{
    int paid = 0;
    if (IsServing() && !IsRuler()) {
        const CForce* force = GetForce(GetForceIndex());
        // A degree above 1 to the ruler means no salary. Someone serving whose force cannot be
        // found counts as unrelated and is paid.
        const bool related = force != nullptr && GetKinshipDegreeOrZero(GetId(), force->GetRulerId()) > 1;
        if (!related) {
            paid = 1;
        }
    }
    if (amount != nullptr) {
        *amount = paid != 0 ? GetSalaryField() : 0;
    }
    return paid != 0;
}

// With forceIndex -1 this judges his present force; another index asks what that force would owe
// him. The return value tells whether he is to be paid at all and ignores alwaysPay, which only
// keeps the amount from becoming 0.
bool CPerson::CalcDeservedSalary(int* amount, int forceIndex, bool alwaysPay) const
{
    const CForce* own = GetForce(GetForceIndex());
    bool related = false;
    bool paid = true;
    if (forceIndex != -1) {
        const CForce* other = GetForce(forceIndex);
        related = other != nullptr && GetKinshipDegreeOrZero(GetId(), other->GetRulerId()) >= 2;
        paid = !related;
    } else if (own != nullptr) {
        related = GetKinshipDegreeOrZero(GetId(), own->GetRulerId()) >= 2;
        paid = !IsRuler() && !related;
    }
    const int best = GetMaxBaseAbility();
    const int years = GetServiceYears();
    const int cities = own == nullptr ? 1 : own->CountCities();
    const long long p287 = P(287);
    const long long p288 = P(288);
    const long long p289 = P(289);
    const long long p291 = P(291);
    const long long p293 = P(293);
    const long long p290 = std::max(P(290), 1);
    const long long pay = alwaysPay || paid ? 1 : 0;
    long long x;
    if (own != nullptr && (forceIndex == -1 || forceIndex == own->GetIndex())) {
        // In his own force the smaller of the service and city terms counts, so long service in a
        // small force does not raise pay without limit. Elsewhere his years do not matter and the
        // city term stands alone.
        x = std::min(p288 * years, p289 * cities) / 10 + p287;
    } else {
        x = p289 * cities / 10 + p287;
    }
    x = x * best / p290;
    // The minimum of 1 is applied before the multiplication, so the lowest pay is one step of
    // p291, unless pay is 0 or the cap p293 is lower. For example, x 50 with best ability 80 and
    // p290 100 becomes 40, and a p291 of 10 makes that 400.
    x = std::max(x, 1LL);
    x = x * p291 * pay;
    x = std::min(x, p293);
    if (amount != nullptr) {
        *amount = int(x);
    }
    return paid;
}

// Returns 0 when he is paid above what he deserves, 1 when exactly that, 2 when below, and -1 when
// no salary applies. The gap is in whole steps of parameter 291: salary 450 against 400 with step
// 20 gives level 0 and 2 steps, while 410 gives level 0 and 0 steps.
int CPerson::GetTreatmentLevel(int* steps) const
{
    int deserved = 0;
    const bool paid = CalcDeservedSalary(&deserved, -1, false);
    if (GetForceIndex() == -1 || !IsServing() || !paid) {
        if (steps != nullptr) {
            *steps = 0;
        }
        return -1;
    }
    const int step = std::max(P(291), 1);
    const int salary = GetSalaryField();
    int level = 1;
    int gap = 0;
    if (salary > deserved) {
        level = 0;
        gap = (salary - deserved) / step;
    } else if (salary < deserved) {
        level = 2;
        gap = (deserved - salary) / step;
    }
    if (steps != nullptr) {
        *steps = gap;
    }
    return level;
}

void CPerson::InitLoyaltyForDistrict(int districtIndex)
{
    const CDistrict* district = GetDistrict(districtIndex);
    const CForce* force = district == nullptr ? nullptr : district->GetForce();
    const CPerson* ruler = force == nullptr ? nullptr : GetPerson(force->GetRulerId());
    if (ruler == nullptr) {
        return;
    }
    // Kinship of degree 1 is already enough here, whereas the salary rules ask for 2.
    if (LikesPerson(ruler->GetId()) || GetKinshipDegreeOrZero(GetId(), ruler->GetId()) >= 1) {
        SetLoyalty(100);
        return;
    }
    const int c = GetCompatibilityGap(GetCompatibility(), ruler->GetCompatibility());
    // Two estimates compete and the higher one wins. A compatibility gap of 0 gives 100, 30 gives
    // 90 and 75 gives 75. The second keeps half of his old loyalty above 50, so 80 gives 90;
    // without a district the cap of 0 discards positive old loyalty and leaves 50.
    const int t1 = (75 - c) / 3 + 75;
    const int cap = GetDistrictIndex() != -1 ? 100 : 0;
    const int t2 = (std::min(GetLoyaltyField(), cap) + 1) / 2 + 50;
    SetLoyalty(std::max(t1, t2));
}

int CPerson::GetServiceYears() const
{
    if (GetForceIndex() == -1 || IsRuler()) {
        return -1;
    }
    // The joining year counts as the first: joined in 200, he has 4 years in 203. GetAge counts
    // the birth year in the same way.
    return GetGameData()->GetYear() - GetJoinYear() + 1;
}

int CPerson::GetAge() const
{
    if (IsNotYetAppeared() || IsDead()) {
        return -1;
    }
    return GetGameData()->GetYear() - GetBirthYear() + 1;
}

int CPerson::GetDeathYear() const
{
    const int lifespan = GetGameData()->GetLifespanSetting();
    if (lifespan == 2) {
        // Setting 2 replaces the whole calculation with a fixed year, so items and the stored year
        // play no part.
        return 350;
    }
    // The amount is signed: a shortening item alone shortens his life.
    int itemYears = 0;
    bool held = false;
    const int id = GetId();
    for (int i = 0; i < 300; ++i) {
        const CItem* item = GetItem(i);
        if (item->IsValid() && item->GetHolderId() == id && item->GetAbilityKind() == 6) {
            itemYears = held ? std::max(itemYears, item->GetBonusValue()) : item->GetBonusValue();
            held = true;
        }
    }
    // A stored year of 220, an item of 5, a cause of death with grade 3 (2 * 3 + 4 = 10) and
    // lifespan setting 1 (20) give 255.
    return GetDeathYearField() + itemYears + (GetCauseOfDeath() != 0 ? 2 * GetGrade() + 4 : 0) +
           (lifespan != 0 ? 20 : 0);
}

int CPerson::GetStatusCategory() const
{
    switch (GetStatus()) {
    case kStatusNotYetAppeared:
        return 7;
    case kStatusUndiscovered:
        return 6;
    case kStatusFree:
        return 5;
    case kStatusServing:
        // The tests run from the highest post down, so a ruler who also governs a city is reported
        // as 0 and not as 2.
        if (IsRuler()) {
            return 0;
        }
        if (IsDistrictCommander()) {
            return 1;
        }
        return IsCityGovernor() ? 2 : 3;
    case kStatusCaptive:
        return 4;
    case kStatusDead:
        return 8;
    default:
        return 9;
    }
}

bool CPerson::IsNotable() const
{
    if (GetMaxBaseAbility() >= 90) {
        return true;
    }
    const int id = GetId();
    return std::find(std::begin(kNotableIds), std::end(kNotableIds), id) != std::end(kNotableIds);
}

int CPerson::GetLoyalty() const
{
    if (GetForceIndex() == -1 || IsRuler()) {
        return -1;
    }
    return std::min(GetLoyaltyField(), 100);
}

int CPerson::GetDestinationCityIndex() const
{
    const CActionUnit* unit = GetActionUnit();
    // Someone moving, or on the outward leg of a transport, is counted at his target; once the
    // return flag is set, his own city index applies again.
    if (unit != nullptr &&
        (unit->GetType() == kActionIdou || (unit->GetType() == kActionTransport && !unit->GetReturnFlag()))) {
        return unit->GetTarget();
    }
    return GetCityIndex();
}

int CPerson::EstimateCommerceYield() const
{
    const int p = GetPolitics();
    return p * p / 100 + (HasSkill(0) ? P(316) : 0);
}

int CPerson::GetStrategistValue() const
{
    return GetIntelligence() + (HasSkill(18) ? P(83) : 0) + (HasSkill(19) ? P(83) : 0);
}

// The ratings weigh the ability a duty needs four times and subtract what he would offer
// elsewhere, so specialists come before all-rounders. War 90 with 50, 60 and 40 in the others
// gives 360 - 150 = 210. In the variants with flags, each flag switches on its own deductions.
int CPerson::RateWarDuty() const
{
    return 4 * GetWarPower() - GetLeadership() - GetIntelligence() - GetPolitics();
}

int CPerson::RateWarDutyOver(bool flag) const
{
    return 4 * GetWarPower() - (flag ? GetIntelligence() : 0);
}

int CPerson::RateIntelligenceDutyOver(bool flag) const
{
    return 4 * GetIntelligence() - (flag ? GetWarPower() : 0);
}

int CPerson::RateIntelligenceDuty(bool f1, bool f2, bool f3, bool f4) const
{
    int v = 4 * GetIntelligence();
    if (f1 && HasSkill(0)) {
        v -= P(316);
    }
    if (f2 && HasSkill(1)) {
        v -= P(317);
    }
    if (f3) {
        v -= GetLeadership() + (HasSkill(4) ? P(320) : 0);
    }
    if (f4) {
        v -= GetWarPower();
    }
    // Politics is subtracted once even when both flags are set.
    if (f1 || f2) {
        v -= GetPolitics() + (HasSkill(2) ? P(83) : 0);
    }
    return v;
}

int CPerson::RateCommerceDuty(bool f1, bool f2, bool f3, bool f4) const
{
    const int p = GetPolitics();
    // Politics enters as its square over 100, so high values stand out: 80 gives 64 and 40 gives
    // 16, before the skill bonuses and the factor of 4.
    int v = 4 * (p * p / 100 + (HasSkill(0) ? P(316) : 0) + (HasSkill(2) ? P(83) : 0));
    if (f1 && HasSkill(1)) {
        v -= P(317);
    }
    if (f2) {
        v -= GetLeadership() + (HasSkill(4) ? P(320) : 0);
    }
    if (f3) {
        v -= GetIntelligence();
    }
    if (f4) {
        v -= GetWarPower();
    }
    return v;
}

int CPerson::RateTrainingDuty(bool f1, bool f2, bool f3, bool f4) const
{
    const int l = GetLeadership();
    int v = 4 * (l * l / 100 + (HasSkill(4) ? P(320) : 0));
    if (f1 && HasSkill(0)) {
        v -= P(316);
    }
    if (f2 && HasSkill(1)) {
        v -= P(317);
    }
    if (f3) {
        v -= GetIntelligence();
    }
    if (f4) {
        v -= GetWarPower();
    }
    if (f1 || f2) {
        v -= GetPolitics();
    }
    return v;
}

int CPerson::RateFarmingDuty(bool f1, bool f2, bool f3, bool f4) const
{
    const int p = GetPolitics();
    int v = 4 * (p * p / 100 + (HasSkill(1) ? P(317) : 0) + (HasSkill(2) ? P(83) : 0));
    if (f1 && HasSkill(0)) {
        v -= P(316);
    }
    if (f2) {
        v -= GetLeadership();
    }
    if (f3) {
        v -= GetIntelligence();
    }
    if (f4) {
        v -= GetWarPower() + (HasSkill(4) ? P(320) : 0);
    }
    return v;
}

bool CPerson::CanResearchTechnology(int technology) const
{
    const CTechnology* tech = GetTechnologyTable()->GetTechnology(technology);
    if (tech == nullptr) {
        return false;
    }
    if (tech->GetRequiredHeika() != -1 && tech->GetRequiredHeika() != GetHeikaIndex()) {
        return false;
    }
    const CForce* force = GetForce(GetForceIndex());
    if (force == nullptr) {
        return false;
    }
    // The bar depends on the level the force has now, through GetRequiredAbility. Both
    // requirements must be met, with -1 marking an unused one, and GetAbility brings in health,
    // rank and item effects.
    const int level = force->GetTechnologyLevel(tech->GetKind());
    for (int i = 0; i < 2; ++i) {
        const int kind = tech->GetRequirementAbility(i);
        if (kind == -1) {
            continue;
        }
        if (unsigned(kind) > 3u || GetAbility(kind) < tech->GetRequiredAbility(level, i)) {
            return false;
        }
    }
    return true;
}

// True when the given force belongs to the coalition and this person serves the force it is aimed
// at, as its ruler or as the ruler's sibling, parent, child or sworn brother.
bool CPerson::IsCoalitionTargetRulerKin(int forceIndex) const
{
    const CForce* force = GetForce(forceIndex);
    if (force == nullptr || !force->IsCoalitionMember()) {
        return false;
    }
    const CForce* target = GetForce(GetGameData()->GetCoalitionTarget());
    if (target == nullptr || !IsServing() || GetForceIndex() != target->GetIndex()) {
        return false;
    }
    const int ruler = target->GetRulerId();
    return ruler == GetId() || IsSiblingOf(ruler) || IsParentOrChildOf(ruler) || IsSwornBrotherOf(ruler);
}

void CPerson::SetRank(int index, bool quiet)
{
    if (index == -1) {
        R().SetBits(39, 3, 8, 0xFF);
    } else {
        // The field holds 8 bits: 0xFF stands for no rank, and other indexes are held to 0-81, so
        // -5 is stored as 0.
        R().SetBits(39, 3, 8, uint32_t(index <= 0 ? 0 : (index > 80 ? 81 : index)));
    }
    if (index == -1 || quiet) {
        return;
    }
    const CForce* force = GetForce(GetForceIndex());
    int kind;
    const char* name;
    // A nonzero rank is recorded only for a ruler, as kind 13 with the rank's name. Index 0 is
    // recorded as kind 14 with the kingdom's name and needs a kingdom to exist.
    if (index != 0) {
        const CRank* rank = GetRank(index);
        if (!IsRuler() || rank == nullptr) {
            return;
        }
        kind = 13;
        name = rank->GetName();
    } else {
        const CKingdom* kingdom = force == nullptr ? nullptr : GetKingdomTable()->GetKingdom(force->GetKingdomIndex());
        if (kingdom == nullptr) {
            return;
        }
        kind = 14;
        name = kingdom->GetName();
    }
    const CDistrict* district = GetDistrict(GetDistrictIndex());
    const CForce* districtForce = district == nullptr ? nullptr : district->GetForce();
    AddKaisouRecord(kind, GetForceIndex(), GetCityIndex(), GetId(),
                    districtForce != nullptr && districtForce->IsPlayer() ? 1 : 0, 0, name, nullptr, nullptr);
}

void MakePersonFree(CPerson* person, int refusedForce, bool quiet)
{
    if (person == nullptr) {
        return;
    }
    const CCity* city = GetCity(GetLivingPersonCityIndex(person->GetId()));
    if (city == nullptr) {
        return;
    }
    if (refusedForce != -1) {
        // Must precede the search below, which compares city owners with the value stored on the
        // person. When -1 is passed, an earlier refusal stays in force.
        person->SetRefusedForce(refusedForce);
    }
    int adjacent[7];
    const int n = city->GetAdjacentCities(adjacent, -1);
    const int id = person->GetId();
    const int cityIndex = city->GetIndex();
    // Shuffles the neighbours with ten swaps seeded by person, city and round. The test on n keeps
    // n - 1 from wrapping round when the city has no neighbours.
    for (int i = 0; i < 10 && n > 0; ++i) {
        const int a = SeededRandom(uint32_t(n - 1), id, cityIndex, i, 0);
        const int b = SeededRandom(uint32_t(n - 1), id, i, cityIndex, 0);
        std::swap(adjacent[a], adjacent[b]);
    }
    int chosen = -1;
    for (int i = 0; i < n; ++i) {
        if (GetCity(adjacent[i])->GetForceIndex() != person->GetRefusedForce()) {
            chosen = adjacent[i];
            break;
        }
    }
    // If the refused force holds every neighbour, he goes to the first one after all; with no
    // neighbours, chosen stays -1 and is passed on as it is.
    if (chosen == -1 && n > 0) {
        chosen = adjacent[0];
    }
    if (CActionUnit* unit = person->GetActionUnit(); unit != nullptr) {
        CancelActionUnit(unit->GetIndex(), quiet ? 1 : 0);
    }
    ChangePersonStatus(id, kStatusFree, chosen, 0);
    UpdatePersonDistrict(id, -1, 0, 0);
}
