/*
 * Moves a city to another district, or to none, and settles what follows when its owner changes.
 * AssignCityToDistrict drives the work: officers leave, the city is reset and its facilities
 * recorded, its records get the new district, and then both districts' city lists and commanders
 * are settled. Orders against the city and the isolation of cities come after that, because they
 * are judged on the new ownership. The steps share the world tables and each sees what earlier
 * ones changed, so the old owner's index and ruler are read before the first change. Where a
 * function takes quiet, a non-zero value suppresses its own notices and sounds.
 */
#include "world/rules/city_capture.h"

#include <algorithm>
#include <array>
#include <vector>

#include "world/game_data.h"
#include "world/player_port.h"
#include "world/rules/city_distance.h"
#include "world/rules/command_rules.h"
#include "world/rules/force_end.h"
#include "world/rules/items_growth.h"
#include "world/rules/person_status.h"
#include "world/rules/rule_notice.h"
#include "world/rules/succession.h"
#include "world/sort.h"
#include "world/table_counts.h"
#include "world/world_links.h"

namespace {

// The view can write even when the object is const; code below uses it to set packed fields
// directly.
CRecordView View(const CObject* object)
{
    return CRecordView(object->GetRecord());
}

// Returns a copy of the ids because callers go on to change the status or district of these
// officers, which may alter the city's own list during a loop.
std::vector<int> ServingIds(const CCity* city)
{
    std::vector<int> ids;
    for (int i = 0; i < city->GetPersonCount(kCityListServing); ++i) {
        ids.push_back(city->GetPersonList(kCityListServing)[i]->GetId());
    }
    return ids;
}

// A null list or a count of 0 contains nothing, so callers may pass nullptr with 0.
bool Contains(const int* list, int n, int value)
{
    return list != nullptr && std::find(list, list + n, value) != list + n;
}

bool LeavePending()
{
    return GetPlayerPort().IsLeavingGame();
}

int MonthCounter()
{
    return GetGameData()->GetElapsedMonths();
}

// Records a region once the force holds every city in it, and separately the moment it holds
// exactly 21 cities. It must run after the city has changed hands, since it reads the current
// owners.
void AddRegionRecollections(const CCity* city, const CForce* force)
{
    // Indexed by region and giving the recollection kind, which is not in region order: region 2
    // gives kind 5 and region 3 gives kind 3.
    static const int kRegionKinds[6] = {1, 2, 5, 3, 4, 6};
    const int region = city->GetRegion();
    bool all = true;
    for (int c = 0; c < kCityCount; ++c) {
        if (GetCity(c)->GetRegion() == region && GetCity(c)->GetForceIndex() != force->GetIndex()) {
            all = false;
        }
    }
    const int ruler = force->GetRulerId();
    const int flag = force->IsPlayer() ? 1 : 0;
    if (all && region < 6) {
        AddKaisouRecord(kRegionKinds[region], force->GetIndex(), city->GetIndex(), ruler, flag, 0, nullptr, nullptr,
                        nullptr);
    }
    // Tests for equality, so reaching 22 cities adds no further record of this kind.
    if (force->CountCities() == 21) {
        AddKaisouRecord(7, force->GetIndex(), city->GetIndex(), ruler, flag, 0, nullptr, nullptr, nullptr);
    }
}

} // namespace

// Copies the present state of a facility into the result record with the same index. For outcome,
// value and value2, -1 means leave the stored field alone, so a caller that wants none stored
// there must write it itself. The return value is value2 as passed in, even when nothing was
// recorded.
int RecordHouseResult(int facilityIndex, int outcome, int value, int value2)
{
    CResult* result = GetGameData()->GetResult(facilityIndex);
    const CHouse* house = GetHouse(facilityIndex);
    if (result == nullptr || house == nullptr) {
        return value2;
    }
    const CRecordView r = View(result);
    const int district = house->GetDistrictIndex();
    // Seven set bits stand for no district, and twelve set bits further down for no posted person.
    r.SetBits(0, 10, 7, district < 0 ? 0x7Fu : uint32_t(ClampRange(district, 0, kDistrictCount - 1)));
    result->SetDesign(house->IsEmpty() ? -1 : house->GetDesignIndex());
    r.SetBits(0, 24, 4, house->IsEmpty() ? 0u : uint32_t(ClampRange(house->GetLevel(), 0, 5)));
    const int posted = house->GetPostedPersonId();
    r.SetBits(1, 0, 12, posted < 0 ? 0xFFFu : uint32_t(ClampRange(posted, 0, 1499)));
    if (outcome != -1) {
        r.SetBits(1, 12, 5, uint32_t(ClampRange(outcome, 0, 15)));
    }
    if (value != -1) {
        result->SetValue(value);
    }
    if (value2 != -1) {
        // Numbers above 9999 are all stored as 10000, so 12,000 becomes 10000 while 9,999 is kept.
        // Other negative numbers than -1 become -1.
        r.SetWord(3, uint32_t(value2 < 0 ? -1 : (value2 > 9999 ? 10000 : value2)));
    }
    return value2;
}

// Sends home the officers in the city who belong to its new owner or to a force allied with it.
// AssignCityToDistrict calls this before it gathers the defenders, so that these officers are not
// moved or captured with them.
void ReturnAlliedPersonsFromCity(int cityIndex, int newForceIndex, int quiet)
{
    const CCity* city = GetCity(cityIndex);
    const CForce* newForce = GetForce(newForceIndex);
    if (city == nullptr) {
        return;
    }
    for (int id : ServingIds(city)) {
        CPerson* p = GetPerson(id);
        const int force = p->GetForceIndex();
        // An alliance counts only for an officer with a district and a force, and only while
        // months of it remain.
        const bool allied =
            p->GetDistrictIndex() != -1 && newForce != nullptr && force != -1 && newForce->GetAllianceMonths(force) > 0;
        if (force == newForceIndex || allied) {
            const CDistrict* d = GetDistrict(p->GetDistrictIndex());
            // The notice goes out before the officer is moved, and only for a district that the
            // player's ruler heads.
            if (quiet == 0 && d != nullptr && d->IsPlayerRulerDistrict()) {
                ShowRuleNotice(5032, {p, GetCity(cityIndex)});
            }
            ReturnPersonToForce(id, quiet);
        }
    }
}

// Does nothing unless the emperor is in this city. The force it acts on is the city's present
// owner, so the city must already have been handed over.
void CaptureEmperorCity(int cityIndex, int quiet)
{
    CGameData* world = GetGameData();
    CPerson* emperor = GetPerson(world->GetEmperorId());
    CCity* city = GetCity(cityIndex);
    if (emperor == nullptr || city == nullptr || GetEmperorCityIndex() != cityIndex) {
        return;
    }
    CForce* force = city->GetForce();
    if (force == nullptr) {
        return;
    }
    // A force with kingdom index 36 ends the emperor's part: he gets the dead status and the
    // function returns before the branch for other forces.
    if (force->GetKingdomIndex() == 36) {
        if (quiet == 0) {
            PlayRuleSe(13);
            ShowRuleNotice(5075, {force});
        }
        // Twelve set bits, the same pattern that RecordHouseResult stores for no person. The
        // emperor was looked up at the top, so his status can still be set afterwards.
        world->Game().SetBits(66, 0, 12, 0xFFFu);
        emperor->SetStatusField(kStatusDead);
        return;
    }
    if (quiet == 0) {
        PlayRuleSe(force->IsPlayer() ? 15 : 13);
        ShowRuleNotice(5076, {force});
    }
    force->AddFame(0, quiet == 0);
}

// Withdraws attack and transport targets that are among the given cities or can no longer be
// reached. With m at 0 districts of all forces are checked, otherwise only those of the listed
// forces. A non-zero reason is passed to the notices as it is; with 0 the code is worked out for
// each target.
void CancelDistrictOrders(const int* cities, int n, const int* forces, int m, int reason, int quiet)
{
    for (int di = 0; di < kDistrictCount; ++di) {
        CDistrict* d = GetDistrict(di);
        if (d->GetForceIndex() == -1 || d->GetCommanderId() == -1) {
            continue;
        }
        if (m != 0 && !Contains(forces, m, d->GetForceIndex())) {
            continue;
        }
        const bool player = d->IsPlayerDistrict();
        const int t = d->GetAttackTarget();
        const CCity* target = GetCity(t);
        // With no target city this starts as true, so a missing target is not treated as out of
        // reach. Otherwise one of the six adjacent cities has to belong to this district.
        bool neighbour = target == nullptr;
        for (int s = 0; target != nullptr && s < 6; ++s) {
            const CCity* next = GetCity(target->GetAdjacentId(s));
            neighbour = neighbour || (next != nullptr && next->GetDistrictIndex() == di);
        }
        if (t != -1 && (Contains(cities, n, t) || !neighbour)) {
            // Without a given reason, 0 means the target is in the list but still borders the
            // district, and 3 that it no longer does. If a district loses its only city next to
            // the target, it gets 3 although the target itself did not change hands.
            const int code = reason != 0 ? reason : (neighbour ? 0 : 3);
            if (quiet == 0 && player) {
                PlayRuleSe(13);
                if (target != nullptr) {
                    ShowRuleNotice(5033, {d, GetCity(t)}, {code});
                }
            }
            // Policy and target are reset together, so no policy is left that points at a
            // withdrawn target.
            d->SetAttackPolicy(2);
            d->SetAttackTarget(-1);
        }
        const int t2 = d->GetTransportTarget();
        if (t2 != -1) {
            const CCity* second = GetCity(t2);
            // Transport needs a route and not a border: some other city of this district must have
            // a positive hop count from the target through its own force.
            bool reachable = false;
            for (int c = 0; second != nullptr && c < kCityCount; ++c) {
                reachable =
                    reachable || (c != t2 && second->GetOwnForceHops(c) > 0 && GetCity(c)->GetDistrictIndex() == di);
            }
            if (Contains(cities, n, t2) || !reachable) {
                const int code = reason != 0 ? reason : (reachable ? 0 : 3);
                if (quiet == 0 && player) {
                    PlayRuleSe(13);
                    if (second != nullptr) {
                        ShowRuleNotice(5034, {d, GetCity(t2)}, {code});
                    }
                }
                d->SetTransportPolicy(2);
                d->SetTransportTarget(-1);
            }
        }
    }
}

// Works out anew which cities are isolated and applies the effects only where the state changed. A
// city that stays isolated loses no troops a second time.
void UpdateCutOffCities()
{
    // The hop tables are refreshed first so that the isolation check below works on the present
    // ownership.
    RefreshCityHopTables();
    std::array<bool, kCityCount> before{};
    for (int c = 0; c < kCityCount; ++c) {
        // The old state is kept before the flag is cleared; each valid force then sets the flags
        // of its own cities again.
        before[size_t(c)] = GetCity(c)->IsIsolated();
        GetCity(c)->SetIsolated(false);
    }
    for (int f = 0; f < kForceCount; ++f) {
        if (GetForce(f)->IsValid()) {
            GetForce(f)->UpdateIsolatedCities();
        }
    }
    std::array<int, kCityCount> changed{};
    int n = 0;
    for (int c = 0; c < kCityCount; ++c) {
        if (GetCity(c)->IsIsolated() != before[size_t(c)]) {
            changed[size_t(n++)] = c;
        }
    }
    const int keys[2] = {kCityKeyForceIndex, kCityKeyIndex};
    const int orders[2] = {1, 1};
    // Sorted by force and then by city index, so that notices about one force come together.
    if (n > 1) {
        SortCityIndexes(n, changed.data(), keys, orders, 2);
    }
    for (int i = 0; i < n; ++i) {
        CCity* city = GetCity(changed[size_t(i)]);
        const CForce* force = city->GetForce();
        const CPerson* ruler = force == nullptr ? nullptr : GetPerson(force->GetRulerId());
        CCity* rulerCity = ruler == nullptr ? nullptr : GetCity(GetLivingPersonCityIndex(ruler->GetId()));
        // A city whose force has no ruler, or whose ruler is in no city, is skipped without loss
        // or notice. The check also guarantees that force is not null further down.
        if (rulerCity == nullptr) {
            continue;
        }
        if (city->IsIsolated()) {
            const int troops = city->GetTroops();
            // Three tenths of the troops are lost, rounded down but at least 1 while there are
            // any: 1,000 lose 300, 2 lose 1 and 0 lose none.
            const int loss = troops == 0 ? 0 : std::max(troops * 3 / 10, 1);
            city->SetTroops(troops - loss);
            if (!LeavePending()) {
                ShowRuleNotice(5073, {city, rulerCity}, {loss});
            }
        } else if (force->IsPlayer() && !LeavePending()) {
            // Reconnection is announced only for the player's cities, while the loss above is
            // announced for every force.
            ShowRuleNotice(5074, {city, rulerCity});
        }
    }
}

namespace {

// Defenders go to the best refuge of their force, on the road there; with none they are taken.
void MoveDefendersToRefuge(CCity* city, int cityIndex, const std::vector<int>& defenders)
{
    std::array<int, kCityCount> candidates{};
    int count = 0;
    for (int c = 0; c < kCityCount; ++c) {
        // Hops are counted through the losing force's own cities, so this has to run while the
        // city still belongs to its old district.
        if (city->GetOwnForceHops(c) > 0) {
            candidates[size_t(count++)] = c;
        }
    }
    if (count > 1) {
        SetSortReferenceCity(city);
        const int keys[4] = {kCityKeySameDistrictAsReference, kCityKeyOwnForceHopsFromReference, kCityKeyCityFlag,
                             kCityKeyIndex};
        const int orders[4] = {0, 1, 0, 1};
        SortCityIndexes(count, candidates.data(), keys, orders, 4);
    }
    if (count > 0) {
        const int refuge = candidates[0];
        CCity* refugeCity = GetCity(refuge);
        for (int id : defenders) {
            // Every defender gets the new post before any travel is set up, so the governor of the
            // refuge is chosen with all of them present.
            ChangePersonStatus(id, kStatusServing, refuge, 1);
        }
        RefreshCityGovernor(refuge);
        const int months = CalcTravelMonths(city->GetOwnForceHops(refuge));
        for (int id : defenders) {
            CActionUnit* unit = FindFreeActionUnit(GetActionUnitTable());
            if (unit == nullptr) {
                // When the action units run out, the remaining officers already serve at the
                // refuge and simply get no travel order.
                break;
            }
            const int members[5] = {id, -1, -1, -1, -1};
            unit->Fill(kActionReturn, members, refugeCity->GetDistrictIndex(), refuge, refuge, months, false, 0, 0, 0,
                       false, nullptr, 1, -1);
        }
    } else {
        for (int id : defenders) {
            // With no refuge the defenders become captives in the lost city, which then needs its
            // own governor refreshed.
            ChangePersonStatus(id, kStatusCaptive, cityIndex, 1);
        }
        RefreshCityGovernor(cityIndex);
    }
}

// A taken city starts afresh: captives stamped, not isolated, requests on it by its new owner closed.
void ResetTakenCity(CCity* city, int cityIndex, int newForceIndex)
{
    // Runs after the defenders were dealt with, so officers captured a moment ago are stamped too.
    for (int i = 0; i < city->GetPersonCount(kCityListCaptive); ++i) {
        city->GetPersonList(kCityListCaptive)[i]->SetStatusStamp(MonthCounter());
    }
    city->SetIsolated(false);
    View(city).SetBits(27, 0, 12, uint32_t(ClampRange(MonthCounter(), 0, 2047)));
    for (int f = 0; f < kForceCount; ++f) {
        CForce* force = GetForce(f);
        // The check for -1 keeps a city that ends up without an owner from matching requests that
        // have no addressee.
        if (force->IsValid() && force->GetRequestAddressee() == newForceIndex && newForceIndex != -1 &&
            force->GetRequestTarget() == cityIndex) {
            force->CloseRequest(0, false);
        }
    }
}

// The facilities' works end with the owner: each slot's result records how it stood.
void RecordFacilityOutcomesOfTakenCity(const CCity* city, int cityIndex)
{
    CGameData* world = GetGameData();
    for (int s = 0; s < city->GetHouseSlotCount(); ++s) {
        // House slots are numbered through all cities, with kHouseSlotsPerCity for each, and the
        // result table uses the same number.
        const int slot = cityIndex * kHouseSlotsPerCity + s;
        const CHouse* house = GetHouse(slot);
        const CActionUnit* posted = house->GetPostedActionUnit();
        int outcome = 1;
        // Empty slots and those in state 0 have no outcome (-1). Otherwise a posted unit gives 1
        // and none gives 0.
        if (house->IsEmpty() || house->GetState() == 0) {
            outcome = -1;
        } else if (posted != nullptr) {
            outcome = 1;
        } else {
            outcome = 0;
        }
        int value = -1;
        // Only two kinds of facility store a value: kind 3 stores 0 when the unit's target is 3
        // and 1 otherwise, and kind 5 stores the target itself.
        if (posted != nullptr && house->GetKind() == 3) {
            value = posted->GetTarget() != 3 ? 1 : 0;
        } else if (posted != nullptr && house->GetKind() == 5) {
            value = posted->GetTarget();
        }
        // This fills in the house fields, but it skips arguments of -1. The three writes after it
        // store none explicitly, so that no earlier outcome or value stays in the record.
        RecordHouseResult(slot, outcome, -1, -1);
        CResult* result = world->GetResult(slot);
        View(result).SetBits(1, 12, 5, outcome < 0 ? 0x1Fu : uint32_t(ClampRange(outcome, 0, 15)));
        result->SetValue(value);
        View(result).SetWord(3, 0xFFFFFFFFu);
    }
}

// The city's officers, command records and armies, and the city itself, now belong to the district (-1 none).
void MoveCityRecordsToDistrict(CCity* city, int cityIndex, int district, int keepPersons, int noCutOffUpdate)
{
    // Covers whoever still serves here; defenders sent to a refuge or captured are no longer on
    // the list.
    for (int id : ServingIds(city)) {
        UpdatePersonDistrict(id, district, keepPersons, noCutOffUpdate);
    }
    for (int r = 0; r < kActionUnitCount; ++r) {
        CActionUnit* unit = GetActionUnit(r);
        if (!unit->IsFree() && unit->GetCityIndex() == cityIndex) {
            unit->SetDistrict(district);
        }
    }
    for (int a = 0; a < kGunzeiCount; ++a) {
        CGunzei* army = GetGunzei(a);
        if (!army->IsFree() && army->GetHomeCityIndex() == cityIndex) {
            army->SetDistrict(district);
        }
    }
    // Changes only the city's own field. The city lists of the two districts are updated by the
    // caller.
    city->SetDistrict(district);
}

// The district that lost the city dissolves when it is left empty (recording the fall of a last district),
// else chooses a commander again when its own is no longer in any of its cities.
void SettleDistrictAfterLoss(CDistrict* oldDistrict, int oldDistrictIndex, const CForce* oldForce, int oldRulerId,
                             const CDistrict* newDistrict, const CForce* newForce, int newForceIndex,
                             int noCutOffUpdate, IRuleMapView* mapView)
{
    if (oldDistrict->GetCityCount() == 0) {
        // Written before the district is dissolved, while the force and its ruler can still be
        // read. A ruler of grade 3 gives kind 10, any other or a missing one kind 11.
        if (oldForce->GetDistrictCount() <= 1 && noCutOffUpdate == 0) {
            const CPerson* oldRuler = GetPerson(oldRulerId);
            AddKaisouRecord(oldRuler != nullptr && oldRuler->GetGrade() == 3 ? 10 : 11, newForceIndex,
                            GetLivingPersonCityIndex(oldRulerId), oldRulerId,
                            newDistrict != nullptr && newDistrict->IsPlayerDistrict() ? 1 : 0, 0,
                            newForce == nullptr ? nullptr : newForce->GetRulerFullName(), nullptr, nullptr);
        }
        DissolveDistrict(oldDistrictIndex, noCutOffUpdate, mapView);
    } else {
        bool commanderPresent = false;
        const int commander = oldDistrict->GetCommanderId();
        // With no commander the loop does not run, so commanderPresent stays false and a new one
        // is chosen.
        for (int i = 0; i < oldDistrict->GetCityCount() && commander != -1; ++i) {
            commanderPresent = commanderPresent || oldDistrict->GetCities()[i]->HasServingOfficer(commander);
        }
        if (!commanderPresent) {
            oldDistrict->ChooseCommander(0, 0);
        }
    }
}

// A ruler standing in a city of the district takes its command.
void LetRulerCommandDistrict(CDistrict* newDistrict, const CForce* newForce)
{
    const int ruler = newForce->GetRulerId();
    if (newDistrict->GetCommanderId() != ruler) {
        for (int i = 0; i < newDistrict->GetCityCount(); ++i) {
            if (newDistrict->GetCities()[i]->HasServingOfficer(ruler)) {
                // The ruler's id is not passed on; this relies on ChooseCommander to pick him when
                // he is present.
                newDistrict->ChooseCommander(0, 0);
                break;
            }
        }
    }
}

} // namespace

void RecordCityFacilityResults(int cityIndex)
{
    if (const CCity* city = GetCity(cityIndex)) {
        RecordFacilityOutcomesOfTakenCity(city, cityIndex);
    }
}

// Main entry for handing over a city; a district index without a valid district leaves it
// ownerless. A move within one force skips the steps tied to a new owner. A non-zero keepPersons
// leaves the officers in place, and a non-zero noCutOffUpdate holds back the isolation update.
// mapView may be null.
void AssignCityToDistrict(int cityIndex, int districtIndex, int quiet, int keepPersons, int noCutOffUpdate,
                          IRuleMapView* mapView)
{
    CCity* city = GetCity(cityIndex);
    if (city == nullptr) {
        return;
    }
    const int oldDistrictIndex = city->GetDistrictIndex();
    CDistrict* oldDistrict = GetDistrict(oldDistrictIndex);
    CForce* oldForce = oldDistrict == nullptr ? nullptr : oldDistrict->GetForce();
    CDistrict* newDistrict = GetDistrict(districtIndex);
    // A district that no force holds counts as none, so the city then gets district -1.
    if (newDistrict != nullptr && newDistrict->GetForceIndex() == -1) {
        newDistrict = nullptr;
    }
    CForce* newForce = newDistrict == nullptr ? nullptr : newDistrict->GetForce();
    const int oldForceIndex = oldForce == nullptr ? -1 : oldForce->GetIndex();
    const int newForceIndex = newForce == nullptr ? -1 : newForce->GetIndex();
    // Read now because the old force may lose its last district, and with it its ruler, further
    // down.
    const int oldRulerId = oldForce == nullptr ? -1 : oldForce->GetRulerId();
    const bool ownerChanges = oldForceIndex != newForceIndex;

    if (ownerChanges) {
        ReturnAlliedPersonsFromCity(cityIndex, newForceIndex, quiet);
        std::vector<int> defenders;
        for (int id : ServingIds(city)) {
            CPerson* p = GetPerson(id);
            // Running orders are cancelled even when officers are kept, and before IsInCity is
            // asked, so the answer reflects the cancelled order.
            if (CActionUnit* unit = p->GetActionUnit(); unit != nullptr) {
                CancelActionUnit(unit->GetIndex(), quiet);
            }
            if (keepPersons == 0 && p->IsInCity()) {
                defenders.push_back(id);
            }
        }
        if (!defenders.empty()) {
            MoveDefendersToRefuge(city, cityIndex, defenders);
        }
        ResetTakenCity(city, cityIndex, newForceIndex);
        RecordFacilityOutcomesOfTakenCity(city, cityIndex);
    }
    MoveCityRecordsToDistrict(city, cityIndex, newDistrict == nullptr ? -1 : districtIndex, keepPersons,
                              noCutOffUpdate);
    if (oldDistrict != nullptr) {
        // Removal comes before adding. If old and new district are the same, the other order would
        // take the city out of the list again.
        oldDistrict->RemoveCity(cityIndex);
    }
    if (newDistrict != nullptr) {
        newDistrict->AddCity(cityIndex);
    }
    if (mapView != nullptr) {
        mapView->RefreshSlot(66, -1);
    }
    if (oldDistrict != nullptr && oldForce != nullptr && oldDistrict->GetForceIndex() != -1) {
        SettleDistrictAfterLoss(oldDistrict, oldDistrictIndex, oldForce, oldRulerId, newDistrict, newForce,
                                newForceIndex, noCutOffUpdate, mapView);
    }
    if (newDistrict != nullptr && newForce != nullptr) {
        LetRulerCommandDistrict(newDistrict, newForce);
    }
    if (ownerChanges) {
        // The city belongs to its new owner by now, which CaptureEmperorCity relies on. With
        // officers kept, it runs only if there was no old ruler.
        if (keepPersons == 0 || oldRulerId == -1) {
            CaptureEmperorCity(cityIndex, quiet);
        }
        // One city, all forces, no given reason: orders aimed at this city and those that lost
        // their reach through the handover are withdrawn.
        CancelDistrictOrders(&cityIndex, 1, nullptr, 0, 0, quiet);
        // True when the old force ended during the steps above, for example by losing its last
        // district.
        const bool oldGone = oldForce != nullptr && !oldForce->IsValid();
        const CPerson* oldRuler = GetPerson(oldRulerId);
        // While the old force lives on, the update waits if officers were kept or if its ruler is
        // missing or captive. Once that force is gone, only noCutOffUpdate can hold it back.
        if (noCutOffUpdate == 0 && (keepPersons == 0 || oldGone) &&
            (oldGone || (oldRuler != nullptr && !oldRuler->IsCaptive()))) {
            UpdateCutOffCities();
        }
    }
    // Outside the owner check, so a move between two districts of the same force comes here as
    // well.
    if (newForce != nullptr && newForce->IsValid()) {
        AddRegionRecollections(city, newForce);
    }
    if (oldForce != nullptr) {
        oldForce->MoveRulerDistrictFirst();
    }
    if (newForce != nullptr) {
        newForce->MoveRulerDistrictFirst();
    }
}
