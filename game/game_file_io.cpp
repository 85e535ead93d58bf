/*
 * Reads files whole or by their head, and replaces files through a temporary copy that is renamed
 * at the end. Failures come back as false, and the writer also reports an error number, preferring
 * the host's own cause to the file system's general code. The folder helpers list names and clear
 * out temporaries that an interrupted write left behind.
 */
#include "game/game_file_io.h"

#include <algorithm>

#include "host/file.h"
#include "host/file_rename.h"
#include "host/kernel.h"
#include "ovgl/file_system.h"
#include "platform/err_log_file.h"
#include "platform/file.h"

namespace {

int64_t s_failAfter = -1;

// One mebibyte per call; a file of 2.5 MiB takes three reads.
constexpr uint32_t kChunk = 1u << 20;

int LastErrorOr(int fallback)
{
    const int error = host::GetLastError();
    return error != 0 ? error : fallback;
}

// The file system folds most host errors into one code; the player is told which it was.
int HostCause(int fileSystemCode)
{
    if (fileSystemCode == ovgl::kFsSystemError && ovgl::GetLastSystemErrorCause() != 0) {
        return ovgl::GetLastSystemErrorCause();
    }
    return fileSystemCode;
}

} // namespace

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& out)
{
    out.clear();
    CFile file;
    if (path.empty() || file.OpenRead(path.c_str(), 0, kFolderNameAsIs) == 0) {
        return false;
    }
    out.assign(file.GetSize(), 0);
    size_t done = 0;
    bool ok = true;
    while (ok && done < out.size()) {
        const uint32_t want = uint32_t(std::min<size_t>(kChunk, out.size() - done));
        uint32_t got = 0;
        // A short read counts as failure, since the size was fixed up front. An empty file skips
        // the loop and succeeds with an empty buffer.
        ok = file.Read(out.data() + done, want, &got) != 0 && got == want;
        done += got;
    }
    file.Close();
    if (!ok) {
        LogLine(
            ("failed to read " + path + " (" + std::to_string(done) + " of " + std::to_string(out.size()) + " bytes)\n")
                .c_str());
        out.clear();
    }
    return ok;
}

bool ReadFileHead(const std::string& path, uint32_t count, std::vector<uint8_t>& out, uint32_t* fileSize)
{
    out.clear();
    CFile file;
    if (path.empty() || file.OpenRead(path.c_str(), 0, kFolderNameAsIs) == 0) {
        return false;
    }
    if (fileSize != nullptr) {
        *fileSize = file.GetSize();
    }
    out.assign(std::min(count, file.GetSize()), 0);
    uint32_t got = 0;
    // Unlike the whole-file read, fewer bytes than requested is no failure here; the buffer is
    // then cut to what arrived.
    const bool ok = out.empty() || file.Read(out.data(), uint32_t(out.size()), &got) != 0;
    out.resize(ok ? got : 0);
    file.Close();
    return ok;
}

bool WriteFileReplacing(const std::string& path, std::span<const uint8_t> data, int* error)
{
    *error = 0;
    const int64_t failAfter = s_failAfter;
    // Disarmed before any early return, so the test limit affects one call even when that call
    // fails on an empty path.
    s_failAfter = -1;
    if (path.empty()) {
        *error = host::kErrorPathNotFound;
        return false;
    }
    const std::string temp = path + ".tmp";
    CFile file;
    if (file.OpenWrite(temp.c_str(), 0, kFolderNameAsIs) == 0) {
        *error = file.GetLastErrorCode() != 0 ? HostCause(file.GetLastErrorCode()) : LastErrorOr(-1);
        return false;
    }
    bool ok = true;
    size_t done = 0;
    while (ok && done < data.size()) {
        uint32_t want = uint32_t(std::min<size_t>(kChunk, data.size() - done));
        // With a limit of 10 and 25 bytes of data, 10 bytes are written and the write then fails
        // as disk full. A limit of 25 lets the same data through.
        if (failAfter >= 0 && int64_t(done + want) > failAfter) {
            want = uint32_t(failAfter - int64_t(done));
            ok = false;
            *error = host::kErrorDiskFull;
        }
        uint32_t put = 0;
        if (want > 0 && (file.Write(data.data() + done, want, &put) == 0 || put != want)) {
            ok = false;
        }
        done += put;
    }
    // Closing comes before the rename and its result counts, because buffered data may fail to
    // reach the disk at this point.
    if (file.Close() == 0) {
        ok = false;
    }
    if (*error == 0) {
        *error = HostCause(file.GetLastErrorCode());
    }
    if (ok && !host::RenameFile(temp.c_str(), path.c_str())) {
        ok = false;
    }
    if (!ok) {
        // The error is fetched before the delete below, which could overwrite the host's last
        // error.
        if (*error == 0) {
            *error = LastErrorOr(-1);
        }
        host::DeleteFile(temp.c_str());
    }
    return ok;
}

std::vector<std::string> ListFileNames(const std::string& folder, const char* pattern)
{
    std::vector<std::string> names;
    host::FindData found;
    host::FindHandle* find = host::FindFirstFile((folder + pattern).c_str(), &found);
    // A null handle means no match or no folder; the loop is then skipped and the list stays
    // empty.
    for (bool more = find != nullptr; more; more = host::FindNextFile(find, &found)) {
        if (!found.isDirectory) {
            names.push_back(found.name);
        }
    }
    if (find != nullptr) {
        host::FindClose(find);
    }
    return names;
}

int RemoveStrayTemporaryFiles(const std::string& folder)
{
    if (folder.empty()) {
        return 0;
    }
    // Names are collected first, so deleting does not disturb a running search. A file that cannot
    // be deleted is skipped and not counted.
    const std::vector<std::string> names = ListFileNames(folder, "*.tmp");
    int removed = 0;
    for (const std::string& name : names) {
        if (host::DeleteFile((folder + name).c_str())) {
            LogLine(("removed " + folder + name + ", left by a write that did not finish\n").c_str());
            ++removed;
        }
    }
    return removed;
}

void FailNextWriteAfterForTests(int64_t bytes)
{
    s_failAfter = bytes;
}
