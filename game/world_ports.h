#pragma once

#include "world/game_files_port.h"
#include "world/progress_port.h"

// The game's answers to the world: its scenario and balance files, and the progress kept in the
// system data. Installed by InstallScenarioFiles and InstallGameWorldHooks.
class CGameFilesPort : public IGameFilesPort {
public:
    std::unique_ptr<IScenarioChunkSource> OpenScenario(int number) override;
    bool IsScenarioAvailable(int number) override;
    void DecodeAdjustParams(std::span<uint8_t> block) override;
};

class CGameProgressPort final : public IProgressPort {
public:
    int GetBestAchievement(int counter) override;
    void SetBestAchievement(int counter, int value) override;
    int GetBestAchievementTotal() override;
    void SetBestAchievementTotal(int total) override;
    bool IsSpecialOfficerUnlocked(int personId) override;
    void UnlockSpecialOfficer(int personId) override;
    bool IsPersonKnown(int personId) override;
    void MarkPersonKnown(int personId) override;
    void MarkScenarioCleared() override;
    void SaveSystemData() override;
};

// The game's own instances, as installed.
CGameFilesPort& GetGameFiles();
CGameProgressPort& GetGameProgress();
