#pragma once

#include <cstdint>

class CNetUserCard;
struct PickItem;

// The card picker's settings: sort key (0 cost, 1 leadership, 2 war power, 3 intelligence,
// 4 troops, each descending) and the cost, troop type and rarity filters (-1 any).
struct PickerSettings {
    int32_t sortKey = 0;
    int32_t cost = -1;
    int32_t heika = -1;
    int32_t rarity = -1;
};

// What the lists read of the deck edit scene: its six slot cards (user-card table indexes, -1
// empty) and its 1000 pick items.
constexpr int kDeckSlotCount = 6;
constexpr int kDeckCandidateCapacity = 1000;
struct DeckCandidateScene {
    int32_t slotCards[kDeckSlotCount] = {-1, -1, -1, -1, -1, -1};
    PickItem* items = nullptr;
};

// 0 when either is missing; 1 when each filter is -1 or the card's value.
int CardMatchesFilter(const PickerSettings* settings, const CNetUserCard* card);

// The owned cards offered (table indexes into candidates, up to 1000), in table order, with the
// extra index last; without include all the cards in the six slots are left out.
int BuildCandidates(const DeckCandidateScene& scene, const PickerSettings* settings, int extraIndex, int includeAll,
                    int32_t* candidates);
// No key (null): cost, then leadership descending, then reading; keys 0-4 one stable pass.
void SortCandidates(const int32_t* sortKey, int32_t* candidates, int count);
// The items for the candidates; 0 at the first card that does not resolve, else the count.
int FillPickItems(int count, DeckCandidateScene& scene, const int32_t* candidates, int markDeckCards);

// The card picker's list for one slot (its current card or -1) and the whole-deck list (deck cards
// marked); both answer the number of items filled.
int BuildSlotCandidates(DeckCandidateScene& scene, const PickerSettings* settings, int slotCard);
int BuildWholeDeckCandidates(DeckCandidateScene& scene);
