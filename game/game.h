#pragma once

#include <cstdint>

#include "game/game_options.h"

class CItem;
class CPerson;

// Leave requests read by the strategy loop.
enum : int {
    kLeaveNone = 0,
    kLeaveReturnToTitle = 1,
    kLeaveGameEnd = 2,
    kLeaveStartLoadedGame = 4,
};

// The player is told once a run that a refused system data file left the defaults: later reads
// of a file that could not be replaced change nothing more.
enum class SystemDataNotice : uint8_t { kNone, kDue, kTold };

// The one top-level game object: the state that lives outside the world model.
class CGame {
public:
    CGame();
    virtual ~CGame() = default;

    int GetScenarioNumber() const { return m_scenarioNumber; }
    void SetScenarioNumber(int n) { m_scenarioNumber = int8_t(uint8_t(n)); }
    int GetLeaveRequest() const { return m_leaveRequest; }
    void SetLeaveRequest(int request) { m_leaveRequest = request; }
    int GetLoadArgument() const { return m_loadArgument; }
    int GetSoundSwitch() const { return m_soundSwitch; }
    void SetSoundSwitch(int on) { m_soundSwitch = on; }
    int GetEndCode() const { return m_endCode; }
    int GetEndPerson() const { return m_endPerson; }
    void SetEndCode(int code) { m_endCode = code; }
    void SetLoadArgument(int n) { m_loadArgument = n; }
    GameOptionsRecord& Options() { return m_options; }
    SystemDataNotice GetSystemDataNotice() const { return m_systemDataNotice; }
    void SetSystemDataNotice(SystemDataNotice notice) { m_systemDataNotice = notice; }

    friend void RequestReturnToTitle();
    friend void RequestLoadedGameStart(int n);
    friend void RequestGameEnd(int endCode, int personId);

private:
    int8_t m_scenarioNumber = int8_t(255);
    int m_leaveRequest = 0;
    int m_loadArgument = 0;
    int m_soundSwitch = 1;
    int m_endCode = 0;
    int m_endPerson = 0;
    SystemDataNotice m_systemDataNotice = SystemDataNotice::kNone;
    GameOptionsRecord m_options;
};

CGame* GetGame();
GameOptionsRecord& GetGameOptions();
// Tests: the game object as constructed.
void ResetGameForTests();

void RequestReturnToTitle();
void RequestLoadedGameStart(int n);
// Game over; a won game of scenarios 1-7 marks the scenario cleared and saves the system data.
void RequestGameEnd(int endCode, int personId);

// The settings store (the registry's place) and the clock of the host.
uint32_t GetGameClockMs();
// A scripted run (tests, benchmarks, the play-through) fixes the clock the new game's seed and the
// save time are read from, so its games repeat; -1 goes back to the host clock.
void FixGameClock(int64_t ms);

int IsMovieEnabled();
void SetMovieEnabled(int on);

// What the world asks of the game: its files (the scenario reader, the scenario choice, the
// balance pass) and the progress in the system data. InitGame installs them; tests may call it
// alone.
void InstallGameWorldHooks();
// Start-up: defaults, the system data file, the sound switch, the balance parameters, scenario 0.
// 0 when the base scenario could not be loaded: there is no world to play in.
int InitGame();
// Loads scenario 0 and, for n >= 1, scenario n over it; then resets the world. 1 on success.
int LoadScenarioIntoWorld(int n);

// Clamped record setters used by the event scripts and the officer editor.
int GetPersonSpouseId(const CPerson* person, int slot);
void SetPersonSpouseId(CPerson* person, int slot, int id);
void SetPersonSwornBrotherId(CPerson* person, int id);
int GetPersonLikedId(const CPerson* person, int slot);
void SetPersonLikedId(CPerson* person, int slot, int id);
int GetPersonDislikedId(const CPerson* person, int slot);
void SetPersonDislikedId(CPerson* person, int slot, int id);
void SetPersonYearJoined(CPerson* person, int year);
void SetPersonDistrict(CPerson* person, int index);
void SetItemCity(CItem* item, int index);
