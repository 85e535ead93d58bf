/*
 * Keeps settings and lasting progress in one byte array, as little-endian words, single bytes and
 * bit sets at fixed offsets. The bit-set and indexed accessors check their range first: a write
 * outside it does nothing and a read gives 0, except for special persons. The raw accessors
 * underneath check nothing, so their callers must pass valid offsets.
 */
#include "game/game_options.h"

#include "world/person.h"
#include "world/record_bits.h"

int32_t GameOptionsRecord::GetInt(int offset) const
{
    return int32_t(ReadLE32(m_bytes.data() + offset));
}

void GameOptionsRecord::SetInt(int offset, int32_t value)
{
    WriteLE32(m_bytes.data() + offset, uint32_t(value));
}

bool GameOptionsRecord::GetSetBit(int offset, int n) const
{
    // Bit n lies in word n / 32 at position n % 32: n = 40 reads the word at offset + 4, position
    // 8.
    return GetBits(ReadLE32(m_bytes.data() + offset + 4 * (n / 32)), n % 32, 1) != 0;
}

void GameOptionsRecord::PutSetBit(int offset, int n, bool on)
{
    uint8_t* word = m_bytes.data() + offset + 4 * (n / 32);
    // The whole word is read, changed and written back, so its other 31 flags survive.
    WriteLE32(word, PutBits(ReadLE32(word), n % 32, 1, on ? 1u : 0u));
}

void GameOptionsRecord::SetBattleScreenSwitch(int bit, bool on)
{
    // As unsigned, a negative bit becomes a huge number, so one comparison rejects both ends of
    // the range.
    if (unsigned(bit) <= 3u) {
        PutSetBit(kOptBattleScreenSwitches, bit, on);
    }
}

int GameOptionsRecord::GetBattleScreenSwitch(int bit) const
{
    return unsigned(bit) <= 3u && GetSetBit(kOptBattleScreenSwitches, bit) ? 1 : 0;
}

void GameOptionsRecord::MarkSeenOnce(int n)
{
    if (unsigned(n) <= 3u) {
        // These flags take a whole word each, not a bit: n = 3 writes at 260 + 12 = 272, just
        // below the next field at 276.
        SetInt(kOptSeenOnce + 4 * n, 1);
    }
}

int GameOptionsRecord::IsSeenOnce(int n) const
{
    return unsigned(n) <= 3u && GetInt(kOptSeenOnce + 4 * n) != 0 ? 1 : 0;
}

void GameOptionsRecord::MarkScenarioCleared(int n)
{
    if (unsigned(n) <= 63u) {
        PutSetBit(kOptClearedScenarios, n, true);
    }
}

int GameOptionsRecord::IsScenarioCleared(int n) const
{
    return unsigned(n) <= 63u && GetSetBit(kOptClearedScenarios, n) ? 1 : 0;
}

void GameOptionsRecord::MarkPersonKnown(int id)
{
    if (id < 0 || id > kKnownOfficerLimit) {
        return;
    }
    if (id < kKnownOfficerLowCount) {
        PutSetBit(kOptKnownOfficers, id, true);
    } else {
        // The high part counts from its own zero: id 608 is bit 0 and id 899 is bit 291, which
        // falls in the record's last word, at 348.
        PutSetBit(kOptKnownOfficersHigh, id - kKnownOfficerLowCount, true);
    }
}

int GameOptionsRecord::IsPersonKnown(int id) const
{
    // Tested before the range check and the stored bits, so neither can make these ids unknown.
    if (id >= kFirstAlwaysKnownPerson && id <= kLastAlwaysKnownPerson) {
        return 1; // always known
    }
    if (id < 0 || id > kKnownOfficerLimit) {
        return 0;
    }
    if (id < kKnownOfficerLowCount) {
        return GetSetBit(kOptKnownOfficers, id) ? 1 : 0;
    }
    return GetSetBit(kOptKnownOfficersHigh, id - kKnownOfficerLowCount) ? 1 : 0;
}

void GameOptionsRecord::UnlockSpecialPerson(int id)
{
    if (id >= 1150 && id <= 1164) {
        PutSetBit(kOptSpecialUnlocked, id - 1150, true);
    }
}

int GameOptionsRecord::IsSpecialPersonUnlocked(int id) const
{
    if (id >= 1150 && id <= 1164) {
        return GetSetBit(kOptSpecialUnlocked, id - 1150) ? 1 : 0;
    }
    // Other persons have no lock bit and count as unlocked; 0 here would lock them all.
    return 1;
}

void GameOptionsRecord::MarkHisakuDeveloped(int i)
{
    if (unsigned(i) <= 19u) {
        PutSetBit(kOptHisakuDeveloped, i, true);
    }
}

int GameOptionsRecord::IsHisakuDeveloped(int i) const
{
    return unsigned(i) <= 19u && GetSetBit(kOptHisakuDeveloped, i) ? 1 : 0;
}

int GameOptionsRecord::GetBestAchievementValue(int i) const
{
    return unsigned(i) <= 19u ? GetByte(kOptBestAchievements + i) : 0;
}

void GameOptionsRecord::SetBestAchievementValue(int i, int value)
{
    if (unsigned(i) <= 19u) {
        // Clamped before the cast to a byte, which would otherwise turn 256 into 0.
        SetByte(kOptBestAchievements + i, uint8_t(ClampRange(value, 0, 100)));
    }
}

void GameOptionsRecord::SetTieInBonusFlag(int bit, bool on)
{
    if (unsigned(bit) <= 31u) {
        PutSetBit(kOptTieInBonus, bit, on);
    }
}

int GameOptionsRecord::IsTieInBonusFlagSet(int bit) const
{
    return unsigned(bit) <= 31u && GetSetBit(kOptTieInBonus, bit) ? 1 : 0;
}

void GameOptionsRecord::SetDeckEditFlag(int bit)
{
    if (unsigned(bit) <= 63u) {
        PutSetBit(kOptDeckEditFlags, bit, true);
    }
}

int GameOptionsRecord::IsDeckEditFlagSet(int bit) const
{
    return unsigned(bit) <= 63u && GetSetBit(kOptDeckEditFlags, bit) ? 1 : 0;
}

void GameOptionsRecord::SetSavedCitizenId(const char* text)
{
    if (text == nullptr) {
        return;
    }
    // The copy does not stop at a terminator, so text must have 17 readable bytes.
    for (int i = 0; i < 17; ++i) {
        m_bytes[size_t(i)] = uint8_t(text[i]);
    }
}

// Resets progress as well as settings: cleared scenarios, unlocks, known officers and best
// achievements all go back to zero.
void SetDefaultOptions(GameOptionsRecord& r)
{
    r.SetInt(kOptBattleSpeed, 0);
    r.SetInt(kOptScrollSpeed, 1);
    r.SetInt(kOptMessageSpeed, 0);
    r.SetInt(kOptOperationType, 0);
    r.SetInt(kOptTouchNoticeShown, 0);
    for (int i = 0; i < 3; ++i) {
        // The first of these three words is also the battle commentary setting, so that advice
        // starts switched on.
        r.SetInt(kOptReserved40 + 4 * i, 1);
    }
    r.SetByte(kOptBgmVolume, 100);
    r.SetByte(kOptSeVolume, 100);
    r.SetByte(kOptVoiceVolume, 100);
    r.SetByte(59, 0);
    r.SetInt(kOptOpeningMovieSeen, 0);
    // Clears bytes 64 to 183, up to the advisor setting; a field added in between is zeroed too.
    for (int i = kOptClearedScenarios; i < kOptAdvisor; ++i) {
        r.SetByte(i, 0);
    }
    r.SetInt(kOptAdvisor, 0);
    r.SetInt(kOptBonusScenario, 0);
    r.SetInt(kOptDifficulty, 0);
    r.SetInt(kOptLifespan, 0);
    r.SetInt(kOptBattleDeaths, 1);
    r.SetInt(kOptFemaleOfficers, 0);
    for (int i = 0; i < 4; ++i) {
        r.SetInt(kOptNewGameSwitches + 4 * i, 0);
    }
    r.SetInt(kOptAppearingCities, 0);
    r.SetInt(kOptHistoricalEvents, 0);
    r.SetInt(kOptGoldIncome, 0);
    r.SetInt(kOptFoodIncome, 0);
    r.SetInt(kOptRecruits, 0);
    r.SetInt(kOptOtherBattles, 0);
    r.SetInt(kOptPauseWhileSelecting, 0);
    r.SetInt(kOptBattleScreenSwitches, 0);
    r.SetInt(kOptBattleScreenSwitch, 0);
    for (int i = 0; i < 4; ++i) {
        r.SetInt(kOptSeenOnce + 4 * i, 0);
    }
    r.SetInt(kOptReserved276, 1);
    r.SetInt(kOptReserved276 + 4, 1);
    for (int i = kOptDeckEditFlags; i < kOptListNoticeShown; ++i) {
        r.SetByte(i, 0);
    }
    r.SetInt(kOptListNoticeShown, 0);
    r.SetInt(kOptCouncilView, 1);
    r.SetInt(kOptBestAchievementTotal, 0);
    // The second half of the known officers, whose first half went with the loop from 64; both
    // must be cleared together.
    for (int i = kOptKnownOfficersHigh; i < kGameOptionsBytes; ++i) {
        r.SetByte(i, 0);
    }
}
