/*
 * Lets the user spend an item to draw a card and plays the reveal of the card received. The view
 * builds one panel per item of its mode; a click on an enabled button leads through ChooseSlot,
 * which asks for confirmation, spends the item by a service call and reads the resulting card from
 * the user store. The reveal then runs in a blocking loop of its own: Setup, Start, Step once a
 * frame until it returns 0, and Stop. View and reveal both release in their destructors whatever
 * is still open.
 */
#include "online/scenes/online_get_card.h"

#include <algorithm>
#include <cstring>

#include "blit/surface.h"
#include "host/bytes.h"
#include "host/events.h"
#include "host/system_info.h"
#include "online/scenes/online_frame_buffer.h"
#include "online/scenes/online_guide.h"
#include "online/scenes/online_main_manager.h"
#include "online/scenes/online_user_store.h"
#include "online/scenes/online_world_copy.h"
#include "online/scenes/qorvu_net.h"
#include "online/scenes/scene_parts.h"
#include "platform/err_log_file.h"
#include "platform/frame_step.h"
#include "platform/message_pump.h"
#include "platform/text_format.h"
#include "sound/sound_front.h"
#include "ui/draw/button_images.h"
#include "ui/draw/draw_utils.h"
#include "ui/image/image_set_cache.h"
#include "ui/message/message_request.h"
#include "ui/sprite/image_sprite.h"
#include "ui/sprite/screen_effect.h"
#include "ui/sprite/sprite_screen.h"
#include "ui/text/text_area.h"
#include "ui/view/display_manager.h"
#include "ui/view/modal_loop.h"
#include "ui/view/view_event.h"
#include "ui/view/view_input.h"
#include "ui/view/view_objects.h"
#include "ui/widget/image_button.h"
#include "ui/widget/message_window.h"
#include "ui/widget/net_card.h"
#include "ui/widget/param_view.h"
#include "ui/widget/str_button.h"

namespace {

constexpr int kGuideTopic = 8;

// ---- the reveal ----

constexpr int kAnimeSet = 150;
constexpr int kBannerImage = 2509, kSparkleImage = 2506;
// The banner's size at scale 100. Its sprites are made twice as large, which is the room the
// opening scale of 200 needs.
constexpr Size kBannerPlace{240, 120};
constexpr int kBannerX = 8, kBannerY = 119;
constexpr int kSoundReveal = 9;
constexpr int kDimLevel = 178, kDimMs = 1000;
constexpr int kCardLayout = 3;
constexpr uint32_t kRevealPriority = 0x10000000;

// Each key is a time in thirtieths of a second and a value, here a percentage. Key 14 is reached
// after about 467 ms; the last key, at 235, holds the final value to the end of the track.
constexpr Keyframe kCardAlpha[] = {{0, 0}, {14, 100}, {55, 100}, {235, 100}};
constexpr Keyframe kCardGlowAlpha[] = {{0, 0}, {14, 100}, {55, 0}, {235, 0}};
// The banner fades in between 14 and 26 while kBannerScale shrinks it from 200 to 100, stays until
// 64 and is gone at 79. Its glow peaks at 31, just after the banner has reached its normal size.
constexpr Keyframe kBannerAlpha[] = {{0, 0}, {14, 0}, {26, 100}, {64, 100}, {79, 0}, {235, 0}};
constexpr Keyframe kBannerScale[] = {{0, 200}, {14, 200}, {26, 100}, {235, 100}};
constexpr Keyframe kBannerGlowAlpha[] = {{0, 0}, {22, 0}, {31, 100}, {40, 0}, {235, 0}};
constexpr Keyframe kSparkleAlpha[] = {{0, 0}, {5, 0}, {12, 100}, {34, 0}, {235, 0}};
// Start, middle and end of each sparkle, less (512, 180).
constexpr FieldPoint kSparklePath[4][3] = {{{337, 182}, {717, 139}, {767, 139}},
                                           {{762, 115}, {719, 495}, {719, 545}},
                                           {{933, 542}, {467, 499}, {417, 499}},
                                           {{508, 609}, {465, 143}, {465, 93}}};
// Taken off each path point to get an offset from the reveal's position: the first sparkle starts
// at (337 - 512, 182 - 180), which is (-175, 2).
constexpr FieldPoint kSparkleOrigin{512, 180};
constexpr Size kSparkleSize{96, 96};

// Turns a percentage track into a sprite alpha: 100 gives 255 and 50 gives 127. The clamp keeps
// the value within the byte SetAlpha takes.
template <int N> int Alpha(const Keyframe (&keys)[N], int32_t t)
{
    return std::clamp(InterpolateKeyframes(t, keys, N) * 255 / 100, 0, 255);
}

void SetSpriteAlpha(CImageSprite* sprite, int alpha)
{
    if (sprite != nullptr) {
        sprite->SetAlpha(uint8_t(alpha));
    }
}

// ---- the view ----

constexpr Size kViewSize{1024, 424};
constexpr Rect kContainerRect{-80, 0, 1184, 424};
constexpr int kHelpId = 592;
constexpr int kTitle = 17;
constexpr int kMsgConfirm = 6194, kMsgNarration = 6326;
constexpr Size kSlotSize{304, 360};
constexpr int kSlotY = 32;
constexpr int kTextButtonGroup = 362;
constexpr Rect kNameRect{12, 12, 160, 36}, kPriceRect{172, 12, 120, 36};
constexpr ParamViewStyle kNameStyle{10, 140, 0, 0, 0, 0, 0};
constexpr ParamViewStyle kPriceStyle{8, 44, 0, 56, 56, 1, 0};
constexpr Rect kPictureRect{80, 53, 144, 144}, kTextRect{22, 198, 260, 108};
constexpr Rect kButtonRect{27, 312, 250, 36};
constexpr int kTextMarginX = 10, kTextMarginY = 8;
constexpr char kPriceLabel[] = "価格";
constexpr char kDrawFormat[] = "%sを引く";
constexpr int kItemPictureKind = 5;

// Items by mode, the slots shown and the disabled ones (bit per slot).
struct ModeRow {
    int items[3];
    int shown;
    int disabled;
};
// A set bit disables the slot of that number: 0b010 turns off slot 1, and 0b110 slots 1 and 2.
// Unused places hold -1 and lie beyond the shown count.
constexpr ModeRow kModes[5] = {
    {{8, 9, -1}, 2, 0b010}, {{8, 9, -1}, 2, 0}, {{11, -1, -1}, 1, 0}, {{8, 9, 12}, 3, 0b110}, {{8, 9, 12}, 3, 0},
};
// The row is the number of shown slots less one. Three slots of width 304 at 28, 360 and 692 leave
// gaps of 28 between them.
constexpr int kSlotXs[3][3] = {{360, 0, 0}, {162, 558, 0}, {28, 360, 692}};

// The item record's name and description fields.
constexpr int kItemNameBytes = 17, kItemDescriptionBytes = 121;

// A text field of the record cut at its end when the service filled it.
void CopyField(char* out, const uint8_t* field, int bytes)
{
    int n = 0;
    while (n < bytes && field[n] != 0) {
        out[n] = char(field[n]);
        ++n;
    }
    out[n] = '\0';
}

const ModeRow& ModeOf(int mode)
{
    // The unsigned comparison also catches negative modes: -1 becomes a huge number and falls back
    // to row 0.
    return kModes[unsigned(mode) < 5u ? mode : 0];
}

} // namespace

// Reads the answer left in the store, so it belongs right after a successful RpcSpendItem. Ids
// from 0 to kNetCardIdLimit inclusive are accepted; anything else is logged and gives -1, as does
// a missing store, which is not logged.
int32_t GetSpentItemCard()
{
    OnlineUserStore* store = GetQorvuNet().Store();
    if (store == nullptr) {
        return -1;
    }
    const int32_t card = int32_t(host::ReadLE32(store->itemResult));
    if (card < 0 || card > kNetCardIdLimit) {
        char line[80];
        FormatTextBounded(line, int(sizeof(line)), "online: the item brought card %d, no card of the table\n", card);
        LogLine(line);
        return -1;
    }
    return card;
}

// ---- COnlineGetCardAnime ----

COnlineGetCardAnime::~COnlineGetCardAnime()
{
    // Stop does nothing when the reveal is not running, so an earlier explicit Stop does no harm.
    Stop();
}

uint32_t COnlineGetCardAnime::Now() const
{
    return host::GetTickCountMs();
}

int COnlineGetCardAnime::SkipPressed() const
{
    return IsKeyDown(VK_LBUTTON) != 0 || IsKeyDown(VK_RBUTTON) != 0 || IsAnyKeyDown() != 0 ? 1 : 0;
}

void COnlineGetCardAnime::PlaySound(int id)
{
    PlaySoundById(id);
}

// Just stores the values; Start builds the sprites from them, so this must come first. The sprites
// take priority + 1 and the dimming priority - 1.
void COnlineGetCardAnime::Setup(const FieldPoint& position, int cardId, uint32_t priority,
                                ovgl::IMemoryAllocator* allocator, int dim)
{
    m_position = position;
    m_cardId = cardId;
    m_priority = priority;
    m_allocator = allocator;
    m_dim = dim;
}

// Redraws the banner at the given percentage and moves its sprite so that the centre stays put. At
// 200 the picture is 480 by 240 and the sprite moves 120 left and 60 up from its place at 100.
void COnlineGetCardAnime::DrawBanner(int scale)
{
    CImageSprite* banner = m_sprites[2];
    if (banner == nullptr || banner->GetOwnSurface() == nullptr) {
        return;
    }
    CQorvuSurface* s = banner->GetOwnSurface();
    // The banner shrinks from step to step, so without this clearing the edges of the larger
    // picture before it would stay visible.
    s->FillRect(Rect{0, 0, s->Width(), s->Height()}, 0, 0);
    const int w = kBannerPlace.w * scale / 100, h = kBannerPlace.h * scale / 100;
    BlitImageToRect(Rect{0, 0, w, h}, kBannerImage, s, BlitOp::Blend, BlitFilter::Bilinear);
    banner->Move(FieldPoint{m_position.x + kBannerX + (kBannerPlace.w - w) / 2,
                            m_position.y + kBannerY + (kBannerPlace.h - h) / 2});
}

// Builds the eight sprites: two of the card, two of the banner and four sparkles. A second call
// while running does nothing, which keeps the image set's load and release paired.
void COnlineGetCardAnime::Start()
{
    if (m_started) {
        return;
    }
    m_started = true;
    m_stopped = 0;
    SetParent(nullptr);
    Place(Rect{0, 0, ScreenWidth(), ScreenHeight()});
    LoadImageSet(kAnimeSet);
    const Size banner{kBannerPlace.w * 2, kBannerPlace.h * 2};
    const Rect rects[kSprites] = {
        {m_position.x, m_position.y, kCardSize.w, kCardSize.h},
        {m_position.x, m_position.y, kCardSize.w, kCardSize.h},
        {m_position.x + kBannerX, m_position.y + kBannerY, banner.w, banner.h},
        {m_position.x + kBannerX, m_position.y + kBannerY, banner.w, banner.h},
        {m_position.x, m_position.y, kSparkleSize.w, kSparkleSize.h},
        {m_position.x, m_position.y, kSparkleSize.w, kSparkleSize.h},
        {m_position.x, m_position.y, kSparkleSize.w, kSparkleSize.h},
        {m_position.x, m_position.y, kSparkleSize.w, kSparkleSize.h},
    };
    for (int n = 0; n < kSprites; ++n) {
        // Sprites 0 and 2 are the card and banner themselves; the others are glows and sparkles,
        // which add their light to what lies below.
        const BlitOp op = n == 0 || n == 2 ? BlitOp::Blend : BlitOp::AddBlend;
        m_sprites[n] = MakeScenePicture(m_allocator, rects[n], m_priority + 1, nullptr, op);
        CImageSprite* sprite = m_sprites[n];
        // A sprite that could not be made is skipped, and the later steps test for null as well,
        // so the reveal goes on without it.
        if (sprite == nullptr || sprite->GetOwnSurface() == nullptr) {
            continue;
        }
        CQorvuSurface* s = sprite->GetOwnSurface();
        if (n < 2) {
            if (m_cardId >= 0 && m_cardId <= kNetCardIdLimit) {
                DrawNetCard(m_cardId, 0, kCardLayout, s, 0, m_allocator);
            }
        } else if (n == 3) {
            // The glow is drawn once at normal size and just changes its alpha; sprite 2 is left
            // to DrawBanner, which redraws it at each step.
            BlitImageToRect(Rect{0, 0, kBannerPlace.w, kBannerPlace.h}, kBannerImage, s, BlitOp::Blend,
                            BlitFilter::Bilinear);
        } else if (n >= 4) {
            BlitImageToRect(Rect{0, 0, kSparkleSize.w, kSparkleSize.h}, kSparkleImage, s, BlitOp::Blend,
                            BlitFilter::None);
        }
        // Everything starts transparent; Step raises the alpha from the tracks.
        sprite->SetAlpha(0);
        sprite->SetVisible(1);
    }
    DrawBanner(100);
    AttachSprites();
    if (m_dim != 0) {
        // Without a top screen there is no dimming; m_effect is then not set here, and Stop ends
        // the effect only when it is set.
        if (CQorvuSpriteScreen* top = GetTopScreen()) {
            m_effect = &top->GetScreenEffect(0);
            m_effect->Begin(kDimMs, m_priority - 1, kDimLevel, 0);
        }
    }
    // Comes last, so that the loading and drawing above do not use up the reveal's time.
    RestartClock();
}

// Advances the reveal by one frame and returns 1, or 0 when it is over: at its full length, when
// the window closes, or when it is skipped. It does not clean up, so the caller has to call Stop.
int COnlineGetCardAnime::Step()
{
    m_previousElapsed = m_elapsed;
    // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10
    // gives 32.
    m_elapsed = int32_t(Now() - m_startTime);
    if (m_elapsed >= kLengthMs) {
        return 0;
    }
    if (PumpMessages() != 0) {
        host::PostQuitMessage(0); // the window is closing: the reveal ends, the loops outside leave
        return 0;
    }
    // Input is ignored until kSkippableMs, so a click or key still held from the confirmation does
    // not end the reveal at once.
    if (m_elapsed >= kSkippableMs && SkipPressed() != 0) {
        return 0;
    }
    // Milliseconds become the thirtieths of a second the tracks use: 500 ms gives 15.
    const int32_t t = m_elapsed * 30 / 1000;
    SetSpriteAlpha(m_sprites[0], Alpha(kCardAlpha, t));
    SetSpriteAlpha(m_sprites[1], Alpha(kCardGlowAlpha, t));
    SetSpriteAlpha(m_sprites[2], Alpha(kBannerAlpha, t));
    DrawBanner(InterpolateKeyframes(t, kBannerScale, 4));
    SetSpriteAlpha(m_sprites[3], Alpha(kBannerGlowAlpha, t));
    for (int k = 0; k < 4; ++k) {
        CImageSprite* sparkle = m_sprites[4 + k];
        if (sparkle == nullptr) {
            continue;
        }
        const FieldPoint* p = kSparklePath[k];
        // The sparkle waits at its start until 5, reaches its middle point at 12, when it is
        // brightest, and its end at 34, when its alpha is back to 0. At 12 the first one is at
        // (717 - 512, 139 - 180), or (205, -41) from the reveal's position.
        const Keyframe xs[] = {{0, p[0].x}, {5, p[0].x}, {12, p[1].x}, {34, p[2].x}, {235, p[2].x}};
        const Keyframe ys[] = {{0, p[0].y}, {5, p[0].y}, {12, p[1].y}, {34, p[2].y}, {235, p[2].y}};
        sparkle->Move(FieldPoint{m_position.x + InterpolateKeyframes(t, xs, 5) - kSparkleOrigin.x,
                                 m_position.y + InterpolateKeyframes(t, ys, 5) - kSparkleOrigin.y});
        sparkle->SetAlpha(uint8_t(Alpha(kSparkleAlpha, t)));
    }
    // True on the one step where the time first rises above 0, so the sound plays once: steps at 0
    // and 16 ms play it, the next at 33 ms does not.
    if (m_previousElapsed <= 0 && 0 < m_elapsed) {
        PlaySound(kSoundReveal);
    }
    return 1;
}

void COnlineGetCardAnime::Stop()
{
    if (!m_started) {
        return;
    }
    m_started = false;
    if (m_effect != nullptr) {
        m_effect->End(kDimMs, 0);
        m_effect = nullptr;
    }
    // The sprites are detached while the pointers are still good, and freed afterwards.
    DetachSprites();
    for (CImageSprite*& sprite : m_sprites) {
        FreeScenePicture(m_allocator, sprite);
    }
    ReleaseImageSet(kAnimeSet);
    m_stopped = 1;
}

void COnlineGetCardAnime::SetVisible(int flag)
{
    ShowSceneSprites(m_sprites, flag);
    CView::SetVisible(flag);
}

int COnlineGetCardAnime::AttachSprites()
{
    // Both parts are attached even if the first fails; the result is 1 only if both succeeded.
    const int ok = AttachSceneSprites(m_sprites);
    return CView::AttachSprites() != 0 ? ok : 0;
}

int COnlineGetCardAnime::DetachSprites()
{
    DetachSceneSprites(m_sprites);
    return CView::DetachSprites();
}

// Plays the reveal centred on the screen and returns when it has ended, so the caller's code waits
// here. Leaving the loop by a nonzero frame step still goes through Stop.
void PlayGetCardAnime(int cardId, ovgl::IMemoryAllocator* allocator)
{
    COnlineGetCardAnime anime;
    anime.Setup(FieldPoint{(ScreenWidth() - COnlineGetCardAnime::kCardSize.w) / 2,
                           (ScreenHeight() - COnlineGetCardAnime::kCardSize.h) / 2},
                cardId, kRevealPriority, allocator, 1);
    anime.Start();
    while (anime.Step() != 0) {
        if (FrameStepKeepingQuit() != 0) {
            break;
        }
    }
    anime.Stop();
}

// ---- COnlineGetCardView ----

COnlineGetCardView::COnlineGetCardView()
{
    SetHelpId(kHelpId);
}

COnlineGetCardView::~COnlineGetCardView()
{
    Close();
}

int COnlineGetCardView::SlotCount() const
{
    return ModeOf(m_mode).shown;
}

int COnlineGetCardView::IsSlotShown(int slot) const
{
    return slot >= 0 && slot < SlotCount() ? 1 : 0;
}

int COnlineGetCardView::IsSlotEnabled(int slot) const
{
    // The range is checked first, which keeps the shift within the shown slots. In mode 0, slot 1
    // meets the bit 0b010 and is disabled, while slot 0 is enabled.
    return IsSlotShown(slot) != 0 && (ModeOf(m_mode).disabled & (1 << slot)) == 0 ? 1 : 0;
}

int COnlineGetCardView::SlotItem(int slot) const
{
    return IsSlotShown(slot) != 0 ? ModeOf(m_mode).items[slot] : -1;
}

int COnlineGetCardView::SlotX(int slot) const
{
    // Mode 1 shows two slots, so row 1 of the table applies and slot 1 stands at 558.
    return IsSlotShown(slot) != 0 ? kSlotXs[SlotCount() - 1][slot] : -1;
}

int COnlineGetCardView::AskYesNoText(const char* text)
{
    return AskYesNo(text);
}

void COnlineGetCardView::PlayReveal(int cardId)
{
    PlayGetCardAnime(cardId, m_allocator);
}

// Opens once: an existing container means the view is already open. If the container cannot be
// made, the base view is not opened either, and Close then has nothing to undo.
void COnlineGetCardView::Open()
{
    if (m_container != nullptr) {
        return;
    }
    PlaceCentred(kViewSize, 1);
    m_container = MakeSceneContainer(this, kContainerRect);
    if (m_container == nullptr) {
        return;
    }
    for (int slot = 0; slot < SlotCount(); ++slot) {
        BuildSlot(slot);
        if (m_slots[slot].button == nullptr) {
            break; // the remaining slots are not built
        }
    }
    UpdateButtons();
    COnlineBaseView::Open();
    if (m_driver != nullptr) {
        m_driver->SetDriverTitle(kTitle);
        m_driver->SetDriverHelpButton(1);
        m_driver->SetDriverButtons(-1, -1);
        if (m_driver->m_button[1] != nullptr) {
            m_driver->m_button[1]->SetEnabled(0);
        }
        if (m_driver->m_helpButton != nullptr) {
            m_driver->m_helpButton->SetEnabled(1);
        }
    }
    ShowOnlineGuideOnce(kGuideTopic);
}

// Builds one slot: view, two labels, picture, description and, last, the button. Each early return
// therefore leaves the button null, which is how Open sees that the slot is incomplete; the parts
// already made stay in the slot for Close to free.
void COnlineGetCardView::BuildSlot(int slot)
{
    Slot& s = m_slots[slot];
    ovgl::IMemoryAllocator* allocator = m_allocator;
    s.view = NewViewObject<CView>(allocator);
    if (s.view == nullptr) {
        return;
    }
    s.view->m_allocator = allocator;
    s.view->m_priority = m_priority;
    s.view->m_flags |= ViewFlags::kPassEvents;
    s.view->SetParent(m_container);
    s.view->Place(Rect{SlotX(slot), kSlotY, kSlotSize.w, kSlotSize.h});
    m_container->AddChild(s.view);

    NetItemFields item;
    char name[kItemNameBytes + 1] = {};
    char description[kItemDescriptionBytes + 1] = {};
    // If the item is not found, name and description stay empty strings and the slot is still laid
    // out.
    if (GetNetItemFields(SlotItem(slot), &item)) {
        // The smaller of the record's size and 17 is copied, so text and terminator fit the 18
        // bytes of name.
        CopyField(name, item.name, std::min(item.nameBytes, kItemNameBytes));
        CopyField(description, item.description, std::min(item.descriptionBytes, kItemDescriptionBytes));
    }
    const int price = item.price, picture = item.picture;
    for (int n = 0; n < 2; ++n) {
        CParamView2* label = NewViewObject<CParamView2>(allocator);
        if (label == nullptr) {
            return;
        }
        label->Create(n == 0 ? kNameRect : kPriceRect, allocator, 0, m_priority + 2, n == 0 ? kNameStyle : kPriceStyle,
                      s.view);
        s.labels[n] = label;
    }
    s.labels[0]->SetLabelText(name);
    s.labels[1]->SetLabelText(kPriceLabel);
    s.labels[1]->SetValueInt(price);

    s.picturePanel = MakeScenePicture(allocator, kPictureRect, m_priority + 1, s.view, BlitOp::Blend);
    s.textPanel = MakeScenePicture(allocator, kTextRect, m_priority + 1, s.view, BlitOp::Blend);
    if (s.picturePanel == nullptr || s.textPanel == nullptr) {
        return;
    }
    DrawScenePictureFrame(s.picturePanel, 70, 735, 743, allocator);
    Rect source{0, 0, 0, 0};
    // Kind 5 starts at global id 257, so picture 2 is id 259. A negative number means no picture
    // and is not looked up.
    CQorvuSurface* sheet = picture >= 0 ? TakeOnlinePicture(picture, kItemPictureKind, &source) : nullptr;
    if (sheet == nullptr) {
        LogLine("online: an item picture is not in the online pictures\n");
        return; // the panels stop at this slot
    }
    BlitRectAlpha(Rect{0, 0, kPictureRect.w, kPictureRect.h}, source, s.picturePanel->GetOwnSurface(), sheet, 255,
                  BlitFilter::Bilinear, BlitOp::Blend);
    // Given back only after the blit: this frees the bank's surfaces, and sheet points into them.
    GiveBackOnlinePicture(picture, kItemPictureKind);
    DrawScenePictureFrame(s.textPanel, 69, 726, 734, allocator);
    if (CQorvuSurface* text = s.textPanel->GetOwnSurface(); text != nullptr && description[0] != '\0') {
        CTextArea area(text);
        ApplyTextStyle(0, &area);
        // The margins count on both sides, leaving 260 - 20 = 240 by 108 - 16 = 92 for the text.
        area.m_area = Rect{kTextMarginX, kTextMarginY, kTextRect.w - 2 * kTextMarginX, kTextRect.h - 2 * kTextMarginY};
        area.m_pen = TextPoint{kTextMarginX, kTextMarginY};
        area.DrawString(description);
    }

    // Paired with the call with 0 below; there must be no return between the two, even when the
    // button cannot be made.
    HoldImageSets6To9(1);
    s.button = NewViewObject<CQorvuStrNarButton>(allocator);
    if (s.button != nullptr) {
        s.button->Create(allocator, ButtonId(slot), m_priority + 2, s.view, kButtonRect);
        ApplyStrButtonImageSet(kTextButtonGroup, s.button);
        char caption[64];
        FormatTextBounded(caption, int(sizeof(caption)), kDrawFormat, name);
        const Rect whole{0, 0, kButtonRect.w, kButtonRect.h};
        s.button->SetText(caption, &whole, 2);
        s.button->m_parent = nullptr;
        s.view->AddChild(s.button);
    }
    HoldImageSets6To9(0);
}

// Makes each built button visible and open to input, then enables it by the mode's bits. Slots
// without a button are passed over.
void COnlineGetCardView::UpdateButtons()
{
    const char* narration = SceneMessageText(kMsgNarration);
    for (int slot = 0; slot < kSlots; ++slot) {
        CQorvuStrNarButton* button = m_slots[slot].button;
        if (button == nullptr) {
            continue;
        }
        button->SetVisible(1);
        button->SetInputEnabled(1);
        button->SetNarrationText(narration);
        button->SetEnabled(IsSlotEnabled(slot));
        button->Refresh();
    }
}

// Takes the view apart from the inside out: button, labels and pictures, then the slot's view, and
// the container last. It copes with slots that were only partly built.
void COnlineGetCardView::Close()
{
    if (m_container == nullptr) {
        return;
    }
    COnlineBaseView::Close();
    ovgl::IMemoryAllocator* allocator = m_allocator;
    for (Slot& s : m_slots) {
        if (s.view == nullptr) {
            continue;
        }
        if (s.button != nullptr) {
            // Children leave the slot's view before they are deleted, so the view does not keep
            // pointers to dead objects.
            s.view->RemoveChild(s.button);
            s.button->ReleaseSprite();
            DeleteViewObject(allocator, s.button);
        }
        for (CParamView2*& label : s.labels) {
            if (label != nullptr) {
                // A label is removed only if the slot's view is its parent; it is deleted either
                // way.
                if (label->m_parent == s.view) {
                    s.view->RemoveChild(label);
                }
                label->ReleaseSprite();
                DeleteViewObject(allocator, label);
            }
        }
        FreeScenePicture(allocator, s.picturePanel);
        FreeScenePicture(allocator, s.textPanel);
        m_container->RemoveChild(s.view);
        s.view->ReleaseSprite();
        DeleteViewObject(allocator, s.view);
    }
    DestroySceneContainer(this, m_container);
    COnlineBaseView::ReleaseSprite();
}

// Returns 0 when the user says no, which leaves the view open for another choice, and 1 in the
// other cases, including a failed call that aborts the driver.
int COnlineGetCardView::ChooseSlot(int slot)
{
    NetItemFields item;
    char name[kItemNameBytes + 1] = {};
    const bool found = GetNetItemFields(SlotItem(slot), &item);
    if (found) {
        CopyField(name, item.name, std::min(item.nameBytes, kItemNameBytes));
    }
    MessageRequest request;
    MakeMessageRequest(kMsgConfirm, &request);
    SetMessageStringArg(&request, 0, name);
    if (AskYesNoText(GetMessageText(&request)) == 0) {
        return 0;
    }
    // The reveal handles window messages while it runs, so input is switched off until it is over;
    // a further click could otherwise spend a second item.
    if (m_container != nullptr) {
        m_container->SetInputEnabled(0);
    }
    // An item that was not found is not spent: it takes the same way out as a failed call.
    if (found && RpcSpendItem(item.id) != 0) {
        const int32_t card = GetSpentItemCard();
        // With no usable card the reveal is skipped, but the item counts as spent and the method
        // still returns 1.
        if (card >= 0) {
            PlayReveal(card);
        }
    } else {
        AbortDriver();
    }
    if (m_container != nullptr) {
        m_container->SetInputEnabled(1);
    }
    return 1;
}

// Clicks are handled here and not passed to the base view; other events go there unchanged. A
// click on a disabled button matches no slot and has no effect.
void COnlineGetCardView::OnEvent(ViewEvent& event)
{
    if (event.code != kEventClick) {
        COnlineBaseView::OnEvent(event);
        return;
    }
    for (int slot = 0; slot < kSlots; ++slot) {
        CQorvuStrNarButton* button = m_slots[slot].button;
        if (button == nullptr || button->m_id != event.id || !button->HasFlags(ViewFlags::kEnabled)) {
            continue;
        }
        // The modal result is set only after a confirmed choice, so a no keeps the user in the
        // view.
        if (ChooseSlot(slot) == 1) {
            SetModalResult(1);
        }
        return;
    }
}

// Passes the flag on to the parts of each slot one by one, skipping labels and buttons that were
// not built.
void COnlineGetCardView::SetVisible(int flag)
{
    for (Slot& s : m_slots) {
        ShowSceneSprite(s.picturePanel, flag);
        ShowSceneSprite(s.textPanel, flag);
        for (CParamView2* label : s.labels) {
            if (label != nullptr) {
                label->SetVisible(flag);
            }
        }
        if (s.button != nullptr) {
            s.button->SetVisible(flag);
        }
    }
    CView::SetVisible(flag);
}

int COnlineGetCardView::AttachSprites()
{
    int ok = 1;
    for (Slot& s : m_slots) {
        // A failure is remembered in ok, but the remaining panels are still attached.
        ok = AttachSceneSprite(s.picturePanel) != 0 ? ok : 0;
        ok = AttachSceneSprite(s.textPanel) != 0 ? ok : 0;
    }
    return CView::AttachSprites() != 0 ? ok : 0;
}

// Takes the two panels of a slot in the opposite order to AttachSprites, before the view's own
// sprites.
int COnlineGetCardView::DetachSprites()
{
    for (Slot& s : m_slots) {
        DetachSceneSprite(s.textPanel);
        DetachSceneSprite(s.picturePanel);
    }
    return CView::DetachSprites();
}
