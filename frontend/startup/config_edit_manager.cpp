/*
 * Keeps one shared working copy of the user settings while they are being edited. Begin fills it
 * from the options record, the movie and window state and, in a running game, the game block, then
 * forces the values the scenario fixes. Apply writes the copy back to the same places and saves
 * it. The screen mode is the exception: it is only reported through GetChosenScreenMode.
 */
#include "frontend/startup/config_edit_manager.h"

#include "game/game.h"
#include "game/game_options.h"
#include "game/system_data.h"
#include "platform/registry_settings.h"
#include "sound/sound_front.h"
#include "world/game_data.h"
#include "world/record_bits.h"

namespace {

constexpr int kOptionsWordControlType = kOptOperationType;
// Serves twice: the game block value that locks the lifespan, and the setting Begin then forces.
constexpr int kLifespanNone = 2;

CConfigEditManager s_config;

int32_t Bound(int32_t v, int32_t low, int32_t high)
{
    return v < low ? low : (v > high ? high : v);
}

} // namespace

CConfigEditManager& GetConfigEditManager()
{
    return s_config;
}

// The object is assigned in place, so references from GetConfigEditManager stay valid.
void ResetConfigEditManager()
{
    s_config = CConfigEditManager();
}

// The four bits are read as signed, so the patterns 9, 11, 13 and 15 come out as -7, -5, -3 and -1
// and do not lock.
int ScenarioLocksHistoricalEvents()
{
    const CRecordView header(GetGameData()->HeaderBlock().data());
    const int field = header.Signed(0, 8, 4);
    return field == 1 || field == 3 || field == 5 || field == 7 ? 1 : 0;
}

int ScenarioLocksLifespan()
{
    return GetGameData()->Game().Bits(0, 19, 3) == uint32_t(kLifespanNone) ? 1 : 0;
}

// Reads m_inGame, which therefore has to be set before the call, as Begin does.
void CConfigEditManager::Load()
{
    const GameOptionsRecord& options = GetGameOptions();
    m_difficulty = options.GetDifficultySetting();
    m_lifespan = options.GetLifespanSetting();
    m_women = options.GetFemaleOfficerSetting();
    m_appearingCities = options.GetAppearingCitiesSetting();
    m_historicalEvents = options.GetHistoricalEventsSetting();
    m_strategyCommentary = options.GetAdvisorSetting();
    m_battleDeaths = options.GetBattleDeathSetting();
    m_goldIncome = options.GetGoldIncomeSetting();
    m_foodIncome = options.GetFoodIncomeSetting();
    m_recruitment = options.GetRecruitSetting();
    m_otherBattles = options.GetOtherBattlesSetting();
    m_controlType = options.GetInt(kOptionsWordControlType);
    m_battleSpeed = options.GetBattleSpeedSetting();
    m_scrollSpeed = options.GetScrollSpeedSetting();
    m_pauseWhileSelecting = options.GetPauseWhileSelectingSetting();
    m_messageSpeed = options.GetMessageSpeedSetting();
    m_movieEnabled = IsMovieEnabled();
    m_bgmVolume = uint8_t(options.GetBgmVolumeSetting());
    m_seVolume = uint8_t(options.GetSeVolumeSetting());
    m_voiceVolume = uint8_t(options.GetVoiceVolumeSetting());
    // The volumes as loaded, kept for RestoreVolumes.
    m_savedVolumes[0] = m_bgmVolume;
    m_savedVolumes[1] = m_seVolume;
    m_savedVolumes[2] = m_voiceVolume;
    m_screenChangePending = 0;
    m_fullScreen = IsScreenModeFullScreen();
    m_width = uint32_t(GetWindowSizeX());
    m_height = uint32_t(GetWindowSizeY());
    if (m_inGame != 0) {
        // A running game keeps its own copy of these, taken when it started.
        const CRecordView game = GetGameData()->Game();
        // These replace the four values read from the options above, so they must come after them.
        m_battleDeaths = game.Signed(0, 22, 3);
        m_goldIncome = game.Signed(67, 0, 4);
        m_foodIncome = game.Signed(67, 4, 4);
        m_recruitment = game.Signed(67, 8, 4);
    }
}

void CConfigEditManager::Begin(int inGame)
{
    m_inGame = inGame;
    Load();
    // The locks follow Load, which would otherwise overwrite the forced values.
    if (ScenarioLocksLifespan() != 0) {
        m_lifespan = kLifespanNone;
    }
    if (ScenarioLocksHistoricalEvents() != 0) {
        m_historicalEvents = 1;
    }
}

void CConfigEditManager::Apply()
{
    GameOptionsRecord& options = GetGameOptions();
    options.SetDifficultySetting(m_difficulty);
    options.SetLifespanSetting(m_lifespan);
    options.SetFemaleOfficerSetting(m_women);
    options.SetAppearingCitiesSetting(m_appearingCities);
    options.SetHistoricalEventsSetting(m_historicalEvents);
    options.SetAdvisorSetting(m_strategyCommentary);
    options.SetBattleDeathSetting(m_battleDeaths);
    options.SetGoldIncomeSetting(m_goldIncome);
    options.SetFoodIncomeSetting(m_foodIncome);
    options.SetRecruitSetting(m_recruitment);
    options.SetOtherBattlesSetting(m_otherBattles);
    options.SetInt(kOptionsWordControlType, m_controlType);
    options.SetBattleSpeedSetting(m_battleSpeed);
    options.SetScrollSpeedSetting(m_scrollSpeed);
    options.SetPauseWhileSelectingSetting(m_pauseWhileSelecting);
    options.SetMessageSpeedSetting(m_messageSpeed);
    SetMovieEnabled(m_movieEnabled);
    options.SetBgmVolumeSetting(m_bgmVolume);
    options.SetSeVolumeSetting(m_seVolume);
    options.SetVoiceVolumeSetting(m_voiceVolume);
    // The volumes also go straight to the sound system, so they are heard without a reload.
    SetBgmVolume(m_bgmVolume, 0);
    SetSeVolume(m_seVolume);
    SetVoiceVolume(m_voiceVolume);
    if (m_inGame != 0) {
        const CRecordView game = GetGameData()->Game();
        // The bounds matter because the fields are a few bits wide and take an unsigned value: a
        // -1 would turn into a huge number. With 0 to 3 in four bits, Load's signed reading gets
        // the same number back.
        game.SetBits(0, 22, 3, uint32_t(Bound(m_battleDeaths, 0, 2)));
        game.SetBits(67, 0, 4, uint32_t(Bound(m_goldIncome, 0, 3)));
        game.SetBits(67, 4, 4, uint32_t(Bound(m_foodIncome, 0, 3)));
        game.SetBits(67, 8, 4, uint32_t(Bound(m_recruitment, 0, 3)));
    }
    // Saving comes last so that it follows every change made above.
    SaveSystemData();
}

// Puts back only the pending values; the options record and the sound system are not touched here.
void CConfigEditManager::RestoreVolumes()
{
    m_bgmVolume = m_savedVolumes[0];
    m_seVolume = m_savedVolumes[1];
    m_voiceVolume = m_savedVolumes[2];
}

// The array needs room for three values; null asks for the flag alone.
int CConfigEditManager::GetChosenScreenMode(int32_t* out) const
{
    if (out != nullptr) {
        out[0] = m_fullScreen;
        out[1] = int32_t(m_width);
        out[2] = int32_t(m_height);
    }
    return m_screenChangePending;
}

int GetChosenScreenMode(int32_t* out)
{
    return s_config.GetChosenScreenMode(out);
}
