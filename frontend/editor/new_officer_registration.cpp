#include "frontend/editor/new_officer_registration.h"

#include <vector>

#include "frontend/editor/officer_editor_files.h"
#include "frontend/startup/pick_state.h"
#include "frontend/startup/selection_flow.h"
#include "game/game.h"
#include "world/city.h"
#include "world/force.h"
#include "world/game_data.h"
#include "world/person.h"
#include "world/world_links.h"

namespace {

constexpr int kFirstNew = 1000, kLastNew = 1299;

RegistrationHooks s_hooks;

int Ask(int messageId, int force)
{
    return s_hooks.askYesNo == nullptr ? 1 : s_hooks.askYesNo(messageId, force);
}

// The scenario header has no all-officers flag: the age and death-year conditions always apply.
bool IsAllOfficersScenario()
{
    return false;
}

bool HasLocation(const CPerson* p)
{
    return p->GetLocation() != -1;
}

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

int Age(const CPerson* p)
{
    return GetGameData()->GetYear() - p->GetBirthYear();
}

int32_t RunPersonPicker(CView* owner, std::vector<PickItem>& items, int32_t maximum, int32_t listStyle,
                        int32_t dialogId, int32_t typeCode, int32_t startMode)
{
    PickState state;
    ResetPickState(state);
    state.overOwner = 1;
    state.mapPickAllowed = startMode == kPickModeMap ? 1 : 0;
    PushDialogId(dialogId);
    const int32_t result =
        RunSelectionFlow(owner, state, startMode, typeCode, items.data(), uint32_t(items.size()), 0, maximum, listStyle,
                         nullptr, 0x58000, 2, nullptr, nullptr, -1, 0, nullptr, 0);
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

RegistrationHooks& GetRegistrationHooks()
{
    return s_hooks;
}

void ResetRegistrationHooks()
{
    s_hooks = RegistrationHooks();
}

bool IsRegistrableNewOfficer(const CPerson* p)
{
    if (p == nullptr || GetGame()->GetScenarioNumber() == 0) {
        return false;
    }
    const int id = p->GetId();
    if (id < kFirstNew || id > kLastNew) {
        return false;
    }
    return IsAllOfficersScenario() || p->GetDeathYearField() > GetGameData()->GetStartYear();
}

bool IsUnplacedRegistrable(const CPerson* p)
{
    return IsRegistrableNewOfficer(p) && !HasLocation(p);
}

bool IsRegisteredNewOfficer(const CPerson* p)
{
    return IsRegistrableNewOfficer(p) && p->GetStatus() != kRegOutOfPlay;
}

bool IsPlaceableNewOfficer(const CPerson* p)
{
    return IsRegisteredNewOfficer(p) && !p->IsRuler();
}

bool IsPlacedNewOfficer(const CPerson* p)
{
    return IsRegistrableNewOfficer(p) && !p->IsRuler() && HasLocation(p);
}

bool IsFreeUnplacedNewOfficer(const CPerson* p)
{
    return IsRegistrableNewOfficer(p) && p->GetStatus() == kRegUnplaced && !HasLocation(p);
}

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

int CountRegisteredByAge(int adult, int placedOnly)
{
    return CountPersons([&](const CPerson* p) {
        if (!IsRegisteredNewOfficer(p) || (placedOnly != 0 && !HasLocation(p))) {
            return false;
        }
        return (Age(p) >= 14) == (adult != 0);
    });
}

int AnyNewOfficerRegistered()
{
    return CountRegisteredNewOfficers() != 0 ? 1 : 0;
}

void ResetRegistration()
{
    for (int id = kFirstNew; id <= kLastNew; ++id) {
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
    if (!anyAdult) {
        for (int i = 0; i < count; ++i) {
            persons[i]->SetLocation(city);
        }
        RebuildWorldLists();
        return 1;
    }
    const int force = c->GetForceIndex();
    if (force < 0) {
        if (Ask(IsAllOfficersScenario() ? 5185 : 5184, -1) == 0) {
            return 0;
        }
        for (int i = 0; i < count; ++i) {
            if (IsNewOfficerOfAge(persons[i])) {
                persons[i]->SetStatusField(kRegFree);
            }
            persons[i]->SetLocation(city);
            persons[i]->SetDistrictIndex(-1);
        }
    } else {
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

void UnplaceOfficers(CPerson* const* persons, int count)
{
    for (int i = 0; i < count; ++i) {
        persons[i]->SetStatusField(IsNewOfficerOfAge(persons[i]) ? kRegUnplaced : kRegNotYetAppeared);
        persons[i]->SetLocation(-1);
        persons[i]->SetDistrictIndex(-1);
    }
    RebuildWorldLists();
}

int ChooseTakingPart(CView* owner)
{
    std::vector<PickItem> items = ItemsOf(IsUnplacedRegistrable);
    for (PickItem& item : items) {
        item.selected = static_cast<CPerson*>(item.object)->GetStatus() != kRegOutOfPlay ? 1 : 0;
    }
    if (items.empty()) {
        return 0;
    }
    if (RunPersonPicker(owner, items, int32_t(items.size()), 1, 59, kPickTypeOfficers, kPickModeList) < 0) {
        return 0;
    }
    ApplyTakingPart(items.data(), int(items.size()));
    return 1;
}

int PlaceNewOfficers(CView* owner)
{
    std::vector<PickItem> items = ItemsOf(IsPlaceableNewOfficer);
    if (items.empty() ||
        RunPersonPicker(owner, items, int32_t(items.size()), 1, 64, kPickTypeOfficers, kPickModeList) < 0) {
        return 0;
    }
    const std::vector<CPerson*> chosen = Selected(items);
    if (chosen.empty()) {
        return 0;
    }
    std::vector<PickItem> cities;
    for (int i = 0; i < kCityCount; ++i) {
        PickItem item;
        item.object = GetCity(i);
        cities.push_back(item);
    }
    const int32_t picked = RunPersonPicker(owner, cities, 1, 0, 64, kPickTypeCities, kPickModeMap);
    if (picked < 0 || picked >= int32_t(cities.size())) {
        return 0;
    }
    return PlaceOfficersInCity(chosen.data(), int(chosen.size()),
                               static_cast<CCity*>(cities[picked].object)->GetIndex());
}

int UnplaceNewOfficers(CView* owner)
{
    std::vector<PickItem> items = ItemsOf(IsPlacedNewOfficer);
    if (items.empty() ||
        RunPersonPicker(owner, items, int32_t(items.size()), 1, 65, kPickTypeOfficers, kPickModeList) < 0) {
        return 0;
    }
    const std::vector<CPerson*> chosen = Selected(items);
    UnplaceOfficers(chosen.data(), int(chosen.size()));
    return 1;
}

int RunNewOfficerRegistration(CView* owner, int fromLaterStep)
{
    if (fromLaterStep == 0) {
        ReadMakeData();
    }
    if (CountRegistrableNewOfficers() == 0) {
        return 1;
    }
    if (s_hooks.runManageDialog == nullptr) {
        // Without the registration dialog: the take-part list, then the placement, then on.
        if (ChooseTakingPart(owner) == 0) {
            ResetRegistration();
            return 0;
        }
        PlaceNewOfficers(owner);
        RebuildWorldLists();
        return 1;
    }
    for (;;) {
        const int action = s_hooks.runManageDialog(owner);
        if (action < 0) {
            if (AnyNewOfficerRegistered() == 0 || Ask(5153, -1) != 0) {
                ResetRegistration();
                return 0;
            }
        } else if (action == 0) {
            ChooseTakingPart(owner);
        } else if (action == 2) {
            PlaceNewOfficers(owner);
        } else if (action == 3) {
            UnplaceNewOfficers(owner);
        } else if (action == 4) {
            if (Ask(5187, -1) != 0) {
                ResetRegistration();
            }
        } else if (action != 1) {
            RebuildWorldLists();
            return 1;
        }
        RebuildWorldLists();
    }
}
