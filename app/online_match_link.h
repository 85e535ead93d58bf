#pragma once

// Fills the user match's battle hooks of the online mode (app/install_hooks.cpp calls it).
void InstallOnlineMatchLink();
