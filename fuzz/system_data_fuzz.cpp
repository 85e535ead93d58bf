// The system data file "sdata.qvu", read at start-up into the options record. A refused file
// leaves the record alone.
#include <algorithm>
#include <array>

#include "fuzz/fuzz_support.h"
#include "game/game.h"
#include "game/game_options.h"
#include "game/game_ports.h"
#include "game/system_data.h"

namespace {

void Start()
{
    static const bool s_started = [] {
        qv_fuzz::StartEngine();
        ResetGameForTests();
        return true;
    }();
    (void)s_started;
}

} // namespace

std::vector<qv_fuzz::Bytes> qv_fuzz::Seeds()
{
    Start();
    std::vector<Bytes> seeds;
    // The image is reset before the writer runs, so that the seed does not depend on earlier use
    // of the image.
    ResetSystemDataImage();
    if (!WriteSystemData()) { // the game's own writer, default options
        Fail("system_data", "the default system data was not written");
    }
    seeds.push_back(ReadFile(SaveFolder() / kSystemDataName));
    // This second seed is optional: without the data file, the one just written stands alone.
    if (Bytes built = ReadFile(DataFolder() / kSystemDataName); !built.empty()) {
        seeds.push_back(built);
    }
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Start();
    GameOptionsRecord& options = GetGameOptions();
    // Defaults are set again for every input, since an accepted file may have changed the record
    // in an earlier call.
    options.Clear();
    SetDefaultOptions(options);
    std::array<uint8_t, kSystemDataBytes> before{};
    CopyOptionsToImage(options);
    // A copy is needed here, because the second CopyOptionsToImage fills the same image again.
    std::copy_n(GetSystemDataImage().begin(), kSystemDataBytes, before.begin());

    qv_fuzz::WriteFile(qv_fuzz::SaveFolder() / kSystemDataName, qv_fuzz::Bytes(data, data + size));
    if (LoadSystemData() == 0) {
        // The record is written out again so that the comparison judges the options, not what the
        // load left in the image.
        CopyOptionsToImage(options);
        if (!std::equal(before.begin(), before.end(), GetSystemDataImage().begin())) {
            qv_fuzz::Fail("system_data", "a refused file changed the options");
        }
    }
    return 0;
}
