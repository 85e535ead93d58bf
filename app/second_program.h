#pragma once

#include <string>
#include <thread>
#include <vector>

// This program run again as the other side of a two-program check: its documents, runtime and
// config folders under folder, with the check's own "NAME=value" entries on top. It runs on a
// thread of its own while the caller plays its side.
class CSecondProgram {
public:
    CSecondProgram(const std::string& folder, std::vector<std::string> environment);
    ~CSecondProgram();
    CSecondProgram(const CSecondProgram&) = delete;
    CSecondProgram& operator=(const CSecondProgram&) = delete;

    // Waits for it to end: true when it ended with 0; otherwise its error output is printed.
    bool Wait();

private:
    std::vector<std::string> m_environment;
    std::thread m_thread;
    int m_exit = -2;
    std::string m_errors;
};
