// The full-screen window of a running main script and its skip button.
#include "event/event_sole_window.h"

#include <new>

#include "event/ev_skip_view.h"
#include "event/event_scene_manager.h"
#include "ovgl/system.h"
#include "ui/view/display_manager.h"
#include "ui/view/view_event.h"
#include "ui/view/view_objects.h"
#include "ui/widget/message_window.h"

namespace {

// Puts an invisible window over the screen while a main script runs and passes input on to the
// message window. Opening saves the display's input root, takes its place, publishes the window in
// the scene manager and adds a hidden skip button; closing undoes this. The window, the button and
// the saved root are file-wide state, so one such window exists at a time.
constexpr uint32_t kSoleWindowPriority = 0x10000000;
constexpr int32_t kSoleWindowId = 0x1001;
// On a 1280 by 720 screen this gives x 1180 and y 674, leaving 16 pixels free on the right and 10
// below.
constexpr Rect SkipRect(int w, int h)
{
    return Rect{w - 100, h - 46, 84, 36};
}

CEventSoleWindow* s_window = nullptr;
CEvSkipView* s_skip = nullptr;
CView* s_savedRoot = nullptr;

// The message on screen takes the input while no skip question is open.
CMesWin* ListeningMessageWindow()
{
    CMesWin* window = GetMessageWindow();
    if (window == nullptr || !window->IsMessageOpen() || (GetEventSceneManager().flags & kSceneSkipOpen) != 0) {
        return nullptr;
    }
    return window;
}

} // namespace

CEventSoleWindow::CEventSoleWindow(ovgl::IMemoryAllocator* allocator)
    : CWindow(Rect{0, 0, ScreenWidth(), ScreenHeight()}, kSoleWindowPriority, nullptr,
              allocator != nullptr ? allocator : ovgl::GetRootAllocator())
{
    m_id = kSoleWindowId;
    m_flags |= ViewFlags::kCatchesInput;
}

CEventSoleWindow::~CEventSoleWindow()
{
    Close();
}

void CEventSoleWindow::OnMouseMove(const InputMessage& message)
{
    if (CMesWin* window = ListeningMessageWindow()) {
        window->OnMouseMove(message);
    }
}

void CEventSoleWindow::OnGestureNotify(const InputMessage& message)
{
    if (CMesWin* window = ListeningMessageWindow()) {
        window->OnGestureNotify(message);
    }
}

void CEventSoleWindow::OnEvent(ViewEvent& event)
{
    if (event.code != kEventClick && event.code != kEventRightClick && event.code != kEventKeyDown) {
        return;
    }
    // Without this exit a click on the skip button would also reach the message window as an
    // ordinary click.
    if (event.code == kEventClick && (event.id == kEvSkipViewId || event.id == kEvSkipButtonId)) {
        return; // the skip button asks its own question
    }
    if (CMesWin* window = ListeningMessageWindow()) {
        window->OnEvent(event);
    }
}

void OpenEventSoleWindow()
{
    CQorvuDisplayManager* display = GetDisplayManager();
    ovgl::IMemoryAllocator* allocator = ovgl::GetRootAllocator();
    // A second open must stop here, or s_savedRoot would be overwritten with the sole window
    // itself.
    if (display == nullptr || allocator == nullptr || s_window != nullptr) {
        return;
    }
    void* block = allocator->AllocAligned(sizeof(CEventSoleWindow), alignof(CEventSoleWindow), &ovgl::kProgramRecord);
    if (block == nullptr) {
        return;
    }
    s_window = new (block) CEventSoleWindow(allocator);
    s_savedRoot = display->GetInputRoot();
    display->SetInputRoot(s_window);
    GetEventSceneManager().soleWindow = s_window;
    s_window->Open();
    s_skip = NewViewObject<CEvSkipView>(allocator);
    // A failed allocation leaves the window working without a skip button, so users of
    // GetEventSkipView must expect null.
    if (s_skip != nullptr) {
        s_skip->Create(allocator, s_window, SkipRect(ScreenWidth(), ScreenHeight()));
        s_window->AddChild(s_skip);
        s_skip->AttachSprites();
        s_skip->SetVisible(0); // until the script shows it
        s_skip->Refresh();
    }
}

void CloseEventSoleWindow()
{
    if (s_window == nullptr) {
        return;
    }
    // Read first, because the window that holds it is deleted last and the allocator is still
    // needed for that.
    ovgl::IMemoryAllocator* allocator = s_window->m_allocator;
    // Runs while the window still exists and the manager's soleWindow still points to it.
    GetEventSceneManager().EndEventMessage();
    if (s_window->IsOpen()) {
        s_window->Close();
    }
    // The child is removed and deleted before its parent.
    if (s_skip != nullptr) {
        s_window->RemoveChild(s_skip);
        s_skip->DetachSprites();
        DeleteViewObject(allocator, s_skip);
    }
    if (CQorvuDisplayManager* display = GetDisplayManager()) {
        display->SetInputRoot(s_savedRoot);
    }
    s_savedRoot = nullptr;
    GetEventSceneManager().soleWindow = nullptr;
    DeleteViewObject(allocator, s_window);
}

CEventSoleWindow* GetEventSoleWindow()
{
    return s_window;
}

CEvSkipView* GetEventSkipView()
{
    return s_skip;
}
