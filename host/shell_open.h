#pragma once

// Opens an address or a file with the desktop's handler (xdg-open, or $QORVU_OPEN_COMMAND). The
// target is handed over as one argument, never through a shell. Shift-JIS in; a system path is
// given to the handler in its local form.
namespace host {

// > 32 when the handler was started (as the system's shell reports success), else 2.
int OpenWithDesktop(const char* target);

} // namespace host
