/*
 * Turns a choice of user-card table indexes into everything the compose scene shows, asks and
 * sends: experience gain, level preview, picker lists, request bytes and animation set-ups. Cards
 * are looked up afresh from the user-card table on each call, so a choice means something only
 * against the table it was made with. A builder fills the picker's items, the matching apply
 * function turns the picked items back into indexes, and the calculations then read the choice.
 * After the service answers, the base can be found again only by its two key words. The material
 * picker also sets comparison state around its sort.
 */
#include "online/scenes/card_compose_rules.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "host/bytes.h"
#include "info/online_card_columns.h"
#include "info/pick_state.h"
#include "platform/err_log_file.h"
#include "world/online_tables.h"
#include "world/random.h"
#include "world/rules/online_cards.h"

namespace {

// Words of the online configuration read here: the experience table (row = base rarity), the
// same-card and the level percentages; the thresholds follow at word 21.
constexpr int kExpTableWord = 3;
constexpr int kSameCardPercentWord = 19;
constexpr int kLevelPercentWord = 20;

uint32_t ConfigWord(int word)
{
    // Words are little-endian at four bytes each, so word 19 is read at byte 76.
    return host::ReadLE32(GetNetConfig()->Data() + 4 * word);
}

// Callers hand empty slots (-1) straight in and take a null result as "no card".
CNetUserCard* UserCard(int index)
{
    return GetNetUserCardTable()->GetNetUserCard(index);
}

void LogNumber(const char* format, int value, int other)
{
    char line[128];
    std::snprintf(line, sizeof(line), format, value, other);
    LogLine(line);
}

uint32_t ExpCap(const CNetUserCard& card)
{
    return uint32_t(card.GetExpCap());
}

// Asked only with indexes from 0 up, so the -1 of an empty slot cannot match.
bool IsMaterial(const ComposeChoice& choice, int index)
{
    return std::find(std::begin(choice.materials), std::end(choice.materials), index) != std::end(choice.materials);
}

// MergeSort comparers over 32-bit table indexes: a result above 0 puts the right card first.
// The same card is equal to itself; a missing card goes last.
int IndexOf(const void* element)
{
    // Copied out rather than read through a cast pointer, so the element needs no particular
    // alignment.
    int32_t v;
    std::memcpy(&v, element, sizeof v);
    return v;
}

// Gives 1 only when the right card must come first and 0 otherwise, never a negative value. Equal
// cards therefore keep the order an earlier pass gave them, which is what SortIndexes builds on.
template <int (*Value)(const CNetUserCard&)> int CompareDescending(const void*, const void* left, const void* right)
{
    const int l = IndexOf(left);
    const int r = IndexOf(right);
    if (l == r) {
        return 0;
    }
    const CNetUserCard* a = UserCard(l);
    const CNetUserCard* b = UserCard(r);
    if (a == nullptr || b == nullptr) {
        return a == nullptr && b != nullptr ? 1 : 0;
    }
    return Value(*a) < Value(*b) ? 1 : 0;
}

int LeadershipOf(const CNetUserCard& c)
{
    return c.GetLeadership();
}
int CostOf(const CNetUserCard& c)
{
    return c.GetCost();
}
int RarityOf(const CNetUserCard& c)
{
    return c.GetRarity();
}
int ExpInLevelOf(const CNetUserCard& c)
{
    return c.GetExpInLevel();
}
int LevelOf(const CNetUserCard& c)
{
    return c.GetLevel();
}

// Set just before the material picker sorts and put back to -1 after it, because the comparers
// take no context. While it is -1, FusesWithBase gives 0 for every card and that pass changes
// nothing.
int s_fusionBase = -1; // master card id of the material picker's base

// A yes/no sort key: descending order brings the 1s, the cards that fuse, to the front.
int FusesWithBase(const CNetUserCard& c)
{
    return s_fusionBase >= 0 && FindComposeResult(c.GetMasterIndex(), s_fusionBase) != -1 ? 1 : 0;
}

// Runs one full stable sort per comparer, from the least to the most important key. Sorting by
// cost and then by rarity leaves cards of equal rarity in cost order; reversing the list would
// reverse the priorities.
void SortIndexes(std::vector<int32_t>& order, std::initializer_list<MergeCompare> passes)
{
    for (MergeCompare compare : passes) {
        MergeSort(order.data(), order.size(), sizeof(int32_t), compare, nullptr);
    }
}

// Every user card in table order; false when one below the count cannot be obtained.
bool AllCards(std::vector<int32_t>& order)
{
    // The cap matches the 1000 items a picker's array must hold; cards beyond it are not offered.
    const int count = std::min(GetNetUserCardTable()->GetCount(), kComposePickCapacity);
    order.clear();
    for (int k = 0; k < count; ++k) {
        if (UserCard(k) == nullptr) {
            return false;
        }
        order.push_back(k);
    }
    return true;
}

constexpr const char* kBaseColumns[] = {"武将", "Lv",   "経験", "ﾚｱﾘﾃｨ", "ｺｽﾄ",  "統率", "武力",
                                        "知力", "兵力", "兵科", "戦法",  "采配", nullptr};
constexpr const char* kMaterialColumns[] = {"武将", "特殊合成", "ﾚｱﾘﾃｨ", "Lv",   "経験", "ｺｽﾄ",
                                            "統率", "武力",     "知力",  "兵力", "兵科", nullptr};

void PutWord(std::vector<uint8_t>& block, size_t offset, uint32_t v)
{
    host::WriteLE32(block.data() + offset, v);
}

} // namespace

ComposeChoice::ComposeChoice()
{
    Clear();
}

void ComposeChoice::Clear()
{
    base = -1;
    std::fill(std::begin(materials), std::end(materials), -1);
}

int ComposeChoice::MaterialCount() const
{
    return int(std::count_if(std::begin(materials), std::end(materials), [](int32_t m) { return m != -1; }));
}

// The same master card gives the table value times the same-card percentage, whatever the
// material's level. Another card multiplies by its level: with a table value of 100, level 4 and
// 50 percent the gain is 4 * 100 * 50 / 100 = 200. The fraction is cut off, not rounded.
int ComputeComposeExp(const CNetUserCard* base, const CNetUserCard* material)
{
    if (base == nullptr || material == nullptr) {
        return 0;
    }
    // The base picks the row and the material the column: base rarity 2 with material rarity 1
    // reads word 3 + 2 * 4 + 1 = 12. The last cell is word 18, directly before the percentages.
    const int row = base->GetRarity();
    const int column = material->GetRarity();
    // The table has four rarities; a master card from the service with another gives nothing.
    if (unsigned(row) > 3u || unsigned(column) > 3u) {
        LogNumber("compose: rarity %d or %d outside the experience table\n", row, column);
        return 0;
    }
    const double v = double(int32_t(ConfigWord(kExpTableWord + row * 4 + column)));
    if (base->GetMasterIndex() == material->GetMasterIndex()) {
        return int(v * double(ConfigWord(kSameCardPercentWord)) / 100.0);
    }
    return int(double(material->GetLevel()) * v * double(ConfigWord(kLevelPercentWord)) / 100.0);
}

int ComputeComposeTotalGain(const ComposeChoice& choice)
{
    const CNetUserCard* base = UserCard(choice.base);
    if (base == nullptr) {
        return 0;
    }
    int total = 0;
    for (int32_t m : choice.materials) {
        if (m != -1) {
            // A material whose card is missing adds 0 and does not spoil the sum.
            total += ComputeComposeExp(base, UserCard(m));
        }
    }
    return total;
}

int GetComposeFusionResult(const ComposeChoice& choice)
{
    const CNetUserCard* base = UserCard(choice.base);
    if (base == nullptr || choice.MaterialCount() != 1) {
        return -1;
    }
    // The count of 1 above guarantees a hit, so the dereference below is valid. The search is
    // needed because the count does not tell which slot is filled.
    const int32_t* m =
        std::find_if(std::begin(choice.materials), std::end(choice.materials), [](int32_t v) { return v != -1; });
    const CNetUserCard* material = UserCard(*m);
    return material == nullptr ? -1 : FindComposeResult(base->GetMasterIndex(), material->GetMasterIndex());
}

// Threshold 0 is where level 2 begins, hence the offset of two: level 3 starts at threshold 1 and
// level 9 at threshold 7.
uint32_t GetLevelStartExp(int level)
{
    return level <= 1 ? 0 : GetNetConfig()->GetThreshold((level - 2) % 8);
}

// The experience between a level's start and the next one: level 1 spans threshold 0 itself, level
// 3 spans threshold 2 minus threshold 1.
int GetLevelSpanExp(int level)
{
    const CNetConfig* config = GetNetConfig();
    if (level <= 1) {
        return int(config->GetThreshold(0));
    }
    return int(config->GetThreshold((level - 1) % 8) - config->GetThreshold((level - 2) % 8));
}

ComposePreview ComputeComposePreview(const ComposeChoice& choice)
{
    ComposePreview p;
    const CNetUserCard* base = UserCard(choice.base);
    p.gain = ComputeComposeTotalGain(choice);
    // The gain is already filled in here, so a caller can read it even when shown stays 0, as it
    // does for a fusion.
    if (base == nullptr || p.gain < 1 || GetComposeFusionResult(choice) != -1) {
        return p;
    }
    const uint32_t cap = ExpCap(*base);
    p.shown = 1;
    // The cap applies to the sum, not to the gain: 950 + 100 under a cap of 1000 gives 1000, while
    // gain still reads 100.
    p.newExp = std::min(uint32_t(base->GetExp() + uint32_t(p.gain)), cap);
    p.levelBefore = base->GetLevel();
    p.levelAfter = GetCardLevelForExp(p.newExp);
    p.newExpInLevel = int(std::min(p.newExp - GetLevelStartExp(p.levelAfter), cap));
    p.newSpan = GetLevelSpanExp(p.levelAfter);
    p.abilityRaise = p.levelAfter > p.levelBefore ? p.levelAfter - p.levelBefore : 0;
    // A new experience below the old level's start (a cap under it) shows no text.
    const uint32_t start = GetLevelStartExp(p.levelBefore);
    // The comparison must come before the subtraction: both values are unsigned, and a new
    // experience below the start would wrap to a huge number.
    p.expTextShown = p.newExp > start && std::min(p.newExp - start, cap) >= 1 ? 1 : 0;
    return p;
}

// Any choice that does not fuse gets the reinforcement message, even an empty one, so the caller
// has to check first that there is something to compose.
int GetComposeConfirmMessage(const ComposeChoice& choice)
{
    return GetComposeFusionResult(choice) != -1 ? kComposeFusionMessage : kComposeReinforceMessage;
}

int HasComposeExpWarning(const ComposeChoice& choice)
{
    for (int32_t m : choice.materials) {
        const CNetUserCard* card = m == -1 ? nullptr : UserCard(m);
        if (card != nullptr && card->GetExp() != 0) {
            return 1;
        }
    }
    return 0;
}

// The caller provides room for 1000 items. They hold pointers to the table's cards and are matched
// by address later, so the table must not be replaced while the picker is open.
int BuildComposeBasePickItems(const ComposeChoice& choice, PickItem* items)
{
    std::vector<int32_t> order;
    if (!AllCards(order)) {
        return -1;
    }
    // The last pass decides first: level, experience in level, rarity, cost, leadership, reading.
    SortIndexes(order, {CompareCardsByName, CompareDescending<LeadershipOf>, CompareDescending<CostOf>,
                        CompareDescending<RarityOf>, CompareDescending<ExpInLevelOf>, CompareDescending<LevelOf>});
    for (size_t k = 0; k < order.size(); ++k) {
        InitPickItem(items[k]);
        items[k] = PickItem{UserCard(order[k]), IsMaterial(choice, order[k]) ? 0 : 1, 0};
    }
    return int(order.size());
}

int BuildComposeMaterialPickItems(const ComposeChoice& choice, PickItem* items)
{
    std::vector<int32_t> order;
    if (!AllCards(order)) {
        return -1;
    }
    const CNetUserCard* base = UserCard(choice.base);
    // Stays published after this function returns, since the open picker still needs it; the two
    // sort references below are reset at once. When the card list cannot be built, none of the
    // three is touched.
    SetComposeBaseCard(base == nullptr ? -1 : choice.base);
    // Must precede the sort: CompareByReferenceGroup takes its reference from here.
    SetCardCompareReference(base);
    s_fusionBase = base == nullptr ? -1 : base->GetMasterIndex();
    // Fusable first, then the base's master card, rarity, level, leadership, reading.
    SortIndexes(order, {CompareCardsByName, CompareDescending<LeadershipOf>, CompareDescending<LevelOf>,
                        CompareDescending<RarityOf>, CompareByReferenceGroup, CompareDescending<FusesWithBase>});
    SetCardCompareReference(nullptr);
    s_fusionBase = -1;
    for (size_t k = 0; k < order.size(); ++k) {
        InitPickItem(items[k]);
        // The base is neither selectable nor preselected, even if the material list happens to
        // contain it.
        const bool isBase = order[k] == choice.base;
        items[k] = PickItem{UserCard(order[k]), isBase ? 0 : 1, !isBase && IsMaterial(choice, order[k]) ? 1 : 0};
    }
    return int(order.size());
}

namespace {

// The table index of a picked card; -1 for an item without a card of the table.
int TableIndexOf(const PickItem& item)
{
    CNetUserCardElement* table = GetNetUserCardTable();
    for (int k = 0; k < table->GetCount(); ++k) {
        // Compares addresses, not card contents, so two copies of the same master card remain
        // distinct.
        if (table->GetNetUserCard(k) == item.object) {
            return k;
        }
    }
    return -1;
}

} // namespace

void ApplyComposeBasePick(ComposeChoice& choice, int result, const PickItem* items, int count)
{
    if (result < 0) {
        return;
    }
    if (result >= count) {
        LogNumber("compose: base pick %d outside the %d items\n", result, count);
        return;
    }
    // Becomes -1 when the picked item's card is no longer in the table, which leaves the choice
    // without a base.
    choice.base = TableIndexOf(items[result]);
}

// Only the sign of the result matters here; the selection itself is read from the items.
void ApplyComposeMaterialPick(ComposeChoice& choice, int result, const PickItem* items, int count)
{
    if (result < 0) {
        return;
    }
    // Emptied first, so confirming with nothing selected clears the materials.
    std::fill(std::begin(choice.materials), std::end(choice.materials), -1);
    int n = 0;
    // Fills the slots from the front without gaps, in picker order, and stops at 100.
    // FillFusionSetup depends on this packing because it reads slot 0.
    for (int k = 0; k < count && n < kComposeMaterialCount; ++k) {
        if (items[k].selected != 0) {
            const int index = TableIndexOf(items[k]);
            if (index >= 0) {
                choice.materials[n++] = index;
            }
        }
    }
}

const char* const* GetComposeBasePickColumns()
{
    return kBaseColumns;
}

const char* const* GetComposeMaterialPickColumns()
{
    return kMaterialColumns;
}

std::vector<uint8_t> BuildComposeRequest(const ComposeChoice& choice)
{
    const CNetUserCard* base = UserCard(choice.base);
    const int n = choice.MaterialCount();
    if (base == nullptr || n == 0) {
        return {};
    }
    // A 16-byte head plus 8 bytes per material: two materials make 32 bytes.
    std::vector<uint8_t> block(size_t(n) * 8 + 16, 0);
    PutWord(block, 0, base->GetKeyWord(0));
    PutWord(block, 4, base->GetKeyWord(1));
    PutWord(block, 8, 0xFFFFFFFFu);
    PutWord(block, 12, uint32_t(n));
    size_t at = 16;
    for (int32_t m : choice.materials) {
        if (m == -1) {
            continue;
        }
        const CNetUserCard* material = UserCard(m);
        if (material == nullptr) {
            LogNumber("compose: material %d is not in the card table (%d cards)\n", m,
                      GetNetUserCardTable()->GetCount());
            // The count is already written in the head, so skipping one material would leave it
            // larger than the pairs that follow. The whole block is dropped instead.
            return {};
        }
        PutWord(block, at, material->GetKeyWord(0));
        PutWord(block, at + 4, material->GetKeyWord(1));
        at += 8;
    }
    return block;
}

int FindUserCardByKeys(uint32_t key0, uint32_t key1)
{
    CNetUserCardElement* table = GetNetUserCardTable();
    for (int k = 0; k < table->GetCount(); ++k) {
        const CNetUserCard* card = table->GetNetUserCard(k);
        if (card != nullptr && card->GetKeyWord(0) == key0 && card->GetKeyWord(1) == key1) {
            return k;
        }
    }
    return -1;
}

// The key words have to be saved before the table is updated, since the old index may then name
// another card or none.
void ApplyComposeAnswer(ComposeChoice& choice, int32_t composeResultWord0, uint32_t baseKey0, uint32_t baseKey1)
{
    // Every index refers to the table before the update. After a fusion the base stays empty.
    choice.Clear();
    if (composeResultWord0 == -1) {
        choice.base = FindUserCardByKeys(baseKey0, baseKey1);
    }
}

int FillFusionSetup(const ComposeChoice& choice, const ComposeSlotPositions& at, CardFusionSetup& setup)
{
    const CNetUserCard* base = UserCard(choice.base);
    const CNetUserCard* material = UserCard(choice.materials[0]);
    if (base == nullptr || material == nullptr) {
        return 0;
    }
    setup.priority = kComposeAnimationPriority;
    setup.baseCard = base->GetMasterIndex();
    setup.baseX = at.baseX;
    setup.baseY = at.baseY;
    setup.materialCard = material->GetMasterIndex();
    setup.materialX = at.materialX;
    setup.materialY = at.materialY;
    // Not checked here: a pair that does not fuse leaves -1 and the function still answers 1, so
    // GetComposeFusionResult should be consulted first.
    setup.resultCard = FindComposeResult(setup.baseCard, setup.materialCard);
    return 1;
}

int FillReinforceSetup(const ComposeChoice& choice, const ComposeSlotPositions& at, CardReinforceSetup& setup)
{
    const CNetUserCard* base = choice.base < kComposePickCapacity ? UserCard(choice.base) : nullptr;
    if (base == nullptr) {
        return 0;
    }
    setup.priority = kComposeAnimationPriority;
    setup.baseCard = base->GetMasterIndex();
    setup.baseX = at.baseX;
    setup.baseY = at.baseY;
    // The set-up has room for three pictures, so only the first three slots are passed on, while
    // the experience below counts every material.
    for (int k = 0; k < 3; ++k) {
        const int m = choice.materials[k];
        const CNetUserCard* card = m >= 0 && m < kComposePickCapacity ? UserCard(m) : nullptr;
        setup.materialCards[k] = card == nullptr ? -1 : card->GetMasterIndex();
    }
    setup.materialX = at.materialX;
    setup.materialY = at.materialY;
    const uint32_t cap = ExpCap(*base);
    setup.expBefore = int32_t(base->GetExp());
    // Same sum and cap as newExp in ComputeComposePreview, so the gauge ends on the previewed
    // value: 300 + 150 under a cap of 400 ends at 400.
    setup.expAfter = int32_t(std::min(uint32_t(base->GetExp() + uint32_t(ComputeComposeTotalGain(choice))), cap));
    setup.expCap = int32_t(cap);
    return 1;
}
