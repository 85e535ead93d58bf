#include "game/game_flow.h"

#include "game/game.h"
#include "game/game_hooks.h"
#include "game/main_screen_control.h"
#include "game/month_start.h"
#include "game/month_turns.h"
#include "game/new_game.h"
#include "game/save_file.h"
#include "game/system_data.h"
#include "host/display.h"
#include "platform/err_log_file.h"
#include "platform/frame_step.h"
#include "world/force.h"
#include "world/game_data.h"
#include "world/rules/items_growth.h"
#include "world/rules/rule_notice.h"
#include "world/world_notice.h"

namespace {

FlowHooks& Flow()
{
    return GetGameHooks().flow;
}

bool s_onlinePass = false;

int AskYesNo(int messageId)
{
    WorldNotice notice;
    notice.messageId = messageId;
    if (Flow().askYesNo == nullptr) {
        // A quit asked while the window closes is a yes; any other question without the window no.
        if (IsWindowClosing()) {
            return 1;
        }
        LogSkippedStep("the yes/no question (answered no)");
        return 0;
    }
    return Flow().askYesNo(notice);
}

// Without the start menu the window stays up until it is closed, and the game then quits.
int RunStartDialog(int* scenario, int* force)
{
    if (Flow().runStartDialog != nullptr) {
        return Flow().runStartDialog(scenario, force);
    }
    LogSkippedStep("the start menu");
    while (FlowFrameStep() == 0) {
        PacedWait();
    }
    return kStartQuit;
}

void Call(void (*hook)(), const char* what)
{
    if (hook == nullptr) {
        LogSkippedStep(what);
        return;
    }
    hook();
}

} // namespace

int IsScenarioAvailable(int scenario)
{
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
        options.SetInt(kOptTouchNoticeShown, 1);
    }
    SaveSystemData();
}

void PlayOpening()
{
    ShowTouchNotice();
    if (Flow().fadeOutBgm != nullptr) {
        Flow().fadeOutBgm(1000);
    }
    Call(Flow().playOpening, "the opening and the title");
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
    bool save = false;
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
    if (Flow().playBgm != nullptr) {
        Flow().playBgm(1);
    }
    for (;;) {
        int scenario = -1, force = -1;
        const int r = RunStartDialog(&scenario, &force);
        switch (r) {
        case kStartNewGame:
            if (StartNewGame(scenario, force) == 1) {
                return kStartNewGame;
            }
            break;
        case kStartLoadedGame:
            GetGame()->SetLoadArgument(0);
            if (LoadGameFromSlot(nullptr) == 1) {
                RequestLoadedGameStart(GetGame()->GetLoadArgument());
                return kStartLoadedGame;
            }
            break;
        case kStartOfficerEditor:
            Call(Flow().runOfficerEditor, "the officer editor");
            break;
        case kStartOptions:
            Call(Flow().runOptionMenu, "the option menu");
            break;
        case kStartOnline:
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
    Call(Flow().runOnlineLoop, "the online mode");
}

int RunGame()
{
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
        if (Flow().showMenuBackground != nullptr) {
            Flow().showMenuBackground();
        }
        if (s_onlinePass) {
            // The online mode left the screen dark; its fade back belongs with it.
            LogSkippedStep("the fade back from the online mode");
            s_onlinePass = false;
        }
        ShowProgressNotices();
        const int r = RunStartMenu();
        if (Flow().hideMenuBackground != nullptr) {
            Flow().hideMenuBackground();
        }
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
    if (Flow().runMonthStart != nullptr) {
        Flow().runMonthStart();
        return;
    }
    RunMonthStartSeries();
}

void HandleReturnToTitle()
{
    GetGame()->SetLeaveRequest(kLeaveNone);
    SetFlowSpectatorMode(0);
}

void PlayEndingMovie()
{
    if (Flow().fadeOutBgm != nullptr) {
        Flow().fadeOutBgm(500);
    }
    Call(Flow().playEndingMovie, "the ending movie");
}

void HandleGameEnd()
{
    CGame* game = GetGame();
    game->SetLeaveRequest(kLeaveNone);
    if (game->GetEndCode() == 0) {
        if (Flow().runEventTrigger != nullptr) {
            Flow().runEventTrigger(2, -1, -1, -1);
        }
        Call(Flow().showEndingRecollections, "the ending recollections");
        PlayEndingMovie();
    }
    game->SetEndCode(2);
    SetFlowSpectatorMode(0);
}

void RunStrategyLoop(int isNewGame)
{
    CGame* game = GetGame();
    int mode = isNewGame == 1 ? 0 : 1;
    for (;;) {
        if (game->GetLeaveRequest() == kLeaveNone) {
            EnterMainScreen();
            MainScreenHooks& screens = GetGameHooks().mainScreen;
            if (mode == 2) {
                if (screens.showForceMap != nullptr) {
                    const CForce* player = GetPlayerForce();
                    screens.showForceMap(player != nullptr ? player->GetIndex() : -1);
                }
                RunMonthStart();
                if (screens.closeForceMap != nullptr) {
                    screens.closeForceMap();
                }
            }
            if (game->GetLeaveRequest() == kLeaveNone) {
                RunMonthTurns(mode == 0 ? 1 : 0, mode == 1 ? 1 : 0);
            }
            if (screens.closeForceMap != nullptr) {
                screens.closeForceMap();
            }
            LeaveMainScreen();
        }
        FadeInMainScreen();
        switch (game->GetLeaveRequest()) {
        case kLeaveNone:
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
    if (Flow().chooseSaveFile == nullptr) {
        LogSkippedStep("the save list");
        return 0;
    }
    char name[260] = {};
    if (!Flow().chooseSaveFile(name, int(sizeof(name)), owner)) {
        return 0;
    }
    // A refused file leaves the running game as it was.
    return LoadGameFromFile(name);
}

int RunSaveDialog()
{
    EnumerateSaveSlots();
    if (Flow().runSaveDialog == nullptr) {
        LogSkippedStep("the save dialog");
        return 0;
    }
    return Flow().runSaveDialog();
}
