/*
 * Maps an editor list, or the dialog id of a new-officer pick, to the column pages that the list
 * shows; the pages come from the person and city column modules as untyped pointers.
 */
#include "frontend/editor/editor_list_pages.h"

#include "info/city_columns.h"
#include "info/person_columns.h"

namespace {

constexpr int32_t kExchangeImportDialog = 83;
constexpr int32_t kPreviousImportDialog = 84;

} // namespace

const void* GetEditorListPages(EditorList list)
{
    switch (list) {
    case EditorList::kNewOfficers:
        return GetPersonPages(PersonPageSet::kEditorA);
    case EditorList::kExchangeImport:
        return GetPersonPages(PersonPageSet::kEditorC);
    case EditorList::kPreviousImport:
        return GetPersonPages(PersonPageSet::kEditorD);
    case EditorList::kKinCandidates:
        return GetPersonPages(PersonPageSet::kEditorB);
    case EditorList::kRegistration:
        return GetPersonPages(PersonPageSet::kRegistrationA);
    case EditorList::kCities:
        return GetCityEditorPages();
    case EditorList::kFaceEdit:
        return GetPersonPages(PersonPageSet::kRegistrationB);
    case EditorList::kFaceReset:
        return GetPersonPages(PersonPageSet::kRegistrationC);
    }
    // Reached only with a value outside the enum, since each enumerator returns above.
    return nullptr;
}

const void* GetNewOfficerPickPages(int32_t dialogId)
{
    // 83 and 84 pick the two import lists; another id, say 85, falls back to the new officers'
    // pages.
    return GetEditorListPages(dialogId == kExchangeImportDialog   ? EditorList::kExchangeImport
                              : dialogId == kPreviousImportDialog ? EditorList::kPreviousImport
                                                                  : EditorList::kNewOfficers);
}
