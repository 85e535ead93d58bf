#include "frontend/startup/startup_flow.h"

#include "frontend/startup/start_menu_dialog.h"
#include "frontend/startup/startup_base_dialog.h"
#include "frontend/startup/title_dialog.h"
#include "game/game_flow.h"
#include "game/main_screen_control.h"
#include "ovgl/memory_allocator.h"
#include "ovgl/system.h"

namespace {

// A page's modal loop ends on a quit without telling its caller; one step of the flow's own frame
// notes the quit it posts again, so the title or the menu is not shown once more.
bool QuitRequested()
{
    return IsWindowClosing() || FlowFrameStep() != 0;
}

} // namespace

int RunTitleOnce()
{
    const int result = RunTitleScreen(ovgl::GetGeneralArenaOrRoot());
    // A quit ends the opening as a click through would.
    return result == 0 && QuitRequested() ? 1 : result;
}

void PlayOpeningTitle()
{
    while (RunTitleScreen(ovgl::GetGeneralArenaOrRoot()) == 0) {
        if (QuitRequested()) {
            return;
        }
    }
}

int RunStartMenuForFlow(int* scenario, int* force)
{
    if (GetStartMenuSteps().chooseScenario == nullptr) {
        ResetStartMenuSteps();
    }
    const int result = RunStartMenuDialog(ovgl::GetGeneralArenaOrRoot(), scenario, force);
    // Nothing chosen because the program is to end: quit rather than show the menu again.
    if (result == 8 && QuitRequested()) {
        return kStartQuit;
    }
    return result;
}
