/*
 * Describes how officer lists are shown: a table of columns, where a row pairs a text function
 * with sort functions and a number, and pages that pick columns by their position in that table.
 * Text and value functions receive the CPerson itself, while sort functions receive two list rows
 * and unwrap them with RowPerson before reading the same values. Many value functions use -1 for
 * "none or not to be shown", which the sorts rely on. Some columns also read shared state, such as
 * the pick mask, the recruiting officer or the command's target city, so a dialog has to set that
 * before its list is drawn or sorted. The page sets are constant except the command set, whose
 * first page SetPersonCommandPage replaces.
 */
#include "info/person_columns.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "info/column_rules.h"
#include "info/force_columns.h"
#include "info/list_context.h"
#include "info/person_marks.h"
#include "info/pick_state.h"
#include "info/selection_screens.h"
#include "platform/ring_string_buffer.h"
#include "world/action_unit.h"
#include "world/city.h"
#include "world/district.h"
#include "world/force.h"
#include "world/game_data.h"
#include "world/gunzei.h"
#include "world/house.h"
#include "world/person.h"
#include "world/person_tables.h"
#include "world/progress_port.h"
#include "world/reference_tables.h"
#include "world/rules/city_distance.h"
#include "world/rules/recruitment.h"
#include "world/short_texts.h"
#include "world/value_text.h"

namespace {

// Means "does not apply to this officer". The empty string is the other blank answer, given for a
// null officer or for data the mask hides.
constexpr char kNotApplicable[] = "－";

// The cast is unchecked, so the pointer must have started out as a CPerson. Null passes through
// unchanged, which is why the callers test the result.
const CPerson* P(const void* object)
{
    return static_cast<const CPerson*>(object);
}

// Sort functions get PickItem rows, not officers. The row itself is dereferenced at once and must
// exist, but its object may be null, and that comes back as a null officer.
const CPerson* RowPerson(const void* row)
{
    return P(static_cast<const PickItem*>(row)->object);
}

// Masked: while the mask flag is set an officer the player has not met shows nothing.
bool IsMasked(const CPerson* p)
{
    // The known check runs only while the mask is active. The officer is dereferenced there, so
    // callers rule out null first.
    return IsPickMaskActive() != 0 && !GetProgressPort().IsPersonKnown(p->GetId());
}

// Hidden: "－" for a special officer, nothing for a masked one, else the value.
const char* HiddenText(const CPerson* p, int value)
{
    if (p == nullptr) {
        return "";
    }
    // This test comes before the mask, so a special officer the player has not met shows "－" and
    // not a blank.
    if (IsSpecialOfficer(p) != 0) {
        return kNotApplicable;
    }
    return IsMasked(p) ? "" : IntToScratchString(value);
}

// Numeric partner of HiddenText. A null, special or masked officer gives -1 here although the
// texts differ, so the sort treats the three alike. A new reason for hiding has to go into both
// functions, or hidden data would show through the order of the rows.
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
    // A missing officer gives null and not "", so whatever receives a reading from here must
    // accept both null and empty text.
    return p != nullptr ? p->GetNameReading() : nullptr;
}

// Sorts by the reading, not by the text on screen. The full name, reading, surname and given name
// columns share this function, so sorting by any of them gives the same order.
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
    // The sign is flipped only when both readings have text. Negating a result that puts an empty
    // reading last would bring it to the front.
    if (sMissing || rMissing) {
        return CompareReadingOrder(s, r);
    }
    return -CompareReadingOrder(s, r);
}

int CompareCourtesyReading(const void* a, const void* b)
{
    const CPerson* s = RowPerson(a);
    const CPerson* r = RowPerson(b);
    // A missing officer comes after an existing one, and two missing officers compare as equal, so
    // the getters below run only with two real officers.
    if (s == nullptr || r == nullptr) {
        return s != nullptr ? -1 : (r != nullptr ? 1 : 0);
    }
    return CompareReadingOrder(s->GetCourtesyNameReading(), r->GetCourtesyNameReading());
}

// The number behind the name columns. Ids start at 0, so -1 cannot clash with a real officer.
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

// Joins surname and courtesy name: surname "A" with courtesy name "BC" gives "ABC". Without a
// courtesy name it falls back to the full name, as the surname alone would be left otherwise. The
// joined text sits in the shared scratch ring, so treat it as short-lived.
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

// Falls back to the given name alone, whereas CourtesyOrFull falls back to the full name. The two
// differ only for officers without a courtesy name.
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
    // Only the mask hides the sex. Unlike the abilities, it stays visible for special officers,
    // because IsSpecialOfficer is not asked here.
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

// Uses a descending comparison of its own and does not negate CompareSex, since a negation would
// also move the unknown rows to the other end.
int CompareSexReverse(const void* a, const void* b)
{
    return CompareKnownFirstDesc(SexValue(RowPerson(a)), SexValue(RowPerson(b)));
}

// The getter is a template argument, so one body serves debut, birth and death year. Text, value
// and sort of a column must be given the same getter, or the order would not match the years
// shown.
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
    // Negating a comparison that puts missing values first gives both effects at once: 200 comes
    // before 190, and -1 ends up behind them.
    return -CompareMissingFirst(YearValue<Field>(RowPerson(a)), YearValue<Field>(RowPerson(b)));
}

int DeathCause(const void* o)
{
    return P(o) != nullptr ? P(o)->GetCauseOfDeath() : -1;
}

// Cause 0 is a natural death and 1 an unnatural one. Any other number, including the -1 of a
// missing officer, leaves the cell blank.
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
    // The base value comes from one indexed getter, while the current value has a getter per
    // ability. Kind has to mean the same in both: 0 leadership, 1 war power, 2 intelligence, 3
    // politics. The officer must not be null.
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
    // This test cannot be left to HiddenValue: its arguments are evaluated first, so Ability would
    // already have dereferenced a null officer.
    if (p == nullptr) {
        return -1;
    }
    return HiddenValue(p, Ability(p, Kind, Base));
}

// Reads the number through the same Ability call as AbilityValue, so text and sort key agree. The
// null test is needed for the same reason as there.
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

template <class Named> const char* NameOf(const Named* object)
{
    return object != nullptr ? object->GetName() : "";
}

// Hidden values of an index field: -1 when none or hidden.
int HiddenIndex(const CPerson* p, int index)
{
    // Negative indexes are folded into -1, so that different "none" codes do not sort apart from
    // each other.
    return p == nullptr ? -1 : HiddenValue(p, index < 0 ? -1 : index);
}

// Same order of tests as HiddenText, for a ready-made string. The caller has already looked up the
// name, so that lookup must cope with a null officer by itself; NameOf, HeikaOf and TacticsOf do.
const char* HiddenName(const CPerson* p, const char* name)
{
    if (p == nullptr) {
        return "";
    }
    if (IsSpecialOfficer(p) != 0) {
        return kNotApplicable;
    }
    return IsMasked(p) ? "" : name;
}

// A negative index means no troop type and is not passed to the table. Even a valid index may find
// no record, so callers have to test the result as well.
const CHeika* HeikaOf(const CPerson* p)
{
    return p != nullptr && p->GetHeikaIndex() >= 0 ? GetHeikaTable()->GetHeika(p->GetHeikaIndex()) : nullptr;
}

const CTactics* TacticsOf(const CPerson* p)
{
    return p != nullptr && p->GetTacticsIndex() >= 0 ? GetTacticsTable()->GetTactics(p->GetTacticsIndex()) : nullptr;
}

// The index counts only if the table has a record for it. Otherwise HeikaText would be blank while
// the row still sorted as if it had a troop type.
int HeikaValue(const void* o)
{
    return HiddenIndex(P(o), P(o) != nullptr && HeikaOf(P(o)) != nullptr ? P(o)->GetHeikaIndex() : -1);
}

const char* HeikaText(const void* o)
{
    return HiddenName(P(o), NameOf(HeikaOf(P(o))));
}

// Follows the rule of HeikaValue: an index without a tactics record is -1, to match the empty
// name.
int TacticsValue(const void* o)
{
    return HiddenIndex(P(o), P(o) != nullptr && TacticsOf(P(o)) != nullptr ? P(o)->GetTacticsIndex() : -1);
}

const char* TacticsText(const void* o)
{
    return HiddenName(P(o), NameOf(TacticsOf(P(o))));
}

// The description is only left empty where the name is hidden (no "－").
const char* TacticsDescription(const void* o)
{
    const CPerson* p = P(o);
    if (p == nullptr || IsSpecialOfficer(p) != 0 || IsMasked(p) || TacticsOf(p) == nullptr) {
        return "";
    }
    return TacticsOf(p)->GetDescription();
}

// Builds a comparator from the value function that also fills the column's value slot. The tactics
// name and its description both use TacticsValue, so the two columns sort alike and not by their
// wording.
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

// The stored value counts from 0 and is shown one higher, so 0 reads "1". Value and sort keep the
// stored number. Neither the mask nor the special officer rule applies here.
const char* BraveryText(const void* o)
{
    return P(o) != nullptr ? IntToScratchString(P(o)->GetBravery() + 1) : "";
}

int CompareBravery(const void* a, const void* b)
{
    return CompareMissingFirst(BraveryValue(RowPerson(a)), BraveryValue(RowPerson(b)));
}

// GetSalary reports success by its return value and the sum through the pointer. This keeps a
// salary of 0, shown as "0", apart from having no salary, which becomes -1 and is shown as "－".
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

// Index and rank record must both exist, so the value is -1 exactly when RankText is blank.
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

// ---- posts, relations

const CPerson* PersonAt(int id)
{
    // Relations are stored as ids, and a negative one means nobody. GetPerson may also find
    // nothing, so every caller has to be ready for null.
    return id >= 0 ? GetPerson(id) : nullptr;
}

int StatusValue(const void* o)
{
    return P(o) != nullptr ? P(o)->GetStatus() : -1;
}

const char* PersonStatusText(int status)
{
    static const char* const k[] = {"未登場", "未発見", "在野", "一般", "捕虜", "死亡"};
    // The cast to unsigned turns -1 into a huge number, so a single comparison rejects values
    // below 0 and above 5.
    return unsigned(status) < 6u ? k[status] : "";
}

const char* PostText(const void* o)
{
    const CPerson* p = P(o);
    if (p == nullptr) {
        return "";
    }
    // Posts count only while he is serving, and the highest wins: a ruler who also governs a city
    // is shown as "君主". A serving officer without any post falls through to the status text below.
    if (p->IsServing()) {
        if (p->IsRuler()) {
            return "君主";
        }
        if (p->IsDistrictCommander()) {
            return "都督";
        }
        if (p->IsCityGovernor()) {
            return "太守";
        }
    }
    const int status = p->GetStatus();
    // These states get "－", so of the names in PersonStatusText only those for 2, 3 and 4 can
    // appear in this column. Status 6 has no name there and would otherwise be blank.
    if (status == 0 || status == 1 || status == 5 || status == 6) {
        return kNotApplicable;
    }
    return PersonStatusText(status);
}

// The flags in falling weight; the first that differs decides.
int PostFlags(const CPerson* p)
{
    if (p == nullptr) {
        return 0;
    }
    // One bit per role, with the more important role in the higher bit. ComparePost goes through
    // them from 128 downwards, so a new role must get a bit that fits its weight and lies within
    // that loop.
    return (p->IsRuler() ? 128 : 0) | (p->IsDistrictCommander() ? 64 : 0) | (p->IsCityGovernor() ? 32 : 0) |
           (p->IsServing() ? 16 : 0) | (p->IsCaptive() ? 8 : 0) | (p->IsFree() ? 4 : 0) |
           (p->IsUndiscovered() ? 2 : 0) | (p->IsNotYetAppeared() ? 1 : 0);
}

int ComparePost(const void* a, const void* b)
{
    const int s = PostFlags(RowPerson(a));
    const int r = PostFlags(RowPerson(b));
    // Looks for the highest bit that differs. A ruling governor in service has 128+32+16 and a
    // district commander in service 64+16; they differ at 128, so the result is 128 and the ruler
    // compares as the greater one. Lower bits no longer matter.
    for (int bit = 128; bit != 0; bit >>= 1) {
        if ((s & bit) != (r & bit)) {
            return ((s & bit) != 0 ? bit : 0) - ((r & bit) != 0 ? bit : 0);
        }
    }
    return 0;
}

int ComparePostReverse(const void* a, const void* b)
{
    return -ComparePost(a, b);
}

int CompatibilityValue(const void* o)
{
    return P(o) != nullptr ? P(o)->GetCompatibility() : -1;
}

// A referenced person: his full name, his id as value and his reading as the sort key.
template <int (*Ref)(const CPerson*)> int RefValue(const void* o)
{
    const CPerson* p = P(o);
    // An id that leads to no officer counts as no reference at all, so the value is -1 whenever
    // RefName is blank.
    return p != nullptr && PersonAt(Ref(p)) != nullptr ? Ref(p) : -1;
}

template <int (*Ref)(const CPerson*)> const char* RefName(const void* o)
{
    const CPerson* r = P(o) != nullptr ? PersonAt(Ref(P(o))) : nullptr;
    return r != nullptr ? r->GetFullName() : "";
}

// Returns null and not "" when there is nobody, so the comparator can tell a missing person from
// one with an empty reading.
template <int (*Ref)(const CPerson*)> const char* RefReading(const void* o)
{
    const CPerson* r = P(o) != nullptr ? PersonAt(Ref(P(o))) : nullptr;
    return r != nullptr ? r->GetNameReading() : nullptr;
}

int BloodKin(const CPerson* p)
{
    return p->GetBloodKinId();
}

// Members of a sworn group store the id of its head, and the head stores his own. The head
// therefore sees himself in this column, and -1 means he belongs to no group.
int SwornHead(const CPerson* p)
{
    return p->GetSwornBrotherId();
}

// Fixes the slot at compile time, which turns GetSpouseId into a plain officer-to-id function that
// the Ref templates can take. Spouses use slots 0 to 2; the liked and disliked versions below use
// 0 to 4.
template <int Slot> int Spouse(const CPerson* p)
{
    return p->GetSpouseId(Slot);
}

template <int Slot> int Liked(const CPerson* p)
{
    return p->GetLikedId(Slot);
}

template <int Slot> int Disliked(const CPerson* p)
{
    return p->GetDislikedId(Slot);
}

// Parents: none for ids 1400-1499 and for a masked officer.
template <bool Mother> int ParentValue(const void* o)
{
    const CPerson* p = P(o);
    if (p == nullptr || IsMasked(p)) {
        return -1;
    }
    const int id = Mother ? p->GetMotherId() : p->GetFatherId();
    // Both ends of the range are excluded, so 1400 and 1499 count as no parent while 1399 and 1500
    // go on to the normal lookup.
    return id >= 1400 && id <= 1499 ? -1 : (PersonAt(id) != nullptr ? id : -1);
}

// GetPerson needs no null test here, because ParentValue returns an id only after it has found the
// officer. NewSwornText, CompatibilityRefText and RulerText lean on their value functions in the
// same way, so those checks must stay.
template <bool Mother> const char* ParentText(const void* o)
{
    const int id = ParentValue<Mother>(o);
    return id >= 0 ? GetPerson(id)->GetFullName() : "";
}

// Counts slots that lead to an existing officer, so the number agrees with the names
// AllSpousesText lists. Filled slots need not be next to each other. The officer must not be null.
int SpouseCount(const CPerson* p)
{
    int n = 0;
    for (int slot = 0; slot < 3; ++slot) {
        n += PersonAt(p->GetSpouseId(slot)) != nullptr ? 1 : 0;
    }
    return n;
}

int SpouseCountValue(const void* o)
{
    return P(o) != nullptr ? SpouseCount(P(o)) : -1;
}

const char* AllSpousesText(const void* o)
{
    const CPerson* p = P(o);
    if (p == nullptr) {
        return "";
    }
    char text[256] = "";
    for (int slot = 0; slot < 3; ++slot) {
        const CPerson* s = PersonAt(p->GetSpouseId(slot));
        if (s == nullptr) {
            continue;
        }
        // The length is measured again for each name, and snprintf gets only the space that is
        // left, so a long list is cut off and still terminated. The first name has no separator;
        // later ones are preceded by two spaces.
        const size_t used = std::strlen(text);
        std::snprintf(text + used, sizeof(text) - used, used == 0 ? "%s" : "  %s", s->GetFullName());
    }
    // The text is formatted once more because the local array ends with this function. Passing it
    // through "%s" keeps a percent sign in a name from being read as a format.
    return FormatNameText(256, "%s", text);
}

int AllSpousesValue(const void* o)
{
    const CPerson* p = P(o);
    if (p == nullptr) {
        return -1;
    }
    // A plain sum in which an empty slot adds -1: one spouse with id 10 gives 10-1-1 = 8, and none
    // gives -3. The sort functions of this column use the count and the first spouse's reading,
    // not this number.
    return RefValue<Spouse<0>>(o) + RefValue<Spouse<1>>(o) + RefValue<Spouse<2>>(o);
}

// More spouses first; ties by the first spouse's name.
int CompareAllSpouses(const void* a, const void* b)
{
    const int s = SpouseCountValue(RowPerson(a));
    const int r = SpouseCountValue(RowPerson(b));
    // With 2 against 1 spouses the result is 1-2 = -1, so the larger count comes first. A missing
    // officer counts as -1 and so falls behind officers with 0.
    if (s != r) {
        return r - s;
    }
    return ReadingBy<RefReading<Spouse<0>>>(a, b);
}

// Fewer spouses first, those without any last.
int CompareAllSpousesReverse(const void* a, const void* b)
{
    const int s = SpouseCountValue(RowPerson(a));
    const int r = SpouseCountValue(RowPerson(b));
    if (s != r) {
        // As soon as one side has no spouse, the forward rule applies and keeps him last. With 1
        // against 3 the result is -2 and the single spouse comes first; with 0 against 3 it is 3
        // and the unmarried officer goes behind.
        if (s <= 0 || r <= 0) {
            return r - s;
        }
        return s - r;
    }
    return ReadingReverseBy<RefReading<Spouse<0>>>(a, b);
}

// Inside this function Disliked is the bool parameter and hides the function template of the same
// name. A slot counts when its id is not negative, without looking the officer up as SpouseCount
// does.
template <bool Disliked> int RelationCount(const void* o)
{
    const CPerson* p = P(o);
    if (p == nullptr) {
        return -1;
    }
    int n = 0;
    for (int slot = 0; slot < 5; ++slot) {
        n += (Disliked ? p->GetDislikedId(slot) : p->GetLikedId(slot)) >= 0 ? 1 : 0;
    }
    return n;
}

int ToneValue(const void* o)
{
    // The tone is not stored on its own but derived from the voice type, so changing an officer's
    // voice can change both columns.
    return P(o) != nullptr ? GetSpeechStyle(P(o)->GetVoiceType()) : -1;
}

// Tones 14-16 are the editor's three named voices.
const char* ToneText(const void* o)
{
    return P(o) != nullptr ? GetEditorVoiceText(ToneValue(o)) : "";
}

int VoiceValue(const void* o)
{
    return P(o) != nullptr ? P(o)->GetVoiceType() : -1;
}

const char* VoiceText(const void* o)
{
    return P(o) != nullptr ? GetVoiceText(VoiceValue(o)) : "";
}

// Value of a column that has no text and whose comparators treat all rows as equal, so there is
// nothing to tell them apart by.
int MinusOne(const void*)
{
    return -1;
}

int DutyValue(const void* o)
{
    return P(o) != nullptr ? P(o)->GetSenseOfDuty() : -1;
}

// Shown one higher than stored, like bravery: 0 reads "1". Sorting uses the stored value, which
// gives the same order.
const char* DutyText(const void* o)
{
    return P(o) != nullptr ? IntToScratchString(DutyValue(o) + 1) : "";
}

int LoyaltyValue(const void* o)
{
    return P(o) != nullptr ? P(o)->GetLoyalty() : -1;
}

int ServiceYearsValue(const void* o)
{
    return P(o) != nullptr ? P(o)->GetServiceYears() : -1;
}

// ---- corps, city, facility, force

const CDistrict* DistrictOf(const CPerson* p)
{
    return p != nullptr && p->GetDistrictIndex() >= 0 ? GetDistrict(p->GetDistrictIndex()) : nullptr;
}

int DistrictValue(const void* o)
{
    return DistrictOf(P(o)) != nullptr ? P(o)->GetDistrictIndex() : -1;
}

// A corps goes by its commander's full name. The name can be null even if the corps exists, so it
// gets a test of its own.
const char* DistrictName(const void* o)
{
    const CDistrict* d = DistrictOf(P(o));
    const char* name = d != nullptr ? d->GetCommanderFullName() : nullptr;
    return name != nullptr ? name : "";
}

const char* DistrictReading(const void* o)
{
    const CDistrict* d = DistrictOf(P(o));
    const char* reading = d != nullptr ? d->GetCommanderNameReading() : nullptr;
    // An officer without a corps gives "", a missing officer null. The difference lets the
    // comparator tell an empty key from an empty row. ForceReading does the same.
    return reading != nullptr ? reading : (P(o) != nullptr ? "" : nullptr);
}

// A location code and not a city index: InArmyValue shows that one range of it stands for armies.
// The column sorts by this code, while its text comes from the city index.
int LocationValue(const void* o)
{
    return P(o) != nullptr ? P(o)->GetLocation() : -1;
}

const CCity* CityAt(int index)
{
    return index >= 0 ? GetCity(index) : nullptr;
}

const char* LocationCityText(const void* o)
{
    const CCity* city = P(o) != nullptr ? CityAt(P(o)->GetCityIndex()) : nullptr;
    return city != nullptr ? GetRecordName(city) : "";
}

const CHouse* SlotOf(const CPerson* p)
{
    const CHouse* slot = p != nullptr && p->GetWorkHouseIndex() >= 0 ? GetHouse(p->GetWorkHouseIndex()) : nullptr;
    // A slot with nothing built in it counts as no workplace, even if the officer still carries
    // its index.
    return slot != nullptr && !slot->IsEmpty() ? slot : nullptr;
}

int SlotValue(const void* o)
{
    const CHouse* slot = SlotOf(P(o));
    return slot != nullptr ? slot->GetIndex() : -1;
}

const char* SlotText(const void* o)
{
    const CHouse* slot = SlotOf(P(o));
    const char* name = slot != nullptr ? slot->GetName() : nullptr;
    return name != nullptr ? name : "";
}

// Officers of the same facility design sort together, whatever their slots.
int CompareSlot(const void* a, const void* b)
{
    const CHouse* s = SlotOf(RowPerson(a));
    const CHouse* r = SlotOf(RowPerson(b));
    // Officers without a facility go behind those with one, and two without are equal. The designs
    // are read only when both slots exist.
    if (s == nullptr || r == nullptr) {
        return s != nullptr ? -1 : (r != nullptr ? 1 : 0);
    }
    // The design index is read as a signed byte, so 0xFF counts as -1 and sorts before 0. Widening
    // to int first keeps the subtraction from overflowing.
    return int(int8_t(s->GetDesignIndex())) - int(int8_t(r->GetDesignIndex()));
}

int CompareSlotReverse(const void* a, const void* b)
{
    const CHouse* s = SlotOf(RowPerson(a));
    const CHouse* r = SlotOf(RowPerson(b));
    // Without a slot on one side, the forward result is used as it is. Negating it would put
    // officers without a facility first.
    if (s == nullptr || r == nullptr) {
        return CompareSlot(a, b);
    }
    return -CompareSlot(a, b);
}

int ActedValue(const void* o)
{
    return P(o) != nullptr ? (P(o)->HasActed() ? 1 : 0) : -1;
}

const CForce* ForceAt(int index)
{
    return index >= 0 ? GetForce(index) : nullptr;
}

// The index is returned only if that force exists. The text and reading below pass this result to
// ForceAt, which turns -1 into null, so they need no check of the officer themselves.
int RefusedForceValue(const void* o)
{
    return P(o) != nullptr && ForceAt(P(o)->GetRefusedForce()) != nullptr ? P(o)->GetRefusedForce() : -1;
}

const char* RefusedForceText(const void* o)
{
    const CForce* f = ForceAt(RefusedForceValue(o));
    return f != nullptr ? f->GetRulerFullName() : "";
}

const char* RefusedForceReading(const void* o)
{
    const CForce* f = ForceAt(RefusedForceValue(o));
    return f != nullptr ? f->GetRulerNameReading() : nullptr;
}

int HealthValue(const void* o)
{
    return P(o) != nullptr ? P(o)->GetHealth() : -1;
}

const char* HealthText(const void* o)
{
    const int health = HealthValue(o);
    // Only a value above 0 has a text. Health 0 and the -1 of a missing officer are both blank,
    // although the sort still sees two different numbers.
    return health > 0 ? GetHealthText(health) : "";
}

int GradeValue(const void* o)
{
    return P(o) != nullptr ? P(o)->GetGrade() : -1;
}

const char* GradeText(const void* o)
{
    const int grade = GradeValue(o);
    return grade >= 0 ? GetRankLetterText(grade) : "";
}

int PlainAge(const CPerson* p)
{
    // The year of birth already counts as age 1: born in 181, he is 200+1-181 = 20 in the year
    // 200. Born in 201 he would be 0, and anything below 1 becomes -1, so no age is given before
    // birth.
    const int age = GetGameData()->GetYear() + 1 - p->GetBirthYear();
    return age > 0 ? age : -1;
}

// Without lifespans ("なし") nobody has an age.
int AgeValue(const void* o)
{
    if (P(o) == nullptr || GetGameData()->GetLifespanSetting() == 2) {
        return -1;
    }
    return PlainAge(P(o));
}

// Ignores the lifespan setting. The column built on it still shows ages in a game where AgeValue
// gives -1 for everybody.
int PlainAgeValue(const void* o)
{
    return P(o) != nullptr ? PlainAge(P(o)) : -1;
}

int ItemCountValue(const void* o)
{
    if (P(o) == nullptr) {
        return -1;
    }
    // No count is kept on the officer, so each call walks through all items and compares holder
    // ids. Sorting by this column repeats that walk, which matters if the item table or the list
    // grows.
    int n = 0;
    for (int i = 0; i < kItemCount; ++i) {
        const CItem* item = GetItem(i);
        n += item != nullptr && item->GetHolderId() == P(o)->GetId() ? 1 : 0;
    }
    return n;
}

int CommandTroopsValue(const void* o)
{
    return P(o) != nullptr ? P(o)->GetMaxCommandTroops() : -1;
}

const char* BiographyText(const void* o)
{
    const char* text = P(o) != nullptr ? GetPersonBiographyText(P(o)) : nullptr;
    return text != nullptr ? text : "";
}

const CForce* ForceOf(const CPerson* p)
{
    return p != nullptr ? ForceAt(p->GetForceIndex()) : nullptr;
}

int ForceValue(const void* o)
{
    return ForceOf(P(o)) != nullptr ? P(o)->GetForceIndex() : -1;
}

// A force goes by its ruler's full name. ArmyNameText further down gives the same force under its
// army name instead.
const char* ForceName(const void* o)
{
    const CForce* f = ForceOf(P(o));
    return f != nullptr ? f->GetRulerFullName() : "";
}

const char* ForceReading(const void* o)
{
    const CForce* f = ForceOf(P(o));
    return f != nullptr ? f->GetRulerNameReading() : (P(o) != nullptr ? "" : nullptr);
}

// Turns a yes/no method of CPerson into the three values the flag columns expect: 1 for yes, 0 for
// no and -1 for a row without an officer.
template <bool (CPerson::*Flag)() const> int FlagValue(const void* o)
{
    return P(o) != nullptr ? ((P(o)->*Flag)() ? 1 : 0) : -1;
}

int AbilityTotalValue(const void* o)
{
    return P(o) != nullptr ? P(o)->GetAbilityTotal() : -1;
}

int MaxAbilityValue(const void* o)
{
    return P(o) != nullptr ? P(o)->GetMaxAbility() : -1;
}

int NaturalDeathValue(const void* o)
{
    return P(o) != nullptr ? (P(o)->GetCauseOfDeath() == 0 ? 1 : 0) : -1;
}

template <int Sex> int SexFlagValue(const void* o)
{
    return P(o) != nullptr ? (P(o)->GetSex() == Sex ? 1 : 0) : -1;
}

// The prospect of the recruiting officer the recruitment dialog set; -1 without one.
int ProspectValue(const void* o)
{
    const int recruiter = GetRecruitListRecruiter();
    if (P(o) == nullptr || PersonAt(recruiter) == nullptr) {
        return -1;
    }
    // The score comes back through the pointer and starts at 0. A negative score is raised to 0,
    // since -1 is already taken for "no recruiting officer" and would be shown as "－" and not
    // "0%".
    int score = 0;
    CheckRecruitSuccess(P(o)->GetId(), recruiter, &score, GetRecruitListContext(), 0);
    return score < 0 ? 0 : score;
}

const char* ProspectText(const void* o)
{
    if (P(o) == nullptr) {
        return "";
    }
    const int v = ProspectValue(o);
    if (v < 0) {
        return kNotApplicable;
    }
    if (v == 0) {
        return "0%";
    }
    if (v < 10) {
        return "10%未満";
    }
    static const char* const kAtLeast[] = {"10%以上", "20%以上", "30%以上", "40%以上", "50%以上",
                                           "60%以上", "70%以上", "80%以上", "90%以上"};
    // Each entry covers ten percent: 47 gives 47/10 = 4, entry 3, "40%以上". 100 would give 10 and
    // is held at 9, "90%以上". Values below 10 have returned above, so the index cannot fall below
    // 0.
    return kAtLeast[std::min(v / 10, 9) - 1];
}

int FaceValue(const void* o)
{
    return P(o) != nullptr ? P(o)->GetFaceId() : -1;
}

int StrategistValue(const void* o)
{
    const CPerson* p = P(o);
    if (p == nullptr) {
        return -1;
    }
    // Needs skill 18, active service, a grown intelligence of at least 90 and that he is not the
    // ruler himself. At 89 the answer is no. The mask is not asked.
    return p->HasSkill(18) && !p->IsRuler() && p->IsServing() && p->GetGrownIntelligence() >= 90 ? 1 : 0;
}

int HeadsSwornValue(const void* o)
{
    // Only the head of a sworn group carries his own id as the group's id. InSwornValue is also
    // true for the other members, as it just tests for -1.
    return P(o) != nullptr ? (P(o)->GetSwornBrotherId() == P(o)->GetId() ? 1 : 0) : -1;
}

int InSwornValue(const void* o)
{
    return P(o) != nullptr ? (P(o)->GetSwornBrotherId() != -1 ? 1 : 0) : -1;
}

int HasSpouseValue(const void* o)
{
    return P(o) != nullptr ? (SpouseCount(P(o)) > 0 ? 1 : 0) : -1;
}

int HasForceValue(const void* o)
{
    return P(o) != nullptr ? (P(o)->GetForceIndex() != -1 ? 1 : 0) : -1;
}

int SpecialValue(const void* o)
{
    return P(o) != nullptr ? IsSpecialOfficer(P(o)) : -1;
}

int InArmyValue(const void* o)
{
    const int code = LocationValue(o);
    // Armies take up kGunzeiCount codes from kLocationArmyBase on, and the upper end is exclusive.
    // LocationValue copes with a null officer, so reading the code before the test above does no
    // harm.
    return P(o) != nullptr ? (code >= kLocationArmyBase && code < kLocationArmyBase + kGunzeiCount ? 1 : 0) : -1;
}

// Goes from the officer to his force and from there to its kingdom; a gap anywhere gives -1. The
// column shows the army name but sorts by this index, so officers of one kingdom stay together.
int KingdomValue(const void* o)
{
    const CForce* f = ForceOf(P(o));
    const CKingdom* k =
        f != nullptr && f->GetKingdomIndex() >= 0 ? GetKingdomTable()->GetKingdom(f->GetKingdomIndex()) : nullptr;
    return k != nullptr ? k->GetIndex() : -1;
}

const char* ArmyNameText(const void* o)
{
    const CForce* f = ForceOf(P(o));
    return f != nullptr ? GetForceArmyName(f) : "";
}

const CCity* HomeCity(const CPerson* p)
{
    return p != nullptr ? p->GetCity() : nullptr;
}

int HomeCityValue(const void* o)
{
    const CCity* city = HomeCity(P(o));
    return city != nullptr ? city->GetIndex() : -1;
}

const char* HomeCityText(const void* o)
{
    const CCity* city = HomeCity(P(o));
    return city != nullptr ? GetRecordName(city) : "";
}

int TreatmentValue(const void* o)
{
    // GetTreatmentLevel wants somewhere to put its steps. Only the level it returns is used here.
    int steps = 0;
    return P(o) != nullptr ? P(o)->GetTreatmentLevel(&steps) : -1;
}

const char* TreatmentText(const void* o)
{
    return P(o) != nullptr ? GetTreatmentText(TreatmentValue(o)) : "";
}

// ---- the command he carries out

struct PersonTask {
    // -1 means he carries out nothing. Otherwise it is the type of his command record, or 14 for
    // an army on the march.
    int command = -1;
    int kind = -1; // 0 force, 1 city, 2 person, 3 troop type, 4 secret strategy, 5 technique
    // An id or index whose meaning depends on kind: 5 is a force under kind 0 and a city under
    // kind 1. It must not be read without checking kind.
    int target = -1;
    // Taken from the command record. It stays -1 for a marching army, so the period column then
    // shows "－".
    int months = -1;
};

// His command record's type, target and months; an army on the march counts as command 14.
PersonTask GetPersonTask(const CPerson* p)
{
    PersonTask task;
    // An officer outside any force has no task, with captives as the exception. Null returns the
    // same empty task, so callers may pass a null officer.
    if (p == nullptr || (p->GetForceIndex() == -1 && !p->IsCaptive())) {
        return task;
    }
    // A live command record takes precedence, and the army is then not looked at. A type without a
    // case below keeps kind and target at -1 and returns all the same, which TargetName shows as
    // "－".
    if (const CActionUnit* unit = p->GetActionUnit(); unit != nullptr && !unit->IsFree()) {
        task.command = unit->GetType();
        task.months = unit->GetMonthsRemaining();
        switch (task.command) {
        case kActionHisakuDevelopment:
            task.kind = 4;
            task.target = unit->GetTarget();
            break;
        case kActionResearch:
            task.kind = 5;
            task.target = unit->GetTarget();
            break;
        case kActionRecruit:
            task.kind = 2;
            task.target = unit->GetTarget();
            break;
        // Command 10 is aimed at a force, while 12 below is aimed at a city like a transport. A
        // wrong kind here would look the number up in the wrong table.
        case 10:
            task.kind = 0;
            task.target = unit->GetTarget();
            break;
        case kActionTransport:
        case 12:
            task.kind = 1;
            task.target = unit->GetTarget();
            break;
        // On the way back the destination is the record's city and not its target field.
        case kActionReturn:
            task.kind = 1;
            task.target = unit->GetCityIndex();
            break;
        default:
            break;
        }
        return task;
    }
    if (const CGunzei* army = p->GetArmy(); army != nullptr) {
        task.command = 14;
        task.kind = 1;
        task.target = army->GetTargetCityIndex();
    }
    return task;
}

int CommandValue(const void* o)
{
    return GetPersonTask(P(o)).command;
}

const char* CommandText(const void* o)
{
    return P(o) != nullptr ? GetCommandTypeText(CommandValue(o)) : "";
}

const char* TargetName(const CPerson* p, const PersonTask& task)
{
    const char* name = nullptr;
    // A negative target is sent to the default case whatever its kind, so the cases below can pass
    // the number to their tables.
    switch (task.target < 0 ? -1 : task.kind) {
    case 0:
        name = ForceAt(task.target) != nullptr ? ForceAt(task.target)->GetRulerFullName() : nullptr;
        break;
    case 1:
        name = CityAt(task.target) != nullptr ? GetRecordName(CityAt(task.target)) : nullptr;
        break;
    case 2:
        name = PersonAt(task.target) != nullptr ? PersonAt(task.target)->GetFullName() : nullptr;
        break;
    case 3: {
        const CHeika* heika = GetHeikaTable()->GetHeika(task.target);
        name = heika != nullptr ? heika->GetName() : nullptr;
        break;
    }
    case 4: {
        const CHisaku* hisaku = GetHisakuTable()->GetHisaku(task.target);
        name = hisaku != nullptr ? hisaku->GetName() : nullptr;
        break;
    }
    case 5:
        // The name depends on the officer's force as well as on the technology, so it comes from
        // GetTechnologyLevelName. The table is asked first, so that a number without a technology
        // ends as "－".
        if (GetTechnologyTable()->GetTechnology(task.target) != nullptr) {
            name = GetTechnologyLevelName(p->GetForceIndex(), task.target);
        }
        break;
    default:
        break;
    }
    return name != nullptr ? name : kNotApplicable;
}

const char* TargetText(const void* o)
{
    return P(o) != nullptr ? TargetName(P(o), GetPersonTask(P(o))) : "";
}

int TargetKey(const void* o)
{
    const PersonTask task = GetPersonTask(P(o));
    if (task.command < 0) {
        return -1;
    }
    // A command without a target sorts by the officer's own id. The officer cannot be null here,
    // because a null one has no command and has returned above.
    if (task.target < 0) {
        return P(o)->GetId();
    }
    // Gives each kind its own stretch of 65535 numbers: force 5 becomes 65540, city 5 becomes
    // 131075 and officer 5 becomes 196610. Targets thus group by kind first, as long as a target
    // stays below 65535. The added 65535 lifts them above the plain ids used for commands without
    // a target.
    return task.kind >= 0 && task.kind <= 5 ? task.kind * 65535 + task.target + 65535 : -1;
}

int MonthsValue(const void* o)
{
    const int months = GetPersonTask(P(o)).months;
    // 255 in the record stands for no period. Turned into -1 it appears as "－" and sorts with the
    // officers who have no command.
    return months == 255 ? -1 : months;
}

int NewOfficerValue(const void* o)
{
    // New officers are recognised by their id alone, 1000 to 1299 with both ends included.
    // CompatibilityRefValue relies on the same range.
    return P(o) != nullptr ? (P(o)->GetId() >= 1000 && P(o)->GetId() <= 1299 ? 1 : 0) : -1;
}

int CommandTurnsValue(const void* o)
{
    const int target = GetCommandTargetCity();
    // The number of turns depends on the target city currently set for the command. Without one,
    // or for an officer in no city, the cell stays empty.
    if (P(o) == nullptr || target < 0 || P(o)->GetCityIndex() < 0) {
        return -1;
    }
    return GetCommandTurns(P(o)->GetCityIndex(), target);
}

int SalaryRaiseValue(const void* o)
{
    const CPerson* p = P(o);
    int deserved = -1;
    if (p == nullptr) {
        return -1;
    }
    p->CalcDeservedSalary(&deserved, -1, false);
    // The sum starts at -1 and comes back through the pointer, so a value still negative after the
    // call means that no deserved salary is known.
    if (deserved < 0) {
        return -1;
    }
    // The difference to the salary he gets now, which is read as a signed 16-bit number. Deserving
    // 500 with 450 paid gives 50; deserving 400 with 450 paid gives 0, as this column shows raises
    // and no cuts.
    return std::max(deserved - int16_t(p->GetSalaryField()), 0);
}

int LeadsArmyValue(const void* o)
{
    const CGunzei* army = P(o) != nullptr ? P(o)->GetArmy() : nullptr;
    // Tells three cases apart: 1 for the commander of an army, 0 for an officer who merely marches
    // in it and -1 for one who is in no army.
    return army != nullptr ? (army->GetCommanderId() == P(o)->GetId() ? 1 : 0) : -1;
}

int ArmyValue(const void* o)
{
    const CGunzei* army = P(o) != nullptr ? P(o)->GetArmy() : nullptr;
    return army != nullptr ? army->GetNumber() : -1;
}

const char* ArmyText(const void* o)
{
    const CGunzei* army = P(o) != nullptr ? P(o)->GetArmy() : nullptr;
    const char* name = army != nullptr ? army->GetCommanderFullName() : nullptr;
    return name != nullptr ? name : "";
}

// His unit is the unit record with his id as index.
const CButai* UnitOf(const CPerson* p)
{
    // Person id and unit index are the same number, so ids from kButaiCount on have no unit and
    // must not reach GetButai. A record that is not valid counts as no unit too.
    const CButai* unit = p != nullptr && p->GetId() < kButaiCount ? GetButai(p->GetId()) : nullptr;
    return unit != nullptr && unit->IsValid() ? unit : nullptr;
}

int UnitTroopsValue(const void* o)
{
    const CButai* unit = UnitOf(P(o));
    return unit != nullptr ? unit->GetTroops() : -1;
}

// The troop type his unit has in the field, which is a different source from the officer's own
// type in HeikaOf. The two columns share the title "兵科".
const CHeika* UnitHeika(const CPerson* p)
{
    const CButai* unit = UnitOf(p);
    return unit != nullptr ? GetHeikaTable()->GetHeika(unit->GetUnitType()) : nullptr;
}

int UnitHeikaValue(const void* o)
{
    const CHeika* heika = UnitHeika(P(o));
    return heika != nullptr ? heika->GetNumber() : -1;
}

const char* UnitHeikaText(const void* o)
{
    return NameOf(UnitHeika(P(o)));
}

// The head of his group, or for the head the first other new officer of it.
int NewSwornValue(const void* o)
{
    const CPerson* p = P(o);
    if (p == nullptr || p->GetSwornBrotherId() == -1) {
        return -1;
    }
    // An ordinary member simply points to the head, provided that officer exists.
    if (p->GetSwornBrotherId() != p->GetId()) {
        return PersonAt(p->GetSwornBrotherId()) != nullptr ? p->GetSwornBrotherId() : -1;
    }
    // The head would only find himself, so he gets the lowest id from 1000 to 1149 that belongs to
    // his group. If head 1003 has members 1001 and 1007, the answer is 1001. Records that are not
    // valid are passed over.
    for (int id = 1000; id <= 1149; ++id) {
        const CPerson* other = GetPerson(id);
        if (id != p->GetId() && other != nullptr && other->IsValid() &&
            other->GetSwornBrotherId() == p->GetSwornBrotherId()) {
            return id;
        }
    }
    return -1;
}

const char* NewSwornText(const void* o)
{
    const int id = NewSwornValue(o);
    return id >= 0 ? GetPerson(id)->GetFullName() : "";
}

int CompatibilityRefValue(const void* o)
{
    const CPerson* p = P(o);
    if (p == nullptr || p->GetId() < 1000 || p->GetId() > 1299) {
        return -1;
    }
    // The table of made officers counts from 0, so officer 1005 uses record 5. The range test
    // above keeps the index between 0 and 299.
    const CMakePerson* record = GetMakePersonTable()->GetMakePerson(p->GetId() - 1000);
    const int id = record != nullptr ? record->GetCompatibilityRef() : -1;
    return PersonAt(id) != nullptr ? id : -1;
}

const char* CompatibilityRefText(const void* o)
{
    const int id = CompatibilityRefValue(o);
    return id >= 0 ? GetPerson(id)->GetFullName() : "";
}

int MarkValue(const void* o)
{
    // Two columns show this mark, "派遣済" at position 111 and "選択済" at 152. The title gives it its
    // meaning, so whoever sets the marks has to pick the page that fits.
    return P(o) != nullptr ? GetPersonMark(P(o)->GetId()) : -1;
}

const char* CourtesyOrFull(const void* o)
{
    const CPerson* p = P(o);
    if (p == nullptr) {
        return "";
    }
    return p->GetCourtesyName()[0] != '\0' ? p->GetCourtesyName() : p->GetFullName();
}

int RankGradeValue(const void* o)
{
    const CRank* rank = RankOf(P(o));
    // The grade recorded in the rank, not the rank's index. The rank columns sort by index, so the
    // two orders need not agree.
    return rank != nullptr ? rank->GetGrade() : -1;
}

int EditedValue(const void* o)
{
    const CPerson* p = P(o);
    if (p == nullptr) {
        return -1;
    }
    return GetSelectionScreens().IsPersonEdited(p->GetId()) ? 1 : 0;
}

// Skills: while the mask is on only his own flag, and only for officers the player has met.
template <int N> int SkillValue(const void* o)
{
    const CPerson* p = P(o);
    if (p == nullptr || IsSpecialOfficer(p) != 0) {
        return -1;
    }
    if (IsPickMaskActive() != 0) {
        return IsMasked(p) ? -1 : (p->HasOwnSkill(N) ? 1 : 0);
    }
    return p->HasSkill(N) ? 1 : 0;
}

template <int N> const char* SkillText(const void* o)
{
    const CPerson* p = P(o);
    if (p == nullptr) {
        return "";
    }
    // SkillValue gives -1 for special and for masked officers alike, so the special ones have to
    // be caught here to get their "－".
    if (IsSpecialOfficer(p) != 0) {
        return kNotApplicable;
    }
    const int v = SkillValue<N>(o);
    return v < 0 ? "" : GetYesBlankMarkText(v);
}

int RawLoyaltyValue(const void* o)
{
    // Reads the stored field, while the ordinary loyalty column goes through GetLoyalty. The two
    // may therefore differ for the same officer.
    return P(o) != nullptr ? P(o)->GetLoyaltyField() : -1;
}

int CommandFigure(const CPerson* p)
{
    const CTactics* tactics = TacticsOf(p);
    if (tactics == nullptr) {
        return -1;
    }
    const int raw = tactics->GetCommandCost();
    // The cost is a nine-bit signed number with 0x100 as the sign bit: 0x0FA is 250 and gives 25,
    // and 0x1CE is 462-512 = -50 and gives -5. The division drops the remainder, so 255 also gives
    // 25.
    return ((raw & 0x100) != 0 ? raw - 0x200 : raw) / 10;
}

int CommandFigureValue(const void* o)
{
    const CPerson* p = P(o);
    // Without tactics there is nothing to compute, so the row gets -1 before CommandFigure is
    // called. The text function makes the same test, which leaves the cell blank even for special
    // officers.
    return p != nullptr && TacticsOf(p) != nullptr ? HiddenValue(p, CommandFigure(p)) : -1;
}

const char* CommandFigureText(const void* o)
{
    const CPerson* p = P(o);
    if (p == nullptr || TacticsOf(p) == nullptr) {
        return "";
    }
    return HiddenText(p, CommandFigure(p));
}

int CapturedAtValue(const void* o)
{
    return P(o) != nullptr ? P(o)->GetStatusStamp() : -1;
}

const char* CaptivityText(const void* o)
{
    const int at = CapturedAtValue(o);
    // The stamp counts in elapsed months: stamped at 24 and now at 30, he is shown with 6. The
    // column sorts by the stamp and not by this number, and a smaller stamp means a longer time.
    return at < 0 ? "" : IntToScratchString(GetGameData()->GetElapsedMonths() - at);
}

int RulerValue(const void* o)
{
    const int id = P(o) != nullptr ? P(o)->GetRulerId() : -1;
    return PersonAt(id) != nullptr ? id : -1;
}

const char* RulerText(const void* o)
{
    const int id = RulerValue(o);
    return id >= 0 ? GetPerson(id)->GetFullName() : "";
}

// Column for a relation to another officer. ref turns an officer into an id, and text, both sorts
// and value are all built from it, so they cannot point to different persons. The order follows
// the reading, while the value is the id.
#define QV_REF(title, width, ref)                                                                                      \
    {                                                                                                                  \
        0, 0, width, title, RefName<ref>, ReadingBy<RefReading<ref>>, ReadingReverseBy<RefReading<ref>>,               \
            RefValue<ref>, nullptr, 1                                                                                  \
    }
// A count, 40 wide, with text, sort and value made from one function. The reverse slot is left
// empty.
#define QV_COUNT(title, value)                                                                                         \
    {                                                                                                                  \
        2, 0, 40, title, NumberText<value>, KnownFirstBy<value>, nullptr, value, nullptr, 0                            \
    }
#define QV_FIGURE(title, width, value)                                                                                 \
    {                                                                                                                  \
        2, 0, width, title, NumberText<value>, KnownFirstBy<value>, nullptr, value, nullptr, 0                         \
    }
// "－" for -1; the reverse keeps those last as well.
#define QV_DASH(title, width, value)                                                                                   \
    {                                                                                                                  \
        2, 0, width, title, NumberOrDashText<value>, KnownFirstBy<value>, KnownFirstDescBy<value>, value, nullptr, 0   \
    }
// Yes/no column sorted by SetFirstBy, with no reverse function. asIs goes into the last field of
// the row unchanged.
#define QV_SET(title, width, value, asIs)                                                                              \
    {                                                                                                                  \
        1, 0, width, title, YesNoText<value>, SetFirstBy<value>, nullptr, value, nullptr, asIs                         \
    }
// text must be the name of a template, as the macro itself fills in value. That is how one macro
// serves both YesNoText and YesBlankText; an ordinary function would not compile here.
#define QV_MARK(align, title, value, text, width)                                                                      \
    {                                                                                                                  \
        align, 0, width, title, text<value>, KnownFirstBy<value>, nullptr, value, nullptr, 0                           \
    }
// n chooses the skill, but pages find the column by its position: skill n stands at 116+n. The
// rows in the table must therefore stay in the order of their skills.
#define QV_SKILL(title, n)                                                                                             \
    {                                                                                                                  \
        1, 0, 40, title, SkillText<n>, KnownFirstBy<SkillValue<n>>, KnownFirstDescBy<SkillValue<n>>, SkillValue<n>,    \
            nullptr, 0                                                                                                 \
    }

// Used for the current values at positions 15 to 18 and for the base values at 19 to 22. The
// titles are the same, so on screen only the page's choice of columns tells them apart.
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
    {0, 0, 40, "身分", PostText, ComparePost, ComparePostReverse, StatusValue, nullptr, 0},
    {2, 0, 40, "相性", NumberText<CompatibilityValue>, MissingFirstBy<CompatibilityValue>, nullptr, CompatibilityValue, nullptr, 0},
    QV_REF("血縁", 80, BloodKin),
    {0, 0, 80, "父親", ParentText<false>, KnownFirstBy<ParentValue<false>>, KnownFirstDescBy<ParentValue<false>>, ParentValue<false>, nullptr, 1},
    {0, 0, 80, "母親", ParentText<true>, KnownFirstBy<ParentValue<true>>, KnownFirstDescBy<ParentValue<true>>, ParentValue<true>, nullptr, 1},
    QV_COUNT("配偶", SpouseCountValue),
    QV_REF("配偶者", 100, Spouse<0>),
    QV_REF("配偶者", 100, Spouse<1>),
    QV_REF("配偶者", 100, Spouse<2>),
    {1, 0, 280, "配偶者", AllSpousesText, CompareAllSpouses, CompareAllSpousesReverse, AllSpousesValue, nullptr, 1},
    {0, 0, 80, "義兄", RefName<SwornHead>, ReadingBy<RefReading<SwornHead>>, ReadingReverseBy<RefReading<SwornHead>>, RefValue<SwornHead>, nullptr, 1},
    QV_COUNT("親愛", RelationCount<false>),
    QV_REF("親愛武将", 80, Liked<0>),
    QV_REF("親愛武将", 80, Liked<1>),
    QV_REF("親愛武将", 80, Liked<2>),
    QV_REF("親愛武将", 80, Liked<3>),
    QV_REF("親愛武将", 80, Liked<4>),
    QV_COUNT("嫌悪", RelationCount<true>),
    QV_REF("嫌悪武将", 80, Disliked<0>),
    QV_REF("嫌悪武将", 80, Disliked<1>),
    QV_REF("嫌悪武将", 80, Disliked<2>),
    QV_REF("嫌悪武将", 80, Disliked<3>),
    QV_REF("嫌悪武将", 80, Disliked<4>),
    {0, 0, 60, "口調", ToneText, KnownFirstBy<ToneValue>, nullptr, ToneValue, nullptr, 0},
    {0, 0, 60, "音声", VoiceText, KnownFirstBy<VoiceValue>, nullptr, VoiceValue, nullptr, 0},
    {2, 0, 30, "旗", EmptyColumnText, AllEqual, AllEqual, MinusOne, nullptr, 0},
    {2, 0, 40, "義理", DutyText, KnownFirstBy<DutyValue>, nullptr, DutyValue, nullptr, 0},
    QV_DASH("忠誠", 40, LoyaltyValue),
    QV_DASH("仕官", 40, ServiceYearsValue),
    {0, 0, 80, "軍団", DistrictName, ReadingBy<DistrictReading>, ReadingReverseBy<DistrictReading>, DistrictValue, nullptr, 1},
    {2, 0, 100, "所在", LocationCityText, KnownFirstBy<LocationValue>, nullptr, LocationValue, nullptr, 0},
    {0, 0, 60, "施設", SlotText, CompareSlot, CompareSlotReverse, SlotValue, nullptr, 0},
    QV_SET("行動済", 40, ActedValue, 0),
    {0, 0, 120, "仕官拒否勢力", RefusedForceText, ReadingBy<RefusedForceReading>, ReadingReverseBy<RefusedForceReading>, RefusedForceValue, nullptr, 0},
    {1, 0, 40, "傷病", HealthText, AscendingBy<HealthValue>, nullptr, HealthValue, nullptr, 0},
    {1, 0, 40, "格付", GradeText, KnownFirstBy<GradeValue>, nullptr, GradeValue, nullptr, 0},
    QV_DASH("年齢", 40, AgeValue),
    {2, 0, 40, "名品", NumberText<ItemCountValue>, KnownFirstBy<ItemCountValue>, nullptr, ItemCountValue, nullptr, 0},
    QV_DASH("指揮兵力", 80, CommandTroopsValue),
    {0, 0, 200, "列伝", BiographyText, AscendingBy<PersonId>, nullptr, PersonId, nullptr, 0},
    {0, 0, 80, "勢力", ForceName, ReadingBy<ForceReading>, ReadingReverseBy<ForceReading>, ForceValue, nullptr, 1},
    QV_SET("USER", 40, FlagValue<&CPerson::IsPlayerForceMember>, 0),
    QV_SET("君主", 40, FlagValue<&CPerson::IsRuler>, 1),
    QV_SET("軍団長", 60, FlagValue<&CPerson::IsDistrictCommander>, 0),
    QV_SET("太守", 40, FlagValue<&CPerson::IsCityGovernor>, 0),
    QV_SET("現役", 40, FlagValue<&CPerson::IsServing>, 0),
    QV_SET("在野", 40, FlagValue<&CPerson::IsFree>, 0),
    QV_SET("未登場", 60, FlagValue<&CPerson::IsNotYetAppeared>, 0),
    QV_SET("未発見", 60, FlagValue<&CPerson::IsUndiscovered>, 0),
    QV_SET("捕虜", 40, FlagValue<&CPerson::IsCaptive>, 0),
    QV_SET("死亡", 40, FlagValue<&CPerson::IsDead>, 0),
    QV_FIGURE("４能力", 60, AbilityTotalValue),
    QV_FIGURE("最高能力", 80, MaxAbilityValue),
    QV_MARK(1, "病死", NaturalDeathValue, YesNoText, 40),
    QV_MARK(1, "男性", SexFlagValue<0>, YesNoText, 40),
    QV_MARK(1, "女性", SexFlagValue<1>, YesNoText, 40),
    {2, 0, 70, "見込", ProspectText, KnownFirstBy<ProspectValue>, KnownFirstDescBy<ProspectValue>, ProspectValue, nullptr, 0},
    {2, 0, 40, "顔", NumberText<FaceValue>, MissingFirstBy<FaceValue>, nullptr, FaceValue, nullptr, 0},
    QV_MARK(2, "軍師", StrategistValue, YesNoText, 40),
    QV_MARK(2, "長兄", HeadsSwornValue, YesNoText, 40),
    QV_MARK(2, "義兄弟", InSwornValue, YesNoText, 40),
    QV_MARK(2, "配偶者", HasSpouseValue, YesNoText, 40),
    QV_MARK(2, "勢力", HasForceValue, YesNoText, 40),
    QV_MARK(2, "異民族", SpecialValue, YesNoText, 40),
    QV_MARK(2, "出陣", InArmyValue, YesNoText, 40),
    QV_MARK(2, "一般", SpecialValue, YesNoText, 40),
    {0, 0, 80, "官爵", RankText, KnownFirstBy<RankValue>, KnownFirstDescBy<RankValue>, RankValue, nullptr, 0},
    {0, 0, 100, "国名", ArmyNameText, KnownFirstBy<KingdomValue>, KnownFirstDescBy<KingdomValue>, KingdomValue, nullptr, 1},
    {0, 0, 40, "所属", HomeCityText, KnownFirstBy<HomeCityValue>, KnownFirstDescBy<HomeCityValue>, HomeCityValue, nullptr, 1},
    {0, 0, 40, "待遇", TreatmentText, KnownFirstBy<TreatmentValue>, KnownFirstDescBy<TreatmentValue>, TreatmentValue, nullptr, 0},
    {0, 0, 80, "命令", CommandText, KnownFirstBy<CommandValue>, KnownFirstDescBy<CommandValue>, CommandValue, nullptr, 0},
    {0, 0, 120, "目標", TargetText, KnownFirstBy<TargetKey>, KnownFirstDescBy<TargetKey>, TargetKey, nullptr, 0},
    QV_DASH("期間", 40, MonthsValue),
    QV_MARK(1, "新武将", NewOfficerValue, YesBlankText, 60),
    {2, 0, 80, "実行期間", NumberOrEmptyText<CommandTurnsValue>, KnownFirstBy<CommandTurnsValue>, nullptr, CommandTurnsValue, nullptr, 0},
    {2, 0, 80, "加増俸禄", NumberOrEmptyText<SalaryRaiseValue>, KnownFirstBy<SalaryRaiseValue>, nullptr, SalaryRaiseValue, nullptr, 0},
    QV_MARK(1, "総大将", LeadsArmyValue, YesBlankText, 60),
    {0, 0, 80, "軍勢", ArmyText, KnownFirstBy<ArmyValue>, nullptr, ArmyValue, nullptr, 0},
    {2, 0, 50, "兵力", NumberOrEmptyText<UnitTroopsValue>, KnownFirstBy<UnitTroopsValue>, nullptr, UnitTroopsValue, nullptr, 0},
    {0, 0, 40, "兵科", UnitHeikaText, KnownFirstBy<UnitHeikaValue>, nullptr, UnitHeikaValue, nullptr, 0},
    {0, 0, 80, "義兄弟", NewSwornText, KnownFirstBy<NewSwornValue>, KnownFirstDescBy<NewSwornValue>, NewSwornValue, nullptr, 0},
    {0, 0, 80, "相性武将", CompatibilityRefText, KnownFirstBy<CompatibilityRefValue>, KnownFirstDescBy<CompatibilityRefValue>, CompatibilityRefValue, nullptr, 0},
    QV_MARK(1, "派遣済", MarkValue, YesBlankText, 60),
    {2, 0, 40, "年齢", NumberOrDashText<PlainAgeValue>, KnownFirstBy<PlainAgeValue>, nullptr, PlainAgeValue, nullptr, 0},
    {0, 0, 80, "字", CourtesyOrFull, CompareCourtesyReading, CompareCourtesyReading, PersonId, nullptr, 1},
    {2, 0, 40, "位階", NumberOrEmptyText<RankGradeValue>, KnownFirstBy<RankGradeValue>, nullptr, RankGradeValue, nullptr, 0},
    QV_MARK(1, "編集", EditedValue, YesBlankText, 40),
    QV_SKILL("商才", 0),
    QV_SKILL("耕作", 1),
    QV_SKILL("名士", 2),
    QV_SKILL("兵心", 3),
    QV_SKILL("練兵", 4),
    QV_SKILL("収集", 5),
    QV_SKILL("人脈", 6),
    QV_SKILL("監視", 7),
    QV_SKILL("補修", 8),
    QV_SKILL("弁舌", 9),
    QV_SKILL("豪傑", 10),
    QV_SKILL("一騎", 11),
    QV_SKILL("神速", 12),
    QV_SKILL("水練", 13),
    QV_SKILL("遠射", 14),
    QV_SKILL("攻城", 15),
    QV_SKILL("兵器", 16),
    QV_SKILL("冷静", 17),
    QV_SKILL("軍師", 18),
    QV_SKILL("鬼謀", 19),
    QV_SKILL("予備", 20),
    QV_SKILL("予備", 21),
    QV_SKILL("予備", 22),
    QV_SKILL("予備", 23),
    QV_SKILL("予備", 24),
    QV_SKILL("予備", 25),
    QV_SKILL("予備", 26),
    QV_SKILL("予備", 27),
    QV_SKILL("予備", 28),
    QV_SKILL("予備", 29),
    {1, 0, 50, "VALID", ObjectValidText, SetFirstBy<ObjectValidValue>, nullptr, ObjectValidValue, nullptr, 0},
    {2, 0, 60, "素忠誠", NumberText<RawLoyaltyValue>, KnownFirstBy<RawLoyaltyValue>, KnownFirstDescBy<RawLoyaltyValue>, RawLoyaltyValue, nullptr, 0},
    {2, 0, 40, "番号", NumberText<PersonId>, MissingFirstBy<PersonId>, nullptr, PersonId, nullptr, 0},
    {2, 0, 40, "采配", CommandFigureText, KnownFirstBy<CommandFigureValue>, KnownFirstDescBy<CommandFigureValue>, CommandFigureValue, nullptr, 0},
    {2, 0, 60, "被捕縛", CaptivityText, KnownFirstBy<CapturedAtValue>, nullptr, CapturedAtValue, nullptr, 0},
    {0, 0, 80, "君主", RulerText, CompareNameOrder, CompareNameOrderReverse, RulerValue, nullptr, 1},
    QV_MARK(1, "選択済", MarkValue, YesBlankText, 60),
    {0, 0, -1, "", nullptr, nullptr, nullptr, nullptr, nullptr, 0},
};
// clang-format on
static_assert(sizeof(kPersonColumns) / sizeof(kPersonColumns[0]) == kPersonColumnCount + 1);

#undef QV_ABILITY
#undef QV_REF
#undef QV_COUNT
#undef QV_FIGURE
#undef QV_DASH
#undef QV_SET
#undef QV_MARK
#undef QV_SKILL

// Main pages.
constexpr int kBasicColumns[] = {0, 1, 69, 97, 29, 56, 15, 16, 17, 18, -1};
// The numbers are positions in kPersonColumns and -1 ends the list: 28 is the rank, 67 the troops
// he can command and 63 his health. A row inserted in the middle of the table shifts every later
// number, and the static_assert would not notice, as it only checks the total. Add new rows just
// before the end row.
constexpr int kStateColumns[] = {0, 28, 67, 15, 16, 17, 18, 23, 63, 66, -1};
// 149 is the command figure, which belongs to the tactics and is placed between their name (24)
// and description (25).
constexpr int kTacticsColumns[] = {0, 24, 149, 25, -1};
// Skills 0 to 9. The next list holds 10 to 19. The ten columns titled "予備", 136 to 145, are on
// none of the pages below.
constexpr int kSkill1Columns[] = {0, 116, 117, 118, 119, 120, 121, 122, 123, 124, 125, -1};
constexpr int kSkill2Columns[] = {0, 126, 127, 128, 129, 130, 131, 132, 133, 134, 135, -1};
constexpr int kCommandColumns[] = {0, 60, 99, 100, 101, -1};
// Shows the rank through 95 and not 28. The text is the same, but 95 also has a reverse sort.
constexpr int kPersonalColumns[] = {0, 58, 95, 27, 98, 56, 57, 65, 10, 66, -1};
// 38 puts all spouses in one cell. The separate spouse columns are 35 to 37, of which
// kEditKinAColumns uses the first.
constexpr int kKinColumns[] = {0, 32, 33, 38, 39, -1};
// Officer info, relation, editor and registration pages.
constexpr int kInfoColumns[] = {0, 105, 106, 69, 108, 24, 15, 16, 17, -1};
// Takes the base abilities 19 to 22, so the figures can differ from those on the basic page, which
// uses 15 to 18.
constexpr int kRelationColumns[] = {0, 19, 20, 21, 22, 23, 24, 10, 32, 33, -1};
constexpr int kEditPersonalColumns[] = {0, 1, 4, 9, 12, 13, 10, 53, 26, 55, -1};
constexpr int kEditAbilityColumns[] = {0, 23, 15, 16, 17, 18, -1};
// 109 and 110, the sworn partner and the compatibility officer, have answers made for new
// officers. 41 and 47 show just the first liked and the first disliked officer.
constexpr int kEditKinAColumns[] = {0, 32, 33, 35, 109, 110, 41, 47, -1};
constexpr int kEditBColumns[] = {0, 1, 102, 12, 13, 10, 23, 15, 16, 17, 18, -1};
constexpr int kParentColumns[] = {0, 32, 33, -1};
constexpr int kEditDColumns[] = {0, 1, 4, 9, 12, 13, 10, 15, 16, 17, 18, -1};
constexpr int kRegisterAColumns[] = {0, 69, 97, 23, 15, 16, 17, 18, 65, 11, 10, -1};
// The same columns as kRegisterCColumns plus 115, which marks edited officers.
constexpr int kRegisterBColumns[] = {0, 1, 115, 15, 16, 17, 18, 23, 12, 13, 10, -1};
constexpr int kRegisterCColumns[] = {0, 1, 15, 16, 17, 18, 23, 12, 13, 10, -1};
constexpr int kNameOnlyColumns[] = {0, -1};

// A page whose rows get their colour from GetPersonRowColour. QV_PLAIN leaves that function out
// and is used for the editor and registration pages.
#define QV_PAGE(columns, title)                                                                                        \
    {                                                                                                                  \
        columns, title, GetPersonRowColour                                                                             \
    }
#define QV_PLAIN(columns, title)                                                                                       \
    {                                                                                                                  \
        columns, title, nullptr                                                                                        \
    }
// Ends a page array. Callers receive a bare pointer without a length, so the null column list is
// what tells them where to stop.
#define QV_END                                                                                                         \
    {                                                                                                                  \
        nullptr, "", nullptr                                                                                           \
    }

// s_commandPages repeats these eight pages behind its placeholder. A page added or changed here
// has to be changed there too if the two sets are to stay alike.
const ListColumnPage kMainPages[] = {
    QV_PAGE(kBasicColumns, "基本"),    QV_PAGE(kStateColumns, "状態"),    QV_PAGE(kTacticsColumns, "戦法"),
    QV_PAGE(kSkill1Columns, "特技１"), QV_PAGE(kSkill2Columns, "特技２"), QV_PAGE(kCommandColumns, "命令"),
    QV_PAGE(kPersonalColumns, "個人"), QV_PAGE(kKinColumns, "血縁"),      QV_END,
};

const ListColumnPage kInfoPages[] = {QV_PAGE(kInfoColumns, "関連"), QV_PAGE(kTacticsColumns, "戦法"), QV_END};

const ListColumnPage kRelationPages[] = {
    QV_PAGE(kRelationColumns, "関連"),
    QV_PAGE(kTacticsColumns, "戦法"),
    QV_PAGE(kSkill1Columns, "特技１"),
    QV_PAGE(kSkill2Columns, "特技２"),
    QV_END,
};

// The first page is the placeholder a command dialog overwrites before it opens its list.
ListColumnPage s_commandPages[] = {
    QV_PAGE(kNameOnlyColumns, "関連"), QV_PAGE(kBasicColumns, "基本"),
    QV_PAGE(kStateColumns, "状態"),    QV_PAGE(kTacticsColumns, "戦法"),
    QV_PAGE(kSkill1Columns, "特技１"), QV_PAGE(kSkill2Columns, "特技２"),
    QV_PAGE(kCommandColumns, "命令"),  QV_PAGE(kPersonalColumns, "個人"),
    QV_PAGE(kKinColumns, "血縁"),      QV_END,
};

// Differs from kEditorPagesC only in the last page: sworn, compatibility and liked officers are
// shown here, and just the parents there.
const ListColumnPage kEditorPagesA[] = {
    QV_PLAIN(kEditPersonalColumns, "個人"),
    QV_PLAIN(kEditAbilityColumns, "能力"),
    QV_PLAIN(kTacticsColumns, "戦法"),
    QV_PLAIN(kSkill1Columns, "特技１"),
    QV_PLAIN(kSkill2Columns, "特技２"),
    QV_PLAIN(kEditKinAColumns, "血縁"),
    QV_END,
};

const ListColumnPage kEditorPagesB[] = {
    QV_PLAIN(kEditBColumns, "関連"),    QV_PLAIN(kTacticsColumns, "戦法"), QV_PLAIN(kSkill1Columns, "特技１"),
    QV_PLAIN(kSkill2Columns, "特技２"), QV_PLAIN(kKinColumns, "血縁"),     QV_END,
};

const ListColumnPage kEditorPagesC[] = {
    QV_PLAIN(kEditPersonalColumns, "個人"),
    QV_PLAIN(kEditAbilityColumns, "能力"),
    QV_PLAIN(kTacticsColumns, "戦法"),
    QV_PLAIN(kSkill1Columns, "特技１"),
    QV_PLAIN(kSkill2Columns, "特技２"),
    QV_PLAIN(kParentColumns, "血縁"),
    QV_END,
};

const ListColumnPage kEditorPageD[] = {QV_PLAIN(kEditDColumns, "関連"), QV_END};

// The registration sets differ only in their first page. The other four are written once here, so
// they remain the same for all three sets.
#define QV_REGISTRATION(first)                                                                                         \
    {                                                                                                                  \
        QV_PLAIN(first, "関連"), QV_PLAIN(kTacticsColumns, "戦法"), QV_PLAIN(kSkill1Columns, "特技１"),                \
            QV_PLAIN(kSkill2Columns, "特技２"), QV_PLAIN(kKinColumns, "血縁"), QV_END,                                 \
    }

const ListColumnPage kRegistrationPagesA[] = QV_REGISTRATION(kRegisterAColumns);
const ListColumnPage kRegistrationPagesB[] = QV_REGISTRATION(kRegisterBColumns);
const ListColumnPage kRegistrationPagesC[] = QV_REGISTRATION(kRegisterCColumns);

// The lists up to kSpare29 are reached by number through GetPersonSparePage, so their order in
// kSparePages is part of the interface. Moving one would give a dialog the wrong columns. This one
// holds the same columns as kInfoColumns.
constexpr int kSpare0[] = {0, 105, 106, 69, 108, 24, 15, 16, 17, -1};
// Puts politics (18) and skills 0 and 2 (116 and 118) right behind the name, followed by the
// current command (99) and the remaining abilities. Many of the lists below are built in the same
// way around another ability or skill.
constexpr int kSpare1[] = {0, 18, 116, 118, 99, 15, 16, 17, 29, -1};
constexpr int kSpare2[] = {0, 18, 117, 118, 99, 15, 16, 17, 29, -1};
constexpr int kSpare3[] = {0, 15, 120, 119, 99, 16, 17, 18, 29, -1};
constexpr int kSpare4[] = {0, 17, 99, 15, 16, 18, 29, -1};
constexpr int kSpare5[] = {0, 17, 134, 135, 99, 15, 16, 18, 29, -1};
constexpr int kSpare6[] = {0, 15, 99, 16, 17, 18, 29, -1};
constexpr int kSpare7[] = {0, 16, 99, 15, 17, 18, 29, -1};
// The same columns as kSpare4 under a number of its own. A change to one does not reach the other.
constexpr int kSpare8[] = {0, 17, 99, 15, 16, 18, 29, -1};
constexpr int kSpare9[] = {0, 18, 99, 15, 16, 17, 29, -1};
constexpr int kSpare10[] = {0, 17, 121, 122, 99, 15, 16, 18, 29, -1};
// 85 is the recruitment prospect, which shows "－" until a recruiting officer has been set. 111 is
// the mark titled "派遣済".
constexpr int kSpare11[] = {0, 85, 111, 56, 97, 69, 15, 16, 17, 18, 29, -1};
constexpr int kSpare12[] = {0, 16, 124, 123, 99, 15, 17, 18, 29, -1};
// 152 reads the same mark as 111 but carries the title "選択済".
constexpr int kSpare13[] = {0, 17, 152, 99, 15, 16, 18, 29, -1};
constexpr int kSpare14[] = {0, 67, 15, 16, 17, 18, 99, 29, -1};
constexpr int kSpare15[] = {0, 67, 15, 16, 17, 23, 24, 99, 29, -1};
constexpr int kSpare16[] = {0, 29, 15, 16, 17, 18, 99, -1};
// 103 stays empty unless a target city is set for the command, so this page suits only lists
// opened with one.
constexpr int kSpare17[] = {0, 103, 97, 15, 16, 17, 18, 99, 58, 29, -1};
constexpr int kSpare18[] = {0, 18, 125, 29, 15, 16, 17, 99, -1};
// 104 is the possible raise, placed next to the present salary in 27. kSpare20 is the same page
// without it.
constexpr int kSpare19[] = {0, 98, 56, 104, 27, 15, 16, 17, 18, 58, -1};
constexpr int kSpare20[] = {0, 98, 56, 27, 15, 16, 17, 18, 58, -1};
constexpr int kSpare21[] = {0, 66, 15, 16, 17, 18, 56, 29, -1};
constexpr int kSpare22[] = {0, 80, 15, 16, 17, 18, 67, 56, 29, 28, 114, -1};
constexpr int kSpare23[] = {0, 80, 15, 16, 17, 18, 67, 56, 29, 28, 114, -1};
constexpr int kSpare24[] = {0, 69, 15, 16, 17, 18, 56, -1};
constexpr int kSpare25[] = {0, 80, 15, 16, 17, 18, 27, 98, 56, 97, 99, -1};
constexpr int kSpare26[] = {0, 15, 16, 17, 18, 65, -1};
constexpr int kSpare27[] = {0, 19, 20, 21, 22, 23, 24, 10, 32, 33, -1};
constexpr int kSpare28[] = {0, 29, 56, 15, 16, 17, 18, 23, 24, 60, 99, -1};
constexpr int kSpare29[] = {0, 80, 15, 16, 17, 18, -1};

// Single pages, no terminator: a dialog copies one over the command pages' first page.
const ListColumnPage kSparePages[kPersonSparePageCount] = {
    QV_PAGE(kSpare0, "関連"),  QV_PAGE(kSpare1, "関連"),  QV_PAGE(kSpare2, "関連"),  QV_PAGE(kSpare3, "関連"),
    QV_PAGE(kSpare4, "関連"),  QV_PAGE(kSpare5, "関連"),  QV_PAGE(kSpare6, "関連"),  QV_PAGE(kSpare7, "関連"),
    QV_PAGE(kSpare8, "関連"),  QV_PAGE(kSpare9, "関連"),  QV_PAGE(kSpare10, "関連"), QV_PAGE(kSpare11, "関連"),
    QV_PAGE(kSpare12, "関連"), QV_PAGE(kSpare13, "関連"), QV_PAGE(kSpare14, "関連"), QV_PAGE(kSpare15, "関連"),
    QV_PAGE(kSpare16, "関連"), QV_PAGE(kSpare17, "関連"), QV_PAGE(kSpare18, "関連"), QV_PAGE(kSpare19, "関連"),
    QV_PAGE(kSpare20, "関連"), QV_PAGE(kSpare21, "関連"), QV_PAGE(kSpare22, "関連"), QV_PAGE(kSpare23, "関連"),
    QV_PAGE(kSpare24, "関連"), QV_PAGE(kSpare25, "関連"), QV_PAGE(kSpare26, "関連"), QV_PAGE(kSpare27, "関連"),
    QV_PAGE(kSpare28, "関連"), QV_PAGE(kSpare29, "関連"),
};

#undef QV_PAGE
#undef QV_PLAIN
#undef QV_END
#undef QV_REGISTRATION

} // namespace

// Column must lie between 0 and kPersonColumnCount. The highest value gives the end row, which has
// width -1 and no functions, so its function pointers must not be called.
const ListColumnDef* GetPersonColumn(int column)
{
    return &kPersonColumns[column];
}

int GetPersonResearchTarget(const CPerson* person)
{
    const PersonTask task = GetPersonTask(person);
    // Only a research command yields kind 5. Everything else, a null officer included, gives -1,
    // while 0 can be a real technology.
    return task.kind == 5 ? task.target : -1;
}

const ListColumnPage* GetPersonPages(PersonPageSet set)
{
    // Without a default case the compiler can point out a set that was added but not handled. The
    // return at the end covers values outside the enum and falls back to the main pages.
    switch (set) {
    case PersonPageSet::kMain:
        return kMainPages;
    case PersonPageSet::kInfo:
        return kInfoPages;
    case PersonPageSet::kRelation:
        return kRelationPages;
    case PersonPageSet::kCommand:
        return s_commandPages;
    case PersonPageSet::kEditorA:
        return kEditorPagesA;
    case PersonPageSet::kEditorB:
        return kEditorPagesB;
    case PersonPageSet::kEditorC:
        return kEditorPagesC;
    case PersonPageSet::kEditorD:
        return kEditorPageD;
    case PersonPageSet::kRegistrationA:
        return kRegistrationPagesA;
    case PersonPageSet::kRegistrationB:
        return kRegistrationPagesB;
    case PersonPageSet::kRegistrationC:
        return kRegistrationPagesC;
    }
    return kMainPages;
}

// Returns the main pages and not kInfoPages, which are reached through PersonPageSet::kInfo.
const ListColumnPage* GetPersonInfoPages()
{
    return kMainPages;
}

const ListColumnPage* GetPersonSparePage(int index)
{
    // Points to one single page with no end marker of its own, so it must not be walked like the
    // other sets. A number out of range gives null, and passing that to SetPersonCommandPage
    // brings the placeholder back.
    return index >= 0 && index < kPersonSparePageCount ? &kSparePages[index] : nullptr;
}

const ListColumnPage* SetPersonCommandPage(const ListColumnPage* page)
{
    // Copies the page but not the column list it points to, so that list has to live as long as
    // the page is in use. The array is shared: a pointer obtained earlier through
    // PersonPageSet::kCommand sees the new page too, so set it before opening the list. Null
    // restores the name-only page, which clears what an earlier dialog left behind.
    s_commandPages[0] = page != nullptr ? *page : ListColumnPage{kNameOnlyColumns, "関連", GetPersonRowColour};
    return s_commandPages;
}
