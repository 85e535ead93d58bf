#include "host/user_dirs.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "host/encoding.h"

namespace host {
namespace {

bool IsLead(unsigned char b)
{
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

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
        if (s.compare(0, key.size(), key) != 0 || s.size() < key.size() + 1 || s.back() != '"') {
            continue;
        }
        std::string v = s.substr(key.size(), s.size() - key.size() - 1);
        if (v.compare(0, 5, "$HOME") == 0) {
            v = home + v.substr(5);
        }
        if (!v.empty() && v[0] == '/') {
            *out = v;
            found = true;
        }
    }
    std::fclose(f);
    return found;
}

} // namespace

bool ToLocalPath(const char* systemPath, char* out, size_t size)
{
    if (systemPath == nullptr) {
        return false;
    }
    const char* p = systemPath;
    if (((p[0] | 0x20) == 'c') && p[1] == ':') {
        p += 2;
    }
    std::string mapped;
    for (size_t i = 0; p[i] != '\0'; ++i) {
        unsigned char b = static_cast<unsigned char>(p[i]);
        if (IsLead(b) && p[i + 1] != '\0') {
            mapped.push_back(p[i]);
            mapped.push_back(p[i + 1]);
            ++i;
        } else {
            mapped.push_back(b == '\\' ? '/' : p[i]);
        }
    }
    std::string utf8 = detail::SjisToUtf8(mapped);
    std::string check;
    if (!detail::Utf8ToSjis(utf8, &check) || check != mapped) {
        return false; // bytes that are no Shift-JIS text
    }
    return Copy(utf8, out, size);
}

bool GetDocumentsFolder(char* out, size_t size)
{
    std::string local;
    const char* override = std::getenv("QORVU_DOCUMENTS");
    const char* home = std::getenv("HOME");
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
    while (local.size() > 1 && local.back() == '/') {
        local.pop_back();
    }
    std::string sys;
    return ToSystemPath(local, &sys) && Copy(sys, out, size);
}

bool GetModuleFileName(char* out, size_t size)
{
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
    if (n <= 0) {
        return false;
    }
    buf[n] = '\0';
    std::string sys;
    return ToSystemPath(buf, &sys) && Copy(sys, out, size);
}

bool PathIsDirectory(const char* path)
{
    char local[4096];
    struct stat st;
    return ToLocalPath(path, local, sizeof(local)) && stat(local, &st) == 0 && S_ISDIR(st.st_mode);
}

bool CreateDirectoryPath(const char* path)
{
    char local[4096];
    if (!ToLocalPath(path, local, sizeof(local))) {
        return false;
    }
    size_t n = std::strlen(local);
    while (n > 1 && local[n - 1] == '/') {
        local[--n] = '\0';
    }
    return mkdir(local, 0755) == 0;
}

} // namespace host
