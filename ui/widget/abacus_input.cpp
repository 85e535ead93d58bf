/*
 * Lets the user enter a number through a button that shows it and a modal window, either a keypad
 * or a slider. CAbacusInput::Open and OpenNumberInputAt lead to RunNumberInput, which dims the
 * screen and builds one window after another until the user accepts or cancels. A window needs the
 * order Setup, SetRange, Run, ReleaseSprite: Setup makes the controls that SetRange and Run rely
 * on. The event handlers end the modal loop and leave m_accepted and m_switchRequested for
 * RunNumberInput to read. The chosen form is shared state that outlives the call.
 */
#include "ui/widget/abacus_input.h"

#include "blit/surface.h"
#include "host/events.h"
#include "ovgl/system.h"
#include "platform/err_log_file.h"
#include "platform/ring_string_buffer.h"
#include "ui/draw/button_images.h"
#include "ui/draw/draw_utils.h"
#include "ui/image/image_set_cache.h"
#include "ui/sprite/image_sprite.h"
#include "ui/sprite/screen_effect.h"
#include "ui/sprite/sprite_manager.h"
#include "ui/sprite/sprite_screen.h"
#include "ui/view/display_manager.h"
#include "ui/view/modal_loop.h"
#include "ui/view/view_objects.h"
#include "ui/widget/image_button.h"
#include "ui/widget/slider_view.h"

namespace {

// Added to the button's own id in CAbacusInput::Open. A button with id 20 opens window 4116, whose
// keypad keys take 4117 to 4132 and whose icons take 4133 and 4134. OpenNumberInputAt uses the
// caller's id as it is.
constexpr int32_t kWindowIdOffset = 4096;
constexpr uint32_t kWindowPriorityOffset = 1280;
// Lower bound for OpenNumberInputAt, which has no button to take a range from.
constexpr int32_t kAnywhereMinimum = 1000;
constexpr uint32_t kDimDuration = 300;
constexpr uint32_t kUndimDuration = 500;
constexpr int32_t kDimLevel = 128;
constexpr uint32_t kMostForDigit = 10'000'000; // eight places at most
// The limits are tested before the multiplication. 9,999,999 still takes a digit and gives at most
// 99,999,999; 999,999 still takes a double zero and gives 99,999,900. Raising them needs a check
// against uint32_t and against the int32_t cast of the modal result.
constexpr uint32_t kMostForDoubleZero = 1'000'000;

constexpr int kInputFrameFirst = 619;
constexpr int kInputFrameSet = 83;      // held for the button's life (its marker)
constexpr int kInputFrameImageSet = 47; // the frame pieces, while they are drawn
constexpr int kInputMarker = 892;
constexpr int kWindowFrameSet = 64;
constexpr int kWindowFrameFirst = 690;
constexpr int kValueBoxSet = 69;
constexpr int kValueBoxFirst = 726;
constexpr int kTrackSet = 50;
constexpr int kTrackFirst = 636;
// Held while the keys exist.
constexpr int kKeySets[] = {83, 97, 2, 3, 4, 5};

// One keypad button. The index in kKeyLayout is the key number that PressKey receives, so the
// table order must match the Key enum: 0 to 9 are the digits, 10 the double zero, 15 accept.
struct KeyLayout {
    const char* caption;
    // Relative to the window's top left corner.
    Rect rect;
    // Image group given to ApplyStrButtonImageSet.
    int group;
};

// clang-format off
const KeyLayout kKeyLayout[CAbacusWin::kKeyCount] = {
    {"０", {13, 214, 62, 36}, 350}, {"１", {13, 172, 42, 36}, 350}, {"２", {55, 172, 42, 36}, 350},
    {"３", {97, 172, 42, 36}, 350}, {"４", {13, 130, 42, 36}, 350}, {"５", {55, 130, 42, 36}, 350},
    {"６", {97, 130, 42, 36}, 350}, {"７", {13, 88, 42, 36}, 350},  {"８", {55, 88, 42, 36}, 350},
    {"９", {97, 88, 42, 36}, 350},  {"００", {77, 214, 62, 36}, 350}, {"クリア", {12, 46, 94, 36}, 362},
    {"←ＢＳ", {107, 46, 94, 36}, 362}, {"最小", {139, 130, 62, 36}, 350}, {"最大", {139, 88, 62, 36}, 350},
    {"決定", {139, 172, 62, 78}, 882},
};
// clang-format on

int32_t s_usesSlider = 0;

// Gives 0 without a display manager, so callers need no null test.
int32_t ScreenW()
{
    CQorvuDisplayManager* d = GetDisplayManager();
    return d != nullptr ? d->GetScreenWidth() : 0;
}

int32_t ScreenH()
{
    CQorvuDisplayManager* d = GetDisplayManager();
    return d != nullptr ? d->GetScreenHeight() : 0;
}

CQorvuScreenEffect* DimEffect()
{
    CQorvuSpriteScreen* top = GetTopScreen();
    return top != nullptr ? &top->GetScreenEffect(0) : nullptr;
}

// Takes (1) or drops (0) the image sets used by the controls of both window forms. Calls must pair
// up: CreateKeys and CreateControls take them, FreeKeys and FreeControls drop them.
void HoldKeySets(int hold)
{
    for (int set : kKeySets) {
        HoldImageSet(set, hold);
    }
    HoldImageSets6To9(hold);
    HoldImageSet(80, hold);
}

// Draws the nine frame pieces into a surface of the window's size. The pointer goes in null and
// DrawImageFrame fills it; the caller owns the result and gives it up through ReleaseFrame. The
// image set is held just for the drawing, since the pieces are not needed once they are on the
// surface.
CQorvuSurface* MakeFrame(ovgl::IMemoryAllocator* allocator, int32_t w, int32_t h)
{
    CQorvuSurface* frame = nullptr;
    HoldImageSet(kWindowFrameSet, 1);
    DrawImageFrame(kWindowFrameFirst, kWindowFrameFirst + 8, &frame, Rect{0, 0, w, h}, 0, allocator, BlitOp::Blend);
    HoldImageSet(kWindowFrameSet, 0);
    return frame;
}

// Draws onto the existing window frame, so MakeFrame must have run before.
void DrawValueBox(CQorvuSurface** frame, ovgl::IMemoryAllocator* allocator, const Rect& rect, BlitOp op)
{
    HoldImageSet(kValueBoxSet, 1);
    DrawImageFrame(kValueBoxFirst, kValueBoxFirst + 8, frame, rect, 0, allocator, op);
    HoldImageSet(kValueBoxSet, 0);
}

// Gives the window its id, priority, size and sprite. It has to run before the controls are made,
// because they derive their ids from m_id and their priorities from the window's.
void PlaceWindowFrame(CMoveWindow* window, ovgl::IMemoryAllocator* allocator, int32_t id, uint32_t priority,
                      CQorvuSurface* frame, int32_t w, int32_t h)
{
    window->m_allocator = allocator;
    window->m_id = id;
    window->m_priority = priority;
    window->SetParent(nullptr);
    window->Place(Rect{0, 0, w, h});
    window->CreateSprite(Rect{0, 0, w, h});
    if (window->m_sprite != nullptr && frame != nullptr) {
        // The sprite shows the frame surface but does not own it; the window's m_frameSurface
        // does, and ReleaseFrame breaks this link before deleting.
        window->m_sprite->m_desc.source = frame;
        window->SetSpriteSourceRect(Rect{0, 0, w, h});
    }
    // Clicks beside the controls stay in the window, as in every popup.
    window->m_flags &= ~ViewFlags::kPassEvents;
}

// The number text lies at priority + 2, above the buttons at priority + 1 and the frame itself. If
// Create fails the object is deleted again, and the rest of the code copes with a null display.
CFontSprite* MakeDisplay(CMoveWindow* window, ovgl::IMemoryAllocator* allocator, FieldPoint at, Size size)
{
    CFontSprite* display = NewViewObject<CFontSprite>(allocator);
    if (display != nullptr && display->Create(allocator, at, window->GetPriority() + 2, size, window) == 0) {
        DeleteViewObject(allocator, display);
    }
    return display;
}

void DrawDisplay(CFontSprite* display, uint32_t value)
{
    // A missing display just means no text; the entry itself still works.
    if (display == nullptr) {
        return;
    }
    SpriteTextSpec spec;
    spec.alignment = 1;
    spec.text = FormatScratchString(GetScratchRing(), "%u", value);
    DrawSpriteText(spec, display);
}

void FreeDisplay(ovgl::IMemoryAllocator* allocator, CFontSprite*& display)
{
    if (display != nullptr) {
        display->Release();
        DeleteViewObject(allocator, display);
    }
}

// Makes a captioned button as a child-to-be: the parent is set here, but the button joins the
// window's child list later, in AttachSprites. Gives null when the allocation fails, which the
// users of m_keys and m_okButton test for.
CQorvuStrButton* MakeStrButton(CMoveWindow* window, ovgl::IMemoryAllocator* allocator, int32_t id, const Rect& rect,
                               int group, const char* caption)
{
    CQorvuStrButton* b = NewViewObject<CQorvuStrButton>(allocator);
    if (b != nullptr) {
        b->Create(allocator, id, window->GetPriority() + 1, window, rect);
        ApplyStrButtonImageSet(group, b);
        b->SetText(caption, nullptr, 2);
    }
    return b;
}

CQorvuButton* MakeIconButton(CMoveWindow* window, ovgl::IMemoryAllocator* allocator, int32_t id, const Rect& rect,
                             int group)
{
    CQorvuButton* b = NewViewObject<CQorvuButton>(allocator);
    if (b != nullptr) {
        PlaceView(b, allocator, id, window->GetPriority() + 1, window, rect);
        ApplyButtonImageSet(group, b);
    }
    return b;
}

// Takes the child out of the window's list before deleting it, so the list never keeps a pointer
// to a dead view.
template <class T> void FreeChild(CMoveWindow* window, ovgl::IMemoryAllocator* allocator, T*& button)
{
    if (button != nullptr) {
        window->RemoveChild(button);
        DeleteViewObject(allocator, button);
    }
}

void AddChildOnce(CView* window, CView* child)
{
    // A view in the child list has a previous sibling or is the first child; one with neither is
    // not linked yet. The parent pointer alone can't tell, because the controls get it on
    // creation. This lets AttachSprites run more than once without linking a child twice.
    if (child != nullptr && child->GetParentView() == window && child->m_previousSibling == nullptr &&
        window->m_firstChild != child) {
        window->AddChild(child);
    }
}

void LinkDisplay(CFontSprite* display)
{
    // A display that already has a manager is left alone, so a repeated attach does not add it
    // again.
    if (display != nullptr && display->GetManager() == nullptr) {
        AddSpriteToTopScreen(display);
    }
}

// Makes the window the root for input and gives back the former root, which the caller must keep
// and pass to GiveInputRoot on closing.
CView* TakeInputRoot(CView* window)
{
    CQorvuDisplayManager* display = GetDisplayManager();
    if (display == nullptr) {
        return nullptr;
    }
    CView* previous = display->GetInputRoot();
    display->SetInputRoot(window);
    return previous;
}

void GiveInputRoot(CView* previous)
{
    if (CQorvuDisplayManager* display = GetDisplayManager()) {
        display->SetInputRoot(previous);
    }
}

void ReleaseFrame(CMoveWindow* window, CQorvuSurface*& frame)
{
    // The sprite must let go of the surface first, or it would still point at freed memory. The
    // pointer is nulled afterwards because this runs twice for a window: from the explicit
    // ReleaseSprite and again from the destructor.
    if (window->m_sprite != nullptr) {
        window->m_sprite->m_desc.source = nullptr;
    }
    DeleteSurface(frame);
    frame = nullptr;
}

// An explicit position wins and is used unchecked against the screen edges. Otherwise the window
// goes next to the button, or to the centre when there is none.
void PlaceNumberWindow(CMoveWindow* window, int32_t w, int32_t h, CAbacusInput* button, const FieldPoint* position)
{
    if (position != nullptr) {
        window->Move(*position);
        return;
    }
    Rect anchor;
    if (button != nullptr) {
        anchor = button->GetAbsoluteRect();
    }
    window->Move(GetNumberWindowPosition(w, h, button != nullptr ? &anchor : nullptr));
}

bool InRange(uint32_t minimum, uint32_t value, uint32_t maximum)
{
    return minimum <= value && value <= maximum;
}

// One number entry: the dimming spans every window of the call; switching builds the other window with the
// current value.
int RunNumberInput(CAbacusInput* button, int32_t id, uint32_t priority, const FieldPoint* position, int32_t* value,
                   int32_t minimum, int32_t maximum, ovgl::IMemoryAllocator* allocator)
{
    // Works on a copy, since a switch writes the value of the closed window into it. A later
    // cancel must leave the caller's *value as it was.
    int32_t current = *value;
    if (CQorvuScreenEffect* dim = DimEffect()) {
        // One priority below the window, so the dimming covers what lies behind it and not the
        // window itself.
        dim->Begin(kDimDuration, priority - 1, kDimLevel, 0);
    }
    int accepted = 0;
    for (;;) {
        int switched = 0;
        if (s_usesSlider != 0) {
            CAbacusSliderWin window;
            window.Setup(allocator, id, priority);
            // The keypad can hand over a value outside the range, as a switch does not test it.
            // With a range of 10 to 500 and 7 typed, current is 7 and the slider starts at 10.
            window.SetRange(uint32_t(current), uint32_t(minimum), uint32_t(maximum));
            window.Run(button, position, &current);
            window.ReleaseSprite();
            accepted = window.m_accepted;
            // A switch also sets m_accepted, so that Run stores the value in current. It is
            // therefore the switch flag that decides whether the loop goes on, and the next window
            // overwrites accepted.
            switched = window.m_switchRequested;
        } else {
            CAbacusWin window;
            window.Setup(allocator, id, priority);
            window.SetRange(uint32_t(current), uint32_t(minimum), uint32_t(maximum));
            window.Run(button, position, &current);
            window.ReleaseSprite();
            accepted = window.m_accepted;
            switched = window.m_switchRequested;
        }
        if (switched == 0) {
            break;
        }
        // Kept after the call: the next number input opens in the form used last, even if this one
        // is cancelled.
        s_usesSlider = s_usesSlider != 0 ? 0 : 1;
    }
    if (accepted != 0) {
        *value = current;
    } else if (button != nullptr) {
        // Cancelled: the button shows its stored value again. On acceptance the button is not
        // touched here; SetNumberInputValue stores and shows a new value.
        button->ShowValue(button->m_inputValue);
    }
    if (CQorvuScreenEffect* dim = DimEffect()) {
        dim->End(kUndimDuration, 0);
    }
    return accepted;
}

} // namespace

// Returns a reference, so a caller can set the form as well as read it.
int32_t& NumberInputUsesSlider()
{
    return s_usesSlider;
}

void ResetNumberInput()
{
    s_usesSlider = 0;
}

// Centres the window under the anchor. On an 800 by 600 screen, a 214 by 264 window for the anchor
// {100, 50, 114, 36} goes to x = 100 + (114 - 214) / 2 = 50 and y = 50 + 36 = 86.
FieldPoint GetNumberWindowPosition(int32_t width, int32_t height, const Rect* anchor)
{
    const int32_t screenW = ScreenW();
    const int32_t screenH = ScreenH();
    const FieldPoint centred{(screenW - width) / 2, (screenH - height) / 2};
    if (anchor == nullptr) {
        return centred;
    }
    int32_t x = anchor->x + (anchor->w - width) / 2;
    int32_t y = anchor->y + anchor->h;
    // No room below: with the anchor at y 400 the window would start at 436, past the last fitting
    // 336, so it goes above, to 400 - 264 = 136.
    if (y > screenH - height) {
        y = anchor->y - height;
    }
    if (x > screenW - width) {
        x = screenW - width;
    }
    // Only the right edge is clamped. A window that would stick out at the left or the top is
    // centred instead: an anchor {0, 50, 100, 36} gives x = -57, so the window goes to {293, 168}
    // on an 800 by 600 screen.
    if (x < 0 || y < 0) {
        return centred;
    }
    return FieldPoint{x, y};
}

FieldPoint GetKeypadPosition(int32_t x, int32_t y, int32_t w, int32_t h)
{
    const Rect anchor{x, y, w, h};
    return GetNumberWindowPosition(CAbacusWin::kWidth, CAbacusWin::kHeight, &anchor);
}

// ---- the button

CAbacusInput::~CAbacusInput()
{
    CAbacusInput::ReleaseSprite();
}

void CAbacusInput::Create(int32_t id, uint32_t priority, const Rect& rect, CView* parent,
                          ovgl::IMemoryAllocator* allocator)
{
    SetStateTextColors(0, 0, 0, 0, 0, 0);
    CQorvuStrButton::Create(allocator, id, priority, parent, rect);
    if (m_sprite != nullptr) {
        m_sprite->m_desc.op = int32_t(BlitOp::BlendMaxAlpha);
    }
    // The flag keeps a repeated Create from loading the set again, so that the single release in
    // ReleaseSprite balances it.
    if (m_holdsImages == 0) {
        LoadImageSet(kInputFrameSet);
        m_holdsImages = 1;
    }
}

// Gives all six button states the same frame and sets the marker at the left. Call it after
// Create, which loads the set that the marker needs.
void CAbacusInput::ApplyLook()
{
    HoldImageSet(kInputFrameImageSet, 1);
    SetButtonStateImagesN(this, 9, kInputFrameFirst, kInputFrameFirst, kInputFrameFirst, kInputFrameFirst,
                          kInputFrameFirst, kInputFrameFirst);
    Rect source;
    CQorvuSurface* sheet = FindImageRect(kInputMarker, &source);
    // The marker ends at x = 4 + 16 = 20, just where the caption rectangle of ShowValue begins.
    const Rect destination{4, 6, 16, 24};
    SetMarker(&source, &destination, sheet);
    HoldImageSet(kInputFrameImageSet, 0);
}

// Stores the numbers without checking or drawing them; ShowValue draws.
void CAbacusInput::SetRange(int32_t minimum, int32_t value, int32_t maximum)
{
    m_inputMin = minimum;
    m_inputValue = value;
    m_inputMax = maximum;
}

// Changes the text only, not m_inputValue. The caption leaves 20 at the left for the marker and 10
// at the right: a button 120 wide gets a text area 90 wide.
void CAbacusInput::ShowValue(int32_t value)
{
    const Rect caption{20, 8, m_w - 30, m_h - 16};
    SetText(FormatScratchString(GetScratchRing(), "%d", value), &caption, 1);
}

// Can run repeatedly, as it does when the destructor follows an explicit call: the surfaces are
// nulled and the image set is released only while the flag says it is held.
void CAbacusInput::ReleaseSprite()
{
    for (CQorvuSurface*& base : m_baseSurfaces) {
        DeleteSurface(base);
        base = nullptr;
    }
    CQorvuButton::ReleaseSprite();
    if (m_holdsImages != 0) {
        ReleaseImageSet(kInputFrameSet);
        m_holdsImages = 0;
    }
}

// Blocks until the window closes. *value receives the button's stored value at once, so after a
// cancel it holds that and not what the caller had put in.
int CAbacusInput::Open(int32_t* value, ovgl::IMemoryAllocator* allocator)
{
    if (value == nullptr) {
        return 0;
    }
    *value = m_inputValue;
    return RunNumberInput(this, m_id + kWindowIdOffset, m_priority + kWindowPriorityOffset, nullptr, value, m_inputMin,
                          m_inputMax, allocator);
}

void SetNumberInputValue(CAbacusInput* button, int32_t value)
{
    if (button != nullptr) {
        button->m_inputValue = value;
        button->ShowValue(value);
    }
}

int OpenNumberInputAt(int32_t id, uint32_t priority, const FieldPoint& position, int32_t* value, int32_t maximum,
                      ovgl::IMemoryAllocator* allocator)
{
    // Both refusals leave *value untouched and do not dim the screen.
    if (value == nullptr) {
        return 0;
    }
    if (maximum < kAnywhereMinimum) {
        // The minimum above the maximum: no value could ever be accepted.
        LogLine(FormatScratchString(GetScratchRing(), "number input: maximum %d below the minimum %d, not shown\n",
                                    maximum, kAnywhereMinimum));
        return 0;
    }
    *value = 0;
    // The start value 0 lies below the minimum, so the keypad opens with its accept key disabled,
    // while the slider clamps the start to 1000.
    return RunNumberInput(nullptr, id, priority, &position, value, kAnywhereMinimum, maximum, allocator);
}

// ---- the keypad

CAbacusWin::~CAbacusWin()
{
    CAbacusWin::ReleaseSprite();
    FreeKeys();
    FreeDisplay(m_windowAllocator, m_display);
}

// The frame is drawn first because PlaceWindowFrame hands it to the sprite, and the keys and the
// display come last because they need the window's id and priority. A null allocator means the
// root allocator, and the same one must free everything later.
void CAbacusWin::Setup(ovgl::IMemoryAllocator* allocator, int32_t id, uint32_t priority)
{
    m_windowAllocator = allocator != nullptr ? allocator : ovgl::GetRootAllocator();
    m_frameSurface = MakeFrame(m_windowAllocator, kWidth, kHeight);
    DrawValueBox(&m_frameSurface, m_windowAllocator, Rect{14, 2, 120, 36}, BlitOp::BlendMaxAlpha);
    PlaceWindowFrame(this, m_windowAllocator, id, priority, m_frameSurface, kWidth, kHeight);
    CreateKeys();
    m_display = MakeDisplay(this, m_windowAllocator, FieldPoint{24, 10}, Size{100, 20});
}

void CAbacusWin::CreateKeys()
{
    HoldKeySets(1);
    for (int k = 0; k < kKeyCount; ++k) {
        const KeyLayout& key = kKeyLayout[k];
        m_keys[k] = MakeStrButton(this, m_windowAllocator, m_id + 1 + k, key.rect, key.group, key.caption);
    }
    // Ids m_id + 17 and m_id + 18 become keys 16 (switch) and 17 (cancel) in OnEvent.
    m_iconButtons[0] = MakeIconButton(this, m_windowAllocator, m_id + 17, Rect{148, 6, 28, 28}, 889);
    m_iconButtons[1] = MakeIconButton(this, m_windowAllocator, m_id + 18, Rect{180, 6, 28, 28}, 996);
}

// Runs from DetachSprites and again from the destructor. The image sets are dropped only if some
// control was still there, so the second pass does not drop them twice.
void CAbacusWin::FreeKeys()
{
    bool any = false;
    for (CQorvuStrButton*& key : m_keys) {
        any = any || key != nullptr;
        FreeChild(this, m_windowAllocator, key);
    }
    for (CQorvuButton*& icon : m_iconButtons) {
        any = any || icon != nullptr;
        FreeChild(this, m_windowAllocator, icon);
    }
    if (any) {
        HoldKeySets(0);
    }
}

void CAbacusWin::SetRange(uint32_t start, uint32_t minimum, uint32_t maximum)
{
    m_keypadValue = start;
    m_keypadStart = start;
    m_keypadMin = minimum;
    m_keypadMax = maximum;
    // The start value counts as untouched: the first digit replaces it instead of extending it.
    m_fresh = 1;
    m_accepted = 0;
    m_switchRequested = 0;
}

// Opens the window, waits in the modal loop and closes it. The loop's result means something only
// when m_accepted is set, so after a cancel *value stays as it was.
int CAbacusWin::Run(CAbacusInput* button, const FieldPoint* position, int32_t* value)
{
    m_inputButton = button;
    PlaceNumberWindow(this, kWidth, kHeight, button, position);
    Open();
    const int32_t result = RunModalLoop(1);
    if (m_accepted != 0 && value != nullptr) {
        *value = result;
    }
    Close();
    return m_accepted;
}

void CAbacusWin::ShowValue()
{
    DrawDisplay(m_display, m_keypadValue);
    if (CQorvuStrButton* accept = m_keys[kKeyAccept]) {
        // Typing may pass through values outside the range, such as 4 on the way to 42 with a
        // minimum of 10; only accepting them is barred.
        accept->SetEnabled(InRange(m_keypadMin, m_keypadValue, m_keypadMax) ? 1 : 0);
    }
}

// Applies one key to the value and redraws; keys that close the window or are refused return
// early. From a fresh 250, the keys 4, 2, 00 and back space give 4, 42, 4200 and 420. Minimum and
// maximum mark the value as fresh again, so the next digit starts a new number.
void CAbacusWin::PressKey(int key)
{
    switch (key) {
    case kKeyNone:
        return;
    case kKeyDoubleZero:
        if (m_keypadValue >= kMostForDoubleZero) {
            return;
        }
        m_keypadValue = m_fresh != 0 ? 0 : m_keypadValue * 100;
        m_fresh = 0;
        break;
    case kKeyClear:
        m_keypadValue = 0;
        m_fresh = 0;
        break;
    case kKeyBackSpace:
        m_keypadValue /= 10;
        m_fresh = 0;
        break;
    case kKeyMinimum:
        m_keypadValue = m_keypadMin;
        m_fresh = 1;
        break;
    case kKeyMaximum:
        m_keypadValue = m_keypadMax;
        m_fresh = 1;
        break;
    case kKeyAccept:
        // The range is tested again here because the Return key arrives through MapKeypadKey and
        // does not pass the disabled button.
        if (InRange(m_keypadMin, m_keypadValue, m_keypadMax)) {
            m_accepted = 1;
            SetModalResult(int32_t(m_keypadValue));
        }
        return;
    case kKeySwitch:
        // Leaves with the current value, in range or not, for the other form to start from.
        m_switchRequested = 1;
        m_accepted = 1;
        SetModalResult(int32_t(m_keypadValue));
        return;
    case kKeyCancel:
        m_accepted = 0;
        EndModalLoop();
        return;
    default:
        // Also drops numbers that belong to no key, which a click from another id can produce.
        if (key < 0 || key > 9 || m_keypadValue >= kMostForDigit) {
            return;
        }
        m_keypadValue = m_fresh != 0 ? uint32_t(key) : m_keypadValue * 10 + uint32_t(key);
        m_fresh = 0;
        break;
    }
    ShowValue();
}

int CAbacusWin::MapKeypadKey(int virtualKey)
{
    if (virtualKey >= '0' && virtualKey <= '9') {
        return virtualKey - '0';
    }
    if (virtualKey >= VK_NUMPAD0 && virtualKey <= VK_NUMPAD0 + 9) {
        return virtualKey - VK_NUMPAD0;
    }
    switch (virtualKey) {
    case VK_BACK:
        return kKeyBackSpace;
    case VK_RETURN:
        return kKeyAccept;
    // Escape clears the entry and does not close the window; a right click or the cancel icon does
    // that.
    case VK_ESCAPE:
        return kKeyClear;
    case VK_LEFT:
    case VK_DOWN:
        return kKeyMinimum;
    case VK_UP:
    case VK_RIGHT:
        return kKeyMaximum;
    case 'C':
        // Handled here, and kKeyNone keeps PressKey from acting, so this has to redraw by itself.
        // Unlike the clear key it leaves the value marked as fresh.
        m_keypadValue = 0;
        m_fresh = 1;
        ShowValue();
        return kKeyNone;
    default:
        return kKeyNone;
    }
}

void CAbacusWin::OnEvent(ViewEvent& event)
{
    switch (event.code) {
    case kEventClick:
        if (event.id != m_id) {
            // Undoes the id numbering of CreateKeys: the window's id plus 1 is key 0, plus 16 is
            // accept.
            PressKey(event.id - m_id - 1);
        }
        break;
    case kEventKeyDown:
        PressKey(MapKeypadKey(event.id));
        break;
    case kEventRightClick:
        m_accepted = 0;
        EndModalLoop();
        break;
    default:
        break;
    }
}

int CAbacusWin::AttachSprites()
{
    for (CQorvuStrButton* key : m_keys) {
        AddChildOnce(this, key);
    }
    for (CQorvuButton* icon : m_iconButtons) {
        AddChildOnce(this, icon);
    }
    LinkDisplay(m_display);
    return CView::AttachSprites();
}

// Destroys the keys and the display, not just their links. Only Setup makes them, so a detached
// window has to be set up again before it is reopened.
int CAbacusWin::DetachSprites()
{
    FreeKeys();
    FreeDisplay(m_windowAllocator, m_display);
    return CView::DetachSprites();
}

// ShowValue comes last so that the display and the accept key match the value from SetRange when
// the loop starts.
void CAbacusWin::Open()
{
    m_savedInputRoot = TakeInputRoot(this);
    CWindow::Open();
    ShowValue();
}

void CAbacusWin::Close()
{
    // Input goes back to the former root before the window closes.
    GiveInputRoot(m_savedInputRoot);
    m_savedInputRoot = nullptr;
    CWindow::Close();
}

void CAbacusWin::ReleaseSprite()
{
    ReleaseFrame(this, m_frameSurface);
    CView::ReleaseSprite();
}

// ---- the slider form

CAbacusSliderWin::~CAbacusSliderWin()
{
    CAbacusSliderWin::ReleaseSprite();
    FreeControls();
    FreeDisplay(m_windowAllocator, m_display);
}

void CAbacusSliderWin::Setup(ovgl::IMemoryAllocator* allocator, int32_t id, uint32_t priority)
{
    m_windowAllocator = allocator != nullptr ? allocator : ovgl::GetRootAllocator();
    m_frameSurface = MakeFrame(m_windowAllocator, kWidth, kHeight);
    DrawValueBox(&m_frameSurface, m_windowAllocator, Rect{362, 45, 100, 36}, BlitOp::Blend);
    HoldImageSet(kTrackSet, 1);
    // The slider's track is part of the frame surface, drawn once here.
    DrawImageFrame(kTrackFirst, kTrackFirst + 2, &m_frameSurface, Rect{12, 89, 450, 10}, 0, m_windowAllocator,
                   BlitOp::Blend);
    HoldImageSet(kTrackSet, 0);
    PlaceWindowFrame(this, m_windowAllocator, id, priority, m_frameSurface, kWidth, kHeight);
    CreateControls();
    m_display = MakeDisplay(this, m_windowAllocator, FieldPoint{372, 53}, Size{80, 20});
}

void CAbacusSliderWin::CreateControls()
{
    HoldKeySets(1);
    m_okButton = MakeStrButton(this, m_windowAllocator, m_id + 1, Rect{200, 97, 110, 36}, 362, "決定");
    m_iconButtons[0] = MakeIconButton(this, m_windowAllocator, m_id + 2, Rect{408, 6, 28, 28}, 886);
    m_iconButtons[1] = MakeIconButton(this, m_windowAllocator, m_id + 3, Rect{440, 6, 28, 28}, 996);
    m_slider = NewViewObject<CSliderView>(m_windowAllocator);
    if (m_slider != nullptr) {
        m_slider->Create(m_windowAllocator, m_id + kSliderIdOffset, m_priority + 1, this, Rect{12, 45, 350, 36});
    }
}

// Same pairing as in CAbacusWin::FreeKeys: whether anything exists is noted before the pointers
// are freed, and the image sets are dropped only then.
void CAbacusSliderWin::FreeControls()
{
    const bool any =
        m_okButton != nullptr || m_iconButtons[0] != nullptr || m_iconButtons[1] != nullptr || m_slider != nullptr;
    FreeChild(this, m_windowAllocator, m_okButton);
    FreeChild(this, m_windowAllocator, m_iconButtons[0]);
    FreeChild(this, m_windowAllocator, m_iconButtons[1]);
    if (m_slider != nullptr) {
        m_slider->ReleaseSprite();
        FreeChild(this, m_windowAllocator, m_slider);
    }
    if (any) {
        HoldKeySets(0);
    }
}

void CAbacusSliderWin::SetRange(uint32_t start, uint32_t minimum, uint32_t maximum)
{
    uint32_t value = start > maximum ? maximum : start;
    // Testing the minimum last makes it win if the bounds are crossed. For 10 to 500, a start of
    // 900 becomes 500 and a start of 7 becomes 10.
    value = value < minimum ? minimum : value;
    m_sliderValue = value;
    m_sliderStart = value;
    m_sliderMin = minimum;
    m_sliderMax = maximum;
    m_accepted = 0;
    m_switchRequested = 0;
    // The slider gets its range only if it exists already, so Setup must come before SetRange.
    // Note the argument order: maximum, minimum, value.
    if (m_slider != nullptr) {
        m_slider->SetRange(maximum, minimum, value);
    }
}

int CAbacusSliderWin::Run(CAbacusInput* button, const FieldPoint* position, int32_t* value)
{
    m_inputButton = button;
    PlaceNumberWindow(this, kWidth, kHeight, button, position);
    Open();
    const int32_t result = RunModalLoop(1);
    if (m_accepted != 0 && value != nullptr) {
        *value = result;
    }
    Close();
    return m_accepted;
}

void CAbacusSliderWin::ShowValue()
{
    DrawDisplay(m_display, m_sliderValue);
    if (m_okButton != nullptr) {
        m_okButton->SetEnabled(InRange(m_sliderMin, m_sliderValue, m_sliderMax) ? 1 : 0);
    }
}

// Handles clicks by the id of the control. The buttons count only while enabled; a click event
// from the slider means that its value may have moved.
void CAbacusSliderWin::OnEvent(ViewEvent& event)
{
    auto enabled = [](const CView* v) { return v != nullptr && v->HasFlags(ViewFlags::kEnabled); };
    if (event.code == kEventRightClick) {
        m_accepted = 0;
        EndModalLoop();
        return;
    }
    if (event.code != kEventClick) {
        return;
    }
    if (m_okButton != nullptr && event.id == m_okButton->m_id && enabled(m_okButton)) {
        if (InRange(m_sliderMin, m_sliderValue, m_sliderMax)) {
            m_accepted = 1;
            SetModalResult(int32_t(m_sliderValue));
        }
    } else if (m_iconButtons[0] != nullptr && event.id == m_iconButtons[0]->m_id && enabled(m_iconButtons[0])) {
        m_switchRequested = 1;
        m_accepted = 1;
        SetModalResult(int32_t(m_sliderValue));
    } else if (m_iconButtons[1] != nullptr && event.id == m_iconButtons[1]->m_id && enabled(m_iconButtons[1])) {
        m_accepted = 0;
        EndModalLoop();
    } else if (m_slider != nullptr && event.id == m_slider->m_id && m_slider->m_value != m_sliderValue) {
        m_sliderValue = m_slider->m_value;
        ShowValue();
    }
}

int CAbacusSliderWin::AttachSprites()
{
    AddChildOnce(this, m_okButton);
    AddChildOnce(this, m_iconButtons[0]);
    AddChildOnce(this, m_iconButtons[1]);
    AddChildOnce(this, m_slider);
    LinkDisplay(m_display);
    return CView::AttachSprites();
}

// Frees the controls and the display, so the window needs a new Setup before it can be shown
// again.
int CAbacusSliderWin::DetachSprites()
{
    FreeControls();
    FreeDisplay(m_windowAllocator, m_display);
    return CView::DetachSprites();
}

void CAbacusSliderWin::Open()
{
    m_savedInputRoot = TakeInputRoot(this);
    CWindow::Open();
    ShowValue();
}

void CAbacusSliderWin::Close()
{
    GiveInputRoot(m_savedInputRoot);
    m_savedInputRoot = nullptr;
    CWindow::Close();
}

void CAbacusSliderWin::ReleaseSprite()
{
    ReleaseFrame(this, m_frameSurface);
    CView::ReleaseSprite();
}
