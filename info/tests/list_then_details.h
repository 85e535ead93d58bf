#pragma once

#include <gtest/gtest.h>

#include "info/tests/clicking_lists.h"

// A player who opens the details of the list's third line the first time (the list's row click
// opens them) and leaves the list every later time, when that line's mark must be taken off. The
// lists are counted here.
inline int s_detailsLists = 0;

inline PickAnswer ListThenDetails(const ShownPick& shown)
{
    if (s_detailsLists++ > 0) {
        EXPECT_TRUE(shown.selected.size() > 2 && shown.selected[2] == 0)
            << "back from the details takes the line's mark off";
        return Leave();
    }
    EXPECT_GT(shown.objects.size(), 2u);
    return shown.objects.size() > 2 ? Mark({shown.objects[2]}) : Leave();
}
