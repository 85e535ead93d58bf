/*
 * Runs two small modal popups, a yes/no question and an OK notice, and returns once the player has
 * answered. ShowYesNoWindow and ShowNotice each build a window on the stack, work out a place for
 * it, call Create, run the modal loop and then Close; OnEvent ends that loop by setting a result
 * or by ending it without one. Create and Close must pair up, since Create takes the display
 * manager's input root and loads the popup image set, and Close gives them back. Both popups share
 * one remembered position and one running popup priority.
 */
#include "ui/widget/yes_no_window.h"

#include <new>

#include "blit/surface.h"
#include "ovgl/memory_allocator.h"
#include "ovgl/system.h"
#include "platform/main_window.h"
#include "ui/draw/button_images.h"
#include "ui/draw/draw_utils.h"
#include "ui/image/image_set_cache.h"
#include "ui/image/image_set_table.h"
#include "ui/sprite/sprite.h"
#include "ui/ui_port.h"
#include "ui/view/display_manager.h"
#include "ui/view/modal_loop.h"
#include "ui/view/view_objects.h"
#include "ui/widget/image_button.h"
#include "ui/widget/message_window.h"

namespace {

constexpr int kPopupImageSet = 83;
constexpr int kYesNoBackgroundImage = 912;
constexpr int kNoticeBackgroundImage = 994;
constexpr int kDefaultOkGroup = 913;
constexpr int32_t kWidth = 360;
constexpr int32_t kHeight = 88;
// The window is larger than the plate drawn in it: 64 clear pixels on the left, 76 on the right
// and 22 below leave a drawn part of 220 by 66. The placing, dragging and text-covering sums all
// rest on these margins, so they must change together with the background pictures.
constexpr int32_t kRightOverhang = 76;
constexpr int32_t kBottomOverhang = 22;
constexpr int32_t kLeftLimit = -64;
constexpr int32_t kBesideOwnerX = 306;
constexpr int32_t kBesideOwnerY = 146;
// The two button rects overlap by 6 pixels, as Yes ends at 107 + 76 = 183 and No starts at 177,
// which is why FinishButton turns on alpha hit testing. The OK rect is centred: 142 + 38 = 180,
// half the window's width.
constexpr Rect kYesRect{107, 7, 76, 56};
constexpr Rect kNoRect{177, 7, 76, 56};
constexpr Rect kOkRect{142, 7, 76, 56};
constexpr uint32_t kKeyEnter = 13;
constexpr int32_t kFirstPopupPriority = 0x10001000;

// Shared by both kinds of popup: where a notice was left is where the next question opens, and the
// other way round. Both coordinates at -1 mean that no place is remembered.
PopupPosition s_remembered;
// Priority of the innermost notice. ShowNotice raises it by 10 while it runs, which leaves room
// for the popup at +1 and its buttons at +2 below the next nested notice.
int32_t s_popupPriority = kFirstPopupPriority;

// The caller owns the returned surface and frees it with FreeBackground. Null means that the
// surface could not be made; when just the image is not found, the surface is still returned with
// nothing copied into it.
CQorvuSurface* BuildBackground(ovgl::IMemoryAllocator* allocator, int image)
{
    CQorvuSurface* surface = NewSurface(allocator);
    if (surface == nullptr) {
        return nullptr;
    }
    if (!surface->Create(kWidth, kHeight, allocator)) {
        DeleteSurface(surface);
        return nullptr;
    }
    Rect src;
    if (CQorvuSurface* sheet = FindImageRect(image, &src)) {
        BlitRectAlpha(Rect{0, 0, kWidth, kHeight}, src, surface, sheet, kNoGlobalAlpha, BlitFilter::None, BlitOp::Copy);
    }
    return surface;
}

// The window itself: placed, its own sprite showing the background.
void PlaceWindow(CMoveWindow* window, ovgl::IMemoryAllocator* allocator, int32_t id, uint32_t priority,
                 const PopupPosition& position, CQorvuSurface* background)
{
    const int32_t x = ClampWindowCoordinate(position.x, ScreenWidth(), kWidth - kRightOverhang);
    const int32_t y = ClampWindowCoordinate(position.y, ScreenHeight(), kHeight - kBottomOverhang);
    window->m_allocator = allocator;
    window->m_priority = priority;
    window->m_id = id;
    window->SetParent(nullptr);
    window->Place(Rect{x, y, kWidth, kHeight});
    window->CreateSprite(Rect{0, 0, kWidth, kHeight});
    // The sprite only borrows the surface, which stays owned by the window's m_background.
    if (window->m_sprite != nullptr && background != nullptr) {
        window->m_sprite->m_desc.source = background;
        window->SetSpriteSourceRect(Rect{0, 0, kWidth, kHeight});
    }
}

// Returns a placed button that is not yet a child of the window. The caller sets its images first
// and then passes it to FinishButton, which attaches it.
CQorvuNarButton* MakeButton(CMoveWindow* window, ovgl::IMemoryAllocator* allocator, int32_t id, uint32_t priority,
                            const Rect& rect)
{
    CQorvuNarButton* button = NewViewObject<CQorvuNarButton>(allocator);
    if (button == nullptr) {
        return nullptr;
    }
    PlaceView(button, allocator, id, priority, window, rect);
    return button;
}

void FinishButton(CMoveWindow* window, CQorvuNarButton* button)
{
    if (button != nullptr) {
        button->m_flags |= ViewFlags::kAlphaHitTest;
        window->AddChild(button);
    }
}

// Takes the input root and opens the window (only activates it when it is open already).
CView* TakeInputAndOpen(CMoveWindow* window)
{
    CQorvuDisplayManager* display = GetDisplayManager();
    CView* previous = nullptr;
    if (display != nullptr) {
        // The previous root is handed to the caller, to be put back by CloseAndGiveBack; nested
        // popups unwind in reverse order this way.
        previous = display->GetInputRoot();
        display->SetInputRoot(window);
    }
    window->Open();
    return previous;
}

void CloseAndGiveBack(CMoveWindow* window, CView* previousInputRoot)
{
    if (window->IsOpen()) {
        // The call is qualified because both windows' Close overrides call this function: a
        // virtual call would come straight back here and recurse without end.
        window->CWindow::Close();
    }
    if (CQorvuDisplayManager* display = GetDisplayManager()) {
        display->SetInputRoot(previousInputRoot);
    }
}

void FreeButton(CMoveWindow* window, ovgl::IMemoryAllocator* allocator, CQorvuNarButton*& button)
{
    if (button != nullptr) {
        // The button leaves the window's children before it is deleted, so that the window keeps
        // no pointer to a dead view.
        window->RemoveChild(button);
        DeleteViewObject(allocator, button);
    }
}

void FreeBackground(CMoveWindow* window, CQorvuSurface*& background)
{
    if (background == nullptr) {
        return;
    }
    // The sprite outlives the surface, as it is destroyed in the window's destructor, so its
    // borrowed pointer is cleared before the surface goes.
    if (window->m_sprite != nullptr && window->m_sprite->m_desc.source == background) {
        window->m_sprite->m_desc.source = nullptr;
    }
    DeleteSurface(background);
    background = nullptr;
}

// x from -64 up to screen width + 76 - 360; y from 0 up to screen height + 22 - 88.
void DragWithin(CMoveWindow* window, const InputMessage& message)
{
    int32_t x = message.x - window->m_grabX;
    int32_t y = message.y - window->m_grabY;
    // On a screen 1280 wide maxX is 996, which puts the plate's drawn right edge at 996 + 284 =
    // 1280; the left limit of -64 likewise puts its drawn left edge at 0.
    const int32_t maxX = ScreenWidth() + kRightOverhang - kWidth;
    const int32_t maxY = ScreenHeight() + kBottomOverhang - kHeight;
    x = x <= kLeftLimit ? kLeftLimit : (x > maxX ? maxX : x);
    y = y <= 0 ? 0 : (y > maxY ? maxY : y);
    window->Move(FieldPoint{x, y});
}

void MoveCursorOver(CMoveWindow* window, const InputMessage& message)
{
    if (window->HitTest(FieldPoint{message.x, message.y}) != 0) {
        SetLinkCursor(); // the move cursor
    } else {
        SetDefaultCursor();
    }
}

// Turns a click outside the plate into a drag, so that the drag limits hold for it too. The point
// passed on lies half a window left of the click and offsetY above it: a click at (500, 300) with
// offset 44 gives (320, 256).
void DragToClick(CMoveWindow* window, const ViewEvent& event, int32_t offsetY)
{
    InputMessage message{};
    message.x = event.x - kWidth / 2;
    message.y = event.y - offsetY;
    window->DragTo(message);
}

// The remembered place, else beside a visible owner, else the screen's centre.
PopupPosition PlaceBeside(const CView* owner)
{
    PopupPosition position = s_remembered;
    if (position.x == -1 && position.y == -1) {
        if (owner != nullptr && owner->IsVisible()) {
            const FieldPoint at = owner->GetAbsolutePosition();
            position = PopupPosition{at.x + kBesideOwnerX, at.y + kBesideOwnerY};
        } else {
            position = PopupPosition{(ScreenWidth() - kWidth) / 2, (ScreenHeight() - kHeight) / 2};
        }
    }
    return position;
}

// The text a message window shows, in screen coordinates; empty when the owner shows none.
Rect ShownTextRect(const CView* owner)
{
    // The cast also yields null for a null owner or one that is not a message window. The empty
    // rect returned then has height 0, which CoversText and PlaceClearOfText take as no text to
    // avoid.
    const auto* mes = dynamic_cast<const CMesWin*>(owner);
    if (mes == nullptr || !mes->IsVisible() || mes->GetShownTextBottom() <= 0) {
        return Rect{};
    }
    const FieldPoint at = mes->GetAbsolutePosition();
    // The height runs to the bottom of the text shown so far, not to that of the whole text area,
    // so a short message leaves the popup more room.
    return Rect{at.x + mes->m_textRect.x, at.y + mes->m_textRect.y, mes->m_textRect.w,
                mes->GetShownTextBottom() - mes->m_textRect.y};
}

// Whether the plate's drawn part (the window less its clear margins) at (x, y) lies over the text.
bool CoversText(const Rect& text, int32_t x, int32_t y)
{
    // For x = 0 the drawn part spans columns 64 to 284. The comparisons are strict, so a plate
    // that just touches the text does not cover it; ClearOfText relies on this when it sets the
    // plate directly at the text's edge.
    const int32_t left = x - kLeftLimit;
    const int32_t right = x + kWidth - kRightOverhang;
    const int32_t bottom = y + kHeight - kBottomOverhang;
    return text.h > 0 && left < text.x + text.w && right > text.x && y < text.y + text.h && bottom > text.y;
}

// A mend: a plate moved by a click or a drag over the question, or a place remembered over it, hid
// the text the player answers. It goes right under the text's last line, inside the message frame,
// or above its first line when below would leave the screen.
int32_t ClearOfText(const Rect& text, int32_t x, int32_t y)
{
    if (!CoversText(text, x, y)) {
        return y;
    }
    // With text at y 500 and 60 high, below is 560 and above is 500 - 66 = 434. A screen 720 high
    // allows y up to 654, so 560 is taken; one 600 high allows 534, so 434 is. If neither fits, y
    // stays as it was and the overlap remains.
    const int32_t below = text.y + text.h;
    const int32_t above = text.y - (kHeight - kBottomOverhang);
    if (below <= ScreenHeight() + kBottomOverhang - kHeight) {
        return below;
    }
    return above >= 0 ? above : y;
}

// A mend of the placement: beside a message window the plate could cover the text's last line (a
// third line, or a place remembered from another window); it is then kept clear of the text. Where
// no place is remembered it stands right under the text: at the message window's own offset it hung
// below the frame under a one-line text.
PopupPosition PlaceClearOfText(const CView* owner)
{
    const bool remembered = s_remembered.x != -1 || s_remembered.y != -1;
    PopupPosition position = PlaceBeside(owner);
    const Rect text = ShownTextRect(owner);
    // Only y is replaced here, and it is not checked against the screen; PlaceWindow clamps it
    // afterwards.
    if (text.h > 0 && !remembered) {
        position.y = text.y + text.h;
    } else if (text.h > 0) {
        position.y = ClearOfText(text, position.x, position.y);
    }
    return position;
}

// Called after Close, so it relies on the closed window still knowing its position.
void Remember(const CView* window)
{
    const FieldPoint at = window->GetAbsolutePosition();
    s_remembered = PopupPosition{at.x, at.y};
}

} // namespace

CYNWindow::CYNWindow(ovgl::IMemoryAllocator* allocator) : m_windowAllocator(allocator) {}

// Only the sprite goes here. The buttons, the background, the image set and the input root are
// given back in Close, which has to run before the window is destroyed.
CYNWindow::~CYNWindow()
{
    DestroySprite();
}

int CYNWindow::WantsGestures(const FieldPoint&)
{
    return 0;
}

void CYNWindow::OnMouseMove(const InputMessage& message)
{
    MoveCursorOver(this, message);
    CMoveWindow::OnMouseMove(message);
}

void CYNWindow::Create(const PopupPosition& position, CView* owner)
{
    m_owner = owner != nullptr ? owner : GetMessageWindow();
    // A global window not built yet has no priority of its own: the popup's keeps the plate on top.
    const uint32_t base = m_owner->GetPriority() != 0 ? m_owner->GetPriority() : uint32_t(s_popupPriority);
    LoadImageSet(kPopupImageSet);
    m_background = BuildBackground(m_windowAllocator, kYesNoBackgroundImage);
    PlaceWindow(this, m_windowAllocator, kViewId, base + 1, position, m_background);

    m_yesButton = MakeButton(this, m_windowAllocator, kYesId, base + 2, kYesRect);
    SetButtonStateImages(m_yesButton, 908, 909, 910, 910, 908, 909);
    FinishButton(this, m_yesButton);
    m_noButton = MakeButton(this, m_windowAllocator, kNoId, base + 2, kNoRect);
    SetButtonStateImages(m_noButton, 905, 906, 907, 907, 905, 906);
    if (m_noButton != nullptr) {
        // A click on No sounds through the button itself, so OnEvent plays the cancel sound only
        // for the N key and the right click.
        m_noButton->m_pressSound = kCancelSound;
    }
    FinishButton(this, m_noButton);

    m_previousInputRoot = TakeInputAndOpen(this);
    m_flags |= ViewFlags::kCatchesInput | ViewFlags::kAlphaHitTest;
}

void CYNWindow::Close()
{
    CloseAndGiveBack(this, m_previousInputRoot);
    m_previousInputRoot = nullptr;
    FreeButton(this, m_windowAllocator, m_yesButton);
    FreeButton(this, m_windowAllocator, m_noButton);
    if (m_background != nullptr) {
        FreeBackground(this, m_background);
        ReleaseImageSet(kPopupImageSet);
    }
    SetDefaultCursor();
}

// The move happens first and is then corrected: if the plate has landed on the owner's text, only
// its y changes, so it still follows the pointer sideways.
void CYNWindow::DragTo(const InputMessage& message)
{
    DragWithin(this, message);
    const FieldPoint at = GetAbsolutePosition();
    const int32_t y = ClearOfText(ShownTextRect(m_owner), at.x, at.y);
    if (y != at.y) {
        Move(FieldPoint{at.x, y});
    }
}

void CYNWindow::OnEvent(ViewEvent& event)
{
    switch (event.code) {
    case kEventMouseMove:
        if (event.id == kYesId || event.id == kNoId) {
            // Undoes the move cursor that MoveCursorOver sets over the whole plate, since the
            // buttons are not a place to drag from.
            SetDefaultCursor();
        }
        break;
    case kEventClick:
        if (event.id == kYesId) {
            // Yes is stored as 0, and ShowYesNoWindow counts every result but -1 as yes. No, the N
            // key and a right click end the loop without setting a result.
            SetModalResult(0);
        } else if (event.id == kNoId) {
            EndModalLoop();
        } else if (HitTest(FieldPoint{event.x, event.y}) == 0) {
            DragToClick(this, event, kHeight / 2);
        }
        break;
    case kEventRightClick:
        GetUiPort().PlaySoundById(kCancelSound);
        EndModalLoop();
        break;
    case kEventKeyDown:
        if (event.id == 'Y') {
            GetUiPort().PlaySoundById(kConfirmSound);
            SetModalResult(0);
        } else if (event.id == 'N') {
            GetUiPort().PlaySoundById(kCancelSound);
            EndModalLoop();
        }
        break;
    default:
        break;
    }
}

CNoticeWindow::CNoticeWindow(ovgl::IMemoryAllocator* allocator) : m_windowAllocator(allocator) {}

CNoticeWindow::~CNoticeWindow()
{
    DestroySprite();
}

int CNoticeWindow::WantsGestures(const FieldPoint&)
{
    return 0;
}

void CNoticeWindow::OnMouseMove(const InputMessage& message)
{
    MoveCursorOver(this, message);
    CMoveWindow::OnMouseMove(message);
}

void CNoticeWindow::Create(const PopupPosition& position, const int32_t* prioritySource)
{
    m_prioritySource = prioritySource;
    // The priority is read through the pointer once, here; a later change of the source does not
    // move an open notice.
    const uint32_t base = prioritySource != nullptr ? uint32_t(*prioritySource) : GetMessageWindow()->GetPriority();
    LoadImageSet(kPopupImageSet);
    m_background = BuildBackground(m_windowAllocator, kNoticeBackgroundImage);
    PlaceWindow(this, m_windowAllocator, kViewId, base + 1, position, m_background);

    m_okButton = MakeButton(this, m_windowAllocator, kOkId, base + 2, kOkRect);
    // The unsigned cast lets one comparison reject both ends: a group of -1 becomes 4294967295,
    // fails the test and falls back to the default OK images, as does a group past the image
    // count.
    const uint32_t group = uint32_t(m_buttonImageGroup);
    ApplyButtonImageSet(group < uint32_t(kGlobalImageCount) ? int(group) : kDefaultOkGroup, m_okButton);
    FinishButton(this, m_okButton);

    m_previousInputRoot = TakeInputAndOpen(this);
    m_flags |= ViewFlags::kCatchesInput;
}

void CNoticeWindow::Close()
{
    SetDefaultCursor();
    CloseAndGiveBack(this, m_previousInputRoot);
    m_previousInputRoot = nullptr;
    FreeButton(this, m_windowAllocator, m_okButton);
    if (m_background != nullptr) {
        FreeBackground(this, m_background);
        ReleaseImageSet(kPopupImageSet);
    }
}

void CNoticeWindow::DragTo(const InputMessage& message)
{
    DragWithin(this, message);
}

void CNoticeWindow::OnEvent(ViewEvent& event)
{
    // A disabled OK button blocks both the click and Enter, so the notice stays up until the
    // button is enabled. Enter also needs m_enterAccepts, and a right click has no case here, so
    // it does not dismiss the notice.
    const bool okEnabled = m_okButton != nullptr && m_okButton->HasFlags(ViewFlags::kEnabled);
    switch (event.code) {
    case kEventMouseMove:
        if (event.id == kOkId) {
            SetDefaultCursor();
        }
        break;
    case kEventClick:
        if (event.id == kOkId) {
            if (okEnabled) {
                SetModalResult(1);
                m_accepted = 1;
            }
        } else if (HitTest(FieldPoint{event.x, event.y}) == 0) {
            DragToClick(this, event, 64);
        }
        break;
    case kEventKeyDown:
        if (event.id == int32_t(kKeyEnter) && m_enterAccepts != 0 && okEnabled) {
            GetUiPort().PlaySoundById(kConfirmSound);
            SetModalResult(1);
            m_accepted = 1;
        }
        break;
    default:
        break;
    }
}

int ShowYesNoWindow(CView* messageWindow)
{
    // Beside the global window only while it shows a message; otherwise the popup is centred.
    CMesWin* global = GetMessageWindow();
    CView* owner = messageWindow != nullptr ? messageWindow : global->IsMessageOpen() ? global : nullptr;
    CYNWindow window(ovgl::GetRootAllocator());
    window.Create(PlaceClearOfText(owner), owner);
    const int32_t result = RunModalLoop(1);
    window.Close();
    Remember(&window);
    // Maps the loop's result to the caller's answer: Yes left 0, which gives 1, and -1 gives 0.
    return result != -1 ? 1 : 0;
}

void ResetYesNoWindowPosition()
{
    s_remembered = PopupPosition{};
}

void ShowNotice(const char* text, ovgl::IMemoryAllocator* allocator)
{
    CNoticeWindow window(allocator != nullptr ? allocator : ovgl::GetRootAllocator());
    // Raised before the message window and the popup are built, as both take their priority from
    // it, and lowered by the same 10 at the end. The two must stay balanced or later popups drift
    // upwards.
    s_popupPriority += 10;
    // A message window of its own, so that a notice can come up over a message that is showing. It
    // shows no speaker: without portraits it needs no face surface.
    CMesWin messages;
    messages.Build(ovgl::GetRootAllocator(), 0);
    messages.SetPriority(uint32_t(s_popupPriority));
    if (text != nullptr) {
        // At the popup priority, not the global window's: a nested notice draws above the outer one.
        if (!messages.IsMessageOpen()) {
            messages.BeginMessage(0, uint32_t(s_popupPriority));
        }
        messages.ShowText(0, text, nullptr, 0, 1);
    }
    // Placed only after ShowText, because the position depends on how far down the shown text
    // reaches. Without a text the popup goes to the remembered place or beside the message window
    // if that is visible, else to the centre.
    window.Create(PlaceClearOfText(&messages), &s_popupPriority);
    RunModalLoop(1);
    window.Close();
    if (text != nullptr) {
        // Matches the BeginMessage above, which is skipped for a null text.
        messages.EndMessage();
    }
    messages.ReleaseSprite();
    s_popupPriority -= 10;
    Remember(&window);
}

PopupPosition GetYesNoWindowPosition()
{
    return s_remembered;
}

void SetYesNoWindowPosition(const PopupPosition& position)
{
    // Stored as given; the screen limits are applied when the next popup is placed. Passing -1 for
    // both coordinates forgets the place.
    s_remembered = position;
}

int32_t GetPopupPriority()
{
    // Includes the raise of every notice open at the moment, so the value holds only until another
    // one opens or closes.
    return s_popupPriority;
}
