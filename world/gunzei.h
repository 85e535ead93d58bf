#pragma once

#include <cstdint>

#include "world/element_table.h"
#include "world/table_counts.h"

class CForce;

constexpr int kGunzeiCount = 42;
constexpr int kButaiCount = 1300;

// One unit: an officer leading troops of one type (28 bytes).
class CButai : public CObject {
public:
    int GetTypeId() const override { return 14; }

    int GetLeaderId() const { return R().Signed(0, 0, 12); }
    int GetUnitType() const { return int(R().Bits(0, 12, 4)); }
    int GetTroops() const { return int(R().Bits(0, 16, 16)); }
    int GetWounded() const { return int(R().Bits(1, 0, 16)); }
    // Who took or killed the leader in his last battle; -1 (all ones) for nobody.
    int GetCapturerId() const { return R().Signed(2, 0, 12); }
    int GetLeaderFate() const { return int(R().Bits(1, 24, 3)); } // how the unit ended its battle
    void SetCapturer(int army) { R().SetId(2, 0, 12, army, 1299); }
    void SetLeader(int person) { R().SetId(0, 0, 12, person, 1499); }
    void SetUnitType(int type) { R().SetBits(0, 12, 4, uint32_t(ClampRange(type, 0, 15))); }
    void SetTroops(int n) { R().SetBits(0, 16, 16, uint32_t(ClampRange(n, 0, 65535))); }
    void SetWounded(int n) { R().SetBits(1, 0, 16, uint32_t(ClampRange(n, 0, 65535))); }
    // What the battle writes back besides troops: morale, whether the unit changed type, the fate.
    void SetMorale(int m) { R().SetBits(1, 16, 8, uint32_t(ClampRange(m, 0, 100))); }
    void SetTypeChanged(bool changed) { R().SetBits(2, 12, 1, changed ? 1 : 0); }
    void SetLeaderFate(int fate) { R().SetBits(1, 24, 3, uint32_t(ClampRange(fate, 0, 7))); }
    void ResetUnit();
};

class CButaiElement : public CTable<CButai, kButaiCount, 28, 129, true> {
public:
    CButai* GetButai(int index) { return At(index); }

protected:
    const char* TableName() const override { return "units"; }
};

// One army: up to 10 units under a commander (80 bytes).
class CGunzei : public CObject {
public:
    int GetTypeId() const override { return 13; }

    int GetNumber() const { return R().Signed(0, 0, 11); }
    int GetCommanderId() const { return R().Signed(0, 11, 12); }
    bool IsFree() const { return GetCommanderId() == -1; }
    int GetButaiId(int slot) const { return R().SignedWord(1 + slot); }
    int GetDistrictIndex() const { return R().Signed(11, 0, 7); }
    int GetHomeCityIndex() const { return R().Signed(11, 7, 7); }
    int GetTargetCityIndex() const { return R().Signed(11, 14, 8); }
    int GetReserveSoldiers() const { return int(R().Bits(12, 0, 21)); }
    int GetReserveWounded() const { return int(R().Bits(13, 0, 21)); }
    int GetTotalTroops() const { return int(R().Bits(14, 0, 21)); } // units plus reserve at departure
    int GetCityField() const { return R().Signed(14, 21, 7); }
    int GetBattleResult() const { return int(R().Bits(15, 0, 3)); } // 0: the army's side won

    void SetCommander(int person) { R().SetId(0, 11, 12, person, 1499); }
    void SetDistrict(int d) { R().SetId(11, 0, 7, d, kDistrictCount - 1); }
    void SetHomeCity(int c) { R().SetId(11, 7, 7, c, kCityCount - 1); }
    void SetTargetCity(int c) { R().SetId(11, 14, 8, c, kCityCount - 1); }
    void SetReserveSoldiers(int n) { R().SetBits(12, 0, 21, uint32_t(ClampRange(n, 0, 1'000'000))); }
    void SetReserveWounded(int n) { R().SetBits(13, 0, 21, uint32_t(ClampRange(n, 0, 1'000'000))); }
    void SetTotalTroops(int n) { R().SetBits(14, 0, 21, uint32_t(ClampRange(n, 0, 0x1F'FFFF))); }
    void SetCityField(int c) { R().SetId(14, 21, 7, c, kCityCount - 1); }
    void SetIndex(int i) { R().SetBits(0, 0, 11, uint32_t(ClampRange(i, 0, 41))); }
    void SetButaiId(int slot, int unit) { R().SetWord(1 + ClampRange(slot, 0, 9), uint32_t(ClampId(unit, 1299))); }
    // The two 3-bit values of words 14 and 15 (the second is the battle's result); all ones when reset.
    int GetSpareValue(int n) const { return int(n == 0 ? R().Bits(14, 28, 3) : R().Bits(15, 0, 3)); }
    void SetSpareValue(int n, int v)
    {
        n == 0 ? R().SetBits(14, 28, 3, uint32_t(v)) : R().SetBits(15, 0, 3, uint32_t(v));
    }

    int GetForceIndex() const;
    const char* GetCommanderFullName() const;
    int AddButai(int unit);
    int RemoveButai(int unit);
    void RemoveButaiAt(int slot, bool returnLeader);
    void Disband();
    void Reset();
    int CountButai() const;
    int CountRamUnits() const { return CountUnitsOfType(3); }
    int CountCatapultUnits() const { return CountUnitsOfType(4); }
    int CountUnitsOfType(int type) const;
    int GetUnitTroops() const;
    int GetUnitWounded() const;

    uint32_t m_extra = 1;    // set to 1 by the table's reset
    bool m_attacker = false; // the side it last went to battle on: set by the invasion's entry
};

class CGunzeiElement : public CTable<CGunzei, kGunzeiCount, 80, 138, true> {
public:
    void Reset() override;
    // Bound 41: the army table has 42 slots.
    CGunzei* GetGunzei(int index) { return At(index); }

protected:
    const char* TableName() const override { return "armies"; }
};

CGunzeiElement* GetGunzeiTable();
CButaiElement* GetButaiTable();
CGunzei* GetGunzei(int index);
CButai* GetButai(int index);
CGunzei* FindFreeGunzei(int* index);
int GetArmyHandleIndex(const CObject* army, const CObject* firstArmy);

int GetFoodUpkeepRate(int force, int modifierA, int modifierB);
int CalcFoodUpkeep(bool strategyAware, int troops, int force, int modifier);
