/*
 * Plays the timed animation that presents both players before a match: plates, six cards a side,
 * fame at stake and win streaks over a centred background. PlayMatchingAnime collects the data
 * into a setup and drives the view through Open, repeated Step calls and Close. Open copies its
 * allocator, id and priority from the setup, so the setup must be given first; it also draws the
 * contents and starts the clock. Step derives positions, alphas and sounds from the elapsed time,
 * so a slow machine skips ahead and does not play longer.
 */
#include "online/scenes/online_matching_anime.h"

#include <algorithm>
#include <cstdlib>

#include "blit/surface.h"
#include "host/bytes.h"
#include "host/system_info.h"
#include "online/scenes/online_after_battle_view.h"
#include "online/scenes/online_change_brave.h"
#include "online/scenes/online_frame_buffer.h"
#include "online/scenes/online_main_manager.h"
#include "online/scenes/online_user_store.h"
#include "online/scenes/online_world_copy.h"
#include "online/scenes/qorvu_net.h"
#include "online/scenes/scene_parts.h"
#include "platform/frame_step.h"
#include "platform/text_format.h"
#include "sound/sound_front.h"
#include "ui/draw/draw_utils.h"
#include "ui/image/image_set_cache.h"
#include "ui/sprite/image_sprite.h"
#include "ui/sprite/screen_effect.h"
#include "ui/sprite/sprite_screen.h"
#include "ui/text/text_area.h"
#include "ui/view/display_manager.h"
#include "ui/view/view_objects.h"
#include "ui/widget/net_card.h"

namespace {

constexpr int kAnimeSet = 150;
constexpr int kBackgroundResource = 498;
constexpr Size kBackgroundSize{1920, 1200};
// The two columns of kLayout are coordinates in these design areas; LayoutRect centres the chosen
// area on the screen.
constexpr Size kSmallDesign{1024, 576}, kLargeDesign{1280, 720};
constexpr int kEmblemImage = 2510, kTitleRiseImage = 2507, kTitleFallImage = 2508;
constexpr int kStreakSet = 95, kStreakFirst = 1380, kStreakLast = 1388;
constexpr int kFameGaugeLeft = 2478, kFameGaugeRight = 2484, kRowGaugeLeft = 2471, kRowGaugeRight = 2477;
constexpr int kGaugeSide = 160;
constexpr int kBgm = 22;
constexpr int kSoundPlate = 10, kSoundEmblem = 11, kSoundTitle = 22;
constexpr int kFadeMs = 1000;
// Places in m_images. Around them lie the own cards at 0-5, the other side's at 6-11, the gauge
// rows at 14-16 and the emblem's layers at 21-23; the loops below count on this order.
constexpr int kOwnPlate = 12, kOtherPlate = 13, kOwnStreak = 17, kOtherStreak = 18, kOwnTitle = 19, kOtherTitle = 20;
// A sign, four digits and the terminator, as in "+9999"; this is why FormatFameChange limits its
// value to four digits.
constexpr int kFameFieldBytes = 6;

struct LayoutRow {
    Rect small, large;
};
// Image sprites 0-23 and text sprites 24-34.
constexpr LayoutRow kLayout[35] = {
    {{136, 101, 90, 128}, {192, 62, 144, 202}},   {{136, 245, 90, 128}, {192, 286, 144, 202}},
    {{136, 389, 90, 128}, {192, 510, 144, 202}},  {{24, 60, 90, 128}, {24, 10, 144, 202}},
    {{24, 204, 90, 128}, {24, 234, 144, 202}},    {{24, 348, 90, 128}, {24, 458, 144, 202}},
    {{798, 101, 90, 128}, {944, 62, 144, 202}},   {{798, 245, 90, 128}, {944, 286, 144, 202}},
    {{798, 389, 90, 128}, {944, 510, 144, 202}},  {{910, 60, 90, 128}, {1112, 10, 144, 202}},
    {{910, 204, 90, 128}, {1112, 234, 144, 202}}, {{910, 348, 90, 128}, {1112, 458, 144, 202}},
    {{252, 130, 224, 312}, {380, 202, 224, 312}}, {{548, 130, 224, 312}, {676, 202, 224, 312}},
    {{252, 461, 520, 36}, {380, 533, 520, 36}},   {{252, 499, 520, 36}, {380, 571, 520, 36}},
    {{252, 529, 520, 36}, {380, 601, 520, 36}},   {{290, 85, 148, 40}, {418, 157, 148, 40}},
    {{583, 85, 148, 40}, {711, 157, 148, 40}},    {{250, 8, 228, 80}, {378, 80, 228, 80}},
    {{546, 8, 228, 80}, {674, 80, 228, 80}},      {{384, 164, 256, 248}, {512, 236, 256, 248}},
    {{384, 164, 256, 248}, {512, 236, 256, 248}}, {{384, 164, 256, 248}, {512, 236, 256, 248}},
    {{464, 467, 96, 24}, {592, 539, 96, 24}},     {{376, 467, 72, 24}, {504, 539, 72, 24}},
    {{576, 467, 72, 24}, {704, 539, 72, 24}},     {{472, 507, 80, 20}, {600, 579, 80, 20}},
    {{396, 507, 50, 20}, {524, 579, 50, 20}},     {{578, 507, 50, 20}, {706, 579, 50, 20}},
    {{472, 537, 80, 20}, {600, 609, 80, 20}},     {{396, 537, 50, 20}, {524, 609, 50, 20}},
    {{578, 537, 50, 20}, {706, 609, 50, 20}},     {{305, 95, 120, 20}, {433, 167, 120, 20}},
    {{598, 95, 120, 20}, {726, 167, 120, 20}},
};
// Text sprites: style, alignment (0 left, 1 right, 2 centred), font size.
struct TextLook {
    int style, alignment, fontSize;
};
// In threes for fame, victory and defeat: label, own value, other value, then the two streaks. Own
// values are aligned right and the other side's left, so both stand close to the label between
// them.
constexpr TextLook kTextLooks[COnlineMatchingAnime::kTexts] = {
    {5, 2, 1}, {0, 1, 1}, {0, 0, 1}, {5, 2, 0}, {0, 1, 0}, {0, 0, 0},
    {5, 2, 0}, {0, 1, 0}, {0, 0, 0}, {0, 2, 0}, {0, 2, 0},
};

// Keys are a frame at 30 per second and a value. The plate starts 270 pixels left of its place, is
// 5 pixels past it at frame 10 and rests at frame 15, half a second in.
constexpr Keyframe kOwnPlateX[] = {{0, -270}, {0, -270}, {10, 5}, {15, 0}};
constexpr Keyframe kOwnPlateAlpha[] = {{0, 0}, {0, 0}, {10, 100}};
// The own plate's course, ten frames later. Step negates the offsets, so this plate comes in from
// the right.
constexpr Keyframe kOtherPlateX[] = {{0, -270}, {10, -270}, {20, 5}, {25, 0}};
constexpr Keyframe kOtherPlateAlpha[] = {{0, 0}, {10, 0}, {20, 100}};
constexpr Keyframe kRowsAlpha[] = {{0, 0}, {25, 0}, {40, 100}, {360, 100}};
// Jumps to 63 percent within one frame at 90, then dies away by frame 120 while kFlashX spreads
// the two flash layers 100 pixels apart from their place.
constexpr Keyframe kFlashAlpha[] = {{0, 0}, {89, 0}, {90, 63}, {120, 0}, {360, 0}};
constexpr Keyframe kFlashX[] = {{0, 0}, {90, 0}, {120, 100}, {360, 100}};
constexpr Keyframe kEmblemAlpha[] = {{0, 0}, {65, 0}, {90, 100}, {360, 100}};
// Values of a colour byte, not percent: 64 is the resting level and 255 the peak at frame 105.
constexpr Keyframe kEmblemBrightness[] = {{0, 64}, {90, 64}, {105, 255}, {120, 64}, {360, 64}};
constexpr Keyframe kTitleAlpha[] = {{0, 0}, {165, 0}, {172, 100}, {360, 100}};
// In percent. The title plate shrinks from 150 to its normal size in the seven frames in which
// kTitleAlpha brings it in, from frame 165 (5.5 seconds).
constexpr Keyframe kTitleScale[] = {{0, 150}, {165, 150}, {172, 100}, {360, 100}};

// Taking the array by reference lets N count the keys, so a table can grow without a length to
// keep in step.
template <int N> int32_t At(const Keyframe (&keys)[N], int32_t f)
{
    return InterpolateKeyframes(f, keys, N);
}

template <int N> uint8_t Alpha(const Keyframe (&keys)[N], int32_t f)
{
    // Turns percent into a byte: 63 gives 63 * 255 / 100 = 160. The clamp comes before the cast,
    // which would otherwise wrap a value above 255 round to a faint one.
    return uint8_t(std::clamp(At(keys, f) * 255 / 100, 0, 255));
}

// Used for the own user's bytes as well as the match result, so both blocks must hold the fame as
// a 32-bit value at byte 140. No block gives 0.
int32_t PlateFame(const uint8_t* plate)
{
    return plate != nullptr ? int32_t(host::ReadLE32(plate + 140)) : 0;
}

// The match result block.
constexpr int kResultStreak = 380, kResultOwnVictory = 392, kResultOwnDefeat = 396;
// A deck is six 16-bit card ids in a row from its offset.
constexpr int kResultOtherVictory = 400, kResultOtherDefeat = 404, kResultOwnDeck = 408, kResultOtherDeck = 448;
constexpr int kDetailStreak = 180;
constexpr int kUserIdOffset = 160;

} // namespace

void InitMatchingAnimeSetup(MatchingAnimeSetup* setup)
{
    *setup = MatchingAnimeSetup();
}

// The caller's buffer must hold kFameFieldBytes. A change of 12000 gives "+9999", -12 gives "-12"
// and 0 gives "±0".
void FormatFameChange(int32_t change, char* out)
{
    // Limiting first also keeps the negation below from overflowing on the lowest 32-bit value.
    const int32_t c = std::clamp(change, -9999, 9999);
    if (c > 0) {
        FormatTextBounded(out, kFameFieldBytes, "+%d", c);
    } else if (c < 0) {
        FormatTextBounded(out, kFameFieldBytes, "-%d", -c);
    } else {
        FormatTextBounded(out, kFameFieldBytes, "±%d", c);
    }
}

// The changes are signed amounts added to the present fame, and both outcomes are tried. Were a
// level to begin at 1000, fame 990 with +20 for a victory would give 1.
int CanTitleRise(int32_t fame, int32_t victory, int32_t defeat)
{
    const int now = GetTitleLevelForFame(fame);
    return GetTitleLevelForFame(fame + victory) > now || GetTitleLevelForFame(fame + defeat) > now ? 1 : 0;
}

// Can be 1 together with CanTitleRise, when victory leads to a higher level and defeat to a lower
// one.
int CanTitleFall(int32_t fame, int32_t victory, int32_t defeat)
{
    const int now = GetTitleLevelForFame(fame);
    return GetTitleLevelForFame(fame + victory) < now || GetTitleLevelForFame(fame + defeat) < now ? 1 : 0;
}

COnlineMatchingAnime::~COnlineMatchingAnime()
{
    Close();
}

uint32_t COnlineMatchingAnime::Now() const
{
    return host::GetTickCountMs();
}

void COnlineMatchingAnime::PlaySound(int id)
{
    PlaySoundById(id);
}

int COnlineMatchingAnime::Frame()
{
    // A result other than 0 makes Step report the end of the animation.
    return FrameStepKeepingQuit();
}

int32_t COnlineMatchingAnime::OwnFame() const
{
    return PlateFame(m_setup.ownPlayer);
}

int32_t COnlineMatchingAnime::OtherFame() const
{
    return PlateFame(m_setup.otherPlayer);
}

// Decides in one place whether a side's title plate is shown, whether it is redrawn during the
// animation, and whether the title sound is played.
int COnlineMatchingAnime::TitleCanChange(int side) const
{
    const int32_t fame = side == 0 ? OwnFame() : OtherFame();
    const int32_t victory = side == 0 ? m_setup.ownVictoryChange : m_setup.otherVictoryChange;
    const int32_t defeat = side == 0 ? m_setup.ownDefeatChange : m_setup.otherDefeatChange;
    return CanTitleRise(fame, victory, defeat) != 0 || CanTitleFall(fame, victory, defeat) != 0 ? 1 : 0;
}

Rect COnlineMatchingAnime::LayoutRect(int sprite) const
{
    const Size design = m_large != 0 ? kLargeDesign : kSmallDesign;
    const Rect r = m_large != 0 ? kLayout[sprite].large : kLayout[sprite].small;
    // With the small design on a 1024 by 768 screen the vertical offset is (768 - 576) / 2 = 96,
    // so a sprite at y 130 lands at 226. A screen smaller than the design gives negative offsets
    // and cuts both edges alike.
    return Rect{r.x + (ScreenWidth() - design.w) / 2, r.y + (ScreenHeight() - design.h) / 2, r.w, r.h};
}

void COnlineMatchingAnime::Open()
{
    if (m_open) {
        return;
    }
    m_open = true;
    m_allocator = m_setup.allocator;
    m_id = m_setup.viewId;
    m_priority = m_setup.priority;
    SetParent(nullptr);
    const int32_t sw = ScreenWidth(), sh = ScreenHeight();
    Place(Rect{0, 0, sw, sh});
    m_large = IsLargeScreen(sw, sh);
    // Held before the sprites are drawn and given back in Close after they are freed.
    HoldImageSet(kAnimeSet, 1);
    m_background = NewSurface(m_allocator);
    // A surface that cannot be created is dropped and the animation goes on without a background.
    if (m_background != nullptr && !m_background->Create(sw, sh, m_allocator)) {
        DeleteSurface(m_background);
        m_background = nullptr;
    }
    if (m_background != nullptr) {
        // Filled first because a screen larger than the picture keeps a margin that the picture
        // does not cover.
        m_background->FillRect(Rect{0, 0, sw, sh}, 0, 0xFF000000);
        // The picture centred: the part of it the screen shows.
        const int32_t ox = (sw - kBackgroundSize.w) / 2, oy = (sh - kBackgroundSize.h) / 2;
        // A 1280 by 720 screen gives offsets -320 and -240, so the source starts at (320, 240) and
        // the target at (0, 0). At 2560 by 1440 they are 320 and 120: the whole picture is used
        // and placed at (320, 120).
        const Rect source{std::max(0, -ox), std::max(0, -oy), std::min(sw, kBackgroundSize.w),
                          std::min(sh, kBackgroundSize.h)};
        const Rect target{std::max(0, ox), std::max(0, oy), source.w, source.h};
        LoadRawPictureResource(kBackgroundResource, &m_background, m_allocator, kBackgroundSize, source, target);
        CreateSprite(Rect{0, 0, sw, sh});
        if (m_sprite != nullptr) {
            m_sprite->m_desc.source = m_background;
            SetSpriteSourceRect(Rect{0, 0, sw, sh});
        }
    }
    for (int n = 0; n < kImages; ++n) {
        Rect r = LayoutRect(n);
        // The title plates need surfaces half as large again, because kTitleScale starts at 150
        // percent: 228 by 80 becomes 342 by 120.
        if (n == kOwnTitle || n == kOtherTitle) {
            r.w = r.w * 3 / 2;
            r.h = r.h * 3 / 2;
        }
        m_images[n] = MakeScenePicture(m_allocator, r, m_priority + 1, nullptr, BlitOp::Blend);
        ShowSceneSprite(m_images[n], 1);
    }
    DrawImages();
    for (int k = 0; k < kTexts; ++k) {
        // Text rectangles follow the image ones in kLayout, hence the index kImages + k.
        m_texts[k] = MakeSceneText(m_allocator, LayoutRect(kImages + k), m_priority + 1, nullptr);
        if (m_texts[k] != nullptr) {
            m_texts[k]->m_desc.op = int32_t(BlitOp::Blend);
        }
        ShowSceneSprite(m_texts[k], 1);
    }
    DrawTexts();
    AttachSprites();
    SetVisible(1);
    if (CQorvuSpriteScreen* top = GetTopScreen()) {
        m_effect = &top->GetScreenEffect(0);
        // With duration 0 the cover is up at once, above the view's sprites; Step lifts it with a
        // fade. Without a top screen m_effect stays null and the fades are left out.
        m_effect->Begin(0, std::max<uint32_t>(m_priority + 100, 0x100000), 255, 0);
    }
    // Read after loading and drawing, so the time these take is not cut from the animation.
    m_startTime = Now();
    m_elapsed = m_previousElapsed = 0;
    PlayBgm(kBgm);
}

void COnlineMatchingAnime::DrawImages()
{
    const int layout = m_large != 0 ? 1 : 0;
    for (int side = 0; side < 2; ++side) {
        const int32_t* deck = side == 0 ? m_setup.ownDeck : m_setup.otherDeck;
        for (int i = 0; i < 6; ++i) {
            CImageSprite* card = m_images[side * 6 + i];
            // An id below 0 or above the limit leaves its card place empty.
            if (card != nullptr && card->GetOwnSurface() != nullptr && deck[i] >= 0 && deck[i] <= kNetCardIdLimit) {
                DrawNetCard(deck[i], 0, layout, card->GetOwnSurface(), 0, m_allocator);
            }
        }
        const uint8_t* player = side == 0 ? m_setup.ownPlayer : m_setup.otherPlayer;
        CImageSprite* plate = m_images[side == 0 ? kOwnPlate : kOtherPlate];
        // A player block whose first byte is 0 is treated as empty and its plate stays undrawn.
        if (plate != nullptr && plate->GetOwnSurface() != nullptr && player != nullptr && player[0] != 0) {
            NetUserPlateData data;
            ReadNetUserPlate(player, &data);
            DrawNetUserPlate(plate->GetOwnSurface(), &data);
        }
    }
    for (int row = 14; row <= 16; ++row) {
        if (m_images[row] != nullptr && m_images[row]->GetOwnSurface() != nullptr) {
            CQorvuSurface* s = m_images[row]->GetOwnSurface();
            const bool fame = row == 14;
            DrawTwoSidedGauge(fame ? kFameGaugeLeft : kRowGaugeLeft, fame ? kFameGaugeRight : kRowGaugeRight, &s,
                              Rect{0, 0, s->Width(), s->Height()}, kGaugeSide, kGaugeSide, 1);
        }
    }
    for (int n : {kOwnStreak, kOtherStreak}) {
        DrawScenePictureFrame(m_images[n], kStreakSet, kStreakFirst, kStreakLast, m_allocator);
    }
    DrawTitlePlate(0, 100);
    DrawTitlePlate(1, 100);
    // The three layers carry the same image. Step makes 21 and 22 drift apart as the flash, while
    // 23 stays as the emblem.
    for (int n = 21; n <= 23; ++n) {
        if (m_images[n] != nullptr && m_images[n]->GetOwnSurface() != nullptr) {
            CQorvuSurface* s = m_images[n]->GetOwnSurface();
            BlitImageToRect(Rect{0, 0, s->Width(), s->Height()}, kEmblemImage, s, BlitOp::Blend, BlitFilter::Bilinear);
        }
    }
}

// Called again for each animated frame. The scale is in percent and must stay within the 150 the
// surface was made for.
void COnlineMatchingAnime::DrawTitlePlate(int side, int scale)
{
    CImageSprite* plate = m_images[side == 0 ? kOwnTitle : kOtherTitle];
    if (plate == nullptr || plate->GetOwnSurface() == nullptr) {
        return;
    }
    CQorvuSurface* s = plate->GetOwnSurface();
    // Cleared first: as the scale falls, the larger image of the frame before would leave a rim
    // around the new one.
    s->FillRect(Rect{0, 0, s->Width(), s->Height()}, 0, 0);
    const int32_t fame = side == 0 ? OwnFame() : OtherFame();
    const int32_t victory = side == 0 ? m_setup.ownVictoryChange : m_setup.otherVictoryChange;
    const int32_t defeat = side == 0 ? m_setup.ownDefeatChange : m_setup.otherDefeatChange;
    const int rise = CanTitleRise(fame, victory, defeat), fall = CanTitleFall(fame, victory, defeat);
    if (rise == 0 && fall == 0) {
        return;
    }
    const Rect place = LayoutRect(side == 0 ? kOwnTitle : kOtherTitle);
    const int w = place.w * scale / 100, h = place.h * scale / 100;
    // Where both a rise and a fall are possible, the rise is shown.
    BlitImageToRect(Rect{0, 0, w, h}, rise != 0 ? kTitleRiseImage : kTitleFallImage, s, BlitOp::Blend,
                    BlitFilter::Bilinear);
    // Keeps the scaled image centred on its place: at 150 percent a width of 228 becomes 342, and
    // the sprite moves (228 - 342) / 2 = -57 pixels sideways and -20 vertically.
    plate->Move(FieldPoint{place.x + (place.w - w) / 2, place.y + (place.h - h) / 2});
}

void COnlineMatchingAnime::DrawTexts()
{
    char text[32];
    const auto draw = [this](int k, const char* s) {
        CFontSprite* sprite = m_texts[k];
        if (sprite == nullptr || sprite->GetOwnSurface() == nullptr) {
            return;
        }
        CQorvuSurface* surface = sprite->GetOwnSurface();
        surface->FillRect(Rect{0, 0, surface->Width(), surface->Height()}, 0, 0);
        CTextArea area(surface);
        ApplyTextStyle(kTextLooks[k].style, &area);
        area.SetFontSize(kTextLooks[k].fontSize);
        area.m_area = Rect{0, 0, surface->Width(), surface->Height()};
        area.DrawStringAligned(nullptr, kTextLooks[k].alignment, s);
    };
    draw(0, "勇名");
    // The cap keeps the number to six digits for its narrow field; the streaks below are held to
    // three in the same way.
    FormatTextBounded(text, int(sizeof(text)), "%d", std::min(OwnFame(), 999999));
    draw(1, text);
    FormatTextBounded(text, int(sizeof(text)), "%d", std::min(OtherFame(), 999999));
    draw(2, text);
    draw(3, "勝利時");
    FormatFameChange(m_setup.ownVictoryChange, text);
    draw(4, text);
    FormatFameChange(m_setup.otherVictoryChange, text);
    draw(5, text);
    draw(6, "敗北時");
    FormatFameChange(m_setup.ownDefeatChange, text);
    draw(7, text);
    FormatFameChange(m_setup.otherDefeatChange, text);
    draw(8, text);
    FormatTextBounded(text, int(sizeof(text)), "%d連勝中", std::min(m_setup.ownStreak, 999));
    draw(9, text);
    FormatTextBounded(text, int(sizeof(text)), "%d連勝中", std::min(m_setup.otherStreak, 999));
    draw(10, text);
}

void COnlineMatchingAnime::SetVisible(int flag)
{
    // Everything is switched first and the exceptions are hidden after it; the other way round
    // they would be shown again.
    CView::SetVisible(flag);
    ShowSceneSprites(m_images, flag);
    ShowSceneSprites(m_texts, flag);
    for (int side = 0; side < 2; ++side) {
        if (TitleCanChange(side) == 0) {
            ShowSceneSprite(m_images[side == 0 ? kOwnTitle : kOtherTitle], 0);
        }
        // A streak is shown from two wins on: with 1 both the plate and its text stay hidden.
        if ((side == 0 ? m_setup.ownStreak : m_setup.otherStreak) < 2) {
            ShowSceneSprite(m_images[side == 0 ? kOwnStreak : kOtherStreak], 0);
            ShowSceneSprite(m_texts[9 + side], 0);
        }
    }
}

int COnlineMatchingAnime::Step()
{
    // Must be saved before m_elapsed is renewed, so that both ends of the step's time span are
    // known.
    m_previousElapsed = m_elapsed;
    // The unsigned difference stays right when the tick counter wraps: start 0xFFFFFF00 and now
    // 0x100 give 512 ms.
    m_elapsed = int32_t(Now() - m_startTime);
    if (m_elapsed > kLengthMs) {
        return 0;
    }
    // The frame number for the key tables: 5500 ms gives 165. It follows the clock, not the number
    // of calls.
    const int32_t f = m_elapsed * 30 / 1000;
    const auto place = [this](int n, int32_t dx) {
        if (m_images[n] != nullptr) {
            // Starts from the layout each time, so the offsets do not add up from step to step.
            const Rect r = LayoutRect(n);
            m_images[n]->Move(FieldPoint{r.x + dx, r.y});
        }
    };
    const auto alpha = [](CQorvuSprite* sprite, uint8_t a) {
        if (sprite != nullptr) {
            sprite->SetAlpha(a);
        }
    };
    place(kOwnPlate, At(kOwnPlateX, f));
    alpha(m_images[kOwnPlate], Alpha(kOwnPlateAlpha, f));
    place(kOtherPlate, -At(kOtherPlateX, f));
    alpha(m_images[kOtherPlate], Alpha(kOtherPlateAlpha, f));
    for (int side = 0; side < 2; ++side) {
        for (int i = 0; i < 6; ++i) {
            // Cards appear one after another, five frames apart, the other side ten frames later:
            // its last card (i = 5) fades in from frame 55 to 65, just as the emblem starts to
            // show.
            const Keyframe keys[] = {{0, 0}, {20 + 5 * i + 10 * side, 0}, {30 + 5 * i + 10 * side, 100}, {360, 100}};
            alpha(m_images[side * 6 + i], Alpha(keys, f));
        }
    }
    const uint8_t rows = Alpha(kRowsAlpha, f);
    for (int n : {14, 15, 16, kOwnStreak, kOtherStreak}) {
        alpha(m_images[n], rows);
    }
    for (CFontSprite* text : m_texts) {
        alpha(text, rows);
    }
    // Multiplied by 0x010101 below, the level is repeated in the three colour bytes, so 64 gives
    // 0x404040. It must stay within 255 or it would carry into the next byte.
    const int32_t brightness = At(kEmblemBrightness, f);
    for (int n = 21; n <= 23; ++n) {
        const uint8_t a = n == 23 ? Alpha(kEmblemAlpha, f) : Alpha(kFlashAlpha, f);
        if (n != 23) {
            place(n, n == 21 ? At(kFlashX, f) : -At(kFlashX, f));
        }
        alpha(m_images[n], a);
        if (m_images[n] != nullptr) {
            // The layer's alpha rides in the tint as well as in the sprite's own alpha.
            m_images[n]->m_desc.tint = (uint32_t(a) << 24) + uint32_t(brightness) * 0x010101u;
        }
    }
    for (int side = 0; side < 2; ++side) {
        if (TitleCanChange(side) != 0) {
            DrawTitlePlate(side, At(kTitleScale, f));
            alpha(m_images[side == 0 ? kOwnTitle : kOtherTitle], Alpha(kTitleAlpha, f));
        }
    }
    if (Passed(0)) {
        PlaySound(kSoundPlate);
    }
    // The moments match the key tables: 333 ms is about frame 10, when the other plate sets off,
    // 2166 about frame 65, when the emblem begins, and 5500 frame 165 for the title.
    if (Passed(333)) {
        PlaySound(kSoundPlate);
    }
    if (Passed(2166)) {
        PlaySound(kSoundEmblem);
    }
    if (Passed(5500) && (TitleCanChange(0) != 0 || TitleCanChange(1) != 0)) {
        PlaySound(kSoundTitle);
    }
    if (m_effect != nullptr && Passed(33)) {
        m_effect->End(kFadeMs, 0);
    }
    // The closing fade takes kFadeMs, so it is complete at 12000 ms, the frame 360 on which
    // several key tables end.
    if (m_effect != nullptr && Passed(11000)) {
        m_effect->Begin(kFadeMs, std::max<uint32_t>(m_priority + 100, 0x100000), 255, 0);
    }
    return Frame() != 0 ? 0 : 1;
}

void COnlineMatchingAnime::Close()
{
    if (!m_open) {
        return;
    }
    m_open = false;
    SetVisible(0);
    if (m_effect != nullptr) {
        // Ends the effect without a fade, also when the animation was stopped halfway through one.
        // The effect belongs to the top screen, so only the pointer is dropped.
        m_effect->End(0, 1);
        m_effect = nullptr;
    }
    DetachSprites();
    for (CFontSprite*& text : m_texts) {
        FreeSceneText(m_allocator, text);
    }
    for (CImageSprite*& image : m_images) {
        FreeScenePicture(m_allocator, image);
    }
    if (m_sprite != nullptr) {
        // The view's sprite draws from m_background, so its pointer is cleared before the surface
        // is deleted.
        m_sprite->m_desc.source = nullptr;
    }
    if (m_background != nullptr) {
        DeleteSurface(m_background);
        m_background = nullptr;
    }
    HoldImageSet(kAnimeSet, 0);
    ReleaseSprite();
}

int COnlineMatchingAnime::AttachSprites()
{
    int ok = AttachSceneSprites(m_images);
    // The texts are attached even when an image failed; a single failure is enough for the result
    // 0.
    ok = AttachSceneSprites(m_texts) != 0 ? ok : 0;
    return CView::AttachSprites() != 0 ? ok : 0;
}

int COnlineMatchingAnime::DetachSprites()
{
    DetachSceneSprites(m_texts);
    DetachSceneSprites(m_images);
    return CView::DetachSprites();
}

int32_t GetOwnWinStreak()
{
    const uint8_t* user = GetNetUserBytes();
    OnlineUserStore* store = GetQorvuNet().Store();
    // The tests run in this order so that the id is read only from an existing block, and the
    // detail below only after its request succeeded. A failure gives 0, which hides the streak.
    if (user == nullptr || store == nullptr ||
        RpcGetUserDetailData(int32_t(host::ReadLE32(user + kUserIdOffset))) == 0) {
        return 0;
    }
    return int32_t(host::ReadLE32(store->userDetail + kDetailStreak));
}

// Returns only when the animation is over. It plays nothing without user bytes, a store or a user
// id other than 0.
void PlayMatchingAnime()
{
    const uint8_t* user = GetNetUserBytes();
    OnlineUserStore* store = GetQorvuNet().Store();
    if (user == nullptr || store == nullptr || host::ReadLE32(user + kUserIdOffset) == 0) {
        return;
    }
    MatchingAnimeSetup setup;
    InitMatchingAnimeSetup(&setup);
    setup.allocator = MakeOnlineDriverSetup().allocator;
    setup.ownPlayer = user;
    setup.ownStreak = GetOwnWinStreak();
    const uint8_t* match = store->matchResult;
    // Points into the store, as ownPlayer points to the user bytes; neither is copied here, so
    // both must stay in place until the animation is closed.
    setup.otherPlayer = match;
    setup.otherStreak = int32_t(host::ReadLE32(match + kResultStreak));
    for (int i = 0; i < 6; ++i) {
        // The signed cast keeps a value such as 0xFFFF as -1, which DrawImages skips, where 65535
        // would be a card number.
        setup.ownDeck[i] = int16_t(host::ReadLE16(match + kResultOwnDeck + 2 * i));
        setup.otherDeck[i] = int16_t(host::ReadLE16(match + kResultOtherDeck + 2 * i));
    }
    const int32_t ownFame = PlateFame(user), otherFame = PlateFame(match);
    // The result block holds the fame after each outcome, the setup wants the change: fame 1200
    // with 1230 after a victory gives +30, and 1190 after a defeat gives -10.
    setup.ownVictoryChange = int32_t(host::ReadLE32(match + kResultOwnVictory)) - ownFame;
    setup.otherVictoryChange = int32_t(host::ReadLE32(match + kResultOtherVictory)) - otherFame;
    setup.ownDefeatChange = int32_t(host::ReadLE32(match + kResultOwnDefeat)) - ownFame;
    setup.otherDefeatChange = int32_t(host::ReadLE32(match + kResultOtherDefeat)) - otherFame;
    CreateOnlineFrameBuffer();
    COnlineMatchingAnime anime;
    anime.SetSetup(setup);
    anime.Open();
    while (anime.Step() != 0) {
    }
    // Closed by hand because the destructor would run only after the frame buffer is destroyed.
    anime.Close();
    DestroyOnlineFrameBuffer();
}
