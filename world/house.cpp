/*
 * Works out what a city's facilities cost, yield and can produce, and changes their slots on
 * upgrade, demolition and monthly countdown. A slot stores little more than a design index, a
 * state and months; kind, level and output come from the design, the owner from the city, and the
 * city from the slot's own index. Yield is layered: CalcDesignYield gives the base from design and
 * city, GetYield brings in officer, technology and fame, and GetNetYield takes off hostile
 * strategies and limits the rest to the city's room. Everything is integer arithmetic, so the
 * order of multiplying and dividing affects the results.
 */
#include "world/house.h"

#include <algorithm>

#include "world/adjust_param.h"
#include "world/game_data.h"
#include "world/rules/command_rules.h"

int GetTroopStagePercent()
{
    switch (GetGameData()->GetTroopStage()) {
    case 1:
        return GetAdjustParamValue(277);
    case 2:
        return GetAdjustParamValue(278);
    case 3:
        return GetAdjustParamValue(279);
    default:
        return 100;
    }
}

int CHouseDesign::GetBuildCost(const CForce* force, const CHouseDesign* design)
{
    if (design == nullptr) {
        return 0;
    }
    const int cost = design->GetCost();
    if (force == nullptr) {
        return cost;
    }
    // The discount is the technology level times value 331 plus the flat value 332: level 2 with
    // values 5 and 10 takes off 20 percent, so a cost of 1000 becomes 800.
    return cost * (100 - force->GetTechnologyLevel(13) * GetAdjustParamValue(331) - GetAdjustParamValue(332)) / 100;
}

void CHouse::CountDownWork()
{
    const int months = GetMonthsRemaining();
    int next = 0;
    // Anything above 12 drops straight to 12, then one month goes per call: 20 gives 12, then 11.
    // Both 1 and 0 give 0, and the slot's state is not changed here.
    if (months > 12) {
        next = 12;
    } else if (months >= 2) {
        next = months - 1;
    }
    SetMonthsRemaining(next);
}

CHouseDesign* CHouse::GetDesign() const
{
    return IsEmpty() ? nullptr : GetHouseDesign(GetDesignIndex());
}

CCity* CHouse::GetCity() const
{
    return ::GetCity(GetCityIndex());
}

int CHouse::GetKind() const
{
    const CHouseDesign* design = GetDesign();
    return design == nullptr ? -1 : design->GetKind();
}

int CHouse::GetLevel() const
{
    const CHouseDesign* design = GetDesign();
    return design == nullptr ? 0 : design->GetLevel();
}

int CHouse::GetOutputType() const
{
    const CHouseDesign* design = GetDesign();
    return design == nullptr ? -1 : design->GetOutputType();
}

const char* CHouse::GetName() const
{
    const CHouseDesign* design = GetDesign();
    return design == nullptr ? "" : design->GetName();
}

bool CHouse::IsMaxLevel() const
{
    return GetLevel() == 5;
}

int CHouse::GetDistrictIndex() const
{
    const CCity* city = GetCity();
    return city == nullptr ? -1 : city->GetDistrictIndex();
}

int CHouse::GetForceIndex() const
{
    const CCity* city = GetCity();
    return city == nullptr ? -1 : city->GetForceIndex();
}

CPerson* CHouse::GetPostedPerson() const
{
    return GetPerson(m_postedPerson);
}

CActionUnit* CHouse::GetPostedActionUnit() const
{
    const CPerson* person = GetPostedPerson();
    return person == nullptr ? nullptr : person->GetActionUnit();
}

bool CHouse::IsBuiltOrBusy() const
{
    if (IsEmpty()) {
        return false;
    }
    return HasRunningAction() || GetState() == 1;
}

bool CHouse::Upgrade()
{
    if (IsEmpty() || IsMaxLevel()) {
        return false;
    }
    // The levels of a series are consecutive designs, so the next index is the next level. Without
    // the level check above, design 4 at level 5 would turn into design 5, level 1 of another
    // series.
    SetDesign(GetDesignIndex() + 1);
    return true;
}

void CHouse::Demolish(bool notice)
{
    if (CActionUnit* unit = GetPostedActionUnit(); unit != nullptr) {
        CancelActionUnit(unit->GetIndex(), notice ? 1 : 0);
    }
    SetDesign(-1);
    SetState(-1);
    SetMonthsRemaining(0);
}

int CHouse::GetUpgradeCost() const
{
    // -1 means there is no upgrade, so callers must test for it before comparing the result with
    // gold.
    if (IsEmpty() || IsMaxLevel()) {
        return -1;
    }
    const CHouseDesign* next = GetHouseDesign(GetDesignIndex() + 1);
    if (next == nullptr) {
        return -1;
    }
    const CForce* force = GetForce(GetForceIndex());
    const int level16 = force == nullptr ? 0 : force->GetTechnologyLevel(13);
    // The flat value 332 counts only from technology level 1 on; at level 0, or without a force,
    // the full price stands.
    const int c = level16 >= 1 ? GetAdjustParamValue(332) + level16 * GetAdjustParamValue(331) : 0;
    return next->GetCost() * (100 - c) / 100;
}

int CHouse::GetUpgradeTime() const
{
    if (IsEmpty() || IsMaxLevel()) {
        return -1;
    }
    const int level = GetLevel();
    const CCity* city = GetCity();
    // The current level is the base, with one month more if the city lacks a top-level facility of
    // this kind and one less if technology has reached the next level. Level 3 takes 4 months with
    // neither help and 2 with both; level 1 with both comes to 0 and is raised to 1.
    int months = level;
    if (city == nullptr || !city->HasTopLevelFacilityOfKind(GetKind())) {
        months += 1;
    }
    const CForce* force = GetForce(GetForceIndex());
    if (force != nullptr && force->GetTechnologyLevel(13) >= level + 1) {
        months -= 1;
    }
    return std::max(months, 1);
}

int CalcDesignYield(const CCity* city, const CHouseDesign* design, int type)
{
    if (city == nullptr || design == nullptr || design->GetOutputType() != type) {
        return 0;
    }
    const CCityType* cityType = GetCityTypeTable()->GetCityType(city->GetCityType());
    const int bonus = cityType == nullptr || type < 0 || type > 5 ? 0 : cityType->GetOutputBonus(type);
    int option = 100;
    if (type >= 0 && type <= 2) {
        const bool player = city->IsPlayerCity();
        // The option decides whose cities value 388 applies to: 1 the player's, 2 the others', 3
        // both. The rest stay at 100 percent.
        switch (GetGameData()->GetIncomeOption(type)) {
        case 1:
            option = player ? GetAdjustParamValue(388) : 100;
            break;
        case 2:
            option = player ? 100 : GetAdjustParamValue(388);
            break;
        case 3:
            option = GetAdjustParamValue(388);
            break;
        default:
            break;
        }
    }
    // Bonus and option are added before they multiply: base 200, bonus 20 and option 100 give 200
    // * 120 / 100 = 240.
    return design->GetBaseOutput() * (bonus + option) / 100;
}

int GetDesignAbility(const CPerson* officer, const CHouseDesign* design)
{
    if (officer == nullptr || design == nullptr) {
        return 0;
    }
    const CRecordView person(officer->GetRecord());
    // Kinds 4, 6 and 7 are read straight from the person's packed record; kind 5 gives 0 like an
    // unknown one.
    switch (design->GetAbilityKind()) {
    case 0:
        return officer->GetLeadership();
    case 1:
        return officer->GetWarPower();
    case 2:
        return officer->GetIntelligence();
    case 3:
        return officer->GetPolitics();
    case 4:
        return person.Signed(57, 0, 9);
    case 6:
        return person.Signed(18, 0, 5);
    case 7:
        return person.Signed(18, 5, 8);
    default:
        return 0;
    }
}

int CHouse::GetDesignYield(int type) const
{
    const CHouseDesign* design = GetDesign();
    if (design == nullptr || design->GetOutputType() != type) {
        return 0;
    }
    return CalcDesignYield(GetCity(), design, type);
}

// Returns -1 without a city or owning force or for a type the design does not make, and 0 when the
// slot cannot produce now, which is tested before the type. Passing an officer previews the yield
// with him; null uses the one posted.
int CHouse::GetYield(int type, const CPerson* officer) const
{
    const CCity* city = GetCity();
    if (city == nullptr) {
        return -1;
    }
    if (officer == nullptr) {
        officer = GetPostedPerson();
    }
    if (IsEmpty() || GetState() == 0 || officer == nullptr || city->GetDistrict() == nullptr) {
        return 0;
    }
    const CHouseDesign* design = GetDesign();
    const CForce* force = city->GetForce();
    if (design == nullptr || type != design->GetOutputType() || force == nullptr) {
        return -1;
    }
    const int Y = GetDesignYield(type);
    const int A = GetDesignAbility(officer, design);
    // Kept at 1 or more because the formulas below divide by it.
    const int D = std::max(GetAdjustParamValue(276), 1);
    const int S = GetTroopStagePercent();
    const int FA = city->HasOutputFlagA() ? GetAdjustParamValue(280) : 0;
    const int FB = city->HasOutputFlagB() ? GetAdjustParamValue(281) : 0;
    const int Ag = A + (officer->HasSkill(0) ? GetAdjustParamValue(316) : 0);
    const int Af = A + (officer->HasSkill(1) ? GetAdjustParamValue(317) : 0);
    const int Ar = A + (officer->HasSkill(4) ? GetAdjustParamValue(320) : 0);
    const int T15 = force->GetTechnologyLevel(15);
    const int T18 = force->GetTechnologyLevel(18);
    const int T20 = force->GetTechnologyLevel(20);
    const int T21 = force->GetTechnologyLevel(21);
    const int F = force->GetFame();
    int Rg = 0;
    int Rf = 0;
    int Rr = 0;
    force->GetFacilityRates(&Rg, &Rf, &Rr);
    const int W = Y - 150;
    // Evaluated left to right with truncation: value 5, fame 10000, T15 = 2 and T21 = 5 give 5 *
    // 10000 * 2 / 10000 = 10, then 10 * 15 / 10 = 15. T15 at 0 makes it 0 whatever the fame.
    const int U = GetAdjustParamValue(322) * (F / 2 + 5000) * T15 / 10000 * (T21 + 10) / 10;
    switch (type) {
    case 0:
        // With Y = 350, W / 2 is 100; Ag = 80 adds 100 * 80 * 18 / 800 = 180, and D = 100 turns
        // 280 * 70 into 196. The other terms are added without that scaling.
        return (W / 2 + (W / 2) * Ag * 18 / 800) * 70 / D + Rg + Ag * 18 / 10 + U;
    case 1: {
        const int w49 = W * 4 / 9;
        return (Rf + (w49 + w49 * Af * 18 / 800) * 70 / D + (Y + Rf) * T20 / 100 + (U + Af) * 216 / 100) *
               (FB - FA + 100) / 100;
    }
    case 2: {
        const int B = (Y * 5 - 500) / 11;
        return S * (Rr + (B + B * Ar * 18 / 800) * 70 / D + (Y + Rr) * T18 / 100 + Ar * 144 / 100) / 100;
    }
    case 3: {
        const int X = Y * A;
        return std::min(X / 90 + X / 70, 2);
    }
    default:
        return 0;
    }
}

int CHouse::GetHostileHisakuPenalty(int type, int* out, int forceIndex) const
{
    if (type != 1 && type != 2) {
        if (out != nullptr) {
            *out = 0;
        }
        return 0;
    }
    const int kind = GetKind();
    if (kind < 0 || kind > 2) {
        return 0;
    }
    const int own = GetYield(kind, nullptr);
    const CCity* city = GetCity();
    const CForce* slotForce = GetForce(GetForceIndex());
    bool holds = false;
    bool strengthened = false;
    // Looks for an adjacent city whose force is hostile, has this strategy active and keeps a busy
    // kind 4 facility there. Several such neighbours do not add up: one is enough, and one
    // strengthened among them selects the strengthened percentage. A forceIndex of -1 accepts any
    // force.
    for (int i = 0; city != nullptr && i < 6; ++i) {
        const CCity* other = ::GetCity(city->GetAdjacentId(i));
        if (other == nullptr) {
            continue;
        }
        const CForce* force = other->GetForce();
        if (force == nullptr || (forceIndex != -1 && force->GetIndex() != forceIndex)) {
            continue;
        }
        if (force->GetActiveHisaku() != type || slotForce == nullptr || !force->IsHostileTo(slotForce->GetIndex())) {
            continue;
        }
        if (other->HasBusyKind4Facility()) {
            holds = true;
            strengthened = strengthened || force->IsHisakuStrengthened();
        }
    }
    int percent = 0;
    if (holds) {
        percent =
            type == 1 ? GetAdjustParamValue(strengthened ? 396 : 397) : GetAdjustParamValue(strengthened ? 63 : 64);
    }
    if (out != nullptr) {
        *out = percent * own / 100;
    }
    return 1;
}

int CHouse::GetNetYield(int type) const
{
    const int yield = GetYield(type, nullptr);
    if (yield <= 0) {
        return 0;
    }
    // Preset because GetHostileHisakuPenalty writes nothing for a facility of kind above 2.
    int p2 = 0;
    int p1 = 0;
    GetHostileHisakuPenalty(2, &p2, -1);
    GetHostileHisakuPenalty(1, &p1, -1);
    const CCity* city = GetCity();
    // Only the larger penalty counts: a yield of 200 with losses of 30 and 50 leaves 150, then
    // limited to the city's room.
    return std::min(yield - std::max(p2, p1), city == nullptr ? 0 : city->GetResourceRoom(type));
}

void CHouse::GetSiegeProductionState(int* ramPossible, int* ramReason, int* catapultPossible, int* catapultReason) const
{
    auto put = [](int* out, int v) {
        if (out != nullptr) {
            *out = v;
        }
    };
    const CCity* city = GetCity();
    const CForce* force = GetForce(GetForceIndex());
    const CHouseDesign* design = GetDesign();
    if (city == nullptr || force == nullptr || design == nullptr) {
        put(ramPossible, 0);
        put(catapultPossible, 0);
        put(ramReason, -1);
        put(catapultReason, -1);
        return;
    }
    int ramCost = 0;
    int catapultCost = 0;
    GetSiegeWeaponCosts(GetLevel(), &ramCost, &catapultCost);
    const CDistrict* district = city->GetDistrict();
    const int gold = district == nullptr ? 0 : district->GetGold();
    const bool workshop = design->GetKind() == 3 && GetState() != 0;
    const int technology = force->GetTechnologyLevel(9); // force word 12
    // The first failed test sets the reason: 0 no working workshop, 1 technology, 2 gold, 3 a
    // stock of 500 or more. A reason of -1 goes with a possible build, but also with a missing
    // city, force or design, so callers must read the possible flag first.
    auto judge = [&](int* possible, int* reason, int minLevel, int cost, int stock) {
        if (!workshop) {
            put(possible, 0);
            put(reason, 0);
        } else if (technology < minLevel) {
            put(possible, 0);
            put(reason, 1);
        } else if (gold < cost) {
            put(possible, 0);
            put(reason, 2);
        } else if (stock < 500) {
            put(possible, 1);
            put(reason, -1);
        } else {
            put(possible, 0);
            put(reason, 3);
        }
    };
    judge(ramPossible, ramReason, 1, ramCost, city->GetRams());
    judge(catapultPossible, catapultReason, 3, catapultCost, city->GetCatapults());
}
