// The new-officer placement hub: its actions wait for the fade-in, its frame buttons do not.
#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "frontend/startup/new_officer_manage_dialogs.h"
#include "frontend/startup/startup_base_dialog.h"
#include "frontend/tests/startup_game_fixture.h"
#include "sound/tests/heard_sounds.h"
#include "ui/tests/scripted_ui_port.h"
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

// The colour chooser on the 1280 x 800 area: its 420 x 268 block at (430, 266). Its back button
// answers with the cancel sound alone (the button itself is silent; it played the click first), a
// right click with nothing but the cancel sound, a colour with the button's click.
TEST_F(NewOfficerHubTest, TheColourChoosersBackAndRightClickPlayTheCancelSoundAndAColourTheClick)
{
    CHeardSounds heard(QV_DATA_DIR);
    struct Case {
        const char* what;
        int x, y; // -1: a right click
        int chosen;
        int sound;
    };
    for (const Case& c : {Case{"back", 430 + 156 + 55, 266 + 212 + 18, -1, 3}, Case{"right click", -1, -1, -1, 3},
                          Case{"first colour", 430 + 36 + 26, 266 + 51 + 26, 40, 1}}) {
        heard.Clear();
        const uint32_t at = host::TimeGetTime() + 600;
        if (c.x < 0) {
            RightClick(at);
        } else {
            ClickAt(c.x, c.y, at);
        }
        EXPECT_EQ(RunNewForceColourDialog(nullptr), c.chosen) << c.what;
        const std::vector<int> s_sounds = heard.Cues();
        ASSERT_FALSE(s_sounds.empty()) << c.what;
        EXPECT_EQ(s_sounds.front(), c.sound) << c.what;
        EXPECT_EQ(std::count(s_sounds.begin(), s_sounds.end(), c.sound), std::ssize(s_sounds)) << c.what;
        if (c.x >= 0) {
            EXPECT_EQ(s_sounds.size(), 1u) << c.what;
        }
    }
}

} // namespace
