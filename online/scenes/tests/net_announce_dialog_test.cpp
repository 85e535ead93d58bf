// The notices window: the line walk over notices (widths, line feeds, colour codes, the line-break
// rules), the scroll bar and the wheel, and the walk from notice to notice.
#include "online/scenes/net_announce_dialog.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "blit/surface.h"
#include "platform/message_pump.h"
#include "ui/tests/data_display_fixture.h"
#include "ui/tests/display_fixture.h"
#include "ui/tests/scripted_ui_port.h"
#include "ui/view/modal_loop.h"
#include "ui/view/view_event.h"
#include "ui/widget/scroll_bar.h"

namespace {

// The modal loop state is shared between windows, so it is reset before and after each test; a
// result of 1 left by one window would otherwise be read as the next one's.
class NetAnnounceDialogTest : public DisplayTest {
protected:
    void SetUp() override
    {
        DisplayTest::SetUp();
        ResetModalLoops();
        InstallScriptedUiPort();
        ASSERT_NE(MakeDisplay(), nullptr);
    }
    void TearDown() override
    {
        ResetModalLoops();
        DisplayTest::TearDown();
    }
};

class NetAnnounceDialogDataTest : public DataDisplayTest {
protected:
    void SetUp() override
    {
        DataDisplayTest::SetUp();
        // Assertions inside OpenDataDisplay end only that function. The wrapper carries their
        // failure here, so SetUp stops and the test body does not run.
        ASSERT_NO_FATAL_FAILURE(OpenDataDisplay());
    }
};

std::string Repeat(const std::string& piece, int n)
{
    std::string out;
    for (int k = 0; k < n; ++k) {
        out += piece;
    }
    return out;
}

// n lines of one character each, without a final line feed.
std::string Lines(int n)
{
    // The first line stands already, so n lines hold n - 1 line feeds: Lines(3) has two.
    std::string out = "x";
    for (int k = 1; k < n; ++k) {
        out += "\nx";
    }
    return out;
}

} // namespace

TEST_F(NetAnnounceDialogTest, TheLineWalkWrapsAtTheBodyWidthWithTheLineBreakRules)
{
    struct Case {
        const char* what;
        std::string text;
        int lines;
    };
    // Most cases sit on either side of one limit: 71 narrow characters fit and the 72nd wraps.
    // Colour codes set among 71 characters still give one line, so they add no width. A closing
    // mark may follow the 71st character, while an opening mark stays on the line after 68
    // characters but moves to the next after 69.
    const Case cases[] = {
        {"empty", "", 1},
        {"a final line feed adds no line", "お知らせ\n", 1},
        {"two line feeds make an empty line", "a\n\nb", 3},
        {"71 narrow characters fit", Repeat("a", 71), 1},
        {"the 72nd falls in the last 20 pixels", Repeat("a", 72), 2},
        {"36 wide characters are 720 pixels", Repeat("合", 35), 1},
        {"colour codes take no width", Repeat("a", 35) + "\x1b[12x" + Repeat("a", 36) + "\x1b[00x", 1},
        {"a closing mark stays at the end of the line", Repeat("a", 71) + "。", 1},
        {"an opening mark does not end a line", Repeat("a", 69) + "「", 2},
        {"an opening mark earlier stays", Repeat("a", 68) + "「", 1},
        {"a broken colour code shows its third byte", Repeat("a", 71) + "\x1b[123", 2},
        {"ESC at the end", "a\x1b", 1},
        {"a colour code cut by the end", "a\x1b[1", 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CountNoticeLines(c.text.c_str()), c.lines) << c.what;
    }
    const std::string long100 = Repeat("a", 100);
    EXPECT_EQ(FindNoticeLineStart(long100.c_str(), 0), long100.c_str());
    EXPECT_EQ(FindNoticeLineStart(long100.c_str(), 1), long100.c_str() + 71);
    EXPECT_EQ(FindNoticeLineStart(long100.c_str(), 2), long100.c_str() + 100) << "past the last line: the end";
    const std::string feeds = "ab\ncd\n\nef";
    EXPECT_EQ(FindNoticeLineStart(feeds.c_str(), 3), feeds.c_str() + 7);
}

TEST_F(NetAnnounceDialogTest, OnlyANoticeLongerThanAPageScrollsByTheWheelWithinItsLines)
{
    CNetAnnounceDialog window;
    window.Open();
    ASSERT_NE(window.m_scrollBar, nullptr);
    ASSERT_NE(window.m_texts[1], nullptr);
    window.SetNotices({Lines(18), Lines(30)});
    EXPECT_EQ(window.m_lines, 18);
    EXPECT_FALSE(window.m_scrollBar->TakesInput()) << "18 lines fit the page";
    window.ScrollByWheel(-1);
    EXPECT_EQ(window.m_scroll, 0);
    ViewEvent enter{kEventKeyDown, 13};
    window.OnEvent(enter);
    EXPECT_EQ(window.m_current, 1);
    EXPECT_EQ(window.m_lines, 30);
    EXPECT_TRUE(window.m_scrollBar->TakesInput());
    EXPECT_EQ(window.m_scrollBar->m_total, 30u);
    // The wheel step is not set by the test, so the expectations are computed from it, and a step
    // of zero or less skips them.
    const int step = GetWheelScrollLines();
    if (step > 0) {
        // One notch moves at most a page of 18 lines, and 30 lines leave 12 to scroll: a step of 3
        // gives 3, while a step of 20 is cut to 18 here and then to 12.
        const int d = step >= 18 ? 18 : step;
        window.ScrollByWheel(-1);
        EXPECT_EQ(window.m_scroll, d < 12 ? d : 12);
        window.ScrollByWheel(-100);
        EXPECT_EQ(window.m_scroll, 12) << "at most lines - 18";
        EXPECT_EQ(window.m_scrollBar->m_position, 12u);
        window.ScrollByWheel(100);
        EXPECT_EQ(window.m_scroll, 0);
    }
    // The bar's own moves come back as clicks with its ids.
    window.m_scrollBar->m_position = 5;
    // The click carries no position, so the window has to read it from the bar, which was set to 5
    // just before.
    ViewEvent thumb{kEventClick, ScrollId::kThumbV};
    window.OnEvent(thumb);
    EXPECT_EQ(window.m_scroll, 5);
    window.OnEvent(enter);
    EXPECT_EQ(GetModalLoopState().modalResult, 1) << "the last notice confirmed ends the loop";
    window.Close();
}

TEST_F(NetAnnounceDialogTest, EachNoticeStartsAtItsFirstLineAndOneNoticeEndsWithTheFirstConfirm)
{
    CNetAnnounceDialog window;
    window.Open();
    window.SetNotices({Lines(40), Lines(25)});
    window.ScrollByWheel(-100);
    // 40 lines less the page of 18. The next notice has 25 lines and can scroll only to 7, so a
    // position kept from this one would lie past its end.
    EXPECT_EQ(window.m_scroll, 22);
    ViewEvent confirm{kEventClick, CNetAnnounceDialog::kConfirmId};
    window.OnEvent(confirm);
    EXPECT_EQ(window.m_scroll, 0);
    EXPECT_EQ(GetModalLoopState().modalResult, -1);
    window.Close();

    ResetModalLoops();
    CNetAnnounceDialog single;
    single.Open();
    single.SetNotices({"本日のお知らせ"});
    single.OnEvent(confirm);
    EXPECT_EQ(GetModalLoopState().modalResult, 1);
    single.Close();
}

// The window's frame over the default data: its rim runs round all four sides alike (the right side
// and the foot were drawn dark, so on the black beneath only the left side showed an edge).
TEST_F(NetAnnounceDialogDataTest, TheWindowsRimIsAlikeOnEverySide)
{
    CNetAnnounceDialog window;
    window.Open();
    ASSERT_NE(window.m_surface, nullptr);
    const CQorvuSurface& s = *window.m_surface;
    // Pitch counts pixels here, not bytes, since it multiplies the row in an index over whole
    // pixels.
    auto at = [&](int x, int y) { return s.Pixels()[size_t(y) * size_t(s.Pitch()) + size_t(x)]; };
    auto brightness = [](uint32_t p) { return int((p >> 16) & 0xFF) + int((p >> 8) & 0xFF) + int(p & 0xFF); };
    constexpr int kW = CNetAnnounceDialog::kWidth, kH = CNetAnnounceDialog::kHeight;
    const uint32_t rim = at(1, kH / 2);
    EXPECT_GT(brightness(rim), brightness(at(20, kH / 2)) + 100) << "the rim stands out of the ground";
    const struct {
        const char* side;
        int x, y;
    } sides[] = {{"top", kW / 2, 1}, {"right", kW - 2, kH / 2}, {"foot", kW / 2, kH - 2}};
    for (const auto& side : sides) {
        EXPECT_EQ(at(side.x, side.y), rim) << side.side;
    }
    window.Close();
}
