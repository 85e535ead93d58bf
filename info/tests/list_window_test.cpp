// The list window on the headless host over the default data's officers: a multi-selection run by
// mouse (sort by a title, tick rows, a refused fourth, decide), the modes' endings, select all and
// none with disabled rows, and the sort's three-click cycle.
#include "info/list_window.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "blit/surface.h"
#include "host/clock.h"
#include "host/events.h"
#include "host/headless/headless.h"
#include "host/process.h"
#include "host/window.h"
#include "info/city_columns.h"
#include "info/details_base.h"
#include "info/hisaku_columns.h"
#include "info/image_list_cards.h"
#include "info/image_list_types.h"
#include "info/list_window_create.h"
#include "info/person_columns.h"
#include "info/pick_list.h"
#include "info/pick_state.h"
#include "info/result_columns.h"
#include "info/selection_flow.h"
#include "info/special_list_bases.h"
#include "info/tests/info_fixture.h"
#include "ovgl/memory_allocator.h"
#include "ovgl/system.h"
#include "platform/callback_list.h"
#include "platform/frame_step.h"
#include "platform/main_window.h"
#include "platform/resources/resource_pack.h"
#include "sound/tests/heard_sounds.h"
#include "ui/draw/draw_utils.h"
#include "ui/image/image_set_cache.h"
#include "ui/sprite/image_sprite.h"
#include "ui/sprite/screen_effect.h"
#include "ui/sprite/sprite_screen.h"
#include "ui/tests/scripted_ui_port.h"
#include "ui/text/glyph_font.h"
#include "ui/view/display_manager.h"
#include "ui/view/modal_loop.h"
#include "ui/view/view_input.h"
#include "ui/view/view_objects.h"
#include "ui/view/window_stack.h"
#include "ui/widget/group_button.h"
#include "ui/widget/scroll_bar.h"
#include "ui/widget/str_button.h"
#include "world/city.h"
#include "world/person.h"
#include "world/person_tables.h"
#include "world/reference_tables.h"
#include "world/rules/city_distance.h"

namespace {

namespace fs = std::filesystem;

constexpr int32_t kOfficerPanelWidth = 150;

class ListWindowTest : public InfoDataTest {
protected:
    void SetUp() override
    {
        InfoDataTest::SetUp();
        MakeDisplay();
        m_layout = ComputeListLayout(1280, 800, 32, kOfficerPanelWidth); // the officer lists' card stack
    }
    // Screen points of the list's parts (the layout's list rectangle lies inside the window).
    int RowY(int visibleRow) const { return m_layout.window.y + m_layout.list.y + 32 * visibleRow + 16; }
    int RowX() const { return m_layout.list.x + 60; }
    const CPerson* At(size_t i) const { return static_cast<const CPerson*>(m_items[i].object); }
    // 決定 of a multi-selection list with 戻る: on the command plate under the rows.
    void ClickDecide(uint32_t time) const
    {
        const int areaH = std::min(m_layout.list.h / 32, 14) * 32;
        const Rect plate = GetListCommandPlateRect(Rect{m_layout.list.x, m_layout.list.y, m_layout.list.w, areaH}, 1,
                                                   m_layout.window.w, 800);
        ClickAt(plate.x + 107 + 38, m_layout.window.y + plate.y + 7 + 28, time);
    }

    // The officers under the test pages for a single-choice list, bound.
    void InitTestSource(ListSource* source)
    {
        InitListSource(source, m_items.data(), uint32_t(m_items.size()), 0, 1, 0, 0, GetPersonColumn,
                       GetTestPersonPages());
        BindListSource(source, nullptr);
    }
    // The officers under the test pages for a single choice, bound, and the list over them made in
    // the game's arenas with rows 32 high: the mode (0 a row click decides) and the card stack's kind.
    [[nodiscard]] bool CreateTestList(ListSource* source, CListBase* list, int mode = 0, int kind = 0)
    {
        InitTestSource(source);
        return list->Create(nullptr, 0, 1, mode, 0x60000, 1, 32, kind) == 1;
    }
    // The officers under the test pages for a list of up to three picks, bound, and the list over
    // them made in the game's arenas with rows 32 high.
    [[nodiscard]] bool OpenPickList(ListSource* source, CListBase* list, int mode = 1, int closeStyle = 1)
    {
        InitListSource(source, m_items.data(), uint32_t(m_items.size()), 0, 3, 1, 1, GetPersonColumn,
                       GetTestPersonPages());
        BindListSource(source, nullptr);
        return list->Create(nullptr, 0, 3, mode, 0x60000, closeStyle, 32, 0) == 1;
    }

    ListLayout m_layout;
};

TEST(ListLayoutTest, ListGrowsByWholeRowsOnTallerScreens)
{
    struct LayoutCase {
        int32_t w, h, rowHeight;
        Rect window, list;
    };
    constexpr LayoutCase kCases[] = {
        {1024, 576, 32, {0, 0, 1024, 576}, {42, 160, 982, 322}},     // b = min(497 + 172, 576); m 307
        {1280, 720, 32, {0, 0, 1280, 720}, {170, 163, 982, 450}},    // extra 144: 374 - 297 + 78
        {1920, 1200, 64, {0, 150, 1920, 899}, {490, 259, 982, 450}}, // t 144, b 899, m 470; extra 128
    };
    for (const LayoutCase& c : kCases) {
        const ListLayout l = ComputeListLayout(c.w, c.h, c.rowHeight, 0);
        EXPECT_EQ(l.window.y, c.window.y) << c.h;
        EXPECT_EQ(l.window.h, c.window.h) << c.h;
        EXPECT_EQ(l.list.x, c.list.x) << c.w;
        EXPECT_EQ(l.list.y, c.list.y) << c.h;
        EXPECT_EQ(l.list.w, c.list.w) << c.w;
        EXPECT_EQ(l.list.h, c.list.h) << c.h;
    }
}

TEST_F(ListWindowTest, TicksRowsByMouseAfterSortingAndReturnsTheFirstSelected)
{
    CHeardSounds heard(QV_DATA_DIR);
    const uint32_t t = host::TimeGetTime();
    // The header: 統率 is column 3 of 基本; with the check column, column 0 spans 110 pixels from 57,
    // then a 36-pixel gap, 読み 120 and 官爵 80, each followed by 20.
    const int headerX = m_layout.list.x - 57 + 443 + 20;
    const int headerY = m_layout.window.y + m_layout.list.y - 16;
    ClickAt(headerX, headerY, t + 100);
    ClickAt(RowX(), RowY(0), t + 200);
    ClickAt(RowX(), RowY(1), t + 300);
    ClickAt(RowX(), RowY(2), t + 400);
    ClickAt(RowX(), RowY(3), t + 500); // the fourth: refused
    ClickDecide(t + 600);
    const int result = CreatePersonListWindow(GetTestPersonPages(), m_items.data(), uint32_t(m_items.size()), 0, 3, 1,
                                              nullptr, 0x60000, 1, nullptr, nullptr);
    ASSERT_EQ(result, 0);
    // Sorted by leadership, larger first, as the list last showed it.
    for (size_t i = 1; i < m_items.size(); ++i) {
        ASSERT_GE(At(i - 1)->GetLeadership(), At(i)->GetLeadership()) << i;
    }
    EXPECT_EQ(m_items[0].selected + m_items[1].selected + m_items[2].selected, 3);
    EXPECT_EQ(m_items[3].selected, 0);
    const std::vector<int> sounds = heard.Cues();
    EXPECT_NE(std::find(sounds.begin(), sounds.end(), 5), sounds.end()) << "the refused click's sound";
    EXPECT_EQ(GetTopScreen()->GetScreenEffect(0).m_nesting, 0) << "the dim is given back";
}

TEST_F(ListWindowTest, ModesEndTheirWay)
{
    struct ModeCase {
        int mode;
        bool right;
        int result;
        int pickResult;
    };
    constexpr ModeCase kCases[] = {
        {0, false, 2, kPickResultConfirm},     // a click decides
        {3, false, 2, kPickResultShowDetails}, // and the flow remembers the row
        {4, false, -1, kPickResultCancel},     // view only: the click selects nothing; then a right click
        {0, true, -1, kPickResultCancel},      // a right click closes through the close button
    };
    for (const ModeCase& c : kCases) {
        SCOPED_TRACE(c.mode);
        for (PickItem& item : m_items) {
            item.selected = 0;
        }
        PickState state;
        PickState* const previous = GetSelectionContext().active;
        GetSelectionContext().active = &state;
        const uint32_t t = host::TimeGetTime();
        ClickAt(RowX(), RowY(2), t + 100, c.right);
        if (c.mode == 4) {
            ClickAt(RowX(), RowY(2), t + 200, true);
        }
        const int result = CreatePersonListWindow(GetTestPersonPages(), m_items.data(), uint32_t(m_items.size()), 0, 1,
                                                  c.mode, nullptr, 0x60000, 1, nullptr, nullptr);
        GetSelectionContext().active = previous;
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(state.resultCode, c.pickResult);
        if (c.mode == 3) {
            EXPECT_EQ(state.presetIndexes[1], 2);
        }
    }
}

// The page strips stand in the empty margin between the row's name and its other columns, over
// the rows: a click there is still the row's, whether a strip shows or not (they are pictures).
const CListBase* s_stripList = nullptr;
int s_strip = 0;
const CObject* s_rowObject = nullptr;
int s_framesAfter = 0;

void ClickThroughStrip(host::WindowHandle)
{
    auto* list = dynamic_cast<CListBase*>(GetDisplayManager()->GetInputRoot());
    if (list != nullptr && list == s_stripList && ++s_framesAfter == 30) {
        EndModalLoop(); // the click went elsewhere
    }
    if (list == nullptr || list == s_stripList || list->m_pageStrips[s_strip] == nullptr) {
        return;
    }
    s_framesAfter = 0;
    s_stripList = list;
    list->m_pageStrips[s_strip]->SetVisible(s_strip % 2); // one shown, one hidden
    const Rect strip = list->m_pageStrips[s_strip]->GetAbsoluteRect();
    const FieldPoint rows = list->m_rowArea->GetAbsolutePosition();
    const int row = (strip.y + strip.h / 2 - rows.y) / list->m_rowHeight;
    s_rowObject = list->m_source->rows[list->m_topRow + uint32_t(row)].object;
    host::headless::PushClick(strip.x + strip.w / 2, rows.y + row * list->m_rowHeight + list->m_rowHeight / 2,
                              host::TimeGetTime() + 50);
}

TEST_F(ListWindowTest, ARowIsClickedThroughThePageStripsOverIt)
{
    host::headless::SetPresentObserver(&ClickThroughStrip);
    for (s_strip = 0; s_strip < 2; ++s_strip) {
        SCOPED_TRACE(s_strip);
        s_stripList = nullptr;
        s_rowObject = nullptr;
        for (PickItem& item : m_items) {
            item.selected = 0;
        }
        const int result = CreatePersonListWindow(GetTestPersonPages(), m_items.data(), uint32_t(m_items.size()), 0, 1,
                                                  0, nullptr, 0x60000, 1, nullptr, nullptr);
        ASSERT_NE(s_rowObject, nullptr) << "the list showed its strips";
        ASSERT_GE(result, 0) << "the click decided";
        ASSERT_LT(size_t(result), m_items.size());
        EXPECT_EQ(m_items[size_t(result)].object, s_rowObject);
    }
    host::headless::SetPresentObserver(nullptr);
}

// Every command button a list shows takes the click at its middle: nothing of the list lies over
// them, shown or hidden (the narration line beside the plate reached over the map button).
std::vector<std::string> s_buttonsMissed;

void CheckCommandButtons(host::WindowHandle)
{
    auto* list = dynamic_cast<CListBase*>(GetDisplayManager()->GetInputRoot());
    if (list == nullptr) {
        return;
    }
    const std::pair<const CView*, const char*> buttons[] = {
        {list->m_decide, "decide"}, {list->m_close, "close"},          {list->m_extra, "extra"},
        {list->m_map, "map"},       {list->m_selectAll, "select all"}, {list->m_selectNone, "select none"}};
    int checked = 0;
    for (const auto& [button, name] : buttons) {
        if (button == nullptr || !button->IsVisible()) {
            continue;
        }
        ++checked;
        const Rect r = button->GetAbsoluteRect();
        for (int y : {r.y + 2, r.y + r.h / 2, r.y + r.h - 3}) {
            if (FindViewAt(list, FieldPoint{r.x + r.w / 2, y}) != button) {
                s_buttonsMissed.push_back(std::string(name) + " at " + std::to_string(y - r.y));
            }
        }
    }
    if (checked < 2) {
        s_buttonsMissed.push_back("the list showed " + std::to_string(checked) + " buttons");
    }
    EndModalLoop();
}

TEST_F(ListWindowTest, TheCommandButtonsTakeTheirClicks)
{
    struct Case {
        int width, height, maximum, mode, closeStyle;
    };
    // The officer lists of several, and the command dialogs' city picks (close style 2).
    const Case cases[] = {{1280, 800, 3, 1, 1}, {1280, 720, 3, 1, 1}, {1280, 720, 1, 0, 2}, {1920, 1200, 1, 0, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " mode " << c.mode);
        MakeDisplay(c.width, c.height);
        PickState state;
        ResetPickState(state);
        state.mapPickAllowed = 1;
        state.depth = 1;
        state.typeCodes[1] = c.mode == 1 ? kPickTypeOfficers : kPickTypeCities; // the map is offered for cities
        PickState* const previous = GetSelectionContext().active;
        GetSelectionContext().active = &state;
        s_buttonsMissed.clear();
        host::headless::SetPresentObserver(&CheckCommandButtons);
        if (c.mode == 1) {
            CreatePersonListWindow(GetTestPersonPages(), m_items.data(), uint32_t(m_items.size()), 0, c.maximum, c.mode,
                                   nullptr, 0x60000, c.closeStyle, nullptr, nullptr);
        } else {
            std::vector<PickItem> cities;
            for (int id = 0; id < 6; ++id) {
                cities.push_back(PickItem{GetCity(id), 1, 0});
            }
            CreateCityListWindow(GetCityCommandPages(), cities.data(), uint32_t(cities.size()), 0, c.maximum, c.mode,
                                 nullptr, 0x60000, c.closeStyle, nullptr);
        }
        host::headless::SetPresentObserver(nullptr);
        GetSelectionContext().active = previous;
        EXPECT_EQ(s_buttonsMissed, std::vector<std::string>{});
    }
}

// A single choice whose click decides, opened with a row marked (a dialog's pick reopened on its
// choice): a click on that row decides it, marked; a click on another moves the mark there.
TEST_F(ListWindowTest, AClickOnTheMarkedRowOfASingleChoiceDecidesIt)
{
    for (const int clicked : {2, 1}) {
        SCOPED_TRACE(clicked);
        for (PickItem& item : m_items) {
            item.selected = 0;
        }
        m_items[2].selected = 1;
        const CObject* const expected = m_items[size_t(clicked)].object;
        ClickAt(RowX(), RowY(clicked), host::TimeGetTime() + 100);
        const int result = CreatePersonListWindow(GetTestPersonPages(), m_items.data(), uint32_t(m_items.size()), 0, 1,
                                                  0, nullptr, 0x60000, 2, nullptr, nullptr);
        ASSERT_GE(result, 0);
        ASSERT_LT(size_t(result), m_items.size()) << "a row was chosen";
        EXPECT_EQ(m_items[size_t(result)].object, expected);
        int marked = 0;
        for (const PickItem& item : m_items) {
            marked += item.selected;
        }
        EXPECT_EQ(marked, 1);
    }
}

// Through the selection flow's list window: an officer picked by a click comes back as the
// caller's index with its flag set; a type without a list window ends the flow at once.
TEST_F(ListWindowTest, TheSelectionFlowPicksFromTheListOfItsType)
{
    for (PickItem& item : m_items) {
        item.selected = 0;
    }
    ClickAt(RowX(), RowY(2), host::TimeGetTime() + 100);
    PickState state;
    ResetPickState(state);
    const int32_t index =
        RunSelectionFlow(nullptr, state, kPickModeList, kPickTypeOfficers, m_items.data(), uint32_t(m_items.size()), 1,
                         1, 0, nullptr, 0x60000, 1, nullptr, nullptr, -1, 0, nullptr, 0);
    ASSERT_GE(index, 0);
    ASSERT_LT(size_t(index), m_items.size());
    EXPECT_EQ(m_items[size_t(index)].selected, 1);
    int selected = 0;
    for (const PickItem& item : m_items) {
        selected += item.selected;
    }
    EXPECT_EQ(selected, 1);
    // A type without a list window (75 names no list) ends the flow at once.
    EXPECT_EQ(RunSelectionFlow(nullptr, state, kPickModeList, 75, m_items.data(), uint32_t(m_items.size()), 1, 1, 0,
                               nullptr, 0x60000, 1, nullptr, nullptr, -1, 0, nullptr, 0),
              -1);
}

// The petition command's list: its type has a list window of the petition columns, and a click
// on a row picks that petition.
TEST_F(ListWindowTest, ThePetitionListPicksTheClickedPetition)
{
    constexpr int32_t kPetitionListType = 107;
    std::vector<PickItem> petitions;
    for (int i = 0; i < 3; ++i) {
        CPetition* petition = GetPetitionTable()->GetPetition(i);
        petition->SetIndex(i);
        petition->SetTitle("陳情");
        petition->SetGold(100 * (i + 1));
        petitions.push_back(PickItem{petition, 1, 0});
    }
    ClickAt(RowX(), RowY(1), host::TimeGetTime() + 100);
    PickState state;
    ResetPickState(state);
    const int32_t index =
        RunSelectionFlow(nullptr, state, kPickModeList, kPetitionListType, petitions.data(), uint32_t(petitions.size()),
                         1, 1, 0, nullptr, 0x60000, 1, nullptr, nullptr, -1, 0, nullptr, 0);
    EXPECT_EQ(index, 1) << "the second row";
    EXPECT_EQ(petitions[1].selected, 1);
}

TEST_F(ListWindowTest, SelectAllStopsAtTheCapAndPassesDisabledRows)
{
    m_items[0].enabled = 0;
    m_items[2].enabled = 0;
    ListSource source;
    CListBase list(&source);
    ASSERT_TRUE(OpenPickList(&source, &list));
    list.SelectAll();
    EXPECT_EQ(source.selectedCount, 3);
    EXPECT_EQ(m_items[0].selected, 0);
    EXPECT_EQ(m_items[1].selected, 1);
    EXPECT_EQ(m_items[2].selected, 0);
    EXPECT_EQ(m_items[3].selected, 1);
    EXPECT_EQ(m_items[4].selected, 1);
    EXPECT_EQ(m_items[5].selected, 0);
    EXPECT_EQ(list.m_cursor, 4);
    list.SelectNone();
    EXPECT_EQ(source.selectedCount, 0);
    EXPECT_EQ(list.m_cursor, 0);
    // A list whose every row is disabled ends select all with nothing selected.
    for (PickItem& item : m_items) {
        item.enabled = 0;
    }
    list.SelectAll();
    EXPECT_EQ(source.selectedCount, 0);
    list.ReleaseSprite();
}

TEST_F(ListWindowTest, TheRowRingDrawsOnlyTheRowsThatChange)
{
    ListSource source;
    CListBase list(&source);
    ASSERT_TRUE(CreateTestList(&source, &list));
    const int visible = list.m_visibleRows;
    ASSERT_GT(int(m_items.size()), 3 * (visible + 2)) << "room to scroll past the ring";
    const auto drawn = [&](auto&& step) {
        const uint32_t before = list.m_ringDrawCount;
        step();
        return int(list.m_ringDrawCount - before);
    };
    // The ring begins one row above the top row: visible + 2 slots, the first empty at the top.
    EXPECT_EQ(drawn([&] { list.Redraw(1); }), visible + 1);
    EXPECT_EQ(drawn([&] { list.Redraw(0); }), 0) << "nothing moved";
    struct StepCase {
        int top, hover, rows;
    };
    const StepCase kSteps[] = {
        {1, -1, 1},                         // one row down: one row comes into view
        {4, -1, 3},                         // three more
        {2, -1, 2},                         // back up two
        {2 + visible + 2, -1, visible + 2}, // a jump of the whole ring refills it
        {2 + visible + 2, 3, 1},            // the hover enters a row
        {2 + visible + 2, 4, 2},            // and moves: the row it leaves and the one it enters
        {2 + visible + 2, -1, 1},           // and leaves the rows
    };
    for (const StepCase& c : kSteps) {
        EXPECT_EQ(drawn([&] {
                      list.m_topRow = uint32_t(c.top);
                      list.m_hover = c.hover;
                      list.Redraw(0);
                  }),
                  c.rows)
            << "top " << c.top << " hover " << c.hover;
    }
    // The rows on screen are those the ring holds: a scrolled ring matches a fresh full drawing.
    list.m_topRow = 5;
    list.Redraw(0);
    const CQorvuSurface* rows = list.m_rowSurface;
    std::vector<uint32_t> scrolled(rows->Pixels(), rows->Pixels() + rows->Pitch() * rows->Height());
    list.Redraw(1);
    EXPECT_TRUE(std::equal(scrolled.begin(), scrolled.end(), rows->Pixels()));
    list.ReleaseSprite();
}

TEST_F(ListWindowTest, SelectAllIsOfferedUnlessThePickStateHidesIt)
{
    PickState state;
    ResetPickState(state);
    state.depth = 1;
    PickState* previous = GetSelectionContext().active;
    GetSelectionContext().active = &state;
    for (int hidden : {0, 1}) {
        state.selectAllHidden = hidden;
        ListSource source;
        CListBase list(&source);
        ASSERT_TRUE(OpenPickList(&source, &list));
        EXPECT_EQ(list.m_selectAll != nullptr, hidden == 0) << hidden;
        EXPECT_EQ(list.m_selectNone != nullptr, hidden == 0) << hidden;
        if (hidden == 0) {
            // Pictures with their words: the small buttons take the pointer over their whole plate.
            EXPECT_EQ(list.m_selectAll->m_id, kListSelectAllId);
            EXPECT_FALSE(list.m_selectAll->HasFlags(ViewFlags::kAlphaHitTest));
            EXPECT_EQ(list.m_selectAll->GetRect().w, 64);
            EXPECT_EQ(list.m_selectNone->GetRect().x - list.m_selectAll->GetRect().x, 70);
        }
        list.ReleaseSprite();
    }
    GetSelectionContext().active = previous;
}

TEST_F(ListWindowTest, ASwipeTurnsOnePageUntilThePanEnds)
{
    struct SwipeCase {
        int32_t dx, dy;
        int pageAfter; // from page 1 of three
    };
    constexpr SwipeCase kCases[] = {
        {5, 5, 1},   // within the dead zone: an ordinary pan
        {-12, 2, 2}, // leftward: the next page
        {12, 2, 0},  // rightward: the previous page
        {2, 12, 0},  // x is not under a tenth of y: it stays and turns the page
        {1, 12, 1},  // x dropped: an ordinary pan
        {-40, 0, 2},
    };
    for (const SwipeCase& c : kCases) {
        ResetListSwipeLatch();
        ListSource source;
        CListBase list(&source);
        ASSERT_TRUE(CreateTestList(&source, &list));
        list.SetPage(1);
        ViewEvent pan{kEventPan, 2};
        pan.x = c.dx;
        pan.y = c.dy;
        list.OnEvent(pan); // without a frame callback the page turns at once
        EXPECT_EQ(source.page[0], c.pageAfter) << c.dx << "," << c.dy;
        list.ReleaseSprite();
    }
    // Latched: the same swipe goes on without turning again until the pan ends; at the last page
    // the latch lets go at once.
    ResetListSwipeLatch();
    ListSource source;
    CListBase list(&source);
    ASSERT_TRUE(CreateTestList(&source, &list));
    ViewEvent pan{kEventPan, 2};
    pan.x = -30;
    list.OnEvent(pan);
    list.OnEvent(pan);
    EXPECT_EQ(source.page[0], 1);
    EXPECT_EQ(IsListSwipeLatched(), 1);
    ViewEvent end{kEventPan, kGestureEnd};
    list.OnEvent(end);
    EXPECT_EQ(IsListSwipeLatched(), 0);
    list.OnEvent(pan);
    EXPECT_EQ(source.page[0], 2);
    list.OnEvent(end);
    list.OnEvent(pan); // no page after the last
    EXPECT_EQ(source.page[0], 2);
    EXPECT_EQ(IsListSwipeLatched(), 0);
    list.ReleaseSprite();
}

// The pick state's say over the buttons: its predicates, its extra command, the map, the narration
// of a full selection.
int s_decideAllowed = 1;

TEST_F(ListWindowTest, ThePickStateHoldsButtonsBackAndNamesAFullSelection)
{
    PickState state;
    ResetPickState(state);
    state.depth = 1;
    state.extraConfirmKind = 0;
    state.summaryCallbacks[0] = [](void* list) { return list != nullptr ? s_decideAllowed : 0; };
    state.summaryCallbacks[1] = [](void*) { return 0; };
    SetPickListText(state, "これ以上は選べません");
    PickState* previous = GetSelectionContext().active;
    GetSelectionContext().active = &state;
    s_decideAllowed = 1;

    ListSource source;
    InitListSource(&source, m_items.data(), uint32_t(m_items.size()), 1, 2, 1, 1, GetPersonColumn,
                   GetTestPersonPages());
    BindListSource(&source, nullptr);
    CListBase list(&source);
    ASSERT_EQ(list.Create(nullptr, 1, 2, 1, 0x60000, 1, 32, 0), 1);
    ASSERT_NE(list.m_extra, nullptr);
    ASSERT_NE(list.m_decide, nullptr);
    ASSERT_NE(list.m_close, nullptr);
    EXPECT_EQ(list.m_map, nullptr) << "no map picker for officers";
    EXPECT_EQ(list.m_extra->m_id, kListExtraId);
    EXPECT_TRUE(list.m_extra->HasFlags(ViewFlags::kAlphaHitTest)) << "the command buttons hit by their picture";
    EXPECT_FALSE(list.m_close->HasFlags(ViewFlags::kEnabled)) << "the close predicate says no";
    EXPECT_TRUE(list.m_extra->HasFlags(ViewFlags::kEnabled)) << "no extra predicate: enabled";

    struct Step {
        int row, allowed;
        bool decide;
        const char* narration;
    };
    const Step kSteps[] = {
        {-1, 1, false, ""},                     // below the minimum
        {0, 1, true, ""},                       // one of two
        {1, 1, true, "これ以上は選べません"},   // full: the pick state's text
        {-1, 0, false, "これ以上は選べません"}, // the predicate holds it back within the limits
    };
    for (const Step& step : kSteps) {
        s_decideAllowed = step.allowed;
        if (step.row >= 0) {
            list.m_drawer->SetRowSelected(step.row, 1);
        }
        list.ResetCursor();
        list.UpdateButtons();
        EXPECT_EQ(list.m_decide->HasFlags(ViewFlags::kEnabled), step.decide) << step.row << step.allowed;
        EXPECT_STREQ(list.GetNarration(), step.narration) << step.row;
        EXPECT_EQ(list.m_narrationLine->IsVisible() != 0, step.narration[0] != '\0');
    }
    // A hovered button's own narration wins over the full-selection text.
    list.ShowNarration("決定します");
    EXPECT_STREQ(list.GetNarration(), "決定します");
    list.ReleaseSprite();
    GetSelectionContext().active = previous;
}

TEST_F(ListWindowTest, AKindWithAMapPickerOffersTheMapButton)
{
    PickState state;
    ResetPickState(state);
    state.mapPickAllowed = 1;
    state.depth = 1;
    state.typeCodes[1] = kPickTypeCities;
    PickState* previous = GetSelectionContext().active;
    GetSelectionContext().active = &state;
    ListSource source;
    CListBase list(&source);
    ASSERT_TRUE(CreateTestList(&source, &list));
    ASSERT_NE(list.m_map, nullptr) << "a kind with a map picker offers the map";
    EXPECT_EQ(list.m_map->m_id, kListMapId);
    EXPECT_EQ(list.m_extra, nullptr);
    list.ReleaseSprite();
    GetSelectionContext().active = previous;
}

TEST_F(ListWindowTest, ATabSlidesItsPageInOverTwoHundredMilliseconds)
{
    CreateCallbackList();
    ListSource source;
    CListBase list(&source);
    ASSERT_TRUE(CreateTestList(&source, &list));
    ASSERT_TRUE(list.IsSlideRegistered()) << "three pages: the slide's callback is in the frame list";
    list.SetVisible(1); // as opening the window does: the strips must not all come up with it
    EXPECT_EQ(list.CountShownPageStrips(0), 0) << "nothing before the first page";
    EXPECT_EQ(list.CountShownPageStrips(1), 2) << "two pages after it";
    EXPECT_FALSE(list.m_narrationLine->IsVisible()) << "nothing to say yet";
    host::headless::SetClock(10'000);
    ViewEvent tab{};
    tab.code = kEventClick;
    tab.id = kListFirstTabId + 2;
    list.OnEvent(tab);
    EXPECT_EQ(list.m_slide.m_kind, CListCallback::kTowardsNext);
    EXPECT_EQ(source.page[0], 0) << "the shown page stays until the slide ends";
    EXPECT_EQ(source.page[1], 2);

    host::headless::AdvanceClock(50);
    list.m_slide.OnFrame();
    const uint32_t incoming = list.m_pageBDrawCount;
    EXPECT_GT(incoming, 0u) << "the incoming page's rows drawn on the slide's first frame";
    host::headless::AdvanceClock(50);
    list.m_slide.OnFrame();
    EXPECT_EQ(list.m_pageBDrawCount, incoming) << "and not again while it runs";
    EXPECT_FLOAT_EQ(list.m_slide.m_progress, 0.5f);
    const int32_t half = list.GetSlideOffset();
    EXPECT_GT(half, 0);
    list.OnEvent(tab); // the page already sliding in: nothing starts again
    EXPECT_EQ(list.m_slide.m_elapsed, 100u);
    host::headless::AdvanceClock(150);
    list.m_slide.OnFrame();
    EXPECT_EQ(list.m_slide.m_kind, CListCallback::kNone);
    EXPECT_EQ(source.page[0], 2);
    EXPECT_EQ(list.m_header->m_pageA, 2);
    EXPECT_EQ(list.GetSlideOffset(), 0);
    EXPECT_EQ(list.CountShownPageStrips(0), 2);
    EXPECT_EQ(list.CountShownPageStrips(1), 0);

    tab.id = kListFirstTabId;
    list.OnEvent(tab);
    EXPECT_EQ(list.m_slide.m_kind, CListCallback::kTowardsPrevious);
    host::headless::AdvanceClock(250);
    list.m_slide.OnFrame();
    EXPECT_EQ(source.page[0], 0);
    list.ReleaseSprite();
    EXPECT_EQ(GetCallbackCount(GetCallbackList()), 0) << "the release takes the callback out";
    ResetCallbackList();
}

// The page tabs are one choice: a group over one tab per page, 94 apart, whose chosen member
// follows the shown page however it changed (code, swipe, restored page).
TEST_F(ListWindowTest, ThePageTabsAreOneChoiceThatFollowsTheShownPage)
{
    const auto chosen = [](const CListBase& list) {
        std::string s;
        for (int i = 0; i < list.m_pageCount; ++i) {
            s += list.m_tabs[i] != nullptr && list.m_tabs[i]->IsDown() != 0 ? 'x' : '.';
        }
        return s;
    };
    PickState state;
    ResetPickState(state);
    state.tabRestored = 1;
    PickState* previous = GetSelectionContext().active;
    struct RestoreCase {
        int restored, pickActive, startPage;
    };
    constexpr RestoreCase kCases[] = {{2, 1, 2}, {2, 0, 0}, {3, 1, 0}, {-1, 1, 0}};
    for (const RestoreCase& c : kCases) {
        SetLastListPage(c.restored);
        GetSelectionContext().active = c.pickActive != 0 ? &state : previous;
        ListSource source;
        CListBase list(&source);
        ASSERT_TRUE(CreateTestList(&source, &list));
        ASSERT_NE(list.m_tabGroup, nullptr);
        EXPECT_EQ(source.page[0], c.startPage) << c.restored << " " << c.pickActive;
        EXPECT_EQ(list.m_tabGroup->GetCurrent(), list.m_tabs[c.startPage]);
        const std::string marks = chosen(list);
        EXPECT_EQ(std::count(marks.begin(), marks.end(), 'x'), 1) << marks;
        list.ReleaseSprite();
    }
    GetSelectionContext().active = previous;
    SetLastListPage(0);

    ListSource source;
    CListBase list(&source);
    ASSERT_TRUE(CreateTestList(&source, &list));
    ASSERT_EQ(list.m_pageCount, 3);
    EXPECT_EQ(list.m_tabGroup->CountMembers(), 3);
    const Rect group = list.m_tabGroup->GetAbsoluteRect();
    EXPECT_EQ(group.w, 3 * 94);
    EXPECT_EQ(group.h, 48);
    EXPECT_EQ(group.y, list.GetAbsolutePosition().y + list.m_listRect.y - 76);
    for (int i = 0; i < 3; ++i) {
        const CQorvuStrButton* tab = list.m_tabs[i];
        ASSERT_NE(tab, nullptr);
        EXPECT_EQ(tab->m_id, kListFirstTabId + i);
        EXPECT_EQ(tab->GetParentView(), list.m_tabGroup);
        const Rect at = tab->GetAbsoluteRect();
        EXPECT_EQ(at.x, group.x + 94 * i);
        EXPECT_EQ(at.w, 104);
        EXPECT_EQ(at.h, 48);
        EXPECT_EQ(tab->m_pressSound, 2);
        EXPECT_EQ(tab->m_textColorIds[0], 37);
        EXPECT_EQ(tab->m_textColorIds[1], 38);
        EXPECT_EQ(tab->m_fontSize, 1);
    }
    EXPECT_STREQ(list.m_tabs[1]->m_caption, "能力");
    EXPECT_EQ(chosen(list), "x..");
    list.SetPage(2);
    EXPECT_EQ(chosen(list), "..x");
    EXPECT_EQ(list.m_tabGroup->GetCurrent(), list.m_tabs[2]);
    ResetListSwipeLatch();
    ViewEvent pan{kEventPan, 2};
    pan.x = 30; // rightward: the previous page
    list.OnEvent(pan);
    EXPECT_EQ(source.page[0], 1);
    EXPECT_EQ(chosen(list), ".x.");
    EXPECT_EQ(list.m_tabGroup->GetCurrent(), list.m_tabs[1]);
    // A click on the shown tab: the group lets it go and takes it back; the page stays.
    ViewEvent click{kEventClick, kListFirstTabId + 1};
    list.m_tabs[1]->m_flags &= ~ViewFlags::kLatched; // as the button's own release leaves it
    DispatchViewEvent(list.m_tabs[1], click);
    EXPECT_EQ(source.page[0], 1);
    EXPECT_EQ(chosen(list), ".x.");
    list.ReleaseSprite();
    EXPECT_EQ(list.m_tabGroup, nullptr);
    EXPECT_EQ(list.m_tabs[0], nullptr);
    ResetListSwipeLatch();
}

// A tab clicked by mouse turns the page once, with the tab's own sound only.
TEST_F(ListWindowTest, AClickedTabTurnsThePageWithOneSound)
{
    CHeardSounds heard(QV_DATA_DIR);
    const uint32_t t = host::TimeGetTime();
    const int tabY = m_layout.window.y + m_layout.list.y - 76 + 24;
    ClickAt(m_layout.list.x + 2 * 94 + 50, tabY, t + 100);
    ClickDecide(t + 400);
    CreatePersonListWindow(GetTestPersonPages(), m_items.data(), uint32_t(m_items.size()), 0, 3, 1, nullptr, 0x60000, 1,
                           nullptr, nullptr);
    EXPECT_EQ(GetLastListPage(), 2) << "the list closed on the clicked tab's page";
    const std::vector<int> sounds = heard.Cues();
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), 2), 1) << "the tab's sound, not a second one";
}

// The selection flow hands its level's tab in and reads back the tab the list was left on: a list
// asked to restore its page opens on the handed tab; every list gives back the page it closed on.
TEST_F(ListWindowTest, TheSelectionFlowsTabOpensTheListAndIsHandedBackOnClose)
{
    PickState state;
    ResetPickState(state);
    PickState* previous = GetSelectionContext().active;
    GetSelectionContext().active = &state;
    const int tabY = m_layout.window.y + m_layout.list.y - 76 + 24;
    struct TabCase {
        int restored, handedTab, clickedTab, leftOn;
    };
    constexpr TabCase kCases[] = {
        {1, 1, -1, 1}, // opened on the handed tab and left there
        {1, 1, 2, 2},  // the page the player turned to comes back
        {0, 1, -1, 0}, // not restored: the first page, and that is the tab handed back
    };
    for (const TabCase& c : kCases) {
        state.tabRestored = c.restored;
        const uint32_t t = host::TimeGetTime();
        if (c.clickedTab >= 0) {
            ClickAt(m_layout.list.x + c.clickedTab * 94 + 50, tabY, t + 100);
        }
        ClickDecide(t + 400);
        RunListPick(state, kPickTypeOfficers, m_items.data(), uint32_t(m_items.size()), 0, 3, 1, 1, c.handedTab,
                    0x60000, GetTestPersonPages(), nullptr);
        EXPECT_EQ(GetSelectionContext().lastTab, c.leftOn) << c.restored << " " << c.clickedTab;
    }
    GetSelectionContext().active = previous;
    SetLastListPage(0);
}

// The scrolled part of the columns moves by the columns that fit, within 0 and its limit; the
// lists keep the limit at 0, so the commands leave them as they are.
TEST_F(ListWindowTest, ColumnScrollMovesByTheColumnsThatFitWithinItsLimit)
{
    ListSource source;
    CListBase list(&source);
    ASSERT_TRUE(CreateTestList(&source, &list));
    ViewEvent scroll{};
    scroll.code = kEventClick;
    scroll.id = kListScrollColumnsRightId;
    list.OnEvent(scroll);
    EXPECT_EQ(list.GetFirstColumn(), 0u) << "a list keeps its limit at 0";

    const int all = int(list.m_drawer->GetColumnCount(0));
    const int fit = list.CountColumnsFit(0, 0);
    EXPECT_GT(fit, 0);
    EXPECT_LE(fit, all);
    EXPECT_LT(list.CountColumnsFit(uint32_t(all - 1), 0), 2) << "from the last column one fits at most";
    EXPECT_EQ(list.CountColumnsFit(uint32_t(all), 0), 0);
    list.SetColumnScroll(0, 1, 0);
    list.OnEvent(scroll);
    EXPECT_EQ(list.GetFirstColumn(), 1u) << "not past the last first column";
    list.SetColumnScroll(1, 100, 0);
    list.OnEvent(scroll);
    EXPECT_EQ(list.GetFirstColumn(), uint32_t(1 + std::max(list.CountColumnsFit(1, 0), 1)));
    list.OnEvent(scroll);
    list.OnEvent(scroll); // past the columns: still a column a step, never stuck where none fits
    scroll.id = kListScrollColumnsLeftId;
    for (int step = 0; step < all && list.GetFirstColumn() > 0; ++step) {
        const uint32_t before = list.GetFirstColumn();
        list.OnEvent(scroll);
        EXPECT_LT(list.GetFirstColumn(), before) << "each step moves back";
    }
    EXPECT_EQ(list.GetFirstColumn(), 0u) << "and stops at 0";
    list.OnEvent(scroll);
    EXPECT_EQ(list.GetFirstColumn(), 0u) << "not below 0";
    list.ReleaseSprite();
}

TEST_F(ListWindowTest, SortCyclesFirstOppositeFirstAndAPageChangeStartsAgain)
{
    ListSource source;
    CListBase list(&source);
    ASSERT_TRUE(CreateTestList(&source, &list));
    const int column = 3; // 統率: its first sort puts the larger first
    auto firstIsLarger = [&] { return At(0)->GetLeadership() >= At(m_items.size() - 1)->GetLeadership(); };
    list.SortByColumn(column);
    EXPECT_TRUE(firstIsLarger());
    EXPECT_EQ(list.m_header->m_sortDirection, 0);
    list.SortByColumn(column);
    EXPECT_FALSE(firstIsLarger());
    list.SortByColumn(column);
    EXPECT_TRUE(firstIsLarger());
    EXPECT_EQ(list.m_header->m_sortDirection, 0);
    // The same column index on another page is a first click again (a same-page click would flip).
    list.SetPage(1);
    list.SortByColumn(column);
    EXPECT_EQ(list.m_header->m_sortDirection, 0);
    EXPECT_EQ(list.m_header->m_sortPage, 1);
    list.ReleaseSprite();
}

TEST_F(ListWindowTest, OneWheelNotchScrollsOneRowAndAListThatFitsHidesItsBar)
{
    ListSource source;
    CListBase list(&source);
    ASSERT_TRUE(CreateTestList(&source, &list));
    ASSERT_NE(list.m_scrollBar, nullptr);
    EXPECT_TRUE(list.m_scrollBar->IsVisible());
    const Rect bar = list.m_scrollBar->GetRect();
    const Rect& rows = list.m_listRect;
    EXPECT_EQ(bar.x, rows.x + rows.w - 20);
    EXPECT_EQ(bar.y, rows.y);
    EXPECT_EQ(bar.w, 16);
    EXPECT_EQ(bar.h, rows.h - 6) << "the bar ends 6 pixels above the list's foot";
    ViewEvent wheel;
    wheel.code = kEventWheel;
    wheel.id = kEventNoSenderId;
    wheel.x = RowX();
    wheel.y = RowY(1);
    wheel.value = -1; // one notch towards the user
    list.OnEvent(wheel);
    EXPECT_EQ(list.m_topRow, 1u);
    for (int i = 0; i < 1000; ++i) {
        list.OnEvent(wheel);
    }
    EXPECT_EQ(list.m_topRow, uint32_t(m_items.size()) - uint32_t(list.m_visibleRows)) << "the last page stays full";
    list.ReleaseSprite();

    // Fourteen rows fit: no bar to use.
    ListSource few;
    InitListSource(&few, m_items.data(), 5, 0, 1, 0, 0, GetPersonColumn, GetTestPersonPages());
    BindListSource(&few, nullptr);
    CListBase small(&few);
    ASSERT_EQ(small.Create(nullptr, 0, 1, 0, 0x60000, 1, 32, 0), 1);
    ASSERT_NE(small.m_scrollBar, nullptr);
    EXPECT_FALSE(small.m_scrollBar->IsVisible());
    small.OnEvent(wheel);
    EXPECT_EQ(small.m_topRow, 0u);
    small.ReleaseSprite();
    EXPECT_EQ(GetTopScreen()->GetScreenEffect(0).m_nesting, 0);
}

// The officer, item, force and secret-strategy lists show their rows as a card stack left of the

// The pointer's search over the list finds the middle card where the cards overlap it: the card on
// top takes the hover, and so its balloon is the one shown.
TEST_F(ListWindowTest, ThePointersSearchFindsTheMiddleCardOverItsNeighbours)
{
    ListSource source;
    CListBase list(&source);
    ASSERT_TRUE(CreateTestList(&source, &list, 1));
    CImageListBase* stack = list.m_imagePanel;
    ASSERT_NE(stack, nullptr);
    for (int i = 0; i < stack->m_buttonCount; ++i) {
        CImageListBtn* card = stack->m_buttons[i];
        if (card == nullptr || !card->IsVisible()) {
            continue;
        }
        const Rect at = card->GetAbsoluteRect();
        CView* found = FindViewAt(&list, FieldPoint{at.x + at.w / 2, at.y + at.h / 2});
        if (stack->SlotOfButton(i) == stack->m_buttonCount / 2) {
            EXPECT_EQ(found, card) << "the middle card";
        } else {
            EXPECT_NE(found, static_cast<CView*>(&list)) << "a card, not the list under it: " << i;
        }
    }
    list.ReleaseSprite();
    ReleaseListSource(&source);
}

// rows; the others keep the margin.
TEST_F(ListWindowTest, TheImagePanelOfEachKind)
{
    struct PanelCase {
        int kind;
        bool panel, items, forces;
    };
    constexpr PanelCase kCases[] = {{0, true, false, false}, {2, true, true, false},   {4, true, false, true},
                                    {3, true, false, false}, {1, true, false, false},  {5, true, false, false},
                                    {6, true, false, false}, {8, false, false, false}, {7, false, false, false}};
    for (const PanelCase& c : kCases) {
        ListSource source;
        CListBase list(&source);
        ASSERT_TRUE(CreateTestList(&source, &list, 0, c.kind)) << c.kind;
        ASSERT_EQ(list.m_imagePanel != nullptr, c.panel) << c.kind;
        const int32_t panelW = c.kind == 3 ? 252 : 150; // the secret strategies' cards are wider
        EXPECT_EQ(list.m_listRect.x, ComputeListLayout(1280, 800, 32, c.panel ? panelW : 0).list.x) << c.kind;
        if (c.panel) {
            EXPECT_EQ(dynamic_cast<CLappedImageItemList*>(list.m_imagePanel) != nullptr, c.items) << c.kind;
            EXPECT_EQ(dynamic_cast<CLappedImageForceList*>(list.m_imagePanel) != nullptr, c.forces) << c.kind;
            EXPECT_EQ(dynamic_cast<CLappedImageHisakuList*>(list.m_imagePanel) != nullptr, c.kind == 3) << c.kind;
            EXPECT_EQ(dynamic_cast<CLappedImageUnitList*>(list.m_imagePanel) != nullptr, c.kind == 1) << c.kind;
            EXPECT_EQ(dynamic_cast<CLappedImageNetCardList*>(list.m_imagePanel) != nullptr, c.kind >= 5) << c.kind;
            EXPECT_EQ(dynamic_cast<CLappedImageNetUserCardList*>(list.m_imagePanel) != nullptr, c.kind == 6) << c.kind;
            EXPECT_EQ(list.m_imagePanel->m_capacity, c.kind == 5   ? 1500
                                                     : c.kind == 6 ? 1000
                                                                   : list.m_imagePanel->m_capacity);
            const Rect at = list.m_imagePanel->GetRect();
            EXPECT_EQ(at.x, list.m_listRect.x - panelW);
            EXPECT_EQ(at.w, panelW);
            EXPECT_EQ(at.h, 600);
            EXPECT_EQ(list.m_imagePanel->m_itemCount, int(m_items.size()));
            EXPECT_EQ(list.m_imagePanel->m_linkedList, &list);
        }
        list.ReleaseSprite();
        EXPECT_EQ(list.m_imagePanel, nullptr);
        ReleaseListSource(&source);
    }
}

TEST_F(ListWindowTest, TheCardStackFollowsTheHoveredRowAndItsMiddleCardTicksTheRow)
{
    ListSource source;
    CListBase list(&source);
    ASSERT_TRUE(OpenPickList(&source, &list));
    CImageListBase* stack = list.m_imagePanel;
    ASSERT_NE(stack, nullptr);
    ViewEvent move;
    move.code = kEventMouseMove;
    move.id = kListRowAreaId;
    move.x = RowX();
    move.y = RowY(3);
    list.OnEvent(move);
    EXPECT_EQ(list.m_hover, 3);
    EXPECT_EQ(stack->m_jumping, 1);
    EXPECT_EQ(stack->m_jumpItem, 3) << "the stack runs to the hovered row";

    // Only the middle card picks: it ticks its row, a second click unticks it.
    int middle = -1;
    for (int i = 0; i < stack->m_buttonCount; ++i) {
        if (stack->SlotOfButton(i) == stack->m_buttonCount / 2) {
            middle = i;
        }
    }
    ASSERT_GE(middle, 0);
    const int row = stack->ItemOfButton(middle);
    stack->OnItemClicked((middle + 1) % stack->m_buttonCount);
    EXPECT_EQ(list.m_drawer->IsRowSelected(row), 0) << "a card beside the middle does nothing";
    stack->OnItemClicked(middle);
    EXPECT_EQ(list.m_drawer->IsRowSelected(row), 1);
    stack->OnItemClicked(middle);
    EXPECT_EQ(list.m_drawer->IsRowSelected(row), 0);
    list.ReleaseSprite();
    ReleaseListSource(&source);
}

// A sort by a header title reorders the rows under the card stack: the cards show the new order at
// once, not only after the pointer next moves over the rows.
TEST_F(ListWindowTest, TheCardStackShowsTheSortedOrderRightAfterAHeaderClick)
{
    ListSource source;
    CListBase list(&source);
    ASSERT_TRUE(CreateTestList(&source, &list));
    CImageListBase* stack = list.m_imagePanel;
    ASSERT_NE(stack, nullptr);
    list.Open();
    // 統率, column 3 of 基本 (no check column: column 0 spans 80 pixels from 57, then a 36-pixel gap,
    // 読み 120 and 官爵 80, each followed by 20).
    const int headerX = m_layout.list.x - 57 + 413 + 20;
    const int headerY = m_layout.window.y + m_layout.list.y - 16;
    ASSERT_NE(list.m_header, nullptr);
    ASSERT_EQ(list.m_header->ColumnAt(FieldPoint{headerX, headerY}), 3);
    const CObject* firstBefore = m_items[0].object;
    ClickAt(headerX, headerY, host::TimeGetTime() + 10);
    for (int i = 0; i < 4; ++i) {
        FrameStep();
    }
    ASSERT_EQ(list.m_header->m_sortColumn, 3) << "the click reached the header";
    ASSERT_NE(m_items[0].object, firstBefore) << "the rows were reordered";
    int shown = 0;
    for (int i = 0; i < stack->m_buttonCount; ++i) {
        const CImageListBtn* card = stack->GetButton(i);
        if (card == nullptr || !card->IsVisible()) {
            continue;
        }
        ++shown;
        EXPECT_EQ(card->m_cachedObject, m_items[size_t(stack->ItemOfButton(i))].object) << "card " << i;
    }
    EXPECT_GT(shown, 0);
    list.Close();
    list.ReleaseSprite();
    ReleaseListSource(&source);
}

// The rows follow the stack: once a card was hovered, a stack run to another card scrolls the list
// to that card's row and lights it while the cursor is on the stack; the light goes when the
// cursor leaves both rows and stack.
TEST_F(ListWindowTest, TheRowsFollowTheStackAndTheirLightGoesWithTheCursor)
{
    ListSource source;
    CListBase list(&source);
    ASSERT_TRUE(CreateTestList(&source, &list));
    CImageListBase* stack = list.m_imagePanel;
    ASSERT_NE(stack, nullptr);
    ASSERT_GT(m_items.size(), 40u);
    const auto cursorAt = [](FieldPoint client) {
        host::Point p{client.x, client.y};
        host::ClientToScreen(GetMainWindow(), &p);
        host::SetCursorPos(p.x, p.y);
    };
    const auto runStack = [&] {
        for (int i = 0; i < 40; ++i) {
            stack->OnTimer(kImageListTimerId + stack->m_timerKey, 0);
        }
    };
    const Rect card = stack->GetAbsoluteRect();
    cursorAt(FieldPoint{card.x + card.w / 2, card.y + card.h / 2});
    EXPECT_EQ(list.IsCursorOffRows(), 0) << "the stack counts as the rows";
    stack->ScrollToItem(30);
    runStack();
    EXPECT_EQ(list.m_topRow, 0u) << "no card hovered yet: the rows stay";
    stack->m_hoverSeen = 1;
    stack->ScrollToItem(30);
    runStack();
    EXPECT_EQ(stack->m_firstItem, 30);
    EXPECT_LE(list.m_topRow, 30u);
    EXPECT_GT(list.m_topRow + uint32_t(list.m_visibleRows), 30u) << "row 30 scrolled into view";
    EXPECT_EQ(int(list.m_topRow) + list.m_hover, 30) << "and lit";
    // The card in the middle, the row's, wears the hover look; no other card does.
    const auto litCards = [&] {
        std::vector<int> lit;
        for (int i = 0; i < stack->m_buttonCount; ++i) {
            const CImageListBtn* b = stack->GetButton(i);
            if (b != nullptr && (b->m_flags & ViewFlags::kHovered) != 0) {
                lit.push_back(stack->ItemOfButton(i));
            }
        }
        return lit;
    };
    EXPECT_EQ(litCards(), std::vector<int>{30});

    cursorAt(FieldPoint{2, 2});
    EXPECT_EQ(list.IsCursorOffRows(), 1);
    runStack();
    EXPECT_EQ(list.m_hover, -1) << "the cursor left rows and stack";
    EXPECT_TRUE(litCards().empty()) << "and the card's light went with it";
    cursorAt(FieldPoint{RowX(), RowY(2)});
    EXPECT_EQ(list.IsCursorOffRows(), 0);
    list.ReleaseSprite();
    ReleaseListSource(&source);
}

// A list opened on the row the pick state remembers opens its card stack on that row too, and a
// remembered row past the last full page of rows scrolls only to the end.
TEST_F(ListWindowTest, ARememberedRowOpensRowsAndStackOnIt)
{
    PickState state;
    ResetPickState(state);
    state.depth = 1;
    PickState* previous = GetSelectionContext().active;
    GetSelectionContext().active = &state;
    for (const int remembered : {0, 25, 100000}) {
        SetPickPresetIndex(remembered);
        ListSource source;
        CListBase list(&source);
        ASSERT_TRUE(CreateTestList(&source, &list));
        const int top = std::min(remembered, int(m_items.size()) - list.m_visibleRows);
        EXPECT_EQ(int(list.m_topRow), top) << remembered;
        ASSERT_NE(list.m_imagePanel, nullptr);
        EXPECT_EQ(list.m_imagePanel->m_jumping, top != 0 ? 1 : 0) << remembered;
        if (top != 0) {
            EXPECT_EQ(list.m_imagePanel->m_jumpItem, top) << "the stack runs to the top row";
        }
        list.ReleaseSprite();
    }
    GetSelectionContext().active = previous;
}

TEST_F(ListWindowTest, TheMiddleCardDecidesInTheModesWhoseRowClickDecides)
{
    struct CardCase {
        int mode;
        int enabled;
        int32_t closed, pickResult, lastPicked; // lastPicked: 1 the card's row, -1 none
    };
    constexpr CardCase kCases[] = {
        {0, 1, 1, kPickResultConfirm, 1}, {3, 1, 1, kPickResultShowDetails, 1},
        {1, 1, 0, kPickResultNone, -1}, // a multi-selection only ticks
        {2, 1, 0, kPickResultNone, -1}, // decided by its button
        {0, 0, 0, kPickResultNone, 1},  // a disabled row is not decided
    };
    PickState state;
    PickState* previous = GetSelectionContext().active;
    for (const CardCase& c : kCases) {
        ResetPickState(state);
        state.depth = 1;
        state.resultCode = kPickResultNone;
        GetSelectionContext().active = &state;
        LastPickedIndex() = -1;
        ListSource source;
        CListBase list(&source);
        ASSERT_TRUE(CreateTestList(&source, &list, c.mode));
        CImageListBase* stack = list.m_imagePanel;
        ASSERT_NE(stack, nullptr);
        int middle = -1;
        for (int i = 0; i < stack->m_buttonCount; ++i) {
            if (stack->SlotOfButton(i) == stack->m_buttonCount / 2) {
                middle = i;
            }
        }
        ASSERT_GE(middle, 0);
        const int row = stack->ItemOfButton(middle);
        ASSERT_GE(row, 0);
        m_items[size_t(row)].enabled = c.enabled;
        stack->OnItemClicked(middle);
        EXPECT_EQ(list.m_closed, c.closed) << "mode " << c.mode;
        EXPECT_EQ(state.resultCode, c.pickResult) << "mode " << c.mode;
        EXPECT_EQ(LastPickedIndex(), c.lastPicked == -1 ? -1 : row) << "mode " << c.mode;
        if (c.closed != 0) {
            EXPECT_EQ(GetModalLoopState().modalResult, row);
        }
        if (c.mode == 3) {
            EXPECT_EQ(GetPickPresetIndex(), row) << "the pick state remembers the row";
        }
        m_items[size_t(row)].enabled = 1;
        GetModalLoopState().modalEndFlag = 0;
        list.ReleaseSprite();
        ReleaseListSource(&source);
    }
    GetSelectionContext().active = previous;
}

TEST_F(ListWindowTest, DraggingWithTheButtonHeldTicksTheRowsItLeaves)
{
    const uint32_t t = host::TimeGetTime();
    const int x = RowX();
    host::headless::PushMouse(WM_MOUSEMOVE, x, RowY(0), 0, t + 100);
    host::headless::PushMouse(WM_LBUTTONDOWN, x, RowY(0), MK_LBUTTON, t + 102);
    host::headless::PushMouse(WM_MOUSEMOVE, x, RowY(1), MK_LBUTTON, t + 120);
    host::headless::PushMouse(WM_MOUSEMOVE, x, RowY(4), MK_LBUTTON, t + 140); // a fast move: 1, 2 and 3 left
    host::headless::PushMouse(WM_LBUTTONUP, x, RowY(4), 0, t + 160);          // the release ticks row 4
    ClickDecide(t + 600);
    const int result = CreatePersonListWindow(GetTestPersonPages(), m_items.data(), uint32_t(m_items.size()), 0, 10, 1,
                                              nullptr, 0x60000, 1, nullptr, nullptr);
    EXPECT_EQ(result, 0);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(m_items[size_t(i)].selected, i <= 4 ? 1 : 0) << i;
    }
}

// The rows a drag ticks look ticked at once, those it skips over in a fast move too: what the rows
// show after the drag is what a full redraw shows.
TEST_F(ListWindowTest, TheRowsADragTicksAreDrawnTicked)
{
    // 3: the third tick fills the selection and disables the other rows; 10: nothing else changes.
    for (const int maximum : {3, 10}) {
        for (PickItem& item : m_items) {
            item.selected = 0;
        }
        ListSource source;
        InitListSource(&source, m_items.data(), uint32_t(m_items.size()), 0, maximum, 1, 1, GetPersonColumn,
                       GetTestPersonPages());
        BindListSource(&source, nullptr);
        CListBase list(&source);
        ASSERT_EQ(list.Create(nullptr, 0, maximum, 1, 0x60000, 1, 32, 0), 1);
        ASSERT_NE(list.m_rowSurface, nullptr);
        const auto rows = [&list] {
            const CQorvuSurface* s = list.m_rowSurface;
            return std::vector<uint32_t>(s->Pixels(), s->Pixels() + size_t(s->Pitch()) * size_t(s->Height()));
        };
        ViewEvent move;
        move.code = kEventMouseMove;
        move.id = kListRowAreaId;
        move.x = RowX();
        move.y = RowY(0);
        list.OnEvent(move);
        list.SetPressed(1);
        host::headless::SetKeyDown(VK_LBUTTON, true);
        move.y = RowY(3); // a fast move: rows 0, 1 and 2 are left at once
        list.OnEvent(move);
        host::headless::SetKeyDown(VK_LBUTTON, false);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(m_items[size_t(i)].selected, i < 3 ? 1 : 0) << maximum << " row " << i;
        }
        const std::vector<uint32_t> afterDrag = rows();
        list.Redraw(1);
        EXPECT_TRUE(afterDrag == rows()) << maximum << ": a row shows its look from before the drag";
        list.ReleaseSprite();
        ReleaseListSource(&source);
    }
}

// A touch pan past its dead zone scrolls the rows; the click its finger makes on lifting is no
// pick until the pan's end has come, and a pan within the dead zone drops nothing.
TEST_F(ListWindowTest, TheClickOfAPanningFingerPicksNothing)
{
    ListSource source;
    CListBase list(&source);
    ASSERT_TRUE(CreateTestList(&source, &list)); // mode 0: a row click decides
    ViewEvent click{kEventClick, kListRowAreaId};
    click.x = RowX();
    click.y = RowY(2);
    ViewEvent pan{kEventPan, kGestureBegin};
    pan.y = 6; // within the dead zone
    list.OnEvent(pan);
    EXPECT_EQ(list.m_panning, 0);
    pan.y = -40;
    list.OnEvent(pan);
    EXPECT_EQ(list.m_panning, 1);
    list.OnEvent(click);
    EXPECT_EQ(list.m_closed, 0) << "the panning finger's click decides nothing";
    EXPECT_EQ(source.selectedCount, 0);
    ViewEvent end{kEventPan, kGestureEnd};
    list.OnEvent(end);
    EXPECT_EQ(list.m_panning, 0);
    list.OnEvent(click);
    EXPECT_EQ(list.m_closed, 1) << "after the pan's end a click picks again";
    list.ReleaseSprite();
}

// Two fingers resting on rows 1 and 3 light the rows between them and drop the click their touch
// makes; lifting them turns every tick of the range once (row 2 was ticked, so it loses its tick).
TEST_F(ListWindowTest, TwoFingersTickTheRangeBetweenThemWhenLifted)
{
    m_items[2].selected = 1;
    ListSource source;
    InitListSource(&source, m_items.data(), uint32_t(m_items.size()), 0, 10, 0, 0, GetPersonColumn,
                   GetTestPersonPages());
    BindListSource(&source, nullptr);
    CListBase list(&source);
    ASSERT_EQ(list.Create(nullptr, 0, 10, 1, 0x60000, 1, 32, 0), 1);
    ASSERT_EQ(list.m_topRow, 0u);
    ViewEvent touch;
    touch.code = kEventTwoFingerTouch;
    touch.id = kGestureBegin;
    touch.x = touch.x2 = RowX();
    touch.y = RowY(3);
    touch.y2 = RowY(1);
    list.OnEvent(touch);
    EXPECT_EQ(list.m_rangeMode, 1);
    EXPECT_EQ(list.m_rangeFirst, 1);
    EXPECT_EQ(list.m_rangeLast, 3);
    EXPECT_EQ(m_items[1].selected, 0) << "nothing turns while the fingers rest";

    ViewEvent click;
    click.code = kEventClick;
    click.id = kListRowAreaId;
    click.x = RowX();
    click.y = RowY(5);
    list.OnEvent(click);
    EXPECT_EQ(m_items[5].selected, 0) << "the touch's own click is dropped";

    touch.id = kGestureEnd; // lifted where no row is: the range kept is used
    touch.x = touch.x2 = 2;
    touch.y = touch.y2 = 2;
    list.OnEvent(touch);
    EXPECT_EQ(list.m_rangeMode, 0);
    EXPECT_EQ(list.m_rangeFirst, -1);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(m_items[size_t(i)].selected, i == 1 || i == 3 ? 1 : 0) << i;
    }
    list.OnEvent(click);
    EXPECT_EQ(m_items[5].selected, 1) << "a click after the lift is handled";

    // A single-choice list takes no range.
    list.ReleaseSprite();
    ReleaseListSource(&source);
    ListSource single;
    InitListSource(&single, m_items.data(), uint32_t(m_items.size()), 0, 1, 0, 0, GetPersonColumn,
                   GetTestPersonPages());
    BindListSource(&single, nullptr);
    CListBase one(&single);
    ASSERT_EQ(one.Create(nullptr, 0, 1, 1, 0x60000, 1, 32, 0), 1);
    touch.id = kGestureBegin;
    touch.x = touch.x2 = RowX();
    touch.y = RowY(3);
    touch.y2 = RowY(1);
    one.OnEvent(touch);
    EXPECT_EQ(one.m_rangeMode, 0);
    EXPECT_EQ(one.m_suppressClick, 0);
    one.ReleaseSprite();
    ReleaseListSource(&single);
}

TEST_F(ListWindowTest, AQuitDuringTheSortWaitEndsTheListUnsorted)
{
    ListSource source;
    CListBase list(&source);
    ASSERT_TRUE(CreateTestList(&source, &list));
    std::vector<void*> before;
    for (const PickItem& item : m_items) {
        before.push_back(item.object);
    }
    // The button is held on the header, and the program is asked to quit while the sort waits.
    host::headless::PushMouse(WM_LBUTTONDOWN, RowX(), RowY(0), MK_LBUTTON, host::TimeGetTime() + 1);
    FrameStep();
    ASSERT_NE(IsKeyDown(VK_LBUTTON), 0);
    host::PostQuitMessage(0);
    list.SortByColumn(3);
    EXPECT_EQ(list.m_closed, 1);
    for (size_t i = 0; i < m_items.size(); ++i) {
        ASSERT_EQ(m_items[i].object, before[i]) << i;
    }
    // The quit is posted again for the loops around.
    host::Msg msg;
    bool quit = false;
    while (host::PeekMessage(&msg)) {
        quit = quit || msg.message == WM_QUIT;
    }
    EXPECT_TRUE(quit);
    list.ReleaseSprite();
}

// The default data's pictures through the image-set cache, for the lists' marks.
class ListPictureTest : public ListWindowTest {
protected:
    void SetUp() override
    {
        ListWindowTest::SetUp();
        for (size_t i = 0; i < std::size(kArenas); ++i) {
            m_blocks[i].assign(kArenaSizes[i], 0);
            ovgl::GetMemoryArena(kArenas[i])->Initialize(m_blocks[i].data(), kArenaSizes[i], 4, 4, 16);
        }
        m_folder = (fs::path(host::ExecutablePath()).parent_path().parent_path() / "data").string() + "/";
        SetResourcePackFolder(m_folder.c_str());
        ASSERT_EQ(CreateResourcePackManager(), 1);
        ASSERT_EQ(CreateResourcePreloadTable(), 1);
        UseImageSetCache(&m_cache, ovgl::GetMemoryArena(kImageSetArena));
    }
    void TearDown() override
    {
        ResetImageSetCache();
        ResetResourcePacks();
        SetResourcePackFolder(nullptr);
        ListWindowTest::TearDown();
        for (size_t i = 0; i < std::size(kArenas); ++i) {
            ovgl::GetMemoryArena(kArenas[i])->DetachBlock();
        }
    }

    static constexpr int kArenas[] = {0, 1, 2, 3};
    // The work arena takes a whole archive before its sheets are read, as the game's does: the
    // secret strategies' cards are one 8 MB sheet, which an 8 MB arena could never take.
    static constexpr size_t kArenaSizes[] = {1u << 20, 8u << 20, 28u << 20, 32u << 20};
    std::vector<uint8_t> m_blocks[std::size(kArenas)];
    std::string m_folder;
    ImageSetCache m_cache;
};

// The blend rounds each channel by up to one step.
bool NearColour(uint32_t a, uint32_t b)
{
    for (int shift = 0; shift < 32; shift += 8) {
        const int d = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
        if (d < -2 || d > 2) {
            return false;
        }
    }
    return true;
}

TEST_F(ListPictureTest, CheckAndSortMarksComeFromTheirPictures)
{
    // Row 0 selected, row 1 enabled, row 2 disabled: the three check boxes of the default data.
    m_items[0].selected = 1;
    m_items[2].enabled = 0;
    ListSource source;
    CListBase list(&source);
    ASSERT_TRUE(OpenPickList(&source, &list));
    ASSERT_NE(list.m_rowSurface, nullptr);
    ASSERT_TRUE(IsImageSetLoaded(83));
    const CQorvuSurface* rows = list.m_rowSurface;
    const auto rowPixel = [&](int row, int x, int y) {
        return rows->Pixels()[(32 * row + 6 + y) * rows->Pitch() + 4 + x];
    };
    EXPECT_TRUE(NearColour(rowPixel(0, 7, 10), 0xFFFFE8A0u)) << "the tick of a selected row";
    EXPECT_TRUE(NearColour(rowPixel(1, 10, 10), 0xFF2A1E14u)) << "the empty box of an enabled row";
    EXPECT_TRUE(NearColour(rowPixel(2, 10, 10), 0xFF3A3632u)) << "the grey box of a disabled row";
    EXPECT_TRUE(NearColour(rowPixel(1, 7, 10), 0xFF2A1E14u)) << "no tick on an unselected row";

    // The header: the check column's ticked title, and a sort mark after the first title.
    ASSERT_NE(list.m_header, nullptr);
    const CQorvuSurface* header = list.m_header->m_surface;
    const auto headerPixel = [&](int x, int y) { return header->Pixels()[y * header->Pitch() + x]; };
    EXPECT_TRUE(NearColour(headerPixel(57 + 7, 6 + 10), 0xFFFFE8A0u));
    list.m_header->m_sortColumn = 0;
    list.m_header->m_sortDirection = 1;
    list.m_header->Draw();
    const char* title = list.m_drawer->GetColumnTitle(0, 0);
    ASSERT_NE(title, nullptr);
    const int32_t cw = 10 * list.m_drawer->GetColumnCells(0, 0);
    const int32_t length = int32_t(std::strlen(title));
    const int32_t markX = 57 + 30 + (length * 10 < cw ? (cw - 10 * length) / 2 : 0) + 10 * length;
    EXPECT_TRUE(NearColour(headerPixel(markX + 1, 13 + 10), 0xFFF0D080u)) << "the wide end of the upward mark";
    EXPECT_FALSE(NearColour(headerPixel(markX + 1, 13 + 1), 0xFFF0D080u)) << "its point";
    list.m_header->m_sortDirection = 0;
    list.m_header->Draw();
    EXPECT_TRUE(NearColour(headerPixel(markX + 1, 13 + 1), 0xFFF0D080u)) << "the wide end of the downward mark";
    EXPECT_FALSE(NearColour(headerPixel(markX + 1, 13 + 10), 0xFFF0D080u)) << "its point";
    list.ReleaseSprite();
}

// The header lights the title under the pointer (pressed while the button is held), lets it go on
// leaving, and during a page slide lights nothing and moves the shown page's titles out while the
// incoming page's come in; the left block stays.
TEST_F(ListPictureTest, TheHeaderLightsItsTitlesAndSlidesThemWithThePage)
{
    CreateCallbackList();
    ListSource source;
    CListBase list(&source);
    ASSERT_TRUE(CreateTestList(&source, &list));
    CListHeaderView* header = list.m_header;
    ASSERT_NE(header, nullptr);
    const FieldPoint at = header->GetAbsolutePosition();
    // Column 1 (読み) of 基本: after the first column's 57 + its width + 36.
    const int32_t x1 = 57 + 10 * list.m_drawer->GetColumnCells(0, 0) + 36;
    InputMessage move;
    move.message = WM_MOUSEMOVE;
    move.x = at.x + x1 + 20;
    move.y = at.y + 16;
    const CQorvuSurface* shown = header->m_surface;
    const auto pixel = [&](int32_t x, int32_t y) { return shown->Pixels()[y * shown->Pitch() + x]; };
    // The blocks' pictures (660-665): a dark plate with a gilt rim, its foot line dark.
    const uint32_t unlit = pixel(x1 - 8, 4);
    const auto bright = [](uint32_t p) { return ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF); };
    EXPECT_GE(unlit >> 24, 0xF0u) << "the right block's plate is drawn";
    EXPECT_LT(bright(unlit), 3 * 0x60) << std::hex << unlit;
    EXPECT_GE(pixel(4, 4) >> 24, 0xF0u) << "the left block's plate is drawn";
    header->OnMouseMove(move);
    EXPECT_EQ(header->m_hoverColumn, 1);
    EXPECT_EQ(header->m_hoverPressed, 0);
    const uint32_t lit = pixel(x1 - 8, 4);
    EXPECT_GT(bright(lit), 3 * 0xC0) << "the lit title's plate (491-493) reaches 10 pixels before it " << std::hex
                                     << lit;
    EXPECT_EQ(pixel(x1 - 12, 4), unlit);
    header->OnLButtonDown(move);
    EXPECT_EQ(header->m_hoverPressed, 1);
    const uint32_t pressed = pixel(x1 - 8, 4);
    EXPECT_NE(pressed, lit) << "pressed (494-496)";
    EXPECT_GT(bright(pressed), bright(unlit));
    header->OnMouseLeave();
    EXPECT_EQ(header->m_hoverColumn, -1);
    EXPECT_EQ(pixel(x1 - 8, 4), unlit);

    host::headless::SetClock(20'000);
    ViewEvent tab{kEventClick, kListFirstTabId + 1};
    list.OnEvent(tab);
    host::headless::AdvanceClock(100);
    list.m_slide.OnFrame();
    EXPECT_EQ(header->m_pageA, 0);
    EXPECT_EQ(header->m_pageB, 1);
    EXPECT_EQ(header->m_inputDisabled, 1);
    header->OnMouseMove(move);
    EXPECT_EQ(header->m_hoverColumn, -1) << "no lit title while the titles move";
    // Solid parts show where each part lands: at half way the shown page's titles fill the right
    // block's first half, the incoming page's its second.
    header->m_parts[1]->FillRect(Rect{0, 0, header->m_w, 32}, 0, 0xFFFF0000u);
    header->m_parts[2]->FillRect(Rect{0, 0, header->m_w, 32}, 0, 0xFF0000FFu);
    const int32_t D = header->RightBlockX();
    const int32_t W = header->RightBlockWidth();
    const uint32_t left = pixel(D - 4, 2);
    header->DrawSlide(W / 2, CListCallback::kTowardsNext);
    EXPECT_TRUE(NearColour(pixel(D + 2, 16), 0xFFFF0000u));
    EXPECT_TRUE(NearColour(pixel(D + W / 2 - 2, 16), 0xFFFF0000u));
    EXPECT_TRUE(NearColour(pixel(D + W - W / 2 + 2, 16), 0xFF0000FFu));
    EXPECT_TRUE(NearColour(pixel(D + W - 2, 16), 0xFF0000FFu));
    EXPECT_EQ(pixel(D - 4, 2), left) << "the left block stays";
    header->DrawSlide(W / 4, CListCallback::kTowardsPrevious);
    EXPECT_TRUE(NearColour(pixel(D + 2, 16), 0xFF0000FFu))
        << "towards the previous page the incoming titles come from the left";
    EXPECT_TRUE(NearColour(pixel(D + W / 4 + 2, 16), 0xFFFF0000u));
    host::headless::AdvanceClock(250);
    list.m_slide.OnFrame();
    EXPECT_EQ(source.page[0], 1);
    EXPECT_EQ(header->m_pageA, 1);
    EXPECT_EQ(header->m_pageB, -1);
    EXPECT_EQ(header->m_inputDisabled, 0);
    header->OnMouseMove(move);
    EXPECT_NE(header->m_hoverColumn, -1) << "the titles light again";
    list.ReleaseSprite();
    ResetCallbackList();
}

class CMarkingList : public CListBase {
public:
    using CListBase::CListBase;
    int IsRowMarked(int row) const override { return row == 1 ? 1 : 0; }
};

TEST_F(ListPictureTest, AMarkedRowWearsTheMarkedFrameUntilTheHoverTakesIt)
{
    ListSource source;
    CMarkingList list(&source);
    ASSERT_TRUE(CreateTestList(&source, &list));
    ASSERT_NE(list.m_highlights[2], nullptr) << "pictures 464-472";
    ASSERT_NE(list.m_selArea, nullptr);
    ASSERT_NE(list.m_rowArea, nullptr);
    const CQorvuSurface* layer = list.m_selArea->m_surface;
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(list.m_selArea->TakesInput(), false) << "clicks fall through the layer to the rows";
    EXPECT_EQ(list.m_selArea->m_id, int32_t(kListRowAreaId));
    // The frame's top line runs one pixel above the row's top to one below it.
    // The marked frame is pale blue.
    const auto topLine = [&](const CQorvuSurface* s, int row) {
        return s->Pixels()[(32 * row) * s->Pitch() + s->Width() / 2];
    };
    const auto blue = [](uint32_t p) { return (p >> 24) > 0xF0 && (p & 0xFF) > ((p >> 16) & 0xFF) + 0x40; };
    EXPECT_TRUE(blue(topLine(layer, 1))) << std::hex << topLine(layer, 1);
    EXPECT_FALSE(blue(topLine(layer, 3))) << "an unmarked row";
    EXPECT_FALSE(blue(topLine(list.m_rowSurface, 1))) << "the frames are not drawn into the rows";
    CView* frame = list.m_rowArea->m_highlight;
    ASSERT_NE(frame, nullptr);
    EXPECT_FALSE(frame->IsVisible()) << "no hover, no frame";
    EXPECT_EQ(list.m_rowArea->RowUnderHighlight(), -1);

    const CQorvuSurface* rows = list.m_rowSurface;
    const std::vector<uint32_t> before(rows->Pixels(), rows->Pixels() + rows->Pitch() * rows->Height());
    list.m_hover = 1;
    list.Redraw(0);
    EXPECT_FALSE(blue(topLine(layer, 1))) << "the hover's frame takes the marked row";
    EXPECT_TRUE(frame->IsVisible());
    EXPECT_EQ(frame->m_y, 32 - 6) << "the hover frame reaches 6 pixels above its row";
    ASSERT_NE(frame->m_sprite, nullptr);
    EXPECT_EQ(frame->m_sprite->m_desc.source, list.m_highlights[0]);
    EXPECT_EQ(list.m_rowArea->RowUnderHighlight(), 1);
    EXPECT_EQ(std::memcmp(before.data(), rows->Pixels(), before.size() * 4), 0)
        << "the rows' pictures are not drawn for a frame";
    list.SetPressed(1);
    EXPECT_EQ(frame->m_sprite->m_desc.source, list.m_highlights[1]) << "pictures 473-481 while held";
    list.SetPressed(0);
    EXPECT_EQ(frame->m_sprite->m_desc.source, list.m_highlights[0]);
    list.m_hover = 3;
    list.Redraw(0);
    EXPECT_EQ(frame->m_y, 3 * 32 - 6) << "the frame moves with the hover";
    EXPECT_TRUE(blue(topLine(layer, 1))) << "the marked row has its frame back";
    list.HideRowHighlight();
    EXPECT_FALSE(frame->IsVisible());
    list.SetVisible(1);
    EXPECT_FALSE(frame->IsVisible()) << "showing the list does not show a frame that stands on no row";
    list.ReleaseSprite();
}

// A list without selection never shows the hover's frame.
TEST_F(ListPictureTest, AViewOnlyListShowsNoHoverFrame)
{
    ListSource source;
    CListBase list(&source);
    ASSERT_TRUE(CreateTestList(&source, &list, 4));
    ASSERT_NE(list.m_rowArea, nullptr);
    ASSERT_NE(list.m_rowArea->m_highlight, nullptr);
    list.m_hover = 2;
    list.Redraw(0);
    EXPECT_FALSE(list.m_rowArea->m_highlight->IsVisible());
    list.ReleaseSprite();
}

// A row drawn again alone: its band of the row area cleared and written in one line, blue in the
// marked state; a marked row keeps its frame in state 0; rows out of view leave the area alone.
TEST_F(ListPictureTest, ARowRedrawnAloneTakesItsStatesColourInItsOwnBand)
{
    ListSource source;
    CMarkingList list(&source);
    ASSERT_TRUE(CreateTestList(&source, &list));
    const CQorvuSurface* rows = list.m_rowSurface;
    ASSERT_NE(rows, nullptr);
    // The default data's font, so the texts leave pixels.
    std::ifstream in(m_folder + "font/F_FONTJ.qvu", std::ios::binary);
    const std::vector<uint8_t> font{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_TRUE(SetGlyphFontImage(font.data(), font.size()));
    const auto count = [&](int row, auto&& match) {
        int n = 0;
        for (int y = 32 * row + 4; y < 32 * row + 28; ++y) {
            for (int x = 0; x < rows->Width(); ++x) {
                n += match(rows->Pixels()[y * rows->Pitch() + x]) ? 1 : 0;
            }
        }
        return n;
    };
    const auto marked = [](uint32_t p) { return (p >> 24) != 0 && (p & 0xFFFFFF) == 0x0818A0; };
    const auto inked = [](uint32_t p) { return (p >> 24) != 0; };
    const std::vector<uint32_t> before(rows->Pixels(), rows->Pixels() + rows->Pitch() * rows->Height());
    list.RedrawCursorRow(3, 2);
    EXPECT_GT(count(3, marked), 20) << "the name in the marked blue";
    EXPECT_EQ(count(2, marked), 0) << "the band above is not touched";
    for (int y = 0; y < 32 * 3; ++y) {
        ASSERT_EQ(std::memcmp(&before[size_t(y) * rows->Pitch()], rows->Pixels() + y * rows->Pitch(),
                              size_t(rows->Width()) * 4),
                  0)
            << "row " << y / 32;
    }
    list.RedrawCursorRow(3, 1);
    EXPECT_EQ(count(3, marked), 0) << "cleared first, then in the row's colour";
    EXPECT_GT(count(3, inked), 20);
    // The marked row's frame, in the highlight layer: its top line runs at the band's top.
    ASSERT_NE(list.m_selArea, nullptr);
    const CQorvuSurface* layer = list.m_selArea->m_surface;
    const auto blue = [](uint32_t p) { return (p >> 24) > 0xF0 && (p & 0xFF) > ((p >> 16) & 0xFF) + 0x40; };
    const auto topLine = [&](int row) { return layer->Pixels()[(32 * row) * layer->Pitch() + layer->Width() / 2]; };
    list.RedrawCursorRow(1, 0);
    EXPECT_TRUE(blue(topLine(1))) << std::hex << topLine(1);
    list.RedrawCursorRow(1, 1);
    EXPECT_FALSE(blue(topLine(1))) << "only state 0 frames a marked row";
    const std::vector<uint32_t> now(rows->Pixels(), rows->Pixels() + rows->Pitch() * rows->Height());
    list.RedrawCursorRow(-1, 2);
    list.RedrawCursorRow(int(list.m_topRow) + list.m_visibleRows, 2); // the partly shown row: no band
    list.RedrawCursorRow(int(m_items.size()), 2);
    EXPECT_EQ(std::memcmp(now.data(), rows->Pixels(), now.size() * 4), 0);
    list.ReleaseSprite();
    ResetGlyphFontState();
}

TEST(ListPlateTest, PlatesSitAboveAndBelowTheRowsByScreenAndVariant)
{
    struct PlateCase {
        int variant;
        int32_t screenHeight, titleY, commandY;
    };
    constexpr PlateCase kCases[] = {
        {1, 800, 163 - 102 - 16, 163 + 448 + 14},
        {2, 800, 0, 163 + 448 + 14 - 6}, // 163 - 102 - 66 is above the screen: held at 0
        {0, 600, 163 - 90 + 5, 163 + 448 + 2},
        {2, 600, 163 - 90 - 66, 163 + 448 + 2 - 6},
    };
    const Rect rows{170, 163, 982, 448};
    for (const PlateCase& c : kCases) {
        const Rect title = GetListTitlePlateRect(rows, c.variant, 1280, c.screenHeight);
        const Rect command = GetListCommandPlateRect(rows, c.variant, 1280, c.screenHeight);
        EXPECT_EQ(title.x, 460);
        EXPECT_EQ(title.y, c.titleY) << c.variant << " " << c.screenHeight;
        EXPECT_EQ(command.y, c.commandY) << c.variant << " " << c.screenHeight;
        EXPECT_EQ(command.w, 360);
        EXPECT_EQ(command.h, 88);
    }
}

// Opened over a dialog, the list hides it: the plate behind the rows is opaque and the frames drawn
// over it keep its alpha (the dialog's texts showed between the rows), and the dialog's title on
// the list's plate stands clear above the page tabs.
TEST_F(ListPictureTest, TheRowsHideWhatLiesBehindAndTheTitleStandsAboveTheTabs)
{
    ListSource source;
    CListBase list(&source);
    ASSERT_TRUE(OpenPickList(&source, &list));
    const CQorvuSurface* frame = list.m_frame;
    ASSERT_NE(frame, nullptr);
    const Rect& rows = list.m_listRect;
    for (const int32_t y : {rows.y + 8, rows.y + 20, rows.y + 100}) {
        for (const int32_t x : {rows.x + 40, rows.x + rows.w / 2}) {
            EXPECT_EQ(frame->Pixels()[y * frame->Pitch() + x] >> 24, 0xFFu) << x << ", " << y;
        }
    }
    ASSERT_GT(list.m_pageCount, 0);
    const Rect plate = GetListTitlePlateRect(Rect{rows.x, rows.y, rows.w, list.m_visibleRows * 32}, 1, list.GetRect().w,
                                             ScreenHeight());
    const int32_t titleY = ListTitleImageY(plate, rows, list.m_pageCount);
    EXPECT_GE(titleY, plate.y);
    EXPECT_LE(titleY + kTitleImageHeight, list.m_tabs[0]->GetAbsoluteRect().y - list.GetAbsolutePosition().y)
        << "the tabs would cover the title";
    EXPECT_EQ(ListTitleImageY(plate, rows, 0), plate.y + 17) << "without tabs the title keeps its place";
    list.ReleaseSprite();
}

// Nothing of the dialog the list is opened over shows between the rows' banner and the command
// plate, nor through the banner's foot: its ○/× plate stood there, faint under the dimming.
TEST_F(ListPictureTest, TheBannerReachesTheCommandPlateWithoutAGap)
{
    ListSource source;
    CListBase list(&source);
    ASSERT_TRUE(OpenPickList(&source, &list));
    const CQorvuSurface* frame = list.m_frame;
    ASSERT_NE(frame, nullptr);
    const Rect rows{list.m_listRect.x, list.m_listRect.y, list.m_listRect.w, list.m_visibleRows * 32};
    const Rect plate = GetListCommandPlateRect(rows, 1, list.GetRect().w, ScreenHeight());
    for (const int32_t x : {plate.x + 4, plate.x + plate.w / 2, plate.x + plate.w - 5}) {
        for (int32_t y = rows.y + rows.h; y < plate.y + 8; ++y) {
            ASSERT_EQ(frame->Pixels()[y * frame->Pitch() + x] >> 24, 0xFFu) << x << ", " << y;
        }
    }
    list.ReleaseSprite();
}

// The pixel of a full-screen backdrop picture at (x, y) of a window of the given size centred on it.
uint32_t BackdropPixel(int picture, Size window, int32_t x, int32_t y)
{
    CQorvuSurface* dot = nullptr;
    const Rect src{(kListBackdropSize.w - window.w) / 2 + x, (kListBackdropSize.h - window.h) / 2 + y, 1, 1};
    if (LoadRawPictureResource(picture, &dot, ovgl::GetRootAllocator(), kListBackdropSize, src, Rect{0, 0, 1, 1}) ==
        0) {
        DeleteSurface(dot);
        return 0;
    }
    const uint32_t pixel = dot->Pixels()[0];
    DeleteSurface(dot);
    return pixel;
}

TEST_F(ListPictureTest, TheBackdropStandsBehindTheListUnlessItIsStretched)
{
    // Outside the banner (left margin, the window's foot) the list's background shows the middle of
    // the pick state's backdrop picture; a stretched list over its hidden owner shows none.
    struct BackdropCase {
        bool active, stretched;
        int picture; // the pick state's; 300 without one
    };
    constexpr BackdropCase kCases[] = {{false, false, 300}, {true, false, 301}, {true, true, 300}};
    PickState state;
    PickState* previous = GetSelectionContext().active;
    for (const BackdropCase& c : kCases) {
        ResetPickState(state);
        state.depth = 1;
        state.overOwner = c.stretched ? 1 : 0;
        state.backdropId = c.picture;
        GetSelectionContext().active = c.active ? &state : nullptr;
        ListSource source;
        InitListSource(&source, m_items.data(), uint32_t(m_items.size()), 0, 3, 1, 1, GetPersonColumn,
                       GetTestPersonPages());
        BindListSource(&source, nullptr);
        CListBase list(&source);
        ASSERT_EQ(list.Create(nullptr, 0, 3, 1, 0x60000, 1, 32, 0), 1);
        const CQorvuSurface* frame = list.m_frame;
        ASSERT_NE(frame, nullptr);
        const Size window{list.GetRect().w, list.GetRect().h};
        for (const FieldPoint at :
             {FieldPoint{3, 3}, FieldPoint{20, window.h / 2}, FieldPoint{window.w - 4, window.h - 4}}) {
            const uint32_t pixel = frame->Pixels()[at.y * frame->Pitch() + at.x];
            if (c.stretched) {
                EXPECT_EQ(pixel >> 24, 0u) << at.x << ", " << at.y;
            } else {
                const uint32_t expected = BackdropPixel(c.picture, window, at.x, at.y);
                EXPECT_EQ(expected >> 24, 0xFFu) << c.picture;
                EXPECT_EQ(pixel, expected) << c.picture << " at " << at.x << ", " << at.y;
            }
        }
        list.ReleaseSprite();
        ReleaseListSource(&source);
    }
    GetSelectionContext().active = previous;
}

TEST_F(ListPictureTest, TheCommandButtonsStandOnTheirPlate)
{
    struct ButtonCase {
        int mode, closeStyle, extraKind;
        int32_t decideX, closeX, extraX; // from the plate's left, -1 none
    };
    constexpr ButtonCase kCases[] = {
        {1, 1, -1, 107, 177, -1},
        {0, 1, -1, -1, 142, -1},
        {2, 3, -1, 142, -1, -1},
        {1, 1, 0, 142, 212, 72},
    };
    PickState state;
    PickState* previous = GetSelectionContext().active;
    for (const ButtonCase& c : kCases) {
        ResetPickState(state);
        state.depth = 1;
        state.extraConfirmKind = c.extraKind;
        GetSelectionContext().active = &state;
        ListSource source;
        CListBase list(&source);
        ASSERT_TRUE(OpenPickList(&source, &list, c.mode, c.closeStyle));
        const Rect rows{list.m_listRect.x, list.m_listRect.y, list.m_listRect.w, list.m_visibleRows * 32};
        const Rect plate = GetListCommandPlateRect(rows, 1, list.GetRect().w, ScreenHeight());
        const auto at = [&](const CView* button) { return button != nullptr ? button->GetRect().x - plate.x : -1; };
        EXPECT_EQ(at(list.m_decide), c.decideX) << c.mode << " " << c.closeStyle << " " << c.extraKind;
        EXPECT_EQ(at(list.m_close), c.closeX) << c.mode << " " << c.closeStyle << " " << c.extraKind;
        EXPECT_EQ(at(list.m_extra), c.extraX) << c.mode << " " << c.closeStyle << " " << c.extraKind;
        if (list.m_close != nullptr) {
            EXPECT_EQ(list.m_close->GetRect().y, plate.y + 7);
        }
        // Decide and close are their pictures, taking the pointer where they are drawn.
        for (const CQorvuNarButton* button : {list.m_decide, list.m_close}) {
            if (button != nullptr) {
                EXPECT_NE(button->m_stateSurfaces[0], nullptr);
                EXPECT_EQ(button->m_stateRects[0].w, 76);
                EXPECT_NE(button->m_stateSurfaces[4], nullptr) << "a disabled look";
                EXPECT_TRUE(button->HasFlags(ViewFlags::kAlphaHitTest));
            }
        }
        // The command plate's picture lies behind the buttons, in the window's background.
        const CQorvuSurface* frame = list.m_frame;
        ASSERT_NE(frame, nullptr);
        EXPECT_NE(frame->Pixels()[(plate.y + 2) * frame->Pitch() + plate.x + plate.w / 2] >> 24, 0u);
        list.ReleaseSprite();
    }
    GetSelectionContext().active = previous;
}

TEST_F(ListWindowTest, TheFrameDragsTheListUnlessItIsFixed)
{
    ListSource source;
    CListBase list(&source);
    ASSERT_TRUE(CreateTestList(&source, &list));
    const FieldPoint start = list.GetAbsolutePosition();
    // A press on the plate left of the rows, then a move with the button held.
    const int32_t x = start.x + m_layout.list.x - 40;
    const int32_t y = start.y + m_layout.list.y + 100;
    InputMessage down;
    down.message = WM_LBUTTONDOWN;
    down.x = x;
    down.y = y;
    down.wParam = MK_LBUTTON;
    list.OnLButtonDown(down);
    InputMessage move = down;
    move.message = WM_MOUSEMOVE;
    move.x = x + 30;
    move.y = y - 20;
    list.OnMouseMove(move);
    EXPECT_EQ(list.GetAbsolutePosition().x, start.x + 30);
    EXPECT_EQ(list.GetAbsolutePosition().y, start.y - 20);
    InputMessage up = move;
    up.message = WM_LBUTTONUP;
    up.wParam = 0;
    list.OnLButtonUp(up);
    EXPECT_EQ(m_display->GetPressedView(), nullptr) << "the release gives the drag back";

    list.m_movable = 0;
    down.x = x + 30;
    down.y = y - 20;
    list.OnLButtonDown(down);
    move.x = x + 80;
    list.OnMouseMove(move);
    EXPECT_EQ(list.GetAbsolutePosition().x, start.x + 30) << "a fixed list stays put";
    list.OnLButtonUp(up);
    list.ReleaseSprite();
}

// The secret strategies' stack holds the card set while it lives: the middle card shows the card of
// its strategy's kind, and the set goes with the list.
TEST_F(ListPictureTest, TheSecretStrategyStackShowsItsCards)
{
    std::vector<PickItem> rows;
    for (int h = 0; h < 20; ++h) {
        if (CHisaku* hisaku = GetHisakuTable()->GetHisaku(h)) {
            rows.push_back(PickItem{hisaku, 1, 0});
        }
    }
    ASSERT_GE(rows.size(), 5u);
    ListSource source;
    InitListSource(&source, rows.data(), uint32_t(rows.size()), 0, 1, 0, 0, GetHisakuListColumn, GetHisakuInfoPages());
    BindListSource(&source, nullptr);
    CListBase list(&source);
    ASSERT_EQ(list.Create(nullptr, 0, 1, 0, 0x60000, 1, 32, 3), 1);
    ASSERT_TRUE(IsImageSetLoaded(98)) << "the cards' set loads in the work arena";
    auto* stack = dynamic_cast<CLappedImageHisakuList*>(list.m_imagePanel);
    ASSERT_NE(stack, nullptr);
    EXPECT_EQ(stack->GetRect().w, 252);
    int middle = -1;
    for (int i = 0; i < stack->m_buttonCount; ++i) {
        if (stack->SlotOfButton(i) == stack->m_buttonCount / 2) {
            middle = i;
        }
    }
    ASSERT_GE(middle, 0);
    CImageListBtn* card = stack->m_buttons[middle];
    ASSERT_NE(card, nullptr);
    ASSERT_NE(card->m_item, nullptr);
    CQorvuSurface* picture = card->GetPicture();
    ASSERT_NE(picture, nullptr);
    int opaque = 0;
    for (int y = 0; y < picture->Height(); y += 8) {
        for (int x = 0; x < picture->Width(); x += 8) {
            opaque += (picture->Pixels()[y * picture->Pitch() + x] >> 24) > 0x80 ? 1 : 0;
        }
    }
    EXPECT_GT(opaque, 100) << "the card is drawn, not left clear";
    DeleteSurface(picture);
    list.ReleaseSprite();
    EXPECT_FALSE(IsImageSetLoaded(98)) << "given back with the stack";
    ReleaseListSource(&source);
}

// The governor's or ruler's portrait: a face of the data's kind (taller than the portrait) shows
// inside the plate. Drawn before the plate, it was lost in the plate's composition.
TEST_F(ListPictureTest, TheDetailsPortraitShowsAFaceInsideItsPlate)
{
    static CQorvuSurface* s_face = nullptr;
    s_face = NewSurface(ovgl::GetRootAllocator());
    ASSERT_TRUE(s_face->Create(90, 128, ovgl::GetRootAllocator()));
    s_face->FillRect(Rect{0, 0, 90, 128}, 0, 0xFF336699u);
    class CFacePort : public CScriptedPlayerPort {
    public:
        bool GetFace(int, int, void* target, QvRect* rect) override
        {
            *static_cast<CQorvuSurface**>(target) = s_face;
            *rect = QvRect{0, 0, 90, 128};
            return true;
        }
    } faces;
    CImageSprite portrait;
    ASSERT_NE(portrait.Create(ovgl::GetRootAllocator(), FieldPoint{0, 0}, 1, Size{96, 122}, nullptr, 1), 0);
    DrawDetailsPortrait(&portrait, static_cast<CPerson*>(m_items[0].object), ovgl::GetRootAllocator());
    const CQorvuSurface* shown = portrait.GetOwnSurface();
    const uint32_t middle = shown->Pixels()[61 * shown->Pitch() + 48];
    EXPECT_GE(middle >> 24, 0xF0u) << std::hex << middle;
    EXPECT_NEAR(int(middle & 0xFF), 0x99, 2) << "the face in the middle, to the blend's rounding";
    EXPECT_NEAR(int((middle >> 8) & 0xFF), 0x66, 2);
    DrawDetailsPortrait(&portrait, nullptr, ovgl::GetRootAllocator());
    EXPECT_EQ(shown->Pixels()[61 * shown->Pitch() + 48] >> 24, 0u) << "no person: a clear portrait";
    portrait.Release();
    DeleteSurface(s_face);
}

} // namespace

// One frame and one bar: the window's background is the banner alone (no second plate with its own
// edge inside it or above it), and the page strips beside the rows are thin lines that fade at
// their ends, not a bar that reads as a second scroll bar.
TEST_F(ListPictureTest, TheListShowsOneFrameAndOneScrollBar)
{
    ListSource source;
    CListBase list(&source);
    ASSERT_TRUE(CreateTestList(&source, &list));
    const CQorvuSurface* frame = list.m_frame;
    ASSERT_NE(frame, nullptr);
    const Rect l = list.m_listRect;
    const auto at = [&](int x, int y) { return frame->Pixels()[y * frame->Pitch() + x]; };
    const int middle = l.y + l.h / 2;
    // Inside the banner, left of the rows: one ground from the banner's inner edge to the rows.
    const uint32_t ground = at(l.x - 100, middle);
    EXPECT_NE(ground >> 24, 0u) << "the banner is drawn";
    for (int x = l.x - 100; x < l.x - 60; ++x) {
        EXPECT_TRUE(NearColour(at(x, middle), ground)) << "an edge inside the banner at x " << x;
    }
    // Above and below the banner only the backdrop: no second frame.
    const Size window{list.GetRect().w, list.GetRect().h};
    EXPECT_EQ(at(l.x - 60, l.y - 80), BackdropPixel(300, window, l.x - 60, l.y - 80))
        << "nothing but the backdrop behind the tabs above the banner";
    EXPECT_EQ(at(l.x - 60, l.y + l.h + 60), BackdropPixel(300, window, l.x - 60, l.y + l.h + 60)) << "nor under it";

    ASSERT_EQ(list.CountShownPageStrips(1), 2) << "the test pages have more pages to the right";
    for (const CQorvuSurface* strip : list.m_pageStripSurfaces) {
        ASSERT_NE(strip, nullptr);
        int lit = 0, widest = 0;
        uint32_t strongest = 0;
        for (int y = 0; y < strip->Height(); ++y) {
            int across = 0;
            for (int x = 0; x < strip->Width(); ++x) {
                const uint32_t alpha = strip->Pixels()[y * strip->Pitch() + x] >> 24;
                across += alpha != 0 ? 1 : 0;
                strongest = std::max(strongest, alpha);
            }
            lit += across != 0 ? 1 : 0;
            widest = std::max(widest, across);
        }
        EXPECT_GT(lit, strip->Height() / 4) << "the line shows";
        EXPECT_LE(widest, 4) << "a thin line, not a bar";
        for (int y : {0, strip->Height() - 1}) {
            uint32_t end = 0;
            for (int x = 0; x < strip->Width(); ++x) {
                end = std::max(end, strip->Pixels()[y * strip->Pitch() + x] >> 24);
            }
            EXPECT_LT(end, strongest) << "it fades at its end, row " << y;
        }
    }
    list.ReleaseSprite();
}

// The month's results: the band over the rows (the corps and the totals) stands on the list's
// ground, not on the map, and its totals are the sums of the per-city rows.
TEST_F(ListPictureTest, TheResultsBandStandsOnTheBannerAndSumsItsRows)
{
    CorpsCityResult rows[2];
    rows[0] = CorpsCityResult{0, 461, 466, 371, 0, 0, 0};
    rows[1] = CorpsCityResult{1, 342, 548, 0, 2, 1, 5};
    PickItem items[2] = {{reinterpret_cast<CObject*>(&rows[0]), 1, 0}, {reinterpret_cast<CObject*>(&rows[1]), 1, 0}};
    ListSource source;
    InitListSource(&source, items, 2, 0, 1, 0, 0, GetResultColumn, GetResultPages());
    BindListSource(&source, nullptr);
    CResultListBase list(&source);
    ASSERT_EQ(list.Create(nullptr, 0, 1, 0, 0x60000, 1), 1);
    const int32_t expected[6] = {803, 1014, 371, 1, 2, 5}; // gold, food, troops, rams, catapults, fame
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(list.m_totals[k], expected[k]) << k;
    }
    const CQorvuSurface* frame = list.m_frame;
    ASSERT_NE(frame, nullptr);
    const Rect l = list.m_listRect;
    for (CParamView2* panel : list.m_panels) {
        ASSERT_NE(panel, nullptr);
        const Rect r = panel->GetRect(); // in the list window, as the frame
        for (const int y : {r.y + 4, r.y + r.h / 2, r.y + r.h - 4}) {
            EXPECT_EQ(frame->Pixels()[y * frame->Pitch() + r.x + r.w / 2] >> 24, 0xFFu)
                << "the band at y " << y - l.y << " from the rows has no ground";
        }
    }
    list.ReleaseSprite();
}

// Given no allocator, a list makes its surfaces in the general arena, not in the root heap: at
// 1920 x 1200 the root's few MiB left after the arenas ran dry part way and the list showed its
// frame and row lines without rows, light or cards.
TEST_F(ListPictureTest, AListGivenNoAllocatorBuildsItsRowsAndCardsInTheGeneralArena)
{
    ASSERT_NE(ovgl::GetRootAllocator(), nullptr);
    std::vector<uint8_t> block(48u << 20, 0);
    ovgl::CSafeMemoryAllocator* general = ovgl::GetMemoryArena(ovgl::kGeneralArena);
    general->Initialize(block.data(), block.size(), 4, 4, 16);
    ListSource source;
    CListBase list(&source);
    ASSERT_TRUE(CreateTestList(&source, &list));
    EXPECT_EQ(list.m_listAllocator, general);
    const size_t used = general->GetUsedSize();
    EXPECT_GT(used, 0u) << "the list's views live there";
    EXPECT_GT(list.m_ringDrawCount, 0u) << "the rows were drawn";
    EXPECT_NE(list.m_imagePanel, nullptr) << "the officers' card stack";
    list.ReleaseSprite();
    EXPECT_LT(general->GetUsedSize(), used) << "and go back to it";
    general->DetachBlock();
}
