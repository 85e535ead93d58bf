/*
 * Declares the presenter through which event code reaches the screen, the sound and the player's
 * answers. Callers hold it as an IEventPresenter, so the scene commands and the skip question work
 * the same with a derived double. The scene methods need BeginScene first and EndScene last, while
 * text and sound do not depend on the scene layers.
 */
#pragma once

#include "event/event_port.h"

// The event scene's own presenter: the message window, the sound front end, the scene layers and
// the game flow. app/ installs it; a test double may derive from it to record what it needs.
class CEventScenePresenter : public IEventPresenter {
public:
    bool IsLeaveRequested() override;
    uint32_t GetClockMs() override;
    void FrameStep() override;
    bool IsSpectatorMode() override;
    // A null name shows the text without one. A speaker who is not a valid person is passed on as
    // -1.
    void ShowSpeech(int speaker, const char* name, const char* text, int waitForClick) override;
    int AskSpeakerYesNo(int speaker, const char* text) override;
    void ShowText(const char* text, int waitForClick) override;
    int AskYesNo(const char* text) override;
    // Returns 1 for yes, and 0 when no window can be built.
    int AskSkipQuestion(const char* text) override;
    void ShowSkipButton(int on) override;
    void OpenEventWindow() override;
    void CloseEventWindow() override;
    // texts[0] is not an answer; the result counts from 0 at texts[1].
    int Choose(const char* const* texts, int count) override;
    void CloseMessage() override;
    // True when a click ended the wait before the frames ran out.
    bool WaitForInput(int frames) override;
    void ShowResults(const char* title, const char* const* lines, int count) override;
    bool PlaySoundOnChannel(int sound, int channel) override;
    bool IsSoundChannelPlaying(int channel) override;
    void StopSoundChannel(int channel, int fadeMs) override;
    int GetSoundChannelVolume(int channel) override;
    void SetSoundChannelVolume(int channel, int volume) override;
    void StopVoiceChannels(int fadeMs) override;
    void PlaySound(int sound) override;
    int GetCurrentBgm() override;
    void PlayBgm(int track) override;
    void FadeOutBgm(int ms) override;
    void SetBgmBranchKey(int key) override;
    void ShowPicture(int slot, int picture, int place) override;
    void HidePicture(int slot) override;
    void ShowPortrait(int person, int slot) override;
    void HidePortrait(int person) override;
    void SetPortraitLayout(int layout) override;
    void MovePortrait(int person, int slot, int motion) override;
    void HoldPortrait(int person, int hold) override;
    void ShakePortrait(int person, int passes, int passMs) override;
    void StopPortrait(int person) override;
    void StartEffect(int type, int person) override;
    void EndEffect(int type) override;
    void StopEffects() override;
    // A city of -1 means every city.
    void SetMapCityForce(int city, int force) override;
    void AddMapLabel(int city, int withText) override;
    void RemoveMapLabel(int city) override;
    void HighlightSpeaker(int person) override;
    void ShowBackground(int id) override;
    void BeginScene() override;
    void EndScene() override;
    bool IsSceneBusy() override;
    void DimScene(int on) override;
    // Blocks while the shade fades, running frames meanwhile.
    void EndTurnShade(uint32_t ms) override;
};

// The one instance the running game installs.
CEventScenePresenter& GetEventScenePresenter();
