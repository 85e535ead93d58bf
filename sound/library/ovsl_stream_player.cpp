/*
 * Plays one stream at a time through an audio source, with the work split over threads. Callers
 * merge their wishes into m_pending under m_lock; Step moves that block to m_incoming and wakes
 * the command thread, which opens files, carries out commands and advances fades under m_coreLock.
 * While a stream runs, a buffer thread also tops up the source's queue from the spooler. Where
 * both locks are needed, m_lock is taken first; the two threads take m_coreLock alone. A ring, if
 * the owner supplies one, must be set before Create, and commands are accepted after it.
 */
#include "sound/library/ovsl_stream_player.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>

#include "host/audio_device.h"
#include "platform/err_log_file.h"
#include "sound/library/ovsl_device.h"

namespace {

constexpr int kQueueBuffers = 4;
constexpr uint32_t kBufferMs = 100;
constexpr float kSilentGain = 0.00001f;
constexpr uint32_t kSpoolerWaitMs = 200; // real time; decoding runs far ahead of the mix
constexpr uint32_t kDefaultRing = 524288;
constexpr uint32_t kBufferThreadMs = 20; // real time between refills; the queue holds 400 ms
constexpr size_t kBufferThreadStack = 64 * 1024;
constexpr int kBufferThreadPriority = 15; // time-critical
constexpr size_t kCommandThreadStack = 64 * 1024;
constexpr int kCommandThreadPriority = 1; // above normal
constexpr uint32_t kFadeWakeMs = 30;

struct Hold {
    explicit Hold(host::CriticalSection& l) : lock(l) { lock.Enter(); }
    ~Hold() { lock.Leave(); }
    host::CriticalSection& lock;
};

} // namespace

// Each curve maps 0 to 0 and 1 to 1 and differs in between: at x = 0.5, curve 2 gives about 0.71,
// curve 3 gives 0.25, and curve 4 and the straight line give 0.5. A number without a case of its
// own is linear.
float OvslCurveValue(uint32_t curve, float x)
{
    switch (curve) {
    case 2:
        return float(std::sin(x * M_PI / 2.0));
    case 3:
        return x * x;
    case 4:
        return float((std::sin((x - 0.5) * M_PI) + 1.0) / 2.0);
    default:
        return x;
    }
}

// A duration of 0 means no fade is running, so ms = 0 puts the value on its target at once.
// Otherwise the start time is left open until the first Step, and time spent before that step does
// not shorten the fade.
void OvslStreamPlayer::CurveFade::Begin(float f, float t, uint32_t ms, uint32_t c)
{
    from = f;
    to = t;
    curve = c;
    duration = float(ms);
    current = ms == 0 ? t : f;
    restartPending = ms != 0;
}

bool OvslStreamPlayer::CurveFade::Step(uint32_t now)
{
    if (duration == 0.0f) {
        return false;
    }
    if (restartPending) {
        start = now;
        restartPending = false;
    }
    const float before = current;
    // The unsigned difference stays right when the millisecond counter wraps between start and
    // now.
    const float elapsed = float(now - start);
    if (elapsed < duration) {
        // A falling fade runs the rising curve backwards. A quarter of the way through curve 3, a
        // rise from 0 to 1 stands at 0.0625, while a fall from 1 to 0 stands at 0.75 squared,
        // 0.5625.
        const float x = elapsed / duration;
        current = to > from ? from + OvslCurveValue(curve, x) * (to - from)
                            : to + OvslCurveValue(curve, 1.0f - x) * (from - to);
    } else {
        current = to;
        duration = 0.0f;
    }
    return current != before;
}

OvslStreamPlayer::~OvslStreamPlayer()
{
    // Destroy enters both locks and ends the threads that use them, so the locks can be deleted
    // only after it.
    Destroy();
    m_coreLock.Delete();
    m_lock.Delete();
}

int32_t OvslStreamPlayer::Create(OvslDevice* device)
{
    Hold hold(m_lock);
    if (device == nullptr) {
        return kOvslBadArgument;
    }
    if (m_device != nullptr) {
        return kOvslAlreadyOpen;
    }
    {
        // The neutral values: full volume, a pitch of 0 octaves, no pause. They are set before the
        // thread exists, and the thread's first look at the state waits for this lock.
        Hold core(m_coreLock);
        m_volume.Set(1.0f);
        m_outer.Set(1.0f);
        m_pitch.Set(0.0f);
        m_pauseFade.Set(1.0f);
        m_quit = false;
        m_sent = m_done = 0;
        m_commandEvent = host::CreateEvent(false, false);
        m_doneEvent = host::CreateEvent(false, false);
        uint32_t id = 0;
        if (m_commandEvent != nullptr && m_doneEvent != nullptr) {
            m_commandThread =
                host::CreateThreadSuspended(&OvslStreamPlayer::CommandThreadMain, this, kCommandThreadStack, &id);
        }
        if (m_commandThread == nullptr) {
            LogLine("sound: no command thread for a stream player\n");
            // Entered with the core lock already held, so the lock must allow the same thread in
            // again. There is no thread to wait for on this path; with a live one the wait would
            // never end, since that thread needs the lock to see m_quit.
            EndCommandThread();
            return kOvslDeviceFailed;
        }
        host::SetThreadPriority(m_commandThread, kCommandThreadPriority);
        host::ResumeThread(m_commandThread);
    }
    const int32_t slot = device->AttachStreamPlayer(this);
    if (slot < 0) {
        EndCommandThread();
        return slot;
    }
    // Set last: until m_device is there, the command setters answer kOvslNotStarted and Step
    // returns without handing anything over.
    m_device = device;
    m_slot = slot;
    return kOvslOk;
}

// The thread stops the stream and drops a block it has not taken; a block still pending here is
// dropped with it.
void OvslStreamPlayer::EndCommandThread()
{
    host::ThreadHandle* thread = nullptr;
    {
        // The lock is given up before the wait below, because the thread has to enter it to read
        // m_quit and leave its loop.
        Hold core(m_coreLock);
        thread = m_commandThread;
        m_quit = true;
        if (m_commandEvent != nullptr) {
            host::SetEvent(m_commandEvent);
        }
    }
    if (thread != nullptr) {
        host::WaitThread(thread, host::kInfinite);
        host::CloseThread(thread);
    }
    Hold core(m_coreLock);
    m_commandThread = nullptr;
    // The thread has normally done this on its way out; the repeat finds nothing left to free and
    // covers the case where no thread was ever made.
    StopNow();
    m_incoming = Command();
    m_hasIncoming = false;
    m_pendingStatus = 0;
    for (host::EventHandle** e : {&m_commandEvent, &m_doneEvent}) {
        if (*e != nullptr) {
            host::CloseEvent(*e);
            *e = nullptr;
        }
    }
}

void OvslStreamPlayer::Destroy()
{
    // Detached first, outside the player's lock: the update takes the device's lock, then ours.
    OvslDevice* device = nullptr;
    {
        Hold hold(m_lock);
        device = m_device;
    }
    if (device != nullptr) {
        device->Detach(this);
    }
    Hold hold(m_lock);
    // The device pointer is cleared after the thread has ended, because StopNow takes a ducking
    // stream's share back through m_device.
    EndCommandThread();
    m_device = nullptr;
    m_slot = -1;
    m_pending = Command();
    m_hasPending = false;
}

uint32_t OvslStreamPlayer::CommandThreadMain(void* self)
{
    host::SetCurrentThreadName("OvslStreamCore");
    static_cast<OvslStreamPlayer*>(self)->RunCommandThread();
    return 0;
}

bool OvslStreamPlayer::FadesRunning() const
{
    return m_outer.IsRunning() || m_curve.duration != 0.0f || m_pauseFade.IsRunning() || m_volume.IsRunning() ||
           m_pitch.IsRunning();
}

void OvslStreamPlayer::RunCommandThread()
{
    for (;;) {
        uint32_t timeout = host::kInfinite;
        {
            // The timeout is decided under the lock but the wait happens outside it, so Step and
            // the status calls can get in while the thread sleeps.
            Hold core(m_coreLock);
            if (!m_quit && FadesRunning()) {
                timeout = kFadeWakeMs;
            }
        }
        host::WaitEvent(m_commandEvent, timeout);
        Hold core(m_coreLock);
        if (m_quit) {
            StopNow();
            m_incoming = Command();
            m_hasIncoming = false;
            m_pendingStatus = 0;
            // Everything sent counts as done at the end, so a caller in WaitCommands is not left
            // waiting for a thread that has gone.
            m_done = m_sent;
            host::SetEvent(m_doneEvent);
            return;
        }
        // Remembered before the work: StartNow lets go of the core lock while it opens a file, and
        // a Step in that gap may raise m_sent. Those later wakes must not be reported as done by
        // this pass.
        const uint64_t upTo = m_sent;
        if (m_hasIncoming) {
            // Copied out and the slot emptied first, so that Step can hand over the next block
            // while a file is being opened, and the command stays valid without the lock.
            const Command c = m_incoming;
            m_incoming = Command();
            m_hasIncoming = false;
            CarryOut(c, m_tick);
            m_pendingStatus = 0;
        }
        // Fades follow m_tick, the time of the latest Step, and not the moment this thread woke.
        // It is read again here because it may have moved during an open.
        StepCore(m_tick);
        m_duckLevelChanged = false;
        m_done = upTo;
        host::SetEvent(m_doneEvent);
    }
}

// Waits for what Step has already sent; a command still in m_pending is not covered, as m_sent
// rises only in Step. The time is counted in steps of 5 ms: a timeout of 12 waits at 0, 5 and 10
// and gives up at 15. Without a command thread there is nothing to wait for, and the answer is
// true.
bool OvslStreamPlayer::WaitCommands(uint32_t timeoutMs)
{
    for (uint32_t waited = 0;; waited += 5) {
        {
            Hold core(m_coreLock);
            if (m_commandThread == nullptr || m_done >= m_sent) {
                return true;
            }
        }
        if (waited >= timeoutMs) {
            return false;
        }
        host::WaitEvent(m_doneEvent, 5);
    }
}

int32_t OvslStreamPlayer::Play(std::span<const uint8_t> file, uint32_t offset, const OvslStreamPlayParams& params)
{
    // The span is stored as it is, without copying the bytes, so the memory has to stay valid at
    // least until the command thread has opened it.
    if (file.empty()) {
        return kOvslBadArgument;
    }
    return QueuePlay(file, nullptr, offset, params);
}

int32_t OvslStreamPlayer::Play(COvslStrFile* file, uint32_t offset, const OvslStreamPlayParams& params)
{
    if (file == nullptr || !file->IsOpen()) {
        return kOvslBadArgument;
    }
    return QueuePlay({}, file, offset, params);
}

int32_t OvslStreamPlayer::QueuePlay(std::span<const uint8_t> file, COvslStrFile* strFile, uint32_t offset,
                                    const OvslStreamPlayParams& params)
{
    // Refused before anything changes: a volume, pitch or fade-in the stream could not take.
    if (((params.flags & kStreamUseVolume) && !(params.volume >= 0.0f && params.volume <= 1.0f)) ||
        ((params.flags & kStreamUsePitch) && !(params.pitch >= -2.0f && params.pitch <= 1.0f)) ||
        params.fadeInMs > kMaxFadeMs) {
        // The tests ask for "not inside the range", so a NaN volume or pitch is refused too: each
        // comparison with it is false.
        return kOvslBadArgument;
    }
    Hold hold(m_lock);
    if (m_device == nullptr) {
        return kOvslNotStarted;
    }
    // A play replaces a play or stop that waits; the other commands stay. A volume or pitch given
    // at once before the play starts the stream there unless the play sets its own.
    Command next = m_pending;
    next.play = true;
    next.stop = false;
    next.file = file;
    next.strFile = COvslStrFileRef(strFile); // the file of a play still waiting is dropped
    next.offset = offset;
    next.params = params;
    // After SetVolume(0.5, 0), a play without a volume of its own starts at 0.5. Left as a
    // separate command, the change would come after StartNow, and the first moment would sound at
    // the old volume. A change with a fade time stays separate and runs on the new stream.
    if (next.volume && next.volumeMs == 0 && !(params.flags & kStreamUseVolume)) {
        next.params.flags |= kStreamUseVolume;
        next.params.volume = next.volumeTarget;
        next.volume = false;
    }
    if (next.pitch && next.pitchMs == 0 && !(params.flags & kStreamUsePitch)) {
        next.params.flags |= kStreamUsePitch;
        next.params.pitch = next.pitchTarget;
        next.pitch = false;
    }
    m_pending = next;
    m_hasPending = true;
    return kOvslOk;
}

int32_t OvslStreamPlayer::Stop(uint32_t ms, uint32_t curve)
{
    Hold hold(m_lock);
    if (m_device == nullptr) {
        return kOvslNotStarted;
    }
    m_pending.play = false; // a stop drops a start still waiting, and its file
    m_pending.file = {};
    m_pending.strFile.Reset();
    m_pending.stop = true;
    // A longer fade is cut to kMaxFadeMs here, whereas QueuePlay refuses a fade-in that is too
    // long.
    m_pending.stopMs = ms > kMaxFadeMs ? kMaxFadeMs : ms;
    m_pending.stopCurve = curve;
    m_hasPending = true;
    return kOvslOk;
}

// Like the other setters, this records a wish and returns; the sound changes after the next Step.
// Two calls before that Step leave the later value alone: 0.2 followed by 0.8 gives one change to
// 0.8.
int32_t OvslStreamPlayer::SetVolume(float volume, uint32_t ms)
{
    Hold hold(m_lock);
    if (m_device == nullptr) {
        return kOvslNotStarted;
    }
    m_pending.volume = true;
    m_pending.volumeTarget = volume < 0.0f ? 0.0f : (volume > 1.0f ? 1.0f : volume);
    m_pending.volumeMs = ms > kMaxFadeMs ? kMaxFadeMs : ms;
    m_hasPending = true;
    return kOvslOk;
}

int32_t OvslStreamPlayer::SetOuterVolume(float volume, uint32_t ms)
{
    Hold hold(m_lock);
    if (m_device == nullptr) {
        return kOvslNotStarted;
    }
    m_pending.outer = true;
    m_pending.outerTarget = volume < 0.0f ? 0.0f : (volume > 1.0f ? 1.0f : volume);
    m_pending.outerMs = ms > kMaxFadeMs ? kMaxFadeMs : ms;
    m_hasPending = true;
    return kOvslOk;
}

int32_t OvslStreamPlayer::SetLoopCount(int32_t loops)
{
    Hold hold(m_lock);
    if (m_device == nullptr) {
        return kOvslNotStarted;
    }
    // The count is of returns to the loop start, so 2 plays the ending three times in all. A
    // negative count is not decremented in FillQueue and loops until something else ends the
    // stream.
    m_pending.loops = true;
    m_pending.loopCount = loops;
    m_hasPending = true;
    return kOvslOk;
}

int32_t OvslStreamPlayer::SetPitch(float octaves, uint32_t ms)
{
    Hold hold(m_lock);
    if (m_device == nullptr) {
        return kOvslNotStarted;
    }
    m_pending.pitch = true;
    // In octaves: ApplyPitch turns the limits -2 and 1 into playback rates of 0.25 and 2.
    m_pending.pitchTarget = octaves < -2.0f ? -2.0f : (octaves > 1.0f ? 1.0f : octaves);
    m_pending.pitchMs = ms > kMaxFadeMs ? kMaxFadeMs : ms;
    m_hasPending = true;
    return kOvslOk;
}

int32_t OvslStreamPlayer::SetPan(float pan)
{
    Hold hold(m_lock);
    if (m_device == nullptr) {
        return kOvslNotStarted;
    }
    m_pending.pan = true;
    m_pending.panValue = pan < -1.0f ? -1.0f : (pan > 1.0f ? 1.0f : pan);
    m_hasPending = true;
    return kOvslOk;
}

int32_t OvslStreamPlayer::Pause(uint32_t ms)
{
    Hold hold(m_lock);
    if (m_device == nullptr) {
        return kOvslNotStarted;
    }
    // Pause and resume cancel each other while they wait, so a block handed to CarryOut asks for
    // one of them at most and the last call wins.
    m_pending.resume = false;
    m_pending.pause = true;
    m_pending.pauseMs = ms > kMaxFadeMs ? kMaxFadeMs : ms;
    m_hasPending = true;
    return kOvslOk;
}

int32_t OvslStreamPlayer::Resume(uint32_t ms)
{
    Hold hold(m_lock);
    if (m_device == nullptr) {
        return kOvslNotStarted;
    }
    m_pending.pause = false;
    m_pending.resume = true;
    m_pending.resumeMs = ms > kMaxFadeMs ? kMaxFadeMs : ms;
    m_hasPending = true;
    return kOvslOk;
}

float OvslStreamPlayer::GetVolume() const
{
    Hold hold(m_coreLock);
    return m_volume.current;
}

uint64_t OvslStreamPlayer::GetPlayedFrames() const
{
    Hold hold(m_coreLock);
    if (!(m_state & kStreamStarted) || m_source == 0) {
        return m_playedFrames;
    }
    // m_playedFrames holds the buffers already taken back by FillQueue, and the source's offset
    // adds the part still in its queue: 13230 frames taken back and an offset of 1000 give 14230.
    const int offset = host::audio::GetSampleOffset(m_source);
    return m_playedFrames + uint64_t(offset > 0 ? offset : 0);
}

uint32_t OvslStreamPlayer::GetSampleRate() const
{
    Hold hold(m_coreLock);
    // While m_opening is set the command thread works on the loader without the core lock, so
    // holding the lock is not enough to look at it.
    return !m_opening && m_loader.IsOpen() ? m_loader.GetInfo().rate : 0;
}

uint32_t OvslStreamPlayer::GetStatus() const
{
    Hold hold(m_lock);
    Hold core(m_coreLock);
    // A play stays visible throughout its way: first through m_pending, then through
    // m_pendingStatus from the hand-over until StartNow has finished. Step moves it under both
    // locks, so no caller sees a gap between the two.
    return m_state | m_pendingStatus | (m_hasPending && m_pending.play ? kStreamPendingPlay : 0);
}

void OvslStreamPlayer::GetStatus(OvslStreamStatus* out, bool withLevel) const
{
    if (out == nullptr) {
        return;
    }
    Hold hold(m_lock);
    Hold core(m_coreLock);
    // GetPlayedFrames enters the core lock a second time on this thread, and keeping it held makes
    // the position and the state below belong together.
    const uint64_t played = GetPlayedFrames();
    *out = OvslStreamStatus();
    out->state = m_state | m_pendingStatus | (m_hasPending && m_pending.play ? kStreamPendingPlay : 0);
    out->outerVolume = m_outer.current;
    out->streamVolume = m_volume.current;
    out->pitch = m_pitch.current;
    out->loopsLeft = m_loopsLeft;
    if (!m_opening && m_loader.IsOpen()) {
        out->info = m_loader.GetInfo();
        const uint32_t total = out->info.totalFrames;
        out->spoolerFill = m_spooler.GetFillFraction();
        if (total != 0) {
            out->progress = float(double(played % total) / double(total));
        }
    }
    out->playedFrames = played;
    if (withLevel && (m_state & kStreamStarted) && !(m_state & kStreamPaused) && !m_opening && m_source != 0) {
        // The source's offset counts from the head of its queue.
        const int offset = host::audio::GetSampleOffset(m_source);
        uint64_t at = uint64_t(offset > 0 ? offset : 0);
        for (size_t i = 0; i < m_queuedFrames.size() && i < m_queuedLevels.size(); ++i) {
            // Walks the queue to the buffer being heard. With buffers of 4410 frames, an offset of
            // 5000 passes the first and lands 590 frames into the second; dividing by
            // kLevelMeterFrames then picks that buffer's level block.
            if (at < m_queuedFrames[i]) {
                const size_t block = size_t(at / kLevelMeterFrames);
                if (block < m_queuedLevels[i].size()) {
                    out->level = float(m_queuedLevels[i][block]) / 32768.0f;
                }
                break;
            }
            at -= m_queuedFrames[i];
        }
    }
}

void OvslStreamPlayer::StartBufferThread()
{
    // Joins an earlier thread first, since m_bufferQuit is shared and clearing it would let the
    // old one run on.
    StopBufferThread();
    m_bufferQuit = false;
    uint32_t id = 0;
    m_bufferThread = host::CreateThreadSuspended(&OvslStreamPlayer::BufferThreadMain, this, kBufferThreadStack, &id);
    if (m_bufferThread == nullptr) {
        LogLine("sound: no buffer thread for a stream; the frame step keeps it filled\n");
        return;
    }
    host::SetThreadPriority(m_bufferThread, kBufferThreadPriority);
    host::ResumeThread(m_bufferThread);
}

// The thread never waits for the player's lock, so a holder of the lock may wait for the thread.
void OvslStreamPlayer::StopBufferThread()
{
    if (m_bufferThread == nullptr) {
        return;
    }
    // The thread notices the flag after its current sleep, so the wait usually takes up to about
    // 20 ms. It must not be reached from the buffer thread itself, which would wait for its own
    // end; FillQueue therefore leaves stopping to StepCore.
    m_bufferQuit = true;
    host::WaitThread(m_bufferThread, host::kInfinite);
    host::CloseThread(m_bufferThread);
    m_bufferThread = nullptr;
}

uint32_t OvslStreamPlayer::BufferThreadMain(void* self)
{
    host::SetCurrentThreadName("OvslStreamBuffer");
    static_cast<OvslStreamPlayer*>(self)->RunBufferThread();
    return 0;
}

void OvslStreamPlayer::RunBufferThread()
{
    while (!m_bufferQuit) {
        host::Sleep(kBufferThreadMs);
        if (m_bufferQuit || !m_coreLock.TryEnter()) {
            continue; // the command thread has it: it fills the queue itself
        }
        // A paused source is not playing either, so without the m_paused test the restart below
        // would undo a pause. After the end is reached, StepCore decides when the stream is over.
        if ((m_state & kStreamStarted) && !m_paused && !m_endReached && m_source != 0) {
            FillQueue();
            if (!host::audio::IsPlaying(m_source)) {
                host::audio::Play(m_source); // an underrun stops the source
            }
        }
        m_coreLock.Leave();
    }
}

void OvslStreamPlayer::StopNow()
{
    // Ends the other user of the source and queue before they are torn down. The core lock may be
    // held meanwhile, as that thread merely tries it and goes on when it is taken.
    StopBufferThread();
    if (m_source != 0) {
        host::audio::DeleteSource(m_source);
        m_source = 0;
    }
    // The buffers still queued too: the source lets go of them, and a source that never played
    // (a paused start) gives none of them back as played.
    for (const std::vector<uint32_t>* buffers : {&m_freeBuffers, &m_queuedBuffers}) {
        for (uint32_t b : *buffers) {
            host::audio::DeleteBuffer(b);
        }
    }
    m_freeBuffers.clear();
    m_queuedBuffers.clear();
    // Gives back exactly the share StartNow added; m_ducking is cleared afterwards, so a second
    // StopNow does not subtract it again.
    if (m_ducking && m_device != nullptr) {
        m_device->AddDuckingDelta(-1);
    }
    m_ducking = false;
    m_paused = false;
    m_queuedFrames.clear();
    m_queuedLevels.clear();
    m_spooler.Stop(); // before the loader it decodes from
    m_loader.Close();
    // Keeps the failure flag alone, so that a caller can still see why the stream ended.
    m_state &= kStreamFailed;
    m_curve.Begin(m_curve.to, m_curve.to, 0, 1);
    // The outer volume is left out on purpose of the code's split: it belongs to the player and
    // keeps fading with no stream. The volume target kept here is what the next play without a
    // volume starts from.
    m_volume.Set(m_volume.to); // fades of a stream that ended jump to their targets
    m_pitch.Set(m_pitch.to);
}

void OvslStreamPlayer::StartNow(const Command& c, uint32_t now)
{
    StopNow();
    // StopNow preserves an old failure flag; a new start clears it.
    m_state = 0;
    m_playedFrames = 0;
    uint32_t startFrame = c.params.startValue;
    // The file work runs without the core lock, so neither the update nor a status call waits for
    // a disk: only this thread touches the loader while it opens.
    m_opening = true;
    // The command thread holds the lock once at this point, so a single Leave really frees it.
    // m_opening is set before, because the getters use it to keep away from the loader.
    m_coreLock.Leave();
    const bool opened = c.strFile ? m_loader.Open(c.strFile.Get(), c.offset) : m_loader.Open(c.file, c.offset);
    m_coreLock.Enter();
    m_opening = false;
    const uint32_t kind = c.params.flags & kStreamStartKindMask;
    if (opened && kind == kStreamStartKindMs) {
        // Multiplied in 64 bits: 1500 ms at 44100 Hz is frame 66150, and in 32 bits the product
        // would overflow after about 97 seconds.
        startFrame = uint32_t(uint64_t(c.params.startValue) * m_loader.GetInfo().rate / 1000);
    } else if (opened && kind == kStreamStartKindFraction) {
        // The fraction in ten-thousandths: 0.5 starts at 4999 of them.
        const float fraction = std::bit_cast<float>(c.params.startValue);
        // A fraction of 1 or more becomes 9999 parts, which still lies before the end: frame
        // 999900 of 1000000. A negative fraction or a NaN starts at 0.
        const uint32_t parts = fraction > 0.0f ? (fraction < 1.0f ? uint32_t(fraction * 9999.0f) : 9999u) : 0u;
        startFrame = uint32_t(uint64_t(parts) * m_loader.GetInfo().totalFrames / 10000);
    } else if (opened && kind != 0) {
        LogLine("sound: a stream's start kind is unknown\n");
        startFrame = ~0u; // refused below
    }
    // Start 0 is let through even for a stream without frames; the spooler's Start refuses that
    // one.
    if (opened && startFrame != ~0u && startFrame >= m_loader.GetInfo().totalFrames && startFrame != 0) {
        LogLine("sound: a stream's start lies past its end\n");
        startFrame = ~0u; // refused below
    }
    if (!opened || startFrame == ~0u || !EnsureRing() ||
        !m_spooler.Start(&m_loader, startFrame, m_loader.GetInfo().loopStart)) {
        m_spooler.Stop();
        m_loader.Close();
        m_state = kStreamFailed;
        return;
    }
    const uint32_t block = m_loader.GetBlockAlign();
    m_totalBytes = m_loader.GetTotalBytes();
    // Taken from the spooler and not from the loader's info, because FillQueue must jump to the
    // very frame the decoder seeks to. If the two differed, the position and the sound would drift
    // apart at each loop.
    m_loopStartBytes = uint64_t(m_spooler.GetLoopStart()) * block;
    m_sourcePos = uint64_t(startFrame) * block;
    m_source = host::audio::CreateSource();
    if (m_source == 0) {
        m_spooler.Stop();
        m_loader.Close();
        m_state = kStreamFailed;
        return;
    }
    // Without a pan control (asked for, or any stream of more than one channel) a pan only
    // attenuates both channels alike.
    m_panControl = (c.params.flags & kStreamNoPanControl) == 0 && m_loader.GetInfo().channels == 1;
    ApplyPan(0.0f);
    m_loopsLeft = m_loader.PlaysOnce() ? 0 : c.params.loopCount;
    m_endReached = false;
    // A play without its own volume or pitch goes on from the player's last target.
    m_volume.Set(c.params.flags & kStreamUseVolume ? c.params.volume : m_volume.to);
    m_pitch.Set(c.params.flags & kStreamUsePitch ? c.params.pitch : m_pitch.to);
    m_pauseFade.Set((c.params.flags & kStreamStartPaused) ? 0.0f : 1.0f);
    const uint32_t fadeIn = c.params.fadeInMs > kMaxFadeMs ? kMaxFadeMs : c.params.fadeInMs;
    m_curve.Begin(fadeIn != 0 ? 0.0f : 1.0f, 1.0f, fadeIn, c.params.fadeInCurve);
    if ((c.params.flags & kStreamStartPaused) == 0) {
        m_curve.Step(now); // a paused start counts its fade-in from the resume
    }
    // Both bits are compared as one field, so a stream is duckable, ducking or neither, but not
    // both.
    m_duckable = (c.params.flags & 0xC00) == kStreamDuckable;
    m_ducking = (c.params.flags & 0xC00) == kStreamDucking;
    if (m_ducking) {
        m_device->AddDuckingDelta(1);
    }
    m_state = kStreamStarted | (m_loopsLeft != 0 ? kStreamLooping : 0) | (fadeIn != 0 ? kStreamFadingIn : 0);
    // The queue, gain and pitch are ready before the source plays, so the first sound already has
    // the right level and speed.
    FillQueue();
    ApplyGain();
    ApplyPitch();
    m_paused = (c.params.flags & kStreamStartPaused) != 0;
    if (m_paused) {
        m_state |= kStreamPaused;
    } else {
        host::audio::Play(m_source);
    }
    StartBufferThread();
}

// Takes back played buffers, then tops the queue up to four. Both the command thread and the
// buffer thread call it, each holding the core lock, which keeps m_scratch and the queue lists
// consistent.
bool OvslStreamPlayer::FillQueue()
{
    const OvslStreamInfo& info = m_loader.GetInfo();
    uint32_t done[kQueueBuffers];
    const int processed = host::audio::UnqueueProcessed(m_source, done, kQueueBuffers);
    for (int i = 0; i < processed; ++i) {
        m_freeBuffers.push_back(done[i]);
        const auto queued = std::find(m_queuedBuffers.begin(), m_queuedBuffers.end(), done[i]);
        if (queued != m_queuedBuffers.end()) {
            m_queuedBuffers.erase(queued);
        }
        // The frame and level lists run parallel to the source's queue, oldest first, so each
        // buffer given back removes one entry from the front.
        if (!m_queuedFrames.empty()) {
            m_playedFrames += m_queuedFrames.front();
            m_queuedFrames.erase(m_queuedFrames.begin());
        }
        if (!m_queuedLevels.empty()) {
            m_queuedLevels.erase(m_queuedLevels.begin());
        }
    }
    // 100 ms of sound: 4410 frames at 44100 Hz, which in stereo is 8820 samples or 17640 bytes.
    const size_t frames = size_t(info.rate) * kBufferMs / 1000;
    m_scratch.resize(frames * size_t(info.channels));
    while (!m_endReached && host::audio::GetQueuedCount(m_source) < kQueueBuffers) {
        // The spooler's ring runs on past the end; the stream ends, or goes back to its loop
        // start, where the source position says.
        size_t have = 0;
        const size_t want = m_scratch.size() * 2;
        uint8_t* out = reinterpret_cast<uint8_t*>(m_scratch.data());
        while (have < want) {
            if (m_sourcePos >= m_totalBytes) {
                if (m_loopsLeft == 0) {
                    m_endReached = true;
                    break;
                }
                if (m_loopsLeft > 0) {
                    --m_loopsLeft;
                }
                m_sourcePos = m_loopStartBytes;
            }
            const uint64_t left = m_totalBytes - m_sourcePos;
            // A piece stops at the stream's end so that the jump is counted at the right byte.
            // With 1000000 bytes in all and the position at 990000, a buffer of 17640 takes 10000,
            // goes to the loop start and takes 7640 more, so the loop has no gap.
            const uint32_t take = uint32_t(want - have < left ? want - have : left);
            // Tried without waiting first. The wait is bounded because the core lock is held
            // meanwhile, and Step needs that lock.
            if (!m_spooler.Read(out + have, take) &&
                !(m_spooler.WaitFor(take, kSpoolerWaitMs) && m_spooler.Read(out + have, take))) {
                if (m_spooler.HasFailed()) {
                    m_state |= kStreamFailed;
                    m_endReached = true;
                }
                break; // the decoder is behind: the next update goes on
            }
            have += take;
            m_sourcePos += take;
        }
        // A partly filled buffer is still queued, just shorter; with no bytes at all the queue is
        // left for a later call.
        if (have == 0) {
            break;
        }
        uint32_t buffer = 0;
        if (!m_freeBuffers.empty()) {
            host::audio::DeleteBuffer(m_freeBuffers.back()); // refilled by a new one of the right size
            m_freeBuffers.pop_back();
        }
        buffer = host::audio::CreateBuffer(m_scratch.data(), have / info.channels / 2, info.channels, info.rate);
        if (buffer == 0 || !host::audio::QueueBuffer(m_source, buffer)) {
            host::audio::DeleteBuffer(buffer);
            m_state |= kStreamFailed;
            return false;
        }
        const uint32_t queuedFrames = uint32_t(have / info.channels / 2);
        m_queuedBuffers.push_back(buffer);
        m_queuedFrames.push_back(queuedFrames);
        m_queuedLevels.emplace_back();
        std::vector<uint16_t>& levels = m_queuedLevels.back();
        // Rounded up, so a last block with fewer than kLevelMeterFrames frames gets its own level,
        // averaged over the samples it really has.
        levels.resize((queuedFrames + kLevelMeterFrames - 1) / kLevelMeterFrames);
        for (size_t b = 0; b < levels.size(); ++b) {
            const size_t first = b * kLevelMeterFrames * info.channels;
            const size_t last = std::min(first + size_t(kLevelMeterFrames) * info.channels, have / 2);
            uint64_t sum = 0;
            for (size_t i = first; i < last; ++i) {
                // Widened before abs, because 32768, the magnitude of the lowest sample, does not
                // fit in 16 signed bits. The mean is at most 32768 and fits the unsigned entry.
                sum += uint64_t(std::abs(int32_t(m_scratch[i])));
            }
            levels[b] = last > first ? uint16_t(sum / (last - first)) : 0;
        }
    }
    if (m_loopsLeft == 0) {
        m_state &= ~kStreamLooping;
    }
    return true;
}

void OvslStreamPlayer::ApplyGain()
{
    // The factors multiply, so each fade runs independently: a volume of 0.5 halfway through a
    // linear fade-in gives 0.25 with the others at 1.
    float gain = m_volume.current * m_pauseFade.current * m_curve.current * m_outer.current;
    if (m_duckable) {
        gain *= m_duckLevel;
    }
    host::audio::SetGain(m_source, OvslVolumeToGain(OvslGainToVolume(gain)));
}

void OvslStreamPlayer::ApplyPan(float pan)
{
    float left = 1.0f, right = 1.0f;
    OvslPanGains(pan, &left, &right);
    // Without pan control both sides get the smaller gain: 1.0 and 0.4 become 0.4 and 0.4.
    if (!m_panControl) {
        left = right = left > right ? left : right; // the attenuation alone, the far side's pan dropped
    }
    host::audio::SetChannelGains(m_source, left, right);
}

bool OvslStreamPlayer::SetRing(uint8_t* memory, uint32_t capacity)
{
    Hold hold(m_lock);
    Hold core(m_coreLock);
    if (m_commandThread != nullptr) {
        return false; // only before Create: the command thread may be opening a stream
    }
    StopNow();
    return m_spooler.SetRing(memory, capacity);
}

// A player given no ring by its creator decodes into one of its own.
bool OvslStreamPlayer::EnsureRing()
{
    if (m_spooler.GetCapacity() != 0) {
        return true;
    }
    // Sized once: after SetRing the capacity is no longer 0 and the early return is taken.
    // Resizing later could move the memory under the running spooler.
    m_ownRing.resize(kDefaultRing);
    return m_spooler.SetRing(m_ownRing.data(), kDefaultRing);
}

void OvslStreamPlayer::ApplyPitch()
{
    host::audio::SetPitch(m_source, float(std::exp2(double(m_pitch.current))));
}

// The stream and pitch fades stand still while paused: each takes its start again at the resume.
void OvslStreamPlayer::PauseNow(uint32_t now)
{
    for (OvslFade* fade : {&m_volume, &m_pitch}) {
        if (fade->IsRunning()) {
            // A fade of 1000 ms paused after 300 starts again with 700 ms from its present value.
            // One whose time is already up gets 1 ms, since 0 would mean no fade and skip the step
            // that lands on the target.
            const uint32_t passed = fade->restartPending ? 0 : now - fade->start;
            fade->Begin(fade->current, fade->to, passed < fade->duration ? fade->duration - passed : 1);
        }
    }
    host::audio::Pause(m_source);
    m_paused = true;
    m_state = (m_state | kStreamPaused) & ~kStreamPausing;
}

// Hands work over without opening files or decoding, so the device's update stays short. The duck
// level is read here and applied later by the command thread.
void OvslStreamPlayer::Step(uint32_t now)
{
    Hold hold(m_lock);
    Hold core(m_coreLock);
    if (m_commandThread == nullptr || m_device == nullptr) {
        return;
    }
    m_tick = now;
    const float level = m_device->GetAppliedLevel();
    m_duckLevelChanged = m_duckLevelChanged || level != m_duckLevel;
    m_duckLevel = level;
    bool wake = m_duckLevelChanged || (m_state & kStreamStarted) || FadesRunning();
    // If the last block has not been taken yet, m_pending stays and goes on collecting, so nothing
    // is overwritten; a later Step hands it over.
    if (m_hasPending && !m_hasIncoming) {
        m_incoming = m_pending;
        m_hasIncoming = true;
        m_pending = Command();
        m_hasPending = false;
        if (m_incoming.play) {
            // The old failure is cleared with the hand-over, so a failure seen after this belongs
            // to the new play.
            m_state &= ~kStreamFailed;
            m_pendingStatus = kStreamPendingPlay;
        }
        wake = true;
    }
    if (wake) {
        // Several wakes may merge into one pass of the command thread, which then marks them all
        // done through the count.
        ++m_sent;
        host::SetEvent(m_commandEvent);
    }
}

// On the command thread: play, stop, volumes, pitch, pan, pause, resume, loop count, in that order.
// In this order: play, stop, pause, resume, outer volume, stream volume, pitch, pan, loop count.
void OvslStreamPlayer::CarryOut(const Command& c, uint32_t now)
{
    {
        // First, so that the rest of the block acts on the new stream: a play and a pause given
        // together start it and pause it. A play and a stop do not meet here, as each removes the
        // other in m_pending.
        if (c.play) {
            StartNow(c, now);
        }
        if (c.stop && (m_state & kStreamStarted)) {
            if (c.stopMs == 0) {
                StopNow();
            } else {
                // Starts from the present value, so a stop during a fade-in has no jump. StepCore
                // calls StopNow once the fade has reached silence.
                m_curve.Begin(m_curve.current, 0.0f, c.stopMs, c.stopCurve);
                m_state = (m_state | kStreamStopping) & ~kStreamFadingIn;
            }
        }
        // The three bits must equal started alone: a pause is ignored for a stream that is already
        // paused or on its way to a stop.
        if (c.pause && (m_state & (kStreamStarted | kStreamPaused | kStreamStopping)) == kStreamStarted) {
            if (c.pauseMs != 0) {
                m_pauseFade.Begin(m_pauseFade.current, 0.0f, c.pauseMs);
                m_state = (m_state | kStreamPausing) & ~kStreamResuming;
            } else {
                m_pauseFade.Set(0.0f);
                PauseNow(now);
            }
        }
        if (c.resume && (m_state & kStreamStarted)) {
            if (c.resumeMs != 0) {
                m_pauseFade.Begin(m_pauseFade.current, 1.0f, c.resumeMs);
                m_state = (m_state | kStreamResuming) & ~kStreamPausing;
            } else {
                m_pauseFade.Set(1.0f);
                m_state &= ~kStreamPausing;
            }
            // The source runs again at once even with a fade, which has to be heard rising. A
            // pause still fading out never stopped the source, so there is nothing to restart.
            if (m_paused) {
                m_paused = false;
                m_state &= ~kStreamPaused;
                host::audio::Play(m_source);
            }
            ApplyGain();
        }
        if (c.outer) {
            // A target equal to the present value is set with no duration, which also ends a fade
            // that was running towards another target.
            m_outer.Begin(m_outer.current, c.outerTarget, c.outerTarget == m_outer.current ? 0 : c.outerMs);
        }
        if (c.volume) {
            m_volume.Begin(m_volume.current, c.volumeTarget, c.volumeTarget == m_volume.current ? 0 : c.volumeMs);
        }
        if (c.pitch) {
            m_pitch.Begin(m_pitch.current, c.pitchTarget, c.pitchTarget == m_pitch.current ? 0 : c.pitchMs);
            if (m_source != 0) {
                ApplyPitch(); // a pitch given at once has no fade step to carry it to the source
            }
        }
        if (c.pan && m_source != 0) {
            ApplyPan(c.panValue);
        }
        if (c.loops) {
            m_loopsLeft = m_loader.PlaysOnce() ? 0 : c.loopCount;
            m_state =
                m_loopsLeft != 0 && (m_state & kStreamStarted) ? m_state | kStreamLooping : m_state & ~kStreamLooping;
        }
    }
}

void OvslStreamPlayer::StepCore(uint32_t now)
{
    // Stepped before the state is looked at, so the outer volume also moves with no stream or a
    // paused one.
    m_outer.Step(now);
    if (!(m_state & kStreamStarted)) {
        return;
    }
    if (m_paused) {
        ApplyGain(); // the outer volume moves on while paused
        return;
    }
    m_volume.Step(now);
    if (m_pitch.Step(now)) {
        ApplyPitch();
    }
    m_pauseFade.Step(now);
    if (!m_pauseFade.IsRunning()) {
        // The pause fade has arrived, so the source itself can now stop without a click. The stop
        // or fade-in curve is not stepped on this path.
        if (m_state & kStreamPausing) {
            PauseNow(now);
            ApplyGain();
            return;
        }
        m_state &= ~kStreamResuming;
    }
    m_curve.Step(now);
    if (m_curve.duration == 0.0f) {
        // A curve that has ended near 0 while stopping means the stream is silent and can be
        // freed. A fade-in ends here as well, but without the stopping flag it merely loses its
        // state bits.
        if ((m_state & kStreamStopping) && m_curve.current < kSilentGain) {
            StopNow();
            return;
        }
        m_state &= ~(kStreamFadingIn | kStreamStopping);
    }
    FillQueue();
    ApplyGain();
    // The end flag says that nothing more will be queued, not that all was heard; the stream is
    // over when the source has also run dry.
    if (m_endReached && !host::audio::IsPlaying(m_source)) {
        StopNow(); // played out
        return;
    }
    if (!m_paused && !host::audio::IsPlaying(m_source)) {
        host::audio::Play(m_source); // an underrun stops the source; the queue is full again
    }
}
