// Sound commands: the music, its branch key, and the event's sound channels 6-9.
#include "event/event_manager.h"
#include "event/event_port.h"
#include "event/event_script.h"
#include "host/bytes.h"
#include "world/record_bits.h"

using enum EventCommand;

namespace {

// Carries out the script's music and sound commands through the event presenter. Effects go to the
// first idle of four channels, and s_channelSounds remembers which script sound each was given, so
// that the stop and wait commands can find it by number. Each command returns its length in bytes,
// or 0 after raising a fault when it does not fit its block.
constexpr int kFirstEventChannel = 6;
constexpr int kEventChannels = 4;
constexpr int kSoundWaitMs = 10'000;
constexpr int kSoundWaitFrames = 1'200; // the same bound in frames when the clock stands still

// Indexed by slot 0-3, not by channel 6-9. An entry can outlast its sound, so it counts only while
// the channel is playing.
int s_channelSounds[kEventChannels] = {-1, -1, -1, -1};

int FreeEventChannel()
{
    for (int i = 0; i < kEventChannels; ++i) {
        if (!GetEventPresenter().IsSoundChannelPlaying(kFirstEventChannel + i)) {
            return i;
        }
    }
    return -1;
}

} // namespace

void ResetEventChannelSounds()
{
    for (int& s : s_channelSounds) {
        s = -1;
    }
}

int GetEventChannelSound(int slot)
{
    return slot >= 0 && slot < kEventChannels ? s_channelSounds[slot] : -1;
}

int ExecuteSoundCommand(CEventScriptPlayer& player, EventCommand opcode, const uint8_t* words, uint32_t avail)
{
    const uint32_t w0 = host::ReadLE32(words);
    const int len = opcode == EvSoundAt ? 8 : 4;
    if (uint32_t(len) > avail) {
        RaiseScriptFault("a sound command runs past its block");
        return 0;
    }
    // A quiet player skips the effect but still gets the length, so the script moves on correctly.
    if (player.quiet != 0) {
        return len;
    }
    IEventPresenter& h = GetEventPresenter();
    const int s = int((w0 >> 8) & 0x1FF);
    switch (opcode) {
    case EvBgm: {
        const int track = int((w0 >> 8) & 0x3F);
        // 63 fades the music out and 62 leaves it as it is; other values are track numbers.
        if (track == 63) {
            h.FadeOutBgm(2000);
        } else if (track != 62) {
            h.PlayBgm(track);
        }
        return len;
    }
    case EvBgmBranch: {
        const int key = GetSignedBits(w0, 8, 20);
        h.SetBgmBranchKey(key < 0 ? 0 : key);
        return len;
    }
    case EvSoundAt:
    case EvSound: {
        const int slot = FreeEventChannel();
        // With all four channels busy the new sound is dropped.
        if (slot < 0) {
            return len;
        }
        const int channel = kFirstEventChannel + slot;
        int id = s + 28;
        if (opcode == EvSoundAt) {
            const int volume = ClampRange(GetSignedBits(host::ReadLE32(words + 4), 0, 20), 0, 100);
            // The script's volume is a percentage of the slot's base volume: base 80 with volume
            // 50 gives 40.
            h.SetSoundChannelVolume(channel, GetEventBaseChannelVolume(slot) * volume / 100);
            // Only this command remaps high numbers: s = 74 gives 102 and stays, s = 75 gives 103
            // and becomes 13.
            if (id >= 103) {
                id = s - 62;
            }
        }
        h.PlaySoundOnChannel(id, channel);
        s_channelSounds[slot] = s;
        return len;
    }
    case EvSoundStop:
        for (int i = 0; i < kEventChannels; ++i) {
            if (!h.IsSoundChannelPlaying(kFirstEventChannel + i)) {
                s_channelSounds[i] = -1;
            } else if (s_channelSounds[i] == s) {
                h.StopSoundChannel(kFirstEventChannel + i, 200);
            }
        }
        return len;
    case EvSoundWait: {
        const uint32_t start = h.GetClockMs();
        // The loop ends when no channel plays the sound, at either limit, or when leaving is
        // requested. FrameStep keeps frames running meanwhile.
        for (int frames = 0;
             frames < kSoundWaitFrames && h.GetClockMs() - start < uint32_t(kSoundWaitMs) && !h.IsLeaveRequested();
             ++frames) {
            bool playing = false;
            for (int i = 0; i < kEventChannels; ++i) {
                playing = playing || (s_channelSounds[i] == s && h.IsSoundChannelPlaying(kFirstEventChannel + i));
            }
            if (!playing) {
                break;
            }
            h.FrameStep();
        }
        return len;
    }
    default:
        return len;
    }
}
