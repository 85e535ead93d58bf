#pragma once

// Installs the world rules behind the record operations' hooks (status changes, transfers,
// command cancels, treaties, governors, hop tables, successors, district dissolving, recruit
// candidates, recollections) and the kinship test. Start-up and the tests call it once.
void InstallWorldRules();
