#pragma once

#include <vector>

#include "game/tests/game_fixture.h"
#include "info/pick_state.h"
#include "world/tests/scripted_player_port.h"

class CQorvuDisplayManager;
struct ListColumnPage;

// Three small officer tabs the list mechanics tests click through: 基本 (0, 1, 28, 15-18, 27), 能力
// (0, 19-23, 26, 10, 12) and 戦法 (0, 24, 25); their layout stays put whatever the real pages show.
const ListColumnPage* GetTestPersonPages();

// The default data's scenario 0 loaded into the world, and its listed officers (valid, status 2 to
// 4, ids below 1300) as list items in id order. With a display: the headless host's 1280 x 800
// main window (or one of the given size) and its display manager.
class InfoDataTest : public GameTest {
protected:
    void SetUp() override;
    void TearDown() override;
    void MakeDisplay(int width = 1280, int height = 800);
    static void ClickAt(int x, int y, uint32_t at, bool right = false);

    std::vector<PickItem> m_items;
    CQorvuDisplayManager* m_display = nullptr;
    // The lists read who was met; everyone is, unless a test says otherwise.
    CScriptedProgressPort m_progress;
};
