// The officer columns over the default data: every column a page of any officer list shows, its
// text, value and order, and the rules the masking, the posts and the special cases follow.
#include "info/person_columns.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "info/list_context.h"
#include "info/person_marks.h"
#include "info/pick_state.h"
#include "info/tests/column_check.h"
#include "info/tests/info_fixture.h"
#include "world/action_unit.h"
#include "world/city.h"
#include "world/district.h"
#include "world/force.h"
#include "world/game_data.h"
#include "world/gunzei.h"
#include "world/house.h"
#include "world/person.h"
#include "world/person_tables.h"
#include "world/reference_tables.h"
#include "world/value_text.h"

namespace {

using P = CPerson;

// Negative ids mean no person and are answered with null before GetPerson is reached. The relation
// columns below use this both to test for an officer and to fetch one.
const CPerson* Ref(int id)
{
    return id >= 0 ? GetPerson(id) : nullptr;
}

// Gives an empty text for a missing officer, so callers may pass -1 straight through, as the
// parent columns do.
std::string NameOf(int id)
{
    return Ref(id) != nullptr ? Text(Ref(id)->GetFullName()) : "";
}

// Turns the int answer into a bool. H, HText, SkillCell and SkillText all take their special case
// from here, which keeps a column's value and text in agreement.
bool Special(const P& p)
{
    return IsSpecialOfficer(&p) != 0;
}

// Hidden values (no mask in these lists): "－" and -1 for a special officer.
int H(const P& p, int v)
{
    return Special(p) ? -1 : v;
}

// Text partner of H. It looks at the officer and not at the number: a negative v of an ordinary
// officer goes to Num unchanged, whereas Dash replaces it.
std::string HText(const P& p, int v)
{
    return Special(p) ? "－" : Num(v);
}

// For figures where a negative number means "none". Zero is a real figure and is printed, so a
// salary of 0 differs from no salary.
std::string Dash(int v)
{
    return v < 0 ? "－" : Num(v);
}

// Null when the officer has no tactics, so callers test the pointer before reading a name, a
// description or a cost.
const CTactics* TacticsOf(const P& p)
{
    return p.GetTacticsIndex() >= 0 ? static_cast<const CTactics*>(GetTacticsTable()->GetTactics(p.GetTacticsIndex()))
                                    : nullptr;
}

// The heika recorded for the officer himself, shown in column 23. UnitHeika gives that of his
// unit, shown in column 108.
const CHeika* HeikaOf(const P& p)
{
    return p.GetHeikaIndex() >= 0 ? GetHeikaTable()->GetHeika(p.GetHeikaIndex()) : nullptr;
}

// Serves tactics, heika and city records alike, since it needs no more than a GetName. A null
// record becomes an empty text.
template <class T> std::string RecordName(const T* o)
{
    return o != nullptr ? Text(o->GetName()) : "";
}

// Null for an officer without a force. Column 69 then has the value -1 and empty strings for both
// its text and its sort reading.
const CForce* ForceOf(const P& p)
{
    return p.GetForceIndex() >= 0 ? GetForce(p.GetForceIndex()) : nullptr;
}

// Same pattern for the district. Column 58 shows the name of the district's commander, while its
// value is the district's index.
const CDistrict* DistrictOf(const P& p)
{
    return p.GetDistrictIndex() >= 0 ? GetDistrict(p.GetDistrictIndex()) : nullptr;
}

// A false return from GetSalary becomes -1, which Dash then prints as "－". The amount is used only
// when the call succeeds.
int Salary(const P& p)
{
    int amount = 0;
    return p.GetSalary(&amount) ? amount : -1;
}

// Ids 1400 to 1499 are reserved and count as no parent: 1450 gives -1, while 1399 is looked up as
// usual. An id without a person behind it also gives -1, so the result can go directly to NameOf.
int Parent(const P& p, bool mother)
{
    const int id = mother ? p.GetMotherId() : p.GetFatherId();
    return id >= 1400 && id <= 1499 ? -1 : (Ref(id) != nullptr ? id : -1);
}

// The year of birth counts as one: born in 180, an officer is 200 + 1 - 180 = 21 in the year 200.
// Born in 201 he would be 0 in that year, and results below 1 are reported as -1. The lifespan
// setting is left to the caller.
int Age(const P& p)
{
    const int age = GetGameData()->GetYear() + 1 - p.GetBirthYear();
    return age > 0 ? age : -1;
}

// The checks run in order of precedence. An officer without a force has no command unless he is a
// captive. An action unit then decides the type, even if he is also in an army; an army alone
// gives 14, and neither gives -1.
int Command(const P& p)
{
    if (p.GetForceIndex() == -1 && !p.IsCaptive()) {
        return -1;
    }
    if (const CActionUnit* u = p.GetActionUnit(); u != nullptr) {
        return u->GetType();
    }
    return p.GetArmy() != nullptr ? 14 : -1;
}

// Asks Command first, so an officer it rejects has no months even if an action unit is attached to
// him. One who is only in an army has command 14 but no action unit, and therefore also gets -1.
int Months(const P& p)
{
    const CActionUnit* u = Command(p) >= 0 ? p.GetActionUnit() : nullptr;
    return u != nullptr ? u->GetMonthsRemaining() : -1;
}

// Three answers: -1 for a special officer whatever his skills are, 1 for having the skill and 0
// for not having it. Keeping -1 apart from 0 lets the sort tell unknown from absent.
int SkillCell(const P& p, int n)
{
    return Special(p) ? -1 : (p.HasSkill(n) ? 1 : 0);
}

std::string SkillText(const P& p, int n)
{
    return Special(p) ? "－" : Blank(SkillCell(p, n) == 1);
}

// The cost is a nine-bit signed number in tenths. With bit 0x100 set, 0x200 is taken off: 462
// becomes -50 and shows as -5, while 120 shows as 12. The sign must be restored before the
// division. An officer without tactics leaves early with -1, and H gives the same for a special
// one.
int CommandFigure(const P& p)
{
    const CTactics* t = TacticsOf(p);
    if (t == nullptr) {
        return -1;
    }
    const int raw = t->GetCommandCost();
    return H(p, ((raw & 0x100) != 0 ? raw - 0x200 : raw) / 10);
}

// Units share their index with the officer's id, so ids from kButaiCount upwards have none, and
// the bound must be tested before the lookup. A unit that is not valid counts as missing.
const CButai* UnitOf(const P& p)
{
    const CButai* u = p.GetId() < kButaiCount ? GetButai(p.GetId()) : nullptr;
    return u != nullptr && u->IsValid() ? u : nullptr;
}

// Looks the type up only when UnitOf finds a valid unit; otherwise column 108 gets -1 and an empty
// text.
const CHeika* UnitHeika(const P& p)
{
    return UnitOf(p) != nullptr ? GetHeikaTable()->GetHeika(UnitOf(p)->GetUnitType()) : nullptr;
}

// Builds the entry for skill n in column 116 + n, so skills 0 to 19 fill columns 116 to 135. The
// number is pasted in as a literal, which is why the lambdas can use it without a capture.
#define SKILL(n, title)                                                                                                \
    {                                                                                                                  \
        116 + n, title, [](const P& p) { return SkillCell(p, n); }, [](const P& p) { return SkillText(p, n); },        \
            Rule::kKnownFirst, true                                                                                    \
    }

// A second, independent statement of what the columns should show, worked out from the world's
// getters and the helpers above. Where an entry has a reading function, it supplies the string the
// rows are ordered by. A column added to one of the pages walked in the first test needs an entry
// here, or that test fails.
std::vector<ColumnCase<P>> PersonCases()
{
    // Shared by columns 0 and 1, which show different names but sort by the same reading.
    auto reading = [](const P& p) { return p.GetNameReading(); };
    return {
        {0, "武将", [](const P& p) { return p.GetId(); }, [](const P& p) { return Text(p.GetFullName()); },
         Rule::kReading, true, reading},
        {1, "読み", [](const P& p) { return p.GetId(); }, [](const P& p) { return Text(p.GetNameReading()); },
         Rule::kReading, true, reading},
        {4, "字", [](const P& p) { return p.GetId(); }, [](const P& p) { return Text(p.GetCourtesyName()); },
         Rule::kCustom, false},
        {9, "字読み", [](const P& p) { return p.GetId(); }, [](const P& p) { return Text(p.GetCourtesyNameReading()); },
         Rule::kCustom, false},
        {10, "性別", [](const P& p) { return p.GetSex(); }, [](const P& p) { return Text(GetSexText(p.GetSex())); },
         Rule::kKnownFirst, true},
        {11, "登場年", [](const P& p) { return p.GetDebutYear(); }, [](const P& p) { return Num(p.GetDebutYear()); },
         Rule::kDescendingLast, false},
        {12, "生年", [](const P& p) { return p.GetBirthYear(); }, [](const P& p) { return Num(p.GetBirthYear()); },
         Rule::kDescendingLast, false},
        {13, "没年", [](const P& p) { return p.GetDeathYearField(); },
         [](const P& p) { return Num(p.GetDeathYearField()); }, Rule::kDescendingLast, false},
        {15, "統率", [](const P& p) { return H(p, p.GetLeadership()); },
         [](const P& p) { return HText(p, p.GetLeadership()); }, Rule::kKnownFirst, true},
        {16, "武力", [](const P& p) { return H(p, p.GetWarPower()); },
         [](const P& p) { return HText(p, p.GetWarPower()); }, Rule::kKnownFirst, true},
        {17, "知力", [](const P& p) { return H(p, p.GetIntelligence()); },
         [](const P& p) { return HText(p, p.GetIntelligence()); }, Rule::kKnownFirst, true},
        {18, "政治", [](const P& p) { return H(p, p.GetPolitics()); },
         [](const P& p) { return HText(p, p.GetPolitics()); }, Rule::kKnownFirst, true},
        {19, "統率", [](const P& p) { return H(p, p.GetBaseAbility(0)); },
         [](const P& p) { return HText(p, p.GetBaseAbility(0)); }, Rule::kKnownFirst, true},
        {20, "武力", [](const P& p) { return H(p, p.GetBaseAbility(1)); },
         [](const P& p) { return HText(p, p.GetBaseAbility(1)); }, Rule::kKnownFirst, true},
        {21, "知力", [](const P& p) { return H(p, p.GetBaseAbility(2)); },
         [](const P& p) { return HText(p, p.GetBaseAbility(2)); }, Rule::kKnownFirst, true},
        {22, "政治", [](const P& p) { return H(p, p.GetBaseAbility(3)); },
         [](const P& p) { return HText(p, p.GetBaseAbility(3)); }, Rule::kKnownFirst, true},
        {23, "兵科", [](const P& p) { return H(p, HeikaOf(p) != nullptr ? p.GetHeikaIndex() : -1); },
         [](const P& p) { return Special(p) ? std::string("－") : RecordName(HeikaOf(p)); }, Rule::kKnownFirst, true},
        {24, "戦法", [](const P& p) { return H(p, TacticsOf(p) != nullptr ? p.GetTacticsIndex() : -1); },
         [](const P& p) { return Special(p) ? std::string("－") : RecordName(TacticsOf(p)); }, Rule::kKnownFirst, true},
        {25, "説明", [](const P& p) { return H(p, TacticsOf(p) != nullptr ? p.GetTacticsIndex() : -1); },
         [](const P& p) { return Special(p) || TacticsOf(p) == nullptr ? "" : Text(TacticsOf(p)->GetDescription()); },
         Rule::kKnownFirst, true},
        {26, "勇猛", [](const P& p) { return p.GetBravery(); }, [](const P& p) { return Num(p.GetBravery() + 1); },
         Rule::kMissingFirst, false},
        {27, "俸禄", Salary, [](const P& p) { return Dash(Salary(p)); }, Rule::kKnownFirst, true},
        {28, "官爵",
         [](const P& p) { return p.GetRankIndex() >= 0 && GetRank(p.GetRankIndex()) ? p.GetRankIndex() : -1; },
         [](const P& p) { return p.GetRankIndex() >= 0 ? Text(GetRank(p.GetRankIndex())->GetName()) : ""; },
         Rule::kKnownFirst, false},
        {29, "身分", [](const P& p) { return p.GetStatus(); },
         [](const P& p) {
             // An officer may hold several posts, so the highest is asked first: a ruler who also
             // governs a city reads 君主. The posts count only while he is serving; otherwise the
             // status table below decides.
             if (p.IsServing() && p.IsRuler()) {
                 return std::string("君主");
             }
             if (p.IsServing() && p.IsDistrictCommander()) {
                 return std::string("都督");
             }
             if (p.IsServing() && p.IsCityGovernor()) {
                 return std::string("太守");
             }
             // Indexed directly by the status, so its seven entries cover 0 to 6 and a status
             // outside that range would read past the array. Status 6 is the one the masking test
             // sets to make an officer special.
             static const char* const k[] = {"－", "－", "在野", "一般", "捕虜", "－", "－"};
             return std::string(k[p.GetStatus()]);
         },
         Rule::kCustom, false},
        {32, "父親", [](const P& p) { return Parent(p, false); }, [](const P& p) { return NameOf(Parent(p, false)); },
         Rule::kKnownFirst, true},
        {33, "母親", [](const P& p) { return Parent(p, true); }, [](const P& p) { return NameOf(Parent(p, true)); },
         Rule::kKnownFirst, true},
        {35, "配偶者", [](const P& p) { return Ref(p.GetSpouseId(0)) ? p.GetSpouseId(0) : -1; },
         [](const P& p) { return NameOf(p.GetSpouseId(0)); }, Rule::kReading, true,
         [](const P& p) { return Ref(p.GetSpouseId(0)) ? Ref(p.GetSpouseId(0))->GetNameReading() : nullptr; }},
        {38, "配偶者",
         [](const P& p) {
             // An empty or unresolved slot adds -1 instead of nothing. No spouse at all sums to
             // -3, and a single spouse with id 50 gives 50 - 1 - 1 = 48.
             int sum = 0;
             for (int s = 0; s < 3; ++s) {
                 sum += Ref(p.GetSpouseId(s)) ? p.GetSpouseId(s) : -1;
             }
             return sum;
         },
         [](const P& p) {
             // The separator goes in only when a name is already there, so a lone spouse in the
             // second slot has no leading blanks.
             std::string text;
             for (int s = 0; s < 3; ++s) {
                 if (Ref(p.GetSpouseId(s)) != nullptr) {
                     text += (text.empty() ? "" : "  ") + NameOf(p.GetSpouseId(s));
                 }
             }
             return text;
         },
         Rule::kCustom, false},
        {39, "義兄", [](const P& p) { return Ref(p.GetSwornBrotherId()) ? p.GetSwornBrotherId() : -1; },
         [](const P& p) { return NameOf(p.GetSwornBrotherId()); }, Rule::kReading, true,
         [](const P& p) {
             // A missing sworn brother gives a null reading here, as with spouses, liked and
             // disliked officers. The district and force columns return an empty string instead,
             // so the order check meets both forms.
             return Ref(p.GetSwornBrotherId()) ? Ref(p.GetSwornBrotherId())->GetNameReading() : nullptr;
         }},
        {41, "親愛武将", [](const P& p) { return Ref(p.GetLikedId(0)) ? p.GetLikedId(0) : -1; },
         [](const P& p) { return NameOf(p.GetLikedId(0)); }, Rule::kReading, true,
         [](const P& p) { return Ref(p.GetLikedId(0)) ? Ref(p.GetLikedId(0))->GetNameReading() : nullptr; }},
        {47, "嫌悪武将", [](const P& p) { return Ref(p.GetDislikedId(0)) ? p.GetDislikedId(0) : -1; },
         [](const P& p) { return NameOf(p.GetDislikedId(0)); }, Rule::kReading, true,
         [](const P& p) { return Ref(p.GetDislikedId(0)) ? Ref(p.GetDislikedId(0))->GetNameReading() : nullptr; }},
        {53, "音声", [](const P& p) { return p.GetVoiceType(); },
         [](const P& p) { return Text(GetVoiceText(p.GetVoiceType())); }, Rule::kKnownFirst, false},
        {55, "義理", [](const P& p) { return p.GetSenseOfDuty(); },
         [](const P& p) { return Num(p.GetSenseOfDuty() + 1); }, Rule::kKnownFirst, false},
        {56, "忠誠", [](const P& p) { return p.GetLoyalty(); }, [](const P& p) { return Dash(p.GetLoyalty()); },
         Rule::kKnownFirst, true},
        {57, "仕官", [](const P& p) { return p.GetServiceYears(); },
         [](const P& p) { return Dash(p.GetServiceYears()); }, Rule::kKnownFirst, true},
        {58, "軍団", [](const P& p) { return DistrictOf(p) ? p.GetDistrictIndex() : -1; },
         [](const P& p) { return DistrictOf(p) ? Text(DistrictOf(p)->GetCommanderFullName()) : ""; }, Rule::kReading,
         true, [](const P& p) { return DistrictOf(p) ? DistrictOf(p)->GetCommanderNameReading() : ""; }},
        {60, "施設",
         [](const P& p) {
             // The post counts only if the slot exists and is not empty; a stored index to an
             // empty slot gives -1. The text lambda repeats the same test so that value and text
             // agree.
             const CHouse* h = p.GetWorkHouseIndex() >= 0 ? GetHouse(p.GetWorkHouseIndex()) : nullptr;
             return h != nullptr && !h->IsEmpty() ? h->GetIndex() : -1;
         },
         [](const P& p) {
             const CHouse* h = p.GetWorkHouseIndex() >= 0 ? GetHouse(p.GetWorkHouseIndex()) : nullptr;
             return h != nullptr && !h->IsEmpty() ? Text(h->GetName()) : "";
         },
         Rule::kCustom, false},
        {63, "傷病", [](const P& p) { return p.GetHealth(); },
         [](const P& p) { return p.GetHealth() > 0 ? Text(GetHealthText(p.GetHealth())) : ""; }, Rule::kAscending,
         false},
        {65, "年齢", [](const P& p) { return GetGameData()->GetLifespanSetting() == 2 ? -1 : Age(p); },
         [](const P& p) { return Dash(GetGameData()->GetLifespanSetting() == 2 ? -1 : Age(p)); }, Rule::kKnownFirst,
         true},
        {66, "名品",
         [](const P& p) {
             // Counts by scanning the whole item table for this holder, each match adding 1. An
             // officer without items has a real 0, not -1.
             int n = 0;
             for (int i = 0; i < kItemCount; ++i) {
                 n += GetItem(i)->GetHolderId() == p.GetId();
             }
             return n;
         },
         [](const P& p) {
             int n = 0;
             for (int i = 0; i < kItemCount; ++i) {
                 n += GetItem(i)->GetHolderId() == p.GetId();
             }
             return Num(n);
         },
         Rule::kKnownFirst, false},
        {67, "指揮兵力", [](const P& p) { return p.GetMaxCommandTroops(); },
         [](const P& p) { return Dash(p.GetMaxCommandTroops()); }, Rule::kKnownFirst, true},
        {69, "勢力", [](const P& p) { return ForceOf(p) ? p.GetForceIndex() : -1; },
         [](const P& p) { return ForceOf(p) ? Text(ForceOf(p)->GetRulerFullName()) : ""; }, Rule::kReading, true,
         [](const P& p) { return ForceOf(p) ? ForceOf(p)->GetRulerNameReading() : ""; }},
        {80, "４能力",
         [](const P& p) { return p.GetLeadership() + p.GetWarPower() + p.GetIntelligence() + p.GetPolitics(); },
         [](const P& p) { return Num(p.GetLeadership() + p.GetWarPower() + p.GetIntelligence() + p.GetPolitics()); },
         Rule::kKnownFirst, false},
        {85, "見込", [](const P&) { return -1; }, [](const P&) { return std::string("－"); }, Rule::kKnownFirst, true},
        {95, "官爵", [](const P& p) { return p.GetRankIndex() >= 0 ? p.GetRankIndex() : -1; },
         [](const P& p) { return p.GetRankIndex() >= 0 ? Text(GetRank(p.GetRankIndex())->GetName()) : ""; },
         Rule::kKnownFirst, true},
        {97, "所属", [](const P& p) { return p.GetCity() ? p.GetCity()->GetIndex() : -1; },
         [](const P& p) { return p.GetCity() ? RecordName(p.GetCity()) : ""; }, Rule::kKnownFirst, true},
        {98, "待遇",
         [](const P& p) {
             // The call needs somewhere to put the steps, but the column uses just the returned
             // level.
             int steps = 0;
             return p.GetTreatmentLevel(&steps);
         },
         [](const P& p) {
             int steps = 0;
             const int level = p.GetTreatmentLevel(&steps);
             // Level 1 is the plain case and shows nothing; results other than 0, 1 and 2 show
             // "－".
             return std::string(level == 0 ? "感謝" : level == 1 ? "" : level == 2 ? "不満" : "－");
         },
         Rule::kKnownFirst, true},
        {99, "命令", Command, [](const P& p) { return Text(GetCommandTypeText(Command(p))); }, Rule::kKnownFirst, true},
        {100, "目標", [](const P& p) { return Command(p) < 0 ? -1 : p.GetId(); },
         [](const P&) { return std::string("－"); }, Rule::kCustom, false},
        {101, "期間", Months, [](const P& p) { return Dash(Months(p)); }, Rule::kKnownFirst, true},
        {102, "新武将", [](const P& p) { return p.GetId() >= 1000 && p.GetId() <= 1299 ? 1 : 0; },
         [](const P& p) { return Blank(p.GetId() >= 1000 && p.GetId() <= 1299); }, Rule::kKnownFirst, false},
        {103, "実行期間", [](const P&) { return -1; }, [](const P&) { return std::string(); }, Rule::kKnownFirst,
         false},
        {104, "加増俸禄",
         [](const P& p) {
             // Starting from -1 makes an untouched result read as "no figure". Otherwise the raise
             // is the deserved salary less the present one, not below zero: 120 against 100 gives
             // 20, and 80 against 100 gives 0.
             int deserved = -1;
             p.CalcDeservedSalary(&deserved, -1, false);
             return deserved < 0 ? -1 : std::max(deserved - p.GetSalaryField(), 0);
         },
         [](const P& p) {
             int deserved = -1;
             p.CalcDeservedSalary(&deserved, -1, false);
             // No figure is an empty text in this column, unlike the salary column's "－".
             return deserved < 0 ? std::string() : Num(std::max(deserved - p.GetSalaryField(), 0));
         },
         Rule::kKnownFirst, false},
        {105, "総大将", [](const P& p) { return p.GetArmy() ? int(p.GetArmy()->GetCommanderId() == p.GetId()) : -1; },
         [](const P& p) { return Blank(p.GetArmy() && p.GetArmy()->GetCommanderId() == p.GetId()); }, Rule::kKnownFirst,
         false},
        {106, "軍勢", [](const P& p) { return p.GetArmy() ? p.GetArmy()->GetNumber() : -1; },
         [](const P& p) { return p.GetArmy() ? Text(p.GetArmy()->GetCommanderFullName()) : ""; }, Rule::kKnownFirst,
         false},
        {108, "兵科", [](const P& p) { return UnitHeika(p) ? UnitHeika(p)->GetNumber() : -1; },
         [](const P& p) { return RecordName(UnitHeika(p)); }, Rule::kKnownFirst, false},
        {109, "義兄弟",
         [](const P& p) {
             // An officer who is his own sworn head counts as having none here, while column 39
             // would still show his name.
             const int head = p.GetSwornBrotherId();
             return head == -1 || head == p.GetId() ? -1 : (Ref(head) ? head : -1);
         },
         [](const P& p) {
             const int head = p.GetSwornBrotherId();
             return head == -1 || head == p.GetId() ? std::string() : NameOf(head);
         },
         Rule::kKnownFirst, true},
        {110, "相性武将", [](const P&) { return -1; }, [](const P&) { return std::string(); }, Rule::kKnownFirst, true},
        {111, "派遣済", [](const P& p) { return GetPersonMark(p.GetId()); },
         [](const P& p) { return Blank(GetPersonMark(p.GetId()) != 0); }, Rule::kKnownFirst, false},
        {114, "位階", [](const P& p) { return p.GetRankIndex() >= 0 ? GetRank(p.GetRankIndex())->GetGrade() : -1; },
         [](const P& p) { return p.GetRankIndex() >= 0 ? Num(GetRank(p.GetRankIndex())->GetGrade()) : ""; },
         Rule::kKnownFirst, false},
        {115, "編集", [](const P&) { return 0; }, [](const P&) { return std::string(); }, Rule::kKnownFirst, false},
        SKILL(0, "商才"),
        SKILL(1, "耕作"),
        SKILL(2, "名士"),
        SKILL(3, "兵心"),
        SKILL(4, "練兵"),
        SKILL(5, "収集"),
        SKILL(6, "人脈"),
        SKILL(7, "監視"),
        SKILL(8, "補修"),
        SKILL(9, "弁舌"),
        SKILL(10, "豪傑"),
        SKILL(11, "一騎"),
        SKILL(12, "神速"),
        SKILL(13, "水練"),
        SKILL(14, "遠射"),
        SKILL(15, "攻城"),
        SKILL(16, "兵器"),
        SKILL(17, "冷静"),
        SKILL(18, "軍師"),
        SKILL(19, "鬼謀"),
        {149, "采配", CommandFigure,
         [](const P& p) { return TacticsOf(p) == nullptr ? std::string() : HText(p, CommandFigure(p)); },
         Rule::kKnownFirst, true},
        {152, "選択済", [](const P& p) { return GetPersonMark(p.GetId()); },
         [](const P& p) { return Blank(GetPersonMark(p.GetId()) != 0); }, Rule::kKnownFirst, false},
    };
}

#undef SKILL

// Runs over the officers the base fixture lists in m_items. The list context, the marks and the
// active selection live outside the fixture, so both ends of a test put them back.
class PersonColumnsTest : public InfoDataTest {
protected:
    void SetUp() override
    {
        InfoDataTest::SetUp();
        // Without this a recruiter set by an earlier test would still be in place, and column 85
        // would no longer give the -1 and "－" that PersonCases expects.
        ResetListContext();
        ClearPersonMarks();
    }
    void TearDown() override
    {
        // The masking test points this at a PickState on its own stack. TearDown runs after the
        // test body has returned, so the pointer must not outlive it into the next test.
        GetSelectionContext().active = nullptr;
        ClearPersonMarks();
        InfoDataTest::TearDown();
    }

    // No bounds check: i must be below m_items.size(). The officer is returned non-const because
    // tests change him in place.
    CPerson* Row(size_t i) { return static_cast<CPerson*>(m_items[i].object); }
    // The listed officers in the order a sort by the column gives.
    std::vector<const CPerson*> Sorted(int column, int direction)
    {
        // Sorts a copy, so m_items and the officers Row returns keep their places. The check is
        // EXPECT because gtest's fatal ASSERT cannot be used in a function that returns a value.
        std::vector<PickItem> rows = m_items;
        EXPECT_EQ(SortListRows(rows.data(), int(rows.size()), GetPersonColumn(column), direction), 1);
        std::vector<const CPerson*> out;
        for (const PickItem& r : rows) {
            out.push_back(static_cast<const CPerson*>(r.object));
        }
        return out;
    }
};

TEST_F(PersonColumnsTest, EveryPageOfEveryOfficerListWalksOverTheDefaultData)
{
    // Coverage is checked first: a column found on a page of these sets must have an entry in the
    // cases. The values, texts and order are then compared over the main pages.
    const std::vector<ColumnCase<P>> cases = PersonCases();
    for (PersonPageSet set :
         {PersonPageSet::kMain, PersonPageSet::kInfo, PersonPageSet::kRelation, PersonPageSet::kCommand,
          PersonPageSet::kEditorA, PersonPageSet::kEditorB, PersonPageSet::kEditorC, PersonPageSet::kEditorD,
          PersonPageSet::kRegistrationA, PersonPageSet::kRegistrationB, PersonPageSet::kRegistrationC}) {
        const ListColumnPage* pages = GetPersonPages(set);
        ASSERT_GT(CountListPages(pages), 0);
        // The page array ends at a null columns pointer and a column list at a negative number, so
        // neither loop needs a count.
        for (int p = 0; pages[p].columns != nullptr; ++p) {
            for (int i = 0; pages[p].columns[i] >= 0; ++i) {
                const int column = pages[p].columns[i];
                EXPECT_TRUE(std::any_of(cases.begin(), cases.end(), [&](const auto& c) { return c.column == column; }))
                    << "set " << int(set) << " page " << p << " column " << column;
            }
        }
    }
    CheckColumns(cases, GetPersonColumn, GetPersonPages(PersonPageSet::kMain), m_items);
    // One past the last column is a terminating definition with width -1, in contrast to the
    // positive widths real columns must have.
    EXPECT_EQ(GetPersonColumn(kPersonColumnCount)->width, -1);
}

TEST_F(PersonColumnsTest, PageTablesAndSparePages)
{
    const ListColumnPage* main = GetPersonPages(PersonPageSet::kMain);
    // Fatal because the loop below indexes eight pages.
    ASSERT_EQ(CountListPages(main), 8);
    const char* const titles[] = {"基本", "状態", "戦法", "特技１", "特技２", "命令", "個人", "血縁"};
    for (int p = 0; p < 8; ++p) {
        EXPECT_STREQ(main[p].title, titles[p]);
        EXPECT_NE(main[p].rowColour, nullptr);
    }
    EXPECT_EQ(CountPageColumns(main[3]), 11);
    // Index 10 is the last of the page's eleven columns, and 125 is 116 + 9, the skill 弁舌.
    EXPECT_EQ(main[3].columns[10], 125);
    // The editor and registration lists are not coloured.
    for (PersonPageSet set : {PersonPageSet::kEditorA, PersonPageSet::kEditorD, PersonPageSet::kRegistrationB}) {
        EXPECT_EQ(GetPersonPages(set)[0].rowColour, nullptr) << int(set);
    }
    // One page more than the main list: the exchangeable first tab comes in front, which is why 基本
    // is found at index 1 below.
    EXPECT_EQ(CountListPages(GetPersonPages(PersonPageSet::kCommand)), 9);
    // A dialog's first tab is the spare page it copies in; null puts the placeholder back.
    ASSERT_EQ(GetPersonSparePage(-1), nullptr);
    ASSERT_EQ(GetPersonSparePage(kPersonSparePageCount), nullptr);
    const ListColumnPage* spare = GetPersonSparePage(11);
    ASSERT_NE(spare, nullptr);
    EXPECT_EQ(spare->columns[1], 85);
    const ListColumnPage* command = SetPersonCommandPage(spare);
    // Compares pointers, not contents: the first tab now uses the spare page's own column array.
    EXPECT_EQ(command[0].columns, spare->columns);
    EXPECT_STREQ(command[1].title, "基本");
    command = SetPersonCommandPage(nullptr);
    EXPECT_EQ(CountPageColumns(command[0]), 1);
    // Every spare page column has a definition.
    for (int i = 0; i < kPersonSparePageCount; ++i) {
        const ListColumnPage* page = GetPersonSparePage(i);
        EXPECT_STREQ(page->title, "関連");
        for (int c = 0; page->columns[c] >= 0; ++c) {
            // The range check is fatal because the number is used to fetch a definition on the
            // next line.
            ASSERT_LT(page->columns[c], kPersonColumnCount);
            EXPECT_NE(GetPersonColumn(page->columns[c])->getText, nullptr);
        }
    }
}

TEST_F(PersonColumnsTest, EveryColumnAnswersForNoPersonAndForEachListedOfficer)
{
    // Goes through the whole column table, including columns that PersonCases has no entry for.
    for (int column = 0; column < kPersonColumnCount; ++column) {
        const ListColumnDef* def = GetPersonColumn(column);
        ASSERT_GT(def->width, 0) << column;
        ASSERT_NE(def->getText, nullptr) << column;
        ASSERT_NE(def->getValue, nullptr) << column;
        ASSERT_NE(def->compare, nullptr) << column;
        // The VALID column calls a missing handle invalid, as in every table.
        EXPECT_STREQ(def->getText(nullptr), column == 146 ? "×" : "") << column;
        // Takes the officers at 0, 7, 14 and so on as a sample. The value is discarded, since the
        // point is that the call returns for a real officer; null was handed to getText just
        // above.
        for (size_t i = 0; i < m_items.size(); i += 7) {
            EXPECT_NE(def->getText(Row(i)), nullptr) << column;
            def->getValue(Row(i));
        }
    }
}

TEST_F(PersonColumnsTest, PostsSortRulersFirstOnTheFirstClick)
{
    // Direction 0 is what a first click on the header asks for; direction 1 puts the rulers at the
    // end.
    const std::vector<const CPerson*> rows = Sorted(29, 0);
    // The first match wins, so an officer with several posts is weighed by the highest. The
    // numbers matter only by their order.
    auto weight = [](const CPerson* p) {
        return p->IsRuler()               ? 8
               : p->IsDistrictCommander() ? 7
               : p->IsCityGovernor()      ? 6
               : p->IsServing()           ? 5
               : p->IsCaptive()           ? 4
               : p->IsFree()              ? 3
                                          : 0;
    };
    ASSERT_TRUE(rows.front()->IsRuler());
    for (size_t i = 1; i < rows.size(); ++i) {
        // Equal weights may stand next to each other, so the check asks for no increase rather
        // than a strict decrease.
        ASSERT_GE(weight(rows[i - 1]), weight(rows[i])) << i;
    }
    const std::vector<const CPerson*> asIs = Sorted(29, 1);
    EXPECT_TRUE(asIs.back()->IsRuler());
}

TEST_F(PersonColumnsTest, MaskedAndSpecialOfficers)
{
    // Two officers under one mask: the progress data knows the first and not the second, so a
    // difference between them comes from the mask.
    CPerson* met = Row(0);
    CPerson* unmet = Row(1);
    m_progress.everyoneKnown = false;
    m_progress.known = {met->GetId()};
    // With the skill in place column 135 would answer 1, so the -1 expected below shows that it is
    // hidden and not merely absent.
    unmet->SetSkill(1, 19);
    PickState masked;
    masked.mask = 1;
    GetSelectionContext().active = &masked;
    const ListColumnDef* leadership = GetPersonColumn(15);
    // A masked cell is blank, while a special officer's cell reads "－"; both have the value -1.
    EXPECT_EQ(std::string(leadership->getText(unmet)), "");
    EXPECT_EQ(leadership->getValue(unmet), -1);
    EXPECT_EQ(std::string(leadership->getText(met)), Num(met->GetLeadership()));
    // The unmet officer's parents and skills are hidden too; the reserved columns read skill 19's
    // own flag for a met officer.
    EXPECT_EQ(GetPersonColumn(32)->getValue(unmet), -1);
    EXPECT_EQ(GetPersonColumn(135)->getValue(unmet), -1);
    met->SetSkill(1, 19);
    EXPECT_STREQ(GetPersonColumn(136)->getText(met), "○");
    EXPECT_EQ(GetPersonColumn(145)->getValue(met), 1);
    // The mask on, a row's colour stays the list's own.
    met->SetHealth(1);
    int a = 0, b = 0, colour = 0;
    // The two calls differ just in the active selection. With the mask on the colour comes back as
    // 0; without it the health of 1 gives 3.
    GetPersonRowColour(0, met, 0, 0, &a, &b, &colour);
    EXPECT_EQ(colour, 0);
    GetSelectionContext().active = nullptr;
    GetPersonRowColour(0, met, 0, 0, &a, &b, &colour);
    EXPECT_EQ(colour, 3);
    // A special officer shows "－" in the hidden columns and the skills, both marks say so.
    met->SetStatusField(6);
    // One sample from each kind of hidden column: current and base ability, heika, tactics, a
    // skill and the command cost.
    for (int column : {15, 19, 23, 24, 116, 149}) {
        EXPECT_STREQ(GetPersonColumn(column)->getText(met), "－") << column;
        EXPECT_EQ(GetPersonColumn(column)->getValue(met), -1) << column;
    }
    // The description is the exception, left blank for a special officer, as its entry in
    // PersonCases also expects.
    EXPECT_STREQ(GetPersonColumn(25)->getText(met), "");
    EXPECT_STREQ(GetPersonColumn(92)->getText(met), "○");
    EXPECT_STREQ(GetPersonColumn(94)->getText(met), "○");
}

TEST_F(PersonColumnsTest, FamilyAgesCaptivityAndMarks)
{
    CPerson* p = Row(0);
    CPerson* q = Row(1);
    // A parent of the reserved ids 1400-1499 is shown as none.
    p->SetFatherId(1450);
    EXPECT_STREQ(GetPersonColumn(32)->getText(p), "");
    EXPECT_EQ(GetPersonColumn(32)->getValue(p), -1);
    // One spouse alone, without the separator; two with it.
    p->SetSpouseId(0, -1);
    // The spouse goes into the second slot with the first one empty, so the text must not depend
    // on slot 0 being filled.
    p->SetSpouseId(1, q->GetId());
    p->SetSpouseId(2, -1);
    EXPECT_EQ(std::string(GetPersonColumn(38)->getText(p)), q->GetFullName());
    p->SetSpouseId(2, Row(2)->GetId());
    EXPECT_EQ(std::string(GetPersonColumn(38)->getText(p)),
              std::string(q->GetFullName()) + "  " + Row(2)->GetFullName());
    // Column 34 gives the number of spouses: two of the three slots are set at this point.
    EXPECT_EQ(GetPersonColumn(34)->getValue(p), 2);
    // Captured this month: zero months.
    p->SetStatusStamp(GetGameData()->GetElapsedMonths());
    EXPECT_STREQ(GetPersonColumn(150)->getText(p), "0");
    // Without lifespans no age in column 65, column 112 still gives it.
    GetGameData()->Game().SetBits(0, 19, 3, 2);
    // The bits just written make the lifespan setting 2, the one for which column 65 reports no
    // age. The check in column 112 ignores the setting and uses the same year + 1 - birth sum as
    // Age.
    EXPECT_STREQ(GetPersonColumn(65)->getText(p), "－");
    EXPECT_EQ(GetPersonColumn(65)->getValue(q), -1);
    EXPECT_EQ(std::string(GetPersonColumn(112)->getText(p)), Num(GetGameData()->GetYear() + 1 - p->GetBirthYear()));
    // The marks of the two dialogs.
    SetPersonMark(p->GetId());
    EXPECT_STREQ(GetPersonColumn(111)->getText(p), "○");
    // Columns 111 and 152 read the same mark, so setting it once shows in both.
    EXPECT_STREQ(GetPersonColumn(152)->getText(p), "○");
    EXPECT_EQ(GetPersonColumn(111)->getValue(q), 0);
    // The recruiter's prospect appears once the recruitment dialog names him.
    EXPECT_STREQ(GetPersonColumn(85)->getText(q), "－");
    // Column 85 depends on who recruits, not on the row alone. Before this call there is no
    // recruiter and the cell is "－"; afterwards q has a prospect of 0 or more.
    SetRecruitListContext(p->GetId(), 0);
    EXPECT_NE(std::string(GetPersonColumn(85)->getText(q)), "－");
    EXPECT_GE(GetPersonColumn(85)->getValue(q), 0);
}

TEST_F(PersonColumnsTest, FacilitySlotsOfOneDesignSortAsEqualAndTheRulerColumnSortsByTheOfficer)
{
    const ListColumnDef* slot = GetPersonColumn(60);
    std::vector<int> posted;
    for (int h = 0; h < kHouseCount && posted.size() < 2; ++h) {
        const CHouse* house = GetHouse(h);
        // The first filled slot fixes the design and later slots are compared with that one. The
        // empty test must come first, because posted[0] does not exist until a slot has been
        // found.
        if (!house->IsEmpty() && (posted.empty() || GetHouse(posted[0])->GetDesignIndex() == house->GetDesignIndex())) {
            posted.push_back(h);
        }
    }
    ASSERT_EQ(posted.size(), 2u) << "the default data has two slots of one design";
    Row(0)->SetWorkHouseIndex(posted[0]);
    Row(1)->SetWorkHouseIndex(posted[1]);
    Row(2)->SetWorkHouseIndex(-1);
    PickItem a{Row(0), 1, 0}, b{Row(1), 1, 0}, none{Row(2), 1, 0};
    // The two slots have different indices, and so different values in this column, yet they
    // compare as equal because the order goes by design.
    EXPECT_EQ(slot->compare(&a, &b), 0);
    EXPECT_LT(slot->compare(&a, &none), 0);
    // Still negative in the reverse order, so reversing cannot be done by just negating compare:
    // the missing slot has to be handled apart.
    EXPECT_LT(slot->compareReverse(&a, &none), 0) << "a missing slot stays last";
    // Column 151 orders by the row officer's own reading, not his ruler's.
    const std::vector<const CPerson*> rows = Sorted(151, 1);
    for (size_t i = 1; i < rows.size(); ++i) {
        const char* s = rows[i - 1]->GetNameReading();
        const char* r = rows[i]->GetNameReading();
        // Readings must not descend in byte order, and empty ones close the list. An empty r may
        // follow anything, but an empty s may be followed only by another empty reading.
        ASSERT_TRUE(r[0] == '\0' || (s[0] != '\0' && std::strcmp(s, r) <= 0)) << i;
    }
}

} // namespace
