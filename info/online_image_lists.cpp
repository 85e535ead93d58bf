/*
 * Draws the buttons of three picture lists and builds the list controls that hold them. A control
 * sets its spacing, then calls ComputeGeometry and Build, and its CreateButton makes one button
 * for a slot. Two of the button classes paint the item in DrawContent, tint it for the current
 * state in ComposeState and add captions in DrawOverlay, while the user card does its painting in
 * ComposeState alone. Those same two leave a band above the picture for the captions, and the
 * mouse handlers ignore presses there. Temporary surfaces are deleted and image sets released in
 * the method that obtained them.
 */
#include "info/online_image_lists.h"

#include <algorithm>
#include <new>

#include "blit/surface.h"
#include "frontend/startup/pick_state.h"
#include "ovgl/memory_allocator.h"
#include "ovgl/system.h"
#include "platform/text_format.h"
#include "ui/draw/draw_utils.h"
#include "ui/sprite/image_sprite.h"
#include "ui/sprite/sprite.h"
#include "ui/image/image_set_cache.h"
#include "ui/text/text_area.h"
#include "ui/view/view_event.h"
#include "ui/widget/net_card.h"
#include "world/online_tables.h"

namespace {

constexpr int kCardFaceSet = 112;
constexpr int kHoverFirst = 1793, kHoverLast = 1801;
constexpr int kMedalSet = 97;
constexpr int kMedalImages[5] = {1722, 1723, 1724, 1725, 1726};
constexpr int kPartsFrameSet = 69, kPartsFrameFirst = 726, kPartsFrameLast = 734;
constexpr uint32_t kPlainTint = 0x40404040, kHoverTint = 0x40606060, kDarkTint = 0x40202020;
constexpr int kMaxRankShown = 9999999;
constexpr int kMaxFameShown = 9999999;
constexpr Size kNormalCard{164, 220}, kLargeCard{276, 380};
constexpr Size kPlateContent{256, 360};
constexpr Size kPartContent{224, 312};
constexpr int kTextColour = int(0xFFEFDFCE);

// Builds a button of type T in memory from the given allocator, or from the root allocator when
// that is null. The allocator actually used is also T's first constructor argument. If no memory
// is had the slot becomes null, so loops over the buttons must test each one.
template <typename T, typename... A>
void MakeButton(CImageListBtn** slot, ovgl::IMemoryAllocator* allocator, A... args)
{
    if (allocator == nullptr) {
        allocator = ovgl::GetRootAllocator();
    }
    void* block = allocator != nullptr ? allocator->Alloc(sizeof(T), &ovgl::kProgramRecord) : nullptr;
    *slot = block != nullptr ? new (block) T(allocator, args...) : nullptr;
}

// Draws an image at its own size; only the width and height of the rectangle found are used. An
// image that is not found draws nothing.
void BlitImageAt(int x, int y, int image, CQorvuSurface* surface)
{
    Rect r;
    if (FindImageRect(image, &r) != nullptr) {
        BlitImageToRect(Rect{x, y, r.w, r.h}, image, surface, BlitOp::Blend, BlitFilter::None);
    }
}

// States 4 and up are dark, 1 and 3 get the hover tint, and 0 and 2 stay plain. The plate parts
// choose their tint differently, see their ComposeState.
uint32_t StateTint(int s)
{
    return s >= 4 ? kDarkTint : (s == 1 || s == 3) ? kHoverTint : kPlainTint;
}

void DrawCentredText(CQorvuSurface* surface, const Rect& r, int font, uint32_t colour, const char* text)
{
    if (surface == nullptr || text == nullptr || text[0] == '\0') {
        return;
    }
    CTextArea area(surface);
    area.SetFontSize(font);
    // The style goes on before the colours, so the caller's colour is the last one set.
    ApplyTextStyle(0, &area);
    area.SetColors(colour, colour);
    area.m_area = r;
    area.m_wrap = 0;
    // The anchor is half the width of the rectangle: 105 for one 210 wide. The text goes in as an
    // argument to "%s", so a percent sign in a name is not read as a format.
    area.DrawFormatAnchored(r.w / 2, 2, 0, "%s", text);
}

// Presses and moves above the lower part of a plate do not reach the button.
bool InHitArea(const CView* button, int32_t clientY, int top)
{
    // The message's y is turned into a distance from the button's top. With the button at y 100
    // and top 74, a y of 173 gives 73 and is refused, while 174 gives 74 and is accepted. The x
    // position is not tested here.
    const FieldPoint at = button->GetAbsolutePosition();
    const Rect r = button->GetRect();
    // A button no taller than the caption band has no active part at all.
    if (r.w <= 0 || r.h <= top) {
        return false;
    }
    const int32_t y = clientY - at.y;
    return y >= top && y < r.h;
}

// Null when there is no item or the item has no object, so callers need a single test before they
// read the record.
const uint8_t* RecordBytes(const PickItem* item)
{
    return item != nullptr && item->object != nullptr ? item->object->GetRecord() : nullptr;
}

} // namespace

// ---- user cards ----

CImageListNetUserCardBtn::CImageListNetUserCardBtn(ovgl::IMemoryAllocator* allocator, const ImageListColumnSpec* first,
                                                   const ImageListColumnSpec* second, int width, int height,
                                                   int layout)
    : CImageListBtn(allocator, first, second, width, height, layout == 1   ? kNormalCard.w
                                                             : layout == 3 ? kLargeCard.w
                                                                           : 0,
                    layout == 1   ? kNormalCard.h
                    : layout == 3 ? kLargeCard.h
                                  : 0),
      m_layout(layout)
{
    m_hiddenColumn = -1;
}

CQorvuSurface* CImageListNetUserCardBtn::GetPicture()
{
    // Layouts other than 1 and 3 have a content size of 0 x 0; the minimum of 1 still gives them a
    // real surface.
    return NewClearSurface(m_buttonAllocator, std::max(m_contentWidth, 1), std::max(m_contentHeight, 1));
}

void CImageListNetUserCardBtn::ReleaseSprite()
{
    ForgetItem();
    CImageListBtn::ReleaseSprite();
}

// The content argument is unused: DrawContent is empty for this class, so the card is painted
// afresh for the state being composed. Without a user card, a state surface or a content size, the
// state is neither changed nor shown.
void CImageListNetUserCardBtn::ComposeState(CQorvuSurface*, int down)
{
    const int s = ItemState(down);
    LoadImageSet(kCardFaceSet);
    const auto* card = m_item != nullptr ? dynamic_cast<const CNetUserCard*>(m_item->object) : nullptr;
    CQorvuSurface* state = m_states[s];
    CQorvuSurface* temp = card != nullptr && state != nullptr && m_contentWidth > 0
                              ? NewClearSurface(m_buttonAllocator, m_contentWidth, m_contentHeight)
                              : nullptr;
    if (temp != nullptr) {
        temp->FillRect(Rect{0, 0, m_contentWidth, m_contentHeight}, 0, 0);
        // The hover frame goes down before the card, so the card covers it wherever the two
        // overlap.
        if (s == 1 || s == 3) {
            DrawImageFrame(kHoverFirst, kHoverLast, &temp, Rect{2, 0, m_contentWidth, m_contentHeight}, 0,
                           m_buttonAllocator, BlitOp::Copy);
        }
        DrawNetCard(card->GetMasterIndex(), card->GetExp(), m_layout, temp, 1, m_buttonAllocator);
        state->FillRect(Rect{0, 0, m_width, m_height}, 0, 0);
        // The card is painted at its full layout size and then scaled to the button, so a 276 x
        // 380 large card fits whatever size the list gives its buttons.
        BlitRectTinted(Rect{0, 0, m_width, m_height}, Rect{0, 0, m_contentWidth, m_contentHeight}, state, temp,
                       StateTint(s), 255, BlitFilter::Bilinear, BlitOp::Blend);
        DeleteSurface(temp);
        ShowStateImage(s);
    }
    // Outside the test above, so the load at the top is matched even when nothing was drawn.
    ReleaseImageSet(kCardFaceSet);
}

// ---- record plates ----

CImageListRecordCardBtn::~CImageListRecordCardBtn()
{
    m_fame = nullptr;
}

// The rank is compared as unsigned: 0 and 1 share the first picture, 3 gives 1724, 99 gives 1725
// and 100 gives 1726. A negative rank becomes a huge number and also gives 1726.
int CImageListRecordCardBtn::MedalImage(int32_t rank)
{
    const uint32_t r = uint32_t(rank);
    return r <= 1 ? kMedalImages[0] : r == 2 ? kMedalImages[1] : r == 3 ? kMedalImages[2] : r < 100 ? kMedalImages[3]
                                                                                                   : kMedalImages[4];
}

void CImageListRecordCardBtn::Create(int32_t id, uint32_t priority, const Rect& rect, CView* parent)
{
    CImageListBtn::Create(id, priority, rect, parent);
}

void CImageListRecordCardBtn::SetItem(PickItem* item)
{
    CImageListBtn::SetItem(item);
}

void CImageListRecordCardBtn::DrawContent(CQorvuSurface* surface)
{
    if (surface == nullptr) {
        return;
    }
    // Cleared before the record is looked up, so a button without an item ends up blank and does
    // not keep the last plate.
    surface->FillRect(Rect{0, 0, surface->Width(), surface->Height()}, 0, 0);
    const uint8_t* record = RecordBytes(m_item);
    if (record == nullptr) {
        return;
    }
    NetUserPlateData plate;
    ReadNetUserPlate(record, &plate);
    CQorvuSurface* drawn = NewClearSurface(m_buttonAllocator, kPlateContent.w, kPlateContent.h);
    if (drawn == nullptr) {
        return;
    }
    DrawNetUserPlate(drawn, &plate);
    const Size size = GetNetUserPlateSize();
    // The target is limited to the surface's own size. The plain tint is used here because
    // ComposeState applies the tint of the state.
    BlitRectTinted(Rect{0, 0, std::min(size.w, surface->Width()), std::min(size.h, surface->Height())},
                   Rect{0, 0, size.w, size.h}, surface, drawn, kPlainTint, 255, BlitFilter::None, BlitOp::Copy);
    DeleteSurface(drawn);
}

void CImageListRecordCardBtn::ComposeState(CQorvuSurface* content, int down)
{
    const int s = ItemState(down);
    CQorvuSurface* state = m_states[s];
    if (state == nullptr) {
        return;
    }
    // The plate is blended, not copied, so the old picture has to be cleared first or it would
    // show through. With no content the cleared state is still shown.
    state->FillRect(Rect{0, 0, m_width, m_height}, 0, 0);
    if (content != nullptr) {
        // The y of 74 equals kHitTop: the plate starts just where the button begins to react to
        // the mouse. Change the two together.
        BlitRectTinted(Rect{13, 74, kPlateContent.w, kPlateContent.h}, Rect{0, 0, kPlateContent.w, kPlateContent.h},
                       state, content, StateTint(s), 255, BlitFilter::None, BlitOp::Blend);
    }
    ShowStateImage(s);
}

// Medal, rank and fame are placed within the top 74 rows, above the plate; the lowest text box,
// the fame, ends at 64.
void CImageListRecordCardBtn::DrawOverlay(CQorvuSurface* surface)
{
    const uint8_t* record = RecordBytes(m_item);
    if (surface == nullptr || record == nullptr) {
        return;
    }
    NetUserPlateData plate;
    ReadNetUserPlate(record, &plate);
    const int32_t rank = int32_t(plate.rank);
    LoadImageSet(kMedalSet);
    BlitImageAt(45, -4, MedalImage(rank), surface);
    ReleaseImageSet(kMedalSet);
    char text[32];
    // Limits the number to seven digits, so a score of 12000000 reads 9999999.
    const int fame = std::min<int>(int(plate.score), kMaxFameShown);
    FormatTextBounded(text, int(sizeof(text)), "勇名 %d", fame);
    DrawCentredText(surface, Rect{20, 44, 210, 20}, 0, uint32_t(kTextColour), text);
    // Ranks below 4 show the medal without a number. Rank 57 is written "57位" in font 1 in a small
    // box, while 1234 uses font 0 in a wider one. As the comparison is unsigned, a negative rank
    // counts as very large and is shown as 9999999.
    if (uint32_t(rank) >= 4) {
        FormatTextBounded(text, int(sizeof(text)), "%d位", std::min<uint32_t>(uint32_t(rank), kMaxRankShown));
        if (uint32_t(rank) < 100) {
            DrawCentredText(surface, Rect{101, 6, 48, 24}, 1, uint32_t(kTextColour), text);
        } else {
            DrawCentredText(surface, Rect{80, 8, 90, 20}, 0, 0xFFFFF7E5, text);
        }
    }
}

void CImageListRecordCardBtn::OnEvent(ViewEvent& event)
{
    CImageListBtn::OnEvent(event);
}

void CImageListRecordCardBtn::OnMouseMove(const InputMessage& message)
{
    if (!InHitArea(this, message.y, kHitTop)) {
        // Moving up from the plate into the caption band counts as leaving the button, although
        // the pointer is still inside its rectangle.
        OnMouseLeave();
        return;
    }
    CImageListBtn::OnMouseMove(message);
}

void CImageListRecordCardBtn::OnLButtonDown(const InputMessage& message)
{
    if (InHitArea(this, message.y, kHitTop)) {
        CImageListBtn::OnLButtonDown(message);
    }
}

void CImageListRecordCardBtn::OnLButtonUp(const InputMessage& message)
{
    if (InHitArea(this, message.y, kHitTop)) {
        CImageListBtn::OnLButtonUp(message);
    }
}

void CImageListRecordCardBtn::OnLButtonDblClk(const InputMessage& message)
{
    if (InHitArea(this, message.y, kHitTop)) {
        CImageListBtn::OnLButtonDblClk(message);
    }
}

void CImageListRecordCardBtn::SetTint(uint32_t tint)
{
    // The tint is written straight to the sprite and not kept here, so a call made while there is
    // no sprite has no effect.
    if (CQorvuSprite* sprite = m_sprite) {
        sprite->m_desc.tint = tint;
    }
}

// ---- plate parts ----

CImageListRecordCardPartsBtn::CImageListRecordCardPartsBtn(ovgl::IMemoryAllocator* allocator,
                                                           const ImageListColumnSpec* first,
                                                           const ImageListColumnSpec* second, int32_t ownerA,
                                                           int32_t ownerB, int width, int height)
    : CImageListBtn(allocator, first, second, width, height, kPartContent.w, kPartContent.h), m_ownerA(ownerA),
      m_ownerB(ownerB)
{
}

CImageListRecordCardPartsBtn::~CImageListRecordCardPartsBtn() = default;

void CImageListRecordCardPartsBtn::Create(int32_t id, uint32_t priority, const Rect& rect, CView* parent)
{
    CImageListBtn::Create(id, priority, rect, parent);
}

void CImageListRecordCardPartsBtn::SetVariant(int32_t variant)
{
    // Stored before Redraw, because DrawContent reads the variant when it paints the preview.
    m_variant = variant;
    ForgetItem();
    Redraw(1);
}

void CImageListRecordCardPartsBtn::DrawContent(CQorvuSurface* surface)
{
    if (surface == nullptr) {
        return;
    }
    surface->FillRect(Rect{0, 0, surface->Width(), surface->Height()}, 0, 0);
    // An item whose object is not a CNetParts leaves the surface cleared.
    const auto* part = m_item != nullptr ? dynamic_cast<const CNetParts*>(m_item->object) : nullptr;
    if (part == nullptr) {
        return;
    }
    CQorvuSurface* drawn = NewClearSurface(m_buttonAllocator, 156, 218);
    if (drawn == nullptr) {
        return;
    }
    DrawNetPartPreview(drawn, part->GetPictureId(), m_variant);
    // The preview is drawn at 156 x 218 and enlarged about 1.43 times to the 224 x 312 content.
    // ComposeState scales it back to 156 x 218, so these sizes depend on each other.
    BlitRectTinted(Rect{0, 0, kPartContent.w, kPartContent.h}, Rect{0, 0, drawn->Width(), drawn->Height()}, surface,
                   drawn, kPlainTint, 255, BlitFilter::Bilinear, BlitOp::Copy);
    DeleteSurface(drawn);
}

void CImageListRecordCardPartsBtn::ComposeState(CQorvuSurface* content, int down)
{
    const int s = ItemState(down);
    CQorvuSurface* state = m_states[s];
    if (state == nullptr) {
        return;
    }
    // Unlike StateTint, this gives state 2 the hover tint too; only state 0 is plain.
    const uint32_t tint = s == 0 ? kPlainTint : s >= 4 ? kDarkTint : kHoverTint;
    state->FillRect(Rect{0, 0, m_width, m_height}, 0, 0);
    if (content != nullptr) {
        // The part begins at y 38, the same as kHitTop, and ends at 256, within the 260 that the
        // list passes as button height.
        BlitRectTinted(Rect{0, 38, 156, 218}, Rect{0, 0, kPartContent.w, kPartContent.h}, state, content, tint, 255,
                       BlitFilter::Bilinear, BlitOp::Blend);
    }
    ShowStateImage(s);
}

void CImageListRecordCardPartsBtn::DrawOverlay(CQorvuSurface* surface)
{
    if (surface == nullptr) {
        return;
    }
    LoadImageSet(kPartsFrameSet);
    // The frame is drawn even without an item and before the name, which must lie on top of it. It
    // is 36 high and so stays above the part at 38.
    DrawImageFrame(kPartsFrameFirst, kPartsFrameLast, &surface, Rect{-5, 0, 156, 36}, 0, m_buttonAllocator,
                   BlitOp::Blend);
    ReleaseImageSet(kPartsFrameSet);
    const uint8_t* record = RecordBytes(m_item);
    if (record != nullptr) {
        // The name is read as text starting 4 bytes into the record and must end with a zero byte.
        DrawCentredText(surface, Rect{16, 8, 120, 20}, 0, 0xFF000000, reinterpret_cast<const char*>(record + 4));
    }
}

void CImageListRecordCardPartsBtn::OnEvent(ViewEvent& event)
{
    CImageListBtn::OnEvent(event);
}

void CImageListRecordCardPartsBtn::OnMouseMove(const InputMessage& message)
{
    // Same rule as for the record plate, with a band of 38 rows: above it the hover ends.
    if (!InHitArea(this, message.y, kHitTop)) {
        OnMouseLeave();
        return;
    }
    CImageListBtn::OnMouseMove(message);
}

void CImageListRecordCardPartsBtn::OnLButtonDown(const InputMessage& message)
{
    if (InHitArea(this, message.y, kHitTop)) {
        CImageListBtn::OnLButtonDown(message);
    }
}

void CImageListRecordCardPartsBtn::OnLButtonUp(const InputMessage& message)
{
    if (InHitArea(this, message.y, kHitTop)) {
        CImageListBtn::OnLButtonUp(message);
    }
}

void CImageListRecordCardPartsBtn::OnLButtonDblClk(const InputMessage& message)
{
    if (InHitArea(this, message.y, kHitTop)) {
        CImageListBtn::OnLButtonDblClk(message);
    }
}

void CImageListRecordCardPartsBtn::SetTint(uint32_t tint)
{
    if (CQorvuSprite* sprite = m_sprite) {
        sprite->m_desc.tint = tint;
    }
}

// ---- the controls ----

CNetUserCardImageListCtrl::CNetUserCardImageListCtrl(uint32_t priority, const FieldPoint& position, PickItem* items,
                                                     const ImageListColumnSpec& first,
                                                     const ImageListColumnSpec& second, CView* parent,
                                                     ovgl::IMemoryAllocator* allocator, int margin, int topInset)
    : CImageListCtrl(priority, position, 0, 1000, items, 1, first, second, 4, parent, allocator, 250, 342)
{
    m_gap = 0;
    m_margin = margin;
    m_topInset = topInset;
    ComputeGeometry();
    // Build is called here and not left to the base constructor, where a virtual call to
    // CreateButton could not reach this class's version. The spacing fields are set before the
    // geometry is computed.
    Build();
}

CNetUserCardImageListCtrl::~CNetUserCardImageListCtrl()
{
    // The qualified name fixes which version runs, with no virtual dispatch.
    CImageListBase::ReleaseSprite();
}

void CNetUserCardImageListCtrl::CreateButton(int i)
{
    const Size s = CentreButtonSize();
    // Layout 3 selects the large card; the size passed with it is the button's, to which
    // ComposeState scales the card. The specs are the control's own members, so the pointers stay
    // valid as long as the control lives.
    MakeButton<CImageListNetUserCardBtn>(&m_buttons[i], m_allocator, &m_firstSpec, &m_secondSpec, s.w, s.h, 3);
}

CRecordCardImageListCtrl::CRecordCardImageListCtrl(uint32_t priority, const FieldPoint& position, int count,
                                                   PickItem* items, const ImageListColumnSpec& first,
                                                   const ImageListColumnSpec& second, CView* parent,
                                                   ovgl::IMemoryAllocator* allocator, int margin, int topInset)
    : CImageListCtrl(priority, position, count, 100, items, 1, first, second, 4, parent, allocator, 248, 390)
{
    m_gap = 4;
    m_margin = margin;
    m_topInset = topInset;
    ComputeGeometry();
    Build();
}

CRecordCardImageListCtrl::~CRecordCardImageListCtrl()
{
    CImageListBase::ReleaseSprite();
}

void CRecordCardImageListCtrl::CreateButton(int i)
{
    const Size s = CentreButtonSize();
    // The content size must be that of the plate, since ComposeState reads a 256 x 360 area from
    // the content.
    MakeButton<CImageListRecordCardBtn>(&m_buttons[i], m_allocator, &m_firstSpec, &m_secondSpec, s.w, s.h,
                                        kPlateContent.w, kPlateContent.h);
}

CRecordCardPartsImageListCtrl::CRecordCardPartsImageListCtrl(int32_t ownerA, int32_t ownerB, int32_t variant,
                                                             uint32_t priority, const FieldPoint& position, int count,
                                                             PickItem* items, const ImageListColumnSpec& first,
                                                             const ImageListColumnSpec& second, CView* parent,
                                                             ovgl::IMemoryAllocator* allocator, int margin,
                                                             int topInset)
    : CImageListCtrl(priority, position, count, 1000, items, 1, first, second, 4, parent, allocator, 156, 260),
      m_ownerA(ownerA), m_ownerB(ownerB), m_variant(variant)
{
    m_gap = 4;
    m_margin = margin;
    m_topInset = topInset;
    ComputeGeometry();
    // The owners and the variant are set in the initialiser list, so they already hold their
    // values if CreateButton runs from here.
    Build();
}

CRecordCardPartsImageListCtrl::~CRecordCardPartsImageListCtrl()
{
    CImageListBase::ReleaseSprite();
}

void CRecordCardPartsImageListCtrl::CreateButton(int i)
{
    const Size s = CentreButtonSize();
    MakeButton<CImageListRecordCardPartsBtn>(&m_buttons[i], m_allocator, &m_firstSpec, &m_secondSpec, m_ownerA,
                                             m_ownerB, s.w, s.h);
    // A slot left null by a failed allocation makes the cast null and is skipped. The field is
    // written directly, not through SetVariant, so a new button is not redrawn at this point.
    if (auto* button = dynamic_cast<CImageListRecordCardPartsBtn*>(m_buttons[i])) {
        button->m_variant = m_variant;
    }
}

void CRecordCardPartsImageListCtrl::SetVariant(int32_t variant)
{
    // Kept in the control as well as in the buttons, so one created later starts with the same
    // variant.
    m_variant = variant;
    for (CImageListBtn* b : m_buttons) {
        if (auto* button = dynamic_cast<CImageListRecordCardPartsBtn*>(b)) {
            button->SetVariant(variant);
        }
    }
}

void CRecordCardPartsImageListCtrl::SetVisible(int flag)
{
    // The flag goes to each existing button first and to the list itself last; empty slots are
    // passed over.
    for (CImageListBtn* button : m_buttons) {
        if (button != nullptr) {
            button->SetVisible(flag);
        }
    }
    CImageListCtrl::SetVisible(flag);
}

void CRecordCardPartsImageListCtrl::SetInputEnabled(int flag)
{
    // Works like SetVisible: the buttons first, then the list.
    for (CImageListBtn* button : m_buttons) {
        if (button != nullptr) {
            button->SetInputEnabled(flag);
        }
    }
    CImageListCtrl::SetInputEnabled(flag);
}
