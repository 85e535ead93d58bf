#pragma once

#include <cstdint>

#include "ui/view/view.h"
#include "ui/widget/image_button.h"
#include "world/table_counts.h"

namespace ovgl {
class IMemoryAllocator;
}

class CQorvuSurface;

// Where the start-up map stands: its owner (which gets every event after the map) and its place.
struct StartupMapPlacement {
    CView* owner = nullptr;
    uint32_t ownerPriority = 0;
    int32_t x = 0, y = 0;
};

// The small country map of the start-up screens: forty city buttons over the map picture, each in
// the colour its owner hands in (a force colour index per city, -1 for none). A click on a city of
// a force highlights every city of that force and remembers the force.
class CStartupMap : public CView {
public:
    static constexpr int32_t kFirstCityId = 0x40000;

    CStartupMap();
    ~CStartupMap() override;

    // 0 when created already, without an owner, or without the map picture: the 308 x 400 picture
    // resource with useRawPicture, else picture 118 of image set 0.
    int Create(const StartupMapPlacement& placement, ovgl::IMemoryAllocator* allocator, int useRawPicture);
    void ClearCityButtonImages();
    // Callers clear first; colour -1 draws a city without a force colour.
    void ColourCityButtons(const int32_t colours[kCityCount]);

    void ReleaseSprite() override;
    void SetInputEnabled(int flag) override;
    void OnEvent(ViewEvent& event) override;

    StartupMapPlacement m_placement;
    int32_t m_selectedForce = -1;
    CQorvuButton m_cityButtons[kCityCount];
    int32_t m_created = 0;
    ovgl::IMemoryAllocator* m_mapAllocator = nullptr;
    const CQorvuSurface* GetMapPicture() const { return m_mapSurface; }

private:
    CQorvuSurface* m_mapSurface = nullptr;
};

// Each city's force colour index as the map shows the present holders (-1: no force).
void CollectCityForceColours(int32_t colours[kCityCount]);
// The tint of a city drawn in force colour index colour (-1: none).
uint32_t GetStartupMapTint(int32_t colour);
