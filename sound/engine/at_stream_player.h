#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "host/thread.h"
#include "sound/engine/at_stream_engine.h"
#include "sound/engine/atslw_format.h"
#include "sound/engine/sound_objects.h"
#include "sound/engine/sound_thread.h"
#include "sound/library/ovsl_types.h"

namespace ovgl {

struct ATStreamPlayerParams {
    OvslDevice* device = nullptr;
    uint32_t programBufferSize = 131072;
    int tracks = 4; // 2..4, the engine's slots
    int threadPriority = 6;
    int threadProcessor = 0;
    bool ownThreads = true; // false: the owner runs the passes of the player and the engine (tests)
};

// Player states (GetState answers the library's stream bits instead while a piece plays).
constexpr int kATClosed = 0;
constexpr int kATIdle = 1;
constexpr int kATStarting = 2;
constexpr int kATPlaying = 3;
constexpr int kATStopping = 4;

// Plays one piece of music at a time. An entry that begins with a program header ("ATSP" or
// "ATSL") is cut into segments queued on the stream engine, along the path the branch key
// chooses; any other entry plays directly on one engine slot. Calls only store commands; the
// thread "ATStreamPlayer" carries them out, every 50 ms (10 ms while a fade runs).
class CSoundATStreamPlayer {
public:
    static CSoundATStreamPlayer* Create(const ATStreamPlayerParams& params);
    void Release();

    // Entry 0 of a voice container: its offset is the first word after the container's head.
    bool Start(const OvslStreamPlayParams& params, int startKey, CSoundStreamset* data);
    // The piece that starts at entryBase in the file; the player reads it from the file as it
    // plays and holds the file meanwhile.
    bool Start(const OvslStreamPlayParams& params, int startKey, COvslStrFile* file, uint32_t entryBase = 0);
    bool Stop(uint32_t fadeMs);
    bool SetVolume(uint32_t fadeMs, float volume);
    bool SetPitch(uint32_t fadeMs, float octaves);
    bool SetOuterVolume(uint32_t fadeMs, float volume);
    bool SetLoopCount(int32_t count);
    bool SetLoop(bool on) { return SetLoopCount(on ? -1 : 0); }
    bool SetBranchKey(int key);
    // Holds the whole piece where it stands (after a fade to silence of fadeMs) and lets it go on
    // from there; a start not yet taken begins held.
    bool Pause(uint32_t fadeMs);
    bool Resume(uint32_t fadeMs);
    uint32_t GetState();
    int GetMode(); // -1 none, 0 plain, 1 "ATSP", 2 "ATSL"
    int GetBranchKey();

    CSoundATStreamEngine* GetEngine() { return m_engine; }
    // One pass of the thread at the clock's now (the thread and the tests call it).
    void Pass(uint32_t now);
    // The time until the next pass: 50 ms, 10 while a fade runs, kInfinite when idle.
    uint32_t GetPassInterval();

private:
    struct Track {
        uint32_t segment = 0; // the engine's id, 0 free
        int before = 0;       // the node or entry before it
        int node = 0;         // the node or entry it plays
        uint32_t serial = 0;  // queueing order
    };
    struct Fade {
        uint32_t time = 0, start = 0;
        float from = 1.0f, to = 1.0f, current = 1.0f;
        bool restart = false;
        void Begin(float f, float t, uint32_t ms);
        void Set(float v);
        bool Step(uint32_t now);
    };

    CSoundATStreamPlayer() = default;
    ~CSoundATStreamPlayer();
    bool Open(const ATStreamPlayerParams& params);
    void Close();
    static uint32_t ThreadProc(void* arg);
    void Wake();

    bool TakeStart(uint32_t now);
    void PassPlain(uint32_t now);
    void PassProgram(uint32_t now);
    void RunCommands(uint32_t now, bool program);
    void PassAtsp();
    void PassAtsl();
    void EndPiece(bool keepSounding);
    void ApplyVolumes();

    host::CriticalSection m_lock;
    CSoundThread m_thread;
    host::EventHandle* m_event = nullptr;
    OvslDevice* m_device = nullptr;
    CSoundATStreamEngine* m_engine = nullptr;
    std::atomic<int> m_state{kATClosed};
    int m_mode = -1;
    bool m_ending = false;
    std::vector<uint8_t> m_program; // the program buffer, sized at creation
    uint32_t m_programCapacity = 0;
    CAtProgram m_at;
    COvslStrFileRef m_data; // the file of the piece playing
    uint32_t m_entryBase = 0;
    OvslStreamPlayer* m_direct = nullptr;
    int m_branchKey = 0;
    uint32_t m_status = 0; // kStreamPaused while paused

    // Commands.
    uint32_t m_commands = 0;
    bool m_hasStart = false;
    COvslStrFileRef m_startData;
    uint32_t m_startBase = 0;
    OvslStreamPlayParams m_startParams;
    int m_startKey = 0;
    uint32_t m_stopTime = 0;
    float m_volumeTarget = 1.0f;
    uint32_t m_volumeTime = 0;
    float m_pitchTarget = 0.0f;
    uint32_t m_pitchTime = 0;
    int32_t m_loopCount = 0;
    uint32_t m_pauseTime = 0, m_resumeTime = 0;

    Fade m_stopLevel, m_volume, m_pitch, m_pauseLevel;
    bool m_stopFading = false;
    bool m_fadeInWaits = false; // a program's fade-in counts from its first sounding stream
    bool m_pausing = false;
    float m_appliedDirect = -1.0f, m_appliedQueued = -1.0f, m_appliedPitch = -100.0f;

    Track m_tracks[kATMaxSlots];
    int m_trackCount = 0;
    uint32_t m_trackSerial = 0;
    int m_lastNode = 0; // the node or entry queued last, -1 none
};

} // namespace ovgl
