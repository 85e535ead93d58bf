/*
 * Decodes a Vorbis stream ahead of time into a ring, so that the caller's Read is a plain memory
 * copy. The decoding thread appends behind the filled bytes and the reader takes from their front;
 * m_read and m_filled, guarded by m_ringLock, tell both sides where they stand. Two events pace
 * them: Read sets m_wake because room may have appeared, and the thread sets m_data when bytes
 * arrived or decoding failed. SetRing comes before Start, and Stop joins the thread, so it has to
 * run before the loader is closed.
 */
#include "sound/library/ovsl_spooler.h"

#include <cstring>

#include "sound/library/ovsl_vorbis_loader.h"

namespace {

constexpr size_t kSpoolerStack = 64 * 1024;
constexpr uint32_t kDecodeChunk = 4096; // bytes the loader is asked for at a time
constexpr int kSpoolerPriority = 2;     // highest below time-critical

struct Hold {
    explicit Hold(host::CriticalSection& l) : lock(l) { lock.Enter(); }
    ~Hold() { lock.Leave(); }
    host::CriticalSection& lock;
};

} // namespace

COvslSpooler::COvslSpooler()
{
    m_ringLock.Initialize();
}

COvslSpooler::~COvslSpooler()
{
    Stop();
    m_ringLock.Delete();
}

bool COvslSpooler::SetRing(uint8_t* memory, uint32_t capacity)
{
    if (memory == nullptr || capacity < kSpoolerMinRing || capacity > kSpoolerMaxRing) {
        return false;
    }
    Stop();
    m_ring = memory;
    m_capacity = capacity;
    return true;
}

bool COvslSpooler::Start(COvslVorbisStrLoader* loader, uint32_t startFrame, uint32_t loopStart)
{
    Stop();
    if (m_ring == nullptr || loader == nullptr || !loader->IsOpen()) {
        return false;
    }
    const OvslStreamInfo& info = loader->GetInfo();
    const uint32_t block = loader->GetBlockAlign();
    // Frame 0 is started without a seek, so the loader has to stand at its first frame when it is
    // handed over.
    if (startFrame >= info.totalFrames || block == 0 || (startFrame != 0 && !loader->Seek(startFrame))) {
        return false;
    }
    m_loader = loader;
    m_loopStart = loopStart < info.totalFrames ? loopStart : info.loopStart;
    m_block = block;
    // Rounded down to whole frames so that no frame is split at the wrap: 131072 bytes with
    // 12-byte frames give 10922 frames, a ring of 131064 bytes.
    m_ringSize = m_capacity / block * block;
    m_read = m_filled = 0;
    m_quit = false;
    m_failed = false;
    m_wake = host::CreateEvent(false, true); // set: the empty ring is filled at once
    m_data = host::CreateEvent(false, false);
    uint32_t id = 0;
    m_thread = m_wake != nullptr && m_data != nullptr
                   ? host::CreateThreadSuspended(&COvslSpooler::ThreadMain, this, kSpoolerStack, &id)
                   : nullptr;
    if (m_thread == nullptr) {
        Stop();
        return false;
    }
    host::SetThreadPriority(m_thread, kSpoolerPriority);
    host::ResumeThread(m_thread);
    return true;
}

void COvslSpooler::Stop()
{
    if (m_thread != nullptr) {
        // The flag is set before the event, so the woken thread sees it. The join comes before the
        // events are closed, as Run still waits on one and sets both.
        m_quit = true;
        host::SetEvent(m_wake);
        host::WaitThread(m_thread, host::kInfinite);
        host::CloseThread(m_thread);
        m_thread = nullptr;
    }
    for (host::EventHandle** event : {&m_wake, &m_data}) {
        if (*event != nullptr) {
            host::CloseEvent(*event);
            *event = nullptr;
        }
    }
    m_loader = nullptr;
    Hold hold(m_ringLock);
    m_read = m_filled = 0;
}

uint32_t COvslSpooler::ThreadMain(void* self)
{
    host::SetCurrentThreadName("OvslSpooler");
    static_cast<COvslSpooler*>(self)->Run();
    return 0;
}

void COvslSpooler::Run()
{
    while (!m_quit) {
        host::WaitEvent(m_wake, host::kInfinite);
        if (m_quit) {
            break;
        }
        uint32_t write = 0, room = 0;
        {
            Hold hold(m_ringLock);
            write = (m_read + m_filled) % m_ringSize;
            // The contiguous free space: to the ring's end, or to the read position.
            room = m_ringSize - m_filled;
            // With a ring of 131072, m_read 50000 and m_filled 20000, write is 70000 and room
            // 111072; the sum passes the end, so room becomes 61072 and the rest is filled on a
            // later turn.
            if (write + room > m_ringSize) {
                room = m_ringSize - write;
            }
        }
        if (room == 0) {
            continue;
        }
        // Whole frames only: the decoder refuses a room of less than one frame, and 4096 bytes are
        // no multiple of a 5- or 6-channel frame. The ring and every read are whole frames too.
        const uint32_t chunk = kDecodeChunk / m_block * m_block;
        // Only this thread writes past the filled bytes, so the copy needs no lock.
        const long got = m_loader->Read(reinterpret_cast<int16_t*>(m_ring + write), room < chunk ? room : chunk);
        if (got < 0) {
            m_failed = true;
            host::SetEvent(m_data);
            break;
        }
        // The stream's end. The wait above used up the auto-reset event, so the thread wakes
        // itself to go on from the loop start.
        if (got == 0) {
            if (!m_loader->Seek(m_loopStart)) {
                m_failed = true;
                host::SetEvent(m_data);
                break;
            }
            host::SetEvent(m_wake);
            continue;
        }
        bool full = false;
        {
            // Counted after the decoder has written, so the reader is not offered bytes that are
            // still being produced.
            Hold hold(m_ringLock);
            m_filled += uint32_t(got);
            full = m_filled >= m_ringSize;
        }
        host::SetEvent(m_data);
        // A full ring lets the thread sleep until the next Read sets m_wake.
        if (!full) {
            host::SetEvent(m_wake);
        }
    }
}

bool COvslSpooler::Read(void* out, uint32_t bytes)
{
    bool copied = false;
    {
        Hold hold(m_ringLock);
        if (m_ringSize != 0 && bytes <= m_filled) {
            // A read across the wrap takes two copies: at m_read 131000 in a ring of 131072, 400
            // bytes are 72 from the end and 328 from the start, and m_read becomes 328.
            const uint32_t first = bytes < m_ringSize - m_read ? bytes : m_ringSize - m_read;
            std::memcpy(out, m_ring + m_read, first);
            std::memcpy(static_cast<uint8_t*>(out) + first, m_ring, bytes - first);
            m_read = (m_read + bytes) % m_ringSize;
            m_filled -= bytes;
            copied = true;
        }
    }
    if (m_wake != nullptr) {
        host::SetEvent(m_wake);
    }
    return copied;
}

bool COvslSpooler::WaitFor(uint32_t bytes, uint32_t timeoutMs)
{
    if (m_thread == nullptr || bytes > m_ringSize) {
        return false;
    }
    // Counted in steps of at most 10 ms: a wake by new data ends a step early.
    for (uint32_t waited = 0; GetFilled() < bytes; waited += 10) {
        // Tested after the fill level, so bytes decoded before a failure still count. A timeout of
        // 25 allows three steps, at 0, 10 and 20.
        if (m_failed || waited >= timeoutMs) {
            return false;
        }
        host::WaitEvent(m_data, 10);
    }
    return true;
}

uint32_t COvslSpooler::GetFilled() const
{
    Hold hold(m_ringLock);
    return m_filled;
}

float COvslSpooler::GetFillFraction() const
{
    Hold hold(m_ringLock);
    return m_thread != nullptr && m_ringSize != 0 ? float(m_filled) / float(m_ringSize) : 0.0f;
}
