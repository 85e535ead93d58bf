// The fame change screen: the gauge between two titles' thresholds, the title change at each
// threshold crossed, and the follow-up messages shown once.
#include "online/scenes/online_change_brave.h"

#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "online/scenes/online_main_manager.h"
#include "sound/tests/heard_sounds.h"
#include "ui/sprite/image_sprite.h"
#include "ui/tests/display_fixture.h"
#include "ui/tests/scripted_ui_port.h"
#include "ui/view/modal_loop.h"
#include "ui/widget/image_button.h"

namespace {

// The screen with its clock and message box taken over: time moves only as RunUntil adds to clock,
// so a run gives the same frames each time, and follow-up messages are listed instead of shown.
class ClockedBrave : public COnlineChangeBrave {
public:
    uint32_t Now() const override { return clock; }
    void ShowFollowUpMessage(int messageId) override { messages.push_back(messageId); }
    // Frames every 33 ms until the state is reached or the time runs out; the state's frames.
    int RunUntil(int32_t state, uint32_t limitMs)
    {
        int frames = 0;
        // The state is tested before each frame, so a screen already in it runs none. A timeout
        // ends the loop just as quietly; a caller that needs to know which it was has to look at
        // m_state.
        for (uint32_t end = clock + limitMs; clock < end && m_state != state; clock += 33) {
            Animate(0.033f);
            ++frames;
        }
        return frames;
    }
    uint32_t clock = 5000;
    std::vector<int> messages;
};

// Words 0 and 1 hold the fame before and after, and the flags follow from word 2: {1, 0, 1, 1}
// sets words 2, 4 and 5.
FameChange Change(int before, int after, std::initializer_list<int> flags = {0, 0, 0, 0})
{
    FameChange c;
    c.words[0] = before;
    c.words[1] = after;
    int k = 2;
    for (int f : flags) {
        c.words[k++] = f;
    }
    return c;
}

class ChangeBraveTest : public DisplayTest {
protected:
    void SetUp() override
    {
        DisplayTest::SetUp();
        ResetModalLoops();
        InstallScriptedUiPort();
        ASSERT_NE(MakeDisplay(), nullptr);
        // Listening starts before the driver opens. The optional lets TearDown end it at a chosen
        // moment, ahead of the base fixture.
        m_heard.emplace(QV_DATA_DIR);
        m_driver.Setup(MakeOnlineDriverSetup());
        m_driver.Open();
        m_driver.ReplaceTopScene(MakeSceneEntry(kSceneFameChange));
    }
    void TearDown() override
    {
        m_heard.reset(); // before the headless host is reset under its threads
        // The test's view was a local and is gone by now, so the driver has to drop its pointer
        // before it is closed.
        m_driver.m_currentScene = nullptr;
        m_driver.Close();
        InstallScriptedUiPort();
        ResetModalLoops();
        DisplayTest::TearDown();
    }
    // The change goes in before the view is attached and opened, because the bar already stands at
    // the starting fame when Open returns.
    void Open(ClockedBrave& view, const FameChange& change)
    {
        view.Setup(change);
        view.Attach(m_driver.m_setup.allocator, &m_driver, m_driver.TopScene());
        m_driver.m_currentScene = &view;
        view.Open();
    }
    COnlineMainManager m_driver;
    std::optional<CHeardSounds> m_heard;
};

TEST(FameTitleTest, TitlesAreThousandsOfFameUpToTheTwentyNinth)
{
    EXPECT_EQ(GetTitleLevelForFame(0), 0);
    EXPECT_EQ(GetTitleLevelForFame(999), 0);
    EXPECT_EQ(GetTitleLevelForFame(5000), 5);
    EXPECT_EQ(GetTitleLevelForFame(29999), 29);
    // Fame above the last title keeps level 29, but the way back does not clamp: levels 30 and -1
    // give -1.
    EXPECT_EQ(GetTitleLevelForFame(80000), 29);
    EXPECT_EQ(GetFameForTitleLevel(4), 4000);
    EXPECT_EQ(GetFameForTitleLevel(30), -1);
    EXPECT_EQ(GetFameForTitleLevel(-1), -1);
}

TEST_F(ChangeBraveTest, RisingFameFillsTheGaugeChangesTheTitleAtTheThresholdAndGoesOn)
{
    ClockedBrave view;
    Open(view, Change(4500, 5200));
    EXPECT_EQ(m_driver.GetTitlePicture(), 97 + 15);
    EXPECT_FALSE(m_driver.m_button[0]->TakesInput()) << "no way out before the gauge stops";
    EXPECT_EQ(view.GaugeBarWidth(), 200) << "500 of 1000 on a 400-pixel gauge";
    view.RunUntil(COnlineChangeBrave::kTitleChange, 10000);
    ASSERT_EQ(view.m_state, COnlineChangeBrave::kTitleChange);
    EXPECT_EQ(view.m_shownFame, 5000);
    EXPECT_EQ(view.m_shownTitle, 4) << "the title changes after its animation";
    EXPECT_EQ(m_heard->Cues(), (std::vector<int>{127}));
    // 1000 points at 200 pixels a second over 400 pixels: 1 s for the half that was left.
    EXPECT_NEAR(view.m_elapsed, 1000 + 66, 70);
    view.RunUntil(COnlineChangeBrave::kGauge, 10000);
    EXPECT_EQ(view.m_shownTitle, 5);
    EXPECT_EQ(view.ShownThreshold(), 5000);
    EXPECT_EQ(view.NextThreshold(), 6000);
    view.RunUntil(COnlineChangeBrave::kFinished, 10000);
    ASSERT_EQ(view.m_state, COnlineChangeBrave::kFinished);
    // RunUntil stops right after the frame that sets the state. This runs the first frame of the
    // finished state itself, before the final figures and the button are checked.
    view.Animate(0.033f);
    EXPECT_EQ(view.m_shownFame, 5200);
    // 5200 is 200 above the threshold of 5000, and 200 * 400 / 1000 = 80 pixels.
    EXPECT_EQ(view.GaugeBarWidth(), 80);
    EXPECT_TRUE(m_driver.m_button[0]->TakesInput()) << "the decide button is the way out";
    EXPECT_EQ(m_heard->Cues(), (std::vector<int>{127, 110}))
        << "the new title's jingle, and no second rise sound under it";
    view.Close();
}

TEST_F(ChangeBraveTest, FallingFameDrainsToTheThresholdAndTheLowerTitleShowsOneBelowIt)
{
    ClockedBrave view;
    Open(view, Change(5200, 4800));
    view.RunUntil(COnlineChangeBrave::kTitleChange, 10000);
    ASSERT_EQ(view.m_state, COnlineChangeBrave::kTitleChange);
    // A fall stops at 4999 and not at 5000, because 5000 still belongs to title 5 while 4999 /
    // 1000 gives title 4.
    EXPECT_EQ(view.m_shownFame, 4999);
    EXPECT_EQ(m_heard->Cues(), (std::vector<int>{128}));
    view.RunUntil(COnlineChangeBrave::kGauge, 10000);
    EXPECT_EQ(view.m_shownTitle, 4);
    EXPECT_EQ(m_heard->Cues(), (std::vector<int>{128, 17})) << "the fall's sound at 1200 ms of the change";
    view.RunUntil(COnlineChangeBrave::kFinished, 10000);
    view.Animate(0.033f);
    EXPECT_EQ(view.m_shownFame, 4800);
    view.Close();
}

TEST_F(ChangeBraveTest, UnchangedFameFinishesAtOnceWithoutASound)
{
    ClockedBrave view;
    Open(view, Change(3000, 3000));
    view.Animate(0.033f);
    EXPECT_EQ(view.m_state, COnlineChangeBrave::kFinished);
    view.Animate(0.033f);
    EXPECT_TRUE(m_heard->Cues().empty());
    EXPECT_TRUE(m_driver.m_button[0]->TakesInput());
    view.Close();
}

TEST_F(ChangeBraveTest, AtTheTopTitleTheGaugeEndsAtItsLastThresholdInsteadOfATitleAboveIt)
{
    ClockedBrave view;
    // Both values lie in title 29 or beyond it. The upper threshold is 29999 where the step of the
    // lower titles would give 30000, and the shown fame stops there with the bar full, short of
    // the 31000 asked for.
    Open(view, Change(29500, 31000));
    EXPECT_EQ(view.NextThreshold(), 29999);
    view.RunUntil(COnlineChangeBrave::kFinished, 20000);
    ASSERT_EQ(view.m_state, COnlineChangeBrave::kFinished);
    EXPECT_EQ(view.m_shownTitle, 29);
    EXPECT_EQ(view.m_shownFame, 29999);
    EXPECT_EQ(view.GaugeBarWidth(), 400);
    view.Close();
}

TEST_F(ChangeBraveTest, TheFollowUpMessagesShowOnceWhetherDecideOrTheTitleChangeComesFirst)
{
    {
        ClockedBrave view;
        // Flag k stands for message 6288 + k, so flags 0, 2 and 3 give 6288, 6290 and 6291.
        Open(view, Change(4500, 5200, {1, 0, 1, 1}));
        view.RunUntil(COnlineChangeBrave::kGauge, 1000);
        view.OnDecide();
        EXPECT_EQ(view.messages, (std::vector<int>{6288, 6290, 6291}));
        view.RunUntil(COnlineChangeBrave::kFinished, 20000);
        EXPECT_EQ(view.messages.size(), 3u) << "the title change does not show them again";
        view.Close();
    }
    {
        // A fresh view starts with its messages unshown again. Here the title change comes first,
        // and the later OnDecide must find nothing left to show.
        ClockedBrave view;
        Open(view, Change(4500, 5200, {0, 1, 0, 0}));
        view.RunUntil(COnlineChangeBrave::kTitleChange, 10000);
        EXPECT_TRUE(view.messages.empty());
        view.RunUntil(COnlineChangeBrave::kGauge, 10000);
        EXPECT_EQ(view.messages, (std::vector<int>{6289})) << "at the end of the first title change";
        view.OnDecide();
        EXPECT_EQ(view.messages.size(), 1u);
        view.Close();
    }
}

} // namespace
