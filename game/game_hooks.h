#pragma once

#include <cstdint>

// World rules and screens the new-game set-up calls that live in other subsystems. A missing
// service skips its step, except where a plain field write stands in.
struct NewGameServices {
    void (*playSound)(int id) = nullptr;
    // The status rule (city lists kept in step); without it the status and location fields are
    // written directly and the links are rebuilt at the end.
    void (*changePersonStatus)(int person, int status, int location, int quiet) = nullptr;
    void (*passOnSwornBrotherhood)(int person) = nullptr;
    void (*initLoyaltyForDistrict)(int person, int district) = nullptr;
    // Salary a person deserves in a force; without it the salary is left as the scenario set it.
    int (*calcDeservedSalary)(int person, int force, int flag) = nullptr;
    void (*refreshCityGovernor)(int city) = nullptr;
    void (*issueHaizoku)(int house, int person) = nullptr;
    // Message 5250 with item 179, asked yes or no.
    bool (*askSpecialItems)() = nullptr;
    // Binds the strategy AI, posts officers of the city to facilities, clears the AI again.
    void (*autoHaizokuForCity)(int city) = nullptr;
    void (*addKaisouRecord)(int kind, int force, int city, int person, int flag) = nullptr;
    void (*fadeScreenToBlack)() = nullptr;
};

// game/'s one hooks struct: what the game calls in the host, the screens and the sound.
// app/install_hooks.cpp fills them; tests reset them with ResetGameHooks. A null hook skips its
// step (or answers its "none" value).
struct GameHooks {
    // The settings store (the registry's place); none: nothing stored, nothing read.
    bool (*getSettingsDword)(const char* name, uint32_t* value) = nullptr;
    void (*setSettingsDword)(const char* name, uint32_t value) = nullptr;
    // The millisecond clock; none: 0.
    uint32_t (*getClockMs)() = nullptr;
    // The sound manager's volume setters: the seam sound/ fills once it exists.
    void (*applyVolumes)(int bgm, int se, int voice) = nullptr;
    // Shown when a save fails: sound 16 and message 5018 with the error number. The seam the
    // save screen fills once it exists.
    void (*showSaveFailure)(int error) = nullptr;
    // The new-game set-up's services: the seams the strategy screens and rules fill once the
    // game flow starts new games.
    NewGameServices newGame;
};

GameHooks& GetGameHooks();
// Tests: every hook back to its default.
void ResetGameHooks();
