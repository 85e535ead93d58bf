#include "platform/paths.h"

#include <cstdio>
#include <cstring>

#include "host/user_dirs.h"
#include "platform/err_log_file.h"
#include "platform/text_format.h"

namespace {

constexpr size_t kPathSize = 1024;

// Whether the text ends in a backslash that is a character of its own (not a trail byte).
bool EndsWithBackslash(const char* s)
{
    bool last = false;
    for (size_t i = 0; s[i] != '\0'; ++i) {
        if (IsSjisLeadByte(static_cast<unsigned char>(s[i])) && s[i + 1] != '\0') {
            last = false;
            ++i;
        } else {
            last = s[i] == '\\';
        }
    }
    return last;
}

bool Append(char* buffer, const char* piece)
{
    size_t used = std::strlen(buffer), n = std::strlen(piece);
    if (used + n + 1 > kPathSize) {
        return false;
    }
    std::memcpy(buffer + used, piece, n + 1);
    return true;
}

// documents + "\" (when missing); false when there is no documents folder.
bool Documents(char* buffer)
{
    buffer[0] = '\0';
    if (!host::GetDocumentsFolder(buffer, kPathSize - 1)) {
        buffer[0] = '\0';
        return false;
    }
    return EndsWithBackslash(buffer) || Append(buffer, "\\");
}

// A path that does not fit is no path: "" rather than a cut one.
const char* Build(char* buffer, const char* const* pieces, const char* name)
{
    if (!Documents(buffer)) {
        return buffer;
    }
    for (const char* const* p = pieces; *p != nullptr; ++p) {
        if (!Append(buffer, *p)) {
            buffer[0] = '\0';
            return buffer;
        }
    }
    if (name != nullptr && !Append(buffer, name)) {
        buffer[0] = '\0';
    }
    return buffer;
}

// The folders below the user folder. Each builder fills a buffer of its own, so its path stays until the same
// builder runs again.
enum UserFolder : int {
    kUserFolderRoot,
    kUserFolderSaveData,
    kUserFolderEdit,
    kUserFolderParts,
    kUserFolderEvent,
    kUserFolderExchange,
    kUserFolderScenario,
    kUserFolderLog,
    kUserFolderCount,
};

struct UserFolderEntry {
    const char* name; // nullptr: the user folder itself
    bool madeAtStart;
};

constexpr UserFolderEntry kUserFolders[kUserFolderCount] = {
    {nullptr, false}, {"SAVEDATA", true}, {"EDIT", true},      {"PARTS", true},
    {"EVENT", true},  {"EXCHANGE", true}, {"SCENARIO", false}, {"LOG", false},
};

char s_userFolderPaths[kUserFolderCount][kPathSize];

const char* BuildUser(UserFolder folder, const char* name)
{
    const char* sub = kUserFolders[folder].name;
    const char* pieces[] = {"VarnikOstrel\\", "Qorvu", "\\", sub, "\\", nullptr};
    if (sub == nullptr) {
        pieces[3] = nullptr;
    }
    return Build(s_userFolderPaths[folder], pieces, name);
}

const char* BuildModule(char* buffer, const char* folder, const char* name)
{
    buffer[0] = '\0';
    char module[kPathSize];
    if (!host::GetModuleFileName(module, sizeof(module))) {
        return buffer;
    }
    // Keep the folder with its backslash; the file name is written over.
    size_t cut = 0;
    for (size_t i = 0; module[i] != '\0'; ++i) {
        if (IsSjisLeadByte(static_cast<unsigned char>(module[i])) && module[i + 1] != '\0') {
            ++i;
        } else if (module[i] == '\\') {
            cut = i + 1;
        }
    }
    module[cut] = '\0';
    if (!Append(buffer, module) || (folder != nullptr && (!Append(buffer, folder) || !Append(buffer, "\\"))) ||
        (name != nullptr && !Append(buffer, name))) {
        buffer[0] = '\0';
    }
    return buffer;
}

} // namespace

const char* MakeUserFolderPath(const char* name)
{
    return BuildUser(kUserFolderRoot, name);
}

const char* MakeSaveDataPath(const char* name)
{
    return BuildUser(kUserFolderSaveData, name);
}

const char* MakeEditPath(const char* name)
{
    return BuildUser(kUserFolderEdit, name);
}

const char* MakeExchangePath(const char* name)
{
    return BuildUser(kUserFolderExchange, name);
}

const char* MakePartsPath(const char* name)
{
    return BuildUser(kUserFolderParts, name);
}

const char* MakeEventPath(const char* name)
{
    return BuildUser(kUserFolderEvent, name);
}

const char* MakeScenarioPath(const char* name)
{
    return BuildUser(kUserFolderScenario, name);
}

const char* MakeLogPath(const char* name)
{
    return BuildUser(kUserFolderLog, name);
}

const char* MakePreviousInstallmentPath(const char* name)
{
    static char s_buffer[kPathSize];
    const char* pieces[] = {"OSTREL\\Pelun\\TPrsn", "\\", nullptr};
    return Build(s_buffer, pieces, name);
}

const char* MakeModulePath(const char* name)
{
    static char s_buffer[kPathSize];
    return BuildModule(s_buffer, nullptr, name);
}

const char* MakeDataFolderPath(const char* name)
{
    static char s_buffer[kPathSize];
    return BuildModule(s_buffer, "DATA", name);
}

int CreateUserFolders()
{
    char path[kPathSize];
    if (!host::GetDocumentsFolder(path, sizeof(path) - 1)) {
        char line[64];
        std::snprintf(line, sizeof(line), "SHGetSpecialFolderLocation err[%x]\n", 0x80004005u);
        LogLine(line);
        return 0;
    }
    // A fresh account may have no documents folder yet; the saves need one.
    if (!host::PathIsDirectory(path)) {
        host::CreateDirectoryPath(path);
    }
    if (!EndsWithBackslash(path)) {
        Append(path, "\\");
    }
    Append(path, "VarnikOstrel");
    if (!host::PathIsDirectory(path)) {
        host::CreateDirectoryPath(path);
    }
    Append(path, "\\");
    Append(path, "Qorvu");
    if (!host::PathIsDirectory(path)) {
        host::CreateDirectoryPath(path);
    }
    Append(path, "\\");
    for (const UserFolderEntry& folder : kUserFolders) {
        if (!folder.madeAtStart) {
            continue;
        }
        char sub[kPathSize];
        std::memcpy(sub, path, std::strlen(path) + 1);
        if (Append(sub, folder.name) && !host::PathIsDirectory(sub)) {
            host::CreateDirectoryPath(sub); // a failure shows later, when a file cannot be opened
        }
    }
    return 1;
}

void GetFileNameOfPath(const char* path, char* out)
{
    // Name and extension: what follows the last separator or drive colon, each part kept to 255 bytes.
    size_t start = 0, dot = size_t(-1);
    for (size_t i = 0; path[i] != '\0'; ++i) {
        unsigned char b = static_cast<unsigned char>(path[i]);
        if (IsSjisLeadByte(b) && path[i + 1] != '\0') {
            ++i;
        } else if (b == '\\' || b == '/' || b == ':') {
            start = i + 1;
            dot = size_t(-1);
        } else if (b == '.') {
            dot = i;
        }
    }
    size_t end = std::strlen(path);
    size_t nameEnd = dot != size_t(-1) ? dot : end;
    size_t nameLen = nameEnd - start < 255 ? nameEnd - start : 255;
    size_t extLen = end - nameEnd < 255 ? end - nameEnd : 255;
    std::memcpy(out, path + start, nameLen);
    std::memcpy(out + nameLen, path + nameEnd, extLen);
    out[nameLen + extLen] = '\0';
}
