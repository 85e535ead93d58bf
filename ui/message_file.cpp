/*
 * Keeps one message table in memory, filled from a file, from a caller's bytes, or as a
 * single-entry block whose text is rewritten in place. Load and LoadFromMemory both end in
 * TakeTable, which checks the entry list before it drops the current table, so a failed load
 * leaves the old one in use. The object owns its bytes, and pointers from GetPointer end with the
 * next Release or successful load.
 */
#include "ui/message_file.h"

#include <cstring>

#include "platform/err_log_file.h"

namespace {

uint32_t ReadLE16(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8;
}

} // namespace

void CMessageFile::Release()
{
    m_data.reset();
    m_fileId = -1;
    m_entryCount = 0;
    m_next = nullptr;
    m_size = 0;
}

// The check covers the byte at offset alone; how far a reader may go from there is for the caller
// to bound.
const uint8_t* CMessageFile::GetPointer(uint32_t offset) const
{
    if (m_data == nullptr || offset >= m_size) {
        return nullptr;
    }
    return m_data.get() + offset;
}

int CMessageFile::TakeTable(int fileId, std::unique_ptr<uint8_t[]> data, uint32_t size)
{
    // The count and the offsets must be there; offsets past the data are caught when read.
    if (size < 2 || 2 + 4 * uint64_t(ReadLE16(data.get())) > size) {
        LogLine("message file: table shorter than its entry list, skipped\n");
        return 0;
    }
    Release();
    m_fileId = fileId;
    // Read before the move below, which leaves data null.
    m_entryCount = int(ReadLE16(data.get()));
    m_size = size;
    m_data = std::move(data);
    return 1;
}

int CMessageFile::Load(int fileId, const char* path, CMessageFileAccess* access)
{
    if (path == nullptr || access == nullptr || fileId == -1) {
        return 0;
    }
    if (access->Open(path) == 0) {
        return 0;
    }
    uint32_t size = access->GetSize();
    if (size == 0) {
        access->Close();
        return 0;
    }
    std::unique_ptr<uint8_t[]> data(new (std::nothrow) uint8_t[size]);
    if (data == nullptr) {
        access->Close();
        return 0;
    }
    uint32_t read = access->Read(data.get());
    access->Close();
    if (read == 0) {
        return 0;
    }
    // After a short read the table is judged by the bytes that arrived, not by the file's size.
    return TakeTable(fileId, std::move(data), read < size ? read : size);
}

int CMessageFile::LoadFromMemory(int fileId, const uint8_t* data, uint32_t size)
{
    if (data == nullptr || size == 0 || fileId == -1) {
        return 0;
    }
    std::unique_ptr<uint8_t[]> copy(new (std::nothrow) uint8_t[size]);
    if (copy == nullptr) {
        return 0;
    }
    std::memcpy(copy.get(), data, size);
    return TakeTable(fileId, std::move(copy), size);
}

int CEventMessageFile::Create()
{
    std::unique_ptr<uint8_t[]> block(new (std::nothrow) uint8_t[kEventMessageBlockBytes]());
    if (block == nullptr) {
        return 0;
    }
    block[0] = 1; // one entry at offset 6
    block[2] = 6;
    Release();
    m_fileId = kEventMessageFileId;
    m_entryCount = 1;
    m_size = kEventMessageBlockBytes;
    m_data = std::move(block);
    return 1;
}

// Needs the block from Create, since the full kEventMessageBlockBytes are written. The block is
// zeroed before the copy, so code must not point into it.
int CEventMessageFile::SetText(const uint8_t* code, uint32_t size)
{
    if (code == nullptr || m_data == nullptr) {
        return 0;
    }
    // Six bytes go to the count and offset, and one stays zero so that the text is terminated even
    // when it is cut.
    constexpr uint32_t kRoom = kEventMessageBlockBytes - 6 - 1;
    uint8_t* block = m_data.get();
    std::memset(block, 0, kEventMessageBlockBytes);
    block[0] = 1;
    block[2] = 6;
    std::memcpy(block + 6, code, size < kRoom ? size : kRoom);
    m_fileId = kEventMessageFileId;
    m_entryCount = 1;
    return 1;
}

// The seventh and eighth characters are the number: "abcdef12.dat" gives 12. Failure gives -1,
// which both load methods refuse as an id.
int MessageFileIdFromName(const char* name)
{
    if (name == nullptr || std::strlen(name) < 8) {
        return -1;
    }
    char a = name[6];
    char b = name[7];
    if (a < '0' || a > '9' || b < '0' || b > '9') {
        return -1;
    }
    return (a - '0') * 10 + (b - '0');
}
