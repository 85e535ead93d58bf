#pragma once

#include <cstdint>

#include "ui/view/view.h"

namespace ovgl {
class IMemoryAllocator;
}

class CImageSprite;
class CVScrollBar;

struct ScrollRowRecord {
    int32_t row = 0; // must equal the row's index
    int32_t words[3] = {};
};

struct ScrollRowSource {
    uint32_t rowCount = 0;
    int32_t unused[2] = {};
    int32_t rowWidth = 0;
    int32_t rowHeight = 0;
    const ScrollRowRecord* rows = nullptr; // rowCount consecutive records; read by Create only
};

struct ScrollPageRecord {
    ScrollRowRecord row;
    int32_t hovered = 0;
    int32_t pressed = 0;
    int32_t selected = 0;
};

// Draws one row of a list kind into a row-sized sprite; the view owns neither renderer nor rows.
class CRenderScrollSpriteBase {
public:
    CRenderScrollSpriteBase() = default;
    virtual ~CRenderScrollSpriteBase() = default;
    virtual void RenderPage(CImageSprite* page, const ScrollPageRecord& record);
    virtual void ResetPage(CImageSprite* page);
};

// A list of equal rows with a vertical bar at its right edge, a hover highlight, a press state and a
// selected row. A ring of row sprites is kept; scrolling redraws only the rows it brings in.
class CScrollView : public CView {
public:
    static constexpr int kPageCount = 64;
    static constexpr int kMaxVisibleRows = kPageCount - 1;
    static constexpr uint32_t kMaxRows = 1024;

    // Option bits.
    static constexpr uint32_t kNoRowMarks = 0x01;
    static constexpr uint32_t kNoSelectRedraw = 0x02;
    static constexpr uint32_t kNoPressRedraw = 0x04;
    static constexpr uint32_t kHighlight = 0x08;
    static constexpr uint32_t kSilentPress = 0x10;
    static constexpr uint32_t kHideBar = 0x20;

    CScrollView();
    ~CScrollView() override;

    // 0 when the parts cannot be made. More than kMaxRows rows are cut to kMaxRows (logged).
    int Create(ovgl::IMemoryAllocator* allocator, int32_t id, uint32_t priority, CRenderScrollSpriteBase* renderer,
               CView* parent, const Rect& rect, const ScrollRowSource& source);
    void Reload(const ScrollRowSource& source);
    // An index of kMaxRows or more is refused (logged).
    void SetRowData(const ScrollRowRecord* data, uint32_t index);
    void SetRowCount(uint32_t count, uint32_t topRow, int redraw);
    void ShowRows(int show);
    virtual void Redraw(int force);
    void ReleaseParts();

    void ReleaseSprite() override;
    void SetVisible(int flag) override;
    int WantsGestures(const FieldPoint& point) override;
    void OnMouseLeave() override;
    void OnMouseMove(const InputMessage& message) override;
    void OnLButtonDown(const InputMessage& message) override;
    void OnLButtonUp(const InputMessage& message) override;
    void OnEvent(ViewEvent& event) override;
    int AttachSprites() override;
    int DetachSprites() override;

    void UpdateHover();
    void SetHover(int32_t row);
    void SetPressed(int pressed);
    void DrawHighlight(int pressed);

    uint32_t m_rowCount = 0;
    uint32_t m_topRow = 0;
    uint32_t m_visibleRows = 0;
    CImageSprite* m_pages[kPageCount] = {};
    CImageSprite* m_highlight = nullptr;
    Rect m_content{};
    int32_t m_rowWidth = 0;
    int32_t m_rowHeight = 0;
    int32_t m_created = 0;
    int32_t m_highlightPressed = 0;
    int32_t m_ringOrigin = 0;
    int32_t m_firstDrawnRow = 0;
    int32_t m_pagesInUse = 0;
    Rect m_pageRects[kPageCount] = {};
    int32_t m_appliedOffset = 0;
    int32_t m_hoverRow = -1;
    int32_t m_selectedRow = -1;
    int32_t m_pressedRow = -1;
    int32_t m_mousePressed = 0;
    int32_t m_panning = 0;
    // The pages were cleared since they were drawn: the next redraw draws every row.
    int32_t m_stale = 0;
    const ScrollRowRecord* m_rowData[kMaxRows] = {};
    CRenderScrollSpriteBase* m_renderer = nullptr;
    CVScrollBar* m_bar = nullptr;
    uint32_t m_options = 0;

protected:
    void ReadSource(const ScrollRowSource& source);
    void RenderRows(int full);
    void PlacePages();
    bool RowMarksOff() const { return m_panning != 0 || (m_options & kNoRowMarks) != 0; }
    int32_t SubStep() const;
};
