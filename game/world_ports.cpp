/*
 * Carries the world's requests over to the game's own functions and to the live options record.
 * The two port objects hold no data of their own: progress is read from and written to the record
 * behind GetGameOptions, and the file is written through the global SaveSystemData. Apart from a
 * cleared scenario, a change made through this port is not followed by a save here, so the caller
 * asks for one.
 */
#include "game/world_ports.h"

#include "game/game.h"
#include "game/game_flow.h"
#include "game/game_options.h"
#include "game/lnk_file.h"
#include "game/scramble.h"
#include "game/system_data.h"
#include "world/chunk_source.h"
#include "world/game_data.h"

namespace {

constexpr int kFirstClearableScenario = 1;
constexpr int kLastClearableScenario = 7;

CGameFilesPort s_files;
CGameProgressPort s_progress;

} // namespace

std::unique_ptr<IScenarioChunkSource> CGameFilesPort::OpenScenario(int number)
{
    return OpenScenarioChunks(number);
}

bool CGameFilesPort::IsScenarioAvailable(int number)
{
    // The leading :: picks the global function; without it the name would find this method, which
    // would call itself without end.
    return ::IsScenarioAvailable(number) != 0;
}

void CGameFilesPort::DecodeAdjustParams(std::span<uint8_t> block)
{
    UnscrambleAdjustParams(block);
}

int CGameProgressPort::GetBestAchievement(int counter)
{
    return GetGameOptions().GetBestAchievementValue(counter);
}

void CGameProgressPort::SetBestAchievement(int counter, int value)
{
    GetGameOptions().SetBestAchievementValue(counter, value);
}

int CGameProgressPort::GetBestAchievementTotal()
{
    return GetGameOptions().GetBestAchievementTotal();
}

void CGameProgressPort::SetBestAchievementTotal(int total)
{
    GetGameOptions().SetBestAchievementTotal(total);
}

bool CGameProgressPort::IsSpecialOfficerUnlocked(int personId)
{
    return GetGameOptions().IsSpecialPersonUnlocked(personId) != 0;
}

void CGameProgressPort::UnlockSpecialOfficer(int personId)
{
    GetGameOptions().UnlockSpecialPerson(personId);
}

bool CGameProgressPort::IsPersonKnown(int personId)
{
    return GetGameOptions().IsPersonKnown(personId) != 0;
}

void CGameProgressPort::MarkPersonKnown(int personId)
{
    GetGameOptions().MarkPersonKnown(personId);
}

// Only the seven main scenarios count as cleared (the bonus scenario is not).
void CGameProgressPort::MarkScenarioCleared()
{
    // Scenarios 1 to 7 are recorded and saved at once. Any other number, such as 0 or 8, returns
    // before both steps, so the file is not written.
    const int scenario = GetGameData()->GetScenarioNumber();
    if (scenario < kFirstClearableScenario || scenario > kLastClearableScenario) {
        return;
    }
    GetGameOptions().MarkScenarioCleared(scenario);
    ::SaveSystemData();
}

void CGameProgressPort::SaveSystemData()
{
    ::SaveSystemData();
}

CGameFilesPort& GetGameFiles()
{
    return s_files;
}

CGameProgressPort& GetGameProgress()
{
    return s_progress;
}
