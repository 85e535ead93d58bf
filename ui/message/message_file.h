#pragma once

// Message files: the tables of byte-coded messages in "Msg\QVUMSGnn.QVU", loaded whole at start-up.
// Message id / 5000 is the file, id % 5000 the entry.

#include <cstdint>

namespace ovgl {
class IMemoryAllocator;
}

constexpr int kMessageIdsPerFile = 5000;
constexpr int kMessageFileSlots = 30;
constexpr int kEventMessageFileId = 99;
constexpr int kEventMessageId = 495'000;
constexpr uint32_t kMessageFileReadLimit = 524'288;
constexpr int kEventMessageBlockBytes = 1024;

// Reads one message file's payload while loading.
class CMessageFileAccess {
public:
    virtual ~CMessageFileAccess() = default;
    virtual int Open(const char* path) = 0;
    virtual void Close() = 0;
    virtual uint32_t GetSize() = 0;
    virtual uint32_t Read(uint8_t* buffer) = 0;
    virtual int Init() { return 1; }
    virtual void Shutdown() = 0;
};

// One loaded message table: u16 entry count, u32 offsets, then the byte code.
class CMessageFile {
public:
    CMessageFile() = default;
    virtual ~CMessageFile() { Release(); }
    CMessageFile(const CMessageFile&) = delete;
    CMessageFile& operator=(const CMessageFile&) = delete;

    virtual void Release();
    // data + offset when offset < size, else null.
    virtual const uint8_t* GetPointer(uint32_t offset) const;

    // 1 when the payload was read and holds at least its entry count and offset table. The data
    // comes from the allocator (tag 37), or from the heap when it is null.
    int Load(int fileId, const char* path, CMessageFileAccess* access, ovgl::IMemoryAllocator* allocator = nullptr);
    // Takes a table from memory (copied); the same checks as Load.
    int LoadFromMemory(int fileId, const uint8_t* data, uint32_t size, ovgl::IMemoryAllocator* allocator = nullptr);

    int GetFileId() const { return m_fileId; }
    int GetEntryCount() const { return m_entryCount; }
    uint32_t GetSize() const { return m_size; }
    CMessageFile* GetNext() const { return m_next; }
    void SetNext(CMessageFile* next) { m_next = next; }

protected:
    uint8_t* AllocData(uint32_t size, ovgl::IMemoryAllocator* allocator);
    void FreeData(uint8_t* data, ovgl::IMemoryAllocator* allocator);
    // Takes ownership of data (from allocator); frees it when the table is refused.
    int TakeTable(int fileId, uint8_t* data, uint32_t size, ovgl::IMemoryAllocator* allocator);

    int m_fileId = -1;
    int m_entryCount = 0;
    CMessageFile* m_next = nullptr;
    uint32_t m_size = 0;
    uint8_t* m_data = nullptr;
    ovgl::IMemoryAllocator* m_allocator = nullptr;
};

// A one-entry table of 1,024 bytes for a byte-code text given at run time (file 99).
class CEventMessageFile : public CMessageFile {
public:
    int Create(ovgl::IMemoryAllocator* allocator = nullptr);
    // Copies up to 1,017 bytes of byte code; the block's last byte stays 0. `size` bounds the
    // caller's buffer (the copy stops there).
    int SetText(const uint8_t* code, uint32_t size);
};

// "QVUMSGnn.QVU": the two digits at positions 6 and 7, -1 when either is not a digit.
int MessageFileIdFromName(const char* name);
