#pragma once

#include <cstdint>

namespace ovgl {
class IMemoryAllocator;
}

class CView;
struct PickItem;

// The selection's presentations that belong to the title's folder: the start-up force map and the
// officer dictionary, and the officer editor's word on a person for the lists. frontend/
// implements it and app/ sets it; tests set what they need. Without one, the screens give their
// "none" answer and log it.
class ISelectionScreens {
public:
    virtual ~ISelectionScreens() = default;
    // The force map over the items: the first selected index (count when none), 0 for no items,
    // -1 when left without a pick. None: -1.
    virtual int32_t PickForceOnMap(ovgl::IMemoryAllocator* allocator, PickItem* items, uint32_t count) = 0;
    // The dictionary over the candidates from personId's page: the row last chosen, -1 when it was
    // never shown. None: -1.
    virtual int32_t RunPersonDictionary(ovgl::IMemoryAllocator* allocator, PickItem* items, int count, int personId,
                                        CView* owner, int baseDataMode) = 0;
    // Whether the officer editor holds an edit of the person (the lists' "編集" column). None: false,
    // silently (without the editor nothing is edited).
    virtual bool IsPersonEdited(int personId) = 0;
};

ISelectionScreens& GetSelectionScreens();
// null: the none port.
void SetSelectionScreens(ISelectionScreens* screens);
