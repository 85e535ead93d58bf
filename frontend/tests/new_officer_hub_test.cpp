// The new-officer placement hub: its actions wait for the fade-in, its frame buttons do not.
#include <gtest/gtest.h>

#include "frontend/startup/new_officer_manage_dialogs.h"
#include "frontend/startup/startup_base_dialog.h"
#include "frontend/tests/startup_game_fixture.h"
#include "world/tests/world_fixture.h"

namespace {

class NewOfficerHubTest : public StartupGameTest {
protected:
    void SetUp() override
    {
        StartupGameTest::SetUp();
        BuildSmallWorld();
    }
    // Frame button 0 (done) on the 1280 x 800 area.
    static void ClickDone(uint32_t at)
    {
        const Rect screen{0, 0, 1280, 800};
        const Rect plate = GetStartupFrameRect(1, &screen);
        ClickAt(plate.x + 107 + 38, plate.y + 7 + 28, at);
    }
};

TEST_F(NewOfficerHubTest, DoneDuringTheFadeInEndsTheHubWithNoAction)
{
    const uint32_t t0 = host::TimeGetTime();
    ClickDone(t0 + 40); // inside the buttons' 250 ms fade-in
    RightClick(t0 + 1500);
    EXPECT_EQ(RunNewBushouManageDialog(nullptr), 5) << "done, not the later right click";
}

TEST_F(NewOfficerHubTest, DoneAfterTheFadeAndARightClickEndTheHubTheirWays)
{
    const uint32_t t0 = host::TimeGetTime();
    ClickDone(t0 + 600);
    EXPECT_EQ(RunNewBushouManageDialog(nullptr), 5);
    RightClick(host::TimeGetTime() + 600);
    EXPECT_EQ(RunNewBushouManageDialog(nullptr), -1);
}

} // namespace
