#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ovgl/memory_allocator.h"
#include "platform/resources/resource_pack.h"
#include "ui/image/image_set_cache.h"

// The built data set's pictures for a test: the arenas the image sets load into, the resource
// packs and an image set cache. QV_DATA_DIR names the built data.
class DefaultPictures {
public:
    // False, with a failure, when the data set was not built.
    bool Load()
    {
        for (size_t i = 0; i < std::size(kArenas); ++i) {
            m_blocks[i].assign(kArenaSizes[i], 0);
            ovgl::GetMemoryArena(kArenas[i])->Initialize(m_blocks[i].data(), kArenaSizes[i], 4, 4, 16);
        }
        if (!std::filesystem::exists(std::filesystem::path(QV_DATA_DIR) / "resfiles_00.bin")) {
            ADD_FAILURE() << "build the data set first";
            return false;
        }
        SetResourcePackFolder(m_folder.c_str());
        if (CreateResourcePackManager() != 1 || CreateResourcePreloadTable() != 1) {
            ADD_FAILURE() << "the data set's packs do not open";
            return false;
        }
        UseImageSetCache(&m_cache, ovgl::GetMemoryArena(kImageSetArena));
        return true;
    }
    void Unload()
    {
        ResetImageSetCache();
        ResetResourcePacks();
        SetResourcePackFolder(nullptr);
        for (int arena : kArenas) {
            ovgl::GetMemoryArena(arena)->DetachBlock();
        }
    }

private:
    static constexpr int kArenas[] = {0, 1, 2, 3, 8, 10};
    static constexpr size_t kArenaSizes[] = {1u << 20, 32u << 20, 32u << 20, 16u << 20, 16u << 20, 16u << 20};
    std::string m_folder = std::string(QV_DATA_DIR) + "/";
    std::vector<uint8_t> m_blocks[std::size(kArenas)];
    ImageSetCache m_cache;
};
