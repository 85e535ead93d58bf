#pragma once

// The program's file-level objects are set up before the entry, in one fixed order, each with its
// exit registered at the same time; the exits run in reverse order on a normal runtime exit only.
// Objects that exist are constant-initialised (usable before anything runs); the table in
// static_init.cpp runs the steps and registers the exits. A subsystem that adds a file-level
// object with set-up or exit work puts its function into its numbered step there.

// Steps run so far (40 when all have run).
int GetStaticInitStepsRun();
