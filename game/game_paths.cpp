/*
 * Builds full paths in the save folder and the program folder. Each request tests that folder's
 * override and turns to the platform's builder when none is set, so either folder can be
 * redirected alone.
 */
#include "game/game_paths.h"

#include "platform/paths.h"

namespace {

// A folder the tests put in place of the user's or the program's.
struct FolderOverride {
    std::string folder;
    bool set = false;
};

FolderOverride s_saveFolder;
FolderOverride s_moduleFolder;

void SetOverride(FolderOverride& o, const char* folder)
{
    o.set = folder != nullptr;
    o.folder = folder != nullptr ? folder : "";
}

std::string Join(const std::string& folder, const char* name)
{
    // An override set to an empty string still counts as set: the path comes back empty, with no
    // fallback to the real folder.
    if (folder.empty()) {
        return std::string();
    }
    const char last = folder.back();
    return folder + (last == '\\' || last == '/' ? "" : "\\") + name;
}

} // namespace

void SetSaveFolderOverride(const char* folder)
{
    SetOverride(s_saveFolder, folder);
}

void SetModuleFolderOverride(const char* folder)
{
    SetOverride(s_moduleFolder, folder);
}

std::string MakeGameSavePath(const char* name)
{
    return s_saveFolder.set ? Join(s_saveFolder.folder, name) : MakeSaveDataPath(name);
}

std::string MakeGameModulePath(const char* name)
{
    return s_moduleFolder.set ? Join(s_moduleFolder.folder, name) : MakeModulePath(name);
}
