#pragma once

#include <cstdint>

#include "battle/sim/map/battle_map_layers.h"
#include "strategy/screen/bird_flock.h"
#include "strategy/screen/drifting_sprites.h"
#include "strategy/screen/facility_label_set.h"
#include "strategy/screen/tac_haizoku_win.h"
#include "strategy/screen/tac_kensetsu_win.h"
#include "strategy/screen/tac_main_base.h"
#include "ui/sprite/sprite.h"
#include "ui/widget/city_select_map.h"

class CEffectAnime;
class CHouse;
class CQorvuButton;
class CQorvuSurface;

// Facility buttons carry MakeControlId(10060, 33 + position).
constexpr int kFacilityButtonFirstIndex = 33;
constexpr int kFacilitySlotsShown = 12;

// The city screen: the main screen's frame over the picture of one city, with a button for each
// facility slot, the facility sub-menu and the officer and construction windows.
class CTacDomainCity : public CTacMainBase {
public:
    CTacDomainCity();
    ~CTacDomainCity() override;

    void ReleaseSprite() override;
    int AttachSprites() override;
    int DetachSprites() override;
    void OnEvent(ViewEvent& event) override;
    void OnMouseMove(const InputMessage& message) override;
    void OnLButtonDown(const InputMessage& message) override;
    void OnLButtonUp(const InputMessage& message) override;
    void OnRButtonDown(const InputMessage& message) override;
    void OnRButtonUp(const InputMessage& message) override;
    int Create(int city, int allowCommands, ovgl::IMemoryAllocator* allocator) override;
    void ShowControls(int top, int left, int right, int extra, int commands) override;
    void CloseSubMenu() override;
    void UpdateCommandButtons() override;
    void OnTick() override;
    int Tick() override;
    void PlaceOverlays() override;
    bool IsCityScreen() const override { return true; }
    void RunFacilityCommand(int command) override;

    // Stands the facility's button under its building on the picture.
    void PlaceFacilityLabel(int position);
    void OpenFacilitySubMenu(int position);
    void ShowFacilityMenu(CHouse* facility, const FieldPoint* position);
    // A release over a facility acts on it when it came from the facility's button (how 1) or
    // ends a press the screen captured (how 2); a bare release (how 0) only reaches the townspeople.
    void ReleaseOnFacility(FieldPoint point, int how);
    // Where the facility sub-menu opens for position f: beside the pointer, above the button.
    FieldPoint GetFacilitySubMenuPos(int position) const;
    // The label's square under the facility's object, as two screen points; 0 without the object.
    int GetFacilityLabelArea(int position, FieldPoint* a, FieldPoint* b) const;
    // Where a cell of the city picture falls on the screen now.
    FieldPoint ProjectCityCell(int32_t cx, int32_t cy) const;
    // Eased scroll of the view to the picture point; it arrives after 100 ms.
    void StartScroll(PicturePoint target);
    // While a window is open the view scrolls so that the lowest labels stay above the bottom
    // panel; the distance scrolled, 0 when none was needed.
    int ScrollToRevealLabels();
    void ScrollBack();
    int IsScrolling() const { return m_scroll.active ? 1 : 0; }
    PicturePoint GetHomeCentre() const { return m_homeCentre; }
    int GetLowestLabelY() const { return m_lowestLabelY; }
    // The facility's map object when it exists, -1 otherwise.
    int GetFacilityObject(int position) const;
    // The facility button under the pointer, else the building drawn at the point; -1 for none.
    int GetFacilityUnderPoint(FieldPoint point) const;
    // The posted officer's card beside the building, kept clear of the left panel and the top bar.
    void ShowFacilityTooltip(int position);
    void UseFacility(CHouse* facility);
    void RequestConstruction(CHouse* facility);
    int UpgradeFacility(CHouse* facility);
    void OpenOfficerWindow(CHouse* facility);
    void OpenConstructionWindow(CHouse* facility);
    void FinishOfficerWindow();
    void FinishConstructionWindow();

    int GetSlotCount() const { return m_slotCount; }
    CHouse* GetFacility(int position) const;
    CQorvuButton* GetFacilityButton(int position) const;
    const FacilityLabelSet& GetLabels() const { return m_labels; }
    CCitySelectMap& GetCitySelectMap() { return m_selectMap; }
    int GetFacilityPosition(const CHouse* facility) const;
    CHouse* GetWindowFacility() const { return m_windowFacility; }
    CHouse* GetSubMenuFacility() const { return m_subMenuFacility; }
    int IsCreated() const { return m_placeholder != nullptr ? 1 : 0; }
    int GetCompletionCount() const { return m_completions; }
    const CQorvuSprite& GetEdgeStrip(int bottom) const { return bottom != 0 ? m_bottomStrip : m_topStrip; }
    int IsPressCaptured() const { return m_pressCaptured; }
    const CEffectAnime* GetGuideArrow() const { return m_guideArrow; }
    // The facility position the advisor's arrow points at, -1 while none is due.
    int GetGuideArrowPosition() const { return m_guideArrowPosition; }

    CTacHaizokuWin m_officerWindow;
    CTacKensetsuWin m_constructionWindow;

private:
    void FillFacilityTable();
    void CreateFacilityButtons();
    void CreateCitySelectMap();
    void DrawFacilityButton(int position);
    void PlaceWindow(CTacFacilityWin& window, int panelHeight, int scrolled);
    void CloseWindow(CTacFacilityWin& window);
    void LoadCityPictureSprite();
    void PlayFacilityEffect(const CHouse* facility);
    void ApplyMapCentre(PicturePoint centre);
    void StepScroll(uint32_t now);
    void CreateEdgeStrips();
    void ReleaseEdgeStrips();
    void SetSelectedFacility(const CHouse* facility);
    void UpdateGuideArrow(int position);
    void StopGuideArrow();

    CHouse* m_facilities[kFacilitySlotsShown] = {};
    FacilityLabelSet m_labels;
    CCitySelectMap m_selectMap; // the right-hand panel's jump to another city
    uint32_t m_lastTickTime = 0;
    CQorvuSurface* m_placeholder = nullptr;
    CHouse* m_windowFacility = nullptr;
    CHouse* m_subMenuFacility = nullptr;
    CHouse* m_hoverFacility = nullptr;
    CEffectAnime* m_guideArrow = nullptr; // the advisor's pointer at a talent-search facility
    int m_guideArrowPosition = -1;
    CQorvuSprite m_topStrip; // the tinted bands along the top and bottom edges
    CQorvuSprite m_bottomStrip;
    struct ScrollAnimation {
        bool active = false;
        uint32_t elapsed = 0;
        uint32_t last = 0; // 0: no frame yet
        PicturePoint start{};
        PicturePoint target{};
    } m_scroll;
    PicturePoint m_homeCentre{};
    int32_t m_lowestLabelY = 0;
    CView* m_previousPressed = nullptr; // the capture chain's head before a press on a facility
    int m_pressCaptured = 0;
    BirdFlock m_birds;
    DriftingSprites m_drifting;
    FieldPoint m_pictureToScreen{}; // screen point minus picture point of the shown part
    int m_slotCount = 0;
    int m_completions = 0;
    bool m_pictureLoaded = false;
    bool m_objectsLoaded = false;
};
