// The headless display over the default data set's resource packs and image sets, with the work
// arenas the screens draw from: what the fixtures over the data set share.
#pragma once

#include <cstddef>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ovgl/memory_allocator.h"
#include "platform/resources/file_wait.h"
#include "platform/resources/resource_pack.h"
#include "ui/image/image_set_cache.h"
#include "ui/tests/display_fixture.h"
#include "ui/tests/scripted_ui_port.h"
#include "ui/view/display_manager.h"
#include "ui/view/modal_loop.h"

// A memory arena's index and the size of the block a fixture gives it.
struct WorkArena {
    int index;
    size_t size;
};

class DataDisplayTest : public DisplayTest {
protected:
    // Resource packs, preloads, work buffers, image sets and the loading view's arena.
    DataDisplayTest() : DataDisplayTest({{0, 1u << 20}, {1, 8u << 20}, {2, 16u << 20}, {3, 16u << 20}, {6, 0x168000}})
    {
    }
    explicit DataDisplayTest(std::initializer_list<WorkArena> arenas) : m_arenas(arenas) {}

    // The arenas and the ui port; a fixture opens the data with OpenDataDisplay or OpenPacks.
    void SetUp() override
    {
        DisplayTest::SetUp();
        m_blocks.resize(m_arenas.size());
        for (size_t i = 0; i < m_arenas.size(); ++i) {
            m_blocks[i].assign(m_arenas[i].size, 0);
            ovgl::GetMemoryArena(m_arenas[i].index)->Initialize(m_blocks[i].data(), m_arenas[i].size, 4, 4, 16);
        }
        ResetFileWait();
        InstallScriptedUiPort();
        ResetModalLoops();
    }
    void TearDown() override
    {
        ResetImageSetCache();
        ResetResourcePacks();
        SetResourcePackFolder(nullptr);
        ResetModalLoops();
        DisplayTest::TearDown();
        for (const WorkArena& arena : m_arenas) {
            ovgl::GetMemoryArena(arena.index)->DetachBlock();
        }
    }

    // The packs of `folder` (ending in a separator) and their preload table.
    void OpenPacks(const std::string& folder)
    {
        m_folder = folder;
        SetResourcePackFolder(m_folder.c_str());
        ASSERT_EQ(CreateResourcePackManager(), 1);
        ASSERT_EQ(CreateResourcePreloadTable(), 1);
    }
    void OpenDefaultPacks()
    {
        ASSERT_TRUE(std::filesystem::exists(std::filesystem::path(QV_DATA_DIR) / "resfiles_00.bin"))
            << "build the data set first";
        OpenPacks(std::string(QV_DATA_DIR) + "/");
    }
    void MakeImageSetCache() { UseImageSetCache(&m_cache, ovgl::GetMemoryArena(kImageSetArena)); }
    // The default data's packs, the image-set cache over them and the display.
    void OpenDataDisplay()
    {
        ASSERT_NO_FATAL_FAILURE(OpenDefaultPacks());
        MakeImageSetCache();
        m_display = MakeDisplay();
        ASSERT_NE(m_display, nullptr);
    }

    std::vector<WorkArena> m_arenas;
    std::vector<std::vector<uint8_t>> m_blocks;
    std::string m_folder;
    ImageSetCache m_cache;
    CQorvuDisplayManager* m_display = nullptr;
};
