#include "ui/sprite/kept_composition.h"

#include <cstring>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "blit/surface.h"
#include "host/headless/headless.h"
#include "ui/sprite/screen_effect.h"
#include "ui/sprite/sprite_manager.h"
#include "ui/sprite/sprite_screen.h"
#include "ui/tests/display_fixture.h"
#include "ui/view/display_manager.h"

namespace {

uint32_t Mix(uint32_t x)
{
    x ^= x >> 16;
    x *= 0x7FEB352Du;
    x ^= x >> 15;
    x *= 0x846CA68Bu;
    return x ^ (x >> 16);
}

// A picture whose every pixel differs, part of it translucent, so that blends over it depend on
// what lay beneath.
void Pattern(CQorvuSurface& s, int w, int h, uint32_t seed, bool opaque)
{
    ASSERT_TRUE(s.AllocDibPlanes(w, h, false, nullptr));
    uint32_t* p = s.Pixels();
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const uint32_t v = Mix(uint32_t(y * w + x) * 2654435761u + seed);
            p[size_t(y) * size_t(s.Pitch()) + size_t(x)] = opaque ? (v | 0xFF000000u) : v;
        }
    }
}

uint64_t HashOf(const CQorvuSurface& s)
{
    uint64_t h = 1469598103934665603ull;
    for (int y = 0; y < s.Height(); ++y) {
        const auto* row = reinterpret_cast<const uint8_t*>(s.ReadPixels() + size_t(y) * size_t(s.Pitch()));
        for (size_t i = 0; i < size_t(s.Width()) * 4; ++i) {
            h = (h ^ row[i]) * 1099511628211ull;
        }
    }
    return h;
}

// An opaque ground over the whole back buffer, three sprites over it under a parent, and a
// translucent sprite on top that moves every frame.
struct Scene {
    CQorvuSurface groundPicture, picA, picB, picC, picD, topPicture;
    CField parent;
    CQorvuSprite ground, a, b, c, d, top;

    Scene(int width, int height, int32_t groundOp)
    {
        Pattern(groundPicture, width, height, 1, true);
        Pattern(picA, 300, 200, 2, false);
        Pattern(picB, 32, 32, 3, false);
        Pattern(picC, 100, 20, 4, true);
        Pattern(picD, 200, 150, 5, false);
        Pattern(topPicture, 40, 40, 6, false);
        parent.MoveXY(30, 20);
        Show(ground, groundPicture, 1, nullptr, groundOp);
        Show(a, picA, 2, &parent, int32_t(BlitOp::Blend));
        a.SetAlpha(200);
        Show(b, picB, 3, &parent, int32_t(BlitOp::Add));
        b.MoveXY(40, 10);
        Show(c, picC, 4, nullptr, int32_t(BlitOp::Copy));
        c.MoveXY(200, 100);
        Show(top, topPicture, 10, nullptr, int32_t(BlitOp::Blend));
        top.SetAlpha(128);
        d.SetSurface(&picD, 2, nullptr, int32_t(BlitOp::Blend));
        d.SetVisible(1);
        d.MoveXY(10, 60);
    }
    static void Show(CQorvuSprite& s, CQorvuSurface& picture, uint32_t priority, CField* parent, int32_t op)
    {
        s.SetSurface(&picture, priority, parent, op);
        s.SetVisible(1);
        AddSpriteToTopScreen(&s);
    }
};

using Change = std::function<void(Scene&)>;

// Every way a kept sprite can change, each followed by frames that would show a stale picture.
std::vector<Change> Changes()
{
    return {
        [](Scene&) {},
        [](Scene& s) { s.a.MoveXY(s.a.m_x + 5, s.a.m_y); },
        [](Scene& s) { s.parent.MoveXY(33, 22); },
        [](Scene& s) { s.b.SetAlpha(100); },
        [](Scene& s) { s.c.SetVisible(0); },
        [](Scene& s) { s.c.SetVisible(1); },
        [](Scene& s) {
            s.a.m_priority = 5; // now over c
            s.a.GetManager()->RepositionSprite(&s.a);
        },
        [](Scene& s) {
            s.picB.FillRect(Rect{4, 4, 8, 8}, 0, 0x80FF00FFu);
        },
        [](Scene& s) { s.picA.Pixels()[100] ^= 0x00FFFFFFu; },
        [](Scene& s) {
            s.a.SetSourceRect(Rect{8, 8, 40, 30});
        },
        [](Scene& s) { s.a.m_desc.tint = 0x40204060u; },
        [](Scene& s) { AddSpriteToTopScreen(&s.d); },
        [](Scene& s) { s.d.RemoveFromManager(); },
        [](Scene& s) {
            BlitCopy(Rect{0, 0, 32, 32}, &s.picB, &s.groundPicture, 300, 200);
        },
        [](Scene& s) { s.c.m_desc.op = int32_t(BlitOp::Sub); },
        [](Scene&) {
            CQorvuDisplayManager* display = GetDisplayManager();
            ASSERT_EQ(display->PushScreenLayer(), 1);
            display->DrawTopScreenSprites();
            display->PopScreenLayer();
        },
        // A darkening begun between the sprites: kept once it holds its level.
        [](Scene&) { GetTopScreen()->GetScreenEffect(0).Begin(100, 6, 120, 0); },
        [](Scene&) {},
        [](Scene&) { GetTopScreen()->GetScreenEffect(0).End(100, 1); },
        [](Scene& s) { s.ground.m_desc.op = int32_t(BlitOp::Blend); }, // no longer exact ground
        [](Scene& s) { s.ground.m_desc.op = int32_t(BlitOp::Copy); },
    };
}

constexpr int kFramesPerChange = 5;

class KeptCompositionTest : public DisplayTest {
protected:
    // Each change, then five frames: the hash of the back buffer after every frame. The sprites
    // are large enough for a picture of them to pay for itself within three frames.
    std::vector<uint64_t> RunFrames(bool keep, int32_t groundOp)
    {
        CQorvuDisplayManager* display = GetDisplayManager();
        CQorvuSurface& back = *display->GetBackBuffer();
        back.Clear();
        host::headless::SetClock(1000);
        EnableKeptComposition(keep);
        std::vector<uint64_t> hashes;
        Scene scene(back.Width(), back.Height(), groundOp);
        int x = 0;
        for (const Change& change : Changes()) {
            change(scene);
            for (int frame = 0; frame < kFramesPerChange; ++frame) {
                scene.top.MoveXY(x, 40 + x / 3);
                x = (x + 37) % (back.Width() - 20);
                host::headless::AdvanceClock(40);
                display->DrawTopScreenSprites();
                hashes.push_back(HashOf(back));
            }
        }
        return hashes;
    }
};

} // namespace

TEST_F(KeptCompositionTest, FramesFromTheKeptPictureEqualFramesDrawnWholeThroughEveryChange)
{
    ASSERT_NE(MakeDisplay(), nullptr);
    const std::vector<uint64_t> whole = RunFrames(false, int32_t(BlitOp::Copy));
    EXPECT_EQ(GetKeptCompositionStats().restores, 0);
    const std::vector<uint64_t> kept = RunFrames(true, int32_t(BlitOp::Copy));
    ASSERT_EQ(kept.size(), whole.size());
    for (size_t i = 0; i < whole.size(); ++i) {
        EXPECT_EQ(kept[i], whole[i]) << "frame " << i << " after change " << i / kFramesPerChange;
    }
    // Frames after almost every change came from a picture taken anew.
    const KeptCompositionStats stats = GetKeptCompositionStats();
    EXPECT_GE(stats.restores, int(Changes().size()));
    EXPECT_GE(stats.keeps, 10);
}

// A blend at full alpha leaves a trace of what it covered (the SSE2 kernel gives 0xFE over a darker
// pixel): a picture of it would differ from the frame drawn over the last one.
TEST_F(KeptCompositionTest, NothingIsKeptOverAGroundThatBlends)
{
    ASSERT_NE(MakeDisplay(), nullptr);
    const std::vector<uint64_t> whole = RunFrames(false, int32_t(BlitOp::Blend));
    const std::vector<uint64_t> kept = RunFrames(true, int32_t(BlitOp::Blend));
    EXPECT_EQ(kept, whole);
    // Only the two changes that made the ground a copy for a while.
    EXPECT_LE(GetKeptCompositionStats().keeps, 2);
}

// The checked frame draws its sprites and compares: a picture made stale behind the surface's back
// (written without taking its pixels for writing) is caught, so a checked run proves the pictures.
TEST_F(KeptCompositionTest, ACheckedFrameCountsAPictureThatWouldHaveLeftAPixelDifferent)
{
    CQorvuDisplayManager* display = MakeDisplay();
    ASSERT_NE(display, nullptr);
    CQorvuSurface& back = *display->GetBackBuffer();
    CheckKeptComposition(true);
    Scene scene(back.Width(), back.Height(), int32_t(BlitOp::Copy));
    for (int frame = 0; frame < 8; ++frame) {
        display->DrawTopScreenSprites();
    }
    EXPECT_GE(GetKeptCompositionStats().restores, 2);
    EXPECT_EQ(GetKeptCompositionStats().mismatches, 0);
    const_cast<uint32_t*>(scene.picC.ReadPixels())[5] ^= 0x00FFFFFFu;
    display->DrawTopScreenSprites();
    EXPECT_EQ(GetKeptCompositionStats().mismatches, 1);
}

// A sprite drawn beyond the ground's rectangle ends what a picture may hold: outside the ground
// the frame blends over what the frame before left.
TEST_F(KeptCompositionTest, APictureHoldsOnlyTheSpritesInsideItsGround)
{
    CQorvuDisplayManager* display = MakeDisplay();
    ASSERT_NE(display, nullptr);
    CQorvuSurface groundPicture, over, inside;
    Pattern(groundPicture, 200, 100, 7, true);
    Pattern(over, 30, 30, 8, false);
    Pattern(inside, 30, 30, 9, false);
    CQorvuSprite ground, across, within;
    Scene::Show(ground, groundPicture, 1, nullptr, int32_t(BlitOp::Copy));
    ground.MoveXY(50, 50);
    Scene::Show(within, inside, 2, nullptr, int32_t(BlitOp::Blend));
    within.MoveXY(60, 60);
    Scene::Show(across, over, 3, nullptr, int32_t(BlitOp::Blend));
    across.MoveXY(240, 60); // past the ground's right edge at 250
    CheckKeptComposition(true);
    for (int frame = 0; frame < 12; ++frame) { // the small sprite pays for its picture in eight
        display->DrawTopScreenSprites();
    }
    EXPECT_EQ(GetKeptCompositionStats().keeps, 1);
    EXPECT_GE(GetKeptCompositionStats().restores, 3);
    EXPECT_EQ(GetKeptCompositionStats().mismatches, 0);
}

// A darkening that holds its level recolours alike every frame: the picture holds it with the
// ground under it (nothing else lies between), while its transition is drawn every frame.
TEST_F(KeptCompositionTest, AScreenEffectHoldingItsLevelIsKeptWithTheGroundUnderIt)
{
    CQorvuDisplayManager* display = MakeDisplay();
    ASSERT_NE(display, nullptr);
    CQorvuSurface& back = *display->GetBackBuffer();
    CQorvuSurface groundPicture, topPicture;
    Pattern(groundPicture, back.Width(), back.Height(), 10, true);
    Pattern(topPicture, 20, 20, 11, false);
    CQorvuSprite ground, top;
    Scene::Show(ground, groundPicture, 1, nullptr, int32_t(BlitOp::Copy));
    Scene::Show(top, topPicture, 10, nullptr, int32_t(BlitOp::Blend));
    host::headless::SetClock(1000);
    GetTopScreen()->GetScreenEffect(1).Begin(100, 5, 90, 0);
    CheckKeptComposition(true);
    for (int frame = 0; frame < 4; ++frame) { // the transition and its first held frame
        host::headless::AdvanceClock(40);
        top.MoveXY(frame * 7, 3);
        display->DrawTopScreenSprites();
    }
    EXPECT_EQ(GetKeptCompositionStats().keeps, 0);
    for (int frame = 0; frame < 5; ++frame) {
        host::headless::AdvanceClock(40);
        top.MoveXY(frame * 7, 9);
        display->DrawTopScreenSprites();
    }
    EXPECT_EQ(GetKeptCompositionStats().keeps, 1);
    EXPECT_GE(GetKeptCompositionStats().restores, 3);
    EXPECT_EQ(GetKeptCompositionStats().mismatches, 0);
}

// Taking a picture costs a copy of its region: a small sprite that changes every other frame is
// drawn every frame rather than taken into a picture at every second one.
TEST_F(KeptCompositionTest, ASmallSpriteThatKeepsChangingIsNotTakenIntoAPictureOverAndOver)
{
    CQorvuDisplayManager* display = MakeDisplay();
    ASSERT_NE(display, nullptr);
    CQorvuSurface& back = *display->GetBackBuffer();
    Scene scene(back.Width(), back.Height(), int32_t(BlitOp::Copy));
    CheckKeptComposition(true);
    for (int frame = 0; frame < 40; ++frame) {
        scene.b.SetAlpha(frame % 4 < 2 ? 255 : 200);
        display->DrawTopScreenSprites();
    }
    // One picture of the ground and a, under b; b and c drawn over it every frame.
    EXPECT_EQ(GetKeptCompositionStats().keeps, 1);
    EXPECT_GE(GetKeptCompositionStats().restores, 30);
    EXPECT_EQ(GetKeptCompositionStats().mismatches, 0);
}
