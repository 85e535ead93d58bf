/*
 * Shows a page about one person beside a scrolling list of persons, and returns the list row that
 * was current when the dialog closed. RunPersonDictionary sets up the dialog and runs it modally;
 * the dialog's Open builds the view, whose Create makes the list, the two pages and the buttons
 * and then fills them through RefreshPersonPage. A click on a row or on the face button changes
 * m_shownId or m_faceIndex and runs RefreshPersonPage again. A tab or a flick goes through
 * SetPage, which starts a slide that Animate and DrawSlide carry out on one double-width surface.
 * UpdatePartVisibility decides which page's parts are shown at rest. The row renderer holds a
 * pointer back to the view and reads its entries, so the list and the renderer are freed inside
 * the view's ReleaseSprite.
 */
#include "frontend/startup/person_dictionary.h"

#include <cstdio>
#include <cstring>

#include "blit/surface.h"
#include "frontend/editor/person_edit_manager.h"
#include "frontend/startup/startup_titles.h"
#include "info/pick_state.h"
#include "ovgl/memory_allocator.h"
#include "platform/text_format.h"
#include "sound/sound_front.h"
#include "ui/draw/button_images.h"
#include "ui/draw/draw_utils.h"
#include "ui/image/face_cache.h"
#include "ui/image/image_bank.h"
#include "ui/image/image_set_cache.h"
#include "ui/message/wrap_text.h"
#include "ui/sprite/image_sprite.h"
#include "ui/sprite/sprite_screen.h"
#include "ui/ui_port.h"
#include "ui/view/display_manager.h"
#include "ui/view/view_objects.h"
#include "ui/widget/dialog_controls.h"
#include "ui/widget/group_button.h"
#include "ui/widget/marker_view.h"
#include "ui/widget/param_view.h"
#include "ui/widget/str_button.h"
#include "world/person.h"
#include "world/person_tables.h"
#include "world/progress_port.h"
#include "world/reference_tables.h"
#include "world/short_texts.h"
#include "world/value_text.h"

namespace {

constexpr int kPanelFrameSet = 44;
constexpr int kPanelFrameFirst = 596, kPanelFrameLast = 604;
constexpr int kListFrameSet = 45;
constexpr int kListFrameFirst = 605, kListFrameLast = 613;
constexpr int kRowFrameSet = 72;
constexpr int kRowFrameFirst = 747, kRowFrameLast = 749;
constexpr int kPageFrameSet = 69;
constexpr int kPageFrameFirst = 726, kPageFrameLast = 734;
constexpr int kTabImageSet = 83;
constexpr int kTabImageGroup = 879;
constexpr int kFaceSwitchGroup = 362;
constexpr int kCaptionCentred = 2;
constexpr int kSoundPage = 2;
constexpr int kPersonTypeId = 2;
constexpr int kStatusShownAlways = 6;
// Parent ids in this range, both ends included, are shown as an empty field instead of a name.
constexpr int kFirstHiddenParent = 1400, kLastHiddenParent = 1499;
constexpr int kTacticMarkStyle = 37, kSkillMarkStyle = 38, kEmptyMarkStyle = 42;
constexpr int kSkillTextColour = 8, kEmptyTextColour = 9;
// These count bytes, not characters: 16 bytes hold eight two-byte characters. The buffers add one
// byte for the terminator.
constexpr int kNameBytes = 16, kReadingBytes = 38;
constexpr int kBiographyColumns = 42, kBiographyLines = 14;
// Text styles of a name row.
constexpr int kStyleNormal = 0, kStyleUnmet = 9, kStyleHover = 30, kStyleChosen = 31, kStyleChosenHover = 32;

// Runs from -80 to 1104, so on the 1024-wide page the frame's left and right ends lie 80 outside
// each edge.
constexpr Rect kPanelRect{-80, 80, 1184, 372};
constexpr Rect kListFrameRect{0, 86, 167, 360};
constexpr Rect kListRect{32, 122, 116, 320};
constexpr Rect kRowRect{0, 0, 116, 32};
// The bottom 8 lines of the 32-high row; the rest of the row background has no frame drawn on it.
constexpr Rect kRowFrameRect{0, 24, 100, 8};
constexpr Rect kCaptionRect{0, 90, 162, 32};
constexpr Rect kFaceRect{644, 0, 360, 512};
constexpr Rect kPageRect{191, 92, 460, 348};
constexpr Rect kSlideRect{0, 80, 1024, 372};
constexpr int kSlideWidth = 1024, kSlideHeight = 372;
// Takes its columns from the page frame and its rows from the slide: x 191, y 80, 460 by 372.
constexpr Rect kSlideWindow{kPageRect.x, kSlideRect.y, kPageRect.w, kSlideHeight};

// The part of the double-width slide surface shown when the slide has moved by x.
Rect SlideSource(int x)
{
    // For example x = 0 gives source column 191 in the left half, and x = 1024 gives column 1215,
    // the same place in the right half.
    return Rect{x + kSlideWindow.x, 0, kSlideWindow.w, kSlideHeight};
}
constexpr Rect kTabGroupRect{156, 44, 188, 48};

// Alternate faces (indexes 1..3) of the persons that have them.
struct AlternateFaces {
    // Face index n reads faces[n - 1]; -1 marks an unused place. A person without a row here has
    // no alternate face.
    int person;
    int faces[3];
};
constexpr AlternateFaces kAlternateFaces[] = {
    {60, {1100, 1118, -1}},  {67, {1101, 1109, -1}},    {134, {1112, -1, -1}},   {152, {1116, 1117, -1}},
    {165, {1123, -1, -1}},   {194, {1102, 1107, 1108}}, {224, {1114, 1115, -1}}, {235, {1119, 1120, -1}},
    {251, {1113, -1, -1}},   {273, {1110, -1, -1}},     {332, {1111, -1, -1}},   {396, {1121, 1122, -1}},
    {417, {1105, 1106, -1}}, {437, {1103, 1124, -1}},   {824, {1104, 1125, -1}},
};

// Same order as m_params and as the places in CreateParams. The first label is empty because
// RefreshPersonPage writes the whole name line into it.
const char* const kParamLabels[CPersonDictionaryView::kParamCount] = {"",     "統率", "武力", "知力",
                                                                      "政治", "父親", "母親", "兵科"};

// The type id is checked before the cast, so a null object or one of another type gives null and
// its row is drawn without a name.
CPerson* AsPerson(CObject* object)
{
    return object != nullptr && object->GetTypeId() == kPersonTypeId ? static_cast<CPerson*>(object) : nullptr;
}

// True by status or by id range. For the list it counts like having met the person; on the page it
// blanks the tactic and the skills.
bool IsShownAlways(const CPerson* person)
{
    const int id = person->GetId();
    return person->GetStatus() == kStatusShownAlways || (id >= kFirstAlwaysKnownPerson && id <= kLastAlwaysKnownPerson);
}

bool IsKnown(int id)
{
    return GetProgressPort().IsPersonKnown(id);
}

// A sprite with its own cleared surface; null when it cannot be made.
CImageSprite* MakeSprite(ovgl::IMemoryAllocator* allocator, const Rect& rect, uint32_t priority, CField* parent)
{
    // DeleteViewObject has to leave the pointer null, because the same variable is returned right
    // after it.
    CImageSprite* sprite = NewViewObject<CImageSprite>(allocator);
    if (sprite != nullptr &&
        sprite->Create(allocator, FieldPoint{rect.x, rect.y}, priority, Size{rect.w, rect.h}, parent, 1) == 0) {
        DeleteViewObject(allocator, sprite);
    }
    return sprite;
}

CImageSprite* MakeFramedSprite(ovgl::IMemoryAllocator* allocator, const Rect& rect, uint32_t priority, CField* parent,
                               int set, int first, int last)
{
    CImageSprite* sprite = MakeSprite(allocator, rect, priority, parent);
    if (sprite != nullptr) {
        // The set is needed only while the frame is copied into the sprite's own surface, so it is
        // loaded and released around the drawing.
        LoadImageSet(set);
        // DrawImageFrame wants the address of a surface pointer; a local copy is handed over, not
        // the sprite's own member.
        CQorvuSurface* holder = sprite->GetOwnSurface();
        DrawImageFrame(first, last, &holder, Rect{0, 0, rect.w, rect.h}, 0, allocator, BlitOp::Copy);
        ReleaseImageSet(set);
    }
    return sprite;
}

void FreeSprite(ovgl::IMemoryAllocator* allocator, CImageSprite*& sprite)
{
    if (sprite != nullptr) {
        sprite->Release();
        DeleteViewObject(allocator, sprite);
    }
}

void FreeFontSprite(ovgl::IMemoryAllocator* allocator, CFontSprite*& sprite)
{
    if (sprite != nullptr) {
        sprite->Release();
        DeleteViewObject(allocator, sprite);
    }
}

// A sprite that already has a manager is skipped, so attaching a second time does not add it
// twice.
void LinkSprite(CQorvuSprite* sprite)
{
    if (sprite != nullptr && sprite->GetManager() == nullptr) {
        AddSpriteToTopScreen(sprite);
    }
}

// Appends text to out (of size bytes) without cutting a two-byte character.
void AppendBounded(char* out, int size, const char* text)
{
    // out must already be a terminated string, since the append starts at its current end.
    int n = int(std::strlen(out));
    for (int i = 0; text[i] != '\0';) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // A lead byte in 0x81-0x9F or 0xE0-0xFC takes its following byte along as one unit. A lead
        // byte right before the terminator counts as one byte, so the loop never reads past the
        // end of text.
        const int len = ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) && text[i + 1] != '\0' ? 2 : 1;
        // One byte stays reserved for the terminator. With size 17 and 15 bytes used, a two-byte
        // character would need 17 > 16 and ends the append, leaving 15 bytes.
        if (n + len > size - 1) {
            break;
        }
        std::memcpy(out + n, text + i, size_t(len));
        n += len;
        i += len;
    }
    out[n] = '\0';
}

} // namespace

// Builds text, then open + courtesy + close when there is a courtesy name, and fills up with
// spaces to exactly width bytes. out needs width + 1 bytes. With width 16, a 4-byte name, a 4-byte
// courtesy name and 2-byte brackets make 12 bytes, so four spaces follow. The fixed width keeps
// the text after it in the same column.
void FormatNamePart(char* out, int width, const char* text, const char* courtesy, const char* open, const char* close)
{
    out[0] = '\0';
    AppendBounded(out, width + 1, text);
    if (courtesy != nullptr && courtesy[0] != '\0') {
        AppendBounded(out, width + 1, open);
        AppendBounded(out, width + 1, courtesy);
        AppendBounded(out, width + 1, close);
    }
    for (int n = int(std::strlen(out)); n < width; ++n) {
        out[n] = ' ';
        // The terminator moves along with each space, so out is a valid string at every step and
        // an already full one is left alone.
        out[n + 1] = '\0';
    }
}

// ---- The row renderer ----------------------------------------------------------------------------

CRenderScrollSpritePD::~CRenderScrollSpritePD()
{
    ReleaseBackground();
}

int CRenderScrollSpritePD::CreateBackground(ovgl::IMemoryAllocator* allocator, const Rect& rowRect,
                                            const Rect& frameRect)
{
    // Drops an earlier background first, so the method can be called again without leaking a
    // surface.
    ReleaseBackground();
    m_allocator = allocator;
    m_background = NewSurface(allocator);
    if (m_background == nullptr || !m_background->Create(rowRect.w, rowRect.h, allocator)) {
        // Reached both when no surface was made and when its Create failed. The member is then
        // null, which RenderPage and ResetPage take as "no background".
        DeleteSurface(m_background);
        m_background = nullptr;
        return 0;
    }
    LoadImageSet(kRowFrameSet);
    DrawImageFrame(kRowFrameFirst, kRowFrameLast, &m_background, frameRect, 0, allocator, BlitOp::Copy);
    ReleaseImageSet(kRowFrameSet);
    return 1;
}

void CRenderScrollSpritePD::ReleaseBackground()
{
    if (m_background != nullptr) {
        DeleteSurface(m_background);
        m_background = nullptr;
    }
}

// Draws one row into its page surface. The surface is cleared before the entry is looked up, so a
// row without a person ends up blank and does not keep the picture of the row drawn there before.
void CRenderScrollSpritePD::RenderPage(CImageSprite* page, const ScrollPageRecord& record)
{
    CQorvuSurface* surface = page != nullptr ? page->GetOwnSurface() : nullptr;
    if (surface == nullptr) {
        return;
    }
    surface->Clear();
    const DictionaryEntry* entry = m_view != nullptr ? m_view->GetEntry(record.row.row) : nullptr;
    if (entry == nullptr || entry->person == nullptr) {
        return;
    }
    const bool met = CPersonDictionaryView::IsPersonMetForList(entry->person) != 0;
    SpriteTextSpec spec;
    spec.style = kStyleNormal;
    // Selection and hover win over the unmet style, so a person not yet met looks different only
    // while the row is neither chosen nor under the pointer.
    if (record.selected != 0 && record.hovered != 0) {
        spec.style = kStyleChosenHover;
    } else if (record.selected != 0) {
        spec.style = kStyleChosen;
    } else if (record.hovered != 0) {
        spec.style = kStyleHover;
    } else if (!met) {
        spec.style = kStyleUnmet;
    }
    spec.text = entry->person->GetFullName();
    DrawSpriteTextInRect(page, spec, Rect{10, 2, surface->Width() - 10, surface->Height() - 2});
    if (m_background != nullptr) {
        const Rect whole{0, 0, m_background->Width(), m_background->Height()};
        // Blended after the text, so the row line lies over the name and the surface's cleared
        // parts stay as they are where the background is transparent.
        BlitRectAlpha(whole, whole, surface, m_background, 255, BlitFilter::None, BlitOp::Blend);
    }
}

// The look of a page that carries no row: the row line alone, without a name.
void CRenderScrollSpritePD::ResetPage(CImageSprite* page)
{
    CQorvuSurface* surface = page != nullptr ? page->GetOwnSurface() : nullptr;
    if (surface == nullptr) {
        return;
    }
    surface->Clear();
    if (m_background != nullptr) {
        const Rect whole{0, 0, m_background->Width(), m_background->Height()};
        BlitRectAlpha(whole, whole, surface, m_background, 255, BlitFilter::None, BlitOp::Blend);
    }
}

// ---- The view ------------------------------------------------------------------------------------

CPersonDictionaryView::~CPersonDictionaryView()
{
    // The class is named because a virtual call in a destructor does not reach further derived
    // classes. If the view was released before, m_viewAllocator is null and the call returns at
    // once.
    CPersonDictionaryView::ReleaseSprite();
}

int CPersonDictionaryView::IsPersonMetForList(const CPerson* person)
{
    if (person == nullptr) {
        return 0;
    }
    return IsShownAlways(person) || IsKnown(person->GetId()) ? 1 : 0;
}

// items stays the caller's array: it is kept by pointer, and CreateList writes the chosen row's
// selected flag into it, so it must outlive the view's creation. personId need not be in the list;
// the page then shows that person while the list starts on row 0.
void CPersonDictionaryView::Create(ovgl::IMemoryAllocator* allocator, int32_t id, uint32_t priority, const Rect& rect,
                                   CView* parent, PickItem* items, int count, int personId, int baseDataMode)
{
    m_viewAllocator = PlaceStartupView(this, allocator, id, priority, rect, parent);
    m_items = items;
    // m_entries and m_rowRecords have kMaxEntries places, so the count is cut to 0..kMaxEntries
    // before CreateList fills them.
    m_itemCount = count < 0 ? 0 : (count > kMaxEntries ? kMaxEntries : count);
    m_shownId = personId;
    m_baseDataMode = baseDataMode;
    m_faceIndex = 0;
    m_panel = MakeFramedSprite(m_viewAllocator, kPanelRect, priority, this, kPanelFrameSet, kPanelFrameFirst,
                               kPanelFrameLast);
    CreateList(personId);
    CreateParams();
    CreatePageSprites();
    CreateMarkers();
    CreateButtons();
    // The slide is shown through the page column only: over the whole width the moving page would
    // pass across the name list.
    m_slideSprite = MakeSprite(m_viewAllocator, Rect{kSlideWindow.x, kSlideRect.y, 2 * kSlideWidth, kSlideHeight},
                               m_priority + 2, this);
    if (m_slideSprite != nullptr) {
        // The surface stays 2048 wide, while only 460 columns of it are shown; moving the source
        // rect is what makes the pages slide.
        m_slideSprite->m_w = kSlideWindow.w;
        m_slideSprite->SetSourceRect(SlideSource(0));
        m_slideSprite->m_desc.op = int32_t(BlitOp::Blend);
        m_slideSprite->SetVisible(0);
    }
    // Comes after all parts exist, because it writes into them and finally sets their visibility.
    RefreshPersonPage();
    AllowPenFlicks(1); // a flick turns the page
}

void CPersonDictionaryView::CreateList(int personId)
{
    // Every place is reset first, so entries beyond the real count have a null person and each row
    // record knows its own number.
    for (int i = 0; i < kMaxEntries; ++i) {
        m_entries[i] = DictionaryEntry{i, 0, 0, nullptr};
        m_rowRecords[i] = ScrollRowRecord{};
        m_rowRecords[i].row = i;
    }
    int rows = 0;
    for (int i = 0; i < m_itemCount && m_items != nullptr; ++i) {
        // The first null object ends the list even if count is larger; m_itemCount is then lowered
        // to the rows really filled.
        if (m_items[i].object == nullptr) {
            break;
        }
        m_entries[i] = DictionaryEntry{i, m_items[i].selected, m_items[i].enabled, AsPerson(m_items[i].object)};
        rows = i + 1;
    }
    m_itemCount = rows;
    m_renderer = NewViewObject<CRenderScrollSpritePD>(m_viewAllocator);
    if (m_renderer != nullptr) {
        m_renderer->m_view = this;
        m_renderer->CreateBackground(m_viewAllocator, kRowRect, kRowFrameRect);
    }
    int initial = -1;
    for (int i = 0; i < m_itemCount && initial < 0; ++i) {
        if (m_entries[i].person != nullptr && m_entries[i].person->GetId() == personId) {
            initial = i;
        }
    }
    if (initial >= 0) {
        // The flag is set in the caller's array and in the copy. If personId was not found, row 0
        // becomes the start row but neither flag is touched.
        m_items[initial].selected = 1;
        m_entries[initial].selected = 1;
    } else {
        initial = 0;
    }
    // The chosen row goes to the top unless that would leave empty rows below the last one. With
    // 30 items, 10 visible rows and row 27 chosen, 27 + 10 > 30, so the list starts at row 20. A
    // list that fits completely starts at row 0.
    m_topRow = initial;
    if (m_itemCount <= kVisibleRows) {
        m_topRow = 0;
    } else if (initial + kVisibleRows > m_itemCount) {
        m_topRow = m_itemCount - kVisibleRows;
    }
    m_rowSource.rowCount = uint32_t(m_itemCount);
    m_rowSource.rowWidth = kRowRect.w;
    m_rowSource.rowHeight = kRowRect.h;
    m_rowSource.rows = m_rowRecords;
    m_list = NewViewObject<CScrollView>(m_viewAllocator);
    if (m_list != nullptr && m_renderer != nullptr &&
        m_list->Create(m_viewAllocator, m_id + kListId, m_priority + 1, m_renderer, this, kListRect, m_rowSource) !=
            0) {
        // The parent given to Create is cleared before AddChild links the view; the other child
        // views built in this class follow the same order, and the tabs do so before AddButton.
        m_list->m_parent = nullptr;
        AddChild(m_list);
        m_list->SetRowCount(uint32_t(m_itemCount), uint32_t(m_topRow), 1);
        m_list->m_options |= CScrollView::kHighlight;
        // An empty list has no selection, so -1 goes on to m_currentRow and from there to the
        // dialog's result.
        m_list->m_selectedRow = m_itemCount > 0 ? initial : -1;
        m_list->Redraw(1);
        m_currentRow = m_list->m_selectedRow;
    } else {
        // Without a list or renderer the page still works: m_currentRow is set by hand, and later
        // code checks m_list for null.
        DeleteViewObject(m_viewAllocator, m_list);
        m_currentRow = m_itemCount > 0 ? initial : -1;
    }
    m_listFrame = MakeFramedSprite(m_viewAllocator, kListFrameRect, m_priority + 1, this, kListFrameSet,
                                   kListFrameFirst, kListFrameLast);
}

// Index 0 is the name line, 1 to 4 the abilities, 5 and 6 the parents and 7 the troop type.
// RefreshPersonPage writes by these fixed indexes, so the places, the labels and that method must
// change together.
void CPersonDictionaryView::CreateParams()
{
    struct ParamPlace {
        Rect rect;
        ParamViewStyle style;
    };
    const ParamViewStyle ability{10, 40, 2, 70, 70, 1, 0};
    const ParamViewStyle parent{10, 40, 2, 70, 80, 0, 0};
    const ParamViewStyle troop{10, 40, 2, 70, 70, 0, 0};
    const ParamPlace places[kParamCount] = {
        {Rect{221, 89, 400, 36}, ParamViewStyle{10, 380, 0, 0, 0, 0, 2}},
        {Rect{261, 129, 160, 36}, ability},
        {Rect{261, 159, 160, 36}, ability},
        {Rect{261, 189, 160, 36}, ability},
        {Rect{261, 219, 160, 36}, ability},
        {Rect{411, 129, 170, 36}, parent},
        {Rect{411, 159, 170, 36}, parent},
        {Rect{261, 259, 160, 36}, troop},
    };
    for (int i = 0; i < kParamCount; ++i) {
        CParamView2* view = MakeView<CParamView2>(m_viewAllocator);
        // A view that could not be made leaves its place null; code that walks m_params tests for
        // that.
        if (view == nullptr) {
            continue;
        }
        view->Create(places[i].rect, m_viewAllocator, m_id + 1 + i, m_priority + 2, places[i].style, this);
        view->m_parent = nullptr;
        AddChild(view);
        view->SetLabelText(kParamLabels[i]);
        m_params[i] = view;
    }
}

void CPersonDictionaryView::CreatePageSprites()
{
    // One priority step below the page frame and the parameter views, which overlap the face's
    // columns in part or may come next to it.
    m_faceSprite = MakeSprite(m_viewAllocator, kFaceRect, m_priority + 1, this);
    m_caption = NewViewObject<CFontSprite>(m_viewAllocator);
    if (m_caption != nullptr &&
        m_caption->Create(m_viewAllocator, FieldPoint{kCaptionRect.x, kCaptionRect.y + 6}, m_priority + 3,
                          Size{kCaptionRect.w, kCaptionRect.h - 6}, this) != 0) {
        SpriteTextSpec spec;
        spec.alignment = kCaptionCentred;
        spec.style = 7;
        DrawSpriteTextStyled(spec, m_caption, "武将");
    } else {
        DeleteViewObject(m_viewAllocator, m_caption);
    }
    m_pageFrame = MakeFramedSprite(m_viewAllocator, kPageRect, m_priority + 2, this, kPageFrameSet, kPageFrameFirst,
                                   kPageFrameLast);
    // The text keeps 10 columns and 8 rows of the page's edge.
    m_biography = NewViewObject<CFontSprite>(m_viewAllocator);
    // The size follows from the margins: 460 - 2 * 10 = 440 wide and 348 - 2 * 8 = 332 high.
    if (m_biography == nullptr || m_biography->Create(m_viewAllocator, FieldPoint{kPageRect.x + 10, kPageRect.y + 8},
                                                      m_priority + 3, Size{440, 332}, this) == 0) {
        DeleteViewObject(m_viewAllocator, m_biography);
    }
}

// Marker 0 shows the tactic; marker n > 0 stands for skill n - 1 in a grid of five columns. Marker
// 7 is skill 6, column 1 of row 1, so it stands at x 261 + 60 = 321 and y 303 + 28 = 331.
void CPersonDictionaryView::CreateMarkers()
{
    for (int n = 0; n < kMarkerCount; ++n) {
        CMarkerView* marker = MakeView<CMarkerView>(m_viewAllocator);
        if (marker == nullptr) {
            continue;
        }
        const Rect rect =
            n == 0 ? Rect{441, 263, 120, 28} : Rect{261 + ((n - 1) % 5) * 60, 303 + ((n - 1) / 5) * 28, 60, 28};
        marker->Create(rect, m_viewAllocator, m_id + 1 + n, m_priority + 2, n == 0 ? kTacticMarkStyle : kSkillMarkStyle,
                       this);
        marker->m_parent = nullptr;
        AddChild(marker);
        // Skill names do not depend on the person and are set once here. The tactic's name does,
        // so marker 0 gets its text in RefreshPersonPage.
        if (n > 0) {
            marker->SetText(GetSkillNameText(n - 1));
            marker->SetBalloonSkill(n - 1);
        }
        m_markers[n] = marker;
    }
}

void CPersonDictionaryView::CreateButtons()
{
    // The image sets are held while the button takes its images and let go below; the tabs do the
    // same with their own set.
    HoldImageSets6To9(1);
    m_faceSwitch = MakeView<CQorvuStrButton>(m_viewAllocator);
    if (m_faceSwitch != nullptr) {
        const Rect rect{23, 458, 110, 36};
        m_faceSwitch->Create(m_viewAllocator, m_id + kFaceSwitchId, m_priority + 1, this, rect);
        ApplyStrButtonImageSet(kFaceSwitchGroup, m_faceSwitch);
        const Rect whole{0, 0, rect.w, rect.h};
        m_faceSwitch->SetText("", &whole, kCaptionCentred);
        m_faceSwitch->SetText("顔切替", &whole, kCaptionCentred);
        m_faceSwitch->m_parent = nullptr;
        AddChild(m_faceSwitch);
    }
    HoldImageSets6To9(0);
    m_tabGroup = MakeView<CGroupButton>(m_viewAllocator);
    // The tabs need the group as their parent, so without it none are made and the m_tabs places
    // stay as they were.
    if (m_tabGroup == nullptr) {
        return;
    }
    m_tabGroup->Create(m_viewAllocator, kPageCount, m_priority + 1, kTabGroupRect, this);
    m_tabGroup->m_parent = nullptr;
    AddChild(m_tabGroup);
    HoldImageSet(kTabImageSet, 1);
    const char* captions[kPageCount] = {"基本", "列伝"};
    for (int i = 0; i < kPageCount; ++i) {
        CQorvuStrButton* tab = MakeView<CQorvuStrButton>(m_viewAllocator);
        if (tab == nullptr) {
            continue;
        }
        // The tabs stand 94 apart but are 104 wide, so neighbours overlap by 10.
        const Rect rect{94 * i, 0, 104, 48};
        tab->Create(m_viewAllocator, m_id + kFirstTabId + i, m_priority + 1, m_tabGroup, rect);
        ApplyStrButtonImageSet(kTabImageGroup, tab);
        tab->SetFontSize(1);
        tab->SetStateTextColors(37, 38, 37, 37, 38, 37);
        const Rect caption{3, -3, rect.w, rect.h};
        tab->SetText(captions[i], &caption, kCaptionCentred);
        tab->m_parent = nullptr;
        m_tabGroup->AddButton(tab);
        m_tabs[i] = tab;
    }
    HoldImageSet(kTabImageSet, 0);
    if (m_tabs[m_currentPage] != nullptr) {
        // Makes the highlighted tab agree with m_currentPage from the start.
        m_tabGroup->Select(m_tabs[m_currentPage], 0);
    }
}

const CPerson* CPersonDictionaryView::ShownPerson() const
{
    return m_shownId >= 0 ? GetPerson(m_shownId) : nullptr;
}

// Index 0, or one out of range, gives the person's normal face. Indexes 1 to 3 read the table: for
// person 194 index 3 gives 1108, for person 60 it gives -1, and a person without a row gets -1 for
// each of them.
int CPersonDictionaryView::GetFaceForIndex(int faceIndex) const
{
    const CPerson* person = ShownPerson();
    if (person == nullptr) {
        return -1;
    }
    if (faceIndex <= 0 || faceIndex > kMaxFaceIndex) {
        return person->GetFaceId();
    }
    for (const AlternateFaces& row : kAlternateFaces) {
        if (row.person == m_shownId) {
            // Guards the three-place array in case kMaxFaceIndex is ever larger than 3.
            return faceIndex <= 3 ? row.faces[faceIndex - 1] : -1;
        }
    }
    return -1;
}

int CPersonDictionaryView::HasAlternateFace() const
{
    for (int i = 1; i <= kMaxFaceIndex; ++i) {
        if (GetFaceForIndex(i) >= 0) {
            return 1;
        }
    }
    return 0;
}

// Refills both pages for m_shownId. The name line is always written; abilities, parents, troop,
// face and biography need the person to be known, and the tactic and skills also need
// IsShownAlways to be false. An invalid id leaves the old content standing.
void CPersonDictionaryView::RefreshPersonPage()
{
    const CPerson* person = ShownPerson();
    if (person == nullptr) {
        return;
    }
    const bool met = IsKnown(m_shownId);
    const bool dash = IsShownAlways(person);
    char name[kNameBytes + 1] = {};
    FormatNamePart(name, kNameBytes, person->GetFullName(), person->GetCourtesyName(), "（", "）");
    char reading[kReadingBytes + 1] = {};
    FormatNamePart(reading, kReadingBytes, person->GetNameReading(), person->GetCourtesyNameReading(), "(", ")");
    // The longest result is 16 + 2 + 38 = 56 bytes plus the terminator, which fits in the 62
    // bytes.
    char line[kNameBytes + kReadingBytes + 8] = {};
    std::snprintf(line, sizeof(line), "%s  %s", name, reading);
    if (m_params[0] != nullptr) {
        // Written as the label and not as a value, because this view has an empty label and
        // carries the whole line in that one field.
        m_params[0]->SetLabelText(line);
    }
    const int abilities[4] = {person->GetBaseLeadership(), person->GetBaseWarPower(), person->GetBaseIntelligence(),
                              person->GetBasePolitics()};
    for (int k = 0; k < 4; ++k) {
        if (m_params[1 + k] != nullptr) {
            // Starts as an empty string, so for an unknown person the number of the person shown
            // before is overwritten with nothing.
            char value[16] = {};
            if (met) {
                std::snprintf(value, sizeof(value), "%d", abilities[k]);
            }
            m_params[1 + k]->SetValueText(value);
        }
    }
    const int parents[2] = {person->GetFatherId(), person->GetMotherId()};
    for (int k = 0; k < 2; ++k) {
        // A negative id and one from the hidden range both give null, and the field is then left
        // empty.
        const CPerson* parent = parents[k] >= 0 && (parents[k] < kFirstHiddenParent || parents[k] > kLastHiddenParent)
                                    ? GetPerson(parents[k])
                                    : nullptr;
        if (m_params[5 + k] != nullptr) {
            m_params[5 + k]->SetValueText(met && parent != nullptr ? parent->GetFullName() : "");
        }
    }
    const CHeika* troop = GetHeikaTable() != nullptr ? GetHeikaTable()->GetHeika(person->GetHeikaIndex()) : nullptr;
    if (m_params[7] != nullptr) {
        m_params[7]->SetValueText(met && troop != nullptr ? troop->GetName() : "");
    }

    // The face, scaled to the whole sprite.
    if (m_faceSprite != nullptr && m_faceSprite->GetOwnSurface() != nullptr) {
        CQorvuSurface* faceSurface = m_faceSprite->GetOwnSurface();
        // Cleared even when no face follows, otherwise the last person's face would stay beside
        // the new name.
        faceSurface->Clear();
        const int face = GetFaceForIndex(m_faceIndex);
        // Through the portrait copy: a size-kind-0 sheet carries no alpha of its own and must be
        // flattened first, or the copied face is wholly transparent.
        // The default data draws the large portrait only for rulers and new officers: the others
        // show their small one enlarged rather than nothing.
        if (met && face >= 0) {
            CQorvuSurface* sheet = nullptr;
            int32_t sheetNumber = 0;
            FaceRect place;
            // Asked only to learn whether the large portrait exists; the sheet, its number and its
            // place are not used afterwards. The result selects kind 0 or, failing that, kind 1
            // for the copy.
            const bool large = GetFaceImage(face, 0, GetFaceCache(), &sheet, &sheetNumber, &place) == kImageOk;
            CopyFaceIntoRect(face, m_viewAllocator, faceSurface, large ? 0 : 1, Rect{0, 0, kFaceRect.w, kFaceRect.h});
        }
    }

    if (m_biography != nullptr) {
        char wrapped[2048] = {};
        if (met) {
            const char* text = GetPersonBiographyText(person);
            WrapTextLines(wrapped, sizeof(wrapped), text != nullptr ? text : "", kBiographyColumns, kBiographyLines);
        }
        SpriteTextSpec spec;
        spec.text = wrapped;
        DrawSpriteTextSpaced(m_biography, spec, 0, 4);
    }

    const CTactics* tactic =
        GetTacticsTable() != nullptr ? GetTacticsTable()->GetTactics(person->GetTacticsIndex()) : nullptr;
    if (m_markers[0] != nullptr) {
        const bool shown = met && !dash && tactic != nullptr;
        m_markers[0]->SetText(shown ? tactic->GetName() : "");
        m_markers[0]->SetMarkStyle(shown ? kTacticMarkStyle : kEmptyMarkStyle);
    }
    // Markers 1 to 20 stand for skills 0 to 19. Their names stay; a skill the person lacks only
    // changes to the empty style and colour.
    for (int n = 0; n < 20; ++n) {
        CMarkerView* marker = m_markers[1 + n];
        if (marker == nullptr) {
            continue;
        }
        const bool has = met && !dash && person->HasOwnSkill(n);
        marker->SetMarkStyle(has ? kSkillMarkStyle : kEmptyMarkStyle);
        marker->SetTextColor(has ? kSkillTextColour : kEmptyTextColour);
    }
    // Needed after each change of person or face, since whether the face button is shown depends
    // on m_shownId.
    UpdatePartVisibility();
}

void CPersonDictionaryView::UpdatePartVisibility()
{
    // A refresh may run while the view is hidden, and showing parts then would put them on the
    // screen without their page. SetVisible calls this again once the view is visible.
    if (!IsVisible()) {
        return;
    }
    const bool basic = m_currentPage == 0;
    for (CParamView2* view : m_params) {
        if (view != nullptr) {
            view->SetVisible(basic ? 1 : 0);
            // Input follows visibility, so a hidden parameter or marker does not react under the
            // biography page.
            view->SetInputEnabled(basic ? 1 : 0);
        }
    }
    for (CMarkerView* marker : m_markers) {
        if (marker != nullptr) {
            marker->SetVisible(basic ? 1 : 0);
            marker->SetInputEnabled(basic ? 1 : 0);
        }
    }
    if (m_biography != nullptr) {
        m_biography->SetVisible(basic ? 0 : 1);
    }
    if (m_pageFrame != nullptr) {
        m_pageFrame->SetVisible(basic ? 0 : 1);
    }
    if (m_faceSwitch != nullptr) {
        // Ids from 900 up have no edit record looked up, so the face button stays hidden for them.
        // Below that it needs base data mode 1, a record that is not valid, a known person and at
        // least one alternate face.
        const CEditPerson* edit = m_shownId >= 0 && m_shownId < 900 ? GetEditPerson(m_shownId) : nullptr;
        const bool shown =
            m_baseDataMode == 1 && edit != nullptr && !edit->IsValid() && IsKnown(m_shownId) && HasAlternateFace() != 0;
        m_faceSwitch->SetVisible(shown ? 1 : 0);
        m_faceSwitch->SetInputEnabled(shown ? 1 : 0);
    }
}

// Changes the page number at once and leaves the picture to the slide. Choosing the current page
// again does nothing, so it does not restart a slide.
void CPersonDictionaryView::SetPage(int page)
{
    if (page < 0 || page >= kPageCount || page == m_currentPage) {
        return;
    }
    m_previousPage = m_currentPage;
    m_currentPage = page;
    // The time, the pending flag and the start flag must be set before Animate runs. With 0
    // seconds passed the full time is still left, so that call draws the slide surface and hides
    // the real parts.
    m_slideLeft = kSlideSeconds;
    m_slidePending = 1;
    m_slideStart = 1;
    // The slide's first picture at once, so the new page's parts never show before it moves.
    Animate(0.0f);
}

void CPersonDictionaryView::Animate(float seconds)
{
    if (m_slideLeft > 0.0f) {
        // Stops at exactly 0.0f, so the end of the slide is seen once even when a frame takes
        // longer than the time left.
        m_slideLeft = m_slideLeft > seconds ? m_slideLeft - seconds : 0.0f;
        if (m_slideLeft > 0.0f) {
            if (m_slideStart != 0) {
                m_slideStart = 0;
                // The surface is drawn once per slide; the later steps only move the source window
                // over it.
                DrawSlide();
            }
            // Moving to a higher page the window runs from the left half to the right one.
            const float t = m_currentPage < m_previousPage ? m_slideLeft : kSlideSeconds - m_slideLeft;
            if (m_slideSprite != nullptr) {
                // Going from page 0 to 1, half of the time gives x = 512 and the end nears 1024.
                // Going back, t is the time left, so x runs from 1024 down to 0.
                m_slideSprite->SetSourceRect(SlideSource(int(t * kSlideWidth / kSlideSeconds)));
            }
        } else if (m_slidePending != 0) {
            // The step on which the time ran out: with m_slideLeft at 0, DrawSlide hides the slide
            // sprite and brings back the real parts. Clearing the flag also lets
            // HandlePageTurnRequest accept the next turn.
            m_slidePending = 0;
            DrawSlide();
            if (m_slideSprite != nullptr) {
                m_slideSprite->SetSourceRect(SlideSource(0));
            }
        }
    }
    CView::Animate(seconds);
}

// Does two jobs, chosen by m_slideLeft. While time is left it paints both pages side by side and
// hides the real parts; at 0 it hides the slide and restores the parts of the current page.
void CPersonDictionaryView::DrawSlide()
{
    CQorvuSurface* surface = m_slideSprite != nullptr ? m_slideSprite->GetOwnSurface() : nullptr;
    if (surface != nullptr) {
        // The surface is used again for each slide, so the pictures of the last one are wiped
        // first.
        surface->FillRect(Rect{0, 0, surface->Width(), surface->Height()}, 0, 0);
    }
    const bool sliding = m_slideLeft > 0.0f;
    if (m_slideSprite != nullptr) {
        m_slideSprite->SetVisible(sliding ? 1 : 0);
    }
    // Without a slide surface the parts are switched directly, so a page turn still works, only
    // without movement.
    if (!sliding || surface == nullptr) {
        UpdatePartVisibility();
        return;
    }
    const FieldPoint offset{0, -kSlideRect.y};
    for (CParamView2* view : m_params) {
        if (view != nullptr) {
            view->SetVisible(0);
            view->SetInputEnabled(0);
            view->RenderTo(surface, BlitOp::Blend, offset);
        }
    }
    for (CMarkerView* marker : m_markers) {
        if (marker != nullptr) {
            marker->SetVisible(0);
            marker->SetInputEnabled(0);
            marker->RenderTo(surface, offset.x, offset.y);
        }
    }
    // The biography page in the right half, where it stands on its own.
    for (CImageSprite* sprite : {m_pageFrame, static_cast<CImageSprite*>(m_biography)}) {
        if (sprite != nullptr) {
            sprite->SetVisible(0);
            // The frame comes first in the list and the text second, so the biography is blended
            // on top of its frame.
            if (CQorvuSurface* own = sprite->GetOwnSurface()) {
                // The page frame at x 191 lands on column 1024 + 191 = 1215, exactly where
                // SlideSource(1024) begins.
                BlitRectAlpha(Rect{kSlideWidth + sprite->m_x, sprite->m_y - kSlideRect.y, own->Width(), own->Height()},
                              Rect{0, 0, own->Width(), own->Height()}, surface, own, 255, BlitFilter::None,
                              BlitOp::Blend);
            }
        }
    }
}

// Turns by one page when kind and key agree and there is a page on that side. At the first or last
// page nothing moves, but the sound still plays and the gesture flag is still cleared.
void CPersonDictionaryView::HandlePageTurnRequest(int kind, int key)
{
    // A turn asked for during a slide is dropped, and m_gesture keeps its value.
    if (m_slidePending != 0) {
        return;
    }
    if (kind == kTurnBack && key == kKeyLeft && m_currentPage > 0) {
        SetPage(m_currentPage - 1);
    } else if (kind == kTurnOn && key == kKeyRight && m_currentPage < kPageCount - 1) {
        SetPage(m_currentPage + 1);
    }
    if (m_tabGroup != nullptr && m_tabs[m_currentPage] != nullptr) {
        // A flick does not pass through a tab click, so the highlighted tab has to be set here.
        m_tabGroup->Select(m_tabs[m_currentPage], 0);
    }
    PlaySoundById(kSoundPage);
    m_gesture = 0;
}

void CPersonDictionaryView::OnEvent(ViewEvent& event)
{
    // Controls are told apart by their distance from the view's own id, the same offsets that were
    // added when they were created.
    const int32_t relative = event.id - m_id;
    if (event.code == kEventGestureNotify) {
        // Only noted here. The dialog reads this flag when the following key event arrives, and a
        // page turn clears it.
        m_gesture = 1;
        return;
    }
    if (event.code != kEventClick) {
        return;
    }
    if (relative >= kFirstTabId && relative < kFirstTabId + kPageCount) {
        SetPage(relative - kFirstTabId);
        return;
    }
    if (relative == kFaceSwitchId) {
        int next = m_faceIndex + 1;
        // Skips indexes without a face and wraps to the normal one. Person 67 has two alternates,
        // so the clicks give 1, 2, then 0 again, because index 3 has no face.
        while (next <= kMaxFaceIndex && GetFaceForIndex(next) < 0) {
            ++next;
        }
        m_faceIndex = next > kMaxFaceIndex ? 0 : next;
        RefreshPersonPage();
        return;
    }
    if (relative == kListId && m_list != nullptr) {
        // With no row selected in the list, the last current row stays valid and its person is
        // shown again.
        if (m_list->m_selectedRow != -1) {
            m_currentRow = m_list->m_selectedRow;
        }
        const DictionaryEntry* entry = GetEntry(m_currentRow);
        if (entry != nullptr && entry->person != nullptr && entry->person->GetId() != -1) {
            m_shownId = entry->person->GetId();
            // Alternate faces belong to one person, so a new person starts with the normal face.
            m_faceIndex = 0;
            RefreshPersonPage();
        }
    }
}

// The panel, list frame, face and caption belong to both pages and follow the flag directly. The
// rest depends on the current page and is left to UpdatePartVisibility.
void CPersonDictionaryView::SetVisible(int flag)
{
    for (CQorvuSprite* sprite : {static_cast<CQorvuSprite*>(m_panel), static_cast<CQorvuSprite*>(m_listFrame),
                                 static_cast<CQorvuSprite*>(m_faceSprite), static_cast<CQorvuSprite*>(m_caption)}) {
        if (sprite != nullptr) {
            sprite->SetVisible(flag);
        }
    }
    // Must come before UpdatePartVisibility, which returns at once while IsVisible is still false.
    CView::SetVisible(flag);
    if (flag != 0) {
        UpdatePartVisibility(); // the other page's parts stay hidden
    } else {
        if (m_slideSprite != nullptr) {
            // Also hides a slide that is still running, together with the two biography sprites,
            // which the loop above does not cover.
            m_slideSprite->SetVisible(0);
        }
        if (m_biography != nullptr) {
            m_biography->SetVisible(0);
        }
        if (m_pageFrame != nullptr) {
            m_pageFrame->SetVisible(0);
        }
    }
}

int CPersonDictionaryView::AttachSprites()
{
    for (CQorvuSprite* sprite : {static_cast<CQorvuSprite*>(m_panel), static_cast<CQorvuSprite*>(m_listFrame),
                                 static_cast<CQorvuSprite*>(m_faceSprite), static_cast<CQorvuSprite*>(m_caption),
                                 static_cast<CQorvuSprite*>(m_pageFrame), static_cast<CQorvuSprite*>(m_biography),
                                 static_cast<CQorvuSprite*>(m_slideSprite)}) {
        LinkSprite(sprite);
    }
    return CView::AttachSprites();
}

// Takes down what Create built. The allocator pointer marks whether there is anything to free: it
// is cleared at the end, so a second call, such as the one from the destructor, does nothing.
void CPersonDictionaryView::ReleaseSprite()
{
    ovgl::IMemoryAllocator* allocator = m_viewAllocator;
    if (allocator == nullptr) {
        return;
    }
    AllowPenFlicks(0);
    for (CQorvuStrButton*& tab : m_tabs) {
        // The tabs are children of the group and are freed before it, while m_tabGroup is still
        // valid.
        FreeChild(m_tabGroup, tab, allocator);
    }
    FreeChild(this, m_tabGroup, allocator);
    FreeChild(this, m_faceSwitch, allocator);
    for (CMarkerView*& marker : m_markers) {
        FreeChild(this, marker, allocator);
    }
    FreeSprite(allocator, m_slideSprite);
    FreeSprite(allocator, m_faceSprite);
    FreeFontSprite(allocator, m_caption);
    FreeFontSprite(allocator, m_biography);
    FreeSprite(allocator, m_pageFrame);
    for (CParamView2*& view : m_params) {
        FreeChild(this, view, allocator);
    }
    FreeChild(this, m_list, allocator);
    // Freed after the list, which was created with this renderer and draws its rows through it.
    DeleteViewObject(allocator, m_renderer);
    FreeSprite(allocator, m_listFrame);
    FreeSprite(allocator, m_panel);
    m_viewAllocator = nullptr;
    CView::ReleaseSprite();
}

// ---- The dialog ----------------------------------------------------------------------------------

CPersonDictionaryDialog::CPersonDictionaryDialog() = default;

// The view's input is switched together with the dialog, so its list and buttons do not react
// while the dialog is hidden.
void CPersonDictionaryDialog::SetVisible(int flag)
{
    CStartupBaseDialog::SetVisible(flag);
    if (m_view != nullptr) {
        m_view->SetInputEnabled(flag);
    }
}

// The frame and parts come first, because the view is created only if m_content exists and is
// placed in it. The base class opens the dialog after the view and title are ready.
void CPersonDictionaryDialog::Open()
{
    CStartupBaseDialog::BuildFrame();
    CStartupBaseDialog::CreateParts();
    m_view = MakeView<CPersonDictionaryView>(m_setup.allocator);
    if (m_view != nullptr && m_content != nullptr) {
        m_view->Create(m_setup.allocator, m_setup.idBase + 0x1000, m_setup.priority + 1, Rect{0, 0, 1024, 512},
                       m_content, m_items, m_itemCount, m_personId, m_baseDataMode);
        m_view->m_parent = nullptr;
    }
    DrawStartupDialogTitle(this, startup_title::kDictionary);
    CStartupBaseDialog::Open();
    SetHelpButtonVisible(0);
}

int CPersonDictionaryDialog::AttachSprites()
{
    // The view was not added as a child in Open; it is handed to the content here, before the base
    // class attaches the dialog's own sprites.
    AttachContent(m_view);
    return CStartupBaseDialog::AttachSprites();
}

int CPersonDictionaryDialog::DetachSprites()
{
    if (m_view != nullptr) {
        // The row is copied before the view is freed, because GetResultRow is asked for after the
        // dialog has closed. If no view was made, the result keeps its earlier value.
        m_resultRow = m_view->m_currentRow;
        FreeChild(m_content, m_view, m_setup.allocator);
        m_view = nullptr;
    }
    DestroyButtons();
    return CStartupBaseDialog::DetachSprites();
}

// A page flick arrives as two events: a gesture notice, then a key-down with the left or right
// key. The notice is remembered and the key turns the page; an arrow key without a notice does
// nothing.
void CPersonDictionaryDialog::OnEvent(ViewEvent& event)
{
    if (event.code == kEventDeactivated) {
        return;
    }
    if (event.code == kEventGestureNotify) {
        m_gesture = 1;
        return;
    }
    // The notice may have reached the dialog or the view, so both flags count. The dialog's own is
    // cleared here and therefore lasts only until the next event that gets this far.
    const bool gesture = m_gesture != 0 || (m_view != nullptr && m_view->m_gesture != 0);
    m_gesture = 0;
    if (event.code == kEventKeyDown && m_view != nullptr) {
        if (gesture && event.id == CPersonDictionaryView::kKeyLeft) {
            m_view->HandlePageTurnRequest(CPersonDictionaryView::kTurnBack, CPersonDictionaryView::kKeyLeft);
        } else if (gesture && event.id == CPersonDictionaryView::kKeyRight) {
            m_view->HandlePageTurnRequest(CPersonDictionaryView::kTurnOn, CPersonDictionaryView::kKeyRight);
        }
        // While a view exists no key-down is passed on to the base dialog, whether or not it
        // turned a page.
        return;
    }
    if (event.code == kEventRightClick) {
        PlaySoundById(kCancelSound);
    }
    CStartupBaseDialog::OnEvent(event);
}

namespace {
// One below the dialog's priority 0x50000, which puts the darkening directly behind the dialog.
constexpr uint32_t kDictionaryDimPriority = 0x4ffff;
constexpr int32_t kDictionaryDimLevel = 178;
constexpr uint32_t kDictionaryDimReturnMs = 500;
} // namespace

// Runs until the dialog closes and returns the current row, or -1 for an empty list. The selected
// flag of the starting person's item is set in the caller's array. Mode 0 is the call from the
// game, with its own background flag and the screen behind darkened; mode 1 can offer the face
// button.
int32_t RunPersonDictionary(ovgl::IMemoryAllocator* allocator, PickItem* items, int count, int personId, CView* owner,
                            int baseDataMode)
{
    CPersonDictionaryDialog dialog;
    DialogSetup setup;
    setup.allocator = ovgl::GetGeneralArenaOrRoot(allocator);
    setup.viewId = 0;
    setup.priority = 0x50000;
    setup.width = 1024;
    setup.height = 512;
    setup.idBase = 0x1000;
    setup.dialogId = -1;
    dialog.Setup(setup);
    if (baseDataMode == 0) {
        dialog.m_startupFlags |= CStartupBaseDialog::kBackground300;
    }
    dialog.SetButtons(-1, 0, -1); // only the back button
    dialog.SetPickItems(items);
    dialog.SetItemCount(count);
    dialog.SetPersonId(personId);
    dialog.SetBaseDataMode(baseDataMode);
    CQorvuDisplayManager* display = GetDisplayManager();
    // Remembered before the modal run and put back after it, so the owner's page is the display's
    // startup dialog again. Without an owner nothing is restored.
    CView* ownerPage = owner != nullptr && display != nullptr ? display->GetStartupDialog() : nullptr;
    // Over the game the screen behind goes dark at once and comes back after.
    CQorvuSpriteScreen* top = baseDataMode == 0 ? GetTopScreen() : nullptr;
    if (top != nullptr) {
        top->GetScreenEffect(0).Begin(0, kDictionaryDimPriority, kDictionaryDimLevel, 0);
    }
    dialog.DoModalOver(owner);
    // The same pointer is used for Begin and End, so the darkening is ended exactly when it was
    // begun. It goes dark in 0 ms and returns over 500.
    if (top != nullptr) {
        top->GetScreenEffect(0).End(kDictionaryDimReturnMs, 0);
    }
    if (owner != nullptr && display != nullptr) {
        display->SetStartupDialog(ownerPage);
    }
    return dialog.GetResultRow();
}
