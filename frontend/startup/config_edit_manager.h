#pragma once

#include <cstdint>

// The pending copy of every user setting the settings dialog edits: the game options of the options
// record, the movie switch and screen mode of the settings store, the three volumes and, while a
// game runs, the four options kept in its game block. OK applies it everywhere; the screen mode is
// applied by the dialog's caller (GetChosenScreenMode).
class CConfigEditManager {
public:
    virtual ~CConfigEditManager() = default;

    void Load();
    void Begin(int inGame);
    void Apply();
    void RestoreVolumes();
    // {full screen, width, height}; answers the screen-change-pending flag.
    int GetChosenScreenMode(int32_t* out) const;

    int32_t m_inGame = 0;
    int32_t m_difficulty = 0;
    int32_t m_lifespan = 0;
    int32_t m_women = 0;
    int32_t m_appearingCities = 0;
    int32_t m_historicalEvents = 0;
    int32_t m_strategyCommentary = 0;
    int32_t m_battleDeaths = 0;
    int32_t m_goldIncome = 0;
    int32_t m_foodIncome = 0;
    int32_t m_recruitment = 0;
    int32_t m_otherBattles = 0;
    int32_t m_controlType = 0;
    int32_t m_battleSpeed = 0;
    int32_t m_scrollSpeed = 0;
    int32_t m_pauseWhileSelecting = 0;
    int32_t m_messageSpeed = 0;
    int32_t m_movieEnabled = 1;
    uint8_t m_bgmVolume = 100;
    uint8_t m_seVolume = 100;
    uint8_t m_voiceVolume = 100;
    int32_t m_fullScreen = 1;
    uint32_t m_width = 1024;
    uint32_t m_height = 576;
    int32_t m_screenChangePending = 0;
    uint8_t m_savedVolumes[3] = {100, 100, 100};
};

CConfigEditManager& GetConfigEditManager();
// Tests: the record as at program start.
void ResetConfigEditManager();

// 1 when the loaded scenario's header (bits 8-11 of word 0) holds 1, 3, 5 or 7.
int ScenarioLocksHistoricalEvents();
// 1 when the running game's lifespan (game block word 0 bits 19-21) is 2, "なし" fixed.
int ScenarioLocksLifespan();
int GetChosenScreenMode(int32_t* out);
