#include "game/game_file_io.h"

#include <algorithm>

#include "host/file.h"
#include "host/file_rename.h"
#include "host/kernel.h"

namespace {

int64_t s_failAfter = -1;

constexpr uint32_t kChunk = 1u << 20;

} // namespace

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& out, int* error)
{
    *error = 0;
    if (path.empty()) {
        *error = host::kErrorPathNotFound;
        return false;
    }
    const int file = host::OpenFile(path.c_str(), host::kFileRead, host::kOpenExisting);
    if (file == host::kInvalidFile) {
        *error = host::GetLastError();
        return false;
    }
    int64_t size = 0;
    bool ok = host::GetFileSize(file, &size) && size >= 0 && size <= int64_t(0x7FFFFFFF);
    if (ok) {
        out.assign(size_t(size), 0);
        size_t done = 0;
        while (ok && done < out.size()) {
            const uint32_t want = uint32_t(std::min<size_t>(kChunk, out.size() - done));
            uint32_t got = 0;
            ok = host::ReadFile(file, out.data() + done, want, &got) && got == want;
            done += got;
        }
    }
    if (!ok) {
        *error = host::GetLastError();
        if (*error == 0) {
            *error = host::kErrorHandleEof;
        }
        out.clear();
    }
    host::CloseFile(file);
    return ok;
}

bool WriteFileReplacing(const std::string& path, std::span<const uint8_t> data, int* error)
{
    *error = 0;
    if (path.empty()) {
        *error = host::kErrorPathNotFound;
        return false;
    }
    const std::string temp = path + ".tmp";
    const int file = host::OpenFile(temp.c_str(), host::kFileWrite, host::kCreateAlways);
    if (file == host::kInvalidFile) {
        *error = host::GetLastError();
        return false;
    }
    const int64_t failAfter = s_failAfter;
    s_failAfter = -1;
    bool ok = true;
    size_t done = 0;
    while (ok && done < data.size()) {
        uint32_t want = uint32_t(std::min<size_t>(kChunk, data.size() - done));
        if (failAfter >= 0 && int64_t(done + want) > failAfter) {
            want = uint32_t(failAfter - int64_t(done));
            ok = false;
        }
        uint32_t put = 0;
        if (want > 0 && (!host::WriteFile(file, data.data() + done, want, &put) || put != want)) {
            ok = false;
        }
        done += put;
    }
    if (!ok && *error == 0) {
        *error = failAfter >= 0 ? host::kErrorDiskFull : host::GetLastError();
    }
    ok = ok && host::FlushFile(file);
    if (!host::CloseFile(file)) {
        ok = false;
    }
    if (ok && !host::RenameFile(temp.c_str(), path.c_str())) {
        ok = false;
    }
    if (!ok) {
        if (*error == 0) {
            *error = host::GetLastError();
        }
        host::DeleteFile(temp.c_str());
    }
    return ok;
}

void FailNextWriteAfterForTests(int64_t bytes)
{
    s_failAfter = bytes;
}
