#pragma once

class CActionUnit;
class CCity;
class CObject;
class CQorvuSprite;

constexpr int kWorldNoticeObjects = 16;
constexpr int kWorldNoticeNumbers = 9;

// A player notice as a world rule asks for it: the message, its objects in order (each kind fills
// its own slots), its numbers and at most one text.
struct WorldNotice {
    int messageId = -1;
    CObject* objects[kWorldNoticeObjects] = {};
    int objectCount = 0;
    int numbers[kWorldNoticeNumbers] = {};
    int numberCount = 0;
    const char* text = nullptr;
};

// Everything the world reaches outside itself: its own later rules (world/rules/, installed by
// InstallWorldRules), the messages and the screens (ui/), the game's flow and its system data
// (game/). app/install_hooks.cpp fills them; tests reset them with ResetWorldHooks.
struct WorldHooks {
    // ---- The world rules behind the record operations. Null: the step does nothing and a
    // query answers its "none" value.
    void (*changePersonStatus)(int personId, int newStatus, int location, int quiet) = nullptr;
    void (*transferPersonToDistrict)(int personId, int status, int district, int city) = nullptr;
    void (*cancelActionUnit)(CActionUnit* record, int quiet) = nullptr;
    void (*cancelCeaseFire)(int forceA, int forceB, int quiet) = nullptr;
    void (*refreshCityGovernor)(int city) = nullptr;
    void (*computeCityHops)(int city, int* table, int mode) = nullptr;
    int (*getTransportTurns)(int targetCity, int sourceCity) = nullptr;        // none: 0
    void (*getSiegeWeaponCosts)(int level, int* ram, int* catapult) = nullptr; // none: 0 and 0
    int (*countAvailablePersons)(const CCity* city) = nullptr;                 // none: 0
    // Picks one of the candidate ids (a district's new commander); none: -1.
    int (*chooseSuccessor)(const int* candidates, int count, int district) = nullptr;
    void (*dissolveDistrict)(int district, int flag, int context) = nullptr;
    void (*updatePersonDistrict)(int personId, int district, int a, int b) = nullptr;
    // Recruit candidates of a city for a force; returns their count.
    int (*collectRecruitCandidates)(int city, int* out, int force, int wide, int reserved) = nullptr;
    // Adds a recollection of a kind for a force, city and person, with a value and a first text.
    void (*addKaisouRecord)(int kind, int force, int city, int person, int playerFlag, int value,
                            const char* text) = nullptr;

    // ---- Messages and screens (ui/).
    // Formats the notice and shows it to the player.
    void (*showNotice)(const WorldNotice& notice) = [](const WorldNotice&) {};
    // The expanded text of a message without arguments; it lives until the next message text.
    const char* (*getMessageText)(int messageId) = [](int) { return ""; };
    // Sound effects the rules ask for (13 neutral, 15 good news, 16 a death, 17 bad news, 105 a
    // fall). The seam the sound manager fills once it exists; until then nothing sounds.
    void (*playSe)(int se) = [](int) {};
    // Whether the sprite is linked into a sprite tree (a picture on screen).
    bool (*isSpriteLinked)(const CQorvuSprite* sprite) = [](const CQorvuSprite*) { return false; };

    // ---- The game's flow (game/).
    // Whether the game is about to leave the strategy loop (title, game end, a loaded game).
    bool (*isLeavingGame)() = [] { return false; };
    void (*requestReturnToTitle)() = [] {};
    // Game over with its end code and the person it names.
    void (*requestGameEnd)(int endCode, int personId) = [](int, int) {};

    // ---- Progress that outlasts single games: the game's options record, kept in the system
    // data file. Without the game nothing is known, unlocked or kept, and nothing is announced.
    int (*getBestAchievement)(int counter) = [](int) { return 0x7FFFFFFF; };
    void (*setBestAchievement)(int counter, int value) = [](int, int) {};
    int (*getBestAchievementTotal)() = [] { return 0x7FFFFFFF; };
    void (*setBestAchievementTotal)(int total) = [](int) {};
    bool (*isSpecialPersonUnlocked)(int personId) = [](int) { return true; };
    void (*unlockSpecialPerson)(int personId) = [](int) {};
    bool (*isPersonKnown)(int personId) = [](int) { return true; };
    void (*markPersonKnown)(int personId) = [](int) {};
    void (*saveSystemData)() = [] {};
};

WorldHooks& GetWorldHooks();
// Tests: every hook back to its default.
void ResetWorldHooks();
