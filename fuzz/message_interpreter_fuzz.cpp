// The message interpreter over a message table (the unpacked entry of a message file): every
// entry expanded against the default world, as the game asks for texts.
#include <algorithm>
#include <cstring>

#include "fuzz/fuzz_support.h"
#include "platform/lw2_mem_file.h"
#include "ui/message/message_interpreter.h"
#include "ui/message/message_request.h"
#include "ui/message/message_world_source.h"
#include "world/force.h"
#include "world/person.h"

namespace {

constexpr int kFuzzFileId = 1; // ids 5000-9999

// The static's initialiser runs once, so all inputs share one engine and world. The engine comes
// first because it makes the program folder that the world's files are copied into. Without
// default data the entries are expanded against a cleared world.
void Start()
{
    static const bool s_started = [] {
        qv_fuzz::StartEngine();
        qv_fuzz::LoadDefaultWorld();
        InstallWorldMessageSource();
        return true;
    }();
    (void)s_started;
}

} // namespace

std::vector<qv_fuzz::Bytes> qv_fuzz::Seeds()
{
    Start();
    std::vector<Bytes> seeds;
    std::error_code ec;
    std::vector<std::filesystem::path> files;
    // With the error code passed, a missing folder gives an empty range instead of throwing.
    for (const auto& entry : std::filesystem::directory_iterator(DataFolder() / "Msg", ec)) {
        files.push_back(entry.path());
    }
    // Directory order is unspecified; sorting keeps the seeds in the same order between runs.
    std::sort(files.begin(), files.end());
    for (const auto& path : files) {
        // The table is entry 0 of the file's packed container.
        const Bytes file = ReadFile(path);
        CLw2MemFile container;
        if (container.Attach(nullptr, uint32_t(file.size()), file.data(), 0) == 0) {
            continue;
        }
        Bytes table(container.GetEntrySize());
        if (table.empty() || container.ReadEntry(table.data()) == 0) {
            continue;
        }
        seeds.push_back(std::move(table));
    }
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Start();
    CQorvuMessageManager manager;
    CMessageFile* file = manager.GetFileSlot(0);
    // The size is tested before the cast, which would otherwise cut 0x100000001 down to 1.
    if (size > 0xFFFFFFFFu || file->LoadFromMemory(kFuzzFileId, data, uint32_t(size)) == 0) {
        return 0;
    }
    manager.AppendMessageFile(file);
    if (InitializeMessageManager(&manager) == 0) {
        qv_fuzz::Fail("message_interpreter", "the manager did not start over a loaded table");
    }
    // GetMessageText takes no manager, so this local one is installed for the calls below.
    SetMessageManagerForTest(&manager);
    // Reset for each input, so a failing one does not depend on those run before it.
    ResetMessageRandomSeed();
    MessageRequest request;
    // The cap bounds the time one input can take; the last id asked for is 5399.
    const int entries = std::min(file->GetEntryCount(), 400);
    for (int e = 0; e < entries; ++e) {
        MakeMessageRequest(kFuzzFileId * kMessageIdsPerFile + e, &request);
        SetMessagePersonArg(&request, 0, GetPerson(e % 8));
        SetMessagePersonArg(&request, 1, GetPerson(1));
        SetMessageForceArg(&request, 0, GetForce(0));
        SetMessageNumberArg(&request, 0, e);
        SetMessageNumberArg(&request, 1, -1);
        SetMessageStringArg(&request, 0, "名前");
        const char* text = GetMessageText(&request);
        if (text == nullptr || std::strlen(text) > kMessageOutputBytes) {
            qv_fuzz::Fail("message_interpreter", "a text ran past the output buffer");
        }
    }
    // Uninstalled before the manager shuts down and leaves scope, or the installed pointer would
    // dangle.
    SetMessageManagerForTest(nullptr);
    manager.Shutdown();
    return 0;
}
