/*
 * Shows messages and questions in one shared window with an optional speaker portrait and name,
 * and blocks the caller until the text is dealt with. BeginMessage opens the window and takes the
 * input root, ShowLine or one of the Ask methods prepares the sprites and draws the text page by
 * page, and EndMessage closes it and gives the root back. Waiting happens inside a modal loop that
 * Advance ends, called from clicks, keys or the view timers. The parts are made by Build and freed
 * by ReleaseSprite, and several may be missing, so they are tested before use. The screen dim is
 * begun and ended apart from the window.
 */
#include "ui/widget/message_window.h"

#include <cstring>
#include <new>

#include "blit/surface.h"
#include "game/game.h"
#include "host/clock.h"
#include "host/events.h"
#include "ovgl/memory_allocator.h"
#include "ovgl/system.h"
#include "platform/frame_step.h"
#include "ui/draw/button_images.h"
#include "ui/draw/draw_utils.h"
#include "ui/image/face_cache.h"
#include "ui/image/image_set_cache.h"
#include "ui/sprite/anime_sprite.h"
#include "ui/sprite/image_sprite.h"
#include "ui/sprite/screen_effect.h"
#include "ui/sprite/sprite_manager.h"
#include "ui/sprite/sprite_screen.h"
#include "ui/text/text_area.h"
#include "ui/ui_port.h"
#include "ui/view/display_manager.h"
#include "ui/view/modal_loop.h"
#include "ui/view/view_objects.h"
#include "ui/widget/image_button.h"
#include "ui/widget/str_button.h"
#include "ui/widget/yes_no_window.h"
#include "world/person.h"

namespace {

constexpr int kWindowImageSet = 83;
constexpr int kFrameImage = 881;
constexpr int kFirstCursorImage = 816;
constexpr int kFirstFastForwardImage = 957;
constexpr int kChoiceButtonGroup = 362;
constexpr int kChoiceFrameSet = 80;
// The rectangles for text, name, cursor and buttons are measured inside the window, so they need
// no change when the window is shown elsewhere.
constexpr Rect kTextRect{244, 64, 508, 92};
constexpr Rect kNameRect{118, 64, 100, 28};
constexpr FieldPoint kCursorAt{474, 162};
constexpr Size kCursorCell{24, 20};
// Four cursor pictures of 24 pixels side by side, 4 * 24 = 96.
constexpr Size kCursorSheet{96, 20};
constexpr Rect kChoiceRects[2] = {{251, 92, 470, 36}, {251, 130, 470, 36}};
constexpr Rect kFastForwardRect{765, 124, 104, 36};
constexpr Size kFaceSurfaceSize{468, 665};
constexpr int32_t kTextInset = 2;
constexpr int32_t kLineGap = 8;
constexpr int kMessageFontSize = 1; // 12 x 24 glyphs
constexpr int32_t kGlyphHeight = 24;
// Half of the name area's width of 100, so names are centred in it.
constexpr int32_t kNameAnchorX = 50;
constexpr int32_t kNameY = 2;
constexpr uint32_t kTextPriorityStep = 1; // the text above the frame
constexpr uint32_t kFacePriorityStep = 1; // the portrait below it
constexpr uint32_t kDimPriority = 0x10000FFE;
constexpr int32_t kDimLevel = 128;
constexpr uint32_t kDimInMs = 300;
constexpr uint32_t kDimOutMs = 500;
constexpr uint32_t kCursorPeriodMs = 200;
constexpr uint32_t kAutoAdvancePeriodMs = 100;
// Latching the fast-forward button sets its clock back by this much, which leaves 700 - 600 = 100
// ms to the first advance. The test runs on the cursor timer, so the advance falls on one of its
// 200 ms ticks.
constexpr uint32_t kFastForwardLeadMs = 600;
constexpr uint32_t kFastForwardStepMs = 700;
constexpr int32_t kTouchSlop = 16; // half the 32 x 32 square around the press point
constexpr int kAdvanceSound = 12;
constexpr int kKeyEnter = 13;
constexpr int kKeySpace = 32;
constexpr int kKeyEscape = 27;
constexpr char kFastForwardBalloon[] = "早送り";

// Auto-advance wait by message speed 0-5; -1 waits for the player only.
constexpr int32_t kAutoAdvanceMs[6] = {-1, 6000, 4000, 2000, 200, 0};

// A portrait's place and size: x is counted from the left edge of the window's default place, and
// small portraits also sit 109 pixels lower. The y is worked out in GetSpeakerFaceRect from the
// screen height.
struct FaceLayout {
    int32_t x;
    int32_t w, h;
    bool small;
};

// Layouts 0 to 2 are large and 3 to 5 are the small ones for the same three columns. A small
// portrait is centred in its column: (360 - 252) / 2 = 54, hence 306 + 54 = 360, 0 + 54 = 54 and
// 612 + 54 = 666.
constexpr FaceLayout kFaceLayouts[CMesWin::kLayoutCount] = {
    {306, 360, 512, false}, {0, 360, 512, false}, {612, 360, 512, false},
    {360, 252, 358, true},  {54, 252, 358, true}, {666, 252, 358, true},
};

// All the free functions below work on this one object. ResetMessageWindow rebuilds it in the same
// storage, so a pointer from GetMessageWindow keeps its address.
CMesWin s_window;

// Gives a ready surface or null; one whose pixels could not be made is deleted here, so callers
// test only the pointer.
CQorvuSurface* MakeSurface(ovgl::IMemoryAllocator* allocator, int32_t w, int32_t h)
{
    CQorvuSurface* surface = NewSurface(allocator);
    if (surface != nullptr && !surface->Create(w, h, allocator)) {
        DeleteSurface(surface);
        return nullptr;
    }
    return surface;
}

void FreeSurface(CQorvuSurface*& surface)
{
    DeleteSurface(surface);
    surface = nullptr;
}

// Blends the image into the surface at the rectangle; an image no loaded set holds draws nothing.
void BlendImage(CQorvuSurface* surface, int image, const Rect& at)
{
    Rect src;
    if (CQorvuSurface* sheet = FindImageRect(image, &src)) {
        BlitRectAlpha(at, src, surface, sheet, kNoGlobalAlpha, BlitFilter::None, BlitOp::Blend);
    }
}

CQorvuSurface* SpriteSurface(const CQorvuSprite* sprite)
{
    return sprite != nullptr ? sprite->m_desc.source : nullptr;
}

void LinkIntoTopScreen(CQorvuSprite* sprite)
{
    // A sprite that is still linked in a lower screen stays there. PrepareShow deals with that
    // case by ending the message first, which lets the sprites be linked anew.
    if (sprite != nullptr && sprite->GetManager() == nullptr) {
        AddSpriteToTopScreen(sprite);
    }
}

void Unlink(CQorvuSprite* sprite)
{
    if (sprite != nullptr && sprite->GetManager() != nullptr) {
        sprite->RemoveFromManager();
    }
}

void SetSpritePriority(CQorvuSprite* sprite, uint32_t priority)
{
    if (sprite == nullptr || sprite->m_priority == priority) {
        return;
    }
    sprite->m_priority = priority;
    if (CQorvuSpriteManager* manager = sprite->GetManager()) {
        // A linked sprite has to be put in its new place in the manager's list, or it would go on
        // being drawn in the old order. An unlinked one just keeps the number.
        manager->RepositionSprite(sprite);
    }
}

// Visibility and input are switched together, so a hidden button cannot take a click.
void ShowView(CView* view, int flag)
{
    if (view != nullptr) {
        view->SetVisible(flag);
        view->SetInputEnabled(flag);
    }
}

CQorvuScreenEffect* TopDim()
{
    CQorvuSpriteScreen* top = GetTopScreen();
    // This is the same effect slot that the loading panel uses, always on the screen that is on
    // top at the time of the call.
    return top != nullptr ? &top->GetScreenEffect(0) : nullptr;
}

void BeginMessageDim()
{
    if (CQorvuScreenEffect* dim = TopDim()) {
        // Each call needs one EndMessageDim, because the effect counts how deeply it is nested.
        dim->Begin(kDimInMs, kDimPriority, kDimLevel, 0);
    }
}

// The frame steps of a quit end the wait; the quit goes on to the loops outside.
bool StepFrame()
{
    if (FrameStep() != 0) {
        host::PostQuitMessage(0);
        return false;
    }
    return true;
}

bool IsLatched(const CView* view)
{
    return view != nullptr && (view->m_flags & ViewFlags::kLatched) != 0;
}

const char* OrEmpty(const char* text)
{
    return text != nullptr ? text : "";
}

} // namespace

CMesWin::CMesWin()
{
    m_priority = kPriority;
    m_textRect = kTextRect;
}

// Only ReleaseSprite frees the parts: the global window is destroyed at exit, when its arena may be
// gone.
CMesWin::~CMesWin() = default;

// Makes all parts from one allocator and leaves them hidden. It sets every part pointer anew, so
// the parts of an earlier build must have been released before. With withPortraits 0 there is
// neither a portrait nor a waiting cursor.
void CMesWin::Build(ovgl::IMemoryAllocator* allocator, int withPortraits)
{
    if (IsOpen()) {
        CWindow::Close();
    }
    // The stored allocator also marks the window as built: ReleaseSprite does nothing while it is
    // null.
    m_partsAllocator = allocator;
    PlaceWithSprite(allocator, 0, kPriority, nullptr, Rect{0, 0, kWidth, kHeight});
    LoadImageSet(kWindowImageSet);

    Rect frame;
    const bool haveFrame = FindImageRect(kFrameImage, &frame) != nullptr;
    // If the frame picture is not found, the surface takes the window's own size and stays without
    // a picture, so the window can still carry text.
    m_frameSurface = MakeSurface(allocator, haveFrame ? frame.w : kWidth, haveFrame ? frame.h : kHeight);
    if (m_frameSurface != nullptr && haveFrame) {
        BlendImage(m_frameSurface, kFrameImage, Rect{0, 0, frame.w, frame.h});
    }
    m_backgroundSprite = NewViewObject<CImageSprite>(allocator);
    if (m_backgroundSprite != nullptr) {
        m_backgroundSprite->Init(kPriority, Rect{0, 0, kWidth, kHeight}, nullptr, int32_t(BlitOp::Blend));
        if (m_frameSurface != nullptr) {
            m_backgroundSprite->SetSurface(m_frameSurface, kPriority, nullptr, int32_t(BlitOp::Blend));
        }
        Rect at;
        GetDefaultMesWinRect(&at);
        m_backgroundSprite->Place(at);
        m_backgroundSprite->SetVisible(0);
    }
    m_textSprite = NewViewObject<CFontSprite>(allocator);
    // The text and name sprites hang on the background sprite, so moving the background carries
    // them along and their rectangles stay fixed.
    if (m_textSprite != nullptr &&
        m_textSprite->Create(allocator, FieldPoint{kTextRect.x, kTextRect.y}, kPriority + kTextPriorityStep,
                             Size{kTextRect.w, kTextRect.h}, m_backgroundSprite) != 0) {
        m_textSprite->m_desc.op = int32_t(BlitOp::Blend);
        m_textSprite->SetVisible(0);
    }
    m_nameSprite = NewViewObject<CFontSprite>(allocator);
    if (m_nameSprite != nullptr && m_nameSprite->Create(allocator, FieldPoint{kNameRect.x, kNameRect.y}, kPriority,
                                                        Size{kNameRect.w, kNameRect.h}, m_backgroundSprite) != 0) {
        m_nameSprite->SetVisible(0);
    }

    if (withPortraits != 0) {
        m_faceSurface = MakeSurface(allocator, kFaceSurfaceSize.w, kFaceSurfaceSize.h);
        m_faceSprite = NewViewObject<CImageSprite>(allocator);
        if (m_faceSprite != nullptr) {
            // The portrait lies one priority below the window, so the frame covers its lower part.
            // It has no parent, so it is placed in screen coordinates.
            m_faceSprite->Init(kPriority - kFacePriorityStep, Rect{0, 0, 360, 512}, nullptr, int32_t(BlitOp::Blend));
            if (m_faceSurface != nullptr) {
                m_faceSprite->SetSurface(m_faceSurface, kPriority - kFacePriorityStep, nullptr, int32_t(BlitOp::Blend));
                m_faceSprite->Place(Rect{0, 0, 360, 512});
            }
            m_faceSprite->SetVisible(0);
        }
        m_cursorSheet = MakeSurface(allocator, kCursorSheet.w, kCursorSheet.h);
        if (m_cursorSheet != nullptr) {
            // Pictures 816 to 819 land at x 0, 24, 48 and 72, the cells that the animated cursor
            // steps through.
            for (int i = 0; i < 4; ++i) {
                BlendImage(m_cursorSheet, kFirstCursorImage + i,
                           Rect{i * kCursorCell.w, 0, kCursorCell.w, kCursorCell.h});
            }
        }
        m_cursor = NewViewObject<CAnimeSprite>(allocator);
        if (m_cursor != nullptr) {
            m_cursor->Setup(Rect{kCursorAt.x, kCursorAt.y, kCursorCell.w, kCursorCell.h}, this, kPriority + 1);
            m_cursor->SetSheet(m_cursorSheet, kCursorCell);
        }
    }

    // These sets are needed only while the choice buttons get their looks; both holds are given
    // back right after the loop.
    HoldImageSets6To9(1);
    HoldImageSet(kChoiceFrameSet, 1);
    for (int i = 0; i < 2; ++i) {
        CQorvuStrButton* button = NewViewObject<CQorvuStrButton>(allocator);
        m_choiceButtons[i] = button;
        if (button == nullptr) {
            continue;
        }
        // The choice buttons take the ids m_id + 1 and m_id + 2 and the fast-forward button m_id +
        // 3. OnEvent tells them apart by these ids.
        button->Create(allocator, m_id + 1 + i, kPriority + 1, this, kChoiceRects[i]);
        ApplyStrButtonImageSet(kChoiceButtonGroup, button);
        ShowView(button, 0);
        AddChild(button);
    }
    HoldImageSets6To9(0);
    HoldImageSet(kChoiceFrameSet, 0);

    for (int i = 0; i < 4; ++i) {
        m_fastForwardLooks[i] = MakeSurface(allocator, kFastForwardRect.w, kFastForwardRect.h);
        if (m_fastForwardLooks[i] != nullptr) {
            BlendImage(m_fastForwardLooks[i], kFirstFastForwardImage + i,
                       Rect{0, 0, kFastForwardRect.w, kFastForwardRect.h});
        }
    }
    m_fastForwardButton = NewViewObject<CQorvuBalloonButton>(allocator);
    if (m_fastForwardButton != nullptr) {
        PlaceView(m_fastForwardButton, allocator, m_id + 3, kPriority + 1, this, kFastForwardRect);
        for (int state = 0; state < CQorvuButton::kStateCount; ++state) {
            // Only four looks exist, so any state from 4 on is shown with look 0.
            SetButtonStateSurface(m_fastForwardButton, state, m_fastForwardLooks[state < 4 ? state : 0], nullptr);
        }
        // As a toggle the button stays latched after a click, which lets fast-forward run on from
        // one text to the next.
        m_fastForwardButton->m_flags |= ViewFlags::kToggle | ViewFlags::kAlphaHitTest;
        m_fastForwardButton->SetBalloonText(kFastForwardBalloon);
        ShowView(m_fastForwardButton, 0);
        AddChild(m_fastForwardButton);
    }
    // The pictures taken from this set were copied into the window's own surfaces, so it need not
    // stay loaded.
    ReleaseImageSet(kWindowImageSet);
    m_textRect = kTextRect;
    // The remembered name, face and layout describe surfaces that are new and blank, so they are
    // reset to make the first show draw them.
    m_shownName[0] = '\0';
    m_shownFaceImage = -1;
    m_shownLayout = -1;
}

void CMesWin::ReleaseSprite()
{
    ovgl::IMemoryAllocator* allocator = m_partsAllocator;
    if (allocator == nullptr) {
        return;
    }
    if (m_waiting != 0) {
        // The wait is ended first because its timers are bound to this view and would tick on
        // while the parts go away.
        StopWaiting();
    }
    if (m_cursor != nullptr) {
        m_cursor->Hide();
        m_cursor->Release();
    }
    DeleteViewObject(allocator, m_cursor);
    for (CImageSprite* sprite : {static_cast<CImageSprite*>(m_textSprite), static_cast<CImageSprite*>(m_nameSprite)}) {
        if (sprite != nullptr) {
            sprite->Release();
        }
    }
    DeleteViewObject(allocator, m_textSprite);
    DeleteViewObject(allocator, m_nameSprite);
    // The frame and the portrait are the window's own surfaces, not the sprites'.
    for (CImageSprite* sprite : {m_backgroundSprite, m_faceSprite}) {
        if (sprite != nullptr) {
            sprite->RemoveFromManager();
            sprite->m_desc.source = nullptr;
        }
    }
    DeleteViewObject(allocator, m_backgroundSprite);
    DeleteViewObject(allocator, m_faceSprite);
    for (CQorvuStrButton*& button : m_choiceButtons) {
        if (button != nullptr) {
            // A button leaves the child list before it is deleted, or the window would keep a
            // pointer to a dead view.
            RemoveChild(button);
            DeleteViewObject(allocator, button);
        }
    }
    if (m_fastForwardButton != nullptr) {
        RemoveChild(m_fastForwardButton);
        DeleteViewObject(allocator, m_fastForwardButton);
    }
    FreeSurface(m_frameSurface);
    FreeSurface(m_faceSurface);
    FreeSurface(m_cursorSheet);
    for (CQorvuSurface*& look : m_fastForwardLooks) {
        FreeSurface(look);
    }
    m_open = 0;
    m_speakerId = -1;
    m_shownName[0] = '\0';
    m_shownFaceImage = -1;
    m_shownLayout = -1;
    // Cleared last, since every deletion above needs it; from here on a second release returns at
    // once.
    m_partsAllocator = nullptr;
}

void CMesWin::SetVisible(int flag)
{
    CView::SetVisible(flag);
    for (CQorvuStrButton* button : m_choiceButtons) {
        if (button != nullptr) {
            // The buttons are hidden whatever the flag is. Code that wants them must show them
            // after this call, as PrepareShow, AskTwoChoices and SetMessageWindowVisible do.
            button->SetVisible(0);
        }
    }
    if (m_fastForwardButton != nullptr) {
        m_fastForwardButton->SetVisible(0);
    }
}

void CMesWin::OnMouseMove(const InputMessage& message)
{
    if ((message.flags & 1) != 0) {
        const int32_t dx = message.x - m_pressPoint.x;
        const int32_t dy = message.y - m_pressPoint.y;
        // A press may wander up to 16 pixels each way and still count as a click: from x 100, x
        // 116 is within it and x 117 is a drag. The mark stays until the next press or until it
        // has swallowed a click.
        if (dx < -kTouchSlop || dx > kTouchSlop || dy < -kTouchSlop || dy > kTouchSlop) {
            m_touchMoved = 1;
        }
    }
    CView::OnMouseMove(message);
}

void CMesWin::OnGestureNotify(const InputMessage& message)
{
    // A new press starts clean, and its point is the centre for the drag test in OnMouseMove.
    m_touchMoved = 0;
    m_pressPoint = FieldPoint{message.x, message.y};
    CView::OnGestureNotify(message);
}

void CMesWin::Advance(int withSound)
{
    // Outside its own wait an advance would end the modal loop of whatever opened the message (a
    // click on a timed text confirming the dialog behind it).
    if (m_waiting == 0) {
        return;
    }
    if (withSound != 0) {
        GetUiPort().PlaySoundById(kAdvanceSound);
    }
    // Ends the RunModalLoop call in WaitForClick, which then clears the wait.
    SetModalResult(1);
}

// Turns input into an advance or an answer. A locked window ignores everything, and in choice mode
// nothing but a click on one of the two captions counts, so no key or stray click can answer a
// question.
void CMesWin::OnEvent(ViewEvent& event)
{
    if (m_inputLocked != 0) {
        return;
    }
    if (m_choiceMode != 0) {
        if (event.code == kEventClick) {
            for (int i = 0; i < 2; ++i) {
                if (m_choiceButtons[i] != nullptr && event.id == m_choiceButtons[i]->m_id) {
                    // The result is the caption's index, which AskTwoChoices returns as 0 or 1.
                    SetModalResult(i);
                }
            }
        }
        return;
    }
    switch (event.code) {
    case kEventClick:
        // The click that ends a drag is dropped once, so dragging over the window does not turn
        // the page.
        if (m_touchMoved != 0) {
            m_touchMoved = 0;
            return;
        }
        if (m_fastForwardEnabled != 0) {
            if (m_fastForwardButton != nullptr && m_fastForwardButton->TakesInput() &&
                event.id == m_fastForwardButton->m_id) {
                if (IsLatched(m_fastForwardButton)) {
                    // The first fast advance comes 100 ms from now.
                    m_fastForwardTime = event.time > kFastForwardLeadMs ? event.time - kFastForwardLeadMs : 0;
                }
                // A click on the fast-forward button only switches it and never advances the text
                // by itself.
                return;
            }
            Advance(1);
        } else if (m_waitForClick != 0) {
            Advance(1);
        }
        break;
    case kEventRightClick:
        if (m_waitForClick != 0) {
            Advance(1);
        }
        break;
    case kEventKeyDown:
        // Keys advance without the sound, unlike clicks and the timers.
        if (m_waitForClick != 0 && (event.id == kKeyEnter || event.id == kKeySpace || event.id == kKeyEscape)) {
            Advance(0);
        }
        break;
    default:
        break;
    }
}

// The cursor timer steps the cursor picture and drives fast-forward, and the other timer ends a
// wait whose time is up. Both advances are held back in choice mode and while m_autoAdvanceBlocked
// is set.
void CMesWin::OnTimer(int id, uint32_t)
{
    if (m_inputLocked != 0) {
        return;
    }
    const uint32_t now = host::TimeGetTime();
    const bool mayAdvance = m_choiceMode == 0 && m_autoAdvanceBlocked == 0;
    if (id == kCursorTimerId) {
        if (m_cursor != nullptr && m_cursor->IsVisible()) {
            m_cursor->StepStopped();
        }
        // Fast-forward advances at most once per wait: m_fastForwardSoundPlayed is set here and
        // cleared when WaitForClick starts the next wait. Without a wait there is nothing to end,
        // so m_waiting is asked too.
        if (mayAdvance && m_fastForwardButton != nullptr && m_fastForwardButton->TakesInput() &&
            IsLatched(m_fastForwardButton) && m_fastForwardSoundPlayed == 0 &&
            now - m_fastForwardTime > kFastForwardStepMs && m_waiting != 0) {
            m_fastForwardSoundPlayed = 1;
            Advance(1);
        }
    } else if (id == kAutoAdvanceTimerId) {
        // A playing voice line delays the timed advance until it is over, but only while
        // fast-forward is enabled. Clicks and the latched button do not wait for it.
        const bool voiceHolds = m_fastForwardEnabled != 0 && GetUiPort().IsVoicePlaying();
        if (mayAdvance && now - m_waitStart > m_waitLength && !voiceHolds) {
            Advance(1);
        }
    }
}

int CMesWin::AttachSprites()
{
    const int ok = CView::AttachSprites();
    for (CQorvuSprite* sprite :
         {static_cast<CQorvuSprite*>(m_faceSprite), static_cast<CQorvuSprite*>(m_backgroundSprite),
          static_cast<CQorvuSprite*>(m_nameSprite), static_cast<CQorvuSprite*>(m_textSprite)}) {
        LinkIntoTopScreen(sprite);
    }
    if (m_cursor != nullptr && m_cursor->IsVisible()) {
        m_cursor->Hide();
        m_cursor->Show(1);
    }
    return ok;
}

int CMesWin::DetachSprites()
{
    for (CQorvuSprite* sprite :
         {static_cast<CQorvuSprite*>(m_textSprite), static_cast<CQorvuSprite*>(m_backgroundSprite),
          static_cast<CQorvuSprite*>(m_faceSprite), static_cast<CQorvuSprite*>(m_nameSprite)}) {
        Unlink(sprite);
    }
    if (m_cursor != nullptr) {
        m_cursor->Hide();
    }
    return CView::DetachSprites();
}

void CMesWin::FrameStepUnlessSuppressed()
{
    if (m_noFrameSteps == 0) {
        StepFrame();
    }
}

void CMesWin::ClearNameAndText()
{
    for (CFontSprite* sprite : {m_textSprite, m_nameSprite}) {
        if (sprite != nullptr) {
            sprite->SetVisible(0);
            // Only the name and text surfaces are wiped. The face surface keeps its scaled
            // portrait, so the same speaker's next message need not scale it again.
            if (CQorvuSurface* surface = SpriteSurface(sprite)) {
                surface->Clear();
            }
        }
    }
    // The name surface is blank now: the next show of the same speaker must draw it again.
    m_shownName[0] = '\0';
    m_speakerId = -1;
    m_shownText.clear();
}

void CMesWin::BeginMessage(int keepInputRoot, uint32_t priority)
{
    // Begins are not counted. A second begin does nothing, which keeps the saved input root from
    // being overwritten with this window itself, and the first EndMessage closes the window for
    // all.
    if (m_open != 0) {
        return;
    }
    CQorvuDisplayManager* display = GetDisplayManager();
    m_savedInputRoot = display != nullptr ? display->GetInputRoot() : nullptr;
    m_keepRoot = keepInputRoot;
    if (keepInputRoot == 0 && display != nullptr) {
        // With the window as input root, input goes to it and not to the views behind it. A caller
        // that passes keepInputRoot leaves the root as it is.
        display->SetInputRoot(this);
    }
    m_open = 1;
    ClearNameAndText();
    for (CQorvuSprite* sprite :
         {static_cast<CQorvuSprite*>(m_backgroundSprite), static_cast<CQorvuSprite*>(m_faceSprite)}) {
        if (sprite != nullptr) {
            sprite->SetVisible(0);
        }
    }
    if (m_fastForwardButton != nullptr) {
        ShowView(m_fastForwardButton, 0);
        if (m_fastForwardEnabled == 0) {
            // The latch is dropped only where fast-forward is not allowed; otherwise a latched
            // button carries over into the next message.
            m_fastForwardButton->m_flags &= ~ViewFlags::kLatched;
        }
    }
    for (CQorvuStrButton* button : m_choiceButtons) {
        ShowView(button, 0);
    }
    CWindow::Open();
    // Moves the whole window with its parts to the asked layer; SetPriority keeps the distances
    // between them.
    if (priority != m_priority) {
        SetPriority(priority);
    }
    SetInputEnabled(0); // until a text is shown
    // The flag is set before any text is there, so IsMessageWindowWaiting is already true from
    // here until a text that does not wait is shown.
    m_waitForClick = 1;
    m_touchMoved = 0;
    FrameStepUnlessSuppressed();
}

// Undoes what WaitForClick set up: the cursor, both timers, the input-catching flag and m_waiting.
// After this Advance has no effect.
void CMesWin::StopWaiting()
{
    if (m_cursor != nullptr) {
        m_cursor->SetVisible(0);
        m_cursor->Hide();
    }
    if (CQorvuDisplayManager* display = GetDisplayManager()) {
        display->KillViewTimer(this, kCursorTimerId);
        display->KillViewTimer(this, kAutoAdvanceTimerId);
    }
    m_flags &= ~ViewFlags::kCatchesInput;
    m_waiting = 0;
}

void CMesWin::EndMessage()
{
    StopWaiting();
    if (IsOpen()) {
        CWindow::Close();
    }
    // A window that was not open has no root of its own to give back.
    if (m_open != 0) {
        if (CQorvuDisplayManager* display = GetDisplayManager()) {
            // The root saved at the start comes back even when keepInputRoot had left it in place,
            // so a root set by others in between is replaced.
            display->SetInputRoot(m_savedInputRoot);
        }
        m_savedInputRoot = nullptr;
    }
    // DrawText and ShowLine look at this after a wait, so a message ended from inside the modal
    // loop stops there and waits no more.
    m_open = 0;
    FrameStepUnlessSuppressed();
}

void CMesWin::SetPriority(uint32_t priority)
{
    CView::SetPriority(priority);
    SetSpritePriority(m_backgroundSprite, priority);
    SetSpritePriority(m_nameSprite, priority);
    // Text, cursor and buttons stay one above the window and the portrait one below, the same
    // distances that Build uses.
    SetSpritePriority(m_textSprite, priority + kTextPriorityStep);
    SetSpritePriority(m_faceSprite, priority - kFacePriorityStep);
    SetSpritePriority(m_cursor, priority + 1);
    for (CQorvuStrButton* button : m_choiceButtons) {
        if (button != nullptr) {
            button->SetPriority(priority + 1);
        }
    }
    if (m_fastForwardButton != nullptr) {
        m_fastForwardButton->SetPriority(priority + 1);
    }
}

// Common start of every text and question: opens the window if needed, places it, shows frame and
// text sprite and hides what the last text left behind. With dim set, the caller must call
// EndMessageDim when it is done.
void CMesWin::PrepareShow(const Rect* position, int dim, int withSpeaker)
{
    // Sprites left in a layer below the top one would draw under the screen now shown.
    CQorvuSpriteScreen* top = GetTopScreen();
    if (m_open != 0 && m_backgroundSprite != nullptr && m_backgroundSprite->GetManager() != nullptr &&
        m_backgroundSprite->GetManager() != top) {
        EndMessage();
    }
    if (m_open == 0) {
        BeginMessage(0, kPriority);
    }
    if (dim != 0) {
        BeginMessageDim();
    }
    SetInputEnabled(1);
    Rect at;
    GetDefaultMesWinRect(&at);
    if (position != nullptr) {
        // Only the corner of the given rectangle is used; the window keeps its own size.
        at.x = position->x;
        at.y = position->y;
    }
    Move(FieldPoint{at.x, at.y});
    if (m_backgroundSprite != nullptr) {
        m_backgroundSprite->Move(FieldPoint{at.x, at.y});
        m_backgroundSprite->SetVisible(1);
    }
    if (m_textSprite != nullptr) {
        m_textRect = kTextRect;
        m_textSprite->Place(m_textRect);
        m_textSprite->SetVisible(1);
    }
    if (m_cursor != nullptr) {
        m_cursor->SetVisible(0);
        m_cursor->Hide();
        m_cursor->Move(kCursorAt);
    }
    ShowView(m_fastForwardButton, 0);
    // Without a speaker the portrait and name of the line before must go. With one, ShowSpeaker
    // sets them next.
    if (withSpeaker == 0) {
        for (CQorvuSprite* sprite :
             {static_cast<CQorvuSprite*>(m_faceSprite), static_cast<CQorvuSprite*>(m_nameSprite)}) {
            if (sprite != nullptr) {
                sprite->SetVisible(0);
            }
        }
    }
    if (m_fastForwardEnabled != 0 && m_fastForwardButton != nullptr) {
        ShowView(m_fastForwardButton, 1);
        m_fastForwardButton->SetEnabled(1);
        m_fastForwardButton->Move(FieldPoint{kFastForwardRect.x, kFastForwardRect.y});
        if (IsLatched(m_fastForwardButton)) {
            // The clock of a latched button starts again with each text, so the text stays up for
            // more than 700 ms before fast-forward passes it.
            m_fastForwardTime = host::TimeGetTime();
        }
    }
}

// Draws the text page by page and waits between pages but not after the last, which is left to the
// caller. DrawString returns where it stopped, and that is where the next page starts.
void CMesWin::DrawText(const char* text)
{
    m_shownText = OrEmpty(text);
    CQorvuSurface* surface = SpriteSurface(m_textSprite);
    if (surface == nullptr) {
        return;
    }
    const char* rest = OrEmpty(text);
    for (;;) {
        surface->Clear();
        // The wait for the page before may have ended the message; the rest of the text is then
        // dropped.
        if (m_open == 0) {
            return;
        }
        CTextArea area(surface);
        ApplyTextStyle(m_textColorId, &area);
        area.m_defaultColorId = m_textColorId;
        area.SetFontSize(kMessageFontSize);
        area.m_wrap = 1;
        area.m_gapX = 0;
        area.m_gapY = kLineGap;
        // The inset leaves 92 - 4 = 88 pixels of height, exactly three lines of 24 with two gaps
        // of 8, and 508 - 4 = 504 of width, or 42 glyphs of 12. A change to the rectangle, inset
        // or gap changes how texts break into pages.
        area.m_area = Rect{kTextInset, kTextInset, m_textRect.w - 2 * kTextInset, m_textRect.h - 2 * kTextInset};
        area.m_pen = TextPoint{kTextInset, kTextInset};
        const char* after = area.DrawString(rest);
        // The lower edge of the drawn text inside the window: with the pen at y 2 it is 64 + 2 +
        // 24 = 90.
        m_shownTextBottom = m_textRect.y + area.m_pen.y + kGlyphHeight;
        // A page that took nothing would never end: the drawing stops there.
        if (after == nullptr || *after == '\0' || after == rest) {
            return;
        }
        // A full page waits for the player even under a text that does not (a question, a timed
        // line): otherwise no click or key could turn the page.
        const int32_t waitForClick = m_waitForClick;
        m_waitForClick = 1;
        WaitForClick();
        m_waitForClick = waitForClick;
        rest = after;
    }
}

// Blocks in a modal loop until Advance sets the result. The cursor timer always runs; the
// auto-advance timer is added only when the message speed allows it.
void CMesWin::WaitForClick()
{
    CQorvuDisplayManager* display = GetDisplayManager();
    if (display == nullptr) {
        return; // no click and no timer can reach the window: the wait would never end
    }
    if (m_cursor != nullptr) {
        m_cursor->SetVisible(1);
        m_cursor->Show(1);
    }
    if (display != nullptr) {
        display->SetViewTimer(this, kCursorTimerId, int32_t(kCursorPeriodMs));
    }
    m_flags |= ViewFlags::kCatchesInput;
    // This must be set before the loop starts, because Advance ignores every click, key and timer
    // while it is 0.
    m_waiting = 1;
    int speed = GetGameOptions().GetMessageSpeedSetting();
    // Held to 0..5 because it indexes a table of six entries.
    speed = speed < 0 ? 0 : (speed > 5 ? 5 : speed);
    // Speed 3 gives 2000 ms, and the wait ends at the first 100 ms tick after that. Speed 5 gives
    // 0 ms, so about one tick. Speed 0 gives -1 and starts no timer, which leaves the player or
    // fast-forward to end the wait.
    const int32_t wait = kAutoAdvanceMs[speed];
    m_fastForwardSoundPlayed = 0;
    if (wait < 0) {
        RunModalLoop(1);
    } else {
        m_waitStart = host::TimeGetTime();
        m_waitLength = uint32_t(wait);
        if (display != nullptr) {
            display->SetViewTimer(this, kAutoAdvanceTimerId, int32_t(kAutoAdvancePeriodMs));
        }
        RunModalLoop(1);
        if (display != nullptr) {
            display->KillViewTimer(this, kAutoAdvanceTimerId);
        }
    }
    StopWaiting();
}

void CMesWin::ShowText(int waitForClick, const char* text, const Rect* position, int timeMs, int dim)
{
    // The speaker -1 lies outside the valid range, so portrait and name are hidden.
    ShowLine(-1, nullptr, -1, 0, waitForClick, text, position, timeMs, dim);
}

// Shows one line and then does one of three things: waits for the player, holds the text for
// timeMs, or runs a single frame and returns with the text still up. The window stays open in each
// case, so further lines can follow until the caller ends the message.
void CMesWin::ShowLine(int speakerId, const char* name, int faceOverride, int layout, int waitForClick,
                       const char* text, const Rect* position, int timeMs, int dim)
{
    const bool speaker = speakerId >= 0 && speakerId < kSpeakerLimit;
    PrepareShow(position, dim, speaker ? 1 : 0);
    if (speaker) {
        ShowSpeaker(speakerId, name, faceOverride, layout);
    }
    m_waitForClick = waitForClick;
    DrawText(text);
    if (waitForClick != 0 && m_open != 0) {
        WaitForClick();
    } else if (timeMs > 0) {
        // The cursor's timers run (fast-forward) while the cursor itself stays hidden.
        if (CQorvuDisplayManager* display = GetDisplayManager()) {
            display->SetViewTimer(this, kCursorTimerId, int32_t(kCursorPeriodMs));
        }
        const uint32_t start = host::TimeGetTime();
        // A timed text cannot be cut short by a click, as m_waiting is 0 here; only a quit leaves
        // the loop early. The unsigned difference keeps working when the clock wraps.
        while (host::TimeGetTime() - start < uint32_t(timeMs)) {
            if (!StepFrame()) {
                break;
            }
            host::TimeSleep(1);
        }
        StopWaiting();
    } else {
        StepFrame();
    }
    // The dim goes with the line, not with the window, so each dimmed line begins and ends its
    // own.
    if (dim != 0) {
        EndMessageDim();
    }
}

void CMesWin::DrawPortrait(int speakerId, int faceOverride, int layout)
{
    if (m_faceSprite == nullptr || m_faceSurface == nullptr) {
        return;
    }
    if (layout < 0 || layout >= kLayoutCount) {
        m_faceSprite->SetVisible(0);
        return;
    }
    const CPerson* person = faceOverride < 0 ? GetPerson(speakerId) : nullptr;
    // A given face number wins over the person's own. With neither the number is -1, and the
    // sprite ends up hidden.
    const int32_t faceNumber = faceOverride >= 0 ? faceOverride : (person != nullptr ? person->GetFaceId() : -1);
    const FaceLayout& size = kFaceLayouts[layout];
    // The scaled portrait stays in the face surface: the same face in the same layout is not scaled again.
    if (faceNumber != m_shownFaceImage || layout != m_shownLayout) {
        m_faceSurface->Clear();
        // The memory is cleared before the lookup and set only on success, so a face that could
        // not be had is tried again next time and no old portrait shows in its place.
        m_shownFaceImage = -1;
        m_shownLayout = -1;
        CQorvuSurface* sheet = nullptr;
        int32_t sheetNumber = 0;
        FaceRect place;
        if (faceNumber >= 0 && GetFaceImage(faceNumber, 0, GetFaceCache(), &sheet, &sheetNumber, &place) == kImageOk &&
            sheet != nullptr) {
            const Rect src{place.left, place.top, place.right - place.left, place.bottom - place.top};
            // Stretches the face from its sheet to the layout's size in the upper left of the face
            // surface. That surface, 468 x 665, must hold the largest layout, 360 x 512.
            BlitSurface(Rect{0, 0, size.w, size.h}, src, m_faceSurface, sheet, kNoGlobalAlpha, kNeutralTint,
                        BlitFilter::Bilinear, BlitOp::Copy);
            m_shownFaceImage = faceNumber;
            m_shownLayout = layout;
        }
    }
    Rect at;
    GetSpeakerFaceRect(layout, &at);
    m_faceSprite->PlaceIfChanged(at);
    m_faceSprite->SetSourceRect(Rect{0, 0, at.w, at.h});
    m_faceSprite->SetVisible(m_shownFaceImage >= 0 ? 1 : 0);
    LinkIntoTopScreen(m_faceSprite);
}

void CMesWin::DrawName(int speakerId, const char* name)
{
    CQorvuSurface* surface = SpriteSurface(m_nameSprite);
    if (surface == nullptr) {
        return;
    }
    const CPerson* person = name == nullptr ? GetPerson(speakerId) : nullptr;
    // A given name is used as it is, even an empty one; only null looks up the person's full name.
    const char* text = name != nullptr ? name : (person != nullptr ? OrEmpty(person->GetFullName()) : "");
    // The name surface still holds the last name, so it is redrawn only for a different one.
    // ClearNameAndText blanks both together, and they must stay in step.
    if (std::strncmp(text, m_shownName, kNameBytes - 1) != 0) {
        surface->Clear();
        CTextArea area(surface);
        ApplyTextStyle(m_nameColorId, &area);
        area.m_defaultColorId = m_nameColorId;
        area.SetFontSize(kMessageFontSize);
        area.DrawFormatAnchored(kNameAnchorX, 2, kNameY, "%s", text);
        std::strncpy(m_shownName, text, kNameBytes - 1);
        // strncpy adds no end mark when the name fills the buffer.
        m_shownName[kNameBytes - 1] = '\0';
    }
    m_nameSprite->SetVisible(1);
    LinkIntoTopScreen(m_nameSprite);
}

void CMesWin::ShowSpeaker(int speakerId, const char* name, int faceOverride, int layout)
{
    if (speakerId < 0 || speakerId >= kSpeakerLimit) {
        return;
    }
    // kNoPortraitLayout shows the name alone and hides a portrait left from an earlier line.
    if (layout != kNoPortraitLayout) {
        DrawPortrait(speakerId, faceOverride, layout);
    } else if (m_faceSprite != nullptr) {
        m_faceSprite->SetVisible(0);
    }
    m_speakerId = speakerId;
    DrawName(speakerId, name);
}

int CMesWin::AskOnWindow(int speakerId, const char* text, CView* owner)
{
    Rect at;
    GetDefaultMesWinRect(&at);
    const bool speaker = speakerId >= 0 && speakerId < kSpeakerLimit;
    PrepareShow(&at, 1, speaker ? 1 : 0);
    if (speaker) {
        ShowSpeaker(speakerId, nullptr, -1, 0);
    }
    // The last page must not wait for a click, because the yes/no window takes the answer. Earlier
    // pages of a long question still wait inside DrawText.
    m_waitForClick = 0;
    DrawText(text);
    FrameStepUnlessSuppressed();
    const int answer = ShowYesNoWindow(owner);
    // Only the dim ends here; the question stays on the open window until the caller ends the
    // message.
    EndMessageDim();
    return answer;
}

int CMesWin::AskYesNoOnWindow(const char* text)
{
    return AskOnWindow(-1, text, this);
}

int CMesWin::AskSpeakerYesNoOnWindow(int speakerId, const char* text)
{
    return AskOnWindow(speakerId, text, nullptr);
}

int CMesWin::AskTwoChoices(const char* text, const char* caption0, const char* caption1)
{
    // Choices need a message already begun. Without one the call runs a frame and answers 0, just
    // as for the first caption.
    if (m_open == 0) {
        StepFrame();
        return 0;
    }
    // The text first: the pages of a long one are turned as any text's, and the captions come up
    // with its last page (in choice mode nothing but a caption would turn a page).
    PrepareShow(nullptr, 1, 0);
    DrawText(text);
    const char* captions[2] = {caption0, caption1};
    // From here OnEvent accepts only the captions and OnTimer advances nothing, so the loop waits
    // for the player's choice.
    m_choiceMode = 1;
    for (int i = 0; i < 2; ++i) {
        if (m_choiceButtons[i] != nullptr) {
            m_choiceButtons[i]->SetText(OrEmpty(captions[i]), nullptr, 2);
            ShowView(m_choiceButtons[i], 1);
        }
    }
    const int32_t result = RunModalLoop(1);
    for (CQorvuStrButton* button : m_choiceButtons) {
        ShowView(button, 0);
    }
    m_choiceMode = 0;
    EndMessageDim();
    // Any result but 1 counts as the first caption, including a loop that ended without a click.
    return result == 1 ? 1 : 0;
}

// --- The global window --------------------------------------------------------------------------

CMesWin* GetMessageWindow()
{
    return &s_window;
}

int BuildMessageWindow(ovgl::IMemoryAllocator* allocator)
{
    if (allocator == nullptr) {
        return 0;
    }
    s_window.Build(allocator, 1);
    // The background sprite alone decides success, since the window can work without the other
    // parts.
    return s_window.m_backgroundSprite != nullptr ? 1 : 0;
}

void ResetMessageWindow()
{
    if (s_window.IsOpen()) {
        s_window.CWindow::Close();
    }
    // The root is given back before the object is built anew, because the saved pointer is lost
    // with it.
    if (CQorvuDisplayManager* display = GetDisplayManager(); display != nullptr && s_window.m_open != 0) {
        display->SetInputRoot(s_window.m_savedInputRoot);
    }
    s_window.ReleaseSprite();
    s_window.~CMesWin();
    // Destroying the object and constructing it again in place puts every field back to its
    // starting value. ReleaseSprite has to run before, as the destructor frees no parts.
    new (&s_window) CMesWin();
}

void ShowMessage(const char* text, const FieldPoint* position, int waitForClick, int timeMs)
{
    s_window.BeginMessage(0, CMesWin::kPriority);
    Rect at;
    GetDefaultMesWinRect(&at);
    if (position != nullptr) {
        // A -1 keeps the default for that axis alone: {-1, 40} gives the usual x and a y of 40.
        at.x = position->x != -1 ? position->x : at.x;
        at.y = position->y != -1 ? position->y : at.y;
    }
    s_window.ShowText(waitForClick, text, position != nullptr ? &at : nullptr, timeMs, 1);
    s_window.EndMessage();
}

void ShowSpeakerText(int speakerId, const char* text, int waitForClick, int timeMs, int faceOverride, int layout)
{
    // There is no begin or end here: the line joins a message already open, or opens one that the
    // caller has to end. The functions named Message wrap a text in both.
    s_window.ShowLine(speakerId, nullptr, faceOverride, layout, waitForClick, text, nullptr, timeMs, 1);
}

void ShowPersonText(const CPerson* person, int layout, int faceOverride, int waitForClick, int timeMs, const char* text)
{
    if (person != nullptr) {
        ShowSpeakerText(person->GetId(), text, waitForClick, timeMs, faceOverride, layout);
    } else {
        s_window.ShowText(waitForClick, text, nullptr, timeMs, 1);
    }
}

void ShowPersonMessage(const CPerson* person, const char* text)
{
    s_window.BeginMessage(0, CMesWin::kPriority);
    ShowPersonText(person, 0, -1, 1, 0, text);
    s_window.EndMessage();
}

void ShowPersonMessageTimed(const CPerson* person, int waitForClick, int timeMs, int faceOverride, const char* text)
{
    s_window.BeginMessage(0, CMesWin::kPriority);
    ShowPersonText(person, 0, faceOverride, waitForClick, timeMs, text);
    s_window.EndMessage();
}

void ShowSpeakerMessage(int speakerId, const char* text)
{
    s_window.BeginMessage(0, CMesWin::kPriority);
    ShowSpeakerText(speakerId, text, 1, 0, -1, 0);
    s_window.EndMessage();
}

void ShowSpeakerTextNoWait(int speakerId, const char* text)
{
    // The empty name, unlike null, stops the lookup of the person's name, so the name stays blank.
    // With no wait and no time the call returns after one frame and leaves the text up.
    s_window.ShowLine(speakerId, "", -1, 0, 0, text, nullptr, 0, 1);
}

void ShowEventSpeakerText(int speakerId, const char* name, const char* text, int waitForClick)
{
    // A null name becomes empty for the same reason: an event speaker is shown with the given name
    // or none, and without a portrait.
    s_window.ShowLine(speakerId, OrEmpty(name), -1, CMesWin::kNoPortraitLayout, waitForClick, text, nullptr, 0, 1);
}

int AskSpeakerYesNo(int speakerId, const char* text)
{
    return s_window.AskSpeakerYesNoOnWindow(speakerId, text);
}

int AskYesNo(const char* text)
{
    s_window.BeginMessage(0, CMesWin::kPriority);
    const int answer = s_window.AskYesNoOnWindow(text);
    s_window.EndMessage();
    return answer;
}

int AskPersonYesNo(const CPerson* person, const char* text)
{
    s_window.BeginMessage(0, CMesWin::kPriority);
    // Both branches ask on the window already begun, so one begin and one end are enough.
    const int answer = person != nullptr ? AskSpeakerYesNo(person->GetId(), text) : s_window.AskYesNoOnWindow(text);
    s_window.EndMessage();
    return answer;
}

int AskTwoChoices(const char* text, const char* caption0, const char* caption1)
{
    return s_window.AskTwoChoices(text, caption0, caption1);
}

void SetMessageWindowVisible(int visible)
{
    s_window.SetVisible(visible);
    // Sprites hidden this way come back as they were; the others stay hidden.
    for (CQorvuSprite* sprite :
         {static_cast<CQorvuSprite*>(s_window.m_backgroundSprite), static_cast<CQorvuSprite*>(s_window.m_textSprite),
          static_cast<CQorvuSprite*>(s_window.m_nameSprite), static_cast<CQorvuSprite*>(s_window.m_faceSprite)}) {
        if (sprite != nullptr) {
            sprite->HideTemporarily(visible != 0 ? 1 : 0);
        }
    }
    // SetVisible above has hidden all the buttons, so those in use are set again here: the
    // captions during a choice, and the fast-forward button where it is enabled.
    if (s_window.m_choiceMode != 0) {
        for (CQorvuStrButton* button : s_window.m_choiceButtons) {
            if (button != nullptr) {
                button->SetVisible(visible);
            }
        }
    }
    if (s_window.m_fastForwardEnabled != 0 && s_window.m_fastForwardButton != nullptr) {
        s_window.m_fastForwardButton->SetVisible(visible);
    }
}

bool IsMessageWindowWaiting()
{
    return s_window.m_open != 0 && s_window.m_waitForClick != 0;
}

// --- Places -------------------------------------------------------------------------------------

void GetDefaultMesWinRect(Rect* out)
{
    if (out == nullptr) {
        return;
    }
    const int32_t w = ScreenWidth();
    const int32_t h = ScreenHeight();
    // The place is laid out for a screen 720 high, or 576 for anything lower, centred on the real
    // height. A height of 720 gives y 488, 1080 gives 180 + 488 = 668 and 600 gives 12 + 364 =
    // 376.
    const int32_t y = h >= 720 ? (h - 720) / 2 + 488 : (h - 576) / 2 + 364;
    *out = Rect{(w - CMesWin::kWidth) / 2, y, CMesWin::kWidth, CMesWin::kHeight};
}

void GetCentredMesWinRect(Rect* out)
{
    if (out != nullptr) {
        *out = Rect{(ScreenWidth() - CMesWin::kWidth) / 2, (ScreenHeight() - CMesWin::kHeight) / 2, CMesWin::kWidth,
                    CMesWin::kHeight};
    }
}

void GetSpeakerFaceRect(int layout, Rect* out)
{
    if (out == nullptr) {
        return;
    }
    if (layout < 0 || layout >= CMesWin::kLayoutCount) {
        *out = Rect{};
        return;
    }
    Rect window;
    GetDefaultMesWinRect(&window);
    const int32_t h = ScreenHeight();
    const FaceLayout& face = kFaceLayouts[layout];
    // At a height of 720 a large portrait starts at (720 - 567) / 2 = 76 and ends at 588, behind a
    // window that starts at 488; a small one starts at 185. The x comes from the default window
    // place, so a message shown elsewhere does not move its portrait.
    const int32_t y = (h >= 720 ? (h - 567) / 2 : 0) + (face.small ? 109 : 0);
    *out = Rect{window.x + face.x, y, face.w, face.h};
}

void EndMessageDim()
{
    CQorvuScreenEffect* dim = TopDim();
    // Without an open nesting there is nothing to end, so a call with no matching begin does
    // nothing.
    if (dim != nullptr && dim->m_nesting > 0) {
        dim->End(kDimOutMs, 0);
    }
}
