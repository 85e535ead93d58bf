/*
 * Runs the achievements viewer: RunAchievementsMenu loads scenario 0 before either list reads its
 * data, then shows the menu again after each list until the dialog returns 0. Each list function
 * fills an array of PickItem, sets up a PickState and hands both to RunSelectionFlow between
 * PushDialogId and RemoveDialogId. The officer list also keeps an edit table open around its work,
 * for the user's faces.
 */
#include "frontend/editor/achievements_lists.h"

#include <vector>

#include "frontend/editor/officer_editor_files.h"
#include "frontend/editor/person_edit_manager.h"
#include "frontend/startup/achievement_menu_dialog.h"
#include "frontend/startup/startup_base_dialog.h"
#include "game/game.h"
#include "info/hisaku_columns.h"
#include "info/list_column.h"
#include "info/person_columns.h"
#include "info/pick_state.h"
#include "info/selection_flow.h"
#include "ovgl/memory_allocator.h"
#include "ui/view/view_objects.h"
#include "world/game_data.h"
#include "world/hisaku_ids.h"
#include "world/person.h"
#include "world/reference_tables.h"

namespace {

constexpr int kMenuDialogId = 91, kOfficersDialogId = 92, kHisakuDialogId = 93;
constexpr int kOfficerListStyle = 3; // a double click opens the details
constexpr int kHisakuListStyle = 4;
constexpr int kFrameKind = 1;
constexpr uint32_t kMenuPriority = 0x50000;
constexpr int kResultShowMenuAgain = 8;

} // namespace

bool IsAchievementListPerson(int personId)
{
    // 899 passes and 900 doesn't; the second range includes both its ends.
    return (personId >= 0 && personId < 900) ||
           (personId >= kFirstAlwaysKnownPerson && personId <= kLastAlwaysKnownPerson);
}

void ShowOfficerAchievements(ovgl::IMemoryAllocator* allocator, uint32_t windowFlags)
{
    // The order matters: ApplyFaceEdits relies on the table made and read in the two calls before
    // it, and it must run before the list shows the faces. The table is released only after the
    // flow has returned.
    CreateEditTable(allocator);
    ReadEditData();
    ApplyFaceEdits(); // the officers show the faces the user gave them
    PickState state;
    ResetPickState(state);
    state.overOwner = 1;
    state.mask = 1; // unknown officers are masked; details open the dictionary
    std::vector<PickItem> items;
    for (int id = 0; id < kPersonCount; ++id) {
        CPerson* person = IsAchievementListPerson(id) ? GetPerson(id) : nullptr;
        if (person != nullptr && person->IsValid()) {
            items.push_back(PickItem{person, 1, 0});
        }
    }
    PushDialogId(kOfficersDialogId);
    RunSelectionFlow(nullptr, state, kPickModeList, kPickTypeOfficers, items.data(), uint32_t(items.size()), 0, 1,
                     kOfficerListStyle, GetPersonPages(PersonPageSet::kRelation), windowFlags, kFrameKind, allocator,
                     allocator, -1, 0, nullptr, 0);
    RemoveDialogId(kOfficersDialogId);
    ReleaseEditTable(allocator);
}

void ShowSecretStrategyAchievements(ovgl::IMemoryAllocator* allocator, uint32_t windowFlags)
{
    PickState state;
    ResetPickState(state);
    state.overOwner = 1;
    state.mask = 1;
    state.bestAchievements = 1;
    PickItem items[kHisakuCount];
    CHisakuElement* table = GetHisakuTable();
    for (int i = 0; i < kHisakuCount; ++i) {
        items[i] = PickItem{table != nullptr ? table->GetHisaku(i) : nullptr, 1, 0};
    }
    // The rows are sorted in place before the flow gets them, so the list starts out in the order
    // of column 0.
    SortListRows(items, kHisakuCount, GetHisakuListColumn(0), 1);
    PushDialogId(kHisakuDialogId);
    RunSelectionFlow(nullptr, state, kPickModeList, kPickTypeHisaku, items, kHisakuCount, 0, 1, kHisakuListStyle,
                     GetHisakuRecordPages(), windowFlags, kFrameKind, allocator, allocator, -1, 0, nullptr, 0);
    RemoveDialogId(kHisakuDialogId);
}

int RunAchievementsMenu()
{
    LoadScenarioIntoWorld(0);
    ovgl::IMemoryAllocator* allocator = ovgl::GetGeneralArenaOrRoot();
    CAchievementMenuDlg dialog;
    DialogSetup setup;
    setup.allocator = allocator;
    setup.priority = kMenuPriority;
    setup.width = ScreenWidth();
    setup.height = ScreenHeight();
    setup.idBase = 4096;
    setup.dialogId = kMenuDialogId;
    dialog.Setup(setup);
    // A return of 0 leaves the viewer; a choice other than 0 or 1 just shows the menu again. The
    // lists get 0x50000 + 4096 = 0x51000, one step of 4096 above the menu's own priority.
    while (dialog.DoModalOver(nullptr) != 0) {
        if (dialog.m_choice == 0) {
            ShowOfficerAchievements(allocator, setup.priority + 4096);
        } else if (dialog.m_choice == 1) {
            ShowSecretStrategyAchievements(allocator, setup.priority + 4096);
        }
    }
    return kResultShowMenuAgain;
}
