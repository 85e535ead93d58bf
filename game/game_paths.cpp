#include "game/game_paths.h"

#include "platform/paths.h"

namespace {

std::string s_saveFolder;
bool s_saveOverride = false;
std::string s_moduleFolder;
bool s_moduleOverride = false;

std::string Join(const std::string& folder, const char* name)
{
    if (folder.empty()) {
        return std::string();
    }
    const char last = folder.back();
    return folder + (last == '\\' || last == '/' ? "" : "\\") + name;
}

} // namespace

void SetSaveFolderOverride(const char* folder)
{
    s_saveOverride = folder != nullptr;
    s_saveFolder = folder != nullptr ? folder : "";
}

void SetModuleFolderOverride(const char* folder)
{
    s_moduleOverride = folder != nullptr;
    s_moduleFolder = folder != nullptr ? folder : "";
}

std::string MakeGameSavePath(const char* name)
{
    if (s_saveOverride) {
        return Join(s_saveFolder, name);
    }
    return MakeSaveDataPath(name);
}

std::string MakeGameModulePath(const char* name)
{
    if (s_moduleOverride) {
        return Join(s_moduleFolder, name);
    }
    return MakeModulePath(name);
}
