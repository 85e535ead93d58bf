// The sub-command popup menu, its layout and its rows, driven by scripted headless input.
#include "ui/widget/sub_command_window.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/clock.h"
#include "host/events.h"
#include "host/headless/headless.h"
#include "host/window.h"
#include "ovgl/system.h"
#include "platform/frame_step.h"
#include "platform/message_pump.h"
#include "ui/tests/display_fixture.h"
#include "ui/tests/scripted_ui_port.h"
#include "ui/view/display_manager.h"
#include "ui/view/modal_loop.h"
#include "ui/widget/scroll_bar.h"
#include "ui/widget/str_button.h"

namespace {

std::vector<int> s_sounds;

// Twelve single-byte characters: rows of 10 x 12 + 70 = 190 pixels.
const char* const kLongTexts[20] = {
    "ABCDEFGHIJKL", "ABCDEFGHIJKL", "ABCDEFGHIJKL", "ABCDEFGHIJKL", "ABCDEFGHIJKL", "ABCDEFGHIJKL", "ABCDEFGHIJKL",
    "ABCDEFGHIJKL", "ABCDEFGHIJKL", "ABCDEFGHIJKL", "ABCDEFGHIJKL", "ABCDEFGHIJKL", "ABCDEFGHIJKL", "ABCDEFGHIJKL",
    "ABCDEFGHIJKL", "ABCDEFGHIJKL", "ABCDEFGHIJKL", "ABCDEFGHIJKL", "ABCDEFGHIJKL", "ABCDEFGHIJKL",
};
// Two kanji each: rows of 10 x 4 + 70 = 110 pixels, windows 126 wide.
const char* const kOrders[] = {"進軍", "募兵", "撤退", "休息", "交易", "偵察", "築城", "開墾"};
const char* const kTroops[] = {"槍兵", "弓兵", "騎兵"};

// The headless host, an active display on a 640 x 480 client area; sounds are recorded.
class SubCommandMenuTest : public DisplayTest {
protected:
    void SetUp() override
    {
        DisplayTest::SetUp();
        ResetModalLoops();
        InstallScriptedUiPort();
        s_sounds.clear();
        ScriptedUi().onSound = [](int id) { s_sounds.push_back(id); };
        m_display = MakeDisplay();
        ASSERT_NE(m_display, nullptr);
        host::SendMessage(m_window, WM_ACTIVATE, WA_ACTIVE, 0);
    }
    void TearDown() override
    {
        SetWheelScrollLines(3);
        InstallScriptedUiPort();
        ResetModalLoops();
        DisplayTest::TearDown();
    }
    static SubCommandRequest Request(const char* const* texts, uint32_t count, int32_t x = 100, int32_t y = 60)
    {
        SubCommandRequest r;
        InitSubCommandRequest(&r);
        r.texts = texts;
        r.entryCount = count;
        r.x = x;
        r.y = y;
        return r;
    }
    static FieldPoint Centre(const CView* view)
    {
        const Rect r = view->GetAbsoluteRect();
        return FieldPoint{r.x + r.w / 2, r.y + r.h / 2};
    }
    // Frame steps with the clock moving, for input pushed with times.
    void Steps(int n)
    {
        for (int i = 0; i < n; ++i) {
            host::headless::AdvanceClock(1);
            FrameStep();
        }
    }
    void Move(FieldPoint p)
    {
        host::headless::PushMouseMove(p.x, p.y);
        Steps(2);
    }
    void Click(FieldPoint p, int button = 0)
    {
        host::headless::PushMouseMove(p.x, p.y);
        host::headless::PushMouseButton(button, true, p.x, p.y);
        host::headless::PushMouseButton(button, false, p.x, p.y);
        Steps(2);
    }
    std::vector<int> ShownRows(const CSubCommandWindow& menu) const
    {
        std::vector<int> shown;
        for (uint32_t r = 0; r < menu.m_rowCount; ++r) {
            if (menu.m_rows[r]->IsVisible()) {
                shown.push_back(int(r));
            }
        }
        return shown;
    }

    CQorvuDisplayManager* m_display = nullptr;
};

TEST(SubCommandText, ColourMarkupTakesNoRoom)
{
    struct Case {
        const char* text;
        int32_t units;
    };
    const Case cases[] = {
        {"ABCDEFGHIJKL", 12}, {"兵糧", 4}, // two bytes a character
        {"A\x1b[1xB", 2},                  // ESC "[" digit "x"
        {"A\x1b[xB", 2},                   // ESC "[" "x"
        {"A\x1b[12xB", 3},                 // two digits: the "x" is counted
        {"\x1b[1xAB", 6},                  // at the very start: byte by byte
        {"A\x1b", 1},                      // cut short: never past the end
        {"A\x1b[", 1},        {"A\x1b[1", 1}, {"", 0}, {nullptr, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SubCommandTextUnits(c.text), c.units) << (c.text != nullptr ? c.text : "null");
    }
}

TEST_F(SubCommandMenuTest, LayoutFollowsRowsPageAndCancelRow)
{
    struct Case {
        uint32_t entries, visible, flags;
        int32_t minimumWidth;
        const char* const* texts;
        int32_t rowWidth, width, height, firstRowY;
        bool bar;
        Rect barRect;
    };
    const Case cases[] = {
        // 13 of 20 shown: a bar at width - 24, 36 x 13 + 32 high; the rows from y 16.
        {20, 13, 0, 0, kLongTexts, 190, 190 + 16 + 16, 500, 16, true, {198, 16, 16, 468}},
        // All 13 fit: no bar, 16 pixels narrower.
        {13, 13, 0, 0, kLongTexts, 190, 190 + 16, 500, 16, false, {}},
        // A cancel row on top: 36 higher, rows and bar start below it.
        {20, 5, SubCommandFlag::kCancelRow, 0, kLongTexts, 190, 222, 36 * 5 + 32 + 36, 52, true, {198, 52, 16, 180}},
        // Short texts: 110 with a cancel row, the minimum width when larger.
        {3, 13, SubCommandFlag::kCancelRow, 0, kOrders, 110, 126, 36 * 3 + 32 + 36, 52, false, {}},
        {3, 13, 0, 0, kOrders, 110, 126, 36 * 3 + 32, 16, false, {}},
        {3, 13, 0, 300, kOrders, 300, 316, 36 * 3 + 32, 16, false, {}},
        {3, 13, 0, 0x7FFFFFFF, kOrders, 1920, 1936, 36 * 3 + 32, 16, false, {}}, // bounded, no overflow
    };
    for (const Case& c : cases) {
        SubCommandRequest request = Request(c.texts, c.entries, 0, 0);
        request.visibleRows = c.visible;
        request.flags = c.flags;
        request.minimumWidth = c.minimumWidth;
        CSubCommandWindow menu;
        menu.Create(&request, nullptr, ovgl::GetRootAllocator());
        ASSERT_TRUE(menu.IsOpen());
        const std::string what = std::to_string(c.entries) + "/" + std::to_string(c.visible);
        EXPECT_EQ(menu.m_rowWidth, c.rowWidth) << what;
        EXPECT_EQ(menu.m_w, c.width) << what;
        EXPECT_EQ(menu.m_h, c.height) << what;
        EXPECT_EQ(menu.m_pageSize, std::min(c.entries, c.visible)) << what;
        EXPECT_EQ(menu.m_rows[0]->m_x, 8) << what;
        EXPECT_EQ(menu.m_rows[0]->m_y, c.firstRowY) << what;
        EXPECT_EQ(menu.m_rows[1]->m_y, c.firstRowY + 36) << what;
        EXPECT_EQ(menu.m_bar != nullptr, c.bar) << what;
        if (menu.m_bar != nullptr) {
            EXPECT_EQ(menu.m_bar->GetRect().x, c.barRect.x) << what;
            EXPECT_EQ(menu.m_bar->GetRect().y, c.barRect.y) << what;
            EXPECT_EQ(menu.m_bar->GetRect().h, c.barRect.h) << what;
            EXPECT_EQ(menu.m_bar->m_total, c.entries);
            EXPECT_EQ(menu.m_bar->m_page, c.visible);
        }
        EXPECT_EQ(menu.m_cancelRow != nullptr, (c.flags & SubCommandFlag::kCancelRow) != 0) << what;
        if (menu.m_cancelRow != nullptr) {
            EXPECT_EQ(menu.m_cancelRow->GetRect().y, 16);
            EXPECT_STREQ(menu.m_cancelRow->GetTextButton()->m_caption, "中止");
        }
        EXPECT_EQ(ShownRows(menu).size(), size_t(std::min(c.entries, c.visible))) << what;
        EXPECT_EQ(m_display->GetInputRoot(), &menu);
        menu.Close();
        EXPECT_EQ(m_display->GetInputRoot(), nullptr) << "the input root is given back";
        EXPECT_EQ(menu.m_rows, nullptr);
    }

    // Bit 7 names the cancel row "戻る"; the defaults of a request with texts set flags 0x48.
    SubCommandRequest back;
    InitSubCommandRequestWithTexts(&back, kOrders, 3);
    EXPECT_EQ(back.flags, 0x48u);
    EXPECT_EQ(back.visibleRows, 13u);
    EXPECT_EQ(back.priority, 0x80000u);
    back.flags |= SubCommandFlag::kCancelRow | SubCommandFlag::kBackText;
    CSubCommandWindow menu;
    menu.Create(&back, nullptr, ovgl::GetRootAllocator());
    ASSERT_NE(menu.m_cancelRow, nullptr);
    EXPECT_STREQ(menu.m_cancelRow->GetTextButton()->m_caption, "戻る");
    // A second Create on the open menu changes nothing, not even the request it reads.
    SubCommandRequest other = Request(kLongTexts, 20);
    menu.Create(&other, nullptr, ovgl::GetRootAllocator());
    EXPECT_EQ(menu.m_request, &back);
    EXPECT_EQ(menu.m_rowCount, 3u);
    menu.Close();
}

// A hidden entry takes no row; results and texts come from each row's own entry, while the submenu
// list is read by row.
TEST_F(SubCommandMenuTest, HiddenEntriesKeepResultsAndTextsOfTheirOwnEntryAndSubmenusGoByRow)
{
    const int32_t shown[] = {1, 0, 1, 1, 1};
    const int32_t results[] = {10, 11, 12, 13, 14};
    SubCommandRequest troops = Request(kTroops, 3);
    SubCommandRequest* submenus[] = {nullptr, &troops, nullptr, nullptr, nullptr};
    SubCommandRequest request = Request(kOrders, 5);
    request.shown = shown;
    request.resultValues = results;
    request.submenus = submenus;
    CSubCommandWindow menu;
    menu.Create(&request, nullptr, ovgl::GetRootAllocator());
    ASSERT_EQ(menu.m_rowCount, 4u);
    EXPECT_STREQ(menu.GetRowText(1), "撤退");
    EXPECT_EQ(menu.m_rowResults[1], 12);

    // The cursor resting on row 1 (entry 2) opens row 1's submenu beside it.
    Move(Centre(menu.m_rows[1]));
    ASSERT_NE(menu.m_submenu, nullptr) << "the submenu list is read by row, not by entry";
    EXPECT_EQ(menu.m_submenu->m_request, &troops);
    EXPECT_EQ(menu.m_submenu->GetAbsolutePosition().x, 100 + 126 - 6);
    EXPECT_EQ(menu.m_submenu->GetAbsolutePosition().y, 60 + 36);
    EXPECT_EQ(troops.priority, 0x80000u + 10);
    EXPECT_EQ(m_display->GetInputRoot(), menu.m_submenu);
    // A row with a submenu is chosen only through it.
    ViewEvent click{kEventClick, 1, 0, Centre(menu.m_rows[1]).x, Centre(menu.m_rows[1]).y};
    menu.OnEvent(click);
    EXPECT_EQ(GetModalLoopState().modalResult, -1);
    // Back on row 0, which has none: the submenu closes and gives the input back.
    Move(Centre(menu.m_rows[0]));
    EXPECT_EQ(menu.m_submenu, nullptr);
    EXPECT_EQ(menu.m_hoverRow, 0);
    EXPECT_EQ(m_display->GetInputRoot(), &menu);
    menu.Close();
    EXPECT_EQ(m_display->GetInputRoot(), nullptr);
}

TEST_F(SubCommandMenuTest, CancelRowStaysOnTopAndIsAnsweredAsTheRowCount)
{
    SubCommandRequest request = Request(kLongTexts, 20, 0, 0);
    request.visibleRows = 5;
    request.flags = SubCommandFlag::kCancelRow;
    CSubCommandWindow menu;
    menu.Create(&request, nullptr, ovgl::GetRootAllocator());
    ViewEvent wheel{kEventWheel, kEventNoSenderId};
    wheel.value = -1; // one notch toward the user: 3 rows down
    menu.OnEvent(wheel);
    EXPECT_EQ(menu.m_topRow, 3u);
    EXPECT_EQ(menu.m_bar->m_position, 3u);
    EXPECT_EQ(ShownRows(menu), (std::vector<int>{3, 4, 5, 6, 7}));
    EXPECT_EQ(menu.m_rows[3]->m_y, 52);
    struct Case {
        FieldPoint at;
        int32_t row;
    };
    const Case cases[] = {
        {{8, 16}, 20},      // the cancel row: the row count
        {{8, 16 + 35}, 20}, // its last pixel row
        {{8, 52}, 3},       // the first shown row is the top row
        {{197, 52 + 36 * 4 + 35}, 7},
        {{8, 52 + 36 * 5}, -1}, // below the last slot
        {{7, 52}, -1},          // left of the rows
        {{198, 52}, -1},        // right of them (the bar)
        {{-5, 52}, -1},         // outside the window
    };
    for (const Case& c : cases) {
        EXPECT_EQ(menu.RowAtPoint(c.at), c.row) << c.at.x << "," << c.at.y;
    }
    menu.Close();
}

// The whole road: ShowSubCommandMenu, the host's clicks, the modal loop and the answer.
TEST_F(SubCommandMenuTest, ClicksChooseEnabledRowsAndTheCancelRowCancels)
{
    host::headless::SetIdleClockStep(1);
    const int32_t enabled[] = {1, 0, 1};
    const int32_t results[] = {7, 8, 9};
    struct Case {
        int slot; // 0 the cancel row, else the row below it
        int32_t answer;
        std::vector<int> sounds;
    };
    // A disabled row first: it takes no input, so the click falls on the menu and chooses nothing.
    const Case cases[] = {{3, 9, {1, 6}}, {1, 7, {1, 6}}, {0, -1, {1, 3}}};
    for (const Case& c : cases) {
        SubCommandRequest request = Request(kOrders, 3);
        request.flags = SubCommandFlag::kCancelRow;
        request.enabled = enabled;
        request.resultValues = results;
        s_sounds.clear();
        const uint32_t t = host::TimeGetTime();
        const int x = 100 + 60;
        const int disabledY = 60 + 16 + 36 * 2 + 18; // row 1
        const int y = 60 + 16 + 36 * c.slot + 18;
        host::headless::PushMouseMove(x, disabledY, t + 20);
        host::headless::PushClick(x, disabledY, t + 30);
        host::headless::PushMouseMove(x, y, t + 40);
        host::headless::PushClick(x, y, t + 50);
        EXPECT_EQ(ShowSubCommandMenu(&request), c.answer) << c.slot;
        EXPECT_EQ(s_sounds, c.sounds) << c.slot;
        EXPECT_EQ(m_display->GetInputRoot(), nullptr);
        EXPECT_EQ(m_display->GetOpenWindow(0), nullptr) << "the menu is closed";
        Steps(5);
    }
}

TEST_F(SubCommandMenuTest, ASubmenuOpensWhereTheCursorRestsAndAnswersForTheMenu)
{
    host::headless::SetIdleClockStep(1);
    const int32_t results[] = {100, 101, 102};
    SubCommandRequest troops = Request(kTroops, 3);
    troops.resultValues = results;
    SubCommandRequest* submenus[] = {nullptr, &troops, nullptr};
    SubCommandRequest request = Request(kOrders, 3);
    request.submenus = submenus;
    // The submenu's rows: x from 100 + 126 - 6 + 8, its row 2 at y 60 + 36 + 16 + 72.
    const uint32_t t = host::TimeGetTime();
    host::headless::PushMouseMove(160, 60 + 16 + 36 + 18, t + 20);
    host::headless::PushMouseMove(280, 60 + 36 + 16 + 72 + 18, t + 40);
    host::headless::PushClick(280, 60 + 36 + 16 + 72 + 18, t + 60);
    EXPECT_EQ(ShowSubCommandMenu(&request), 102);
    EXPECT_EQ(s_sounds, (std::vector<int>{1, 6}));
    EXPECT_EQ(m_display->GetInputRoot(), nullptr);
    EXPECT_EQ(m_display->GetOpenWindow(0), nullptr) << "menu and submenu are closed";
}

TEST_F(SubCommandMenuTest, RightClicksCancelInsideOrAnywhereByTheFlags)
{
    struct Case {
        uint32_t flags;
        FieldPoint at;
        int32_t endFlag;
    };
    const Case cases[] = {
        {0, {130, 90}, 0},                                                             // no cancel row
        {SubCommandFlag::kCancelRow, {130, 90}, 1},                                    // inside
        {SubCommandFlag::kCancelRow, {500, 400}, 0},                                   // outside
        {SubCommandFlag::kCancelRow | SubCommandFlag::kCancelAnywhere, {500, 400}, 1}, // anywhere
        {SubCommandFlag::kCancelAnywhere, {500, 400}, 0},                              // needs bit 0 too
    };
    for (const Case& c : cases) {
        ResetModalLoops();
        s_sounds.clear();
        SubCommandRequest request = Request(kOrders, 3);
        request.flags = c.flags;
        CSubCommandWindow menu;
        menu.Create(&request, nullptr, ovgl::GetRootAllocator());
        Click(c.at, 1);
        EXPECT_EQ(GetModalLoopState().modalEndFlag, c.endFlag) << c.flags << " at " << c.at.x;
        EXPECT_EQ(s_sounds, c.endFlag != 0 ? std::vector<int>{3} : std::vector<int>{}) << c.flags;
        menu.Close();
    }
}

TEST_F(SubCommandMenuTest, ScrolledByBarAndWheelToBothEnds)
{
    SubCommandRequest request = Request(kLongTexts, 20, 100, 20);
    request.visibleRows = 5; // 212 high; the bar at x 100 + 198
    CSubCommandWindow menu;
    menu.Create(&request, nullptr, ovgl::GetRootAllocator());
    ASSERT_NE(menu.m_bar, nullptr);
    const FieldPoint down = Centre(menu.m_bar->m_second);
    const FieldPoint up = Centre(menu.m_bar->m_first);

    Click(down);
    EXPECT_EQ(menu.m_topRow, 1u);
    EXPECT_EQ(ShownRows(menu), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(menu.m_rows[1]->m_y, 16);
    Click(up);
    Click(up);
    EXPECT_EQ(menu.m_topRow, 0u) << "not above the first row";

    // Over the rows: 3 lines a notch by default, stopping at row count - page.
    Move(Centre(menu.m_rows[2]));
    for (int i = 0; i < 6; ++i) {
        host::headless::PushWheel(-1);
        Steps(1);
    }
    EXPECT_EQ(menu.m_topRow, 15u);
    EXPECT_EQ(menu.m_bar->m_position, 15u) << "the bar follows";
    EXPECT_EQ(ShownRows(menu), (std::vector<int>{15, 16, 17, 18, 19}));
    // The setting -1 scrolls a page a notch; over the bar it steps once, not once more for the menu.
    SetWheelScrollLines(-1);
    Move(Centre(menu.m_bar->m_track));
    host::headless::PushWheel(1);
    Steps(1);
    EXPECT_EQ(menu.m_topRow, 10u);
    for (int i = 0; i < 3; ++i) {
        host::headless::PushWheel(1);
        Steps(1);
    }
    EXPECT_EQ(menu.m_topRow, 0u);
    EXPECT_EQ(menu.m_bar->m_position, 0u);

    // The thumb dragged to the bottom of the track: the last page.
    const FieldPoint thumb = Centre(menu.m_bar->m_thumb);
    host::headless::PushMouseMove(thumb.x, thumb.y);
    host::headless::PushMouseButton(0, true, thumb.x, thumb.y);
    host::headless::PushMouseMove(thumb.x, thumb.y + 300);
    host::headless::PushMouseButton(0, false, thumb.x, thumb.y + 300);
    Steps(3);
    EXPECT_EQ(menu.m_topRow, 15u);
    EXPECT_EQ(ShownRows(menu), (std::vector<int>{15, 16, 17, 18, 19}));

    // A pan of 50 pixels downward (y rising) moves one 36-pixel row back, whether it starts on the
    // rows or on the bar, which steps it on the way up.
    for (CView* from :
         {static_cast<CView*>(menu.m_rows[16]->GetTextButton()), static_cast<CView*>(menu.m_bar->m_track)}) {
        const uint32_t before = menu.m_topRow;
        m_display->SetGestureView(from);
        ViewEvent pan{kEventPan, 0}; // within the gesture: its end would drop the distance
        pan.y = 50;
        DispatchViewEvent(from, pan);
        EXPECT_EQ(menu.m_topRow, before - 1) << (from == menu.m_bar->m_track ? "on the bar" : "on a row");
        EXPECT_EQ(menu.m_bar->m_position, menu.m_topRow);
    }
    m_display->SetGestureView(nullptr);
    menu.Close();
}

TEST_F(SubCommandMenuTest, RequestsThatCannotBeAnsweredAreRefused)
{
    SubCommandRequest none = Request(nullptr, 3); // neither texts nor a callback
    EXPECT_EQ(ShowSubCommandMenu(&none), -1);
    EXPECT_EQ(ShowSubCommandMenu(nullptr), -1);
    // Nothing enabled and no cancel row: the loop could never end, so it does not start.
    const int32_t enabled[] = {0, 0, 0};
    SubCommandRequest disabled = Request(kOrders, 3);
    disabled.enabled = enabled;
    EXPECT_EQ(ShowSubCommandMenu(&disabled), -1);
    const int32_t hidden[] = {0, 0, 0};
    SubCommandRequest empty = Request(kOrders, 3);
    empty.shown = hidden;
    EXPECT_EQ(ShowSubCommandMenu(&empty), -1);
    EXPECT_EQ(m_display->GetInputRoot(), nullptr);
    EXPECT_EQ(m_display->GetOpenWindow(0), nullptr);

    // More rows than row ids below the cancel row's: cut, so no row answers as the cancel row.
    std::vector<const char*> many(300, "A");
    SubCommandRequest big = Request(many.data(), 300);
    big.flags = SubCommandFlag::kCancelRow;
    CSubCommandWindow menu;
    menu.Create(&big, nullptr, ovgl::GetRootAllocator());
    EXPECT_EQ(menu.m_rowCount, CSubCommandWindow::kMaxRows);
    EXPECT_EQ(menu.m_rows[CSubCommandWindow::kMaxRows - 1]->GetTextButton()->m_id, 255);
    menu.Close();
}

// Texts from the callback when there is no list, looked up by each entry's text index.
TEST_F(SubCommandMenuTest, TextsComeFromTheCallbackByTextIndex)
{
    const int32_t indices[] = {2, 0};
    SubCommandRequest request = Request(nullptr, 2);
    request.textCallback = [](int32_t index) -> const char* { return index >= 0 && index < 3 ? kTroops[index] : ""; };
    request.textIndices = indices;
    CSubCommandWindow menu;
    menu.Create(&request, nullptr, ovgl::GetRootAllocator());
    ASSERT_EQ(menu.m_rowCount, 2u);
    EXPECT_EQ(menu.m_rowTexts, nullptr);
    EXPECT_STREQ(menu.GetRowText(0), "騎兵");
    EXPECT_STREQ(menu.m_rows[1]->GetTextButton()->m_caption, "槍兵");
    EXPECT_STREQ(menu.GetRowText(5), "");
    menu.Close();
}

} // namespace
