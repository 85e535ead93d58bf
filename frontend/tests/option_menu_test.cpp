// The option menu: a card runs its page and the page comes back, the back button leaves, a new
// screen mode reopens the settings at once, and clicks during a fade are not taken.
#include <gtest/gtest.h>

#include "frontend/startup/option_menu_dialog.h"
#include "frontend/tests/startup_game_fixture.h"
#include "ui/sprite/image_sprite.h"
#include "world/tests/world_fixture.h"

namespace {

// Counted by entry number, not by card slot; entries 4 and 5 have no hook here, so their counts
// stay 0.
int s_runs[7];
int s_settingsAnswers[4];
int s_settingsCalls;

class OptionMenuTest : public StartupGameTest {
protected:
    void SetUp() override
    {
        StartupGameTest::SetUp();
        BuildSmallWorld();
        for (int& n : s_runs) {
            n = 0;
        }
        s_settingsCalls = 0;
        for (int& a : s_settingsAnswers) {
            a = 7;
        }
        OptionMenuPages& pages = GetOptionMenuPages();
        pages.runAchievements = [] { return ++s_runs[0]; };
        pages.runPellagon = [] { return ++s_runs[1]; };
        pages.runHarrowdeep = [] { return ++s_runs[2]; };
        pages.runPocketlark = [] { return ++s_runs[3]; };
        pages.runSettings = [](int context) {
            EXPECT_EQ(context, 2);
            ++s_runs[6];
            // Answers are used in call order; from the fourth call on the last one repeats, which
            // keeps the index inside the four answers.
            return s_settingsAnswers[std::min(s_settingsCalls++, 3)];
        };
    }
    void TearDown() override
    {
        // The page hooks are global, so they are reset before the base fixture goes; otherwise
        // later tests could run these lambdas.
        ResetOptionMenuPages();
        StartupGameTest::TearDown();
    }
    // After the 250 ms fade-in of the page.
    static uint32_t Later(int ms) { return host::TimeGetTime() + uint32_t(ms); }
};

TEST_F(OptionMenuTest, EachCardRunsItsEntryOnceAndThePageComesBackUntilTheBackButton)
{
    // Card slot to entry number: the first four agree, while the fifth card, slot 4, is entry 6,
    // the settings.
    constexpr int kEntries[kOptionEntryCount] = {0, 1, 2, 3, 6};
    for (int slot = 0; slot < kOptionEntryCount; ++slot) {
        for (int& n : s_runs) {
            n = 0;
        }
        // Input is queued with its due time before the loop starts: 400 ms lies past the 250 ms
        // fade-in, so the card takes the click.
        ClickCentre(CStartupOptionView::GetCardRect(slot), Later(400));
        RightClick(Later(1500)); // on the page shown again
        EXPECT_EQ(RunOptionMenuLoop(), 8) << "slot " << slot;
        for (int e = 0; e < 7; ++e) {
            EXPECT_EQ(s_runs[e], e == kEntries[slot] ? 1 : 0) << "slot " << slot << " entry " << e;
        }
    }
}

TEST_F(OptionMenuTest, TwoQuickClicksRunOnlyTheFirstCard)
{
    ClickCentre(CStartupOptionView::GetCardRect(1), Later(400));
    ClickCentre(CStartupOptionView::GetCardRect(3), Later(420)); // inside the 83 ms fade-out
    RightClick(Later(1500));
    EXPECT_EQ(RunOptionMenuLoop(), 8);
    EXPECT_EQ(s_runs[1], 1);
    EXPECT_EQ(s_runs[3], 0);
}

TEST_F(OptionMenuTest, AClickDuringTheFadeInIsIgnored)
{
    // At 30 ms the 250 ms fade-in is still running, so the click is dropped and not kept for
    // later.
    ClickCentre(CStartupOptionView::GetCardRect(2), Later(30));
    RightClick(Later(800));
    EXPECT_EQ(RunOptionMenuLoop(), 8);
    EXPECT_EQ(s_runs[2], 0);
}

TEST_F(OptionMenuTest, ANewScreenModeReopensTheSettingsAtOnceThenThePage)
{
    s_settingsAnswers[0] = 5; // a new screen mode applied
    s_settingsAnswers[1] = 7; // closed without a change
    ClickCentre(CStartupOptionView::GetCardRect(4), Later(400));
    RightClick(Later(1500));
    EXPECT_EQ(RunOptionMenuLoop(), 8);
    EXPECT_EQ(s_settingsCalls, 2) << "the settings opened again in the rebuilt page";

    s_settingsCalls = 0;
    s_settingsAnswers[0] = 5;
    ClickCentre(CStartupOptionView::GetCardRect(4), Later(400));
    // This single pass ends by itself with the settings entry, hence no right click is queued;
    // RunOptionMenuLoop, used above, goes on to open the settings again.
    EXPECT_EQ(RunOptionMenu(-1), kOptionSettingsEntry) << "the caller rebuilds the page";
}

TEST_F(OptionMenuTest, TheBottomBandIsASpriteOfItsOwnHiddenWhenACardIsChosen)
{
    CStartupOptionDialog dialog;
    DialogSetup setup;
    setup.allocator = ovgl::GetRootAllocator();
    setup.priority = 16;
    setup.width = 1280;
    setup.height = 800;
    setup.idBase = 0x10000;
    setup.dialogId = -1;
    dialog.Setup(setup);
    dialog.SetButtons(-1, 0, -1);
    dialog.Open();
    dialog.SetVisible(1);
    ASSERT_NE(dialog.m_bandSprite, nullptr);
    EXPECT_TRUE(dialog.m_bandSprite->IsVisible());
    host::headless::AdvanceClock(400);
    // 0.4 s is past the 0.25 s fade-in; clicks are not taken while it runs.
    dialog.Animate(0.4f); // the cards' fade-in has ended
    dialog.Animate(0.0f);
    ViewEvent click;
    click.code = kEventClick;
    // The event carries the full id: the dialog's base, then the first entry's offset, then entry
    // 2.
    click.id = setup.idBase + kOptionFirstEntryId + 2;
    dialog.OnEvent(click);
    EXPECT_EQ(dialog.m_chosenEntry, 2);
    EXPECT_FALSE(dialog.m_bandSprite->IsVisible());
    dialog.Close();
}

TEST_F(OptionMenuTest, EntriesOutsideTheTableEndTheMenu)
{
    for (int entry : {4, 5, 7, 99}) {
        // 4 and 5 are gaps between the card entries, 7 and 99 lie past the last one; the pass ends
        // without any input queued.
        EXPECT_EQ(RunOptionMenu(entry), -1) << entry;
    }
    RightClick(Later(400));
    EXPECT_EQ(RunOptionMenu(-1), -1) << "the back button";
}

} // namespace
