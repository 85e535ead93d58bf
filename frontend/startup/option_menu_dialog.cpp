/*
 * Shows the start-up option menu as a row of cards and runs the page behind the chosen one.
 * RunOptionMenu builds a modal dialog, whose view owns the card buttons, the sockets under them
 * and the background strip. A click on a card starts a fade-out, and the dialog ends only once
 * that fade has stopped, leaving the choice in m_chosenEntry for RunOptionMenu to read. The pages
 * are called through a shared table of function pointers, which must be filled before use. After a
 * page returns, a new dialog is built, until the player backs out.
 */
#include "frontend/startup/option_menu_dialog.h"

#include <algorithm>

#include "blit/surface.h"
#include "frontend/editor/achievements_lists.h"
#include "frontend/startup/screen_resolution.h"
#include "frontend/startup/startup_layout.h"
#include "frontend/startup/startup_titles.h"
#include "frontend/startup/tie_in_pages.h"
#include "ovgl/memory_allocator.h"
#include "platform/err_log_file.h"
#include "platform/resources/frame_picture.h"
#include "ui/draw/button_images.h"
#include "ui/draw/draw_utils.h"
#include "ui/image/image_set_cache.h"
#include "ui/sprite/image_sprite.h"
#include "ui/sprite/sprite_manager.h"
#include "ui/view/view_objects.h"
#include "ui/widget/dialog_controls.h"
#include "ui/widget/image_button.h"

namespace {

// The view and the dialog load their sets separately, and each releases its own in reverse order
// of loading; 83 and 88 are in both lists.
constexpr int kViewImageSets[2] = {83, 88};
constexpr int kPageImageSets[3] = {83, 46, 88};
constexpr int kHelpTopic = 297;
constexpr int kBottomBandPicture = 328;
constexpr int kCentrePicture = 345;
constexpr int kSocketImage = 1278;
// Offsets added to the view's own priority. Their order, strip below sockets below buttons, must
// be kept when changing them.
constexpr uint32_t kButtonPriority = 0x10110, kSocketsPriority = 288, kStripPriority = 48;
constexpr int kResultBack = 0;
constexpr int kSettingsNewScreenMode = 5;

// The card strip of the start-up pages: card 0 and the pitch by size class (small, medium, large).
constexpr Rect kCardZero[3] = {{174, 513, 164, 116}, {305, 674, 164, 116}, {465, 826, 164, 116}};
constexpr int kCardPitch[3] = {130, 140, 140};

// Shared by every run of the menu; RunOptionMenu fills it on first use if runSettings is still
// null.
OptionMenuPages s_pages;

} // namespace

// Gives a card's place in screen coordinates: the start-up area's origin, plus card 0, plus the
// pitch times the slot. In the small class, slot 2 lies 174 + 2 * 130 = 434 from the area's left
// edge. As a card is 164 wide, neighbours there overlap by 34.
Rect CStartupOptionView::GetCardRect(int slot)
{
    const int k = GetStartupSizeClass();
    const Rect area = CalcStartupScreenArea(ScreenWidth(), ScreenHeight());
    return Rect{area.x + kCardZero[k].x + kCardPitch[k] * slot, area.y + kCardZero[k].y, kCardZero[k].w,
                kCardZero[k].h};
}

CStartupOptionView::~CStartupOptionView()
{
    CStartupOptionView::ReleaseSprite();
}

void CStartupOptionView::Create(ovgl::IMemoryAllocator* allocator, int32_t id, uint32_t priority, const Rect& rect,
                                CView* parent)
{
    for (int set : kViewImageSets) {
        LoadImageSet(set);
    }
    // The allocator kept here builds the buttons and sprites below and frees them later, so it
    // must be set before any of them is made.
    m_viewAllocator = PlaceStartupView(this, allocator, id, priority, rect, parent);
    CreateEntryButtons();

    const Rect area = CalcStartupScreenArea(ScreenWidth(), ScreenHeight());
    m_sockets = MakeStartupSprite(m_viewAllocator, area, priority + kSocketsPriority, this);
    if (m_sockets != nullptr) {
        PaintStartupPicture(m_sockets->GetOwnSurface(), m_viewAllocator, kBottomBandPicture, kLayoutBottomBand);
        Rect source{0, 0, 0, 0};
        CQorvuSurface* sheet = FindImageRect(kSocketImage, &source);
        for (int slot = 0; slot < kOptionEntryCount && sheet != nullptr; ++slot) {
            // The sockets sprite covers only the start-up area, so the area's origin is taken off
            // again. With the area at x = 100 in the small class, slot 1 is at 404 on the screen
            // and 304 in the sprite.
            const Rect card = GetCardRect(slot);
            BlitRectAlpha(Rect{card.x - area.x, card.y - area.y, card.w, card.h}, source, m_sockets->GetOwnSurface(),
                          sheet, 255, BlitFilter::Bilinear, BlitOp::Blend);
        }
    }
    m_strip = MakeStartupSprite(m_viewAllocator, area, priority + kStripPriority, this);
    if (m_strip != nullptr) {
        PaintStartupPicture(m_strip->GetOwnSurface(), m_viewAllocator, kCentrePicture, kLayoutCentrePanel);
        PaintStartupDecorations(m_strip->GetOwnSurface(), m_viewAllocator);
    }
    m_fade.Init(kFadeInMs, 255, 0);
    // Must be cleared before ApplyFade(0): the strip then keeps its opacity while buttons and
    // sockets start out transparent and fade in over it.
    m_fadingOut = 0;
    ApplyFade(0);
    m_fade.Start();
}

void CStartupOptionView::CreateEntryButtons()
{
    for (int n = 0; n < kOptionEntryCount; ++n) {
        // Slots already filled are left alone, so a repeated call makes only the missing buttons.
        if (m_entryButton[n] != nullptr) {
            continue;
        }
        CQorvuNarButton* button = NewViewObject<CQorvuNarButton>(m_viewAllocator);
        if (button == nullptr) {
            continue;
        }
        // The dialog creates this view with the id idBase + 1, hence the - 1 here. Entry 2 thus
        // gets idBase + kOptionFirstEntryId + 2, the very sum the dialog's OnEvent compares with.
        PlaceView(button, m_viewAllocator, m_id + kOptionFirstEntryId - 1 + kOptionEntries[n].index,
                  m_priority + kButtonPriority, this, GetCardRect(n));
        // Cards overlap at their clear edges: only their opaque pixels take the mouse.
        button->m_flags |= ViewFlags::kAlphaHitTest;
        ApplyButtonImageSet(kOptionEntries[n].imageGroup, button);
        m_entryButton[n] = button;
    }
}

void CStartupOptionView::DestroyEntryButtons()
{
    for (CQorvuNarButton*& button : m_entryButton) {
        FreeChild(this, button, m_viewAllocator);
    }
}

void CStartupOptionView::ApplyFade(int alpha)
{
    // Clamped before the narrowing cast, as 256 would otherwise wrap to 0 and make the cards
    // vanish.
    const uint8_t a = uint8_t(std::clamp(alpha, 0, 255));
    for (CQorvuNarButton* button : m_entryButton) {
        if (button != nullptr) {
            button->SetAlpha(a);
        }
    }
    if (m_sockets != nullptr) {
        m_sockets->SetAlpha(a);
    }
    if (m_fadingOut != 0 && m_strip != nullptr) {
        m_strip->SetAlpha(a);
    }
}

void CStartupOptionView::StartOptionFadeOut()
{
    m_fade.Init(kFadeOutMs, 0, 255);
    // Lets ApplyFade include the strip, so on the way out the background fades together with the
    // cards.
    m_fadingOut = 1;
    m_fade.Start();
}

void CStartupOptionView::Animate(float seconds)
{
    if (m_fade.Update() != 0) {
        ApplyFade(m_fade.m_current);
    }
    CView::Animate(seconds);
}

void CStartupOptionView::SetVisible(int flag)
{
    for (CQorvuNarButton* button : m_entryButton) {
        if (button != nullptr) {
            // Drops the mouse state, so a card hidden while hovered or pressed does not come back
            // highlighted.
            button->m_flags &= ~(ViewFlags::kHovered | ViewFlags::kPressed);
            button->SetVisible(flag);
        }
    }
    for (CImageSprite* sprite : {m_strip, m_sockets}) {
        if (sprite != nullptr) {
            sprite->SetVisible(flag);
        }
    }
    CView::SetVisible(flag);
}

int CStartupOptionView::AttachSprites()
{
    for (CQorvuNarButton* button : m_entryButton) {
        if (button != nullptr) {
            // PlaceView was already given this view as parent, so a linked button is taken out
            // first and never added twice.
            if (button->m_parent == this) {
                RemoveChild(button);
            }
            AddChild(button);
        }
    }
    for (CImageSprite* sprite : {m_strip, m_sockets}) {
        if (sprite != nullptr && sprite->GetManager() == nullptr) {
            AddSpriteToTopScreen(sprite);
        }
    }
    return CView::AttachSprites();
}

void CStartupOptionView::ReleaseSprite()
{
    // A null allocator means never created or already released. This makes the destructor's call
    // harmless after an earlier release and keeps the image sets from being released twice.
    if (m_viewAllocator == nullptr) {
        return;
    }
    DestroyEntryButtons();
    FreeStartupSprite(m_viewAllocator, m_strip);
    FreeStartupSprite(m_viewAllocator, m_sockets);
    for (int n = 1; n >= 0; --n) {
        ReleaseImageSet(kViewImageSets[n]);
    }
    m_viewAllocator = nullptr;
    CView::ReleaseSprite();
}

// ---- The dialog ----------------------------------------------------------------------------------

CStartupOptionDialog::CStartupOptionDialog()
{
    m_helpTopic = kHelpTopic;
    m_startupFlags |= kBandSprite; // hidden at once when a card is chosen, while the cards fade out
}

void CStartupOptionDialog::Open()
{
    for (int set : kPageImageSets) {
        LoadImageSet(set);
    }
    m_chosenEntry = -1;
    CStartupBaseDialog::BuildFrame();
    CStartupBaseDialog::CreateParts();
    m_optionView = MakeView<CStartupOptionView>(m_setup.allocator);
    if (m_optionView != nullptr && m_content != nullptr) {
        m_optionView->Create(m_setup.allocator, m_setup.idBase + 1, m_setup.priority + 1,
                             Rect{0, 0, ScreenWidth(), ScreenHeight()}, m_content);
        // The view is made with m_content as parent, but the link is cleared here; AttachSprites
        // hands the view to AttachContent later.
        m_optionView->m_parent = nullptr;
    }
    DrawStartupDialogTitle(this, startup_title::kOptionMenu);
    CStartupBaseDialog::Open();
}

void CStartupOptionDialog::Close()
{
    // Read before the base class closes, so that the image sets are released only when this call
    // closes an open dialog.
    const bool open = IsOpen();
    CStartupBaseDialog::Close();
    if (open) {
        for (int n = 2; n >= 0; --n) {
            ReleaseImageSet(kPageImageSets[n]);
        }
    }
}

void CStartupOptionDialog::SetVisible(int flag)
{
    if (m_optionView != nullptr) {
        m_optionView->SetVisible(flag);
    }
    CStartupBaseDialog::SetVisible(flag);
}

void CStartupOptionDialog::OnEvent(ViewEvent& event)
{
    if (event.code == kEventDeactivated) {
        return;
    }
    // Only the first click counts, and only after the fade-in has finished; later clicks cannot
    // change the choice or restart the fade.
    if (event.code == kEventClick && m_optionView != nullptr && m_chosenEntry == -1 &&
        m_optionView->IsOptionFadeRunning() == 0) {
        for (const OptionMenuEntry& entry : kOptionEntries) {
            if (event.id == m_setup.idBase + kOptionFirstEntryId + entry.index) {
                m_optionView->StartOptionFadeOut();
                if (m_bandSprite != nullptr) {
                    m_bandSprite->SetVisible(0);
                }
                m_chosenEntry = entry.index;
                break;
            }
        }
    }
    CStartupBaseDialog::OnEvent(event);
}

void CStartupOptionDialog::Animate(float seconds)
{
    // The chosen entry is set together with the fade-out, so a stopped fade here means the cards
    // have gone, not that the fade-in has just ended.
    if (m_chosenEntry != -1 && m_optionView != nullptr && m_optionView->IsOptionFadeRunning() == 0) {
        CStartupBaseDialog::EndOk();
    }
    CStartupBaseDialog::Animate(seconds);
}

int CStartupOptionDialog::AttachSprites()
{
    AttachContent(m_optionView);
    return CStartupBaseDialog::AttachSprites();
}

int CStartupOptionDialog::DetachSprites()
{
    if (m_optionView != nullptr) {
        FreeChild(m_content, m_optionView, m_setup.allocator);
        m_optionView = nullptr;
    }
    DestroyButtons();
    return CStartupBaseDialog::DetachSprites();
}

OptionMenuPages& GetOptionMenuPages()
{
    return s_pages;
}

void ResetOptionMenuPages()
{
    s_pages = OptionMenuPages();
    s_pages.runAchievements = &RunAchievementsMenu;
    s_pages.runPellagon = &RunPellagonPage;
    s_pages.runHarrowdeep = &RunHarrowdeepPage;
    s_pages.runPocketlark = &RunPocketlarkPage;
    s_pages.runSettings = &RunSettingsDialog;
}

namespace {

// Ignores the page's result. A null page only logs the message, and the menu then opens again.
void RunPage(int (*page)(), const char* name)
{
    if (page == nullptr) {
        LogLine(name);
        return;
    }
    page();
}

} // namespace

// With -1 the menu is shown first; any other entry goes straight to its page. Returns -1 when the
// player leaves, or the settings entry when the screen mode has changed.
int RunOptionMenu(int entry)
{
    // runSettings stands for the whole table: while it is null, the reset overwrites the other
    // pages too, including those set beforehand.
    if (s_pages.runSettings == nullptr) {
        ResetOptionMenuPages();
    }
    for (;;) {
        if (entry == -1) {
            CStartupOptionDialog dialog;
            DialogSetup setup;
            setup.allocator = ovgl::GetGeneralArenaOrRoot();
            setup.priority = 16;
            setup.width = ScreenWidth();
            setup.height = ScreenHeight();
            setup.idBase = 0x10000;
            setup.dialogId = -1;
            dialog.Setup(setup);
            dialog.SetButtons(-1, 0, -1);
            // A quit request ends the loop with the result still 0: the player left.
            if (dialog.DoModalOver(nullptr) == kResultBack) {
                return -1;
            }
            entry = dialog.m_chosenEntry;
        }
        switch (entry) {
        case 0:
            RunPage(s_pages.runAchievements, "option menu: no achievements list to show\n");
            break;
        case 1:
            RunPage(s_pages.runPellagon, "option menu: no sibling-game page\n");
            break;
        case 2:
            RunPage(s_pages.runHarrowdeep, "option menu: no book page\n");
            break;
        case 3:
            RunPage(s_pages.runPocketlark, "option menu: no mobile-service page\n");
            break;
        case kOptionSettingsEntry:
            if (s_pages.runSettings != nullptr && s_pages.runSettings(2) == kSettingsNewScreenMode) {
                return kOptionSettingsEntry; // the page is built again for the new screen size
            }
            break;
        default:
            return -1;
        }
        entry = -1;
    }
}

// Feeds a returned settings entry back in, so after a change of screen mode the settings page
// reopens directly without the menu in between. The result is 8 however the menu was left.
int RunOptionMenuLoop()
{
    int entry = RunOptionMenu(-1);
    while (entry != -1) {
        entry = RunOptionMenu(entry);
    }
    return 8;
}
