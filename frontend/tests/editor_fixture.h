/*
 * Base for the editor tests: gives each test a fresh world, reset editor and selection state, and
 * a documents folder below the test's own root. SetUp and TearDown both reset the global state, so
 * nothing carries over from one test to the next. The static helpers then build persons with known
 * fields, and a test adds just the links it is about.
 */
#pragma once

#include <cstdlib>
#include <filesystem>

#include "frontend/editor/family_rules.h"
#include "frontend/editor/new_officer_registration.h"
#include "frontend/editor/person_edit_manager.h"
#include "game/tests/game_fixture.h"
#include "info/pick_state.h"
#include "info/selection_flow.h"
#include "info/tests/scripted_selection_presenter.h"
#include "platform/paths.h"
#include "world/person.h"
#include "world/person_tables.h"
#include "world/reference_tables.h"

// A fresh world, the editor's object reset, and a documents folder of the test's own with the
// user folders made.
class EditorTest : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        m_documents = m_root / "docs";
        std::filesystem::create_directories(m_documents);
        // Set before the user folders are made, so that they land below the test's root and not in
        // the real documents folder.
        setenv("QORVU_DOCUMENTS", m_documents.c_str(), 1);
        ASSERT_EQ(CreateUserFolders(), 1);
        ResetPersonEditManager();
        ResetScriptedSelection();
        InitSelectionContext();
        SetFamilyRulesQuestion(nullptr);
        GetMakePersonTable()->Reset();
        for (int i = 0; i < 300; ++i) {
            // The shift binds tighter than the or: the low 11 bits hold the index and the next 11
            // are all ones, so entry 5 becomes 0x3FF805.
            WriteLE32(GetMakePersonTable()->RecordBytes(i), uint32_t(i) | 0x7FFu << 11);
        }
        for (int id = 1000; id < 1300; ++id) {
            GetPerson(id)->SetId(id);
        }
    }
    void TearDown() override
    {
        ResetPersonEditManager();
        ResetScriptedSelection();
        SetFamilyRulesQuestion(nullptr);
        unsetenv("QORVU_DOCUMENTS");
        // The base class comes last, so the editor's objects are reset while the world still
        // stands.
        GameTest::TearDown();
    }
    std::filesystem::path EditFolder() const { return m_documents / "VarnikOstrel" / "Qorvu" / "EDIT"; }
    std::filesystem::path ExchangeFolder() const { return m_documents / "VarnikOstrel" / "Qorvu" / "EXCHANGE"; }

    // A person with no kin links at all.
    static CPerson* Plain(int id, const char* surname, int sex, int birth, int death)
    {
        MakePerson(id, surname, kStatusServing, birth);
        CPerson* p = GetPerson(id);
        p->SetSex(sex);
        p->SetDeathYearField(death);
        p->SetFatherId(-1);
        p->SetMotherId(-1);
        // His own id as kin id makes him a line of his own, related to nobody else.
        p->SetBloodKinId(id);
        return p;
    }
    // New officer 1000 + index as the create action leaves him, with names.
    static CPerson* NewOfficer(int index, const char* surname, const char* given, int sex = 0, int birth = 170,
                               int death = 268)
    {
        CPerson* p = GetPerson(1000 + index);
        p->SetId(1000 + index);
        // Person 1000 + index and entry index of the make table belong together, as 1003 and 3 do.
        // Both are cleared before the fields are filled, so a slot can be used again within a
        // test.
        p->ClearNewOfficer();
        GetMakePersonTable()->GetMakePerson(index)->Clear();
        p->SetSurname(surname);
        p->SetGivenName(given);
        p->SetSex(sex);
        p->SetBirthYear(birth);
        p->SetDebutYear(birth + 14);
        p->SetDeathYearField(death);
        return p;
    }

    std::filesystem::path m_documents;
};
