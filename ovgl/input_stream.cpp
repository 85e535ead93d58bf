/*
 * Byte input streams over a memory block or a file, with base versions of Skip and Read that need
 * only a working ReadByte. The memory stream moves a position within a borrowed block, while the
 * file stream holds one handle and passes its calls to the engine's file system, looked up anew
 * each time. Reads and skips return the bytes covered, so a short count or 0 marks the end, and
 * for files also a failure.
 */
#include "ovgl/input_stream.h"

#include <cstring>

#include "ovgl/system.h"

namespace ovgl {

namespace {

CFileSystem* FileSystem()
{
    CDX9System* system = GetSystem();
    return system != nullptr ? system->GetFileSystem() : nullptr;
}

} // namespace

uint32_t IInputStream::Skip(uint32_t count)
{
    uint32_t n = 0;
    uint8_t b = 0;
    // The count is tested first, so no byte beyond it is consumed.
    while (n < count && ReadByte(&b) != 0) {
        ++n;
    }
    return n;
}

uint32_t IInputStream::Read(void* buffer, uint32_t offset, uint32_t count)
{
    uint8_t* out = static_cast<uint8_t*>(buffer) + offset;
    uint32_t n = 0;
    while (n < count && ReadByte(&out[n]) != 0) {
        ++n;
    }
    return n;
}

int CByteArrayInputStream::Attach(const void* base, uint32_t offset, uint32_t size)
{
    // A null base leaves an earlier attachment in place.
    if (base == nullptr) {
        return 0;
    }
    // The block is not copied and must outlive its use here; size counts from offset, not from
    // base.
    m_data = static_cast<const uint8_t*>(base) + offset;
    m_size = size;
    m_position = 0;
    return 1;
}

uint32_t CByteArrayInputStream::Close()
{
    m_data = nullptr;
    m_size = 0;
    m_position = 0;
    return 0;
}

uint32_t CByteArrayInputStream::Skip(uint32_t count)
{
    // Position never passes size, so this cannot wrap: size 10 at position 8 leaves 2, and a skip
    // of 5 returns 2.
    uint32_t left = m_size - m_position;
    uint32_t n = count < left ? count : left;
    m_position += n;
    return n;
}

uint32_t CByteArrayInputStream::ReadByte(uint8_t* outByte)
{
    if (m_data == nullptr || m_position >= m_size) {
        return 0;
    }
    *outByte = m_data[m_position++];
    return 1;
}

uint32_t CByteArrayInputStream::Read(void* buffer, uint32_t offset, uint32_t count)
{
    uint32_t left = m_size - m_position;
    uint32_t n = count < left ? count : left;
    // After Close the count is 0, which keeps the null data pointer away from memcpy.
    if (n != 0) {
        std::memcpy(static_cast<uint8_t*>(buffer) + offset, m_data + m_position, n);
        m_position += n;
    }
    return n;
}

CSimpleFileInputStream::~CSimpleFileInputStream()
{
    Close();
}

int CSimpleFileInputStream::Open(const char* path, uint32_t modeFlags, int priority, int)
{
    // Releases the previous handle, even if the new open then fails.
    Close();
    CFileSystem* fs = FileSystem();
    if (fs == nullptr) {
        return 0;
    }
    FileHandle h = 0;
    if (fs->Open(path, modeFlags | kFileModeRead, priority, &h, 0, 0) != kFsOk) {
        m_handle = 0;
        return 0;
    }
    m_handle = h;
    return 1;
}

uint32_t CSimpleFileInputStream::Close()
{
    CFileSystem* fs = FileSystem();
    if (m_handle == 0 || fs == nullptr) {
        m_handle = 0;
        return 0;
    }
    FileHandle h = m_handle;
    int r = fs->Close(&h, 0);
    m_handle = 0;
    // Error codes are negative and wrap here: kFsBusy (-8) comes back as 0xFFFFFFF8.
    return uint32_t(r);
}

uint32_t CSimpleFileInputStream::Skip(uint32_t count)
{
    CFileSystem* fs = FileSystem();
    if (m_handle == 0 || fs == nullptr) {
        return 0;
    }
    uint64_t before = fs->GetPosition(m_handle);
    uint64_t after = 0;
    // Origin 1 seeks from the current position.
    if (fs->Seek(m_handle, int64_t(count), 1, &after, 0) != kFsOk) {
        return 0;
    }
    return uint32_t(after - before);
}

uint32_t CSimpleFileInputStream::ReadByte(uint8_t* outByte)
{
    return Read(outByte, 0, 1);
}

uint32_t CSimpleFileInputStream::Read(void* buffer, uint32_t offset, uint32_t count)
{
    CFileSystem* fs = FileSystem();
    if (m_handle == 0 || fs == nullptr) {
        return 0;
    }
    uint64_t got = 0;
    if (fs->Read(m_handle, static_cast<uint8_t*>(buffer) + offset, count, &got, 0) != kFsOk) {
        return 0;
    }
    return uint32_t(got);
}

} // namespace ovgl
