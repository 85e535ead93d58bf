/*
 * Owns the single game object and wires up the state around the world model: start-up, scenario
 * loading, settings and requests to leave the game. A leave request is just recorded, together
 * with its arguments; the strategy loop acts on it when it next looks. InitGame installs the hooks
 * and default options before it reads files, then loads the base scenario. The person and item
 * helpers at the end guard their arguments before they touch a record.
 */
#include "game/game.h"

#include <new>
#include <string>

#include "game/game_file_io.h"
#include "game/game_flow.h"
#include "game/game_paths.h"
#include "game/lnk_file.h"
#include "game/system_data.h"
#include "game/world_ports.h"
#include "host/clock.h"
#include "platform/err_log_file.h"
#include "platform/registry_settings.h"
#include "world/game_data.h"
#include "world/person.h"
#include "world/reference_tables.h"

namespace {

CGame s_game;
// Negative selects the host clock. The 64-bit type leaves room for that marker beside the full
// 32-bit range of clock values.
int64_t s_fixedClock = -1;

bool GetDword(const char* name, uint32_t* value)
{
    return GetRegistryDword(name, value) != 0;
}

void SetDword(const char* name, uint32_t value)
{
    SetRegistryDword(name, value);
}

} // namespace

CGame::CGame()
{
    m_options.Clear();
    SetDefaultOptions(m_options);
}

CGame* GetGame()
{
    return &s_game;
}

GameOptionsRecord& GetGameOptions()
{
    return s_game.Options();
}

void ResetGameForTests()
{
    // Destroys and rebuilds the object in the same storage, so pointers from GetGame stay usable
    // while the fields return to their initial values.
    s_game.~CGame();
    new (&s_game) CGame();
}

void RequestReturnToTitle()
{
    // There is one request slot: a later request replaces an earlier one that has not been handled
    // yet.
    s_game.m_leaveRequest = kLeaveReturnToTitle;
}

void RequestLoadedGameStart(int n)
{
    s_game.m_leaveRequest = kLeaveStartLoadedGame;
    s_game.m_loadArgument = n;
}

void RequestGameEnd(int endCode, int personId)
{
    s_game.m_leaveRequest = kLeaveGameEnd;
    s_game.m_endCode = endCode;
    s_game.m_endPerson = personId;
    const int scenario = GetGameData()->GetScenarioNumber();
    // End code 0 is the won game. Scenario 8 or the base scenario 0 ends without a cleared mark
    // and without this save.
    if (endCode == 0 && scenario >= 1 && scenario <= 7) {
        s_game.m_options.MarkScenarioCleared(scenario);
        SaveSystemData();
    }
}

uint32_t GetGameClockMs()
{
    return s_fixedClock >= 0 ? uint32_t(s_fixedClock) : host::TimeGetTime();
}

void FixGameClock(int64_t ms)
{
    s_fixedClock = ms;
}

int IsMovieEnabled()
{
    uint32_t value = 0;
    // The stored value is inverted: 1 turns movies off and other values leave them on. A missing
    // entry is created as 0, so the first run shows them.
    if (!GetDword("MovieMode", &value)) {
        SetDword("MovieMode", 0);
        return 1;
    }
    return value == 1 ? 0 : 1;
}

void SetMovieEnabled(int on)
{
    SetDword("MovieMode", on == 0 ? 1 : 0);
}

void InstallGameWorldHooks()
{
    InstallScenarioFiles();
    SetProgressPort(&GetGameProgress());
}

int InitGame()
{
    InstallGameWorldHooks();
    RemoveStrayTemporaryFiles(MakeGameSavePath(""));
    GameOptionsRecord& options = s_game.Options();
    // Defaults go in before the file is read, so a refused system data file leaves usable options.
    options.Clear();
    SetDefaultOptions(options);
    LoadSystemData();
    uint32_t mode = 0;
    if (GetDword("SoundMode", &mode)) {
        s_game.SetSoundSwitch(mode == 1 ? 0 : 1);
    } else {
        SetDword("SoundMode", 0);
        s_game.SetSoundSwitch(1);
    }
    LoadAdjustParamFile();
    return LoadScenarioIntoWorld(0);
}

int LoadScenarioIntoWorld(int n)
{
    InstallScenarioFiles();
    // Every scenario builds on the base one: without it the world would be empty, so its result
    // counts too.
    int result = LoadScenarioFile(0);
    s_game.SetScenarioNumber(n);
    if (n >= 1 && result != 0) {
        // Just the low byte picks the file: 257 would load scenario 1. This step is skipped when
        // the base failed, yet the number is stored and the reset runs either way.
        result = LoadScenarioFile(n & 0xFF);
    }
    // The reset rebuilds every derived link, the hop tables among them.
    GetGameData()->Reset();
    if (result == 0) {
        LogLine(("failed to load scenario " + std::to_string(n) + "\n").c_str());
    }
    return result;
}

int GetPersonSpouseId(const CPerson* person, int slot)
{
    // The unsigned cast folds both bounds into one test: slot -1 becomes a huge number and fails
    // like slot 3. Valid slots are 0 to 2; otherwise the answer is 0.
    return person != nullptr && unsigned(slot) <= 2u ? person->GetSpouseId(slot) : 0;
}

void SetPersonSpouseId(CPerson* person, int slot, int id)
{
    if (person != nullptr && unsigned(slot) <= 2u) {
        person->SetSpouseId(slot, id);
    }
}

void SetPersonSwornBrotherId(CPerson* person, int id)
{
    if (person != nullptr) {
        person->SetSwornBrotherId(id);
    }
}

int GetPersonLikedId(const CPerson* person, int slot)
{
    return person != nullptr && unsigned(slot) <= 4u ? person->GetLikedId(slot) : 0;
}

void SetPersonLikedId(CPerson* person, int slot, int id)
{
    // Five slots here, 0 to 4. A null person or a slot outside them is ignored without notice.
    if (person != nullptr && unsigned(slot) <= 4u) {
        person->SetLikedId(slot, id);
    }
}

int GetPersonDislikedId(const CPerson* person, int slot)
{
    return person != nullptr && unsigned(slot) <= 4u ? person->GetDislikedId(slot) : 0;
}

void SetPersonDislikedId(CPerson* person, int slot, int id)
{
    if (person != nullptr && unsigned(slot) <= 4u) {
        person->SetDislikedId(slot, id);
    }
}

void SetPersonYearJoined(CPerson* person, int year)
{
    if (person != nullptr) {
        person->SetJoinYear(year);
    }
}

void SetPersonDistrict(CPerson* person, int index)
{
    if (person != nullptr) {
        person->SetDistrictIndex(index);
    }
}

void SetItemCity(CItem* item, int index)
{
    if (item != nullptr) {
        item->SetCityIndex(index);
    }
}
