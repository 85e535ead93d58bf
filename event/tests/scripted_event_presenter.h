/*
 * Lets a test stand in for the event scene's presenter one operation at a time. An override looks
 * at the std::function field that matches it, runs that hook if it is set, and otherwise calls
 * CEventScenePresenter with the same arguments. ScriptedEvents hands out the single static
 * instance and registers it through SetEventPresenter; InstallScriptedEventPresenter also empties
 * its hooks. A test therefore installs first, then assigns hooks, then runs the code under test.
 * Hooks stay set until they are replaced or the presenter is installed afresh.
 */
#pragma once

#include <functional>

#include "event/event_presenter.h"

// The event presenter as a test scripts it: each operation the test sets runs the test's script
// (recording what was shown, answering from its queues); the rest are the event scene's own.
class CScriptedEventPresenter : public CEventScenePresenter {
public:
    // An empty std::function converts to false, and calling it would throw std::bad_function_call,
    // so the overrides below test a hook before they call it. The instance is static and outlives
    // a test's locals: a hook that captures a local by reference must be cleared or replaced
    // before that local is gone and the hook can run again.
    std::function<bool()> isLeaveRequested;
    // A scripted clock moves only as the hook moves it: one that returns a constant makes time
    // stand still for code that measures waits with GetClockMs. A counter that frameStep advances,
    // say by 16 per frame, and that this hook returns keeps clock and frames in step.
    std::function<uint32_t()> getClockMs;
    std::function<void()> frameStep;
    std::function<bool()> isSpectatorMode;
    // The text pointers arrive just as the caller passed them. A hook that records what was shown
    // should copy the characters, for example into a std::string, because the buffer may be gone
    // after the call.
    std::function<void(int, const char*, const char*, int)> showSpeech;
    std::function<int(int, const char*)> askSpeakerYesNo;
    std::function<void(const char*, int)> showText;
    std::function<int(const char*)> askYesNo;
    std::function<int(const char*)> askSkipQuestion;
    std::function<void(int)> showSkipButton;
    std::function<void()> openEventWindow;
    std::function<void()> closeEventWindow;
    std::function<int(const char* const*, int)> choose;
    std::function<void()> closeMessage;
    std::function<bool(int)> waitForInput;
    std::function<void(const char*, const char* const*, int)> showResults;
    // The sound goes first here, but the other hooks that name a channel take it first. Both are
    // int, so a lambda with the two swapped still compiles.
    std::function<bool(int, int)> playSoundOnChannel;
    std::function<bool(int)> isSoundChannelPlaying;
    std::function<void(int, int)> stopSoundChannel;
    std::function<int(int)> getSoundChannelVolume;
    std::function<void(int, int)> setSoundChannelVolume;
    std::function<void(int)> stopVoiceChannels;
    std::function<void(int)> playSound;
    std::function<int()> getCurrentBgm;
    std::function<void(int)> playBgm;
    std::function<void(int)> fadeOutBgm;
    std::function<void(int)> setBgmBranchKey;
    std::function<void(int, int, int)> showPicture;
    std::function<void(int)> hidePicture;
    std::function<void(int, int)> showPortrait;
    std::function<void(int)> hidePortrait;
    std::function<void(int)> setPortraitLayout;
    std::function<void(int, int, int)> movePortrait;
    std::function<void(int, int)> holdPortrait;
    std::function<void(int, int, int)> shakePortrait;
    std::function<void(int)> stopPortrait;
    std::function<void(int, int)> startEffect;
    std::function<void(int)> endEffect;
    std::function<void()> stopEffects;
    std::function<void(int, int)> setMapCityForce;
    std::function<void(int, int)> addMapLabel;
    std::function<void(int)> removeMapLabel;
    std::function<void(int)> highlightSpeaker;
    std::function<void(int)> showBackground;
    std::function<void()> beginScene;
    std::function<void()> endScene;
    std::function<bool()> isSceneBusy;
    std::function<void(int)> dimScene;

    bool IsLeaveRequested() override
    {
        return isLeaveRequested ? isLeaveRequested() : CEventScenePresenter::IsLeaveRequested();
    }
    uint32_t GetClockMs() override { return getClockMs ? getClockMs() : CEventScenePresenter::GetClockMs(); }
    void FrameStep() override { frameStep ? frameStep() : CEventScenePresenter::FrameStep(); }
    bool IsSpectatorMode() override
    {
        return isSpectatorMode ? isSpectatorMode() : CEventScenePresenter::IsSpectatorMode();
    }
    void ShowSpeech(int speaker, const char* name, const char* text, int waitForClick) override
    {
        // Both arms are void calls, which lets the conditional operator serve as a statement. Just
        // one arm runs: once showSpeech is set, nothing of the base's ShowSpeech happens.
        showSpeech ? showSpeech(speaker, name, text, waitForClick)
                   : CEventScenePresenter::ShowSpeech(speaker, name, text, waitForClick);
    }
    int AskSpeakerYesNo(int speaker, const char* text) override
    {
        return askSpeakerYesNo ? askSpeakerYesNo(speaker, text) : CEventScenePresenter::AskSpeakerYesNo(speaker, text);
    }
    void ShowText(const char* text, int waitForClick) override
    {
        showText ? showText(text, waitForClick) : CEventScenePresenter::ShowText(text, waitForClick);
    }
    // The hook's answer goes back unchanged: with a hook that returns 1, a question put through
    // AskYesNo gets 1, while AskSpeakerYesNo and AskSkipQuestion still go to the base until their
    // own hooks are set.
    int AskYesNo(const char* text) override { return askYesNo ? askYesNo(text) : CEventScenePresenter::AskYesNo(text); }
    int AskSkipQuestion(const char* text) override
    {
        return askSkipQuestion ? askSkipQuestion(text) : CEventScenePresenter::AskSkipQuestion(text);
    }
    void ShowSkipButton(int on) override
    {
        showSkipButton ? showSkipButton(on) : CEventScenePresenter::ShowSkipButton(on);
    }
    void OpenEventWindow() override { openEventWindow ? openEventWindow() : CEventScenePresenter::OpenEventWindow(); }
    void CloseEventWindow() override
    {
        closeEventWindow ? closeEventWindow() : CEventScenePresenter::CloseEventWindow();
    }
    int Choose(const char* const* texts, int count) override
    {
        // texts holds count entries, and a hook must not read past them. The result isn't compared
        // with count here: with count 3, a hook that returns 7 hands 7 to the caller.
        return choose ? choose(texts, count) : CEventScenePresenter::Choose(texts, count);
    }
    void CloseMessage() override { closeMessage ? closeMessage() : CEventScenePresenter::CloseMessage(); }
    bool WaitForInput(int frames) override
    {
        return waitForInput ? waitForInput(frames) : CEventScenePresenter::WaitForInput(frames);
    }
    void ShowResults(const char* title, const char* const* lines, int count) override
    {
        showResults ? showResults(title, lines, count) : CEventScenePresenter::ShowResults(title, lines, count);
    }
    bool PlaySoundOnChannel(int sound, int channel) override
    {
        // A scripted play never reaches the base, so the base doesn't learn of the sound. If the
        // code under test waits for the channel, script isSoundChannelPlaying as well; otherwise
        // the base gives that answer.
        return playSoundOnChannel ? playSoundOnChannel(sound, channel)
                                  : CEventScenePresenter::PlaySoundOnChannel(sound, channel);
    }
    bool IsSoundChannelPlaying(int channel) override
    {
        return isSoundChannelPlaying ? isSoundChannelPlaying(channel)
                                     : CEventScenePresenter::IsSoundChannelPlaying(channel);
    }
    void StopSoundChannel(int channel, int fadeMs) override
    {
        stopSoundChannel ? stopSoundChannel(channel, fadeMs) : CEventScenePresenter::StopSoundChannel(channel, fadeMs);
    }
    int GetSoundChannelVolume(int channel) override
    {
        return getSoundChannelVolume ? getSoundChannelVolume(channel)
                                     : CEventScenePresenter::GetSoundChannelVolume(channel);
    }
    void SetSoundChannelVolume(int channel, int volume) override
    {
        setSoundChannelVolume ? setSoundChannelVolume(channel, volume)
                              : CEventScenePresenter::SetSoundChannelVolume(channel, volume);
    }
    void StopVoiceChannels(int fadeMs) override
    {
        stopVoiceChannels ? stopVoiceChannels(fadeMs) : CEventScenePresenter::StopVoiceChannels(fadeMs);
    }
    void PlaySound(int sound) override { playSound ? playSound(sound) : CEventScenePresenter::PlaySound(sound); }
    int GetCurrentBgm() override { return getCurrentBgm ? getCurrentBgm() : CEventScenePresenter::GetCurrentBgm(); }
    void PlayBgm(int track) override { playBgm ? playBgm(track) : CEventScenePresenter::PlayBgm(track); }
    void FadeOutBgm(int ms) override { fadeOutBgm ? fadeOutBgm(ms) : CEventScenePresenter::FadeOutBgm(ms); }
    void SetBgmBranchKey(int key) override
    {
        setBgmBranchKey ? setBgmBranchKey(key) : CEventScenePresenter::SetBgmBranchKey(key);
    }
    void ShowPicture(int slot, int picture, int place) override
    {
        showPicture ? showPicture(slot, picture, place) : CEventScenePresenter::ShowPicture(slot, picture, place);
    }
    void HidePicture(int slot) override { hidePicture ? hidePicture(slot) : CEventScenePresenter::HidePicture(slot); }
    void ShowPortrait(int person, int slot) override
    {
        showPortrait ? showPortrait(person, slot) : CEventScenePresenter::ShowPortrait(person, slot);
    }
    void HidePortrait(int person) override
    {
        hidePortrait ? hidePortrait(person) : CEventScenePresenter::HidePortrait(person);
    }
    void SetPortraitLayout(int layout) override
    {
        setPortraitLayout ? setPortraitLayout(layout) : CEventScenePresenter::SetPortraitLayout(layout);
    }
    void MovePortrait(int person, int slot, int motion) override
    {
        movePortrait ? movePortrait(person, slot, motion) : CEventScenePresenter::MovePortrait(person, slot, motion);
    }
    void HoldPortrait(int person, int hold) override
    {
        holdPortrait ? holdPortrait(person, hold) : CEventScenePresenter::HoldPortrait(person, hold);
    }
    void ShakePortrait(int person, int passes, int passMs) override
    {
        shakePortrait ? shakePortrait(person, passes, passMs)
                      : CEventScenePresenter::ShakePortrait(person, passes, passMs);
    }
    void StopPortrait(int person) override
    {
        stopPortrait ? stopPortrait(person) : CEventScenePresenter::StopPortrait(person);
    }
    void StartEffect(int type, int person) override
    {
        startEffect ? startEffect(type, person) : CEventScenePresenter::StartEffect(type, person);
    }
    void EndEffect(int type) override { endEffect ? endEffect(type) : CEventScenePresenter::EndEffect(type); }
    void StopEffects() override { stopEffects ? stopEffects() : CEventScenePresenter::StopEffects(); }
    void SetMapCityForce(int city, int force) override
    {
        setMapCityForce ? setMapCityForce(city, force) : CEventScenePresenter::SetMapCityForce(city, force);
    }
    void AddMapLabel(int city, int withText) override
    {
        addMapLabel ? addMapLabel(city, withText) : CEventScenePresenter::AddMapLabel(city, withText);
    }
    void RemoveMapLabel(int city) override
    {
        removeMapLabel ? removeMapLabel(city) : CEventScenePresenter::RemoveMapLabel(city);
    }
    void HighlightSpeaker(int person) override
    {
        highlightSpeaker ? highlightSpeaker(person) : CEventScenePresenter::HighlightSpeaker(person);
    }
    void ShowBackground(int id) override
    {
        showBackground ? showBackground(id) : CEventScenePresenter::ShowBackground(id);
    }
    void BeginScene() override { beginScene ? beginScene() : CEventScenePresenter::BeginScene(); }
    void EndScene() override { endScene ? endScene() : CEventScenePresenter::EndScene(); }
    // Asked apart from BeginScene and EndScene, so scripting those two doesn't change this answer.
    // A hook that keeps returning true holds up a caller that waits for the scene to settle; a
    // script should let it turn false.
    bool IsSceneBusy() override { return isSceneBusy ? isSceneBusy() : CEventScenePresenter::IsSceneBusy(); }
    void DimScene(int on) override { dimScene ? dimScene(on) : CEventScenePresenter::DimScene(on); }
    void EndTurnShade(uint32_t ms) override { CEventScenePresenter::EndTurnShade(ms); }
};

// The one double of a test program, installed by every use.
inline CScriptedEventPresenter& ScriptedEvents()
{
    // Built on the first call and kept until the program ends, so the address given to
    // SetEventPresenter stays valid between tests. Registering on each call puts this presenter
    // back if a test has set another one meanwhile.
    static CScriptedEventPresenter s_presenter;
    SetEventPresenter(&s_presenter);
    return s_presenter;
}

// A fresh double, nothing scripted.
inline CScriptedEventPresenter& InstallScriptedEventPresenter()
{
    CScriptedEventPresenter& presenter = ScriptedEvents();
    // Assigning a new object over the static one empties the hooks but keeps the address, so
    // references from earlier calls still refer to the installed presenter. Not to be called from
    // inside a hook: the assignment would destroy the callable that is still running.
    presenter = CScriptedEventPresenter();
    return presenter;
}
