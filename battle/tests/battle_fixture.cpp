/*
 * Builds the small, fixed world that battle tests run in: formation tables, troop types, balance
 * parameters, tactics and heaps. The formation bytes are written in the little-endian layout that
 * SetFormationTables takes, with the same soldier counts in the template and in the count table.
 * InstallTestBattleWorld clears the world first and installs the test formation tables last, so
 * anything a test wants different has to be set after it. Tactics are separate and need a call of
 * their own.
 */
#include "battle/tests/battle_fixture.h"

#include <cstring>

#include "battle/sim/unit_formation.h"
#include "game/game.h"
#include "game/game_options.h"
#include "host/bytes.h"
#include "world/adjust_param.h"
#include "world/game_data.h"
#include "world/person_tables.h"
#include "world/record_bits.h"
#include "world/tests/world_fixture.h"

namespace {

constexpr int kCellsPerTable = kFormationRows * kFormationColumns;
constexpr int kTestCounts[kTroopBrackets] = {40, 36, 32, 28, 24, 20, 16, 12, 8, 4};

void PutCell(std::vector<uint8_t>& bytes, int mode, int type, int bracket, int row, int column, int value)
{
    // The cells are nested as mode, type, bracket, row, column, with the column running fastest
    // and four bytes to a cell. One bracket further on is kFormationRows x kFormationColumns cells
    // later. The value -1 is stored as four bytes of 0xFF.
    const size_t index = ((((size_t(mode) * kTroopTypes + type) * kTroopBrackets + bracket) * kFormationRows + row) *
                          kFormationColumns) +
                         column;
    host::WriteLE32(bytes.data() + 4 * index, uint32_t(value));
}

} // namespace

std::vector<uint8_t> BuildTestFormationTemplate()
{
    std::vector<uint8_t> bytes(size_t(kFormationTemplateBytes), 0);
    for (int mode = 0; mode < kFormationModes; ++mode) {
        // Mode 0 is the open block, eight abreast on columns 4 to 11. The other modes are a column
        // three abreast on columns 7 to 9.
        const int width = mode == 0 ? 8 : 3;
        for (int type = 0; type < kTroopTypes; ++type) {
            for (int b = 0; b < kTroopBrackets; ++b) {
                const int count = kTestCounts[b];
                for (int i = 0; i < count; ++i) {
                    const int row = i / width;
                    const int column = 8 - width / 2 + i % width;
                    // The first slot of types 3 and 4 holds the engine. It replaces a soldier's
                    // cell, so the number of occupied slots still equals the count.
                    const bool siege = (type == 3 || type == 4) && i == 0;
                    PutCell(bytes, mode, type, b, row, column, siege ? 4 : (row >= 2 ? 2 : 1));
                }
                // Rounding up gives the first row behind the soldiers, so the leader never
                // overwrites one. With 36 men eight abreast this is (36 + 7) / 8 = row 5, behind
                // rows 0 to 4; with 40 men three abreast it is row 14.
                PutCell(bytes, mode, type, b, (count + width - 1) / width, 8, -1);
            }
        }
    }
    (void)kCellsPerTable;
    return bytes;
}

std::vector<uint8_t> BuildTestSoldierCounts()
{
    std::vector<uint8_t> bytes(size_t(kSoldierCountBytes), 0);
    for (int type = 0; type < kTroopTypes; ++type) {
        for (int b = 0; b < kTroopBrackets; ++b) {
            // One value for each type and bracket, the bracket running fastest. It must come from
            // the same kTestCounts as the template, or slots and counts would disagree.
            host::WriteLE32(bytes.data() + 4 * (type * kTroopBrackets + b), uint32_t(kTestCounts[b]));
        }
    }
    return bytes;
}

void InstallTestFormationTables()
{
    const std::vector<uint8_t> t = BuildTestFormationTemplate();
    const std::vector<uint8_t> c = BuildTestSoldierCounts();
    SetFormationTables(t.data(), int(t.size()), c.data(), int(c.size()));
}

void InstallTestBattleWorld()
{
    ClearWorld();
    BuildSmallWorld();
    // A battle keeps the player's view, speed and delegation for the next: the tests' battles
    // open in the close view at the first speed with every group the player's.
    GameOptionsRecord& options = GetGameOptions();
    options.SetBattleCloseViewSetting(1);
    options.SetBattleSpeedSetting(0);
    for (int group = 0; group < 4; ++group) {
        // Preference 0 leaves the group with the player.
        options.SetDelegationPreference(group, 0);
    }
    CGameData* g = GetGameData();
    // The count is set before the loop below fetches and fills records 0 to 4. The class name
    // picks the troop type list, because CGameData has a SetCount for its tactics too.
    g->CHeikaElement::SetCount(5);
    // melee, ranged, siege, defence, speed, range cells, delay, interval, volley
    struct TypeRow {
        int melee, ranged, siege, defence, speed, range, delay, interval, volley;
    };
    static constexpr TypeRow kTypes[5] = {
        {12, 0, 10, 10, 40, 0, 0, 1000, 6000},  // foot
        {14, 0, 5, 8, 70, 0, 0, 1000, 6000},    // horse
        {8, 12, 5, 8, 40, 6, 800, 1500, 6000},  // bows
        {6, 0, 40, 6, 25, 0, 0, 2000, 6000},    // ram
        {4, 10, 40, 6, 25, 8, 800, 2000, 6000}, // catapult
    };
    for (int t = 0; t < 5; ++t) {
        CHeika* h = g->GetHeika(t);
        const TypeRow& k = kTypes[t];
        h->SetAttack(k.melee);
        h->SetIndirectAttack(k.ranged);
        h->SetDestruction(k.siege);
        h->SetDefence(k.defence);
        h->SetMobility(k.speed);
        h->SetRange(k.range);
        h->SetFirstStrikeDelay(k.delay);
        h->SetAttackInterval(k.interval);
        h->SetVolleyInterval(k.volley);
    }
    struct Param {
        int index, value;
    };
    // Pairs of parameter index and value. An index not listed keeps what ClearWorld and
    // BuildSmallWorld left in it.
    static constexpr Param kParams[] = {
        {160, 3},
        {161, 1000},
        {162, 1},
        {163, 2000},
        {164, 1},
        {174, 1000},
        {175, 1000},
        {177, 50},
        {179, 400},
        {181, 3000},
        {183, 7},
        {185, 12},
        {186, 8},
        {188, 8},
        {189, 12},
        {190, 11},
        {191, 15},
        {192, 120},
        {193, 60},
        {195, 10},
        {197, 12},
        {198, 12},
        {199, 12},
        {200, 20},
        {202, 2},
        {203, 120},
        {204, 10},
        {205, 2},
        {210, 40},
        {211, 500},
        {212, 80},
        {213, 50},
        {214, 100},
        {215, 100},
        {216, 20},
        {217, 12},
        {223, 3000},
        {226, 400},
        {227, 20},
        {228, 10},
        {244, 8},
        {245, 300},
        {247, 10},
        {248, 120},
        {249, 120},
        {250, 120},
        // A tactic's damage as the default data has it (without them one fire took 9,000 men).
        {225, 15},
        {229, 10},
        {230, 200},
        {231, 100},
        {243, 1000},
    };
    for (const Param& p : kParams) {
        SetParam(p.index, p.value);
    }
    // Replaces the formation tables too: a test that wants those of the data set must call
    // LoadFormationTables after this function, as BattleLooksTest does.
    InstallTestFormationTables();
}

void WriteTestTactic(int index, int targetKind, int cost, int reach, int duration, int amount)
{
    CTactics* t = GetGameData()->GetTactics(index);
    // An index without a record is passed over silently, so the count has to be set first.
    if (t == nullptr) {
        return;
    }
    // Clearing comes before the setters so that no field of an earlier tactic survives in the
    // record.
    GetGameData()->CTacticsElement::ClearRecord(index);
    t->SetIndex(index);
    t->SetCommandCost(cost);
    t->SetTarget(targetKind);
    t->SetAreaWidth(reach);
    t->SetBaseEffect(duration);
    t->SetEffectAbility(3); // no ability scales it
    t->SetDamageFactor(amount);
    for (int k = 0; k < 5; ++k) {
        t->SetMayTargetUnitType(k, true);
    }
}

void InstallTestTactics()
{
    GetGameData()->CTacticsElement::SetCount(69);
    for (int k = 0; k < 69; ++k) {
        // Overwrites all 69 records, so a test that shapes one tactic calls WriteTestTactic after
        // this function.
        WriteTestTactic(k, 1, 10, 200, 4000, 0);
    }
}

TestBattleHeaps::TestBattleHeaps() : m_arena(96u << 20)
{
    // The three heaps take 48 + 8 + 8 = 64 MB of the 96 MB, which leaves room for the allocator's
    // own bookkeeping.
    m_source.Initialize(m_arena.data(), m_arena.size(), 4, 4, 16);
    TakeBattleHeaps(&heaps, &m_source, 48u << 20, 8u << 20, 8u << 20);
}

TestBattleHeaps::~TestBattleHeaps()
{
    // The heaps are given back while their source still has its block, and the block is detached
    // before the vector under it is freed.
    ReleaseBattleHeaps(&heaps);
    m_source.DetachBlock();
}
