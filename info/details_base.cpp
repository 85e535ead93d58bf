/*
 * Runs the modal details dialogs: a list of pickable objects, labelled values, pictures, action
 * buttons and page tabs set around one content view, with a slide between two pages.
 * OpenDetailsForPick chooses a dialog by type code, and RunDetailsDialog sets a dialog up, blocks
 * in its modal loop and then reads the results. A click on the list goes through ChooseRow to
 * SetCurrentObject and, if that accepts, to DrawCurrentObject. A page change in SelectPage only
 * sets state; Animate runs the slide from it and composes again at the end. The dialog keeps and
 * frees its own parts, but sprites, markers and titles handed to a caller are the caller's to
 * free.
 */
#include "info/details_base.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "blit/surface.h"
#include "info/details_city.h"
#include "info/details_corps.h"
#include "info/details_force.h"
#include "info/details_item.h"
#include "info/details_minimap_view.h"
#include "info/details_net_card.h"
#include "info/details_person.h"
#include "info/details_result.h"
#include "info/details_technology_view.h"
#include "info/list_window.h"
#include "info/result_columns.h"
#include "ovgl/memory_allocator.h"
#include "ovgl/system.h"
#include "platform/err_log_file.h"
#include "sound/sound_front.h"
#include "ui/draw/button_images.h"
#include "ui/draw/draw_utils.h"
#include "ui/image/image_set_cache.h"
#include "ui/sprite/image_sprite.h"
#include "ui/sprite/sprite_manager.h"
#include "ui/sprite/sprite_screen.h"
#include "ui/text/text_area.h"
#include "ui/ui_port.h"
#include "ui/view/dialog.h"
#include "ui/view/modal_loop.h"
#include "ui/view/view_event.h"
#include "ui/view/view_objects.h"
#include "ui/widget/balloon_info.h"
#include "ui/widget/dialog_controls.h"
#include "ui/widget/group_button.h"
#include "ui/widget/marker_view.h"
#include "ui/widget/str_button.h"
#include "world/city.h"
#include "world/district.h"
#include "world/force.h"
#include "world/online_tables.h"
#include "world/person.h"
#include "world/reference_tables.h"
#include "world/rules/guide_faces.h"

namespace {

constexpr int kRowBarSet = 72, kRowBarFirst = 747, kRowBarLast = 749;
constexpr int kFrameSet = 45, kFrameFirst = 605, kFrameLast = 613;
// Virtual key codes of the left and right arrows, compared with a key message's wParam and with
// the id of a key-down event.
constexpr uint32_t kKeyLeft = 37, kKeyRight = 39;
constexpr int kTabSound = 2;
// Offsets for x and y, then additions to width and height: a list at (100, 100) of 200 x 150 gets
// a frame at (66, 64) of 250 x 190.
constexpr Rect kFrameGrowth{-34, -36, 50, 40};
// Relative to the dialog's rectangle. With a height of 372, y 377 lies just below the dialog, and
// a step of 70 leaves 6 pixels between buttons 64 wide.
constexpr int kActionX = 44, kActionY = 377, kActionStep = 70;
constexpr Size kActionSize{64, 36};
constexpr int kDialogWidth = 1024;
constexpr int kDialogHeight = 372;
// Goes into the setup as the dialog's priority; its parts are made at small offsets above it.
constexpr uint32_t kDialogFlags = 0x58000;
// Control ids are this base plus an offset, and OnEvent subtracts the base again to recognise
// them.
constexpr int kBaseControlId = 0x10000;
constexpr int kTabX = 34, kTabY = -36;
constexpr int kActionSet = 85;
constexpr int kPortraitFaceSize = 1, kPortraitInset = 3;
constexpr Rect kMinimapRect{797, 186, 206, 172};
constexpr int kIndicatorSet = 57, kIndicatorFirst = 669, kIndicatorLast = 671;
// Index 0 is the left bar, shown on page 1; index 1 is the right bar, shown on page 0.
constexpr int32_t kIndicatorX[2] = {168, 1014};
constexpr Rect kIndicatorBar{0, 65, 8, 274};

} // namespace

CRenderScrollSpriteDIBase::~CRenderScrollSpriteDIBase()
{
    ReleaseRowSurface();
}

// Prepares the bar picture that ResetPage blends under a row. Any earlier surface is dropped
// first. On failure m_rowSurface stays null and rows are drawn as text without a bar; if only the
// image set fails to load, the surface is kept without a bar in it.
void CRenderScrollSpriteDIBase::CreateRowSurface(ovgl::IMemoryAllocator* allocator, const Size& row, const Rect& bar)
{
    ReleaseRowSurface();
    // Set before anything can fail, because DrawRow takes its text area from it even when there is
    // no row surface.
    m_rowSize = row;
    CQorvuSurface* surface = NewSurface(allocator);
    if (surface == nullptr || !surface->Create(row.w, row.h, allocator)) {
        DeleteSurface(surface);
        LogLine("details: no row surface\n");
        return;
    }
    surface->SetFlags(uint16_t(surface->Flags() | kSurfaceHasAlpha));
    if (LoadImageSet(kRowBarSet) != 0) {
        DrawImageFrame(kRowBarFirst, kRowBarLast, &surface, bar, 0, allocator, BlitOp::Blend);
        ReleaseImageSet(kRowBarSet);
    }
    m_rowSurface = surface;
}

void CRenderScrollSpriteDIBase::ReleaseRowSurface()
{
    DeleteSurface(m_rowSurface);
    m_rowSurface = nullptr;
}

void CRenderScrollSpriteDIBase::ResetPage(CImageSprite* page)
{
    CQorvuSurface* surface = page != nullptr ? page->GetOwnSurface() : nullptr;
    if (surface == nullptr) {
        return;
    }
    // Cleared first because the bar is blended, not copied: what the page held before would show
    // through it.
    surface->FillRect(Rect{0, 0, surface->Width(), surface->Height()}, 0, 0);
    if (m_rowSurface != nullptr) {
        const Rect all{0, 0, m_rowSize.w, m_rowSize.h};
        BlitRectAlpha(all, all, surface, m_rowSurface, 255, BlitFilter::None, BlitOp::Blend);
    }
}

// Looks the record's row up in m_objects, which is the dialog's own table lent to the renderer by
// BuildObjectList. Rows outside the table give null.
CObject* CRenderScrollSpriteDIBase::RowObject(const ScrollPageRecord& record) const
{
    const int row = record.row.row;
    return m_objects != nullptr && row >= 0 && row < CDetailsInfoBase::kRowCapacity ? m_objects[row] : nullptr;
}

// Draws one row: the bar, then the name in a style chosen by state. A null name leaves the page
// fully clear, so an unused row shows no bar either.
void CRenderScrollSpriteDIBase::DrawRow(CImageSprite* page, const ScrollPageRecord& record, const char* name)
{
    CQorvuSurface* surface = page != nullptr ? page->GetOwnSurface() : nullptr;
    if (surface == nullptr) {
        return;
    }
    surface->FillRect(Rect{0, 0, surface->Width(), surface->Height()}, 0, 0);
    if (name == nullptr) {
        return; // a row without object
    }
    ResetPage(page);
    // Selected and hovered gives 32, selected alone 31, hovered alone 30, neither 0.
    const int style = record.selected != 0 ? (record.hovered != 0 ? 32 : 31) : record.hovered != 0 ? 30 : 0;
    CTextArea area(surface);
    area.SetFontSize(0);
    ApplyTextStyle(style, &area);
    // Inset on the left and top only: a row of 200 x 24 gets an area of 190 x 22 starting at (10,
    // 2), which ends exactly at the row's right and bottom edges.
    area.m_area = Rect{10, 2, m_rowSize.w - 10, m_rowSize.h - 2};
    area.m_wrap = 0;
    // The name goes in as an argument, not as the format, so a percent sign in it is drawn as it
    // stands.
    area.DrawFormatAnchored(0, 0, 0, "%s", name);
}

CDetailsInfoBase::CDetailsInfoBase()
{
    m_dialogOptions = kFirstButton | kSecondButton;
    m_button1Kind = 10;
    m_button2Kind = 1;
}

// The list and its renderer go first and the row table last, because the renderer's object pointer
// and the row source point into that table.
CDetailsInfoBase::~CDetailsInfoBase()
{
    DestroyObjectList();
    FreeValueViews();
    FreeActionButtons();
    FreePageTabs();
    FreeMinimap();
    DestroyPageIndicators();
    DestroyPageTransition();
    DestroyButtons();
    if (m_rows != nullptr) {
        // Uses the allocator remembered when the table was made. m_setup.allocator may be null, in
        // which case the root allocator supplied the memory.
        m_rowsAllocator->Free(m_rows);
    }
}

// Rows past the filled ones also give null, since BuildObjectList empties the whole table before
// filling it.
CObject* CDetailsInfoBase::GetRowObject(int row) const
{
    return m_rows != nullptr && row >= 0 && row < kRowCapacity ? m_rows->objects[row] : nullptr;
}

// Copies the pick items into the row table and raises rowCount as it goes, so with five items of
// which the third has no object the count ends at 2. It needs m_rows to exist and rowCount to
// start at 0; BuildObjectList sees to both.
void CDetailsInfoBase::FillRows()
{
    const int count = std::min(m_pickCount, kRowCapacity);
    for (int i = 0; m_pickItems != nullptr && i < count; ++i) {
        const PickItem& item = m_pickItems[i];
        if (item.object == nullptr) {
            break; // the list ends at the first empty entry, whatever the count says
        }
        // The three words of a row are its selected mark, its enabled mark and its index in the
        // pick items.
        m_rows->rows[i].words[0] = item.selected;
        m_rows->rows[i].words[1] = item.enabled;
        m_rows->rows[i].words[2] = i;
        m_rows->objects[i] = item.object;
        m_rowSource.rowCount = uint32_t(i + 1);
    }
}

// Fills the row table, marks and scrolls to the current object, then makes the list view and its
// frame. The table is made once and reused, but the renderer, list and frame pointers are simply
// overwritten, so an earlier list must be taken down with DestroyObjectList before another call.
void CDetailsInfoBase::BuildObjectList(const Rect& listRect, const Size& row, CObject* current)
{
    ovgl::IMemoryAllocator* allocator = m_setup.allocator != nullptr ? m_setup.allocator : ovgl::GetRootAllocator();
    if (m_rows == nullptr) {
        void* memory = allocator->Alloc(sizeof(RowTable), nullptr);
        m_rows = memory != nullptr ? new (memory) RowTable : nullptr;
        m_rowsAllocator = allocator;
    }
    // Reset ahead of the memory check, so that a failed allocation leaves a source with no rows.
    m_rowSource = ScrollRowSource{0, {}, row.w, row.h, nullptr};
    if (m_rows == nullptr) {
        LogLine("details: no memory for the object list\n");
        m_selectedRow = 0;
        return;
    }
    // Clears the full capacity, not just the new count, so that rows of an earlier, longer list
    // cannot be found through GetRowObject.
    for (int i = 0; i < kRowCapacity; ++i) {
        m_rows->rows[i] = ScrollRowRecord{i, {0, 0, 0}};
        m_rows->objects[i] = nullptr;
    }
    FillRows();
    // The list view shows at most its own capacity of rows.
    m_rowSource.rowCount = std::min(m_rowSource.rowCount, CScrollView::kMaxRows);
    m_rowSource.rows = m_rows->rows;
    m_renderer = CreateRenderer();
    if (m_renderer != nullptr) {
        m_renderer->m_objects = m_rows->objects;
    }
    // If the current object is not among the rows, row 0 stands as the current one but no item is
    // marked. The mark is written to the caller's pick item as well as to the row; Close clears it
    // from the pick items.
    int currentRow = 0;
    for (int i = 0; m_pickItems != nullptr && i < int(m_rowSource.rowCount); ++i) {
        if (m_pickItems[i].object == current) {
            m_pickItems[i].selected = 1;
            m_rows->rows[i].words[0] = 1;
            currentRow = i;
            break;
        }
    }
    const int count = int(m_rowSource.rowCount);
    // Puts the current row at the top unless that would leave blank lines below the last row. If
    // 12 rows were visible out of 30, current row 5 would give top row 5, while row 25 would give
    // 18.
    m_topRow = count <= kVisibleRows ? 0 : std::min(currentRow, count - kVisibleRows);
    m_selectedRow = currentRow;
    // The selected row is already set here, so GetSelectedRow has an answer even when no list view
    // can be made.
    if (m_renderer == nullptr || m_contentView == nullptr) {
        return;
    }
    m_list = NewViewObject<CScrollView>(allocator);
    if (m_list == nullptr) {
        LogLine("details: no memory for the object list view\n");
        return;
    }
    m_list->m_options = CScrollView::kHighlight;
    if (m_list->Create(allocator, m_setup.idBase + kObjectList, m_setup.priority + 1, m_renderer, m_contentView,
                       listRect, m_rowSource) == 0) {
        LogLine("details: the object list could not be made\n");
    } else {
        m_list->m_parent = nullptr; // Create only names the parent
        m_contentView->AddChild(m_list);
    }
    m_list->SetRowCount(m_rowSource.rowCount, uint32_t(m_topRow), 1);
    m_list->m_selectedRow = currentRow;
    m_list->Redraw(1);

    const Rect frame{listRect.x + kFrameGrowth.x, listRect.y + kFrameGrowth.y, listRect.w + kFrameGrowth.w,
                     listRect.h + kFrameGrowth.h};
    // The frame is only created and drawn here; AttachSprites puts it on the screen.
    m_listFrame = NewViewObject<CImageSprite>(allocator);
    if (m_listFrame == nullptr || m_listFrame->Create(allocator, FieldPoint{frame.x, frame.y}, m_setup.priority + 1,
                                                      Size{frame.w, frame.h}, m_contentView, 1) == 0) {
        DeleteViewObject(allocator, m_listFrame);
        LogLine("details: the list frame could not be made\n");
    } else if (LoadImageSet(kFrameSet) != 0) {
        CQorvuSurface* surface = m_listFrame->GetOwnSurface();
        DrawImageFrame(kFrameFirst, kFrameLast, &surface, Rect{0, 0, frame.w, frame.h}, 0, allocator, BlitOp::Blend);
        ReleaseImageSet(kFrameSet);
    }
    // A negative row in the view means no selection, and then the row found above is kept.
    m_selectedRow = m_list->m_selectedRow >= 0 ? m_list->m_selectedRow : currentRow;
}

// The list goes before the renderer, because it was given the renderer at Create and draws its
// rows through it.
void CDetailsInfoBase::DestroyObjectList()
{
    ovgl::IMemoryAllocator* allocator = m_setup.allocator != nullptr ? m_setup.allocator : ovgl::GetRootAllocator();
    if (m_listFrame != nullptr) {
        m_listFrame->Release();
    }
    DeleteViewObject(allocator, m_listFrame);
    if (m_list != nullptr) {
        m_list->ReleaseParts();
    }
    FreeChild(m_contentView, m_list, allocator);
    if (m_renderer != nullptr) {
        m_renderer->ReleaseRowSurface();
    }
    DeleteViewObject(allocator, m_renderer);
}

// Makes one caption button as a child of the window itself, not of the content view. If looks is
// given it supplies the state pictures and group is ignored; otherwise group chooses the image
// set. Returns null when there is no memory.
CQorvuStrNarButton* CDetailsInfoBase::MakeDetailsButton(ovgl::IMemoryAllocator* allocator, int32_t id,
                                                        uint32_t priority, const Rect& rect, const char* caption,
                                                        const int* looks, int group, const int colours[6], int font,
                                                        TextPoint shift)
{
    CQorvuStrNarButton* button = NewViewObject<CQorvuStrNarButton>(allocator);
    if (button == nullptr) {
        return nullptr;
    }
    button->Create(allocator, id, priority, this, rect);
    if (looks != nullptr) {
        button->SetStateImages(looks, 1);
    } else {
        ApplyStrButtonImageSet(group, button);
    }
    button->SetStateTextColors(colours[0], colours[1], colours[2], colours[3], colours[4], colours[5]);
    button->SetFontSize(font);
    button->m_captionShift = shift;
    // The caption's rectangle counts from the button's own corner, not from the window's.
    const Rect whole{0, 0, rect.w, rect.h};
    button->SetText(caption, &whole, 2);
    button->m_parent = nullptr; // placed beside the window, then linked as its child
    AddChild(button);
    return button;
}

// The slot becomes part of the control id, and OnEvent turns it back into the exit action. Make
// the slots in ascending order, since the position depends on which lower slots already exist.
CQorvuStrNarButton* CDetailsInfoBase::MakeActionButton(int slot, const char* caption)
{
    if (slot < 0 || slot >= kActionCount) {
        return nullptr;
    }
    // Below the dialog's rectangle, outside its content view: children of the window itself.
    int x = m_dialogRect.x + kActionX;
    // Empty slots take no room: with the dialog at x 0, slot 2 lands at 184 when slots 0 and 1
    // exist, but at 114 when only one of them does.
    for (int i = 0; i < slot; ++i) {
        x += m_actions[i] != nullptr ? kActionStep : 0;
    }
    static constexpr int kActionLooks[6] = {1076, 1077, 1078, 1078, 1079, 1079};
    static constexpr int kActionColours[6] = {39, 40, 41, 41, 42, 42};
    const int held = LoadImageSet(kActionSet);
    m_actions[slot] = MakeDetailsButton(m_setup.allocator, m_setup.idBase + kFirstAction + slot, m_setup.priority + 2,
                                        Rect{x, m_dialogRect.y + kActionY, kActionSize.w, kActionSize.h}, caption,
                                        kActionLooks, -1, kActionColours, 0, TextPoint{0, 0});
    // Released only if the load succeeded, so that loads and releases of the set stay paired.
    if (held != 0) {
        ReleaseImageSet(kActionSet);
    }
    return m_actions[slot];
}

void CDetailsInfoBase::FreeActionButtons()
{
    for (CQorvuStrNarButton*& button : m_actions) {
        FreeChild(this, button, m_setup.allocator);
    }
}

// Titles beyond kMaxTabs are dropped. The group sits above the dialog's top edge as a child of the
// window, and the tab of the current page is marked straight away.
void CDetailsInfoBase::MakePageTabs(const char* const* titles, int count)
{
    m_tabGroup = MakePageTabGroup(m_setup.allocator, this, m_setup.priority + 2,
                                  FieldPoint{m_dialogRect.x + kTabX, m_dialogRect.y + kTabY},
                                  m_setup.idBase + kFirstTab, titles, std::min(count, int(kMaxTabs)), m_tabs);
    ShowSelectedTab();
}

void CDetailsInfoBase::MakeBasicPageTab()
{
    static const char* const kBasic[] = {"基本"};
    MakePageTabs(kBasic, 1);
}

// Needs the content view and returns null without it. The dialog keeps the returned view and frees
// it through FreeMinimap, so callers must not delete it.
CDIMinimapView* CDetailsInfoBase::BuildMinimap(int idOffset)
{
    if (m_contentView == nullptr) {
        return nullptr;
    }
    m_minimap = NewViewObject<CDIMinimapView>(m_setup.allocator);
    if (m_minimap != nullptr) {
        m_minimap->Create(kMinimapRect, m_setup.allocator, m_setup.idBase + idOffset, m_setup.priority + 1,
                          m_contentView, 0);
        m_contentView->AddChild(m_minimap);
    }
    return m_minimap;
}

void CDetailsInfoBase::FreeMinimap()
{
    FreeChild(m_contentView, m_minimap, m_setup.allocator);
}

void CDetailsInfoBase::FreePageTabs()
{
    FreePageTabGroup(this, m_setup.allocator, m_tabGroup, m_tabs, kMaxTabs);
}

// Makes a picture on the content view, ranked by priorityOffset above the dialog. It is not on a
// screen yet: LinkContentSprites does that, and FreeContentSprite takes the picture down. Returns
// null on failure, with nothing left to free.
CImageSprite* CDetailsInfoBase::MakeContentSprite(const Rect& rect, uint32_t priorityOffset)
{
    ovgl::IMemoryAllocator* allocator = m_setup.allocator;
    CImageSprite* sprite = NewViewObject<CImageSprite>(allocator);
    if (sprite == nullptr || sprite->Create(allocator, FieldPoint{rect.x, rect.y}, m_setup.priority + priorityOffset,
                                            Size{rect.w, rect.h}, m_contentView, 1) == 0) {
        DeleteViewObject(allocator, sprite);
        LogLine("details: a picture could not be made\n");
        return nullptr;
    }
    return sprite;
}

// Takes the pointer by reference and clears it, so a second call finds null and does nothing.
void CDetailsInfoBase::FreeContentSprite(CImageSprite*& sprite)
{
    if (sprite != nullptr) {
        sprite->Release();
        DeleteViewObject(m_setup.allocator, sprite);
    }
    sprite = nullptr;
}

// Returns null when the marker or the content view is missing; a marker already made is deleted
// first. The caller keeps the result and gives it back through FreeContentMarker.
CMarkerView* CDetailsInfoBase::MakeContentMarker(const Rect& rect, int idOffset, uint32_t priorityOffset, int style)
{
    CMarkerView* marker = MakeView<CMarkerView>(m_setup.allocator);
    if (marker == nullptr || m_contentView == nullptr) {
        DeleteViewObject(m_setup.allocator != nullptr ? m_setup.allocator : ovgl::GetRootAllocator(), marker);
        return nullptr;
    }
    // The marker's own priority ranks it in the pointer's search: below the dialog's it would lose
    // the hover to the dialog and show no balloon.
    marker->Create(rect, m_setup.allocator, m_setup.idBase + idOffset, m_setup.priority + priorityOffset, style,
                   m_contentView);
    m_contentView->AddChild(marker);
    return marker;
}

void CDetailsInfoBase::FreeContentMarker(CMarkerView*& marker)
{
    FreeChild(m_contentView, marker, m_setup.allocator);
    marker = nullptr;
}

// Makes the small caption at a fixed place, four priority steps above the dialog. The caller owns
// it and frees it with FreeTitleSprite; like the pictures, it still has to be linked to a screen.
CFontSprite* CDetailsInfoBase::MakeTitleSprite(const char* text)
{
    ovgl::IMemoryAllocator* allocator = m_setup.allocator;
    CFontSprite* title = NewViewObject<CFontSprite>(allocator);
    if (title == nullptr ||
        title->Create(allocator, FieldPoint{42, 16}, m_setup.priority + 4, Size{80, 20}, m_contentView) == 0) {
        DeleteViewObject(allocator, title);
        return nullptr;
    }
    SpriteTextSpec spec;
    spec.text = text;
    spec.alignment = 2;
    spec.style = 7;
    DrawSpriteText(spec, title);
    return title;
}

void CDetailsInfoBase::FreeTitleSprite(CFontSprite*& title)
{
    if (title != nullptr) {
        title->Release();
        DeleteViewObject(m_setup.allocator, title);
    }
    title = nullptr;
}

// Null entries are skipped, so an array in which some pictures could not be made can be passed as
// it is.
void CDetailsInfoBase::ShowContentSprites(CImageSprite* const* sprites, int count, CFontSprite* title, int flag)
{
    for (int i = 0; i < count; ++i) {
        if (sprites[i] != nullptr) {
            sprites[i]->SetVisible(flag);
        }
    }
    if (title != nullptr) {
        title->SetVisible(flag);
    }
}

// Adds only sprites that have no manager yet, so repeated calls do not add one twice. A failure
// does not stop the loop: the remaining sprites are still linked, and the result is 0.
int CDetailsInfoBase::LinkContentSprites(CImageSprite* const* sprites, int count, CFontSprite* title)
{
    int ok = 1;
    for (int i = 0; i < count; ++i) {
        if (sprites[i] != nullptr && sprites[i]->GetManager() == nullptr && AddSpriteToTopScreen(sprites[i]) == 0) {
            ok = 0;
        }
    }
    if (title != nullptr && title->GetManager() == nullptr && AddSpriteToTopScreen(title) == 0) {
        ok = 0;
    }
    return ok;
}

void DrawDetailsPortrait(CImageSprite* portrait, const CPerson* person, ovgl::IMemoryAllocator* allocator)
{
    CQorvuSurface* surface = portrait != nullptr ? portrait->GetOwnSurface() : nullptr;
    if (surface == nullptr) {
        return;
    }
    // Cleared before the person is looked at, so that without a person or a face the portrait ends
    // up empty and does not keep the previous face.
    surface->FillRect(Rect{0, 0, surface->Width(), surface->Height()}, 0, 0);
    CQorvuSurface* sheet = nullptr;
    QvRect place{};
    if (person == nullptr || GetPersonFaceImage(kPortraitFaceSize, &sheet, &place, person) == 0 || sheet == nullptr) {
        return;
    }
    // The plate first and the face inside it: the plate's composition takes its picture's alpha from
    // the plate, whose inside is clear, so a face drawn before it vanished. The face is cut to the
    // inside too: a rectangle running past the surface is not drawn at all, and the data's faces of
    // this kind are taller than the portrait.
    DrawButtonStateFrame(surface, allocator, 0, 1, Rect{0, 0, surface->Width(), surface->Height()});
    // Takes the inset off both sides: a portrait 100 wide has room for 94, so a face 120 wide
    // loses its right 26 columns. Height is cut the same way, from the bottom.
    const int32_t w = std::min(place.width, surface->Width() - 2 * kPortraitInset);
    const int32_t h = std::min(place.height, surface->Height() - 2 * kPortraitInset);
    // A portrait of 6 pixels or less in either direction has no inside left, and only the plate is
    // drawn.
    if (w > 0 && h > 0) {
        BlitRectAlpha(Rect{kPortraitInset, kPortraitInset, w, h}, Rect{place.x, place.y, w, h}, surface, sheet,
                      kNoGlobalAlpha, BlitFilter::None, BlitOp::Blend);
    }
}

// Makes one label-and-value view for each spec and writes the labels; FillColumnValues fills in
// the values later. The specs are kept by pointer, so the array must outlive the dialog's use of
// it. Specs beyond kMaxValues are dropped.
void CDetailsInfoBase::BuildValueViews(const DetailsValueSpec* specs, int count, ListColumnGetter columns)
{
    m_specs = specs;
    // Must be set before the loop, because SetValueLabel refuses indexes at or above it.
    m_valueCount = std::min(count, kMaxValues);
    m_columns = columns;
    for (int n = 0; n < m_valueCount; ++n) {
        const DetailsValueSpec& spec = specs[n];
        CParamView2* view = NewViewObject<CParamView2>(m_setup.allocator);
        if (view != nullptr && m_contentView != nullptr) {
            view->Create(spec.rect, m_setup.allocator, m_setup.idBase + 1 + n, m_setup.priority + 2, spec.style,
                         m_contentView);
            m_contentView->AddChild(view);
        }
        m_values[n] = view;
        // A negative column means that the value belongs to no column. The label is the spec's own
        // if it has one, else the column's title, else empty.
        const ListColumnDef* column = spec.column >= 0 && columns != nullptr ? columns(spec.column) : nullptr;
        SetValueLabel(n, spec.label != nullptr ? spec.label : column != nullptr ? column->title : "");
    }
}

// Writes the values that come from the column table. Specs marked ownValue or without a column are
// left alone, so their text must be set through SetValueText. The object is passed untyped to
// getText, so it must be of the kind the column table was written for.
void CDetailsInfoBase::FillColumnValues(const void* object)
{
    for (int n = 0; n < m_valueCount && m_columns != nullptr; ++n) {
        const DetailsValueSpec& spec = m_specs[n];
        const ListColumnDef* column = spec.column >= 0 ? m_columns(spec.column) : nullptr;
        if (!spec.ownValue && column != nullptr) {
            SetValueText(n, column->getText != nullptr ? column->getText(object) : "");
        }
    }
}

void CDetailsInfoBase::FreeValueViews()
{
    for (CParamView2*& view : m_values) {
        FreeChild(m_contentView, view, m_setup.allocator);
    }
}

// Copies the text into m_labels and hands the view that copy, so the caller may reuse its buffer
// afterwards. Null counts as empty, and text longer than the buffer is cut.
void CDetailsInfoBase::SetValueLabel(int n, const char* text)
{
    if (n < 0 || n >= m_valueCount) {
        return;
    }
    std::snprintf(m_labels[n], kValueTextBytes, "%s", text != nullptr ? text : "");
    if (m_values[n] != nullptr) {
        m_values[n]->SetLabelText(m_labels[n]);
    }
}

// Works like SetValueLabel, with m_texts holding the copy. The copy is stored even when the view
// could not be made.
void CDetailsInfoBase::SetValueText(int n, const char* text)
{
    if (n < 0 || n >= m_valueCount) {
        return;
    }
    std::snprintf(m_texts[n], kValueTextBytes, "%s", text != nullptr ? text : "");
    if (m_values[n] != nullptr) {
        m_values[n]->SetValueText(m_texts[n]);
    }
}

// Writes exactly width bytes and a terminator, so out needs width + 1 bytes. A two-byte character
// is never split: with width 5, three such characters give the first two and one space. Null text
// gives spaces only.
void CutAndPadText(const char* text, int width, char* out)
{
    // The lead byte ranges of two-byte characters in Shift-JIS.
    const auto lead = [](unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); };
    int n = 0;
    for (int i = 0; text != nullptr && text[i] != '\0';) {
        // A lead byte that is the last byte of the text counts as one byte, or the copy would step
        // over the terminator and read on.
        const int step = lead(static_cast<unsigned char>(text[i])) && text[i + 1] != '\0' ? 2 : 1;
        // Stops at the first character that does not fit, so a narrower one further on is not
        // pulled forward into the gap.
        if (n + step > width) {
            break;
        }
        for (int k = 0; k < step; ++k) {
            out[n++] = text[i++];
        }
    }
    while (n < width) {
        out[n++] = ' ';
    }
    out[n] = '\0';
}

// Puts the content view back in first, then takes out the buttons and tab group and adds them
// again after it. The sprites that have no manager yet are added to the top screen. Returns 0 if
// any part failed, though the other parts are still attached.
int CDetailsInfoBase::AttachSprites()
{
    ReinsertChild(m_contentView);
    const auto reAdd = [this](CQorvuStrNarButton* button) {
        if (button != nullptr) {
            // Only a button that is currently a child of this window can be removed from it; one
            // without a parent is just added.
            if (button->m_parent == this) {
                RemoveChild(button);
            }
            AddChild(button);
        }
    };
    for (CQorvuStrNarButton* button : m_actions) {
        reAdd(button);
    }
    if (m_tabGroup != nullptr) {
        if (m_tabGroup->m_parent == this) {
            RemoveChild(m_tabGroup);
        }
        AddChild(m_tabGroup);
    }
    int ok = 1;
    if (m_listFrame != nullptr && m_listFrame->GetManager() == nullptr && AddSpriteToTopScreen(m_listFrame) == 0) {
        ok = 0;
    }
    CImageSprite* const slide[3] = {m_transition, m_indicators[0], m_indicators[1]};
    ok = LinkContentSprites(slide, 3, nullptr) != 0 ? ok : 0;
    // The base call stands first in the condition, so it runs even when a sprite above could not
    // be added.
    return CStrategyBaseCmdDialog2::AttachSprites() != 0 && ok != 0 ? 1 : 0;
}

// Showing the dialog brings back only the bar that suits the current page, not the slide strip,
// which BeginPageTransition shows while a slide runs. Hiding takes away all three.
void CDetailsInfoBase::SetVisible(int flag)
{
    CStrategyBaseCmdDialog2::SetVisible(flag);
    if (flag != 0) {
        ShowPageIndicators();
        return;
    }
    for (CImageSprite* sprite : {m_transition, m_indicators[0], m_indicators[1]}) {
        if (sprite != nullptr) {
            sprite->SetVisible(0);
        }
    }
}

// Brings the dialog's own parts in line with the current page. In view-only mode it also takes
// away the action buttons.
void CDetailsInfoBase::ShowCurrentPage()
{
    HideBalloonTooltip();
    ShowPageIndicators();
    if (m_viewOnly == 0) {
        return;
    }
    for (CQorvuStrNarButton* button : m_actions) {
        if (button != nullptr) {
            // Hiding alone would not be enough, because OnEvent decides by this flag whether a
            // click on an action ends the dialog.
            button->m_flags &= ~ViewFlags::kEnabled;
            button->SetVisible(0);
        }
    }
}

void CDetailsInfoBase::ShowSelectedTab()
{
    SelectPageTab(m_tabGroup, m_tabs, kMaxTabs, m_currentPage);
}

// Starts a change of page without drawing anything: the state set here makes Animate compose the
// slide on its next step and finish it when the time is up. While m_busy is set, OnPageKey ignores
// keys. Choosing the current page only marks its tab again.
void CDetailsInfoBase::SelectPage(int page)
{
    if (page == m_currentPage) {
        ShowSelectedTab();
        return;
    }
    m_currentPage = page;
    m_busy = 1;
    m_composePending = 1;
    m_transitionTime = kSlideSeconds;
    ShowSelectedTab();
}

// Ends the modal loop with the action slot as the outcome; RunDetailsDialog reads it afterwards. A
// slot out of range is ignored and the dialog stays open.
void CDetailsInfoBase::SetExitAction(int action)
{
    if (action < 0 || action >= kActionCount) {
        return;
    }
    m_exitAction = action;
    m_dialogResult = 0;
    SetModalResult(0);
}

// Turns the page on the press of the left arrow and on the release of the right one; other
// combinations leave before the sound. At the first or last page the key still marks the tab and
// plays the sound.
void CDetailsInfoBase::OnPageKey(bool press, uint32_t key)
{
    if (m_busy != 0) {
        return;
    }
    if (press && key == kKeyLeft) {
        if (m_currentPage > 0) {
            SelectPage(m_currentPage - 1);
        }
    } else if (!press && key == kKeyRight) {
        if (m_currentPage < GetPageCount() - 1) {
            SelectPage(m_currentPage + 1);
        }
    } else {
        return;
    }
    ShowSelectedTab(); // also when the page stayed: the key re-selects its tab
    PlaySoundById(kTabSound);
}

void CDetailsInfoBase::OnSysKeyDown(const InputMessage& message)
{
    OnPageKey(true, uint32_t(message.wParam));
    CStrategyBaseCmdDialog2::OnSysKeyDown(message);
}

void CDetailsInfoBase::OnSysKeyUp(const InputMessage& message)
{
    OnPageKey(false, uint32_t(message.wParam));
}

// Counts the slide down and moves the visible window over the two-page strip. When the time runs
// out, the page is composed once more, now with no slide running.
void CDetailsInfoBase::Animate(float seconds)
{
    if (m_transitionTime > 0) {
        // Held at zero, so a step longer than the remaining time goes straight to the end below
        // without moving the window again.
        m_transitionTime = std::max(0.0f, m_transitionTime - seconds);
        if (m_transitionTime > 0) {
            // Composed once, on the first step of the slide; after that only the source rectangle
            // moves.
            if (m_composePending != 0) {
                m_composePending = 0;
                ComposePageTransition();
            }
            // The window moves left from the second page to the first, or right to the second.
            const float left = m_transitionTime / kSlideSeconds;
            // With a quarter of the time left, x is three quarters of the page width on the way to
            // page 1, and one quarter on the way to page 0.
            const int32_t x = int32_t(float(kPageWidth) * (m_currentPage == 0 ? left : 1.0f - left));
            if (m_transition != nullptr) {
                m_transition->SetSourceRect(Rect{x, 0, kPageWidth, kPageHeight});
            }
        }
    }
    if (m_transitionTime <= 0 && m_busy != 0) {
        // Cleared before the final compose, so page keys work again from here on. m_transitionTime
        // is zero by now, which makes BeginPageTransition hide the strip and return false.
        m_busy = 0;
        m_composePending = 0;
        ComposePageTransition();
        if (m_transition != nullptr) {
            m_transition->SetSourceRect(Rect{0, 0, kPageWidth, kPageHeight});
        } else {
            ShowCurrentPage(); // a kind without a slide shows its page at once
        }
    }
    CStrategyBaseCmdDialog2::Animate(seconds);
}

// Makes the strip that stands in for the live views during a slide, with page 0 in its left half
// and page 1 in its right half. It starts hidden.
void CDetailsInfoBase::CreatePageTransition()
{
    DestroyPageTransition();
    m_transition = MakeContentSprite(Rect{kPageAreaX, 0, 2 * kPageWidth, kPageHeight}, 2);
    if (m_transition != nullptr) {
        // The sprite was made two pages wide so that its surface holds both; now it is narrowed to
        // one page on the screen, and the source rectangle chooses the part shown.
        m_transition->Place(Rect{kPageAreaX, 0, kPageWidth, kPageHeight});
        m_transition->SetSourceRect(Rect{0, 0, kPageWidth, kPageHeight});
        m_transition->SetVisible(0);
    }
}

void CDetailsInfoBase::DestroyPageTransition()
{
    FreeContentSprite(m_transition);
}

// Replaces any earlier bars. If the image set cannot be loaded the sprites are still made, only
// without a picture in them.
void CDetailsInfoBase::CreatePageIndicators()
{
    DestroyPageIndicators();
    const int loaded = LoadImageSet(kIndicatorSet);
    for (int side = 0; side < 2; ++side) {
        m_indicators[side] =
            MakeContentSprite(Rect{kIndicatorX[side], kIndicatorBar.y, kIndicatorBar.w, kIndicatorBar.h}, 2);
        if (m_indicators[side] != nullptr && loaded != 0) {
            CQorvuSurface* surface = m_indicators[side]->GetOwnSurface();
            DrawImageFrame(kIndicatorFirst, kIndicatorLast, &surface, Rect{0, 0, kIndicatorBar.w, kIndicatorBar.h}, 0,
                           m_setup.allocator, BlitOp::Blend);
        }
    }
    if (loaded != 0) {
        ReleaseImageSet(kIndicatorSet);
    }
    ShowPageIndicators();
}

void CDetailsInfoBase::DestroyPageIndicators()
{
    for (CImageSprite*& bar : m_indicators) {
        FreeContentSprite(bar);
    }
}

// The bar stands on the side where the other page lies: on the right for page 0, on the left for
// page 1. A dialog that made no bars has null entries here.
void CDetailsInfoBase::ShowPageIndicators()
{
    if (m_indicators[0] != nullptr) {
        m_indicators[0]->SetVisible(m_currentPage == 1 ? 1 : 0);
    }
    if (m_indicators[1] != nullptr) {
        m_indicators[1]->SetVisible(m_currentPage == 0 ? 1 : 0);
    }
}

// Readies the strip for the SlideView and SlideSprite calls that draw into it. True means a slide
// is running and the strip is showing; false means it is over and the strip is hidden. Without a
// strip only the remaining time decides.
bool CDetailsInfoBase::BeginPageTransition()
{
    if (m_transition == nullptr) {
        return m_transitionTime > 0;
    }
    if (CQorvuSurface* surface = m_transition->GetOwnSurface()) {
        surface->Clear();
    }
    const bool running = m_transitionTime > 0;
    m_transition->SetVisible(running ? 1 : 0);
    return running;
}

namespace {

// This overload is preferred to the template for CParamView2, whose RenderTo takes a blend mode
// and a point in place of two coordinates.
void RenderInto(CParamView2* view, CQorvuSurface* target, int32_t dx)
{
    view->RenderTo(target, BlitOp::Blend, FieldPoint{dx, 0});
}

template <class View> void RenderInto(View* view, CQorvuSurface* target, int32_t dx)
{
    view->RenderTo(target, dx, 0);
}

// Replaces a live view by its picture: the view is hidden and stops taking input, then is drawn
// into the strip. Without a strip it is only hidden and disabled. Nothing in these helpers turns
// the view back on.
template <class View> void HideAndRender(View* view, CImageSprite* slide, int32_t dx)
{
    if (view == nullptr) {
        return;
    }
    view->SetVisible(0);
    view->SetInputEnabled(0);
    if (slide != nullptr) {
        RenderInto(view, slide->GetOwnSurface(), dx);
    }
}

} // namespace

void CDetailsInfoBase::SlideView(CParamView2* view, int page)
{
    HideAndRender(view, m_transition, SlideX(0, page));
}

void CDetailsInfoBase::SlideView(CMarkerView* view, int page)
{
    HideAndRender(view, m_transition, SlideX(0, page));
}

void CDetailsInfoBase::SlideView(CDIMinimapView* view, int page)
{
    HideAndRender(view, m_transition, SlideX(0, page));
}

void CDetailsInfoBase::SlideView(CDITechnologyView* view, int page)
{
    HideAndRender(view, m_transition, SlideX(0, page));
}

// Copies the sprite into the strip from its own blit description, keeping its tint, with its x
// mapped to the half of the given page. It is hidden in every case, even when there is no strip or
// no source to copy.
void CDetailsInfoBase::SlideSprite(CImageSprite* sprite, int page)
{
    if (sprite == nullptr) {
        return;
    }
    sprite->SetVisible(0);
    const BlitDesc& d = sprite->m_desc;
    if (m_transition == nullptr || d.source == nullptr) {
        return;
    }
    BlitRectTinted(Rect{SlideX(sprite->m_x, page), sprite->m_y, sprite->m_w, sprite->m_h},
                   Rect{d.srcX, d.srcY, d.srcW, d.srcH}, m_transition->GetOwnSurface(), d.source, d.tint,
                   kNoGlobalAlpha, BlitFilter::None, BlitOp::Blend);
}

// Makes a row current. The selected row follows the click even if the row has no object or
// SetCurrentObject refuses it; the redraw happens only when the object was accepted.
void CDetailsInfoBase::ChooseRow(int row)
{
    if (row < 0) {
        return; // keeps the previous row
    }
    m_selectedRow = row;
    CObject* object = GetRowObject(row);
    if (object != nullptr && SetCurrentObject(object)) {
        DrawCurrentObject();
    }
}

// Handles list clicks, action buttons, right clicks and page gestures; what is not handled goes to
// the base class, including clicks on a disabled action button.
void CDetailsInfoBase::OnEvent(ViewEvent& event)
{
    const int id = event.id - m_setup.idBase;
    switch (event.code) {
    case kEventDeactivated:
        return;
    case kEventClick:
        if (id == kObjectList && m_list != nullptr) {
            ChooseRow(m_list->m_selectedRow);
            return;
        }
        if (id >= kFirstAction && id < kFirstAction + kActionCount && m_actions[id - kFirstAction] != nullptr &&
            (m_actions[id - kFirstAction]->m_flags & ViewFlags::kEnabled) != 0) {
            SetExitAction(id - kFirstAction);
            return;
        }
        break;
    // Acts as the first button when that is enabled and the dialog is not view-only, and as a
    // cancel otherwise.
    case kEventRightClick: {
        PlaySoundById(kCancelSound);
        CQorvuNarButton* ok = m_buttons[kButtonFirst];
        if (m_viewOnly == 0 && ok != nullptr && (ok->m_flags & ViewFlags::kEnabled) != 0) {
            EndOk();
        } else {
            EndCancel();
        }
        return;
    }
    // Arms a single page turn. The next arrow key-down event uses it up, and key-down events that
    // come unarmed do nothing here.
    case kEventGestureNotify:
        m_gestureArmed = 1;
        return;
    case kEventKeyDown:
        // For this event the id field holds the key code, so it is compared as it is and not
        // relative to the control base.
        if (m_gestureArmed != 0 && (event.id == int32_t(kKeyLeft) || event.id == int32_t(kKeyRight))) {
            // There is one event for either arrow, but OnPageKey wants a press for left and a
            // release for right, so the first argument is true exactly for left.
            OnPageKey(event.id == int32_t(kKeyLeft), uint32_t(event.id));
            m_gestureArmed = 0;
        }
        return;
    default:
        break;
    }
    CStrategyBaseCmdDialog2::OnEvent(event);
}

void CDetailsInfoBase::Open()
{
    CStrategyBaseCmdDialog2::Open();
    AllowPenFlicks(1); // a flick turns the page
}

// Undoes Open in reverse order and wipes the selected marks over the full pick count, because
// BuildObjectList wrote one into the caller's items.
void CDetailsInfoBase::Close()
{
    AllowPenFlicks(0);
    HideBalloonTooltip();
    CStrategyBaseCmdDialog2::Close();
    for (int i = 0; m_pickItems != nullptr && i < m_pickCount; ++i) {
        m_pickItems[i].selected = 0;
    }
}

// Recorded before the base ends the dialog, so that RunDetailsDialog can tell going back from an
// exit by action or by the first button.
void CDetailsInfoBase::EndCancel()
{
    m_cancelled = 1;
    CStrategyBaseCmdDialog2::EndCancel();
}

// Sets up the caller's dialog, runs it and returns the selected row. Either result pointer may be
// null if the caller does not need it. The items must stay valid until it returns, since the
// dialog reads and marks them in place.
int32_t RunDetailsDialog(CDetailsInfoBase& dialog, ovgl::IMemoryAllocator* allocator, int dialogId, PickItem* items,
                         int count, CView* owner, int objectId, int frameStyle, int32_t* cancelled, int32_t* exitAction)
{
    DialogSetup setup;
    InitDialogSetup(&setup);
    setup.allocator = ovgl::GetGeneralArenaOrRoot(allocator);
    setup.priority = kDialogFlags;
    setup.width = kDialogWidth;
    setup.height = kDialogHeight;
    setup.idBase = kBaseControlId;
    setup.dialogId = dialogId;
    dialog.Setup(setup);
    dialog.SetPickItems(items);
    dialog.SetPickCount(count);
    dialog.SetCurrentId(objectId);
    if (frameStyle != 0) {
        dialog.m_backgroundKind = 5;
    }
    // Blocks until the dialog has ended; the results below are read from the dialog object
    // afterwards.
    dialog.DoModalOver(owner);
    if (cancelled != nullptr) {
        *cancelled = dialog.IsCancelled();
    }
    if (exitAction != nullptr) {
        *exitAction = dialog.GetExitAction();
    }
    return dialog.GetSelectedRow();
}

namespace {
constexpr int32_t kDetailsForceTechniques = 1; // a force's details opened on its techniques
} // namespace

// Opens the details for the row under the cursor. typeCode must match the class of the objects,
// because most branches cast without a check. The outcome carries the row last selected in the
// dialog, the action chosen there and whether the whole selection is to be left.
DetailsOutcome OpenDetailsForPick(PickState& state, int32_t cursor, int32_t typeCode, CView* owner,
                                  int32_t detailsOption, uint32_t count, PickItem* items)
{
    DetailsOutcome outcome;
    // The sign is tested before the unsigned comparison, and both before the item is read.
    if (items == nullptr || cursor < 0 || uint32_t(cursor) >= count || items[cursor].object == nullptr) {
        char line[80];
        std::snprintf(line, sizeof line, "details: no object on row %d of %u\n", int(cursor), unsigned(count));
        LogLine(line);
        return outcome;
    }
    int32_t cancelled = 0;
    int32_t row = -1;
    outcome.opened = 1;
    switch (typeCode) {
    case kPickTypeCities:
        row = OpenCityDetails(state.itemAllocator, items, int(count), owner,
                              static_cast<const CCity*>(items[cursor].object)->GetIndex(), state.overOwner, &cancelled,
                              &outcome.action);
        break;
    case kPickTypeCorps:
        row = OpenCorpsDetails(state.itemAllocator, items, int(count), owner,
                               static_cast<const CDistrict*>(items[cursor].object)->GetIndex(), state.overOwner,
                               &cancelled, &outcome.action);
        break;
    case kPickTypeOfficers:
        row = OpenPersonDetails(state.itemAllocator, items, int(count), owner,
                                static_cast<const CPerson*>(items[cursor].object)->GetId(), state.overOwner, &cancelled,
                                &outcome.action);
        break;
    case kPickTypeForces:
        if (detailsOption == kDetailsForceTechniques) {
            // Only looked at: no action and no leaving.
            OpenForceTechniques(state.itemAllocator, items, int(count), owner,
                                static_cast<const CForce*>(items[cursor].object)->GetIndex(), state.overOwner);
            row = cursor;
            break;
        }
        row = OpenForceDetails(state.itemAllocator, items, int(count), owner,
                               static_cast<const CForce*>(items[cursor].object)->GetIndex(), state.overOwner,
                               &cancelled, &outcome.action);
        break;
    // The pointer in a row of this kind refers to a CorpsCityResult record and not to a CObject,
    // hence the reinterpret_cast.
    case kPickTypeResults:
        // The per-city summary row names the city first; the results have no object list of their own.
        OpenFacilityResults(state.itemAllocator, owner,
                            reinterpret_cast<const CorpsCityResult*>(items[cursor].object)->cityIndex);
        row = cursor;
        break;
    // Item details report no action, so the outcome keeps its default one.
    case kPickTypeItems:
        row = OpenItemDetails(state.itemAllocator, items, int(count),
                              static_cast<const CItem*>(items[cursor].object)->GetIndex(), owner, state.overOwner,
                              &cancelled);
        break;
    case kPickTypeCardOfficers:
        // This kind is checked at run time: a row that holds another class, or a user card
        // missing, is logged and the cursor stays where it was.
        if (const auto* card = dynamic_cast<const CNetUserCard*>(items[cursor].object)) {
            row = OpenNetUserCardDetails(state.itemAllocator, items, int(count), owner, card->GetTableIndex());
        } else {
            LogLine("details: the online card row holds no user card\n");
            row = cursor;
        }
        break;
    default: {
        char line[64];
        std::snprintf(line, sizeof line, "details: no details dialog for kind %d\n", int(typeCode));
        LogLine(line);
        outcome.opened = 0;
        return outcome;
    }
    }
    // Going back (button 2 or a right click without button 1) leaves the whole selection.
    outcome.leave = cancelled != 0 ? 1 : 0;
    // Falls back to the cursor when the dialog gives no usable row: with 8 items and the cursor on
    // 3, a result of 5 is taken, while -1 or 8 gives 3.
    outcome.row = row >= 0 && uint32_t(row) < count ? row : cursor;
    return outcome;
}
