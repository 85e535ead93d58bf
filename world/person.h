#pragma once

#include <cstdint>

#include "world/element_table.h"
#include "world/table_counts.h"

class CCity;
class CActionUnit;
class CGunzei;
class ISaveBlockSink;
class ISaveBlockSource;

// Person statuses (record word 39 bits 11-14).
enum : int {
    kStatusNotYetAppeared = 0,
    kStatusUndiscovered = 1,
    kStatusFree = 2,
    kStatusServing = 3,
    kStatusCaptive = 4,
    kStatusDead = 5,
    kStatusEmperor = 6,
};

constexpr int kPersonCount = 1500;
// Person id ranges. Ids below kOfficerCount are the officers every world scan and list walks: 800-899 the female
// officers, 1000-1149 the user's new officers, 1150-1299 the special officers. 1300-1349 are always known; person
// 1350 speaks where a force has no strategist.
constexpr int kOfficerCount = 1300;
constexpr int kFirstFemaleOfficer = 800;
constexpr int kFirstNewOfficer = 1000;
constexpr int kLastNewOfficer = 1149;
constexpr int kNewOfficerCount = kLastNewOfficer - kFirstNewOfficer + 1;
constexpr int kFirstSpecialOfficer = 1150;
constexpr int kFirstAlwaysKnownPerson = 1300;
constexpr int kLastAlwaysKnownPerson = 1349;
constexpr int kNoAdvisorId = 1350;
constexpr int kPersonRecordBytes = 264;
constexpr int kLocationActionUnitBase = 256;
constexpr int kLocationArmyBase = 2048;

// One officer over a 264-byte record.
class CPerson : public CObject {
public:
    int GetTypeId() const override { return 2; }
    bool IsValid() const override;

    // Plain fields.
    int GetId() const { return R().Signed(0, 0, 12); }
    const char* GetGivenName() const { return R().Text(4); }
    const char* GetSurname() const { return R().Text(9); }
    const char* GetNameReading() const { return R().Text(14); }
    const char* GetCourtesyName() const { return R().Text(39); }
    const char* GetCourtesyNameReading() const { return R().Text(44); }
    int GetSex() const { return int(R().Bits(15, 0, 2)); }
    bool IsMale() const { return GetSex() == 0; }
    int GetFaceId() const { return int(R().Bits(15, 2, 12)); }
    int GetBirthYear() const { return int(R().Bits(16, 0, 10)); }
    int GetDebutYear() const { return int(R().Bits(16, 10, 10)); }
    int GetDeathYearField() const { return int(R().Bits(16, 20, 10)); }
    int GetCauseOfDeath() const { return R().Signed(16, 30, 2); }
    int GetBaseLeadership() const { return R().SignedByte(68); }
    int GetBaseWarPower() const { return R().SignedByte(69); }
    int GetBaseIntelligence() const { return R().SignedByte(70); }
    int GetBasePolitics() const { return R().SignedByte(71); }
    int GetBaseAbility(int kind) const { return R().SignedByte(68 + kind); }
    int GetHeikaIndex() const { return R().Signed(18, 0, 5); }
    int GetTacticsIndex() const { return R().Signed(18, 5, 8); }
    bool HasOwnSkill(int n) const { return R().Word(19 + ClampRange(n, 0, 19)) != 0; }
    int GetBravery() const { return R().Signed(39, 0, 3); }
    int GetRankIndex() const { return R().Signed(39, 3, 8); }
    int GetStatus() const { return int(R().Bits(39, 11, 4)); }
    int GetCompatibility() const { return int(R().Bits(39, 15, 9)); }
    int GetBloodKinId() const { return R().Signed(40, 0, 12); }
    int GetFatherId() const { return R().Signed(40, 12, 12); }
    int GetMotherId() const { return R().Signed(41, 0, 12); }
    int GetSpouseId(int slot) const { return R().SignedWord(42 + slot); }
    int GetSwornBrotherId() const { return R().Signed(45, 0, 12); }
    int GetLikedId(int slot) const { return R().SignedWord(46 + slot); }
    int GetDislikedId(int slot) const { return R().SignedWord(51 + slot); }
    int GetSpeechStyle() const { return int(R().Bits(56, 0, 6)); }
    int GetVoiceType() const { return int(R().Bits(56, 6, 7)); }
    int GetSenseOfDuty() const { return R().Signed(56, 21, 4); }
    int GetLoyaltyField() const { return R().Signed(57, 0, 9); }
    int GetSalaryField() const { return R().Signed(57, 9, 16); }
    int GetJoinYear() const { return R().Signed(58, 0, 10); }
    int GetDistrictIndex() const { return GetSignedBits(R().Word(58), 10, 7); }
    int GetLocation() const { return GetSignedBits(R().Word(58), 17, 13); }
    int GetWorkHouseIndex() const { return GetSignedBits(R().Word(59), 0, 10); }
    bool HasActed() const { return R().Bits(59, 10, 1) != 0; }
    int GetRefusedForce() const { return R().Signed(59, 11, 7); }
    int GetHealth() const { return int(R().Bits(59, 18, 3)); }
    int GetGrade() const { return int(R().Bits(59, 21, 3)); }
    int GetStatusStamp() const { return int16_t(R().U16(240)); }
    int GetGrowth(int kind) const { return R().SignedByte(244 + kind); }

    // Status tests.
    bool IsNotYetAppeared() const { return GetStatus() == kStatusNotYetAppeared; }
    bool IsUndiscovered() const { return GetStatus() == kStatusUndiscovered; }
    bool IsFree() const { return GetStatus() == kStatusFree; }
    bool IsServing() const { return GetStatus() == kStatusServing; }
    bool IsCaptive() const { return GetStatus() == kStatusCaptive; }
    bool IsDead() const { return GetStatus() == kStatusDead; }

    // Scratch string: surname then given name.
    const char* GetFullName() const;
    bool HasSkill(int n) const;
    // Bit n set for each skill 0-19 the person has, own or from a held item: one item scan in
    // place of one per skill.
    uint32_t GetSkillMask() const;

    // Force and office.
    int GetForceIndex() const;
    int GetRulerId() const;
    bool IsRuler() const;
    bool IsDistrictCommander() const;
    bool IsCityGovernor() const;
    bool IsPlayerForceMember() const;
    bool IsPlayerDistrictMember() const;

    // Location.
    bool IsInCity() const;
    bool IsInActionUnit() const;
    bool IsInArmy() const;
    int GetCityIndex() const;
    CCity* GetCity() const;
    CActionUnit* GetActionUnit() const;
    CGunzei* GetArmy() const;

    // Relations to person b.
    bool LikesPerson(int b) const;
    bool DislikesPerson(int b) const;
    bool IsChildOf(int b) const;
    bool IsParentOrChildOf(int b) const;
    bool IsSiblingByFatherOf(int b) const;
    bool IsSiblingOf(int b) const;
    bool IsSpouseOf(int b) const;
    bool IsSwornBrotherOf(int b) const;
    bool IsBloodRelativeOf(int b) const;
    bool IsSameForceAs(int b) const;
    int GetCompatibilityDistance(const CPerson* other) const;
    bool HasUnappearedChild() const;

    // Setters; each clamps and leaves the other bits alone.
    void SetId(int id) { R().SetBits(0, 0, 12, uint32_t(ClampId(id, kPersonCount - 1))); }
    void SetSex(int sex) { R().SetBits(15, 0, 2, uint32_t(ClampRange(sex, 0, 1))); }
    void SetFaceId(int face) { R().SetBits(15, 2, 12, uint32_t(ClampRange(face, 0, 1999))); }
    void SetBirthYear(int year) { R().SetBits(16, 0, 10, uint32_t(ClampRange(year, 0, 1023))); }
    void SetDebutYear(int year) { R().SetBits(16, 10, 10, uint32_t(ClampRange(year, 0, 1023))); }
    void SetDeathYearField(int year) { R().SetBits(16, 20, 10, uint32_t(ClampRange(year, 0, 1023))); }
    void SetCauseOfDeath(int cause) { R().SetBits(16, 30, 2, uint32_t(ClampRange(cause, 0, 1))); }
    void SetGivenName(const char* text) { SetText(4, 5, text); }
    void SetSurname(const char* text) { SetText(9, 5, text); }
    void SetNameReading(const char* text) { SetText(14, 25, text); }
    void SetCourtesyName(const char* text) { SetText(39, 5, text); }
    void SetCourtesyNameReading(const char* text) { SetText(44, 13, text); }
    void SetBaseLeadership(int v) { R().SetByte(68, uint8_t(ClampRange(v, 1, 100))); }
    void SetBaseWarPower(int v) { R().SetByte(69, uint8_t(ClampRange(v, 1, 100))); }
    void SetBaseIntelligence(int v) { R().SetByte(70, uint8_t(ClampRange(v, 1, 100))); }
    void SetBasePolitics(int v) { R().SetByte(71, uint8_t(ClampRange(v, 1, 100))); }
    void SetHeikaIndex(int v) { R().SetBits(18, 0, 5, uint32_t(ClampRange(v, 0, 4))); }
    void SetTacticsIndex(int v) { R().SetBits(18, 5, 8, uint32_t(ClampRange(v, 0, 68))); }
    void SetSkill(int value, int n) { R().SetWord(19 + ClampRange(n, 0, 19), uint32_t(value)); }
    void SetBravery(int v) { R().SetBits(39, 0, 3, uint32_t(ClampRange(v, 0, 3))); }
    void SetRankField(int index) { R().SetBits(39, 3, 8, uint32_t(index == -1 ? -1 : ClampRange(index, 0, 81))); }
    // Changes the field only; the status rules keep the city lists in step.
    void SetStatusField(int status) { R().SetBits(39, 11, 4, uint32_t(ClampRange(status, 0, 6))); }
    void SetCompatibility(int v) { R().SetBits(39, 15, 9, uint32_t(ClampRange(v, 0, 149))); }
    void SetBloodKinId(int id) { R().SetId(40, 0, 12, id, kPersonCount - 1); }
    void SetFatherId(int id) { R().SetId(40, 12, 12, id, kPersonCount - 1); }
    void SetMotherId(int id) { R().SetId(41, 0, 12, id, kPersonCount - 1); }
    void SetSpouseId(int slot, int id)
    {
        R().SetWord(42 + ClampRange(slot, 0, 2), uint32_t(ClampId(id, kPersonCount - 1)));
    }
    void SetSwornBrotherId(int id) { R().SetId(45, 0, 12, id, kPersonCount - 1); }
    void SetLikedId(int slot, int id)
    {
        R().SetWord(46 + ClampRange(slot, 0, 4), uint32_t(ClampId(id, kPersonCount - 1)));
    }
    void SetDislikedId(int slot, int id)
    {
        R().SetWord(51 + ClampRange(slot, 0, 4), uint32_t(ClampId(id, kPersonCount - 1)));
    }
    void SetSpeechStyle(int v) { R().SetBits(56, 0, 6, uint32_t(ClampRange(v, 0, 16))); }
    void SetVoiceType(int v) { R().SetBits(56, 6, 7, uint32_t(ClampRange(v, 0, 44))); }
    void SetSenseOfDuty(int v) { R().SetBits(56, 21, 4, uint32_t(ClampRange(v, 0, 4))); }
    void SetLoyalty(int v) { R().SetBits(57, 0, 9, uint32_t(ClampRange(v, 0, 255))); }
    void SetSalary(int v) { R().SetBits(57, 9, 16, uint32_t(ClampRange(v, 0, 5000))); }
    void SetJoinYear(int v) { R().SetBits(58, 0, 10, uint32_t(ClampRange(v, 0, 350))); }
    void SetDistrictIndex(int d) { R().SetId(58, 10, 7, d, kDistrictCount - 1); }
    void SetLocation(int code);
    void SetLocationActionUnit(int record) { SetLocation(record == -257 ? -1 : record + kLocationActionUnitBase); }
    void SetLocationArmy(int army) { SetLocation(army == -2049 ? -1 : army + kLocationArmyBase); }
    void SetWorkHouseIndex(int slot) { R().SetId(59, 0, 10, slot, 479); }
    void SetActed(bool acted) { R().SetBits(59, 10, 1, acted ? 1 : 0); }
    void SetRefusedForce(int force) { R().SetId(59, 11, 7, force, kForceCount - 1); }
    void SetHealth(int v) { R().SetBits(59, 18, 3, uint32_t(ClampRange(v, 0, 2))); }
    void SetGrade(int v) { R().SetBits(59, 21, 3, uint32_t(ClampRange(v, 0, 3))); }
    void SetStatusStamp(int count) { R().SetU16(240, uint16_t(ClampRange(count, 0, 32767))); }
    int AddLeadershipGrowth(int delta) { return AddGrowth(0, delta); }
    int AddWarGrowth(int delta) { return AddGrowth(1, delta); }
    int AddIntelligenceGrowth(int delta) { return AddGrowth(2, delta); }
    int AddPoliticsGrowth(int delta) { return AddGrowth(3, delta); }

    // Clears a new-officer slot (ids 1,000-1,149 only).
    void ClearNewOfficer();
    // Writes the unit record of the same index; returns the person id.
    int SetupUnit(int troopKind, int troops);

    // Derived values (person_values.cpp).
    int GetBestItemBonus(int kind) const;
    int GetLeadership() const { return GetEffectiveAbility(0); }
    int GetWarPower() const { return GetEffectiveAbility(1); }
    int GetIntelligence() const { return GetEffectiveAbility(2); }
    int GetPolitics() const { return GetEffectiveAbility(3); }
    int GetGrownLeadership() const { return GetBaseAbility(0) + GetGrowth(0); }
    int GetGrownWarPower() const { return GetBaseAbility(1) + GetGrowth(1); }
    int GetGrownIntelligence() const { return GetBaseAbility(2) + GetGrowth(2); }
    int GetGrownPolitics() const { return GetBaseAbility(3) + GetGrowth(3); }
    int GetAbility(int kind) const;
    int GetMaxBaseAbility() const;
    int GetBaseAbilityTotal() const;
    int GetMaxAbility() const;
    int GetAbilityTotal() const;
    bool CanGrowAbility(int kind) const;
    int GetMaxCommandTroops() const;
    int GetServiceYears() const;
    int GetAge() const;
    int GetDeathYear() const;
    int GetStatusCategory() const;
    bool IsNotable() const;
    int GetLoyalty() const;
    int GetDestinationCityIndex() const;
    int EstimateCommerceYield() const;
    int GetStrategistValue() const;
    int RateWarDuty() const;
    int RateWarDutyOver(bool flag) const;
    int RateIntelligenceDutyOver(bool flag) const;
    int RateIntelligenceDuty(bool f1, bool f2, bool f3, bool f4) const;
    int RateCommerceDuty(bool f1, bool f2, bool f3, bool f4) const;
    int RateTrainingDuty(bool f1, bool f2, bool f3, bool f4) const;
    int RateFarmingDuty(bool f1, bool f2, bool f3, bool f4) const;
    bool CanResearchTechnology(int technology) const;
    bool IsCoalitionTargetRulerKin(int force) const;
    bool GetSalary(int* amount) const;
    // Whether he is paid, and the salary he deserves in force a (-1: his own).
    bool CalcDeservedSalary(int* amount, int force, bool alwaysPay) const;
    // 0 paid above, 1 exactly, 2 below what he deserves, with the gap in pay steps; -1 unpaid.
    int GetTreatmentLevel(int* steps) const;
    // His loyalty on joining the force that owns district d.
    void InitLoyaltyForDistrict(int district);
    // Stores the rank; unless quiet, a ruler's new rank (or rank 0: his kingdom) is recorded
    // as a recollection.
    void SetRank(int index, bool quiet);

    // The five name fields, which the officer editor's text boxes edit in place: the buffer and
    // the longest text it holds (its terminator not counted).
    enum class NameField { Given, Surname, Reading, Courtesy, CourtesyReading };
    char* GetNameFieldBuffer(NameField field) const;
    static int GetNameFieldLength(NameField field);
    // The whole record, for the editor's exchange slots and their files.
    void CopyRecordTo(uint8_t* out) const;
    void CopyRecordFrom(const uint8_t* in);
    void CopyRecordFrom(const CPerson& other) { CopyRecordFrom(other.GetRecord()); }

private:
    int GetEffectiveAbility(int kind) const;
    int AddGrowth(int kind, int delta);
    void SetText(int offset, int width, const char* text);
};

class CPersonElement : public CTable<CPerson, kPersonCount, kPersonRecordBytes, 146, true> {
public:
    CPerson* GetPerson(int index) { return At(index); }
    // The 300 added officers (ids 1,000-1,299), one 264-byte block each, in id order.
    bool WriteNewOfficers(ISaveBlockSink& out);
    bool ReadNewOfficers(ISaveBlockSource& in);
    void CopyRecordsOut(uint8_t* buffer) const { CopyRecordsTo(buffer); }
    void CopyRecordsIn(const uint8_t* buffer) { CopyRecordsFrom(buffer); }

protected:
    const char* TableName() const override { return "persons"; }
};

CPersonElement* GetPersonTable();
CPerson* GetPerson(int id);

// The special officers 1,150-1,164 exist only once unlocked in the progress data
// (IProgressPort::IsSpecialOfficerUnlocked).

// Releases a person into freedom in a neighbouring city (not one of his refused force).
void MakePersonFree(CPerson* person, int refusedForce, bool quiet);

// Distance of two compatibility values on the circle of 150 (0-75).
int GetCompatibilityGap(int a, int b);

// Degree of kinship between two persons among persons of any force.
int GetKinshipDegreeOrZero(int a, int b);
