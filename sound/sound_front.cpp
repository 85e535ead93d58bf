/*
 * Keeps the one sound manager and gives the rest of the game plain functions that forward to it.
 * InitSoundManager has to succeed before any of them has an effect; until then, and after
 * ShutdownSoundManager, they return failure values instead of touching the null pointer. Most only
 * add that null test. A few also hold rules of their own: which channels belong to scripts and
 * battles, when a playing channel is stopped before reuse, and how long a music fade lasts.
 */
#include "sound/sound_front.h"

#include "platform/err_log_file.h"
#include "sound/sound_manager.h"

namespace {

// Owned here. It is null before a successful InitSoundManager, after a failed one and after the
// shutdown.
CSoundManager* m_p_sound_manager = nullptr;

} // namespace

// A second call returns the existing manager, while a call after a failure tries again from the
// start. The pointer is stored only once Initialize has succeeded. The results of InitBgm and
// InitEffects are not checked: if one fails, the manager stays and the other part still works.
CSoundManager* InitSoundManager()
{
    if (m_p_sound_manager != nullptr) {
        return m_p_sound_manager;
    }
    CSoundManager* manager = new CSoundManager();
    if (!manager->Initialize()) {
        LogLine("InitSoundManager Initialize error\n");
        LogLine("sound: no audio device, the game runs silently\n");
        delete manager;
        return nullptr;
    }
    m_p_sound_manager = manager;
    manager->InitBgm();
    manager->InitEffects();
    return manager;
}

CSoundManager* GetSoundManager()
{
    return m_p_sound_manager;
}

// Pointers taken from GetSoundManager earlier are dangling after this. It may be called without a
// manager, and InitSoundManager can build a new one later.
void ShutdownSoundManager()
{
    delete m_p_sound_manager;
    m_p_sound_manager = nullptr;
}

int PlaySoundById(int id)
{
    CSoundManager* m = m_p_sound_manager;
    if (m == nullptr) {
        // No channel, rather than a 0 that reads as channel 0: a caller that stops or moves the
        // channel it was given must not touch channel 0's sound.
        return kNoSoundChannel;
    }
    return m->PlaySound(id);
}

bool PlaySoundOnChannel(int id, int channel)
{
    CSoundManager* m = m_p_sound_manager;
    if (m == nullptr || channel < 0 || channel >= kSoundChannelCount) {
        return false;
    }
    // This has to be asked before LoadChannelSound, which replaces the id the channel reports.
    if (m->IsChannelPlaying(channel) && m->GetChannelSoundId(channel) < kBankCueCount) {
        m->StopChannel(channel, 0);
    }
    return m->LoadChannelSound(channel, id) && m->PlayChannel(channel);
}

bool PlayPositionalSound(int channel, int id, float x, float y, float z)
{
    CSoundManager* m = m_p_sound_manager;
    if (m == nullptr || channel < 0 || channel >= kSoundChannelCount) {
        return false;
    }
    if (m->IsChannelPlaying(channel)) {
        // The same sound already playing is left alone and reported as false, so calling this
        // repeatedly does not restart it. Moving it is the job of SetSoundChannelPosition.
        if (m->GetChannelSoundId(channel) == id) {
            return false;
        }
        m->StopChannel(channel, 0);
    }
    return m->LoadChannelSound(channel, id) && m->PlayChannelAt(channel, x, y, z);
}

bool SetSoundChannelPosition(int channel, float x, float y, float z)
{
    return m_p_sound_manager != nullptr && m_p_sound_manager->SetChannelPosition(channel, x, y, z);
}

bool StopSoundChannel(int channel, int fadeMs)
{
    return m_p_sound_manager != nullptr && m_p_sound_manager->StopChannel(channel, fadeMs);
}

bool StopAllSoundChannels(int fadeMs)
{
    return m_p_sound_manager != nullptr && m_p_sound_manager->StopAllChannels(fadeMs);
}

bool StopScriptSoundChannels()
{
    if (m_p_sound_manager == nullptr) {
        return false;
    }
    // Channels 6 to 9 lie between the cue channels 0 to 5 and the voice channels 10 to 13 that
    // PlaySound hands out, so this cuts off neither.
    for (int c = 6; c <= 9; ++c) {
        m_p_sound_manager->StopChannel(c, 0);
    }
    return true;
}

bool StopBattleSoundChannels()
{
    if (m_p_sound_manager == nullptr) {
        return false;
    }
    // Channels from 14 up are also outside those PlaySound hands out.
    for (int c = 14; c < kSoundChannelCount; ++c) {
        m_p_sound_manager->StopChannel(c, 1000);
    }
    return true;
}

bool StopVoiceChannels(int fadeMs)
{
    return m_p_sound_manager != nullptr && m_p_sound_manager->StopVoiceChannels(fadeMs);
}

bool IsSoundChannelPlaying(int channel)
{
    return m_p_sound_manager != nullptr && m_p_sound_manager->IsChannelPlaying(channel);
}

bool IsVoicePlaying()
{
    return m_p_sound_manager != nullptr && m_p_sound_manager->IsVoicePlaying();
}

bool SetSeVolume(int level)
{
    return m_p_sound_manager != nullptr && m_p_sound_manager->SetSeVolume(level);
}

bool SetVoiceVolume(int level)
{
    return m_p_sound_manager != nullptr && m_p_sound_manager->SetVoiceVolume(level);
}

bool SetSoundChannelVolume(int channel, int level)
{
    return m_p_sound_manager != nullptr && m_p_sound_manager->SetChannelVolume(channel, level);
}

// A result of 0 can mean silence or no manager; the two cannot be told apart here.
int GetSoundChannelVolume(int channel)
{
    return m_p_sound_manager != nullptr ? m_p_sound_manager->GetChannelVolume(channel) : 0;
}

bool SetSoundListenerPosition(float x, float y, float z)
{
    return m_p_sound_manager != nullptr && m_p_sound_manager->SetListenerPosition(x, y, z);
}

// The outputs are written only on success, so after false they still hold what the caller put
// there.
bool GetSoundListenerPosition(float* x, float* y, float* z)
{
    return m_p_sound_manager != nullptr && x != nullptr && y != nullptr && z != nullptr &&
           m_p_sound_manager->GetListenerPosition(x, y, z);
}

bool SetSoundListenerOrientation(float fx, float fy, float fz, float tx, float ty, float tz)
{
    return m_p_sound_manager != nullptr && m_p_sound_manager->SetListenerOrientation(fx, fy, fz, tx, ty, tz);
}

void SetSoundAudibleRadius(float radius)
{
    if (m_p_sound_manager != nullptr) {
        m_p_sound_manager->SetAudibleRadius(radius);
    }
}

// Has to be called regularly, since a track requested with PlayBgm only starts from within the
// update.
void UpdateSound()
{
    if (m_p_sound_manager != nullptr) {
        m_p_sound_manager->Update();
    }
}

int PlayBgm(int track)
{
    return m_p_sound_manager != nullptr ? m_p_sound_manager->PlayBgm(track) : -1;
}

void StopBgm()
{
    if (m_p_sound_manager != nullptr) {
        m_p_sound_manager->StopBgm(0);
    }
}

// Unlike StopBgm, which asks for 0 ms and gets the shortest stop, this lets the track die away
// over ms. Both also drop a track that is still waiting to start.
void FadeOutBgm(int ms)
{
    if (m_p_sound_manager != nullptr) {
        m_p_sound_manager->StopBgm(ms);
    }
}

int GetCurrentBgm()
{
    return m_p_sound_manager != nullptr ? m_p_sound_manager->GetCurrentBgm() : -1;
}

int GetCurrentBgmVolume()
{
    if (m_p_sound_manager == nullptr || !m_p_sound_manager->IsBgmReady()) {
        // The value lies far outside the 0 to 100 that SetBgmVolume works in, so it cannot be
        // mistaken for a volume.
        return -10000;
    }
    return m_p_sound_manager->GetBgmVolume();
}

bool SetBgmVolume(int volume, int fadeMs)
{
    return m_p_sound_manager != nullptr && m_p_sound_manager->SetBgmVolume(volume, fadeMs);
}

bool FadeBgmVolumeTo(int volume)
{
    if (m_p_sound_manager == nullptr) {
        return false;
    }
    const int current = m_p_sound_manager->GetBgmVolume();
    // Going down is quicker than going up: 80 to 40 takes 300 ms, 40 to 80 takes 1000 ms. An
    // unchanged volume counts as going up.
    return m_p_sound_manager->SetBgmVolume(volume, volume < current ? 300 : 1000);
}

void SetBgmBranchKey(int key)
{
    if (m_p_sound_manager != nullptr) {
        m_p_sound_manager->SetBgmBranchKey(key);
    }
}

// Also false when there is no current track or the music is already held, so a caller can tell
// whether it was this call that paused it.
bool PauseBgm()
{
    return m_p_sound_manager != nullptr && m_p_sound_manager->PauseBgm(true);
}

bool ResumeBgm()
{
    return m_p_sound_manager != nullptr && m_p_sound_manager->PauseBgm(false);
}

bool IsBgmPaused()
{
    return m_p_sound_manager != nullptr && m_p_sound_manager->IsBgmPaused();
}
