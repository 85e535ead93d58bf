#pragma once

#include <cstdint>

#include "strategy/screen/middle_map.h"
#include "ui/view/window.h"

namespace ovgl {
class IMemoryAllocator;
}

// The secret-strategy status of the main screen: the region map in its paged overview, centred
// over the screen, starting on the strategies' page. A click on the map's edge switches the page;
// the right button closes it.
class CMiddleMapOverview : public CWindow {
public:
    ~CMiddleMapOverview() override;

    // 0 without an allocator or when the map could not be made.
    int Open(ovgl::IMemoryAllocator* allocator);
    void Close() override;
    void OnEvent(ViewEvent& event) override;
    // Shows page 0 (strategies) or 1 (forces, in their colours).
    void ShowPage(int page);
    int32_t Run(ovgl::IMemoryAllocator* allocator);

    CMiddleMap m_map;
    RegionPickRecord m_records[kCityCount];

private:
    CView* m_previousInputRoot = nullptr;
};

int32_t RunMiddleMapOverview(ovgl::IMemoryAllocator* allocator);
