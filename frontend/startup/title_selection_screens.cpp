/*
 * Forwards the selection code's requests for the force map, the officer dictionary and the
 * edited-officer check to the title's own screens and the person editor, through one stateless
 * object that InstallSelectionScreens hands over by pointer.
 */
#include "frontend/startup/title_selection_screens.h"

#include "frontend/editor/person_edit_manager.h"
#include "frontend/startup/force_map_dialog.h"
#include "frontend/startup/person_dictionary.h"
#include "info/selection_screens.h"

namespace {

class CTitleSelectionScreens final : public ISelectionScreens {
public:
    int32_t PickForceOnMap(ovgl::IMemoryAllocator* allocator, PickItem* items, uint32_t count) override
    {
        // The leading :: picks the free function; without it the name would find this method and
        // call itself without end.
        return ::PickForceOnMap(allocator, items, count);
    }
    int32_t RunPersonDictionary(ovgl::IMemoryAllocator* allocator, PickItem* items, int count, int personId,
                                CView* owner, int baseDataMode) override
    {
        return ::RunPersonDictionary(allocator, items, count, personId, owner, baseDataMode);
    }
    bool IsPersonEdited(int personId) override
    {
        // The editor keeps edits of the scenario's own officers only.
        const CEditPerson* edit = personId >= 0 && personId < 900 ? GetEditPerson(personId) : nullptr;
        // An id outside 0 to 899 gives null and so false, and a record that exists must also be
        // valid.
        return edit != nullptr && edit->IsValid();
    }
};

CTitleSelectionScreens s_screens;

} // namespace

void InstallSelectionScreens()
{
    SetSelectionScreens(&s_screens);
}
