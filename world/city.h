/*
 * Models one city as typed accessors over packed 32-bit words, next to a set of plain members that
 * exist only in memory. Most getters unpack a bit field through R(), and most setters clamp the
 * value before packing it, so an oversized number cannot spill into the neighbouring field. The
 * Add functions go through those setters and return what was really stored. Person lists, hop
 * tables and reserved amounts are held outside the record, so they have to be filled again after a
 * load before code relies on them. The table class at the end owns the cities, and the rest of the
 * program reaches them by index.
 */
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "world/element_table.h"
#include "world/person.h"
#include "world/table_counts.h"

class CDistrict;
class CForce;
class CPerson;

// Sized by the officer count, so a list of distinct officers cannot outgrow it.
constexpr int kCityListCapacity = kOfficerCount;

// City person lists.
enum : int {
    // These values index both m_lists and m_counts, which hold four entries each; a further list
    // needs both arrays enlarged.
    kCityListServing = 0,
    kCityListCaptive = 1,
    kCityListFree = 2,
    kCityListUndiscovered = 3,
};

// One city over a 128-byte record, with its derived lists and tables (never saved).
class CCity : public CObject {
public:
    int GetTypeId() const override { return 3; }

    int GetIndex() const { return int(R().Bits(0, 0, 7)); }
    const char* GetName() const { return R().Text(4); }
    // Text offsets count bytes while the bit accessors count words: 13 bytes from byte 11 end at
    // byte 24, exactly where word 6 with the region begins.
    const char* GetNameReading() const { return R().Text(11); }
    int GetRegion() const { return int(R().Bits(6, 0, 4)); }
    int GetCityFlag() const { return R().Signed(6, 4, 1); } // the provincial capital
    int GetProvince() const { return R().Signed(6, 5, 5); }
    // The slot is not checked. Slots 0 to 5 are words 7 to 12; slot 6 would already read word 13,
    // which holds the city type and battle maps.
    int GetAdjacentId(int slot) const { return R().SignedWord(7 + slot); }
    int GetCityType() const { return R().Signed(13, 0, 4); }
    int GetHouseSlotCount() const { return int(R().Bits(13, 4, 5)); }
    // The battle maps: the defence map, and the approach map fought on when the attacker comes from one
    // of the three approach sources.
    int GetDefenceMap() const { return int(R().Bits(13, 9, 8)); }
    int GetApproachMap() const { return int(R().Bits(13, 17, 8)); }
    int GetApproachSource(int slot) const { return slot >= 0 && slot < 3 ? R().SignedWord(15 + slot) : -1; }
    bool IsApproachSource(int city) const
    {
        // The sign test keeps a query for -1 from matching a slot that itself reads -1.
        return city >= 0 &&
               (GetApproachSource(0) == city || GetApproachSource(1) == city || GetApproachSource(2) == city);
    }
    int GetDistrictIndex() const { return R().Signed(18, 0, 7); }
    int GetGovernorId() const { return R().Signed(18, 7, 12); }
    int GetTroops() const { return int(R().Bits(19, 0, 21)); }
    int GetWounded() const { return int(R().Bits(20, 0, 21)); }
    int GetRams() const { return int(R().Bits(20, 21, 11)); }
    int GetCatapults() const { return int(R().Bits(21, 0, 11)); }
    // Unlike the setter, this does not check the gate: index 3 would read word 25, where the pass
    // defence and output flags are packed.
    int GetGateDefense(int gate) const { return R().SignedWord(22 + gate); }
    int GetPassDefense() const { return R().Signed(25, 0, 13); }
    bool HasOutputFlagA() const { return R().Bits(25, 21, 1) != 0; }
    bool HasOutputFlagB() const { return R().Bits(25, 22, 1) != 0; }
    // Output flags A and B are also the locust and good-harvest states the lists show.
    int GetPlague() const { return R().Signed(25, 13, 8); }
    int GetAlgoUnlock() const { return R().Signed(26, 0, 16); } // the next-action month
    int GetMonthStamp() const { return int(R().Bits(27, 0, 12)); }

    void SetIndex(int i) { R().SetBits(0, 0, 7, uint32_t(ClampRange(i, 0, kCityCount - 1))); }
    void SetName(const char* text);
    // The reading sits behind the name's terminator; set it after the name.
    void SetNameReading(const char* text) { R().SetText(11, 13, text); }
    void SetRegion(int region) { R().SetBits(6, 0, 4, uint32_t(ClampRange(region, 0, 15))); }
    void SetCityFlag(bool flag) { R().SetBits(6, 4, 1, flag ? 1 : 0); }
    // The limit of 2047 stays far below the sign bit of the 16-bit field, so the signed getter
    // returns the stored month unchanged.
    void SetAlgoUnlock(int month) { R().SetBits(26, 0, 16, uint32_t(ClampRange(month, 0, 2047))); }
    void SetProvince(int province) { R().SetBits(6, 5, 5, uint32_t(ClampRange(province, 0, 31))); }
    void SetAdjacentId(int slot, int id) { R().SetWord(7 + slot, uint32_t(ClampId(id, kCityCount - 1))); }
    void SetCityType(int type) { R().SetBits(13, 0, 4, uint32_t(ClampRange(type, 0, 4))); }
    // The cap of 12 matches the facility stride: city 3 owns slots 36 to 47, and a thirteenth slot
    // would be the first one of city 4.
    void SetHouseSlotCount(int n) { R().SetBits(13, 4, 5, uint32_t(ClampRange(n, 0, 12))); }
    void SetBattleMaps(int defence, int approach)
    {
        // Both maps are unsigned 8-bit fields, so -1 cannot be stored as "no map"; it clamps to 0.
        R().SetBits(13, 9, 8, uint32_t(ClampRange(defence, 0, 255)));
        R().SetBits(13, 17, 8, uint32_t(ClampRange(approach, 0, 255)));
    }
    void SetApproachSource(int slot, int city)
    {
        if (slot >= 0 && slot < 3) {
            R().SetWord(15 + slot, uint32_t(ClampId(city, kCityCount - 1)));
        }
    }
    void SetDistrict(int district) { R().SetId(18, 0, 7, district, kDistrictCount - 1); }
    // Read back as a signed 12-bit field, which reaches 2047, so the top id 1499 still comes out
    // positive.
    void SetGovernor(int person) { R().SetId(18, 7, 12, person, 1499); }
    // The 21-bit field could hold 2,097,151; the limit of one million is a game rule and not a
    // storage limit.
    void SetTroops(int n) { R().SetBits(19, 0, 21, uint32_t(ClampRange(n, 0, 1'000'000))); }
    void SetWounded(int n) { R().SetBits(20, 0, 21, uint32_t(ClampRange(n, 0, 1'000'000))); }
    void SetRams(int n) { R().SetBits(20, 21, 11, uint32_t(ClampRange(n, 0, 500))); }
    void SetCatapults(int n) { R().SetBits(21, 0, 11, uint32_t(ClampRange(n, 0, 500))); }
    // Gates 0..2 only (word 25 after them is the pass); -1 (no gate) is kept, others clamp to 0..800.
    void SetGateDefense(int gate, int v)
    {
        if (gate >= 0 && gate <= 2) {
            // -1 becomes a word of all ones, which the signed getter turns back into -1. By
            // contrast -5 is stored as 0 and 900 as 800.
            R().SetWord(22 + gate, uint32_t(v == -1 ? -1 : ClampRange(v, 0, 800)));
        }
    }
    // -1 (no pass) sets all 13 bits; other values below 1 store 0.
    void SetPassDefense(int v) { R().SetBits(25, 0, 13, uint32_t(v == -1 ? -1 : ClampRange(v, 0, 1200))); }
    // Writes both flags at once; to change one, pass the current value of the other.
    void SetOutputFlags(bool a, bool b)
    {
        R().SetBits(25, 21, 1, a ? 1 : 0);
        R().SetBits(25, 22, 1, b ? 1 : 0);
    }
    int AddWounded(int delta)
    {
        SetWounded(GetWounded() + delta);
        return GetWounded();
    }
    // Returns the new total after clamping, not the amount added: 999,900 plus 500 gives
    // 1,000,000, and removing more than is present gives 0. A caller that must account for each
    // soldier has to compare the totals before and after.
    int AddTroops(int delta)
    {
        SetTroops(GetTroops() + delta);
        return GetTroops();
    }
    int AddRams(int delta)
    {
        SetRams(GetRams() + delta);
        return GetRams();
    }
    int AddCatapults(int delta)
    {
        SetCatapults(GetCatapults() + delta);
        return GetCatapults();
    }
    int AddTroopsUpToCap(int n);

    // Links and tests.
    CDistrict* GetDistrict() const;
    int GetForceIndex() const;
    CForce* GetForce() const;
    bool IsPlayerCity() const;
    bool IsInPlayerRulerDistrict() const;
    bool IsGovernedByRuler() const;
    bool IsAdjacentTo(int city) const;
    int GetAdjacentCities(int* out, int force) const;
    bool IsNeighborOfDistrict(int district) const;
    bool IsNeighborOfForce(int force) const;
    int CollectHostileNeighbors(int* out, int exceptedCity) const;
    int CollectSupportCities(int targetCity, bool anyAlly, int* out, int* count) const;
    void RefreshGovernor();
    void RefreshHopTable();
    bool CanSpareOfficer() const;
    int GetFieldableTroops() const;
    int CalcTransportLimits(const CCity* target, const CPerson* leader, int* troops, int* rams, int* catapults) const;
    bool HasHostileHisakuFacilityNearby() const;

    // Person lists (derived).
    void ClearPersonLists();
    bool IsInPersonList(int list, int personId) const;
    bool IsInAnyPersonList(int personId) const;
    void AddPerson(int list, int personId);
    void RemovePerson(int list, int personId);
    bool HasServingOfficer(int personId) const { return IsInPersonList(kCityListServing, personId); }
    // The list number is not checked and must be 0 to 3. Read only the first GetPersonCount(list)
    // entries. The pointer refers to the city's own storage, so later changes to the list show
    // through it.
    CPerson* const* GetPersonList(int list) const { return (*m_lists)[size_t(list)].data(); }
    int GetPersonCount(int list) const { return m_counts[list]; }

    // Economy.
    int GetBaseIncome(int kind) const;
    int GetIncome(int kind) const;
    int GetExpense(int kind) const;
    // Kind 0 is gold. The result is negative when expenses exceed income.
    int GetGoldBalance() const { return GetIncome(0) - GetExpense(0); }
    int GetResourceRoom(int kind) const;
    int CalcIdleFacilityYield(int kind, bool recordResults) const;
    int GetResearchCost(int technology) const;
    int CalcResearchCost(int level) const;
    int GetResearchMonths(int technology) const;

    // Military.
    int RepairDefenses(int n);
    int GetDefenseRate() const;
    int GetStrength() const;
    void GetSiegeWeapons(int* rams, int* catapults) const;
    int FindStrongestHostileNeighbor(int* outCity, int exceptedCity) const;
    void GetFrontLineState(int* frontLine, int* effectiveFrontLine) const;

    // Facilities (slots index x 12 .. index x 12 + slot count - 1).
    int CountFacilities(bool finishedOnly) const;
    int CountFacilitiesOfKind(int kind, bool finishedOnly, bool busyOnly, const CObject* skillSource) const;
    bool HasEmptyFacilitySlot() const;
    bool HasBusyKind4Facility() const;
    bool HasTopLevelFacilityOfKind(int kind) const;

    // Derived members.
    bool IsIsolated() const { return m_isolated != 0; }
    void SetIsolated(bool isolated) { m_isolated = isolated ? 1 : 0; }
    // The unsigned cast turns a negative index into a huge number, so one comparison rejects both
    // ends; -1 is the answer for an index out of range as well as the value ClearHopTables leaves.
    int GetOwnForceHops(int city) const { return unsigned(city) < unsigned(kCityCount) ? m_ownHops[city] : -1; }
    int GetAllCityHops(int city) const { return unsigned(city) < unsigned(kCityCount) ? m_allHops[city] : -1; }
    // The index is not checked here, unlike in the getter, so it must be 0 to kCityCount - 1.
    void SetOwnForceHops(int city, int hops) { m_ownHops[city] = hops; }
    void SetAllCityHops(int city, int hops) { m_allHops[city] = hops; }
    int* GetOwnForceHopTable() { return m_ownHops.data(); }
    // Some city of its own force lies at least one hop away: its defenders have somewhere to go.
    bool HasOwnForceRefuge() const
    {
        for (const int hops : m_ownHops) {
            // Strictly above zero, so entries of -1 and 0 are both passed over; a table that was
            // just cleared, or never filled, reports no refuge.
            if (hops > 0) {
                return true;
            }
        }
        return false;
    }
    int* GetAllCityHopTable() { return m_allHops.data(); }
    int GetReservedTroops() const { return m_reservedTroops; }
    int GetReservedRams() const { return m_reservedRams; }
    int GetReservedCatapults() const { return m_reservedCatapults; }
    // Running totals with no clamp and no link to the stored troops; a negative amount takes a
    // reservation back. They grow until ClearReserved, so that must run before a new round of
    // reservations is counted.
    void AddReserved(int troops, int rams, int catapults)
    {
        m_reservedTroops += troops;
        m_reservedRams += rams;
        m_reservedCatapults += catapults;
    }
    void ClearReserved() { m_reservedTroops = m_reservedRams = m_reservedCatapults = 0; }
    void ClearHopTables()
    {
        // -1 has to be written explicitly, because the members start out as 0 and 0 is a different
        // answer from "no distance known".
        m_ownHops.fill(-1);
        m_allHops.fill(-1);
    }

private:
    using PersonLists = std::array<std::array<CPerson*, kCityListCapacity + 1>, 4>;
    // Kept on the heap because four arrays of this size would make each city object very large.
    // The parentheses after the type set all pointers to null. Sole ownership also means a city
    // cannot be copied.
    std::unique_ptr<PersonLists> m_lists{new PersonLists()};
    std::array<int, 4> m_counts{};
    int m_isolated = 0;
    std::array<int, kCityCount> m_ownHops{};
    std::array<int, kCityCount> m_allHops{};
    int m_reservedTroops = 0;
    int m_reservedRams = 0;
    int m_reservedCatapults = 0;
};

// The 128 is the record size in bytes, that is words 0 to 31 for the accessors of CCity; a field
// placed past word 31 would leave the record.
class CCityElement : public CTable<CCity, kCityCount, 128, 130, true> {
public:
    CCity* GetCity(int index) { return At(index); }

protected:
    const char* TableName() const override { return "cities"; }
};

CCityElement* GetCityTable();
CCity* GetCity(int index);
// The first city that names the battle map as its defence or approach map; none when no city does.
CCity* FindBattleMapCity(int mapId);
