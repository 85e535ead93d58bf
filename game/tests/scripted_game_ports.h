/*
 * Lets tests run the game flow without windows, dialogs, battles or sound. A double combines one
 * port interface with its own CScriptedLog, so its call lines and queues are separate from those
 * of the other doubles, and the order of calls between two doubles is not kept. A typical call
 * appends its line and then takes its result from the front of a queue, falling back to a fixed
 * result when that queue is empty. Tests fill the queues before running the flow and read the
 * lines and stored values afterwards. Some calls leave no line and merely set or return a member.
 */
#pragma once

#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <vector>

#include "game/after_battle_result.h"
#include "game/game_ports.h"
#include "game/main_screen.h"
#include "world/player_port.h"
#include "world/world_notice.h"

// The tests' scripted doubles of the game flow's ports: each records the operations asked of it
// (one line each, "Name a b c") and answers questions and picks from its queues, the none answer
// once a queue is empty. A test installs what it scripts with ScriptedGamePorts::Install.

struct ScriptedNotice {
    // The name of the method that showed or asked the notice, as it also appears in the call line.
    std::string op;
    // Stays -1 for a question that no person speaks, as in AskYesNo.
    int speaker = -1;
    WorldNotice notice;
};

// The recording and scripting half of the doubles. One queue of answers and one of picks serve all
// the operations of a double, so a test must queue them in the order in which the flow will ask,
// whichever method does the asking.
class CScriptedLog {
public:
    std::vector<std::string> calls;
    // Answers of the yes/no questions, then answerWhenEmpty.
    std::deque<bool> answers;
    bool answerWhenEmpty = false;
    // Picks (positions, ids, counts), then -1.
    std::deque<int> picks;

    // The arguments go through std::to_string, so they must be numbers. Record("Create", 1, 9)
    // gives "Create 1 9", and a call without arguments gives the bare name with no space after it.
    template <typename... Args> void Record(const char* op, Args... args)
    {
        std::string line = op;
        // Appended in two steps: " " + to_string(...) inserts at the front, which GCC 12 at -O3
        // wrongly reports as an overlapping memcpy (-Wrestrict).
        ((line += ' ', line += std::to_string(args)), ...);
        calls.push_back(line);
    }
    // Takes one answer off the queue. When the queue is empty answerWhenEmpty is returned and
    // stays as it is, so it serves any number of further questions.
    bool Answer()
    {
        if (answers.empty()) {
            return answerWhenEmpty;
        }
        const bool a = answers.front();
        answers.pop_front();
        return a;
    }
    int Pick()
    {
        // -1 means nothing picked. A test can also queue a -1 itself to refuse one pick and still
        // script the ones after it.
        if (picks.empty()) {
            return -1;
        }
        const int p = picks.front();
        picks.pop_front();
        return p;
    }
    // How often an operation was asked (lines starting with name, then a space or the end).
    int Count(const std::string& name) const
    {
        int n = 0;
        for (const std::string& line : calls) {
            // The space after the name keeps longer names out: "PlayPersonVoice" counts
            // "PlayPersonVoice 3 1" but not "PlayPersonVoiceLine 3 1". Arguments may be part of
            // the name, so "Create 1" counts the calls whose first argument was 1.
            n += line == name || line.rfind(name + " ", 0) == 0 ? 1 : 0;
        }
        return n;
    }
};

// Plays the main window with marks in the caller's holder in place of a real window. Create sets
// the marks, GetPendingScreenMode looks at the holder and at the first pending mode, and Destroy
// clears standIn. Results for PollResult come from a queue of their own.
class CScriptedMainScreen : public IMainScreen, public CScriptedLog {
public:
    // Polls end the turn at once unless a test scripts otherwise.
    std::deque<MainScreenResult> results;
    // Off: no window is made (the flow runs as without the screens).
    bool makesWindows = true;

    bool Create(MainScreenHolder* holder, bool cityScreen, int city, bool) override
    {
        Record("Create", cityScreen ? 1 : 0, city);
        // Checked after the call is recorded, so a refused window still counts as a Create. The
        // holder is left untouched.
        if (!makesWindows) {
            return false;
        }
        holder->standIn = true;
        holder->isCityScreen = cityScreen ? 1 : 0;
        return true;
    }
    void Destroy(MainScreenHolder* holder) override
    {
        Record("Destroy");
        // The holder is asked before standIn is cleared, while it is still as the flow used it.
        // Destroying a holder that is not open uses up no pending mode, so the next window still
        // gets it.
        if (holder->IsOpen() && !pendingModes.empty()) {
            pendingModes.pop_front();
        }
        holder->standIn = false;
    }
    void SetPanelsShown(MainScreenHolder*, const MainScreenPanels& p) override
    {
        Record("SetPanelsShown", p.top, p.left, p.right, p.extra, p.commands);
    }
    // Leaves no line, so the recorded calls do not depend on how often the flow redraws.
    void Refresh(MainScreenHolder*) override {}
    void RefreshTerritories(MainScreenHolder*, int force) override { Record("RefreshTerritories", force); }
    void BlinkCity(MainScreenHolder*, int city, int times, bool) override { Record("BlinkCity", city, times); }
    void FocusCity(MainScreenHolder*, int city) override { Record("FocusCity", city); }
    bool SetMarkersActive(MainScreenHolder*, bool active) override
    {
        Record("SetMarkersActive", active ? 1 : 0);
        // Returns the state from before the call, so the caller can put it back later. The markers
        // start as active.
        const bool previous = m_markers;
        m_markers = active;
        return previous;
    }
    // The lock is not recorded. A test reads inputLock, which holds the last value set and not how
    // often it changed.
    void SetInputLock(MainScreenHolder*, bool locked) override { inputLock = locked; }
    bool GetInputLock(const MainScreenHolder*) override { return inputLock; }
    bool inputLock = false;
    void ShowForceBanner(MainScreenHolder*, int force) override { Record("ShowForceBanner", force); }
    void ShowArmyMarch(MainScreenHolder*, int from, int to) override { Record("ShowArmyMarch", from, to); }
    void ShowCityMarks(MainScreenHolder*, const uint32_t*) override { Record("ShowCityMarks"); }
    void PaintCityColor(MainScreenHolder*, int city, int force) override { Record("PaintCityColor", city, force); }
    void FadeCityTints(MainScreenHolder*, const uint32_t (*)[2], int steps) override { Record("FadeCityTints", steps); }
    bool PollResult(MainScreenHolder*, MainScreenResult* result) override
    {
        Record("PollResult");
        *result = MainScreenResult();
        // The result has already been reset to its default, so with an empty queue the caller sees
        // that default and nothing left from an earlier poll. The return value is true in both
        // cases.
        if (!results.empty()) {
            *result = results.front();
            results.pop_front();
        }
        return true;
    }
    // The screen-mode changes asked for on the windows: the open window asks for the first, and
    // closing it takes that one off.
    std::deque<MainScreenMode> pendingModes;
    // Looks at the first mode without taking it off, so repeated questions about one open window
    // get the same reply until Destroy removes it. On false the mode is not written.
    bool GetPendingScreenMode(const MainScreenHolder* holder, MainScreenMode* mode) override
    {
        if (!holder->IsOpen() || pendingModes.empty()) {
            return false;
        }
        *mode = pendingModes.front();
        return true;
    }
    void RunFunctionMenu(MainScreenHolder*) override { Record("RunFunctionMenu"); }
    void EnterScreens() override { Record("EnterScreens"); }
    void LeaveScreens() override { Record("LeaveScreens"); }
    void FadeOut() override { Record("FadeOut"); }
    void FadeIn() override { Record("FadeIn"); }
    void FadeToBlack() override { Record("FadeToBlack"); }
    void ShowForceMap(int force) override { Record("ShowForceMap", force); }
    void CloseForceMap() override {}
    void BlinkCities(uint64_t) override { Record("BlinkCities"); }
    void BlinkMarkedCities(MainScreenHolder*, const int* flags) override
    {
        int first = -1;
        int count = 0;
        // Sums up the forty flags as the first marked city and the number marked: flags set for
        // cities 3 and 7 give "BlinkMarkedCities 3 2". A null pointer skips the loop and gives
        // "BlinkMarkedCities -1 0".
        for (int c = 0; c < 40 && flags != nullptr; ++c) {
            first = flags[c] != 0 && first == -1 ? c : first;
            count += flags[c] != 0 ? 1 : 0;
        }
        Record("BlinkMarkedCities", first, count);
    }
    void RecordFacilityWorkFlags() override { Record("RecordFacilityWorkFlags"); }
    void ClearFacilityWorkFlags() override { Record("ClearFacilityWorkFlags"); }
    void ShowHisakuActivation(MainScreenHolder*, int hisaku, int force) override
    {
        Record("ShowHisakuActivation", hisaku, force);
    }

private:
    bool m_markers = true;
};

// Runs the title, the start dialog and the save list from three queues of their own. With empty
// queues the title returns 1, the start dialog returns 5 to quit and the save list chooses
// nothing, so an unscripted flow is not held in the menus.
class CScriptedStartMenus : public IStartMenus, public CScriptedLog {
public:
    // Start dialog results with their scenario and force, then quit.
    struct Start {
        // The defaults describe quitting with nothing chosen, so a test that starts a game has to
        // set the result as well as the scenario and force.
        int result = 5;
        int scenario = -1;
        int force = -1;
    };
    std::deque<Start> starts;
    // The save list's chosen file names, then none.
    std::deque<std::string> saveFiles;

    // The title's results (0: it timed out), then 1.
    std::deque<int> titles;

    void PlayOpeningMovie(int movie, bool skippable) override { Record("PlayOpeningMovie", movie, skippable ? 1 : 0); }
    void PlayLogoSequence() override { Record("PlayLogoSequence"); }
    int RunTitle() override
    {
        Record("RunTitle");
        if (titles.empty()) {
            return 1;
        }
        const int r = titles.front();
        titles.pop_front();
        return r;
    }
    int RunStartDialog(int* scenario, int* force) override
    {
        Record("RunStartDialog");
        // On this path scenario and force are not written, so the caller keeps its own values. A
        // scripted start writes both, even when they are -1.
        if (starts.empty()) {
            return 5;
        }
        const Start s = starts.front();
        starts.pop_front();
        *scenario = s.scenario;
        *force = s.force;
        return s.result;
    }
    void RunOfficerEditor() override { Record("RunOfficerEditor"); }
    void RunOptionMenu() override { Record("RunOptionMenu"); }
    void ShowMenuBackground() override {}
    void HideMenuBackground() override {}
    bool ChooseSaveFile(char* name, int size, bool fromMainScreen) override
    {
        Record("ChooseSaveFile", fromMainScreen ? 1 : 0);
        // A size of 0 or less must stop here, because size - 1 would turn into a huge length when
        // converted to size_t. The queued name is not used up and the buffer is not written.
        if (saveFiles.empty() || size <= 0) {
            return false;
        }
        const std::string file = saveFiles.front();
        saveFiles.pop_front();
        // std::string::copy adds no closing zero, so the next line places it at the shorter of the
        // name's length and size - 1. With size 8, "SaveDat_04.QVU" is cut to "SaveDat" and the
        // zero goes to index 7.
        file.copy(name, size_t(size - 1));
        name[std::min(file.size(), size_t(size - 1))] = '\0';
        return true;
    }
    int RunSaveDialog() override
    {
        Record("RunSaveDialog");
        // The dialog's result comes from the picks: a queued 1 gives 1, and any other pick or an
        // empty queue gives 0.
        return Pick() == 1 ? 1 : 0;
    }
    void RunOnlineLoop() override { Record("RunOnlineLoop"); }
    void FadeToOnline() override { Record("FadeToOnline"); }
    void FadeBackFromOnline() override { Record("FadeBackFromOnline"); }
};

// Keeps two records of a notice: a call line with its speaker and message id, and the whole
// WorldNotice in notices for tests that look at its other fields. Questions that carry no notice,
// such as AskSpecialItems and AskKeepCapturedRuler, appear in the call lines alone, yet draw on
// the same answers.
class CScriptedPlayerFlow : public IPlayerFlow, public CScriptedLog {
public:
    std::vector<ScriptedNotice> notices;
    // The salary-raise dialog's choice (the chosen ids).
    std::vector<int> salaryRaises;
    std::vector<int> reportLists; // the result count of each report list shown
    std::vector<int> lastReports;

    bool AskYesNo(const WorldNotice& notice) override { return Ask("AskYesNo", -1, notice); }
    void ShowPersonNotice(int speaker, const WorldNotice& notice) override
    {
        Record("ShowPersonNotice", speaker, notice.messageId);
        notices.push_back({"ShowPersonNotice", speaker, notice});
    }
    bool AskPersonYesNo(int speaker, const WorldNotice& notice) override
    {
        return Ask("AskPersonYesNo", speaker, notice);
    }
    bool AskSpecialItems() override
    {
        Record("AskSpecialItems");
        return Answer();
    }
    void ShowAnnouncementPicture(int picture) override { Record("ShowAnnouncementPicture", picture); }
    void ShowNewOfficerDialog(int person, int city) override { Record("ShowNewOfficerDialog", person, city); }
    int ShowSalaryRaiseDialog(std::span<const int> ids, int* chosen) override
    {
        Record("ShowSalaryRaiseDialog", int(ids.size()));
        // Limited by both lists, so no more choices are written than there are ids on offer. With
        // two scripted raises and one id, one is written and 1 returned. The scripted ids are
        // copied without being looked up in ids, and they are not used up, so the next dialog
        // gives them again.
        const size_t n = std::min(salaryRaises.size(), ids.size());
        for (size_t i = 0; i < n; ++i) {
            chosen[i] = salaryRaises[i];
        }
        return int(n);
    }
    void ShowGuideNotice(int speaker, int picture, const WorldNotice& notice) override
    {
        Record("ShowGuideNotice", speaker, picture, notice.messageId);
        notices.push_back({"ShowGuideNotice", speaker, notice});
    }
    void EndGuidance() override { Record("EndGuidance"); }
    // The line holds how many petitions were on offer, not which. The pick is returned unchecked,
    // so a test must queue one that fits the list.
    int PickPetition(std::span<const int> petitions, const int*) override
    {
        Record("PickPetition", int(petitions.size()));
        return Pick();
    }
    int PickPetitionOfficer(std::span<const int> persons) override
    {
        Record("PickPetitionOfficer", int(persons.size()));
        return Pick();
    }
    // Not recorded: the flow gets back from IsSpectatorMode what it last set here, starting from
    // false.
    void SetSpectatorMode(bool on) override { m_spectating = on; }
    bool IsSpectatorMode() override { return m_spectating; }
    void PlayEndingMovie() override { Record("PlayEndingMovie"); }
    void ShowEndingRecollections() override { Record("ShowEndingRecollections"); }
    void ShowAfterBattleDialog(const AfterBattleResult&) override { Record("ShowAfterBattleDialog"); }
    bool AskKeepCapturedRuler(int captive, int victorRuler) override
    {
        Record("AskKeepCapturedRuler", captive, victorRuler);
        return Answer();
    }
    void ShowCapturePicture() override { Record("ShowCapturePicture"); }
    void ShowTurnReports(std::span<const int> results) override
    {
        Record("ShowTurnReports", int(results.size()));
        // Replaces the list from the call before, so after several turns just the last one's
        // results remain. The call lines still give the size of each.
        lastReports.assign(results.begin(), results.end());
    }
    // The message ids shown or asked, in order.
    std::vector<int> MessageIds() const
    {
        // Includes questions as well as plain notices, since Ask stores both kinds in the same
        // list.
        std::vector<int> ids;
        for (const ScriptedNotice& n : notices) {
            ids.push_back(n.notice.messageId);
        }
        return ids;
    }

private:
    // The shared path of the questions that carry a notice. The notice is stored before the answer
    // is drawn, so it is kept whatever the answer. AskYesNo passes speaker -1, which gives lines
    // such as "AskYesNo -1 5018".
    bool Ask(const char* op, int speaker, const WorldNotice& notice)
    {
        Record(op, speaker, notice.messageId);
        notices.push_back({op, speaker, notice});
        return Answer();
    }
    bool m_spectating = false;
};

// Records the strategy orders without carrying them out, so the world stays as the test left it.
// The yes/no checks are answered by the three flags below and not by the answers queue, while the
// dialogs return picks.
class CScriptedStrategyFlow : public IStrategyFlow, public CScriptedLog {
public:
    bool hasAi = true;
    bool historyDiverged = false;
    bool canSortie = false;

    void ExecuteForceCommands(int force, MainScreenHolder*) override { Record("ExecuteForceCommands", force); }
    void ExecuteDistrictCommands(int force, MainScreenHolder*) override { Record("ExecuteDistrictCommands", force); }
    bool HasStrategyAi() override { return hasAi; }
    void RunStrategyAi(int force, MainScreenHolder*) override { Record("RunStrategyAi", force); }
    int ChooseHisakuTargets(int district, const int*, int* list) override
    {
        Record("ChooseHisakuTargets", district);
        int n = 0;
        // Takes picks as targets until a -1 or until there are three. A full list also takes its
        // closing -1 off the queue: with 4, 5, 6, -1, 9 the list is 4, 5, 6 and the next pick is
        // 9. The caller's list needs room for three.
        for (int p = Pick(); p != -1 && n < 3; p = Pick()) {
            list[n++] = p;
        }
        return n;
    }
    void RunCollectMoneyAction(int record) override { Record("RunCollectMoneyAction", record); }
    void RunForceRedistribution(int force) override { Record("RunForceRedistribution", force); }
    bool HasHistoryDiverged(int flag) override
    {
        Record("HasHistoryDiverged", flag);
        return historyDiverged;
    }
    void AutoHaizokuForCity(int city) override { Record("AutoHaizokuForCity", city); }
    void IssueHaizoku(int house, int person) override { Record("IssueHaizoku", house, person); }
    bool CanSortieFromCity(int force, int city, int* reason, int) override
    {
        Record("CanSortieFromCity", force, city);
        *reason = 0;
        // The reason has been set to 0 whatever the flag says, so a refusal from here does not
        // explain itself.
        return canSortie;
    }
    int RunPartnerSortieDialog(int target, int force, int partnerCity, int) override
    {
        // The last argument is left out of the line, so a test that matches whole lines expects
        // three numbers here.
        Record("RunPartnerSortieDialog", target, force, partnerCity);
        return Pick();
    }
    int RunDefenderSortieDialog(int army, int target, int) override
    {
        Record("RunDefenderSortieDialog", army, target);
        return Pick();
    }
    int RunDefencePartnerSortieDialog(int partnerCity, int defendingArmy, int target, int, int) override
    {
        Record("RunDefencePartnerSortieDialog", partnerCity, defendingArmy, target);
        return Pick();
    }
};

// No battle is fought: the calls are recorded and fixed results or picks returned, so what a
// battle would change in the world has to be set up by the test.
class CScriptedBattleFlow : public IBattleFlow, public CScriptedLog {
public:
    // The strategies each battle was started with.
    std::vector<std::pair<int, int>> strategies;

    int PickBattleHisaku(int force) override
    {
        Record("PickBattleHisaku", force);
        return Pick();
    }
    int PickAiBattleHisaku(int force, int reserveSoldiers, int side) override
    {
        Record("PickAiBattleHisaku", force, reserveSoldiers, side);
        return Pick();
    }
    int StartArmyBattle(const int*, const int* chosen, bool resultOnly) override
    {
        Record("StartArmyBattle", resultOnly ? 1 : 0);
        // The chosen strategies go into a list of their own, as the call line holds just the
        // resultOnly flag. The caller must pass at least two entries, one for each half of the
        // pair.
        strategies.emplace_back(chosen[0], chosen[1]);
        return 0;
    }
    int RunSampleBattle(bool inOnlineMode) override
    {
        Record("RunSampleBattle", inOnlineMode ? 1 : 0);
        return 1;
    }
    void ResetBattleTallies() override { Record("ResetBattleTallies"); }
};

class CScriptedEventsAndSound : public IEventsAndSound, public CScriptedLog {
public:
    // The volume GetBgmVolume reports. FadeBgmVolumeTo records its target but does not change
    // this, so a flow that lowers the music and reads the volume again still sees 80 unless the
    // test sets another value.
    int bgmVolume = 80;

    int RunEventTrigger(int type, int force, int rank, int kind) override
    {
        Record("RunEventTrigger", type, force, rank, kind);
        // The same result for all triggers. A test can tell from the line which trigger was asked
        // for, but cannot script a different outcome.
        return 0;
    }
    void PlayBgm(int track) override { Record("PlayBgm", track); }
    void FadeOutBgm(int ms) override { Record("FadeOutBgm", ms); }
    int GetBgmVolume() override { return bgmVolume; }
    void FadeBgmVolumeTo(int volume) override { Record("FadeBgmVolumeTo", volume); }
    int PlaySoundOnChannel(int id) override
    {
        Record("PlaySoundOnChannel", id);
        // A fixed channel number, so a test can follow it: a flow that stops this sound again
        // leaves a line starting with "StopSoundChannel 7".
        return 7;
    }
    void StopSoundChannel(int channel, int fadeMs) override { Record("StopSoundChannel", channel, fadeMs); }
    void ApplyVolumes(int bgm, int se, int voice) override { Record("ApplyVolumes", bgm, se, voice); }
    void PlayPersonVoiceToPerson(int speaker, int addressee, int situation) override
    {
        Record("PlayPersonVoiceToPerson", speaker, addressee, situation);
    }
    void PlayPersonVoice(int person, int situation) override { Record("PlayPersonVoice", person, situation); }
    void PlayPersonVoiceLine(int person, int line) override { Record("PlayPersonVoiceLine", person, line); }
};

// Installs a double for each port passed (null keeps what is installed).
struct ScriptedGamePorts {
    // The setters receive plain pointers and the doubles are not copied, so a double has to stay
    // alive for as long as the flow may call its port. Nothing here puts the earlier ports back
    // afterwards.
    static void Install(CScriptedMainScreen* screen, CScriptedStartMenus* menus, CScriptedPlayerFlow* player,
                        CScriptedStrategyFlow* strategy, CScriptedBattleFlow* battles, CScriptedEventsAndSound* sound)
    {
        if (screen != nullptr) {
            SetMainScreen(screen);
        }
        if (menus != nullptr) {
            SetStartMenus(menus);
        }
        if (player != nullptr) {
            SetPlayerFlow(player);
        }
        if (strategy != nullptr) {
            SetStrategyFlow(strategy);
        }
        if (battles != nullptr) {
            SetBattleFlow(battles);
        }
        if (sound != nullptr) {
            SetEventsAndSound(sound);
        }
    }
};
