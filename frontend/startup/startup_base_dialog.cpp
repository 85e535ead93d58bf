/*
 * Builds and runs a full-screen modal page with a backdrop, title plate, up to three buttons on a
 * bottom plate, a help button and a narration line, alongside free functions that fit startup
 * rectangles and panels to different screen sizes. Setup has to come first, because BuildFrame and
 * CreateParts place their pieces from the screen area and content rectangle it computes. Open, the
 * modal loop and Close then follow in that order; an OK or cancel click arrives through OnEvent,
 * stores the answer in m_result and ends the loop. Two shared fields steer what is shown:
 * m_startupFlags holds the parts the page wants, m_platesShown whether its plates are up. Pages
 * that cover one another are linked through the display manager and m_previousDialog.
 */
#include "frontend/startup/startup_base_dialog.h"

#include <algorithm>
#include <new>

#include "blit/surface.h"
#include "frontend/startup/startup_layout.h"
#include "frontend/startup/startup_titles.h"
#include "frontend/startup/title_backdrop_cache.h"
#include "info/help_dialog.h"
#include "info/pick_state.h"
#include "ovgl/memory_allocator.h"
#include "ovgl/system.h"
#include "sound/sound_front.h"
#include "ui/draw/button_images.h"
#include "ui/draw/draw_utils.h"
#include "ui/image/image_set_cache.h"
#include "ui/message/message_request.h"
#include "ui/sprite/image_sprite.h"
#include "ui/sprite/sprite_screen.h"
#include "ui/ui_port.h"
#include "ui/view/display_manager.h"
#include "ui/view/modal_loop.h"
#include "ui/view/view_objects.h"
#include "ui/widget/image_button.h"

namespace {

// Code that looks up the plate, socket, button and narration pictures loads this set first and
// releases it when the pixels have been copied.
constexpr int kPlateImageSet = 83;
constexpr int kFrameImageSet = 88;
constexpr int kTitlePlateImage = 1003;
// The plate of one, two and three buttons.
constexpr int kButtonPlateImages[4] = {-1, 1000, 1001, 1002};
constexpr int kHelpPlateImage = 860;
constexpr int kHelpButtonGroup = 825;
constexpr int kNarrationPlain = 861, kNarrationThreeButtons = 969;
constexpr int kSocketImages[3] = {856, 857, 857};
constexpr int kBackdropPicture = kTitleBackdropPicture;
constexpr Size kBackdropSize{1920, 1200};
constexpr int kWideBackdropPicture = 300;
constexpr Size kWideBackdropSize{1920, 968};
constexpr int kBottomBandPicture = 328;
constexpr Size kButtonSize{76, 56};
constexpr Size kHelpSize{80, 60};

// Returns null both for a missing allocator and for a failed allocation, so callers test only the
// result. Objects made here go back through DeleteInto with the same allocator, not through
// delete.
template <class T> T* NewFrom(ovgl::IMemoryAllocator* allocator)
{
    if (allocator == nullptr) {
        return nullptr;
    }
    void* block = allocator->AllocAligned(sizeof(T), alignof(T), &ovgl::kProgramRecord);
    return block != nullptr ? new (block) T() : nullptr;
}

// Clears the caller's pointer, so a second call on the same slot does nothing. With a null
// allocator the object is left alone and the pointer kept. It does not call Release; a sprite that
// was created successfully must have been released by the caller first.
template <class T> void DeleteInto(ovgl::IMemoryAllocator* allocator, T*& object)
{
    if (object != nullptr && allocator != nullptr) {
        object->~T();
        allocator->Free(object);
        object = nullptr;
    }
}

// The target size is the picture's own size, so nothing is scaled. If the lookup finds no sheet,
// nothing is drawn, which makes the picture's image set a precondition.
void DrawImageAt(int image, CQorvuSurface* surface, int x, int y)
{
    Rect source{0, 0, 0, 0};
    CQorvuSurface* sheet = FindImageRect(image, &source);
    if (sheet != nullptr && surface != nullptr) {
        BlitRectAlpha(Rect{x, y, source.w, source.h}, source, surface, sheet, 255, BlitFilter::None,
                      BlitOp::BlendMaxAlpha);
    }
}

// Picks the button's image group by its position and kind. A kind outside the table, including the
// -1 of an absent button, falls back to a fixed group, so LayoutButtons can dress all three
// buttons without a check: button 0 of kind 1 gets 913, of kind -1 gets 908.
int ButtonGroup(int button, int kind)
{
    static constexpr int kButton0[4] = {828, 913, 933, 908};
    static constexpr int kButton1[4] = {843, 953, 921, 905};
    static constexpr int kButton2[2] = {925, 828};
    if (button == 0) {
        return kind >= 0 && kind < 4 ? kButton0[kind] : 908;
    }
    if (button == 1) {
        return kind >= 0 && kind < 4 ? kButton1[kind] : 905;
    }
    return kind >= 0 && kind < 2 ? kButton2[kind] : 925;
}

// Sockets of the button plate by the buttons present.
int SocketX(int button, uint32_t present)
{
    // With the third button present the order from left to right is 0, 2, 1, at 72, 142 and 212,
    // so button 2 stands in the middle rather than at the end.
    if ((present & CStartupBaseDialog::kButton2) != 0) {
        return button == 0 ? 72 : button == 2 ? 142 : 212;
    }
    // Both bits must be set for the pair layout. A lone button 0 or 1 drops through to 142, the
    // middle place.
    if ((present & 3u) == 3u) {
        return button == 0 ? 107 : 177;
    }
    return 142;
}

} // namespace

// Falls back to the root allocator when none is given and returns the one actually stored, so the
// caller can make further allocations from the same place.
ovgl::IMemoryAllocator* PlaceStartupView(CView* view, ovgl::IMemoryAllocator* allocator, int32_t id, uint32_t priority,
                                         const Rect& rect, CView* parent)
{
    view->m_allocator = allocator != nullptr ? allocator : ovgl::GetRootAllocator();
    view->m_id = id;
    view->m_priority = priority;
    view->SetParent(parent);
    view->Place(rect);
    view->m_flags |= ViewFlags::kNewView;
    return view->m_allocator;
}

// Chooses one of three design areas by whichever of width and height needs the larger one, then
// centres it. The origin can be negative: 1366x768 has height class 0 but width class 1, so it
// gets 1600x1000 at (-117, -116) and the area overhangs the screen. On 2560x1440 the area is
// 1920x1200 at (320, 120), inside the screen.
Rect CalcStartupScreenArea(int screenWidth, int screenHeight)
{
    const int heightClass = screenHeight <= 800 ? 0 : screenHeight <= 1000 ? 1 : 2;
    const int widthClass = screenWidth <= 1280 ? 0 : screenWidth <= 1600 ? 1 : 2;
    static constexpr Size kAreas[3] = {{1280, 800}, {1600, 1000}, {1920, 1200}};
    const Size area = kAreas[std::max(heightClass, widthClass)];
    return Rect{(screenWidth - area.w) / 2, (screenHeight - area.h) / 2, area.w, area.h};
}

// A missing rectangle makes the choice fall to the next smaller one: a 1200-high area without a
// large rectangle uses the medium one. It never falls upwards, so a small area without a small
// rectangle leaves out untouched, and callers should initialise it.
void PickStartupLayoutRect(const Rect* large, Rect* out, Rect* outSize, const Rect* medium, const Rect* small,
                           int addOrigin)
{
    const Rect area = CalcStartupScreenArea(ScreenWidth(), ScreenHeight());
    const Rect* chosen = nullptr;
    if (area.h == 1200 && large != nullptr) {
        chosen = large;
    } else if (area.h >= 1000 && medium != nullptr) {
        chosen = medium;
    } else if (small != nullptr) {
        chosen = small;
    }
    // This size comes from the largest rectangle supplied, whichever one was chosen for the
    // screen, and its origin is zero.
    if (outSize != nullptr) {
        const Rect* first = large != nullptr ? large : medium != nullptr ? medium : small;
        if (first != nullptr) {
            *outSize = Rect{0, 0, first->w, first->h};
        }
    }
    if (chosen != nullptr && out != nullptr) {
        *out = *chosen;
        // Layout rectangles are relative to the design area; adding its origin turns them into
        // screen coordinates.
        if (addOrigin != 0) {
            out->x += area.x;
            out->y += area.y;
        }
    }
}

// Three ranges of screen height. From 900 up the plate keeps 172 pixels from its top to the bottom
// edge (1080 gives 908); below 720 it keeps 79 (600 gives 521); between them it moves with a
// centred 720-high layout (800 gives 40 + 631 = 671).
int GetButtonPlateTop(int screenHeight)
{
    if (screenHeight >= 900) {
        return screenHeight - 172;
    }
    if (screenHeight < 720) {
        return screenHeight - 79;
    }
    return (screenHeight - 720) / 2 + 631;
}

Rect GetStartupHelpPlateLayout()
{
    // One size in all three design areas.
    constexpr Rect kHelp{0, 0, kHelpSize.w, kHelpSize.h};
    Rect out{};
    // The same rectangle serves as large, medium and small, so the result does not depend on the
    // screen, and with addOrigin 0 it stays at the origin.
    PickStartupLayoutRect(&kHelp, &out, nullptr, &kHelp, &kHelp, 0);
    return out;
}

// Kind 0 is the title plate at the top; other kinds give the plate at the bottom. Screens higher
// than 576 use positions laid out for 1280x720, the rest positions for 1024x576, shifted by half
// the difference in size. On 1920x1080 the title plate lands at (460 + 320, 50 + 180) = (780, 230)
// and the bottom one at (780, 770).
Rect GetStartupFrameRect(int kind, const Rect* contentRect)
{
    const int w = ScreenWidth(), h = ScreenHeight();
    const bool tall = h > 576;
    Rect r = kind == 0 ? (tall ? Rect{460, 50, 360, 88} : Rect{332, -5, 360, 88})
                       : (tall ? Rect{460, 590, 360, 88} : Rect{332, 510, 360, 88});
    if (tall) {
        r.x += (w - 1280) / 2;
        r.y += (h - 720) / 2;
    } else {
        r.x += (w - 1024) / 2;
        r.y += (h - 576) / 2;
    }
    // Content higher than 720 would reach past the centred place of the bottom plate, so the plate
    // goes down towards the screen edge instead: on 1920x1080 its top moves from 770 to 908.
    if (kind == 1 && contentRect != nullptr && contentRect->h > 720) {
        r.x = 460 + (w - 1280) / 2;
        r.y = GetButtonPlateTop(h);
    }
    return r;
}

namespace {
constexpr int kPanelFrameSet = 44;
constexpr int kPanelFrameFirst = 596, kPanelFrameLast = 604;
} // namespace

// The caller owns the result and gives it back through FreeStartupPanel with the same allocator,
// which must not be null. If the sprite cannot be created, the block is freed again and null
// returned, so no half-made panel gets out.
CImageSprite* MakeStartupPanel(ovgl::IMemoryAllocator* allocator, const Rect& rect, uint32_t priority, CField* parent)
{
    void* block = allocator->AllocAligned(sizeof(CImageSprite), alignof(CImageSprite), &ovgl::kProgramRecord);
    if (block == nullptr) {
        return nullptr;
    }
    CImageSprite* panel = new (block) CImageSprite();
    if (panel->Create(allocator, FieldPoint{rect.x, rect.y}, priority, Size{rect.w, rect.h}, parent, 1) == 0) {
        panel->~CImageSprite();
        allocator->Free(panel);
        return nullptr;
    }
    // The set is needed only while the frame is drawn: the pixels end up in the panel's own
    // surface, so it can be released before the panel is ever shown.
    LoadImageSet(kPanelFrameSet);
    // DrawImageFrame takes the address of a surface pointer, hence the local copy.
    CQorvuSurface* holder = panel->GetOwnSurface();
    DrawImageFrame(kPanelFrameFirst, kPanelFrameLast, &holder, Rect{0, 0, rect.w, rect.h}, 0, allocator, BlitOp::Copy);
    ReleaseImageSet(kPanelFrameSet);
    return panel;
}

// Release has to come before the destructor and the free. Null is accepted, and the caller's
// pointer is cleared, so calling it twice does no harm.
void FreeStartupPanel(ovgl::IMemoryAllocator* allocator, CImageSprite*& panel)
{
    if (panel == nullptr) {
        return;
    }
    panel->Release();
    panel->~CImageSprite();
    allocator->Free(panel);
    panel = nullptr;
}

CStartupBaseDialog::CStartupBaseDialog()
{
    m_flags = 0x13;
    // These defaults last only until Setup, which overwrites the whole of m_setup; a page that
    // calls it must supply its own priority and id base.
    m_setup.priority = 0x50000;
    m_setup.idBase = 1024;
}

CStartupBaseDialog::~CStartupBaseDialog()
{
    // A page that never closed still gives back the one it covered.
    CQorvuDisplayManager* display = GetDisplayManager();
    // Only the page still registered steps back. If another page has registered over this one,
    // that entry must stay as it is.
    if (display != nullptr && display->GetStartupDialog() == this) {
        display->SetStartupDialog(m_previousDialog);
    }
}

// Computes the rectangles the other methods place their parts by. The height is capped at 1200 but
// the width is not, and the content is centred in the capped area: an 800x500 page on 1280x720
// sits at (240, 110), and on 2560x1440 at (880, 350).
void CStartupBaseDialog::Setup(const DialogSetup& setup)
{
    m_setup = setup;
    const int w = ScreenWidth(), h = ScreenHeight();
    m_screenArea = Rect{0, 0, w, std::min(h, 1200)};
    m_contentRect = Rect{(w - setup.width) / 2, (m_screenArea.h - setup.height) / 2, setup.width, setup.height};
}

// Returns 1 after OK and 0 after cancel; a loop that ends any other way leaves the earlier
// m_result. The owner must outlive the call, and it is made visible at the end whatever its state
// was before.
int32_t CStartupBaseDialog::DoModalOver(CView* owner)
{
    // Holds the plate set for the whole run; the shorter load and release pairs in the drawing
    // methods nest inside this one.
    LoadImageSet(kPlateImageSet);
    if (owner != nullptr) {
        owner->SetVisible(0);
    }
    Open();
    RunModalThenClose();
    if (owner != nullptr) {
        owner->SetVisible(1);
    }
    ReleaseImageSet(kPlateImageSet);
    return m_result;
}

void CStartupBaseDialog::RunModalThenClose()
{
    // Otherwise its slots and tabs would never see a click: the holder keeps every one.
    CQorvuDisplayManager* display = GetDisplayManager();
    CView* const heldBy = display != nullptr ? display->GetInputRoot() : nullptr;
    // Input is taken over only from another view that holds it, and only once the window is really
    // open. If nobody holds it, the root is left unset.
    const bool takesInput = heldBy != nullptr && heldBy != this && IsOpen();
    if (takesInput) {
        display->SetInputRoot(this);
    }
    RunModalLoop(1); // a quit leaves the result as it was
    Close();
    // Handed back after Close, so the former holder receives input again only when this page is
    // gone.
    if (takesInput) {
        display->SetInputRoot(heldBy);
    }
}

// Goes on when a piece cannot be made: each failed part stays null, and the later methods test for
// that. The surface comes first because the view's sprite and DrawBackground both work on it.
void CStartupBaseDialog::BuildFrame()
{
    ovgl::IMemoryAllocator* allocator = m_setup.allocator;
    m_surface = NewSurface(allocator);
    if (m_surface != nullptr && !m_surface->Create(m_screenArea.w, m_screenArea.h, allocator)) {
        DeleteSurface(m_surface);
        m_surface = nullptr;
    }
    m_allocator = allocator;
    m_id = m_setup.viewId;
    m_priority = m_setup.priority;
    SetParent(nullptr);
    Place(m_screenArea);
    CreateSprite(Rect{0, 0, m_screenArea.w, m_screenArea.h});
    // The sprite shows m_surface itself, not a copy, so later painting into the surface changes
    // the page's picture. It also means the link must be cut before the surface is deleted, as
    // ReleaseSurface does.
    if (m_sprite != nullptr && m_surface != nullptr) {
        m_sprite->m_desc.source = m_surface;
        SetSpriteSourceRect(Rect{0, 0, m_surface->Width(), m_surface->Height()});
    }

    CreateContentView(allocator);

    LoadImageSet(kPlateImageSet);
    const Rect plate = GetStartupFrameRect(1, &m_contentRect);
    // The narration line sits relative to the bottom plate, so it moves with it. The text is inset
    // evenly in the bar: 42 + 400 + 42 = 484 across and 10 + 20 + 10 = 40 down.
    m_narrationRect = Rect{plate.x + 242, plate.y + 15, 484, 40};
    const int picture = (m_startupFlags & kButton2) != 0 ? kNarrationThreeButtons : kNarrationPlain;
    Rect source{0, 0, 0, 0};
    CQorvuSurface* sheet = FindImageRect(picture, &source);
    m_narrationBar = NewFrom<CImageSprite>(allocator);
    if (m_narrationBar != nullptr && m_narrationBar->Create(allocator, FieldPoint{m_narrationRect.x, m_narrationRect.y},
                                                            m_setup.priority + 0x10110, Size{484, 40}, this, 0) != 0) {
        m_narrationBar->m_desc.op = int32_t(BlitOp::Blend);
        if (sheet != nullptr) {
            BlitRectAlpha(Rect{0, 0, source.w, source.h}, source, m_narrationBar->GetOwnSurface(), sheet, 255,
                          BlitFilter::None, BlitOp::BlendMaxAlpha);
        }
        // Both narration sprites start hidden; ShowNarration brings them up when there is text.
        m_narrationBar->SetVisible(0);
    } else {
        DeleteInto(allocator, m_narrationBar);
    }
    m_narrationText = NewFrom<CFontSprite>(allocator);
    if (m_narrationText != nullptr &&
        m_narrationText->Create(allocator, FieldPoint{m_narrationRect.x + 42, m_narrationRect.y + 10},
                                m_setup.priority + 0x10111, Size{400, 20}, this) != 0) {
        DrawSpriteText(SpriteTextSpec(), m_narrationText);
        m_narrationText->SetVisible(0);
    } else {
        DeleteInto(allocator, m_narrationText);
    }
    ReleaseImageSet(kPlateImageSet);
    DrawBackground();
    SetVisible(1);
    BecomeStartupDialog();
    m_flags |= ViewFlags::kCatchesInput;
}

// The test against this keeps the chain sound. Without it a second call would store the page as
// its own predecessor, and closing would register the closed page again.
void CStartupBaseDialog::BecomeStartupDialog()
{
    if (CQorvuDisplayManager* display = GetDisplayManager()) {
        if (display->GetStartupDialog() != this) {
            m_previousDialog = display->GetStartupDialog();
            display->SetStartupDialog(this);
        }
    }
}

void CStartupBaseDialog::DrawBackground()
{
    if (m_surface == nullptr) {
        return;
    }
    // Clears the whole surface first, because on a screen larger than the picture the margins are
    // not painted afterwards.
    m_surface->FillRect(Rect{0, 0, m_surface->Width(), m_surface->Height()}, 0, 0);
    // The centre of the backdrop picture; a larger screen shows it centred.
    const bool wide = (m_startupFlags & kBackground300) != 0;
    // When both background flags are set, picture 300 wins over 498; with neither, the title
    // backdrop is used.
    const int picture = wide ? kWideBackdropPicture : (m_startupFlags & kBackground498) != 0 ? 498 : kBackdropPicture;
    const Size size = wide ? kWideBackdropSize : kBackdropSize;
    // Either the picture is cropped or the page has margins, separately for each axis. With a
    // 1920x1200 picture, a 1280x720 page takes the part starting at (320, 240) and draws it at (0,
    // 0); a 2560x1200 page takes the whole picture and draws it 320 from the left.
    const int w = std::min(m_screenArea.w, size.w), h = std::min(m_screenArea.h, size.h);
    CQorvuSurface* holder = m_surface;
    const int dx = std::max(0, (m_screenArea.w - w) / 2), dy = std::max(0, (m_screenArea.h - h) / 2);
    const Rect src{(size.w - w) / 2, (size.h - h) / 2, w, h};
    if (picture == kBackdropPicture) {
        DrawTitleBackdrop(&holder, m_setup.allocator, src, Rect{dx, dy, w, h});
    } else {
        LoadRawPictureResource(picture, &holder, m_setup.allocator, size, src, Rect{dx, dy, w, h});
    }
    const Rect band = PickStartupLayoutRow(kLayoutBottomBand, 1);
    // The band is either painted into the page's surface or kept as a sprite of its own, and
    // painting wins if both flags are set. The sprite is made once, since this method runs again
    // whenever the plates are switched; its picture goes to (0, 0) because it has its own surface.
    if ((m_startupFlags & kPaintBand) != 0) {
        PaintStartupPictureAt(m_surface, m_setup.allocator, kBottomBandPicture, band,
                              GetStartupLayoutPictureSize(kLayoutBottomBand), BlitFilter::Bilinear);
    } else if ((m_startupFlags & kBandSprite) != 0 && m_bandSprite == nullptr) {
        m_bandSprite = MakeStartupSprite(m_setup.allocator, band, m_setup.priority + 288, this);
        if (m_bandSprite != nullptr) {
            PaintStartupPictureAt(m_bandSprite->GetOwnSurface(), m_setup.allocator, kBottomBandPicture,
                                  Rect{0, 0, band.w, band.h}, GetStartupLayoutPictureSize(kLayoutBottomBand),
                                  BlitFilter::Bilinear);
        }
    }
}

// The page's content view: the dialog's children sit in it and pass their events through.
void CStartupBaseDialog::CreateContentView(ovgl::IMemoryAllocator* allocator)
{
    // If the allocation fails, m_content stays null and the page runs without one; AttachContent
    // and DetachSprites both allow for that.
    m_content = NewFrom<CStartupBaseView>(allocator);
    if (m_content != nullptr) {
        m_content->m_priority = m_setup.priority;
        m_content->m_allocator = allocator;
        m_content->m_id = m_setup.idBase;
        m_content->SetParent(this);
        m_content->Place(m_contentRect);
        m_content->SetVisible(1);
        m_content->m_flags |= ViewFlags::kPassEvents;
    }
}

// The text sprite is made at the first call and reused. If that fails the pointer is cleared, so
// the next call tries again. The text area is centred in the 360x88 plate: 62 + 236 + 62 across
// and 24 + 40 + 24 down.
void CStartupBaseDialog::DrawTitleText(const char* title)
{
    if (m_titleText == nullptr) {
        const Rect plate = GetStartupFrameRect(0, &m_contentRect);
        m_titleText = NewFrom<CFontSprite>(m_setup.allocator);
        if (m_titleText == nullptr || m_titleText->Create(m_setup.allocator, FieldPoint{plate.x + 62, plate.y + 24},
                                                          m_setup.priority + 0x10060, Size{236, 40}, this) == 0) {
            DeleteInto(m_setup.allocator, m_titleText);
            return;
        }
    }
    SpriteTextSpec spec;
    spec.alignment = 2;
    DrawSpriteTextStyled(spec, m_titleText, title != nullptr ? title : "");
}

// Titles are pictures, not text. The empty plate is repainted each time so that the former title
// does not show through the blended new one, and a title without an image set leaves just the
// plate.
void DrawStartupDialogTitle(CStartupBaseDialog* dialog, int title)
{
    CQorvuSurface* plate =
        dialog != nullptr && dialog->m_titlePlate != nullptr ? dialog->m_titlePlate->GetOwnSurface() : nullptr;
    if (plate == nullptr) {
        return;
    }
    plate->Clear();
    LoadImageSet(kPlateImageSet);
    DrawImageAt(kTitlePlateImage, plate, 0, 0);
    ReleaseImageSet(kPlateImageSet);
    const int set = startup_title::ImageSetOf(title);
    if (set < 0) {
        return;
    }
    LoadImageSet(set);
    Rect source{0, 0, 0, 0};
    CQorvuSurface* sheet = FindImageRect(startup_title::PictureOf(title), &source);
    if (sheet != nullptr) {
        // Centred in the text rectangle, cut to it.
        const int w = std::min(source.w, startup_title::kTextW), h = std::min(source.h, startup_title::kTextH);
        const Rect to{startup_title::kTextX + (startup_title::kTextW - w) / 2,
                      startup_title::kTextY + (startup_title::kTextH - h) / 2, w, h};
        BlitRectAlpha(to, Rect{source.x, source.y, w, h}, plate, sheet, 255, BlitFilter::None, BlitOp::BlendMaxAlpha);
    }
    ReleaseImageSet(set);
}

// Makes only the parts that are still missing, so it can be called again after one has failed or
// been freed. The button plate has to exist before SetButtons, which paints on it.
void CStartupBaseDialog::CreateParts()
{
    if (m_backdrop == nullptr) {
        const Rect area = CalcStartupScreenArea(ScreenWidth(), ScreenHeight());
        m_backdrop = MakeStartupSprite(m_setup.allocator, area, m_setup.priority + 1, this);
    }
    if (m_buttonPlate == nullptr) {
        const Rect plate = GetStartupFrameRect(1, &m_contentRect);
        m_buttonPlate = NewFrom<CImageSprite>(m_setup.allocator);
        if (m_buttonPlate != nullptr &&
            m_buttonPlate->Create(m_setup.allocator, FieldPoint{plate.x, plate.y}, m_setup.priority + 0x10050,
                                  Size{plate.w, plate.h}, this, 1) != 0) {
            m_buttonPlate->SetVisible(m_platesShown);
        } else {
            DeleteInto(m_setup.allocator, m_buttonPlate);
        }
    }
    if (m_titlePlate == nullptr) {
        const Rect plate = GetStartupFrameRect(0, &m_contentRect);
        m_titlePlate = NewFrom<CImageSprite>(m_setup.allocator);
        if (m_titlePlate != nullptr &&
            m_titlePlate->Create(m_setup.allocator, FieldPoint{plate.x, plate.y}, m_setup.priority + 0x10050,
                                 Size{plate.w, plate.h}, this, 1) != 0) {
            DrawStartupDialogTitle(this, -1);
            m_titlePlate->SetVisible(m_platesShown);
        } else {
            DeleteInto(m_setup.allocator, m_titlePlate);
        }
    }
    if (m_helpPlate == nullptr) {
        const Rect rect{m_screenArea.w - kHelpSize.w, 15, kHelpSize.w, kHelpSize.h};
        m_helpPlate = MakeStartupSprite(m_setup.allocator, rect, m_setup.priority + 0x10051, this);
        if (m_helpPlate != nullptr) {
            LoadImageSet(kPlateImageSet);
            DrawImageAt(kHelpPlateImage, m_helpPlate->GetOwnSurface(), 0, 0);
            // The offsets (12, 4) match the help button made below, whose x is the plate's plus 12
            // and whose y is 15 + 4 = 19, so button and painted picture coincide.
            DrawImageAt(kHelpButtonGroup, m_helpPlate->GetOwnSurface(), 12, 4);
            ReleaseImageSet(kPlateImageSet);
            m_helpPlate->SetVisible((m_startupFlags & kWantsHelp) != 0 ? 1 : 0);
        }
    }
    // SetButtons rebuilds the flags from the kinds it is given, so an unwanted button must be
    // passed as -1 here, whatever kind is stored for it.
    SetButtons((m_startupFlags & kButton0) != 0 ? m_buttonKind[0] : -1,
               (m_startupFlags & kButton1) != 0 ? m_buttonKind[1] : -1,
               (m_startupFlags & kButton2) != 0 ? m_buttonKind[2] : -1);
    if ((m_startupFlags & kWantsHelp) != 0 && m_helpButton == nullptr) {
        m_helpButton = NewFrom<CQorvuNarButton>(m_setup.allocator);
        if (m_helpButton != nullptr) {
            LoadImageSet(kPlateImageSet);
            PlaceView(m_helpButton, m_setup.allocator, m_setup.idBase + 0x10003, m_setup.priority + 0x10080, this,
                      Rect{m_screenArea.w - 80 + 12, 19, 48, 48});
            ApplyButtonImageSet(kHelpButtonGroup, m_helpButton);
            ReleaseImageSet(kPlateImageSet);
        }
    }
}

// A kind of -1 means the button is absent. For (0, 1, -1) the flags get bits 0 and 1, the count is
// 2, plate picture 1001 is drawn and the buttons stand at 107 and 177. The bits are set as 1 << n,
// so the three button flags must stay the lowest three bits in order.
void CStartupBaseDialog::SetButtons(int kind0, int kind1, int kind2)
{
    m_startupFlags &= ~(kButton0 | kButton1 | kButton2);
    const int kinds[3] = {kind0, kind1, kind2};
    int count = 0;
    for (int n = 0; n < 3; ++n) {
        if (kinds[n] != -1) {
            m_startupFlags |= 1u << n;
            ++count;
        }
        m_buttonKind[n] = kinds[n];
    }
    LoadImageSet(kPlateImageSet);
    if (CQorvuSurface* plate = m_buttonPlate != nullptr ? m_buttonPlate->GetOwnSurface() : nullptr) {
        plate->Clear(); // a plate of fewer buttons leaves no remains
        if (count > 0) {
            // Without buttons no plate: a page with buttons of its own may reach down over its place.
            DrawImageAt(kButtonPlateImages[count], plate, 0, 0);
        }
    }
    ReleaseImageSet(kPlateImageSet);
    // Must follow the plate painting: the sockets are drawn on top of the fresh plate and would
    // otherwise be wiped by Clear.
    LayoutButtons();
}

// All three buttons exist whether wanted or not; an absent one is parked beyond the right and top
// edges, hidden and without input. A later SetButtons call can then bring it in by moving it.
void CStartupBaseDialog::LayoutButtons()
{
    const Rect plate = GetStartupFrameRect(1, &m_contentRect);
    const uint32_t present = m_startupFlags & (kButton0 | kButton1 | kButton2);
    LoadImageSet(kPlateImageSet);
    for (int n = 0; n < 3; ++n) {
        const bool here = (present & (1u << n)) != 0;
        const Rect rect = here ? Rect{plate.x + SocketX(n, present), plate.y + 7, kButtonSize.w, kButtonSize.h}
                               : Rect{m_screenArea.w, -m_screenArea.h, kButtonSize.w, kButtonSize.h};
        CQorvuNarButton*& button = m_button[n];
        if (button == nullptr) {
            button = NewFrom<CQorvuNarButton>(m_setup.allocator);
            if (button == nullptr) {
                // This slot stays null and is tried again at the next layout; the other buttons
                // are still placed.
                continue;
            }
            // The ids run from idBase + 0x10000 for the three buttons, with 0x10003 left for the
            // help button. OnEvent tells them apart by these ids.
            PlaceView(button, m_setup.allocator, m_setup.idBase + 0x10000 + n, m_setup.priority + 0x10080, this, rect);
        } else {
            button->Place(rect);
        }
        ApplyButtonImageSet(ButtonGroup(n, m_buttonKind[n]), button);
        if (here) {
            if (CQorvuSurface* surface = m_buttonPlate != nullptr ? m_buttonPlate->GetOwnSurface() : nullptr) {
                // The button's place is in page coordinates and the plate has its own surface, so
                // the plate's origin is taken off again: the first of two buttons gets its socket
                // at (107, 7).
                DrawImageAt(kSocketImages[n], surface, rect.x - plate.x, rect.y - plate.y);
            }
            button->SetInputEnabled(1);
            button->SetVisible(1);
        } else {
            button->SetInputEnabled(0);
            button->SetVisible(0);
        }
    }
    ReleaseImageSet(kPlateImageSet);
}

// Each button leaves the child list and drops its sprite before it is freed, so the page keeps no
// pointer to a dead view. The slots become null, and LayoutButtons would make new buttons.
void CStartupBaseDialog::DestroyButtons()
{
    for (CQorvuNarButton** slot : {&m_button[0], &m_button[1], &m_button[2], &m_helpButton}) {
        CQorvuNarButton*& button = *slot;
        if (button == nullptr) {
            continue;
        }
        if (button->m_parent == this) {
            RemoveChild(button);
        }
        button->ReleaseSprite();
        DeleteInto(m_setup.allocator, button);
    }
}

// Showing the page does not show everything: buttons, title and their plates also need
// m_platesShown, and the help button and its plate need the help flag. Only the backdrop and band
// follow the flag alone.
void CStartupBaseDialog::SetVisible(int flag)
{
    CView::SetVisible(flag);
    for (int n = 0; n < 3; ++n) {
        if (m_button[n] != nullptr) {
            m_button[n]->SetVisible(flag != 0 && (m_startupFlags & (1u << n)) != 0 && m_platesShown != 0 ? 1 : 0);
        }
    }
    if (m_helpButton != nullptr) {
        m_helpButton->SetVisible(flag != 0 && (m_startupFlags & kWantsHelp) != 0 ? 1 : 0);
    }
    // Narration is only ever hidden here. Showing the page again must not bring back an old line,
    // so that is left to ShowNarration.
    if (flag == 0) {
        for (CImageSprite* sprite :
             {static_cast<CImageSprite*>(m_narrationBar), static_cast<CImageSprite*>(m_narrationText)}) {
            if (sprite != nullptr) {
                sprite->SetVisible(0);
            }
        }
    }
    for (CImageSprite* sprite : {m_bandSprite, m_backdrop}) {
        if (sprite != nullptr) {
            sprite->SetVisible(flag);
        }
    }
    if (m_helpPlate != nullptr) {
        m_helpPlate->SetVisible(flag != 0 && (m_startupFlags & kWantsHelp) != 0 ? 1 : 0);
    }
    for (CImageSprite* title : {static_cast<CImageSprite*>(m_titleText), m_titlePlate, m_buttonPlate}) {
        if (title != nullptr) {
            title->SetVisible(flag != 0 && m_platesShown != 0 ? 1 : 0);
        }
    }
}

void CStartupBaseDialog::SetButtonsAndPlatesVisible(int flag)
{
    // Compared as true or false, so any nonzero flag counts as the same state and causes no
    // redraw.
    if ((flag != 0) == (m_platesShown != 0)) {
        return;
    }
    m_platesShown = flag != 0 ? 1 : 0;
    DrawBackground();
    if (m_platesShown != 0) {
        SetButtons(m_buttonKind[0], m_buttonKind[1], m_buttonKind[2]);
    }
    // Has to be last: SetButtons shows the wanted buttons even on a hidden page, and this brings
    // every part back in line with the page's own visibility.
    SetVisible((m_flags & ViewFlags::kVisible) != 0 ? 1 : 0);
}

// The message is looked up only when the button is being disabled; enabling it clears the
// narration with an empty string. Without an OK button the call does nothing.
void CStartupBaseDialog::SetOkButtonEnabled(bool enabled, int disabledMessage)
{
    CQorvuNarButton* ok = m_button[0];
    if (ok == nullptr || (m_startupFlags & kButton0) == 0) {
        return;
    }
    ok->SetEnabled(enabled ? 1 : 0);
    const char* text = nullptr;
    if (!enabled) {
        MessageRequest request;
        MakeMessageRequest(disabledMessage, &request);
        text = GetMessageText(&request);
    }
    ok->SetDisabledNarration(text != nullptr ? text : "");
}

// The wish is stored in the flags, so later SetVisible calls respect it. This does not make the
// button: CreateParts does, and only if the flag is set at that time.
void CStartupBaseDialog::SetHelpButtonVisible(int flag)
{
    if (flag != 0) {
        m_startupFlags |= kWantsHelp;
    } else {
        m_startupFlags &= ~kWantsHelp;
    }
    if (m_helpButton != nullptr) {
        m_helpButton->SetVisible(flag);
        m_helpButton->SetInputEnabled(flag);
    }
    if (m_helpPlate != nullptr) {
        // Unlike the button, the plate is shown only if the page is visible at this moment;
        // otherwise the stored flag brings it up with the page.
        m_helpPlate->SetVisible(flag != 0 && (m_flags & ViewFlags::kVisible) != 0 ? 1 : 0);
    }
}

// A click counts only if its id belongs to a button that is wanted and enabled, and at most one
// action follows. Clicks from other views are ignored here, so a page with controls of its own has
// to handle those itself.
void CStartupBaseDialog::OnEvent(ViewEvent& event)
{
    if (event.code == kEventClick) {
        CQorvuNarButton* buttons[4] = {m_button[0], m_button[1], m_button[2], m_helpButton};
        for (int n = 0; n < 4; ++n) {
            CQorvuNarButton* button = buttons[n];
            const bool present = n == 3 ? (m_startupFlags & kWantsHelp) != 0 : (m_startupFlags & (1u << n)) != 0;
            if (button == nullptr || !present || (button->m_flags & ViewFlags::kEnabled) == 0 ||
                button->m_id != event.id) {
                continue;
            }
            switch (n) {
            case 0:
                EndOk();
                break;
            case 1:
                EndCancel();
                break;
            case 2:
                OnThirdButton();
                break;
            default:
                OpenHelp();
                break;
            }
            return;
        }
        return;
    }
    // Does the same as the cancel button without looking at the event's id. While that button is
    // disabled, a right click does nothing either.
    if (event.code == kEventRightClick) {
        CQorvuNarButton* cancel = m_button[1];
        if (cancel != nullptr && (cancel->m_flags & ViewFlags::kEnabled) != 0) {
            EndCancel();
        }
    }
}

void CStartupBaseDialog::OnTimer(int, uint32_t)
{
    ++m_tickCount;
}

// Both views are taken out of their parent before being added, so a repeated call does not list
// them twice. The content view is added to the page even when inner is null.
void CStartupBaseDialog::AttachContent(CView* inner)
{
    if (m_content == nullptr) {
        return;
    }
    if (m_content->m_parent == this) {
        RemoveChild(m_content);
    }
    AddChild(m_content);
    if (inner != nullptr) {
        if (inner->m_parent == m_content) {
            m_content->RemoveChild(inner);
        }
        m_content->AddChild(inner);
    }
}

// Returns 1 only if everything was attached, but one failure does not stop the rest: the remaining
// sprites are still tried.
int CStartupBaseDialog::AttachSprites()
{
    for (CQorvuNarButton* button : {m_button[0], m_button[1], m_button[2], m_helpButton}) {
        if (button == nullptr) {
            continue;
        }
        if (button->m_parent == this) {
            RemoveChild(button);
        }
        AddChild(button);
    }
    int ok = 1;
    for (CQorvuSprite* sprite :
         {static_cast<CQorvuSprite*>(m_narrationBar), static_cast<CQorvuSprite*>(m_narrationText),
          static_cast<CQorvuSprite*>(m_titleText), static_cast<CQorvuSprite*>(m_titlePlate),
          static_cast<CQorvuSprite*>(m_buttonPlate), static_cast<CQorvuSprite*>(m_bandSprite),
          static_cast<CQorvuSprite*>(m_helpPlate), static_cast<CQorvuSprite*>(m_backdrop)}) {
        // A sprite that already has a manager is on a screen and is skipped, which lets this run
        // more than once.
        if (sprite != nullptr && sprite->GetManager() == nullptr && AddSpriteToTopScreen(sprite) == 0) {
            ok = 0;
        }
    }
    // The base call stands first so that it runs even when ok is already 0.
    return CView::AttachSprites() != 0 && ok != 0 ? 1 : 0;
}

// Destroys the content view and the frame sprites rather than just taking them off the screen, so
// BuildFrame and CreateParts have to make them again. The buttons survive; DestroyButtons frees
// those.
int CStartupBaseDialog::DetachSprites()
{
    if (m_content != nullptr) {
        if (m_content->m_parent == this) {
            RemoveChild(m_content);
        }
        m_content->ReleaseSprite();
        DeleteInto(m_setup.allocator, m_content);
    }
    FreeFrameSprites();
    return CView::DetachSprites();
}

// Reached from both Close and DetachSprites. The second pass finds null pointers and does nothing.
// The allocator in m_setup must still be the one the sprites were made with.
void CStartupBaseDialog::FreeFrameSprites()
{
    for (CFontSprite** text : {&m_narrationText, &m_titleText}) {
        if (*text != nullptr) {
            (*text)->Release();
            DeleteInto(m_setup.allocator, *text);
        }
    }
    for (CImageSprite** sprite :
         {&m_narrationBar, &m_titlePlate, &m_buttonPlate, &m_bandSprite, &m_helpPlate, &m_backdrop}) {
        if (*sprite != nullptr) {
            (*sprite)->Release();
            DeleteInto(m_setup.allocator, *sprite);
        }
    }
}

// Null and empty text both hide the line. The old text is not erased then, only hidden, and is
// redrawn at the next call with text.
void CStartupBaseDialog::ShowNarration(const char* text)
{
    const bool show = text != nullptr && text[0] != '\0';
    if (m_narrationBar != nullptr) {
        m_narrationBar->SetVisible(show ? 1 : 0);
    }
    if (m_narrationText != nullptr) {
        m_narrationText->SetVisible(show ? 1 : 0);
        if (show) {
            DrawSpriteTextStyled(SpriteTextSpec(), m_narrationText, text);
        }
    }
}

// The image set and dialog id taken here are given back by Close, so the two calls must stay
// paired.
void CStartupBaseDialog::Open()
{
    LoadImageSet(kFrameImageSet);
    PushDialogId(m_setup.dialogId);
    CWindow::Open();
}

void CStartupBaseDialog::Close()
{
    // Makes a second Close harmless: the image set and the dialog id are given back once per Open.
    if (!IsOpen()) {
        return;
    }
    RemoveDialogId(m_setup.dialogId);
    CQorvuDisplayManager* display = GetDisplayManager();
    if (display != nullptr && display->GetStartupDialog() == this) {
        display->SetStartupDialog(m_previousDialog);
    }
    FreeFrameSprites();
    if (display != nullptr) {
        display->CloseWindow(this);
    }
    SetVisible(0);
    SetInputEnabled(0);
    m_flags &= ~ViewFlags::kWindowOpen;
    // Comes after the window has been closed and hidden, since until then the page's sprite still
    // takes its picture from this surface.
    ReleaseSurface();
    ReleaseImageSet(kFrameImageSet);
}

void CStartupBaseDialog::ReleaseSurface()
{
    if (m_sprite != nullptr) {
        m_sprite->m_desc.source = nullptr;
    }
    if (m_surface != nullptr) {
        DeleteSurface(m_surface);
        m_surface = nullptr;
    }
}

// The page's answer travels in m_result; the 0 passed to the modal loop is not the answer.
// m_result must be set before DoModalOver returns it.
void CStartupBaseDialog::EndOk()
{
    m_result = 1;
    SetModalResult(0);
}

void CStartupBaseDialog::EndCancel()
{
    PlaySoundById(kCancelSound);
    m_result = 0;
    EndModalLoop();
}

// Does nothing in this class, so a click on the third button leaves the page open.
void CStartupBaseDialog::OnThirdButton() {}

void CStartupBaseDialog::OpenHelp()
{
    // A topic of -1 means the page has no help, and the button then has no effect.
    if (m_helpTopic != -1) {
        ::OpenHelpDialog(m_setup.allocator, m_helpTopic, this, 3);
    }
}

void CStartupBaseDialog::RefreshState() {}
