/*
 * Binds the game flow's abstract ports to the running game. Each of the four classes overrides one
 * interface and has no data members, so whatever lasts between two calls lives in the subsystems
 * behind them. A call from the game flow lands in an override, which passes it on and hands back
 * the answer. The objects take effect once InstallGamePorts has registered them.
 */
#pragma once

#include "game/game_ports.h"
#include "strategy/screen/strategy_flow.h"

// The running game's answers to the game flow's ports, one place. The classes stay open so the
// play-through can stand in for the player on a few operations and keep the rest real.

class CGameStartMenus : public IStartMenus {
public:
    void PlayOpeningMovie(int movie, bool skippable) override;
    void PlayLogoSequence() override;
    int RunTitle() override;
    int RunStartDialog(int* scenario, int* force) override;
    void RunOfficerEditor() override;
    void RunOptionMenu() override;
    void ShowMenuBackground() override;
    void HideMenuBackground() override;
    bool ChooseSaveFile(char* name, int size, bool fromMainScreen) override;
    int RunSaveDialog() override;
    void RunOnlineLoop() override;
    // A matched pair: this begins the cover effect and FadeBackFromOnline ends the same one, so a
    // change of effect has to reach both.
    void FadeToOnline() override;
    void FadeBackFromOnline() override;
};

// The two pick methods return a position in the span they were given, with -1 for no choice, so
// the caller has to keep that span to turn the answer back into an id.
class CGamePlayerFlow : public IPlayerFlow {
public:
    bool AskYesNo(const WorldNotice& notice) override;
    void ShowPersonNotice(int speaker, const WorldNotice& notice) override;
    bool AskPersonYesNo(int speaker, const WorldNotice& notice) override;
    bool AskSpecialItems() override;
    void ShowAnnouncementPicture(int picture) override;
    void ShowNewOfficerDialog(int person, int city) override;
    int ShowSalaryRaiseDialog(std::span<const int> ids, int* chosen) override;
    void ShowGuideNotice(int speaker, int picture, const WorldNotice& notice) override;
    void EndGuidance() override;
    int PickPetition(std::span<const int> petitions, const int* enabled) override;
    int PickPetitionOfficer(std::span<const int> persons) override;
    void SetSpectatorMode(bool on) override;
    bool IsSpectatorMode() override;
    void PlayEndingMovie() override;
    void ShowEndingRecollections() override;
    void ShowAfterBattleDialog(const AfterBattleResult& result) override;
    bool AskKeepCapturedRuler(int captive, int victorRuler) override;
    void ShowCapturePicture() override;
    void ShowTurnReports(std::span<const int> results) override;
};

class CGameBattleFlow : public IBattleFlow {
public:
    int PickBattleHisaku(int force) override;
    int PickAiBattleHisaku(int force, int reserveSoldiers, int side) override;
    int StartArmyBattle(const int* setup, const int* strategies, bool resultOnly) override;
    int RunSampleBattle(bool inOnlineMode) override;
    void ResetBattleTallies() override;
};

// PlaySoundOnChannel and StopSoundChannel work together: the int from the first is the channel for
// the second, so a caller that means to stop a sound has to keep it. A result of -1 means there is
// no channel.
class CGameEventsAndSound : public IEventsAndSound {
public:
    int RunEventTrigger(int type, int force, int rank, int kind) override;
    void PlayBgm(int track) override;
    void FadeOutBgm(int ms) override;
    int GetBgmVolume() override;
    void FadeBgmVolumeTo(int volume) override;
    int PlaySoundOnChannel(int id) override;
    void StopSoundChannel(int channel, int fadeMs) override;
    void ApplyVolumes(int bgm, int se, int voice) override;
    void PlayPersonVoiceToPerson(int speaker, int addressee, int situation) override;
    void PlayPersonVoice(int person, int situation) override;
    void PlayPersonVoiceLine(int person, int line) override;
};

// Sets the running game's ports (and the strategy main screen) for the game flow.
void InstallGamePorts();
