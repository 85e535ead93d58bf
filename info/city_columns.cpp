/*
 * Defines the columns of the city table and the page layouts that pick from them. Small functions
 * read one figure, name or reading for a row's city, templates turn them into text and comparison
 * callbacks, and the table binds these to a title and a width. Pages are lists of positions in
 * that table, so the order of its entries matters to every page. The two travel-time columns also
 * read the command origin, which is kept outside the row and has to be set before they are shown
 * or sorted.
 */
#include "info/city_columns.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "info/column_rules.h"
#include "info/corps_columns.h"
#include "info/force_columns.h"
#include "info/list_context.h"
#include "platform/ring_string_buffer.h"
#include "world/city.h"
#include "world/district.h"
#include "world/force.h"
#include "world/game_data.h"
#include "world/house.h"
#include "world/person.h"
#include "world/reference_tables.h"
#include "world/rules/city_distance.h"
#include "world/rules/person_status.h"
#include "world/rules/recruitment.h"
#include "world/table_counts.h"

namespace {

// AdjacentText reads this many neighbour slots, and its format string has the same number of name
// fields, so both must change together.
constexpr int kAdjacentSlots = 6;
// Houses of all cities share one index range, with a block of this many per city; Facilities
// relies on that to find a city's houses.
constexpr int kSlotsPerCity = 12;

const CCity* C(const void* object)
{
    return static_cast<const CCity*>(object);
}

// ---- names

int CityIndex(const void* o)
{
    return C(o) != nullptr ? C(o)->GetIndex() : -1;
}

const char* CityName(const void* o)
{
    return C(o) != nullptr ? C(o)->GetName() : "";
}

// Used for sorting: null marks a row without a city, and the reading comparison puts null and
// empty readings last. CityReadingText is the display form, which gives an empty string for a
// missing city instead.
const char* CityReading(const void* o)
{
    return C(o) != nullptr ? C(o)->GetNameReading() : nullptr;
}

const char* CityReadingText(const void* o)
{
    return C(o) != nullptr ? C(o)->GetNameReading() : "";
}

const CForce* ForceOf(const void* o)
{
    return C(o) != nullptr ? C(o)->GetForce() : nullptr;
}

int ForceIndex(const void* o)
{
    return ForceOf(o) != nullptr ? ForceOf(o)->GetIndex() : -1;
}

const char* RulerName(const void* o)
{
    return ForceOf(o) != nullptr ? ForceOf(o)->GetRulerFullName() : "";
}

const char* RulerReading(const void* o)
{
    return ForceOf(o) != nullptr ? ForceOf(o)->GetRulerNameReading() : nullptr;
}

const char* ForceName(const void* o)
{
    return GetForceArmyName(ForceOf(o));
}

const CPerson* Governor(const void* o)
{
    return C(o) != nullptr ? GetPerson(C(o)->GetGovernorId()) : nullptr;
}

int GovernorId(const void* o)
{
    return Governor(o) != nullptr ? Governor(o)->GetId() : -1;
}

const char* GovernorName(const void* o)
{
    return Governor(o) != nullptr ? Governor(o)->GetFullName() : "";
}

const char* GovernorReading(const void* o)
{
    return Governor(o) != nullptr ? Governor(o)->GetNameReading() : nullptr;
}

const CDistrict* CorpsOf(const void* o)
{
    return C(o) != nullptr ? C(o)->GetDistrict() : nullptr;
}

int CorpsIndex(const void* o)
{
    return CorpsOf(o) != nullptr ? CorpsOf(o)->GetIndex() : -1;
}

const char* CommanderName(const void* o)
{
    const char* name = CorpsOf(o) != nullptr ? CorpsOf(o)->GetCommanderFullName() : nullptr;
    return name != nullptr ? name : "";
}

const char* CommanderReading(const void* o)
{
    return CorpsOf(o) != nullptr ? CorpsOf(o)->GetCommanderNameReading() : nullptr;
}

// ---- figures

template <int (*Get)(const CCity&)> int Figure(const void* o)
{
    // Adapts a getter on a city reference to the callback on an untyped row object. Getters passed
    // as Get can therefore skip the null check, and -1 stands for no city.
    return C(o) != nullptr ? Get(*C(o)) : -1;
}

template <int List> int ListCount(const CCity& c)
{
    return c.GetPersonCount(List);
}
// Sums the four lists, captives included: 12 serving, 1 captive, 3 free and 2 undiscovered make
// 18.
int AllPersons(const CCity& c)
{
    return c.GetPersonCount(kCityListServing) + c.GetPersonCount(kCityListCaptive) + c.GetPersonCount(kCityListFree) +
           c.GetPersonCount(kCityListUndiscovered);
}
int CityType(const CCity& c)
{
    return c.GetCityType();
}
int Troops(const CCity& c)
{
    return c.GetTroops();
}
int Wounded(const CCity& c)
{
    return c.GetWounded();
}
int Rams(const CCity& c)
{
    return c.GetRams();
}
int Catapults(const CCity& c)
{
    return c.GetCatapults();
}
// Kind 0 fills the gold column, 1 the food column and 2 the recruits column.
template <int Kind> int Income(const CCity& c)
{
    return c.GetIncome(Kind);
}
template <int Kind> int BaseIncome(const CCity& c)
{
    return c.GetBaseIncome(Kind);
}
// A deficit is a real negative value, which is why this column compares with AscendingBy instead
// of a rule that reads negative numbers as missing.
int GoldBalance(const CCity& c)
{
    return c.GetGoldBalance();
}
int IsPlayer(const CCity& c)
{
    return c.IsPlayerCity() ? 1 : 0;
}
int GovernedByRuler(const CCity& c)
{
    return c.IsGovernedByRuler() ? 1 : 0;
}
int Plague(const CCity& c)
{
    return c.GetPlague() != 0 ? 1 : 0;
}
// Output flag A fills the イナゴ column and flag B the 豊作 column.
int Locusts(const CCity& c)
{
    return c.HasOutputFlagA() ? 1 : 0;
}
int GoodHarvest(const CCity& c)
{
    return c.HasOutputFlagB() ? 1 : 0;
}
int Region(const CCity& c)
{
    return c.GetRegion();
}
int Province(const CCity& c)
{
    return c.GetProvince();
}
int Capital(const CCity& c)
{
    return c.GetCityFlag() != 0 ? 1 : 0;
}
int FacilitySlots(const CCity& c)
{
    return c.GetHouseSlotCount();
}
template <int Gate> int GateDefense(const CCity& c)
{
    return c.GetGateDefense(Gate);
}
int PassDefense(const CCity& c)
{
    return c.GetPassDefense();
}
int DefenseRate(const CCity& c)
{
    return c.GetDefenseRate();
}
int AlgoUnlock(const CCity& c)
{
    return c.GetAlgoUnlock();
}
int CutOff(const CCity& c)
{
    return c.IsIsolated() ? 1 : 0;
}
int AvailablePersons(const CCity& c)
{
    int count = 0;
    CollectCityAvailablePersons(c.GetIndex(), nullptr, &count, 0, 0);
    return count;
}

// -1 without force, else the flag: the city with no force sorts after the others both ways.
template <bool Effective> int FrontLine(const void* o)
{
    // ForceOf is also null for a null row, so the city can be used below without another check.
    if (ForceOf(o) == nullptr) {
        return -1;
    }
    int frontLine = 0;
    int effective = 0;
    // One call yields both flags, and Effective picks the one the column shows: false for 前線, true
    // for 実質前線.
    C(o)->GetFrontLineState(&frontLine, &effective);
    return (Effective ? effective : frontLine) != 0 ? 1 : 0;
}

template <bool Effective> const char* FrontLineText(const void* o)
{
    // FrontLine gives -1 both for no city and for a city without a force, so the null row has to
    // be caught first: it shows nothing, while the city without a force shows a dash.
    if (C(o) == nullptr) {
        return "";
    }
    const int v = FrontLine<Effective>(o);
    return v < 0 ? "－" : GetYesBlankMarkText(v);
}

const char* CityTypeText(const void* o)
{
    const CCityType* type = C(o) != nullptr ? GetCityTypeTable()->GetCityType(C(o)->GetCityType()) : nullptr;
    return type != nullptr ? type->GetName() : "";
}

// City index + 40 x the number of neighbours.
int AdjacentKey(const void* o)
{
    if (C(o) == nullptr) {
        return -1;
    }
    // The neighbour count outweighs the index, since an index stays below kCityCount: city 7 with
    // 3 neighbours gives 127, city 2 with 4 gives 162. Cities with equal counts then order by
    // index.
    return C(o)->GetIndex() + kCityCount * C(o)->GetAdjacentCities(nullptr, -1);
}

const char* AdjacentText(const void* o)
{
    if (C(o) == nullptr) {
        return "";
    }
    std::array<const char*, kAdjacentSlots> names{};
    for (int slot = 0; slot < kAdjacentSlots; ++slot) {
        const CCity* next = GetCity(C(o)->GetAdjacentId(slot));
        // Every slot gets a non-null string because all six go to %s. An unused slot leaves its
        // separator in place, so names in just the first two slots are followed by eight spaces.
        names[size_t(slot)] = next != nullptr ? next->GetName() : "";
    }
    return FormatScratchString(GetScratchRing(), "%s  %s  %s  %s  %s  %s", names[0], names[1], names[2], names[3],
                               names[4], names[5]);
}

const char* RegionText(const void* o)
{
    return C(o) != nullptr ? GetRegionText(C(o)->GetRegion()) : "";
}

const char* ProvinceText(const void* o)
{
    return C(o) != nullptr ? GetProvinceText(C(o)->GetProvince()) : "";
}

// 1 when the emperor stays in this city, 0 elsewhere, -1 for no city.
int EmperorHere(const void* o)
{
    if (C(o) == nullptr) {
        return -1;
    }
    return GetEmperorCityIndex() == C(o)->GetIndex() ? 1 : 0;
}

const char* EmperorText(const void* o)
{
    if (EmperorHere(o) != 1) {
        return "";
    }
    const CPerson* emperor = GetPerson(GetGameData()->GetEmperorId());
    return emperor != nullptr ? emperor->GetFullName() : "";
}

// 0 facilities posted on a command, 1 finished, 2 under construction.
template <int Count> int Facilities(const void* o)
{
    if (C(o) == nullptr) {
        return -1;
    }
    int n = 0;
    // The second bound keeps the index inside the city's own block of 12: city 3 owns houses 36 to
    // 47, and its slot 5 is house 41.
    for (int slot = 0; slot < C(o)->GetHouseSlotCount() && slot < kSlotsPerCity; ++slot) {
        const CHouse* house = GetHouse(C(o)->GetIndex() * kSlotsPerCity + slot);
        // Vacant slots are dropped before any test, so they cannot add to the count of facilities
        // under construction, which looks for state 0.
        if (house == nullptr || house->IsEmpty()) {
            continue;
        }
        if (Count == 0) {
            // Having a posted person is not enough: that person also has to be in an action unit.
            const CPerson* posted = GetPerson(house->GetPostedPersonId());
            n += posted != nullptr && posted->IsInActionUnit() ? 1 : 0;
        } else {
            // Count 1 looks for state 1 and Count 2 for state 0.
            n += house->GetState() == (Count == 1 ? 1 : 0) ? 1 : 0;
        }
    }
    return n;
}

// Turns from the command's origin city; -1 (an empty cell) without origin, for the origin itself
// and where no route exists.
template <bool Transport> int TurnsFromOrigin(const void* o)
{
    const int origin = GetCommandOriginCity();
    // The origin is shared state and may name no city; that case and the origin's own row end
    // here, before a route is asked for.
    if (C(o) == nullptr || GetCity(origin) == nullptr || origin == C(o)->GetIndex()) {
        return -1;
    }
    const int turns =
        Transport ? GetTransportTurns(C(o)->GetIndex(), origin) : GetCommandTurns(origin, C(o)->GetIndex());
    return turns < 0 ? -1 : turns;
}

// The food belongs to the corps, so cities of one corps show the same amount.
int CorpsFood(const void* o)
{
    return CorpsOf(o) != nullptr ? CorpsOf(o)->GetFood() : -1;
}

// A plain number column. The rule argument sets how rows sort, and there is no separate reverse
// compare. One Figure instance serves text, sort and value, so the three cannot disagree.
#define QV_FIGURE(title, width, get, rule)                                                                             \
    {                                                                                                                  \
        2, 0, width, title, NumberText<Figure<get>>, rule<Figure<get>>, nullptr, Figure<get>, nullptr, 0               \
    }
// A mark column. The text argument decides whether 0 shows as × or as nothing, and the sort only
// asks whether the value is above 0.
#define QV_MARK(title, width, get, text)                                                                               \
    {                                                                                                                  \
        1, 0, width, title, text<Figure<get>>, SetFirstBy<Figure<get>>, nullptr, Figure<get>, nullptr, 0               \
    }

// clang-format off
const ListColumnDef kCityColumns[] = {
    {0, 0, 40, "都市", CityName, ReadingBy<CityReading>, nullptr, CityIndex, nullptr, 1},
    {0, 0, 100, "読み", CityReadingText, ReadingBy<CityReading>, nullptr, CityIndex, nullptr, 1},
    {0, 0, 80, "勢力", RulerName, ReadingBy<RulerReading>, ReadingReverseBy<RulerReading>, ForceIndex, nullptr, 1},
    {0, 0, 80, "太守", GovernorName, ReadingBy<GovernorReading>, ReadingReverseBy<GovernorReading>, GovernorId,
     nullptr, 1},
    {0, 0, 80, "軍団", CommanderName, ReadingBy<CommanderReading>, ReadingReverseBy<CommanderReading>, CorpsIndex,
     nullptr, 1},
    QV_FIGURE("現役", 40, ListCount<kCityListServing>, KnownFirstBy),
    QV_FIGURE("武将", 40, AllPersons, KnownFirstBy),
    QV_FIGURE("捕虜", 40, ListCount<kCityListCaptive>, KnownFirstBy),
    QV_FIGURE("在野", 40, ListCount<kCityListFree>, KnownFirstBy),
    QV_FIGURE("未発見", 60, ListCount<kCityListUndiscovered>, KnownFirstBy),
    {0, 0, 80, "特徴", CityTypeText, KnownFirstBy<Figure<CityType>>, nullptr, Figure<CityType>, nullptr, 1},
    QV_FIGURE("兵力", 70, Troops, MissingFirstBy),
    QV_FIGURE("傷兵", 70, Wounded, MissingFirstBy),
    QV_FIGURE("衝車", 40, Rams, MissingFirstBy),
    QV_FIGURE("投石", 40, Catapults, MissingFirstBy),
    QV_FIGURE("金収入", 60, Income<0>, KnownFirstBy),
    QV_FIGURE("兵糧収入", 80, Income<1>, KnownFirstBy),
    QV_FIGURE("金収支", 80, GoldBalance, AscendingBy),
    QV_MARK("USER", 40, IsPlayer, YesNoText),
    QV_MARK("君主", 40, GovernedByRuler, YesBlankText),
    {1, 0, 40, "前線", FrontLineText<false>, KnownFirstBy<FrontLine<false>>, KnownFirstDescBy<FrontLine<false>>,
     FrontLine<false>, nullptr, 0},
    QV_MARK("疫病", 40, Plague, YesBlankText),
    QV_MARK("イナゴ", 60, Locusts, YesBlankText),
    QV_MARK("豊作", 40, GoodHarvest, YesBlankText),
    {0, 0, 340, "隣接都市", AdjacentText, KnownFirstBy<AdjacentKey>, nullptr, AdjacentKey, nullptr, 0},
    {0, 0, 40, "地方", RegionText, DescendingMissingLastBy<Figure<Region>>, nullptr, Figure<Region>, nullptr, 1},
    {0, 0, 40, "州", ProvinceText, DescendingMissingLastBy<Figure<Province>>, nullptr, Figure<Province>, nullptr, 1},
    {1, 0, 40, "州都", YesBlankText<Figure<Capital>>, KnownFirstBy<Figure<Capital>>, nullptr, Figure<Capital>, nullptr,
     0},
    QV_FIGURE("最大施設", 80, FacilitySlots, MissingFirstBy),
    QV_FIGURE("城門防御", 80, GateDefense<0>, KnownFirstBy),
    QV_FIGURE("城門防御", 80, GateDefense<1>, KnownFirstBy),
    QV_FIGURE("城門防御", 80, GateDefense<2>, KnownFirstBy),
    QV_FIGURE("関防御", 60, PassDefense, MissingFirstBy),
    {2, 0, 50, "防御", NumberOrDashText<Figure<DefenseRate>>, MissingFirstBy<Figure<DefenseRate>>, nullptr,
     Figure<DefenseRate>, nullptr, 0},
    QV_FIGURE("アルゴ解禁", 100, AlgoUnlock, MissingFirstBy),
    {1, 0, 40, "分断", YesNoText<Figure<CutOff>>, KnownFirstBy<Figure<CutOff>>, nullptr, Figure<CutOff>, nullptr, 0},
    {0, 0, 80, "実質前線", FrontLineText<true>, KnownFirstBy<FrontLine<true>>, KnownFirstDescBy<FrontLine<true>>,
     FrontLine<true>, nullptr, 0},
    {0, 0, 40, "漢帝", EmperorText, KnownFirstBy<EmperorHere>, nullptr, EmperorHere, nullptr, 0},
    {2, 0, 100, "配属済施設", NumberText<Facilities<0>>, KnownFirstBy<Facilities<0>>, nullptr, Facilities<0>, nullptr,
     0},
    {2, 0, 100, "建設済施設", NumberText<Facilities<1>>, KnownFirstBy<Facilities<1>>, nullptr, Facilities<1>, nullptr,
     0},
    {2, 0, 100, "建設中施設", NumberText<Facilities<2>>, KnownFirstBy<Facilities<2>>, nullptr, Facilities<2>, nullptr,
     0},
    QV_FIGURE("基本金収入", 100, BaseIncome<0>, KnownFirstBy),
    QV_FIGURE("基本兵糧収入", 120, BaseIncome<1>, KnownFirstBy),
    QV_FIGURE("募兵", 50, Income<2>, KnownFirstBy),
    QV_FIGURE("命令可能武将数", 140, AvailablePersons, KnownFirstBy),
    {2, 0, 80, "実行期間", NumberOrEmptyText<TurnsFromOrigin<true>>, KnownFirstBy<TurnsFromOrigin<true>>,
     KnownFirstDescBy<TurnsFromOrigin<true>>, TurnsFromOrigin<true>, nullptr, 0},
    {2, 0, 80, "兵糧", NumberOrEmptyText<CorpsFood>, KnownFirstBy<CorpsFood>, KnownFirstDescBy<CorpsFood>, CorpsFood,
     nullptr, 0},
    {0, 0, 80, "勢力", ForceName, ReadingBy<RulerReading>, ReadingReverseBy<RulerReading>, ForceIndex, nullptr, 1},
    {2, 0, 80, "実行期間", NumberOrEmptyText<TurnsFromOrigin<false>>, KnownFirstBy<TurnsFromOrigin<false>>, nullptr,
     TurnsFromOrigin<false>, nullptr, 0},
    {1, 0, 50, "VALID", ObjectValidText, SetFirstBy<ObjectValidValue>, nullptr, ObjectValidValue, nullptr, 0},
    {2, 0, 40, "番号", NumberText<CityIndex>, MissingFirstBy<CityIndex>, nullptr, CityIndex, nullptr, 0},
    {0, 0, -1, "", nullptr, nullptr, nullptr, nullptr, nullptr, 0},
};
// clang-format on
static_assert(sizeof(kCityColumns) / sizeof(kCityColumns[0]) == kCityColumnCount + 1);

#undef QV_FIGURE
#undef QV_MARK

// These lists hold positions in kCityColumns and end with -1. A column inserted in the middle of
// the table shifts the later positions, which must then be renumbered here. Position 0, the city
// name, leads every page.
constexpr int kRelated[] = {0, -1};
constexpr int kState[] = {0, 1, 2, 4, 3, 11, 5, 8, 10, 20, 35, -1};
constexpr int kMilitary[] = {0, 11, 43, 12, 13, 14, 33, 5, 7, 20, 35, -1};
constexpr int kDomestic[] = {0, 38, 39, 40, 28, 15, 16, 43, -1};
constexpr int kGeography[] = {0, 25, 27, 37, 24, -1};
// The editor's state page is the state page above without 分断 (column 35); its military page drops
// that column too and uses a different order.
constexpr int kEditorState[] = {0, 1, 2, 4, 3, 11, 5, 8, 10, 20, -1};
constexpr int kEditorMilitary[] = {0, 20, 33, 11, 12, 43, 5, 7, 13, 14, -1};

const ListColumnPage kCityInfoPages[] = {
    {kState, "状態", nullptr},     {kMilitary, "軍事", nullptr}, {kDomestic, "内政", nullptr},
    {kGeography, "地理", nullptr}, {nullptr, "", nullptr},
};

// The 関連 page has to stay first, because GetCityCommandPagesWith replaces entry 0.
const ListColumnPage kCityCommandPages[] = {
    {kRelated, "関連", nullptr},  {kState, "状態", nullptr},     {kMilitary, "軍事", nullptr},
    {kDomestic, "内政", nullptr}, {kGeography, "地理", nullptr}, {nullptr, "", nullptr},
};

const ListColumnPage kCityEditorPages[] = {
    {kEditorState, "状態", nullptr}, {kEditorMilitary, "軍事", nullptr},
    {kDomestic, "内政", nullptr},    {kGeography, "地理", nullptr},
    {nullptr, "", nullptr},
};

// Columns for the single 関連 pages. Lists 1 and 4 put a travel-time column (45 and 48) right after
// the city name, and list 2 includes the corps food (46).
constexpr int kSingle0[] = {0, 2, 3, 5, 11, 12, -1};
constexpr int kSingle1[] = {0, 45, 4, 3, 20, 11, 12, 13, 14, 5, 35, -1};
constexpr int kSingle2[] = {0, 2, 3, 5, 11, 46, 33, 13, 14, 10, 35, -1};
constexpr int kSingle4[] = {0, 48, 4, 3, 20, 5, 11, 10, 35, -1};
constexpr int kSingle5[] = {0, 4, 3, 20, 5, 11, 17, 16, 35, -1};
constexpr int kSingle6[] = {0, 4, 3, 20, 11, 12, 13, 14, 5, 35, -1};

// Positions matter: kCityTransportTurnsPage and kCityCommandTurnsPage name entries 1 and 4. No
// terminating entry follows the seven pages.
const ListColumnPage kCitySinglePages[kCitySinglePageCount] = {
    {kSingle0, "関連", nullptr}, {kSingle1, "関連", nullptr}, {kSingle2, "関連", nullptr}, {kSingle2, "関連", nullptr},
    {kSingle4, "関連", nullptr}, {kSingle5, "関連", nullptr}, {kSingle6, "関連", nullptr},
};

} // namespace

// There is no range check: 0 to 50 are columns and 51 is the terminator.
const ListColumnDef* GetCityColumn(int column)
{
    return &kCityColumns[column];
}

const ListColumnPage* GetCityInfoPages()
{
    return kCityInfoPages;
}

const ListColumnPage* GetCityCommandPages()
{
    return kCityCommandPages;
}

const ListColumnPage* GetCityEditorPages()
{
    return kCityEditorPages;
}

// Points at one entry of an array without a terminator, so the result is a single page and not a
// page set to walk. An index outside 0 to 6 gives null.
const ListColumnPage* GetCitySinglePage(int index)
{
    return index >= 0 && index < kCitySinglePageCount ? &kCitySinglePages[index] : nullptr;
}

const ListColumnPage* GetCityCommandPagesWith(int singlePage)
{
    constexpr int kPages = int(std::size(kCityCommandPages));
    // Built on the first call and kept for good, so returned pointers stay valid: seven tables of
    // six entries, five pages and the terminator.
    static const auto s_tables = [] {
        std::array<std::array<ListColumnPage, kPages>, kCitySinglePageCount> tables{};
        for (int i = 0; i < kCitySinglePageCount; ++i) {
            // Copies the whole set, terminator included, before the first page is overwritten; the
            // other way round would lose the replacement.
            std::copy(std::begin(kCityCommandPages), std::end(kCityCommandPages), tables[size_t(i)].begin());
            tables[size_t(i)][0] = kCitySinglePages[i];
        }
        return tables;
    }();
    // For example, 4 gives the set that opens with the command travel times, while 7 or -1 falls
    // back to the plain command set.
    return singlePage >= 0 && singlePage < kCitySinglePageCount ? s_tables[size_t(singlePage)].data()
                                                                : kCityCommandPages;
}
