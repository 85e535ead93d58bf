#include "info/person_columns.h"

#include "frontend/startup/pick_state.h"
#include "info/person_marks.h"
#include "platform/ring_string_buffer.h"
#include "world/person.h"
#include "world/person_tables.h"
#include "world/reference_tables.h"
#include "world/value_text.h"
#include "world/world_hooks.h"

namespace {

constexpr char kNotApplicable[] = "－";

const CPerson* P(const void* object)
{
    return static_cast<const CPerson*>(object);
}

const CPerson* RowPerson(const void* row)
{
    return P(static_cast<const PickItem*>(row)->object);
}

// Masked: while the mask flag is set an officer the player has not met shows nothing.
bool IsMasked(const CPerson* p)
{
    return IsPickMaskActive() != 0 && !GetWorldHooks().isPersonKnown(p->GetId());
}

// Hidden: "－" for a special officer, nothing for a masked one, else the value.
const char* HiddenText(const CPerson* p, int value)
{
    if (p == nullptr) {
        return "";
    }
    if (IsSpecialOfficer(p) != 0) {
        return kNotApplicable;
    }
    return IsMasked(p) ? "" : IntToScratchString(value);
}

int HiddenValue(const CPerson* p, int value)
{
    if (p == nullptr || IsSpecialOfficer(p) != 0 || IsMasked(p)) {
        return -1;
    }
    return value;
}

// ---- names

const char* Reading(const CPerson* p)
{
    return p != nullptr ? p->GetNameReading() : nullptr;
}

int CompareNameOrder(const void* a, const void* b)
{
    return CompareReadingOrder(Reading(RowPerson(a)), Reading(RowPerson(b)));
}

// The reverse keeps empty readings and missing persons last as well.
int CompareNameOrderReverse(const void* a, const void* b)
{
    const char* s = Reading(RowPerson(a));
    const char* r = Reading(RowPerson(b));
    const bool sMissing = s == nullptr || s[0] == '\0';
    const bool rMissing = r == nullptr || r[0] == '\0';
    if (sMissing || rMissing) {
        return CompareReadingOrder(s, r);
    }
    return -CompareReadingOrder(s, r);
}

int CompareCourtesyReading(const void* a, const void* b)
{
    const CPerson* s = RowPerson(a);
    const CPerson* r = RowPerson(b);
    if (s == nullptr || r == nullptr) {
        return s != nullptr ? -1 : (r != nullptr ? 1 : 0);
    }
    return CompareReadingOrder(s->GetCourtesyNameReading(), r->GetCourtesyNameReading());
}

int PersonId(const void* o)
{
    return P(o) != nullptr ? P(o)->GetId() : -1;
}

const char* FullName(const void* o)
{
    return P(o) != nullptr ? P(o)->GetFullName() : "";
}

const char* NameReading(const void* o)
{
    return P(o) != nullptr ? P(o)->GetNameReading() : "";
}

const char* Surname(const void* o)
{
    return P(o) != nullptr ? P(o)->GetSurname() : "";
}

const char* GivenName(const void* o)
{
    return P(o) != nullptr ? P(o)->GetGivenName() : "";
}

const char* CourtesyName(const void* o)
{
    return P(o) != nullptr ? P(o)->GetCourtesyName() : "";
}

const char* CourtesyFull(const void* o)
{
    const CPerson* p = P(o);
    if (p == nullptr) {
        return "";
    }
    if (p->GetCourtesyName()[0] == '\0') {
        return p->GetFullName();
    }
    return FormatScratchString(GetScratchRing(), "%s%s", p->GetSurname(), p->GetCourtesyName());
}

const char* CourtesyOrGiven(const void* o)
{
    const CPerson* p = P(o);
    if (p == nullptr) {
        return "";
    }
    return p->GetCourtesyName()[0] != '\0' ? p->GetCourtesyName() : p->GetGivenName();
}

const char* CourtesyReading(const void* o)
{
    return P(o) != nullptr ? P(o)->GetCourtesyNameReading() : "";
}

// ---- sex, years, death

int SexValue(const void* o)
{
    const CPerson* p = P(o);
    return p == nullptr || IsMasked(p) ? -1 : p->GetSex();
}

const char* SexText(const void* o)
{
    const int v = SexValue(o);
    return v < 0 ? "" : GetSexText(v);
}

int CompareSex(const void* a, const void* b)
{
    return CompareKnownFirst(SexValue(RowPerson(a)), SexValue(RowPerson(b)));
}

int CompareSexReverse(const void* a, const void* b)
{
    return CompareKnownFirstDesc(SexValue(RowPerson(a)), SexValue(RowPerson(b)));
}

template <int (CPerson::*Field)() const> int YearValue(const void* o)
{
    return P(o) != nullptr ? (P(o)->*Field)() : -1;
}

template <int (CPerson::*Field)() const> const char* YearText(const void* o)
{
    return P(o) != nullptr ? IntToScratchString((P(o)->*Field)()) : "";
}

// Descending, a negative year last.
template <int (CPerson::*Field)() const> int CompareYear(const void* a, const void* b)
{
    return -CompareMissingFirst(YearValue<Field>(RowPerson(a)), YearValue<Field>(RowPerson(b)));
}

int DeathCause(const void* o)
{
    return P(o) != nullptr ? P(o)->GetCauseOfDeath() : -1;
}

const char* DeathCauseText(const void* o)
{
    const int c = DeathCause(o);
    return c == 0 ? "自然死" : (c == 1 ? "不自然死" : "");
}

int CompareDeathCause(const void* a, const void* b)
{
    return CompareKnownFirst(DeathCause(RowPerson(a)), DeathCause(RowPerson(b)));
}

// ---- abilities (hidden for special and unmet officers)

int Ability(const CPerson* p, int kind, bool base)
{
    if (base) {
        return p->GetBaseAbility(kind);
    }
    switch (kind) {
    case 0:
        return p->GetLeadership();
    case 1:
        return p->GetWarPower();
    case 2:
        return p->GetIntelligence();
    default:
        return p->GetPolitics();
    }
}

template <int Kind, bool Base> int AbilityValue(const void* o)
{
    const CPerson* p = P(o);
    if (p == nullptr) {
        return -1;
    }
    return HiddenValue(p, Ability(p, Kind, Base));
}

template <int Kind, bool Base> const char* AbilityText(const void* o)
{
    const CPerson* p = P(o);
    if (p == nullptr) {
        return "";
    }
    return HiddenText(p, Ability(p, Kind, Base));
}

template <int Kind, bool Base> int CompareAbility(const void* a, const void* b)
{
    return CompareKnownFirst(AbilityValue<Kind, Base>(RowPerson(a)), AbilityValue<Kind, Base>(RowPerson(b)));
}

template <int Kind, bool Base> int CompareAbilityReverse(const void* a, const void* b)
{
    return CompareKnownFirstDesc(AbilityValue<Kind, Base>(RowPerson(a)), AbilityValue<Kind, Base>(RowPerson(b)));
}

// ---- troop type, tactics, bravery, salary, rank

const char* RecordText(const CObject* object, int offset)
{
    return object != nullptr ? reinterpret_cast<const char*>(object->GetRecord() + offset) : "";
}

// Hidden values of an index field: -1 when none or hidden.
int HiddenIndex(const CPerson* p, int index)
{
    return p == nullptr ? -1 : HiddenValue(p, index < 0 ? -1 : index);
}

const char* HiddenName(const CPerson* p, const CObject* object, int offset)
{
    if (p == nullptr) {
        return "";
    }
    if (IsSpecialOfficer(p) != 0) {
        return kNotApplicable;
    }
    return IsMasked(p) ? "" : RecordText(object, offset);
}

const CObject* HeikaOf(const CPerson* p)
{
    return p != nullptr && p->GetHeikaIndex() >= 0 ? GetHeikaTable()->GetHeika(p->GetHeikaIndex()) : nullptr;
}

const CObject* TacticsOf(const CPerson* p)
{
    return p != nullptr && p->GetTacticsIndex() >= 0 ? GetTacticsTable()->GetTactics(p->GetTacticsIndex()) : nullptr;
}

int HeikaValue(const void* o)
{
    return HiddenIndex(P(o), P(o) != nullptr && HeikaOf(P(o)) != nullptr ? P(o)->GetHeikaIndex() : -1);
}

const char* HeikaText(const void* o)
{
    return HiddenName(P(o), HeikaOf(P(o)), 4);
}

int TacticsValue(const void* o)
{
    return HiddenIndex(P(o), P(o) != nullptr && TacticsOf(P(o)) != nullptr ? P(o)->GetTacticsIndex() : -1);
}

const char* TacticsText(const void* o)
{
    return HiddenName(P(o), TacticsOf(P(o)), 4);
}

// The description is only left empty where the name is hidden (no "－").
const char* TacticsDescription(const void* o)
{
    const CPerson* p = P(o);
    if (p == nullptr || IsSpecialOfficer(p) != 0 || IsMasked(p) || TacticsOf(p) == nullptr) {
        return "";
    }
    return static_cast<const CTactics*>(TacticsOf(p))->GetDescription();
}

template <int (*Value)(const void*)> int CompareHidden(const void* a, const void* b)
{
    return CompareKnownFirst(Value(RowPerson(a)), Value(RowPerson(b)));
}

template <int (*Value)(const void*)> int CompareHiddenReverse(const void* a, const void* b)
{
    return CompareKnownFirstDesc(Value(RowPerson(a)), Value(RowPerson(b)));
}

int BraveryValue(const void* o)
{
    return P(o) != nullptr ? P(o)->GetBravery() : -1;
}

const char* BraveryText(const void* o)
{
    return P(o) != nullptr ? IntToScratchString(P(o)->GetBravery() + 1) : "";
}

int CompareBravery(const void* a, const void* b)
{
    return CompareMissingFirst(BraveryValue(RowPerson(a)), BraveryValue(RowPerson(b)));
}

int SalaryValue(const void* o)
{
    int amount = 0;
    return P(o) != nullptr && P(o)->GetSalary(&amount) ? amount : -1;
}

const char* SalaryText(const void* o)
{
    if (P(o) == nullptr) {
        return "";
    }
    const int amount = SalaryValue(o);
    return amount < 0 ? kNotApplicable : IntToScratchString(amount);
}

const CRank* RankOf(const CPerson* p)
{
    return p != nullptr && p->GetRankIndex() >= 0 ? GetRank(p->GetRankIndex()) : nullptr;
}

int RankValue(const void* o)
{
    return RankOf(P(o)) != nullptr ? P(o)->GetRankIndex() : -1;
}

const char* RankText(const void* o)
{
    const CRank* rank = RankOf(P(o));
    return rank != nullptr ? rank->GetName() : "";
}

int CompareRank(const void* a, const void* b)
{
    return CompareKnownFirst(RankValue(RowPerson(a)), RankValue(RowPerson(b)));
}

#define QV_ABILITY(title, kind, base)                                                                                  \
    {                                                                                                                  \
        2, 0, 40, title, AbilityText<kind, base>, CompareAbility<kind, base>, CompareAbilityReverse<kind, base>,       \
            AbilityValue<kind, base>, nullptr, 0                                                                       \
    }

// clang-format off
const ListColumnDef kPersonColumns[] = {
    {0, 0, 80, "武将", FullName, CompareNameOrder, CompareNameOrderReverse, PersonId, nullptr, 1},
    {0, 0, 120, "読み", NameReading, CompareNameOrder, CompareNameOrderReverse, PersonId, nullptr, 1},
    {0, 0, 40, "姓", Surname, CompareNameOrder, CompareNameOrderReverse, PersonId, nullptr, 1},
    {0, 0, 40, "名", GivenName, CompareNameOrder, CompareNameOrderReverse, PersonId, nullptr, 1},
    {0, 0, 40, "字", CourtesyName, CompareCourtesyReading, CompareCourtesyReading, PersonId, nullptr, 1},
    {0, 0, 80, "字", CourtesyFull, CompareCourtesyReading, CompareCourtesyReading, PersonId, nullptr, 1},
    {0, 0, 40, "字", CourtesyOrGiven, CompareCourtesyReading, CompareCourtesyReading, PersonId, nullptr, 1},
    {0, 0, 120, "姓読み", NameReading, CompareNameOrder, CompareNameOrderReverse, PersonId, nullptr, 1},
    {0, 0, 120, "名読み", NameReading, CompareNameOrder, CompareNameOrderReverse, PersonId, nullptr, 1},
    {0, 0, 60, "字読み", CourtesyReading, CompareCourtesyReading, CompareCourtesyReading, PersonId, nullptr, 1},
    {1, 0, 40, "性別", SexText, CompareSex, CompareSexReverse, SexValue, nullptr, 0},
    {2, 0, 60, "登場年", YearText<&CPerson::GetDebutYear>, CompareYear<&CPerson::GetDebutYear>, nullptr,
     YearValue<&CPerson::GetDebutYear>, nullptr, 0},
    {2, 0, 40, "生年", YearText<&CPerson::GetBirthYear>, CompareYear<&CPerson::GetBirthYear>, nullptr,
     YearValue<&CPerson::GetBirthYear>, nullptr, 0},
    {2, 0, 40, "没年", YearText<&CPerson::GetDeathYearField>, CompareYear<&CPerson::GetDeathYearField>, nullptr,
     YearValue<&CPerson::GetDeathYearField>, nullptr, 0},
    {0, 0, 60, "死因", DeathCauseText, CompareDeathCause, nullptr, DeathCause, nullptr, 0},
    QV_ABILITY("統率", 0, false),
    QV_ABILITY("武力", 1, false),
    QV_ABILITY("知力", 2, false),
    QV_ABILITY("政治", 3, false),
    QV_ABILITY("統率", 0, true),
    QV_ABILITY("武力", 1, true),
    QV_ABILITY("知力", 2, true),
    QV_ABILITY("政治", 3, true),
    {0, 0, 40, "兵科", HeikaText, CompareHidden<HeikaValue>, CompareHiddenReverse<HeikaValue>, HeikaValue, nullptr, 0},
    {0, 0, 100, "戦法", TacticsText, CompareHidden<TacticsValue>, CompareHiddenReverse<TacticsValue>, TacticsValue,
     nullptr, 0},
    {0, 0, 480, "説明", TacticsDescription, CompareHidden<TacticsValue>, CompareHiddenReverse<TacticsValue>,
     TacticsValue, nullptr, 0},
    {2, 0, 40, "勇猛", BraveryText, CompareBravery, nullptr, BraveryValue, nullptr, 0},
    {2, 0, 40, "俸禄", SalaryText, CompareHidden<SalaryValue>, CompareHiddenReverse<SalaryValue>, SalaryValue, nullptr,
     0},
    {0, 0, 80, "官爵", RankText, CompareRank, nullptr, RankValue, nullptr, 0},
    {0, 0, -1, "", nullptr, nullptr, nullptr, nullptr, nullptr, 0},
};
// clang-format on
static_assert(sizeof(kPersonColumns) / sizeof(kPersonColumns[0]) == kPersonColumnCount + 1);

#undef QV_ABILITY

constexpr int kBasicColumns[] = {0, 1, 28, 15, 16, 17, 18, 27, -1};
constexpr int kBaseColumns[] = {0, 19, 20, 21, 22, 23, 26, 10, 12, -1};
constexpr int kTacticsColumns[] = {0, 24, 25, -1};

const ListColumnPage kPersonInfoPages[] = {
    {kBasicColumns, "基本", GetPersonRowColour},
    {kBaseColumns, "能力", GetPersonRowColour},
    {kTacticsColumns, "戦法", GetPersonRowColour},
    {nullptr, "", nullptr},
};

} // namespace

const ListColumnDef* GetPersonColumn(int column)
{
    return &kPersonColumns[column];
}

const ListColumnPage* GetPersonInfoPages()
{
    return kPersonInfoPages;
}
