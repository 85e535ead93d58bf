/*
 * Builds a command window's strip out of image sprites once, after which calls change only their
 * pictures, places, priorities and visibility. The setters store the gauge and the held points,
 * and Animate turns those two numbers and two running clocks into pictures through the static
 * image functions. An animated change of the points starts a two-second flash, and while it lasts
 * Animate alone decides what the gauge pips show. Build has to come first, since Animate does
 * nothing without it; Release clears the clocks but keeps both stored numbers.
 */
#include "battle/stage/side_gauge.h"

#include "battle/stage/stage_parts.h"
#include "ui/image/image_set_cache.h"
#include "ui/sprite/sprite_manager.h"
#include "ui/view/view.h"

namespace {

constexpr int kGaugeStrip = 2;
constexpr int kFirstGlowImage = 2558;
constexpr int kFirstFlashPipImage = 2561;
constexpr int kFirstFlashImage = 2772;
constexpr int kSecondRowFirstImage = 2778;
constexpr int kRowImages[2] = {6, 10};

// Parts other than the frame may fail to be made without stopping Build, so a picture change
// passes over the absent ones.
void SetPartImage(CImageSprite& s, int image)
{
    if (IsPartPresent(s)) {
        s.SetImage(image);
    }
}

} // namespace

// The first 500 ms hold one picture, then three more follow at 100 ms each: clock 501 gives (501 -
// 401) / 100 = 1 and clock 800 gives 3. Rising uses a second set five pictures further on. After
// 800 the -1 tells Animate to go back to the plain pip.
int BtlSideGauge::FlashPipImage(int32_t clock, int rising)
{
    const int r = rising != 0 ? 5 : 0;
    if (clock <= 500) {
        return kFirstFlashPipImage + r;
    }
    if (clock <= 800) {
        return kFirstFlashPipImage + (clock - 401) / 100 + r;
    }
    return -1;
}

// Each sprite starts 100 ms after its left neighbour, and the second row 100 ms after the first.
// Row 1, sprite 2 at clock 1000 has t = 1000 - 800 = 200, so k = 1 and the falling picture is
// 2779. The 16 added for rising skips the 6 + 10 falling pictures. The last sprite ends at 900 +
// 1000 = 1900, inside the flash's 2000 ms.
int BtlSideGauge::FlashSpriteImage(int row, int j, int32_t clock, int rising)
{
    const int32_t t = clock - (500 + 100 * row + 100 * j);
    const int count = kRowImages[row & 1];
    if (t < 0 || t > 100 * count) {
        return -1;
    }
    // The first window holds its lower bound; each later one is open below and closed above.
    const int k = t <= 100 ? 0 : (t - 1) / 100;
    return (row == 0 ? kFirstFlashImage : kSecondRowFirstImage) + k + (rising != 0 ? 16 : 0);
}

// Points go in pairs: 1 and 2 give the first picture, 3 and 4 the second, 5 and 6 the third.
int BtlSideGauge::GlowImage(int points)
{
    return points <= 0 ? -1 : kFirstGlowImage + (points - 1) / 2 % 3;
}

int BtlSideGauge::Build(CView* window, int playerFlag, int32_t x, int32_t y, uint32_t b,
                        ovgl::IMemoryAllocator* allocator)
{
    Release();
    parent = window;
    player = playerFlag != 0 ? 1 : 0;
    m_origin = FieldPoint{x, y};
    if (MakeImagePart(frame, FieldPoint{x, y}, b + 1, kFrameImage, window, allocator) == 0) {
        return 0;
    }
    for (int i = 0; i < kGaugePips; ++i) {
        // Every third pip is followed by 7 extra pixels, so the twelve stand in groups of three:
        // pip 2 lies at x + 82, pip 3 at x + 112.
        MakeImagePart(gaugePips[i], FieldPoint{x + 36 + 23 * i + 7 * (i / 3), y + 2}, b + 2, kPipImage, window,
                      allocator);
        ShowPart(gaugePips[i], false);
    }
    const NumberDisplaySetup setup{kGaugeStrip, -4, 2, 0x503, window, x + 6, y + 2};
    number.Build(setup, 1, allocator);
    for (int k = 0; k < kPointPips; ++k) {
        CImageSprite& pip = pointPips[k];
        if (MakeImagePart(pip, FieldPoint{x + 7 + 9 * k, y + 16}, 0x501, kPointPipImage, window, allocator) != 0) {
            // The player's half of the pip is its left one.
            Rect src =
                pip.m_desc.source != nullptr ? Rect{pip.m_desc.srcX, pip.m_desc.srcY, pip.m_w / 2, pip.m_h} : Rect{};
            if (player == 0) {
                src.x += pip.m_w / 2;
            }
            pip.SetSourceRect(src);
            pip.ResizeWH(src.w, src.h);
        }
        ShowPart(pip, false);
    }
    m_glowStart = FieldPoint{x + 7, y + 16};
    MakeImagePart(glow, m_glowStart, b + 3, kFirstGlowImage, window, allocator);
    ShowPart(glow, false);
    for (int row = 0; row < 2; ++row) {
        for (int j = 0; j < kFlashSprites; ++j) {
            MakeImagePart(flash[row][j], FieldPoint{0, 0}, b + 10, row == 0 ? kFirstFlashImage : kSecondRowFirstImage,
                          window, allocator);
            ShowPart(flash[row][j], false);
        }
    }
    built = 1;
    visible = 1;
    return 1;
}

void BtlSideGauge::Release()
{
    if (built == 0 && !IsPartPresent(frame)) {
        return;
    }
    frame.Release();
    for (CImageSprite& s : gaugePips) {
        s.Release();
    }
    for (CImageSprite& s : pointPips) {
        s.Release();
    }
    glow.Release();
    for (auto& row : flash) {
        for (CImageSprite& s : row) {
            s.Release();
        }
    }
    number.Release();
    built = 0;
    visible = 0;
    flashState = kNoFlash;
    flashClock = 0;
    glowClock = 0;
}

void BtlSideGauge::SetPriority(uint32_t r)
{
    SetSpritePriority(frame, r + 1);
    for (CImageSprite& s : pointPips) {
        SetSpritePriority(s, r + 1);
    }
    for (CImageSprite& s : gaugePips) {
        SetSpritePriority(s, r + 2);
    }
    number.SetPriority(r + 2);
    SetSpritePriority(glow, r + 2);
    for (auto& row : flash) {
        for (CImageSprite& s : row) {
            SetSpritePriority(s, r + 5);
        }
    }
}

void BtlSideGauge::SetVisible(int on)
{
    ShowPart(frame, on != 0);
    for (int i = 0; i < kGaugePips; ++i) {
        ShowPart(gaugePips[i], on != 0 && i < gaugeShown);
    }
    // The number is given its value again here because SetTacticPoints leaves it alone while it is
    // hidden.
    if (number.built != 0) {
        number.shown = on != 0 ? 1 : 0;
        number.SetValue(gaugeShown);
    }
    for (int k = 0; k < kPointPips; ++k) {
        ShowPart(pointPips[k], on != 0 && k < heldPoints);
    }
    ShowPart(glow, on != 0 && heldPoints != 0);
    // A running flash is only hidden, not stopped; the next Animate shows its sprites again if the
    // strip is visible.
    for (auto& row : flash) {
        for (CImageSprite& s : row) {
            ShowPart(s, false);
        }
    }
    visible = on != 0 ? 1 : 0;
}

void BtlSideGauge::SetTacticPoints(int n)
{
    n = n < 0 ? 0 : (n > kGaugePips ? kGaugePips : n);
    gaugeShown = n;
    // During a flash all twelve pips may be lit, so only the count is stored; StartFlash applies
    // it when the flash ends.
    if (flashState == kNoFlash) {
        for (int i = 0; i < kGaugePips; ++i) {
            ShowPart(gaugePips[i], visible != 0 && i < n);
        }
    }
    if (number.built != 0 && number.shown != 0) {
        number.SetValue(n);
    }
}

void BtlSideGauge::SetPointCount(int n, int animate)
{
    n = n < 0 ? 0 : (n > kPointPips ? kPointPips : n);
    if (animate != 0) {
        // The direction is judged against the old count, which is why heldPoints is overwritten
        // last.
        flashState = n > heldPoints ? kRising : kFalling;
        flashClock = 0;
        for (int k = 0; k < kPointPips; ++k) {
            ShowPart(pointPips[k], visible != 0 && k < n);
        }
        StartFlash(flashState == kRising ? 1 : 0);
    }
    heldPoints = n;
}

// Puts the strip in its resting state: plain pips up to the gauge, flash sprites hidden and in
// place. It therefore serves both to begin a flash and to clean up after one.
void BtlSideGauge::StartFlash(int rising)
{
    for (int i = 0; i < kGaugePips; ++i) {
        SetPartImage(gaugePips[i], kPipImage);
        ShowPart(gaugePips[i], visible != 0 && i < gaugeShown);
    }
    // Window coordinates, by window and direction.
    const int firstY = player != 0 ? (rising != 0 ? 120 : 108) : (rising != 0 ? 76 : 64);
    const int secondY = player != 0 ? (rising != 0 ? 117 : 114) : (rising != 0 ? 73 : 70);
    const int firstX = player != 0 ? 54 : 66;
    for (int j = 0; j < kFlashSprites; ++j) {
        ShowPart(flash[0][j], false);
        ShowPart(flash[1][j], false);
        flash[0][j].MoveXY(firstX + 81 * j, firstY);
        flash[1][j].MoveXY(firstX + 4 + 81 * j, secondY);
    }
}

void BtlSideGauge::Animate(int32_t frameTime)
{
    if (built == 0) {
        return;
    }
    const int32_t step = frameTime < 0 ? 0 : frameTime;
    glowClock = (glowClock + step) % kGlowMs;
    if (heldPoints == 0) {
        ShowPart(glow, false);
    } else {
        SetPartImage(glow, GlowImage(heldPoints));
        ShowPart(glow, visible != 0);
        // One image width per period for an odd count, two for an even one.
        const int widths = heldPoints % 2 == 0 ? 2 : 1;
        // The glow starts one image width left of its origin. With a width of 18 and an even
        // count, clock 1200 gives 18 * 2 * 1200 / 2400 - 18 = 0, the origin itself, and the second
        // half of the period carries it on to the right.
        glow.MoveXY(m_glowStart.x + glow.m_w * widths * glowClock / kGlowMs - glow.m_w, m_glowStart.y);
    }
    if (flashState == kNoFlash) {
        return;
    }
    const int r = flashState == kRising ? 1 : 0;
    flashClock += step;
    if (flashClock > kFlashMs) {
        flashClock = 0;
        flashState = kNoFlash;
        StartFlash(1);
        return;
    }
    const int pip = FlashPipImage(flashClock, r);
    for (int i = 0; i < kGaugePips; ++i) {
        // While the pip flash has a picture all twelve pips show it, whatever the gauge;
        // afterwards only the filled ones remain.
        SetPartImage(gaugePips[i], pip >= 0 ? pip : kPipImage);
        ShowPart(gaugePips[i], visible != 0 && (pip >= 0 || i < gaugeShown));
    }
    for (int row = 0; row < 2; ++row) {
        for (int j = 0; j < kFlashSprites; ++j) {
            const int image = FlashSpriteImage(row, j, flashClock, r);
            if (image >= 0) {
                SetPartImage(flash[row][j], image);
            }
            ShowPart(flash[row][j], visible != 0 && image >= 0);
        }
    }
}
