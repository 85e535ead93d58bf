/*
 * Plays two full-screen card animations, a fusion of two cards and the reinforcement of one. For
 * each, a blocking Play function puts the view on the stack, calls Setup and Start, then calls
 * Step once a frame until it returns 0 or the program is quitting, and ends with Stop. Steps work
 * out positions, sizes and alphas from the time since Start through keyframes, so a slow frame
 * skips ahead and does not stretch the animation. The fusion ends by handing over to a reveal
 * view, while the reinforcement moves through phases that one step requests and the next one
 * enters.
 */
#include "online/scenes/card_compose_anime.h"

#include <algorithm>

#include "blit/surface.h"
#include "host/system_info.h"
#include "online/scenes/scene_parts.h"
#include "platform/frame_step.h"
#include "sound/sound_front.h"
#include "ui/draw/draw_utils.h"
#include "ui/image/image_set_cache.h"
#include "ui/sprite/image_sprite.h"
#include "ui/view/view_objects.h"
#include "ui/widget/net_card.h"
#include "world/online_tables.h"

namespace {

constexpr int kAnimeSet = 150;
constexpr int kFusionLight = 2505, kFrameImage = 1612, kReinforceLight = 2543, kLevelUpBanner = 2544;
constexpr int kSoundFly = 10, kSoundDone = 9, kSoundLevelUp = 14, kSoundGauge = 127;
constexpr uint32_t kPlainTint = 0xFF404040;
// Milliseconds since Start. The two flight sounds come just before the movement they go with: 666
// ms is still frame 19 and the cards leave at 20; 533 ms is frame 15 and the materials leave at
// 16.
constexpr int32_t kRevealAtMs = 1300, kFusionSoundMs = 666, kGaugeStartMs = 900, kMoveSoundMs = 533;
// kGaugeFillMs is the time for one whole level, however much experience that level takes.
constexpr int32_t kGaugeFillMs = 2000, kPulseMs = 500;
// In frames, 700 ms in all. The banner is gone by frame 17, which leaves four empty frames before
// the next phase.
constexpr int kLevelUpFrames = 21;

// In these tables a key is a frame number at 30 frames a second and a value. This one takes the
// caller's view from opaque to invisible in half a second.
constexpr Keyframe kFadeView[] = {{0, 255}, {1, 255}, {15, 0}};
// Ends at 150 percent, the size for which Start makes the card sprites; a larger value would be
// cut off at the sprite's edge.
constexpr Keyframe kCardScale[] = {{0, 100}, {34, 100}, {44, 150}};
constexpr Keyframe kCardWhite[] = {{0, 0}, {15, 0}, {20, 76}, {34, 255}};
// One row for each of the two lights; the second starts later, gets brighter and is gone sooner.
constexpr Keyframe kLightAlpha[2][4] = {{{0, 0}, {24, 0}, {39, 127}, {56, 0}}, {{0, 0}, {35, 0}, {42, 255}, {51, 0}}};
// The last width is 6/5 of the one before it, 256 * 6 / 5 = 307, as the last height is 360 * 6 / 5
// = 432. Start enlarges the light sprites by the same factor, so the two must change together.
constexpr Keyframe kLightW[2][4] = {{{0, 144}, {24, 144}, {39, 256}, {56, 307}},
                                    {{0, 144}, {35, 144}, {42, 256}, {51, 307}}};
constexpr Keyframe kLightH[2][4] = {{{0, 200}, {24, 200}, {39, 360}, {56, 432}},
                                    {{0, 200}, {35, 200}, {42, 360}, {51, 432}}};

// From here on alphas are percentages and have to go through PercentAlpha, unlike the 0 to 255
// values above.
constexpr Keyframe kMaterialAlpha[] = {{0, 100}, {15, 100}, {23, 50}, {26, 50}, {42, 0}};
constexpr Keyframe kMaterialLightAlpha[] = {{0, 0}, {10, 100}, {15, 100}, {23, 50}, {26, 50}, {42, 0}};
constexpr Keyframe kPulseAlpha[] = {{0, 0}, {8, 100}, {15, 0}};
constexpr Keyframe kBannerAlpha[] = {{0, 0}, {7, 100}, {9, 100}, {17, 0}};
// An offset from the banner's resting place, so it drifts up by 40 pixels while it shows.
constexpr Keyframe kBannerY[] = {{0, 20}, {17, -20}};

// Rounds down to the frame reached: 1300 ms is frame 39.
int32_t FrameOf(int32_t ms)
{
    return ms * 30 / 1000;
}

// The key count comes from the array type, so a table can gain or lose keys without a count to
// keep in step.
template <int N> int32_t At(const Keyframe (&keys)[N], int32_t t)
{
    return InterpolateKeyframes(t, keys, N);
}

// 50 percent becomes 50 * 255 / 100 = 127. The clamp keeps an out-of-range value from wrapping in
// the narrowing to a byte.
template <int N> uint8_t PercentAlpha(const Keyframe (&keys)[N], int32_t t)
{
    return uint8_t(std::clamp(At(keys, t) * 255 / 100, 0, 255));
}

// A negative id marks an empty slot; 0 is a card, and the limit itself still counts as one.
bool IsCard(int32_t id)
{
    return id >= 0 && id <= kNetCardIdLimit;
}

// Needed before a sprite is redrawn at another size, since blending leaves the old pixels wherever
// the new picture does not cover them. A missing sprite or surface is passed over.
void ClearOwn(CImageSprite* sprite)
{
    if (sprite != nullptr && sprite->GetOwnSurface() != nullptr) {
        CQorvuSurface* s = sprite->GetOwnSurface();
        s->FillRect(Rect{0, 0, s->Width(), s->Height()}, 0, 0);
    }
}

void DrawImageWhole(CImageSprite* sprite, int image, BlitFilter filter)
{
    if (sprite != nullptr && sprite->GetOwnSurface() != nullptr) {
        CQorvuSurface* s = sprite->GetOwnSurface();
        BlitImageToRect(Rect{0, 0, s->Width(), s->Height()}, image, s, BlitOp::Blend, filter);
    }
}

// The caller owns the result and frees it with DeleteSurface. Null stands for either failure, and
// a surface whose Create failed is deleted here first. The pixels start out cleared.
CQorvuSurface* MakeSurface(ovgl::IMemoryAllocator* allocator, int w, int h)
{
    CQorvuSurface* surface = NewSurface(allocator);
    if (surface != nullptr && !surface->Create(w, h, allocator)) {
        DeleteSurface(surface);
        return nullptr;
    }
    if (surface != nullptr) {
        surface->FillRect(Rect{0, 0, w, h}, 0, 0);
    }
    return surface;
}

} // namespace

uint32_t NextLevelExp(uint32_t experience)
{
    const int level = GetCardLevelForExp(experience);
    // Thresholds are indexed from 0 and wrap after eight: level 1 reads index 0, level 8 index 7,
    // and a level 9 would read index 0 again. UpdateExpGauge recognises that wrap by a next
    // threshold that is not above the previous one.
    return GetNetConfig()->GetThreshold((level - 1) % 8);
}

uint32_t PrevLevelExp(uint32_t experience)
{
    const int level = GetCardLevelForExp(experience);
    // The first level starts at 0 experience; level 2 starts at index 0, the threshold at which
    // level 1 ended.
    return level == 1 ? 0 : GetNetConfig()->GetThreshold((level - 2) % 8);
}

void InitReinforceRequest(ReinforceRequest* request)
{
    *request = ReinforceRequest();
}

int CountReinforceMaterials(const ReinforceRequest& request)
{
    return int(std::count_if(std::begin(request.materials), std::end(request.materials), IsCard));
}

// ---- the fusion ----

COnlineCardFusionAnime::~COnlineCardFusionAnime()
{
    // Does nothing if Stop has already run, so leaving early and ending normally both clean up
    // once.
    Stop();
}

uint32_t COnlineCardFusionAnime::Now() const
{
    return host::GetTickCountMs();
}

void COnlineCardFusionAnime::PlaySound(int id)
{
    PlaySoundById(id);
}

void COnlineCardFusionAnime::Setup(const FusionRequest& request)
{
    m_request = request;
    m_rects[0] = Rect{request.ax, request.ay, kCard.w, kCard.h};
    m_rects[1] = Rect{request.bx, request.by, kCard.w, kCard.h};
    // Halfway between the left edge of the first card and the right edge of the second. For cards
    // 100 wide at x 100 and 400 that is (100 + 400 + 100) / 2 = 300, midway between their centres.
    // The height comes from the first card alone.
    m_meeting = FieldPoint{(m_rects[0].x + m_rects[1].x + m_rects[1].w) / 2, m_rects[0].y + m_rects[0].h / 2};
    for (int n = 2; n < 4; ++n) {
        m_rects[n] = Rect{m_meeting.x - kLight.w / 2, m_meeting.y - kLight.h / 2, kLight.w, kLight.h};
    }
    // The revealed card is centred on the point where the two cards meet, with a priority well
    // apart from the sprites' own, which is one above the view's.
    Reveal().Setup(FieldPoint{m_meeting.x - COnlineGetCardAnime::kCardSize.w / 2,
                              m_meeting.y - COnlineGetCardAnime::kCardSize.h / 2},
                   request.result, request.priority + 10, request.allocator, 0);
}

void COnlineCardFusionAnime::Start()
{
    // A second Start would load the image set again and overwrite sprites that are still owned.
    if (m_started) {
        return;
    }
    m_started = true;
    m_allocator = m_request.allocator;
    m_priority = m_request.priority;
    SetParent(nullptr);
    Place(Rect{0, 0, ScreenWidth(), ScreenHeight()});
    LoadImageSet(kAnimeSet);
    for (int n = 0; n < kSprites; ++n) {
        // The surfaces are made as large as the sprites will ever be drawn, 150 percent for cards
        // and 6/5 for lights, so that growing needs no new surface.
        const Size size = n < 2 ? Size{kCard.w * 3 / 2, kCard.h * 3 / 2} : Size{kLight.w * 6 / 5, kLight.h * 6 / 5};
        m_sprites[n] = MakeScenePicture(m_allocator, Rect{m_rects[n].x, m_rects[n].y, size.w, size.h}, m_priority + 1,
                                        nullptr, n < 2 ? BlitOp::Blend : BlitOp::AddBlend);
        ShowSceneSprite(m_sprites[n], 1);
    }
    const int32_t ids[2] = {m_request.cardA, m_request.cardB};
    for (int n = 0; n < 2; ++n) {
        // Each card is drawn once into its own surface; RenderCard then scales that picture on
        // every step. An id that is not a card leaves the surface clear.
        m_cards[n] = MakeSurface(m_allocator, kCard.w, kCard.h);
        if (m_cards[n] != nullptr && IsCard(ids[n])) {
            DrawNetCardInPlace(ids[n], m_cards[n], m_allocator);
        }
        RenderCard(n, 0, 100);
    }
    for (int n = 2; n < 4; ++n) {
        ClearOwn(m_sprites[n]);
        if (m_sprites[n] != nullptr && m_sprites[n]->GetOwnSurface() != nullptr) {
            BlitImageToRect(Rect{0, 0, m_rects[n].w, m_rects[n].h}, kFusionLight, m_sprites[n]->GetOwnSurface(),
                            BlitOp::Blend, BlitFilter::Bilinear);
        }
    }
    AttachSprites();
    // Started early but hidden, so that its setup does not fall into the middle of the animation.
    // Step restarts its clock when its moment comes.
    Reveal().Start();
    Reveal().SetVisible(0);
    // Taken last, so that the time spent on loading and drawing is not counted as animation time.
    m_startTime = Now();
    m_elapsed = m_previousElapsed = 0;
}

// Rebuilds the sprite from the stored card picture: white is the alpha of the flash from 0 to 255,
// scale a percentage. The card sits in the top left corner, and Step moves the sprite to keep it
// centred.
void COnlineCardFusionAnime::RenderCard(int n, int white, int scale)
{
    CImageSprite* sprite = m_sprites[n];
    if (sprite == nullptr || sprite->GetOwnSurface() == nullptr) {
        return;
    }
    CQorvuSurface* target = sprite->GetOwnSurface();
    target->FillRect(Rect{0, 0, target->Width(), target->Height()}, 0, 0);
    // The card is drawn at the scale the white flash covers.
    const Rect scaled{0, 0, kCard.w * scale / 100, kCard.h * scale / 100};
    if (m_cards[n] != nullptr) {
        BlitRectTinted(scaled, Rect{0, 0, kCard.w, kCard.h}, target, m_cards[n], kPlainTint, 255, BlitFilter::Bilinear,
                       BlitOp::Blend);
    }
    if (white > 0) {
        // The white rectangle covers just the scaled card and the rest of this surface is clear,
        // so blending the whole of it whitens the card and not the space around it. If the surface
        // cannot be made, this step goes without a flash.
        CQorvuSurface* flash = MakeSurface(m_allocator, target->Width(), target->Height());
        if (flash != nullptr) {
            flash->FillRect(scaled, 0, 0xFFFFFFFF);
            const Rect whole{0, 0, target->Width(), target->Height()};
            BlitRectTinted(whole, whole, target, flash, kPlainTint, uint32_t(white), BlitFilter::None, BlitOp::Blend);
            DeleteSurface(flash);
        }
    }
}

// Returns 1 while there is more to show and 0 when the reveal has ended.
int COnlineCardFusionAnime::Step()
{
    m_previousElapsed = m_elapsed;
    // The unsigned difference remains correct when the tick counter wraps during the animation.
    m_elapsed = int32_t(Now() - m_startTime);
    const int32_t t = FrameOf(m_elapsed);
    if (m_request.fadeView != nullptr) {
        m_request.fadeView->SetAlpha(uint8_t(std::clamp(At(kFadeView, t), 0, 255)));
    }
    for (int n = 0; n < 2; ++n) {
        const int scale = At(kCardScale, t);
        const FieldPoint centre{m_rects[n].x + kCard.w / 2, m_rects[n].y + kCard.h / 2};
        // The card's centre rests until frame 20 and reaches the meeting point at frame 34, the
        // frame at which the scale begins to grow.
        const Keyframe xs[] = {{0, centre.x}, {20, centre.x}, {34, m_meeting.x}};
        const Keyframe ys[] = {{0, centre.y}, {20, centre.y}, {34, m_meeting.y}};
        const int32_t x = At(xs, t), y = At(ys, t);
        if (m_sprites[n] != nullptr) {
            // Dividing by 200 takes half of the scaled size: at 150 percent, w * 150 / 200 is half
            // of 1.5 w. That keeps the card's centre on the path while it grows.
            m_sprites[n]->Move(FieldPoint{x - kCard.w * scale / 200, y - kCard.h * scale / 200});
        }
        RenderCard(n, std::clamp(At(kCardWhite, t), 0, 255), scale);
        // True on the one step that crosses the moment, for instance from 650 to 683 ms, however
        // long the step is. Testing n keeps the two cards from both playing the sound.
        if (n == 0 && m_previousElapsed <= kFusionSoundMs && kFusionSoundMs < m_elapsed) {
            PlaySound(kSoundFly);
        }
    }
    for (int k = 0; k < 2; ++k) {
        CImageSprite* light = m_sprites[2 + k];
        if (light == nullptr) {
            continue;
        }
        light->SetAlpha(uint8_t(std::clamp(At(kLightAlpha[k], t), 0, 255)));
        const int32_t w = At(kLightW[k], t), h = At(kLightH[k], t);
        ClearOwn(light);
        if (light->GetOwnSurface() != nullptr) {
            BlitImageToRect(Rect{0, 0, w, h}, kFusionLight, light->GetOwnSurface(), BlitOp::Blend,
                            BlitFilter::Bilinear);
        }
        // The size changes from step to step, so the corner is worked out again to keep the light
        // centred.
        light->Move(FieldPoint{m_meeting.x - w / 2, m_meeting.y - h / 2});
    }
    if (m_elapsed <= kRevealAtMs) {
        return 1;
    }
    if (!m_revealShown) {
        // However far apart the steps, the reveal starts on the first one past its moment.
        m_revealShown = true;
        Reveal().RestartClock();
        Reveal().SetVisible(1);
    }
    // The reveal sets the length of the rest: this animation ends when the reveal's own Step does.
    if (Reveal().Step() == 0) {
        Reveal().Stop();
        return 0;
    }
    return 1;
}

void COnlineCardFusionAnime::Stop()
{
    if (!m_started) {
        return;
    }
    m_started = false;
    // The fade left the caller's view invisible, so it is made opaque again here, also when the
    // animation was broken off.
    if (m_request.fadeView != nullptr) {
        m_request.fadeView->SetAlpha(255);
    }
    Reveal().Stop();
    // Sprites are detached before they are freed, so that nothing goes on drawing freed ones.
    DetachSprites();
    for (CImageSprite*& sprite : m_sprites) {
        FreeScenePicture(m_allocator, sprite);
    }
    for (CQorvuSurface*& card : m_cards) {
        if (card != nullptr) {
            DeleteSurface(card);
            card = nullptr;
        }
    }
    // Balances the LoadImageSet in Start; the m_started test above keeps a second Stop from
    // releasing the set twice.
    ReleaseImageSet(kAnimeSet);
}

void COnlineCardFusionAnime::SetVisible(int flag)
{
    ShowSceneSprites(m_sprites, flag);
    CView::SetVisible(flag);
}

int COnlineCardFusionAnime::AttachSprites()
{
    // The base view is attached even if a sprite failed, and the answer is non-zero only when both
    // parts succeeded.
    const int ok = AttachSceneSprites(m_sprites);
    return CView::AttachSprites() != 0 ? ok : 0;
}

int COnlineCardFusionAnime::DetachSprites()
{
    DetachSceneSprites(m_sprites);
    return CView::DetachSprites();
}

void PlayCardFusionAnime(const FusionRequest& request)
{
    COnlineCardFusionAnime anime;
    anime.Setup(request);
    anime.Start();
    // Step comes before the frame is shown, so even the first frame has its positions set. A
    // non-zero frame result means quitting, and Stop still runs after the break.
    while (anime.Step() != 0) {
        if (FrameStepKeepingQuit() != 0) {
            break;
        }
    }
    anime.Stop();
}

// ---- the reinforcement ----

COnlineCardReinforceAnime::~COnlineCardReinforceAnime()
{
    Stop();
}

uint32_t COnlineCardReinforceAnime::Now() const
{
    return host::GetTickCountMs();
}

void COnlineCardReinforceAnime::PlaySound(int id)
{
    PlaySoundById(id);
}

// Sprite 0 is the target, 1 the frame left at the materials' place, 2 the materials, 3 and 4 the
// lights around target and materials, and 5 the banner. Start and Step rely on this order.
void COnlineCardReinforceAnime::Setup(const ReinforceRequest& request)
{
    m_request = request;
    const int32_t tx = request.tx, ty = request.ty, mx = request.mx, my = request.my;
    m_rects[0] = Rect{tx, ty, 144, 220};
    m_rects[1] = Rect{mx, my, 144, 220};
    m_rects[2] = Rect{mx, my, 144, 220};
    // The lights reach 20 pixels beyond the card on all sides: 144 + 40 = 184 and 220 + 40 = 260.
    m_rects[3] = Rect{tx - 20, ty - 20, 184, 260};
    m_rects[4] = Rect{mx - 20, my - 20, 184, 260};
    // Centred over the target: (220 - 64) / 2 = 78 down, and 20 to the left because it is 40 wider
    // than the card.
    m_rects[5] = Rect{tx - 20, ty + 78, 184, 64};
    m_shown = request.expBefore;
    m_nextLevel = NextLevelExp(request.expBefore);
    m_levelStart = PrevLevelExp(request.expBefore);
}

void COnlineCardReinforceAnime::Start()
{
    if (m_started) {
        return;
    }
    m_started = true;
    m_allocator = m_request.allocator;
    m_priority = m_request.priority;
    SetParent(nullptr);
    Place(Rect{0, 0, ScreenWidth(), ScreenHeight()});
    LoadImageSet(kAnimeSet);
    for (int n = 0; n < kSprites; ++n) {
        // Sprites 3 and 4 are the lights and add to what lies beneath; the others cover it.
        m_sprites[n] = MakeScenePicture(m_allocator, m_rects[n], m_priority + 1, nullptr,
                                        n == 3 || n == 4 ? BlitOp::AddBlend : BlitOp::Blend);
        ShowSceneSprite(m_sprites[n], 1);
    }
    if (m_sprites[1] != nullptr && m_sprites[1]->GetOwnSurface() != nullptr) {
        CQorvuSurface* s = m_sprites[1]->GetOwnSurface();
        BlitImageToRect(Rect{0, 0, s->Width(), s->Height()}, kFrameImage, s, BlitOp::Blend, BlitFilter::None);
    }
    if (CImageSprite* materials = m_sprites[2]; materials != nullptr && materials->GetOwnSurface() != nullptr) {
        CQorvuSurface* s = materials->GetOwnSurface();
        // The search stops one short of the end, so without a match it yields the last slot and
        // not the end pointer. Reading it is therefore valid, and IsCard below decides whether
        // that slot holds a card.
        const int32_t first = *std::find_if(std::begin(m_request.materials), std::end(m_request.materials) - 1, IsCard);
        // Several materials show as the caller's picture of them; with a single one, or without a
        // picture, the first card found is drawn.
        if (CountReinforceMaterials(m_request) > 1 && m_request.materialsPicture != nullptr) {
            const Rect whole{0, 0, s->Width(), s->Height()};
            BlitRectAlpha(whole, Rect{0, 0, m_request.materialsPicture->Width(), m_request.materialsPicture->Height()},
                          s, m_request.materialsPicture, 255, BlitFilter::Bilinear, BlitOp::Blend);
        } else if (IsCard(first)) {
            DrawNetCardInPlace(first, s, m_allocator);
        }
    }
    DrawImageWhole(m_sprites[4], kReinforceLight, BlitFilter::Bilinear);
    if (m_sprites[0] != nullptr && m_sprites[0]->GetOwnSurface() != nullptr && IsCard(m_request.target)) {
        DrawNetCardInPlace(m_request.target, m_sprites[0]->GetOwnSurface(), m_allocator);
    }
    DrawImageWhole(m_sprites[3], kReinforceLight, BlitFilter::Bilinear);
    DrawImageWhole(m_sprites[5], kLevelUpBanner, BlitFilter::Bilinear);
    AttachSprites();
    m_startTime = Now();
    m_elapsed = m_previousElapsed = 0;
    // -1 means not begun. Both are set before SetVisible, which looks at the gauge start to keep
    // the target's light hidden.
    m_gaugeStart = m_levelUpStart = -1;
    SetVisible(1);
}

void COnlineCardReinforceAnime::PlayStepSounds()
{
    if (m_phase == kMoving && Passed(kMoveSoundMs)) {
        PlaySound(kSoundFly);
    }
    // Unlike the other two moments this one is not fixed: Step sets it to the elapsed time at
    // which the phase was entered.
    if (m_phase == kLevelUp && Passed(m_levelUpStart)) {
        PlaySound(kSoundLevelUp);
    }
    if (Passed(kGaugeStartMs)) {
        PlaySound(kSoundGauge);
    }
}

// Moves the displayed experience along and requests the next phase when a level or the end is
// reached. The request takes effect at the start of the following Step.
void COnlineCardReinforceAnime::UpdateExpGauge()
{
    if (Passed(kGaugeStartMs)) {
        m_gaugeStart = m_pulseBase = m_elapsed;
    }
    // The gauge stands still before it has started, while the level-up banner shows, and after the
    // end.
    if (m_gaugeStart == -1 || m_phase == kLevelUp || m_phase == kFinished) {
        return;
    }
    const uint32_t n = m_nextLevel, p = m_levelStart, after = m_request.expAfter;
    if (n <= p) {
        // The top level wraps its threshold: nothing more to climb, the gauge shows the end.
        m_shown = after;
        m_requestedPhase = kFinished;
    } else {
        // The first level climbs from the old experience, later ones from their own start. With a
        // level from 100 to 300 and 150 before, 500 ms give 150 + 200 * 500 / 2000 = 200. The
        // product is taken in 64 bits because it can exceed 32.
        int64_t value =
            int64_t(std::max(p, m_request.expBefore)) + int64_t(n - p) * (m_elapsed - m_gaugeStart) / kGaugeFillMs;
        value = std::min<int64_t>(value, after);
        // Tested before the end value, so experience that stops exactly on a threshold still gets
        // its level-up.
        if (value >= int64_t(n)) {
            m_shown = n;
            m_requestedPhase = kLevelUp;
            // Moves the bounds to the level that begins at n. At the cap they stay, so the next
            // threshold equals the shown value and Step finds nothing left to climb.
            if (n < m_request.expCap) {
                m_nextLevel = NextLevelExp(n);
                m_levelStart = PrevLevelExp(n);
            }
        } else if (value >= int64_t(after)) {
            m_shown = after;
            m_requestedPhase = kFinished;
        } else {
            m_shown = uint32_t(value);
        }
    }
    // Drawn after the update, so on a level-up the view already receives the new level's bounds.
    if (m_request.gaugeView != nullptr && m_request.drawGauge != nullptr) {
        m_request.drawGauge(m_request.gaugeView,
                            ExpGaugeValues{m_shown, after, m_levelStart, m_nextLevel, m_request.target,
                                           m_request.expBefore, m_request.expCap});
    }
}

int COnlineCardReinforceAnime::Step()
{
    m_previousElapsed = m_elapsed;
    m_elapsed = int32_t(Now() - m_startTime);
    // Enters the phase that the previous step asked for; -1 stands for no change. The first climb
    // of the gauge still runs in kMoving, and kGauge is entered for the levels after a banner.
    switch (m_requestedPhase) {
    case kMoving:
        m_phase = kMoving;
        break;
    case kGauge:
        m_phase = kGauge;
        // The climb is measured from this moment, so the time spent on the banner does not count
        // towards the next level.
        m_gaugeStart = m_pulseBase = m_elapsed;
        break;
    case kLevelUp:
        m_phase = kLevelUp;
        m_levelUpStart = m_elapsed;
        ++m_levelUps;
        break;
    case kFinished:
        m_phase = kFinished;
        m_requestedPhase = -1;
        // Lets a sound whose moment fell into this last step play before the closing one.
        PlayStepSounds();
        PlaySound(kSoundDone);
        return 0;
    default:
        break;
    }
    // Cleared before the update below, which may put in a new request; clearing it later would
    // lose that request.
    m_requestedPhase = -1;
    const int32_t t = FrameOf(m_elapsed);
    if (CImageSprite* materials = m_sprites[2]) {
        // The materials wait until frame 16, slide onto the target by frame 23 and fade out there
        // by frame 42. Their light takes the same frames, so the two travel together.
        const Keyframe xs[] = {{0, m_rects[2].x}, {16, m_rects[2].x}, {23, m_rects[0].x}};
        const Keyframe ys[] = {{0, m_rects[2].y}, {16, m_rects[2].y}, {23, m_rects[0].y}};
        materials->Move(FieldPoint{At(xs, t), At(ys, t)});
        materials->SetAlpha(PercentAlpha(kMaterialAlpha, t));
    }
    if (CImageSprite* light = m_sprites[4]) {
        const Keyframe xs[] = {{0, m_rects[4].x}, {16, m_rects[4].x}, {23, m_rects[3].x}};
        const Keyframe ys[] = {{0, m_rects[4].y}, {16, m_rects[4].y}, {23, m_rects[3].y}};
        light->Move(FieldPoint{At(xs, t), At(ys, t)});
        light->SetAlpha(PercentAlpha(kMaterialLightAlpha, t));
    }
    UpdateExpGauge();
    if (IsGaugeRunning() != 0 && m_sprites[3] != nullptr) {
        int32_t d = m_elapsed - m_pulseBase;
        // Moves the base on by whole pulses: at 1230 ms it gains 1000 and d becomes 230, so the
        // rhythm holds even if a step spans several pulses. What remains is at most 499 ms, or
        // frame 14 of the 15 in the table.
        if (d > kPulseMs - 1) {
            m_pulseBase += d / kPulseMs * kPulseMs;
            d = m_elapsed - m_pulseBase;
        }
        m_sprites[3]->SetAlpha(PercentAlpha(kPulseAlpha, FrameOf(d)));
    }
    if (m_phase == kLevelUp) {
        const int32_t a = FrameOf(m_elapsed - m_levelUpStart);
        // Frames are counted from the start of this level-up, so each banner plays from its
        // beginning.
        if (a >= kLevelUpFrames) {
            // Another level only when the gauge has somewhere left to go.
            m_requestedPhase = m_shown < m_request.expAfter && m_nextLevel > m_shown ? kGauge : kFinished;
        } else if (CImageSprite* banner = m_sprites[5]) {
            banner->SetAlpha(PercentAlpha(kBannerAlpha, a));
            banner->Move(FieldPoint{m_rects[5].x, m_rects[5].y + At(kBannerY, a)});
        }
    }
    // Repeated on each step, because a new phase or the start of the gauge changes which sprites
    // should show.
    ApplyVisibility(IsVisible() ? 1 : 0);
    PlayStepSounds();
    return 1;
}

// Picks the sprites for the current phase and shows them only if v allows it. In kFinished neither
// branch applies, so the sprites stay as they were last set.
void COnlineCardReinforceAnime::ApplyVisibility(int v)
{
    if (m_phase == kMoving || m_phase == kGauge) {
        for (int n : {0, 1, 2, 4}) {
            ShowSceneSprite(m_sprites[n], v);
        }
        // The target's light joins in only once the gauge runs, as it pulses along with it.
        ShowSceneSprite(m_sprites[3], v != 0 && m_gaugeStart != -1 ? 1 : 0);
        ShowSceneSprite(m_sprites[5], 0);
    } else if (m_phase == kLevelUp) {
        for (int n = 0; n < kSprites; ++n) {
            // During a level-up just the frame and the banner remain; the target's sprite is
            // hidden along with the rest.
            ShowSceneSprite(m_sprites[n], n == 1 || n == 5 ? v : 0);
        }
    }
}

void COnlineCardReinforceAnime::Stop()
{
    if (!m_started) {
        return;
    }
    m_started = false;
    SetVisible(0);
    // Detaching takes the sprites off the screen whatever the phase, which SetVisible does not do
    // in kFinished; it has to come before they are freed.
    DetachSprites();
    for (CImageSprite*& sprite : m_sprites) {
        FreeScenePicture(m_allocator, sprite);
    }
    ReleaseImageSet(kAnimeSet);
}

void COnlineCardReinforceAnime::SetVisible(int flag)
{
    // The view's own flag is set as well, because Step reads it back through IsVisible and would
    // otherwise undo this change.
    CView::SetVisible(flag);
    ApplyVisibility(flag);
}

int COnlineCardReinforceAnime::AttachSprites()
{
    const int ok = AttachSceneSprites(m_sprites);
    return CView::AttachSprites() != 0 ? ok : 0;
}

int COnlineCardReinforceAnime::DetachSprites()
{
    DetachSceneSprites(m_sprites);
    return CView::DetachSprites();
}

void PlayCardReinforceAnime(const ReinforceRequest& request)
{
    COnlineCardReinforceAnime anime;
    anime.Setup(request);
    anime.Start();
    while (anime.Step() != 0) {
        if (FrameStepKeepingQuit() != 0) {
            break;
        }
    }
    // Gives the final state one more frame on screen before Stop takes the sprites away. It also
    // runs after a quit, and its result is not needed.
    FrameStepKeepingQuit();
    anime.Stop();
}
