#pragma once

#include <cstdint>

#include "ui/view/move_window.h"

namespace ovgl {
class IMemoryAllocator;
}

class CButton;
class CImageSprite;
class CQorvuStrButton;
class CQorvuSurface;
class CVScrollBar;

// Request flag bits.
namespace SubCommandFlag {
constexpr uint32_t kCancelRow = 0x01;      // a cancel row heads the menu; a right click inside cancels
constexpr uint32_t kCancelAnywhere = 0x02; // with kCancelRow: a right click anywhere cancels
constexpr uint32_t kBackText = 0x80;       // the cancel row reads "戻る" instead of "中止"
} // namespace SubCommandFlag

// What a popup menu shows and answers. Every list is indexed by entry except the texts, which are
// indexed by text index, and the submenus, which are indexed by row (among the shown entries); a
// null list takes its default.
struct SubCommandRequest {
    uint32_t flags = 0;
    int32_t x = -1; // -1 centres in that direction
    int32_t y = -1;
    int32_t minimumWidth = 0;
    uint32_t entryCount = 0;
    uint32_t visibleRows = 13;
    uint32_t priority = 0x80000;
    const char* (*textCallback)(int32_t textIndex) = nullptr;
    const char* const* texts = nullptr;           // wins over the callback
    const char* const* extraTexts = nullptr;      // copied in row order, never shown
    const int32_t* resultValues = nullptr;        // null: the entry index
    const int32_t* textIndices = nullptr;         // null: the entry index
    const int32_t* enabled = nullptr;             // 0 draws the row disabled; null: all enabled
    const int32_t* shown = nullptr;               // 0 leaves the entry out; null: all shown
    SubCommandRequest* const* submenus = nullptr; // by row: opened when the cursor rests on that row
};

void InitSubCommandRequest(SubCommandRequest* request);
// The defaults, then flags 0x48, the texts and the entry count.
void InitSubCommandRequestWithTexts(SubCommandRequest* request, const char* const* texts, uint32_t count);

// A menu row: a view holding one inner view, with an optional mark picture over it.
class CSubCmdBaseButton : public CView {
public:
    ~CSubCmdBaseButton() override;
    void ReleaseSprite() override;
    void SetVisible(int flag) override;
    void SetInputEnabled(int flag) override;
    int AttachSprites() override;
    int DetachSprites() override;
    void ShowMark(int show);

    CImageSprite* m_mark = nullptr;
    CButton* m_inner = nullptr;
};

// A menu row whose inner view is a text button carrying the row's id.
class CSubCmdStrButton : public CSubCmdBaseButton {
public:
    void ReleaseSprite() override;
    // 0 when the text button cannot be made.
    int Create(int32_t id, uint32_t priority, const Rect& rect, const char* text, CView* parent,
               ovgl::IMemoryAllocator* allocator);
    CQorvuStrButton* GetTextButton() const;
};

// The modal popup menu: a framed column of text rows, a scroll bar when they do not all fit, an
// optional cancel row on top and submenus that open while the cursor rests on a row.
class CSubCommandWindow : public CMoveWindow {
public:
    static constexpr int32_t kViewId = 0x13302A1;
    static constexpr int32_t kCancelId = 256;
    // Row ids are row indices and must stay below the cancel row's id.
    static constexpr uint32_t kMaxRows = 256;
    static constexpr int32_t kRowHeight = 36;
    static constexpr int32_t kMinimumWidthWithCancel = 110;
    static constexpr int32_t kTopMargin = 16;
    static constexpr int32_t kBottomMargin = 16;
    static constexpr int32_t kLeftMargin = 8;
    static constexpr int32_t kRightMargin = 8;

    CSubCommandWindow() = default;
    ~CSubCommandWindow() override;

    void Animate(float seconds) override;
    void OnEvent(ViewEvent& event) override;
    void Close() override;

    // Builds and opens the menu; nothing for an open window or a request without texts.
    void Create(SubCommandRequest* request, CSubCommandWindow* parentMenu, ovgl::IMemoryAllocator* allocator);
    void LayoutRows();
    // The row under the point: -1 for none, the row count for the cancel row.
    int32_t RowAtPoint(const FieldPoint& point) const;
    void ShowRowMarks(int show);
    const char* GetRowText(uint32_t row) const;

    int32_t m_topMargin = kTopMargin;
    int32_t m_bottomMargin = kBottomMargin;
    int32_t m_leftMargin = kLeftMargin;
    int32_t m_rightMargin = kRightMargin;
    uint32_t m_rowCount = 0;
    int32_t m_hoverRow = -1;
    uint32_t m_pageSize = 0;
    uint32_t m_topRow = 0;
    const char** m_rowTexts = nullptr;
    const char* (*m_textCallback)(int32_t textIndex) = nullptr;
    const char** m_rowExtraTexts = nullptr;
    int32_t m_rowWidth = 0;
    int32_t m_hasCancelRow = 0;
    int32_t m_cancelAnywhere = 0;
    int32_t m_savedGestureFlag = 0;
    int32_t m_panGuard = 0;
    CSubCmdStrButton** m_rows = nullptr;
    CSubCmdStrButton* m_cancelRow = nullptr;
    CVScrollBar* m_bar = nullptr;
    CQorvuSurface* m_background = nullptr;
    int32_t* m_rowEnabled = nullptr;
    int32_t* m_rowResults = nullptr;
    int32_t* m_rowTextIndices = nullptr;
    int32_t* m_rowEntries = nullptr; // the entry each row shows
    SubCommandRequest* m_request = nullptr;
    CSubCommandWindow* m_submenu = nullptr;
    CSubCommandWindow* m_parentMenu = nullptr;
    int32_t m_rowHeight = kRowHeight;
    int32_t m_minimumWidthWithCancel = kMinimumWidthWithCancel;
    CView* m_previousInputRoot = nullptr;

private:
    int BuildRows(const SubCommandRequest& request);
    void PlaceSubmenus();
    void KeepSubmenuBeside();
    void OpenSubmenu(int32_t row);
    void CloseSubmenu();
    void ScrollTo(uint32_t topRow, bool refreshBar);
    void FreeParts();
};

// Runs the menu modally; the chosen entry's result value, or -1 when cancelled or quitting.
int ShowSubCommandMenu(SubCommandRequest* request);
// Width units of a row text: colour markup takes no room.
int32_t SubCommandTextUnits(const char* text);
