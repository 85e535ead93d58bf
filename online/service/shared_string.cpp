#include "online/service/shared_string.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "host/bytes.h"
#include "host/encoding.h"
#include "ovgl/memory_allocator.h"
#include "platform/err_log_file.h"

namespace {

ovgl::IMemoryAllocator* s_allocator = nullptr;

constexpr int kHeaderBytes = 12; // references, length, capacity
constexpr uint32_t kPoolBlockSizes[kStringPoolCount] = {80, 144, 272, 528};
constexpr int kPoolCapacities[kStringPoolCount] = {64, 128, 256, 512};
constexpr uint32_t kBlocksPerChunk = 64;

// The shared empty string: references -1, length 0, capacity 0, then its terminator.
alignas(4) int32_t s_emptyBlock[4] = {-1, 0, 0, 0};

char* EmptyChars()
{
    return reinterpret_cast<char*>(s_emptyBlock) + kHeaderBytes;
}

int32_t* HeaderOf(char* chars)
{
    return reinterpret_cast<int32_t*>(chars - kHeaderBytes);
}

std::atomic_ref<int32_t> References(char* chars)
{
    return std::atomic_ref<int32_t>(HeaderOf(chars)[0]);
}

BlockPool* Pools()
{
    static BlockPool s_pools[kStringPoolCount];
    static bool s_ready = [] {
        for (int i = 0; i < kStringPoolCount; ++i) {
            s_pools[i].Init(kPoolBlockSizes[i], kBlocksPerChunk);
        }
        std::atexit([] {
            for (int i = 0; i < kStringPoolCount; ++i) {
                s_pools[i].FreeAll();
            }
        });
        return true;
    }();
    (void)s_ready;
    return s_pools;
}

// A buffer for length characters (references 1, length 0, terminator set); null when no memory.
char* NewBuffer(int length)
{
    if (length <= 0) {
        return EmptyChars();
    }
    void* block = nullptr;
    int capacity = length;
    for (int i = 0; i < kStringPoolCount; ++i) {
        if (length <= kPoolCapacities[i]) {
            block = Pools()[i].Alloc();
            capacity = kPoolCapacities[i];
            break;
        }
    }
    if (capacity == length && length > kPoolCapacities[kStringPoolCount - 1]) {
        block = AllocSharedBlock(size_t(length) + kHeaderBytes + 1);
    }
    if (block == nullptr) {
        LogLine("SharedString: no memory for a text buffer\n");
        return nullptr;
    }
    int32_t* header = static_cast<int32_t*>(block);
    header[0] = 1;
    header[1] = 0;
    header[2] = capacity;
    char* chars = static_cast<char*>(block) + kHeaderBytes;
    chars[0] = '\0';
    return chars;
}

void FreeBuffer(char* chars)
{
    int capacity = HeaderOf(chars)[2];
    void* block = chars - kHeaderBytes;
    for (int i = 0; i < kStringPoolCount; ++i) {
        if (capacity == kPoolCapacities[i]) {
            Pools()[i].Free(block);
            return;
        }
    }
    FreeSharedBlock(block);
}

void DropReference(char* chars)
{
    if (chars == EmptyChars()) {
        return;
    }
    if (References(chars).fetch_sub(1) - 1 <= 0) {
        FreeBuffer(chars);
    }
}

int TextLengthOf(const char* text)
{
    return text != nullptr ? int(std::strlen(text)) : 0;
}

} // namespace

ovgl::IMemoryAllocator* SetStringAllocator(ovgl::IMemoryAllocator* allocator)
{
    s_allocator = allocator;
    return allocator;
}

ovgl::IMemoryAllocator* GetStringAllocator()
{
    return s_allocator;
}

void* AllocSharedBlock(size_t size)
{
    if (s_allocator == nullptr) {
        LogLine("SharedString: the shared allocator is not set\n");
        return nullptr;
    }
    void* block = s_allocator->Alloc(size, &ovgl::kProgramRecord);
    if (block != nullptr) {
        std::memset(block, 0, size);
    }
    return block;
}

void FreeSharedBlock(void* block)
{
    if (block != nullptr && s_allocator != nullptr) {
        s_allocator->Free(block);
    }
}

void BlockPool::Init(uint32_t blockSize, uint32_t blocksPerChunk)
{
    m_blockSize = blockSize;
    m_blocksPerChunk = blocksPerChunk;
    m_chunks = nullptr;
    m_free = nullptr;
    m_lock.Initialize();
}

void* BlockPool::Alloc()
{
    m_lock.Enter();
    if (m_free == nullptr) {
        size_t linkBytes = sizeof(void*);
        auto* chunk = static_cast<uint8_t*>(AllocSharedBlock(linkBytes + size_t(m_blocksPerChunk) * m_blockSize));
        if (chunk == nullptr) {
            m_lock.Leave();
            return nullptr;
        }
        *reinterpret_cast<void**>(chunk) = m_chunks;
        m_chunks = chunk;
        // Last to first, so that the first block is handed out first.
        for (uint32_t i = m_blocksPerChunk; i-- > 0;) {
            uint8_t* block = chunk + linkBytes + size_t(i) * m_blockSize;
            *reinterpret_cast<void**>(block) = m_free;
            m_free = block;
        }
    }
    void* block = m_free;
    m_free = *static_cast<void**>(block);
    *static_cast<void**>(block) = nullptr;
    m_lock.Leave();
    return block;
}

void BlockPool::Free(void* block)
{
    if (block == nullptr) {
        return;
    }
    m_lock.Enter();
    *static_cast<void**>(block) = m_free;
    m_free = block;
    m_lock.Leave();
}

void BlockPool::FreeAll()
{
    m_lock.Enter();
    while (m_chunks != nullptr) {
        void* next = *static_cast<void**>(m_chunks);
        FreeSharedBlock(m_chunks);
        m_chunks = next;
    }
    m_free = nullptr;
    m_lock.Leave();
    m_lock.Delete();
}

int BlockPool::CountChunks() const
{
    int count = 0;
    for (void* c = m_chunks; c != nullptr; c = *static_cast<void**>(c)) {
        ++count;
    }
    return count;
}

BlockPool& GetStringPool(int index)
{
    return Pools()[index < 0 || index >= kStringPoolCount ? 0 : index];
}

void ResetStringPools()
{
    for (int i = 0; i < kStringPoolCount; ++i) {
        Pools()[i].FreeAll();
        Pools()[i].Init(kPoolBlockSizes[i], kBlocksPerChunk);
    }
}

SharedString::SharedString() : m_chars(EmptyChars()) {}

SharedString::SharedString(const char* text) : m_chars(EmptyChars())
{
    // Values below 65536 are resource ids, not texts.
    if (reinterpret_cast<uintptr_t>(text) >= 65536) {
        AssignChars(text, TextLengthOf(text));
    }
}

SharedString::SharedString(const SharedString& other) : m_chars(EmptyChars())
{
    if (other.GetReferences() >= 0) {
        References(other.m_chars).fetch_add(1);
        m_chars = other.m_chars;
    } else {
        AssignChars(other.m_chars, other.GetLength());
    }
}

SharedString::~SharedString()
{
    DropReference(m_chars);
}

SharedString& SharedString::operator=(const SharedString& other)
{
    if (m_chars == other.m_chars) {
        return *this;
    }
    if ((GetReferences() < 0 && m_chars != EmptyChars()) || other.GetReferences() < 0) {
        AssignChars(other.m_chars, other.GetLength());
        return *this;
    }
    DropReference(m_chars);
    References(other.m_chars).fetch_add(1);
    m_chars = other.m_chars;
    return *this;
}

SharedString& SharedString::operator=(const char* text)
{
    if (text == nullptr || text[0] == '\0') {
        Empty();
        return *this;
    }
    AssignChars(text, TextLengthOf(text));
    return *this;
}

void SharedString::AssignWide(const char16_t* text)
{
    std::string ansi = host::WideToAnsiText(text);
    AssignChars(ansi.c_str(), int(ansi.size()));
}

void SharedString::AssignChars(const char* text, int length)
{
    if (length <= 0) {
        Empty();
        return;
    }
    bool privateBuffer = GetReferences() <= 1 && m_chars != EmptyChars();
    if (!privateBuffer || GetCapacity() < length) {
        char* fresh = NewBuffer(length);
        if (fresh == nullptr) {
            return;
        }
        // The source may lie in the old buffer: copy before releasing it.
        std::memcpy(fresh, text, size_t(length));
        DropReference(m_chars);
        m_chars = fresh;
    } else {
        std::memmove(m_chars, text, size_t(length));
    }
    HeaderOf(m_chars)[1] = length;
    m_chars[length] = '\0';
}

void SharedString::Append(const char* text, int length)
{
    if (length <= 0) {
        return;
    }
    int old = GetLength();
    if (m_chars != EmptyChars() && GetReferences() <= 1 && old + length <= GetCapacity()) {
        std::memmove(m_chars + old, text, size_t(length));
    } else {
        char* fresh = NewBuffer(old + length);
        if (fresh == nullptr) {
            return;
        }
        std::memcpy(fresh, m_chars, size_t(old));
        std::memcpy(fresh + old, text, size_t(length));
        DropReference(m_chars);
        m_chars = fresh;
    }
    HeaderOf(m_chars)[1] = old + length;
    m_chars[old + length] = '\0';
}

SharedString& SharedString::operator+=(const char* text)
{
    Append(text, TextLengthOf(text));
    return *this;
}

SharedString& SharedString::operator+=(char c)
{
    Append(&c, 1);
    return *this;
}

SharedString& SharedString::operator+=(const SharedString& other)
{
    SharedString keep(other); // appending a string to itself
    Append(keep.m_chars, keep.GetLength());
    return *this;
}

int SharedString::GetLength() const
{
    return HeaderOf(m_chars)[1];
}

int SharedString::GetCapacity() const
{
    return HeaderOf(m_chars)[2];
}

int SharedString::GetReferences() const
{
    return std::atomic_ref<int32_t>(const_cast<int32_t*>(HeaderOf(m_chars))[0]).load();
}

void SharedString::Empty()
{
    if (m_chars == EmptyChars()) {
        return;
    }
    if (GetReferences() < 0) {
        HeaderOf(m_chars)[1] = 0;
        m_chars[0] = '\0';
        return;
    }
    DropReference(m_chars);
    m_chars = EmptyChars();
}

void SharedString::CopyBeforeWrite()
{
    if (GetReferences() <= 1) {
        return;
    }
    int length = GetLength();
    char* fresh = NewBuffer(length);
    if (fresh == nullptr) {
        return;
    }
    std::memcpy(fresh, m_chars, size_t(length) + 1);
    HeaderOf(fresh)[1] = length;
    DropReference(m_chars);
    m_chars = fresh;
}

int SharedString::Find(char c) const
{
    int length = GetLength();
    for (int i = 0; i < length; ++i) {
        if (m_chars[i] == c) {
            return i;
        }
        if (host::IsSjisLeadByte(uint8_t(m_chars[i])) && i + 1 < length) {
            ++i; // a trail byte is never a character of its own
        }
    }
    return -1;
}

int SharedString::Find(const char* text, int start) const
{
    if (text == nullptr || start < 0 || start > GetLength()) {
        return -1;
    }
    const char* hit = std::strstr(m_chars + start, text);
    return hit != nullptr ? int(hit - m_chars) : -1;
}

int SharedString::ReverseFind(char c) const
{
    int found = -1;
    int length = GetLength();
    for (int i = 0; i < length; ++i) {
        if (m_chars[i] == c) {
            found = i;
        }
        if (host::IsSjisLeadByte(uint8_t(m_chars[i])) && i + 1 < length) {
            ++i;
        }
    }
    return found;
}

SharedString SharedString::Mid(int first, int count) const
{
    int length = GetLength();
    first = first < 0 ? 0 : (first > length ? length : first);
    count = count < 0 ? 0 : (count > length - first ? length - first : count);
    if (first == 0 && count == length) {
        return *this;
    }
    SharedString part;
    part.AssignChars(m_chars + first, count);
    return part;
}

SharedString SharedString::Mid(int first) const
{
    return Mid(first, GetLength());
}

SharedString SharedString::Left(int count) const
{
    return Mid(0, count);
}

SharedString SharedString::SpanExcluding(const char* set) const
{
    // By character, as Find walks: the trail byte of "表" is a backslash, not the end of the span.
    const char* stops = set != nullptr ? set : "";
    int length = GetLength();
    for (int i = 0; i < length; ++i) {
        if (std::strchr(stops, m_chars[i]) != nullptr) {
            return Left(i);
        }
        if (host::IsSjisLeadByte(uint8_t(m_chars[i])) && i + 1 < length) {
            ++i;
        }
    }
    return *this;
}

int SharedString::Delete(int index, int count)
{
    int length = GetLength();
    index = index < 0 ? 0 : index;
    if (count <= 0 || index >= length) {
        return length;
    }
    count = count > length - index ? length - index : count;
    CopyBeforeWrite();
    std::memmove(m_chars + index, m_chars + index + count, size_t(length - index - count) + 1);
    HeaderOf(m_chars)[1] = length - count;
    return length - count;
}

char* SharedString::GetBuffer(int minimum)
{
    int length = GetLength();
    if (m_chars == EmptyChars() || GetReferences() > 1 || GetCapacity() < minimum) {
        char* fresh = NewBuffer(minimum > length ? minimum : length);
        if (fresh == nullptr) {
            return nullptr;
        }
        std::memcpy(fresh, m_chars, size_t(length) + 1);
        HeaderOf(fresh)[1] = length;
        DropReference(m_chars);
        m_chars = fresh;
    }
    return m_chars;
}

void SharedString::ReleaseBuffer(int length)
{
    if (m_chars == EmptyChars()) {
        return;
    }
    int capacity = GetCapacity();
    if (length < 0 || length > capacity) {
        length = int(strnlen(m_chars, size_t(capacity)));
    }
    HeaderOf(m_chars)[1] = length;
    m_chars[length] = '\0';
}

void SharedString::Format(const char* format, ...)
{
    if (format == nullptr) {
        Empty();
        return;
    }
    // Measured exactly rather than estimated: a short estimate would cut the text.
    va_list args;
    va_start(args, format);
    va_list measure;
    va_copy(measure, args);
    int needed = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (needed <= 0) {
        va_end(args);
        Empty();
        return;
    }
    // Into a buffer of its own: an argument may be this string's own characters.
    SharedString out;
    char* buffer = out.GetBuffer(needed);
    if (buffer != nullptr) {
        std::vsnprintf(buffer, size_t(needed) + 1, format, args);
        out.ReleaseBuffer(-1);
        *this = out;
    }
    va_end(args);
}

void ReleaseSharedString(SharedString& s)
{
    s.Empty();
}
