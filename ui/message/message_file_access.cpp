/*
 * Reads packed message files through one reusable buffer. Open loads the raw bytes and attaches a
 * container that borrows them, GetSize and Read work on that container, and Close drops it. The
 * buffer outlives Close so that the next file can use it, and is freed in Shutdown.
 */
#include "ui/message/message_file_access.h"

#include <cstring>

#include "ovgl/file_system.h"
#include "ovgl/system.h"
#include "platform/err_log_file.h"
#include "platform/lw2_mem_file.h"
#include "platform/text_format.h"

CQorvuMessageFileAccess::CQorvuMessageFileAccess() = default;

CQorvuMessageFileAccess::~CQorvuMessageFileAccess()
{
    Close();
}

// Open calls this as well, so it may run repeatedly; a buffer that exists is kept.
int CQorvuMessageFileAccess::Init()
{
    if (m_buffer == nullptr) {
        m_buffer.reset(new (std::nothrow) uint8_t[kMessageFileReadLimit]);
    }
    return m_buffer != nullptr ? 1 : 0;
}

void CQorvuMessageFileAccess::Shutdown()
{
    Close();
    m_buffer.reset();
}

int CQorvuMessageFileAccess::Open(const char* path)
{
    // The previous container may still point into the buffer, so it has to go before the buffer is
    // filled again.
    Close();
    if (path == nullptr || Init() == 0) {
        return 0;
    }
    std::memset(m_buffer.get(), 0, kMessageFileReadLimit);
    ovgl::CDX9System* system = ovgl::GetSystem();
    ovgl::CFileSystem* fs = system != nullptr ? system->GetFileSystem() : nullptr;
    if (fs == nullptr) {
        return 0;
    }
    ovgl::FileHandle handle = 0;
    int error = fs->Open(path, ovgl::kFileModeRead, 2, &handle, 0, 0);
    if (error != ovgl::kFsOk) {
        char line[516];
        FormatTextBounded(line, sizeof(line), "failed(err [%d]) to open %s to read\n", error, path);
        LogLine(line);
        return 0;
    }
    uint64_t got = 0;
    int readError = fs->Read(handle, m_buffer.get(), kMessageFileReadLimit, &got, 0);
    fs->Close(&handle, 0);
    // A read error is let pass when some bytes arrived; attaching the container then decides
    // whether they are enough.
    if (readError != ovgl::kFsOk && got == 0) {
        return 0;
    }
    // The read buffer stays until Close, so the container can borrow it.
    return OpenMemory(m_buffer.get(), uint32_t(got));
}

int CQorvuMessageFileAccess::OpenMemory(const uint8_t* data, uint32_t size)
{
    m_container = std::make_unique<CLw2MemFile>();
    if (data == nullptr || m_container->Attach(nullptr, size, data, 0) == 0) {
        LogLine("message file: not a packed container, skipped\n");
        m_container.reset();
        return 0;
    }
    return 1;
}

void CQorvuMessageFileAccess::Close()
{
    // The container goes first because it may borrow the buffer that is wiped next.
    m_container.reset();
    if (m_buffer != nullptr) {
        std::memset(m_buffer.get(), 0, kMessageFileReadLimit);
    }
}

// Without an open container the size is 0, which makes CMessageFile::Load give up before it
// allocates.
uint32_t CQorvuMessageFileAccess::GetSize()
{
    return m_container != nullptr ? m_container->GetEntrySize() : 0;
}

uint32_t CQorvuMessageFileAccess::Read(uint8_t* buffer)
{
    if (buffer == nullptr || m_container == nullptr) {
        return 0;
    }
    uint32_t size = m_container->ReadEntry(buffer);
    if (size == 0) {
        LogLine("message file: packed entry unreadable, skipped\n");
    }
    return size;
}
