#pragma once

#include <cstdint>

#include "frontend/editor/officer_edit_pages.h"
#include "frontend/editor/officer_sub_pages.h"
#include "frontend/startup/startup_base_dialog.h"

namespace ovgl {
class IMemoryAllocator;
}

class CMakePerson;
class CPerson;

// The dialog in which one new officer is made or changed: the main page and the face page. OK is
// enabled only while the names and the biography are acceptable.
class CNewBushouEditDlg : public CStartupBaseDialog {
public:
    CNewBushouEditDlg();
    ~CNewBushouEditDlg() override = default;

    void Animate(float seconds) override;
    void SetVisible(int flag) override;
    void OnEvent(ViewEvent& event) override;
    int AttachSprites() override;
    int DetachSprites() override;
    void Open() override;
    void EndCancel() override;

    int SetPage(int page);
    void UpdateControls();
    // 0 enabled, else the message id of the narration that disabled OK.
    int ValidateNewOfficer();

    // A picker of the main page (its control offset): the kin links, the skills and the tactic.
    // True when the officer was changed.
    bool RunPicker(int32_t command);
    // A main-page button's command (its control offset) the dialog carries out; false for others.
    bool RunMainCommand(int32_t command);

    // 0 main, 1 face, 2 personality, 3 ability, 4 birth and death, 5 a picker is running.
    enum Page : int32_t { kMainPage, kFacePage, kPersonalityPage, kAbilityPage, kBirthDeathPage, kPickerPage };

    CPersonEditView m_main;
    CFaceEditView m_face;
    CPersonalityEditView m_personality;
    CAbilityEditView m_ability;
    CBirthDeathEditView m_birthDeath;
    int32_t m_page = 0;

    // A sub-page of w x h between the title plate and the button plate (the face page's grid lay
    // under the title plate when it was placed from the top of the area).
    static Rect SubPageRect(const Rect& area, int32_t w, int32_t h);

private:
    void ShowPages();
    void ReturnToMain(bool kinChanged = false);
    // The main page's place on the screen, clear of the title and button plates where it fits.
    static Rect MainPageRect(const Rect& area);
    // OK, back or help when an enabled one lies under the point.
    bool RunFrameButtonAt(const FieldPoint& point);
};

// The face dialog of an existing officer: a confirmed face becomes his face edit.
class CFaceEditDlg : public CStartupBaseDialog {
public:
    explicit CFaceEditDlg(CPerson* target);
    ~CFaceEditDlg() override = default;

    void OnEvent(ViewEvent& event) override;
    int AttachSprites() override;
    int DetachSprites() override;
    void Open() override;

    CPerson* m_target = nullptr;
    CFaceEditView m_view;
};

// The names and biography rule of the OK button: 0 when acceptable, else 5208, 5209 or 5210.
int CheckNewOfficerTexts(const CPerson* x, const char* biography);

// 1 OK, 0 cancelled (the caller restores the backup).
int RunNewOfficerEditDialog(CMakePerson* newOfficer, ovgl::IMemoryAllocator* allocator);
// The editor's entry from the start menu.
void RunOfficerEditor();
void RunNewOfficerMenu(ovgl::IMemoryAllocator* allocator);
// The menu's birth-year action: pick the officers, then the reference among them, then shift them
// all. Returns when the shift is stored or the first pick is left.
void RunBirthYearShift(ovgl::IMemoryAllocator* allocator);
void RunFaceEditMenu(ovgl::IMemoryAllocator* allocator);
// The face-edit menu's two actions. Edit: officer after officer until the list is left. Reset: the
// edited faces back to the scenario's until the list is left or none is edited.
void EditFaces(ovgl::IMemoryAllocator* allocator);
void ResetFaces();

// The new-officer menu's actions without their pickers.
// Create: the first free new officer reset to the defaults; none when all 150 exist.
CMakePerson* PrepareNewOfficer();
// Delete: every link to him cleared, then reset (invalid).
void DeleteNewOfficer(CPerson* x);
// Export of the chosen: links an exchange file cannot carry are cleared for the file only; the
// world keeps them. The count written; the last file's name in lastName.
int ExportNewOfficers(CPerson* const* chosen, int count, char* lastName, int nameSize);
// Whether any of the chosen has a link the export leaves out (the question before it).
bool ExportLosesLinks(CPerson* const* chosen, int count);

// A message text by id (with up to two strings), "" when the message files lack it.
const char* EditorMessageText(int messageId, const char* first = nullptr, const char* second = nullptr);
// The confirm check of the editor's multiple picks (a list window's decide predicate): 1 when the
// list has a selection; else the confirm button tells so (message 5005) and 0.
int RequireSelection(void* listWindow);
