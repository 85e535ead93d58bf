/*
 * Plays one piece of music at a time on the stream engine. The calls mostly store a target and
 * raise a command bit under the player's lock; a periodic pass carries them out. A pass with no
 * piece running takes a waiting start and settles on a plain stream with its own slot or on a
 * program of segments. For a program, later passes keep the engine's queue filled as the branch
 * key directs, then run commands, step the fades and hand over changed levels. A start given while
 * a piece plays ends that piece in one pass and is taken in a later one.
 */
#include "sound/engine/at_stream_player.h"

#include <cstring>

#include "host/bytes.h"
#include "host/clock.h"
#include "platform/err_log_file.h"
#include "sound/library/ovsl_device.h"

namespace ovgl {

namespace {

// One bit per request waiting for a pass. A second call before that pass overwrites the stored
// value, so the last one counts; with no piece running the bits simply wait.
constexpr uint32_t kCmdStart = 0x1;
constexpr uint32_t kCmdStop = 0x2;
constexpr uint32_t kCmdVolume = 0x4;
constexpr uint32_t kCmdPitch = 0x8;
constexpr uint32_t kCmdLoopCount = 0x10;
constexpr uint32_t kCmdPause = 0x200;
constexpr uint32_t kCmdResume = 0x400;

constexpr uint32_t kPassMs = 50;
// While a level moves, passes come closer together to keep its steps small: a 1000 ms fade gets
// about 100 steps instead of 20.
constexpr uint32_t kFadePassMs = 10;
constexpr uint32_t kSyncWindowMs = 300; // a sync point this far beyond the lead time still applies
// Masked out of the start's flags before they go to the engine as a segment's play flags; a plain
// stream gets its flags unmasked.
constexpr uint32_t kPreparedFlags = 0x310;

// Rule flags become the engine's link flags.
uint32_t LinkFlagsOf(uint32_t rule)
{
    // The low four bits move to bits 8..11 and the next two to bits 12..13: rule 0x25 gives 0x500
    // | 0x2000 = 0x2500, before the fade modes are added.
    uint32_t b = (rule & 0xF) << 8 | ((rule >> 4) & 0x3) << 12;
    if (rule & kAtRuleFadeMode1) {
        b |= 0x10;
    }
    if (rule & kAtRuleFadeMode2) {
        b |= 0x20;
    }
    return b;
}

// Holds the lock until the scope ends, whichever return is taken. A pass calls the engine with
// this lock held and the engine then takes its own, so the order is player first, engine second.
class Hold {
public:
    explicit Hold(host::CriticalSection& l) : m_lock(l) { m_lock.Enter(); }
    ~Hold() { m_lock.Leave(); }

private:
    host::CriticalSection& m_lock;
};

} // namespace

// The start time is left open: the first Step takes its own now, so a fade that has to wait loses
// none of its length. With 0 ms the target holds at once, and time 0 means that no fade runs.
void CSoundATStreamPlayer::Fade::Begin(float f, float t, uint32_t ms)
{
    from = f;
    to = t;
    time = ms;
    current = ms == 0 ? t : f;
    restart = ms != 0;
}

// Also ends a fade in progress, since Step does nothing while time is 0.
void CSoundATStreamPlayer::Fade::Set(float v)
{
    from = to = current = v;
    time = 0;
    restart = false;
}

bool CSoundATStreamPlayer::Fade::Step(uint32_t now)
{
    if (time == 0) {
        return false;
    }
    if (restart) {
        start = now;
        restart = false;
    }
    const float before = current;
    // Unsigned subtraction stays right when the millisecond clock wraps: start 0xFFFFFFF0 and now
    // 0x10 give 32.
    const uint32_t elapsed = now - start;
    if (elapsed < time) {
        current = from + (to - from) * float(elapsed) / float(time);
    } else {
        current = to;
        time = 0;
    }
    return current != before;
}

CSoundATStreamPlayer* CSoundATStreamPlayer::Create(const ATStreamPlayerParams& params)
{
    if (params.device == nullptr || params.programBufferSize < kAtHeaderSize) {
        return nullptr;
    }
    // When Open fails it has already undone its work and left m_engine null, so the destructor's
    // Close returns at once.
    CSoundATStreamPlayer* player = new CSoundATStreamPlayer();
    if (!player->Open(params)) {
        delete player;
        return nullptr;
    }
    return player;
}

// The destructor closes the player and joins its thread, so this call waits for a pass in progress
// to finish.
void CSoundATStreamPlayer::Release()
{
    delete this;
}

CSoundATStreamPlayer::~CSoundATStreamPlayer()
{
    Close();
}

bool CSoundATStreamPlayer::Open(const ATStreamPlayerParams& params)
{
    m_lock.Initialize();
    m_device = params.device;
    // The buffer is taken up to whole 2 KiB and never grows: a program must fit it.
    m_programCapacity = (params.programBufferSize + 2047u) & ~2047u;
    // A request for 5000 bytes gives 6144. TakeStart refuses a program larger than this.
    m_program.resize(m_programCapacity);
    ATStreamEngineParams engine;
    engine.device = params.device;
    engine.slots = params.tracks;
    engine.leadTime = kAtDefaultLeadTime;
    engine.threadPriority = params.threadPriority;
    engine.threadProcessor = params.threadProcessor;
    engine.ownThread = params.ownThreads;
    m_engine = CSoundATStreamEngine::Create(engine);
    if (m_engine == nullptr) {
        m_lock.Delete();
        return false;
    }
    m_trackCount = params.tracks;
    m_stopLevel.Set(1.0f);
    m_volume.Set(1.0f);
    m_pitch.Set(0.0f);
    m_pauseLevel.Set(1.0f);
    // Has to be set before the thread starts, because ThreadProc runs only while the state is not
    // closed.
    m_state = kATIdle;
    // Without own threads there is no event, Wake does nothing, and the owner has to call Pass
    // itself.
    if (params.ownThreads) {
        m_event = host::CreateEvent(false, false);
        if (m_event == nullptr ||
            !m_thread.Start(&CSoundATStreamPlayer::ThreadProc, this, params.threadPriority, "ATStreamPlayer")) {
            if (m_event != nullptr) {
                host::CloseEvent(m_event);
                m_event = nullptr;
            }
            m_state = kATClosed;
            m_engine->Release();
            m_engine = nullptr;
            m_lock.Delete();
            return false;
        }
    }
    return true;
}

// A null engine marks a player that never opened or is already closed, so a second call does
// nothing. The thread is joined before the event, the engine and the lock go, because its passes
// use all three.
void CSoundATStreamPlayer::Close()
{
    if (m_engine == nullptr) {
        return;
    }
    {
        // Under the lock: a pass in progress sets the state as it goes (to idle, starting,
        // playing) and would overwrite the close, and the thread would never see it.
        Hold hold(m_lock);
        m_state = kATClosed;
    }
    if (m_thread.IsStarted()) {
        // An idle thread waits without a time limit and would not see the closed state unless
        // woken.
        host::SetEvent(m_event);
        m_thread.Join();
    }
    if (m_event != nullptr) {
        host::CloseEvent(m_event);
        m_event = nullptr;
    }
    m_engine->Release();
    m_engine = nullptr;
    m_data.Reset();
    m_startData.Reset();
    m_lock.Delete();
}

uint32_t CSoundATStreamPlayer::ThreadProc(void* arg)
{
    CSoundATStreamPlayer* self = static_cast<CSoundATStreamPlayer*>(arg);
    host::SetCurrentThreadName("ATStreamPlayer");
    while (self->m_state.load() != kATClosed) {
        self->Pass(host::TimeGetTime());
        // The interval is asked for after the pass, so a start taken or a fade begun in it already
        // sets the length of this wait. It is read outside Pass, as it takes the lock itself.
        host::WaitEvent(self->m_event, self->GetPassInterval());
    }
    return 0;
}

void CSoundATStreamPlayer::Wake()
{
    if (m_event != nullptr) {
        host::SetEvent(m_event);
    }
}

// With no piece and no start the thread sleeps until Wake. A start that TakeStart had to put back
// keeps m_hasStart set, so it is tried again every 50 ms.
uint32_t CSoundATStreamPlayer::GetPassInterval()
{
    Hold hold(m_lock);
    if (m_mode < 0 && !m_hasStart) {
        return host::kInfinite;
    }
    const bool fading = m_stopLevel.time != 0 || m_volume.time != 0 || m_pitch.time != 0 || m_pauseLevel.time != 0;
    return fading ? kFadePassMs : kPassMs;
}

bool CSoundATStreamPlayer::Start(const OvslStreamPlayParams& params, int startKey, CSoundStreamset* data)
{
    const std::span<const uint8_t> kept = data != nullptr ? data->GetData() : std::span<const uint8_t>();
    // Null data becomes an empty span and is turned away here too, so data can be used below. The
    // four extra bytes are the first word of the entry table, the entry's offset in the stream
    // file.
    if (kept.size() < kStreamsetHeadSize + 4) {
        LogLine("sound: music data without an entry table\n");
        return false;
    }
    return Start(params, startKey, data->GetStreamFile(), host::ReadLE32(kept.data() + kStreamsetHeadSize));
}

// Only records the request, replacing one not yet taken. True means accepted, not sounding: the
// file is read in a later pass, and a failure there shows only in the log and the state.
bool CSoundATStreamPlayer::Start(const OvslStreamPlayParams& params, int startKey, COvslStrFile* file,
                                 uint32_t entryBase)
{
    Hold hold(m_lock);
    if (m_state.load() == kATClosed || file == nullptr || !file->IsOpen() || entryBase >= file->GetSize()) {
        return false;
    }
    // This reference holds the file until a pass takes the start, so the caller may drop its own.
    m_startData = COvslStrFileRef(file);
    m_startBase = entryBase;
    m_startParams = params;
    m_startKey = startKey;
    m_hasStart = true;
    // A stop, pause or resume given before the start was meant for the earlier piece; left
    // pending, it would act on the new one. Volume, pitch and loop count stay pending.
    m_commands = (m_commands | kCmdStart) & ~(kCmdStop | kCmdPause | kCmdResume);
    // A volume or pitch change given at once rides with a start that sets none of its own.
    if ((m_commands & kCmdVolume) && m_volumeTime == 0 && !(params.flags & kStreamUseVolume)) {
        m_startParams.flags |= kStreamUseVolume;
        m_startParams.volume = m_volumeTarget;
        m_commands &= ~kCmdVolume;
    }
    if ((m_commands & kCmdPitch) && m_pitchTime == 0 && !(params.flags & kStreamUsePitch)) {
        m_startParams.flags |= kStreamUsePitch;
        m_startParams.pitch = m_pitchTarget;
        m_commands &= ~kCmdPitch;
    }
    Wake();
    return true;
}

bool CSoundATStreamPlayer::Stop(uint32_t fadeMs)
{
    Hold hold(m_lock);
    // Fades that are too long are refused here and in the setters below, not shortened.
    if (fadeMs > kMaxFadeMs || m_state.load() == kATClosed) {
        return false;
    }
    m_hasStart = false; // a start not yet taken is dropped
    m_startData.Reset();
    m_commands = (m_commands & ~kCmdStart) | kCmdStop;
    m_stopTime = fadeMs;
    Wake();
    return true;
}

bool CSoundATStreamPlayer::SetVolume(uint32_t fadeMs, float volume)
{
    Hold hold(m_lock);
    if (fadeMs > kMaxFadeMs || m_state.load() == kATClosed) {
        return false;
    }
    // Clamped to 0..1, so 1.5 becomes 1.
    m_volumeTarget = volume < 0.0f ? 0.0f : (volume > 1.0f ? 1.0f : volume);
    m_volumeTime = fadeMs;
    if (fadeMs == 0) {
        // Set here as well as in the pass, so a fade in progress ends now. The engine hears of the
        // new level at the next ApplyVolumes.
        m_volume.Set(m_volumeTarget);
    }
    m_commands |= kCmdVolume;
    Wake();
    return true;
}

bool CSoundATStreamPlayer::SetPitch(uint32_t fadeMs, float octaves)
{
    Hold hold(m_lock);
    if (fadeMs > kMaxFadeMs || m_state.load() == kATClosed) {
        return false;
    }
    // Taken as given; unlike the volume it has no range.
    m_pitchTarget = octaves;
    m_pitchTime = fadeMs;
    if (fadeMs == 0) {
        m_pitch.Set(octaves);
    }
    m_commands |= kCmdPitch;
    Wake();
    return true;
}

bool CSoundATStreamPlayer::SetOuterVolume(uint32_t fadeMs, float volume)
{
    if (fadeMs > kMaxFadeMs || m_state.load() == kATClosed) {
        return false;
    }
    // Goes straight to the engine without waiting for a pass. It is no part of the products in
    // ApplyVolumes, and TakeStart does not reset it.
    m_engine->SetOuterVolumeAll(volume < 0.0f ? 0.0f : (volume > 1.0f ? 1.0f : volume), fadeMs);
    return true;
}

bool CSoundATStreamPlayer::Pause(uint32_t fadeMs)
{
    Hold hold(m_lock);
    if (fadeMs > kMaxFadeMs || m_state.load() == kATClosed) {
        return false;
    }
    m_pauseTime = fadeMs;
    // Pause and resume clear each other's bit, so the later call wins and at most one of them is
    // pending.
    m_commands = (m_commands & ~kCmdResume) | kCmdPause;
    Wake();
    return true;
}

bool CSoundATStreamPlayer::Resume(uint32_t fadeMs)
{
    Hold hold(m_lock);
    if (fadeMs > kMaxFadeMs || m_state.load() == kATClosed) {
        return false;
    }
    m_resumeTime = fadeMs;
    m_commands = (m_commands & ~kCmdPause) | kCmdResume;
    Wake();
    return true;
}

bool CSoundATStreamPlayer::SetLoopCount(int32_t count)
{
    Hold hold(m_lock);
    if (m_state.load() == kATClosed) {
        return false;
    }
    // A waiting start takes the count for itself and the piece still playing keeps its own. With
    // no start waiting the bit is raised, and an idle player folds it into its next start.
    if (m_hasStart) {
        m_startParams.loopCount = count;
    } else {
        m_loopCount = count;
        m_commands |= kCmdLoopCount;
        Wake();
    }
    return true;
}

bool CSoundATStreamPlayer::SetBranchKey(int key)
{
    Hold hold(m_lock);
    if (m_state.load() == kATClosed) {
        return false;
    }
    m_branchKey = key;
    // TakeStart copies m_startKey over m_branchKey, so without this a key set after Start would be
    // lost.
    if (m_hasStart) {
        m_startKey = key;
    }
    Wake();
    return true;
}

// Answers from pending requests before the pass has run them: a pause shows at once, and a start
// not yet taken reports like one being taken.
uint32_t CSoundATStreamPlayer::GetState()
{
    Hold hold(m_lock);
    const uint32_t paused = (m_commands & kCmdPause)    ? kStreamPaused
                            : (m_commands & kCmdResume) ? 0
                                                        : (m_status & kStreamPaused);
    if (m_hasStart) {
        return (m_commands & kCmdPause) || (m_startParams.flags & kStreamStartPaused) ? 11 : 3;
    }
    const int state = m_state.load();
    if (state == kATStarting) {
        return 3 | paused;
    }
    if (state == kATPlaying || state == kATStopping) {
        // A plain stream reports its own status, without the pending pause or resume; a program
        // has no single stream to ask.
        if (m_mode == 0 && m_direct != nullptr) {
            return m_direct->GetStatus();
        }
        return 1 | paused;
    }
    return 0;
}

int CSoundATStreamPlayer::GetBranchKey()
{
    Hold hold(m_lock);
    // The waiting piece's key goes before that of the piece still playing.
    return m_hasStart ? m_startKey : m_branchKey;
}

int CSoundATStreamPlayer::GetMode()
{
    Hold hold(m_lock);
    return m_mode;
}

// Takes the start request: reads and checks the program, or settles on a plain stream.
bool CSoundATStreamPlayer::TakeStart(uint32_t now)
{
    // The request is moved out before anything is read, so a file that fails is dropped and not
    // tried again at each pass.
    m_data = m_startData;
    m_startData.Reset();
    m_hasStart = false;
    m_commands &= ~kCmdStart;
    m_entryBase = m_startBase;
    m_branchKey = m_startKey;
    m_state = kATStarting;
    OvslStreamPlayParams params = m_startParams;
    // The header, and for a program the rest of it, read from the file into the program buffer.
    COvslStrFile* file = m_data.Get();
    // Compared before subtracting, as an entry base past the end would wrap to a huge size.
    const uint64_t entryBytes = file->GetSize() > m_entryBase ? file->GetSize() - m_entryBase : 0;
    // An entry shorter than the header is read as far as it goes and can still be a plain stream.
    const uint32_t headBytes = uint32_t(entryBytes < kAtHeaderSize ? entryBytes : kAtHeaderSize);
    if (headBytes == 0 || file->Read(m_program.data(), headBytes, m_entryBase) != kOvslOk) {
        LogLine("sound: a music file cannot be read\n");
        EndPiece(false);
        return false;
    }
    const std::span<const uint8_t> head(m_program.data(), headBytes);
    AtProgramKind kind = CAtProgram::Sniff(head);
    if (kind != AtProgramKind::Plain) {
        const uint32_t total = CAtProgram::GetProgramSize(head);
        // Each bound guards the read below: a total under the header size would make the remaining
        // length wrap, one over the capacity would write past the buffer, and one over entryBytes
        // would run off the file.
        if (total < kAtHeaderSize || total > m_programCapacity || total > entryBytes) {
            LogLine("sound: a music program does not fit its buffer\n");
            EndPiece(false);
            return false;
        }
        if (file->Read(m_program.data() + kAtHeaderSize, total - uint32_t(kAtHeaderSize),
                       m_entryBase + kAtHeaderSize) != kOvslOk) {
            LogLine("sound: a music program cannot be read\n");
            EndPiece(false);
            return false;
        }
        if (!m_at.Check(std::span<const uint8_t>(m_program.data(), total), entryBytes)) {
            EndPiece(false);
            return false;
        }
    }
    // Commands given at once ride with the start.
    if ((m_commands & kCmdVolume) && m_volumeTime == 0) {
        params.flags |= kStreamUseVolume;
        params.volume = m_volumeTarget;
        m_commands &= ~kCmdVolume;
    }
    if ((m_commands & kCmdPitch) && m_pitchTime == 0) {
        params.flags |= kStreamUsePitch;
        params.pitch = m_pitchTarget;
        m_commands &= ~kCmdPitch;
    }
    if ((m_commands & kCmdLoopCount)) {
        params.loopCount = m_loopCount;
        m_commands &= ~kCmdLoopCount;
    }
    // Requests with a fade time keep their bits and run at the piece's first RunCommands, fading
    // from the levels set below.
    if ((m_commands & kCmdPause) && m_pauseTime == 0) {
        params.flags |= kStreamStartPaused;
        m_commands &= ~kCmdPause;
    }
    if ((m_commands & kCmdResume) && m_resumeTime == 0) {
        params.flags &= ~kStreamStartPaused;
        m_commands &= ~kCmdResume;
    }
    // Without these flags the volume and pitch of the last piece carry on, including a fade still
    // running.
    if (params.flags & kStreamUseVolume) {
        m_volume.Set(params.volume);
    }
    if (params.flags & kStreamUsePitch) {
        m_pitch.Set(params.pitch);
    }
    const bool paused = (params.flags & kStreamStartPaused) != 0;
    // A paused start begins at level 0, so a resume with a fade rises from silence.
    m_pauseLevel.Set(paused ? 0.0f : 1.0f);
    m_status = paused ? kStreamPaused : 0;
    // No product of levels clamped to 0..1 gives -1, so the first ApplyVolumes sends the volumes
    // whatever they are.
    m_appliedDirect = m_appliedQueued = -1.0f;
    m_appliedPitch = -100.0f; // the engine takes the piece's pitch at its first pass
    m_stopFading = false;
    m_fadeInWaits = false;
    m_pausing = false;
    m_ending = false;
    if (kind == AtProgramKind::Plain) {
        m_direct = m_engine->AcquireDirectSlot();
        if (m_direct == nullptr) {
            // The last piece's streams still hold the slots: the start waits for a later pass.
            m_startData = m_data;
            m_startParams = params; // with the commands folded into it
            m_startBase = m_entryBase;
            m_startKey = m_branchKey;
            // m_mode is still negative here, so the next pass comes straight back to this request.
            m_hasStart = true;
            m_commands |= kCmdStart;
            m_data.Reset();
            m_state = kATIdle;
            m_engine->PumpDevice();
            return false;
        }
        // The stream starts with its final volume and pitch, as ApplyVolumes first runs a pass
        // later. It is the same product: volume 0.5 on a paused start gives 0.
        params.flags |= kStreamUseVolume | kStreamUsePitch;
        params.volume = m_volume.current * m_pauseLevel.current;
        params.pitch = m_pitch.current;
        if (m_direct->Play(file, m_entryBase, params) != kOvslOk) {
            // m_mode is not 0 yet, so EndPiece would not give this slot back.
            m_engine->ReleaseDirectSlot(false, nullptr);
            m_direct = nullptr;
            EndPiece(false);
            return false;
        }
        m_mode = 0;
    } else {
        m_mode = kind == AtProgramKind::Atsp ? 1 : 2;
        if (params.fadeInMs != 0) {
            // The stop level doubles as the program's fade-in. It waits until a segment sounds, or
            // the time spent preparing would use up the fade.
            m_stopLevel.Begin(0.0f, 1.0f, params.fadeInMs > kMaxFadeMs ? kMaxFadeMs : params.fadeInMs);
            m_fadeInWaits = true;
        } else {
            m_stopLevel.Set(1.0f);
        }
        m_engine->SetLeadTime(m_at.GetLeadTime());
        for (Track& t : m_tracks) {
            t = Track();
        }
        // An Atsp chain is walked from node 0, whose successor is the first to be queued; for the
        // other kind -1 says that no entry is queued yet.
        m_lastNode = m_mode == 1 ? 0 : -1;
    }
    m_startParams = params;
    m_state = kATPlaying;
    (void)now;
    return true;
}

// Each piece ends here, failed starts included. A waiting start is left alone, so a later pass can
// take it. The slot goes back before m_data is reset, since the engine is handed the file with it.
void CSoundATStreamPlayer::EndPiece(bool keepSounding)
{
    if (m_mode == 0 && m_direct != nullptr) {
        m_engine->ReleaseDirectSlot(keepSounding, m_data.Get());
    }
    m_direct = nullptr;
    m_mode = -1;
    m_ending = false;
    m_data.Reset();
    m_status = 0;
    // Closed is final and is never turned back into idle.
    if (m_state.load() != kATClosed) {
        m_state = kATIdle;
    }
}

void CSoundATStreamPlayer::ApplyVolumes()
{
    const float pause = m_pauseLevel.current, volume = m_volume.current;
    // A plain stream runs its stop fade itself, so the stop level counts only for programs. With
    // volume 0.8, pause 0.5 and stop 0.5 a plain stream gets 0.4 and a program 0.2.
    const float direct = m_mode == 0 ? pause * volume : m_stopLevel.current * volume * pause;
    const float queued = pause * volume;
    if (direct != m_appliedDirect || queued != m_appliedQueued) {
        m_appliedDirect = direct;
        m_appliedQueued = queued;
        m_engine->SetVolumes(direct, m_mode == 0 ? queued : direct);
    }
    if (m_pitch.current != m_appliedPitch) {
        m_appliedPitch = m_pitch.current;
        m_engine->SetPitch(m_pitch.current);
    }
}

// Requests come first, then the fades move one step, then the result goes to the engine, so a
// change given at once is heard in the same pass. New fades begin at the current level, so turning
// round halfway makes no jump.
void CSoundATStreamPlayer::RunCommands(uint32_t now, bool program)
{
    if (m_commands & kCmdStop) {
        m_commands &= ~kCmdStop;
        if (!program) {
            m_direct->Stop(m_stopTime);
        } else if (m_stopTime == 0) {
            m_engine->StopAll();
            // From the next pass on PassProgram only waits for the engine's queue to empty; it
            // queues nothing more and runs no commands.
            m_state = kATStopping;
        } else {
            m_stopLevel.Begin(m_stopLevel.current, 0.0f, m_stopTime);
            m_stopFading = true;
            // Otherwise a stop given before the first segment sounds would have its fade held back
            // as well.
            m_fadeInWaits = false;
        }
    }
    if (m_commands & kCmdVolume) {
        m_commands &= ~kCmdVolume;
        if (m_volumeTime == 0) {
            m_volume.Set(m_volumeTarget);
        } else {
            m_volume.Begin(m_volume.current, m_volumeTarget, m_volumeTime);
        }
    }
    if (m_commands & kCmdPitch) {
        m_commands &= ~kCmdPitch;
        if (m_pitchTime == 0) {
            m_pitch.Set(m_pitchTarget);
        } else {
            m_pitch.Begin(m_pitch.current, m_pitchTarget, m_pitchTime);
        }
    }
    if (m_commands & kCmdLoopCount) {
        m_commands &= ~kCmdLoopCount;
        if (!program) {
            // A plain stream takes any count; for a program the counts 0 and 1 change nothing.
            m_direct->SetLoopCount(m_loopCount);
        } else if (m_loopCount != 0 && m_loopCount != 1) {
            // Only the segment sounding now loops; those prepared behind it keep their own flags.
            const Track* sounding = nullptr;
            for (int i = 0; i < m_trackCount; ++i) {
                const Track& t = m_tracks[i];
                // Serials rise with each queued segment, so the lowest one on a slot is the one in
                // front.
                if (t.segment != 0 && m_engine->IsSegmentOnSlot(t.segment) &&
                    (sounding == nullptr || t.serial < sounding->serial)) {
                    sounding = &t;
                }
            }
            if (sounding != nullptr) {
                m_engine->SetSegmentLoop(sounding->segment, true);
            }
        }
    }
    if (m_commands & kCmdPause) {
        m_commands &= ~kCmdPause;
        if (m_pauseTime == 0) {
            m_pauseLevel.Set(0.0f);
            m_engine->PauseAll();
            m_status |= kStreamPaused;
        } else {
            m_pauseLevel.Begin(m_pauseLevel.current, 0.0f, m_pauseTime);
            // The streams keep running during the fade and are paused further down, once the level
            // has reached 0.
            m_pausing = true;
        }
    }
    if (m_commands & kCmdResume) {
        m_commands &= ~kCmdResume;
        // Drops a pause still fading out, which would otherwise stop the streams when the rising
        // fade ends. The engine resumes before the fade begins so that the rise can be heard.
        m_pausing = false;
        m_engine->ResumeAll();
        m_status &= ~kStreamPaused;
        if (m_resumeTime == 0) {
            m_pauseLevel.Set(1.0f);
        } else {
            m_pauseLevel.Begin(m_pauseLevel.current, 1.0f, m_resumeTime);
        }
    }
    m_volume.Step(now);
    m_pitch.Step(now);
    m_pauseLevel.Step(now);
    if (m_pausing && m_pauseLevel.time == 0) {
        m_pausing = false;
        m_engine->PauseAll();
        m_status |= kStreamPaused;
    }
    if (program) {
        if (m_fadeInWaits && m_engine->IsStreamSounding()) {
            m_fadeInWaits = false;
        }
        if (!m_fadeInWaits) {
            m_stopLevel.Step(now);
        }
        // Step sets time to 0 when it lands, so this is the end of the fade-out. m_stopFading
        // tells it from a fade-in that has just ended.
        if (m_stopFading && m_stopLevel.time == 0) {
            m_stopFading = false;
            m_engine->StopAll();
            m_state = kATStopping;
        }
    }
    ApplyVolumes();
}

void CSoundATStreamPlayer::PassPlain(uint32_t now)
{
    if (m_hasStart) {
        m_direct->Stop(0); // the new piece cuts this one off
        // The engine keeps the slot and the file for what still sounds. m_hasStart stays set, and
        // a later pass takes the new start.
        EndPiece(true);
        return;
    }
    RunCommands(now, false);
    if ((m_direct->GetStatus() & (kStreamStarted | kStreamStarting)) == 0) {
        EndPiece(false);
    }
}

// First moves queued segments over to a changed key, then adds at most one segment at the end.
// Each track remembers the node it was queued behind, so its place in the chain can be chosen
// again.
void CSoundATStreamPlayer::PassAtsp()
{
    const uint16_t key = uint16_t(m_branchKey);
    // A queued segment not yet prepared follows a new key at once.
    int order[kATMaxSlots];
    int busy = 0;
    for (int i = 0; i < m_trackCount; ++i) {
        if (m_tracks[i].segment != 0) {
            order[busy++] = i;
        }
    }
    // Sorts the tracks by age, since their indexes are reused in no fixed order: serials 7, 5, 6
    // become 5, 6, 7. The earliest segment has to be tried first because a replacement drops those
    // behind it.
    for (int a = 1; a < busy; ++a) {
        for (int b = a; b > 0 && m_tracks[order[b]].serial < m_tracks[order[b - 1]].serial; --b) {
            std::swap(order[b], order[b - 1]);
        }
    }
    for (int i = 0; i < busy; ++i) {
        Track& t = m_tracks[order[i]];
        if (m_at.GetNode(t.node).key == key) {
            continue;
        }
        // Looks from the node before this one, not from m_lastNode, as the new segment takes the
        // same place in the chain.
        const int s = m_at.FindSuccessor(t.before, key);
        // The key leads to the node already queued, so it and those behind it stay.
        if (s == t.node) {
            break;
        }
        if (s < 0) {
            continue;
        }
        const AtspSegment seg = m_at.GetSegment(m_at.GetNode(s).segment);
        if (m_engine->ReplaceSegment(t.segment, m_data.Get(), m_entryBase + uint64_t(seg.offset), uint64_t(seg.size),
                                     uint32_t(seg.startLead), uint32_t(seg.length),
                                     m_startParams.flags & ~kPreparedFlags, uint32_t(order[i] + 1))) {
            t.node = s;
            // The chain now ends here, and the next segment to be queued has to follow this one.
            m_lastNode = s;
            // The engine dropped what was queued after it.
            for (int j = 0; j < m_trackCount; ++j) {
                if (m_tracks[j].segment != 0 && !m_engine->IsSegmentQueued(m_tracks[j].segment)) {
                    m_tracks[j] = Track();
                }
            }
            break;
        }
    }
    if (!m_engine->HasFreeNode()) {
        return;
    }
    int free = -1;
    for (int i = m_trackCount - 1; i >= 0 && free < 0; --i) {
        if (m_tracks[i].segment == 0) {
            free = i;
        }
    }
    if (free < 0) {
        return;
    }
    const int s = m_at.FindSuccessor(m_lastNode, key);
    // No successor means the chain is over for this key; the piece ends only when the queued
    // segments have played. Until then another key can still carry it on.
    if (s < 0) {
        if (m_engine->IsQueueEmpty()) {
            m_ending = true; // the piece has played out
        }
        return;
    }
    const AtspSegment seg = m_at.GetSegment(m_at.GetNode(s).segment);
    const uint32_t id = m_engine->QueueSegment(m_data.Get(), m_entryBase + uint64_t(seg.offset), uint64_t(seg.size),
                                               uint32_t(seg.startLead), uint32_t(seg.length),
                                               m_startParams.flags & ~kPreparedFlags, uint32_t(free + 1));
    // Nothing has been recorded yet, so the next pass tries the same step again.
    if (id == 0) {
        return;
    }
    m_tracks[free].segment = id;
    m_tracks[free].before = m_lastNode;
    m_tracks[free].node = s;
    m_tracks[free].serial = ++m_trackSerial;
    m_lastNode = s;
}

// The branch key names the entry that should play. The first is queued outright; after that a
// change of entry needs a transition from the current one with a rule that fits the position now.
// The first rule that fits is used, otherwise the next pass looks again.
void CSoundATStreamPlayer::PassAtsl()
{
    int target = -1;
    for (int i = 0; i < m_at.GetEntryCount() && target < 0; ++i) {
        if (uint16_t(m_at.GetEntry(i).key) == uint16_t(m_branchKey)) {
            target = i;
        }
    }
    if (target < 0) {
        if (m_engine->IsQueueEmpty()) {
            m_ending = true;
        }
        return;
    }
    const AtslEntry t = m_at.GetEntry(target);
    const uint32_t flags = m_startParams.flags & ~kPreparedFlags;
    int free = -1;
    for (int i = m_trackCount - 1; i >= 0 && free < 0; --i) {
        if (m_tracks[i].segment == 0) {
            free = i;
        }
    }
    if (m_lastNode >= 0 && m_engine->IsQueueEmpty()) {
        m_ending = true; // the last entry has played out
        return;
    }
    if (m_lastNode < 0) {
        if (free < 0 || !m_engine->HasFreeNode()) {
            return;
        }
        const uint32_t id = m_engine->QueueLinkedSegment(-t.startLead, 0, m_data.Get(),
                                                         m_entryBase + uint64_t(t.offset), uint64_t(t.size), t.rate,
                                                         t.loopStart, t.loopLength, 0, 0, 0, flags, uint32_t(target));
        if (id != 0) {
            m_tracks[free] = {id, m_lastNode, target, ++m_trackSerial};
            m_lastNode = target;
        }
        return;
    }
    // The wanted entry is already the last one queued, or there is no room for another.
    if (target == m_lastNode || free < 0 || !m_engine->HasFreeNode()) {
        return;
    }
    // After going from one entry to another and back, two tracks can name the same entry. The
    // greater id is the later one: of 3 and 5, 5 is taken.
    uint32_t currentId = 0;
    for (int i = 0; i < m_trackCount; ++i) {
        if (m_tracks[i].segment != 0 && m_tracks[i].node == m_lastNode &&
            (currentId == 0 || m_tracks[i].segment > currentId)) {
            currentId = m_tracks[i].segment;
        }
    }
    const int64_t position = m_engine->GetSegmentPosition(currentId);
    // The segment has no position to measure the rules against, so the choice is put off to a
    // later pass.
    if (position < 0) {
        return;
    }
    const AtslEntry cur = m_at.GetEntry(m_lastNode);
    const uint32_t p = uint32_t(position);
    const uint32_t lead = m_at.GetLeadTime();
    for (uint32_t ti = 0; ti < cur.transitionCount; ++ti) {
        const AtslTransition tr = m_at.GetTransition(cur, int(ti));
        if (tr.target != target) {
            continue;
        }
        for (uint32_t ri = 0; ri < tr.ruleCount; ++ri) {
            const AtslRule r = m_at.GetRule(tr, int(ri));
            const bool mode1 = (r.flags & kAtRuleFadeMode1) != 0, mode2 = (r.flags & kAtRuleFadeMode2) != 0;
            uint32_t end = 0; // 0: endless, the target takes over once prepared
            if (r.flags & kAtRuleWindow) {
                // A window rule fits only while the position is in a..b, b excluded, and its end
                // counts from now. At p = 4000 with d = 500 and e = 200, mode 1 ends the current
                // segment at 4300 and mode 2 at 4500.
                if (!(r.a <= p && p < r.b)) {
                    continue;
                }
                if (mode1 && r.d > r.e) {
                    end = p + (r.d - r.e);
                } else if (mode2) {
                    end = p + r.d;
                }
            } else {
                // In milliseconds, 0 without a loop: 144000 frames at rate 48000 give 3000. The
                // product is taken in 64 bits because 32 would overflow on long loops.
                const uint64_t d = cur.rate != 0 ? (uint64_t(cur.loopStart) + cur.loopLength) * 1000 / cur.rate : 0;
                // Without a loop nothing is added, but the fade is still taken off the sync point: the
                // target is queued that much earlier so the fade-out can start in time.
                int64_t s = r.b;
                const int64_t fade = mode1 && r.d > r.e ? int64_t(r.d - r.e) : (mode2 ? int64_t(r.d) : 0);
                while (d != 0 && s < fade) {
                    s += int64_t(d);
                }
                s -= fade;
                // Moves the sync point on by whole steps until it is at least the lead time ahead.
                // With b = 2000, fade 500, d = 3000, lead 1000 and p = 6500, s goes from 1500
                // through 4500 to 7500. The test of d keeps a segment without a loop from circling
                // here forever.
                while (d != 0 && s < int64_t(p) + lead) {
                    s += int64_t(d);
                }
                // Nearer than the lead time there is no time left to prepare; more than 300 ms
                // beyond it a later pass decides. In the example 7500..7800 fits, while at p =
                // 4000 the limit is 5300 and 7500 waits. Passes at most about 50 ms apart do not
                // step over the window.
                if (!(int64_t(p) + lead <= s && s <= int64_t(p) + lead + kSyncWindowMs)) {
                    continue;
                }
                end = r.b;
            }
            const int32_t start = r.c != 0 ? int32_t(r.c) : -t.startLead;
            const uint32_t id = m_engine->QueueLinkedSegment(
                start, LinkFlagsOf(r.flags), m_data.Get(), m_entryBase + uint64_t(t.offset), uint64_t(t.size), t.rate,
                t.loopStart, t.loopLength, r.e, r.d, end, flags, uint32_t(target));
            if (id != 0) {
                m_tracks[free] = {id, m_lastNode, target, ++m_trackSerial};
                m_lastNode = target;
            }
            // One fitting rule settles this pass even if the engine took nothing; the next pass
            // then works it out afresh.
            return;
        }
    }
}

void CSoundATStreamPlayer::PassProgram(uint32_t now)
{
    if (m_hasStart) {
        for (const Track& t : m_tracks) {
            if (t.segment != 0) {
                m_engine->RemoveSegment(t.segment, 0);
            }
        }
        m_engine->StopAll();
        // A pause of the old piece must not hold back the streams of the next one.
        m_engine->ResumeAll();
        EndPiece(false);
        return;
    }
    if (m_ending || m_state.load() != kATPlaying) {
        // Played out or stopped: done once the engine's queue is empty.
        m_engine->ResumeAll();
        // Asked again at each pass until the queue is empty; a piece that has played out only
        // waits.
        if (m_state.load() == kATStopping) {
            m_engine->StopAll();
        }
        if (m_engine->IsQueueEmpty()) {
            EndPiece(false);
        }
        return;
    }
    // Tracks whose segment has left the engine's queue are freed first, as the passes below need a
    // free one to queue the next.
    for (Track& t : m_tracks) {
        if (t.segment != 0 && !m_engine->IsSegmentQueued(t.segment)) {
            t = Track();
        }
    }
    if (m_mode == 1) {
        PassAtsp();
    } else {
        PassAtsl();
    }
    // Comes after the queueing, so a stop in this pass also reaches the segment just added.
    RunCommands(now, true);
}

// The lock is held for the whole pass, so a call from another thread takes effect before it or
// after it, never halfway. m_mode is negative with no piece, 0 for a plain stream and above 0 for
// a program.
void CSoundATStreamPlayer::Pass(uint32_t now)
{
    Hold hold(m_lock);
    const int state = m_state.load();
    if (state == kATClosed) {
        return;
    }
    if (m_mode < 0) {
        if (m_hasStart) {
            TakeStart(now);
        } else {
            m_state = kATIdle;
        }
        return;
    }
    if (m_mode == 0) {
        PassPlain(now);
    } else {
        PassProgram(now);
    }
}

} // namespace ovgl
