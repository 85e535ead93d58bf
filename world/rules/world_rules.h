#pragma once

// Installs the world rules behind the record operations' hooks (status changes, transfers,
// command cancels, treaties, governors, hop tables, successors, district dissolving, recruit
// candidates, recollections) and the kinship test; the other world hooks stay as they are.
// app/install_hooks.cpp and the tests call it once.
void InstallWorldRules();
