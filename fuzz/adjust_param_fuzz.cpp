// The balance parameters: "AdjustParam\AdjustParam.dat" as the game loads it at start-up, and
// the same bytes as the online replacement. A failed file load leaves the table as it was.
#include <array>

#include "fuzz/fuzz_support.h"
#include "game/lnk_file.h"
#include "world/adjust_param.h"

namespace {

std::array<int, kAdjustParamCount> Values()
{
    std::array<int, kAdjustParamCount> values{};
    for (int i = 0; i < kAdjustParamCount; ++i) {
        values[size_t(i)] = GetAdjustParamValue(i);
    }
    return values;
}

void Start()
{
    static const bool s_started = [] {
        qv_fuzz::StartEngine();
        InstallScenarioFiles(); // the balance key's second pass
        return true;
    }();
    (void)s_started;
}

} // namespace

std::vector<qv_fuzz::Bytes> qv_fuzz::Seeds()
{
    Start();
    std::vector<Bytes> seeds;
    if (Bytes file = ReadFile(DataFolder() / "AdjustParam" / "AdjustParam.dat"); !file.empty()) {
        seeds.push_back(std::move(file));
    }
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Start();
    CAdjustParamElement* table = GetAdjustParamTable();
    table->ClearAll();
    for (int i = 0; i < kAdjustParamCount; ++i) {
        table->GetAdjustParam(i)->SetIndex(i);
        table->GetAdjustParam(i)->SetValue(i * 7 - 100); // a pattern a partial load would break
    }
    const std::array<int, kAdjustParamCount> before = Values();
    qv_fuzz::WriteFile(qv_fuzz::ModuleFolder() / "AdjustParam" / "AdjustParam.dat", qv_fuzz::Bytes(data, data + size));
    if (LoadAdjustParamFile() == 0 && Values() != before) {
        qv_fuzz::Fail("adjust_param", "a refused file changed the balance parameters");
    }
    OverwriteAdjustParams(int(size), table, data);
    return 0;
}
