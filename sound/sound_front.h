#pragma once

class CSoundManager;

// The game's sound functions: each finds the manager and forwards to it. Without a manager
// (sound switched off, or no audio device) each does nothing and returns its failure value.

// Creates the one manager, its device, music player, effect pool and banks. Null (with a log
// line) when there is no audio device: the game then runs silently.
CSoundManager* InitSoundManager();
CSoundManager* GetSoundManager();
// Tests and exit: destroys the manager.
void ShutdownSoundManager();

constexpr int kNoSoundChannel = -1;

int PlaySoundById(int id); // the channel, or kNoSoundChannel (also with sound off)
bool PlaySoundOnChannel(int id, int channel);
bool PlayPositionalSound(int channel, int id, float x, float y, float z);
bool SetSoundChannelPosition(int channel, float x, float y, float z);
bool StopSoundChannel(int channel, int fadeMs);
bool StopAllSoundChannels(int fadeMs);
bool StopScriptSoundChannels();
bool StopBattleSoundChannels();
bool StopVoiceChannels(int fadeMs);
bool IsSoundChannelPlaying(int channel);
bool IsVoicePlaying();
bool SetSeVolume(int level);
bool SetVoiceVolume(int level);
bool SetSoundChannelVolume(int channel, int level);
int GetSoundChannelVolume(int channel);
bool SetSoundListenerPosition(float x, float y, float z);
bool GetSoundListenerPosition(float* x, float* y, float* z);
bool SetSoundListenerOrientation(float fx, float fy, float fz, float tx, float ty, float tz);
void SetSoundAudibleRadius(float radius);
void UpdateSound();

int PlayBgm(int track); // the track current before; -1 without a manager
void StopBgm();
void FadeOutBgm(int ms);
int GetCurrentBgm();
int GetCurrentBgmVolume(); // -10000 without a manager or music player
bool SetBgmVolume(int volume, int fadeMs);
bool FadeBgmVolumeTo(int volume);
// The key that chooses the path through an interactive track (16 bits are compared).
void SetBgmBranchKey(int key);
// Holds the music where it stands (the battle's pause) and lets it go on from there.
bool PauseBgm();
bool ResumeBgm();
bool IsBgmPaused();
