/*
 * Builds, shows and tears down what the city windows have in common: a painted background, up to
 * seven controls and a detail panel on a sprite of its own. BuildFrame has to come first, since it
 * sets the allocator and priority that BuildPanel and the control makers use; LinkPanel then puts
 * the panel's sprite on the top screen. To fill the panel, BeginPanel repaints it and points a
 * text area at its surface, after which the DrawPanel functions write at positions relative to the
 * panel. ReleaseWindow undoes all of it, with flags that keep the image set holds balanced.
 */
#include "strategy/screen/facility_window.h"

#include <algorithm>

#include "blit/surface.h"
#include "ui/draw/draw_utils.h"
#include "ui/image/image_set_cache.h"
#include "ui/sprite/screen_effect.h"
#include "ui/sprite/sprite_manager.h"
#include "ui/sprite/sprite_screen.h"
#include "ui/text/text_area.h"
#include "ui/view/display_manager.h"
#include "ui/widget/dialog_controls.h"
#include "ui/widget/image_button.h"
#include "ui/widget/str_button.h"
#include "world/rules/city_distance.h"

namespace {

constexpr int kFrameSet = 104;
constexpr int kFrameFirst = 1584;
constexpr int kFrameLast = 1592;
// Where the frame pictures are missing the strip is a dark plate with a light rim.
constexpr uint32_t kPlateColour = 0xE0101820;
constexpr uint32_t kRimColour = 0xFF8C7A52;
constexpr int kFillCopy = 2;
constexpr int kOrnamentSet = 83;
constexpr int kOrnamentImage = 860;

// Null when there is no top screen; dimming and undimming then do nothing.
CQorvuScreenEffect* TopDimEffect()
{
    CQorvuSpriteScreen* top = GetTopScreen();
    return top != nullptr ? &top->GetScreenEffect(0) : nullptr;
}

} // namespace

CTacFacilityWin::~CTacFacilityWin()
{
    ReleaseWindow();
}

CQorvuButton* CTacFacilityWin::GetControl(int index) const
{
    // Slot 0 is a valid index here, but neither control maker fills it.
    return index >= 0 && index < kControlSlots ? m_controls[index] : nullptr;
}

int CTacFacilityWin::BuildFrame(CView* parent, const Rect& rect, const Rect& ornament,
                                ovgl::IMemoryAllocator* allocator)
{
    m_allocator = allocator;
    // The flag keeps a second build from taking another hold, as ReleaseWindow gives back just
    // one.
    if (!m_holdsButtonImages) {
        HoldImageSets6To9(1); // the text buttons' plates
        m_holdsButtonImages = true;
    }
    m_priority = kCityWindowPriority;
    m_id = 104;
    SetParent(parent);
    Place(rect);
    CreateSprite(Rect{0, 0, rect.w, rect.h});
    m_flags |= ViewFlags::kAlphaHitTest;
    m_background = NewSurface(allocator);
    if (m_background == nullptr || !m_background->Create(rect.w, rect.h, allocator)) {
        DeleteSurface(m_background);
        m_background = nullptr;
        return 0;
    }
    m_background->Clear();
    // The frame draw reports success over missing pieces too, so their presence is asked first.
    int framed = 0;
    // The frame set is needed only while its pieces are copied into the background, so it is
    // released at once. If the set or its first piece is missing, framed stays 0 and the plate
    // below is drawn.
    if (LoadImageSet(kFrameSet) != 0) {
        Rect piece;
        if (FindImageRect(kFrameFirst, &piece) != nullptr) {
            framed = DrawImageFrame(kFrameFirst, kFrameLast, &m_background, Rect{0, 0, rect.w, rect.h}, 0, allocator,
                                    BlitOp::Blend);
        }
        ReleaseImageSet(kFrameSet);
    }
    if (framed == 0) {
        // The rim colour fills everything first and the plate covers all but 3 pixels on each
        // side: a 600 x 120 window gets a 594 x 114 plate.
        m_background->FillRect(Rect{0, 0, rect.w, rect.h}, kFillCopy, kRimColour);
        m_background->FillRect(Rect{3, 3, rect.w - 6, rect.h - 6}, kFillCopy, kPlateColour);
    }
    // The set holds the picture buttons' looks too: kept while the window is up.
    if (!m_holdsOrnamentSet && LoadImageSet(kOrnamentSet) != 0) {
        m_holdsOrnamentSet = true;
    }
    Rect source;
    // Only the corner of the ornament rectangle is used; the size comes from the picture, so it is
    // not scaled.
    if (CQorvuSurface* sheet = FindImageRect(kOrnamentImage, &source)) {
        BlitRectAlpha(Rect{ornament.x, ornament.y, source.w, source.h}, source, m_background, sheet, 255,
                      BlitFilter::None, BlitOp::BlendMaxAlpha);
    }
    if (m_sprite != nullptr) {
        // The sprite points at the background surface, so the surface has to outlive the sprite's
        // use of it; ReleaseWindow keeps to that order.
        m_sprite->m_desc.source = m_background;
        SetSpriteSourceRect(Rect{0, 0, rect.w, rect.h});
        m_sprite->m_desc.op = int32_t(BlitOp::Blend);
    }
    return 1;
}

void CTacFacilityWin::BuildPanel(const Rect& panel)
{
    m_panelRect = panel;
    m_panelSurface = NewSurface(m_allocator);
    // The surface reaches from the origin to the panel's far corner, so the panel's x and y serve
    // unchanged as surface coordinates. A panel at x 20 and 188 wide needs a surface 208 wide.
    if (m_panelSurface == nullptr || !m_panelSurface->Create(panel.x + panel.w, panel.y + panel.h, m_allocator)) {
        DeleteSurface(m_panelSurface);
        m_panelSurface = nullptr;
        return;
    }
    m_panelSurface->Clear();
    m_panelSprite.SetSurface(m_panelSurface, kCityWindowPriority, nullptr, int32_t(BlitOp::Blend));
    m_panelSprite.SetAlpha(255);
    m_panelSprite.SetVisible(1);
}

CQorvuStrNarButton* CTacFacilityWin::MakeControl(int index, const Rect& rect, const char* caption)
{
    // Index 0 is refused along with those past the end, so a control has an index from 1 to 7.
    if (index <= 0 || index >= kControlSlots) {
        return nullptr;
    }
    CQorvuStrNarButton* button = MakeTextButton(m_allocator, int32_t(MakeControlId(kCityWindowDialogId, index)),
                                                m_priority + 1, this, rect, caption);
    if (button != nullptr) {
        button->m_flags |= ViewFlags::kAlphaHitTest;
    }
    m_controls[index] = button;
    return button;
}

CQorvuButton* CTacFacilityWin::MakePictureControl(int index, const Rect& rect, const int (&images)[6], bool exact)
{
    if (index <= 0 || index >= kControlSlots) {
        return nullptr;
    }
    CQorvuButton* button = MakeView<CQorvuButton>(m_allocator);
    if (button == nullptr) {
        return nullptr;
    }
    // The button takes its picture's size at the box's corner, so the picture is not stretched.
    Rect box = rect;
    Rect picture;
    // The box can shrink but not grow: a 48 x 48 picture in a 60 x 40 box gives 48 x 40. Without a
    // first picture the box stays as given.
    if (images[0] >= 0 && FindImageRect(images[0], &picture) != nullptr && picture.w > 0 && picture.h > 0) {
        box.w = std::min(box.w, picture.w);
        box.h = std::min(box.h, picture.h);
    }
    PlaceView(button, m_allocator, int32_t(MakeControlId(kCityWindowDialogId, index)), m_priority + 1, this, box);
    SetButtonStateImages(button, images[0], images[1], images[2], images[3], images[4], images[5]);
    button->Refresh();
    if (exact) {
        button->m_flags |= ViewFlags::kAlphaHitTest;
    }
    // PlaceView was handed this window as the parent; the link is cleared so that AddChild takes
    // in a view without one.
    button->m_parent = nullptr;
    AddChild(button);
    m_controls[index] = button;
    return button;
}

void CTacFacilityWin::LinkPanel()
{
    // The manager test makes repeated calls harmless: a sprite already on a screen is not added
    // again.
    if (m_panelSurface != nullptr && m_panelSprite.GetManager() == nullptr) {
        AddSpriteToTopScreen(&m_panelSprite);
    }
}

int CTacFacilityWin::DetachSprites()
{
    // The panel's sprite was added to the top screen directly and not as a child view, so it is
    // taken off here.
    m_panelSprite.RemoveFromManager();
    return CView::DetachSprites();
}

void CTacFacilityWin::DimBackground()
{
    if (CQorvuScreenEffect* dim = TopDimEffect()) {
        // One priority below the window, so the dim falls on what lies behind it and not on the
        // window.
        dim->Begin(kCityWindowDimMs, m_priority - 1, kCityWindowDimLevel, 0);
    }
}

void CTacFacilityWin::UndimBackground()
{
    if (CQorvuScreenEffect* dim = TopDimEffect()) {
        dim->End(kCityWindowDimMs, 0);
    }
}

void CTacFacilityWin::ReleaseWindow()
{
    // The sprite leaves the screen and is reset before its surface is deleted, so nothing draws
    // from freed pixels. The same holds further down for the window's own sprite and the
    // background.
    m_panelSprite.RemoveFromManager();
    m_panelSprite.ResetState();
    DeleteSurface(m_panelSurface);
    m_panelSurface = nullptr;
    for (CQorvuButton*& control : m_controls) {
        FreeChild(this, control, m_allocator);
    }
    CView::ReleaseSprite();
    if (m_holdsButtonImages) {
        HoldImageSets6To9(0);
        m_holdsButtonImages = false;
    }
    if (m_holdsOrnamentSet) {
        ReleaseImageSet(kOrnamentSet);
        m_holdsOrnamentSet = false;
    }
    DeleteSurface(m_background);
    m_background = nullptr;
}

bool CTacFacilityWin::BeginPanel(CTextArea& area, int imageSet, int picture)
{
    // On false the text area has not been pointed at the panel, so the caller should draw no text.
    if (m_panelSurface == nullptr) {
        return false;
    }
    m_panelSurface->Clear();
    const Rect& p = m_panelRect;
    m_panelSurface->FillRect(p, kFillCopy, 0xFF000000);
    Rect source;
    const int loaded = LoadImageSet(imageSet);
    const bool pictured = loaded != 0 && FindImageRect(picture, &source) != nullptr;
    if (pictured) {
        // The panel was just filled with black, so adding the picture gives its own colours.
        BlitImageToRect(Rect{p.x, p.y, source.w, source.h}, picture, m_panelSurface, BlitOp::Add, BlitFilter::None);
    } else {
        m_panelSurface->FillRect(Rect{p.x, p.y, p.w, 2}, kFillCopy, kRimColour);
        m_panelSurface->FillRect(Rect{p.x, p.y + p.h - 2, p.w, 2}, kFillCopy, kRimColour);
    }
    // Depends on the load and not on the picture: a set that loaded but lacks the picture must be
    // released too.
    if (loaded != 0) {
        ReleaseImageSet(imageSet);
    }
    area.SetSurface(m_panelSurface);
    return true;
}

void CTacFacilityWin::SetAllVisible(int flag, bool input)
{
    if (m_panelSurface != nullptr) {
        m_panelSprite.SetVisible(flag);
    }
    for (CQorvuButton* control : m_controls) {
        if (control != nullptr) {
            control->SetVisible(flag);
            // Without the input flag the controls' input state is left as it was and just their
            // visibility changes.
            if (input) {
                control->SetInputEnabled(flag);
            }
        }
    }
    CView::SetVisible(flag);
}

void DrawPanelText(CTextArea& area, const Rect& panel, const Rect& r, int style, const char* text)
{
    // The area doubles as the wrapping box, so it is narrowed for this text and put back. With the
    // panel at (20, 600), an r of (10, 8, 168, 40) becomes (30, 608, 168, 40).
    const Rect whole = area.m_area;
    ApplyTextStyle(style, &area);
    area.m_area = Rect{panel.x + r.x, panel.y + r.y, r.w, r.h};
    area.m_pen = TextPoint{area.m_area.x, area.m_area.y};
    area.DrawString(text);
    area.m_area = whole;
}

void DrawPanelLabel(CTextArea& area, const Rect& panel, const Rect& r, int style, const char* text, int centred)
{
    ApplyTextStyle(style, &area);
    if (centred != 0) {
        // The text goes through "%s", so a percent sign in it is printed and not read as a format.
        area.DrawFormatAnchored(panel.x + r.x + r.w / 2, 2, panel.y + r.y, "%s", text);
    } else {
        area.DrawFormatAnchored(panel.x + r.x, 0, panel.y + r.y, "%s", text);
    }
}

void DrawPanelNumber(CTextArea& area, const Rect& panel, const Rect& r, int style, const char* format, int value,
                     int rightAligned)
{
    ApplyTextStyle(style, &area);
    if (rightAligned != 0) {
        // Right-aligned figures are anchored at r's right edge, so numbers of different length end
        // at the same x. The format must take exactly one int.
        area.DrawFormatAnchored(panel.x + r.x + r.w, 1, panel.y + r.y, format, value);
    } else {
        area.DrawFormatAt(panel.x + r.x, panel.y + r.y, format, value);
    }
}
