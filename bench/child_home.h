#pragma once

// A private settings, documents and lock folder for a child run of the program (a first run,
// never another game's lock), and the environment that points the child at it.
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

struct ChildHome {
    std::filesystem::path home;
    std::vector<std::string> env;
    std::vector<const char*> envp; // null-ended, over env

    explicit ChildHome(const std::string& name) : home(std::filesystem::temp_directory_path() / name)
    {
        std::error_code ec;
        for (const char* sub : {"config", "documents", "runtime"}) {
            std::filesystem::create_directories(home / sub, ec);
        }
        env = {
            "QORVU_HOST=headless",
            "QORVU_CONFIG_DIR=" + (home / "config").string(),
            "XDG_CONFIG_HOME=" + (home / "config").string(),
            "QORVU_DOCUMENTS=" + (home / "documents").string(),
            "XDG_RUNTIME_DIR=" + (home / "runtime").string(),
        };
        for (const std::string& e : env) {
            envp.push_back(e.c_str());
        }
        envp.push_back(nullptr);
    }
    ChildHome(const ChildHome&) = delete;
    ChildHome& operator=(const ChildHome&) = delete;
};
