/*
 * Opens, reads, writes and closes files through the engine's file system, which is looked up anew
 * for each operation. The open methods differ in mode, path sort and failure text, and share
 * OpenWith, which builds the path and stores the 64-bit handle as two 32-bit halves. Without an
 * engine system the operations return 0 or zeros and do not touch the stored error code. Failed
 * opens with a failure text are written to the log, which is itself a CFile.
 */
#include "platform/file.h"

#include "ovgl/system.h"
#include "platform/err_log_file.h"
#include "platform/paths.h"
#include "platform/text_format.h"

namespace {

// These values are also the sort argument of the public BuildPath, so callers depend on the
// numbers.
constexpr int kSortWrite = 0;
constexpr int kSortRead = 1;
constexpr int kSortUpdate = 2;

ovgl::CFileSystem* FileSystem()
{
    ovgl::CDX9System* system = ovgl::GetSystem();
    return system != nullptr ? system->GetFileSystem() : nullptr;
}

} // namespace

CFile::~CFile()
{
    // Virtual calls in a destructor reach CFile's own versions, so an override of Close in a
    // derived class does not run here.
    if (IsOpen() != 0) {
        Close();
    }
}

// The sort matters for four kinds: a data name gets its folder for reading alone, while a scenario
// name gets one for writing and updating but not for reading.
const char* CFile::BuildPath(const char* name, int kind, int sort)
{
    switch (kind) {
    case kFolderProgram:
        return sort != kSortUpdate ? MakeModulePath(name) : name;
    case kFolderData:
        return sort == kSortRead ? MakeDataFolderPath(name) : name;
    case kFolderSaveData:
        return MakeSaveDataPath(name);
    case kFolderEdit:
        return MakeEditPath(name);
    case kFolderExchange:
        return MakeExchangePath(name);
    case kFolderParts:
        return MakePartsPath(name);
    case kFolderUser:
        return MakeUserFolderPath(name);
    case kFolderLog:
        return sort == kSortWrite ? MakeLogPath(name) : name;
    case kFolderPrevious:
        return MakePreviousInstallmentPath(name);
    case kFolderScenario:
        return sort != kSortRead ? MakeScenarioPath(name) : name;
    default:
        return name;
    }
}

int CFile::OpenWith(const char* name, int kind, int sort, uint32_t mode, const char* failureFormat)
{
    ovgl::CFileSystem* fs = FileSystem();
    if (fs == nullptr || name == nullptr) {
        return 0;
    }
    // The old file is closed before the new one is tried, so after a failed open the object holds
    // no file.
    if (IsOpen() != 0) {
        Close();
    }
    const char* path = BuildPath(name, kind, sort);
    ovgl::FileHandle h = 0;
    int error = fs->Open(path, mode, 2, &h, 0, 0);
    if (error != ovgl::kFsOk) {
        // A later success does not reset this code; it describes the last failure, not the last
        // call.
        m_lastError = error;
        if (failureFormat != nullptr) {
            char line[516];
            FormatTextBounded(line, sizeof line, failureFormat, error, path);
            LogLine(line);
        }
        return 0;
    }
    m_handle[0] = uint32_t(h);
    m_handle[1] = uint32_t(h >> 32);
    return IsOpen();
}

int CFile::OpenWrite(const char* name, int, int kind)
{
    return OpenWith(name, kind, kSortWrite, ovgl::kFileModeWrite | ovgl::kFileModeCreate,
                    "failed(err [%d]) to open %s to write\n");
}

int CFile::OpenRead(const char* name, int, int kind)
{
    return OpenWith(name, kind, kSortRead, ovgl::kFileModeRead, "failed(err [%d]) to open %s to read\n");
}

int CFile::OpenUpdate(const char* name, int, int kind)
{
    return OpenWith(name, kind, kSortUpdate, ovgl::kFileModeReadWrite, nullptr);
}

int CFile::OpenWriteQuiet(const char* name, int, int kind)
{
    // The update sort chooses the path here, so program and log names stay as given, where
    // OpenWrite puts them in their folders.
    return OpenWith(name, kind, kSortUpdate, ovgl::kFileModeWrite | ovgl::kFileModeCreate, nullptr);
}

int CFile::Close()
{
    ovgl::CFileSystem* fs = FileSystem();
    if (fs == nullptr || IsOpen() == 0) {
        return 0;
    }
    ovgl::FileHandle h = GetHandle();
    int error = fs->Close(&h, 0);
    // The handle is dropped even when the close fails, so the object can be opened again and the
    // destructor does not try a second close.
    m_handle[0] = 0xFFFFFFFFu;
    m_handle[1] = 0;
    if (error != ovgl::kFsOk) {
        m_lastError = error;
    }
    return error == ovgl::kFsOk ? 1 : 0;
}

// outCount may be null, and it is left untouched on failure. A failed read does not change the
// stored error code, whereas a failed write does.
int CFile::Read(void* buffer, uint32_t count, uint32_t* outCount)
{
    ovgl::CFileSystem* fs = FileSystem();
    if (fs == nullptr || IsOpen() == 0) {
        return 0;
    }
    uint64_t moved = 0;
    if (fs->Read(GetHandle(), buffer, count, &moved, 0) != ovgl::kFsOk) {
        return 0;
    }
    if (outCount != nullptr) {
        *outCount = uint32_t(moved);
    }
    return 1;
}

int CFile::Write(const void* buffer, uint32_t count, uint32_t* outCount)
{
    ovgl::CFileSystem* fs = FileSystem();
    if (fs == nullptr || IsOpen() == 0) {
        return 0;
    }
    uint64_t moved = 0;
    if (const int error = fs->Write(GetHandle(), buffer, count, &moved, 0); error != ovgl::kFsOk) {
        m_lastError = error;
        return 0;
    }
    if (outCount != nullptr) {
        *outCount = uint32_t(moved);
    }
    return 1;
}

// A result of 0 stands for failure as well as for the start of the file.
uint32_t CFile::Seek(int32_t offset, int origin)
{
    ovgl::CFileSystem* fs = FileSystem();
    if (fs == nullptr || IsOpen() == 0) {
        return 0;
    }
    uint64_t position = 0;
    if (fs->Seek(GetHandle(), int64_t(offset), origin, &position, 1) != ovgl::kFsOk) {
        return 0;
    }
    return uint32_t(position);
}

int CFile::IsOpen() const
{
    // Both halves are compared: a handle with 0xFFFFFFFF in the low half and a nonzero high half
    // counts as open, and so does an all-zero one.
    return (m_handle[0] != 0xFFFFFFFFu || m_handle[1] != 0) ? 1 : 0;
}

// 0 means an empty file, a file that is not open or a failed query; sizes are cut to their low 32
// bits.
uint32_t CFile::GetSize()
{
    ovgl::CFileSystem* fs = FileSystem();
    if (fs == nullptr || IsOpen() == 0) {
        return 0;
    }
    ovgl::FileInfoRecord info;
    if (fs->GetInfo(GetHandle(), &info) != ovgl::kFsOk) {
        return 0;
    }
    return uint32_t(info.size);
}

ovgl::FileHandle CFile::GetHandle() const
{
    // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
    return ovgl::FileHandle(m_handle[0]) | ovgl::FileHandle(m_handle[1]) << 32;
}

void CFile::GetFileTime(uint32_t out[2])
{
    out[0] = out[1] = 0;
    ovgl::CFileSystem* fs = FileSystem();
    if (fs == nullptr || IsOpen() == 0) {
        return;
    }
    ovgl::FileInfoRecord info;
    if (fs->GetInfo(GetHandle(), &info) != ovgl::kFsOk) {
        return;
    }
    const ovgl::FileDate& d = info.written;
    // 7 March 2024, 09:05:02 gives 0x070307E8 and 0x00020509. The day is in the top byte, so
    // comparing these words as numbers does not put dates in order.
    out[0] = uint32_t(d.year) | uint32_t(d.month) << 16 | uint32_t(d.day) << 24;
    out[1] = uint32_t(d.hour) | uint32_t(d.minute) << 8 | uint32_t(d.second) << 16;
}
