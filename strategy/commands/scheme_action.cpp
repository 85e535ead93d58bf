/*
 * Carries out one turn of an officer's scheme work against neighbouring cities. The officer's
 * rating at his facility and the facility's level set his strength, and officers working scheme
 * facilities in a target city can resist him. Loyalty points come first and exclude the rest;
 * otherwise sabotage and theft are tried in that order, each needing its own skill, and both may
 * succeed. Defences and weapons change at once, while loyalty points only go into a tally. The
 * combined outcome is stored as a single grade on the officer's facility.
 */
#include "strategy/commands/scheme_action.h"

#include <algorithm>

#include "sound/sound_front.h"
#include "strategy/commands/command_messages.h"
#include "world/action_unit.h"
#include "world/adjust_param.h"
#include "world/city.h"
#include "world/district.h"
#include "world/force.h"
#include "world/house.h"
#include "world/person.h"
#include "world/random.h"
#include "world/rules/city_capture.h"
#include "world/rules/items_growth.h"
#include "world/rules/recruitment.h"
#include "world/skill_ids.h"

namespace {

constexpr int kSchemeKind = 4;
constexpr int kWallCap = 1200;
constexpr int kWorkCap = 800;
constexpr int kWeaponCap = 500;
// Also the size of the target arrays below, so every list built from adjacent cities fits.
constexpr int kNeighbours = 6;
constexpr int kFailRoll = 25;
constexpr int kSoundBad = 17;
constexpr int kMessageSabotaged = 10134;
constexpr int kMessageSabotageResisted = 10133;
constexpr int kMessageStolen = 10138;
constexpr int kMessageStolenFromUs = 10139;
constexpr int kMessageTheftResisted = 10137;

constexpr int kLoyaltyStrategy = 1;

// One number carries the combined outcome. Sabotage alone is 7, a stolen ram alone 8 and a stolen
// catapult alone 9; sabotage with a ram is 5 and with a catapult 6.
enum Grade : int {
    kGradeNothing = 3,
    kGradeLoyalty = 4,
    kGradeSabotageRam = 5,
    kGradeSabotageCatapult = 6,
    kGradeSabotage = 7,
    kGradeRam = 8,
    kGradeCatapult = 9,
    kGradeNothingThief = 10,
};

// Writes the indices of adjacent hostile cities that pass the wanted test to out, in slot order,
// and returns how many. The array needs room for kNeighbours entries.
int HostileNeighbours(const CCity* city, const CForce* force, bool (*wanted)(const CCity*), int* out)
{
    int n = 0;
    for (int slot = 0; slot < kNeighbours; ++slot) {
        const CCity* other = GetCity(city->GetAdjacentId(slot));
        const CForce* owner = other == nullptr ? nullptr : other->GetForce();
        // A city without a force is skipped, so unowned neighbours are never targets.
        if (owner != nullptr && force->IsHostileTo(owner->GetIndex()) && wanted(other)) {
            out[n++] = other->GetIndex();
        }
    }
    return n;
}

bool HasDefences(const CCity* city)
{
    bool any = city->GetPassDefense() > 0;
    for (int g = 0; g < 3; ++g) {
        any = any || city->GetGateDefense(g) > 0;
    }
    return any;
}

bool HasWeapons(const CCity* city)
{
    return city->GetRams() > 0 || city->GetCatapults() > 0;
}

// Damage of a sabotage: a share of the defence, plus the flat part near the top; never below 1.
int Damaged(int value, int cap, int share, int flat)
{
    // A defence that is already at zero stays there; without this the lower limit at the end would
    // raise it to 1.
    if (value <= 0) {
        return value;
    }
    // The loss grows with how full the defence is. With cap 1200, share 300 and flat 50, a value
    // of 1000 loses 250 and ends at 750. A value of 1180 is within 50 of the cap, so it loses 295
    // + 50 and ends at 835.
    int loss = std::min(value, value * share / cap);
    if (value >= cap - flat) {
        loss = std::min(value, value * share / cap + flat);
    }
    return std::max(value - loss, 1);
}

CPerson* CorpsRuler(const CActionUnit* record)
{
    const CForce* force = record->GetForce();
    return force == nullptr ? nullptr : GetPerson(force->GetRulerId());
}

// Picks who reports a theft to the player: the commander of the player ruler's district, or
// kNoAdvisorId when there is no such district or person.
int CorpsReporter()
{
    const CDistrict* corps = GetPlayerRulerDistrict();
    return corps != nullptr && GetPerson(corps->GetCommanderId()) != nullptr ? corps->GetCommanderId() : kNoAdvisorId;
}

} // namespace

// Gives 0 when the person, his facility or its design is missing, so callers can use the result
// without checks of their own.
int RateOfficerAtOwnFacility(int person)
{
    const CPerson* p = GetPerson(person);
    const CHouse* house = p == nullptr ? nullptr : GetHouse(p->GetWorkHouseIndex());
    return house == nullptr || house->GetDesign() == nullptr ? 0 : GetDesignAbility(p, house->GetDesign());
}

namespace {

// The officer working the facility on a command when it is a finished scheme facility.
const CPerson* SchemeOfficerAt(int city, int slot)
{
    const CHouse* house = GetHouse(city * kHouseSlotsPerCity + slot);
    const CPerson* officer = house == nullptr ? nullptr : house->GetPostedPerson();
    // A missing house leaves officer null, so this first test also protects the uses of house that
    // follow. The officer must have an action unit: being posted is not enough.
    if (officer == nullptr || house->IsEmpty() || house->GetState() == 0 || house->GetKind() != kSchemeKind ||
        officer->GetActionUnit() == nullptr) {
        return nullptr;
    }
    return officer;
}

bool WorksScheme(const CCity* city)
{
    for (int j = 0; city != nullptr && j < city->GetHouseSlotCount(); ++j) {
        if (SchemeOfficerAt(city->GetIndex(), j) != nullptr) {
            return true;
        }
    }
    return false;
}

// A person is in reach of the force's schemers when his city borders one of its cities that
// has a scheme facility at work.
bool InSchemersReach(const CPerson* person, const CForce* force)
{
    // Starts from the person's own city and looks outward, so a single working scheme facility
    // next door is enough.
    const CCity* city = GetCity(person->GetCityIndex());
    for (int slot = 0; city != nullptr && slot < kNeighbours; ++slot) {
        const CCity* next = GetCity(city->GetAdjacentId(slot));
        if (next != nullptr && next->GetForceIndex() == force->GetIndex() && WorksScheme(next)) {
            return true;
        }
    }
    return false;
}

// Under the loyalty strategy: the candidates around the city in the schemers' reach gather
// points against their loyalty, applied at the end of the work phase. True when anyone was.
bool GatherLoyaltyPoints(const CActionUnit* record, const CForce* force, int rating, int level)
{
    // Any other active strategy ends here, and Execute goes on to sabotage and theft.
    if (force->GetActiveHisaku() != kLoyaltyStrategy) {
        return false;
    }
    int candidates[kPersonCount];
    // The count is held to the size of the array, so the loop can't run past it.
    const int n = std::clamp(CollectRecruitCandidates(record->GetCityIndex(), candidates, force->GetIndex(), 1, 0), 0,
                             kPersonCount);
    const int extra = force->IsHisakuStrengthened() ? GetAdjustParamValue(65) : 0;
    bool any = false;
    for (int i = 0; i < n; ++i) {
        const CPerson* p = GetPerson(candidates[i]);
        if (p == nullptr || !InSchemersReach(p, force)) {
            continue;
        }
        // Each level adds 20 and each point of sense of duty takes 20 away. With no extra, rating
        // 70 and level 1, a duty of 3 gives 70 + 20 - 60 = 30, while a duty of 5 gives -10, which
        // is added as 0.
        const int points = extra + rating + level * 20 - p->GetSenseOfDuty() * 20;
        GetPlotLoyaltyTally().Add(p->GetId(), std::max(points, 0));
        // Set even when the points came to 0: having someone in reach is what makes this a loyalty
        // turn.
        any = true;
    }
    return any;
}

} // namespace

// Adds up a city's resistance over its working scheme officers: power against sabotage, theftPower
// against theft. Both are zeroed first, so an unknown city or one without such officers gives 0
// and 0.
void CalcCityCounterScheme(int city, int* power, int* theftPower)
{
    *power = 0;
    *theftPower = 0;
    const CCity* c = GetCity(city);
    for (int j = 0; c != nullptr && j < c->GetHouseSlotCount(); ++j) {
        const CPerson* officer = SchemeOfficerAt(city, j);
        const CHouse* house = GetHouse(city * kHouseSlotsPerCity + j);
        if (officer == nullptr) {
            continue;
        }
        // Rating 80 at level 1 adds 80 * 2 / 80 = 2 to power, and a weak officer still adds 1. The
        // theft part counts only officers with the cunning skill: the same one adds 80 + 20 = 100.
        const int rating = RateOfficerAtOwnFacility(officer->GetId());
        *power += std::max(rating * (house->GetLevel() + 1) / 80, 1);
        if (officer->HasSkill(kSkillCunning)) {
            *theftPower += rating + house->GetLevel() * 20;
        }
    }
}

// Returns kExecNoMember without changing anything when the record or something it refers to is
// missing. Otherwise the turn counts as finished, whether a scheme succeeded or not.
int CStraegyKeiryakuCmdAction::Execute(CActionUnit* record, MainScreenHolder*)
{
    if (record == nullptr || record->IsFree()) {
        return kExecNoMember;
    }
    CPerson* schemer = record->GetFirstMember();
    const CDistrict* corps = GetDistrict(record->GetDistrictIndex());
    const CForce* force = record->GetForce();
    CCity* home = GetCity(record->GetCityIndex());
    if (schemer == nullptr || corps == nullptr || force == nullptr || home == nullptr) {
        return kExecNoMember;
    }
    const int id = schemer->GetId();
    const CHouse* house = GetHouse(schemer->GetWorkHouseIndex());
    // An officer without a facility works at level 0, and his rating is 0 as well.
    const int level = house == nullptr ? 0 : house->GetLevel();
    const int r = RateOfficerAtOwnFacility(id);
    const bool player = corps->IsPlayerRulerDistrict();
    CPerson* ruler = CorpsRuler(record);
    // Rolls for one target city. The defender's power is reduced by the schemer's level and half
    // his rating: against a theft power of 100, level 1 and rating 80 leave 100 - 10 - 40 = 50,
    // and a roll below 50 resists. The threshold doesn't go below 0.
    auto resists = [&](int city, bool theft) {
        int power = 0;
        int theftPower = 0;
        CalcCityCounterScheme(city, &power, &theftPower);
        const int q = theft ? theftPower : power;
        return SeededRandom(99, id, city, 0, 0) < std::max(q - level * 10 - r / 2, 0);
    };
    int grade = kGradeNothing;
    // -1 stands for no victim and no amount, and is stored that way unless a scheme fills it in.
    int victim = -1;
    int amount = -1;
    // The grade set here shuts out both branches below.
    if (GatherLoyaltyPoints(record, force, r, level)) {
        grade = kGradeLoyalty;
        amount = force->GetActiveHisaku();
    }
    if (grade == kGradeNothing && schemer->HasSkill(kSkillStrategist)) {
        int targets[kNeighbours];
        const int n = HostileNeighbours(home, force, &HasDefences, targets);
        // The count is tested first, because targets[0] is filled only when there is a target. A
        // roll of 25 or less ends the attempt without a message.
        if (n > 0 && SeededRandom(99, id, targets[0], 0, 0) > kFailRoll) {

            int hit[kNeighbours];
            int hits = 0;
            for (int i = 0; i < n; ++i) {
                // Each city resists for itself, so one sabotage can damage several neighbours and
                // fail at others.
                if (!resists(targets[i], false)) {
                    hit[hits++] = targets[i];
                }
            }
            if (hits > 0) {
                const int flat = GetAdjustParamValue(10);
                // The parameter is taken as a percentage of strength: a value of 200 with rating
                // 80 and level 1 gives 200 * 100 / 100 = 200.
                const int share = GetAdjustParamValue(390) * (r + level * 20) / 100;
                for (int i = 0; i < hits; ++i) {
                    CCity* city = GetCity(hit[i]);
                    if (city->GetPassDefense() > 0) {
                        city->SetPassDefense(Damaged(city->GetPassDefense(), kWallCap, share, flat));
                    }
                    for (int g = 0; g < 3; ++g) {
                        if (city->GetGateDefense(g) > 0) {
                            city->SetGateDefense(g, Damaged(city->GetGateDefense(g), kWorkCap, share, flat));
                        }
                    }
                }
                grade = kGradeSabotage;
                if (player) {
                    CCommandMessage(kMessageSabotaged)
                        .Person(0, schemer)
                        .Person(1, ruler)
                        .City(0, home->GetIndex())
                        .City(1, hit[0])
                        .Number(0, hits)
                        .ShowBy(schemer);
                }
            } else if (player) {
                CCommandMessage(kMessageSabotageResisted).Person(0, schemer).Person(1, ruler).ShowBy(schemer);
            }
        }
    }
    // Sabotage and theft may both act in one turn (their grades combine); the loyalty scheme
    // stands alone.
    if (grade != kGradeLoyalty && schemer->HasSkill(kSkillCunning)) {
        int targets[kNeighbours];
        const int n = HostileNeighbours(home, force, &HasWeapons, targets);
        if (n > 0 && SeededRandom(99, id, home->GetIndex(), 0, 0) > kFailRoll) {
            int open[kNeighbours];
            int count = 0;
            for (int i = 0; i < n; ++i) {
                if (!resists(targets[i], true)) {
                    open[count++] = targets[i];
                }
            }
            if (count > 0) {
                // One city is drawn from those that failed to resist; the clamp keeps the index
                // inside the filled part of open.
                CCity* city = GetCity(open[std::clamp(SeededRandom(uint32_t(count - 1), id, 0, 0, 0), 0, count - 1)]);
                // HasWeapons guarantees at least one kind. Without catapults it is a ram, without
                // rams a catapult, and the roll decides only when the city has both.
                const bool ram = city->GetCatapults() == 0 ||
                                 (city->GetRams() > 0 && SeededRandom(1, city->GetIndex(), 0, 0, 0) == 1);
                const char* weapon = ram ? "衝車" : "投石";
                if (ram) {
                    city->AddRams(-1);
                    // At the cap of 500 the home city gains nothing, though the target still loses
                    // its weapon.
                    home->SetRams(std::min(home->GetRams() + 1, kWeaponCap));
                } else {
                    city->AddCatapults(-1);
                    home->SetCatapults(std::min(home->GetCatapults() + 1, kWeaponCap));
                }
                victim = city->GetIndex();
                // Reads the grade sabotage left behind, so this has to come after that branch to
                // give the combined values.
                grade = grade == kGradeSabotage ? (ram ? kGradeSabotageRam : kGradeSabotageCatapult)
                                                : (ram ? kGradeRam : kGradeCatapult);
                if (player) {
                    CCommandMessage(kMessageStolen)
                        .Person(0, schemer)
                        .Person(1, ruler)
                        .City(0, home->GetIndex())
                        .City(1, victim)
                        .Text(0, weapon)
                        .ShowBy(schemer);
                }
                // Depends on the victim's district, not on who schemes, so the player hears of a
                // loss caused by another force.
                if (city->IsInPlayerRulerDistrict()) {
                    CPerson* reporter = GetPerson(CorpsReporter());
                    PlaySoundById(kSoundBad);
                    CCommandMessage(kMessageStolenFromUs)
                        .Person(0, reporter)
                        .Person(1, ruler)
                        .Person(2, schemer)
                        .City(0, victim)
                        .Text(0, weapon)
                        .ShowBy(reporter);
                }
            } else if (player) {
                CCommandMessage(kMessageTheftResisted).Person(0, schemer).Person(1, ruler).ShowBy(schemer);
            }
        }
        // Sabotage that succeeded keeps its grade when the theft fails; this value is only for a
        // cunning officer who achieved nothing at all.
        if (victim == -1 && grade == kGradeNothing) {
            grade = kGradeNothingThief;
        }
    }
    // Unsuccessful turns are recorded too, but only when there is a facility to hold the result.
    if (house != nullptr) {
        RecordHouseResult(house->GetIndex(), grade, amount, victim);
    }
    return kExecFinished;
}
