#include "host/file_rename.h"

#include <cerrno>
#include <cstdio>
#include <string>

#include <fcntl.h>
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

// Data and name on the disk before we report success: after power loss the old file or the new
// one is there, never neither.
bool SyncLocal(const std::string& local, int flags)
{
    const int fd = open(local.c_str(), flags | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool ok = fsync(fd) == 0;
    close(fd);
    return ok;
}

std::string FolderOf(const std::string& local)
{
    const size_t slash = local.rfind('/');
    return slash == std::string::npos ? std::string(".") : (slash == 0 ? std::string("/") : local.substr(0, slash));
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
    if (!SyncLocal(localFrom, O_RDONLY)) {
        SetLastError(ErrorFromErrno(errno));
        if (created) {
            DeleteFile(to);
        }
        return false;
    }
    if (std::rename(localFrom.c_str(), localTo.c_str()) != 0) {
        SetLastError(ErrorFromErrno(errno));
        if (created) {
            DeleteFile(to);
        }
        return false;
    }
    SyncLocal(FolderOf(localTo), O_RDONLY | O_DIRECTORY); // some file systems cannot: the rename stands
    return true;
}

} // namespace host
