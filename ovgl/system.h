#pragma once

#include <cstddef>
#include <cstdint>

#include "host/thread.h"
#include "ovgl/memory_allocator.h"

namespace ovgl {

class CFileSystem;
class CDX9SimpleThread;

// A reference-counted engine object.
class CResource {
public:
    virtual ~CResource() = default;
    virtual int IsSafe() { return 0; }
    virtual void Release() = 0;

    int32_t GetRefCount() const { return m_refCount; }

protected:
    int32_t m_refCount = 0;
};

// A resource whose count changes only under the system object's reference lock.
class CSafeResource : public CResource {
public:
    int IsSafe() override { return 1; }
    // Returns the new count.
    int32_t AddRef();
    // Drops one reference; at 0 runs Release (outside the lock). Returns the new count.
    int32_t ReleaseRef();
};

// Bits of SystemConfig::flags.
enum : uint32_t {
    kConfigWorkers = 7u, // bit n starts the worker of device kind n (disc, hard disk, network)
    kConfigUnixNames = 1u << 16,
    kConfigMountCurrentDrive = 1u << 17,
    kConfigNativePaths = 1u << 18,
};

// The record handed to system creation.
struct SystemConfig {
    uint32_t flags = 0;         // bits 0-2 disc, hard-disk, network workers; 16 unix-style names; 17 mount
                                // the current drive; 18 native paths; 19, 20 caches
    int32_t fileSlots = 0;      // open-file slots and request records
    int32_t mountNodes = 0;     // mount points (one more with bit 17)
    int32_t workerPriority = 0; // -2..2
    uint32_t readCacheSize = 0;
    uint32_t stagingEntries = 0;
    class CDX9System* existing = nullptr;
};

inline constexpr SystemConfig kDefaultSystemConfig{kConfigWorkers | kConfigMountCurrentDrive, 5, 0, 1, 0, 0, nullptr};
inline constexpr SystemConfig kEngineSystemConfig{
    kConfigWorkers | kConfigMountCurrentDrive | kConfigNativePaths, 19, 0, 1, 0, 0, nullptr};
// The static block engine start hands to CreateSystem. On a 64-bit target pointers and block
// headers take twice the room, so the root keeps about 71 MiB for operator new after the arenas.
constexpr size_t kSystemBlockSize = 762314752;

// A plain pointer: the engine's thread (a file worker, a stream player) calls it once started.
using ThreadFunction = uint32_t (*)(void* userData, CDX9SimpleThread* thread);

class CDX9CriticalSection;

class CDX9System : public CSafeResource {
public:
    CDX9System() = default;
    void Release() override;

    // priorityIndex 0..6: idle, lowest, below normal, normal, above normal, highest, time-critical.
    // The thread waits for its start event (Start) before it runs function(userData, thread).
    CDX9SimpleThread* CreateThread(ThreadFunction function, void* userData, size_t stackSize, int priorityIndex,
                                   int ignored, const char* name);
    CDX9CriticalSection* CreateCriticalSection();
    void ReleaseThread(CDX9SimpleThread* thread);
    void ReleaseCriticalSection(CDX9CriticalSection* section);

    IMemoryAllocator* GetRootAllocator() { return m_rootAllocator; }
    CSafeMemoryAllocator* GetEmbeddedAllocator() { return &m_allocator; }
    CFileSystem* GetFileSystem() { return m_fileSystem; }
    uint64_t GetTimerFrequency() const { return m_timerFrequency; }
    bool HasCpuid() const { return m_hasCpuid != 0; }
    bool HasTimeStampCounter() const { return m_hasTsc != 0; }
    bool UsesPerformanceCounter() const { return m_usesPerfCounter != 0; }
    host::CriticalSection& GetReferenceLock() { return m_referenceLock; }
    // The process's one allocator lock (the arenas outlive the system).
    host::CriticalSection& GetAllocatorLock() { return ovgl::GetAllocatorLock(); }
    host::CriticalSection& GetHookLock() { return m_hookLock; }

    // Creation steps; called by CreateSystem.
    CDX9System* InitSystem(void* heapBlock, size_t heapSize, const SystemConfig& config);

private:
    uint8_t m_hasCpuid = 0;
    uint8_t m_hasTsc = 0;
    uint8_t m_usesPerfCounter = 0;
    uint64_t m_timerFrequency = 0;
    IMemoryAllocator* m_rootAllocator = nullptr;
    CSafeMemoryAllocator m_allocator;
    host::CriticalSection m_referenceLock;
    host::CriticalSection m_hookLock;
    CFileSystem* m_fileSystem = nullptr;
    void* m_fileSystemBlock = nullptr;
    void* m_shutdownChain = nullptr; // no producer in this program
};

class CDX9SimpleThread : public CSafeResource {
public:
    void Release() override;
    // Lets the thread run its function.
    void Start();
    // Waits without limit for the thread's end; its exit code (259 when it cannot be read).
    uint32_t Wait();
    const char* GetName() const { return m_hasName ? reinterpret_cast<const char*>(this + 1) : nullptr; }
    uint32_t GetThreadId() const { return m_threadId; }
    void* GetUserData() const { return m_userData; }
    host::ThreadHandle* GetHandle() const { return m_thread; }

private:
    friend class CDX9System;
    static uint32_t ThreadProcedure(void* self);

    uint32_t m_threadId = 0;
    host::ThreadHandle* m_thread = nullptr;
    host::EventHandle* m_startEvent = nullptr;
    uint8_t m_hasName = 0;
    void* m_userData = nullptr;
    ThreadFunction m_function = nullptr;
    // The name follows the object in the same block.
};

class CDX9CriticalSection : public CSafeResource {
public:
    void Release() override;
    void Enter() { m_section.Enter(); }
    void Leave() { m_section.Leave(); }
    host::CriticalSection& GetSection() { return m_section; }

private:
    friend class CDX9System;
    host::CriticalSection m_section;
};

// The one system object, or the existing one with one more reference. Null when the block is not
// larger than the system object or the file system cannot be made.
CDX9System* CreateSystem(void* block, size_t blockSize, const SystemConfig* config);
CDX9System* GetSystem();
// The system's root allocator; null without a system.
IMemoryAllocator* GetRootAllocator();

// The installed global lock function (0 enters the hook lock, other values leave); null without a system.
using GlobalLockFunction = void (*)(int leave);
GlobalLockFunction GetGlobalLockFunction();

// Debugger trace output, formatted into 1,024 bytes (cut when longer).
void DebugPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The C library's generator of the calling thread: state = state * 214013 + 2531011, result
// (state >> 16) & 0x7FFF; a thread that never seeded starts from 1.
void SeedRandom(uint32_t seed);
int Random();

// The global allocation entry points (operator new and delete of the game go through these):
// the root allocator while it exists, the C heap before it and for pointers it does not own.
void* GlobalAlloc(size_t size);
void* GlobalAllocAligned(size_t size, size_t alignment);
void GlobalFree(void* pointer);

} // namespace ovgl
