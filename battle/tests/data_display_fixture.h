// The headless display over the default data set's resource packs and image sets, with the work
// arenas the battle's screens draw from: what the battle menus' and looks' fixtures share.
#pragma once

#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "battle/stage/battle_windows.h"
#include "ovgl/memory_allocator.h"
#include "platform/resources/file_wait.h"
#include "platform/resources/resource_pack.h"
#include "ui/image/image_set_cache.h"
#include "ui/tests/display_fixture.h"
#include "ui/tests/scripted_ui_port.h"
#include "ui/view/display_manager.h"
#include "ui/view/modal_loop.h"

class BattleDataDisplayTest : public DisplayTest {
protected:
    static constexpr int kArenas[] = {0, 1, 2, 3, 6};
    static constexpr size_t kArenaSizes[] = {1u << 20, 8u << 20, 16u << 20, 24u << 20, 0x168000};

    // A fixture built on this one returns when HasFatalFailure() after calling it.
    void SetUp() override
    {
        DisplayTest::SetUp();
        for (size_t i = 0; i < std::size(kArenas); ++i) {
            m_blocks[i].assign(kArenaSizes[i], 0);
            ovgl::GetMemoryArena(kArenas[i])->Initialize(m_blocks[i].data(), kArenaSizes[i], 4, 4, 16);
        }
        ResetFileWait();
        InstallScriptedUiPort();
        ResetModalLoops();
        ResetBtlWindowTable();
        ASSERT_TRUE(std::filesystem::exists(std::filesystem::path(QV_DATA_DIR) / "resfiles_00.bin"))
            << "build the data set first";
        m_folder = std::string(QV_DATA_DIR) + "/";
        SetResourcePackFolder(m_folder.c_str());
        ASSERT_EQ(CreateResourcePackManager(), 1);
        ASSERT_EQ(CreateResourcePreloadTable(), 1);
        UseImageSetCache(&m_cache, ovgl::GetMemoryArena(kImageSetArena));
        m_display = MakeDisplay();
        ASSERT_NE(m_display, nullptr);
    }
    void TearDown() override
    {
        ResetImageSetCache();
        ResetResourcePacks();
        SetResourcePackFolder(nullptr);
        ResetModalLoops();
        DisplayTest::TearDown();
        for (size_t i = 0; i < std::size(kArenas); ++i) {
            ovgl::GetMemoryArena(kArenas[i])->DetachBlock();
        }
    }

    std::vector<uint8_t> m_blocks[std::size(kArenas)];
    std::string m_folder;
    ImageSetCache m_cache;
    CQorvuDisplayManager* m_display = nullptr;
};
