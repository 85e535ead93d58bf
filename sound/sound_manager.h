#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ovgl/input_stream.h"
#include "sound/engine/at_stream_player.h"
#include "sound/engine/sound_objects.h"
#include "sound/library/ovsl_device.h"
#include "sound/library/ovsl_effect_pool.h"
#include "sound/library/ovsl_stream_player.h"
#include "sound/sound_table.h"

constexpr int kSoundChannelCount = 66;
constexpr int kVoiceStreamCount = ovgl::kInMemoryStreamChannels; // the voice-file player's streams

// One piece of background music: a new track waits until the old one has faded out.
// A ".zvs" track plays on the plain player, an interactive one on the music engine's player.
struct BgmSlot {
    ovgl::CSoundStreamPlayer* player = nullptr;
    ovgl::CSoundATStreamPlayer* atPlayer = nullptr;
    bool ready = false;
    ovgl::CSoundStreamset* streamData = nullptr; // the track playing, streamed from its file
    std::string currentPath;
    std::string pendingPath;
    bool stopping = false;
    int loopCount = 10000;
    int fadeTime = 15000;
    float volume = 1.0f;
};

// The one game-level sound object: 66 channels of bank cues and voice files, the music slot and
// the listener. Created at start-up when sound is on; every call runs on the window thread.
class CSoundManager {
public:
    CSoundManager();
    ~CSoundManager();

    // false without an audio device: the caller then runs without a manager (silently).
    bool Initialize();
    bool InitBgm();
    bool InitEffects();

    bool LoadBank(int bank);
    bool LoadChannelSound(int channel, int id);
    bool PlayChannel(int channel);
    bool PlayChannelAt(int channel, float x, float y, float z);
    bool StopChannel(int channel, int fadeMs);
    bool IsChannelPlaying(int channel);
    bool SetChannelVolume(int channel, int level);
    int GetChannelVolume(int channel) const;
    int GetChannelSoundId(int channel) const;
    // The effect channel (0-5) the next bank cue takes: the six before it, oldest first from it.
    int GetSeCursor() const { return m_seCursor; }
    bool SetChannelPosition(int channel, float x, float y, float z);
    int PlaySound(int id);

    bool SetSeVolume(int level);
    bool SetVoiceVolume(int level);
    bool StopAllChannels(int fadeMs);
    bool StopVoiceChannels(int fadeMs);
    bool IsVoicePlaying();
    void MuteChannels(bool mute);
    void SetOutputEnabled(bool on);
    bool IsOutputEnabled() const { return m_outputEnabled; }

    bool SetListenerPosition(float x, float y, float z);
    bool GetListenerPosition(float* x, float* y, float* z);
    bool SetListenerOrientation(float fx, float fy, float fz, float tx, float ty, float tz);
    bool SetListenerDistanceFactor(float f);
    bool SetListenerRolloffFactor(float f);
    void SetMinDistance(float d) { m_minDistance = d; }
    void SetMaxDistance(float d) { m_maxDistance = d; }
    void SetAudibleRadius(float r) { m_audibleRadius = r; }
    void SetDistanceScale(float s) { m_distanceScale = s; }

    int PlayBgm(int track);
    void StopBgm(int ms);
    bool SetBgmVolume(int volume, int fadeMs);
    bool IsBgmPlaying();
    void UpdateBgm();
    int GetCurrentBgm() const { return m_currentBgm; }
    int GetBgmVolume() const { return m_bgmVolume; }
    bool IsBgmReady() const { return m_bgmReady; }
    bool IsDeviceReady() const { return m_deviceReady; }
    void SetBgmBranchKey(int key);
    // Holds the track playing where it stands, or lets it go on; a new track plays unheld.
    bool PauseBgm(bool pause);
    bool IsBgmPaused() const { return m_bgmPaused; }
    ovgl::CSoundATStreamPlayer* GetBgmProgramPlayer() { return m_bgm.atPlayer; }

    // The per-frame step: the device update, then the music slot.
    void Update();
    OvslDevice& GetDevice() { return *m_device; }
    OvslEffectPool& GetEffectPool() { return *m_pool; }
    ovgl::CSoundEffectManager* GetEffectManager() { return m_effects; }

private:
    bool EnsureDevice();
    bool IsWithinAudibleRadius(float x, float y, float z);
    bool StartVoiceFile(int channel);
    void FadeOutBgmSlot(int ms);
    void StopBgmSlotNow();
    void StartPendingBgm();
    bool IsBgmSlotPlaying();
    bool SendListener();

    ovgl::CSoundDevice* m_soundDevice = nullptr;
    OvslDevice* m_device = nullptr;
    bool m_deviceReady = false;
    ovgl::CSoundEffectManager* m_effects = nullptr;
    OvslEffectPool* m_pool = nullptr;
    bool m_poolReady = false;
    ovgl::CSoundInMemoryStreamPlayer* m_voicePlayer = nullptr;
    bool m_voiceStreamsReady = false;
    int m_voiceStreamOwner[kVoiceStreamCount] = {-1, -1, -1, -1}; // channel
    uint32_t m_voiceStreamSerial[kVoiceStreamCount] = {};
    uint32_t m_voiceSerial = 0;

    int m_seCursor = 0;
    int m_voiceCursor[2] = {10, 12};
    int m_channelSound[kSoundChannelCount];
    int m_channelLevel[kSoundChannelCount];
    uint32_t m_channelVoice[kSoundChannelCount] = {};
    bool m_channelIsCue[kSoundChannelCount] = {};
    bool m_channelHasVoice[kSoundChannelCount] = {};
    // A channel's voice file; the stream that plays it holds a reference too, so a new file on the
    // channel never pulls the bytes from under a line that still sounds.
    ovgl::CSoundStreamset* m_channelData[kSoundChannelCount] = {};
    bool m_outputEnabled = true;
    bool m_effectsReady = false;
    bool m_bankLoaded[kSoundBankCount] = {};

    BgmSlot m_bgm;
    bool m_bgmReady = false;
    int m_currentBgm = -1;
    bool m_bgmPaused = false;
    bool m_bgmRequested = false;
    int m_bgmVolume = 100;

    float m_minDistance = 1.0f;
    float m_maxDistance = 1.0e9f;
    float m_audibleRadius = 0.0f;
    float m_distanceScale = 0.01f;
    OvslListenerParams m_listener;
    uint32_t m_listenerFlags = 61;
};

// The manager's file reads go through this folder (the program folder unless a test sets one).
void SetSoundDataFolder(const char* folder);
// The full path of a file of the program folder (or of that folder).
std::string MakeSoundFilePath(const char* relativePath);
// Opens a file of the program folder as an input stream of the engine's files; false (with a log
// line) when it cannot be opened.
bool OpenSoundFileStream(const char* relativePath, ovgl::CSimpleFileInputStream& stream);
