/*
 * Turns a finished battle into one flat byte image and writes it to the save folder. WriteReplay
 * obtains the image from BuildReplayBytes, which lays down the setup, four ring blocks of equal
 * size (delayed side 0 and 1, then immediate side 0 and 1) and the tick count. A block keeps its
 * full size even without a queue, so a reader finds each part at a fixed offset.
 */
#include "battle/sim/replay_file.h"

#include <cstring>
#include <string>

#include "battle/sim/battle_order.h"
#include "battle/sim/battle_setup.h"
#include "game/game_paths.h"
#include "host/bytes.h"
#include "platform/err_log_file.h"
#include "platform/file.h"
#include "platform/ring_string_buffer.h"

namespace {

void AppendQueueSide(std::vector<uint8_t>& out, const BattleOrderQueue* queue, int ring)
{
    const size_t at = out.size();
    out.resize(at + 4 + size_t(kOrderRingSize) * kBattleOrderBytes, 0);
    // The block is already zero-filled here, so a missing queue reads back as a count of 0
    // followed by empty records.
    if (queue == nullptr) {
        return;
    }
    // The count of records written: above the ring's size it tells a reader the ring wrapped.
    host::WriteLE32(out.data() + at, uint32_t(queue->written[ring]));
    const BattleOrder* records = queue->rings[ring];
    // Records go out by ring position and not by age; after a wrap the oldest record need not be
    // the first one.
    for (int i = 0; records != nullptr && i < kOrderRingSize; ++i) {
        WriteOrderBytes(records[i], out.data() + at + 4 + size_t(i) * kBattleOrderBytes);
    }
}

} // namespace

std::vector<uint8_t> BuildReplayBytes(const BattleSetup& setup, const BattleOrderQueue* delayed,
                                      const BattleOrderQueue* immediate, int tickCount)
{
    std::vector<uint8_t> out(setup.Bytes(), setup.Bytes() + BattleSetup::kBytes);
    out.reserve(kReplayBytes);
    AppendQueueSide(out, delayed, 0);
    AppendQueueSide(out, delayed, 1);
    AppendQueueSide(out, immediate, 0);
    AppendQueueSide(out, immediate, 1);
    const size_t at = out.size();
    out.resize(at + 4);
    host::WriteLE32(out.data() + at, uint32_t(tickCount));
    return out;
}

void WriteReplay(int index, const BattleSetup& setup, const BattleOrderQueue* delayed,
                 const BattleOrderQueue* immediate, int tickCount)
{
    if (delayed == nullptr) {
        return;
    }
    const std::vector<uint8_t> bytes = BuildReplayBytes(setup, delayed, immediate, tickCount);
    const char* name = FormatScratchString(GetScratchRing(), "Replay%d.QVU", index);
    const std::string path = MakeGameSavePath(name);
    // An empty path means there is nowhere to write, and the replay is given up with a log line.
    if (path.empty()) {
        LogLine("battle: no save folder for the replay\n");
        return;
    }
    CFile file;
    // The open logs its own failure; the battle's outcome does not depend on the replay.
    if (file.OpenWrite(path.c_str(), 0, kFolderNameAsIs) == 0) {
        return;
    }
    uint32_t written = 0;
    file.Write(bytes.data(), uint32_t(bytes.size()), &written);
    file.Close();
}
