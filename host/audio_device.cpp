/*
 * Plays sound through OpenAL, on the default output device or, in headless runs, into a loopback
 * device whose mix RenderMix hands out. OpenDevice comes first; until it succeeds, creating calls
 * give 0 and the others do nothing. Callers hold plain buffer and source ids, while the maps here
 * tie each to its hidden stereo copies and its second source. Placing a source by channel gains
 * makes its next buffers go out as such copies, and play, pause, stop, pitch and gain then act on
 * both sources. AL errors are read and cleared inside each step, so one call's failure is not
 * taken for another's.
 */
#include "host/audio_device.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <vector>

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include "host/headless/headless.h"

namespace host::audio {

namespace {

// The stream players' threads and the frame step (the effect pool) call in at once: every call
// holds this lock, as the books of buffers and sources below and the context's error state are
// shared by them all.
std::recursive_mutex s_lock;

// s_context tells whether the device is open. s_render is only usable while s_loopback is set,
// which RenderMix checks before it calls through the pointer.
ALCdevice* s_device = nullptr;
ALCcontext* s_context = nullptr;
bool s_loopback = false;
LPALCRENDERSAMPLESSOFT s_render = nullptr;

// The library's own panning cannot give each channel a gain of our choosing. So every buffer also
// exists as two stereo copies, one channel's sound (a mono sound, or that channel of a stereo one)
// with silence in the other, and a source placed by channel gains plays them on itself and on a
// second source (its right ear) with direct channels, each at its channel's gain.
struct BufferCopies {
    ALuint left = 0, right = 0;
    bool multichannel = false; // more than two channels: played by the library's own layout
};
// Keyed by the id the caller was given. The copies get no entries of their own, so GetBufferCount
// does not count them.
std::unordered_map<ALuint, BufferCopies> s_buffers;
std::unordered_map<ALuint, ALuint> s_leftCopyOf; // left copy -> its buffer, to name played buffers

// A source starts as kPlain and leaves it at its first SetChannelGains or Set3D; no call leads
// back.
enum class Placing { kPlain, kChannels, k3D };
// single is non-zero only in the one-buffer form; QueueBuffer sets it to 0. The ear source
// outlives its buffers: DropEar empties it and clears earUsed, but keeps it for the next use.
struct SourceState {
    ALuint ear = 0; // the right channel's source, made when first needed
    Placing placing = Placing::kPlain;
    float gain = 1.0f, left = 1.0f, right = 1.0f;
    bool split = false;   // the buffers it was given last have copies
    bool earUsed = false; // the ear holds buffers
    ALuint single = 0;    // the one-buffer form's buffer
    bool loop = false;
};
std::unordered_map<ALuint, SourceState> s_sources;

// The context is tested first, as AL calls need one. The id must also be in s_sources, so an ear's
// id is refused although AL knows it, and a later s_sources[source] finds an entry and does not
// add one.
bool ValidSource(uint32_t source)
{
    return s_context != nullptr && source != 0 && alIsSource(source) == AL_TRUE && s_sources.count(source) != 0;
}

bool HasCopies(ALuint buffer)
{
    const auto it = s_buffers.find(buffer);
    return it != s_buffers.end() && it->second.left != 0;
}

ALuint LeftCopy(ALuint buffer)
{
    const auto it = s_buffers.find(buffer);
    return it != s_buffers.end() ? it->second.left : 0;
}

ALuint RightCopy(ALuint buffer)
{
    const auto it = s_buffers.find(buffer);
    return it != s_buffers.end() ? it->second.right : 0;
}

bool IsMultichannel(ALuint buffer)
{
    const auto it = s_buffers.find(buffer);
    return it != s_buffers.end() && it->second.multichannel;
}

// Direct channels keep a mono or stereo sound on the channels it names; a wider layout needs the
// library's placing of its channels, else those the output lacks are dropped.
void SetDirectChannels(ALuint source, const SourceState& st, ALuint buffer)
{
    alSourcei(source, AL_DIRECT_CHANNELS_SOFT,
              st.placing == Placing::kChannels && !IsMultichannel(buffer) ? AL_TRUE : AL_FALSE);
}

bool UsesCopies(const SourceState& st)
{
    return st.placing == Placing::kChannels && st.split;
}

// Gives the second source, making it at first need, or 0 if AL has none left. It takes over the
// pitch set so far, else the two channels would drift apart. Its gain is not set here, so callers
// run ApplyGains afterwards.
ALuint Ear(ALuint source, SourceState& st)
{
    if (st.ear == 0) {
        // AL keeps the first error until it is read, so an old one is cleared before the check
        // below.
        alGetError();
        alGenSources(1, &st.ear);
        if (alGetError() != AL_NO_ERROR) {
            st.ear = 0;
            return 0;
        }
        alSourcei(st.ear, AL_DIRECT_CHANNELS_SOFT, AL_TRUE);
        ALfloat pitch = 1.0f;
        alGetSourcef(source, AL_PITCH, &pitch);
        alSourcef(st.ear, AL_PITCH, pitch);
    }
    return st.ear;
}

// Turns the stored gains into AL gains. With gain 0.5, left 1.0 and right 0.25, a split source
// gets 0.5 and its ear 0.125; without copies the one source gets 0.5, from the larger side. It
// reads placing and split, so both must be up to date before the call.
void ApplyGains(ALuint source, const SourceState& st)
{
    if (st.placing != Placing::kChannels) {
        alSourcef(source, AL_GAIN, st.gain);
    } else if (st.split) {
        alSourcef(source, AL_GAIN, st.gain * st.left);
        if (st.ear != 0) {
            alSourcef(st.ear, AL_GAIN, st.gain * st.right);
        }
    } else {
        // No copies (not a buffer made here): both channels at the larger gain.
        alSourcef(source, AL_GAIN, st.gain * (st.left > st.right ? st.left : st.right));
    }
    alGetError();
}

void DropEar(SourceState& st)
{
    if (st.ear != 0 && st.earUsed) {
        // AL refuses to change the buffer of a playing source, so the ear is stopped before it is
        // emptied.
        alSourceStop(st.ear);
        alSourcei(st.ear, AL_BUFFER, 0);
        alGetError();
    }
    st.earUsed = false;
}

// The one-buffer form given again in the source's present placing (while it does not play).
void AttachSingle(ALuint source, SourceState& st)
{
    if (st.single == 0) {
        return;
    }
    // Set before UsesCopies and ApplyGains, which both go by it.
    st.split = HasCopies(st.single);
    // Taking the buffer off also empties a queue left by QueueBuffer, so a stopped source can go
    // from the queued form to the one-buffer form.
    alSourcei(source, AL_BUFFER, 0);
    SetDirectChannels(source, st, st.single);
    DropEar(st);
    if (UsesCopies(st)) {
        alSourcei(source, AL_BUFFER, ALint(LeftCopy(st.single)));
        const ALuint ear = Ear(source, st);
        if (ear != 0) {
            alSourcei(ear, AL_BUFFER, ALint(RightCopy(st.single)));
            alSourcei(ear, AL_LOOPING, st.loop ? AL_TRUE : AL_FALSE);
            st.earUsed = true;
        }
    } else {
        alSourcei(source, AL_BUFFER, ALint(st.single));
    }
    alSourcei(source, AL_LOOPING, st.loop ? AL_TRUE : AL_FALSE);
    alGetError();
    ApplyGains(source, st);
}

void Replace(ALuint source, SourceState& st, Placing placing)
{
    // SetChannelGains and Set3D may come again and again while a sound plays; with the placing
    // unchanged, nothing is attached anew.
    if (st.placing == placing) {
        return;
    }
    st.placing = placing;
    ALint state = AL_STOPPED, queued = 0;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    alGetSourcei(source, AL_BUFFERS_QUEUED, &queued);
    // A one-buffer source at rest can have its buffer exchanged for the copies, or back, at once.
    // While it plays or is paused AL would refuse that, and its buffer counts as queued, so
    // neither branch runs. An empty source only needs its direct-channel setting changed.
    if (st.single != 0 && state != AL_PLAYING && state != AL_PAUSED) {
        AttachSingle(source, st);
    } else if (queued == 0) {
        alSourcei(source, AL_DIRECT_CHANNELS_SOFT, placing == Placing::kChannels ? AL_TRUE : AL_FALSE);
        DropEar(st);
        alGetError();
    }
    // Buffers already queued keep the form they were queued in; the next ones take the new one.
}

void DeleteCopies(const BufferCopies& copies)
{
    const ALuint ids[2] = {copies.left, copies.right};
    for (const ALuint id : ids) {
        if (id != 0) {
            ALuint copy = id;
            alDeleteBuffers(1, &copy);
        }
    }
    // For a wider layout left is 0, and erasing that key does nothing, since only real copies are
    // entered.
    s_leftCopyOf.erase(copies.left);
    alGetError();
}

bool OpenLoopback()
{
    // Loopback is an optional extension: its presence is asked for and its functions are fetched
    // by name, as they are not part of the core library.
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
    // On failure the device stays open here; OpenDevice then calls CloseDevice, which frees
    // whatever was opened.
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
    // The list holds name and value pairs and ends with 0. The rate is a request, which the device
    // may answer with another one.
    const ALCint attrs[] = {ALC_FREQUENCY, ALCint(kMixRate), 0};
    s_context = alcCreateContext(s_device, attrs);
    s_loopback = false;
    return s_context != nullptr;
}

} // namespace

// A second call finds the context and changes nothing. A failed one closes what was opened, so a
// later call starts afresh. CloseDevice takes the lock again on the same thread, which the
// recursive mutex allows.
bool OpenDevice()
{
    const std::lock_guard<std::recursive_mutex> hold(s_lock);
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
    const std::lock_guard<std::recursive_mutex> hold(s_lock);
    if (s_context != nullptr) {
        // The order matters: the context is released, then destroyed, and only then is the device
        // closed, since a device that still has a context cannot be closed.
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(s_context);
    }
    if (s_device != nullptr) {
        alcCloseDevice(s_device);
    }
    s_context = nullptr;
    s_device = nullptr;
    s_loopback = false;
    // The AL names went with the context and device, so the books are emptied too. Old source ids
    // then fail ValidSource.
    s_buffers.clear();
    s_leftCopyOf.clear();
    s_sources.clear();
}

bool IsOpen()
{
    const std::lock_guard<std::recursive_mutex> hold(s_lock);
    return s_context != nullptr;
}

bool IsLoopback()
{
    const std::lock_guard<std::recursive_mutex> hold(s_lock);
    return s_context != nullptr && s_loopback;
}

// Fills out with interleaved 16-bit stereo, as set in OpenLoopback, so it needs room for two
// values a frame: 480 frames take 960.
bool RenderMix(int16_t* out, int frames)
{
    const std::lock_guard<std::recursive_mutex> hold(s_lock);
    if (!IsLoopback() || out == nullptr || frames <= 0) {
        return false;
    }
    s_render(s_device, out, frames);
    return true;
}

// Uploads the samples, which AL copies, and gives the new buffer's id, or 0 for input it cannot
// use. The loop start is in frames: with 1000 frames and a start at 200, a looping source plays
// all of them once and then repeats 200 to 999. A start of 0, or one at or past the end, sets no
// loop points, so the whole buffer repeats.
uint32_t CreateBuffer(const int16_t* pcm, size_t frames, int channels, uint32_t rate, uint32_t loopStartFrame)
{
    const std::lock_guard<std::recursive_mutex> hold(s_lock);
    if (s_context == nullptr || pcm == nullptr || frames == 0 || rate == 0) {
        return 0;
    }
    ALenum format = AL_NONE;
    std::vector<int16_t> widened;
    switch (channels) {
    case 1:
        format = AL_FORMAT_MONO16;
        break;
    case 2:
        format = AL_FORMAT_STEREO16;
        break;
    case 4:
        // The wide formats come from an extension, so they are looked up by name. Where they are
        // unknown the lookup gives 0 or -1, and the check after the switch refuses the sound.
        format = alGetEnumValue("AL_FORMAT_QUAD16");
        break;
    case 5:
    case 6:
        format = alGetEnumValue("AL_FORMAT_51CHN16");
        break;
    default:
        return 0;
    }
    if (format == AL_NONE || format == -1) {
        return 0;
    }
    // A frame a b c d e becomes a b c 0 d e. pcm then points into widened, which is declared
    // outside this block so that it lives until the upload.
    if (channels == 5) {
        // The library has no five-channel layout: the same channels with a silent bass one.
        widened.resize(frames * 6);
        for (size_t i = 0; i < frames; ++i) {
            const int16_t* in = pcm + i * 5;
            int16_t* out = widened.data() + i * 6;
            out[0] = in[0];
            out[1] = in[1];
            out[2] = in[2];
            out[3] = 0;
            out[4] = in[3];
            out[5] = in[4];
        }
        pcm = widened.data();
        channels = 6;
    }
    ALuint buffer = 0;
    alGetError();
    alGenBuffers(1, &buffer);
    if (alGetError() != AL_NO_ERROR) {
        return 0;
    }
    // The size is in bytes, two for each sample: 100 stereo frames are 400.
    alBufferData(buffer, format, pcm, ALsizei(frames * size_t(channels) * 2), ALsizei(rate));
    if (loopStartFrame > 0 && loopStartFrame < frames) {
        const ALint points[2] = {ALint(loopStartFrame), ALint(frames)};
        alBufferiv(buffer, AL_LOOP_POINTS_SOFT, points);
    }
    if (alGetError() != AL_NO_ERROR) {
        alDeleteBuffers(1, &buffer);
        return 0;
    }
    BufferCopies copies;
    if (channels > 2) {
        // No copies: the library places each channel of the layout around the listener itself.
        copies.multichannel = true;
        s_buffers[buffer] = copies;
        return buffer;
    }
    {
        std::vector<int16_t> side(frames * 2, 0);
        ALuint made[2] = {0, 0};
        alGenBuffers(2, made);
        for (int ear = 0; ear < 2 && alGetError() == AL_NO_ERROR; ++ear) {
            for (size_t i = 0; i < frames; ++i) {
                // A stereo frame (10, 20) becomes (10, 0) in the left copy and (0, 20) in the
                // right one. A mono 10 becomes (10, 0) and (0, 10).
                side[2 * i + size_t(ear)] = channels == 1 ? pcm[i] : pcm[2 * i + size_t(ear)];
                side[2 * i + size_t(1 - ear)] = 0;
            }
            alBufferData(made[ear], AL_FORMAT_STEREO16, side.data(), ALsizei(frames * 4), ALsizei(rate));
            if (loopStartFrame > 0 && loopStartFrame < frames) {
                // Both copies get the same loop points as the buffer, else the two channels would
                // part at the first repeat.
                const ALint points[2] = {ALint(loopStartFrame), ALint(frames)};
                alBufferiv(made[ear], AL_LOOP_POINTS_SOFT, points);
            }
        }
        if (alGetError() != AL_NO_ERROR || made[0] == 0 || made[1] == 0) {
            alDeleteBuffers(2, made);
            alDeleteBuffers(1, &buffer);
            alGetError();
            return 0;
        }
        copies.left = made[0];
        copies.right = made[1];
        // Only the left copy is entered, because the caller's own source plays that one and
        // UnqueueProcessed reads its ids.
        s_leftCopyOf[copies.left] = buffer;
    }
    s_buffers[buffer] = copies;
    return buffer;
}

// The buffer must be off its sources first, as AL refuses to delete one that is still attached.
// Its two copies go with it.
void DeleteBuffer(uint32_t buffer)
{
    const std::lock_guard<std::recursive_mutex> hold(s_lock);
    if (s_context != nullptr && buffer != 0) {
        ALuint id = buffer;
        alDeleteBuffers(1, &id);
        alGetError();
        const auto it = s_buffers.find(id);
        if (it != s_buffers.end()) {
            DeleteCopies(it->second);
            s_buffers.erase(it);
        }
    }
}

int GetBufferCount()
{
    const std::lock_guard<std::recursive_mutex> hold(s_lock);
    return int(s_buffers.size());
}

uint32_t CreateSource()
{
    const std::lock_guard<std::recursive_mutex> hold(s_lock);
    if (s_context == nullptr) {
        return 0;
    }
    ALuint source = 0;
    alGetError();
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR) {
        return 0;
    }
    s_sources[source] = SourceState();
    return source;
}

// The ear belongs to its source and is deleted with it. Both are stopped and emptied first, which
// frees their buffers for DeleteBuffer.
void DeleteSource(uint32_t source)
{
    const std::lock_guard<std::recursive_mutex> hold(s_lock);
    if (ValidSource(source)) {
        ALuint ids[2] = {source, s_sources[source].ear};
        const ALsizei count = ids[1] != 0 ? 2 : 1;
        alSourceStopv(count, ids);
        for (ALsizei i = 0; i < count; ++i) {
            alSourcei(ids[i], AL_BUFFER, 0);
        }
        alDeleteSources(count, ids);
        alGetError();
        s_sources.erase(source);
    }
}

// Gives the source one whole buffer, to be played once or looped; 0 takes it off. Call it while
// the source is at rest, since AL does not change the buffer of a playing or paused one. Buffer
// and loop flag are remembered so that Replace can attach them again in another placing.
void SetSourceBuffer(uint32_t source, uint32_t buffer, bool loop)
{
    const std::lock_guard<std::recursive_mutex> hold(s_lock);
    if (ValidSource(source)) {
        SourceState& st = s_sources[source];
        st.single = buffer;
        st.loop = loop;
        if (buffer == 0) {
            alSourcei(source, AL_BUFFER, 0);
            DropEar(st);
            alGetError();
            return;
        }
        AttachSingle(source, st);
    }
}

bool QueueBuffer(uint32_t source, uint32_t buffer)
{
    const std::lock_guard<std::recursive_mutex> hold(s_lock);
    if (!ValidSource(source) || buffer == 0) {
        return false;
    }
    SourceState& st = s_sources[source];
    const bool split = HasCopies(buffer);
    // The gains depend on whether copies are played, so they are worked out anew when the kind of
    // buffer changes.
    if (split != st.split) {
        st.split = split;
        ApplyGains(source, st);
    }
    // Marks the source as streaming, so that a later Replace does not put an old single buffer in
    // place of the queue.
    st.single = 0;
    alGetError();
    ALint queued = 0;
    alGetSourcei(source, AL_BUFFERS_QUEUED, &queued);
    if (queued == 0 || IsMultichannel(buffer)) {
        SetDirectChannels(source, st, buffer);
    }
    if (!UsesCopies(st)) {
        ALuint id = buffer;
        alSourceQueueBuffers(source, 1, &id);
        return alGetError() == AL_NO_ERROR;
    }
    ALuint left = LeftCopy(buffer), right = RightCopy(buffer);
    const ALuint ear = Ear(source, st);
    if (ear == 0) {
        return false;
    }
    // The two halves of one buffer go to the same place in both queues, which keeps the channels
    // together.
    alSourceQueueBuffers(source, 1, &left);
    if (alGetError() != AL_NO_ERROR) {
        return false;
    }
    alSourceQueueBuffers(ear, 1, &right);
    st.earUsed = true;
    ApplyGains(source, st);
    return alGetError() == AL_NO_ERROR;
}

// Takes up to max finished buffers off and gives them under the ids the caller queued. If buffer 5
// was queued as its left copy 7, AL returns 7 and out gets 5. With three finished and max 2, the
// third waits for the next call.
int UnqueueProcessed(uint32_t source, uint32_t* out, int max)
{
    const std::lock_guard<std::recursive_mutex> hold(s_lock);
    if (!ValidSource(source) || out == nullptr || max <= 0) {
        return 0;
    }
    ALint processed = 0;
    alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
    int count = processed < max ? processed : max;
    const SourceState& st = s_sources[source];
    for (int i = 0; i < count; ++i) {
        ALuint id = 0;
        alSourceUnqueueBuffers(source, 1, &id);
        const auto copy = s_leftCopyOf.find(id);
        if (copy != s_leftCopyOf.end()) {
            id = copy->second;
        }
        out[i] = id;
    }
    if (st.ear != 0 && st.earUsed) {
        // The ear has played as far: its copies come off with the source's.
        ALint earProcessed = 0;
        alGetSourcei(st.ear, AL_BUFFERS_PROCESSED, &earProcessed);
        // These ids are dropped, as the caller has the buffer's id from the source's own queue.
        for (ALint i = 0; i < earProcessed; ++i) {
            ALuint id = 0;
            alSourceUnqueueBuffers(st.ear, 1, &id);
        }
    }
    alGetError();
    return count;
}

int GetQueuedCount(uint32_t source)
{
    const std::lock_guard<std::recursive_mutex> hold(s_lock);
    if (!ValidSource(source)) {
        return 0;
    }
    // Only the caller's source is asked, so a buffer played as two copies counts once. Finished
    // buffers count until they are unqueued.
    ALint queued = 0;
    alGetSourcei(source, AL_BUFFERS_QUEUED, &queued);
    return queued;
}

void SetGain(uint32_t source, float gain)
{
    const std::lock_guard<std::recursive_mutex> hold(s_lock);
    if (ValidSource(source)) {
        SourceState& st = s_sources[source];
        // Written this way round, the test turns a NaN into 0 as well as a negative gain.
        st.gain = gain > 0.0f ? gain : 0.0f;
        ApplyGains(source, st);
    }
}

void SetPitch(uint32_t source, float ratio)
{
    const std::lock_guard<std::recursive_mutex> hold(s_lock);
    if (ValidSource(source) && ratio > 0.0f) {
        alSourcef(source, AL_PITCH, ratio);
        // Without an ear there is nothing more to set, as Ear copies the pitch when it makes one.
        if (s_sources[source].ear != 0) {
            alSourcef(s_sources[source].ear, AL_PITCH, ratio);
        }
        alGetError();
    }
}

void SetChannelGains(uint32_t source, float left, float right)
{
    const std::lock_guard<std::recursive_mutex> hold(s_lock);
    if (!ValidSource(source)) {
        return;
    }
    SourceState& st = s_sources[source];
    st.left = left > 0.0f ? left : 0.0f;
    st.right = right > 0.0f ? right : 0.0f;
    // The source sits on the listener with no rolloff, so distance and direction leave the given
    // channel gains alone.
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
    alSourcef(source, AL_ROLLOFF_FACTOR, 0.0f);
    // Replace may return early or leave queued buffers as they are, so ApplyGains follows in any
    // case, and after it, because it goes by the new placing.
    Replace(source, st, Placing::kChannels);
    ApplyGains(source, st);
}

void Set3D(uint32_t source, const float position[3], float nearDistance, float farDistance, float rolloff)
{
    const std::lock_guard<std::recursive_mutex> hold(s_lock);
    if (!ValidSource(source) || position == nullptr) {
        return;
    }
    SourceState& st = s_sources[source];
    Replace(source, st, Placing::k3D);
    ApplyGains(source, st);
    alSourcei(source, AL_SOURCE_RELATIVE, AL_FALSE);
    alSource3f(source, AL_POSITION, position[0], position[1], position[2]);
    // AL divides by the reference distance, so it must not be 0. With near 10, far 20 and rolloff
    // 1, a sound 15 away plays at 10 / (10 + 5), or two thirds; from 20 on it stays at one half. A
    // far below near is raised to near.
    alSourcef(source, AL_REFERENCE_DISTANCE, nearDistance > 0.0f ? nearDistance : 1.0f);
    alSourcef(source, AL_MAX_DISTANCE, farDistance > nearDistance ? farDistance : nearDistance);
    alSourcef(source, AL_ROLLOFF_FACTOR, rolloff < 0.0f ? 0.0f : rolloff);
    alGetError();
}

namespace {

// The source and, while it holds buffers, its ear: started, paused and stopped together, so the two
// channels stay on the same sample.
ALsizei Pair(uint32_t source, ALuint ids[2])
{
    const SourceState& st = s_sources[source];
    ids[0] = source;
    ids[1] = st.earUsed ? st.ear : 0;
    return ids[1] != 0 ? 2 : 1;
}

} // namespace

void Play(uint32_t source)
{
    const std::lock_guard<std::recursive_mutex> hold(s_lock);
    if (ValidSource(source)) {
        ALuint ids[2];
        // Pair fills ids before AL runs. One call for both sources starts them at the same moment,
        // which two separate calls would not ensure.
        alSourcePlayv(Pair(source, ids), ids);
        alGetError();
    }
}

void Pause(uint32_t source)
{
    const std::lock_guard<std::recursive_mutex> hold(s_lock);
    if (ValidSource(source)) {
        ALuint ids[2];
        alSourcePausev(Pair(source, ids), ids);
        alGetError();
    }
}

void Stop(uint32_t source)
{
    const std::lock_guard<std::recursive_mutex> hold(s_lock);
    if (ValidSource(source)) {
        ALuint ids[2];
        alSourceStopv(Pair(source, ids), ids);
        alGetError();
    }
}

bool IsPlaying(uint32_t source)
{
    const std::lock_guard<std::recursive_mutex> hold(s_lock);
    if (!ValidSource(source)) {
        return false;
    }
    ALint state = AL_STOPPED;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    // A paused source still counts as playing. One that has run out of queued buffers is stopped
    // and gives false.
    return state == AL_PLAYING || state == AL_PAUSED;
}

int GetSampleOffset(uint32_t source)
{
    const std::lock_guard<std::recursive_mutex> hold(s_lock);
    if (!ValidSource(source)) {
        return 0;
    }
    ALint offset = 0;
    // Counted in frames from the start of the first buffer still in the queue, so the value falls
    // back when finished buffers are unqueued. A stopped source gives 0.
    alGetSourcei(source, AL_SAMPLE_OFFSET, &offset);
    return offset;
}

void SetListener(const float position[3], const float front[3], const float top[3])
{
    const std::lock_guard<std::recursive_mutex> hold(s_lock);
    if (s_context == nullptr) {
        return;
    }
    if (position != nullptr) {
        alListener3f(AL_POSITION, position[0], position[1], position[2]);
    }
    // AL takes both directions in one call of six values, so one without the other is ignored. A
    // null position leaves the old one in place.
    if (front != nullptr && top != nullptr) {
        const ALfloat orientation[6] = {front[0], front[1], front[2], top[0], top[1], top[2]};
        alListenerfv(AL_ORIENTATION, orientation);
    }
    alGetError();
}

} // namespace host::audio
