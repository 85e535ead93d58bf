/*
 * Orders lists of ids by several keys, and raw row arrays by a chosen column. A caller first sets
 * the reference objects and posted values its keys need, then calls a Sort function. That function
 * stores the keys, checks the ids, sorts rows of object pointers and writes the ids back in order.
 * Each kind has a key function that turns an object into an int, and its results are memoised for
 * one run. The running sort's state is in file-level variables, so a key function or callback must
 * not start another sort.
 */
#include "world/sort.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/err_log_file.h"
#include "world/adjust_param.h"
#include "world/game_data.h"
#include "world/player_port.h"
#include "world/random.h"
#include "world/rules/hisaku_staffing.h"
#include "world/rules/recruitment.h"

namespace {

// What sort keys may refer to besides the object being sorted. It outlives a sort: a value set for
// one list is still there for the next until it is overwritten or ResetSortContext is called.
struct SortContext {
    const CPerson* person = nullptr;
    const CCity* city = nullptr;
    const CDistrict* district = nullptr;
    const CForce* force = nullptr;
    const CTechnology* technology = nullptr;
    PersonValueCallback personValue = nullptr;
    std::array<int, kPersonCount> personValues{};
    std::array<int, kForceCount> forceValues{};
    std::array<int, kCityCount> cityValues{};
    std::array<int, kHouseCount> houseValues{};
    std::array<int, 20> hisakuValues{};
};

SortContext s_context;

// The running sort's keys (the sorts are not reentrant).
const int* s_keys = nullptr;
// One entry for each key: nonzero sorts that key ascending, 0 descending.
const int* s_orders = nullptr;
int s_keyCount = 0;
// The person matched by kPersonKeyIsReferenceId. It is passed with each person sort and is
// separate from the reference person in the context.
int s_referenceId = -1;
// An extra argument for each key position, not for each key number, so the same key can appear
// twice in one sort with different arguments.
std::array<int, 64> s_keyParams{};
std::array<int, 64> s_defaultOrders{};
// Posted-ability values by command record, filled by SortActionUnitIds just before it sorts;
// kActionUnitKeyPostedValue returns what the last such sort left here.
std::array<int, kActionUnitCount> s_actionValues{};

int B(bool v)
{
    return v ? 1 : 0;
}

void Refuse(const char* what, int count)
{
    LogLine((std::string("sort: ") + what + " list of " + std::to_string(count) + " refused\n").c_str());
}

// One entry being sorted: the object and its place in the key memo.
struct SortRow {
    const void* object;
    // The row's position in the incoming list. It travels with the object while rows are moved, so
    // the row keeps finding its own memo entries.
    int slot;
};

using KeyOf = int (*)(int key, int keyIndex, const void* object);
KeyOf s_keyOf = nullptr;
bool s_personText = false; // person key 1 compares name readings as text
// Key values are computed once per object and key: the world does not change during a sort.
std::vector<int> s_memo;
// Marks which memo entries are filled. A separate flag is needed because 0 is an ordinary key
// value and cannot mean "not computed yet".
std::vector<uint8_t> s_known;

int CachedKey(const SortRow& row, int i)
{
    // The memo holds one run of s_keyCount values per row: with 3 keys, slot 2 and key position 1
    // use entry 2 * 3 + 1 = 7.
    const size_t at = size_t(row.slot) * size_t(s_keyCount) + size_t(i);
    if (s_known[at] == 0) {
        s_memo[at] = s_keyOf(s_keys[i], i, row.object);
        s_known[at] = 1;
    }
    return s_memo[at];
}

// > 0 puts the right row first; equal rows keep their order.
int CompareRowsByKeys(const void*, const void* left, const void* right)
{
    const SortRow& a = *static_cast<const SortRow*>(left);
    const SortRow& b = *static_cast<const SortRow*>(right);
    for (int i = 0; i < s_keyCount; ++i) {
        // Keys are tried in order, and a later one matters only when all the earlier ones tie.
        const bool ascending = s_orders[i] != 0;
        // The flag is needed because key 1 means something else for other kinds; for items it is
        // the worth, an ordinary number. Readings are compared directly, over at most 25 bytes,
        // and bypass the memo.
        if (s_personText && s_keys[i] == 1) {
            const int c = std::strncmp(static_cast<const CPerson*>(a.object)->GetNameReading(),
                                       static_cast<const CPerson*>(b.object)->GetNameReading(), 25);
            if (c != 0) {
                return (ascending ? c < 0 : c > 0) ? 0 : 1;
            }
            continue;
        }
        const int va = CachedKey(a, i);
        const int vb = CachedKey(b, i);
        if (va != vb) {
            // Two values that differ give 0 when the left row is already right and 1 when the rows
            // must change places. Ascending with 3 on the left and 5 on the right gives 0;
            // descending gives 1.
            return (ascending ? va < vb : va > vb) ? 0 : 1;
        }
    }
    return 0;
}

// Generic driver over a table of objects addressed by index.
template <class TObject, class GetFn, class IdFn>
int RunSort(const char* what, int count, int* ids, int capacity, GetFn get, IdFn idOf, KeyOf keyOf,
            bool personText = false)
{
    // Nothing to order, so this succeeds before ids is looked at: a null list or an unknown single
    // id is not refused here.
    if (count == 0 || count == 1) {
        return 1;
    }
    if (count < 0 || count > capacity || ids == nullptr) {
        Refuse(what, count);
        return 0;
    }
    std::vector<SortRow> rows(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        // Objects are all looked up before ids is written, so a refused list keeps its old order.
        const TObject* object = get(ids[i]);
        if (object == nullptr) {
            Refuse(what, count);
            return 0;
        }
        // The slot is taken from the unsorted position, which is also how the memo below is laid
        // out.
        rows[size_t(i)] = {object, i};
    }
    s_keyOf = keyOf;
    s_personText = personText;
    // Cleared for each run, since the objects or the world may have changed since the last sort.
    // The max keeps the size nonzero when there are no keys; the rows then all compare equal.
    s_memo.assign(size_t(count) * size_t(std::max(s_keyCount, 1)), 0);
    s_known.assign(s_memo.size(), 0);
    MergeSort(rows.data(), rows.size(), sizeof(SortRow), CompareRowsByKeys, rows.data());
    for (int i = 0; i < count; ++i) {
        // The id is asked of the object, not copied from the input, so the list ends up with the
        // number each object reports for itself.
        ids[i] = idOf(static_cast<const TObject*>(rows[size_t(i)].object));
    }
    return 1;
}

// Keeps the caller's pointers and copies nothing, so both arrays must stay alive until the sort
// has finished. Without orders, the keys sort descending.
void StoreKeys(const int* keys, const int* orders, int keyCount)
{
    s_keys = keys;
    // The count is held to 64, the size of the default orders and of the key arguments: 70 keys
    // use the first 64, and a negative count uses none.
    s_keyCount = std::clamp(keyCount, 0, int(s_defaultOrders.size()));
    if (orders == nullptr) {
        s_defaultOrders.fill(0);
        s_orders = s_defaultOrders.data();
    } else {
        s_orders = orders;
    }
}

int ActionTypeOf(const CPerson* person)
{
    // -1 stands for no command record, so comparisons with a real type are false for a person
    // without one.
    const CActionUnit* unit = person->GetActionUnit();
    return unit == nullptr ? -1 : unit->GetType();
}

// The research threshold of the reference technology for the reference force, whichever
// ability the key ranks.
int ForceThreshold()
{
    return GetForceRequiredAbility(s_context.technology, s_context.force) + GetAdjustParamValue(34);
}

int CountItemsHeld(int id)
{
    int n = 0;
    for (int i = 0; i < kItemCount; ++i) {
        const CItem* item = GetItem(i);
        // The test for -1 keeps items whose holder is -1 from being counted as belonging to a
        // person with that id.
        n += item->IsValid() && item->GetHolderId() == id && id != -1 ? 1 : 0;
    }
    return n;
}

} // namespace

// The reference setters store the pointer itself, so the object must still exist when a later sort
// reads its keys. Null clears the reference, and the keys that need it fall back to a fixed value.
void SetSortReferencePerson(const CPerson* person)
{
    s_context.person = person;
}
void SetSortReferenceCity(const CCity* city)
{
    s_context.city = city;
}
void SetSortReferenceDistrict(const CDistrict* district)
{
    s_context.district = district;
}
void SetSortReferenceForce(const CForce* force)
{
    s_context.force = force;
}
void SetSortReferenceTechnology(const CTechnology* technology)
{
    s_context.technology = technology;
}
void SetSortPersonValueCallback(PersonValueCallback callback)
{
    s_context.personValue = callback;
}

void SetPersonSortValue(int value, int person)
{
    // The unsigned comparison rejects negative ids as well, since -1 becomes the largest unsigned
    // value; a rejected id is ignored without a log line.
    if (unsigned(person) < unsigned(kPersonCount)) {
        s_context.personValues[size_t(person)] = value;
    }
}

void SetForceSortValue(int value, int force)
{
    if (unsigned(force) < unsigned(kForceCount)) {
        s_context.forceValues[size_t(force)] = value;
    }
}

void SetCitySortValue(int value, int city)
{
    if (unsigned(city) < unsigned(kCityCount)) {
        s_context.cityValues[size_t(city)] = value;
    }
}

void SetHouseSortValue(int value, int slot)
{
    if (unsigned(slot) < unsigned(kHouseCount)) {
        s_context.houseValues[size_t(slot)] = value;
    }
}

void SetHisakuSortValue(int value, int hisaku)
{
    if (unsigned(hisaku) < 20u) {
        s_context.hisakuValues[size_t(hisaku)] = value;
    }
}

void ResetSortContext()
{
    // Assigning a fresh context clears the references and the callback and sets the posted values
    // to 0. The stored keys, orders and key arguments are left alone.
    s_context = SortContext();
}

namespace {

// Abilities, effective and base.
std::optional<int> AbilityKey(PersonSortKey key, const CPerson* p)
{
    // One of four groups GetPersonSortKey asks in turn. nullopt means the key belongs to another
    // group, so a key handled here must return a number even when it has nothing to say.
    switch (key) {
    case kPersonKeyId:
        return p->GetId();
    case kPersonKeyNameReading:
        return 0; // compared as text by the comparer
    case kPersonKeySex:
        return p->GetSex();
    case kPersonKeyMaxAbility:
        return p->GetMaxAbility();
    case kPersonKeyAbilityTotal:
        return p->GetAbilityTotal();
    case kPersonKeyMaxBaseAbility:
        return p->GetMaxBaseAbility();
    case kPersonKeyBaseAbilityTotal:
        return p->GetBaseAbilityTotal();
    case kPersonKeyMaxBaseLeadershipWarPolitics:
        return std::max({p->GetBaseLeadership(), p->GetBaseWarPower(), p->GetBasePolitics()});
    // Sorting the three leaves the best two at the end: 70, 85 and 60 become 60, 70, 85 and give
    // 155.
    case kPersonKeyBestTwoLeadershipIntelligencePolitics: {
        int v[3] = {p->GetLeadership(), p->GetIntelligence(), p->GetPolitics()};
        std::sort(v, v + 3);
        return v[1] + v[2];
    }
    case kPersonKeyLeadership:
        return p->GetLeadership();
    case kPersonKeyIntelligence:
        return p->GetIntelligence();
    case kPersonKeyWarPower:
        return p->GetWarPower();
    case kPersonKeyPolitics:
        return p->GetPolitics();
    case kPersonKeyBaseLeadership:
        return p->GetBaseLeadership();
    case kPersonKeyBaseIntelligence:
        return p->GetBaseIntelligence();
    case kPersonKeyBaseWarPower:
        return p->GetBaseWarPower();
    case kPersonKeyBasePolitics:
        return p->GetBasePolitics();
    case kPersonKeyAbilityTotal2:
        return p->GetAbilityTotal();
    case kPersonKeyMaxAbility2:
        return p->GetMaxAbility();
    // Minimum values apply before ranking: a ruler with 55 counts as 70 and person 417 counts as
    // at least 100. Higher values are kept.
    case kPersonKeyStrategistIntelligence: {
        int v = p->GetIntelligence();
        if (p->GetId() == 417) {
            v = std::max(v, 100);
        }
        if (p->IsRuler()) {
            v = std::max(v, 70);
        }
        return v;
    }
    case kPersonKeyHasSkill9:
        return B(p->HasSkill(9));
    case kPersonKeyIntelligenceReachesParam309:
        return B(p->GetIntelligence() >= GetAdjustParamValue(309));
    case kPersonKeyHasSkill16:
        return B(p->HasSkill(16));
    // Meant for ascending order: 85 comes before 90, and those below 85 follow behind as 1601, so
    // the weakest who qualifies is first. In descending order the 1601s would lead.
    case kPersonKeyIntelligenceFrom85:
        return p->GetIntelligence() < 85 ? 1601 : p->GetIntelligence();
    case kPersonKeyLeadershipForResearch:
    case kPersonKeyWarPowerForResearch:
    case kPersonKeyIntelligenceForResearch:
    case kPersonKeyPoliticsForResearch: {
        // The subtraction gives ability numbers 0 to 3, which holds only while the four research
        // keys stay consecutive and in this order.
        const int value = p->GetAbility(key - kPersonKeyLeadershipForResearch);
        // Someone below the threshold gets 1601 and goes behind the qualified in ascending order,
        // as with the key for 85 and above.
        return value < ForceThreshold() ? 1601 : value;
    }
    case kPersonKeyBaseLeadershipPlusIntelligence:
        return p->GetBaseLeadership() + p->GetBaseIntelligence();
    case kPersonKeyBaseIntelligencePlusPolitics:
        return p->GetBaseIntelligence() + p->GetBasePolitics();
    case kPersonKeyWorthAgainstSalary:
        // The divisor is at least 1, so a parameter of 0 cannot divide by zero. An ability of 80
        // with salary 100 and parameter 10 gives 70.
        return p->GetMaxBaseAbility() - p->GetSalaryField() / std::max(GetAdjustParamValue(291), 1);
    default:
        return std::nullopt;
    }
}

// His place in his force.
std::optional<int> ServiceKey(PersonSortKey key, const CPerson* p, int param)
{
    // Loyalty, troop limit, player and force keys mean nothing without a force, so they give
    // kNoSortValue instead of a raw field that would compare like a real one.
    const bool hasForce = p->GetForceIndex() != -1;
    switch (key) {
    case kPersonKeyLoyalty:
        return hasForce ? p->GetLoyaltyField() : kNoSortValue;
    case kPersonKeyNoValue:
        return kNoSortValue;
    case kPersonKeyHeika:
        return p->GetHeikaIndex();
    case kPersonKeyTactics:
        return p->GetTacticsIndex();
    case kPersonKeyHasParamSkill:
        return B(p->HasSkill(param));
    case kPersonKeyRankIndex:
        return p->GetRankIndex() == -1 ? kNoSortValue : p->GetRankIndex();
    // Having no rank counts as grade 0 here, unlike the rank index key above, which gives
    // kNoSortValue.
    case kPersonKeyRankGrade: {
        const CRank* rank = GetRank(p->GetRankIndex());
        return rank == nullptr ? 0 : rank->GetGrade();
    }
    case kPersonKeyMaxCommandTroops:
        return hasForce ? p->GetMaxCommandTroops() : kNoSortValue;
    case kPersonKeyStatus:
        return p->GetStatus();
    case kPersonKeyOfPlayerForce:
        return hasForce ? B(p->IsPlayerForceMember()) : kNoSortValue;
    case kPersonKeyForceIndex:
        return hasForce ? p->GetForceIndex() : kNoSortValue;
    case kPersonKeyIsRuler:
        return B(p->IsRuler());
    case kPersonKeyStatusCategory:
        return p->GetStatusCategory();
    case kPersonKeyGrade:
        return p->GetGrade();
    case kPersonKeyIsDistrictCommander:
        return B(p->IsDistrictCommander());
    case kPersonKeyIsCityGovernor:
        return B(p->IsCityGovernor());
    case kPersonKeyTreatmentLevel:
        return p->GetTreatmentLevel(nullptr);
    case kPersonKeyIsUnderpaid:
        return B(p->GetTreatmentLevel(nullptr) == 2);
    case kPersonKeySalary:
        return p->GetSalaryField();
    // Being paid exactly the deserved amount still counts as 1. The deserved salary stays 0 if the
    // call leaves it unset.
    case kPersonKeyPaidAtMostDeserved: {
        int deserved = 0;
        p->CalcDeservedSalary(&deserved, -1, false);
        return B(p->GetSalaryField() <= deserved);
    }
    case kPersonKeyHasDistrict:
        return B(p->GetDistrictIndex() != -1);
    case kPersonKeyIsNotable:
        return B(p->IsNotable());
    default:
        return std::nullopt;
    }
}

// Where he is and what he is doing.
std::optional<int> WhereaboutsKey(PersonSortKey key, const CPerson* p)
{
    // The command type keys go through ActionTypeOf, so a person without a command record gives 0
    // for them instead of a null access.
    switch (key) {
    case kPersonKeyInHisakuDevelopment:
        return B(ActionTypeOf(p) == 5);
    case kPersonKeyInResearch:
        return B(ActionTypeOf(p) == 6);
    case kPersonKeyInActionType3:
        return B(ActionTypeOf(p) == 3);
    case kPersonKeyInHisakuOrResearch:
        return B(ActionTypeOf(p) == 5 || ActionTypeOf(p) == 6);
    case kPersonKeyInActionUnit:
        return B(p->IsInActionUnit());
    case kPersonKeyInCity:
        return B(p->IsInCity());
    case kPersonKeyLocation:
        return p->GetLocation();
    // Tries the places in a fixed order: the city he is in, the city of his command record, then
    // the home city of his army. A person with none of these gets kNoSortValue.
    case kPersonKeyCityIndex: {
        if (const CCity* city = p->GetCity(); city != nullptr && p->IsInCity()) {
            return city->GetIndex();
        }
        if (const CActionUnit* unit = p->GetActionUnit(); unit != nullptr) {
            return unit->GetCityIndex();
        }
        if (const CGunzei* army = p->GetArmy(); army != nullptr) {
            return army->GetHomeCityIndex();
        }
        return kNoSortValue;
    }
    case kPersonKeyInReferenceCity:
        // The null test comes first, so without a reference city everyone gets 0 and the key
        // decides nothing.
        return B(s_context.city != nullptr && p->GetCityIndex() == s_context.city->GetIndex());
    case kPersonKeyCommandsHisArmy: {
        const CGunzei* army = p->GetArmy();
        return B(army != nullptr && army->GetCommanderId() == p->GetId());
    }
    default:
        return std::nullopt;
    }
}

// Relations to the sort's reference objects and his own life.
std::optional<int> RelationKey(PersonSortKey key, const CPerson* p, int param)
{
    const CPerson* ref = s_context.person;
    switch (key) {
    case kPersonKeyCompatibilityGap:
        // The argument given for this key's position is the compatibility to measure against;
        // without key arguments it is -1.
        return GetCompatibilityGap(p->GetCompatibility(), param);
    case kPersonKeyIsReferenceId:
        return B(p->GetId() == s_referenceId);
    case kPersonKeySameFatherAsReference:
        return B(ref != nullptr && ref->GetFatherId() == p->GetFatherId());
    case kPersonKeyBirthYear:
        return p->GetBirthYear();
    case kPersonKeyCustomValue:
        return unsigned(p->GetId()) < unsigned(kPersonCount) ? s_context.personValues[size_t(p->GetId())] : 0;
    case kPersonKeyKinOfReference: {
        if (ref == nullptr) {
            return 0;
        }
        const int id = p->GetId();
        // Four separate relations count alike: parent or child, spouse, sworn brother and blood
        // relative. The reference person is the one asked, so the relation is read from his side.
        return B(ref->IsParentOrChildOf(id) || ref->IsSpouseOf(id) || ref->IsSwornBrotherOf(id) ||
                 ref->IsBloodRelativeOf(id));
    }
    case kPersonKeyLikedByReference:
        return B(ref != nullptr && ref->LikesPerson(p->GetId()));
    case kPersonKeyDeathYear:
        return p->GetDeathYear();
    case kPersonKeyDesirableToReferenceDistrict:
        return s_context.district == nullptr ? 0 : B(s_context.district->IsDesirablePerson(p->GetId()));
    case kPersonKeyHoldsItem:
        return B(CountItemsHeld(p->GetId()) > 0);
    case kPersonKeyItemCount:
        return CountItemsHeld(p->GetId());
    case kPersonKeyHasUnappearedChild:
        return B(p->HasUnappearedChild());
    case kPersonKeyCallbackValue:
        // The memo limits this to one call per person and key position in a sort, so the callback
        // need not cache its own result.
        return s_context.personValue == nullptr ? 0 : s_context.personValue(p);
    default:
        return std::nullopt;
    }
}

} // namespace

// Asks the four groups in turn and takes the first answer. A key none of them knows gives
// kNoSortValue, so it cannot separate two persons. Called outside a sort, it still reads the
// arguments and reference id stored by the last person sort.
int GetPersonSortKey(int key, int keyIndex, const CPerson* p)
{
    const int param = unsigned(keyIndex) < s_keyParams.size() ? s_keyParams[size_t(keyIndex)] : -1;
    const PersonSortKey k = PersonSortKey(key);
    if (const std::optional<int> v = AbilityKey(k, p)) {
        return *v;
    }
    if (const std::optional<int> v = ServiceKey(k, p, param)) {
        return *v;
    }
    if (const std::optional<int> v = WhereaboutsKey(k, p)) {
        return *v;
    }
    if (const std::optional<int> v = RelationKey(k, p, param)) {
        return *v;
    }
    return kNoSortValue;
}

int SortPersonIds(int count, int* ids, const int* keys, const int* orders, int keyCount, int referenceId,
                  const int* keyParams)
{
    StoreKeys(keys, orders, keyCount);
    s_referenceId = referenceId;
    // The whole array is rewritten, so arguments from an earlier sort cannot reach a key that has
    // none this time.
    for (int i = 0; i < int(s_keyParams.size()); ++i) {
        s_keyParams[size_t(i)] = keyParams != nullptr && i < s_keyCount ? keyParams[i] : -1;
    }
    // The final true turns on comparison by name reading for key 1; the other kinds leave it off.
    return RunSort<CPerson>(
        "person", count, ids, kPersonCount, [](int id) { return GetPerson(id); },
        [](const CPerson* p) { return p->GetId(); },
        [](int key, int i, const void* o) { return GetPersonSortKey(key, i, static_cast<const CPerson*>(o)); }, true);
}

int GetActionUnitSortKey(int key, int record)
{
    const CActionUnit* unit = GetActionUnit(record);
    if (unit == nullptr) {
        return 0;
    }
    switch (key) {
    case kActionUnitKeyIndex:
        return unit->GetIndex();
    case kActionUnitKeyExecutionOrder:
        return unit->GetExecutionOrder();
    case kActionUnitKeyCity:
        return unit->GetCityIndex();
    case kActionUnitKeyPostedValue:
        // Current only for records in the last list given to SortActionUnitIds, which computes
        // these values first.
        return s_actionValues[size_t(record)];
    case kActionUnitKeyHasRulerMember:
        return B(unit->HasRulerMember());
    default:
        return 0;
    }
}

namespace {

} // namespace

int SortActionUnitIds(int count, int* ids, const int* keys, const int* orders, int keyCount)
{
    StoreKeys(keys, orders, keyCount);
    // The same limits as in RunSort, tested before ids is read. A list outside them is skipped
    // here and then refused by RunSort.
    if (count > 1 && count <= kActionUnitCount && ids != nullptr) {
        for (int i = 0; i < count; ++i) {
            const CActionUnit* unit = GetActionUnit(ids[i]);
            if (unit == nullptr) {
                // An unknown record is passed over here; RunSort meets it again and refuses the
                // whole list.
                continue;
            }
            // Starts at 0 for each record, so one without work houses does not keep a value from
            // an earlier sort.
            int value = 0;
            int houses[3];
            if (unit->GetWorkHouses(houses) > 0) {
                const CHouse* house = GetHouse(houses[0]);
                if (house != nullptr) {
                    // Only the first work house counts: the value is what its posted person has of
                    // the ability its design asks for.
                    value = GetDesignAbility(house->GetPostedPerson(), house->GetDesign());
                }
            }
            s_actionValues[size_t(ids[i])] = value;
        }
    }
    return RunSort<CActionUnit>(
        "command record", count, ids, kActionUnitCount, [](int id) { return GetActionUnit(id); },
        [](const CActionUnit* u) { return u->GetIndex(); },
        [](int key, int, const void* o) {
            return GetActionUnitSortKey(key, static_cast<const CActionUnit*>(o)->GetIndex());
        });
}

int GetForceSortKey(int key, const CForce* force)
{
    const CPerson* ref = s_context.person;
    // May be null, so each key that uses the ruler has its own substitute: 0 for liking, 149 for
    // compatibility distance and -1 for turns.
    const CPerson* ruler = GetPerson(force->GetRulerId());
    switch (key) {
    case kForceKeyIndex:
        return force->GetIndex();
    case kForceKeyPlayerFlag:
        return CRecordView(force->GetRecord()).Signed(0, 19, 1);
    case kForceKeyFame:
        return force->GetFame();
    case kForceKeyTotalTroops:
        return force->GetTotalTroops();
    case kForceKeyCustomValue:
        return s_context.forceValues[size_t(force->GetIndex())];
    case kForceKeyReferenceLikesRuler:
        return B(ref != nullptr && ruler != nullptr && ref->LikesPerson(ruler->GetId()));
    case kForceKeyCompatibilityDistance:
        return ref == nullptr || ruler == nullptr ? 149 : ref->GetCompatibilityDistance(ruler);
    case kForceKeyTurnsFromListCity: {
        if (ruler == nullptr) {
            return -1;
        }
        return GetPlayerPort().GetListCityTurns(ruler->GetCityIndex());
    }
    default:
        return 0;
    }
}

namespace {

int CountOwnNeighbours(const CCity* city)
{
    const int force = city->GetForceIndex();
    // A null list makes the call count without collecting. Without an owner the answer is 0, so
    // force -1 is never passed on as a filter.
    return force == -1 ? 0 : city->GetAdjacentCities(nullptr, force);
}

// Counts a city's slots, or adds up their levels when levels is set. Kind -1 counts empty slots
// instead and ignores both flags; finished leaves out houses in state 0.
int CountSlotsOfKind(const CCity* city, int kind, bool levels, bool finished)
{
    int n = 0;
    for (int s = 0; s < city->GetHouseSlotCount(); ++s) {
        // A city's slots lie together in one table: slot s of city 2 is 2 * kHouseSlotsPerCity +
        // s. The constant is the spacing between cities, while the loop runs to this city's own
        // slot count.
        const CHouse* house = GetHouse(city->GetIndex() * kHouseSlotsPerCity + s);
        if (house == nullptr) {
            continue;
        }
        if (kind == -1) {
            n += house->IsEmpty() ? 1 : 0;
        } else if (!house->IsEmpty() && house->GetKind() == kind && (!finished || house->GetState() != 0)) {
            n += levels ? house->GetLevel() : 1;
        }
    }
    return n;
}

} // namespace

int SortForceIndexes(int count, int* ids, const int* keys, const int* orders, int keyCount)
{
    StoreKeys(keys, orders, keyCount);
    return RunSort<CForce>(
        "force", count, ids, kForceCount, [](int id) { return GetForce(id); },
        [](const CForce* f) { return f->GetIndex(); },
        [](int key, int, const void* o) { return GetForceSortKey(key, static_cast<const CForce*>(o)); });
}

// Turns one city into a number for the given key. Keys that compare with the reference city or
// district give 0 when none is set, and so does an unknown key.
int GetCitySortKey(int key, const CCity* city)
{
    const CCity* ref = s_context.city;
    const int type = city->GetCityType();
    int front = 0;
    int effective = 0;
    switch (key) {
    case kCityKeyIndex:
        return city->GetIndex();
    case kCityKeyHasEmptyFacilitySlot:
        return B(city->HasEmptyFacilitySlot());
    case kCityKeyIsType0:
    case kCityKeyIsType1:
    case kCityKeyIsType2:
    case kCityKeyIsType3:
    case kCityKeyIsType4:
        // Relies on the five type keys being consecutive: the distance from the first one is the
        // city type asked for.
        return B(type == key - kCityKeyIsType0);
    case kCityKeyNotOnFrontLine:
        city->GetFrontLineState(&front, &effective);
        // The key is 1 for a city away from the front, so a descending sort puts rear cities
        // first.
        return B(front == 0);
    case kCityKeyNotOnRealFrontLine:
        city->GetFrontLineState(&front, &effective);
        return B(effective == 0);
    case kCityKeyNeighbourOnFrontLine:
        // Stops at the first adjacent city found on the front line; entries without a city are
        // passed over.
        for (int i = 0; i < 6; ++i) {
            const CCity* other = GetCity(city->GetAdjacentId(i));
            if (other != nullptr) {
                other->GetFrontLineState(&front, nullptr);
                if (front != 0) {
                    return 1;
                }
            }
        }
        return 0;
    case kCityKeyAvailablePersons: {
        int n = 0;
        CollectCityAvailablePersons(city->GetIndex(), nullptr, &n, 0, 0);
        return n;
    }
    case kCityKeyTroops:
        return city->GetTroops();
    case kCityKeyCatapults:
        return city->GetCatapults();
    case kCityKeyRams:
        return city->GetRams();
    case kCityKeyHostileNeighbours:
        return city->CollectHostileNeighbors(nullptr, -1);
    case kCityKeyKind5Facilities:
        return CountSlotsOfKind(city, 5, false, false);
    case kCityKeyKind5FacilityLevels:
        return CountSlotsOfKind(city, 5, true, false);
    case kCityKeyEmptySlots:
        return CountSlotsOfKind(city, -1, false, false);
    case kCityKeySlotsForKind5:
        // Two or more finished facilities of kind 5 give the full slot count, otherwise the empty
        // slots count. With 10 slots, two finished give 10, while one finished and three empty
        // give 3.
        return CountSlotsOfKind(city, 5, false, true) >= 2 ? city->GetHouseSlotCount()
                                                           : CountSlotsOfKind(city, -1, false, false);
    case kCityKeyCityFlag:
        return city->GetCityFlag();
    case kCityKeyGovernedByRuler:
        return B(city->IsGovernedByRuler());
    case kCityKeyNotIsolated:
        return B(!city->IsIsolated());
    case kCityKeyForceIndex:
        return city->GetForceIndex();
    case kCityKeyIsReferenceCity:
        return B(ref != nullptr && ref == city);
    case kCityKeyCustomValue:
        return s_context.cityValues[size_t(city->GetIndex())];
    case kCityKeySameForceAsReference:
        return B(ref != nullptr && ref->GetForceIndex() == city->GetForceIndex());
    case kCityKeySameDistrictAsReference:
        return B(ref != nullptr && ref->GetDistrictIndex() == city->GetDistrictIndex());
    case kCityKeyInReferenceDistrict:
        return B(s_context.district != nullptr && s_context.district->GetIndex() == city->GetDistrictIndex());
    case kCityKeyOwnForceHopsFromReference: {
        if (ref == nullptr) {
            return 0;
        }
        const int hops = ref->GetOwnForceHops(city->GetIndex());
        // A negative count is not a distance; left as it is, it would sort ahead of the city
        // itself at 0 hops in ascending order.
        return hops < 0 ? kNoSortValue : hops;
    }
    case kCityKeyAllCityHopsFromReference:
        return ref == nullptr ? 0 : ref->GetAllCityHops(city->GetIndex());
    case kCityKeyIsPlayerCity:
        return B(city->IsPlayerCity());
    case kCityKeyHasOver10000Troops:
        // Strictly more: exactly 10,000 troops gives 0.
        return B(city->GetTroops() > 10'000);
    case kCityKeyOwnNeighbours:
        return CountOwnNeighbours(city);
    default:
        return 0;
    }
}

namespace {

} // namespace

int SortCityIndexes(int count, int* ids, const int* keys, const int* orders, int keyCount)
{
    StoreKeys(keys, orders, keyCount);
    return RunSort<CCity>(
        "city", count, ids, kCityCount, [](int id) { return GetCity(id); },
        [](const CCity* c) { return c->GetIndex(); },
        [](int key, int, const void* o) { return GetCitySortKey(key, static_cast<const CCity*>(o)); });
}

int GetHouseSortKey(int key, int slot)
{
    const CHouse* house = GetHouse(slot);
    if (house == nullptr) {
        return 0;
    }
    const CActionUnit* unit = house->GetPostedActionUnit();
    // -1 matches no command type, so a facility without a posted record gives 0 for the
    // development and research key.
    const int type = unit == nullptr ? -1 : unit->GetType();
    // In step with the five kind keys, which skip kinds 3 and 5: kHouseKeyIsKind4 is the fourth
    // key and reads 4. A new kind key needs an entry at the same position.
    static constexpr int kKinds[5] = {0, 1, 2, 4, 6};
    switch (key) {
    case kHouseKeyIndex:
        return house->GetIndex();
    case kHouseKeyInHisakuOrResearch:
        return B(type == kActionHisakuDevelopment || type == kActionResearch);
    case kHouseKeyPostedAway:
        return B(unit != nullptr);
    case kHouseKeyDesign:
        return house->IsEmpty() ? kHouseDesignCount : house->GetDesignIndex(); // empty slots after every design
    case kHouseKeyNoValue:
        return 0;
    case kHouseKeyLevel:
        return house->GetLevel();
    case kHouseKeyIsKind0:
    case kHouseKeyIsKind1:
    case kHouseKeyIsKind2:
    case kHouseKeyIsKind4:
    case kHouseKeyIsKind6:
        // The empty test matters because a slot without a building still reports a kind, which
        // must not count as a match.
        return B(house->GetKind() == kKinds[key - kHouseKeyIsKind0] && !house->IsEmpty());
    case kHouseKeyCustomValue:
        return s_context.houseValues[size_t(slot)];
    default:
        return 0;
    }
}

namespace {

} // namespace

int SortHouseIndexes(int count, int* ids, const int* keys, const int* orders, int keyCount)
{
    StoreKeys(keys, orders, keyCount);
    return RunSort<CHouse>(
        "facility", count, ids, kHouseCount, [](int id) { return GetHouse(id); },
        [](const CHouse* h) { return h->GetIndex(); },
        [](int key, int, const void* o) { return GetHouseSortKey(key, static_cast<const CHouse*>(o)->GetIndex()); });
}

int GetHisakuSortKey(int key, int hisaku)
{
    const CHisaku* plan = GetHisakuTable()->GetHisaku(hisaku);
    if (plan == nullptr) {
        return 0;
    }
    // These keys read the record's bits directly, given as word, shift and width, so they must
    // change together with the record layout.
    const CRecordView r(plan->GetRecord());
    switch (key) {
    case kHisakuKeyIndex:
        return int(r.Bits(0, 0, 7));
    case kHisakuKeyCost:
        return r.Signed(17, 0, 17);
    case kHisakuKeyWeight:
        return int(r.Bits(23, 14, 7));
    case kHisakuKeyThreatenedWeight:
        return int(r.Bits(23, 21, 7));
    case kHisakuKeyListOrder:
        return int(r.Bits(24, 0, 6));
    case kHisakuKeyCustomValue:
        return s_context.hisakuValues[size_t(hisaku)];
    default:
        return 0;
    }
}

namespace {

} // namespace

// Takes at most 20 ids, which is also the size of the posted values that kHisakuKeyCustomValue
// reads.
int SortHisakuIndexes(int count, int* ids, const int* keys, const int* orders, int keyCount)
{
    StoreKeys(keys, orders, keyCount);
    return RunSort<CHisaku>(
        "secret plan", count, ids, 20, [](int id) { return GetHisakuTable()->GetHisaku(id); },
        [](const CHisaku* h) { return h->GetIndex(); },
        [](int key, int, const void* o) { return GetHisakuSortKey(key, static_cast<const CHisaku*>(o)->GetIndex()); });
}

int GetItemSortKey(int key, int itemIndex)
{
    const CItem* item = GetItem(itemIndex);
    if (item == nullptr) {
        return 0;
    }
    switch (key) {
    // Item keys are bare numbers: 0 index, 1 worth, 2 kind. Others give 0 and so leave the order
    // alone.
    case 0:
        return item->GetIndex();
    case 1:
        return item->GetWorth();
    case 2:
        return item->GetKind();
    default:
        return 0;
    }
}

int SortItemIndexes(int count, int* ids, const int* keys, const int* orders)
{
    // The count is fixed, so keys must hold two entries, and orders too unless it is null. To sort
    // by one key, repeat it.
    StoreKeys(keys, orders, 2);
    return RunSort<CItem>(
        "item", count, ids, kItemCount, [](int id) { return GetItem(id); },
        [](const CItem* i) { return i->GetIndex(); },
        [](int key, int, const void* o) { return GetItemSortKey(key, static_cast<const CItem*>(o)->GetIndex()); });
}

int GetRankSortKey(int key, int rank)
{
    const CRank* r = GetRank(rank);
    return key == 0 && r != nullptr ? r->GetSortKey() : 0;
}

int SortRankIndexes(int count, int* ids, int key, int order)
{
    // Static because StoreKeys keeps addresses: pointers to the parameters would be left dangling
    // in s_keys and s_orders once this function returns.
    static int s_rankKey;
    static int s_rankOrder;
    s_rankKey = key;
    s_rankOrder = order;
    StoreKeys(&s_rankKey, &s_rankOrder, 1);
    // The id written back is the first byte of the rank record. Any key but 0 ties all ranks and
    // so leaves the list in its given order.
    return RunSort<CRank>(
        "rank", count, ids, 82, [](int id) { return GetRank(id); },
        [](const CRank* r) { return int(r->GetRecord()[0]); },
        [](int key, int, const void* o) { return key == 0 ? static_cast<const CRank*>(o)->GetSortKey() : 0; });
}

namespace {

// Column and direction of the running row sort. CompareRows has no other way to receive them, so
// SortEntries must set both before it sorts.
const SortColumnDef* s_column = nullptr;
bool s_columnAscending = true;

int CompareRows(const void*, const void* left, const void* right)
{
    if (s_columnAscending) {
        return s_column->ascending(left, right);
    }
    // A column may bring its own descending comparer, for instance to keep blank rows last in both
    // directions; it is preferred when present.
    if (s_column->descending != nullptr) {
        return s_column->descending(left, right);
    }
    // The ascending comparer with its rows swapped: the same as its negation for a three-way
    // comparer, and still a descending order for one that only answers 0 or 1.
    return s_column->ascending(right, left);
}

} // namespace

int SortEntries12(void* rows, int column, int count, SortColumnLookup lookup, bool ascending)
{
    // For lists whose rows are 12 bytes; a row type of another size must go through SortEntries
    // with its own size.
    return SortEntries(rows, 12, column, count, lookup, ascending);
}

// Sorts the caller's rows in place with the column's comparer, using neither the stored keys nor
// the memo. The rows are treated as plain blocks of entrySize bytes, so they must be movable by
// copying bytes.
int SortEntries(void* rows, size_t entrySize, int column, int count, SortColumnLookup lookup, bool ascending)
{
    const SortColumnDef* def = lookup == nullptr ? nullptr : lookup(column);
    // A refused call returns 0, leaves the rows as they were and, unlike the id sorts, writes no
    // log line. An empty list with a known column succeeds.
    if (def == nullptr || def->ascending == nullptr || count < 0 || entrySize == 0) {
        return 0;
    }
    s_column = def;
    s_columnAscending = ascending;
    MergeSort(rows, size_t(count), entrySize, CompareRows, rows);
    return 1;
}

// Puts flagged entries first where a positive result moves the right one ahead. With values 0 and
// 5, comparing index 0 with 1 gives 1 and the reverse gives -1. The size of a nonzero value does
// not matter.
int CompareFlagged(const int* values, int i, int j)
{
    if (values[j] != 0 && values[i] == 0) {
        return 1;
    }
    if (values[j] == 0 && values[i] != 0) {
        return -1;
    }
    return 0;
}

// The sign is the opposite of CompareFlagged: 1 means x is in the list and y is not. With the list
// 3, 7, comparing 7 with 4 gives 1. Two members or two strangers give 0, as does an empty list.
int CompareMembership(const int* list, int n, int x, int y)
{
    const bool hasX = std::find(list, list + n, x) != list + n;
    const bool hasY = std::find(list, list + n, y) != list + n;
    if (hasX && !hasY) {
        return 1;
    }
    if (hasY && !hasX) {
        return -1;
    }
    return 0;
}
