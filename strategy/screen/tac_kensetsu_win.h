#pragma once

#include "info/pick_state.h"
#include "strategy/screen/facility_window.h"

class CCity;
class CHouseDesignImageListCtrl;
class CHouse;
class CQorvuSurface;

// The construction window of the city screen: the eight level-one designs to build on a slot, and
// the upgrade or the cancelling of what stands there; the city screen applies the request.
class CTacKensetsuWin : public CTacFacilityWin {
public:
    static constexpr int kWidth = 1128;
    static constexpr int kHeight = 128;

    enum Control : int {
        kClose = 1,
        kUpgrade = 2,
        kCancelConstruction = 3,
        kHelp = 4,
    };

    CTacKensetsuWin();

    // 0 when the city has no force or no district; nothing is made then.
    int Create(CHouse* facility, CCity* city, CView* parent, ovgl::IMemoryAllocator* allocator);
    void Retarget(CHouse* facility);
    void Reload();
    void SetPanelRedraw(int flag) { m_panelRedraw = flag; }
    void DrawDetailPanel(CHouse* facility, CCity* city, int design);

    void ReleaseSprite() override;
    void SetVisible(int flag) override;
    void OnRButtonUp(const InputMessage& message) override;
    void OnEvent(ViewEvent& event) override;
    int AttachSprites() override;

    int GetCardDesign(int card) const { return card >= 0 && card < kCityWindowCards ? m_cardDesigns[card] : -1; }
    bool IsCardEnabled(int card) const { return card >= 0 && card < kCityWindowCards && m_cardEnabled[card]; }
    CHouse* GetFacility() const { return m_facility; }
    CHouseDesignImageListCtrl* GetDesignList() const { return m_designList; }
    CQorvuSurface* GetActionStrip(int which) const
    {
        return which == 0 || which == 1 ? m_actionStrips[which] : nullptr;
    }
    // The last panel drawn: the design it forecast (-2 none yet).
    int GetPanelDesign() const { return m_panelDesign; }

    int m_currentDesign = -1;
    int m_chosenDesign = -1;
    int m_previewedDesign = -1;
    int m_upgradeRequest = 0;
    int m_cancelRequest = 0;

private:
    void RefillDesigns();
    void UpdateActionButtons();
    // The action button's four faces of 88 x 88 side by side (normal, hover, pressed, disabled).
    void PrepareActionButton(int which);
    void DrawActionButton(CHouse* facility, int which);
    // The next level's card above the upgrade button.
    void ShowUpgradeBalloon();
    int SlotDesign() const;
    // The card an event of the design list names; -1 for other events.
    int CardOfEvent(const ViewEvent& event) const;

    int m_cardDesigns[kCityWindowCards] = {-1, -1, -1, -1, -1, -1, -1, -1};
    bool m_cardEnabled[kCityWindowCards] = {};
    PickItem m_designItems[kCityWindowCards];
    CQorvuSurface* m_actionStrips[2] = {};
    CHouseDesignImageListCtrl* m_designList = nullptr;
    int m_panelRedraw = 1;
    int m_panelDesign = -2;
    CHouse* m_facility = nullptr;
    CCity* m_city = nullptr;
};
