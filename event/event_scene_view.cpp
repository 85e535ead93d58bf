// The drawn scene of an event: background pictures, scene pictures and officer portraits as
// sprites of the top screen layer, each fading in and out over its own time.
#include "event/event_scene_view.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "blit/surface.h"
#include "event/ev_map_view.h"
#include "event/event_manager.h"
#include "event/event_port.h"
#include "ovgl/system.h"
#include "platform/err_log_file.h"
#include "ui/draw/draw_utils.h"
#include "ui/image/image_bank.h"
#include "ui/sprite/screen_effect.h"
#include "ui/sprite/sprite_manager.h"
#include "ui/sprite/sprite_screen.h"
#include "ui/view/display_manager.h"
#include "ui/view/view_objects.h"
#include "ui/widget/image_button.h"
#include "ui/widget/message_window.h"

namespace {

// Runs the drawn side of an event from one object, s_layers, which the open and close functions
// create, register for frame callbacks and delete. OnFrame turns the clock into elapsed
// milliseconds and hands them to Advance, which steps the background, starts the next queued one,
// then steps pictures, portraits and effects. A slot is loaded transparent, given a target by
// BeginMove and carried there by Step, which frees it after a fade-out. The event map stands in
// for one background number and runs its own fade, so m_back only does the bookkeeping for it.
void LogScene(const char* what, int id)
{
    char line[96];
    std::snprintf(line, sizeof line, "event scene: %s %d cannot be drawn\n", what, id);
    LogLine(line);
}

constexpr int kPictureShift = 150;
constexpr uint32_t kPictureHurry = 3; // the pictures' speed while the message window fast-forwards
// One above the background priority 0x51000 and below the pictures' 0x6F000, so the dimming lies
// between the two.
constexpr uint32_t kDimPriority = 0x51001;
constexpr int32_t kDimLevel = 80;
constexpr uint32_t kDimMs = 500;
// Both ends are inclusive. Pictures in this range do not count as dim requests.
constexpr int kFirstOfficerPicture = 118, kLastOfficerPicture = 160;

CEventSceneLayers* s_layers = nullptr;

ovgl::IMemoryAllocator* DefaultAllocator()
{
    // The root arena: the view arena has no room for full-screen pictures.
    ovgl::IMemoryAllocator* allocator = ovgl::GetRootAllocator();
    CQorvuDisplayManager* display = GetDisplayManager();
    return allocator != nullptr ? allocator : display != nullptr ? display->GetViewAllocator() : nullptr;
}

// Example: on a 1280 pixel wide screen a 640 wide picture with dx 150 gets x = 320 + 150 = 470. A
// picture larger than the screen gets a negative origin and is cropped evenly on both sides.
Rect Centred(Size size, int dx)
{
    return Rect{(ScreenWidth() - size.w) / 2 + dx, (ScreenHeight() - size.h) / 2, size.w, size.h};
}

// The cast drops the fraction: from 0 to 255 at p = 0.25 gives 63. At p = 1 the result is b, so a
// finished move lands on its target.
int Lerp(int a, int b, float p)
{
    return a + int(float(b - a) * p);
}

// The picture drawn into a surface of its own, its pixels in host memory: the arenas have no room
// for full-screen pictures. Null when the number has no picture or the memory is short.
CQorvuSurface* DrawPictureSurface(ovgl::IMemoryAllocator* allocator, int picture)
{
    Size size;
    GetEventPictureSize(&size, picture);
    if (size.w == 0) {
        return nullptr;
    }
    // Pictures of this class get a surface of the fitted size, so callers must take the size from
    // the surface and not from the picture number.
    if (GetPictureSizeClass(picture) == 1) {
        Rect source, dest;
        FitWidePictureToScreen(&source, &dest);
        size = Size{dest.w, dest.h};
    }
    CQorvuSurface* surface = NewSurface(allocator);
    if (surface == nullptr || !surface->AllocDibPlanes(size.w, size.h, false, nullptr)) {
        DeleteSurface(surface);
        return nullptr;
    }
    // The call wants the address of a pointer. It gets a copy, so the surface returned is the one
    // allocated above, whatever happens to holder.
    CQorvuSurface* holder = surface;
    DrawEventPicture(allocator, picture, &holder);
    return surface;
}

// The message window hurries through its texts: the portraits hurry with it.
bool IsMessageFastForwarding()
{
    const CMesWin* w = GetMessageWindow();
    // Being enabled is not enough: the button must also exist and be latched down.
    return w != nullptr && w->m_fastForwardEnabled != 0 && w->m_fastForwardButton != nullptr &&
           (w->m_fastForwardButton->m_flags & ViewFlags::kLatched) != 0;
}

CQorvuScreenEffect* TopDim()
{
    CQorvuSpriteScreen* top = GetTopScreen();
    return top != nullptr ? &top->GetScreenEffect(0) : nullptr;
}

} // namespace

// The initialisers rely on the declaration order in the class: m_allocator comes before the layers
// that use it, and the portrait layer before the effect layer that receives its address.
CEventSceneLayers::CEventSceneLayers(ovgl::IMemoryAllocator* allocator)
    : m_allocator(allocator != nullptr ? allocator : DefaultAllocator()), m_portraitLayer(m_allocator),
      m_effectLayer(m_allocator, &m_portraitLayer)
{
}

CEventSceneLayers::~CEventSceneLayers()
{
    if (m_map != nullptr) {
        m_map->DetachSprites();
        delete m_map;
    }
    Free(m_back);
    for (EventSceneSprite& s : m_pictures) {
        Free(s);
    }
    // The effect belongs to the top screen and outlives this object, so a dim still held has to be
    // ended here or the screen would stay dark.
    if (m_dimHeld) {
        if (CQorvuScreenEffect* dim = TopDim()) {
            dim->End(kDimMs, 0);
        }
    }
}

void CEventSceneLayers::OnRegister()
{
    // Starts the time base at registration, so the first frame does not count all the clock time
    // before it as animation.
    m_lastFrame = GetEventPresenter().GetClockMs();
}

void CEventSceneLayers::OnFrame()
{
    const uint32_t now = GetEventPresenter().GetClockMs();
    // The unsigned difference stays right when the 32-bit clock wraps around.
    Advance(now - m_lastFrame);
    m_lastFrame = now;
    const bool dim = CountDimRequests() > 0;
    // Begin and End are called only when the answer changes, so several dimming pictures share one
    // dim and the last to go ends it.
    if (dim != m_dimHeld) {
        if (CQorvuScreenEffect* effect = TopDim()) {
            if (dim) {
                effect->Begin(kDimMs, kDimPriority, kDimLevel, 0);
            } else {
                effect->End(kDimMs, 0);
            }
        }
        m_dimHeld = dim;
    }
}

// Puts the surface into the slot at rect, fully transparent. The slot then owns the surface and
// Free deletes it. The id is left to the caller, who sets it and calls BeginMove; until then the
// slot still counts as free. A null surface leaves the slot untouched.
bool CEventSceneLayers::Load(EventSceneSprite& s, CQorvuSurface* surface, const Rect& rect, uint32_t priority)
{
    if (surface == nullptr) {
        return false;
    }
    s.surface = surface;
    s.sprite.SetSurface(surface, priority, nullptr, int32_t(BlitOp::Blend));
    s.sprite.SetSourceRect(Rect{0, 0, surface->Width(), surface->Height()});
    s.sprite.m_desc.filter = int32_t(BlitFilter::Bilinear);
    s.sprite.Place(rect);
    s.sprite.SetAlpha(0);
    AddSpriteToTopScreen(&s.sprite);
    s.from = s.to = rect;
    s.alphaFrom = s.alphaTo = 0;
    s.moving = false;
    s.freeWhenDone = false;
    return true;
}

void CEventSceneLayers::Free(EventSceneSprite& s)
{
    // The sprite leaves the manager and is reset before its surface is deleted, so nothing still
    // draws from the freed pixels. The destructor also calls this for slots that were never
    // filled.
    s.sprite.RemoveFromManager();
    s.sprite.ResetState();
    if (s.surface != nullptr) {
        DeleteSurface(s.surface);
        s.surface = nullptr;
    }
    s.id = -1;
    s.moving = false;
}

void CEventSceneLayers::Step(EventSceneSprite& s, uint32_t ms)
{
    if (!s.moving) {
        return;
    }
    s.elapsed += ms;
    // A zero duration or an elapsed time at or past the end keeps p at 1 and jumps to the final
    // pose. Otherwise the move starts slowly: 400 of 800 ms gives t = 0.5 and p = 0.25, so a fade
    // from 0 to 255 stands at 63.
    float p = 1.0f;
    if (s.duration > 0 && s.elapsed < s.duration) {
        const float t = float(s.elapsed) / float(s.duration);
        p = t * t;
    }
    s.sprite.Place(Rect{Lerp(s.from.x, s.to.x, p), Lerp(s.from.y, s.to.y, p), Lerp(s.from.w, s.to.w, p),
                        Lerp(s.from.h, s.to.h, p)});
    s.sprite.SetAlpha(uint8_t(std::clamp(Lerp(s.alphaFrom, s.alphaTo, p), 0, 255)));
    if (p >= 1.0f) {
        s.moving = false;
        s.from = s.to;
        s.alphaFrom = s.alphaTo;
        // Only a finished fade-out frees the slot; until then its id stays set and the slot counts
        // as taken.
        if (s.freeWhenDone) {
            Free(s);
        }
    }
}

namespace {

// From where the slot stands now to rect and alpha over ms.
void BeginMove(EventSceneSprite& s, const Rect& rect, int alpha, uint32_t ms, bool freeWhenDone)
{
    // Starting from the sprite's present rect and alpha lets a move interrupt another without a
    // jump: a picture hidden at alpha 63 fades from 63 to 0 over the full new time.
    s.from = s.sprite.GetRect();
    s.alphaFrom = int(s.sprite.m_desc.alpha & 0xFFu);
    s.to = rect;
    s.alphaTo = alpha;
    s.elapsed = 0;
    s.duration = ms;
    s.freeWhenDone = freeWhenDone;
    s.moving = true;
    s.sprite.SetVisible(1);
}

} // namespace

CEvMapView* CEventSceneLayers::GetMapView()
{
    // Without a display nothing is made and the result is null, so callers must check it. A later
    // call tries again.
    if (m_map == nullptr && GetDisplayManager() != nullptr) {
        m_map = new CEvMapView();
        m_map->Create(m_allocator, kEventBackgroundPriority, nullptr);
        m_map->AttachSprites();
        m_map->SetVisible(0); // until it is shown as background 88
    }
    return m_map;
}

void CEventSceneLayers::StepMap(uint32_t ms)
{
    if (m_map == nullptr) {
        return;
    }
    m_map->Animate(float(ms) / 1000.0f);
    // The map times its own fade. The slot's moving flag is held until the map reports no fade,
    // which keeps IsBusy true and the queue waiting.
    if (m_back.id == kEventMapBackground && m_back.moving && m_map->GetFadeMode() == kEvMapFadeNone) {
        m_back.moving = false;
        // After a fade-out the map is only hidden and kept for its next use; id -1 marks the
        // background as free.
        if (m_back.freeWhenDone) {
            m_map->SetVisible(0);
            m_back.id = -1;
            m_back.freeWhenDone = false;
        }
    }
}

void CEventSceneLayers::Advance(uint32_t ms)
{
    Advance(ms, IsMessageFastForwarding());
}

void CEventSceneLayers::Advance(uint32_t ms, bool fastForward)
{
    // Step must not run for the map: the slot has no picture then, and its times are left from an
    // earlier background.
    if (m_back.id == kEventMapBackground) {
        StepMap(ms);
    } else {
        Step(m_back, ms);
        if (m_map != nullptr) {
            m_map->Animate(float(ms) / 1000.0f);
        }
    }
    // Comes after the step, so a fade-out that ends in this call lets the next background start at
    // once.
    NextBackground();
    for (EventSceneSprite& s : m_pictures) {
        // Hurrying makes 16 ms count as 48 for pictures. Background and effects always get the
        // plain time.
        Step(s, fastForward ? ms * kPictureHurry : ms);
    }
    m_portraitLayer.Update(ms, fastForward);
    m_effectLayer.Update(ms);
}

void CEventSceneLayers::PushBackground(int id)
{
    if (m_backCount >= int(std::size(m_backQueue))) {
        return; // a full queue drops the rest
    }
    m_backQueue[m_backCount++] = id;
    NextBackground();
}

void CEventSceneLayers::NextBackground()
{
    // One stage per call: a shown background is first faded out with the queue left untouched, and
    // the entry is taken only once the slot is free. With 5 shown and 7 pushed, 5 fades for 900 ms
    // and is freed, then the call from Advance takes 7 and fades it in.
    if (m_back.moving || m_backCount == 0) {
        return;
    }
    if (m_back.id == kEventMapBackground) {
        m_map->BeginFadeOut();
        m_back.moving = true;
        m_back.freeWhenDone = true;
        return;
    }
    if (m_back.id != -1) {
        BeginMove(m_back, m_back.to, 0, kEventBackFadeMs, true);
        return;
    }
    const int id = m_backQueue[0];
    // Shifts the rest down by one; the ranges overlap, which a forward copy to a lower position
    // allows.
    std::copy(m_backQueue + 1, m_backQueue + m_backCount, m_backQueue);
    --m_backCount;
    // By now the old background is gone, so -1 has done its work. A following entry waits for the
    // next call.
    if (id == -1) {
        return;
    }
    if (id == kEventMapBackground) {
        if (CEvMapView* map = GetMapView()) {
            map->SetAlpha(0);
            map->SetVisible(1);
            map->BeginFadeIn();
            m_back.id = id;
            m_back.moving = true;
            m_back.freeWhenDone = false;
        }
        return;
    }
    CQorvuSurface* holder = DrawPictureSurface(m_allocator, id);
    if (holder == nullptr) {
        LogScene("background picture", id);
        return;
    }
    if (Load(m_back, holder, Centred(Size{holder->Width(), holder->Height()}, 0), kEventBackgroundPriority)) {
        m_back.id = id;
        BeginMove(m_back, m_back.to, 255, kEventBackFadeMs, false);
    }
}

void CEventSceneLayers::ShowPicture(int slot, int picture, int place)
{
    // A taken slot ignores the request, even while its picture is fading out, because the id is
    // cleared only when the fade ends.
    if (slot < 0 || slot >= int(std::size(m_pictures)) || m_pictures[slot].id != -1) {
        return;
    }
    CQorvuSurface* holder = DrawPictureSurface(m_allocator, picture);
    if (holder == nullptr) {
        LogScene("picture", picture);
        return; // the slot stays empty
    }
    const int dx = place == 1 ? -kPictureShift : place == 2 ? kPictureShift : 0;
    EventSceneSprite& s = m_pictures[slot];
    if (Load(s, holder, Centred(Size{holder->Width(), holder->Height()}, dx), kEventPicturePriority)) {
        s.id = picture;
        BeginMove(s, s.to, 255, kEventPictureFadeMs, false);
    }
}

void CEventSceneLayers::HidePicture(int slot)
{
    if (slot >= 0 && slot < int(std::size(m_pictures)) && m_pictures[slot].id != -1) {
        EventSceneSprite& s = m_pictures[slot];
        // Calling this again during the fade restarts the full time from the alpha reached so far.
        BeginMove(s, s.to, 0, kEventPictureFadeMs, true);
    }
}

bool CEventSceneLayers::IsBusy() const
{
    if (m_back.moving || m_backCount > 0) {
        return true;
    }
    for (const EventSceneSprite& s : m_pictures) {
        if (s.moving) {
            return true;
        }
    }
    return m_portraitLayer.IsBusy() || m_effectLayer.IsBusy();
}

int CEventSceneLayers::CountDimRequests() const
{
    int count = 0;
    for (const EventSceneSprite& s : m_pictures) {
        // A picture fading out no longer counts, so the screen brightens along with it. Numbers
        // 118 and 160 do not dim, 117 and 161 do.
        if (s.id != -1 && !s.freeWhenDone && (s.id < kFirstOfficerPicture || s.id > kLastOfficerPicture)) {
            ++count;
        }
    }
    return count + m_effectLayer.CountDimRequests();
}

CEventSceneLayers* GetEventSceneLayers()
{
    return s_layers;
}

void OpenEventSceneLayers()
{
    if (s_layers != nullptr) {
        return;
    }
    s_layers = new CEventSceneLayers();
    if (CallbackList* list = GetCallbackList()) {
        RegisterCallback(list, s_layers);
    }
}

void CloseEventSceneLayers()
{
    if (s_layers == nullptr) {
        return;
    }
    // Unregistering comes before the delete, so the callback list never holds a freed object.
    if (CallbackList* list = GetCallbackList()) {
        UnregisterCallback(s_layers, list);
    }
    delete s_layers;
    s_layers = nullptr;
}
