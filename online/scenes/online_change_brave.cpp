/*
 * Plays the change of a user's fame from an old value to a new one as a moving gauge with title
 * changes in between. Setup has to run before Open, since opening already draws from the shown
 * fame and title. Animate then drives a state machine: kStart leads to kGauge, which alternates
 * with kTitleChange at each threshold crossed until kFinished turns on the decide button. The
 * steps move m_shownFame and m_shownTitle, and the drawing methods derive the bar, figures and
 * title pictures from these two. Follow-up messages appear once, at the end of the first title
 * change or else when the user decides.
 */
#include "online/scenes/online_change_brave.h"

#include <algorithm>

#include "blit/surface.h"
#include "host/system_info.h"
#include "online/scenes/scene_parts.h"
#include "platform/text_format.h"
#include "sound/sound_front.h"
#include "ui/draw/draw_utils.h"
#include "ui/image/image_set_cache.h"
#include "ui/sprite/effect_anime.h"
#include "ui/sprite/image_sprite.h"
#include "ui/sprite/screen_effect.h"
#include "ui/sprite/sprite_screen.h"
#include "ui/view/display_manager.h"
#include "ui/view/view_objects.h"
#include "ui/widget/image_button.h"
#include "ui/widget/message_window.h"
#include "ui/widget/param_view.h"

namespace {

constexpr Size kViewSize{1024, 412};
constexpr Size kContainerSize{624, 304};
constexpr int kTitle = 15;
constexpr int kAnimeSet = 150;
constexpr int kTitleImage = 2513, kMarkerImage = 2506, kArrowDown = 2511, kArrowUp = 2512;
constexpr int kSoundRise = 127, kSoundFall = 128, kSoundFallen = 17, kSoundJingle = 110, kSoundMessage = 14;
constexpr int kTitleUpEffect = 52;
constexpr int kDimMs = 666, kDimLevel = 127;
constexpr int kFirstMessage = 6288;
constexpr int kMarkerY = 131, kMarkerOffset = 48;
constexpr int kTitleChangeEnd = 100;

struct PictureRow {
    Rect rect;
    int set, first, last; // a frame of images first..last of the set; set -1: a single global image
    BlitOp op;
};
// The row order is fixed by the index constants below and by SetPartAlpha, which fades rows 3 to 6
// by number. Rows with set -1 are skipped by the frame loop in Redraw and filled by DrawImageInto.
constexpr PictureRow kPictureRows[COnlineChangeBrave::kPictures] = {
    {{112, -11, 400, 88}, 65, 699, 707, BlitOp::Blend},    {{184, -4, 252, 72}, -1, 0, 0, BlitOp::Blend},
    {{184, -4, 252, 72}, -1, 0, 0, BlitOp::Blend},         {{112, 167, 400, 24}, 114, 1805, 1807, BlitOp::Blend},
    {{112, 167, 400, 24}, 118, 1817, 1819, BlitOp::Blend}, {{28, 160, 80, 36}, 69, 726, 734, BlitOp::Blend},
    {{516, 160, 80, 36}, 69, 726, 734, BlitOp::Blend},     {{68, 131, 96, 96}, -1, 0, 0, BlitOp::Blend},
    {{96, 105, 432, 179}, -1, 0, 0, BlitOp::Blend},        {{96, 105, 432, 179}, -1, 0, 0, BlitOp::AddBlend},
};
constexpr int kOldTitle = 1, kNewTitle = 2, kGaugeBar = 4, kMarker = 7, kArrow = 8, kGlow = 9;
constexpr Rect kLabelRects[COnlineChangeBrave::kLabels] = {{174, 108, 276, 36}, {197, 210, 230, 36}};
constexpr ParamViewStyle kLabelStyles[COnlineChangeBrave::kLabels] = {
    {20, 70, 2, 110, 60, 2, 2 | ParamViewFlags::kPlusColour | ParamViewFlags::kMinusColour},
    {10, 120, 2, 150, 60, 2, 0}};
constexpr ParamColumnSpec kToComeColumn{186, 80, 2, 1};
constexpr char kFameLabel[] = "勇名";
constexpr char kNextLabel[] = "次の称号まで";
constexpr Rect kNumberRects[COnlineChangeBrave::kNumbers] = {{38, 168, 60, 20}, {526, 168, 60, 20}};

// Keys in percent, applied as alphas.
constexpr Keyframe kPartsFade[] = {{0, 100}, {20, 0}};
// Key times are thirtieths of a second from the start of the title change. The old title is gone
// at 30, just when the new one starts to appear; on a fall the handover is at 51.
constexpr Keyframe kOldTitleRising[] = {{0, 100}, {20, 100}, {30, 0}};
constexpr Keyframe kOldTitleFalling[] = {{0, 100}, {36, 100}, {51, 0}};
constexpr Keyframe kNewTitleRising[] = {{0, 0}, {30, 0}, {40, 100}};
constexpr Keyframe kNewTitleFalling[] = {{0, 0}, {51, 0}, {71, 100}};
constexpr Keyframe kArrowYRising[] = {{0, 30}, {30, 30}, {36, 0}};
constexpr Keyframe kArrowYFalling[] = {{0, -30}, {36, -30}, {46, 0}};
constexpr Keyframe kArrowAlphaRising[] = {{0, 0}, {30, 0}, {36, 100}};
constexpr Keyframe kArrowAlphaFalling[] = {{0, 0}, {36, 0}, {46, 100}};
constexpr Keyframe kGlowAlpha[] = {{0, 0}, {35, 0}, {45, 100}, {56, 0}};

template <int N> int AlphaAt(const Keyframe (&keys)[N], int32_t t)
{
    // Percent becomes an alpha with integer division, so 50 gives 127 and 100 gives 255.
    return std::clamp(InterpolateKeyframes(t, keys, N) * 255 / 100, 0, 255);
}

void DrawImageInto(CImageSprite* sprite, int image)
{
    if (sprite == nullptr || sprite->GetOwnSurface() == nullptr) {
        return;
    }
    CQorvuSurface* s = sprite->GetOwnSurface();
    // The image is blended, so the surface is cleared first; otherwise the previous title or arrow
    // would show through transparent parts.
    s->FillRect(Rect{0, 0, s->Width(), s->Height()}, 0, 0);
    BlitImageToRect(Rect{0, 0, s->Width(), s->Height()}, image, s, BlitOp::Blend, BlitFilter::None);
}

} // namespace

int GetTitleLevelForFame(int32_t fame)
{
    // A fame of 2500 gives level 2, and high values stop at the last title. Negative fame can give
    // a negative level (-2500 gives -2), which is why the callers in this class raise the result
    // to 0.
    return std::min(fame / 1000, kFameTitleCount - 1);
}

int32_t GetFameForTitleLevel(int level)
{
    return level >= 0 && level < kFameTitleCount ? level * 1000 : -1;
}

COnlineChangeBrave::COnlineChangeBrave() = default;

COnlineChangeBrave::~COnlineChangeBrave()
{
    Close();
}

uint32_t COnlineChangeBrave::Now() const
{
    return host::GetTickCountMs();
}

void COnlineChangeBrave::ShowFollowUpMessage(int messageId)
{
    ShowMessage(SceneMessageText(messageId), nullptr, 1, 0);
}

void COnlineChangeBrave::Setup(const FameChange& change)
{
    // The words are the fame before, the fame after and then four flags, one for each follow-up
    // message.
    m_fameBefore = change.words[0];
    m_fameAfter = change.words[1];
    for (int k = 0; k < 4; ++k) {
        m_messageFlags[k] = change.words[2 + k];
    }
    m_shownFame = m_fameBefore;
    // A fame below zero stays at the lowest title.
    m_shownTitle = std::max(0, GetTitleLevelForFame(m_fameBefore));
}

int32_t COnlineChangeBrave::ShownThreshold() const
{
    return GetFameForTitleLevel(m_shownTitle);
}

int32_t COnlineChangeBrave::NextThreshold() const
{
    // The last title has no successor to supply an upper end, so a fixed threshold closes its
    // gauge.
    return m_shownTitle >= kFameTitleCount - 1 ? kTopTitleThreshold : GetFameForTitleLevel(m_shownTitle + 1);
}

int32_t COnlineChangeBrave::GaugeBarWidth() const
{
    // With title 2 and a fame of 2500 the thresholds are 2000 and 3000, so the bar is half of
    // kGaugeWidth. The product is taken in 64 bits to avoid overflow, and the early return keeps
    // the divisor positive.
    const int32_t t = ShownThreshold(), n = NextThreshold();
    if (n <= t) {
        return 0;
    }
    return std::clamp(int32_t(int64_t(m_shownFame - t) * kGaugeWidth / (n - t)), 0, int32_t(kGaugeWidth));
}

void COnlineChangeBrave::Open()
{
    // A container marks the scene as open, for Close as well. The later early returns leave it
    // set, so Close still runs its cleanup after a partly failed opening.
    if (m_container != nullptr) {
        return;
    }
    // Kept because a rising title change fades the music to zero; that step and Close both return
    // to this volume.
    m_savedBgmVolume = GetCurrentBgmVolume();
    LoadImageSet(kAnimeSet);
    PlaceCentred(kViewSize, 1);
    CView* content = m_driver != nullptr ? m_driver->m_content : nullptr;
    const int32_t cw = content != nullptr ? content->GetRect().w : ScreenWidth();
    const int32_t ch = content != nullptr ? content->GetRect().h : ScreenHeight();
    const Rect here = GetRect();
    // The container is centred in the content view but is a child of this view, so the view's own
    // origin is subtracted. With a content width of 1280 the view sits at 128 and the container at
    // 328 - 128 = 200.
    m_container =
        MakeSceneContainer(this, Rect{(cw - kContainerSize.w) / 2 - here.x, (ch - kContainerSize.h) / 2 - here.y,
                                      kContainerSize.w, kContainerSize.h});
    if (m_container == nullptr) {
        return;
    }
    ovgl::IMemoryAllocator* allocator = m_allocator;
    for (int n = 0; n < kLabels; ++n) {
        m_labels[n] = NewViewObject<CParamView2>(allocator);
        if (m_labels[n] == nullptr) {
            return;
        }
        m_labels[n]->Create(kLabelRects[n], allocator, 0, m_priority + 3, kLabelStyles[n], m_container);
        m_labels[n]->SetLabelText(n == 0 ? kFameLabel : kNextLabel);
    }
    m_labels[0]->CreateColumns(&kToComeColumn, 1);
    m_labels[0]->DrawColumnMarkers();
    for (int n = 0; n < kPictures; ++n) {
        // Marker, arrow and glow go two priorities above the other pictures, level with the labels
        // and numbers.
        m_pictures[n] = MakeScenePicture(allocator, kPictureRows[n].rect, m_priority + 1 + (n >= kMarker ? 2 : 0),
                                         m_container, kPictureRows[n].op);
        if (m_pictures[n] == nullptr) {
            return;
        }
    }
    for (int n = 0; n < kNumbers; ++n) {
        m_numbers[n] = MakeSceneText(allocator, kNumberRects[n], m_priority + 3, m_container);
        if (m_numbers[n] == nullptr) {
            return;
        }
    }
    // The base opening attaches and redraws the sprites, so it has to follow their creation.
    COnlineBaseView::Open();
    if (m_driver != nullptr) {
        m_driver->SetDriverTitle(kTitle);
        m_driver->SetDriverHelpButton(0);
        m_driver->ShowDriverHelp(0);
        m_driver->SetDriverButtons(-1, -1);
    }
    // Time starts after all the building and drawing above, so a slow opening does not eat into
    // the animation.
    m_startTime = Now();
    m_elapsed = m_previousElapsed = 0;
    m_messagesDone = 0;
}

void COnlineChangeBrave::Close()
{
    if (m_container == nullptr) {
        return;
    }
    // Sprites are detached here, before the calls below free them.
    COnlineBaseView::Close();
    ovgl::IMemoryAllocator* allocator = m_allocator;
    for (CFontSprite*& number : m_numbers) {
        FreeSceneText(allocator, number);
    }
    for (CImageSprite*& picture : m_pictures) {
        FreeScenePicture(allocator, picture);
    }
    for (CParamView2*& label : m_labels) {
        if (label != nullptr) {
            // The label leaves the container's child list before it is deleted, so the container
            // keeps no pointer to it.
            if (label->m_parent == m_container) {
                m_container->RemoveChild(label);
            }
            label->ReleaseSprite();
            DeleteViewObject(allocator, label);
        }
    }
    DestroySceneContainer(this, m_container);
    COnlineBaseView::ReleaseSprite();
    if (m_dim != nullptr) {
        // The effect belongs to the screen it was taken from, so it is ended and forgotten but not
        // deleted.
        m_dim->End(1, 0);
        m_dim = nullptr;
    }
    if (m_jingleChannel != kNoSoundChannel) {
        StopSoundChannel(m_jingleChannel, 0);
        m_jingleChannel = kNoSoundChannel;
    }
    ReleaseImageSet(kAnimeSet);
    // Closing in the middle of a rising title change would otherwise leave the music faded out.
    FadeBgmVolumeTo(m_savedBgmVolume);
}

void COnlineChangeBrave::DrawTitles()
{
    DrawImageInto(m_pictures[kOldTitle], kTitleImage + m_shownTitle);
    // Only the neighbouring title in the direction of change is prepared; a change over several
    // titles passes through them one at a time.
    const int next = std::clamp(m_shownTitle + (Rising() != 0 ? 1 : -1), 0, kFameTitleCount - 1);
    DrawImageInto(m_pictures[kNewTitle], kTitleImage + next);
}

void COnlineChangeBrave::DrawGauge()
{
    CImageSprite* bar = m_pictures[kGaugeBar];
    const int32_t w = GaugeBarWidth();
    if (bar != nullptr) {
        // An empty bar gets height 0 as well as width 0.
        bar->Resize(Size{w, w > 0 ? kGaugeHeight : 0});
        bar->SetSourceRect(Rect{0, 0, w, w > 0 ? kGaugeHeight : 0});
    }
    if (CImageSprite* marker = m_pictures[kMarker]) {
        // The marker is 96 wide and kMarkerOffset is half of that, so its centre follows the right
        // end of the bar. At w = 0 it stands at x = 64, centred on the bar's left edge at 112.
        marker->Move(FieldPoint{kPictureRows[kGaugeBar].rect.x + w - kMarkerOffset, kMarkerY});
    }
}

void COnlineChangeBrave::DrawFigures()
{
    char text[32];
    if (CParamView2* fame = m_labels[0]) {
        fame->SetValueInt(m_shownFame);
        // This is the distance still to go, counted as positive both ways with the sign supplied
        // by the format. Rising to 3200 with 2700 shown gives "+500"; falling to 1800 with 2000
        // shown gives "-200".
        const int32_t toCome = Rising() != 0 ? m_fameAfter - m_shownFame : m_shownFame - m_fameAfter;
        FormatTextBounded(text, int(sizeof(text)), Rising() != 0 ? "+%d" : "-%d", std::max(0, toCome));
        fame->SetColumnText(0, text);
    }
    if (CParamView2* next = m_labels[1]) {
        next->SetValueInt(NextThreshold() - m_shownFame);
    }
    FormatTextBounded(text, int(sizeof(text)), "%d", ShownThreshold());
    DrawSceneText(m_numbers[0], 2, text);
    FormatTextBounded(text, int(sizeof(text)), "%d", NextThreshold());
    DrawSceneText(m_numbers[1], 2, text);
}

void COnlineChangeBrave::Redraw()
{
    for (int n = 0; n < kPictures; ++n) {
        const PictureRow& row = kPictureRows[n];
        if (row.set != -1) {
            DrawScenePictureFrame(m_pictures[n], row.set, row.first, row.last, m_allocator);
        }
    }
    DrawTitles();
    DrawImageInto(m_pictures[kMarker], kMarkerImage);
    DrawImageInto(m_pictures[kArrow], Rising() != 0 ? kArrowUp : kArrowDown);
    // The glow is the same image as the arrow, in the same place, but its row uses additive
    // blending and so brightens the arrow beneath.
    DrawImageInto(m_pictures[kGlow], Rising() != 0 ? kArrowUp : kArrowDown);
    DrawGauge();
    DrawFigures();
    SetVisible(1);
}

void COnlineChangeBrave::SetVisible(int flag)
{
    ShowSceneSprites(m_pictures, flag);
    ShowSceneSprites(m_numbers, flag);
    for (CParamView2* label : m_labels) {
        if (label != nullptr) {
            label->SetVisible(flag);
        }
    }
    const bool rising = Rising() != 0;
    // These four depend on the state as well as on the flag, so they are set after the general
    // pass above, which would otherwise show them all. Animate calls this on each step, which is
    // how a state change reaches the screen.
    ShowSceneSprite(m_pictures[kMarker], flag != 0 && m_state == kGauge && rising ? 1 : 0);
    ShowSceneSprite(m_pictures[kNewTitle], flag != 0 && m_state == kTitleChange ? 1 : 0);
    ShowSceneSprite(m_pictures[kArrow], flag != 0 && m_state == kTitleChange ? 1 : 0);
    ShowSceneSprite(m_pictures[kGlow], flag != 0 && m_state == kTitleChange && rising ? 1 : 0);
    CView::SetVisible(flag);
}

void COnlineChangeBrave::EnterState(int32_t state)
{
    if (state == kGauge) {
        // Each stretch of the gauge is measured from the fame shown when it begins, so it
        // continues where the last title change left off.
        m_gaugeStart = m_shownFame;
    } else if (state == kFinished && m_driver != nullptr) {
        m_driver->SetDriverButtons(1, -1);
        if (CQorvuNarButton* decide = m_driver->m_button[0]) {
            decide->SetVisible(1);
            decide->SetEnabled(1);
            decide->SetInputEnabled(1);
        }
    }
}

void COnlineChangeBrave::Animate(float seconds)
{
    // A frame that arrives while ShowBraveMessages is running must not step the states.
    // TitleChangeStep would still be past its end and, with m_messagesDone not yet set, would
    // start the messages again.
    if (m_messagesBusy != 0) {
        CView::Animate(seconds);
        return;
    }
    m_previousElapsed = m_elapsed;
    m_elapsed = int32_t(Now() - m_startTime);
    // A state set by one step is entered on the next frame, and began is true for that frame only.
    // The start time is taken there, so time spent in the messages does not count towards the
    // following gauge stretch.
    const bool began = m_state != m_previousState;
    if (began) {
        m_stateStart = m_elapsed;
        m_previousState = m_state;
        EnterState(m_state);
    }
    SetVisible(1);
    switch (m_state) {
    case kStart:
        m_state = m_fameBefore == m_fameAfter ? kFinished : kGauge;
        break;
    case kGauge:
        GaugeStep(began);
        break;
    case kTitleChange:
        TitleChangeStep(began);
        break;
    default:
        break;
    }
    UpdateEffectAnimes(0, m_elapsed - m_previousElapsed, 0);
    CView::Animate(seconds);
}

void COnlineChangeBrave::GaugeStep(bool began)
{
    const int32_t t = ShownThreshold(), n = NextThreshold();
    const int32_t a = m_fameAfter, b = m_fameBefore;
    const int64_t d = std::max(0, m_elapsed - m_stateStart);
    // Scaling by the threshold span makes the bar move at about 200 pixels a second whatever the
    // title. A span of 1000 therefore takes about kGaugeWidth / 200 seconds.
    const int64_t rate = int64_t(n - t) * 200 / kGaugeWidth;
    const int64_t moved = rate * d / 1000;
    if (a > b) {
        // Going from 2500 to 3200, the value first stops at 3000 for a title change and the next
        // stretch runs on to 3200. The threshold is tested before the target, so a target of
        // exactly 3000 still earns the new title.
        const int64_t value = std::min<int64_t>(m_gaugeStart + moved, a);
        if (value >= n) {
            m_shownFame = n;
            // The top title has nothing above it: the gauge stops full.
            m_state = m_shownTitle >= kFameTitleCount - 1 ? kFinished : kTitleChange;
        } else if (value >= a) {
            m_shownFame = a;
            m_state = kFinished;
        } else {
            m_shownFame = int32_t(value);
        }
    } else if (a < b) {
        const int64_t value = std::max<int64_t>(m_gaugeStart - moved, a);
        if (value <= t) {
            // The lowest title has nothing below it: the gauge stops at its start.
            if (a < t && m_shownTitle > 0) {
                // The threshold itself still belongs to the higher title: 3000 is level 3 but 2999
                // is level 2. Stepping one below puts the shown fame inside the range of the title
                // about to be shown.
                m_shownFame = t - 1;
                m_state = kTitleChange;
            } else {
                // Above the lowest title this is reached only when the target equals the
                // threshold, so the title is kept. At the lowest title a target below zero is
                // shown as 0.
                m_shownFame = std::max(a, m_shownTitle > 0 ? a : t);
                m_state = kFinished;
            }
        } else if (value <= a) {
            m_shownFame = a;
            m_state = kFinished;
        } else {
            m_shownFame = int32_t(value);
        }
    } else {
        m_state = kFinished;
    }
    DrawGauge();
    DrawFigures();
    // Only the first stretch still has the opening title, so the sound is not repeated after each
    // title change.
    if (began && m_shownTitle == std::max(0, GetTitleLevelForFame(b))) {
        PlaySoundById(a > b ? kSoundRise : kSoundFall);
    }
}

void COnlineChangeBrave::SetPartAlpha(int alpha)
{
    // Pictures 3 to 6 are the gauge frame, its bar and the two boxes behind the threshold numbers.
    // They fade together with the labels and numbers, leaving the titles and arrow to stand out.
    for (int n = 3; n <= 6; ++n) {
        if (m_pictures[n] != nullptr) {
            m_pictures[n]->SetAlpha(uint8_t(alpha));
        }
    }
    for (CParamView2* label : m_labels) {
        if (label != nullptr) {
            label->SetAlpha(uint8_t(alpha));
        }
    }
    for (CFontSprite* number : m_numbers) {
        if (number != nullptr) {
            number->SetAlpha(uint8_t(alpha));
        }
    }
}

void COnlineChangeBrave::RestoreAlphas()
{
    SetPartAlpha(255);
    for (CImageSprite* picture : m_pictures) {
        if (picture != nullptr) {
            picture->SetAlpha(255);
        }
    }
    if (CImageSprite* arrow = m_pictures[kArrow]) {
        arrow->Move(FieldPoint{kPictureRows[kArrow].rect.x, kPictureRows[kArrow].rect.y});
    }
}

void COnlineChangeBrave::TitleChangeStep(bool began)
{
    const bool rising = Rising() != 0;
    if (began) {
        if (CQorvuSpriteScreen* top = GetTopScreen()) {
            // The effect is borrowed from the top screen and placed one priority under this view.
            // The pointer is kept so that the end of the change, or Close, can end it.
            m_dim = &top->GetScreenEffect(0);
            m_dim->Begin(kDimMs, m_priority - 1, kDimLevel, 0);
        }
    }
    // One second is t = 30, when the new title and the arrow begin to appear. The effect is
    // centred on the old title's rectangle, which the new title shares, and the music makes way
    // for the jingle.
    if (rising && Passed(m_stateStart + 1000)) {
        if (CImageSprite* title = m_pictures[kOldTitle]) {
            const FieldPoint at = ::GetAbsolutePosition(title);
            const Rect r = title->GetRect();
            StartEffectAnime(kTitleUpEffect, FieldPoint{at.x + r.w / 2, at.y + r.h / 2}, m_priority + 10, 0, 0);
        }
        FadeBgmVolumeTo(0);
        m_jingleChannel = PlaySoundById(kSoundJingle);
    }
    // 1200 ms is t = 36, when the old title starts to fade and the falling arrow comes in.
    if (!rising && Passed(m_stateStart + 1200)) {
        PlaySoundById(kSoundFallen);
    }
    // Converts milliseconds to the key unit: 1500 ms is 45, the peak of the glow. The end value of
    // 100 is reached after 3334 ms.
    const int32_t t = (m_elapsed - m_stateStart) * 30 / 1000;
    if (t >= kTitleChangeEnd) {
        ShowBraveMessages();
        if (m_jingleChannel != kNoSoundChannel) {
            StopSoundChannel(m_jingleChannel, 500);
            m_jingleChannel = kNoSoundChannel;
        }
        FadeBgmVolumeTo(m_savedBgmVolume);
        m_state = kGauge;
        if (m_dim != nullptr) {
            m_dim->End(1, 0);
            m_dim = nullptr;
        }
        // The shown fame already stands at the threshold just crossed, or one below it on a fall,
        // so the gauge redrawn next starts empty when rising and nearly full when falling.
        m_shownTitle = std::clamp(m_shownTitle + (rising ? 1 : -1), 0, kFameTitleCount - 1);
        DrawTitles();
        DrawGauge();
        DrawFigures();
        // The kOldTitle picture now holds the new title but had faded to zero, so it has to be
        // made opaque again. The kNewTitle picture is hidden by SetVisible once the state is no
        // longer kTitleChange.
        RestoreAlphas();
        return;
    }
    SetPartAlpha(AlphaAt(kPartsFade, t));
    if (m_pictures[kOldTitle] != nullptr) {
        m_pictures[kOldTitle]->SetAlpha(uint8_t(rising ? AlphaAt(kOldTitleRising, t) : AlphaAt(kOldTitleFalling, t)));
    }
    if (m_pictures[kNewTitle] != nullptr) {
        m_pictures[kNewTitle]->SetAlpha(uint8_t(rising ? AlphaAt(kNewTitleRising, t) : AlphaAt(kNewTitleFalling, t)));
    }
    if (CImageSprite* arrow = m_pictures[kArrow]) {
        // The offset brings the arrow to rest at its table position. A rising arrow starts 30
        // below it and slides up; a falling one starts 30 above and slides down.
        const int32_t dy =
            rising ? InterpolateKeyframes(t, kArrowYRising, 3) : InterpolateKeyframes(t, kArrowYFalling, 3);
        arrow->Move(FieldPoint{kPictureRows[kArrow].rect.x, kPictureRows[kArrow].rect.y + dy});
        arrow->SetAlpha(uint8_t(rising ? AlphaAt(kArrowAlphaRising, t) : AlphaAt(kArrowAlphaFalling, t)));
    }
    if (m_pictures[kGlow] != nullptr) {
        m_pictures[kGlow]->SetAlpha(uint8_t(AlphaAt(kGlowAlpha, t)));
    }
}

void COnlineChangeBrave::ShowBraveMessages()
{
    if (m_messagesDone != 0) {
        return;
    }
    // Set around the whole loop, so Animate holds the states still between two messages too.
    m_messagesBusy = 1;
    for (int k = 0; k < 4; ++k) {
        if (m_messageFlags[k] != 0) {
            PlaySoundById(kSoundMessage);
            // Flag k selects message kFirstMessage + k, so the third flag shows 6290. Several
            // flags show their messages one after another in this order.
            ShowFollowUpMessage(kFirstMessage + k);
        }
    }
    m_messagesBusy = 0;
    m_messagesDone = 1;
}

void COnlineChangeBrave::OnDecide()
{
    // Covers a fame change that crossed no title, where nothing has shown the messages yet; after
    // a title change this returns at once. It comes before the base call, which ends the driver's
    // dialog.
    ShowBraveMessages();
    COnlineBaseView::OnDecide();
}

int COnlineChangeBrave::AttachSprites()
{
    int ok = AttachSceneSprites(m_pictures);
    // The attach call stands first in the expression, so each group is attached even when an
    // earlier one failed; a single failure still makes the result 0.
    ok = AttachSceneSprites(m_numbers) != 0 ? ok : 0;
    return CView::AttachSprites() != 0 ? ok : 0;
}

int COnlineChangeBrave::DetachSprites()
{
    DetachSceneSprites(m_numbers);
    DetachSceneSprites(m_pictures);
    return CView::DetachSprites();
}
