/*
 * Lets one process at a time hold a named lock, and lets a later copy ask the holder to come
 * forward. AcquireInstanceLock takes an flock on a file in the runtime folder, then one on the
 * documents folder, and opens a socket beside the lock file; what it got is kept in s_held.
 * RaiseInstanceHolder, in another process, works out the same socket path and sends a short
 * request. PollInstanceRequests reads it in the holder and must be called regularly, as no thread
 * waits on the socket.
 */
#include "host/instance_lock.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include "host/backend.h"
#include "host/file.h"
#include "host/user_dirs.h"
#include "host/window.h"

namespace host {
namespace {

constexpr char kRaiseRequest[] = "raise\n";

// A descriptor of -1 means that part was not obtained; only lockFd is open in every entry of
// s_held.
struct HeldLock {
    int lockFd = -1;
    int documentsFd = -1;
    int listenFd = -1;
    std::string socketPath;
};

// Keyed by the name as the caller gave it, not by SafeName, because RaiseOwnWindow looks a window
// up by it.
std::map<std::string, HeldLock> s_held;

// Lock names become file names: anything but letters, digits, '_' and '-' is replaced.
std::string SafeName(const char* name)
{
    std::string s;
    for (const char* p = name; *p != '\0'; ++p) {
        char c = *p;
        bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
        s.push_back(ok ? c : '_');
    }
    return s.empty() ? std::string("lock") : s;
}

// $XDG_RUNTIME_DIR, else a private folder in /tmp that belongs to us and no one else.
bool RuntimeDir(std::string* out)
{
    const char* xdg = std::getenv("XDG_RUNTIME_DIR");
    struct stat st;
    if (xdg != nullptr && xdg[0] == '/' && stat(xdg, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid()) {
        *out = xdg;
        return true;
    }
    std::string dir = "/tmp/qorvu-" + std::to_string(getuid());
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
        return false;
    }
    // lstat looks at a link itself instead of following it. Any group or other bit refuses the
    // folder: 0750 & 077 leaves 050.
    if (lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid() || (st.st_mode & 077) != 0) {
        return false; // someone else's, a link, or open to others: not ours to trust
    }
    *out = dir;
    return true;
}

bool SocketAddress(const std::string& path, sockaddr_un* addr)
{
    std::memset(addr, 0, sizeof(*addr));
    addr->sun_family = AF_UNIX;
    if (path.size() >= sizeof(addr->sun_path)) {
        return false;
    }
    std::memcpy(addr->sun_path, path.c_str(), path.size() + 1);
    return true;
}

void RaiseOwnWindow(const std::string& name)
{
    Window* target = FindWindow(name.c_str());
    if (target == nullptr) {
        target = detail::FirstLiveWindow();
    }
    if (target == nullptr) {
        return;
    }
    if (IsIconic(target)) {
        ShowWindow(target, SW_RESTORE);
    }
    SetForegroundWindow(GetLastActivePopup(target));
}

} // namespace

InstanceLockResult AcquireInstanceLock(const char* name)
{
    if (name == nullptr) {
        return InstanceLockResult::kUnavailable;
    }
    // Asking again must not reach flock: a second open of the same file counts as a separate
    // holder, and the process would find itself locked out.
    if (s_held.count(name) != 0) {
        return InstanceLockResult::kAcquired;
    }
    std::string dir;
    if (!RuntimeDir(&dir)) {
        return InstanceLockResult::kUnavailable;
    }
    std::string base = dir + "/" + SafeName(name);
    // O_CLOEXEC keeps the lock from passing to programs this process starts; O_NOFOLLOW makes the
    // open fail on a link.
    int fd = open((base + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        return InstanceLockResult::kUnavailable;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        int err = errno;
        close(fd);
        return err == EWOULDBLOCK ? InstanceLockResult::kHeldByOther : InstanceLockResult::kUnavailable;
    }
    HeldLock held;
    held.lockFd = fd;
    // Two copies with different runtime folders would still share the save folder: the documents
    // folder the game writes is locked as well. Not there yet: it is made later, unguarded.
    char documents[1024];
    char local[4096];
    if (GetDocumentsFolder(documents, sizeof documents) && MapToLocalPath(documents, local, sizeof local)) {
        const int dir = open(local, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0 && flock(dir, LOCK_EX | LOCK_NB) != 0) {
            const int err = errno;
            close(dir);
            close(fd);
            return err == EWOULDBLOCK ? InstanceLockResult::kHeldByOther : InstanceLockResult::kUnavailable;
        }
        held.documentsFd = dir;
    }
    // The socket on which a second copy asks us to come to the front. We hold the lock, so a
    // socket file left by a copy that died is stale and can go.
    held.socketPath = base + ".sock";
    sockaddr_un addr;
    if (SocketAddress(held.socketPath, &addr)) {
        unlink(held.socketPath.c_str());
        int s = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (s >= 0) {
            // With this mask bind makes the socket file with mode 0600. The mask belongs to the
            // whole process, so it is put back at once.
            mode_t old = umask(0177);
            bool bound = bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0;
            umask(old);
            if (bound && listen(s, 4) == 0) {
                held.listenFd = s;
            } else {
                close(s);
            }
        }
    }
    // Reached even without a listening socket: the lock counts, but no request can be received.
    s_held[name] = held;
    return InstanceLockResult::kAcquired;
}

// Tries for about a second, 20 times with 50 ms between. True means the request was handed to the
// socket, not that a window has been raised.
bool RaiseInstanceHolder(const char* name)
{
    std::string dir;
    if (name == nullptr || !RuntimeDir(&dir)) {
        return false;
    }
    sockaddr_un addr;
    if (!SocketAddress(dir + "/" + SafeName(name) + ".sock", &addr)) {
        return false;
    }
    // The holder may have taken the lock a moment ago and not be listening yet.
    for (int attempt = 0; attempt < 20; ++attempt) {
        int s = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (s < 0) {
            return false;
        }
        if (connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0) {
            ssize_t n = send(s, kRaiseRequest, sizeof(kRaiseRequest) - 1, MSG_NOSIGNAL);
            close(s);
            return n == ssize_t(sizeof(kRaiseRequest) - 1);
        }
        close(s);
        timespec ts{0, 50000000L};
        nanosleep(&ts, nullptr);
    }
    return false;
}

void ReleaseInstanceLock(const char* name)
{
    auto it = s_held.find(name != nullptr ? name : "");
    if (it == s_held.end()) {
        return;
    }
    // The socket file goes while the lock is still held. Once the lock is free another copy may
    // bind its own socket at this path, and a late unlink would remove that one. The lock file
    // itself stays on disk.
    if (it->second.listenFd >= 0) {
        close(it->second.listenFd);
        unlink(it->second.socketPath.c_str());
    }
    if (it->second.documentsFd >= 0) {
        close(it->second.documentsFd);
    }
    close(it->second.lockFd);
    s_held.erase(it);
}

namespace detail {

void PollInstanceRequests()
{
    for (auto& [name, held] : s_held) {
        if (held.listenFd < 0) {
            continue;
        }
        for (;;) {
            // The listening socket does not block, so accept4 fails as soon as no caller is
            // waiting and ends the loop.
            int c = accept4(held.listenFd, nullptr, nullptr, SOCK_CLOEXEC);
            if (c < 0) {
                break;
            }
            ucred cred{};
            socklen_t len = sizeof(cred);
            bool sameUser = getsockopt(c, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == getuid();
            // An accepted socket does block on Linux; a caller that connects and sends nothing
            // holds up this loop for at most 200 ms.
            timeval tv{0, 200000};
            setsockopt(c, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof(tv));
            char buf[16] = {};
            // Room for 15 bytes lets a longer message show up as a length other than 6 and be
            // ignored.
            ssize_t n = recv(c, buf, sizeof(buf) - 1, 0);
            close(c);
            if (sameUser && n == ssize_t(sizeof(kRaiseRequest) - 1) &&
                std::memcmp(buf, kRaiseRequest, size_t(n)) == 0) {
                RaiseOwnWindow(name);
            }
        }
    }
}

} // namespace detail
} // namespace host
