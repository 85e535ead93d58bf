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

struct AfterBattleResult;
struct WorldNotice;

// The strategy main screen's window (a map or a city screen), owned by the screen layer. The turn
// code passes the holder by address: a view switch, a screen-mode change or a battle replaces it.
struct MainScreenHolder {
    void* window = nullptr;
    int isCityScreen = 0;
};

// What the player asked for when the main screen reports a result.
struct MainScreenResult {
    int rememberedCity = -1;
    int targetCity = -1; // -1 ends the turn
    int hisakuToShow = -1;
    int screenModeRequest = 0;
    int width = 0, height = 0, fullScreen = 0;
    int practiceBattleRequest = 0;
};

// The main-screen window's operations (strategy/). Without a window every one does nothing.
struct MainScreenHooks {
    // Builds a map (isCityScreen 0) or a city screen at the city, opens it; false when it fails.
    bool (*create)(MainScreenHolder* holder, int isCityScreen, int city, int flag) = nullptr;
    // Closes, releases and deletes the window; the holder becomes empty.
    void (*destroy)(MainScreenHolder* holder) = nullptr;
    void (*setPanelsShown)(MainScreenHolder* holder, int a, int b, int c, int d, int e) = nullptr;
    void (*refresh)(MainScreenHolder* holder) = nullptr;
    void (*refreshTerritories)(MainScreenHolder* holder, int force) = nullptr;
    void (*blinkCity)(MainScreenHolder* holder, int city, int times, int restore) = nullptr;
    void (*focusCity)(MainScreenHolder* holder, int city) = nullptr;
    void (*setMarkersActive)(MainScreenHolder* holder, int active) = nullptr;
    void (*setInputLock)(MainScreenHolder* holder, int locked) = nullptr;
    int (*getInputLock)(const MainScreenHolder* holder) = nullptr;
    void (*showForceBanner)(MainScreenHolder* holder, int force) = nullptr;
    void (*showArmyMarch)(MainScreenHolder* holder, int fromCity, int toCity) = nullptr;
    void (*showCityMarks)(MainScreenHolder* holder, const uint32_t* marks) = nullptr;
    void (*paintCityColor)(MainScreenHolder* holder, int city, int force) = nullptr;
    // One frame of the window; true with the result once the player has chosen.
    bool (*pollResult)(MainScreenHolder* holder, MainScreenResult* result) = nullptr;
    // The per-scene resources of the strategy screens, and the fades between screens.
    void (*enterMainScreen)() = nullptr;
    void (*leaveMainScreen)() = nullptr;
    void (*fadeOut)() = nullptr;
    void (*fadeIn)() = nullptr;
    // The function menu (which also opens the save and load dialogs).
    void (*runFunctionMenu)(MainScreenHolder* holder) = nullptr;
    // The one strategic map the month start shows (force -1: none is the player's), and its close.
    void (*showForceMap)(int force) = nullptr;
    void (*closeForceMap)() = nullptr;
    // After each force's turn: which facility slots are being built or upgraded now, so the city
    // screen can mark those that finish. Null: nothing is kept.
    void (*recordFacilityWorkFlags)() = nullptr;
};

// The subsystems the game flow calls that live above game/ (title and start menus, commands,
// strategy AI, battles, events, sound, the message window). A null hook logs once and takes the
// default its comment names.
struct FlowHooks {
    // ---- Title and start menus (frontend/).
    // Logos or movies, then the title. Null: nothing is shown.
    void (*playOpening)() = nullptr;
    // The start dialog: result code, and {scenario, force} for a new game. Null: the window is
    // pumped until it closes, then 5 (quit).
    int (*runStartDialog)(int* scenario, int* force) = nullptr;
    void (*runOfficerEditor)() = nullptr;
    void (*runOptionMenu)() = nullptr;
    void (*showMenuBackground)() = nullptr;
    void (*hideMenuBackground)() = nullptr;
    // The save list of the start menus: the chosen file's name (null: none chosen).
    bool (*chooseSaveFile)(char* name, int size, MainScreenHolder* owner) = nullptr;
    // The save dialog of the main screen: 1 when it saved. Null: nothing saved.
    int (*runSaveDialog)() = nullptr;
    void (*runOnlineLoop)() = nullptr;
    void (*playEndingMovie)() = nullptr;
    // ---- Messages (ui/). Yes or no on the notice; null: no.
    int (*askYesNo)(const WorldNotice& notice) = nullptr;
    void (*setSpectatorMode)(int on) = nullptr;
    bool (*isSpectatorMode)() = nullptr;
    // ---- Sound (sound/). Null: silent.
    void (*playBgm)(int track) = nullptr;
    // ---- The after-battle report of a watched battle (battle/). Null: not shown.
    void (*showAfterBattleDialog)(const AfterBattleResult& result) = nullptr;
    void (*fadeOutBgm)(int ms) = nullptr;
    // ---- Month start. Null: the month start's own series runs (game/month_start.h).
    void (*runMonthStart)() = nullptr;
    // A notice spoken by a person (the message window's person message). Null: a plain notice.
    void (*showPersonNotice)(int speaker, const WorldNotice& notice) = nullptr;
    // Yes or no on a notice spoken by a person. Null: no.
    int (*askPersonYesNo)(int speaker, const WorldNotice& notice) = nullptr;
    // Announcement picture 0-5 over the screen; -1 removes it. Null: none shown.
    void (*showAnnouncementPicture)(int picture) = nullptr;
    // The strategy map blinks the marked cities (one bit per city) three times. Null: no blink.
    void (*blinkCities)(uint64_t cityMarks) = nullptr;
    // The new-officer dialog for a newcomer in a city (-1: none). Null: not shown.
    void (*showNewOfficerDialog)(int person, int city) = nullptr;
    // The salary-raise dialog over the underpaid; writes the chosen ids, returns how many (0 when
    // cancelled). Null: nobody is chosen.
    int (*showSalaryRaiseDialog)(const int* ids, int count, int* chosen) = nullptr;
    // The collect-money action over one command record (strategy/commands). Null: skipped.
    void (*runCollectMoneyAction)(int record) = nullptr;
    // Whether the course of history has left the scenario's (strategy AI). Null: not diverged.
    bool (*hasHistoryDiverged)(int flag) = nullptr;
    // Time-limit sound and music: the music's volume, its fade, and a sound's channel stop.
    int (*getBgmVolume)() = nullptr;
    void (*fadeBgmVolumeTo)(int volume) = nullptr;
    // A sound played on a channel of its own (-1: none), and that channel's stop with a fade.
    int (*playSoundOnChannel)(int id) = nullptr;
    void (*stopSoundChannel)(int channel, int fadeMs) = nullptr;
    // ---- Commands and the strategy AI (strategy/).
    void (*executeForceCommands)(int force, MainScreenHolder* holder) = nullptr;
    void (*executeDistrictCommands)(int force, MainScreenHolder* holder) = nullptr;
    // Null: no strategy AI manager (the month then does not start, unless allowed below).
    bool (*hasStrategyAi)() = nullptr;
    void (*runStrategyAi)(int force, MainScreenHolder* holder) = nullptr;
    // The strategy AI's choice of secret strategies worth developing for a corps, among those whose
    // code (one of 20) is 0; their number (at most 3) in list. Null: none.
    int (*chooseHisakuTargets)(int district, const int* codes, int* list) = nullptr;
    // The advisor's part of the player's turn (guidance, briefing, proposals).
    // Null: the advisor's own turn (game/advisor.h).
    void (*runAdvisor)(int force, int isLoadedGame) = nullptr;
    // A guidance line spoken beside guide picture 0-36 (-1: none). Null: a spoken notice.
    void (*showGuideNotice)(int speaker, int picture, const WorldNotice& notice) = nullptr;
    // The end of a guidance sequence: the overlay ends and the guide picture goes.
    void (*endGuidance)() = nullptr;
    void (*offerPetitions)(int force) = nullptr;
    // The petition list (title message 107; enabled per entry) and the officer list (title 78):
    // the chosen entry's position, -1 when cancelled. Null: cancelled.
    int (*pickPetition)(const int* petitions, const int* enabled, int count) = nullptr;
    int (*pickPetitionOfficer)(const int* persons, int count) = nullptr;
    // ---- Events (event/): non-zero when an event ran.
    int (*runEventTrigger)(int type, int force, int rank, int kind) = nullptr;
    void (*showEndingRecollections)() = nullptr;
    // ---- Sorties and battles (strategy/commands, battle/).
    // Whether a force may sortie from a city; null: no (no defending or partner army forms).
    int (*canSortieFromCity)(int force, int city, int* reason, int mode) = nullptr;
    int (*runPartnerSortieDialog)(int target, int force, int partnerCity, int army) = nullptr;
    // The last argument is the attacker's reinforcement army of this battle, -1 for none.
    int (*runDefenderSortieDialog)(int army, int target, int attackerReinforcement) = nullptr;
    int (*runDefencePartnerSortieDialog)(int partnerCity, int defendingArmy, int target, int attackingArmy,
                                         int attackerReinforcement) = nullptr;
    int (*pickBattleHisaku)(int force) = nullptr;
    int (*pickAiBattleHisaku)(int force, int reserveSoldiers, int side) = nullptr;
    // The battle over the set-up's 20 army slots; 1 when the player left for the title inside it.
    // Null: no battle is fought (the attacker's result stays as it is).
    int (*startArmyBattle)(const int* setup, const int* strategies, int resultOnly) = nullptr;
    // The practice battle of the function menu, with its advisor's guidance. Null: skipped.
    int (*runSampleBattle)(int inOnlineMode) = nullptr;
    // The battle's own per-battle counters, cleared before each battle. Null: none kept.
    void (*resetBattleTallies)() = nullptr;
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
    MainScreenHooks mainScreen;
    FlowHooks flow;
};

GameHooks& GetGameHooks();
// Tests: every hook back to its default.
void ResetGameHooks();

// One log line the first time a missing service makes the flow skip a step (named by what).
void LogSkippedStep(const char* what);
