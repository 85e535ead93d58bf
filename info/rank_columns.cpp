/*
 * Defines the columns of the rank table and the pages that arrange them. A row is a CRank pointer,
 * and small accessors turn it into cell text or a sort value, with -1 or an empty text standing in
 * when the row has no rank. The table binds these accessors to the shared column rules through
 * templates. Two columns look beyond the rank itself: one finds its holder within the rank list's
 * force, the other the rulers who hold it across all forces, so their cells follow the current
 * world state.
 */
#include "info/rank_columns.h"

#include "info/column_rules.h"
#include "info/list_context.h"
#include "platform/ring_string_buffer.h"
#include "world/city.h"
#include "world/district.h"
#include "world/force.h"
#include "world/person.h"
#include "world/person_tables.h"
#include "world/table_counts.h"

namespace {

// Bonus compares these with the rank's ability target; as template arguments the last two name the
// pair a column must not show.
constexpr int kNoBonus = 0;
constexpr int kPoliticsBonus = 2; // politics and intelligence; other kinds give leadership and war
constexpr int kWarBonus = 1;

const CRank* K(const void* object)
{
    return static_cast<const CRank*>(object);
}

int RankId(const void* o)
{
    return K(o) != nullptr ? K(o)->GetId() : -1;
}

const char* Name(const void* o)
{
    return K(o) != nullptr ? K(o)->GetName() : "";
}

// Gives null for a missing rank and serves the sort rule; ReadingText gives printable text for the
// cell instead.
const char* Reading(const void* o)
{
    return K(o) != nullptr ? K(o)->GetNameReading() : nullptr;
}

const char* ReadingText(const void* o)
{
    return K(o) != nullptr ? K(o)->GetNameReading() : "";
}

const char* Condition(const void* o)
{
    return K(o) != nullptr ? K(o)->GetCondition() : "";
}

int Grade(const void* o)
{
    return K(o) != nullptr ? K(o)->GetGrade() : -1;
}

int Troops(const void* o)
{
    return K(o) != nullptr ? K(o)->GetTroopBonus() : -1;
}

int Fame(const void* o)
{
    return K(o) != nullptr ? K(o)->GetFameRequired() : -1;
}

// Has three outcomes: -1 without a rank, else 1 or 0, so an empty row stays apart from a rank that
// can be granted.
int RulerOnly(const void* o)
{
    return K(o) != nullptr ? (K(o)->IsNotGrantable() ? 1 : 0) : -1;
}

// The reverse of a MissingFirst column is its negation.
template <ColumnValue Value> int NegatedMissingFirstBy(const void* a, const void* b)
{
    // Turns the whole order round, including the place of missing values: whatever the plain order
    // puts first comes last here.
    return -MissingFirstBy<Value>(a, b);
}

// The first person of the rank list force, walking its corps, their cities and their persons,
// who holds the rank.
const CPerson* Holder(const void* o)
{
    // The force comes from the list context, so the same rank can show another holder once the
    // context's force changes.
    const CForce* f = GetForce(GetRankListForce());
    if (K(o) == nullptr || f == nullptr) {
        return nullptr;
    }
    int count = 0;
    CDistrict* const* corps = f->GetDistricts(&count);
    for (int d = 0; d < count; ++d) {
        // A null corps entry is skipped by the loop condition, before its city count is read.
        for (int c = 0; corps[d] != nullptr && c < corps[d]->GetCityCount(); ++c) {
            const CCity* city = corps[d]->GetCities()[c];
            CPerson* const* persons = city->GetPersonList(kCityListServing);
            for (int i = 0; i < city->GetPersonCount(kCityListServing); ++i) {
                // Only serving persons are looked at. If several hold the rank, the first in
                // corps, city and list order is shown.
                if (persons[i] != nullptr && persons[i]->GetRankIndex() == K(o)->GetId()) {
                    return persons[i];
                }
            }
        }
    }
    return nullptr;
}

int HolderId(const void* o)
{
    // Each call walks the force again, twice when there is a holder, because nothing is cached
    // between calls.
    return Holder(o) != nullptr ? Holder(o)->GetId() : -1;
}

const char* HolderText(const void* o)
{
    return Holder(o) != nullptr ? Holder(o)->GetFullName() : "";
}

// The bonus of an ability pair: -1 when the rank's kind gives the other pair or nothing.
template <int OtherKind> int Bonus(const void* o)
{
    if (K(o) == nullptr) {
        return -1;
    }
    const int kind = K(o)->GetAbilityTarget();
    // With a target of kWarBonus and a bonus of 5, Bonus<kPoliticsBonus> gives 5 and
    // Bonus<kWarBonus> gives -1, so only the leadership and war columns show a value.
    return kind == kNoBonus || kind == OtherKind ? -1 : K(o)->GetAbilityBonus();
}

template <int OtherKind> const char* BonusText(const void* o)
{
    const int v = Bonus<OtherKind>(o);
    // A bonus of 0 leaves the cell blank just as -1 does, although the sort value still tells them
    // apart.
    return v > 0 ? FormatScratchString(GetScratchRing(), "+%d", v) : "";
}

// The first force (by index) whose ruler holds the rank, and how many further ones do.
int RulingKey(const void* o)
{
    if (K(o) == nullptr) {
        return -1;
    }
    int first = -1;
    int further = 0;
    for (int f = 0; f < kForceCount; ++f) {
        const CForce* force = GetForce(f);
        // Forces that are not valid count as having no ruler, so their ruler id is never looked
        // up.
        const CPerson* ruler = force->IsValid() ? GetPerson(force->GetRulerId()) : nullptr;
        if (ruler == nullptr || ruler->GetRankIndex() != K(o)->GetId()) {
            continue;
        }
        if (first < 0) {
            first = f;
        } else {
            ++further;
        }
    }
    // Packs both numbers into one sort value: holders in forces 3, 7 and 12 give 3 * 256 + 2 =
    // 770. Ranks sort by the first force and then by the further holders. The split in RulingText
    // works only while the further count stays below 256.
    return first < 0 ? -1 : first * 256 + further;
}

const char* RulingText(const void* o)
{
    const int key = RulingKey(o);
    if (key < 0) {
        return "";
    }
    // Unpacks the key: 770 / 256 is force 3, whose ruler is named, and 770 % 256 adds 2 others.
    const char* ruler = GetForce(key / 256)->GetRulerFullName();
    if (key % 256 == 0) {
        return FormatScratchString(GetScratchRing(), "%s", ruler);
    }
    return FormatScratchString(GetScratchRing(), "%-8s  他%2d", ruler, key % 256);
}

// Fills a row whose two sort directions and plain value all use the same accessor. In the table
// below a row's position is its column number, which the page lists use, so inserting or moving a
// row means renumbering them. The last row, of width -1, closes the table and is not counted in
// kRankColumnCount.
#define QV_KNOWN(al, width, title, text, value)                                                                        \
    {                                                                                                                  \
        al, 0, width, title, text, KnownFirstBy<value>, KnownFirstDescBy<value>, value, nullptr, 0                     \
    }

// clang-format off
const ListColumnDef kRankColumns[] = {
    {0, 0, 80, "官爵", Name, KnownFirstBy<RankId>, nullptr, RankId, nullptr, 1},
    {0, 0, 120, "読み", ReadingText, ReadingBy<Reading>, ReadingBy<Reading>, RankId, nullptr, 1},
    {2, 0, 40, "位階", NumberText<Grade>, MissingFirstBy<Grade>, NegatedMissingFirstBy<Grade>, Grade, nullptr, 0},
    QV_KNOWN(0, 80, "武将", HolderText, HolderId),
    QV_KNOWN(0, 40, "統率", BonusText<kPoliticsBonus>, Bonus<kPoliticsBonus>),
    QV_KNOWN(0, 40, "武力", BonusText<kPoliticsBonus>, Bonus<kPoliticsBonus>),
    QV_KNOWN(0, 40, "政治", BonusText<kWarBonus>, Bonus<kWarBonus>),
    QV_KNOWN(0, 40, "知力", BonusText<kWarBonus>, Bonus<kWarBonus>),
    QV_KNOWN(2, 80, "必要名声", NumberOrEmptyText<Fame>, Fame),
    QV_KNOWN(0, 140, "勢力", RulingText, RulingKey),
    {0, 0, 80, "指揮兵力", NumberText<Troops>, MissingFirstBy<Troops>, NegatedMissingFirstBy<Troops>, Troops, nullptr, 0},
    {1, 0, 50, "VALID", ObjectValidText, SetFirstBy<ObjectValidValue>, nullptr, ObjectValidValue, nullptr, 0},
    {2, 0, 40, "番号", NumberText<RankId>, MissingFirstBy<RankId>, nullptr, RankId, nullptr, 0},
    {0, 0, 500, "就任条件", Condition, KnownFirstBy<RankId>, nullptr, RankId, nullptr, 1},
    {0, 0, 80, "君主限定", YesNoText<RulerOnly>, SetFirstBy<RulerOnly>, nullptr, RulerOnly, nullptr, 0},
    {0, 0, -1, "", nullptr, nullptr, nullptr, nullptr, nullptr, 0},
};
// clang-format on
static_assert(sizeof(kRankColumns) / sizeof(kRankColumns[0]) == kRankColumnCount + 1);

#undef QV_KNOWN

// Column numbers in display order, ended by -1: 10 is the troop column, and 4, 5, 7, 6 place
// intelligence before politics. This list ends with the ruling forces (9), while kOwnFeatures ends
// with the holder (3) and is otherwise the same.
constexpr int kWorldFeatures[] = {0, 1, 10, 4, 5, 7, 6, 8, 2, 9, -1};
constexpr int kConditions[] = {0, 8, 2, 13, -1};
constexpr int kOwnFeatures[] = {0, 1, 10, 4, 5, 7, 6, 8, 2, 3, -1};

// An entry with a null column list ends the pages.
const ListColumnPage kRankInfoPages[] = {
    {kWorldFeatures, "特徴", nullptr}, {kConditions, "条件", nullptr}, {nullptr, "", nullptr}};
const ListColumnPage kRankOwnPages[] = {{kOwnFeatures, "特徴", nullptr}, {nullptr, "", nullptr}};

} // namespace

const ListColumnDef* GetRankColumn(int column)
{
    // The index is not checked: it must lie between 0 and kRankColumnCount, where the latter gives
    // the closing row.
    return &kRankColumns[column];
}

const ListColumnPage* GetRankInfoPages()
{
    return kRankInfoPages;
}

// The holder column on this page depends on GetRankListForce, so the force must be set in the list
// context before the rows are drawn or sorted.
const ListColumnPage* GetRankOwnPages()
{
    return kRankOwnPages;
}
