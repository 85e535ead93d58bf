/*
 * Describes the petition list as a table of columns, each pairing a text function with an integer
 * sort key read from the same CPetition. Rows arrive as untyped pointers, and P casts them back,
 * so only petitions may be passed. A null row gives -1 from the key helpers here and mostly empty
 * text, which lets the text functions build on the keys without testing the pointer again. The
 * page table then picks which columns are shown, by their index in the column table.
 */
#include "info/petition_columns.h"

#include "info/column_rules.h"
#include "platform/ring_string_buffer.h"
#include "world/person_tables.h"

namespace {

// Any gold cost sorts after every food cost. The gold is added above the widest food field, not
// scaled by 65536: a gold cost of 32768 or more overflowed the key and sorted first.
constexpr int kGoldKeyBase = 1 << 17;

const CPetition* P(const void* object)
{
    return static_cast<const CPetition*>(object);
}

int PetitionId(const void* o)
{
    return P(o) != nullptr ? P(o)->GetIndex() : -1;
}

int Risk(const void* o)
{
    return P(o) != nullptr ? P(o)->GetDifficulty() : -1;
}

// A null row arrives here as risk -1 and fails the range test, so it gives empty text.
const char* RiskText(const void* o)
{
    static const char* const kRisks[] = {"なし", "やや高い", "かなり高い"};
    const int risk = Risk(o);
    return risk >= 0 && risk < 3 ? kRisks[risk] : "";
}

const CSkill* SkillOf(const void* o)
{
    // Turns a missing petition and a skill number outside 0-19 into the same null, so the table is
    // never asked for an invalid skill.
    const int skill = P(o) != nullptr ? P(o)->GetSkill() : -1;
    return skill >= 0 && skill < 20 ? GetSkillTable()->GetSkill(skill) : nullptr;
}

int SkillId(const void* o)
{
    return SkillOf(o) != nullptr ? SkillOf(o)->GetNumber() : -1;
}

const char* SkillText(const void* o)
{
    return GetRecordName(SkillOf(o));
}

int Fame(const void* o)
{
    return P(o) != nullptr ? P(o)->GetFameReward() : -1;
}

const char* FameText(const void* o)
{
    return Fame(o) > 0 ? FormatScratchString(GetScratchRing(), "+%d", Fame(o)) : "";
}

// Tests gold before food, as CostText does, so the order matches the text shown. With 200 gold and
// 5000 food the key is 131072 + 200 = 131272 and the food is ignored; with food alone it is 5000,
// and with neither it is -1.
int CostKey(const void* o)
{
    if (P(o) == nullptr) {
        return -1;
    }
    if (P(o)->GetGold() > 0) {
        return kGoldKeyBase + P(o)->GetGold();
    }
    return P(o)->GetFood() > 0 ? P(o)->GetFood() : -1;
}

// The gold cost alone when there is one.
const char* CostText(const void* o)
{
    if (P(o) == nullptr) {
        return "";
    }
    if (P(o)->GetGold() > 0) {
        return FormatScratchString(GetScratchRing(), "金%d", P(o)->GetGold());
    }
    return P(o)->GetFood() > 0 ? FormatScratchString(GetScratchRing(), "兵糧%d", P(o)->GetFood()) : "";
}

// Blank unless there is a positive growth to show. Its column sorts by petition id, not by this
// text.
const char* AbilityText(const void* o)
{
    if (P(o) == nullptr || P(o)->GetGrowth() <= 0 || P(o)->GetAbility() > 3) {
        return "";
    }
    return FormatScratchString(GetScratchRing(), "%s%s%d", GetParamNameText(P(o)->GetAbility()), "＋",
                               P(o)->GetGrowth());
}

const char* TitleText(const void* o)
{
    return P(o) != nullptr && P(o)->IsBound() ? P(o)->GetTitle() : "";
}

// clang-format off
const ListColumnDef kPetitionColumns[] = {
    {0, 0, 240, "陳情", TitleText, KnownFirstBy<PetitionId>, nullptr, PetitionId, nullptr, 1},
    {0, 0, 100, "負傷の危険", RiskText, KnownFirstBy<Risk>, nullptr, Risk, nullptr, 0},
    {0, 0, 80, "修得特技", SkillText, KnownFirstBy<SkillId>, KnownFirstDescBy<SkillId>, SkillId, nullptr, 1},
    {2, 0, 40, "名声", FameText, KnownFirstBy<Fame>, nullptr, Fame, nullptr, 1},
    {0, 0, 90, "費用", CostText, KnownFirstBy<CostKey>, nullptr, CostKey, nullptr, 0},
    {0, 0, 80, "上昇能力", AbilityText, KnownFirstBy<PetitionId>, nullptr, PetitionId, nullptr, 1},
    {1, 0, 50, "VALID", ObjectValidText, SetFirstBy<ObjectValidValue>, nullptr, ObjectValidValue, nullptr, 0},
    {2, 0, 40, "番号", NumberText<PetitionId>, MissingFirstBy<PetitionId>, nullptr, PetitionId, nullptr, 0},
    {0, 0, -1, "", nullptr, nullptr, nullptr, nullptr, nullptr, 0},
};
// clang-format on
static_assert(sizeof(kPetitionColumns) / sizeof(kPetitionColumns[0]) == kPetitionColumnCount + 1);

// Entries are positions in kPetitionColumns, ended by -1, so reordering that table means
// renumbering here. Columns 6 and 7 are defined but not on this page.
constexpr int kPetitionPage[] = {0, 1, 2, 3, 4, 5, -1};
const ListColumnPage kPetitionPages[] = {{kPetitionPage, "陳情", nullptr}, {nullptr, "", nullptr}};

} // namespace

// The index is not checked: the caller must keep it within the table, whose last row is the empty
// end marker.
const ListColumnDef* GetPetitionColumn(int column)
{
    return &kPetitionColumns[column];
}

const ListColumnPage* GetPetitionPages()
{
    return kPetitionPages;
}
