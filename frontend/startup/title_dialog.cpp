/*
 * Runs the title screen as a full-screen modal dialog around one view. The view owns five sprites
 * and steps through waiting, sliding, fading and finished; a click starts the slide. During the
 * slide the dialog works out from the clock how far the picture should have moved, and the view
 * moves its layers to that target. The dialog ends normally once the view has finished, or is
 * cancelled by a right click or by staying idle too long.
 */
#include "frontend/startup/title_dialog.h"

#include <algorithm>
#include <new>

#include "blit/surface.h"
#include "frontend/startup/startup_titles.h"
#include "host/clock.h"
#include "ovgl/memory_allocator.h"
#include "ovgl/system.h"
#include "sound/sound_front.h"
#include "ui/draw/draw_utils.h"
#include "ui/image/image_set_cache.h"
#include "ui/sprite/image_sprite.h"
#include "ui/sprite/sprite_screen.h"
#include "ui/ui_port.h"
#include "ui/view/display_manager.h"
#include "ui/view/modal_loop.h"
#include "ui/view/view_objects.h"

namespace {

constexpr int kTitleBackdrop = 359;
// The same picture that the backdrop cache holds, but decoded directly here, so it takes no hold
// and does not show in the cache's decode count.
constexpr int kRisingBackdrop = 355;
constexpr Size kTitleBackdropSize{1920, 1924};
constexpr Size kRisingBackdropSize{1920, 1200};
constexpr Size kLogoSize{820, 320}, kFootSize{664, 40}, kPromptSize{436, 36};
constexpr int kClickSound = 0;
constexpr int kTitleHelpTopic = 464;

constexpr int kLogoPicture = 1281, kFootPicture = 1280, kPromptPicture = 1279;
constexpr int kTitlePictureSet = 88;

// Returns null when there is no allocator or no memory. The object is built by placement new in
// the allocator's block, so it must go back through DeleteInto and not through delete.
template <class T> T* NewFrom(ovgl::IMemoryAllocator* allocator)
{
    if (allocator == nullptr) {
        return nullptr;
    }
    void* block = allocator->AllocAligned(sizeof(T), alignof(T), &ovgl::kProgramRecord);
    return block != nullptr ? new (block) T() : nullptr;
}

// Must get the allocator that made the object. The pointer is cleared afterwards, which makes a
// second call do nothing.
template <class T> void DeleteInto(ovgl::IMemoryAllocator* allocator, T*& object)
{
    if (object != nullptr && allocator != nullptr) {
        object->Release();
        object->~T();
        allocator->Free(object);
        object = nullptr;
    }
}

// A layer of the screen area holding the centre of a raw backdrop (rows from sourceTop).
CImageSprite* MakeBackdropLayer(ovgl::IMemoryAllocator* allocator, CField* parent, uint32_t priority, const Rect& rect,
                                int picture, Size pictureSize)
{
    CImageSprite* sprite = NewFrom<CImageSprite>(allocator);
    if (sprite == nullptr ||
        sprite->Create(allocator, FieldPoint{rect.x, rect.y}, priority, Size{rect.w, rect.h}, parent, 0) == 0) {
        DeleteInto(allocator, sprite);
        return nullptr;
    }
    sprite->m_desc.op = int32_t(BlitOp::Blend);
    // Crops or centres without scaling. For a 1920 wide picture, a 1600 wide layer takes source
    // columns from 160 on, while a 2560 wide layer takes the whole width and places it at x 320.
    const int w = std::min(rect.w, pictureSize.w), h = std::min(rect.h, pictureSize.h);
    CQorvuSurface* holder = sprite->GetOwnSurface();
    LoadRawPictureResource(picture, &holder, allocator, pictureSize, Rect{(pictureSize.w - w) / 2, 0, w, h},
                           Rect{(rect.w - w) / 2, 0, w, h});
    return sprite;
}

// A sprite of the given size with a picture of the loaded sets scaled into it; empty when the
// picture is missing.
CImageSprite* MakePictureLayer(ovgl::IMemoryAllocator* allocator, CField* parent, uint32_t priority, FieldPoint at,
                               Size size, int picture)
{
    CImageSprite* sprite = NewFrom<CImageSprite>(allocator);
    if (sprite == nullptr || sprite->Create(allocator, at, priority, size, parent, 1) == 0) {
        DeleteInto(allocator, sprite);
        return nullptr;
    }
    Rect source{0, 0, 0, 0};
    CQorvuSurface* sheet = FindImageRect(picture, &source);
    if (sheet == nullptr || source.w <= 0 || source.h <= 0) {
        return sprite;
    }
    // Scaled from a copy of its own: filtered straight from the sheet, the edges took in the rows of
    // the pictures packed beside it (a line over the logo).
    CQorvuSurface* copy = NewSurface(allocator);
    if (copy != nullptr && copy->Create(source.w, source.h, allocator)) {
        const Rect whole{0, 0, source.w, source.h};
        BlitRectAlpha(whole, source, copy, sheet, 255, BlitFilter::None, BlitOp::Copy);
        BlitRectAlpha(Rect{0, 0, size.w, size.h}, whole, sprite->GetOwnSurface(), copy, 255, BlitFilter::Bilinear,
                      BlitOp::Copy);
    }
    // Only the copy is owned here, and it is deleted even when its Create failed. The sheet
    // belongs to the loaded image set.
    if (copy != nullptr) {
        DeleteSurface(copy);
    }
    return sprite;
}

// The clamp matters for fades, which pass values below zero: 20 - 32 gives -12, which would wrap
// to 244 as a byte and make the sprite flash.
void SetSpriteAlpha(CImageSprite* sprite, int alpha)
{
    if (sprite != nullptr) {
        sprite->SetAlpha(uint8_t(std::clamp(alpha, 0, 255)));
    }
}

void ShowSprite(CImageSprite* sprite, int flag)
{
    if (sprite != nullptr) {
        sprite->SetVisible(flag);
    }
}

void MoveSpriteUp(CImageSprite* sprite, int delta)
{
    if (sprite != nullptr) {
        sprite->Move(FieldPoint{sprite->m_x, sprite->m_y - delta});
    }
}

} // namespace

// The release may already have run from the dialog's DetachSprites; the sprite pointers are null
// by then, so repeating it frees nothing twice.
CStartupTitleView::~CStartupTitleView()
{
    CStartupTitleView::ReleaseSprite();
}

void CStartupTitleView::ReleaseSprite()
{
    for (CImageSprite** sprite : {&m_logoSprite, &m_backLayer, &m_riseLayer, &m_footSprite, &m_promptSprite}) {
        DeleteInto(m_allocator, *sprite);
    }
    CView::ReleaseSprite();
}

void CStartupTitleView::Create(ovgl::IMemoryAllocator* allocator, int32_t id, uint32_t priority, const Rect& rect,
                               CView* parent)
{
    m_allocator = allocator != nullptr ? allocator : ovgl::GetRootAllocator();
    m_id = id;
    m_priority = priority;
    SetParent(parent);
    Place(rect);
    const int w = ScreenWidth(), h = ScreenHeight();
    const Rect area = CalcStartupScreenArea(w, h);
    const uint32_t p = priority;
    // The layer is taller than the screen area in the ratio of the two pictures' heights: an area
    // 900 high gives 900 * 1924 / 1200 = 1443 rows.
    m_backLayer = MakeBackdropLayer(m_allocator, nullptr, p + 32, Rect{area.x, area.y, area.w, area.h * 1924 / 1200},
                                    kTitleBackdrop, kTitleBackdropSize);
    m_riseLayer = MakeBackdropLayer(m_allocator, nullptr, p + 16, Rect{area.x, area.y, area.w, area.h}, kRisingBackdrop,
                                    kRisingBackdropSize);
    if (m_riseLayer != nullptr) {
        // The rising layer starts below the area and the slide range is its distance to the top.
        // With area.y 0 and area.h 900 it starts at 990, so moving up by 990 brings it exactly
        // into place.
        const int y = area.h * 1320 / 1200;
        m_riseLayer->Move(FieldPoint{area.x, y});
        m_slideRange = y - area.y;
    }
    // The logo and foot split the free height by percentages, and the prompt sits 45 percent down
    // the gap between them. For h 1080 the logo is at 296 and ends at 616, the foot is at 988, and
    // the prompt lands at 616 + 336 * 45 / 100 = 767.
    const FieldPoint logo{(w - kLogoSize.w) / 2, (h - kLogoSize.h) * 39 / 100};
    const FieldPoint foot{(w - kFootSize.w) / 2, (h - kFootSize.h) * 95 / 100};
    const int logoBottom = logo.y + kLogoSize.h;
    const FieldPoint prompt{(w - kPromptSize.w) / 2, logoBottom + (foot.y - kPromptSize.h - logoBottom) * 45 / 100};
    // The set is needed only while the three layers are made, since MakePictureLayer scales the
    // pixels into each sprite's own surface.
    LoadImageSet(kTitlePictureSet);
    m_logoSprite = MakePictureLayer(m_allocator, nullptr, p + 48, logo, kLogoSize, kLogoPicture);
    m_footSprite = MakePictureLayer(m_allocator, nullptr, p + 49, foot, kFootSize, kFootPicture);
    m_promptSprite = MakePictureLayer(m_allocator, nullptr, p + 50, prompt, kPromptSize, kPromptPicture);
    ReleaseImageSet(kTitlePictureSet);
}

// Sprites that already have a manager are skipped, so a repeated call adds none twice. One failure
// does not stop the others but makes the result 0; a sprite that was never made is not a failure.
int CStartupTitleView::AttachSprites()
{
    int ok = 1;
    for (CImageSprite* sprite : {m_logoSprite, m_backLayer, m_riseLayer, m_footSprite, m_promptSprite}) {
        if (sprite != nullptr && sprite->GetManager() == nullptr && AddSpriteToTopScreen(sprite) == 0) {
            ok = 0;
        }
    }
    return CView::AttachSprites() != 0 && ok != 0 ? 1 : 0;
}

void CStartupTitleView::SetVisible(int flag)
{
    for (CImageSprite* sprite : {m_logoSprite, m_backLayer, m_riseLayer, m_footSprite, m_promptSprite}) {
        ShowSprite(sprite, flag);
    }
    CView::SetVisible(flag);
}

void CStartupTitleView::OnEvent(ViewEvent& event)
{
    // The state test lets only the first click start the slide and play the sound. The range test
    // relies on the click codes being consecutive.
    if (event.code >= kEventClick && event.code <= kEventRightDoubleClick && m_state == kWaiting) {
        m_state = kSliding;
        PlaySoundById(kClickSound);
    }
    CView::OnEvent(event);
}

// Takes one step per Animate call. The pulse and the fades therefore run at the pace of the calls,
// while the slide distance comes from the target the dialog sets.
void CStartupTitleView::StepState()
{
    switch (m_state) {
    case kWaiting: {
        // From 0 the pulse climbs by 8 to 240, where the prompt's alpha is 255, then turns and
        // falls back to 0, where it is 15.
        if (m_pulse > 239) {
            m_pulseStep = -8;
        } else if (m_pulse < 1) {
            m_pulseStep = 8;
        }
        SetSpriteAlpha(m_promptSprite, m_pulse + 15);
        m_pulse += m_pulseStep;
        break;
    }
    case kSliding:
        if (m_slideDone < m_slideRange) {
            // Only the distance added since the last step is moved: target 300 with 280 done moves
            // both layers by 20. Using one delta for both keeps them joined.
            const int delta = std::max(m_slideTarget - m_slideDone, 0);
            MoveSpriteUp(m_backLayer, delta);
            MoveSpriteUp(m_riseLayer, delta);
            m_slideDone = m_slideTarget;
            // Each fades from where it stands: the prompt may be low in its pulse.
            for (CImageSprite* sprite : {m_logoSprite, m_promptSprite, m_footSprite}) {
                if (sprite != nullptr) {
                    SetSpriteAlpha(sprite, int(sprite->m_desc.alpha & 0xFFu) - 32);
                }
            }
        }
        // Tested again after the move, so the step that completes the slide also changes the
        // state. From here on m_pulse is the back layer's alpha, hence the 255.
        if (m_slideDone >= m_slideRange) {
            m_state = kFading;
            m_pulse = 255;
        }
        break;
    case kFading:
        ShowSprite(m_logoSprite, 0);
        ShowSprite(m_footSprite, 0);
        ShowSprite(m_promptSprite, 0);
        // From 255 the alpha drops by 8 and is held at 0, which takes 32 steps. Then the back
        // layer is hidden and the rising layer remains.
        if (m_pulse >= 1) {
            m_pulse = std::max(m_pulse - 8, 0);
            SetSpriteAlpha(m_backLayer, m_pulse);
        }
        if (m_pulse < 1) {
            ShowSprite(m_backLayer, 0);
            m_state = kFinished;
        }
        break;
    default:
        break;
    }
}

void CStartupTitleView::Animate(float seconds)
{
    StepState();
    CView::Animate(seconds);
}

CStartupTitleDialog::CStartupTitleDialog()
{
    m_helpTopic = kTitleHelpTopic;
}

// Does the timing for the view's current state; without a view there is nothing to time.
void CStartupTitleDialog::StepDialog()
{
    if (m_titleView == nullptr) {
        return;
    }
    switch (m_titleView->m_state) {
    case CStartupTitleView::kWaiting:
        m_tickCount %= 1000;
        // Each time the wrapped tick count is found at 0 adds one to the idle count, and
        // kIdleLimit of them cancel the dialog. EndCancel sets m_result, so the check cannot
        // cancel a second time.
        if (m_tickCount == 0 && m_result == 0) {
            if (++m_idleCount >= kIdleLimit) {
                EndCancel();
            }
        }
        break;
    case CStartupTitleView::kSliding:
        // The first step of the slide records the start time and the second only advances the
        // phase, so the target starts moving with the third. The elapsed time is an unsigned
        // difference and survives a wrap of the clock: start 0xFFFFFFF0 and now 0x10 give 32.
        if (m_slidePhase < 0) {
            m_slidePhase = 0;
            m_slideStart = host::TimeGetTime();
        } else if (m_slidePhase == 0) {
            m_slidePhase = 1;
        } else {
            ++m_slideFrames;
            CStartupTitleView& view = *m_titleView;
            if (view.m_slideDone < view.m_slideRange) {
                // The target follows the clock, so late frames still end the slide on time.
                const uint32_t elapsed = std::clamp(host::TimeGetTime() - m_slideStart, 1u, kSlideMs);
                // Proportional to the time passed: halfway through kSlideMs, a range of 990 gives
                // 495. Elapsed is capped at kSlideMs, so the target ends exactly on the range.
                view.m_slideTarget =
                    std::min(int32_t(elapsed * uint32_t(view.m_slideRange) / kSlideMs), view.m_slideRange);
            } else {
                view.m_slideTarget = view.m_slideRange;
            }
        }
        break;
    case CStartupTitleView::kFading:
        break;
    // Reached once the view has set kFinished.
    default:
        CStartupBaseDialog::EndOk();
        break;
    }
}

void CStartupTitleDialog::Animate(float seconds)
{
    StepDialog();
    CStartupBaseDialog::Animate(seconds);
}

// Passes the flag to the view alone; the base dialog's own visibility is set by Open.
void CStartupTitleDialog::SetVisible(int flag)
{
    if (m_titleView != nullptr) {
        m_titleView->SetVisible(flag);
    }
}

void CStartupTitleDialog::OnEvent(ViewEvent& event)
{
    // Deactivation is dropped here and does not reach the base dialog.
    if (event.code == kEventDeactivated) {
        return;
    }
    if (event.code == kEventRightClick && m_titleView != nullptr) {
        // The view starts its transition, then the dialog ends at once.
        m_titleView->OnEvent(event);
        EndCancel();
        return;
    }
    CStartupBaseDialog::OnEvent(event);
}

int CStartupTitleDialog::AttachSprites()
{
    AttachContent(m_titleView);
    return CStartupBaseDialog::AttachSprites();
}

int CStartupTitleDialog::DetachSprites()
{
    // The view must leave m_content before its memory is freed, or the content view would keep a
    // dangling child. The block goes back to m_setup.allocator, where Open got it.
    if (m_titleView != nullptr) {
        m_titleView->ReleaseSprite();
        if (m_content != nullptr && m_titleView->m_parent == m_content) {
            m_content->RemoveChild(m_titleView);
        }
        ovgl::IMemoryAllocator* allocator = m_setup.allocator;
        m_titleView->~CStartupTitleView();
        allocator->Free(m_titleView);
        m_titleView = nullptr;
    }
    DestroyButtons();
    return CStartupBaseDialog::DetachSprites();
}

void CStartupTitleDialog::Open()
{
    // These three sets stay loaded while the dialog is open; Close releases them in reverse order.
    LoadImageSet(83);
    LoadImageSet(46);
    LoadImageSet(88);
    m_platesShown = 0;
    CStartupBaseDialog::BuildFrame();
    CStartupBaseDialog::CreateParts();
    // An existing view is kept. A new one takes m_content as its parent, which is why this comes
    // after the frame and parts are built.
    if (m_titleView == nullptr && m_setup.allocator != nullptr) {
        void* block = m_setup.allocator->AllocAligned(sizeof(CStartupTitleView), alignof(CStartupTitleView),
                                                      &ovgl::kProgramRecord);
        if (block != nullptr) {
            m_titleView = new (block) CStartupTitleView();
            m_titleView->Create(m_setup.allocator, m_setup.idBase + 1, m_setup.priority + 1,
                                Rect{0, 0, ScreenWidth(), ScreenHeight()}, m_content);
        }
    }
    DrawStartupDialogTitle(this, startup_title::kConfirmation); // the plates stay hidden here
    CStartupBaseDialog::Open();
    CStartupBaseDialog::SetVisible(1);
    SetHelpButtonVisible(0);
    if (CQorvuDisplayManager* display = GetDisplayManager()) {
        display->SetViewTimer(this, kTimerId, 1);
    }
}

void CStartupTitleDialog::Close()
{
    // Without this check a second Close would release the image sets more often than Open loaded
    // them.
    if (!IsOpen()) {
        return;
    }
    if (CQorvuDisplayManager* display = GetDisplayManager()) {
        display->KillViewTimer(this, kTimerId);
    }
    CStartupBaseDialog::Close();
    ReleaseImageSet(88);
    ReleaseImageSet(46);
    ReleaseImageSet(83);
}

// Shared by the right click and the idle limit. The modal result is 0, while the nonzero m_result
// marks the dialog as ended for StepDialog.
void CStartupTitleDialog::EndCancel()
{
    PlaySoundById(kCancelSound);
    m_result = 1;
    SetModalResult(0);
}

int32_t CStartupTitleDialog::DoModal()
{
    return DoModalOver(nullptr);
}

int RunTitleScreen(ovgl::IMemoryAllocator* allocator)
{
    CStartupTitleDialog dialog;
    DialogSetup setup;
    setup.allocator = allocator;
    setup.priority = 16;
    setup.width = ScreenWidth();
    setup.height = ScreenHeight();
    setup.idBase = 0x10000;
    setup.dialogId = -1;
    dialog.Setup(setup);
    const int result = dialog.DoModal();
    // Destroys the view and its sprites while the dialog and its setup still exist; the result was
    // read before.
    dialog.DetachSprites();
    return result;
}
