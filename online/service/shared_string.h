#pragma once

#include <cstddef>
#include <cstdint>

#include "host/thread.h"

namespace ovgl {
class IMemoryAllocator;
}

// The one allocator of the service client's strings, arrays and pool chunks (tag 37, zero-filled).
// Until it is set only empty strings exist; an allocation that cannot be made logs a line and
// leaves the string empty or the array as it was.
ovgl::IMemoryAllocator* SetStringAllocator(ovgl::IMemoryAllocator* allocator);
ovgl::IMemoryAllocator* GetStringAllocator();
void* AllocSharedBlock(size_t size); // zero-filled; null without an allocator
void FreeSharedBlock(void* block);

// Fixed-size blocks carved from chunks of the shared allocator; chunks stay until FreeAll.
class BlockPool {
public:
    void Init(uint32_t blockSize, uint32_t blocksPerChunk);
    void* Alloc();
    void Free(void* block);
    void FreeAll();
    uint32_t GetBlockSize() const { return m_blockSize; }
    int CountChunks() const;

private:
    uint32_t m_blockSize = 0;
    uint32_t m_blocksPerChunk = 0;
    void* m_chunks = nullptr; // linked through each chunk's first word
    void* m_free = nullptr;   // linked through each free block's first word
    host::CriticalSection m_lock;
};

// The four pools of string buffers: 80, 144, 272 and 528 bytes (capacities 64 ... 512).
constexpr int kStringPoolCount = 4;
BlockPool& GetStringPool(int index);
// Tests: frees every chunk and makes the pools anew (no string may be alive in them).
void ResetStringPools();

// A reference-counted single-byte text. The characters are preceded by references, length and
// capacity (three 32-bit numbers) and followed by a terminator. Negative references mark a locked
// buffer, which is never shared; the one empty string has references -1.
class SharedString {
public:
    SharedString();
    SharedString(const char* text);
    SharedString(const SharedString& other);
    ~SharedString();
    SharedString& operator=(const SharedString& other);
    SharedString& operator=(const char* text);
    void AssignWide(const char16_t* text);

    SharedString& operator+=(const char* text);
    SharedString& operator+=(char c);
    SharedString& operator+=(const SharedString& other);

    const char* c_str() const { return m_chars; }
    operator const char*() const { return m_chars; }
    int GetLength() const;
    int GetCapacity() const;
    int GetReferences() const;
    bool IsEmpty() const { return GetLength() == 0; }

    void Empty();
    int Find(char c) const;
    int Find(const char* text, int start = 0) const;
    int ReverseFind(char c) const;
    SharedString Mid(int first, int count) const;
    SharedString Mid(int first) const;
    SharedString Left(int count) const;
    SharedString SpanExcluding(const char* set) const;
    int Delete(int index, int count);
    char* GetBuffer(int minimum);
    void ReleaseBuffer(int length = -1);
    void Format(const char* format, ...) __attribute__((format(printf, 2, 3)));

    friend void ReleaseSharedString(SharedString& s);

private:
    void AssignChars(const char* text, int length);
    void Append(const char* text, int length);
    void CopyBeforeWrite();
    char* m_chars;
};

// Drops this string's reference (the empty string is never freed) and leaves it empty.
void ReleaseSharedString(SharedString& s);
