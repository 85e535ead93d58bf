#pragma once

#include <array>
#include <cstdint>

// One unit entry of a battle (168 bytes, stored in replays): a view onto bytes owned elsewhere,
// usually a BattleSetup.
class BattleUnitEntry {
public:
    static constexpr int kBytes = 168;
    static constexpr int kSkillCount = 20;
    static constexpr int kFamilyNameBytes = 5;
    static constexpr int kGivenNameBytes = 5;
    static constexpr int kReadingBytes = 26;

    BattleUnitEntry() = default;
    explicit BattleUnitEntry(uint8_t* bytes) : m_bytes(bytes) {}
    bool IsBound() const { return m_bytes != nullptr; }
    uint8_t* Bytes() const { return m_bytes; }

    bool IsInUse() const { return Int(0) == 1; }
    int GetLeaderId() const { return Int(4); }
    const char* GetFamilyName() const { return reinterpret_cast<const char*>(m_bytes + 8); }
    const char* GetGivenName() const { return reinterpret_cast<const char*>(m_bytes + 13); }
    const char* GetNameReading() const { return reinterpret_cast<const char*>(m_bytes + 18); }
    int GetFaceId() const { return Int(44); }
    int GetTacticIndex() const { return Int(48); }
    int GetOwnTroopType() const { return Int(52); }
    int GetUnitType() const { return Int(56); }
    int GetTroops() const { return Int(60); }
    int GetWounded() const { return Int(64); }
    int GetMorale() const { return Int(68); }
    int GetLeadership() const { return Int(72); }
    int GetWar() const { return Int(76); }
    int GetIntelligence() const { return Int(80); }
    int GetBravery() const { return Int(84); }
    int HasSkill(int k) const { return unsigned(k) < unsigned(kSkillCount) ? Int(88 + 4 * k) : 0; }

    void SetInUse(bool on) { SetInt(0, on ? 1 : 0); }
    void SetLeaderId(int id) { SetInt(4, id); }
    // Each name is cut at a character boundary and always keeps its terminator.
    void SetFamilyName(const char* text) { SetText(8, kFamilyNameBytes, text); }
    void SetGivenName(const char* text) { SetText(13, kGivenNameBytes, text); }
    void SetNameReading(const char* text) { SetText(18, kReadingBytes, text); }
    void SetFaceId(int v) { SetInt(44, v); }
    void SetTacticIndex(int v) { SetInt(48, v); }
    void SetOwnTroopType(int v) { SetInt(52, v); }
    void SetUnitType(int v) { SetInt(56, v); }
    void SetTroops(int v) { SetInt(60, v); }
    void SetWounded(int v) { SetInt(64, v); }
    void SetMorale(int v) { SetInt(68, v); }
    void SetLeadership(int v) { SetInt(72, v); }
    void SetWar(int v) { SetInt(76, v); }
    void SetIntelligence(int v) { SetInt(80, v); }
    void SetBravery(int v) { SetInt(84, v); }
    void SetSkill(int k, int on)
    {
        if (unsigned(k) < unsigned(kSkillCount)) {
            SetInt(88 + 4 * k, on);
        }
    }

    // Free: person -1, names and values cleared.
    void Reset();

private:
    int Int(int offset) const;
    void SetInt(int offset, int v);
    void SetText(int offset, int size, const char* text);

    uint8_t* m_bytes = nullptr;
};

constexpr int kBattleArmySlots = 20;
constexpr int kBattleEntriesPerArmy = 6;
constexpr int kBattleEntryCount = 120;
constexpr int kBattleArmyNameBytes = 20;
constexpr int kBattleTechnologyKinds = 22;
constexpr uint32_t kBattleSetupStamp = 0x20120121u;

// Battle modes of the setup.
enum BattleMode : int {
    kBattleModeArmy = 0,
    kBattleModeOnline1 = 1,
    kBattleModeOnline2 = 2,
    kBattleModeOnlineVsCpu = 3, // a broken online match that went on against the computer
    kBattleModeSample = 4,
    kBattleModeCpuMatch = 5,
};

// The description of one battle (20,792 bytes), also the first block of a replay: every field
// is read and written at its own offset, little-endian.
class BattleSetup {
public:
    static constexpr int kBytes = 20792;

    uint8_t* Bytes() { return m_bytes.data(); }
    const uint8_t* Bytes() const { return m_bytes.data(); }
    void Clear() { m_bytes.fill(0); }

    uint32_t GetStamp() const { return uint32_t(Int(0)); }
    int GetSecretPlan(int side) const { return Int(4 + 4 * (side & 1)); }
    int GetCommander(int side) const { return Int(12 + 4 * (side & 1)); }
    int GetTechnologyLevel(int side, int kind) const;
    int GetReserveTroops(int side) const { return Int(196 + 4 * (side & 1)); }
    int GetMapId() const { return Int(204); }
    int GetMode() const { return Int(208); }
    int GetSeed() const { return int(U16(212)); }
    int GetGameWordLow() const { return int(U16(214)); }
    BattleUnitEntry Entry(int n);
    const char* GetArmyName(int army) const;
    int GetGateDurability(int gate) const { return unsigned(gate) < 3u ? Int(20776 + 4 * gate) : 0; }
    int GetOtherDurability() const { return Int(20788); }

    void SetStamp(uint32_t v) { SetInt(0, int(v)); }
    void SetSecretPlan(int side, int plan) { SetInt(4 + 4 * (side & 1), plan); }
    void SetCommander(int side, int person) { SetInt(12 + 4 * (side & 1), person); }
    void SetTechnologyLevel(int side, int kind, int level);
    void SetReserveTroops(int side, int n) { SetInt(196 + 4 * (side & 1), n); }
    void SetMapId(int id) { SetInt(204, id); }
    void SetMode(int mode) { SetInt(208, mode); }
    void SetSeed(int seed) { SetU16(212, uint16_t(seed)); }
    void SetGameWordLow(int v) { SetU16(214, uint16_t(v)); }
    // Cut at a character boundary; the field always keeps its terminator.
    void SetArmyName(int army, const char* text);
    void SetGateDurability(int gate, int v)
    {
        if (unsigned(gate) < 3u) {
            SetInt(20776 + 4 * gate, v);
        }
    }
    void SetOtherDurability(int v) { SetInt(20788, v); }

    // The army slot of entry n (0-19), the side of an entry.
    static int ArmyOfEntry(int n) { return n / kBattleEntriesPerArmy; }

private:
    int Int(int offset) const;
    void SetInt(int offset, int v);
    uint16_t U16(int offset) const;
    void SetU16(int offset, uint16_t v);

    std::array<uint8_t, kBytes> m_bytes{};
};

// Every entry free, the ids at 4-19 none, technologies, reserves and army names cleared.
void ResetBattleSetup(BattleSetup* setup);

// Entry fillers: 1, or 0 when the unit or person does not exist (the entry is then left reset).
int FillBattleUnitEntryFromButai(BattleUnitEntry entry, int unitId);
int FillBattleUnitEntryFromPerson(int personId, BattleUnitEntry entry, int unitType, int troops);
// An online card: abilities are the card's base values + its level - 1, the level from the
// experience; type, tactic, troops and skills from the card. 0 for a card id of 1000 or more.
int FillBattleUnitEntryFromCard(uint32_t experience, BattleUnitEntry entry, int cardId);

// Modes whose entries are filled from online cards.
bool IsCardBattleMode(int mode);
// The person the entry's leader is: in a card battle the entry holds the card's number and the
// person is the card's officer; otherwise (or when no card has the number) the leader id itself.
int GetEntryPersonId(BattleUnitEntry entry, int mode);

// Family name then given name (each only when not empty), in a scratch string.
const char* GetUnitLeaderFullName(BattleUnitEntry entry);
