// The region map dialog over the small world and the default data: the pickers' items and their
// copy-back, the ends of a run (click, confirm, cancel, switch), the confirm button's range, the
// panel of the city under the cursor, the legend, and a pick through the selection flow.
#include "strategy/commands/middle_map_dialog.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "blit/rect.h"
#include "blit/surface.h"
#include "info/image_list.h"
#include "info/pick_state.h"
#include "info/selection_flow.h"
#include "info/tests/clicking_lists.h"
#include "ovgl/memory_allocator.h"
#include "ovgl/system.h"
#include "platform/resources/resource_pack.h"
#include "platform/tests/scripted_shell_port.h"
#include "strategy/commands/command_messages.h"
#include "strategy/commands/command_picks.h"
#include "strategy/commands/facility_commands.h"
#include "strategy/commands/gaikou_dialog.h"
#include "strategy/commands/hensei_dialog.h"
#include "strategy/commands/hisaku_use.h"
#include "strategy/commands/shinsetsu_dialog.h"
#include "strategy/commands/travel_dialogs.h"
#include "strategy/commands/zinzai_dialog.h"
#include "strategy/tests/default_pictures.h"
#include "ui/draw/draw_utils.h"
#include "ui/image/image_set_cache.h"
#include "ui/tests/built_messages.h"
#include "ui/tests/clicking_player.h"
#include "ui/tests/display_fixture.h"
#include "ui/text/glyph_font.h"
#include "ui/view/display_manager.h"
#include "ui/view/modal_loop.h"
#include "ui/view/view_event.h"
#include "ui/widget/abacus_input.h"
#include "ui/widget/dialog_controls.h"
#include "ui/widget/group_button.h"
#include "ui/widget/image_button.h"
#include "ui/widget/param_view.h"
#include "ui/widget/slider_view.h"
#include "ui/widget/str_button.h"
#include "world/city.h"
#include "world/district.h"
#include "world/force.h"
#include "world/person.h"
#include "world/reference_tables.h"
#include "world/rules/city_distance.h"
#include "world/tests/world_fixture.h"

namespace {

// What the current test does to the open map. It is kept at file level because DriveFrame is
// installed as a plain callback and runs inside the modal loop, where the test's own code cannot
// act.
std::function<void(CMiddleMapDialog*)> s_script;
// The dialog that has already had the script, known by its address alone. A test that opens
// several must clear it between runs, as a new dialog may get the old address and would then never
// be driven.
CMiddleMapDialog* s_driven = nullptr;
int s_frames = 0;

// Runs in every frame step of the modal loop: the open region map dialog gets the script once; one
// that does not end is cancelled after a while, so a fault fails the test and never hangs it.
void DriveFrame()
{
    CQorvuDisplayManager* display = GetDisplayManager();
    // The hook fires for each modal loop, so it looks at what holds the input. While a list or a
    // question is in front, the cast gives null and neither the script nor the count of frames
    // moves.
    auto* dialog = display != nullptr ? dynamic_cast<CMiddleMapDialog*>(display->GetInputRoot()) : nullptr;
    if (dialog == nullptr) {
        return;
    }
    // The dialog is noted before its script runs. A script may open a question with a modal loop
    // of its own, and a step reached from there must not start the script a second time.
    if (dialog != s_driven) {
        s_driven = dialog;
        s_frames = 0;
        if (s_script) {
            s_script(dialog);
        }
        return;
    }
    // Counts the steps after the script's own. A script that ended the dialog never gets here 100
    // times, so reaching the limit means that nothing closed it.
    if (++s_frames > 100) {
        ADD_FAILURE() << "the region map dialog did not end";
        EndModalLoop();
    }
}

// As a toggle button does: the click flips its on bit, then the event reaches the dialog.
void ClickCity(CMiddleMapDialog* dialog, int city)
{
    CQorvuNarButton* button = dialog->GetMap().GetCityButton(city);
    ASSERT_NE(button, nullptr);
    // Flips the bit where a real button would, so a second click on the same city unpicks it. The
    // button's enabled bit is not looked at, so a script that cares whether a city may be clicked
    // has to check that itself.
    button->m_flags ^= ViewFlags::kLatched;
    ViewEvent event;
    event.code = kEventClick;
    event.id = kRegionMapFirstCityId + city;
    dialog->OnEvent(event);
}

// Moves the cursor onto a city's button without pressing, which is what the side panel follows.
void HoverCity(CMiddleMapDialog* dialog, int city)
{
    ViewEvent event;
    event.code = kEventMouseMove;
    event.id = kRegionMapFirstCityId + city;
    dialog->OnEvent(event);
}

// Sends a click by id alone, for the buttons that keep no latch to flip: the tabs, the switch and
// the corps slots.
void ClickId(CMiddleMapDialog* dialog, int32_t id)
{
    ViewEvent event;
    event.code = kEventClick;
    event.id = id;
    dialog->OnEvent(event);
}

// Reads whether the confirm button could be pressed now. A dialog without that button counts as
// one that cannot be confirmed.
bool OkEnabled(const CMiddleMapDialog* dialog)
{
    const CQorvuNarButton* ok = dialog->m_buttons[CQorvuDialog::kButtonFirst];
    return ok != nullptr && (ok->m_flags & ViewFlags::kEnabled) != 0;
}

// Runs the region map over the small world and the default pictures. The map blocks in a modal
// loop, so a test sets s_script, calls the function that opens the map and checks the results once
// it returns.
class MiddleMapDialogTest : public DisplayTest {
protected:
    void SetUp() override
    {
        DisplayTest::SetUp();
        ASSERT_TRUE(m_pictures.Load());
        ClearWorld();
        BuildSmallWorld();
        // Distinct colour indexes for the two forces, so that their cities and corps can be told
        // apart on the map.
        GetForce(fixture::kPlayerForce)->SetColorIndex(1);
        GetForce(fixture::kForceB)->SetColorIndex(2);
        MakeDisplay();
        // The selection context, the modal loops and the region map dialog keep state outside the
        // fixture, so each test starts them afresh.
        InitSelectionContext();
        ResetModalLoops();
        ResetRegionMapDialog();
        CScriptedShellPort& shell = InstallScriptedShellPort();
        // The shell's sound update is called in each frame step of a modal loop, which makes it
        // the place to act while the map is open.
        shell.onUpdateSound = &DriveFrame;
        s_script = nullptr;
        s_driven = nullptr;
    }
    void TearDown() override
    {
        // The hook goes first, so no later step of the teardown can run a script.
        SetShellPort(nullptr);
        // The script captures locals of the test by reference, and those are gone by now, so it
        // must not stay callable.
        s_script = nullptr;
        ResetScriptedSelection();
        InitSelectionContext();
        m_pictures.Unload();
        ClearWorld();
        DisplayTest::TearDown();
    }

    // The caller's list over the small world's cities 0-5, cities 0-3 offered.
    std::vector<PickItem> CityList()
    {
        std::vector<PickItem> list;
        for (int c = 0; c < 6; ++c) {
            // The list position equals the city id here, so an answer can be read as either.
            // Cities 4 and 5 are in the list but refused.
            list.push_back(PickItem{GetCity(c), c < 4 ? 1 : 0, 0});
        }
        return list;
    }

    DefaultPictures m_pictures;
};

TEST_F(MiddleMapDialogTest, ItemsAreFiledByIdAndTheCallersFlagsComeBack)
{
    // The caller's list in its own order; the items are by city id.
    PickItem list[] = {{GetCity(7), 1, 1}, {GetCity(2), 1, 0}, {GetCity(5), 0, 0}, {nullptr, 1, 1}, {GetCity(9), 1, 1}};
    PickItem items[kCityCount];
    // The given length is 5 and the fourth entry has no object, so the first three are filed and
    // city 9 behind the gap is not.
    FillCityPickItems(list, items, 5);
    for (int c = 0; c < kCityCount; ++c) {
        EXPECT_EQ(items[c].object, GetCity(c)) << c;
    }
    EXPECT_EQ(items[7].enabled, 1);
    EXPECT_EQ(items[7].selected, 1);
    EXPECT_EQ(items[2].enabled, 1);
    EXPECT_EQ(items[5].enabled, 0);
    EXPECT_EQ(items[9].enabled, 0) << "the entries stop at the first empty one";
    EXPECT_EQ(items[0].enabled, 0) << "an item the caller does not name is refused";

    // Changes the marks as a player would, city 7 off and city 2 on, to see them arrive at
    // positions 0 and 1 of the caller's list.
    items[7].selected = 0;
    items[2].selected = 1;
    items[9].selected = 1;
    CopyPickFlagsBack(list, items, 5);
    EXPECT_EQ(list[0].selected, 0);
    EXPECT_EQ(list[1].selected, 1);
    EXPECT_EQ(list[4].selected, 1) << "beyond the empty entry nothing is written";

    // Forces by force id, whatever their place in the caller's list.
    PickItem forces[] = {{GetForce(fixture::kForceB), 1, 1}};
    // One force is named, so its own place is marked and every other force's place starts
    // unmarked, the player's included.
    FillForcePickItems(forces, items, 1);
    EXPECT_EQ(items[fixture::kForceB].selected, 1);
    EXPECT_EQ(items[fixture::kPlayerForce].selected, 0);
}

TEST_F(MiddleMapDialogTest, AClickEndsAStyleZeroPickAndTheFirstSelectedIsAnswered)
{
    std::vector<PickItem> list = CityList();
    // One click and no confirm: in this style the click itself must end the dialog. Otherwise
    // DriveFrame would report it after its 100 steps.
    s_script = [](CMiddleMapDialog* dialog) { ClickCity(dialog, 2); };
    const int32_t chosen = PickCityOnRegionMap(ovgl::GetRootAllocator(), uint32_t(list.size()), list.data(), 1, 1,
                                               kMapStyleClickEnds, 0x50000, nullptr);
    EXPECT_EQ(chosen, 2);
    // The pick also comes back through the caller's flags, while the enabled flags stay as they
    // were given.
    EXPECT_EQ(list[2].selected, 1);
    EXPECT_EQ(list[1].selected, 0);
    EXPECT_EQ(list[4].enabled, 0);
}

TEST_F(MiddleMapDialogTest, ConfirmIsEnabledOnlyInsideTheRangeAndACancelStillCopiesBack)
{
    // One run of the picker: the clicks in order, how it ends, the value it must return and the
    // first entry left marked in the caller's list. The last two differ when a pick is cancelled.
    struct Case {
        const char* name;
        std::vector<int> clicks;
        bool confirm; // else cancel
        int32_t answer;
        int firstSelected;
    };
    const Case cases[] = {
        {"one picked, confirmed", {1}, true, 1, 1},
        {"single choice: the second click replaces the first", {1, 3}, true, 3, 3},
        {"picked and unpicked: confirm refused, then cancelled", {1, 1}, false, -1, -1},
        {"picked, then cancelled: the flags come back", {3}, false, -1, 3},
    };
    for (const Case& c : cases) {
        std::vector<PickItem> list = CityList();
        std::vector<int> seen;
        // Each case opens a new dialog that may stand at the old one's address. Without this line
        // its script might not run.
        s_driven = nullptr;
        s_script = [&](CMiddleMapDialog* dialog) {
            // One entry before any click and one after each, so the list shows the confirm button
            // following the selection. For the clicks {1, 1} it must read off, on, off.
            seen.push_back(OkEnabled(dialog) ? 1 : 0);
            for (int city : c.clicks) {
                ClickCity(dialog, city);
                seen.push_back(OkEnabled(dialog) ? 1 : 0);
            }
            c.confirm ? dialog->EndOk() : dialog->EndCancel();
        };
        const int32_t answer = PickCityOnRegionMap(ovgl::GetRootAllocator(), uint32_t(list.size()), list.data(), 1, 1,
                                                   kMapStyleConfirm, 0x50000, nullptr);
        EXPECT_EQ(answer, c.answer) << c.name;
        int first = -1;
        // Stops at the first marked entry and leaves -1 when there is none. For {1, 3} it finds 3,
        // which also proves that the mark on 1 was removed.
        for (size_t i = 0; i < list.size() && first == -1; ++i) {
            first = list[i].selected != 0 ? int(i) : -1;
        }
        EXPECT_EQ(first, c.firstSelected) << c.name;
        ASSERT_FALSE(seen.empty()) << c.name;
        EXPECT_EQ(seen.front(), 0) << c.name << ": nothing picked yet";
        if (c.clicks == std::vector<int>{1, 1}) {
            EXPECT_EQ(seen, (std::vector<int>{0, 1, 0})) << c.name;
        }
    }
}

// With a minimum of 0 a confirm without any pick is allowed. The answer is then the list's length,
// here 6, which is neither a position (0 to 5) nor the -1 of a cancel.
TEST_F(MiddleMapDialogTest, AConfirmWithNothingSelectedAnswersTheCount)
{
    std::vector<PickItem> list = CityList();
    s_script = [](CMiddleMapDialog* dialog) { dialog->EndOk(); };
    EXPECT_EQ(PickCityOnRegionMap(ovgl::GetRootAllocator(), uint32_t(list.size()), list.data(), 0, 3, kMapStyleConfirm,
                                  0x50000, nullptr),
              int32_t(list.size()));
    EXPECT_EQ(
        PickCityOnRegionMap(nullptr, uint32_t(list.size()), list.data(), 0, 3, kMapStyleConfirm, 0x50000, nullptr), -1)
        << "nothing to show it on";
}

// A command's city pick that narrates its cities: the map's city buttons carry the texts.
TEST_F(MiddleMapDialogTest, ACommandsCityNarrationsReachTheMapsCityButtons)
{
    // The region map's pick as the game installs it.
    ScriptSelection().map = &RunMapPick;
    std::string refused, offered;
    // The texts are read while the map is open, since its buttons do not outlast the run. City 4
    // is refused and so has its text in the disabled narration; city 1 is offered and uses the
    // normal one.
    s_script = [&](CMiddleMapDialog* dialog) {
        refused = dialog->GetMap().GetCityButton(4)->m_disabledNarration;
        offered = dialog->GetMap().GetCityButton(1)->m_narration;
        dialog->EndCancel();
    };
    // Parallel lists: entry i of each belongs to the same city, so city 1 is offered and city 4 is
    // shown but refused.
    const int32_t cities[] = {1, 4};
    const int32_t enabled[] = {1, 0};
    int32_t selected[2] = {};
    // Returning null leaves a city with its own name. The context is handed through untouched,
    // here the very sentence to show.
    auto text = [](int city, const void* context) -> const char* {
        return city == 4 ? static_cast<const char*>(context) : nullptr;
    };
    EXPECT_EQ(PickCityAmong(nullptr, 1, 1, kCityPickAlone, cities, enabled, selected, 2,
                            CityPickNarration{text, "already marched on"}),
              -1);
    ResetScriptedSelection();
    EXPECT_EQ(refused, "already marched on");
    EXPECT_EQ(offered, GetCity(1)->GetName()) << "the others keep their names";
    // The narration is dropped when the pick ends. If it stayed, the next map would show this
    // command's sentences.
    EXPECT_EQ(GetCityPickNarration(4), nullptr);
}

TEST_F(MiddleMapDialogTest, ThePanelFollowsTheCityUnderTheCursorWithItsBadges)
{
    std::vector<PickItem> list = CityList();
    // City 1 alone gets the flag and city 2 stays without it, so moving the cursor between them
    // must turn the badge on and off again.
    GetCity(1)->SetCityFlag(true); // a provincial capital
    std::string name, force, capitalOnly;
    s_script = [&](CMiddleMapDialog* dialog) {
        // An ASSERT inside a script leaves the script only, not the test. The dialog then stays
        // open until DriveFrame cancels it.
        ASSERT_NE(dialog->GetRow(0), nullptr) << "the city rows of mode 3";
        EXPECT_EQ(dialog->GetRow(9), nullptr) << "no force rows";
        EXPECT_EQ(dialog->GetLegendLabel(), nullptr) << "the city pick has no legend";
        HoverCity(dialog, 1);
        EXPECT_EQ(dialog->GetCurrentCity(), 1);
        EXPECT_TRUE(dialog->GetBadge(CMiddleMapDialog::kBadgeCapital).IsVisible());
        HoverCity(dialog, 2);
        EXPECT_FALSE(dialog->GetBadge(CMiddleMapDialog::kBadgeCapital).IsVisible());
        dialog->EndCancel();
    };
    PickCityOnRegionMap(ovgl::GetRootAllocator(), uint32_t(list.size()), list.data(), 1, 1, kMapStyleConfirm, 0x50000,
                        nullptr);
    // Proves that the map was opened and driven. Without it, a picker that never showed a dialog
    // would pass, as all the other checks are inside the script.
    EXPECT_NE(s_driven, nullptr);
}

TEST_F(MiddleMapDialogTest, TheCorpsPickDrawsItsLegendAndTheSwitchButtonGoesBackToTheList)
{
    // Inside a selection flow that allows the map, the dialog offers the switch to the list.
    PickState state;
    ResetPickState(state);
    // The switch button is offered only where the flow may move between map and list, so the state
    // has to allow the map.
    state.mapPickAllowed = 1;
    // The list is the real one, on the smallest screen the game runs on, its first row clicked.
    MakeDisplay(1280, 720);
    int listShown = 0;
    // The list's script captures nothing, so it reaches the test's counter through this pointer.
    static int* s_listShown = nullptr;
    s_listShown = &listShown;
    InstallClickingLists().script = [](const ShownPick& shown) {
        ++*s_listShown;
        return shown.objects.empty() ? Leave() : Mark({shown.objects[0]});
    };
    ScriptSelection().map = &RunMapPick;
    bool switchSeen = false;
    bool legendSeen = false;
    s_script = [&](CMiddleMapDialog* dialog) {
        // Both are noted before the switch is clicked, because that click ends the map dialog and
        // takes its controls away.
        switchSeen = dialog->GetSwitchButton() != nullptr;
        legendSeen = dialog->GetLegendLabel() != nullptr && dialog->GetLegend().IsVisible();
        ClickId(dialog, kMapSwitchButtonId);
    };
    std::vector<PickItem> corps;
    // Takes up to three corps and stops at the first missing one, so the list has no gaps.
    for (int d = 0; GetDistrict(d) != nullptr && d < 3; ++d) {
        corps.push_back(PickItem{GetDistrict(d), 1, 0});
    }
    ASSERT_FALSE(corps.empty());
    // The flow starts on the map, is switched to the list and ends there with its first row
    // marked. One call covers both dialogs and returns the choice of the second.
    const int32_t chosen =
        RunSelectionFlow(nullptr, state, kPickModeMap, kPickTypeCorps, corps.data(), uint32_t(corps.size()), 0, 1, 0,
                         nullptr, 0, 2, nullptr, nullptr, -1, -1, nullptr, -1);
    EXPECT_TRUE(switchSeen);
    EXPECT_TRUE(legendSeen) << "軍団凡例";
    EXPECT_EQ(listShown, 1) << "the switch shows the list";
    EXPECT_EQ(chosen, 0);
}

// The map picker stands at the priority its caller's window flags give, as the lists do: the
// information window opens it above its own layer, so its dimming does not cover the map.
TEST_F(MiddleMapDialogTest, TheMapPickerStandsAboveTheWindowThatOpenedIt)
{
    PickState state;
    ResetPickState(state);
    ScriptSelection().map = &RunMapPick;
    // 0x58000 + 4096 is 0x59000, above the 0x50000 that the other pickers here are opened with. A
    // map that fell back to that usual priority would fail the comparison below.
    constexpr uint32_t kInformationListLayer = 0x58000 + 4096;
    uint32_t priority = 0;
    s_script = [&](CMiddleMapDialog* dialog) {
        // The priority can be read only while the dialog is open, so the script keeps it for the
        // check after the run.
        priority = dialog->GetPriority();
        dialog->EndCancel();
    };
    std::vector<PickItem> forces;
    for (int f = 0; GetForce(f) != nullptr && f < 3; ++f) {
        forces.push_back(PickItem{GetForce(f), 1, 0});
    }
    ASSERT_FALSE(forces.empty());
    RunSelectionFlow(nullptr, state, kPickModeMap, kPickTypeForces, forces.data(), uint32_t(forces.size()), 0, 1, 0,
                     nullptr, kInformationListLayer, 2, nullptr, nullptr, -1, -1, nullptr, -1);
    EXPECT_GE(priority, kInformationListLayer);
}

TEST_F(MiddleMapDialogTest, AStrategysAreaShowsItsNameAndItsColours)
{
    GetHisakuTable()->SetCount(20);
    GetHisakuTable()->GetHisaku(0)->SetName("奇策");
    uint32_t colours[kCityCount];
    for (uint32_t& c : colours) {
        // All cities get one colour and city 3 another, so the tint read back from the map shows
        // that each city takes its own entry.
        c = 0x01000000;
    }
    colours[3] = 0x401E2939;
    MiddleMapSetup setup;
    // Sets the defaults first; the fields below replace what this map needs, and the minimum and
    // maximum stay 0.
    InitMiddleMapSetup(&setup);
    setup.priority = 0x50100;
    setup.mode = kRegionMapHisakuArea;
    setup.colours = colours;
    setup.count = kCityCount;
    setup.buttonStyle = kMapStyleConfirm;
    // Chooses the strategy to be described. The kind follows from the call, and the card in the
    // script must show this number 0.
    SetRegionMapShownHisaku(0);
    EXPECT_EQ(GetRegionMapShownKind(), kRegionMapShownHisakuKind);
    bool named = false;
    uint32_t fill = 0;
    s_script = [&](CMiddleMapDialog* dialog) {
        // The heading and row 42 belong to this mode, row 0 to the city pick. Having the first two
        // without the third shows that the panel was built for the right mode.
        named = dialog->GetHeading() != nullptr && dialog->GetRow(42) != nullptr;
        EXPECT_EQ(dialog->GetRow(0), nullptr);
        fill = dialog->GetMap().GetCityFillTint(3);
        EXPECT_NE(dialog->GetCard().IsVisible(), 0) << "the strategy's card beside its area";
        EXPECT_EQ(dialog->GetCardHisaku(), 0);
        // The effect legend stands at y 343 of the screen under the card, drawn keeping the
        // higher alpha.
        const Rect legend = dialog->GetLegend().GetRect();
        const Rect card = dialog->GetCard().GetRect();
        EXPECT_EQ(legend.x, 848);
        // The legend's rectangle is not in screen coordinates: 343 on the screen less 79 gives 264
        // here.
        EXPECT_EQ(legend.y, 343 - 79);
        EXPECT_EQ(legend.h, 92);
        EXPECT_LE(card.y + card.h, legend.y) << "the card clear of the legend";
        EXPECT_EQ(dialog->GetLegend().m_desc.op, int32_t(BlitOp::BlendMaxAlpha));
        EXPECT_TRUE(OkEnabled(dialog)) << "minimum and maximum 0: nothing to pick";
        dialog->EndOk();
    };
    // No list is handed in and none comes back; 1 stands for the confirm.
    EXPECT_EQ(RunRegionMapDialog(ovgl::GetRootAllocator(), nullptr, setup), 1);
    EXPECT_TRUE(named);
    EXPECT_EQ(fill, 0x401E2939u);
}

TEST_F(MiddleMapDialogTest, TheStrategyOverviewSwitchesTabsAndShowsEachForcesReach)
{
    GetHisakuTable()->SetCount(20);
    GetHisakuTable()->GetHisaku(3)->SetName("離間策");
    // Force B's strategy acts on its own cities; the others run nothing.
    GetForce(fixture::kForceB)->SetActiveHisaku(3, 4, false);
    bool citiesTab = false;
    bool forcesTab = false;
    bool legendFollows = false;
    bool cardShown = false;
    std::string months;
    std::string name;
    uint32_t base3 = 0;
    uint32_t base0 = 0;
    s_script = [&](CMiddleMapDialog* dialog) {
        // Each tab has rows of its own: 51 is built on the cities tab and 62 on the forces tab. A
        // switch of tabs must make one and remove the other.
        citiesTab = dialog->GetOverviewTab() == 0 && dialog->GetRow(51) != nullptr && dialog->GetRow(62) == nullptr &&
                    dialog->GetTab(0) != nullptr && dialog->GetTab(1) != nullptr;
        EXPECT_EQ(dialog->GetSwitchButton(), nullptr) << "the overview has tabs instead";
        const bool hiddenOnCities = dialog->GetLegend().IsVisible() == 0 && dialog->GetCard().IsVisible() == 0;
        ClickId(dialog, kMapForcesTabId);
        forcesTab = dialog->GetOverviewTab() == 1 && dialog->GetRow(62) != nullptr && dialog->GetRow(51) == nullptr;
        legendFollows = hiddenOnCities && dialog->GetLegend().IsVisible() != 0;
        // The base colours are read on the forces tab, one city of a force that runs a strategy
        // and one of a force that runs none.
        base0 = dialog->GetBaseColours()[0];
        base3 = dialog->GetBaseColours()[3];
        // The panel, the shown strategy and the card are all read after this move, because they
        // follow the city under the cursor.
        HoverCity(dialog, 3);
        name = dialog->GetPanel().rows[64].value;
        months = dialog->GetPanel().rows[65].value;
        EXPECT_EQ(GetRegionMapShownHisaku(), 3);
        cardShown = dialog->GetCard().GetOwnSurface() != nullptr && dialog->GetCard().IsVisible() != 0 &&
                    dialog->GetCardHisaku() == 3;
        // Goes back to the first tab, which must bring its rows back and hide the card that the
        // cursor had opened.
        ClickId(dialog, kMapCitiesTabId);
        EXPECT_EQ(dialog->GetOverviewTab(), 0);
        EXPECT_EQ(dialog->GetCard().IsVisible(), 0) << "the card goes with the legend";
        EXPECT_NE(dialog->GetRow(51), nullptr);
        dialog->EndCancel();
    };
    // One table of colours per city, which makes a square of kCityCount rows and columns. It is
    // static so that it does not burden the stack, and the setup gets it as a list of row
    // pointers.
    static uint32_t tables[kCityCount][kCityCount];
    uint32_t* pointers[kCityCount];
    for (int i = 0; i < kCityCount; ++i) {
        pointers[i] = tables[i];
    }
    MiddleMapSetup setup;
    InitMiddleMapSetup(&setup);
    setup.mode = kRegionMapOverview;
    setup.colourTables = pointers;
    setup.count = kCityCount;
    setup.buttonStyle = kMapStyleCancelOnly;
    // The run fills the tables behind the pointers, and they are compared after it has returned. 0
    // is the answer of a cancelled dialog.
    EXPECT_EQ(RunRegionMapDialog(ovgl::GetRootAllocator(), nullptr, setup), 0);
    EXPECT_TRUE(citiesTab);
    EXPECT_TRUE(forcesTab);
    EXPECT_TRUE(legendFollows) << "the effect legend shows on the forces tab only";
    EXPECT_TRUE(cardShown) << "the card of the strategy of the city's force";
    EXPECT_EQ(name, "離間策");
    EXPECT_EQ(months, "4");
    EXPECT_EQ(base3, kOverviewReachedTint) << "a city of a force running a strategy";
    EXPECT_EQ(base0, kRegionMapHiddenTint);
    int marks[kCityCount];
    for (int& m : marks) {
        m = int(kRegionMapHiddenTint);
    }
    // Works out the reach of force B's strategy directly, starting from marks that all say hidden,
    // as the yardstick for the table of city 3.
    FillHisakuArea(3, fixture::kForceB, marks);
    bool reachesSome = false;
    for (int c = 0; c < kCityCount; ++c) {
        // Remembers whether any city is reached. If none were, the table would equal a row of
        // hidden marks and the comparison would prove nothing.
        reachesSome = reachesSome || uint32_t(marks[c]) != kRegionMapHiddenTint;
        EXPECT_EQ(tables[3][c], uint32_t(marks[c])) << "city 3's table is its force's reach, city " << c;
        const CForce* owner = GetCity(c)->GetForce();
        const bool running = owner != nullptr && owner->GetIndex() == fixture::kForceB;
        // City 0 belongs to a force without a strategy, so its table shows something else: the
        // cities whose owners run one, here those of force B.
        EXPECT_EQ(tables[0][c], running ? kOverviewReachedTint : kRegionMapHiddenTint) << "city " << c;
    }
    EXPECT_TRUE(reachesSome) << "the fixture's strategy reaches no city";
}

// The overview opens on the player's own strategy (the map's balloon reads the shown one), and on
// none when the player runs none, whatever was shown before.
TEST_F(MiddleMapDialogTest, TheOverviewOpensOnThePlayersOwnStrategy)
{
    GetHisakuTable()->SetCount(20);
    GetForce(fixture::kForceB)->SetActiveHisaku(3, 4, false);
    // First the player runs strategy 5, then none. The second pass has to clear what the first one
    // set, hence the call with -1.
    for (const int playersOwn : {5, -1}) {
        if (playersOwn >= 0) {
            GetForce(fixture::kPlayerForce)->SetActiveHisaku(playersOwn, 2, false);
        } else {
            GetForce(fixture::kPlayerForce)->SetActiveHisaku(-1, 0, false);
        }
        // Puts force B's strategy in place as a leftover from an earlier map, so an overview that
        // kept the old value would be caught in both passes.
        SetRegionMapShownHisaku(3);
        s_driven = nullptr; // the next dialog may stand where the last one stood
        // -2 is never a right answer here, so a script that did not run fails the checks instead
        // of matching the -1 for none.
        int shown = -2;
        int kind = -2;
        s_script = [&](CMiddleMapDialog* dialog) {
            shown = GetRegionMapShownHisaku();
            kind = GetRegionMapShownKind();
            dialog->EndCancel();
        };
        RunHisakuOverviewDialog(ovgl::GetRootAllocator(), nullptr);
        EXPECT_EQ(shown, playersOwn);
        EXPECT_EQ(kind, playersOwn >= 0 ? kRegionMapShownHisakuKind : 0);
    }
}

// Another command dialog over the same default pictures: the talent office's chosen policy wears
// the choice marker, "探索" further in beside its short caption.
TEST_F(MiddleMapDialogTest, TheTalentOfficesChosenPolicyWearsTheMarkerPicture)
{
    auto dialog = std::make_unique<CHaizokuZinzaiCmdDialog>();
    // The frame is set up by hand as the command would do it: the allocator, then a width of 976
    // and a height of 420. Init and Open follow, and the buttons exist only after Open.
    SetUpCommandDialog(*dialog, ovgl::GetRootAllocator(), 976, 420, -1);
    dialog->Init(0);
    dialog->Open();
    CQorvuMarkerNarButton* const* modes = dialog->m_modeButtons;
    ASSERT_NE(modes[0], nullptr);
    EXPECT_STREQ(modes[2]->m_narration, " 探索を優先し、登用も行う");
    // A fresh dialog has no policy, so no button may wear the marker before the first choice.
    for (int m = 0; m < 3; ++m) {
        EXPECT_EQ(modes[m]->m_marker, nullptr) << "no policy chosen yet: " << m;
    }
    dialog->SetMode(kZinzaiSearch);
    // The choice alone is not looked at: the markers are compared after the controls have been
    // brought up to date.
    dialog->UpdateControls();
    EXPECT_NE(modes[2]->m_marker, nullptr);
    // The marker of this button starts at 40 and that of the first button at 20, so the two need
    // separate checks.
    EXPECT_EQ(modes[2]->m_markerDestination.x, 40);
    EXPECT_EQ(modes[2]->m_markerDestination.w, 20);
    dialog->SetMode(kZinzaiFree);
    dialog->UpdateControls();
    EXPECT_EQ(modes[2]->m_marker, nullptr) << "the marker moves with the choice";
    ASSERT_NE(modes[0]->m_marker, nullptr);
    EXPECT_EQ(modes[0]->m_markerDestination.x, 20);
    dialog->Close();
    dialog->DestroyButtons();
}

// The move dialog's destinations over the default pictures: each card shows its city type's picture
// (image set 97, which the list does not hold itself), and a click on a card is the destination.
TEST_F(MiddleMapDialogTest, TheMoveDialogsDestinationCardsShowTheirCityTypesAndAClickPicksOne)
{
    // The destinations and their months come from the distances between cities, so the tables are
    // worked out again for the world that the fixture has just built.
    RefreshCityHopTables();
    for (int c = 0; c < kCityCount; ++c) {
        // Gives the types 0 to 4 in turn, so neighbouring city ids differ and the list shows at
        // least two types.
        GetCity(c)->SetCityType(c % 5);
    }
    auto dialog = std::make_unique<CIdouCmdDialog>();
    SetUpCommandDialog(*dialog, ovgl::GetRootAllocator(), 976, 406, 9);
    dialog->Init(1);
    ASSERT_GE(dialog->m_cityCount, 2);
    ASSERT_EQ(dialog->m_candidateCount, 2);
    dialog->Open();
    CImageListCtrl* cities = dialog->m_cityList;
    CImageListCtrl* officers = dialog->m_officerList;
    ASSERT_NE(cities, nullptr);
    ASSERT_NE(officers, nullptr);
    EXPECT_EQ(cities->GetRect().x, 0);
    EXPECT_EQ(cities->GetRect().y, 50);
    EXPECT_EQ(officers->GetRect().y, 233);

    // Keeps the pixels of one card per type. A later card of the same type replaces the earlier
    // one.
    std::map<int, std::vector<uint32_t>> pictureOfType;
    CImageListBtn* second = nullptr;
    for (int i = 0; i < cities->m_buttonCount; ++i) {
        CImageListBtn* button = cities->GetButton(i);
        // The list may hold more buttons than cities, so those that are hidden or have no item are
        // passed over.
        if (button == nullptr || !button->IsVisible() || button->GetItem() == nullptr) {
            continue;
        }
        const auto* city = static_cast<const CCity*>(button->GetItem()->object);
        // Remembers the card of the second destination for the click at the end.
        second = city == GetCity(dialog->m_cities[1]) ? button : second;
        CQorvuSurface* picture = button->GetPicture();
        const CQorvuSurface* card = button->GetStateSurface(0);
        ASSERT_NE(picture, nullptr) << city->GetIndex();
        ASSERT_NE(card, nullptr);
        // Drawn whole and opaque, and shown on the card above its name plate.
        int opaque = 0, wrong = 0;
        std::vector<uint32_t> rows;
        // The checked window runs from 4 to 65 down and from 4 to 91 across, 62 rows of 88 pixels,
        // which keeps clear of the card's border and its name plate.
        for (int y = 4; y < 66; ++y) {
            for (int x = 4; x < 92; ++x) {
                const uint32_t p = picture->Pixels()[y * picture->Pitch() + x];
                const uint32_t c = card->Pixels()[y * card->Pitch() + x];
                opaque += (p >> 24) == 0xFF ? 1 : 0;
                // Added onto the card's dark ground, a few steps up.
                for (int shift = 0; shift < 24; shift += 8) {
                    // Each of the three colour channels of the card may lie 0 to 8 above the
                    // picture's. A darker pixel or a larger step means that something else was
                    // drawn there.
                    const int d = int((c >> shift) & 0xFF) - int((p >> shift) & 0xFF);
                    wrong += d < 0 || d > 8 ? 1 : 0;
                }
                rows.push_back(p);
            }
        }
        // The surface from GetPicture is the caller's to delete, unlike the card's, which stays
        // with the button.
        DeleteSurface(picture);
        EXPECT_EQ(opaque, 88 * 62) << "city " << city->GetIndex();
        EXPECT_EQ(wrong, 0) << "city " << city->GetIndex();
        pictureOfType[city->GetCityType()] = rows;
    }
    ASSERT_GE(pictureOfType.size(), 2u);
    for (auto a = pictureOfType.begin(); a != pictureOfType.end(); ++a) {
        // Compares each pair of types once. Two equal pictures would mean that the city's type did
        // not decide what was drawn.
        for (auto b = std::next(a); b != pictureOfType.end(); ++b) {
            EXPECT_NE(a->second, b->second) << "types " << a->first << " and " << b->first << " look alike";
        }
    }

    // A click on the second destination's card chooses it; the months follow it.
    ASSERT_NE(second, nullptr);
    ViewEvent click;
    click.code = kEventClick;
    click.id = second->m_id;
    // The click is sent through the button and not straight to the dialog, so the way from the
    // card through its list to the dialog is tested as well.
    DispatchViewEvent(second, click);
    EXPECT_EQ(dialog->m_targetCityIndex, dialog->m_cities[1]);
    EXPECT_EQ(dialog->m_turns, GetCommandTurns(1, dialog->m_cities[1]));
    // The choice has to show in three places: the target city, the months and the mark on the
    // list's item.
    EXPECT_EQ(dialog->m_cityItems[1].selected, 1);
    dialog->Close();
    dialog->DestroyButtons();
}

// The transport dialog shows its candidates' faces at (24, 107); a click on a face makes him the
// leader, and a second face replaces the first: one leader at a time. No control covers another
// (the panels once lay under the faces) and all lie inside the dialog.
TEST_F(MiddleMapDialogTest, TheTransportDialogsFacesPickOneLeader)
{
    RefreshCityHopTables();
    YusouRequest request;
    request.sourceCity = 1;
    request.targetCity = 2;
    auto dialog = std::make_unique<CYusouCmdDialog>();
    SetUpCommandDialog(*dialog, ovgl::GetRootAllocator(), 1024, 424, 9);
    dialog->Init(request);
    ASSERT_EQ(dialog->m_candidateCount, 2);
    dialog->Open();
    CImageListCtrl* officers = dialog->m_officerList;
    ASSERT_NE(officers, nullptr);
    EXPECT_EQ(officers->GetRect().x, 24);
    EXPECT_EQ(officers->GetRect().y, 107);
    std::vector<CView*> controls;
    // The content view's children form a chain of siblings, so walking it finds every control
    // without naming them.
    for (CView* child = dialog->m_contentView->m_firstChild; child != nullptr; child = child->m_nextSibling) {
        controls.push_back(child);
    }
    // 12 + 2 + 1 + 3 + 1 = 19 controls. The count guards the checks below, which would also pass
    // if a control were not there at all.
    EXPECT_EQ(controls.size(), 12u + 2u + 1u + 3u + 1u) << "panels, options, pick, amounts, faces";
    const Rect content = dialog->m_contentView->GetRect();
    for (size_t a = 0; a < controls.size(); ++a) {
        const Rect ra = controls[a]->GetRect();
        // The controls' positions are relative to the content view, so they are held against 0 and
        // its size and not against its own x and y.
        EXPECT_TRUE(ra.x >= 0 && ra.y >= 0 && ra.x + ra.w <= content.w && ra.y + ra.h <= content.h)
            << "control " << a << " at " << ra.x << "," << ra.y << " " << ra.w << "x" << ra.h << " leaves " << content.w
            << "x" << content.h;
        // Starts behind a, so each pair is looked at once and no control is compared with itself.
        for (size_t b = a + 1; b < controls.size(); ++b) {
            const Rect rb = controls[b]->GetRect();
            const Rect meet = IntersectRect(ra, rb);
            // Controls that merely touch have a common rectangle without width or height, which is
            // allowed.
            EXPECT_TRUE(meet.w == 0 || meet.h == 0)
                << "controls " << a << " (" << ra.x << "," << ra.y << " " << ra.w << "x" << ra.h << ") and " << b
                << " (" << rb.x << "," << rb.y << " " << rb.w << "x" << rb.h << ") meet";
        }
    }
    // Finds a face by the item it shows, not by its position, because the list decides which
    // button carries which candidate. It returns false when none does, and the ASSERT at the call
    // stops the test.
    const auto clickFace = [&](int candidate) {
        for (int i = 0; i < officers->m_buttonCount; ++i) {
            CImageListBtn* button = officers->GetButton(i);
            if (button != nullptr && button->GetItem() == &dialog->m_officerItems[candidate]) {
                ViewEvent click;
                click.code = kEventClick;
                click.id = button->m_id;
                DispatchViewEvent(button, click);
                return true;
            }
        }
        return false;
    };
    ASSERT_TRUE(clickFace(1));
    EXPECT_EQ(dialog->m_leader, dialog->m_candidates[1]);
    // The second click goes to another face without unpicking the first. The dialog itself must
    // take the old mark away, which the sum of 1 below confirms.
    ASSERT_TRUE(clickFace(0));
    EXPECT_EQ(dialog->m_leader, dialog->m_candidates[0]);
    EXPECT_EQ(dialog->m_officerSelected[0] + dialog->m_officerSelected[1], 1) << "one leader only";
    dialog->Close();
    dialog->DestroyButtons();
}

// The negotiation's information button is the details windows' small action plate (1076-1079,
// 64 x 36) with its word over it, not a term button's plate.
TEST_F(MiddleMapDialogTest, TheNegotiationsInformationButtonWearsTheActionPlates)
{
    CGaikouKousyouCmdDialog dialog;
    SetUpCommandDialog(dialog, ovgl::GetRootAllocator(), 1024, 424, 14);
    // Only the frame is built, not the whole dialog: the button needs the content view as its
    // parent and nothing more.
    dialog.BuildFrame();
    ASSERT_NE(dialog.m_contentView, nullptr);
    CQorvuStrNarButton* button = dialog.MakeInfoButton(ovgl::GetRootAllocator(), 0x100, dialog.m_contentView);
    ASSERT_NE(button, nullptr);
    // Keeps what the call returned, so the set is released at the end only if this test really
    // holds it.
    const int held = LoadImageSet(85); // to read the plates back
    EXPECT_EQ(button->GetRect().w, 64);
    EXPECT_EQ(button->GetRect().h, 36);
    struct Case {
        int state, picture;
    };
    // The states 0, 1, 2 and 4 are matched with the four plates 1076 to 1079 in order.
    for (const Case& c : {Case{0, 1076}, Case{1, 1077}, Case{2, 1078}, Case{4, 1079}}) {
        Rect src{};
        CQorvuSurface* sheet = FindImageRect(c.picture, &src);
        ASSERT_NE(sheet, nullptr) << "picture " << c.picture;
        const CQorvuSurface* base = button->m_baseSurfaces[c.state];
        ASSERT_NE(base, nullptr) << "state " << c.state;
        // The plate's rim, clear of the centred word.
        for (const auto& [x, y] : {std::pair{1, 1}, std::pair{62, 34}, std::pair{3, 18}}) {
            // Both sides are read at the same point of the plate. The sheet holds many pictures,
            // so its side is moved by the plate's own corner, while the button's surface starts at
            // 0.
            EXPECT_EQ(base->Pixels()[y * base->Pitch() + x], sheet->Pixels()[(src.y + y) * sheet->Pitch() + src.x + x])
                << "state " << c.state << " at " << x << "," << y;
        }
    }
    if (held != 0) {
        ReleaseImageSet(85);
    }
    // The button was made by hand here, so it is also taken out of its parent and freed by hand,
    // while the dialog still stands.
    FreeChild(dialog.m_contentView, button, ovgl::GetRootAllocator());
}

// The travel dialogs' picks are the picture buttons of the map pick (839) and the list pick (832):
// each shows its group's default picture, 64 x 36, inside the dialog and clear of the card lists.
TEST_F(MiddleMapDialogTest, TheTravelDialogsPicksShowTheMapAndListPictures)
{
    RefreshCityHopTables();
    // All three travel dialogs stay open together, so one table of cases can check their buttons.
    // They are closed in the loop at the end.
    auto move = std::make_unique<CIdouCmdDialog>();
    SetUpCommandDialog(*move, ovgl::GetRootAllocator(), 976, 406, 9);
    move->Init(1);
    move->Open();
    auto summon = std::make_unique<CYobiyoseCmdDialog>();
    SetUpCommandDialog(*summon, ovgl::GetRootAllocator(), 976, 406, 10);
    summon->Init(1);
    summon->Open();
    YusouRequest request;
    request.sourceCity = 1;
    request.targetCity = 2;
    auto transport = std::make_unique<CYusouCmdDialog>();
    SetUpCommandDialog(*transport, ovgl::GetRootAllocator(), 976, 406, 11);
    transport->Init(request);
    transport->Open();

    struct Case {
        const char* name;
        CQorvuNarButton* button;
        int32_t id;
        int group;
    };
    const Case cases[] = {
        {"move, on the map", move->m_narrowButtons[0], CIdouCmdDialog::kCityMapId, 839},
        {"move, city list", move->m_narrowButtons[1], CIdouCmdDialog::kCityListId, 832},
        {"move, officer list", move->m_narrowButtons[2], CIdouCmdDialog::kOfficerListId, 832},
        {"summon, officer list", summon->m_narrowButton, CYobiyoseCmdDialog::kOfficerListId, 832},
        {"transport, leader", transport->m_narrowButton, CYusouCmdDialog::kLeaderId, 832},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.button, nullptr) << c.name;
        // The cast back from the plain view succeeds only for a button with a text of its own, so
        // null is the wanted answer.
        EXPECT_EQ(dynamic_cast<CQorvuStrNarButton*>(static_cast<CView*>(c.button)), nullptr)
            << c.name << ": a picture button, not a text one";
        EXPECT_EQ(c.button->m_id, c.id) << c.name;
        for (int state = 0; state < CQorvuButton::kStateCount; ++state) {
            // The group's four looks: up, up hovered, down, down hovered, disabled twice.
            static constexpr int kLook[CQorvuButton::kStateCount] = {0, 1, 2, 2, 3, 3};
            Rect expected{};
            // The pictures of a group follow each other. For group 839 the state 5 takes look 3
            // and so picture 842; for group 832 the states 2 and 3 both take 834.
            CQorvuSurface* picture = FindImageRect(c.group + kLook[state], &expected);
            ASSERT_NE(picture, nullptr) << c.name << " picture " << c.group + kLook[state];
            // The very same surface, not an equal copy: the button draws from the shared sheet and
            // keeps just a rectangle in it.
            EXPECT_EQ(c.button->m_stateSurfaces[state], picture) << c.name << " state " << state;
            EXPECT_EQ(c.button->m_stateRects[state].x, expected.x) << c.name << " state " << state;
            EXPECT_EQ(c.button->m_stateRects[state].y, expected.y) << c.name << " state " << state;
            EXPECT_EQ(expected.w, 64) << c.name;
            EXPECT_EQ(expected.h, 36) << c.name;
        }
        const Rect at = c.button->GetRect();
        EXPECT_EQ(at.w, 64) << c.name;
        EXPECT_EQ(at.h, 36) << c.name;
        EXPECT_GE(at.x, 0) << c.name;
        EXPECT_LE(at.x + at.w, 976) << c.name;
    }
    // Between the destinations' cards (50..190) and the officers' faces (233..373).
    for (CQorvuNarButton* button : move->m_narrowButtons) {
        // The gap is 233 - 190 = 43 high and the button 36, so its top edge has to lie between 190
        // and 197.
        EXPECT_GE(button->GetRect().y, 190);
        EXPECT_LE(button->GetRect().y + button->GetRect().h, 233);
    }
    for (CStrategyBaseCmdDialog2* dialog :
         {static_cast<CStrategyBaseCmdDialog2*>(move.get()), static_cast<CStrategyBaseCmdDialog2*>(summon.get()),
          static_cast<CStrategyBaseCmdDialog2*>(transport.get())}) {
        dialog->Close();
        dialog->DestroyButtons();
    }
}

// The unit organisation on the region map: the small world's player force has corps 0 (cities 0
// and 1, the ruler in city 0) and corps 1 (city 2, its commander there).
bool CityEnabled(CMiddleMapDialog* dialog, int city)
{
    return dialog->GetMap().GetCityButton(city)->HasFlags(ViewFlags::kEnabled);
}

// Adds a clicking player and the messages to the region map fixture, because moving a whole corps
// and discarding changes both ask the player first.
class OrganisationDialogTest : public MiddleMapDialogTest {
protected:
    void SetUp() override
    {
        MiddleMapDialogTest::SetUp();
        // The questions asked over the dialog are answered by clicks, in the default wording.
        InstallClickingPlayer();
        ASSERT_TRUE(m_messages.Install());
    }
    void TearDown() override
    {
        m_messages.Uninstall();
        // Undoes what this class added, and only then does the base fixture take down the ports,
        // the world and the display.
        ResetFacilityCommands();
        MiddleMapDialogTest::TearDown();
    }
    // City 2's governor asked to bring his corps into corps 0's, and the changes' discard.
    static std::string MergeQuestion()
    {
        // Builds the expected question through the same message and from the same world as the
        // dialog, so the test compares names and wording without spelling them out.
        return CCommandMessage(10833)
            .Person(0, GetPerson(GetCity(2)->GetGovernorId()))
            .Person(1, GetPerson(GetDistrict(0)->GetCommanderId()))
            .GetText();
    }
    static std::string DiscardQuestion() { return CCommandMessage(10837).GetText(); }
    // Turns the driven map into the organisation dialog. A wrong type is reported here, but null
    // is still returned, so each script checks the result before using it.
    static CHenseiCmdDialog* Organisation(CMiddleMapDialog* dialog)
    {
        auto* hensei = dynamic_cast<CHenseiCmdDialog*>(dialog);
        EXPECT_NE(hensei, nullptr);
        return hensei;
    }
    BuiltOutcomeMessages m_messages;
};

TEST_F(OrganisationDialogTest, ClickedCitiesMoveIntoTheChosenCorpsAndMovingBackTurnsConfirmOff)
{
    s_script = [](CMiddleMapDialog* dialog) {
        CHenseiCmdDialog* d = Organisation(dialog);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(dialog->GetMapSetup().mode, kRegionMapOrganisation);
        // The ruler's corps is chosen; the ruler corps' commander city and the chosen corps' own
        // cities cannot be clicked, the other corps' city and no other force's can.
        EXPECT_EQ(d->m_block.selectedSlot, 0);
        // City 0 is the commander's seat of the ruler's corps, city 1 already belongs to the
        // chosen corps, and city 3 is another force's. That leaves city 2 to be clicked.
        EXPECT_FALSE(CityEnabled(dialog, 0));
        EXPECT_FALSE(CityEnabled(dialog, 1));
        EXPECT_TRUE(CityEnabled(dialog, 2));
        EXPECT_FALSE(CityEnabled(dialog, 3));
        EXPECT_FALSE(OkEnabled(dialog));

        // The slot ids follow each other, so slot 1 is the first id plus 1. Choosing a corps only
        // changes where the next clicked city goes, and with it which cities can be clicked.
        ClickId(dialog, CHenseiCmdDialog::kFirstSlotId + 1);
        EXPECT_EQ(d->m_block.selectedSlot, 1);
        EXPECT_TRUE(CityEnabled(dialog, 1));
        EXPECT_FALSE(CityEnabled(dialog, 0)) << "never the ruler corps' commander city";
        EXPECT_FALSE(CityEnabled(dialog, 2));
        ClickCity(dialog, 1);
        // The move is kept in the dialog's block alone. The world's own city is changed by the
        // confirm and is looked at after the run.
        EXPECT_EQ(d->m_block.cities[1].newSlot, 1);
        EXPECT_TRUE(OkEnabled(dialog));
        EXPECT_FALSE(CityEnabled(dialog, 1));

        // Back into the ruler's corps: nothing is changed, confirm is off again.
        ClickId(dialog, CHenseiCmdDialog::kFirstSlotId + 0);
        ClickCity(dialog, 1);
        EXPECT_EQ(d->m_block.cities[1].newSlot, 0);
        // Confirm depends on whether the block differs from the start and not on whether anything
        // was clicked: two moves that cancel each other leave nothing to confirm.
        EXPECT_FALSE(OkEnabled(dialog));

        // Makes the move once more, so that there is a change to write when the dialog is
        // confirmed.
        ClickId(dialog, CHenseiCmdDialog::kFirstSlotId + 1);
        ClickCity(dialog, 1);
        EXPECT_TRUE(GetClickingPlayer().questions.empty()) << "a plain city moves without a question";
        d->EndOk();
    };
    RunHenseiCommand(ovgl::GetRootAllocator(), nullptr, 0);
    // The confirmed move has reached the world: city 1 has changed its corps, city 0 has not, and
    // both corps still exist.
    EXPECT_EQ(GetCity(1)->GetDistrictIndex(), 1);
    EXPECT_EQ(GetCity(0)->GetDistrictIndex(), 0);
    EXPECT_EQ(GetForce(fixture::kPlayerForce)->GetDistrictCount(), 2);
}

TEST_F(OrganisationDialogTest, TheCorpsButtonsWearTheCommandersAndTheirColoursAndAMergedCorpsGoesBlank)
{
    s_script = [](CMiddleMapDialog* dialog) {
        CHenseiCmdDialog* d = Organisation(dialog);
        ASSERT_NE(d, nullptr);
        for (int slot = 0; slot < 4; ++slot) {
            CQorvuStrNarButton* button = d->GetCorpsButton(slot);
            ASSERT_NE(button, nullptr) << slot;
            const CDistrict* corps = GetDistrict(slot);
            // The caption is a space and the commander's full name. The force has two corps, so
            // slots 2 and 3 stay empty and disabled.
            const std::string expected = slot < 2 ? " " + std::string(corps->GetCommanderFullName()) : "";
            EXPECT_EQ(std::string(button->m_caption), expected) << slot;
            EXPECT_EQ(button->HasFlags(ViewFlags::kEnabled), slot < 2) << slot;
        }
        // The square left of the centred caption, in the corps' colour at full strength.
        CQorvuStrNarButton* first = d->GetCorpsButton(1);
        // The caption is centred at 10 pixels a byte, the square begins 12 pixels left of it, and
        // 6 more reach its middle. A button 200 wide with a caption of 9 bytes gives (200 - 90) /
        // 2 - 12 + 6 = 49.
        const int x = (first->m_w - int(std::strlen(first->m_caption)) * 10) / 2 - 12 + 6;
        const int y = first->m_h / 2;
        CQorvuSurface* normal = first->m_stateSurfaces[0];
        ASSERT_NE(normal, nullptr);
        // Each channel is multiplied on its own: 0x30, 0x15 and 0x10 become 0xC0, 0x54 and 0x40,
        // none of them passing 0xFF, and the alpha is full.
        EXPECT_EQ(normal->Pixels()[y * normal->Pitch() + x], 0xFFC05440u) << "0x301510 times four";

        // City 2 commands corps 1: clicking it asks, and on yes the whole corps joins the ruler's.
        GetClickingPlayer().answers = {true};
        // A click on the city of a corps' commander moves the whole corps and not the single city,
        // which is why this one asks while a plain city does not.
        ClickCity(dialog, 2);
        ASSERT_EQ(GetClickingPlayer().questions, std::vector<std::string>{MergeQuestion()});
        // -1 marks the slot as empty. Its button is left with a blank caption and is switched off,
        // so no city can be sent into a corps that is gone.
        EXPECT_EQ(d->m_block.corps[1], -1);
        EXPECT_EQ(std::string(first->m_caption), " ");
        EXPECT_FALSE(first->HasFlags(ViewFlags::kEnabled));
        EXPECT_TRUE(OkEnabled(dialog));
        d->EndOk();
    };
    RunHenseiCommand(ovgl::GetRootAllocator(), nullptr, 0);
    EXPECT_EQ(GetCity(2)->GetDistrictIndex(), 0);
    // The emptied corps no longer counts for the force: of the two only the ruler's is left.
    EXPECT_EQ(GetForce(fixture::kPlayerForce)->GetDistrictCount(), 1);
}

TEST_F(OrganisationDialogTest, ACancelWithChangesAsksAndLeavesTheWorldAsItWas)
{
    ClickingPlayer& player = GetClickingPlayer();
    // In the order of the questions: no to the merge, no to the first discard, yes to the second.
    player.answers = {false, false, true};
    s_script = [](CMiddleMapDialog* dialog) {
        CHenseiCmdDialog* d = Organisation(dialog);
        ASSERT_NE(d, nullptr);
        ClickingPlayer& player = GetClickingPlayer();
        // Refusing the merge changes nothing.
        ClickCity(dialog, 2);
        EXPECT_EQ(player.questions, std::vector<std::string>{MergeQuestion()});
        // City 2 and its corps keep their slots after the refusal, so there is nothing to confirm
        // either.
        EXPECT_EQ(d->m_block.cities[2].newSlot, 1);
        EXPECT_EQ(d->m_block.corps[1], 1);
        EXPECT_FALSE(OkEnabled(dialog));

        ClickId(dialog, CHenseiCmdDialog::kFirstSlotId + 1);
        ClickCity(dialog, 1);
        // Drops the merge question, so the list holds nothing but the discard questions from here
        // on.
        player.questions.clear();
        d->EndCancel();
        EXPECT_EQ(player.questions, std::vector<std::string>{DiscardQuestion()});
        // A result of 0 means that the dialog is still running: the first cancel was taken back by
        // the answer no.
        EXPECT_EQ(d->m_dialogResult, 0);
        EXPECT_EQ(d->m_block.cities[1].newSlot, 1) << "no keeps the dialog open with its changes";
        // Asks once more, and the yes lets the dialog close.
        d->EndCancel();
    };
    RunHenseiCommand(ovgl::GetRootAllocator(), nullptr, 0);
    EXPECT_EQ(player.questions, (std::vector<std::string>{DiscardQuestion(), DiscardQuestion()}));
    // Every prepared answer was used, so there were exactly three questions over the whole run.
    EXPECT_TRUE(player.answers.empty());
    EXPECT_EQ(GetCity(1)->GetDistrictIndex(), 0);
    EXPECT_EQ(GetForce(fixture::kPlayerForce)->GetDistrictCount(), 2);
}

// The corps settings over the pictures: each permission a check box ticked while allowed, the
// corps' two policies lit in their rows.
TEST_F(MiddleMapDialogTest, TheCorpsSettingsTickTheAllowedAndLightTheChosenPolicies)
{
    // Permission 2 starts off, so the click below has something to switch on. Both policies start
    // at 2, which must light the buttons for no attack and no transport.
    GetDistrict(1)->SetSettingFlag(2, 0);
    GetDistrict(1)->SetAttackPolicy(2);
    GetDistrict(1)->SetTransportPolicy(2);
    auto dialog = std::make_unique<CShinsetsuCmdDialog>();
    SetUpCommandDialog(*dialog, ovgl::GetRootAllocator(), 1024, 418, 24);
    ASSERT_EQ(dialog->Prepare(fixture::kPlayerForce, CShinsetsuCmdDialog::kModeSettings), 1);
    dialog->Open();
    // The dialog keeps its buttons in one array that starts at the id kChooseId, so an id is
    // turned into an index by taking that away.
    auto button = [&](int32_t id) { return dialog->m_ownButtons[id - CShinsetsuCmdDialog::kChooseId]; };
    for (int i = 0; i < kCorpsPermissionCount; ++i) {
        CQorvuButton* toggle = button(CShinsetsuCmdDialog::kFirstPermissionId + i);
        ASSERT_NE(toggle, nullptr) << i;
        EXPECT_EQ(toggle->HasFlags(ViewFlags::kLatched), GetDistrict(1)->GetSettingFlag(i) != 0) << i;
    }
    ASSERT_NE(dialog->m_policyGroups[0], nullptr);
    EXPECT_EQ(dialog->m_policyGroups[0]->GetCurrent(), button(CShinsetsuCmdDialog::kNoAttackId));
    EXPECT_EQ(dialog->m_policyGroups[1]->GetCurrent(), button(CShinsetsuCmdDialog::kNoTransportId));

    ViewEvent event;
    event.code = kEventClick;
    event.id = CShinsetsuCmdDialog::kFirstPermissionId + 2;
    // The event goes straight to the dialog without a button flipping its own latch first. The
    // tick seen afterwards is therefore set by the dialog from the corps' new setting.
    dialog->OnEvent(event);
    EXPECT_EQ(GetDistrict(1)->GetSettingFlag(2), 1);
    EXPECT_TRUE(button(CShinsetsuCmdDialog::kFirstPermissionId + 2)->HasFlags(ViewFlags::kLatched));
    event.id = CShinsetsuCmdDialog::kFreeAttackId;
    dialog->OnEvent(event);
    // The setting is already in the corps while the dialog is open: no confirm has been sent.
    EXPECT_EQ(GetDistrict(1)->GetAttackPolicy(), 0);
    EXPECT_EQ(dialog->m_policyGroups[0]->GetCurrent(), button(CShinsetsuCmdDialog::kFreeAttackId));
    dialog->Close();
}

// The corps dialog's layout: the hint's sentence stands clear of every control between the commander's
// row and the permissions; each permission is a row of its own with its check box at its end; no two
// controls overlap and all lie inside the dialog.
TEST_F(MiddleMapDialogTest, TheCorpsDialogLaysOutEveryRowClearOfTheOthers)
{
    // The default data's font, so the hint leaves pixels.
    std::ifstream in(std::string(QV_DATA_DIR) + "/font/F_FONTJ.qvu", std::ios::binary);
    // The bytes stay in this local until ResetGlyphFontState at the end of the test, so the font
    // image has its memory as long as it is in use.
    const std::vector<uint8_t> font{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_TRUE(SetGlyphFontImage(font.data(), font.size())) << "build the data set first";
    auto dialog = std::make_unique<CShinsetsuCmdDialog>();
    SetUpCommandDialog(*dialog, ovgl::GetRootAllocator(), 1024, 418, 24);
    ASSERT_EQ(dialog->Prepare(fixture::kPlayerForce, CShinsetsuCmdDialog::kModeSettings), 1);
    dialog->Open();
    // The far edge does not belong to a rectangle: one from 0 to 10 and one that starts at 10
    // touch but do not overlap.
    auto overlap = [](const Rect& a, const Rect& b) {
        return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
    };
    auto inside = [](const Rect& inner, const Rect& outer) {
        return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
               inner.y + inner.h <= outer.y + outer.h;
    };
    // Each rectangle goes with a name, so a failure says which two controls meet.
    std::vector<std::pair<std::string, Rect>> controls;
    for (int r = 0; r < kCorpsRowCount; ++r) {
        ASSERT_NE(dialog->m_rows[r], nullptr) << r;
        controls.emplace_back("row " + std::to_string(r), dialog->m_rows[r]->GetRect());
    }
    for (int i = 0; i < kCorpsPermissionCount; ++i) {
        CQorvuButton* box =
            dialog->m_ownButtons[CShinsetsuCmdDialog::kFirstPermissionId - CShinsetsuCmdDialog::kChooseId + i];
        ASSERT_NE(box, nullptr) << i;
        const Rect row = dialog->m_rows[kCorpsRowFirstPermission + i]->GetRect();
        const Rect at = box->GetRect();
        // The box may stand up to 2 pixels inside the row's top and bottom edge, but must lie in
        // the right half and end within the row. It covers its row on purpose and so is not put
        // into the list of controls.
        EXPECT_TRUE(at.y <= row.y + 2 && at.y + at.h >= row.y + row.h - 2 && at.x >= row.x + row.w / 2 &&
                    at.x + at.w <= row.x + row.w)
            << "permission " << i << "'s box at the end of its row";
    }
    for (CGroupButton* group : dialog->m_policyGroups) {
        ASSERT_NE(group, nullptr);
        controls.emplace_back("policies", group->GetRect());
    }
    // The casts give sliders and buttons one common type, so they can stand in one list.
    for (CView* view : {static_cast<CView*>(dialog->m_goldSlider), static_cast<CView*>(dialog->m_foodSlider),
                        static_cast<CView*>(dialog->m_chooseOnMap), static_cast<CView*>(dialog->m_chooseOnList)}) {
        ASSERT_NE(view, nullptr);
        controls.emplace_back("control", view->GetRect());
    }
    for (int k = 0; k < CShinsetsuCmdDialog::kAmountInputCount; ++k) {
        ASSERT_NE(dialog->GetAmountInput(k), nullptr);
        controls.emplace_back("input " + std::to_string(k), dialog->GetAmountInput(k)->GetRect());
    }
    controls.emplace_back("portrait", dialog->m_portrait.GetRect());
    // The height of 418 is the whole dialog's; 36 of it are not part of the content, which leaves
    // 382.
    const Rect content{0, 0, 1024, 418 - 36};
    for (size_t a = 0; a < controls.size(); ++a) {
        EXPECT_TRUE(inside(controls[a].second, content)) << controls[a].first;
        // Each pair is compared once, whatever kinds of control the two are.
        for (size_t b = a + 1; b < controls.size(); ++b) {
            EXPECT_FALSE(overlap(controls[a].second, controls[b].second))
                << controls[a].first << " and " << controls[b].first;
        }
    }
    // The hint's inked pixels.
    const Rect hint = dialog->m_hint.GetRect();
    EXPECT_EQ(hint.x, 134);
    EXPECT_EQ(hint.y, 163);
    CQorvuSurface* ink = dialog->m_hint.GetOwnSurface();
    ASSERT_NE(ink, nullptr);
    int right = -1;
    // Looks for the rightmost column with any ink, because the hint's rectangle may be wider than
    // its sentence. A pixel counts as ink when its alpha is not 0.
    for (int y = 0; y < ink->Height(); ++y) {
        for (int x = 0; x < ink->Width(); ++x) {
            if ((ink->Pixels()[y * ink->Pitch() + x] >> 24) != 0) {
                right = std::max(right, x);
            }
        }
    }
    ASSERT_GT(right, 200) << "the sentence is drawn";
    // Columns count from 0, so a last inked column of 300 makes the sentence 301 wide. The full
    // height is kept.
    const Rect inked{hint.x, hint.y, right + 1, hint.h};
    for (const auto& [name, at] : controls) {
        EXPECT_FALSE(overlap(inked, at)) << "the hint covers " << name;
    }
    // The commander's row must end, counting 34 from its top, by the hint's top edge at 163, and
    // the first permission starts below the hint.
    EXPECT_LE(dialog->m_rows[kCorpsRowCommander]->GetRect().y + 34, hint.y);
    EXPECT_GE(dialog->m_rows[kCorpsRowFirstPermission]->GetRect().y, hint.y + hint.h);
    dialog->Close();
    // The global font state is cleared before the local bytes go, so the next test does not draw
    // with them.
    ResetGlyphFontState();
}

// Without a commander the portrait shows the grey figure of image 1530 inside its frame.
TEST_F(MiddleMapDialogTest, ANewCorpsWithoutCommanderShowsTheEmptyPortrait)
{
    auto dialog = std::make_unique<CShinsetsuCmdDialog>();
    SetUpCommandDialog(*dialog, ovgl::GetRootAllocator(), 1024, 418, 23);
    // The mode for a new corps starts without a commander, which is the case that needs the empty
    // figure.
    ASSERT_EQ(dialog->Prepare(fixture::kPlayerForce, CShinsetsuCmdDialog::kModeNewCorps), 1);
    dialog->Open();
    CQorvuSurface* portrait = dialog->m_portrait.GetOwnSurface();
    ASSERT_NE(portrait, nullptr);
    // Samples the point (45, 46) of the figure. The picture starts 3 pixels inside the portrait on
    // both axes, hence the 3 added to each.
    const uint32_t head = portrait->Pixels()[(3 + 46) * portrait->Pitch() + 3 + 45];
    const int r = int((head >> 16) & 0xFF), g = int((head >> 8) & 0xFF);
    // Brighter than 0x40 means that a figure is there and not just a dark ground. Red and green at
    // most 4 apart then show that it is grey.
    EXPECT_GT(r, 0x40) << std::hex << head;
    EXPECT_LE(std::abs(r - g), 4) << std::hex << head << ": the figure is grey";
    dialog->Close();
}

} // namespace

// The diplomacy view of the information window: the panel's rows beside the legend are narrowed,
// the others take the panel's width, so a four-character ruler and the heading show whole.
TEST_F(MiddleMapDialogTest, TheDiplomacyPanelKeepsClearOfItsLegendAndShowsLongNamesWhole)
{
    std::ifstream in(std::string(QV_DATA_DIR) + "/font/F_FONTJ.qvu", std::ios::binary);
    const std::vector<uint8_t> font{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_TRUE(SetGlyphFontImage(font.data(), font.size())) << "build the data set first";
    CPerson* ruler = GetPerson(GetForce(fixture::kForceB)->GetRulerId());
    ASSERT_NE(ruler, nullptr);
    // Two characters each for the surname and the given name make the four that a narrow row would
    // cut.
    ruler->SetSurname("南岡");
    ruler->SetGivenName("清時");
    // A city of force B, so that pointing at it puts the renamed ruler into the panel. The
    // assertion makes sure that the small world still has it there.
    const int cityOfB = 3;
    ASSERT_EQ(GetCity(cityOfB)->GetForceIndex(), fixture::kForceB);
    std::vector<PickItem> items;
    for (int f = 0; f < kForceCount; ++f) {
        // Every force can be picked and the player's starts as the chosen one.
        items.push_back(PickItem{GetForce(f), 1, f == fixture::kPlayerForce ? 1 : 0});
    }
    auto overlap = [](const Rect& a, const Rect& b) {
        return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
    };
    // The leftmost inked column of a part, -1 for none.
    auto leftInk = [](const CParamView2* row, int part) {
        const CQorvuSurface* s = row->m_partSurface[part];
        int left = -1;
        // A part without a surface is treated as one without ink: the loop does not run and -1
        // comes back.
        for (int y = 0; s != nullptr && y < s->Height(); ++y) {
            for (int x = 0; x < s->Width(); ++x) {
                if ((s->Pixels()[y * s->Pitch() + x] >> 24) != 0 && (left < 0 || x < left)) {
                    left = x;
                }
            }
        }
        return left;
    };
    // The counterpart for the rightmost column. The two together give the width of the letters
    // themselves, wherever they stand in the part.
    auto rightInk = [](const CParamView2* row, int part) {
        const CQorvuSurface* s = row->m_partSurface[part];
        int right = -1;
        for (int y = 0; s != nullptr && y < s->Height(); ++y) {
            for (int x = 0; x < s->Width(); ++x) {
                if ((s->Pixels()[y * s->Pitch() + x] >> 24) != 0) {
                    right = std::max(right, x);
                }
            }
        }
        return right;
    };
    s_script = [&](CMiddleMapDialog* dialog) {
        ASSERT_NE(dialog->GetLegendLabel(), nullptr) << "外交凡例";
        RegionMapLegend legend;
        ASSERT_EQ(BuildRegionMapLegend(kRegionMapDiplomacy, &legend), 1);
        const Rect label = dialog->GetLegendLabel()->GetRect();
        // The legend's box is put together from the label's corner and the size that the legend is
        // built with, because the label alone is just a part of it.
        const Rect box{label.x, label.y, legend.width, legend.height};
        int wide = 0;
        // Rows 31 to 41 are eleven. Five of them are wider than 200 and the other six are the ones
        // narrowed to stay beside the legend.
        for (int r = 31; r <= 41; ++r) {
            ASSERT_NE(dialog->GetRow(r), nullptr) << r;
            const Rect at = dialog->GetRow(r)->GetRect();
            EXPECT_FALSE(overlap(at, box)) << "row " << r << " under the legend";
            wide += at.w > 200 ? 1 : 0;
        }
        EXPECT_EQ(wide, 5) << "勢力, 心証, 関係, 要請勢力 and 要請目標 clear of the legend";
        ASSERT_NE(dialog->GetHeading(), nullptr);
        EXPECT_FALSE(overlap(dialog->GetHeading()->GetRect(), box));

        ClickCity(dialog, 0); // the player's city: the relations are seen from his force
        HoverCity(dialog, cityOfB);
        const CParamView2* rulerRow = dialog->GetRow(31);
        // Characters are 20 pixels: three span under 60, four about 78 (a cut name lost its first).
        const int left = leftInk(rulerRow, CParamView2::kValue);
        ASSERT_GE(left, 0) << "the ruler's name is lettered";
        // Measures ink and not the part's width, so a name that lost its first character is caught
        // even though the row itself is wide enough.
        EXPECT_GT(rightInk(rulerRow, CParamView2::kValue) - left, 64) << "南岡清時 whole, not 岡清時";
        // "南岡清時軍の外交関係" is the heading when B's city is picked.
        ClickCity(dialog, cityOfB);
        const CParamView2* heading = dialog->GetHeading();
        const int right = rightInk(heading, CParamView2::kLabel);
        ASSERT_GT(right, 0) << "the heading is lettered";
        // The last column of the part has to stay empty: letters that reach it may have been cut
        // off there.
        EXPECT_LT(right, heading->m_partWidth[CParamView2::kLabel] - 1) << "ten characters whole";
        // Nine characters of 16 pixels are 144, so ink that goes this far can only come from a
        // heading longer than the five characters of a label column.
        EXPECT_GE(right, 9 * 16) << "ten characters, not the label column's five";
        dialog->EndCancel();
    };
    ShowDiplomacyOnRegionMap(ovgl::GetRootAllocator(), items.data(), nullptr);
    // As the checks are all inside the script, this is what shows that the map opened and the
    // script was run.
    EXPECT_NE(s_driven, nullptr);
    ResetGlyphFontState();
}
