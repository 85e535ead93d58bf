#pragma once

#include <cstdint>

#include "blit/rect.h"
#include "strategy/commands/hensei_command.h"
#include "strategy/commands/middle_map_layout.h"
#include "strategy/commands/region_map_info.h"
#include "ui/sprite/image_sprite.h"
#include "ui/view/view.h"
#include "ui/widget/image_button.h"
#include "world/table_counts.h"

namespace ovgl {
class IMemoryAllocator;
}

class CQorvuSurface;
struct PickItem;

// The region map's own pick record: {object, enabled, selected}, as the selection engine keeps
// them (in the colour-list mode the first word is the city's tint).
struct RegionPickRecord {
    uintptr_t object = 0;
    int32_t enabled = 0;
    int32_t selected = 0;
};

constexpr int kRegionMapModeCount = 8;

// Pick-context kinds the region map reads (the selection context's type code and object): the
// start-up force selection (object value 1), a command's subject city, a new force's home city.
constexpr int32_t kPickContextStartupForces = 18;
constexpr int32_t kPickContextCitySubject = 28;
constexpr int32_t kPickContextNewForceCity = 50;
constexpr int kRegionMapForceOverview = 5;
constexpr int32_t kRegionMapViewId = 0x800000;
constexpr int32_t kRegionMapFirstCityId = 0x80000;
constexpr int32_t kRegionMapTimerId = 0x7FFFFFF;
constexpr int32_t kRegionMapPagedTimerId = 0x8000000;
constexpr int32_t kRegionMapTickMs = 100;
constexpr int kRegionMapStateCount = 6;
constexpr uint32_t kRegionMapHiddenTint = 0x01000000; // all but invisible

// The tints of corps slots 0-3 and of the map's marks (0x40 per channel is 1.0).
uint32_t GetCorpsFillTint(int slot, int flag);
uint32_t GetCorpsFrameTint(int slot, int flag);
uint32_t GetMapMarkTint(int index);
// The force colour of the city as a tint: 0 without a city, neutral without a force or colour.
uint32_t GetCityForceTint(int city);
// The position of the corps in its force's corps list; -1 when anything is missing.
int GetCorpsPositionInForce(int corps);

// The region map: the 40 cities as area buttons over one map picture, each with a selection ring
// and a mark, coloured and picked by the mode. The buttons are children of the owner's parent view;
// the owner passes their events to OnEvent and reads the records, focus and pick-pending fields.
class CMiddleMap : public CView {
public:
    CMiddleMap();
    ~CMiddleMap() override;

    void Create(ovgl::IMemoryAllocator* allocator, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t priority,
                CView* parent, int mode, RegionPickRecord* records, int32_t count, int32_t extra,
                int32_t singleSelection, int32_t completionKind, int32_t subjectCity);
    void ReleaseSprite() override;
    void SetVisible(int flag) override;
    void OnEvent(ViewEvent& event) override;
    void OnTimer(int id, uint32_t periods) override;
    // The hover pulse and subject marker read this clock (milliseconds since start).
    void TickAt(uint32_t nowMs);
    void SetMapAlpha(uint8_t alpha);

    uint32_t GetCityFillTint(int city) const;
    uint32_t GetCityFrameTint(int city) const;
    void ComposeCityImages(int city, uint32_t fill, uint32_t frame, int flag);
    void ComposeCityImagesFlat(int city, uint32_t fill);
    void SelectCity(int city);
    void DeselectCity(int city);

    // -1 without records or for a mode above 7; counts only the records the owner gave.
    int CountSelected() const;
    void ClearSelection();
    void SetOrganisationData(OrganisationBlock* block) { m_organisation = block; }
    void RefreshOrganisation();
    // Marks the ruler cities of the forces whose active strategy reaches the city; 1 when one was
    // found. -1 only clears the marks.
    int MarkHisakuSources(int city);
    void GetHisakuSourceFlags(int32_t* out) const;
    void SetPage(int page);
    void ApplyCityColours(const uint32_t* tints);
    void ShowRelations(int city);
    void ShowSubjectMarker();
    // A new force picking its home city (pick context 50): its colours, the ruler's city picked out.
    void ComposeNewForceCityImages(int city, uint32_t fill, uint32_t frame);

    // For the owners and tests.
    CQorvuNarButton* GetCityButton(int city);
    CQorvuSprite* GetRingSprite(int city);
    CQorvuSprite* GetMarkerSprite(int city);
    CQorvuSurface* GetStateSurface(int city, int state);
    int GetMode() const { return m_mode; }
    int32_t GetTimerId() const;
    bool IsCityOn(int city) const;

    RegionPickRecord* m_records = nullptr;
    int32_t m_recordCount = 0;
    int32_t m_clickedCity = -1;
    int32_t m_page = 2;
    int32_t m_ringFrame = 0;
    int32_t m_focusCity = -1;
    int32_t m_hoveredCity = -1;
    int32_t m_pickPending = 0;
    int32_t m_subjectCity = -1;
    uint32_t m_nowMs = 0;

private:
    void BuildCities();
    void CreateCityButton(int city, uint32_t priority);
    bool CreateCityStateSurfaces(int city);
    void SetInitialCityState(int city);
    int RecordIndexOf(int city) const;
    RegionPickRecord* RecordAt(int index) const;
    void DrawCityIcon(int city, CQorvuSurface* surface);
    void HoverCities(int city, bool byCorps);
    void ClickForce(int city, bool byCorps);
    void ClickCity(int city, bool single);
    void ClickOrganise(int city);
    // The head city's whole corps joins the edited one when the player agrees (message 10833).
    void MergeCorps(int city);
    void GetPickDoneFlag();
    void UpdateFocusCity();
    void SetButtonEnabled(int city, bool enabled);
    void ShowCityBalloon(int city);
    void ReleaseCities();

    ovgl::IMemoryAllocator* m_mapAllocator = nullptr;
    CImageSprite m_mapPicture;
    CQorvuSurface* m_states[kCityCount][kRegionMapStateCount] = {};
    CQorvuNarButton m_buttons[kCityCount];
    bool m_buttonMade[kCityCount] = {};
    OrganisationBlock* m_organisation = nullptr;
    int32_t m_hisakuSources[kCityCount] = {};
    Rect m_layout;
    CQorvuSurface* m_ringSurface = nullptr;
    CQorvuSprite m_rings[kCityCount];
    CImageSprite m_markers[kCityCount];
    CImageSprite m_subject;
    Rect m_subjectFrames[kRegionMapSubjectFrames];
    int32_t m_subjectFrame = -1;
    uint32_t m_priority = 0;
    CView* m_parentView = nullptr;
    int m_mode = 0;
    int32_t m_singleSelection = 0;
    int32_t m_completionKind = 0;
    int32_t m_extra = 0;
    bool m_created = false;
};
