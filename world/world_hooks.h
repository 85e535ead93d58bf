#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

class CActionUnit;
class CCity;
class CObject;
class CQorvuSprite;
class IScenarioChunkSource;
class CPerson;
struct QvRect;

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

// The framework's face cache and message window, as the world utilities reach them (the seams
// the face cache and the message window fill once they exist). A missing hook does nothing.
struct FaceCacheHooks {
    // Whether the cache holds face faceId.
    bool (*isFacePresent)(int faceId) = nullptr;
    // Puts face faceId of the size kind into target (the caller's surface slot) and gives its
    // place on the sheet; false when the cache cannot serve it.
    bool (*getFace)(int faceId, int sizeKind, void* target, QvRect* rect) = nullptr;
};

struct GuideMessageHooks {
    void (*endMessage)() = nullptr;
    void (*beginMessage)(uint32_t flags) = nullptr;
    void (*showGuidePicture)(CQorvuSprite* sprite, int index) = nullptr;
    void (*fadeOutOverlaySprite)(CQorvuSprite* sprite) = nullptr;
    void (*showPersonText)(int mode, int zero, const char* text, const CPerson* person, int pictureFlag,
                           int last) = nullptr;
    // Whether the display has a top screen, and the colour effect begun on it.
    bool (*hasTopScreen)() = nullptr;
    void (*beginScreenEffect)(int kind, int level, uint32_t ms, uint32_t priority) = nullptr;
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
    FaceCacheHooks faces;
    GuideMessageHooks guide;
    // Whether the sprite is linked into a sprite tree (a picture on screen).
    bool (*isSpriteLinked)(const CQorvuSprite* sprite) = [](const CQorvuSprite*) { return false; };

    // ---- The game's flow (game/).
    // Whether the game is about to leave the strategy loop (title, game end, a loaded game).
    bool (*isLeavingGame)() = [] { return false; };
    void (*requestReturnToTitle)() = [] {};
    // Game over with its end code and the person it names.
    void (*requestGameEnd)(int endCode, int personId) = [](int, int) {};

    // ---- Progress that outlasts single games: the game's options record, kept in the system
    // data file (the unlock test is isSpecialOfficerUnlocked below). Without the game nothing is
    // raised, marked or kept.
    int (*getBestAchievement)(int counter) = [](int) { return 0x7FFFFFFF; };
    void (*setBestAchievement)(int counter, int value) = [](int, int) {};
    int (*getBestAchievementTotal)() = [] { return 0x7FFFFFFF; };
    void (*setBestAchievementTotal)(int total) = [](int) {};
    void (*unlockSpecialOfficer)(int personId) = [](int) {};
    bool (*isPersonKnown)(int personId) = [](int) { return true; };
    void (*markPersonKnown)(int personId) = [](int) {};
    void (*saveSystemData)() = [] {};

    // ---- The engine's memory. Where the merge sort's scratch buffer comes from (app/ gives the
    // short-lived arena once it exists); set as a pair. Without alloc the heap serves it.
    struct SortScratch {
        void* (*alloc)(size_t bytes) = nullptr;
        void (*release)(void* block) = nullptr;
    } sortScratch;

    // ---- Steps of the world's own later rules and of the map (installed by InstallWorldRules).
    // Degree of kinship between two persons; null: no two persons are kin.
    int (*getKinshipDegree)(int a, int b) = nullptr;
    // Null: every all-cities hop is -1.
    void (*loadCityDistances)() = nullptr;
    // Null: every own-force hop is -1.
    void (*refreshCityHops)() = nullptr;
    // The source of the "DIST" bytes; returns the bytes read. Null (the program's choice):
    // resource 501 of the packs; tests put their own. When it fails the tables are computed.
    int (*readDistResource)(uint8_t* buffer, int size) = nullptr;

    // ---- Seams the later subsystems fill (strategy/, info/, event/, frontend/, sound/); until
    // then the step takes its default.
    // Persons at hand in a city for the sort keys; null: serving officers standing in the city.
    int (*countPersonsAtHand)(const CCity* city) = nullptr;
    // Command turns from the information lists' reference city to a city; null: -1.
    int (*getListCityTurns)(int city) = nullptr;
    // Whether the player only watches (no force of his own); null: he plays.
    bool (*isSpectating)() = nullptr;
    // The player's pick of an heir (the pick dialog); null: the first ranked candidate.
    int (*pickSuccessor)(int force, const int* candidates, int count, int deadPersonId) = nullptr;
    // The player's pick of the captives he takes on (ids in, chosen count out); null: nobody.
    int (*pickCaptives)(int city, int* candidates, int count) = nullptr;
    // The fall announcement (music fade, sound 105, picture 6); null: only the message shows.
    void (*presentForceFall)(int forceIndex) = nullptr;
    // The player's unification sequence (music 37, the ruler speaking); null: only the message.
    void (*presentUnification)(int forceIndex) = nullptr;
    // Marks the current scenario cleared; null: nothing (the game's end request marks it today).
    void (*markScenarioCleared)() = nullptr;
    // The seam the event system fills: events start again after a world reset. Null: nothing.
    void (*restartEvents)() = nullptr;
    // The text shown when a scenario is refused; null: only the log line.
    void (*showWorldMessage)(const char* text) = nullptr;
    // Opens an address on the desktop; null (the program's choice): the host's shell open.
    int (*openWebAddress)(const char* address) = nullptr;
    // The millisecond clock of the reset's time stamp; null: the stamp is 0. The program leaves
    // it so today (installing the host clock would change the stamp).
    uint32_t (*getClockMs)() = nullptr;

    // ---- The game's files (game/ fills them itself in InitGame: InstallGameWorldHooks).
    // The scenario reader; null: no scenario opens.
    std::unique_ptr<IScenarioChunkSource> (*openScenario)(int number) = nullptr;
    // Whether scenario n may be loaded (the seam the scenario choice fills); null: only scenario 0.
    bool (*isScenarioAvailable)(int number) = nullptr;
    // The second pass of the balance-parameter chunk (the scrambler with the balance key).
    void (*decodeAdjustParams)(std::span<uint8_t> block) = nullptr;
    // The special officers 1,150-1,164 exist only once unlocked in the progress data; default:
    // locked.
    bool (*isSpecialOfficerUnlocked)(int personId) = [](int) { return false; };
};

WorldHooks& GetWorldHooks();
// Tests: every hook back to its default.
void ResetWorldHooks();
