// The command dialogs' picks through the selection engine as the game wires them: a dialog's own
// pick offers the map from the list and remembers the view the player left it in.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "app/install_hooks.h"
#include "info/pick_state.h"
#include "info/selection_flow.h"
#include "info/tests/clicking_lists.h"
#include "info/tests/scripted_selection_presenter.h"
#include "ovgl/memory_allocator.h"
#include "ovgl/system.h"
#include "strategy/commands/command_picks.h"
#include "ui/tests/display_fixture.h"
#include "world/city.h"
#include "world/person.h"
#include "world/tests/world_fixture.h"

namespace {

class CommandPickHooksTest : public DisplayTest {
protected:
    void SetUp() override
    {
        DisplayTest::SetUp();
        MakeDisplay(1280, 720);
        BuildSmallWorld();
        InstallAllHooks();
        // The game's own list window, clicked; the region map answered.
        InstallClickingLists();
    }
    void TearDown() override
    {
        ResetScriptedSelection();
        DisplayTest::TearDown();
    }
    static std::vector<int> Modes()
    {
        std::vector<int> modes;
        for (const ShownPick& shown : GetClickingLists().shown) {
            modes.push_back(shown.mode);
        }
        return modes;
    }
    static std::vector<int> MapOffered()
    {
        std::vector<int> offered;
        for (const ShownPick& shown : GetClickingLists().shown) {
            if (shown.mode == kPickModeList) {
                offered.push_back(shown.mapOffered ? 1 : 0);
            }
        }
        return offered;
    }
};

TEST_F(CommandPickHooksTest, ADialogsOwnPickReopensWhereThePlayerLeftItAndOffersTheMapFromTheList)
{
    const int32_t cities[2] = {3, 4};
    int32_t selected[2] = {};
    CommandPickView view;
    ClickingLists& lists = GetClickingLists();
    // On the map first; the player turns to the list and confirms there.
    lists.answers = {TurnView(), Mark({GetCity(3)})};
    EXPECT_EQ(PickCityOrNoneIn(nullptr, view, cities, selected, 2), 0);
    EXPECT_EQ(view.startMode, kCommandPickOnList);
    // Reopened on the list, which offers the map (its button clicked); he confirms on the map.
    lists.answers = {TurnView(), Mark({GetCity(3)})};
    EXPECT_EQ(PickCityOrNoneIn(nullptr, view, cities, selected, 2), 0);
    EXPECT_EQ(view.startMode, kCommandPickOnMap);
    EXPECT_EQ(Modes(), (std::vector<int>{kPickModeMap, kPickModeList, kPickModeList, kPickModeMap}));
    EXPECT_EQ(MapOffered(), (std::vector<int>{1, 1}));

    // A plain pick that starts on the list offers no map, and no view is left for it.
    lists.shown.clear();
    lists.answers = {Mark({GetCity(3)})};
    EXPECT_EQ(PickCity(nullptr, kCommandPickOnList, cities, selected, 2), 0);
    EXPECT_EQ(MapOffered(), std::vector<int>{0});
}

// A pick of several officers lists them with check marks (the list then has its decide button);
// a pick of one does not.
TEST_F(CommandPickHooksTest, APickOfSeveralListsWithCheckMarks)
{
    const int32_t ids[3] = {0, 1, 2};
    const int32_t enabled[3] = {1, 1, 1};
    int32_t selected[3] = {};
    ClickingLists& lists = GetClickingLists();
    lists.answers = {Mark({GetPerson(0), GetPerson(2)}), Mark({GetPerson(1)})};
    EXPECT_EQ(PickPersons(nullptr, kPickModeList, ids, enabled, selected, 3, 3), 1);
    EXPECT_EQ(selected[0] + selected[1] * 2 + selected[2] * 4, 5) << "the two ticked";
    EXPECT_EQ(PickPersons(nullptr, kPickModeList, ids, enabled, selected, 3, 1), 1);
    EXPECT_EQ(selected[0] + selected[1] * 2 + selected[2] * 4, 2) << "the one clicked";
    ASSERT_EQ(lists.shown.size(), 2u);
    EXPECT_EQ(lists.shown[0].buttonMode, 1);
    EXPECT_EQ(lists.shown[1].buttonMode, 0);
}

} // namespace
