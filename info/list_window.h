#pragma once

#include <cstdint>

#include "blit/rect.h"
#include "info/list_source.h"
#include "platform/callback_list.h"
#include "ui/view/move_window.h"

class CGroupButton;
class CImageListBase;

namespace ovgl {
class IMemoryAllocator;
}
class CQorvuNarButton;
class CQorvuStrButton;
class CQorvuStrNarButton;
class CQorvuSurface;
class CVScrollBar;

// View ids of the list's parts and commands.
enum ListViewId : int32_t {
    kListWindowId = 0x1000,
    kListRowAreaId = 0x1001,
    kListFirstTabId = 0x1004,
    kListDecideId = 0x10000,
    kListCloseId = 0x10001,
    kListExtraId = 0x10002,
    kListSelectAllId = 0x10003,
    kListSelectNoneId = 0x10004,
    kListMapId = 0x10005,
    kListHeaderId = 0x10006,
    kListNestedCloseId = 0x10007,
    kListNestedDecideId = 0x10008,
    kListScrollColumnsLeftId = 0xe00d,
    kListScrollColumnsRightId = 0xe00e,
};

// The header above the rows: the first column's title in a left block, the page's other titles to
// its right, the sort mark; a click on it reaches the list with id 0x10006.
class CListHeaderView : public CView {
public:
    static constexpr int32_t kHeight = 32;
    ~CListHeaderView() override;
    void Build(CDrawListLine* drawer, uint32_t priority, const Rect& rect, ovgl::IMemoryAllocator* allocator,
               CView* parent);
    void Draw();
    void ReleaseSprite() override;
    // The title under the pointer lights (pressed while the button is held on it); nothing while
    // a page slide runs. The click goes on to the list in every case.
    void OnMouseMove(const InputMessage& message) override;
    void OnMouseLeave() override;
    void OnLButtonDown(const InputMessage& message) override;
    void OnLButtonUp(const InputMessage& message) override;
    // The column under a screen point, the column count for the check mark, or -1.
    int HitColumn(const FieldPoint& point, Rect* out) const;
    int ColumnAt(const FieldPoint& point) const { return HitColumn(point, nullptr); }
    int IsOverColumn(const FieldPoint& point) const { return HitColumn(point, nullptr) != -1 ? 1 : 0; }
    // Hit 0 lets the lit title go; hit 1 lights column (with its rectangle from HitColumn).
    void SetHover(const Rect* rect, int hit, int column, int pressed);
    // One frame of a page slide: kind 1 moves the shown page's titles out to the left and the
    // incoming page's in from the right by offset pixels of the right block's width; kind 2 the
    // other way; the left block stays.
    void DrawSlide(int32_t offset, int kind);
    // Where the right block's titles begin, and its width.
    int32_t RightBlockX() const { return m_leftWidth + 57; }
    int32_t RightBlockWidth() const { return m_w - RightBlockX(); }

    CDrawListLine* m_drawer = nullptr;
    CQorvuSurface* m_surface = nullptr;
    // The parts composed into the surface: the left block with the first title, the shown page's
    // other titles, and the incoming page's (drawn while page B is set).
    CQorvuSurface* m_parts[3] = {};
    int32_t m_leftWidth = 0;
    int32_t m_pageA = 0;
    int32_t m_pageB = -1;
    int32_t m_inputDisabled = 0;
    int32_t m_hoverColumn = -1;
    int32_t m_hoverPressed = 0;
    Rect m_hoverRect;
    int32_t m_sortPage = -1;
    int32_t m_sortColumn = -1;
    int32_t m_sortDirection = 1;
    int m_heldSets = 0; // the sets of the check and sort pictures, held from Build to ReleaseSprite
};

class CListWindow;

// The row area: its clicks reach the list with id 0x1001; it tells the list while the left button
// is held on it (the drag selection). It carries the hover's frame as a picture of its own, moved
// from row to row, so a hover never draws into the rows.
class CListArea : public CView {
public:
    static constexpr int kNoLook = 3;
    ~CListArea() override { CListArea::ReleaseSprite(); }
    void SetVisible(int flag) override;
    void OnLButtonDown(const InputMessage& message) override;
    void OnLButtonUp(const InputMessage& message) override;
    void OnMouseLeave() override;
    void ReleaseSprite() override;
    // The frame view over visible row r's band (6 pixels above and below), in the look set last.
    void BuildHighlight(uint32_t priority, ovgl::IMemoryAllocator* allocator);
    void ShowRowHighlight(int row);
    void HideRowHighlight();
    // 0 hover, 1 pressed, 2 marked; another value or the look shown changes nothing.
    void SetHighlightLook(int look);
    // The visible row the frame stands on, or -1 while it is hidden.
    int RowUnderHighlight() const;

    CListWindow* m_owner = nullptr;
    CView* m_highlight = nullptr;
    int32_t m_look = kNoLook;
    int32_t m_highlightRow = -1;
    int32_t m_highlightEnabled = 1;
};

// The highlight layer: a clear picture over the rows that holds the marked rows' frames and the
// frames of a two-finger range. It takes no pointer input: clicks fall through to the rows.
class CSelArea : public CView {
public:
    ~CSelArea() override { CSelArea::ReleaseSprite(); }
    void Build(uint32_t priority, const Rect& rect, CView* parent, ovgl::IMemoryAllocator* allocator);
    void ReleaseSprite() override;
    void Clear();
    // One frame over visible row r of the given height.
    void DrawFrame(const CQorvuSurface* frame, int row, int32_t rowHeight);
    void ClearBand(int row, int32_t rowHeight);

    CQorvuSurface* m_surface = nullptr;
};

// The modal list: rows under the header, wheel scrolling, hover, the row click with its selection
// rules, sorting by a clicked title, page tabs, and the list commands. The rows come from a row
// drawer; the window never reads game data.
class CListWindow : public CMoveWindow {
public:
    ~CListWindow() override;
    void ReleaseSprite() override;
    void OnEvent(ViewEvent& event) override;
    // The player drags the list by its frame; a fixed list stays put.
    void DragTo(const InputMessage& message) override;

    // The visible row under a screen point, or -1.
    int HitRow(const FieldPoint& point) const;
    // Scrolls the row into view; with the cursor on the rows or the card stack it is the hovered row.
    void ScrollToRow(int row);
    // 1 when the cursor is over no row and not over the card stack (always while a pan moves).
    int IsCursorOffRows() const;
    void HideRowHighlight();
    // The left button held on the rows or let go: the hover's frame takes the pressed look or the
    // plain one.
    void SetPressed(int on);
    void Cancel();
    virtual void Redraw(int force);
    // The row drawn again alone in one line (state 2 in the marked colour); the list control draws it.
    virtual void RedrawCursorRow(int row, int state)
    {
        (void)row;
        (void)state;
    }
    // The hovered row changed from previous to hover while the left button is held.
    virtual void DragSelect(int previous, int hover)
    {
        (void)previous;
        (void)hover;
    }

    CListArea* m_rowArea = nullptr;
    CSelArea* m_selArea = nullptr;
    CVScrollBar* m_scrollBar = nullptr;
    CQorvuSurface* m_frame = nullptr;
    int32_t m_backgroundSlot = -1; // the shared background held, -1 none
    uint16_t m_backgroundFlags = 0;
    CQorvuSurface* m_rowSurface = nullptr;
    // Drawn once: the line under every row, and the hover, pressed and marked frames of a row.
    CQorvuSurface* m_separator = nullptr;
    CQorvuSurface* m_highlights[3] = {};
    int m_heldFrameSets = 0;
    ovgl::IMemoryAllocator* m_listAllocator = nullptr;
    Rect m_listRect; // in the window
    uint32_t m_topRow = 0;
    uint32_t m_rowCount = 0;
    int32_t m_rowHeight = 32;
    int32_t m_visibleRows = 0;
    int32_t m_hover = -1;
    int32_t m_cursor = -1;
    int32_t m_selectionEnabled = 1;
    int32_t m_closed = 0;
    int32_t m_movable = 1;
    int32_t m_pressed = 0; // the left button is held on the rows
    // Two fingers resting on the rows: the visible rows between them are drawn highlighted, and the
    // click the touch makes is dropped once.
    int32_t m_rangeMode = 0;
    int32_t m_rangeFirst = -1;
    int32_t m_rangeLast = -1;
    int32_t m_suppressClick = 0;
    // A touch pan that has moved past its dead zone and not ended: the click it makes is no pick.
    int32_t m_panning = 0;
    CView* m_savedInputRoot = nullptr;
    // The card stack beside the rows (the list base's image panel), or none.
    CImageListBase* m_imagePanel = nullptr;

protected:
    // The stack lays out again after a scroll or a click and runs to the row under the highlight.
    void FollowImagePanel();
};

class CListCtrlWin;

// The page slide of a list, driven once per frame: 200 ms in which the shown page's columns move
// out and the target page's come in, then the target becomes the shown page.
class CListCallback : public CCallbackBase {
public:
    enum : int32_t { kNone = 0, kTowardsNext = 1, kTowardsPrevious = 2 };
    static constexpr uint32_t kDuration = 200;
    void OnRegister() override;
    void OnFrame() override;
    void StartSlide(int kind);

    CListCtrlWin* m_owner = nullptr;
    int32_t m_kind = kNone;
    int32_t m_target = -1;
    int32_t m_previous = 0;
    uint32_t m_lastTime = 0;
    uint32_t m_elapsed = 0;
    uint32_t m_duration = kDuration;
    float m_progress = 0.0f;
};

// Columns, pages, sorting and the list commands over a row drawer.
class CListCtrlWin : public CListWindow {
public:
    void ReleaseSprite() override;
    void OnEvent(ViewEvent& event) override;
    void Redraw(int force) override;
    // A visible row's band of the row area cleared and drawn in one line over the columns that fit;
    // in state 0 a marked row also wears the marked frame.
    void RedrawCursorRow(int row, int state) override;
    // First click: the column's first direction; second on the same column and page: the other;
    // the third counts as a first again. Waits for released mouse buttons (a quit ends the wait).
    void SortByColumn(int column);
    virtual void SetPage(int page);
    // Just before a slide's target becomes the shown page.
    virtual void CommitPage() {}
    void SetHeaderPages(int pageA, int pageB);
    // Registers the slide's callback (when the program has a callback list); ReleaseSprite ends it.
    void RegisterSlide();
    void UnregisterSlide();
    bool IsSlideRegistered() const { return m_slideRegistered; }
    // The pixels the slide has moved the right block by now: progress x its width.
    int32_t GetSlideOffset() const;
    // 1 when a row click was taken.
    int HandleRowClick(const ViewEvent& event);
    virtual void UpdateButtons() {}
    virtual void ResetCursor() {}
    // A list that singles rows out gives them the marked frame; none does here.
    virtual int IsRowMarked(int row) const
    {
        (void)row;
        return 0;
    }
    // Ends the list with a result code for the flow.
    void EndWith(int32_t result, int pickResult, int sound);
    void ComposeSlide(int32_t leftWidth);
    // Columns of part from first that fit the list area at 8 pixels a cell past the left offset.
    int CountColumnsFit(uint32_t first, int part) const;
    // The scrolled part moves by the columns that fit, within 0 and the last first column.
    void ScrollColumnsLeft();
    void ScrollColumnsRight();
    void SetColumnScroll(uint32_t first, uint32_t lastFirst, int32_t leftOffset);
    uint32_t GetFirstColumn() const { return m_firstColumn; }
    // The strips beside the rows' right block: left and right each 0, 1 or 2 strips shown (the
    // pages further that way, two at most).
    void SetPageArrows(int left, int right);
    int CountShownPageStrips(int side) const; // tests: 0 left, 1 right

    CDrawListLine* m_drawer = nullptr;
    CListHeaderView* m_header = nullptr;
    int32_t m_lastSortColumn = -1;
    int32_t m_lastSortPage = -1;
    CListCallback m_slide;
    bool m_slideRegistered = false;
    int32_t m_pageBPart = 0;
    int32_t m_pageBRedraw = 0; // the incoming page's rows are drawn once per slide
    uint32_t m_firstColumn = 0;
    uint32_t m_lastFirstColumn = 0;
    int32_t m_leftOffset = 0;
    // The slide's work surfaces: the shown page's right block and the incoming page's.
    CQorvuSurface* m_slideSurfaces[2] = {};
    // The ring of pre-drawn rows: slot (ring start + d) mod size holds row ring top - 1 + d, so a
    // scroll draws only the rows that come into view and a hover change only the two rows involved.
    static constexpr int kRingSlots = 16;
    CQorvuSurface* m_ringSurfaces[kRingSlots] = {};
    int32_t m_ringStart = -1; // -1 while the ring is empty
    int32_t m_ringTop = -1;
    int32_t m_ringHoverRow = -1;   // the row drawn highlighted
    uint32_t m_ringDrawCount = 0;  // rows drawn into the ring so far (tests)
    uint32_t m_pageBDrawCount = 0; // rows of the incoming page drawn so far (tests)

protected:
    void DrawRows(int force);
    // The marked and range frames into the highlight layer, the hover's frame onto its row.
    void DrawHighlights();
    void DrawSlot(int slot, int row);
    // Draws a row's ring slot again when the ring holds it.
    void RedrawRowSlot(int row);
    // Bit d: the enabled state of the row in ring place d.
    uint32_t GetEnabledMask() const;

public:
    // Left inner, left outer, right inner, right outer.
    CView* m_pageStrips[4] = {};
    CQorvuSurface* m_pageStripSurfaces[4] = {};
};

// The picking window: list modes, the command buttons and their enabled states, select all and
// none, the right click.
class CListBox : public CListCtrlWin {
public:
    void OnEvent(ViewEvent& event) override;
    void UpdateButtons() override;
    void ResetCursor() override;
    // Multi-selection (mode 1, maximum above 1): the rows the held cursor leaves are toggled.
    void DragSelect(int previous, int hover) override;
    // Two fingers on the rows: the range between them is shown while they rest and its rows
    // toggled when they are lifted (kGestureEnd in the event's flags).
    void TwoFingerRange(const ViewEvent& event);
    virtual int CanDecideRow(int row) const;
    void InitCursor();
    // A row's tick turned as a drag or a range does it: 1 when it changed.
    int ToggleRowByHand(int row);
    void SelectAll();
    // After select all or none: the rows, the buttons, the narration and the cards.
    void RefreshAfterSelection();
    void SelectNone();
    // The narration line under the buttons: a hovered button's text, or with none the pick
    // state's text for a full selection; hidden when that is empty too.
    void ShowNarration(const char* text) override;
    // The text on the line now ("" when hidden).
    const char* GetNarration() const { return m_narrationText; }

    static constexpr int kNarrationBytes = 81;
    // Picture buttons on the command plate; their looks come from set 83, held while they live.
    CQorvuNarButton* m_decide = nullptr;
    CQorvuNarButton* m_close = nullptr;
    int32_t m_commandSetHeld = 0;
    CQorvuNarButton* m_extra = nullptr;
    CQorvuNarButton* m_selectAll = nullptr;
    CQorvuNarButton* m_selectNone = nullptr;
    CQorvuNarButton* m_map = nullptr;
    int32_t m_selectSetHeld = 0; // set 85 of the select-all and select-none pictures
    CView* m_narrationLine = nullptr;
    CQorvuSurface* m_narrationSurface = nullptr;
    CQorvuSurface* m_narrationPlate = nullptr; // drawn once, under every text
    char m_narrationText[kNarrationBytes] = {};
    int32_t m_mode = 0;
};

// The list bound to a ListSource: screen layout, page tabs and the decide rule.
class CListBase : public CListBox {
public:
    static constexpr int kMaxPages = 15;
    explicit CListBase(ListSource* source);
    ~CListBase() override;
    // 1 when the list was built.
    int Create(ovgl::IMemoryAllocator* allocator, int minimum, int maximum, int mode, uint32_t priority, int closeStyle,
               int rowHeight, int imageKind);
    void ReleaseSprite() override;
    // Showing the list shows its children; the parts that have nothing to show stay hidden.
    void SetVisible(int flag) override;
    void OnEvent(ViewEvent& event) override;
    void SetPage(int page) override;
    void CommitPage() override;
    int CanDecideRow(int row) const override;
    // A tab click or a swipe: the slide to the page starts (or, without a frame callback, the page
    // is shown at once). Nothing for the shown page or the one already sliding in.
    void GoToPage(int target);
    // A pan with the swipe flag turns one page (leftward the next); the end of the pan frees the
    // latch for the next swipe.
    void HandleSwipe(const ViewEvent& event);
    // The shown page's tab latched, the others plain.
    void ShowPageTab(int page);
    // The page strips for the shown page: how many pages lie before and after it.
    void UpdatePageArrows();

    ListSource* m_source = nullptr;
    CListBaseDL* m_baseDrawer = nullptr;
    // The page tabs as one choice: tab i has the id kListFirstTabId + i.
    void CreatePageTabs(uint32_t priority, int32_t x, int32_t y);
    void ReleasePageTabs();
    CQorvuStrButton* m_tabs[kMaxPages] = {};
    CGroupButton* m_tabGroup = nullptr;
    int32_t m_pageCount = 0;
    int32_t m_imageKind = 8;
    // The image panel's size by kind (0 officers, 2 items); 0 for a kind without one.
    static Size ImagePanelSize(int kind);
    // Pixels the rows sit lower for an information band above them, pixels the list is shorter,
    // and whether the list goes without tabs (set before Create).
    int32_t m_bandLowering = 0;
    int32_t m_bandShrink = 0;
    int32_t m_tabsOff = 0;
};

// The swipe latch that all lists share (tests).
void ResetListSwipeLatch();
int IsListSwipeLatched();

// The screen layout of a list base (screen w x h, row height, image panel width or 0): the window
// and the list rectangles.
struct ListLayout {
    Rect window;
    Rect list;
};
ListLayout ComputeListLayout(int32_t screenWidth, int32_t screenHeight, int32_t rowHeight, int32_t panelWidth);
// The list's backdrop: the middle of full-screen picture resource picture (1920 x 968), of the
// window's size, copied into background (left as it is when the picture cannot be read).
constexpr Size kListBackdropSize{1920, 968};
void DrawListBackdrop(CQorvuSurface* background, int picture, Size window, ovgl::IMemoryAllocator* allocator);
// The plates above and below a list's rows (the rows' rectangle, variant 2 for a list with an
// information band, 1 otherwise; the window's width and the screen's height), 360 x 88 each,
// centred across.
Rect GetListTitlePlateRect(const Rect& list, int variant, int32_t width, int32_t screenHeight);
// Where the dialog's title picture stands on the list's title plate.
int32_t ListTitleImageY(const Rect& titlePlate, const Rect& list, int pageCount);
Rect GetListCommandPlateRect(const Rect& list, int variant, int32_t width, int32_t screenHeight);

// The page tabs of the lists and the details dialogs: one text tab per title (104 x 48, 94 apart,
// id firstId + i) in a single-choice group at at in parent. Null when the group cannot be made; a
// tab that cannot be made is left out and the next takes its place.
CGroupButton* MakePageTabGroup(ovgl::IMemoryAllocator* allocator, CView* parent, uint32_t priority, FieldPoint at,
                               int32_t firstId, const char* const* titles, int count, CQorvuStrButton** tabs);
// The tab of page becomes the group's choice (latched, no sound), the others let go.
void SelectPageTab(CGroupButton* group, CQorvuStrButton* const* tabs, int count, int page);
void FreePageTabGroup(CView* parent, ovgl::IMemoryAllocator* allocator, CGroupButton*& group, CQorvuStrButton** tabs,
                      int count);
