/*
 * Declares the district entity, a view onto a 64-byte packed record with city and captive lists
 * held beside it, and the table that owns the records. Getters decode bit fields on each call and
 * setters clamp before writing, so the record is the one source for owner, orders and treasury.
 * The lists are separate state: changing a record field does not update them, nor the other way
 * round.
 */
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "world/element_table.h"
#include "world/person.h"
#include "world/table_counts.h"

class CCity;
class CForce;

// One entry per officer, so the list holds them all as long as nobody is entered twice.
constexpr int kCaptiveListCapacity = kOfficerCount;
constexpr int kResourceCap = 10'000'000;

// A district (corps) over a 64-byte record, with its derived city and captive lists.
class CDistrict : public CObject {
public:
    // The array starts as zeros, which could be read as person 0, so it is filled with -1.
    CDistrict() { m_captives->fill(-1); }
    int GetTypeId() const override { return 10; }

    // Word 0 packs the index in bits 0-6, the force in bits 7-13 and the commander in bits 14-25.
    // The index is unsigned and cannot read as -1; the other two are signed and can.
    int GetIndex() const { return int(R().Bits(0, 0, 7)); }
    int GetForceIndex() const { return R().Signed(0, 7, 7); }
    int GetCommanderId() const { return R().Signed(0, 14, 12); }
    int GetGold() const { return R().SignedWord(1); }
    int GetFood() const { return R().SignedWord(2); }
    int GetAttackPolicy() const { return int(R().Bits(3, 0, 3)); }
    int GetAttackTarget() const { return R().Signed(3, 3, 7); }
    int GetTransportPolicy() const { return int(R().Bits(3, 10, 3)); }
    int GetTransportTarget() const { return R().Signed(3, 13, 7); }
    // The index is used as given, unlike in SetSettingFlag, so callers keep it within 0-7.
    int GetSettingFlag(int i) const { return R().SignedWord(4 + i); }

    void SetIndex(int i) { R().SetBits(0, 0, 7, uint32_t(ClampRange(i, 0, kDistrictCount - 1))); }
    void SetForce(int force) { R().SetId(0, 7, 7, force, kForceCount - 1); }
    // The field is 12 bits signed and reaches 2047, so the limit of 1499 fits.
    void SetCommander(int person) { R().SetId(0, 14, 12, person, 1499); }
    // A negative amount is stored as 0, so a cost has to be checked against the balance before it
    // is taken.
    void SetGold(int gold) { R().SetWord(1, uint32_t(ClampRange(gold, 0, kResourceCap))); }
    void SetFood(int food) { R().SetWord(2, uint32_t(ClampRange(food, 0, kResourceCap))); }
    int AddGold(int delta);
    int AddFood(int delta);
    // The field could hold up to 7, but values above 2 are stored as 2.
    void SetAttackPolicy(int p) { R().SetBits(3, 0, 3, uint32_t(ClampRange(p, 0, 2))); }
    void SetAttackTarget(int city) { R().SetId(3, 3, 7, city, kCityCount - 1); }
    void SetTransportPolicy(int p) { R().SetBits(3, 10, 3, uint32_t(ClampRange(p, 0, 2))); }
    void SetTransportTarget(int city) { R().SetId(3, 13, 7, city, kCityCount - 1); }
    // Any nonzero value is stored as 1, and an index out of range lands on the nearest flag: 9
    // writes flag 7.
    void SetSettingFlag(int i, int v) { R().SetWord(4 + ClampRange(i, 0, 7), v != 0 ? 1u : 0u); }

    void Init();
    void CopyRecordFrom(const uint8_t* record);
    void SetUpFrom(const uint8_t* templ, CDistrict* source, int sourceGold, int sourceFood);

    // City list.
    void ClearCities();
    CCity* AddCity(int city);
    void RemoveCity(int city);
    CCity* const* GetCities() const { return m_cities.data(); }
    int GetCityCount() const { return m_cityCount; }
    // Captive list.
    void ClearCaptives();
    void AddCaptive(int person);
    void RemoveCaptive(int person);
    // Not terminated like the city list; walk it with GetCaptiveCount.
    const int* GetCaptives() const { return m_captives->data(); }
    int GetCaptiveCount() const { return m_captiveCount; }

    CForce* GetForce() const;
    bool IsPlayerDistrict() const;
    bool IsRulerDistrict() const;
    bool IsPlayerRulerDistrict() const { return IsPlayerDistrict() && IsRulerDistrict(); }
    int GetRulerId() const;
    const char* GetCommanderFullName() const;
    const char* GetCommanderNameReading() const;

    // Aggregates over its cities.
    int GetIncome(int kind) const;
    int GetExpense(int kind) const;
    int GetFoodIncome() const { return GetIncome(1); }
    int GetGoldBalance() const;
    int GetFoodBalance() const;
    int GetTroops() const;
    int GetWounded() const;
    int GetReservedTroops() const;
    int GetRams() const;
    int GetCatapults() const;
    int CountArmyUnitsOfType(int type) const;
    int GetTotalTroops(bool withoutWounded) const;
    // The numbers here and in the next three are the person lists of a city, summed over the
    // district's cities.
    int CountActiveOfficers() const { return SumListCounts(0); }
    int CountCaptives() const { return SumListCounts(1); }
    int CountFreePersons() const { return SumListCounts(2); }
    int CountUndiscovered() const { return SumListCounts(3); }
    int CountFrontLineCities() const;
    int GetBestPoliticsOfficer() const;
    void GetOfficerCapacity(int* slots, int* cap) const;

    // Recruiting.
    void CollectForceSkills(bool* flags) const;
    bool IsDesirablePerson(int person) const;
    bool IsExceptionalPerson(int person) const;
    bool WantsPerson(int person) const;

    int CalcGoldReserveNeed(const int* knownIncome) const;
    void ChooseCommander(int flag, int context);
    void RefreshHopTables();

    void AddGoldAndFood(int gold, int food)
    {
        AddGold(gold);
        AddFood(food);
    }
    int CalcFoodReserveNeed(const int* knownIncome) const;

private:
    int SumListCounts(int list) const;
    bool HasSkillForceLacks(int person) const;

    // The extra slot holds the terminator when all cities are listed.
    std::array<CCity*, kCityCount + 1> m_cities{}; // null-terminated
    int m_cityCount = 0;
    // Kept on the heap because it is large, and allocated with the object, so the list functions
    // use it without a null check.
    std::unique_ptr<std::array<int, kCaptiveListCapacity>> m_captives{new std::array<int, kCaptiveListCapacity>()};
    int m_captiveCount = 0;
};

// The save covers the record block alone. The city and captive lists are not in it, so after a
// load they have to be rebuilt to match the records.
class CDistrictElement : public CTable<CDistrict, kDistrictCount, 64, 133, true> {
public:
    CDistrict* GetDistrict(int index) { return At(index); }

protected:
    const char* TableName() const override { return "districts"; }
};

CDistrictElement* GetDistrictTable();
CDistrict* GetDistrict(int index);
