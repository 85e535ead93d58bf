/*
 * Binds a scene view to its driver, places it in the middle of the driver's content view and runs
 * it modally there. Attach must come first, because PlaceCentred and CreateBackground read the
 * driver and allocator it stores. Run then opens the view, loops inside the driver's frame and
 * closes it again. The background surface is owned here and only borrowed by the view's sprite, so
 * both release paths go through ReleaseBackground. The button handlers pass their result on to the
 * driver and tolerate a missing one.
 */
#include "online/scenes/online_base_view.h"

#include <algorithm>

#include "blit/surface.h"
#include "online/scenes/online_main_manager.h"
#include "platform/frame_step.h"
#include "ui/draw/draw_utils.h"
#include "ui/image/image_set_cache.h"
#include "ui/sprite/sprite.h"
#include "ui/view/modal_loop.h"
#include "ui/view/view_event.h"
#include "ui/view/view_objects.h"

namespace {

constexpr int kFrameSet = 44;
constexpr int kFrameFirst = 596, kFrameLast = 604;

// The framed picture at the full width, then its middle strip (or all of it) into the target at row y.
void DrawFramedStrip(CQorvuSurface* target, int32_t height, int32_t y, ovgl::IMemoryAllocator* allocator)
{
    // The picture is a temporary at full width, handed over by DrawImageFrame and deleted here
    // after the copy. The image set has to stay loaded only while the frame is drawn.
    CQorvuSurface* picture = nullptr;
    LoadImageSet(kFrameSet);
    DrawImageFrame(kFrameFirst, kFrameLast, &picture, Rect{0, 0, COnlineBaseView::kBackgroundWidth, height}, 0,
                   allocator, BlitOp::Copy);
    ReleaseImageSet(kFrameSet);
    if (picture == nullptr) {
        return;
    }
    CopyBackgroundStrip(target, picture, height, y);
    DeleteSurface(picture);
}

} // namespace

void CopyBackgroundStrip(CQorvuSurface* target, CQorvuSurface* picture, int32_t height, int32_t y)
{
    if (target == nullptr || picture == nullptr) {
        return;
    }
    // A target 1024 wide takes the source from x = (1184 - 1024) / 2 = 80, so equal margins are
    // cut left and right. A wider target gets all 1184 columns from its left edge.
    const int32_t w = target->Width();
    const int32_t full = COnlineBaseView::kBackgroundWidth;
    const Rect source = w < full ? Rect{(full - w) / 2, 0, w, height} : Rect{0, 0, full, height};
    // Blended over the cleared surface, keeping the larger alpha: the frame's soft edges come out
    // darkened as the screens were drawn against it.
    BlitRectAlpha(Rect{0, y, source.w, height}, source, target, picture, 255, BlitFilter::None, BlitOp::BlendMaxAlpha);
}

OnlineSceneEntry MakeSceneEntry(int32_t sceneId)
{
    OnlineSceneEntry entry;
    entry.words[0] = sceneId;
    return entry;
}

COnlineBaseView::COnlineBaseView()
{
    m_flags |= ViewFlags::kPassEvents;
}

COnlineBaseView::~COnlineBaseView()
{
    ReleaseBackground();
}

void COnlineBaseView::Attach(ovgl::IMemoryAllocator* allocator, COnlineMainManager* driver,
                             const OnlineSceneEntry& entry)
{
    m_allocator = allocator;
    m_driver = driver;
    m_entry = entry;
    // The driver receives the help topic only here, so a later SetHelpId changes the view's own id
    // but not the driver's.
    if (driver != nullptr) {
        driver->m_helpTopic = m_helpId;
    }
}

// Coordinates are relative to the content view, or to the screen when there is none. In a 1280 by
// 720 content view a 1024 by 412 scene lands at (128, 154), one priority above the driver.
void COnlineBaseView::PlaceCentred(const Size& size, int background)
{
    CView* content = m_driver != nullptr ? m_driver->m_content : nullptr;
    const int32_t cw = content != nullptr ? content->GetRect().w : ScreenWidth();
    const int32_t ch = content != nullptr ? content->GetRect().h : ScreenHeight();
    m_priority = (m_driver != nullptr ? m_driver->GetPriority() : 0) + 1;
    m_id = 0;
    SetParent(content);
    Place(Rect{(cw - size.w) / 2, (ch - size.h) / 2, size.w, size.h});
    if (background != 0) {
        CreateBackground();
    }
    if (m_background != nullptr) {
        // The background can be wider than the view: 1184 on a 1024 view gives x = -80, an
        // overhang of 80 on each side.
        const int32_t bw = m_background->Width(), bh = m_background->Height();
        CreateSprite(Rect{(size.w - bw) / 2, (size.h - bh) / 2, bw, bh});
        if (m_sprite != nullptr) {
            m_sprite->m_desc.source = m_background;
            SetSpriteSourceRect(Rect{0, 0, bw, bh});
        }
    }
}

void COnlineBaseView::CreateBackground()
{
    if (m_allocator == nullptr || m_background != nullptr) {
        return;
    }
    const int32_t w = std::min(ScreenWidth(), kBackgroundWidth);
    const int32_t h = GetRect().h;
    CQorvuSurface* surface = NewSurface(m_allocator);
    if (surface == nullptr) {
        return;
    }
    if (w <= 0 || h <= 0 || !surface->Create(w, h, m_allocator)) {
        DeleteSurface(surface);
        return;
    }
    m_background = surface;
    DrawFramedStrip(m_background, h, 0, m_allocator);
}

void COnlineBaseView::DrawBackground(int32_t height, int32_t y)
{
    if (m_background == nullptr) {
        return;
    }
    // The strip is blended keeping the larger alpha, so without this clear the previous drawing
    // would remain visible around and under the new one.
    m_background->FillRect(Rect{0, 0, m_background->Width(), m_background->Height()}, 0, 0);
    DrawFramedStrip(m_background, height, y, m_allocator);
}

void COnlineBaseView::ReleaseBackground()
{
    if (m_background == nullptr) {
        return;
    }
    // The sprite only borrows the surface. Its pointer has to be cleared before the surface is
    // deleted, or it would be left dangling.
    if (m_sprite != nullptr && m_sprite->m_desc.source == m_background) {
        m_sprite->m_desc.source = nullptr;
    }
    DeleteSurface(m_background);
    m_background = nullptr;
}

void COnlineBaseView::ReleaseSprite()
{
    ReleaseBackground();
    CView::ReleaseSprite();
}

void COnlineBaseView::Open()
{
    CView* content = m_driver != nullptr ? m_driver->m_content : nullptr;
    if (content != nullptr) {
        // PlaceCentred may already have set a parent, so the view is taken out of it before it is
        // added to the content view.
        if (m_parent != nullptr) {
            GetParentView()->RemoveChild(this);
        }
        content->AddChild(this);
    }
    AttachSprites();
    Redraw();
    Refresh();
}

void COnlineBaseView::Close()
{
    DetachSprites();
    if (CView* parent = GetParentView()) {
        parent->RemoveChild(this);
    }
}

void COnlineBaseView::Run()
{
    Open();
    // An aborted driver or a modeless scene never enters the modal loop or shows the driver frame.
    if ((m_driver != nullptr && m_driver->IsAborted() != 0) || IsModeless() != 0) {
        Close();
        return;
    }
    ShowDriverFrame(1);
    RunModalLoop(1);
    ShowDriverFrame(0);
    FrameStepKeepingQuit(); // a quit that ended the loop goes on outward
    Close();
}

void COnlineBaseView::OnDecide()
{
    if (m_driver != nullptr) {
        // The qualified call bypasses virtual dispatch, so an override of EndOk in the driver does
        // not run from here; OnBack does the same with EndCancel.
        m_driver->CStartupBaseDialog::EndOk();
        m_driver->DisableDriverButtons();
    }
}

void COnlineBaseView::OnBack()
{
    if (m_driver != nullptr) {
        m_driver->CStartupBaseDialog::EndCancel();
        m_driver->DisableDriverButtons();
    }
}

void COnlineBaseView::OnExtra()
{
    if (m_driver != nullptr) {
        m_driver->DisableDriverButtons();
    }
}

void COnlineBaseView::AbortDriver()
{
    if (m_driver != nullptr) {
        m_driver->SetAbort();
    }
}

void COnlineBaseView::ShowDriverFrame(int flag)
{
    if (m_driver != nullptr) {
        m_driver->ShowDriverFrame(flag);
    }
}
