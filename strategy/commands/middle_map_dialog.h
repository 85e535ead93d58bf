#pragma once

#include <cstdint>

#include "strategy/commands/middle_map.h"
#include "strategy/commands/region_map_info.h"
#include "ui/sprite/image_sprite.h"
#include "ui/widget/command_dialog.h"
#include "world/table_counts.h"

namespace ovgl {
class IMemoryAllocator;
}

class CGroupButton;
class CParamView2;
class CQorvuNarButton;
class CQorvuStrNarButton;
struct PickItem;

// The region map's set-up: callers zero it (InitMiddleMapSetup), then set what they need; the
// dialog fills the rectangle, the parent and the map's own priority.
struct MiddleMapSetup {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    uint32_t priority = 0;
    CView* parent = nullptr;
    int32_t mode = 0;
    PickItem* items = nullptr;               // modes 0-4: 40 items by force, corps or city id
    const uint32_t* colours = nullptr;       // mode 6: 40 tints of the strategy's area
    uint32_t* const* colourTables = nullptr; // mode 7: per city, 40 tints of the reach seen from it
    int32_t count = 0;
    int32_t minimum = 0;
    int32_t maximum = 0;
    int32_t buttonStyle = 0;
    int32_t spare = 0;
};
void InitMiddleMapSetup(MiddleMapSetup* setup);

// How a run may end on the map.
enum MiddleMapButtonStyle : int32_t {
    kMapStyleClickEnds = 0,     // a click on an enabled city ends the pick
    kMapStyleConfirm = 1,       // confirm and cancel buttons
    kMapStyleClickOrCancel = 3, // cancel; a click ends; a confirm in a nested flow
    kMapStyleCancelOnly = 4,
};

constexpr int32_t kMapSwitchButtonId = 0x804040;
constexpr int32_t kMapCitiesTabId = 0x800000;
constexpr int32_t kMapForcesTabId = 0x800001;
constexpr uint32_t kOverviewReachedTint = 0x403F3900;
constexpr int kRegionMapShownHisakuKind = 58;

// The region map inside a modal command dialog, with the panel of the city under the cursor and,
// by mode, a legend: a picker of forces, corps or cities, the diplomacy view, the base of the unit
// organisation dialog, and the reach of a secret strategy.
class CMiddleMapDialog : public CStrategyBaseCmdDialog2 {
public:
    enum BadgeIndex { kBadgeCapital, kBadgeFrontLine, kBadgeCutOff, kBadgeEmperor, kBadgeCount };

    CMiddleMapDialog() = default;
    ~CMiddleMapDialog() override;

    // Takes the caller's set-up (and with it the items, copied in here and back by CopyItemsBack).
    void SetMapSetup(const MiddleMapSetup& setup);
    const MiddleMapSetup& GetMapSetup() const { return m_mapSetup; }

    void SetVisible(int flag) override;
    void OnEvent(ViewEvent& event) override;
    int AttachSprites() override;
    int DetachSprites() override;
    void Open() override;
    void DestroyButtons() override;
    void UpdateContents() override { UpdateControls(); }
    void EndOk() override;
    void EndCancel() override;

    virtual void UpdateControls();
    void UpdateOkButton();
    void UpdateInfoValues(int city);
    // The map's selection into the caller's items (run after the dialog ended, cancelled or not).
    void CopyItemsBack();

    CMiddleMap& GetMap() { return m_map; }
    CParamView2* GetRow(int row) const { return row >= 0 && row < kRegionMapRowCount ? m_rows[row] : nullptr; }
    CParamView2* GetHeading() const { return m_heading; }
    CParamView2* GetLegendLabel() const { return m_legendLabel; }
    CImageSprite& GetLegend() { return m_legend; }
    CImageSprite& GetBadge(int badge) { return m_badges[badge]; }
    CQorvuNarButton* GetSwitchButton() const { return m_switchButton; }
    int GetCurrentCity() const { return m_currentCity; }
    int GetOverviewTab() const { return m_tab; }
    const RegionMapPanel& GetPanel() const { return m_panel; }
    CQorvuStrNarButton* GetTab(int tab) const { return tab == 0 || tab == 1 ? m_tabs[tab] : nullptr; }
    CImageSprite& GetIcon(int k) { return m_icons[k]; }
    const uint32_t* GetBaseColours() const { return m_baseColours; }
    // Mode 7: the tab of the button id (cities 0, forces 1); any other id does nothing.
    void SwitchOverviewTab(int32_t buttonId);
    // Mode 7: the reach of the city's force's strategy on the map, or for -1 every city reached.
    void ShowForceStrategy(int city);
    // Modes 6 and 7: the shown strategy's card beside the panel; hidden without one.
    void DrawCard();
    CImageSprite& GetCard() { return m_card; }
    int GetCardHisaku() const { return m_cardHisaku; }

protected:
    void CreateInfoRows();
    void CreateLegend();
    void DrawLegendBox(const RegionMapLegend& legend);
    void CreateBadges();
    void CreateSwitchButton();
    void CreateMapView();
    void CreateOverviewTabs();
    void BuildEffectTables();
    void CreateOverviewIcons();
    void CreateCardSprite();
    void ReleaseRows();
    int PanelX() const;
    // A row's width at y: the panel's whole width, narrowed only where the legend or the card
    // stands beside it.
    int PanelWidthAt(int y) const;
    Rect LegendRect(const RegionMapLegend& legend) const;

    MiddleMapSetup m_mapSetup;
    CMiddleMap m_map;
    RegionPickRecord m_records[kCityCount];
    RegionMapPanel m_panel;
    CParamView2* m_rows[kRegionMapRowCount] = {};
    CParamView2* m_heading = nullptr;
    CParamView2* m_legendLabel = nullptr;
    CImageSprite m_legend;
    CImageSprite m_legendText;
    CImageSprite m_badges[kBadgeCount];
    CQorvuNarButton* m_switchButton = nullptr;
    CGroupButton* m_tabGroup = nullptr;
    CQorvuStrNarButton* m_tabs[2] = {};
    CImageSprite m_tabFrame;
    CImageSprite m_icons[kRegionMapOverviewIconCount];
    CImageSprite m_card;
    int32_t m_cardHisaku = -1; // the strategy drawn on the card
    uint32_t m_baseColours[kCityCount] = {};
    int32_t m_tab = 0;
    int32_t m_currentCity = -1;
    int32_t m_ended = 0;
    bool m_legendMade = false;
};

// 1 confirmed or picked, 0 cancelled or switched to the list.
int32_t RunRegionMapDialog(ovgl::IMemoryAllocator* allocator, CView* owner, const MiddleMapSetup& setup);

// The selection flow's map pickers over the caller's list: -1 cancelled (or nothing to show on),
// 0 for an empty list, else the first selected entry's position, the count when none is.
int32_t PickForceOnRegionMap(ovgl::IMemoryAllocator* allocator, uint32_t count, PickItem* list, int32_t minimum,
                             int32_t maximum, int32_t buttonStyle, uint32_t priority, CView* owner);
int32_t PickCorpsOnRegionMap(ovgl::IMemoryAllocator* allocator, uint32_t count, PickItem* list, int32_t minimum,
                             int32_t maximum, int32_t buttonStyle, uint32_t priority, CView* owner);
int32_t PickCityOnRegionMap(ovgl::IMemoryAllocator* allocator, uint32_t count, PickItem* list, int32_t minimum,
                            int32_t maximum, int32_t buttonStyle, uint32_t priority, CView* owner);
// The diplomacy view over the caller's 40 force items: the first selected index, 40 none, -1 cancel.
int32_t ShowDiplomacyOnRegionMap(ovgl::IMemoryAllocator* allocator, PickItem* items, CView* owner);
// The selection flow's map presenter: cities, corps and forces; -1 for any other type.
int32_t RunMapPick(int32_t typeCode, PickItem* items, uint32_t count, int32_t minimum, int32_t maximum,
                   int32_t listStyle, uint32_t windowFlags, ovgl::IMemoryAllocator* allocator);

// 40 items by id, with the caller's flags on the items its entries name.
void FillForcePickItems(const PickItem* list, PickItem* items, uint32_t count);
void FillCorpsPickItems(const PickItem* list, PickItem* items, uint32_t count);
void FillCityPickItems(const PickItem* list, PickItem* items, uint32_t count);
void CopyPickFlagsBack(PickItem* list, const PickItem* items, uint32_t count);

// The secret strategy whose reach is on show (-1 none); the map's balloon reads it.
int GetRegionMapShownHisaku();
int GetRegionMapShownKind();
void SetRegionMapShownHisaku(int hisaku);
// The force's active strategy becomes the shown one; -1 when the force has none.
int ShowForceHisakuOnRegionMap(int force);
void ResetRegionMapDialog();

// Mode 7, the main screen's overview of the active secret strategies: tabs of cities and forces.
int32_t RunHisakuOverviewDialog(ovgl::IMemoryAllocator* allocator, CView* owner);

// The diplomacy command's list converters over a null-terminated list of up to count objects: each
// person becomes its force, each object the person named in its record (a force: its ruler). Both
// stop at the first entry that has none, which stays as it was.
void ReplacePersonsByForces(CObject** list, int count);
void ReplaceObjectsByRulers(CObject** list, int count);
