#include "game/headless_run.h"

#include "game/game.h"
#include "game/game_flow.h"
#include "game/game_hooks.h"
#include "game/game_options.h"
#include "game/month_start.h"
#include "game/new_game.h"
#include "world/city.h"
#include "world/force.h"
#include "world/game_data.h"
#include "world/gunzei.h"
#include "world/person.h"
#include "world/record_bits.h"
#include "world/world_links.h"

namespace {

constexpr int kMessagesGoOnAtOnce = 5;

HeadlessRunScript s_script;
int s_months = 0;
int s_startsAnswered = 0;
int s_window = 0; // the stand-in window the holder names

bool CreateWindow(MainScreenHolder* holder, int isCityScreen, int, int)
{
    holder->window = &s_window;
    holder->isCityScreen = isCityScreen;
    return true;
}

void DestroyWindow(MainScreenHolder* holder)
{
    holder->window = nullptr;
}

bool EndTurnAtOnce(MainScreenHolder*, MainScreenResult* result)
{
    if (s_script.onPlayerTurn != nullptr) {
        s_script.onPlayerTurn(GetGameData()->GetElapsedMonths());
    }
    *result = MainScreenResult();
    return true;
}

int StartDialog(int* scenario, int* force)
{
    if (s_startsAnswered++ == 0) {
        *scenario = s_script.scenario;
        *force = s_script.force;
        return kStartNewGame;
    }
    return kStartQuit;
}

int AnswerYes(const WorldNotice&)
{
    return 1;
}

void CountedMonthStart()
{
    if (++s_months >= s_script.monthLimit) {
        RequestReturnToTitle();
        return;
    }
    RunMonthStartSeries();
}

bool HasAi()
{
    return true;
}

void ScriptedAi(int force, MainScreenHolder*)
{
    const int month = GetGameData()->GetElapsedMonths();
    for (int i = 0; i < s_script.sortieCount; ++i) {
        if (s_script.sorties[i].force == force && s_script.sorties[i].elapsedMonth == month) {
            SendScriptedArmy(force);
        }
    }
}

bool IsHostileNeighbour(const CForce* force, const CCity* city)
{
    const int owner = city->GetForceIndex();
    const CForce* other = GetForce(owner);
    return other != nullptr && other->IsValid() && owner != force->GetIndex() && force->IsHostileTo(owner);
}

} // namespace

void RunBasicMonthStart()
{
    GetGameData()->OnMonthStart();
    UpdateTurnOrder();
}

int SendScriptedArmy(int forceIndex)
{
    const CForce* force = GetForce(forceIndex);
    if (force == nullptr || !force->IsValid()) {
        return 0;
    }
    for (int c = 0; c < kCityCount; ++c) {
        CCity* home = GetCity(c);
        if (home->GetForceIndex() != forceIndex || home->GetTroops() < 2) {
            continue;
        }
        int target = -1;
        for (int slot = 0; slot < 6 && target == -1; ++slot) {
            const CCity* neighbour = GetCity(home->GetAdjacentId(slot));
            if (neighbour != nullptr && IsHostileNeighbour(force, neighbour)) {
                target = home->GetAdjacentId(slot);
            }
        }
        int leader = -1;
        for (int i = 0; i < home->GetPersonCount(kCityListServing) && leader == -1; ++i) {
            const CPerson* officer = home->GetPersonList(kCityListServing)[i];
            if (officer != nullptr && !officer->IsRuler() && officer->IsInCity()) {
                leader = officer->GetId();
            }
        }
        int armyIndex = -1;
        CGunzei* army = target != -1 && leader != -1 ? FindFreeGunzei(&armyIndex) : nullptr;
        if (army == nullptr) {
            continue;
        }
        const int troops = home->GetTroops() / 2;
        home->AddTroops(-troops);
        army->Reset();
        army->SetCommander(leader);
        army->SetDistrict(home->GetDistrictIndex());
        army->SetHomeCity(c);
        army->SetTargetCity(target);
        CRecordView(army->GetRecord()).SetBits(14, 0, 21, uint32_t(troops));
        army->SetSpareValue(1, 1); // the battle has not run: no result yet
        GetPerson(leader)->SetupUnit(0, troops);
        GetButai(leader)->SetLeader(leader); // a unit's index is its leader's id
        army->AddButai(leader);
        RebuildCityPersonLists();
        return 1;
    }
    return 0;
}

void InstallHeadlessRun(const HeadlessRunScript& script, int monthsAlreadyRun)
{
    s_script = script;
    s_months = monthsAlreadyRun;
    s_startsAnswered = 0;
    GameHooks& hooks = GetGameHooks();
    hooks.mainScreen.create = &CreateWindow;
    hooks.mainScreen.destroy = &DestroyWindow;
    hooks.mainScreen.pollResult = &EndTurnAtOnce;
    hooks.flow.runStartDialog = &StartDialog;
    hooks.flow.askYesNo = &AnswerYes;
    hooks.flow.runMonthStart = &CountedMonthStart;
    hooks.flow.hasStrategyAi = &HasAi;
    hooks.flow.runStrategyAi = &ScriptedAi;
    // Nobody reads or clicks: the messages go on by themselves.
    GetGameOptions().SetMessageSpeedSetting(kMessagesGoOnAtOnce);
}

int GetHeadlessMonthCount()
{
    return s_months;
}
