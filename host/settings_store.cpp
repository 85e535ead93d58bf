/*
 * Keeps a registry-like tree of keys and typed values in one text file. Operations on keys and
 * values take the file lock, load the whole file into a Store and work on that copy; writers then
 * save the whole Store back before the lock is released. A handle carries only a path, so nothing
 * read from the file is cached between calls. Parse and Serialize must stay mirror images of each
 * other. Trouble met while loading is held in the static variables until TakeSettingsFileProblem
 * collects it.
 */
#include "host/settings_store.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/bytes.h"
#include "host/kernel.h"

// The file, one line each:
//   QORVU-SETTINGS 1
//   [Software\VarnikOstrel\Qorvu]
//   ScreenMode=dword:00000001
//   DisplayName=sz:\\.\DISPLAY1
//   Blob=hex(3):0a0b0c
// Key paths, names and sz texts escape '%', '=', '[', ']' and bytes outside 0x20-0x7E as %XX.
namespace host {
namespace {

// Sizes are compared first, so Screen does not match ScreenMode and the compare stays inside both
// strings.
bool SameText(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && EqualNoCaseAscii(a.c_str(), b.c_str(), a.size());
}

constexpr char kHeader[] = "QORVU-SETTINGS 1";

// One entry of a key; the type decides which of the three text forms Serialize tries.
struct Value {
    std::string name;
    uint32_t type = REG_NONE;
    std::string data; // raw bytes; strings with their terminator
};

// Values stay in file order, which Save preserves and EnumSettingsValue uses for its index.
struct Key {
    std::string path;
    std::vector<Value> values;
};

using Store = std::vector<Key>;

// Set by NoteProblem and cleared when the text in s_problem is collected.
bool s_problemPending = false;
std::string s_problem;
std::string s_lastProblemFile; // one report per problem, not per read

// "a\\b\\" and "A\b" name the same key.
std::string NormalizeKey(const char* subKey)
{
    std::string s;
    for (const char* p = subKey; *p != '\0'; ++p) {
        if (*p == '\\' && (s.empty() || s.back() == '\\')) {
            continue;
        }
        s.push_back(*p);
    }
    while (!s.empty() && s.back() == '\\') {
        s.pop_back();
    }
    return s;
}

// The first usable variable wins: the program's own override is taken as it stands,
// XDG_CONFIG_HOME only when absolute, then HOME. The environment is read on each call, so a change
// to it moves the store.
std::string ConfigDir()
{
    if (const char* d = std::getenv("QORVU_CONFIG_DIR"); d != nullptr && d[0] != '\0') {
        return d;
    }
    if (const char* x = std::getenv("XDG_CONFIG_HOME"); x != nullptr && x[0] == '/') {
        return std::string(x) + "/qorvu";
    }
    const char* home = std::getenv("HOME");
    return std::string(home != nullptr ? home : "") + "/.config/qorvu";
}

// Keeps names and texts on one line and free of the characters the parser splits on: a=b becomes
// a%3Db. The loop variable must be unsigned, or bytes from 0x80 up would give negative indexes
// into kHex.
std::string Escape(const std::string& s)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : s) {
        if (c < 0x20 || c > 0x7E || c == '%' || c == '=' || c == '[' || c == ']') {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 15]);
        } else {
            out.push_back(char(c));
        }
    }
    return out;
}

// Takes both cases, because Escape writes capitals and Serialize writes hex data in small letters.
// Returns -1 for anything else.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// A percent sign must be followed by two hex digits: %41 gives A, while %4 at the end fails the
// length check. On failure out may hold a partial text.
bool Unescape(const std::string& s, std::string* out)
{
    out->clear();
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '%') {
            out->push_back(s[i]);
            continue;
        }
        if (i + 2 >= s.size()) {
            return false;
        }
        int h = HexDigit(s[i + 1]), l = HexDigit(s[i + 2]);
        if (h < 0 || l < 0) {
            return false;
        }
        out->push_back(char(h << 4 | l));
        // Skips the two digits; the loop's own step passes the percent sign.
        i += 2;
    }
    return true;
}

// Splits at the first equals sign, then at the first colon after it. An equals sign inside a name
// is escaped in the file, and a colon in the name or the data does not disturb the split:
// DisplayName=sz:a:b has kind sz and data a:b.
bool ParseValue(const std::string& line, Value* v)
{
    size_t eq = line.find('=');
    size_t colon = line.find(':', eq == std::string::npos ? 0 : eq);
    if (eq == std::string::npos || colon == std::string::npos || eq == 0) {
        return false;
    }
    if (!Unescape(line.substr(0, eq), &v->name)) {
        return false;
    }
    std::string kind = line.substr(eq + 1, colon - eq - 1);
    std::string data = line.substr(colon + 1);
    if (kind == "dword") {
        // Exactly eight digits, so the shifts below cannot push any out of 32 bits.
        if (data.size() != 8) {
            return false;
        }
        uint32_t x = 0;
        for (char c : data) {
            int d = HexDigit(c);
            if (d < 0) {
                return false;
            }
            x = x << 4 | uint32_t(d);
        }
        v->type = REG_DWORD;
        // The value is held as little-endian bytes, as Serialize reads it: dword:00000001 becomes
        // 01 00 00 00.
        uint8_t bytes[4];
        WriteLE32(bytes, x);
        v->data.assign(reinterpret_cast<const char*>(bytes), 4);
        return true;
    }
    if (kind == "sz") {
        if (!Unescape(data, &v->data)) {
            return false;
        }
        v->type = REG_SZ;
        // The file leaves the terminator out; callers get it back as part of the data.
        v->data.push_back('\0');
        return true;
    }
    // More than five characters means something stands between the brackets: hex(3) has six, and
    // the substr below takes the one digit.
    if (kind.size() > 5 && kind.compare(0, 4, "hex(") == 0 && kind.back() == ')') {
        char* end = nullptr;
        std::string digits = kind.substr(4, kind.size() - 5);
        unsigned long t = std::strtoul(digits.c_str(), &end, 10);
        // An odd count is refused so that data[i + 1] exists for each pair. No data at all is
        // valid and gives an empty value.
        if (digits.empty() || *end != '\0' || t > 0xFFFFFFFFul || data.size() % 2 != 0) {
            return false;
        }
        v->type = uint32_t(t);
        v->data.clear();
        for (size_t i = 0; i < data.size(); i += 2) {
            int h = HexDigit(data[i]), l = HexDigit(data[i + 1]);
            if (h < 0 || l < 0) {
                return false;
            }
            v->data.push_back(char(h << 4 | l));
        }
        return true;
    }
    return false;
}

// Writers depend on the difference: a corrupt file is set aside by SetSettingsValue, an unreadable
// one blocks the write, and an absent one is simply created.
enum class LoadResult { kAbsent, kLoaded, kCorrupt, kUnreadable };

// One bad line rejects the whole file. The store may then be half filled, and Load empties it.
LoadResult Parse(const std::string& text, Store* store, std::string* why)
{
    store->clear();
    size_t pos = 0;
    int lineNo = 0;
    bool header = false;
    while (pos < text.size()) {
        // The last line may lack its newline; pos then jumps to the end of the text and the loop
        // stops.
        size_t end = text.find('\n', pos);
        std::string line = text.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        pos = end == std::string::npos ? text.size() : end + 1;
        lineNo += 1;
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        // The header must be the very first line, with no blank line or remark before it.
        if (!header) {
            if (line != kHeader) {
                *why = "line 1: not a settings file";
                return LoadResult::kCorrupt;
            }
            header = true;
            continue;
        }
        // Remarks are not kept in the store, so the next save drops them.
        if (line.empty() || line[0] == '#') {
            continue;
        }
        if (line[0] == '[') {
            std::string path;
            // A lone [ fails the first test, since its last character is not ], so size() - 2
            // cannot wrap below zero.
            if (line.back() != ']' || !Unescape(line.substr(1, line.size() - 2), &path)) {
                *why = "line " + std::to_string(lineNo) + ": bad key";
                return LoadResult::kCorrupt;
            }
            store->push_back({NormalizeKey(path.c_str()), {}});
            continue;
        }
        Value v;
        // A value line needs a key line above it to belong to.
        if (store->empty() || !ParseValue(line, &v)) {
            *why = "line " + std::to_string(lineNo) + ": bad value";
            return LoadResult::kCorrupt;
        }
        // A repeated name overwrites the earlier value in its place, so the last line wins and the
        // order stays.
        std::vector<Value>& values = store->back().values;
        bool replaced = false;
        for (Value& old : values) {
            if (SameText(old.name, v.name)) {
                old = v;
                replaced = true;
            }
        }
        if (!replaced) {
            values.push_back(v);
        }
    }
    if (!header) {
        *why = "empty file";
        return LoadResult::kCorrupt;
    }
    return LoadResult::kLoaded;
}

// Load runs for nearly every call, so the same text is reported once until a good load or save
// clears the memory of it.
void NoteProblem(const std::string& path, const std::string& why)
{
    std::string text = path + ": " + why;
    if (text != s_lastProblemFile) {
        s_lastProblemFile = text;
        s_problem = text;
        s_problemPending = true;
    }
}

LoadResult Load(Store* store)
{
    std::string path = SettingsFilePath();
    store->clear();
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) {
        // A path that leads through something other than a folder counts as no file yet, like a
        // missing one.
        if (errno == ENOENT || errno == ENOTDIR) {
            return LoadResult::kAbsent;
        }
        NoteProblem(path, std::strerror(errno));
        return LoadResult::kUnreadable;
    }
    std::string text;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof(buf), f)) > 0) {
        text.append(buf, n);
        // The limit of 1 MiB is tested after each block, so at most one block more is held in
        // memory. The result is corrupt, not unreadable, so a later set may replace the file.
        if (text.size() > (1u << 20)) {
            std::fclose(f);
            NoteProblem(path, "too large");
            return LoadResult::kCorrupt;
        }
    }
    // fread returns 0 both at the end and on an error; only ferror tells them apart, and it must
    // be asked before fclose.
    bool readError = std::ferror(f) != 0;
    std::fclose(f);
    if (readError) {
        NoteProblem(path, "read error");
        return LoadResult::kUnreadable;
    }
    std::string why;
    LoadResult r = Parse(text, store, &why);
    if (r == LoadResult::kCorrupt) {
        // Callers that ignore the result then see an empty store and not the lines before the bad
        // one.
        store->clear();
        NoteProblem(path, why);
    } else {
        s_lastProblemFile.clear();
    }
    return r;
}

// Makes each folder on the way down: for /a/b the prefix is empty at the first slash and is
// skipped, then /a and /a/b are made. A folder that already exists is no error.
bool MakeDirs(const std::string& dir)
{
    std::string partial;
    for (size_t i = 0; i <= dir.size(); ++i) {
        if (i == dir.size() || dir[i] == '/') {
            if (!partial.empty() && mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) {
                return false;
            }
        }
        if (i < dir.size()) {
            partial.push_back(dir[i]);
        }
    }
    return true;
}

std::string Serialize(const Store& store)
{
    static const char kHex[] = "0123456789abcdef";
    std::string out = std::string(kHeader) + "\n";
    for (const Key& k : store) {
        out.append("[").append(Escape(k.path)).append("]\n"); // appended: GCC -O3 misreads "[" + string as overlapping
        for (const Value& v : k.values) {
            out += Escape(v.name) + "=";
            // The short forms are used only when they can give back the same bytes. A dword of
            // another size, or a string with an inner NUL or no terminator, goes out as hex with
            // its type number.
            if (v.type == REG_DWORD && v.data.size() == 4) {
                const uint32_t x = ReadLE32(reinterpret_cast<const uint8_t*>(v.data.data()));
                char b[16];
                std::snprintf(b, sizeof(b), "%08x", x);
                out += std::string("dword:") + b;
            } else if (v.type == REG_SZ && !v.data.empty() && v.data.back() == '\0' &&
                       v.data.find('\0') == v.data.size() - 1) {
                out += "sz:" + Escape(v.data.substr(0, v.data.size() - 1));
            } else {
                out += "hex(" + std::to_string(v.type) + "):";
                for (unsigned char c : v.data) {
                    out.push_back(kHex[c >> 4]);
                    out.push_back(kHex[c & 15]);
                }
            }
            out += "\n";
        }
    }
    return out;
}

// Under the store's lock: temporary file, flush to disk, rename over the old file.
bool Save(const Store& store, bool keepCorrupt)
{
    std::string path = SettingsFilePath();
    // The path always holds a slash, because SettingsFilePath adds one before the file name.
    std::string dir = path.substr(0, path.rfind('/'));
    if (!MakeDirs(dir)) {
        return false;
    }
    // Moves the damaged file aside for the user before a new one takes its name; an earlier
    // .corrupt file is replaced.
    if (keepCorrupt) {
        std::rename(path.c_str(), (path + ".corrupt").c_str());
    }
    // The temporary file lies in the same folder so that the rename stays within one file system;
    // the process id keeps names of different processes apart.
    std::string tmp = path + ".tmp." + std::to_string(getpid());
    int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        return false;
    }
    std::string text = Serialize(store);
    size_t done = 0;
    // write may take only part of the text or be interrupted by a signal, so it goes on from done
    // until all is out.
    while (done < text.size()) {
        ssize_t w = write(fd, text.data() + done, text.size() - done);
        if (w < 0 && errno == EINTR) {
            continue;
        }
        if (w <= 0) {
            close(fd);
            unlink(tmp.c_str());
            return false;
        }
        done += size_t(w);
    }
    // The data must reach the disk before the rename, or a crash could leave the real name on an
    // incomplete file.
    if (fsync(fd) != 0 || close(fd) != 0) {
        unlink(tmp.c_str());
        return false;
    }
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        unlink(tmp.c_str());
        return false;
    }
    s_lastProblemFile.clear(); // a good file now: a later problem is news again
    return true;
}

// Holds a lock on a separate .lock file for the object's lifetime. The settings file itself would
// not do, because Save replaces it by rename and a lock would stay with the old file. Do not nest
// two of these when either is exclusive: each opens its own descriptor, so the second would wait
// for the first in the same thread.
class StoreLock {
public:
    explicit StoreLock(bool exclusive)
    {
        std::string path = SettingsFilePath();
        std::string dir = path.substr(0, path.rfind('/'));
        // Readers do not create the folder; without it the open fails, m_fd stays -1 and there is
        // no file to read either.
        if (exclusive) {
            MakeDirs(dir);
        }
        m_fd = open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_fd >= 0) {
            flock(m_fd, exclusive ? LOCK_EX : LOCK_SH);
        }
    }
    ~StoreLock()
    {
        if (m_fd >= 0) {
            // Closing the descriptor also gives up the lock.
            close(m_fd);
        }
    }
    // A copy would close the same descriptor twice.
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;

private:
    int m_fd = -1;
};

// The pointer reaches into the store and is void once a key is added; nullptr means no such key.
Key* FindKey(Store& store, const std::string& path)
{
    for (Key& k : store) {
        if (SameText(k.path, path)) {
            return &k;
        }
    }
    return nullptr;
}

} // namespace

// What a handle points to: the normalized path only. The key is looked up again on each use, so it
// may be missing from the file while the handle lives. The caller owns it until CloseSettingsKey.
struct SettingsKey {
    std::string path;
};

std::string SettingsFilePath()
{
    return ConfigDir() + "/settings.reg";
}

// A corrupt or unreadable file loads as an empty store, so it too gives "file not found" here. On
// failure out is not written.
long OpenSettingsKey(const char* subKey, SettingsKey** out)
{
    if (subKey == nullptr || out == nullptr) {
        return ERROR_INVALID_PARAMETER_CODE;
    }
    StoreLock lock(false);
    Store store;
    Load(&store);
    std::string path = NormalizeKey(subKey);
    if (FindKey(store, path) == nullptr) {
        return ERROR_FILE_NOT_FOUND_CODE;
    }
    *out = new SettingsKey{path};
    return ERROR_SUCCESS_CODE;
}

// Writes nothing to the file, so a shared lock is enough; the key appears there with the first
// SetSettingsValue. Until then a second call still reports a new key.
long CreateSettingsKey(const char* subKey, SettingsKey** out, int* disposition)
{
    if (subKey == nullptr || out == nullptr) {
        return ERROR_INVALID_PARAMETER_CODE;
    }
    StoreLock lock(false);
    Store store;
    Load(&store);
    std::string path = NormalizeKey(subKey);
    if (disposition != nullptr) {
        *disposition = FindKey(store, path) != nullptr ? REG_OPENED_EXISTING_KEY : REG_CREATED_NEW_KEY;
    }
    *out = new SettingsKey{path};
    return ERROR_SUCCESS_CODE;
}

// Frees the handle only and leaves the stored key alone; null is allowed.
void CloseSettingsKey(SettingsKey* key)
{
    delete key;
}

// With data null, only the type and the needed size are reported, so a caller can ask first and
// then allocate.
long QuerySettingsValue(SettingsKey* key, const char* name, uint32_t* type, void* data, uint32_t* size)
{
    if (key == nullptr || name == nullptr) {
        return ERROR_INVALID_PARAMETER_CODE;
    }
    StoreLock lock(false);
    Store store;
    Load(&store);
    Key* k = FindKey(store, key->path);
    if (k == nullptr) {
        return ERROR_FILE_NOT_FOUND_CODE;
    }
    for (const Value& v : k->values) {
        if (!SameText(v.name, name)) {
            continue;
        }
        if (type != nullptr) {
            *type = v.type;
        }
        if (size == nullptr) {
            return data == nullptr ? ERROR_SUCCESS_CODE : ERROR_INVALID_PARAMETER_CODE;
        }
        uint32_t needed = uint32_t(v.data.size());
        // Too small a buffer gets nothing copied, only the needed size: a 4-byte value with *size
        // 2 sets it to 4. The type has been written by then.
        if (data != nullptr && *size < needed) {
            *size = needed;
            return ERROR_MORE_DATA_CODE;
        }
        if (data != nullptr) {
            std::memcpy(data, v.data.data(), needed);
        }
        *size = needed;
        return ERROR_SUCCESS_CODE;
    }
    return ERROR_FILE_NOT_FOUND_CODE;
}

// The file is read again for each index, so deleting a value between calls shifts the later ones
// down by one.
long EnumSettingsValue(SettingsKey* key, uint32_t index, char* name, uint32_t* nameSize, uint32_t* type, void* data,
                       uint32_t* size)
{
    if (key == nullptr || name == nullptr || nameSize == nullptr) {
        return ERROR_INVALID_PARAMETER_CODE;
    }
    StoreLock lock(false);
    Store store;
    Load(&store);
    Key* k = FindKey(store, key->path);
    // A missing key ends the enumeration just as an index past the last value does.
    if (k == nullptr || index >= k->values.size()) {
        return ERROR_NO_MORE_ITEMS_CODE;
    }
    const Value& v = k->values[index];
    // On entry nameSize counts the terminator, on return it does not: ScreenMode needs 11, and
    // with 10 the call fails and reports 10, so a caller must add one before trying again.
    if (*nameSize <= v.name.size()) {
        *nameSize = uint32_t(v.name.size());
        return ERROR_MORE_DATA_CODE;
    }
    std::memcpy(name, v.name.c_str(), v.name.size() + 1);
    *nameSize = uint32_t(v.name.size());
    if (type != nullptr) {
        *type = v.type;
    }
    uint32_t needed = uint32_t(v.data.size());
    if (size != nullptr) {
        // The name and type are already filled in when the data turns out not to fit.
        if (data != nullptr && *size < needed) {
            *size = needed;
            return ERROR_MORE_DATA_CODE;
        }
        if (data != nullptr) {
            std::memcpy(data, v.data.data(), needed);
        }
        *size = needed;
    }
    return ERROR_SUCCESS_CODE;
}

// The exclusive lock spans load, change and save, so another process's update cannot fall between
// them and be lost.
long SetSettingsValue(SettingsKey* key, const char* name, uint32_t type, const void* data, uint32_t size)
{
    if (key == nullptr || name == nullptr || (data == nullptr && size != 0)) {
        return ERROR_INVALID_PARAMETER_CODE;
    }
    StoreLock lock(true);
    Store store;
    LoadResult loaded = Load(&store);
    if (loaded == LoadResult::kUnreadable) {
        return ERROR_ACCESS_DENIED_CODE; // never replace a file we could not read
    }
    Key* k = FindKey(store, key->path);
    if (k == nullptr) {
        store.push_back({key->path, {}});
        k = &store.back();
    }
    Value v;
    v.name = name;
    v.type = type;
    v.data.assign(static_cast<const char*>(data), size);
    // Adds a missing terminator, so the stored size may be one more than the size passed in.
    if (type == REG_SZ && (v.data.empty() || v.data.back() != '\0')) {
        v.data.push_back('\0');
    }
    // The same value again changes nothing: no rewrite and no wait for the disk (start-up stores
    // the screen mode and size on every run).
    int matches = 0;
    bool same = false;
    for (const Value& old : k->values) {
        if (SameText(old.name, name)) {
            ++matches;
            // The match ignores case but this test does not, so a new spelling of the name is
            // still written.
            same = old.name == v.name && old.type == v.type && old.data == v.data;
        }
    }
    if (loaded == LoadResult::kLoaded && matches == 1 && same) {
        return ERROR_SUCCESS_CODE;
    }
    bool replaced = false;
    for (Value& old : k->values) {
        if (SameText(old.name, name)) {
            old = v;
            replaced = true;
        }
    }
    if (!replaced) {
        k->values.push_back(v);
    }
    // After a corrupt load the store holds only this value; the old content survives in the
    // .corrupt file.
    return Save(store, loaded == LoadResult::kCorrupt) ? ERROR_SUCCESS_CODE : ERROR_WRITE_FAULT_CODE;
}

// Works only on a file that loaded well; otherwise it reports "not found" and writes nothing.
long DeleteSettingsValue(SettingsKey* key, const char* name)
{
    if (key == nullptr || name == nullptr) {
        return ERROR_INVALID_PARAMETER_CODE;
    }
    StoreLock lock(true);
    Store store;
    if (Load(&store) != LoadResult::kLoaded) {
        return ERROR_FILE_NOT_FOUND_CODE;
    }
    Key* k = FindKey(store, key->path);
    if (k == nullptr) {
        return ERROR_FILE_NOT_FOUND_CODE;
    }
    for (auto it = k->values.begin(); it != k->values.end(); ++it) {
        if (SameText(it->name, name)) {
            // The erase voids the iterator, so the function must return from here. A key left
            // without values stays in the file and can still be opened.
            k->values.erase(it);
            return Save(store, false) ? ERROR_SUCCESS_CODE : ERROR_WRITE_FAULT_CODE;
        }
    }
    return ERROR_FILE_NOT_FOUND_CODE;
}

// The texts are string literals that callers must not free, and each ends in a CR LF pair.
const char* SettingsErrorText(long code)
{
    switch (code) {
    case ERROR_SUCCESS_CODE:
        return "The operation completed successfully.\r\n";
    case ERROR_FILE_NOT_FOUND_CODE:
        return "The system cannot find the file specified.\r\n";
    case ERROR_ACCESS_DENIED_CODE:
        return "Access is denied.\r\n";
    case ERROR_WRITE_FAULT_CODE:
        return "The system cannot write to the specified device.\r\n";
    case ERROR_INVALID_PARAMETER_CODE:
        return "The parameter is incorrect.\r\n";
    case ERROR_MORE_DATA_CODE:
        return "More data is available.\r\n";
    case ERROR_NO_MORE_ITEMS_CODE:
        return "No more data is available.\r\n";
    default:
        return "Unknown error.\r\n";
    }
}

// Hands a problem over once: the flag is cleared even when description is null, and the next call
// returns false until NoteProblem records another.
bool TakeSettingsFileProblem(std::string* description)
{
    if (!s_problemPending) {
        return false;
    }
    s_problemPending = false;
    if (description != nullptr) {
        *description = s_problem;
    }
    return true;
}

} // namespace host
