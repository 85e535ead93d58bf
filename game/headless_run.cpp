/*
 * Runs the game flow without a window or a player, from a script. InstallHeadlessRun stores the
 * script and lays four ports over the installed ones; they answer the start dialog, end the
 * player's turns, say yes to questions and replace the strategy AI with scripted sorties. The
 * ports share the stored script, so one run can be set up at a time.
 */
#include "game/headless_run.h"

#include "game/forwarding_ports.h"
#include "game/game.h"
#include "game/game_flow.h"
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
int s_startsAnswered = 0;

void ScriptedAi(int force);

// The stand-in main screen: every player's turn ends at once.
class CHeadlessMainScreen final : public CForwardingMainScreen {
public:
    using CForwardingMainScreen::CForwardingMainScreen;
    bool Create(MainScreenHolder* holder, bool cityScreen, int, bool) override
    {
        holder->standIn = true;
        holder->isCityScreen = cityScreen ? 1 : 0;
        return true;
    }
    void Destroy(MainScreenHolder* holder) override { holder->standIn = false; }
    bool PollResult(MainScreenHolder*, MainScreenResult* result) override
    {
        // The hook runs before the turn is answered, so it can inspect or change the world while
        // the player's turn is still open.
        if (s_script.onPlayerTurn != nullptr) {
            s_script.onPlayerTurn(GetGameData()->GetElapsedMonths());
        }
        *result = MainScreenResult();
        return true;
    }
};

// The start menu answers with the scripted new game, then quit.
class CHeadlessStartMenus final : public CForwardingStartMenus {
public:
    using CForwardingStartMenus::CForwardingStartMenus;
    int RunStartDialog(int* scenario, int* force) override
    {
        // The count is compared before it grows: the first dialog sees 0 and starts the scripted
        // game, the second sees 1 and quits, which ends the run after one game.
        if (s_startsAnswered++ == 0) {
            *scenario = s_script.scenario;
            *force = s_script.force;
            return kStartNewGame;
        }
        return kStartQuit;
    }
};

class CHeadlessPlayerFlow final : public CForwardingPlayerFlow {
public:
    using CForwardingPlayerFlow::CForwardingPlayerFlow;
    bool AskYesNo(const WorldNotice&) override { return true; }
};

class CHeadlessStrategyFlow final : public CForwardingStrategyFlow {
public:
    using CForwardingStrategyFlow::CForwardingStrategyFlow;
    bool HasStrategyAi() override { return true; }
    void RunStrategyAi(int force, MainScreenHolder*) override { ScriptedAi(force); }
};

CHeadlessMainScreen s_mainScreen{GetMainScreen()};
CHeadlessStartMenus s_startMenus{GetStartMenus()};
CHeadlessPlayerFlow s_playerFlow{GetPlayerFlow()};
CHeadlessStrategyFlow s_strategyFlow{GetStrategyFlow()};

// Wraps what is installed now, unless that is this run's own port already.
template <typename Port, typename Own> void Wrap(Own& own, Port& installed, void (*set)(Port*))
{
    // On a second install the getter returns this very object. Made its own inner port, it would
    // pass each forwarded call back to itself without end.
    if (&installed != &own) {
        own.SetInner(installed);
    }
    set(&own);
}

void ScriptedAi(int force)
{
    const int month = GetGameData()->GetElapsedMonths();
    // No early exit: two entries for the same force and month send two armies. A sortie that finds
    // no fitting city is dropped, as the result is ignored.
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
    // The null and validity tests come first, so hostility is asked only about an existing force;
    // a city whose owner index gives no force is no target.
    return other != nullptr && other->IsValid() && owner != force->GetIndex() && force->IsHostileTo(owner);
}

} // namespace

void RunBasicMonthStart()
{
    GetGameData()->OnMonthStart();
    UpdateTurnOrder();
}

// Sends at most one army, from the first city in index order that has the troops, a hostile
// neighbour and an officer in town who is not the ruler. Returns 1 when it marched, 0 when no city
// would do.
int SendScriptedArmy(int forceIndex)
{
    const CForce* force = GetForce(forceIndex);
    if (force == nullptr || !force->IsValid()) {
        return 0;
    }
    for (int c = 0; c < kCityCount; ++c) {
        CCity* home = GetCity(c);
        // Half the troops march, so 2 is the least that gives an army: 1 / 2 would be 0.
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
        // A free army is looked for only once target and leader are known. Nothing has been
        // changed up to here, so the city can still be passed over.
        CGunzei* army = target != -1 && leader != -1 ? FindFreeGunzei(&armyIndex) : nullptr;
        if (army == nullptr) {
            continue;
        }
        // Rounded down: of 5 troops 2 march and 3 stay. The same number goes to the army and to
        // its single unit, so the totals agree.
        const int troops = home->GetTroops() / 2;
        home->AddTroops(-troops);
        army->Reset();
        army->SetCommander(leader);
        army->SetDistrict(home->GetDistrictIndex());
        army->SetHomeCity(c);
        army->SetTargetCity(target);
        army->SetTotalTroops(troops);
        army->SetSpareValue(1, 1); // the battle has not run: no result yet
        GetPerson(leader)->SetupUnit(0, troops);
        GetButai(leader)->SetLeader(leader); // a unit's index is its leader's id
        army->AddButai(leader);
        // The leader now has an army; rebuilding keeps the city lists in step for the next search.
        RebuildCityPersonLists();
        return 1;
    }
    return 0;
}

void InstallHeadlessRun(const HeadlessRunScript& script, int monthsAlreadyRun)
{
    s_script = script;
    // Without this a second run in the same process would quit at its first start dialog.
    s_startsAnswered = 0;
    Wrap<IMainScreen>(s_mainScreen, GetMainScreen(), &SetMainScreen);
    Wrap<IStartMenus>(s_startMenus, GetStartMenus(), &SetStartMenus);
    Wrap<IPlayerFlow>(s_playerFlow, GetPlayerFlow(), &SetPlayerFlow);
    Wrap<IStrategyFlow>(s_strategyFlow, GetStrategyFlow(), &SetStrategyFlow);
    SetMonthStartLimit(script.monthLimit, monthsAlreadyRun);
    // Nobody reads or clicks: the messages go on by themselves.
    GetGameOptions().SetMessageSpeedSetting(kMessagesGoOnAtOnce);
}

int GetHeadlessMonthCount()
{
    return GetMonthStartCount();
}
