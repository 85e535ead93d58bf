/*
 * Gives selection tests a 1280x720 display, a freshly built small world, a cleared selection
 * context and a 1 MiB heap, and runs the selection flow as an officer list in one call.
 */
#pragma once

#include <cstdint>
#include <vector>

#include "host/headless/headless.h"
#include "info/pick_state.h"
#include "info/selection_flow.h"
#include "info/tests/clicking_lists.h"
#include "info/tests/scripted_selection_presenter.h"
#include "ovgl/memory_allocator.h"
#include "ui/tests/display_fixture.h"
#include "world/tests/world_fixture.h"

// The selection flow over the real list window of the small world's officers, clicked by the
// player.
class SelectionListTest : public DisplayTest {
protected:
    void SetUp() override
    {
        DisplayTest::SetUp();
        MakeDisplay(1280, 720);
        BuildSmallWorld();
        InitSelectionContext();
        ResetScriptedSelection();
        InstallClickingLists();
        m_block.assign(1u << 20, 0);
        m_heap.Initialize(m_block.data(), m_block.size(), 4, 4, 16);
    }
    void TearDown() override
    {
        // Drops an observer a test may have set, so none carries over to the next test.
        host::headless::SetPresentObserver(nullptr);
        InitSelectionContext();
        ResetScriptedSelection();
        DisplayTest::TearDown();
    }

    int32_t RunList(PickState& state, PickItem* items, uint32_t count, int32_t* extra = nullptr)
    {
        return RunSelectionFlow(nullptr, state, kPickModeList, kPickTypeOfficers, items, count, 1, 1, 0, nullptr, 0, 2,
                                &m_heap, &m_heap, -1, -1, extra, -1);
    }

    // Backing bytes of m_heap, declared before it so that they outlive it: members are destroyed
    // in reverse order.
    std::vector<uint8_t> m_block;
    ovgl::CMemoryAllocator m_heap;
};
