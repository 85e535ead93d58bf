#pragma once

#include <cstdint>

// What the event scripts show and play, and the game state they watch. The running game's is the
// event scene's own presenter (event/event_presenter.h), installed from app/; tests set their
// scripted double. Without one, each call gives its "none" answer with a log line.
class IEventPresenter {
public:
    virtual ~IEventPresenter() = default;
    virtual bool IsLeaveRequested() = 0;
    virtual uint32_t GetClockMs() = 0;
    virtual void FrameStep() = 0;
    virtual bool IsSpectatorMode() = 0;
    // Speech of a person 0-1499 (any other id: no face, no name); name null: the person's own.
    virtual void ShowSpeech(int speaker, const char* name, const char* text, int waitForClick) = 0;
    virtual int AskSpeakerYesNo(int speaker, const char* text) = 0; // 1 yes
    // Plain text without a speaker.
    virtual void ShowText(const char* text, int waitForClick) = 0;
    virtual int AskYesNo(const char* text) = 0;
    // The skip button's question, on a window of its own above the message on screen; 1 yes.
    virtual int AskSkipQuestion(const char* text) = 0;
    // Command 54: the skip button of the running script shown (1) or hidden (0).
    virtual void ShowSkipButton(int on) = 0;
    // The sole window and its skip button, around each main script.
    virtual void OpenEventWindow() = 0;
    virtual void CloseEventWindow() = 0;
    // texts[0] is the question; the answer is the chosen one of texts[1..count-1], 0-based.
    virtual int Choose(const char* const* texts, int count) = 0;
    virtual void CloseMessage() = 0;
    // Waits up to frames frames for a click or a key; true when one ended the wait.
    virtual bool WaitForInput(int frames) = 0;
    // The result window of an event: its title and lines.
    virtual void ShowResults(const char* title, const char* const* lines, int count) = 0;
    // Sound: channels 6-9 are the event's own.
    virtual bool PlaySoundOnChannel(int sound, int channel) = 0;
    virtual bool IsSoundChannelPlaying(int channel) = 0;
    virtual void StopSoundChannel(int channel, int fadeMs) = 0;
    virtual int GetSoundChannelVolume(int channel) = 0;
    virtual void SetSoundChannelVolume(int channel, int volume) = 0;
    virtual void StopVoiceChannels(int fadeMs) = 0;
    // A sound by its id on the channels the sound manager takes in turn: an effect's sound, or a
    // line's voice on its voice group's channels (a new line cuts the last one short).
    virtual void PlaySound(int sound) = 0;
    virtual int GetCurrentBgm() = 0;
    virtual void PlayBgm(int track) = 0;
    virtual void FadeOutBgm(int ms) = 0;
    virtual void SetBgmBranchKey(int key) = 0;
    // Scene pictures and portraits (the scene layers): shown and hidden by slot.
    virtual void ShowPicture(int slot, int picture, int place) = 0;
    virtual void HidePicture(int slot) = 0;
    virtual void ShowPortrait(int person, int slot) = 0;
    virtual void HidePortrait(int person) = 0;
    virtual void SetPortraitLayout(int layout) = 0;
    virtual void MovePortrait(int person, int slot, int motion) = 0;
    virtual void HoldPortrait(int person, int hold) = 0;
    virtual void ShakePortrait(int person, int passes, int passMs) = 0;
    virtual void StopPortrait(int person) = 0;
    // Effects of the effect table (types 0-17); person places types 5-7 beside his portrait.
    virtual void StartEffect(int type, int person) = 0;
    virtual void EndEffect(int type) = 0;
    // Every effect fades out over 400 ms (the end of a presentation).
    virtual void StopEffects() = 0;
    // The event map: a city in a force's colour (force -1: none; city -1: all), markers by city.
    virtual void SetMapCityForce(int city, int force) = 0;
    virtual void AddMapLabel(int city, int withText) = 0;
    virtual void RemoveMapLabel(int city) = 0; // -1: every marker
    // The portrait of the speaker steps forward, the others back (none: all back).
    virtual void HighlightSpeaker(int person) = 0;
    // A background picture queued to cross-fade in; -1 fades the shown one out.
    virtual void ShowBackground(int id) = 0;
    // The drawn scene of a trigger run: made at its start, and at its end gone once its fades ended.
    virtual void BeginScene() = 0;
    virtual void EndScene() = 0;
    // A portrait, picture, effect or background of the scene still moving or waiting to.
    virtual bool IsSceneBusy() = 0;
    // The screen behind a playing event darkens (1) and comes back (0), counted.
    virtual void DimScene(int on) = 0;
    // After the month-end events: one level of the top screen's second effect ends over ms, and
    // frames are stepped until it is back at level 0.
    virtual void EndTurnShade(uint32_t ms) = 0;
};

IEventPresenter& GetEventPresenter();
void SetEventPresenter(IEventPresenter* presenter); // null: the none presenter
