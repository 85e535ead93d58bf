#include "host/file_rename.h"

#include <cerrno>
#include <cstdio>
#include <string>

#include <unistd.h>

#include "host/file.h"
#include "host/kernel.h"

namespace host {

namespace {

// The local name an open descriptor stands for: the file layer has already found every
// component without regard to case.
bool LocalNameOf(int file, std::string* out)
{
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", file);
    char target[4096];
    const ssize_t n = readlink(link, target, sizeof target - 1);
    if (n <= 0) {
        SetLastError(ErrorFromErrno(errno));
        return false;
    }
    out->assign(target, size_t(n));
    return true;
}

bool ResolveLocal(const char* path, int creation, std::string* out)
{
    const int file = OpenFile(path, kFileRead, creation);
    if (file == kInvalidFile) {
        return false;
    }
    const bool ok = LocalNameOf(file, out);
    CloseFile(file);
    return ok;
}

} // namespace

bool RenameFile(const char* from, const char* to)
{
    std::string localFrom;
    std::string localTo;
    if (!ResolveLocal(from, kOpenExisting, &localFrom)) {
        return false;
    }
    // A missing target is created empty first so that its name is mapped like every other;
    // rename then replaces it in one step.
    const bool created = GetPathKind(to) == 0;
    if (!ResolveLocal(to, created ? kOpenAlways : kOpenExisting, &localTo)) {
        return false;
    }
    if (std::rename(localFrom.c_str(), localTo.c_str()) != 0) {
        SetLastError(ErrorFromErrno(errno));
        if (created) {
            DeleteFile(to);
        }
        return false;
    }
    return true;
}

} // namespace host
