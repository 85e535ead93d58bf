#pragma once

#include <filesystem>
#include <random>
#include <sstream>
#include <string>

// A temporary folder name no other test run shares (test programs of several builds may run at
// the same time on one machine).
inline std::filesystem::path MakeTempFolderName(const std::string& stem)
{
    std::random_device device;
    std::ostringstream name;
    name << stem << "_" << std::hex << device() << device();
    return std::filesystem::temp_directory_path() / name.str();
}
