/*
 * Rebuilds the links that run backwards through the world records: persons store their city,
 * cities their district and districts their force, and the lists on the owning side are derived
 * from those indices. Each rebuild first empties its target on every owner, then walks the members
 * in ascending index, so running it again starts from nothing and leaves no stale entries. A
 * member whose index yields no owner is left out. RebuildWorldLinks runs all of them, then renews
 * the hop tables and the isolation flags.
 */
#include "world/world_links.h"

#include <algorithm>

#include "world/game_data.h"
#include "world/item_holders.h"
#include "world/person.h"
#include "world/player_port.h"
#include "world/rules/city_distance.h"

namespace {

} // namespace

void RunEventRestartHook()
{
    GetPlayerPort().RestartEvents();
}

// The emperor status gives -1 just as death does, even if the record still yields a city.
int GetLivingPersonCityIndex(int personId)
{
    const CPerson* person = GetPerson(personId);
    if (person == nullptr || person->GetStatus() == kStatusDead || person->GetStatus() == kStatusEmperor) {
        return -1;
    }
    return person->GetCityIndex();
}

void RebuildCityPersonLists()
{
    for (int c = 0; c < kCityCount; ++c) {
        GetCity(c)->ClearPersonLists();
    }
    for (int id = 0; id < kPersonCount; ++id) {
        const CPerson* person = GetPerson(id);
        if (!person->IsValid()) {
            continue;
        }
        CCity* city = GetCity(person->GetCityIndex());
        if (city == nullptr) {
            continue;
        }
        // A person enters at most one list of his city; any other status, such as dead, enters
        // none.
        switch (person->GetStatus()) {
        case kStatusServing:
            city->AddPerson(kCityListServing, id);
            break;
        case kStatusCaptive:
            city->AddPerson(kCityListCaptive, id);
            break;
        case kStatusFree:
            city->AddPerson(kCityListFree, id);
            break;
        case kStatusUndiscovered:
            city->AddPerson(kCityListUndiscovered, id);
            break;
        default:
            break;
        }
    }
}

void RebuildDistrictCityLists()
{
    for (int d = 0; d < kDistrictCount; ++d) {
        GetDistrict(d)->ClearCities();
    }
    for (int c = 0; c < kCityCount; ++c) {
        CDistrict* district = GetDistrict(GetCity(c)->GetDistrictIndex());
        if (district != nullptr) {
            district->AddCity(c);
        }
    }
}

void RebuildDistrictCaptiveLists()
{
    for (int d = 0; d < kDistrictCount; ++d) {
        GetDistrict(d)->ClearCaptives();
    }
    // Covers only the ids below kOfficerCount. The district comes from the captive's own record,
    // not from the city that holds him.
    for (int id = 0; id < kOfficerCount; ++id) {
        const CPerson* person = GetPerson(id);
        if (!person->IsCaptive()) {
            continue;
        }
        CDistrict* district = GetDistrict(person->GetDistrictIndex());
        if (district != nullptr) {
            district->AddCaptive(id);
        }
    }
}

void RebuildForceDistrictLists()
{
    for (int f = 0; f < kForceCount; ++f) {
        GetForce(f)->ClearDistricts();
    }
    for (int d = 0; d < kDistrictCount; ++d) {
        CForce* force = GetForce(GetDistrict(d)->GetForceIndex());
        if (force != nullptr) {
            force->AddDistrict(d);
        }
    }
}

// A posting needs a command record in use: a person who names a work house but is no member of
// such a record leaves it at -1. If two members name the same house, the later one visited stays.
void RebuildHousePostings()
{
    for (int h = 0; h < kHouseCount; ++h) {
        GetHouse(h)->SetPostedPersonId(-1);
    }
    for (int r = 0; r < kActionUnitCount; ++r) {
        const CActionUnit* unit = GetActionUnit(r);
        if (unit->IsFree()) {
            continue;
        }
        for (int m = 0; m < 5; ++m) {
            const CPerson* member = GetPerson(unit->GetMemberId(m));
            if (member == nullptr) {
                continue;
            }
            CHouse* house = GetHouse(member->GetWorkHouseIndex());
            if (house != nullptr) {
                house->SetPostedPersonId(member->GetId());
            }
        }
    }
}

void RebuildReservedSums()
{
    for (int c = 0; c < kCityCount; ++c) {
        GetCity(c)->ClearReserved();
    }
    for (int r = 0; r < kActionUnitCount; ++r) {
        const CActionUnit* unit = GetActionUnit(r);
        if (unit->GetType() != kActionTransport) {
            continue;
        }
        CCity* city = GetCity(unit->GetCityIndex());
        // Transports to the same city add up. Amounts 500, -20 and 30 reserve 500, 0 and 30, so a
        // negative one can't lower what other transports reserved.
        if (city != nullptr) {
            // A negative amount carries nothing.
            city->AddReserved(std::max(unit->GetAmount(0), 0), std::max(unit->GetAmount(1), 0),
                              std::max(unit->GetAmount(2), 0));
        }
    }
}

void RebuildWorldLinks()
{
    MarkItemHoldersStale(); // the item block may have been loaded whole
    RebuildCityPersonLists();
    RebuildDistrictCityLists();
    RebuildDistrictCaptiveLists();
    RebuildHousePostings();
    RebuildReservedSums();
    RebuildForceDistrictLists();
    for (int c = 0; c < kCityCount; ++c) {
        GetCity(c)->ClearHopTables();
    }
    LoadCityDistanceTable();
    RefreshCityHopTables();
    // Must precede the loop below: only valid forces update the flags, so a city that no update
    // touches would otherwise keep its old one.
    for (int c = 0; c < kCityCount; ++c) {
        GetCity(c)->SetIsolated(false);
    }
    for (int f = 0; f < kForceCount; ++f) {
        CForce* force = GetForce(f);
        if (force->IsValid()) {
            force->UpdateIsolatedCities();
        }
    }
}
