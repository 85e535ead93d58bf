#pragma once

#include <cstddef>

// The user's folders and the program's own path, in the system's form: Shift-JIS, "C:\" as the
// root of the local tree, backslashes. Folder functions take the same form (slashes too).
namespace host {

// The documents folder without a trailing separator: $QORVU_DOCUMENTS, else XDG_DOCUMENTS_DIR
// (environment, then ~/.config/user-dirs.dirs), else ~/Documents. false when none can be named or
// the name has no Shift-JIS form.
bool GetDocumentsFolder(char* out, size_t size);
// The running program file; in a build tree with "data" beside the executable, as if it stood there.
bool GetModuleFileName(char* out, size_t size);
bool PathIsDirectory(const char* path);
// One folder; false when it cannot be made (an existing folder is a failure, as with the system).
bool CreateDirectoryPath(const char* path);

} // namespace host
