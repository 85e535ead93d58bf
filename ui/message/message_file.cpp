/*
 * Loads one message table whole into a block of its own and hands out bounds-checked pointers into
 * it. Both loading paths fill a fresh block and pass it to TakeTable, which either installs it in
 * place of the old table or frees it. The block and the allocator it came from are kept together,
 * because Release has to give it back the same way. The event variant skips loading and writes a
 * one-entry table itself, whose text can be replaced in place.
 */
#include "ui/message/message_file.h"

#include <cstring>
#include <new>

#include "host/bytes.h"
#include "ovgl/memory_allocator.h"
#include "platform/err_log_file.h"
#include "platform/text_format.h"

using host::ReadLE16;

uint8_t* CMessageFile::AllocData(uint32_t size, ovgl::IMemoryAllocator* allocator)
{
    if (allocator != nullptr) {
        return static_cast<uint8_t*>(allocator->Alloc(size, &ovgl::kProgramRecord));
    }
    return new (std::nothrow) uint8_t[size];
}

// The allocator must be the one AllocData was given for this block; null means the block came from
// new[].
void CMessageFile::FreeData(uint8_t* data, ovgl::IMemoryAllocator* allocator)
{
    if (data == nullptr) {
        return;
    }
    if (allocator != nullptr) {
        allocator->Free(data);
    } else {
        delete[] data;
    }
}

// The link to the next table is cleared too, so a walk along a chain has to fetch the next pointer
// before it releases a table.
void CMessageFile::Release()
{
    FreeData(m_data, m_allocator);
    m_data = nullptr;
    m_allocator = nullptr;
    m_fileId = -1;
    m_entryCount = 0;
    m_next = nullptr;
    m_size = 0;
}

// Only the single byte at the offset is vouched for; a caller reading several bytes has to ask for
// the last one as well.
const uint8_t* CMessageFile::GetPointer(uint32_t offset) const
{
    if (m_data == nullptr || offset >= m_size) {
        return nullptr;
    }
    return m_data + offset;
}

// A table of 3 entries needs 2 + 4 * 3 = 14 bytes, so 13 are refused. The old table survives a
// refusal, since Release runs after the check.
int CMessageFile::TakeTable(int fileId, uint8_t* data, uint32_t size, ovgl::IMemoryAllocator* allocator)
{
    // The count and the offsets must be there; offsets past the data are caught when read.
    if (size < 2 || 2 + 4 * uint64_t(ReadLE16(data)) > size) {
        LogLine("message file: table shorter than its entry list, skipped\n");
        FreeData(data, allocator);
        return 0;
    }
    Release();
    m_fileId = fileId;
    m_entryCount = int(ReadLE16(data));
    m_size = size;
    m_data = data;
    m_allocator = allocator;
    return 1;
}

int CMessageFile::Load(int fileId, const char* path, CMessageFileAccess* access, ovgl::IMemoryAllocator* allocator)
{
    if (path == nullptr || access == nullptr || fileId == -1) {
        return 0;
    }
    if (access->Open(path) == 0) {
        return 0;
    }
    uint32_t size = access->GetSize();
    // The size comes from the file: a crafted claim must not make us allocate and clear gigabytes.
    if (size > kMessageFileReadLimit) {
        char line[300];
        FormatTextBounded(line, sizeof line,
                          "message file: %s claims %u bytes, more than a message file holds, skipped\n", path, size);
        LogLine(line);
        access->Close();
        return 0;
    }
    uint8_t* data = size != 0 ? AllocData(size, allocator) : nullptr;
    if (data == nullptr) {
        access->Close();
        return 0;
    }
    // A container cut short copies fewer bytes than it claims: the rest must not be stale memory.
    std::memset(data, 0, size);
    uint32_t read = access->Read(data);
    access->Close();
    if (read == 0) {
        FreeData(data, allocator);
        return 0;
    }
    // After a short read only the bytes delivered count as the table, so GetPointer refuses
    // offsets into the zeroed tail.
    return TakeTable(fileId, data, read < size ? read : size, allocator);
}

int CMessageFile::LoadFromMemory(int fileId, const uint8_t* data, uint32_t size, ovgl::IMemoryAllocator* allocator)
{
    if (data == nullptr || size == 0 || fileId == -1) {
        return 0;
    }
    uint8_t* copy = AllocData(size, allocator);
    if (copy == nullptr) {
        return 0;
    }
    std::memcpy(copy, data, size);
    return TakeTable(fileId, copy, size, allocator);
}

int CEventMessageFile::Create(ovgl::IMemoryAllocator* allocator)
{
    // The new block is obtained before Release, so a failed allocation leaves the old table as it
    // was.
    uint8_t* block = AllocData(kEventMessageBlockBytes, allocator);
    if (block == nullptr) {
        return 0;
    }
    std::memset(block, 0, kEventMessageBlockBytes);
    block[0] = 1; // one entry at offset 6
    block[2] = 6;
    Release();
    m_fileId = kEventMessageFileId;
    m_entryCount = 1;
    m_size = kEventMessageBlockBytes;
    m_data = block;
    m_allocator = allocator;
    return 1;
}

int CEventMessageFile::SetText(const uint8_t* code, uint32_t size)
{
    if (code == nullptr || m_data == nullptr) {
        return 0;
    }
    // 1,024 bytes less the 6 of the header and one closing zero leave 1,017.
    constexpr uint32_t kRoom = kEventMessageBlockBytes - 6 - 1;
    uint8_t* block = m_data;
    std::memset(block, 0, kEventMessageBlockBytes);
    block[0] = 1;
    block[2] = 6;
    std::memcpy(block + 6, code, size < kRoom ? size : kRoom);
    m_fileId = kEventMessageFileId;
    m_entryCount = 1;
    return 1;
}

int MessageFileIdFromName(const char* name)
{
    // The length test has to come before positions 6 and 7 are read.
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
