#pragma once

// Installs the start-up steps and the shell's hooks for every subsystem built so far.
void WireEngine();
