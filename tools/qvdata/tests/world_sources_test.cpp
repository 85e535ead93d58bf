#include "tools/qvdata/world_sources.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "battle/sim/map/map_indices.h"
#include "battle/sim/map/obj_manager.h"
#include "tools/qvdata/battle_maps.h"
#include "tools/qvdata/scenario_chunks.h"
#include "tools/qvdata/tests/temp_folder.h"
#include "world/adjust_param.h"
#include "world/chunk_source.h"
#include "world/city.h"
#include "world/district.h"
#include "world/force.h"
#include "world/game_data.h"
#include "world/person.h"
#include "world/person_tables.h"
#include "world/reference_tables.h"
#include "world/tests/scripted_player_port.h"

namespace {

using namespace qvtool;
namespace fs = std::filesystem;

std::string SourceDir()
{
    const char* root = std::getenv("QORVU_SOURCE_DIR");
    return std::string(root != nullptr ? root : QV_SOURCE_DIR) + "/data";
}

// Hands the builder's chunks to the world's own scenario reader.
class CMemoryChunkSource : public IScenarioChunkSource {
public:
    explicit CMemoryChunkSource(std::map<uint32_t, std::vector<uint8_t>> chunks) : m_chunks(std::move(chunks))
    {
        m_ids.push_back(kChunkScenarioHeader);
        for (const auto& [id, bytes] : m_chunks) {
            if (id != kChunkScenarioHeader) {
                m_ids.push_back(id);
            }
        }
    }
    int GetChunkCount() const override { return int(m_ids.size()); }
    int GetChunkId(int position) const override
    {
        return position >= 0 && position < int(m_ids.size()) ? int(m_ids[size_t(position)]) : -1;
    }
    uint32_t GetChunkSize(int id) const override
    {
        auto it = m_chunks.find(uint32_t(id));
        return it == m_chunks.end() ? 0 : uint32_t(it->second.size());
    }
    bool ReadChunk(int id, std::span<uint8_t> out) override
    {
        auto it = m_chunks.find(uint32_t(id));
        if (it == m_chunks.end() || out.size() != it->second.size()) {
            return false;
        }
        std::copy(it->second.begin(), it->second.end(), out.begin());
        return true;
    }

private:
    std::map<uint32_t, std::vector<uint8_t>> m_chunks;
    std::vector<uint32_t> m_ids;
};

class WorldSourcesTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        SourceError error;
        s_loaded = LoadWorldSources(SourceDir(), s_world, error);
        s_error = error.Text();
    }

    void SetUp() override { ASSERT_TRUE(s_loaded) << s_error; }

    static inline WorldSources s_world;
    static inline bool s_loaded = false;
    static inline std::string s_error;
};

TEST_F(WorldSourcesTest, DefaultWorldHasFortyCitiesForcesAndSeveralHundredPersons)
{
    EXPECT_EQ(s_world.cities.rows.size(), 40u);
    EXPECT_GE(s_world.forces.rows.size(), 2u);
    EXPECT_GE(s_world.persons.rows.size(), 300u);
    EXPECT_EQ(s_world.balance.rows.size(), 518u);
}

// The persons the rules name as speakers of their notices are authored, each with his own face, and
// never join the world: the messenger of the month's notices (1350) and the watchman who cries an
// army at the player's city (1351, message 10570), the visitors of the city talk.
TEST_F(WorldSourcesTest, TheNamedSpeakersOfTheNoticesAreAuthoredWithAFace)
{
    const CSourceTable& t = s_world.persons;
    for (int id : {1350, 1351, 1352, 1356, 1357, 1358, 1359}) {
        const SourceRow* row = t.Find(id);
        ASSERT_NE(row, nullptr) << "person " << id;
        EXPECT_FALSE(t.Text(*row, "surname").empty()) << id;
        EXPECT_EQ(t.Int(*row, "face"), id) << id;
        EXPECT_EQ(t.Int(*row, "status"), 0) << id;
        EXPECT_EQ(t.Int(*row, "debut"), 1023) << id;
    }
}

// Every facility kind can be built: one series of five levels each, and the computer's talent
// search builds design 30 as its talent office (kind 6).
TEST_F(WorldSourcesTest, EveryFacilityKindHasItsSeriesOfDesigns)
{
    const CSourceTable& t = s_world.designs;
    std::map<int64_t, int> levels;
    int64_t kindOf30 = -1;
    for (const SourceRow& row : t.rows) {
        ++levels[t.Int(row, "kind")];
        if (t.Int(row, "id") == 30) {
            kindOf30 = t.Int(row, "kind");
        }
    }
    for (int kind = 0; kind <= 7; ++kind) {
        EXPECT_EQ(levels[kind], 5) << "kind " << kind;
    }
    EXPECT_EQ(kindOf30, 6);
}

// Bravery serves only single combats, which need both leaders at 1 or more: few officers are 0,
// and the leaders of forces and corps are bold.
TEST_F(WorldSourcesTest, FewOfficersLackBraveryAndLeadersAreBold)
{
    const CSourceTable& persons = s_world.persons;
    std::map<int64_t, int64_t> bravery;
    size_t zeros = 0;
    for (const SourceRow& row : persons.rows) {
        bravery[persons.Int(row, "id")] = persons.Int(row, "bravery");
        zeros += persons.Int(row, "bravery") == 0 ? 1 : 0;
    }
    EXPECT_LT(zeros * 20, persons.rows.size()) << zeros << " officers of bravery 0";
    for (const SourceRow& row : s_world.forces.rows) {
        EXPECT_GE(bravery[s_world.forces.Int(row, "ruler")], 2)
            << "the ruler of force " << s_world.forces.Int(row, "id");
    }
    for (const SourceRow& row : s_world.districts.rows) {
        const int64_t commander = s_world.districts.Int(row, "commander");
        EXPECT_GE(bravery[commander], 2) << "commander " << commander;
    }
}

TEST_F(WorldSourcesTest, ScenarioChunksHaveTheSizesTheWorldReads)
{
    const auto chunks = MakeScenarioChunks(s_world, 0);
    const std::pair<uint32_t, size_t> kSizes[] = {
        {149, 668},    {137, 536},    {128, 78'000},  {129, 36'400}, {130, 5'120},  {132, 640},
        {133, 2'560},  {135, 32'000}, {136, 7'360},   {138, 3'360},  {141, 9'600},  {142, 3'680},
        {143, 18'000}, {144, 3'552},  {146, 396'000}, {148, 15'360}, {151, 2'720},  {156, 27'840},
        {157, 5'600},  {134, 1'016},  {147, 8'528},   {153, 5'368},  {155, 17'600}, {159, 6'800},
    };
    for (const auto& [id, size] : kSizes) {
        ASSERT_TRUE(chunks.count(id)) << id;
        EXPECT_EQ(chunks.at(id).size(), size) << "chunk " << id;
    }
    EXPECT_EQ(chunks.at(139).size(), 96 * s_world.troopTypes.rows.size());
    EXPECT_EQ(chunks.at(140).size(), 116 * s_world.secretStrategies.rows.size());
    EXPECT_EQ(chunks.at(152).size() % 168, 0u);
    EXPECT_EQ(MakeAdjustParamBlock(s_world).size(), 4'144u);
}

TEST_F(WorldSourcesTest, WorldModelReadsBackWhatWasWritten)
{
    CMemoryChunkSource source(MakeScenarioChunks(s_world, 0));
    ASSERT_EQ(LoadScenarioChunks(0, source), 1);
    GetGameData()->Reset();

    for (const SourceRow& row : s_world.cities.rows) {
        const CSourceTable& t = s_world.cities;
        CCity* city = GetCity(int(t.Int(row, "id")));
        ASSERT_NE(city, nullptr);
        EXPECT_EQ(city->GetIndex(), t.Int(row, "id"));
        EXPECT_STREQ(city->GetName(), t.Text(row, "name").c_str());
        EXPECT_EQ(city->GetTroops(), t.Int(row, "troops"));
        EXPECT_EQ(city->GetDistrictIndex(), t.Int(row, "district"));
        EXPECT_EQ(city->GetGovernorId(), t.Int(row, "governor"));
        EXPECT_EQ(city->GetCityType(), t.Int(row, "type"));
        EXPECT_EQ(city->GetPassDefense(), t.Int(row, "pass"));
        const std::vector<int64_t>& links = t.List(row, "links");
        for (int k = 0; k < 6; ++k) {
            EXPECT_EQ(city->GetAdjacentId(k), k < int(links.size()) ? links[size_t(k)] : -1);
        }
    }
    for (const SourceRow& row : s_world.forces.rows) {
        CForce* force = GetForce(int(s_world.forces.Int(row, "id")));
        ASSERT_NE(force, nullptr);
        EXPECT_TRUE(force->IsValid());
        EXPECT_EQ(force->GetRulerId(), s_world.forces.Int(row, "ruler"));
        EXPECT_EQ(force->GetColorIndex(), s_world.forces.Int(row, "colour"));
        // Its impression of every other force of the scenario, and none of the free slots.
        for (const SourceRow& other : s_world.forces.rows) {
            const int id = int(s_world.forces.Int(other, "id"));
            EXPECT_EQ(force->GetImpression(id), id == force->GetIndex() ? -1 : s_world.forces.Int(row, "impression"));
        }
        EXPECT_EQ(force->GetImpression(39), -1);
        // The treaties the scenario opens with, and no other.
        for (int other = 0; other < 40; ++other) {
            const bool ally = s_world.forces.Int(row, "ally") == other;
            const bool truce = s_world.forces.Int(row, "truce") == other;
            EXPECT_EQ(force->GetAllianceMonths(other), ally ? s_world.forces.Int(row, "alliance_months") : 0);
            EXPECT_EQ(force->GetCeasefireMonths(other), truce ? s_world.forces.Int(row, "ceasefire_months") : 0);
        }
    }
    EXPECT_FALSE(GetForce(39)->IsValid()); // unused slots stay free
    for (const SourceRow& row : s_world.districts.rows) {
        CDistrict* district = GetDistrict(int(s_world.districts.Int(row, "id")));
        ASSERT_NE(district, nullptr);
        EXPECT_EQ(district->GetCommanderId(), s_world.districts.Int(row, "commander"));
    }
    for (const SourceRow& row : s_world.persons.rows) {
        const CSourceTable& t = s_world.persons;
        CPerson* person = GetPersonTable()->GetPerson(int(t.Int(row, "id")));
        ASSERT_NE(person, nullptr);
        EXPECT_TRUE(person->IsValid());
        EXPECT_STREQ(person->GetSurname(), t.Text(row, "surname").c_str());
        EXPECT_STREQ(person->GetGivenName(), t.Text(row, "given").c_str());
        EXPECT_EQ(person->GetStatus(), t.Int(row, "status"));
        EXPECT_EQ(person->GetBaseLeadership(), t.Int(row, "leadership"));
        EXPECT_EQ(person->GetFatherId(), t.Int(row, "father"));
        EXPECT_EQ(person->GetDistrictIndex(), t.Int(row, "district"));
    }
    // Reference tables: names where the readers look, counted tables as long as their sources.
    EXPECT_STREQ(GetRankTable()->GetRank(1)->GetName(), s_world.ranks.Text(*s_world.ranks.Find(1), "name").c_str());
    EXPECT_EQ(GetRankTable()->GetRank(1)->GetTroopBonus(), s_world.ranks.Int(*s_world.ranks.Find(1), "troop_bonus"));
    EXPECT_TRUE(GetRankTable()->GetRank(1)->IsValid());
    // The rank lists' 読み column: each rank's reading beside its whole name (the name's field
    // reached over the reading's place).
    for (const SourceRow& row : s_world.ranks.rows) {
        const CRank* rank = GetRankTable()->GetRank(int(s_world.ranks.Int(row, "id")));
        EXPECT_STREQ(rank->GetName(), s_world.ranks.Text(row, "name").c_str());
        EXPECT_STREQ(rank->GetNameReading(), s_world.ranks.Text(row, "reading").c_str());
        EXPECT_STRNE(rank->GetNameReading(), "") << rank->GetName();
    }
    EXPECT_FALSE(GetRankTable()->GetRank(81)->IsValid());
    EXPECT_TRUE(GetTechnologyTable()->GetTechnology(21)->IsValid());
    EXPECT_NE(GetTacticsTable()->GetTactics(int(s_world.tactics.rows.size()) - 1), nullptr);
    EXPECT_EQ(GetTacticsTable()->GetTactics(int(s_world.tactics.rows.size())), nullptr);
    // Each tactic names the troop types that may use it; every troop type with tactics has some.
    int usable[3] = {};
    for (const SourceRow& row : s_world.tactics.rows) {
        const CTactics* tactic = GetTacticsTable()->GetTactics(int(s_world.tactics.Int(row, "id")));
        ASSERT_NE(tactic, nullptr);
        const std::vector<int64_t>& troops = s_world.tactics.List(row, "troop_types");
        for (int troop = 0; troop < 3; ++troop) {
            const bool listed = std::find(troops.begin(), troops.end(), troop) != troops.end();
            EXPECT_EQ(tactic->IsUsableBy(troop), listed) << tactic->GetName() << " troop type " << troop;
            usable[troop] += listed ? 1 : 0;
        }
        EXPECT_FALSE(tactic->IsUsableBy(3)) << "siege troops use no tactic";
        // The lists' 読み column: the reading stands beside the whole name (the name's field ran
        // over the reading's place).
        EXPECT_STRNE(tactic->GetNameReading(), "") << tactic->GetName();
    }
    EXPECT_STREQ(GetTacticsTable()->GetTactics(11)->GetName(), "一斉攻撃");
    EXPECT_STREQ(GetTacticsTable()->GetTactics(11)->GetNameReading(), "ｲｯｾｲｺｳｹﾞｷ");
    for (int troop = 0; troop < 3; ++troop) {
        EXPECT_GT(usable[troop], 1) << "troop type " << troop << " has a choice of tactics";
    }
    EXPECT_TRUE(GetTacticsTable()->GetTactics(0)->IsUsableBy(0) && GetTacticsTable()->GetTactics(0)->IsUsableBy(1) &&
                GetTacticsTable()->GetTactics(0)->IsUsableBy(2))
        << "tactic 0, the one a troop-type change falls back on, suits every troop type";
    EXPECT_NE(GetHisakuTable()->GetHisaku(19), nullptr);
    EXPECT_EQ(GetHisakuTable()->GetHisaku(3)->GetCost(),
              s_world.secretStrategies.Int(*s_world.secretStrategies.Find(3), "cost"));
    // Strategic plans (0-9) run for months on the map; battle plans (10-19) are offered in battle
    // and last milliseconds of battle time, long enough to outlast a few 100 ms ticks.
    for (int id = 0; id < 20; ++id) {
        const CHisaku* plan = GetHisakuTable()->GetHisaku(id);
        ASSERT_NE(plan, nullptr) << id;
        EXPECT_EQ(plan->IsFlagged(), id < 10) << id;
        const SourceRow& row = *s_world.secretStrategies.Find(id);
        EXPECT_EQ(plan->GetKeySkill(), s_world.secretStrategies.Int(row, "key_skill")) << id;
        EXPECT_EQ(plan->UsesAssistant(), s_world.secretStrategies.Int(row, "assistant") != 0) << id;
        if (id < 10) {
            // A council on a map strategy needs an officer with its key skill to carry it out.
            EXPECT_GE(plan->GetKeySkill(), 0) << id;
            EXPECT_LE(plan->GetEffectMonths(), 24) << id;
        } else {
            EXPECT_GE(plan->GetEffectMonths(), 10'000) << id;
        }
    }
    for (const SourceRow& row : s_world.items.rows) {
        const CItem* item = GetItemTable()->GetItem(int(s_world.items.Int(row, "id")));
        ASSERT_NE(item, nullptr);
        EXPECT_TRUE(item->IsValid());
        EXPECT_EQ(item->GetHolderId(), s_world.items.Int(row, "holder"));
        EXPECT_EQ(item->GetAbilityKind(), s_world.items.Int(row, "effect"));
        EXPECT_EQ(item->GetBonusValue(), s_world.items.Int(row, "amount"));
    }
    EXPECT_FALSE(GetItemTable()->GetItem(299)->IsValid());
    EXPECT_EQ(GetItemTable()->GetItem(299)->GetHolderId(), -1) << "an unused item is held by nobody";
    EXPECT_STREQ(GetSkillTable()->GetSkill(0)->GetName(), "商才");
    // Empty person slots are not valid and name nobody as parent.
    CPerson* empty = GetPersonTable()->GetPerson(1'499);
    ASSERT_NE(empty, nullptr);
    EXPECT_FALSE(empty->IsValid());
    EXPECT_EQ(empty->GetFatherId(), -1);
    EXPECT_EQ(empty->GetMotherId(), -1);
}

// Values the source ranges let through but a world setter would clamp: the builder refuses the
// row's cell instead of writing a different value.
TEST_F(WorldSourcesTest, ValuesTheWorldWouldClampAreRefusedWithTheirCell)
{
    struct Case {
        CSourceTable WorldSources::*table;
        const char* field;
        int64_t value;
    };
    const Case kCases[] = {
        {&WorldSources::forces, "colour", 64},                  // force colour ids end at 63
        {&WorldSources::scenarios, "seed", 40'000},             // the game seed is 15 bits
        {&WorldSources::secretStrategies, "command_cost", 300}, // bit 8 is the strategy's flag
    };
    for (const Case& c : kCases) {
        WorldSources world = s_world;
        CSourceTable& t = world.*c.table;
        SourceRow& row = t.rows.front();
        row.cells[size_t(t.Column(c.field))].value = c.value;
        std::map<uint32_t, std::vector<uint8_t>> chunks;
        SourceError error;
        EXPECT_FALSE(MakeScenarioChunks(world, 0, chunks, error)) << c.field;
        EXPECT_EQ(error.file, t.path) << c.field;
        EXPECT_EQ(error.line, row.line) << c.field;
        EXPECT_EQ(error.field, c.field);
        EXPECT_TRUE(chunks.empty()) << c.field;
    }
    std::map<uint32_t, std::vector<uint8_t>> chunks;
    SourceError error;
    EXPECT_TRUE(MakeScenarioChunks(s_world, 0, chunks, error)) << error.Text();
}

TEST_F(WorldSourcesTest, BuildingChunksLeavesTheGamesWorldAlone)
{
    CMemoryChunkSource source(MakeScenarioChunks(s_world, 0));
    ASSERT_EQ(LoadScenarioChunks(0, source), 1);
    GetCity(0)->SetTroops(12'345);
    GetPersonTable()->GetPerson(0)->SetLoyalty(7);
    const auto chunks = MakeScenarioChunks(s_world, 1);
    ASSERT_FALSE(chunks.empty());
    EXPECT_EQ(GetCity(0)->GetTroops(), 12'345);
    EXPECT_EQ(GetPersonTable()->GetPerson(0)->GetLoyaltyField(), 7);
    EXPECT_EQ(GetGameData()->GetScenarioNumber(), 0);
}

TEST_F(WorldSourcesTest, HopTableIsTheShortestPathOverTheCityLinks)
{
    const CityLinks links = GetCityLinks(s_world);
    const HopTable hops = ComputeHopTable(links);
    for (int from = 0; from < kCityCount; ++from) {
        for (int to = 0; to < kCityCount; ++to) {
            EXPECT_EQ(hops[from][to], hops[to][from]);
            if (from == to) {
                EXPECT_EQ(hops[from][to], 0);
                continue;
            }
            // One more than the nearest neighbour of `to`: nothing shorter, nothing longer.
            int best = -1;
            for (int n : links[to]) {
                if (n >= 0 && (best < 0 || hops[from][n] < best)) {
                    best = hops[from][n];
                }
            }
            ASSERT_GE(best, 0) << "the default map is connected";
            EXPECT_EQ(hops[from][to], best + 1) << from << " -> " << to;
        }
    }
    const std::vector<uint8_t> dist = MakeDistResource(hops);
    EXPECT_EQ(dist[8 + (3 * 40 + 5) * 4], uint8_t(hops[3][5]));
}

TEST_F(WorldSourcesTest, BalanceParametersReadBackByIndex)
{
    const std::vector<uint8_t> block = MakeAdjustParamBlock(s_world);
    CMemoryChunkSource source({{kChunkAdjustParams, block}});
    SetGameFilesPort(nullptr); // the block as written: no second pass
    ASSERT_EQ(GetAdjustParamTable()->ReadScenario(source), 1);
    for (const SourceRow& row : s_world.balance.rows) {
        EXPECT_EQ(GetAdjustParamValue(int(s_world.balance.Int(row, "id"))), s_world.balance.Int(row, "value"));
    }
}

// The battle's blows at a camp and a gate come every so many ms of a unit's engagement time,
// which grows 100 a tick; a siege engine's period is 400 (camp) and 500 (gate) shorter. A
// period below a tick struck on every tick, and a camp's 5000-man reserve went in seconds.
TEST_F(WorldSourcesTest, TheCampAndGateStrikePeriodIsWholeTicksLongerThanASiegeEnginesCut)
{
    const CSourceTable& t = s_world.balance;
    for (const SourceRow& row : t.rows) {
        if (t.Int(row, "id") != 174) {
            continue;
        }
        const int64_t period = t.Int(row, "value");
        EXPECT_GE(period - 500, 100) << "a siege engine strikes a gate at most once a tick";
        EXPECT_EQ(period % 100, 0) << "a whole number of ticks";
        return;
    }
    ADD_FAILURE() << "balance parameter 174 is missing";
}

// A stalled online battle probes its peer before the stall limit breaks the match off, or a peer
// that still answers would be reported as silent; the whole battle's stall budget is the longest.
TEST_F(WorldSourcesTest, AStalledOnlineBattleProbesItsPeerBeforeItGivesUp)
{
    const CSourceTable& t = s_world.balance;
    int64_t value[3] = {-1, -1, -1};
    for (const SourceRow& row : t.rows) {
        const int64_t id = t.Int(row, "id");
        const int64_t v = t.Int(row, "value");
        value[0] = id == 515 ? v : value[0];
        value[1] = id == 407 ? v : value[1];
        value[2] = id == 408 ? v : value[2];
    }
    const int64_t probeAfter = value[0];
    const int64_t stallLimit = value[1];
    const int64_t totalLimit = value[2];
    EXPECT_GE(probeAfter, 1);
    EXPECT_GE(stallLimit - probeAfter, 2) << "at least one probe answered before the limit";
    EXPECT_GT(totalLimit, stallLimit);
}

// Values the rules read as periods, divisors, chances or small refunds. Placeholders of 10 or
// 0 here broke the rules quietly: a period below a tick fires on every tick, a countdown of
// 10 / 100 never counts, a refund above a tactic's cost fills the gauge for nothing.
TEST_F(WorldSourcesTest, BalanceValuesFitHowTheRulesReadThem)
{
    const CSourceTable& t = s_world.balance;
    const auto value = [&t](int id) {
        const SourceRow* row = t.Find(id);
        EXPECT_NE(row, nullptr) << "balance parameter " << id << " is missing";
        return row != nullptr ? t.Int(*row, "value") : 0;
    };
    // Battle periods in ms, stepped 100 a tick: whole ticks, at least one.
    for (int id : {161, 163, 174, 182, 206, 223, 271}) {
        EXPECT_GE(value(id), 100) << "parameter " << id << " is shorter than a tick";
        EXPECT_EQ(value(id) % 100, 0) << "parameter " << id << " is not whole ticks";
    }
    // The camp's siege period is taken modulo a counter that grows 100 a tick.
    EXPECT_GE(value(246), 100);
    EXPECT_EQ(value(246) % 100, 0);
    // Divisors and factors the rules only guard against zero.
    for (int id : {40, 43, 65, 96, 175, 179, 201, 204, 205, 226, 227, 230, 267, 276, 285, 290}) {
        EXPECT_GT(value(id), 0) << "parameter " << id << " is a divisor";
    }
    // Chances rolled against 0-99.
    for (int id : {22, 23, 24, 338, 371, 402, 430, 431, 460, 461, 463}) {
        EXPECT_GT(value(id), 0) << "parameter " << id << " never happens";
        EXPECT_LE(value(id), 100) << "parameter " << id << " is a percentage";
    }
    EXPECT_LE(value(460), value(461)) << "a find's item, troops and food chances are rising bounds";
    EXPECT_LE(value(461), value(463));
    // The council's prospect marks step down: ◎ above ○ above △ above ×.
    EXPECT_LE(value(37), 100);
    EXPECT_GT(value(37), value(38));
    EXPECT_GT(value(38), value(39));
    EXPECT_GT(value(39), 0);
    // The gauges must gain something.
    EXPECT_GT(value(162), 0);
    EXPECT_GT(value(164), 0);

    // A sharp mind gets back less gauge than the cheapest tactic costs.
    CMemoryChunkSource base(MakeScenarioChunks(s_world, 0));
    ASSERT_EQ(LoadScenarioChunks(0, base), 1);
    int cheapest = INT32_MAX;
    for (const SourceRow& row : s_world.tactics.rows) {
        cheapest =
            std::min(cheapest, GetTacticsTable()->GetTactics(int(s_world.tactics.Int(row, "id")))->GetCommandCost());
    }
    EXPECT_LT(value(159), cheapest);
    // A tactic's shortest effect lasts at least a tick.
    EXPECT_GE(value(243), 100);

    // Rows by the unit the rules read them in: a placeholder that slips back falls outside.
    struct Range {
        int id;
        int low;
        int high;
        const char* unit;
    };
    constexpr Range kRanges[] = {
        // Abilities run 1-100: a bar of 10 lets every officer through.
        {139, 40, 90, "ability"},
        {140, 40, 90, "ability"},
        {141, 40, 90, "ability"},
        {142, 40, 90, "ability"},
        {143, 40, 90, "ability"},
        {144, 40, 90, "ability"},
        {145, 40, 90, "ability"},
        {83, 1, 30, "ability points"},
        {513, 1, 30, "ability points"},
        // Years of the default calendar, which starts in 200.
        {131, 201, 260, "year"},
        {132, 201, 260, "year"},
        // Forces and cities of a world of 40 cities.
        {128, 1, 5, "forces"},
        {129, 5, 40, "cities"},
        {130, 0, 10, "cities"},
        // Troops.
        {31, 1000, 20000, "troops"},
        {97, 100, 10000, "troops"},
        {148, 500, 20000, "troops"},
        {149, 500, 20000, "troops"},
        {96, 500, 5000, "troops per officer"},
        // Food per point of salary: salaries run to 500, a city's food to some thousands.
        {54, 1, 20, "food per salary point"},
        // Sortie weights: a bonus worth some points of ability times its weight (10).
        {99, 1, 20, "weight"},
        {100, 1, 20, "weight"},
        {101, 1, 20, "weight"},
        {102, 50, 1000, "weight"},
        {103, 50, 1000, "weight"},
        {104, 50, 1000, "weight"},
        {105, 50, 1000, "weight"},
        // Percentages.
        {98, 1, 50, "percent"},
        {327, 1, 50, "percent"},
        {329, 100, 100, "percent (the rule divides the gain by 100)"},
        {440, 1, 100, "percent"},
        {446, 1, 100, "percent"},
        {471, 1, 100, "percent"},
        {472, 1, 100, "percent"},
        // Town walkers: the street arrays hold 64 of each kind.
        {434, 1, 60, "walkers"},
        {435, 1, 1000, "walker factor"},
        {436, 1, 1000, "walker factor"},
        // Seconds of online waits.
        {405, 3, 120, "seconds"},
        {406, 3, 120, "seconds"},
    };
    for (const Range& r : kRanges) {
        EXPECT_GE(value(r.id), r.low) << "parameter " << r.id << " (" << r.unit << ")";
        EXPECT_LE(value(r.id), r.high) << "parameter " << r.id << " (" << r.unit << ")";
    }
    EXPECT_LE(value(131), value(132)) << "the storyline's first year comes before its last";
    // An envoy's rounds (politics / 10 - p + 1, 1 to 4) grow with his politics over 50-90.
    const auto rounds = [&](int politics) { return std::clamp(politics / 10 - int(value(373)) + 1, 1, 4); };
    EXPECT_EQ(rounds(40), 1);
    EXPECT_GT(rounds(90), rounds(50));
    // The raise-loyalty strategy gives even a content officer something.
    EXPECT_GT(value(328) * value(329) / 100, 0);
}

// The second default scenario is laid over the shared world: loaded over scenario 0 as the game
// loads it, its own borders and rulers are what the world holds.
// A battle's gates take the values of the city that names its map, so each map is one city's, and a
// city's maps hold no gate it lacks: a walled city is defended behind walls with as many gates as it
// has (three values for a four-gate castle, whose last gate takes the third), and a pass gate stands
// only where the city has a pass.
TEST_F(WorldSourcesTest, EveryCityIsDefendedOnABattleMapOfItsOwnThatFitsItsWallsAndGates)
{
    std::map<int, BattleFieldSource> fields;
    std::string fieldError;
    ASSERT_TRUE(ReadBattleFieldSources(SourceDir(), fields, fieldError)) << fieldError;
    struct MapGates {
        int gates = 0;
        bool pass = false, walls = false;
    };
    auto gatesOf = [&](int map) {
        const int field = GetFieldNumber(map);
        const BattleMapSource& source = fields.at(field).source;
        MapGates m;
        m.pass = PassGateOfField(field) >= 0 && PassGateOfField(field) < int(source.gates.size());
        m.gates = int(source.gates.size()) - (m.pass ? 1 : 0);
        for (const BattleMapSource::Shape& shape : source.shapes) {
            m.walls = m.walls || shape.kind == BattleMapSource::Shape::Walls;
        }
        return m;
    };
    for (int scenario : {1, 2}) {
        SCOPED_TRACE("scenario " + std::to_string(scenario));
        WorldSources world;
        SourceError error;
        ASSERT_TRUE(LoadScenarioWorld(SourceDir(), s_world, scenario, world, error)) << error.Text();
        std::vector<int> owners(kFirstSpecialMap, 0);
        int walledCities = 0, approaches = 0;
        for (const SourceRow& row : world.cities.rows) {
            const int id = int(world.cities.Int(row, "id"));
            SCOPED_TRACE("city " + std::to_string(id));
            int gates = 0;
            for (const char* g : {"gate1", "gate2", "gate3"}) {
                gates += world.cities.Int(row, g) >= 0 ? 1 : 0;
            }
            const bool pass = world.cities.Int(row, "pass") >= 0;
            const int defence = int(world.cities.Int(row, "defence_map"));
            ASSERT_EQ(GetMapClass(defence), MapClass::Field);
            ++owners[size_t(defence)];
            const MapGates d = gatesOf(defence);
            if (gates > 0) {
                ++walledCities;
                EXPECT_TRUE(d.walls) << "map " << defence << ": a walled city is defended behind its walls";
                EXPECT_EQ(std::min(d.gates, 3), gates) << "map " << defence << ": as many gates as the city's";
            } else {
                EXPECT_EQ(d.gates, 0) << "map " << defence << ": gates the city lacks";
            }
            EXPECT_TRUE(!d.pass || pass) << "map " << defence << ": a pass gate without the city's pass";
            const int approach = int(world.cities.Int(row, "approach_map"));
            if (approach >= 0) {
                ++approaches;
                ASSERT_EQ(GetMapClass(approach), MapClass::Field);
                ++owners[size_t(approach)];
                const MapGates a = gatesOf(approach);
                EXPECT_LE(std::min(a.gates, 3), gates) << "approach map " << approach;
                EXPECT_TRUE(!a.pass || pass) << "approach map " << approach;
            }
        }
        for (int map = 0; map < kFirstSpecialMap; ++map) {
            EXPECT_EQ(owners[size_t(map)], 1) << "map " << map << " belongs to one city";
        }
        EXPECT_GE(walledCities, 20);
        EXPECT_EQ(approaches, kFirstSpecialMap - kCityCount);
    }
    // The world reads them back: a city without approaches is met on its defence map from anywhere.
    CMemoryChunkSource chunks(MakeScenarioChunks(s_world, 0));
    ASSERT_EQ(LoadScenarioChunks(0, chunks), 1);
    for (const SourceRow& row : s_world.cities.rows) {
        const CCity& city = *GetCity(int(s_world.cities.Int(row, "id")));
        const int approach = int(s_world.cities.Int(row, "approach_map"));
        EXPECT_EQ(city.GetDefenceMap(), s_world.cities.Int(row, "defence_map"));
        EXPECT_EQ(city.GetApproachMap(), approach >= 0 ? approach : city.GetDefenceMap());
        const std::vector<int64_t>& from = s_world.cities.List(row, "approach_from");
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(city.GetApproachSource(k), k < int(from.size()) ? int(from[size_t(k)]) : -1);
        }
        EXPECT_FALSE(city.IsApproachSource(-1));
    }
}

TEST_F(WorldSourcesTest, SecondScenarioHasItsOwnRulersAndBordersOverTheSharedWorld)
{
    WorldSources first;
    WorldSources second;
    SourceError error;
    ASSERT_TRUE(LoadScenarioWorld(SourceDir(), s_world, 1, first, error)) << error.Text();
    ASSERT_TRUE(LoadScenarioWorld(SourceDir(), s_world, 2, second, error)) << error.Text();
    EXPECT_EQ(first.cities.Int(*first.cities.Find(5), "district"), 6) << "scenario 1 is the shared world";
    EXPECT_EQ(second.persons.Text(*second.persons.Find(5), "surname"),
              s_world.persons.Text(*s_world.persons.Find(5), "surname"))
        << "unlaid columns keep the shared cells";

    CMemoryChunkSource base(MakeScenarioChunks(s_world, 0));
    ASSERT_EQ(LoadScenarioChunks(0, base), 1);
    CMemoryChunkSource own(MakeScenarioChunks(second, 2));
    CScriptedGameFilesPort files;
    files.available = {2};
    const int loaded = LoadScenarioChunks(2, own);
    ASSERT_EQ(loaded, 1);
    GetGameData()->Reset();
    EXPECT_EQ(GetGameData()->GetStartYear(), 207);
    EXPECT_FALSE(GetForce(6)->IsValid()) << "the house of city 5 has submitted";
    EXPECT_EQ(GetCity(5)->GetForceIndex(), 0);
    EXPECT_NE(GetForce(7)->GetRulerId(), first.forces.Int(*first.forces.Find(7), "ruler")) << "a new lord";
    const CPerson* late = GetPersonTable()->GetPerson(int(first.forces.Int(*first.forces.Find(7), "ruler")));
    EXPECT_EQ(late->GetStatus(), 5);
    for (int c = 0; c < kCityCount; ++c) {
        const CCity* city = GetCity(c);
        const int governor = city->GetGovernorId();
        if (governor >= 0) {
            EXPECT_EQ(GetPersonTable()->GetPerson(governor)->GetLocation(), c) << "city " << c;
        }
    }
}

class ScenarioOverlayTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_dir = MakeTempFolderName("qvdata_overlay");
        fs::copy(SourceDir(), m_dir, fs::copy_options::recursive);
        SourceError error;
        ASSERT_TRUE(LoadWorldSources(m_dir.string(), m_shared, error)) << error.Text();
    }
    void TearDown() override { fs::remove_all(m_dir); }

    void Write(const std::string& table, const std::string& text)
    {
        fs::create_directories(m_dir / "scenario2");
        std::ofstream(m_dir / "scenario2" / (table + ".tsv"), std::ios::trunc) << text;
    }

    fs::path m_dir;
    WorldSources m_shared;
};

TEST_F(ScenarioOverlayTest, RefusesOverlaysNamingTheFileLineAndField)
{
    struct Case {
        const char* table;
        const char* text;
        int line;
        const char* field;
        const char* message;
    };
    // clang-format off
    const Case kCases[] = {
        {"cities", "id\tname\n3\t" "\xE9\x9B\xAA" "\n", 0, "name", "shared by every scenario"},
        {"cities", "id\tdistrict\n3\t33\n", 2, "district", "unknown id 33"},
        {"persons", "# a comment\nid\tcity\n5\t39\n", 3, "city", "is not in the officer's district"},
        {"persons", "id\tstatus\n990\t2\n", 2, "surname", "needs every required column"},
        {"skills", "id\tname\n0\tx\n", 0, "", "shared by every scenario"},
    };
    // clang-format on
    for (const Case& c : kCases) {
        fs::remove_all(m_dir / "scenario2");
        Write(c.table, c.text);
        WorldSources world;
        SourceError error;
        EXPECT_FALSE(LoadScenarioWorld(m_dir.string(), m_shared, 2, world, error)) << c.table << ": " << c.text;
        EXPECT_EQ(fs::path(error.file).parent_path().filename().string(), "scenario2") << error.Text();
        if (c.line > 0) {
            EXPECT_EQ(error.line, c.line) << error.Text();
        }
        EXPECT_EQ(error.field, c.field) << error.Text();
        EXPECT_NE(error.message.find(c.message), std::string::npos) << error.Text();
    }
    // A replacing table is checked with the shared ones: a house without a corps is refused.
    fs::remove_all(m_dir / "scenario2");
    std::ifstream in(m_dir / "forces.tsv");
    std::stringstream forces;
    forces << in.rdbuf() << "8\t206\t0\t500\t8\t5\n";
    Write("forces", forces.str());
    WorldSources world;
    SourceError error;
    EXPECT_FALSE(LoadScenarioWorld(m_dir.string(), m_shared, 2, world, error));
    EXPECT_EQ(fs::path(error.file).parent_path().filename().string(), "scenario2") << error.Text();
    EXPECT_NE(error.message.find("1 to 4 districts"), std::string::npos) << error.Text();
}

TEST_F(ScenarioOverlayTest, LaidColumnsReplaceOnlyTheirCellsAndOtherScenariosKeepTheShared)
{
    fs::remove_all(m_dir / "scenario2");
    Write("cities", "id\ttroops\n3\t12345\n");
    WorldSources world;
    SourceError error;
    ASSERT_TRUE(LoadScenarioWorld(m_dir.string(), m_shared, 2, world, error)) << error.Text();
    const SourceRow& laid = *world.cities.Find(3);
    const SourceRow& shared = *m_shared.cities.Find(3);
    EXPECT_EQ(world.cities.Int(laid, "troops"), 12345);
    EXPECT_EQ(world.cities.Int(laid, "governor"), m_shared.cities.Int(shared, "governor"));
    EXPECT_EQ(world.cities.List(laid, "links"), m_shared.cities.List(shared, "links"));
    EXPECT_EQ(world.cities.rows.size(), m_shared.cities.rows.size());
    ASSERT_TRUE(LoadScenarioWorld(m_dir.string(), m_shared, 1, world, error)) << error.Text();
    EXPECT_EQ(world.cities.Int(*world.cities.Find(3), "troops"), m_shared.cities.Int(shared, "troops"));
}

// A copy of data/ with one cell changed.
class BrokenWorldTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_dir = MakeTempFolderName("qvdata_broken");
        Restore();
    }
    void TearDown() override { fs::remove_all(m_dir); }

    // A fresh copy of the sources in the same folder.
    void Restore()
    {
        fs::remove_all(m_dir);
        fs::copy(SourceDir(), m_dir, fs::copy_options::recursive);
    }

    // Sets one cell of the row with that id; returns the row's line number.
    int SetCell(const std::string& table, int64_t id, const std::string& column, const std::string& value)
    {
        const fs::path path = m_dir / (table + ".tsv");
        std::ifstream in(path);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) {
            lines.push_back(line);
        }
        in.close();
        std::vector<std::string> header;
        int found = 0;
        for (size_t i = 0; i < lines.size(); ++i) {
            if (lines[i].empty() || lines[i][0] == '#') {
                continue;
            }
            std::vector<std::string> cells;
            std::stringstream s(lines[i]);
            for (std::string c; std::getline(s, c, '\t');) {
                cells.push_back(c);
            }
            if (header.empty()) {
                header = cells;
                continue;
            }
            if (cells[0] != std::to_string(id)) {
                continue;
            }
            const size_t col = size_t(std::find(header.begin(), header.end(), column) - header.begin());
            cells.resize(std::max(cells.size(), col + 1));
            cells[col] = value;
            std::string joined;
            for (size_t k = 0; k < cells.size(); ++k) {
                joined += (k ? "\t" : "") + cells[k];
            }
            lines[i] = joined;
            found = int(i) + 1;
        }
        std::ofstream out(path, std::ios::trunc);
        for (const std::string& line : lines) {
            out << line << '\n';
        }
        return found;
    }

    fs::path m_dir;
};

struct BrokenCase {
    const char* table;
    int64_t id;
    const char* column;
    const char* value;
    const char* message;
};

TEST_F(BrokenWorldTest, RefusesBadWorldSourcesNamingFileLineAndField)
{
    // clang-format off
    const BrokenCase kCases[] = {
        {"cities", 3, "district", "33", "unknown id 33 (no such row in districts.tsv)"},
        {"cities", 3, "troops", "1000001", "out of range 0..1000000"},
        {"cities", 3, "name", reinterpret_cast<const char*>(u8"翠嶺京都"), "8 bytes in Shift-JIS, the field holds 6"},
        {"cities", 3, "links", "3", "cannot link to itself"},
        {"cities", 0, "links", "1,1", "linked twice"},
        {"cities", 0, "links", "1,2,4,5,6,7,8", "7 items, the field holds 6"},
        {"cities", 0, "governor", "999", "unknown id 999"},
        {"persons", 5, "surname", reinterpret_cast<const char*>(u8"長い名字"), "8 bytes in Shift-JIS, the field holds 4"},
        {"persons", 5, "father", "998", "unknown id 998 (no such row in persons.tsv)"},
        {"persons", 5, "leadership", "0", "out of range 1..100"},
        {"persons", 5, "skills", "1,20", "out of range 0..19"},
        {"persons", 5, "district", "", "needs a district"},
        {"persons", 5, "tactic", "1", "may not be used by troop type 0"},
        {"forces", 0, "ruler", "999", "unknown id 999"},
        {"forces", 0, "kingdom", "40", "out of range -1..36"},
        {"forces", 1, "alliance_months", "5", "give the partner and its months together"},
        {"forces", 0, "ally", "7", "must name this force back with the same months"},
        {"forces", 0, "ally", "0", "cannot make a treaty with itself"},
        {"districts", 0, "permits", "1,1,1", "eight permission flags"},
        {"balance", 17, "value", "2147483648", "out of range"},
        {"designs", 2, "level", "6", "out of range 1..5"},
        {"cities", 3, "region", "6", "out of range 0..5"},
        {"items", 0, "city", "3", "either held by a person or lies in a city"},
        {"items", 0, "holder", "999", "unknown id 999"},
        {"kingdoms", 0, "name", reinterpret_cast<const char*>(u8"翠嶺国"), "6 bytes in Shift-JIS, the field holds 4"},
        // City 2 is approached from city 5 on map 37; city 3 is defended on map 7.
        {"cities", 3, "defence_map", "45", "out of range 0..44"},
        {"cities", 3, "defence_map", "37", "battle map 37 is already city 2's"},
        {"cities", 2, "approach_from", "4", "city 4 is not a neighbour of city 2"},
        {"cities", 2, "approach_from", "5,5", "city 5 is named twice"},
        {"cities", 2, "approach_map", "-1", "an approach map and its approach cities go together"},
        {"cities", 3, "approach_map", "44", "an approach map and its approach cities go together"},
    };
    // clang-format on
    for (const BrokenCase& c : kCases) {
        Restore();
        const int line = SetCell(c.table, c.id, c.column, c.value);
        ASSERT_GT(line, 0) << c.table << " " << c.id;
        WorldSources world;
        SourceError error;
        EXPECT_FALSE(LoadWorldSources(m_dir.string(), world, error)) << c.table << "." << c.column;
        EXPECT_EQ(fs::path(error.file).filename().string(), std::string(c.table) + ".tsv") << error.Text();
        EXPECT_EQ(error.line, line) << error.Text();
        EXPECT_EQ(error.field, c.column) << error.Text();
        EXPECT_NE(error.message.find(c.message), std::string::npos) << error.Text();
    }
}

TEST_F(BrokenWorldTest, RefusesLinksThatDoNotGoBothWays)
{
    // City 0's first neighbour drops city 0 from its own links.
    WorldSources world;
    SourceError error;
    ASSERT_TRUE(LoadWorldSources(m_dir.string(), world, error)) << error.Text();
    const SourceRow& zero = *world.cities.Find(0);
    const int64_t neighbour = world.cities.List(zero, "links").front();
    std::string rest;
    for (int64_t l : world.cities.List(*world.cities.Find(neighbour), "links")) {
        if (l != 0) {
            rest += rest.empty() ? "" : ","; // in two steps: one sum warns falsely at -O3 (-Wrestrict)
            rest += std::to_string(l);
        }
    }
    SetCell("cities", neighbour, "links", rest);
    EXPECT_FALSE(LoadWorldSources(m_dir.string(), world, error));
    EXPECT_EQ(error.field, "links");
    EXPECT_NE(error.message.find("does not link back"), std::string::npos) << error.Text();
}

TEST_F(BrokenWorldTest, RefusesARulerServingAnotherForce)
{
    WorldSources world;
    SourceError error;
    ASSERT_TRUE(LoadWorldSources(m_dir.string(), world, error)) << error.Text();
    const int64_t otherRuler = world.forces.Int(*world.forces.Find(1), "ruler");
    const int line = SetCell("forces", 0, "ruler", std::to_string(otherRuler));
    EXPECT_FALSE(LoadWorldSources(m_dir.string(), world, error));
    EXPECT_EQ(error.line, line);
    EXPECT_EQ(error.field, "ruler");
    EXPECT_NE(error.message.find("does not serve"), std::string::npos) << error.Text();
}

} // namespace
