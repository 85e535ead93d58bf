/*
 * Builds the candidates for a deeper level of the selection: the objects that belong to a force,
 * corps, city or officer. FillSubList picks the collector for the parent's type; the collector
 * gathers ids into an IdList and sorts them, and only then are the ids turned into objects in a
 * freshly allocated PickItem array. Pairs with no collector leave the list empty, which looks to
 * the caller the same as a parent that owns nothing. Collecting a force's ranks also sets the
 * force the rank list refers to.
 */
#include <array>
#include <new>

#include "info/list_context.h"
#include "info/selection_flow.h"
#include "ovgl/memory_allocator.h"
#include "platform/err_log_file.h"
#include "world/city.h"
#include "world/district.h"
#include "world/force.h"
#include "world/person.h"
#include "world/person_tables.h"
#include "world/reference_tables.h"
#include "world/sort.h"

namespace {

constexpr int kRankCount = 82;

// The ids of one sub-list; bounded by the largest list there is (every person).
struct IdList {
    std::array<int, kPersonCount> ids{};
    int count = 0;
    void Add(int id)
    {
        // Ids beyond the capacity are dropped silently; the sort calls rely on count never passing
        // the array's end.
        if (count < int(ids.size())) {
            ids[size_t(count++)] = id;
        }
    }
};

void AddCitiesOfDistrict(const CDistrict* district, IdList& out)
{
    if (district == nullptr) {
        return;
    }
    for (int c = 0; c < district->GetCityCount(); ++c) {
        if (const CCity* city = district->GetCities()[c]) {
            out.Add(city->GetIndex());
        }
    }
}

void AddCitiesOfForce(const CForce* force, IdList& out)
{
    int count = 0;
    CDistrict* const* districts = force->GetDistricts(&count);
    for (int i = 0; districts != nullptr && i < count; ++i) {
        AddCitiesOfDistrict(districts[i], out);
    }
}

void SortCities(IdList& cities)
{
    const int key = kCityKeyIndex;
    const int order = 1;
    SortCityIndexes(cities.count, cities.ids.data(), &key, &order, 1);
}

void AddServingOfficers(const IdList& cities, IdList& out)
{
    for (int c = 0; c < cities.count; ++c) {
        const CCity* city = GetCity(cities.ids[size_t(c)]);
        CPerson* const* list = city != nullptr ? city->GetPersonList(kCityListServing) : nullptr;
        // The person lists end with a null entry and carry no count.
        for (int k = 0; list != nullptr && list[k] != nullptr; ++k) {
            out.Add(list[k]->GetId());
        }
    }
}

// Sorts only the entries from index from onwards, leaving what stands before them in place.
void SortByReading(IdList& persons, int from)
{
    const int key = kPersonKeyNameReading;
    const int order = 1;
    SortPersonIds(persons.count - from, persons.ids.data() + from, &key, &order, 1, -1, nullptr);
}

void SortItems(IdList& items)
{
    const int keys[2] = {2, 0};
    const int orders[2] = {1, 1};
    SortItemIndexes(items.count, items.ids.data(), keys, orders);
}

// An item belongs to a force either through the person holding it or through its own owner entry,
// so one without a known holder can still count.
bool ItemIsOfForce(const CItem& item, int force)
{
    const CPerson* holder = GetPerson(item.GetHolderId());
    return (holder != nullptr && holder->GetForceIndex() == force) || item.GetOwnerForce() == force;
}

void CollectForceSubList(const CForce& force, int32_t childType, IdList& out)
{
    switch (childType) {
    case kPickTypeCorps: {
        int count = 0;
        CDistrict* const* districts = force.GetDistricts(&count);
        for (int i = 0; districts != nullptr && i < count; ++i) {
            if (districts[i] != nullptr) {
                out.Add(districts[i]->GetIndex());
            }
        }
        break;
    }
    case kPickTypeCities:
        AddCitiesOfForce(&force, out);
        SortCities(out);
        break;
    case kPickTypeOfficers: {
        // The cities only lead to the officers and stay in a list of their own, so their ids never
        // mix with the person ids in out.
        IdList cities;
        AddCitiesOfForce(&force, cities);
        AddServingOfficers(cities, out);
        SortByReading(out, 0);
        break;
    }
    case kPickTypeRanks: {
        // The rank table's column 3 reads this force, so it has to be set before the list is
        // shown.
        SetRankListForce(force.GetIndex());
        bool grantable[kRankCount] = {};
        force.GetGrantableRanks(grantable, true);
        const CPerson* ruler = GetPerson(force.GetRulerId());
        // The ruler's own rank is listed even if it is not grantable; -1 for no ruler matches no
        // r.
        const int held = ruler != nullptr ? ruler->GetRankIndex() : -1;
        for (int r = 0; r < kRankCount; ++r) {
            const CRank* rank = GetRank(r);
            if (rank != nullptr && rank->IsValid() && (grantable[r] || r == held)) {
                out.Add(r);
            }
        }
        SortRankIndexes(out.count, out.ids.data(), 0, 1);
        break;
    }
    case kPickTypeItems:
        for (int i = 0; i < kItemCount; ++i) {
            const CItem* item = GetItem(i);
            if (item != nullptr && item->IsValid() && ItemIsOfForce(*item, force.GetIndex())) {
                out.Add(i);
            }
        }
        SortItems(out);
        break;
    default:
        break;
    }
}

void CollectCorpsSubList(const CDistrict& corps, int32_t childType, IdList& out)
{
    IdList cities;
    AddCitiesOfDistrict(&corps, cities);
    SortCities(cities);
    // Other child types leave out untouched, so the sub-list is empty.
    if (childType == kPickTypeCities) {
        out = cities;
    } else if (childType == kPickTypeOfficers) {
        AddServingOfficers(cities, out);
        SortByReading(out, 0);
    }
}

// Serving, then free, then captive officers, each list with the governor first.
void CollectCityOfficers(const CCity& city, IdList& out)
{
    static constexpr int kListOrder[3] = {kCityListServing, kCityListFree, kCityListCaptive};
    const int keys[2] = {kPersonKeyIsCityGovernor, kPersonKeyNameReading};
    const int orders[2] = {0, 1};
    for (const int listIndex : kListOrder) {
        // Marks where this group starts, so each sort stays within its own group: with 3 serving
        // and 2 free officers the sorts cover entries 0-2, then 3-4, then whatever follows from 5.
        const int from = out.count;
        CPerson* const* list = city.GetPersonList(listIndex >= 0 && listIndex <= 3 ? listIndex : 0);
        for (int k = 0; list != nullptr && list[k] != nullptr; ++k) {
            out.Add(list[k]->GetId());
        }
        SortPersonIds(out.count - from, out.ids.data() + from, keys, orders, 2, -1, nullptr);
    }
}

void CollectOfficerItems(const CPerson& officer, IdList& out)
{
    for (int i = 0; i < kItemCount; ++i) {
        const CItem* item = GetItem(i);
        if (item != nullptr && item->IsValid() && item->GetHolderId() == officer.GetId()) {
            out.Add(i);
        }
    }
    SortItems(out);
}

// Must know each child type that a collector can produce; a missing one would give rows with a
// null object.
CObject* ObjectOf(int32_t type, int id)
{
    switch (type) {
    case kPickTypeCorps:
        return GetDistrict(id);
    case kPickTypeCities:
        return GetCity(id);
    case kPickTypeOfficers:
        return GetPerson(id);
    case kPickTypeRanks:
        return GetRank(id);
    case kPickTypeItems:
        return GetItem(id);
    default:
        return nullptr;
    }
}

} // namespace

uint32_t FillSubList(PickState& state, CObject* parent, int32_t parentType, int32_t childType, PickItem** out)
{
    *out = nullptr;
    if (parent == nullptr) {
        return 0;
    }
    IdList ids;
    // The casts below follow parentType alone, so it must name the parent's real class.
    switch (parentType) {
    case kPickTypeForces:
        CollectForceSubList(*static_cast<const CForce*>(parent), childType, ids);
        break;
    case kPickTypeCorps:
        CollectCorpsSubList(*static_cast<const CDistrict*>(parent), childType, ids);
        break;
    case kPickTypeCities:
        if (childType == kPickTypeOfficers) {
            CollectCityOfficers(*static_cast<const CCity*>(parent), ids);
        }
        break;
    case kPickTypeOfficers:
        if (childType == kPickTypeItems) {
            CollectOfficerItems(*static_cast<const CPerson*>(parent), ids);
        }
        break;
    default:
        break;
    }
    if (ids.count == 0 || state.itemAllocator == nullptr) {
        return 0;
    }
    void* block = state.itemAllocator->AllocAligned(sizeof(PickItem) * size_t(ids.count), alignof(PickItem),
                                                    &ovgl::kProgramRecord);
    // Reported as an empty sub-list, so the run goes on and shows no rows.
    if (block == nullptr) {
        LogLine("selection: no memory for the sub-list\n");
        return 0;
    }
    // The block passes to the caller; RunSelectionFlow frees it through the same allocator, either
    // on back or at the end of the run.
    PickItem* items = static_cast<PickItem*>(block);
    for (int i = 0; i < ids.count; ++i) {
        new (&items[i]) PickItem();
        items[i].object = ObjectOf(childType, ids.ids[size_t(i)]);
    }
    *out = items;
    return uint32_t(ids.count);
}
