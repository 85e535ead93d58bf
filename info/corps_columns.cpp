/*
 * Defines the corps table and its page layouts, along with helpers for corps names and resource
 * forecasts; the army table uses the name helper too. Small functions that accept a null row read
 * names, readings, figures and policies from the row's corps, and the table binds them as text,
 * sort and value callbacks. Policy columns pass through HasPolicy, so a corps without a policy
 * shows a dash and has the value -1. The page lists refer to columns by position, which ties them
 * to the order of the table.
 */
#include "info/corps_columns.h"

#include <algorithm>

#include "info/column_rules.h"
#include "world/city.h"
#include "world/district.h"
#include "world/force.h"
#include "world/person.h"

namespace {

constexpr int kOrderCount = 8;

const CDistrict* D(const void* object)
{
    return static_cast<const CDistrict*>(object);
}

// Policies exist for the player's corps that the ruler does not command himself.
bool HasPolicy(const CDistrict* d)
{
    // The null test comes first, so a true result also tells callers that the corps exists; the
    // policy functions below use it that way.
    return d != nullptr && d->IsPlayerDistrict() && !d->IsRulerDistrict();
}

// ---- names

int CorpsIndex(const void* o)
{
    return D(o) != nullptr ? D(o)->GetIndex() : -1;
}

int CommanderId(const void* o)
{
    // Without a commander name the value is -1, whatever id the corps holds.
    return D(o) != nullptr && D(o)->GetCommanderFullName() != nullptr ? D(o)->GetCommanderId() : -1;
}

const char* CorpsName(const void* o)
{
    return GetDistrictName(D(o));
}

const char* CommanderName(const void* o)
{
    const char* name = D(o) != nullptr ? D(o)->GetCommanderFullName() : nullptr;
    return name != nullptr ? name : "";
}

// Null for no corps; a corps without commander reads as empty, which sorts last.
const char* CommanderReading(const void* o)
{
    if (D(o) == nullptr) {
        return nullptr;
    }
    const char* reading = D(o)->GetCommanderNameReading();
    return reading != nullptr ? reading : "";
}

// Display form of the reading: the null that marks a missing corps for sorting becomes an empty
// text.
const char* CommanderReadingText(const void* o)
{
    const char* reading = CommanderReading(o);
    return reading != nullptr ? reading : "";
}

int ForceIndex(const void* o)
{
    return D(o) != nullptr ? D(o)->GetForceIndex() : -1;
}

const char* RulerName(const void* o)
{
    const CForce* f = D(o) != nullptr ? D(o)->GetForce() : nullptr;
    return f != nullptr ? f->GetRulerFullName() : "";
}

const char* RulerReading(const void* o)
{
    // Keeps the same distinction as CommanderReading: null for no corps, empty for a corps without
    // a force. The reading comparison places both last.
    if (D(o) == nullptr) {
        return nullptr;
    }
    const CForce* f = D(o)->GetForce();
    return f != nullptr ? f->GetRulerNameReading() : "";
}

// ---- figures

template <int (*Get)(const CDistrict&)> int Figure(const void* o)
{
    // Getters given as Get take a reference and leave the null check to this wrapper, which
    // returns -1 for no corps.
    return D(o) != nullptr ? Get(*D(o)) : -1;
}

int CityCount(const CDistrict& d)
{
    return d.GetCityCount();
}
int Active(const CDistrict& d)
{
    return d.CountActiveOfficers();
}
int Captives(const CDistrict& d)
{
    return d.CountCaptives();
}
// The flag is the only difference between the 兵力 column, which passes true, and 総兵力, which passes
// false.
int TroopsWithoutWounded(const CDistrict& d)
{
    return d.GetTotalTroops(true);
}
int TroopsWithWounded(const CDistrict& d)
{
    return d.GetTotalTroops(false);
}
int Wounded(const CDistrict& d)
{
    return d.GetWounded();
}
int Gold(const CDistrict& d)
{
    return d.GetGold();
}
// Index 0 is gold here and in GetExpense, and index 1 is food; index 2 of the income feeds the 募兵
// column.
int GoldIncome(const CDistrict& d)
{
    return d.GetIncome(0);
}
int GoldExpense(const CDistrict& d)
{
    return d.GetExpense(0);
}
// A deficit is negative and -1 is a valid balance, so this column and the food balance sort by
// plain difference rather than by a rule that treats negatives as missing.
int GoldBalance(const CDistrict& d)
{
    return d.GetGoldBalance();
}
int ExpectedGold(const CDistrict& d)
{
    return GetDistrictExpectedGold(&d);
}
int Food(const CDistrict& d)
{
    return d.GetFood();
}
int FoodIncome(const CDistrict& d)
{
    return d.GetIncome(1);
}
int FoodExpense(const CDistrict& d)
{
    return d.GetExpense(1);
}
int FoodBalance(const CDistrict& d)
{
    return d.GetFoodBalance();
}
int ExpectedFood(const CDistrict& d)
{
    return GetDistrictExpectedFood(&d);
}
int Recruits(const CDistrict& d)
{
    return d.GetIncome(2);
}
int Rams(const CDistrict& d)
{
    return d.GetRams();
}
int Catapults(const CDistrict& d)
{
    return d.GetCatapults();
}
int FrontLineCities(const CDistrict& d)
{
    return d.CountFrontLineCities();
}
// Fills 逆捕虜 from GetCaptiveCount, a separate source from CountCaptives, which fills 捕虜.
int ReverseCaptives(const CDistrict& d)
{
    return d.GetCaptiveCount();
}
int IsPlayer(const CDistrict& d)
{
    return d.IsPlayerDistrict() ? 1 : 0;
}

// ---- policies

int ConquestPolicy(const void* o)
{
    // The -1 covers the ruler's own corps and corps that are not the player's, as well as a null
    // row.
    return HasPolicy(D(o)) ? D(o)->GetAttackPolicy() : -1;
}

int TransportPolicy(const void* o)
{
    return HasPolicy(D(o)) ? D(o)->GetTransportPolicy() : -1;
}

const char* ConquestPolicyText(const void* o)
{
    // Checked apart from the policy, because ConquestPolicy answers -1 for a null row too, and the
    // cell would then show a dash instead of staying empty.
    if (D(o) == nullptr) {
        return "";
    }
    const int policy = ConquestPolicy(o);
    return policy < 0 ? "－" : GetAttackPolicyText(policy);
}

const char* TransportPolicyText(const void* o)
{
    if (D(o) == nullptr) {
        return "";
    }
    const int policy = TransportPolicy(o);
    return policy < 0 ? "－" : GetTransportPolicyText(policy);
}

// The target city while the policy names one (policy 1).
const CCity* ConquestTarget(const void* o)
{
    // Policy 1 implies a non-null corps, so D(o) can be used directly. Under any other policy the
    // stored target index is not read at all.
    return ConquestPolicy(o) == 1 ? GetCity(D(o)->GetAttackTarget()) : nullptr;
}

const CCity* TransportTarget(const void* o)
{
    return TransportPolicy(o) == 1 ? GetCity(D(o)->GetTransportTarget()) : nullptr;
}

// Target is the lookup for either the attack or the transport city, so one body serves both target
// columns.
template <const CCity* (*Target)(const void*)> int TargetIndex(const void* o)
{
    const CCity* c = Target(o);
    return c != nullptr ? c->GetIndex() : -1;
}

template <const CCity* (*Target)(const void*)> const char* TargetText(const void* o)
{
    if (D(o) == nullptr) {
        return "";
    }
    // The dash covers a corps without a policy, a policy that names no city, and an index with no
    // city behind it.
    const CCity* c = Target(o);
    return c != nullptr ? c->GetName() : "－";
}

// Null without a target, which keeps those rows last in both sort directions.
template <const CCity* (*Target)(const void*)> const char* TargetReading(const void* o)
{
    const CCity* c = Target(o);
    return c != nullptr ? c->GetNameReading() : nullptr;
}

template <int Order> int OrderFlag(const void* o)
{
    // Any non-zero setting becomes 1, so an existing corps answers only 0 or 1.
    return D(o) != nullptr ? (D(o)->GetSettingFlag(Order) != 0 ? 1 : 0) : -1;
}

// Shows only whether there is a front-line city, while the column sorts by their number: corps
// with 1 and with 4 such cities show the same mark but have different sort values.
const char* FrontLineText(const void* o)
{
    return D(o) != nullptr ? GetYesBlankMarkText(D(o)->CountFrontLineCities() > 0 ? 1 : 0) : "";
}

// The rule argument sets the sort, and reverse is an optional compare for the other direction.
// Text, sort and value all read the same Figure instance.
#define QV_FIGURE(title, width, get, rule, reverse)                                                                    \
    {                                                                                                                  \
        2, 0, width, title, NumberText<Figure<get>>, rule<Figure<get>>, reverse, Figure<get>, nullptr, 0               \
    }
// One column per setting flag, where order is the flag's index, 0 to 7.
#define QV_ORDER(title, width, order)                                                                                  \
    {                                                                                                                  \
        1, 0, width, title, YesNoText<OrderFlag<order>>, SetFirstBy<OrderFlag<order>>, nullptr, OrderFlag<order>,      \
            nullptr, 0                                                                                                 \
    }

// clang-format off
const ListColumnDef kCorpsColumns[] = {
    {0, 0, 120, "軍団", CorpsName, ReadingBy<CommanderReading>, nullptr, CorpsIndex, nullptr, 0},
    {0, 0, 80, "軍団", CommanderName, ReadingBy<CommanderReading>, nullptr, CommanderId, nullptr, 0},
    {0, 0, 120, "読み", CommanderReadingText, ReadingBy<CommanderReading>, nullptr, CommanderId, nullptr, 0},
    {0, 0, 80, "勢力", RulerName, ReadingBy<RulerReading>, nullptr, ForceIndex, nullptr, 0},
    QV_FIGURE("都市", 40, CityCount, KnownFirstBy, nullptr),
    QV_FIGURE("現役", 40, Active, KnownFirstBy, nullptr),
    QV_FIGURE("捕虜", 40, Captives, KnownFirstBy, nullptr),
    QV_FIGURE("兵力", 80, TroopsWithoutWounded, KnownFirstBy, nullptr),
    QV_FIGURE("傷兵", 80, Wounded, KnownFirstBy, nullptr),
    QV_FIGURE("金", 80, Gold, MissingFirstBy, nullptr),
    QV_FIGURE("金収入", 80, GoldIncome, KnownFirstBy, nullptr),
    QV_FIGURE("金支出", 80, GoldExpense, KnownFirstBy, nullptr),
    QV_FIGURE("金収支", 80, GoldBalance, AscendingBy, nullptr),
    QV_FIGURE("予想金", 80, ExpectedGold, KnownFirstBy, nullptr),
    QV_FIGURE("兵糧", 80, Food, MissingFirstBy, nullptr),
    QV_FIGURE("兵糧収入", 80, FoodIncome, KnownFirstBy, nullptr),
    QV_FIGURE("兵糧支出", 80, FoodExpense, KnownFirstBy, nullptr),
    QV_FIGURE("兵糧収支", 80, FoodBalance, AscendingBy, nullptr),
    QV_FIGURE("予想兵糧", 80, ExpectedFood, KnownFirstBy, nullptr),
    {0, 0, 80, "攻略方針", ConquestPolicyText, KnownFirstBy<ConquestPolicy>, KnownFirstDescBy<ConquestPolicy>,
     ConquestPolicy, nullptr, 0},
    {0, 0, 80, "攻略目標", TargetText<ConquestTarget>, ReadingBy<TargetReading<ConquestTarget>>,
     ReadingReverseBy<TargetReading<ConquestTarget>>, TargetIndex<ConquestTarget>, nullptr, 0},
    {0, 0, 80, "輸送方針", TransportPolicyText, KnownFirstBy<TransportPolicy>, KnownFirstDescBy<TransportPolicy>,
     TransportPolicy, nullptr, 0},
    {0, 0, 80, "輸送目標", TargetText<TransportTarget>, ReadingBy<TargetReading<TransportTarget>>,
     ReadingReverseBy<TargetReading<TransportTarget>>, TargetIndex<TransportTarget>, nullptr, 0},
    {1, 0, 40, "USER", YesNoText<Figure<IsPlayer>>, SetFirstBy<Figure<IsPlayer>>, nullptr, Figure<IsPlayer>, nullptr, 0},
    QV_FIGURE("募兵", 80, Recruits, KnownFirstBy, nullptr),
    QV_FIGURE("衝車", 50, Rams, MissingFirstBy, nullptr),
    QV_FIGURE("投石", 50, Catapults, MissingFirstBy, nullptr),
    {2, 0, 80, "前線", FrontLineText, MissingFirstBy<Figure<FrontLineCities>>, nullptr, Figure<FrontLineCities>,
     nullptr, 0},
    QV_FIGURE("総兵力", 80, TroopsWithWounded, KnownFirstBy, nullptr),
    QV_FIGURE("逆捕虜", 60, ReverseCaptives, MissingFirstBy, nullptr),
    QV_ORDER("施設建替", 80, 0),
    QV_ORDER("登用", 40, 1),
    QV_ORDER("衝車製造", 80, 2),
    QV_ORDER("投石製造", 80, 3),
    QV_ORDER("募兵", 40, 4),
    QV_ORDER("名声上昇", 80, 5),
    QV_ORDER("金調達", 60, 6),
    QV_ORDER("兵糧調達", 80, 7),
    {1, 0, 50, "VALID", ObjectValidText, SetFirstBy<ObjectValidValue>, nullptr, ObjectValidValue, nullptr, 0},
    {2, 0, 40, "番号", NumberText<CorpsIndex>, MissingFirstBy<CorpsIndex>, nullptr, CorpsIndex, nullptr, 0},
    {0, 0, -1, "", nullptr, nullptr, nullptr, nullptr, nullptr, 0},
};
// clang-format on
static_assert(sizeof(kCorpsColumns) / sizeof(kCorpsColumns[0]) == kCorpsColumnCount + 1);
static_assert(kOrderCount == 8);

#undef QV_FIGURE
#undef QV_ORDER

// Positions in kCorpsColumns, ended by -1; moving a column means renumbering them. Column 1, the
// commander's name, opens every page.
constexpr int kRelated[] = {1, -1};
constexpr int kState[] = {1, 2, 3, 9, 14, 7, 4, 5, -1};
constexpr int kMilitary[] = {1, 5, 7, 8, 25, 26, -1};
constexpr int kBalance[] = {1, 9, 12, 10, 11, 14, 15, -1};
constexpr int kPolicy1[] = {1, 19, 20, 21, 22, -1};
// Columns 30 to 37 are the settings 0 to 7 in order, so setting 3 is column 33.
constexpr int kPolicy2[] = {1, 30, 31, 32, 33, 34, 35, 36, 37, -1};

const ListColumnPage kCorpsInfoPages[] = {
    {kState, "状態", nullptr},     {kMilitary, "軍事", nullptr},  {kBalance, "収支", nullptr},
    {kPolicy1, "方針１", nullptr}, {kPolicy2, "方針２", nullptr}, {nullptr, "", nullptr},
};

// The same five pages as the information set, behind a first page with the commander's name alone.
// The entry with the null list ends the set.
const ListColumnPage kCorpsCommandPages[] = {
    {kRelated, "関連", nullptr}, {kState, "状態", nullptr},     {kMilitary, "軍事", nullptr},
    {kBalance, "収支", nullptr}, {kPolicy1, "方針１", nullptr}, {kPolicy2, "方針２", nullptr},
    {nullptr, "", nullptr},
};

} // namespace

// Not range-checked: 0 to 39 are columns and 40 is the terminator.
const ListColumnDef* GetCorpsColumn(int column)
{
    return &kCorpsColumns[column];
}

const ListColumnPage* GetCorpsInfoPages()
{
    return kCorpsInfoPages;
}

const ListColumnPage* GetCorpsCommandPages()
{
    return kCorpsCommandPages;
}

// Commander A gives A軍団. No district and a district without a commander name both give the empty
// text, so callers can pass the result of a lookup unchecked.
const char* GetDistrictName(const CDistrict* district)
{
    const char* commander = district != nullptr ? district->GetCommanderFullName() : nullptr;
    return commander != nullptr ? FormatNameText(128, "%s軍団", commander) : "";
}

const char* GetCityCorpsName(const CCity* city)
{
    return city != nullptr ? GetDistrictName(city->GetDistrict()) : "";
}

// Gold on hand plus the balance, cut at kResourceCap: 900 with a balance of -200 forecasts 700. No
// district gives -1.
int GetDistrictExpectedGold(const CDistrict* district)
{
    return district != nullptr ? std::min(district->GetGold() + district->GetGoldBalance(), kResourceCap) : -1;
}

// Adds the food income alone, where the gold forecast adds the balance: 5000 on hand and an income
// of 300 give 5300, or kResourceCap if that is lower.
int GetDistrictExpectedFood(const CDistrict* district)
{
    return district != nullptr ? std::min(district->GetFood() + district->GetIncome(1), kResourceCap) : -1;
}
