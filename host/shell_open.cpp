/*
 * Starts the desktop's handler on an address or a file and reports whether the process could be
 * launched, not whether the handler succeeded. The target is classified first, then turned into a
 * single argument by re-encoding or path mapping, then spawned. Under the headless backend it is
 * recorded, and a process runs only if a command is configured.
 */
#include "host/shell_open.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include <spawn.h>
#include <sys/wait.h>

#include "host/backend.h"
#include "host/encoding.h"
#include "host/file.h"

extern char** environ;

namespace host {
namespace {

bool IsAddress(const std::string& s)
{
    size_t colon = s.find("://");
    if (colon == std::string::npos || colon == 0) {
        return s.compare(0, 7, "mailto:") == 0;
    }
    for (size_t i = 0; i < colon; ++i) {
        char c = s[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' || c == '-' ||
              c == '.')) {
            return false;
        }
    }
    return true;
}

} // namespace

int OpenWithDesktop(const char* target)
{
    constexpr int kFailed = 2, kStarted = 42;
    if (target == nullptr || target[0] == '\0') {
        return kFailed;
    }
    std::string arg;
    if (IsAddress(target)) {
        arg = detail::SjisToUtf8(target);
    } else {
        char local[4096];
        if (!MapToLocalPath(target, local, sizeof(local))) {
            return kFailed;
        }
        arg = local;
    }
    // A leading '-' would be read as an option by the handler.
    if (!arg.empty() && arg[0] == '-') {
        arg = "./" + arg;
    }
    const char* command = std::getenv("QORVU_OPEN_COMMAND");
    if (detail::GetBackend().IsHeadless()) {
        headless::RecordOpenedTarget(arg);
        if (command == nullptr || command[0] == '\0') {
            return kStarted;
        }
    }
    std::string program = command != nullptr && command[0] != '\0' ? command : "xdg-open";
    char* argv[] = {program.data(), arg.data(), nullptr};
    pid_t pid = 0;
    // argv points into program and arg, which must live until this call returns. A failure arrives
    // as the return value, and then there is no child to reap.
    if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) {
        return kFailed;
    }
    // Reaped in the background so no zombie is left behind.
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    return kStarted;
}

} // namespace host
