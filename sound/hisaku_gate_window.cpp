#include "sound/hisaku_gate_window.h"

#include "blit/surface.h"
#include "game/game.h"
#include "host/clock.h"
#include "host/events.h"
#include "host/system_info.h"
#include "platform/err_log_file.h"
#include "platform/frame_step.h"
#include "platform/main_window.h"
#include "sound/movie_player.h"
#include "sound/movie_window.h"
#include "sound/sound_front.h"
#include "ui/draw/draw_utils.h"
#include "ui/draw/shared_surfaces.h"
#include "ui/image/image_set_cache.h"
#include "ui/sprite/image_sprite.h"
#include "ui/sprite/screen_effect.h"
#include "ui/sprite/sprite_manager.h"
#include "ui/text/text_area.h"
#include "ui/view/display_manager.h"
#include "world/reference_tables.h"

namespace {

constexpr int kStillSound = 149;
constexpr int kGateSecondSound = 118;
constexpr uint32_t kGateSecondSoundMs = 1000;
constexpr uint32_t kGateStillMs = 3000;
constexpr uint32_t kGrowMs = 500;
constexpr int kFrameImageSet = 81;
constexpr int kFrameFirstImage = 798, kFrameLastImage = 806;
constexpr int kDarkLevel = 178;
constexpr int kStillWidth = 1024, kStillHeight = 576;
constexpr int kCommonPicture = 468, kCommonFlaggedPicture = 1302;
constexpr int kGatePicture = 480, kGateVariantPicture = 479;
constexpr uint32_t kFrameFill = 0xD0101418u; // blended by its own alpha
constexpr uint32_t kFrameEdge = 0xFFB89048u;

struct GateLayout {
    Rect window, movie, caption; // movie and caption inside the window
};

GateLayout LayoutFor(bool low)
{
    if (low) {
        return {{0, 0, 1920, 664}, {544, 56, 832, 468}, {684, 550, 552, 48}};
    }
    return {{0, 0, 1920, 748}, {448, 52, 1024, 576}, {684, 652, 552, 48}};
}

Rect Offset(const Rect& r, int x, int y)
{
    return {r.x + x, r.y + y, r.w, r.h};
}

// The frame of the window, open to `width` pixels around its centre line.
void DrawGateFrame(CQorvuSurface* back, const Rect& window, int width)
{
    if (width <= 0) {
        return;
    }
    const Rect r{window.x + (window.w - width) / 2, window.y, width, window.h};
    back->FillRect(r, 2, kFrameFill);
    back->FillRect({r.x, r.y, r.w, 3}, 0, kFrameEdge);
    back->FillRect({r.x, r.y + r.h - 3, r.w, 3}, 0, kFrameEdge);
}

constexpr int kCaptionLine = 64; // the 32-pixel characters' line

} // namespace

int ChooseHisakuGateMovie(const CHisaku* hisaku, int variant, bool gateVariant)
{
    if (hisaku != nullptr) {
        return hisaku->IsFlagged() ? 4 : (variant != 0 ? 6 : 5);
    }
    return gateVariant ? 7 : 8;
}

HisakuStillPictures ChooseHisakuStillPictures(const CHisaku* hisaku, bool gateVariant)
{
    HisakuStillPictures p;
    if (hisaku == nullptr) {
        p.first = gateVariant ? kGateVariantPicture : kGatePicture;
        return p;
    }
    const int n = hisaku->GetIndex(); // the 7-bit number of its record word 0
    p.first = hisaku->IsFlagged() ? kCommonFlaggedPicture : kCommonPicture;
    p.second = n < 10 ? 1303 + n : (n < 20 ? 469 + (n - 10) : -1);
    return p;
}

CHisakuStillSequence::CHisakuStillSequence(bool withStratagem, bool longTimings, bool skippable)
    : m_withStratagem(withStratagem), m_skippable(skippable)
{
    m_fadeFrom = longTimings ? 2000 : 1000;
    m_fadeTo = longTimings ? 3000 : 1300;
    m_end = longTimings ? 6500 : 3000;
    if (!withStratagem) {
        m_end = kGateStillMs;
    }
}

void CHisakuStillSequence::Begin(uint32_t now)
{
    m_start = now;
    if (!m_withStratagem) {
        PlaySoundById(kStillSound); // at once, the second sound a second later
    }
}

bool CHisakuStillSequence::Step(uint32_t now, bool clicked)
{
    if (m_done) {
        return false;
    }
    const uint32_t t = now - m_start;
    if (!m_withStratagem) {
        if (m_gateSecondSound && t >= kGateSecondSoundMs) {
            m_gateSecondSound = false;
            PlaySoundById(kGateSecondSound);
        }
        m_done = t >= m_end || (clicked && m_skippable);
        return !m_done;
    }
    if (clicked && m_skippable) {
        if (t < m_fadeTo && !m_clickedOnce) {
            // The fade starts now with its length kept, and no sound follows it.
            const uint32_t length = m_fadeTo - m_fadeFrom;
            m_fadeFrom = t;
            m_fadeTo = t + length;
            m_soundDue = false;
            m_clickedOnce = true;
        } else {
            m_done = true;
            return false;
        }
    }
    if (t < m_fadeFrom) {
        m_alpha = 0;
    } else if (t < m_fadeTo) {
        m_alpha = int(uint64_t(t - m_fadeFrom) * 255 / (m_fadeTo - m_fadeFrom));
    } else {
        m_alpha = 255;
        m_firstShown = false;
        if (m_soundDue) {
            m_soundDue = false;
            PlaySoundById(kStillSound);
        }
    }
    m_done = t >= m_end;
    return !m_done;
}

CMovieHisakuGateWindow::~CMovieHisakuGateWindow() = default;

CQorvuSurface* CMovieHisakuGateWindow::GetFrameSurface() const
{
    return m_frame != nullptr ? m_frame->GetOwnSurface() : nullptr;
}

void CMovieHisakuGateWindow::Open()
{
    CQorvuDisplayManager* display = GetDisplayManager();
    if (m_allocator == nullptr) {
        m_allocator = &display->GetArena(); // a window set up without one draws from the display's
    }
    CHisakuElement* table = GetHisakuTable();
    m_hisaku = m_params.stratagem >= 0 && table != nullptr ? table->GetHisaku(m_params.stratagem) : nullptr;
    const int screenW = display->GetClientWidth(), screenH = display->GetClientHeight();
    m_low = IsLowMovieQuality(host::GetProcessorCount(), screenW, screenH);
    const GateLayout layout = LayoutFor(m_low);
    m_width = layout.window.w;
    m_height = layout.window.h;
    m_x = (screenW - m_width) / 2;
    m_y = (screenH - m_height) / 2;
    Place(Rect{m_x, m_y, m_width, m_height});

    // The game darkens under the window before it opens.
    BeginDarkening(kDarkLevel);
    m_frame = MakeSprite(m_x, m_y, m_width, m_height, false);
    if (CQorvuSurface* surface = GetFrameSurface()) {
        LoadImageSet(kFrameImageSet);
        CQorvuSurface* holder = surface;
        if (DrawImageFrame(kFrameFirstImage, kFrameLastImage, &holder, {0, 0, m_width, m_height}, 0, m_allocator,
                           BlitOp::Copy) == 0) {
            LogLine("sound: the stratagem window's frame could not be drawn\n");
            DrawGateFrame(surface, {0, 0, m_width, m_height}, m_width);
        }
        ReleaseImageSet(kFrameImageSet);
        m_frame->SetVisible(0);
    }
    // One line, centred on the caption rectangle; the line may run as wide as the movie above it,
    // since a four-character force name makes it wider than the caption (19 half-width cells).
    const Rect caption{layout.caption.x + layout.caption.w / 2 - layout.movie.w / 2, layout.caption.y, layout.movie.w,
                       layout.caption.h};
    m_caption =
        MakeSprite(m_x + caption.x, m_y + caption.y + (caption.h - kCaptionLine) / 2, caption.w, kCaptionLine, true);
    if (m_caption != nullptr) {
        CTextArea text(m_caption->GetOwnSurface());
        ApplyTextStyle(kDefaultTextColorId, &text); // the default colours and the style bits of their kind
        text.SetFontSize(2);                        // 32-pixel characters
        if (m_params.forceName != nullptr) {
            text.DrawFormatAnchored(caption.w / 2, 2, 0, "%s軍 秘策発動", m_params.forceName);
        } else {
            text.DrawFormatAnchored(caption.w / 2, 2, 0, "城門突破");
        }
        m_caption->SetVisible(0);
    }
    BecomeModal();
    CWindow::Open();
}

void CMovieHisakuGateWindow::Close()
{
    m_movieSprite.reset();
    m_caption.reset();
    m_frame.reset();
    RestoreModal();
    CWindow::Close();
    EndDarkening();
    if (m_params.longTimings && m_params.onClose != nullptr) {
        m_params.onClose(); // the battle's elapsed-time timer starts again
    }
}

// The frame open to `width` pixels around its centre line.
void CMovieHisakuGateWindow::ShowFrame(int width)
{
    if (m_frame == nullptr) {
        return;
    }
    width = width < 0 ? 0 : (width > m_width ? m_width : width);
    const int left = (m_width - width) / 2;
    m_frame->SetSourceRect({left, 0, width, m_height});
    m_frame->Place({m_x + left, m_y, width, m_height});
    m_frame->SetVisible(width > 0 ? 1 : 0);
}

void CMovieHisakuGateWindow::PlayLoop()
{
    CMovieClickWatch clicks;
    bool skipped = false;
    const uint32_t start = host::TimeGetTime();
    for (uint32_t t = 0; t < kGrowMs && !skipped; t = host::TimeGetTime() - start) {
        ShowFrame(int(uint64_t(m_width) * t / kGrowMs));
        if (FrameStep() != 0) {
            return;
        }
        skipped = clicks.Consume() && m_params.skippable;
        host::TimeSleep(10);
    }
    ShowFrame(m_width);
    if (m_caption != nullptr) {
        m_caption->SetVisible(1);
    }
    const Rect movie = Offset(LayoutFor(m_low).movie, m_x, m_y);
    if (IsMovieEnabled() != 0 && IsMainWindowMinimized() == 0) {
        MoviePlayParams mp;
        mp.x = movie.x;
        mp.y = movie.y;
        mp.width = movie.w;
        mp.height = movie.h;
        mp.index = ChooseHisakuGateMovie(m_hisaku, m_params.variant, m_params.gateVariant);
        mp.count = 1;
        mp.objectId = m_params.stratagem;
        mp.variant = m_params.variant;
        mp.low = m_low;
        m_movieSprite = MakeSprite(movie.x, movie.y, movie.w, movie.h, false);
        CMoviePlayer player;
        player.SetParams(mp);
        PlayMovie(player, m_params.skippable, clicks);
        m_movieSprite.reset();
    } else {
        RunStills(movie, clicks);
    }
    if (m_caption != nullptr) {
        m_caption->SetVisible(0);
    }
}

// Movies off: two pictures, the stratagem's fading in over the common one.
void CMovieHisakuGateWindow::RunStills(const Rect& movie, CMovieClickWatch& clicks)
{
    const HisakuStillPictures pictures = ChooseHisakuStillPictures(m_hisaku, m_params.gateVariant);
    const Rect whole{0, 0, kStillWidth, kStillHeight};
    const BlitFilter filter = movie.w == kStillWidth ? BlitFilter::None : BlitFilter::Bilinear;
    // Each picture is copied into a sprite of its own: both decode into the same shared surface.
    auto pictureSprite = [&](int picture, BlitOp op) -> std::unique_ptr<CImageSprite> {
        if (picture < 0) {
            return nullptr;
        }
        CQorvuSurface* decoded = DecodeArchivePictureToSharedSurface({kStillWidth, kStillHeight}, picture);
        std::unique_ptr<CImageSprite> sprite =
            decoded != nullptr ? MakeSprite(movie.x, movie.y, movie.w, movie.h, false) : nullptr;
        if (sprite == nullptr) {
            LogLine("sound: a still picture of the stratagem window is missing\n");
            return nullptr;
        }
        BlitRectAlpha({0, 0, movie.w, movie.h}, whole, sprite->GetOwnSurface(), decoded, 255, filter, BlitOp::Copy);
        sprite->m_desc.op = int32_t(op);
        return sprite;
    };
    std::unique_ptr<CImageSprite> first = pictureSprite(pictures.first, BlitOp::Copy);
    std::unique_ptr<CImageSprite> second = pictureSprite(pictures.second, BlitOp::Blend);
    if (second != nullptr) {
        second->SetAlpha(0);
        second->SetVisible(0);
    }
    CHisakuStillSequence sequence(m_hisaku != nullptr, m_params.longTimings, m_params.skippable);
    sequence.Begin(host::TimeGetTime());
    while (sequence.Step(host::TimeGetTime(), clicks.Consume())) {
        if (first != nullptr) {
            first->SetVisible(sequence.IsFirstShown() ? 1 : 0);
        }
        if (second != nullptr) {
            second->SetAlpha(uint8_t(sequence.GetSecondAlpha()));
            second->SetVisible(sequence.GetSecondAlpha() > 0 ? 1 : 0);
        }
        if (FrameStep() != 0) {
            break;
        }
        host::TimeSleep(10);
    }
}

bool RunHisakuGateWindow(const HisakuGateParams& params)
{
    CMovieHisakuGateWindow window;
    window.Setup(MovieWindowSetup());
    window.SetGate(params);
    return window.PlayModal();
}
