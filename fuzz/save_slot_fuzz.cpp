// A save slot file, loaded as the load dialog loads the player's choice. A refused file must
// leave the world exactly as it was.
#include <string>

#include "fuzz/fuzz_support.h"
#include "game/game.h"
#include "game/game_ports.h"
#include "game/save_file.h"
#include "world/game_data.h"

namespace {

// Separate from slot 0, which Seeds writes, so an input does not overwrite the seed's slot.
constexpr int kFuzzSlot = 1;

struct Baseline {
    qv_fuzz::Bytes world;
};

// The static initialiser runs on the first call only; later calls return the same snapshot, which
// is not deleted, so the reference stays good for the whole run.
Baseline& Start()
{
    static Baseline* s_baseline = [] {
        qv_fuzz::StartEngine();
        ResetGameForTests();
        qv_fuzz::LoadDefaultWorld();
        auto* baseline = new Baseline();
        baseline->world = GetGameData()->WriteSaveBuffer();
        return baseline;
    }();
    return *s_baseline;
}

} // namespace

std::vector<qv_fuzz::Bytes> qv_fuzz::Seeds()
{
    Start();
    SetGameComment("fuzz seed");
    if (WriteSaveSlot(0) != 1) {
        Fail("save_slot", "the game's writer did not write the seed slot");
    }
    return {ReadFile(SaveFolder() / MakeSaveSlotName(0))};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Baseline& baseline = Start();
    CGameData* world = GetGameData();
    // Every input starts from the baseline, because an earlier one may have been accepted and have
    // replaced the world.
    if (!world->ReadSaveBuffer(baseline.world)) {
        qv_fuzz::Fail("save_slot", "the baseline world does not load back");
    }
    qv_fuzz::WriteFile(qv_fuzz::SaveFolder() / MakeSaveSlotName(kFuzzSlot), qv_fuzz::Bytes(data, data + size));
    // Only a result of 0 is compared; after any other result the world may differ.
    if (LoadSaveSlotIntoWorld(kFuzzSlot) == 0 && world->WriteSaveBuffer() != baseline.world) {
        qv_fuzz::Fail("save_slot", "a refused save changed the world");
    }
    return 0;
}
