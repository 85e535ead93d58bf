#pragma once

#include "frontend/startup/startup_base_dialog.h"
#include "ovgl/system.h"
#include "ui/view/dialog.h"

// A start-up dialog on the root heap with its frame and parts made, as a page's tests look at it;
// the set-up it was given.
inline DialogSetup BuildStartupDialogParts(CStartupBaseDialog& dialog)
{
    DialogSetup setup;
    setup.allocator = ovgl::GetRootAllocator();
    dialog.Setup(setup);
    dialog.BuildFrame();
    dialog.CreateParts();
    return setup;
}
