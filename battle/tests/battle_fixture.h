#pragma once

#include <string>
#include <vector>

#include "battle/sim/battle_run.h"

// Formation tables authored for the tests: an open block and a column, a leader cell at the
// back of the centre file, counts falling with the troop bracket.
std::vector<uint8_t> BuildTestFormationTemplate();
std::vector<uint8_t> BuildTestSoldierCounts();
void InstallTestFormationTables();
// Troop types 0-4 with plain figures, balance parameters a battle reads.
void InstallTestBattleWorld();

// Tactic records 0-68, each harming the enemy a little; index gets the given figures (target
// kind, point cost, reach in units, base duration in ms, lasting amount factor).
void InstallTestTactics();
void WriteTestTactic(int index, int targetKind, int cost, int reach, int duration, int amount);

// Heaps over memory the fixture owns, smaller than the game's.
class TestBattleHeaps {
public:
    TestBattleHeaps();
    ~TestBattleHeaps();
    BattleHeaps heaps;

private:
    std::vector<uint8_t> m_arena;
    ovgl::CMemoryAllocator m_source;
};

// The engine over the data set built in folder (ending in '/'): three 32 MB work arenas in
// arenas, the system object when there is none (the close releases it again), the resource packs
// and their preload table.
// Fails the test when the set is not built.
void OpenDataSetForBattle(const std::string& folder, std::vector<uint8_t> (&arenas)[3]);
// Closes the packs and lets go of the three arenas OpenDataSetForBattle set up.
void CloseDataSetForBattle();

class CBtlObjManager;
// What a battle over the data set needs set up beside the data set and its map objects.
struct BattleDataSetSteps {
    bool testWorld = false;   // the test's troop types and balance (InstallTestBattleWorld)
    bool formations = false;  // the data set's formation tables
    bool freshBattle = false; // the battle state and the run's ring reset
};
// OpenDataSetForBattle, the map objects' facts cleared, the do-nothing map port and the manager
// installed, then the steps asked for, in the order listed there.
void OpenBattleOnDataSet(const std::string& folder, std::vector<uint8_t> (&arenas)[3], CBtlObjManager* manager,
                         const BattleDataSetSteps& steps);
// What OpenBattleOnDataSet opened, closed: the battle's scene released (when releaseScene), no
// manager, the map objects' facts and port cleared, the data set closed.
void CloseBattleOnDataSet(bool releaseScene = true);
