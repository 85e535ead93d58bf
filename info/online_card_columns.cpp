/*
 * Supplies the column tables and pages for online cards, match history, card masters and ranking
 * entries. The text and value functions take the row's record as an untyped pointer, so a table
 * must be paired with the record type its functions cast to. Value functions mark a missing record
 * with -1, which the shared sort rules and text helpers receive as it is. Pages name columns by
 * position, so moving a row in kCardColumns means renumbering the page arrays. The compose base
 * card is the one changeable state; it has to be set before the 特殊合成 column is shown or sorted.
 */
#include "info/online_card_columns.h"

#include <cstring>
#include <string>

#include "info/column_rules.h"
#include "platform/ring_string_buffer.h"
#include "world/online_tables.h"
#include "world/person_tables.h"
#include "world/record_bits.h"
#include "world/reference_tables.h"
#include "world/rules/online_cards.h"

namespace {

// Index into the net user card table; a negative value means that no base card is chosen.
int s_composeBaseCard = -1;

// An unchecked cast: the pointer must be null or really point to a CNetUserCard.
const CNetUserCard* U(const void* object)
{
    return static_cast<const CNetUserCard*>(object);
}

const CNetHistory* HistoryOf(const void* object)
{
    return static_cast<const CNetHistory*>(object);
}

// ---- cards

int CardNumber(const void* o)
{
    return U(o) != nullptr ? int32_t(U(o)->GetKeyWord(0)) : -1;
}

const char* CardName(const void* o)
{
    const char* name = U(o) != nullptr ? U(o)->GetFullName() : nullptr;
    return name != nullptr ? name : "";
}

// Keeps two cases apart for the sort rules: a card without a master has an empty reading, while a
// missing card has none and gives null. CardReadingText turns both into an empty string for
// display.
const char* CardReading(const void* o)
{
    const CNetCard* master = U(o) != nullptr ? U(o)->GetMaster() : nullptr;
    return master != nullptr ? master->GetNameReading() : (U(o) != nullptr ? "" : nullptr);
}

const char* CardReadingText(const void* o)
{
    const char* reading = CardReading(o);
    return reading != nullptr ? reading : "";
}

// Taking the getter as a template argument makes each use an ordinary function, which fits the
// function pointers of ListColumnDef without a hand-written wrapper per field.
template <int (CNetUserCard::*Field)() const> int CardValue(const void* o)
{
    return U(o) != nullptr ? (U(o)->*Field)() : -1;
}

// A negative index means the card has no troop type, and the table is not asked. The value and
// text functions both go through here, so they agree on what is unknown.
const CHeika* CardHeika(const CNetUserCard* card)
{
    return card != nullptr && card->GetHeikaIndex() >= 0 ? GetHeikaTable()->GetHeika(card->GetHeikaIndex()) : nullptr;
}

// Sorts by the record's number rather than by the displayed name.
int CardHeikaValue(const void* o)
{
    const CHeika* heika = CardHeika(U(o));
    return heika != nullptr ? heika->GetNumber() : -1;
}

const char* CardHeikaText(const void* o)
{
    const CHeika* heika = CardHeika(U(o));
    return heika != nullptr ? GetRecordName(heika) : "";
}

const CTactics* CardTactics(const CNetUserCard* card)
{
    return card != nullptr && card->GetTacticsIndex() >= 0
               ? static_cast<const CTactics*>(GetTacticsTable()->GetTactics(card->GetTacticsIndex()))
               : nullptr;
}

// Returns the index only if the table yields a record for it, so an index without a record sorts
// as unknown, in step with its empty text.
int CardTacticsValue(const void* o)
{
    return CardTactics(U(o)) != nullptr ? U(o)->GetTacticsIndex() : -1;
}

const char* CardTacticsText(const void* o)
{
    const CTactics* tactics = CardTactics(U(o));
    return tactics != nullptr ? tactics->GetName() : "";
}

const char* CardTacticsDescription(const void* o)
{
    const CTactics* tactics = CardTactics(U(o));
    return tactics != nullptr ? tactics->GetDescription() : "";
}

// The command figure is 9 bits signed in the tactics record.
int CardCommandFigure(const void* o)
{
    // The sign is bit 8, so a set bit takes 512 off. A raw value of 30 shows as 3; a raw value of
    // 492 becomes -20 and shows as -2. The division drops the remainder towards zero, so 35 also
    // gives 3.
    const CTactics* tactics = CardTactics(U(o));
    if (tactics == nullptr) {
        return -1;
    }
    const int raw = tactics->GetCommandCost();
    return ((raw & 0x100) != 0 ? raw - 0x200 : raw) / 10;
}

const char* CardCommandFigureText(const void* o)
{
    // Tests for the record and not for a negative figure, because a known figure can itself be
    // below zero.
    return CardTactics(U(o)) != nullptr ? IntToScratchString(CardCommandFigure(o)) : "";
}

const char* RarityText(const void* o)
{
    static const char* const k[] = {"C", "UC", "R", "SR"};
    const int rarity = CardValue<&CNetUserCard::GetRarity>(o);
    // The unsigned comparison covers both ends at once: the -1 of a missing card becomes a huge
    // number and gives an empty text, just as 4 does.
    return unsigned(rarity) < 4u ? k[rarity] : "";
}

// Three answers: -1 without a card or a base card, 0 when the pair has no special result, 1 when
// it has one.
int SpecialComposeValue(const void* o)
{
    // Looked up again on each call, so a changed base card takes effect at the next text or
    // comparison without any update of the rows.
    const CNetUserCard* base =
        s_composeBaseCard >= 0 ? GetNetUserCardTable()->GetNetUserCard(s_composeBaseCard) : nullptr;
    if (U(o) == nullptr || base == nullptr) {
        return -1;
    }
    // The pair is matched by card master, not by owned card. The row's card goes first and the
    // base card second; keep that order.
    return FindComposeResult(U(o)->GetMasterIndex(), base->GetMasterIndex()) >= 0 ? 1 : 0;
}

const char* SpecialComposeText(const void* o)
{
    const int v = SpecialComposeValue(o);
    return v < 0 ? "" : GetYesNoMarkText(v);
}

// Adds the -1 for a missing card, which HasCardSkill itself reports as 0.
template <int Kind> int CardSkillValue(const void* o)
{
    return U(o) != nullptr ? HasCardSkill(Kind, U(o)) : -1;
}

// One getter feeds the text, the comparison and the value, so what is shown and what is sorted
// cannot drift apart. The null after the comparison is the slot where the name columns put their
// reverse comparison.
#define QV_CARD_NUMBER(title, width, field)                                                                            \
    {                                                                                                                  \
        2, 1, width, title, NumberText<CardValue<&CNetUserCard::field>>,                                               \
            KnownFirstBy<CardValue<&CNetUserCard::field>>, nullptr, CardValue<&CNetUserCard::field>, nullptr, 0        \
    }
// The kind is the column's own number from 1 to 9, not a skill number; GetCardSkillColumnSkill
// translates it.
#define QV_CARD_SKILL(title, kind)                                                                                     \
    {                                                                                                                  \
        1, 1, 40, title, YesBlankText<CardSkillValue<kind>>, AscendingBy<CardSkillValue<kind>>, nullptr,               \
            CardSkillValue<kind>, nullptr, 0                                                                           \
    }

// clang-format off
const ListColumnDef kCardColumns[] = {
    {0, 1, 100, "武将", CardName, ReadingBy<CardReading>, ReadingReverseBy<CardReading>, CardNumber, nullptr, 1},
    {0, 1, 120, "読み", CardReadingText, ReadingBy<CardReading>, ReadingReverseBy<CardReading>, CardNumber, nullptr, 1},
    QV_CARD_NUMBER("ｺｽﾄ", 30, GetCost),
    QV_CARD_NUMBER("Lv", 20, GetLevel),
    QV_CARD_NUMBER("経験", 40, GetExpInLevel),
    QV_CARD_NUMBER("統率", 40, GetLeadership),
    QV_CARD_NUMBER("武力", 40, GetWarPower),
    QV_CARD_NUMBER("知力", 40, GetIntelligence),
    {0, 1, 40, "兵科", CardHeikaText, KnownFirstBy<CardHeikaValue>, nullptr, CardHeikaValue, nullptr, 1},
    QV_CARD_NUMBER("兵力", 50, GetTroops),
    {0, 1, 100, "戦法", CardTacticsText, KnownFirstBy<CardTacticsValue>, nullptr, CardTacticsValue, nullptr, 0},
    {2, 1, 40, "采配", CardCommandFigureText, KnownFirstBy<CardCommandFigure>, nullptr, CardCommandFigure, nullptr, 0},
    {0, 1, 480, "説明", CardTacticsDescription, KnownFirstBy<CardTacticsValue>, nullptr, CardTacticsValue, nullptr, 0},
    {1, 1, 50, "ﾚｱﾘﾃｨ", RarityText, KnownFirstBy<CardValue<&CNetUserCard::GetRarity>>, nullptr,
     CardValue<&CNetUserCard::GetRarity>, nullptr, 0},
    {1, 1, 80, "特殊合成", SpecialComposeText, KnownFirstBy<SpecialComposeValue>, nullptr, SpecialComposeValue, nullptr, 0},
    QV_CARD_SKILL("豪傑", 1),
    QV_CARD_SKILL("一騎", 2),
    QV_CARD_SKILL("神速", 3),
    QV_CARD_SKILL("水練", 4),
    QV_CARD_SKILL("遠射", 5),
    QV_CARD_SKILL("攻城", 6),
    QV_CARD_SKILL("冷静", 7),
    QV_CARD_SKILL("軍師", 8),
    QV_CARD_SKILL("鬼謀", 9),
    {0, 0, -1, "", nullptr, nullptr, nullptr, nullptr, nullptr, 0},
};
// clang-format on
static_assert(sizeof(kCardColumns) / sizeof(kCardColumns[0]) == kCardColumnCount + 1);

#undef QV_CARD_NUMBER
#undef QV_CARD_SKILL

// ---- match history

// The record's raw texts are bounded: a name in bytes 8-136, the date-time in 137-175.
std::string RawText(const CNetHistory* h, int offset, int bytes)
{
    // Returns a string of its own, so two fields can be held side by side while they are compared.
    return h->GetRawText(offset, bytes);
}

int HistoryNumber(const void* o)
{
    return HistoryOf(o) != nullptr ? HistoryOf(o)->GetMatchNumber() : -1;
}

int HistoryResult(const void* o)
{
    return HistoryOf(o) != nullptr ? HistoryOf(o)->GetResult() : -1;
}

const char* OpponentText(const void* o)
{
    return HistoryOf(o) != nullptr ? HistoryOf(o)->GetName() : "";
}

const char* ResultText(const void* o)
{
    static const char* const k[] = {"敗北", "勝利", "引分"};
    const int result = HistoryResult(o);
    // Result 0 is a defeat, 1 a victory and 2 a draw; anything else, including the -1 of a missing
    // record, stays blank.
    return unsigned(result) < 3u ? k[result] : "";
}

const char* DateText(const void* o)
{
    return HistoryOf(o) != nullptr ? HistoryOf(o)->GetDateText() : "";
}

// Says only whether there is a record: 0 for any match, -1 for none. The order by date comes from
// the raw text comparison instead.
int DateValue(const void* o)
{
    return HistoryOf(o) != nullptr ? 0 : -1;
}

// Byte order, an empty text last.
int CompareRaw(const std::string& s, const std::string& r)
{
    // If only s is empty this is 1 - 0 = 1 and s goes after r; if only r is empty it is -1; two
    // empty texts are equal.
    if (s.empty() || r.empty()) {
        return int(s.empty()) - int(r.empty());
    }
    return s.compare(r);
}

// The comparison functions receive list rows, so RowObject must unwrap them before the cast. The
// arguments choose the raw bytes: 8 and 129 cover the whole name up to byte 136, while 137 and 23
// cover bytes 137 to 159, the first part of the date-time. A missing record counts as an empty
// text.
template <int Offset, int Bytes> int CompareHistoryText(const void* a, const void* b)
{
    const CNetHistory* s = HistoryOf(RowObject(a));
    const CNetHistory* r = HistoryOf(RowObject(b));
    return CompareRaw(s != nullptr ? RawText(s, Offset, Bytes) : "", r != nullptr ? RawText(r, Offset, Bytes) : "");
}

// The other direction keeps the empty texts last too.
template <int Offset, int Bytes> int CompareHistoryTextReverse(const void* a, const void* b)
{
    const CNetHistory* s = HistoryOf(RowObject(a));
    const CNetHistory* r = HistoryOf(RowObject(b));
    const std::string st = s != nullptr ? RawText(s, Offset, Bytes) : "";
    const std::string rt = r != nullptr ? RawText(r, Offset, Bytes) : "";
    // Negating every result would turn the 1 that puts an empty text last into -1 and move it to
    // the front, so only comparisons of two filled texts are negated.
    return st.empty() || rt.empty() ? CompareRaw(st, rt) : -CompareRaw(st, rt);
}

// clang-format off
const ListColumnDef kHistoryColumns[] = {
    {0, 1, 320, "対戦相手", OpponentText, CompareHistoryText<8, 129>, CompareHistoryTextReverse<8, 129>, HistoryNumber, nullptr, 0},
    {0, 1, 40, "勝敗", ResultText, KnownFirstBy<HistoryResult>, nullptr, HistoryResult, nullptr, 0},
    {0, 1, 110, "日時", DateText, CompareHistoryText<137, 23>, CompareHistoryTextReverse<137, 23>, DateValue, nullptr, 0},
    {0, 0, -1, "", nullptr, nullptr, nullptr, nullptr, nullptr, 0},
};
// clang-format on
static_assert(sizeof(kHistoryColumns) / sizeof(kHistoryColumns[0]) == kHistoryColumnCount + 1);

// ---- card masters and ranking: defined for the texts and the details; no list is built on them

const CNetCard* M(const void* object)
{
    return static_cast<const CNetCard*>(object);
}

int MasterId(const void* o)
{
    return M(o) != nullptr ? M(o)->GetCardId() : -1;
}

const char* MasterName(const void* o)
{
    const char* name = M(o) != nullptr ? M(o)->GetFullName() : nullptr;
    return name != nullptr ? name : "";
}

// Null for a missing card, for the reading comparisons; the display goes through
// MasterReadingText, which replaces null with an empty string.
const char* MasterReading(const void* o)
{
    return M(o) != nullptr ? M(o)->GetNameReading() : nullptr;
}

const char* MasterReadingText(const void* o)
{
    const char* reading = MasterReading(o);
    return reading != nullptr ? reading : "";
}

int MasterCost(const void* o)
{
    return M(o) != nullptr ? M(o)->GetCost() : -1;
}

int MasterTroops(const void* o)
{
    return M(o) != nullptr ? M(o)->GetTroops() : -1;
}

// Kind 0 is leadership, 1 war power and 2 intelligence, as the column table below titles them.
template <int Kind> int MasterAbility(const void* o)
{
    return M(o) != nullptr ? M(o)->GetBaseAbility(Kind) : -1;
}

const CHeika* MasterHeika(const void* o)
{
    return M(o) != nullptr ? GetHeikaTable()->GetHeika(M(o)->GetHeikaIndex()) : nullptr;
}

const char* MasterHeikaText(const void* o)
{
    return MasterHeika(o) != nullptr ? GetRecordName(MasterHeika(o)) : "";
}

const CTactics* MasterTactics(const void* o)
{
    return M(o) != nullptr ? static_cast<const CTactics*>(GetTacticsTable()->GetTactics(M(o)->GetTacticsIndex()))
                           : nullptr;
}

const char* MasterTacticsText(const void* o)
{
    return MasterTactics(o) != nullptr ? MasterTactics(o)->GetName() : "";
}

const char* MasterTacticsDescription(const void* o)
{
    return MasterTactics(o) != nullptr ? MasterTactics(o)->GetDescription() : "";
}

// The counterpart of the card number macro, but it takes a finished value function instead of a
// getter, so a template such as MasterAbility fits as well.
#define QV_MASTER_NUMBER(title, width, value)                                                                          \
    {                                                                                                                  \
        2, 1, width, title, NumberText<value>, KnownFirstBy<value>, nullptr, value, nullptr, 0                         \
    }

// The troop-type column sorts by intelligence; no list sorts this table.
// clang-format off
const ListColumnDef kCardMasterColumns[] = {
    {0, 1, 100, "武将", MasterName, ReadingBy<MasterReading>, ReadingReverseBy<MasterReading>, MasterId, nullptr, 0},
    {0, 1, 140, "読み", MasterReadingText, ReadingBy<MasterReading>, ReadingReverseBy<MasterReading>, MasterId, nullptr, 0},
    QV_MASTER_NUMBER("コスト", 60, MasterCost),
    QV_MASTER_NUMBER("統率", 60, MasterAbility<0>),
    QV_MASTER_NUMBER("武力", 60, MasterAbility<1>),
    QV_MASTER_NUMBER("知力", 60, MasterAbility<2>),
    {0, 1, 60, "兵科", MasterHeikaText, KnownFirstBy<MasterAbility<2>>, nullptr, MasterAbility<2>, nullptr, 0},
    QV_MASTER_NUMBER("兵力", 80, MasterTroops),
    {0, 1, 140, "戦法", MasterTacticsText, KnownFirstBy<MasterId>, nullptr, MasterId, nullptr, 0},
    {0, 1, 520, "説明", MasterTacticsDescription, KnownFirstBy<MasterId>, nullptr, MasterId, nullptr, 0},
    {0, 1, 100, "武将", MasterName, ReadingBy<MasterReading>, ReadingReverseBy<MasterReading>, MasterId, nullptr, 0},
    {0, 0, -1, "", nullptr, nullptr, nullptr, nullptr, nullptr, 0},
};
// clang-format on
static_assert(sizeof(kCardMasterColumns) / sizeof(kCardMasterColumns[0]) == kCardMasterColumnCount + 1);

#undef QV_MASTER_NUMBER

// A ranking entry begins with the user's plate (fame at 140, battles, wins and losses from 148);
// its rank is at 160 and the user id at 164.
template <int (CNetRanking::*Field)() const> int RankingField(const void* o)
{
    const CNetRanking* r = static_cast<const CNetRanking*>(o);
    return r != nullptr ? (r->*Field)() : -1;
}

const char* RankingName(const void* o)
{
    return o != nullptr ? static_cast<const CNetRanking*>(o)->GetName() : "";
}

// All these columns share a width of 80. The argument is a full member pointer, class name
// included, unlike the card macro, which adds the class itself.
#define QV_RANKING_NUMBER(title, field)                                                                                \
    {                                                                                                                  \
        2, 1, 80, title, NumberText<RankingField<field>>, KnownFirstBy<RankingField<field>>, nullptr,                  \
            RankingField<field>, nullptr, 0                                                                            \
    }

// clang-format off
const ListColumnDef kRankingColumns[] = {
    {0, 1, 120, "勢力名", RankingName, KnownFirstBy<RankingField<&CNetRanking::GetRank>>, nullptr,
     RankingField<&CNetRanking::GetRank>, nullptr, 0},
    QV_RANKING_NUMBER("順位", &CNetRanking::GetRank),
    QV_RANKING_NUMBER("勇名", &CNetRanking::GetFame),
    QV_RANKING_NUMBER("対戦数", &CNetRanking::GetMatchCount),
    QV_RANKING_NUMBER("勝利数", &CNetRanking::GetWinCount),
    QV_RANKING_NUMBER("敗北数", &CNetRanking::GetLossCount),
    QV_RANKING_NUMBER("パラム", &CNetRanking::GetPlateRank),
    QV_RANKING_NUMBER("番号", &CNetRanking::GetUserId),
    {0, 0, -1, "", nullptr, nullptr, nullptr, nullptr, nullptr, 0},
};
// clang-format on
static_assert(sizeof(kRankingColumns) / sizeof(kRankingColumns[0]) == kRankingColumnCount + 1);

#undef QV_RANKING_NUMBER

// ---- pages

constexpr int kNameColumns[] = {0, -1};
// The numbers are positions in kCardColumns and -1 ends the list. This page reads name, reading,
// rarity (13), cost (2), the three abilities (5 to 7), troops (9), troop type (8) and tactics
// (10).
constexpr int kAbilityColumns[] = {0, 1, 13, 2, 5, 6, 7, 9, 8, 10, -1};
constexpr int kTacticsColumns[] = {0, 10, 11, 12, -1};
// Columns 15 to 23 are the nine skill marks, in the order of kinds 1 to 9.
constexpr int kSkillColumns[] = {0, 15, 16, 17, 18, 19, 20, 21, 22, 23, -1};
constexpr int kStateColumns[] = {0, 3, 4, 5, 6, 7, -1};
constexpr int kHistoryPageColumns[] = {0, 1, 2, -1};
constexpr int kSpare0[] = {0, 13, 2, 5, 6, 7, 3, 9, 8, 10, 11, -1};
constexpr int kSpare2[] = {0, 3, 4, 13, 2, 5, 6, 7, 9, 8, 10, 11, -1};
constexpr int kSpare3[] = {0, 14, 13, 3, 4, 2, 5, 6, 7, 9, 8, -1};

// The entry with null columns ends the set. The name-only page must stay first, because the picker
// set is this same array entered at its second entry.
const ListColumnPage kComposePages[] = {
    {kNameColumns, "関連", nullptr},  {kAbilityColumns, "能力", nullptr}, {kTacticsColumns, "戦法", nullptr},
    {kSkillColumns, "特技", nullptr}, {kStateColumns, "状態", nullptr},   {nullptr, "", nullptr},
};
const ListColumnPage kHistoryPages[] = {{kHistoryPageColumns, "基本", nullptr}, {nullptr, "", nullptr}};
// Has no closing entry, so it must not be walked as a page set; GetCardSparePage hands out single
// pages. The first two entries share one column list.
const ListColumnPage kCardSparePages[] = {
    {kSpare0, "関連", nullptr},
    {kSpare0, "関連", nullptr},
    {kSpare2, "関連", nullptr},
    {kSpare3, "関連", nullptr},
};

} // namespace

// The column is not range-checked: it must lie between 0 and kCardColumnCount, where the last
// value reaches the closing row with width -1. The other three getters work the same way with
// their own counts.
const ListColumnDef* GetCardColumn(int column)
{
    return &kCardColumns[column];
}

const ListColumnDef* GetHistoryColumn(int column)
{
    return &kHistoryColumns[column];
}

const ListColumnDef* GetCardMasterColumn(int column)
{
    return &kCardMasterColumns[column];
}

const ListColumnDef* GetRankingColumn(int column)
{
    return &kRankingColumns[column];
}

// Skill 16 has no column, so the numbers jump: kind 6 gives 15 and kind 7 gives 17. Kinds outside
// 1 to 9 give -1.
int GetCardSkillColumnSkill(int kind)
{
    static const int kSkills[] = {10, 11, 12, 13, 14, 15, 17, 18, 19};
    return kind >= 1 && kind <= 9 ? kSkills[kind - 1] : -1;
}

// The object must really be a CNetUserCard, since the cast does not check it. A null card, an
// unknown kind, a skill absent from the skill table and a card without a master all count as not
// having the skill.
int HasCardSkill(int kind, const CObject* userCard)
{
    const CNetUserCard* card = static_cast<const CNetUserCard*>(userCard);
    const int skill = GetCardSkillColumnSkill(kind);
    if (card == nullptr || skill < 0 || GetSkillTable()->GetSkill(skill) == nullptr || card->GetMaster() == nullptr) {
        return 0;
    }
    // A card has five skill slots, and a match in any of them is enough.
    for (int slot = 0; slot < 5; ++slot) {
        if (card->GetSkill(slot) == skill) {
            return 1;
        }
    }
    return 0;
}

// The message numbers run on without a gap while the skill numbers skip 16: skill 15 gives 6322
// and skill 17 gives 6323. Skill 16 and all numbers outside 10 to 19 give 0, meaning no message.
int GetCardSkillMessageId(int skill)
{
    if (skill >= 10 && skill <= 15) {
        return 6317 + skill - 10;
    }
    return skill >= 17 && skill <= 19 ? 6323 + skill - 17 : 0;
}

// Stores the index unchecked, and it stays in force until the next call. Pass a negative value to
// clear it, which blanks the 特殊合成 column.
void SetComposeBaseCard(int userCard)
{
    s_composeBaseCard = userCard;
}

int GetComposeBaseCard()
{
    return s_composeBaseCard;
}

const ListColumnPage* GetCardPages(CardPageSet set)
{
    switch (set) {
    case CardPageSet::kCompose:
        return kComposePages;
    case CardPageSet::kPicker:
        // Skips the name-only page, so the picker starts at 能力 and shares the remaining pages and
        // the closing entry with the compose set.
        return kComposePages + 1;
    case CardPageSet::kHistory:
        return kHistoryPages;
    }
    // Reached only by a value outside the enum's cases, which gets the compose pages.
    return kComposePages;
}

// The literal 4 must follow the length of kCardSparePages; an index outside 0 to 3 gives null.
const ListColumnPage* GetCardSparePage(int index)
{
    return index >= 0 && index < 4 ? &kCardSparePages[index] : nullptr;
}
