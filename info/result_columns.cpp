/*
 * Defines the columns of the result table and builds the per-city rows that its one page shows.
 * BuildCorpsResults walks a corps' cities, adds up the matching result records of each city's
 * facility slots and leaves the sums in a static array. MakeCorpsResultItem puts the address of a
 * sum into a list row, and columns 4-10 cast that address back to read it. The other columns take
 * a result record through the same untyped pointer, so a row must only meet columns of its own
 * kind.
 */
#include "info/result_columns.h"

#include "info/column_rules.h"
#include "world/city.h"
#include "world/district.h"
#include "world/game_data.h"
#include "world/house.h"
#include "world/person.h"
#include "world/person_tables.h"
#include "world/rules/city_distance.h"
#include "world/table_counts.h"

namespace {

// Only the first s_resultCount entries belong to the last build; later ones can still hold older
// sums.
CorpsCityResult s_results[kCityCount];
int s_resultCount = 0;

const CResult* R(const void* object)
{
    return static_cast<const CResult*>(object);
}

const CorpsCityResult* C(const void* object)
{
    return static_cast<const CorpsCityResult*>(object);
}

// ---- result records

// The result id is its facility slot (word 0 bits 0-9).
int ResultId(const void* o)
{
    return R(o) != nullptr ? R(o)->GetIndex() : -1;
}

// Ids run in blocks of kHouseSlotsPerCity, so the division undoes the multiplication in
// BuildCorpsResults: with N slots per city, ids 0 to N-1 give city 0 and id N gives city 1.
int ResultCityIndex(const void* o)
{
    const int id = ResultId(o);
    return id >= 0 ? id / kHouseSlotsPerCity : -1;
}

const char* ResultCityName(const void* o)
{
    const int index = ResultCityIndex(o);
    const CCity* city = index >= 0 ? GetCity(index) : nullptr;
    return city != nullptr ? GetRecordName(city) : "";
}

// Folds a missing record, a missing design and an unknown one into -1, which lets DesignName use
// the looked-up design without a null test of its own.
int DesignValue(const void* o)
{
    const int design = R(o) != nullptr ? R(o)->GetDesignIndex() : -1;
    return design >= 0 && GetHouseDesign(design) != nullptr ? design : -1;
}

const char* DesignName(const void* o)
{
    const int design = DesignValue(o);
    return design >= 0 ? GetRecordName(GetHouseDesign(design)) : "";
}

int PostedValue(const void* o)
{
    const int id = R(o) != nullptr ? R(o)->GetPersonId() : -1;
    return id >= 0 && GetPerson(id) != nullptr ? id : -1;
}

const char* PostedName(const void* o)
{
    const int id = PostedValue(o);
    return id >= 0 ? GetPerson(id)->GetFullName() : "";
}

// ---- per-city sums

int SumCity(const void* o)
{
    return C(o) != nullptr ? C(o)->cityIndex : -1;
}

const char* SumCityName(const void* o)
{
    const int index = SumCity(o);
    const CCity* city = index >= 0 ? GetCity(index) : nullptr;
    return city != nullptr ? GetRecordName(city) : "";
}

// Each field gets its own plain function, as the column table takes function pointers with no room
// for a field argument.
template <int CorpsCityResult::*Field> int SumValue(const void* o)
{
    return C(o) != nullptr ? C(o)->*Field : -1;
}

#define QV_SUM(title, width, field)                                                                                    \
    {                                                                                                                  \
        2, 0, width, title, NumberText<SumValue<&CorpsCityResult::field>>,                                             \
            KnownFirstBy<SumValue<&CorpsCityResult::field>>, nullptr, SumValue<&CorpsCityResult::field>, nullptr, 0    \
    }

// clang-format off
const ListColumnDef kResultColumns[] = {
    {1, 0, 50, "都市", ResultCityName, KnownFirstBy<ResultCityIndex>, nullptr, ResultCityIndex, nullptr, 0},
    {1, 0, 50, "施設", DesignName, KnownFirstBy<DesignValue>, nullptr, DesignValue, nullptr, 0},
    {1, 0, 50, "武将", PostedName, KnownFirstBy<PostedValue>, nullptr, PostedValue, nullptr, 0},
    {1, 0, 50, "成果", EmptyColumnText, AllEqual, AllEqual, ZeroColumnValue, nullptr, 0},
    {0, 0, 40, "都市", SumCityName, KnownFirstBy<SumCity>, nullptr, SumCity, nullptr, 0},
    QV_SUM("金", 60, gold),
    QV_SUM("兵糧", 60, food),
    QV_SUM("兵力", 60, troops),
    QV_SUM("投石", 40, catapults),
    QV_SUM("衝車", 40, rams),
    QV_SUM("名声", 40, fame),
    {1, 0, 50, "VALID", ObjectValidText, SetFirstBy<ObjectValidValue>, nullptr, ObjectValidValue, nullptr, 0},
    {2, 0, 40, "番号", NumberText<ResultId>, MissingFirstBy<ResultId>, nullptr, ResultId, nullptr, 0},
    {0, 0, -1, "", nullptr, nullptr, nullptr, nullptr, nullptr, 0},
};
// clang-format on
static_assert(sizeof(kResultColumns) / sizeof(kResultColumns[0]) == kResultColumnCount + 1);

#undef QV_SUM

constexpr int kResultPageColumns[] = {4, 5, 6, 7, 9, 8, 10, -1};
const ListColumnPage kResultPages[] = {{kResultPageColumns, "成果", nullptr}, {nullptr, "", nullptr}};

} // namespace

int BuildCorpsResults(int district)
{
    // Cleared before the lookup, so a failed build leaves GetCorpsResult nothing from the previous
    // one.
    s_resultCount = 0;
    const CDistrict* corps = district >= 0 ? GetDistrict(district) : nullptr;
    if (corps == nullptr) {
        return 0;
    }
    CCity* const* cities = corps->GetCities();
    for (int c = 0; c < corps->GetCityCount() && s_resultCount < kCityCount; ++c) {
        // A null city takes no record, so the records stay gapless: cities A, null, B fill records
        // 0 and 1.
        if (cities[c] == nullptr) {
            continue;
        }
        CorpsCityResult& sum = s_results[s_resultCount++];
        sum = CorpsCityResult{};
        sum.cityIndex = cities[c]->GetIndex();
        const int first = sum.cityIndex * kHouseSlotsPerCity;
        for (int j = first; j < first + cities[c]->GetHouseSlotCount(); ++j) {
            const CResult* r = GetResultTable()->GetResult(j);
            if (r == nullptr || r->GetDesignIndex() < 0 || r->GetDistrictIndex() != district) {
                continue;
            }
            sum.gold += GetResultGold(j);
            sum.food += GetResultFood(j);
            sum.troops += GetResultRecruits(j);
            sum.catapults += IsResultBuildDone(j);
            sum.rams += IsResultBuildPending(j);
            sum.fame += GetResultSpecial(j);
        }
    }
    return s_resultCount;
}

CorpsCityResult* GetCorpsResult(int index)
{
    return index >= 0 && index < s_resultCount ? &s_results[index] : nullptr;
}

PickItem MakeCorpsResultItem(int index)
{
    // The record is no CObject; the cast only makes its address fit the item, and the columns take
    // it back through void*. The row starts enabled and unselected.
    return PickItem{reinterpret_cast<CObject*>(GetCorpsResult(index)), 1, 0};
}

const ListColumnDef* GetResultColumn(int column)
{
    return &kResultColumns[column];
}

const ListColumnPage* GetResultPages()
{
    return kResultPages;
}
