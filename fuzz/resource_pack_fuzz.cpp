// The resource packs: the first input byte picks one of the seven pack files, the rest is that
// file; the other six are the default packs. The packs are opened as at start-up, then every
// resource of the fuzzed pack is sized, read, preloaded and decompressed as the game asks for it.
#include <filesystem>
#include <string>
#include <system_error>

#include "fuzz/fuzz_support.h"
#include "platform/resources/file_wait.h"
#include "platform/resources/resource_ids.h"
#include "platform/resources/resource_pack.h"

namespace {

struct Packs {
    std::filesystem::path folder;
};

// The default pack copied over the pack file, file to file: the seven packs together are over a
// gigabyte, too much to hold in memory; a pack the build lacks is left empty.
void RestorePack(const Packs& packs, int pack)
{
    const std::filesystem::path file = packs.folder / kResourcePackNames[pack];
    std::error_code error;
    std::filesystem::copy_file(qv_fuzz::DataFolder() / kResourcePackNames[pack], file,
                               std::filesystem::copy_options::overwrite_existing, error);
    if (error) {
        qv_fuzz::WriteFile(file, qv_fuzz::Bytes());
    }
}

Packs& Start()
{
    static Packs* s_packs = [] {
        qv_fuzz::StartEngine();
        auto* packs = new Packs();
        packs->folder = qv_fuzz::TempRoot() / "packs";
        std::filesystem::create_directories(packs->folder);
        for (int i = 0; i < kResourcePackCount; ++i) {
            RestorePack(*packs, i);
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
        std::error_code error;
        const uintmax_t size = std::filesystem::file_size(packs.folder / kResourcePackNames[i], error);
        if (!error && size > 0 && size <= (1u << 20)) {
            const Bytes pack = ReadFile(packs.folder / kResourcePackNames[i]);
            Bytes seed{uint8_t(i)};
            seed.insert(seed.end(), pack.begin(), pack.end());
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
    RestorePack(packs, pack);
    return 0;
}
