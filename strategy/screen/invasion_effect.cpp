/*
 * Plays a short animation of an army travelling between two city badges and holds the caller until
 * it ends. ShowInvasionEffect drives the object: Create builds the picture, frame table and
 * overlay sprite from the strategy screen's arena, Step runs until it returns 0, and ReleaseSprite
 * gives everything back. Each step first advances m_elapsed, which then selects the animation
 * frame, the position on the path and the opacity. The frame is recoloured into a private surface,
 * so the loaded sheet stays unchanged and can be read again for the next frame.
 */
#include "strategy/screen/invasion_effect.h"

#include <new>

#include "blit/surface.h"
#include "game/game_ports.h"
#include "host/clock.h"
#include "ovgl/memory_allocator.h"
#include "platform/err_log_file.h"
#include "platform/frame_step.h"
#include "platform/main_window.h"
#include "platform/message_pump.h"
#include "platform/resources/resource_streams.h"
#include "sound/sound_front.h"
#include "strategy/screen/force_map.h"
#include "strategy/screen/main_screen_window.h"
#include "ui/draw/draw_utils.h"
#include "ui/sprite/anime.h"
#include "ui/sprite/anime_manager.h"
#include "ui/sprite/sprite.h"
#include "ui/sprite/sprite_manager.h"
#include "ui/view/display_manager.h"
#include "ui/view/view_input.h"
#include "world/city.h"
#include "world/force.h"
#include "world/force_colors.h"

namespace {

// The army sheet: the first raw picture of the unit effects (the key-coloured pennant) and its
// frame table.
constexpr int kArmySheetResource = 9;
constexpr int kArmyAnimeResource = 22;
constexpr uint32_t kInvasionPriority = 0xFFFF;
constexpr int kSoundFadeMs = 200;
constexpr int kLeftButton = 1;
constexpr int kRightButton = 2;

// Pairs of time in milliseconds and alpha: fade in until 300, opaque until 1700, gone at 2000. The
// last key matches kInvasionDurationMs, so a change of duration needs new keys too.
constexpr Keyframe kAlphaKeys[4] = {{0, 0}, {300, 255}, {1700, 255}, {2000, 0}};

// A city index out of range or a missing force map gives an empty rectangle instead of a lookup.
Rect BadgeRect(int city)
{
    if (city < 0 || city >= kCityCount || GetForceMap() == nullptr) {
        return Rect{};
    }
    return GetCityBadgeScreenRect(city);
}

FieldPoint Centre(const Rect& r)
{
    return FieldPoint{r.x + r.w / 2, r.y + r.h / 2};
}

// Constructs a T in the allocator's memory, or gives null when the allocation fails. Such an
// object must be released through DeleteFrom with the same allocator, not with delete.
template <typename T> T* NewFrom(ovgl::IMemoryAllocator* allocator)
{
    void* block = allocator->Alloc(sizeof(T), &ovgl::kProgramRecord);
    return block != nullptr ? new (block) T() : nullptr;
}

// Takes the pointer by reference and nulls it, so a repeated call does nothing.
template <typename T> void DeleteFrom(ovgl::IMemoryAllocator* allocator, T*& object)
{
    if (object != nullptr) {
        object->~T();
        allocator->Free(object);
        object = nullptr;
    }
}

bool WindowActive()
{
    return GetWindowActive() != 0;
}

} // namespace

// Sectors run anticlockwise on screen from straight down: 0 to 5 cover the right half, 6 to 11 the
// left. A zero dx is handled first because it cannot be divided by; equal points give 0.
int GetMarchDirection(int32_t dx, int32_t dy)
{
    if (dx == 0) {
        return dy >= 0 ? 0 : 6;
    }
    // Slope in 1/256 units, so 128 is a half and 512 is two; the 64-bit product cannot overflow.
    // For (100, 50) it is 128, which is not above 128 and gives sector 2.
    const int64_t s = int64_t(dy) * 256 / dx;
    if (dx > 0) {
        if (s > 512) {
            return 0;
        }
        if (s > 128) {
            return 1;
        }
        if (s > 0) {
            return 2;
        }
        if (s > -128) {
            return 3;
        }
        return s > -512 ? 4 : 5;
    }
    // With a negative dx the sign turns round: a positive slope now points up. For (-100, -50) the
    // slope is again 128, but this side includes its lower bound, so the result is 7.
    if (s >= 512) {
        return 6;
    }
    if (s >= 128) {
        return 7;
    }
    if (s >= 0) {
        return 8;
    }
    if (s >= -128) {
        return 9;
    }
    return s >= -512 ? 10 : 11;
}

void RecolourKeyPixels(CQorvuSurface* destination, int32_t x, int32_t y, int32_t width, int32_t height,
                       const Rect& source, const CQorvuSurface* sourceSurface, uint32_t colour)
{
    // Nothing is clipped: unless both rectangles are non-empty and lie wholly inside their
    // surfaces, the call draws nothing.
    if (destination == nullptr || sourceSurface == nullptr || destination->Pixels() == nullptr ||
        sourceSurface->Pixels() == nullptr || x < 0 || y < 0 || width <= 0 || height <= 0 ||
        x + width > destination->Width() || y + height > destination->Height() || source.x < 0 || source.y < 0 ||
        source.w <= 0 || source.h <= 0 || source.x + source.w > sourceSurface->Width() ||
        source.y + source.h > sourceSurface->Height()) {
        return;
    }
    // The pitch counts pixels, not bytes, as it is added to a 32-bit pixel pointer.
    uint32_t* out = destination->Pixels() + size_t(y) * size_t(destination->Pitch()) + size_t(x);
    const uint32_t* in = sourceSurface->Pixels() + size_t(source.y) * size_t(sourceSurface->Pitch()) + size_t(source.x);
    RecolorKeyedRows(out, destination->Pitch(), width, height, in, sourceSurface->Pitch(), Size{source.w, source.h},
                     colour);
}

// Covers an object destroyed without ReleaseSprite; after a release the allocator is null and this
// does nothing.
CTacInvasionEff::~CTacInvasionEff()
{
    FreeOverlay();
}

// Leaves the allocator and the overlay objects alone, which lets Create call it after building
// them. A start time of 0 means the clock has not started, and channel -1 means no sound.
void CTacInvasionEff::ResetState()
{
    m_sourceCity = -1;
    m_targetCity = -1;
    m_colour = 0xFFFFFF;
    m_startTime = 0;
    m_lastTime = 0;
    m_elapsed = 0;
    m_position = FieldPoint{};
    m_soundChannel = -1;
}

// Returns 0 on failure and leaves whatever was already built in place, so the caller must call
// ReleaseSprite in either case.
int CTacInvasionEff::Create(CView* parent, int sourceCity, int targetCity)
{
    m_effectAllocator = GetStrategyScreenArena();
    m_allocator = m_effectAllocator;
    // Must precede BuildOverlay, which derives the sprite's priority from it.
    SetPriority(kInvasionPriority);
    SetParent(parent);
    CQorvuDisplayManager* display = GetDisplayManager();
    Place(Rect{0, 0, display != nullptr ? display->GetScreenWidth() : 0,
               display != nullptr ? display->GetScreenHeight() : 0});
    if (BuildOverlay() == 0) {
        LogLine("invasion effect: the army picture could not be prepared\n");
        return 0;
    }
    if (AttachSprites() == 0) {
        LogLine("invasion effect: the army sprite could not be linked\n");
        return 0;
    }
    // Has to run before the cities are stored, since it sets both to -1.
    ResetState();
    m_sourceCity = sourceCity;
    m_targetCity = targetCity;
    const CCity* city = sourceCity >= 0 && sourceCity < kCityCount ? GetCity(sourceCity) : nullptr;
    if (city == nullptr) {
        LogLine("invasion effect: no source city\n");
        return 0;
    }
    const CForce* owner = GetForce(city->GetForceIndex());
    // Drops the top byte and the two low bits of each channel: 0xFF8033 becomes 0xFC8030. A city
    // without an owner gives black.
    m_colour = owner != nullptr ? GetForceColor(owner->GetColorIndex(), 0) & 0x00FCFCFCu : 0u;
    return 1;
}

int CTacInvasionEff::BuildOverlay()
{
    ovgl::IMemoryAllocator* a = m_effectAllocator;
    if (a == nullptr) {
        return 0;
    }
    // The results go straight into members and are checked together, so FreeOverlay can release
    // those that succeeded when another failed.
    m_sheet = NewFrom<CQorvuSurface>(a);
    m_anime = NewFrom<CQorvuAnime>(a);
    m_overlaySurface = NewFrom<CQorvuSurface>(a);
    m_overlay = NewFrom<CQorvuSprite>(a);
    if (m_sheet == nullptr || m_anime == nullptr || m_overlaySurface == nullptr || m_overlay == nullptr) {
        return 0;
    }
    CArchiveInputStream picture;
    const bool sheetRead = picture.OpenResource(kArmySheetResource) != 0 && ReadRawPicture(&picture, m_sheet, a) != 0;
    if (!sheetRead) {
        return 0;
    }
    CResManFileInputStream table;
    // The frame table is loaded against the sheet, so the picture has to be read first.
    const bool tableRead = table.Open(kArmyAnimeResource) != 0 && LoadAnime(m_anime, &table, m_sheet, a) != 0;
    table.Close();
    if (!tableRead || !m_overlaySurface->AllocPlanes(m_sheet->Width(), m_sheet->Height(), false, a)) {
        return 0;
    }
    m_overlaySurface->Clear();
    // One above the view's own priority, 0xFFFF + 1 = 0x10000.
    m_overlay->SetSurface(m_overlaySurface, GetPriority() + 1, nullptr, int32_t(BlitOp::Blend));
    m_overlay->Place(Rect{0, 0, m_sheet->Width(), m_sheet->Height()});
    // Stays hidden until DrawFrame has a frame to show.
    m_overlay->SetVisible(0);
    return 1;
}

// Takes the sprite out of its manager before destroying it, then frees users before what they use:
// the sprite before its surface, the frame table before the sheet.
void CTacInvasionEff::FreeOverlay()
{
    ovgl::IMemoryAllocator* a = m_effectAllocator;
    if (a == nullptr) {
        return;
    }
    if (m_overlay != nullptr) {
        m_overlay->RemoveFromManager();
        m_overlay->ResetState();
    }
    DeleteFrom(a, m_overlay);
    DeleteFrom(a, m_overlaySurface);
    DeleteFrom(a, m_anime);
    DeleteFrom(a, m_sheet);
}

// A sprite that already has a manager is not added a second time, so repeated calls are harmless.
int CTacInvasionEff::AttachSprites()
{
    if (m_overlay == nullptr || (m_overlay->GetManager() == nullptr && AddSpriteToTopScreen(m_overlay) == 0)) {
        return 0;
    }
    return CView::AttachSprites();
}

int CTacInvasionEff::DetachSprites()
{
    if (m_overlay != nullptr) {
        m_overlay->RemoveFromManager();
    }
    return CView::DetachSprites();
}

void CTacInvasionEff::ReleaseSprite()
{
    DetachSprites();
    FreeOverlay();
    CView::ReleaseSprite();
    // Cleared only now because FreeOverlay needs the allocator.
    m_effectAllocator = nullptr;
    m_allocator = nullptr;
}

void CTacInvasionEff::StopSound()
{
    if (m_soundChannel >= 0) {
        StopSoundChannel(m_soundChannel, kSoundFadeMs);
    }
    m_soundChannel = -1;
}

void CTacInvasionEff::AdvanceTime(bool* finished)
{
    const uint32_t now = host::TimeGetTime();
    if (m_startTime == 0) {
        // A clock reading of 0 is stored as 1, since 0 would start the clock anew on the next
        // call.
        m_startTime = now != 0 ? now : 1;
        m_lastTime = now;
    }
    // The unsigned difference survives the wrap of the millisecond counter: from 0xFFFFFFF0 to
    // 0x10 is 32.
    int32_t delta = int32_t(now - m_lastTime);
    // Holding the left button in the active window triples the speed: 16 ms count as 48.
    if (WindowActive() && IsKeyDown(kLeftButton) < 0) {
        delta *= 3;
    }
    m_elapsed += delta;
    *finished = m_elapsed >= kInvasionDurationMs;
    if (!*finished) {
        m_lastTime = now;
    }
}

int CTacInvasionEff::Step()
{
    // Tested before AdvanceTime starts the clock, so the sound is requested on the first step
    // only, even if no channel was obtained.
    if (m_startTime == 0 && m_soundChannel < 0) {
        m_soundChannel = PlaySoundById(kInvasionSound);
    }
    bool finished = false;
    AdvanceTime(&finished);
    if (finished || (WindowActive() && IsKeyDown(kRightButton) < 0)) {
        StopSound();
        return 0;
    }
    DrawFrame();
    FrameStep();
    return 1;
}

void CTacInvasionEff::RenderFrame(int direction, int32_t* hotspotX, int32_t* hotspotY)
{
    int32_t src[4] = {};
    // The default sheet has fewer cells than the 12 directions and 3 rows: fall back to its first
    // row, the direction wrapped onto its columns.
    int found = FindAnimationFrame(m_anime, direction, kInvasionAnimeRow, m_elapsed, 1, src, hotspotX, hotspotY);
    // The column check keeps the modulo from dividing by zero; with 4 columns, direction 7 uses
    // column 3.
    if (found == 0 && m_anime->m_columns > 0) {
        found = FindAnimationFrame(m_anime, direction % m_anime->m_columns, 0, m_elapsed, 1, src, hotspotX, hotspotY);
    }
    // An empty frame, or one larger than the overlay surface, hides the sprite for this step only;
    // the next DrawFrame shows it again.
    if (found == 0 || src[2] <= 0 || src[3] <= 0 || src[2] > m_overlaySurface->Width() ||
        src[3] > m_overlaySurface->Height()) {
        m_overlay->SetVisible(0);
        *hotspotX = 0;
        *hotspotY = 0;
        return;
    }
    RecolourKeyPixels(m_overlaySurface, 0, 0, src[2], src[3], Rect{src[0], src[1], src[2], src[3]}, m_sheet, m_colour);
    // The source rectangle is set only when the frame size changed; DrawFrame reads the size back
    // from the same descriptor.
    if (m_overlay->m_desc.srcX != 0 || m_overlay->m_desc.srcY != 0 || m_overlay->m_desc.srcW != src[2] ||
        m_overlay->m_desc.srcH != src[3]) {
        m_overlay->SetSourceRect(Rect{0, 0, src[2], src[3]});
    }
}

void CTacInvasionEff::DrawFrame()
{
    // Comes before RenderFrame, which may hide the sprite again.
    m_overlay->SetVisible(1);
    const Rect s = BadgeRect(m_sourceCity);
    const Rect t = BadgeRect(m_targetCity);
    const int direction = GetMarchDirection(t.x - s.x, t.y - s.y);
    int32_t hx = 0;
    int32_t hy = 0;
    RenderFrame(direction, &hx, &hy);
    const FieldPoint from = Centre(s);
    const FieldPoint to = Centre(t);
    const Keyframe2 keys[2] = {{0, from.x, from.y}, {kInvasionDurationMs, to.x, to.y}};
    KeyframePair at;
    InterpolateKeyframes2(2, m_elapsed, &at, keys);
    m_position = FieldPoint{at.a, at.b};
    // The sprite is as large as the frame, so the frame is drawn unscaled.
    m_overlay->Place(Rect{m_position.x - hx, m_position.y - hy, m_overlay->m_desc.srcW, m_overlay->m_desc.srcH});
    m_overlay->SetAlpha(uint8_t(InterpolateKeyframes(m_elapsed, kAlphaKeys, 4)));
}

// Runs its own loop: messages are pumped between steps so the window keeps responding, and the 1
// ms sleep yields the processor. ReleaseSprite also runs when Create failed, to free a partial
// build.
void ShowInvasionEffect(CView* parent, int sourceCity, int targetCity)
{
    CTacInvasionEff effect;
    if (effect.Create(parent, sourceCity, targetCity) != 0) {
        int running = effect.Step();
        while (running != 0) {
            PumpMessages();
            host::TimeSleep(1);
            running = effect.Step();
        }
    }
    effect.ReleaseSprite();
}

void ShowMainScreenArmyMarch(MainScreenHolder* holder, int fromCity, int toCity)
{
    if (holder == nullptr || holder->isCityScreen != 0) {
        return;
    }
    if (CTacMainBase* screen = GetMainScreenWindow(holder)) {
        ShowInvasionEffect(screen, fromCity, toCity);
    }
}
