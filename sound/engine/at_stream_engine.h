#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "host/thread.h"
#include "sound/engine/sound_thread.h"
#include "sound/library/ovsl_stream_player.h"

class OvslDevice;

namespace ovgl {

// The bytes of a music file, shared by the player that read it and the segments that play from it.
using SoundBytes = std::shared_ptr<const std::vector<uint8_t>>;

constexpr int kATMaxSlots = 4;

struct ATStreamEngineParams {
    OvslDevice* device = nullptr;
    int slots = 2; // 2..4
    uint32_t leadTime = 1000;
    int threadPriority = 6;
    int threadProcessor = 0;
    bool ownThread = true; // false: the owner runs the passes itself (the player's tests)
};

// Segment flags.
constexpr uint32_t kSegmentLinked = 0x1;  // linked with loop information, nothing after it yet
constexpr uint32_t kSegmentEndless = 0x2; // no end until a successor sets one
constexpr uint32_t kSegmentLooping = 0x4;
constexpr uint32_t kSegmentStartAt = 0x8;
constexpr uint32_t kSegmentFadeIn = 0x10;
constexpr uint32_t kSegmentCrossFade = 0x20;

// Plays a chain of stream segments back to back: each is prepared paused on a free slot while the
// one before it plays, and released when the one before has no more than its start lead left.
// Its thread, "ATStreamEngine", runs a pass every 3 ms; every call takes the engine's lock.
class CSoundATStreamEngine {
public:
    // Null when the parameters are bad or a slot cannot be had.
    static CSoundATStreamEngine* Create(const ATStreamEngineParams& params);
    void Release(); // shuts down and frees

    uint32_t QueueSegment(const SoundBytes& file, uint64_t offset, uint64_t size, uint32_t startLead, uint32_t length,
                          uint32_t playFlags, uint32_t tag);
    uint32_t QueueLinkedSegment(int32_t start, uint32_t linkFlags, const SoundBytes& file, uint64_t offset,
                                uint64_t size, uint32_t rate, uint32_t loopStart, uint32_t loopLength, uint32_t fadeIn,
                                uint32_t fadeOut, uint32_t predecessorEnd, uint32_t playFlags, uint32_t tag);
    bool ReplaceSegment(uint32_t id, const SoundBytes& file, uint64_t offset, uint64_t size, uint32_t startLead,
                        uint32_t length, uint32_t playFlags, uint32_t tag);
    bool HasFreeNode();
    bool IsQueueEmpty();
    bool IsSegmentQueued(uint32_t id);
    bool IsSegmentOnSlot(uint32_t id);
    int64_t GetSegmentPosition(uint32_t id); // ms, -1 when stopped or unknown

    OvslStreamPlayer* AcquireDirectSlot();
    void ReleaseDirectSlot(bool keepSounding, const SoundBytes& data);
    void StopAll();
    bool RemoveSegment(uint32_t id, uint32_t fadeMs);
    void PauseAll();
    void ResumeAll();
    void SetVolumes(float direct, float queued);
    void SetPitch(float octaves);
    void SetOuterVolumeAll(float volume, uint32_t ms);
    void SetLeadTime(uint32_t ms);
    void SetSegmentLoop(uint32_t id, bool on);
    void PumpDevice();

    // One pass of the thread at the clock's now.
    void Pass(uint32_t now);

private:
    struct Segment {
        uint32_t id = 0; // 0 free
        SoundBytes file;
        uint64_t offset = 0, size = 0;
        bool open = false;
        int slot = -1;
        uint32_t position = 0;
        uint32_t playFlags = 0;
        uint32_t startLead = 0;
        uint32_t end = 0;
        uint32_t lastTick = 0;
        uint32_t tag = 0;
        bool started = false;
        uint32_t flags = 0;
        uint32_t rate = 0, loopStart = 0, loopLength = 0;
        uint32_t startPosition = 0, fadeIn = 0, fadeOut = 0;
        uint32_t fadeInCurve = 1, fadeOutCurve = 1;
        int32_t fadeOutStart = 0;
        uint32_t loopsDone = 0;
    };
    enum class SlotUse { Free, Segment, Busy, Direct };

    CSoundATStreamEngine() = default;
    ~CSoundATStreamEngine();
    bool Start(const ATStreamEngineParams& params);
    void Shutdown();
    static uint32_t ThreadProc(void* arg);

    int TakeNode();
    void FreeNode(int n);
    int TakeFreeSlot();
    void FreeSlot(int slot);
    bool OpenPart(Segment& s, const SoundBytes& file, uint64_t offset, uint64_t size);
    void RemoveFromQueue(int at);
    void Remaining(const Segment& s, bool* hasEnd, uint32_t* remaining) const;
    void UpdatePosition(Segment& s, uint32_t now);
    void Pump(uint32_t mask);
    uint32_t SlotMask(int slot) const;
    uint32_t ClockStep(uint32_t elapsed) const;

    host::CriticalSection m_lock;
    CSoundThread m_thread;
    std::atomic<int> m_state{0}; // 1 running
    OvslDevice* m_device = nullptr;
    int m_slotCount = 0;
    uint32_t m_leadTime = 1000;
    uint32_t m_now = 0;
    OvslStreamPlayer m_players[kATMaxSlots];
    SlotUse m_slotUse[kATMaxSlots] = {};
    SoundBytes m_slotData[kATMaxSlots];
    int m_directSlot = -1;
    Segment m_nodes[kATMaxSlots];
    int m_queue[kATMaxSlots] = {}; // node indexes in playing order
    int m_queueCount = 0;
    int m_stopping[kATMaxSlots] = {};
    int m_stoppingCount = 0;
    uint32_t m_nextId = 1;
    float m_volume = 1.0f;
    float m_pitch = 0.0f;
    bool m_paused = false;
};

} // namespace ovgl
