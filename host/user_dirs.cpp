/*
 * Works out folder and program paths in the local UTF-8 form and hands them out in the system's
 * form, through ToSystemPath and then Copy. The documents folder comes from environment variables
 * or the user-dirs.dirs file, the program path from /proc/self/exe. PathIsDirectory and
 * CreateDirectoryPath go the other way: MapToLocalPath turns the caller's path into a local one
 * before the file system is asked.
 */
#include "host/user_dirs.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "host/encoding.h"
#include "host/file.h"

namespace host {
namespace {

// All or nothing: a buffer too small for the text and its terminator is left untouched. A size of
// 10 takes at most 9 bytes of text.
bool Copy(const std::string& s, char* out, size_t size)
{
    if (out == nullptr || s.size() + 1 > size) {
        return false;
    }
    std::memcpy(out, s.c_str(), s.size() + 1);
    return true;
}

// "/home/a/Documents" -> "C:\home\a\Documents" in Shift-JIS.
bool ToSystemPath(const std::string& local, std::string* out)
{
    std::string sjis;
    if (!detail::Utf8ToSjis(local, &sjis)) {
        return false;
    }
    // Only the local separators become backslashes; Shift-JIS trail bytes never are '/'.
    out->assign("C:");
    for (char c : sjis) {
        out->push_back(c == '/' ? '\\' : c);
    }
    // An empty local path would leave a bare "C:", which does not name the root. The path "/"
    // already came out of the loop as "C:\".
    if (out->size() == 2) {
        out->push_back('\\');
    }
    return true;
}

// Unquotes the value of XDG_DOCUMENTS_DIR="$HOME/..." in user-dirs.dirs.
bool ReadUserDirsFile(const std::string& home, std::string* out)
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::string path =
        (config != nullptr && config[0] == '/' ? std::string(config) : home + "/.config") + "/user-dirs.dirs";
    FILE* f = std::fopen(path.c_str(), "r");
    if (f == nullptr) {
        return false;
    }
    char line[4096];
    bool found = false;
    while (std::fgets(line, sizeof(line), f) != nullptr) {
        std::string s = line;
        while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) {
            s.pop_back();
        }
        const std::string key = "XDG_DOCUMENTS_DIR=\"";
        // The length check keeps the key's own opening quote from passing as the closing one: a
        // line that is just the key also ends in '"', and the substr length below would then wrap
        // around.
        if (s.compare(0, key.size(), key) != 0 || s.size() < key.size() + 1 || s.back() != '"') {
            continue;
        }
        std::string v = s.substr(key.size(), s.size() - key.size() - 1);
        // With home "/home/a", "$HOME/Docs" becomes "/home/a/Docs".
        if (v.compare(0, 5, "$HOME") == 0) {
            v = home + v.substr(5);
        }
        // The loop reads on after a match, so the last usable line wins, as it would if a shell
        // ran the file.
        if (!v.empty() && v[0] == '/') {
            *out = v;
            found = true;
        }
    }
    std::fclose(f);
    return found;
}

} // namespace

bool GetDocumentsFolder(char* out, size_t size)
{
    std::string local;
    const char* override = std::getenv("QORVU_DOCUMENTS");
    const char* home = std::getenv("HOME");
    // A value that is not an absolute path counts as unset, and the next source is tried.
    if (override != nullptr && override[0] == '/') {
        local = override;
    } else if (const char* xdg = std::getenv("XDG_DOCUMENTS_DIR"); xdg != nullptr && xdg[0] == '/') {
        local = xdg;
    } else if (home != nullptr && home[0] == '/') {
        if (!ReadUserDirsFile(home, &local)) {
            local = std::string(home) + "/Documents";
        }
    } else {
        return false;
    }
    // "/home/a/" becomes "/home/a", but "/" keeps its one slash.
    while (local.size() > 1 && local.back() == '/') {
        local.pop_back();
    }
    std::string sys;
    return ToSystemPath(local, &sys) && Copy(sys, out, size);
}

bool GetModuleFileName(char* out, size_t size)
{
    char buf[4096];
    // readlink writes no terminator, so one byte is held back for it.
    ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
    if (n <= 0) {
        return false;
    }
    buf[n] = '\0';
    // A build tree keeps the program's files in "data" beside the executable: the program is then
    // taken to stand in that folder, so every program-folder path lands among its files.
    std::string local(buf);
    size_t slash = local.rfind('/');
    if (slash != std::string::npos) {
        std::string data = local.substr(0, slash) + "/data";
        struct stat st;
        if (stat(data.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
            // The substr keeps its leading slash: "/b/game" becomes "/b/data/game" when "/b/data"
            // is a folder.
            local = data + local.substr(slash);
        }
    }
    std::string sys;
    return ToSystemPath(local.c_str(), &sys) && Copy(sys, out, size);
}

bool PathIsDirectory(const char* path)
{
    char local[4096];
    struct stat st;
    return MapToLocalPath(path, local, sizeof(local)) && stat(local, &st) == 0 && S_ISDIR(st.st_mode);
}

bool CreateDirectoryPath(const char* path)
{
    char local[4096];
    if (!MapToLocalPath(path, local, sizeof(local))) {
        return false;
    }
    size_t n = std::strlen(local);
    // Trailing slashes go, but a lone "/" stays. Parents are not made, so mkdir fails when one is
    // missing.
    while (n > 1 && local[n - 1] == '/') {
        local[--n] = '\0';
    }
    return mkdir(local, 0755) == 0;
}

} // namespace host
