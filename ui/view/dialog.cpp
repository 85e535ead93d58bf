/*
 * Builds, runs and takes down a modal dialog: dimmed screen, painted background, content view,
 * narration strip and up to four buttons. Setup fixes the rectangles, BuildFrame paints and
 * creates the views from them, and DoModal opens the window, runs the loop and returns the result
 * that EndOk or EndCancel stored. PaintBackground also works out the narration, button and help
 * rectangles, so it must run before anything is placed in them. The background surface is borrowed
 * from a shared pool, while views and sprites come from the setup's allocator. Close undoes the
 * dim, input root, narration sprites and background, DetachSprites deletes the content view, and
 * DestroyButtons deletes the buttons.
 */
#include "ui/view/dialog.h"

#include <iterator>
#include <new>

#include "blit/surface.h"
#include "ovgl/memory_allocator.h"
#include "ovgl/system.h"
#include "ui/draw/button_images.h"
#include "ui/draw/draw_utils.h"
#include "ui/draw/shared_surfaces.h"
#include "ui/image/image_set_cache.h"
#include "ui/sprite/image_sprite.h"
#include "ui/sprite/screen_effect.h"
#include "ui/sprite/sprite_screen.h"
#include "ui/ui_port.h"
#include "ui/view/display_manager.h"
#include "ui/view/modal_loop.h"
#include "ui/view/view_objects.h"
#include "ui/widget/balloon_info.h"
#include "ui/widget/image_button.h"

namespace {

constexpr int kDialogImageSet = 79;
constexpr int kNarrationImageSet = 83;
constexpr int kFrameImageSet = 44;
constexpr int kUpperBannerImage = 1003;
constexpr int kLowerBannerPlain = 1000, kLowerBannerTwoButtons = 1001, kLowerBannerThreeButtons = 1002;
constexpr int kNarrationImagePlain = 861, kNarrationImageThreeButtons = 969;
constexpr int kHelpPlateImage = 860;
// Nine consecutive pictures, 596 to 604, make up one frame.
constexpr int kFrameFirstImage = 596, kFrameLastImage = 604;
constexpr int kFrameWidth = 1184;
// Used only when the dialog's own allocator cannot hold the temporary frame surface.
constexpr int kScratchArena = 2;
constexpr int kHelpButtonGroup = 825;
constexpr uint32_t kDimDurationMs = 1000, kUndimDurationMs = 500;
constexpr int32_t kDimLevel = 178;
constexpr Size kNarrationImageSize{484, 40};
constexpr Size kNarrationTextSize{400, 20};

// Counterpart of NewViewObject: runs the destructor, then returns the memory to the allocator it
// came from, which plain delete would not do. The caller's pointer is cleared, so a second call
// does nothing; without an allocator the object is left as it is.
template <class T> void DeleteInto(ovgl::IMemoryAllocator* allocator, T*& object)
{
    if (object != nullptr && allocator != nullptr) {
        object->~T();
        allocator->Free(object);
        object = nullptr;
    }
}

// Begin and End must reach the same effect, so both fetch it here; null when there is no top
// screen.
CQorvuScreenEffect* TopDimEffect()
{
    CQorvuSpriteScreen* top = GetTopScreen();
    return top != nullptr ? &top->GetScreenEffect(0) : nullptr;
}

// The picture of image index drawn whole into rect of the surface.
void DrawImageAt(int image, CQorvuSurface* surface, const Rect& rect)
{
    Rect source{0, 0, 0, 0};
    CQorvuSurface* sheet = FindImageRect(image, &source);
    if (sheet != nullptr && surface != nullptr) {
        // Only the position of rect is used. The size comes from the picture itself, so nothing is
        // scaled, and the image set that holds the picture must be loaded beforehand.
        BlitRectAlpha(Rect{rect.x, rect.y, source.w, source.h}, source, surface, sheet, 255, BlitFilter::None,
                      BlitOp::BlendMaxAlpha);
    }
}

// Maps a kind to its button image group; a kind outside the table falls back to 828. The sound is
// written only for kinds 10 and 12, so the others keep what the caller put there. Kind 10 gives
// group 965 with the cancel sound.
int FirstButtonGroup(int kind, int32_t* sound)
{
    static constexpr int kGroups[] = {828, 913, 925, 929, 933, 937, 941, 945, 949, 908, 965, 970, 990};
    if (kind == 10 || kind == 12) {
        *sound = kCancelSound;
    }
    return kind >= 0 && kind < int(std::size(kGroups)) ? kGroups[kind] : 828;
}

// Unlike the first button, this one has its sound set for every kind: 8 gives group 978 and the
// confirm sound, 0 gives 843 and the cancel sound.
int SecondButtonGroup(int kind, int32_t* sound)
{
    static constexpr int kGroups[] = {843, 953, 917, 921, 905, 974, 974, 986, 978};
    *sound = kind == 8 ? kConfirmSound : kCancelSound;
    return kind >= 0 && kind < int(std::size(kGroups)) ? kGroups[kind] : 843;
}

int ThirdButtonGroup(int kind)
{
    return kind == 0 ? 925 : kind == 2 ? 982 : 828;
}

} // namespace

void InitDialogSetup(DialogSetup* setup)
{
    if (setup != nullptr) {
        *setup = DialogSetup();
    }
}

// Places a 360 x 88 banner centred on the screen's width and overlapping or clearing the dialog's
// top edge according to kind. On a 1280 x 800 screen with the dialog at y 200, kind 0 gives x 460
// and y 200 - 102 + 5 = 103. A result above the screen is held at 0, as with y 150 and kind 2: 150
// - 102 - 66 = -18.
Rect GetBannerRectAbove(const Rect& dialogRect, int kind)
{
    int y = dialogRect.y - (ScreenHeight() >= 720 ? 102 : 90);
    y += kind == 0 ? 5 : kind == 1 ? -16 : kind == 2 ? -66 : 0;
    return Rect{(ScreenWidth() - 360) / 2, y < 0 ? 0 : y, 360, 88};
}

// With the dialog at y 200 and 400 high, a screen at least 720 high gives y 614, or 608 for kind
// 2; a lower screen gives 602 or 596. There is no clamp at the bottom.
Rect GetBannerRectBelow(const Rect& dialogRect, int kind)
{
    int y = dialogRect.y + dialogRect.h + (ScreenHeight() >= 720 ? 14 : 2);
    if (kind == 2) {
        y -= 6;
    }
    return Rect{(ScreenWidth() - 360) / 2, y, 360, 88};
}

CQorvuDialog::CQorvuDialog() = default;

void CQorvuDialog::Setup(const DialogSetup& setup)
{
    m_setup = setup;
    m_areaRect = ComputeDialogArea();
    // Centred in the area and measured from the area's own corner, not the screen's. An 800 x 400
    // dialog in a 1280 x 720 area gets {240, 160, 800, 400}.
    m_dialogRect = Rect{(m_areaRect.w - setup.width) / 2, (m_areaRect.h - setup.height) / 2, setup.width, setup.height};
}

int32_t CQorvuDialog::DoModal()
{
    Open();
    RunModalLoop(1);
    Close();
    // Read after Close, so Close and what it calls must leave m_dialogResult alone.
    return m_dialogResult;
}

void CQorvuDialog::EndOk()
{
    m_dialogResult = 1;
    SetModalResult(0);
}

void CQorvuDialog::EndCancel()
{
    m_dialogResult = 0;
    EndModalLoop();
}

void CQorvuDialog::UpdateContents() {}

void CQorvuDialog::OnButton3() {}

void CQorvuDialog::Help()
{
    GetUiPort().OpenHelpDialog(m_helpTopic, this, m_backgroundKind, m_setup.allocator);
}

void CQorvuDialog::ShowNarration(const char* text)
{
    // Null and empty text both hide the strip. The old text is not erased then; the next non-empty
    // call draws over the sprite before it matters again.
    const bool show = text != nullptr && text[0] != '\0';
    if (m_narrationImage != nullptr) {
        m_narrationImage->SetVisible(show ? 1 : 0);
    }
    if (m_narrationText != nullptr) {
        m_narrationText->SetVisible(show ? 1 : 0);
        if (show) {
            DrawSpriteTextStyled(SpriteTextSpec(), m_narrationText, text);
        }
    }
}

void CQorvuDialog::BuildFrame()
{
    // The dim lies one priority below the dialog, so it darkens what is behind and not the dialog
    // itself. m_dimmed records that this dialog began it, which Close checks.
    if ((m_dialogOptions & kNoDim) == 0) {
        if (CQorvuScreenEffect* dim = TopDimEffect()) {
            // Nested dialogs only count the effect up.
            dim->Begin(kDimDurationMs, m_setup.priority - 1, kDimLevel, 0);
            m_dimmed = 1;
        }
    }
    // Stays loaded while the dialog is open; Close releases it.
    LoadImageSet(kDialogImageSet);
    // Must come before the sprites below: it borrows the surface that the dialog's sprite shows
    // and sets m_narrationRect.
    PaintBackground();
    m_allocator = m_setup.allocator;
    m_id = m_setup.viewId;
    m_priority = m_setup.priority;
    SetParent(nullptr);
    Place(m_areaRect);
    CreateSprite(Rect{0, 0, m_areaRect.w, m_areaRect.h});
    if (m_sprite != nullptr && m_backgroundSurface != nullptr) {
        // The sprite only points at the pooled surface, so ReleaseBackground has to clear this
        // again.
        m_sprite->m_desc.source = m_backgroundSurface;
        SetSpriteSourceRect(Rect{0, 0, m_backgroundSurface->Width(), m_backgroundSurface->Height()});
    }

    m_contentView = NewViewObject<CQorvuDialogView>(m_setup.allocator);
    if (m_contentView != nullptr) {
        m_contentView->m_priority = m_setup.priority;
        m_contentView->m_allocator = m_setup.allocator;
        m_contentView->m_id = m_setup.idBase;
        m_contentView->SetParent(this); // added to the child list by the derived dialog
        m_contentView->Place(m_dialogRect);
        m_contentView->SetVisible(1);
        m_contentView->m_flags |= ViewFlags::kPassEvents;
    }

    // Needed only until the strip's picture is copied into the sprite's own surface, so it is
    // released at the end of this block.
    LoadImageSet(kNarrationImageSet);
    const int picture = (m_dialogOptions & kThirdButton) != 0 ? kNarrationImageThreeButtons : kNarrationImagePlain;
    Rect source{0, 0, 0, 0};
    CQorvuSurface* sheet = FindImageRect(picture, &source);
    m_narrationImage = NewViewObject<CImageSprite>(m_setup.allocator);
    if (m_narrationImage != nullptr &&
        m_narrationImage->Create(m_setup.allocator, FieldPoint{m_narrationRect.x, m_narrationRect.y},
                                 m_setup.priority + 1, kNarrationImageSize, this, 0) != 0) {
        m_narrationImage->m_desc.op = int32_t(BlitOp::Blend);
        if (sheet != nullptr) {
            BlitRectAlpha(Rect{0, 0, source.w, source.h}, source, m_narrationImage->GetOwnSurface(), sheet, 255,
                          BlitFilter::None, BlitOp::BlendMaxAlpha);
        }
        m_narrationImage->SetVisible(0);
    }
    // The 400 x 20 text is centred in the 484 x 40 strip: (484 - 400) / 2 = 42 across and (40 -
    // 20) / 2 = 10 down. Both sprites start hidden until ShowNarration has something to say.
    m_narrationText = NewViewObject<CFontSprite>(m_setup.allocator);
    if (m_narrationText != nullptr &&
        m_narrationText->Create(m_setup.allocator, FieldPoint{m_narrationRect.x + 42, m_narrationRect.y + 10},
                                m_setup.priority + 1, kNarrationTextSize, this) != 0) {
        DrawSpriteText(SpriteTextSpec(), m_narrationText);
        m_narrationText->SetVisible(0);
    }
    ReleaseImageSet(kNarrationImageSet);

    SetVisible(1);
    if (CQorvuDisplayManager* display = GetDisplayManager()) {
        // Close puts this root back, so nested dialogs must close in reverse order. A second
        // BuildFrame before Close would save the dialog as its own predecessor.
        m_previousInputRoot = display->GetInputRoot();
        display->SetInputRoot(this);
    }
    m_flags |= ViewFlags::kCatchesInput;
}

void CQorvuDialog::PaintBackground()
{
    // Without an allocator nothing is painted and none of the rectangles below is set.
    if (m_setup.allocator == nullptr) {
        return;
    }
    int slot = -1;
    m_backgroundSurface = AcquireSharedSurface(&slot, GetSharedSurfacePool(), m_setup.backgroundPreference);
    m_backgroundSlot = slot;
    CQorvuSurface* surface = m_backgroundSurface; // all three lent: the dialog shows no background

    const int resource = m_backgroundKind == 1 ? 301 : m_backgroundKind == 2 ? 302 : 300;
    const Size picture = m_backgroundKind == 2 ? Size{1920, 1440} : Size{1920, 968};
    if (surface != nullptr) {
        // The pooled surface may still hold another dialog's picture, so it is wiped to
        // transparent first; kind 4 then gets no picture at all.
        surface->FillRect(Rect{0, 0, surface->Width(), surface->Height()}, 0, 0);
        if (m_backgroundKind != 4) {
            CQorvuSurface* holder = surface;
            // Cuts the middle of the picture to the area's size. For a 1280 x 720 area, the 1920 x
            // 968 picture is read from x 320 and y 124.
            LoadRawPictureResource(
                resource, &holder, m_setup.allocator, picture,
                Rect{(picture.w - m_areaRect.w) / 2, (picture.h - m_areaRect.h) / 2, m_areaRect.w, m_areaRect.h},
                Rect{0, 0, m_areaRect.w, m_areaRect.h});
        }
    }

    LoadImageSet(kNarrationImageSet);
    Rect upper = GetBannerRectAbove(m_dialogRect, 0);
    // The start-up screens supply their own banner place. Subtracting the area's top turns it into
    // a row of the background surface, whose row 0 is the top of the area.
    if (m_backgroundKind == 3) {
        upper = GetUiPort().GetStartupBannerRect(0, m_dialogRect);
        upper.y -= m_areaRect.y;
    }
    // Kind 5 shows no banners, yet their positions are still worked out because the title, strip
    // and buttons are placed from them.
    if (m_backgroundKind != 5) {
        DrawImageAt(kUpperBannerImage, surface, upper);
    }
    m_upperBannerY = upper.y;

    int lowerImage = kLowerBannerPlain;
    // The third button decides first; the two-button picture needs both other bits set, and a
    // single button or none uses the plain one.
    if ((m_dialogOptions & kThirdButton) != 0) {
        lowerImage = kLowerBannerThreeButtons;
    } else if ((m_dialogOptions & (kFirstButton | kSecondButton)) == (kFirstButton | kSecondButton)) {
        lowerImage = kLowerBannerTwoButtons;
    }
    Rect lower = GetBannerRectBelow(m_dialogRect, 0);
    if (m_backgroundKind == 3) {
        lower = GetUiPort().GetStartupBannerRect(1, m_dialogRect);
        lower.y -= m_areaRect.y;
    }
    if (m_backgroundKind != 5) {
        DrawImageAt(lowerImage, surface, lower);
    }
    const int bx = lower.x, by = lower.y;

    m_narrationRect = Rect{bx + 242, by + 15, 484, 40};
    const bool first = (m_dialogOptions & kFirstButton) != 0;
    const bool second = (m_dialogOptions & kSecondButton) != 0;
    const bool third = (m_dialogOptions & kThirdButton) != 0;
    // Buttons are 76 wide and 70 apart, grouped about the middle of the 360-wide banner. One alone
    // stands at 142, since 142 + 38 = 180; first and second stand at 107 and 177; all three stand
    // at 72, 142 and 212, in the order third, first, second.
    m_buttonRects[kButtonThird] = Rect{bx + 72, by + 7, 76, 56};
    m_buttonRects[kButtonFirst] = Rect{second && !third ? bx + 107 : bx + 142, by + 7, 76, 56};
    m_buttonRects[kButtonSecond] = Rect{third ? bx + 212 : first ? bx + 177 : bx + 142, by + 7, 76, 56};

    LoadImageSet(kFrameImageSet);
    // The frame is put together on its own surface at full width, then blended onto the background
    // in one piece, cropped if the area is narrower.
    CQorvuSurface* frame = NewSurface(m_setup.allocator);
    bool framed = frame != nullptr && frame->Create(kFrameWidth, m_dialogRect.h, m_setup.allocator);
    if (frame != nullptr && !framed) {
        // A tall dialog's frame may not fit in the dialog's allocator; it lives only until it is
        // copied below, so the short-lived working arena serves, for the surface and its pixels
        // both: a surface is given back whole to the one allocator it records.
        DeleteSurface(frame);
        ovgl::IMemoryAllocator* work = ovgl::GetMemoryArena(kScratchArena);
        frame = NewSurface(work);
        framed = frame != nullptr && frame->Create(kFrameWidth, m_dialogRect.h, work);
    }
    if (framed) {
        CQorvuSurface* holder = frame;
        DrawImageFrame(kFrameFirstImage, kFrameLastImage, &holder, Rect{0, 0, kFrameWidth, m_dialogRect.h}, 1,
                       m_setup.allocator, BlitOp::Copy);
    }
    ReleaseImageSet(kFrameImageSet);
    // A narrow area loses the same amount from both sides of the frame: for a width of 1024,
    // reading starts at (1184 - 1024) / 2 = 80.
    const bool narrow = m_areaRect.w < kFrameWidth;
    int frameRight;
    if (narrow) {
        BlitRectAlpha(Rect{m_areaRect.x, m_dialogRect.y, m_areaRect.w, m_dialogRect.h},
                      Rect{(kFrameWidth - m_areaRect.w) / 2, 0, m_areaRect.w, m_dialogRect.h}, surface, frame, 255,
                      BlitFilter::None, BlitOp::BlendMaxAlpha);
        frameRight = m_areaRect.x + m_areaRect.w;
    } else {
        // For an area 1280 wide the frame starts at 48 and ends at 1232, which puts the help plate
        // below at 1232 - 176 = 1056.
        const int fx = (m_areaRect.w - kFrameWidth) / 2;
        BlitRectAlpha(Rect{fx, m_dialogRect.y, kFrameWidth, m_dialogRect.h}, Rect{0, 0, kFrameWidth, m_dialogRect.h},
                      surface, frame, 255, BlitFilter::None, BlitOp::BlendMaxAlpha);
        frameRight = fx + kFrameWidth;
    }
    DeleteSurface(frame);

    // A topic of -1 means no help: no plate is drawn here, and CreateButtons makes no help button.
    if (m_helpTopic != -1) {
        if (m_backgroundKind == 3) {
            const Rect layout = GetUiPort().PickStartupLayoutRect();
            const int y = 15 - m_areaRect.y;
            m_helpRect = Rect{ScreenWidth() - layout.w, y > 0 ? y : 0, layout.w, layout.h};
        } else {
            m_helpRect = Rect{frameRight - 176 + (narrow ? 40 : 0), m_dialogRect.y - 52, 80, 60};
        }
        DrawImageAt(kHelpPlateImage, surface, m_helpRect);
    }
    ReleaseImageSet(kNarrationImageSet);
    DrawTitle(m_setup.dialogId, m_upperBannerY + 17);
}

void CQorvuDialog::DrawTitle(int32_t dialogId, int32_t y)
{
    // An id of -1 means the dialog has no title. Kind 5 has no upper banner to carry one.
    if (dialogId == -1 || m_backgroundKind == 5) {
        return;
    }
    DrawDialogTitleImage(dialogId, m_backgroundSurface, m_setup.allocator, (ScreenWidth() - 232) / 2, y);
}

// Needs the rectangles from PaintBackground. The new buttons get this dialog as parent but join
// its child list only in AttachSprites. Call DestroyButtons before calling this again, because the
// old pointers are overwritten.
void CQorvuDialog::CreateButtons()
{
    // The flag keeps loads and releases paired: one hold for all the buttons, however many are
    // made.
    if (m_buttonSetHeld == 0) {
        LoadImageSet(kNarrationImageSet); // released by DestroyButtons
        m_buttonSetHeld = 1;
    }
    struct Made {
        uint32_t option;
        int index;
    };
    for (const Made& m :
         {Made{kFirstButton, kButtonFirst}, Made{kSecondButton, kButtonSecond}, Made{kThirdButton, kButtonThird}}) {
        if ((m_dialogOptions & m.option) == 0) {
            continue;
        }
        CQorvuNarButton* button = NewViewObject<CQorvuNarButton>(m_setup.allocator);
        m_buttons[m.index] = button;
        if (button == nullptr) {
            continue;
        }
        // The id is the base plus 0x10000 plus the button's index, and OnEvent finds the clicked
        // button by it; the help button uses 0x10003.
        PlaceView(button, m_setup.allocator, m_setup.idBase + 0x10000 + m.index, m_setup.priority, this,
                  m_buttonRects[m.index]);
        button->m_flags |= ViewFlags::kAlphaHitTest;
        // Starts from the button's own sound, because the first button's kinds may leave it
        // unchanged and the third's always do.
        int32_t sound = button->m_pressSound;
        int group;
        if (m.index == kButtonFirst) {
            group = FirstButtonGroup(m_button1Kind, &sound);
        } else if (m.index == kButtonSecond) {
            group = SecondButtonGroup(m_button2Kind, &sound);
        } else {
            group = ThirdButtonGroup(m_button3Kind);
        }
        button->m_pressSound = sound;
        ApplyButtonImageSet(group, button);
    }
    if (m_helpTopic != -1) {
        CQorvuNarButton* help = NewViewObject<CQorvuNarButton>(m_setup.allocator);
        m_buttons[kButtonHelp] = help;
        if (help != nullptr) {
            PlaceView(help, m_setup.allocator, m_setup.idBase + 0x10003, m_setup.priority, this,
                      Rect{m_helpRect.x + 12, m_helpRect.y + 4, 48, 48});
            help->m_flags |= ViewFlags::kAlphaHitTest;
            ApplyButtonImageSet(kHelpButtonGroup, help);
        }
    }
}

void CQorvuDialog::DestroyButtons()
{
    for (CQorvuNarButton*& button : m_buttons) {
        if (button == nullptr || m_setup.allocator == nullptr) {
            continue;
        }
        // Unlinked before it is destroyed, so the child list never holds a dead button.
        if (button->m_parent == this) {
            RemoveChild(button);
        }
        DeleteInto(m_setup.allocator, button);
    }
    // The images go only after the buttons that use them.
    if (m_buttonSetHeld != 0) {
        ReleaseImageSet(kNarrationImageSet);
        m_buttonSetHeld = 0;
    }
}

void CQorvuDialog::OnEvent(ViewEvent& event)
{
    if (event.code == kEventClick) {
        for (int i = 0; i < kButtonCount; ++i) {
            CQorvuNarButton* button = m_buttons[i];
            // A disabled button does not match, so its id ends nothing. At most one button handles
            // a click.
            if (button == nullptr || (button->m_flags & ViewFlags::kEnabled) == 0 || button->m_id != event.id) {
                continue;
            }
            switch (i) {
            case kButtonFirst:
                EndOk();
                break;
            case kButtonSecond:
                EndCancel();
                break;
            case kButtonThird:
                OnButton3();
                break;
            default:
                Help();
                break;
            }
            return;
        }
        return;
    }
    if (event.code == kEventRightClick) {
        // A right click stands in for the second button, so a dialog without one, or with it
        // disabled, cannot be left this way.
        CQorvuNarButton* cancel = m_buttons[kButtonSecond];
        if (cancel != nullptr && (cancel->m_flags & ViewFlags::kEnabled) != 0) {
            GetUiPort().PlaySoundById(kCancelSound);
            // With a pick depth of 2 or more the dialog ends with result 1, otherwise with 0. The
            // caller of DoModal therefore sees 1 from a right click too.
            if (GetUiPort().GetPickDepth() > 1) {
                EndOk();
            } else {
                EndCancel();
            }
        }
    }
}

void CQorvuDialog::Open()
{
    // Close removes this id again, so the two calls must stay paired.
    GetUiPort().PushDialogId(m_setup.dialogId);
    HideBalloonTooltip();
    CWindow::Open();
}

void CQorvuDialog::Close()
{
    // A second Close stops here; otherwise it would release the image set and restore the input
    // root twice.
    if (!IsOpen()) {
        return;
    }
    GetUiPort().RemoveDialogId(m_setup.dialogId);
    if (m_dimmed != 0) {
        // Only a dim this dialog began: ending another's would lift an outer dialog's dim.
        if (CQorvuScreenEffect* dim = TopDimEffect()) {
            dim->End(kUndimDurationMs, 0);
        }
        m_dimmed = 0;
    }
    CQorvuDisplayManager* display = GetDisplayManager();
    if (display != nullptr) {
        // Input goes back to the earlier root before the dialog's parts are taken apart.
        display->SetInputRoot(m_previousInputRoot);
    }
    DeleteInto(m_setup.allocator, m_narrationImage);
    if (m_narrationText != nullptr && m_setup.allocator != nullptr) {
        // The text sprite is released before its destructor and Free; the image sprite needs only
        // DeleteInto.
        m_narrationText->Release();
        DeleteInto(m_setup.allocator, m_narrationText);
    }
    if (display != nullptr) {
        display->CloseWindow(this);
    }
    // Both narration pointers are null by now, so SetVisible passes over them and hides just the
    // view and the tooltip.
    SetVisible(0);
    SetInputEnabled(0);
    m_flags &= ~ViewFlags::kWindowOpen;
    ReleaseBackground();
    ReleaseImageSet(kDialogImageSet);
    HideBalloonTooltip();
}

void CQorvuDialog::ReleaseBackground()
{
    int slot = m_backgroundSlot;
    // Takes the slot by address, so the value it leaves there is stored back in the member.
    ReleaseSharedSurface(GetSharedSurfacePool(), &slot);
    m_backgroundSlot = slot;
    m_backgroundSurface = nullptr;
    if (m_sprite != nullptr) {
        m_sprite->m_desc.source = nullptr; // the pool may lend the surface to the next dialog
    }
}

void CQorvuDialog::SetVisible(int flag)
{
    for (CQorvuSprite* sprite :
         {static_cast<CQorvuSprite*>(m_narrationImage), static_cast<CQorvuSprite*>(m_narrationText)}) {
        if (sprite != nullptr) {
            sprite->HideTemporarily(flag != 0 ? 1 : 0);
        }
    }
    if (flag == 0) {
        HideBalloonTooltip();
    }
    CView::SetVisible(flag);
}

// Links the buttons and narration sprites, then lets CView attach the rest. One failure does not
// stop the others; it only makes the result 0.
int CQorvuDialog::AttachSprites()
{
    for (CQorvuNarButton* button : m_buttons) {
        if (button == nullptr) {
            continue;
        }
        if (button->m_parent == this) {
            RemoveChild(button); // a second attach must not link it twice
        }
        AddChild(button);
    }
    int ok = 1;
    for (CQorvuSprite* sprite :
         {static_cast<CQorvuSprite*>(m_narrationImage), static_cast<CQorvuSprite*>(m_narrationText)}) {
        // A sprite that already has a manager is on a screen, so attaching again does not add it
        // twice.
        if (sprite != nullptr && sprite->GetManager() == nullptr && AddSpriteToTopScreen(sprite) == 0) {
            ok = 0;
        }
    }
    // The base call stands first in the condition, so it runs even when a narration sprite failed.
    return CView::AttachSprites() != 0 && ok != 0 ? 1 : 0;
}

// Does more than detach: the content view is unlinked and deleted, and only BuildFrame makes a new
// one. Pointers to it kept elsewhere are dead after this.
int CQorvuDialog::DetachSprites()
{
    if (m_contentView != nullptr && m_setup.allocator != nullptr) {
        if (m_contentView->m_parent == this) {
            RemoveChild(m_contentView);
        }
        DeleteInto(m_setup.allocator, m_contentView);
    }
    return CView::DetachSprites();
}

CQorvuDialogView& GetGlobalDialogView()
{
    // Never destroyed: its destructor would call into a display manager already gone at exit.
    alignas(CQorvuDialogView) static unsigned char storage[sizeof(CQorvuDialogView)];
    // Built on the first call and shared by all callers; the static pointer keeps later calls from
    // constructing it again.
    static CQorvuDialogView* view = new (storage) CQorvuDialogView();
    return *view;
}

void AllowPenFlicks(int allowed)
{
    CQorvuDisplayManager* display = GetDisplayManager();
    if (display == nullptr) {
        return;
    }
    if (allowed != 0) {
        display->InputFlags() |= InputFlagBits::kFlicksAllowed;
    } else {
        display->InputFlags() &= ~InputFlagBits::kFlicksAllowed;
    }
    // Runs after the flag has changed, so that the new setting is the one in force when it is
    // applied. Without a display manager the request is dropped, not remembered.
    display->ApplyPenServiceProperty();
}
