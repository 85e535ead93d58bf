// The resource packs: the first input byte picks one of the seven pack files, the rest is that
// file; the other six are the default packs. The packs are opened as at start-up, then every
// resource of the fuzzed pack is sized, read, preloaded and decompressed as the game asks for it.
#include <string>

#include "fuzz/fuzz_support.h"
#include "platform/resources/file_wait.h"
#include "platform/resources/resource_ids.h"
#include "platform/resources/resource_pack.h"

namespace {

struct Packs {
    std::filesystem::path folder;
    qv_fuzz::Bytes defaults[kResourcePackCount];
};

Packs& Start()
{
    static Packs* s_packs = [] {
        qv_fuzz::StartEngine();
        auto* packs = new Packs();
        packs->folder = qv_fuzz::TempRoot() / "packs";
        std::filesystem::create_directories(packs->folder);
        for (int i = 0; i < kResourcePackCount; ++i) {
            packs->defaults[i] = qv_fuzz::ReadFile(qv_fuzz::DataFolder() / kResourcePackNames[i]);
            qv_fuzz::WriteFile(packs->folder / kResourcePackNames[i], packs->defaults[i]);
        }
        return packs;
    }();
    return *s_packs;
}

} // namespace

std::vector<qv_fuzz::Bytes> qv_fuzz::Seeds()
{
    Packs& packs = Start();
    std::vector<Bytes> seeds;
    // The small packs whole; a large one's copies would dominate the run's time.
    for (int i = 0; i < kResourcePackCount; ++i) {
        if (!packs.defaults[i].empty() && packs.defaults[i].size() <= (1u << 20)) {
            Bytes seed{uint8_t(i)};
            seed.insert(seed.end(), packs.defaults[i].begin(), packs.defaults[i].end());
            seeds.push_back(std::move(seed));
        }
    }
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Packs& packs = Start();
    if (size == 0) {
        return 0;
    }
    const int pack = data[0] % kResourcePackCount;
    const std::filesystem::path file = packs.folder / kResourcePackNames[pack];
    qv_fuzz::WriteFile(file, qv_fuzz::Bytes(data + 1, data + size));

    ResetResourcePacks();
    qv_fuzz::ResetArenas();
    ResetFileWait();
    const std::string folder = packs.folder.string() + "/";
    SetResourcePackFolder(folder.c_str());
    if (CreateResourcePackManager() != 0 && CreateResourcePreloadTable() != 0) {
        int preloaded = 0;
        for (int id = kResourcePackBounds[pack]; id < kResourcePackBounds[pack + 1]; ++id) {
            const uint32_t stored = GetResourceStoredSize(id);
            if (stored > 0 && stored <= (1u << 20)) {
                qv_fuzz::Bytes bytes(stored);
                uint32_t got = 0;
                if (ReadResourceRange(id, 0, stored, bytes.data(), &got) != 0 && got != stored) {
                    qv_fuzz::Fail("resource_pack", "a whole read reports success with a short count");
                }
            }
            if (preloaded < 3 && stored > 0) {
                PreloadResource(id); // later reads come from the preloaded copy
                ++preloaded;
            }
            const uint32_t resourceSize = GetResourceSize(id);
            if (resourceSize == 0 || resourceSize > (8u << 20)) {
                continue; // the game's arena would refuse it
            }
            qv_fuzz::Bytes out(resourceSize);
            const int written = LoadResource(id, out.data());
            if (written != -1 && written != int(resourceSize)) {
                qv_fuzz::Fail("resource_pack", "resource " + std::to_string(id) + " gave " + std::to_string(written) +
                                                   " bytes of " + std::to_string(resourceSize));
            }
        }
    }
    ResetResourcePacks();
    SetResourcePackFolder(nullptr);
    qv_fuzz::WriteFile(file, packs.defaults[pack]);
    return 0;
}
