/*
 * Keeps a fixed pool of sprites drifting over the display, sharing a few images copied once from a
 * sheet. Init makes the copies, enters the hidden sprites in the top layer and runs simulated
 * passes so that the sky opens populated. After that Update reads the clock and display size,
 * UpdateAt turns the clock into a capped step, and UpdateEntry fades, moves, starts or retires
 * each entry. The random draws are seeded from the clock, the entry and the count of starts in the
 * pass, so the same clock and state give the same result.
 */
#include "strategy/screen/drifting_sprites.h"

#include "host/clock.h"
#include "ui/draw/draw_utils.h"
#include "ui/image/image_set_cache.h"
#include "ui/sprite/sprite_manager.h"
#include "ui/view/display_manager.h"
#include "world/random.h"

namespace {

void DisplaySize(int32_t* w, int32_t* h)
{
    CQorvuDisplayManager* display = GetDisplayManager();
    *w = display != nullptr ? display->GetScreenWidth() : 1024;
    *h = display != nullptr ? display->GetScreenHeight() : 768;
}

// Each entry's own number in the seeds.
int EntrySeed(int index)
{
    // Entry 0 seeds with 81, entry 1 with 88, entry 15 with 186, so entries handled at the same
    // clock value do not share one draw.
    return 0x51 + index * 7;
}

} // namespace

int DriftingSprites::Init(ovgl::IMemoryAllocator* allocator)
{
    if (allocator == nullptr) {
        return 0;
    }
    // The set is needed only while the pixels are copied; the sprites draw from m_images
    // afterwards, so it is given back below.
    LoadImageSet(kDriftingImageSet);
    for (int i = 0; i < kDriftingImageCount; ++i) {
        Rect src;
        CQorvuSurface* sheet = FindImageRect(kDriftingFirstImage + i, &src);
        if (sheet != nullptr && m_images[i].AllocPlanes(src.w, src.h, false, allocator)) {
            m_images[i].Clear();
            BlitRectAlpha(Rect{0, 0, src.w, src.h}, src, &m_images[i], sheet, kNoGlobalAlpha, BlitFilter::None,
                          BlitOp::Copy);
        }
    }
    ReleaseImageSet(kDriftingImageSet);
    m_lastUpdate = host::TimeGetTime();
    for (DriftingSprite& entry : m_entries) {
        entry.state = kDriftIdle;
        entry.fade = 0;
        entry.x = entry.y = entry.vx = entry.vy = 0;
        // An image that could not be made has no pixels: the sprite draws nothing.
        entry.sprite.Init(kDriftingPriority, Rect{0, 0, m_images[0].Width(), m_images[0].Height()}, nullptr,
                          int32_t(BlitOp::Blend));
        // The sprite points into m_images, so those surfaces must outlive its time in the manager.
        // Image 0 is only a start; Spawn puts in another.
        entry.sprite.m_desc.source = &m_images[0];
        entry.sprite.SetSourceRect(Rect{0, 0, m_images[0].Width(), m_images[0].Height()});
        entry.sprite.SetVisible(0);
        if (AddSpriteToTopScreen(&entry.sprite) == 0) {
            return 0;
        }
    }
    m_allocator = allocator;
    int32_t w = 0, h = 0;
    DisplaySize(&w, &h);
    // Each pass counts as 500 ms on its own clock: passes run within the same millisecond would
    // draw the same numbers again and leave the sky as empty as it began.
    const uint32_t start = host::TimeGetTime();
    // Clock values run from start - 250000 to start - 500, and m_lastUpdate is set 500 behind
    // each, so every pass gets a full step.
    for (uint32_t pass = 0; pass < 500; ++pass) {
        const uint32_t now = start - (500 - pass) * kDriftingLongestStepMs;
        m_lastUpdate = now - kDriftingLongestStepMs;
        UpdateAt(now, w, h);
    }
    // Real time resumes here: the first Update measures its step from the moment Init began the
    // passes.
    m_lastUpdate = start;
    return 1;
}

void DriftingSprites::Update()
{
    int32_t w = 0, h = 0;
    DisplaySize(&w, &h);
    UpdateAt(host::TimeGetTime(), w, h);
}

void DriftingSprites::UpdateAt(uint32_t now, int32_t w, int32_t h)
{
    // Unsigned subtraction stays right when the millisecond clock wraps. The cap turns a pause of
    // 3 seconds into one 500 ms step, so sprites do not jump.
    uint32_t t = now - m_lastUpdate;
    t = t > kDriftingLongestStepMs ? kDriftingLongestStepMs : t;
    int spawned = 0;
    for (int i = 0; i < kDriftingSpriteCount; ++i) {
        UpdateEntry(i, t, now, w, h, &spawned);
    }
    m_lastUpdate = now;
}

// The order matters: the fade settles the state first, the state then decides movement and
// visibility, and only then may the random draw start or retire the entry.
void DriftingSprites::UpdateEntry(int index, uint32_t t, uint32_t now, int32_t w, int32_t h, int* spawned)
{
    DriftingSprite& e = m_entries[index];
    if (e.state == kDriftFadingIn) {
        e.fade += int32_t(t);
    } else if (e.state == kDriftFadingOut) {
        e.fade -= int32_t(t);
    }
    e.fade = e.fade < 1 ? 0 : (e.fade > kDriftingFadeMs - 1 ? kDriftingFadeMs : e.fade);
    // The fade runs from 0 to 2000 and scales to alpha 0 to 255: 1000 gives 127.
    e.sprite.SetAlpha(uint8_t(e.fade * 255 / kDriftingFadeMs));
    if (e.state == kDriftFadingIn && e.fade == kDriftingFadeMs) {
        e.state = kDriftShown;
    } else if (e.state == kDriftFadingOut && e.fade == 0) {
        e.state = kDriftIdle;
    }
    if (e.state != kDriftIdle) {
        // The 64-bit cast keeps a negative vy signed; multiplied by the unsigned t directly it
        // would become a huge positive number. A velocity of 16384 over 500 ms adds 8000, which is
        // 7.8 pixels.
        e.x += int32_t((int64_t(t) * e.vx) >> 10);
        e.y += int32_t((int64_t(t) * e.vy) >> 10);
        e.sprite.MoveXY((e.x >> 10) - e.sprite.m_w / 2, (e.y >> 10) - e.sprite.m_h / 2);
        e.sprite.SetVisible(1);
    } else {
        e.sprite.SetVisible(0);
    }
    // The draw must fall below t, so a longer step has a proportionally better chance: t = 500
    // accepts values below 500, t = 16 only those below 16.
    const int r = SeededRandom(39999, int(now), EntrySeed(index), *spawned, 0);
    const bool drawn = r < int(t);
    // At most 8 entries start in one pass. A new one stays hidden until the next pass, which gives
    // it its alpha and place.
    if (e.state == kDriftIdle && *spawned < 8) {
        if (drawn) {
            Spawn(e, now, *spawned, w, h);
            *spawned += 1;
        }
        return;
    }
    // On a 1920 x 1080 display this means a centre right of 1800 or above 16. The same draw also
    // satisfies the next check, so fading out begins in this pass while the sprite keeps moving.
    if (e.state == kDriftShown && drawn && (e.x > ((w * 15 / 16) << 10) || e.y < ((h / 64) << 10))) {
        e.state = kDriftLeaving;
    }
    if (e.state == kDriftLeaving && drawn) {
        e.state = kDriftFadingOut;
    }
}

void DriftingSprites::Spawn(DriftingSprite& e, uint32_t now, int n, int32_t w, int32_t h)
{
    // Starts lie in the left sixteenth and the top three eighths of the display, roughly 120 x 405
    // pixels at 1920 x 1080.
    const int px = SeededRandom(uint32_t(w / 16), int(now), n, 0, 0);
    const int py = SeededRandom(uint32_t(h * 3 / 8), int(now), n, 0, 0);
    CQorvuSurface* image = GetImage(SeededRandom(2, int(now), n, 0, 0));
    e.fade = 0;
    e.state = kDriftFadingIn;
    // The entry's old position goes into these seeds, so both draws must come before x and y are
    // overwritten below.
    const int f = SeededRandom(96, int(now), e.y, e.x, n);
    const int g = SeededRandom(128, int(now), e.x, e.y, n);
    int32_t vx = g + 256;
    int32_t vy = -32 - f;
    const int32_t len = IntSqrt(vx * vx + vy * vy);
    const int32_t speed = SeededRandom(8192, int(now), vx + vy, n, 0) + 16384;
    // Scales the direction to the drawn speed. With vx 300 and vy -125 the length is 325; speed
    // 16384 then gives 15123 and -6301, about 16 pixels a second.
    vx = vx * speed / len;
    vy = vy * speed / len;
    e.vx = vx;
    e.vy = vy;
    e.x = (px - image->Width() / 2) << 10;
    e.y = (py - image->Height() / 2) << 10;
    e.sprite.m_desc.source = image;
    e.sprite.ResizeWH(image->Width(), image->Height());
    e.sprite.SetSourceRect(Rect{0, 0, image->Width(), image->Height()});
}

// Sprites leave the manager before the images they point at are freed. The destructor calls this
// too, and it also clears up after an Init that stopped halfway.
void DriftingSprites::Release()
{
    for (DriftingSprite& e : m_entries) {
        e.sprite.RemoveFromManager();
        e.sprite.SetVisible(0);
        e.sprite.ResetState();
        e.state = kDriftIdle;
        e.fade = 0;
    }
    for (CQorvuSurface& image : m_images) {
        image.Release();
        image.ResetFields();
    }
    m_allocator = nullptr;
}
