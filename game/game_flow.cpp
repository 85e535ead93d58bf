/*
 * Drives the program from start-up through the opening, the start menu and the monthly strategy
 * loop, and back to the menu. RunGame is the outer loop: each round reloads the base scenario,
 * runs the start menu and enters the chosen mode. Inside RunStrategyLoop, control passes through
 * the leave request in the game object: code deep in a turn sets it, and the loop reads it between
 * steps to go on, restart with a loaded game or return. Whoever handles a request must clear it,
 * or the next game would stop before its first turn.
 */
#include "game/game_flow.h"

#include "game/game.h"
#include "game/game_ports.h"
#include "game/main_screen_control.h"
#include "game/month_start.h"
#include "game/month_turns.h"
#include "game/new_game.h"
#include "game/save_file.h"
#include "game/system_data.h"
#include "host/display.h"
#include "platform/err_log_file.h"
#include "platform/frame_step.h"
#include "platform/main_window.h"
#include "world/force.h"
#include "world/game_data.h"
#include "world/rules/items_growth.h"
#include "world/rules/rule_notice.h"
#include "world/world_notice.h"

namespace {

constexpr int kTitleMovie = 2;
// The system data was damaged: the settings and records start again from the defaults.
constexpr int kSystemDataResetMessage = 5013;

// Set after the online loop and consumed in the next round of RunGame, where the cover is lifted.
bool s_onlinePass = false;
// Negative means no limit, and months are then not counted either.
int s_monthLimit = -1;
int s_monthStarts = 0;

int AskYesNo(int messageId)
{
    WorldNotice notice;
    notice.messageId = messageId;
    return GetPlayerFlow().AskYesNo(notice) ? 1 : 0;
}

} // namespace

int IsScenarioAvailable(int scenario)
{
    // Scenario 8 depends on the unlock flag. Other numbers are reported as available without a
    // range check.
    if (scenario == 8) {
        return GetGameOptions().IsBonusScenarioUnlocked() != 0 ? 1 : 0;
    }
    return 1;
}

void ShowTouchNotice()
{
    GameOptionsRecord& options = GetGameOptions();
    if (options.GetInt(kOptTouchNoticeShown) != 0) {
        return;
    }
    if ((host::GetSystemMetrics(host::SM_DIGITIZER) & host::NID_MULTI_INPUT) != 0) {
        options.SetInt(kOptOperationType, 1); // touch
        ShowRuleNotice(5149, {});
        // Marked after the notice has been shown. Without touch hardware the flag stays clear, so
        // the check is repeated at the next start.
        options.SetInt(kOptTouchNoticeShown, 1);
    }
    SaveSystemData();
}

void PlayOpening()
{
    ShowTouchNotice();
    GetEventsAndSound().FadeOutBgm(1000);
    IStartMenus& menus = GetStartMenus();
    // Evaluated again before each title movie, so minimizing the window or switching movies off
    // takes effect on the next pass.
    const auto moviesShown = [] { return IsMovieEnabled() != 0 && IsMainWindowMinimized() == 0; };
    if (moviesShown()) {
        // The second movie can be skipped once the opening has been seen to its end on an earlier run.
        GameOptionsRecord& options = GetGameOptions();
        menus.PlayOpeningMovie(0, false);
        menus.PlayOpeningMovie(1, options.GetInt(kOptOpeningMovieSeen) == 1);
        // This changes the options in memory; RunGame saves them once the opening returns.
        options.SetInt(kOptOpeningMovieSeen, 1);
    } else {
        menus.PlayLogoSequence();
    }
    for (;;) {
        if (moviesShown()) {
            menus.PlayOpeningMovie(kTitleMovie, true);
        }
        if (menus.RunTitle() != 0 || IsWindowClosing()) {
            return;
        }
    }
}

void ShowProgressNotices()
{
    GameOptionsRecord& options = GetGameOptions();
    const auto anyCleared = [&options] {
        for (int n = 1; n <= 7; ++n) {
            if (options.IsScenarioCleared(n) != 0) {
                return true;
            }
        }
        return false;
    };
    if (TakeSystemDataResetNotice()) {
        ShowRuleNotice(kSystemDataResetMessage, {});
    }
    bool save = false;
    // The two notices are independent. With scenario 3 just cleared and neither shown yet, both
    // appear in this call, and the save in the unlock branch below covers both marks.
    if (options.IsSeenOnce(3) == 0 && anyCleared()) {
        PlayRuleSe(15);
        ShowRuleNotice(5080, {});
        options.MarkSeenOnce(3);
        save = true;
    }
    if (options.IsBonusScenarioUnlocked() == 0 && anyCleared()) {
        ShowRuleNotice(5135, {});
        options.UnlockBonusScenario();
        SaveSystemData();
        return;
    }
    if (save) {
        SaveSystemData();
    }
}

int RunStartMenu()
{
    GetEventsAndSound().PlayBgm(1);
    for (;;) {
        // Reset on each pass, so a choice from a failed start does not carry over into the next
        // one.
        int scenario = -1, force = -1;
        const int r = GetStartMenus().RunStartDialog(&scenario, &force);
        switch (r) {
        case kStartNewGame:
            if (StartNewGame(scenario, force) == 1) {
                return kStartNewGame;
            }
            break;
        case kStartLoadedGame:
            // LoadGameFromSlot rejects arguments outside 0 to 8, so a value left from earlier is
            // replaced before the call.
            GetGame()->SetLoadArgument(0);
            if (LoadGameFromSlot(nullptr) == 1) {
                // The request makes the strategy loop skip its first turn pass, reset the world
                // around the loaded records and then begin.
                RequestLoadedGameStart(GetGame()->GetLoadArgument());
                return kStartLoadedGame;
            }
            break;
        case kStartOfficerEditor:
            GetStartMenus().RunOfficerEditor();
            break;
        case kStartOptions:
            GetStartMenus().RunOptionMenu();
            break;
        case kStartOnline:
            GetStartMenus().FadeToOnline();
            return kStartOnline;
        case kStartQuit:
            return kStartQuit;
        default:
            break;
        }
        if (IsWindowClosing()) {
            return kStartQuit;
        }
    }
}

void RunOnlineLoop()
{
    GetStartMenus().RunOnlineLoop();
}

int RunGame()
{
    // Without the base scenario there is nothing to run, so this returns 0 before any screen is
    // shown; a normal exit returns 1.
    if (InitGame() == 0) {
        return 0;
    }
    LogLine("begin openning\n");
    PlayOpening();
    LogLine("end openning\n");
    SaveSystemData();
    for (;;) {
        SetFlowSpectatorMode(0);
        LoadScenarioIntoWorld(0);
        GetStartMenus().ShowMenuBackground();
        if (s_onlinePass) {
            // The online mode leaves its cover over the screen; lifted over the menu background.
            GetStartMenus().FadeBackFromOnline();
            s_onlinePass = false;
        }
        ShowProgressNotices();
        const int r = RunStartMenu();
        GetStartMenus().HideMenuBackground();
        if (r == kStartNewGame || r == kStartLoadedGame) {
            LoadSystemData();
            UpdateTurnOrder();
            RunStrategyLoop(r == kStartNewGame ? 1 : 0);
        } else if (r == kStartOnline) {
            LoadSystemData();
            RunOnlineLoop();
            s_onlinePass = true;
        } else if (r == kStartQuit) {
            if (AskYesNo(5025) != 0) {
                return 1;
            }
        }
        if (GetGame()->GetEndCode() == 1 || IsWindowClosing()) {
            return 1;
        }
    }
}

void RunMonthStart()
{
    // The count rises before the comparison: with a limit of 3 and none run yet, two month starts
    // go through and the third returns to the title.
    if (s_monthLimit >= 0 && ++s_monthStarts >= s_monthLimit) {
        RequestReturnToTitle();
        return;
    }
    RunMonthStartSeries();
}

void HandleReturnToTitle()
{
    // Left uncleared, this request would make the next strategy loop skip its turns and return at
    // once.
    GetGame()->SetLeaveRequest(kLeaveNone);
    SetFlowSpectatorMode(0);
}

void PlayEndingMovie()
{
    GetEventsAndSound().FadeOutBgm(500);
    GetPlayerFlow().PlayEndingMovie();
}

void HandleGameEnd()
{
    CGame* game = GetGame();
    game->SetLeaveRequest(kLeaveNone);
    // The closing event, recollections and movie belong to a won game; other end codes go straight
    // to the cleanup.
    if (game->GetEndCode() == 0) {
        GetEventsAndSound().RunEventTrigger(2, -1, -1, -1);
        GetPlayerFlow().ShowEndingRecollections();
        PlayEndingMovie();
    }
    // Replaces the end code with 2 so that RunGame, which exits on 1, goes back to the start menu
    // after a finished game.
    game->SetEndCode(2);
    SetFlowSpectatorMode(0);
}

void RunStrategyLoop(int isNewGame)
{
    CGame* game = GetGame();
    // Mode 0 is the first pass of a new game, 1 the first pass after a load and 2 each later
    // month. The first two skip the month start and go directly to the turns.
    int mode = isNewGame == 1 ? 0 : 1;
    // The city screen's completion marks belong to one game: none carry over from the last.
    GetMainScreen().ClearFacilityWorkFlags();
    for (;;) {
        if (game->GetLeaveRequest() == kLeaveNone) {
            EnterMainScreen();
            IMainScreen& screens = GetMainScreen();
            if (mode == 2) {
                const CForce* player = GetPlayerForce();
                screens.ShowForceMap(player != nullptr ? player->GetIndex() : -1);
                RunMonthStart();
                screens.CloseForceMap();
            }
            // Checked again because the month start can itself raise a request, for example when
            // the month limit is reached; the turns must not run then.
            if (game->GetLeaveRequest() == kLeaveNone) {
                RunMonthTurns(mode == 0 ? 1 : 0, mode == 1 ? 1 : 0);
            }
            screens.CloseForceMap();
            LeaveMainScreen();
        }
        FadeInMainScreen();
        switch (game->GetLeaveRequest()) {
        case kLeaveNone:
            // Nobody asked to leave, so the next pass opens with a month start.
            mode = 2;
            break;
        case kLeaveReturnToTitle:
            HandleReturnToTitle();
            return;
        case kLeaveGameEnd:
            HandleGameEnd();
            return;
        case kLeaveStartLoadedGame:
            // Re-binds the tables to the records just loaded and rebuilds the derived state.
            GetGameData()->Reset();
            GetMainScreen().ClearFacilityWorkFlags();
            // Cleared after the reset, so the next pass enters the main screen and runs the turns
            // as a loaded game.
            game->SetLeaveRequest(kLeaveNone);
            mode = 1;
            break;
        default:
            return;
        }
    }
}

int LoadGameFromSlot(MainScreenHolder* owner)
{
    const int argument = GetGame()->GetLoadArgument();
    if (argument < 0 || argument > 8) {
        return 0;
    }
    char name[260] = {};
    // A null owner tells the chooser that the call comes from the start menu. Cancelling returns 0
    // with no message, unlike a refused file.
    if (!GetStartMenus().ChooseSaveFile(name, int(sizeof(name)), owner != nullptr)) {
        return 0;
    }
    // A refused file leaves the running game as it was, and the player is told why.
    SaveRefusal why = SaveRefusal::kNone;
    int error = 0;
    if (LoadGameFromFile(name, &why, &error) == 1) {
        return 1;
    }
    ShowSaveRefusal(why, error);
    return 0;
}

int RunSaveDialog()
{
    // The slots are listed afresh before the dialog opens, so that it does not work from an
    // outdated list.
    EnumerateSaveSlots();
    return GetStartMenus().RunSaveDialog();
}

void SetMonthStartLimit(int limit, int monthsAlreadyRun)
{
    s_monthLimit = limit;
    // Months already run count towards the limit: a limit of 12 with 10 run lets one more month
    // start through.
    s_monthStarts = monthsAlreadyRun;
}

int GetMonthStartCount()
{
    return s_monthStarts;
}
