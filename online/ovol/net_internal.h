#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "host/thread.h"
#include "online/ovol/net_module.h"

// Shared between the net module (window thread) and its socket workers. Everything an object
// needs after its open is carved from its one work buffer: no allocation while messages move.

constexpr uint32_t kNetPoolSlot = 32;
constexpr int kNetQueueCapacity = 200;
constexpr int kNetRingEntries = 150;
constexpr uint32_t kNetWorkBufferBase = 0x8000;
constexpr uint32_t kNetReceiveRecord = 18; // u32 length, source address, source port id
constexpr uint32_t kNetUdpSendLimit = 65507, kNetP2PDatagramSendLimit = 65499;

// Event-flag bits.
constexpr uint32_t kFlagWake = 1, kFlagStop = 2, kFlagTimeout = 4, kFlagSend = 8, kFlagReceive = 16, kFlagFailed = 32;

// Four manual-reset events standing for bits 1, 2, 8 and 16; a wait answers and resets the first
// one set, 4 after the timeout, 32 when the wait failed.
class CNetEventFlags {
public:
    bool Create();
    void Destroy();
    void Set(uint32_t bit);
    void ResetAll();
    uint32_t Wait(int timeoutMs); // negative: without limit
    // True while a waiter sleeps with no bit set: nothing runs until the next Set.
    bool Parked() const { return m_sleeping.load() > 0 && m_bits.load() == 0; }

private:
    std::atomic<uint32_t> m_bits{0};
    std::atomic<int> m_sleeping{0};
    host::EventHandle* m_event = nullptr; // auto-reset: a set bit wakes the waiter
};

// Fixed 32-byte slots, first fit; descriptors (one state byte each) first.
class CNetPool {
public:
    uint32_t Initialize(uint8_t* memory, uint32_t bytes);
    void Finalize();
    // Slot index of a run for bytes, or -1 (0x80280004 recorded).
    int Allocate(uint32_t bytes);
    void Free(int firstSlot);
    uint8_t* SlotData(int slot) const { return m_data + size_t(slot) * kNetPoolSlot; }
    uint32_t FreeBytes();

private:
    enum : uint8_t { kSlotFree = 0, kSlotUsed = 1, kSlotLast = 2 };
    host::CriticalSection m_lock;
    uint8_t* m_states = nullptr;
    uint8_t* m_data = nullptr;
    uint32_t m_slots = 0;
};

struct NetNode {
    NetNode* next;
    NetNode* previous;
    uint32_t state; // 1 allocated, 2 ready, 4 taken
    int firstSlot;
    OvolNetAddress address;
    uint16_t portId;
    uint32_t messageType;
    uint32_t length; // capacity asked for until filled
    uint32_t filled; // bytes present
    uint32_t readOffset;
    uint8_t* data;
};

enum : uint32_t { kNodeAllocated = 1, kNodeReady = 2, kNodeTaken = 4 };

// A node list over a pool, at most kNetQueueCapacity nodes.
class CNetQueue {
public:
    void Initialize(CNetPool* pool);
    void Finalize();
    NetNode* Allocate(uint32_t bytes); // none: -1 in the pool's error, or the queue is full
    void Free(NetNode* node);
    // The first ready node whose type is in mask; marked taken. None when nothing matches.
    NetNode* TakeReady(uint32_t typeMask);
    NetNode* TakeReadyFor(const OvolNetAddress& address, uint16_t portId, uint32_t typeMask);
    void PutBack(NetNode* node) { node->state = kNodeReady; }
    host::CriticalSection& Lock() { return m_lock; }
    int Count() const { return m_count; }

private:
    host::CriticalSection m_lock;
    CNetPool* m_pool = nullptr;
    NetNode* m_head = nullptr;
    NetNode* m_tail = nullptr;
    int m_count = 0;
};

// Received-message descriptor (ring type 10): offsets into the receive byte ring.
struct NetReceivedDesc {
    uint32_t offset;
    uint32_t length;
    uint32_t capacity; // the whole message's length: a message may span descriptors
    OvolNetAddress address;
    uint16_t portId;
    uint8_t messageType;
};

// A circular array of kNetRingEntries entries with its own lock.
template <typename T> class CNetRing {
public:
    void Initialize(T* entries)
    {
        m_lock.Initialize();
        m_entries = entries;
        m_head = m_count = 0;
    }
    void Finalize() { m_lock.Delete(); }
    bool Push(const T& value);
    bool Pop(T* value);
    bool Peek(T* value);
    bool Full();
    int Count();
    void Clear();

private:
    host::CriticalSection m_lock;
    T* m_entries = nullptr;
    int m_head = 0;
    int m_count = 0;
};

struct NetByteRing {
    uint8_t* start;
    uint32_t read;
    uint32_t write;
    uint32_t size;
};

struct NetContext {
    bool ringsReady; // the locks below were initialised
    NetByteRing sendRing;
    NetByteRing receiveRing;
    CNetQueue sendQueue;
    CNetQueue receiveQueue;
    CNetPool sendPool;
    CNetPool receivePool;
    CNetRing<NetNode*> sendRequests;
    CNetRing<uint32_t> consumed; // counts of descriptors the caller has copied out
    CNetRing<NetNode*> sent;
    CNetRing<NetReceivedDesc> received;
    // Worker side: the datagram being packed.
    bool pendingDatagram;
    OvolNetAddress pendingAddress;
    uint16_t pendingPortId;
    uint32_t pendingCountBytes;
    NetNode* heldTrailing;
    // Worker side: the framed message being cut from the stream.
    uint8_t prefixBytes[4];
    uint32_t prefixCount;
    uint32_t bodyLeft;
    uint32_t bodyLength;
    bool inBody;
    uint32_t parsed; // receive-ring bytes before this are described or held as prefix
    // Worker side: the datagram being unpacked.
    bool unpacking;
    uint32_t unpackAt;
    uint32_t unpackCount;
    uint32_t unpackPos;
    uint32_t unpackOrdinaryEnd;
    OvolNetAddress unpackFrom;
    uint16_t unpackPortId;
    int outstanding;          // descriptors pushed, not yet reported consumed
    uint32_t consumedPending; // caller side: counts the consumed ring had no room for
    NetNode* partialSend;     // worker side: a node copied into the send ring in part
    uint32_t partialSendOffset;
    NetNode* partialReceive; // caller side: a message still being joined
    uint32_t largestPayload;
    uint32_t receiveSize;
    uint32_t datagramCapacity;
    uint32_t sendInterval;
    uint32_t idleInterval;
    uint32_t silenceInterval;
    std::atomic<uint32_t> lastActivity;
    std::atomic<uint32_t> lastSend;
    std::atomic<uint32_t> lastIdleEvent;
    bool heldSend;
    OvolNetOpenParams listenParams; // listening objects
};

enum : uint8_t { kOpenListen = 1, kOpenConnect = 2, kOpenAccepted = 3 };
enum : uint8_t {
    kWorkerNotStarted = 0,
    kWorkerConnecting = 1,
    kWorkerRunning = 2,
    kWorkerConfirmed = 3,
    kWorkerStopRequested = 5,
    kWorkerEnded = 6,
};
enum : uint32_t { kObjEndReported = 0x02, kObjCloseRequested = 0x04, kObjNoEvents = 0x08 };

struct NetObject {
    int socketIndex;
    uint16_t serial;
    uint16_t listenSerial;
    uint16_t listenIndex;
    uint32_t typeFlags;
    uint8_t openMode;
    std::atomic<uint8_t> state;
    std::atomic<uint8_t> workerState;
    std::atomic<uint32_t> flags;
    std::atomic<uint32_t> workerError;
    OvolNetAddress address;
    uint16_t portId;
    int userValue;
    host::ThreadHandle* thread;
    uint32_t threadId;
    host::CriticalSection lock;
    NetContext* context;
    uint8_t* workBuffer;
    uint32_t workNext;
    uint32_t workSize;
    CNetEventFlags mainFlags;
    CNetEventFlags notifyFlags;
    CNetEventFlags wakeFlags;
    uint32_t threadWait;
    uint32_t securityFlags;
};

struct NetModule {
    OvolNetCallback callback;
    NetObject* objects;
    int count;
    int inUse;
    int threadPriority;
    host::CriticalSection lock;
    host::EventHandle* timer; // "OvolNetTimer": one event every worker shares
    uint16_t serialCounter;
};

NetModule* NetModuleState();
int NetSocketType(const NetObject& o);
bool NetIsDatagram(const NetObject& o);
bool NetIsFramed(const NetObject& o);
// Raises an event to the callback; answers its result (0 without a callback).
int NetRaise(uint32_t type, int32_t result, const NetObject& o, const OvolNetAddress* address, uint16_t portId,
             uint32_t value, const NetObject* accepted);
OvolNetHandle NetHandleOf(const NetObject& o);

// Work buffer, context and thread of one object (net_worker.cpp).
uint32_t NetPrepareObject(NetObject& o, const OvolNetOpenParams& params);
void NetReleaseObject(NetObject& o);
uint32_t NetStartWorker(NetObject& o);
bool NetWorkerRunning(const NetObject& o);
void NetWakeWorker(NetObject& o);
void NetCloseThread(NetObject& o);
// Opens the socket of a prepared object (operation 0). accepted: the socket index, else -1.
uint32_t NetOpenSocket(NetObject& o, const OvolNetOpenParams& params, int acceptedSocket);
// Caller side: frees sent nodes and turns received descriptors into receive-queue nodes.
void NetDrain(NetObject& o);
