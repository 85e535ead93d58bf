#pragma once

#include <cstdint>
#include <vector>

class BattleSetup;
class BattleOrderQueue;

constexpr int kReplayRingSize = 10;
constexpr int kReplayBytes = 676'172;

// The replay's bytes: the setup, both queues' rings per side with their counts, the tick count.
std::vector<uint8_t> BuildReplayBytes(const BattleSetup& setup, const BattleOrderQueue* delayed,
                                      const BattleOrderQueue* immediate, int tickCount);
// Writes "Replay%d.QVU" into the save-data folder; nothing without a delayed queue.
void WriteReplay(int index, const BattleSetup& setup, const BattleOrderQueue* delayed,
                 const BattleOrderQueue* immediate, int tickCount);
