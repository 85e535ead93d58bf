#pragma once

#include <cstdint>

namespace ovgl {
class IMemoryAllocator;
}

class CView;
struct PickItem;

// The pick presentations of the selection engine and the information menu that live above info/:
// the pick of cities, corps and forces on the region map, and the region map's diplomacy view (the
// list window is info/'s own, called directly). app/ sets the program's one; tests set a scripted
// one. Each pick returns an index into the items it is handed and reports through SetPickResult.
// Without one nothing is shown: each answers -1 (nothing picked) with a log line.
class ISelectionPresenter {
public:
    virtual ~ISelectionPresenter() = default;
    // Cities, corps and forces picked on the region map; -1 for any other type.
    virtual int32_t ShowOnMap(int32_t typeCode, PickItem* items, uint32_t count, int32_t minimum, int32_t maximum,
                              int32_t listStyle, uint32_t windowFlags, ovgl::IMemoryAllocator* allocator) = 0;
    // The region map's diplomacy view over 40 force items by id: the first selected index, 40 for
    // none, -1 when it could not run.
    virtual int32_t ShowDiplomacyMap(ovgl::IMemoryAllocator* allocator, PickItem* items, CView* owner) = 0;
};

ISelectionPresenter& GetSelectionPresenter();
// null: the none presenter.
void SetSelectionPresenter(ISelectionPresenter* presenter);
