/*
 * Six pass-through wrappers, one per port interface, let a derived class replace single operations
 * of a port while the rest still reach another implementation. Each holds a pointer to an inner
 * port; a call goes there with the same arguments, and any result comes back unchanged. Wrappers
 * can be stacked, because the inner port may itself be a wrapper: the outermost override gets the
 * call first and decides whether it travels further in. They keep no other state, so what an
 * operation does and which order of calls it needs are settled by the innermost port.
 */
#pragma once

#include <cstdint>
#include <span>

#include "game/game_ports.h"
#include "game/main_screen.h"

// Forwards every operation to the port installed before it; a test or a scripted run overrides
// only what it scripts.
class CForwardingMainScreen : public IMainScreen {
public:
    // Stores the address, not a copy, so the inner port has to outlive this wrapper or be replaced
    // through SetInner before it goes away. Taking a reference keeps null out, which is why the
    // forwards below do not test the pointer.
    explicit CForwardingMainScreen(IMainScreen& inner) : m_inner(&inner) {}
    bool Create(MainScreenHolder* holder, bool cityScreen, int city, bool allowCommands) override
    {
        // The inner port's answer is the return value. An override that does not call the base
        // version has to supply a meaningful bool itself.
        return m_inner->Create(holder, cityScreen, city, allowCommands);
    }
    void Destroy(MainScreenHolder* holder) override { m_inner->Destroy(holder); }
    void SetPanelsShown(MainScreenHolder* holder, const MainScreenPanels& panels) override
    {
        m_inner->SetPanelsShown(holder, panels);
    }
    void Refresh(MainScreenHolder* holder) override { m_inner->Refresh(holder); }
    void RefreshTerritories(MainScreenHolder* holder, int force) override
    {
        m_inner->RefreshTerritories(holder, force);
    }
    void BlinkCity(MainScreenHolder* holder, int city, int times, bool restore) override
    {
        m_inner->BlinkCity(holder, city, times, restore);
    }
    void FocusCity(MainScreenHolder* holder, int city) override { m_inner->FocusCity(holder, city); }
    bool SetMarkersActive(MainScreenHolder* holder, bool active) override
    {
        return m_inner->SetMarkersActive(holder, active);
    }
    void SetInputLock(MainScreenHolder* holder, bool locked) override { m_inner->SetInputLock(holder, locked); }
    bool GetInputLock(const MainScreenHolder* holder) override { return m_inner->GetInputLock(holder); }
    void ShowForceBanner(MainScreenHolder* holder, int force) override { m_inner->ShowForceBanner(holder, force); }
    void ShowArmyMarch(MainScreenHolder* holder, int fromCity, int toCity) override
    {
        m_inner->ShowArmyMarch(holder, fromCity, toCity);
    }
    // The marks arrive as a bare pointer with no length. An override has to know the array's
    // extent from the interface's contract, as nothing here checks it.
    void ShowCityMarks(MainScreenHolder* holder, const uint32_t* marks) override
    {
        m_inner->ShowCityMarks(holder, marks);
    }
    void PaintCityColor(MainScreenHolder* holder, int city, int force) override
    {
        m_inner->PaintCityColor(holder, city, force);
    }
    // A pointer to rows of two values, so pairs[1][0] is the third uint32_t in memory. The number
    // of rows is not passed; steps is a separate argument and does not bound the array.
    void FadeCityTints(MainScreenHolder* holder, const uint32_t (*pairs)[2], int steps) override
    {
        m_inner->FadeCityTints(holder, pairs, steps);
    }
    // The result pointer goes through untouched, so whatever is written there comes from the inner
    // port. An override that answers true has to fill it in itself.
    bool PollResult(MainScreenHolder* holder, MainScreenResult* result) override
    {
        return m_inner->PollResult(holder, result);
    }
    bool GetPendingScreenMode(const MainScreenHolder* holder, MainScreenMode* mode) override
    {
        return m_inner->GetPendingScreenMode(holder, mode);
    }
    void RunFunctionMenu(MainScreenHolder* holder) override { m_inner->RunFunctionMenu(holder); }
    void EnterScreens() override { m_inner->EnterScreens(); }
    void LeaveScreens() override { m_inner->LeaveScreens(); }
    void FadeOut() override { m_inner->FadeOut(); }
    void FadeIn() override { m_inner->FadeIn(); }
    void FadeToBlack() override { m_inner->FadeToBlack(); }
    // RunStrategyLoop passes -1 when there is no player force, so an override must not use the
    // number as an index unchecked.
    void ShowForceMap(int force) override { m_inner->ShowForceMap(force); }
    // RunStrategyLoop calls this twice in a round that showed the map, and once in a round that
    // did not. An override therefore has to accept a close with no map open.
    void CloseForceMap() override { m_inner->CloseForceMap(); }
    // Takes its marks packed in one 64-bit value and needs no holder, whereas BlinkMarkedCities
    // takes an array and the holder. The two are forwarded separately, so overriding one leaves
    // the other as it was.
    void BlinkCities(uint64_t cityMarks) override { m_inner->BlinkCities(cityMarks); }
    void BlinkMarkedCities(MainScreenHolder* holder, const int* cityFlags) override
    {
        m_inner->BlinkMarkedCities(holder, cityFlags);
    }
    void RecordFacilityWorkFlags() override { m_inner->RecordFacilityWorkFlags(); }
    // RunStrategyLoop calls this on entry and again after a loaded game's reset. An override that
    // keeps its own marks has to drop them at both points, or they leak from one game into the
    // next.
    void ClearFacilityWorkFlags() override { m_inner->ClearFacilityWorkFlags(); }
    void ShowHisakuActivation(MainScreenHolder* holder, int hisaku, int force) override
    {
        m_inner->ShowHisakuActivation(holder, hisaku, force);
    }
    // Redirects later calls without rebuilding the wrapper. The new target must not lead back to
    // this object, directly or through other wrappers, or a forwarded call would recurse without
    // end.
    void SetInner(IMainScreen& inner) { m_inner = &inner; }

protected:
    // A pointer rather than a reference, so that SetInner can rebind it. It is not owned: nothing
    // here deletes it. Protected access lets an override call the inner port directly.
    IMainScreen* m_inner;
};

// Forwards every operation to the port installed before it; a test or a scripted run overrides
// only what it scripts.
class CForwardingStartMenus : public IStartMenus {
public:
    // The same lifetime rule holds as for the main screen wrapper: the menus passed in are
    // borrowed and must stay alive while this object can be called.
    explicit CForwardingStartMenus(IStartMenus& inner) : m_inner(&inner) {}
    void PlayOpeningMovie(int movie, bool skippable) override { m_inner->PlayOpeningMovie(movie, skippable); }
    void PlayLogoSequence() override { m_inner->PlayLogoSequence(); }
    // PlayOpening repeats the title until this returns non-zero or the window is closing. A script
    // that answers 0 each time would therefore hold the program in the title loop.
    int RunTitle() override { return m_inner->RunTitle(); }
    // RunStartMenu sets both outputs to -1 before the call and uses them for a new game. A
    // scripted kStartNewGame has to write the scenario and force, or the -1 values go to
    // StartNewGame.
    int RunStartDialog(int* scenario, int* force) override { return m_inner->RunStartDialog(scenario, force); }
    void RunOfficerEditor() override { m_inner->RunOfficerEditor(); }
    void RunOptionMenu() override { m_inner->RunOptionMenu(); }
    void ShowMenuBackground() override { m_inner->ShowMenuBackground(); }
    void HideMenuBackground() override { m_inner->HideMenuBackground(); }
    // The buffer and its size travel together; LoadGameFromSlot hands in 260 zeroed bytes. An
    // override has to stay within size, terminator included, and return false when no file was
    // chosen.
    bool ChooseSaveFile(char* name, int size, bool fromMainScreen) override
    {
        return m_inner->ChooseSaveFile(name, size, fromMainScreen);
    }
    int RunSaveDialog() override { return m_inner->RunSaveDialog(); }
    void RunOnlineLoop() override { m_inner->RunOnlineLoop(); }
    void FadeToOnline() override { m_inner->FadeToOnline(); }
    // RunGame calls this in the round after the online loop, once the menu background is up, and
    // not straight after RunOnlineLoop returns.
    void FadeBackFromOnline() override { m_inner->FadeBackFromOnline(); }
    void SetInner(IStartMenus& inner) { m_inner = &inner; }

protected:
    IStartMenus* m_inner;
};

// Forwards every operation to the port installed before it; a test or a scripted run overrides
// only what it scripts.
class CForwardingPlayerFlow : public IPlayerFlow {
public:
    // Notices and spans pass through as references and views, so the wrapper makes no copy of
    // their contents. An override that records them for later has to copy what it wants to keep.
    explicit CForwardingPlayerFlow(IPlayerFlow& inner) : m_inner(&inner) {}
    bool AskYesNo(const WorldNotice& notice) override { return m_inner->AskYesNo(notice); }
    void ShowPersonNotice(int speaker, const WorldNotice& notice) override
    {
        m_inner->ShowPersonNotice(speaker, notice);
    }
    bool AskPersonYesNo(int speaker, const WorldNotice& notice) override
    {
        return m_inner->AskPersonYesNo(speaker, notice);
    }
    bool AskSpecialItems() override { return m_inner->AskSpecialItems(); }
    void ShowAnnouncementPicture(int picture) override { m_inner->ShowAnnouncementPicture(picture); }
    void ShowNewOfficerDialog(int person, int city) override { m_inner->ShowNewOfficerDialog(person, city); }
    // The ids carry their own length, but chosen is a bare output pointer that the wrapper neither
    // checks nor clears.
    int ShowSalaryRaiseDialog(std::span<const int> ids, int* chosen) override
    {
        return m_inner->ShowSalaryRaiseDialog(ids, chosen);
    }
    void ShowGuideNotice(int speaker, int picture, const WorldNotice& notice) override
    {
        m_inner->ShowGuideNotice(speaker, picture, notice);
    }
    void EndGuidance() override { m_inner->EndGuidance(); }
    // The petitions come with a length and enabled does not. An override that reads the flags has
    // to take their extent from the interface's contract.
    int PickPetition(std::span<const int> petitions, const int* enabled) override
    {
        return m_inner->PickPetition(petitions, enabled);
    }
    int PickPetitionOfficer(std::span<const int> persons) override { return m_inner->PickPetitionOfficer(persons); }
    // Setting and querying the mode are forwarded independently. Overriding one of the pair alone
    // makes IsSpectatorMode disagree with what was last set here.
    void SetSpectatorMode(bool on) override { m_inner->SetSpectatorMode(on); }
    bool IsSpectatorMode() override { return m_inner->IsSpectatorMode(); }
    void PlayEndingMovie() override { m_inner->PlayEndingMovie(); }
    void ShowEndingRecollections() override { m_inner->ShowEndingRecollections(); }
    void ShowAfterBattleDialog(const AfterBattleResult& result) override { m_inner->ShowAfterBattleDialog(result); }
    bool AskKeepCapturedRuler(int captive, int victorRuler) override
    {
        return m_inner->AskKeepCapturedRuler(captive, victorRuler);
    }
    void ShowCapturePicture() override { m_inner->ShowCapturePicture(); }
    void ShowTurnReports(std::span<const int> results) override { m_inner->ShowTurnReports(results); }
    void SetInner(IPlayerFlow& inner) { m_inner = &inner; }

protected:
    IPlayerFlow* m_inner;
};

// Forwards every operation to the port installed before it; a test or a scripted run overrides
// only what it scripts.
class CForwardingStrategyFlow : public IStrategyFlow {
public:
    // A pure operation added to the interface leaves this class abstract until a forward is
    // written. One added with a default body compiles without a forward, but then runs that
    // default instead of reaching the inner port.
    explicit CForwardingStrategyFlow(IStrategyFlow& inner) : m_inner(&inner) {}
    void ExecuteForceCommands(int force, MainScreenHolder* holder) override
    {
        m_inner->ExecuteForceCommands(force, holder);
    }
    void ExecuteDistrictCommands(int force, MainScreenHolder* holder) override
    {
        m_inner->ExecuteDistrictCommands(force, holder);
    }
    // This answer and RunStrategyAi are separate forwards. A script that replaces one should keep
    // the other consistent with it, since overriding either has no effect on its partner.
    bool HasStrategyAi() override { return m_inner->HasStrategyAi(); }
    void RunStrategyAi(int force, MainScreenHolder* holder) override { m_inner->RunStrategyAi(force, holder); }
    int ChooseHisakuTargets(int district, const int* codes, int* list) override
    {
        return m_inner->ChooseHisakuTargets(district, codes, list);
    }
    void RunCollectMoneyAction(int record) override { m_inner->RunCollectMoneyAction(record); }
    void RunForceRedistribution(int force) override { m_inner->RunForceRedistribution(force); }
    bool HasHistoryDiverged(int flag) override { return m_inner->HasHistoryDiverged(flag); }
    void AutoHaizokuForCity(int city) override { m_inner->AutoHaizokuForCity(city); }
    void IssueHaizoku(int house, int person) override { m_inner->IssueHaizoku(house, person); }
    // The reason pointer is handed on as received, so a scripted refusal that skips the inner port
    // leaves the caller's value as it was unless it writes one.
    bool CanSortieFromCity(int force, int city, int* reason, int mode) override
    {
        return m_inner->CanSortieFromCity(force, city, reason, mode);
    }
    int RunPartnerSortieDialog(int target, int force, int partnerCity, int army) override
    {
        return m_inner->RunPartnerSortieDialog(target, force, partnerCity, army);
    }
    int RunDefenderSortieDialog(int army, int target, int attackerReinforcement) override
    {
        return m_inner->RunDefenderSortieDialog(army, target, attackerReinforcement);
    }
    int RunDefencePartnerSortieDialog(int partnerCity, int defendingArmy, int target, int attackingArmy,
                                      int attackerReinforcement) override
    {
        return m_inner->RunDefencePartnerSortieDialog(partnerCity, defendingArmy, target, attackingArmy,
                                                      attackerReinforcement);
    }
    void SetInner(IStrategyFlow& inner) { m_inner = &inner; }

protected:
    IStrategyFlow* m_inner;
};

// Forwards every operation to the port installed before it; a test or a scripted run overrides
// only what it scripts.
class CForwardingBattleFlow : public IBattleFlow {
public:
    // Calls the inner port makes on itself do not come back through this wrapper, because there
    // the object is the inner port. An override here is seen by callers that hold the wrapper, not
    // by the wrapped object's own code.
    explicit CForwardingBattleFlow(IBattleFlow& inner) : m_inner(&inner) {}
    int PickBattleHisaku(int force) override { return m_inner->PickBattleHisaku(force); }
    int PickAiBattleHisaku(int force, int reserveSoldiers, int side) override
    {
        return m_inner->PickAiBattleHisaku(force, reserveSoldiers, side);
    }
    // Both arrays are passed without lengths and may be read by the inner port during the call, so
    // the caller keeps them alive until it returns.
    int StartArmyBattle(const int* setup, const int* strategies, bool resultOnly) override
    {
        return m_inner->StartArmyBattle(setup, strategies, resultOnly);
    }
    int RunSampleBattle(bool inOnlineMode) override { return m_inner->RunSampleBattle(inOnlineMode); }
    void ResetBattleTallies() override { m_inner->ResetBattleTallies(); }
    void SetInner(IBattleFlow& inner) { m_inner = &inner; }

protected:
    IBattleFlow* m_inner;
};

// Forwards every operation to the port installed before it; a test or a scripted run overrides
// only what it scripts.
class CForwardingEventsAndSound : public IEventsAndSound {
public:
    explicit CForwardingEventsAndSound(IEventsAndSound& inner) : m_inner(&inner) {}
    // HandleGameEnd passes type 2 with -1 for force, rank and kind, so a scripted trigger has to
    // expect negative arguments.
    int RunEventTrigger(int type, int force, int rank, int kind) override
    {
        return m_inner->RunEventTrigger(type, force, rank, kind);
    }
    void PlayBgm(int track) override { m_inner->PlayBgm(track); }
    void FadeOutBgm(int ms) override { m_inner->FadeOutBgm(ms); }
    int GetBgmVolume() override { return m_inner->GetBgmVolume(); }
    void FadeBgmVolumeTo(int volume) override { m_inner->FadeBgmVolumeTo(volume); }
    // The inner port's number goes back unchanged. An override that plays nothing still has to
    // return a value its callers can handle.
    int PlaySoundOnChannel(int id) override { return m_inner->PlaySoundOnChannel(id); }
    void StopSoundChannel(int channel, int fadeMs) override { m_inner->StopSoundChannel(channel, fadeMs); }
    void ApplyVolumes(int bgm, int se, int voice) override { m_inner->ApplyVolumes(bgm, se, voice); }
    void PlayPersonVoiceToPerson(int speaker, int addressee, int situation) override
    {
        m_inner->PlayPersonVoiceToPerson(speaker, addressee, situation);
    }
    void PlayPersonVoice(int person, int situation) override { m_inner->PlayPersonVoice(person, situation); }
    void PlayPersonVoiceLine(int person, int line) override { m_inner->PlayPersonVoiceLine(person, line); }
    void SetInner(IEventsAndSound& inner) { m_inner = &inner; }

protected:
    IEventsAndSound* m_inner;
};
