/*
 * Keeps the current implementation of six ports and hands it to the game flow, which can then call
 * screens, menus, battles and sound without knowing who carries them out. Each getter returns the
 * port last given to its setter, or a static "none" object while that pointer is null, so callers
 * need no null test. The none objects answer values that let the flow move on, and many of their
 * steps are reported through LogSkippedStep. ResetGamePorts puts this shared state back between
 * tests.
 */
#include "game/game_ports.h"

#include <set>
#include <string>

#include "game/game.h"
#include "game/game_flow.h"
#include "game/main_screen_control.h"
#include "platform/err_log_file.h"
#include "platform/frame_step.h"
#include "world/player_port.h"
#include "world/rules/rule_notice.h"
#include "world/world_notice.h"

namespace {

// The texts already logged, compared by content. Two operations with the same text share one line:
// after AutoHaizokuForCity has logged "the facility postings", IssueHaizoku adds nothing.
std::set<std::string> s_skipped;

// The "none" ports: what the flow gets while nothing is installed (a bare test, a screen gone).
// Each operation logs once and answers its none value.
class CNoMainScreen final : public IMainScreen {
public:
    bool Create(MainScreenHolder*, bool, int, bool) override { return Skip("the main screen", false); }
    // Only forgets the window; nothing is closed or freed here. The holder may have been filled by
    // a port installed earlier, so both fields are cleared although this class's Create fills
    // neither.
    void Destroy(MainScreenHolder* holder) override
    {
        if (holder != nullptr) {
            holder->window = nullptr;
            holder->standIn = false;
        }
    }
    // The empty methods skip quietly: no log line shows that they were called, so a missing redraw
    // or fade cannot be traced through the log.
    void SetPanelsShown(MainScreenHolder*, const MainScreenPanels&) override {}
    void Refresh(MainScreenHolder*) override {}
    void RefreshTerritories(MainScreenHolder*, int) override {}
    void BlinkCity(MainScreenHolder*, int, int, bool) override {}
    void FocusCity(MainScreenHolder*, int) override {}
    bool SetMarkersActive(MainScreenHolder*, bool) override { return false; }
    void SetInputLock(MainScreenHolder*, bool) override {}
    // SetInputLock stores nothing, so this answers unlocked even right after a lock was set.
    bool GetInputLock(const MainScreenHolder*) override { return false; }
    void ShowForceBanner(MainScreenHolder*, int) override {}
    void ShowArmyMarch(MainScreenHolder*, int, int) override {}
    void ShowCityMarks(MainScreenHolder*, const uint32_t*) override {}
    void PaintCityColor(MainScreenHolder*, int, int) override {}
    void FadeCityTints(MainScreenHolder*, const uint32_t (*)[2], int) override {}
    // Returns true without writing the result, so what the caller put there before the call is
    // what it reads afterwards.
    bool PollResult(MainScreenHolder*, MainScreenResult*) override
    {
        // Without the screen the player can issue nothing: his turn ends at once.
        return Skip("the main screen's commands", true);
    }
    bool GetPendingScreenMode(const MainScreenHolder*, MainScreenMode*) override { return false; }
    void RunFunctionMenu(MainScreenHolder*) override { Skip("the function menu"); }
    void EnterScreens() override { Skip("the strategy screens' resources"); }
    void LeaveScreens() override {}
    void FadeOut() override {}
    void FadeIn() override {}
    void FadeToBlack() override {}
    void ShowForceMap(int) override {}
    void CloseForceMap() override {}
    void BlinkCities(uint64_t) override {}
    void BlinkMarkedCities(MainScreenHolder*, const int*) override {}
    void RecordFacilityWorkFlags() override {}
    void ClearFacilityWorkFlags() override {}
    void ShowHisakuActivation(MainScreenHolder*, int, int) override
    {
        LogSkippedStep("the secret strategy's activation picture");
    }

private:
    // T follows the value passed, so a bool method returns Skip(..., false) directly. With the
    // text alone T falls back to int and the returned 0 is dropped, which lets void methods call
    // it as a plain statement.
    template <typename T = int> static T Skip(const char* what, T value = T())
    {
        LogSkippedStep(what);
        return value;
    }
};

class CNoStartMenus final : public IStartMenus {
public:
    void PlayOpeningMovie(int, bool) override { LogSkippedStep("the opening movie"); }
    void PlayLogoSequence() override { LogSkippedStep("the logo sequence"); }
    int RunTitle() override
    {
        LogSkippedStep("the title");
        // 1 stands for input at the title. With 0, the timeout answer, the flow would show the
        // title again, and with nobody to press a key that would go on without end.
        return 1;
    }
    int RunStartDialog(int*, int*) override
    {
        // The window stays up until it is closed, and the game then quits.
        LogSkippedStep("the start menu");
        // Runs one frame step per round until FlowFrameStep gives something other than 0. Scenario
        // and force are left unwritten, as the quit code that follows starts no game.
        while (FlowFrameStep() == 0) {
            PacedWait();
        }
        return kStartQuit;
    }
    void RunOfficerEditor() override { LogSkippedStep("the officer editor"); }
    void RunOptionMenu() override { LogSkippedStep("the option menu"); }
    void ShowMenuBackground() override {}
    void HideMenuBackground() override {}
    bool ChooseSaveFile(char*, int, bool) override
    {
        LogSkippedStep("the save list");
        // False means that no file was chosen; the name buffer is not touched, so it must not be
        // read after this answer.
        return false;
    }
    int RunSaveDialog() override
    {
        LogSkippedStep("the save dialog");
        return 0;
    }
    void RunOnlineLoop() override { LogSkippedStep("the online mode"); }
    void FadeToOnline() override { LogSkippedStep("the fade into the online mode"); }
    void FadeBackFromOnline() override { LogSkippedStep("the fade back from the online mode"); }
};

class CNoPlayerFlow final : public IPlayerFlow {
public:
    bool AskYesNo(const WorldNotice&) override
    {
        // A quit asked while the window closes is a yes; any other question without the window no.
        if (IsWindowClosing()) {
            return true;
        }
        LogSkippedStep("the yes/no question (answered no)");
        return false;
    }
    // Without the message window's speaker the line is a plain notice.
    void ShowPersonNotice(int, const WorldNotice& notice) override { GetPlayerPort().ShowNotice(notice); }
    // Drops the speaker and asks the plain question, so both kinds follow the same rule: yes while
    // the window closes, otherwise no, with one shared log line.
    bool AskPersonYesNo(int, const WorldNotice& notice) override { return AskYesNo(notice); }
    bool AskSpecialItems() override
    {
        LogSkippedStep("the special items' question (answered no)");
        return false;
    }
    void ShowAnnouncementPicture(int) override {}
    void ShowNewOfficerDialog(int, int) override { LogSkippedStep("the new-officer dialog"); }
    int ShowSalaryRaiseDialog(std::span<const int>, int*) override
    {
        LogSkippedStep("the salary-raise dialog (nobody chosen)");
        // Zero chosen; the array behind the second parameter stays unwritten.
        return 0;
    }
    void ShowGuideNotice(int, int, const WorldNotice&) override { LogSkippedStep("the guidance line"); }
    void EndGuidance() override {}
    int PickPetition(std::span<const int>, const int*) override
    {
        LogSkippedStep("the petition list (cancelled)");
        // The answer is a position in the list, so 0 would pick the first petition; cancelling
        // needs -1.
        return -1;
    }
    int PickPetitionOfficer(std::span<const int>) override
    {
        LogSkippedStep("the petition's officer list (cancelled)");
        return -1;
    }
    // Without the message layer the flow keeps its own flag.
    void SetSpectatorMode(bool on) override { m_spectating = on; }
    bool IsSpectatorMode() override { return m_spectating; }
    void PlayEndingMovie() override { LogSkippedStep("the ending movie"); }
    void ShowEndingRecollections() override { LogSkippedStep("the ending recollections"); }
    void ShowAfterBattleDialog(const AfterBattleResult&) override { LogSkippedStep("the after-battle report"); }
    bool AskKeepCapturedRuler(int, int) override
    {
        LogSkippedStep("the captured ruler's dialog (released)");
        return true;
    }
    void ShowCapturePicture() override { LogSkippedStep("the capture picture"); }
    void ShowTurnReports(std::span<const int>) override { LogSkippedStep("the turn report list"); }

    // Belongs to the static none object, so it outlives a change of ports: set to true here, then
    // hidden by an installed port, it is still true once that port is removed. It is public so
    // that ResetGamePorts can clear it.
    bool m_spectating = false;
};

class CNoStrategyFlow final : public IStrategyFlow {
public:
    void ExecuteForceCommands(int, MainScreenHolder*) override { LogSkippedStep("the command records' execution"); }
    void ExecuteDistrictCommands(int, MainScreenHolder*) override {}
    // The turns still run without the strategy screens; each force's own AI step is skipped.
    bool HasStrategyAi() override { return true; }
    void RunStrategyAi(int, MainScreenHolder*) override { LogSkippedStep("the strategy AI"); }
    int ChooseHisakuTargets(int, const int*, int*) override { return 0; }
    void RunCollectMoneyAction(int) override { LogSkippedStep("the collect-money action"); }
    void RunForceRedistribution(int) override { LogSkippedStep("the force's redistribution"); }
    bool HasHistoryDiverged(int) override { return false; }
    void AutoHaizokuForCity(int) override { LogSkippedStep("the facility postings"); }
    void IssueHaizoku(int, int) override { LogSkippedStep("the facility postings"); }
    bool CanSortieFromCity(int, int, int* reason, int) override
    {
        LogSkippedStep("the sortie check (no army forms to defend or join)");
        // A caller that wants only the yes or no may pass null; any other gets a defined value
        // along with the refusal.
        if (reason != nullptr) {
            *reason = 0;
        }
        return false;
    }
    int RunPartnerSortieDialog(int, int, int, int) override { return -1; }
    int RunDefenderSortieDialog(int, int, int) override { return -1; }
    int RunDefencePartnerSortieDialog(int, int, int, int, int) override { return -1; }
};

class CNoBattleFlow final : public IBattleFlow {
public:
    int PickBattleHisaku(int) override { return -1; }
    int PickAiBattleHisaku(int, int, int) override { return -1; }
    int StartArmyBattle(const int*, const int*, bool) override
    {
        LogSkippedStep("the battle run (the armies meet without a fight)");
        // 1 would tell the flow that the player left for the title from inside the battle; 0 lets
        // the month go on after the armies meet.
        return 0;
    }
    int RunSampleBattle(bool) override
    {
        LogSkippedStep("the practice battle");
        return 0;
    }
    void ResetBattleTallies() override {}
};

class CNoEventsAndSound final : public IEventsAndSound {
public:
    int RunEventTrigger(int, int, int, int) override
    {
        LogSkippedStep("the event scripts");
        return 0;
    }
    void PlayBgm(int) override {}
    void FadeOutBgm(int) override {}
    int GetBgmVolume() override { return -1; }
    void FadeBgmVolumeTo(int) override {}
    // Without the sound manager's channels the sound is a plain one.
    int PlaySoundOnChannel(int id) override
    {
        PlayRuleSe(id);
        return -1;
    }
    void StopSoundChannel(int, int) override {}
    void ApplyVolumes(int, int, int) override {}
    void PlayPersonVoiceToPerson(int, int, int) override {}
    void PlayPersonVoice(int, int) override {}
    void PlayPersonVoiceLine(int, int) override {}
};

// One static object per port, so a reference from a getter stays valid until the program ends and
// resetting the ports allocates nothing.
CNoMainScreen s_noMainScreen;
CNoStartMenus s_noStartMenus;
CNoPlayerFlow s_noPlayerFlow;
CNoStrategyFlow s_noStrategyFlow;
CNoBattleFlow s_noBattleFlow;
CNoEventsAndSound s_noEventsAndSound;

// The installed ports, null for none. They are not owned: whoever installs one must keep it alive
// until it is replaced or reset. The nulls are in place before any constructor runs, so a getter
// called while another file's statics are built, as in headless_run.cpp, finds a null and not
// garbage.
IMainScreen* s_mainScreen = nullptr;
IStartMenus* s_startMenus = nullptr;
IPlayerFlow* s_playerFlow = nullptr;
IStrategyFlow* s_strategyFlow = nullptr;
IBattleFlow* s_battleFlow = nullptr;
IEventsAndSound* s_eventsAndSound = nullptr;

} // namespace

// The choice is made at each call. A reference kept from before SetMainScreen goes on naming the
// earlier port, so fetch it anew after ports may have changed. The other getters work alike.
IMainScreen& GetMainScreen()
{
    return s_mainScreen != nullptr ? *s_mainScreen : s_noMainScreen;
}

// The getter's answer looks the same for a real screen and the none port, so code that must tell
// them apart asks here.
bool IsMainScreenInstalled()
{
    return s_mainScreen != nullptr;
}

// Null brings the none port back. The previous port is neither destroyed nor told, here and in the
// other setters.
void SetMainScreen(IMainScreen* screen)
{
    s_mainScreen = screen;
}

// Gives the none port even while a real screen is installed, and leaves the installed one in
// place.
IMainScreen& GetNoneMainScreen()
{
    return s_noMainScreen;
}

IStartMenus& GetStartMenus()
{
    return s_startMenus != nullptr ? *s_startMenus : s_noStartMenus;
}

void SetStartMenus(IStartMenus* port)
{
    s_startMenus = port;
}

IPlayerFlow& GetPlayerFlow()
{
    return s_playerFlow != nullptr ? *s_playerFlow : s_noPlayerFlow;
}

void SetPlayerFlow(IPlayerFlow* port)
{
    s_playerFlow = port;
}

IStrategyFlow& GetStrategyFlow()
{
    return s_strategyFlow != nullptr ? *s_strategyFlow : s_noStrategyFlow;
}

void SetStrategyFlow(IStrategyFlow* port)
{
    s_strategyFlow = port;
}

IBattleFlow& GetBattleFlow()
{
    return s_battleFlow != nullptr ? *s_battleFlow : s_noBattleFlow;
}

void SetBattleFlow(IBattleFlow* port)
{
    s_battleFlow = port;
}

IEventsAndSound& GetEventsAndSound()
{
    return s_eventsAndSound != nullptr ? *s_eventsAndSound : s_noEventsAndSound;
}

void SetEventsAndSound(IEventsAndSound* port)
{
    s_eventsAndSound = port;
}

// Drops the pointers without deleting the ports, then puts back state that would outlast them: the
// spectator flag, the month start limit, the game clock and the log's memory. A setting added for
// tests needs its reset here too, or it leaks from one test into the next.
void ResetGamePorts()
{
    s_mainScreen = nullptr;
    s_startMenus = nullptr;
    s_playerFlow = nullptr;
    s_strategyFlow = nullptr;
    s_battleFlow = nullptr;
    s_eventsAndSound = nullptr;
    s_noPlayerFlow.m_spectating = false;
    SetMonthStartLimit(-1);
    FixGameClock(0);
    // With the memory empty, the next test logs its first skipped steps again, whatever ran before
    // it.
    s_skipped.clear();
}

// The insert reports true only for a text not yet in the set, so test and entry are one step. If
// two battles are skipped, the first call stores the battle text and writes the line; the second
// finds it and writes nothing. The text must not be null, as a std::string is built from it.
void LogSkippedStep(const char* what)
{
    if (s_skipped.insert(what).second) {
        LogLine((std::string("game flow: ") + what + " is not available; the step is skipped\n").c_str());
    }
}
