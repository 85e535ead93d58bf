/*
 * Turns a file of cursor pictures into host cursors and finds them by resource id.
 * GetPictureCursor triggers the one read of the program folder's file; LoadCursorPictures reads a
 * file whole, ParseCursorFile checks and decodes it, and Adopt makes cursors for new ids in a
 * fixed table. A damaged file contributes nothing, because parsing finishes before a cursor is
 * made. WriteCursorFile produces the same layout from pictures in memory.
 */
#include "platform/cursor_pictures.h"

#include <cstring>

#include "host/bytes.h"
#include "host/file.h"
#include "host/window.h"
#include "platform/err_log_file.h"
#include "platform/paths.h"

namespace {

constexpr uint8_t kMagic[4] = {'Q', 'V', 'C', 'R'};
constexpr size_t kHeaderBytes = 12;
constexpr size_t kEntryBytes = 12;
// Ample for a full file: 16 pictures of 64 x 64 take 12 + 16 * (12 + 16384) = 262348 bytes.
constexpr int64_t kMaxFileBytes = 1 << 20;

struct MadeCursor {
    int resource = 0;
    host::Cursor* cursor = nullptr;
};

// Host cursors outlive every reload; a picture reloaded under the same id keeps its first cursor.
MadeCursor s_made[kMaxCursorPictures];
int s_madeCount = 0;
bool s_tried = false;

void Put16(std::vector<uint8_t>& out, int v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

void Adopt(const std::vector<CursorPicture>& pictures)
{
    for (const CursorPicture& p : pictures) {
        bool known = false;
        // The scan also covers cursors made earlier in this loop, so of two pictures with one id
        // in a file the first wins.
        for (int i = 0; i < s_madeCount; ++i) {
            known = known || s_made[i].resource == p.resource;
        }
        if (known || s_madeCount >= kMaxCursorPictures) {
            continue;
        }
        host::Cursor* c = host::CreateImageCursor(p.pixels.data(), p.width, p.height, p.hotX, p.hotY);
        // A failed creation takes no slot, so a later load may try that id again.
        if (c != nullptr) {
            s_made[s_madeCount++] = MadeCursor{p.resource, c};
        }
    }
}

} // namespace

bool ParseCursorFile(const uint8_t* bytes, size_t size, std::vector<CursorPicture>& out)
{
    out.clear();
    if (bytes == nullptr || size < kHeaderBytes || std::memcmp(bytes, kMagic, 4) != 0 ||
        host::ReadLE32(bytes + 4) != kCursorFileVersion) {
        return false;
    }
    const uint32_t count = host::ReadLE32(bytes + 8);
    if (count > uint32_t(kMaxCursorPictures)) {
        return false;
    }
    size_t at = kHeaderBytes;
    std::vector<CursorPicture> pictures;
    for (uint32_t i = 0; i < count; ++i) {
        // at never passes size, so the unsigned subtraction cannot wrap.
        if (size - at < kEntryBytes) {
            return false;
        }
        CursorPicture p;
        p.resource = int(host::ReadLE32(bytes + at));
        p.width = host::ReadLE16(bytes + at + 4);
        p.height = host::ReadLE16(bytes + at + 6);
        p.hotX = host::ReadLE16(bytes + at + 8);
        p.hotY = host::ReadLE16(bytes + at + 10);
        at += kEntryBytes;
        if (p.width < 1 || p.height < 1 || p.width > kMaxCursorSide || p.height > kMaxCursorSide || p.hotX >= p.width ||
            p.hotY >= p.height) {
            return false;
        }
        const size_t n = size_t(p.width) * size_t(p.height);
        // The division rounds down, so a partial pixel fails: 32 x 32 needs 1024 pixels, and 4095
        // bytes hold 1023.
        if ((size - at) / 4 < n) {
            return false;
        }
        p.pixels.resize(n);
        for (size_t k = 0; k < n; ++k) {
            p.pixels[k] = host::ReadLE32(bytes + at + 4 * k);
        }
        at += 4 * n;
        pictures.push_back(std::move(p));
    }
    // Filled only after every picture has passed; a failure above leaves out empty.
    out = std::move(pictures);
    return true;
}

std::vector<uint8_t> WriteCursorFile(const std::vector<CursorPicture>& pictures)
{
    std::vector<uint8_t> out(kMagic, kMagic + 4);
    host::AppendLE32(out, kCursorFileVersion);
    host::AppendLE32(out, uint32_t(pictures.size()));
    for (const CursorPicture& p : pictures) {
        host::AppendLE32(out, uint32_t(p.resource));
        Put16(out, p.width);
        Put16(out, p.height);
        Put16(out, p.hotX);
        Put16(out, p.hotY);
        // Writes as many pixels as the vector holds, so that must be width x height for the next
        // entry to be found.
        for (uint32_t px : p.pixels) {
            host::AppendLE32(out, px);
        }
    }
    return out;
}

int LoadCursorPictures(const char* path)
{
    if (path == nullptr || path[0] == '\0') {
        return 0;
    }
    host::FileFacts facts;
    const int file = host::OpenFileWithFacts(path, host::kFileRead, host::kOpenExisting, &facts);
    if (file == host::kInvalidFile) {
        return 0;
    }
    std::vector<uint8_t> bytes;
    // Checked before the buffer is sized. An empty file counts as damaged, while one that cannot
    // be opened returns 0 without a log line.
    bool read = facts.size > 0 && facts.size <= kMaxFileBytes;
    if (read) {
        bytes.resize(size_t(facts.size));
        uint32_t got = 0;
        read = host::ReadFile(file, bytes.data(), uint32_t(bytes.size()), &got) && got == bytes.size();
    }
    host::CloseFile(file);
    std::vector<CursorPicture> pictures;
    if (!read || !ParseCursorFile(bytes.data(), bytes.size(), pictures)) {
        LogLine("cursor pictures: CURSOR.QVU is damaged\n");
        return 0;
    }
    Adopt(pictures);
    return 1;
}

host::Cursor* GetPictureCursor(int resource)
{
    // One look at the program folder: without the file the system's shapes stand in.
    if (!s_tried) {
        // Set before the load, so a missing or damaged file is not tried again at each lookup.
        s_tried = true;
        LoadCursorPictures(MakeDataFolderPath(kCursorFileName));
    }
    for (int i = 0; i < s_madeCount; ++i) {
        if (s_made[i].resource == resource) {
            return s_made[i].cursor;
        }
    }
    return nullptr;
}
