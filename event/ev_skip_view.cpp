// The skip button of a running event.
#include "event/ev_skip_view.h"

#include "event/event_scene_manager.h"
#include "ovgl/system.h"
#include "ui/image/image_set_cache.h"
#include "ui/view/view_objects.h"
#include "ui/widget/image_button.h"

namespace {

constexpr int kSkipImageSet = 138;
constexpr int kSkipButtonImage = 2238;
constexpr char kSkipCaption[] = "スキップ";

// Written by both the mouse overrides and the event handler below, and read through
// IsPointerOnSkipButton; being file-wide, it is one flag for all instances of the view.
bool s_pointerOnSkip = false;

} // namespace

bool IsPointerOnSkipButton()
{
    return s_pointerOnSkip;
}

CEvSkipView::~CEvSkipView()
{
    DestroyButton();
    ReleaseSprite();
}

void CEvSkipView::Create(ovgl::IMemoryAllocator* allocator, CView* parent, const Rect& rect)
{
    ovgl::IMemoryAllocator* a = allocator != nullptr ? allocator : ovgl::GetRootAllocator();
    PlaceView(this, a, kEvSkipViewId, kEvSkipViewPriority, parent, rect);
    // The flag pairs this load with one release in ReleaseSprite, so calling Create again while
    // the set is held does not load it a second time.
    if (!m_imageSetLoaded) {
        LoadImageSet(kSkipImageSet);
        m_imageSetLoaded = true;
    }
    m_button = NewViewObject<CQorvuBalloonButton>(a);
    if (m_button == nullptr) {
        return;
    }
    PlaceView(m_button, a, kEvSkipButtonId, kEvSkipViewPriority, this, Rect{0, 0, rect.w, rect.h});
    SetButtonStateImages(m_button, kSkipButtonImage, kSkipButtonImage, kSkipButtonImage, kSkipButtonImage,
                         kSkipButtonImage, kSkipButtonImage);
    m_button->SetBalloonText(kSkipCaption);
    m_button->m_flags |= ViewFlags::kPassEvents;
    AddChild(m_button);
    m_button->Refresh();
}

void CEvSkipView::DestroyButton()
{
    if (m_button == nullptr) {
        return;
    }
    // The button leaves the child list before it is deleted, otherwise the view would keep a
    // pointer to a freed child.
    RemoveChild(m_button);
    m_button->DetachSprites();
    m_button->ReleaseSprite();
    DeleteViewObject(m_allocator, m_button);
}

void CEvSkipView::ReleaseSprite()
{
    if (m_imageSetLoaded) {
        ReleaseImageSet(kSkipImageSet);
        m_imageSetLoaded = false;
    }
    CView::ReleaseSprite();
}

void CEvSkipView::OnMouseEnter()
{
    s_pointerOnSkip = true;
    CView::OnMouseEnter();
}

void CEvSkipView::OnMouseLeave()
{
    s_pointerOnSkip = false;
    CView::OnMouseLeave();
}

void CEvSkipView::OnEvent(ViewEvent& event)
{
    if (event.code == kEventMouseEnter) {
        s_pointerOnSkip = true;
        return;
    }
    if (event.code == kEventMouseLeave) {
        s_pointerOnSkip = false;
        return;
    }
    if (event.code != kEventClick || m_button == nullptr || event.id != m_button->m_id || m_asking) {
        return;
    }
    // Stays set until ConfirmEventSkip returns, so a click delivered while the question is still
    // open is dropped instead of asking a second time.
    m_asking = true;
    ConfirmEventSkip();
    m_asking = false;
}

int CEvSkipView::AttachSprites()
{
    return CView::AttachSprites();
}

int CEvSkipView::DetachSprites()
{
    // Detaching deletes the button, while AttachSprites only forwards to the base class and builds
    // nothing. Showing the button again therefore takes another Create.
    DestroyButton();
    return CView::DetachSprites();
}
