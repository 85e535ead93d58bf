/*
 * Plays the battle's sounds through a fixed pool of objects, each of which needs a voice to be
 * heard. A request takes a free object, marks it pending and tries a voice at once;
 * UpdateBattleSounds then steps what plays, retries what is pending and releases the voices of
 * stopped objects. A stopped object is cleared at once but can stay in the voice table until that
 * release. Objects are reused, so a unit keeps a ticket rather than a pointer and looks its loop
 * up again on each update.
 */
#include "battle/sim/battle_sound.h"

#include <cstdlib>

#include "battle/sim/battle_state.h"
#include "battle/sim/map/battle_map_view.h"
#include "battle/sim/map/screen_place.h"
#include "battle/sim/unit_formation.h"
#include "host/clock.h"
#include "sound/sound_front.h"
#include "world/random.h"

namespace {

constexpr int32_t kLoopCrowdRadius = 256000; // 250 units
constexpr int kLoopCrowdLimit = 2;
constexpr int kStopFadeMs = 1000;
constexpr int32_t kOnScreenMargin = 64;

bool Unattended()
{
    const BattleState* s = GetBattleState();
    return s != nullptr && s->unattendedNow != 0;
}

// The slot of an id in the throttle table, -1 when it is not throttled.
int ThrottleIndex(int id)
{
    // The ranges are packed end to end into 8 + 3 + 19 + 11 = 41 places: id 140 gives 8 + 3 + 140
    // - 132 = 19. Widening a range needs room in lastSlot.
    static constexpr int kRanges[][2] = {{112, 119}, {128, 130}, {132, 150}, {157, 167}};
    int base = 0;
    for (const auto& r : kRanges) {
        if (id >= r[0] && id <= r[1]) {
            return base + id - r[0];
        }
        base += r[1] - r[0] + 1;
    }
    return -1;
}

// Lengths with the halving trick: components halved until each is below 32767.
int64_t Distance(BattlePoint a, BattlePoint b)
{
    int64_t dx = std::llabs(int64_t(a.x) - b.x);
    int64_t dy = std::llabs(int64_t(a.y) - b.y);
    int shift = 0;
    // Both parts shrink together, and below 32767 the sum of their squares fits an int. For 256000
    // and 0 it halves three times to 32000, and 32000 << 3 gives 256000 again; bits shifted out
    // make other results approximate.
    while (dx >= 32767 || dy >= 32767) {
        dx >>= 1;
        dy >>= 1;
        ++shift;
    }
    return int64_t(IntSqrt(int(dx * dx + dy * dy))) << shift;
}

float Coord(int32_t v)
{
    return float(v >> 10);
}

bool Throttled(CBtlSoundManager* m, int id)
{
    const int t = ThrottleIndex(id);
    if (t < 0) {
        return false;
    }
    // Time is cut into fixed slots and an id passes once in each. Passing records the slot, so the
    // callers ask this last, after the unattended check.
    const int32_t slot = int32_t(host::TimeGetTime() / kBattleSoundSlotMs);
    if (m->lastSlot[t] == slot) {
        return true;
    }
    m->lastSlot[t] = slot;
    return false;
}

CBtlSEObject* TakeObject(CBtlSoundManager* m)
{
    for (CBtlSEObject& o : m->objects) {
        if (o.IsFree()) {
            // A sound stopped since the last frame may still hold its voice: let it go first.
            for (CBtlSEObject*& v : m->voices) {
                if (v == &o) {
                    v = nullptr;
                }
            }
            // A new serial makes tickets from the object's earlier use fail.
            ++o.serial;
            return &o;
        }
    }
    return nullptr;
}

int FirstFreeVoice(const CBtlSoundManager* m)
{
    for (int i = 0; i < kBattleSoundVoices; ++i) {
        if (m->voices[i] == nullptr) {
            return i;
        }
    }
    return -1;
}

// Only the first free voice is tried: a failure leaves the object pending for the next frame.
void TryStart(CBtlSoundManager* m, CBtlSEObject* o)
{
    const int v = FirstFreeVoice(m);
    if (v >= 0 && o->StartOnVoice(v)) {
        m->voices[v] = o;
    }
}

void StepObject(CBtlSEObject* o, int ms)
{
    // A loop's restart does not reset this, so it counts from the first start; UpdateUnitSoundLoop
    // times its change of sound by it.
    o->elapsed += ms;
    const bool plays = IsSoundChannelPlaying(o->channel);
    // Silence ends a one-shot only after the channel was once seen playing, so a start not yet
    // reported is not taken for the end.
    if ((o->flags & kBtlSeSeen) == 0 && plays) {
        o->flags |= kBtlSeSeen;
    } else if (!plays) {
        // Loops carry the one-shot flag too, so this test must come first or they would end after
        // one pass. Once StopBattleSounds takes the looping flag away, the one-shot branch ends
        // them.
        if ((o->flags & kBtlSeLooping) != 0) {
            StopSoundChannel(o->channel, 0);
            if (!PlayPositionalSound(o->channel, o->id, Coord(o->position.x), 0.0f, Coord(o->position.y))) {
                o->Stop();
                return;
            }
        } else if ((o->flags & kBtlSeSeen) != 0) {
            o->flags &= ~kBtlSeSeen;
            if ((o->flags & kBtlSeOneShot) != 0) {
                o->Stop();
                return;
            }
        }
    }
    // A sound without a place starts at the origin and is kept at the listener from here on.
    if ((o->flags & kBtlSePositional) == 0) {
        float x = 0;
        float y = 0;
        float z = 0;
        if (GetSoundListenerPosition(&x, &y, &z)) {
            SetSoundChannelPosition(o->channel, x, y, z);
        }
    }
}

} // namespace

// The serial is left alone: resetting it could make an old ticket match a new sound.
void CBtlSEObject::Clear()
{
    id = -1;
    channel = -1;
    position = {};
    flags = 0;
    elapsed = 0;
}

bool CBtlSEObject::StartOnVoice(int voice)
{
    const int ch = voice + kBattleSoundFirstChannel;
    if (!PlayPositionalSound(ch, id, Coord(position.x), 0.0f, Coord(position.y))) {
        return false;
    }
    channel = ch;
    flags = (flags | kBtlSePlaying) & ~kBtlSePending;
    return true;
}

void CBtlSEObject::Stop()
{
    if (channel >= 0 && IsSoundChannelPlaying(channel)) {
        StopSoundChannel(channel, kStopFadeMs);
    }
    Clear();
}

int PlayBattleSoundById(int id)
{
    // Goes past the pool and the throttle, so StopBattleSounds does not reach it.
    return Unattended() ? kNoSoundChannel : PlaySoundById(id);
}

CBtlSEObject* PlayBattleSound(CBtlSoundManager* m, int id)
{
    if (m == nullptr || Unattended() || Throttled(m, id)) {
        return nullptr;
    }
    CBtlSEObject* o = TakeObject(m);
    if (o == nullptr) {
        return nullptr;
    }
    o->Clear();
    o->id = id;
    o->flags = kBtlSePending | kBtlSeOneShot;
    TryStart(m, o);
    return o;
}

CBtlSEObject* PlayBattleSoundAt(CBtlSoundManager* m, int id, BattlePoint at, int loop)
{
    if (m == nullptr || Unattended() || Throttled(m, id)) {
        return nullptr;
    }
    // Two playing loops of one id within 250 units are enough; a third is refused. Pending loops
    // hold no voice and do not count.
    if (loop != 0) {
        int near = 0;
        for (const CBtlSEObject* v : m->voices) {
            if (v != nullptr && v->id == id && (v->flags & kBtlSePlaying) != 0 &&
                Distance(v->position, at) < kLoopCrowdRadius) {
                ++near;
            }
        }
        if (near >= kLoopCrowdLimit) {
            return nullptr;
        }
    }
    CBtlSEObject* o = TakeObject(m);
    if (o == nullptr) {
        return nullptr;
    }
    o->Clear();
    o->id = id;
    o->position = at;
    o->flags = kBtlSePending | kBtlSePositional | kBtlSeOneShot | (loop != 0 ? uint32_t(kBtlSeLooping) : 0u);
    TryStart(m, o);
    return o;
}

void SetBattleSoundPosition(CBtlSEObject* o, BattlePoint at)
{
    // A pending sound is not moved; it will start at the place it was asked for.
    if (o == nullptr || (o->flags & (kBtlSePlaying | kBtlSePositional)) != (kBtlSePlaying | kBtlSePositional)) {
        return;
    }
    o->position = at;
    SetSoundChannelPosition(o->channel, Coord(at.x), 0.0f, Coord(at.y));
}

void UpdateBattleSounds(CBtlSoundManager* m, int ms)
{
    if (m == nullptr) {
        return;
    }
    for (CBtlSEObject* v : m->voices) {
        if (v != nullptr && (v->flags & kBtlSePlaying) != 0) {
            StepObject(v, ms);
        }
    }
    for (CBtlSEObject& o : m->objects) {
        if ((o.flags & (kBtlSePending | kBtlSePlaying)) == kBtlSePending) {
            TryStart(m, &o);
        }
    }
    // Runs last, so a voice whose sound ended in this update is free for pending sounds in the
    // next one.
    for (CBtlSEObject*& v : m->voices) {
        if (v != nullptr && (v->flags & kBtlSePlaying) == 0) {
            v = nullptr;
        }
    }
}

void StopBattleSounds(CBtlSoundManager* m)
{
    if (m == nullptr) {
        return;
    }
    for (CBtlSEObject& o : m->objects) {
        if (o.IsFree()) {
            continue;
        }
        // A playing loop runs to the end of its current pass instead of fading, which needs
        // UpdateBattleSounds to go on being called. Pending sounds are simply cleared.
        if ((o.flags & (kBtlSePlaying | kBtlSeLooping)) == (kBtlSePlaying | kBtlSeLooping)) {
            o.flags &= ~kBtlSeLooping;
        } else {
            o.Stop();
        }
    }
}

namespace {

constexpr uint32_t kTicketIndexBits = 7; // 80 objects
static_assert(kBattleSoundObjects < (1 << kTicketIndexBits));

} // namespace

uint32_t GetBattleSoundTicket(const CBtlSoundManager* m, const CBtlSEObject* o)
{
    if (m == nullptr || o == nullptr || o < m->objects || o >= m->objects + kBattleSoundObjects) {
        return 0;
    }
    // Index + 1 in the low 7 bits keeps 0 for no sound: object 4 with serial 3 gives 3 * 128 + 5 =
    // 389.
    return (o->serial << kTicketIndexBits) | uint32_t(o - m->objects + 1);
}

CBtlSEObject* FindBattleSoundByTicket(CBtlSoundManager* m, uint32_t ticket)
{
    const uint32_t index = ticket & ((1u << kTicketIndexBits) - 1);
    if (m == nullptr || index == 0 || index > uint32_t(kBattleSoundObjects)) {
        return nullptr;
    }
    CBtlSEObject* o = &m->objects[index - 1];
    // Ticket 389 leads to object 4; once that is taken again its serial is 4 and its ticket 517,
    // so the old one finds nothing.
    return !o->IsFree() && GetBattleSoundTicket(m, o) == ticket ? o : nullptr;
}

CBtlSoundManager* GetBattleSoundManager()
{
    static CBtlSoundManager manager;
    return &manager;
}

namespace {

BattlePoint UnitSoundPoint(const CUnitFormation& unit)
{
    const CUnitSoldier* leader = unit.GetLeaderSoldier();
    return leader != nullptr ? leader->previousPosition : unit.position;
}

bool IsNearTheView(BattlePoint at)
{
    const BattleMapView& view = GetBattleMapView();
    const FieldPoint p = BattlePosToScreen(at).point;
    return p.x >= -kOnScreenMargin && p.y >= -kOnScreenMargin && p.x <= view.viewWidth + kOnScreenMargin &&
           p.y <= view.viewHeight + kOnScreenMargin;
}

constexpr int32_t kFightLoopMs = 3000;
constexpr int32_t kOffScreenStopMs = 1000;

bool IsFightLoop(int id)
{
    return id >= kSoundFightMelee && id < kSoundFightMelee + 6;
}

} // namespace

CBtlSEObject* PlayUnitSound(const CUnitFormation& unit, int id, int onlyOnScreen)
{
    const BattlePoint at = UnitSoundPoint(unit);
    if (onlyOnScreen != 0 && !IsNearTheView(at)) {
        return nullptr;
    }
    return PlayBattleSoundAt(GetBattleSoundManager(), id, at, 0);
}

void UpdateUnitSoundLoop(CUnitFormation& u, int frameMs)
{
    CBtlSoundManager* m = GetBattleSoundManager();
    CBtlSEObject* playing = FindBattleSoundByTicket(m, u.soundTicket);
    auto stop = [&] {
        if (playing != nullptr) {
            playing->Stop();
        }
        u.soundTicket = 0;
    };
    if (Unattended() || !u.IsActive()) {
        return stop();
    }
    const BattlePoint at = UnitSoundPoint(u);
    if (IsNearTheView(at)) {
        u.soundOffScreenMs = 0;
    } else {
        u.soundOffScreenMs += frameMs > 0 ? frameMs : 0;
        // The count stays above the limit, so no loop starts again until the unit is back near the
        // view. With 16 ms frames the stop comes at 63 * 16 = 1008 ms.
        if (u.soundOffScreenMs > kOffScreenStopMs) {
            return stop();
        }
    }
    const bool shown = IsUnitShownToPlayer(u.slot);
    const int now = playing != nullptr ? playing->id : -1;
    int wanted = -1;
    if (shown && (u.flags & kUnitMoving) != 0) {
        wanted = u.unitType == 1 ? kSoundMarchHorse : kSoundMarchFoot;
    } else if (shown && u.GetFoughtObject() != nullptr) {
        const int base = u.unitType == 2 && (u.flags & kUnitShooting) != 0 ? kSoundFightShooting : kSoundFightMelee;
        // The six fight ids form two groups of three, told apart by the division; a change between
        // shooting and melee fails this test and gets a fresh pick. Within a group the sounds
        // rotate: from base + 2 the next is base + (2 + 1) % 3 = base.
        if (IsFightLoop(now) && (now - kSoundFightMelee) / 3 == (base - kSoundFightMelee) / 3) {
            // The loop goes on; after 3 s the next of its three sounds takes over.
            wanted = playing->elapsed < kFightLoopMs ? now : base + (now - base + 1) % 3;
        } else {
            // Drawn only when no loop of this group plays; otherwise the clock in the seed could
            // change the sound on every frame.
            wanted = base + SeededRandom(2, u.slot, u.engagementTime, int(host::TimeGetTime()), 0);
        }
    }
    if (wanted == now) {
        if (playing != nullptr) {
            SetBattleSoundPosition(playing, at);
        }
        return;
    }
    stop();
    if (wanted >= 0) {
        // A refused loop gives ticket 0, so the next update tries again.
        u.soundTicket = GetBattleSoundTicket(m, PlayBattleSoundAt(m, wanted, at, 1));
    }
}
