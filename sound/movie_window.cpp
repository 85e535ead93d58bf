/*
 * Shows a movie in a modal window above the frozen game. PlayModal puts up a screen layer and runs
 * Open, PlayLoop and Close in that order; the full-screen window darkens the screen, takes the
 * input and fits a 16:9 picture into the client area. PlayMovie then steps frames until the movie
 * ends, is skipped, stalls or the program quits. Whatever Open sets up, Close takes down before
 * the layer goes.
 */
#include "sound/movie_window.h"

#include "blit/surface.h"
#include "game/game.h"
#include "host/clock.h"
#include "host/events.h"
#include "host/system_info.h"
#include "platform/callback_list.h"
#include "platform/err_log_file.h"
#include "platform/frame_step.h"
#include "sound/movie_player.h"
#include "ui/sprite/image_sprite.h"
#include "ui/sprite/screen_effect.h"
#include "ui/sprite/sprite_manager.h"
#include "ui/view/display_manager.h"
#include "ui/view/view_input.h"

namespace {

constexpr int kDarkEffect = 0;
constexpr uint32_t kDarkMs = 1000;
constexpr int kFullDarkLevel = 255;
constexpr uint32_t kStalledAfterMs = 3000; // a movie still below 500 ms then does not run
constexpr int64_t kStalledPositionMs = 500;

// Either mouse button counts, and going from one to the other without a gap is a single press.
bool ButtonDown()
{
    return IsKeyDown(VK_LBUTTON) != 0 || IsKeyDown(VK_RBUTTON) != 0;
}

} // namespace

// A button already down at the start is remembered as held, so letting go of the click that led to
// the movie does not skip it.
CMovieClickWatch::CMovieClickWatch() : m_held(ButtonDown()) {}

// Reports a click on release, once, and just for a press that began under this watch. Held at the
// start, then released: false; pressed again: false; released: true.
bool CMovieClickWatch::Consume()
{
    const bool down = ButtonDown();
    bool clicked = false;
    if (!down) {
        clicked = m_pressed;
        m_held = m_pressed = false;
    } else if (!m_held) {
        m_pressed = true;
    }
    return clicked;
}

CMovieWindow::~CMovieWindow()
{
    // Still set only if EndDarkening was not reached; the effect is then ended with no fade.
    if (m_effect != nullptr) {
        m_effect->End(0, 0);
    }
}

void CMovieWindow::Setup(const MovieWindowSetup& setup)
{
    m_allocator = setup.allocator;
    m_spritePriority = setup.priority;
}

bool CMovieWindow::PlayModal()
{
    CQorvuDisplayManager* display = GetDisplayManager();
    CQorvuSurface* back = display != nullptr ? display->GetBackBuffer() : nullptr;
    if (back == nullptr || back->Pixels() == nullptr) {
        return false;
    }
    if (m_allocator == nullptr) {
        m_allocator = &display->GetArena(); // a window set up without one draws from the display's
    }
    // The game as it stands stays on screen, frozen, while the movie plays over it.
    display->DrawTopScreenSprites();
    // Whether a layer was really added is told by the count, and the layer is closed below only in
    // that case, so another's layer is never removed.
    const int added = display->GetAddedScreenCount();
    display->OpenScreenLayer();
    const bool layered = display->GetAddedScreenCount() > added;
    if (!layered) {
        LogLine("sound: no screen layer for the movie window; it plays over the game\n");
    }
    Open();
    PlayLoop();
    Close();
    if (layered) {
        display->CloseScreenLayer();
    }
    return true;
}

// Waits for the fade before returning, so the movie starts on a dark screen. Without a top screen
// m_effect stays null and EndDarkening does nothing.
void CMovieWindow::BeginDarkening(int level)
{
    CQorvuSpriteScreen* top = GetTopScreen();
    if (top == nullptr) {
        return;
    }
    m_effect = &top->GetScreenEffect(kDarkEffect);
    m_effect->Begin(kDarkMs, m_spritePriority + 1, level, 0);
    WaitForScreenEffect(kDarkEffect, true, kDarkMs);
}

void CMovieWindow::EndDarkening()
{
    if (m_effect == nullptr) {
        return;
    }
    m_effect->End(kDarkMs, 0);
    if (m_effect->m_nesting == 0) { // a nested darkening only counts down: nothing fades to wait for
        WaitForScreenEffect(kDarkEffect, false, kDarkMs);
    }
    m_effect = nullptr;
}

void CMovieWindow::BecomeModal()
{
    if (CQorvuDisplayManager* display = GetDisplayManager()) {
        m_previousModal = display->GetInputRoot();
        display->SetInputRoot(this);
    }
}

// Puts the earlier input root back only while this window still holds the place, so a root set by
// someone else since then is kept.
void CMovieWindow::RestoreModal()
{
    CQorvuDisplayManager* display = GetDisplayManager();
    if (display != nullptr && display->GetInputRoot() == this) {
        display->SetInputRoot(m_previousModal);
    }
    m_previousModal = nullptr;
}

// Null when creation or insertion fails; the sprite is then freed here. After a failed insertion
// the manager is cleared first, so the sprite does not go on pointing at a screen that never took
// it.
std::unique_ptr<CImageSprite> CMovieWindow::MakeSprite(int x, int y, int w, int h, bool font)
{
    std::unique_ptr<CImageSprite> sprite(font ? new CFontSprite() : new CImageSprite());
    const int made = font ? static_cast<CFontSprite*>(sprite.get())
                                ->Create(m_allocator, FieldPoint{x, y}, GetSpritePriority(), Size{w, h}, nullptr)
                          : sprite->Create(m_allocator, FieldPoint{x, y}, GetSpritePriority(), Size{w, h}, nullptr, 1);
    CQorvuSpriteScreen* top = GetTopScreen();
    if (made == 0 || top == nullptr) {
        return nullptr;
    }
    sprite->SetManager(top);
    if (top->InsertSprite(sprite.get()) == 0) {
        sprite->SetManager(nullptr);
        return nullptr;
    }
    return sprite;
}

bool CMovieWindow::PlayMovie(CMoviePlayer& player, bool skippable, CMovieClickWatch& clicks)
{
    // The surface must be handed over before Play, which passes it to the new callback. Without a
    // sprite the movie is drawn into the back buffer.
    if (m_movieSprite != nullptr) {
        m_movieSprite->m_desc.op = int32_t(BlitOp::Copy); // the decoder's pixels carry no alpha
        player.SetTargetSurface(m_movieSprite->GetOwnSurface());
    }
    // False comes back only when the movie could not be started; a skip, a stall or a quit still
    // counts as played.
    if (!player.Play()) {
        return false;
    }
    const uint32_t start = host::TimeGetTime();
    while (!player.IsFinished() && !(skippable && player.WasSkipped())) {
        if (FrameStep() != 0) {
            break; // a quit request
        }
        if (player.GetCallback() != nullptr && GetCallbackList() == nullptr) {
            player.GetCallback()->OnFrame(); // no shell list: step it here
        }
        if (clicks.Consume() && skippable) {
            player.Click(); // a stratagem movie takes a first click as a jump
        }
        // Guards against waiting for ever: after 3 seconds of real time the movie must have
        // reached half a second.
        if (host::TimeGetTime() - start > kStalledAfterMs && player.GetPosition() < kStalledPositionMs) {
            break;
        }
        host::TimeSleep(10);
    }
    return true;
}

// Centres the largest 16:9 area: 2560 x 1080 gives 1920 wide at x 320, and 1280 x 1024 gives 720
// high at y 152. The comparison is made in 64 bits so that large sizes do not overflow.
Rect FitMovieRect(int w, int h)
{
    Rect r{0, 0, w, h};
    if (int64_t(w) * 9 > int64_t(h) * 16) {
        r.w = h * 16 / 9;
    } else {
        r.h = w * 9 / 16;
    }
    r.x = (w - r.w) / 2;
    r.y = (h - r.h) / 2;
    return r;
}

void CMovieFullScreenWindow::Open()
{
    BeginDarkening(kFullDarkLevel);
    if (CQorvuDisplayManager* display = GetDisplayManager()) {
        Place(Rect{0, 0, display->GetClientWidth(), display->GetClientHeight()});
    }
    BecomeModal();
    CWindow::Open(); // an open window only comes to the front
}

// The player is local and ends with this method, while the sprite lives on until Close, so the
// callback never outlives the surface it draws to.
void CMovieFullScreenWindow::PlayLoop()
{
    const Rect r = FitMovieRect(GetRect().w, GetRect().h);
    MoviePlayParams params;
    params.x = r.x;
    params.y = r.y;
    params.width = r.w;
    params.height = r.h;
    params.index = m_movieIndex;
    params.count = 1;
    CQorvuDisplayManager* display = GetDisplayManager();
    params.low = display != nullptr &&
                 IsLowMovieQuality(host::GetProcessorCount(), display->GetClientWidth(), display->GetClientHeight());
    m_movieSprite = MakeSprite(r.x, r.y, r.w, r.h, false);
    CMoviePlayer player;
    player.SetParams(params);
    CMovieClickWatch clicks;
    m_played = PlayMovie(player, m_skippable, clicks);
}

// Undoes Open in reverse. The sprite goes first, while the layer it was inserted into still
// exists, and the darkness lifts last.
void CMovieFullScreenWindow::Close()
{
    m_movieSprite.reset();
    RestoreModal();
    CWindow::Close();
    EndDarkening();
}

// True only when the movie was started; disabled movies, a missing back buffer and a file that
// does not open all give false.
bool PlayFullScreenMovie(int index, bool skippable)
{
    if (IsMovieEnabled() == 0) {
        return false;
    }
    CMovieFullScreenWindow window;
    window.Setup(MovieWindowSetup());
    window.SetMovie(index, skippable);
    return window.PlayModal() && window.HasPlayed();
}
