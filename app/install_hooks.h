#pragma once

// Every folder's hooks, filled in app/install_hooks.cpp and nowhere else. The wiring calls
// InstallAllHooks before the engine starts; two wait for the memory they hand out:
// InstallSystemHooks once the system object exists, InstallArenaHooks once the arenas do.
// host/ and ovgl/ install nothing today.
void InstallAllHooks();
void InstallSystemHooks();
void InstallArenaHooks();
