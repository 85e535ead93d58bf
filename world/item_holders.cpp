/*
 * Keeps an index from person to held items, built by a counting sort over the item records. A
 * holder change only raises the stale flag, and the work waits for the next read with a valid id,
 * so many changes in a row cost one rebuild. The returned span views the shared array, so a later
 * rebuild changes what it shows.
 */
#include "world/item_holders.h"

#include <array>

#include "world/reference_tables.h"

namespace {

// A holder id is 12 bits wide, signed: a person is 0..2047.
constexpr int kHolderSlots = 2048;
std::array<uint16_t, kItemCount> s_items{};
std::array<uint16_t, kHolderSlots + 1> s_start{}; // person p holds s_items[s_start[p] .. s_start[p + 1])
bool s_stale = true;

void Rebuild()
{
    std::array<uint16_t, kHolderSlots + 1> count{};
    for (int i = 0; i < kItemCount; ++i) {
        const int holder = GetItem(i)->GetHolderId();
        if (holder >= 0 && holder < kHolderSlots) {
            // Counting one slot up lets the running sum yield start offsets: counts 2, 0, 3 give
            // starts 0, 2, 2, 5.
            ++count[size_t(holder) + 1];
        }
    }
    s_start[0] = 0;
    for (int p = 0; p < kHolderSlots; ++p) {
        s_start[size_t(p) + 1] = uint16_t(s_start[size_t(p)] + count[size_t(p) + 1]);
    }
    std::array<uint16_t, kHolderSlots> next{};
    for (int p = 0; p < kHolderSlots; ++p) {
        next[size_t(p)] = s_start[size_t(p)];
    }
    for (int i = 0; i < kItemCount; ++i) {
        const int holder = GetItem(i)->GetHolderId();
        if (holder >= 0 && holder < kHolderSlots) {
            s_items[next[size_t(holder)]++] = uint16_t(i);
        }
    }
    s_stale = false;
}

} // namespace

void MarkItemHoldersStale()
{
    s_stale = true;
}

std::span<const uint16_t> GetItemsHeldBy(int person)
{
    if (person < 0 || person >= kHolderSlots) {
        return {};
    }
    if (s_stale) {
        Rebuild();
    }
    return std::span<const uint16_t>(s_items).subspan(s_start[size_t(person)],
                                                      size_t(s_start[size_t(person) + 1] - s_start[size_t(person)]));
}
