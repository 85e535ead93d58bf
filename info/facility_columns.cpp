/*
 * Supplies the column table for lists of facility types, where each column joins a text function,
 * a comparison and a value function that take the row's object as a bare pointer. A null object
 * reads as -1 or as empty text, so the functions need no check by their caller. The only
 * changeable state is s_costCity, which SetFacilityCostCity sets and CityCost reads.
 */
#include "info/facility_columns.h"

#include <cstring>

#include "info/column_rules.h"
#include "platform/ring_string_buffer.h"
#include "world/city.h"
#include "world/house.h"
#include "world/value_text.h"

namespace {

constexpr int kSecondSkillScale = 32;

int s_costCity = -1;

const CHouseDesign* D(const void* object)
{
    return static_cast<const CHouseDesign*>(object);
}

// Turns a CHouseDesign getter into the plain function a column needs, with the null check in one
// place.
template <int (CHouseDesign::*Field)() const> int Value(const void* o)
{
    return D(o) != nullptr ? (D(o)->*Field)() : -1;
}

constexpr auto kId = Value<&CHouseDesign::GetIndex>;
constexpr auto kCost = Value<&CHouseDesign::GetCost>;
constexpr auto kOutput = Value<&CHouseDesign::GetBaseOutput>;
constexpr auto kAbility = Value<&CHouseDesign::GetAbilityKind>;

template <int Slot> int Skill(const void* o)
{
    return D(o) != nullptr ? D(o)->GetSkill(Slot) : -1;
}

// Folds both skills into one sort number: 5 and 3 give 5 + 3 * 32 = 101, 5 alone gives 5, and a
// lone second skill 3 gives 3. The second skill therefore weighs more than the first.
int SkillKey(const void* o)
{
    const int first = Skill<0>(o);
    const int second = Skill<1>(o);
    return first < 0 ? second : first + (second > 0 ? second : 0) * kSecondSkillScale;
}

int CityCost(const void* o)
{
    if (D(o) == nullptr) {
        return -1;
    }
    // No city chosen, or an index without a city, falls back to the base cost; otherwise the cost
    // is the one for the force holding the city.
    const CCity* city = s_costCity >= 0 ? GetCity(s_costCity) : nullptr;
    return city != nullptr ? CHouseDesign::GetBuildCost(city->GetForce(), D(o)) : D(o)->GetCost();
}

int NoValue(const void*)
{
    return -1;
}

// Larger first; the other direction is ascending.
template <ColumnValue V> int DescendingBy(const void* a, const void* b)
{
    // With 40 in a and 60 in b the result is 20, which puts b first. Missing values of -1 end up
    // last.
    return V(RowObject(b)) - V(RowObject(a));
}

// Returns empty text rather than null because ReadingDescending passes it straight to strcmp.
const char* Reading(const void* o)
{
    return D(o) != nullptr ? D(o)->GetNameReading() : "";
}

int ReadingDescending(const void* a, const void* b)
{
    return std::strcmp(Reading(RowObject(b)), Reading(RowObject(a)));
}

const char* Name(const void* o)
{
    return D(o) != nullptr ? D(o)->GetName() : "";
}

const char* Description(const void* o)
{
    return D(o) != nullptr ? D(o)->GetDescription() : "";
}

// "－" for no cost.
template <ColumnValue V> const char* CostText(const void* o)
{
    if (D(o) == nullptr) {
        return "";
    }
    const int cost = V(o);
    return cost > 0 ? IntToScratchString(cost) : "－";
}

// Zero output is left blank, unlike a zero cost, which gets a dash.
const char* OutputText(const void* o)
{
    const int output = kOutput(o);
    return output > 0 ? IntToScratchString(output) : "";
}

const char* AbilityText(const void* o)
{
    return kAbility(o) >= 0 ? GetParamNameText(kAbility(o)) : "";
}

template <int Slot> const char* SkillText(const void* o)
{
    return Skill<Slot>(o) >= 0 ? GetSkillNameText(Skill<Slot>(o)) : "";
}

const char* SkillsText(const void* o)
{
    const int first = Skill<0>(o);
    const int second = Skill<1>(o);
    if (first >= 0 && second >= 0) {
        return FormatScratchString(GetScratchRing(), "%s･%s", GetSkillNameText(first), GetSkillNameText(second));
    }
    // With one skill there is no separator; with none, SkillText<1> yields the empty text.
    return first >= 0 ? SkillText<0>(o) : SkillText<1>(o);
}

// clang-format off
const ListColumnDef kFacilityColumns[] = {
    {0, 0, 120, "施設種類", Name, ReadingDescending, nullptr, kId, nullptr, 0},
    {0, 0, 120, "読み", Reading, ReadingDescending, nullptr, kId, nullptr, 0},
    {2, 0, 40, "費用", CostText<kCost>, MissingFirstBy<kCost>, nullptr, kCost, nullptr, 0},
    {2, 0, 40, "費用", CostText<CityCost>, KnownFirstBy<CityCost>, nullptr, CityCost, nullptr, 0},
    {2, 0, 60, "生産量", OutputText, DescendingBy<kOutput>, nullptr, kOutput, nullptr, 0},
    {0, 0, 100, "必要技法", EmptyColumnText, AllEqual, nullptr, NoValue, nullptr, 0},
    {0, 0, 60, "関連能力", AbilityText, DescendingBy<kAbility>, nullptr, kAbility, nullptr, 0},
    {0, 0, 120, "関連特技", SkillsText, DescendingBy<SkillKey>, nullptr, SkillKey, nullptr, 0},
    {0, 0, 120, "関連特技", SkillText<0>, DescendingBy<Skill<0>>, nullptr, Skill<0>, nullptr, 0},
    {0, 0, 120, "関連特技", SkillText<1>, DescendingBy<Skill<1>>, nullptr, Skill<1>, nullptr, 0},
    {0, 0, 340, "説明", Description, DescendingBy<kId>, nullptr, kId, nullptr, 0},
    {1, 0, 50, "VALID", ObjectValidText, SetFirstBy<ObjectValidValue>, nullptr, ObjectValidValue, nullptr, 0},
    {2, 0, 40, "番号", NumberText<kId>, MissingFirstBy<kId>, nullptr, kId, nullptr, 0},
    {0, 0, -1, "", nullptr, nullptr, nullptr, nullptr, nullptr, 0},
};
// clang-format on
static_assert(sizeof(kFacilityColumns) / sizeof(kFacilityColumns[0]) == kFacilityColumnCount + 1);

// Entries are positions in kFacilityColumns in display order, ended by -1. Inserting a column in
// the middle of the table shifts these numbers.
constexpr int kFeaturePage[] = {0, 2, 4, 10, 1, -1};
const ListColumnPage kFacilityPages[] = {{kFeaturePage, "特徴", nullptr}, {nullptr, "", nullptr}};

} // namespace

// The index is not checked; kFacilityColumnCount itself yields the closing record of width -1.
const ListColumnDef* GetFacilityColumn(int column)
{
    return &kFacilityColumns[column];
}

const ListColumnPage* GetFacilityPages()
{
    return kFacilityPages;
}

// The choice stays in force until the next call and changes both the text and the order of the
// CityCost column, so set it before the list is filled or sorted.
void SetFacilityCostCity(int city)
{
    s_costCity = city;
}
