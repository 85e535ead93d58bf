/*
 * Plays streams on a fixed set of channels, each backed by its own stream player. A play picks a
 * channel through a bit mask, starts that channel's player and hands back a handle, by which later
 * stop, volume and status calls find the play again. The players' rings lie in the same memory
 * block as the set, directly behind the object, so a caller sizes the block with GetSize before
 * calling Create. The set's lock guards the channel records that tie handles to players. The free
 * functions at the end turn away null pointers and forward to the set.
 */
#include "sound/library/ovsl_stream_set.h"

#include <atomic>

#include "sound/library/ovsl_device.h"
#include "sound/library/ovsl_spooler.h"

namespace {

struct Hold {
    explicit Hold(host::CriticalSection& l) : lock(l) { lock.Enter(); }
    ~Hold() { lock.Leave(); }
    host::CriticalSection& lock;
};

// Process-wide, 24 bits, never 0: a handle of an earlier play on the channel no longer matches.
std::atomic<uint32_t> s_generation{0};

// The atomic add gives concurrent callers different counts. When the count reaches 0x1000000 the
// mask leaves 0, so the loop draws again and returns 1.
uint32_t NextGeneration()
{
    uint32_t g = 0;
    do {
        g = (s_generation.fetch_add(1) + 1) & 0xFFFFFFu;
    } while (g == 0);
    return g;
}

} // namespace

// Destroy enters m_lock, so the lock may be deleted only after it has returned.
OvslStreamSet::~OvslStreamSet()
{
    Destroy();
    m_lock.Delete();
}

namespace {

// Rounds up to a multiple of 16: 131073 becomes 131088, while 131072 stays as it is.
constexpr size_t AlignUp(size_t n)
{
    return (n + 15) & ~size_t(15);
}

// GetSize and Create both take the ring size from here, so the size a caller was told and the
// layout Create builds agree on what 0 means.
uint32_t RingOf(const OvslStreamSetParams& params)
{
    return params.ringCapacity == 0 ? kSpoolerMinRing : params.ringCapacity;
}

} // namespace

// Returns 0 for parameters out of range, which Create treats as a bad argument. The segment count
// is checked but adds nothing to the size. Two channels with rings of 131072 bytes need the
// rounded object size plus 262144.
size_t OvslStreamSet::GetSize(const OvslStreamSetParams& params)
{
    const uint32_t ring = RingOf(params);
    const uint32_t segments = params.segmentCount == 0 ? 8 : params.segmentCount;
    if (params.channels < 1 || params.channels > kOvslStreamSetChannels || ring < kSpoolerMinRing ||
        ring > kSpoolerMaxRing || segments < 5 || segments > 20) {
        return 0;
    }
    return AlignUp(sizeof(OvslStreamSet)) + size_t(params.channels) * AlignUp(ring);
}

// The object must stand at the start of a block of at least `size` bytes, since the ring addresses
// are counted from `this`. The block has to outlive the players, which decode into it.
int32_t OvslStreamSet::Create(OvslDevice* device, const OvslStreamSetParams& params, size_t size)
{
    Hold hold(m_lock);
    const size_t needed = GetSize(params);
    if (device == nullptr || needed == 0 || size < needed) {
        return kOvslBadArgument;
    }
    const int32_t attached = device->AttachStreamSet(this);
    if (attached != kOvslOk) {
        return attached;
    }
    const uint32_t ring = RingOf(params);
    uint8_t* rings = reinterpret_cast<uint8_t*>(this) + AlignUp(sizeof(OvslStreamSet));
    for (uint32_t i = 0; i < params.channels; ++i) {
        int32_t result = m_players[i].SetRing(rings + size_t(i) * AlignUp(ring), ring) ? kOvslOk : kOvslBadArgument;
        if (result == kOvslOk) {
            result = m_players[i].Create(device);
        }
        // Undoes the players already created, 0 to i - 1, and then the attachment. m_device and
        // m_count are written only after the loop, so a failure here leaves both unchanged.
        if (result != kOvslOk) {
            for (uint32_t j = 0; j < i; ++j) {
                m_players[j].Destroy();
            }
            device->Detach(this);
            return result < 0 ? result : kOvslDeviceFailed;
        }
        m_channels[i] = Channel();
    }
    m_device = device;
    m_count = int(params.channels);
    return kOvslOk;
}

// A second call finds a null device and a count of 0 and does nothing.
void OvslStreamSet::Destroy()
{
    OvslDevice* device = nullptr;
    {
        // This scope ends the hold before Detach, so the device call runs without m_lock. The
        // players are torn down only once the set is detached.
        Hold hold(m_lock);
        device = m_device;
    }
    if (device != nullptr) {
        device->Detach(this);
    }
    Hold hold(m_lock);
    for (int i = 0; i < m_count; ++i) {
        m_players[i].Stop(0);
        m_players[i].Destroy();
        m_channels[i] = Channel();
    }
    m_count = 0;
    m_device = nullptr;
}

// Takes no lock and checks no handle. The pointer leads into the set itself, so it must not be
// used after the set is gone.
OvslStreamPlayer* OvslStreamSet::GetChannelPlayer(int channel)
{
    return channel >= 0 && channel < m_count ? &m_players[channel] : nullptr;
}

uint32_t OvslStreamSet::GetChannelHandle(int channel) const
{
    Hold hold(m_lock);
    return channel >= 0 && channel < m_count ? m_channels[channel].handle : 0;
}

// The caller must hold m_lock. The low byte is the channel and the upper 24 bits the generation:
// 0x502 means channel 2, generation 5. If channel 2 has since started generation 9, it stores
// 0x902 and the old handle yields -1. The range check must come before the array access, because
// the low byte can be as high as 255.
int OvslStreamSet::FindChannel(uint32_t handle) const
{
    const int channel = int(handle & 0xFFu);
    if (handle == 0 || channel >= m_count || m_channels[channel].handle != handle) {
        return -1;
    }
    return channel;
}

// The constant covers two bits, started and starting, and either one makes the channel busy.
bool OvslStreamSet::IsBusy(int channel) const
{
    return (m_players[channel].GetStatus() & kStreamPendingPlay) != 0;
}

int32_t OvslStreamSet::Play(uint32_t mask, std::span<const uint8_t> file, uint32_t offset,
                            const OvslStreamChannelParams& params, bool is3D, uint32_t* handle)
{
    if (file.empty()) {
        return kOvslBadArgument;
    }
    return Queue(mask, file, nullptr, offset, params, is3D, handle);
}

int32_t OvslStreamSet::Play(uint32_t mask, COvslStrFile* file, uint32_t offset, const OvslStreamChannelParams& params,
                            bool is3D, uint32_t* handle)
{
    if (file == nullptr || !file->IsOpen()) {
        return kOvslBadArgument;
    }
    return Queue(mask, {}, file, offset, params, is3D, handle);
}

// Exactly one of `file` and `strFile` carries the stream; both Play overloads have checked theirs.
// The lock is held from the choice of channel to the new handle, so two plays cannot take the same
// free channel.
int32_t OvslStreamSet::Queue(uint32_t mask, std::span<const uint8_t> file, COvslStrFile* strFile, uint32_t offset,
                             const OvslStreamChannelParams& params, bool is3D, uint32_t* handle)
{
    Hold hold(m_lock);
    if (m_count == 0) {
        return kOvslBadArgument;
    }
    if (mask == 0) {
        mask = 0xFFFFFFFFu;
    }
    // The first free channel of the mask in channel order, else the oldest one that sounds.
    int pick = -1;
    for (int i = 0; i < m_count && pick < 0; ++i) {
        if ((mask & (1u << i)) && !IsBusy(i)) {
            pick = i;
        }
    }
    // With orders 7, 4 and 9 on three busy channels and mask 0b101, channel 0 is taken: channel 1
    // is older but not in the mask. The replaced play's handle stops matching.
    if (pick < 0) {
        for (int i = 0; i < m_count; ++i) {
            if ((mask & (1u << i)) && (pick < 0 || m_channels[i].order < m_channels[pick].order)) {
                pick = i;
            }
        }
    }
    // Reached when the mask names only channels beyond the count.
    if (pick < 0) {
        return kOvslBadArgument;
    }
    OvslStreamPlayParams play;
    play.flags = params.flags | kStreamUseVolume | kStreamUsePitch;
    // Out-of-range values are clamped here, so 1.5 plays at 1.0, whereas SetVolume rejects them.
    play.volume = params.volume < 0.0f ? 0.0f : (params.volume > 1.0f ? 1.0f : params.volume);
    play.pitch = params.pitch < -2.0f ? -2.0f : (params.pitch > 1.0f ? 1.0f : params.pitch);
    play.startValue = params.startValue;
    play.fadeInMs = params.fadeInMs > kMaxFadeMs ? kMaxFadeMs : params.fadeInMs;
    play.loopCount = 0;
    OvslStreamPlayer& player = m_players[pick];
    const int32_t result = strFile != nullptr ? player.Play(strFile, offset, play) : player.Play(file, offset, play);
    // The channel record is still untouched, so after a failed play the channel's previous handle
    // keeps matching.
    if (result != kOvslOk) {
        return result;
    }
    // A 3D play ignores the caller's pan.
    player.SetPan(is3D ? 0.0f : params.pan);
    Channel& c = m_channels[pick];
    c.handle = NextGeneration() << 8 | uint32_t(pick);
    c.order = ++m_serial;
    c.is3D = is3D;
    if (handle != nullptr) {
        *handle = c.handle;
    }
    return kOvslOk;
}

// A handle whose channel has been reused is refused, so a late stop cannot cut off the newer play.
// Times above 30000 ms are shortened to that.
int32_t OvslStreamSet::Stop(uint32_t handle, uint32_t ms)
{
    Hold hold(m_lock);
    const int channel = FindChannel(handle);
    if (channel < 0) {
        return kOvslBadArgument;
    }
    m_players[channel].Stop(ms > kMaxFadeMs ? kMaxFadeMs : ms);
    return kOvslOk;
}

// Needs no handle, so it also reaches plays whose caller passed a null handle pointer. A mask of 0
// means every channel, and a mask that matches none still returns ok.
int32_t OvslStreamSet::StopChannels(uint32_t mask, uint32_t ms)
{
    Hold hold(m_lock);
    for (int i = 0; i < m_count; ++i) {
        if (mask == 0 || (mask & (1u << i))) {
            m_players[i].Stop(ms > kMaxFadeMs ? kMaxFadeMs : ms);
        }
    }
    return kOvslOk;
}

int32_t OvslStreamSet::SetVolume(uint32_t handle, float volume, uint32_t ms)
{
    Hold hold(m_lock);
    const int channel = FindChannel(handle);
    // Written as a negated range test so that NaN, which fails both comparisons, is rejected too.
    if (channel < 0 || !(volume >= 0.0f && volume <= 1.0f)) {
        return kOvslBadArgument;
    }
    // A play that has ended keeps its handle until the channel is reused; setting its volume then
    // does nothing and returns ok.
    if (IsBusy(channel)) {
        m_players[channel].SetVolume(volume, ms);
    }
    return kOvslOk;
}

// `out` is reset before the lookup, so an unknown handle leaves default values in it, not those of
// an earlier call.
int32_t OvslStreamSet::GetStatus(uint32_t handle, OvslStreamChannelStatus* out)
{
    if (out == nullptr) {
        return kOvslBadArgument;
    }
    Hold hold(m_lock);
    *out = OvslStreamChannelStatus();
    const int channel = FindChannel(handle);
    if (channel < 0) {
        return kOvslBadArgument;
    }
    OvslStreamStatus status;
    m_players[channel].GetStatus(&status);
    // Bit 0 while it sounds, 3 while its play waits, 0 once it has ended.
    out->status = (status.state & kStreamPendingPlay) == kStreamPendingPlay ? kStreamPendingPlay
                                                                            : (status.state & kStreamStarted);
    // This is the stream volume alone; the player's outer volume is not part of it.
    out->volume = status.streamVolume;
    out->pitch = status.pitch;
    out->progress = status.progress;
    out->info = status.info;
    out->playedFrames = status.playedFrames;
    return kOvslOk;
}

int32_t OvslPlayStreamChannel(OvslStreamSet* set, uint32_t mask, std::span<const uint8_t> file, uint32_t offset,
                              const OvslStreamChannelParams* params, uint32_t* handle)
{
    if (set == nullptr || params == nullptr) {
        return kOvslBadArgument;
    }
    return set->Play(mask, file, offset, *params, false, handle);
}

// Differs from the plain call only in the 3D flag, which makes the set ignore params->pan.
int32_t OvslPlayStreamChannel3D(OvslStreamSet* set, uint32_t mask, std::span<const uint8_t> file, uint32_t offset,
                                const OvslStreamChannelParams* params, uint32_t* handle)
{
    if (set == nullptr || params == nullptr) {
        return kOvslBadArgument;
    }
    return set->Play(mask, file, offset, *params, true, handle);
}

int32_t OvslPlayStreamChannel(OvslStreamSet* set, uint32_t mask, COvslStrFile* file, uint32_t offset,
                              const OvslStreamChannelParams* params, uint32_t* handle)
{
    if (set == nullptr || params == nullptr) {
        return kOvslBadArgument;
    }
    return set->Play(mask, file, offset, *params, false, handle);
}

int32_t OvslPlayStreamChannel3D(OvslStreamSet* set, uint32_t mask, COvslStrFile* file, uint32_t offset,
                                const OvslStreamChannelParams* params, uint32_t* handle)
{
    if (set == nullptr || params == nullptr) {
        return kOvslBadArgument;
    }
    return set->Play(mask, file, offset, *params, true, handle);
}

// A null set and an unknown handle give the same error code.
int32_t OvslStopStreamChannel(OvslStreamSet* set, uint32_t handle, uint32_t ms)
{
    return set != nullptr ? set->Stop(handle, ms) : kOvslBadArgument;
}

int32_t OvslStopStreamChannels(OvslStreamSet* set, uint32_t mask, uint32_t ms)
{
    return set != nullptr ? set->StopChannels(mask, ms) : kOvslBadArgument;
}

int32_t OvslSetStreamChannelVolume(OvslStreamSet* set, uint32_t handle, float volume, uint32_t ms)
{
    return set != nullptr ? set->SetVolume(handle, volume, ms) : kOvslBadArgument;
}

int32_t OvslGetStreamChannelStatus(OvslStreamSet* set, uint32_t handle, OvslStreamChannelStatus* out)
{
    return set != nullptr ? set->GetStatus(handle, out) : kOvslBadArgument;
}
