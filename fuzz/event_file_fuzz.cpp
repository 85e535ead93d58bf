// An event file pair in the game's "event" folder, read as a game start reads every header file
// and as an event run reads script blocks. The first byte picks the header ("SEH", the event data
// of a whole game built from it) or the script file ("SES", every block loaded): a crafted head,
// section table or offset table must leave the file out with a log line, never allocate what the
// file does not hold or read outside it.
#include <algorithm>

#include "event/event_data.h"
#include "event/event_file.h"
#include "fuzz/fuzz_support.h"

namespace {

constexpr uint32_t kFuzzId = 0xF00000; // ECF00000: every scenario, the program folder

std::filesystem::path FuzzPath(bool header)
{
    return qv_fuzz::ModuleFolder() / "event" / (header ? "ECF00000.SEH" : "ECF00000.SES");
}

void RunOne(const uint8_t* data, size_t size)
{
    const bool header = (data[0] & 1) == 0;
    std::error_code ec;
    std::filesystem::remove(FuzzPath(!header), ec);
    qv_fuzz::WriteFile(FuzzPath(header), qv_fuzz::Bytes(data + 1, data + size));
    if (header) {
        CEventDataManager events;
        events.LoadForGame(0, 0);
        uint32_t added = 0;
        for (int k = 0; k < kEventTriggerTypes; ++k) {
            const CEventTriggerData& t = events.GetTrigger(k);
            if (t.GetAdded() > t.GetCapacity()) {
                qv_fuzz::Fail("event_file", "a trigger table holds more records than its capacity");
            }
            added += t.GetAdded();
        }
        qv_fuzz::Keep(added + uint32_t(events.GetProperFiles().size()));
        return;
    }
    CScriptFile scripts;
    uint32_t bytes = 0;
    for (uint32_t index = 0; index < 64; ++index) {
        if (scripts.LoadBlock(kFuzzId, index) == 0) {
            break;
        }
        if (scripts.GetBlockLength() > scripts.GetBlockCapacity()) {
            qv_fuzz::Fail("event_file", "a script block is longer than its buffer");
        }
        bytes += scripts.GetBlockLength();
    }
    qv_fuzz::Keep(bytes);
}

} // namespace

std::vector<qv_fuzz::Bytes> qv_fuzz::Seeds()
{
    StartEngine();
    SetEventUserFolderOverride((TempRoot() / "user").string().c_str());
    std::vector<Bytes> seeds;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(DataFolder() / "event", ec)) {
        const std::string extension = entry.path().extension().string();
        if (extension != ".SEH" && extension != ".SES") {
            continue;
        }
        Bytes seed(1, extension == ".SEH" ? 0 : 1);
        const Bytes file = ReadFile(entry.path());
        if (file.size() < 12) {
            continue;
        }
        seed.insert(seed.end(), file.begin(), file.end());
        // Named ECF00000 here: the head's id must be the name's (scripts are keyed by it too, so a
        // script seed of another id decodes to other words, which serves as well).
        seed[1 + 8] = uint8_t(kFuzzId);
        seed[1 + 9] = uint8_t(kFuzzId >> 8);
        seed[1 + 10] = uint8_t(kFuzzId >> 16);
        seed[1 + 11] = uint8_t(kFuzzId >> 24);
        seeds.push_back(seed);
    }
    SortSeeds(seeds);
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qv_fuzz::StartEngine();
    SetEventUserFolderOverride((qv_fuzz::TempRoot() / "user").string().c_str());
    if (size == 0) {
        return 0;
    }
    RunOne(data, size);
    return 0;
}
