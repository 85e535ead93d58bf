/*
 * Supplies the column table and the page sets for lists of forces. Each column joins a text
 * function, a comparison and a value function over the row's force, many of them generated from
 * small getters by Figure and SumCorps. A value of -1 stands for missing data and usually shows as
 * blank. Relation columns also depend on outside context: the diplomacy force, its origin city or
 * the player's force, read afresh at each call. GetForceArmyName and GetForceHisakuText are public
 * but also fill cells of this table.
 */
#include "info/force_columns.h"

#include <algorithm>

#include "info/column_rules.h"
#include "info/corps_columns.h"
#include "info/list_context.h"
#include "platform/ring_string_buffer.h"
#include "world/action_unit.h"
#include "world/city.h"
#include "world/district.h"
#include "world/force.h"
#include "world/game_data.h"
#include "world/person.h"
#include "world/person_tables.h"
#include "world/reference_tables.h"
#include "world/rules/city_distance.h"
#include "world/rules/items_growth.h"
#include "world/rules/person_status.h"
#include "world/rules/succession.h"
#include "world/table_counts.h"

namespace {

// SlotHisaku, HisakuSum and HisakuListText are written out for slots 0 to 2, so a change here has
// to be repeated there and in the columns.
constexpr int kHisakuSlots = 3;

// The cast trusts that the row object is a CForce. Null stays null, which is why the functions
// below test F(o) first.
const CForce* F(const void* object)
{
    return static_cast<const CForce*>(object);
}

// Wraps a getter on a force as a column function. The null check sits here, so the getters used
// with it can take a reference; a null row gives -1.
template <int (*Get)(const CForce&)> int Figure(const void* o)
{
    return F(o) != nullptr ? Get(*F(o)) : -1;
}

// Sums a corps figure over the force's corps.
template <int (*Get)(const CDistrict&)> int SumCorps(const CForce& f)
{
    // Empty entries add nothing: corps of 3000, null and 4500 give 7500. A force without corps
    // gives 0, not the -1 of a missing force.
    int count = 0;
    CDistrict* const* corps = f.GetDistricts(&count);
    int total = 0;
    for (int i = 0; i < count; ++i) {
        total += corps[i] != nullptr ? Get(*corps[i]) : 0;
    }
    return total;
}

// The force the relation columns look from: the diplomacy dialog's, else the player's.
const CForce* ReferenceForce()
{
    // The result can still be null when there is no player force either, so every caller checks
    // it.
    const CForce* f = GetForce(GetDiplomacyForce());
    return f != nullptr ? f : GetPlayerForce();
}

// ---- names

int ForceIndex(const void* o)
{
    return F(o) != nullptr ? F(o)->GetIndex() : -1;
}

// An id that leads to no person record is reported as -1, the same as a missing force.
int RulerId(const void* o)
{
    return F(o) != nullptr && GetPerson(F(o)->GetRulerId()) != nullptr ? F(o)->GetRulerId() : -1;
}

const char* RulerName(const void* o)
{
    return F(o) != nullptr ? F(o)->GetRulerFullName() : "";
}

// Null marks a missing reading for the ReadingBy comparisons. RulerReadingText gives the same
// reading with empty text instead, for use in a cell.
const char* RulerReading(const void* o)
{
    return F(o) != nullptr ? F(o)->GetRulerNameReading() : nullptr;
}

const char* RulerReadingText(const void* o)
{
    return F(o) != nullptr ? F(o)->GetRulerNameReading() : "";
}

// ---- figures

int DistrictCount(const CForce& f)
{
    // The list itself is not needed; the call is made for the count it writes.
    int count = 0;
    f.GetDistricts(&count);
    return count;
}
int CorpsTroops(const CDistrict& d)
{
    return d.GetTotalTroops(true);
}
int CorpsWounded(const CDistrict& d)
{
    return d.GetWounded();
}
// Kind 0 is gold and kind 1 is food in the corps' income and expense figures.
int CorpsGoldIncome(const CDistrict& d)
{
    return d.GetIncome(0);
}
int CorpsGoldExpense(const CDistrict& d)
{
    return d.GetExpense(0);
}
int CorpsExpectedGold(const CDistrict& d)
{
    return GetDistrictExpectedGold(&d);
}
int CorpsFoodIncome(const CDistrict& d)
{
    return d.GetIncome(1);
}
int CorpsExpectedFood(const CDistrict& d)
{
    return GetDistrictExpectedFood(&d);
}
int CorpsRams(const CDistrict& d)
{
    return d.GetRams();
}
int CorpsCatapults(const CDistrict& d)
{
    return d.GetCatapults();
}
int Gold(const CForce& f)
{
    return f.GetGold();
}
int GoldBalance(const CForce& f)
{
    return f.GetGoldBalance();
}
int Food(const CForce& f)
{
    return f.GetFood();
}
int Active(const CForce& f)
{
    return f.CountActiveOfficers();
}
int Captives(const CForce& f)
{
    return f.CountCaptives();
}
int FreePersons(const CForce& f)
{
    return f.CountFreePersons();
}
int Undiscovered(const CForce& f)
{
    return f.CountUndiscovered();
}
int Cities(const CForce& f)
{
    return f.CountCities();
}
// This column takes the base figure, while Fame takes GetFame; the two are separate columns and
// can differ.
int Trust(const CForce& f)
{
    return f.GetFameBase();
}
int Colour(const CForce& f)
{
    return f.GetColorIndex();
}
int Fame(const CForce& f)
{
    return f.GetFame();
}
int TotalTroops(const CForce& f)
{
    return f.GetTotalTroops();
}
int IsPlayer(const CForce& f)
{
    return f.IsPlayer() ? 1 : 0;
}
int DiplomacyUnlock(const CForce& f)
{
    return f.GetRefusalMonths(); // the AI goal's diplomacy-unlock value shares the field
}
int Coalition(const CForce& f)
{
    return f.IsCoalitionMember() ? 1 : 0;
}
// The target is a single index kept for the whole game, so at most the force with that index is
// marked.
int CoalitionTarget(const CForce& f)
{
    return GetGameData()->GetCoalitionTarget() == f.GetIndex() ? 1 : 0;
}
int ProposalMade(const CForce& f)
{
    return f.IsActiveHisakuFlag() ? 1 : 0;
}
int Strengthened(const CForce& f)
{
    return f.IsHisakuStrengthened() ? 1 : 0;
}
int HisakuCount(const CForce& f)
{
    return f.CountHisaku();
}
// No result is kept, so each call walks the whole item table. Items that are not valid are left
// out even if their owner matches.
int OwnedItems(const CForce& f)
{
    int n = 0;
    for (int i = 0; i < kItemCount; ++i) {
        const CItem* item = GetItem(i);
        n += item != nullptr && item->IsValid() && item->IsOwnedByForce(f.GetIndex()) ? 1 : 0;
    }
    return n;
}

// ---- relations with the reference force (columns 19-21, 27)

// -1 (empty) without reference and for the reference itself; 0 for an impression out of range.
int Impression(const void* o)
{
    const CForce* ref = ReferenceForce();
    if (F(o) == nullptr || ref == nullptr || ref == F(o)) {
        return -1;
    }
    // A negative impression is raised to 0 so that it cannot be taken for the -1 that means empty.
    return std::max(F(o)->GetImpression(ref->GetIndex()), 0);
}

int AllianceMonths(const void* o)
{
    const CForce* ref = ReferenceForce();
    return F(o) != nullptr && ref != nullptr ? F(o)->GetAllianceMonths(ref->GetIndex()) : -1;
}

int CeasefireMonths(const void* o)
{
    const CForce* ref = ReferenceForce();
    return F(o) != nullptr && ref != nullptr ? F(o)->GetCeasefireMonths(ref->GetIndex()) : -1;
}

// 1 請負中: the reference force's request comes from this one; 2 依頼中: this force's request comes
// from the reference; 3 both; -1 neither.
int RequestState(const void* o)
{
    const CForce* ref = ReferenceForce();
    if (F(o) == nullptr || ref == nullptr) {
        return -1;
    }
    // Each direction counts only while its months are above 0; an addressee left over from an
    // ended request is ignored. If only the reference force's request names this one the state is
    // 1, if only the opposite holds it is 2, and 1 | 2 gives 3.
    const bool taken = ref->GetRequestMonths() > 0 && ref->GetRequestAddressee() == F(o)->GetIndex();
    const bool asked = F(o)->GetRequestMonths() > 0 && F(o)->GetRequestAddressee() == ref->GetIndex();
    const int state = (taken ? 1 : 0) | (asked ? 2 : 0);
    // No request becomes -1 rather than 0, so the column treats the row as having no value.
    return state != 0 ? state : -1;
}

const char* RequestStateText(const void* o)
{
    switch (RequestState(o)) {
    case 1:
        return "請負中";
    case 2:
        return "依頼中";
    case 3:
        return "相互";
    default:
        return "";
    }
}

// ---- the current request made to this force

const CForce* Requester(const void* o)
{
    // The months are checked before the addressee is read, so an ended request has no requester. A
    // force record that is no longer valid also counts as none. The requester's index, name and
    // reading and the request's city all depend on this answer.
    if (F(o) == nullptr || F(o)->GetRequestMonths() <= 0) {
        return nullptr;
    }
    const CForce* f = GetForce(F(o)->GetRequestAddressee());
    return f != nullptr && f->IsValid() ? f : nullptr;
}

int RequesterIndex(const void* o)
{
    return Requester(o) != nullptr ? Requester(o)->GetIndex() : -1;
}

const char* RequesterName(const void* o)
{
    return Requester(o) != nullptr ? Requester(o)->GetRulerFullName() : "";
}

const char* RequesterReading(const void* o)
{
    return Requester(o) != nullptr ? Requester(o)->GetRulerNameReading() : nullptr;
}

const CCity* RequestCity(const void* o)
{
    // The target is looked up only once a valid requester is known, so the city columns go blank
    // together with the requester columns.
    return Requester(o) != nullptr ? GetCity(F(o)->GetRequestTarget()) : nullptr;
}

int RequestCityIndex(const void* o)
{
    return RequestCity(o) != nullptr ? RequestCity(o)->GetIndex() : -1;
}

const char* RequestCityName(const void* o)
{
    return RequestCity(o) != nullptr ? RequestCity(o)->GetName() : "";
}

const char* RequestCityReading(const void* o)
{
    return RequestCity(o) != nullptr ? RequestCity(o)->GetNameReading() : nullptr;
}

int RequestMonths(const void* o)
{
    // Depends on the months alone, not on a valid requester. Zero is turned into -1 to leave the
    // cell blank.
    return F(o) != nullptr && F(o)->GetRequestMonths() > 0 ? F(o)->GetRequestMonths() : -1;
}

// ---- the AI goal

int GoalKind(const void* o)
{
    return F(o) != nullptr ? F(o)->GetTargetMode() : -1;
}

const char* GoalText(const void* o)
{
    const int kind = GoalKind(o);
    // Only kinds 0 to 2 have a text. Any other kind shows blank, yet still sorts by its number
    // through GoalKind.
    return kind >= 0 && kind <= 2 ? GetVictoryConditionText(kind) : "";
}

const CForce* GoalForce(const void* o)
{
    // The linked id is looked up as a force whatever the goal kind is; an id without a valid force
    // leaves the goal force columns empty.
    const CForce* f = F(o) != nullptr ? GetForce(F(o)->GetEventLinkedId()) : nullptr;
    return f != nullptr && f->IsValid() ? f : nullptr;
}

int GoalForceIndex(const void* o)
{
    return GoalForce(o) != nullptr ? GoalForce(o)->GetIndex() : -1;
}

const char* GoalForceName(const void* o)
{
    return GoalForce(o) != nullptr ? GoalForce(o)->GetRulerFullName() : "";
}

const char* GoalForceReading(const void* o)
{
    return GoalForce(o) != nullptr ? GoalForce(o)->GetRulerNameReading() : nullptr;
}

// ---- research, misdeeds

const char* ResearchText(const void* o)
{
    const int t = F(o) != nullptr ? F(o)->GetResearchTarget() : -1;
    const CTechnology* technology = t >= 0 ? GetTechnologyTable()->GetTechnology(t) : nullptr;
    // With no research under way this passes a null record, so GetRecordName has to accept one.
    return GetRecordName(technology);
}

const char* ResearchMonthsText(const void* o)
{
    return F(o) != nullptr ? FormatMonthsText(0) : "";
}

int MisdeedMonths(const void* o)
{
    return F(o) != nullptr ? F(o)->GetFurtherMonths() : -1;
}

// "%dカ月" while above 0, else nothing.
template <ColumnValue Value> const char* MonthsText(const void* o)
{
    const int months = Value(o);
    return months > 0 ? FormatMonthsText(months) : "";
}

// ---- kingdom

const CKingdom* KingdomOf(const void* o)
{
    // Null means that the force has no kingdom, and the callers choose what to show then:
    // KingdomName leaves the cell blank, KingdomOrRuler shows the ruler, and ArmyName uses the
    // ruler's name with the army suffix. All of these columns sort by KingdomId.
    return F(o) != nullptr ? GetKingdomTable()->GetKingdom(F(o)->GetKingdomIndex()) : nullptr;
}

int KingdomId(const void* o)
{
    return KingdomOf(o) != nullptr ? KingdomOf(o)->GetIndex() : -1;
}

const char* ArmyName(const void* o)
{
    return GetForceArmyName(F(o));
}

const char* KingdomName(const void* o)
{
    return KingdomOf(o) != nullptr ? KingdomOf(o)->GetName() : "";
}

const char* KingdomOrRuler(const void* o)
{
    return KingdomOf(o) != nullptr ? KingdomOf(o)->GetName() : RulerName(o);
}

// ---- secret strategies

const CHisaku* Hisaku(int id)
{
    // A negative id is an empty slot and never reaches the table.
    return id >= 0 ? GetHisakuTable()->GetHisaku(id) : nullptr;
}

// Turns an id without a record into -1, so the functions built on it can take any value from 0 up
// as a real strategy.
int HisakuId(int id)
{
    return Hisaku(id) != nullptr ? id : -1;
}

int ActiveHisaku(const void* o)
{
    return F(o) != nullptr ? HisakuId(F(o)->GetActiveHisaku()) : -1;
}

const char* ActiveHisakuText(const void* o)
{
    return GetRecordName(Hisaku(ActiveHisaku(o)));
}

int ActiveHisakuMonths(const void* o)
{
    // F(o) needs no check of its own here, because ActiveHisaku returns -1 for a null force.
    return ActiveHisaku(o) >= 0 ? F(o)->GetActiveHisakuMonths() : -1;
}

template <int Slot> int SlotHisaku(const void* o)
{
    return F(o) != nullptr ? HisakuId(F(o)->GetHisakuSlot(Slot)) : -1;
}

template <int Slot> const char* SlotHisakuText(const void* o)
{
    return GetRecordName(Hisaku(SlotHisaku<Slot>(o)));
}

// The three slot ids summed, -1 for each free slot.
int HisakuSum(const void* o)
{
    if (F(o) == nullptr) {
        return -1;
    }
    // Ids 4 and 7 with one free slot give 4 + 7 - 1 = 10, and three free slots give -3. The list
    // column uses this as its value only; its order comes from CompareHisakuList.
    return SlotHisaku<0>(o) + SlotHisaku<1>(o) + SlotHisaku<2>(o);
}

const char* HisakuListText(const void* o)
{
    if (F(o) == nullptr) {
        return "";
    }
    // The texts are fetched by row, not by slot, so filled slots close up to the front. With only
    // slots 1 and 2 filled, their names come first and the gap falls at the end.
    return FormatScratchString(GetScratchRing(), "%s %s %s", GetForceHisakuText(F(o), 0), GetForceHisakuText(F(o), 1),
                               GetForceHisakuText(F(o), 2));
}

// More strategies first, then the slot-1 strategy; the other direction has fewer first.
int CompareHisakuList(const void* a, const void* b)
{
    // Counts of 3 and 1 give 1 - 3 = -2, so the row with three comes first. A null force counts as
    // -1 and falls behind a force with no strategy at all.
    const int s = Figure<HisakuCount>(RowObject(a));
    const int r = Figure<HisakuCount>(RowObject(b));
    if (s != r) {
        return r - s;
    }
    return CompareKnownFirst(SlotHisaku<0>(RowObject(a)), SlotHisaku<0>(RowObject(b)));
}

int CompareHisakuListReverse(const void* a, const void* b)
{
    const int s = Figure<HisakuCount>(RowObject(a));
    const int r = Figure<HisakuCount>(RowObject(b));
    if (s != r) {
        return s - r;
    }
    // Equal counts go to a comparison of their own rather than to the negated result of
    // CompareHisakuList, so the two directions need not mirror each other for free slots.
    return CompareKnownFirstDesc(SlotHisaku<0>(RowObject(a)), SlotHisaku<0>(RowObject(b)));
}

int DevelopingHisaku(const void* o)
{
    return F(o) != nullptr ? HisakuId(F(o)->GetDevelopingHisaku()) : -1;
}

const char* DevelopingHisakuText(const void* o)
{
    return GetRecordName(Hisaku(DevelopingHisaku(o)));
}

// The remaining time is not held by the force but by the action unit it links to. Without such a
// unit the result is -1 and the cell is blank.
int DevelopmentMonths(const void* o)
{
    const CActionUnit* unit = F(o) != nullptr ? GetActionUnit(F(o)->GetDevelopmentLink()) : nullptr;
    return unit != nullptr ? unit->GetMonthsRemaining() : -1;
}

// ---- ruler's rank, the emperor

const CRank* RulerRank(const void* o)
{
    const CPerson* ruler = F(o) != nullptr ? GetPerson(F(o)->GetRulerId()) : nullptr;
    // A ruler with a negative rank index holds no rank and is treated like a missing ruler. The id
    // and text functions both go through here, so they agree on who has a rank.
    return ruler != nullptr && ruler->GetRankIndex() >= 0 ? GetRank(ruler->GetRankIndex()) : nullptr;
}

int RulerRankId(const void* o)
{
    return RulerRank(o) != nullptr ? RulerRank(o)->GetId() : -1;
}

const char* RulerRankText(const void* o)
{
    return RulerRank(o) != nullptr ? RulerRank(o)->GetName() : "";
}

// Three answers are possible: -1 when there is no force or the emperor is in no city, 0 when
// another force holds his city, and 1 when this force does. Only 1 shows his name, but the column
// sorts on all three.
int EmperorHere(const void* o)
{
    const int city = GetEmperorCityIndex();
    if (F(o) == nullptr || city < 0) {
        return -1;
    }
    return GetCity(city)->GetForceIndex() == F(o)->GetIndex() ? 1 : 0;
}

const char* EmperorText(const void* o)
{
    if (EmperorHere(o) != 1) {
        return "";
    }
    const CPerson* emperor = GetPerson(GetGameData()->GetEmperorId());
    return emperor != nullptr ? emperor->GetFullName() : "";
}

// ---- relation with the player's force

int PlayerRelationMonths(const void* o)
{
    const CForce* player = GetPlayerForce();
    if (F(o) == nullptr || player == nullptr) {
        return -1;
    }
    // An alliance takes precedence over a ceasefire. Alliance 0 and ceasefire 6 give 6; with both
    // at 0 the result is -1, no relation.
    const int alliance = F(o)->GetAllianceMonths(player->GetIndex());
    if (alliance > 0) {
        return alliance;
    }
    const int ceasefire = F(o)->GetCeasefireMonths(player->GetIndex());
    return ceasefire > 0 ? ceasefire : -1;
}

const char* PlayerRelationText(const void* o)
{
    const CForce* player = GetPlayerForce();
    // This test also covers a missing player or row force, since both give -1. It has to stay
    // ahead of the last line, which uses both pointers unchecked.
    if (PlayerRelationMonths(o) < 0) {
        return "";
    }
    return F(o)->GetAllianceMonths(player->GetIndex()) > 0 ? "同盟" : "停戦";
}

// ---- the diplomacy dialog's figures

int EnvoyTurns(const void* o)
{
    const CPerson* ruler = F(o) != nullptr ? GetPerson(F(o)->GetRulerId()) : nullptr;
    const int origin = GetDiplomacyOriginCity();
    // The journey is measured from the city where the ruler is now. A ruler who is in no city, or
    // an origin that is not set, leaves no distance to work out.
    if (ruler == nullptr || GetCity(origin) == nullptr || ruler->GetCityIndex() < 0) {
        return -1;
    }
    return GetCommandTurnsByDistance(ruler->GetCityIndex(), origin);
}

int Compatibility(const void* o)
{
    // Takes the diplomacy force directly, without ReferenceForce's fallback to the player, so
    // outside a diplomacy context the column stays empty. Both rulers must exist because the class
    // is worked out between the two persons.
    const CForce* ref = GetForce(GetDiplomacyForce());
    if (F(o) == nullptr || ref == nullptr || GetPerson(F(o)->GetRulerId()) == nullptr ||
        GetPerson(ref->GetRulerId()) == nullptr) {
        return -1;
    }
    return GetCompatibilityClass(F(o)->GetRulerId(), ref->GetRulerId());
}

const char* CompatibilityText(const void* o)
{
    const int c = Compatibility(o);
    return c < 0 ? "" : GetCompatibilityText(c);
}

// Officers of the diplomacy force held captive in this force's cities.
int HeldCaptives(const void* o)
{
    const CForce* ref = GetForce(GetDiplomacyForce());
    if (F(o) == nullptr || ref == nullptr) {
        return -1;
    }
    // Goes through every city this force holds and counts the captives who belong to the diplomacy
    // force. If two such cities hold three captives and two of those are its officers, the result
    // is 2. None found gives 0, which is distinct from the -1 without a diplomacy force. Captives
    // outside the city lists are not counted.
    int n = 0;
    for (int c = 0; c < kCityCount; ++c) {
        const CCity* city = GetCity(c);
        if (city == nullptr || city->GetForceIndex() != F(o)->GetIndex()) {
            continue;
        }
        CPerson* const* captives = city->GetPersonList(kCityListCaptive);
        for (int i = 0; i < city->GetPersonCount(kCityListCaptive); ++i) {
            n += captives[i] != nullptr && captives[i]->GetForceIndex() == ref->GetIndex() ? 1 : 0;
        }
    }
    return n;
}

// A numeric column from one CForce getter. Text, order and value all come from the same
// Figure<get>, so the number shown is the one sorted on. The rule argument names the comparison
// template.
#define QV_FIGURE(title, width, get, rule, first)                                                                      \
    {                                                                                                                  \
        2, 0, width, title, NumberText<Figure<get>>, rule<Figure<get>>, nullptr, Figure<get>, nullptr, first           \
    }
// A yes or no column. The getter must return 1 or 0, and text is itself a template that takes the
// value function.
#define QV_MARK(title, al, width, get, text, first)                                                                    \
    {                                                                                                                  \
        al, 0, width, title, text<Figure<get>>, SetFirstBy<Figure<get>>, nullptr, Figure<get>, nullptr, first          \
    }
// A name column that sorts by reading in both directions, while value supplies only the index. The
// reading function may return null for a row that has no name.
#define QV_NAME(title, width, text, value, reading, first)                                                             \
    {                                                                                                                  \
        0, 0, width, title, text, ReadingBy<reading>, ReadingReverseBy<reading>, value, nullptr, first                 \
    }
// For columns whose text differs from what they sort by: the cell may show a word while value
// decides the order in both directions. A missing row must give -1 in value.
#define QV_KNOWN(title, al, width, text, value, first)                                                                 \
    {                                                                                                                  \
        al, 0, width, title, text, KnownFirstBy<value>, KnownFirstDescBy<value>, value, nullptr, first                 \
    }

// clang-format off
const ListColumnDef kForceColumns[] = {
    {0, 0, 80, "勢力", RulerName, ReadingBy<RulerReading>, nullptr, ForceIndex, nullptr, 1},
    {0, 0, 80, "君主", RulerName, ReadingBy<RulerReading>, nullptr, RulerId, nullptr, 1},
    QV_FIGURE("軍団", 40, DistrictCount, KnownFirstBy, 1),
    QV_FIGURE("兵力", 70, SumCorps<CorpsTroops>, KnownFirstBy, 0),
    QV_FIGURE("傷兵", 70, SumCorps<CorpsWounded>, KnownFirstBy, 0),
    QV_FIGURE("金", 80, Gold, KnownFirstBy, 0),
    QV_FIGURE("金収入", 80, SumCorps<CorpsGoldIncome>, KnownFirstBy, 0),
    QV_FIGURE("金支出", 80, SumCorps<CorpsGoldExpense>, KnownFirstBy, 0),
    QV_FIGURE("金収支", 80, GoldBalance, AscendingBy, 0),
    QV_FIGURE("予想金", 80, SumCorps<CorpsExpectedGold>, KnownFirstBy, 0),
    QV_FIGURE("兵糧", 80, Food, KnownFirstBy, 0),
    QV_FIGURE("兵糧収入", 80, SumCorps<CorpsFoodIncome>, KnownFirstBy, 0),
    QV_FIGURE("予想兵糧", 80, SumCorps<CorpsExpectedFood>, KnownFirstBy, 0),
    QV_FIGURE("現役", 40, Active, KnownFirstBy, 0),
    QV_FIGURE("捕虜", 40, Captives, KnownFirstBy, 0),
    QV_FIGURE("在野", 40, FreePersons, KnownFirstBy, 0),
    QV_FIGURE("未発見", 40, Undiscovered, KnownFirstBy, 0),
    QV_FIGURE("都市", 40, Cities, KnownFirstBy, 0),
    QV_FIGURE("信用", 40, Trust, MissingFirstBy, 0),
    QV_KNOWN("心証", 2, 40, NumberOrEmptyText<Impression>, Impression, 0),
    {2, 0, 40, "同盟期間", NumberOrEmptyText<AllianceMonths>, KnownFirstBy<AllianceMonths>, nullptr, AllianceMonths,
     nullptr, 0},
    {2, 0, 40, "停戦期間", NumberOrEmptyText<CeasefireMonths>, KnownFirstBy<CeasefireMonths>, nullptr, CeasefireMonths,
     nullptr, 0},
    QV_NAME("要請勢力", 80, RequesterName, RequesterIndex, RequesterReading, 1),
    QV_NAME("要請目標", 80, RequestCityName, RequestCityIndex, RequestCityReading, 1),
    QV_NAME("援軍攻撃目標", 80, RequestCityName, RequestCityIndex, RequestCityReading, 1),
    {0, 0, 80, "援軍防衛目標", EmptyColumnText, AlwaysSecondFirst, AlwaysSecondFirst, ZeroColumnValue, nullptr, 1},
    QV_KNOWN("要請期間", 2, 80, NumberOrEmptyText<RequestMonths>, RequestMonths, 0),
    {0, 0, 60, "要請", RequestStateText, KnownFirstBy<RequestState>, nullptr, RequestState, nullptr, 0},
    {1, 0, 40, "要請", EmptyColumnText, AllEqual, nullptr, ZeroColumnValue, nullptr, 0},
    {0, 0, 80, "目標", GoalText, KnownFirstBy<GoalKind>, nullptr, GoalKind, nullptr, 0},
    QV_NAME("目標勢力", 100, GoalForceName, GoalForceIndex, GoalForceReading, 1),
    {0, 0, 80, "目標都市", EmptyColumnText, AlwaysSecondFirst, AlwaysSecondFirst, NoColumnValue, nullptr, 1},
    QV_MARK("ユーザー", 1, 80, IsPlayer, YesNoText, 0),
    QV_FIGURE("外交解禁", 80, DiplomacyUnlock, KnownFirstBy, 1),
    {0, 0, 120, "研究技法", ResearchText, AllEqual, nullptr, NoColumnValue, nullptr, 1},
    {2, 0, 40, "研究残日", ResearchMonthsText, AllEqual, nullptr, ZeroColumnValue, nullptr, 0},
    QV_FIGURE("勢力色", 60, Colour, MissingFirstBy, 1),
    {2, 0, 40, "悪行残日", MonthsText<MisdeedMonths>, KnownFirstBy<MisdeedMonths>, nullptr, MisdeedMonths, nullptr, 0},
    QV_KNOWN("国号", 0, 40, ArmyName, KingdomId, 1),
    QV_KNOWN("国号", 0, 40, ArmyName, KingdomId, 1),
    QV_KNOWN("国号", 0, 40, KingdomName, KingdomId, 1),
    QV_KNOWN("国号", 0, 80, KingdomOrRuler, KingdomId, 1),
    QV_KNOWN("発動中", 0, 80, ActiveHisakuText, ActiveHisaku, 1),
    QV_KNOWN("効果期間", 2, 80, MonthsText<ActiveHisakuMonths>, ActiveHisakuMonths, 0),
    QV_MARK("連合", 1, 40, Coalition, YesBlankText, 0),
    QV_MARK("標的", 1, 40, CoalitionTarget, YesBlankText, 1),
    QV_FIGURE("名声", 40, Fame, KnownFirstBy, 0),
    {0, 0, 120, "読み", RulerReadingText, ReadingBy<RulerReading>, nullptr, ForceIndex, nullptr, 1},
    QV_KNOWN("官爵", 0, 80, RulerRankText, RulerRankId, 1),
    {0, 0, 40, "漢帝", EmperorText, KnownFirstBy<EmperorHere>, nullptr, EmperorHere, nullptr, 0},
    QV_FIGURE("総兵力", 80, TotalTroops, KnownFirstBy, 0),
    QV_FIGURE("衝車", 50, SumCorps<CorpsRams>, KnownFirstBy, 0),
    QV_FIGURE("投石", 50, SumCorps<CorpsCatapults>, KnownFirstBy, 0),
    QV_MARK("献策済", 2, 60, ProposalMade, YesNoText, 0),
    QV_MARK("秘策強化", 2, 80, Strengthened, YesNoText, 0),
    QV_KNOWN("秘策１", 0, 80, SlotHisakuText<0>, SlotHisaku<0>, 1),
    QV_KNOWN("秘策２", 0, 80, SlotHisakuText<1>, SlotHisaku<1>, 1),
    QV_KNOWN("秘策３", 0, 80, SlotHisakuText<2>, SlotHisaku<2>, 1),
    {0, 0, 260, "秘策", HisakuListText, CompareHisakuList, CompareHisakuListReverse, HisakuSum, nullptr, 1},
    QV_FIGURE("秘策", 40, HisakuCount, MissingFirstBy, 0),
    QV_KNOWN("開発中", 0, 80, DevelopingHisakuText, DevelopingHisaku, 1),
    QV_KNOWN("開発期間", 2, 80, NumberOrEmptyText<DevelopmentMonths>, DevelopmentMonths, 0),
    QV_KNOWN("関係", 2, 40, PlayerRelationText, PlayerRelationMonths, 1),
    QV_KNOWN("期間", 2, 40, NumberOrEmptyText<PlayerRelationMonths>, PlayerRelationMonths, 0),
    {2, 0, 80, "実行期間", NumberText<EnvoyTurns>, KnownFirstBy<EnvoyTurns>, nullptr, EnvoyTurns, nullptr, 0},
    {2, 0, 40, "相性", CompatibilityText, KnownFirstBy<Compatibility>, nullptr, Compatibility, nullptr, 1},
    QV_FIGURE("名品", 40, OwnedItems, KnownFirstBy, 0),
    {2, 0, 40, "捕虜", NumberOrEmptyText<HeldCaptives>, KnownFirstBy<HeldCaptives>, nullptr, HeldCaptives, nullptr, 0},
    {1, 0, 50, "VALID", ObjectValidText, SetFirstBy<ObjectValidValue>, nullptr, ObjectValidValue, nullptr, 0},
    {2, 0, 80, "勢力番号", NumberText<ForceIndex>, MissingFirstBy<ForceIndex>, nullptr, ForceIndex, nullptr, 0},
    {0, 0, -1, "", nullptr, nullptr, nullptr, nullptr, nullptr, 0},
};
// clang-format on
static_assert(sizeof(kForceColumns) / sizeof(kForceColumns[0]) == kForceColumnCount + 1);

#undef QV_FIGURE
#undef QV_MARK
#undef QV_NAME
#undef QV_KNOWN

// The lists below hold positions in kForceColumns in display order, each ended by -1. Inserting or
// removing a column anywhere but at the end renumbers the ones after it, and the table's size
// check does not notice wrong numbers here.
constexpr int kRelated[] = {0, -1};
constexpr int kState1[] = {0, 47, 46, 5, 10, 3, 17, 13, 49, -1};
constexpr int kState2[] = {0, 48, 40, 2, 17, 13, 66, -1};
// Uses the combined list in column 58 instead of the single slots in 55 to 57.
constexpr int kHisakuPage[] = {0, 42, 43, 58, 60, 61, -1};
// Two points of view meet on this page: column 19 is measured from ReferenceForce, while 62 and 63
// always look from the player's force.
constexpr int kDiplomacy[] = {0, 19, 62, 63, 22, 23, 26, 44, 45, -1};
constexpr int kMilitary[] = {0, 13, 3, 4, 51, 52, -1};
// Gold comes as stock, balance, income and expense, so column 8 stands ahead of 6 and 7.
constexpr int kBalance[] = {0, 5, 8, 6, 7, 10, 11, -1};
// Columns 65 and 67 need a diplomacy force and 64 an origin city; without them their values are
// -1.
constexpr int kDiplomacyRelated[] = {0, 64, 65, 19, 46, 5, 10, 3, 66, 67, -1};

// The page sets share the column lists above, so editing one list changes every set that contains
// it. An entry with a null list ends each set.
const ListColumnPage kForceInfoPages[] = {
    {kState1, "状態１", nullptr},  {kState2, "状態２", nullptr}, {kHisakuPage, "秘策", nullptr},
    {kDiplomacy, "外交", nullptr}, {kMilitary, "軍事", nullptr}, {kBalance, "収支", nullptr},
    {nullptr, "", nullptr},
};

const ListColumnPage kForceDiplomacyPages[] = {
    {kRelated, "関連", nullptr},    {kState1, "状態１", nullptr},  {kState2, "状態２", nullptr},
    {kHisakuPage, "秘策", nullptr}, {kDiplomacy, "外交", nullptr}, {kMilitary, "軍事", nullptr},
    {kBalance, "収支", nullptr},    {nullptr, "", nullptr},
};

const ListColumnPage kForceDiplomacyDetailPages[] = {
    {kDiplomacyRelated, "関連", nullptr},
    {kState1, "状態１", nullptr},
    {kState2, "状態２", nullptr},
    {nullptr, "", nullptr},
};

} // namespace

// The index is not checked; kForceColumnCount itself yields the closing record of width -1.
const ListColumnDef* GetForceColumn(int column)
{
    return &kForceColumns[column];
}

const ListColumnPage* GetForceInfoPages()
{
    return kForceInfoPages;
}

const ListColumnPage* GetForceDiplomacyPages()
{
    return kForceDiplomacyPages;
}

const ListColumnPage* GetForceDiplomacyDetailPages()
{
    return kForceDiplomacyDetailPages;
}

const char* GetForceArmyName(const CForce* force)
{
    if (force == nullptr) {
        return "";
    }
    const CKingdom* kingdom = GetKingdomTable()->GetKingdom(force->GetKingdomIndex());
    // A force with a kingdom named 魏 gives 魏軍; one without a kingdom puts its ruler's full name in
    // front of the same suffix.
    return FormatNameText(256, "%s軍", kingdom != nullptr ? kingdom->GetName() : force->GetRulerFullName());
}

// The row counts filled slots, not slots. If slot 0 is free and slots 1 and 2 are filled, row 0
// gives slot 1, row 1 gives slot 2 and row 2 gives empty text. A row outside 0 to 2 also gives
// empty text.
const char* GetForceHisakuText(const CForce* force, int row)
{
    if (force == nullptr || row < 0 || row >= kHisakuSlots) {
        return "";
    }
    int seen = 0;
    for (int slot = 0; slot < kHisakuSlots; ++slot) {
        const CHisaku* hisaku = Hisaku(force->GetHisakuSlot(slot));
        if (hisaku == nullptr) {
            continue;
        }
        // The count moves on only for filled slots, since free ones have already been skipped;
        // comparing before the increment makes the first filled slot row 0.
        if (seen++ == row) {
            return GetRecordName(hisaku);
        }
    }
    return "";
}
