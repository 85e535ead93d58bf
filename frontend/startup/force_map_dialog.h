#pragma once

#include <cstdint>

#include "frontend/startup/startup_anime.h"
#include "frontend/startup/startup_base_dialog.h"
#include "info/pick_state.h"
#include "world/table_counts.h"

class CMiddleMap;
class CParamView2;
class CImageSprite;

// Beside the regional map: the force that holds the city under the mouse, with its ruler's face,
// its cities, active officers, gold, food and troops.
class CStartupSovereignView : public CView {
public:
    static constexpr int kRowCount = 6;

    CStartupSovereignView() = default;
    ~CStartupSovereignView() override;

    void Create(ovgl::IMemoryAllocator* allocator, int32_t id, uint32_t priority, const Rect& rect, CView* parent);
    // Empty rows and no face for a city without a force (-1 included).
    void ShowCityForce(int city);
    void SetSovereignAlpha(uint8_t alpha);

    void ReleaseSprite() override;
    void SetVisible(int flag) override;
    int AttachSprites() override;

    CImageSprite* m_panel = nullptr;
    CImageSprite* m_backdrop = nullptr; // the start menu's side pieces where the force step leaves them
    CImageSprite* m_face = nullptr;
    CParamView2* m_rows[kRowCount] = {};
};

// The force step of a new game: the regional map of the loaded scenario; a click on a city of a
// force the items offer picks that force (the map marks its entry) and ends the page.
class CTelOpeningMiddleMapSelectDialog : public CStartupBaseDialog {
public:
    CTelOpeningMiddleMapSelectDialog();
    ~CTelOpeningMiddleMapSelectDialog() override = default;

    void Animate(float seconds) override;
    void SetVisible(int flag) override;
    void OnEvent(ViewEvent& event) override;
    int AttachSprites() override;
    int DetachSprites() override;
    void Open() override;
    void Close() override;
    void CreateParts() override;
    void EndOk() override;
    void RefreshState() override;
    // Non-zero when a force was picked.
    int32_t Run();

    void UpdateForceOkButton();
    // The screen rectangle of a city's button on the map (tests click it).
    Rect GetCityRect(int city) const;

    CMiddleMap* m_map = nullptr; // the regional map in its force pick mode over m_items
    int32_t m_shownCity = -1;
    int32_t m_pickedCity = -1;
    PickItem* m_items = nullptr; // kForceCount entries by force id
    int32_t m_itemCount = 0;
    CStartupSovereignView* m_sovereign = nullptr;
    CStartupAnimeManager m_fade;
};

// The start-up force map as the selection shows it: the items spread by force id, shown, and written
// back in force-id order. -1 when left without a pick, 0 for no items, else the first selected index
// (count when none).
int32_t PickForceOnMap(ovgl::IMemoryAllocator* allocator, PickItem* items, uint32_t count);
int32_t RunForceMapDialog(ovgl::IMemoryAllocator* allocator, PickItem* table);
// Where the regional map stands on a screen of the current size, and the screen point of a city's
// mark on it (on the city's land; tests click there).
Rect GetForceMapRect();
// Where the ruler's face and the panel's rows stand, beside the map and clear of it.
Rect GetSovereignFaceRect();
Rect GetSovereignRowRect(int row);
FieldPoint GetForceMapCityPoint(int city);
