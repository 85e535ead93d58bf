#pragma once

#include <cstdint>

// The officer editor's lists and the column pages each shows.
enum class EditorList {
    kNewOfficers,    // the user's officers: change, delete, birth years, export
    kExchangeImport, // exchange slots read from files (parents are all they carry of kin)
    kPreviousImport, // the previous installment's officers: names, years and abilities only
    kKinCandidates,  // the edit dialog's kin and relation pickers, new officers marked
    kRegistration,   // the registration's officer pickers
    kCities,         // the registration's city pickers
    kFaceEdit,       // the face editor's officer pick, edited faces marked
    kFaceReset,      // the edited faces to reset
};
const void* GetEditorListPages(EditorList list);
// The pages of a multiple pick of the new-officer menu, by its dialog id.
const void* GetNewOfficerPickPages(int32_t dialogId);
