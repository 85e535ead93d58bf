#pragma once

#include <cstdint>

#include "info/pick_state.h"
#include "ui/text/text_area.h"
#include "ui/widget/command_dialog.h"
#include "ui/widget/param_view.h"
#include "ui/widget/scroll_view.h"
#include "world/list_column_def.h"
#include "world/person.h"

namespace ovgl {
class IMemoryAllocator;
}
class CDIMinimapView;
class CDITechnologyView;
class CFontSprite;
class CGroupButton;
class CImageSprite;
class CMarkerView;
class CPerson;
class CQorvuStrButton;
class CQorvuStrNarButton;
struct InputMessage;

// One labelled value of a details page: a column of the kind's table gives the label (unless label
// replaces it) and, unless the drawing writes its own, the value.
struct DetailsValueSpec {
    Rect rect;
    ParamViewStyle style;
    int column = -1;
    const char* label = nullptr;
    bool ownValue = false;
};

// The row renderers of the details dialogs' object lists: a bar under each row, the object's name.
class CRenderScrollSpriteDIBase : public CRenderScrollSpriteBase {
public:
    ~CRenderScrollSpriteDIBase() override;
    void ResetPage(CImageSprite* page) override;
    void CreateRowSurface(ovgl::IMemoryAllocator* allocator, const Size& row, const Rect& bar);
    void ReleaseRowSurface();
    // Clears the row, then for a row with an object its bar and the name in the row's text style.
    void DrawRow(CImageSprite* page, const ScrollPageRecord& record, const char* name);

    // The object of a row (null past the list).
    CObject* RowObject(const ScrollPageRecord& record) const;

    CQorvuSurface* m_rowSurface = nullptr;
    Size m_rowSize{0, 0};
    CObject* const* m_objects = nullptr; // the owner's row objects
};

// What the details dialogs share: the object list of the player's pick list on the left, the pages
// with their tabs and slide, up to five action buttons that send the caller to a related list.
class CDetailsInfoBase : public CStrategyBaseCmdDialog2 {
public:
    static constexpr int kRowCapacity = kPersonCount; // every officer of the world
    static constexpr int kVisibleRows = 10;
    static constexpr int kActionCount = 5;
    static constexpr int kNoAction = 5;
    static constexpr float kSlideSeconds = 0.4f;
    static constexpr int kPageWidth = 852;
    static constexpr int kPageAreaX = 172;
    static constexpr int kPageHeight = 362;
    enum : int32_t {
        kObjectList = 0x1000, // from the base control id
        kFirstTab = 0x1100,
        kFirstAction = 0x1200,
    };
    // words[0] selected, words[1] enabled, words[2] the pick index; the objects stand beside.
    struct RowTable {
        ScrollRowRecord rows[kRowCapacity];
        CObject* objects[kRowCapacity];
    };

    CDetailsInfoBase();
    ~CDetailsInfoBase() override;

    void Animate(float seconds) override;
    void SetVisible(int flag) override;
    void OnSysKeyDown(const InputMessage& message) override;
    void OnSysKeyUp(const InputMessage& message) override;
    void OnEvent(ViewEvent& event) override;
    int AttachSprites() override;
    void Open() override;
    void Close() override;
    void EndCancel() override;

    virtual void DrawCurrentObject() {}
    virtual void ShowCurrentPage();
    virtual int GetPageCount() const = 0;
    virtual CRenderScrollSpriteDIBase* CreateRenderer() = 0;
    virtual void ComposePageTransition() {}
    // The kind's new current object from a list row (its Set...); false when the row holds none.
    virtual bool SetCurrentObject(CObject* object) = 0;
    virtual CObject* GetCurrentObject() const = 0;
    // The kind's set-current-object step of the opener, by the object's id.
    virtual void SetCurrentId(int id) = 0;

    void SetPickItems(PickItem* items) { m_pickItems = items; }
    void SetPickCount(int count) { m_pickCount = count; }
    const PickItem* GetPickItems() const { return m_pickItems; }
    int GetPickCount() const { return m_pickCount; }
    void BuildObjectList(const Rect& listRect, const Size& row, CObject* current);
    void DestroyObjectList();
    void FillRows();
    void SelectPage(int page);
    // The current page's tab is the group's choice.
    void ShowSelectedTab();
    void SetExitAction(int action);
    // A page key record: the left arrow on a system key press, the right arrow on its release.
    void OnPageKey(bool press, uint32_t key);
    // A click on a row of the object list; also for tests.
    void ChooseRow(int row);
    // The value views of specs (at most kMaxValues) over the kind's column table, labelled.
    void BuildValueViews(const DetailsValueSpec* specs, int count, ListColumnGetter columns);
    // Every value taken from a column, for object.
    void FillColumnValues(const void* object);
    void FreeValueViews();
    void SetValueLabel(int n, const char* text);
    void SetValueText(int n, const char* text);
    // What value view n shows (kept beside the views, which hold only pictures).
    const char* GetLabel(int n) const { return n >= 0 && n < m_valueCount ? m_labels[n] : ""; }
    const char* GetValue(int n) const { return n >= 0 && n < m_valueCount ? m_texts[n] : ""; }
    CQorvuStrNarButton* MakeActionButton(int slot, const char* caption);
    // A text button of the dialog on its state pictures (looks, one each) or a text-button group,
    // with the states' text colour ids, font size and caption shift.
    CQorvuStrNarButton* MakeDetailsButton(ovgl::IMemoryAllocator* allocator, int32_t id, uint32_t priority,
                                          const Rect& rect, const char* caption, const int* looks, int group,
                                          const int colours[6], int font, TextPoint shift);
    void FreeActionButtons();
    // The page tabs above the dialog's left corner, one per title (at most kMaxTabs), as one choice.
    void MakePageTabs(const char* const* titles, int count);
    // The one tab of a one-page kind, "基本".
    void MakeBasicPageTab();
    // The minimap of the city, corps and force pages, at its one place; idOffset from the base id.
    CDIMinimapView* BuildMinimap(int idOffset);
    void FreeMinimap();
    const CDIMinimapView* GetMinimap() const { return m_minimap; }
    void FreePageTabs();
    // The parts the kinds place over the content view, at the dialog's priority + offset; each is
    // null (and logged) when it cannot be made, and the free functions take a null too.
    CImageSprite* MakeContentSprite(const Rect& rect, uint32_t priorityOffset);
    void FreeContentSprite(CImageSprite*& sprite);
    CMarkerView* MakeContentMarker(const Rect& rect, int idOffset, uint32_t priorityOffset, int style);
    void FreeContentMarker(CMarkerView*& marker);
    // The dialog's title word at 42, 16 (80 x 20), centred in colour 7, above the title plate.
    CFontSprite* MakeTitleSprite(const char* text);
    void FreeTitleSprite(CFontSprite*& title);
    // A kind's pictures and title shown or hidden with the dialog, and linked again into the top
    // screen; 0 when one could not be linked.
    static void ShowContentSprites(CImageSprite* const* sprites, int count, CFontSprite* title, int flag);
    static int LinkContentSprites(CImageSprite* const* sprites, int count, CFontSprite* title);
    // The slide of the two-page kinds (and the online card's): a surface two pages wide of which the
    // sprite over the page area shows one page's width, and the page-edge bars.
    void CreatePageTransition();
    void DestroyPageTransition();
    void CreatePageIndicators();
    void DestroyPageIndicators();
    // The right bar on page 0, the left one on page 1.
    void ShowPageIndicators();
    // A compose's first step: the surface cleared, the sprite shown while the slide runs; true then.
    bool BeginPageTransition();
    // A view of page (0 or 1) hidden, disabled and drawn into the slide at its place on that page.
    void SlideView(CParamView2* view, int page);
    void SlideView(CMarkerView* view, int page);
    void SlideView(CDIMinimapView* view, int page);
    void SlideView(CDITechnologyView* view, int page);
    // A kind's picture hidden and drawn into the slide as it shows (its source, place and tint).
    void SlideSprite(CImageSprite* sprite, int page);
    // Where a thing at content x of page lies in the slide surface.
    static int32_t SlideX(int32_t x, int page) { return x - kPageAreaX + page * kPageWidth; }
    const CImageSprite* GetTransitionSprite() const { return m_transition; }
    const CImageSprite* GetPageIndicator(int side) const
    {
        return side == 0 || side == 1 ? m_indicators[side] : nullptr;
    }
    CQorvuStrButton* GetPageTab(int page) const { return page >= 0 && page < kMaxTabs ? m_tabs[page] : nullptr; }
    const CGroupButton* GetTabGroup() const { return m_tabGroup; }

    int GetSelectedRow() const { return m_selectedRow; }
    int GetExitAction() const { return m_exitAction; }
    int IsCancelled() const { return m_cancelled; }
    int GetCurrentPage() const { return m_currentPage; }
    int IsBusy() const { return m_busy; }
    float GetTransitionTime() const { return m_transitionTime; }
    int GetRowCount() const { return m_rowSource.rowCount; }
    int GetTopRow() const { return m_topRow; }
    CObject* GetRowObject(int row) const;
    const CScrollView* GetObjectList() const { return m_list; }
    CQorvuStrNarButton* GetActionButton(int slot) const { return m_actions[slot]; }

protected:
    ScrollRowSource m_rowSource{};
    CScrollView* m_list = nullptr;
    CRenderScrollSpriteDIBase* m_renderer = nullptr;
    RowTable* m_rows = nullptr;
    ovgl::IMemoryAllocator* m_rowsAllocator = nullptr;
    int32_t m_pickCount = 0;
    int32_t m_topRow = 0;
    PickItem* m_pickItems = nullptr;
    int32_t m_currentPage = 0;
    float m_transitionTime = 0;
    int32_t m_composePending = 0;
    int32_t m_busy = 0;
    CImageSprite* m_listFrame = nullptr;
    CImageSprite* m_transition = nullptr; // its own surface is the slide, two pages wide
    CImageSprite* m_indicators[2] = {};   // left, right
    CQorvuStrNarButton* m_actions[kActionCount] = {};
    int32_t m_exitAction = kNoAction;
    int32_t m_selectedRow = 0;
    int32_t m_cancelled = 0;
    int32_t m_viewOnly = 0;
    int32_t m_gestureArmed = 0;

    static constexpr int kMaxTabs = 2;
    CQorvuStrButton* m_tabs[kMaxTabs] = {};
    CGroupButton* m_tabGroup = nullptr;
    CDIMinimapView* m_minimap = nullptr;
    static constexpr int kMaxValues = 40;
    static constexpr int kValueTextBytes = 64;
    CParamView2* m_values[kMaxValues] = {};
    char m_labels[kMaxValues][kValueTextBytes] = {};
    char m_texts[kMaxValues][kValueTextBytes] = {};
    const DetailsValueSpec* m_specs = nullptr;
    int32_t m_valueCount = 0;
    ListColumnGetter m_columns = nullptr;
};

// The person's face (size kind 1) into the portrait sprite at 3, 3 with the button plate frame of
// state 0 over it; the sprite is cleared first and left empty without a person or face.
void DrawDetailsPortrait(CImageSprite* portrait, const CPerson* person, ovgl::IMemoryAllocator* allocator);

// text cut to at most width bytes without splitting a double-byte character, padded with blanks to
// width; out holds width + 1 bytes.
void CutAndPadText(const char* text, int width, char* out);

// The opener every kind shares: dialog set up with the kind's id over the pick list, opened on the
// object of objectId, run modally over owner. The row selected at the end; cancelled and exitAction
// as the dialog ended.
int32_t RunDetailsDialog(CDetailsInfoBase& dialog, ovgl::IMemoryAllocator* allocator, int dialogId, PickItem* items,
                         int count, CView* owner, int objectId, int frameStyle, int32_t* cancelled,
                         int32_t* exitAction);

// The selection flow's details presentation: the dialog of the kind on the chosen row; what it
// ended on, the action taken and whether the player left (the flow decides the next step). Not
// opened for a row without an object or a kind without a dialog.
DetailsOutcome OpenDetailsForPick(PickState& state, int32_t cursor, int32_t typeCode, CView* owner,
                                  int32_t detailsOption, uint32_t count, PickItem* items);
