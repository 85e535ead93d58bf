#pragma once

#include <cstdint>

#include "world/element_table.h"
#include "world/table_counts.h"

class CDistrict;
class CForce;
class CPerson;

constexpr int kActionUnitCount = 1300;

// Command types (record word 0 bits 12-18); 2-9 are the work types, 10-13 the travel types.
enum : int {
    kActionGetMoney = 0,
    kActionGetFood = 1,
    kActionBohei = 2,
    kActionSeizou = 3,
    kActionKeiryaku = 4,
    kActionHisakuDevelopment = 5,
    kActionResearch = 6,
    kActionTansaku = 7,
    kActionRecruit = 8,
    kActionJyunsatsu = 9,
    kActionGaikou = 10,
    kActionTransport = 11,
    kActionIdou = 12,
    kActionReturn = 13,
};

// One command record (60 bytes); a command type of all ones marks a free record.
class CActionUnit : public CObject {
public:
    int GetTypeId() const override { return 15; }

    int GetIndex() const { return R().Signed(0, 0, 12); }
    int GetType() const { return R().Signed(0, 12, 7); }
    bool IsFree() const { return GetType() == -1; }
    int GetMemberId(int slot) const { return R().SignedWord(1 + slot); }
    int GetDistrictIndex() const { return R().Signed(6, 0, 7); }
    int GetCityIndex() const { return R().Signed(6, 7, 7); }
    int GetMonthsRemaining() const { return R().Signed(6, 25, 7); }
    int GetMonthsTotal() const { return R().Signed(7, 0, 7); }
    bool GetReturnFlag() const { return R().Bits(7, 7, 1) != 0; }
    int GetAmount(int i) const; // 0 troops, 1 rams, 2 catapults
    bool GetSecondFlag() const { return R().Bits(9, 21, 1) != 0; }
    int GetCount() const { return R().Signed(9, 23, 4); }
    int GetExtraIndex() const { return R().Signed(10, 0, 7); }
    int GetTarget() const { return R().Signed(10, 7, 12); }

    void SetIndex(int i) { R().SetId(0, 0, 12, i, 1299); }
    void SetType(int type) { R().SetId(0, 12, 7, type, 19); }
    void SetDistrict(int id) { R().SetId(6, 0, 7, id, kDistrictCount - 1); }
    void SetCity(int id) { R().SetId(6, 7, 7, id, kCityCount - 1); }
    void SetMonthsRemaining(int m) { R().SetBits(6, 25, 7, uint32_t(ClampRange(m, 0, 31))); }
    void SetTarget(int t) { R().SetBits(10, 7, 12, uint32_t(t < 0 ? -1 : (t > 1299 ? 1299 : t))); }
    void SetAmount(int i, int v);
    void SetSecondFlag(bool flag) { R().SetBits(9, 21, 1, flag ? 1 : 0); }
    void SetReturnFlag(bool flag) { R().SetBits(7, 7, 1, flag ? 1 : 0); }
    // Word 9 bit 22: the members wait in the city for an army that is defending it.
    void SetWaiting(bool flag) { R().SetBits(9, 22, 1, flag ? 1 : 0); }
    bool IsWaiting() const { return R().Bits(9, 22, 1) != 0; }
    // The record's small fields by name: the envoy's intent rides in the count, his target city in
    // the extra index.
    void SetCount(int n) { R().SetId(9, 23, 4, n, 5); }

    void Init();
    void Reset() { Init(); }
    void Fill(int type, const int* members, int district, int city, int target, int months, bool returnFlag,
              int amount1, int amount2, int amount3, bool secondFlag, const int* workHouses, int count, int extraIndex);
    void FillWithFacility(int type, const int* members, int district, int city, int target, int months, bool returnFlag,
                          int amount1, int amount2, int amount3, bool secondFlag, int workHouse, int count,
                          int extraIndex);
    void Release();
    CActionUnit* ConvertToReturn();
    // Delivers at the target city (the executor calls it when the record arrives).
    void Arrive();

    // The first member's district is none or belongs to the force.
    bool BelongsToForce(int force) const;
    // The first member's district is the district.
    bool IsOfDistrict(int district) const;

    void AddMember(const CPerson* person);
    void ClearMembers();
    CPerson* GetMember(int slot) const;
    CPerson* GetFirstMember() const;
    bool HasRulerMember() const;
    int GetForceIndex() const;
    CForce* GetForce() const;
    bool IsInPlayerRulerDistrict() const;
    int GetWorkHouses(int* out) const;
    int GetExecutionOrder() const;
    int GetTypeGroup() const { return GetExecutionOrder(); }
};

class CActionUnitElement : public CTable<CActionUnit, kActionUnitCount, 60, 128, true> {
public:
    CActionUnit* GetActionUnit(int index) { return At(index); }

protected:
    const char* TableName() const override { return "command records"; }
};

CActionUnitElement* GetActionUnitTable();
CActionUnit* GetActionUnit(int index);
CActionUnit* FindFreeActionUnit(CActionUnitElement* table);
