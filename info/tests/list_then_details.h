#pragma once

#include <cstdint>

#include <gtest/gtest.h>

#include "info/pick_state.h"

class CView;

// A list presenter that asks for the details of its third line on its first call and leaves on
// every later one, which must find that line's mark taken off. Its calls are counted here.
inline int s_detailsLists = 0;

inline int32_t ListThenDetails(PickState&, int32_t, PickItem* items, uint32_t, int32_t, int32_t, int32_t, int32_t,
                               int32_t, uint32_t, const void*, CView*)
{
    if (s_detailsLists++ > 0) {
        EXPECT_EQ(items[2].selected, 0) << "back from the details takes the line's mark off";
        SetPickResult(kPickResultCancel);
        return -1;
    }
    items[2].selected = 1;
    SetPickResult(kPickResultShowDetails);
    return 2;
}
