/*
 * Shows a pop-up menu of text rows, with an optional cancel row, scroll bar and submenus, and
 * returns the result value of the chosen row. Create turns the shown entries of a request into
 * per-row arrays and child views and takes the input root; during the modal loop OnEvent handles
 * clicks, wheel and pan, and Animate opens submenus under the cursor. Close returns the input root
 * and gesture flag, then frees the parts. m_topRow and m_pageSize select the visible rows, and
 * LayoutRows must follow a change of m_topRow. The request is kept by pointer and must outlive the
 * open menu.
 */
#include "ui/widget/sub_command_window.h"

#include <cstdio>
#include <new>

#include "blit/surface.h"
#include "ovgl/memory_allocator.h"
#include "ovgl/system.h"
#include "platform/err_log_file.h"
#include "platform/message_pump.h"
#include "ui/draw/button_images.h"
#include "ui/draw/draw_utils.h"
#include "ui/image/image_set_cache.h"
#include "ui/sprite/image_sprite.h"
#include "ui/sprite/sprite_screen.h"
#include "ui/text/text_utils.h"
#include "ui/ui_port.h"
#include "ui/view/display_manager.h"
#include "ui/view/modal_loop.h"
#include "ui/view/view_objects.h"
#include "ui/widget/scroll_bar.h"
#include "ui/widget/str_button.h"

namespace {

constexpr int kTextButtonGroup = 362;
constexpr int kFrameImageSet = 79;
constexpr int kFirstFrameImage = 774;
constexpr int kLastFrameImage = 782;
constexpr int kChoiceSound = 6;
constexpr int kCaptionCentred = 2;
constexpr int32_t kBarWidth = 16;
constexpr int32_t kBarInset = 24; // from the window's right edge
constexpr int32_t kSubmenuOverlap = 6;
constexpr int32_t kUnitWidth = 10;
constexpr int32_t kRowPadding = 70;
constexpr int32_t kMaxRowWidth = 1920;
constexpr uint8_t kEscape = 27;
constexpr char kCancelText[] = "中止";
constexpr char kBackText[] = "戻る";

// Gives null for a count of zero as well as for a failed allocation, so callers handle the empty
// case first. T() sets numbers to 0 and pointers to null, which lets later loops tell the rows not
// yet made from the others.
template <typename T> T* NewArray(ovgl::IMemoryAllocator* allocator, uint32_t count)
{
    if (allocator == nullptr || count == 0) {
        return nullptr;
    }
    void* block = allocator->AllocAligned(sizeof(T) * count, alignof(T), &ovgl::kProgramRecord);
    if (block == nullptr) {
        return nullptr;
    }
    T* array = static_cast<T*>(block);
    for (uint32_t i = 0; i < count; ++i) {
        new (&array[i]) T();
    }
    return array;
}

// Runs no destructors, so it suits only the plain numbers and pointers stored here; what the
// pointers refer to must be freed beforehand. The reference lets it clear the caller's pointer, so
// that a second call does nothing.
template <typename T> void FreeArray(ovgl::IMemoryAllocator* allocator, T*& array)
{
    if (array != nullptr && allocator != nullptr) {
        allocator->Free(array);
    }
    array = nullptr;
}

CView* GestureView()
{
    CQorvuDisplayManager* display = GetDisplayManager();
    return display != nullptr ? display->GetGestureView() : nullptr;
}

// The view is the ancestor itself or lies below it.
bool IsPartOf(const CView* view, const CView* ancestor)
{
    // The depth limit ends the walk even if the parent links were to form a ring.
    for (int depth = 0; view != nullptr && depth < 64; ++depth) {
        if (view == ancestor) {
            return true;
        }
        view = view->GetParentView();
    }
    return false;
}

bool IsScrollBarStep(int32_t id)
{
    return id == ScrollId::kUp || id == ScrollId::kDown || id == ScrollId::kThumbV || id == ScrollId::kPageUp ||
           id == ScrollId::kPageDown;
}

} // namespace

void InitSubCommandRequest(SubCommandRequest* request)
{
    if (request != nullptr) {
        *request = SubCommandRequest();
    }
}

void InitSubCommandRequestWithTexts(SubCommandRequest* request, const char* const* texts, uint32_t count)
{
    if (request == nullptr) {
        return;
    }
    // The reset must come first, as it overwrites the whole request, including the three fields
    // set below.
    InitSubCommandRequest(request);
    request->flags = 0x48;
    request->texts = texts;
    request->entryCount = count;
}

// Counts the bytes that take up width and skips an escape sequence that follows a counted byte.
// For A, escape, [, c, 7, B the loop counts A, jumps over the four bytes of the sequence and
// counts B, giving 2. Create multiplies the result by kUnitWidth.
int32_t SubCommandTextUnits(const char* text)
{
    if (text == nullptr) {
        return 0;
    }
    const auto* s = reinterpret_cast<const uint8_t*>(text);
    int32_t units = 0;
    size_t i = 0;
    // Each read ahead stops at the terminating zero.
    while (s[i] != 0) {
        ++units;
        if (s[i + 1] == kEscape) {
            ++i; // the escape after a counted byte
            if (s[i + 1] == '[') {
                ++i;
                if (s[i + 1] == 0) {
                    break;
                }
                ++i; // the byte after "["
                // After "[" a sequence has two more bytes, or just one if that byte is x: escape,
                // [, x is skipped as three bytes. The zero test keeps a cut-off sequence from
                // stepping past the end of the text.
                if (s[i] != 'x' && s[i + 1] != 0) {
                    ++i;
                }
            }
        }
        ++i;
    }
    return units;
}

// --- Rows --------------------------------------------------------------------------------------------

CSubCmdBaseButton::~CSubCmdBaseButton()
{
    CSubCmdBaseButton::ReleaseSprite();
}

// The mark only: the row's own sprite stays until the view goes.
void CSubCmdBaseButton::ReleaseSprite()
{
    if (m_mark != nullptr && m_allocator != nullptr) {
        // Made from the row's allocator, like the row's other parts.
        FreeWidgetPart(m_mark, m_allocator);
    }
}

void CSubCmdBaseButton::SetVisible(int flag)
{
    // The button inside is a view of its own, so hiding the row must also stop it from being drawn
    // and from taking input.
    if (m_inner != nullptr) {
        m_inner->SetVisible(flag);
        m_inner->SetInputEnabled(flag);
    }
    CView::SetVisible(flag);
}

void CSubCmdBaseButton::SetInputEnabled(int flag)
{
    CView::SetInputEnabled(flag); // hands the gesture role on when cleared
    if (m_inner != nullptr) {
        // The button gets the enabled state rather than the input flag, and its look is applied at
        // once, as not pressed, so that the change shows without waiting for a mouse event.
        m_inner->SetEnabled(flag);
        m_inner->ApplyStateLook(0);
    }
}

int CSubCmdBaseButton::AttachSprites()
{
    int ok = CView::AttachSprites();
    // The mark is a separate sprite in the top screen, not in the one that the row's own sprite
    // uses through CView, so it has to be inserted and removed here.
    if (m_mark != nullptr) {
        CQorvuSpriteScreen* top = GetTopScreen();
        if (top == nullptr) {
            return 0;
        }
        m_mark->SetManager(top);
        if (top->InsertSprite(m_mark) == 0) {
            ok = 0;
        }
    }
    return ok;
}

int CSubCmdBaseButton::DetachSprites()
{
    // A failure with the mark is only remembered: the row's own sprites are detached in any case,
    // and the result is 1 only if both steps worked.
    int ok = 1;
    if (m_mark != nullptr && m_mark->GetManager() != nullptr && m_mark->RemoveFromManager() == 0) {
        ok = 0;
    }
    return CView::DetachSprites() != 0 ? ok : 0;
}

void CSubCmdBaseButton::ShowMark(int show)
{
    if (m_mark != nullptr) {
        m_mark->SetVisible(show);
    }
}

void CSubCmdStrButton::ReleaseSprite()
{
    if (m_inner != nullptr) {
        // Unlinked from the row before it is freed, so that the child list holds no dead view. The
        // typed pointer is fetched before m_inner is cleared, because GetTextButton reads m_inner.
        RemoveChild(m_inner);
        CQorvuStrButton* button = GetTextButton();
        m_inner = nullptr;
        FreeWidgetPart(button, m_allocator);
    }
    CSubCmdBaseButton::ReleaseSprite();
}

CQorvuStrButton* CSubCmdStrButton::GetTextButton() const
{
    // Holds because Create is what sets m_inner here, and it stores a CQorvuStrButton.
    return static_cast<CQorvuStrButton*>(m_inner);
}

int CSubCmdStrButton::Create(int32_t id, uint32_t priority, const Rect& rect, const char* text, CView* parent,
                             ovgl::IMemoryAllocator* allocator)
{
    // The row view itself gets id 0; the id passed in goes to the button inside, which is the part
    // that is clicked.
    PlaceView(this, allocator, 0, priority, parent, rect);
    CQorvuStrButton* button = NewWidgetPart<CQorvuStrButton>(m_allocator);
    if (button == nullptr) {
        return 0;
    }
    // The button's rectangle is relative to the row, so it starts at 0, 0 and fills it.
    const Rect whole{0, 0, rect.w, rect.h};
    button->Create(m_allocator, id, priority, this, whole);
    ApplyStrButtonImageSet(kTextButtonGroup, button);
    button->SetText(text != nullptr ? text : "", &whole, kCaptionCentred);
    button->m_parent = nullptr; // AddChild sets it again
    AddChild(button);
    m_inner = button;
    button->Refresh();
    return 1;
}

// --- The menu ----------------------------------------------------------------------------------------

CSubCommandWindow::~CSubCommandWindow()
{
    Close();
}

// Gives an empty string instead of null in every failing case, so callers can measure and draw the
// result without a test. A text array wins over the callback, and the callback is asked anew at
// each call.
const char* CSubCommandWindow::GetRowText(uint32_t row) const
{
    if (row >= m_rowCount) {
        return "";
    }
    const char* text = nullptr;
    if (m_rowTexts != nullptr) {
        text = m_rowTexts[row];
    } else if (m_textCallback != nullptr && m_rowTextIndices != nullptr) {
        text = m_textCallback(m_rowTextIndices[row]);
    }
    return text != nullptr ? text : "";
}

int CSubCommandWindow::BuildRows(const SubCommandRequest& request)
{
    uint32_t count = 0;
    // A first pass counts the shown entries so that the arrays get their exact size; without a
    // shown array every entry counts. The second pass must apply the same test, or rows and arrays
    // would no longer match.
    for (uint32_t d = 0; d < request.entryCount; ++d) {
        if (request.shown == nullptr || request.shown[d] != 0) {
            ++count;
        }
    }
    if (count > kMaxRows) {
        char line[96];
        std::snprintf(line, sizeof(line), "sub-command menu: %u rows cut to %u\n", unsigned(count), unsigned(kMaxRows));
        LogLine(line);
        // Entries beyond the limit are dropped from the end of the list, and the second pass stops
        // at the same number.
        count = kMaxRows;
    }
    if (count == 0) {
        m_rowCount = 0;
        // No rows is a success: a menu may consist of the cancel row alone.
        return 1;
    }
    m_rowEnabled = NewArray<int32_t>(m_allocator, count);
    m_rowResults = NewArray<int32_t>(m_allocator, count);
    m_rowTextIndices = NewArray<int32_t>(m_allocator, count);
    m_rowEntries = NewArray<int32_t>(m_allocator, count);
    m_rows = NewArray<CSubCmdStrButton*>(m_allocator, count);
    // Arrays that were made stay in their members; Create answers the 0 with FreeParts, which
    // frees them.
    if (m_rowEnabled == nullptr || m_rowResults == nullptr || m_rowTextIndices == nullptr || m_rowEntries == nullptr ||
        m_rows == nullptr) {
        return 0;
    }
    uint32_t r = 0;
    for (uint32_t d = 0; d < request.entryCount && r < count; ++d) {
        if (request.shown != nullptr && request.shown[d] == 0) {
            continue;
        }
        // Row and entry numbers differ once an entry is hidden. With entries 0, 1, 2 and entry 1
        // hidden, row 1 stands for entry 2, and without result values it returns 2.
        m_rowResults[r] = request.resultValues != nullptr ? request.resultValues[d] : int32_t(d);
        m_rowTextIndices[r] = request.textIndices != nullptr ? request.textIndices[d] : int32_t(d);
        m_rowEnabled[r] = request.enabled != nullptr ? (request.enabled[d] != 0 ? 1 : 0) : 1;
        m_rowEntries[r] = int32_t(d);
        ++r;
    }
    // Set only when the arrays are filled, because GetRowText and the loops over the rows trust
    // this count.
    m_rowCount = count;
    return 1;
}

void CSubCommandWindow::Create(SubCommandRequest* request, CSubCommandWindow* parentMenu,
                               ovgl::IMemoryAllocator* allocator)
{
    // An open menu keeps its own request: its rows were made from it.
    if (IsOpen()) {
        return;
    }
    m_parentMenu = parentMenu;
    m_request = request;
    if (request == nullptr || (request->texts == nullptr && request->textCallback == nullptr)) {
        return;
    }
    // Paired with the release in FreeParts. The failure path below calls FreeParts too, so the
    // hold does not outlast the attempt.
    HoldImageSets6To9(1);
    m_allocator = allocator != nullptr ? allocator : ovgl::GetRootAllocator();
    m_id = kViewId;
    m_priority = request->priority;
    SetParent(nullptr);
    // The final size depends on the texts, so the view and its sprite start as one pixel and are
    // placed properly once the rows have been measured.
    Place(Rect{0, 0, 1, 1});
    CreateSprite(Rect{0, 0, 1, 1});

    m_hasCancelRow = (request->flags & SubCommandFlag::kCancelRow) != 0 ? 1 : 0;
    const uint32_t both = SubCommandFlag::kCancelRow | SubCommandFlag::kCancelAnywhere;
    // Cancelling from anywhere counts only together with the cancel row; its flag alone changes
    // nothing.
    m_cancelAnywhere = (request->flags & both) == both ? 1 : 0;
    if (BuildRows(*request) == 0) {
        LogLine("sub-command menu: the rows cannot be made\n");
        FreeParts();
        return;
    }
    // With 20 rows and 8 visible the page is 8 and a bar is needed; with 5 rows the page is 5 and
    // there is none. The page is thus never larger than the row count, which the wheel code relies
    // on when it subtracts.
    m_pageSize = m_rowCount < request->visibleRows ? m_rowCount : request->visibleRows;
    m_topRow = 0;
    m_hoverRow = -1;
    const bool withBar = m_pageSize < m_rowCount;

    if (request->texts != nullptr) {
        // Only the pointers are copied, so the strings stay with the caller. If the array cannot
        // be made, the rows are still built, with empty captions.
        m_rowTexts = NewArray<const char*>(m_allocator, m_rowCount);
        for (uint32_t r = 0; m_rowTexts != nullptr && r < m_rowCount; ++r) {
            const int32_t index = m_rowTextIndices[r];
            // A negative text index marks a row without text and must not reach the array.
            m_rowTexts[r] = index >= 0 ? request->texts[index] : nullptr;
        }
        m_textCallback = nullptr;
    } else {
        m_textCallback = request->textCallback;
    }

    int32_t longest = 0;
    for (uint32_t r = 0; r < m_rowCount; ++r) {
        const int32_t units = SubCommandTextUnits(GetRowText(r));
        longest = units > longest ? units : longest;
        // Anything longer ends at the width limit anyway, so measuring stops and the product below
        // stays small.
        if (longest > kMaxRowWidth) {
            break;
        }
    }
    // A longest text of 12 units gives 10 * 12 + 70 = 190 pixels.
    m_rowWidth = kUnitWidth * longest + kRowPadding;
    if (m_rowWidth < request->minimumWidth) {
        m_rowWidth = request->minimumWidth;
    }
    if (m_rowWidth > kMaxRowWidth) {
        m_rowWidth = kMaxRowWidth; // no wider than the widest screen, so no size can overflow
    }
    if (m_hasCancelRow != 0 && m_rowWidth < m_minimumWidthWithCancel) {
        m_rowWidth = m_minimumWidthWithCancel;
    }
    const int32_t cancelHeight = m_hasCancelRow != 0 ? m_rowHeight : 0;
    const int32_t width = m_rowWidth + m_leftMargin + m_rightMargin + (withBar ? kBarWidth : 0);
    // The cancel row comes on top of the page: with a page of 8 the window has room for nine rows,
    // plus the margins.
    const int32_t height = m_rowHeight * int32_t(m_pageSize) + m_topMargin + m_bottomMargin + cancelHeight;

    for (uint32_t r = 0; r < m_rowCount; ++r) {
        CSubCmdStrButton* row = NewWidgetPart<CSubCmdStrButton>(m_allocator);
        if (row == nullptr) {
            break; // the rows made so far are the menu
        }
        // Rows are first stacked as one unscrolled list, which can run past the window. They start
        // hidden, and LayoutRows later shows and moves those of the current page.
        const Rect rect{m_leftMargin, m_topMargin + m_rowHeight * int32_t(r) + cancelHeight, m_rowWidth, m_rowHeight};
        row->Create(int32_t(r), request->priority, rect, GetRowText(r), this, m_allocator);
        row->SetVisible(0);
        row->m_parent = nullptr;
        AddChild(row);
        m_rows[r] = row;
    }

    // Needs the final width and height, which is why the position is settled only after the rows
    // have been measured.
    const int32_t x = ClampWindowCoordinate(request->x, ScreenWidth(), width);
    const int32_t y = ClampWindowCoordinate(request->y, ScreenHeight(), height);

    if (withBar) {
        m_bar = NewWidgetPart<CVScrollBar>(m_allocator);
        if (m_bar != nullptr) {
            // With a cancel row the bar starts one row lower and is one row shorter, so that it
            // runs beside the scrolling rows only.
            const Rect rect = m_hasCancelRow != 0 ? Rect{width - kBarInset, m_topMargin + m_rowHeight, kBarWidth,
                                                         height - m_topMargin - m_bottomMargin - m_rowHeight}
                                                  : Rect{width - kBarInset, m_topMargin, kBarWidth,
                                                         height - m_topMargin - m_bottomMargin};
            m_bar->Create(this, rect, 0, request->priority, m_allocator);
            m_bar->m_minimum = 0;
            m_bar->m_total = m_rowCount;
            m_bar->m_page = m_pageSize;
            m_bar->m_position = m_topRow;
            // One row of the list corresponds to one row height in pixels, so that a pan moves the
            // list in step with the finger.
            m_bar->m_pixelStep = m_rowHeight;
            m_bar->m_parent = nullptr;
            AddChild(m_bar);
        }
    }
    if (m_hasCancelRow != 0) {
        m_cancelRow = NewWidgetPart<CSubCmdStrButton>(m_allocator);
        if (m_cancelRow != nullptr) {
            const char* text = (request->flags & SubCommandFlag::kBackText) != 0 ? kBackText : kCancelText;
            // The cancel row sits in the first slot and does not scroll; the list begins one row
            // height below it.
            m_cancelRow->Create(kCancelId, request->priority, Rect{m_leftMargin, m_topMargin, m_rowWidth, m_rowHeight},
                                text, this, m_allocator);
            m_cancelRow->m_parent = nullptr;
            AddChild(m_cancelRow);
        }
    }
    Place(Rect{x, y, width, height});

    CQorvuSurface* background = NewSurface(m_allocator);
    if (background != nullptr && !background->Create(width, height, m_allocator)) {
        DeleteSurface(background);
        background = nullptr;
    }
    if (background != nullptr) {
        // The image set is needed only while the frame is drawn, because the pixels end up in the
        // background surface.
        LoadImageSet(kFrameImageSet);
        DrawImageFrame(kFirstFrameImage, kLastFrameImage, &background, Rect{0, 0, width, height}, 0, m_allocator,
                       BlitOp::Blend);
        ReleaseImageSet(kFrameImageSet);
        m_background = background;
        if (m_sprite != nullptr) {
            m_sprite->m_desc.source = background;
            SetSpriteSourceRect(Rect{0, 0, width, height});
        }
    }
    if (request->extraTexts != nullptr) {
        m_rowExtraTexts = NewArray<const char*>(m_allocator, m_rowCount);
        for (uint32_t r = 0; m_rowExtraTexts != nullptr && r < m_rowCount; ++r) {
            const int32_t index = m_rowTextIndices[r];
            m_rowExtraTexts[r] = index >= 0 ? request->extraTexts[index] : nullptr;
        }
    }
    if (request->submenus != nullptr) {
        // Must follow the final Place, as the submenu positions are taken from this menu's
        // position and width.
        PlaceSubmenus();
    }

    CQorvuDisplayManager* display = GetDisplayManager();
    if (display != nullptr) {
        // Both the old root and the old gesture flag are read before they are changed, as Close
        // puts them back. For a submenu the saved root is the parent menu.
        m_previousInputRoot = display->GetInputRoot();
        display->SetInputRoot(this);
        m_savedGestureFlag = (display->InputFlags() & InputFlagBits::kViewsTakeGestures) != 0 ? 1 : 0;
        // Views get gestures only if there is a bar to pan; a menu that fits on one page switches
        // them off.
        if (m_bar != nullptr) {
            display->InputFlags() |= InputFlagBits::kViewsTakeGestures;
        } else {
            display->InputFlags() &= ~InputFlagBits::kViewsTakeGestures;
        }
    }
    m_flags |= ViewFlags::kCatchesInput;
    Open();
    LayoutRows();
}

// Stacks the rows of the current page from the top and hides the others. With m_topRow 5 and a
// page of 8, rows 5 to 12 are shown and row 5 takes the first place below the cancel row.
void CSubCommandWindow::LayoutRows()
{
    if (m_rows == nullptr) {
        return;
    }
    int32_t y = m_topMargin + (m_hasCancelRow != 0 ? m_rowHeight : 0);
    for (uint32_t r = 0; r < m_rowCount; ++r) {
        CSubCmdStrButton* row = m_rows[r];
        if (row == nullptr) {
            continue;
        }
        if (r >= m_topRow && r < m_topRow + m_pageSize) {
            row->Move(FieldPoint{m_leftMargin, y});
            row->SetVisible(1);
            // Comes after SetVisible so that a disabled row is drawn disabled when it scrolls into
            // view.
            row->SetInputEnabled(m_rowEnabled[r]);
            y += m_rowHeight;
        } else {
            row->SetVisible(0);
            // A hidden row keeps its old place under a shown one: it must not catch the press.
            row->CView::SetInputEnabled(0);
        }
    }
}

// Returns the list row under a screen point, m_rowCount for the cancel row, or -1 outside the
// rows. Callers must therefore compare the result with m_rowCount before they use it as an index.
int32_t CSubCommandWindow::RowAtPoint(const FieldPoint& point) const
{
    if (HitTest(point) == 0 || m_rowWidth == 0) {
        return -1;
    }
    const FieldPoint at = GetAbsolutePosition();
    const int32_t dx = point.x - at.x - m_leftMargin;
    const int32_t dy = point.y - at.y - m_topMargin;
    // Only the slots on screen count, not the whole list; the bar and the margins lie outside this
    // area.
    const int32_t slots = int32_t(m_pageSize) + (m_hasCancelRow != 0 ? 1 : 0);
    if (dx < 0 || dy < 0 || dx > m_rowWidth - 1 || dy > m_rowHeight * slots - 1) {
        return -1;
    }
    const int32_t slot = dy / m_rowHeight;
    if (m_hasCancelRow == 0) {
        return int32_t(m_topRow) + slot;
    }
    // With the cancel row in slot 0 the list starts at slot 1: at m_topRow 5, slot 3 is row 7.
    return slot == 0 ? int32_t(m_rowCount) : int32_t(m_topRow) + slot - 1;
}

void CSubCommandWindow::ShowRowMarks(int show)
{
    if (m_cancelRow != nullptr) {
        m_cancelRow->ShowMark(show);
    }
    // Limited to the visible page, so that the mark of a hidden row is not switched on.
    for (uint32_t r = m_topRow; m_rows != nullptr && r < m_rowCount && r < m_topRow + m_pageSize; ++r) {
        if (m_rows[r] != nullptr) {
            m_rows[r]->ShowMark(show);
        }
    }
}

void CSubCommandWindow::PlaceSubmenus()
{
    const FieldPoint at = GetAbsolutePosition();
    for (uint32_t r = 0; r < m_rowCount; ++r) {
        SubCommandRequest* sub = m_request->submenus[r];
        if (sub != nullptr) {
            // A higher priority than the menu's own sets the submenu apart from it where the two
            // overlap.
            sub->priority = m_request->priority + 10;
            sub->x = at.x + m_w - kSubmenuOverlap;
            sub->y = at.y + (m_hasCancelRow != 0 ? m_rowHeight : 0) + m_rowHeight * int32_t(r);
        }
    }
}

void CSubCommandWindow::KeepSubmenuBeside()
{
    if (m_submenu == nullptr) {
        return;
    }
    const FieldPoint at = GetAbsolutePosition();
    const FieldPoint sub = m_submenu->GetAbsolutePosition();
    // The submenu was asked to start kSubmenuOverlap pixels inside the right edge; lying further
    // left means that the screen edge pushed it back. It then goes to the other side: with this
    // menu at 700, 200 wide, and a submenu of 200 placed at 824, 894 > 824 moves it to 700 - 200 +
    // 6 = 506.
    if (at.x + m_w - kSubmenuOverlap > sub.x) {
        m_submenu->MoveXY(at.x - m_submenu->m_w + kSubmenuOverlap, m_submenu->m_y);
    }
}

void CSubCommandWindow::CloseSubmenu()
{
    if (m_submenu != nullptr) {
        // The member is cleared before the submenu closes, so that nothing called on the way can
        // reach a view that is being taken down.
        CSubCommandWindow* sub = m_submenu;
        m_submenu = nullptr;
        ovgl::IMemoryAllocator* allocator = m_allocator;
        sub->Close();
        FreeWidgetPart(sub, allocator);
    }
}

void CSubCommandWindow::OpenSubmenu(int32_t row)
{
    if (m_request == nullptr || m_request->submenus == nullptr) {
        return;
    }
    SubCommandRequest* sub = m_request->submenus[row];
    if (sub == nullptr) {
        return;
    }
    // Beside the row where it is shown now: the list may have scrolled or the menu moved since Create.
    const FieldPoint at = GetAbsolutePosition();
    // Counted from the first visible row: row 7 with m_topRow 5 opens two row heights down the
    // list.
    sub->y = at.y + (m_hasCancelRow != 0 ? m_rowHeight : 0) + m_rowHeight * (row - int32_t(m_topRow));
    sub->x = at.x + m_w - kSubmenuOverlap;
    m_submenu = NewWidgetPart<CSubCommandWindow>(m_allocator);
    if (m_submenu == nullptr) {
        return;
    }
    m_submenu->Create(sub, this, m_allocator);
    // Only possible after Create, which decides the submenu's real width and position.
    KeepSubmenuBeside();
}

// Follows the cursor by polling at each step: entering another row closes the open submenu and
// opens the one of the new row. Leaving the rows changes nothing, so a submenu stays open while
// the cursor crosses a margin.
void CSubCommandWindow::Animate(float seconds)
{
    const FieldPoint cursor = GetCursorClientPos();
    const int32_t r = RowAtPoint(cursor);
    if (m_submenu != nullptr && m_submenu->m_w != 0 && m_submenu->m_h != 0) {
        const Rect s = m_submenu->GetAbsoluteRect();
        // The two menus overlap, so a cursor inside the submenu must not also select the row of
        // this menu below it. The outermost pixels of the submenu do not count as inside.
        if (cursor.x > s.x && cursor.y > s.y && cursor.x < s.x + s.w - 1 && cursor.y < s.y + s.h - 1) {
            return;
        }
    }
    if (r != -1) {
        if (m_parentMenu != nullptr) {
            m_parentMenu->ShowRowMarks(1);
        }
        ShowRowMarks(0);
        // Without this test the submenu would be closed and built again at every step.
        if (r != m_hoverRow) {
            CloseSubmenu();
            m_hoverRow = -1;
            // On the cancel row r equals m_rowCount: the submenu is closed, but there is no entry
            // to open and m_hoverRow stays -1.
            if (r < int32_t(m_rowCount)) {
                m_hoverRow = r;
                OpenSubmenu(r);
            }
            if (m_submenu != nullptr) {
                m_submenu->ShowRowMarks(1);
            }
        }
    }
    CView::Animate(seconds);
}

// The caller passes a top row that is already within range. refreshBar is false when the position
// came from the bar itself, which is then up to date, and true when the bar has to follow.
void CSubCommandWindow::ScrollTo(uint32_t topRow, bool refreshBar)
{
    if (topRow == m_topRow) {
        return;
    }
    m_topRow = topRow;
    if (m_bar != nullptr && refreshBar) {
        m_bar->m_position = m_topRow;
    }
    LayoutRows();
    if (m_bar != nullptr && refreshBar) {
        m_bar->Refresh();
    }
}

void CSubCommandWindow::OnEvent(ViewEvent& event)
{
    switch (event.code) {
    case kEventClick:
        if (event.id == kCancelId) {
            GetUiPort().PlaySoundById(kCancelSound);
            EndModalLoop();
        } else if (IsScrollBarStep(event.id)) {
            if (m_bar != nullptr) {
                ScrollTo(m_bar->m_position, false);
            }
        } else {
            // The row is taken from the click's position and not from its id.
            m_hoverRow = RowAtPoint(FieldPoint{event.x, event.y});
            if (m_hoverRow == -1) {
                break;
            }
            LayoutRows();
            const uint32_t row = uint32_t(m_hoverRow);
            const bool hasSubmenu = m_request != nullptr && m_request->submenus != nullptr && row < m_rowCount &&
                                    m_request->submenus[row] != nullptr;
            // The bound is tested first because the cancel row's number equals m_rowCount.
            // Disabled rows and rows that lead to a submenu give no result, and the menu stays
            // open.
            if (row < m_rowCount && m_rowEnabled[row] != 0 && !hasSubmenu) {
                GetUiPort().PlaySoundById(kChoiceSound);
                SetModalResult(m_rowResults[row]);
            }
        }
        break;
    case kEventRightClick:
        // Without the cancel-anywhere option a right click cancels only inside the window, and
        // only if there is a cancel row.
        if (m_cancelAnywhere != 0 || (m_hasCancelRow != 0 && HitTest(FieldPoint{event.x, event.y}) != 0)) {
            GetUiPort().PlaySoundById(kCancelSound);
            EndModalLoop();
        }
        break;
    case kEventWheel: {
        const int lines = GetWheelScrollLines();
        if (lines == 0 || m_pageSize == 0) {
            break;
        }
        // The setting -1 stands for a whole page per notch, and larger line counts are limited to
        // a page, so that no row is skipped unseen.
        const uint32_t step = lines == -1 || uint32_t(lines) >= m_pageSize ? m_pageSize : uint32_t(lines);
        // Widened before the sign is changed, because the smallest int32_t has no positive
        // counterpart in 32 bits.
        const uint32_t notches = uint32_t(event.value < 0 ? -int64_t(event.value) : int64_t(event.value));
        const uint64_t amount = uint64_t(step) * notches;
        const uint32_t last = m_rowCount - m_pageSize;
        uint32_t top = m_topRow;
        if (event.value < 0) {
            // With 12 rows, a page of 5 and m_topRow 4, two notches of 3 lines towards the end ask
            // for 10 and stop at 7, the last full page. The same movement back gives 0 instead of
            // wrapping below zero.
            top = uint64_t(m_topRow) + amount > last ? last : uint32_t(m_topRow + amount);
        } else {
            top = amount >= m_topRow ? 0 : uint32_t(m_topRow - amount);
        }
        ScrollTo(top, true);
        break;
    }
    case kEventPan:
        if (m_bar != nullptr) {
            // A pan on the bar's own parts has been stepped by the bar on its way up already.
            if (m_panGuard == 0 && !IsPartOf(GestureView(), m_bar)) {
                // The bar can send the pan back up to this window. While the guard is set it is
                // not handed to the bar again, so the two cannot call each other without end.
                m_panGuard = 1;
                m_bar->OnEvent(event);
                m_panGuard = 0;
            }
            ScrollTo(m_bar->m_position, false);
        }
        break;
    default:
        break;
    }
}

// Also cleans up after a Create that stopped halfway, so each part is tested before it is freed.
// Child views are removed from the window first, then released, then freed.
void CSubCommandWindow::FreeParts()
{
    FreeArray(m_allocator, m_rowExtraTexts);
    FreeArray(m_allocator, m_rowTexts);
    if (m_bar != nullptr) {
        RemoveChild(m_bar);
        m_bar->ReleaseSprite();
        FreeWidgetPart(m_bar, m_allocator);
    }
    if (m_cancelRow != nullptr) {
        RemoveChild(m_cancelRow);
        m_cancelRow->ReleaseSprite();
        FreeWidgetPart(m_cancelRow, m_allocator);
    }
    if (m_background != nullptr) {
        // The sprite must stop referring to the surface before the surface is deleted.
        if (m_sprite != nullptr && m_sprite->m_desc.source == m_background) {
            m_sprite->m_desc.source = nullptr;
        }
        DeleteSurface(m_background);
        m_background = nullptr;
    }
    if (m_rows != nullptr) {
        // Needs the old row count and the row pointers, so the count is set to zero and the array
        // freed only after this loop.
        for (uint32_t r = 0; r < m_rowCount; ++r) {
            if (m_rows[r] != nullptr) {
                RemoveChild(m_rows[r]);
                m_rows[r]->ReleaseSprite();
                FreeWidgetPart(m_rows[r], m_allocator);
            }
        }
    }
    FreeArray(m_allocator, m_rows);
    FreeArray(m_allocator, m_rowEnabled);
    FreeArray(m_allocator, m_rowResults);
    FreeArray(m_allocator, m_rowTextIndices);
    FreeArray(m_allocator, m_rowEntries);
    CloseSubmenu();
    m_rowCount = 0;
    HoldImageSets6To9(0);
}

void CSubCommandWindow::Close()
{
    // Makes a second call harmless: ShowSubCommandMenu closes the window itself and the destructor
    // does so again.
    if (!IsOpen()) {
        return;
    }
    // First: the submenu gives the input root back to this menu, which then gives it back in turn.
    CloseSubmenu();
    if (CQorvuDisplayManager* display = GetDisplayManager()) {
        // Puts back what Create saved, the gesture flag in both directions, since Create may have
        // set or cleared it.
        display->SetInputRoot(m_previousInputRoot);
        if (m_savedGestureFlag != 0) {
            display->InputFlags() |= InputFlagBits::kViewsTakeGestures;
        } else {
            display->InputFlags() &= ~InputFlagBits::kViewsTakeGestures;
        }
    }
    m_previousInputRoot = nullptr;
    // The window is closed while its views still exist; their memory goes afterwards.
    CWindow::Close();
    FreeParts();
}

int ShowSubCommandMenu(SubCommandRequest* request)
{
    if (request == nullptr || (request->texts == nullptr && request->textCallback == nullptr)) {
        LogLine("sub-command menu: a request without texts\n");
        return -1;
    }
    // The window lives on the stack for one call, and the call returns only when the menu is
    // finished.
    CSubCommandWindow window;
    window.Create(request, nullptr, ovgl::GetRootAllocator());
    if (!window.IsOpen()) {
        return -1;
    }
    // A cancel row is enough by itself. Otherwise one row that was made and is enabled is needed,
    // and the null test covers rows missing after a failed allocation.
    bool choosable = window.m_cancelRow != nullptr;
    for (uint32_t r = 0; !choosable && r < window.m_rowCount; ++r) {
        choosable = window.m_rows[r] != nullptr && window.m_rowEnabled[r] != 0;
    }
    if (!choosable) {
        // Nothing to choose and no way to cancel: the loop would never end.
        LogLine("sub-command menu: no row can be chosen and none cancels\n");
        window.Close();
        return -1;
    }
    // Runs before the loop, so that a button still held from opening the menu does not count as a
    // choice in it.
    WaitForInputRelease();
    // The result is kept in a local, because the window is closed before the function returns it.
    const int32_t result = RunModalLoop(1);
    window.Close();
    return result;
}
