/*
 * Carries out Windows-style file, folder and path calls with POSIX ones. Paths come in as
 * Shift-JIS with drive letters and backslashes; ToLocalPath turns them into UTF-8 names under one
 * root and finds each component without regard to ASCII case, and LocalToSjis brings names back.
 * Open files are plain descriptors, while a folder search lives in a FindHandle that FindFirstFile
 * creates and FindClose must release. Failures recorded through Fail or FailErrno leave their code
 * in SetLastError, and a later success does not clear it. The current folder is the process's own,
 * so relative names depend on it everywhere.
 */
#include "host/file.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <iconv.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include "host/bytes.h"

namespace host {

namespace {

// Bounds each path buffer, terminator included. ToLocalPath alone keeps three of them on the stack
// (12 KiB), besides the caller's.
constexpr size_t kLocalPathMax = 4096;

// Returns false so that a caller can record the code and leave in one statement.
bool Fail(int code)
{
    SetLastError(code);
    return false;
}

// Call it straight after the failing system call, before anything else can change errno.
bool FailErrno()
{
    return Fail(ErrorFromErrno(errno));
}

// Pure ASCII text reads the same in CP932 and UTF-8, so ConvertText can copy it without iconv.
bool HasHighBytes(const char* s)
{
    for (; *s != 0; ++s) {
        if (uint8_t(*s) >= 0x80) {
            return true;
        }
    }
    return false;
}

// One converter per direction and thread; iconv state is not shareable.
struct Converter {
    // iconv_open's own failure value doubles as "not opened yet", so a failed open is tried again
    // on the next conversion.
    iconv_t cd = iconv_t(-1);
    // The converters are thread_local, so this runs when their thread ends.
    ~Converter()
    {
        if (cd != iconv_t(-1)) {
            iconv_close(cd);
        }
    }
};

// Converts the whole text or returns false; a text that does not fit counts as failure and is not
// cut. After a failure out may hold part of the result, which the callers overwrite through
// CopyCut.
bool ConvertText(Converter& conv, const char* to, const char* from, const char* in, char* out, size_t outSize)
{
    if (!HasHighBytes(in)) {
        size_t n = std::strlen(in);
        if (n >= outSize) {
            return false;
        }
        std::memcpy(out, in, n + 1);
        return true;
    }
    if (conv.cd == iconv_t(-1)) {
        conv.cd = iconv_open(to, from);
        if (conv.cd == iconv_t(-1)) {
            return false;
        }
    }
    // Returns the descriptor to its initial state, since an earlier conversion may have stopped in
    // the middle of a text.
    iconv(conv.cd, nullptr, nullptr, nullptr, nullptr);
    char* src = const_cast<char*>(in);
    size_t srcLeft = std::strlen(in);
    char* dst = out;
    // One byte is held back for the terminator, which iconv does not write here.
    size_t dstLeft = outSize - 1;
    if (iconv(conv.cd, &src, &srcLeft, &dst, &dstLeft) == size_t(-1)) {
        return false;
    }
    *dst = 0;
    return true;
}

// Cuts at the byte limit, without regard to character borders. outSize must be at least 1.
void CopyCut(const char* in, char* out, size_t outSize)
{
    size_t n = std::strlen(in);
    if (n >= outSize) {
        n = outSize - 1;
    }
    std::memcpy(out, in, n);
    out[n] = 0;
}

// Shift-JIS to local names; bytes that do not convert are kept as they are.
void SjisToLocal(const char* in, char* out, size_t outSize)
{
    thread_local Converter conv;
    if (!ConvertText(conv, "UTF-8", "CP932", in, out, outSize)) {
        CopyCut(in, out, outSize);
    }
}

void LocalToSjis(const char* in, char* out, size_t outSize)
{
    thread_local Converter conv;
    if (!ConvertText(conv, "CP932", "UTF-8", in, out, outSize)) {
        CopyCut(in, out, outSize);
    }
}

bool IsDriveLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The system's path with '/' separators and without its drive (the root of the local tree).
// Returns false when it does not fit.
bool ToSlashPath(const char* path, char* out, size_t outSize)
{
    const char* p = path;
    bool driveRelative = false;
    if (IsDriveLetter(p[0]) && p[1] == ':') {
        // The letter itself is dropped, so "C:\a" and "D:\a" both become "/a", while "C:name"
        // becomes the relative "name".
        p += 2;
        driveRelative = !(*p == '\\' || *p == '/');
    }
    (void)driveRelative; // "C:name" is relative to the current folder, as a plain name is
    size_t n = 0;
    while (*p != 0) {
        uint8_t b = uint8_t(*p);
        // Leaves room for a double-byte character and the terminator in the same step.
        if (n + 2 >= outSize) {
            return false;
        }
        // A trail byte can be 0x5C, the code of the backslash, as in 0x95 0x5C. Copying the pair
        // whole keeps it from being taken for a separator.
        if (IsSjisLeadByte(b) && p[1] != 0) {
            out[n++] = p[0];
            out[n++] = p[1];
            p += 2;
            continue;
        }
        out[n++] = b == '\\' ? '/' : char(b);
        ++p;
    }
    out[n] = 0;
    return true;
}

// Folds ASCII letters only; the bytes of other UTF-8 characters have to be identical.
bool EqualNoCase(const char* a, const char* b)
{
    for (;; ++a, ++b) {
        unsigned char ca = uint8_t(*a), cb = uint8_t(*b);
        if (ca >= 'a' && ca <= 'z') {
            ca = uint8_t(ca - 32);
        }
        if (cb >= 'a' && cb <= 'z') {
            cb = uint8_t(cb - 32);
        }
        if (ca != cb) {
            return false;
        }
        if (ca == 0) {
            return true;
        }
    }
}

// Maps a system path to the local file name, finding each component without regard to case.
bool ToLocalPath(const char* path, char* out, size_t outSize)
{
    if (path == nullptr || path[0] == 0) {
        return Fail(kErrorPathNotFound);
    }
    char slashed[kLocalPathMax];
    char local[kLocalPathMax];
    if (!ToSlashPath(path, slashed, sizeof slashed)) {
        return Fail(kErrorFilenameTooLong);
    }
    SjisToLocal(slashed, local, sizeof local);

    size_t n = 0;
    const char* p = local;
    // Runs of separators shrink to one, here and between components: "//a///b" becomes "/a/b".
    if (*p == '/') {
        out[n++] = '/';
        while (*p == '/') {
            ++p;
        }
    }
    out[n] = 0;
    bool searching = true; // stops once a component is missing: nothing below it can exist
    while (*p != 0) {
        const char* end = std::strchr(p, '/');
        size_t len = end != nullptr ? size_t(end - p) : std::strlen(p);
        // Covers the component, a following '/' and the terminator.
        if (n + len + 2 >= outSize) {
            return Fail(kErrorFilenameTooLong);
        }
        char component[kLocalPathMax];
        std::memcpy(component, p, len);
        component[len] = 0;
        size_t start = n;
        std::memcpy(out + n, component, len + 1);
        n += len;
        struct stat st;
        bool dots = std::strcmp(component, ".") == 0 || std::strcmp(component, "..") == 0;
        // lstat does not follow links, so a dangling link still counts as found. "." and ".." need
        // no search.
        if (searching && !dots && lstat(out, &st) != 0) {
            // Cuts out back to the parent folder for opendir. With start 0 nothing precedes the
            // component, so the current folder is searched.
            out[start] = 0;
            DIR* dir = opendir(start == 0 ? "." : out);
            bool found = false;
            if (dir != nullptr) {
                while (dirent* e = readdir(dir)) {
                    // If several entries differ from the request only in case, the first one
                    // readdir returns is taken.
                    if (std::strlen(e->d_name) == len && EqualNoCase(e->d_name, component)) {
                        std::memcpy(out + start, e->d_name, len + 1);
                        found = true;
                        break;
                    }
                }
                closedir(dir);
            }
            if (!found) {
                // The terminator set for opendir wiped the first byte of the component, so it is
                // written again.
                std::memcpy(out + start, component, len + 1);
                searching = false;
            }
        }
        p += len;
        if (*p == '/') {
            out[n++] = '/';
            out[n] = 0;
            while (*p == '/') {
                ++p;
            }
        }
    }
    // Happens for a bare drive such as "C:", which stands for the current folder.
    if (n == 0) {
        out[n++] = '.';
        out[n] = 0;
    }
    return true;
}

DateTime FromTimespec(const timespec& ts)
{
    DateTime d = LocalTimeFromEpoch(int64_t(ts.tv_sec));
    // Integer division cuts down, so even 999999999 ns gives 999 and never 1000.
    d.millisecond = uint16_t(ts.tv_nsec / 1000000L);
    return d;
}

} // namespace

// Works in its own buffer first, so out stays untouched when the result is false.
bool MapToLocalPath(const char* path, char* out, size_t size)
{
    char local[kLocalPathMax];
    if (out == nullptr || !ToLocalPath(path, local, sizeof local) || std::strlen(local) >= size) {
        return false;
    }
    std::strcpy(out, local);
    return true;
}

namespace {

// The exact local name, as ToLocalPath gives it when every component exists as written.
bool ExactLocalPath(const char* path, char* out, size_t outSize)
{
    // Records no error: OpenFileWithFacts falls back to ToLocalPath, which reports what is wrong.
    if (path == nullptr || path[0] == 0) {
        return false;
    }
    char slashed[kLocalPathMax];
    if (!ToSlashPath(path, slashed, sizeof slashed)) {
        return false;
    }
    SjisToLocal(slashed, out, outSize);
    return out[0] != 0;
}

// The seconds of one stat time to local time, converting a time equal to the one before once.
struct TimeConverter {
    int64_t seconds = 0;
    DateTime local;
    // Needed beside seconds, because 0 is itself a possible file time.
    bool valid = false;
    DateTime operator()(const timespec& ts)
    {
        if (!valid || int64_t(ts.tv_sec) != seconds) {
            seconds = int64_t(ts.tv_sec);
            local = FromTimespec(ts);
            valid = true;
        }
        return local;
    }
};

void FillFacts(const struct stat& st, FileFacts* facts)
{
    TimeConverter convert;
    facts->size = int64_t(st.st_size);
    // st_ctim is what POSIX defines as the last status change; the find calls and GetFileTimes use
    // the same field for created.
    facts->created = convert(st.st_ctim);
    facts->written = convert(st.st_mtim);
    facts->accessed = convert(st.st_atim);
}

} // namespace

// Without facts to fill, a failing fstat does not fail the open.
int OpenFile(const char* path, int access, int creation)
{
    return OpenFileWithFacts(path, access, creation, nullptr);
}

namespace {
std::string s_readOnlyFolder; // local, without a trailing '/'

// Compares text and covers direct entries only: with "/ro" set, "/ro/a" matches but "/ro/sub/a"
// does not.
bool InReadOnlyFolder(const char* local)
{
    if (s_readOnlyFolder.empty()) {
        return false;
    }
    const char* slash = std::strrchr(local, '/');
    return slash != nullptr && size_t(slash - local) == s_readOnlyFolder.size() &&
           std::memcmp(local, s_readOnlyFolder.data(), s_readOnlyFolder.size()) == 0;
}
} // namespace

// A null or empty folder switches the restriction off, since the old value is cleared first.
void SetReadOnlyFolderForTests(const char* folder)
{
    s_readOnlyFolder.clear();
    char local[kLocalPathMax];
    if (folder != nullptr && ToLocalPath(folder, local, sizeof local)) {
        s_readOnlyFolder = local;
        // InReadOnlyFolder compares with the text before the last '/', so a trailing one would
        // keep the folder from matching.
        while (s_readOnlyFolder.size() > 1 && s_readOnlyFolder.back() == '/') {
            s_readOnlyFolder.pop_back();
        }
    }
}

// Opens in two tries: an existing file by its exact name, then through the case-blind search. A
// failure of the first try is not reported, as the second decides the result. On success the
// caller owns the descriptor and closes it with CloseFile.
int OpenFileWithFacts(const char* path, int access, int creation, FileFacts* facts)
{
    int flags = 0;
    switch (access) {
    case kFileRead:
        flags = O_RDONLY;
        break;
    case kFileWrite:
        flags = O_WRONLY;
        break;
    case kFileReadWrite:
        flags = O_RDWR;
        break;
    default:
        // Held back until the path has been checked, so a bad path is reported ahead of a bad
        // access value.
        flags = -1;
        break;
    }
    int fd = -1;
    char local[kLocalPathMax];
    // A name that exists as written opens without the search for each component (one system
    // call in place of one per component). Creating opens always search: a name that differs
    // only in case must open the existing file, not make a second one.
    if (flags >= 0 && creation == kOpenExisting && ExactLocalPath(path, local, sizeof local)) {
        if ((access & kFileWrite) != 0 && InReadOnlyFolder(local)) {
            Fail(kErrorAccessDenied);
            return kInvalidFile;
        }
        fd = open(local, flags | O_CLOEXEC);
    }
    if (fd < 0) {
        if (!ToLocalPath(path, local, sizeof local)) {
            return kInvalidFile;
        }
        if (flags < 0) {
            Fail(kErrorBadArguments);
            return kInvalidFile;
        }
        if (creation == kCreateAlways) {
            flags |= O_CREAT | O_TRUNC;
        } else if (creation == kOpenAlways) {
            flags |= O_CREAT;
        }
        // Has to come before open, because O_CREAT or O_TRUNC would already change the folder or
        // the file.
        if ((access & kFileWrite) != 0 && InReadOnlyFolder(local)) {
            Fail(kErrorAccessDenied);
            return kInvalidFile;
        }
        // 0644 is used only when O_CREAT makes a new file, and the process's umask still applies.
        fd = open(local, flags | O_CLOEXEC, 0644);
        if (fd < 0) {
            FailErrno();
            return kInvalidFile;
        }
    }
    struct stat st;
    bool known = fstat(fd, &st) == 0;
    // POSIX lets a folder be opened for reading, so it is caught here, after the open.
    if (known && S_ISDIR(st.st_mode)) {
        close(fd);
        Fail(kErrorAccessDenied); // folders are not files here
        return kInvalidFile;
    }
    if (facts != nullptr) {
        if (!known) {
            // close may change errno, so the error of fstat is kept across it.
            int error = errno;
            close(fd);
            errno = error;
            FailErrno();
            return kInvalidFile;
        }
        FillFacts(st, facts);
    }
    return fd;
}

// Goes on after short reads, so a true result with fewer bytes than asked means the end of the
// file: asking for 100 bytes of a 30-byte file gives true and 30. After an error outRead still
// tells how many bytes arrived.
bool ReadFile(int file, void* buffer, uint32_t count, uint32_t* outRead)
{
    uint32_t done = 0;
    while (done < count) {
        ssize_t r = read(file, static_cast<char*>(buffer) + done, count - done);
        if (r < 0) {
            // A signal interrupted the call before any byte was moved, so it is simply repeated.
            if (errno == EINTR) {
                continue;
            }
            if (outRead != nullptr) {
                *outRead = done;
            }
            return FailErrno();
        }
        if (r == 0) {
            break;
        }
        done += uint32_t(r);
    }
    if (outRead != nullptr) {
        *outRead = done;
    }
    return true;
}

// Repeats partial writes until count is reached. On an error outWritten holds the bytes already
// written, which stay in the file.
bool WriteFile(int file, const void* buffer, uint32_t count, uint32_t* outWritten)
{
    uint32_t done = 0;
    while (done < count) {
        ssize_t r = write(file, static_cast<const char*>(buffer) + done, count - done);
        if (r < 0) {
            if (errno == EINTR) {
                continue;
            }
            if (outWritten != nullptr) {
                *outWritten = done;
            }
            return FailErrno();
        }
        done += uint32_t(r);
    }
    if (outWritten != nullptr) {
        *outWritten = done;
    }
    return true;
}

// A position beyond the end is allowed for an ordinary file; the file does not grow until
// something is written there.
bool SeekFile(int file, int64_t offset, int origin, int64_t* outPosition)
{
    int whence = origin == kSeekBegin     ? SEEK_SET
                 : origin == kSeekCurrent ? SEEK_CUR
                 : origin == kSeekEnd     ? SEEK_END
                                          : -1;
    if (whence < 0) {
        return Fail(kErrorInvalidParameter);
    }
    off_t r = lseek(file, off_t(offset), whence);
    if (r < 0) {
        return FailErrno();
    }
    if (outPosition != nullptr) {
        *outPosition = int64_t(r);
    }
    return true;
}

bool GetFileSize(int file, int64_t* outSize)
{
    struct stat st;
    if (fstat(file, &st) != 0) {
        return FailErrno();
    }
    *outSize = int64_t(st.st_size);
    return true;
}

bool GetFileTimes(int file, DateTime* created, DateTime* written, DateTime* accessed)
{
    struct stat st;
    if (fstat(file, &st) != 0) {
        return FailErrno();
    }
    if (created != nullptr) {
        *created = FromTimespec(st.st_ctim);
    }
    if (written != nullptr) {
        *written = FromTimespec(st.st_mtim);
    }
    if (accessed != nullptr) {
        *accessed = FromTimespec(st.st_atim);
    }
    return true;
}

bool FlushFile(int file)
{
    // FailErrno returns false, so the expression gives the result and records the error in one go.
    // The calls below use the same form.
    return fsync(file) == 0 || FailErrno();
}

bool CloseFile(int file)
{
    if (file < 0) {
        return Fail(kErrorInvalidHandle);
    }
    return close(file) == 0 || FailErrno();
}

bool DeleteFile(const char* path)
{
    char local[kLocalPathMax];
    if (!ToLocalPath(path, local, sizeof local)) {
        return false;
    }
    // unlink removes a link itself, not its target, and does not remove folders.
    return unlink(local) == 0 || FailErrno();
}

bool CreateDirectory(const char* path)
{
    char local[kLocalPathMax];
    if (!ToLocalPath(path, local, sizeof local)) {
        return false;
    }
    return mkdir(local, 0755) == 0 || FailErrno();
}

// Gives 0 for nothing there (a null path or a dangling link included), 2 for a folder and 1 for
// anything else.
int GetPathKind(const char* path)
{
    char local[kLocalPathMax];
    struct stat st;
    if (!ToLocalPath(path, local, sizeof local) || stat(local, &st) != 0) {
        return 0;
    }
    return S_ISDIR(st.st_mode) ? 2 : 1;
}

// Compares Shift-JIS text character by character, so a pattern never matches half of a double-byte
// character. '*' stands for any run, an empty one too; '?' needs exactly one character. ASCII
// letters match in either case.
bool MatchWildcard(const char* pattern, const char* name)
{
    for (;;) {
        uint8_t p = uint8_t(*pattern);
        uint8_t n = uint8_t(*name);
        if (p == '*') {
            while (*pattern == '*') {
                ++pattern;
            }
            if (*pattern == 0) {
                return true;
            }
            // Tries the rest of the pattern at each character of the name: for "*.txt" and "a.TXT"
            // it fails at "a" and succeeds at ".TXT". The end of the name is tried as well, so
            // "a*b*" can match "ab".
            for (const char* s = name;;) {
                if (MatchWildcard(pattern, s)) {
                    return true;
                }
                if (*s == 0) {
                    return false;
                }
                s += IsSjisLeadByte(uint8_t(*s)) && s[1] != 0 ? 2 : 1;
            }
        }
        if (p == 0) {
            return n == 0;
        }
        if (n == 0) {
            return false;
        }
        int pLen = IsSjisLeadByte(p) && pattern[1] != 0 ? 2 : 1;
        int nLen = IsSjisLeadByte(n) && name[1] != 0 ? 2 : 1;
        if (p == '?') {
            pattern += 1;
            // Moves past one whole character, two bytes for a double-byte one.
            name += nLen;
            continue;
        }
        if (pLen != nLen) {
            return false;
        }
        // Both bytes must be equal: a trail byte can have the code of an ASCII letter, and folding
        // it would make different characters match.
        if (pLen == 2) {
            if (pattern[0] != name[0] || pattern[1] != name[1]) {
                return false;
            }
        } else {
            uint8_t up = p >= 'a' && p <= 'z' ? uint8_t(p - 32) : p;
            uint8_t un = n >= 'a' && n <= 'z' ? uint8_t(n - 32) : n;
            if (up != un) {
                return false;
            }
        }
        pattern += pLen;
        name += nLen;
    }
}

// State of one folder search. folder is the local UTF-8 name and pattern the Shift-JIS name
// pattern; the handle owns dir.
struct FindHandle {
    DIR* dir = nullptr;
    char folder[kLocalPathMax] = {};
    char pattern[260] = {};
};

namespace {

// Continues from where readdir last stopped, so repeated calls walk through the folder once. "."
// and ".." are matched like any other entry.
bool NextMatch(FindHandle* f, FindData* out)
{
    while (dirent* e = readdir(f->dir)) {
        char name[260];
        // The pattern is Shift-JIS, so the match uses the converted name, while stat below needs
        // the entry's own bytes.
        LocalToSjis(e->d_name, name, sizeof name);
        if (!MatchWildcard(f->pattern, name)) {
            continue;
        }
        char full[kLocalPathMax];
        size_t folderLen = std::strlen(f->folder);
        size_t nameLen = std::strlen(e->d_name);
        // Counts the '/' between the parts and the terminator; an entry too long for the buffer is
        // passed over.
        if (folderLen + nameLen + 2 > sizeof full) {
            continue;
        }
        std::memcpy(full, f->folder, folderLen);
        full[folderLen] = '/';
        std::memcpy(full + folderLen + 1, e->d_name, nameLen + 1);
        struct stat st;
        if (stat(full, &st) != 0) {
            continue; // a dangling link is not listed
        }
        *out = FindData();
        out->isDirectory = S_ISDIR(st.st_mode);
        out->size = out->isDirectory ? 0 : uint64_t(st.st_size);
        out->created = FromTimespec(st.st_ctim);
        out->written = FromTimespec(st.st_mtim);
        out->accessed = FromTimespec(st.st_atim);
        std::memcpy(out->name, name, sizeof out->name);
        return true;
    }
    return Fail(kErrorNoMoreFiles);
}

} // namespace

// Splits the pattern, opens the folder and returns the first match already in out, so the caller
// handles that one before FindNextFile. Null means that nothing is left to close.
FindHandle* FindFirstFile(const char* pattern, FindData* out)
{
    if (pattern == nullptr || pattern[0] == 0) {
        Fail(kErrorPathNotFound);
        return nullptr;
    }
    // The last component (after the last separator, stepping over double-byte characters) is the
    // name pattern; the rest the folder.
    const char* last = pattern;
    for (const char* p = pattern; *p != 0;) {
        if (IsSjisLeadByte(uint8_t(*p)) && p[1] != 0) {
            p += 2;
            continue;
        }
        // A colon separates only as the second character, so in "C:*.txt" the name pattern is
        // "*.txt" and the folder "C:".
        if (*p == '\\' || *p == '/' || (*p == ':' && p == pattern + 1)) {
            last = p + 1;
        }
        ++p;
    }
    if (*last == 0 || std::strlen(last) >= sizeof FindHandle::pattern) {
        Fail(kErrorFileNotFound);
        return nullptr;
    }
    // malloc reports a lack of memory as null, which becomes an error code here; FindClose has to
    // mirror it with free.
    void* mem = std::malloc(sizeof(FindHandle));
    if (mem == nullptr) {
        Fail(kErrorNotEnoughMemory);
        return nullptr;
    }
    FindHandle* f = new (mem) FindHandle();
    std::strcpy(f->pattern, last);
    char folder[kLocalPathMax];
    size_t folderLen = size_t(last - pattern);
    if (folderLen >= sizeof folder) {
        FindClose(f);
        Fail(kErrorFilenameTooLong);
        return nullptr;
    }
    std::memcpy(folder, pattern, folderLen);
    folder[folderLen] = 0;
    // An empty folder becomes "." and "C:" becomes "C:.", so that both mean the current folder;
    // ToLocalPath refuses an empty path.
    if (folderLen == 0 || (folderLen == 2 && folder[1] == ':')) {
        std::strcat(folder, ".");
    }
    if (!ToLocalPath(folder, f->folder, sizeof f->folder)) {
        FindClose(f);
        return nullptr;
    }
    f->dir = opendir(f->folder);
    if (f->dir == nullptr) {
        FindClose(f);
        Fail(kErrorPathNotFound);
        return nullptr;
    }
    if (!NextMatch(f, out)) {
        FindClose(f);
        // Replaces the "no more files" code from NextMatch: a search without a first match reports
        // file not found.
        Fail(kErrorFileNotFound);
        return nullptr;
    }
    return f;
}

bool FindNextFile(FindHandle* find, FindData* out)
{
    if (find == nullptr || find->dir == nullptr) {
        return Fail(kErrorInvalidHandle);
    }
    return NextMatch(find, out);
}

// Also takes the half-built handles of FindFirstFile, where dir is still null. A handle must not
// be used after this call.
void FindClose(FindHandle* find)
{
    if (find == nullptr) {
        return;
    }
    if (find->dir != nullptr) {
        closedir(find->dir);
    }
    // Built by placement new in malloc memory, so it is destroyed by hand and freed; delete would
    // not fit.
    find->~FindHandle();
    std::free(find);
}

namespace {
// One entry per letter; 0 means no override, so setting type 0 brings the default back.
int s_driveTypeOverride[26] = {};
}

void SetDriveTypeForTests(char letter, int type)
{
    if (IsDriveLetter(letter)) {
        // Setting bit 0x20 lowers the letter: 'D' (0x44) becomes 'd' (0x64), index 3.
        s_driveTypeOverride[(letter | 0x20) - 'a'] = type;
    }
}

// Needs just a letter and a colon; the rest of root is not looked at. Without an override C is the
// one drive that exists.
int GetDriveType(const char* root)
{
    if (root == nullptr || !IsDriveLetter(root[0]) || root[1] != ':') {
        return kDriveNoRootDir;
    }
    if (int type = s_driveTypeOverride[(root[0] | 0x20) - 'a']) {
        return type;
    }
    return (root[0] == 'C' || root[0] == 'c') ? kDriveFixed : kDriveNoRootDir;
}

namespace {

// The result tells both outcomes apart: the length without terminator when copied, the needed size
// with it when not. "C:\" gives 3 for a size of 4, but 4 for a size of 3, with the buffer
// untouched.
uint32_t CopyOut(const char* text, char* buffer, uint32_t size)
{
    size_t n = std::strlen(text);
    if (buffer == nullptr || n + 1 > size) {
        return uint32_t(n + 1);
    }
    std::memcpy(buffer, text, n + 1);
    return uint32_t(n);
}

// "C:" + the local folder in Shift-JIS with backslashes.
bool CurrentDirectorySjis(char* out, size_t outSize)
{
    char local[kLocalPathMax];
    if (getcwd(local, sizeof local) == nullptr) {
        return FailErrno();
    }
    char sjis[kLocalPathMax];
    LocalToSjis(local, sjis, sizeof sjis);
    size_t n = std::strlen(sjis);
    // Three more bytes: the drive, its colon and the terminator.
    if (n + 3 > outSize) {
        return Fail(kErrorFilenameTooLong);
    }
    out[0] = 'C';
    out[1] = ':';
    const char* p = sjis;
    size_t o = 2;
    while (*p != 0) {
        if (IsSjisLeadByte(uint8_t(*p)) && p[1] != 0) {
            out[o++] = p[0];
            out[o++] = p[1];
            p += 2;
            continue;
        }
        out[o++] = *p == '/' ? '\\' : *p;
        ++p;
    }
    out[o] = 0;
    return true;
}

} // namespace

uint32_t GetCurrentDirectory(char* buffer, uint32_t size)
{
    char path[kLocalPathMax];
    if (!CurrentDirectorySjis(path, sizeof path)) {
        return 0;
    }
    return CopyOut(path, buffer, size);
}

bool SetCurrentDirectory(const char* path)
{
    char local[kLocalPathMax];
    if (!ToLocalPath(path, local, sizeof local)) {
        return false;
    }
    // Changes the folder for the whole process, so relative names in other threads shift as well.
    return chdir(local) == 0 || FailErrno();
}

// Works on the text alone and does not check that the path exists. A path without a leading
// separator is joined to the current folder, whatever its drive letter, and the letter is kept in
// the result. Returns 0 on failure, otherwise as CopyOut does.
uint32_t GetFullPathName(const char* path, char* buffer, uint32_t size)
{
    if (path == nullptr || path[0] == 0) {
        Fail(kErrorInvalidParameter);
        return 0;
    }
    char joined[kLocalPathMax];
    const char* p = path;
    bool hasDrive = IsDriveLetter(p[0]) && p[1] == ':';
    char drive = hasDrive ? p[0] : 'C';
    if (hasDrive) {
        p += 2;
    }
    if (*p == '\\' || *p == '/') {
        joined[0] = 0;
    } else {
        char cwd[kLocalPathMax];
        if (!CurrentDirectorySjis(cwd, sizeof cwd)) {
            return 0;
        }
        // Skips the "C:", which also makes room for the separator added next.
        std::strcpy(joined, cwd + 2);
        std::strcat(joined, "\\");
    }
    if (std::strlen(joined) + std::strlen(p) + 1 > sizeof joined) {
        Fail(kErrorFilenameTooLong);
        return 0;
    }
    std::strcat(joined, p);

    // Rebuild component by component, dropping "." and resolving "..".
    char out[kLocalPathMax + 8];
    size_t o = 0;
    out[o++] = drive;
    out[o++] = ':';
    const char* s = joined;
    bool trailing = false;
    // Half the buffer size is enough, as a component takes at least two bytes of joined: a
    // separator and one character.
    uint16_t starts[kLocalPathMax / 2]; // where each kept component's separator sits
    size_t depth = 0;
    while (*s != 0) {
        while (*s == '\\' || *s == '/') {
            ++s;
        }
        if (*s == 0) {
            trailing = true;
            break;
        }
        const char* start = s;
        while (*s != 0 && *s != '\\' && *s != '/') {
            // Steps over double-byte characters whole, so a trail byte of 0x5C does not end the
            // component.
            s += IsSjisLeadByte(uint8_t(*s)) && s[1] != 0 ? 2 : 1;
        }
        size_t len = size_t(s - start);
        if (len == 1 && start[0] == '.') {
            continue;
        }
        if (len == 2 && start[0] == '.' && start[1] == '.') {
            if (depth > 0) {
                // Goes back to the separator of the last kept component: in "C:\a\b\..\c" the "b"
                // starts at 4, so "\c" is written there and gives "C:\a\c". At the root ".." has
                // no effect.
                o = starts[--depth];
            }
            continue;
        }
        starts[depth++] = uint16_t(o);
        out[o++] = '\\';
        std::memcpy(out + o, start, len);
        o += len;
    }
    // The root needs its separator ("C:\"), and one at the end of the input is kept: "C:\a\" stays
    // as it is, while "C:\a\." gives "C:\a".
    if (o == 2 || trailing) {
        out[o++] = '\\';
    }
    out[o] = 0;
    return CopyOut(out, buffer, size);
}

} // namespace host
