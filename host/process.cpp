/*
 * Runs child programs through posix_spawnp and ends this process. RunProcess does it all in one
 * call: it builds the environment, starts the program, drains its stderr and waits. StartProcess
 * returns the id at once, and WaitProcess or StopProcess later collects the child.
 */
#include "host/process.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "host/kernel.h"

extern char** environ;

namespace host {

void QuickExit(int code)
{
    // _exit does not flush stdio, so buffered output would be lost without these calls.
    std::fflush(stdout);
    std::fflush(stderr);
    _exit(code);
}

int RunProcess(const char* const* argv, const char* const* extraEnv, std::string* errOut)
{
    if (argv == nullptr || argv[0] == nullptr) {
        return -1;
    }
    std::vector<std::string> envStore;
    for (char** e = environ; *e != nullptr; ++e) {
        envStore.push_back(*e);
    }
    for (const char* const* x = extraEnv; x != nullptr && *x != nullptr; ++x) {
        std::string entry = *x;
        // An entry replaces the inherited one of that name. The "=" is part of the comparison, so
        // PATH=x does not remove PATHEXT=y.
        std::string name = entry.substr(0, entry.find('='));
        for (auto it = envStore.begin(); it != envStore.end();) {
            it = it->compare(0, name.size() + 1, name + "=") == 0 ? envStore.erase(it) : it + 1;
        }
        envStore.push_back(entry);
    }
    // Pointers are taken only when envStore is complete, since a growing vector moves its strings
    // and would leave them dangling.
    std::vector<char*> envp;
    for (std::string& s : envStore) {
        envp.push_back(s.data());
    }
    envp.push_back(nullptr);

    int pipeFds[2] = {-1, -1};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (errOut != nullptr) {
        // Close-on-exec keeps both pipe ends out of the child; the copy made by dup2 as descriptor
        // 2 stays open.
        if (pipe2(pipeFds, O_CLOEXEC) != 0) {
            posix_spawn_file_actions_destroy(&actions);
            return -1;
        }
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
    }
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, const_cast<char* const*>(argv), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (errOut != nullptr) {
        // Our write end must be closed before reading, or read would never see the end of the
        // stream.
        close(pipeFds[1]);
        errOut->clear();
        if (rc == 0) {
            char buf[4096];
            ssize_t n;
            // Drained before waitpid: a child that fills the pipe would block while we wait for it
            // to end. Reading stops when the last holder of the write end closes it.
            while ((n = read(pipeFds[0], buf, sizeof(buf))) > 0 || (n < 0 && errno == EINTR)) {
                if (n > 0) {
                    errOut->append(buf, size_t(n));
                }
            }
        }
        close(pipeFds[0]);
    }
    if (rc != 0) {
        return -1;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            return -1;
        }
    }
    // Only a normal exit has a code; death by a signal gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ExecutablePath()
{
    char buf[4096];
    // readlink adds no terminating zero, so the string is built from the returned length.
    ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
    if (n <= 0) {
        return {};
    }
    return std::string(buf, size_t(n));
}

int StartProcess(const char* const* argv)
{
    if (argv == nullptr || argv[0] == nullptr) {
        return -1;
    }
    pid_t pid = 0;
    if (const int rc = posix_spawnp(&pid, argv[0], nullptr, nullptr, const_cast<char* const*>(argv), environ);
        rc != 0) {
        // posix_spawnp returns its error instead of setting errno, so rc is what gets translated.
        SetLastError(ErrorFromErrno(rc));
        return -1;
    }
    return int(pid);
}

int WaitProcess(int processId)
{
    // waitpid reads 0 and negative ids as process groups or any child, so they are refused.
    if (processId <= 0) {
        return -1;
    }
    int status = 0;
    // This also reaps the child, so a second wait for the same id gives -1.
    while (waitpid(pid_t(processId), &status, 0) < 0) {
        if (errno != EINTR) {
            return -1;
        }
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void StopProcess(int processId)
{
    // Essential for kill: 0 would signal our own process group and -1 every process we may reach.
    if (processId <= 0) {
        return;
    }
    kill(pid_t(processId), SIGTERM);
    int status = 0;
    // Waits without a time limit until the program has ended, and leaves no zombie behind.
    while (waitpid(pid_t(processId), &status, 0) == -1 && errno == EINTR) {
    }
}

} // namespace host
