// A message file "Msg\QVUMSGnn.QVU" (a packed container whose entry 0 is the table), loaded as
// the message manager loads each file at start-up, into the system's allocator.
#include <algorithm>

#include "fuzz/fuzz_support.h"
#include "ovgl/system.h"
#include "ui/message/message_file.h"
#include "ui/message/message_file_access.h"

namespace {

std::filesystem::path FuzzPath()
{
    return qv_fuzz::ModuleFolder() / "Msg" / "QVUMSG00.QVU";
}

// 1 when the file loaded; checks what a loaded table promises.
int LoadOne(const char* target)
{
    static CQorvuMessageFileAccess* s_access = new CQorvuMessageFileAccess(); // as the game's: one for the run
    ovgl::IMemoryAllocator* allocator = ovgl::GetSystem()->GetEmbeddedAllocator();
    const size_t usedBefore = allocator->GetUsedSize();
    int loaded = 0;
    {
        CMessageFile file;
        loaded = file.Load(0, FuzzPath().c_str(), s_access, allocator);
        s_access->Shutdown();
        if (loaded != 0 && (file.GetSize() < 2 || 2 + 4 * uint64_t(file.GetEntryCount()) > file.GetSize())) {
            qv_fuzz::Fail(target, "a loaded table is shorter than its entry list");
        }
    }
    if (allocator->GetUsedSize() != usedBefore) {
        qv_fuzz::Fail(target, "a message file's data outlived its table");
    }
    return loaded;
}

} // namespace

std::vector<qv_fuzz::Bytes> qv_fuzz::Seeds()
{
    StartEngine();
    std::vector<Bytes> seeds;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(DataFolder() / "Msg", ec)) {
        seeds.push_back(ReadFile(entry.path()));
    }
    SortSeeds(seeds);
    for (const Bytes& seed : seeds) {
        WriteFile(FuzzPath(), seed);
        if (LoadOne("message_file") == 0) {
            Fail("message_file", "a default message file does not load");
        }
    }
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qv_fuzz::StartEngine();
    qv_fuzz::WriteFile(FuzzPath(), qv_fuzz::Bytes(data, data + size));
    LoadOne("message_file");
    return 0;
}
