/*
 * Shows a small looping picture while the caller waits, with at most one instance, held in
 * s_current. ShowConnectAnime makes the view and starts it, StepConnectAnime redraws it whenever
 * the caller's loop asks, and HideConnectAnime stops and frees it. The picture follows from the
 * host clock alone, so uneven or missed steps skip pictures but do not slow the loop.
 */
#include "online/scenes/online_connect_anime.h"

#include <new>

#include "blit/surface.h"
#include "host/system_info.h"
#include "ovgl/system.h"
#include "platform/frame_step.h"
#include "ui/draw/draw_utils.h"
#include "ui/image/image_set_cache.h"
#include "ui/sprite/sprite.h"
#include "ui/view/view_objects.h"

namespace {

constexpr int kConnectSet = 109;

COnlineConnectAnime* s_current = nullptr;
// The allocator the shown view came from; HideConnectAnime has to delete the view through the same
// one.
ovgl::IMemoryAllocator* s_madeFrom = nullptr;

} // namespace

void InitConnectAnimeRequest(ConnectAnimeRequest* request)
{
    *request = ConnectAnimeRequest();
    request->x = (ScreenWidth() - COnlineConnectAnime::kSize) / 2;
    request->y = (ScreenHeight() - COnlineConnectAnime::kSize) / 2;
}

int ConnectAnimeFrameAt(uint32_t clockMs)
{
    // Counts thirtieths of a second, 36 to a round and three to a picture: 1150 ms gives tick 34
    // and picture 11, and 1200 ms wraps to picture 0. The 64-bit product matters because clockMs *
    // 30 outgrows 32 bits after about 39.8 hours.
    const uint64_t k = (uint64_t(clockMs) * 30 / 1000) % 36;
    return int(k / 3);
}

COnlineConnectAnime::~COnlineConnectAnime()
{
    Stop();
}

void COnlineConnectAnime::Start()
{
    LoadImageSet(kConnectSet);
    m_allocator = m_request.allocator;
    m_priority = m_request.priority;
    SetParent(nullptr);
    const Rect rect{m_request.x, m_request.y, kSize, kSize};
    Place(rect);
    CreateSprite(Rect{0, 0, kSize, kSize}); // the sprite's place is the view's own (it stood at twice the offset)
    if (m_surface != nullptr) {
        DeleteSurface(m_surface);
        m_surface = nullptr;
    }
    CQorvuSurface* surface = NewSurface(m_allocator);
    if (surface != nullptr && !surface->Create(kSize, kSize, m_allocator)) {
        DeleteSurface(surface);
        surface = nullptr;
    }
    m_surface = surface;
    if (m_sprite != nullptr && m_surface != nullptr) {
        m_sprite->m_desc.source = m_surface;
        SetSpriteSourceRect(Rect{0, 0, kSize, kSize});
    }
    AttachSprites();
    SetVisible(1);
    m_startTime = host::GetTickCountMs();
    Update();
}

void COnlineConnectAnime::Update()
{
    m_lastUpdate = host::GetTickCountMs();
    if (m_surface == nullptr) {
        return;
    }
    m_frame = ConnectAnimeFrameAt(m_lastUpdate);
    m_surface->FillRect(Rect{0, 0, kSize, kSize}, 0, 0);
    BlitImageToRect(Rect{0, 0, kSize, kSize}, kFirstImage + m_frame, m_surface, BlitOp::Copy, BlitFilter::None);
}

void COnlineConnectAnime::Stop()
{
    if (m_surface == nullptr && m_sprite == nullptr) {
        return;
    }
    SetVisible(0);
    DetachSprites();
    // The sprite lets go of the surface before the surface is deleted; otherwise its source would
    // dangle.
    if (m_sprite != nullptr) {
        m_sprite->m_desc.source = nullptr;
    }
    if (m_surface != nullptr) {
        DeleteSurface(m_surface);
        m_surface = nullptr;
    }
    ReleaseSprite();
    ReleaseImageSet(kConnectSet);
}

void ShowConnectAnime(const ConnectAnimeRequest& request)
{
    // A show while one is already up is dropped, its position and priority included.
    if (s_current != nullptr) {
        return;
    }
    ovgl::IMemoryAllocator* allocator = request.allocator != nullptr ? request.allocator : ovgl::GetRootAllocator();
    s_current = NewViewObject<COnlineConnectAnime>(allocator);
    if (s_current == nullptr) {
        return;
    }
    s_madeFrom = allocator;
    s_current->m_request = request;
    s_current->m_request.allocator = allocator;
    s_current->Start();
}

int StepConnectAnime(int frameStep)
{
    if (s_current == nullptr) {
        return 0;
    }
    s_current->Update();
    return frameStep != 0 ? FrameStepKeepingQuit() : 0;
}

void HideConnectAnime()
{
    if (s_current == nullptr) {
        return;
    }
    s_current->Stop();
    DeleteViewObject(s_madeFrom, s_current);
    s_current = nullptr; // a later show makes a fresh one; a step finds none
    s_madeFrom = nullptr;
}

COnlineConnectAnime* GetConnectAnime()
{
    return s_current;
}
