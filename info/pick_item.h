#pragma once

#include <cstdint>

// One row of a list, image list or details dialog: the object and its two flags. The caller that
// opens the list owns the array; the list reorders it when it sorts and writes the selected flags.
struct PickItem {
    void* object = nullptr;
    int32_t enabled = 1;
    int32_t selected = 0;
};

// {none, enabled, not selected}.
inline void InitPickItem(PickItem* item)
{
    *item = PickItem{};
}
