// The result window: its cut texts, what it builds on opening and gives back on closing, and the
// confirm button that ends it.
#include "event/event_result_window.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "ui/sprite/screen_effect.h"
#include "ui/sprite/sprite_screen.h"
#include "ui/tests/display_fixture.h"
#include "ui/view/display_manager.h"
#include "ui/view/modal_loop.h"
#include "ui/view/view_event.h"
#include "ui/widget/str_button.h"

namespace {

// The tests take a window through SetUp, its texts, Open, a click and Close, and read the outcome
// from the window, the display and the modal loop state. That state is reset before every test, so
// a result left by an earlier click is not read here.
class EvResultWinTest : public DisplayTest {
protected:
    void SetUp() override
    {
        DisplayTest::SetUp();
        m_display = MakeDisplay();
        // A fatal failure here keeps the test body from running; Setup() would otherwise use a
        // null display.
        ASSERT_NE(m_display, nullptr);
        ResetModalLoops();
    }
    EvResultWinSetup Setup() const
    {
        EvResultWinSetup setup;
        setup.allocator = m_display->GetViewAllocator();
        return setup;
    }
    CQorvuDisplayManager* m_display = nullptr;
};

TEST_F(EvResultWinTest, TextsAreCutOnWholeCharactersAndAtTenLines)
{
    CEvResultWin window;
    window.SetUp(Setup());
    // The window is 524 x 508 and centred, which gives x = 58 and y = -14: it is taller than the
    // display, so its top edge lies above the screen.
    EXPECT_EQ(window.GetWindowRect().x, (640 - 524) / 2);
    EXPECT_EQ(window.GetWindowRect().y, (480 - 508) / 2);
    window.SetTitle("あいうえおかきくけこさ"); // 22 bytes
    EXPECT_EQ(std::strlen(window.GetTitle()), 20u);
    // 19 digits and two bytes make 21, one over the limit of 20. A cut at byte 20 would leave half
    // a character, so 19 bytes remain.
    window.SetTitle("0123456789012345678あ"); // a two-byte character across the limit goes whole
    EXPECT_STREQ(window.GetTitle(), "0123456789012345678");

    const std::string longLine(230, 'x');
    // The long text is at index 9, the last line kept, so it shows the limit of 200 bytes there.
    // The array points into longLine, which must outlive both SetLines calls.
    const char* lines[11] = {"一", "二", "三", "四", "五", "六", "七", "八", "九", longLine.c_str(), "十一"};
    window.SetLines(11, lines);
    EXPECT_STREQ(window.GetLine(0), "一");
    EXPECT_EQ(std::strlen(window.GetLine(9)), 200u);
    window.SetLines(2, lines); // a shorter list leaves nothing of the last
    EXPECT_STREQ(window.GetLine(2), "");
}

TEST_F(EvResultWinTest, OpeningDimsAndBuildsAndClosingGivesAllBack)
{
    // Read before Open, which makes the window the input root; Close must put this one back.
    CView* before = m_display->GetInputRoot();
    CEvResultWin window;
    window.SetUp(Setup());
    window.SetTitle("乱世の幕開け");
    const char* lines[] = {"乱世の幕が上がった。"};
    window.SetLines(1, lines);
    window.Open();
    EXPECT_TRUE(window.IsOpen());
    ASSERT_NE(window.GetBackground(), nullptr);
    EXPECT_EQ(window.GetBackground()->Width(), 524);
    ASSERT_NE(window.GetConfirmButton(), nullptr);
    EXPECT_STREQ(window.GetConfirmButton()->m_caption, "確認");
    EXPECT_NE(window.GetTextSprite(0), nullptr);
    EXPECT_NE(window.GetTextSprite(1), nullptr);
    EXPECT_EQ(m_display->GetInputRoot(), &window);
    CQorvuScreenEffect& dim = GetTopScreen()->GetScreenEffect(0);
    EXPECT_EQ(dim.m_targetLevel, 178);

    ViewEvent click;
    click.code = kEventClick;
    // No modal loop runs here: the click goes straight to OnEvent, and the button's id is what
    // ties it to the confirm button.
    click.id = window.GetConfirmButton()->m_id;
    window.OnEvent(click);
    EXPECT_EQ(GetModalLoopState().modalResult, 0);

    window.Close();
    EXPECT_FALSE(window.IsOpen());
    EXPECT_EQ(window.GetBackground(), nullptr);
    EXPECT_EQ(window.GetTextSprite(0), nullptr);
    EXPECT_EQ(m_display->GetInputRoot(), before);
    // The button is checked only after this call, which comes after Close has dropped the
    // background and text sprites.
    window.DetachSprites();
    EXPECT_EQ(window.GetConfirmButton(), nullptr);
}

// Open and Close must both get through a default setup, whose allocator is not set.
TEST_F(EvResultWinTest, WithoutAnAllocatorNoBackgroundIsBuilt)
{
    CEvResultWin window;
    window.SetUp(EvResultWinSetup());
    window.Open();
    EXPECT_EQ(window.GetBackground(), nullptr);
    EXPECT_EQ(window.GetConfirmButton(), nullptr);
    window.Close();
}

} // namespace
