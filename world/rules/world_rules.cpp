/*
 * Connects the record operations to the rule functions by filling a shared table of function
 * pointers. Rules whose signature already fits a hook are stored directly. The others go through
 * the small adapters below, which reorder arguments, drop unused ones or fix the extra ones to
 * constants. The adapters hold no state, so they add nothing to the order in which hooks may be
 * called.
 */
#include "world/rules/world_rules.h"

#include "world/game_data.h"
#include "world/rules/city_distance.h"
#include "world/rules/command_rules.h"
#include "world/rules/force_end.h"
#include "world/rules/items_growth.h"
#include "world/rules/negotiation.h"
#include "world/rules/person_status.h"
#include "world/rules/recruitment.h"
#include "world/rules/succession.h"
#include "world/world_hooks.h"
#include "world/world_links.h"

namespace {

void TransferHook(int personId, int status, int district, int city)
{
    // The hook passes the person first, the rule takes the status first; swapping the two ints
    // would still compile.
    TransferPersonToDistrict(status, personId, district, city, 0, 0, 0);
}

void CancelHook(CActionUnit* record, int quiet)
{
    // The hook has a record pointer but the rule works by index, so a null record is dropped here
    // and cancels nothing.
    if (record != nullptr) {
        CancelActionUnit(record->GetIndex(), quiet);
    }
}

void HopsHook(int city, int* table, int mode)
{
    ComputeCityHops(city, table, mode);
}

int CountAvailable(const CCity* city)
{
    int n = 0;
    // With a null list the call is used for its count alone, returned through n.
    CollectCityAvailablePersons(city->GetIndex(), nullptr, &n, 0, 0);
    return n;
}

int SuccessorHook(const int* candidates, int count, int)
{
    return ChooseSuccessor(candidates, count, 1);
}

void DissolveHook(int district, int flag, int)
{
    DissolveDistrict(district, flag, nullptr);
}

void KaisouHook(int kind, int force, int city, int person, int playerFlag, int value, const char* text)
{
    AddKaisouRecord(kind, force, city, person, playerFlag, value, text, nullptr, nullptr);
}

int KinshipAnyForce(int a, int b)
{
    // The hook carries two persons only, so the third argument is fixed at 1 for callers that come
    // through it.
    return GetKinshipDegree(a, b, 1);
}

void LoadDistances()
{
    LoadCityDistanceTable();
}

} // namespace

void InstallWorldRules()
{
    WorldHooks& hooks = GetWorldHooks();
    hooks.changePersonStatus = ChangePersonStatus;
    hooks.transferPersonToDistrict = TransferHook;
    hooks.cancelActionUnit = CancelHook;
    hooks.cancelCeaseFire = CancelCeaseFire;
    hooks.refreshCityGovernor = RefreshCityGovernor;
    hooks.computeCityHops = HopsHook;
    hooks.getTransportTurns = GetTransportTurns;
    hooks.getSiegeWeaponCosts = GetSiegeWeaponCosts;
    hooks.countAvailablePersons = CountAvailable;
    hooks.chooseSuccessor = SuccessorHook;
    hooks.dissolveDistrict = DissolveHook;
    hooks.updatePersonDistrict = UpdatePersonDistrict;
    hooks.collectRecruitCandidates = CollectRecruitCandidates;
    hooks.addKaisouRecord = KaisouHook;
    hooks.getKinshipDegree = KinshipAnyForce;
    hooks.loadCityDistances = LoadDistances;
    hooks.refreshCityHops = RefreshCityHopTables;
}
