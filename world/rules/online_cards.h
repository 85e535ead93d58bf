#pragma once

class CNetUserCard;

// The master card id that composing cards a and b gives (either order), -1 when no offered
// composition combines them.
int FindComposeResult(int a, int b);

// Card list comparers for MergeSort: the elements are 32-bit user-card table indexes; a result
// above 0 puts the right card first. The context is not read.
// By the cards' texts, smaller first; a missing card goes last.
int CompareCardsByName(const void* rows, const void* left, const void* right);
// Larger value first; 0 when a card is missing or both show the same master card.
int CompareCardsByLeadership(const void* rows, const void* left, const void* right);
int CompareCardsByWarPower(const void* rows, const void* left, const void* right);
int CompareCardsByIntelligence(const void* rows, const void* left, const void* right);
int CompareCardsByCost(const void* rows, const void* left, const void* right);
int CompareCardsByTroops(const void* rows, const void* left, const void* right);
// Cards of the reference card's master come first; 0 without a reference.
void SetCardCompareReference(const CNetUserCard* reference);
int CompareByReferenceGroup(const void* rows, const void* left, const void* right);

// The information lists' column compare functions (two 12-byte rows -> negative, 0 or
// positive), installed by the lists in slots 0-6.
using ListRowCompare = int (*)(const void* left, const void* right);
constexpr int kRowColumnAdapterCount = 7;
void InstallRowColumnCompare(int slot, ListRowCompare compare);
// MergeSort comparers over 12-byte rows: slot 0 gives 1 when its column compare is above 0,
// slots 1-6 when it is below 0; an empty slot or a slot outside 0-6 gives 0.
int CompareRowsWithColumn(int slot, const void* left, const void* right);
using RowAdapter = int (*)(const void* rows, const void* left, const void* right);
RowAdapter GetRowColumnAdapter(int slot);
