#pragma once

// The ports of the framework (ui/), the shell (platform/) and the event scenes (event/),
// implemented for the running game in app/ui_ports.cpp.
// The wiring installs them before anything can ask.
void InstallUiPorts();
