#pragma once

#include <cstdint>

#include "host/thread.h"
#include "sound/library/ovsl_types.h"

class OvslEffectPool;
class OvslStreamPlayer;
class OvslStreamSet;

// Listener record: position, velocity, front and top, each 3 floats and one unread; then the
// distance, rolloff and Doppler factors.
struct OvslListenerParams {
    float position[4] = {0, 0, 0, 0};
    float velocity[4] = {0, 0, 0, 0};
    float front[4] = {0, 0, -1, 0};
    float top[4] = {0, 1, 0, 0};
    float distanceFactor = 1.0f;
    float rolloffFactor = 1.0f;
    float dopplerFactor = 1.0f;
};

constexpr uint32_t kListenerPosition = 0x01;
constexpr uint32_t kListenerVelocity = 0x02;
constexpr uint32_t kListenerFront = 0x04;
constexpr uint32_t kListenerTop = 0x08;
constexpr uint32_t kListenerDistanceFactor = 0x10;
constexpr uint32_t kListenerRolloff = 0x20;
constexpr uint32_t kListenerDoppler = 0x40;

// Update bits: 0 effects, 8..19 the stream players, 24 the listener; 0 means all.
constexpr uint32_t kUpdateEffects = 0x1;
constexpr uint32_t kUpdateStreams = 0xFFF00;
constexpr uint32_t kUpdateListener = 0x1000000;

// The plain music player, the voice-file player's four streams and the four slots of the
// interactive music engine, and room.
constexpr int kStreamPlayerSlots = 12;

// The library's device: the host's audio output, the listener, the master level that ducks the
// duckable streams while ducking sounds play, and the one update that drives what is attached.
class OvslDevice {
public:
    OvslDevice() { m_lock.Initialize(); }
    ~OvslDevice();
    // kOvslDeviceFailed when the host has no audio device; the device then stays closed.
    int32_t Open();
    void Close();
    bool IsOpen() const { return m_open; }

    int32_t Update(uint32_t flags, uint32_t now);
    // Waits (real time, at most timeoutMs per player) until every attached stream core has carried
    // out what the updates handed it: for a caller that frees a stream's bytes after stopping it,
    // or needs a resume to sound in the same pass. false when a core did not finish in time.
    bool WaitStreamCommands(uint32_t timeoutMs);
    int32_t SetListener(const OvslListenerParams& listener, uint32_t flags);
    int32_t GetListener(OvslListenerParams* out) const;
    int32_t SetDucking(float level, uint32_t duckMs, uint32_t restoreMs);
    float GetAppliedLevel() const { return m_appliedLevel; }
    bool LevelChanged() const { return m_levelChanged; }
    // Ducking sounds raise and lower it from the pool and the stream players, on any thread.
    void AddDuckingDelta(int delta) { m_pendingDuckingDelta.fetch_add(delta); }
    float GetDistanceFactor() const { return m_listener.distanceFactor; }

    int32_t AttachEffectPool(OvslEffectPool* pool);
    int32_t AttachStreamPlayer(OvslStreamPlayer* player); // slot 0..3
    int32_t AttachStreamSet(OvslStreamSet* set);          // its one slot; -2 when taken
    void Detach(const void* object);

private:
    // The update runs on the window thread and on the music engine's thread.
    mutable host::CriticalSection m_lock;
    bool m_open = false;
    OvslListenerParams m_listener;
    uint32_t m_listenerDirty = 0;
    OvslEffectPool* m_pool = nullptr;
    OvslStreamPlayer* m_players[kStreamPlayerSlots] = {};
    OvslStreamSet* m_set = nullptr;
    std::atomic<int> m_pendingDuckingDelta{0};
    int m_duckingCount = 0;
    OvslFade m_duckFade;
    float m_duckLevel = 1.0f;
    uint32_t m_duckMs = 0, m_restoreMs = 0;
    float m_appliedLevel = 1.0f;
    bool m_levelChanged = false;
};
