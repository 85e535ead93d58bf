#pragma once

#include <array>
#include <cstdint>
#include <span>

constexpr int kGameOptionsBytes = 352;

// Byte offsets of the options record; the layout is that of the system data file.
enum GameOptionsOffset : int {
    kOptCitizenId = 0, // 17 bytes
    kOptBattleSpeed = 20,
    kOptScrollSpeed = 24,
    kOptMessageSpeed = 28,
    kOptOperationType = 32,
    kOptTouchNoticeShown = 36,
    kOptReserved40 = 40,       // 3 x int32
    kOptBattleCommentary = 40, // the first of them: the sample battle's advice (1 on)
    kOptReserved52 = 52,
    kOptBgmVolume = 56,
    kOptSeVolume = 57,
    kOptVoiceVolume = 58,
    kOptOpeningMovieSeen = 60,
    kOptClearedScenarios = 64, // 8 bytes
    kOptSpecialUnlocked = 72,  // 4 bytes
    kOptKnownOfficers = 76,    // 76 bytes: ids 0-607
    kOptHisakuDeveloped = 152,
    kOptBestAchievements = 156, // 20 bytes
    kOptAdvisor = 184,
    kOptBonusScenario = 188,
    kOptDifficulty = 192,
    kOptLifespan = 196,
    kOptBattleDeaths = 200,
    kOptFemaleOfficers = 204,
    kOptNewGameSwitches = 208, // 4 x int32
    kOptAppearingCities = 224,
    kOptHistoricalEvents = 228,
    kOptGoldIncome = 232,
    kOptFoodIncome = 236,
    kOptRecruits = 240,
    kOptOtherBattles = 244,
    kOptPauseWhileSelecting = 248,
    kOptBattleScreenSwitches = 252,
    kOptBattleScreenSwitch = 256,
    kOptSeenOnce = 260, // 4 x int32
    kOptReserved276 = 276,
    kOptReserved284 = 284,
    kOptDeckEditFlags = 288, // 8 bytes
    kOptTieInBonus = 296,
    kOptListNoticeShown = 300,
    kOptCouncilView = 304,
    kOptBestAchievementTotal = 308,
    // Known officers 608-899: the 76 bytes at 76 hold only ids 0-607, so the rest lie in the
    // 40 reserved bytes at the end of the record (320 bits, 292 used).
    kOptKnownOfficersHigh = 312,
};

constexpr int kKnownOfficerLowCount = 608;
constexpr int kKnownOfficerLimit = 899;

// The 352-byte record of settings and of progress that outlasts single games. Stored byte for
// byte in the system data file; every field is read and written at its offset.
class GameOptionsRecord {
public:
    std::span<uint8_t, kGameOptionsBytes> Bytes() { return m_bytes; }
    std::span<const uint8_t, kGameOptionsBytes> Bytes() const { return m_bytes; }
    void Clear() { m_bytes.fill(0); }
    bool operator==(const GameOptionsRecord&) const = default;

    int32_t GetInt(int offset) const;
    void SetInt(int offset, int32_t value);
    uint8_t GetByte(int offset) const { return m_bytes[size_t(offset)]; }
    void SetByte(int offset, uint8_t value) { m_bytes[size_t(offset)] = value; }

    void SetDifficultySetting(int v) { SetInt(kOptDifficulty, v); }
    int GetDifficultySetting() const { return GetInt(kOptDifficulty); }
    void SetLifespanSetting(int v) { SetInt(kOptLifespan, v); }
    int GetLifespanSetting() const { return GetInt(kOptLifespan); }
    void SetFemaleOfficerSetting(int v) { SetInt(kOptFemaleOfficers, v); }
    int GetFemaleOfficerSetting() const { return GetInt(kOptFemaleOfficers); }
    void SetAppearingCitiesSetting(int v) { SetInt(kOptAppearingCities, v); }
    int GetAppearingCitiesSetting() const { return GetInt(kOptAppearingCities); }
    void SetHistoricalEventsSetting(int v) { SetInt(kOptHistoricalEvents, v); }
    int GetHistoricalEventsSetting() const { return GetInt(kOptHistoricalEvents); }
    void SetAdvisorSetting(int v) { SetInt(kOptAdvisor, v); }
    int GetAdvisorSetting() const { return GetInt(kOptAdvisor); }
    void SetBattleDeathSetting(int v) { SetInt(kOptBattleDeaths, v); }
    int GetBattleDeathSetting() const { return GetInt(kOptBattleDeaths); }
    void SetGoldIncomeSetting(int v) { SetInt(kOptGoldIncome, v); }
    int GetGoldIncomeSetting() const { return GetInt(kOptGoldIncome); }
    void SetFoodIncomeSetting(int v) { SetInt(kOptFoodIncome, v); }
    int GetFoodIncomeSetting() const { return GetInt(kOptFoodIncome); }
    void SetRecruitSetting(int v) { SetInt(kOptRecruits, v); }
    int GetRecruitSetting() const { return GetInt(kOptRecruits); }
    void SetOtherBattlesSetting(int v) { SetInt(kOptOtherBattles, v); }
    int GetOtherBattlesSetting() const { return GetInt(kOptOtherBattles); }
    void SetBattleSpeedSetting(int v) { SetInt(kOptBattleSpeed, v); }
    int GetBattleSpeedSetting() const { return GetInt(kOptBattleSpeed); }
    void SetScrollSpeedSetting(int v) { SetInt(kOptScrollSpeed, v); }
    int GetScrollSpeedSetting() const { return GetInt(kOptScrollSpeed); }
    void SetPauseWhileSelectingSetting(int v) { SetInt(kOptPauseWhileSelecting, v); }
    int GetPauseWhileSelectingSetting() const { return GetInt(kOptPauseWhileSelecting); }
    void SetMessageSpeedSetting(int v) { SetInt(kOptMessageSpeed, v); }
    int GetMessageSpeedSetting() const { return GetInt(kOptMessageSpeed); }
    // Volumes: the value taken as unsigned, at most 100 (a negative value becomes 100).
    void SetBgmVolumeSetting(int v) { SetByte(kOptBgmVolume, ClampVolume(v)); }
    int GetBgmVolumeSetting() const { return GetByte(kOptBgmVolume); }
    void SetSeVolumeSetting(int v) { SetByte(kOptSeVolume, ClampVolume(v)); }
    int GetSeVolumeSetting() const { return GetByte(kOptSeVolume); }
    void SetVoiceVolumeSetting(int v) { SetByte(kOptVoiceVolume, ClampVolume(v)); }
    int GetVoiceVolumeSetting() const { return GetByte(kOptVoiceVolume); }

    void SetBattleScreenSwitch(int bit, bool on);
    int GetBattleScreenSwitch(int bit) const;
    // The battle's four delegation groups the player hands to the computer (the battle-screen
    // switches, bit = group) and its close view (the switch at 256: 1 close, 0 the wide view).
    void SetDelegationPreference(int group, int automatic) { SetBattleScreenSwitch(group, automatic != 0); }
    int GetDelegationPreference(int group) const { return GetBattleScreenSwitch(group); }
    void SetBattleCloseViewSetting(int v) { SetInt(kOptBattleScreenSwitch, v != 0 ? 1 : 0); }
    int GetBattleCloseViewSetting() const { return GetInt(kOptBattleScreenSwitch) != 0 ? 1 : 0; }
    void MarkSeenOnce(int n);
    int IsSeenOnce(int n) const;
    void MarkScenarioCleared(int n);
    int IsScenarioCleared(int n) const;
    void MarkPersonKnown(int id);
    int IsPersonKnown(int id) const;
    void UnlockSpecialPerson(int id);
    int IsSpecialPersonUnlocked(int id) const;
    void MarkHisakuDeveloped(int i);
    int IsHisakuDeveloped(int i) const;
    int GetBestAchievementValue(int i) const;
    void SetBestAchievementValue(int i, int value);
    void SetBestAchievementTotal(int v) { SetInt(kOptBestAchievementTotal, v); }
    int GetBestAchievementTotal() const { return GetInt(kOptBestAchievementTotal); }
    void SetTieInBonusFlag(int bit, bool on);
    int IsTieInBonusFlagSet(int bit) const;
    void SetDeckEditFlag(int bit);
    int IsDeckEditFlagSet(int bit) const;
    void MarkListNoticeShown() { SetInt(kOptListNoticeShown, 1); }
    int IsListNoticeShown() const { return GetInt(kOptListNoticeShown); }
    void SetBattleCommentarySetting(int v) { SetInt(kOptBattleCommentary, v != 0 ? 1 : 0); }
    int GetBattleCommentarySetting() const { return GetInt(kOptBattleCommentary); }
    void SetCouncilViewSetting(int v) { SetInt(kOptCouncilView, v); }
    int GetCouncilViewSetting() const { return GetInt(kOptCouncilView); }
    void UnlockBonusScenario() { SetInt(kOptBonusScenario, 1); }
    int IsBonusScenarioUnlocked() const { return GetInt(kOptBonusScenario); }
    // Copies exactly 17 bytes; a null text does nothing.
    void SetSavedCitizenId(const char* text);
    const char* GetSavedCitizenId() const { return reinterpret_cast<const char*>(m_bytes.data()); }

private:
    static uint8_t ClampVolume(int v) { return uint8_t(unsigned(v) > 100u ? 100u : unsigned(v)); }
    // Bit n of a bit set of words at offset.
    bool GetSetBit(int offset, int n) const;
    void PutSetBit(int offset, int n, bool on);

    std::array<uint8_t, kGameOptionsBytes> m_bytes{};
};

// Writes the defaults; the citizen ID and the words at 52 and 284 are left alone.
void SetDefaultOptions(GameOptionsRecord& record);
