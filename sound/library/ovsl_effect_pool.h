#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "host/thread.h"
#include "sound/library/ovsl_bank.h"
#include "sound/library/ovsl_types.h"

class OvslDevice;

struct OvslEffectPoolParams {
    uint32_t unused = 0;
    uint32_t groups = 1; // 1..64
    uint32_t slots = 1;  // bank slots per group, 1..16
    uint32_t voices = 1; // 1..128
    uint32_t records2D = 1;
    uint32_t records3D = 0; // each at most 240, together 1..240
};

struct OvslEffectRequest {
    uint8_t group = 0, slot = 0, sound = 0, tag = 0;
    float volume = 1.0f; // 0..1
    float pitch = 0.0f;  // octaves
    float pan = 0.0f;    // 2-D
    float position[4] = {0, 0, 0, 0};
    float velocity[4] = {0, 0, 0, 0};
    float minDistance = 1.0f, maxDistance = 1.0e9f;
};

// Request flags: bit 0 (3-D) the request's own distances; bits 10-11: 1 duckable, 2 ducking.
constexpr uint32_t kEffectOwnDistances = 0x1;
constexpr uint32_t kEffectDucking = 0x800;
// Stop modes: bit 0 at once, bit 1 over the given time, neither over the sound's fade-out.
constexpr uint32_t kStopAtOnce = 0x1;
constexpr uint32_t kStopOverTime = 0x2;
// Status values.
constexpr int32_t kEffectSilent = 0;
constexpr int32_t kEffectSounding = 1;
constexpr int32_t kEffectPending = 3;

// The effect voice pool: bank slots in groups, a fixed number of voices on the host's sources,
// and play requests addressed by handles (generation << 16 | record). Calls only queue; the
// device update starts, changes and ends the voices. A voice plays its own decoded copy of the
// layer, so a bank slot can be replaced or cleared while voices from it still sound. The pool's
// tables live in the caller's block after the object; a play allocates nothing. Every call takes
// the pool's lock (the device update holds the device's lock first).
class OvslEffectPool {
public:
    OvslEffectPool() { m_lock.Initialize(); }
    ~OvslEffectPool();
    OvslEffectPool(const OvslEffectPool&) = delete;
    OvslEffectPool& operator=(const OvslEffectPool&) = delete;

    // The bytes the object and its tables need (values beyond their limits count at the limit).
    static size_t GetSize(const OvslEffectPoolParams& params);
    // The object must sit at the start of a block of `size` bytes (at least GetSize).
    int32_t Create(OvslDevice* device, const OvslEffectPoolParams& params, size_t size);
    void Destroy();

    int32_t SetBank(int group, int slot, std::span<const uint8_t> header, std::span<const uint8_t> data);
    int32_t GetBank(int group, int slot, std::span<const uint8_t>* header, std::span<const uint8_t>* data) const;
    int32_t ClearBank(int group, int slot);

    int32_t PlayEffect(uint32_t flags, const OvslEffectRequest& request, uint32_t* handle);
    int32_t PlayEffect3D(uint32_t flags, const OvslEffectRequest& request, uint32_t* handle);
    int32_t StopEffect(uint32_t handle, uint32_t mode, uint32_t ms);
    int32_t SetEffectVolume(uint32_t handle, float volume);
    int32_t SetEffect3D(uint32_t handle, const float position[4], float minDistance, float maxDistance, uint32_t flags);
    int32_t ReleaseEffect(uint32_t handle);
    int32_t GetEffectStatus(uint32_t handle, int32_t* out) const;

    // The device update.
    void TakeRequests(uint32_t now);
    void StepVoices(uint32_t now);

    int GetActiveVoiceCount() const;

private:
    enum class VoiceState { Stopped, Ready, Delayed, Playing, Stopping, Fading };
    struct Voice {
        VoiceState state = VoiceState::Stopped;
        bool alive = false;
        int record = -1;
        int group = 0, slot = 0, sound = 0;
        int priority = 0, exclusionClass = 0;
        bool is3D = false, polite = false, ducking = false;
        uint32_t source = 0, buffer = 0;
        uint32_t serial = 0; // start order, oldest first
        OvslFade fade;
        uint32_t fadeIn = 0, fadeOut = 0, delay = 0, enteredAt = 0, autoStop = 0, startedAt = 0;
        int32_t baseVolume = 0;
        float panOffset = 0.0f;
        float pitchRatio = 1.0f;
        float maxDistance = 1.0e9f;
        float position[3] = {0, 0, 0};
    };
    struct Record {
        uint32_t handle = 0;
        bool active = false, started = false, is3D = false, held = false;
        bool playPending = false, stopPending = false, volumeChanged = false, positionChanged = false;
        uint32_t flags = 0, stopMode = 0, stopTime = 0;
        OvslEffectRequest request;
    };
    struct BankSlot {
        std::span<const uint8_t> header, data;
        bool valid = false;
    };

    int32_t Queue(bool is3D, uint32_t flags, const OvslEffectRequest& request, uint32_t* handle);
    Record* FindHeld(uint32_t handle);
    const Record* FindRecord(uint32_t handle) const;
    int StartPlay(int recordIndex, uint32_t now);
    bool SetUpVoice(Voice& v, const BankSound& sound, const BankLayer& layer, std::span<const uint8_t> data,
                    const Record& r, uint32_t now);
    void FadeOutVoice(Voice& v, uint32_t ms);
    void EndVoice(Voice& v);
    void ApplyVolume(Voice& v, const Record& r);
    void StopSlotVoices(int group, int slot);
    BankSlot* Slot(int group, int slot);

    mutable host::CriticalSection m_lock;
    OvslDevice* m_device = nullptr;
    OvslEffectPoolParams m_params;
    std::span<BankSlot> m_slots;
    std::span<Voice> m_voices;
    std::span<Record> m_records;
    std::span<uint8_t> m_busy; // one byte per record: a voice still sounds for it
    OvslRandom m_random;
    uint32_t m_serial = 0;
};
