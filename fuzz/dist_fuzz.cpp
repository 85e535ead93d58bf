// The hop table resource "DIST" (resource 501): read into every city's all-cities hops, then the
// travel turns the commands ask for between every pair of cities.
#include <algorithm>
#include <cstring>

#include "fuzz/fuzz_support.h"
#include "world/city.h"
#include "world/rules/city_distance.h"

namespace {

constexpr int kDistResourceId = 501;

// The reader callback has no parameter for its source, so the current input reaches it through
// this pointer, which is valid only during one LLVMFuzzerTestOneInput call.
const qv_fuzz::Bytes* s_input = nullptr;

// Copies what fits and returns that count: a 10-byte input asked for 100 bytes gives 10. The cap
// of 1 << 30 keeps the size positive as an int.
int ReadFuzzDist(uint8_t* buffer, int size)
{
    const int n = std::min(size, int(std::min<size_t>(s_input->size(), 1u << 30)));
    if (n > 0) {
        std::memcpy(buffer, s_input->data(), size_t(n));
    }
    return n;
}

void Start()
{
    static const bool s_started = [] {
        qv_fuzz::StartEngine();
        qv_fuzz::LoadDefaultWorld();
        return true;
    }();
    (void)s_started;
}

} // namespace

std::vector<qv_fuzz::Bytes> qv_fuzz::Seeds()
{
    Start();
    std::vector<Bytes> seeds = DefaultResources([](int id, const Bytes&) { return id == kDistResourceId; }, 1);
    // No seed is an error only when the packs are there to be read; without them the run goes on
    // with an empty list.
    if (seeds.empty() && !DataFolder().empty() && std::filesystem::exists(DataFolder() / "resfiles_00.bin")) {
        Fail("dist", "the default packs hold no DIST resource");
    }
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Start();
    const qv_fuzz::Bytes input(data, data + size);
    s_input = &input;
    // The reader must be in place before the table is loaded, since the load is what calls for the
    // bytes.
    SetDistResourceReader(&ReadFuzzDist);
    LoadCityDistanceTable();
    int sum = 0;
    for (int from = 0; from < kCityCount; ++from) {
        for (int to = 0; to < kCityCount; ++to) {
            sum ^= GetCommandTurnsByDistance(to, from);
            sum ^= GetTransportTurns(to, from);
        }
    }
    // Taken out before returning, because input is a local and s_input would point at freed bytes.
    SetDistResourceReader(nullptr);
    s_input = nullptr;
    qv_fuzz::Keep(uint32_t(sum));
    return 0;
}
