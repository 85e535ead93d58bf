#pragma once

#include <atomic>
#include <cstdint>

#include "host/thread.h"

class COvslVorbisStrLoader;

constexpr uint32_t kSpoolerMinRing = 131072;
constexpr uint32_t kSpoolerMaxRing = 4194304;

// Keeps a ring of decoded PCM filled on its own thread, so the device update only copies. At the
// stream's end the loader goes back to the loop start and decoding runs on: the reader decides
// where the stream ends. The ring memory belongs to the owner.
class COvslSpooler {
public:
    COvslSpooler();
    ~COvslSpooler();
    COvslSpooler(const COvslSpooler&) = delete;
    COvslSpooler& operator=(const COvslSpooler&) = delete;

    // false for no memory or a capacity outside [131072, 4194304]; stops a running spooler first.
    bool SetRing(uint8_t* memory, uint32_t capacity);
    // Seeks the loader to startFrame and starts the thread. false for no ring, a start at or past
    // the end, a failed seek or a thread that cannot be made. The loader must stay open until Stop.
    bool Start(COvslVorbisStrLoader* loader, uint32_t startFrame, uint32_t loopStart);
    void Stop();
    bool IsRunning() const { return m_thread != nullptr; }

    // Copies bytes when that many are filled (true), else copies nothing (false); either way the
    // thread is woken to fill the ring again.
    bool Read(void* out, uint32_t bytes);
    // Waits up to timeoutMs (real time) until bytes are filled; false on a time-out or a decoder
    // failure.
    bool WaitFor(uint32_t bytes, uint32_t timeoutMs);
    uint32_t GetFilled() const;
    uint32_t GetRingSize() const { return m_ringSize; }
    uint32_t GetCapacity() const { return m_capacity; }
    float GetFillFraction() const; // 0..1 while it runs
    bool HasFailed() const { return m_failed.load(); }
    uint32_t GetLoopStart() const { return m_loopStart; }

private:
    static uint32_t ThreadMain(void* self);
    void Run();

    mutable host::CriticalSection m_ringLock;
    uint32_t m_block = 4; // bytes of one frame of the stream
    COvslVorbisStrLoader* m_loader = nullptr;
    uint32_t m_loopStart = 0;
    host::ThreadHandle* m_thread = nullptr;
    host::EventHandle* m_wake = nullptr; // auto-reset: the ring has room again
    host::EventHandle* m_data = nullptr; // auto-reset: new bytes arrived
    uint8_t* m_ring = nullptr;
    uint32_t m_capacity = 0;
    uint32_t m_ringSize = 0;
    uint32_t m_read = 0;
    uint32_t m_filled = 0;
    std::atomic<bool> m_quit{false};
    std::atomic<bool> m_failed{false};
};
