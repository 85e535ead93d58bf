// The effect layer of an event scene.
#include "event/event_effect_layer.h"

#include <algorithm>

#include "blit/surface.h"
#include "event/event_port.h"
#include "event/event_portrait_layer.h"
#include "ovgl/system.h"
#include "ui/draw/draw_utils.h"
#include "ui/image/image_set_cache.h"
#include "ui/sprite/sprite_manager.h"
#include "ui/view/view_objects.h"

// clang-format off
const EffectType kEffectTypes[kEffectTypeCount] = {
    {338, 768, 1208, 1217, 1208, 1217, 100, 1}, {338, 768, 1208, 1217, 1208, 1217, 100, 1},
    {512, 512, 1218, 1221, 1218, 1221, 100, 0}, {512, 512, 1222, 1225, 1222, 1225, 100, 0},
    {512, 512, 1226, 1226, 1226, 1226, 400, 0}, {99, 553, 1227, 1227, 1227, 1227, 400, 0},
    {499, 665, 1228, 1228, 1228, 1228, 400, 0}, {486, 636, 1229, 1229, 1229, 1229, 400, 0},
    {900, 152, 1230, 1234, 1230, 1234, 100, 0}, {152, 900, 1235, 1239, 1235, 1239, 100, 0},
    {834, 270, 1240, 1240, 1240, 1240, 400, 0}, {400, 224, 1241, 1250, 1241, 1250, 100, 1},
    {400, 224, 1251, 1255, 1251, 1255, 100, 1}, {400, 224, 1256, 1270, 1270, 1270, 100, 1},
    {512, 512, 1271, 1271, 1271, 1271, 1000, 0}, {400, 224, 1272, 1291, 1287, 1291, 100, 1},
    {512, 512, 1292, 1301, 1292, 1301, 100, 1}, {834, 270, 1240, 1240, 1240, 1240, 400, 0},
};
// clang-format on

namespace {

// Loaded once by the first Begin and held until the destructor, so a layer that never shows an
// effect loads nothing.
constexpr int kEffectImageSets[] = {87, 88};
constexpr uint32_t kHighPriority = 0x100000, kPriority = 0x6F001;
constexpr uint32_t kFadeOutMs = 400;
constexpr uint32_t kBobMs = 250;
// The legs alternate up and down: 0 to -24, -24 to 0, 0 to -24. With three of them the mark comes
// to rest 24 pixels above its home.
constexpr int kBobLegs = 3, kBobReach = 24;
constexpr int kBobSound = 34;
constexpr Size kPictureArea{1024, 768};

bool HasManyImages(const EffectType& t)
{
    return t.lastImage > t.firstImage;
}

// Strips, looping effects and the banner appear at full alpha. The other single pictures (types 4,
// 5, 6, 7, 10 and 17) fade in first.
bool StartsShown(int type)
{
    const EffectType& t = kEffectTypes[type];
    return HasManyImages(t) || t.loop != 0 || type == 14;
}

uint32_t PriorityOf(int type)
{
    return type == 2 || type == 3 || type == 8 || type == 9 || type == 14 || type == 16 ? kHighPriority : kPriority;
}

// Progress squared, so a movement starts slowly: 200 of 400 ms gives 0.25, an alpha of 63 while
// fading in and 192 while fading out. A duration of 0 counts as finished, which also avoids the
// division.
float Eased(uint32_t elapsed, uint32_t duration)
{
    const float t = duration == 0 ? 1.0f : std::min(float(elapsed) / float(duration), 1.0f);
    return t * t;
}

} // namespace

Rect EventEffectLayer::PictureArea()
{
    // A 1280 x 960 screen gives {128, 96, 1024, 768}; a screen smaller than the area gives the
    // whole screen.
    const int w = ScreenWidth(), h = ScreenHeight();
    const int aw = std::min(w, kPictureArea.w), ah = std::min(h, kPictureArea.h);
    return Rect{(w - aw) / 2, (h - ah) / 2, aw, ah};
}

EventEffectLayer::EventEffectLayer(ovgl::IMemoryAllocator* allocator, EventPortraitLayer* portraits)
    : m_allocator(allocator != nullptr ? allocator : ovgl::GetRootAllocator()), m_portraits(portraits)
{
}

EventEffectLayer::~EventEffectLayer()
{
    for (Effect& e : m_effects) {
        Free(e);
    }
    if (m_imageSetsHeld) {
        for (int set : kEffectImageSets) {
            ReleaseImageSet(set);
        }
    }
}

// Looks only at slots behind after: -1 searches all of them, and a slot just found gives the next
// free one without having to be marked as taken.
int EventEffectLayer::FreeSlot(int after) const
{
    for (int i = after + 1; i < kEffectSlots; ++i) {
        if (m_effects[i].type == -1) {
            return i;
        }
    }
    return -1;
}

// Type 16 counts 2 for each effect started, because its follower slot carries the type as well.
int EventEffectLayer::CountEffects(int type) const
{
    int n = 0;
    for (const Effect& e : m_effects) {
        n += e.type == type ? 1 : 0;
    }
    return n;
}

void EventEffectLayer::StartEffect(int type, int person)
{
    if (type < 0 || type >= kEffectTypeCount) {
        return; // the table has 18 rows
    }
    const int slot = FreeSlot(-1);
    if (slot == -1) {
        return;
    }
    // The second slot is reserved before Begin, so the pair is complete or not started. The
    // follower gets no surface of its own here; it only holds its slot until the first one is
    // freed.
    if (type == 16) {
        const int second = FreeSlot(slot);
        if (second == -1) {
            return; // two slots or none
        }
        m_effects[slot].partner = second;
        m_effects[second].type = 16;
        m_effects[second].partner = slot;
        m_effects[second].state = kEffectShown;
        m_effects[second].follower = true;
    }
    Begin(slot, type, person);
    // Type 17 needs a slot of its own. When none is left, type 10 runs alone.
    if (type == 10) {
        StartEffect(17, person);
    }
}

void EventEffectLayer::Begin(int slot, int type, int person)
{
    if (!m_imageSetsHeld) {
        for (int set : kEffectImageSets) {
            LoadImageSet(set);
        }
        m_imageSetsHeld = true;
    }
    Effect& e = m_effects[slot];
    const EffectType& t = kEffectTypes[type];
    e.type = type;
    e.frame = t.firstImage;
    e.elapsed = 0;
    // The table's time has three uses: time per image for strips, length of the fade-in for single
    // pictures, and length of the slide for type 14.
    e.frameTime = uint32_t(t.timeMs);
    e.bobs = 0;
    e.state = StartsShown(type) ? kEffectShown : kEffectFadingIn;
    e.alpha = e.state == kEffectShown ? 255 : 0;
    const Rect area = PictureArea();
    const int w = t.w, h = t.h;
    switch (type) {
    case 0:
    case 10:
        e.rect = Rect{area.x, area.y + area.h - h, w, h};
        break;
    case 1:
        e.rect = Rect{area.x + area.w - w, area.y + area.h - h, w, h};
        break;
    case 17: // type 10's picture turned round at the opposite corner
        e.rect = Rect{area.x + area.w - w, area.y, w, h};
        break;
    case 5:
    case 6:
    case 7: {
        const int at = m_portraits != nullptr ? m_portraits->FindSlot(person) : -1;
        // The mark is centred vertically on the portrait's top edge, and its left edge lies a
        // third of its width left of the portrait's middle. The scaled width is used because the
        // pose may be enlarged or reduced. A person without a portrait slot gets a centred mark.
        if (at != -1) {
            const SceneStep& pose = m_portraits->GetSlot(at).pose;
            e.rect = Rect{pose.x + int(float(pose.w) * pose.scale) / 2 - w / 3, pose.y - h / 2, w, h};
        } else {
            e.rect = Rect{(ScreenWidth() - w) / 2, (ScreenHeight() - h) / 2, w, h};
        }
        break;
    }
    case 14:
        // Starts just outside the right edge, so nothing shows until Update moves it.
        e.rect = Rect{ScreenWidth(), (ScreenHeight() - h) / 2, w, h};
        break;
    default:
        e.rect = Rect{(ScreenWidth() - w) / 2, (ScreenHeight() - h) / 2, w, h};
        break;
    }
    // Bobbing works out each height from home and not from the last height, so rounding never adds
    // up.
    e.home = e.rect;
    e.surface = NewSurface(m_allocator);
    // If the surface can't be made, the effect still keeps its slot and its timing runs as usual,
    // so waiting on IsBusy still ends. Draw then does nothing.
    if (e.surface != nullptr && e.surface->AllocDibPlanes(w, h, false, nullptr)) {
        e.sprite.SetSurface(e.surface, PriorityOf(type), nullptr, int32_t(BlitOp::Blend));
        // A source rectangle that begins at the last pixel and has negative sizes reads the
        // picture backwards on both axes, a half turn: {833, 269, -834, -270} for type 17.
        e.sprite.SetSourceRect(type == 17 ? Rect{w - 1, h - 1, -w, -h} : Rect{0, 0, w, h});
        AddSpriteToTopScreen(&e.sprite);
        Draw(e);
    } else {
        DeleteSurface(e.surface);
        e.surface = nullptr;
    }
    Place(e);
}

void EventEffectLayer::Draw(Effect& e)
{
    if (e.surface == nullptr) {
        return;
    }
    BlitImageToRect(Rect{0, 0, e.surface->Width(), e.surface->Height()}, e.frame, e.surface, BlitOp::Copy,
                    BlitFilter::Bilinear);
}

void EventEffectLayer::Place(Effect& e)
{
    e.sprite.Place(e.rect);
    // Clamped before the cast, since a value outside 0-255 would wrap round in a uint8_t.
    e.sprite.SetAlpha(uint8_t(std::clamp(e.alpha, 0, 255)));
    e.sprite.SetVisible(1);
}

// The sprite leaves the manager before its surface is deleted, because it refers to that surface.
// The partner index is cleared here, so a caller that frees a pair must free the partner first.
void EventEffectLayer::Free(Effect& e)
{
    e.sprite.RemoveFromManager();
    e.sprite.ResetState();
    if (e.surface != nullptr) {
        DeleteSurface(e.surface);
        e.surface = nullptr;
    }
    e.type = -1;
    e.partner = -1;
    e.follower = false;
}

void EventEffectLayer::EndEffect(int type)
{
    for (Effect& e : m_effects) {
        // Effects already fading out are passed over; otherwise a repeated call would restart
        // their fade. Followers are left out because their first slot takes them along.
        if (e.type != -1 && !e.follower && (e.type == type || (type == 10 && e.type == 17)) &&
            e.state != kEffectFadingOut) {
            e.state = kEffectFadingOut;
            e.elapsed = 0;
        }
    }
}

void EventEffectLayer::StopEffects()
{
    for (Effect& e : m_effects) {
        if (e.type != -1 && !e.follower && e.state != kEffectFadingOut) {
            e.state = kEffectFadingOut;
            e.elapsed = 0;
        }
    }
}

void EventEffectLayer::Update(uint32_t ms)
{
    for (Effect& e : m_effects) {
        if (e.type == -1 || e.follower) {
            continue; // the second slot of type 16 goes with the first
        }
        const EffectType& t = kEffectTypes[e.type];
        e.elapsed += ms;
        if (e.state == kEffectFadingOut) {
            e.alpha = 255 - int(255.0f * Eased(e.elapsed, kFadeOutMs));
            if (e.elapsed >= kFadeOutMs) {
                // The partner goes first because Free(e) forgets its index. Its slot then reads as
                // free, and the loop skips it.
                if (e.type == 16 && e.partner != -1) {
                    Free(m_effects[e.partner]);
                }
                Free(e);
                continue;
            }
            Place(e);
            continue;
        }
        if (e.state == kEffectFadingIn) {
            e.alpha = int(255.0f * Eased(e.elapsed, e.frameTime));
            if (e.elapsed >= e.frameTime) {
                e.state = kEffectShown;
                e.alpha = 255;
                // Back to 0 so that the first bob of types 5-7 is timed from the end of the fade.
                e.elapsed = 0;
            }
            Place(e);
            continue;
        }
        if (e.type == 14) {
            // Across the screen from its right edge, then gone.
            const float p = Eased(e.elapsed, e.frameTime);
            // The path is the screen width plus the banner's own width, so it ends wholly beyond
            // the left edge. On a 1024 wide screen, 500 of 1000 ms gives 1024 - 1536 * 0.25 = 640.
            e.rect.x = ScreenWidth() - int(float(ScreenWidth() + t.w) * p);
            if (e.elapsed >= e.frameTime) {
                Free(e);
                continue;
            }
            Place(e);
            continue;
        }
        if (e.type >= 5 && e.type <= 7 && e.bobs < kBobLegs) {
            const float p = Eased(e.elapsed, kBobMs);
            const int from = (e.bobs & 1) == 0 ? 0 : -kBobReach, to = (e.bobs & 1) == 0 ? -kBobReach : 0;
            e.rect.y = e.home.y + from + int(float(to - from) * p);
            if (e.elapsed >= kBobMs) {
                // The surplus time is dropped, so one call finishes at most one leg, however large
                // ms is.
                e.elapsed = 0;
                if (++e.bobs == kBobLegs) {
                    GetEventPresenter().PlaySound(kBobSound);
                }
            }
            Place(e);
            continue;
        }
        // Single pictures stand still until they are ended. The test for 0 matters too: the loop
        // below would never finish with a frame time of 0.
        if (!HasManyImages(t) || e.frameTime == 0) {
            continue;
        }
        bool freed = false;
        // Catches up after a slow frame: 250 ms at 100 ms per image moves two images on and keeps
        // 50 ms for the next call.
        while (e.elapsed >= e.frameTime && !freed) {
            e.elapsed -= e.frameTime;
            if (++e.frame <= t.lastImage) { // every loop range ends with the last image
                continue;
            }
            if (t.loop == 0) {
                if (e.type == 16 && e.partner != -1) {
                    Free(m_effects[e.partner]);
                }
                Free(e);
                freed = true;
            } else {
                // The loop may be shorter than the strip. Type 15 plays 1272-1291 and then repeats
                // 1287-1291; type 13 plays 1256-1270 and then stays on 1270.
                e.frame = t.loopFirst;
            }
        }
        // The surface is gone and the slot may no longer be drawn.
        if (freed) {
            continue;
        }
        Draw(e);
    }
}

bool EventEffectLayer::IsBusy() const
{
    for (const Effect& e : m_effects) {
        if (e.type == -1 || e.follower) {
            continue;
        }
        const EffectType& t = kEffectTypes[e.type];
        // A looping effect stays until it is ended: it keeps nothing waiting.
        if (e.state != kEffectShown || (t.loop == 0 && (HasManyImages(t) || e.type == 14)) ||
            (e.type >= 5 && e.type <= 7 && e.bobs < kBobLegs)) {
            return true;
        }
    }
    return false;
}

// An effect that is fading out still counts, since its type stays set until Free.
int EventEffectLayer::CountDimRequests() const
{
    int n = 0;
    for (const Effect& e : m_effects) {
        const int t = e.type;
        n += t == 0 || t == 1 || t == 11 || t == 12 || t == 13 || t == 15 ? 1 : 0;
    }
    return n;
}
