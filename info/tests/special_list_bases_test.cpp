// The lists with an information band: the officers' achievement list (counts over the default
// data, its bar, the one-time hint), the corps results (no tabs, the sums), the card picker's cost
// against its limit and the secret strategies' record bars.
#include "info/special_list_bases.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "game/game.h"
#include "game/game_options.h"
#include "host/clock.h"
#include "info/hisaku_columns.h"
#include "info/list_window_create.h"
#include "info/online_card_columns.h"
#include "info/person_columns.h"
#include "info/result_columns.h"
#include "info/tests/info_fixture.h"
#include "ovgl/memory_allocator.h"
#include "platform/callback_list.h"
#include "ui/view/display_manager.h"
#include "ui/widget/param_view.h"
#include "world/adjust_param.h"
#include "world/district.h"
#include "world/game_data.h"
#include "world/online_tables.h"
#include "world/person.h"
#include "world/record_bits.h"

namespace {

// Checks the band lists in two ways: by creating a list object over a bound ListSource and reading
// its members, and by running the blocking window functions on clicks queued beforehand, where -1
// means the list was left with nothing picked. Both need MakeDisplay first. A hand-made list goes
// through InitListSource, BindListSource and Create, and its sprites are released before its
// source. The tests share global state (the hint, the active pick state, the game options and the
// general arena), so the fixtures and tests reset it or put it back around their own changes.
class PersonJissekiTest : public InfoDataTest {
protected:
    void SetUp() override
    {
        InfoDataTest::SetUp();
        ResetPersonJissekiHint();
    }
    void TearDown() override
    {
        // The hint's state outlives the list that showed it. Without this reset, the number of
        // clicks a later test has to queue would depend on which tests ran before it.
        ResetPersonJissekiHint();
        InfoDataTest::TearDown();
    }
};

TEST(PersonJissekiBarTest, WidthIsTheKnownShareOfFourHundredPixels)
{
    struct BarCase {
        int total, known, width;
    };
    // A total of 0 has to give width 0, not a division by zero. The 150 of 300 case also holds the
    // order of the arithmetic: dividing in whole numbers first would give 400 / 300 = 1, then 150
    // pixels instead of 200.
    constexpr BarCase kCases[] = {
        {300, 300, 400}, {300, 0, 0}, {0, 0, 0}, {300, 150, 200}, {7, 3, 171}, // 400 / 7 x 3 = 171.4
        {3, 5, 400},                                                           // more known than counted: capped
    };
    for (const BarCase& c : kCases) {
        EXPECT_EQ(GetPersonAchievementBarWidth(c.total, c.known), c.width) << c.total << " " << c.known;
    }
}

TEST_F(PersonJissekiTest, CountsTheExistingOfficersAndThoseMet)
{
    // With everyoneKnown off, the set of known ids decides who counts as met.
    m_progress.everyoneKnown = false;
    // Even ids are marked over the whole range, also where officers are not counted, so a count
    // that strays outside its ranges can show up in the known figure as well as in the total.
    for (int id = 0; id < 1500; id += 2) {
        m_progress.known.insert(id);
    }
    int32_t total = 0, known = 0;
    CountKnownPersons(&total, &known);
    int expectTotal = 0, expectKnown = 0;
    for (int id = 0; id < 1500; ++id) {
        const CPerson* p = GetPerson(id);
        // Counted ids are 0 to 899 and 1300 to 1349, and just those with a valid record. If valid,
        // id 1300 adds to both sums and id 1301 to the total alone; id 1000 adds to neither.
        if ((id < 900 || (id >= 1300 && id < 1350)) && p != nullptr && p->IsValid()) {
            ++expectTotal;
            expectKnown += id % 2 == 0 ? 1 : 0;
        }
    }
    EXPECT_EQ(total, expectTotal);
    EXPECT_EQ(known, expectKnown);
    // Keeps the two comparisons above from passing on empty data, where both sides would be 0.
    EXPECT_GT(total, 0);
}

TEST_F(PersonJissekiTest, TheBandSitsAboveLoweredRowsAndTheHintComesOnce)
{
    MakeDisplay();
    m_progress.everyoneKnown = false;
    ListSource source;
    InitListSource(&source, m_items.data(), uint32_t(m_items.size()), 0, 1, 0, 0, GetPersonColumn,
                   GetTestPersonPages());
    BindListSource(&source, nullptr);
    CPersonJissekiListBase list(&source);
    ASSERT_EQ(list.Create(nullptr, 0, 1, 0, 0x60000, 1), 1);
    // The band takes its 32 pixels from above the rows, so the list starts that much below the
    // plain layout for the same screen.
    EXPECT_EQ(list.m_listRect.y, ComputeListLayout(1280, 800, 32, 0).list.y + 32);
    // No id was put into the known set, so the share is 0 of the total. The panel and the first
    // bar are still made, while the bar that would show the share is left out rather than made
    // with no width.
    EXPECT_EQ(list.m_known, 0);
    EXPECT_NE(list.m_panels[0], nullptr);
    EXPECT_NE(list.m_bars[0], nullptr);
    EXPECT_EQ(list.m_bars[1], nullptr) << "no officer known: no bar";
    list.ReleaseSprite();

    // The first run waits for the hint's click, then a right click closes the list; the second run
    // has no hint, so its first right click closes it.
    const uint32_t t = host::TimeGetTime();
    // The window call returns when the list closes, so its clicks must be queued before it, with
    // times ahead of the clock. The left click at t + 100 goes to the hint, the right click at t +
    // 1000 to the list.
    ClickAt(640, 400, t + 100);
    ClickAt(640, 400, t + 1000, true);
    EXPECT_EQ(CreatePersonJissekiListBaseWindow(GetTestPersonPages(), m_items.data(), uint32_t(m_items.size()), 0, 1, 0,
                                                nullptr, 0x60000, 1, nullptr),
              -1);
    // The clock is read again because the first run has used up time since t was taken.
    ClickAt(640, 400, host::TimeGetTime() + 100, true);
    EXPECT_EQ(CreatePersonJissekiListBaseWindow(GetTestPersonPages(), m_items.data(), uint32_t(m_items.size()), 0, 1, 0,
                                                nullptr, 0x60000, 1, nullptr),
              -1);
}

// Counts the screen layers once per frame while a list runs.
class LayerWatch : public CCallbackBase {
public:
    // Keeps the highest count, since a layer that comes and goes within one blocking call can no
    // longer be seen once the call returns. A frame without a display manager is passed over.
    void OnFrame() override
    {
        if (CQorvuDisplayManager* display = GetDisplayManager()) {
            most = std::max(most, display->GetAddedScreenCount());
        }
    }
    int most = 0;
};

// The lists with a band run over a still of the screen on a layer of their own, which goes when
// they close; a plain list stays on the screen's layer.
TEST_F(PersonJissekiTest, TheBandListsRunOnALayerOfTheirOwn)
{
    MakeDisplay();
    CQorvuDisplayManager* display = GetDisplayManager();
    ASSERT_NE(display, nullptr);
    CreateCallbackList();
    LayerWatch watch;
    // The list is given the address of a local object, so the watch has to be unregistered before
    // this test ends.
    RegisterCallback(GetCallbackList(), &watch);
    const int before = display->GetAddedScreenCount();
    ASSERT_LT(before, 2);
    ResetPersonJissekiHint();
    ClickAt(640, 400, host::TimeGetTime() + 100);       // the hint
    ClickAt(640, 400, host::TimeGetTime() + 600, true); // the list
    EXPECT_EQ(CreatePersonJissekiListBaseWindow(GetTestPersonPages(), m_items.data(), uint32_t(m_items.size()), 0, 1, 0,
                                                nullptr, 0x60000, 1, nullptr),
              -1);
    EXPECT_EQ(watch.most, before + 1) << "a layer of its own while it ran";
    EXPECT_EQ(display->GetAddedScreenCount(), before) << "and gone with it";
    // The highest count never falls by itself; left at before + 1, it would make the plain list
    // seem to open a layer too.
    watch.most = 0;
    ClickAt(640, 400, host::TimeGetTime() + 100, true);
    EXPECT_EQ(CreatePersonListWindow(GetTestPersonPages(), m_items.data(), uint32_t(m_items.size()), 0, 1, 0, nullptr,
                                     0x60000, 1, nullptr, nullptr),
              -1);
    EXPECT_EQ(watch.most, before) << "the plain list opens no layer";
    UnregisterCallback(&watch, GetCallbackList());
    ResetCallbackList();
}

// A pick state made active for one list, as the selection flow does.
class ActivePick {
public:
    // The reset comes first so that it cannot undo the depth set after it. The former active
    // pointer is kept for the destructor.
    ActivePick()
    {
        ResetPickState(m_state);
        m_state.depth = 1;
        m_previous = GetSelectionContext().active;
        GetSelectionContext().active = &m_state;
    }
    // Puts the former pointer back, so the context does not go on pointing at m_state after it is
    // gone. Nested picks must therefore end in the reverse order of their making, as scopes do.
    ~ActivePick() { GetSelectionContext().active = m_previous; }
    PickState m_state;

private:
    PickState* m_previous = nullptr;
};

TEST_F(PersonJissekiTest, TheResultListHasNoTabsSumsItsRowsAndSitsLowerAndShorter)
{
    MakeDisplay();
    CorpsCityResult rows[3];
    rows[0] = CorpsCityResult{0, 100, 200, 30, 1, 2, 5};
    rows[1] = CorpsCityResult{1, 50, 0, 70, 0, 1, 0};
    rows[2] = CorpsCityResult{2, -10, 5, 0, 3, 0, 2}; // a month that cost gold
    PickItem items[4];
    for (int i = 0; i < 3; ++i) {
        // A result record is not a CObject; the item merely carries its address, and the result
        // columns and sums read it back as a CorpsCityResult. The rows array must outlive the
        // list.
        items[i] = PickItem{reinterpret_cast<CObject*>(&rows[i]), 1, 0};
    }
    items[3] = PickItem{nullptr, 1, 0}; // a row without its record adds nothing
    ActivePick pick;
    pick.m_state.subjectCorps = 0;
    ListSource source;
    // Two pages: the result list still shows none of them as tabs.
    static constexpr int kColumns[] = {4, 5, 6, -1};
    // The column list ends at -1 and the page table at an empty entry; both ends must stay when
    // pages or columns are added.
    static const ListColumnPage kTwoPages[] = {{kColumns, "成果"}, {kColumns, "別表"}, {}};
    InitListSource(&source, items, 4, 0, 1, 0, 0, GetResultColumn, kTwoPages);
    BindListSource(&source, nullptr);
    CResultListBase list(&source);
    ASSERT_EQ(list.Create(nullptr, 0, 1, 0, 0x60000, 1), 1);
    const ListLayout plain = ComputeListLayout(1280, 800, 32, 0);
    // The top moves down 48 pixels but the height shrinks by 32, so the bottom edge ends 16 pixels
    // lower than in the plain layout.
    EXPECT_EQ(list.m_listRect.y, plain.list.y + 48);
    EXPECT_EQ(list.m_listRect.h, plain.list.h - 32);
    EXPECT_EQ(list.m_pageCount, 0);
    EXPECT_EQ(list.m_tabs[0], nullptr);
    // The totals put rams before catapults, while the record holds catapults first: rams are 2 + 1
    // + 0 = 3, catapults 1 + 0 + 3 = 4. The negative month is subtracted, not dropped: gold is 100
    // + 50 - 10 = 140.
    const int32_t expected[6] = {140, 205, 100, 3, 4, 7}; // gold, food, troops, rams, catapults, fame
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(list.m_totals[k], expected[k]) << k;
    }
    for (CParamView2* panel : list.m_panels) {
        EXPECT_NE(panel, nullptr);
    }
    // A tab click of the second page changes nothing: there are no pages to go to.
    ViewEvent tab{};
    tab.code = kEventClick;
    tab.id = kListFirstTabId + 1;
    list.OnEvent(tab);
    EXPECT_EQ(source.page[0], 0);
    list.ReleaseSprite();
    ReleaseListSource(&source);
}

TEST(HisakuJissekiBarTest, TheBarsAreTheSharesOfTheirWidths)
{
    struct Case {
        int developed, developedWidth, activations, goal, activationWidth;
    };
    // Fractions are cut off: 3 kinds give 3 x 6.5 = 19.5, so 19 pixels. Both bars stop at their
    // full widths: 25 kinds would give 162 but stay at 130, and 200 activations for a goal of 100
    // stay at 170.
    constexpr Case kCases[] = {
        {20, 130, 100, 100, 170}, // all 20 kinds: exactly 20 x 6.5
        {0, 0, 0, 100, 0},        // none: hidden
        {1, 6, 1, 3, 56},         // 6.5 truncated; 170 / 3 = 56.67
        {25, 130, 50, 0, 0},      // never wider than the frame; no goal: hidden
        {3, 19, 200, 100, 170},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(GetHisakuDevelopedBarWidth(c.developed), c.developedWidth) << c.developed;
        EXPECT_EQ(GetHisakuActivationBarWidth(c.activations, c.goal), c.activationWidth) << c.activations;
    }
}

TEST_F(PersonJissekiTest, TheStrategyRecordCountsTheDevelopedKindsAndCapsTheActivations)
{
    // The goal comes from the balance data, so the expectations below are worked out from it
    // instead of from a fixed number.
    const int goal = GetAdjustParamValue(424);
    ASSERT_GT(goal, 0) << "the default balance names the activation goal";
    GameOptionsRecord& options = GetGameOptions();
    // The options are one global record. A full copy is taken before Clear and written back at the
    // end, so later tests find it unchanged.
    const GameOptionsRecord saved = options;
    options.Clear();
    // Marks kinds 0, 4, 8, 12 and 16, five in all.
    for (int i = 0; i < 20; i += 4) {
        options.MarkHisakuDeveloped(i);
    }
    EXPECT_EQ(CountDevelopedHisaku(), 5);
    GetGameData()->Game().SetBits(130, 0, 13, uint32_t(goal + 5));
    EXPECT_EQ(CountHisakuActivations(), goal) << "this game's total, at most the goal";
    GetGameData()->Game().SetBits(130, 0, 13, 3);
    EXPECT_EQ(CountHisakuActivations(), 3);
    {
        ActivePick pick;
        // This flag switches the count from the running game's total, 3 at this point, to the
        // record kept in the options, 7. The inner scope ends the switch along with the pick.
        pick.m_state.bestAchievements = 1;
        options.SetBestAchievementTotal(7);
        EXPECT_EQ(CountHisakuActivations(), std::min(7, goal)) << "the record over all games";

        MakeDisplay();
        ListSource source;
        // The list gets a row count of 0: the band's figures come from the options and the pick
        // state, not from the rows.
        InitListSource(&source, m_items.data(), 0, 0, 1, 0, 0, GetHisakuListColumn, GetHisakuRecordPages());
        BindListSource(&source, nullptr);
        CHisakuJissekiListBase list(&source);
        ASSERT_EQ(list.Create(nullptr, 0, 1, 0, 0x60000, 1), 1);
        EXPECT_EQ(list.m_listRect.y, ComputeListLayout(1280, 800, 32, 0).list.y + 32);
        EXPECT_EQ(list.m_developed, 5);
        EXPECT_EQ(list.m_activationGoal, goal);
        // Neither count is zero here, so neither share is hidden; the five developed kinds give 5
        // x 6.5 = 32.5, cut to 32 pixels.
        EXPECT_NE(list.m_bars[1], nullptr);
        EXPECT_NE(list.m_bars[3], nullptr);
        list.ReleaseSprite();
        ReleaseListSource(&source);
    }
    options = saved;
}

class CardCostTest : public PersonJissekiTest {
protected:
    void SetUp() override
    {
        PersonJissekiTest::SetUp();
        constexpr int kMasterBytes = 79;
        constexpr int kUserCardBytes = 24;
        // Costs by row. They all differ and are not in row order, so a sum that reads the wrong
        // card's cost gives a wrong figure in the steps below.
        const int costs[3] = {3, 1, 2};
        std::vector<uint8_t> m(3 * kMasterBytes, 0);
        std::vector<uint8_t> u(3 * kUserCardBytes, 0);
        for (int i = 0; i < 3; ++i) {
            uint8_t* r = m.data() + i * kMasterBytes;
            WriteLE32(r, uint32_t(i));
            r[63] = uint8_t(costs[i]);
            r[76] = r[77] = 0xFF;
            // The user cards' own numbers, 100 to 102, are kept apart from the master numbers 0 to
            // 2, so taking one for the other finds no card.
            WriteLE32(u.data() + i * kUserCardBytes, uint32_t(100 + i));
            WriteLE32(u.data() + i * kUserCardBytes + 8, uint32_t(i));
            u[size_t(i * kUserCardBytes + 16)] = uint8_t(i);
        }
        // A failed load ends SetUp here, and the test body is then not run, so it never meets
        // unfilled items.
        ASSERT_TRUE(GetNetCardTable()->Load(m.data(), 3));
        ASSERT_TRUE(GetNetUserCardTable()->Load(u.data(), 3));
        for (int i = 0; i < 3; ++i) {
            // The items point at the table's records, so the table must be loaded before this and
            // not be loaded again while a list uses them.
            m_cards[i] = PickItem{GetNetUserCardTable()->GetNetUserCard(i), 1, 0};
        }
        MakeDisplay();
    }
    PickItem m_cards[3];
};

TEST_F(CardCostTest, TheTickedCardsCostIsShownAgainstTheLimitAndWarnsAboveIt)
{
    ActivePick pick;
    // In this mode the cost shown is the sum over the ticked rows, which starts at 0.
    pick.m_state.panelKind = 0;
    pick.m_state.panelValue2 = 4; // the limit
    ListSource source;
    InitListSource(&source, m_cards, 3, 0, 3, 1, 1, GetCardColumn, GetCardPages(CardPageSet::kPicker));
    BindListSource(&source, nullptr);
    CNetUserCardListBase list(&source);
    ASSERT_EQ(list.Create(nullptr, 0, 3, 1, 0x60000, 1), 1);
    ASSERT_NE(list.m_costPanel, nullptr);
    EXPECT_EQ(list.m_cost, 0);
    struct Step {
        int row, on, cost, over;
    };
    // Row 1 costs 1, row 2 brings the sum to 3, and row 0 to 6, above the limit of 4. Taking row 2
    // off leaves exactly 4, which is not over: the warning needs a cost greater than the limit.
    constexpr Step kSteps[] = {{1, 1, 1, 0}, {2, 1, 3, 0}, {0, 1, 6, 1}, {2, 0, 4, 0}};
    for (const Step& step : kSteps) {
        // The tick goes straight to the drawer, past the list's own handling, so the recount has
        // to be called for by hand on the next line.
        list.m_drawer->SetRowSelected(step.row, step.on);
        list.ResetCursor(); // what a selection change runs
        EXPECT_EQ(list.m_cost, step.cost) << step.row;
        EXPECT_EQ(list.m_overLimit, step.over) << step.row;
        EXPECT_EQ(list.m_costPanel->m_partTextColor[CParamView2::kValue], step.over != 0 ? 1 : 0);
    }
    list.ReleaseSprite();
    ReleaseListSource(&source);

    // Another mode shows the pick state's fixed cost; without a cost mode there is no panel.
    pick.m_state.panelKind = 1;
    // The limit of 4 is still set from above, so the fixed 9 is over it as soon as the list is
    // created, with no row ticked.
    pick.m_state.panelValue = 9;
    InitListSource(&source, m_cards, 3, 0, 3, 1, 1, GetCardColumn, GetCardPages(CardPageSet::kPicker));
    BindListSource(&source, nullptr);
    CNetUserCardListBase fixed(&source);
    ASSERT_EQ(fixed.Create(nullptr, 0, 3, 1, 0x60000, 1), 1);
    EXPECT_EQ(fixed.m_cost, 9);
    EXPECT_EQ(fixed.m_overLimit, 1);
    fixed.ReleaseSprite();
    ReleaseListSource(&source);
    pick.m_state.panelKind = -1;
    InitListSource(&source, m_cards, 3, 0, 3, 1, 1, GetCardColumn, GetCardPages(CardPageSet::kPicker));
    BindListSource(&source, nullptr);
    CNetUserCardListBase none(&source);
    ASSERT_EQ(none.Create(nullptr, 0, 3, 1, 0x60000, 1), 1);
    EXPECT_EQ(none.m_costPanel, nullptr);
    none.ReleaseSprite();
    ReleaseListSource(&source);
}

} // namespace

namespace {

// A band list run to its close gives the general arena back every block it took there: its panels'
// part sprites and surfaces stayed behind after each month's report list, and the battle's heaps
// that need the arena whole could then not be had.
TEST_F(PersonJissekiTest, TheBandListsLeaveTheGeneralArenaAsTheyFoundIt)
{
    MakeDisplay();
    m_progress.everyoneKnown = true; // the achievement list makes its bar too
    // This 48 MB block serves as the arena's memory, so it must stay alive until the arena is
    // detached from it at the end.
    std::vector<uint8_t> block(size_t(48) << 20, 0);
    ovgl::CSafeMemoryAllocator* general = ovgl::GetMemoryArena(ovgl::kGeneralArena);
    general->Initialize(block.data(), block.size(), 4, 4, 16);
    CorpsCityResult rows[2] = {CorpsCityResult{0, 100, 200, 30, 1, 2, 5}, CorpsCityResult{1, 50, 0, 70, 0, 1, 0}};
    PickItem results[2] = {{reinterpret_cast<CObject*>(&rows[0]), 1, 0}, {reinterpret_cast<CObject*>(&rows[1]), 1, 0}};
    static constexpr int kColumns[] = {4, 5, 6, -1};
    // Being static, the table can be named in the lambda below without a capture; a lambda with a
    // capture would not convert to the plain function pointer in Case.
    static const ListColumnPage kResultPages[] = {{kColumns, "成果"}, {}};
    ActivePick pick;
    pick.m_state.subjectCorps = 0;
    struct Case {
        const char* what;
        bool hint; // the achievements' one-time hint waits for its click first
        int (*run)(PickItem*, uint32_t, PickItem*);
    };
    const Case kCases[] = {
        {"results", false,
         [](PickItem*, uint32_t, PickItem* r) {
             return CreateResultListBaseWindow(kResultPages, r, 2, 0, 1, 0, nullptr, 0x60000, 1, nullptr);
         }},
        {"achievements", true,
         [](PickItem* items, uint32_t count, PickItem*) {
             return CreatePersonJissekiListBaseWindow(GetTestPersonPages(), items, count, 0, 1, 0, nullptr, 0x60000, 1,
                                                      nullptr);
         }},
    };
    ResetPersonJissekiHint();
    for (const Case& c : kCases) {
        // The baseline is taken anew for each list, so blocks left behind by one are not counted
        // against the next.
        const int blocks = general->CountUsedBlocks();
        const size_t bytes = general->GetUsedSize();
        const uint32_t t = host::TimeGetTime();
        if (c.hint) {
            ClickAt(640, 400, t + 100);
        }
        ClickAt(640, 400, t + 1000, true);
        EXPECT_EQ(c.run(m_items.data(), uint32_t(m_items.size()), results), -1) << c.what;
        // Without this check the two equalities below would also pass for a list that never
        // touched the arena.
        EXPECT_GT(general->GetPeakMark(), bytes) << c.what << ": the list was made in the arena";
        EXPECT_EQ(general->CountUsedBlocks(), blocks) << c.what;
        EXPECT_EQ(general->GetUsedSize(), bytes) << c.what;
        // The next case needs a peak of its own; this one's mark would otherwise satisfy its
        // check.
        general->ResetPeakMark();
    }
    // Must come before block is destroyed at the end of the test, or the global arena would go on
    // using freed memory.
    general->DetachBlock();
}

} // namespace
