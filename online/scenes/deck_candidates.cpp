/*
 * Builds the lists a card picker offers for the deck, either for one slot or for the whole deck.
 * Both entry points run the same three steps over a local array of table indexes: BuildCandidates
 * collects them, SortCandidates orders them, and FillPickItems resolves them into the scene's pick
 * items. The steps pass indexes rather than pointers, and each one looks its cards up again
 * through UserCard, so the user-card table must not be reloaded between them. The scene's item
 * array is caller-owned and must have room for kDeckCandidateCapacity items.
 */
#include "online/scenes/deck_candidates.h"

#include <cstring>

#include "info/pick_state.h"
#include "world/online_tables.h"
#include "world/random.h"
#include "world/rules/online_cards.h"

namespace {

CNetUserCard* UserCard(int index)
{
    return GetNetUserCardTable()->GetNetUserCard(index);
}

// A card's identity: its own index in the table.
int64_t IdentityOf(const CNetUserCard* card)
{
    // The index passes through uint32_t, so a card's identity is never negative and cannot equal
    // the -1 of a null card. A table index of -1 would become 4294967295.
    return card == nullptr ? -1 : int64_t(uint32_t(card->GetTableIndex()));
}

bool IsSlotCard(const DeckCandidateScene& scene, const CNetUserCard* card)
{
    // Empty slots (-1) and slots whose card no longer resolves are skipped, so they match nothing.
    for (int32_t slot : scene.slotCards) {
        const CNetUserCard* inSlot = slot == -1 ? nullptr : UserCard(slot);
        if (inSlot != nullptr && IdentityOf(inSlot) == IdentityOf(card)) {
            return true;
        }
    }
    return false;
}

int IndexOf(const void* element)
{
    // The sort hands over untyped element addresses; memcpy reads the index without assuming the
    // address is aligned for an int32_t.
    int32_t v;
    std::memcpy(&v, element, sizeof v);
    return v;
}

// Larger value first; the same card, or a card that does not resolve, compares equal.
template <int (CNetUserCard::*Value)() const> int CompareDescending(const void*, const void* left, const void* right)
{
    const CNetUserCard* a = UserCard(IndexOf(left));
    const CNetUserCard* b = UserCard(IndexOf(right));
    if (a == nullptr || b == nullptr || IdentityOf(a) == IdentityOf(b)) {
        return 0;
    }
    // Answers 1 only when the left value is smaller and so belongs later; larger and equal both
    // give 0. With values 3 and 5 the result is 1, with 5 and 3 it is 0.
    return (a->*Value)() < (b->*Value)() ? 1 : 0;
}

void Sort(int32_t* candidates, int count, MergeCompare compare)
{
    MergeSort(candidates, size_t(count), sizeof(int32_t), compare, nullptr);
}

} // namespace

int CardMatchesFilter(const PickerSettings* settings, const CNetUserCard* card)
{
    // Null settings fail the match here, while BuildCandidates reads them as no filter; that is
    // why it tests settings for null before each call.
    if (settings == nullptr || card == nullptr) {
        return 0;
    }
    const auto passes = [](int32_t filter, int value) { return filter == -1 || filter == value; };
    return passes(settings->cost, card->GetCost()) && passes(settings->heika, card->GetHeikaIndex()) &&
                   passes(settings->rarity, card->GetRarity())
               ? 1
               : 0;
}

int BuildCandidates(const DeckCandidateScene& scene, const PickerSettings* settings, int extraIndex, int includeAll,
                    int32_t* candidates)
{
    int count = 0;
    const int loaded = GetNetUserCardTable()->GetCount();
    // The loop also ends at the capacity, because the callers' arrays hold exactly that many
    // indexes.
    for (int k = 0; k < loaded && count < kDeckCandidateCapacity; ++k) {
        const CNetUserCard* card = UserCard(k);
        if (card == nullptr) {
            break;
        }
        if (settings != nullptr && CardMatchesFilter(settings, card) == 0) {
            continue;
        }
        // The slot's own card is left out here too and comes back only through extraIndex. With
        // slots holding 4 and 7, ten cards, no filter and extraIndex 7, the result is 0, 1, 2, 3,
        // 5, 6, 8, 9 and then 7.
        if (includeAll == 0 && IsSlotCard(scene, card)) {
            continue;
        }
        candidates[count++] = k;
    }
    // Keeps the slot's own card choosable; it must still be a card of the table.
    if (extraIndex != -1 && count < kDeckCandidateCapacity) {
        const CNetUserCard* extra = UserCard(extraIndex);
        if (extra != nullptr && (settings == nullptr || CardMatchesFilter(settings, extra) != 0)) {
            candidates[count++] = extraIndex;
        }
    }
    return count;
}

void SortCandidates(const int32_t* sortKey, int32_t* candidates, int count)
{
    if (sortKey == nullptr) {
        // The least important key is sorted first; each later stable pass keeps the earlier order
        // among equals. Cards A (cost 2, leadership 5), B (2, 8) and C (3, 1) become B, A, C after
        // leadership and C, B, A after cost.
        Sort(candidates, count, CompareCardsByName);
        Sort(candidates, count, CompareDescending<&CNetUserCard::GetLeadership>);
        Sort(candidates, count, CompareDescending<&CNetUserCard::GetCost>);
        return;
    }
    static constexpr MergeCompare kKeys[] = {
        CompareDescending<&CNetUserCard::GetCost>,     CompareDescending<&CNetUserCard::GetLeadership>,
        CompareDescending<&CNetUserCard::GetWarPower>, CompareDescending<&CNetUserCard::GetIntelligence>,
        CompareDescending<&CNetUserCard::GetTroops>,
    };
    // The unsigned cast turns a negative key into a huge number, so one comparison rejects both
    // ends. A key outside 0 to 4 leaves the order as it was.
    if (unsigned(*sortKey) < std::size(kKeys)) {
        Sort(candidates, count, kKeys[*sortKey]);
    }
}

int FillPickItems(int count, DeckCandidateScene& scene, const int32_t* candidates, int markDeckCards)
{
    if (scene.items == nullptr) {
        return 0;
    }
    for (int k = 0; k < count && k < kDeckCandidateCapacity; ++k) {
        CNetUserCard* card = UserCard(candidates[k]);
        if (card == nullptr) {
            // Items before this one have already been overwritten, so on 0 the caller must not
            // rely on the array's old contents.
            return 0;
        }
        PickItem& item = scene.items[k];
        InitPickItem(item);
        item = PickItem{card, 1, markDeckCards != 0 && IsSlotCard(scene, card) ? 1 : 0};
    }
    return count;
}

int BuildSlotCandidates(DeckCandidateScene& scene, const PickerSettings* settings, int slotCard)
{
    int32_t candidates[kDeckCandidateCapacity];
    const int count = BuildCandidates(scene, settings, slotCard, 0, candidates);
    if (count >= 2) {
        // The default order is laid down first so that it decides ties under the player's key:
        // with key 2, cards of equal war power stay ordered by cost, then leadership, then name.
        SortCandidates(nullptr, candidates, count);
        if (settings != nullptr) {
            SortCandidates(&settings->sortKey, candidates, count);
        }
    }
    return FillPickItems(count, scene, candidates, 0);
}

int BuildWholeDeckCandidates(DeckCandidateScene& scene)
{
    int32_t candidates[kDeckCandidateCapacity];
    // Null settings, no extra card and includeAll set: the table's cards are taken unfiltered, and
    // the slot cards are marked by FillPickItems instead of being left out.
    const int count = BuildCandidates(scene, nullptr, -1, 1, candidates);
    if (count >= 2) {
        SortCandidates(nullptr, candidates, count);
    }
    return FillPickItems(count, scene, candidates, 1);
}
