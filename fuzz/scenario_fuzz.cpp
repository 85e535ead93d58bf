// The base scenario file "Scenario\Scenario0.dat", loaded into the world as a new game loads it
// (the loader, then the reset that rebuilds every derived link and the hop tables).
#include "fuzz/fuzz_support.h"
#include "game/game.h"
#include "game/lnk_file.h"
#include "world/game_data.h"

namespace {

void Start()
{
    static const bool s_started = [] {
        qv_fuzz::StartEngine();
        ResetGameForTests();
        qv_fuzz::LoadDefaultWorld(); // the balance parameters the world rules read
        return true;
    }();
    (void)s_started;
}

} // namespace

std::vector<qv_fuzz::Bytes> qv_fuzz::Seeds()
{
    Start();
    std::vector<Bytes> seeds;
    for (int n = 0; n < 8; ++n) {
        if (Bytes file = ReadFile(DataFolder() / "Scenario" / ("Scenario" + std::to_string(n) + ".dat"));
            !file.empty()) {
            seeds.push_back(std::move(file));
        }
    }
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Start();
    // Every table starts empty: what the input leaves out must not come from the last input.
    GetGameData()->ClearAllRecords();
    ResetGameForTests();
    qv_fuzz::WriteFile(qv_fuzz::ModuleFolder() / "Scenario" / "Scenario0.dat", qv_fuzz::Bytes(data, data + size));
    InstallScenarioFiles();
    LoadScenarioIntoWorld(0);
    return 0;
}
