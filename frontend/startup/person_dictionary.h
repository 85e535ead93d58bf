#pragma once

#include <cstdint>

#include "frontend/startup/startup_base_dialog.h"
#include "ui/widget/scroll_view.h"
#include "world/person.h"

namespace ovgl {
class IMemoryAllocator;
}

class CFontSprite;
class CGroupButton;
class CImageSprite;
class CMarkerView;
class CParamView2;
class CPerson;
class CQorvuStrButton;
class CQorvuSurface;
struct PickItem;

// One row of the dictionary's name list.
struct DictionaryEntry {
    int32_t index = 0;
    int32_t selected = 0;
    int32_t enabled = 0;
    CPerson* person = nullptr;
};

class CPersonDictionaryView;

// Draws a name row: the row frame, then the name in the colour of its state (grey for an officer
// the player has not met).
class CRenderScrollSpritePD : public CRenderScrollSpriteBase {
public:
    ~CRenderScrollSpritePD() override;
    int CreateBackground(ovgl::IMemoryAllocator* allocator, const Rect& rowRect, const Rect& frameRect);
    void ReleaseBackground();
    void RenderPage(CImageSprite* page, const ScrollPageRecord& record) override;
    void ResetPage(CImageSprite* page) override;

    const CPersonDictionaryView* m_view = nullptr;
    CQorvuSurface* m_background = nullptr;
    ovgl::IMemoryAllocator* m_allocator = nullptr;
};

// The officer dictionary: the candidates' names on the left, the chosen officer's basic page or
// biography in the middle, his face on the right.
class CPersonDictionaryView : public CView {
public:
    static constexpr int kMaxEntries = kPersonCount;
    static constexpr int kVisibleRows = 10;
    static constexpr int kParamCount = 8;
    static constexpr int kMarkerCount = 21; // the tactic, then the 20 skills
    static constexpr int kPageCount = 2;
    static constexpr int kMaxFaceIndex = 9;
    static constexpr int32_t kFirstTabId = 0x1000; // relative to the view's id
    static constexpr int32_t kFaceSwitchId = 0x1100;
    static constexpr int32_t kListId = 0x1200;
    static constexpr int kTurnBack = 260, kTurnOn = 261;
    static constexpr int kKeyLeft = 37, kKeyRight = 39;
    static constexpr float kSlideSeconds = 0.4f;

    CPersonDictionaryView() = default;
    ~CPersonDictionaryView() override;

    void Create(ovgl::IMemoryAllocator* allocator, int32_t id, uint32_t priority, const Rect& rect, CView* parent,
                PickItem* items, int count, int personId, int baseDataMode);
    void ReleaseSprite() override;
    void Animate(float seconds) override;
    void SetVisible(int flag) override;
    void OnEvent(ViewEvent& event) override;
    int AttachSprites() override;

    void RefreshPersonPage();
    void SetPage(int page);
    void HandlePageTurnRequest(int kind, int key);
    int GetFaceForIndex(int faceIndex) const;
    int HasAlternateFace() const;
    void UpdatePartVisibility();
    // Both pages side by side in the slide surface while a slide runs, else the page's own parts.
    void DrawSlide();
    const DictionaryEntry* GetEntry(int row) const
    {
        return unsigned(row) < unsigned(kMaxEntries) ? &m_entries[row] : nullptr;
    }
    // Whether the list shows the officer as one the player knows.
    static int IsPersonMetForList(const CPerson* person);

    ovgl::IMemoryAllocator* m_viewAllocator = nullptr;
    ScrollRowSource m_rowSource;
    ScrollRowRecord m_rowRecords[kMaxEntries] = {};
    CScrollView* m_list = nullptr;
    CRenderScrollSpritePD* m_renderer = nullptr;
    DictionaryEntry m_entries[kMaxEntries] = {};
    int32_t m_itemCount = 0;
    int32_t m_topRow = 0;
    PickItem* m_items = nullptr;
    int32_t m_currentRow = -1;
    CImageSprite* m_panel = nullptr;
    CImageSprite* m_listFrame = nullptr;
    CParamView2* m_params[kParamCount] = {};
    CImageSprite* m_faceSprite = nullptr;
    CFontSprite* m_caption = nullptr;
    CFontSprite* m_biography = nullptr;
    CImageSprite* m_pageFrame = nullptr;
    CMarkerView* m_markers[kMarkerCount] = {};
    CQorvuStrButton* m_faceSwitch = nullptr;
    int32_t m_currentPage = 0;
    int32_t m_previousPage = -1;
    float m_slideLeft = 0.0f;
    int32_t m_slidePending = 0;
    int32_t m_slideStart = 0;
    CImageSprite* m_slideSprite = nullptr; // 1024 x 372 window of its 2048-wide surface
    CQorvuStrButton* m_tabs[kPageCount] = {};
    CGroupButton* m_tabGroup = nullptr;
    int32_t m_shownId = -1;
    int32_t m_baseDataMode = 0;
    int32_t m_faceIndex = 0;
    int32_t m_gesture = 0;

private:
    void CreateList(int personId);
    void CreateParams();
    void CreatePageSprites();
    void CreateMarkers();
    void CreateButtons();
    const CPerson* ShownPerson() const;
};

// The dialog around the dictionary view; its result is the row last chosen in the name list.
class CPersonDictionaryDialog : public CStartupBaseDialog {
public:
    CPersonDictionaryDialog();
    ~CPersonDictionaryDialog() override = default;

    void SetVisible(int flag) override;
    void OnEvent(ViewEvent& event) override;
    int AttachSprites() override;
    int DetachSprites() override;
    void Open() override;

    void SetPickItems(PickItem* items) { m_items = items; }
    void SetItemCount(int count) { m_itemCount = count; }
    void SetPersonId(int id) { m_personId = id; }
    void SetBaseDataMode(int mode) { m_baseDataMode = mode; }
    int32_t GetResultRow() const { return m_resultRow; }

    CPersonDictionaryView* m_view = nullptr;
    PickItem* m_items = nullptr;
    int32_t m_itemCount = 0;
    int32_t m_personId = -1;
    int32_t m_baseDataMode = 0;
    int32_t m_resultRow = -1;
    int32_t m_gesture = 0;
};

// The name (or reading) column of a row, held to width bytes (out holds width + 1): text, then
// "open courtesy close" when there is a courtesy name, padded with spaces; a two-byte character is
// never cut.
void FormatNamePart(char* out, int width, const char* text, const char* courtesy, const char* open, const char* close);

// Runs the dictionary over the candidates, first showing the officer of personId; the row last
// chosen (the first shown when none was), -1 when the view was never built.
int32_t RunPersonDictionary(ovgl::IMemoryAllocator* allocator, PickItem* items, int count, int personId, CView* owner,
                            int baseDataMode);
