#pragma once

#include <atomic>
#include <cstdint>
#include <span>
#include <vector>

#include "host/thread.h"
#include "sound/library/ovsl_spooler.h"
#include "sound/library/ovsl_types.h"
#include "sound/library/ovsl_vorbis_loader.h"

class OvslDevice;

// Start parameters of a stream.
struct OvslStreamPlayParams {
    uint32_t flags = 0;    // 0x10 start paused; 0x100 use the volume; bits 10-11: 1 duckable, 2 ducking;
                           // bits 14-15 the start kind: 0 sample frames, 1 milliseconds, 2 a fraction
                           // of the length (the float's bits in startValue)
    float volume = 1.0f;   // 0..1
    float pitch = 0.0f;    // octaves, -2..1 (with 0x200)
    int32_t loopCount = 0; // 0 once, -1 for ever, n more times
    uint32_t fadeInMs = 0; // at most 30000
    uint32_t fadeInCurve = 1;
    uint32_t startValue = 0; // in the start kind's unit
};

constexpr uint32_t kStreamStartPaused = 0x10;
constexpr uint32_t kStreamNoPanControl = 0x40;
constexpr uint32_t kStreamUseVolume = 0x100;
constexpr uint32_t kStreamUsePitch = 0x200;
constexpr uint32_t kStreamStartKindMs = 0x4000;
constexpr uint32_t kStreamStartKindFraction = 0x8000;
constexpr uint32_t kStreamStartKindMask = 0xC000;
constexpr uint32_t kStreamDuckable = 0x400;
constexpr uint32_t kStreamDucking = 0x800;

// State bits a caller reads.
constexpr uint32_t kStreamStarted = 0x1;
constexpr uint32_t kStreamPendingPlay = 0x3;
constexpr uint32_t kStreamStarting = 0x2;
constexpr uint32_t kStreamLooping = 0x4;
constexpr uint32_t kStreamPaused = 0x8;
constexpr uint32_t kStreamFadingIn = 0x100;
constexpr uint32_t kStreamStopping = 0x200;
constexpr uint32_t kStreamPausing = 0x1000;
constexpr uint32_t kStreamResuming = 0x2000;
constexpr uint32_t kStreamFailed = 0x8000;

constexpr uint32_t kMaxFadeMs = 30000;

// What a caller reads of a stream.
struct OvslStreamStatus {
    uint32_t state = 0;
    float outerVolume = 0.0f, streamVolume = 0.0f, pitch = 0.0f;
    int32_t loopsLeft = 0;
    float spoolerFill = 0.0f; // 0..1, the decoded data queued ahead of the mix
    float progress = 0.0f;    // 0..1 of the stream's length
    OvslStreamInfo info;
    uint64_t playedFrames = 0;
    float level = 0.0f; // the level meter, 0..1: only when asked for, and while the stream plays
};

constexpr uint32_t kLevelMeterFrames = 256; // the meter's block

// The curve of fade-ins and stops: 1 linear, 2 sine quarter, 3 square, 4 sine half.
float OvslCurveValue(uint32_t curve, float x);

// A stream player: a Vorbis stream decoded into the host source's buffer queue, with loops at the
// loop point, a fade-in and fade-out curve, stream, outer and ducking volumes. Calls store a
// pending command block; the device update hands it to the stream core, whose own command thread
// carries it out, runs the fades and keeps the queue filled, so neither the caller nor the update
// waits for the decoder. The fades run on the device update's clock (the tick of the last update).
// The stream's bytes belong to the caller and must outlive the play. Lock order: the player's
// lock, then the core's; the command thread takes only the core's.
class OvslStreamPlayer {
public:
    OvslStreamPlayer()
    {
        m_lock.Initialize();
        m_coreLock.Initialize();
    }
    ~OvslStreamPlayer();
    OvslStreamPlayer(const OvslStreamPlayer&) = delete;
    OvslStreamPlayer& operator=(const OvslStreamPlayer&) = delete;
    int32_t Create(OvslDevice* device);
    void Destroy();

    int32_t Play(std::span<const uint8_t> file, uint32_t offset, const OvslStreamPlayParams& params);
    // The same from a stream file, held by one reference from this call until the core has
    // closed its loader (or a later command dropped the play). -5 for a file that is not open.
    int32_t Play(COvslStrFile* file, uint32_t offset, const OvslStreamPlayParams& params);
    int32_t Stop(uint32_t ms, uint32_t curve = 1);
    int32_t SetVolume(float volume, uint32_t ms);      // the stream volume
    int32_t SetOuterVolume(float volume, uint32_t ms); // the caller's level over the stream's
    int32_t SetPitch(float octaves, uint32_t ms);
    int32_t SetPan(float pan);
    int32_t SetLoopCount(int32_t loops);
    // With a time the stream fades out before it pauses, or fades in after it resumes.
    int32_t Pause(uint32_t ms = 0);
    int32_t Resume(uint32_t ms = 0);
    uint32_t GetStatus() const;
    // withLevel: also the level meter, the mean absolute sample of the block at the play position.
    void GetStatus(OvslStreamStatus* out, bool withLevel = false) const;
    float GetVolume() const;
    // Sample frames played since the start (loops included), and the stream's rate (0 closed).
    uint64_t GetPlayedFrames() const;
    uint32_t GetSampleRate() const;
    int GetSlot() const { return m_slot; } // the device's update bit 8 + slot
    // The spooler's ring (the caller's memory, 131072..4194304 bytes); false for a bad one.
    bool SetRing(uint8_t* memory, uint32_t capacity);

    // The device update: hands the pending block to the core unless the core has not yet taken
    // the last one (then it waits for a later update), and gives the core the update's tick.
    void Step(uint32_t now);
    // Waits (real time) until the command thread has carried out all it was handed; true when so.
    bool WaitCommands(uint32_t timeoutMs);

private:
    struct Command {
        bool play = false, stop = false, volume = false, outer = false, loops = false, pause = false, resume = false;
        bool pitch = false, pan = false;
        uint32_t pauseMs = 0, resumeMs = 0;
        float pitchTarget = 0.0f, panValue = 0.0f;
        uint32_t pitchMs = 0;
        std::span<const uint8_t> file;
        COvslStrFileRef strFile; // instead of the span
        uint32_t offset = 0;
        OvslStreamPlayParams params;
        uint32_t stopMs = 0, stopCurve = 1;
        float volumeTarget = 1.0f, outerTarget = 1.0f;
        uint32_t volumeMs = 0, outerMs = 0;
        int32_t loopCount = 0;
    };
    struct CurveFade {
        uint32_t curve = 1;
        float duration = 0.0f, from = 1.0f, to = 1.0f, current = 1.0f;
        uint32_t start = 0;
        bool restartPending = false;
        void Begin(float f, float t, uint32_t ms, uint32_t c);
        bool Step(uint32_t now);
    };

    static uint32_t CommandThreadMain(void* self);
    void RunCommandThread();
    void CarryOut(const Command& c, uint32_t now);
    void StepCore(uint32_t now);
    bool FadesRunning() const;
    void EndCommandThread();
    int32_t QueuePlay(std::span<const uint8_t> file, COvslStrFile* strFile, uint32_t offset,
                      const OvslStreamPlayParams& params);
    void StartNow(const Command& c, uint32_t now);
    void StopNow();
    bool FillQueue();
    void ApplyGain();
    void ApplyPan(float pan);
    void ApplyPitch();
    bool EnsureRing();
    void StartBufferThread();
    void StopBufferThread();
    static uint32_t BufferThreadMain(void* self);
    void RunBufferThread();
    void PauseNow(uint32_t now);

    mutable host::CriticalSection m_lock;
    OvslDevice* m_device = nullptr;
    int m_slot = -1;
    Command m_pending;
    bool m_hasPending = false;
    // The core: everything below is under m_coreLock.
    mutable host::CriticalSection m_coreLock;
    host::ThreadHandle* m_commandThread = nullptr;
    host::EventHandle* m_commandEvent = nullptr; // auto-reset: a block or a tick arrived
    host::EventHandle* m_doneEvent = nullptr;    // auto-reset: the thread carried them out
    bool m_quit = false;
    bool m_opening = false; // the command thread opens a stream without holding the core lock
    Command m_incoming;
    bool m_hasIncoming = false;
    uint32_t m_pendingStatus = 0; // 3 from the hand-over of a play until it is carried out
    uint32_t m_tick = 0;
    float m_duckLevel = 1.0f; // the device's level, copied at each hand-over
    bool m_duckLevelChanged = false;
    uint64_t m_sent = 0, m_done = 0;
    COvslVorbisStrLoader m_loader;
    COvslSpooler m_spooler;
    // Keeps the queue filled while the device update stalls (a long load on the window thread).
    host::ThreadHandle* m_bufferThread = nullptr;
    std::atomic<bool> m_bufferQuit{false};
    std::vector<uint8_t> m_ownRing;
    uint64_t m_sourcePos = 0; // bytes of the stream handed to the queue, loops wrapped
    uint64_t m_totalBytes = 0, m_loopStartBytes = 0;
    uint32_t m_source = 0;
    std::vector<uint32_t> m_freeBuffers;   // played, kept for deletion
    std::vector<uint32_t> m_queuedBuffers; // on the source's queue
    std::vector<int16_t> m_scratch;
    uint32_t m_state = 0;
    int32_t m_loopsLeft = 0;
    bool m_endReached = false;
    bool m_paused = false;
    uint64_t m_playedFrames = 0;          // of the buffers taken off the queue
    std::vector<uint32_t> m_queuedFrames; // frames of each buffer in the queue, oldest first
    // For the level meter: each queued buffer's mean absolute sample per block, oldest first.
    std::vector<std::vector<uint16_t>> m_queuedLevels;
    bool m_panControl = true; // a mono stream may be panned; otherwise the pan only attenuates
    bool m_ducking = false, m_duckable = false;
    OvslFade m_volume, m_outer;
    OvslFade m_pitch;     // octaves
    OvslFade m_pauseFade; // the level of a pause or resume with a time
    CurveFade m_curve;
};
