/*
 * Describes the secret-strategy lists as a table of columns, whose small functions turn a strategy
 * handle into a cell text, a sort key or a colour, and as page lists that pick columns from the
 * table by number. What depends on the state of the game is worked out beforehand by
 * BuildHisakuRows, which fills the shared array s_rows; the development columns read it through
 * RowOf and show whatever the last build left there. s_developer is the other shared state and
 * switches the development months to one officer's. The column functions answer a null handle with
 * -1, an empty text or null.
 */
#include "info/hisaku_columns.h"

#include <cstring>

#include "game/game.h"
#include "info/column_rules.h"
#include "platform/ring_string_buffer.h"
#include "platform/text_format.h"
#include "world/city.h"
#include "world/district.h"
#include "world/force.h"
#include "world/game_data.h"
#include "world/person.h"
#include "world/person_tables.h"
#include "world/reference_tables.h"
#include "world/rules/command_rules.h"
#include "world/rules/hisaku_staffing.h"
#include "world/rules/recruitment.h"

namespace {

constexpr int kSkillCount = 20;
constexpr int kSkillSlots = 3;
constexpr int kMaxLackingSets = 3;
constexpr int kSkillItemBytes = 16;
constexpr int kBattleMonthsLast = 500000; // puts battle strategies after every strategic one
constexpr int kMonthBlockUseWord = 98;    // uses of strategies 0-19 in the current game
constexpr int kNoIndex = 255;

// One set of rows for the whole program. A build overwrites it in place, so pointers from
// GetHisakuRow stay valid but show the new contents; before the first build the rows hold the
// defaults of HisakuRow.
HisakuRow s_rows[kHisakuRowCount];
int s_developer = -1;

const CHisaku* H(const void* object)
{
    return static_cast<const CHisaku*>(object);
}

// The development row of the strategy; null for none or an id outside the 20.
const HisakuRow* RowOf(const void* o)
{
    return H(o) != nullptr ? GetHisakuRow(H(o)->GetIndex()) : nullptr;
}

const char* SkillName(int skill)
{
    const CSkill* s = GetSkillTable()->GetSkill(skill);
    return s != nullptr ? s->GetName() : "";
}

// Appends text to the field, cut between characters at its end.
void Append(char* field, int size, const char* text)
{
    const int used = int(std::strlen(field));
    // One byte has to stay for the terminator: a 64-byte field with 63 bytes used is left as it
    // is, and with 60 used the remaining 4 are offered. The field must hold a terminated string on
    // entry, as its end is found with strlen.
    if (used < size - 1) {
        FormatTextBounded(field + used, size - used, "%s", text);
    }
}

// Each skill's name as often as counted, the names separated by "･"; lead goes before the first.
void AppendSkillNames(char* field, int size, const int* counts, const char* lead)
{
    // The separator takes the place of lead from the second name on: skill A counted twice and B
    // once give lead, then "A･A･B". With zero counts throughout, not even lead is written.
    bool first = true;
    for (int s = 0; s < kSkillCount; ++s) {
        for (int k = 0; k < counts[s]; ++k) {
            Append(field, size, first ? lead : "･");
            Append(field, size, SkillName(s));
            first = false;
        }
    }
}

// Asks for each group twice, first without a buffer to learn the count, then to fill it in behind
// the n ids already there. A group that would pass the capacity is left out as a whole, so ids is
// never filled beyond it.
void CollectCityOfficers(int city, int* ids, int& n, int capacity)
{
    int count = 0;
    CollectCityAvailablePersons(city, nullptr, &count, 0, 0);
    if (n + count <= capacity) {
        CollectCityAvailablePersons(city, ids + n, &count, 0, 0);
        n += count;
    }
    count = 0;
    CollectCityHisakuDevelopers(city, nullptr, &count);
    if (n + count <= capacity) {
        CollectCityHisakuDevelopers(city, ids + n, &count);
        n += count;
    }
}

// ---- values

template <int (CHisaku::*Field)() const> int Value(const void* o)
{
    return H(o) != nullptr ? (H(o)->*Field)() : -1;
}

// These wrap getters of CHisaku as plain functions taking a const void*, the form the column table
// and the comparison templates need. A null strategy gives -1.
constexpr auto kId = Value<&CHisaku::GetIndex>;
constexpr auto kOrder = Value<&CHisaku::GetListOrder>;
constexpr auto kCost = Value<&CHisaku::GetCost>;
constexpr auto kCommandCost = Value<&CHisaku::GetCommandCost>;
constexpr auto kEffectMonths = Value<&CHisaku::GetEffectMonths>;

// Does not accept null: the callers test the handle first.
int Strategic(const CHisaku* h)
{
    return h->IsFlagged() ? 1 : 0;
}

int DevelopMonths(const void* o)
{
    if (H(o) == nullptr) {
        return -1;
    }
    // Person id 0 is a developer too, so the test is for 0 or above. Text and sorting both come
    // through this function and so agree on whose months are shown.
    if (s_developer >= 0) {
        return GetHisakuDevelopMonths(H(o)->GetIndex(), GetHisakuAptitude(s_developer));
    }
    return H(o)->GetDevelopMonths();
}

int UsedSlots(const void* o)
{
    if (H(o) == nullptr) {
        return -1;
    }
    int n = 0;
    for (int slot = 0; slot < kSkillSlots; ++slot) {
        // A negative skill marks an unused slot, and repeats count: slots 4, 4, -1 give 2.
        n += H(o)->GetSkill(slot) >= 0 ? 1 : 0;
    }
    return n;
}

// Up to four (skill, count) pairs of 7 bits, the first skill highest; -1 without required skills.
int SkillKey(const void* o)
{
    if (H(o) == nullptr) {
        return -1;
    }
    int counts[kSkillCount];
    CountHisakuSkills(counts, H(o));
    int key = 0;
    int pairs = 0;
    for (int s = 0; s < kSkillCount && pairs < 4; ++s) {
        if (counts[s] > 0) {
            // The low two bits hold the count less one, at most 3, and the bits above them the
            // skill. Skill 2 twice and skill 5 once give 9 and 20, so the key is 9 * 128 + 20 =
            // 1172. The largest pair, 19 * 4 + 3 = 79, fits in 7 bits, and four pairs take 28
            // bits, so the key never turns negative.
            key = (key << 7) | (s * 4 + (counts[s] - 1 < 3 ? counts[s] - 1 : 3));
            ++pairs;
        }
    }
    // Key 0 is valid (skill 0 required once), so the number of pairs and not the key tells whether
    // there are required skills.
    return pairs > 0 ? key : -1;
}

int SkillKeyCompare(const void* a, const void* b)
{
    // A comparison gets list rows, while the value functions take the object, hence RowObject.
    // Between two known keys the larger comes first; if either is missing, CompareKnownFirst
    // decides.
    const int s = SkillKey(RowObject(a));
    const int r = SkillKey(RowObject(b));
    if (s < 0 || r < 0) {
        return CompareKnownFirst(s, r);
    }
    return s > r ? -1 : (s < r ? 1 : 0);
}

int KindValue(const void* o)
{
    // Strategic gives 0 and battle 1, the reverse of Strategic().
    return H(o) != nullptr ? 1 - Strategic(H(o)) : -1;
}

// Battle strategies show no effect period and have to follow the strategic ones in both sort
// directions. One key cannot do that, so the ascending sort gives them 500000 and the descending
// one 0.
int EffectAscending(const void* o)
{
    return H(o) == nullptr ? -1 : (Strategic(H(o)) != 0 ? H(o)->GetEffectMonths() : kBattleMonthsLast);
}

int EffectDescending(const void* o)
{
    return H(o) == nullptr ? -1 : (Strategic(H(o)) != 0 ? H(o)->GetEffectMonths() : 0);
}

int Owned(const void* o)
{
    return RowOf(o) != nullptr ? RowOf(o)->owned : -1;
}

int DevelopState(const void* o)
{
    const HisakuRow* row = RowOf(o);
    if (row == nullptr) {
        return -1;
    }
    // Development in progress is tested first, so a strategy that is also developable still gives
    // 2.
    return row->developing != 0 ? 2 : (row->developable != 0 ? 1 : 0);
}

int Shortfall(const void* o)
{
    return RowOf(o) != nullptr ? RowOf(o)->goldShortfall : -1;
}

int LackingCount(const void* o)
{
    return RowOf(o) != nullptr ? RowOf(o)->lackingCount : -1;
}

int Developed(const void* o)
{
    return H(o) != nullptr ? GetGameOptions().IsHisakuDeveloped(H(o)->GetIndex()) : -1;
}

int Uses(const void* o)
{
    if (H(o) == nullptr) {
        return -1;
    }
    const int id = H(o)->GetIndex();
    if (IsPickBestAchievements() != 0) {
        return GetGameOptions().GetBestAchievementValue(id);
    }
    // Strategy 5 is counted in word 98 + 5 = 103. Ids from 20 up have no word in this block and
    // give 0.
    return id < kHisakuRowCount ? int(GetGameData()->Game().Word(kMonthBlockUseWord + id)) : 0;
}

// ---- texts

const char* Name(const void* o)
{
    return H(o) != nullptr ? H(o)->GetName() : "";
}

// The sort key that goes with ReadingText: a missing strategy gives null here and an empty string
// in the cell.
const char* Reading(const void* o)
{
    return H(o) != nullptr ? H(o)->GetNameReading() : nullptr;
}

const char* ReadingText(const void* o)
{
    return H(o) != nullptr ? H(o)->GetNameReading() : "";
}

const char* Description(const void* o)
{
    return H(o) != nullptr ? H(o)->GetDescription() : "";
}

const char* DevelopMonthsText(const void* o)
{
    const int months = DevelopMonths(o);
    return months > 0 ? FormatMonthsText(months) : "";
}

const char* SkillsText(const void* o)
{
    return H(o) != nullptr ? GetHisakuSkillsText(H(o)) : "";
}

const char* EffectText(const void* o)
{
    return H(o) != nullptr && Strategic(H(o)) != 0 && H(o)->GetEffectMonths() > 0
               ? FormatMonthsText(H(o)->GetEffectMonths())
               : "";
}

const char* KindText(const void* o)
{
    return H(o) != nullptr ? (Strategic(H(o)) != 0 ? "戦略" : "戦闘") : "";
}

const char* DevelopText(const void* o)
{
    const int state = DevelopState(o);
    // The mark text is asked for states 0 and 1 alone; state 2 has a caption of its own.
    return state < 0 ? "" : (state == 2 ? "開発中" : GetYesNoMarkText(state));
}

int NotDevelopableColour(const void* o)
{
    // State 0 alone is coloured. A strategy under development has state 2 and keeps -1 even when
    // its developable field is 0.
    return DevelopState(o) == 0 ? 1 : -1;
}

const char* ShortfallText(const void* o)
{
    const int gold = Shortfall(o);
    return gold >= 1 ? FormatScratchString(GetScratchRing(), "不足：%d", gold) : "";
}

int ShortfallColour(const void* o)
{
    return Shortfall(o) >= 1 ? 1 : -1;
}

const char* RequiredText(const void* o)
{
    return RowOf(o) != nullptr ? RowOf(o)->requiredText : "";
}

const char* FirstLackingText(const void* o)
{
    return RowOf(o) != nullptr ? RowOf(o)->firstLackingText : "";
}

const char* AllLackingText(const void* o)
{
    return RowOf(o) != nullptr ? RowOf(o)->allLackingText : "";
}

int LackingColour(const void* o)
{
    return LackingCount(o) >= 1 ? 1 : -1;
}

int EffectCompare(const void* a, const void* b)
{
    return MissingFirstBy<EffectAscending>(a, b);
}

int EffectReverse(const void* a, const void* b)
{
    return DescendingMissingLastBy<EffectDescending>(a, b);
}

// A blank second line: the cell's first column carries the sort.
#define QV_BLANK(title, width, align)                                                                                  \
    {                                                                                                                  \
        align, 0, width, title, nullptr, nullptr, nullptr, nullptr, nullptr, 0                                         \
    }

// clang-format off
const ListColumnDef kHisakuColumns[] = {
    {0, 0, 80, "秘策", Name, KnownFirstBy<kOrder>, nullptr, kOrder, nullptr, 1},
    {0, 0, 90, "読み", ReadingText, ReadingBy<Reading>, nullptr, kOrder, nullptr, 1},
    {0, 0, 440, "説明", Description, KnownFirstBy<kOrder>, nullptr, kOrder, nullptr, 1},
    {2, 0, 50, "費用", NumberText<kCost>, MissingFirstBy<kCost>, nullptr, kCost, nullptr, 0},
    {2, 0, 80, "開発期間", DevelopMonthsText, MissingFirstBy<DevelopMonths>, nullptr, DevelopMonths, nullptr, 0},
    {2, 0, 40, "必要特技", NumberText<UsedSlots>, DescendingMissingLastBy<UsedSlots>, nullptr, UsedSlots, nullptr, 0},
    {0, 0, 200, "必要特技", SkillsText, SkillKeyCompare, nullptr, SkillKey, nullptr, 0},
    {2, 0, 40, "消費采配", NumberText<kCommandCost>, MissingFirstBy<kCommandCost>, nullptr, kCommandCost, nullptr, 0},
    {2, 0, 70, "効果期間", EffectText, EffectCompare, EffectReverse, kEffectMonths, nullptr, 0},
    {1, 0, 40, "ブースト", EffectText, MissingFirstBy<kEffectMonths>, nullptr, kEffectMonths, nullptr, 0},
    {2, 0, 80, "献策特技", EffectText, MissingFirstBy<kEffectMonths>, nullptr, kEffectMonths, nullptr, 0},
    {0, 0, 40, "種類", KindText, KnownFirstBy<KindValue>, nullptr, KindValue, nullptr, 1},
    {1, 0, 80, "秘策", Name, KnownFirstBy<kOrder>, nullptr, kOrder, nullptr, 1},
    QV_BLANK("秘策", 80, 1),
    {2, 0, 40, "所有", NumberText<Owned>, KnownFirstBy<Owned>, nullptr, Owned, nullptr, 0},
    QV_BLANK("所有", 40, 2),
    {1, 0, 60, "開発", DevelopText, KnownFirstBy<DevelopState>, nullptr, DevelopState, NotDevelopableColour, 0},
    QV_BLANK("開発", 60, 1),
    {2, 0, 110, "費用", NumberText<kCost>, MissingFirstBy<kCost>, nullptr, kCost, nullptr, 0},
    {2, 0, 110, "費用", ShortfallText, KnownFirstBy<Shortfall>, nullptr, Shortfall, ShortfallColour, 0},
    {1, 0, 200, "必要特技", RequiredText, KnownFirstBy<SkillKey>, nullptr, SkillKey, nullptr, 0},
    {1, 0, 200, "必要特技", FirstLackingText, KnownFirstBy<LackingCount>, nullptr, LackingCount, LackingColour, 0},
    {1, 0, 370, "必要特技", RequiredText, KnownFirstBy<SkillKey>, nullptr, SkillKey, nullptr, 0},
    {1, 0, 370, "必要特技", AllLackingText, KnownFirstBy<LackingCount>, nullptr, LackingCount, LackingColour, 0},
    {2, 0, 80, "開発期間", DevelopMonthsText, MissingFirstBy<DevelopMonths>, nullptr, DevelopMonths, nullptr, 0},
    QV_BLANK("開発期間", 80, 2),
    {0, 0, 440, "説明", Description, KnownFirstBy<kOrder>, nullptr, kOrder, nullptr, 0},
    QV_BLANK("説明", 440, 0),
    {2, 0, 80, "効果期間", EffectText, EffectCompare, EffectReverse, kEffectMonths, nullptr, 0},
    QV_BLANK("効果期間", 80, 2),
    {0, 0, 40, "種類", KindText, KnownFirstBy<KindValue>, nullptr, KindValue, nullptr, 1},
    QV_BLANK("種類", 40, 0),
    {2, 0, 50, "費用", NumberText<kCost>, MissingFirstBy<kCost>, nullptr, kCost, nullptr, 0},
    QV_BLANK("費用", 50, 2),
    {1, 0, 50, "VALID", ObjectValidText, SetFirstBy<ObjectValidValue>, nullptr, ObjectValidValue, nullptr, 0},
    {2, 0, 40, "番号", NumberText<kId>, MissingFirstBy<kId>, nullptr, kId, nullptr, 0},
    {1, 0, 60, "開発済", YesBlankText<Developed>, KnownFirstBy<Developed>, nullptr, Developed, nullptr, 0},
    {2, 0, 80, "発動回数", NumberText<Uses>, KnownFirstBy<Uses>, nullptr, Uses, nullptr, 0},
    {0, 0, -1, "", nullptr, nullptr, nullptr, nullptr, nullptr, 0},
};
// clang-format on
static_assert(sizeof(kHisakuColumns) / sizeof(kHisakuColumns[0]) == kHisakuColumnCount + 1);

#undef QV_BLANK

// The numbers are positions in kHisakuColumns, so inserting a column there means renumbering these
// lists. Columns 12 to 33 are pairs for two-line rows, an even one above and the odd one after it
// below; the pages name just the even one. -1 ends a list.
constexpr int kStatusPage[] = {12, 30, 14, 16, 32, 20, 24, -1};
constexpr int kLackingPage[] = {12, 18, 22, -1};
constexpr int kEffectPage[] = {12, 28, 26, -1};
constexpr int kPickPage[] = {12, 26, -1};
constexpr int kRecordPage[] = {0, 36, 37, -1};

// An entry with a null column list ends the pages.
const ListColumnPage kInfoPages[] = {
    {kStatusPage, "状況", nullptr},
    {kLackingPage, "不足", nullptr},
    {kEffectPage, "効果", nullptr},
    {nullptr, "", nullptr},
};
const ListColumnPage kPickPages[] = {{kPickPage, "効果", nullptr}, {nullptr, "", nullptr}};
const ListColumnPage kRecordPages[] = {{kRecordPage, "関連", nullptr}, {nullptr, "", nullptr}};

} // namespace

// Works in stages: clear the rows, count the held strategies, gather the cities, ask which
// strategies those can develop, gather their officers, and then fill each row. The gold is that of
// the given corps even when the cities of the whole force are searched.
void BuildHisakuRows(int corps, int city, int wholeForce)
{
    const CDistrict* district = corps != kNoIndex ? GetDistrict(corps) : nullptr;
    const CForce* force = district != nullptr ? district->GetForce() : nullptr;
    const CCity* chosen = city != kNoIndex ? GetCity(city) : nullptr;
    if (district == nullptr || force == nullptr || chosen == nullptr) {
        return;
    }
    for (int id = 0; id < kHisakuRowCount; ++id) {
        // Starting from a fresh row matters: the texts below are appended to, and lackingCount is
        // set just for some strategies, so leftovers of the last build would show.
        s_rows[id] = HisakuRow();
        s_rows[id].id = id;
    }
    for (int slot = 0; slot < kSkillSlots; ++slot) {
        const int held = force->GetHisakuSlot(slot);
        if (held >= 0 && held < kHisakuRowCount) {
            // Counts slots, not strategies: one held in two of the three slots gets 2. The loop
            // shares kSkillSlots with the required skills, so changing that constant changes both.
            ++s_rows[held].owned;
        }
    }
    int cities[kCityCount];
    int cityCount = 0;
    if (wholeForce != 0) {
        int districtCount = 0;
        CDistrict* const* districts = force->GetDistricts(&districtCount);
        for (int d = 0; d < districtCount; ++d) {
            for (int c = 0; districts[d] != nullptr && c < districts[d]->GetCityCount(); ++c) {
                const CCity* each = districts[d]->GetCities()[c];
                // Stops at the size of cities; null corps and null cities are passed over.
                if (each != nullptr && cityCount < kCityCount) {
                    cities[cityCount++] = each->GetIndex();
                }
            }
        }
    } else {
        cities[cityCount++] = chosen->GetIndex();
    }
    int codes[kHisakuRowCount];
    // 0 is the code read as developable below, so the array starts at another value and an entry
    // that is not written cannot pass for it.
    std::fill(codes, codes + kHisakuRowCount, 3);
    CountDevelopableHisaku(cities, codes, cityCount, 0, 0);
    // One buffer serves every call. officerCount starts at 0 each time, so ids from an earlier
    // build are not read.
    static int officers[kPersonCount];
    int officerCount = 0;
    for (int c = 0; c < cityCount; ++c) {
        CollectCityOfficers(cities[c], officers, officerCount, kPersonCount);
    }
    const int developing = force->GetDevelopingHisaku();
    for (int id = 0; id < kHisakuRowCount; ++id) {
        HisakuRow& row = s_rows[id];
        const CHisaku* h = GetHisakuTable()->GetHisaku(id);
        row.developable = codes[id] == 0 ? 1 : 0;
        row.developing = developing == id ? 1 : 0;
        // A cost of 500 against 300 gold gives 200; with 800 gold the difference is -300 and the
        // row keeps 0.
        const int shortfall = h != nullptr ? h->GetCost() - district->GetGold() : 0;
        row.goldShortfall = shortfall > 0 ? shortfall : 0;
        const int extra = h != nullptr ? h->GetExtraRequirement() : 0;
        row.extraRequirement = extra > 0 ? extra : 0;
        SkillCoverState state;
        // state is filled in this branch alone. Without it lackingCount stays 0, and the loop
        // below that reads state.missingSets does not run.
        if (codes[id] != 1 && h != nullptr) {
            int missingCount = 0;
            int missing[kSkillCount];
            ListMissingHisakuSkills(&state, &missingCount, missing, officers, officerCount, id);
            row.lackingCount = state.missingSetCount < kMaxLackingSets ? state.missingSetCount : kMaxLackingSets;
        }
        int counts[kSkillCount];
        CountHisakuSkills(counts, h);
        AppendSkillNames(row.requiredText, int(sizeof(row.requiredText)), counts, "");
        for (int m = 0; m < row.lackingCount; ++m) {
            char set[sizeof(row.allLackingText)] = {};
            AppendSkillNames(set, int(sizeof(set)), state.missingSets[m], m == 0 ? "不足：" : "");
            Append(row.allLackingText, int(sizeof(row.allLackingText)), set);
            if (m + 1 < row.lackingCount) {
                Append(row.allLackingText, int(sizeof(row.allLackingText)), "／");
            }
            // Copied after the separator was added, so the first text ends in "／" when more sets
            // follow: with the sets A･B and C it is "不足：A･B／" and the full text "不足：A･B／C".
            if (m == 0) {
                FormatTextBounded(row.firstLackingText, int(sizeof(row.firstLackingText)), "%s", row.allLackingText);
            }
        }
    }
}

const HisakuRow* GetHisakuRow(int id)
{
    return id >= 0 && id < kHisakuRowCount ? &s_rows[id] : nullptr;
}

void CountHisakuSkills(int* counts, const CHisaku* hisaku)
{
    // The counts are cleared before the null test, so a null strategy gives twenty zeros;
    // BuildHisakuRows relies on that. Slots 3, 3, -1 give counts[3] = 2.
    std::fill(counts, counts + kSkillCount, 0);
    for (int slot = 0; hisaku != nullptr && slot < kSkillSlots; ++slot) {
        const int skill = hisaku->GetSkill(slot);
        if (skill >= 0 && skill < kSkillCount) {
            ++counts[skill];
        }
    }
}

const char* GetHisakuSkillsText(const CHisaku* hisaku)
{
    // The text lives in a slot of the scratch ring and must start empty, as Append looks for its
    // end. Skill A twice and B once give "A×2／B×1"; an item is cut to 16 bytes before it is added.
    char* text = TakeScratchString(GetScratchRing());
    text[0] = '\0';
    int counts[kSkillCount];
    CountHisakuSkills(counts, hisaku);
    for (int s = 0; s < kSkillCount; ++s) {
        if (counts[s] > 0) {
            char item[kSkillItemBytes];
            FormatTextBounded(item, kSkillItemBytes, "%s×%d", SkillName(s), counts[s]);
            if (text[0] != '\0') {
                Append(text, CRingStringBuffer::kSlotSize, "／");
            }
            Append(text, CRingStringBuffer::kSlotSize, item);
        }
    }
    return text;
}

// Stays in force until it is set again, for the sorting of the months as well as their text, so it
// has to be set back to -1 when the choice no longer applies.
void SetHisakuDeveloper(int personId)
{
    s_developer = personId;
}

const ListColumnDef* GetHisakuListColumn(int column)
{
    // column must lie in 0 to 38; 38 is the closing entry with width -1 and no functions.
    return &kHisakuColumns[column];
}

const ListColumnPage* GetHisakuInfoPages()
{
    return kInfoPages;
}

const ListColumnPage* GetHisakuPickPages()
{
    return kPickPages;
}

const ListColumnPage* GetHisakuRecordPages()
{
    return kRecordPages;
}
