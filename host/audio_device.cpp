#include "host/audio_device.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include "host/headless/headless.h"

namespace host::audio {

namespace {

ALCdevice* s_device = nullptr;
ALCcontext* s_context = nullptr;
bool s_loopback = false;
LPALCRENDERSAMPLESSOFT s_render = nullptr;

bool ValidSource(uint32_t source)
{
    return s_context != nullptr && source != 0 && alIsSource(source) == AL_TRUE;
}

bool OpenLoopback()
{
    if (alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback") != ALC_TRUE) {
        return false;
    }
    auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    s_render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (open == nullptr || s_render == nullptr) {
        return false;
    }
    s_device = open(nullptr);
    if (s_device == nullptr) {
        return false;
    }
    // Plain stereo without HRTF, so a test's expectations hold on every machine.
    const ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT,
                            ALC_STEREO_SOFT,
                            ALC_FORMAT_TYPE_SOFT,
                            ALC_SHORT_SOFT,
                            ALC_FREQUENCY,
                            ALCint(kMixRate),
                            ALC_HRTF_SOFT,
                            ALC_FALSE,
                            0};
    s_context = alcCreateContext(s_device, attrs);
    s_loopback = true;
    return s_context != nullptr;
}

bool OpenDesktop()
{
    s_device = alcOpenDevice(nullptr);
    if (s_device == nullptr) {
        return false;
    }
    const ALCint attrs[] = {ALC_FREQUENCY, ALCint(kMixRate), 0};
    s_context = alcCreateContext(s_device, attrs);
    s_loopback = false;
    return s_context != nullptr;
}

} // namespace

bool OpenDevice()
{
    if (s_context != nullptr) {
        return true;
    }
    const bool ok = headless::IsActive() ? OpenLoopback() : OpenDesktop();
    if (!ok || alcMakeContextCurrent(s_context) != ALC_TRUE) {
        CloseDevice();
        return false;
    }
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    alGetError();
    return true;
}

void CloseDevice()
{
    if (s_context != nullptr) {
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(s_context);
    }
    if (s_device != nullptr) {
        alcCloseDevice(s_device);
    }
    s_context = nullptr;
    s_device = nullptr;
    s_loopback = false;
}

bool IsOpen()
{
    return s_context != nullptr;
}

bool IsLoopback()
{
    return s_context != nullptr && s_loopback;
}

bool RenderMix(int16_t* out, int frames)
{
    if (!IsLoopback() || out == nullptr || frames <= 0) {
        return false;
    }
    s_render(s_device, out, frames);
    return true;
}

uint32_t CreateBuffer(const int16_t* pcm, size_t frames, int channels, uint32_t rate, uint32_t loopStartFrame)
{
    if (s_context == nullptr || pcm == nullptr || frames == 0 || (channels != 1 && channels != 2) || rate == 0) {
        return 0;
    }
    ALuint buffer = 0;
    alGetError();
    alGenBuffers(1, &buffer);
    if (alGetError() != AL_NO_ERROR) {
        return 0;
    }
    alBufferData(buffer, channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, pcm,
                 ALsizei(frames * size_t(channels) * 2), ALsizei(rate));
    if (loopStartFrame > 0 && loopStartFrame < frames) {
        const ALint points[2] = {ALint(loopStartFrame), ALint(frames)};
        alBufferiv(buffer, AL_LOOP_POINTS_SOFT, points);
    }
    if (alGetError() != AL_NO_ERROR) {
        alDeleteBuffers(1, &buffer);
        return 0;
    }
    return buffer;
}

void DeleteBuffer(uint32_t buffer)
{
    if (s_context != nullptr && buffer != 0) {
        ALuint id = buffer;
        alDeleteBuffers(1, &id);
        alGetError();
    }
}

uint32_t CreateSource()
{
    if (s_context == nullptr) {
        return 0;
    }
    ALuint source = 0;
    alGetError();
    alGenSources(1, &source);
    return alGetError() == AL_NO_ERROR ? source : 0;
}

void DeleteSource(uint32_t source)
{
    if (ValidSource(source)) {
        ALuint id = source;
        alSourceStop(id);
        alSourcei(id, AL_BUFFER, 0);
        alDeleteSources(1, &id);
        alGetError();
    }
}

void SetSourceBuffer(uint32_t source, uint32_t buffer, bool loop)
{
    if (ValidSource(source)) {
        alSourcei(source, AL_BUFFER, ALint(buffer));
        alSourcei(source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
        alGetError();
    }
}

bool QueueBuffer(uint32_t source, uint32_t buffer)
{
    if (!ValidSource(source) || buffer == 0) {
        return false;
    }
    ALuint id = buffer;
    alGetError();
    alSourceQueueBuffers(source, 1, &id);
    return alGetError() == AL_NO_ERROR;
}

int UnqueueProcessed(uint32_t source, uint32_t* out, int max)
{
    if (!ValidSource(source) || out == nullptr || max <= 0) {
        return 0;
    }
    ALint processed = 0;
    alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
    int count = processed < max ? processed : max;
    for (int i = 0; i < count; ++i) {
        ALuint id = 0;
        alSourceUnqueueBuffers(source, 1, &id);
        out[i] = id;
    }
    alGetError();
    return count;
}

int GetQueuedCount(uint32_t source)
{
    if (!ValidSource(source)) {
        return 0;
    }
    ALint queued = 0;
    alGetSourcei(source, AL_BUFFERS_QUEUED, &queued);
    return queued;
}

void SetGain(uint32_t source, float gain)
{
    if (ValidSource(source)) {
        alSourcef(source, AL_GAIN, gain < 0.0f ? 0.0f : gain);
    }
}

void SetPitch(uint32_t source, float ratio)
{
    if (ValidSource(source) && ratio > 0.0f) {
        alSourcef(source, AL_PITCH, ratio);
    }
}

void SetPan(uint32_t source, float pan)
{
    if (!ValidSource(source)) {
        return;
    }
    const float p = pan < -1.0f ? -1.0f : (pan > 1.0f ? 1.0f : pan);
    const float angle = p * float(M_PI) / 2.0f;
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSourcef(source, AL_ROLLOFF_FACTOR, 0.0f);
    alSource3f(source, AL_POSITION, std::sin(angle), 0.0f, -std::cos(angle));
}

void Set3D(uint32_t source, const float position[3], float nearDistance, float farDistance, float rolloff)
{
    if (!ValidSource(source) || position == nullptr) {
        return;
    }
    alSourcei(source, AL_SOURCE_RELATIVE, AL_FALSE);
    alSource3f(source, AL_POSITION, position[0], position[1], position[2]);
    alSourcef(source, AL_REFERENCE_DISTANCE, nearDistance > 0.0f ? nearDistance : 1.0f);
    alSourcef(source, AL_MAX_DISTANCE, farDistance > nearDistance ? farDistance : nearDistance);
    alSourcef(source, AL_ROLLOFF_FACTOR, rolloff < 0.0f ? 0.0f : rolloff);
    alGetError();
}

void Play(uint32_t source)
{
    if (ValidSource(source)) {
        alSourcePlay(source);
    }
}

void Pause(uint32_t source)
{
    if (ValidSource(source)) {
        alSourcePause(source);
    }
}

void Stop(uint32_t source)
{
    if (ValidSource(source)) {
        alSourceStop(source);
    }
}

bool IsPlaying(uint32_t source)
{
    if (!ValidSource(source)) {
        return false;
    }
    ALint state = AL_STOPPED;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING || state == AL_PAUSED;
}

int GetSampleOffset(uint32_t source)
{
    if (!ValidSource(source)) {
        return 0;
    }
    ALint offset = 0;
    alGetSourcei(source, AL_SAMPLE_OFFSET, &offset);
    return offset;
}

void SetListener(const float position[3], const float front[3], const float top[3])
{
    if (s_context == nullptr) {
        return;
    }
    if (position != nullptr) {
        alListener3f(AL_POSITION, position[0], position[1], position[2]);
    }
    if (front != nullptr && top != nullptr) {
        const ALfloat orientation[6] = {front[0], front[1], front[2], top[0], top[1], top[2]};
        alListenerfv(AL_ORIENTATION, orientation);
    }
    alGetError();
}

} // namespace host::audio
