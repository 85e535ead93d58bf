#pragma once

#include <cstdint>
#include <span>

#include "host/thread.h"
#include "sound/library/ovsl_stream_player.h"
#include "sound/library/ovsl_types.h"

class OvslDevice;

struct OvslStreamSetParams {
    uint32_t unused = 0;
    uint32_t channels = 4;     // 1..4
    uint32_t ringCapacity = 0; // per channel, 0 = 131072
    uint32_t segmentCount = 0; // 0 = 8
};

constexpr int kOvslStreamSetChannels = 4;

// Start parameters of a channel's play (2-D: with the pan).
struct OvslStreamChannelParams {
    uint32_t flags = 0; // as a stream player's play flags; volume and pitch are always used
    float volume = 1.0f;
    float pitch = 0.0f;
    uint32_t startValue = 0;
    uint32_t fadeInMs = 0;
    float pan = 0.0f;
};

struct OvslStreamChannelStatus {
    uint32_t status = 0; // bit 0 sounding; 3 while the play waits
    float volume = 0.0f;
    float pitch = 0.0f;
    float progress = 0.0f; // 0..1
    OvslStreamInfo info;
    uint64_t playedFrames = 0;
};

// Up to four stream channels that play streams held in memory (voices, short sounds), addressed
// by handles (generation << 8 | channel) and chosen by a channel mask: the first free channel of
// the mask, else the oldest sounding one. Each channel's play, stop and volume are queued on its
// stream player, which the device update carries out.
class OvslStreamSet {
public:
    OvslStreamSet() { m_lock.Initialize(); }
    ~OvslStreamSet();
    OvslStreamSet(const OvslStreamSet&) = delete;
    OvslStreamSet& operator=(const OvslStreamSet&) = delete;

    // The bytes the set needs with one ring per channel after it; 0 for parameters outside their
    // limits (channels 1..4, a ring of 131072..4194304 bytes or 0, segments 5..20 or 0).
    static size_t GetSize(const OvslStreamSetParams& params);
    // The set must sit at the start of a block of `size` bytes: the channels' rings follow it.
    int32_t Create(OvslDevice* device, const OvslStreamSetParams& params, size_t size);
    void Destroy();

    // -5 for an empty file or no channel in the mask (0 = all).
    int32_t Play(uint32_t mask, std::span<const uint8_t> file, uint32_t offset, const OvslStreamChannelParams& params,
                 bool is3D, uint32_t* handle);
    // From a stream file in memory or on disk (read in pieces as it plays); -5 when it is not open.
    int32_t Play(uint32_t mask, COvslStrFile* file, uint32_t offset, const OvslStreamChannelParams& params, bool is3D,
                 uint32_t* handle);
    int32_t Stop(uint32_t handle, uint32_t ms);
    int32_t StopChannels(uint32_t mask, uint32_t ms);
    int32_t SetVolume(uint32_t handle, float volume, uint32_t ms);
    int32_t GetStatus(uint32_t handle, OvslStreamChannelStatus* out);

    int GetChannelCount() const { return m_count; }
    // The channel's stream player (null outside the count): its state, played frames and volume.
    OvslStreamPlayer* GetChannelPlayer(int channel);
    uint32_t GetChannelHandle(int channel) const;

private:
    struct Channel {
        uint32_t handle = 0;
        uint64_t order = 0; // when it was taken; 0 idle
        bool is3D = false;
    };
    int32_t Queue(uint32_t mask, std::span<const uint8_t> file, COvslStrFile* strFile, uint32_t offset,
                  const OvslStreamChannelParams& params, bool is3D, uint32_t* handle);
    int FindChannel(uint32_t handle) const; // -1 for a bad or stale handle
    bool IsBusy(int channel) const;

    mutable host::CriticalSection m_lock;
    OvslDevice* m_device = nullptr;
    OvslStreamPlayer m_players[kOvslStreamSetChannels];
    Channel m_channels[kOvslStreamSetChannels];
    int m_count = 0;
    uint64_t m_serial = 0;
};

int32_t OvslPlayStreamChannel(OvslStreamSet* set, uint32_t mask, std::span<const uint8_t> file, uint32_t offset,
                              const OvslStreamChannelParams* params, uint32_t* handle);
// The stream has no 3-D buffer: it sounds without pan.
int32_t OvslPlayStreamChannel3D(OvslStreamSet* set, uint32_t mask, std::span<const uint8_t> file, uint32_t offset,
                                const OvslStreamChannelParams* params, uint32_t* handle);
// The same from a stream file (a voice container opened on its path streams from disk).
int32_t OvslPlayStreamChannel(OvslStreamSet* set, uint32_t mask, COvslStrFile* file, uint32_t offset,
                              const OvslStreamChannelParams* params, uint32_t* handle);
int32_t OvslPlayStreamChannel3D(OvslStreamSet* set, uint32_t mask, COvslStrFile* file, uint32_t offset,
                                const OvslStreamChannelParams* params, uint32_t* handle);
int32_t OvslStopStreamChannel(OvslStreamSet* set, uint32_t handle, uint32_t ms);
int32_t OvslStopStreamChannels(OvslStreamSet* set, uint32_t mask, uint32_t ms);
int32_t OvslSetStreamChannelVolume(OvslStreamSet* set, uint32_t handle, float volume, uint32_t ms);
int32_t OvslGetStreamChannelStatus(OvslStreamSet* set, uint32_t handle, OvslStreamChannelStatus* out);
