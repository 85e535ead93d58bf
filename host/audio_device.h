#pragma once

#include <cstddef>
#include <cstdint>

// The audio device on OpenAL Soft. The sdl backend opens the desktop's default output; the
// headless backend opens the loopback device, which mixes only when a test asks for frames, so
// tests read the real mix. Sources and buffers are small ids (0 = none); every call on a closed
// device or a bad id does nothing and answers its failure value. Any thread may call (the stream
// players' threads do, beside the frame step): the calls take turns.
namespace host::audio {

constexpr uint32_t kMixRate = 48000;

// false: no device (the game then runs silently). Opening an open device answers true.
bool OpenDevice();
void CloseDevice();
bool IsOpen();
bool IsLoopback();

// Loopback only: mixes `frames` stereo 16-bit frames into out. false on the desktop device.
bool RenderMix(int16_t* out, int frames);

// 16-bit PCM, 1, 2, 4, 5 or 6 channels, interleaved in the wave layouts: front left and right;
// then back left and right (4); front centre and back left and right (5); front centre, bass, back
// left and right (6). Wider layouts are placed around the listener and mixed to the output by the
// library. loopStartFrame > 0 makes a looping source go back there.
uint32_t CreateBuffer(const int16_t* pcm, size_t frames, int channels, uint32_t rate, uint32_t loopStartFrame = 0);
void DeleteBuffer(uint32_t buffer);
// The buffers made and not yet deleted.
int GetBufferCount();

uint32_t CreateSource();
void DeleteSource(uint32_t source); // stops it and drops its buffers
// One buffer for the whole sound, looping or not.
void SetSourceBuffer(uint32_t source, uint32_t buffer, bool loop);
// Streaming: buffers queued behind each other.
bool QueueBuffer(uint32_t source, uint32_t buffer);
// Takes the played buffers off the queue; their ids go to out (at most max), the count is returned.
int UnqueueProcessed(uint32_t source, uint32_t* out, int max);
int GetQueuedCount(uint32_t source);

void SetGain(uint32_t source, float gain);
void SetPitch(uint32_t source, float ratio); // 1 unchanged, 0.5 an octave down
// 2-D: a mono sound goes to the left and right channels at these gains (times the source's gain);
// a stereo sound keeps its channels apart, its left at the left gain and its right at the right
// gain. Negative gains count as 0.
void SetChannelGains(uint32_t source, float left, float right);
// 3-D: world position (right-handed, y up), inverse distance clamped between the two distances;
// Past the far distance the gain stays at the far value (the pool mutes such voices itself).
void Set3D(uint32_t source, const float position[3], float nearDistance, float farDistance, float rolloff);

void Play(uint32_t source);
void Pause(uint32_t source);
void Stop(uint32_t source);
bool IsPlaying(uint32_t source); // playing or paused
// Frames played of the current buffer (for the one-buffer form).
int GetSampleOffset(uint32_t source);

void SetListener(const float position[3], const float front[3], const float top[3]);

} // namespace host::audio
