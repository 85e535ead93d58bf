#pragma once

// Sets the selection's force map and officer dictionary to the title's own (app/ at start-up,
// tests that walk the real screens).
void InstallSelectionScreens();
