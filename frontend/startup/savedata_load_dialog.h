#pragma once

#include <cstdint>

#include "frontend/startup/startup_base_dialog.h"
#include "game/save_file.h"

namespace ovgl {
class IMemoryAllocator;
}

class CGroupButton;
class CImageSprite;
class CParamView2;
class CQorvuStrButton;
class CSaveMiniMap;

// The load dialog's view: the 30 slots on six pages of five with their page tabs, and the details of
// the slot under the pointer (title line, difficulty, ruler, play time, comment and the city map).
class CSavedataLoadView : public CView {
public:
    static constexpr int kSlotCount = 30;
    static constexpr int kPageCount = 6;
    static constexpr int kSlotsPerPage = 5;
    static constexpr int32_t kFirstTabId = 0x1010;  // relative to the view's id
    static constexpr int32_t kFirstSlotId = 0x1020; // relative to the view's id
    static constexpr int32_t kMiniMapId = 0x1090;
    static constexpr int kDetailRows = 4; // title line, difficulty, ruler, play time
    // Page-turn request kinds and keys.
    static constexpr int kTurnBack = 260, kTurnOn = 261;
    static constexpr int kKeyLeft = 37, kKeyRight = 39;
    static constexpr float kSlideSeconds = 0.4f;
    static constexpr int kSlideDistance = 1024;

    CSavedataLoadView() = default;
    ~CSavedataLoadView() override;

    void Create(ovgl::IMemoryAllocator* allocator, int32_t id, uint32_t priority, const Rect& rect, CView* parent);
    void ReleaseSprite() override;
    int AttachSprites() override;
    void SetVisible(int flag) override;
    void OnEvent(ViewEvent& event) override;
    // The page slide: the two pages' slot snapshots move across, then the new page's buttons show.
    void Animate(float seconds) override;

    // The slot table from the save folder; the number of valid slots.
    int ListSaveSlots();
    // Fills and shows the details of the slot under that id (relative to the view), or hides them.
    void ShowSlotDetails(int32_t relativeId);
    void ShowDetailBoxes(int flag);
    void SetPage(int page);
    void HandlePageTurnRequest(int kind, int key);
    int IsChoiceMade() const;
    int GetChosenSlot() const { return m_chosenSlot; }
    int GetCurrentPage() const { return m_currentPage; }
    int GetShownDetailsSlot() const { return m_detailsSlot; }
    int GetShownFace() const { return m_shownFace; }
    int IsSlidePending() const { return m_slidePending; }
    const char* GetSlotFileName(int slot) const;
    const char* GetSlotButtonText(int slot) const;
    SaveRefusal GetSlotDamage(int slot) const;

    ovgl::IMemoryAllocator* m_viewAllocator = nullptr;
    CImageSprite* m_panel = nullptr;
    int32_t m_listedCount = 0;
    int32_t m_present[kSlotCount] = {};
    // What a load of each listed slot would refuse: a damaged slot is marked and says why when chosen.
    SaveRefusal m_damage[kSlotCount] = {};
    int32_t m_newestSlot = -1;
    int32_t m_chosenSlot = -1;
    char m_fileNames[kSlotCount][260] = {};
    CGroupButton* m_tabGroup = nullptr;
    CQorvuStrButton* m_tabs[kPageCount] = {};
    CQorvuStrButton* m_slotButtons[kSlotCount] = {};
    CImageSprite* m_snapshots[kSlotCount] = {}; // each slot button's look, shown while the pages slide
    CParamView2* m_details[kDetailRows] = {};
    CSaveMiniMap* m_miniMap = nullptr;
    CImageSprite* m_faceSprite = nullptr; // the ruler's face of the slot under the pointer
    // Behind the details: the title plate, the comment box, the play-time box, the difficulty plate.
    static constexpr int kDetailBoxes = 4;
    CImageSprite* m_detailBoxes[kDetailBoxes] = {};
    CFontSprite* m_commentText = nullptr; // the save's comment, wrapped in its box
    const char* GetShownComment() const { return m_shownComment; }
    char m_shownComment[256] = {};
    int32_t m_shownFace = -1; // the face drawn there, -1 none
    int32_t m_currentPage = 0;
    int32_t m_previousPage = -1;
    int32_t m_detailsSlot = -1;
    float m_slideLeft = 0.0f;
    int32_t m_slideStart = 0;
    int32_t m_slidePending = 0;
    Rect m_slot0Rect{0, 0, 0, 0};

private:
    void MakeSnapshot(int slot);
    void DrawRulerFace(int face);
    void PlaceSnapshots();
    void BuildTabs();
    void BuildSlotButtons();
    void BuildDetails();
    void UpdatePartVisibility();
};

// The save-data load dialog of the start menu: a click on a present slot ends it with 1 and that
// slot's file name; its button or a right click with 0.
class CSavedataLoadDlg : public CStartupBaseDialog {
public:
    CSavedataLoadDlg();
    ~CSavedataLoadDlg() override { FreeSideBands(); }

    void OnEvent(ViewEvent& event) override;
    int AttachSprites() override;
    int DetachSprites() override;
    void Open() override;
    void EndOk() override;

    const char* GetChosenFileName() const { return m_chosenFileName; }
    void SetInGameMode() { m_startupFlags |= kBackground300; }

    CSavedataLoadView* m_view = nullptr;
    // Black bands left and right of the design area (not over a game's screen).
    CImageSprite* m_sideBands[2] = {};
    char m_chosenFileName[260] = {};

private:
    void MakeSideBands();
    void FreeSideBands();
};

// Builds and runs the dialog; true with the chosen file's name (cut to size) when a slot was chosen.
bool RunSavedataLoadDialog(char* name, int size, int inGame);
