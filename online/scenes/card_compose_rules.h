#pragma once

#include <cstdint>
#include <vector>

class CNetUserCard;
struct PickItem;

// The compose scene's choice: the base card and up to 100 materials, user-card table indexes
// (-1 empty). Materials are kept from the front.
constexpr int kComposeMaterialCount = 100;
constexpr int kComposePickCapacity = 1000;
struct ComposeChoice {
    int32_t base = -1;
    int32_t materials[kComposeMaterialCount];
    ComposeChoice();
    void Clear();
    int MaterialCount() const; // entries different from -1
};

// Confirmations of the compose scene.
constexpr int kComposeFusionMessage = 6200;
constexpr int kComposeReinforceMessage = 6201;
constexpr int kComposeExpWarningMessage = 6202;

// Experience the material gives to the base card, from the online configuration; 0 when either
// card is missing.
int ComputeComposeExp(const CNetUserCard* base, const CNetUserCard* material);
// The sum over the filled materials; 0 without a base card.
int ComputeComposeTotalGain(const ComposeChoice& choice);

// The master card id a fusion of the choice would give: a base and exactly one material whose
// pair is in the compose table; -1 otherwise.
int GetComposeFusionResult(const ComposeChoice& choice);

// The preview of a reinforcement, valid when shown is set (a base, a gain of 1 or more, no fusion).
struct ComposePreview {
    int shown = 0;
    int gain = 0;
    uint32_t newExp = 0;   // min(base experience + gain, cap)
    int levelBefore = 1;   // L0
    int levelAfter = 1;    // L1
    int newExpInLevel = 0; // limited to the cap
    int newSpan = 0;       // span of L1
    int abilityRaise = 0;  // L1 - L0 when the level rises, else 0
    int expTextShown = 0;  // min(newExp - start(L0), cap) >= 1
};
ComposePreview ComputeComposePreview(const ComposeChoice& choice);

// Level arithmetic over the configuration's thresholds.
uint32_t GetLevelStartExp(int level);
int GetLevelSpanExp(int level);

// The confirmation to ask first: 6200 for a fusion, else 6201.
int GetComposeConfirmMessage(const ComposeChoice& choice);
// 1 when a chosen material has experience (message 6202 is asked as well).
int HasComposeExpWarning(const ComposeChoice& choice);

// The card pickers. Each fills up to 1000 items in the picker's order and answers the count, or -1
// when a user card below the table's count cannot be obtained (the picker is not opened).
// The base picker disables the chosen materials; the material picker disables the base,
// preselects the chosen materials and publishes the base for the 特殊合成 column.
int BuildComposeBasePickItems(const ComposeChoice& choice, PickItem* items);
int BuildComposeMaterialPickItems(const ComposeChoice& choice, PickItem* items);
// A picker's result (negative: cancelled, nothing changes). The base picker's result is the
// chosen item; the material picker replaces the whole material list by the selected items.
void ApplyComposeBasePick(ComposeChoice& choice, int result, const PickItem* items, int count);
void ApplyComposeMaterialPick(ComposeChoice& choice, int result, const PickItem* items, int count);
// The column names of the two pickers (null-terminated lists).
const char* const* GetComposeBasePickColumns();
const char* const* GetComposeMaterialPickColumns();

// The composeUserCard request block: base key words, -1, n, then the key words of each material
// in list order; n * 8 + 16 bytes. Empty when the base or a material cannot be obtained.
std::vector<uint8_t> BuildComposeRequest(const ComposeChoice& choice);

// After a reinforcement: the first card of the updated table whose two key words are these; -1
// when it is gone.
int FindUserCardByKeys(uint32_t key0, uint32_t key1);
// What follows a successful answer: the choice is cleared and, after a reinforcement (the compose
// result's first word -1), the old base found again by its key words.
void ApplyComposeAnswer(ComposeChoice& choice, int32_t composeResultWord0, uint32_t baseKey0, uint32_t baseKey1);

// The set-ups of the fusion and reinforcement animations, filled from the choice; the slot
// positions are the slot buttons' absolute positions.
struct ComposeSlotPositions {
    int baseX = 0, baseY = 0, materialX = 0, materialY = 0;
};
struct CardFusionSetup {
    void* allocator = nullptr;
    uint32_t priority = 0;
    int32_t baseCard = -1;
    int32_t baseX = 0, baseY = 0;
    int32_t materialCard = -1;
    int32_t materialX = 0, materialY = 0;
    int32_t resultCard = -1;
    void* view = nullptr;
};
struct CardReinforceSetup {
    void* allocator = nullptr;
    uint32_t priority = 0;
    int32_t baseCard = -1;
    int32_t baseX = 0, baseY = 0;
    int32_t materialCards[3] = {-1, -1, -1};
    int32_t materialX = 0, materialY = 0;
    void* view = nullptr;
    int32_t expBefore = 0;
    int32_t expAfter = 0;
    int32_t expCap = 0;
};
constexpr uint32_t kComposeAnimationPriority = 0x10001000;
// 0 when the base or the first material cannot be obtained (the set-up is left as it was).
int FillFusionSetup(const ComposeChoice& choice, const ComposeSlotPositions& at, CardFusionSetup& setup);
// 0 when the base index is 1000 or more or its card cannot be obtained.
int FillReinforceSetup(const ComposeChoice& choice, const ComposeSlotPositions& at, CardReinforceSetup& setup);
