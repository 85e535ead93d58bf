#include "frontend/startup/startup_flow.h"

#include "frontend/startup/start_menu_dialog.h"
#include "frontend/startup/title_dialog.h"
#include "game/game_flow.h"
#include "game/main_screen_control.h"
#include "ovgl/memory_allocator.h"
#include "ovgl/system.h"

void PlayOpeningTitle()
{
    // The title returns 0 only when its loop ended another way; a closing window ends the program.
    while (RunTitleScreen(ovgl::GetRootAllocator()) == 0) {
        if (IsWindowClosing()) {
            return;
        }
    }
}

int RunStartMenuForFlow(int* scenario, int* force)
{
    if (GetStartMenuSteps().chooseScenario == nullptr) {
        ResetStartMenuSteps();
    }
    const int result = RunStartMenuDialog(ovgl::GetRootAllocator(), scenario, force);
    // Nothing chosen because the window closes: quit rather than show the menu again.
    if (result == 8 && IsWindowClosing()) {
        return kStartQuit;
    }
    return result;
}
