/*
 * Moves persons between statuses and cities and keeps the records that depend on this in step.
 * ChangePersonStatus builds a CStatusChange, which remembers the old city and status and then runs
 * the one transition asked for: off the old list, to the new place, onto the new list. Changes to
 * a city's serving list run through UpdateCityServingList, which may have RefreshCityGovernor pick
 * the governor again. That in turn can replace the district commander and reorder the force's
 * districts. ReplaceEmperor writes the emperor's status directly, outside these transitions.
 */
#include "world/rules/person_status.h"

#include <array>

#include "world/game_data.h"
#include "world/rules/city_capture.h"
#include "world/rules/command_rules.h"
#include "world/rules/force_end.h"
#include "world/rules/succession.h"
#include "world/table_counts.h"
#include "world/world_links.h"

namespace {

// A location can hold other values than a city index; only 0 to kCityCount - 1 names a city
// directly.
bool IsCityCode(int location)
{
    return location >= 0 && location < kCityCount;
}

// Items hold their holder's id, so the whole item table is searched; a person without items
// changes nothing.
void SetItemsState(int personId, int state)
{
    for (int i = 0; i < kItemCount; ++i) {
        CItem* item = GetItem(i);
        if (item != nullptr && item->IsValid() && item->GetHolderId() == personId) {
            item->SetState(state);
        }
    }
}

void RemoveFromList(int city, int list, int personId)
{
    if (CCity* c = GetCity(city); c != nullptr) {
        c->RemovePerson(list, personId);
    }
}

// The city is looked up at the time of the call, so the person must already have been placed, or
// he lands on the list of the city he is leaving.
void EnterList(int list, int personId)
{
    if (CCity* c = GetCity(GetLivingPersonCityIndex(personId)); c != nullptr) {
        c->AddPerson(list, personId);
    }
}

// One status change of one person: where he was, where he goes, and the list moves between.
class CStatusChange {
public:
    // Old city and old status are read here, before a transition writes anything. The later steps
    // rely on these copies, because the person's own fields change on the way.
    CStatusChange(CPerson* p, int id, int location, int quiet)
        : m_p(p), m_id(id), m_location(location), m_quiet(quiet), m_oldCity(GetLivingPersonCityIndex(id)),
          m_old(p->GetStatus())
    {
    }

    void ToNotYetAppeared()
    {
        // Only a dead person or one who has not yet appeared is placed here; other statuses stay
        // as they are, though the item states are still reset.
        if (m_old == kStatusNotYetAppeared) {
            Place();
        } else if (m_old == kStatusDead) {
            Status(kStatusNotYetAppeared);
            Place();
        }
        SetItemsState(m_id, 0);
    }

    void ToUndiscovered()
    {
        // Captives and the emperor cannot become undiscovered: their status, place and lists stay,
        // and only the item states change.
        if (m_old == kStatusCaptive || m_old == kStatusEmperor) {
            SetItemsState(m_id, 0);
            return;
        }
        if (m_old == kStatusUndiscovered) {
            // Same status with a new location is a plain move between two cities' lists; with -1
            // he stays listed where he is.
            if (m_location != -1) {
                Remove(kCityListUndiscovered);
                Place();
                EnterList(kCityListUndiscovered, m_id);
            }
            SetItemsState(m_id, 0);
            return;
        }
        Status(kStatusUndiscovered);
        if (m_old == kStatusFree) {
            Remove(kCityListFree);
        } else if (m_old == kStatusServing) {
            Leave();
        }
        Place();
        // A location that is no city code leaves him on no list of undiscovered persons.
        if (InCity()) {
            EnterList(kCityListUndiscovered, m_id);
        }
        SetItemsState(m_id, 0);
    }

    void ToFree()
    {
        switch (m_old) {
        // These two are not freed: status and location stay, and only the item states below are
        // written.
        case kStatusNotYetAppeared:
        case kStatusEmperor:
            break;
        case kStatusUndiscovered:
            Status(kStatusFree);
            Remove(kCityListUndiscovered);
            Place();
            if (InCity()) {
                EnterList(kCityListFree, m_id);
            }
            break;
        case kStatusFree:
            if (m_location != -1) {
                Remove(kCityListFree);
                Place();
                EnterList(kCityListFree, m_id);
            }
            break;
        case kStatusServing:
            Status(kStatusFree);
            Leave();
            // A serving officer may stand at a location that is no city, so he is settled in one
            // before he joins its free list.
            PlaceInCity();
            EnterList(kCityListFree, m_id);
            break;
        case kStatusCaptive:
            Status(kStatusFree);
            Remove(kCityListCaptive);
            // A captive is recorded twice, in the city's captive list and in the district's, and
            // both entries must go.
            Release();
            PlaceInCity();
            EnterList(kCityListFree, m_id);
            break;
        default: // dead
            Status(kStatusFree);
            Place();
            EnterList(kCityListFree, m_id);
            break;
        }
        SetItemsState(m_id, 1);
    }

    void ToServing()
    {
        switch (m_old) {
        case kStatusEmperor:
            break;
        case kStatusServing:
            // A serving officer who moves leaves and joins again, even within one city, so both
            // cities get their chance to pick a governor again.
            if (m_location != -1) {
                Leave();
                Place();
                Join();
            }
            break;
        // The dead and those not yet appeared also come here; they are on no list that needs
        // clearing, so they are just placed and joined.
        default:
            Status(kStatusServing);
            if (m_old == kStatusUndiscovered) {
                Remove(kCityListUndiscovered);
            } else if (m_old == kStatusFree) {
                Remove(kCityListFree);
            } else if (m_old == kStatusCaptive) {
                Remove(kCityListCaptive);
                Release();
            }
            Place();
            Join();
            break;
        }
        SetItemsState(m_id, 1);
    }

    void ToCaptive()
    {
        // Only a serving person can be captured; the second branch moves a man who is already a
        // captive to another city.
        if (m_old == kStatusServing) {
            Status(kStatusCaptive);
            Leave();
            PlaceInCity();
            EnterList(kCityListCaptive, m_id);
            // The district is read after the move, through the person himself, and Release later
            // looks it up the same way.
            if (CDistrict* d = GetDistrict(m_p->GetDistrictIndex()); d != nullptr) {
                d->AddCaptive(m_id);
            }
        } else if (m_old == kStatusCaptive && m_location != -1) {
            Remove(kCityListCaptive);
            PlaceInCity();
            EnterList(kCityListCaptive, m_id);
        }
        // Written whatever the old status was, so moving a captive also restarts his count of
        // months.
        m_p->SetStatusStamp(GetGameData()->GetElapsedMonths());
    }

    void ToDead()
    {
        switch (m_old) {
        case kStatusNotYetAppeared:
        case kStatusUndiscovered:
            // The undiscovered list is cleared for both statuses.
            Remove(kCityListUndiscovered);
            Status(kStatusDead);
            break;
        case kStatusFree:
            Remove(kCityListFree);
            Status(kStatusDead);
            break;
        case kStatusServing:
            Status(kStatusDead);
            Leave();
            break;
        case kStatusCaptive:
            Status(kStatusDead);
            Remove(kCityListCaptive);
            Release();
            break;
        default:
            break;
        }
        // Comes last, after the lists have been cleared through the old city.
        m_p->SetLocation(-1);
    }

private:
    void Place()
    {
        if (m_location != -1) {
            m_p->SetLocation(m_location);
        }
    }
    // Ensures the location is a city code: one that is not, whether given or kept, is replaced by
    // the index of the city the person counts as being in.
    void PlaceInCity()
    {
        Place();
        if (!IsCityCode(m_p->GetLocation())) {
            m_p->SetLocation(GetLivingPersonCityIndex(m_id));
        }
    }
    bool InCity() const { return IsCityCode(m_p->GetLocation()); }
    // Works on the remembered old city, so it stays right even after the person has been placed
    // elsewhere.
    void Remove(int list) { RemoveFromList(m_oldCity, list, m_id); }
    void Join() { AddToCityServingList(m_id, m_quiet, GetLivingPersonCityIndex(m_id)); }
    void Leave() { RemoveFromCityServingList(m_id, m_quiet, m_oldCity); }
    void Release()
    {
        // A person without a district has no captive entry to clear.
        if (CDistrict* d = GetDistrict(m_p->GetDistrictIndex()); d != nullptr) {
            d->RemoveCaptive(m_id);
        }
    }
    void Status(int s) { m_p->SetStatusField(s); }

    CPerson* m_p;
    int m_id;
    int m_location;
    int m_quiet;
    int m_oldCity;
    int m_old;
};

} // namespace

void ChangePersonStatus(int id, int newStatus, int location, int quiet)
{
    CPerson* p = GetPerson(id);
    if (p == nullptr || newStatus < 0 || newStatus > kStatusDead) {
        return;
    }
    CStatusChange change(p, id, location, quiet);
    switch (newStatus) {
    case kStatusNotYetAppeared:
        change.ToNotYetAppeared();
        return;
    case kStatusUndiscovered:
        change.ToUndiscovered();
        return;
    case kStatusFree:
        change.ToFree();
        return;
    case kStatusServing:
        change.ToServing();
        return;
    case kStatusCaptive:
        change.ToCaptive();
        return;
    // The range check above leaves only the dead status for this case.
    default:
        change.ToDead();
        return;
    }
}

// Adds first, then removes. The governor is picked again when someone was added or the governor
// himself was removed: taking away an ordinary officer leaves him in office. An id of -1 among the
// added is skipped.
void UpdateCityServingList(int cityIndex, const int* added, int addedCount, const int* removed, int removedCount,
                           int quiet)
{
    CCity* city = GetCity(cityIndex);
    if (city == nullptr) {
        return;
    }
    bool refresh = false;
    for (int i = 0; i < addedCount; ++i) {
        if (added[i] != -1) {
            city->AddPerson(kCityListServing, added[i]);
            refresh = true;
        }
    }
    const int governor = city->GetGovernorId();
    for (int i = 0; i < removedCount; ++i) {
        city->RemovePerson(kCityListServing, removed[i]);
        if (removed[i] != -1 && removed[i] == governor) {
            refresh = true;
        }
    }
    // With quiet set the lists change but the governor stays as he was, so a caller doing many
    // changes can refresh once at the end.
    if (refresh && quiet == 0) {
        RefreshCityGovernor(cityIndex);
    }
}

void AddToCityServingList(int personId, int quiet, int cityIndex)
{
    UpdateCityServingList(cityIndex, &personId, 1, nullptr, 0, quiet);
}

void RemoveFromCityServingList(int personId, int quiet, int cityIndex)
{
    UpdateCityServingList(cityIndex, nullptr, 0, &personId, 1, quiet);
}

// Picks the governor from the serving list: the force's ruler first, then a district commander,
// then whoever ChooseSuccessor names. An empty list leaves the city with governor -1.
void RefreshCityGovernor(int cityIndex)
{
    CCity* city = GetCity(cityIndex);
    if (city == nullptr) {
        return;
    }
    const int n = city->GetPersonCount(kCityListServing);
    CPerson* const* list = city->GetPersonList(kCityListServing);
    int ruler = -1;
    int commander = -1;
    std::array<int, kCityListCapacity> ids{};
    for (int i = 0; i < n; ++i) {
        // Each listed person is a candidate for ChooseSuccessor, but only those whose status is
        // serving can claim the post as ruler or commander.
        ids[size_t(i)] = list[i]->GetId();
        if (!list[i]->IsServing()) {
            continue;
        }
        if (list[i]->IsRuler()) {
            ruler = list[i]->GetId();
        }
        if (list[i]->IsDistrictCommander()) {
            commander = list[i]->GetId();
        }
    }
    int governor = -1;
    if (n > 0) {
        if (ruler != -1) {
            governor = ruler;
        } else if (commander != -1) {
            governor = commander;
        } else {
            const int chosen = ChooseSuccessor(ids.data(), n, 0);
            governor = GetPerson(chosen) != nullptr ? chosen : -1;
        }
    }
    city->SetGovernor(governor);
    CDistrict* district = city->GetDistrict();
    if (governor == -1 || district == nullptr) {
        return;
    }
    const int districtCommander = district->GetCommanderId();
    // A ruler governing here while another existing person commands the district makes the
    // district choose its commander anew.
    if (governor == ruler && GetPerson(districtCommander) != nullptr && districtCommander != ruler) {
        district->ChooseCommander(0, 0);
    }
    if (CForce* force = district->GetForce(); force != nullptr) {
        force->MoveRulerDistrictFirst();
    }
}

void RefreshForceGovernors(int forceIndex)
{
    CForce* force = GetForce(forceIndex);
    if (force == nullptr || !force->IsValid()) {
        return;
    }
    // The cities are collected before the loop, since a refresh can reorder the force's districts.
    std::array<int, kCityCount> cities{};
    const int n = force->CollectCities(cities.data());
    for (int i = 0; i < n; ++i) {
        RefreshCityGovernor(cities[size_t(i)]);
    }
}

void RefreshGovernorsOfForces36To39()
{
    for (int f = kFirstNewForce; f < kForceCount; ++f) {
        RefreshForceGovernors(f);
    }
}

void SetPersonFreeInCity(CCity* city, int personId)
{
    if (city != nullptr) {
        // Quiet is 1, so an officer freed this way does not make the city pick a new governor
        // here.
        ChangePersonStatus(personId, kStatusFree, city->GetIndex(), 1);
    }
}

int GetEmperorCityIndex()
{
    const int emperor = GetGameData()->GetEmperorId();
    const CPerson* p = GetPerson(emperor);
    if (p == nullptr || p->IsDead()) {
        return -1;
    }
    return p->GetCityIndex();
}

void ReplaceEmperor(int personId)
{
    CGameData* world = GetGameData();
    CPerson* old = GetPerson(world->GetEmperorId());
    // Read before anything is written, because the successor takes over the old emperor's
    // location.
    const int oldLocation = old == nullptr ? -1 : old->GetLocation();
    if (CPerson* next = GetPerson(personId); next != nullptr) {
        next->SetStatusField(kStatusEmperor);
        next->SetLocation(oldLocation == -1 ? -1 : ClampRange(oldLocation, 0, 2304));
    }
    // Naming the reigning emperor again must not mark him dead.
    if (old != nullptr && old->GetId() != personId) {
        old->SetStatusField(kStatusDead);
        old->SetLocation(-1);
    }
    // The id is kept in 12 bits, with all bits set for no emperor; real ids end at 1499, well
    // below 4095.
    world->Game().SetBits(66, 0, 12, personId < 0 ? 0xFFFu : uint32_t(ClampRange(personId, 0, 1499)));
}

void MovePersonToCity(int personId, int cityIndex)
{
    CPerson* p = GetPerson(personId);
    if (p == nullptr) {
        return;
    }
    // The running action is cancelled before the person is moved.
    if (CActionUnit* unit = p->GetActionUnit(); unit != nullptr) {
        CancelActionUnit(unit->GetIndex(), 1);
    }
    const CCity* target = GetCity(cityIndex);
    const CCity* current = p->GetCity();
    // A district commander who leaves for another district cannot simply go. A ruler takes the
    // target city into his own district; another commander hands over to a successor, or the
    // district is merged when there is none.
    if (p->IsDistrictCommander() && !p->IsInArmy() && target != nullptr && current != nullptr &&
        current->GetDistrictIndex() != target->GetDistrictIndex()) {
        const int district = p->GetDistrictIndex();
        if (p->IsRuler()) {
            AssignCityToDistrict(cityIndex, district, 1, 0, 1, nullptr);
        } else {
            const int successor = ChooseDistrictSuccessor(district, personId);
            if (successor != -1) {
                GetDistrict(district)->SetCommander(successor);
            } else {
                MergeDistricts(district, -1);
            }
        }
    }
    // Passing the current status makes this a pure move; the status is read only now, after the
    // steps above.
    ChangePersonStatus(personId, p->GetStatus(), cityIndex, 0);
}
