/*
 * Looks up card compositions and supplies the comparers that sort card lists and information
 * lists. The card comparers take rows holding user-card indexes, resolve both through the
 * user-card table and compare the cards found. The information lists go through a slot table
 * instead: a list installs its compare function in a slot, and the adapter for that slot calls it
 * during the sort. The reference card and the slot table are shared by all callers, so each must
 * be set before the sort that reads it.
 */
#include "world/rules/online_cards.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "host/bytes.h"
#include "world/online_tables.h"

namespace {

// The card text runs from byte 23 to the troops at byte 61; service records need not close it.
constexpr int kCardTextBytes = 61 - 23;

// Borrowed, not owned: the card must outlive the sorts that group by it.
const CNetUserCard* s_reference = nullptr;
std::array<ListRowCompare, kRowColumnAdapterCount> s_columns{};

int ReadIndex(const void* row)
{
    return int32_t(host::ReadLE32(static_cast<const uint8_t*>(row)));
}

const CNetUserCard* CardOf(const void* row)
{
    return GetNetUserCardTable()->GetNetUserCard(ReadIndex(row));
}

// Gives 1 or 0, never a negative: the right card moves ahead only when strictly larger, so costs 5
// and 8 give 1, while 8 and 5 or 5 and 5 give 0.
template <int (CNetUserCard::*Value)() const> int CompareCardsBy(const void* left, const void* right)
{
    const CNetUserCard* a = CardOf(left);
    const CNetUserCard* b = CardOf(right);
    if (a == nullptr || b == nullptr || a->GetMasterIndex() == b->GetMasterIndex()) {
        return 0;
    }
    return (a->*Value)() < (b->*Value)() ? 1 : 0;
}

// The sort passes three pointers and no slot number, so the slot is fixed as a template argument.
template <int Slot> int RowAdapterOf(const void*, const void* left, const void* right)
{
    return CompareRowsWithColumn(Slot, left, right);
}

} // namespace

int FindComposeResult(int a, int b)
{
    CNetComposeElement* table = GetNetComposeTable();
    for (int i = 0; i < table->GetCount(); ++i) {
        const CNetCompose* entry = table->GetNetCompose(i);
        // Only entries in state -1 count as offered; the first match in table order wins.
        if (entry == nullptr || entry->GetState() != -1) {
            continue;
        }
        const int x = entry->GetFirstCard();
        const int y = entry->GetSecondCard();
        if ((x == a && y == b) || (x == b && y == a)) {
            return entry->GetResultCard();
        }
    }
    return -1;
}

int CompareCardsByName(const void*, const void* left, const void* right)
{
    const CNetUserCard* a = CardOf(left);
    const CNetUserCard* b = CardOf(right);
    if (a == nullptr || b == nullptr) {
        // With only the left card missing the right one goes first; two missing cards tie.
        return a == nullptr ? (b != nullptr ? 1 : 0) : -1;
    }
    // Card texts are readings: their byte order is the list's order.
    const int c = std::strncmp(a->GetCardText(), b->GetCardText(), kCardTextBytes);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

int CompareCardsByLeadership(const void*, const void* left, const void* right)
{
    return CompareCardsBy<&CNetUserCard::GetLeadership>(left, right);
}

int CompareCardsByWarPower(const void*, const void* left, const void* right)
{
    return CompareCardsBy<&CNetUserCard::GetWarPower>(left, right);
}

int CompareCardsByIntelligence(const void*, const void* left, const void* right)
{
    return CompareCardsBy<&CNetUserCard::GetIntelligence>(left, right);
}

int CompareCardsByCost(const void*, const void* left, const void* right)
{
    return CompareCardsBy<&CNetUserCard::GetCost>(left, right);
}

int CompareCardsByTroops(const void*, const void* left, const void* right)
{
    return CompareCardsBy<&CNetUserCard::GetTroops>(left, right);
}

void SetCardCompareReference(const CNetUserCard* reference)
{
    s_reference = reference;
}

int CompareByReferenceGroup(const void*, const void* left, const void* right)
{
    if (s_reference == nullptr) {
        return 0;
    }
    const CNetUserCard* a = CardOf(left);
    const CNetUserCard* b = CardOf(right);
    if (a == nullptr) {
        return 1;
    }
    if (b == nullptr) {
        return -1;
    }
    const int group = s_reference->GetMasterIndex();
    // Tested before the group, so two cards of the reference master tie instead of the left one
    // claiming first place.
    if (a->GetMasterIndex() == b->GetMasterIndex()) {
        return 0;
    }
    if (a->GetMasterIndex() == group) {
        return -1;
    }
    return b->GetMasterIndex() == group ? 1 : 0;
}

void InstallRowColumnCompare(int slot, ListRowCompare compare)
{
    // The unsigned cast turns a negative slot into a large number, so one test rejects both ends.
    if (unsigned(slot) < unsigned(kRowColumnAdapterCount)) {
        s_columns[size_t(slot)] = compare;
    }
}

int CompareRowsWithColumn(int slot, const void* left, const void* right)
{
    if (unsigned(slot) >= unsigned(kRowColumnAdapterCount) || s_columns[size_t(slot)] == nullptr) {
        return 0;
    }
    const int c = s_columns[size_t(slot)](left, right);
    return (slot == 0 ? c > 0 : c < 0) ? 1 : 0;
}

RowAdapter GetRowColumnAdapter(int slot)
{
    static constexpr RowAdapter kAdapters[kRowColumnAdapterCount] = {RowAdapterOf<0>, RowAdapterOf<1>, RowAdapterOf<2>,
                                                                     RowAdapterOf<3>, RowAdapterOf<4>, RowAdapterOf<5>,
                                                                     RowAdapterOf<6>};
    return unsigned(slot) < unsigned(kRowColumnAdapterCount) ? kAdapters[slot] : nullptr;
}
