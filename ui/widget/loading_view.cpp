/*
 * Runs an animated loading panel through one view that lives in a caller's arena and is reached by
 * free functions. The view itself lasts from CreateLoadingView to ResetLoadingView, but its sprite
 * and two surfaces exist only between a show and its hide. While shown, each step derives the
 * animation frame from the clock, redraws the whole panel from the loaded pictures and then runs
 * one frame step. The functions share the view pointer, its arena and a flag for the image set,
 * and do nothing of the panel's work while there is no view.
 */
#include "ui/widget/loading_view.h"

#include <new>

#include "blit/surface.h"
#include "host/clock.h"
#include "ovgl/memory_allocator.h"
#include "platform/display_checks.h"
#include "platform/err_log_file.h"
#include "platform/frame_step.h"
#include "ui/draw/draw_utils.h"
#include "ui/image/image_set_cache.h"
#include "ui/sprite/screen_effect.h"
#include "ui/sprite/sprite.h"
#include "ui/sprite/sprite_manager.h"
#include "ui/sprite/sprite_screen.h"
#include "ui/view/display_manager.h"

namespace {

CViewLoading* s_view = nullptr;
ovgl::IMemoryAllocator* s_arena = nullptr;
bool s_imagesLoaded = false;

// Each pair is a frame of the cycle and the value there. DrawPanel passes the lengths of these
// tables as plain numbers (5, 3, 3 and 6), so a key added or removed here must be matched there.
constexpr Keyframe kBandGlowAlpha[] = {{0, 0}, {33, 0}, {43, 102}, {57, 0}, {91, 0}};
constexpr Keyframe kRightwardSweep[] = {{0, 0}, {1, 0}, {91, 772}};
constexpr Keyframe kLeftwardSweep[] = {{0, 0}, {1, 0}, {91, -772}};
constexpr Keyframe kTitleGlowAlpha[] = {{0, 0}, {33, 0}, {40, 64}, {45, 64}, {60, 0}, {91, 0}};
// The panel is 960 wide and a highlight is 188 square, so 960 - 188 = 772 is the x at which a
// highlight touches the right edge.
constexpr int32_t kSweepEnd = 772;

// The image's sheet and rectangle drawn at dst with the given op, alpha and tint.
void DrawImage(CQorvuSurface* dst, int image, const Rect& at, BlitOp op, uint32_t alpha, uint32_t tint)
{
    Rect source{};
    CQorvuSurface* sheet = FindImageRect(image, &source);
    // A picture whose set is not loaded draws nothing, so the panel still animates with whatever
    // pictures are there.
    if (sheet == nullptr || source.w <= 0 || source.h <= 0) {
        return;
    }
    BlitRectTinted(at, source, dst, sheet, tint, alpha, BlitFilter::None, op);
}

CQorvuScreenEffect* TopScreenEffect()
{
    CQorvuSpriteScreen* top = GetTopScreen();
    return top != nullptr ? &top->GetScreenEffect(0) : nullptr;
}

} // namespace

uint32_t LoadingFrameAt(uint32_t elapsedMs)
{
    // Whole frames at 30 a second, wrapped to 0..90. For example 1000 ms gives frame 30, 3033 ms
    // gives 90 and 3034 ms gives 91, which wraps to 0.
    return uint32_t(elapsedMs * 30u / 1000u) % uint32_t(kLoadingFrameCount);
}

void CViewLoading::ReleaseSprite()
{
    DeleteSurface(m_effectSurface);
    m_effectSurface = nullptr;
    if (m_sprite != nullptr) {
        m_sprite->RemoveFromManager();
        // The sprite's descriptor holds the one pointer to the panel surface, so the surface must
        // be deleted before DestroySprite takes the sprite away.
        DeleteSurface(m_sprite->m_desc.source);
        m_sprite->m_desc.source = nullptr;
    }
    DestroySprite();
    m_arena = nullptr;
}

void CViewLoading::Setup(ovgl::IMemoryAllocator* allocator)
{
    // A show without its hide: the arena holds one panel, so the first one's surfaces go back first.
    if (m_sprite != nullptr || m_effectSurface != nullptr) {
        DetachSprites();
        ReleaseSprite();
    }
    m_arena = allocator;
    m_allocator = allocator;
    // The panel is larger than what is shown and runs off the lower right corner. On a 1280 x 720
    // screen it starts at (533, 556), so 213 columns and 24 rows fall outside.
    m_panelX = GetLogicalScreenWidth() - kLoadingShownWidth;
    m_panelY = GetLogicalScreenHeight() - kLoadingShownHeight;
    m_id = kLoadingViewId;
    m_priority = kLoadingPriority;
    SetParent(nullptr);
    Place(Rect{m_panelX, m_panelY, kLoadingPanelWidth, kLoadingPanelHeight});
    CreateSprite(Rect{0, 0, kLoadingPanelWidth, kLoadingPanelHeight});
    if (m_sprite == nullptr) {
        LogLine("loading: no room for the panel\n");
        return;
    }
    m_sprite->SetVisible(1);
    CQorvuSurface* panel = NewSurface(allocator);
    if (panel == nullptr || !panel->Create(kLoadingPanelWidth, kLoadingPanelHeight, allocator)) {
        // Without this surface the sprite stays but has no source. Step then skips the drawing and
        // still runs its frame step, so a waiting loop goes on.
        DeleteSurface(panel);
        LogLine("loading: no room for the panel surface\n");
    } else {
        panel->FillRect(Rect{0, 0, kLoadingPanelWidth, kLoadingPanelHeight}, 0, 0xFF000000u);
        m_sprite->m_desc.source = panel;
        m_sprite->SetSourceRect(Rect{0, 0, kLoadingPanelWidth, kLoadingPanelHeight});
    }
    m_effectSurface = NewSurface(allocator);
    if (m_effectSurface == nullptr || !m_effectSurface->Create(kLoadingPanelWidth, kLoadingPanelHeight, allocator)) {
        DeleteSurface(m_effectSurface);
        m_effectSurface = nullptr;
        LogLine("loading: no room for the effect surface\n");
    }
}

void CViewLoading::Show()
{
    AttachSprites();
    if (CQorvuScreenEffect* effect = TopScreenEffect()) {
        // The effect starts in 0 ms at level 255, one priority below the panel, so it covers the
        // screen but not the panel. Hide ends it with the matching End.
        effect->Begin(0, m_priority - 1, 255, 0);
    }
    SetVisible(1);
    m_frame = 0;
}

void CViewLoading::Hide()
{
    SetVisible(0);
    if (CQorvuScreenEffect* effect = TopScreenEffect()) {
        effect->End(0, 0);
    }
    DetachSprites();
}

void CViewLoading::DrawPanel(uint32_t frame)
{
    CQorvuSurface* panel = m_sprite != nullptr ? m_sprite->m_desc.source : nullptr;
    if (panel == nullptr) {
        return;
    }
    const int32_t f = int32_t(frame);
    const int32_t w = kLoadingPanelWidth;
    const int32_t h = kLoadingPanelHeight;
    panel->FillRect(Rect{0, 0, w, h}, 0, 0xFF000000u);
    DrawImage(panel, kLoadingBandGlowImage, Rect{188, 49, 584, 92}, BlitOp::Blend,
              uint32_t(InterpolateKeyframes(f, kBandGlowAlpha, 5)), kNeutralTint);
    if (m_effectSurface != nullptr) {
        // The highlights are put together on their own surface first and then added to the panel
        // as one picture. If that surface could not be made, only the sweep is left out.
        m_effectSurface->Clear();
        const int32_t d1 = InterpolateKeyframes(f, kRightwardSweep, 3);
        const int32_t d2 = InterpolateKeyframes(f, kLeftwardSweep, 3);
        DrawImage(m_effectSurface, kLoadingHighlightImage, Rect{d1, 0, h, h}, BlitOp::Copy, 255, 0xFF000000u);
        // The second highlight starts at 772 and moves left as d2 falls below 0. It uses another
        // blend than the first because the two cross in the middle, where a plain copy would cut a
        // square out of the first.
        DrawImage(m_effectSurface, kLoadingHighlightImage, Rect{kSweepEnd + d2, 0, h, h}, BlitOp::BlendMaxAlpha, 255,
                  0xFF000000u);
        AddPictureIntoPlate(panel, Rect{0, 0, w, h}, m_effectSurface, FieldPoint{0, 0});
    }
    // The title goes on after the sweep, so the highlights pass behind it. Its glow uses the same
    // rectangle and must stay in step with it.
    DrawImage(panel, kLoadingTitleImage, Rect{340, 55, 280, 80}, BlitOp::Blend, 255, kNeutralTint);
    DrawImage(panel, kLoadingTitleGlowImage, Rect{340, 55, 280, 80}, BlitOp::AddBlend,
              uint32_t(InterpolateKeyframes(f, kTitleGlowAlpha, 6)), 0x00404040u);
}

void CViewLoading::Step()
{
    if (CQorvuSurface* screen = GetDisplaySurface(0)) {
        screen->Clear();
    }
    const uint32_t now = host::TimeGetTime();
    // The unsigned difference stays right when the millisecond clock wraps past zero.
    m_frame = LoadingFrameAt(now - m_startTime);
    if (m_sprite != nullptr) {
        m_sprite->Place(Rect{0, 0, kLoadingPanelWidth, kLoadingPanelHeight});
        Place(Rect{m_panelX, m_panelY, kLoadingPanelWidth, kLoadingPanelHeight});
        if (m_sprite->m_desc.source != nullptr) {
            DrawPanel(m_frame);
            m_lastStepTime = now;
        }
    }
    FrameStep();
}

int CreateLoadingView(ovgl::IMemoryAllocator* arena)
{
    // A second call succeeds but keeps the first view and the first arena; the new arena is
    // ignored.
    if (s_view != nullptr) {
        return 1;
    }
    if (arena == nullptr) {
        LogLine("loading: no arena for the loading view\n");
        return 0;
    }
    void* block = arena->AllocAligned(sizeof(CViewLoading), alignof(CViewLoading), &ovgl::kProgramRecord);
    if (block == nullptr) {
        LogLine("loading: no room for the loading view\n");
        return 0;
    }
    s_view = new (block) CViewLoading();
    s_arena = arena;
    return 1;
}

CViewLoading* GetLoadingView()
{
    return s_view;
}

void LoadLoadingImages()
{
    if (s_view != nullptr && !s_imagesLoaded) {
        // The flag is set only by a successful load, so a failed one is tried again at the next
        // call.
        s_imagesLoaded = LoadImageSet(kLoadingImageSet) != 0;
    }
}

void ShowLoadingScreen()
{
    if (s_view != nullptr) {
        s_view->Setup(s_arena);
        s_view->Show();
    }
}

void StepLoadingScreen()
{
    if (s_view != nullptr) {
        s_view->Step();
    } else {
        FrameStep();
    }
}

void HideLoadingScreen()
{
    if (s_view != nullptr) {
        // Hide comes first because it detaches the sprite that ReleaseSprite then destroys.
        s_view->Hide();
        s_view->ReleaseSprite();
    }
}

void ResetLoadingView()
{
    if (s_view != nullptr) {
        s_view->ReleaseSprite();
        // The view was built by placement new in the arena, so its destructor is called by hand
        // and the block goes back to that same arena before the pointers are cleared.
        s_view->~CViewLoading();
        s_arena->Free(s_view);
    }
    s_view = nullptr;
    s_arena = nullptr;
    s_imagesLoaded = false;
}
