#pragma once

#include <cstdint>

// What the event scripts show and play, and the game state they watch. The defaults are the
// message window, the sound front end and the game flow; tests put recorders in their place.
struct EventHooks {
    bool (*isLeaveRequested)();
    uint32_t (*getClockMs)();
    void (*frameStep)();
    bool (*isSpectatorMode)();
    // Speech of a person 0-1499 (any other id: no face, no name); name null: the person's own.
    void (*showSpeech)(int speaker, const char* name, const char* text, int waitForClick);
    int (*askSpeakerYesNo)(int speaker, const char* text); // 1 yes
    // Plain text without a speaker.
    void (*showText)(const char* text, int waitForClick);
    int (*askYesNo)(const char* text);
    // The skip button's question, on a window of its own above the message on screen; 1 yes.
    int (*askSkipQuestion)(const char* text);
    // Command 54: the skip button of the running script shown (1) or hidden (0).
    void (*showSkipButton)(int on);
    // The sole window and its skip button, around each main script.
    void (*openEventWindow)();
    void (*closeEventWindow)();
    // texts[0] is the question; the answer is the chosen one of texts[1..count-1], 0-based.
    int (*choose)(const char* const* texts, int count);
    void (*closeMessage)();
    // Waits up to frames frames for a click or a key; true when one ended the wait.
    bool (*waitForInput)(int frames);
    // The result window of an event: its title and lines.
    void (*showResults)(const char* title, const char* const* lines, int count);
    // Sound: channels 6-9 are the event's own.
    bool (*playSoundOnChannel)(int sound, int channel);
    bool (*isSoundChannelPlaying)(int channel);
    void (*stopSoundChannel)(int channel, int fadeMs);
    int (*getSoundChannelVolume)(int channel);
    void (*setSoundChannelVolume)(int channel, int volume);
    void (*stopVoiceChannels)(int fadeMs);
    // A sound of the scene's effects, on any free channel.
    void (*playEffectSound)(int sound);
    int (*getCurrentBgm)();
    void (*playBgm)(int track);
    void (*fadeOutBgm)(int ms);
    void (*setBgmBranchKey)(int key);
    // Scene pictures and portraits (the scene layers): shown and hidden by slot.
    void (*showPicture)(int slot, int picture, int place);
    void (*hidePicture)(int slot);
    void (*showPortrait)(int person, int slot);
    void (*hidePortrait)(int person);
    void (*setPortraitLayout)(int layout);
    void (*movePortrait)(int person, int slot, int motion);
    void (*holdPortrait)(int person, int hold);
    void (*shakePortrait)(int person, int passes, int passMs);
    void (*stopPortrait)(int person);
    // Effects of the effect table (types 0-17); person places types 5-7 beside his portrait.
    void (*startEffect)(int type, int person);
    void (*endEffect)(int type);
    // Every effect fades out over 400 ms (the end of a presentation).
    void (*stopEffects)();
    // The event map: a city in a force's colour (force -1: none; city -1: all), markers by city.
    void (*setMapCityForce)(int city, int force);
    void (*addMapLabel)(int city, int withText);
    void (*removeMapLabel)(int city); // -1: every marker
    // The portrait of the speaker steps forward, the others back (none: all back).
    void (*highlightSpeaker)(int person);
    // A background picture queued to cross-fade in; -1 fades the shown one out.
    void (*showBackground)(int id);
    // The drawn scene of a trigger run: made at its start, and at its end gone once its fades ended.
    void (*beginScene)();
    void (*endScene)();
    // The screen behind a playing event darkens (1) and comes back (0), counted.
    void (*dimScene)(int on);
};

EventHooks& GetEventHooks();
// Tests: every hook back to its default.
void ResetEventHooks();
