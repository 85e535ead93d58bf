#pragma once

#include <cstdint>

#include "blit/rect.h"
#include "ui/sprite/image_sprite.h"
#include "ui/view/view.h"
#include "ui/widget/image_button.h"
#include "world/table_counts.h"

namespace ovgl {
class IMemoryAllocator;
}

class CQorvuSurface;

// The nine words a city selection map is made from.
struct CitySelectMapSetup {
    Rect rect;
    int32_t takeInput = 0;
    int32_t unused = 0;
    uint32_t priority = 0;
    int32_t markedCity = -1;
    CView* parent = nullptr;
};

// The small map of the cities on which the player picks one: each city an image button cut to its
// area and tinted with its holder's colour, a dot on its site, an animated marker on the current one.
class CCitySelectMap : public CView {
public:
    static constexpr int32_t kMapId = 0x7FFF;
    static constexpr int32_t kFirstCityButtonId = 0x8040042;
    static constexpr uint32_t kMarkerCycleMs = 1596;
    static constexpr uint32_t kMarkerFrameMs = 228;

    CCitySelectMap();
    ~CCitySelectMap() override;

    // 0 when made already, without a parent, without the map picture, or when memory runs out.
    int Create(const CitySelectMapSetup& setup, CView* owner, ovgl::IMemoryAllocator* allocator);
    void CreateCityButtons();
    void DrawCityButton(int city);
    void StepMarker(uint32_t ms);
    void ShowCityBalloon(int city);

    void ReleaseSprite() override;
    void SetVisible(int flag) override;
    void SetInputEnabled(int flag) override;
    void OnEvent(ViewEvent& event) override;
    void ShowNarration(const char* text) override;

    CitySelectMapSetup m_setup;
    int32_t m_chosenCity = -1;
    CImageSprite m_marker;
    uint32_t m_markerTime = 0;
    CQorvuNarButton m_cityButtons[kCityCount];
    int32_t m_created = 0;
    CView* m_owner = nullptr;
    ovgl::IMemoryAllocator* m_mapAllocator = nullptr;

private:
    CQorvuSurface* m_mapSurface = nullptr;
};

// The city-area {x, y, w, h} (w, h one less than the button) and city-site tables.
Rect GetCityAreaRect(int city);
FieldPoint GetCitySite(int city);
// The tint of a city's area from its holder's colour; 0x20404040 without one.
uint32_t GetCitySelectTint(int city);
