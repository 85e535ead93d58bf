#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#include "world/element_table.h"
#include "world/table_counts.h"

class CDistrict;
class IScenarioChunkSource;

constexpr int kForceMainBytes = 800;
constexpr int kForceSecondBytes = 184;

// A force over two records: the 800-byte main record and the 184-byte second record.
class CForce : public CObject {
public:
    int GetTypeId() const override { return 6; }
    bool IsValid() const override { return GetRulerId() != -1; }

    void Bind(uint8_t* main, uint8_t* second)
    {
        BindRecord(main);
        m_second = second;
    }
    uint8_t* GetSecondRecord() const { return m_second; }

    // Main record.
    int GetIndex() const { return int(R().Bits(0, 0, 7)); }
    int GetRulerId() const { return R().Signed(0, 7, 12); }
    bool IsPlayer() const { return R().Bits(0, 19, 1) != 0; }
    int GetColorIndex() const { return R().Signed(0, 20, 7); }
    int GetKingdomIndex() const { return R().Signed(1, 0, 7); }
    // The kingdom an event gives the force when no other force bears it (word 199), -1 none.
    int GetPreferredKingdom() const { return R().Signed(199, 0, 7); }
    void SetPreferredKingdom(int kingdom) { R().SetId(199, 0, 7, kingdom, 36); }
    int GetFameBase() const { return R().SignedWord(2); }
    int GetTechnologyLevel(int kind) const { return unsigned(kind) <= 34u ? R().SignedWord(3 + kind) : 0; }
    int GetTechnologyCap(int kind) const { return unsigned(kind) <= 34u ? R().SignedWord(39 + kind) : 0; }
    int GetResearchLink() const { return R().Signed(38, 0, 12); }
    int GetDevelopmentLink() const { return R().Signed(74, 0, 12); }
    int GetHisakuSlot(int slot) const { return R().SignedWord(75 + slot); }
    // One slot as given, not sorted; -1 frees it.
    void SetHisakuSlot(int slot, int id)
    {
        if (slot >= 0 && slot < 3) {
            R().SetWord(75 + slot, uint32_t(ClampId(id, 19)));
        }
    }
    int GetActiveHisaku() const { return R().Signed(78, 0, 7); }
    int GetActiveHisakuMonths() const { return R().Signed(78, 7, 8); }
    bool IsActiveHisakuFlag() const { return R().Bits(78, 15, 1) != 0; }
    bool IsHisakuStrengthened() const { return R().Bits(78, 16, 1) != 0; }
    // -1 (none) for an index outside the forces.
    int GetImpression(int force) const { return force >= 0 && force < kForceCount ? R().SignedWord(79 + force) : -1; }
    int GetAllianceMonths(int force) const { return R().SignedWord(119 + force); }
    int GetCeasefireMonths(int force) const { return R().SignedWord(159 + force); }

    void SetIndex(int i) { R().SetBits(0, 0, 7, uint32_t(ClampRange(i, 0, kForceCount - 1))); }
    void SetRuler(int person) { R().SetId(0, 7, 12, person, 1499); }
    void SetPlayer(bool player) { R().SetBits(0, 19, 1, player ? 1 : 0); }
    void SetColorIndex(int c) { R().SetId(0, 20, 7, c, 63); }
    void SetKingdom(int kingdom) { R().SetId(1, 0, 7, kingdom, 36); }
    void SetFameBase(int fame) { R().SetWord(2, uint32_t(ClampRange(fame, 0, 9999))); }
    void SetTechnologyLevel(int kind, int level) { R().SetWord(3 + ClampRange(kind, 0, 34), uint32_t(level)); }
    void SetTechnologyCap(int kind, int cap) { R().SetWord(39 + ClampRange(kind, 0, 34), uint32_t(cap)); }
    void SetResearchLink(int record) { R().SetId(38, 0, 12, record, 1299); }
    void SetDevelopmentLink(int record) { R().SetId(74, 0, 12, record, 1299); }
    void SetActiveHisaku(int id, int months, bool strengthened);
    // Bit 15: the officers have carried the active strategy out once; bit 16: strengthened.
    void SetHisakuCarriedOut(bool done) { R().SetBits(78, 15, 1, done ? 1 : 0); }
    void SetHisakuStrengthened(bool on) { R().SetBits(78, 16, 1, on ? 1 : 0); }
    // An index outside the forces changes nothing: word 79 + 40 is already the first alliance.
    void SetImpression(int force, int v)
    {
        if (force >= 0 && force < kForceCount) {
            R().SetWord(79 + force, uint32_t(v < 0 ? -1 : ClampRange(v, 0, 100)));
        }
    }
    // 100 less, never below 0: an impression of none (-1) becomes 0. Other indices than 0-39 change nothing.
    void LowerImpression(int force)
    {
        if (force >= 0 && force < kForceCount) {
            SetImpression(force, std::max(GetImpression(force) - 100, 0));
        }
    }
    void SetAllianceMonths(int force, int months) { R().SetWord(119 + force, uint32_t(ClampRange(months, 0, 60))); }
    void SetCeasefireMonths(int force, int months) { R().SetWord(159 + force, uint32_t(ClampRange(months, 0, 60))); }

    // Second record.
    int GetRequestAddressee() const { return S().Signed(0, 0, 7); }
    int GetRequestTarget() const { return S().Signed(0, 7, 7); }
    int GetRequestMonths() const { return int(S().Bits(0, 14, 7)); }
    bool IsCoalitionMember() const { return S().Bits(0, 21, 1) != 0; }
    int GetRefusalMonths() const { return int(S().Bits(1, 0, 7)); }
    int GetFurtherMonths() const { return int(S().Bits(0, 22, 7)); }
    int GetEventLinkedId() const { return S().Signed(1, 10, 7); } // also the AI goal's target force
    int GetTargetMode() const { return S().Signed(1, 7, 3); }     // the AI goal: 0 unify, 1 a force, 2 cities
    int GetListedCity(int slot) const { return S().SignedWord(2 + slot); }
    void SetRequestAddressee(int force) { S().SetId(0, 0, 7, force, kForceCount - 1); }
    void SetRequestTarget(int city) { S().SetId(0, 7, 7, city, kCityCount - 1); }
    void SetRequestMonths(int months) { S().SetBits(0, 14, 7, uint32_t(ClampRange(months, 0, 127))); }
    void SetCoalitionMember(bool member) { S().SetBits(0, 21, 1, member ? 1 : 0); }
    void SetRefusalMonths(int n) { S().SetBits(1, 0, 7, uint32_t(ClampRange(n, 0, 60))); }
    void SetFurtherMonths(int n) { S().SetBits(0, 22, 7, uint32_t(ClampRange(n, 0, 60))); }
    void SetEventLinkedId(int id) { S().SetId(1, 10, 7, id, 39); }
    void SetListedCity(int slot, int city) { S().SetWord(2 + slot, uint32_t(ClampId(city, kCityCount - 1))); }

    void Init();

    // District list (derived), ruler's district first.
    CDistrict* const* GetDistricts(int* count) const;
    int GetDistrictCount() const { return m_districtCount; }
    void ClearDistricts();
    void AddDistrict(int index);
    void RemoveDistrict(int index);
    void MoveRulerDistrictFirst();
    void RebuildDistricts();
    int GetRulerDistrictIndex() const;

    // Sums over its districts.
    int GetGold() const;
    int GetFood() const;
    int GetGoldBalance() const;
    int GetRecruitIncome() const;
    int CountCities() const;
    int CountActiveOfficers() const;
    int CountCaptives() const;
    int CountFreePersons() const;
    int CountUndiscovered() const;
    int GetTotalTroops() const;
    int CollectCities(int* out) const;
    const char* GetRulerFullName() const;
    const char* GetRulerNameReading() const;
    int CollectPersonsOfForce(int* out, int force) const;
    bool HoldsCaptive(int person) const;

    int GetFame() const;
    // The fame as if facility slot `slot` held `design` (-1 empty) with its present state and officer.
    int GetFameWithSlotDesign(int slot, int design) const;
    // Notices are the caller's; this changes the base and returns the new fame.
    int AddFame(int n, bool notice);

    // Technology and secret strategies.
    bool IsResearchingTechnology(int technology) const;
    int GetResearchTarget() const;
    int GetResearchMonths(int index) const;
    bool IsDevelopingHisaku() const { return GetDevelopmentLink() != -1; }
    int GetDevelopingHisaku() const;
    bool AddHisaku(int id);
    bool RemoveHisaku(int id);
    void SortHisaku();
    bool HasHisaku(int id) const;
    int CountHisaku() const;
    int CountFlaggedHisaku() const;
    // 0 when the force may switch a strategy on now (with flag set, even while one is active);
    // 1 none of its strategies is a strategic one, 2 one is active, 3 a hostile strategy blocks it.
    int GetHisakuUseState(int flag) const;
    int GetBestHisakuValue() const;
    void DecrementHisakuMonths();
    bool HasActiveHisaku(int id) const { return GetActiveHisaku() == id; }
    bool HasStrengthenedHisaku(int id) const { return GetActiveHisaku() == id && IsHisakuStrengthened(); }
    void GetFacilityRates(int* gold, int* food, int* recruits) const;

    // Treaties.
    bool IsHostileTo(int force) const;
    bool IsHostileOrTreatyEnding(int force) const;
    int CollectOtherForces(int* out) const;
    bool ListsCityOfForce(int force) const;

    // Ranks.
    int GetGrantableRanks(bool* out, bool includeHeld) const;
    int CollectHeldRanks(bool* out) const;
    int CollectCaptiveRanks(bool* out) const;

    void UpdateIsolatedCities();
    void RefreshHopTables();
    // Closes the force's own open request; the fame change goes through AddFame.
    void CloseRequest(int result, bool notice);
    bool IsThreatened() const;
    // The month's step of the active secret strategy (the notices are the caller's).
    void UpdateActiveHisaku();
    bool HasHostileHisakuFacilityNearby(int onlyForce) const;

private:
    CRecordView S() const { return CRecordView(m_second); }

    uint8_t* m_second = nullptr;
    std::array<CDistrict*, 5> m_districts{};
    int m_districtCount = 0;
};

class CForceElement : public CTable<CForce, kForceCount, kForceMainBytes, 135, true> {
public:
    CForceElement() { BindForces(); }
    void Reset() override { BindForces(); }
    int ReadScenario(IScenarioChunkSource& file) override;
    bool WriteSave(ISaveBlockSink& out) override;
    bool ReadSave(ISaveBlockSource& in) override;

    CForce* GetForce(int index) { return At(index); }
    std::span<uint8_t> SecondBlock() { return {m_second.get(), size_t(kForceCount) * kForceSecondBytes}; }

protected:
    const char* TableName() const override { return "forces"; }

private:
    void BindForces();

    std::unique_ptr<uint8_t[]> m_second{new uint8_t[size_t(kForceCount) * kForceSecondBytes]()};
};

CForceElement* GetForceTable();
CForce* GetForce(int index);
