/*
 * Prepares and plays the small pictures and digit rows that pop up over units. The setup functions
 * turn sheet rectangles into one-frame effects; SelectStatusMarkers then picks marker numbers from
 * a tactic's facts, and ShowStatusMarkers starts those markers and puts them in a unit's ring
 * queue. StepMarkerQueue plays that queue one marker at a time, so it has to be called regularly
 * with the elapsed time. Numbers use no queue: ShowNumber starts all their digits at once.
 */
#include "battle/stage/status_markers.h"

#include "battle/sim/tactic_effects.h"
#include "battle/sim/unit_formation.h"
#include "blit/rect.h"
#include "blit/surface.h"
#include "ui/image/image_set_cache.h"

namespace {

constexpr int32_t kMarkerMs = 1400;
constexpr int32_t kMarkerMoveMs = 400;
constexpr int32_t kMarkerFadeInMs = 200;
// Passed on as the time at which fading out begins, not its length: a 1400 ms marker starts to
// fade at 1000, a 1000 ms digit at 900.
constexpr int32_t kMarkerFadeOutMs = 1000;
constexpr int32_t kNumberFadeOutMs = 900;
constexpr int32_t kMarkerSpacing = 16;
constexpr int32_t kDigitWidth = 10;
constexpr int32_t kDigitHeight = 16;
constexpr int32_t kDigitAdvance = 8;

EffectFrame FrameOf(const Rect& r, const CQorvuSurface* sheet)
{
    EffectFrame f{};
    // Without a sheet, or with an empty one, the divisor is 1 to avoid dividing by zero. On a
    // sheet 200 wide, a rectangle at x 20 and 10 wide gives x 0.1, w 0.05 and pivotX 0.025, its
    // centre.
    const float w = sheet != nullptr && sheet->Width() > 0 ? float(sheet->Width()) : 1.0f;
    const float h = sheet != nullptr && sheet->Height() > 0 ? float(sheet->Height()) : 1.0f;
    f.x = float(r.x) / w;
    f.y = float(r.y) / h;
    f.w = float(r.w) / w;
    f.h = float(r.h) / h;
    f.pivotX = f.w / 2;
    f.pivotY = f.h / 2;
    return f;
}

void OneFrame(EffectKindRecord* k, EffectFrame* frame, int32_t durationMs)
{
    k->frameCount = 1;
    // The rate is chosen so that the single frame lasts the whole duration: 1400 ms gives about
    // 0.71 frames a second. A duration of 0 or less counts as 1 ms.
    k->framesPerSecond = 1000.0f / float(durationMs > 0 ? durationMs : 1);
    k->scale = 0;
    k->flags = 0;
    // Only the address is kept, so the frame has to live as long as the kind.
    k->frames = frame;
}

} // namespace

void SetupMarkerAnime(const Rect& rect, CQorvuSurface* sheet, MarkerAnime* a, int32_t durationMs, int32_t moveMs,
                      int32_t fadeInMs, int32_t fadeOutStartMs, int32_t moveX, int32_t moveY)
{
    a->picture = sheet;
    a->frame = FrameOf(rect, sheet);
    // The kind points at the frame inside the same MarkerAnime. A copied or moved one would still
    // point into the old object, so set it up where it will stay. NumberAnime is bound in the same
    // way.
    OneFrame(&a->kind, &a->frame, durationMs);
    a->motion = EffectMotion{moveX, moveY, moveMs, fadeInMs, fadeOutStartMs};
}

void LoadStatusMarkers(MarkerAnime* markers, int32_t moveX, int32_t moveY)
{
    for (int k = 0; k < kStatusMarkerCount; ++k) {
        Rect r;
        CQorvuSurface* sheet = FindImageRect(kFirstStatusMarkerImage + k, &r);
        // Even numbers are raised markers, odd ones lowered, as SelectStatusMarkers numbers them.
        // With a move of (0, -20), marker 0 drifts by -20 and marker 1 by +20.
        const int sign = k % 2 == 0 ? 1 : -1;
        SetupMarkerAnime(r, sheet, &markers[k], kMarkerMs, kMarkerMoveMs, kMarkerFadeInMs, kMarkerFadeOutMs,
                         sign * moveX, sign * moveY);
    }
}

void SetupNumberAnime(CQorvuSurface* picture, int32_t originX, int32_t originY, NumberAnime* n, int32_t moveX,
                      int32_t moveY)
{
    n->picture = picture;
    for (int d = 0; d < 10; ++d) {
        n->digits[d] = FrameOf(Rect{originX + kDigitWidth * d, originY, kDigitWidth, kDigitHeight}, picture);
        OneFrame(&n->kinds[d], &n->digits[d], 1000);
    }
    n->motion = EffectMotion{moveX, moveY, kMarkerMoveMs, kMarkerFadeInMs, kNumberFadeOutMs};
}

int SelectStatusMarkers(const TacticFacts& f, int* out)
{
    // A factor the record leaves 0 leaves the figure unchanged: no marker for it.
    auto factor = [](int v) { return v != 0 ? v : 10; };
    // Factors are neutral at 10, the bonuses and deltas at 0; the thresholds in the table below
    // follow that.
    const int speed = factor(f.speedFactor);
    const int sight = factor(f.sightFactor);
    const int range = factor(f.rangeFactor);
    struct Pair {
        int raised, lowered, threshold;
    } pairs[kStatusMarkerCount / 2] = {
        {f.attackBonus, f.attackBonus, 0},
        {f.defenceBonus, f.defenceBonus, 0},
        {f.siegeBonus, f.siegeBonus, 0},
        {speed, speed, 10},
        {f.warDelta, f.warDelta, 0},
        {f.intelligenceDelta, f.intelligenceDelta, 0},
        {sight, sight, 10},
        {f.leadershipDelta, f.leadershipDelta, 0},
        {range, range, 10},
        {f.intervalDelta, f.intervalDelta, 0},
    };
    // A power bonus shows as all three of the first figures.
    for (int i = 0; i < 3; ++i) {
        // Only one side of the pair is replaced. With attackBonus -3 and powerBonus 5, raised
        // becomes 1 and lowered stays -3, so markers 0 and 1 are both selected.
        if (f.powerBonus > 0) {
            pairs[i].raised = 1;
        } else if (f.powerBonus < 0) {
            pairs[i].lowered = -1;
        }
    }
    int n = 0;
    for (int i = 0; i < kStatusMarkerCount / 2; ++i) {
        // Pair i gives marker 2i when raised and 2i + 1 when lowered: speed is pair 3, so a factor
        // of 15 selects 6 and one of 8 selects 7. Room for kStatusMarkerCount numbers in out is
        // enough.
        if (pairs[i].raised > pairs[i].threshold) {
            out[n++] = 2 * i;
        }
        if (pairs[i].lowered < pairs[i].threshold) {
            out[n++] = 2 * i + 1;
        }
    }
    return n;
}

int NumberDigits(int32_t value, int* digits)
{
    // A negative value is shown as 0. The loop runs at least once, so 0 still gives one digit;
    // 1050 gives 0, 5, 0, 1. The largest int32_t has ten digits and fits.
    uint32_t v = value < 0 ? 0u : uint32_t(value);
    int n = 0;
    do {
        digits[n++] = int(v % 10);
        v /= 10;
    } while (v != 0 && n < kNumberMaxDigits);
    return n;
}

CEffectAnime* StartMarker(MarkerAnime* a, uint32_t depth, const FieldPoint& at)
{
    if (a == nullptr || a->picture == nullptr) {
        return nullptr;
    }
    return StartCustomEffectAnime(a->picture, &a->kind, &a->motion, at, depth);
}

int ShowStatusMarkers(const FieldPoint& at, uint32_t depth, MarkerAnime* markers, const TacticFacts& facts,
                      MarkerQueue* queue, int tintPreset)
{
    int selected[kStatusMarkerCount];
    const int n = SelectStatusMarkers(facts, selected);
    for (int i = 0; i < n; ++i) {
        // The third marker starts 32 pixels above the first. For queued markers StepMarkerQueue
        // later replaces this place with the unit's point.
        CEffectAnime* e = StartMarker(&markers[selected[i]], depth, FieldPoint{at.x, at.y - kMarkerSpacing * i});
        // Without a queue the marker keeps its tint and is left to the effect layer's own update.
        if (e == nullptr || queue == nullptr) {
            continue;
        }
        if (tintPreset >= 0) {
            e->SetTintPreset(tintPreset);
        }
        QueueMarker(e, queue);
    }
    // Counts the selected markers, including ones that could not be started.
    return n;
}

void ShowNumber(int32_t value, NumberAnime* n, const FieldPoint& at, uint32_t depth)
{
    if (n == nullptr || n->picture == nullptr) {
        return;
    }
    int digits[kNumberMaxDigits];
    const int count = NumberDigits(value, digits);
    const int middle = count / 2;
    CEffectAnime* effects[kNumberMaxDigits] = {};
    // The middle digit is started first because the others follow it; if it cannot be had, no
    // digit is shown.
    effects[middle] = StartCustomEffectAnime(n->picture, &n->kinds[digits[middle]], &n->motion, at, depth);
    if (effects[middle] == nullptr) {
        return;
    }
    for (int i = 0; i < count; ++i) {
        if (i == middle) {
            continue;
        }
        // Digits run from the least significant, so a higher index goes further left. For 123 the
        // middle is the 2; the 1 stands 8 pixels left of it and the 3 8 pixels right. For 12 the 1
        // is on the point.
        const FieldPoint p{at.x - kDigitAdvance * (i - middle), at.y};
        effects[i] = StartCustomEffectAnime(n->picture, &n->kinds[digits[i]], &n->motion, p, depth);
        if (effects[i] != nullptr) {
            effects[i]->SetFollow(effects[middle]);
        }
    }
}

void InitMarkerQueue(MarkerQueue* q, int owner)
{
    *q = MarkerQueue{};
    // Overwrites the queue without stopping its effects; a queue that may still hold markers goes
    // through FreeMarkerQueue.
    q->owner = owner;
}

void FreeMarkerQueue(MarkerQueue* q)
{
    if (q->current != nullptr) {
        q->current->Stop();
    }
    for (CEffectAnime*& e : q->waiting) {
        if (e != nullptr) {
            e->Stop();
            e = nullptr;
        }
    }
    // The owner is carried over, so the emptied queue can go on serving the same unit.
    const int owner = q->owner;
    InitMarkerQueue(q, owner);
}

void QueueMarker(CEffectAnime* e, MarkerQueue* q)
{
    if (e == nullptr || q == nullptr) {
        return;
    }
    e->SetVisible(0);
    // The queue plays its markers one at a time: the effect layer's frame update leaves them alone.
    e->m_started = 0;
    // A full ring: the oldest waiting marker gives way.
    if (q->waiting[q->writeIndex] != nullptr) {
        q->waiting[q->writeIndex]->Stop();
    }
    q->waiting[q->writeIndex] = e;
    q->writeIndex = (q->writeIndex + 1) % kMarkerQueueSize;
}

void StepMarkerQueue(MarkerQueue* q, const FieldPoint& at, int32_t elapsedMs)
{
    // The next marker is taken only when none is playing. One that ends below leaves its place
    // empty until the next call.
    if (q->current == nullptr && q->waiting[q->readIndex] != nullptr) {
        q->current = q->waiting[q->readIndex];
        q->waiting[q->readIndex] = nullptr;
        q->readIndex = (q->readIndex + 1) % kMarkerQueueSize;
    }
    CEffectAnime* e = q->current;
    if (e == nullptr) {
        return;
    }
    e->SetPosition(at);
    e->Update(0, 0, elapsedMs);
    // Visibility is decided anew on each step, while time runs on regardless: a marker over a
    // hidden unit is used up unseen. A queue without an owner always shows.
    e->SetVisible(q->owner < 0 || IsUnitShownToPlayer(q->owner) ? 1 : 0);
    if (e->m_active == 0) {
        e->Stop();
        q->current = nullptr;
    }
}
