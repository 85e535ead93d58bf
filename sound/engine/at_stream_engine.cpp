/*
 * Plays a queue of file segments one after another on a few stream slots, preparing a segment
 * paused and releasing it as its predecessor nears its end. Callers fill and edit m_queue; Pass,
 * run by the engine's own thread if one was asked for, frees ended slots, prepares and releases
 * segments, follows their positions and starts fade-outs. A sounding segment that is removed waits
 * in m_stopping until its stream ends. m_lock guards the nodes, slots and lists that callers and
 * thread share. The queue and the direct slot exclude each other.
 */
#include "sound/engine/at_stream_engine.h"

#include <cmath>
#include <cstring>

#include "host/clock.h"
#include "platform/err_log_file.h"
#include "sound/library/ovsl_device.h"

namespace ovgl {

namespace {

constexpr uint32_t kPassMs = 3;
constexpr uint32_t kReleaseMarginMs = 13; // the update that resumes a segment lands this much early
constexpr uint32_t kWaitStepMs = 10;
constexpr uint32_t kPumpWaitMs = 500; // real time; a core that takes longer carries out at a later pass
constexpr uint32_t kPreparePlayFlags = kStreamStartPaused | kStreamUseVolume | kStreamUsePitch;

// Holds the lock for a scope, so that early returns release it too. The private helpers such as
// TakeNode and FreeSlot do not lock and expect the caller to hold m_lock.
struct Hold {
    explicit Hold(host::CriticalSection& l) : lock(l) { lock.Enter(); }
    ~Hold() { lock.Leave(); }
    host::CriticalSection& lock;
};

// Paused counts as sounding: a prepared segment waits paused, and Pass would otherwise take its
// stream for ended and free the slot.
bool Sounds(uint32_t status)
{
    return (status & (kStreamStarted | kStreamStarting | kStreamPaused)) != 0;
}

// Fade curves of the link flags: 1, 2, 3 give curves 2, 3, 4; anything else the linear one.
uint32_t CurveOf(uint32_t code)
{
    return code >= 1 && code <= 3 ? code + 1 : 1;
}

} // namespace

// Returns null on bad parameters or a failed start. Two slots are the least, since the next
// segment is prepared on one while the current one still sounds on another.
CSoundATStreamEngine* CSoundATStreamEngine::Create(const ATStreamEngineParams& params)
{
    if (params.device == nullptr || params.slots < 2 || params.slots > kATMaxSlots) {
        return nullptr;
    }
    CSoundATStreamEngine* engine = new CSoundATStreamEngine();
    if (!engine->Start(params)) {
        delete engine;
        return nullptr;
    }
    return engine;
}

void CSoundATStreamEngine::Release()
{
    delete this;
}

CSoundATStreamEngine::~CSoundATStreamEngine()
{
    Shutdown();
}

bool CSoundATStreamEngine::Start(const ATStreamEngineParams& params)
{
    m_lock.Initialize();
    m_device = params.device;
    m_slotCount = params.slots;
    m_leadTime = params.leadTime < 100 ? 100 : params.leadTime;
    for (int i = 0; i < m_slotCount; ++i) {
        if (m_players[i].Create(m_device) != kOvslOk) {
            LogLine("sound: the music engine found no free stream slot\n");
            for (int j = 0; j < i; ++j) {
                m_players[j].Destroy();
            }
            return false;
        }
        m_players[i].SetVolume(m_volume, 0);
        m_players[i].SetPitch(m_pitch, 0);
        m_slotUse[i] = SlotUse::Free;
    }
    // Set before the thread starts: ThreadProc runs while this is 1 and would otherwise end at
    // once.
    m_state = 1;
    if (params.ownThread) {
        if (!m_thread.Start(&CSoundATStreamEngine::ThreadProc, this, params.threadPriority, "ATStreamEngine")) {
            m_state = 0;
            for (int i = 0; i < m_slotCount; ++i) {
                m_players[i].Destroy();
            }
            return false;
        }
    }
    return true;
}

uint32_t CSoundATStreamEngine::ThreadProc(void* arg)
{
    CSoundATStreamEngine* self = static_cast<CSoundATStreamEngine*>(arg);
    host::SetCurrentThreadName("ATStreamEngine");
    while (self->m_state.load() == 1) {
        self->Pass(host::TimeGetTime());
        host::Sleep(kPassMs);
    }
    return 0;
}

void CSoundATStreamEngine::Shutdown()
{
    if (m_slotCount == 0) {
        return;
    }
    // The order matters. The state change ends the thread's loop, and the join comes before taking
    // m_lock because Pass needs that lock to finish. Hold cannot be used here, as it would leave
    // the lock after its deletion.
    m_state = 0;
    m_thread.Join();
    m_lock.Enter();
    for (int i = 0; i < m_slotCount; ++i) {
        // The players go before the files are closed below, since their streams read from those
        // files.
        m_players[i].Destroy(); // stops at once
        m_slotData[i].Reset();
        m_slotUse[i] = SlotUse::Free;
    }
    for (int i = 0; i < kATMaxSlots; ++i) {
        m_nodes[i] = Segment();
        m_files[i].Close();
    }
    m_queueCount = 0;
    m_stoppingCount = 0;
    m_directSlot = -1;
    m_slotCount = 0;
    m_lock.Leave();
    m_lock.Delete();
}

// A node and its file share one index, and id 0 marks a free node, which is why ids skip 0. Nodes
// come from the first m_slotCount, so queued and stopping segments together are at most that many.
int CSoundATStreamEngine::TakeNode()
{
    for (int i = 0; i < m_slotCount; ++i) {
        // A stream core that has just ended may still hold the node's file for a moment.
        if (m_nodes[i].id == 0 && !m_files[i].IsInUse()) {
            m_nodes[i] = Segment();
            m_nodes[i].id = m_nextId;
            m_nextId = m_nextId == 0xFFFFFFFFu ? 1 : m_nextId + 1; // never 0
            return i;
        }
    }
    return -1;
}

int CSoundATStreamEngine::TakeOpenedNode(COvslStrFile* parent, uint64_t offset, uint64_t size)
{
    const int n = TakeNode();
    if (n < 0) {
        return -1;
    }
    if (!OpenPart(n, m_nodes[n], parent, offset, size)) {
        FreeNode(n);
        return -1;
    }
    return n;
}

void CSoundATStreamEngine::FreeNode(int n)
{
    m_nodes[n] = Segment();
    m_files[n].Close();
}

// Finds a slot without marking it. Pass marks it once Play has succeeded, so a failed play leaves
// it free.
int CSoundATStreamEngine::TakeFreeSlot()
{
    for (int i = 0; i < m_slotCount; ++i) {
        if (m_slotUse[i] == SlotUse::Free) {
            return i;
        }
    }
    return -1;
}

void CSoundATStreamEngine::FreeSlot(int slot)
{
    m_slotUse[slot] = SlotUse::Free;
    m_slotData[slot].Reset();
}

bool CSoundATStreamEngine::OpenPart(int node, Segment& s, COvslStrFile* parent, uint64_t offset, uint64_t size)
{
    // The offset is checked before the subtraction so that it cannot wrap. In a parent of 1000
    // bytes, offset 900 with size 200 is refused because only 100 bytes remain.
    if (parent == nullptr || !parent->IsOpen() || size == 0 || offset > parent->GetSize() ||
        size > parent->GetSize() - offset) {
        return false;
    }
    CCachedSoundStreamFile& file = m_files[node];
    file.Close();
    int32_t r = kOvslBadArgument;
    // A memory parent is shared by pointer, an engine file through its handle; any other kind
    // keeps the error set above. The node's previous file is closed by now, even if opening fails.
    if (parent->IsMemory()) {
        r = file.OpenMemory(parent->GetPointer(offset), size);
    } else if (auto* engineFile = dynamic_cast<CSoundStreamFile*>(parent); engineFile != nullptr) {
        r = file.OpenPart(engineFile->GetHandle(), offset, size);
    } else {
        LogLine("sound: a music segment needs a file of the engine's files\n");
    }
    if (r != kOvslOk) {
        return false;
    }
    s.parent = COvslStrFileRef(parent);
    s.offset = offset;
    s.size = size;
    s.open = true;
    return true;
}

void CSoundATStreamEngine::RemoveFromQueue(int at)
{
    for (int i = at; i + 1 < m_queueCount; ++i) {
        m_queue[i] = m_queue[i + 1];
    }
    --m_queueCount;
}

// The bit follows the device's slot number, not the index in m_players: device slot 2 gives 0x400.
// A player without a slot gives 0, which adds nothing to a mask.
uint32_t CSoundATStreamEngine::SlotMask(int slot) const
{
    const int deviceSlot = m_players[slot].GetSlot();
    return deviceSlot >= 0 ? 0x100u << deviceSlot : 0;
}

// Hands the device the time in m_now, so Pass and PumpDevice set that first. The caller keeps
// m_lock during the wait.
void CSoundATStreamEngine::Pump(uint32_t mask)
{
    if (mask != 0) {
        m_device->Update(mask, m_now);
        m_device->WaitStreamCommands(kPumpWaitMs); // the cores carry the commands out in this pass
    }
}

// Converts real time into segment time at the current pitch in octaves: 10 ms count as 20 at +1
// and as 5 at -1.
uint32_t CSoundATStreamEngine::ClockStep(uint32_t elapsed) const
{
    return uint32_t(double(elapsed) * std::exp2(double(m_pitch)));
}

// Returns the segment's id, or 0 when it cannot be queued. Times are milliseconds; startLead is
// the part that plays before the predecessor's end, so a lead of 200 and a length of 5000 put the
// end at position 5200.
uint32_t CSoundATStreamEngine::QueueSegment(COvslStrFile* file, uint64_t offset, uint64_t size, uint32_t startLead,
                                            uint32_t length, uint32_t playFlags, uint32_t tag)
{
    Hold hold(m_lock);
    if (m_state.load() != 1 || m_directSlot >= 0) {
        return 0;
    }
    const int n = TakeOpenedNode(file, offset, size);
    if (n < 0) {
        return 0;
    }
    Segment& s = m_nodes[n];
    s.startLead = startLead;
    s.end = startLead + length;
    s.playFlags = playFlags;
    s.tag = tag;
    m_queue[m_queueCount++] = n;
    return s.id;
}

// Queues a segment whose end is still open and settles the end and fade-out of the one before it.
// A negative start is a lead over the predecessor's end, a positive one a position inside the
// file. In linkFlags, bit 0 makes predecessorEnd relative, bits 4-5 choose the fade-out's
// placement, bits 8-11 its curve and bits 12-13 the fade-in curve.
uint32_t CSoundATStreamEngine::QueueLinkedSegment(int32_t start, uint32_t linkFlags, COvslStrFile* file,
                                                  uint64_t offset, uint64_t size, uint32_t rate, uint32_t loopStart,
                                                  uint32_t loopLength, uint32_t fadeIn, uint32_t fadeOut,
                                                  uint32_t predecessorEnd, uint32_t playFlags, uint32_t tag)
{
    Hold hold(m_lock);
    if (m_state.load() != 1 || m_directSlot >= 0) {
        return 0;
    }
    const int n = TakeOpenedNode(file, offset, size);
    if (n < 0) {
        return 0;
    }
    Segment& s = m_nodes[n];
    s.flags = kSegmentLinked;
    s.playFlags = playFlags;
    s.tag = tag;
    s.rate = rate;
    if (start < 0) {
        s.startLead = uint32_t(-int64_t(start));
    } else if (start > 0) {
        s.flags |= kSegmentStartAt;
        s.startPosition = uint32_t(start);
        s.position = uint32_t(start);
    }
    if (loopLength != 0) {
        s.flags |= kSegmentLooping | kSegmentLinked;
        s.loopStart = loopStart;
        s.loopLength = loopLength;
    }
    if (fadeIn != 0) {
        s.flags |= kSegmentFadeIn;
        s.fadeIn = fadeIn;
    }
    s.end = s.startLead; // a linked segment's end comes from its successor
    s.flags |= kSegmentEndless;
    m_queue[m_queueCount++] = n;
    if (m_queueCount < 2) {
        return s.id;
    }
    Segment& p = m_nodes[m_queue[m_queueCount - 2]];
    // Clearing the linked flag lets Pass look past the predecessor to this segment, and stops its
    // position from wrapping at further loops.
    p.flags &= ~(kSegmentLinked | kSegmentEndless);
    if (predecessorEnd != 0) {
        // With bit 0, a position of 42000 and predecessorEnd 3000 give the end 45000. An end
        // already behind a looping predecessor is moved on: with a loop of 2,646,000 frames from 0
        // at 44,100 Hz, 60000 ms are added, so 10000 becomes 70000.
        p.end = predecessorEnd + ((linkFlags & 1) ? p.position : 0);
        if (p.end < p.position && p.loopLength != 0 && p.rate != 0) {
            p.end += uint32_t(uint64_t(p.loopStart + p.loopLength) * 1000 / p.rate);
        }
    } else {
        p.flags |= kSegmentEndless;
    }
    // With fadeOut 0, Pass cuts the predecessor when this segment is released; otherwise it fades
    // it out from fadeOutStart, counted from its end.
    p.flags |= kSegmentCrossFade;
    p.fadeOut = fadeOut;
    if (fadeOut != 0) {
        p.fadeOutCurve = CurveOf((linkFlags >> 8) & 0xF);
        const uint32_t mode = (linkFlags >> 4) & 3;
        if (mode == 1 || mode == 2) {
            // Makes both fades finish together. With fadeIn 2000, fadeOut 3000 and a lead of 500
            // this is -1500: the fade-out runs from 1500 ms before the end to 1500 after it, where
            // the fade-in that began 500 before the end is complete too.
            p.fadeOutStart = int32_t(fadeIn) - int32_t(fadeOut) - int32_t(s.startLead);
            if (fadeIn == 0) {
                p.fadeOutStart = -int32_t(fadeOut) - int32_t(s.startLead);
            }
        }
    }
    s.fadeInCurve = CurveOf((linkFlags >> 12) & 3);
    return s.id;
}

// Swaps the content of a queued segment that has no slot yet and keeps its id. The segments behind
// it are dropped before the new part is opened.
bool CSoundATStreamEngine::ReplaceSegment(uint32_t id, COvslStrFile* file, uint64_t offset, uint64_t size,
                                          uint32_t startLead, uint32_t length, uint32_t playFlags, uint32_t tag)
{
    Hold hold(m_lock);
    if (m_state.load() != 1 || id == 0) {
        return false;
    }
    int at = -1;
    for (int i = 0; i < m_queueCount; ++i) {
        if (m_nodes[m_queue[i]].id == id) {
            at = i;
        }
    }
    if (at < 0 || m_nodes[m_queue[at]].slot >= 0) {
        return false;
    }
    if (at > 0) {
        bool hasEnd = false;
        uint32_t remaining = 0;
        Remaining(m_nodes[m_queue[at - 1]], &hasEnd, &remaining);
        // Too late: Pass may already be about to prepare it. With a lead time of 100 and a
        // startLead of 200, a predecessor with 250 ms left refuses the change.
        if (hasEnd && remaining < m_nodes[m_queue[at]].startLead + m_leadTime) {
            return false;
        }
    }
    for (int i = at + 1; i < m_queueCount; ++i) {
        if (m_nodes[m_queue[i]].slot >= 0) {
            return false;
        }
    }
    while (m_queueCount > at + 1) {
        FreeNode(m_queue[m_queueCount - 1]);
        --m_queueCount;
    }
    Segment& s = m_nodes[m_queue[at]];
    Segment fresh;
    fresh.id = s.id;
    // A part outside the file leaves the queued one as it was; one the file system refuses after
    // the node's file was closed leaves it silent (its play fails).
    if (!OpenPart(m_queue[at], fresh, file, offset, size)) {
        return false;
    }
    fresh.startLead = startLead;
    fresh.end = startLead + length;
    fresh.playFlags = playFlags;
    fresh.tag = tag;
    s = fresh;
    return true;
}

bool CSoundATStreamEngine::HasFreeNode()
{
    Hold hold(m_lock);
    for (int i = 0; i < m_slotCount; ++i) {
        if (m_nodes[i].id == 0) {
            return true;
        }
    }
    return false;
}

bool CSoundATStreamEngine::IsQueueEmpty()
{
    Hold hold(m_lock);
    return m_queueCount == 0;
}

bool CSoundATStreamEngine::IsSegmentQueued(uint32_t id)
{
    Hold hold(m_lock);
    for (int i = 0; i < m_queueCount; ++i) {
        if (m_nodes[m_queue[i]].id == id) {
            return id != 0;
        }
    }
    return false;
}

bool CSoundATStreamEngine::IsSegmentOnSlot(uint32_t id)
{
    Hold hold(m_lock);
    for (int i = 0; i < m_queueCount; ++i) {
        if (m_nodes[m_queue[i]].id == id) {
            return id != 0 && m_nodes[m_queue[i]].slot >= 0;
        }
    }
    return false;
}

bool CSoundATStreamEngine::IsStreamSounding()
{
    Hold hold(m_lock);
    for (int i = 0; i < m_queueCount; ++i) {
        const int slot = m_nodes[m_queue[i]].slot;
        if (slot >= 0 && (m_players[slot].GetStatus() & (kStreamStarted | kStreamStarting)) == kStreamStarted) {
            return true;
        }
    }
    return false;
}

// Searches the nodes and not the queue, so a stopping segment is still found, with the position it
// had when it left the queue. Milliseconds, or -1 for an unknown id.
int64_t CSoundATStreamEngine::GetSegmentPosition(uint32_t id)
{
    Hold hold(m_lock);
    if (m_state.load() != 1 || id == 0) {
        return -1;
    }
    for (const Segment& s : m_nodes) {
        if (s.id == id) {
            return s.position;
        }
    }
    return -1;
}

// Lends a player to the caller while the queue is empty. Until ReleaseDirectSlot, the queue
// functions refuse new segments.
OvslStreamPlayer* CSoundATStreamEngine::AcquireDirectSlot()
{
    Hold hold(m_lock);
    if (m_state.load() != 1 || m_queueCount != 0 || m_directSlot >= 0) {
        return nullptr;
    }
    const int slot = TakeFreeSlot();
    if (slot < 0) {
        return nullptr;
    }
    m_slotUse[slot] = SlotUse::Direct;
    m_directSlot = slot;
    return &m_players[slot];
}

// With keepSounding the slot stays busy and holds data until Pass sees the stream end. Otherwise
// it is free at once, and the player is not stopped here.
void CSoundATStreamEngine::ReleaseDirectSlot(bool keepSounding, COvslStrFile* data)
{
    Hold hold(m_lock);
    if (m_directSlot < 0) {
        return;
    }
    m_slotData[m_directSlot] = COvslStrFileRef(keepSounding ? data : nullptr);
    m_slotUse[m_directSlot] = keepSounding ? SlotUse::Busy : SlotUse::Free;
    m_directSlot = -1;
}

// Leaves the direct slot alone. Segments already stopping are stopped again with 0, which cuts
// short a fade begun by RemoveSegment. The final Pump has the stops carried out before returning.
void CSoundATStreamEngine::StopAll()
{
    Hold hold(m_lock);
    uint32_t mask = 0;
    for (int i = 0; i < m_slotCount; ++i) {
        if (m_slotUse[i] == SlotUse::Busy) {
            m_players[i].Stop(0);
            mask |= SlotMask(i);
        }
    }
    // Queued segments on a slot are stopped and wait in the stopping list until their streams end.
    for (int i = 0; i < m_queueCount; ++i) {
        Segment& s = m_nodes[m_queue[i]];
        if (s.slot >= 0 && m_stoppingCount < kATMaxSlots) {
            m_players[s.slot].Stop(0);
            mask |= SlotMask(s.slot);
            m_stopping[m_stoppingCount++] = m_queue[i];
        } else {
            if (s.slot >= 0) {
                FreeSlot(s.slot);
            }
            FreeNode(m_queue[i]);
        }
    }
    m_queueCount = 0;
    for (int i = 0; i < m_stoppingCount; ++i) {
        const Segment& s = m_nodes[m_stopping[i]];
        if (s.slot >= 0) {
            m_players[s.slot].Stop(0);
            mask |= SlotMask(s.slot);
        }
    }
    Pump(mask);
}

// A segment on a slot goes to the stopping list instead of being freed, since FreeNode would close
// the file its fading stream still reads.
bool CSoundATStreamEngine::RemoveSegment(uint32_t id, uint32_t fadeMs)
{
    Hold hold(m_lock);
    for (int i = 0; i < m_queueCount; ++i) {
        const int n = m_queue[i];
        if (m_nodes[n].id != id || id == 0) {
            continue;
        }
        RemoveFromQueue(i);
        if (m_nodes[n].slot >= 0 && m_stoppingCount < kATMaxSlots) {
            m_players[m_nodes[n].slot].Stop(fadeMs > kMaxFadeMs ? kMaxFadeMs : fadeMs);
            m_stopping[m_stoppingCount++] = n;
        } else {
            if (m_nodes[n].slot >= 0) {
                m_players[m_nodes[n].slot].Stop(0);
                FreeSlot(m_nodes[n].slot);
            }
            FreeNode(n);
        }
        return true;
    }
    return false;
}

void CSoundATStreamEngine::PauseAll()
{
    Hold hold(m_lock);
    if (m_paused) {
        return;
    }
    m_paused = true;
    for (int i = 0; i < m_slotCount; ++i) {
        m_players[i].Pause();
    }
}

void CSoundATStreamEngine::ResumeAll()
{
    Hold hold(m_lock);
    if (!m_paused) {
        return;
    }
    m_paused = false;
    for (int i = 0; i < m_slotCount; ++i) {
        // A segment still waiting for its release stays paused.
        bool waiting = false;
        for (int q = 0; q < m_queueCount; ++q) {
            const Segment& s = m_nodes[m_queue[q]];
            waiting = waiting || (s.slot == i && !s.started);
        }
        if (!waiting) {
            m_players[i].Resume();
        }
    }
}

void CSoundATStreamEngine::SetVolumes(float direct, float queued)
{
    Hold hold(m_lock);
    m_volume = direct;
    if (m_directSlot >= 0) {
        m_players[m_directSlot].SetVolume(direct, 0);
    }
    for (int i = 0; i < m_slotCount; ++i) {
        if (m_slotUse[i] == SlotUse::Segment || m_slotUse[i] == SlotUse::Busy) {
            m_players[i].SetVolume(queued, 0);
        }
    }
}

void CSoundATStreamEngine::SetPitch(float octaves)
{
    Hold hold(m_lock);
    // Two octaves down to one up, a quarter to double speed; ClockStep uses the same value.
    m_pitch = octaves < -2.0f ? -2.0f : (octaves > 1.0f ? 1.0f : octaves);
    for (int i = 0; i < m_slotCount; ++i) {
        m_players[i].SetPitch(m_pitch, 0);
    }
}

void CSoundATStreamEngine::SetOuterVolumeAll(float volume, uint32_t ms)
{
    Hold hold(m_lock);
    for (int i = 0; i < m_slotCount; ++i) {
        m_players[i].SetOuterVolume(volume, ms > kMaxFadeMs ? kMaxFadeMs : ms);
    }
}

void CSoundATStreamEngine::SetLeadTime(uint32_t ms)
{
    Hold hold(m_lock);
    m_leadTime = ms < 100 ? 100 : ms;
}

void CSoundATStreamEngine::SetSegmentLoop(uint32_t id, bool on)
{
    Hold hold(m_lock);
    for (int i = 0; i < m_queueCount; ++i) {
        Segment& s = m_nodes[m_queue[i]];
        if (s.id == id && id != 0) {
            s.flags = on ? s.flags | kSegmentLooping : s.flags & ~kSegmentLooping;
            if (s.slot >= 0) {
                m_players[s.slot].SetLoopCount(on ? -1 : 0);
            }
        }
    }
}

void CSoundATStreamEngine::PumpDevice()
{
    Hold hold(m_lock);
    uint32_t mask = 0;
    if (m_directSlot >= 0) {
        mask = SlotMask(m_directSlot);
    } else {
        for (int i = 0; i < m_queueCount; ++i) {
            if (m_nodes[m_queue[i]].slot >= 0) {
                mask |= SlotMask(m_nodes[m_queue[i]].slot);
            }
        }
        for (int i = 0; i < m_stoppingCount; ++i) {
            if (m_nodes[m_stopping[i]].slot >= 0) {
                mask |= SlotMask(m_nodes[m_stopping[i]].slot);
            }
        }
    }
    m_now = host::TimeGetTime();
    Pump(mask);
}

// The time the segment still plays before its end; no end for an endless one.
void CSoundATStreamEngine::Remaining(const Segment& s, bool* hasEnd, uint32_t* remaining) const
{
    *hasEnd = (s.flags & kSegmentEndless) == 0;
    *remaining = *hasEnd && s.end > s.position ? s.end - s.position : 0;
}

// The position is the played frames turned into milliseconds, or an estimate from the clock when
// no sample rate is known. The segment must be on a slot.
void CSoundATStreamEngine::UpdatePosition(Segment& s, uint32_t now)
{
    const uint32_t rate = s.rate != 0 ? s.rate : m_players[s.slot].GetSampleRate();
    if (rate == 0) {
        s.position += ClockStep(now - s.lastTick);
        return;
    }
    uint64_t frames = m_players[s.slot].GetPlayedFrames();
    if (s.flags & kSegmentStartAt) {
        frames += uint64_t(s.startPosition) * rate / 1000;
    }
    // Takes whole loops off the frames. With loopStart 44100, loopLength 441000 and 500000 frames
    // played, one loop is done and 59000 frames remain, or 1337 ms at 44,100 Hz. Once a successor
    // is queued loopsDone stays fixed, so the position can pass the loop end and reach s.end.
    if ((s.flags & kSegmentLooping) && s.loopLength != 0) {
        const uint64_t loopEnd = uint64_t(s.loopStart) + s.loopLength;
        // While nothing follows, the position stays inside the file; once linked it runs on.
        if ((s.flags & kSegmentLinked) && frames >= loopEnd) {
            s.loopsDone = uint32_t((frames - loopEnd) / s.loopLength + 1);
        }
        const uint64_t back = uint64_t(s.loopsDone) * s.loopLength;
        frames = frames > back ? frames - back : 0;
    }
    s.position = uint32_t(frames * 1000 / rate);
}

// One step of the engine. Ended streams give back their slots and nodes first, even while paused,
// so that the walk through the queue, oldest first, can use them.
void CSoundATStreamEngine::Pass(uint32_t now)
{
    Hold hold(m_lock);
    if (m_state.load() != 1) {
        return;
    }
    m_now = now;
    for (int i = 0; i < m_slotCount; ++i) {
        if (m_slotUse[i] == SlotUse::Busy && !Sounds(m_players[i].GetStatus())) {
            FreeSlot(i);
        }
    }
    for (int i = 0; i < m_stoppingCount; ++i) {
        const int n = m_stopping[i];
        const int slot = m_nodes[n].slot;
        if (slot >= 0 && Sounds(m_players[slot].GetStatus())) {
            continue;
        }
        if (slot >= 0) {
            FreeSlot(slot);
        }
        FreeNode(n);
        // The last entry fills the gap, and i steps back so that it is examined as well.
        m_stopping[i--] = m_stopping[--m_stoppingCount];
    }
    if (m_paused) {
        return;
    }
    for (int q = 0; q < m_queueCount; ++q) {
        Segment& s = m_nodes[m_queue[q]];
        Segment* pred = q > 0 ? &m_nodes[m_queue[q - 1]] : nullptr;
        bool predHasEnd = false;
        uint32_t predRemaining = 0;
        if (pred != nullptr) {
            Remaining(*pred, &predHasEnd, &predRemaining);
            // With a lead time of 100 and a startLead of 200, preparation begins once the
            // predecessor has 300 ms or less left. The break holds back the segments behind it
            // too.
            if (predHasEnd && predRemaining > m_leadTime + s.startLead) {
                break; // too early to prepare it
            }
        }
        if (s.slot < 0) {
            if (!s.open) {
                // Silent: the clock moves it on, and past its end it is done.
                s.position += ClockStep(now - s.lastTick);
                s.lastTick = now;
                if (!(s.flags & kSegmentEndless) && s.position >= s.end) {
                    // Freed before the removal, after which m_queue[q] is the next segment; q--
                    // then makes the loop visit that one.
                    FreeNode(m_queue[q]);
                    RemoveFromQueue(q--);
                }
                continue;
            }
            const int slot = TakeFreeSlot();
            if (slot < 0) {
                break;
            }
            OvslStreamPlayParams params;
            params.flags = s.playFlags | kPreparePlayFlags;
            params.volume = m_volume;
            params.pitch = m_pitch;
            params.loopCount = (s.flags & kSegmentLooping) ? -1 : 0;
            if (s.flags & kSegmentFadeIn) {
                params.fadeInMs = s.fadeIn;
                params.fadeInCurve = s.fadeInCurve;
            }
            if (s.flags & kSegmentStartAt) {
                params.flags = (params.flags & ~0xC000u) | kStreamStartKindMs;
                params.startValue = s.startPosition;
            }
            if (m_players[slot].Play(&m_files[m_queue[q]], 0, params) != kOvslOk) {
                s.open = false; // silent until its end passes
                s.lastTick = now;
                continue;
            }
            m_slotUse[slot] = SlotUse::Segment;
            // The slot keeps the parent file as well, so it stays held for as long as the stream
            // may read it.
            m_slotData[slot] = s.parent;
            s.slot = slot;
            s.lastTick = now;
            Pump(SlotMask(slot));
            break; // one segment prepared a pass
        }
        const uint32_t status = m_players[s.slot].GetStatus();
        if (!Sounds(status)) {
            // Its stream has ended (or failed): what is left of it passes silently.
            FreeSlot(s.slot);
            s.slot = -1;
            s.open = false;
            s.parent.Reset();
            m_files[m_queue[q]].Close();
            s.started = true;
            s.lastTick = now;
            if (!(s.flags & kSegmentEndless) && s.position >= s.end) {
                FreeNode(m_queue[q]);
                RemoveFromQueue(q--);
            }
            continue;
        }
        if (status & kStreamStarting) {
            s.lastTick = now;
            break;
        }
        if (!s.started && (status & kStreamPaused)) {
            bool release = false;
            if (pred == nullptr) {
                release = true;
            } else if (!predHasEnd) {
                release = true; // an endless one gives way once this one is ready
            } else {
                // What remains of the predecessor is in segment time, so the margin is converted
                // too. At pitch 0 with a startLead of 200, release comes at 213 ms or less
                // remaining; at +1 the margin is 26.
                const uint32_t margin = ClockStep(kReleaseMarginMs);
                const uint32_t wait = predRemaining > margin ? predRemaining - margin : 0;
                release = wait <= s.startLead;
            }
            if (release) {
                m_players[s.slot].Resume();
                s.started = true;
                uint32_t mask = SlotMask(s.slot);
                // The cut of the predecessor goes into the same Pump as the resume, so the two
                // change over together. Clearing the flag makes this happen once.
                if (pred != nullptr && (pred->flags & kSegmentCrossFade) && pred->fadeOut == 0 && pred->slot >= 0) {
                    m_players[pred->slot].Stop(0);
                    pred->flags &= ~kSegmentCrossFade;
                    mask |= SlotMask(pred->slot);
                }
                Pump(mask); // it sounds in this same pass
            }
            s.lastTick = now;
            continue;
        }
        if (status & kStreamStarted) {
            UpdatePosition(s, now);
            s.lastTick = now;
            // Compared as signed 64-bit because the sum can be negative: an end of 1000 with
            // fadeOutStart -1500 gives -500, and the fade begins at once.
            if ((s.flags & kSegmentCrossFade) && s.fadeOut != 0 &&
                int64_t(s.position) >= int64_t(s.end) + s.fadeOutStart) {
                m_players[s.slot].Stop(s.fadeOut, s.fadeOutCurve);
                s.flags &= ~kSegmentCrossFade;
            }
        }
        // The end of a linked segment is unknown until QueueLinkedSegment adds its successor and
        // clears this flag, so nothing behind it is considered yet.
        if (s.flags & kSegmentLinked) {
            break;
        }
    }
}

// The cache goes under the same lock as the file, so no Read can serve the old file's bytes in
// between. ResetCache enters the lock again, which must therefore be re-entrant.
void CCachedSoundStreamFile::Close()
{
    GetLock().Enter();
    ResetCache();
    CSoundStreamFile::Close();
    GetLock().Leave();
}

int32_t CCachedSoundStreamFile::Read(void* out, uint32_t size, uint64_t offset)
{
    GetLock().Enter();
    int32_t r = kOvslOk;
    if (m_cache != nullptr && out != nullptr && offset < m_cacheSize && IsOpen()) {
        // The cache holds the start of the file. With 4096 bytes cached, a read of 200 at offset
        // 4000 takes 96 from the cache and 104 from the file at 4096.
        const uint64_t inCache = m_cacheSize - offset < size ? m_cacheSize - offset : size;
        std::memcpy(out, m_cache + offset, size_t(inCache));
        if (inCache < size) {
            r = CSoundStreamFile::Read(static_cast<uint8_t*>(out) + inCache, size - uint32_t(inCache),
                                       offset + inCache);
        }
    } else {
        r = CSoundStreamFile::Read(out, size, offset);
    }
    GetLock().Leave();
    return r;
}

// Keeps the pointer without copying, so data must stay valid until the cache is reset or the file
// closed.
void CCachedSoundStreamFile::SetCache(const uint8_t* data, uint64_t size)
{
    GetLock().Enter();
    m_cache = data;
    m_cacheSize = data != nullptr ? size : 0;
    GetLock().Leave();
}

void CCachedSoundStreamFile::ResetCache()
{
    SetCache(nullptr, 0);
}

} // namespace ovgl
