#pragma once

#include <cstdint>

#include "world/element_table.h"
#include "world/house.h"
#include "world/table_counts.h"

// Ranks and titles (82 x 104 bytes).
class CRank : public CObject {
public:
    int GetTypeId() const override { return 11; }
    bool IsValid() const override { return R().Word(1) != 0; }
    void SetValid(bool valid) { R().SetWord(1, valid ? 1 : 0); }
    int GetId() const { return R().Signed(0, 0, 8); }
    const char* GetName() const { return R().Text(4); }
    const char* GetNameReading() const { return R().Text(13); }
    const char* GetCondition() const { return R().Text(36); }
    int GetFameRequired() const { return R().Signed(8, 0, 16); }
    void SetFameRequired(int fame) { R().SetBits(8, 0, 16, uint32_t(ClampRange(fame, 0, 32767))); }
    int GetTroopBonus() const { return R().Signed(7, 0, 16); }
    int GetAbilityTarget() const { return int(R().Bits(7, 16, 3)); }
    int GetAbilityBonus() const { return R().Signed(7, 19, 5); }
    int GetGrade() const { return R().Signed(8, 16, 5); }
    bool IsNotGrantable() const { return R().Bits(8, 21, 1) != 0; }
    int GetSortKey() const { return R().SignedWord(0); }
    void SetSortKey(int key) { R().SetWord(0, uint32_t(key)); }
    // The name ends where the reading begins (a longer one wrote over it).
    void SetName(const char* text) { R().SetText(4, 9, text); }
    void SetNameReading(const char* text) { R().SetText(13, 23, text); }
    void SetTroopBonus(int n) { R().SetBits(7, 0, 16, uint32_t(ClampRange(n, 0, 32767))); }
    void SetAbilityTarget(int t) { R().SetBits(7, 16, 3, uint32_t(ClampRange(t, 0, 7))); }
    void SetAbilityBonus(int n) { R().SetBits(7, 19, 5, uint32_t(ClampRange(n, 0, 15))); }
    void SetGrade(int g) { R().SetBits(8, 16, 5, uint32_t(ClampRange(g, 0, 15))); }
    void SetNotGrantable(bool on) { R().SetBits(8, 21, 1, on ? 1 : 0); }
};

class CRankElement : public CTable<CRank, 82, 104, 147, true> {
public:
    CRank* GetRank(int index) { return At(index); }

protected:
    const char* TableName() const override { return "ranks"; }
};

// Skills (20 x 136 bytes).
class CSkill : public CObject {
public:
    int GetTypeId() const override { return 22; }
    int GetNumber() const { return R().Signed(0, 0, 6); }
    const char* GetName() const { return R().Text(4); }
    void SetNumber(int n) { R().SetBits(0, 0, 6, uint32_t(ClampRange(n, 0, 31))); }
    // Name, reading and description have their own fields (bytes 4, 9 and 16); none spills into the next.
    void SetName(const char* text) { R().SetText(4, 5, text); }
    void SetReading(const char* text) { R().SetText(9, 7, text); }
    void SetDescription(const char* text) { R().SetText(16, 61, text); }
    // The explanation the skill balloon shows.
    const char* GetDescription() const { return R().Text(16); }
    const char* GetReading() const { return R().Text(9); }
    // The one-line explanation the skill list shows, after the description's field.
    const char* GetShortDescription() const { return R().Text(77); }
    bool IsBattleSkill() const { return GetNumber() >= 10 && GetNumber() <= 19; }
    bool IsStrategySkill() const
    {
        const int n = GetNumber();
        return (n >= 0 && n <= 9) || n == 18 || n == 19;
    }
};

class CSkillElement : public CTable<CSkill, 20, 136, 151, true> {
public:
    CSkill* GetSkill(int index) { return At(index); }

protected:
    const char* TableName() const override { return "skills"; }
};

// What a tactic needs of a battle unit (the battle layer fills it).
struct TacticUnitInfo {
    int war = 1;
    int intelligence = 1;
    int side = 0;
    int troops = 0;
    uint32_t stateFlags = 0; // third word of the battle-state record
};

// Tactics (counted, 256 x 168 bytes; getter bound 68).
class CTactics : public CObject {
public:
    int GetTypeId() const override { return 23; }
    const char* GetName() const { return R().Text(4); }
    const char* GetDescription() const { return R().Text(30); }
    int GetBaseEffect() const { return R().Signed(27, 0, 20); }
    int GetEffectCoefficient() const { return R().Signed(28, 0, 20); }
    int GetEffectAbility() const { return int(R().Bits(28, 20, 2)); }
    int GetDamageFactor() const { return R().SignedByte(106); }
    // 0-511: the points a use costs (the battle shows a tenth); also the priority of its mark.
    int GetCommandCost() const { return int(R().Bits(20, 0, 9)); }
    // The effect kind; a tactic's own index for the tactics whose effect is their own.
    int GetIndexByte() const { return R().Byte(0); }
    const char* GetNameReading() const { return R().Text(15); }
    // 0 own side, 1 enemy side, 2 both, 3 the unit itself; 4-7 none of these.
    int GetTarget() const { return int(R().Bits(20, 9, 3)); }
    int GetAreaShape() const { return R().Signed(20, 12, 4); }
    int GetAreaHeight() const { return R().Signed(21, 0, 21); }
    int GetAreaWidth() const { return R().Signed(22, 0, 21); }
    int GetAreaDistance() const { return R().Signed(23, 0, 21); }
    int GetLeadershipModifier() const { return R().Signed(23, 21, 8); }
    int GetWarModifier() const { return R().SignedByte(96); }
    int GetPowerModifier() const { return R().SignedByte(98); }
    int GetDefenceModifier() const { return R().SignedByte(100); }
    int GetMobilityModifier() const { return R().SignedByte(101); }
    int GetIntelligenceModifier() const { return R().SignedByte(97); }
    int GetAttackModifier() const { return R().SignedByte(99); }
    int GetSiegeModifier() const { return R().SignedByte(102); }
    int GetRangeModifier() const { return R().SignedByte(103); }
    int GetSightModifier() const { return R().SignedByte(104); }
    int GetIntervalModifier() const { return R().SignedByte(105); }
    // Unit types 0-4, a word each.
    bool MayTargetUnitType(int type) const { return type >= 0 && type < 5 && R().Word(29 + type) != 0; }
    bool IsContinuous() const { return R().Byte(136) != 0; }
    // Signed 5 bits, 0-9 in use: the class picture, the effect kind and the list of shouts its users call.
    int GetTacticClass() const { return R().Signed(34, 8, 5); }
    // The switches tested when the tactic is applied: a hostile use confuses or ties the target
    // to follow the user, a friendly use cures confusion (and a following tie) or hides the unit.
    bool Confuses() const { return R().Bits(28, 23, 1) != 0; }
    bool CuresConfusion() const { return R().Bits(28, 24, 1) != 0; }
    bool HidesTheUnit() const { return R().Bits(28, 25, 1) != 0; }
    bool TiesTheTarget() const { return R().Bits(28, 26, 1) != 0; }
    void SetHidesTheUnit(bool hides) { R().SetBits(28, 25, 1, hides ? 1u : 0u); }
    void SetTiesTheTarget(bool ties) { R().SetBits(28, 26, 1, ties ? 1u : 0u); }
    // The tactic level (0-3 in use) the unit holds while the effect lasts.
    int GetEffectLevel() const { return int(R().Bits(28, 27, 3)); }
    // Troop types 0 spear, 1 cavalry, 2 bow each have a word of their own; the others use no tactic.
    bool IsUsableBy(int troopType) const { return troopType >= 0 && troopType < 3 && R().Word(35 + troopType) != 0; }
    void SetUsableBy(int troopType, bool usable)
    {
        if (troopType >= 0 && troopType < 3) {
            R().SetWord(35 + troopType, usable ? 1 : 0);
        }
    }
    void SetIndex(int i) { R().SetByte(0, uint8_t(ClampRange(i, 0, 255))); }
    // The name ends where the reading begins (byte 15): a longer field wiped the reading.
    void SetName(const char* text) { R().SetText(4, 11, text); }
    void SetNameReading(const char* text) { R().SetText(15, 15, text); }
    // Bytes 30-79: word 20 (the cost and target) follows; a wider field wiped them and the area.
    void SetDescription(const char* text) { R().SetText(30, 50, text); }
    void SetCommandCost(int n) { R().SetBits(20, 0, 9, uint32_t(ClampRange(n, 0, 511))); }
    void SetTarget(int target) { R().SetBits(20, 9, 3, uint32_t(ClampRange(target, 0, 7))); }
    void SetMayTargetUnitType(int type, bool may)
    {
        if (type >= 0 && type < 5) {
            R().SetWord(29 + type, may ? 1 : 0);
        }
    }
    void SetDamageFactor(int v) { R().SetByte(106, uint8_t(ClampRange(v, -128, 127))); }
    void SetBaseEffect(int v) { R().SetBits(27, 0, 20, uint32_t(ClampRange(v, -524'288, 524'287))); }
    void SetEffectCoefficient(int v) { R().SetBits(28, 0, 20, uint32_t(ClampRange(v, -524'288, 524'287))); }
    void SetEffectAbility(int a) { R().SetBits(28, 20, 2, uint32_t(ClampRange(a, 0, 3))); }
    // The area's three values are 21-bit signed; the leadership change above them stays.
    void SetAreaHeight(int v) { R().SetBits(21, 0, 21, uint32_t(ClampRange(v, -1'048'576, 1'048'575))); }
    void SetAreaWidth(int v) { R().SetBits(22, 0, 21, uint32_t(ClampRange(v, -1'048'576, 1'048'575))); }
    void SetAreaDistance(int v) { R().SetBits(23, 0, 21, uint32_t(ClampRange(v, -1'048'576, 1'048'575))); }
    static int CalcEffect(const TacticUnitInfo& user, const CTactics* tactic, const TacticUnitInfo& target);
    static int CalcDamage(const TacticUnitInfo& user, const CTactics* tactic, const TacticUnitInfo& target);
};

class CTacticsElement : public CCountedTable<CTactics, 168, 152, 68> {
public:
    CTactics* GetTactics(int index) { return At(index); }
    // Replaces the numeric part of the first count records from 60-byte entries; refused past 256.
    bool LoadFromOnline(const uint8_t* source, int count);

protected:
    const char* TableName() const override { return "tactics"; }
};

// Technologies (22 x 244 bytes).
class CTechnology : public CObject {
public:
    int GetTypeId() const override { return 24; }
    bool IsValid() const override { return R().Word(1) != 0; }
    void SetValid(bool valid) { R().SetWord(1, valid ? 1 : 0); }
    int GetKind() const { return int(R().Bits(0, 0, 7)); }
    int GetGroup() const { return R().Signed(48, 0, 4); }
    int GetRequiredHeika() const { return R().Signed(48, 10, 4); }
    int GetRequirementAbility(int i) const { return R().SignedWord(49 + i); }
    int GetRequirementThreshold(int i) const { return R().SignedWord(51 + i); }
    void SetKind(int kind) { R().SetBits(0, 0, 7, uint32_t(ClampRange(kind, 0, 34))); }
    // The name takes bytes 4-12, the reading 13-23 and the description 24-84: a longer name wiped
    // the reading.
    void SetName(const char* text) { R().SetText(4, 9, text); }
    const char* GetName() const { return R().Text(4); }
    void SetReading(const char* text) { R().SetText(13, 11, text); }
    const char* GetReading() const { return R().Text(13); }
    const char* GetDescription() const { return R().Text(24); }
    void SetDescription(const char* text) { R().SetText(24, 61, text); }
    void SetGroup(int g) { R().SetBits(48, 0, 4, uint32_t(ClampRange(g, 0, 15))); }
    void SetRequiredHeika(int t) { R().SetBits(48, 10, 4, uint32_t(t < 0 ? -1 : ClampRange(t, 0, 4))); }
    void SetRequirementAbility(int i, int ability) { R().SetWord(49 + ClampRange(i, 0, 1), uint32_t(ability)); }
    void SetRequirementThreshold(int i, int v) { R().SetWord(51 + ClampRange(i, 0, 1), uint32_t(v)); }
    // Texts 0-4, 21 bytes each from byte 85.
    void SetText(int kind, const char* text) { R().SetText(85 + 21 * ClampRange(kind, 0, 4), 21, text); }
    void SetShownValue(int v) { R().SetByte(213, uint8_t(ClampRange(v, -128, 127))); }
    // The battle bonus in percent at level 1, and what each further level adds (the value a level
    // text shows); signed bytes.
    int GetBonusBase() const { return R().SignedByte(212); }
    int GetShownValue() const { return R().SignedByte(213); }
    void SetBonusBase(int v) { R().SetByte(212, uint8_t(ClampRange(v, -128, 127))); }
    int GetRequiredAbility(int level, int requirement) const;
    const char* GetText(int kind) const;
    bool HasLevelSuffix(int kind) const;
};

class CTechnologyElement : public CTable<CTechnology, 22, 244, 153, true> {
public:
    CTechnology* GetTechnology(int index) { return At(index); }

protected:
    const char* TableName() const override { return "technologies"; }
};

// Single-combat cards (8 x 68 bytes).
class CSingleCombatCard : public CObject {
public:
    int GetTypeId() const override { return 21; }
    int GetCardClass() const { return R().Signed(0, 0, 5); }
    // Words 4-11: the strength against the classes 0-7; 0 for any other class.
    int GetStrengthAgainst(int cardClass) const { return unsigned(cardClass) < 8u ? R().SignedWord(4 + cardClass) : 0; }
    void SetCardClass(int cardClass) { R().SetBits(0, 0, 5, uint32_t(cardClass)); }
    void SetStrengthAgainst(int cardClass, int strength)
    {
        if (unsigned(cardClass) < 8u) {
            R().SetWord(4 + cardClass, uint32_t(strength));
        }
    }
};

class CSingleCombatCardElement : public CTable<CSingleCombatCard, 8, 68, 150, true> {
public:
    CSingleCombatCard* GetSingleCombatCard(int index) { return At(index); }
    CSingleCombatCard* GetCard(int type) { return At(type); }

protected:
    const char* TableName() const override { return "single-combat cards"; }
};

// Monthly results, one per facility slot (480 x 32 bytes).
class CResult : public CObject {
public:
    int GetTypeId() const override { return 20; }
    // The facility slot it reports on, 0-479.
    int GetIndex() const { return int(R().Bits(0, 0, 10)); }
    int GetDistrictIndex() const { return R().Signed(0, 10, 7); }
    int GetDesignIndex() const { return R().Signed(0, 17, 7); }
    int GetLevel() const { return int(R().Bits(0, 24, 4)); }
    int GetPersonId() const { return R().Signed(1, 0, 12); }
    int GetOutcome() const { return R().Signed(1, 12, 5); }
    int GetValue() const { return R().SignedWord(2); }
    int GetSecondValue() const { return R().SignedWord(3); }
    void SetDesign(int design) { R().SetId(0, 17, 7, design, kHouseDesignCount - 1); }
    void SetIndex(int i) { R().SetBits(0, 0, 10, uint32_t(ClampRange(i, 0, 479))); }
    void SetDistrict(int district) { R().SetId(0, 10, 7, district, kDistrictCount - 1); }
    void SetPerson(int person) { R().SetId(1, 0, 12, person, 1499); }
    void SetOutcome(int v) { R().SetBits(1, 12, 5, uint32_t(v < 0 ? -1 : ClampRange(v, 0, 30))); }
    void ClearOutcome() { R().SetBits(1, 12, 5, 0); }
    void SetValue(int v) { R().SetWord(2, uint32_t(v < 0 ? -1 : (v > 9999 ? 10000 : v))); }
    void SetSecondValue(int v) { R().SetWord(3, uint32_t(v < 0 ? -1 : (v > 9999 ? 10000 : v))); }
};

class CResultElement : public CTable<CResult, 480, 32, 148, true> {
public:
    CResult* GetResult(int index) { return At(index); }

protected:
    const char* TableName() const override { return "results"; }
};

// Petitions (100 x 68 bytes, from the scenario only).
class CPetition : public CObject {
public:
    int GetTypeId() const override { return 30; }
    int GetIndex() const { return int(R().Bits(0, 0, 9)); }
    void SetIndex(int i) { R().SetBits(0, 0, 9, uint32_t(ClampRange(i, 0, 99))); }
    void SetTitle(const char* text) { R().SetText(4, 28, text); }
    // 15: not selectable.
    void SetAbility(int a) { R().SetBits(8, 0, 4, uint32_t(ClampRange(a, 0, 15))); }
    void SetFameNeeded(int n) { R().SetBits(8, 4, 15, uint32_t(ClampRange(n, 0, 9999))); }
    void SetGold(int n) { R().SetBits(9, 0, 17, uint32_t(ClampRange(n, 0, 65535))); }
    void SetFood(int n) { R().SetBits(10, 0, 17, uint32_t(ClampRange(n, 0, 65535))); }
    void SetDifficulty(int n) { R().SetBits(11, 0, 16, uint32_t(ClampRange(n, 0, 2))); }
    void SetGrowth(int n) { R().SetBits(11, 16, 5, uint32_t(ClampRange(n, 0, 31))); }
    void SetSkill(int skill) { R().SetBits(11, 21, 9, uint32_t(skill < 0 ? -1 : ClampRange(skill, 0, 19))); }
    void SetFameReward(int n) { R().SetBits(12, 0, 9, uint32_t(ClampRange(n, 0, 511))); }
    void SetOfficer(int person) { R().SetId(12, 9, 12, person, 1499); }
    int GetOfficer() const { return R().Signed(12, 9, 12); }
    const char* GetTitle() const { return R().Text(4); }
    int GetAbility() const { return int(R().Bits(8, 0, 4)); }
    int GetFameNeeded() const { return int(R().Bits(8, 4, 15)); }
    int GetGold() const { return int(R().Bits(9, 0, 17)); }
    int GetFood() const { return int(R().Bits(10, 0, 17)); }
    int GetDifficulty() const { return R().Signed(11, 0, 16); }
    int GetGrowth() const { return int(R().Bits(11, 16, 5)); }
    // 0-19 a skill; any other value none.
    int GetSkill() const { return R().Signed(11, 21, 9); }
    int GetFameReward() const { return int(R().Bits(12, 0, 9)); }
};

class CPetitionElement : public CTable<CPetition, 100, 68, 159, false> {
public:
    CPetition* GetPetition(int index) { return At(index); }

protected:
    const char* TableName() const override { return "petitions"; }
};

// Biographies of the new officers (200 x 1,024 bytes; saved, from the new-officer file).
class CPersonBiography : public CObject {
public:
    int GetTypeId() const override { return 31; }
    const char* GetText() const { return R().Text(4); }
    // The text from byte 4, which the officer editor's text box edits in place (1,000 bytes and
    // a terminator).
    char* GetTextBuffer() const { return IsBound() ? reinterpret_cast<char*>(R().Bytes() + 4) : nullptr; }
    void ClearText();
};

class CPersonBiographyElement : public CTable<CPersonBiography, 200, 1024, -1, true> {
public:
    CPersonBiography* GetPersonBiography(int index) { return At(index); }
    void CopyRecordsOut(uint8_t* buffer) const { CopyRecordsTo(buffer); }
    void CopyRecordsIn(const uint8_t* buffer) { CopyRecordsFrom(buffer); }

protected:
    const char* TableName() const override { return "person biographies"; }
};

CRankElement* GetRankTable();
CSkillElement* GetSkillTable();
CTacticsElement* GetTacticsTable();
CTechnologyElement* GetTechnologyTable();
CSingleCombatCardElement* GetSingleCombatCardTable();
CResultElement* GetResultTable();
CPetitionElement* GetPetitionTable();
CPersonBiographyElement* GetPersonBiographyTable();
CRank* GetRank(int index);
inline bool MergeTacticsTable(CTacticsElement* table, const uint8_t* entries, int count)
{
    return table->LoadFromOnline(entries, count);
}
