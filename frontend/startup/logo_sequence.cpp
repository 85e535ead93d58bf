/*
 * Plays a timed chain of full-screen fades and holds ahead of the title, blocking its caller until
 * the last step ends or a frame reports a quit. PlayLogoSequence builds one screen-sized sprite
 * per plate, then walks the steps: elapsed time becomes a progress value, StepFrame applies it to
 * the sprites, the back surface is cleared and FrameStep runs. The sprites start hidden and
 * transparent and the steps reveal them in turn, so the steps depend on being run in order.
 * Whatever was made is destroyed at the end, also after a failure or a quit.
 */
#include "frontend/startup/logo_sequence.h"

#include <cstdio>
#include <new>

#include "blit/surface.h"
#include "host/clock.h"
#include "ovgl/memory_allocator.h"
#include "platform/err_log_file.h"
#include "platform/frame_step.h"
#include "ui/draw/draw_utils.h"
#include "ui/sprite/image_sprite.h"
#include "ui/sprite/sprite_manager.h"
#include "ui/view/display_manager.h"
#include "ui/view/view_objects.h"

namespace {

constexpr int kSpriteCount = 3;
// Steps -1 to 6.
constexpr uint32_t kStepMs[] = {0, 500, 2000, 500, 500, 2000, 500, 0};

struct LogoPlate {
    uint32_t colour;
    int picture, width, height; // picture -1: the plate alone
};
// StepFrame reaches these as sprites 0, 1 and 2, so reordering the rows changes which plate each
// fade touches.
constexpr LogoPlate kPlates[kSpriteCount] = {
    {kLogoGreyPlate, kMakerLogoPicture, kMakerLogoWidth, kMakerLogoHeight},
    {kLogoGreyPlate, -1, 0, 0},
    {kLogoWhitePlate, kSeriesLogoPicture, kSeriesLogoWidth, kSeriesLogoHeight},
};

void ClearBackSurface()
{
    if (CQorvuDisplayManager* display = GetDisplayManager()) {
        CQorvuSurface* back = display->GetBackBuffer();
        back->FillRect(Rect{0, 0, back->Width(), back->Height()}, 0, 0);
    }
}

// Also serves MakeSprite's failure path, where the sprite has not been put on a screen yet. The
// sprite leaves its manager before it is destroyed, so the manager keeps no pointer to freed
// memory.
void DestroySprite(CImageSprite* sprite, ovgl::IMemoryAllocator* arena)
{
    if (sprite == nullptr) {
        return;
    }
    if (CQorvuSpriteManager* manager = sprite->GetManager()) {
        manager->RemoveSprite(sprite);
    }
    sprite->~CImageSprite();
    arena->Free(sprite);
}

CImageSprite* MakeSprite(const LogoPlate& plate, ovgl::IMemoryAllocator* arena, int w, int h)
{
    void* block = arena->AllocAligned(sizeof(CImageSprite), alignof(CImageSprite), &ovgl::kProgramRecord);
    if (block == nullptr) {
        return nullptr;
    }
    CImageSprite* sprite = new (block) CImageSprite();
    if (sprite->Create(arena, FieldPoint{0, 0}, 0, Size{w, h}, nullptr, 1) == 0) {
        DestroySprite(sprite, arena);
        return nullptr;
    }
    sprite->m_desc.op = int32_t(BlitOp::Blend);
    sprite->SetVisible(0);
    sprite->SetSourceRect(Rect{0, 0, w, h});
    sprite->SetAlpha(0);
    AddSpriteToTopScreen(sprite);
    CQorvuSurface* surface = sprite->GetOwnSurface();
    surface->FillRect(Rect{0, 0, w, h}, 0, plate.colour);
    if (plate.picture >= 0) {
        const Rect src{0, 0, plate.width, plate.height};
        // Centres the picture: on a 1024 by 768 screen the 340 by 280 logo lands at 342, 244. An
        // unreadable picture is only logged, and the sprite still counts as made.
        const Rect dst{(w - plate.width) / 2, (h - plate.height) / 2, plate.width, plate.height};
        if (LoadRawPictureResource(plate.picture, &surface, arena, Size{plate.width, plate.height}, src, dst) == 0) {
            char line[96];
            std::snprintf(line, sizeof line, "logo sequence: picture %d could not be read; its plate shows alone\n",
                          plate.picture);
            LogLine(line);
        }
    }
    return sprite;
}

uint8_t AlphaOf(float f)
{
    // Truncates, so 0.5 gives 127 and 1.0 gives 255; f has to stay within 0..1 to fit the byte.
    return uint8_t(f * 255.0f);
}

// What step `step` does on one of its frames (first: its first frame; f: its progress 0..1).
void StepFrame(CImageSprite* const* s, int step, bool first, float f)
{
    switch (step) {
    case 0:
        if (first) {
            s[0]->SetVisible(1);
        }
        s[0]->SetAlpha(AlphaOf(f));
        break;
    case 1:
        if (first) {
            s[0]->SetAlpha(255);
        }
        break;
    case 2:
        if (first) {
            // At full alpha since step 1, so this plate can be copied instead of blended while the
            // next one fades in.
            s[0]->m_desc.op = int32_t(BlitOp::Copy);
            s[1]->SetVisible(1);
        }
        s[1]->SetAlpha(AlphaOf(f));
        break;
    case 3:
        if (first) {
            s[0]->SetVisible(0);
            s[1]->m_desc.op = int32_t(BlitOp::Copy);
            s[2]->SetVisible(1);
        }
        s[2]->SetAlpha(AlphaOf(f));
        break;
    case 4:
        if (first) {
            s[1]->SetVisible(0);
        }
        break;
    case 5:
        s[2]->SetAlpha(uint8_t(255 - AlphaOf(f)));
        break;
    default:
        break;
    }
}

} // namespace

void PlayLogoSequence()
{
    ovgl::IMemoryAllocator* arena = ovgl::GetGeneralArenaOrRoot();
    const int w = ScreenWidth(), h = ScreenHeight();
    CImageSprite* sprites[kSpriteCount] = {};
    bool made = arena != nullptr && w > 0 && h > 0;
    for (int i = 0; i < kSpriteCount && made; ++i) {
        sprites[i] = MakeSprite(kPlates[i], arena, w, h);
        made = sprites[i] != nullptr;
    }
    if (!made) {
        LogLine("logo sequence: no memory for its sprites; the opening goes on to the title\n");
    }
    bool quit = false;
    for (int step = -1; made && !quit && step <= 6; ++step) {
        // The table begins at step -1, hence the + 1: step 1 reads entry 2, a hold of 2000 ms. The
        // first and last steps last 0 ms and pass after a single frame.
        const uint32_t duration = kStepMs[step + 1];
        const uint32_t t0 = host::TimeGetTime();
        for (bool first = true;; first = false) {
            // Unsigned subtraction stays right when the clock wraps. Since done is settled before
            // drawing, a step that runs out ends on a frame with f at exactly 1, however late that
            // frame comes.
            const uint32_t elapsed = host::TimeGetTime() - t0;
            const bool done = elapsed >= duration;
            const float f = done || duration == 0 ? 1.0f : float(elapsed) / float(duration);
            StepFrame(sprites, step, first, f);
            ClearBackSurface();
            // A quit taken meanwhile ends the logos at once: the title would not be seen anyway.
            if (FrameStep() != 0) {
                quit = true;
                break;
            }
            if (done) {
                break;
            }
        }
    }
    for (CImageSprite* sprite : sprites) {
        if (sprite != nullptr) {
            DestroySprite(sprite, arena);
        }
    }
}
