/*
 * Serves byte ranges of a stream's data by absolute offset, from a caller's memory block or from a
 * disk file. m_kind tells which of the two is open, or that none is, and every entry point that
 * touches the data checks it under m_lock. The reference count is kept apart from that lock, as an
 * atomic, and does not hold off Close.
 */
#include "sound/library/ovsl_str_file.h"

#include <cstring>

#include "host/file.h"
#include "platform/err_log_file.h"
#include "sound/library/ovsl_types.h"

namespace {

struct Hold {
    explicit Hold(host::CriticalSection& l) : lock(l) { lock.Enter(); }
    ~Hold() { lock.Leave(); }
    host::CriticalSection& lock;
};

// A full name with a drive letter ("D:\...") tells the drive's kind; others count as other.
int KindOfPath(const char* path)
{
    const size_t length = std::strlen(path);
    // "D:\music.ogg" is looked up by its root "D:\"; a relative or network path has no such root
    // and is not looked up.
    if (length < 3 || length > 259 || path[1] != ':' || path[2] != '\\') {
        return kStrFileOther;
    }
    const char root[4] = {path[0], ':', '\\', '\0'};
    switch (host::GetDriveType(root)) {
    case host::kDriveFixed:
        return kStrFileFixed;
    case host::kDriveCdrom:
        return kStrFileCdrom;
    default:
        return kStrFileOther;
    }
}

} // namespace

COvslStrFile::~COvslStrFile()
{
    // A virtual call from a destructor runs this class's Close, so a derived file has to close its
    // own layer in its own destructor. The lock goes last because Close enters it.
    Close();
    m_lock.Delete();
}

int32_t COvslStrFile::OpenMemory(const void* data, uint64_t size)
{
    Hold hold(m_lock);
    if (IsOpen()) {
        return kOvslAlreadyOpen;
    }
    if (data == nullptr) {
        return kOvslBadArgument;
    }
    // The block is not copied: it must outlive the open state and any address handed out by
    // GetPointer.
    m_memory = static_cast<const uint8_t*>(data);
    m_size = size;
    m_kind = kStrFileMemory;
    return kOvslOk;
}

int32_t COvslStrFile::OpenFile(const char* path)
{
    Hold hold(m_lock);
    if (IsOpen()) {
        return kOvslAlreadyOpen;
    }
    if (path == nullptr || path[0] == '\0') {
        return kOvslBadArgument;
    }
    host::FileFacts facts;
    const int file = host::OpenFileWithFacts(path, host::kFileRead, host::kOpenExisting, &facts);
    if (file == host::kInvalidFile) {
        m_lastError = 2; // not found
        LogLine("sound: a stream file cannot be opened\n");
        return kOvslOpenFailed;
    }
    m_file = file;
    // A size that is not positive is kept as 0, so the unsigned member cannot turn a negative one
    // into a huge length.
    m_size = facts.size > 0 ? uint64_t(facts.size) : 0;
    m_kind = KindOfPath(path);
    return kOvslOk;
}

void COvslStrFile::Close()
{
    Hold hold(m_lock);
    if (m_file != host::kInvalidFile) {
        host::CloseFile(m_file);
    }
    m_file = host::kInvalidFile;
    m_memory = nullptr;
    m_size = 0;
    m_kind = kStrFileClosed;
}

int32_t COvslStrFile::Read(void* out, uint32_t size, uint64_t offset)
{
    Hold hold(m_lock);
    if (!IsOpen()) {
        return kOvslNotStarted;
    }
    if (out == nullptr) {
        return kOvslBadArgument;
    }
    if (size == 0) {
        return kOvslOk;
    }
    if (m_kind == kStrFileMemory) {
        // Compared by subtraction because offset + size could wrap: with 100 bytes, offset 90 and
        // size 20, the 10 bytes left are too few and nothing is copied.
        if (offset > m_size || m_size - offset < size) {
            return kOvslBadArgument;
        }
        std::memcpy(out, m_memory + offset, size);
        return kOvslOk;
    }
    uint32_t got = 0;
    // Seek and read stay under one lock, or another reader could move the shared file position
    // between them. A short read counts as a failure, though out may already be partly written.
    if (offset > uint64_t(INT64_MAX) || !host::SeekFile(m_file, int64_t(offset), host::kSeekBegin, nullptr) ||
        !host::ReadFile(m_file, out, size, &got) || got != size) {
        m_lastError = 38; // reached the end of the file
        LogLine("sound: a stream file read failed or came short\n");
        return kOvslReadFailed;
    }
    return kOvslOk;
}

const uint8_t* COvslStrFile::GetPointer(uint64_t offset) const
{
    Hold hold(m_lock);
    // An offset equal to the size gives the address just past the block, which may be compared but
    // not read.
    return m_kind == kStrFileMemory && offset <= m_size ? m_memory + offset : nullptr;
}

void COvslStrFile::AddRef()
{
    // fetch_add returns the count before the step, so exactly the caller that takes it from 0 to 1
    // runs the hook.
    if (m_refs.fetch_add(1) == 0) {
        OnFirstReference();
    }
}

void COvslStrFile::Release()
{
    if (m_refs.fetch_sub(1) == 1) {
        OnLastRelease();
    }
}
