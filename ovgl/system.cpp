#include "ovgl/system.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "host/file.h"
#include "host/kernel.h"
#include "ovgl/file_system.h"

namespace ovgl {

namespace {

// Read by every thread's operator new; it changes only under the allocator lock, so a thread that
// reads it under that lock never meets a system half made or half gone.
std::atomic<CDX9System*> s_system{nullptr};

class AllocatorLockScope {
public:
    AllocatorLockScope() { GetAllocatorLock().Enter(); }
    ~AllocatorLockScope() { GetAllocatorLock().Leave(); }
    AllocatorLockScope(const AllocatorLockScope&) = delete;
    AllocatorLockScope& operator=(const AllocatorLockScope&) = delete;
};

constexpr int kThreadPriorities[7] = {-15, -2, -1, 0, 1, 2, 15};

void HookLockFunction(int leave)
{
    CDX9System* system = s_system.load(std::memory_order_acquire);
    if (system == nullptr) {
        return;
    }
    if (leave == 0) {
        system->GetHookLock().Enter();
    } else {
        system->GetHookLock().Leave();
    }
}

GlobalLockFunction s_globalLock = nullptr;

// Root heaps that ever existed: a pointer into one of them after its system went away is dropped,
// never handed to the C heap. Kept under the allocator lock.
struct HeapRange {
    const uint8_t* begin = nullptr;
    const uint8_t* end = nullptr;
};
HeapRange s_rootRanges[8];
int s_rootRangeNext = 0;

void RememberRootRange(const void* begin, size_t size)
{
    HeapRange& r = s_rootRanges[s_rootRangeNext];
    r.begin = static_cast<const uint8_t*>(begin);
    r.end = r.begin + size;
    s_rootRangeNext = (s_rootRangeNext + 1) % 8;
}

bool InFormerRoot(const void* p)
{
    const uint8_t* b = static_cast<const uint8_t*>(p);
    for (const HeapRange& r : s_rootRanges) {
        if (b >= r.begin && b < r.end) {
            return true;
        }
    }
    return false;
}

thread_local uint32_t t_randomState = 1;

} // namespace

int32_t CSafeResource::AddRef()
{
    CDX9System* system = s_system.load(std::memory_order_acquire);
    if (system == nullptr) {
        return ++m_refCount;
    }
    system->GetReferenceLock().Enter();
    int32_t count = ++m_refCount;
    system->GetReferenceLock().Leave();
    return count;
}

int32_t CSafeResource::ReleaseRef()
{
    CDX9System* system = s_system.load(std::memory_order_acquire);
    int32_t count;
    if (system == nullptr) {
        count = --m_refCount;
    } else {
        system->GetReferenceLock().Enter();
        count = --m_refCount;
        system->GetReferenceLock().Leave();
    }
    if (count == 0) {
        Release();
    }
    return count;
}

CDX9System* CreateSystem(void* block, size_t blockSize, const SystemConfig* config)
{
    if (config != nullptr && config->existing != nullptr) {
        s_system.store(config->existing, std::memory_order_release);
        config->existing->AddRef();
        return config->existing;
    }
    if (CDX9System* system = s_system.load(std::memory_order_acquire)) {
        system->AddRef();
        return system;
    }
    if (block == nullptr || blockSize <= sizeof(CDX9System)) {
        return nullptr;
    }
    uintptr_t end = reinterpret_cast<uintptr_t>(block) + blockSize;
    uintptr_t place = (end - sizeof(CDX9System)) & ~uintptr_t(alignof(CDX9System) - 1);
    if (place < reinterpret_cast<uintptr_t>(block)) {
        return nullptr;
    }
    CDX9System* system;
    {
        // Made and published under the allocator lock: another thread's operator new sees no system
        // or the whole object (its heap still without a region until InitSystem lays it).
        AllocatorLockScope lock;
        system = new (reinterpret_cast<void*>(place)) CDX9System();
        s_system.store(system, std::memory_order_release);
    }
    SystemConfig defaults = kDefaultSystemConfig;
    const SystemConfig& used = config != nullptr ? *config : defaults;
    return system->InitSystem(block, place - reinterpret_cast<uintptr_t>(block), used);
}

CDX9System* CDX9System::InitSystem(void* heapBlock, size_t heapSize, const SystemConfig& config)
{
    m_referenceLock.Initialize();
    m_hookLock.Initialize();
    m_rootAllocator = &m_allocator;

    // The processor probe: x86-64 always has CPUID; the counter is the host's monotonic clock.
    m_hasCpuid = 1;
    m_hasTsc = host::HasTimeStampCounter() ? 1 : 0;
    uint64_t frequency = m_hasTsc != 0 ? host::PerformanceFrequency() : 0;
    m_usesPerfCounter = frequency != 0 ? 1 : 0;
    m_timerFrequency = frequency != 0 ? frequency : 1000;

    if (heapBlock != nullptr && heapSize != 0) {
        AllocatorLockScope lock;
        m_allocator.Initialize(heapBlock, heapSize, 4, 4, 16);
        RememberRootRange(heapBlock, heapSize);
    }
    s_globalLock = HookLockFunction;
    AddRef();

    if (config.flags != 0) {
        size_t size = CFileSystem::GetRequiredSize(config) + 192;
        void* fsBlock = m_rootAllocator->Alloc(size, &kEngineRecord);
        if (fsBlock == nullptr) {
            ReleaseRef(); // clears the global pointer
            return nullptr;
        }
        CFileSystem* fs = nullptr;
        if (CFileSystem::Initialize(&fs, config, fsBlock, size) != 0) {
            m_rootAllocator->Free(fsBlock);
            ReleaseRef();
            return nullptr;
        }
        m_fileSystem = fs;
        m_fileSystemBlock = fsBlock;
    }
    if (m_fileSystem != nullptr && (config.flags & kConfigMountCurrentDrive) != 0) {
        char cwd[261];
        uint32_t n = host::GetCurrentDirectory(cwd, sizeof cwd);
        if (n != 0 && n < sizeof cwd) {
            if ((config.flags & kConfigUnixNames) != 0) {
                // "C:\x" becomes "/C\x": the text before the colon moves right over it.
                char* colon = std::strchr(cwd, ':');
                if (colon != nullptr) {
                    for (char* p = colon; p > cwd; --p) {
                        *p = p[-1];
                    }
                    cwd[0] = '/';
                }
            }
            m_fileSystem->SetCurrentDirectory(cwd);
        }
    }
    return this;
}

void CDX9System::Release()
{
    m_shutdownChain = nullptr;
    if (m_fileSystem != nullptr) {
        m_fileSystem->Shutdown();
        m_rootAllocator->Free(m_fileSystemBlock);
        m_fileSystem = nullptr;
        m_fileSystemBlock = nullptr;
    }
    // Gone under the allocator lock: no other thread's operator new is then inside the object.
    AllocatorLockScope lock;
    m_allocator.DetachBlock();
    s_globalLock = nullptr;
    m_referenceLock.Delete();
    m_hookLock.Delete();
    CDX9System* self = this;
    s_system.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel);
    this->~CDX9System();
}

CDX9System* GetSystem()
{
    return s_system.load(std::memory_order_acquire);
}

IMemoryAllocator* GetRootAllocator()
{
    CDX9System* system = s_system.load(std::memory_order_acquire);
    return system != nullptr ? system->GetRootAllocator() : nullptr;
}

GlobalLockFunction GetGlobalLockFunction()
{
    return s_globalLock;
}

CDX9SimpleThread* CDX9System::CreateThread(ThreadFunction function, void* userData, size_t stackSize, int priorityIndex,
                                           int, const char* name)
{
    if (function == nullptr) {
        return nullptr;
    }
    size_t nameLength = name != nullptr ? std::strlen(name) + 1 : 0;
    void* block = m_rootAllocator->AllocZeroed(sizeof(CDX9SimpleThread) + nameLength, &kEngineRecord);
    if (block == nullptr) {
        return nullptr;
    }
    CDX9SimpleThread* thread = new (block) CDX9SimpleThread();
    thread->m_userData = userData;
    thread->m_function = function;
    thread->m_startEvent = host::CreateEvent(false, false);
    if (thread->m_startEvent == nullptr) {
        thread->~CDX9SimpleThread();
        m_rootAllocator->Free(block);
        return nullptr;
    }
    uint32_t id = 0;
    host::ThreadHandle* handle =
        host::CreateThreadSuspended(&CDX9SimpleThread::ThreadProcedure, thread, stackSize, &id);
    if (handle == nullptr) {
        host::CloseEvent(thread->m_startEvent);
        thread->~CDX9SimpleThread();
        m_rootAllocator->Free(block);
        return nullptr;
    }
    if (priorityIndex >= 0 && priorityIndex < 7) {
        host::SetThreadPriority(handle, kThreadPriorities[priorityIndex]);
    }
    if (name != nullptr) {
        std::memcpy(reinterpret_cast<char*>(thread + 1), name, nameLength);
    }
    thread->m_threadId = id;
    thread->m_thread = handle;
    thread->m_hasName = name != nullptr ? 1 : 0;
    // The creator's reference and, taken here before the thread can run, the thread's own: the
    // creator may drop its reference before the new thread gets going.
    thread->AddRef();
    thread->AddRef();
    host::ResumeThread(handle);
    return thread;
}

uint32_t CDX9SimpleThread::ThreadProcedure(void* self)
{
    CDX9SimpleThread* thread = static_cast<CDX9SimpleThread*>(self);
    if (thread->m_hasName != 0) {
        host::SetCurrentThreadName(thread->GetName());
    }
    host::WaitEvent(thread->m_startEvent, host::kInfinite);
    uint32_t result = thread->m_function(thread->m_userData, thread);
    thread->ReleaseRef();
    return result;
}

void CDX9SimpleThread::Start()
{
    host::SetEvent(m_startEvent);
}

uint32_t CDX9SimpleThread::Wait()
{
    if (m_thread == nullptr || !host::WaitThread(m_thread, host::kInfinite)) {
        return host::kStillActive;
    }
    return host::GetThreadExitCode(m_thread);
}

void CDX9SimpleThread::Release()
{
    if (CDX9System* system = s_system.load(std::memory_order_acquire)) {
        system->ReleaseThread(this);
    }
}

void CDX9System::ReleaseThread(CDX9SimpleThread* thread)
{
    if (thread == nullptr) {
        return;
    }
    host::CloseEvent(thread->m_startEvent);
    host::CloseThread(thread->m_thread);
    thread->~CDX9SimpleThread();
    m_rootAllocator->Free(thread);
}

CDX9CriticalSection* CDX9System::CreateCriticalSection()
{
    void* block = m_rootAllocator->AllocZeroed(sizeof(CDX9CriticalSection), &kEngineRecord);
    if (block == nullptr) {
        return nullptr;
    }
    CDX9CriticalSection* section = new (block) CDX9CriticalSection();
    section->m_section.Initialize();
    section->AddRef();
    return section;
}

void CDX9CriticalSection::Release()
{
    if (CDX9System* system = s_system.load(std::memory_order_acquire)) {
        system->ReleaseCriticalSection(this);
    }
}

void CDX9System::ReleaseCriticalSection(CDX9CriticalSection* section)
{
    if (section == nullptr) {
        return;
    }
    section->m_section.Delete();
    section->~CDX9CriticalSection();
    m_rootAllocator->Free(section);
}

void DebugPrintf(const char* format, ...)
{
    char buffer[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args); // trace output only, never shown in the game
    va_end(args);
    host::OutputDebugString(buffer);
}

void SeedRandom(uint32_t seed)
{
    t_randomState = seed;
}

int Random()
{
    t_randomState = t_randomState * 214013u + 2531011u;
    return int((t_randomState >> 16) & 0x7FFFu);
}

// The system is read and its heap used in one hold of the allocator lock (the heap takes it again,
// recursively): a system torn down or made anew on another thread is never met half way.
void* GlobalAlloc(size_t size)
{
    {
        AllocatorLockScope lock;
        if (CDX9System* system = s_system.load(std::memory_order_relaxed)) {
            if (void* p = system->GetEmbeddedAllocator()->Alloc(size, &kProgramRecord)) {
                return p;
            }
        }
    }
    // Before the root exists, or when it is full: a null from operator new would be written through
    // by the constructor that follows, so the C heap takes over.
    return std::malloc(size == 0 ? 1 : size);
}

void* GlobalAllocAligned(size_t size, size_t alignment)
{
    {
        AllocatorLockScope lock;
        if (CDX9System* system = s_system.load(std::memory_order_relaxed)) {
            if (void* p = system->GetEmbeddedAllocator()->AllocAligned(size, alignment, &kProgramRecord)) {
                return p;
            }
        }
    }
    if (alignment < sizeof(void*)) {
        alignment = sizeof(void*);
    }
    size_t rounded = (size + alignment - 1) & ~(alignment - 1);
    return std::aligned_alloc(alignment, rounded == 0 ? alignment : rounded);
}

void GlobalFree(void* pointer)
{
    if (pointer == nullptr) {
        return;
    }
    {
        AllocatorLockScope lock;
        if (CDX9System* system = s_system.load(std::memory_order_relaxed)) {
            if (system->GetEmbeddedAllocator()->FreeIfOwned(pointer)) {
                return;
            }
        }
        if (InFormerRoot(pointer)) {
            return; // its heap is gone with its system
        }
    }
    if (IsDetachedSystemBlock(pointer)) {
        return;
    }
    std::free(pointer);
}

} // namespace ovgl
