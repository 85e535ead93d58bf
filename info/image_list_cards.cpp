/*
 * Draws network cards, player plates and plate parts as picture buttons, and sets up the lists
 * that hold them. A list's CreateButton puts a typed button into a slot of m_buttons, and the
 * button then turns its item's object into a picture, a tinted surface for its current state and
 * an overlay of medal, panel or text. Objects are recognised by dynamic_cast, so an item of
 * another type gives an empty picture or default values. Image sets are held just while they are
 * drawn from. Child views belong to their button and are freed in ReleaseSprite, which the
 * destructors call again. The list constructors that call Build do so in their own bodies, once
 * the members CreateButton reads are set.
 */
#include "info/image_list_cards.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "blit/surface.h"
#include "host/bytes.h"
#include "info/pick_state.h"
#include "ovgl/memory_allocator.h"
#include "ovgl/system.h"
#include "ui/draw/draw_utils.h"
#include "ui/image/image_set_cache.h"
#include "ui/sprite/image_sprite.h"
#include "ui/sprite/sprite_screen.h"
#include "ui/text/text_area.h"
#include "ui/view/view_objects.h"
#include "ui/widget/net_card.h"
#include "ui/widget/param_view.h"
#include "world/online_tables.h"

namespace {

constexpr int kCardSet = 112;
constexpr int kHoverFrameFirst = 1793, kHoverFrameLast = 1801;
constexpr int kMedalSet = 97;
constexpr int kMedalFirst = 1722;
constexpr int kPanelSet = 69, kPanelFirst = 726, kPanelLast = 734;
constexpr uint32_t kHoverTint = 0x40606060u, kDisabledTint = 0x40202020u;
// Caps both the fame value and the printed rank, which keeps either at seven digits.
constexpr int32_t kFameLimit = 9999999;
// The origin is where the plate lands in the state surface; the width and height are only an upper
// bound for the copied part.
constexpr Rect kPlateTo{13, 74, 256, 360};
constexpr Rect kPartsFrom{0, 0, 224, 312};
// Starts 38 rows down, the height of kPartsHead, so the picture stays below the name panel. The
// two must change together.
constexpr Rect kPartsTo{0, 38, 156, 218};
constexpr int kPartsHead = 38;
// Both words are -1, the hidden column, so buttons made with it show no column text.
constexpr ImageListColumnSpec kNoPlate{-1, -1};

// States come from ItemState: 0 and 1 plain, 2 and 3 selected or down, 4 and 5 disabled, the odd
// one of each pair hovered. With hoverFromOne, state 2 is tinted as well, so a selected button
// stands out without the cursor; otherwise state 2 stays neutral and just 1 and 3 are tinted.
uint32_t StateTint(int state, bool hoverFromOne)
{
    if (state >= 4) {
        return kDisabledTint;
    }
    const bool hover = hoverFromOne ? state >= 1 : (state == 1 || state == 3);
    return hover ? kHoverTint : kNeutralTint;
}

// A button's own part let go (release) and given back to the allocator.
template <class Part, class Release> void FreePart(Part*& part, ovgl::IMemoryAllocator* allocator, Release release)
{
    // The null test and the reset below let a release run twice, as happens when ReleaseSprite is
    // called before the destructor calls it again.
    if (part != nullptr) {
        release(part);
        DeleteViewObject(allocator, part);
        part = nullptr;
    }
}

// The plates show ranking entries.
const CNetRanking* RankingOf(const CObject* object)
{
    // Gives null for a null object as well as for another type, so callers need one test.
    return dynamic_cast<const CNetRanking*>(object);
}

} // namespace

// ---- the card button

CImageListNetUserCardBtn::CImageListNetUserCardBtn(ovgl::IMemoryAllocator* allocator, const ImageListColumnSpec* first,
                                                   const ImageListColumnSpec* second, int width, int height, int layout)
    : CImageListBtn(allocator, first, second, width, height,
                    layout == 1   ? kNetNormalCard.w
                    : layout == 3 ? kNetLargeCard.w
                                  : 0,
                    layout == 1   ? kNetNormalCard.h
                    : layout == 3 ? kNetLargeCard.h
                                  : 0),
      m_layout(layout)
{
}

// Returns -1 when the object is null or no card; experience is written in all cases, so the caller
// never reads a stale value.
int CImageListNetUserCardBtn::CardOf(const CObject* object, uint32_t* experience)
{
    *experience = 0;
    if (const auto* user = dynamic_cast<const CNetUserCard*>(object)) {
        *experience = user->GetExp();
        return user->GetMasterIndex();
    }
    // The stack of the master table shows its cards as they come, without experience.
    const auto* card = dynamic_cast<const CNetCard*>(object);
    return card != nullptr ? card->GetCardId() : -1;
}

// Only a blank surface, since ComposeState ignores its content argument and draws the card itself.
// Its size is zero for a layout other than 1 or 3, as the constructor sets it.
CQorvuSurface* CImageListNetUserCardBtn::GetPicture()
{
    return NewClearSurface(m_buttonAllocator, m_contentWidth, m_contentHeight);
}

void CImageListNetUserCardBtn::ComposeState(CQorvuSurface*, int down)
{
    const int s = ItemState(down);
    const int held = LoadImageSet(kCardSet);
    uint32_t experience = 0;
    const int card = m_item != nullptr ? CardOf(m_item->object, &experience) : -1;
    // The card is put together at its content size on a temporary surface and scaled to the button
    // in one step, so frame and card shrink alike. Without a card there is no surface, and the
    // state image is left as it was.
    CQorvuSurface* picture = card >= 0 ? NewClearSurface(m_buttonAllocator, m_contentWidth, m_contentHeight) : nullptr;
    CQorvuSurface* state = m_states[s];
    if (picture != nullptr && state != nullptr) {
        // The frame goes down before the card, so the card covers its middle. State 5, hovered but
        // disabled, gets no frame.
        if (s == 1 || s == 3) {
            DrawImageFrame(kHoverFrameFirst, kHoverFrameLast, &picture, Rect{2, 0, m_contentWidth, m_contentHeight}, 0,
                           m_buttonAllocator, BlitOp::Blend);
        }
        DrawNetCard(card, experience, m_layout, picture, 1, m_buttonAllocator);
        state->FillRect(Rect{0, 0, m_width, m_height}, 0, 0);
        BlitRectTinted(Rect{0, 0, m_width, m_height}, Rect{0, 0, m_contentWidth, m_contentHeight}, state, picture,
                       StateTint(s, false), 255, BlitFilter::Bilinear, BlitOp::Copy);
        ShowStateImage(s);
    }
    // The temporary surface belongs to this call, and the set is released only if the load above
    // reported success, to keep the holds balanced.
    DeleteSurface(picture);
    if (held != 0) {
        ReleaseImageSet(kCardSet);
    }
}

void CImageListNetUserCardBtn::ReleaseSprite()
{
    // Drops the cached object pointer first, so the button does not go on comparing new items with
    // an object from before the release.
    ForgetItem();
    CImageListBtn::ReleaseSprite();
}

// ---- the player plate

CImageListRecordCardBtn::~CImageListRecordCardBtn()
{
    // For a plate part this is the second pass: the derived destructor has already come through
    // here, and m_fame is null by then.
    CImageListRecordCardBtn::ReleaseSprite();
}

void CImageListRecordCardBtn::Create(int32_t id, uint32_t priority, const Rect& rect, CView* parent)
{
    // The base comes first because the fame view is created as a child of this button. If that
    // view cannot be made the plate still works, as SetItem and DrawOverlay test m_fame.
    CImageListBtn::Create(id, priority, rect, parent);
    m_fame = NewViewObject<CParamView2>(m_buttonAllocator);
    if (m_fame == nullptr) {
        return;
    }
    ParamViewStyle style;
    style.labelX = 10;
    style.labelWidth = 60;
    style.valueX = 80;
    style.valueWidth = 120;
    style.valueAlign = 1;
    m_fame->Create(Rect{20, 36, 210, 36}, m_buttonAllocator, id + 1, priority, style, this);
    m_fame->SetVisible(0); // drawn into the plate's overlay only
    m_fame->SetLabelText("勇名");
}

void CImageListRecordCardBtn::ReleaseSprite()
{
    // The child goes before the button it was created under, while the button's allocator is still
    // at hand.
    FreePart(m_fame, m_buttonAllocator, [](CParamView2* fame) { fame->ReleaseSprite(); });
    CImageListBtn::ReleaseSprite();
}

// An item whose object is already cached is skipped, so a change inside the same object shows only
// after ForgetItem. The fame is set before the base takes the item, so an overlay drawn from there
// already has the new number.
void CImageListRecordCardBtn::SetItem(PickItem* item)
{
    if (item == nullptr || item->object == m_cachedObject) {
        return;
    }
    if (m_fame != nullptr) {
        const CNetRanking* entry = RankingOf(item->object);
        m_fame->SetValueInt(std::min(entry != nullptr ? entry->GetFame() : 0, kFameLimit));
    }
    CImageListBtn::SetItem(item);
}

void CImageListRecordCardBtn::DrawContent(CQorvuSurface* surface)
{
    if (surface == nullptr) {
        return;
    }
    // Cleared before the item is tested, so a button without an item loses its former plate.
    surface->Clear();
    if (m_item == nullptr || m_item->object == nullptr) {
        return;
    }
    NetUserPlateData plate;
    const CNetRanking* entry = RankingOf(m_item->object);
    ReadNetUserPlate(entry != nullptr ? entry->GetPlateBytes() : nullptr, &plate);
    DrawNetUserPlate(surface, &plate);
}

// Wipes the state surface over the full button size, because the pictures cover only part of it
// and old pixels would remain around them. Null means the state has no surface and the caller
// draws nothing.
CQorvuSurface* CImageListRecordCardBtn::ClearedState(int s)
{
    CQorvuSurface* state = m_states[s];
    if (state != nullptr) {
        state->FillRect(Rect{0, 0, m_width, m_height}, 0, 0);
    }
    return state;
}

void CImageListRecordCardBtn::ComposeState(CQorvuSurface* content, int down)
{
    const int s = ItemState(down);
    CQorvuSurface* state = ClearedState(s);
    if (state == nullptr) {
        return;
    }
    if (content != nullptr) {
        // The plate is cropped, never scaled: a content of 248 by 390 gives a part of 248 by 360,
        // copied to 13, 74.
        const Rect plate{0, 0, std::min(content->Width(), kPlateTo.w), std::min(content->Height(), kPlateTo.h)};
        BlitRectTinted(Rect{kPlateTo.x, kPlateTo.y, plate.w, plate.h}, plate, state, content, StateTint(s, false), 255,
                       BlitFilter::None, BlitOp::Copy);
    }
    // Shown even without content, so the button turns blank instead of keeping the old plate.
    ShowStateImage(s);
}

int CImageListRecordCardBtn::MedalOf(int32_t rank)
{
    // As unsigned, a negative rank becomes a huge one and falls into the last class. Ranks 0 and 1
    // give frame 1722, 2 gives 1723, 3 gives 1724, 4 to 99 give 1725, and the rest 1726.
    const uint32_t r = uint32_t(rank);
    return kMedalFirst + (r <= 1 ? 0 : r == 2 ? 1 : r == 3 ? 2 : r < 100 ? 3 : 4);
}

// Ranks 0 to 3 leave the text empty, which tells DrawOverlay to stop after the medal. Rank 57
// gives "57位" in font 1 and rank 100 switches to font 0. A negative rank or one above the limit
// prints as 9999999, also in font 0.
void CImageListRecordCardBtn::PlaceText(int32_t rank, char* out, int bytes, int* font)
{
    out[0] = '\0';
    *font = uint32_t(rank) < 100 ? 1 : 0;
    if (uint32_t(rank) >= 4) {
        std::snprintf(out, size_t(bytes), "%d位", rank < 0 || rank > kFameLimit ? kFameLimit : rank);
    }
}

void CImageListRecordCardBtn::DrawOverlay(CQorvuSurface* surface)
{
    if (surface == nullptr || m_item == nullptr || m_item->object == nullptr) {
        return;
    }
    const CNetRanking* entry = RankingOf(m_item->object);
    const int32_t rank = entry != nullptr ? entry->GetPlateRank() : 0;
    const int held = LoadImageSet(kMedalSet);
    Rect medal{0, 0, 0, 0};
    // The sheet is used while its set is held, so the release has to stay below the blit. The
    // medal starts at y -4, so its top four rows lie above the surface.
    if (CQorvuSurface* sheet = FindImageRect(MedalOf(rank), &medal)) {
        BlitRectAlpha(Rect{45, -4, medal.w, medal.h}, medal, surface, sheet, kNoGlobalAlpha, BlitFilter::None,
                      BlitOp::Blend);
    }
    if (held != 0) {
        ReleaseImageSet(kMedalSet);
    }
    if (m_fame != nullptr) {
        // The view itself stays invisible, so this is where its label and value reach the plate.
        m_fame->RenderTo(surface, BlitOp::Blend, FieldPoint{0, 0});
    }
    char text[16];
    int font = 0;
    PlaceText(rank, text, sizeof text, &font);
    if (text[0] == '\0') {
        return; // the first three show their medal only
    }
    CTextArea area(surface);
    area.SetFontSize(font);
    // Both boxes share the centre x 125 (101 + 24 and 80 + 45), so the text stays under the same
    // axis when the font changes at rank 100.
    const Rect box = font == 1 ? Rect{101, 6, 48, 24} : Rect{80, 8, 90, 20};
    if (font == 1) {
        area.SetColors(0xFFEFDFCEu, 0);
    } else {
        area.SetColors(0xFFFFF7E5u, 0xFF232A26u);
        area.m_style |= kTextOutline1;
    }
    area.m_area = box;
    area.DrawFormatAnchored(box.w / 2, 2, 0, "%s", text); // centred in its box
}

void CImageListRecordCardBtn::SetTint(uint32_t tint)
{
    // Tints the sprite as a whole, on top of the tint already blitted into the state surface, and
    // needs no redraw.
    if (m_sprite != nullptr) {
        m_sprite->m_desc.tint = tint;
    }
}

// Leaves out a band of m_headHeight at the top; right and bottom edges are exclusive. A part of
// 156 by 260 at 100, 50 with a head of 38 takes x 100 to 255 and y 88 to 309. A button no taller
// than its head takes nothing.
bool CImageListRecordCardBtn::InHitArea(int32_t x, int32_t y) const
{
    const Rect r = GetAbsoluteRect();
    return r.w > 0 && r.h > m_headHeight && x >= r.x && x < r.x + r.w && y >= r.y + m_headHeight && y < r.y + r.h;
}

void CImageListRecordCardBtn::OnMouseMove(const InputMessage& message)
{
    if (!InHitArea(message.x, message.y)) {
        // Over the head band the cursor is still within the view's rectangle, so the leave is
        // raised by hand to end the hover.
        OnMouseLeave();
        return;
    }
    CImageListBtn::OnMouseMove(message);
}

void CImageListRecordCardBtn::OnLButtonDown(const InputMessage& message)
{
    // A press on the head band is not passed on, so no click begins there.
    if (InHitArea(message.x, message.y)) {
        CImageListBtn::OnLButtonDown(message);
    }
}

void CImageListRecordCardBtn::OnLButtonUp(const InputMessage& message)
{
    if (InHitArea(message.x, message.y)) {
        CImageListBtn::OnLButtonUp(message);
    }
}

void CImageListRecordCardBtn::OnLButtonDblClk(const InputMessage& message)
{
    if (InHitArea(message.x, message.y)) {
        CImageListBtn::OnLButtonDblClk(message);
    }
}

// ---- the plate part

CImageListRecordCardPartsBtn::CImageListRecordCardPartsBtn(ovgl::IMemoryAllocator* allocator,
                                                           const ImageListColumnSpec* first,
                                                           const ImageListColumnSpec* second, int ownerA, int ownerB,
                                                           int width, int height)
    : CImageListRecordCardBtn(allocator, first, second, width, height, 156, 260), m_ownerA(ownerA), m_ownerB(ownerB)
{
    // Set in the body because an inherited member cannot stand in this class's initialiser list.
    // The name panel above the picture thereby takes no mouse input.
    m_headHeight = kPartsHead;
}

CImageListRecordCardPartsBtn::~CImageListRecordCardPartsBtn()
{
    CImageListRecordCardPartsBtn::ReleaseSprite();
}

void CImageListRecordCardPartsBtn::Create(int32_t id, uint32_t priority, const Rect& rect, CView* parent)
{
    // Goes past the player plate's Create on purpose of the layout: a part has a name sprite and
    // no fame view, and the inherited code skips the fame when m_fame is null.
    CImageListBtn::Create(id, priority, rect, parent);
    m_name = NewViewObject<CFontSprite>(m_buttonAllocator);
    if (m_name != nullptr &&
        m_name->Create(m_buttonAllocator, FieldPoint{16, 8}, priority + 3, Size{120, 20}, this) == 0) {
        // A sprite that failed to create is deleted at once, without Release. DrawOverlay then
        // draws the panel and leaves out the name.
        DeleteViewObject(m_buttonAllocator, m_name);
        m_name = nullptr;
    }
}

void CImageListRecordCardPartsBtn::ReleaseSprite()
{
    FreePart(m_name, m_buttonAllocator, [](CFontSprite* name) { name->Release(); });
    CImageListRecordCardBtn::ReleaseSprite();
}

void CImageListRecordCardPartsBtn::DrawContent(CQorvuSurface* surface)
{
    if (surface == nullptr) {
        return;
    }
    surface->Clear();
    const CNetParts* part = m_item != nullptr ? dynamic_cast<const CNetParts*>(m_item->object) : nullptr;
    if (part != nullptr) {
        const int index = part->GetPartsIndex();
        DrawNetParts(index, surface, m_variant);
        // Runs after the part is drawn, since it lifts the finished picture off the surface and
        // puts the background beneath.
        UnderlayBackground(surface, index);
    }
}

void CImageListRecordCardPartsBtn::UnderlayBackground(CQorvuSurface* surface, int partsIndex)
{
    // A negative m_background means none. The background is limited to avatar and plate parts;
    // other kinds keep their bare picture.
    const CNetParts* part = m_background >= 0 ? GetNetPartsTable()->GetNetParts(partsIndex) : nullptr;
    if (part == nullptr || (part->GetKind() != kNetAvatarPart && part->GetKind() != kNetPlatePart)) {
        return;
    }
    const Rect whole{0, 0, surface->Width(), surface->Height()};
    CQorvuSurface* drawn = NewClearSurface(m_buttonAllocator, whole.w, whole.h);
    // Tested before the surface is cleared, so when memory runs out the part stays visible, just
    // without its background.
    if (drawn == nullptr) {
        return;
    }
    // The background has to lie below a picture that is already drawn: copy the picture away,
    // clear, draw the background, then blend the copy over it. The last blit must blend, as a
    // plain copy would wipe out the background again.
    BlitRectAlpha(whole, whole, drawn, surface, kNoGlobalAlpha, BlitFilter::None, BlitOp::Copy);
    surface->Clear();
    DrawNetBackgroundPart(m_background, surface, m_variant == 1 ? 1 : 0);
    BlitRectAlpha(whole, whole, surface, drawn, kNoGlobalAlpha, BlitFilter::None, BlitOp::Blend);
    DeleteSurface(drawn);
}

void CImageListRecordCardPartsBtn::ComposeState(CQorvuSurface* content, int down)
{
    const int s = ItemState(down);
    CQorvuSurface* state = ClearedState(s);
    if (state == nullptr) {
        return;
    }
    if (content != nullptr) {
        // Unlike the plate, the part is scaled, from 224 by 312 down to 156 by 218, hence the
        // bilinear filter. The tint starts at state 1, so a selected part is marked even without
        // hover.
        BlitRectTinted(kPartsTo, kPartsFrom, state, content, StateTint(s, true), 255, BlitFilter::Bilinear,
                       BlitOp::Copy);
    }
    ShowStateImage(s);
}

void CImageListRecordCardPartsBtn::DrawOverlay(CQorvuSurface* surface)
{
    if (surface == nullptr) {
        return;
    }
    if (LoadImageSet(kPanelSet) != 0) {
        DrawImageFrame(kPanelFirst, kPanelLast, &surface, Rect{-5, 0, 156, 36}, 0, m_buttonAllocator, BlitOp::Blend);
        ReleaseImageSet(kPanelSet);
    }
    CQorvuSurface* name = m_name != nullptr ? m_name->GetOwnSurface() : nullptr;
    if (name == nullptr) {
        return;
    }
    // The name sprite's surface serves as scratch space and is reused, so the previous name has to
    // go even when the item holds no part and the text is empty.
    name->Clear();
    const CNetParts* part = m_item != nullptr ? dynamic_cast<const CNetParts*>(m_item->object) : nullptr;
    const char* text = part != nullptr ? part->GetPartsName() : "";
    CTextArea area(name);
    area.SetFontSize(0);
    area.ApplyColorId(0);
    area.m_area = Rect{0, 0, 120, 20};
    // Centred at 60, half of the 120 wide area. The precision stops a long name after 32 bytes.
    area.DrawFormatAnchored(60, 1, 0, "%.32s", text);
    BlitRectAlpha(Rect{16, 8, 120, 20}, Rect{0, 0, 120, 20}, surface, name, kNoGlobalAlpha, BlitFilter::None,
                  BlitOp::Blend);
}

void CImageListRecordCardPartsBtn::SetVariant(int variant)
{
    m_variant = variant;
    // Redraws with the present down state, so a pressed button does not change its look along with
    // the variant.
    Redraw(IsDown());
}

void CImageListRecordCardPartsBtn::SetPartsBackground(int partId)
{
    m_background = partId;
    Redraw(IsDown());
}

// ---- the stacks

CLappedImageNetCardList::CLappedImageNetCardList(uint32_t priority, const Rect& rect, int count, int capacity,
                                                 PickItem* items, int selectionMode, CView* parent,
                                                 ovgl::IMemoryAllocator* allocator)
    : CLappedImageList(priority, rect, count, capacity, items, selectionMode, 5, parent, allocator, kNetNormalCard.w,
                       kNetNormalCard.h, Size{72, 100}, kNetNormalCard)
{
    // Called here and not in a base constructor, because virtual calls made while a base is under
    // construction do not reach this class's CreateButton.
    Build();
}

CLappedImageNetCardList::~CLappedImageNetCardList()
{
    // Done in this destructor while virtual calls still reach this class; in the base destructor
    // its overrides would be gone.
    CImageListBase::ReleaseSprite();
}

void CLappedImageNetCardList::CreateButton(int i)
{
    // Button and content have the same size here, so ComposeState copies the card one to one. If
    // the allocation fails the slot stays null.
    MakeTypedButton<CImageListNetUserCardBtn>(&m_buttons[i], m_allocator, &kNoPlate, &kNoPlate, kNetNormalCard.w,
                                              kNetNormalCard.h, 1);
}

// Needs no Build of its own, as the base constructor has run it. For the same reason a
// CreateButton override added here would not be reached by that Build.
CLappedImageNetUserCardList::CLappedImageNetUserCardList(uint32_t priority, const Rect& rect, int count,
                                                         PickItem* items, int selectionMode, CView* parent,
                                                         ovgl::IMemoryAllocator* allocator)
    : CLappedImageNetCardList(priority, rect, count, 1000, items, selectionMode, parent, allocator)
{
}

// ---- the strips

CNetUserCardImageListCtrl::CNetUserCardImageListCtrl(uint32_t priority, const FieldPoint& position, PickItem* items,
                                                     const ImageListColumnSpec& first,
                                                     const ImageListColumnSpec& second, CView* parent,
                                                     ovgl::IMemoryAllocator* allocator, int margin, int topInset)
    : CImageListCtrl(priority, position, 0, 0, items, first, second, parent, allocator, 250, 342, margin, topInset, 0)
{
    Build();
}

CNetUserCardImageListCtrl::~CNetUserCardImageListCtrl()
{
    CImageListBase::ReleaseSprite();
}

void CNetUserCardImageListCtrl::CreateButton(int i)
{
    // Buttons are made at the size of the ring centre, the full one, and the large card of layout
    // 3 is scaled to it.
    const Size s = CentreButtonSize();
    MakeTypedButton<CImageListNetUserCardBtn>(&m_buttons[i], m_allocator, &m_firstSpec, &m_secondSpec, s.w, s.h, 3);
}

CRecordCardImageListCtrl::CRecordCardImageListCtrl(uint32_t priority, const FieldPoint& position, int count,
                                                   PickItem* items, const ImageListColumnSpec& first,
                                                   const ImageListColumnSpec& second, CView* parent,
                                                   ovgl::IMemoryAllocator* allocator, int margin, int topInset)
    : CImageListCtrl(priority, position, count, 100, items, first, second, parent, allocator, 248, 390, margin,
                     topInset, 4)
{
    Build();
}

CRecordCardImageListCtrl::~CRecordCardImageListCtrl()
{
    CImageListBase::ReleaseSprite();
}

void CRecordCardImageListCtrl::CreateButton(int i)
{
    const Size s = CentreButtonSize();
    // The content size repeats the button size that the constructor hands to the strip; change
    // both together.
    MakeTypedButton<CImageListRecordCardBtn>(&m_buttons[i], m_allocator, &m_firstSpec, &m_secondSpec, s.w, s.h, 248,
                                             390);
}

CRecordCardPartsImageListCtrl::CRecordCardPartsImageListCtrl(int ownerA, int ownerB, int variant, uint32_t priority,
                                                             const FieldPoint& position, int count, PickItem* items,
                                                             const ImageListColumnSpec& first,
                                                             const ImageListColumnSpec& second, CView* parent,
                                                             ovgl::IMemoryAllocator* allocator, int margin,
                                                             int topInset)
    : CImageListCtrl(priority, position, count, 1000, items, first, second, parent, allocator, 156, 260, margin,
                     topInset, 4),
      m_ownerA(ownerA), m_ownerB(ownerB), m_variant(variant)
{
    // The owners and the variant are set by now, which matters because CreateButton reads them.
    Build();
}

CRecordCardPartsImageListCtrl::~CRecordCardPartsImageListCtrl()
{
    CImageListBase::ReleaseSprite();
}

void CRecordCardPartsImageListCtrl::CreateButton(int i)
{
    const Size s = CentreButtonSize();
    MakeTypedButton<CImageListRecordCardPartsBtn>(&m_buttons[i], m_allocator, &m_firstSpec, &m_secondSpec, m_ownerA,
                                                  m_ownerB, s.w, s.h);
    // The cast holds because this class's CreateButton fills the slots with this one type; the
    // same goes for the casts in the setters below.
    if (auto* button = static_cast<CImageListRecordCardPartsBtn*>(m_buttons[i])) {
        // Written straight to the fields, because the setters would redraw a button that has no
        // item yet.
        button->m_variant = m_variant;
        button->m_background = m_background;
    }
}

void CRecordCardPartsImageListCtrl::SetVisible(int flag)
{
    // Goes through all 100 slots, not just the buttons in use, and skips the null ones. The
    // buttons get the flag before the list does.
    for (CImageListBtn* button : m_buttons) {
        if (button != nullptr) {
            button->SetVisible(flag);
        }
    }
    CImageListCtrl::SetVisible(flag);
}

void CRecordCardPartsImageListCtrl::SetInputEnabled(int flag)
{
    for (CImageListBtn* button : m_buttons) {
        if (button != nullptr) {
            button->SetInputEnabled(flag);
        }
    }
    CImageListCtrl::SetInputEnabled(flag);
}

void CRecordCardPartsImageListCtrl::SetVariant(int variant)
{
    // Kept in the list too, so a button created later starts with the same variant, while the
    // existing ones are redrawn now.
    m_variant = variant;
    for (CImageListBtn* button : m_buttons) {
        if (button != nullptr) {
            static_cast<CImageListRecordCardPartsBtn*>(button)->SetVariant(variant);
        }
    }
}

void CRecordCardPartsImageListCtrl::SetPartsBackground(int partId)
{
    // As with the variant, stored for later buttons and passed to the present ones; a negative id
    // removes the background.
    m_background = partId;
    for (CImageListBtn* button : m_buttons) {
        if (button != nullptr) {
            static_cast<CImageListRecordCardPartsBtn*>(button)->SetPartsBackground(partId);
        }
    }
}
