/*
 * Owns the single CGameData object that holds the state of a game, and gives the rest of the
 * program its tables, records and calendar through free functions. Scenario loads and save reads
 * follow one path: the present bytes are captured, new ones are written over them, CheckLinkIds
 * tests the result, and then either the links are rebuilt or the captured bytes are put back. Turn
 * order, petition offers, seed and coalition data are packed into 32-bit words of the game block,
 * so their functions are bit and word accesses at fixed positions. Counts of the three counted
 * tables decide how long a save is, so they must be right before a save is measured or read.
 */
#include "world/game_data.h"

#include <algorithm>
#include <string>

#include "host/bytes.h"
#include "platform/err_log_file.h"
#include "platform/ring_string_buffer.h"
#include "world/chunk_source.h"
#include "world/city_notices.h"
#include "world/game_files_port.h"
#include "world/item_holders.h"
#include "world/player_port.h"
#include "world/save_block.h"
#include "world/world_links.h"

namespace {

// The one world instance, reached from outside through the getters below. It is constructed during
// static initialisation, so a static object in another source file must not use the getters from
// its own constructor: the order between files is not defined.
CGameData s_world;

// Shown to the player when a scenario's header names another number or the scenario is not
// available.
constexpr char kInvalidScenarioText[] = "無効なシナリオデータのため\n読み込めません";

// Null means no clock: GetWorldClockMs then answers 0, and Reset stamps the world with 0.
WorldClock s_clock = nullptr;

// Whole seconds, rounded down: 2999 ms gives 2. The 32-bit millisecond value wraps after about
// 49.7 days, so the seconds start again from 0 there too.
uint32_t NowSeconds()
{
    return GetWorldClockMs() / 1000;
}

void Refuse(const std::string& line)
{
    LogLine((line + "\n").c_str());
}

// What a refused load puts back: every record block and the three counted tables' counts.
struct WorldSnapshot {
    std::vector<std::vector<uint8_t>> blocks;
    int hisakuCount = 0;
    int heikaCount = 0;
    int tacticsCount = 0;
};

// Makes deep copies, because the spans from GetAllRecordBlocks point into the live tables and
// would change with them. The counts are taken apart from the blocks since they are read and set
// through the tables' own calls.
WorldSnapshot CaptureWorld(CGameData& world)
{
    WorldSnapshot snapshot;
    for (const std::span<uint8_t>& block : world.GetAllRecordBlocks()) {
        snapshot.blocks.emplace_back(block.begin(), block.end());
    }
    snapshot.hisakuCount = world.CHisakuElement::GetCount();
    snapshot.heikaCount = world.CHeikaElement::GetCount();
    snapshot.tacticsCount = world.CTacticsElement::GetCount();
    return snapshot;
}

// Pairs saved and live blocks by position alone, so GetAllRecordBlocks must give the same order
// and sizes as when the snapshot was taken.
void RestoreWorld(CGameData& world, const WorldSnapshot& snapshot)
{
    const std::vector<std::span<uint8_t>> blocks = world.GetAllRecordBlocks();
    for (size_t i = 0; i < blocks.size(); ++i) {
        std::copy(snapshot.blocks[i].begin(), snapshot.blocks[i].end(), blocks[i].begin());
    }
    world.CHisakuElement::SetCount(snapshot.hisakuCount);
    world.CHeikaElement::SetCount(snapshot.heikaCount);
    world.CTacticsElement::SetCount(snapshot.tacticsCount);
    // Item records have just been overwritten, so anything worked out from them about holders has
    // to be found again.
    MarkItemHoldersStale();
}

// Declared ahead because LoadScenarioChunks comes first. A 0 result can leave the world partly
// overwritten; putting it back is the caller's job.
int ReadScenarioChunks(int number, IScenarioChunkSource& file);

} // namespace

CGameData::CGameData()
{
    // Stays null until Reset or a successful ReadSave points it at m_game. The accessors in this
    // class go to m_game directly and do not depend on it.
    m_gameBlock = nullptr;
    m_timeStamp = 0;
}

CGameData* GetGameData()
{
    return &s_world;
}

// Each table getter converts the world's address to one of its base classes. The compiler adjusts
// the pointer for that base, so two getters can give different addresses for the same object; go
// from one table to another through the getters, not with a reinterpreting cast.
CActionUnitElement* GetActionUnitTable()
{
    return &s_world;
}
CButaiElement* GetButaiTable()
{
    return &s_world;
}
CCityElement* GetCityTable()
{
    return &s_world;
}
CCityTypeElement* GetCityTypeTable()
{
    return &s_world;
}
CDistrictElement* GetDistrictTable()
{
    return &s_world;
}
CForceElement* GetForceTable()
{
    return &s_world;
}
CGunzeiElement* GetGunzeiTable()
{
    return &s_world;
}
CHeikaElement* GetHeikaTable()
{
    return &s_world;
}
CHisakuElement* GetHisakuTable()
{
    return &s_world;
}
CHouseElement* GetHouseTable()
{
    return &s_world;
}
CHouseDesignElement* GetHouseDesignTable()
{
    return &s_world;
}
CItemElement* GetItemTable()
{
    return &s_world;
}
CKingdomElement* GetKingdomTable()
{
    return &s_world;
}
CPersonElement* GetPersonTable()
{
    return &s_world;
}
CRankElement* GetRankTable()
{
    return &s_world;
}
CResultElement* GetResultTable()
{
    return &s_world;
}
CSingleCombatCardElement* GetSingleCombatCardTable()
{
    return &s_world;
}
CSkillElement* GetSkillTable()
{
    return &s_world;
}
CTacticsElement* GetTacticsTable()
{
    return &s_world;
}
CTechnologyElement* GetTechnologyTable()
{
    return &s_world;
}
CPetitionElement* GetPetitionTable()
{
    return &s_world;
}
CMakeNameElement* GetMakeNameTable()
{
    return &s_world;
}
CMakePersonElement* GetMakePersonTable()
{
    return &s_world;
}
CPersonBiographyElement* GetPersonBiographyTable()
{
    return &s_world;
}
CKaisouDataKindElement* GetKaisouDataKindTable()
{
    return &s_world;
}
CKaisouDataElement* GetKaisouDataTable()
{
    return &s_world;
}
CEventSaveDataElement* GetEventSaveDataTable()
{
    return &s_world;
}
CNetUserCardElement* GetNetUserCardTable()
{
    return &s_world;
}
CNetUserItemElement* GetNetUserItemTable()
{
    return &s_world;
}
CNetUserHisakuElement* GetNetUserHisakuTable()
{
    return &s_world;
}
CNetUserPartsElement* GetNetUserPartsTable()
{
    return &s_world;
}
CNetUserCardGetElement* GetNetUserCardGetTable()
{
    return &s_world;
}
CNetHistoryElement* GetNetHistoryTable()
{
    return &s_world;
}
CNetRankingElement* GetNetRankingTable()
{
    return &s_world;
}
CNetCardElement* GetNetCardTable()
{
    return &s_world;
}
CNetItemElement* GetNetItemTable()
{
    return &s_world;
}
CNetPartsElement* GetNetPartsTable()
{
    return &s_world;
}
CNetComposeElement* GetNetComposeTable()
{
    return &s_world;
}
// The online objects from here on are members of the world rather than base classes, so they are
// reached through its accessors.
CNetEvent* GetNetEvent()
{
    return &s_world.NetEvent();
}
CNetUser* GetNetUser()
{
    return &s_world.NetUser();
}
CNetUser2* GetNetUser2()
{
    return &s_world.NetUser2();
}
CNetDeck* GetNetDeck()
{
    return &s_world.NetDeck();
}
CNetConfig* GetNetConfig()
{
    return &s_world.NetConfig();
}

CPerson* GetPerson(int id)
{
    return s_world.GetPerson(id);
}
CCity* GetCity(int index)
{
    return s_world.GetCity(index);
}
namespace {
// Held outside the world object: these flags are in no save block and no snapshot, so neither
// loading nor a refused load changes them.
bool s_cityNoticed[kCityCount] = {};
} // namespace

bool IsCityNoticedThisTurn(int city)
{
    // The unsigned cast turns a negative index into a huge one, so a single comparison rejects
    // both ends. It must come first, as it guards the array access after it.
    return unsigned(city) < unsigned(kCityCount) && s_cityNoticed[city];
}

void SetCityNoticedThisTurn(int city, bool noticed)
{
    if (unsigned(city) < unsigned(kCityCount)) {
        s_cityNoticed[city] = noticed;
    }
}

void ClearCityTurnNotices()
{
    std::fill(std::begin(s_cityNoticed), std::end(s_cityNoticed), false);
}

// Searches in index order, so if two cities share a map id the lower index wins. Null when no city
// uses the map.
CCity* FindBattleMapCity(int mapId)
{
    for (int c = 0; c < kCityCount; ++c) {
        CCity* city = GetCity(c);
        // The record test comes before the map getters, so that a city without a record is passed
        // over instead of being asked for its maps.
        if (city != nullptr && city->GetRecord() != nullptr &&
            (city->GetDefenceMap() == mapId || city->GetApproachMap() == mapId)) {
            return city;
        }
    }
    return nullptr;
}
CDistrict* GetDistrict(int index)
{
    return s_world.GetDistrict(index);
}
CForce* GetForce(int index)
{
    return s_world.GetForce(index);
}
CActionUnit* GetActionUnit(int index)
{
    return s_world.GetActionUnit(index);
}
CGunzei* GetGunzei(int index)
{
    return s_world.GetGunzei(index);
}
CButai* GetButai(int index)
{
    return s_world.GetButai(index);
}
CHouse* GetHouse(int index)
{
    return s_world.GetHouse(index);
}
CHouseDesign* GetHouseDesign(int index)
{
    return s_world.GetHouseDesign(index);
}
CItem* GetItem(int index)
{
    return s_world.GetItem(index);
}
CRank* GetRank(int index)
{
    return s_world.GetRank(index);
}

// Resets table by table, then rebuilds the links, which are derived from the records and so must
// come after the tables. The header and game bytes are not zeroed by this body; ClearAllRecords
// does that.
void CGameData::Reset()
{
    m_gameBlock = m_game.data();
    // The class name in front is needed in each of these calls: a plain Reset() would call this
    // same method again without end.
    CActionUnitElement::Reset();
    CButaiElement::Reset();
    CCityElement::Reset();
    CCityTypeElement::Reset();
    CDistrictElement::Reset();
    CForceElement::Reset();
    CGunzeiElement::Reset();
    CHouseElement::Reset();
    CHouseDesignElement::Reset();
    CHisakuElement::Reset();
    CHeikaElement::Reset();
    CItemElement::Reset();
    CKingdomElement::Reset();
    CPersonElement::Reset();
    CRankElement::Reset();
    CResultElement::Reset();
    CSingleCombatCardElement::Reset();
    CSkillElement::Reset();
    CTacticsElement::Reset();
    CTechnologyElement::Reset();
    CNetUserCardElement::Reset();
    CNetUserItemElement::Reset();
    CNetUserHisakuElement::Reset();
    CNetUserPartsElement::Reset();
    CNetUserCardGetElement::Reset();
    CNetHistoryElement::Reset();
    CNetRankingElement::Reset();
    CNetCardElement::Reset();
    CNetItemElement::Reset();
    CNetPartsElement::Reset();
    CNetComposeElement::Reset();
    CKaisouDataKindElement::Reset();
    CKaisouDataElement::Reset();
    CEventSaveDataElement::Reset();
    CPersonBiographyElement::Reset();
    CPetitionElement::Reset();
    CMakeNameElement::Reset();
    CMakePersonElement::Reset();
    m_timeStamp = NowSeconds();
    RebuildWorldLinks();
    RunEventRestartHook();
    m_netUser.Clear();
    m_netUser2.Clear();
    m_netDeck.Clear();
    m_netConfig.Clear();
}

// This list decides what a snapshot covers and what ClearAllRecords zeroes. A block that a
// scenario or save can write but that is not listed here would keep its new bytes after a refused
// load. Blocks are given at full length, not cut to the counts as in GetSaveBlocks.
std::vector<std::span<uint8_t>> CGameData::GetAllRecordBlocks()
{
    return {
        CCityElement::Block(),
        CCityTypeElement::Block(),
        CDistrictElement::Block(),
        CForceElement::Block(),
        CForceElement::SecondBlock(),
        CGunzeiElement::Block(),
        CItemElement::Block(),
        CButaiElement::Block(),
        CKingdomElement::Block(),
        CPersonElement::Block(),
        CRankElement::Block(),
        CActionUnitElement::Block(),
        CHouseElement::Block(),
        CHouseDesignElement::Block(),
        CHisakuElement::Block(),
        CHeikaElement::Block(),
        CResultElement::Block(),
        CSingleCombatCardElement::Block(),
        CSkillElement::Block(),
        CTacticsElement::Block(),
        CTechnologyElement::Block(),
        CKaisouDataKindElement::Block(),
        CKaisouDataElement::Block(),
        CPetitionElement::Block(),
        CMakeNameElement::Block(),
        CMakePersonElement::Block(),
        CPersonBiographyElement::Block(),
        CEventSaveDataElement::Block(),
        m_header,
        m_game,
    };
}

bool CGameData::CheckLinkIds()
{
    // The derived links index the tables again with the id a record holds of itself, so each must
    // be a slot of its table. The ids a record holds of others need no pass here: every index
    // getter answers none for an id outside its table, and its callers test for that.
    auto wrong = [](const char* table, int slot, int id) {
        // Logs the table, the slot and the bad id, and answers false so that a caller can return
        // it directly. The check therefore stops at the first bad record.
        Refuse(std::string("world: ") + table + " record " + std::to_string(slot) + " holds its own id as " +
               std::to_string(id) + ", outside its table");
        return false;
    };
    for (int c = 0; c < kCityCount; ++c) {
        // The test is on range, not on equality with the slot: city slot 3 holding id 5 passes,
        // while an id equal to kCityCount is refused.
        if (const int id = CCityElement::Object(c).GetIndex(); id >= kCityCount) {
            return wrong("city", c, id);
        }
    }
    for (int f = 0; f < kForceCount; ++f) {
        if (const int id = CForceElement::Object(f).GetIndex(); id >= kForceCount) {
            return wrong("force", f, id);
        }
    }
    for (int d = 0; d < kDistrictCount; ++d) {
        if (const int id = CDistrictElement::Object(d).GetIndex(); id >= kDistrictCount) {
            return wrong("district", d, id);
        }
    }
    return true;
}

// Zero is not the empty mark in the game block: after this call the turn order and petition offer
// words read as id 0. ClearTurnOrder and ClearPetitionOffers write the -1 that the search
// functions take for a free slot.
void CGameData::ClearAllRecords()
{
    for (const std::span<uint8_t>& block : GetAllRecordBlocks()) {
        std::fill(block.begin(), block.end(), uint8_t(0));
    }
    // The counts are set apart from the bytes; left as they were, they would still announce
    // records that are now blank.
    CHisakuElement::SetCount(0);
    CHeikaElement::SetCount(0);
    CTacticsElement::SetCount(0);
    // These online tables are not in GetAllRecordBlocks, so they are emptied by loading nothing
    // into them.
    CNetUserCardElement::Load(nullptr, 0);
    CNetUserItemElement::Load(nullptr, 0);
    CNetUserHisakuElement::Load(nullptr, 0, 0);
    CNetUserPartsElement::Load(nullptr, 0);
    CNetUserCardGetElement::Load(nullptr, 0);
    CNetHistoryElement::Load(nullptr, 0);
    CNetCardElement::Load(nullptr, 0);
    CNetItemElement::Load(nullptr, 0);
    CNetPartsElement::Load(nullptr, 0);
    CNetComposeElement::Load(nullptr, 0);
    m_netEvent.Clear();
    MarkItemHoldersStale();
}

// The order here is the layout of the save: moving, adding or dropping an entry shifts the offset
// of every block after it and makes existing saves unreadable.
std::vector<std::span<uint8_t>> CGameData::GetSaveBlocks()
{
    // Keeps only the records in use. With a count of 3, the 116-byte records give the first 348
    // bytes of their block. The count must not exceed what the block holds, since first() requires
    // the length to fit.
    auto counted = [](std::span<uint8_t> block, int count, int bytes) { return block.first(size_t(count) * bytes); };
    return {
        m_header,
        m_game,
        CActionUnitElement::Block(),
        CButaiElement::Block(),
        CCityElement::Block(),
        CCityTypeElement::Block(),
        CDistrictElement::Block(),
        CForceElement::Block(),
        CForceElement::SecondBlock(),
        CGunzeiElement::Block(),
        CHouseElement::Block(),
        CHouseDesignElement::Block(),
        counted(CHisakuElement::Block(), CHisakuElement::GetCount(), 116),
        counted(CHeikaElement::Block(), CHeikaElement::GetCount(), 96),
        CItemElement::Block(),
        CKingdomElement::Block(),
        CPersonElement::Block(),
        CRankElement::Block(),
        CResultElement::Block(),
        CSingleCombatCardElement::Block(),
        CSkillElement::Block(),
        counted(CTacticsElement::Block(), CTacticsElement::GetCount(), 168),
        CTechnologyElement::Block(),
        CKaisouDataKindElement::Block(),
        CKaisouDataElement::Block(),
        CEventSaveDataElement::Block(),
        CPersonBiographyElement::Block(),
    };
}

size_t CGameData::GetSaveSize()
{
    size_t total = 0;
    for (const std::span<uint8_t>& block : GetSaveBlocks()) {
        total += block.size();
    }
    return total;
}

// Stops at the first block the sink refuses. Blocks before it have already been handed over, so on
// false the output is incomplete and should be dropped.
bool CGameData::WriteSave(ISaveBlockSink& out)
{
    for (const std::span<uint8_t>& block : GetSaveBlocks()) {
        if (!out.WriteBlock(block)) {
            return false;
        }
    }
    return true;
}

// The three counted blocks are sized by the counts now in memory, not by anything read here, so
// the caller must set the counts that belong to the save first.
bool CGameData::ReadSave(ISaveBlockSource& in)
{
    // Every block is read into a staging copy first, so a save that breaks off halfway leaves
    // the world as it was.
    const std::vector<std::span<uint8_t>> blocks = GetSaveBlocks();
    std::vector<std::vector<uint8_t>> staged;
    staged.reserve(blocks.size());
    for (const std::span<uint8_t>& block : blocks) {
        // The copy is made at the block's exact size before reading, so the source is asked for
        // just that many bytes. It is added before the read, which is why the logged block number
        // counts from 1.
        staged.emplace_back(block.size());
        if (!in.ReadBlock(staged.back())) {
            Refuse("save: world block " + std::to_string(staged.size()) + " could not be read, nothing loaded");
            return false;
        }
    }
    // The links are rebuilt only over ids that were checked: a bad one puts the world back.
    const WorldSnapshot before = CaptureWorld(*this);
    for (size_t i = 0; i < blocks.size(); ++i) {
        std::copy(staged[i].begin(), staged[i].end(), blocks[i].begin());
    }
    if (!CheckLinkIds()) {
        RestoreWorld(*this, before);
        Refuse("save: world blocks hold ids outside their tables, nothing loaded");
        return false;
    }
    m_gameBlock = m_game.data();
    RebuildWorldLinks();
    return true;
}

std::vector<uint8_t> CGameData::WriteSaveBuffer()
{
    std::vector<uint8_t> out;
    out.reserve(GetSaveSize());
    CMemorySaveSink sink(out);
    WriteSave(sink);
    return out;
}

// The expected size follows the counts in memory. If a save was written with 3 hisaku records and
// the count is now 2, the expected size is 116 bytes short and the buffer is refused.
bool CGameData::ReadSaveBuffer(std::span<const uint8_t> data)
{
    const size_t expected = GetSaveSize();
    if (data.size() != expected) {
        Refuse("save: world data of " + std::to_string(data.size()) + " bytes, expected " + std::to_string(expected) +
               ", refused");
        return false;
    }
    CMemorySaveSource source(data);
    return ReadSave(source);
}

// A negative counter restarts at 0 without being advanced, and 32767 stays where it is. One more
// would not fit the signed 16-bit field and would read back as negative.
int CGameData::OnMonthStart()
{
    int months = GetElapsedMonths();
    if (months < 0) {
        months = 0;
    } else if (months < 32767) {
        ++months;
    }
    SetElapsedMonths(months);
    return months;
}

bool CGameData::IsAllOfficersScenario() const
{
    return GetBits(ReadLE32(m_header.data()), 27, 1) != 0;
}

int CGameData::GetStartYear() const
{
    // Header word 0 packs several fields: the year in bits 12-21 (0 to 1023), the month index in
    // bits 22-26 and the all-officers flag in bit 27.
    return int(GetBits(ReadLE32(m_header.data()), 12, 10));
}

int CGameData::GetStartMonthIndex() const
{
    return int(GetBits(ReadLE32(m_header.data()), 22, 5));
}

int CGameData::GetElapsedMonths() const
{
    // Goes through a signed 16-bit type, so stored bytes FF FF read as -1 and not 65535.
    return int16_t(uint16_t(host::ReadLE16(m_game.data())));
}

void CGameData::SetElapsedMonths(int months)
{
    const int v = ClampRange(months, 0, 32767);
    // Writes just the low two bytes of game word 0. The upper half holds other fields, among them
    // the lifespan setting in bits 19-21, and must be left alone.
    host::WriteLE16(m_game.data(), uint32_t(v));
}

// Zero-based month. Adding 12 before the second remainder keeps a negative total in range: -1
// gives 11, where a plain remainder would give -1.
int CGameData::GetMonthIndex() const
{
    const int total = GetElapsedMonths() + GetStartMonthIndex();
    return ((total % 12) + 12) % 12;
}

int CGameData::GetYear() const
{
    const int total = GetElapsedMonths() + GetStartMonthIndex();
    // Division in C++ rounds toward zero, so a negative total is lowered by 11 first to round down
    // and stay in step with GetMonthIndex. With start index 3 and 14 elapsed months the total is
    // 17: index 5, one year after the start. A total of -1 gives index 11 of the year before the
    // start.
    return (total >= 0 ? total / 12 : (total - 11) / 12) + GetStartYear();
}

int GetSeasonOfMonth(int month)
{
    // Takes a zero-based month: 0-2 give 0, 3-5 give 1, and so on, with values outside 0-11
    // wrapped first. Index 0 is therefore spring, which begins with the first month.
    return (((month % 12) + 12) % 12) / 3;
}

const char* CGameData::GetSeasonName() const
{
    static const char* const kSeasons[4] = {"春", "夏", "秋", "冬"};
    return kSeasons[GetSeasonOfMonth(GetMonthIndex())];
}

const char* CGameData::FormatYear() const
{
    return FormatScratchString(GetScratchRing(), "%d年", GetYear());
}

const char* CGameData::FormatMonth() const
{
    // The index is zero-based, the displayed month starts at 1.
    return FormatScratchString(GetScratchRing(), "%d月", GetMonthIndex() + 1);
}

int CGameData::GetGameSeed() const
{
    return GetSignedBits(ReadLE32(m_game.data() + 4 * 25), 8, 16);
}

void CGameData::SetGameSeed(int seed)
{
    // The field is 16 bits and is read back as signed. Clamping to 32767 keeps its top bit clear,
    // so a seed set here is never read back as negative.
    Game().SetBits(25, 8, 16, uint32_t(ClampRange(seed, 0, 32767)));
}

int CGameData::GetLifespanSetting() const
{
    return int(GetBits(ReadLE32(m_game.data()), 19, 3));
}

int CGameData::GetEmperorId() const
{
    // Word 66 is shared: this id in bits 0-11, coalition target in 12-18, coalition months in
    // 19-26 and troop stage in 28-31. The first three are signed, so a field with all bits set
    // reads as -1; the troop stage is unsigned, 0 to 15.
    return GetSignedBits(ReadLE32(m_game.data() + 4 * 66), 0, 12);
}

int CGameData::GetCoalitionTarget() const
{
    return GetSignedBits(ReadLE32(m_game.data() + 4 * 66), 12, 7);
}

int CGameData::GetCoalitionMonths() const
{
    return GetSignedBits(ReadLE32(m_game.data() + 4 * 66), 19, 8);
}

int CGameData::GetTroopStage() const
{
    return int(GetBits(ReadLE32(m_game.data() + 4 * 66), 28, 4));
}

int CGameData::GetIncomeOption(int kind) const
{
    if (unsigned(kind) > 2u) {
        return 0;
    }
    // Four bits per kind in word 67: kind 2 reads bits 8-11. Kinds outside 0-2 have already been
    // answered with 0.
    return int(GetBits(ReadLE32(m_game.data() + 4 * 67), 4 * kind, 4));
}

int CGameData::GetTurnOrderEntry(int position) const
{
    // A position outside the order gives -1, the same answer as an empty position, so callers need
    // one test for both.
    if (unsigned(position) >= unsigned(kTurnOrderLength)) {
        return -1;
    }
    return int32_t(ReadLE32(m_game.data() + 4 * (26 + position)));
}

int GetGameSeedForRandom()
{
    return s_world.GetGameSeed();
}

int GetMonthCounterForRandom()
{
    return s_world.GetElapsedMonths();
}

int AddForceToTurnOrder(int force)
{
    CRecordView game = s_world.Game();
    // The whole order is searched before a free position is taken, so adding a force twice gives
    // its present position and makes no second entry.
    for (int i = 0; i < kTurnOrderLength; ++i) {
        if (game.SignedWord(26 + i) == force) {
            return i;
        }
    }
    for (int i = 0; i < kTurnOrderLength; ++i) {
        if (game.SignedWord(26 + i) == -1) {
            game.SetWord(26 + i, uint32_t(ClampId(force, kForceCount - 1)));
            return i;
        }
    }
    // One past the last position means the order is full and nothing was written.
    return kTurnOrderLength;
}

void RemoveForceFromTurnOrder(int force)
{
    CRecordView game = s_world.Game();
    for (int i = 0; i < kTurnOrderLength; ++i) {
        if (game.SignedWord(26 + i) != force) {
            continue;
        }
        // Closes the gap so that the others keep their order: 4, 7, 2, -1 without 7 becomes 4, 2,
        // -1, -1. The loop stops one short of the end because it reads the next word; the last
        // position is then emptied separately.
        for (int j = i; j + 1 < kTurnOrderLength; ++j) {
            game.SetWord(26 + j, game.Word(26 + j + 1));
        }
        game.SetWord(26 + kTurnOrderLength - 1, 0xFFFFFFFFu);
        return;
    }
}

// Takes the first free slot and does not look for duplicates, so the same id can fill two slots.
// The done flag of the slot is left as it is. False when all slots are taken.
bool AddOfferedPetition(int id)
{
    CRecordView game = s_world.Game();
    for (int i = 0; i < kOfferedPetitionSlots; ++i) {
        if (game.SignedWord(118 + i) == -1) {
            game.SetWord(118 + i, uint32_t(id));
            return true;
        }
    }
    return false;
}

// Expects a real petition id: -1 is the empty mark and would match any free slot.
bool IsPetitionOffered(int id)
{
    CRecordView game = s_world.Game();
    for (int i = 0; i < kOfferedPetitionSlots; ++i) {
        if (game.SignedWord(118 + i) == id) {
            return true;
        }
    }
    return false;
}

// Returns the slot it marked. If every offer of the id is already done, it gives the first such
// slot, and kOfferedPetitionSlots if the id is not offered. With the id in slots 1 and 4, three
// calls from undone flags return 1, 4 and 1.
int MarkPetitionDone(int id)
{
    // A petition offered twice (by its kind and by its skill) has a flag per slot: the first
    // undone slot is marked, so that the second offer can be carried out too.
    CRecordView game = s_world.Game();
    int first = kOfferedPetitionSlots;
    for (int i = 0; i < kOfferedPetitionSlots; ++i) {
        if (game.SignedWord(118 + i) != id) {
            continue;
        }
        if (game.Word(124 + i) == 0) {
            game.SetWord(124 + i, 1);
            return i;
        }
        first = std::min(first, i);
    }
    return first;
}

int CountOfferedPetitions(int done)
{
    CRecordView game = s_world.Game();
    const uint32_t want = done != 0 ? 1u : 0u;
    int n = 0;
    for (int i = 0; i < kOfferedPetitionSlots; ++i) {
        // Empty slots are left out whatever their flag says, and any nonzero flag counts as done,
        // just as any nonzero argument asks for the done ones.
        if (game.SignedWord(118 + i) != -1 && (game.Word(124 + i) != 0 ? 1u : 0u) == want) {
            ++n;
        }
    }
    return n;
}

int CountDonePetitions()
{
    return CountOfferedPetitions(1);
}

void ClearOfferedPetitions()
{
    // Empties the ids in words 118-123 only. The flags in words 124-129 keep their values until
    // ClearPetitionDoneFlags, so a fresh set of offers needs both calls.
    s_world.ClearPetitionOffers();
}

void ClearPetitionDoneFlags()
{
    for (int i = 0; i < kOfferedPetitionSlots; ++i) {
        s_world.Game().SetWord(124 + i, 0);
    }
}

bool CGameData::WriteNewOfficerData(ISaveBlockSink& out)
{
    // ReadNewOfficerData takes the three parts in this same order, so the two must be changed
    // together. In both, the first failure skips the parts after it.
    return CPersonElement::WriteNewOfficers(out) && CMakePersonElement::Write(out) &&
           out.WriteBlock(CPersonBiographyElement::Block());
}

bool CGameData::ReadNewOfficerData(ISaveBlockSource& in)
{
    return CPersonElement::ReadNewOfficers(in) && CMakePersonElement::Read(in) &&
           in.ReadBlock(CPersonBiographyElement::Block());
}

int LoadScenarioFile(int number)
{
    std::unique_ptr<IScenarioChunkSource> file = GetGameFilesPort().OpenScenario(number);
    if (file == nullptr) {
        return 0;
    }
    return LoadScenarioChunks(number, *file);
}

int LoadScenarioChunks(int number, IScenarioChunkSource& file)
{
    // Chunks are read over the world as it stands (a scenario builds on the base one); a refused
    // file puts every block back, so the links are only ever rebuilt over checked ids.
    CGameData& world = s_world;
    const WorldSnapshot before = CaptureWorld(world);
    const int result = ReadScenarioChunks(number, file);
    // The result is tested first, but either failure leads to the restore: even a 0 from the
    // header check comes after the header bytes were overwritten.
    if (result == 0 || !world.CheckLinkIds()) {
        RestoreWorld(world, before);
        Refuse("scenario: file " + std::to_string(number) + " refused, world unchanged");
        return 0;
    }
    RebuildWorldLinks();
    return 1;
}

namespace {

int ReadScenarioChunks(int number, IScenarioChunkSource& file)
{
    CGameData& world = s_world;
    // The header goes first because the scenario number in it decides whether the rest of the file
    // is read at all.
    if (ReadChunkIntoBlock(file, 149, world.HeaderBlock(), "scenario header") == 0) {
        return 0;
    }
    // Scenario 0 is accepted without asking the port whether it is available.
    const bool available = number == 0 || GetGameFilesPort().IsScenarioAvailable(number);
    if (world.GetScenarioNumber() != number || !available) {
        Refuse("scenario: file " + std::to_string(number) + " names scenario " +
               std::to_string(world.GetScenarioNumber()) + " or is not available, refused");
        GetPlayerPort().ShowWorldMessage(kInvalidScenarioText);
        return 0;
    }
    const int positions = file.GetChunkCount();
    // Follows the order of chunks in the file, and a table whose chunk is absent keeps the records
    // it had. That is how a scenario can change just part of the base world.
    for (int i = 0; i < positions; ++i) {
        switch (file.GetChunkId(i)) {
        case CActionUnitElement::kChunkId:
            world.CActionUnitElement::ReadScenario(file);
            break;
        case CButaiElement::kChunkId:
            world.CButaiElement::ReadScenario(file);
            break;
        case CCityElement::kChunkId:
            world.CCityElement::ReadScenario(file);
            break;
        case CCityTypeElement::kChunkId:
            world.CCityTypeElement::ReadScenario(file);
            break;
        case CDistrictElement::kChunkId:
            world.CDistrictElement::ReadScenario(file);
            break;
        case CEventSaveDataElement::kChunkId:
            world.CEventSaveDataElement::ReadScenario(file);
            break;
        case CForceElement::kChunkId:
            world.CForceElement::ReadScenario(file);
            break;
        case 137:
            if (ReadChunkIntoBlock(file, 137, world.GameBlock(), "game block") == 0) {
                return 0;
            }
            break;
        case CGunzeiElement::kChunkId:
            world.CGunzeiElement::ReadScenario(file);
            break;
        case CHeikaElement::kChunkId:
            world.CHeikaElement::ReadScenario(file);
            break;
        case CHisakuElement::kChunkId:
            world.CHisakuElement::ReadScenario(file);
            break;
        case CHouseElement::kChunkId:
            world.CHouseElement::ReadScenario(file);
            break;
        case CHouseDesignElement::kChunkId:
            world.CHouseDesignElement::ReadScenario(file);
            break;
        case CItemElement::kChunkId:
            world.CItemElement::ReadScenario(file);
            break;
        case CKingdomElement::kChunkId:
            world.CKingdomElement::ReadScenario(file);
            break;
        case CPersonElement::kChunkId:
            world.CPersonElement::ReadScenario(file);
            break;
        case CRankElement::kChunkId:
            world.CRankElement::ReadScenario(file);
            break;
        case CResultElement::kChunkId:
            world.CResultElement::ReadScenario(file);
            break;
        case CSingleCombatCardElement::kChunkId:
            world.CSingleCombatCardElement::ReadScenario(file);
            break;
        case CSkillElement::kChunkId:
            world.CSkillElement::ReadScenario(file);
            break;
        case CTacticsElement::kChunkId:
            world.CTacticsElement::ReadScenario(file);
            break;
        case CTechnologyElement::kChunkId:
            world.CTechnologyElement::ReadScenario(file);
            break;
        case CMakeNameElement::kChunkId:
            world.CMakeNameElement::ReadScenario(file);
            break;
        case CKaisouDataElement::kChunkId:
            world.CKaisouDataElement::ReadScenario(file);
            break;
        case CKaisouDataKindElement::kChunkId:
            world.CKaisouDataKindElement::ReadScenario(file);
            break;
        case CPetitionElement::kChunkId:
            world.CPetitionElement::ReadScenario(file);
            break;
        // A chunk id with no case is passed over and does not refuse the file.
        default:
            break;
        }
    }
    return 1;
}

} // namespace

// The function must return milliseconds and stay callable as long as it is set; passing null goes
// back to having no clock.
void SetWorldClock(WorldClock clockMs)
{
    s_clock = clockMs;
}

uint32_t GetWorldClockMs()
{
    return s_clock == nullptr ? 0 : s_clock();
}
