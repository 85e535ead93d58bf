// The event flags, pools, queues and rings of the net module's socket objects.
#include <cstring>
#include <new>

#include "online/ovol/net_internal.h"
#include "online/ovol/ovol_core.h"

bool CNetEventFlags::Create()
{
    m_bits.store(0);
    m_event = host::CreateEvent(false, false);
    return m_event != nullptr;
}

void CNetEventFlags::Destroy()
{
    if (m_event != nullptr) {
        host::CloseEvent(m_event);
        m_event = nullptr;
    }
}

void CNetEventFlags::Set(uint32_t bit)
{
    // The bit goes in before the event is signalled, so a woken waiter finds it.
    m_bits.fetch_or(bit);
    if (m_event != nullptr) {
        host::SetEvent(m_event);
    }
}

void CNetEventFlags::ResetAll()
{
    m_bits.store(0);
}

// The bits hold the truth and the event only ends a sleep. One bit is taken per call, in kOrder:
// with stop and send both set (10), the first call answers 2 and the next 8.
uint32_t CNetEventFlags::Wait(int timeoutMs)
{
    static constexpr uint32_t kOrder[] = {kFlagWake, kFlagStop, kFlagSend, kFlagReceive};
    if (m_event == nullptr) {
        return kFlagFailed;
    }
    for (;;) {
        uint32_t bits = m_bits.load();
        for (uint32_t bit : kOrder) {
            // The result of fetch_and decides: if two threads see the same bit, only the one that
            // cleared it answers it.
            if ((bits & bit) != 0 && (m_bits.fetch_and(~bit) & bit) != 0) {
                return bit;
            }
        }
        if (timeoutMs == 0) {
            return kFlagTimeout;
        }
        m_sleeping.fetch_add(1);
        bool woken = host::WaitEvent(m_event, timeoutMs < 0 ? host::kInfinite : uint32_t(timeoutMs));
        m_sleeping.fetch_sub(1);
        // A bit set just as the sleep ran out is still picked up by another round. A wake without
        // bits, from a signal whose bit was already taken, also goes round again.
        if (!woken && m_bits.load() == 0) {
            return kFlagTimeout;
        }
    }
}

uint32_t CNetPool::Initialize(uint8_t* memory, uint32_t bytes)
{
    bytes &= ~15u;
    if (memory == nullptr || bytes < 16) {
        ovolSetError(kOvolErrNetOutOfRange);
        return kOvolErrNetOutOfRange;
    }
    m_lock.Initialize();
    // A slot costs 33 bytes, 32 of data and one of state. 1024 bytes give 31 slots: the data
    // starts at 32 and ends exactly at 1024.
    m_slots = bytes / (kNetPoolSlot + 1);
    m_states = memory;
    // Slot data starts 16-byte aligned behind the descriptors.
    uint32_t dataAt = (m_slots + 15) & ~15u;
    while (m_slots > 0 && dataAt + m_slots * kNetPoolSlot > bytes) {
        --m_slots;
        dataAt = (m_slots + 15) & ~15u;
    }
    m_data = memory + dataAt;
    std::memset(m_states, kSlotFree, m_slots);
    return 0;
}

void CNetPool::Finalize()
{
    m_lock.Delete();
    m_slots = 0;
}

// Seventy bytes need 3 slots. If slots 3 to 5 are the first free run, 3 and 4 become used, 5
// becomes last, and 3 is answered. A zero-byte request still takes one slot.
int CNetPool::Allocate(uint32_t bytes)
{
    uint32_t need = bytes == 0 ? 1 : (bytes + kNetPoolSlot - 1) / kNetPoolSlot;
    m_lock.Enter();
    uint32_t run = 0;
    for (uint32_t i = 0; i < m_slots; ++i) {
        run = m_states[i] == kSlotFree ? run + 1 : 0;
        if (run == need) {
            uint32_t first = i + 1 - need;
            std::memset(m_states + first, kSlotUsed, need - 1);
            m_states[i] = kSlotLast;
            m_lock.Leave();
            return int(first);
        }
    }
    m_lock.Leave();
    ovolSetError(kOvolErrNetNoRoom);
    return -1;
}

// Takes only an index that Allocate answered: the run is cleared up to its last mark, so starting
// in the middle would leave the front slots used. A failed Allocate's -1 is ignored.
void CNetPool::Free(int firstSlot)
{
    if (firstSlot < 0) {
        return;
    }
    m_lock.Enter();
    for (uint32_t i = uint32_t(firstSlot); i < m_slots; ++i) {
        uint8_t s = m_states[i];
        m_states[i] = kSlotFree;
        if (s != kSlotUsed) {
            break;
        }
    }
    m_lock.Leave();
}

// Counts free slots wherever they lie, so Allocate can still fail for a smaller size when no
// single run is long enough.
uint32_t CNetPool::FreeBytes()
{
    m_lock.Enter();
    uint32_t n = 0;
    for (uint32_t i = 0; i < m_slots; ++i) {
        n += m_states[i] == kSlotFree ? kNetPoolSlot : 0;
    }
    m_lock.Leave();
    return n;
}

void CNetQueue::Initialize(CNetPool* pool)
{
    m_lock.Initialize();
    m_pool = pool;
    m_head = m_tail = nullptr;
    m_count = 0;
}

void CNetQueue::Finalize()
{
    m_lock.Delete();
}

NetNode* CNetQueue::Allocate(uint32_t bytes)
{
    constexpr uint32_t kHeader = (sizeof(NetNode) + 15) & ~15u;
    m_lock.Enter();
    if (m_count >= kNetQueueCapacity) {
        m_lock.Leave();
        ovolSetError(kOvolErrNetNoRoom);
        return nullptr;
    }
    // The pool's lock is taken inside the queue's, here and in Free. Taking them the other way
    // round elsewhere could deadlock.
    int slot = m_pool->Allocate(kHeader + bytes);
    if (slot < 0) {
        m_lock.Leave();
        return nullptr;
    }
    uint8_t* at = m_pool->SlotData(slot);
    NetNode* node = new (at) NetNode{};
    // The node is linked at once but skipped by the Take methods until its state is ready. List
    // order is therefore allocation order, not the order of becoming ready.
    node->state = kNodeAllocated;
    node->firstSlot = slot;
    node->length = bytes;
    node->data = at + kHeader;
    node->previous = m_tail;
    if (m_tail != nullptr) {
        m_tail->next = node;
    } else {
        m_head = node;
    }
    m_tail = node;
    ++m_count;
    m_lock.Leave();
    return node;
}

void CNetQueue::Free(NetNode* node)
{
    if (node == nullptr) {
        return;
    }
    m_lock.Enter();
    (node->previous != nullptr ? node->previous->next : m_head) = node->next;
    (node->next != nullptr ? node->next->previous : m_tail) = node->previous;
    --m_count;
    // The node lives in the slots being released, so the index is copied out first.
    int slot = node->firstSlot;
    node->~NetNode();
    m_pool->Free(slot);
    m_lock.Leave();
}

// A taken node stays linked and counted until Free. PutBack makes it ready again at its old place,
// ahead of later nodes.
NetNode* CNetQueue::TakeReady(uint32_t typeMask)
{
    m_lock.Enter();
    NetNode* n = m_head;
    while (n != nullptr && !(n->state == kNodeReady && (n->messageType & typeMask) != 0)) {
        n = n->next;
    }
    if (n != nullptr) {
        n->state = kNodeTaken;
    }
    m_lock.Leave();
    return n;
}

NetNode* CNetQueue::TakeReadyFor(const OvolNetAddress& address, uint16_t portId, uint32_t typeMask)
{
    m_lock.Enter();
    NetNode* n = m_head;
    while (n != nullptr && !(n->state == kNodeReady && (n->messageType & typeMask) != 0 && n->portId == portId &&
                             OvolNetCompareAddress(n->address, address))) {
        n = n->next;
    }
    if (n != nullptr) {
        n->state = kNodeTaken;
    }
    m_lock.Leave();
    return n;
}

template <typename T> bool CNetRing<T>::Push(const T& value)
{
    m_lock.Enter();
    bool ok = m_count < kNetRingEntries;
    if (ok) {
        // With head 148 and count 4 the new entry goes to 152 % 150 = 2.
        m_entries[(m_head + m_count) % kNetRingEntries] = value;
        ++m_count;
    } else {
        ovolSetError(kOvolErrNetNoRoom);
    }
    m_lock.Leave();
    return ok;
}

// On an empty ring value is left untouched and no error is recorded.
template <typename T> bool CNetRing<T>::Pop(T* value)
{
    m_lock.Enter();
    bool ok = m_count > 0;
    if (ok) {
        *value = m_entries[m_head];
        m_head = (m_head + 1) % kNetRingEntries;
        --m_count;
    }
    m_lock.Leave();
    return ok;
}

template <typename T> bool CNetRing<T>::Peek(T* value)
{
    m_lock.Enter();
    bool ok = m_count > 0;
    if (ok) {
        *value = m_entries[m_head];
    }
    m_lock.Leave();
    return ok;
}

// The answer is a snapshot. With a single pushing thread, false still holds at its next Push,
// since others can only remove entries.
template <typename T> bool CNetRing<T>::Full()
{
    m_lock.Enter();
    bool full = m_count >= kNetRingEntries;
    m_lock.Leave();
    return full;
}

template <typename T> int CNetRing<T>::Count()
{
    m_lock.Enter();
    int n = m_count;
    m_lock.Leave();
    return n;
}

// Drops the entries without looking at them: nodes in a NetNode* ring are not freed here.
template <typename T> void CNetRing<T>::Clear()
{
    m_lock.Enter();
    m_head = m_count = 0;
    m_lock.Leave();
}

// The member bodies are in this source file, so a ring of another element type needs its own line
// here to link elsewhere.
template class CNetRing<NetNode*>;
template class CNetRing<uint32_t>;
template class CNetRing<NetReceivedDesc>;
