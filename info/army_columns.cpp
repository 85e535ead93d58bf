/*
 * Builds the column table for army rows, where a text function and an integer value function make
 * up a column and the value also drives the sort. The row's object arrives as an untyped pointer
 * that may be null, and the value functions defined here then return -1. City, corps and force
 * columns go through shared lookups, so a column's text and its value come from the same object.
 * The force is reached through the corps, so an army without a corps has no force either.
 */
#include "info/army_columns.h"

#include "info/column_rules.h"
#include "info/corps_columns.h"
#include "info/force_columns.h"
#include "world/city.h"
#include "world/district.h"
#include "world/force.h"
#include "world/gunzei.h"

namespace {

const CGunzei* G(const void* object)
{
    return static_cast<const CGunzei*>(object);
}

int Number(const void* o)
{
    return G(o) != nullptr ? G(o)->GetNumber() : -1;
}

// Turns a missing army or a missing name into an empty string, so callers can read the first
// character without a null check.
const char* Commander(const CGunzei* g)
{
    const char* name = g != nullptr ? g->GetCommanderFullName() : nullptr;
    return name != nullptr ? name : "";
}

const char* ArmyName(const void* o)
{
    // An empty commander name gives an empty text rather than a bare 勢; commander A gives A勢.
    return G(o) != nullptr && Commander(G(o))[0] != '\0' ? FormatNameText(128, "%s勢", Commander(G(o))) : "";
}

int CommanderId(const void* o)
{
    // Tests the name, not the id, so the value is -1 whenever the commander text is empty.
    return G(o) != nullptr && Commander(G(o))[0] != '\0' ? G(o)->GetCommanderId() : -1;
}

const char* CommanderText(const void* o)
{
    return Commander(G(o));
}

int Units(const void* o)
{
    return G(o) != nullptr ? G(o)->CountButai() : -1;
}

int Troops(const void* o)
{
    return G(o) != nullptr ? G(o)->GetUnitTroops() : -1;
}

int Wounded(const void* o)
{
    return G(o) != nullptr ? G(o)->GetUnitWounded() : -1;
}

const CDistrict* CorpsOf(const void* o)
{
    const CDistrict* d = G(o) != nullptr ? GetDistrict(G(o)->GetDistrictIndex()) : nullptr;
    // A district without a force counts as no corps, so ForceOf can rely on a corps found here
    // having a force.
    return d != nullptr && d->GetForce() != nullptr ? d : nullptr;
}

int CorpsIndex(const void* o)
{
    return CorpsOf(o) != nullptr ? CorpsOf(o)->GetIndex() : -1;
}

const char* CorpsText(const void* o)
{
    return GetDistrictName(CorpsOf(o));
}

// Target picks the army's target city when true (column 7) and its home city when false (column
// 6).
template <bool Target> const CCity* CityOf(const void* o)
{
    if (G(o) == nullptr) {
        return nullptr;
    }
    return GetCity(Target ? G(o)->GetTargetCityIndex() : G(o)->GetHomeCityIndex());
}

template <bool Target> int CityIndex(const void* o)
{
    return CityOf<Target>(o) != nullptr ? CityOf<Target>(o)->GetIndex() : -1;
}

template <bool Target> const char* CityText(const void* o)
{
    return CityOf<Target>(o) != nullptr ? CityOf<Target>(o)->GetName() : "";
}

// The force of the army's corps.
const CForce* ForceOf(const void* o)
{
    return CorpsOf(o) != nullptr ? CorpsOf(o)->GetForce() : nullptr;
}

int ForceIndex(const void* o)
{
    return ForceOf(o) != nullptr ? ForceOf(o)->GetIndex() : -1;
}

const char* RulerText(const void* o)
{
    return ForceOf(o) != nullptr ? ForceOf(o)->GetRulerFullName() : "";
}

const char* ForceText(const void* o)
{
    return GetForceArmyName(ForceOf(o));
}

// Columns built with this macro sort by value under the known-first rule, with no separate reverse
// compare. The text shown does not decide a row's place: the army name sorts by army number, and
// both 勢力 columns sort by force index.
#define QV_COLUMN(al, width, title, text, value)                                                                       \
    {                                                                                                                  \
        al, 0, width, title, text, KnownFirstBy<value>, nullptr, value, nullptr, 0                                     \
    }

// clang-format off
const ListColumnDef kArmyColumns[] = {
    QV_COLUMN(0, 80, "軍勢", ArmyName, Number),
    QV_COLUMN(0, 100, "総大将", CommanderText, CommanderId),
    QV_COLUMN(2, 40, "部隊", NumberText<Units>, Units),
    QV_COLUMN(2, 70, "兵力", NumberText<Troops>, Troops),
    QV_COLUMN(2, 70, "負傷兵", NumberText<Wounded>, Wounded),
    QV_COLUMN(0, 140, "軍団", CorpsText, CorpsIndex),
    QV_COLUMN(0, 80, "都市", CityText<false>, CityIndex<false>),
    QV_COLUMN(0, 80, "目標地点", CityText<true>, CityIndex<true>),
    QV_COLUMN(0, 100, "勢力", RulerText, ForceIndex),
    QV_COLUMN(0, 100, "勢力", ForceText, ForceIndex),
    {1, 0, 50, "VALID", ObjectValidText, SetFirstBy<ObjectValidValue>, nullptr, ObjectValidValue, nullptr, 0},
    QV_COLUMN(2, 40, "番号", NumberText<Number>, Number),
    {0, 0, -1, "", nullptr, nullptr, nullptr, nullptr, nullptr, 0},
};
// clang-format on
static_assert(sizeof(kArmyColumns) / sizeof(kArmyColumns[0]) == kArmyColumnCount + 1);

#undef QV_COLUMN

} // namespace

// The index is not checked: 0 to 11 are columns and 12 is the terminator.
const ListColumnDef* GetArmyColumn(int column)
{
    return &kArmyColumns[column];
}
