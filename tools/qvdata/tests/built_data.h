#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

// The build's own default data set (the data target, built before these tests): the tests that
// only read a built set read this one instead of building one of their own, which takes gigabytes.
inline std::filesystem::path BuiltDataFolder()
{
    const char* build = std::getenv("QORVU_BUILD_DIR");
    return build != nullptr && build[0] != '\0' ? std::filesystem::path(build) / "data"
                                                : std::filesystem::path(QV_DATA_DIR);
}

// Empty when the built set is there, else what to do about it.
inline std::string MissingBuiltData()
{
    const std::filesystem::path folder = BuiltDataFolder();
    if (std::filesystem::exists(folder / "resfiles_00.bin")) {
        return std::string();
    }
    return "no default data set in " + folder.string() + ": build it first (cmake --build build --target data)";
}
