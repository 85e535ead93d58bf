/*
 * Keeps the host's audio output, the listener and the ducking level behind one lock, and drives
 * the attached objects from Update. Open has to succeed before the update, listener, ducking and
 * attach calls take effect. Ducking changes are only summed when they arrive; Update applies the
 * sum at its end. The pool, players and set are borrowed pointers: Detach or Close forgets them,
 * and neither deletes them.
 */
#include "sound/library/ovsl_device.h"

#include <cfloat>

#include "host/audio_device.h"
#include "sound/library/ovsl_effect_pool.h"
#include "sound/library/ovsl_stream_player.h"

namespace {

// Holds the lock for a scope, early returns included. The lock must let its owner enter again:
// Update keeps it while the pool calls GetListener on the same thread.
struct Hold {
    explicit Hold(host::CriticalSection& l) : lock(l) { lock.Enter(); }
    ~Hold() { lock.Leave(); }
    host::CriticalSection& lock;
};

} // namespace

OvslDevice::~OvslDevice()
{
    // Close takes the lock, so the lock can only be deleted after it.
    Close();
    m_lock.Delete();
}

int32_t OvslDevice::Open()
{
    Hold hold(m_lock);
    if (m_open) {
        return kOvslOk;
    }
    if (!host::audio::OpenDevice()) {
        return kOvslDeviceFailed;
    }
    m_open = true;
    // The state starts afresh and the listener goes to the host at once, hence no dirty bits. The
    // values given to SetDucking are left alone and survive a close and reopen.
    m_listener = OvslListenerParams();
    m_listenerDirty = 0;
    host::audio::SetListener(m_listener.position, m_listener.front, m_listener.top);
    m_duckFade.Set(1.0f);
    m_appliedLevel = 1.0f;
    m_pendingDuckingDelta = 0;
    m_duckingCount = 0;
    return kOvslOk;
}

void OvslDevice::Close()
{
    Hold hold(m_lock);
    m_pool = nullptr;
    m_set = nullptr;
    for (OvslStreamPlayer*& p : m_players) {
        p = nullptr;
    }
    if (m_open) {
        host::audio::CloseDevice();
    }
    m_open = false;
}

int32_t OvslDevice::Update(uint32_t flags, uint32_t now)
{
    Hold hold(m_lock);
    if (!m_open) {
        return kOvslNotOpen;
    }
    if (flags == 0) {
        flags = 0xFFFFFFFFu;
    }
    // Level and flag are settled once, before anything is stepped, so the whole pass sees the same
    // values. A ducking change applied at the end of this pass reaches GetAppliedLevel no earlier
    // than the next Update.
    m_levelChanged = m_duckFade.Step(now) && m_duckFade.current != m_appliedLevel;
    m_appliedLevel = m_duckFade.current;
    // Requests come before StepVoices so that a sound queued earlier can start in this same pass,
    // and the listener is sent in between so that it starts against the current one.
    if ((flags & kUpdateEffects) && m_pool != nullptr) {
        m_pool->TakeRequests(now);
    }
    if ((flags & kUpdateListener) && m_listenerDirty != 0) {
        host::audio::SetListener(m_listener.position, m_listener.front, m_listener.top);
        m_listenerDirty = 0;
    }
    if ((flags & kUpdateEffects) && m_pool != nullptr) {
        m_pool->StepVoices(now);
    }
    for (int i = 0; i < kStreamPlayerSlots; ++i) {
        // Slot i answers to bit 8 + i: slot 3 steps on 0x800.
        if ((flags & (0x100u << i)) && m_players[i] != nullptr) {
            m_players[i]->Step(now);
        }
    }
    // The exchange takes the sum and clears it in one step, so a delta added meanwhile by another
    // thread is kept for the next pass.
    const int delta = m_pendingDuckingDelta.exchange(0);
    if (delta != 0) {
        const int before = m_duckingCount;
        const int after = before + delta;
        // Only leaving or reaching zero starts a fade. From 0 a delta of 2 ducks once; a later -1
        // leaves 1 and changes nothing. Each fade begins at the current level, so a reversal
        // halfway does not jump.
        if (before == 0 && after > 0) {
            m_duckFade.Begin(m_duckFade.current, m_duckLevel, m_duckFade.current == m_duckLevel ? 0 : m_duckMs);
        } else if (before > 0 && after <= 0) {
            m_duckFade.Begin(m_duckFade.current, 1.0f, m_duckFade.current == 1.0f ? 0 : m_restoreMs);
        }
        m_duckFade.Step(now); // takes the start time now
        m_duckingCount = after;
    }
    return kOvslOk;
}

bool OvslDevice::WaitStreamCommands(uint32_t timeoutMs)
{
    Hold hold(m_lock);
    bool done = true;
    for (OvslStreamPlayer* p : m_players) {
        // A late player does not end the loop: each one still gets its wait. The timeouts can add
        // up, and the lock is held throughout, which blocks the other locked calls.
        if (p != nullptr && !p->WaitCommands(timeoutMs)) {
            done = false;
        }
    }
    return done;
}

int32_t OvslDevice::SetListener(const OvslListenerParams& listener, uint32_t flags)
{
    Hold hold(m_lock);
    if (!m_open) {
        return kOvslNotOpen;
    }
    if ((flags & 0x7Fu) == 0) {
        return kOvslOk;
    }
    // The negated range tests also refuse NaN, for which every comparison is false. All three
    // stand before the first write, so a refused call leaves the listener as it was.
    if ((flags & kListenerDistanceFactor) &&
        !(listener.distanceFactor >= FLT_MIN && listener.distanceFactor <= FLT_MAX)) {
        return kOvslBadArgument;
    }
    if ((flags & kListenerRolloff) && !(listener.rolloffFactor >= 0.0f && listener.rolloffFactor <= 10.0f)) {
        return kOvslBadArgument;
    }
    if ((flags & kListenerDoppler) && !(listener.dopplerFactor >= 0.0f && listener.dopplerFactor <= 10.0f)) {
        return kOvslBadArgument;
    }
    for (int i = 0; i < 4; ++i) {
        if (flags & kListenerPosition) {
            m_listener.position[i] = listener.position[i];
        }
        if (flags & kListenerVelocity) {
            m_listener.velocity[i] = listener.velocity[i];
        }
        if (flags & kListenerFront) {
            m_listener.front[i] = listener.front[i];
        }
        if (flags & kListenerTop) {
            m_listener.top[i] = listener.top[i];
        }
    }
    if (flags & kListenerDistanceFactor) {
        m_listener.distanceFactor = listener.distanceFactor;
    }
    if (flags & kListenerRolloff) {
        m_listener.rolloffFactor = listener.rolloffFactor;
    }
    if (flags & kListenerDoppler) {
        m_listener.dopplerFactor = listener.dopplerFactor;
    }
    m_listenerDirty |= flags & 0x7Fu;
    return kOvslOk;
}

int32_t OvslDevice::GetListener(OvslListenerParams* out) const
{
    Hold hold(m_lock);
    if (!m_open) {
        return kOvslNotOpen;
    }
    if (out != nullptr) {
        *out = m_listener;
    }
    return kOvslOk;
}

int32_t OvslDevice::SetDucking(float level, uint32_t duckMs, uint32_t restoreMs)
{
    Hold hold(m_lock);
    if (!(level >= 0.0f && level <= 1.0f) || duckMs > 1000 || restoreMs > 10000) {
        return kOvslBadArgument;
    }
    if (!m_open) {
        return kOvslNotOpen;
    }
    // Read when the next duck or restore begins; a fade already running keeps its target and time.
    m_duckLevel = level;
    m_duckMs = duckMs;
    m_restoreMs = restoreMs;
    return kOvslOk;
}

int32_t OvslDevice::AttachEffectPool(OvslEffectPool* pool)
{
    Hold hold(m_lock);
    if (!m_open) {
        return kOvslNotOpen;
    }
    if (pool == nullptr) {
        return kOvslBadArgument;
    }
    if (m_pool != nullptr) {
        return kOvslNoSlot;
    }
    m_pool = pool;
    return kOvslOk;
}

int32_t OvslDevice::AttachStreamPlayer(OvslStreamPlayer* player)
{
    Hold hold(m_lock);
    if (!m_open) {
        return kOvslNotOpen;
    }
    if (player == nullptr) {
        return kOvslBadArgument;
    }
    for (int i = 0; i < kStreamPlayerSlots; ++i) {
        if (m_players[i] == nullptr) {
            m_players[i] = player;
            // The slot index is the result in place of kOvslOk, and it selects the player's update
            // bit.
            return i;
        }
    }
    return kOvslNoSlot;
}

int32_t OvslDevice::AttachStreamSet(OvslStreamSet* set)
{
    Hold hold(m_lock);
    if (!m_open) {
        return kOvslNotOpen;
    }
    if (set == nullptr) {
        return kOvslBadArgument;
    }
    if (m_set != nullptr) {
        return kOvslNoSlot;
    }
    m_set = set;
    return kOvslOk;
}

// Shares Update's lock, so an Update on another thread is finished with the object when this
// returns. An object that is not attached is ignored.
void OvslDevice::Detach(const void* object)
{
    Hold hold(m_lock);
    if (m_pool == object) {
        m_pool = nullptr;
    }
    if (m_set == object) {
        m_set = nullptr;
    }
    for (OvslStreamPlayer*& p : m_players) {
        if (p == object) {
            p = nullptr;
        }
    }
}
