#pragma once

#include "info/list_column.h"

// The officer table's 153 columns; rows are CPerson handles.
constexpr int kPersonColumnCount = 153;
const ListColumnDef* GetPersonColumn(int column);
// The technique the officer's command researches, or -1 when it researches none.
int GetPersonResearchTarget(const CPerson* person);

// The page tables of the officer lists.
enum class PersonPageSet {
    kMain,     // the information window, the selection flow and the other general lists
    kInfo,     // the officer information list: 関連 and 戦法
    kRelation, // the achievements and records views
    kCommand,  // the command dialogs: a first page they set, then the main pages
    kEditorA,
    kEditorB,
    kEditorC,
    kEditorD,
    kRegistrationA,
    kRegistrationB,
    kRegistrationC,
};
const ListColumnPage* GetPersonPages(PersonPageSet set);
// The main pages (the general officer lists).
const ListColumnPage* GetPersonInfoPages();

// The 30 single 関連 pages a command dialog chooses from for its first tab; null outside 0-29.
constexpr int kPersonSparePageCount = 30;
const ListColumnPage* GetPersonSparePage(int index);
// Copies the page (null: the name-only placeholder) over the command pages' first page and
// returns those pages.
const ListColumnPage* SetPersonCommandPage(const ListColumnPage* page);
