#include "sound/hisaku_gate_window.h"

#include "blit/surface.h"
#include "game/game.h"
#include "host/clock.h"
#include "host/events.h"
#include "host/system_info.h"
#include "platform/err_log_file.h"
#include "platform/frame_step.h"
#include "platform/main_window.h"
#include "platform/shell_hooks.h"
#include "sound/movie_player.h"
#include "sound/sound_front.h"
#include "ui/draw/draw_utils.h"
#include "ui/draw/shared_surfaces.h"
#include "ui/image/image_set_cache.h"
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
constexpr uint32_t kDarkMs = 1000;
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

void DrawCaption(CQorvuSurface* back, const Rect& caption, const char* forceName)
{
    CTextArea text(back);
    text.SetFontSize(2);
    const int centre = caption.x + caption.w / 2;
    if (forceName != nullptr) {
        text.DrawFormatAnchored(centre, 2, caption.y + 8, "%s軍 秘策発動", forceName);
    } else {
        text.DrawFormatAnchored(centre, 2, caption.y + 8, "城門突破");
    }
}

// A completed click: a mouse button pressed and then released.
class ClickWatch {
public:
    ClickWatch() : m_held(Down()) {} // a button held when the window opens does not count
    bool Consume()
    {
        const bool down = Down();
        bool clicked = false;
        if (!down) {
            clicked = m_pressed;
            m_held = m_pressed = false;
        } else if (!m_held) {
            m_pressed = true;
        }
        return clicked;
    }

private:
    static bool Down() { return CallIsKeyDown(VK_LBUTTON) != 0 || CallIsKeyDown(VK_RBUTTON) != 0; }
    bool m_held;
    bool m_pressed = false;
};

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

void CMovieWindow::Setup(const MovieWindowSetup& setup)
{
    m_allocator = setup.allocator;
    m_priority = setup.priority;
}

bool CMovieWindow::PlayModal()
{
    Open();
    PlayLoop();
    Close();
    return true;
}

CMovieHisakuGateWindow::~CMovieHisakuGateWindow()
{
    if (m_effect != nullptr) {
        m_effect->End(0, 0);
    }
    DeleteSurface(m_frame);
}

bool CMovieHisakuGateWindow::PlayModal()
{
    CQorvuDisplayManager* display = GetDisplayManager();
    CQorvuSurface* back = display != nullptr ? display->GetBackBuffer() : nullptr;
    if (back == nullptr || back->Pixels() == nullptr) {
        return false;
    }
    return CMovieWindow::PlayModal();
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

    // The game darkens under the window before it opens.
    if (CQorvuSpriteScreen* top = GetTopScreen()) {
        m_effect = &top->GetScreenEffect(0);
        m_effect->Begin(kDarkMs, m_priority + 1, kDarkLevel, 0);
        const uint32_t start = host::TimeGetTime();
        while (host::TimeGetTime() - start < kDarkMs && FrameStep() == 0) {
            host::TimeSleep(10);
        }
    }
    LoadImageSet(kFrameImageSet);
    m_frame = NewSurface(m_allocator);
    if (m_frame != nullptr && m_frame->Create(m_width, m_height, m_allocator)) {
        if (DrawImageFrame(kFrameFirstImage, kFrameLastImage, &m_frame, {0, 0, m_width, m_height}, 0, m_allocator,
                           BlitOp::Copy) == 0) {
            DeleteSurface(m_frame);
            m_frame = nullptr;
        }
    } else {
        DeleteSurface(m_frame);
        m_frame = nullptr;
    }
    ReleaseImageSet(kFrameImageSet);
    if (m_frame == nullptr) {
        LogLine("sound: the stratagem window's frame could not be drawn\n");
    }
    CWindow::Open();
}

void CMovieHisakuGateWindow::Close()
{
    DeleteSurface(m_frame);
    m_frame = nullptr;
    CWindow::Close();
    if (m_effect != nullptr) {
        // A nested darkening only counts down; the last one fades back, and the window waits for it.
        m_effect->End(kDarkMs, 0);
        const uint32_t start = host::TimeGetTime();
        while (m_effect->m_kind != CQorvuScreenEffect::kInactive && host::TimeGetTime() - start < kDarkMs + 100 &&
               FrameStep() == 0) {
            host::TimeSleep(10);
        }
        m_effect = nullptr;
    }
    if (m_params.longTimings && m_params.onClose != nullptr) {
        m_params.onClose(); // the battle's elapsed-time timer starts again
    }
}

// The frame open to `width` pixels around its centre line.
void CMovieHisakuGateWindow::DrawFrame(CQorvuSurface* back, int width)
{
    if (width <= 0) {
        return;
    }
    const int left = (m_width - width) / 2;
    if (m_frame != nullptr) {
        BlitRectAlpha({m_x + left, m_y, width, m_height}, {left, 0, width, m_height}, back, m_frame, 255,
                      BlitFilter::None, BlitOp::Blend);
    } else {
        DrawGateFrame(back, {m_x, m_y, m_width, m_height}, width);
    }
}

void CMovieHisakuGateWindow::DrawWindow(CQorvuSurface* back)
{
    DrawFrame(back, m_width);
    DrawCaption(back, Offset(LayoutFor(m_low).caption, m_x, m_y), m_params.forceName);
}

void CMovieHisakuGateWindow::PlayLoop()
{
    CQorvuSurface* back = GetDisplayManager()->GetBackBuffer();
    const HisakuGateParams& params = m_params;
    const CHisaku* hisaku = m_hisaku;
    const bool low = m_low;
    const Rect movie = Offset(LayoutFor(m_low).movie, m_x, m_y);
    ClickWatch clicks;
    bool skipped = false;

    // The frame opens from the centre line.
    const uint32_t start = host::TimeGetTime();
    for (uint32_t t = 0; t < kGrowMs && !skipped; t = host::TimeGetTime() - start) {
        if (FrameStep() != 0) {
            return;
        }
        DrawFrame(back, int(uint64_t(m_width) * t / kGrowMs));
        skipped = clicks.Consume() && params.skippable;
        host::TimeSleep(10);
    }
    auto drawWindow = [&] { DrawWindow(back); };
    if (IsMovieEnabled() != 0 && IsMainWindowMinimized() == 0) {
        MoviePlayParams mp;
        mp.x = movie.x;
        mp.y = movie.y;
        mp.width = movie.w;
        mp.height = movie.h;
        mp.index = ChooseHisakuGateMovie(hisaku, params.variant, params.gateVariant);
        mp.count = 1;
        mp.objectId = params.stratagem;
        mp.variant = params.variant;
        mp.low = low;
        CMoviePlayer player;
        player.SetParams(mp);
        if (player.Play()) {
            const uint32_t movieStart = host::TimeGetTime();
            while (!player.IsFinished() && !(params.skippable && player.WasSkipped())) {
                drawWindow();
                if (FrameStep() != 0) {
                    break;
                }
                if (player.GetCallback() != nullptr && GetCallbackList() == nullptr) {
                    player.GetCallback()->OnFrame();
                }
                if (clicks.Consume() && params.skippable) {
                    player.Click(); // the stratagem movie takes a first click as a jump
                }
                if (host::TimeGetTime() - movieStart > 3000 && player.GetPosition() < 500) {
                    break; // a movie that does not run
                }
                host::TimeSleep(10);
            }
        }
    } else {
        // Movies off: two pictures, the stratagem's fading in over the common one.
        const HisakuStillPictures pictures = ChooseHisakuStillPictures(hisaku, params.gateVariant);
        // The first picture needs a surface of its own: the second decodes into the same shared one.
        CQorvuSurface* first = NewSurface(m_allocator);
        bool haveFirst = false, haveSecond = false;
        if (first != nullptr && first->Create(kStillWidth, kStillHeight, m_allocator)) {
            CQorvuSurface* decoded = DecodeArchivePictureToSharedSurface({kStillWidth, kStillHeight}, pictures.first);
            haveFirst = decoded != nullptr;
            if (haveFirst) {
                BlitRectAlpha({0, 0, kStillWidth, kStillHeight}, {0, 0, kStillWidth, kStillHeight}, first, decoded, 255,
                              BlitFilter::None, BlitOp::Copy);
            }
        }
        CQorvuSurface* second = pictures.second >= 0
                                    ? DecodeArchivePictureToSharedSurface({kStillWidth, kStillHeight}, pictures.second)
                                    : nullptr;
        haveSecond = second != nullptr;
        if (!haveFirst || (pictures.second >= 0 && !haveSecond)) {
            LogLine("sound: a still picture of the stratagem window is missing\n");
        }
        const Rect whole{0, 0, kStillWidth, kStillHeight};
        const BlitFilter filter = movie.w == kStillWidth ? BlitFilter::None : BlitFilter::Bilinear;
        CHisakuStillSequence sequence(hisaku != nullptr, params.longTimings, params.skippable);
        sequence.Begin(host::TimeGetTime());
        while (sequence.Step(host::TimeGetTime(), clicks.Consume())) {
            drawWindow();
            if (haveFirst && sequence.IsFirstShown()) {
                BlitRectAlpha(movie, whole, back, first, 255, filter, BlitOp::Copy);
            }
            if (haveSecond && sequence.GetSecondAlpha() > 0) {
                BlitRectAlpha(movie, whole, back, second, uint32_t(sequence.GetSecondAlpha()), filter, BlitOp::Blend);
            }
            if (FrameStep() != 0) {
                break;
            }
            host::TimeSleep(10);
        }
        DeleteSurface(first);
    }
}

bool RunHisakuGateWindow(const HisakuGateParams& params)
{
    CMovieHisakuGateWindow window;
    window.Setup(MovieWindowSetup());
    window.SetGate(params);
    return window.PlayModal();
}
