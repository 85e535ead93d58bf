/*
 * Brings new officers into a scenario: choosing who takes part, placing them in cities and
 * founding forces under them. RunNewOfficerRegistration loops over a menu dialog and hands each
 * choice to a step, which gathers candidates through a predicate, runs a picker and writes the
 * outcome straight into the shared world tables. An officer's stage is read back from his status,
 * location and district fields, so these have to agree with one another, and RebuildWorldLists
 * follows a batch of changes to them. PlaceNewOfficers and RunNewForceManagement take a
 * CNBManageBackup before their first change, so that a cancel can put the tables back.
 */
#include "frontend/editor/new_officer_registration.h"

#include <algorithm>
#include <span>
#include <vector>

#include "frontend/editor/editor_list_pages.h"
#include "frontend/editor/officer_editor.h"
#include "frontend/editor/officer_editor_files.h"
#include "frontend/startup/new_officer_manage_dialogs.h"
#include "game/game.h"
#include "info/list_source.h"
#include "info/list_window.h"
#include "info/pick_state.h"
#include "info/selection_flow.h"
#include "ui/message/message_request.h"
#include "ui/widget/message_window.h"
#include "world/city.h"
#include "world/district.h"
#include "world/force.h"
#include "world/game_data.h"
#include "world/person.h"
#include "world/rules/force_end.h"
#include "world/world_links.h"

namespace {

// Pass -1 as force when the message names no force; AskRegistrationQuestion then fills in no
// argument.
int Ask(int messageId, int force)
{
    return AskRegistrationQuestion(messageId, force);
}

void Tell(int messageId)
{
    MessageRequest request;
    MakeMessageRequest(messageId, &request);
    ShowMessage(GetMessageText(&request), nullptr, 1, 0);
}

bool IsAllOfficersScenario()
{
    return GetGameData()->IsAllOfficersScenario();
}

bool HasLocation(const CPerson* p)
{
    return p->GetLocation() != -1;
}

// The test is called with valid, non-null persons, so predicates passed here need no null check of
// their own. The scan covers the whole person table, not just the new officers' ids.
template <class Test> int CountPersons(Test test)
{
    int n = 0;
    for (int id = 0; id < kPersonCount; ++id) {
        const CPerson* p = GetPerson(id);
        if (p != nullptr && p->IsValid() && test(p)) {
            ++n;
        }
    }
    return n;
}

// Builds picker rows in id order with the same filter as CountPersons, so a count and a list made
// with one predicate agree. The rows point at the live table entries and own nothing.
template <class Test> std::vector<PickItem> ItemsOf(Test test)
{
    std::vector<PickItem> items;
    for (int id = 0; id < kPersonCount; ++id) {
        CPerson* p = GetPerson(id);
        if (p != nullptr && p->IsValid() && test(p)) {
            PickItem item;
            item.object = p;
            items.push_back(item);
        }
    }
    return items;
}

// Difference of calendar years, without regard to the month: born 186, he is 14 throughout the
// year 200.
int Age(const CPerson* p)
{
    return GetGameData()->GetYear() - p->GetBirthYear();
}

// Runs one selection and returns a negative number when the player backs out. For a single pick
// the callers use the result as an index into items; for a multiple pick they ignore its value and
// read the selected flags left in items. The optional confirmCheck can refuse the confirm button.
int32_t RunPersonPicker(CView* owner, std::vector<PickItem>& items, int32_t maximum, int32_t listStyle,
                        int32_t dialogId, int32_t typeCode, int32_t startMode,
                        int (*confirmCheck)(void* listWindow) = nullptr)
{
    PickState state;
    ResetPickState(state);
    state.overOwner = 1;
    state.summaryCallbacks[0] = confirmCheck;
    state.mapPickAllowed = startMode == kPickModeMap ? 1 : 0;
    // The dialog id is held just for the length of the flow. Push and remove must stay paired, so
    // don't add a return between them.
    PushDialogId(dialogId);
    const int32_t result = RunSelectionFlow(
        owner, state, startMode, typeCode, items.data(), uint32_t(items.size()), 0, maximum, listStyle,
        GetEditorListPages(typeCode == kPickTypeOfficers ? EditorList::kRegistration : EditorList::kCities), 0x58000, 2,
        nullptr, nullptr, -1, 0, nullptr, 0);
    RemoveDialogId(dialogId);
    return result;
}

std::vector<CPerson*> Selected(const std::vector<PickItem>& items)
{
    std::vector<CPerson*> out;
    for (const PickItem& item : items) {
        if (item.selected != 0) {
            out.push_back(static_cast<CPerson*>(item.object));
        }
    }
    return out;
}

} // namespace

int AskRegistrationQuestion(int messageId, int force)
{
    MessageRequest request;
    MakeMessageRequest(messageId, &request);
    if (force >= 0) {
        SetMessageObjectArg(GetForce(force), 0, &request);
    }
    return AskYesNo(GetMessageText(&request));
}

// The base test that the other new officer predicates build on. Scenario number 0 has no
// registrable officers. Otherwise the id must lie in the new officers' range and the officer must
// outlive the scenario's start year: with a start in 190, a death year of 190 fails and 191
// passes. The all-officers scenario waives the death year.
bool IsRegistrableNewOfficer(const CPerson* p)
{
    if (p == nullptr || GetGame()->GetScenarioNumber() == 0) {
        return false;
    }
    const int id = p->GetId();
    if (id < kFirstNewOfficer || id >= kOfficerCount) {
        return false;
    }
    return IsAllOfficersScenario() || p->GetDeathYearField() > GetGameData()->GetStartYear();
}

bool IsUnplacedRegistrable(const CPerson* p)
{
    return IsRegistrableNewOfficer(p) && !HasLocation(p);
}

// Taking part is any status but out of play, so this also covers officers who are too young to
// have appeared yet.
bool IsRegisteredNewOfficer(const CPerson* p)
{
    return IsRegistrableNewOfficer(p) && p->GetStatus() != kRegOutOfPlay;
}

// Officers who already stand in a city pass too, which lets the placement list move them. Rulers
// are left out, because their city is set by FoundNewForce.
bool IsPlaceableNewOfficer(const CPerson* p)
{
    return IsRegisteredNewOfficer(p) && !p->IsRuler();
}

// Leaving rulers out keeps UnplaceNewOfficers from taking a force's ruler away; that is the work
// of DisbandNewForce.
bool IsPlacedNewOfficer(const CPerson* p)
{
    return IsRegistrableNewOfficer(p) && !p->IsRuler() && HasLocation(p);
}

// The status test shuts out officers under age, who carry kRegNotYetAppeared, so they can't be
// offered as rulers.
bool IsFreeUnplacedNewOfficer(const CPerson* p)
{
    return IsRegistrableNewOfficer(p) && p->GetStatus() == kRegUnplaced && !HasLocation(p);
}

// The all-officers scenario treats everyone as grown up, whatever the birth year.
bool IsNewOfficerOfAge(const CPerson* p)
{
    return p != nullptr && (Age(p) >= 14 || IsAllOfficersScenario());
}

int CountRegistrableNewOfficers()
{
    return CountPersons(IsRegistrableNewOfficer);
}
int CountUnplacedRegistrable()
{
    return CountPersons(IsUnplacedRegistrable);
}
int CountRegisteredNewOfficers()
{
    return CountPersons(IsRegisteredNewOfficer);
}
int CountPlaceableNewOfficers()
{
    return CountPersons(IsPlaceableNewOfficer);
}
int CountPlacedNewOfficers()
{
    return CountPersons(IsPlacedNewOfficer);
}
int CountFreeUnplacedNewOfficers()
{
    return CountPersons(IsFreeUnplacedNewOfficer);
}

// Splits the registered officers at 14 by real age. Unlike IsNewOfficerOfAge it makes no exception
// for the all-officers scenario, so there a ten-year-old still counts as a child here. With
// placedOnly set, officers without a city are skipped.
int CountRegisteredByAge(int adult, int placedOnly)
{
    return CountPersons([&](const CPerson* p) {
        if (!IsRegisteredNewOfficer(p) || (placedOnly != 0 && !HasLocation(p))) {
            return false;
        }
        // Comparing the two truth values lets one line serve both groups: age 12 gives false,
        // which matches adult == 0.
        return (Age(p) >= 14) == (adult != 0);
    });
}

int AnyNewOfficerRegistered()
{
    return CountRegisteredNewOfficers() != 0 ? 1 : 0;
}

// Returns to the state before any registration. The new forces are disbanded first, because that
// step sets their officers to kRegUnplaced; the loop after it then takes the new officers out of
// play. In the reverse order, those officers would end up registered again.
void ResetRegistration()
{
    for (int n = 0; n < kNewForceSlots; ++n) {
        CForce* force = GetNewForceOfSlot(n);
        if (force != nullptr && force->IsValid()) {
            DisbandNewForce(force);
        }
    }
    for (int id = kFirstNewOfficer; id < kOfficerCount; ++id) {
        CPerson* p = GetPerson(id);
        if (p->IsValid()) {
            p->SetStatusField(kRegOutOfPlay);
            p->SetLocation(-1);
            p->SetDistrictIndex(-1);
        }
    }
    RebuildWorldLists();
}

void RebuildWorldLists()
{
    RebuildWorldLinks();
}

// Writes the ticks of the list into the officers' statuses. A ticked officer restarts as unplaced,
// or as not yet appeared when under age, so the rows should hold officers without a city, as
// ChooseTakingPart's do.
void ApplyTakingPart(const PickItem* items, int count)
{
    for (int i = 0; i < count; ++i) {
        CPerson* p = static_cast<CPerson*>(items[i].object);
        if (p == nullptr) {
            continue;
        }
        if (items[i].selected != 0) {
            p->SetStatusField(IsNewOfficerOfAge(p) ? kRegUnplaced : kRegNotYetAppeared);
        } else {
            p->SetStatusField(kRegOutOfPlay);
            p->SetLocation(-1);
        }
    }
}

// Puts a group into one city and returns 0 if nothing was changed: no such city, an empty group,
// or a refusal for a city without a force. The persons must not be null, as they are written to
// without a check.
int PlaceOfficersInCity(CPerson* const* persons, int count, int city)
{
    CCity* c = GetCity(city);
    if (c == nullptr || count <= 0) {
        return 0;
    }
    bool anyAdult = false;
    for (int i = 0; i < count; ++i) {
        anyAdult = anyAdult || IsNewOfficerOfAge(persons[i]);
    }
    // A group made up of children raises no question of service. They just get the city and keep
    // their kRegNotYetAppeared status.
    if (!anyAdult) {
        for (int i = 0; i < count; ++i) {
            persons[i]->SetLocation(city);
        }
        RebuildWorldLists();
        return 1;
    }
    const int force = c->GetForceIndex();
    // In a city without a force the grown-ups become free officers, and a "no" here calls the
    // placement off.
    if (force < 0) {
        if (Ask(IsAllOfficersScenario() ? 5185 : 5184, -1) == 0) {
            return 0;
        }
        for (int i = 0; i < count; ++i) {
            // In a mixed group the children go along to the city, but their status stays as it
            // was.
            if (IsNewOfficerOfAge(persons[i])) {
                persons[i]->SetStatusField(kRegFree);
            }
            persons[i]->SetLocation(city);
            persons[i]->SetDistrictIndex(-1);
        }
    } else {
        // Here a "no" does not cancel: the officers still go to the city, as free officers without
        // a district, and the function returns 1. Only grown-ups can enter the force's service.
        const bool serve = Ask(IsAllOfficersScenario() ? 5183 : 5182, force) != 0;
        for (int i = 0; i < count; ++i) {
            CPerson* p = persons[i];
            p->SetLocation(city);
            if (IsNewOfficerOfAge(p) && serve) {
                p->SetStatusField(kRegServing);
                p->SetDistrictIndex(c->GetDistrictIndex());
            } else {
                if (IsNewOfficerOfAge(p)) {
                    p->SetStatusField(kRegFree);
                }
                p->SetDistrictIndex(-1);
            }
        }
    }
    RebuildWorldLists();
    return 1;
}

// Exact counterpart of a placement: the status goes back to what ApplyTakingPart gives a ticked
// officer, so he stays registered and can be placed again.
void UnplaceOfficers(CPerson* const* persons, int count)
{
    for (int i = 0; i < count; ++i) {
        persons[i]->SetStatusField(IsNewOfficerOfAge(persons[i]) ? kRegUnplaced : kRegNotYetAppeared);
        persons[i]->SetLocation(-1);
        persons[i]->SetDistrictIndex(-1);
    }
    RebuildWorldLists();
}

// Confirm check of the taking-part list: returns 1 as soon as one row differs from its officer's
// status. Otherwise it gives the disabled confirm button its explanation and returns 0.
int CheckTakingPartChanged(void* listWindow)
{
    auto* list = static_cast<CListBox*>(listWindow);
    if (list == nullptr || list->m_drawer == nullptr) {
        return 0;
    }
    // The bound is just an upper limit; the first row without an item ends the scan.
    for (int row = 0; row < kOfficerCount; ++row) {
        const PickItem* item = list->m_drawer->GetRowItem(row);
        if (item == nullptr) {
            break;
        }
        const auto* p = static_cast<const CPerson*>(item->object);
        // The two sides are equal exactly when the row was changed. Ticked and out of play gives
        // true == true, unticked and in play gives false == false; an untouched row gives unequal
        // values.
        if (p != nullptr && (item->selected != 0) == (p->GetStatus() == kRegOutOfPlay)) {
            return 1;
        }
    }
    if (list->m_decide != nullptr) {
        list->m_decide->SetDisabledNarration(EditorMessageText(5008));
    }
    return 0;
}

// Lists officers without a city, those out of play included, so one list both adds and removes.
// Placed officers must be unplaced before they can be dropped here. Returns 1 when the choice was
// applied.
int ChooseTakingPart(CView* owner)
{
    std::vector<PickItem> items = ItemsOf(IsUnplacedRegistrable);
    // The ticks start from the current statuses; CheckTakingPartChanged relies on this to tell a
    // changed row from an untouched one.
    for (PickItem& item : items) {
        item.selected = static_cast<CPerson*>(item.object)->GetStatus() != kRegOutOfPlay ? 1 : 0;
    }
    if (items.empty()) {
        return 0;
    }
    if (RunPersonPicker(owner, items, int32_t(items.size()), 1, 59, kPickTypeOfficers, kPickModeList,
                        &CheckTakingPartChanged) < 0) {
        return 0;
    }
    ApplyTakingPart(items.data(), int(items.size()));
    return 1;
}

namespace {

// Kept outside PlaceNewOfficers because CheckPlacementConfirm reads it too and is handed nothing
// but the list window.
int s_placeChanged = 0; // a placement was made since the placement list opened

int CountSelectedRows(const CListBox* list)
{
    return list != nullptr && list->m_drawer != nullptr ? list->m_drawer->GetSelectedCount() : 0;
}

// The placement list's confirm: only after a placement and with no line left selected.
int CheckPlacementConfirm(void* listWindow)
{
    auto* list = static_cast<CListBox*>(listWindow);
    const int selected = CountSelectedRows(list);
    if (s_placeChanged != 0 && selected == 0) {
        return 1;
    }
    if (list != nullptr && list->m_decide != nullptr) {
        // Two reasons can block the confirm: nothing has been placed yet, or rows are still
        // selected after an earlier placement. Each has its own message.
        list->m_decide->SetDisabledNarration(EditorMessageText(s_placeChanged == 0 ? 5008 : 5181));
    }
    return 0;
}

// Its "place" button: only with lines selected.
int CheckPlacementPlace(void* listWindow)
{
    auto* list = static_cast<CListBox*>(listWindow);
    if (CountSelectedRows(list) > 0) {
        return 1;
    }
    if (list != nullptr && list->m_extra != nullptr) {
        list->m_extra->SetDisabledNarration(EditorMessageText(5005));
    }
    return 0;
}

// Hides the owner while the question is open and shows it again afterwards, but only if it was
// visible to begin with, so a hidden owner stays hidden.
int AskWithOwnerHidden(CView* owner, int messageId)
{
    const bool shown = owner != nullptr && owner->IsVisible();
    if (shown) {
        owner->SetVisible(0);
    }
    const int yes = Ask(messageId, -1);
    if (shown) {
        owner->SetVisible(1);
    }
    return yes;
}

} // namespace

// Lets the player place groups one after another until he confirms or leaves. Returns 1 if
// placements were made and kept, 0 if there were none or they were undone.
int PlaceNewOfficers(CView* owner)
{
    s_placeChanged = 0;
    CNBManageBackup backup;
    backup.Allocate();
    backup.Take();
    for (;;) {
        // Built anew on each pass, so the list reflects the statuses and cities that the last
        // placement wrote.
        std::vector<PickItem> items = ItemsOf(IsPlaceableNewOfficer);
        if (items.empty()) {
            break;
        }
        PickState state;
        ResetPickState(state);
        state.overOwner = 1;
        state.extraConfirmKind = 1;
        state.summaryCallbacks[0] = &CheckPlacementConfirm;
        state.summaryCallbacks[2] = &CheckPlacementPlace;
        // Tells the two ways of closing the list apart: it is still 0 after a plain confirm and
        // nonzero when the "place" button ended the flow.
        int32_t place = 0;
        PushDialogId(64);
        const int32_t result =
            RunSelectionFlow(owner, state, kPickModeList, kPickTypeOfficers, items.data(), uint32_t(items.size()), 0,
                             int32_t(items.size()), 1, GetEditorListPages(EditorList::kRegistration), 0x58000, 2,
                             nullptr, nullptr, -1, 0, &place, 0);
        RemoveDialogId(64);
        if (result < 0) {
            // Leaving: nothing to undo, or undo every placement when the player says so.
            if (s_placeChanged == 0 || AskWithOwnerHidden(owner, 5010) != 0) {
                backup.Restore();
                backup.Release();
                RebuildWorldLists();
                return 0;
            }
            continue;
        }
        if (place == 0) {
            break; // confirmed with nothing selected: the placements stay
        }
        const std::vector<CPerson*> chosen = Selected(items);
        if (chosen.empty()) {
            continue;
        }
        std::vector<PickItem> cities;
        for (int i = 0; i < kCityCount; ++i) {
            if (GetCity(i)->IsValid()) {
                PickItem item;
                item.object = GetCity(i);
                cities.push_back(item);
            }
        }
        const int32_t picked =
            cities.empty() ? -1 : RunPersonPicker(owner, cities, 1, 0, 64, kPickTypeCities, kPickModeMap);
        // Backing out of the map returns to the officer list rather than ending the whole step.
        if (picked < 0 || picked >= int32_t(cities.size())) {
            continue;
        }
        const bool shown = owner != nullptr && owner->IsVisible();
        if (shown) {
            owner->SetVisible(0);
        }
        // A refused question makes this return 0, so the flag stays as it was and a placement that
        // did not happen can't unlock the confirm.
        if (PlaceOfficersInCity(chosen.data(), int(chosen.size()),
                                static_cast<CCity*>(cities[size_t(picked)].object)->GetIndex()) != 0) {
            s_placeChanged = 1;
        }
        if (shown) {
            owner->SetVisible(1);
        }
    }
    backup.Release();
    return s_placeChanged;
}

int UnplaceNewOfficers(CView* owner)
{
    std::vector<PickItem> items = ItemsOf(IsPlacedNewOfficer);
    // An empty list returns before the picker opens. RequireSelection is the picker's confirm
    // check here.
    if (items.empty() || RunPersonPicker(owner, items, int32_t(items.size()), 1, 65, kPickTypeOfficers, kPickModeList,
                                         &RequireSelection) < 0) {
        return 0;
    }
    const std::vector<CPerson*> chosen = Selected(items);
    UnplaceOfficers(chosen.data(), int(chosen.size()));
    return 1;
}

// Main loop of the registration step. Returns 0 when the player goes back, with all registrations
// cleared, and 1 when he goes on or there is no officer to register.
int RunNewOfficerRegistration(CView* owner, int fromLaterStep)
{
    // The officers' data is read on first entry only. Coming back from a later step skips it and
    // works on the tables as they stand.
    if (fromLaterStep == 0) {
        ReadMakeData();
    }
    if (CountRegistrableNewOfficers() == 0) {
        return 1;
    }
    for (;;) {
        const int action = RunNewBushouManageDialog(owner);
        if (action < 0) {
            // With nobody registered there is nothing to lose, so no question is asked. A "no"
            // goes on to the rebuild below and shows the menu again.
            if (AnyNewOfficerRegistered() == 0 || AskWithOwnerHidden(owner, 5153) != 0) {
                ResetRegistration();
                return 0;
            }
        } else if (action == 0) {
            ChooseTakingPart(owner);
        } else if (action == 1) {
            RunNewForceManagement(owner);
        } else if (action == 2) {
            PlaceNewOfficers(owner);
        } else if (action == 3) {
            UnplaceNewOfficers(owner);
        } else if (action == 4) {
            if (AskWithOwnerHidden(owner, 5187) != 0) {
                ResetRegistration();
            }
        } else if (action != 1) {
            RebuildWorldLists();
            return 1;
        }
        RebuildWorldLists();
    }
}

// ---- New forces ------------------------------------------------------------------------------------

namespace {

constexpr int kFirstNewForceId = 36;
constexpr int kNewForceTroops = 10'000;
constexpr int kStoreCap = 60'000;
constexpr int kColourCount = 60;

// Turns a force index into a force that is in play, or null. Cities that belong to no valid force
// are thereby treated as free throughout the functions below.
CForce* ValidForceAt(int index)
{
    CForce* force = GetForce(index);
    return force != nullptr && force->IsValid() ? force : nullptr;
}

int CountForceCities(int force)
{
    int n = 0;
    for (int c = 0; c < kCityCount; ++c) {
        const CCity* city = GetCity(c);
        n += city != nullptr && city->IsValid() && city->GetForceIndex() == force ? 1 : 0;
    }
    return n;
}

CPerson* PickedPerson(const std::vector<PickItem>& items, int32_t picked)
{
    return picked >= 0 && picked < int32_t(items.size()) ? static_cast<CPerson*>(items[size_t(picked)].object)
                                                         : nullptr;
}

} // namespace

int GetNewForceIndex(int n)
{
    const CForce* force = GetNewForceOfSlot(n);
    return force != nullptr ? force->GetIndex() : -1;
}

// Finds the n-th force whose index is at least kFirstNewForceId; slot 0 is the first of them. The
// force returned may still be unfounded, so callers that need one in play have to test IsValid
// themselves.
CForce* GetNewForceOfSlot(int n)
{
    if (n < 0 || n >= kNewForceSlots) {
        return nullptr;
    }
    int k = 0;
    for (int f = 0; f < kForceCount; ++f) {
        CForce* force = GetForce(f);
        // k++ sits last in the condition so that it counts new forces alone: the ordinary forces
        // fail the index test before it is reached.
        if (force != nullptr && force->GetIndex() >= kFirstNewForceId && k++ == n) {
            return force;
        }
    }
    return nullptr;
}

bool IsRuledByNewOfficer(const CForce* force)
{
    return force != nullptr && force->IsValid() && force->GetRulerId() >= kFirstNewOfficer &&
           force->GetRulerId() < kOfficerCount;
}

// Counts the cities that are free or already held by a new officer's force; CountFreeCities leaves
// the second group out.
int CountCitiesForNewForces()
{
    int n = 0;
    for (int c = 0; c < kCityCount; ++c) {
        const CCity* city = GetCity(c);
        if (city != nullptr && city->IsValid()) {
            const CForce* force = ValidForceAt(city->GetForceIndex());
            n += force == nullptr || IsRuledByNewOfficer(force) ? 1 : 0;
        }
    }
    return n;
}

int CountFreeCities()
{
    int n = 0;
    for (int c = 0; c < kCityCount; ++c) {
        const CCity* city = GetCity(c);
        n += city != nullptr && city->IsValid() && ValidForceAt(city->GetForceIndex()) == nullptr ? 1 : 0;
    }
    return n;
}

// Counts the free, unplaced new officers and also everyone who already belongs to a force ruled by
// a new officer.
int CountNewForceCandidates()
{
    return CountPersons([](const CPerson* p) {
        return IsFreeUnplacedNewOfficer(p) || IsRuledByNewOfficer(ValidForceAt(p->GetForceIndex()));
    });
}

// Sets troops by ownership: none in free cities, kNewForceTroops in those of new officers' forces.
// Cities of the other forces are not touched. It has to run again after a city changes hands.
void MarkNewForceCities()
{
    for (int c = 0; c < kCityCount; ++c) {
        CCity* city = GetCity(c);
        if (city == nullptr || !city->IsValid()) {
            continue;
        }
        const CForce* force = ValidForceAt(city->GetForceIndex());
        if (force == nullptr) {
            city->SetTroops(0);
        } else if (IsRuledByNewOfficer(force)) {
            city->SetTroops(kNewForceTroops);
        }
    }
}

// Takes a new force apart but leaves its officers registered and unplaced. Null and unfounded
// forces are ignored, so it can be called for each slot in turn.
void DisbandNewForce(CForce* force)
{
    if (force == nullptr || !force->IsValid()) {
        return;
    }
    const int f = force->GetIndex();
    for (int id = 0; id < kPersonCount; ++id) {
        CPerson* p = GetPerson(id);
        if (p != nullptr && p->IsValid() && p->GetForceIndex() == f) {
            p->SetStatusField(kRegUnplaced);
            p->SetLocation(-1);
            p->SetDistrictIndex(-1);
        }
    }
    // Read before the links are cut, as the district is needed once more after the cities have
    // been released.
    const int rulerDistrict = force->GetRulerDistrictIndex();
    for (int c = 0; c < kCityCount; ++c) {
        CCity* city = GetCity(c);
        if (city != nullptr && city->IsValid() && city->GetForceIndex() == f) {
            city->SetDistrict(-1);
            city->SetGovernor(-1);
        }
    }
    if (CDistrict* d = GetDistrict(rulerDistrict); d != nullptr) {
        force->RemoveDistrict(rulerDistrict);
        d->SetForce(-1);
        d->SetCommander(-1);
    }
    force->SetRuler(-1);
    // Gives the force back the colour that matches its own index, so force 37 gets colour 37; the
    // clamp keeps the value within 0 to 59.
    force->SetColorIndex(std::clamp(f, 0, kColourCount - 1));
    RebuildWorldLists();
    // Runs after the cities have lost their district, so that they count as free and their troops
    // drop to 0.
    MarkNewForceCities();
}

// Sets the stores from the number of cities instead of adding to them, so repeated calls do no
// harm. One city gives 15,000 gold and 25,000 food; the cap of 60,000 is reached at 10 cities for
// gold and at 8 for food.
void SetNewForceStores()
{
    for (int n = 0; n < kNewForceSlots; ++n) {
        const CForce* force = GetNewForceOfSlot(n);
        CDistrict* d = force != nullptr && force->IsValid() ? GetDistrict(force->GetRulerDistrictIndex()) : nullptr;
        if (d == nullptr) {
            continue;
        }
        const int cities = CountForceCities(force->GetIndex());
        d->SetGold(std::min(5'000 * cities + 10'000, kStoreCap));
        d->SetFood(std::min(5'000 * cities + 20'000, kStoreCap));
    }
}

// Must come before Take, which copies into these buffers without growing them. Each buffer has the
// size of the table block it will hold.
void CNBManageBackup::Allocate()
{
    m_forces.resize(CForceElement::kBlockBytes);
    m_forceSeconds.resize(size_t(kForceCount) * kForceSecondBytes);
    m_districts.resize(CDistrictElement::kBlockBytes);
    m_cities.resize(CCityElement::kBlockBytes);
    m_persons.resize(CPersonElement::kBlockBytes);
}

// Copies the force, district, city and person tables as raw bytes. Without Allocate it does
// nothing, and the same test guards Restore.
void CNBManageBackup::Take()
{
    if (m_forces.empty()) {
        return;
    }
    auto copy = [](std::span<const uint8_t> from, std::vector<uint8_t>& to) {
        std::copy(from.begin(), from.end(), to.begin());
    };
    copy(GetForceTable()->Block(), m_forces);
    copy(GetDistrictTable()->Block(), m_districts);
    copy(GetCityTable()->Block(), m_cities);
    copy(GetPersonTable()->Block(), m_persons);
    // The second records are fetched force by force through GetSecondRecord, so they are packed
    // one after another: force f starts at f * kForceSecondBytes. Restore uses the same layout.
    for (int f = 0; f < kForceCount; ++f) {
        const uint8_t* second = GetForce(f)->GetSecondRecord();
        std::copy(second, second + kForceSecondBytes, m_forceSeconds.begin() + ptrdiff_t(f) * kForceSecondBytes);
    }
}

void CNBManageBackup::Restore()
{
    if (m_forces.empty()) {
        return;
    }
    auto copy = [](const std::vector<uint8_t>& from, std::span<uint8_t> to) {
        std::copy(from.begin(), from.end(), to.begin());
    };
    copy(m_forces, GetForceTable()->Block());
    copy(m_districts, GetDistrictTable()->Block());
    copy(m_cities, GetCityTable()->Block());
    copy(m_persons, GetPersonTable()->Block());
    for (int f = 0; f < kForceCount; ++f) {
        uint8_t* second = GetForce(f)->GetSecondRecord();
        std::copy_n(m_forceSeconds.begin() + ptrdiff_t(f) * kForceSecondBytes, kForceSecondBytes, second);
    }
    // The tables have just been overwritten beneath the lists built from them, so these must be
    // rebuilt.
    RebuildWorldLists();
}

// Swapping with an empty vector gives the memory back, which clear() would not do. From then on
// Restore does nothing, so it must be called before Release.
void CNBManageBackup::Release()
{
    for (std::vector<uint8_t>* v : {&m_forces, &m_forceSeconds, &m_districts, &m_cities, &m_persons}) {
        std::vector<uint8_t>().swap(*v);
    }
}

// Founds a force, or gives a founded one a new ruler and seat. Returns 0 without a change when the
// player cancels, when the district is missing, or when none can be created.
int FoundNewForce(CView* owner, CForce* force)
{
    if (force == nullptr) {
        return 0;
    }
    const int f = force->GetIndex();
    CPerson* ruler = nullptr;
    CCity* city = nullptr;
    // Nothing is written inside this loop. Cancelling the city map leads back to the choice of
    // ruler, and cancelling that one leaves the function.
    while (city == nullptr) {
        // For a founded force its own serving officers can be chosen as well, the present ruler
        // among them, who then just moves his seat.
        std::vector<PickItem> persons = ItemsOf([f](const CPerson* p) {
            return IsFreeUnplacedNewOfficer(p) || (p->GetForceIndex() == f && p->IsServing());
        });
        ruler =
            persons.empty()
                ? nullptr
                : PickedPerson(persons, RunPersonPicker(owner, persons, 1, 0, 61, kPickTypeOfficers, kPickModeList));
        if (ruler == nullptr) {
            return 0;
        }
        std::vector<PickItem> cities;
        for (int c = 0; c < kCityCount; ++c) {
            CCity* candidate = GetCity(c);
            if (candidate != nullptr && candidate->IsValid() &&
                (ValidForceAt(candidate->GetForceIndex()) == nullptr || candidate->GetForceIndex() == f)) {
                PickItem item;
                item.object = candidate;
                cities.push_back(item);
            }
        }
        const int32_t picked =
            cities.empty() ? -1 : RunPersonPicker(owner, cities, 1, 0, 62, kPickTypeCities, kPickModeMap);
        city = picked >= 0 && picked < int32_t(cities.size()) ? static_cast<CCity*>(cities[size_t(picked)].object)
                                                              : nullptr;
    }
    int district = -1;
    if (force->IsValid()) {
        district = force->GetRulerDistrictIndex();
        if (GetDistrict(district) == nullptr) {
            return 0;
        }
        // A ruler who is replaced goes back to the unplaced officers. If the same man is chosen
        // again, he must not be reset.
        if (CPerson* previous = GetPerson(force->GetRulerId()); previous != nullptr && previous != ruler) {
            previous->SetStatusField(kRegUnplaced);
            previous->SetLocation(-1);
            previous->SetDistrictIndex(-1);
        }
        city->SetDistrict(district);
    } else {
        // The district must belong to a valid force: the ruler is set before it is made.
        force->SetRuler(ruler->GetId());
        const int cityIndex = city->GetIndex();
        district = CreateDistrict(f, ruler->GetId(), &cityIndex, 1);
        if (district < 0) {
            // Takes back the ruler set above, so a failed founding does not leave a force with a
            // ruler but no district.
            force->SetRuler(-1);
            return 0;
        }
    }
    force->SetRuler(ruler->GetId());
    if (CDistrict* d = GetDistrict(district)) {
        d->SetCommander(ruler->GetId());
    }
    ruler->SetStatusField(kRegServing);
    ruler->SetLocation(city->GetIndex());
    ruler->SetDistrictIndex(district);
    RebuildWorldLists();
    return 1;
}

// Lets the player tick the cities a founded force holds besides its ruler's seat. Ticked free
// cities join the ruler's district and unticked own cities are released. Returns 0 if the force
// lacks a ruler's city or district, or on cancel.
int ExtendNewForceCities(CView* owner, CForce* force)
{
    if (force == nullptr || !force->IsValid()) {
        return 0;
    }
    const CPerson* ruler = GetPerson(force->GetRulerId());
    const int district = force->GetRulerDistrictIndex();
    const int rulerCity = ruler != nullptr ? ruler->GetCityIndex() : -1;
    if (GetDistrict(district) == nullptr || GetCity(rulerCity) == nullptr) {
        return 0;
    }
    const int f = force->GetIndex();
    std::vector<PickItem> cities;
    for (int c = 0; c < kCityCount; ++c) {
        CCity* city = GetCity(c);
        // The ruler's city is not offered, so it can't be given up; it also serves as the refuge
        // for officers from released cities.
        if (city == nullptr || !city->IsValid() || c == rulerCity) {
            continue;
        }
        const bool own = city->GetForceIndex() == f;
        if (own || ValidForceAt(city->GetForceIndex()) == nullptr) {
            PickItem item;
            item.object = city;
            item.selected = own ? 1 : 0;
            cities.push_back(item);
        }
    }
    // The selection context is shared, so it is set for this picker alone and cleared right after
    // it, before the cancel test, so that both ways out leave it empty.
    SelectionContext& context = GetSelectionContext();
    context.contextObject = force;
    context.contextTypeCode = 50;
    const int32_t result = RunPersonPicker(owner, cities, int32_t(cities.size()), 1, 63, kPickTypeCities, kPickModeMap);
    context.contextObject = nullptr;
    context.contextTypeCode = -1;
    if (result < 0) {
        return 0;
    }
    bool moved = false;
    for (const PickItem& item : cities) {
        CCity* city = static_cast<CCity*>(item.object);
        const bool own = city->GetForceIndex() == f;
        if (item.selected != 0 && !own) {
            city->SetDistrict(district);
        } else if (item.selected == 0 && own) {
            // Serving officers in the released city move to the ruler's city; otherwise they would
            // serve in a city their force no longer holds. Free officers stay where they are.
            for (int id = 0; id < kPersonCount; ++id) {
                CPerson* p = GetPerson(id);
                if (p != nullptr && p->IsValid() && p->IsServing() && p->GetLocation() == city->GetIndex()) {
                    p->SetLocation(rulerCity);
                    moved = true;
                }
            }
            city->SetDistrict(-1);
        }
    }
    RebuildWorldLists();
    // One message for the whole change, however many officers moved.
    if (moved) {
        Tell(5189);
    }
    return 1;
}

int ChooseNewForceColour(CView* owner, CForce* force)
{
    if (force == nullptr) {
        return 0;
    }
    const int colour = RunNewForceColourDialog(owner);
    if (colour < 0) {
        return 0;
    }
    force->SetColorIndex(std::clamp(colour, 0, kColourCount - 1));
    return 1;
}

// Runs the new force dialog until it is confirmed or cancelled, with a backup that spans all
// changes made during the visit.
void RunNewForceManagement(CView* owner)
{
    CNBManageBackup backup;
    backup.Allocate();
    backup.Take();
    int unchanged = 1;
    for (;;) {
        const int action = RunNewForceManageDialog(owner, &unchanged);
        // A cancel restores the tables as they were on entry, so forces founded in an earlier
        // visit survive.
        if (action == -2) {
            backup.Restore();
            break;
        }
        // Each group of four action codes stands for one operation on slots 0 to 3: 2 founds in
        // slot 2, 6 chooses the cities of slot 2, and 10 its colour.
        if (action >= 0 && action < 4) {
            FoundNewForce(owner, GetNewForceOfSlot(action));
            MarkNewForceCities();
        } else if (action >= 4 && action < 8) {
            ExtendNewForceCities(owner, GetNewForceOfSlot(action - 4));
            MarkNewForceCities();
        } else if (action >= 8 && action < 12) {
            ChooseNewForceColour(owner, GetNewForceOfSlot(action - 8));
        } else {
            break; // confirmed: the changes stay
        }
        RebuildWorldLists();
        unchanged = 0; // a cancel from now on asks first
    }
    backup.Release();
    RebuildWorldLists();
    // Done after both ways out, once the number of cities of each force is settled.
    SetNewForceStores();
}
