// The data set's display with the work arenas the battle's screens draw from: what the battle
// menus' and looks' fixtures share.
#pragma once

#include "battle/stage/battle_windows.h"
#include "ui/tests/data_display_fixture.h"

class BattleDataDisplayTest : public DataDisplayTest {
protected:
    BattleDataDisplayTest()
        : DataDisplayTest({{0, 1u << 20}, {1, 8u << 20}, {2, 16u << 20}, {3, 24u << 20}, {6, 0x168000}})
    {
    }

    // A fixture built on this one returns when HasFatalFailure() after calling it.
    void SetUp() override
    {
        DataDisplayTest::SetUp();
        ResetBtlWindowTable();
        OpenDataDisplay();
    }
};
