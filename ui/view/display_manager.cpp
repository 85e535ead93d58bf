/*
 * Keeps the single display manager and the memory behind it: one arena block from the root
 * allocator, in which the screen layers are made, and a back buffer sized from the largest usable
 * display modes. CreateDisplayManager builds the object and runs Create on it; the free functions
 * at the end answer from that object, or with null or 0 while there is none. Sprites are drawn
 * through the top layer, and Present copies the chosen rectangles to the window. Teardown runs in
 * reverse, because the layers live inside the arena and must go before its block.
 */
#include "ui/view/display_manager.h"

#include <algorithm>
#include <new>

#include "blit/blit_dispatch.h"
#include "host/clock.h"
#include "host/display.h"
#include "host/window.h"
#include "ovgl/system.h"
#include "platform/err_log_file.h"
#include "platform/main_window.h"
#include "ui/text/glyph_font.h"
#include "ui/view/view_objects.h"

namespace {

CQorvuDisplayManager* s_manager = nullptr;
ovgl::IMemoryAllocator* s_managerAllocator = nullptr;

// Largest width and, separately, largest height among the modes that fit 1920 x 1200.
void FindLargestMode(const char* deviceName, int* width, int* height)
{
    *width = 0;
    *height = 0;
    host::DisplayMode mode;
    for (int i = 0; host::EnumDisplaySettings(deviceName, i, &mode); ++i) {
        // Both limits apply to each mode, but the two maxima may come from different modes: 1920 x
        // 1080 and 1600 x 1200 together give 1920 x 1200, which holds either.
        if (mode.width > kLargestModeWidthLimit || mode.height > kLargestModeHeightLimit) {
            continue;
        }
        *width = std::max(*width, mode.width);
        *height = std::max(*height, mode.height);
    }
}

} // namespace

CQorvuDisplayManager::CQorvuDisplayManager()
{
    m_presentRects[0] = Rect{0, 0, 0, 0};
    InitViewState();
}

CQorvuDisplayManager::~CQorvuDisplayManager()
{
    DestroyTouchManipulator();
    while (m_addedScreens > 0 && !m_screens.IsEmpty()) {
        RemoveLastScreen();
    }
    // The layers lie in the arena and the back buffer was allocated with it, so both go before the
    // block is detached and returned to the root allocator.
    m_backBuffer.Release();
    if (m_arenaBlock != nullptr && m_rootAllocator != nullptr) {
        m_arena.DetachBlock();
        m_rootAllocator->Free(m_arenaBlock);
        m_arenaBlock = nullptr;
    }
}

int CQorvuDisplayManager::Create(ovgl::IMemoryAllocator* rootAllocator, const char* deviceName, int clientWidth,
                                 int clientHeight)
{
    int w = 0, h = 0;
    FindLargestMode(deviceName, &w, &h);
    if (w <= 0 || h <= 0) {
        // A device that lists no mode within the limits still gets a back buffer for its window.
        w = clientWidth;
        h = clientHeight;
    }
    if (m_arenaBlock == nullptr && rootAllocator != nullptr) {
        // Sprite screens are larger on this build than the fixed share was sized for.
        const size_t fixed = std::max(kDisplayArenaFixedBytes, kMaxAddedScreens * (sizeof(CQorvuSpriteScreen) + 4096));
        // Per pixel, as the system sizes it: the still picture of the second layer comes from here
        // (the back buffer is a DIB of its own).
        const size_t bytes = 8 * size_t(std::max(w, 0)) * size_t(std::max(h, 0)) + fixed;
        // For 1920 x 1200 this is 8 * 2,304,000 = 18,432,000 bytes plus the fixed share of at
        // least 5,900,488.
        m_arenaBlock = rootAllocator->Alloc(bytes, &ovgl::kProgramRecord);
        if (m_arenaBlock != nullptr) {
            m_rootAllocator = rootAllocator;
            m_arena.Initialize(m_arenaBlock, bytes, 4, 4, 16);
        }
    }
    SetScreenSize(clientWidth, clientHeight);
    if (m_arenaBlock == nullptr) {
        LogLine("display: no memory for the display arena\n");
        return 0;
    }
    if (AddScreen() == 0) {
        return 0;
    }
    // A DIB comes zeroed, colour and depth: the clear to colour 0 is already done, and the pages
    // are touched only when drawn.
    if (!m_backBuffer.AllocDibPlanes(w, h, true, &m_arena)) {
        LogLine("display: the back buffer cannot be made\n");
        return 0;
    }
    m_largestWidth = w;
    m_largestHeight = h;
    // Until SetPresentRects changes it, each present covers the whole back buffer, which has the
    // largest-mode size and not the client size.
    m_presentRects[0] = Rect{0, 0, w, h};
    m_presentRectCount = 1;
    // The base screen's effects were placed before the back buffer existed.
    if (CQorvuSpriteScreen* base = GetTopScreen()) {
        for (int i = 0; i < kScreenEffectCount; ++i) {
            CQorvuScreenEffect& effect = base->GetScreenEffect(i);
            effect.m_desc.source = &m_backBuffer;
            effect.SetSourceRect(Rect{0, 0, w, h});
            effect.Place(Rect{0, 0, w, h});
        }
    }
    LoadGlyphFont();
    DetectSimdLevel();
    m_startTime = host::TimeGetTime();
    return 1;
}

void CQorvuDisplayManager::Present(int, host::WindowHandle window)
{
    // The rectangle count is 1 from construction, so the pixel check is what stops a present made
    // before the back buffer exists.
    if (m_backBuffer.Pixels() == nullptr || window == nullptr || m_presentRectCount <= 0) {
        return;
    }
    host::PresentRect rects[kMaxPresentRects];
    for (int i = 0; i < m_presentRectCount; ++i) {
        const Rect& r = m_presentRects[i];
        // One position serves as both source and target, so a rectangle keeps its place and is not
        // scaled.
        rects[i] = host::PresentRect{r.x, r.y, r.x, r.y, r.w, r.h};
    }
    const host::PixelSource source{m_backBuffer.Pixels(), m_backBuffer.Width(), m_backBuffer.Height(),
                                   m_backBuffer.Pitch() * 4};
    host::PresentToWindow(window, source, rects, m_presentRectCount);
}

void CQorvuDisplayManager::Present()
{
    Present(0, GetMainWindow());
}

int CQorvuDisplayManager::SetPresentRects(const Rect* rects, int count)
{
    // Checked before anything is copied, so a refused call leaves the old set whole. A null
    // pointer is accepted with count 0, after which Present does nothing.
    if (count < 0 || count > kMaxPresentRects || (count > 0 && rects == nullptr)) {
        return 0;
    }
    for (int i = 0; i < count; ++i) {
        m_presentRects[i] = rects[i];
    }
    m_presentRectCount = count;
    return 1;
}

int CQorvuDisplayManager::AddScreen()
{
    // The base layer counts towards the limit of 2: Create takes the first place, one push takes
    // the second, and a further push returns 0.
    if (m_addedScreens >= kMaxAddedScreens || m_arenaBlock == nullptr) {
        return 0;
    }
    void* block = m_arena.AllocAligned(sizeof(CQorvuSpriteScreen), alignof(CQorvuSpriteScreen), &ovgl::kProgramRecord);
    if (block == nullptr) {
        LogLine("display: no memory for a screen layer\n");
        return 0;
    }
    CQorvuSpriteScreen* screen = new (block) CQorvuSpriteScreen();
    if (screen->Attach(&m_screens, &m_arena) == 0) {
        // Not kept half attached: its still picture and list place go with it.
        screen->~CQorvuSpriteScreen();
        m_arena.Free(block);
        return 0;
    }
    // Counted only once attached, so the count matches the layers that RemoveLastScreen can take
    // away.
    ++m_addedScreens;
    return 1;
}

void CQorvuDisplayManager::RemoveLastScreen()
{
    if (m_addedScreens <= 0 || m_screens.IsEmpty()) {
        return;
    }
    CQorvuSpriteScreen* screen = m_screens.GetLast();
    // The layer was built by placement new, so it is detached, destroyed by hand and only then
    // freed to the arena.
    screen->Detach();
    screen->~CQorvuSpriteScreen();
    m_arena.Free(screen);
    --m_addedScreens;
}

int CQorvuDisplayManager::PushScreenLayer()
{
    return AddScreen();
}

// A pop is not matched to its push. After a push refused at the limit, a pop would remove the
// layer of an outer caller, so pop only when the push returned 1.
void CQorvuDisplayManager::PopScreenLayer()
{
    // The base layer stays: every view attaches its sprites to the top layer.
    if (m_addedScreens > 1) {
        RemoveLastScreen();
    }
}

void CQorvuDisplayManager::DrawTopScreenSprites()
{
    if (CQorvuSpriteScreen* top = GetTopScreen()) {
        top->DrawSprites();
    }
}

int CQorvuDisplayManager::GetSimdLevel()
{
    // The leading :: selects the global function; without it this method would call itself without
    // end.
    return int(::GetSimdLevel());
}

CQorvuDisplayManager* CreateDisplayManager(const char* deviceName, int clientWidth, int clientHeight)
{
    // Later calls ignore their arguments, and a manager whose Create failed is returned as it is,
    // without another attempt.
    if (s_manager != nullptr) {
        return s_manager;
    }
    ovgl::IMemoryAllocator* root = ovgl::GetRootAllocator();
    if (root == nullptr) {
        LogLine("display: no root allocator for the display manager\n");
        return nullptr;
    }
    void* block =
        root->AllocAligned(sizeof(CQorvuDisplayManager), alignof(CQorvuDisplayManager), &ovgl::kProgramRecord);
    if (block == nullptr) {
        LogLine("display: no memory for the display manager\n");
        return nullptr;
    }
    // Published before Create runs, so a GetDisplayManager call made during the set-up already
    // finds it.
    s_manager = new (block) CQorvuDisplayManager();
    s_managerAllocator = root;
    s_manager->SetScreenSize(clientWidth, clientHeight);
    if (s_manager->Create(root, deviceName, clientWidth, clientHeight) == 0) {
        // The shell still presents and pumps; there is simply nothing to show.
        LogLine("display: the display manager could not be set up\n");
    }
    s_manager->CreateTouchManipulator();
    return s_manager;
}

CQorvuDisplayManager* GetDisplayManager()
{
    return s_manager;
}

int IsPressedButton(const CView* view)
{
    // With no button pressed the stored view is null, so without the null check a null view would
    // count as pressed.
    return s_manager != nullptr && view != nullptr && s_manager->GetPressedView() == view ? 1 : 0;
}

void ResetDisplayManager()
{
    if (s_manager == nullptr) {
        return;
    }
    // The pointer is cleared last, so lookups made while the destructor runs still reach the
    // manager. Its memory goes back to the allocator remembered at creation.
    s_manager->~CQorvuDisplayManager();
    s_managerAllocator->Free(s_manager);
    s_manager = nullptr;
    s_managerAllocator = nullptr;
}

CQorvuSurface* GetDisplaySurface(int index)
{
    if (s_manager == nullptr || index != 0) {
        return nullptr;
    }
    return s_manager->GetBackBuffer();
}

CQorvuSpriteScreen* GetTopScreen()
{
    return s_manager != nullptr ? s_manager->GetTopScreen() : nullptr;
}

uint32_t GetDisplayBaseTime()
{
    return s_manager != nullptr ? s_manager->GetBaseTime() : 0;
}

int32_t ScreenWidth()
{
    CQorvuDisplayManager* display = GetDisplayManager();
    return display != nullptr ? display->GetScreenWidth() : 0;
}

int32_t ScreenHeight()
{
    CQorvuDisplayManager* display = GetDisplayManager();
    return display != nullptr ? display->GetScreenHeight() : 0;
}
