/*
 * Runs one month of play by taking the forces in turn order, from the highest entry down to entry
 * 0. RunMonthTurns builds the month's map, picks RunPlayerTurn or RunAiTurn for each valid force,
 * then resolves that force's army arrivals and records what it knows. Both turn kinds apply
 * income, run commands, promote, clear acted flags and end in RunForceStrategyAI; the player's
 * turn puts the advisor and the main screen in between. They share one main-screen holder, which
 * is emptied and refilled whenever the map is rebuilt. A leave request is polled between steps and
 * stops the month early.
 */
#include "game/month_turns.h"

#include <vector>

#include "game/advisor.h"
#include "game/army_arrivals.h"
#include "game/force_turn_steps.h"
#include "game/game.h"
#include "game/game_ports.h"
#include "game/main_screen_control.h"
#include "game/petitions.h"
#include "host/clock.h"
#include "world/city.h"
#include "world/city_notices.h"
#include "world/district.h"
#include "world/force.h"
#include "world/game_data.h"
#include "world/person.h"
#include "world/person_tables.h"
#include "world/rules/city_capture.h"
#include "world/rules/items_growth.h"
#include "world/world_links.h"

namespace {

constexpr int kResultCount = 480;
constexpr int kTurnReportCapacity = 40;
constexpr int kNoResultDesign = -1;

// Has static storage, so the pointer from GetMainScreenHolder stays valid between months, even
// while no window exists.
MainScreenHolder s_holder;

int LeaveRequest()
{
    return GetGame()->GetLeaveRequest();
}

bool IsLeavingForTitleOrEnd()
{
    return LeaveRequest() == kLeaveReturnToTitle || LeaveRequest() == kLeaveGameEnd;
}

// Null for an entry that names no force or an invalid one, so callers can skip gaps in the turn
// order.
CForce* TurnForce(int position)
{
    CForce* force = GetForce(GetGameData()->GetTurnOrderEntry(position));
    return force != nullptr && force->IsValid() ? force : nullptr;
}

void RunEvents(int type)
{
    GetEventsAndSound().RunEventTrigger(type, -1, -1, -1);
}

void ExecuteCommands(CForce* force, MainScreenHolder* holder)
{
    GetStrategyFlow().ExecuteForceCommands(force->GetIndex(), holder);
}

void ExecuteDistrictCommands(CForce* force, MainScreenHolder* holder)
{
    GetStrategyFlow().ExecuteDistrictCommands(force->GetIndex(), holder);
}

// Prefers the remembered city while the player still holds it, otherwise takes the lowest-numbered
// player city governed by the ruler. If city 12 was remembered but lost and the ruler governs 7,
// the result is 7. It is -1 when neither is found, even if the player holds other cities.
int PlayerCityToShow()
{
    const int remembered = GetRememberedCity();
    const CCity* city = GetCity(remembered);
    if (city != nullptr && city->IsPlayerCity()) {
        return remembered;
    }
    for (int c = 0; c < kCityCount; ++c) {
        const CCity* candidate = GetCity(c);
        if (candidate != nullptr && candidate->IsGovernedByRuler() && candidate->IsPlayerCity()) {
            return c;
        }
    }
    return -1;
}

// A wait on the map: frame steps with a 1 ms sleep until the clock has moved by ms.
void WaitOnMap(uint32_t ms)
{
    const uint32_t start = host::TimeGetTime();
    while (host::TimeGetTime() - start < ms) {
        // A nonzero frame step ends the wait at once, without the closing step below. That closing
        // step means even a wait of 0 ms runs one frame.
        if (FlowFrameStep() != 0) {
            return;
        }
        host::TimeSleep(1);
    }
    FlowFrameStep();
}

// The month's facility results of the force's ruler corps, shown as the report list.
void ShowTurnReportList(const CForce* force, MainScreenHolder* holder)
{
    if (GetGameData()->GetElapsedMonths() <= 0 || force == nullptr) {
        return;
    }
    const std::vector<int> reports = CollectTurnReports(force->GetRulerDistrictIndex());
    if (reports.empty()) {
        return;
    }
    SetPanelsShown(holder, MainScreenPanels::None());
    GetPlayerFlow().ShowTurnReports(reports);
    SetPanelsShown(holder, MainScreenPanels::TopAndLeft());
}

// Declared ahead because RunPlayerTurn calls it before its definition further down.
int FinishPlayerTurn(CForce* force, int city, MainScreenHolder* holder);

// A screen-mode change asked for from the function menu while a computer force's turn was shown:
// the window is rebuilt in the new mode at the ruler's city and the menu opens again, until no
// further change is pending.
void ApplyScreenModeChangesOfTurn(const CForce* force, int city, MainScreenHolder* holder)
{
    MainScreenMode mode;
    while (HasMainScreen(holder) && GetMainScreen().GetPendingScreenMode(holder, &mode)) {
        // Read while the old window still exists, since the rebuild and the pending change both
        // need to know which screen was open.
        const int isCityScreen = holder->isCityScreen;
        SetPanelsShown(holder, MainScreenPanels::None());
        FadeOutMainScreen();
        DestroyMainScreen(holder);
        ChangeMainScreenMode(mode);
        // Without a new window there is nothing to reopen the menu on, so the remaining steps are
        // dropped.
        if (!CreateMainScreen(holder, isCityScreen, city, 0)) {
            return;
        }
        RefreshTerritories(holder, force->GetIndex());
        SetPanelsShown(holder, MainScreenPanels::CommandsOnly());
        RefreshMainScreen(holder);
        GetMainScreen().SetMarkersActive(holder, false);
        FadeInMainScreen();
        ApplyPendingScreenModeChange(holder, city, &mode, isCityScreen);
        if (HasMainScreen(holder)) {
            // The menu can ask for yet another mode, which the loop condition picks up on its next
            // test.
            GetMainScreen().RunFunctionMenu(holder);
        }
    }
}

} // namespace

std::vector<int> CollectTurnReports(int district)
{
    std::vector<int> reports;
    if (GetDistrict(district) == nullptr) {
        return reports;
    }
    // The scan stops as soon as 40 reports are found, so the lowest record indices win: if records
    // 0 to 59 all belong to the corps, only 0 to 39 are listed.
    for (int i = 0; i < kResultCount && int(reports.size()) < kTurnReportCapacity; ++i) {
        const CResult* result = GetResultTable()->GetResult(i);
        // An empty slot has every design bit set; a result of a former holder names another corps.
        if (result != nullptr && result->GetDesignIndex() != kNoResultDesign &&
            result->GetDistrictIndex() == district) {
            reports.push_back(i);
        }
    }
    return reports;
}

MainScreenHolder* GetMainScreenHolder()
{
    return &s_holder;
}

void RunForceStrategyAI(CForce* force, MainScreenHolder* holder)
{
    if (force == nullptr) {
        return;
    }
    IStrategyFlow& strategy = GetStrategyFlow();
    if (!strategy.HasStrategyAi()) {
        LogSkippedStep("the strategy AI");
        return;
    }
    strategy.RunStrategyAi(force->GetIndex(), holder);
}

int RunMonthTurns(int isNewGame, int isLoadedGame)
{
    if (!GetStrategyFlow().HasStrategyAi()) {
        return 0; // the AI manager was not made at start-up
    }
    CGameData* world = GetGameData();
    CForce* shown = nullptr;
    // The map opens on the ruler of the first player force to move, searched in the same downward
    // order as the turns. With no player force, entry 0 supplies the ruler.
    for (int i = kTurnOrderLength - 1; i >= 0 && shown == nullptr; --i) {
        CForce* force = TurnForce(i);
        if (force != nullptr && force->IsPlayer()) {
            shown = force;
        }
    }
    if (shown == nullptr) {
        shown = GetForce(world->GetTurnOrderEntry(0));
        if (shown == nullptr) {
            return 0;
        }
    }
    MainScreenHolder* holder = &s_holder;
    DestroyMainScreen(holder);
    const bool made = CreateMainScreen(holder, 0, GetLivingPersonCityIndex(shown->GetRulerId()), 0);
    // A failed window stops the month only when a main screen is installed. Without one, the turns
    // run on with an empty holder, which is why later screen steps test for it.
    if (!made && IsMainScreenInstalled()) {
        return 0; // no memory for the month's map: no turn runs
    }
    if (made) {
        SetPanelsShown(holder, MainScreenPanels::TopOnly());
        RefreshMainScreen(holder);
        GetMainScreen().SetMarkersActive(holder, false);
    }
    // Spectator mode is worked out afresh each month: off, then on again if no valid force is a
    // player's.
    SetFlowSpectatorMode(0);
    bool anyPlayer = false;
    for (int f = 0; f < kForceCount; ++f) {
        const CForce* force = GetForce(f);
        anyPlayer = anyPlayer || (force->IsValid() && force->IsPlayer());
    }
    if (!anyPlayer) {
        SetFlowSpectatorMode(1);
    }
    if (isNewGame != 0) {
        // The events of a new game run with input unlocked, and the former lock state is put back
        // afterwards.
        const int lock = GetMainScreenInputLock(holder);
        SetMainScreenInputLock(holder, 0);
        RunEvents(0);
        SetMainScreenInputLock(holder, lock);
    }
    for (int i = kTurnOrderLength - 1; i >= 0; --i) {
        PlayStrategyBgm();
        CForce* force = TurnForce(i);
        if (force == nullptr) {
            continue;
        }
        force->RefreshHopTables();
        if (force->IsPlayer()) {
            RunPlayerTurn(force, holder, isNewGame, isLoadedGame);
            // Both flags apply to the first player turn only. In a loaded game with the player at
            // entry 20, entries 39 to 21 are passed over without a turn or arrivals, entry 20
            // resumes, and from its arrivals onward the month runs normally.
            isNewGame = isLoadedGame = 0;
        } else if (isLoadedGame == 0) {
            RunAiTurn(force, holder);
        }
        // Tested before the arrivals so that no battle or capture is worked out once the player
        // has asked to leave. Breaking out still reaches the cleanup below the loop, and the month
        // counts as run.
        if (LeaveRequest() != kLeaveNone) {
            break;
        }
        GetMainScreen().RecordFacilityWorkFlags();
        if (isLoadedGame == 0) {
            RecordFacilityStates(force);
            SetPanelsShown(holder, MainScreenPanels::TopOnly());
            ResolveArmyArrivals(holder, force);
            RefreshTerritories(holder, force->GetIndex());
            const int s = IsFlowSpectatorMode() ? 0 : 1;
            SetPanelsShown(holder, {true, false, s != 0, false, s != 0});
            RecordKnownOfficers(force->GetIndex());
            if (LeaveRequest() != kLeaveNone) {
                break;
            }
        }
    }
    // The built state of every facility slot, kept for the city screen's completion marks.
    GetMainScreen().RecordFacilityWorkFlags();
    DestroyMainScreen(holder);
    return 1;
}

// Returns 0 when there is no force or no city to show, otherwise 1. RunMonthTurns ignores the
// value and relies on the leave request.
int RunPlayerTurn(CForce* force, MainScreenHolder* holder, int isNewGame, int isLoadedGame)
{
    if (force == nullptr) {
        return 0;
    }
    UpdateCutOffCities();
    CheckDelegatedOrders(force);
    const int city = PlayerCityToShow();
    if (city == -1) {
        return 0;
    }
    PlayStrategyBgm();
    SetPanelsShown(holder, MainScreenPanels::TopAndLeft());
    BlinkCity(holder, city);
    DestroyMainScreen(holder);
    const bool made = CreateMainScreen(holder, 0, city, 1);
    if (made) {
        SetPanelsShown(holder, MainScreenPanels::TopAndLeft());
        RefreshMainScreen(holder);
    } else if (IsMainScreenInstalled()) {
        // Without the turn's map nothing of the turn start can be shown: straight to the main screen.
        return FinishPlayerTurn(force, city, holder);
    }
    // A new or loaded game skips the income, finds, commands, training and petitions of a normal
    // turn start, and goes on to the territories, advisor and main screen.
    const bool fresh = isNewGame != 0 || isLoadedGame != 0;
    if (!fresh) {
        ShowTurnStartMessage(city);
        ApplyActiveHisakuIncome(force);
        RunFacilityFinds(force);
        RunFameGainEvent(force);
        AddIdleFacilityRecruits(force->GetIndex());
        ExecuteCommands(force, holder);
        // Commands can bring up screens, so leaving is tested again before the next step. Only the
        // title and end requests stop the turn here; other requests are caught in
        // FinishPlayerTurn.
        if (IsLeavingForTitleOrEnd()) {
            return 1;
        }
        ReportHostilePlans(force, holder);
        ExecuteDistrictCommands(force, holder);
    }
    if (IsLeavingForTitleOrEnd()) {
        return 1;
    }
    RefreshTerritories(holder, -1);
    RefreshMainScreen(holder);
    if (!fresh) {
        RunFacilityTraining(force);
        ShowTurnReportList(force, holder);
        PromoteRulerRank(force);
        force->UpdateActiveHisaku();
        DropRecruitsAlreadyServing(force);
        // Acted flags are cleared after the commands have run and before the advisor and main
        // screen, where the player gives new orders.
        ClearActedFlags(force);
        OfferPetitions(force->GetIndex());
    }
    RecordKnownOfficers(force->GetIndex());
    const int lock = GetMainScreenInputLock(holder);
    SetMainScreenInputLock(holder, 0);
    RunAdvisorTurn(force->GetIndex(), isLoadedGame);
    SetMainScreenInputLock(holder, lock);
    // The notices are dropped only after the advisor's turn, and the refresh then redraws the map
    // without them.
    ClearCityTurnNotices();
    RefreshMainScreen(holder);
    return FinishPlayerTurn(force, city, holder);
}

namespace {

// The main screen and what follows it: the end of the player's turn.
int FinishPlayerTurn(CForce* force, int city, MainScreenHolder* holder)
{
    if (!IsLeavingForTitleOrEnd()) {
        RunMainScreen(city, holder);
    }
    // Any leave request ends the turn before the strategy AI can act for the delegated districts.
    if (LeaveRequest() != kLeaveNone) {
        return 1;
    }
    if (HasMainScreen(holder)) {
        GetMainScreen().SetMarkersActive(holder, false);
    }
    // Read after the main screen, so a spectator mode switched on there already takes effect here.
    if (IsFlowSpectatorMode()) {
        SetMainScreenInputLock(holder, 1);
        SetPanelsShown(holder, MainScreenPanels::Spectating());
    } else {
        SetMainScreenInputLock(holder, 0);
        SetPanelsShown(holder, MainScreenPanels::TopAndLeft());
    }
    // The strategy AI acts for the districts the player delegated.
    RunForceStrategyAI(force, holder);
    return 1;
}

} // namespace

// Returns 0 without acting when the game is being left or the ruler is missing or not serving. The
// month goes on regardless: without a leave request, RunMonthTurns still resolves this force's
// arrivals.
int RunAiTurn(CForce* force, MainScreenHolder* holder)
{
    if (IsLeavingForTitleOrEnd() || force == nullptr) {
        return 0;
    }
    const CPerson* ruler = GetPerson(force->GetRulerId());
    if (ruler == nullptr || !ruler->IsServing()) {
        return 0;
    }
    const int c = GetLivingPersonCityIndex(ruler->GetId());
    const bool spectating = IsFlowSpectatorMode();
    if (HasMainScreen(holder)) {
        RefreshTerritories(holder, force->GetIndex());
        GetMainScreen().ShowForceBanner(holder, force->GetIndex());
        if (spectating) {
            GetMainScreen().FocusCity(holder, c);
        } else {
            BlinkCity(holder, c);
        }
        const int s = spectating ? 1 : 0;
        SetPanelsShown(holder, {true, false, s != 0, false, s != 0});
    }
    FadeInMainScreen();
    // The pause lets a spectator see whose turn it is; a stand-in for the map shows nothing.
    if (spectating && holder != nullptr && holder->window != nullptr) {
        SetMainScreenInputLock(holder, 1);
        WaitOnMap(200);
        SetMainScreenInputLock(holder, 0);
    }
    // The wait above runs frames, so a request may have come in meanwhile; the force then gives no
    // commands this month.
    if (LeaveRequest() != kLeaveNone) {
        return 1;
    }
    if (HasMainScreen(holder)) {
        ApplyScreenModeChangesOfTurn(force, c, holder);
        if (!spectating) {
            SetPanelsShown(holder, MainScreenPanels::TopOnly());
        }
    }
    UpdateCutOffCities();
    ApplyActiveHisakuIncome(force);
    ExecuteCommands(force, holder);
    ReportHostilePlans(force, holder);
    ExecuteDistrictCommands(force, holder);
    // The holder was handed to the command steps, so the window is tested for again before it is
    // used.
    if (HasMainScreen(holder)) {
        RefreshTerritories(holder, force->GetIndex());
        if (!spectating) {
            SetPanelsShown(holder, MainScreenPanels::TopOnly());
        }
        RefreshMainScreen(holder);
    }
    RunFacilityTraining(force);
    // Recruits come after training here, whereas the player's turn adds them before its commands.
    AddIdleFacilityRecruits(force->GetIndex());
    PromoteRulerRank(force);
    force->UpdateActiveHisaku();
    DropRecruitsAlreadyServing(force);
    ClearActedFlags(force);
    RecordKnownOfficers(force->GetIndex());
    // Comes last, so the AI plans with the acted flags cleared and the rank already raised.
    RunForceStrategyAI(force, holder);
    return 1;
}
