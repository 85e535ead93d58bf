/*
 * Runs a small popup of views in a modal loop and answers with a result. RunModal attaches and
 * shows the window, then waits until the loop ends; OnEvent ends it on a cancel, but a sub-command
 * click goes to the owner and does not end it here. The views come from m_viewAllocator and are
 * destroyed in ReleaseSprite, while m_owner is only borrowed.
 */
#include "strategy/screen/sub_cmd_win.h"

#include "blit/surface.h"
#include "ovgl/memory_allocator.h"
#include "strategy/screen/tac_main_base.h"
#include "ui/view/modal_loop.h"
#include "ui/view/view_event.h"

CSubCmdWin::~CSubCmdWin()
{
    CSubCmdWin::ReleaseSprite();
}

void CSubCmdWin::ReleaseSprite()
{
    if (m_viewAllocator != nullptr) {
        for (CView*& view : m_views) {
            if (view != nullptr) {
                // The view lives in allocator memory, so it leaves the tree, is released,
                // destroyed by hand and freed, in that order. Nulling the slot lets a second call,
                // such as the destructor's, pass it by.
                RemoveChild(view);
                view->ReleaseSprite();
                view->~CView();
                m_viewAllocator->Free(view);
                view = nullptr;
            }
        }
    }
    CView::ReleaseSprite();
    if (m_surface != nullptr) {
        DeleteSurface(m_surface);
        m_surface = nullptr;
    }
}

void CSubCmdWin::SetVisible(int flag)
{
    for (CView* view : m_views) {
        if (view != nullptr) {
            view->SetVisible(flag);
        }
    }
    CView::SetVisible(flag);
}

void CSubCmdWin::OnEvent(ViewEvent& event)
{
    if (event.code == kEventClick) {
        const int command = GetMainCommandNumber(uint32_t(event.id));
        if (command >= kFirstSubCommand && command <= kLastSubCommand) {
            if (m_owner != nullptr) {
                m_owner->OnEvent(event);
            }
            return;
        }
        // A click on the window's own face that hit no button keeps it open.
        if (ContainsPoint(FieldPoint{event.x, event.y}) != 0) {
            return;
        }
        m_result = -1;
        EndModalLoop();
    } else if (event.code == kEventRightClick) {
        m_result = -1;
        EndModalLoop();
    }
}

int CSubCmdWin::AttachSprites()
{
    if (m_owner != nullptr) {
        // Views already under this window are passed over, so attaching twice adds none of them
        // again.
        for (CView* view : m_views) {
            if (view != nullptr && view->GetParentView() != this) {
                AddChild(view);
            }
        }
    }
    return CView::AttachSprites();
}

int CSubCmdWin::DetachSprites()
{
    if (m_owner != nullptr) {
        for (CView* view : m_views) {
            if (view != nullptr) {
                RemoveChild(view);
            }
        }
    }
    return CView::DetachSprites();
}

void CSubCmdWin::ShowNarration(const char* text)
{
    if (m_owner != nullptr) {
        m_owner->ShowNarration(text);
    }
}

int32_t CSubCmdWin::RunModal()
{
    AttachSprites();
    SetVisible(1);
    RunModalLoop(1);
    DetachSprites();
    return m_result;
}
