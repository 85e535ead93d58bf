/*
 * Shows one item in a details dialog: its value columns, name line, description, picture, and the
 * portrait and name of its holder. Open builds the views and sprites and then draws the current
 * item, which is also handed to the object list, so the item is chosen before Open. SetCurrentItem
 * only changes which item is current; DrawCurrentObject repaints the sprites and ends in
 * ShowCurrentPage, which hides the holder's sprites when nobody holds the item. DetachSprites
 * takes down what Open built, and the destructor frees the content sprites still left.
 */
#include "info/details_item.h"

#include <algorithm>
#include <cstdio>

#include "blit/surface.h"
#include "info/help_topics.h"
#include "info/item_columns.h"
#include "info/list_column.h"
#include "ovgl/system.h"
#include "platform/err_log_file.h"
#include "ui/draw/button_images.h"
#include "ui/draw/draw_utils.h"
#include "ui/image/face_cache.h"
#include "ui/image/image_set_cache.h"
#include "ui/message/world_messages.h"
#include "ui/sprite/image_sprite.h"
#include "ui/sprite/sprite_screen.h"
#include "ui/text/text_area.h"
#include "ui/view/view_objects.h"
#include "world/person.h"
#include "world/reference_tables.h"

namespace {

constexpr Rect kListRect{32, 42, 156, 320};
constexpr Size kRow{156, 32};
// Relative to the row: 24 + 8 = 32, so the bar takes the lowest 8 lines of a kRow.
constexpr Rect kRowBar{0, 24, 140, 8};
constexpr int kColReading = 1;

constexpr ParamViewStyle kNameStyle{10, 260, 0, 0, 0, 0, 2};
constexpr ParamViewStyle kForce{10, 80, 2, 110, 80, 0, 0};
constexpr ParamViewStyle kWide{10, 80, 2, 110, 160, 0, 0};
constexpr ParamViewStyle kHead{10, 40, 2, 0, 0, 0, 2};

// The position here is the view number: DrawCurrentObject writes the name line into view 0 by that
// index. Column -1 marks the two views with no list column, the name line and the fixed label 所有;
// the other entries number a column of GetItemColumn.
const DetailsValueSpec kValues[CDetailsInfoItem::kValueCount] = {
    {{232, 9, 280, 36}, kNameStyle, -1, nullptr, true},
    {{511, 9, 210, 36}, kForce, 2},
    {{510, 79, 280, 36}, kWide, 5},
    {{510, 109, 280, 36}, kWide, 7},
    {{510, 139, 280, 36}, kForce, 8},
    {{510, 169, 280, 36}, kForce, 4},
    {{800, 79, 80, 36}, kHead, -1, "所有", true},
};

struct TextLayout {
    Rect rect;
    int alignment; // anchored: 0 left, 1 centred
};
// Indexed by kTitle, kDescriptionText and kOwnerName, so the order must follow that enum. The
// description lies inside kDescriptionPanel: 540 + 10 = 550, 209 + 10 = 219, and a width of 400
// leaves 10 free on the right of 420.
constexpr TextLayout kTextLayouts[] = {
    {{42, 16, 80, 20}, 1},
    {{550, 219, 400, 44}, 0},
    {{877, 174, 96, 20}, 1},
};
constexpr Rect kDescriptionPanel{540, 209, 420, 60};
constexpr int kPanelSet = 69, kPanelFirst = 726, kPanelLast = 734;
// Indexed by kTitlePlate, kItemPicture and kOwnerPortrait, as is kPicturePriority below; the three
// must keep one order.
constexpr Rect kPictures[CDetailsInfoItem::kPictureCount] = {{0, 10, 204, 32}, {249, 51, 246, 246}, {877, 81, 96, 122}};
constexpr uint32_t kPicturePriority[CDetailsInfoItem::kPictureCount] = {3, 1, 1};
constexpr int kPlateSet = 74, kPlateFirst = 753, kPlateLast = 755;
constexpr int kNamePlateSet = 52, kNamePlateFirst = 642, kNamePlateLast = 650;
// Relative to the portrait sprite, not to the dialog. With the portrait at y 81 the plate covers
// 172 to 196, around the owner's name text at 174 to 194.
constexpr Rect kNamePlate{0, 91, 96, 24};
constexpr int kItemPictureKind = 4; // the face cache's item pictures
constexpr int32_t kPictureInset = 3;

} // namespace

// Fixed widths make the readings line up: the name fills 12 bytes, two blanks follow, and the
// reading starts at byte 14. A full line is 12 + 2 + 24 = 38 bytes and the terminator; snprintf
// cuts it when outBytes is smaller.
void FormatItemNameLine(const char* name, const char* reading, char* out, int outBytes)
{
    char cutName[16];
    char cutReading[32];
    CutAndPadText(name, 12, cutName);
    CutAndPadText(reading, 24, cutReading);
    std::snprintf(out, size_t(outBytes), "%s  %s", cutName, cutReading);
}

void CRenderItem::RenderPage(CImageSprite* page, const ScrollPageRecord& record)
{
    // A row object that is null or no CItem gives null here, and the row is then drawn with a null
    // name instead of reading a wrong object.
    const CItem* item = dynamic_cast<const CItem*>(RowObject(record));
    DrawRow(page, record, item != nullptr ? GetRecordName(item) : nullptr);
}

CDetailsInfoItem::~CDetailsInfoItem()
{
    FreeSprites();
}

CRenderScrollSpriteDIBase* CDetailsInfoItem::CreateRenderer()
{
    CRenderItem* renderer = NewViewObject<CRenderItem>(m_setup.allocator);
    if (renderer != nullptr) {
        renderer->CreateRowSurface(m_setup.allocator, kRow, kRowBar);
    }
    return renderer;
}

// An id outside 0 to kItemCount - 1 is kept in m_itemId but leaves m_item null, and
// DrawCurrentObject then draws nothing new. Nothing is repainted here.
void CDetailsInfoItem::SetCurrentItem(int itemId)
{
    m_itemId = itemId;
    m_item = itemId >= 0 && itemId < kItemCount ? GetItem(itemId) : nullptr;
}

bool CDetailsInfoItem::SetCurrentObject(CObject* object)
{
    // The cast is unchecked, so the object must be a CItem or null. The comparison then accepts
    // only the very object GetItem returns for that index; a copy with the same index is refused,
    // and the current item stays as it was.
    const CItem* item = static_cast<const CItem*>(object);
    if (item == nullptr || GetItem(item->GetIndex()) != item) {
        return false;
    }
    SetCurrentItem(item->GetIndex());
    return true;
}

CObject* CDetailsInfoItem::GetCurrentObject() const
{
    return m_item;
}

// Repaints one text sprite from scratch. A nonzero alignment anchors the text at half the sprite's
// width, so the owner's name, 96 wide, is centred on x 48; zero anchors it at the left edge. Only
// the description wraps.
void CDetailsInfoItem::DrawSpriteText(int index, const char* text, int alignment)
{
    CQorvuSurface* surface = m_texts[index] != nullptr ? m_texts[index]->GetOwnSurface() : nullptr;
    if (surface == nullptr) {
        return;
    }
    // Cleared before the test for empty text, so that an item without a description or owner wipes
    // the text of the item shown before.
    surface->FillRect(Rect{0, 0, surface->Width(), surface->Height()}, 0, 0);
    if (text == nullptr || text[0] == '\0') {
        return;
    }
    CTextArea area(surface);
    area.SetFontSize(0);
    ApplyTextStyle(index == kTitle ? 7 : 0, &area);
    area.m_area = Rect{0, 0, surface->Width(), surface->Height()};
    area.m_wrap = index == kDescriptionText ? 1 : 0;
    // The text goes through "%s" so that a percent sign in it is printed and not read as a format.
    area.DrawFormatAnchored(alignment != 0 ? surface->Width() / 2 : 0, alignment, 0, "%s", text);
}

// Fills every part of the page from m_item. The texts are first copied into members, which cut
// them to their buffers and are what GetDescription and GetOwnerName return.
void CDetailsInfoItem::DrawCurrentObject()
{
    const CItem* item = m_item;
    if (item == nullptr) {
        return; // the views keep what they showed
    }
    FillColumnValues(item);
    char line[kValueTextBytes];
    const ListColumnDef* reading = GetItemColumn(kColReading);
    FormatItemNameLine(GetRecordName(item), reading->getText != nullptr ? reading->getText(item) : "", line,
                       sizeof line);
    // View 0 has no column of its own, so FillColumnValues has nothing to give it and the composed
    // line is set separately.
    SetValueLabel(0, line);

    // A negative id means the item has no text; the description then becomes empty.
    const int messageId = ItemTextMessageId(item->GetIndex());
    std::snprintf(m_description, sizeof m_description, "%s", messageId >= 0 ? GetWorldMessageText(messageId) : "");
    DrawSpriteText(kDescriptionText, m_description, 0);
    const CPerson* owner = GetPerson(item->GetHolderId());
    std::snprintf(m_ownerName, sizeof m_ownerName, "%s", owner != nullptr ? owner->GetFullName() : "");
    DrawSpriteText(kOwnerName, m_ownerName, 1);
    DrawItemPicture(item);
    DrawOwnerPortrait(owner);
    // Comes last because whether the owner's sprites show depends on the item just drawn.
    ShowCurrentPage();
}

void CDetailsInfoItem::DrawItemPicture(const CItem* item)
{
    CQorvuSurface* surface = m_pictures[kItemPicture] != nullptr ? m_pictures[kItemPicture]->GetOwnSurface() : nullptr;
    if (surface == nullptr) {
        return;
    }
    // Without this the former item's picture would remain when the lookup below finds none.
    surface->FillRect(Rect{0, 0, surface->Width(), surface->Height()}, 0, 0);
    CQorvuSurface* sheet = nullptr;
    int32_t sheetNumber = 0;
    FaceRect place;
    if (GetFaceImage(item->GetPictureId(), kItemPictureKind, GetFaceCache(), &sheet, &sheetNumber, &place) == 0 &&
        sheet != nullptr) {
        // Held inside the plate: a picture larger than the sprite is cut, not left out.
        const int32_t w = std::min(place.right - place.left, surface->Width() - 2 * kPictureInset);
        // The inset counts on both sides: a sprite 246 high leaves 246 - 6 = 240 lines for the
        // picture.
        const int32_t h = std::min(place.bottom - place.top, surface->Height() - 2 * kPictureInset);
        if (w > 0 && h > 0) {
            // Source and target have the same size, so nothing is scaled: a larger picture loses
            // its right and bottom parts, a smaller one sits at the top left.
            BlitRectAlpha(Rect{kPictureInset, kPictureInset, w, h}, Rect{place.left, place.top, w, h}, surface, sheet,
                          255, BlitFilter::None, BlitOp::Blend);
        }
    }
    // Drawn after the picture and also when there is none, so the frame lies on top and an empty
    // place is still framed.
    DrawButtonStateFrame(surface, m_setup.allocator, 0, 1, Rect{0, 0, surface->Width(), surface->Height()});
}

void CDetailsInfoItem::DrawOwnerPortrait(const CPerson* owner)
{
    CImageSprite* portrait = m_pictures[kOwnerPortrait];
    // Called for a null owner too; only the name plate below needs a person.
    DrawDetailsPortrait(portrait, owner, m_setup.allocator);
    CQorvuSurface* surface = portrait != nullptr ? portrait->GetOwnSurface() : nullptr;
    // LoadImageSet stands last so that the set is loaded only when the plate will be drawn. An
    // early return therefore never leaves a loaded set without its ReleaseImageSet.
    if (owner == nullptr || surface == nullptr || LoadImageSet(kNamePlateSet) == 0) {
        return;
    }
    DrawImageFrame(kNamePlateFirst, kNamePlateLast, &surface, kNamePlate, 0, m_setup.allocator, BlitOp::Blend);
    ReleaseImageSet(kNamePlateSet);
}

void CDetailsInfoItem::ShowCurrentPage()
{
    // The base class goes first; the owner's portrait and name are then corrected for this item,
    // which a later base call could undo.
    CDetailsInfoBase::ShowCurrentPage();
    if (!IsVisible()) {
        return;
    }
    // No owner: the 所有 label stands over an empty place.
    const int owned = m_item != nullptr && GetPerson(m_item->GetHolderId()) != nullptr ? 1 : 0;
    if (m_pictures[kOwnerPortrait] != nullptr) {
        m_pictures[kOwnerPortrait]->SetVisible(owned);
    }
    if (m_texts[kOwnerName] != nullptr) {
        m_texts[kOwnerName]->SetVisible(owned);
    }
}

void CDetailsInfoItem::SetVisible(int flag)
{
    CDetailsInfoBase::SetVisible(flag);
    ShowContentSprites(m_pictures, kPictureCount, nullptr, flag);
    if (m_descriptionPanel != nullptr) {
        m_descriptionPanel->HideTemporarily(flag != 0 ? 1 : 0);
    }
    for (CFontSprite* text : m_texts) {
        if (text != nullptr) {
            text->HideTemporarily(flag != 0 ? 1 : 0);
        }
    }
}

// A sprite that can't be created is left out and the dialog opens without it, which is why the
// other methods test these pointers for null.
void CDetailsInfoItem::Open()
{
    BuildFrame();
    CreateButtons();
    BuildValueViews(kValues, kValueCount, &GetItemColumn);
    ovgl::IMemoryAllocator* allocator = m_setup.allocator;
    m_descriptionPanel = NewViewObject<CImageSprite>(allocator);
    if (m_descriptionPanel == nullptr ||
        m_descriptionPanel->Create(allocator, FieldPoint{kDescriptionPanel.x, kDescriptionPanel.y},
                                   m_setup.priority + 3, Size{kDescriptionPanel.w, kDescriptionPanel.h}, m_contentView,
                                   1) == 0) {
        DeleteViewObject(allocator, m_descriptionPanel);
    } else if (LoadImageSet(kPanelSet) != 0) {
        CQorvuSurface* surface = m_descriptionPanel->GetOwnSurface();
        // The frame is drawn in the sprite's own coordinates, from 0, 0; the place in the dialog
        // was already given to Create.
        DrawImageFrame(kPanelFirst, kPanelLast, &surface, Rect{0, 0, kDescriptionPanel.w, kDescriptionPanel.h}, 0,
                       allocator, BlitOp::Blend);
        ReleaseImageSet(kPanelSet);
    }
    for (int i = 0; i < kTextSpriteCount; ++i) {
        const Rect& r = kTextLayouts[i].rect;
        m_texts[i] = NewViewObject<CFontSprite>(allocator);
        // Priority + 4, one more than the panel's + 3, because the description text and the panel
        // overlap.
        if (m_texts[i] != nullptr && m_texts[i]->Create(allocator, FieldPoint{r.x, r.y}, m_setup.priority + 4,
                                                        Size{r.w, r.h}, m_contentView) == 0) {
            DeleteViewObject(allocator, m_texts[i]);
        }
    }
    DrawSpriteText(kTitle, "名品", 1);
    for (int i = 0; i < kPictureCount; ++i) {
        m_pictures[i] = MakeContentSprite(kPictures[i], kPicturePriority[i]);
    }
    CQorvuSurface* plate = m_pictures[kTitlePlate] != nullptr ? m_pictures[kTitlePlate]->GetOwnSurface() : nullptr;
    if (plate != nullptr && LoadImageSet(kPlateSet) != 0) {
        DrawImageFrame(kPlateFirst, kPlateLast, &plate, Rect{0, 0, kPictures[kTitlePlate].w, kPictures[kTitlePlate].h},
                       0, allocator, BlitOp::Blend);
        ReleaseImageSet(kPlateSet);
    }
    MakeBasicPageTab();
    BuildObjectList(kListRect, kRow, m_item);
    CDetailsInfoBase::Open();
    DrawCurrentObject();
}

int CDetailsInfoItem::AttachSprites()
{
    int ok = LinkContentSprites(m_pictures, kPictureCount, nullptr);
    for (CQorvuSprite* sprite :
         {static_cast<CQorvuSprite*>(m_descriptionPanel), static_cast<CQorvuSprite*>(m_texts[kTitle]),
          static_cast<CQorvuSprite*>(m_texts[kDescriptionText]), static_cast<CQorvuSprite*>(m_texts[kOwnerName])}) {
        // Sprites that already have a manager are skipped, so a repeated call doesn't add them
        // twice. One failure is remembered in ok and the rest are still tried.
        if (sprite != nullptr && sprite->GetManager() == nullptr && AddSpriteToTopScreen(sprite) == 0) {
            ok = 0;
        }
    }
    // The base call stands left of the &&, so it runs even when a sprite above has failed.
    return CDetailsInfoBase::AttachSprites() != 0 && ok != 0 ? 1 : 0;
}

void CDetailsInfoItem::FreeSprites()
{
    // The destructor also comes here, possibly for a dialog that was never given an allocator; the
    // root allocator then stands in.
    ovgl::IMemoryAllocator* allocator = m_setup.allocator != nullptr ? m_setup.allocator : ovgl::GetRootAllocator();
    for (CFontSprite*& text : m_texts) {
        if (text != nullptr) {
            text->Release();
        }
        DeleteViewObject(allocator, text);
    }
    if (m_descriptionPanel != nullptr) {
        m_descriptionPanel->Release();
    }
    DeleteViewObject(allocator, m_descriptionPanel);
    for (CImageSprite*& picture : m_pictures) {
        FreeContentSprite(picture);
    }
}

int CDetailsInfoItem::DetachSprites()
{
    DestroyObjectList();
    FreeSprites();
    FreeValueViews();
    FreePageTabs();
    DestroyButtons();
    return CDetailsInfoBase::DetachSprites();
}

int32_t OpenItemDetails(ovgl::IMemoryAllocator* allocator, PickItem* items, int count, int itemId, CView* owner,
                        int frameStyle, int32_t* cancelled)
{
    // The dialog lives on the stack for the length of the run, so its destructor frees the
    // remaining sprites before the caller gets the result.
    CDetailsInfoItem dialog;
    return RunDetailsDialog(dialog, allocator, CDetailsInfoItem::kDialogId, items, count, owner, itemId, frameStyle,
                            cancelled, nullptr);
}
