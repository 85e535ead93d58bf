#pragma once

namespace host {

// Renames from over to (an existing to is replaced at once, never left half written). Both are
// system paths as for OpenFile, in the same folder tree; from must exist. Sets the last error
// on failure.
bool RenameFile(const char* from, const char* to);

} // namespace host
