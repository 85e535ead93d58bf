// The command dialogs' picks through the selection engine as the game wires them: a dialog's own
// pick offers the map from the list and remembers the view the player left it in.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "app/install_hooks.h"
#include "info/pick_state.h"
#include "info/selection_flow.h"
#include "ovgl/memory_allocator.h"
#include "ovgl/system.h"
#include "strategy/commands/command_picks.h"
#include "strategy/tests/scripted_picks.h"
#include "world/tests/world_fixture.h"

namespace {

std::vector<int> s_shown;      // the presentations in the order shown: 0 list, 1 map
std::vector<int> s_mapOffered; // per list shown: whether it offered the map
std::vector<int> s_script;     // per presentation: the result it reports
std::vector<int> s_styles;     // per list shown: its list style

int32_t Next()
{
    const int code = s_script.empty() ? kPickResultConfirm : s_script.front();
    if (!s_script.empty()) {
        s_script.erase(s_script.begin());
    }
    SetPickResult(code);
    return 0;
}

int32_t ListStub(PickState&, int32_t, PickItem* items, uint32_t, int32_t, int32_t, int32_t listStyle, int32_t, int32_t,
                 uint32_t, const void*, CView*)
{
    s_shown.push_back(kPickModeList);
    s_styles.push_back(listStyle);
    s_mapOffered.push_back(IsMapPickAvailable());
    items[0].selected = 1;
    return Next();
}

int32_t MapStub(int32_t, PickItem* items, uint32_t, int32_t, int32_t, int32_t, uint32_t, ovgl::IMemoryAllocator*)
{
    s_shown.push_back(kPickModeMap);
    items[0].selected = 1;
    return Next();
}

class CommandPickHooksTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The selection takes its candidates' copies from the engine's allocator.
        alignas(16) static uint8_t s_systemBlock[4u << 20];
        if (ovgl::GetSystem() == nullptr) {
            ASSERT_NE(ovgl::CreateSystem(s_systemBlock, sizeof(s_systemBlock), &ovgl::kEngineSystemConfig), nullptr);
        }
        BuildSmallWorld();
        InstallAllHooks();
        GetSelectionPresenters().list = &ListStub;
        GetSelectionPresenters().map = &MapStub;
        s_shown.clear();
        s_mapOffered.clear();
        s_script.clear();
        s_styles.clear();
    }
    void TearDown() override
    {
        ResetSelectionPresenters();
        InstallScriptedPicks();
    }
};

TEST_F(CommandPickHooksTest, ADialogsOwnPickReopensWhereThePlayerLeftItAndOffersTheMapFromTheList)
{
    const int32_t cities[2] = {3, 4};
    int32_t selected[2] = {};
    CommandPickView view;
    // On the map first; the player turns to the list and confirms there.
    s_script = {kPickResultShowList, kPickResultConfirm};
    EXPECT_EQ(PickCityOrNoneIn(nullptr, view, cities, selected, 2), 0);
    EXPECT_EQ(view.startMode, kCommandPickOnList);
    // Reopened on the list, which offers the map; he turns back to the map and confirms there.
    s_script = {kPickResultShowMap, kPickResultConfirm};
    EXPECT_EQ(PickCityOrNoneIn(nullptr, view, cities, selected, 2), 0);
    EXPECT_EQ(view.startMode, kCommandPickOnMap);
    EXPECT_EQ(s_shown, (std::vector<int>{kPickModeMap, kPickModeList, kPickModeList, kPickModeMap}));
    EXPECT_EQ(s_mapOffered, (std::vector<int>{1, 1}));

    // A plain pick that starts on the list offers no map, and no view is left for it.
    s_mapOffered.clear();
    s_script = {kPickResultConfirm};
    EXPECT_EQ(PickCity(nullptr, kCommandPickOnList, cities, selected, 2), 0);
    EXPECT_EQ(s_mapOffered, std::vector<int>{0});
}

// A pick of several officers lists them with check marks (the list then has its decide button);
// a pick of one does not.
TEST_F(CommandPickHooksTest, APickOfSeveralListsWithCheckMarks)
{
    const int32_t ids[3] = {0, 1, 2};
    const int32_t enabled[3] = {1, 1, 1};
    int32_t selected[3] = {};
    EXPECT_EQ(PickPersons(nullptr, kPickModeList, ids, enabled, selected, 3, 3), 1);
    EXPECT_EQ(PickPersons(nullptr, kPickModeList, ids, enabled, selected, 3, 1), 1);
    EXPECT_EQ(s_styles, (std::vector<int>{1, 0}));
}

} // namespace
