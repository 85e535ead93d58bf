/*
 * Hands the running game's orders and its strategy AI's requests to the free functions of the
 * command and AI modules. Apart from IssueHaizoku, which packs a house and a person into an order,
 * each method passes its arguments on unchanged. HasHistoryDiverged and CanSortieFromCity turn the
 * number they get back into a bool. The object keeps no state, so its calls need no set order.
 */
#include "strategy/screen/strategy_flow.h"

#include "strategy/ai/hisaku_targets.h"
#include "strategy/ai/strategy_algo_manager.h"
#include "strategy/ai/strategy_base_algo.h"
#include "strategy/commands/command_exec.h"
#include "strategy/commands/facility_orders.h"
#include "strategy/commands/sortie_responses.h"
#include "world/rules/command_rules.h"

// The leading :: picks the free function; without it the method would call itself without end. The
// same-named calls below need it too, in IssueHaizoku because the method hides the free function.
void CStrategyFlow::ExecuteForceCommands(int force, MainScreenHolder* holder)
{
    ::ExecuteForceCommands(force, holder);
}

void CStrategyFlow::ExecuteDistrictCommands(int force, MainScreenHolder* holder)
{
    ::ExecuteDistrictCommands(force, holder);
}

bool CStrategyFlow::HasStrategyAi()
{
    return HasStrategyAlgoManager();
}

void CStrategyFlow::RunStrategyAi(int force, MainScreenHolder* holder)
{
    RunStrategyAiForForce(force, holder);
}

int CStrategyFlow::ChooseHisakuTargets(int district, const int* codes, int* list)
{
    return ChooseHisakuTargetsForDistrict(district, codes, list);
}

void CStrategyFlow::RunCollectMoneyAction(int record)
{
    ::RunCollectMoneyAction(record);
}

void CStrategyFlow::RunForceRedistribution(int force)
{
    ::RunForceRedistribution(force);
}

// History has left the scenario's line once the story is open (free play).
bool CStrategyFlow::HasHistoryDiverged(int flag)
{
    return IsStorylineOpen(flag) != 0;
}

void CStrategyFlow::AutoHaizokuForCity(int city)
{
    AutoHaizokuCityWithManager(city);
}

void CStrategyFlow::IssueHaizoku(int house, int person)
{
    // Only house and officer are filled here; FinishOfficerWindow on the city screen also sets
    // posted and notify.
    HaizokuOrder order;
    order.house = house;
    order.officer = person;
    ::IssueHaizoku(order);
}

bool CStrategyFlow::CanSortieFromCity(int force, int city, int* reason, int mode)
{
    return ::CanSortieFromCity(force, city, reason, mode) != 0;
}

int CStrategyFlow::RunPartnerSortieDialog(int target, int force, int partnerCity, int army)
{
    return RunPartnerSortieForFlow(target, force, partnerCity, army);
}

int CStrategyFlow::RunDefenderSortieDialog(int army, int target, int attackerReinforcement)
{
    return RunDefenderSortieForFlow(army, target, attackerReinforcement);
}

int CStrategyFlow::RunDefencePartnerSortieDialog(int partnerCity, int defendingArmy, int target, int attackingArmy,
                                                 int attackerReinforcement)
{
    return RunDefencePartnerSortieForFlow(partnerCity, defendingArmy, target, attackingArmy, attackerReinforcement);
}
