// The portrait layer of an event scene: queued steps per slot, eased by the square of the progress.
#include "event/event_portrait_layer.h"

#include <algorithm>
#include <cstdio>

#include "blit/surface.h"
#include "ovgl/system.h"
#include "platform/err_log_file.h"
#include "ui/draw/draw_utils.h"
#include "ui/image/face_cache.h"
#include "ui/sprite/sprite_manager.h"
#include "ui/view/view_objects.h"
#include "world/person.h"

namespace {

constexpr int kFaceW = 360, kFaceH = 512;
// Pixels to the side of the slot's place where an entering portrait starts, or past the last pose
// where a leaving one ends.
constexpr int kSlideDistance = 480;
// The farthest a shake gets from the centre, in pixels; Update reaches it in the middle of the
// eased progress.
constexpr int kShakeReach = 32;
constexpr int kDefaultMs = 400;

// clang-format off
// Offsets from the centre x of the speaking and listening poses, by layout (0: any other layout).
constexpr int kSpeakingX[6][kPortraitSlots] = {
    {0, 0, 0}, {0, 0, 0}, {0, -180, 180}, {0, -300, 300}, {0, 0, 0}, {0, -180, 180}};
// In layout 2 slot 1 listens at -300 and speaks at -180, so its portrait comes 120 pixels inwards
// to speak. Slot 0 is at the centre in every row.
constexpr int kListeningX[6][kPortraitSlots] = {
    {0, 0, 0}, {0, -300, 300}, {0, -300, 300}, {0, -300, 300}, {0, -180, 180}, {0, -180, 180}};
// clang-format on

void SetPriority(CQorvuSprite& sprite, uint32_t priority)
{
    if (sprite.m_priority == priority) {
        return;
    }
    sprite.m_priority = priority;
    // The manager has to move the sprite to its new place in the order; a sprite that has no
    // manager just keeps the number.
    if (CQorvuSpriteManager* manager = sprite.GetManager()) {
        manager->RepositionSprite(&sprite);
    }
}

int Lerp(int a, int b, float p)
{
    // The cast cuts towards zero: from 0 to 255 at p 0.25 gives 63.
    return a + int(float(b - a) * p);
}

// A large face copied into a surface of the slot's own: the face cache may reuse its sheet.
CQorvuSurface* LoadLargeFace(ovgl::IMemoryAllocator* allocator, int person)
{
    // Null comes back for an unknown person, a failed face lookup or a failed allocation.
    // Otherwise the caller owns the surface, and Clear deletes it.
    const CPerson* p = GetPerson(person);
    CQorvuSurface* sheet = nullptr;
    int32_t sheetNumber = 0;
    FaceRect place;
    if (p == nullptr || GetFaceImage(p->GetFaceId(), 0, GetFaceCache(), &sheet, &sheetNumber, &place) != kImageOk ||
        sheet == nullptr) {
        return nullptr;
    }
    CQorvuSurface* face = NewSurface(allocator);
    if (face == nullptr || !face->AllocDibPlanes(kFaceW, kFaceH, false, nullptr)) {
        DeleteSurface(face);
        return nullptr;
    }
    // FaceRect holds edges while Rect takes a position and a size, so left 360 and right 720
    // become a width of 360.
    const Rect source{place.left, place.top, place.right - place.left, place.bottom - place.top};
    BlitRectAlpha(Rect{0, 0, kFaceW, kFaceH}, source, face, sheet, 255, BlitFilter::None, BlitOp::Copy);
    return face;
}

} // namespace

// Starts from the plain pixels each time, so a level is absolute and can also go down again. Grey
// comes first, so with both levels set the sepia works on the greyed picture. If the sizes differ,
// shown is left untouched.
void TintPortraitFace(const CQorvuSurface& plain, CQorvuSurface& shown, int grey, int sepia)
{
    if (plain.Width() != shown.Width() || plain.Height() != shown.Height() ||
        !CopyPixelBlock(Size{plain.Width(), plain.Height()}, shown.Pixels(), Size{shown.Pitch(), shown.Height()},
                        plain.Pitch(), plain.Pixels())) {
        return;
    }
    if (grey > 0) {
        shown.Desaturate(std::min(grey, 255));
    }
    if (sepia > 0) {
        shown.SepiaTone(std::min(sepia, 255));
    }
}

EventPortraitLayer::EventPortraitLayer(ovgl::IMemoryAllocator* allocator)
    : m_allocator(allocator != nullptr ? allocator : ovgl::GetRootAllocator())
{
}

EventPortraitLayer::~EventPortraitLayer()
{
    for (Slot& s : m_slots) {
        Clear(s);
    }
}

void EventPortraitLayer::Clear(Slot& s)
{
    // The sprite leaves the manager before its surface is deleted, so the manager is never left
    // with a sprite whose pixels are gone.
    s.sprite.RemoveFromManager();
    s.sprite.ResetState();
    if (s.surface != nullptr) {
        DeleteSurface(s.surface);
        s.surface = nullptr;
    }
    if (s.plain != nullptr) {
        DeleteSurface(s.plain);
        s.plain = nullptr;
    }
    // Must go back to zero along with the surface: the next face loaded is untinted, and old
    // levels here would make TintFace skip the first redraw.
    s.shownTint[0] = s.shownTint[1] = 0;
    s.active = false;
    s.hold = false;
    s.person = -1;
    s.running.kind = kStepEmpty;
    for (SceneStep& q : s.queue) {
        q.kind = kStepEmpty;
    }
    s.elapsed = 0;
    s.shakeCount = 0;
}

// Not a pure query: each speaking pose uses up a priority number, also when the step made from it
// is later dropped. The tint levels in the result are zero, so a step built from it takes any tint
// away as it runs.
SceneStep EventPortraitLayer::Pose(int slot, bool speaking)
{
    const int w = ScreenWidth(), h = ScreenHeight();
    const int c = w / 2;
    // The vertical base line is the middle of the screen raised by up to 32 pixels. Height 1080
    // gives 540 - 32 = 508, height 600 gives 300 - 28 = 272.
    const int b = h / 2 - std::min((h - 544) / 2, 32);
    const int row = m_layout >= 1 && m_layout <= 5 ? m_layout : 0;
    SceneStep pose;
    pose.w = kFaceW;
    pose.h = kFaceH;
    pose.alpha = 255;
    pose.kind = kStepMove;
    if (speaking) {
        pose.x = c + kSpeakingX[row][slot];
        pose.y = b - 16;
        pose.scale = 1.0f;
        pose.priority = ++m_speakOrder; // the latest speaker above the others
    } else {
        pose.x = c + kListeningX[row][slot];
        // Listeners stand 30 pixels lower than speakers, except in row 0, where both share one
        // height.
        pose.y = row == 0 ? b - 16 : b + 14;
        pose.scale = 0.8f;
        pose.priority = kPortraitBasePriority;
    }
    return pose;
}

int EventPortraitLayer::FindSlot(int person) const
{
    for (int i = 0; i < kPortraitSlots; ++i) {
        // Emptied slots carry person -1, so a search for -1 must find nothing.
        if (m_slots[i].active && m_slots[i].person == person && person != -1) {
            return i;
        }
    }
    return -1;
}

void EventPortraitLayer::ShowPortrait(int person, int slot)
{
    if (slot < 0 || slot >= kPortraitSlots || person < 0) {
        return;
    }
    Slot& s = m_slots[slot];
    // Whoever stood in this slot vanishes at once, with the queued steps and the hold flag.
    Clear(s);
    s.person = person;
    s.active = true;
    s.pose = Pose(slot, false);
    s.surface = LoadLargeFace(m_allocator, person);
    // A missing face still leaves the slot active: its steps run and end as usual, only without a
    // sprite on the screen.
    if (s.surface == nullptr) {
        char line[80];
        std::snprintf(line, sizeof line, "event scene: no portrait of person %d\n", person);
        LogLine(line);
    } else {
        s.sprite.SetSurface(s.surface, s.pose.priority, nullptr, int32_t(BlitOp::Blend));
        s.sprite.SetSourceRect(Rect{0, 0, kFaceW, kFaceH});
        s.sprite.m_desc.filter = int32_t(BlitFilter::Bilinear);
        AddSpriteToTopScreen(&s.sprite);
    }
    Apply(s);
    s.sprite.SetVisible(0); // until a motion shows it
}

// Entries are packed from index 0, since Update shifts them down and the other methods empty the
// whole queue. The running step is kept apart, so eight more can wait behind it.
bool EventPortraitLayer::Queue(Slot& s, const SceneStep& step)
{
    for (SceneStep& q : s.queue) {
        if (q.kind == kStepEmpty) {
            q = step;
            return true;
        }
    }
    return false; // a full queue drops the step
}

// The newest queued step decides, then the running one, then the present pose. The reference
// points into the slot, so callers copy it before they queue anything.
const SceneStep& EventPortraitLayer::LastPose(const Slot& s) const
{
    for (int i = kPortraitQueueSteps - 1; i >= 0; --i) {
        if (s.queue[i].kind != kStepEmpty) {
            return s.queue[i];
        }
    }
    return s.running.kind != kStepEmpty ? s.running : s.pose;
}

void EventPortraitLayer::MovePortrait(int person, int slot, int motion, int durationMs)
{
    if (slot < 0 || slot >= kPortraitSlots) {
        return;
    }
    const int old = FindSlot(person);
    if (old == -1) {
        return;
    }
    // A change of slot loads the face anew and drops the old slot's steps and hold flag. The old
    // pose is carried over, so a motion such as kMotionToListening glides from the former place
    // instead of jumping.
    if (old != slot) {
        const SceneStep pose = m_slots[old].pose;
        Clear(m_slots[old]);
        ShowPortrait(person, slot);
        m_slots[slot].pose = pose;
        m_slots[slot].pose.kind = kStepMove;
    }
    Slot& s = m_slots[slot];
    // Used by the fades, entries, exits and tints; the motions to a speaking or listening pose
    // take their time from kMs below.
    const int ms = durationMs > 0 ? durationMs : kDefaultMs;
    SceneStep step;
    switch (motion) {
    case kMotionPlaceListening:
    case kMotionPlaceSpeaking:
        s.pose = Pose(slot, motion == kMotionPlaceSpeaking); // at once
        break;
    case kMotionFadeInListening:
    case kMotionFadeInSpeaking:
        s.pose = Pose(slot, motion == kMotionFadeInSpeaking);
        // Start and end differ only in alpha, so the portrait fades in on the spot.
        s.pose.alpha = 0;
        step = s.pose;
        step.alpha = 255;
        step.duration = ms;
        Queue(s, step);
        break;
    case kMotionToSpeaking:
    case kMotionToSpeakingFast:
    case kMotionToSpeakingSlow:
    case kMotionToListening:
    case kMotionToListeningFast:
    case kMotionToListeningSlow: {
        static constexpr int kMs[3] = {400, 100, 800};
        step = Pose(slot, motion <= kMotionToSpeakingSlow);
        // Relies on the order of the enum: motion 8 is above kMotionToSpeakingSlow, so it listens,
        // and (8 - 4) % 3 = 1 picks 100 ms.
        step.duration = kMs[(motion - kMotionToSpeaking) % 3];
        Queue(s, step);
        break;
    }
    case kMotionEnterFromLeft:
    case kMotionEnterFromRight:
        s.pose = Pose(slot, false);
        // Copied before the shift below, so the step ends at the slot's place while the portrait
        // starts 480 pixels to the side.
        step = s.pose;
        s.pose.x += motion == kMotionEnterFromLeft ? -kSlideDistance : kSlideDistance;
        step.duration = ms;
        Queue(s, step);
        break;
    case kMotionLeaveLeft:
    case kMotionLeaveRight:
        step = LastPose(s);
        step.x += motion == kMotionLeaveLeft ? -kSlideDistance : kSlideDistance;
        step.alpha = 0;
        step.kind = kStepHide;
        step.duration = ms;
        Queue(s, step);
        break;
    case kMotionTintFirst:
    case kMotionTintSecond:
        step = LastPose(s);
        // The copied pose may come from a shake or a hide, and the tint step must not repeat
        // either. The other tint level is kept, so both can be on together.
        step.kind = kStepMove;
        step.tint[motion - kMotionTintFirst] = 255;
        step.duration = ms;
        Queue(s, step);
        break;
    default:
        return;
    }
    // The pose goes into the sprite before it is shown, so a fade-in starts at alpha 0 and not
    // with a flash of the old state.
    Apply(s);
    s.sprite.SetVisible(1);
}

void EventPortraitLayer::HidePortrait(int person, int durationMs)
{
    const int slot = FindSlot(person);
    if (slot == -1) {
        return;
    }
    Slot& s = m_slots[slot];
    // The fade waits behind the steps already queued and happens where they end. The slot stays
    // active, and its person can be found, until Update finishes the hide.
    SceneStep step = LastPose(s);
    step.alpha = 0;
    step.kind = kStepHide;
    step.duration = durationMs > 0 ? durationMs : kDefaultMs;
    Queue(s, step);
}

void EventPortraitLayer::HoldPortrait(int person, int hold)
{
    const int slot = FindSlot(person);
    if (slot != -1) {
        // Only HighlightSpeaker looks at this flag; a held portrait still follows moves, shakes
        // and hides asked for by name.
        m_slots[slot].hold = hold != 0;
    }
}

void EventPortraitLayer::ShakePortrait(int person, int passes, int durationMs)
{
    const int slot = FindSlot(person);
    if (slot == -1) {
        return;
    }
    Slot& s = m_slots[slot];
    SceneStep step = Pose(slot, true);
    step.kind = kStepShake;
    step.passes = std::max(passes, 0);
    // The time of one pass, not of the whole shake; at least 1 ms.
    step.duration = std::max(durationMs, 1);
    Queue(s, step);
}

// A running shake is cut short and the queue kept. With anything else running, it is the queue
// that is emptied, a waiting hide included, and the running step goes on to its end.
void EventPortraitLayer::StopPortrait(int person)
{
    const int slot = FindSlot(person);
    if (slot == -1) {
        return;
    }
    Slot& s = m_slots[slot];
    if (s.running.kind == kStepShake) {
        // The running step holds the centre without the sideways offset, so the portrait does not
        // stay displaced.
        s.pose = s.running; // the shake ends at once; the queue moves on
        s.pose.kind = kStepMove;
        s.running.kind = kStepEmpty;
        Apply(s);
        return;
    }
    for (SceneStep& q : s.queue) {
        q.kind = kStepEmpty;
    }
}

bool EventPortraitLayer::IsFadingOut(const Slot& s) const
{
    if (s.running.kind == kStepHide) {
        return true;
    }
    for (const SceneStep& q : s.queue) {
        if (q.kind == kStepHide) {
            return true;
        }
    }
    return false;
}

void EventPortraitLayer::HighlightSpeaker(int person)
{
    for (int i = 0; i < kPortraitSlots; ++i) {
        Slot& s = m_slots[i];
        // A portrait on its way out gets no further pose.
        if (!s.active || s.hold || IsFadingOut(s)) {
            continue;
        }
        // Active slots hold persons of 0 and up, so -1 matches none and sends every portrait back
        // to listening.
        SceneStep step = Pose(i, s.person == person);
        step.duration = kDefaultMs;
        Queue(s, step);
    }
}

void EventPortraitLayer::ResetPortraitQueues()
{
    for (Slot& s : m_slots) {
        // Only waiting steps go; the running one plays on, and an endless shake still needs
        // StopPortrait.
        for (SceneStep& q : s.queue) {
            q.kind = kStepEmpty;
        }
    }
}

void EventPortraitLayer::HideAllPortraits()
{
    for (const Slot& s : m_slots) {
        if (s.active && s.person != -1) {
            HidePortrait(s.person, kDefaultMs);
        }
    }
}

void EventPortraitLayer::TintFace(Slot& s)
{
    const int grey = std::clamp(s.pose.tint[0], 0, 255), sepia = std::clamp(s.pose.tint[1], 0, 255);
    // Apply comes here on every animated frame, so the pixels are redrawn only when a level has
    // changed.
    if (s.surface == nullptr || (grey == s.shownTint[0] && sepia == s.shownTint[1])) {
        return;
    }
    // The copy has to be taken before the first tint, while surface still holds the untouched
    // face.
    if (s.plain == nullptr) {
        s.plain = NewSurface(m_allocator);
        if (s.plain == nullptr || !s.plain->AllocDibPlanes(s.surface->Width(), s.surface->Height(), false, nullptr) ||
            !CopyPixelBlock(Size{s.surface->Width(), s.surface->Height()}, s.plain->Pixels(),
                            Size{s.plain->Pitch(), s.plain->Height()}, s.surface->Pitch(), s.surface->Pixels())) {
            DeleteSurface(s.plain);
            s.plain = nullptr;
            return; // no memory for the copy: the face stays as it is
        }
    }
    TintPortraitFace(*s.plain, *s.surface, grey, sepia);
    s.shownTint[0] = grey;
    s.shownTint[1] = sepia;
}

void EventPortraitLayer::Apply(Slot& s)
{
    TintFace(s);
    const SceneStep& p = s.pose;
    const int w = int(float(p.w) * p.scale), h = int(float(p.h) * p.scale);
    // x and y are the centre: at scale 0.8 the face is 288 by 409, and its corner lies 144 left of
    // and 204 above it.
    s.sprite.Place(Rect{p.x - w / 2, p.y - h / 2, w, h});
    s.sprite.SetAlpha(uint8_t(std::clamp(p.alpha, 0, 255)));
    // The third level lowers red, green and blue alike: 0 gives 64, 20 gives 44, and 64 or more
    // gives 0.
    const uint32_t t = uint32_t(std::clamp(64 - p.tint[2], 0, 255));
    s.sprite.m_desc.tint = (kNeutralTint & 0xFF000000u) | t << 16 | t << 8 | t;
    SetPriority(s.sprite, p.priority);
}

// Each slot runs one step at a time and takes the next only when none is running. Time left over
// at the end of a step is not passed on to the following one.
void EventPortraitLayer::Update(uint32_t ms, bool fastForward)
{
    for (Slot& s : m_slots) {
        if (!s.active) {
            continue;
        }
        if (s.running.kind == kStepEmpty && s.queue[0].kind != kStepEmpty) {
            s.running = s.queue[0];
            std::copy(s.queue + 1, s.queue + kPortraitQueueSteps, s.queue);
            // The shift leaves the last entry doubled, so it is emptied or the step would run
            // twice.
            s.queue[kPortraitQueueSteps - 1].kind = kStepEmpty;
            s.start = s.pose;
            s.elapsed = 0;
            s.shakeCount = 0;
            s.sprite.SetVisible(1);
        }
        if (s.running.kind == kStepEmpty) {
            continue;
        }
        // Steps waiting behind this one hurry it.
        uint32_t speed = 1;
        for (const SceneStep& q : s.queue) {
            // Two moves waiting give speed 3. A waiting hide does not count, so the motion before
            // a fade-out keeps its pace.
            speed += q.kind != kStepEmpty && q.kind != kStepHide ? 1 : 0;
        }
        if (fastForward) {
            // Speed 1 becomes 3 and speed 3 becomes 6: adding two wins for the slowest case,
            // doubling for the fast ones.
            speed = std::max(speed * 2, speed + 2);
        }
        s.elapsed += ms * speed;
        // A copy, because running.kind is emptied below while the kind is still needed to tell a
        // hide.
        const SceneStep to = s.running;
        const float t = float(s.elapsed) / float(std::max(to.duration, 1));
        // Squaring makes a slow start: 200 ms into a 400 ms step the progress is 0.25.
        const float p = std::min(t * t, 1.0f);
        if (to.kind == kStepShake) {
            // Rises to 16 at half progress and falls back to 0, which the next line doubles to a
            // swing of 32 pixels. Even passes go right and odd ones left.
            const float u = p <= 0.5f ? float(kShakeReach) * p : float(kShakeReach) - float(kShakeReach) * p;
            s.pose = to;
            s.pose.x = to.x + ((s.shakeCount & 1) == 0 ? 1 : -1) * int(2.0f * u);
            if (p >= 1.0f) {
                ++s.shakeCount;
                s.elapsed = 0;
                // With passes 0 this never holds, so the shake repeats until StopPortrait.
                if (to.passes != 0 && s.shakeCount >= to.passes) {
                    s.pose = to;
                    s.pose.kind = kStepMove;
                    s.running.kind = kStepEmpty;
                }
            }
            Apply(s);
            continue;
        }
        s.pose.x = Lerp(s.start.x, to.x, p);
        s.pose.y = Lerp(s.start.y, to.y, p);
        s.pose.scale = s.start.scale + (to.scale - s.start.scale) * p;
        s.pose.alpha = Lerp(s.start.alpha, to.alpha, p);
        for (int c = 0; c < 3; ++c) {
            s.pose.tint[c] = Lerp(s.start.tint[c], to.tint[c], p);
        }
        // The drawing order changes once, at half the eased progress, about 71 percent of the
        // step's time.
        if (p >= 0.5f) {
            s.pose.priority = to.priority;
        }
        if (p >= 1.0f) {
            s.pose = to;
            s.pose.kind = kStepMove;
            s.running.kind = kStepEmpty;
            if (to.kind == kStepHide) {
                Clear(s);
                // The slot is empty now, so Apply must not write the old pose into the reset
                // sprite.
                continue;
            }
        }
        Apply(s);
    }
}

bool EventPortraitLayer::IsBusy() const
{
    for (const Slot& s : m_slots) {
        // The queue is packed, so its first entry tells whether anything waits. An endless shake
        // keeps the layer busy until it is stopped.
        if (s.active && (s.running.kind != kStepEmpty || s.queue[0].kind != kStepEmpty)) {
            return true;
        }
    }
    return false;
}
