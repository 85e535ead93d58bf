#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "world/action_unit.h"
#include "world/city.h"
#include "world/district.h"
#include "world/force.h"
#include "world/gunzei.h"
#include "world/house.h"
#include "world/online_tables.h"
#include "world/person.h"
#include "world/person_tables.h"
#include "world/reference_tables.h"

class IScenarioChunkSource;
class ISaveBlockSink;
class ISaveBlockSource;

constexpr int kScenarioHeaderBytes = 668;
constexpr int kGameBlockBytes = 536;
constexpr int kTurnOrderLength = kForceCount; // one position per force
constexpr int kOfferedPetitionSlots = 6;

// The whole state of a game: one static object deriving from every table.
class CGameData : public CCityElement,
                  public CCityTypeElement,
                  public CDistrictElement,
                  public CForceElement,
                  public CGunzeiElement,
                  public CItemElement,
                  public CButaiElement,
                  public CKingdomElement,
                  public CPersonElement,
                  public CRankElement,
                  public CActionUnitElement,
                  public CHouseElement,
                  public CHouseDesignElement,
                  public CHisakuElement,
                  public CHeikaElement,
                  public CResultElement,
                  public CSingleCombatCardElement,
                  public CSkillElement,
                  public CTacticsElement,
                  public CTechnologyElement,
                  public CNetUserCardElement,
                  public CNetUserItemElement,
                  public CNetUserHisakuElement,
                  public CNetUserPartsElement,
                  public CNetUserCardGetElement,
                  public CNetHistoryElement,
                  public CNetRankingElement,
                  public CNetCardElement,
                  public CNetItemElement,
                  public CNetPartsElement,
                  public CNetComposeElement,
                  public CKaisouDataKindElement,
                  public CKaisouDataElement,
                  public CPetitionElement,
                  public CMakeNameElement,
                  public CMakePersonElement,
                  public CPersonBiographyElement,
                  public CEventSaveDataElement {
public:
    CGameData();

    // Called through any table, these act on the whole world.
    void Reset() override;
    bool WriteSave(ISaveBlockSink& out) override;
    bool ReadSave(ISaveBlockSource& in) override;
    int OnMonthStart() override;

    // The save as one byte buffer, blocks in save order at their own offsets.
    std::vector<uint8_t> WriteSaveBuffer();
    // Refuses (false, world untouched) a buffer that is not exactly the save's size.
    bool ReadSaveBuffer(std::span<const uint8_t> data);
    // Bytes of all save blocks with the counts now in memory.
    size_t GetSaveSize();
    // Every saved block in save order, as live spans (the save-slot file scrambles each).
    std::vector<std::span<uint8_t>> GetSaveBlocks();

    // Clears every record, count and block to zeros (a fresh world for tests and start-up).
    void ClearAllRecords();
    // Every record block a scenario or a save can write, with the header and game blocks.
    std::vector<std::span<uint8_t>> GetAllRecordBlocks();
    // The ids the derived links index with: every city, force and district record names its own
    // slot. Logs the first one that does not and answers false.
    bool CheckLinkIds();

    // Scenario header block.
    std::span<uint8_t> HeaderBlock() { return m_header; }
    int GetScenarioNumber() const { return int8_t(m_header[0]); }
    const char* GetScenarioTitle() const { return reinterpret_cast<const char*>(m_header.data() + 4); }
    int GetStartYear() const;
    int GetStartMonthIndex() const;
    void SetScenarioNumber(int n) { Header().SetBits(0, 0, 8, uint32_t(ClampRange(n, 0, 127))); }
    void SetStartYear(int year) { Header().SetBits(0, 12, 10, uint32_t(ClampRange(year, 0, 1023))); }
    void SetStartMonthIndex(int month) { Header().SetBits(0, 22, 5, uint32_t(ClampRange(month, 0, 11))); }
    // Our scenarios' all-officers flag (header word 0 bit 27): the new officers' age and death-year
    // limits do not apply.
    bool IsAllOfficersScenario() const;
    void SetAllOfficersScenario(bool on) { Header().SetBits(0, 27, 1, on ? 1 : 0); }
    void SetScenarioTitle(const char* text) { Header().SetText(4, 64, text); }

    // Game block.
    std::span<uint8_t> GameBlock() { return m_game; }
    CRecordView Game() { return CRecordView(m_game.data()); }
    int GetElapsedMonths() const;
    void SetElapsedMonths(int months);
    int GetMonthIndex() const;
    int GetYear() const;
    const char* GetSeasonName() const;
    const char* FormatYear() const;
    const char* FormatMonth() const;
    int GetGameSeed() const;
    void SetGameSeed(int seed);
    int GetLifespanSetting() const;
    int GetEmperorId() const;
    int GetCoalitionTarget() const;
    void SetEmperorId(int person) { Game().SetId(66, 0, 12, person, 1499); }
    void SetCoalitionTarget(int force) { Game().SetId(66, 12, 7, force, kForceCount - 1); }
    int GetCoalitionMonths() const;
    int GetTroopStage() const;
    int GetIncomeOption(int kind) const;
    int GetTurnOrderEntry(int position) const;
    void ClearTurnOrder()
    {
        for (int i = 0; i < kTurnOrderLength; ++i) {
            Game().SetWord(26 + i, 0xFFFFFFFFu);
        }
    }
    void SetTurnOrderEntry(int position, int force)
    {
        Game().SetWord(26 + ClampRange(position, 0, kTurnOrderLength - 1), uint32_t(ClampId(force, kForceCount - 1)));
    }
    void ClearPetitionOffers()
    {
        for (int i = 0; i < kOfferedPetitionSlots; ++i) {
            Game().SetWord(118 + i, 0xFFFFFFFFu);
        }
    }

    uint32_t GetTimeStamp() const { return m_timeStamp; }
    void SetTimeStamp(uint32_t seconds) { m_timeStamp = seconds; }

    CNetEvent& NetEvent() { return m_netEvent; }
    CNetUser& NetUser() { return m_netUser; }
    CNetUser2& NetUser2() { return m_netUser2; }
    CNetDeck& NetDeck() { return m_netDeck; }
    CNetConfig& NetConfig() { return m_netConfig; }

    // The new-officer file body.
    bool WriteNewOfficerData(ISaveBlockSink& out);
    bool ReadNewOfficerData(ISaveBlockSource& in);

private:
    CRecordView Header() { return CRecordView(m_header.data()); }

    std::array<uint8_t, kScenarioHeaderBytes> m_header{};
    std::array<uint8_t, kGameBlockBytes> m_game{};
    uint8_t* m_gameBlock = nullptr;
    CNetEvent m_netEvent;
    CNetUser m_netUser;
    CNetUser2 m_netUser2;
    CNetDeck m_netDeck;
    CNetConfig m_netConfig;
    uint32_t m_timeStamp = 0;
};

CGameData* GetGameData();

CActionUnitElement* GetActionUnitTable();
CGunzeiElement* GetGunzeiTable();

int GetSeasonOfMonth(int month);

// Ends the coalition: ceasefires within its remaining months end, longer ones are shortened.
void ApplyCeasefireReduction(bool quiet);
// Some city of force a borders a city of force b.
bool DoForcesBorder(int a, int b);

// Turn order of the forces (game block words 26-65).
int AddForceToTurnOrder(int force);
void RemoveForceFromTurnOrder(int force);

// Petitions offered this quarter (game block words 118-129).
bool AddOfferedPetition(int id);
bool IsPetitionOffered(int id);
int MarkPetitionDone(int id);
int CountOfferedPetitions(int done);
int CountDonePetitions();
void ClearOfferedPetitions();
void ClearPetitionDoneFlags();

// Scenario loading goes through the game files port; a refused scenario is told through the
// player port.
int LoadScenarioFile(int number);
int LoadScenarioChunks(int number, IScenarioChunkSource& file);

inline void SetGameRandomSeed(int seed)
{
    GetGameData()->SetGameSeed(seed);
}

// The game seed and month counter, for the seeded draw.
int GetGameSeedForRandom();
int GetMonthCounterForRandom();

// The millisecond clock of the reset's time stamp and the editor's seeds; 0 without it. The
// program leaves it unset (the host clock would change the stamp).
using WorldClock = uint32_t (*)();
void SetWorldClock(WorldClock clockMs);
uint32_t GetWorldClockMs();
