/*
 * Plays bank sounds by turning queued requests into voices on host audio sources. Calls such as
 * PlayEffect and StopEffect only mark a record; TakeRequests later carries the marks out, with
 * StartPlay choosing layers and voices. StepVoices then starts, fades and ends the voices and
 * frees records that nobody holds and nothing sounds for. The object and its tables share one
 * block sized by GetSize, so Create must succeed before use. One lock guards records, voices and
 * bank slots, while banks stay in the caller's memory.
 */
#include "sound/library/ovsl_effect_pool.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "host/audio_device.h"
#include "sound/library/ovsl_device.h"

namespace {

uint16_t s_generation = 0; // process-wide, skips 0

// The result forms the upper half of a handle, so a handle is never 0. After 65535 the counter
// goes on with 1.
uint32_t NextGeneration()
{
    if (++s_generation == 0) {
        s_generation = 1;
    }
    return s_generation;
}

// A gain of 0.00001 is -100 dB. A finished fade below it counts as silence and lets StepVoices end
// the voice.
constexpr float kSilentGain = 0.00001f;

// Locks for a scope. Helpers such as Slot, FindHeld, FadeOutVoice and EndVoice take no lock and
// rely on their caller's.
struct Hold {
    explicit Hold(host::CriticalSection& l) : lock(l) { lock.Enter(); }
    ~Hold() { lock.Leave(); }
    host::CriticalSection& lock;
};

constexpr size_t AlignUp(size_t n)
{
    // Rounds up to a multiple of 16: 1 gives 16, 16 stays and 17 gives 32.
    return (n + 15) & ~size_t(15);
}

// Where each table starts in the block: slots, voices, records, busy map, in that order.
struct Layout {
    size_t slots = 0, voices = 0, records = 0, busy = 0, end = 0;
};

// Offsets count from the start of the object. GetSize and Create must pass the same byte counts,
// or the tables would not match the size the caller reserved.
Layout LayOut(size_t object, size_t slotBytes, size_t voiceBytes, size_t recordBytes, size_t busyBytes)
{
    Layout l;
    l.slots = AlignUp(object);
    l.voices = l.slots + AlignUp(slotBytes);
    l.records = l.voices + AlignUp(voiceBytes);
    l.busy = l.records + AlignUp(recordBytes);
    l.end = l.busy + AlignUp(busyBytes);
    return l;
}

} // namespace

OvslEffectPool::~OvslEffectPool()
{
    Destroy();
    m_lock.Delete();
}

size_t OvslEffectPool::GetSize(const OvslEffectPoolParams& params)
{
    // Out-of-range counts are clamped, so a size always comes back; it is Create that refuses
    // them. Zero voices, for instance, is sized as one.
    const size_t groups = std::clamp<uint32_t>(params.groups, 1, 64);
    const size_t slots = std::clamp<uint32_t>(params.slots, 1, 16);
    const size_t voices = std::clamp<uint32_t>(params.voices, 1, 128);
    // Added in 64 bits, because two large 32-bit counts could wrap to a small sum.
    const size_t records = std::clamp<uint64_t>(uint64_t(params.records2D) + params.records3D, 1, 240);
    return LayOut(sizeof(OvslEffectPool), groups * slots * sizeof(BankSlot), voices * sizeof(Voice),
                  records * sizeof(Record), records)
        .end;
}

int32_t OvslEffectPool::Create(OvslDevice* device, const OvslEffectPoolParams& params, size_t size)
{
    Hold hold(m_lock);
    // This 32-bit sum may wrap, but the test below also limits each part to 240, so a wrapped sum
    // cannot pass.
    const uint32_t records = params.records2D + params.records3D;
    if (device == nullptr || params.groups < 1 || params.groups > 64 || params.slots < 1 || params.slots > 16 ||
        params.voices < 1 || params.voices > 128 || params.records2D > 240 || params.records3D > 240 || records < 1 ||
        records > 240 || size < GetSize(params)) {
        return kOvslBadArgument;
    }
    if (!device->IsOpen()) {
        return kOvslDeviceFailed;
    }
    // Attaching is the first step with an effect and the last that can fail, so a refused Create
    // leaves the tables untouched. A second Create while attached to the same device ends here
    // with kOvslNoSlot.
    const int32_t attached = device->AttachEffectPool(this);
    if (attached != kOvslOk) {
        return attached;
    }
    m_device = device;
    m_params = params;
    const size_t slotCount = size_t(params.groups) * params.slots;
    const Layout l = LayOut(sizeof(OvslEffectPool), slotCount * sizeof(BankSlot), params.voices * sizeof(Voice),
                            records * sizeof(Record), records);
    // The tables are built behind the object in the same memory, so this must stand at the start
    // of a block of at least size bytes.
    uint8_t* block = reinterpret_cast<uint8_t*>(this);
    m_slots = {new (block + l.slots) BankSlot[slotCount], slotCount};
    m_voices = {new (block + l.voices) Voice[params.voices], params.voices};
    m_records = {new (block + l.records) Record[records], records};
    m_busy = {block + l.busy, records};
    std::fill(m_busy.begin(), m_busy.end(), uint8_t(0));
    m_random = OvslRandom();
    return kOvslOk;
}

void OvslEffectPool::Destroy()
{
    Hold hold(m_lock);
    // Voices end while m_device is still set, so that EndVoice can hand back their ducking. A
    // second Destroy finds empty tables and a null device and does nothing.
    for (Voice& v : m_voices) {
        EndVoice(v);
    }
    if (m_device != nullptr) {
        m_device->Detach(this);
    }
    m_device = nullptr;
    // The tables are trivially destructible; the block is the caller's.
    m_voices = {};
    m_records = {};
    m_slots = {};
    m_busy = {};
}

OvslEffectPool::BankSlot* OvslEffectPool::Slot(int group, int slot)
{
    // The empty test covers a pool not yet created or already destroyed: m_params keeps its counts
    // after Destroy, so the range tests alone would let an index through.
    if (group < 0 || uint32_t(group) >= m_params.groups || slot < 0 || uint32_t(slot) >= m_params.slots ||
        m_slots.empty()) {
        return nullptr;
    }
    // Slots are laid out group by group: with 4 slots a group, group 2 slot 1 is entry 9.
    return &m_slots[size_t(group) * m_params.slots + size_t(slot)];
}

void OvslEffectPool::StopSlotVoices(int group, int slot)
{
    for (Record& r : m_records) {
        if (r.active && r.request.group == group && r.request.slot == slot) {
            // Cancels a play that has not started. The record itself stays in use until StepVoices
            // finds it neither held nor sounding.
            r.playPending = r.volumeChanged = r.positionChanged = false;
        }
    }
    for (Voice& v : m_voices) {
        if (v.alive && v.group == group && v.slot == slot) {
            // A voice plays samples decoded at its start and keeps its own fade time, so it can
            // fade out after the bank has left the slot.
            FadeOutVoice(v, v.fadeOut);
        }
    }
}

int32_t OvslEffectPool::SetBank(int group, int slot, std::span<const uint8_t> header, std::span<const uint8_t> data)
{
    Hold hold(m_lock);
    BankSlot* s = Slot(group, slot);
    // Empty spans are refused before anything stops, so the old bank stays. An invalid header is
    // found only after the slot is cleared, and then leaves it empty.
    if (s == nullptr || header.empty() || data.empty()) {
        return kOvslBadArgument;
    }
    StopSlotVoices(group, slot);
    *s = BankSlot();
    if (!IsBankHeaderValid(header)) {
        return kOvslBadArgument;
    }
    // Only the spans are stored. The caller must keep the bytes alive until the slot is set again
    // or cleared, or the pool is destroyed.
    s->header = header;
    s->data = data;
    s->valid = true;
    return kOvslOk;
}

int32_t OvslEffectPool::GetBank(int group, int slot, std::span<const uint8_t>* header,
                                std::span<const uint8_t>* data) const
{
    Hold hold(m_lock);
    // The cast only lets a const method share Slot; nothing is written through it.
    OvslEffectPool* self = const_cast<OvslEffectPool*>(this);
    const BankSlot* s = self->Slot(group, slot);
    if (s == nullptr) {
        return kOvslBadArgument;
    }
    if (header != nullptr) {
        *header = s->header;
    }
    if (data != nullptr) {
        *data = s->data;
    }
    return kOvslOk;
}

int32_t OvslEffectPool::ClearBank(int group, int slot)
{
    Hold hold(m_lock);
    BankSlot* s = Slot(group, slot);
    if (s == nullptr) {
        return kOvslBadArgument;
    }
    StopSlotVoices(group, slot);
    *s = BankSlot();
    return kOvslOk;
}

int32_t OvslEffectPool::Queue(bool is3D, uint32_t flags, const OvslEffectRequest& request, uint32_t* handle)
{
    Hold hold(m_lock);
    if (m_device == nullptr) {
        return kOvslNotStarted;
    }
    // Indices below records2D serve flat sounds and the rest 3-D ones, so neither kind can use up
    // the other's records.
    const size_t first = is3D ? m_params.records2D : 0;
    const size_t end = is3D ? m_records.size() : m_params.records2D;
    for (size_t i = first; i < end; ++i) {
        Record& r = m_records[i];
        if (r.active) {
            continue;
        }
        r = Record();
        r.active = true;
        r.is3D = is3D;
        // Generation above, index below: generation 5 in record 3 gives 0x00050003. The index is
        // at most 239, so it never reaches the upper half.
        r.handle = NextGeneration() << 16 | uint32_t(i);
        r.flags = flags;
        r.request = request;
        // Bank, slot and sound number are not looked at until StartPlay, so kOvslOk means queued,
        // not that a sound will be heard.
        r.playPending = true;
        r.held = handle != nullptr; // without an out pointer nobody can release it
        if (handle != nullptr) {
            *handle = r.handle;
        }
        return kOvslOk;
    }
    return kOvslNoRecord;
}

int32_t OvslEffectPool::PlayEffect(uint32_t flags, const OvslEffectRequest& request, uint32_t* handle)
{
    return Queue(false, flags, request, handle);
}

int32_t OvslEffectPool::PlayEffect3D(uint32_t flags, const OvslEffectRequest& request, uint32_t* handle)
{
    return Queue(true, flags, request, handle);
}

OvslEffectPool::Record* OvslEffectPool::FindHeld(uint32_t handle)
{
    const size_t index = handle & 0xFFFFu;
    if (index >= m_records.size()) {
        return nullptr;
    }
    Record& r = m_records[index];
    // Comparing the whole handle rejects one from an earlier use of the same record. A released
    // handle fails too, even while its sound goes on.
    return r.active && r.held && r.handle == handle ? &r : nullptr;
}

const OvslEffectPool::Record* OvslEffectPool::FindRecord(uint32_t handle) const
{
    return const_cast<OvslEffectPool*>(this)->FindHeld(handle);
}

int32_t OvslEffectPool::StopEffect(uint32_t handle, uint32_t mode, uint32_t ms)
{
    Hold hold(m_lock);
    Record* r = FindHeld(handle);
    if (r == nullptr) {
        return kOvslBadHandle;
    }
    r->volumeChanged = r->positionChanged = false;
    // With the play cancelled, the stop finds no voice in TakeRequests and does nothing there.
    if (r->playPending) {
        r->playPending = false; // never started: nothing to fade
    }
    r->stopPending = true;
    r->stopMode = mode;
    r->stopTime = ms;
    return kOvslOk;
}

int32_t OvslEffectPool::SetEffectVolume(uint32_t handle, float volume)
{
    if (!(volume >= 0.0f && volume <= 1.0f)) {
        return kOvslBadArgument;
    }
    Hold hold(m_lock);
    Record* r = FindHeld(handle);
    if (r == nullptr) {
        return kOvslBadHandle;
    }
    // Stored in the request, so a play that is still pending starts at this volume.
    r->request.volume = volume;
    r->volumeChanged = true;
    return kOvslOk;
}

int32_t OvslEffectPool::SetEffect3D(uint32_t handle, const float position[4], float minDistance, float maxDistance,
                                    uint32_t flags)
{
    Hold hold(m_lock);
    Record* r = FindHeld(handle);
    if (r == nullptr || !r->is3D) {
        return kOvslBadHandle;
    }
    if ((flags & 1) && position != nullptr) {
        for (int i = 0; i < 4; ++i) {
            r->request.position[i] = position[i];
        }
    }
    // Both distance bits are needed: flags 0x4 alone leaves both distances as they were.
    if ((flags & 0xC) == 0xC) {
        r->request.minDistance = minDistance;
        r->request.maxDistance = maxDistance;
    }
    r->positionChanged = true;
    return kOvslOk;
}

int32_t OvslEffectPool::ReleaseEffect(uint32_t handle)
{
    Hold hold(m_lock);
    Record* r = FindHeld(handle);
    if (r == nullptr) {
        return kOvslBadHandle;
    }
    // Does not stop the sound. StepVoices frees the record once the last of its voices has ended.
    r->held = false;
    return kOvslOk;
}

int32_t OvslEffectPool::GetEffectStatus(uint32_t handle, int32_t* out) const
{
    if (out == nullptr) {
        return kOvslBadArgument;
    }
    Hold hold(m_lock);
    const Record* r = FindRecord(handle);
    if (r == nullptr) {
        return kOvslBadHandle;
    }
    // A queued play is reported before the voices are looked at, since it has none yet. Afterwards
    // any living voice of the record counts as sounding, also one in its delay or fading out.
    if (r->playPending) {
        *out = kEffectPending;
        return kOvslOk;
    }
    const int index = int(handle & 0xFFFFu);
    *out = kEffectSilent;
    for (const Voice& v : m_voices) {
        if (v.alive && v.record == index) {
            *out = kEffectSounding;
        }
    }
    return kOvslOk;
}

void OvslEffectPool::FadeOutVoice(Voice& v, uint32_t ms)
{
    if (!v.alive) {
        return;
    }
    if (ms == 0) {
        EndVoice(v);
        return;
    }
    // Starts at the current level, so a stop during a fade-in falls from there without a jump. A
    // voice still in its delay goes to Fading as well, and StepVoices ends it once its source
    // reports that it is not playing.
    v.fade.Begin(v.fade.current, 0.0f, ms);
    v.state = VoiceState::Fading;
}

void OvslEffectPool::EndVoice(Voice& v)
{
    // Also cleans up a voice that SetUpVoice left half built, hence the tests for 0. The source
    // goes before the buffer it plays from.
    if (v.source != 0) {
        host::audio::DeleteSource(v.source);
    }
    if (v.buffer != 0) {
        host::audio::DeleteBuffer(v.buffer);
    }
    // Returns the one count that StartPlay added. The reset below clears the flag, so ending a
    // voice twice cannot return it twice.
    if (v.alive && v.ducking && m_device != nullptr) {
        m_device->AddDuckingDelta(-1);
    }
    v = Voice();
}

void OvslEffectPool::TakeRequests(uint32_t now)
{
    Hold hold(m_lock);
    for (size_t i = 0; i < m_records.size(); ++i) {
        Record& r = m_records[i];
        if (!r.active) {
            continue;
        }
        // A pending play needs no separate volume or position step, because StartPlay reads the
        // latest request values.
        if (r.playPending) {
            r.playPending = false;
            // A polite refusal (0) or an error leaves started false, so StepVoices can free the
            // record if nobody holds it.
            if (StartPlay(int(i), now) > 0) {
                r.started = true;
            }
        } else if (r.volumeChanged || r.positionChanged) {
            for (Voice& v : m_voices) {
                if (v.alive && v.record == int(i)) {
                    if (r.positionChanged && r.is3D) {
                        for (int k = 0; k < 3; ++k) {
                            v.position[k] = r.request.position[k];
                        }
                        v.maxDistance = r.request.maxDistance;
                        OvslListenerParams listener;
                        m_device->GetListener(&listener);
                        host::audio::Set3D(v.source, v.position, r.request.minDistance, r.request.maxDistance,
                                           listener.rolloffFactor);
                    }
                    ApplyVolume(v, r);
                }
            }
        }
        if (r.stopPending) {
            for (Voice& v : m_voices) {
                if (v.alive && v.record == int(i)) {
                    // At-once wins over a given time, and with neither bit the voice uses the
                    // fade-out drawn from its bank sound.
                    FadeOutVoice(v, (r.stopMode & kStopAtOnce)     ? 0
                                    : (r.stopMode & kStopOverTime) ? r.stopTime
                                                                   : v.fadeOut);
                }
            }
        }
        r.stopPending = r.volumeChanged = r.positionChanged = false;
    }
}

int OvslEffectPool::StartPlay(int recordIndex, uint32_t now)
{
    Record& r = m_records[size_t(recordIndex)];
    BankSlot* slot = Slot(r.request.group, r.request.slot);
    BankSound sound;
    // The first check of the request's group, slot and sound number, which Queue took as they
    // came.
    if (slot == nullptr || !slot->valid || !ReadBankSound(slot->header, r.request.sound, sound)) {
        return kOvslBadArgument;
    }
    const bool polite = (sound.flags & kSoundFlagPolite) != 0;
    // Instance limit: newest first; at the limit a polite sound gives way, another ends the older copies.
    if (sound.instanceLimit > 0 || (sound.exclusionClass != 0 && sound.classLimit > 0)) {
        std::vector<Voice*> order;
        for (Voice& v : m_voices) {
            if (v.alive && v.group == r.request.group && v.slot == r.request.slot) {
                order.push_back(&v);
            }
        }
        // The layers of one play share a serial and a higher serial is newer, so the walk below
        // goes from the newest play to the oldest.
        std::sort(order.begin(), order.end(), [](const Voice* a, const Voice* b) { return a->serial > b->serial; });
        // Pass 0 counts plays of the same sound against the instance limit, pass 1 plays of the
        // same exclusion class against the class limit. Both look only at voices from the same
        // bank slot.
        for (int pass = 0; pass < 2; ++pass) {
            const int limit = pass == 0 ? sound.instanceLimit : sound.classLimit;
            if (limit <= 0 || (pass == 1 && sound.exclusionClass == 0)) {
                continue;
            }
            int count = 0;
            std::vector<int> seenRecords;
            for (Voice* v : order) {
                const bool same = pass == 0 ? v->sound == r.request.sound : v->exclusionClass == sound.exclusionClass;
                if (!same) { // a copy fading out still sounds, and counts
                    continue;
                }
                if (std::find(seenRecords.begin(), seenRecords.end(), v->record) != seenRecords.end()) {
                    continue; // layers of one play count once
                }
                seenRecords.push_back(v->record);
                // Counting stops at the play that fills the limit. With a limit of 2 and serials 9
                // and 7 sounding, 7 is reached at count 2 and fades with everything older, which
                // leaves 9 and the new play.
                if (++count >= limit) {
                    if (polite) {
                        return 0;
                    }
                    for (Voice& older : m_voices) {
                        const bool olderSame =
                            pass == 0 ? older.sound == r.request.sound : older.exclusionClass == sound.exclusionClass;
                        if (older.alive && olderSame && older.group == v->group && older.slot == v->slot &&
                            older.serial <= v->serial) {
                            FadeOutVoice(older, older.fadeOut);
                        }
                    }
                    break;
                }
            }
        }
    }
    // Voices store this sum, so the stealing below compares priorities with each bank's bias
    // included.
    const int priority = sound.priority + GetBankPriorityBias(slot->header);
    // Layers.
    std::vector<int> layers;
    if (sound.flags & kSoundFlagRandomChoice) {
        if (sound.choiceCount > 0) {
            const int choice = m_random.Between(0, sound.choiceCount - 1);
            for (int i = 0; i < sound.layerCount; ++i) {
                BankLayer l;
                // Every layer that carries the drawn choice plays, so one choice can be a chord of
                // several layers.
                if (ReadBankLayer(slot->header, r.request.sound, i, l) && l.choiceId == choice) {
                    layers.push_back(i);
                }
            }
        } else if (sound.layerCount > 0) {
            // A random sound that declares no choices plays its first layer.
            layers.push_back(0);
        }
    } else {
        for (int i = 0; i < sound.layerCount; ++i) {
            layers.push_back(i);
        }
    }
    // Reached when the sound has no layers, or when none carries the drawn choice.
    if (layers.empty()) {
        return kOvslDeviceFailed;
    }
    // Voices: steal the oldest plays whose priority (plus one for a polite sound) does not exceed ours.
    auto freeCount = [this] {
        int n = 0;
        for (const Voice& v : m_voices) {
            n += v.alive ? 0 : 1;
        }
        return n;
    };
    // Each round ends one whole play or gives up, so the loop finishes.
    while (freeCount() < int(layers.size())) {
        Voice* victim = nullptr;
        for (Voice& v : m_voices) {
            // At equal priority 50 a normal sound passes with 50 <= 50 and steals, while a polite
            // one fails with 51 <= 50.
            if (v.alive && v.priority + (polite ? 1 : 0) <= priority &&
                (victim == nullptr || v.serial < victim->serial)) {
                victim = &v;
            }
        }
        if (victim == nullptr) {
            return kOvslDeviceFailed;
        }
        // The whole play gives way, every layer of it, not one voice out of its chord.
        const uint32_t play = victim->serial;
        for (Voice& v : m_voices) {
            if (v.alive && v.serial == play) {
                EndVoice(v);
            }
        }
    }
    const uint32_t serial = ++m_serial;
    std::vector<Voice*> taken;
    for (int layerIndex : layers) {
        BankLayer layer;
        Voice* v = nullptr;
        for (Voice& candidate : m_voices) {
            if (!candidate.alive) {
                v = &candidate;
                break;
            }
        }
        // SetUpVoice marks the voice alive, so the search for the next layer moves on to another
        // one.
        if (v == nullptr || !ReadBankLayer(slot->header, r.request.sound, layerIndex, layer) ||
            !SetUpVoice(*v, sound, layer, slot->data, r, now)) {
            if (v != nullptr) {
                EndVoice(*v);
            }
            // One bad layer undoes the whole play, so a sound is never heard with part of its
            // layers.
            for (Voice* t : taken) {
                EndVoice(*t);
            }
            return kOvslDeviceFailed;
        }
        // These fields are written after SetUpVoice because it resets the voice first.
        v->record = recordIndex;
        v->group = r.request.group;
        v->slot = r.request.slot;
        v->sound = r.request.sound;
        v->priority = priority;
        v->exclusionClass = sound.exclusionClass;
        v->polite = polite;
        v->serial = serial;
        taken.push_back(v);
    }
    if ((r.flags & kEffectDucking) != 0) {
        // Only the first voice carries the flag: a sound of three layers ducks by 1, not 3, and
        // the count is returned when that voice ends.
        taken.front()->ducking = true;
        m_device->AddDuckingDelta(1);
    }
    return int(taken.size());
}

// Fills a voice but does not start it. On false the voice may already own a buffer or source, and
// the caller must pass it to EndVoice.
bool OvslEffectPool::SetUpVoice(Voice& v, const BankSound& sound, const BankLayer& layer, std::span<const uint8_t> data,
                                const Record& r, uint32_t now)
{
    const bool loop = (layer.flags & kLayerFlagLoop) != 0;
    if (loop && layer.adpcm && layer.loopStart != 0) {
        return false; // ADPCM blocks cannot restart mid-block
    }
    // The samples must lie inside the data before anything is sized from the frame count: a
    // crafted count must not make a buffer of gigabytes.
    const size_t bytes = GetBankLayerDataSize(layer);
    if (bytes == 0 || layer.dataOffset > data.size() || data.size() - layer.dataOffset < bytes) {
        return false;
    }
    std::vector<int16_t> pcm(size_t(layer.frames) * size_t(layer.channels));
    if (!DecodeBankLayer(layer, data, pcm.data())) {
        return false;
    }
    v = Voice();
    v.alive = true;
    v.is3D = r.is3D;
    v.buffer =
        host::audio::CreateBuffer(pcm.data(), layer.frames, layer.channels, layer.rate, loop ? layer.loopStart : 0);
    v.source = host::audio::CreateSource();
    if (v.buffer == 0 || v.source == 0) {
        return false;
    }
    host::audio::SetSourceBuffer(v.source, v.buffer, loop);
    // Adds a random part to a base time: 200 with an add of 50 is 200 plus a draw from Between(0,
    // 50). An add of 0 draws nothing from the generator.
    auto withAdd = [this](uint32_t base, uint32_t add) {
        return add != 0 ? base + uint32_t(m_random.Between(0, int(add))) : base;
    };
    v.autoStop = withAdd(sound.autoStop, sound.autoStopAdd);
    v.fadeIn = withAdd(sound.fadeIn, sound.fadeInAdd);
    v.fadeOut = withAdd(sound.fadeOut, sound.fadeOutAdd);
    v.delay = withAdd(layer.delay, layer.delayAdd);
    v.panOffset = OvslBankPan(layer.pan);
    // Volume and pitch variation, one draw for both with flag bit 4.
    int32_t base = layer.volume;
    double factor = layer.pitchFactor;
    const float V = layer.volumeVariation, P = layer.pitchVariation;
    if (layer.flags & kLayerFlagSharedRandom) {
        if (V > 1.0f || P > 0.0f) {
            const float w = m_random.Unit();
            if (V > 1.0f) {
                // Turns a linear gain into hundredths of a decibel: V = 2 with w = 1 adds 2000 *
                // log10(2), about 602.
                base += int32_t(2000.0 * std::log10(1.0 + (V - 1.0) * w));
            }
            if (P > 0.0f) {
                // The pitch variation counts in octaves: P = 1 with w = 0.5 multiplies the factor
                // by about 1.414, so 4096 becomes about 5792.
                factor *= std::exp2(double(w) * P);
            }
        }
    } else {
        if (V > 1.0f) {
            base += int32_t(2000.0 * std::log10(1.0 + double(m_random.Unit()) * (V - 1.0)));
        }
        if (P > 0.0f) {
            factor *= std::exp2(double(m_random.Unit()) * P);
        }
    }
    // Capped at 0, so variation can lift a quiet layer up to full level but not beyond it.
    v.baseVolume = base > 0 ? 0 : base;
    // Both factors count in 4096ths, 4096 meaning unchanged. A layer factor of 8192 with a request
    // factor of 4096 gives a ratio of 2.0.
    v.pitchRatio = float(uint32_t(factor) / 4096.0 * OvslPitchFactor(r.request.pitch) / 4096.0);
    host::audio::SetPitch(v.source, v.pitchRatio);
    if (r.is3D) {
        OvslListenerParams listener;
        m_device->GetListener(&listener);
        float nearD = r.request.minDistance, farD = r.request.maxDistance;
        // Distances from the bank are divided by the listener's distance factor, so 10 becomes 5
        // at a factor of 2; the request's own are taken as given. SetListener keeps the factor at
        // FLT_MIN or above, which rules out a division by zero.
        if ((r.flags & kEffectOwnDistances) == 0) {
            nearD = sound.minDistance / listener.distanceFactor;
            farD = sound.maxDistance / listener.distanceFactor;
        }
        for (int k = 0; k < 3; ++k) {
            v.position[k] = r.request.position[k];
        }
        // Kept for ApplyVolume, which mutes the voice beyond this distance.
        v.maxDistance = farD;
        host::audio::Set3D(v.source, v.position, nearD, farD, listener.rolloffFactor);
    } else {
        float left = 1.0f, right = 1.0f;
        OvslPanGains(r.request.pan + v.panOffset, &left, &right); // clamped to [-1, 1] there
        host::audio::SetChannelGains(v.source, left, right);
    }
    if (v.fadeIn != 0) {
        v.fade.Begin(0.0f, 1.0f, v.fadeIn);
    } else {
        v.fade.Set(1.0f);
    }
    v.state = VoiceState::Ready;
    v.enteredAt = now;
    // The gain is set before StepVoices first plays the source, so a fade-in does not open with a
    // burst at full level.
    ApplyVolume(v, r);
    return true;
}

void OvslEffectPool::ApplyVolume(Voice& v, const Record& r)
{
    // Fade and request volume multiply as linear gains, then the layer's volume is added in
    // hundredths of a decibel. A product of 0.5 is about -602; with a base of -600 that makes
    // -1202, a gain of about 0.25.
    float gain = OvslVolumeToGain(OvslGainToVolume(v.fade.current * r.request.volume) + v.baseVolume);
    if (v.is3D && m_device != nullptr) {
        OvslListenerParams listener;
        m_device->GetListener(&listener);
        const float dx = v.position[0] - listener.position[0], dy = v.position[1] - listener.position[1],
                    dz = v.position[2] - listener.position[2];
        if (std::sqrt(dx * dx + dy * dy + dz * dz) > v.maxDistance) {
            // Only the gain drops. The voice keeps running and is heard again once the listener
            // comes back into range.
            gain = 0.0f; // muted beyond the far distance
        }
    }
    host::audio::SetGain(v.source, gain);
}

void OvslEffectPool::StepVoices(uint32_t now)
{
    Hold hold(m_lock);
    for (Voice& v : m_voices) {
        if (!v.alive) {
            continue;
        }
        // Every living voice has a valid record index: StartPlay sets it, and a record is not
        // freed while one of its voices lives.
        const Record& r = m_records[size_t(v.record)];
        const bool faded = v.fade.Step(now);
        switch (v.state) {
        case VoiceState::Ready:
            v.startedAt = now; // the automatic stop counts from here, a delay included
            // Unsigned subtraction stays right when the clock wraps: entered at 0xFFFFFFF0 and now
            // 0x10 gives 32.
            if (v.delay != 0 && now - v.enteredAt < v.delay) {
                v.state = VoiceState::Delayed;
                break;
            }
            host::audio::Play(v.source);
            v.state = VoiceState::Playing;
            break;
        case VoiceState::Delayed:
            if (now - v.enteredAt >= v.delay) {
                host::audio::Play(v.source);
                v.state = VoiceState::Playing;
            }
            break;
        case VoiceState::Playing:
            if (!host::audio::IsPlaying(v.source)) {
                EndVoice(v);
                continue;
            }
            // An autoStop of 0 means none. The fade moves the voice out of Playing, so this
            // triggers once.
            if (v.autoStop != 0 && now - v.startedAt >= v.autoStop) {
                FadeOutVoice(v, v.fadeOut);
            }
            break;
        case VoiceState::Stopping:
        case VoiceState::Fading:
            if (!v.fade.IsRunning() && v.fade.current < kSilentGain) {
                EndVoice(v);
                continue;
            }
            if (!host::audio::IsPlaying(v.source)) {
                EndVoice(v);
                continue;
            }
            break;
        case VoiceState::Stopped:
            break;
        }
        // The listener may have moved, so a 3-D voice is re-checked against its far distance too.
        if (v.alive && (faded || v.is3D)) {
            ApplyVolume(v, r);
        }
    }
    // Records no voice sounds for and nobody holds go back to their free lists.
    std::fill(m_busy.begin(), m_busy.end(), uint8_t(0));
    for (const Voice& v : m_voices) {
        if (v.alive && v.record >= 0 && size_t(v.record) < m_busy.size()) {
            m_busy[size_t(v.record)] = 1;
        }
    }
    for (size_t i = 0; i < m_records.size(); ++i) {
        Record& r = m_records[i];
        // A play queued by another thread between TakeRequests and this step has no voice yet;
        // without this test an unheld one would be freed before it started.
        if (!r.active || r.playPending) {
            continue;
        }
        if (r.started && m_busy[i] == 0) {
            r.started = false;
        }
        // A held record stays after its sound has ended, so that its handle still answers as
        // silent. It takes up a record until ReleaseEffect.
        if (!r.held && !r.started) {
            r = Record();
        }
    }
}

// Counts voices, not plays: a sound with three layers counts 3, and delayed or fading voices are
// included.
int OvslEffectPool::GetActiveVoiceCount() const
{
    Hold hold(m_lock);
    int n = 0;
    for (const Voice& v : m_voices) {
        n += v.alive ? 1 : 0;
    }
    return n;
}
