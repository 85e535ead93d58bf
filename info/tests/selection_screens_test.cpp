// The selection's force map is the title's screen, reached through the selection screens: the run
// hands it the level's items and takes its confirmation; without the screens, or without the
// presenter of the list and the region map, the run is left.
#include "info/selection_screens.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/tests/game_fixture.h"
#include "info/pick_state.h"
#include "info/selection_flow.h"
#include "info/selection_presenter.h"
#include "info/tests/scripted_selection_presenter.h"
#include "info/tests/scripted_selection_screens.h"
#include "ovgl/system.h"
#include "world/force.h"

namespace {

class SelectionScreensTest : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        InitSelectionContext();
        ResetScriptedSelection();
        for (int f = 0; f < 4; ++f) {
            m_items.push_back(PickItem{GetForce(f), 1, 0});
        }
    }
    void TearDown() override
    {
        SetSelectionScreens(nullptr);
        ResetScriptedSelection();
        GameTest::TearDown();
    }
    int32_t RunForceMap() { return Run(kPickModeForceMap); }
    int32_t Run(int32_t mode)
    {
        PickState state;
        ResetPickState(state);
        return RunSelectionFlow(nullptr, state, mode, kPickTypeForces, m_items.data(), uint32_t(m_items.size()), 1, 1,
                                0, nullptr, 0, 2, ovgl::GetRootAllocator(), ovgl::GetRootAllocator(), -1, -1, nullptr,
                                0);
    }
    std::vector<PickItem> m_items;
};

TEST_F(SelectionScreensTest, TheForceMapsConfirmationIsTheRunsAnswer)
{
    CScriptedSelectionScreens screens;
    screens.forcePicks = {2};
    SetSelectionScreens(&screens);
    EXPECT_EQ(RunForceMap(), 2);
    EXPECT_EQ(screens.calls, std::vector<std::string>{"PickForceOnMap 4"});
    EXPECT_EQ(m_items[2].selected, 1);
    EXPECT_EQ(m_items[1].selected, 0);

    // Left on the map: the run is left.
    m_items[2].selected = 0;
    EXPECT_EQ(RunForceMap(), -1);
    EXPECT_EQ(screens.calls.size(), 2u);
}

TEST_F(SelectionScreensTest, WithoutTheScreensTheForceMapIsLeftAtOnce)
{
    EXPECT_EQ(RunForceMap(), -1);
    for (const PickItem& item : m_items) {
        EXPECT_EQ(item.selected, 0);
    }
}

// With no presenter installed the region map is left, and with no screen the list cannot be
// built (its lent backdrop slot given back): the run is left with nothing picked, never a call
// into nothing.
TEST_F(SelectionScreensTest, WithoutAPresenterTheListAndTheRegionMapAreLeftAtOnce)
{
    SetSelectionPresenter(nullptr);
    for (const int32_t mode : {kPickModeList, kPickModeMap}) {
        EXPECT_EQ(Run(mode), -1) << "mode " << mode;
        for (const PickItem& item : m_items) {
            EXPECT_EQ(item.selected, 0);
        }
    }
    EXPECT_EQ(GetSelectionPresenter().ShowDiplomacyMap(ovgl::GetRootAllocator(), m_items.data(), nullptr), -1);
}

} // namespace
