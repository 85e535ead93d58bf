/*
 * Runs a selection as a stack of levels, each with its own candidates, cursor, type and tab, and
 * switches between list, map, force map and details presentations. Each pass of RunSelectionFlow
 * prepares the level from the previous result code, shows one presentation, and lets the code it
 * reported pick the next mode, the next level or the end. RunDetailsPick covers the details step
 * and asks GetDetailsStepResult what an action leads to; FillSubList supplies the candidates of a
 * deeper level. The presentations work on copies, so the caller's items change only when CopyBack
 * runs on a confirmation.
 */
#include "info/selection_flow.h"

#include <new>

#include "info/details_base.h"
#include "info/pick_list.h"
#include "info/selection_presenter.h"
#include "info/selection_screens.h"
#include "ovgl/memory_allocator.h"
#include "ovgl/system.h"
#include "platform/err_log_file.h"
#include "ui/view/dialog.h"
#include "world/game_data.h"
#include "world/person.h"

namespace {

// An empty request and a failed allocation both give null; RunSelectionFlow asks only for a
// positive count, so there null means no memory. The block is raw memory, hence the placement new,
// and goes back through the same allocator's Free.
PickItem* NewItems(ovgl::IMemoryAllocator* allocator, uint32_t count)
{
    if (allocator == nullptr || count == 0) {
        return nullptr;
    }
    void* block = allocator->AllocAligned(sizeof(PickItem) * count, alignof(PickItem), &ovgl::kProgramRecord);
    if (block == nullptr) {
        return nullptr;
    }
    PickItem* items = static_cast<PickItem*>(block);
    for (uint32_t i = 0; i < count; ++i) {
        new (&items[i]) PickItem();
    }
    return items;
}

bool InRange(int32_t index, uint32_t count)
{
    return index >= 0 && uint32_t(index) < count;
}

// With the mask on, an officer's details are his dictionary page: officers the player has not met
// stay masked there too.
DetailsOutcome ShowOfficerDictionary(PickState& state, int32_t cursor, CView* owner, uint32_t count, PickItem* items)
{
    DetailsOutcome outcome;
    if (items == nullptr || items[cursor].object == nullptr) {
        LogLine("selection: no officer for the dictionary\n");
        return outcome;
    }
    const CPerson* person = static_cast<const CPerson*>(items[cursor].object);
    const int baseDataMode = GetGameData() != nullptr && GetGameData()->GetScenarioNumber() == 0 ? 1 : 0;
    const int32_t row = GetSelectionScreens().RunPersonDictionary(state.itemAllocator, items, int(count),
                                                                  person->GetId(), owner, baseDataMode);
    // Counts as opened even if the dictionary answers -1; the row then falls back to the cursor,
    // so the run returns to the officer it came from.
    outcome.opened = 1;
    outcome.row = InRange(row, count) ? row : cursor;
    return outcome;
}

// The details presentation: the window of the kind on the level's cursor, then the next step it
// leads to. A cursor past the list ends the run, as nothing is reported.
int32_t RunDetailsPick(PickState& state, int32_t cursor, int32_t typeCode, CView* owner, int32_t detailsOption,
                       uint32_t count, PickItem* items)
{
    if (!InRange(cursor, count)) {
        return -1;
    }
    const int dictionary = state.mask != 0 && typeCode == kPickTypeOfficers ? 1 : 0;
    DetailsOutcome outcome;
    if (dictionary != 0) {
        outcome = ShowOfficerDictionary(state, cursor, owner, count, items);
    } else {
        outcome = OpenDetailsForPick(state, cursor, typeCode, owner, detailsOption, count, items);
    }
    int32_t next = -1;
    const int32_t result = GetDetailsStepResult(typeCode, detailsOption, outcome, dictionary, &next);
    if (result == kPickResultSubList) {
        state.nextTypeCode = next;
    }
    if (result != kPickResultNone) {
        SetPickResult(result);
    }
    // Results give -1 even after their window was open, so with the mask off the loop clears no
    // row's selection mark.
    return outcome.opened != 0 && typeCode != kPickTypeResults ? outcome.row : -1;
}

// Confirmation: the caller's flags from the shown level, over no more than the caller's count.
int32_t CopyBack(const PickState& state, PickItem* callerItems, uint32_t callerCount, const PickItem* shown,
                 uint32_t shownCount, int32_t returned)
{
    const uint32_t n = shownCount < callerCount ? shownCount : callerCount;
    if (shown == nullptr || callerItems == nullptr) {
        return returned;
    }
    // By position the caller's objects are replaced too, so his array takes the shown order;
    // otherwise his order stays and each entry looks up its object among all shown rows, the first
    // match winning. With caller A, B and shown B (selected), A, the first way leaves B selected
    // at index 0, the second at index 1.
    if (state.positionalCopyBack != 0) {
        for (uint32_t i = 0; i < n; ++i) {
            callerItems[i] = PickItem{shown[i].object, shown[i].enabled != 0 ? 1 : 0, shown[i].selected != 0 ? 1 : 0};
        }
    } else {
        for (uint32_t i = 0; i < n; ++i) {
            for (uint32_t j = 0; j < shownCount; ++j) {
                if (shown[j].object == callerItems[i].object) {
                    callerItems[i].enabled = shown[j].enabled != 0 ? 1 : 0;
                    callerItems[i].selected = shown[j].selected != 0 ? 1 : 0;
                    break;
                }
            }
        }
    }
    // Searches from the end, so rows 2 and 5 selected give 5. The test before the decrement keeps
    // the unsigned counter valid at n = 0; with no row selected the presentation's own index is
    // returned.
    for (uint32_t i = n; i-- > 0;) {
        if (callerItems[i].selected != 0) {
            return int32_t(i);
        }
    }
    return returned;
}

} // namespace

int32_t GetDetailsStepResult(int32_t typeCode, int32_t detailsOption, const DetailsOutcome& outcome, int dictionary,
                             int32_t* nextType)
{
    // The sub-list each action of a kind's details asks for; -1 where the kind has no such action.
    struct Actions {
        int32_t kind;
        // Indexed by the action itself; kDetailsNoAction is both the table's length and the mark
        // for no action, so it must stay above each real action.
        int32_t next[kDetailsNoAction];
    };
    static constexpr Actions kActions[] = {
        {kPickTypeForces, {kPickTypeCorps, kPickTypeCities, kPickTypeOfficers, kPickTypeRanks, kPickTypeItems}},
        {kPickTypeCorps, {-1, kPickTypeCities, kPickTypeOfficers, -1, -1}},
        {kPickTypeCities, {-1, -1, kPickTypeOfficers, -1, -1}},
        {kPickTypeOfficers, {-1, -1, -1, -1, kPickTypeItems}},
    };
    if (nextType != nullptr) {
        *nextType = -1;
    }
    if (outcome.opened == 0) {
        return typeCode == kPickTypeItems ? kPickResultBackFromDetails : kPickResultNone;
    }
    const int32_t leaveOr = outcome.leave != 0 ? kPickResultCancel : kPickResultBackFromDetails;
    switch (typeCode) {
    case kPickTypeItems:
        return leaveOr;
    case kPickTypeCardOfficers:
    case kPickTypeResults:
        return kPickResultBackFromDetails;
    case kPickTypeForces:
        if (detailsOption == 1) {
            return kPickResultCancel; // the plain force view takes no action: closing it ends the run
        }
        break;
    case kPickTypeOfficers:
        if (dictionary != 0) {
            return kPickResultBackFromDetails;
        }
        break;
    case kPickTypeCorps:
    case kPickTypeCities:
        break;
    default:
        return kPickResultNone;
    }
    // Only kinds with a row in kActions get here; the others have returned in the switch.
    if (outcome.action == kDetailsNoAction) {
        return leaveOr;
    }
    for (const Actions& entry : kActions) {
        if (entry.kind != typeCode) {
            continue;
        }
        // For a corps, action 1 writes kPickTypeCities to nextType and the sub-list code is
        // returned; a null nextType changes only the output, not the code.
        if (outcome.action >= 0 && outcome.action < kDetailsNoAction && nextType != nullptr) {
            *nextType = entry.next[outcome.action];
        }
        // A force's details know only their five actions; the others open a sub-list on any.
        return typeCode == kPickTypeForces && (outcome.action < 0 || outcome.action >= kDetailsNoAction)
                   ? kPickResultNone
                   : kPickResultSubList;
    }
    return kPickResultNone;
}

int32_t RunSelectionFlow(CView* owner, PickState& state, int32_t startMode, int32_t typeCode, PickItem* items,
                         uint32_t count, int32_t minimum, int32_t maximum, int32_t listStyle, const void* columnViews,
                         uint32_t windowFlags, int32_t frameKind, ovgl::IMemoryAllocator* itemAllocator,
                         ovgl::IMemoryAllocator* workAllocator, int32_t initialCursor, int32_t detailsOption,
                         int32_t* outExtraConfirm, int32_t tabIndex)
{
    // Level 1 holds the copy of the caller's candidates and deeper levels hold sub-lists; index 0
    // stays unused. A non-null entry is a block this run must free.
    PickItem* levelItems[kPickLevelCount] = {};
    uint32_t levelCounts[kPickLevelCount] = {};
    for (int32_t& flag : state.shownAsList) {
        flag = 0;
    }
    // Presets survive only if presetFlag was raised before the call; the flag is lowered below, so
    // it counts for one run.
    if (state.presetFlag == 0) {
        for (int32_t& index : state.presetIndexes) {
            index = 0;
        }
    }
    if (itemAllocator == nullptr) {
        itemAllocator = ovgl::GetRootAllocator();
    }
    if (workAllocator == nullptr) {
        workAllocator = ovgl::GetRootAllocator();
    }
    state.itemAllocator = itemAllocator;
    state.nextTypeCode = -1;
    state.resultCode = kPickResultNone;
    state.depth = 0;
    state.presetFlag = 0;
    for (int d = 0; d < kPickLevelCount; ++d) {
        state.cursors[d] = state.detailsOptions[d] = state.tabIndexes[d] = 0;
        state.typeCodes[d] = -1;
        state.parentObjects[d] = nullptr;
    }
    SelectionContext& context = GetSelectionContext();
    // A run may start while another is active; the earlier state is put back on the way out, which
    // is why a failure leaves the loop with break rather than return.
    PickState* previous = context.active;
    context.active = &state;

    state.depth = 1;
    state.typeCodes[1] = typeCode;
    int32_t mode = startMode;
    levelCounts[1] = count;
    // Negative values for cursor, details option and tab mean the caller gave none and leave the 0
    // set above.
    if (initialCursor >= 0) {
        state.cursors[1] = initialCursor;
    }
    if (detailsOption >= 0) {
        state.detailsOptions[1] = detailsOption;
    }
    if (tabIndex >= 0) {
        state.tabIndexes[1] = tabIndex;
    }
    state.detailsArgument = 0;
    // The windows of a run stack on the shared dialog view; it is handed back as the run found it.
    CQorvuDialogView& sharedView = GetGlobalDialogView();
    const uint32_t savedPriority = sharedView.m_priority;
    const uint32_t savedFlags = sharedView.m_flags;
    uint32_t currentCount = count;
    int32_t currentType = typeCode;
    const void* currentColumns = columnViews;
    int32_t returned = -1;
    int32_t result = -1;
    int32_t lastCode = kPickResultNone;

    // A typical path: a force in the level 1 list opens its details, action 1 opens a level 2 list
    // of its cities, back returns to the same force's details, and closing those returns to the
    // level 1 list. lastCode carries the reason from one pass to the preparation of the next.
    for (;;) {
        const int d = state.depth;
        // The previous pass stored the parent object in this level and the child's type in the
        // next, so both are read before depth moves. An empty sub-list is still a level: it has a
        // null array and count 0.
        if (lastCode == kPickResultSubList && d + 1 < kPickLevelCount) {
            PickItem* sub = nullptr;
            const uint32_t n = FillSubList(state, state.parentObjects[d], currentType, state.typeCodes[d + 1], &sub);
            state.depth = d + 1;
            levelItems[d + 1] = sub;
            levelCounts[d + 1] = n;
            currentCount = n;
            currentType = state.typeCodes[d + 1];
            if (const void* pages = GetDefaultListColumns(currentType)) {
                currentColumns = pages;
            }
        } else if (lastCode == kPickResultBack) {
            // The columns are not restored here, since the parent's details window comes next;
            // that happens on the way back from the details.
            currentType = state.typeCodes[d];
            currentCount = levelCounts[d];
        } else if (lastCode == kPickResultBackFromDetails) {
            // Level 1 returns to the columns the caller passed; deeper levels use the defaults of
            // their type, and a type without defaults keeps the current ones.
            if (d == 1) {
                currentColumns = columnViews;
            } else if (const void* pages = GetDefaultListColumns(currentType)) {
                currentColumns = pages;
            }
        } else if (lastCode != kPickResultShowDetails && levelItems[d] == nullptr && currentCount > 0) {
            // The first pass lands here and copies the caller's candidates, so marks set while
            // browsing do not reach his array unless the run confirms.
            levelItems[d] = NewItems(itemAllocator, currentCount);
            if (levelItems[d] == nullptr) {
                LogLine("selection: no memory for the candidates\n");
                break;
            }
            for (uint32_t i = 0; d == 1 && i < currentCount; ++i) {
                levelItems[d][i] = items[i];
            }
        }
        const int level = state.depth;
        PickItem* shown = levelItems[level];
        // Reset before each presentation, so one that reports nothing falls into the default case
        // below and ends the run.
        state.resultCode = kPickResultNone;
        state.shownMode = mode;
        if (state.typeDialogIds != 0) {
            PushTypeDialogId(1, currentType);
        }
        switch (mode) {
        case kPickModeList:
        case kPickModeListToForceMap: {
            // The tab passes both ways through lastTab: the level's tab goes in, and what the list
            // leaves there is kept for the next time this level is shown.
            context.lastTab = state.tabIndexes[level];
            // A list shown over its owner hides it, so the owner's plates do not show behind the list's.
            const bool hideOwner = state.overOwner != 0 && owner != nullptr && owner->IsVisible();
            if (hideOwner) {
                owner->SetVisible(0);
            }
            returned = RunListPick(state, currentType, shown, currentCount, minimum, maximum, listStyle, frameKind,
                                   state.tabIndexes[level], windowFlags, currentColumns, owner);
            if (hideOwner) {
                owner->SetVisible(1);
            }
            state.shownAsList[level] = 1;
            state.tabIndexes[level] = context.lastTab;
            if (state.resultCode == kPickResultShowMap && (startMode == 2 || startMode == 3)) {
                state.resultCode = kPickResultShowForceMap;
            }
            break;
        }
        case kPickModeMap:
            returned = GetSelectionPresenter().ShowOnMap(currentType, shown, currentCount, minimum, maximum, listStyle,
                                                         windowFlags, workAllocator);
            state.shownAsList[level] = 0;
            break;
        case kPickModeForceMap:
            returned = GetSelectionScreens().PickForceOnMap(itemAllocator, shown, currentCount);
            state.shownAsList[level] = 0;
            break;
        case kPickModeDetails:
            returned = RunDetailsPick(state, state.cursors[level], currentType, owner, state.detailsOptions[level],
                                      currentCount, shown);
            break;
        default:
            returned = -1;
            break;
        }
        if (state.typeDialogIds != 0) {
            PushTypeDialogId(0, currentType);
        }
        lastCode = state.resultCode;
        bool done = false;
        switch (lastCode) {
        case kPickResultConfirm:
        case kPickResultExtraConfirm:
            // A confirmation reported deeper than level 1 still copies only into the caller's count.
            result = CopyBack(state, items, count, shown, currentCount, returned);
            if (lastCode == kPickResultExtraConfirm && outExtraConfirm != nullptr) {
                *outExtraConfirm = 1;
            }
            done = true;
            break;
        case kPickResultSubList:
            if (level + 1 >= kPickLevelCount) {
                done = true;
                break;
            }
            // Without a valid row the first one becomes the parent; an empty level gives a null
            // parent, for which FillSubList returns nothing.
            if (!InRange(returned, currentCount)) {
                returned = 0;
            }
            state.cursors[level] = returned;
            state.typeCodes[level + 1] = state.nextTypeCode;
            state.parentObjects[level] =
                shown != nullptr && InRange(returned, currentCount) ? shown[returned].object : nullptr;
            state.nextTypeCode = -1;
            mode = kPickModeList;
            break;
        case kPickResultBack:
            if (level <= 1) {
                done = true;
                break;
            }
            if (levelItems[level] != nullptr) {
                // Nulled after the free so that the cleanup after the loop does not free it again.
                // The cursor of the level above still holds the parent's row, so the details
                // reopen on it.
                itemAllocator->Free(levelItems[level]);
                levelItems[level] = nullptr;
            }
            levelCounts[level] = 0;
            state.depth = level - 1;
            mode = kPickModeDetails;
            break;
        case kPickResultShowList:
            mode = kPickModeList;
            break;
        case kPickResultShowMap:
            mode = startMode == 2 ? kPickModeForceMap : kPickModeMap;
            break;
        case kPickResultShowForceMap:
            mode = kPickModeForceMap;
            break;
        case kPickResultShowDetails:
        case kPickResultBackFromDetails:
            // With the mask on, each row's mark is cleared on return from the details; otherwise
            // only that of the row the details ended on.
            if (state.mask != 0 && lastCode == kPickResultBackFromDetails) {
                for (uint32_t i = 0; shown != nullptr && i < currentCount; ++i) {
                    shown[i].selected = 0;
                }
            } else if (shown != nullptr && InRange(returned, currentCount)) {
                shown[returned].selected = 0;
            }
            if (lastCode == kPickResultShowDetails) {
                state.cursors[level] = returned;
                mode = kPickModeDetails;
            } else {
                mode = state.shownAsList[level] != 0 ? kPickModeList : kPickModeMap;
            }
            break;
        default:
            done = true; // cancel, nothing reported, or a code the run does not know
            break;
        }
        if (done) {
            break;
        }
    }
    for (int d = 1; d < kPickLevelCount; ++d) {
        if (levelItems[d] != nullptr) {
            itemAllocator->Free(levelItems[d]);
        }
    }
    sharedView.m_priority = savedPriority;
    sharedView.m_flags = savedFlags;
    state.resultCode = kPickResultNone;
    context.active = previous;
    return result;
}
