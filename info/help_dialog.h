#pragma once

#include <cstdint>

#include "info/link_text.h"
#include "ui/widget/command_dialog.h"
#include "ui/widget/scroll_view.h"

namespace ovgl {
class IMemoryAllocator;
}
class CFontSprite;
class CImageSprite;
class CQorvuStrNarButton;
class CHelpDlg;

// The index rows: a bar under each row and the topic's title (the up row has its own caption).
class CRenderScrollSpriteHelpIdx : public CRenderScrollSpriteBase {
public:
    void RenderPage(CImageSprite* page, const ScrollPageRecord& record) override;
    void ResetPage(CImageSprite* page) override;
    void CreateRowSurface(ovgl::IMemoryAllocator* allocator);
    void ReleaseRowSurface();

    CQorvuSurface* m_rowSurface = nullptr;
};

// The explanation list draws nothing: its rows give the scroll range, and every scroll redraws the
// link text at the new offset.
class CRenderScrollSpriteHelpExp : public CRenderScrollSpriteBase {
public:
    void RenderPage(CImageSprite*, const ScrollPageRecord&) override {}
    void ResetPage(CImageSprite*) override {}
};

class CScrollViewHelpExp : public CScrollView {
public:
    void Redraw(int force) override;

    CHelpDlg* m_owner = nullptr;
};

// The glossary: a three-level index on the left, the chosen topic's explanation with its links on
// the right, and a history of the topics seen.
class CHelpDlg : public CStrategyBaseCmdDialog2 {
public:
    static constexpr int kIndexRows = 427;
    static constexpr int kExplanationRows = 100;
    static constexpr int kHistorySize = 200;
    static constexpr int kLineHeight = 24;
    enum : int32_t {
        kContentsButton = 0x1000, // from the base control id
        kBackButton = 0x1001,
        kForwardButton = 0x1002,
        kIndexList = 0x1100,
        kExplanationList = 0x1101,
    };
    enum { kPanel, kTitlePlate, kTextFrame, kTextSprite, kIndexFrame, kPanelCount };
    enum { kButtonContents, kButtonBack, kButtonForward, kHelpButtonCount };
    struct HistoryEntry {
        int32_t group = -1;
        int32_t topic = -1;
    };

    explicit CHelpDlg(int topic);
    ~CHelpDlg() override;

    void SetVisible(int flag) override;
    void OnEvent(ViewEvent& event) override;
    int AttachSprites() override;
    int DetachSprites() override;
    void Open() override;
    void Close() override;

    void ShowTopic(bool rebuildIndex);
    void BuildIndex();
    void BuildExplanation();
    void ScrollExplanation(int pixels);
    void PushHistory();
    void HistoryBack();
    void HistoryForward();
    // The index and explanation clicks, also for tests.
    void ChooseIndexRow(int row);
    void GoToContents();
    void FollowLink(int linkId);
    // A point in the explanation's own coordinates; true when the hovered link changed.
    bool HoverExplanation(int x, int y);

    int GetGroup() const { return m_group; }
    int GetTopic() const { return m_topic; }
    int GetHistoryCount() const { return m_historyCount; }
    int GetHistoryCursor() const { return m_historyCursor; }
    int GetIndexRowCount() const { return int(m_indexSource.rowCount); }
    int GetIndexRowTopic(int row) const { return row >= 0 && row < kIndexRows ? m_indexRows[row].words[2] : -1; }
    int GetSelectedIndexRow() const { return m_selectedIndexRow; }
    int GetIndexTopRow() const { return m_indexTopRow; }
    int GetExplanationLineCount() const { return int(m_explanationSource.rowCount); }
    const CLinkTextMgr& GetLinkText() const { return m_linkText; }
    CQorvuStrNarButton* GetHelpButton(int index) const { return m_helpButtons[index]; }
    const CScrollView* GetIndexList() const { return m_indexList; }

private:
    void FreeParts();
    void BuildPanels();
    void BuildLists();
    void SetButtonEnabled(int index, bool enabled);
    void DrawTitle();

    CLinkTextMgr m_linkText;
    ScrollRowSource m_indexSource{};
    CScrollView* m_indexList = nullptr;
    CRenderScrollSpriteHelpIdx* m_indexRenderer = nullptr;
    ScrollRowRecord m_indexRows[kIndexRows] = {}; // words: selected, enabled, topic (694 the up row)
    ScrollRowSource m_explanationSource{};
    CScrollViewHelpExp* m_explanationList = nullptr;
    CRenderScrollSpriteHelpExp* m_explanationRenderer = nullptr;
    ScrollRowRecord m_explanationRows[kExplanationRows] = {}; // words[0]: the line's offset in the text
    CImageSprite* m_panels[kPanelCount] = {};
    CQorvuStrNarButton* m_helpButtons[kHelpButtonCount] = {};
    CFontSprite* m_title = nullptr;
    int32_t m_group = 0;
    int32_t m_topic = 0;
    const char* m_text = nullptr;
    const LinkSegment* m_hoveredLink = nullptr;
    HistoryEntry m_history[kHistorySize];
    int32_t m_historyStart = 0, m_historyCount = 0, m_historyCursor = 0;
    uint32_t m_savedTouchFlag = 0;
    int32_t m_selectedIndexRow = 0;
    int32_t m_indexTopRow = 0;
};

// The explanation's lines for scrolling (row i: words[0] the offset of line i): a new line after each
// line break but a closing line feed; at most maxRows. The count.
uint32_t SplitHelpLines(const char* text, ScrollRowRecord* rows, uint32_t maxRows);

// The help browser on a topic (267 the glossary's index), run modally over the owner; returns when closed.
void OpenHelpDialog(ovgl::IMemoryAllocator* allocator, int topic, CView* owner, int frameStyle);
