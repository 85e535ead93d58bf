// Scroll bars and the scroll view, driven by scripted headless input.
#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "blit/surface.h"
#include "host/events.h"
#include "host/headless/headless.h"
#include "host/window.h"
#include "platform/frame_step.h"
#include "ui/sprite/image_sprite.h"
#include "ui/tests/display_fixture.h"
#include "ui/tests/scripted_ui_port.h"
#include "ui/view/display_manager.h"
#include "ui/view/modal_loop.h"
#include "ui/view/window.h"
#include "ui/widget/scroll_bar.h"
#include "ui/widget/scroll_view.h"
#include "ui/widget/slider_view.h"
#include "ui/widget/str_button.h"

namespace {

class CListWindow : public CWindow {
public:
    CListWindow()
    {
        m_priority = 100;
        Place(Rect{0, 0, 640, 480});
    }
    void OnEvent(ViewEvent& event) override
    {
        if (event.code == kEventClick) {
            clicks.push_back(event.id);
        }
    }
    std::vector<int> clicks;
};

// Fills each row with a colour of its own and records what it drew.
class CColourRows : public CRenderScrollSpriteBase {
public:
    static uint32_t ColourOf(int row) { return 0xFF000000u | uint32_t(row + 1); }
    void RenderPage(CImageSprite* page, const ScrollPageRecord& record) override
    {
        rendered.push_back(record.row.row);
        if (record.selected != 0) {
            selected.push_back(record.row.row);
        }
        page->GetOwnSurface()->FillRect(Rect{0, 0, 300, 36}, 0, ColourOf(record.row.row));
    }
    void ResetPage(CImageSprite*) override { ++resets; }
    std::vector<int> rendered;
    std::vector<int> selected;
    int resets = 0;
};

// A view at (20, 20) of 316 x 300 with 300 x 36 rows: 8 rows shown whole, a 12-pixel strip of the ninth,
// the bar at x 316..332 of the window.
constexpr Rect kListRect{20, 20, 316, 300};
constexpr int kBarX = 20 + 300 + 8;

class WidgetScrollTest : public DisplayTest {
protected:
    void SetUp() override
    {
        DisplayTest::SetUp();
        ResetModalLoops();
        InstallScriptedUiPort();
        m_display = MakeDisplay();
        ASSERT_NE(m_display, nullptr);
        host::SendMessage(m_window, WM_ACTIVATE, WA_ACTIVE, 0);
    }
    void TearDown() override
    {
        m_listWindow.Close();
        InstallScriptedUiPort();
        ResetModalLoops();
        DisplayTest::TearDown();
    }
    void Mouse(uint32_t message, int x, int y, uint32_t keys = 0)
    {
        host::headless::PushMouse(message, x, y, keys);
        FrameStep();
    }
    void Wheel(int notches)
    {
        host::headless::PushWheel(notches);
        FrameStep();
    }
    void MakeRows(int count)
    {
        m_rows.resize(size_t(count));
        for (int i = 0; i < count; ++i) {
            m_rows[size_t(i)].row = i;
        }
    }
    // The list over the rows, in the window, shown.
    void MakeList(int count)
    {
        MakeRows(count);
        ScrollRowSource source{uint32_t(count), {}, 300, 36, m_rows.data()};
        ASSERT_EQ(m_list.Create(nullptr, 9, 101, &m_renderer, &m_listWindow, kListRect, source), 1);
        m_list.m_parent = nullptr;
        m_listWindow.AddChild(&m_list);
        m_listWindow.Open();
    }
    // The row each visible page shows, read from its pixels, top to bottom; empty pages are left out.
    // No two shown pages may lie at the same place.
    std::vector<int> ShownRows()
    {
        std::vector<std::pair<int, int>> at;
        for (CImageSprite* page : m_list.m_pages) {
            if (page == nullptr || !page->IsVisible()) {
                continue;
            }
            const uint32_t pixel = page->GetOwnSurface()->Pixels()[page->m_desc.srcY * page->GetOwnSurface()->Pitch()];
            at.emplace_back(page->m_y, pixel == 0 ? -1 : int(pixel & 0xFFFFFF) - 1);
        }
        std::sort(at.begin(), at.end());
        std::vector<int> rows;
        for (size_t i = 0; i < at.size(); ++i) {
            EXPECT_TRUE(i == 0 || at[i].first != at[i - 1].first) << "two pages at y " << at[i].first;
            if (at[i].second >= 0) {
                rows.push_back(at[i].second);
            }
        }
        return rows;
    }
    int TopShown()
    {
        const std::vector<int> rows = ShownRows();
        return rows.empty() ? -2 : rows.front();
    }

    CQorvuDisplayManager* m_display = nullptr;
    CListWindow m_listWindow;
    CColourRows m_renderer;
    CScrollView m_list;
    std::vector<ScrollRowRecord> m_rows;
};

TEST_F(WidgetScrollTest, ThumbFollowsPositionAndPixelsMapBackInsideTheRange)
{
    CListWindow window;
    CVScrollBar bar;
    bar.Create(&window, Rect{0, 0, 16, 200}, 0, 10, nullptr);
    ASSERT_NE(bar.m_thumb, nullptr);
    struct Case {
        uint32_t total, page, position;
        int thumbY, thumbH;
    };
    // Track 168 at y 16. A natural thumb under 16 pixels grows to 16, centred and kept in the track.
    const Case cases[] = {
        {100, 10, 0, 16, 17},    {100, 10, 90, 16 + 151, 17},     {1000, 1, 0, 16, 16},
        {1000, 1, 999, 168, 16}, {1000, 1, 500, 16 + 84 - 8, 16}, {5, 10, 0, 16, 168},
    };
    for (const Case& c : cases) {
        bar.m_total = c.total;
        bar.m_page = c.page;
        bar.m_position = c.position;
        bar.Refresh();
        EXPECT_EQ(bar.m_thumb->m_y, c.thumbY) << c.total << "/" << c.page << "@" << c.position;
        EXPECT_EQ(bar.m_thumb->m_h, c.thumbH) << c.total << "/" << c.page << "@" << c.position;
    }

    // The last 16 pixels of the track give total - page; nothing maps past it.
    bar.m_total = 1000;
    bar.m_page = 1;
    EXPECT_EQ(bar.PixelToPos(152, 168), 999u);
    EXPECT_EQ(bar.PixelToPos(0, 168), 0u);
    EXPECT_LE(bar.PixelToPos(151, 168), 999u);

    // A page larger than the total: no position past the minimum, never a wrapped total - page.
    bar.m_total = 5;
    bar.m_page = 10;
    bar.m_position = 0;
    EXPECT_EQ(bar.LastPosition(), 0u);
    EXPECT_EQ(bar.PixelToPos(100, 168), 0u);
    ViewEvent down{kEventClick, ScrollId::kDown};
    bar.OnEvent(down);
    ViewEvent pageDown{kEventClick, ScrollId::kTrack, 0, 0, 199};
    bar.OnEvent(pageDown);
    ViewEvent thumb{kEventClick, ScrollId::kThumb};
    bar.OnEvent(thumb);
    EXPECT_EQ(bar.m_position, 0u);
}

TEST_F(WidgetScrollTest, WheelAndPanStepByPixelsAndAPanEndLeavesNoShift)
{
    CListWindow window;
    CVScrollBar bar;
    bar.Create(&window, Rect{0, 0, 16, 200}, 0, 10, nullptr);
    bar.m_total = 40;
    bar.m_page = 8;
    bar.m_pixelStep = 36;

    ViewEvent wheel{kEventWheel, kEventNoSenderId};
    wheel.value = -1; // towards the user: down
    bar.OnEvent(wheel);
    EXPECT_EQ(bar.m_position, 1u);
    EXPECT_EQ(bar.m_subStep, 0);

    ViewEvent pan{kEventPan, kGestureBegin};
    pan.y = -50;
    bar.OnEvent(pan);
    EXPECT_EQ(bar.m_position, 2u);
    EXPECT_EQ(bar.m_accumulator, 14);
    EXPECT_EQ(bar.m_subStep, 14);

    ViewEvent end{kEventPan, kGestureEnd};
    bar.OnEvent(end);
    EXPECT_EQ(bar.m_position, 2u);
    EXPECT_EQ(bar.m_accumulator, 0);
    EXPECT_EQ(bar.m_subStep, 0) << "a finished pan must not leave the list shifted between rows";

    // Wheel up past the top stops at the minimum.
    wheel.value = 5;
    bar.OnEvent(wheel);
    EXPECT_EQ(bar.m_position, 0u);

    // The horizontal form ignores the wheel.
    CHScrollBar across;
    across.Create(nullptr, 10, Rect{0, 0, 200, 16}, &window);
    across.m_total = 40;
    across.m_page = 8;
    wheel.value = -3;
    across.OnEvent(wheel);
    EXPECT_EQ(across.m_position, 0u);
}

TEST_F(WidgetScrollTest, ListScrollsByArrowTrackWheelAndDragToBothEnds)
{
    MakeList(40);
    EXPECT_EQ(m_list.m_visibleRows, 8u);
    EXPECT_EQ(m_list.m_pagesInUse, 10);
    EXPECT_EQ(ShownRows(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));

    // Down arrow: one row, and only the row coming into view at the bottom is drawn.
    m_renderer.rendered.clear();
    Mouse(WM_LBUTTONDOWN, kBarX, 20 + 300 - 8);
    Mouse(WM_LBUTTONUP, kBarX, 20 + 300 - 8);
    EXPECT_EQ(m_list.m_topRow, 1u);
    EXPECT_EQ(m_renderer.rendered, std::vector<int>{9});
    EXPECT_EQ(TopShown(), 1);
    // Up arrow: the new top row and the one above it.
    m_renderer.rendered.clear();
    Mouse(WM_LBUTTONDOWN, kBarX, 20 + 8);
    Mouse(WM_LBUTTONUP, kBarX, 20 + 8);
    EXPECT_EQ(m_list.m_topRow, 0u);
    EXPECT_EQ(TopShown(), 0);

    // A click on the track below the thumb pages down.
    Mouse(WM_LBUTTONDOWN, kBarX, 20 + 250);
    Mouse(WM_LBUTTONUP, kBarX, 20 + 250);
    EXPECT_EQ(m_list.m_topRow, 8u);
    EXPECT_EQ(TopShown(), 8);

    // The thumb dragged to the bottom of the track: the end of the list.
    const int thumbY = 20 + m_list.m_bar->m_thumb->m_y + 4;
    Mouse(WM_LBUTTONDOWN, kBarX, thumbY);
    Mouse(WM_MOUSEMOVE, kBarX, thumbY + 100, MK_LBUTTON);
    Mouse(WM_MOUSEMOVE, kBarX, 20 + 400, MK_LBUTTON);
    Mouse(WM_LBUTTONUP, kBarX, 20 + 400);
    EXPECT_EQ(m_list.m_topRow, 32u);
    EXPECT_EQ(ShownRows(), (std::vector<int>{32, 33, 34, 35, 36, 37, 38, 39}));
    // A further arrow step down stays at the end.
    Mouse(WM_LBUTTONDOWN, kBarX, 20 + 300 - 8);
    Mouse(WM_LBUTTONUP, kBarX, 20 + 300 - 8);
    EXPECT_EQ(m_list.m_topRow, 32u);

    // The wheel over the rows back up to the top, one row per notch, then no further.
    Mouse(WM_MOUSEMOVE, 100, 100);
    for (int i = 0; i < 40; ++i) {
        Wheel(1);
    }
    EXPECT_EQ(m_list.m_topRow, 0u);
    EXPECT_EQ(ShownRows(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    Wheel(-3);
    EXPECT_EQ(m_list.m_topRow, 3u);
    EXPECT_EQ(TopShown(), 3);
    // A wheel over the bar steps once, not once for the bar and again for the list.
    Mouse(WM_MOUSEMOVE, kBarX, 20 + 150);
    Wheel(-1);
    EXPECT_EQ(m_list.m_topRow, 4u);

    // The wheel down to the other end, and no further.
    Mouse(WM_MOUSEMOVE, 100, 100);
    for (int i = 0; i < 40; ++i) {
        Wheel(-1);
    }
    EXPECT_EQ(m_list.m_topRow, 32u);
    EXPECT_EQ(ShownRows(), (std::vector<int>{32, 33, 34, 35, 36, 37, 38, 39}));
    // The thumb dragged above the top of the track: the start of the list.
    const int endThumbY = 20 + m_list.m_bar->m_thumb->m_y + 4;
    Mouse(WM_LBUTTONDOWN, kBarX, endThumbY);
    Mouse(WM_MOUSEMOVE, kBarX, endThumbY - 100, MK_LBUTTON);
    Mouse(WM_MOUSEMOVE, kBarX, 0, MK_LBUTTON);
    Mouse(WM_LBUTTONUP, kBarX, 0);
    EXPECT_EQ(m_list.m_topRow, 0u);
    EXPECT_EQ(m_list.m_bar->m_position, 0u);
    EXPECT_EQ(ShownRows(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST_F(WidgetScrollTest, PanShiftsPagesAndItsEndSnapsThemBackToRows)
{
    MakeList(40);
    ViewEvent pan{kEventPan, kGestureBegin};
    pan.y = -10;
    DispatchViewEvent(&m_list, pan);
    EXPECT_EQ(m_list.m_topRow, 0u);
    EXPECT_EQ(m_list.m_appliedOffset, 10);
    EXPECT_EQ(m_list.m_panning, 1);

    ViewEvent more{kEventPan, 0};
    more.y = -40;
    DispatchViewEvent(&m_list, more);
    EXPECT_EQ(m_list.m_topRow, 1u);
    EXPECT_EQ(m_list.m_appliedOffset, 14);

    ViewEvent end{kEventPan, kGestureEnd};
    DispatchViewEvent(&m_list, end);
    EXPECT_EQ(m_list.m_panning, 0);
    EXPECT_EQ(m_list.m_appliedOffset, 0) << "rows line up again once the pan is over";
    EXPECT_EQ(TopShown(), 1);
}

TEST_F(WidgetScrollTest, PressAndReleaseOnARowSelectsItAndBelowTheRowsClears)
{
    MakeList(3); // rows end at y 20 + 108
    EXPECT_EQ(m_list.m_bar->IsActive(), false) << "everything fits";
    Mouse(WM_MOUSEMOVE, 100, 20 + 40);
    EXPECT_EQ(m_list.m_hoverRow, 1);
    Mouse(WM_LBUTTONDOWN, 100, 20 + 40);
    Mouse(WM_LBUTTONUP, 100, 20 + 40);
    EXPECT_EQ(m_list.m_selectedRow, 1);
    EXPECT_EQ(m_listWindow.clicks, std::vector<int>{9});
    EXPECT_EQ(m_renderer.selected.back(), 1) << "the row is drawn selected";

    // Pressed on row 0, moved off it before the release: no new selection.
    Mouse(WM_MOUSEMOVE, 100, 20 + 4);
    Mouse(WM_LBUTTONDOWN, 100, 20 + 4);
    Mouse(WM_MOUSEMOVE, 100, 20 + 80, MK_LBUTTON);
    Mouse(WM_LBUTTONUP, 100, 20 + 80);
    EXPECT_EQ(m_list.m_selectedRow, 1);

    // Below the last row: no row hovered, and a click there clears the selection.
    Mouse(WM_MOUSEMOVE, 100, 20 + 200);
    EXPECT_EQ(m_list.m_hoverRow, -1);
    Mouse(WM_LBUTTONDOWN, 100, 20 + 200);
    Mouse(WM_LBUTTONUP, 100, 20 + 200);
    EXPECT_EQ(m_list.m_selectedRow, -1);
}

TEST_F(WidgetScrollTest, MoreRowsThanTheListHoldsAreCutAndNeverOverrun)
{
    MakeRows(2000);
    ScrollRowSource source{2000, {}, 300, 36, m_rows.data()};
    ASSERT_EQ(m_list.Create(nullptr, 9, 101, &m_renderer, &m_listWindow, kListRect, source), 1);
    m_list.m_parent = nullptr;
    m_listWindow.AddChild(&m_list);
    m_listWindow.Open();
    EXPECT_EQ(m_list.m_rowCount, CScrollView::kMaxRows);
    EXPECT_EQ(m_list.m_bar->m_total, CScrollView::kMaxRows);
    m_list.SetRowData(&m_rows[1500], 1500); // refused, logged
    m_list.SetRowCount(5000, 4990, 1);
    EXPECT_EQ(m_list.m_rowCount, CScrollView::kMaxRows);
    EXPECT_EQ(m_list.m_topRow, CScrollView::kMaxRows - 8);
    EXPECT_EQ(ShownRows().back(), int(CScrollView::kMaxRows) - 1);
    for (int row : m_renderer.rendered) {
        EXPECT_LT(row, int(CScrollView::kMaxRows));
    }
}

TEST_F(WidgetScrollTest, ReloadWithTheSameRowsDrawsThemAgain)
{
    MakeList(20);
    ScrollRowSource same{20, {}, 300, 36, m_rows.data()};
    m_list.Reload(same);
    for (uint32_t i = 0; i < 20; ++i) {
        m_list.SetRowData(&m_rows[i], i);
    }
    m_list.Redraw(0);
    EXPECT_EQ(ShownRows(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8})) << "cleared pages must not stay blank";

    // Closing the window frees the parts; the owner makes the list again.
    m_listWindow.Close();
    EXPECT_EQ(m_list.m_created, 0);
    EXPECT_EQ(m_list.m_bar, nullptr);
}

// --- Slider ---------------------------------------------------------------------------------------

// A 500-pixel slider at (20, 350) of the window (id 40): track 244 from x 128, travel 224.
class SliderTest : public WidgetScrollTest {
protected:
    void MakeSlider()
    {
        ASSERT_EQ(m_slider.Create(nullptr, 40, 101, &m_listWindow, Rect{20, 350, 500, 36}), 1);
        m_slider.m_parent = nullptr;
        m_listWindow.AddChild(&m_slider);
        m_listWindow.Open();
    }
    CSliderView m_slider;
};

TEST_F(SliderTest, RangesStepAndSnapAndValuesStayInside)
{
    MakeSlider();
    EXPECT_EQ(m_slider.m_partRects[CSliderView::kTrack].x, 128);
    EXPECT_EQ(m_slider.m_partRects[CSliderView::kTrack].w, 244);
    EXPECT_EQ(m_slider.m_travel, 224);
    struct Case {
        uint32_t minimum, maximum, step;
        int32_t offset;
        uint32_t dragged;
    };
    const Case cases[] = {
        {0, 999, 1, 112, 499},      {0, 1000, 100, 112, 500},  {0, 1000, 100, 30, 100},
        {50, 5000, 100, 112, 2450}, {0, 1000, 100, 224, 1000}, {0, 4000000000u, 100, 112, 2000000000u},
    };
    for (const Case& c : cases) {
        m_slider.SetRange(c.maximum, c.minimum, c.minimum);
        EXPECT_EQ(m_slider.m_step, c.step) << c.maximum;
        m_slider.SetFromPixel(c.offset);
        EXPECT_EQ(m_slider.m_value, c.dragged) << c.minimum << ".." << c.maximum << " @" << c.offset;
    }
    // The plus button steps from 50 by 100; minus from 50 with a step of 100 stops at the minimum
    // instead of wrapping.
    m_slider.SetRange(5000, 50, 50);
    ViewEvent plus{kEventClick, 42};
    m_slider.OnEvent(plus);
    EXPECT_EQ(m_slider.m_value, 150u);
    m_slider.SetRange(1000, 0, 50);
    ViewEvent minus{kEventClick, 41};
    m_slider.OnEvent(minus);
    EXPECT_EQ(m_slider.m_value, 0u);
}

TEST_F(SliderTest, ButtonsAndTrackPressesSetTheValueAndTellTheOwner)
{
    MakeSlider();
    m_slider.SetRange(1000, 0, 0);
    EXPECT_EQ(m_slider.m_minus->m_flags & ViewFlags::kEnabled, 0u) << "at the minimum";
    EXPECT_EQ(m_slider.m_minButton->m_flags & ViewFlags::kEnabled, 0u);
    m_listWindow.clicks.clear();

    // Pressing "最大" jumps to the maximum and disables plus and itself.
    Mouse(WM_LBUTTONDOWN, 20 + 450, 368);
    Mouse(WM_LBUTTONUP, 20 + 450, 368);
    EXPECT_EQ(m_slider.m_value, 1000u);
    EXPECT_EQ(m_slider.m_plus->m_flags & ViewFlags::kEnabled, 0u);
    EXPECT_EQ(m_slider.m_maxButton->m_flags & ViewFlags::kEnabled, 0u);
    EXPECT_NE(m_slider.m_minus->m_flags & ViewFlags::kEnabled, 0u);
    ASSERT_FALSE(m_listWindow.clicks.empty());
    EXPECT_EQ(m_listWindow.clicks.front(), 40) << "the owner hears of the change";

    // A press on the track puts the thumb's centre under the cursor.
    Mouse(WM_MOUSEMOVE, 20 + 128 + 10 + 112, 368);
    Mouse(WM_LBUTTONDOWN, 20 + 128 + 10 + 112, 368);
    EXPECT_EQ(m_slider.m_value, 500u);
    Mouse(WM_MOUSEMOVE, 20 + 128 + 10 + 168, 368, MK_LBUTTON);
    EXPECT_EQ(m_slider.m_value, 700u);
    Mouse(WM_LBUTTONUP, 20 + 128 + 10 + 168, 368);

    // An empty range: no thumb, no fill, every button disabled.
    m_slider.SetRange(7, 7, 7);
    EXPECT_FALSE(m_slider.m_parts[CSliderView::kThumb]->IsVisible());
    EXPECT_FALSE(m_slider.m_parts[CSliderView::kFill]->IsVisible());
    for (CView* b : {static_cast<CView*>(m_slider.m_minus), static_cast<CView*>(m_slider.m_plus),
                     static_cast<CView*>(m_slider.m_minButton), static_cast<CView*>(m_slider.m_maxButton)}) {
        EXPECT_EQ(b->m_flags & ViewFlags::kEnabled, 0u);
    }

    // Closing the window frees the parts.
    m_listWindow.Close();
    EXPECT_EQ(m_slider.m_created, 0);
    EXPECT_EQ(m_slider.m_minus, nullptr);
}

} // namespace
