#pragma once

#include <cstdint>
#include <span>

#include "game/main_screen.h"

struct AfterBattleResult;
struct WorldNotice;

// What the game flow reaches above game/: each port is implemented once under app/ and set at
// start-up; tests set their scripted doubles. Without one set, the getter gives a "none" port that
// answers the none values and logs the operation once.

// The title, the start menus, the officer editor, the save list and the online mode (frontend/,
// strategy/commands, online/).
class IStartMenus {
public:
    virtual ~IStartMenus() = default;
    // The opening's pieces, put in order by the game flow: a full-screen movie (0 and 1 the
    // opening, 2 the title's), the logo sequence shown when movies are off, and one showing of the
    // title: 0 when it timed out without input (the flow shows it again), else 1.
    virtual void PlayOpeningMovie(int movie, bool skippable) = 0;
    virtual void PlayLogoSequence() = 0;
    virtual int RunTitle() = 0;
    // The start dialog: its result code, and the scenario and force for a new game.
    virtual int RunStartDialog(int* scenario, int* force) = 0;
    virtual void RunOfficerEditor() = 0;
    virtual void RunOptionMenu() = 0;
    virtual void ShowMenuBackground() = 0;
    virtual void HideMenuBackground() = 0;
    // The save list of the start menus or of the main screen: the chosen file's name. From the main
    // screen it opens in its in-game look over the game, which darkens behind it (1000 ms in, 500 ms
    // back once the list is left).
    virtual bool ChooseSaveFile(char* name, int size, bool fromMainScreen) = 0;
    // The save dialog of the main screen: 1 when it saved.
    virtual int RunSaveDialog() = 0;
    virtual void RunOnlineLoop() = 0;
    // Lowers the online mode's cover over the start menu, over 500 ms, before the mode begins; and
    // lifts the cover the online mode leaves over the screen, over 500 ms.
    virtual void FadeToOnline() = 0;
    virtual void FadeBackFromOnline() = 0;
};

// The player's questions and what is presented to him (ui/, info/, sound/'s movies, event/'s
// recollections).
class IPlayerFlow {
public:
    virtual ~IPlayerFlow() = default;
    virtual bool AskYesNo(const WorldNotice& notice) = 0;
    // A notice or a question spoken by a person in the message window.
    virtual void ShowPersonNotice(int speaker, const WorldNotice& notice) = 0;
    virtual bool AskPersonYesNo(int speaker, const WorldNotice& notice) = 0;
    // Message 5250 with the first special item: whether the new game starts with them.
    virtual bool AskSpecialItems() = 0;
    // Announcement picture 0-5 over the screen; -1 removes it.
    virtual void ShowAnnouncementPicture(int picture) = 0;
    // The new-officer dialog for a newcomer in a city.
    virtual void ShowNewOfficerDialog(int person, int city) = 0;
    // The salary-raise dialog over the underpaid: the chosen ids (none when cancelled).
    virtual int ShowSalaryRaiseDialog(std::span<const int> ids, int* chosen) = 0;
    // A guidance line spoken beside guide picture 0-36 (-1: none), and the end of the sequence.
    virtual void ShowGuideNotice(int speaker, int picture, const WorldNotice& notice) = 0;
    virtual void EndGuidance() = 0;
    // The petition list and the officer list: the chosen position, -1 when cancelled.
    virtual int PickPetition(std::span<const int> petitions, const int* enabled) = 0;
    virtual int PickPetitionOfficer(std::span<const int> persons) = 0;
    // Spectator mode (no force of the player's) of the message layer.
    virtual void SetSpectatorMode(bool on) = 0;
    virtual bool IsSpectatorMode() = 0;
    virtual void PlayEndingMovie() = 0;
    virtual void ShowEndingRecollections() = 0;
    // The after-battle report of a watched battle.
    virtual void ShowAfterBattleDialog(const AfterBattleResult& result) = 0;
    // A captured ruler brought before the victor's ruler: true to keep him, false to execute him.
    virtual bool AskKeepCapturedRuler(int captive, int victorRuler) = 0;
    // The picture of a city taken by the player, until clicked or its time is up.
    virtual void ShowCapturePicture() = 0;
    // The month's reports in a list: the facility results (their record indices) of the corps.
    virtual void ShowTurnReports(std::span<const int> results) = 0;
};

// The commands and the strategy AI (strategy/).
class IStrategyFlow {
public:
    virtual ~IStrategyFlow() = default;
    virtual void ExecuteForceCommands(int force, MainScreenHolder* holder) = 0;
    virtual void ExecuteDistrictCommands(int force, MainScreenHolder* holder) = 0;
    // Without a strategy AI manager the month does not start.
    virtual bool HasStrategyAi() = 0;
    virtual void RunStrategyAi(int force, MainScreenHolder* holder) = 0;
    // Secret strategies worth developing for a corps, among those whose code (one of 20) is 0:
    // their number (at most 3) in list.
    virtual int ChooseHisakuTargets(int district, const int* codes, int* list) = 0;
    // The collect-money action over one command record.
    virtual void RunCollectMoneyAction(int record) = 0;
    // An event's redistribution of a force: its move AI, the moves carried out, its money action and
    // its cities' postings; nothing without a strategy AI manager.
    virtual void RunForceRedistribution(int force) = 0;
    // Whether the course of history has left the scenario's.
    virtual bool HasHistoryDiverged(int flag) = 0;
    // The new game's facility postings: by the strategy AI for a city, or one officer to a house.
    virtual void AutoHaizokuForCity(int city) = 0;
    virtual void IssueHaizoku(int house, int person) = 0;
    // Whether a force may sortie from a city (reason: the refusal's message).
    virtual bool CanSortieFromCity(int force, int city, int* reason, int mode) = 0;
    // The partners and defenders forming armies: the army formed, -1 for none.
    virtual int RunPartnerSortieDialog(int target, int force, int partnerCity, int army) = 0;
    virtual int RunDefenderSortieDialog(int army, int target, int attackerReinforcement) = 0;
    virtual int RunDefencePartnerSortieDialog(int partnerCity, int defendingArmy, int target, int attackingArmy,
                                              int attackerReinforcement) = 0;
};

// The battles (battle/).
class IBattleFlow {
public:
    virtual ~IBattleFlow() = default;
    // The secret strategy a side uses in the coming battle, -1 for none: the player's pick for a
    // force he leads but whose ruler is not on the field, and the computer's pick for the others.
    virtual int PickBattleHisaku(int force) = 0;
    virtual int PickAiBattleHisaku(int force, int reserveSoldiers, int side) = 0;
    // The battle over the set-up's 20 army slots; 1 when the player left for the title inside it.
    virtual int StartArmyBattle(const int* setup, const int* strategies, bool resultOnly) = 0;
    // The practice battle of the function menu; 0 when it was not fought.
    virtual int RunSampleBattle(bool inOnlineMode) = 0;
    // The battle's own per-battle counters, cleared before each battle.
    virtual void ResetBattleTallies() = 0;
};

// The event scripts and the sound (event/, sound/).
class IEventsAndSound {
public:
    virtual ~IEventsAndSound() = default;
    // Non-zero when an event ran.
    virtual int RunEventTrigger(int type, int force, int rank, int kind) = 0;
    virtual void PlayBgm(int track) = 0;
    virtual void FadeOutBgm(int ms) = 0;
    virtual int GetBgmVolume() = 0;
    virtual void FadeBgmVolumeTo(int volume) = 0;
    // A sound on a channel of its own (-1: none), and that channel's stop with a fade.
    virtual int PlaySoundOnChannel(int id) = 0;
    virtual void StopSoundChannel(int channel, int fadeMs) = 0;
    virtual void ApplyVolumes(int bgm, int se, int voice) = 0;
    // An officer's voice for a situation, spoken to another officer.
    virtual void PlayPersonVoiceToPerson(int speaker, int addressee, int situation) = 0;
    // An officer's voice for a situation.
    virtual void PlayPersonVoice(int person, int situation) = 0;
    // One of an officer's own numbered voice lines.
    virtual void PlayPersonVoiceLine(int person, int line) = 0;
};

IStartMenus& GetStartMenus();
void SetStartMenus(IStartMenus* port);
IPlayerFlow& GetPlayerFlow();
void SetPlayerFlow(IPlayerFlow* port);
IStrategyFlow& GetStrategyFlow();
void SetStrategyFlow(IStrategyFlow* port);
IBattleFlow& GetBattleFlow();
void SetBattleFlow(IBattleFlow* port);
IEventsAndSound& GetEventsAndSound();
void SetEventsAndSound(IEventsAndSound* port);
// Tests: every port back to none, and the skipped-step log forgotten.
void ResetGamePorts();

// One log line the first time a step is skipped (named by what).
void LogSkippedStep(const char* what);
