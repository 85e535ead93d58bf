/*
 * Builds the shared state for the list and menu tests and takes it down again. Setup clears the
 * process-wide selection, list page, window and modal loop state, puts the data files in place,
 * then loads them and collects the officers. A display is opened only when a test asks for one,
 * and mouse input is queued ahead for a later loop to consume.
 */
#include "info/tests/info_fixture.h"

#include <filesystem>

#include "game/game.h"
#include "game/lnk_file.h"
#include "host/display.h"
#include "host/events.h"
#include "host/headless/headless.h"
#include "host/process.h"
#include "host/window.h"
#include "info/info_window.h"
#include "info/list_column.h"
#include "info/list_source.h"
#include "info/person_marks.h"
#include "info/pick_state.h"
#include "platform/display_checks.h"
#include "platform/main_window.h"
#include "platform/message_pump.h"
#include "platform/shell_display.h"
#include "ui/tests/display_fixture.h"
#include "ui/tests/scripted_ui_port.h"
#include "ui/view/display_manager.h"
#include "ui/view/modal_loop.h"
#include "world/person.h"

namespace fs = std::filesystem;

void InfoDataTest::SetUp()
{
    GameTest::SetUp();
    InitSelectionContext();
    SetLastListPage(0);
    ResetInfoWindowStates();
    ResetModalLoops();
    InstallScriptedUiPort();
    // The data folder sits beside the executable's own folder: a program at out/bin/tests reads
    // out/data.
    const fs::path data = fs::path(host::ExecutablePath()).parent_path().parent_path() / "data";
    for (const char* name : {"Scenario/Scenario0.dat", "AdjustParam/AdjustParam.dat"}) {
        const std::vector<uint8_t> bytes = ReadBytes(data / name);
        // A failed assertion here ends SetUp; GoogleTest then skips the test body but still runs
        // TearDown.
        ASSERT_FALSE(bytes.empty()) << name << ": the default data is built before the tests";
        WriteBytes(ModulePath(name), bytes);
    }
    InstallGameWorldHooks();
    m_progress.everyoneKnown = true;
    SetProgressPort(&m_progress);
    ASSERT_EQ(LoadAdjustParamFile(), 1);
    ASSERT_EQ(LoadScenarioIntoWorld(0), 1);
    for (int id = 0; id < 1300; ++id) {
        CPerson* p = GetPerson(id);
        if (p != nullptr && p->IsValid() && p->GetStatus() >= 2 && p->GetStatus() <= 4) {
            m_items.push_back(PickItem{p, 1, 0});
        }
    }
    ASSERT_GE(m_items.size(), 20u);
}

void InfoDataTest::MakeDisplay(int width, int height)
{
    m_display = OpenHeadlessDisplay(HeadlessScreen::Fitted(width, height, 16));
    ASSERT_NE(m_display, nullptr);
}

void InfoDataTest::TearDown()
{
    InstallScriptedUiPort();
    ResetModalLoops();
    InitSelectionContext();
    SetLastListPage(0);
    ResetInfoWindowStates();
    // Null when the test never called MakeDisplay or setup stopped early.
    if (m_display != nullptr) {
        CloseHeadlessDisplay();
    }
    GameTest::TearDown();
}

void InfoDataTest::ClickAt(int x, int y, uint32_t at, bool right)
{
    // The stamps keep the three events in order: at 100 gives the move at 100, press at 102 and
    // release at 104. The release carries no button mask because the button is up by then.
    host::headless::PushMouse(WM_MOUSEMOVE, x, y, 0, at);
    host::headless::PushMouse(right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN, x, y, right ? MK_RBUTTON : MK_LBUTTON, at + 2);
    host::headless::PushMouse(right ? WM_RBUTTONUP : WM_LBUTTONUP, x, y, 0, at + 4);
}

namespace {

// Each column array ends with -1.
constexpr int kTestBasicColumns[] = {0, 1, 28, 15, 16, 17, 18, 27, -1};
constexpr int kTestBaseColumns[] = {0, 19, 20, 21, 22, 23, 26, 10, 12, -1};
constexpr int kTestTacticsColumns[] = {0, 24, 25, -1};

// The entry with null columns ends the table.
const ListColumnPage kTestPages[] = {
    {kTestBasicColumns, "基本", GetPersonRowColour},
    {kTestBaseColumns, "能力", GetPersonRowColour},
    {kTestTacticsColumns, "戦法", GetPersonRowColour},
    {nullptr, "", nullptr},
};

} // namespace

const ListColumnPage* GetTestPersonPages()
{
    return kTestPages;
}
