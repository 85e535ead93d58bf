/*
 * Turns fixed-layout records into requirements, display texts and battle numbers. A technology's
 * requirement adds a level-dependent parameter to the record's own threshold, and its text is
 * tested for the level suffix before the shown value is formatted into it. The two tactic formulas
 * change no record; they read the fields that the online loader rewrites, so a load changes their
 * later results.
 */
#include "world/person_tables.h"

#include <algorithm>
#include <cstring>

#include "platform/ring_string_buffer.h"
#include "world/adjust_param.h"

int CTechnology::GetRequiredAbility(int level, int requirement) const
{
    // Levels 0-4 read parameters 311-315, so level 2 reads 313; another level contributes 0, and a
    // requirement other than 0 or 1 adds no threshold.
    const int base = unsigned(level) <= 4u ? GetAdjustParamValue(311 + level) : 0;
    return base + (requirement == 0 || requirement == 1 ? GetRequirementThreshold(requirement) : 0);
}

const char* CTechnology::GetText(int kind) const
{
    static constexpr int kOffsets[5] = {85, 106, 127, 148, 169};
    if (unsigned(kind) > 4u) {
        return "";
    }
    const char* text = R().Text(kOffsets[kind]);
    if (!HasLevelSuffix(kind)) { // the raw text
        return text;
    }
    const size_t length = strnlen(text, 21);
    // The level suffix becomes the number of byte 213 and one percent sign.
    char head[22] = {};
    // HasLevelSuffix has proved a length of 7-21, so at most 14 bytes are copied and the zeroed
    // rest of head ends the string. A stored "AbcLv+%d%%" with value 5 comes out as "AbcLv+5%".
    std::memcpy(head, text, length - 7);
    return FormatScratchString(GetScratchRing(), "%sLv+%d%%", head, GetShownValue());
}

void CPersonBiography::ClearText()
{
    std::fill(m_record + 4, m_record + 4 + 1001, uint8_t(0));
}

bool CTacticsElement::LoadFromOnline(const uint8_t* source, int count)
{
    // Checked before a record is touched, so a refusal leaves the table as it was; a null source
    // is accepted with a count of 0.
    if (count < 0 || count > 256 || (count > 0 && source == nullptr)) {
        LogTableRefusal("tactics", "online count " + std::to_string(count) + " out of 0-256, refused");
        return false;
    }
    for (int i = 0; i < count; ++i) {
        const uint8_t* e = source + size_t(i) * 60;
        uint8_t* bytes = RecordBytes(i);
        CRecordView r(bytes);
        r.SetBits(20, 0, 9, e[24]);
        r.SetBits(20, 9, 3, e[25]);
        r.SetBits(21, 0, 21, ReadLE32(e + 4));
        r.SetBits(22, 0, 21, ReadLE32(e + 8));
        r.SetBits(23, 0, 21, ReadLE32(e + 12));
        r.SetBits(23, 21, 8, e[27]);
        // Eleven bytes land in 96-106, the war modifier through the damage factor. Names,
        // descriptions and the unit and troop type words are not written here.
        std::copy(e + 28, e + 39, bytes + 96);
        r.SetBits(27, 0, 20, ReadLE32(e + 16));
        r.SetBits(28, 0, 20, ReadLE32(e + 20));
        r.SetBits(28, 20, 2, e[39]);
        for (int s = 0; s < 5; ++s) {
            r.SetBits(28, 22 + s, 1, e[40 + s] != 0 ? 1 : 0);
        }
        r.SetBits(28, 27, 3, e[45]);
        bytes[136] = e[51] != 0 ? 1 : 0;
        r.SetBits(34, 8, 5, e[52]);
    }
    return SetCount(count);
}

int CTactics::CalcEffect(const TacticUnitInfo& user, const CTactics* tactic, const TacticUnitInfo& target)
{
    if (tactic == nullptr) {
        return 0;
    }
    const long long base = tactic->GetBaseEffect();
    const long long coefficient = tactic->GetEffectCoefficient();
    if (base == 0) {
        return 0;
    }
    if (user.side == target.side) {
        const int kind = tactic->GetEffectAbility();
        long long v = kind == 0 ? user.war : (kind == 1 ? user.intelligence : 0);
        v = std::max(v, 0LL);
        return int(coefficient * v * v / 200 + base);
    }
    const long long a = user.intelligence;
    const long long b = target.intelligence;
    // Intelligence 90 against 50 gives (22500 - 12100) / 400 = 26. The weaker user gets 0 here and
    // loses 100 per point of difference below, down to the floor in parameter 243.
    long long t = ((200 - b) * (200 - b) - (200 - a) * (200 - a)) / 400;
    t = std::max(t, 0LL);
    const long long d = a - b < 0 ? a - b : 0;
    return int(std::max<long long>(GetAdjustParamValue(243), coefficient * t + 100 * d + base));
}

int CTactics::CalcDamage(const TacticUnitInfo& user, const CTactics* tactic, const TacticUnitInfo& target)
{
    if (tactic == nullptr) {
        return 1;
    }
    const int kind = tactic->GetEffectAbility();
    long long u = 0;
    long long t = 0;
    if (kind == 0) {
        u = std::max(user.war, 0);
        t = std::max(target.war, 0);
    } else if (kind == 1) {
        u = std::max(user.intelligence, 0);
        t = std::max(target.intelligence, 0);
    }
    const bool sameSide = user.side == target.side;
    if (sameSide) {
        t = 0;
    }
    const long long p229 = GetAdjustParamValue(229);
    const long long p231 = GetAdjustParamValue(231);
    const long long p230 = std::max(GetAdjustParamValue(230), 1);
    long long s = sameSide ? target.troops : user.troops;
    s = std::max(s / p230, 1LL);
    const long long m = (target.stateFlags & (1u << 14)) != 0 ? GetAdjustParamValue(225) : 10;
    // With u 80, t 60 and p229 10, x is 30; factor 5, m 10 and s 20 then add 30 * 5 * 10 * 20 /
    // 100 = 300 to p231.
    const long long x = std::max(u - t + p229, 1LL);
    return int(std::max(p231 + x * tactic->GetDamageFactor() * m * s / 100, 1LL));
}

bool CTechnology::HasLevelSuffix(int kind) const
{
    static constexpr int kOffsets[5] = {85, 106, 127, 148, 169};
    if (unsigned(kind) > 4u) {
        return false;
    }
    const char* text = R().Text(kOffsets[kind]);
    const size_t length = strnlen(text, 21);
    return length >= 7 && std::memcmp(text + length - 7, "Lv+%d%%", 7) == 0;
}
