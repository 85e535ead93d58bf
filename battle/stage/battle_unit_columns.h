#pragma once

// Sets the battle units' list table (info/battle_unit_columns.h) to the one over the running
// battle's units: app/ at start-up, tests that list units.
void InstallBattleUnitTable();
