/*
 * Runs this executable again on a worker thread, which leaves the exit code and error text in
 * members that are read only after the join.
 */
#include "app/second_program.h"

#include <cstdio>
#include <filesystem>

#include "host/process.h"

CSecondProgram::CSecondProgram(const std::string& folder, std::vector<std::string> environment)
    : m_environment(std::move(environment))
{
    std::filesystem::create_directories(folder + "/VarnikOstrel/Qorvu/LOG"); // its log is written
    m_environment.push_back("QORVU_DOCUMENTS=" + folder);
    m_environment.push_back("XDG_RUNTIME_DIR=" + folder);
    m_environment.push_back("QORVU_CONFIG_DIR=" + folder + "/config");
    // Started last, since the thread reads m_environment through this and the entries must be
    // complete by then.
    m_thread = std::thread([this] {
        const std::string self = host::ExecutablePath();
        const char* argv[] = {self.c_str(), nullptr};
        std::vector<const char*> env;
        for (const std::string& entry : m_environment) {
            // Borrowed pointers: m_environment must stay unchanged until the thread ends.
            env.push_back(entry.c_str());
        }
        env.push_back(nullptr);
        m_exit = host::RunProcess(argv, env.data(), &m_errors);
    });
}

CSecondProgram::~CSecondProgram()
{
    // Destroying a std::thread that is still joinable would call std::terminate.
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

bool CSecondProgram::Wait()
{
    // A repeated call skips the join and reports the same result.
    if (m_thread.joinable()) {
        m_thread.join();
    }
    if (m_exit != 0) {
        std::printf("%s\n", m_errors.c_str());
    }
    return m_exit == 0;
}
