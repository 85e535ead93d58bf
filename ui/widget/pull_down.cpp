/*
 * Runs a modal list of rows for a button and lays out a group of radio options with one selected.
 * ChooseItem and ChooseItemFromRecords go through RunList, which sets up a CPullDownWindow on the
 * stack, blocks in DoModal and turns the outcome into a row number or -1. Setup draws the pictures
 * of the rows before it makes the buttons that show them, and OnEvent ends the loop by recording
 * in m_chosen whether a row was taken. The radio view is separate: Create builds hidden sprites
 * for 16 options, SetOption places and shows one, and Select paints the marks. Both classes own
 * their surfaces and free them in ReleaseSprite or FreeRows.
 */
#include "ui/widget/pull_down.h"

#include "blit/surface.h"
#include "ovgl/system.h"
#include "platform/text_format.h"
#include "ui/draw/draw_utils.h"
#include "ui/image/image_set_cache.h"
#include "ui/sprite/image_sprite.h"
#include "ui/sprite/sprite_manager.h"
#include "ui/text/text_area.h"
#include "ui/view/display_manager.h"
#include "ui/view/modal_loop.h"
#include "ui/view/view_objects.h"

namespace {

constexpr int kFrameSet = 76;
constexpr int kFrameFirst = 759;
constexpr int kBarASet = 77;
constexpr int kBarAFirst = 768;
constexpr int kBarBSet = 78;
constexpr int kBarBFirst = 771;
constexpr int32_t kBarMargin = 8;

// colorId goes to ApplyTextStyle, and bar is the index into the bars array of DrawRowLooks.
struct RowLook {
    int colorId;
    int bar; // 0 none, 1 bar A, 2 bar B
};
// Indexed by button state, so the order of the entries must follow the states of CQorvuButton.
// State 1, for example, is drawn in colour 30 over bar A, while state 4 has colour 33 and no bar.
constexpr RowLook kRowLooks[CQorvuButton::kStateCount] = {{0, 0}, {30, 1}, {31, 2}, {32, 2}, {33, 0}, {33, 1}};

constexpr int kRadioFrameSet = 69;
constexpr int kRadioFrameFirst = 726;
constexpr int kRadioSet = 88;
constexpr int kUnselectedMark = 1218;
constexpr int kSelectedMark = 1219;
constexpr int kLeftCorner = 1273;
constexpr int kRightCorner = 1272;
constexpr int32_t kMarkSize = 20;
constexpr int32_t kCornerSize = 24;
constexpr int32_t kLabelWidth = 100;

// Keeps row indexes inside the arrays of 64 slots: 64 or more gives 63, and a negative count gives
// 0. The list's rectangle and its row count both come through here, so the height always fits the
// rows made.
int ClampRows(int count)
{
    return count >= CPullDownWindow::kRowSlots ? CPullDownWindow::kMostRows : (count < 0 ? 0 : count);
}

// Returns a blank surface that the caller must delete, or null when either the allocation or the
// creation of the pixels fails; a half-made surface is deleted here.
CQorvuSurface* NewCleared(ovgl::IMemoryAllocator* allocator, int32_t w, int32_t h)
{
    CQorvuSurface* s = NewSurface(allocator);
    if (s != nullptr && !s->Create(w, h, allocator)) {
        DeleteSurface(s);
        return nullptr;
    }
    if (s != nullptr) {
        s->Clear();
    }
    return s;
}

// Joins three neighbouring images into one bar, 16 pixels wider than the row. The caller owns the
// result and must expect null. The image set is held just for the time of the draw.
CQorvuSurface* DrawBar(ovgl::IMemoryAllocator* allocator, int set, int first, int32_t w)
{
    CQorvuSurface* bar = nullptr;
    HoldImageSet(set, 1);
    DrawImageFrame(first, first + 2, &bar, Rect{0, 0, w + 2 * kBarMargin, CPullDownWindow::kRowHeight}, 0, allocator,
                   BlitOp::Blend);
    HoldImageSet(set, 0);
    return bar;
}

} // namespace

Rect GetPullDownListRect(int32_t buttonWidth, int count, int32_t openDown)
{
    // The list holds at most 63 rows, so its height stops there too.
    const int rows = ClampRows(count);
    // Rows are 32 high but 30 apart, so neighbours overlap by 2 pixels. Three rows give 3 * 30 +
    // 32 = 122, which is 30 more than the 92 the rows cover themselves; CreateRowButtons leaves
    // that strip free at the top or the bottom.
    const int32_t h = CPullDownWindow::kRowStep * rows + CPullDownWindow::kRowHeight;
    // The position is relative to the button. With three rows, a list opening down starts at y 3,
    // and one opening up starts at 1 - 90 = -89 and ends at 33.
    return Rect{0, openDown != 0 ? 3 : 1 - CPullDownWindow::kRowStep * rows, buttonWidth, h};
}

// ---- the button

CPullDownButton::~CPullDownButton()
{
    // The class is named because a virtual call from a destructor cannot reach an override in a
    // derived class.
    CPullDownButton::ReleaseSprite();
}

void CPullDownButton::ReleaseSprite()
{
    CQorvuStrButton::ReleaseSprite();
}

// A non-zero openDown puts the list below the button. A non-zero captionOnChoice lets ChooseItem
// copy the chosen text into the caption; ChooseItemFromRecords does not look at it.
void CPullDownButton::Create(ovgl::IMemoryAllocator* allocator, int32_t id, uint32_t priority, CView* parent,
                             const Rect& rect, int32_t openDown, int32_t captionOnChoice)
{
    CQorvuStrButton::Create(allocator, id, priority, parent, rect);
    m_openDown = openDown;
    m_captionOnChoice = captionOnChoice;
}

// Blocks until the list closes. The window lives on the stack, so its rows and surfaces are gone
// when this returns, and the caller's texts or items need to last just as long as the call.
int CPullDownButton::RunList(const char* const* texts, const PullDownItem* items, int count)
{
    if (texts == nullptr && items == nullptr) {
        return -1; // no list could ever be ended
    }
    CPullDownWindow window;
    // The button is the parent, which is why the rectangle is relative to it. Ids are shifted by
    // 4096 to keep the list apart from the button: button 10 gives window 4106 and rows from 4107
    // on.
    window.Setup(m_allocator, count, texts, items, m_openDown, m_id + CPullDownWindow::kIdOffset, m_priority - 1, this,
                 GetPullDownListRect(m_w, count, m_openDown));
    const int32_t row = window.DoModal();
    // The loop's result counts as a row only if OnEvent set m_chosen; after a cancel it is ignored
    // and -1 is returned.
    const int chosen = window.m_chosen;
    window.ReleaseSprite();
    return chosen != 0 ? row : -1;
}

int CPullDownButton::ChooseItem(const char* const* texts, int count)
{
    const int row = RunList(texts, nullptr, count);
    // A cancelled list leaves the caption as it was. The stored caption rectangle is passed on if
    // it has a width, otherwise null.
    if (row >= 0 && row < count && m_captionOnChoice != 0) {
        SetText(texts[row], m_captionRect.w != 0 ? &m_captionRect : nullptr, 2);
    }
    return row;
}

int CPullDownButton::ChooseItemFromRecords(const PullDownItem* items, int count)
{
    return RunList(nullptr, items, count);
}

// ---- the list window

CPullDownWindow::~CPullDownWindow()
{
    FreeRows();
    CPullDownWindow::ReleaseSprite();
}

// Takes plain texts or records. If both are given, the texts supply the wording and the records
// still supply the enabled state and narrations. With neither, nothing but the allocator is set,
// so the window has no rows and no frame.
void CPullDownWindow::Setup(ovgl::IMemoryAllocator* allocator, int count, const char* const* texts,
                            const PullDownItem* items, int32_t openDown, int32_t id, uint32_t priority, CView* parent,
                            const Rect& rect)
{
    m_windowAllocator = allocator != nullptr ? allocator : ovgl::GetRootAllocator();
    if (texts == nullptr && items == nullptr) {
        return;
    }
    m_rowCount = ClampRows(count);
    m_rowWidth = rect.w;
    m_rowHeight = kRowHeight;
    m_openDown = openDown;
    HoldImageSet(kFrameSet, 1);
    DrawImageFrame(kFrameFirst, kFrameFirst + 8, &m_frameSurface, Rect{0, 0, rect.w, rect.h}, 0, m_windowAllocator,
                   BlitOp::Blend);
    HoldImageSet(kFrameSet, 0);
    m_id = id;
    m_allocator = m_windowAllocator;
    m_priority = priority;
    SetParent(parent);
    Place(rect);
    CreateSprite(Rect{0, 0, rect.w, rect.h});
    // The sprite borrows the frame surface, which stays owned by the window; ReleaseSprite has to
    // unhook it before deleting it.
    if (m_sprite != nullptr && m_frameSurface != nullptr) {
        m_sprite->m_desc.source = m_frameSurface;
        SetSpriteSourceRect(Rect{0, 0, rect.w, rect.h});
    }
    // The looks come first because CreateRowButtons hands their pointers to the buttons.
    DrawRowLooks(texts, items);
    CreateRowButtons(items);
    m_flags &= ~ViewFlags::kPassEvents;
}

// Draws a surface for every row in every button state, so changing state needs no new drawing,
// just another picture.
void CPullDownWindow::DrawRowLooks(const char* const* texts, const PullDownItem* items)
{
    // Entry 0 stays null, which is how a look with bar 0 skips the bar. A bar that could not be
    // drawn is skipped the same way.
    CQorvuSurface* bars[3] = {nullptr, DrawBar(m_windowAllocator, kBarASet, kBarAFirst, m_rowWidth),
                              DrawBar(m_windowAllocator, kBarBSet, kBarBFirst, m_rowWidth)};
    for (int r = 0; r < m_rowCount; ++r) {
        const char* text = texts != nullptr ? texts[r] : items[r].text;
        for (int s = 0; s < CQorvuButton::kStateCount; ++s) {
            CQorvuSurface* look = NewCleared(m_windowAllocator, m_rowWidth, kRowHeight);
            // Stored before the null check, so a failed surface leaves a null slot that FreeRows
            // can pass over.
            m_rowLooks[r][s] = look;
            if (look == nullptr) {
                continue;
            }
            look->SetFlags(uint16_t(look->Flags() | kSurfaceHasAlpha));
            CTextArea area(look);
            // The text area reaches exactly to the right and bottom edges of the look: for a row
            // 200 wide it is 185 by 26, starting at 15, 6.
            area.m_area = Rect{15, 6, m_rowWidth - 15, 26};
            area.m_pen = TextPoint{15, 6};
            ApplyTextStyle(kRowLooks[s].colorId, &area);
            // The bar must go in before the text, or it would cover it. A look with a bar also
            // loses the alpha flag that was set above; one without keeps it.
            if (CQorvuSurface* bar = bars[kRowLooks[s].bar]) {
                look->SetFlags(uint16_t(look->Flags() & ~kSurfaceHasAlpha));
                // Reading from x 8 cuts 8 pixels off both ends of the wider bar: for a row of 200
                // the bar is 216 wide and columns 8 to 207 are used.
                BlitRectAlpha(Rect{0, 0, m_rowWidth, kRowHeight}, Rect{kBarMargin, 0, m_rowWidth, kRowHeight}, look,
                              bar, kNoGlobalAlpha, BlitFilter::None, BlitOp::Blend);
            }
            area.DrawString(text);
        }
    }
    // The looks hold copies of the pixels, so the bars are no longer needed.
    DeleteSurface(bars[1]);
    DeleteSurface(bars[2]);
}

void CPullDownWindow::CreateRowButtons(const PullDownItem* items)
{
    // Opening down, the rows start one step lower and the free strip is at the top; opening up,
    // they start at 0 and the strip is at the bottom.
    const int32_t y0 = m_openDown != 0 ? kRowStep : 0;
    for (int r = 0; r < m_rowCount; ++r) {
        CQorvuNarButton* row = NewViewObject<CQorvuNarButton>(m_windowAllocator);
        m_rowButtons[r] = row;
        if (row == nullptr) {
            continue;
        }
        // Row r gets the window's id plus r + 1, and OnEvent finds the clicked row again by that
        // id. Window 4106, for example, has row 0 at 4107 and row 2 at 4109.
        PlaceView(row, m_windowAllocator, m_id + r + 1, m_priority + 1, this,
                  Rect{0, y0 + kRowStep * r, m_rowWidth, kRowHeight});
        const Rect* rects[CQorvuButton::kStateCount] = {};
        // The window keeps ownership of the looks. The rectangles passed along are all null.
        SetButtonStateSurfaces(row, m_rowLooks[r], rects);
        if (items != nullptr) {
            row->SetEnabled(items[r].enabled != 0 ? 1 : 0);
            row->SetNarrations(items[r].enabledNarration, items[r].disabledNarration);
        }
        row->Refresh();
    }
}

// Goes over all 64 slots rather than m_rowCount, so it also works on a window that was never set
// up. A button is removed from the child list before it is deleted, and before the looks it was
// given are deleted.
void CPullDownWindow::FreeRows()
{
    for (int r = 0; r < kRowSlots; ++r) {
        if (m_rowButtons[r] != nullptr) {
            RemoveChild(m_rowButtons[r]);
            DeleteViewObject(m_windowAllocator, m_rowButtons[r]);
        }
        for (CQorvuSurface*& look : m_rowLooks[r]) {
            DeleteSurface(look);
            look = nullptr;
        }
    }
}

// Call after Setup. Open and Close bracket the loop so that the input root is handed back however
// the loop ended.
int32_t CPullDownWindow::DoModal()
{
    Open();
    const int32_t row = RunModalLoop(1);
    Close();
    return row;
}

void CPullDownWindow::ReleaseSprite()
{
    if (m_sprite != nullptr) {
        // Unhooked first, so the sprite never points at a deleted surface. Clearing m_frameSurface
        // afterwards lets the destructor call this a second time.
        m_sprite->m_desc.source = nullptr;
    }
    DeleteSurface(m_frameSurface);
    m_frameSurface = nullptr;
    CView::ReleaseSprite();
}

// A click on an enabled row stores its index as the modal result. A click event that matches no
// enabled row, or a right click, ends the loop with m_chosen at 0, which RunList reports as -1.
void CPullDownWindow::OnEvent(ViewEvent& event)
{
    if (event.code == kEventClick) {
        for (int r = 0; r < m_rowCount; ++r) {
            const CQorvuNarButton* row = m_rowButtons[r];
            if (row != nullptr && row->HasFlags(ViewFlags::kEnabled) && row->m_id == event.id) {
                m_chosen = 1;
                SetModalResult(r);
                return;
            }
        }
        m_chosen = 0;
        EndModalLoop();
    } else if (event.code == kEventRightClick) {
        m_chosen = 0;
        EndModalLoop();
    }
}

int CPullDownWindow::AttachSprites()
{
    for (int r = 0; r < m_rowCount; ++r) {
        if (m_rowButtons[r] != nullptr) {
            AddChild(m_rowButtons[r]);
        }
    }
    return CView::AttachSprites();
}

int CPullDownWindow::DetachSprites()
{
    // The base class must detach first, while the buttons still exist. Once the rows are freed,
    // the window needs another Setup before it can show a list again.
    const int result = CView::DetachSprites();
    FreeRows();
    return result;
}

void CPullDownWindow::ShowNarration(const char* text)
{
    // Narration from the rows is passed up to the button that opened the list, and dropped while
    // the window takes no input.
    if (TakesInput() && GetParentView() != nullptr) {
        GetParentView()->ShowNarration(text);
    }
}

void CPullDownWindow::Open()
{
    CQorvuDisplayManager* display = GetDisplayManager();
    if (display != nullptr) {
        // The old root must be read before this window replaces it, since Close puts it back.
        m_savedInputRoot = display->GetInputRoot();
        display->SetInputRoot(this);
    }
    CWindow::Open();
}

// Pairs with Open: without it, the saved root is null and that is what the display would be given.
void CPullDownWindow::Close()
{
    if (CQorvuDisplayManager* display = GetDisplayManager()) {
        display->SetInputRoot(m_savedInputRoot);
    }
    m_savedInputRoot = nullptr;
    CWindow::Close();
}

// ---- radio buttons

CRadioButtonView::CRadioButtonView() = default;

CRadioButtonView::~CRadioButtonView()
{
    CRadioButtonView::ReleaseSprite();
}

// Builds everything up front: the frame, two corners, two master marks, and a mark and a label for
// all 16 options. The option sprites and corners start hidden. Call it before SetOption, which
// skips sprites that do not exist.
void CRadioButtonView::Create(const Rect& rect, ovgl::IMemoryAllocator* allocator, int32_t id, uint32_t priority,
                              CView* parent)
{
    m_radioAllocator = allocator != nullptr ? allocator : ovgl::GetRootAllocator();
    m_createRect = rect;
    m_id = id;
    m_allocator = m_radioAllocator;
    m_priority = priority;
    SetParent(parent);
    Place(rect);

    HoldImageSet(kRadioFrameSet, 1);
    CreateSprite(Rect{0, 0, rect.w, rect.h});
    m_frame = NewCleared(m_radioAllocator, rect.w, rect.h);
    DrawImageFrame(kRadioFrameFirst, kRadioFrameFirst + 8, &m_frame, Rect{0, 0, rect.w, rect.h}, 0, m_radioAllocator,
                   BlitOp::Copy);
    if (m_sprite != nullptr && m_frame != nullptr) {
        m_sprite->m_desc.source = m_frame;
        SetSpriteSourceRect(Rect{0, 0, rect.w, rect.h});
    }
    HoldImageSet(kRadioFrameSet, 0);

    HoldImageSet(kRadioSet, 1);
    // The right corner mirrors the left: 44 is the 24 of its size plus a margin of 20. In a view
    // 300 wide it covers x 256 to 279.
    const FieldPoint cornerAt[2] = {{20, 6}, {rect.w - 44, 6}};
    const int cornerImage[2] = {kLeftCorner, kRightCorner};
    for (int i = 0; i < 2; ++i) {
        CImageSprite* corner = NewViewObject<CImageSprite>(m_radioAllocator);
        if (corner != nullptr &&
            corner->Create(m_radioAllocator, cornerAt[i], priority + 1, Size{kCornerSize, kCornerSize}, this, 1) != 0) {
            // The draw wants the address of a surface pointer, so it gets a local copy and the
            // sprite's own pointer stays untouched.
            CQorvuSurface* own = corner->GetOwnSurface();
            DrawImageFrame(cornerImage[i], cornerImage[i], &own, Rect{0, 0, kCornerSize, kCornerSize}, 0,
                           m_radioAllocator, BlitOp::Copy);
            corner->SetVisible(0);
        }
        m_cornerSprite[i] = corner;
    }
    const int markImage[2] = {kUnselectedMark, kSelectedMark};
    for (int i = 0; i < 2; ++i) {
        // Index 0 is the unselected picture and 1 the selected one. Select copies from these two
        // masters into the marks, so they must live as long as the view is used.
        m_markSurface[i] = NewCleared(m_radioAllocator, kMarkSize, kMarkSize);
        if (m_markSurface[i] != nullptr) {
            m_markSurface[i]->SetFlags(uint16_t(m_markSurface[i]->Flags() | kSurfaceHasAlpha));
            DrawImageFrame(markImage[i], markImage[i], &m_markSurface[i], Rect{0, 0, kMarkSize, kMarkSize}, 0,
                           m_radioAllocator, BlitOp::Copy);
        }
    }
    for (CImageSprite*& mark : m_optionMark) {
        mark = NewViewObject<CImageSprite>(m_radioAllocator);
        if (mark != nullptr &&
            mark->Create(m_radioAllocator, FieldPoint{0, 0}, priority + 2, Size{kMarkSize, kMarkSize}, this, 1) != 0) {
            mark->SetVisible(0);
        }
    }
    HoldImageSet(kRadioSet, 0);
    for (CFontSprite*& label : m_optionLabel) {
        label = NewViewObject<CFontSprite>(m_radioAllocator);
        if (label != nullptr &&
            label->Create(m_radioAllocator, FieldPoint{0, 0}, priority + 1, Size{kLabelWidth, 20}, this) != 0) {
            DrawSpriteTextStyled(SpriteTextSpec{}, label, "");
            label->SetVisible(0);
        }
    }
}

void CRadioButtonView::SetOption(int option, const FieldPoint& position, const char* text)
{
    // The unsigned comparison also catches negative numbers, so -1 lands on option 0 too.
    const int i = unsigned(option) >= unsigned(kOptionCount) ? 0 : option;
    if (CImageSprite* mark = m_optionMark[i]) {
        // This shows the mark but paints nothing into it. Select paints the marks of the options
        // present at that time, so set the options first and select afterwards.
        mark->Place(Rect{position.x, position.y, kMarkSize, kMarkSize});
        mark->SetVisible(1);
    }
    if (CFontSprite* label = m_optionLabel[i]) {
        // The width is estimated at 10 pixels per character: a length of 3 gives 30, and 12 gives
        // 120, which is cut to 100 below.
        const int32_t w = 10 * TextLength(text != nullptr ? text : "");
        label->Place(Rect{position.x + kMarkSize, position.y, w, 20});
        // The label's surface is 100 pixels wide: a longer text shows its first 100.
        label->SetSourceRect(Rect{0, 0, w < kLabelWidth ? w : kLabelWidth, 20});
        // HitTestOption and RenderTo read this width, so the clickable and printed area ends where
        // the label's surface does.
        label->m_w = w < kLabelWidth ? w : kLabelWidth;
        DrawSpriteTextStyled(SpriteTextSpec{}, label, text != nullptr ? text : "");
        label->SetVisible(1);
    }
    // This flag, not the sprites' visibility, decides whether an option can be selected, hit,
    // printed or shown again by SetVisible.
    m_optionPresent[i] = 1;
}

// Repaints the marks of all present options, which clears the old selection without having to know
// which one it was. An option out of range or not set leaves the selection alone.
void CRadioButtonView::Select(int option)
{
    if (unsigned(option) >= unsigned(kOptionCount) || m_optionPresent[option] == 0) {
        return;
    }
    m_selectedIndex = option;
    for (int i = 0; i < kOptionCount; ++i) {
        CImageSprite* mark = m_optionMark[i];
        if (m_optionPresent[i] == 0 || mark == nullptr || mark->GetOwnSurface() == nullptr) {
            continue;
        }
        CQorvuSurface* own = mark->GetOwnSurface();
        // The new mark is blended in, so without clearing, the previous one would show through.
        own->Clear();
        BlitRectAlpha(Rect{0, 0, kMarkSize, kMarkSize}, Rect{0, 0, kMarkSize, kMarkSize}, own,
                      m_markSurface[i == option ? 1 : 0], kNoGlobalAlpha, BlitFilter::None, BlitOp::Blend);
    }
}

// Returns the option under a point in screen coordinates, or -1 for none, for a point off the
// screen or without a display. If options overlap, the lowest index wins.
int CRadioButtonView::HitTestOption(const FieldPoint& client) const
{
    CQorvuDisplayManager* display = GetDisplayManager();
    if (client.x < 0 || client.y < 0 || display == nullptr || display->GetScreenWidth() == 0 ||
        client.x >= display->GetScreenWidth() || client.y >= display->GetScreenHeight()) {
        return -1;
    }
    const FieldPoint base = GetAbsolutePosition();
    // Sprite positions are relative to the view. With the view at 100, 50 and a mark at 10, 5, the
    // mark is hit from 110 to 129 across and 55 to 74 down. The far edges are excluded, so a mark
    // and the label that starts at its right side share no pixel.
    auto hits = [&](const CQorvuSprite* s) {
        if (s == nullptr || s->m_w <= 0 || s->m_h <= 0) {
            return false;
        }
        const int32_t x = base.x + s->m_x;
        const int32_t y = base.y + s->m_y;
        return client.x >= x && client.x < x + s->m_w && client.y >= y && client.y < y + s->m_h;
    };
    for (int i = 0; i < kOptionCount; ++i) {
        if (m_optionPresent[i] != 0 && (hits(m_optionMark[i]) || hits(m_optionLabel[i]))) {
            return i;
        }
    }
    return -1;
}

void CRadioButtonView::OnEvent(ViewEvent& event)
{
    if (event.code == kEventClick) {
        // The position comes from the cursor, not from the event. A click beside the options keeps
        // the selection.
        const int option = HitTestOption(GetCursorClientPos());
        if (option >= 0) {
            Select(option);
        }
    }
}

// Works in two passes: the first gives the flag to every part, the second, when showing, hides the
// corners again unless m_showCorners is set, along with the options that were never set.
void CRadioButtonView::SetVisible(int flag)
{
    for (CImageSprite* corner : m_cornerSprite) {
        if (corner != nullptr) {
            corner->SetVisible(flag);
        }
    }
    for (int i = 0; i < kOptionCount; ++i) {
        if (m_optionMark[i] != nullptr) {
            m_optionMark[i]->SetVisible(flag);
        }
        if (m_optionLabel[i] != nullptr) {
            m_optionLabel[i]->SetVisible(flag);
        }
    }
    CView::SetVisible(flag);
    if (flag == 0) {
        return;
    }
    for (CImageSprite* corner : m_cornerSprite) {
        if (corner != nullptr) {
            corner->SetVisible(m_showCorners != 0 ? 1 : 0);
        }
    }
    for (int i = 0; i < kOptionCount; ++i) {
        const int shown = m_optionPresent[i] != 0 ? 1 : 0;
        if (m_optionMark[i] != nullptr) {
            m_optionMark[i]->SetVisible(shown);
        }
        if (m_optionLabel[i] != nullptr) {
            m_optionLabel[i]->SetVisible(shown);
        }
    }
}

// Prints the view into another surface at its creation position plus the offset, whatever its
// present position. The corners are printed if visible, the options if they have been set.
void CRadioButtonView::RenderTo(CQorvuSurface* target, int32_t offsetX, int32_t offsetY)
{
    if (target == nullptr) {
        return;
    }
    const int32_t x0 = m_createRect.x + offsetX;
    const int32_t y0 = m_createRect.y + offsetY;
    if (m_frame != nullptr) {
        BlitRectAlpha(Rect{x0, y0, m_w, m_h}, Rect{0, 0, m_w, m_h}, target, m_frame, kNoGlobalAlpha, BlitFilter::None,
                      BlitOp::Blend);
    }
    // Copies a sprite from the top left of its own surface at its current size, which for labels
    // SetOption has limited to 100 pixels.
    auto print = [&](CImageSprite* s) {
        if (s != nullptr && s->GetOwnSurface() != nullptr) {
            BlitRectAlpha(Rect{x0 + s->m_x, y0 + s->m_y, s->m_w, s->m_h}, Rect{0, 0, s->m_w, s->m_h}, target,
                          s->GetOwnSurface(), kNoGlobalAlpha, BlitFilter::None, BlitOp::Blend);
        }
    };
    for (CImageSprite* corner : m_cornerSprite) {
        if (corner != nullptr && corner->IsVisible()) {
            print(corner);
        }
    }
    for (int i = 0; i < kOptionCount; ++i) {
        if (m_optionPresent[i] != 0) {
            print(m_optionMark[i]);
            print(m_optionLabel[i]);
        }
    }
}

int CRadioButtonView::AttachSprites()
{
    auto link = [](CQorvuSprite* s) {
        // A sprite that already has a manager is skipped, so attaching twice does not add it
        // twice.
        if (s != nullptr && s->GetManager() == nullptr) {
            AddSpriteToTopScreen(s);
        }
    };
    for (CImageSprite* corner : m_cornerSprite) {
        link(corner);
    }
    for (CImageSprite* mark : m_optionMark) {
        link(mark);
    }
    for (CFontSprite* label : m_optionLabel) {
        link(label);
    }
    return CView::AttachSprites();
}

// Sprites are released before they are deleted, with the same allocator that made them. Before
// Create the pointers are null and there is nothing to free.
void CRadioButtonView::ReleaseSprite()
{
    for (CFontSprite*& label : m_optionLabel) {
        if (label != nullptr) {
            label->Release();
            DeleteViewObject(m_radioAllocator, label);
        }
    }
    for (CImageSprite*& mark : m_optionMark) {
        if (mark != nullptr) {
            mark->Release();
            DeleteViewObject(m_radioAllocator, mark);
        }
    }
    for (CQorvuSurface*& s : m_markSurface) {
        DeleteSurface(s);
        s = nullptr;
    }
    for (CImageSprite*& corner : m_cornerSprite) {
        if (corner != nullptr) {
            corner->Release();
            DeleteViewObject(m_radioAllocator, corner);
        }
    }
    if (m_sprite != nullptr) {
        // The frame belongs to the view, so the sprite lets go of it before being destroyed, and
        // the surface is deleted last.
        m_sprite->m_desc.source = nullptr;
    }
    DestroySprite();
    DeleteSurface(m_frame);
    m_frame = nullptr;
}
