/*
 * Works out figures for the facility panels without changing any facility. One calculation totals
 * a whole city's gold, food and recruits with a design put in place of one slot; the other gives a
 * single facility's figure with or without an officer. Both return their default result when no
 * force can be reached through the city.
 */
#include "strategy/screen/facility_forecast.h"

#include <algorithm>

#include "world/adjust_param.h"
#include "world/city.h"
#include "world/force.h"
#include "world/house.h"

namespace {

constexpr int kFamePerLevelParam = 387;
constexpr int kOutputFame = 3;

// Kinds 0 to 2 equal their output type and index the rates directly; fame is kind 7 but output
// type 3, hence kOutputFame.
enum FacilityKind : int {
    kKindGold = 0,
    kKindFood = 1,
    kKindRecruits = 2,
    kKindFame = 7,
};

// Gives 0 when the id names no design or the design puts out another type, so a design adds to one
// of the three totals at most.
int SlotDesignYield(const CCity* city, int design, int type)
{
    const CHouseDesign* d = GetHouseDesign(design);
    if (d == nullptr || d->GetOutputType() != type) {
        return 0;
    }
    return CalcDesignYield(city, d, type);
}

} // namespace

FacilityForecast CalcFacilityForecast(const CHouse* facility, const CCity* city, int design)
{
    FacilityForecast out;
    const CForce* force = city != nullptr ? city->GetForce() : nullptr;
    if (facility == nullptr || force == nullptr) {
        return out;
    }
    out.fame = force->GetFameWithSlotDesign(facility->GetIndex(), design);
    for (int t = 0; t < 3; ++t) {
        int total = city->GetBaseIncome(t);
        for (int j = 0; j < city->GetHouseSlotCount() && j < kHouseSlotsPerCity; ++j) {
            // House numbers run city by city: with 12 slots each, slot 4 of city 3 is house 40.
            const CHouse* h = GetHouse(city->GetIndex() * kHouseSlotsPerCity + j);
            if (h == nullptr) {
                continue;
            }
            // The slot is recognised by pointer, so `facility` must be the object GetHouse
            // returns; a copy would never match and the design would be left out.
            const int v = h == facility ? SlotDesignYield(city, design, t) : h->GetYield(t, nullptr);
            if (v > 0) {
                total += v;
            }
        }
        total += city->CalcIdleFacilityYield(t, false);
        // Only the finished total is held at 0, so a negative part still counts: -50 and 30 give
        // 0, -50 and 80 give 30.
        out.output[t] = std::max(total, 0);
    }
    return out;
}

OfficerYield CalcOfficerYield(const CHouse* facility, const CPerson* officer)
{
    OfficerYield out;
    const CCity* city = facility != nullptr ? facility->GetCity() : nullptr;
    const CForce* force = city != nullptr ? city->GetForce() : nullptr;
    if (force == nullptr) {
        return out;
    }
    int rates[3] = {};
    force->GetFacilityRates(&rates[0], &rates[1], &rates[2]);
    const int kind = facility->GetKind();
    // GetYield falls back to the posted officer; an empty post yields nothing of its own.
    const int own = officer != nullptr ? facility->GetYield(kind == kKindFame ? kOutputFame : kind, officer) : 0;
    switch (kind) {
    case kKindGold:
    case kKindFood:
        out.value = officer != nullptr ? own : rates[kind];
        break;
    case kKindRecruits:
        // An unstaffed post shows the force's basic rate, scaled for recruits by the troop stage:
        // a rate of 200 at 80 percent gives 160.
        out.value = officer != nullptr ? own : rates[2] * GetTroopStagePercent() / 100;
        break;
    case kKindFame:
        if (officer != nullptr) {
            out.value = own;
            // Held fame grows with level alone: level 3 at 50 a level would hold 150, whoever is
            // posted.
            out.heldFame = facility->GetLevel() * GetAdjustParamValue(kFamePerLevelParam);
        }
        break;
    default:
        break;
    }
    return out;
}
