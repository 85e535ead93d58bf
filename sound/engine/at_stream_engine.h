#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "host/thread.h"
#include "sound/engine/sound_stream_file.h"
#include "sound/engine/sound_thread.h"
#include "sound/library/ovsl_str_file.h"
#include "sound/library/ovsl_stream_player.h"

class OvslDevice;

namespace ovgl {

// A segment's own file: a part of the music file, read through the engine's files. Reads take
// what lies in the cache first; nothing fills the cache in this program, so every read goes to
// the file.
class CCachedSoundStreamFile : public CSoundStreamFile {
public:
    void Close() override;
    int32_t Read(void* out, uint32_t size, uint64_t offset) override;
    // The bytes at the part's offsets 0..size-1, kept by the caller; ResetCache forgets them.
    void SetCache(const uint8_t* data, uint64_t size);
    void ResetCache();

private:
    const uint8_t* m_cache = nullptr;
    uint64_t m_cacheSize = 0;
};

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

    uint32_t QueueSegment(COvslStrFile* file, uint64_t offset, uint64_t size, uint32_t startLead, uint32_t length,
                          uint32_t playFlags, uint32_t tag);
    uint32_t QueueLinkedSegment(int32_t start, uint32_t linkFlags, COvslStrFile* file, uint64_t offset, uint64_t size,
                                uint32_t rate, uint32_t loopStart, uint32_t loopLength, uint32_t fadeIn,
                                uint32_t fadeOut, uint32_t predecessorEnd, uint32_t playFlags, uint32_t tag);
    bool ReplaceSegment(uint32_t id, COvslStrFile* file, uint64_t offset, uint64_t size, uint32_t startLead,
                        uint32_t length, uint32_t playFlags, uint32_t tag);
    bool HasFreeNode();
    bool IsQueueEmpty();
    bool IsSegmentQueued(uint32_t id);
    bool IsSegmentOnSlot(uint32_t id);
    // A segment of the queue sounds: its stream started and no longer starting.
    bool IsStreamSounding();
    int64_t GetSegmentPosition(uint32_t id); // ms, -1 when stopped or unknown

    OvslStreamPlayer* AcquireDirectSlot();
    void ReleaseDirectSlot(bool keepSounding, COvslStrFile* data);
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
        uint32_t id = 0;        // 0 free
        COvslStrFileRef parent; // the music file the part was cut from, held while it plays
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
    // Opens the node's file on that part of the parent (an engine file, or one in memory).
    bool OpenPart(int node, Segment& s, COvslStrFile* parent, uint64_t offset, uint64_t size);
    // A fresh node with its part opened; -1 when no node is free or the part does not open.
    int TakeOpenedNode(COvslStrFile* parent, uint64_t offset, uint64_t size);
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
    COvslStrFileRef m_slotData[kATMaxSlots];
    int m_directSlot = -1;
    Segment m_nodes[kATMaxSlots];
    CCachedSoundStreamFile m_files[kATMaxSlots]; // each node's part
    int m_queue[kATMaxSlots] = {};               // node indexes in playing order
    int m_queueCount = 0;
    int m_stopping[kATMaxSlots] = {};
    int m_stoppingCount = 0;
    uint32_t m_nextId = 1;
    float m_volume = 1.0f;
    float m_pitch = 0.0f;
    bool m_paused = false;
};

} // namespace ovgl
