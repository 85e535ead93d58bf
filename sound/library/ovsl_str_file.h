#pragma once

#include <atomic>
#include <cstdint>

#include "host/thread.h"

// Kinds of a stream file.
constexpr int kStrFileClosed = 0;
constexpr int kStrFileCdrom = 1;
constexpr int kStrFileMemory = 2;
constexpr int kStrFileFixed = 3;
constexpr int kStrFileOther = 4;

// Byte access to a stream's file: a block in memory, or a file on disk read in pieces as the
// stream plays. The reference count keeps it alive while streams read from it; a derived file's
// first reference and last release let it hold its owner meanwhile. Reads are safe from several
// threads (two streams may play from one file).
class COvslStrFile {
public:
    COvslStrFile() { m_lock.Initialize(); }
    virtual ~COvslStrFile();
    COvslStrFile(const COvslStrFile&) = delete;
    COvslStrFile& operator=(const COvslStrFile&) = delete;

    // -8 when already open, -5 without a pointer.
    virtual int32_t OpenMemory(const void* data, uint64_t size);
    // -8 when already open, -5 without a path, -9 when it cannot be opened (a log line).
    virtual int32_t OpenFile(const char* path);
    virtual void Close();
    // -3 when not open, -5 without a destination or (memory) a range past the end, -10 for a
    // failed or short read from disk (a log line); 0 for a size of 0.
    virtual int32_t Read(void* out, uint32_t size, uint64_t offset);
    uint64_t GetSize() const { return m_size; }
    // The address at the offset of a memory file, else null.
    const uint8_t* GetPointer(uint64_t offset) const;
    int GetKind() const { return m_kind; }
    bool IsOpen() const { return m_kind != kStrFileClosed; }
    bool IsInUse() const { return m_refs.load() > 0; }
    bool IsMemory() const { return m_kind == kStrFileMemory; }
    int GetLastError() const { return m_lastError; }

    void AddRef();
    // The step to 0 calls OnLastRelease, which may end the object: nothing of it is read after.
    void Release();
    int32_t GetRefCount() const { return m_refs.load(); }

protected:
    virtual void OnFirstReference() {}
    virtual void OnLastRelease() {}
    // For a derived file that reads through another layer: its open state and size, and the lock
    // every reader takes.
    void SetOpenKind(int kind, uint64_t size)
    {
        m_kind = kind;
        m_size = size;
    }
    host::CriticalSection& GetLock() const { return m_lock; }
    void SetLastError(int error) { m_lastError = error; }

private:
    mutable host::CriticalSection m_lock; // one file position for every reader
    uint64_t m_size = 0;
    const uint8_t* m_memory = nullptr;
    int m_kind = kStrFileClosed;
    int m_file = -1;
    int m_lastError = 0;
    std::atomic<int32_t> m_refs{0};
};

// Holds one reference to a stream file; copies hold their own.
class COvslStrFileRef {
public:
    COvslStrFileRef() = default;
    explicit COvslStrFileRef(COvslStrFile* file) : m_file(file)
    {
        if (m_file != nullptr) {
            m_file->AddRef();
        }
    }
    COvslStrFileRef(const COvslStrFileRef& other) : COvslStrFileRef(other.m_file) {}
    COvslStrFileRef& operator=(const COvslStrFileRef& other)
    {
        if (this != &other) {
            COvslStrFile* old = m_file;
            m_file = other.m_file;
            if (m_file != nullptr) {
                m_file->AddRef();
            }
            if (old != nullptr) {
                old->Release();
            }
        }
        return *this;
    }
    ~COvslStrFileRef() { Reset(); }
    void Reset()
    {
        COvslStrFile* old = m_file;
        m_file = nullptr;
        if (old != nullptr) {
            old->Release();
        }
    }
    COvslStrFile* Get() const { return m_file; }
    explicit operator bool() const { return m_file != nullptr; }

private:
    COvslStrFile* m_file = nullptr;
};
