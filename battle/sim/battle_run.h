#pragma once

#include <cstddef>
#include <cstdint>

#include "ovgl/memory_allocator.h"

class BattleSetup;

// The three working heaps of a battle over blocks taken from a source allocator.
struct BattleHeaps {
    ovgl::CMemoryAllocator map;
    ovgl::CMemoryAllocator second;
    ovgl::CMemoryAllocator third;
    void* blocks[3] = {};
    ovgl::IMemoryAllocator* source = nullptr;
};

constexpr size_t kMapHeapBytes = 0x10A00000;
constexpr size_t kSecondHeapBytes = 10u << 20;
constexpr size_t kThirdHeapBytes = 70u << 20;

// Where a battle's heaps come from: the root heap when it holds them (no arenas), else the
// general arena.
ovgl::IMemoryAllocator* BattleHeapSource();
// 1, or 0 with a log line and nothing held when a block cannot be taken.
int TakeBattleHeaps(BattleHeaps* heaps, ovgl::IMemoryAllocator* source, size_t mapBytes, size_t secondBytes,
                    size_t thirdBytes);
// Releases the battle's holdings and the blocks (third, second, map); the source's used-block count.
int ReleaseBattleHeaps(BattleHeaps* heaps);

int SetupBattle(BattleSetup* setup, ovgl::IMemoryAllocator* mapHeap, ovgl::IMemoryAllocator* secondHeap,
                ovgl::IMemoryAllocator* thirdHeap);
void ReleaseBattleScene();
// 1 when the battle ended normally (the result code is neither 0, 1 nor 2).
int RunBattle(BattleSetup* setup, int playerArmy, int secondPlayerArmy, int unattended, int playerSide, int sampleFlag,
              void* matchRecord, BattleHeaps* heaps);
void RunBattleUnattended(int switchedFromAttended);
struct BattleState;
// The opening of the viewing side: its commander in an army battle, else its first unit; a bare
// opening when neither can be shown, so that the battle still begins.
void QueueBattleOpening(const BattleState* state);

// Entry points.
int RunArmyBattle(const int* armyIds, const int* secretPlans, int playerArmy, int secondPlayerArmy, int mapId,
                  int unattended, int playerSide);
int RunInvasionBattle(const int* armyIds, const int* secretPlans, int unattended);
// The outcome is told (messages) only in a battle watched to its end: not unattended from the
// start, not switched to automatic.
int BattleOutcomeMessagesOn(int unattended);
// Which slots of an invasion's army list the player commands: the first and second army of his
// ruler's own corps (-1 for none), and the side of any corps of his (0 when he has none there).
struct InvasionPlayerArmies {
    int army = -1;
    int secondArmy = -1;
    int side = 0;
};
InvasionPlayerArmies FindInvasionPlayerArmies(const int* armyIds);
// Each army of the invasion learns its side: slots 0 to 9 attack.
void MarkInvasionAttackers(const int* armyIds);
int RunSampleBattle(int inOnlineMode);
// The online layer's match with a setup it prepared (mode 1 or 2); the result fills the match
// record (288 bytes) and goes to the service. 1 when the battle and the report succeeded.
int RunOnlineMatchBattle(BattleSetup* setup, int ourSide, void* matchRecord);
// The match against the computer in online mode: nothing runs without the online user's data, an
// opponent row for the player's grade and a usable secret plan.
int RunCpuMatchBattle();
// Its setup (no run): 0 when the match cannot be built.
int FillCpuMatchSetup(BattleSetup* setup);
// The online user's secret plans that a battle can offer, in list order; the count.
int CollectUserBattlePlans(int* out, int capacity);
// The game flow's call: armies 0-9 attack, 10-19 defend; settings are the sides' secret plans;
// mode flag 1 (result only) runs it without display. 1 when the player left for the title.
int StartArmyBattle(const int* armyIds, const int* settings, int modeFlag);

// Fills the setup of an army battle (no run): 0 when an array is missing.
int FillArmyBattleSetup(BattleSetup* setup, const int* armyIds, const int* secretPlans, int mapId);
// The battle map of the invasion by the first army: -1 with a log line when its city is missing.
int GetInvasionMapId(const int* armyIds);

int GetReplayRingIndex();
void ResetBattleRun(); // tests: ring index 0
