#pragma once

#include <cstdint>
#include <span>

// The items each person holds, by item index in ascending order, for the ability and skill reads
// that ask it many times a month (a scan of all 300 items each time before). Every change of a
// holder marks it stale: CItem::SetHolder, and each load, reset or restore of the item block
// (RebuildWorldLinks, RestoreWorld, ClearAllRecords). The next read rebuilds it from the records.
void MarkItemHoldersStale();
std::span<const uint16_t> GetItemsHeldBy(int person);
