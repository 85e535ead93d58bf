/*
 * Declares facility designs and the city slots that hold them, both as accessors over packed
 * records kept in fixed-size tables. Position carries the structure: twelve slots in a row belong
 * to one city and five designs in a row form one series, so city and level steps are plain index
 * arithmetic. A slot refers to its design by index and reads kind, level and output through it.
 * The inline helpers at the end rest on the same layout.
 */
#pragma once

#include <cstdint>

#include "world/element_table.h"

class CActionUnit;
class CCity;
class CForce;
class CPerson;

constexpr int kHouseCount = 480;
constexpr int kHouseSlotsPerCity = 12;
constexpr int kHouseDesignCount = 40;

// A facility design (92 bytes); design d is level d mod 5 + 1 of series d div 5.
class CHouseDesign : public CObject {
public:
    int GetTypeId() const override { return 17; }

    const char* GetName() const { return R().Text(4); }
    const char* GetNameReading() const { return R().Text(11); }
    const char* GetDescription() const { return R().Text(40); }
    int GetIndex() const { return int(R().Bits(0, 0, 7)); }
    // Read as signed, like the output type and ability kind, so a stored -1 comes back as -1 and
    // not as 31.
    int GetKind() const { return R().Signed(6, 0, 5); }
    int GetLevel() const { return int(R().Bits(6, 5, 4)); }
    int GetCost() const { return int(R().Bits(6, 9, 15)); }
    int GetOutputType() const { return R().Signed(6, 24, 5); }
    int GetBaseOutput() const { return R().Signed(7, 0, 15); }
    int GetAbilityKind() const { return R().Signed(7, 15, 4); }

    // Not clamped, unlike level and cost, so the caller must pass a value that fits five signed
    // bits, -16 to 15.
    void SetKind(int k) { R().SetBits(6, 0, 5, uint32_t(k)); }
    void SetLevel(int l) { R().SetBits(6, 5, 4, uint32_t(ClampRange(l, 0, 15))); }
    void SetCost(int c) { R().SetBits(6, 9, 15, uint32_t(ClampRange(c, 0, 32767))); }
    void SetOutputType(int t) { R().SetBits(6, 24, 5, uint32_t(t)); }
    void SetBaseOutput(int v) { R().SetBits(7, 0, 15, uint32_t(v)); }
    void SetAbilityKind(int k) { R().SetBits(7, 15, 4, uint32_t(k)); }
    void SetIndex(int i) { R().SetWord(0, uint32_t(ClampRange(i, 0, kHouseDesignCount - 1))); }
    void SetName(const char* text) { R().SetText(4, 7, text); }
    void SetNameReading(const char* text) { R().SetText(11, 13, text); }
    // The slot is not clamped as it is in SetSkill: callers must keep to 0 or 1.
    int GetSkill(int slot) const { return R().SignedWord(8 + slot); }
    void SetSkill(int slot, int skill) { R().SetWord(8 + ClampRange(slot, 0, 1), uint32_t(ClampId(skill, 19))); }
    void SetDescription(const char* text) { R().SetText(40, 52, text); }

    static int GetBuildCost(const CForce* force, const CHouseDesign* design);
};

class CHouseDesignElement : public CTable<CHouseDesign, kHouseDesignCount, 92, 142, true> {
public:
    CHouseDesign* GetHouseDesign(int index) { return At(index); }

protected:
    const char* TableName() const override { return "facility designs"; }
};

// A facility slot (20 bytes) and the officer posted there (derived, never saved).
class CHouse : public CObject {
public:
    int GetTypeId() const override { return 16; }

    int GetIndex() const { return int(R().Bits(0, 0, 10)); }
    int GetDesignIndex() const { return int(R().Bits(0, 10, 8)); }
    bool IsEmpty() const { return GetDesignIndex() == 255; }
    // The 15 that SetState writes for -1 reads back as -1 from four signed bits, so an emptied
    // slot is in neither state 0 nor state 1.
    int GetState() const { return R().Signed(0, 18, 4); }
    int GetMonthsRemaining() const { return int(R().Bits(0, 22, 5)); }
    // Slots 0 to 11 belong to city 0, 12 to 23 to city 1, and slot 479 to city 39. The index must
    // therefore be set before the slot is asked for its city, district or force.
    int GetCityIndex() const { return GetIndex() / kHouseSlotsPerCity; }

    void SetIndex(int i) { R().SetBits(0, 0, 10, uint32_t(ClampRange(i, 0, 479))); }
    // Only -1 itself empties the slot; other negative values clamp to design 0.
    void SetDesign(int d) { R().SetBits(0, 10, 8, uint32_t(d == -1 ? 255 : ClampRange(d, 0, kHouseDesignCount - 1))); }
    void SetState(int s) { R().SetBits(0, 18, 4, uint32_t(s == -1 ? 15 : ClampRange(s, 0, 1))); }
    void SetMonthsRemaining(int m) { R().SetBits(0, 22, 5, uint32_t(ClampRange(m, 0, 31))); }
    void CountDownWork();

    int GetPostedPersonId() const { return m_postedPerson; }
    void SetPostedPersonId(int id) { m_postedPerson = id; }

    CHouseDesign* GetDesign() const;
    CCity* GetCity() const;
    int GetKind() const;
    int GetLevel() const;
    int GetOutputType() const;
    int GetOutputKind() const { return GetOutputType(); }
    const char* GetName() const;
    bool IsMaxLevel() const;
    int GetDistrictIndex() const;
    int GetForceIndex() const;
    CPerson* GetPostedPerson() const;
    CActionUnit* GetPostedActionUnit() const;
    // A posting alone is not enough: the officer must also have a command record.
    bool HasRunningAction() const { return GetPostedActionUnit() != nullptr; }
    bool IsBuiltOrBusy() const;

    void MarkBuilt() { SetState(1); }
    bool Upgrade();
    // Cancels the posted officer's command record, then empties the slot.
    void Demolish(bool notice = false);
    void GetSiegeProductionState(int* ramPossible, int* ramReason, int* catapultPossible, int* catapultReason) const;

    int GetUpgradeCost() const;
    int GetUpgradeTime() const;
    int GetDesignYield(int type) const;
    int GetYield(int type, const CPerson* officer) const;
    int GetHostileHisakuPenalty(int type, int* out, int force) const;
    int GetNetYield(int type) const;

private:
    // Lies outside the packed record, so it has to be filled in again after records are loaded;
    // until then the slot has no running action, and GetYield finds no officer of its own.
    int m_postedPerson = -1;
};

class CHouseElement : public CTable<CHouse, kHouseCount, 20, 141, true> {
public:
    CHouse* GetHouse(int index) { return At(index); }

protected:
    const char* TableName() const override { return "facility slots"; }
};

CHouseElement* GetHouseTable();
CHouseDesignElement* GetHouseDesignTable();
CHouse* GetHouse(int index);
CHouseDesign* GetHouseDesign(int index);
inline int GetSeriesFirstDesign(int series)
{
    // Series 3 starts at design 15, and its levels 1 to 5 are designs 15 to 19.
    return 5 * series;
}
int CalcDesignYield(const CCity* city, const CHouseDesign* design, int type);
int GetDesignAbility(const CPerson* officer, const CHouseDesign* design);
inline int GetFacilityAbility(const CPerson* officer, const CHouseDesign* design)
{
    return GetDesignAbility(officer, design);
}
inline CHouseDesign* GetLevelOneHouseDesign(int kind)
{
    // The kind is passed as the series number, so this holds only while the two numberings agree.
    return GetHouseDesign(GetSeriesFirstDesign(kind));
}
int GetTroopStagePercent();
